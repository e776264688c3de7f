// The terrain cross-section pane on a main frame of the shell's tests, over a fake elevation
// provider and a recording 3-D view: the distance unit and pitch of the line's length, the samples
// of a pitch row and the automatic pitch limit, the great-circle arcs, the elevation axis of the
// two range modes, the clicked marker on the chart and on the globe, the globe shapes following
// the pane, and the cross-section property item with its edits applied to the pane.
#include "frame_fixture.h"
#include "recording_site.h"
#include "recording_view3d.h"
#include "valley_model.h"

#include <orva/frame.h>
#include <orva/geometry/ellipsoid.h>
#include <orva/ui/cross_section_pane.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/ui_manager.h>

#include <platform/ui/menus.h>

#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace ORVA;
using namespace ORVA::shell_tests;

namespace
{
// Latitudes and longitudes in these tests are radians, so a longitude times this radius gives
// metres along the equator, and metres divided by it give the longitude.
constexpr double kEquatorRadius = 6378137.0;

// Elevations from a function of the position; remembers what it was asked.
class fake_dem final : public IORVADemMgr
{
public:
    // Inside the initialisers the bracketed names are the parameters, not the members they hide. A
    // precision of -1 leaves the pane to its default pitch row; the 20 given in the pitch test
    // moves it to a finer one.
    explicit fake_dem(std::function<double(const latlon &)> height, double precision = -1.0)
        : height(std::move(height)), precision(precision)
    {
    }
    // Reports through the flag that the pane has deleted its provider. The flag is written from
    // the destructor, so the variable behind it has to outlive the pane; null means that the test
    // doesn't ask.
    ~fake_dem() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    double get_elevation(const latlon &p) const override
    {
        // Counted before the height function runs, so a function that reads the counter sees the
        // current call included: 100 during the hundredth lookup. The counter is mutable because
        // the interface makes this method const. Raw lookups are not counted.
        ++lookups;
        return height(p);
    }
    double get_elevation_raw(const latlon &p) const override { return height(p); }
    bool contains(const latlon &) const override { return true; }
    latlon calc_origin(const latlon_range &) const override { return latlon(0, 0); }
    void set_dem_info(int level, category_id category) override { infos.push_back({level, category}); }
    double get_precision() const override { return precision; }

