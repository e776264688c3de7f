// Headless renders of draped shapes, looking straight down on a flat tile: line width, stipple,
// blending, outline over fill, hatching, cached against uncached drawing, the point markers and the
// icons with their captions.
#include "gl_test_kit.h"
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/icon_impl.h"
#include "shapes/label_impl.h"
#include "shapes/marker_impl.h"
#include "shapes/polygon_impl.h"

#include <orva/geodata/drm_data.h>
#include <orva/geometry/earth_frame.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
constexpr int W = 160, H = 120;
// A tile of 0.002 rad (about 12.7 km) a side; 100 m a pixel.
const latlon_range kTile{0.3, 0.5, 0.302, 0.502};
constexpr double kMetresPerPixel = 100;
const rgba kClear{20, 40, 60, 255};

class ShapeRender : public scene_test::shape_view_fixture
{
protected:
    void SetUp() override
    {
        shape_view_fixture::SetUp();
        tile = scene_test::make_tile(12, kTile);
        tile.surface->mode = 2;
        centre = detail::sphere_point(kTile.center(), 0);
        const latlon c = kTile.center();
        up = {std::cos(c.latitude) * std::cos(c.longitude), std::cos(c.latitude) * std::sin(c.longitude),
              std::sin(c.latitude)};
        east = {-std::sin(c.longitude), std::cos(c.longitude), 0};
        north = {-std::sin(c.latitude) * std::cos(c.longitude), -std::sin(c.latitude) * std::sin(c.longitude),
                 std::cos(c.latitude)};
        dc->origin = centre;
    }

    // The window pixel (x right, y up) of a position.
    std::pair<int, int> pixel(const latlon &p) const
    {
        const point_3<double> g = detail::sphere_point(p, 0);
        const double d[3] = {g.x - centre.x, g.y - centre.y, g.z - centre.z};
        const double e = d[0] * east.x + d[1] * east.y + d[2] * east.z;
        const double n = d[0] * north.x + d[1] * north.y + d[2] * north.z;
        return {int(std::floor(W / 2.0 + e / kMetresPerPixel)),
                int(std::floor(H / 2.0 + n / kMetresPerPixel))};
    }

    // Clears and sets a view from 20 km straight above the tile centre, north up.
    void begin_frame()
    {
        glViewport(0, 0, W, H);
        glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1);
        glClearDepth(1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-W / 2.0 * kMetresPerPixel, W / 2.0 * kMetresPerPixel, -H / 2.0 * kMetresPerPixel,
                H / 2.0 * kMetresPerPixel, 1000, 40000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(up.x * 20000, up.y * 20000, up.z * 20000, 0, 0, 0, north.x, north.y, north.z);
        // The context's render state cache starts from what GL holds now.
        dc = std::make_unique<detail::draw_context>(&view->resources, centre, false);
        dc->pass = 2;
        dc->dpi = dpi;
    }

    // Draws the view's lists 0 (uncached), 8 (cached) and 2 (icons, after the rest) on the tile in
    // the translucent phase.
    image draw()
    {
        begin_frame();
        detail::time_budget budget{0, 0, 0};
        detail::build_tile_overlays(tile, 0, view->shape_lists[8], 0, *dc, budget);
        detail::draw_tile_entries(tile, 0, *dc, budget);
        detail::draw_tile_shapes(tile, 0, view->shape_lists[0], *dc, budget);
        detail::draw_tile_shapes(tile, 0, view->shape_lists[2], *dc, budget);
        return read_frame();
    }

    // What the frame drew.
    static image read_frame()
    {
        glFinish();
        image img;
        img.width = W;
        img.height = H;
        img.pixels.resize(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        return img;
    }

    std::string save(const image &img, const char *suffix = "") const
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path =
            scene_test::output_dir() + "/" + info->test_suite_name() + "." + info->name() + suffix + ".png";
        EXPECT_TRUE(scene_test::save_png(img, path)) << path;
        return path;
    }

    detail::draped_tile tile;
    // The target's resolution in the frames drawn.
    int32_t dpi = 96;
    point_3<double> centre{0, 0, 0};
    vector_3<double> up{0, 0, 0}, east{0, 0, 0}, north{0, 0, 0};
};

bool is_red(const image &img, int x, int y)
{
    const rgba c = img.at(x, y);
    return c.r > 150 && c.g < 60 && c.b < 80;
}

