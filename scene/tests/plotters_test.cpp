// The model plotter: the distance fade as a table, registration, the handler's calls and the draw
// phase, and models drawn where the handler places them (160 x 120, an ortho view of 4 x 3 m
// looking down on latitude 0, longitude 0; screen right is east, up is north).
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "model_fixture.h"

#include "objects/plotters.h"
#include "shapes/draping_passes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace plotters_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
const rgba kRed{255, 0, 0, 255};
using item = gls_parts_plotter::plot_item;

// Records the calls and hands out its items.
class recording_handler : public gls_parts_plotter::iplot_handler
{
public:
    void begin_plot(tile_overlay_context &) override { calls += "begin "; }
    // Notes whether the list arrived empty before it is overwritten, so the log also shows what
    // the plotter passed in. The items are handed out even when the answer is false, which lets a
    // test show that the answer alone stops the drawing.
    bool get_items(std::vector<item> &out) override
    {
        calls += out.empty() ? "items " : "items(not empty) ";
        out = items;
        return answer;
    }
    void end_plot() override { calls += "end"; }

    std::vector<item> items;
    bool answer = true;
    std::string calls;
};

// Sets up a view in which one metre is 40 pixels (160 pixels over 4 m), with altitude 0 lying 10 m
// from the eye, well within the 0.1 to 100 m clip range.
class Plotters : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -1.5, 1.5, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The look-at stands at the origin while the camera and the contexts hold the eye at
        // earth_radius + 10, so models must reach GL relative to the eye. If this used the
        // earth-centred eye, nothing would land in the 4 x 3 m window.
        gluLookAt(0, 0, 0, -1, 0, 0, 0, 0, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.eye = point_3<double>{earth_radius + 10, 0, 0};
    }
    // Makes a fresh context and overlay for each call. Both are owned through pointers in the
    // fixture's lists, so the returned reference and the overlay's pointer to its context stay
    // valid while later calls grow the lists.
    tile_overlay_context &pane(int phase, bool with_camera = true)
    {
        m_contexts.push_back(std::make_unique<draw_context>(&resources, point_3<double>{earth_radius + 10, 0, 0}, false));
        draw_context &dc = *m_contexts.back();
        dc.camera = with_camera ? &camera : nullptr;
        dc.pass = phase;
        m_overlays.push_back(std::make_unique<tile_overlay_context>());
        m_overlays.back()->context = &dc;
        return *m_overlays.back();
    }
    // The cast is unchecked and the pointer is dereferenced at once, so the tests call this only
    // after create() has succeeded.
    static gls_parts_plotter_impl &impl(const gls_parts_plotter &p)
    {
        return *static_cast<gls_parts_plotter_impl *>(p.impl());
    }

    // Declared ahead of the contexts because members are destroyed in reverse order: the contexts
    // hold pointers to the resources and the camera and must go first.
    view_resources resources;
    camera_state camera;

private:
    std::vector<std::unique_ptr<draw_context>> m_contexts;
    std::vector<std::unique_ptr<tile_overlay_context>> m_overlays;
};
} // namespace

TEST(PlotFade, TheDefaultRangeAndItsEdges)
{
    struct row
    {
        double d, far, fade;
        float alpha; // below 0: not drawn
    };
    // The alpha is the distance left to the far end divided by the fade length: (1000 - 950) / 100
    // = 0.5. The far end itself still counts as drawn, with alpha 0, and only beyond it does the
    // result turn negative. A fade length of zero or less means full alpha up to the far end, and
    // a NaN distance is not drawn.
    const row rows[] = {
        {900, 1000, 100, 1},     {950, 1000, 100, 0.5f}, {1000, 1000, 100, 0},  {1001, 1000, 100, -1},
        {0, 1000, 100, 1},       {500, 500, 0, 1},        {501, 500, 0, -1},     {400, 500, -50, 1},
        {NAN, 1000, 100, -1},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.d << " m, range " << r.far << ", " << r.fade);
        const float a = plot_fade(r.d, r.far, r.fade);
        // Only the sign matters for an item that is not drawn, so the -1 in the table is not
        // compared as a value.
        if (r.alpha < 0)
            EXPECT_LT(a, 0);
        else
            EXPECT_FLOAT_EQ(a, r.alpha);
    }
}

