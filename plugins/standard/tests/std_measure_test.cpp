// The measuring and cross-section tools of the standard plug-in, driven through its commands with
// the user's clicks and keys on the map view: the toggling commands and their marks, the texts of
// measured lengths and areas, and the cross-section tool's single line.
#include "std_tool_fixture.h"

#include <orva/ui/handler_mgr.h>

#include <cmath>

namespace std_tool_test
{
namespace
{
constexpr double kGrs80A = 6378137.0;
constexpr double kGrs80F = 1 / 298.257222101;

// Holds the map until the test ends and refuses to be ended before.
class stubborn_handler : public CORVAHandler
{
public:
    using CORVAHandler::CORVAHandler;
    bool can_terminate(bool) const override { return false; }

protected:
    void handler_main() override
    {
        CORVAController wait(module());
        start(wait);
    }
};

class StdMeasureTest : public StdToolTest
{
protected:
    // Ground on the equator with the scale given, so that a line along row 0 is a stretch of the
    // equator, whose geodesic length is a times the longitude span.
    void equator(double radians_per_pixel)
    {
        view->ground.origin = latlonalt(0, 1.0, 0);
        view->ground.radians_per_pixel = radians_per_pixel;
    }
    void line(std::initializer_list<std::pair<int, int>> points)
    {
        for (const auto &[x, y] : points)
            click(x, y);
        key(platform::VK_RETURN);
    }
};

TEST_F(StdMeasureTest, EachCommandTogglesItsToolAndMarksItOnlyWhileItRuns)
{
    for (const wchar_t *name : {L"measureDistance", L"measureArea", L"crossSection"})
    {
        SCOPED_TRACE(testing::Message() << modules.FindCommandInfo(module, name)->id);
        EXPECT_EQ(update(name).check, 0);
        EXPECT_TRUE(update(name).enabled);
        ASSERT_TRUE(run(name));
        ASSERT_NE(tools.active_handler(), nullptr);
        EXPECT_EQ(update(name).check, 1);
        ASSERT_TRUE(run(name));
        EXPECT_EQ(tools.active_handler(), nullptr);
        EXPECT_EQ(update(name).check, 0);
    }
    // Another tool's command replaces the running one.
    ASSERT_TRUE(run(L"measureDistance"));
    EXPECT_EQ(guidance(), text(0));
    ASSERT_TRUE(run(L"measureArea"));
    EXPECT_EQ(guidance(), text(1));
    EXPECT_EQ(update(L"measureDistance").check, 0);
    EXPECT_EQ(update(L"measureArea").check, 1);
}

TEST_F(StdMeasureTest, ToolThatRefusesToEndDisablesAllThreeCommands)
{
    ASSERT_TRUE(tools.start(new stubborn_handler(*module)));
    for (const wchar_t *name : {L"measureDistance", L"measureArea", L"crossSection"})
    {
        const CCmdUI::state state = update(name);
        EXPECT_TRUE(state.enable_set);
        EXPECT_FALSE(state.enabled);
        EXPECT_EQ(state.check, 0);
    }
    // Chosen anyway, the command cannot replace it.
    ASSERT_TRUE(run(L"measureDistance"));
    EXPECT_NE(dynamic_cast<stubborn_handler *>(tools.active_handler()), nullptr);
}

TEST_F(StdMeasureTest, DistancesShowInMetresBelowOneKilometreAndInKilometresAbove)
{
    ASSERT_TRUE(run(L"measureDistance"));
    EXPECT_EQ(guidance(), L"Measure distance");
    // One point never finishes a line.
    equator(1500.0 / (100 * kGrs80A));
    line({{0, 0}});
    EXPECT_EQ(information(), L"");
    ASSERT_NE(tools.active_handler(), nullptr);
    // Escape cancels the line, and a cancelled line ends the tool without a word.
    key(platform::VK_ESCAPE);
    EXPECT_EQ(tools.active_handler(), nullptr);
    EXPECT_EQ(update(L"measureDistance").check, 0);
    ASSERT_TRUE(run(L"measureDistance"));

    const struct
    {
        double metres;
        const wchar_t *shown;
    } cases[] = {{1500.0, L"Distance: 1.50km"}, {999.5, L"Distance: 999.50m"}, {12.0, L"Distance: 12.00m"}};
    for (const auto &c : cases)
    {
        // Each finished line starts the next from nothing, in the same tool.
        equator(c.metres / (100 * kGrs80A));
        line({{0, 0}, {40, 0}, {100, 0}});
        EXPECT_EQ(information(), c.shown);
        EXPECT_EQ(update(L"measureDistance").check, 1);
    }
}

TEST_F(StdMeasureTest, AreasUseSquareKilometresAndSayWhenTheProjectionIsStretched)
{
    ASSERT_TRUE(run(L"measureArea"));
    EXPECT_EQ(guidance(), L"Measure area");
    // A square of about 1.58 km at the equator: the meridian radius times the normal one times
    // the spans gives its area to far better than the two decimals shown.
    const double e2 = kGrs80F * (2 - kGrs80F);
    const double meridian = kGrs80A * (1 - e2), normal = kGrs80A;
    equator(std::sqrt(2.5e6 / (meridian * normal)) / 100);
    // Two points are no area.
    line({{0, 0}, {100, 0}});
    EXPECT_EQ(information(), L"");
    key(platform::VK_ESCAPE);
    EXPECT_EQ(tools.active_handler(), nullptr);
    ASSERT_TRUE(run(L"measureArea"));
    line({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_EQ(information(), L"Area: 2.50km²");
    // About 570 km wide: the corners lie about 290 km off the central meridian of the projection
    // the area is measured in (scale 0.9996 there), where its scale factor exceeds 1.0002.
    equator(1.5e-4);
    line({{10, 10}, {610, 10}, {610, 400}, {10, 400}});
    const std::wstring uncertain = module->get_resource_mgr()->getString(4u).GetString();
    const std::wstring prefix = uncertain.substr(0, uncertain.find(L"{0}"));
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(information().substr(0, prefix.size()), prefix);
    EXPECT_NE(information().find(L"km²"), std::wstring::npos);
    // A small polygon again is certain.
    equator(1e-5);
    line({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(information().rfind(L"Area: ", 0), 0u);
    EXPECT_NE(information().find(L"m²"), std::wstring::npos);
}

TEST_F(StdMeasureTest, CrossSectionTakesOneLineAndTheNextNeedsTheCommandAgain)
{
    ASSERT_TRUE(run(L"crossSection"));
    EXPECT_EQ(guidance(), L"Cross-section");
    EXPECT_EQ(update(L"crossSection").check, 1);
    line({{10, 10}, {200, 120}});
    EXPECT_EQ(tools.active_handler(), nullptr);
    EXPECT_EQ(update(L"crossSection").check, 0);
    // Cancelled, the tool ends as well.
    ASSERT_TRUE(run(L"crossSection"));
    click(10, 10);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(tools.active_handler(), nullptr);
}
} // namespace
} // namespace std_tool_test