// A west-east line through the middle of a pixel row (half a pixel north of the tile centre).
const latlon kWestPoint(0.301 + 50 / 6370000.0, 0.5003), kEastPoint(0.301 + 50 / 6370000.0, 0.5017);
} // namespace

TEST_F(ShapeRender, WideRedLineAndItsStipple)
{
    gls_polyline line;
    ASSERT_TRUE(line.create(false, gls_render_order_default));
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(line.set_floating_ratio(0));
    ASSERT_TRUE(line.set_linestyle({0, 3, {255, 0, 0, 255}}));
    ASSERT_TRUE(line.set_line(as_view(), kWestPoint, kEastPoint));
    image img = draw();
    save(img);
    const auto [x0, y] = pixel(kWestPoint);
    const auto [x1, y1] = pixel(kEastPoint);
    ASSERT_EQ(y, y1);
    for (int x = x0 + 3; x < x1 - 3; x += 5)
    {
        EXPECT_TRUE(is_red(img, x, y))
            << x << " " << int(img.at(x, y).r) << " " << int(img.at(x, y).g) << " " << int(img.at(x, y).b);
        EXPECT_TRUE(img.near(x, y + 4, kClear, 2)) << x;
        EXPECT_TRUE(img.near(x, y - 4, kClear, 2)) << x;
    }
    // Three pixels wide: the rows next to the centre are red too.
    EXPECT_TRUE(is_red(img, (x0 + x1) / 2, y + 1) || is_red(img, (x0 + x1) / 2, y - 1));

    // Width 1 with 0xAAAA: neighbouring pixels along the line alternate.
    ASSERT_TRUE(line.set_width(1));
    ASSERT_TRUE(line.set_stipple(0xAAAA));
    img = draw();
    save(img, ".stipple");
    // (Smoothing spreads a dash over the pixels it touches: the alternation is of brighter and
    // darker neighbours.)
    // Where the dashes slip against the pixel grid a triple may run one way; a solid line has none.
    int alternations = 0, triples = 0, bright = 0, dark = 0;
    for (int x = x0 + 4; x + 2 < x1 - 4; ++x)
    {
        const int a = img.at(x, y).r, b = img.at(x + 1, y).r, c = img.at(x + 2, y).r;
        alternations += (a > b) == (c > b) && a != b && c != b;
        ++triples;
        bright += a > 200;
        dark += a < 40;
    }
    EXPECT_GT(alternations, triples * 9 / 10);
    EXPECT_GT(bright, 5);
    EXPECT_GT(dark, 5);
}

TEST_F(ShapeRender, TranslucentFillOpaqueOutlineAndHatch)
{
    gls_polygon p;
    ASSERT_TRUE(p.create(false));
    ASSERT_TRUE(p.set_floating_ratio(0));
    const latlon ring[4] = {{0.3005, 0.5005}, {0.3005, 0.5015}, {0.3015, 0.5015}, {0.3015, 0.5005}};
    ASSERT_TRUE(p.set_points(as_view(), ring, 4));
    ASSERT_TRUE(p.set_fillstyle({0, 0, {0, 0, 255, 128}}));
    ASSERT_TRUE(p.set_linestyle({0, 3, {255, 255, 255, 255}}));
    image img = draw();
    save(img);
    const auto [xa, ya] = pixel(ring[0]);
    const auto [xb, yb] = pixel(ring[2]);
    // Inside: blue at alpha 128 over the clear colour.
    const rgba blended{uint8_t(kClear.r * 127 / 255), uint8_t(kClear.g * 127 / 255),
                       uint8_t((255 * 128 + kClear.b * 127) / 255), 255};
    EXPECT_TRUE(img.near((xa + xb) / 2, (ya + yb) / 2, blended, 3))
        << int(img.at((xa + xb) / 2, (ya + yb) / 2).b);
    // The outline, drawn over the fill, is white; outside is clear.
    const rgba white{255, 255, 255, 255};
    EXPECT_TRUE(img.near((xa + xb) / 2, ya, white, 10));
    EXPECT_TRUE(img.near(xa, (ya + yb) / 2, white, 10));
    EXPECT_TRUE(img.near(xa - 6, (ya + yb) / 2, kClear, 2));

    // A hatched fill shows its pattern: both the fill and the clear colour inside.
    ASSERT_TRUE(p.set_fillstyle({2, 9, {0, 0, 255, 255}}));
    ASSERT_TRUE(p.set_alpha(0));
    img = draw();
    save(img, ".hatch");
    int filled = 0, clear = 0;
    for (int y = ya + 3; y < yb - 3; ++y)
        for (int x = xa + 3; x < xb - 3; ++x)
        {
            filled += img.near(x, y, {0, 0, 255, 255}, 3);
            clear += img.near(x, y, kClear, 2);
        }
    EXPECT_GT(filled, 20);
    EXPECT_GT(clear, 20);
}