    std::function<double(const latlon &)> height;
    double precision;
    mutable int lookups = 0;
    std::vector<std::pair<int, int>> infos;
    bool *deleted = nullptr;
};

// A line along the equator from longitude 0: its geodesic length is the metres given.
latlon_line_t equator_line(double metres, int vertices = 2)
{
    // Needs at least two vertices, as the last step divides by vertices - 1. The product is a
    // double before that division, so nothing is truncated: 3000 m with three vertices gives
    // points at 0, 1500 and 3000 m.
    latlon_line_t line;
    for (int i = 0; i < vertices; ++i)
        line.push_back(latlon(0, metres / kEquatorRadius * i / (vertices - 1)));
    return line;
}

// Global because the message box handler is a plain function and can't carry a fixture pointer.
// SetUp empties the list and resets the answer, so that one test's boxes don't count in the next.
std::vector<std::wstring> g_boxes;
int g_box_answer = platform::IDOK;
int record_box(const wchar_t *text, unsigned)
{
    // A std::wstring can't be built from a null pointer, so a box without text is recorded as an
    // empty string and still counts as one box.
    g_boxes.emplace_back(text != nullptr ? text : L"");
    return g_box_answer;
}

class CrossSectionPane : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        g_boxes.clear();
        g_box_answer = platform::IDOK;
        // The earlier handler is kept before the assertion below can end SetUp, so TearDown has
        // the right one to put back even when the frame fails to open.
        previous_box = set_message_box_handler(record_box);
        module = add(L"sections");
        ASSERT_TRUE(open());
        // Set before a test makes its pane: the line and the marker are later expected to lie in
        // this very view.
        module->set_active_view(nullptr, intrusive_ptr<view3d>(globe.get()));
    }
    void TearDown() override
    {
        // The frame goes first and the handler after it, so a box raised while the frame closes is
        // still recorded by record_box.
        FrameTest::TearDown();
        set_message_box_handler(previous_box);
    }
    // Gives null when the window can't be created, and then deletes the pane itself. After a
    // successful Create the pane deletes itself with its window, so the tests call DestroyWindow
    // or leave it to the fixture, and don't delete it. The provider handed in goes with the pane.
    CORVACrossSectionPane *make(const latlon_line_t &line, IORVADemMgr *dem,
                                const intrusive_ptr<CORVAPropertyItemImpl> &item = {})
    {
        auto *pane = new CORVACrossSectionPane(*module, line, dem, item);
        if (!pane->Create(L"Cross section", &module->default_image_list(), 13))
        {
            delete pane;
            return nullptr;
        }
        // A fixed size keeps the scale from distance to pixels the same from run to run, which the
        // click and label tests depend on. The pump then delivers the pending messages, so the
        // profile is sampled when the caller gets the pane.
        pane->SetWindowPos(nullptr, 0, 0, 760, 330, platform::SWP_NOZORDER | platform::SWP_NOMOVE);
        pump();
        return pane;
    }
    // The pane must hold an item of this type. The reference is into the pane's own item, so it's
    // good for as long as the pane keeps that item.
    static CORVACrossSectionPropertyImpl &item_of(CORVACrossSectionPane *pane)
    {
        return *dynamic_cast<CORVACrossSectionPropertyImpl *>(pane->PropertyItem().get());
    }
    void click(CORVACrossSectionPane *pane, double distance, double elevation)
    {
        // The distance is in the axis unit, metres or kilometres, and not in metres throughout. A
        // mouse message carries y in the upper 16 bits and x in the lower; the mask on x keeps a
        // negative value out of y's half. For x 300 and y 40 the parameter is 40 * 65536 + 300 =
        // 2621740.
        const int x = pane->x_axis().g2p(distance), y = pane->y_axis().g2p(elevation);
        table.send(
            pane->GraphCtrl().m_hWnd, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
            static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
        // The button is no longer down when its release is reported, hence 0 where the press has
        // MK_LBUTTON. Both come at the same point, which makes a click and not a drag.
        table.send(
            pane->GraphCtrl().m_hWnd, platform::WM_LBUTTONUP, 0,
            static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
    }
    // The top of the elevation axis, where no series lies.
    static double high_above(CORVACrossSectionPane *pane)
    {
        // The axis returns its range and pitch together through references; the pitch is not used
        // here. Nine tenths of the range stays inside the plot instead of on its upper edge.
        double range = 0, pitch = 0;
        pane->y_axis().get_range(range, pitch);
        return pane->y_axis().get_origin() + range * 0.9;
    }

    test_module *module = nullptr;
    intrusive_ptr<ui_test::recording_view3d> globe{new ui_test::recording_view3d};
    message_box_handler previous_box = nullptr;
};

// Rises from 100 m at the start to 300 m at the end of a line of that many metres on the equator.
std::function<double(const latlon &)> rising(double metres)
{
    // The length is captured by value, since the function outlives this call. Halfway along, the
    // longitude times the radius is metres / 2, which gives 100 + 200 * 0.5 = 200 m. Nothing is
    // clamped, so a position beyond the line's end gives more than 300 m.
    return [metres](const latlon &p) { return 100.0 + 200.0 * p.longitude * kEquatorRadius / metres; };
}

TEST_F(CrossSectionPane, TheLineLengthChoosesTheDistanceUnitAndPitch)
{
    const struct
    {
        double metres;
        const wchar_t *unit;
        // The range is the scaled length rounded up: 29990 m * 0.001 = 29.99 km becomes 30. In
        // these cases the pitch is a twelfth of it, as 3000 / 250 = 12 and 30 / 2.5 = 12.
        double scale, range, pitch;
    } cases[] = {{2999, L"m", 1.0, 3000, 250}, {29990, L"km", 0.001, 30, 2.5}, {2900, L"m", 1.0, 3000, 250}};
    for (const auto &c : cases)
    {
        CORVACrossSectionPane *pane = make(equator_line(c.metres), new fake_dem(rising(c.metres)));
        ASSERT_NE(pane, nullptr);
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(std::wstring(pane->x_axis().get_unit()), c.unit);
        EXPECT_EQ(pane->distance_scale(), c.scale);
        double range = 0, pitch = 0;
        pane->x_axis().get_range(range, pitch);
        EXPECT_NEAR(range, c.range, 1e-9);
        EXPECT_NEAR(pitch, c.pitch, 1e-9);
        EXPECT_EQ(pane->x_axis().get_origin(), 0);
        EXPECT_EQ(std::wstring(pane->y_axis().get_unit()), L"m");
        // The profile ends at the line's end, at its geodesic length.
        ASSERT_GT(pane->elevation_graph().count(), 2u);
        // The index is count - 1 on an unsigned count, so the assertion above has to rule out an
        // empty profile first.
        const point_2<double> last = pane->elevation_graph()[pane->elevation_graph().count() - 1];
        EXPECT_NEAR(last.x, c.metres * c.scale, 1e-6 * c.metres * c.scale);
        EXPECT_NEAR(last.y, 300, 1e-6);
        pane->DestroyWindow();
    }
}

TEST_F(CrossSectionPane, APitchRowSamplesTheLineAndLongLinesLimitThePitchChoices)
{
    const struct
    {
        double metres;
        double precision;
        int row;                  // the row sampled
        // A higher row is a finer pitch. Where the limit bites, the count is the chosen row plus
        // one, so that row is the last and finest on offer: row 4 gives 5 choices, row 7 gives 8.
        int limit_count;          // the choices offered
        // The pitch is stepped along the arcs, which are slightly shorter than the geodesic
        // length, so a long line gets fewer samples than plain division suggests: 2,000,000 / 250
        // is 8,000, but 7,991 are expected.
        size_t samples;           // about; the end sample included
        std::pair<int, int> info; // level and category handed to the provider
    } cases[] = {
        {20000, -1, 6, 10, 401, {12, 0}},    // 50 m: about 400 samples and the end
        {2000000, -1, 4, 5, 7991, {10, 0}},  // 100 m would need 20,000 samples: 250 m
        {20000, 20, 7, 10, 800, {13, 1}},    // a provider of 20 m starts at 25 m
        {2000000, 20, 7, 8, 79898, {13, 1}}, // its precision lifts the limit
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.metres);
        SCOPED_TRACE(c.precision);
        // The pointer stays usable for the checks below because the pane keeps the provider until
        // DestroyWindow at the end of the pass.
        auto *dem = new fake_dem(rising(c.metres), c.precision);
        CORVACrossSectionPane *pane = make(equator_line(c.metres), dem);
        ASSERT_NE(pane, nullptr);
        CORVACrossSectionPropertyImpl &item = item_of(pane);
        EXPECT_EQ(*item.data_pitch(), c.row);
        EXPECT_EQ(item.data_pitch().GetLimitCount(), c.limit_count);
        // One call per pane is expected, and the assertion also guards the access to the first
        // entry.
        ASSERT_EQ(dem->infos.size(), 1u);
        EXPECT_EQ(dem->infos[0], c.info);
        const size_t n = pane->elevation_graph().count();
        EXPECT_NEAR(static_cast<double>(n), static_cast<double>(c.samples), 2.0);
        EXPECT_EQ(pane->samples().size(), n);
        // One lookup for each point of the profile, the end sample included: a sample fetched
        // twice would show here.
        EXPECT_EQ(dem->lookups, static_cast<int>(n));
        // Distances grow along the profile, one pitch apart in geodesic terms.
        const double pitch = CORVACrossSectionPane::kPitches[c.row].pitch * pane->distance_scale();
        // Samples lie one pitch apart on the arc polyline, but the distances are stretched so that
        // the profile ends at the geodesic length. The expected step is therefore the pitch times
        // geodesic length over polyline length.
        const double geodesic_step = pitch * c.metres / polyline_length(pane->arc_points());
        EXPECT_NEAR(pane->elevation_graph()[1].x - pane->elevation_graph()[0].x, geodesic_step,
                    geodesic_step * 1e-6);
        for (size_t i = 1; i < n; ++i)
            ASSERT_GE(pane->elevation_graph()[i].x, pane->elevation_graph()[i - 1].x) << i;
        // Scrolling ends at the line's own length, not at the rounded range of the axis.
        double low = 0, high = 0;
        pane->x_axis().get_scroll_range(low, high);
        EXPECT_NEAR(high, c.metres * pane->distance_scale(), c.metres * pane->distance_scale() * 1e-6);
        pane->DestroyWindow();
    }
}

