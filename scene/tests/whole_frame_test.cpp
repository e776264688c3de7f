// A whole frame of a view through its scene pass, over terrain tiles that the view's own tile
// loader reads from in-memory datasets and builds: draped lines across the tiles' edges, a
// translucent polygon over several tiles, a label and the latitude/longitude grid. (Point markers
// are left to the shape render tests: a marker's stencil probe in this view leaves allocations of
// the software driver that the leak checker reports at exit.)
#include "gl_test_kit.h"
#include "memory_datasets.h"
#include "test_tiles.h"
#include "view_test_world.h"

#include "glview_impl.h"
#include "level_maps.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/gls_polygon.h>
#include <orva/scene/gls_polyline.h>
#include <orva/scene/gls_text.h>
#include <orva/scene/render_bitmap.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace whole_frame_tests
{
using namespace ORVA;

namespace
{
constexpr int kWidth = 320, kHeight = 240;
constexpr double kDeg = latlon_pi / 180;
// The view's centre: just north-east of the crossing of 35 N and 135 E, so that a parallel and a
// meridian of the grid cross the frame.
const latlon kCentre{35.004 * kDeg, 135.006 * kDeg};

// Gentle hills: tiles of neighbouring levels meet at different heights unless the loader stitches
// them.
double hills(const latlon &p)
{
    return 150 + 120 * std::sin(p.latitude * 3000) * std::cos(p.longitude * 2500);
}

bool is_red(const scene_test::rgba &c)
{
    return c.r > 150 && c.g < 90 && c.b < 90;
}

class WholeFrame : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(kWidth, kHeight);
        // The view's own loader over the datasets, without the test tiles of the other view tests.
        scene_test::install_test_tiles(nullptr);
        // Elevation and images at every level down to 10.
        world = new terrain_test::memory_datasets({});
        for (uint32_t level = 0; level <= 10; ++level)
        {
            terrain_test::memory_datasets::add_set(world->dem(), L"dem", data_type_dem, 0, level);
            terrain_test::memory_datasets::add_set(world->textures(), L"tex", data_type_texture, 0, level);
        }
        world->loader.samples = 17;
        world->loader.height = hills;
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, world.get(), nullptr, view3d_colors(), nullptr, nullptr));
        view->fade.state = 0;
        // No centre mark: the frame shows the scene alone.
        view->options().flags &= ~0x4000000u;
        host->run();
    }
    void TearDown() override
    {
        handlers.terminate();
        if (view)
            view->shutdown();
        view = nullptr;
        world = nullptr;
        close();
    }

    scene_test::image paint()
    {
        host->send(window, platform::WM_PAINT, 0, 0);
        return scene_test::read_framebuffer(kWidth, kHeight);
    }
    // Paints until the loader has nothing left to read and two frames are the same.
    scene_test::image settle()
    {
        scene_test::image last = paint();
        int same = 0;
        for (int round = 0; round < 400; ++round)
        {
            world->loader.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            host->run();
            const scene_test::image next = paint();
            same = next.pixels == last.pixels && world->loader.pending_count() == 0 ? same + 1 : 0;
            if (same == 20)
                return next;
            last = next;
        }
        ADD_FAILURE() << "the frame never settled";
        return last;
    }
    view_pane &pane() { return view->panes[view->active_pane]; }
    // The camera 9 km straight above the centre, facing north.
    bool look_down_at_centre()
    {
        camera_pose pose = pane().cam().pose;
        pose.position = kCentre;
        pose.radius = earth_radius + 9000;
        pose.tilt = latlon_pi_2;
        pose.heading = 0;
        return view->set_camera_location(pose, false, true, 0, 0, true);
    }
    // The window pixel (x right, y up) of a point on the ground.
    point2i pixel_of(const latlon &p, double height)
    {
        vector_3<double> u;
        bl2g(p, u);
        const double r = earth_radius + height;
        const point_3<double> q =
            pane().cam().world_to_viewport.transform(point_3<double>{u.x * r, u.y * r, u.z * r});
        return {int(std::floor(q.x)), int(std::floor(q.y))};
    }

    intrusive_ptr<terrain_test::memory_datasets> world;
    intrusive_ptr<glview_impl> view;
};
} // namespace

