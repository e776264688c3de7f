// The chart control, headless: readable scales, the axes' mapping and labels, fonts and text
// blocks, the layout of the plot, the painting order and the axis drawing, probed in pictures
// that are also written as PNG for a person to look at.
#include <orva/desktop_utils.h>
#include <orva/ui/dib_section.h>
#include <orva/ui/graph_ctrl.h>

#include "graph_test_support.h"

#include <platform/ui/window_table.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using namespace chart_test;
using platform::ui::CDC;
using platform::ui::RGB;
using platform::ui::window_table;

// A series that fills a rectangle well beyond the plot, so that only the clip shapes it.
class painting_series : public gobject_graph_pointarray_impl
{
public:
    painting_series(graph_data_container *owner, COLORREF colour) : gobject_graph_pointarray_impl(owner), colour(colour) {}
    void draw(graph_draw_context *context) override
    {
        ++draws;
        context->dc->FillSolidRect(-1000, -1000, 3000, 3000, colour);
    }
    COLORREF colour;
    int draws = 0;
};

gobject_graph add_series(test_chart &chart, COLORREF colour, painting_series **impl = nullptr)
{
    auto *series = new painting_series(chart.container(), colour);
    if (impl != nullptr)
        *impl = series;
    gobject_graph handle(series);
    chart.container()->graphs.push_back(handle);
    return handle;
}

// ---- Scale normalisation ----

TEST(ChartScale, RoundsOutwardToReadableSteps)
{
    struct Case
    {
        double low, high;
        int intervals;
        bool integer;
        double minimum, maximum, step;
        bool result;
    } const cases[] = {
        {0, 10, 5, false, 0, 10, 2, true},
        // e = 0.185, f = 0.1: step 2 scores 0 (five steps for four intervals plus one).
        {0.13, 0.87, 4, false, 0, 1.0, 0.2, true},
        // e = 10, f = 10: step 1 alone scores 0.
        {-7, 93, 10, false, -10, 100, 10, true},
        // The candidate 5 wins with step 0.5, then the integer rounding.
        {-2.3, 1.4, 8, true, -3, 2, 1, true},
        {3, 3, 5, false, 0, 1, 1, false},
        {5, 1, 5, false, 0, 1, 1, false},
        {std::nan(""), 1, 5, false, 0, 1, 1, false},
    };
    for (const Case &c : cases)
    {
        graph_range out;
        EXPECT_EQ(normalize_scale(out, c.low, c.high, c.intervals, c.integer), c.result) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(out.minimum, c.minimum) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(out.maximum, c.maximum) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(out.step, c.step) << c.low << " " << c.high;
    }
}

TEST(ChartScale, AStepNeverVanishesAgainstTheMaximum)
{
    graph_range out;
    const double high = std::nextafter(1e300, std::numeric_limits<double>::infinity());
    ASSERT_TRUE(normalize_scale(out, 1e300, high, 10, false));
    EXPECT_GT(out.maximum + out.step, out.maximum);
    EXPECT_GE(out.step, std::nextafter(out.maximum, std::numeric_limits<double>::infinity()) - out.maximum);
}

TEST(ChartScale, TimesTakeWholeClockSteps)
{
    const milliseconds zone = systime::g_timezone;
    systime::g_timezone = milliseconds(0);
    const systime base(2024, 5, 6, 10, 0, 0, 0);
    graph_range out;
    ASSERT_TRUE(normalize_scale_time(out, base, 0, 3600, 1000, 6));
    EXPECT_DOUBLE_EQ(out.minimum, 0);
    EXPECT_DOUBLE_EQ(out.maximum, 3600);
    EXPECT_DOUBLE_EQ(out.step, 600);
    ASSERT_TRUE(normalize_scale_time(out, base, 0, 30 * 86400.0, 1000, 6));
    EXPECT_DOUBLE_EQ(out.step, 3 * 86400.0);
    // Minutes as units: the step is given in units.
    ASSERT_TRUE(normalize_scale_time(out, base, 0, 60, 60000, 6));
    EXPECT_DOUBLE_EQ(out.step, 10);
    graph_range kept{1, 2, 3};
    EXPECT_FALSE(normalize_scale_time(kept, base, 0, std::nan(""), 1000, 6));
    EXPECT_EQ(kept.minimum, 1);
    EXPECT_EQ(kept.maximum, 2);
    EXPECT_EQ(kept.step, 3);
    systime::g_timezone = zone;
}

