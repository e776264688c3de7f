// The staged data folder: every tile its definition lists loads, and the 3-D view on it, as the
// desktop starts it: the whole globe from far away and the valley sample from above it, each
// painted until its tiles are loaded and written as PNG.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "orva_test_paths.h"
#include "packaged_fonts.h"
#include "valley_model.h"

#include <orva/geodata/dem_cache.h>
#include <orva/geodata/handler.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geodata/texture_data.h>
#include <orva/geodata/world.h>
#include <orva/pathname.h>

#include <platform/headless_host.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace world_view_tests
{
using namespace ORVA;

constexpr double kDeg = 0.017453292519943295;

intrusive_ptr<dataset_manager_interface> load_data_folder(ORVA::world &world)
{
    const std::string ini = orva_test::build_path("ORVA_STAGE_DIR") + "/data/dataset.ini";
    return world.load_dataset(pathname(std::wstring(ini.begin(), ini.end()).c_str()), nullptr);
}

// Every tile of every set of a category, loaded on this thread; checks each and counts them.
template <class D, class Check> int load_every_tile(D &dataset, category_id category, Check check)
{
    int count = 0;
    for (uint32_t level = 0; level < dataset.level_count(category); ++level)
        for (size_t i = 0; const intrusive_ptr<metadata_impl> set = dataset.get_metadata(category, level, i);
             ++i)
        {
            const rect2i b = set->bounds();
            for (int32_t y = b.top; y < b.bottom; ++y)
                for (int32_t x = b.left; x < b.right; ++x, ++count)
                {
                    const datum_id id(level, uint32_t(x), uint32_t(y));
                    const auto tile = dataset.get_datum(category, id);
                    EXPECT_TRUE(tile) << level << "/" << x << "_" << y;
                    if (!tile)
                        return count;
                    check(*set, *tile);
                    dataset.purge_datum(category, id, false);
                }
        }
    return count;
}

TEST(WorldData, EveryListedTileLoadsWithItsExtent)
{
    ORVA::world world;
    ASSERT_TRUE(world.initialize());
    const intrusive_ptr<dataset_manager_interface> datasets = load_data_folder(world);
    ASSERT_TRUE(datasets);

    // Imagery of levels 0 to 13, whole at levels 0 to 3, each picture of its set's size.
    const intrusive_ptr<texture_dataset_interface> images = datasets->texture_dataset();
    ASSERT_EQ(images->level_count(0), 14u);
    const int pictures =
        load_every_tile(*images, 0,
                        [](const metadata_impl &set, const texture_data &t)
                        {
                            EXPECT_EQ(t.image().bi()->biWidth, set.pixels().width) << set.level();
                            EXPECT_EQ(t.image().bi()->biHeight, set.pixels().height) << set.level();
                        });
    EXPECT_GT(pictures, 50 + 200 + 800 + 3200);

    // Elevation down to level 12 in the default category; the view's caches and level maps get 14
    // levels. Every tile's bounding slab holds its samples, as the view culls by it.
    const intrusive_ptr<dem_dataset_interface> dem = datasets->dem_dataset();
    EXPECT_EQ(dem->level_count(0), 14u);
    load_every_tile(*dem, 0,
                    [](const metadata_impl &set, const dem_data &t)
                    {
                        const dem_header h = t.cheader();
                        EXPECT_LE(h.min_elevation, h.max_elevation) << set.level();
                        EXPECT_GE(h.min_elevation, 0) << set.level();
                        EXPECT_LT(h.max_elevation, 100) << set.level();
                        EXPECT_GT(h.inner_radius, 6000000) << set.level();
                        EXPECT_GE(h.outer_radius, h.inner_radius) << set.level();
                        EXPECT_GE(h.outer_radius, 6370000 + h.max_elevation) << set.level();
                    });
    const category_id fine = dem->find_category(L"demLevel1");
    ASSERT_GT(fine, 0);
    EXPECT_EQ(load_every_tile(*dem, fine, [](const metadata_impl &, const dem_data &) {}), 60);

    // The ground: 0 m away from the valley, and the valley's own on the sample's tiles.
    using namespace valley_model;
    ORVA::dem_cache heights(dem);
    EXPECT_EQ(heights.get_elevation_interpolation(latlon(-25 * kDeg, 135 * kDeg), 0, 0), 0.0);
    const double x = 1800, y = kAxis + 500;
    const latlon middle((kSouth + y / kMetresPerDegreeY) * kDeg, (kWest + x / kMetresPerDegreeX) * kDeg);
    for (int level : {12, 13})
        EXPECT_NEAR(heights.get_elevation_interpolation(middle, level == 13 ? fine : 0, level), Ground(x, y),
                    0.05);
    // The land use is the valley's.
    const intrusive_ptr<dataset_interface> found = datasets->get_dataset(datasets->find_dataset(L"landuse"));
    const intrusive_ptr<landuse_dataset_interface> landuse(
        dynamic_cast<landuse_dataset_interface *>(found.get()));
    ASSERT_TRUE(landuse);
    ORVA::landuse_cache codes(landuse);
    const intrusive_ptr<landuse_data> tile = codes.get(middle, 0, 12, 5);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->value(middle), LanduseCode(x, y));
}

