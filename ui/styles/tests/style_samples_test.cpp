// Style samples and point markers drawn through the core's context on white pictures: marker
// extents, the marker renderer against golden pictures, its key colour and outlined markers,
// the line, width and hatch samples, and a sheet of every sample for a person to look at.
#include "png_canvas.h"
#include "orva_test_paths.h"
#include "styles_test_support.h"

#include <orva/ui/style_samples.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

namespace ORVA::style_sample_tests
{
namespace
{
using platform::ui::RGB;
using ui_test::png_canvas;

// at() gives a pixel as 0xRRGGBB with no alpha bits, so an untouched pixel equals this value
// exactly.
constexpr uint32_t kWhite = 0xFFFFFF;

struct box
{
    // The box starts inside out, so the first inked pixel sets all four sides. With no ink at all,
    // right and bottom stay -1, which a caller can test for.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The inclusive bounds of every pixel that is not white.
box ink_bounds(png_canvas &c, int w, int h)
{
    box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.at(x, y) != kWhite)
            {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST(StyleMarkers, TheSquareCoversTheRoundedExtentAndSmallSizesKeepOnePixel)
{
    const struct
    {
        // The extents equal 0.8 times the size, rounded: 6 gives 4.8 and so 5, while 1 gives 0.8
        // and still keeps 1.
        int size, e;
    } cases[] = {{5, 4}, {1, 1}, {6, 5}, {10, 8}};
    for (const auto &c : cases)
    {
        // Each size needs a fresh canvas, because ink_bounds would otherwise also take in the
        // squares drawn before.
        png_canvas canvas(64, 64);
        ASSERT_TRUE(canvas.ok());
        platform::ui::CPen pen(platform::ui::PS_SOLID, 1, RGB(0, 0, 0));
        platform::ui::CBrush brush(RGB(0, 0, 0));
        canvas.dc.SelectObject(&pen);
        canvas.dc.SelectObject(&brush);
        draw_item_marker(&canvas.dc, POINT{32, 32}, point_marker_square, c.size);
        const box b = ink_bounds(canvas, 64, 64);
        // The bounds are inclusive, so extent 4 means columns 28 to 36, nine pixels with the
        // centre in the middle.
        EXPECT_EQ(b.left, 32 - c.e) << c.size;
        EXPECT_EQ(b.right, 32 + c.e) << c.size;
        EXPECT_EQ(b.top, 32 - c.e) << c.size;
        EXPECT_EQ(b.bottom, 32 + c.e) << c.size;
    }
}

TEST(StyleMarkers, AFillWithoutAlphaLeavesTheInsideUntouched)
{
    png_canvas canvas(64, 64);
    ASSERT_TRUE(canvas.ok());
    const shape_line_style line{0, 1, {0, 0, 0, 255}};
    // The fill is pure red with alpha 0, so if the renderer ignored the alpha, the inside would
    // show up as red in the count below.
    const shape_fill_style fill{0, 0, {255, 0, 0, 0}};
    const CORVAMarkerRenderer marker(point_marker_square, 8, line, fill, 1);
    marker.Draw(&canvas.dc, POINT{32, 32});
    int reddish = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const uint32_t p = canvas.at(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
            // Black blended into white keeps red and green equal, so smoothed outline pixels do
            // not count; the margin of 8 absorbs rounding. Red at half strength over white has r
            // 255 and g about 127, and counts.
            reddish += r > g + 8 ? 1 : 0;
        }
    EXPECT_EQ(reddish, 0);
    EXPECT_EQ(canvas.at(32, 32), kWhite) << "the centre shows the ground";
    // An empty canvas would pass both checks above, so this one proves that something was drawn:
    // right is -1 only when no pixel is inked.
    EXPECT_NE(ink_bounds(canvas, 64, 64).right, -1) << "the outline is drawn";
}

TEST(StyleMarkers, TheKeyColourAvoidsTheLineAndFillColours)
{
    const struct
    {
        color_4<unsigned char> line, fill;
        // COLORREF keeps red in the low byte, while color_4 lists red first: the line {0, 0, 1} is
        // 0x010000 here. The cases therefore step through the candidates 0x010000, 0x010100 and
        // 0x010101, moving on only when the line or the fill already has that colour. In the last
        // case both colours are later candidates, so the first one stays free.
        COLORREF key;
    } cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}, 0x010000},
        {{0, 0, 1, 255}, {255, 255, 255, 255}, 0x010100},
        {{0, 0, 1, 255}, {0, 1, 1, 255}, 0x010101},
        {{0, 1, 1, 255}, {1, 1, 1, 255}, 0x010000},
    };
    for (const auto &c : cases)
    {
        const CORVAMarkerRenderer marker(point_marker_circle, 4, shape_line_style{0, 1, c.line},
                                         shape_fill_style{0, 0, c.fill}, 1);
        EXPECT_EQ(marker.key(), c.key);
    }
}

// An outlined plus: the halo 5 pixels wide in the fill colour, the cross 3 wide in the line
// colour. Over white, a pixel w white + r red + b blue has green 255 w, so the shares are read
// back exactly from the channels and summed across the vertical arm.
TEST(StyleMarkers, AnOutlinedPlusHasAHaloInTheFillColourUnderANarrowerCross)
{
    const shape_line_style line{0, 5, {0, 0, 255, 255}};
    const shape_fill_style fill{0, 0, {255, 0, 0, 255}};
    const CORVAMarkerRenderer marker(point_marker_plus, 6, line, fill, 1);
    // Line width 5 leaves 3 for the cross, one pixel of halo on either side.
    EXPECT_EQ(marker.inner_width(), 3);
    EXPECT_EQ(marker.image().width(), 24);
    png_canvas canvas(64, 64);
    ASSERT_TRUE(canvas.ok());
    marker.Draw(&canvas.dc, POINT{32, 32});
    canvas.write();
    // Row 28 crosses the vertical arm above the horizontal one.
    double red = 0, blue = 0;
    // The range of 32 columns is wider than the 24 pixel image, so both edges of the arm are
    // summed whole, smoothed pixels included.
    for (int x = 16; x < 48; ++x)
    {
        const uint32_t p = canvas.at(x, 28);
        // White is the only part with green in it, so green gives its share, which is then taken
        // off red and blue. A white pixel adds 1 - 1 = 0 to both sums, a pure blue one adds 1 to
        // blue alone.
        const double w = ((p >> 8) & 0xFF) / 255.0;
        red += ((p >> 16) & 0xFF) / 255.0 - w;
        blue += (p & 0xFF) / 255.0 - w;
    }
    EXPECT_NEAR(blue, 3.0, 0.1);
    // The red sum is what the cross leaves uncovered of the halo: 5 - 3 = 2.
    EXPECT_NEAR(red, 2.0, 0.1);
    // A single-width plus keeps its line width as inner width.
    const CORVAMarkerRenderer thin(point_marker_plus, 6, shape_line_style{0, 2, line.colour}, fill, 1);
    EXPECT_EQ(thin.inner_width(), 2);
}

TEST(StyleSamples, ALineSampleNeedsMoreThanEightPixels)
{
    // The line runs from left + 4 to right - 4. Width 8 gives 14 to 14, which is empty; width 6
    // gives 14 to 12, which would run backwards if it were drawn; width 9 gives 14 to 15, a single
    // pixel.
    for (int width : {8, 6, 9})
    {
        png_canvas canvas(64, 64);
        ASSERT_TRUE(canvas.ok());
        draw_linestyle_sample(&canvas.dc, CRect(10, 10, 10 + width, 30), 0, 1, RGB(0, 0, 0), false);
        // Ink is counted over the whole canvas, so a stray pixel outside the sample's rectangle
        // fails the test too.
        const int ink = 64 * 64 - canvas.count(0, 0, 64, 64, kWhite);
        if (width <= 8)
            EXPECT_EQ(ink, 0) << width;
        else
            EXPECT_EQ(ink, 1) << width << ": from left + 4 to right - 4, the last point left out";
    }
}

TEST(StyleSamples, AWidthOfZeroReadsOnePixelAndDrawsAOnePixelLine)
{
    png_canvas zero(120, 24), one(120, 24);
    ASSERT_TRUE(zero.ok() && one.ok());
    platform::ui::CFont f0, f1;
    // The sample writes its width as text, so both canvases get the same UI font; otherwise the
    // pictures could differ in the label alone.
    ASSERT_TRUE(zero.select_ui_font(f0) && one.select_ui_font(f1));
    draw_linewidth_sample(&zero.dc, CRect(0, 0, 120, 24), 0);
    draw_linewidth_sample(&one.dc, CRect(0, 0, 120, 24), 1);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            differing += zero.at(x, y) != one.at(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "\"1px\" and the same line";
    int rows = 0;
    for (int y = 0; y < 24; ++y)
        rows += zero.at(110, y) == 0 ? 1 : 0;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(zero.at(110, 12), 0u) << "at the vertical middle";
    zero.write();
}

TEST(StyleSamples, BackwardHatchesFollowTheBrushOriginOfTwoRowsDown)
{
    png_canvas canvas(64, 64);
    ASSERT_TRUE(canvas.ok());
    // A solid fill before leaves its colour as the background colour; the gaps stay unpainted.
    canvas.dc.FillSolidRect(0, 0, 1, 1, RGB(0, 0, 128));
    // This turns the corner pixel white again, but it also changes the background colour, which is
    // why the dark blue is set once more after it.
    canvas.dc.FillSolidRect(0, 0, 1, 1, RGB(255, 255, 255));
    canvas.dc.SetBkColor(RGB(0, 0, 128));
    const shape_fill_style fill{2, platform::ui::HS_BDIAGONAL, {0, 0, 0, 255}};
    draw_fillstyle_sample(&canvas.dc, CRect(4, 4, 60, 60), fill, RGB(0, 0, 0), false);
    int wrong = 0, ink = 0;
    // The rectangle 4 to 60 shrinks by one on each side, which leaves pixels 5 to 58 in both
    // directions.
    for (int y = 5; y < 59; ++y)
        for (int x = 5; x < 59; ++x)
        {
            const bool inked = canvas.at(x, y) == 0;
            EXPECT_TRUE(inked || canvas.at(x, y) == kWhite) << x << "," << y;
            // Tile pixel (x, y - 2) inked where its coordinates add up to 7 modulo 8.
            const bool expected = (x + (y - 2)) % 8 == 7;
            wrong += inked != expected ? 1 : 0;
            ink += inked ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(canvas.count(0, 0, 64, 5, 0), 0) << "the rectangle shrinks by one pixel";
    // The sample moves the brush origin for its hatch. If it were not put back, later hatches on
    // the same context would be shifted.
    EXPECT_EQ(canvas.dc.GetBrushOrg(), CPoint(0, 0)) << "the origin goes back";
}

TEST(StyleSamples, TheFillPatternNumberAndNames)
{
    // The hatch counts only for type 2, where the number is 2 + hatch, here 2 + 4 = 6. Types 0 and
    // 1 ignore the 4.
    EXPECT_EQ(fill_pattern_number({0, 4, {}}), 0);
    EXPECT_EQ(fill_pattern_number({1, 4, {}}), 1);
    EXPECT_EQ(fill_pattern_number({2, 4, {}}), 6);
    styles_test::english_texts();
    EXPECT_EQ(line_style_name(5), view_resource_mgr().getString(117u));
    EXPECT_EQ(line_style_name(4), view_resource_mgr().getString(122u));
    // Line styles end at 5 and fill patterns at 7; one past the end gives an empty name rather
    // than a neighbouring text.
    EXPECT_TRUE(line_style_name(6).IsEmpty());
    EXPECT_EQ(fill_pattern_name(7), view_resource_mgr().getString(130u));
    EXPECT_TRUE(fill_pattern_name(8).IsEmpty());
}

// Every sample on one sheet, written for a person to look at.
TEST(StyleSamples, SheetOfAllSamples)
{
    styles_test::english_texts();
    png_canvas canvas(360, 300);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    for (int s = 0; s <= 5; ++s)
        draw_linestyle_sample(&canvas.dc, CRect(4, 4 + s * 18, 176, 22 + s * 18), s, 2, RGB(0, 0, 0), true);
    for (int w = 0; w <= 5; ++w)
        draw_linewidth_sample(&canvas.dc, CRect(4, 116 + w * 18, 176, 134 + w * 18), w);
    for (int p = 0; p <= 7; ++p)
    {
        // This reverses fill_pattern_number: p 0 and 1 become types 0 and 1, and from 2 on the
        // type stays 2 with hatch p - 2, so p = 7 gives hatch 5.
        const shape_fill_style fill{std::min(p, 2), p >= 2 ? p - 2 : 0, {0, 0, 128, 255}};
        draw_fillstyle_sample(&canvas.dc, CRect(180, 4 + p * 18, 356, 22 + p * 18), fill, RGB(0, 0, 128), true);
    }
    draw_color_sample(&canvas.dc, CRect(180, 152, 356, 168), RGB(0, 0, 128), true, false);
    draw_color_sample(&canvas.dc, CRect(180, 172, 356, 188), RGB(1, 2, 3), true, false);
    draw_color_sample(&canvas.dc, CRect(180, 192, 356, 208), RGB(255, 0, 0), true, true);
    const shape_line_style frame{0, 1, {0, 0, 0, 255}};
    draw_item_rect(&canvas.dc, CRect(180, 212, 260, 232), frame, shape_fill_style{0, 0, {255, 204, 0, 255}});
    draw_item_rect(&canvas.dc, CRect(270, 212, 356, 232), frame, {255, 0, 0, 255}, {0, 0, 255, 255}, false,
                   DR_BORDER_FRAME);
    draw_item_fill(&canvas.dc, CRect(180, 236, 260, 256), frame, shape_fill_style{2, 5, {0, 128, 0, 255}});
    const shape_line_style marker_line{0, 1, {0, 0, 0, 255}};
    const shape_fill_style marker_fill{0, 0, {255, 153, 0, 255}};
    // The centres lie 24 pixels apart, from x = 16 to 256, in a row below the rectangles, which
    // end at y = 256.
    for (int t = 0; t <= 10; ++t)
    {
        const CORVAMarkerRenderer m(static_cast<point_marker_type>(t), 6, marker_line, marker_fill, 1);
        m.Draw(&canvas.dc, POINT{16 + t * 24, 280});
    }
    const std::string path = canvas.write();
    // No pixels are compared here; the test fails only if a canvas, font or text step fails or no
    // file is written.
    EXPECT_FALSE(path.empty());
}
} // namespace
} // namespace ORVA::style_sample_tests