// ---- Axes ----

TEST_F(ChartTest, AxesMapValuesToPixelsRoundingOutward)
{
    test_chart chart;
    gobject_axis x = chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    graph_draw_context context;
    context.plot = RECT{30, 20, 330, 200};
    gobject_axis_impl *xa = x.axis();
    gobject_axis_impl *ya = y.axis();

    struct Case
    {
        gobject_axis_impl *axis;
        double origin, scale, pitch;
        axis_usefulness usefulness;
        bool reverse;
        double value;
        int pixel;
    } const cases[] = {
        {xa, 0, 50, 1, axis_plain, false, 0, 30},
        {xa, 0, 50, 1, axis_plain, false, 0.5, 55},
        {xa, 0, 50, 1, axis_intervals, false, 0, 55},
        {xa, 0, 1, 1, axis_plain, false, 10.3, 41},
        {xa, 0, 1, 1, axis_plain, false, 10.000000005, 40},
        {xa, 0, 50, 1, axis_plain, true, 1, 280},
        {ya, 0, 10, 1, axis_plain, false, 5, 150},
        {ya, 0, 10, 1, axis_plain, true, 5, 70},
    };
    for (const Case &c : cases)
    {
        c.axis->origin = c.origin;
        c.axis->scale = c.scale;
        c.axis->pitch = c.pitch;
        c.axis->usefulness = c.usefulness;
        c.axis->set_reverse_mode(c.reverse);
        EXPECT_EQ(c.axis->g2p(&context, c.value), c.pixel) << c.value;
        // The inverse of whole pixels.
        const double back = c.axis->p2g(&context, c.pixel);
        EXPECT_EQ(c.axis->g2p(&context, back), c.pixel) << c.value;
    }
    EXPECT_EQ(xa->g2ps(&context, 0.31), 16);
}

TEST_F(ChartTest, AxisSettersAndEmptyHandles)
{
    gobject_axis none;
    EXPECT_EQ(none.get_scale(), 1.0);
    EXPECT_EQ(none.get_guide_text_scale(), 1.0);
    EXPECT_EQ(none.get_default_origin(), 1.0);
    EXPECT_EQ(none.get_origin(), 0);
    EXPECT_EQ(none.get_pitch(), 0);
    EXPECT_FALSE(none.set_origin(3));
    EXPECT_TRUE(none.get_title().IsEmpty());
    EXPECT_EQ(none.get_axis_line_style().width, 1);

    test_chart chart;
    gobject_axis x = chart.create_x_axis();
    EXPECT_EQ(x.get_scale(), 50.0);
    // 200 / 4 = 50 equals the scale: span and pixels keep their values.
    EXPECT_TRUE(x.set_scale(200, 4.0));
    EXPECT_EQ(x.axis()->scale_span, 1.0);
    EXPECT_EQ(x.axis()->scale_pixels, 1);
    EXPECT_TRUE(x.set_scale(100, 4.0));
    EXPECT_EQ(x.axis()->scale_span, 4.0);
    EXPECT_EQ(x.get_scale(), 25.0);
    EXPECT_FALSE(x.set_pitch(0));
    EXPECT_FALSE(x.set_pitch(-1));
    // A pitch that is not above 0 keeps the one before.
    EXPECT_TRUE(x.set_range(20, 0));
    double range = 0, pitch = 0;
    ASSERT_TRUE(x.get_range(range, pitch));
    EXPECT_EQ(range, 20);
    EXPECT_EQ(pitch, 1.0);

    EXPECT_TRUE(x.set_title_font(L"DejaVu Sans", 10.55, 1200));
    EXPECT_EQ(x.axis()->title_font.escapement, 900);
    EXPECT_EQ(x.axis()->title_font.size, 105);
    EXPECT_TRUE(x.set_title_font(L"DejaVu Sans", 10.5, -1200));
    EXPECT_EQ(x.axis()->title_font.escapement, -900);

    x.set_unit(L"m");
    EXPECT_STREQ(x.get_tooltip_unit(), L"m");
    x.set_tooltip_unit(L"cm");
    EXPECT_STREQ(x.get_tooltip_unit(), L"cm");
    x.set_tooltip_unit(nullptr);
    EXPECT_STREQ(x.get_tooltip_unit(), L"m");
}

