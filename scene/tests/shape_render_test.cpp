// Headless renders of draped shapes, looking straight down on a flat tile: line width, stipple,
// blending, outline over fill, hatching, cached against uncached drawing, the point markers and the
// icons with their captions.
#include "shape_render_fixture.h"
#include "shapes/compound_impl.h"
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

namespace shape_render_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
using scene_test::H;
using scene_test::kClear;
using scene_test::kMetresPerPixel;
using scene_test::kTile;
using scene_test::W;
using ShapeRender = scene_test::shape_render_fixture;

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
using scene_test::box_of;
using scene_test::pixel_box;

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

TEST_F(ShapeRender, CompoundLineAndHoledPolygonRestyledWithoutARebuild)
{
    static const int line_id = 0, area_id = 0;
    gls_compound c;
    ASSERT_TRUE(c.create());
    ASSERT_TRUE(c.set_floating_ratio(0));
    const latlon_line_t outer{{0.3004, 0.5004}, {0.3004, 0.5016}, {0.3016, 0.5016}, {0.3016, 0.5004}};
    const std::list<latlon_line_t> holes{{{0.3008, 0.5008}, {0.3008, 0.5012}, {0.3012, 0.5012}, {0.3012, 0.5008}}};
    __gls_compound_fill_style area{};
    area.fill = {0, 0, {0, 0, 255, 128}};
    area.altitude_mode = gls_altitude_clamp;
    area.ident = &area_id;
    area.visible = area.filled = true;
    ASSERT_TRUE(c.add_polygon(outer, holes, area));
    __gls_compound_line_style line{};
    line.line = {0, 3, {255, 0, 0, 255}};
    line.altitude_mode = gls_altitude_clamp;
    line.ident = &line_id;
    line.visible = true;
    line.great_circle = 2;
    const latlon west(0.3002 + 50 / 6370000.0, 0.5003), east(0.3002 + 50 / 6370000.0, 0.5017);
    const latlon ends[2] = {west, east};
    ASSERT_TRUE(c.add_polyline(ends, 2, line));
    ASSERT_TRUE(c.finish(as_view(), false));
    pass = 0;
    image img = draw();
    save(img);

    const auto [xa, ya] = pixel({0.3004, 0.5004});
    const auto [xh, yh] = pixel({0.3010, 0.5010});
    const auto [xl, yl] = pixel(west);
    const auto [xr, yr] = pixel(east);
    const rgba blended{uint8_t(kClear.r * 127 / 255), uint8_t(kClear.g * 127 / 255),
                       uint8_t((255 * 128 + kClear.b * 127) / 255), 255};
    // Between the outer ring and the hole: blended blue; in the hole: the clear colour.
    EXPECT_TRUE(img.near(xa + 3, ya + 3, blended, 3)) << int(img.at(xa + 3, ya + 3).b);
    EXPECT_TRUE(img.near(xh, yh, kClear, 2)) << int(img.at(xh, yh).b);
    for (int x = xl + 3; x < xr - 3; x += 5)
        EXPECT_TRUE(is_red(img, x, yl)) << x;

    // A new line style shows in the next frame from the same built geometry.
    const uint32_t revision = view->shape_lists[8].revision;
    std::vector<const detail::primitive_impl *> before;
    for (const auto &e : tile.slots[0].entries)
        before.push_back(e.primitive.get());
    ASSERT_TRUE(c.set_linestyle(&line_id, {0, 3, {0, 255, 0, 255}}));
    img = draw();
    save(img, ".green");
    EXPECT_EQ(view->shape_lists[8].revision, revision);
    std::vector<const detail::primitive_impl *> after;
    for (const auto &e : tile.slots[0].entries)
        after.push_back(e.primitive.get());
    EXPECT_EQ(after, before);
    const rgba mid = img.at((xl + xr) / 2, yl);
    EXPECT_TRUE(mid.g > 150 && mid.r < 60) << int(mid.r) << " " << int(mid.g);
    c.detach();
}

} // namespace shape_render_tests
