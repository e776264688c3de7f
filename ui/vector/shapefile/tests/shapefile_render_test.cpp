// The real shapes of each kind of shapefile object and of the laser point cloud, drawn by a real
// view on a headless window over the staged valley sample on the software renderer: each kind is
// built on the view, the view looks at it from above, and the frame is rendered off-screen,
// written as PNG and searched for the kind's colour where its data lies.
#include "orva_test_paths.h"
#include "shapefile_writer.h"
#include "valley_model.h"

#include "http_test_util.h"

#include <orva/geodata/handler.h>
#include <orva/geodata/layer.h>
#include <orva/geodata/world.h>
#include <orva/pathname.h>
#include <orva/scene/render_bitmap.h>
#include <orva/scene/view3d.h>
#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/shapefile/shapefile.h>

#include <platform/gdi_records.h>
#include <platform/headless_host.h>
#include <platform/win32_codes.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace shapefile_render_tests
{
using namespace ORVA;
using namespace ORVA::SHP;
using shp_test::record;
using shp_test::xyz;
using namespace valley_model;

constexpr int kWidth = 320, kHeight = 240;

pathname render_wide(const std::string &text)
{
    return pathname(std::wstring(text.begin(), text.end()).c_str());
}

// A point of the valley's frame at fractions of its width and height, in degrees (X, Y).
xyz in_frame(double fx, double fy, double z = 0)
{
    return {kWest + fx * (kEast - kWest), kSouth + fy * (kNorth - kSouth), z};
}

// The frame's pixels: blue, green, red, alpha per pixel, top row first.
struct frame
{
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 0);
    // Pixels whose red, green and blue are each within d of the colour.
    int count(int r, int g, int b, int d) const
    {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += std::abs(pixels[i + 2] - r) <= d && std::abs(pixels[i + 1] - g) <= d && std::abs(pixels[i] - b) <= d;
        return n;
    }
    bool near(int x, int y, int r, int g, int b, int d, int radius) const
    {
        for (int v = y - radius; v <= y + radius; ++v)
            for (int u = x - radius; u <= x + radius; ++u)
            {
                if (u < 0 || v < 0 || u >= kWidth || v >= kHeight)
                    continue;
                const uint8_t *p = &pixels[(size_t(v) * kWidth + u) * 4];
                if (std::abs(p[2] - r) <= d && std::abs(p[1] - g) <= d && std::abs(p[0] - b) <= d)
                    return true;
            }
        return false;
    }
    void save(const std::string &name) const
    {
        const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
        const std::string folder =
            dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(folder);
        // Blue, green, red, alpha in memory is cairo's native 32-bit form on this machine.
        std::vector<uint8_t> opaque(pixels);
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        cairo_surface_t *s = cairo_image_surface_create_for_data(opaque.data(), CAIRO_FORMAT_ARGB32, kWidth,
                                                                 kHeight, kWidth * 4);
        EXPECT_EQ(cairo_surface_write_to_png(s, (folder + "/" + name + ".png").c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
};

class ShapefileRender : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        s = new shared;
        s->window = s->host.create_window(kWidth, kHeight);
        if (!s->world.initialize())
            return;
        const std::string ini = orva_test::build_path("ORVA_STAGE_DIR") + "/data/dataset.ini";
        s->datasets = s->world.load_dataset(render_wide(ini), nullptr);
        if (!s->datasets)
            return;
        s->view = create_glview(s->handlers);
        bool preload_failed = true;
        s->ready = s->view && s->view->initialize(s->window, s->datasets, nullptr, view3d_colors(), nullptr,
                                                  &preload_failed);
        s->host.run();
    }
    static void TearDownTestSuite()
    {
        if (s->view)
            s->view->shutdown();
        s->view = nullptr;
        s->datasets = nullptr;
        delete s;
        s = nullptr;
    }
    void SetUp() override
    {
        if (!s->ready)
            GTEST_SKIP() << "no software renderer or no staged data folder";
    }

    std::string at(const std::string &name) const { return folder.path() + "/" + name; }
    intrusive_ptr<Shape> load_set(const std::string &base, const std::vector<record> &records, int32_t type)
    {
        const shp_test::file_set set = shp_test::build(records, type);
        shp_test::write(at(base + ".shp"), set.shp);
        shp_test::write(at(base + ".shx"), set.shx);
        intrusive_ptr<Shape> shape(new Shape);
        EXPECT_TRUE(shape->load(render_wide(at(base + ".shp")), nullptr));
        shape->set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0));
        return shape;
    }

    // Looks straight down at the whole frame, paints until the tiles have settled and renders the
    // frame off-screen.
    frame render(const std::string &name)
    {
        const latlon_range range(kSouth * kDegree, kWest * kDegree, kNorth * kDegree, kEast * kDegree);
        EXPECT_TRUE(s->view->look_at_range(range, 1.0, false, true, 0));
        int quiet = 0;
        for (int i = 0; i < 1500 && quiet < 20; ++i)
        {
            s->host.send(s->window, platform::WM_PAINT, 0, 0);
            const bool loading = s->datasets->is_busy();
            quiet = loading ? 0 : quiet + 1;
            if (loading)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        frame f;
        platform::bitmap_context target;
        target.width = kWidth;
        target.height = kHeight;
        target.stride = kWidth * 4;
        target.pixels = f.pixels.data();
        // A kept store: its tiles' overlays are built over the first frames, as the window's are.
        render_bitmap_context context;
        EXPECT_TRUE(context.init(&target, 96, s->view));
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(s->view->render_to(size2i{kWidth, kHeight}, context.store(), nullptr, nullptr, nullptr, 0));
        f.save(name);
        return f;
    }
    // Where a place of the frame shows, top row first.
    bool pixel_of(const xyz &p, int &x, int &y)
    {
        point2i at{0, 0};
        bool front = false;
        if (!s->view->project_point(latlon(p.y * kDegree, p.x * kDegree), &at, 0, &front) || !front)
            return false;
        x = at.x;
        y = at.y;
        return true;
    }

    struct shared
    {
        platform::headless_host host;
        platform::HWND window = nullptr;
        handler_manager handlers;
        ORVA::world world;
        intrusive_ptr<dataset_manager_interface> datasets;
        intrusive_ptr<view3d> view;
        bool ready = false;
    };
    static shared *s;
    http_test::temp_dir folder;
};
ShapefileRender::shared *ShapefileRender::s = nullptr;