TEST_F(ChartTest, LabelTexts)
{
    test_chart chart;
    gobject_axis x = chart.create_x_axis();

    x.set_title(L"Depth");
    x.set_unit(L"m");
    EXPECT_EQ(x.get_display_title_text(), CStringW(L"Depth(m)"));
    x.set_title(L"Depth (x)");
    EXPECT_EQ(x.get_display_title_text(), CStringW(L"Depth (x)"));

    x.set_log_scale(true);
    x.set_guide_precision(1);
    EXPECT_EQ(x.get_value_string(-2), CStringW(L"0.01"));
    EXPECT_EQ(x.get_value_string(3), CStringW(L"1000.0"));
    x.set_log_scale(false);

    x.set_guide_precision(0);
    x.set_guide_text_scale(100);
    EXPECT_EQ(x.get_value_string(0.25), CStringW(L"25"));
    x.set_guide_text_scale(1);

    // Guides every 0.01 from 0: at 0 and 1 decimals neighbours read the same.
    x.set_origin(0);
    x.set_range(0.1, 0.01);
    ASSERT_TRUE(x.set_guide_precision(0, true));
    EXPECT_EQ(x.get_guide_precision(), 2);

    const milliseconds zone = systime::g_timezone;
    systime::g_timezone = milliseconds(0);
    x.set_range(10, 1);
    x.set_absolute_time(true, systime(2024, 5, 6, 10, 0, 0, 0), 1000);
    EXPECT_EQ(x.get_value_string(1), CStringW(L"05/06\n10:00:01"));
    EXPECT_EQ(x.axis()->format_time(2, 1), CStringW(L"10:00:02"));
    x.set_absolute_time(true, systime(2024, 5, 6, 10, 0, 0, 0), 60000);
    EXPECT_EQ(x.axis()->format_time(2, 1), CStringW(L"10:02"));
    // A new day brings the date line.
    EXPECT_EQ(x.axis()->format_time(14 * 60 + 1, 14 * 60 - 1), CStringW(L"05/07\n00:01"));
    systime::g_timezone = zone;
}

// ---- Fonts and blocks ----

TEST_F(ChartTest, FontsAreMadeOncePerDescriptionAndDpi)
{
    canvas picture(10, 10);
    graph_draw_context context;
    context.dc = &picture.dc;
    graph_font font(0);
    EXPECT_EQ(font.realize(&context), 96);
    platform::LOGFONTW log{};
    ASSERT_TRUE(font.font.GetLogFont(&log));
    EXPECT_EQ(log.lfHeight, -12);
    EXPECT_EQ(log.lfWeight, 400);
    context.dpi = 600;
    font.realize(&context);
    font.realize(&context);
    EXPECT_EQ(font.fonts_made(), 2);
    ASSERT_TRUE(font.font.GetLogFont(&log));
    EXPECT_EQ(log.lfHeight, -75);
    CStringW upper = font.face;
    upper.MakeUpper();
    font.face = upper;
    font.realize(&context);
    EXPECT_EQ(font.fonts_made(), 2);
    font.bold = 1;
    font.realize(&context);
    EXPECT_EQ(font.fonts_made(), 3);
}

