// The screen overlay shapes: their change protocol against a recording view, and whole painted
// frames of a headless 160 x 120 view in which they are drawn in window pixels after the panes.
#include "recording_view.h"
#include "shape_render_fixture.h"
#include "shapes/overlay_impl.h"
#include "view_frame_fixture.h"

#include <orva/scene/gls_shape2d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace overlay_shapes_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
// A recording view that also logs the overlay list calls.
class overlay_view : public scene_test::recording_view
{
public:
    using recording_view::recording_view;
    void attach_overlay_shape(glshape2d_impl *shape) override
    {
        // The entry is pushed before the base call, so whatever the base call logs comes after it
        // in names(). The other two overrides keep the same order, and the tests compare that
        // order as text.
        calls.push_back({"attach_overlay_shape", nullptr, {0, 0, 0, 0}});
        recording_view::attach_overlay_shape(shape);
    }
    void detach_overlay_shape(glshape2d_impl *shape) override
    {
        calls.push_back({"detach_overlay_shape", nullptr, {0, 0, 0, 0}});
        recording_view::detach_overlay_shape(shape);
    }
    bool overlay_shape_changed(glshape2d_impl *shape) override
    {
        calls.push_back({"overlay_shape_changed", nullptr, {0, 0, 0, 0}});
        return recording_view::overlay_shape_changed(shape);
    }
};

class OverlayProtocol : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(160, 120);
        view = intrusive_ptr<overlay_view>(new overlay_view(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        // Drops what initialize logged, so a test sees just the calls it causes itself.
        view->calls.clear();
    }
    // The view is shut down and released before close() takes the window away. The null check
    // covers a SetUp that stopped before the view was made.
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    intrusive_ptr<view3d> as_view() const { return view; }
    intrusive_ptr<overlay_view> view;
};
} // namespace

TEST(OverlayBytes, ColorToBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    unsigned char out[4];
    detail::color_to_bytes({0, -1, 1, 2}, out);
    // The length is given explicitly because the expected bytes begin with zeros, at which a plain
    // string literal would end. Values outside 0 to 1 are clamped: -1 gives 0 and 2 gives 255.
    EXPECT_EQ(std::string(out, out + 4), std::string("\x00\x00\xFF\xFF", 4));
    detail::color_to_bytes({0.5f, nan, 0.2f, 0.999f}, out);
    // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 gives 128, and 0.999 * 255 =
    // 254.7 gives 255. NaN becomes 0.
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 51);
    EXPECT_EQ(out[3], 255);
}

