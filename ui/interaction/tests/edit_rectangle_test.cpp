// The rectangle edit tool on the flat ground of the recording view, driven by mouse and key
// messages through the handler manager, in each of its three frames.
#include "tool_runner.h"

#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/world_projections.h>
#include <orva/ui/edit_rectangle_controller.h>

#include "shapes/polyline_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ORVA;
using tool_test::tool_fixture;

namespace
{
// The protected steps, for the cases that place the pointer beyond the test view's ground.
class rect_probe : public CORVAEditRectangleController
{
public:
    using CORVAEditRectangleController::CORVAEditRectangleController;
    using CORVAEditRectangleController::UpdateRectangle;
};

constexpr double kSpanE = 1.5698587127158557e-10;
constexpr double kLat84 = 1.4660765716752369;

class EditRectangle : public tool_fixture
{
protected:
    // Edges at window x 100 (west) and 500 (east), y 400 (south) and 100 (north).
    static latlon_line_t three_points() { return latlon_line_t{at(100, 400), at(500, 100), at(300, 250)}; }

    std::unique_ptr<CORVAEditRectangleController::Info> make_info(int mode, const latlon_line_t &line,
                                                                  unsigned zone = 0)
    {
        return std::make_unique<CORVAEditRectangleController::Info>(module, mode, line, shape_line_style{}, 1,
                                                                    zone);
    }
};

bool same_rect(const rect_2<double> &a, const rect_2<double> &b, double tolerance)
{
    return std::fabs(a.left - b.left) <= tolerance && std::fabs(a.bottom - b.bottom) <= tolerance &&
           std::fabs(a.right - b.right) <= tolerance && std::fabs(a.top - b.top) <= tolerance;
}
} // namespace

TEST_F(EditRectangle, AnyLineGivesItsBoundsAndAWrittenRectangleReadsBackInEachFrame)
{
    const struct
    {
        int mode;
        double tolerance; // the frame's round trip through latitude and longitude
    } frames[] = {{1, 0.0}, {2, 1e-6}, {0, 1e-6}, {3, 0.0}};
    for (const auto &f : frames)
    {
        SCOPED_TRACE(f.mode);
        auto info = make_info(f.mode, three_points());
        rect_probe tool(*info);
        const rect_2<double> fitted = info->rect;
        switch (CORVAEditRectangleController::frame_of(f.mode))
        {
        case CORVAEditRectangleController::frame_geographic:
            EXPECT_EQ(fitted.left, at(100, 0).longitude);
            EXPECT_EQ(fitted.right, at(500, 0).longitude);
            EXPECT_EQ(fitted.bottom, at(0, 400).latitude);
            EXPECT_EQ(fitted.top, at(0, 100).latitude);
            break;
        case CORVAEditRectangleController::frame_zone:
        {
            const unsigned zone = CTmUTM::NearestZone(three_points().get_bounds().center());
            EXPECT_EQ(info->zone, zone) << "the chosen zone is stored";
            const CTmUTM utm(zone, false);
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            for (const latlon &p : three_points())
            {
                const point_2<double> xy = utm.bl2xy(p);
                x0 = std::min(x0, xy.x), x1 = std::max(x1, xy.x), y0 = std::min(y0, xy.y),
                y1 = std::max(y1, xy.y);
            }
            EXPECT_TRUE(same_rect(fitted, rect_2<double>{x0, y0, x1, y1}, 0.0));
            break;
        }
        case CORVAEditRectangleController::frame_azimuthal:
            EXPECT_EQ(info->centre, three_points().get_bounds().center());
            EXPECT_LT(fitted.left, fitted.right);
            EXPECT_LT(fitted.bottom, fitted.top);
            break;
        }

        // The tool writes its four corners; a tool on them reads the same rectangle.
        run(tool);
        ASSERT_EQ(info->line.size(), 4u);
        auto again = make_info(f.mode, info->line, info->zone);
        rect_probe reread(*again);
        EXPECT_TRUE(same_rect(again->rect, info->rect, f.tolerance))
            << again->rect.left - info->rect.left << " " << again->rect.right - info->rect.right;
        key(platform::VK_RETURN);
        EXPECT_EQ(result, true);
    }

    auto empty = make_info(1, latlon_line_t{});
    rect_probe none(*empty);
    EXPECT_TRUE(same_rect(empty->rect, rect_2<double>{0, 0, 0, 0}, 0.0));
}