TEST_F(ChartTest, TextBlocksAndTheirCorners)
{
    canvas picture(10, 10);
    graph_draw_context context;
    context.dc = &picture.dc;

    graph_font flat(0);
    text_block block;
    SIZE size;
    measure_text_block(size, &context, flat, L"Depth", &block);
    const int w = block.lines.at(0).size.cx, h = block.lines.at(0).size.cy;
    EXPECT_GT(w, 0);
    EXPECT_EQ(size.cx, w);
    EXPECT_EQ(size.cy, h);
    EXPECT_EQ(block.a.x, 0);
    EXPECT_EQ(block.a.y, h);
    EXPECT_EQ(block.b.x, w);
    EXPECT_EQ(block.b.y, h);
    EXPECT_EQ(block.d.x, w);
    EXPECT_EQ(block.d.y, 0);

    graph_font upright(900);
    measure_text_block(size, &context, upright, L"Depth", &block);
    EXPECT_EQ(size.cx, h);
    EXPECT_EQ(size.cy, w);

    measure_text_block(size, &context, flat, L"WWWWWWWW\nW", &block);
    ASSERT_EQ(block.lines.size(), 2u);
    const int wide = block.lines[0].size.cx, narrow = block.lines[1].size.cx;
    EXPECT_EQ(block.lines[0].offset.x, 0);
    EXPECT_EQ(block.lines[0].offset.y, 0);
    EXPECT_EQ(block.lines[1].offset.x, (wide - narrow) / 2);
    EXPECT_EQ(block.lines[1].offset.y, block.lines[0].size.cy);

    measure_text_block(size, &context, flat, L"", &block);
    EXPECT_TRUE(block.lines.empty());
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);

    std::vector<CStringW> lines;
    EXPECT_EQ(split_text_lines(L"a\n\nb\n", lines), 3);
    EXPECT_TRUE(lines[1].IsEmpty());
}

// ---- Layout and painting ----

TEST_F(ChartTest, AnEmptyChartPaintsTheWindowColourOnly)
{
    test_chart chart;
    canvas picture(320, 240);
    picture.dc.FillSolidRect(0, 0, 320, 240, RGB(1, 2, 3));
    chart.container()->render(picture.dc, CSize(320, 240), false);
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(picture.at(x, y), rgb(window_colour)) << x << "," << y;
    const graph_draw_context context = chart.container()->current_context();
    EXPECT_EQ(context.margin_left, 11);
    EXPECT_EQ(context.margin_bottom, 11);
    EXPECT_EQ(graph_mm_to_pixels(96, 2.0), 7);
    picture.save("Empty");

    // The bitmap form paints the same into a section.
    CORVADIBSection section;
    ASSERT_TRUE(section.create32(CSize(64, 48)));
    chart.draw(section);
    platform::ui::GdiFlush();
    EXPECT_EQ(static_cast<uint32_t *>(section.bits())[10] & 0xFFFFFF, rgb(window_colour));
}

TEST_F(ChartTest, AxesStackAroundThePlot)
{
    test_chart chart;
    gobject_axis x1 = chart.create_x_axis();
    gobject_axis x2 = chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    x1.set_title(L"Distance");
    x2.set_title(L"Time");
    y.set_title(L"Level");
    y.set_unit(L"m");
    canvas picture(320, 240);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    picture.save("StackedAxes");

    graph_draw_context context;
    context.dc = &picture.dc;
    SIZE s1, s2, sy;
    x1.axis()->measure(s1, &context);
    x2.axis()->measure(s2, &context);
    y.axis()->measure(sy, &context);
    const RECT plot = chart.container()->plot;
    // The first x axis takes its height, the next one the gap as well; every y axis adds the gap.
    EXPECT_EQ(plot.bottom, 240 - 11 - s1.cy - 7 - s2.cy);
    EXPECT_EQ(plot.left, 11 + sy.cx + 7);
    // Drawn outward from the plot, 2 mm apart.
    EXPECT_EQ(x1.axis()->hit_rect.top, plot.bottom);
    EXPECT_EQ(x2.axis()->hit_rect.top, x1.axis()->hit_rect.bottom + 7);
    EXPECT_EQ(y.axis()->hit_rect.right, plot.left);

    // Tick 5 pixels and the title gap 3 pixels at 96 dpi.
    SIZE title, label;
    measure_text_block(title, &context, x1.axis()->title_font, L"Distance");
    label = x1.axis()->max_label_extent(&context);
    EXPECT_EQ(s1.cy, title.cy + 3 + 5 + label.cy);
    // The axis line and a tick under the guide at 0.
    context.plot = plot;
    const int x0 = x1.axis()->g2p(&context, 0);
    EXPECT_NE(picture.at(x0, plot.bottom + 2), rgb(window_colour));
    EXPECT_NE(picture.at((plot.left + plot.right) / 2, plot.bottom), rgb(window_colour));
}