TEST_F(CrossSectionPane, ArcsKeepCloseVerticesAndFollowLongSegmentsDegreeByDegree)
{
    latlon_line_t line = equator_line(3000);
    // The line now has vertices at 0, 5 and 3000 m, so two segments. The middle vertex is the end
    // of one and the start of the other and appears twice, which makes four points and not three.
    line.insert(line.begin() + 1, latlon(0, line[0].longitude + 5.0 / kEquatorRadius));
    CORVACrossSectionPane *pane = make(line, new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    // Each segment gives its two ends; the 5 m one nothing between them.
    EXPECT_EQ(pane->arc_points().size(), 4u);
    pane->DestroyWindow();

    // Ten degrees of the equator: the start, about one point a degree, the end.
    latlon_line_t long_line{latlon(0, 0), latlon(0, 10 * M_PI / 180)};
    pane = make(long_line, new fake_dem([](const latlon &) { return 0.0; }));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->arc_points().size(), 11u);
    for (const point_3<double> &p : pane->arc_points())
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), CORVACrossSectionPane::kSphereRadius, 1e-6);
    // Straight chords cut inside the arc. At one degree apart the loss is about 0.01745² / 24, or
    // 1 part in 79,000, so the sum comes out slightly short and the tolerance is wide.
    EXPECT_NEAR(polyline_length(pane->arc_points()), CORVACrossSectionPane::kSphereRadius * 10 * M_PI / 180,
                100);
    pane->DestroyWindow();
}

