// The measuring tool on the flat ground of the recording view: distances and areas against the
// ellipsoid's analytical values, the rectangle frames, the labels and the guidance.
#include "tool_runner.h"

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/sphere.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/number_format.h>
#include <orva/ui/measure_controller.h>
#include <orva/ui/ui_manager.h>

#include <orva/path_conf.h>
#include <orva/ui/view_resources.h>

#include <platform/string_resources.h>
#include <platform/utf.h>

#include "shapes/label_impl.h"

#include <gtest/gtest.h>

#include <orva_test_paths.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace ORVA;
using tool_test::tool_fixture;
using M = CORVAMeasureController;

namespace
{
// GRS80's semi-major axis in metres, followed by its flattening. The analytical values below are
// worked out from these two numbers without calling CSpheroid, so they check the library's results
// independently.
constexpr double kGrs80A = 6378137.0;
constexpr double kGrs80F = 1 / 298.257222101;
constexpr double kDegree = latlon_pi / 180;

// The meridian arc from the equator, by Simpson's rule over the radius of curvature
// a (1 - e^2) / (1 - e^2 sin^2 phi)^(3/2).
double meridian_arc(double phi)
{
    // The squared first eccentricity follows from the flattening as e^2 = f (2 - f).
    const double e2 = kGrs80F * (2 - kGrs80F);
    // Simpson's rule needs an even number of intervals. The two ends weigh 1, odd inner nodes 4
    // and even ones 2, and the sum is scaled by h / 3; an odd n would give the last nodes the
    // wrong weights.
    const int n = 2000;
    const double h = phi / n;
    auto rho = [&](double p)
    { return kGrs80A * (1 - e2) / std::pow(1 - e2 * std::sin(p) * std::sin(p), 1.5); };
    double sum = rho(0) + rho(phi);
    for (int i = 1; i < n; ++i)
        sum += rho(i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// The ellipsoidal area of the zone between two parallels over a longitude span (authalic formula).
double zone_area(double phi0, double phi1, double dlon)
{
    const double e2 = kGrs80F * (2 - kGrs80F), e = std::sqrt(e2);
    // The squared semi-minor axis, a^2 (1 - e^2). It carries the factor 1 - e^2 that is left out
    // of q below, so the two must be changed together.
    const double b2 = kGrs80A * kGrs80A * (1 - e2);
    auto q = [&](double p)
    {
        const double s = std::sin(p);
        return s / (1 - e2 * s * s) + std::log((1 + e * s) / (1 - e * s)) / (2 * e);
    };
    // The result is positive only when phi1 is the more northern parallel, so a caller passes the
    // southern one first.
    return dlon * b2 * (q(phi1) - q(phi0)) / 2;
}

const gls_text_impl *label_of(const CORVADistanceInfo &d)
{
    // A label that was never made, or is already gone, has no impl and gives null here. The tests
    // read null as "no label".
    return static_cast<const gls_text_impl *>(d.label().impl());
}

class Measure : public tool_fixture
{
protected:
    Measure()
    {
        // Each text is simply the name of its message, so a test can compare guidance() with a
        // readable word whatever the user's language is.
        static const platform::string_resource texts[] = {
            {389, L"startPoint"},    {390, L"endPoint"},          {391, L"startPointOrEsc"},
            {392, L"nextPoint"},     {393, L"nextPointOrDblclk"}, {394, L"nextPointOrDblclkOrEnter"},
            {395, L"dblclkOrEnter"}, {396, L"rectStartPoint"},    {397, L"rectEndPoint"}};
        // The last argument is the number of entries in the table and has to grow with it.
        platform::add_string_resources(platform::module_of(&texts), texts, 9);
    }

    // A minimum of 0 is raised by the record itself, to 2 for an open line and 3 for a closed one;
    // a maximum of 0 stays 0 and sets no limit.
    std::unique_ptr<M::Info> make(int mode, bool closed, size_t minimum = 0, size_t maximum = 0)
    {
        return std::make_unique<M::Info>(module, mode, shape_line_style{}, color_4<float>{1, 1, 1, 1},
                                         color_4<float>{0, 0, 0, 1}, closed, minimum, maximum, false, 0.0, 1,
                                         0u);
    }
    void click(int x, int y)
    {
        // Press and release fall on the same pixel with no move between them. A test that needs
        // the rubber band sends its own move.
        press(x, y);
        release(x, y);
    }
    // The anchor the view gives a label at the position, to compare with a tool's label.
    point_3<double> anchor_at(const latlon &position)
    {
        // The probe goes through the same set_text call with the same view, so a comparison tests
        // only the geographic position a tool chose and not how the view turns it into an anchor.
        gls_text probe;
        probe.create();
        probe.set_text(view, position, L"x");
        return static_cast<const gls_text_impl *>(probe.impl())->primitive.anchor;
    }
};

bool near3(const point_3<double> &a, const point_3<double> &b, double tolerance)
{
    // The tolerance holds for each axis separately, not for the distance between the points.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}
} // namespace

TEST_F(Measure, SettingsCheckRaisesTheCountsAndAdjustsTheModeBits)
{
    // A closed shape needs at least 3 points and an open one 2, and a non-zero maximum is raised
    // to the minimum: closed with 0 and 2 becomes 3 and 3. Rectangles are barred for an open line
    // and for a maximum below their four corners, which is why closed with 3 and 4 keeps mode 0.
    // Bit 0x0800 is dropped from the closed record and kept in the open one.
    const struct
    {
        bool closed;
        size_t minimum, maximum;
        int mode;
        size_t want_min, want_max;
        int want_mode;
    } cases[] = {
        {true, 2, 0, 0, 3, 0, 0},
        {true, 0, 2, 0, 3, 3, M::mode_no_rect},
        {true, 4, 0, 0x0808, 4, 0, 0x0008},
        {true, 3, 4, 0, 3, 4, 0},
        {false, 0, 0, 0x0808, 2, 0, M::mode_no_rect | 0x0800},
        {false, 1, 1, 0, 2, 2, M::mode_no_rect},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.closed << " " << c.minimum << " " << c.maximum);
        auto info = make(c.mode, c.closed, c.minimum, c.maximum);
        EXPECT_EQ(info->minimum, c.want_min);
        EXPECT_EQ(info->maximum, c.want_max);
        EXPECT_EQ(info->mode, c.want_mode);
        EXPECT_EQ(info->index_map, nullptr);
    }
    const latlon_line_t initial{at(1, 1), at(2, 2)};
    // The constructor that takes a line sets the initial-points bit itself, although the mode
    // passed in is 0. An empty line, as in the second record, leaves it clear.
    M::Info with_line(module, 0, initial, shape_line_style{}, {1, 1, 1, 1}, {0, 0, 0, 1}, false, 0, 0, false,
                      0, 1, 0);
    EXPECT_EQ(with_line.mode & M::mode_initial_points, M::mode_initial_points);
    M::Info without(module, 0, latlon_line_t{}, shape_line_style{}, {1, 1, 1, 1}, {0, 0, 0, 1}, false, 0, 0,
                    false, 0, 1, 0);
    EXPECT_EQ(without.mode & M::mode_initial_points, 0);
}

TEST_F(Measure, OpenLineReportsTheEllipsoidsDistancesWithLabelsAndATotal)
{
    // Along the equator the geodesic is the equator, a * dlon; along a meridian the meridian arc.
    view->ground.origin = latlonalt(0, kLon0, 0);
    // A pixel is kScale radians, and y grows downwards, so a larger y is further south: (400, 300)
    // lies 300 * kScale below the equator. The arc is the same length on either side, so
    // meridian_arc can take the positive angle.
    auto eq = [](int x, int y) { return latlon(-y * kScale, kLon0 + x * kScale); };
    auto info = make(0, false);
    M tool(*info, true);
    run(tool);
    EXPECT_EQ(guidance(), L"startPoint");
    click(0, 0);
    EXPECT_EQ(guidance(), L"nextPointOrDblclk");
    click(400, 0);
    EXPECT_EQ(guidance(), L"nextPointOrDblclkOrEnter");
    move(400, 300, 0);
    click(400, 300);
    // The segments are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(info->segments.size(), 2u);
    const double along_equator = kGrs80A * 400 * kScale;
    const double along_meridian = meridian_arc(300 * kScale);
    EXPECT_NEAR(info->segments[0].distance(), along_equator, 1e-6);
    EXPECT_NEAR(info->segments[1].distance(), along_meridian, 1e-6);
    EXPECT_NEAR(info->calc_distance(), along_equator + along_meridian, 1e-6);
    // Exact equality, unlike the analytical checks above: the tool has to store the very number
    // that CSpheroid gives for the two clicked points.
    EXPECT_EQ(info->segments[1].distance(), CSpheroid::GRS80().GeodeticDistance(eq(400, 0), eq(400, 300)));

    // The label: the distance's text at the middle of the great circle on the 6,370 km sphere.
    const gls_text_impl *label = label_of(info->segments[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, std::wstring(format_distance(along_equator, true).GetString()));
    latlon middle(0, 0);
    sphere_3{{0, 0, 0}, 6370000.0}.point_along_great_circle(eq(0, 0), eq(400, 0), middle, 0.5);
    EXPECT_TRUE(near3(label->primitive.anchor, anchor_at(middle), 1e-6));

    // The running total follows the cursor at (x + 10, y - 10): the committed sum plus the rubber band.
    move(400, 400, 0);
    // The band runs from the last committed point at row 300 to the cursor at row 400, so its
    // length is the difference of two arcs measured from the equator. It isn't part of
    // calc_distance() until a click commits it.
    const double band = tool.current_segment().distance();
    EXPECT_NEAR(band, meridian_arc(400 * kScale) - along_meridian, 1e-6);
    const gls_text_impl *total = label_of(tool.running_total());
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text, std::wstring(format_distance(info->calc_distance() + band, true).GetString()));
    EXPECT_TRUE(near3(total->primitive.anchor, anchor_at(eq(410, 390)), 1e-6));

    // The double-click falls on the last committed point, so it ends the tool without adding one:
    // 3 points and 2 segments remain, and the rubber band to row 400 is dropped.
    send(platform::WM_LBUTTONDBLCLK, 0, platform::MAKELPARAM(400, 300));
    EXPECT_EQ(result, true);
    EXPECT_EQ(info->points.size(), 3u);
    EXPECT_EQ(info->segments.size(), 2u);
    EXPECT_EQ(tool.running_total().label().impl(), nullptr) << "the running labels go with the tool's end";
}

TEST_F(Measure, LabelBitsDropTheSegmentLabelsOrTheTotal)
{
    // Each bit is tried alone, and both labels are checked each time, so a bit that also removed
    // the other label would fail.
    for (int mode : {int(M::mode_no_labels), int(M::mode_no_total)})
    {
        SCOPED_TRACE(mode);
        auto info = make(mode, false);
        M tool(*info, true);
        run(tool);
        click(10, 10);
        click(100, 10);
        // One committed segment plus a moving end gives both kinds of label a reason to exist;
        // their absence can then only come from the mode bit.
        move(200, 10, 0);
        ASSERT_EQ(info->segments.size(), 1u);
        EXPECT_EQ(label_of(info->segments[0]) == nullptr, mode == M::mode_no_labels);
        EXPECT_EQ(label_of(tool.running_total()) == nullptr, mode == M::mode_no_total);
        key(platform::VK_ESCAPE);
    }
}

TEST_F(Measure, ClosedPolygonCommitsItsClosingSegmentAndGivesTheEllipsoidalArea)
{
    auto info = make(0, true);
    M tool(*info, true);
    run(tool);
    click(100, 100);
    click(100, 100);
    EXPECT_EQ(info->points.size(), 1u) << "repeating the last point adds nothing";
    click(500, 100);
    EXPECT_EQ(guidance(), L"nextPointOrDblclk");
    key(platform::VK_RETURN);
    // Enter with two points is refused and the tool goes on. The count is exactly one, so the
    // repeated click before it made no sound.
    EXPECT_EQ(beeps(), 1u) << "an area needs three points";
    click(500, 400);
    click(100, 400);
    key(platform::VK_RETURN);
    ASSERT_EQ(result, true);
    // Three segments come from the clicks and the fourth is added on Enter, from the last point
    // back to the first.
    ASSERT_EQ(info->segments.size(), 4u);
    EXPECT_EQ(info->segments[3].distance(), CSpheroid::GRS80().GeodeticDistance(at(100, 400), at(100, 100)));
    EXPECT_TRUE(info->line.is_close());
    // It starts as true, so the false expected below must have been written by the area calls.
    bool imprecise = true;
    const double area = info->calc_area(imprecise);
    EXPECT_EQ(area, CSpheroid::GRS80().GeodeticArea(info->points, &imprecise));
    EXPECT_FALSE(imprecise);
    // The ellipsoid's own area: the zone formula, within 0.01 % for edges this short (geodesics,
    // not parallels).
    const double zone = zone_area(at(0, 400).latitude, at(0, 100).latitude, 400 * kScale);
    EXPECT_NEAR(area, zone, zone * 1e-4);

    // A polygon that ends on its first point has no closing segment.
    auto again = make(0, true);
    M second(*again, true);
    run(second);
    // The first point is accepted again here because it doesn't directly follow itself. The ring
    // is then already closed, and its four clicks give three segments.
    for (auto [x, y] : {std::pair{100, 100}, {500, 100}, {300, 400}, {100, 100}})
        click(x, y);
    key(platform::VK_RETURN);
    ASSERT_EQ(result, true);
    EXPECT_EQ(again->segments.size(), 3u);
}

TEST_F(Measure, SimplePolygonBitRefusesTheFirstPointAgainWithABeep)
{
    auto info = make(M::mode_simple_polygon, true);
    M tool(*info, true);
    run(tool);
    click(100, 100);
    click(500, 100);
    click(300, 400);
    // The sounds add up over the test, so only the difference across the one click is compared.
    const size_t before = beeps();
    click(100, 100);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(info->points.size(), 3u);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
    // Two segments come from the clicks and one from closing the shape. The refused click left
    // neither a point nor a segment behind.
    EXPECT_EQ(info->segments.size(), 3u);
}

TEST_F(Measure, MeshRectanglesPutTheirCornersOnTheGridOfTheLevel)
{
    const struct
    {
        int level;
        double lat_step, lon_step; // degrees
    } levels[] = {{0x0100, 40.0 / 60, 1.0}, {0x0200, 5.0 / 60, 7.5 / 60}, {0x0300, 30.0 / 3600, 45.0 / 3600}};
    for (const auto &l : levels)
    {
        SCOPED_TRACE(l.level);
        // A point exactly half a step above a grid line goes up; a little less goes down.
        latlon half((10 + 0.5) * l.lat_step * kDegree, (100 + 0.5) * l.lon_step * kDegree);
        // At the first level the latitude is 10.5 * 40' = 7 degrees, which goes up to 11 * 40' = 7
        // degrees 20'; the longitude goes from 100.5 to 101 degrees.
        M::normalize_mic_mesh(half, l.level);
        EXPECT_NEAR(half.latitude / kDegree, 11 * l.lat_step, 1e-12);
        EXPECT_NEAR(half.longitude / kDegree, 101 * l.lon_step, 1e-12);
        latlon below((10 + 0.49) * l.lat_step * kDegree, -(100 + 0.49) * l.lon_step * kDegree);
        // The negative longitude shows that rounding is to the nearest line and not always
        // downwards: -100.49 steps become -100, where a plain floor would give -101.
        M::normalize_mic_mesh(below, l.level);
        EXPECT_NEAR(below.latitude / kDegree, 10 * l.lat_step, 1e-12);
        EXPECT_NEAR(below.longitude / kDegree, -100 * l.lon_step, 1e-12) << "the sign of the step";
    }
    latlon untouched(0.1234, 0.5678);
    // Level 0 names no grid, so the position has to come back exactly as it was.
    M::normalize_mic_mesh(untouched, 0);
    EXPECT_EQ(untouched, latlon(0.1234, 0.5678));

    // Driven by clicks: a level-3 rectangle whose corners lie on 30" x 45" lines.
    auto info = make(M::mode_mesh | 0x0300 | M::mode_rect_only, true);
    M tool(*info, true);
    run(tool);
    // The rectangle-only bit starts the tool in rectangle mode with no Ctrl key held.
    EXPECT_TRUE(tool.rect_mode());
    EXPECT_EQ(guidance(), L"rectStartPoint");
    click(100, 100);
    EXPECT_EQ(guidance(), L"rectEndPoint");
    click(500, 400);
    EXPECT_EQ(guidance(), L"dblclkOrEnter");
    key(platform::VK_RETURN);
    ASSERT_EQ(result, true);
    ASSERT_EQ(info->points.size(), 4u);
    ASSERT_EQ(info->segments.size(), 4u);
    for (const latlon &p : info->points)
    {
        // Each coordinate is turned from radians into seconds of arc and then into a count of grid
        // steps, 30 for latitude and 45 for longitude. A corner on the grid gives a whole number.
        const double lat = p.latitude / kDegree * 3600 / 30, lon = p.longitude / kDegree * 3600 / 45;
        EXPECT_NEAR(lat, std::round(lat), 1e-9);
        EXPECT_NEAR(lon, std::round(lon), 1e-9);
    }
    // A rectangle's first segment is compared with the edge between corners 0 and 3, not 0 and 1.
    // Code that pairs segments with points has to respect this order.
    EXPECT_EQ(info->segments[0].distance(),
              CSpheroid::GRS80().GeodeticDistance(info->points[0], info->points[3]));
}

TEST_F(Measure, UtmRectangleClampsTheMovingCornerAndRefusesAClickBeyond84Degrees)
{
    // y = 100 lies on 84 degrees.
    const double lat84 = 1.4660765716752369;
    view->ground.origin = latlonalt(lat84 + 100 * kScale, kLon0, 0);
    // The same mapping as the view's, written relative to the limit: row 50 lies 50 * kScale north
    // of 84 degrees and row 300 lies 200 * kScale south of it.
    auto here = [&](int x, int y) { return latlon(lat84 + (100 - y) * kScale, kLon0 + x * kScale); };
    auto info = make(M::mode_utm | M::mode_rect_only, true);
    M tool(*info, true);
    run(tool);
    click(100, 50);
    EXPECT_EQ(tool.corner_count(), 0) << "a click beyond 84 degrees is refused";
    click(100, 300);
    EXPECT_EQ(tool.corner_count(), 1);
    // The zone is chosen from the midpoint of the two corners. Plane coordinates from different
    // zones can't be subtracted, so every expected length here uses this one object.
    const CTmUTM utm(CTmUTM::NearestZone((here(100, 300) + here(400, 250)) * 0.5), false);
    const point_2<double> a = utm.bl2xy(here(100, 300));
    // The moving corner beyond the limit stands on it.
    move(400, 20, 0);
    // One corner is entered, yet the preview already has all four edges.
    ASSERT_EQ(info->segments.size(), 4u);
    // Only the latitude is held at the limit; the longitude still follows the cursor.
    const point_2<double> clamped = utm.bl2xy(latlon(lat84, here(400, 20).longitude));
    EXPECT_NEAR(info->segments[1].distance(), std::fabs(clamped.y - a.y), 1e-6);
    // The same position that a move clamps is refused as a click, so the corner count stays at 1
    // and the user can pick another place.
    click(400, 20);
    EXPECT_EQ(tool.corner_count(), 1) << "the refused corner";
    click(400, 250);
    ASSERT_EQ(tool.corner_count(), 2);
    // Four edges with the plane lengths of the zone.
    const point_2<double> b = utm.bl2xy(here(400, 250));
    ASSERT_EQ(info->segments.size(), 4u);
    // Segments 0 and 2 are the widths along x, 1 and 3 the heights along y. These are plane
    // lengths in the projection, not geodesics on the ellipsoid.
    EXPECT_NEAR(info->segments[0].distance(), std::fabs(b.x - a.x), 1e-6);
    EXPECT_NEAR(info->segments[2].distance(), std::fabs(b.x - a.x), 1e-6);
    EXPECT_NEAR(info->segments[1].distance(), std::fabs(b.y - a.y), 1e-6);
    EXPECT_NEAR(info->segments[3].distance(), std::fabs(b.y - a.y), 1e-6);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(Measure, RectangleModeFollowsCtrlAndIgnoresACornerOnTheSameLatitude)
{
    auto info = make(0, true);
    M tool(*info, true);
    run(tool);
    // The key's state and its message are set separately, both when it goes down and when it comes
    // up.
    table.set_key_state(platform::VK_CONTROL, true);
    key(platform::VK_CONTROL);
    EXPECT_TRUE(tool.rect_mode());
    click(100, 100);
    // Both clicks are on row 100, so the rectangle would have no height. The corner is ignored and
    // the tool keeps waiting for one on another row.
    click(300, 100);
    EXPECT_EQ(tool.corner_count(), 1) << "the same latitude";
    table.set_key_state(platform::VK_CONTROL, false);
    send(platform::WM_KEYUP, platform::VK_CONTROL, 0);
    EXPECT_TRUE(tool.rect_mode()) << "a corner was entered";
    click(300, 300);
    EXPECT_EQ(tool.corner_count(), 2);
    // Azimuthal rectangle: four corners with the geodesic edge lengths.
    ASSERT_EQ(info->points.size(), 4u);
    EXPECT_EQ(info->segments[1].distance(),
              CSpheroid::GRS80().GeodeticDistance(info->points[1], info->points[0]));
    // The two right presses take back both corners. Ctrl was released earlier, and with no corner
    // left nothing holds the rectangle mode any longer.
    mouse(platform::WM_RBUTTONDOWN, 200, 200);
    mouse(platform::WM_RBUTTONDOWN, 200, 200);
    EXPECT_EQ(tool.corner_count(), 0);
    EXPECT_FALSE(tool.rect_mode()) << "without Ctrl the tool goes back to lines";
    EXPECT_TRUE(info->points.empty());
    key(platform::VK_ESCAPE);

    // An open line has no area, and a maximum of 3 has no room for four corners. In both cases
    // even the rectangle-only bit has no effect, and set_rect_mode reports the refusal by
    // returning false.
    for (auto [closed, maximum] : {std::pair{false, size_t(0)}, {true, size_t(3)}})
    {
        auto none = make(M::mode_rect_only, closed, 0, maximum);
        M plain(*none, true);
        EXPECT_FALSE(plain.rect_mode());
        EXPECT_FALSE(plain.set_rect_mode(true));
    }
}

TEST_F(Measure, EscapeAsksTheHandlerUnlessForcedAndGuidanceFollowsTheCounts)
{
    // The handler now refuses to cancel, so an ordinary Escape must leave the tool running.
    may_cancel = false;
    for (int mode : {0, int(M::mode_force_escape)})
    {
        auto info = make(mode, false, 3, 4);
        M tool(*info, true);
        run(tool);
        // With a minimum of 3 and a maximum of 4 each click changes the prompt: after one point
        // only another can follow, after two a double-click can supply the third and finish, after
        // three Enter will do as well, and after four no further point is offered.
        click(10, 10);
        EXPECT_EQ(guidance(), L"nextPoint");
        click(20, 10);
        EXPECT_EQ(guidance(), L"nextPointOrDblclk");
        click(30, 10);
        EXPECT_EQ(guidance(), L"nextPointOrDblclkOrEnter");
        click(40, 10);
        EXPECT_EQ(guidance(), L"dblclkOrEnter");
        click(50, 10);
        EXPECT_EQ(info->points.size(), 4u) << "the maximum is reached";
        // Four steps back remove the four points; the refused fifth click left nothing to undo.
        key(platform::VK_BACK);
        key(platform::VK_BACK);
        key(platform::VK_BACK);
        key(platform::VK_BACK);
        EXPECT_EQ(guidance(), L"startPoint");
        key(platform::VK_ESCAPE);
        // Only the forced mode has ended at this point. In mode 0 the result is still empty, and
        // the extra Backspace below ends the tool.
        EXPECT_EQ(result.has_value(), mode != 0);
        if (!result)
            key(platform::VK_BACK); // nothing left: cancels without asking
        EXPECT_EQ(result, false);
    }
    auto two = make(0, false, 0, 2);
    M tool(*two, true);
    run(tool);
    click(10, 10);
    // With a maximum of 2 the second point is also the last, so the prompt asks for the end point
    // instead of a next one.
    EXPECT_EQ(guidance(), L"endPoint");
    may_cancel = true;
    key(platform::VK_ESCAPE);
    EXPECT_EQ(result, false);
}

TEST_F(Measure, OverviewMapMirrorsTheLineWhenAsked)
{
    auto *ui = new CORVAUIManagerImpl(modules);
    modules.add_ui_manager(ui, ui);
    CORVAIndexMapCtrl &map = ui->index_map_ctrl();
    // The map gets a line and the closed flag beforehand, so that clearing them, or leaving them
    // alone, can be seen.
    map.set_line(latlon_line_t{at(0, 0), at(1, 1)});
    map.set_line_close(true);
    {
        auto plain = make(0, true);
        EXPECT_EQ(plain->index_map, nullptr) << "without bit 0x0040";
    }
    // The record without the bit has been made and destroyed by now, and the map's two points are
    // untouched.
    EXPECT_EQ(map.line().size(), 2u);
    shape_line_style style;
    style.width = 3;
    M::Info info(module, M::mode_index_map, style, {1, 1, 1, 1}, {0, 0, 0, 1}, true, 0, 0, false, 0, 1, 0);
    ASSERT_EQ(info.index_map, &map);
    EXPECT_TRUE(map.line().empty()) << "emptied and opened at the start";
    // The polygon is a closed one, but the map's line stays open while points are entered; the
    // flag is set when the tool finishes.
    EXPECT_FALSE(map.flags() & CORVAIndexMapCtrl::kLineClosed);
    {
        M tool(info, true);
        run(tool);
        click(100, 100);
        click(300, 100);
        move(300, 300, 0);
        EXPECT_EQ(map.line(), (latlon_line_t{at(100, 100), at(300, 100), at(300, 300)}))
            << "with the moving end";
        click(300, 300);
        key(platform::VK_RETURN);
        ASSERT_EQ(result, true);
        // The moving end is gone and the first point isn't repeated: the closing edge is carried
        // by the flag alone.
        EXPECT_EQ(map.line(), info.points);
        EXPECT_TRUE(map.flags() & CORVAIndexMapCtrl::kLineClosed);
    }
    {
        // The copy points to the same map. Its end at the closing brace empties the line even
        // though the first record is still alive.
        M::Info copy(info);
        EXPECT_EQ(copy.index_map, &map);
    }
    EXPECT_TRUE(map.line().empty()) << "a record that goes empties the map's line";
}

// The text of a key as the language folder's "orvaview.res.xml" holds it.
std::wstring text_in_file(const std::string &file, const std::string &key)
{
    std::ifstream in(file, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for the exact opening tag, with id as its only attribute, and the text is
    // returned as it stands in the file, without resolving XML entities.
    const std::string open = "<string id=\"" + key + "\">";
    const size_t at = xml.find(open);
    // A missing key gives a text that names it, so the comparison fails with a readable message.
    if (at == std::string::npos)
        return L"(no " + platform::from_utf8(key) + L")";
    const size_t from = at + open.size();
    return platform::from_utf8(std::string_view(xml).substr(from, xml.find("</string>", from) - from));
}

// The tools' guidance reaches the panel from the library's own tables in the user's language, not
// from texts a test registers: every id the tools use, read against the language files.
TEST_F(Measure, GuidanceComesFromTheLibrarysTablesInTheUsersLanguage)
{
    const std::pair<unsigned, const char *> keys[] = {{289, "designateLocation"},
                                                      {290, "designateLocationOrEnter"},
                                                      {291, "enterToConfirmOrDelete"},
                                                      {292, "enterToConfirm"},
                                                      {387, "nextLocation"},
                                                      {388, "nextLocationOrEnter"},
                                                      {389, "startPoint"},
                                                      {390, "endPoint"},
                                                      {391, "startPointOrEsc"},
                                                      {392, "nextPoint"},
                                                      {393, "nextPointOrDblclk"},
                                                      {394, "nextPointOrDblclkOrEnter"},
                                                      {395, "dblclkOrEnter"},
                                                      {396, "rectStartPoint"},
                                                      {397, "rectEndPoint"}};
    // The start texts are written out here, so at least one prompt in each language is checked
    // without relying on text_in_file.
    const std::pair<const char *, const wchar_t *> languages[] = {{"ENG", L"Click the start point."},
                                                                  {"JPN", L"始点をクリックしてください。"}};
    for (const auto &[code, start_text] : languages)
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + code + "/";
        // The path is widened byte by byte, which is right only for ASCII characters.
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        // The tables of the language before are dropped first, so that the texts read below come
        // from the folder just set.
        view_resource_mgr().cleanup();
        ASSERT_TRUE(view_resource_mgr().initialize(nullptr)) << code;

        auto info = make(0, false);
        M tool(*info, true);
        run(tool);
        EXPECT_EQ(guidance(), start_text) << code;
        click(0, 0);
        EXPECT_EQ(guidance(), text_in_file(dir + "orvaview.res.xml", "nextPointOrDblclk")) << code;
        for (const auto &[id, key] : keys)
        {
            // The prompt is set directly by its id, which also reaches those that this line tool
            // doesn't show by itself.
            tool.set_guidance(id);
            const std::wstring expected = text_in_file(dir + "orvaview.res.xml", key);
            EXPECT_EQ(guidance(), expected) << code << " " << key;
            // The fixture registers the bare key names as texts for ids 389 to 397, so a prompt
            // equal to its key would mean that those were used instead of the language file.
            EXPECT_NE(guidance(), platform::from_utf8(key)) << code << " " << key;
        }
        key(platform::VK_ESCAPE);
    }
    // The other tests compare with the fixture's bare names, so the language tables must not
    // outlive this one.
    view_resource_mgr().cleanup();
}