TEST_F(ChartTest, RedrawOffPaintsNothingAndOnPaintsOnce)
{
    test_chart chart;
    ASSERT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP | platform::WS_VISIBLE));
    gobject_axis x = chart.create_x_axis();
    chart.UpdateWindow();
    graph_data_container &model = *chart.container();
    const int before = model.paint_count;
    x.set_origin(1);
    EXPECT_EQ(model.paint_count, before + 1);
    chart.SetRedraw(false);
    x.set_origin(2);
    x.set_title(L"Other");
    x.set_range(20, 2);
    EXPECT_EQ(model.paint_count, before + 1);
    chart.SetRedraw(true);
    EXPECT_EQ(model.paint_count, before + 2);
    chart.SetRedraw(true);
    EXPECT_EQ(model.paint_count, before + 2);
    // Setting what is already there paints nothing.
    x.set_origin(2);
    EXPECT_EQ(model.paint_count, before + 2);
    chart.DestroyWindow();
}

TEST_F(ChartTest, TheScrollAxisFollowsTheScrollBar)
{
    test_chart chart;
    ASSERT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr,
                             platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_HSCROLL));
    gobject_axis x = chart.create_x_axis();
    chart.create_y_axis();
    x.set_scroll_range(0, 100);
    ASSERT_TRUE(chart.set_hscroll_axis(x));
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    ASSERT_TRUE(table().get_scroll_info(chart.m_hWnd, platform::SB_HORZ, info));
    EXPECT_EQ(info.nMax, 99);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_EQ(info.nPos, 0);

    // A step right of the visible ones becomes the last visible one; a visible one moves nothing.
    chart.ensure_visible_x(15.5);
    EXPECT_EQ(x.get_origin(), 6);
    chart.ensure_visible_x(6);
    EXPECT_EQ(x.get_origin(), 6);
    chart.ensure_visible_x(2);
    EXPECT_EQ(x.get_origin(), 2);

    // A scroll message leaves redraw on, also when the owner had switched it off.
    chart.SetRedraw(false);
    chart.SendMessage(platform::WM_HSCROLL, platform::SB_LINERIGHT, 0);
    EXPECT_EQ(x.get_origin(), 3);
    EXPECT_TRUE(chart.GetRedraw());
    chart.SendMessage(platform::WM_HSCROLL, platform::SB_PAGERIGHT, 0);
    EXPECT_EQ(x.get_origin(), 8);

    // clear leaves the bar as it was last set; clear_hscroll_axis empties it.
    chart.clear();
    ASSERT_TRUE(table().get_scroll_info(chart.m_hWnd, platform::SB_HORZ, info));
    EXPECT_EQ(info.nMax, 99);
    chart.clear_hscroll_axis();
    ASSERT_TRUE(table().get_scroll_info(chart.m_hWnd, platform::SB_HORZ, info));
    EXPECT_EQ(info.nMax, 0);
    chart.DestroyWindow();
}

TEST_F(ChartTest, TopAxesStackUpwardAboveThePlot)
{
    test_chart chart;
    gobject_axis bottom = chart.create_x_axis();
    gobject_axis top1 = chart.create_x_axis();
    gobject_axis top2 = chart.create_x_axis();
    top1.set_align(axis_align_far);
    top2.set_align(axis_align_far);
    top1.set_title(L"Upper");
    top2.set_title(L"Uppermost");
    canvas picture(320, 240);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    picture.save("TopAxes");
    const RECT plot = chart.container()->plot;
    EXPECT_EQ(top1.axis()->hit_rect.bottom, plot.top);
    EXPECT_EQ(top2.axis()->hit_rect.bottom, top1.axis()->hit_rect.top - 7);
    EXPECT_GE(top2.axis()->hit_rect.top, 11);
    EXPECT_EQ(bottom.axis()->hit_rect.top, plot.bottom);
}