// Across the valley sample from south to north (2.9 km): the distance labels stand apart by at
// least a space and at even steps, the first at 0. The labels are found on the chart's pixels:
// columns of dark pixels in the band under the axis, runs closer than 3 pixels joined.
TEST_F(CrossSectionPane, TheValleysDistanceLabelsStandApartAtEvenSteps)
{
    using namespace valley_model;
    // Half the valley's width is in metres and has to become degrees before it's added to the
    // western edge. The line takes radians, hence the factor kDegree below, and the provider
    // divides by it again because GroundAt takes degrees.
    const double middle = kWest + kWidth / 2 / kMetresPerDegreeX;
    const latlon_line_t line{latlon(kSouth * kDegree, middle * kDegree),
                             latlon(kNorth * kDegree, middle * kDegree)};
    CORVACrossSectionPane *pane =
        make(line, new fake_dem([](const latlon &p)
                                { return GroundAt(p.longitude / kDegree, p.latitude / kDegree); }));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(std::wstring(pane->x_axis().get_unit()), L"m");
    write_window_png(table, pane->m_hWnd, "CrossSectionPane.valley");
    HWND chart = pane->GraphCtrl().m_hWnd;
    // Paints what is still pending, so that the pixels read below show the finished chart.
    table.update_window(chart);
    RECT area{};
    table.client_rect(chart, area);
    platform::ui::CDC source;
    ASSERT_TRUE(source.CreateWindowDC(chart));
    // Dark means that the three channels are all below 110. One high channel is enough to rule a
    // pixel out, so a strong green such as 19, 236, 19 doesn't pass for text.
    const auto dark = [&](int x, int y)
    {
        const COLORREF c = source.GetPixel(x, y);
        return platform::ui::GetRValue(c) < 110 && platform::ui::GetGValue(c) < 110 &&
               platform::ui::GetBValue(c) < 110;
    };
    const int axis_y = pane->y_axis().g2p(pane->y_axis().get_origin());
    // The label band: the first rows under the axis with more dark pixels than the ticks give.
    int band_top = -1, band_bottom = -1;
    // Rows count downwards, so the search starts just under the axis and covers at most 39 rows.
    // The band opens at the first row with 30 dark pixels and closes at the next row with fewer;
    // the bottom is that row, outside the band. A band still open when the search ends leaves the
    // bottom at -1 and fails the assertion.
    for (int y = axis_y + 1; y < std::min<int>(area.bottom, axis_y + 40); ++y)
    {
        int n = 0;
        for (int x = 0; x < area.right; ++x)
            n += dark(x, y);
        if (n >= 30 && band_top < 0)
            band_top = y;
        if (n < 30 && band_top >= 0)
        {
            band_bottom = y;
            break;
        }
    }
    ASSERT_GT(band_top, 0);
    ASSERT_GT(band_bottom, band_top);
    // Both columns belong to the run.
    struct run
    {
        int left, right;
    };
    std::vector<run> labels;
    for (int x = 0; x < area.right; ++x)
    {
        bool any = false;
        for (int y = band_top; y < band_bottom && !any; ++y)
            any = dark(x, y);
        if (!any)
            continue;
        // With the last dark column at 100, one at 103 still extends the run and one at 104 starts
        // a new label. This joins the digits of one number. Labels that nearly touch would melt
        // into one run and upset the even steps checked below.
        if (!labels.empty() && x - labels.back().right <= 3)
            labels.back().right = x;
        else
            labels.push_back({x, x});
    }
    // The code below reads the first two labels for the step, and needs more of them to compare it
    // with.
    ASSERT_GE(labels.size(), 4u);
    // Integer halves round down, and digits differ in width, so centres are compared with a
    // tolerance of 2 pixels.
    const auto centre = [](const run &r) { return (r.left + r.right) / 2; };
    EXPECT_NEAR(centre(labels[0]), pane->x_axis().g2p(0), 2);
    const int step = centre(labels[1]) - centre(labels[0]);
    for (size_t i = 1; i < labels.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(labels[i].left - labels[i - 1].right, 4) << "a space between two labels";
        EXPECT_NEAR(centre(labels[i]) - centre(labels[i - 1]), step, 2) << "even steps";
    }
}

