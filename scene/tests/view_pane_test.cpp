// The panes of the view: layouts and their viewports (drawn and read back), the active pane,
// linking, framing, vertical exaggeration, anchors, mesh-sheet binding, segment clipping and the
// pane operations; and the shape lists.
#include "counting_handler.h"
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "standin_trace.h"
#include "view_test_world.h"

#include <orva/geometry/earth_frame.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace view_pane_tests
{
using namespace ORVA;
using scene_test::view_datasets;

namespace
{
// Radius of the sphere. Pose radii are measured from its centre, so kR + 12345 is 12345 above the
// surface.
constexpr double kR = 6370000.0;
constexpr double kPi = std::numbers::pi;

// Each test passes its own client size to start(), because the pane rectangles and viewports it
// checks are worked out from that size.
class PaneTest : public scene_test::view_fixture
{
protected:
    void start(int width, int height)
    {
        open(width, height);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        // Handles the first paint, so redrawn() later reports the test's own changes.
        host->run();
    }
    // The view has to let go of the window before close() removes it, hence shutdown, release,
    // close in this order.
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // Whether a redraw was asked since the last run.
    bool redrawn()
    {
        const bool pending = host->paint_pending(window);
        host->run();
        return pending;
    }

    intrusive_ptr<glview_impl> view;
};

using scene_test::counting_handler;

// Notes each call before it may throw, so a call that ends in an exception is still counted.
struct zscale_recorder : view3d_zscale_changed_handler
{
    void on_zscale_changed(int pane, int zscale) override
    {
        calls.emplace_back(pane, zscale);
        if (throws)
            throw std::runtime_error("handler failed");
    }
    std::vector<std::pair<int, int>> calls;
    bool throws = false;
};

// Draws nothing: these tests look at list membership and order alone. The number given is the
// index of the view's shape list it joins.
struct test_shape : glshape_impl
{
    explicit test_shape(uint8_t list) : glshape_impl(list) {}
    void draw(detail::tile_overlay_context &) override {}
};

struct test_shape2d : glshape2d_impl
{
    void draw(detail::tile_overlay_context &) override {}
};

struct test_listener : view3d_listener
{
};

// The shapes of a list in drawing order: from the last to the first.
template <class S> std::vector<S *> drawing_order(const detail::shape_list<S> &list)
{
    std::vector<S *> out;
    // Attaching puts a shape at the front of the list, so walking from the last one back gives the
    // oldest first, and the newest is drawn on top.
    for (S *s = list.last; s != nullptr; s = s->list_prev)
        out.push_back(s);
    return out;
}
} // namespace

TEST_F(PaneTest, LayoutsPlacePanesAndViewports)
{
    // Odd sizes make the split uneven: 801 / 2 gives 400, so the left panes are 400 wide and the
    // right ones 401; 601 / 2 gives 300 rows above and 301 below.
    start(801, 601);
    // Pane 4, the inset, takes no part in the layouts; its rectangle and flags are kept here to be
    // compared at the end.
    const platform::RECT rect4 = view->panes[4].rect;
    const uint32_t flags4 = view->panes[4].flags;
    EXPECT_FALSE(view->set_layout(4));
    EXPECT_TRUE(view->set_layout(0)); // unchanged
    ASSERT_TRUE(view->set_layout(3));
    EXPECT_EQ(view->get_layout(), 3);
    int panes[4];
    EXPECT_EQ(view->get_layout_panes(panes), 4);
    EXPECT_EQ(panes[3], 3);
    platform::RECT r{}, v{};
    ASSERT_TRUE(view->get_pane_rect(&r, 3));
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right, 801);
    EXPECT_EQ(r.bottom, 601);
    ASSERT_TRUE(view->get_pane_viewport(&v, false, 3));
    EXPECT_EQ(v.left, 400);
    // Viewports count from the bottom of the window: the client rows 300 to 601 become 601 - 601 =
    // 0 and 601 - 300 = 301.
    EXPECT_EQ(v.top, 0); // the viewport's bottom
    EXPECT_EQ(v.right, 801);
    EXPECT_EQ(v.bottom, 301); // the viewport's top
    // The wide-map panel takes a quarter of the client area.
    auto *wide = dynamic_cast<wide_map_panel *>(view->panels.find(18));
    ASSERT_NE(wide, nullptr);
    // 801 / 4 and 601 / 4, rounded down.
    EXPECT_EQ(wide->width, 200);
    EXPECT_EQ(wide->height, 150);

    // From layout 3 with pane 3 active, layout 1 falls back to pane 0 and hides panes 2 and 3.
    view->panes[view->active_pane].flags &= ~2u;
    view->active_pane = 3;
    view->panes[3].flags |= 2;
    EXPECT_EQ(view->get_active_pane(), 3);
    // Layout 1 shows panes 0 and 1, so the active pane 3 would be out of sight and cannot stay
    // active.
    ASSERT_TRUE(view->set_layout(1));
    EXPECT_EQ(view->get_active_pane(), 0);
    EXPECT_EQ(view->panes[0].flags & 3u, 3u);
    EXPECT_EQ(view->panes[3].flags & 3u, 0u);
    EXPECT_FALSE(view->is_pane_visible(2));
    EXPECT_TRUE(view->is_pane_visible(1));
    // A hidden pane's viewport is refused unless the second argument is true.
    EXPECT_FALSE(view->get_pane_viewport(&v, false, 2));
    EXPECT_TRUE(view->get_pane_viewport(&v, true, 2));
    EXPECT_EQ(view->panes[4].flags, flags4);
    EXPECT_EQ(view->panes[4].rect.right, rect4.right);

    // Left and top inside, right and bottom outside.
    EXPECT_EQ(view->pane_from_point(platform::POINT{399, 10}), 0);
    EXPECT_EQ(view->pane_from_point(platform::POINT{400, 10}), 1);
    EXPECT_EQ(view->pane_from_point(platform::POINT{800, 600}), 1);
    EXPECT_EQ(view->pane_from_point(platform::POINT{801, 10}), -1);
}