TEST_F(ChartTest, ObjectsComeAndGo)
{
    test_chart chart;
    gobject_axis x = chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    gobject_graph a = chart.create_graph(x, y);
    gobject_graph b = chart.create_graph(x, y);
    EXPECT_EQ(a.get_x_axis().impl(), x.impl());
    // A fill needs two different sides; the sentinels stand for the plot's edges.
    EXPECT_TRUE(chart.create_fill(a, a).empty());
    EXPECT_FALSE(chart.create_fill(a, b).empty());
    gobject_fill to_top = chart.create_fill(a, CORVAGraphCtrl::top_x_axis);
    ASSERT_FALSE(to_top.empty());
    EXPECT_EQ(static_cast<gobject_fill_impl *>(to_top.impl())->mode, gobject_fill_impl::fill_to_top);
    EXPECT_EQ(chart.container()->fills.size(), 2u);
    gobject_graph stranger;
    chart.remove_graph(stranger);
    EXPECT_EQ(chart.container()->graphs.size(), 2u);
    chart.remove_graph(a);
    EXPECT_EQ(chart.container()->graphs.size(), 1u);
    // The handle keeps the series alive after the chart let it go.
    EXPECT_TRUE(a.set_name(L"kept"));
    EXPECT_EQ(a.get_name(), CStringW(L"kept"));
    // zorder on an axis moves nothing and still answers true.
    EXPECT_TRUE(x.zorder(zorder_top));
    EXPECT_EQ(chart.container()->x_axes.front().impl(), x.impl());
    point_2<double> point{7, 7};
    gobject_axis none;
    EXPECT_FALSE(chart.get_point(CPoint(1, 1), none, y, point));
    EXPECT_EQ(point.x, 7);
}