TEST_F(CrossSectionPane, TheElevationAxisReachesSeaLevelOrHugsTheData)
{
    CORVACrossSectionPane *pane = make(equator_line(3000), new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    double range = 0, pitch = 0;
    pane->y_axis().get_range(range, pitch);
    EXPECT_EQ(pane->y_axis().get_origin(), 0) << "labelAll keeps sea level";
    // The data span 200 m, of which 5 % is 10 m; with the extra metre the axis has to reach 311 m.
    EXPECT_GE(range, 300 + 10 + 1);
    write_window_png(table, pane->m_hWnd, "CrossSectionPane.all");

    CORVACrossSectionPropertyImpl &item = item_of(pane);
    *item.elevation_range() = 1;
    // Writing the value alone doesn't reach the pane. The exchange names the edited value, and
    // OnPropAfterEdit uses it to find out what to apply.
    CORVAPropertyExchange px(&item.elevation_range());
    item.OnPropAfterEdit(px);
    pane->y_axis().get_range(range, pitch);
    const double origin = pane->y_axis().get_origin();
    // 100 to 300 m with 5 % and 1 m beyond each end, rounded outward to the pitch.
    EXPECT_GT(origin, 0);
    EXPECT_LE(origin, 100 - 10 - 1);
    EXPECT_GE(origin + range, 300 + 10 + 1);
    // From 89 to 311 m takes at least 222 m, which leaves room for rounding to the pitch. An axis
    // still starting at sea level would need 311 m and fail here.
    EXPECT_LT(range, 300);
    write_window_png(table, pane->m_hWnd, "CrossSectionPane.fit");

    // Below sea level everywhere: labelAll ends the axis at 0.
    CORVACrossSectionPane *deep =
        make(equator_line(3000), new fake_dem([](const latlon &) { return -50.0; }));
    ASSERT_NE(deep, nullptr);
    deep->y_axis().get_range(range, pitch);
    EXPECT_EQ(deep->y_axis().get_origin() + range, 0);
    // Constant data have no span, so the 5 % adds nothing and the one metre alone takes the axis
    // down to -51 m.
    EXPECT_LE(deep->y_axis().get_origin(), -51);
}

TEST_F(CrossSectionPane, AClickPutsTheMarkerOnTheChartAndTheGlobeAndBeyondTheEndAtTheEnd)
{
    const double metres = 2900;
    CORVACrossSectionPane *pane = make(equator_line(metres), new fake_dem(rising(metres)));
    ASSERT_NE(pane, nullptr);
    click(pane, 1450, high_above(pane));
    ASSERT_EQ(pane->marker_graph().count(), 2u);
    // The pane is 760 pixels wide and the axis covers 3000 m, so a pixel stands for about 4 m or
    // more and the click can't be matched exactly.
    EXPECT_NEAR(pane->marker_graph()[0].x, 1450, 10) << "within a pixel of the click";
    // The ends lie at the limits of double, so the marker crosses the whole height of the chart
    // whatever range the elevation axis has.
    EXPECT_EQ(pane->marker_graph()[0].y, -std::numeric_limits<double>::max());
    EXPECT_EQ(pane->marker_graph()[1].y, std::numeric_limits<double>::max());
    gls_point &marker = pane->marker_point();
    ASSERT_NE(marker.impl(), nullptr);
    EXPECT_EQ(marker.impl()->view.get(), globe.get());
    // The line starts at longitude 0 and the axis is in metres, so the marker's longitude times
    // the radius can be compared directly with its place on the chart.
    EXPECT_NEAR(marker.get_point().longitude * kEquatorRadius, pane->marker_graph()[0].x, 10);
    shape_marker_style style;
    ASSERT_TRUE(marker.get_style(style));
    EXPECT_EQ(style.type, point_marker_square);
    EXPECT_EQ(style.size, 8);
    // The style holds the rounded decimals. 128 / 255 is 0.5019608, further from 0.50196 than the
    // four units in the last place that this comparison allows.
    EXPECT_FLOAT_EQ(style.fill.g, 0.50196f);
    EXPECT_FLOAT_EQ(style.outline.a, 0.75294f);
    write_window_png(table, pane->m_hWnd, "CrossSectionPane.marker");

    // The axis runs to 3000 m: a click at 2990 m stops at the line's end.
    click(pane, 2990, high_above(pane));
    ASSERT_EQ(pane->marker_graph().count(), 2u);
    // A tolerance far below a pixel shows that the marker was put on the line's end itself and not
    // merely near it.
    EXPECT_NEAR(pane->marker_graph()[0].x, metres, 1e-6);
    EXPECT_NEAR(marker.get_point().longitude, pane->line().back().longitude, 1e-9);
}

TEST_F(CrossSectionPane, TheLineOnTheGlobeFollowsThePaneAndTheProviderGoesWithIt)
{
    bool deleted = false;
    auto *dem = new fake_dem(rising(3000));
    dem->deleted = &deleted;
    CORVACrossSectionPane *pane = make(equator_line(3000), dem);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->dem_mgr(), dem);
    gls_polyline &line = pane->line_shape();
    ASSERT_NE(line.impl(), nullptr);
    EXPECT_EQ(line.impl()->view.get(), globe.get());
    EXPECT_EQ(line.get_width(), 3);
    color_4<float> colour;
    ASSERT_TRUE(line.get_color(colour));
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_NEAR(colour.g, 128 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    // The marker needs a click before it exists on the globe, so that hiding the pane has both
    // shapes to hide.
    click(pane, 1000, high_above(pane));
    EXPECT_TRUE(line.is_visible());
    EXPECT_TRUE(pane->marker_point().is_visible());

    pane->ShowWindow(platform::SW_HIDE);
    EXPECT_FALSE(line.is_visible());
    EXPECT_FALSE(pane->marker_point().is_visible());
    pane->ShowWindow(platform::SW_SHOW);
    EXPECT_TRUE(line.is_visible());

    pane->DestroyWindow();
    pump();
    EXPECT_TRUE(deleted) << "the pane owns its provider";

    // Without a provider the pane makes the standard one.
    CORVACrossSectionPane *standard = make(equator_line(3000), nullptr);
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(dynamic_cast<CORVAStdDemMgr *>(standard->dem_mgr()), nullptr);
    EXPECT_EQ(*item_of(standard).data_pitch(), 6) << "no precision known: the default row";
}

TEST_F(CrossSectionPane, NothingSampledSaysSo)
{
    // One vertex makes no segment, so there is nothing to sample. The pane is still created, with
    // an empty profile, and reports it in a single box.
    latlon_line_t single{latlon(0, 0)};
    CORVACrossSectionPane *pane = make(single, new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->elevation_graph().count(), 0u);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], std::wstring(view_resource_mgr().getString(216).GetString()));
    EXPECT_EQ(pane->display(6), 0);
}