TEST_F(PaneTest, SetLayoutCopiesTheActiveCamera)
{
    start(320, 240);
    // Layout 1 shows panes 0 and 1. The change to layout 2 then brings in pane 2 and drops pane 1,
    // so a pane entering and a pane leaving can be compared.
    ASSERT_TRUE(view->set_layout(1));
    detail::camera_state &s = view->panes[0].cam();
    // These values are unlike those of a new camera, so finding them in pane 2 proves a copy.
    s.frame_pose.position = latlon(0.4, 0.9);
    s.frame_pose.radius = kR + 12345;
    s.frame_pose.heading = 0.3;
    s.target = point_3<double>{1, 2, 3};
    ASSERT_TRUE(view->set_layout(2));
    camera_location copied;
    ASSERT_TRUE(view->get_camera_location(&copied, 2));
    EXPECT_EQ(copied.pose.position.latitude, 0.4);
    EXPECT_EQ(copied.pose.radius, kR + 12345);
    EXPECT_EQ(copied.pose.heading, 0.3);
    EXPECT_EQ(copied.target.y, 2);
    // Pane 1 left the layout: it keeps its own.
    EXPECT_NE(view->panes[1].cam().frame_pose.heading, 0.3);
}

TEST_F(PaneTest, ViewportsAreBottomUpInTheWindow)
{
    start(160, 120);
    ASSERT_TRUE(view->set_layout(3));
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    // glClear takes no notice of the viewport, so the scissor rectangle keeps each colour inside
    // its pane.
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < 4; ++i)
    {
        platform::RECT v{};
        ASSERT_TRUE(view->get_pane_viewport(&v, false, i));
        // In these rectangles top holds the lower edge and bottom the upper one, counted from
        // below. So left and top form the corner that glScissor expects, and bottom - top is a
        // positive height.
        glScissor(v.left, v.top, v.right - v.left, v.bottom - v.top);
        glClearColor(colours[i][0], colours[i][1], colours[i][2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    scene_test::image img;
    img.width = 160;
    img.height = 120;
    img.pixels.resize(160 * 120 * 4);
    glFinish();
    // Rows without padding, to match the buffer of 160 * 120 * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // Saved before the checks, so that the picture is there to look at when one of them fails.
    scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." + info->name() + ".png");
    // Pane 0 is the top left of the client area, so the top left of the image (rows count up).
    EXPECT_TRUE(img.near(10, 110, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(150, 110, {0, 255, 0, 255}, 2));
    EXPECT_TRUE(img.near(10, 10, {0, 0, 255, 255}, 2));
    EXPECT_TRUE(img.near(150, 10, {255, 255, 0, 255}, 2));
    // The panes meet at column 80 and row 60. These two pixels touch the meeting point from
    // opposite sides, so a split that is off by one shows here.
    EXPECT_TRUE(img.near(79, 60, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(80, 59, {255, 255, 0, 255}, 2));
}

TEST_F(PaneTest, PaneViewportOfTheInsetKeepsOffTheEdges)
{
    start(160, 120);
    struct row
    {
        platform::RECT rect;
        platform::RECT viewport; // left, bottom, right, top
    };
    const row rows[] = {
        {{10, 20, 50, 60}, {13, 63, 47, 97}},
        {{10, 20, 14, 22}, {13, 101, 13, 101}}, // never past the opposite edge
    };
    for (const row &r : rows)
    {
        view->panes[4].set_viewport_rect(r.rect, view->client_rect);
        const platform::RECT &v = view->panes[4].viewport;
        EXPECT_EQ(v.left, r.viewport.left);
        EXPECT_EQ(v.top, r.viewport.top);
        EXPECT_EQ(v.right, r.viewport.right);
        EXPECT_EQ(v.bottom, r.viewport.bottom);
    }
}

TEST_F(PaneTest, SelectorsAndSelections)
{
    start(160, 120);
    redrawn();
    // Layers run from 0 to 15. Setting layer 16 changes nothing, yet the call succeeds, since the
    // pane is valid.
    EXPECT_TRUE(view->set_pane_vector_layer(16, true, 0));
    EXPECT_EQ(view->get_pane_vector_layers(0), 0);
    EXPECT_TRUE(view->set_pane_vector_layer(-1, false, 0));
    EXPECT_FALSE(redrawn()); // nothing was set
    // Given as the pane, -2 reaches pane 0 here.
    EXPECT_TRUE(view->set_pane_vector_layer(3, true, -2));
    EXPECT_TRUE(view->set_pane_vector_layer(0, true, 0));
    EXPECT_TRUE(redrawn());
    // Layers 3 and 0 are bits of the mask: 8 + 1 = 9.
    EXPECT_EQ(view->get_pane_vector_layers(0), 9);
    // Asked for -1, the getter says true with just two layers on, so it does not mean that all
    // sixteen are.
    EXPECT_TRUE(view->get_pane_vector_layer(-1, 0));
    EXPECT_TRUE(view->get_pane_vector_layer(3, 0));
    EXPECT_FALSE(view->get_pane_vector_layer(16, 0));
    EXPECT_TRUE(view->set_pane_vector_variant(3, true, 0));
    EXPECT_TRUE(view->get_pane_vector_variant(3, 0));
    EXPECT_FALSE(view->get_pane_vector_variant(2, 0));
    // With -1 and true the call clears all layers instead of setting them; with false, as above,
    // it does nothing.
    EXPECT_TRUE(view->set_pane_vector_layer(-1, true, 0));
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(view->get_pane_vector_layers(0), 0);
    EXPECT_FALSE(view->set_pane_vector_layer(0, true, 5));
    // -3 is refused here, although set_pane_binding() takes it for panes 0 to 3.
    EXPECT_FALSE(view->set_pane_vector_layer(0, true, -3));
    // The kernel reaches the same switches through its port.
    const view3d_vector_port &port = get_view3d_vector_port();
    // The port is a table of function pointers, so one is checked before the calls go through it.
    ASSERT_NE(port.set_pane_vector_layer, nullptr);
    EXPECT_TRUE(port.set_pane_vector_layer(view.get(), 2, true, view3d_pane_0));
    EXPECT_TRUE(port.get_pane_vector_layer(view.get(), 2, view3d_pane_0));
    EXPECT_TRUE(port.update_all_panes(view.get()));
    EXPECT_TRUE(view->set_pane_vector_layer(-1, true, 0));

    EXPECT_FALSE(view->set_pane_elevation_category(5, 0));
    EXPECT_FALSE(view->set_pane_elevation_category(-2, 0));
    EXPECT_TRUE(view->set_pane_elevation_category(-1, 0));
    EXPECT_EQ(view->get_pane_elevation_category(0), -1);
    // A pane that does not exist reads as 0, since -1 is a value a pane can really have.
    EXPECT_EQ(view->get_pane_elevation_category(7), 0);

    struct offset
    {
        double dx, dy;
        bool accepted;
    };
    // Half a unit either way is accepted, and so is 1 for both; 1 with 0, or 0.6 with 0, is
    // refused.
    for (const offset o : {offset{1.0, 1.0, true}, offset{0.5, -0.5, true}, offset{1.0, 0.0, false},
                           offset{0.6, 0, false}})
    {
        // 0.25 appears in none of the rows, so finding it afterwards shows that a refused call
        // wrote neither value.
        view->panes[0].center_offset_value[0] = view->panes[0].center_offset_value[1] = 0.25;
        EXPECT_EQ(view->set_pane_center_offset(o.dx, o.dy, 0), o.accepted) << o.dx << "," << o.dy;
        EXPECT_EQ(view->panes[0].center_offset().x, o.accepted ? o.dx : 0.25);
        EXPECT_EQ(view->panes[0].center_offset().y, o.accepted ? o.dy : 0.25);
    }

    // The depth-class table has five entries: others read and write nothing.
    EXPECT_EQ(view->get_color_slot(5), nullptr);
    EXPECT_EQ(view->get_color_slot(-1), nullptr);
    uint32_t table[5];
    // The whole table is copied so that a write to a wrong entry would show as well.
    std::copy(view->resources.depth_class_colors, view->resources.depth_class_colors + 5, table);
    view->set_color_slot(5, 0x12345678);
    view->set_color_slot(-1, 0x12345678);
    EXPECT_TRUE(std::equal(table, table + 5, view->resources.depth_class_colors));
    view->set_color_slot(2, 0x11223344);
    EXPECT_EQ(*view->get_color_slot(2), 0x11223344);
    EXPECT_TRUE(redrawn());

    // Values outside 0 to 1 are clamped and the call still succeeds.
    EXPECT_TRUE(view->set_pane_alpha(1.5f, 0));
    EXPECT_EQ(view->get_pane_alpha(0), 1.0f);
    EXPECT_TRUE(view->set_pane_alpha(-0.5f, 0));
    EXPECT_EQ(view->get_pane_alpha(0), 0.0f);
    EXPECT_EQ(view->get_pane_alpha(9), 0.0f);
}

TEST_F(PaneTest, CameraKindsAndLogo)
{
    start(160, 120);
    detail::camera_state &s = view->panes[0].cam();
    // Kinds 0, 2 and 3 are accepted in these tests; 1 and 4 are refused just like numbers out of
    // range.
    for (int kind : {1, 7, -1, 4})
        EXPECT_FALSE(view->set_camera_kind(kind, 0)) << kind;
    s.globe_radius = 1; // an activation would set it back
    EXPECT_TRUE(view->set_camera_kind(0, 0));
    EXPECT_EQ(s.globe_radius, 1);
    EXPECT_TRUE(view->set_camera_kind(3, 0));
    EXPECT_EQ(view->get_camera_kind(0), 3);
    // A missing pane reads as 4, which set_camera_kind() refuses, so it cannot be confused with a
    // real pane's kind.
    EXPECT_EQ(view->get_camera_kind(5), 4);

    image_buffer first, second;
    ASSERT_TRUE(first.create24(size2i{2, 2}));
    ASSERT_TRUE(second.create24(size2i{4, 4}));
    EXPECT_FALSE(view->set_logo_image(image_buffer(), 1));
    EXPECT_TRUE(view->set_logo_image(first, 7));
    // Once a logo is set another is refused: the width of 2 and the colour 7 of the first remain.
    EXPECT_FALSE(view->set_logo_image(second, 9));
    EXPECT_EQ(view->logo.bi()->biWidth, 2);
    EXPECT_EQ(view->logo_color, 7);
}

TEST_F(PaneTest, VerticalExaggeration)
{
    start(160, 120);
    zscale_recorder handler;
    view->set_zscale_changed_handler(&handler);
    EXPECT_TRUE(view->set_zscale(100, 0));
    // 100 is the largest factor allowed. A refused value changes nothing and does not reach the
    // handler, which has one call so far.
    EXPECT_FALSE(view->set_zscale(101, 0));
    EXPECT_EQ(view->get_zscale(0), 100);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0], std::make_pair(0, 100));
    EXPECT_TRUE(view->set_zscale(100, 0)); // unchanged: no call
    EXPECT_EQ(handler.calls.size(), 1u);

    view_options o = *view->get_view_options();
    // Bit 10 of the second word makes a change to one pane apply to panes 0 to 3. The inset stays
    // at 1, and the handler hears once, for the pane that was named.
    o.flags2 |= 0x400;
    view->set_view_options(o);
    // An exception from the handler must not get out of set_zscale() or keep it from succeeding.
    handler.throws = true;
    EXPECT_TRUE(view->set_zscale(7, 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view->get_zscale(i), 7) << i;
    EXPECT_EQ(view->get_zscale(4), 1);
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[1], std::make_pair(2, 7));

    // Without bit 9 of its camera flags a pane refuses a new factor and keeps 7.
    view->set_camera_flags(view->get_camera_flags(1) & ~0x200, 1);
    EXPECT_FALSE(view->set_zscale(3, 1));
    EXPECT_EQ(view->get_zscale(1), 7);
}

TEST_F(PaneTest, MeshSheetBinding)
{
    start(160, 120);
    intrusive_ptr<counting_handler> h(new counting_handler);
    // There is nothing to take away from a pane that has no binding, so this fails; with a
    // binding, as further down, null is accepted.
    EXPECT_FALSE(view->set_pane_binding(nullptr, 1));
    redrawn();
    ASSERT_TRUE(view->set_pane_binding(h, 1));
    // One bit for each pane that uses the handler: pane 1 gives 2.
    EXPECT_EQ(h->active_mask, 2u);
    EXPECT_EQ(h->activations, 1);
    EXPECT_EQ(view->panes[1].binding_revision, 1u);
    EXPECT_FALSE(redrawn()); // pane 1 is hidden
    ASSERT_TRUE(view->set_pane_binding(h, 1));
    // Binding the same handler again still raises the revision, but the mask does not change, so
    // the handler is not called.
    EXPECT_EQ(view->panes[1].binding_revision, 2u);
    EXPECT_EQ(h->activations, 1);

    ASSERT_TRUE(view->set_pane_binding(h, -3));
    // -3 binds panes 0 to 3: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(h->active_mask, 15u);
    EXPECT_EQ(h->activations, 4); // panes 0, 2 and 3 changed the mask
    EXPECT_TRUE(redrawn());       // pane 0 is visible
    // Four panes hold a reference each, and h is the fifth.
    EXPECT_EQ(h->get_ref_count(), 5);

    ASSERT_TRUE(view->set_pane_binding(nullptr, 1));
    // 15 without the 2 of pane 1.
    EXPECT_EQ(h->active_mask, 13u);
    EXPECT_EQ(h->activations, 5);
    EXPECT_EQ(view->panes[1].binding_revision, 4u); // bound again by -3, then emptied

    // The revision skips 0 when it wraps: the largest value is followed by 1.
    view->panes[0].binding_revision = 0xFFFFFFFFu;
    EXPECT_TRUE(view->bump_pane_revision(0));
    EXPECT_EQ(view->panes[0].binding_revision, 1u);
    EXPECT_TRUE(view->set_pane_flag2(true, 0));
    EXPECT_TRUE(view->get_pane_flag2(0));
    EXPECT_TRUE(redrawn());

    // -3 binds before the view is ready.
    intrusive_ptr<glview_impl> fresh(new glview_impl(handlers));
    EXPECT_TRUE(fresh->set_pane_binding(h, -3));
    EXPECT_FALSE(fresh->set_pane_binding(h, 0)); // a single pane needs a ready view
    EXPECT_EQ(fresh->panes[3].binding, h);
}

TEST_F(PaneTest, LookAtRangeFramesTopDown)
{
    start(160, 120);
    view_options o = *view->get_view_options();
    o.flags |= 0x200; // animated camera moves
    view->set_view_options(o);
    // Kind 2 is set first so that the change to kind 0 by look_at_range() can be seen.
    ASSERT_TRUE(view->set_camera_kind(2, 0));
    const double deg = kPi / 180;
    // One degree in each direction, with its centre at latitude 0.3 and longitude 0.5.
    const latlon_range range(0.3 - deg / 2, 0.5 - deg / 2, 0.3 + deg / 2, 0.5 + deg / 2);
    ASSERT_TRUE(view->look_at_range(range, 1.0, true, true, 0));
    const detail::camera_state &s = view->panes[0].cam();
    EXPECT_EQ(s.camera_kind, 0);
    // The move is animated, so the result is in target_pose. The tangent of 60 degrees times the
    // arc of one degree, about 111177, puts the camera about 192565 above the surface.
    EXPECT_NEAR(s.target_pose.radius, kR + std::tan((90 - 60 / 2.0) * deg) * kR * 0.017453292519943295, 1e-6);
    EXPECT_NEAR(s.target_pose.position.latitude, 0.3, 1e-12);
    EXPECT_NEAR(s.target_pose.position.longitude, 0.5, 1e-12);
    EXPECT_NEAR(s.target_pose.tilt, kPi / 2, 1e-12);
    EXPECT_EQ(s.animation_duration, 1000u);
    // Bit 4 belongs to pane 0; other panes use it shifted by their index.
    EXPECT_NE(view->animation_mask & 4u, 0u);
    EXPECT_TRUE(view->is_animating());
}

TEST_F(PaneTest, LinkPanes)
{
    start(320, 240);
    detail::camera_state &a = view->panes[0].cam();
    a.pose.heading = 0.7;
    a.pose.tilt = 1.2;
    view_pane &inset = view->panes[4];
    // The inset is made visible by hand, as no layout does it.
    inset.flags |= 1;
    inset.cam().frame_pose.tilt = 1.5;
    inset.cam().frame_pose.heading = 0;
    view->link_panes();
    EXPECT_EQ(inset.cam().pose.heading, 0); // bit 27 clear: nothing copied
    // A pane whose change the frame has not collected yet is left alone.
    EXPECT_TRUE(inset.cam().changed);
    view_options o = *view->get_view_options();
    o.flags |= 0x8000000;
    view->set_view_options(o);
    view->link_panes();
    EXPECT_EQ(inset.cam().pose.heading, 0);
    // Done by hand in place of a frame; while the mark is set, link_panes() passes over the pane.
    inset.cam().changed = false;
    o = *view->get_view_options();
    o.flags |= 0x8000000;
    view->set_view_options(o);
    view->link_panes();
    EXPECT_NEAR(inset.cam().pose.heading, 0.7, 1e-12);
    // The inset takes over the heading of pane 0 but keeps its own tilt of 1.5, not the 1.2 of
    // pane 0.
    EXPECT_NEAR(inset.cam().pose.tilt, 1.5, 1e-12);

    // Linked panes follow the whole pose at once.
    inset.flags &= ~1u;
    ASSERT_TRUE(view->set_layout(3));
    // Bit 17 links the panes of the layout, where bit 27 above was for the inset.
    o.flags |= 0x20000;
    o.link_mode = 30;
    view->set_view_options(o);
    a.pose.position = latlon(0.2, -0.4);
    a.pose.radius = 2 * kR;
    // Panes 1 to 3 must not carry the changed mark either, or the link would leave them where they
    // are.
    for (int i = 1; i < 4; ++i)
        view->panes[i].cam().changed = false;
    view->link_panes();
    for (int i = 1; i < 4; ++i)
    {
        const camera_pose &p = view->panes[i].cam().pose;
        EXPECT_NEAR(p.position.latitude, 0.2, 1e-12) << i;
        EXPECT_NEAR(p.position.longitude, -0.4, 1e-12) << i;
        EXPECT_NEAR(p.radius, 2 * kR, 1e-6) << i;
        EXPECT_NEAR(p.heading, a.pose.heading, 1e-12) << i;
        EXPECT_EQ(view->panes[i].cam().animation_type, 0) << i;
    }
}

TEST_F(PaneTest, ClipSegment)
{
    start(160, 120);
    detail::frustum &f = view->panes[0].cam().frustum;
    // The camera's planes are replaced by two simple ones. A point is inside when x, y and z times
    // the first three numbers, plus the fourth, is not negative: z + 10 >= 0 for the second.
    f.count = 2;
    f.planes[0] = detail::plane(1, 0, 0, 0);  // x >= 0
    f.planes[1] = detail::plane(0, 0, 1, 10); // z >= -10
    // Runs from x = -1 to x = 1, so the first end is moved to the plane at 0. The ends are changed
    // in place.
    point_3<double> crossing[2] = {{-1, 0, 0}, {1, 0, 0}};
    ASSERT_TRUE(view->clip_segment(crossing));
    EXPECT_EQ(crossing[0].x, 0);
    EXPECT_EQ(crossing[1].x, 1);
    point_3<double> outside[2] = {{-2, 0, 0}, {-1, 5, 0}};
    EXPECT_FALSE(view->clip_segment(outside));
    point_3<double> inside[2] = {{2, 0, 0}, {3, 1, 1}};
    EXPECT_TRUE(view->clip_segment(inside));
    EXPECT_EQ(inside[0].x, 2);
    EXPECT_EQ(inside[1].z, 1);
    // With no planes nothing can be cut away, so even the segment refused above is accepted.
    f.count = 0;
    EXPECT_TRUE(view->clip_segment(outside));
}

TEST_F(PaneTest, PurgeAndCaptureOperations)
{
    start(160, 120);
    // Painted frames purge too.
    const int purges = datasets->purges;
    view->purge_before(systime(int64_t(1000)));
    EXPECT_EQ(datasets->purges, purges + 1);
    view->purge_all();
    ASSERT_EQ(datasets->purged_types.size(), 1u);
    EXPECT_EQ(datasets->purged_types[0], 1);
    EXPECT_TRUE(view->begin_capture());
    EXPECT_TRUE(view->has_capture());
    EXPECT_TRUE(view->end_capture());
    EXPECT_FALSE(view->has_capture());
    // Ending twice fails the second time, and the capture pane stays at -1, which stands for none.
    EXPECT_FALSE(view->end_capture());
    EXPECT_EQ(view->capture_pane, -1);
}

TEST(ShapeLists, AttachDetachAndOrder)
{
    // Declared before the view that is built on it, so it is destroyed after the view.
    handler_manager handlers;
    intrusive_ptr<glview_impl> v(new glview_impl(handlers));
    test_shape a(3), b(3), c(3), other(5);
    detail::shape_list<glshape_impl> &list = v->shape_lists[3];
    v->attach_shape(&a);
    // Attaching a shape twice has no effect, and neither has detaching one that is not in the
    // list: the revision stays at 1.
    v->attach_shape(&a);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.revision, 1u);
    v->detach_shape(&b);
    EXPECT_EQ(list.revision, 1u);
    v->attach_shape(&b);
    v->attach_shape(&c);
    v->attach_shape(&other);
    EXPECT_EQ(v->shape_lists[5].count, 1u);
    EXPECT_EQ(drawing_order(list), (std::vector<glshape_impl *>{&a, &b, &c})); // c, attached last, on top

    EXPECT_FALSE(v->move_shape_before(&b, &b));
    // A shape cannot be placed relative to one from another list, here 3 and 5.
    EXPECT_FALSE(v->move_shape_before(&b, &other));
    EXPECT_FALSE(v->move_shape_before(&a, &b)); // already directly before b
    EXPECT_FALSE(v->move_shape_before(&c, nullptr)); // already drawn last
    EXPECT_FALSE(v->move_shape_to_bottom(&a));       // already drawn first
    const uint32_t r = list.revision;
    EXPECT_TRUE(v->move_shape_before(&c, &a));
    EXPECT_EQ(drawing_order(list), (std::vector<glshape_impl *>{&c, &a, &b}));
    // Null in place of the other shape means the end of the drawing order, so c is on top again.
    EXPECT_TRUE(v->move_shape_before(&c, nullptr));
    EXPECT_EQ(drawing_order(list), (std::vector<glshape_impl *>{&a, &b, &c}));
    EXPECT_TRUE(v->move_shape_to_bottom(&b));
    EXPECT_EQ(drawing_order(list), (std::vector<glshape_impl *>{&b, &a, &c}));
    // Three moves took place, three bumps; refused moves do not touch the revision.
    EXPECT_EQ(list.revision, r + 3);

    list.revision = 0xFFFFFFFFu;
    EXPECT_TRUE(v->shape_changed(&a));
    EXPECT_EQ(list.revision, 1u);
    // It carries list number 3 but was never attached, and it is membership that counts.
    test_shape loose(3);
    EXPECT_FALSE(v->shape_changed(&loose));
    EXPECT_FALSE(v->move_shape_to_bottom(&loose));

    v->detach_shape(&a);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(a.list_owner, nullptr);
    EXPECT_EQ(drawing_order(list), (std::vector<glshape_impl *>{&b, &c}));
    // The shapes are destroyed before the view, as they were declared after it, so they are taken
    // out of its lists first.
    v->detach_shape(&b);
    v->detach_shape(&c);
    v->detach_shape(&other);
}

TEST(ShapeLists, ReleaseClearsViewsListsAndListeners)
{
    handler_manager handlers;
    intrusive_ptr<glview_impl> v(new glview_impl(handlers));
    test_shape a(0), b(15);
    test_shape2d overlay, overlay2;
    test_listener l1, l2;
    // Each of these holds a reference to the view. overlay2 is given none, to show that
    // release_shapes() also unlinks a shape without one.
    a.view = v;
    b.view = v;
    overlay.view = v;
    v->attach_shape(&a);
    v->attach_shape(&b);
    v->attach_overlay_shape(&overlay);
    v->attach_overlay_shape(&overlay2);
    EXPECT_TRUE(v->move_overlay_shape_before(&overlay2, &overlay));
    EXPECT_EQ(drawing_order(v->overlay_list), (std::vector<glshape2d_impl *>{&overlay2, &overlay}));
    v->attach_listener(&l1);
    // A second attach or a second detach of the same listener does not change the count.
    v->attach_listener(&l1);
    v->attach_listener(&l2);
    EXPECT_EQ(v->listener_count, 2u);
    v->detach_listener(&l1);
    v->detach_listener(&l1);
    EXPECT_EQ(v->listener_count, 1u);
    v->attach_listener(&l1);
    // One reference is v and three come from a, b and overlay. Being in a list adds none, nor does
    // a listener.
    EXPECT_EQ(v->get_ref_count(), 4);

    // Has to clear the shapes' references as well as the lists; otherwise the shapes would keep
    // the view alive and the count could not fall back to 1.
    v->release_shapes();
    EXPECT_EQ(v->get_ref_count(), 1);
    EXPECT_FALSE(a.view);
    EXPECT_FALSE(overlay.view);
    for (const auto &list : v->shape_lists)
    {
        EXPECT_EQ(list.count, 0u);
        EXPECT_EQ(list.first, nullptr);
        EXPECT_EQ(list.last, nullptr);
    }
    EXPECT_EQ(v->overlay_list.count, 0u);
    EXPECT_EQ(overlay2.list_owner, nullptr);
    EXPECT_EQ(v->listener_count, 0u);
    EXPECT_EQ(v->listener_first, nullptr);
    EXPECT_EQ(l2.listener_owner, nullptr);
}

} // namespace view_pane_tests
