// The location tools on the flat ground of the recording view, driven by mouse and key messages
// through the handler manager.
#include "tool_runner.h"

#include <orva/ui/point_controllers.h>

#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using tool_test::tool_fixture;

namespace
{
class LocationTools : public tool_fixture
{
protected:
    // Registers each guidance text as its own key, so the tests compare guidance() with a key and
    // do not depend on wording.
    LocationTools()
    {
        // The guidance stands as its key.
        static const platform::string_resource texts[] = {{23, L"firstLocation"},
                                                          {24, L"firstLocationOrEnter"},
                                                          {26, L"enterLocation"},
                                                          {387, L"nextLocation"},
                                                          {388, L"nextLocationOrEnter"}};
        // The last argument is the number of entries in the table and has to change with it.
        platform::add_string_resources(platform::module_of(&texts), texts, 5);
    }

    // Builds the record a tool works on. The tool refers to this object and does not copy it, so
    // the record has to outlive the tool; the tests declare it first for that reason.
    std::unique_ptr<CORVAPointController::Info> point_info(bool finish, bool track, const latlon *initial = nullptr,
                                                           bool acceptable = false)
    {
        return std::make_unique<CORVAPointController::Info>(module, shape_marker_style{}, finish, track, initial,
                                                            acceptable);
    }
};
} // namespace

TEST_F(LocationTools, PointRecordStartsAtTheInitialLocationOrAtZero)
{
    const latlon start = at(10, 20);
    // The initial location counts as acceptable only when there is one and the caller asked for
    // it: the first row asks without a location and gets false.
    const struct
    {
        const latlon *initial;
        bool asked;
        latlon location;
        bool acceptable;
    } cases[] = {{nullptr, true, latlon(0, 0), false}, {nullptr, false, latlon(0, 0), false},
                 {&start, true, start, true},          {&start, false, start, false}};
    for (const auto &c : cases)
    {
        auto info = point_info(false, false, c.initial, c.asked);
        EXPECT_EQ(info->location, c.location);
        EXPECT_EQ(info->has_initial, c.initial != nullptr);
        EXPECT_EQ(info->initial_acceptable, c.acceptable);
    }
}

TEST_F(LocationTools, PointToolEndsByItsClickAndDragOptions)
{
    // With finish alone the press ends the tool. With track as well the end waits for the release,
    // because the drag can still move the location to (200, 150). Without finish the tool stays
    // open after the release, and without track the move is ignored, so the last row keeps (100,
    // 100).
    const struct
    {
        bool finish, track;
        // after the press at (100, 100) / the drag to (200, 150) / the release there
        bool ended_on_press, ended_on_release;
        latlon result;
    } cases[] = {{true, false, true, true, at(100, 100)},
                 {true, true, false, true, at(200, 150)},
                 {false, true, false, false, at(200, 150)},
                 {false, false, false, false, at(100, 100)}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.finish << c.track);
        auto info = point_info(c.finish, c.track);
        CORVAPointController tool(*info);
        run(tool);
        EXPECT_EQ(guidance(), L"firstLocation");
        press(100, 100);
        EXPECT_EQ(result.has_value(), c.ended_on_press);
        EXPECT_EQ(info->location, at(100, 100));
        // A tool that ended on the press gets no move or release.
        if (!c.ended_on_press)
        {
            EXPECT_EQ(guidance(), L"enterLocation");
            EXPECT_EQ(tool.is_captured(), c.track);
            move(200, 150);
            release(200, 150);
            EXPECT_EQ(result.has_value(), c.ended_on_release);
            EXPECT_FALSE(tool.is_captured());
        }
        EXPECT_EQ(info->location, c.result);
        // The two rows without finish are still running here and need Enter, so every row ends
        // with true.
        if (!result)
            key(platform::VK_RETURN);
        EXPECT_EQ(result, true);
        EXPECT_EQ(info->location, c.result);
        // Enter leaves the key at 0; the next test shows that Escape and Backspace are kept as 27
        // and 8.
        EXPECT_EQ(tool.GetTermKey(), 0u);
    }
}