TEST_F(CrossSectionPane, ACancelKeepsTheSamplesSoFarAndStillEndsAtTheLineEnd)
{
    // At the hundredth lookup the user presses Cancel in the progress window and agrees to stop.
    auto *dem = new fake_dem(rising(20000));
    window_table *screen = &table;
    // The old function is copied out before it's replaced. Calling dem->height from inside the new
    // one would call itself without end.
    const auto inner = dem->height;
    dem->height = [dem, screen, inner](const latlon &p)
    {
        // The counter goes up once per lookup, so the equality holds a single time and Cancel is
        // posted once. The progress window is recognised by its control 3039. Posting lets the
        // lookup return first; the sampling deals with the message when it next looks at its
        // queue.
        if (dem->lookups == 100)
            for (HWND w : screen->top_level_windows())
                if (CWnd *window = CWnd::FromHandle(w);
                    window != nullptr && window->GetDlgItemHandle(3039) != nullptr)
                    window->PostMessage(platform::WM_COMMAND, platform::IDCANCEL, 0);
        return inner(p);
    };
    // Has to be set before make(), which samples the whole line before it returns.
    g_box_answer = platform::IDYES;
    CORVACrossSectionPane *pane = make(equator_line(20000), dem);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(g_boxes.size(), 1u) << "only the question whether to stop";
    const size_t n = pane->elevation_graph().count();
    // A hundred lookups and the end sample make 101 points. Up to two more may be taken before the
    // posted message is handled.
    EXPECT_GE(n, 101u);
    EXPECT_LE(n, 103u);
    const point_2<double> last = pane->elevation_graph()[n - 1];
    EXPECT_NEAR(last.x, 20.0, 1e-6) << "the end sample at the line's length";
    EXPECT_NEAR(last.y, 300, 1e-6);
}

TEST_F(CrossSectionPane, TheOutputPaneIsOwnedByTheFrameOnceRegistered)
{
    bool deleted = false;
    auto *dem = new fake_dem(rising(3000));
    dem->deleted = &deleted;
    CORVACrossSectionPane *pane = make(equator_line(3000), dem);
    ASSERT_NE(pane, nullptr);
    IORVAOutputPane *output = pane;
    EXPECT_EQ(output->GetPane(), pane);
    EXPECT_TRUE(output->QueryClosePane());
    EXPECT_EQ(pane->LayoutInfo(), 2);
    ASSERT_TRUE(frame->RegisterOutputPane(pane));
    EXPECT_EQ(frame->find_output_pane(pane), output);
    write_window_png(table, frame->m_hWnd, "CrossSectionPane.frame");
    ASSERT_TRUE(frame->CloseOutputPane(pane));
    pump();
    EXPECT_TRUE(deleted) << "closing destroyed the pane, which deleted itself";
    EXPECT_EQ(frame->find_output_pane(pane), nullptr);
}

