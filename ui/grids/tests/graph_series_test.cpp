// Chart series headless: tracing with the edge rule and the vertical marker line, the y range seen
// between two x values, bar groups, point numbers, the selection highlight on screen and on paper,
// hit tests with their tooltips, and the counted handles. Pictures are written as PNG.
#include <orva/ui/graph_ctrl.h>

#include "graph_test_support.h"

#include <orva/desktop_utils.h>

#include <cfloat>
#include <limits>
#include <memory>
#include <vector>

namespace ORVA
{
namespace
{
using namespace chart_test;

// A chart window of 320 x 240 with x and y running 0...10 in steps of 1.
struct series_chart
{
    test_chart chart;
    gobject_axis x, y;
    series_chart()
    {
        EXPECT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP));
        x = chart.create_x_axis();
        y = chart.create_y_axis();
        x.set_origin(0);
        x.set_range(10, 1);
        y.set_origin(0);
        y.set_range(10, 1);
    }
    ~series_chart() { chart.DestroyWindow(); }
    graph_data_container &model() { return *chart.container(); }
    void render(canvas &picture) { model().render(picture.dc, CSize(picture.w, picture.h), false); }
    graph_draw_context context() { return model().current_context(); }
    POINT pixel(double vx, double vy)
    {
        const graph_draw_context c = context();
        return POINT{x.axis()->g2p(&c, vx), y.axis()->g2p(&c, vy)};
    }
    std::vector<POINT> traced(gobject_graph &series)
    {
        graph_draw_context c = context();
        std::vector<POINT> out;
        series.graph()->collect_line_points(&c, out);
        return out;
    }
};

class SeriesTest : public ChartTest
{
};

TEST_F(SeriesTest, TracingFollowsTheEdgeRuleAndDrawsTheMarkerLineAcrossThePlot)
{
    series_chart c;
    gobject_graph marker_line = c.chart.create_graph(c.x, c.y);
    marker_line.set_graph_style(gobject_graph::style_line);
    marker_line.push_back({4, DBL_MAX});
    marker_line.push_back({4, -DBL_MAX});
    // Pixels are read from the layout of the last picture.
    canvas picture(320, 240);
    c.render(picture);
    const RECT plot = c.model().plot;
    const std::vector<POINT> line = c.traced(marker_line);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].x, c.pixel(4, 0).x);
    EXPECT_EQ(line[1].x, line[0].x);
    EXPECT_EQ(line[0].y, c.pixel(4, 0).y);
    EXPECT_EQ(line[1].y, c.pixel(4, 10).y);
    picture.save("Series.MarkerLine");
    for (int row = plot.top + 2; row < plot.bottom - 1; row += 7)
        EXPECT_EQ(picture.at(line[0].x, row), 0x0000FFu) << row;

    // Flags 1, 0, 1: with the edge mode off both ends must be flagged, on the first end alone.
    gobject_graph flagged = c.chart.create_graph(c.x, c.y);
    const point_2<double> points[] = {{1, 1}, {2, 2}, {3, 1}};
    const bool flags[] = {true, false, true};
    flagged.append(points, flags, 3);
    EXPECT_NE(flagged.edges(), nullptr);
    EXPECT_TRUE(c.traced(flagged).empty());
    flagged.set_edge_mode(true);
    const std::vector<POINT> first = c.traced(flagged);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].x, c.pixel(1, 1).x);
    EXPECT_EQ(first[1].x, c.pixel(2, 2).x);

    // Counts that differ make every point count: three points without a flag, then one with.
    gobject_graph mixed = c.chart.create_graph(c.x, c.y);
    for (double v : {1.0, 2.0, 3.0})
        mixed.push_back({v, v});
    mixed.push_back({4, 4}, false);
    EXPECT_EQ(mixed.edges(), nullptr);
    EXPECT_EQ(c.traced(mixed).size(), 6u);

    // A segment reaching beyond the plot is cut at its edge.
    gobject_graph steep = c.chart.create_graph(c.x, c.y);
    steep.set_graph_style(gobject_graph::style_line);
    steep.push_back({5, 5});
    steep.push_back({5, 20});
    const std::vector<POINT> cut = c.traced(steep);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].y, c.pixel(5, 10).y);
}