TEST_F(LocationTools, EnterEndsOnlyWithAnAcceptableInitialLocationAndCancelKeysAreKept)
{
    const latlon start = at(5, 5);
    {
        // The record has a location here, but it is not acceptable, so the guidance does not
        // mention Enter and the key leaves the tool running.
        auto info = point_info(false, false, &start, false);
        CORVAPointController tool(*info);
        run(tool);
        EXPECT_EQ(guidance(), L"firstLocation");
        key(platform::VK_RETURN);
        EXPECT_FALSE(result.has_value()) << "the initial location was not offered for Enter";
        key(platform::VK_ESCAPE);
        EXPECT_EQ(result, false);
        EXPECT_EQ(tool.GetTermKey(), 27u);
    }
    {
        auto info = point_info(false, false, &start, true);
        CORVAPointController tool(*info);
        run(tool);
        EXPECT_EQ(guidance(), L"firstLocationOrEnter");
        deliver_posted();
        key(platform::VK_RETURN);
        EXPECT_EQ(result, true);
        EXPECT_EQ(info->location, start);
        EXPECT_EQ(info->marker.get_point(), start) << "the marker stands at the initial location";
    }
    {
        // With no location placed there is nothing to step back from, so Backspace cancels.
        auto info = point_info(false, false);
        CORVAPointController tool(*info);
        run(tool);
        key(platform::VK_BACK);
        EXPECT_EQ(result, false);
        EXPECT_EQ(tool.GetTermKey(), 8u);
    }
}

TEST_F(LocationTools, ClicksOffTheGroundOrRefusedBeepAndACopiedToolSharesTheRecord)
{
    class refusing : public CORVAPointController
    {
    public:
        using CORVAPointController::CORVAPointController;
        // Accepts only ground left of window column 300, so the press at x = 400 is refused
        // although it hits the ground.
        bool is_valid_location(const latlon &l) override { return l.longitude < at(300, 0).longitude; }
    };
    auto info = point_info(false, false);
    refusing tool(*info);
    run(tool);
    press(400, 100);
    EXPECT_EQ(beeps(), 1u);
    EXPECT_EQ(info->location, latlon(0, 0));
    // The point (100, 100) passes the check above, so this second beep can only come from the
    // missing ground.
    view->ground.enabled = false;
    press(100, 100);
    EXPECT_EQ(beeps(), 2u);
    view->ground.enabled = true;
    // Ends the first tool before another one runs on the same record.
    key(platform::VK_ESCAPE);

    // The copy holds the same record, not one of its own: the click goes to the copy and the
    // location is read through the original.
    CORVAPointController original(*info);
    CORVAPointController copy(original);
    EXPECT_EQ(&copy.info(), info.get());
    run(copy);
    press(50, 60);
    release(50, 60);
    EXPECT_EQ(original.info().location, at(50, 60));
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(LocationTools, PointsToolCountsItsLocationsBetweenMinimumAndMaximum)
{
    // The minimum is 3 and the maximum 2. The maximum wins, so two locations are enough for Enter.
    CORVAPointsController::Info info(module, shape_marker_style{}, 3, 2);
    CORVAPointsController tool(info);
    run(tool);
    EXPECT_EQ(guidance(), L"firstLocation");
    press(10, 10);
    release(10, 10);
    EXPECT_EQ(guidance(), L"nextLocation");
    // Refused without any change, so the next press at (20, 10) becomes the second location and
    // not the third.
    press(10, 10);
    EXPECT_EQ(info.locations.size(), 1u) << "the same location twice is refused";
    press(20, 10);
    EXPECT_EQ(guidance(), L"enterLocation");
    press(30, 10);
    EXPECT_EQ(info.locations.size(), 2u) << "the maximum is reached";
    EXPECT_EQ(info.markers.get_points().size(), 2u);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true) << "two are enough when the maximum is below the minimum";
    EXPECT_EQ(info.locations, (std::vector<latlon>{at(10, 10), at(20, 10)}));
}

TEST_F(LocationTools, PointsToolStepsBackAndCancelsWithNothingLeft)
{
    // The minimum is 2. A maximum of 0 sets no limit at two: the guidance then still offers a next
    // location beside Enter.
    CORVAPointsController::Info info(module, shape_marker_style{}, 2, 0);
    CORVAPointsController tool(info);
    run(tool);
    key(platform::VK_RETURN);
    EXPECT_EQ(beeps(), 1u) << "too few locations";
    EXPECT_FALSE(result.has_value());
    press(10, 10);
    press(20, 20);
    EXPECT_EQ(guidance(), L"nextLocationOrEnter");
    // The right button takes back the last location just as Backspace does below, and its own
    // position (5, 5) is not added. The mouse stays captured while a location is left and is let
    // go with the last one.
    mouse(platform::WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(info.locations.size(), 1u);
    EXPECT_TRUE(tool.is_captured());
    key(platform::VK_BACK);
    EXPECT_TRUE(info.locations.empty());
    EXPECT_FALSE(tool.is_captured());
    EXPECT_EQ(guidance(), L"firstLocation");
    // The same right click that removed a location above now ends the tool, because the list is
    // empty.
    may_cancel = false;
    mouse(platform::WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(result, false) << "cancelled without asking the handler";
}
