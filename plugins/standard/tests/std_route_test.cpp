// The route search tool over a small road network that the test writes: its option word and
// commands, the three steps with their flags and the ways back, the drawn route that outlives
// the tool, and the failures that show a message for three seconds.
#include "std_tool_fixture.h"

#include "drm_network.h"
#include "std_module.h"

#include "shapes/icon_impl.h"

#include <orva/geodata/handler.h>
#include <orva/ui/cursors.h>

#include <platform/ui/cursors.h>

namespace std_tool_test
{
namespace
{
using drm_test::in_tile;
using drm_test::network;
using drm_test::road_world;

const datum_id kRoadTile(5, 280, 40);

// The map shows the road tile's north-west corner at the window's origin, 100 pixels a tile, so
// in_tile (tile, x / 100, y / 100) lies under window point (x, y).
class StdRouteTest : public StdToolTest
{
protected:
    StdRouteTest()
    {
        const latlon corner = in_tile(kRoadTile, 0, 0);
        const latlon east = in_tile(kRoadTile, 1, 0);
        view->ground.origin = latlonalt(corner.latitude, corner.longitude, 0);
        view->ground.radians_per_pixel = (east.longitude - corner.longitude) / 100;
        // A road from a through b to c, and one from d to e that meets nothing.
        const int a = net.add(kRoadTile, in_tile(kRoadTile, 0.2, 0.5));
        const int b = net.add(kRoadTile, in_tile(kRoadTile, 0.5, 0.5));
        const int c = net.add(kRoadTile, in_tile(kRoadTile, 0.8, 0.5));
        const int d = net.add(kRoadTile, in_tile(kRoadTile, 0.2, 0.8));
        const int e = net.add(kRoadTile, in_tile(kRoadTile, 0.8, 0.8));
        net.road(a, b);
        net.road(b, c);
        net.road(d, e);
        net.publish(world);
        application().dataset_mgr() = world.manager;
    }
    ~StdRouteTest() override
    {
        tools.terminate();
        application().dataset_mgr() = nullptr;
    }

    CStdModule &std_module() { return *static_cast<CStdModule *>(module); }
    bool has(const glshape &shape) { return shape.impl() != nullptr; }
    std::wstring text_of(const gls_icon &icon)
    {
        const static_text_primitive &caption = static_cast<const gls_icon_impl *>(icon.impl())->caption;
        return std::wstring(reinterpret_cast<const wchar_t *>(caption.text.cdata()), caption.length());
    }