TEST_F(EditRectangle, ZoneIsChosenByTheCornerThatComesBackNearer)
{
    // A tall rectangle written in zone 40 whose diagonals' middles fall in zones 40 and 39: only
    // zone 40 gives its second corner back.
    const CTmUTM utm40(40, false);
    const double x0 = 156900, x1 = 356900, y0 = 4000000, y1 = 6000000;
    ASSERT_EQ(CTmUTM::NearestZone(
                  (utm40.xy2bl(point_2<double>{x0, y0}) + utm40.xy2bl(point_2<double>{x1, y1})) * 0.5),
              40u);
    ASSERT_EQ(CTmUTM::NearestZone(
                  (utm40.xy2bl(point_2<double>{x1, y0}) + utm40.xy2bl(point_2<double>{x0, y1})) * 0.5),
              39u);
    const latlon_line_t line{utm40.xy2bl(point_2<double>{x0, y0}), utm40.xy2bl(point_2<double>{x1, y0}),
                             utm40.xy2bl(point_2<double>{x1, y1}), utm40.xy2bl(point_2<double>{x0, y1})};
    for (unsigned zone : {0u, 61u})
    {
        auto info = make_info(2, line, zone);
        rect_probe tool(*info);
        EXPECT_EQ(info->zone, 40u);
        EXPECT_TRUE(same_rect(info->rect, rect_2<double>{x0, y0, x1, y1}, 1e-3))
            << info->rect.left - x0 << " " << info->rect.top - y1;
    }
}

TEST_F(EditRectangle, DraggedEdgesStopShortOfTheOppositeEdgeInEachFrame)
{
    for (int mode : {1, 2, 0})
    {
        SCOPED_TRACE(mode);
        auto info = make_info(mode, three_points());
        rect_probe tool(*info);
        run(tool);
        const rect_2<double> before = info->rect;
        press(100, 250);
        EXPECT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::west);
        EXPECT_TRUE(view->captured);
        move(600, 250);
        const rect_2<double> &r = info->rect;
        if (mode == 1)
            EXPECT_EQ(r.left, r.right - kSpanE);
        else if (mode == 2)
            EXPECT_EQ(r.left, r.right - 0.001);
        else // re-centring turns the plane a little under the rectangle's height
            EXPECT_LT(r.right - r.left, 10.0);
        EXPECT_LT(r.left, r.right);
        if (mode != 0)
            EXPECT_EQ(r.right, before.right);
        release(600, 250);
        EXPECT_EQ(tool.hit().sides, 0u);
        EXPECT_FALSE(view->captured);

        // The south edge up past the north edge.
        drag(300, 400, 300, 20);
        if (mode == 1)
            EXPECT_EQ(r.bottom, r.top - kSpanE);
        else if (mode == 2)
            EXPECT_EQ(r.bottom, r.top - 0.001);
        EXPECT_LT(r.bottom, r.top);
        key(platform::VK_RETURN);
    }
}

TEST_F(EditRectangle, GeographicSpanStaysWithinHalfATurnAndTheWestEdgeWithinOneTurn)
{
    const struct
    {
        const char *name;
        double x0, x1;    // the rectangle before
        int grab_x;       // the window x of the grabbed edge
        double longitude; // where the edge is dragged
        double want_x0, want_x1;
    } cases[] = {
        // Westwards by 0.5 from a 3.0 wide rectangle: stopped at a span of pi.
        {"span", at(100, 0).longitude, at(100, 0).longitude + 3.0, 100, at(100, 0).longitude - 0.5,
         at(100, 0).longitude + 3.0 - latlon_pi, at(100, 0).longitude + 3.0},
        // The east edge across the 180-degree meridian keeps going east.
        {"east across", at(100, 0).longitude - 0.1, at(100, 0).longitude, 100, -latlon_pi + 0.01,
         at(100, 0).longitude - 0.1, latlon_pi + 0.01},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        auto info = make_info(1, three_points());
        rect_probe tool(*info);
        info->rect.left = c.x0;
        info->rect.right = c.x1;
        run(tool);
        press(c.grab_x, 250);
        ASSERT_NE(tool.hit().sides, 0u);
        EXPECT_TRUE(tool.UpdateRectangle(latlon(0.497, c.longitude)));
        EXPECT_NEAR(info->rect.left, c.want_x0, 1e-12);
        EXPECT_NEAR(info->rect.right, c.want_x1, 1e-12);
        EXPECT_LE(info->rect.right - info->rect.left, latlon_pi + 1e-15);
        release(c.grab_x, 250);
        key(platform::VK_RETURN);
    }

    // A west edge dragged past the meridian shifts both edges a whole turn back into (-pi, pi].
    view->ground.origin = latlonalt(kLat0, 3.1, 0);
    auto info = make_info(1, latlon_line_t{latlon(0.496, 3.101), latlon(0.499, 3.105)});
    rect_probe tool(*info);
    info->rect.right = latlon_pi + 0.05;
    run(tool);
    press(100, 250);
    ASSERT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::west);
    EXPECT_TRUE(tool.UpdateRectangle(latlon(0.497, -latlon_pi + 0.02)));
    EXPECT_GT(info->rect.left, -latlon_pi);
    EXPECT_LE(info->rect.left, latlon_pi);
    EXPECT_NEAR(info->rect.left, -latlon_pi + 0.02, 1e-12);
    EXPECT_NEAR(info->rect.right, -latlon_pi + 0.05, 1e-12);
    // Every handle is drawn within [-pi, pi].
    for (const latlon &h : info->handles.get_points())
        EXPECT_LE(std::fabs(h.longitude), latlon_pi);
    // The middle of the south edge lies between its corners, not on the far side of the globe.
    EXPECT_NEAR(info->handles.get_points()[4].longitude, -latlon_pi + 0.035, 1e-12);
    release(100, 250);
    key(platform::VK_RETURN);
}