TEST_F(ShapeRender, CachedAndUncachedDrawAlike)
{
    const latlon ring[4] = {{0.3005, 0.5005}, {0.3005, 0.5015}, {0.3015, 0.5015}, {0.3015, 0.5005}};
    const auto scene = [&](bool cached)
    {
        gls_polygon p;
        gls_polyline l;
        EXPECT_TRUE(p.create(cached));
        EXPECT_TRUE(l.create(cached, gls_render_order_default));
        EXPECT_TRUE(p.set_floating_ratio(0));
        EXPECT_TRUE(l.set_floating_ratio(0));
        EXPECT_TRUE(l.set_use_gcr_mode(use_gcr_off));
        EXPECT_TRUE(p.set_points(as_view(), ring, 4));
        EXPECT_TRUE(p.set_fillstyle({0, 0, {0, 200, 0, 160}}));
        EXPECT_TRUE(p.set_linestyle({0, 2, {255, 255, 0, 255}}));
        EXPECT_TRUE(l.set_linestyle({0, 3, {255, 0, 0, 255}}));
        EXPECT_TRUE(l.set_line(as_view(), kWestPoint, kEastPoint));
        return draw();
    };
    const image uncached = scene(false);
    const image cached = scene(true);
    save(uncached, ".uncached");
    save(cached, ".cached");
    const auto [xa, ya] = pixel(ring[0]);
    const auto [xb, yb] = pixel(ring[2]);
    const auto [x0, y0] = pixel(kWestPoint);
    const std::pair<int, int> probes[] = {{(xa + xb) / 2, (ya + yb) / 2 + 5},
                                          {(xa + xb) / 2, ya},
                                          {x0 + 3, y0},
                                          {(xa + xb) / 2, y0},
                                          {xa - 5, ya - 5},
                                          {xa + 3, ya + 3}};
    for (const auto &[x, y] : probes)
    {
        const rgba a = uncached.at(x, y), b = cached.at(x, y);
        EXPECT_TRUE(cached.near(x, y, a, 3))
            << x << "," << y << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " against "
            << int(b.r) << " " << int(b.g) << " " << int(b.b);
    }
}

namespace
{
struct pixel_box
{
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The box around the pixels within d of c, and their number.
pixel_box box_of(const image &img, rgba c, int d, int x_from = 0, int x_to = W)
{
    pixel_box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = x_from; x < x_to; ++x)
            if (img.near(x, y, c, d))
            {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}

const rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255};

// Every pixel of the ring one pixel outside the box has the colour.
int ring_pixels(const image &img, const pixel_box &b, rgba c)
{
    int n = 0;
    for (int y = b.y0 - 1; y <= b.y1 + 1; ++y)
        for (int x = b.x0 - 1; x <= b.x1 + 1; ++x)
            if ((x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) && img.near(x, y, c, 8))
                ++n;
    return n;
}

// The marker's position: the middle of a pixel near the tile centre.
const latlon kMarker(0.301 + 50 / 6370000.0, 0.501 + 50 / (6370000.0 * std::cos(0.301)));
} // namespace