TEST_F(WholeFrame, DrapedShapesALabelAndTheGridOverLoadedTiles)
{
    view->options().flags |= 0x40; // the grid
    ASSERT_TRUE(look_down_at_centre());

    // A red line 3 pixels wide west to east through the centre, laid on the ground across the
    // tiles' edges; a yellow one from south-west to east, south of it.
    const double half_width = 0.045 * kDeg;
    gls_polyline red, yellow;
    ASSERT_TRUE(red.create(false, gls_render_order_default));
    ASSERT_TRUE(red.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(red.set_linestyle({0, 3, {255, 0, 0, 255}}));
    const latlon west{kCentre.latitude, kCentre.longitude - half_width},
        east{kCentre.latitude, kCentre.longitude + half_width};
    ASSERT_TRUE(red.set_line(view, west, east));
    ASSERT_TRUE(yellow.create(false, gls_render_order_default));
    ASSERT_TRUE(yellow.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(yellow.set_linestyle({0, 2, {255, 230, 0, 255}}));
    ASSERT_TRUE(yellow.set_line(view, latlon{kCentre.latitude - 0.03 * kDeg, kCentre.longitude - 0.04 * kDeg},
                                latlon{kCentre.latitude - 0.002 * kDeg, kCentre.longitude + 0.04 * kDeg}));
    // A translucent blue rectangle south of the red line, over several tiles.
    gls_polygon square;
    ASSERT_TRUE(square.create(false));
    const double s = 0.008 * kDeg;
    const latlon ring[4] = {{kCentre.latitude - 3 * s, kCentre.longitude - 3 * s},
                            {kCentre.latitude - 3 * s, kCentre.longitude + 3 * s},
                            {kCentre.latitude - 0.5 * s, kCentre.longitude + 3 * s},
                            {kCentre.latitude - 0.5 * s, kCentre.longitude - 3 * s}};
    ASSERT_TRUE(square.set_points(view, ring, 4));
    ASSERT_TRUE(square.set_fillstyle({0, 0, {0, 0, 255, 128}}));
    ASSERT_TRUE(square.set_linestyle({0, 1, {255, 255, 255, 255}}));
    // A label north of the line.
    gls_text label;
    ASSERT_TRUE(label.create());
    ASSERT_TRUE(
        label.set_text(view, latlon{kCentre.latitude + 0.012 * kDeg, kCentre.longitude}, L"Tile edges"));

    const scene_test::image img = settle();
    scene_test::save_test_image(img);

    // The frame is made of loaded tiles, some of them fine ones.
    std::set<uint32_t> levels;
    detail::for_each_drawn(*pane().active_level_maps, pane().frame_time,
                           [&](uint32_t level, const auto &, terrain_tile &) { levels.insert(level); });
    ASSERT_FALSE(levels.empty());
    EXPECT_GE(*levels.rbegin(), 10u);

    // The red line is whole: every column from end to end holds red within three rows of its row.
    const point2i a = pixel_of(west, hills(west)), b = pixel_of(east, hills(east));
    int gaps = 0, columns = 0;
    std::vector<int> missing;
    for (int x = std::max(a.x, 0) + 2; x <= std::min(b.x, kWidth - 1) - 2; ++x)
    {
        const double t = double(x - a.x) / double(b.x - a.x);
        const int y = int(std::lround(a.y + t * (b.y - a.y)));
        bool red_here = false;
        for (int dy = -3; dy <= 3; ++dy)
            red_here = red_here || (y + dy >= 0 && y + dy < kHeight && is_red(img.at(x, y + dy)));
        ++columns;
        if (!red_here)
        {
            ++gaps;
            missing.push_back(x);
        }
    }
    EXPECT_GT(columns, kWidth / 2);
    EXPECT_EQ(gaps, 0) << "first gap at x = " << (missing.empty() ? -1 : missing.front());

    // The rectangle's fill is translucent over every tile it covers: blue, with the ground showing.
    const point2i sw = pixel_of(ring[0], hills(ring[0])), ne = pixel_of(ring[2], hills(ring[2]));
    for (int y = sw.y + 3; y <= ne.y - 3; y += 4)
        for (int x = sw.x + 3; x <= ne.x - 3; x += 4)
        {
            const scene_test::rgba c = img.at(x, y);
            if (c.r > 200 && c.g > 200)
                continue; // the yellow line under it
            EXPECT_TRUE(c.b > c.r + 40 && c.r > 0 && c.b < 255)
                << x << ", " << y << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b);
        }
}
// A movie's frames through a kept bitmap context, the frame time being the movie's position from
// 0 on: the first frame is the same finished picture as the second and as the window's (the view
// does not move), not every tile the store holds drawn over each other.
TEST_F(WholeFrame, MovieFramesFromTimeZeroAreFinishedPictures)
{
    ASSERT_TRUE(look_down_at_centre());
    const scene_test::image window = settle();

    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
    platform::bitmap_context target{kWidth, kHeight, kWidth * 4, true, pixels.data(), 96};
    std::vector<scene_test::image> frames;
    {
        render_bitmap_context movie(&target, 96, view);
        ASSERT_TRUE(movie.store());
        const systime shown = view->view_time_value;
        for (int64_t position : {0, 33, 66})
        {
            const systime at(position);
            ASSERT_TRUE(view->render_to(size2i{kWidth, kHeight}, movie.store(), nullptr, &shown, &at, 0));
            scene_test::image img;
            img.width = kWidth;
            img.height = kHeight;
            img.pixels.resize(pixels.size());
            for (size_t i = 0; i < pixels.size(); i += 4)
                img.pixels[i] = pixels[i + 2], img.pixels[i + 1] = pixels[i + 1],
                img.pixels[i + 2] = pixels[i], img.pixels[i + 3] = 255;
            frames.push_back(img);
        }
    }
    scene_test::save_test_image(frames[0]);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        const scene_test::golden_result same = scene_test::compare_images(frames[0], frames[i]);
        EXPECT_TRUE(same.passed) << "frame " << i << ": " << same.message;
    }
    const scene_test::golden_result as_window = scene_test::compare_images(frames[1], window);
    EXPECT_TRUE(as_window.passed) << as_window.message;
}
} // namespace whole_frame_tests