TEST_F(OverlayProtocol, ChangesBindingAndTheQuickEdits)
{
    // Before create() the handle has nothing behind it: edits fail, and the getters answer with
    // defaults, width 1 and a solid stipple.
    gls_linesegs2d s;
    EXPECT_FALSE(s.add(as_view(), {1, 1}, {2, 2}));
    EXPECT_EQ(s.get_width(), 1);
    EXPECT_EQ(s.get_stipple(), 0xFFFF);
    EXPECT_FALSE(s.is_visible());
    ASSERT_TRUE(s.create());
    // The first successful add also binds the shape to the view, hence the attach call ahead of
    // the redraw.
    ASSERT_TRUE(s.add(as_view(), {1, 1}, {2, 2}));
    EXPECT_EQ(view->names(), "attach_overlay_shape redraw");
    view->calls.clear();
    ASSERT_TRUE(s.add(as_view(), {3, 3}, {4, 4}));
    EXPECT_EQ(view->names(), "redraw") << "add on the bound view only redraws";
    view->calls.clear();
    // Unlike add, addq reports the change to the view before it asks for the redraw.
    ASSERT_TRUE(s.addq(as_view(), {5, 5}, {6, 6}));
    EXPECT_EQ(view->names(), "overlay_shape_changed redraw");
    view->calls.clear();
    // Removing a segment that is not there counts as success, but must neither report a change nor
    // cause a redraw.
    EXPECT_TRUE(s.removeq(as_view(), {9, 9}, {1, 1}));
    EXPECT_TRUE(s.remove(as_view(), {9, 9}, {1, 1}));
    EXPECT_EQ(view->names(), "") << "nothing matched";
    // The ends are given in reverse: a segment matches whichever end is named first.
    EXPECT_TRUE(s.removeq(as_view(), {6, 6}, {5, 5}));
    EXPECT_TRUE(s.remove(as_view(), {2, 2}, {1, 1}));
    EXPECT_EQ(view->names(), "overlay_shape_changed redraw redraw");
    // Three segments were added and two removed, so index 0 is the last valid one. After
    // allocate(3), index 2 can be set.
    EXPECT_FALSE(s.set_lineseg(1, {0, 0}, {1, 1}));
    EXPECT_TRUE(s.allocate(3));
    EXPECT_TRUE(s.set_lineseg(2, {7, 7}, {8, 8}));

    // The change protocol: equal values change nothing; the hook flag keeps the redraw back.
    view->calls.clear();
    EXPECT_TRUE(s.set_width(5));
    EXPECT_TRUE(s.set_width(5));
    EXPECT_EQ(view->names(), "overlay_shape_changed redraw");
    view->calls.clear();
    // This flag is shared state and must be cleared again below, or later edits would go without
    // their redraw. While it is set, changes are still reported to the view.
    detail::overlay_hook_running = true;
    EXPECT_TRUE(s.set_color({1, 0, 0, 1}));
    EXPECT_TRUE(s.set_alpha(0.5f));
    detail::overlay_hook_running = false;
    EXPECT_EQ(view->names(), "overlay_shape_changed overlay_shape_changed");
    color_4<float> c{0, 0, 0, 0};
    EXPECT_TRUE(s.get_color(c));
    // set_alpha replaces the alpha of 1 that set_color had stored.
    EXPECT_EQ(c.a, 0.5f);

    gls_polyline2d p;
    ASSERT_TRUE(p.create());
    const struct
    {
        // The sign is kept and the size limited to 20, so 25 becomes 20 and -30 becomes -20. Zero
        // is stored as -1.
        int given, stored;
    } widths[] = {{0, -1}, {-1, -1}, {25, 20}, {-30, -20}, {4, 4}};
    for (const auto &w : widths)
    {
        EXPECT_TRUE(p.set_width(w.given));
        EXPECT_EQ(p.get_width(), w.stored) << w.given;
    }
    EXPECT_TRUE(p.set_linestyle({2, 3, {255, 0, 0, 255}}));
    // Line style 2 stands for the stipple with every other bit set, and the same call sets the
    // width to 3.
    EXPECT_EQ(p.get_stipple(), 0xAAAA);
    EXPECT_EQ(p.get_width(), 3);

    // The last handle's release leaves the list and redraws.
    view->calls.clear();
    s.detach();
    EXPECT_EQ(view->names(), "detach_overlay_shape redraw");
    // The polyline was never bound to a view, so the list is empty once the segments have left it.
    EXPECT_EQ(view->overlay_list.count, 0u);
}

TEST_F(OverlayProtocol, TextSetters)
{
    gls_text2d t;
    ASSERT_TRUE(t.create());
    // Pane ids -1, -4 and 5 are refused; -2, which stands for the active pane, is accepted.
    EXPECT_FALSE(t.set_pane(view3d_pane_id(-1)));
    EXPECT_FALSE(t.set_pane(view3d_pane_id(5)));
    EXPECT_FALSE(t.set_pane(view3d_pane_id(-4)));
    EXPECT_TRUE(t.set_pane(view3d_pane_id(-2)));
    auto &s = *static_cast<gls_text2d_impl *>(t.impl());
    EXPECT_EQ(s.pane, -2);
    const struct
    {
        int h, v;
        // The signs of the two values are packed into one word, horizontal in the high byte and
        // vertical in the low one: (-5, 7) becomes (-1, 1), stored as 0xFF01.
        uint16_t stored;
    } aligns[] = {{-5, 7, 0xFF01}, {0, 0, 0x0000}, {3, -1, 0x01FF}, {0, 9, 0x0001}};
    for (const auto &a : aligns)
    {
        EXPECT_TRUE(t.set_align(a.h, a.v));
        EXPECT_EQ(s.alignment, a.stored) << a.h << " " << a.v;
    }
    font_type type = 0;
    bool bold = true;
    EXPECT_TRUE(t.set_font_type(12, false));
    EXPECT_TRUE(t.get_font_type(type, bold));
    EXPECT_EQ(type, 2);
    EXPECT_FALSE(bold);
    EXPECT_TRUE(t.set_font_type(4, true));
    EXPECT_TRUE(t.get_font_type(type, bold));
    EXPECT_EQ(type, 4);

    size2i extent{0, 0};
    // The extent can be asked for only once set_text has bound the text to a view.
    EXPECT_FALSE(t.get_extent(extent)) << "unbound";
    ASSERT_TRUE(t.set_text(as_view(), {10, 10}, "Ag"));
    EXPECT_EQ(s.primitive.length(), 2u);
    EXPECT_TRUE(t.get_extent(extent));
    EXPECT_GT(extent.width, 0);
    // The count limits the text: 3 of the 5 characters are kept. The pair {2, 3} is the pixel
    // offset.
    ASSERT_TRUE(t.set_text(as_view(), {10, 10}, {2, 3}, L"Agxyz", 3));
    EXPECT_EQ(s.primitive.length(), 3u);
    EXPECT_EQ(s.primitive.pixel_offset.y, 3);
    // The cast picks the char overload. A null text is accepted and leaves an empty one.
    ASSERT_TRUE(t.set_text(as_view(), {10, 10}, static_cast<const char *>(nullptr)));
    EXPECT_EQ(s.primitive.length(), 0u);
    EXPECT_TRUE(t.clear());
}