TEST_F(ShapeRender, PointMarkerFillOutlineAndWindowOffsets)
{
    gls_point m;
    ASSERT_TRUE(m.create());
    ASSERT_TRUE(m.set_point(as_view(), kMarker));
    image img = draw();
    save(img);
    // The 5 x 5 fill of the 8-pixel square (image rows and columns 2 to 6) around the point's pixel,
    // nothing beyond it.
    const pixel_box fill = box_of(img, kWhite, 8);
    ASSERT_EQ(fill.count, 25);
    EXPECT_EQ(fill.width(), 5);
    EXPECT_EQ(fill.height(), 5);
    const auto [px, py] = pixel(kMarker);
    EXPECT_LE(std::abs((fill.x0 + fill.x1) / 2 - px), 1) << px;
    EXPECT_LE(std::abs((fill.y0 + fill.y1) / 2 - py), 1) << py;
    EXPECT_EQ(ring_pixels(img, fill, kClear), 24);

    // An opaque black outline: the ring of image rows and columns 1 and 7 around the fill.
    ASSERT_TRUE(m.set_color({1, 1, 1, 1}, {0, 0, 0, 1}));
    img = draw();
    save(img, ".outline");
    const pixel_box same = box_of(img, kWhite, 8);
    EXPECT_EQ(same.count, 25);
    EXPECT_EQ(same.x0, fill.x0);
    EXPECT_EQ(same.y0, fill.y0);
    EXPECT_EQ(ring_pixels(img, fill, kBlack), 24);
    EXPECT_EQ(box_of(img, kBlack, 8).count, 24);

    // A type outside 0 to 10 draws nothing; so does a cleared marker.
    shape_marker_style style;
    ASSERT_TRUE(m.get_style(style));
    style.type = 11;
    ASSERT_TRUE(m.set_style(style));
    img = draw();
    EXPECT_EQ(box_of(img, kClear, 2).count, W * H);
    style.type = point_marker_square;
    ASSERT_TRUE(m.set_style(style));
    ASSERT_TRUE(m.clear());
    img = draw();
    EXPECT_EQ(box_of(img, kClear, 2).count, W * H);
    ASSERT_TRUE(m.detach());

    // Window points: the offset (0, 10) draws the same fill ten pixels higher.
    gls_window_points w;
    ASSERT_TRUE(w.create());
    const point2i offsets[2] = {{0, 0}, {0, 10}};
    ASSERT_TRUE(w.set_points(as_view(), kMarker, offsets, 2));
    img = draw();
    save(img, ".window");
    const pixel_box both = box_of(img, kWhite, 8);
    EXPECT_EQ(both.count, 50);
    for (int y = fill.y0; y <= fill.y1; ++y)
        for (int x = fill.x0; x <= fill.x1; ++x)
        {
            EXPECT_TRUE(img.near(x, y, kWhite, 8)) << x << " " << y;
            EXPECT_TRUE(img.near(x, y + 10, kWhite, 8)) << x << " " << y + 10;
        }
    // Cleared: nothing even though the offsets were given before.
    ASSERT_TRUE(w.clear());
    ASSERT_TRUE(w.set_points(as_view(), latlon(6.283185307179586, 6.283185307179586), offsets, 2));
    img = draw();
    EXPECT_EQ(box_of(img, kClear, 2).count, W * H);
}

TEST_F(ShapeRender, ColouredPointsFillFromTheElementOutlineFromTheBase)
{
    gls_colored_points m;
    ASSERT_TRUE(m.create());
    // Two markers 40 pixels apart: an opaque red fill and a fill of alpha 0.
    latloncolor e[2]{};
    e[0].latitude = e[1].latitude = kMarker.latitude;
    e[0].longitude = kMarker.longitude - 20 * 100 / (6370000.0 * std::cos(0.301));
    e[1].longitude = kMarker.longitude + 20 * 100 / (6370000.0 * std::cos(0.301));
    e[0].colour = 0xFF0000FFu;
    e[1].colour = 0x00FFFFFFu;
    ASSERT_TRUE(m.set_points(as_view(), e, 2));
    image img = draw();
    save(img);
    const int split = W / 2;
    const pixel_box red = box_of(img, kRed, 8, 0, split);
    ASSERT_EQ(red.count, 25);
    EXPECT_EQ(red.width(), 5);
    // The base colour (white) is the outline of both.
    EXPECT_EQ(ring_pixels(img, red, kWhite), 24);
    EXPECT_EQ(box_of(img, kWhite, 8, 0, split).count, 24);
    const pixel_box ring = box_of(img, kWhite, 8, split, W);
    ASSERT_EQ(ring.count, 24);
    EXPECT_EQ(ring.width(), 7);
    EXPECT_EQ(ring.height(), 7);
    EXPECT_EQ(box_of(img, kClear, 2, split, W).count, (W - split) * H - 24);

    // A base alpha of 0: only the fills.
    ASSERT_TRUE(m.set_alpha(0));
    img = draw();
    save(img, ".no_outline");
    EXPECT_EQ(box_of(img, kRed, 8).count, 25);
    EXPECT_EQ(box_of(img, kWhite, 8).count, 0);
    EXPECT_EQ(box_of(img, kClear, 2).count, W * H - 25);
}