TEST_F(CrossSectionPane, TheIdleUpdateLeavesThePrintButtonUsable)
{
    CORVACrossSectionPane *pane = make(equator_line(3000), new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    // Nothing routes an update of the print button: it must not be greyed for want of a handler.
    table.send(pane->m_hWnd, platform::WM_IDLEUPDATECMDUI, 1, 0);
    pane->OnUpdateCmdUI(frame.get(), true);
    EXPECT_TRUE(table.is_enabled(pane->client()->GetDlgItemHandle(3121)));
    // The same flag given straight to the dialog's controls greys a button without a handler, so
    // the check above passes because the pane doesn't hand the flag on. This comes last, as it
    // leaves the button disabled.
    pane->client()->UpdateDialogControls(frame.get(), true);
    EXPECT_FALSE(table.is_enabled(pane->client()->GetDlgItemHandle(3121))) << "what the forced flag prevents";
    // Bound by the data exchange.
    EXPECT_NE(pane->GraphCtrl().m_hWnd, nullptr);
    EXPECT_NE(pane->PropertyCtrl().m_hWnd, nullptr);
}

TEST_F(CrossSectionPane, TheAxisMenuIsTheLibrarysPopupWithTheUIManagersCommands)
{
    auto *ui = new CORVAUIManagerImpl(mgr);
    mgr.add_ui_manager(ui, ui);
    ui->OnLoadModule();
    // Looked up once the manager is registered and loaded. The ids are taken from the command
    // infos, so the test doesn't depend on how they are numbered.
    const ORVACommandInfo *set = mgr.FindCommandInfo(ui, L"graph.setAxisRange");
    const ORVACommandInfo *reset = mgr.FindCommandInfo(ui, L"graph.resetAxisRange");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(reset, nullptr);
    CORVACrossSectionPane *pane = make(equator_line(3000), new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    gobject_axis &y = pane->y_axis();
    y.enable_edit_range(true);
    std::vector<unsigned> ids;
    std::vector<std::wstring> captions;
    // Starts as true so that the check below fails if the menu is never shown.
    bool reset_grayed = true;
    const unsigned answer = reset->id;
    // The function stands in for the user: it receives the finished menu, notes its entries and
    // returns the chosen id. It holds references to locals of this test, so the previous one must
    // be put back before they go.
    const platform::ui::popup_menu_answer previous = platform::ui::set_popup_menu_answer(
        [&](platform::HMENU menu, POINT, HWND)
        {
            for (int i = 0; i < platform::ui::GetMenuItemCount(menu); ++i)
            {
                ids.push_back(platform::ui::GetMenuItemID(menu, i));
                wchar_t text[64] = {};
                platform::ui::GetMenuStringW(menu, static_cast<unsigned>(i), text, 64,
                                             platform::MF_BYPOSITION);
                captions.emplace_back(text);
            }
            reset_grayed =
                (platform::ui::GetMenuState(menu, answer, platform::MF_BYCOMMAND) & platform::MF_GRAYED) != 0;
            return answer;
        });
    // Twelve pixels left of distance 0 is outside the plot, on the elevation axis, whose menu is
    // wanted; the click is at half its height.
    const int x = pane->x_axis().g2p(0) - 12;
    double range = 0, pitch = 0;
    y.get_range(range, pitch);
    const int at = y.g2p(y.get_origin() + range / 2);
    table.send(pane->GraphCtrl().m_hWnd, platform::WM_RBUTTONUP, 0,
               static_cast<LPARAM>((static_cast<uint32_t>(at) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
    platform::ui::set_popup_menu_answer(previous);
    EXPECT_EQ(ids, (std::vector<unsigned>{set->id, reset->id}));
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], L"&Set axis range...");
    EXPECT_FALSE(reset_grayed) << "the sampled range is not the default";
    EXPECT_EQ(y.get_origin(), y.get_default_origin());
    // Choosing the reset entry must bring back the default origin and range, so the range is read
    // again after the menu has closed.
    y.get_range(range, pitch);
    double default_range = 0, default_pitch = 0;
    y.get_default_range(default_range, default_pitch);
    EXPECT_EQ(range, default_range);
}

// ---- the property item ----

TEST(CrossSectionProperty, ANewItemHasItsDefaultsAndRows)
{
    CORVACrossSectionPropertyImpl item;
    EXPECT_EQ(std::wstring(item.TagName()), L"CrossSection");
    EXPECT_EQ(*item.data_pitch(), 6);
    EXPECT_EQ(*item.distance_range(), 0);
    EXPECT_EQ(*item.elevation_range(), 0);
    EXPECT_TRUE(*item.use_gradation());
    const shape_colour green = *item.fill_color();
    EXPECT_EQ((std::vector<int>{green.r, green.g, green.b, green.a}), (std::vector<int>{19, 236, 19, 255}));
    const shape_line_style line = *item.line_style();
    EXPECT_EQ((std::vector<int>{line.style, line.width, line.colour.r, line.colour.g, line.colour.b,
                                line.colour.a}),
              (std::vector<int>{0, 1, 0, 0, 0, 255}));
    // No limit is set until a pane works one out from its line.
    EXPECT_EQ(item.data_pitch().GetLimitCount(), -1);

    std::vector<std::wstring> names;
    // The map has no count; an entry with offset -1 ends it.
    for (const ORVA_PROPERTY_MAP_ENTRY *e = item.GetPropertyMap().entries; e->offset != -1; ++e)
        names.emplace_back(e->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"dataPitch", L"distanceRange", L"elevationRange",
                                                L"useGradation", L"fillColor", L"lineStyle"}));
    // A second item reads its own members through the same map.
    CORVACrossSectionPropertyImpl other;
    *other.data_pitch() = 3;
    // The map holds offsets and not addresses, so one map serves any number of items: its first
    // entry applied to this item must land on this item's own pitch.
    EXPECT_EQ(&other.ValueAt(other.GetPropertyMap().entries[0]), &other.data_pitch());
}

TEST(CrossSectionProperty, APitchLimitOfFiveOffersTheSixCoarsestPitches)
{
    load_view_texts();
    platform::ui::window_table table;
    ui_test::recording_site site;
    CORVACrossSectionPropertyImpl item;
    site.data = item.GetPropertyMap().entries[0].data;
    // The limit is a count, so the finest row offered is one less: a count of 6 offers rows 0 to
    // 5. Their texts run on from resource 196, which puts row 5 at 201.
    item.data_pitch().SetLimitCount(5 + 1);
    *item.data_pitch() = 5;
    // F4 opens the selector, and the recording site keeps what was opened for the cast below.
    ASSERT_TRUE(item.data_pitch().OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetCount(), 6);
    EXPECT_EQ(std::wstring(selector->GetText(0).GetString()),
              std::wstring(view_resource_mgr().getString(196).GetString()));
    EXPECT_EQ(std::wstring(selector->GetText(5).GetString()),
              std::wstring(view_resource_mgr().getString(201).GetString()));
    EXPECT_EQ(selector->GetCurSel(), 5);
    // A copy keeps the limit.
    CORVAPropertyGGPCombo copy(item.data_pitch());
    EXPECT_EQ(copy.GetLimitCount(), 6);
    // Closes the selector while the site, the item and the window table still exist; the temporary
    // window wrappers are dropped next, before the table goes.
    item.data_pitch().OnDeactivate(site, true);
    CWnd::DeleteTempMap();
}

TEST_F(CrossSectionPane, EditsOfTheItemReachThePane)
{
    CORVACrossSectionPane *pane = make(equator_line(3000), new fake_dem(rising(3000)));
    ASSERT_NE(pane, nullptr);
    CORVACrossSectionPropertyImpl &item = item_of(pane);
    EXPECT_EQ(item.pane(), pane);
    EXPECT_TRUE(pane->ground_fill().fill()->geographical_gradation);

    // A fill colour of its own switches the tint off, in the item and on the fill.
    *item.fill_color() = shape_colour{200, 40, 40, 255};
    CORVAPropertyExchange colour(&item.fill_color());
    item.OnPropAfterEdit(colour);
    EXPECT_FALSE(*item.use_gradation());
    EXPECT_FALSE(pane->ground_fill().fill()->geographical_gradation);
    EXPECT_EQ(pane->ground_fill().get_fill_style().colour.r, 200);
    // The outline of the ground takes the fill's colour too, not that of the item's line style,
    // which belongs to the profile.
    EXPECT_EQ(pane->ground_fill().get_line_style().colour.r, 200);
    write_window_png(table, pane->m_hWnd, "CrossSectionPane.colour");

    *item.line_style() = shape_line_style{0, 3, {0, 0, 255, 255}};
    CORVAPropertyExchange line(&item.line_style());
    item.OnPropAfterEdit(line);
    EXPECT_EQ(pane->elevation_graph().get_line_style().width, 3);

    // Another pitch samples again once the message comes.
    const size_t before = pane->elevation_graph().count();
    *item.data_pitch() = 4;
    CORVAPropertyExchange pitch(&item.data_pitch());
    item.OnPropAfterEdit(pitch);
    // The edit only posts a request to sample, so the old profile stays until the messages are
    // pumped.
    pump();
    EXPECT_LT(pane->elevation_graph().count(), before);
    // Row 4 is 250 m: 3000 / 250 = 12 steps and the end make 13 points, against about 61 at 50 m.
    EXPECT_NEAR(static_cast<double>(pane->elevation_graph().count()), 3000 / 250.0 + 1, 1.0);

    // Fitting the distance to the pane scrolls one pitch at a time.
    *item.distance_range() = 1;
    CORVAPropertyExchange fit(&item.distance_range());
    item.OnPropAfterEdit(fit);
    EXPECT_EQ(pane->x_axis().get_range_mode(), axis_range_scale);
    double low = 0, high = 0;
    pane->x_axis().get_scroll_range(low, high);
    EXPECT_NEAR(high, 3000, 1e-6);
    EXPECT_NEAR(pane->x_axis().get_pitch(), 25, 1e-9) << "a tenth of the 250 m that fills the pane";
}
} // namespace