// Missing values break the line: the segments on either side of a NaN or an infinite value are
// left out, and nothing runs to the plot's left edge.
TEST_F(SeriesTest, MissingValuesLeaveGapsInTheLine)
{
    series_chart c;
    gobject_graph series = c.chart.create_graph(c.x, c.y);
    series.set_graph_style(gobject_graph::style_line);
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    for (const point_2<double> &p :
         {point_2<double>{1, 2}, {2, nan}, {3, 4}, {4, 6}, {5, inf}, {6, 3}, {nan, 5}, {7, 8}, {8, 7}})
        series.push_back(p);
    canvas picture(320, 240);
    c.render(picture);
    picture.save("Series.MissingValues");
    const std::vector<POINT> line = c.traced(series);
    ASSERT_EQ(line.size(), 4u) << "the segments 3-4 and 7-8 alone";
    EXPECT_EQ(line[0].x, c.pixel(3, 4).x);
    EXPECT_EQ(line[1].x, c.pixel(4, 6).x);
    EXPECT_EQ(line[2].x, c.pixel(7, 8).x);
    EXPECT_EQ(line[3].x, c.pixel(8, 7).x);

    const RECT plot = c.model().plot;
    const uint32_t blue = 0x0000FFu;
    int at_left_edge = 0, in_gaps = 0;
    for (int row = plot.top; row < plot.bottom; ++row)
    {
        for (int column = plot.left; column < c.pixel(1, 0).x - 1; ++column)
            at_left_edge += picture.at(column, row) == blue;
        for (const double gap : {2.0, 5.0, 6.5})
            in_gaps += picture.at(c.pixel(gap, 0).x, row) == blue;
    }
    EXPECT_EQ(at_left_edge, 0);
    EXPECT_EQ(in_gaps, 0);
    const POINT middle = c.pixel(3.5, 5);
    bool drawn = false;
    for (int dy = -2; dy <= 2; ++dy)
        drawn = drawn || picture.at(middle.x, middle.y + dy) == blue;
    EXPECT_TRUE(drawn) << "the segment between two values is drawn";
}

TEST_F(SeriesTest, TheYRangeBetweenTwoXValues)
{
    series_chart c;
    gobject_graph series = c.chart.create_graph(c.x, c.y);
    for (const point_2<double> &p : {point_2<double>{0, 1}, {2, 5}, {4, 3}})
        series.push_back(p);
    struct Case
    {
        int style;
        double x0, x1;
        bool result;
        double low, high;
    } const cases[] = {
        // Between two points of a line: the segment's ends.
        {gobject_graph::style_line, 0.5, 1.5, true, 1, 5},
        // A lone point inside brings its neighbours.
        {gobject_graph::style_line_marker, 1.5, 2.5, true, 1, 5},
        {gobject_graph::style_line, 3.5, 4.5, true, 3, 5},
        // Two points inside: just those.
        {gobject_graph::style_line, 1.5, 4.5, true, 3, 5},
        // Markers are seen only where they are.
        {gobject_graph::style_marker, 0.5, 1.5, false, DBL_MAX, -DBL_MAX},
        {gobject_graph::style_bar, 1.5, 2.5, true, 5, 5},
    };
    for (const Case &k : cases)
    {
        series.set_graph_style(static_cast<gobject_graph::graph_style>(k.style));
        double low = 0, high = 0;
        EXPECT_EQ(series.get_y_data_range(k.x0, k.x1, low, high), k.result) << k.style << " " << k.x0;
        EXPECT_EQ(low, k.low) << k.style << " " << k.x0;
        EXPECT_EQ(high, k.high) << k.style << " " << k.x0;
    }
}