TEST_F(ShapeRender, EveryMarkerTypeDrawsFillAndOutlineInItsBox)
{
    // Eleven 16-pixel markers in two rows, 24 pixels apart along a row and 40 between the rows.
    std::vector<gls_point> markers(11);
    std::vector<std::pair<int, int>> centres;
    const double per_pixel_lon = 100 / (6370000.0 * std::cos(0.301));
    for (int t = 0; t < 11; ++t)
    {
        const latlon p(kMarker.latitude + (t < 6 ? 20 : -20) * 100 / 6370000.0,
                       kMarker.longitude + ((t % 6) * 24 - 60) * per_pixel_lon);
        ASSERT_TRUE(markers[t].create());
        ASSERT_TRUE(markers[t].set_marker_type(point_marker_type(t), 16));
        ASSERT_TRUE(markers[t].set_color({1, 0, 0, 1}, {1, 1, 1, 1}));
        ASSERT_TRUE(markers[t].set_point(as_view(), p));
        centres.push_back(pixel(p));
    }
    const image img = draw();
    save(img);
    std::vector<int> fills(11, 0), outlines(11, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const bool red = img.near(x, y, kRed, 8), white = img.near(x, y, kWhite, 8);
            if (!red && !white)
            {
                EXPECT_TRUE(img.near(x, y, kClear, 2)) << x << "," << y;
                continue;
            }
            int owner = -1;
            for (int t = 0; t < 11; ++t)
                if (std::abs(x - centres[t].first) <= 8 && std::abs(y - centres[t].second) <= 8)
                    owner = t;
            ASSERT_GE(owner, 0) << "ink outside every box at " << x << "," << y;
            (red ? fills : outlines)[owner]++;
        }
    for (int t = 0; t < 11; ++t)
    {
        EXPECT_GT(fills[t], 0) << "type " << t;
        EXPECT_GT(outlines[t], 0) << "type " << t;
    }
}

namespace
{
// A quarter of a pixel north-east of a pixel corner, so that a raster position moved by whole
// pixels never falls on a pixel's centre line.
const latlon kIconPoint(0.301 + 25 / 6370000.0, 0.501 + 25 / (6370000.0 * std::cos(0.301)));

// An opaque picture of one colour.
image_buffer solid_picture(int w, int h, rgba c)
{
    image_buffer p;
    EXPECT_TRUE(p.create32({w, h}));
    unsigned char *px = p.pixels();
    for (int i = 0; i < w * h; ++i)
    {
        px[4 * i] = c.b;
        px[4 * i + 1] = c.g;
        px[4 * i + 2] = c.r;
        px[4 * i + 3] = c.a;
    }
    return p;
}
} // namespace

TEST_F(ShapeRender, IconPictureCaptionAndResolution)
{
    gls_icon icon;
    ASSERT_TRUE(icon.create(true));
    ASSERT_TRUE(icon.set_image(as_view(), kIconPoint, solid_picture(32, 32, kRed)));
    const wchar_t *text = L"Tokyo";
    ASSERT_TRUE(icon.set_text(as_view(), text));
    const auto [px, py] = pixel(kIconPoint);
    image img = draw();
    save(img);
    // The picture: its lower left corner 16 pixels left of the point, level with it.
    const pixel_box red = box_of(img, kRed, 8);
    EXPECT_EQ(red.count, 32 * 32);
    EXPECT_EQ(red.x0, px - 16);
    EXPECT_EQ(red.y0, py);
    // The caption: its cell (the font's own bounds) starts half the text's width left of the point
    // and 32 pixels up, and holds the ink.
    glfont_impl *font = view->resources.fonts[2].horizontal.sets[0].get();
    ASSERT_NE(font, nullptr);
    const size2i extent = font->get_extent(text);
    const rect2i bounds = font->get_bounds(text);
    const int x = px - extent.width / 2, y = py + 32;
    const pixel_box ink = box_of(img, kWhite, 60);
    ASSERT_GT(ink.count, 0);
    EXPECT_NEAR(ink.x0, x + std::min(bounds.left, bounds.right), 1);
    EXPECT_NEAR(ink.x1, x + std::max(bounds.left, bounds.right) - 1, 1);
    EXPECT_GE(ink.y0, y + std::min(bounds.top, bounds.bottom));
    EXPECT_LE(ink.y1, y + std::max(bounds.top, bounds.bottom) - 1);
    // A picture 8 pixels taller lifts the caption by 8 pixels; the offset moves the picture alone.
    ASSERT_TRUE(icon.set_image(as_view(), kIconPoint, solid_picture(32, 40, kRed)));
    ASSERT_TRUE(icon.set_relative_offset({0, 5}));
    img = draw();
    EXPECT_EQ(box_of(img, kRed, 8).y0, py + 5);
    EXPECT_EQ(box_of(img, kWhite, 60).y0, ink.y0 + 8);
    EXPECT_EQ(box_of(img, kWhite, 60).x0, ink.x0);
    ASSERT_TRUE(icon.set_image(as_view(), kIconPoint, solid_picture(32, 32, kRed)));
    ASSERT_TRUE(icon.set_relative_offset({0, 0}));

    // At 192 dpi the picture doubles; the caption stays 32 pixels up.
    dpi = 192;
    img = draw();
    save(img, ".192dpi");
    const pixel_box big = box_of(img, kRed, 8);
    EXPECT_EQ(big.width(), 64);
    EXPECT_EQ(big.x0, px - 32);
    EXPECT_EQ(big.y0, py);
    // The caption is drawn over the picture: its ink box is where it was.
    const pixel_box ink2 = box_of(img, kWhite, 60);
    EXPECT_EQ(ink2.y0, ink.y0);
    EXPECT_EQ(ink2.x0, ink.x0);

    // A zero scale hides picture and caption alike.
    ASSERT_TRUE(icon.set_scale(0, 1));
    img = draw();
    EXPECT_EQ(box_of(img, kClear, 2).count, W * H);
}