class WorldView : public ::testing::Test
{
protected:
    void open(int width, int height)
    {
        m_width = width;
        m_height = height;
        scene_test::select_software_gl();
        scene_test::use_packaged_fonts();
        host = std::make_unique<platform::headless_host>();
        window = host->create_window(width, height);
        ASSERT_TRUE(world.initialize());
        datasets = load_data_folder(world);
        ASSERT_TRUE(datasets);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        bool preload_failed = true;
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, &preload_failed));
        EXPECT_FALSE(preload_failed);
        // The frames show what they draw from the first one, without the centre mark.
        view->fade.state = 0;
        view->options().flags &= ~0x4000000u;
        host->run();
    }
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        datasets = nullptr;
        host.reset();
    }

    // Paints until three frames in a row found every tile they asked for and nothing is loading.
    scene_test::image settle()
    {
        scene_test::image img;
        int quiet = 0;
        for (int i = 0; i < 1500 && quiet < 3; ++i)
        {
            host->send(window, platform::WM_PAINT, 0, 0);
            img = scene_test::read_framebuffer(m_width, m_height);
            const bool loading = view->tiles.incomplete || datasets->is_busy();
            quiet = loading ? 0 : quiet + 1;
            if (loading)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(quiet, 3) << "the tiles did not settle";
        return img;
    }

    // The pixel of the image (bottom row first) where a place on the ground is drawn.
    bool pixel_of(double latitude, double longitude, int &x, int &y)
    {
        point2i p{0, 0};
        bool front = false;
        if (!view->project_point(latlon(latitude * kDeg, longitude * kDeg), &p, 0, &front) || !front)
            return false;
        x = p.x;
        y = m_height - 1 - p.y;
        return x >= 0 && x < m_width && y >= 0 && y < m_height;
    }

    void look(double latitude, double longitude, double elevation_angle, double distance)
    {
        camera_place place;
        place.latitude = latitude * kDeg;
        place.longitude = longitude * kDeg;
        place.angle_1 = elevation_angle;
        place.distance = distance;
        ASSERT_TRUE(view->set_camera_pose(place, false, false, 0));
    }

    int m_width = 0, m_height = 0;
    handler_manager handlers;
    std::unique_ptr<platform::headless_host> host;
    platform::HWND window = nullptr;
    ORVA::world world;
    intrusive_ptr<dataset_manager_interface> datasets;
    intrusive_ptr<glview_impl> view;
};

struct place
{
    double latitude, longitude;
};

TEST_F(WorldView, GlobeFromTwentyThousandKilometres)
{
    open(480, 360);
    look(0, 140, latlon_pi / 2, 2.0e7);
    const scene_test::image img = settle();
    scene_test::save_test_image(img);

    // The open Pacific is blue.
    for (const place &p : {place{0, -170}, place{10, -165}, place{-12, -175}, place{5, 170}})
    {
        int x = 0, y = 0;
        ASSERT_TRUE(pixel_of(p.latitude, p.longitude, x, y)) << p.latitude << ", " << p.longitude;
        const scene_test::rgba c = img.at(x, y);
        EXPECT_GT(c.b, c.r + 20) << p.latitude << ", " << p.longitude << " at " << x << ", " << y;
        EXPECT_GT(c.b, c.g) << p.latitude << ", " << p.longitude;
    }
    // Australia's interior is brown or tan: red above blue, green no stronger than red.
    for (const place &p : {place{-25, 135}, place{-23, 130}, place{-27, 137}})
    {
        int x = 0, y = 0;
        ASSERT_TRUE(pixel_of(p.latitude, p.longitude, x, y)) << p.latitude << ", " << p.longitude;
        const scene_test::rgba c = img.at(x, y);
        EXPECT_GT(c.r, c.b + 25) << p.latitude << ", " << p.longitude << " at " << x << ", " << y;
        EXPECT_GE(c.r + 8, c.g) << p.latitude << ", " << p.longitude;
        EXPECT_GT(c.r, 70) << p.latitude << ", " << p.longitude;
    }
    // Around the globe the sky is black.
    for (const auto &[x, y] :
         {std::pair{4, 4}, std::pair{475, 4}, std::pair{4, 355}, std::pair{475, 355}, std::pair{40, 180}})
        EXPECT_TRUE(img.near(x, y, {0, 0, 0, 255}, 24)) << x << ", " << y;
}

