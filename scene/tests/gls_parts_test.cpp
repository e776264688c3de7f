// Placed models: the distance fade, the draw phase, the two place forms and their drawing on the
// headless context (160 x 120, an ortho view of 4 x 3 m looking down on latitude 0, longitude 0).
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "model_fixture.h"

#include "objects/gls_parts_impl.h"
#include "shapes/draping_passes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gls_parts_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
const rgba kRed{255, 0, 0, 255};

// Fixture whose camera looks straight down from 10 m above latitude 0, longitude 0. A test takes a
// context from pane() and hands it to the draw() of impl(p), so fade, phase and pixels are checked
// without a view object.
class PlacedModels : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
        // 40 pixels a metre; screen right is east, up is north.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -1.5, 1.5, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The matrix holds only the rotation, with the GL eye at the origin. Positions near
        // earth_radius are drawn relative to the context's centre, so the height of the eye comes
        // from pane(), not from here.
        gluLookAt(0, 0, 0, -1, 0, 0, 0, 0, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.eye = eye;
    }
    // A pane-level context of the phase, its eye the camera's.
    tile_overlay_context &pane(int phase)
    {
        // The draw_context is built with the fixed eye, while the centre is set from camera.eye at
        // this moment, so a test that moves the camera must do it before calling pane().
        m_contexts.push_back(std::make_unique<draw_context>(&resources, eye, false));
        draw_context &dc = *m_contexts.back();
        dc.camera = &camera;
        dc.pass = phase;
        m_overlays.push_back(std::make_unique<tile_overlay_context>());
        m_overlays.back()->context = &dc;
        m_overlays.back()->centre = camera.eye;
        return *m_overlays.back();
    }
    gls_parts_impl &impl(const gls_parts &p) { return *static_cast<gls_parts_impl *>(p.impl()); }
    // The extent in pixels of the red area: width, height.
    static std::pair<int, int> red_extent(const scene_test::image &img)
    {
        // The start values lie outside the 160 x 120 image, so the first red pixel replaces all
        // four. Red in columns 80 to 159 gives 159 - 80 + 1 = 80; with no red at all both extents
        // are -1 - 1000 + 1 = -1000.
        int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if (img.near(x, y, kRed, 2))
                {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        return {x1 - x0 + 1, y1 - y0 + 1};
    }

    const point_3<double> eye{earth_radius + 10, 0, 0};
    view_resources resources;
    camera_state camera;

private:
    // Overlays point to contexts, and contexts to camera and resources. Members are destroyed in
    // reverse order, so the holders go first; the unique_ptr elements keep earlier addresses valid
    // when the vectors grow.
    std::vector<std::unique_ptr<draw_context>> m_contexts;
    std::vector<std::unique_ptr<tile_overlay_context>> m_overlays;
};
} // namespace

TEST(PlacedModelFade, AlphaByDistance)
{
    struct row
    {
        double d;
        double fade;
        float alpha; // below 0: not drawn
    };
    // A fade of 0 or below means an end at 2500 m: full alpha up to 1500, then (2500 - d) / 1000,
    // so 1800 gives 0.7. With a fade of 100, alpha 0.5 at 80 fits a ramp from 60 to 100, the same
    // 0.6 share. The end itself and a NaN distance already count as not drawn.
    const row rows[] = {
        {1400, 0, 1},     {1499.9, 0, 1}, {1800, 0, 0.7f}, {2000, -5, 0.5f}, {2499, 0, 0.001f},
        {2500, 0, -1},    {4000, 0, -1},  {50, 100, 1},    {80, 100, 0.5f},  {100, 100, -1},
        {NAN, 0, -1},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.d);
        const float a = gls_parts_impl::fade_alpha(r.d, r.fade);
        if (r.alpha < 0)
            EXPECT_LT(a, 0);
        else
            EXPECT_NEAR(a, r.alpha, 1e-6);
    }
    // 1 - 0.3 in single precision after a double quotient.
    EXPECT_EQ(gls_parts_impl::fade_alpha(1800, 0), 1.0f - static_cast<float>(300.0 / 1000.0));
}