TEST_F(Plotters, RegistrationHandlerCallsAndPhases)
{
    gls_parts_plotter p;
    recording_handler h;
    EXPECT_FALSE(p.set_handler(nullptr, &h));
    EXPECT_FALSE(p.register_parts(1, scene_test::red_cube(), {1, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(p.create());
    EXPECT_EQ(p.impl()->list_byte, 4);
    EXPECT_EQ(impl(p).far_distance, 1000);
    EXPECT_EQ(impl(p).fade_length, 100);

    EXPECT_TRUE(p.register_parts(1, scene_test::red_cube(2), {1, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(p.register_parts(1, scene_test::red_cube(), {1, 0, 0}, {0, 0, 1})) << "an id twice";
    xbuffer bad = scene_test::red_cube();
    // Overwriting the first two bytes makes the load fail. The failed model keeps its entry, so id
    // 2 stays occupied and even good data is refused for it.
    bad[0] = 0x44;
    bad[1] = 0x51;
    EXPECT_FALSE(p.register_parts(2, bad, {1, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(impl(p).models.at(2).is_load_failed());
    EXPECT_FALSE(p.register_parts(2, scene_test::red_cube(), {1, 0, 0}, {0, 0, 1})) << "taken until clear";
    vector_3<double> size{7, 7, 7};
    EXPECT_FALSE(p.get_bounds_size(9, size));
    EXPECT_EQ(size.x, 7) << "unchanged for an unknown id";
    ASSERT_TRUE(p.get_bounds_size(1, size));
    EXPECT_DOUBLE_EQ(size.x, 2);
    EXPECT_DOUBLE_EQ(size.z, 2);

    // No handler: nothing; then the opaque phase is skipped, the others call the handler.
    {
        // The context is made before the recorder starts, so that only calls made by draw() can be
        // counted.
        tile_overlay_context &c = pane(2);
        scene_test::gl_recorder recorder;
        impl(p).draw(c);
        EXPECT_TRUE(recorder.calls.empty());
    }
    ASSERT_TRUE(p.set_handler(nullptr, &h));
    impl(p).draw(pane(1));
    EXPECT_EQ(h.calls, "") << "not in the opaque phase";
    impl(p).draw(pane(2));
    EXPECT_EQ(h.calls, "begin items end") << "an empty list still ends the plot";
    // The log accumulates over draws and begin_plot does not reset it, so it has to be emptied by
    // hand before the next comparison.
    h.calls.clear();
    h.answer = false;
    h.items = {item{1, {0, 0}, 0, {0, 1, 0}, {1, 0, 0}}};
    {
        tile_overlay_context &c = pane(2);
        scene_test::gl_recorder recorder;
        impl(p).draw(c);
        EXPECT_EQ(recorder.count("glDrawElements"), 0u) << "false: nothing drawn";
    }
    EXPECT_EQ(h.calls, "begin items end");

    // Items at 900, 950, 1000 and 1001 m from the eye, an unknown id and the load-failed model.
    h.answer = true;
    struct row
    {
        // The eye is at altitude 10, so an item's distance is 10 minus this value: -940 gives 950
        // m and, with the default range, alpha 0.5.
        double altitude;
        uint32_t id;
        bool drawn;
        float alpha;
    };
    const row rows[] = {{-890, 1, true, 1}, {-940, 1, true, 0.5f}, {-990, 1, true, 0},
                        {-991, 1, false, 0}, {0, 7, false, 0},      {0, 2, false, 0}};
    for (const row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << "altitude " << r.altitude << ", id " << r.id);
        h.items = {item{r.id, {0, 0}, r.altitude, {0, 1, 0}, {1, 0, 0}}};
        // A marker that no row expects as a fade result. If it is still there after the draw, the
        // plotter left the model's alpha alone, as it must for the item at 1001 m.
        if (r.id == 1)
            impl(p).models.at(1).set_alpha(0.25f);
        tile_overlay_context &c = pane(2);
        scene_test::gl_recorder recorder;
        impl(p).draw(c);
        if (r.id == 1)
        {
            EXPECT_FLOAT_EQ(impl(p).models.at(1).alpha(), r.drawn ? r.alpha : 0.25f);
        }
        if (r.drawn && r.alpha > 0)
        {
            EXPECT_GT(recorder.count("glDrawElements"), 0u);
        }
        if (!r.drawn)
        {
            EXPECT_EQ(recorder.count("glDrawElements"), 0u);
        }
    }

    // Without a camera every item has alpha 1.
    h.items = {item{1, {0, 0}, -990, {0, 1, 0}, {1, 0, 0}}};
    // With a camera this item, 1000 m away, would get alpha 0; the previous row left 0.25 on the
    // model. Finding 1 therefore shows that the value was set without regard to distance.
    impl(p).draw(pane(2, false));
    EXPECT_FLOAT_EQ(impl(p).models.at(1).alpha(), 1);

    EXPECT_TRUE(p.clear());
    EXPECT_TRUE(impl(p).models.empty());
    EXPECT_TRUE(p.register_parts(2, scene_test::red_cube(), {1, 0, 0}, {0, 0, 1})) << "free again after clear";
}

TEST_F(Plotters, ModelsDrawWhereTheHandlerPlacesThem)
{
    gls_parts_plotter p;
    recording_handler h;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.register_parts(5, scene_test::red_cube(0.5), {1, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(p.set_handler(nullptr, &h));
    // One metre west and one metre north of the centre.
    h.items = {item{5, {1.0 / earth_radius, 0}, 0, {0, 1, 0}, {1, 0, 0}},
               item{5, {0, -1.0 / earth_radius}, 0, {0, 1, 0}, {1, 0, 0}}};
    impl(p).draw(pane(2));
    const scene_test::image img = win().read();
    save(img);
    // Image rows count from the bottom, so north is a larger y; one metre is 40 pixels.
    EXPECT_TRUE(img.near(80, 60 + 40, kRed, 2)) << "north";
    EXPECT_TRUE(img.near(80 - 40, 60, kRed, 2)) << "west";
    EXPECT_FALSE(img.near(80, 60, kRed, 2));
    // Each half-metre cube covers 20 x 20 pixels. The tolerance allows two edge lines of 20 pixels
    // per cube, plus 2.
    EXPECT_NEAR(img.count(kRed, 2), 2 * 20 * 20, 2 * 2 * 20 + 2);
}

namespace
{
// Paints an 8 x 8 red square into the middle of the picture for each of its places, and records what
// every call found in the request before changing it.
class icon_handler : public gls_icon_plotter::iplot_handler
{
public:
    void begin_plot(tile_overlay_context &) override { calls += "begin "; }
    bool next_icon(gls_icon_plotter::plot_request &request) override;
    void end_plot() override { calls += "end"; }

    struct icon
    {
        latlonalt place;
        bool draw;
        float alpha;
    };
    std::vector<icon> icons;
    // Runs on across plots, as begin_plot does not rewind it; a test that draws again must set it
    // back to 0.
    size_t next = 0;
    std::string calls;
    bool fresh_every_call = true;
    bool white_at_first = false;
};
} // namespace

bool icon_handler::next_icon(gls_icon_plotter::plot_request &request)
{
    calls += "icon ";
    // Checked before the end test, so the last call, which hands out no icon, is covered too. Once
    // false, it stays false.
    fresh_every_call = fresh_every_call && request.draw && request.alpha == 1.0f && !request.always_visible &&
                       request.picture != nullptr;
    if (next >= icons.size())
        return false;
    image_buffer &picture = *request.picture;
    // Only the first call can expect an all-white picture, since this handler paints into it
    // afterwards. The count of bytes checked relies on the 16 x 16 size given to set_handler.
    if (next == 0)
    {
        const unsigned char *p = picture.pixels();
        white_at_first = std::all_of(p, p + 16 * 16 * 4, [](unsigned char b) { return b == 0xFF; });
    }
    unsigned char *px = picture.pixels();
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
        {
            // Rows are stepped by the picture's own scanline size. The bytes run blue, green, red,
            // alpha, so the third makes the square red.
            unsigned char *q = px + y * picture.scanline_bytes() + 4 * x;
            q[0] = 0;
            q[1] = 0;
            q[2] = 255;
            q[3] = 255;
        }
    request.place = icons[next].place;
    request.draw = icons[next].draw;
    // Changes the plotter must undo before the next call.
    request.alpha = icons[next].alpha;
    request.always_visible = true;
    ++next;
    return true;
}

TEST_F(Plotters, IconsCentredOnTheirPlacesScaledByTheResolution)
{
    gls_icon_plotter p;
    icon_handler h;
    EXPECT_FALSE(p.set_handler(nullptr, &h, {16, 16}));
    ASSERT_TRUE(p.create());
    EXPECT_EQ(p.impl()->list_byte, 6);
    ASSERT_TRUE(p.set_handler(nullptr, &h, {16, 16}));
    auto &s = *static_cast<gls_icon_plotter_impl *>(p.impl());

    // The centre of the window, a place refused by its draw flag, and one a metre north.
    h.icons = {{latlonalt(0, 0, 0), true, 1}, {latlonalt(0, 1.0 / earth_radius, 0), false, 0.25f},
               {latlonalt(1.0 / earth_radius, 0, 0), true, 1}};
    {
        tile_overlay_context &c = pane(0, false);
        scene_test::gl_recorder recorder;
        s.draw(c);
        EXPECT_EQ(recorder.count("glDrawPixels"), 2u) << "the refused icon draws nothing";
    }
    // Three icons take four calls: the fourth answers false and ends the plot.
    EXPECT_EQ(h.calls, "begin icon icon icon icon end");
    EXPECT_TRUE(h.fresh_every_call) << "draw true, alpha 1 and always visible false before every call";
    EXPECT_TRUE(h.white_at_first);
    scene_test::image img = win().read();
    save(img, "_96");
    EXPECT_TRUE(img.near(80, 60, kRed, 2));
    // The 16-pixel picture reaches 8 pixels from its centre and the red square only 4, so 6 pixels
    // out lies in the white border.
    EXPECT_TRUE(img.near(80 - 6, 60, rgba{255, 255, 255, 255}, 2)) << "the white rest of the picture";
    EXPECT_TRUE(img.near(80, 60 + 40, kRed, 2)) << "the icon a metre north";
    EXPECT_FALSE(img.near(80 + 40, 60, kRed, 2)) << "the refused one";
    EXPECT_NEAR(img.count(kRed, 2), 2 * 8 * 8, 8);

    // 144 dpi: one and a half times larger.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    h.icons = {{latlonalt(0, 0, 0), true, 1}};
    // Without this the index would still be 3, past the single icon, and nothing would be drawn.
    h.next = 0;
    tile_overlay_context &c = pane(0, false);
    c.context->dpi = 144;
    s.draw(c);
    img = win().read();
    save(img, "_144");
    EXPECT_NEAR(img.count(kRed, 2), 12 * 12, 12);
    // At 96 dpi the square reaches 4 pixels from the centre, at 144 dpi 6. Five pixels out on
    // opposite corners is therefore red only if the icon has grown evenly about its place.
    EXPECT_TRUE(img.near(80 - 5, 60 - 5, kRed, 2));
    EXPECT_TRUE(img.near(80 + 5, 60 + 5, kRed, 2));

    // Beyond the far distance nothing reaches GL; no handler: no calls.
    h.icons = {{latlonalt(0, 0, -2000), true, 1}};
    h.next = 0;
    {
        // This pane has the camera, unlike the ones above, so the icon's distance of 2010 m from
        // the eye counts.
        tile_overlay_context &far = pane(0);
        scene_test::gl_recorder recorder;
        s.draw(far);
        EXPECT_EQ(recorder.count("glDrawPixels"), 0u);
    }
    EXPECT_TRUE(p.clear());
    EXPECT_TRUE(s.picture.empty());
    h.calls.clear();
    ASSERT_TRUE(p.set_handler(nullptr, nullptr, {16, 16}));
    s.draw(pane(0));
    EXPECT_EQ(h.calls, "");
}

} // namespace plotters_tests