TEST_F(WorldView, ValleyFromTenKilometresOblique)
{
    using namespace valley_model;
    open(1024, 768);
    const auto latitude_of = [](double y) { return kSouth + y / kMetresPerDegreeY; };
    const auto longitude_of = [](double x) { return kWest + x / kMetresPerDegreeX; };
    // From the south, 55 degrees above the horizon, the eye 10 km over the valley's middle, with a
    // field of view of 30 degrees that the valley fills half of.
    const double elevation = 55 * kDeg;
    look(latitude_of(kAxis), longitude_of(kWidth / 2), elevation, 10000 / std::sin(elevation));
    detail::camera_state &camera = view->panes[0].cam();
    camera_pose pose = camera.pose;
    pose.fov = 30;
    camera.camera().move_to(camera, pose, false, false, 0, false);
    const scene_test::image img = settle();
    scene_test::save_test_image(img);
    EXPECT_NEAR(camera.frame_pose.radius - 6370000.0, 10000, 50);

    // The pixel of a point of the valley's frame; the pixels between two points on one column.
    const auto pixel = [&](double x, double y)
    {
        std::pair<int, int> p{0, 0};
        EXPECT_TRUE(pixel_of(latitude_of(y), longitude_of(x), p.first, p.second)) << x << ", " << y;
        return p;
    };
    const auto luminance = [](const scene_test::rgba &c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
    // The darkest (sign 1) or brightest (sign -1) luminance between two points on one column.
    const auto extreme = [&](double x, double y0, double y1, int sign)
    {
        const auto [px, a] = pixel(x, y0);
        const int b = pixel(x, y1).second;
        double found = sign > 0 ? 255 : 0;
        for (int y = std::min(a, b); y <= std::max(a, b); ++y)
            found = sign > 0 ? std::min(found, luminance(img.at(px, y)))
                             : std::max(found, luminance(img.at(px, y)));
        return found;
    };
    const auto bluest = [&](double x, double y0, double y1)
    {
        const auto [px, a] = pixel(x, y0);
        const int b = pixel(x, y1).second;
        scene_test::rgba best = img.at(px, a);
        for (int y = std::min(a, b); y <= std::max(a, b); ++y)
        {
            const scene_test::rgba c = img.at(px, y);
            if (int(c.b) - int(c.r) > int(best.b) - int(best.r))
                best = c;
        }
        return best;
    };
    const auto at = [&](double x, double y)
    {
        const auto [px, py] = pixel(x, y);
        return img.at(px, py);
    };

    for (double x = 400; x <= 3600; x += 400)
    {
        // The river's corridor, across valley.xml's centre line, is the water of the picture.
        const scene_test::rgba river = bluest(x, kAxis - 25, kAxis + 25);
        EXPECT_GT(river.b, river.r + 40) << "river at x = " << x;
        EXPECT_GT(river.b, river.g + 20) << "river at x = " << x;
        // Its levees: the south one turned away from the light, the north one towards it, against
        // the level floodplain behind them.
        const double plain_south = luminance(at(x, kAxis - 200)), plain_north = luminance(at(x, kAxis + 200));
        EXPECT_LT(extreme(x, kAxis - 60, kAxis - 15, 1), plain_south - 30) << "south levee at x = " << x;
        EXPECT_GT(extreme(x, kAxis + 15, kAxis + 60, -1), plain_north + 8) << "north levee at x = " << x;
    }
    // The floodplain on both banks is fields, green.
    for (double x = 800; x <= 3200; x += 800)
        for (double y : {kAxis - 200, kAxis + 450})
        {
            const scene_test::rgba c = at(x, y);
            EXPECT_GT(c.g, c.r + 15) << "floodplain at " << x << ", " << y;
            EXPECT_GT(c.g, c.b + 40) << "floodplain at " << x << ", " << y;
        }
    // The rims: the south one faces the light from the north-west, the north one turns away.
    for (double x = 1000; x <= 3000; x += 1000)
        EXPECT_GT(luminance(at(x, kAxis - 1250)), luminance(at(x, kAxis + 1250)) + 25) << "rims at x = " << x;
    // The built-up strip of the right bank is grey.
    const scene_test::rgba built = at(2000, kAxis - 375);
    EXPECT_LT(std::abs(int(built.r) - int(built.g)), 20);
    EXPECT_LT(std::abs(int(built.g) - int(built.b)), 25);
}
} // namespace world_view_tests