TEST_F(ShapeRender, IconHaloOnlyWithABackColour)
{
    gls_icon icon;
    ASSERT_TRUE(icon.create(true));
    ASSERT_TRUE(icon.set_image(as_view(), kIconPoint, solid_picture(4, 4, kRed)));
    ASSERT_TRUE(icon.set_text(as_view(), L"Halo"));
    image img = draw();
    const int white = box_of(img, kWhite, 60).count;
    ASSERT_GT(white, 0);
    EXPECT_EQ(box_of(img, kBlack, 40).count, 0);
    // Back alpha 0 draws no halo, though the fat font exists.
    ASSERT_NE(view->resources.alt_fonts[2].horizontal.sets[0].get(), nullptr);
    ASSERT_TRUE(icon.set_back_color({0, 0, 0, 0}));
    EXPECT_EQ(box_of(draw(), kBlack, 40).count, 0);
    // An opaque black back colour: the fat glyphs in black under the white ones.
    ASSERT_TRUE(icon.set_back_color({0, 0, 0, 1}));
    img = draw();
    save(img);
    const pixel_box halo = box_of(img, kBlack, 40);
    EXPECT_GT(halo.count, 0);
    EXPECT_NEAR(box_of(img, kWhite, 60).count, white, white / 4);
    // The halo surrounds the glyphs.
    const pixel_box ink = box_of(img, kWhite, 60);
    EXPECT_LE(halo.x0, ink.x0);
    EXPECT_GE(halo.x1, ink.x1);
}

TEST_F(ShapeRender, RectangleIconsAndPointHighlightsFillTheirPixels)
{
    const auto [px, py] = pixel(kIconPoint);
    gls_icon rect;
    ASSERT_TRUE(rect.create(true));
    ASSERT_TRUE(rect.set_rect_image(as_view(), kIconPoint, rect2i{-5, -5, 5, 5}, {255, 0, 0, 255}));
    image img = draw();
    save(img);
    const pixel_box r = box_of(img, kRed, 8);
    EXPECT_EQ(r.count, 100);
    EXPECT_EQ(r.x0, px - 6);
    EXPECT_EQ(r.y0, py - 4);
    ASSERT_TRUE(rect.detach());

    // The highlight of a 7-pixel point: a 6 x 6 square.
    gls_icon h = detail::make_point_highlight(as_view(), kIconPoint, 7, {255, 255, 255, 255});
    ASSERT_NE(h.impl(), nullptr);
    img = draw();
    save(img, ".highlight");
    const pixel_box w = box_of(img, kWhite, 8);
    EXPECT_EQ(w.count, 36);
    EXPECT_EQ(w.width(), 6);
    EXPECT_LE(std::abs((w.x0 + w.x1) / 2 - px), 1);
    EXPECT_LE(std::abs((w.y0 + w.y1) / 2 - py), 1);
}