TEST_F(PlacedModels, FadePhaseAndPlacementForms)
{
    gls_parts p;
    EXPECT_FALSE(p.load(scene_test::red_cube())) << "an empty handle";
    EXPECT_FALSE(p.set_place(nullptr, latlonalt(0, 0, 0), {0, 0, 0}, degree_2<double>{0}, 0));
    point_3<double> corners[8];
    EXPECT_FALSE(p.get_bounds(corners, sizeof corners));
    ASSERT_TRUE(p.create());
    gls_parts_impl &s = impl(p);
    EXPECT_EQ(s.list_byte, 4);

    // Placed before loading: the model keeps its default placement, the anchor moves at once.
    const latlonalt place(0.0002, 0.0001, 30);
    ASSERT_TRUE(p.set_place(nullptr, place, {1, 2, 3}, degree_2<double>{45}, 0));
    ASSERT_TRUE(p.load(scene_test::red_cube()));
    EXPECT_EQ(s.model.impl()->position.x, 0) << "placed again only by the next set_place";
    // The offset {1, 2, 3} and the heading do not enter the anchor: it is the sphere point of the
    // place alone, at radius earth_radius + 30.
    EXPECT_NEAR(s.anchor.x, (earth_radius + 30) * std::cos(0.0002) * std::cos(0.0001), 1e-6);
    EXPECT_NEAR(s.anchor.z, (earth_radius + 30) * std::sin(0.0002), 1e-6);
    EXPECT_EQ(s.bounds.south, 0.0002);
    EXPECT_EQ(s.bounds.north, 0.0002);
    EXPECT_EQ(s.bounds.west, 0.0001);
    EXPECT_EQ(s.bounds.east, 0.0001);
    ASSERT_TRUE(p.create()) << "a second create";
    EXPECT_TRUE(s.model.is_loaded()) << "keeps the model";

    // This puts the anchor at (earth_radius, 0, 0), so an eye at earth_radius + d is exactly d
    // metres from it.
    ASSERT_TRUE(p.set_place(nullptr, latlonalt(0, 0, 0), {0, 0, 0}, degree_2<double>{0}, 0));
    latlonalt got;
    vector_3<double> offset;
    degree_2<double> heading;
    struct row
    {
        double d;
        int phase;
        bool drawn;
        float alpha;
    };
    const row rows[] = {
        {1400, 1, true, 1}, {1800, 1, true, 0.7f}, {2500, 1, false, 0}, {3000, 1, false, 0},
        {10, 2, false, 0},  {10, 0, true, 1},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.d << " m, phase " << r.phase);
        camera.eye = point_3<double>{earth_radius + r.d, 0, 0};
        // 0.25 equals no alpha in the table, so finding it afterwards shows that a skipped draw
        // did not set the alpha.
        s.model.set_alpha(0.25f);
        tile_overlay_context &c = pane(r.phase);
        scene_test::gl_recorder recorder;
        s.draw(c);
        EXPECT_EQ(recorder.count("glDrawElements") != 0, r.drawn);
        EXPECT_FLOAT_EQ(s.model.alpha(), r.drawn ? r.alpha : 0.25f) << "the alpha is set only for a draw";
    }

    // The direction form leaves the first form's place and sets the fade to 2500 m.
    ASSERT_TRUE(p.set_place(nullptr, latlonalt(0.5, 0.5, 0), {0, 1, 0}, {1, 0, 0}));
    EXPECT_TRUE(s.explicit_orientation);
    // Stored as 0, which fade_alpha takes as an end at 2500 m.
    EXPECT_EQ(s.fade_distance, 0);
    ASSERT_TRUE(p.get_place(got, offset, heading));
    EXPECT_EQ(got.latitude, 0);
    EXPECT_EQ(got.altitude, 0);
    EXPECT_EQ(s.bounds.south, 0.5);
    // The size must be exactly eight corners of three doubles, 8 x 24 = 192 bytes; a larger buffer
    // is refused as well as a smaller one.
    for (unsigned size : {191u, 193u, 0u})
        EXPECT_FALSE(p.get_bounds(corners, size)) << size;
    EXPECT_TRUE(p.get_bounds(corners, 192));
}

TEST_F(PlacedModels, CubeShowsAtItsPlaceAndTurnsWithTheDirections)
{
    gls_parts p;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.load(scene_test::red_cube()));
    // These are the model axes that the two directions of set_place are matched to: model x goes
    // to direction1, model z to the second direction, which is up in both rows.
    ASSERT_TRUE(p.set_define_vectors({1, 0, 0}, {0, 0, 1}));
    // Twice as long along the model's x axis.
    ASSERT_TRUE(p.set_scale(2, 1, 1));
    gls_parts_impl &s = impl(p);

    // East is world +y and north world +z at latitude 0, longitude 0; up is +x.
    struct row
    {
        const char *what;
        vector_3<double> direction1;
        int width;
        int height;
    };
    // An unscaled edge is 1 m, or 40 pixels, and the scaled one 80. Centred on column 120, the
    // long side east spans columns 80 to 159 and just fits the window.
    const row rows[] = {
        {"long side east", {0, 1, 0}, 80, 40},
        {"long side north", {0, 0, 1}, 40, 80},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.what);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // 1 m east of the centre of the window.
        ASSERT_TRUE(p.set_place(nullptr, latlonalt(0, 1.0 / earth_radius, 0), r.direction1, {1, 0, 0}));
        s.draw(pane(1));
        const scene_test::image img = win().read();
        save(img, r.direction1.y != 0 ? "_east" : "_north");
        EXPECT_TRUE(img.near(80 + 40, 60, kRed, 2)) << "at the projected anchor";
        // The mirror point west of the centre would be red if east and west were swapped.
        EXPECT_FALSE(img.near(80 - 40, 60, kRed, 2));
        const auto [w, h] = red_extent(img);
        EXPECT_NEAR(w, r.width, 2);
        EXPECT_NEAR(h, r.height, 2);
    }
}

} // namespace gls_parts_tests