TEST_F(SeriesTest, BarGroupsShareEachSlot)
{
    series_chart c;
    gobject_graph red = c.chart.create_graph(c.x, c.y);
    gobject_graph green = c.chart.create_graph(c.x, c.y);
    for (gobject_graph *g : {&red, &green})
    {
        g->set_graph_style(gobject_graph::style_bar);
        g->set_bar_width_ratio(0.8);
        g->push_back({3, 6});
        g->push_back({6, 4});
    }
    red.set_fill_style({0, 0, {255, 0, 0, 255}});
    green.set_fill_style({0, 0, {0, 160, 0, 255}});
    gobject_group group = c.chart.create_group();
    EXPECT_TRUE(group.add_graph(red));
    EXPECT_TRUE(group.add_graph(green));
    // A series belongs to one group at most; an empty series joins none.
    gobject_group other = c.chart.create_group();
    EXPECT_FALSE(other.add_graph(red));
    EXPECT_FALSE(other.add_graph(gobject_graph()));
    EXPECT_EQ(group.count(), 2u);

    canvas picture(320, 240);
    c.render(picture);
    picture.save("Series.BarGroup");
    const int slot = c.pixel(3.4, 0).x - c.pixel(3, 0).x; // 0.4 of the pitch: each member's whole part
    const POINT at = c.pixel(3, 3);
    EXPECT_EQ(picture.at(at.x - slot / 2, at.y), 0xFF0000u);
    EXPECT_EQ(picture.at(at.x + slot / 2, at.y), 0x00A000u);

    EXPECT_TRUE(group.remove_graph(red));
    EXPECT_FALSE(group.remove_graph(red));
    red.set_visible(false);
    c.render(picture);
    picture.save("Series.BarGroupAlone");
    EXPECT_EQ(picture.at(at.x - slot / 2, at.y), 0x00A000u);
    EXPECT_EQ(picture.at(at.x + slot / 2, at.y), 0x00A000u);

    // A member that dies leaves its group.
    {
        gobject_graph passing = c.chart.create_graph(c.x, c.y);
        EXPECT_TRUE(other.add_graph(passing));
        c.chart.remove_graph(passing);
    }
    EXPECT_EQ(other.count(), 0u);
}

TEST_F(SeriesTest, DenseNumbersSkipEveryOther)
{
    series_chart c;
    canvas probe(10, 10);
    graph_font font(0);
    font.face = ORVAGetUIFontFaceName();
    graph_draw_context measure{};
    measure.dpi = 96;
    font.realize(&measure);
    probe.dc.SelectObject(font.font.GetSafeHandle());
    const CSize digit = probe.dc.GetTextExtent(L"8", 1);
    ASSERT_GT(digit.cx, 3);

    gobject_graph series = c.chart.create_graph(c.x, c.y);
    series.set_graph_style(gobject_graph::style_marker);
    series.set_marker_index_origin(1);
    canvas picture(320, 240);
    c.render(picture);
    // Points 0.75 digits apart: each number overlaps the one before it, not the one before that.
    const double step = 0.75 * digit.cx / (c.pixel(1, 0).x - c.pixel(0, 0).x);
    for (int i = 0; i < 8; ++i)
        series.push_back({1 + i * step, 5});
    c.render(picture);
    picture.save("Series.Numbers");
    const auto inked = [&](int column)
    {
        const int base = c.pixel(0, 5).y;
        for (int row = base - 2 * digit.cy; row < base - digit.cy; ++row)
        {
            // Antialiased ink: any dark pixel.
            const uint32_t colour = picture.at(column, row);
            if (((colour >> 16) & 0xFF) < 128 && ((colour >> 8) & 0xFF) < 128 && (colour & 0xFF) < 128)
                return true;
        }
        return false;
    };
    for (int i = 0; i < 8; ++i)
    {
        const int column = c.pixel(1 + i * step, 5).x;
        EXPECT_EQ(inked(column), i % 2 == 0) << i;
    }
}

TEST_F(SeriesTest, ASelectedLineIsHighlightedOnScreenOnly)
{
    series_chart c;
    gobject_graph series = c.chart.create_graph(c.x, c.y);
    series.set_graph_style(gobject_graph::style_line);
    series.push_back({0, 5});
    series.push_back({10, 5});
    series.set_selected(true);
    // The rows of the line in one column: the colours top down.
    const auto column_colours = [](canvas &picture, int column)
    {
        std::vector<uint32_t> colours;
        for (int row = 0; row < picture.h; ++row)
        {
            const uint32_t colour = picture.at(column, row);
            if (colour == 0x0000FFu || colour == 0xFFFF00u)
                colours.push_back(colour);
        }
        return colours;
    };
    canvas screen(320, 240);
    c.render(screen);
    screen.save("Series.Selected");
    EXPECT_EQ(column_colours(screen, 160), (std::vector<uint32_t>{0x0000FFu, 0xFFFF00u, 0x0000FFu}));
    canvas paper(320, 240);
    c.model().render_print(paper.dc, 96, CSize(320, 240), nullptr, 0, false, nullptr);
    paper.save("Series.SelectedPrinted");
    EXPECT_EQ(column_colours(paper, 160), (std::vector<uint32_t>{0x0000FFu}));
}

// An owner that fills the extra texts of the tooltip record.
class tooltip_chart : public test_chart
{
public:
    void OnDisplayToolTip(graph_tooltip_info &info) override
    {
        ++shown;
        last = info.point;
        info.extra_title = extra_title;
        info.extra_value = extra_value;
    }
    int shown = 0;
    point_2<double> last{0, 0};
    CStringW extra_title, extra_value;
};