// --- painted frames ---

namespace
{
class OverlayFrames : public scene_test::frame_fixture
{
protected:
    void SetUp() override
    {
        start();
        set_background(0, 0, 0);
        // No centre mark over the shapes.
        view->options().flags &= ~0x4000000u;
    }
    intrusive_ptr<view3d> as_view() const { return view; }
};

// The tests count pixels of exactly this colour, so nothing else in the frame may use it.
const rgba kMagenta{255, 0, 255, 255};

// The box of the pixels of exactly that colour.
scene_test::pixel_box box_of(const image &img, rgba c)
{
    return scene_test::box_of(img, c, 0);
}

// A hook that moves a point while the overlay pass runs.
struct moving_hook : view3d_overlay_handler
{
    bool draw_overlay(const platform::RECT &) override
    {
        // Sets the point from inside the overlay pass, the one moment when an edit must show in
        // the running frame without asking for another paint.
        point->set_point(view, to);
        return false;
    }
    gls_point2d *point = nullptr;
    intrusive_ptr<view3d> view;
    point_2<double> to{0, 0};
};
} // namespace

TEST_F(OverlayFrames, RectanglesFillTheirPixels)
{
    gls_rect2d r;
    ASSERT_TRUE(r.create());
    ASSERT_TRUE(r.set_color({1, 0, 1, 1}));
    ASSERT_TRUE(r.set_rect(as_view(), {10, 10, 110, 60}));
    image img = paint();
    save_test_image(img);
    const scene_test::pixel_box b = box_of(img, kMagenta);
    // The left and lower edges are included and the far ones are not: 10 to 110 fills pixels 10 to
    // 109. The y values match unflipped, and image rows start at the bottom, so y runs upwards.
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.x1, 109);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.y1, 59);
    EXPECT_EQ(b.count, 100 * 50);

    ASSERT_TRUE(r.set_view_rect(as_view()));
    img = paint();
    EXPECT_EQ(box_of(img, kMagenta).count, 160 * 120);
    ASSERT_TRUE(r.set_visible(false));
    EXPECT_EQ(box_of(paint(), kMagenta).count, 0);
}

TEST_F(OverlayFrames, PointsLinesAndTheHook)
{
    gls_point2d p;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.set_marker_type(point_marker_type(0), 12));
    ASSERT_TRUE(p.set_color({1, 0, 1, 1}, {1, 1, 0, 1}));
    ASSERT_TRUE(p.set_point(as_view(), {40, 30}));
    image img = paint();
    scene_test::pixel_box b = box_of(img, kMagenta);
    ASSERT_GT(b.count, 10);
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 40, 2);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 30, 2);
    // clear() takes the point off the frame but leaves the shape usable; the next set_point shows
    // it again.
    ASSERT_TRUE(p.clear());
    EXPECT_EQ(box_of(paint(), kMagenta).count, 0);
    ASSERT_TRUE(p.set_point(as_view(), {100, 80}));
    b = box_of(paint(), kMagenta);
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 100, 2);

    // Moved by the hook: shown in the same frame, and no further paint asked for.
    moving_hook hook;
    hook.point = &p;
    hook.view = view;
    hook.to = {120, 40};
    view->set_overlay_handler(&hook);
    // Uses up the paint still pending from the edits above, so that the check after the frame sees
    // only what the hook caused.
    redrawn();
    img = paint();
    b = box_of(img, kMagenta);
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 120, 2);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 40, 2);
    EXPECT_FALSE(redrawn());
    // The hook is a local object, so the view must let go of it before the test ends. The edit
    // that follows then asks for a paint as usual.
    view->set_overlay_handler(nullptr);
    ASSERT_TRUE(p.set_point(as_view(), {20, 20}));
    EXPECT_TRUE(redrawn());

    // A closed polyline and segments, in window pixels.
    gls_polyline2d l;
    ASSERT_TRUE(l.create());
    ASSERT_TRUE(l.set_linestyle({0, 1, {0, 255, 0, 255}}));
    // Half coordinates put the one-pixel lines on pixel centres: a side at 20.5 colours pixel
    // column 20.
    const point_2<double> square[4] = {{20.5, 20.5}, {80.5, 20.5}, {80.5, 60.5}, {20.5, 60.5}};
    ASSERT_TRUE(l.set_line(as_view(), square, 4));
    ASSERT_TRUE(l.set_close(true));
    gls_linesegs2d s;
    ASSERT_TRUE(s.create());
    ASSERT_TRUE(s.set_linestyle({0, 1, {0, 0, 255, 255}}));
    ASSERT_TRUE(s.add(as_view(), {100.5, 10.5}, {100.5, 50.5}));
    // The point was last set to (20, 20), right on a corner of the square, so it is taken off
    // before the frame is drawn.
    p.detach();
    img = paint();
    save_test_image(img, ".lines");
    EXPECT_TRUE(img.near(50, 20, {0, 255, 0, 255}, 60));
    EXPECT_TRUE(img.near(20, 40, {0, 255, 0, 255}, 60)) << "the closing side";
    EXPECT_TRUE(img.near(100, 30, {0, 0, 255, 255}, 60));
    EXPECT_FALSE(img.near(50, 40, {0, 255, 0, 255}, 60)) << "an outline, not a fill";
}