TEST_F(ChartTest, ASmallPlotShowsBackgroundsAndAxesOnly)
{
    test_chart chart;
    chart.create_x_axis();
    chart.create_y_axis();
    painting_series *series = nullptr;
    add_series(chart, RGB(255, 0, 0), &series);
    canvas picture(40, 30);
    chart.container()->render(picture.dc, CSize(40, 30), false);
    EXPECT_EQ(series->draws, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_NE(picture.at(x, y), 0xFF0000u);
    picture.save("SmallPlot");
}

TEST_F(ChartTest, ZorderAndClippingShapeTheSeries)
{
    test_chart chart;
    chart.create_x_axis();
    chart.create_y_axis();
    gobject_graph red = add_series(chart, RGB(255, 0, 0));
    add_series(chart, RGB(0, 0, 255));
    canvas picture(320, 240);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    const RECT plot = chart.container()->plot;
    const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
    EXPECT_EQ(picture.at(cx, cy), 0x0000FFu);
    EXPECT_TRUE(red.zorder(zorder_top));
    chart.container()->render(picture.dc, CSize(320, 240), false);
    EXPECT_EQ(picture.at(cx, cy), 0xFF0000u);
    picture.save("Zorder");

    // Clipping mode on: the plot rectangle with its right and bottom edges.
    EXPECT_EQ(picture.at(plot.left, cy), 0xFF0000u);
    EXPECT_EQ(picture.at(plot.right, cy), 0xFF0000u);
    EXPECT_EQ(picture.at(cx, plot.bottom), 0xFF0000u);
    EXPECT_NE(picture.at(plot.right + 1, cy), 0xFF0000u);
    // Off: one pixel inside the left and top edges, without the right and bottom ones.
    chart.set_clipping_mode(false);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    EXPECT_NE(picture.at(plot.left, cy), 0xFF0000u);
    EXPECT_EQ(picture.at(plot.left + 1, cy), 0xFF0000u);
    EXPECT_NE(picture.at(cx, plot.top), 0xFF0000u);
    EXPECT_NE(picture.at(plot.right, cy), 0xFF0000u);
    picture.save("ClippingOff");
}

TEST_F(ChartTest, ZeroLinesGoOverTheSeriesOnlyWhenInFront)
{
    test_chart chart;
    chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    y.set_origin(-5);
    add_series(chart, RGB(255, 0, 0));
    canvas picture(320, 240);
    for (bool in_front : {false, true})
    {
        y.set_zero_line(true, RGB(0, 0, 255), in_front);
        chart.container()->render(picture.dc, CSize(320, 240), false);
        const RECT plot = chart.container()->plot;
        graph_draw_context context;
        context.plot = plot;
        const int y0 = y.axis()->g2p(&context, 0);
        EXPECT_EQ(picture.at((plot.left + plot.right) / 2, y0), in_front ? 0x0000FFu : 0xFF0000u) << in_front;
    }
    picture.save("ZeroLineInFront");
}

TEST_F(ChartTest, AxisDrawingProbes)
{
    test_chart chart;
    gobject_axis x = chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    shape_line_style red;
    red.style = 0;
    red.width = 2;
    red.colour = color_4<uint8_t>{255, 0, 0, 255};
    x.set_axis_line_style(red);
    canvas picture(320, 240);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    RECT plot = chart.container()->plot;
    // Half-way between two guides, away from the ticks.
    const int mid = plot.left + static_cast<int>(x.get_scale() * 4.5);
    int thick = 0;
    for (int row = plot.bottom - 4; row <= plot.bottom + 4; ++row)
        thick += picture.at(mid, row) == 0xFF0000u ? 1 : 0;
    EXPECT_EQ(thick, 2);
    picture.save("AxisLine96");

    // Printed at 192 dpi the same style is twice as wide.
    canvas paper(640, 480);
    chart.DrawDC(paper.dc, 192, CSize(640, 480), nullptr, 0, true, nullptr);
    paper.save("AxisLine192");
    // The model keeps the printed layout's plot until the next screen paint; the print fitted the
    // range of 10 to it.
    thick = 0;
    const RECT printed = chart.container()->plot;
    const int between = printed.left + (printed.right - printed.left) * 45 / 100;
    for (int row = 0; row < 480; ++row)
        thick += paper.at(between, row) == 0xFF0000u ? 1 : 0;
    EXPECT_EQ(thick, 4);

    // A hidden axis takes no space but still draws its guide lines.
    x.set_display_axis(false);
    SIZE size;
    graph_draw_context context;
    context.dc = &picture.dc;
    x.axis()->measure(size, &context);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    shape_line_style green = red;
    green.width = 1;
    green.colour = color_4<uint8_t>{0, 160, 0, 255};
    x.set_guide_line_style(green);
    x.set_display_guide_line(true);
    picture.dc.FillSolidRect(0, 0, 320, 240, RGB(255, 255, 255));
    chart.container()->render(picture.dc, CSize(320, 240), false);
    plot = chart.container()->plot;
    EXPECT_EQ(plot.bottom, 240 - 11);
    const graph_draw_context now = [&] {
        graph_draw_context c;
        c.plot = plot;
        return c;
    }();
    const int guide = x.axis()->g2p(&now, 5);
    EXPECT_EQ(picture.at(guide, (plot.top + plot.bottom) / 2), 0x00A000u);
    EXPECT_FALSE(x.axis()->hit_test(POINT{guide, plot.bottom + 3}));
    picture.save("HiddenAxisGuideLines");

    // Usefulness 2: the line and the label height, no ticks or labels.
    x.set_display_axis(true);
    x.set_display_guide_line(false);
    x.set_display_title(false);
    x.set_axis_usefulness(axis_no_guides);
    picture.dc.FillSolidRect(0, 0, 320, 240, RGB(255, 255, 255));
    chart.container()->render(picture.dc, CSize(320, 240), false);
    plot = chart.container()->plot;
    int ink = 0;
    for (int row = plot.bottom + 2; row < 240; ++row)
        for (int col = plot.left; col <= plot.right; ++col)
            ink += picture.at(col, row) != rgb(window_colour) ? 1 : 0;
    EXPECT_EQ(ink, 0);
    EXPECT_LT(plot.bottom, 240 - 11 - 5);
    picture.save("NoGuides");
}
// A y axis of eleven guides in a plot too short for their labels: labels that would overlap are
// left out, so the label column shows separate labels with white rows between them instead of one
// smear; in a tall plot every label shows.
TEST_F(ChartTest, GuideLabelsThatWouldOverlapAreLeftOut)
{
    const auto label_runs = [this](int height) {
        test_chart chart;
        chart.create_x_axis();
        gobject_axis y = chart.create_y_axis();
        y.set_display_title(false);
        y.set_range(1000, 100);
        canvas picture(320, height);
        chart.container()->render(picture.dc, CSize(320, height), false);
        const RECT plot = chart.container()->plot;
        // Rows with ink left of the ticks, down to the middle of the lowest label (below it the x
        // axis' labels begin), and how many separate runs they form.
        int runs = 0;
        bool inked_before = false;
        for (int row = 0; row <= plot.bottom; ++row)
        {
            bool inked = false;
            for (int col = 0; col < plot.left - 6 && !inked; ++col)
                inked = picture.at(col, row) != rgb(window_colour);
            runs += inked && !inked_before ? 1 : 0;
            inked_before = inked;
        }
        picture.save(height < 200 ? "ShortAxisLabels" : "TallAxisLabels");
        return runs;
    };
    EXPECT_EQ(label_runs(400), 11);
    const int short_runs = label_runs(90);
    EXPECT_GE(short_runs, 2);
    EXPECT_LE(short_runs, 6);
}

TEST_F(ChartTest, ASeriesKeepsItsPointsAndRangeAndDrawsBarsAroundEachX)
{
    test_chart chart;
    ASSERT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP | platform::WS_VISIBLE));
    gobject_axis x = chart.create_x_axis();
    gobject_axis y = chart.create_y_axis();
    gobject_graph series = chart.create_graph(x, y);
    // A new series: a blue line with markers of 5, filled cyan, bars half the slot.
    EXPECT_EQ(series.get_graph_style(), gobject_graph::style_line_marker);
    EXPECT_EQ(series.get_marker_size(), 5);
    EXPECT_EQ(series.get_line_style().colour.b, 255);
    EXPECT_EQ(series.get_fill_style().colour.g, 255);
    EXPECT_EQ(series.get_bar_width_ratio(), 0.5);
    series.set_marker_size(1);
    EXPECT_EQ(series.get_marker_size(), 3);
    series.set_marker_size(40);
    EXPECT_EQ(series.get_marker_size(), 16);

    chart.UpdateWindow();
    graph_data_container &model = *chart.container();
    int paints = model.paint_count;
    // Clearing an empty series asks for nothing.
    series.clear();
    EXPECT_EQ(model.paint_count, paints);
    for (const point_2<double> &p : {point_2<double>{2, 3}, {6, -1}, {4, 8}})
        series.push_back(p);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ASSERT_TRUE(series.get_data_range(x0, x1, y0, y1));
    EXPECT_EQ((std::vector<double>{x0, x1, y0, y1}), (std::vector<double>{2, 6, -1, 8}));
    EXPECT_EQ(series.count(), 3u);
    EXPECT_EQ(series[2].y, 8);

    // Bars of 0.5 x units on a pitch of 1, from 0 up to each y.
    series.set_graph_style(gobject_graph::style_bar);
    x.set_origin(0);
    x.set_range(8, 1);
    y.set_origin(-2);
    y.set_range(10, 2);
    canvas picture(320, 240);
    model.render(picture.dc, CSize(320, 240), false);
    picture.save("Bars");
    const graph_draw_context context = model.current_context();
    const int px = x.axis()->g2p(&context, 4);
    const int quarter = x.axis()->g2p(&context, 4.25) - px;
    const int mid = y.axis()->g2p(&context, 4);
    EXPECT_EQ(picture.at(px, mid), 0x00FFFFu);
    EXPECT_EQ(picture.at(px + quarter - 2, mid), 0x00FFFFu);
    EXPECT_NE(picture.at(px + quarter + 3, mid), 0x00FFFFu);
    // The negative bar hangs below the zero line; nothing above it.
    const int right = x.axis()->g2p(&context, 6);
    EXPECT_EQ(picture.at(right, y.axis()->g2p(&context, -0.5)), 0x00FFFFu);
    EXPECT_NE(picture.at(right, y.axis()->g2p(&context, 0.5)), 0x00FFFFu);

    paints = model.paint_count;
    series.clear();
    EXPECT_EQ(model.paint_count, paints + 1);
    ASSERT_TRUE(series.get_data_range(x0, x1, y0, y1));
    EXPECT_EQ((std::vector<double>{x0, x1, y0, y1}), (std::vector<double>{0, 0, 0, 0}));
    // An empty handle answers false and nothing.
    gobject_graph none;
    EXPECT_FALSE(none.push_back({1, 1}));
    EXPECT_FALSE(none.get_data_range(x0, x1, y0, y1));
    EXPECT_EQ(none.points(), nullptr);
    chart.DestroyWindow();
}
} // namespace
} // namespace ORVA