TEST_F(ShapeRender, LabelGlyphsOverTheirHaloAtTheAnchor)
{
    gls_text label;
    ASSERT_TRUE(label.create());
    const wchar_t *text = L"Kobe";
    ASSERT_TRUE(label.set_text(as_view(), kIconPoint, text));
    const auto [px, py] = pixel(kIconPoint);
    image img = draw();
    // Aligned left and bottom without offset: the font's cell starts at the anchor's pixel.
    glfont_impl *font = view->resources.fonts[2].horizontal.sets[0].get();
    ASSERT_NE(font, nullptr);
    const rect2i cell = font->get_bounds(text);
    const pixel_box ink = box_of(img, kWhite, 60);
    ASSERT_GT(ink.count, 0);
    EXPECT_NEAR(ink.x0, px + std::min(cell.left, cell.right), 1);
    EXPECT_GE(ink.y0, py + std::min(cell.top, cell.bottom));
    EXPECT_LE(ink.y1, py + std::max(cell.top, cell.bottom) - 1);
    EXPECT_EQ(box_of(img, kBlack, 40).count, 0);
    // Back alpha 0: no halo, though the fat font exists.
    ASSERT_NE(view->resources.alt_fonts[2].horizontal.sets[0].get(), nullptr);
    ASSERT_TRUE(label.set_color({1, 1, 1, 1}, {0, 0, 0, 0}));
    EXPECT_EQ(box_of(draw(), kBlack, 40).count, 0);
    // An opaque black back colour: the halo around and under the glyphs, which stay on top.
    ASSERT_TRUE(label.set_back_color({0, 0, 0, 1}));
    img = draw();
    save(img);
    const pixel_box halo = box_of(img, kBlack, 40);
    ASSERT_GT(halo.count, 0);
    EXPECT_LE(halo.x0, ink.x0);
    EXPECT_GE(halo.x1, ink.x1);
    EXPECT_NEAR(box_of(img, kWhite, 60).count, ink.count, ink.count / 4);

    // Right and top aligned: the cell's right edge and top meet the anchor.
    ASSERT_TRUE(label.set_back_color({0, 0, 0, 0}));
    ASSERT_TRUE(label.set_align(gls_text_halign_right, gls_text_valign_top));
    img = draw();
    save(img, ".right_top");
    const pixel_box moved = box_of(img, kWhite, 60);
    EXPECT_EQ(moved.x0, ink.x0 - (std::max(cell.left, cell.right) - std::min(cell.left, cell.right)));
    EXPECT_EQ(moved.y0, ink.y0 - (std::max(cell.top, cell.bottom) - std::min(cell.top, cell.bottom)));
}

TEST_F(ShapeRender, LabelOnTheEastEdgeBelongsToTheNextTile)
{
    gls_text east, west;
    ASSERT_TRUE(east.create());
    ASSERT_TRUE(west.create());
    ASSERT_TRUE(east.set_text(as_view(), latlon(kIconPoint.latitude, kTile.east), L"East"));
    EXPECT_EQ(box_of(draw(), kWhite, 60).count, 0);
    // The west edge is the tile's own.
    ASSERT_TRUE(west.set_text(as_view(), latlon(kIconPoint.latitude, kTile.west), L"West"));
    const image img = draw();
    save(img);
    const pixel_box ink = box_of(img, kWhite, 60);
    EXPECT_GT(ink.count, 0);
    EXPECT_NEAR(ink.x0, pixel(latlon(kIconPoint.latitude, kTile.west)).first, 1);
}

namespace
{
// A position's vertex relative to the buffer origin, in floats.
void put_vertex(float (&out)[3], const latlon &p, double height, const point_3<double> &origin)
{
    const point_3<double> g = detail::sphere_point(p, height);
    out[0] = float(g.x - origin.x);
    out[1] = float(g.y - origin.y);
    out[2] = float(g.z - origin.z);
}
} // namespace