TEST_F(OverlayFrames, TextHaloOrFrameAndPanes)
{
    gls_text2d t;
    ASSERT_TRUE(t.create());
    ASSERT_TRUE(t.set_font_type(6, false));
    // The second colour is green at half alpha, which over black gives about 128. The halo test
    // below therefore accepts green between 90 and 170.
    ASSERT_TRUE(t.set_color({1, 1, 1, 1}, {0, 1, 0, 0.5f}));
    ASSERT_TRUE(t.set_frame_color({0, 0, 1, 1}));
    // Left of the globe, which the frame draws in the middle of the view.
    ASSERT_TRUE(t.set_text(as_view(), {22, 100}, L"WMW"));
    image img = paint();
    save_test_image(img, ".halo");
    const rgba blue{0, 0, 255, 255};
    // Counts only in the part of the image around the text, x below 44 and y from 80 up, so that
    // the globe in the middle adds nothing.
    const auto count_left = [](const image &im, auto &&is) {
        int n = 0;
        for (int y = 80; y < im.height; ++y)
            for (int x = 0; x < 44; ++x)
                n += is(im.at(x, y));
        return n;
    };
    const auto is_white = [](rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    const auto is_halo = [](rgba c) { return c.g > 90 && c.g < 170 && c.r < 60 && c.b < 60; };
    EXPECT_GT(count_left(img, is_white), 10);
    EXPECT_GT(count_left(img, is_halo), 10) << "the halo around the glyphs";
    EXPECT_EQ(img.count(blue, 40), 0) << "no frame with a halo";

    // An alpha of 0 in the back colour turns the halo off, and the frame colour set earlier now
    // takes effect.
    ASSERT_TRUE(t.set_back_color({0, 0, 0, 0}));
    img = paint();
    save_test_image(img, ".frame");
    const scene_test::pixel_box frame = box_of(img, blue);
    EXPECT_GT(frame.count, 100);
    EXPECT_GT(count_left(img, is_white), 10);
    EXPECT_EQ(count_left(img, is_halo), 0);

    // Bound to the active pane it moves with its viewport and vanishes while the pane is hidden.
    ASSERT_TRUE(t.set_pane(view3d_pane_id(-2)));
    platform::RECT vp{0, 0, 0, 0};
    ASSERT_TRUE(view->get_pane_viewport(&vp, false, -2));
    img = paint();
    const scene_test::pixel_box in_pane = box_of(img, blue);
    // Coordinates now count from the pane's corner, so the same text moves by the viewport's left
    // and top.
    EXPECT_EQ(in_pane.x0, frame.x0 + vp.left);
    EXPECT_EQ(in_pane.y0, frame.y0 + vp.top);
    int hidden = -1;
    // The search ends at the first pane that is not visible; the check after it fails the test if
    // there is none.
    for (int k = 0; k < 5 && hidden < 0; ++k)
        if (!view->is_pane_visible(k))
            hidden = k;
    ASSERT_GE(hidden, 0);
    const int active = view->active_pane;
    // The active pane is switched directly to a hidden one and back. The text follows it without
    // being set again: it is gone in the first frame and back in the second.
    view->active_pane = hidden;
    EXPECT_EQ(box_of(paint(), blue).count, 0);
    view->active_pane = active;
    EXPECT_GT(box_of(paint(), blue).count, 100);
}

} // namespace overlay_shapes_tests