TEST_F(ShapefileRender, PointsAreMarkersInThePointColour)
{
    const xyz a = in_frame(0.3, 0.5), b = in_frame(0.7, 0.5);
    intrusive_ptr<Shape> shape = load_set("points", {{1, {}, {a}}, {1, {}, {b}}}, 1);
    shape->set_point_color({255, 0, 255, 255});
    shape->set_point_marker_size(12);
    shape->create_shape(s->view);
    const frame f = render("ShapefileRender.Points");
    for (const xyz &p : {a, b})
    {
        int x = 0, y = 0;
        ASSERT_TRUE(pixel_of(p, x, y));
        EXPECT_TRUE(f.near(x, y, 255, 0, 255, 40, 3)) << x << ", " << y;
    }
    shape->detach();
}

TEST_F(ShapefileRender, PolyLineIsALineOnTheTerrain)
{
    const xyz a = in_frame(0.1, 0.2), b = in_frame(0.9, 0.8);
    intrusive_ptr<Shape> shape = load_set("line", {{3, {0}, {a, b}}}, 3);
    shape->set_line_style(shape_line_style{0, 4, {255, 255, 0, 255}});
    shape->create_shape(s->view);
    const frame f = render("ShapefileRender.PolyLine");
    int x = 0, y = 0;
    ASSERT_TRUE(pixel_of(in_frame(0.5, 0.5), x, y));
    EXPECT_TRUE(f.near(x, y, 255, 255, 0, 60, 3)) << x << ", " << y;
    EXPECT_GT(f.count(255, 255, 0, 60), 40);
    shape->detach();
}

TEST_F(ShapefileRender, PolygonOnTheTerrainIsOutlinedAndFilledAroundItsHole)
{
    const std::vector<xyz> outer{in_frame(0.1, 0.1), in_frame(0.9, 0.1), in_frame(0.9, 0.9), in_frame(0.1, 0.9),
                                 in_frame(0.1, 0.1)};
    const std::vector<xyz> hole{in_frame(0.4, 0.4), in_frame(0.6, 0.4), in_frame(0.6, 0.6), in_frame(0.4, 0.6),
                                in_frame(0.4, 0.4)};
    std::vector<xyz> points(hole);
    points.insert(points.end(), outer.begin(), outer.end());
    // Fitted to the terrain cell by cell, and with its corners only set on the ground.
    for (const int fit : {1, 0})
    {
        const std::string base = "area" + std::to_string(fit);
        shp_test::write(at(base + ".atr"), "[DefaultAttributes]\r\nfitMode=" + std::to_string(fit) + "\r\n");
        intrusive_ptr<Shape> shape = load_set(base, {{5, {0, 5}, points}}, 5);
        ASSERT_EQ(shape->fit_mode(), fit);
        shape->set_line_style(shape_line_style{0, 2, {0, 0, 255, 255}});
        shape->set_fill_style(shape_fill_style{0, 0, {0, 255, 255, 255}});
        shape->create_shape(s->view);
        // The larger ring is the outer one although it comes second; both are outlined.
        auto &compound = dynamic_cast<compound_shape_sink &>(shape->get_shape()).compound();
        EXPECT_EQ(compound.polygon_count(), 1u);
        const frame f = render("ShapefileRender.Polygon.fit" + std::to_string(fit));
        int x = 0, y = 0;
        for (const xyz &edge : {in_frame(0.5, 0.1), in_frame(0.9, 0.5), in_frame(0.5, 0.4)})
        {
            ASSERT_TRUE(pixel_of(edge, x, y));
            EXPECT_TRUE(f.near(x, y, 0, 0, 255, 60, 2)) << fit << ": " << x << ", " << y;
        }
        // The fill covers the ground between the rings, but neither the hole nor what lies outside.
        for (const xyz &inside : {in_frame(0.25, 0.25), in_frame(0.75, 0.7), in_frame(0.5, 0.25)})
        {
            ASSERT_TRUE(pixel_of(inside, x, y));
            EXPECT_TRUE(f.near(x, y, 0, 255, 255, 40, 0)) << fit << ": " << x << ", " << y;
        }
        for (const xyz &clear : {in_frame(0.5, 0.5), in_frame(0.03, 0.5)})
        {
            ASSERT_TRUE(pixel_of(clear, x, y));
            EXPECT_FALSE(f.near(x, y, 0, 255, 255, 40, 1)) << fit << ": " << x << ", " << y;
        }
        shape->detach();
    }
}

