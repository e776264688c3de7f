// Chart fills, texts and custom backgrounds headless: the colours of heights below a profile, the
// plain fill's outline, the sides that leave the plot or end early, a text placed in millimetres
// and the background bitmap that only grows. Pictures are written as PNG.
#include <orva/ui/graph_ctrl.h>

#include "graph_test_support.h"

#include <orva/desktop_utils.h>

#include <vector>

namespace ORVA
{
namespace
{
using namespace chart_test;

// Fixes x at 0 to 10 and lets each test choose its y axis. pixel() and at() work from the layout
// of the latest render, so a picture must be rendered before either is called.
struct fill_chart
{
    test_chart chart;
    gobject_axis x, y;
    // The arguments are a start and a length, not two ends: -100 with 6100 gives an axis from -100
    // to 6000. EXPECT is used because the ASSERT macros return from their function, which a
    // constructor does not allow.
    fill_chart(double y_origin, double y_range, double y_pitch)
    {
        EXPECT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP));
        x = chart.create_x_axis();
        y = chart.create_y_axis();
        x.set_origin(0);
        x.set_range(10, 1);
        y.set_origin(y_origin);
        y.set_range(y_range, y_pitch);
    }
    ~fill_chart() { chart.DestroyWindow(); }
    graph_data_container &model() { return *chart.container(); }
    gobject_graph series(std::initializer_list<point_2<double>> points)
    {
        gobject_graph g = chart.create_graph(x, y);
        g.set_graph_style(gobject_graph::style_line);
        for (const point_2<double> &p : points)
            g.push_back(p);
        return g;
    }
    void render(canvas &picture) { model().render(picture.dc, CSize(picture.w, picture.h), false); }
    // The context is fetched anew at each call, so the same values give other pixels once a
    // picture of another size has been rendered.
    POINT pixel(double vx, double vy)
    {
        const graph_draw_context c = model().current_context();
        return POINT{x.axis()->g2p(&c, vx), y.axis()->g2p(&c, vy)};
    }
    // The colour comes back as 0xRRGGBB, while RGB() keeps red in the lowest byte; constants built
    // with RGB() therefore can't be compared with it directly.
    uint32_t at(canvas &picture, double vx, double vy)
    {
        const POINT p = pixel(vx, vy);
        return picture.at(p.x, p.y);
    }
};

class FillTest : public ChartTest
{
};

TEST_F(FillTest, HeightsBelowAProfileTakeTheGeographicalColours)
{
    EXPECT_EQ(gradation_color(-11), RGB(128, 128, 128));
    // This is also the lower end of the blend checked next: red 76 and 152 meet at 114, and green
    // 176 and 213 at 194, since the integer division drops the half.
    EXPECT_EQ(gradation_color(0), RGB(76, 176, 90));
    // Halfway between 0 and 300.
    EXPECT_EQ(gradation_color(150), RGB((152 * 50 + 76 * 50) / 100, (213 * 50 + 176 * 50) / 100, (136 * 50 + 90 * 50) / 100));
    EXPECT_EQ(gradation_color(9000), RGB(128, 128, 128));

    // The axis runs from -100 to 6000, which leaves room below sea level for the sample at -60 and
    // above the profile at 5500 for the one at 5800.
    fill_chart c(-100, 6100, 1000);
    gobject_graph profile = c.series({{0, 5500}, {10, 5500}});
    // A hidden profile still bounds the fill, and its own line can't colour the sampled pixels.
    profile.set_visible(false);
    // Copying a handle shares the object, so both sides are the same series here. Such a fill is
    // refused with an empty handle and nothing is added to the model.
    gobject_graph same = profile;
    EXPECT_TRUE(c.chart.create_fill(profile, same).empty());
    EXPECT_EQ(c.model().fills.size(), 0u);
    gobject_fill fill = c.chart.create_fill(profile, CORVAGraphCtrl::bottom_x_axis);
    ASSERT_FALSE(fill.empty());
    fill.set_geographical_gradation(true);
    canvas picture(320, 240);
    c.render(picture);
    picture.save("Fill.Gradation");
    EXPECT_EQ(c.at(picture, 5, -60), 0x808080u);
    // Just above sea level (a row spans about 36 m here).
    const uint32_t sea_level = c.at(picture, 5, 100);
    // Green has to lead both red and blue, as it does in the colour of height 0 (76, 176, 90). An
    // exact value would depend on which height the pixel row falls on.
    EXPECT_GT((sea_level >> 8) & 0xFF, (sea_level >> 16) & 0xFF) << std::hex << sea_level;
    EXPECT_GT((sea_level >> 8) & 0xFF, sea_level & 0xFF) << std::hex << sea_level;
    EXPECT_EQ(c.at(picture, 5, 5100), 0x7E592Cu);
    // Above the profile nothing is painted.
    EXPECT_EQ(c.at(picture, 5, 5800), rgb(window_colour));

    fill.set_geographical_gradation(false);
    c.render(picture);
    picture.save("Fill.Plain");
    // With the gradation off, the fill draws a black outline along its side, seen here although
    // the profile itself is hidden, and is white inside.
    EXPECT_EQ(c.at(picture, 5, 5500), 0x000000u);
    EXPECT_EQ(c.at(picture, 5, 2000), 0xFFFFFFu);
}