TEST_F(SeriesTest, HitsFillTheTooltipAndTheOwnerMayAddALine)
{
    tooltip_chart chart;
    ASSERT_TRUE(chart.Create(CRect(0, 0, 320, 240), nullptr, platform::WS_POPUP));
    gobject_axis x = chart.create_x_axis(), y = chart.create_y_axis();
    x.set_title(L"Distance");
    x.set_unit(L"m");
    y.set_title(L"Height");
    gobject_graph series = chart.create_graph(x, y);
    series.set_name(L"Profile");
    series.push_back({2, 2});
    series.push_back({8, 8});
    canvas picture(320, 240);
    chart.container()->render(picture.dc, CSize(320, 240), false);
    graph_draw_context context = chart.container()->current_context();
    const POINT marker{x.axis()->g2p(&context, 2), y.axis()->g2p(&context, 2)};
    const POINT middle{x.axis()->g2p(&context, 5), y.axis()->g2p(&context, 5)};

    struct Case
    {
        POINT at;
        int32_t options;
        const wchar_t *extra_title, *extra_value;
        bool hit;
        size_t fields;
    } const cases[] = {
        // On the line: the interpolated point; the name comes first only when asked for.
        {middle, gobject_graph::tooltip_always, L"", L"", true, 2},
        {middle, gobject_graph::tooltip_always | gobject_graph::tooltip_with_name, L"", L"", true, 3},
        // Markers only: the line between them gives nothing.
        {middle, gobject_graph::tooltip_always | gobject_graph::tooltip_markers_only, L"", L"", false, 0},
        {marker, gobject_graph::tooltip_always | gobject_graph::tooltip_markers_only, L"", L"", true, 2},
        // An extra line needs both its caption and its value.
        {marker, gobject_graph::tooltip_always, L"Slope", L"", true, 2},
        {marker, gobject_graph::tooltip_always, L"Slope", L"45", true, 3},
        {POINT{marker.x + 40, marker.y - 40}, gobject_graph::tooltip_always, L"", L"", false, 0},
    };
    for (const Case &k : cases)
    {
        series.set_tooltip_opt(k.options);
        chart.extra_title = k.extra_title;
        chart.extra_value = k.extra_value;
        CORVAToolTipCtrl::tooltip_info content;
        graph_hit_request request;
        request.content = &content;
        EXPECT_EQ(series.graph()->hit_test(&context, k.at, request), k.hit) << k.options;
        ASSERT_EQ(content.fields.size(), k.fields) << k.options;
        if (k.fields == 0)
            continue;
        const size_t first = k.options & gobject_graph::tooltip_with_name ? 1 : 0;
        if (first == 1)
            EXPECT_EQ(content.fields[0].name, CStringW(L"Profile"));
        EXPECT_EQ(content.fields[first].name, CStringW(L"Distance"));
        EXPECT_EQ(content.fields[first].unit, CStringW(L"m"));
        EXPECT_EQ(content.fields[first + 1].name, CStringW(L"Height"));
        if (k.fields - first == 3)
            EXPECT_EQ(content.fields[first + 2].value, CStringW(L"45"));
    }
    EXPECT_NEAR(chart.last.x, 2, 1e-9);
    // A plain query reports the hit and fills nothing.
    graph_hit_request plain;
    const int shown = chart.shown;
    EXPECT_TRUE(series.graph()->hit_test(&context, marker, plain));
    EXPECT_EQ(chart.shown, shown);
    chart.DestroyWindow();
}

// An object that says when it dies.
class mortal_object : public graph_object_impl
{
public:
    explicit mortal_object(bool &dead) : graph_object_impl(nullptr), dead(dead) {}
    ~mortal_object() override { dead = true; }
    bool &dead;
};

TEST(ChartHandles, CopiesShareTheObjectAndTheLastOneDeletesIt)
{
    bool dead = false;
    auto *object = new mortal_object(dead);
    auto first = std::make_unique<graph_object>(object);
    graph_object copy = *first;
    first.reset();
    EXPECT_FALSE(dead);
    EXPECT_EQ(copy.impl(), object);
    graph_object &self = copy;
    copy = std::move(self);
    EXPECT_EQ(copy.impl(), object);
    EXPECT_FALSE(dead);
    copy = graph_object();
    EXPECT_TRUE(dead);
}
} // namespace
} // namespace ORVA