TEST_F(ShapeRender, TerrainOverlaysOfATile)
{
    terrain_tile t;
    t.elevation = tile.surface;
    // The land use: a green quad over the west half.
    t.landuse = intrusive_ptr<landuse_tile>(new landuse_tile, true);
    t.landuse->buffer = new detail::primitive_buffer2<detail::vertex_c4ubf>::inner;
    auto &quad = *t.landuse->buffer;
    quad.origin = centre;
    const latlon corners[4] = {{0.3005, 0.5003}, {0.3005, 0.5009}, {0.3015, 0.5003}, {0.3015, 0.5009}};
    for (const latlon &p : corners)
    {
        detail::vertex_c4ubf *v = quad.add_vertices(1);
        put_vertex(v->position, p, 10, centre);
        const uint8_t green[4] = {0, 200, 0, 255};
        std::copy(green, green + 4, v->color);
    }
    {
        detail::group_builder g = quad.begin_group(detail::mode_triangle_strip, 0);
        detail::append_sequential_indices(g, 0, 4);
    }
    // The roads: one link across the east half, ten pixels north of the centre row, in the roads'
    // colour without a road layer (red); the group hook notes the state the mesh draws with.
    t.roads = intrusive_ptr<surface_drm>(new surface_drm({}, kTile), true);
    auto *lines = new detail::primitive_buffer1<detail::vertex_f>::inner;
    t.roads->mesh = lines;
    lines->origin = centre;
    struct state_probe
    {
        const detail::base_primitive_buffer_impl *mesh;
        int calls = 0;
        uint32_t serial = 0, disable_bits = 0, mask = 0;
        uint8_t shade_model = 0;
    } probe{lines};
    lines->hook = [](detail::group_hook_record &r) {
        auto &p = *reinterpret_cast<state_probe *>(r.callback_value);
        ++p.calls;
        if (const detail::render_state *s = p.mesh->state.get())
        {
            p.serial = s->serial;
            p.disable_bits = s->disable_bits;
            p.mask = s->mask;
            p.shade_model = s->shade_model;
        }
        r.material = &surface_drm::default_material();
        return true;
    };
    lines->callback_value = reinterpret_cast<uint64_t>(&probe);
    const double road_latitude = 0.301 + (50 + 10 * kMetresPerPixel) / 6370000.0;
    for (const latlon &p : {latlon(road_latitude, 0.5011), latlon(road_latitude, 0.5019)})
        put_vertex(lines->add_vertices(1)->position, p, 10, centre);
    {
        detail::group_builder g = lines->begin_group(detail::mode_line_strip, 0);
        detail::append_sequential_indices(g, 0, 2);
    }
    detail::camera_state camera;
    camera.frame_pose.position = kTile.center();
    camera.frame_pose.radius = detail::kSphereRadius + 20000;

    begin_frame();
    dc->camera = &camera;
    dc->scale_factor = 0.5;
    detail::draw_draped_entry(t, *dc);
    detail::draw_road_surface(t, *dc);
    const image img = read_frame();
    save(img);
    const auto [qx0, qy0] = pixel(corners[0]);
    const auto [qx1, qy1] = pixel(corners[3]);
    EXPECT_TRUE(img.near((qx0 + qx1) / 2, (qy0 + qy1) / 2, {0, 200, 0, 255}, 2));
    EXPECT_TRUE(img.near(qx1 + 3, (qy0 + qy1) / 2, kClear, 2));
    const auto [rx0, ry] = pixel({road_latitude, 0.5011});
    const auto [rx1, ry1] = pixel({road_latitude, 0.5019});
    ASSERT_EQ(ry, ry1);
    EXPECT_EQ(ry, H / 2 + 10);
    for (int x = rx0 + 2; x < rx1 - 2; x += 7)
    {
        EXPECT_TRUE(img.near(x, ry, {255, 0, 0, 255}, 2)) << x << " " << int(img.at(x, ry).r);
        EXPECT_TRUE(img.near(x, ry + 3, kClear, 2)) << x;
    }
    // The display scale: the elevation surface's eye distance (the eye 20 km over the tile) times
    // the context's scale factor; the road's own state is back after the draw.
    EXPECT_NEAR(t.roads->draw_scale, 20000 * 0.5, 1e-6);
    EXPECT_EQ(t.roads->mesh->state.get(), nullptr);
    // While it drew, the mesh had a state of its own: lighting off, smooth shading, a new serial.
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.disable_bits, detail::kCapLighting);
    EXPECT_EQ(probe.mask, detail::kStateShadeModel);
    EXPECT_EQ(detail::kShadeModelEnums[probe.shade_model], GLenum(GL_SMOOTH));
    const uint32_t first_serial = probe.serial;
    detail::draw_road_surface(t, *dc);
    EXPECT_NE(probe.serial, first_serial);

    // Tiles without land use or roads draw nothing; vector overlays skip null entries.
    terrain_tile bare;
    begin_frame();
    detail::draw_draped_entry(bare, *dc);
    detail::draw_road_surface(bare, *dc);
    detail::draw_vector_overlays(bare, {nullptr}, *dc);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