TEST_F(FillTest, SidesOutsideThePlotOrEndingEarly)
{
    const shape_fill_style red{0, 0, {255, 0, 0, 255}};
    {
        // The first side lies wholly above the plot: the fill runs from the second up to the top.
        fill_chart c(0, 10, 1);
        gobject_graph above = c.series({{0, 20}, {10, 20}});
        gobject_graph low = c.series({{0, 4}, {10, 4}});
        gobject_fill fill = c.chart.create_fill(above, low);
        fill.set_fill_style(red);
        canvas picture(320, 240);
        c.render(picture);
        picture.save("Fill.ToTheTop");
        // The sample at 9.5 shows that the fill reaches nearly to the top edge at 10, and the one
        // at 2, below the lower side at 4, that it stops there.
        EXPECT_EQ(c.at(picture, 5, 9.5), 0xFF0000u);
        EXPECT_EQ(c.at(picture, 5, 6), 0xFF0000u);
        EXPECT_NE(c.at(picture, 5, 2), 0xFF0000u);
    }
    {
        // The shorter side goes on flat at its first and last y to the other's ends.
        fill_chart c(0, 10, 1);
        gobject_graph upper = c.series({{3, 7}, {7, 7}});
        gobject_graph lower = c.series({{1, 3}, {9, 3}});
        gobject_fill fill = c.chart.create_fill(upper, lower);
        fill.set_fill_style(red);
        canvas picture(320, 240);
        c.render(picture);
        picture.save("Fill.Extended");
        // The upper side is held at 7 from x = 3 back to x = 1, so 5 lies inside. Had the edge
        // slanted from (1, 3) to (3, 7), it would be at 4 here and the pixel would stay unpainted.
        EXPECT_EQ(c.at(picture, 1.5, 5), 0xFF0000u);
        // The same on the right: a slant from (7, 7) to (9, 3) would be at 4 for x = 8.5, below
        // the sampled 6.
        EXPECT_EQ(c.at(picture, 8.5, 6), 0xFF0000u);
        // x = 9.5 is past the ends of both sides, and (5, 8) is above the upper one.
        EXPECT_NE(c.at(picture, 9.5, 5), 0xFF0000u);
        EXPECT_NE(c.at(picture, 5, 8), 0xFF0000u);
    }
}