    network net;
    road_world world;
};

TEST_F(StdRouteTest, OptionWordAndItsCommands)
{
    EXPECT_EQ(std_module().route_search_flags, 0xC0000018u);
    EXPECT_EQ(update(L"searchRouteByTime").check, 1);
    EXPECT_EQ(update(L"searchRouteByLength").check, 0);
    const struct
    {
        const wchar_t *name;
        uint32_t bit;
    } toggles[] = {{L"searchRouteUseHighway", 0x8},
                   {L"searchRouteUseTollroad", 0x10},
                   {L"searchRouteUseImpassable", 0x1}};
    for (const auto &t : toggles)
    {
        const uint32_t before = std_module().route_search_flags;
        EXPECT_EQ(update(t.name).check, (before & t.bit) != 0 ? 1 : 0);
        ASSERT_TRUE(run(t.name));
        EXPECT_EQ(std_module().route_search_flags ^ before, t.bit);
        EXPECT_EQ(update(t.name).check, (before & t.bit) != 0 ? 0 : 1);
        ASSERT_TRUE(run(t.name));
        EXPECT_EQ(std_module().route_search_flags, before);
    }
    // By length and by time are one radio pair on bit 30; bit 31 is left as it is.
    for (int twice = 0; twice < 2; ++twice)
    {
        ASSERT_TRUE(run(L"searchRouteByLength"));
        EXPECT_EQ(std_module().route_search_flags, 0x80000018u);
        EXPECT_EQ(update(L"searchRouteByLength").check, 1);
        EXPECT_EQ(update(L"searchRouteByTime").check, 0);
    }
    ASSERT_TRUE(run(L"searchRouteByTime"));
    EXPECT_EQ(std_module().route_search_flags, 0xC0000018u);
    EXPECT_EQ(update(L"searchRouteByLength").check, 0);
}

TEST_F(StdRouteTest, EscapeAndRightClickStepBackAndEscapeAtTheStartLeavesNothing)
{
    ASSERT_TRUE(run(L"searchRoute"));
    EXPECT_EQ(update(L"searchRoute").check, 1);
    EXPECT_EQ(guidance(), text(5));
    click(20, 50);
    EXPECT_EQ(guidance(), text(6));
    ASSERT_TRUE(has(std_module().start_marker));
    EXPECT_EQ(text_of(std_module().start_marker), text(8));
    // Escape while choosing the goal takes the start flag away and asks for the start.
    key(platform::VK_ESCAPE);
    EXPECT_EQ(guidance(), text(5));
    EXPECT_FALSE(has(std_module().start_marker));

    click(20, 50);
    click(80, 50);
    EXPECT_EQ(guidance(), text(7));
    ASSERT_TRUE(has(std_module().goal_marker));
    EXPECT_EQ(text_of(std_module().goal_marker), text(9));
    // A right click while waiting for Enter takes the goal flag away and asks for the goal.
    right_click(300, 300);
    EXPECT_EQ(guidance(), text(6));
    EXPECT_FALSE(has(std_module().goal_marker));
    EXPECT_TRUE(has(std_module().start_marker));

    key(platform::VK_ESCAPE);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(tools.active_handler(), nullptr);
    EXPECT_EQ(update(L"searchRoute").check, 0);
    EXPECT_FALSE(has(std_module().start_marker));
    EXPECT_FALSE(has(std_module().goal_marker));
    EXPECT_FALSE(has(std_module().route_lines));
    EXPECT_FALSE(update(L"searchRouteClear").enabled);
}

TEST_F(StdRouteTest, FoundRouteIsDrawnAndStaysUntilClearedOrReplaced)
{
    ASSERT_TRUE(run(L"searchRoute"));
    click(21, 50); // beside node a
    click(79, 51); // beside node c
    // The flags: white text on half-transparent black over the plug-in's 48-pixel pictures.
    for (const gls_icon *flag : {&std_module().start_marker, &std_module().goal_marker})
    {
        color_4<float> text{}, back{};
        ASSERT_TRUE(flag->get_text_color(text));
        ASSERT_TRUE(flag->get_back_color(back));
        EXPECT_EQ(text.r + text.g + text.b + text.a, 4.0f);
        EXPECT_EQ(back.r + back.g + back.b, 0.0f);
        EXPECT_EQ(back.a, 0.5f);
        image_buffer picture = static_cast<const gls_icon_impl *>(flag->impl())->picture;
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(picture.bi()->biWidth, 48);
        EXPECT_TRUE(flag->is_visible());
    }
    EXPECT_FALSE(update(L"searchRouteClear").enabled);
    key(platform::VK_RETURN);
    // Found: the tool ends and the route stays, two roads, three pixels wide.
    EXPECT_EQ(tools.active_handler(), nullptr);
    const gls_colored_linesegs &route = std_module().route_lines;
    ASSERT_TRUE(has(route));
    EXPECT_TRUE(route.is_visible());
    EXPECT_EQ(route.count(), 2u);
    EXPECT_EQ(route.get_width(), 3);
    EXPECT_TRUE(has(std_module().start_marker));
    EXPECT_TRUE(has(std_module().goal_marker));
    EXPECT_TRUE(update(L"searchRouteClear").enabled);

    // A second search starts by taking the first one away.
    ASSERT_TRUE(run(L"searchRoute"));
    EXPECT_FALSE(has(std_module().route_lines));
    EXPECT_FALSE(has(std_module().start_marker));
    click(50, 50);
    click(80, 50);
    key(platform::VK_RETURN);
    ASSERT_TRUE(has(std_module().route_lines));
    EXPECT_EQ(std_module().route_lines.count(), 1u);

    ASSERT_TRUE(run(L"searchRouteClear"));
    EXPECT_FALSE(has(std_module().route_lines));
    EXPECT_FALSE(has(std_module().start_marker));
    EXPECT_FALSE(has(std_module().goal_marker));
    EXPECT_FALSE(update(L"searchRouteClear").enabled);
}

TEST_F(StdRouteTest, FailuresShowTheirMessageForThreeSecondsAndStartAgain)
{
    const struct
    {
        int start_x, start_y, goal_x, goal_y;
        unsigned message;
    } cases[] = {
        {560, 50, 80, 50, 10}, // five tiles east of every road
        {20, 50, 560, 50, 11},
        {20, 50, 80, 80, 12}, // the road from d to e meets no other
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(run(L"searchRoute"));
        click(c.start_x, c.start_y);
        click(c.goal_x, c.goal_y);
        key(platform::VK_RETURN);
        ASSERT_NE(tools.active_handler(), nullptr);
        EXPECT_EQ(information(), text(c.message));
        EXPECT_EQ(view->guide_text(1).value_or(L""), text(c.message));
        EXPECT_EQ(guidance(), text(5));
        EXPECT_FALSE(has(std_module().start_marker));
        EXPECT_FALSE(has(std_module().goal_marker));
        EXPECT_FALSE(has(std_module().route_lines));
        EXPECT_TRUE(table.has_timer(window, static_cast<intptr_t>(kInformationTimerId)));
        table.advance(2999);
        EXPECT_TRUE(view->guide_text(1).has_value());
        table.advance(1);
        EXPECT_FALSE(view->guide_text(1).has_value());
        // Running the command again ends the tool.
        ASSERT_TRUE(run(L"searchRoute"));
        EXPECT_EQ(tools.active_handler(), nullptr);
    }
}

TEST_F(StdRouteTest, EnterAndDoubleClickKeepOnlyAPositionAlreadyPicked)
{
    ASSERT_TRUE(run(L"searchRoute"));
    // Nothing picked yet: Enter is no start.
    key(platform::VK_RETURN);
    EXPECT_EQ(guidance(), text(5));
    EXPECT_FALSE(has(std_module().start_marker));
    // A double click: its button-down takes the start, its double click is no goal.
    click(20, 50);
    mouse(platform::WM_LBUTTONDBLCLK, 20, 50, platform::MK_LBUTTON);
    mouse(platform::WM_LBUTTONUP, 20, 50);
    EXPECT_EQ(guidance(), text(6));
    EXPECT_FALSE(has(std_module().goal_marker));
    click(80, 50);
    EXPECT_EQ(guidance(), text(7));
    // Back to the goal: Enter keeps the goal picked before, and the route is found.
    right_click(300, 300);
    EXPECT_EQ(guidance(), text(6));
    key(platform::VK_RETURN);
    EXPECT_EQ(guidance(), text(7));
    ASSERT_TRUE(has(std_module().goal_marker));
    key(platform::VK_RETURN);
    EXPECT_EQ(tools.active_handler(), nullptr);
    EXPECT_EQ(std_module().route_lines.count(), 2u);
}

TEST_F(StdRouteTest, ClickOffTheGroundBeepsAndKeepsTheStep)
{
    ASSERT_TRUE(run(L"searchRoute"));
    view->ground.enabled = false;
    const size_t beeps = table.beeps().size();
    click(20, 50);
    EXPECT_EQ(table.beeps().size(), beeps + 1);
    EXPECT_EQ(guidance(), text(5));
    EXPECT_FALSE(has(std_module().start_marker));
    view->ground.enabled = true;
    click(20, 50);
    EXPECT_EQ(guidance(), text(6));
    // The picking steps show the plain arrow.
    platform::ui::set_module_cursor(LoadArrowNormalCursor());
    const auto arrow = table.module_cursor();
    platform::ui::set_module_cursor(LoadFingerCursor());
    table.set_cursor_pos(platform::POINT{30, 30});
    send(platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
         platform::MAKELPARAM(platform::HTCLIENT, platform::WM_MOUSEMOVE));
    EXPECT_EQ(table.module_cursor(), arrow);
}
} // namespace
} // namespace std_tool_test
