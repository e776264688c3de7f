// The selection tools and the line-segment tool on the flat ground of the recording view.
#include "tool_runner.h"

#include <orva/ui/line_seg_controller.h>
#include <orva/ui/select_controllers.h>

#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using tool_test::tool_fixture;

namespace
{
// Drives the pick, object and line-segment tools with simulated mouse and key input and checks the
// state they leave behind. A test fills the tool's Info, constructs the tool on it and passes it
// to run; press, move, release and key then feed it. The tool writes into its Info or, for the
// pick tool, into the caller's pick_hit, while result stays empty until the tool ends: true when
// finished, false when cancelled. The fixture's constructor registers the prompt texts that the
// guidance checks compare against.
class Selection : public tool_fixture
{
protected:
    Selection()
    {
        // The array's own address names the test's module to module_of, so it is static; a local
        // on the stack would lie in no module.
        static const platform::string_resource texts[] = {{26, L"enterLocation"}, {288, L"selectObject"}};
        platform::add_string_resources(platform::module_of(&texts), texts, 2);
    }
};

// A caller's object: a disc of the request's tolerance around one position.
class disc_select : public CORVASelectObjectController::SelectInfo
{
public:
    explicit disc_select(latlon centre) : m_centre(centre) {}
    bool HitTest(const CORVASelectObjectController::HitTestRequest &r) override
    {
        last_tolerance = r.tolerance;
        // The border counts as a hit. With the tolerance of 10 * kScale that the test expects, a
        // press one pixel from the centre hits and one at (400, 400) misses.
        return r.position.distance(m_centre) <= r.tolerance;
    }
    void SetHover(bool hit) override
    {
        hover = hit;
        ++hover_calls;
    }
    bool OnSelect() override
    {
        ++selects;
        return finish;
    }
    bool UpdateCursor() override { return true; }
    CStringW GetGuidanceText() override
    {
        ++guidance_reads;
        // The text changes with selects, so a tool that kept its first answer would still show
        // "selectObject" after a selection.
        return selects == 0 ? SelectInfo::GetGuidanceText() : CStringW(L"again");
    }

    bool finish = false;
    bool hover = false;
    int hover_calls = 0;
    int selects = 0;
    int guidance_reads = 0;
    double last_tolerance = 0;

private:
    latlon m_centre;
};
} // namespace

TEST_F(Selection, SelectToolCopiesThePickRecordOfAHitAndIgnoresEmptyGround)
{
    ui_test::recording_view3d::pickable object;
    object.rect = platform::RECT{100, 100, 120, 120};
    object.record.kind = 3;
    object.record.feature.id[3] = 77;
    view->pickables.push_back(object);
    pick_hit chosen;
    // 9 differs from the record's 3, so an untouched identifier can be told from a copied one.
    chosen.kind = 9;
    CORVASelectController::Info info(module, chosen);
    CORVASelectController tool(info);
    run(tool);
    press(300, 300);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(chosen.kind, 9) << "a miss leaves the identifier";
    press(110, 110);
    EXPECT_EQ(result, true);
    EXPECT_EQ(chosen.kind, 3);
    EXPECT_EQ(chosen.feature.id[3], 77u);
}

TEST_F(Selection, SelectObjectToolFollowsItsCallback)
{
    disc_select object(at(200, 200));
    CORVASelectObjectController::Info info(module);
    CORVASelectObjectController tool(info, object);
    run(tool);
    EXPECT_EQ(guidance(), L"selectObject");

    move(200, 200, 0);
    EXPECT_TRUE(object.hover);
    EXPECT_DOUBLE_EQ(object.last_tolerance, 2 * 5 * kScale) << "twice the ground angle of 5 pixels";
    // Saved after the plain move, so the check does not depend on how many hover calls one move
    // makes.
    const int calls = object.hover_calls;
    move(500, 400, platform::MK_LBUTTON);
    EXPECT_EQ(object.hover_calls, calls) << "a move with the button held is the view's";
    EXPECT_TRUE(object.hover);

    press(400, 400);
    EXPECT_EQ(object.selects, 0) << "no hit";
    press(201, 200);
    EXPECT_EQ(object.selects, 1);
    EXPECT_FALSE(result.has_value()) << "OnSelect false keeps the tool";
    EXPECT_EQ(guidance(), L"again") << "the guidance is read again";
    key(platform::VK_RETURN);
    EXPECT_FALSE(result.has_value()) << "the default OnEnter never finishes";
    object.finish = true;
    press(200, 200);
    EXPECT_EQ(result, true);
}