TEST_F(FillTest, ATextInMillimetresStartsFromTheTopOfTheSurface)
{
    fill_chart c(0, 10, 1);
    gobject_text text = c.chart.create_text(c.x, c.y);
    text.set_text(L"HH");
    text.set_halign(gobject_text::halign_left);
    text.set_valign(gobject_text::valign_millimetres);
    // With this alignment the two numbers have different units: x is still a value on the axis,
    // while 10 is a distance in millimetres down from the top.
    text.set_position({1, 10});
    c.model().dpi = 600;
    // Only the text inks the picture.
    for (gobject_axis *axis : {&c.x, &c.y})
    {
        axis->set_display_guide(false);
        axis->set_display_title(false);
    }
    // The first row with ink of a picture.
    const auto first_ink = [&](canvas &picture) {
        // The scan covers 40 columns from the text's left edge and takes a low blue channel as
        // ink. It gives -1 when no row has any.
        for (int row = 0; row < picture.h; ++row)
            for (int column = c.pixel(1, 0).x; column < c.pixel(1, 0).x + 40; ++column)
                if ((picture.at(column, row) & 0xFF) < 128)
                    return row;
        return -1;
    };
    canvas picture(2000, 1400);
    c.model().layout_dirty = true;
    c.render(picture);
    picture.save("Text.Millimetres");
    const int at_ten = first_ink(picture);
    // 600 / 25.4 x 10 = 236 pixels and two more: the same text written at row 238 by hand.
    canvas reference(2000, 1400);
    // The reference uses the same face at the same resolution, so the gap between the row given to
    // TextOut and the first inked row is the same in both pictures.
    graph_font font(0);
    font.face = ORVAGetUIFontFaceName();
    graph_draw_context at_600{};
    at_600.dpi = 600;
    font.realize(&at_600);
    reference.dc.SelectObject(font.font.GetSafeHandle());
    reference.dc.SetBkMode(platform::ui::TRANSPARENT);
    reference.dc.TextOut(c.pixel(1, 0).x, 238, L"HH", 2);
    EXPECT_EQ(at_ten, first_ink(reference));
    text.set_position({1, 11});
    canvas again(2000, 1400);
    c.model().layout_dirty = true;
    c.render(again);
    // 11 mm is 259.8 pixels, cut to 259, and two more make 261: the text has to move down by 261 -
    // 238 = 23 rows.
    EXPECT_EQ(first_ink(again) - at_ten, (static_cast<int>(600 / 25.4 * 11) + 2) - 238);
}

// Each call of the callback adds one entry to both vectors, so equal indexes belong to the same
// call.
struct background_record
{
    std::vector<bool> changed;
    std::vector<CSize> sizes;
};

void paint_background(custom_callback_func_params &params)
{
    // The user value is a plain integer carrying the record's address, so the record has to
    // outlive each render that may call back.
    auto *record = reinterpret_cast<background_record *>(params.user_value);
    record->changed.push_back(params.size_changed);
    record->sizes.push_back(params.size);
    params.dc->FillSolidRect(0, 0, params.size.cx, params.size.cy, RGB(255, 255, 0));
}

TEST_F(FillTest, ACustomBackgroundsBitmapOnlyGrows)
{
    fill_chart c(0, 10, 1);
    gobject_custom_background background = c.chart.create_custom_background(c.x, c.y);
    background_record record;
    canvas large(320, 240), small(200, 150);
    const auto render = [&](canvas &picture) {
        // Pictures of two sizes alternate, so the layout is made anew for each one.
        c.model().layout_dirty = true;
        c.render(picture);
    };
    // No callback: nothing.
    render(large);
    EXPECT_EQ(c.at(large, 5, 5), rgb(window_colour));
    background.set_callback_function(&paint_background, reinterpret_cast<uint64_t>(&record));
    render(large);
    large.save("Background");
    EXPECT_EQ(c.at(large, 5, 5), 0xFFFF00u);
    render(large);
    render(small);
    render(small);
    render(large);
    // The flags fit a comparison with the kept bitmap rather than with the previous call: the
    // second small picture still differs from the large bitmap and reports true, while the return
    // to the large size matches it and reports false. The render before the callback was set left
    // no entry.
    EXPECT_EQ(record.changed, (std::vector<bool>{true, false, true, true, false}));
    auto *impl = static_cast<gobject_custom_background_impl *>(background.impl());
    EXPECT_EQ(impl->bitmap.width(), record.sizes[0].cx);
    // Entry 2 is the first small picture: the callback is given the size to paint, even though the
    // bitmap behind it stays larger.
    EXPECT_LT(record.sizes[2].cx, record.sizes[0].cx);
}
} // namespace
} // namespace ORVA