TEST_F(EditRectangle, ZoneFrameClampsTheLatitudeAndRefusesWhatTheZoneCannotShow)
{
    auto info = make_info(2, three_points());
    rect_probe tool(*info);
    run(tool);
    const CTmUTM utm(info->zone, false);

    press(300, 100);
    ASSERT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::north);
    const double lon = at(300, 0).longitude;
    EXPECT_TRUE(tool.UpdateRectangle(latlon(1.5, lon)));
    EXPECT_EQ(info->rect.top, utm.bl2xy(latlon(kLat84, lon)).y);
    release(300, 100);

    // Far east of the central meridian the scale exceeds what the zone shows: nothing changes.
    press(500, 250);
    ASSERT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::east);
    const rect_2<double> before = info->rect;
    const latlon_line_t drawn = info->line;
    const size_t redraws = view->calls.size();
    EXPECT_FALSE(tool.UpdateRectangle(latlon(0.497, utm.Origin().longitude + 0.6)));
    EXPECT_TRUE(same_rect(info->rect, before, 0.0));
    EXPECT_EQ(info->line, drawn);
    EXPECT_EQ(view->calls.size(), redraws) << "the drawing stays as it was";
    release(500, 250);
    key(platform::VK_RETURN);
}

TEST_F(EditRectangle, SizingCursorTurnsWithTheCameraHeading)
{
    auto info = make_info(1, three_points());
    rect_probe tool(*info);
    run(tool);
    const int ns = 2024, we = 120, nesw = 2025, nwse = 2026, none = 116;
    const struct
    {
        double heading_deg;
        int x, y;
        int cursor;
    } cases[] = {
        {0, 500, 250, we},    {0, 300, 100, ns},   {0, 500, 100, nesw},  {0, 500, 400, nwse},
        {0, 100, 400, nesw},  {0, 300, 250, none}, {90, 500, 250, ns},   {90, 300, 100, we},
        {90, 500, 100, nwse}, {-90, 500, 250, ns}, {45, 500, 250, nwse}, {180, 100, 250, we},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.heading_deg << " at " << c.x << "," << c.y);
        camera_location location;
        location.pose.heading = c.heading_deg * latlon_pi / 180;
        view->camera[0] = location;
        EXPECT_EQ(cursor_at(c.x, c.y), c.cursor);
    }
    key(platform::VK_RETURN);
}

TEST_F(EditRectangle, ThinRectangleGivesWestAndSouthAndEnterWritesTheCornersInOrder)
{
    auto info = make_info(1, latlon_line_t{at(300, 250), at(303, 247)});
    rect_probe tool(*info);
    run(tool);
    press(301, 248);
    EXPECT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::west |
                                    CORVAEditRectangleController::HitTestInfo::south);
    move(290, 260);
    release(290, 260);
    const rect_2<double> r = info->rect;
    EXPECT_EQ(r.left, at(290, 0).longitude);
    EXPECT_EQ(r.bottom, at(0, 260).latitude);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
    EXPECT_EQ(info->line, (latlon_line_t{latlon(r.bottom, r.left), latlon(r.bottom, r.right),
                                         latlon(r.top, r.right), latlon(r.top, r.left)}));
}