TEST_F(ShapefileRender, PolyLineZWithHeightsIsDrawnInThreeDimensions)
{
    const xyz a = in_frame(0.1, 0.5, 300), b = in_frame(0.9, 0.5, 300);
    intrusive_ptr<Shape> shape = load_set("linez", {{13, {0}, {a, b}}}, 13);
    shape->set_line_style(shape_line_style{0, 4, {255, 128, 0, 255}});
    shape->create_shape(s->view);
    const frame f = render("ShapefileRender.PolyLineZ");
    EXPECT_GT(f.count(255, 128, 0, 60), 20);
    shape->detach();
}

TEST_F(ShapefileRender, PolygonZIsDrawnInThreeDimensions)
{
    std::vector<xyz> ring{in_frame(0.2, 0.2, 200), in_frame(0.8, 0.2, 200), in_frame(0.8, 0.8, 200),
                          in_frame(0.2, 0.8, 200), in_frame(0.2, 0.2, 200)};
    intrusive_ptr<Shape> shape = load_set("areaz", {{15, {0}, ring}}, 15);
    shape->set_fill_style(shape_fill_style{0, 0, {255, 0, 0, 255}});
    shape->create_shape(s->view);
    const frame f = render("ShapefileRender.PolygonZ");
    EXPECT_GT(f.count(255, 0, 0, 60), 100);
    shape->detach();
}

TEST_F(ShapefileRender, LaserPointCloudHoldsEveryPointAndHides)
{
    // A grid of white points above the ground (by their colour columns).
    std::string lines;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j)
        {
            const xyz p = in_frame(0.2 + 0.03 * i, 0.2 + 0.03 * j, 100);
            lines += std::to_string(p.y) + " " + std::to_string(p.x) + " 100 255 255 255\n";
        }
    shp_test::write(at("cloud.txt"), lines);
    shp_test::write(at("cloud.def"), "[Settings]\r\ncsType=0\r\nzone=0\r\nindices0=0\r\nindices1=1\r\nindices2=2\r\n"
                                     "indices3=3\r\nindices4=4\r\nindices5=5\r\n");
    intrusive_ptr<LPData> data(new LPData);
    LPData::CLoadState state;
    ASSERT_TRUE(data->load(render_wide(at("cloud.txt")), state, nullptr));
    data->create_shape(s->view);
    // The real cloud holds every point: its bounds are the grid's.
    gls_point3d &cloud = dynamic_cast<point3d_shape_sink &>(data->get_shape()).points();
    ASSERT_NE(cloud.impl(), nullptr);
    EXPECT_NEAR(cloud.impl()->bounds.south, in_frame(0, 0.2).y * kDegree, 1e-7);
    EXPECT_NEAR(cloud.impl()->bounds.east, in_frame(0.8, 0).x * kDegree, 1e-7);
    // The cloud shows over the ground at its corners and its middle, not beside it, and is gone
    // once hidden.
    const std::vector<xyz> held{in_frame(0.2, 0.2, 100), in_frame(0.8, 0.8, 100), in_frame(0.5, 0.5, 100),
                                in_frame(0.2, 0.8, 100)};
    const auto white_at = [&](const frame &f, const xyz &p, int radius) {
        int x = 0, y = 0;
        EXPECT_TRUE(pixel_of(p, x, y));
        return f.near(x, y, 255, 255, 255, 20, radius);
    };
    const frame shown = render("ShapefileRender.LaserPoints");
    for (const xyz &p : held)
        EXPECT_TRUE(white_at(shown, p, 1)) << p.x << ", " << p.y;
    EXPECT_FALSE(white_at(shown, in_frame(0.08, 0.5), 1));
    data->set_visible(false);
    EXPECT_FALSE(cloud.impl()->visible);
    const frame hidden = render("ShapefileRender.LaserPoints.hidden");
    for (const xyz &p : held)
        EXPECT_FALSE(white_at(hidden, p, 1)) << p.x << ", " << p.y;
}
} // namespace shapefile_render_tests