TEST_F(Selection, LineSegmentToolEntersAdjustsAndValidatesItsTwoEnds)
{
    struct refusing : CORVALineSegController::IValidator
    {
        bool agree = false;
        int asked = 0;
        bool Validate(const latlon &, const latlon &) override
        {
            ++asked;
            return agree;
        }
    } validator;
    CORVALineSegController::PointInfo first{L"first end"}, second{L"second end"};
    second.marker_type = CORVALineSegController::kNoMarker;
    CORVALineSegController::Info info(module, shape_line_style{}, first, second, &validator, -1);
    EXPECT_NE(info.markers[0].impl(), nullptr);
    EXPECT_EQ(info.markers[1].impl(), nullptr) << "marker type 11 draws none";
    CORVALineSegController tool(info);
    run(tool);
    tool.UpdateGuidance();
    EXPECT_EQ(guidance(), L"first end");
    press(100, 100);
    EXPECT_EQ(info.count, 1);
    EXPECT_TRUE(info.markers[0].is_visible());
    // Taken as the second end, this press would give a segment of no length and a count of 2.
    press(100, 100);
    EXPECT_EQ(info.count, 1) << "the first position again adds nothing";
    move(300, 200, 0);
    EXPECT_EQ(info.points[1], at(300, 200)) << "the rubber band";
    EXPECT_EQ(guidance(), L"second end");
    press(300, 200);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(guidance(), L"enterLocation");

    // Drag the first end; Backspace during the drag does nothing.
    press(102, 101);
    EXPECT_EQ(tool.drag_index(), 0);
    move(150, 120);
    key(platform::VK_BACK);
    EXPECT_EQ(info.count, 2);
    release(150, 120);
    // The end takes the release position itself. The press was 2 and 1 pixels off the end at (100,
    // 100), and that offset is not carried over, which would give (148, 119).
    EXPECT_EQ(info.points[0], at(150, 120));
    EXPECT_EQ(tool.drag_index(), -1);

    key(platform::VK_RETURN);
    EXPECT_EQ(validator.asked, 1);
    EXPECT_FALSE(result.has_value()) << "the refusing validator keeps the tool with both points";
    EXPECT_EQ(info.count, 2);
    validator.agree = true;
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
    EXPECT_EQ(info.points[1], at(300, 200));
}

TEST_F(Selection, LineSegmentToolStepsBackAndCancelsWithNoPoint)
{
    CORVALineSegController::Info info(module, shape_line_style{}, {L"a"}, {L"b"}, nullptr, -1);
    CORVALineSegController tool(info);
    run(tool);
    press(10, 10);
    press(50, 50);
    mouse(platform::WM_RBUTTONDOWN, 60, 60);
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(info.points[1], at(60, 60)) << "the second end follows the cursor again";
    key(platform::VK_BACK);
    EXPECT_EQ(info.count, 0);
    EXPECT_FALSE(tool.is_captured());
    key(platform::VK_RETURN);
    // With no point placed Enter has nothing to finish, so the tool beeps and stays.
    EXPECT_EQ(beeps(), 1u);
    may_cancel = false;
    // With count at 0 Backspace asks to cancel instead of removing a point. may_cancel is the
    // answer, so the same key first leaves result empty and then sets it to false.
    key(platform::VK_BACK);
    EXPECT_FALSE(result.has_value()) << "not forced: the handler is asked";
    may_cancel = true;
    key(platform::VK_BACK);
    EXPECT_EQ(result, false);
}