TEST_F(EditRectangle, EscapeAsksTheHandlerFirstAndGuidanceIsEnterToConfirm)
{
    auto info = make_info(1, three_points());
    rect_probe tool(*info);
    may_cancel = false;
    run(tool);
    EXPECT_EQ(guidance(), L"enterToConfirm");
    key(platform::VK_ESCAPE);
    EXPECT_EQ(mgr.active_controller(), &tool) << "the handler refused";
    may_cancel = true;
    key(platform::VK_ESCAPE);
    EXPECT_EQ(result, false);
}

TEST_F(EditRectangle, EndingWhileTheViewScrollsStopsTheScrollTimer)
{
    auto info = make_info(1, three_points());
    auto tool = std::make_unique<rect_probe>(*info);
    run(*tool);
    press(100, 250);
    move(700, 250); // beyond the pane: the hook scrolls
    EXPECT_TRUE(tool->scroll_hook().is_scrolling());
    EXPECT_TRUE(table.has_timer(window, CORVAAutoScrollHook::kTimerId));
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
    tool.reset();
    EXPECT_FALSE(table.has_timer(window, CORVAAutoScrollHook::kTimerId));
}

TEST_F(EditRectangle, BothModeBitsAreGeographicWithTheZoneClamp)
{
    for (int mode : {1, 3})
    {
        SCOPED_TRACE(mode);
        auto info = make_info(mode, three_points());
        rect_probe tool(*info);
        run(tool);
        press(300, 100);
        ASSERT_EQ(tool.hit().sides, CORVAEditRectangleController::HitTestInfo::north);
        EXPECT_TRUE(tool.UpdateRectangle(latlon(1.5, at(300, 0).longitude)));
        EXPECT_EQ(info->rect.top, mode == 3 ? kLat84 : 1.5);
        release(300, 100);
        key(platform::VK_RETURN);
    }
}

// A latitude/longitude rectangle is drawn with its south and north edges along their parallels
// (the view joins points by great circles, which would bow towards the pole), so the middle
// handles and the edges the hit test grabs are where the user sees them, across 180 degrees too.
TEST_F(EditRectangle, GeographicEdgesAreDrawnAlongTheirParallelsThroughTheMiddleHandles)
{
    const rect_2<double> rects[] = {{0.9, 0.6, 1.7, 0.8}, {3.0, -0.7, 3.3, -0.5}};
    for (const rect_2<double> &r : rects)
    {
        auto info = make_info(1, latlon_line_t{latlon(r.bottom, r.left), latlon(r.top, r.right)});
        CORVAEditRectangleController tool(*info);
        run(tool);
        const auto *outline = static_cast<const gls_polyline_impl *>(info->outline.impl());
        ASSERT_NE(outline, nullptr);
        const latlon_line_t &drawn = outline->points;
        ASSERT_GT(drawn.size(), 8u) << "the parallels are laid in steps";
        // Neighbours on a parallel are at most a degree apart: their great circle keeps to it
        // within a few metres.
        for (size_t i = 0; i + 1 < drawn.size(); ++i)
            if (drawn[i].latitude == drawn[i + 1].latitude)
                EXPECT_LE(std::fabs(drawn[i + 1].longitude - drawn[i].longitude), latlon_pi / 180 + 1e-12);
        const std::vector<latlon> handles = info->handles.get_points();
        ASSERT_EQ(handles.size(), 8u);
        for (int edge : {4, 6})
        {
            const latlon &h = handles[edge];
            EXPECT_DOUBLE_EQ(h.latitude, edge == 4 ? r.bottom : r.top);
            // Somewhere on the drawn parallel, between two of its points.
            bool on_drawn = false;
            for (size_t i = 0; i + 1 < drawn.size(); ++i)
            {
                const double a = std::remainder(drawn[i].longitude - h.longitude, 2 * latlon_pi);
                const double b = std::remainder(drawn[i + 1].longitude - h.longitude, 2 * latlon_pi);
                on_drawn |=
                    drawn[i].latitude == h.latitude && drawn[i + 1].latitude == h.latitude && a * b <= 0;
            }
            EXPECT_TRUE(on_drawn) << edge << " " << r.left;
        }
        key(platform::VK_RETURN);
    }
}
