// The edit-line-segments tool on the flat ground of the recording view: dragging ends with undo,
// the selection modes and the end-picking mode.
#include "tool_runner.h"

#include <orva/ui/edit_line_segs_controller.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using tool_test::tool_fixture;
using Segs = CORVAEditLineSegsController;

namespace
{
// Each test makes a record with make(), runs a tool over it and reads the outcome from that same
// record. The tool is built on a reference to the record, so the record must outlive it.
class EditLineSegs : public tool_fixture
{
protected:
    // Three horizontal segments at window rows 100, 200 and 300, from x 100 to x 300.
    std::unique_ptr<Segs::Info> make(unsigned options, size_t max_selection = 0, int undo_limit = 0)
    {
        std::vector<Segs::LineSeg> segs;
        // Each segment carries its row number as its user pointer; it is a plain number in pointer
        // form and must not be dereferenced.
        for (int row : {100, 200, 300})
            segs.emplace_back(at(100, row), at(300, row), reinterpret_cast<void *>(static_cast<intptr_t>(row)));
        shape_line_style selected;
        // The alpha of 200 is what the drag test relies on when it expects 100 for the halved
        // value.
        selected.colour = color_4<uint8_t>{255, 0, 0, 200};
        return std::make_unique<Segs::Info>(module, L"idle", L"edit", options, std::move(segs), shape_line_style{},
                                            shape_line_style{}, selected, shape_marker_style{}, max_selection,
                                            undo_limit);
    }
    // Moves an end only if its segment is already being edited, so callers first click the
    // segment's body. The release repeats the position of the last move.
    void drag_end(int x0, int y0, int x1, int y1)
    {
        press(x0, y0);
        move(x1, y1);
        release(x1, y1);
    }
};
} // namespace

TEST_F(EditLineSegs, DragOfAnEndFollowsTheCursorUntilAReleaseInsideTheView)
{
    auto info = make(0);
    Segs tool(*info);
    run(tool);
    EXPECT_EQ(guidance(), L"idle");
    // The middle of segment 1, well away from both ends: the click chooses the segment to edit but
    // takes hold of nothing.
    press(200, 200);
    EXPECT_EQ(tool.edit_location().segment, 1u) << "the body starts the edit";
    EXPECT_EQ(guidance(), L"edit");
    EXPECT_FALSE(tool.dragging());
    release(200, 200);

    press(300, 200);
    ASSERT_TRUE(tool.dragging());
    EXPECT_EQ(tool.GetLineStyle(1).colour.a, 100) << "the dragged segment's alpha is halved";
    EXPECT_FALSE(tool.CanUndo()) << "no undo during a drag";
    move(350, 250);
    release(700, 250); // outside the view
    EXPECT_TRUE(tool.dragging());
    move(360, 260);
    // The record follows the cursor during the drag, before the release that makes it an undo
    // step.
    EXPECT_EQ(info->segments[1].second, at(360, 260));
    release(360, 260);
    EXPECT_FALSE(tool.dragging());
    EXPECT_TRUE(tool.CanUndo());

    // Back to where it began: no step.
    drag_end(360, 260, 370, 260);
    // The way out to x 370 and the way back are two drags and so two steps, which with the first
    // drag makes three. Only a single drag that is released where it was pressed adds none.
    drag_end(370, 260, 360, 260);
    EXPECT_EQ(tool.undo_manager().m_undo.size(), 3u);
    drag_end(360, 260, 360, 260);
    EXPECT_EQ(tool.undo_manager().m_undo.size(), 3u) << "a drag that ends at its origin";

    // The first undo returns the end to x 370 and the second to x 360, where the first drag had
    // left it; the third reaches the starting point at (300, 200).
    EXPECT_TRUE(tool.OnUndo());
    EXPECT_TRUE(tool.OnUndo());
    EXPECT_EQ(info->segments[1].second, at(360, 260));
    EXPECT_TRUE(tool.OnUndo());
    EXPECT_EQ(info->segments[1].second, at(300, 200));
    EXPECT_TRUE(tool.OnRedo());
    EXPECT_EQ(info->segments[1].second, at(360, 260)) << "undo and redo swap the two positions";
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(EditLineSegs, UndoLimitDropsTheOldestStep)
{
    auto info = make(0, 0, 3);
    Segs tool(*info);
    run(tool);
    press(200, 100);
    release(200, 100);
    // Each drag starts where the one before ended: 300 to 310, 320, 330 and 340. That makes four
    // steps under a limit of three, so the step from 300 to 310 is dropped and undoing everything
    // stops at 310.
    int x = 300;
    for (int i = 0; i < 4; ++i, x += 10)
        drag_end(x, 100, x + 10, 100);
    EXPECT_EQ(info->segments[0].second, at(340, 100));
    EXPECT_EQ(tool.undo_manager().m_undo.size(), 3u);
    while (tool.CanUndo())
        tool.OnUndo();
    EXPECT_EQ(info->segments[0].second, at(310, 100)) << "three positions back at most";
    key(platform::VK_ESCAPE);
}

TEST_F(EditLineSegs, MultiSelectionKeepsToItsMaximum)
{
    {
        // The inner block ends this tool and its record before the second pair is made under the
        // same names.
        auto info = make(Segs::mode_multi_select, 1);
        Segs tool(*info);
        run(tool);
        press(200, 100);
        EXPECT_EQ(info->selected, (std::set<size_t>{0}));
        press(200, 200);
        EXPECT_EQ(info->selected, (std::set<size_t>{1})) << "a maximum of 1 replaces";
        key(platform::VK_RETURN);
        EXPECT_EQ(result, true);
    }
    auto info = make(Segs::mode_multi_select, 2);
    Segs tool(*info);
    run(tool);
    press(200, 100);
    press(200, 200);
    EXPECT_EQ(info->selected, (std::set<size_t>{0, 1}));
    // Segment 2 is not selected, but with two of two chosen a click could not add it, so hovering
    // does not highlight it either. Dropping segment 0 below makes room and the highlight returns.
    move(200, 300, 0);
    EXPECT_EQ(tool.hover_index(), Segs::npos) << "the selection is full";
    EXPECT_FALSE(tool.hover_line().is_visible());
    press(200, 300);
    EXPECT_EQ(info->selected, (std::set<size_t>{0, 1}));
    press(200, 100);
    EXPECT_EQ(info->selected, (std::set<size_t>{1})) << "a selected segment is dropped";
    move(200, 300, 0);
    EXPECT_EQ(tool.hover_index(), 2u);
    EXPECT_TRUE(tool.hover_line().is_visible());
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(EditLineSegs, PickEndModeIgnoresTheMiddleAndEndsOnAnEnd)
{
    auto info = make(Segs::mode_pick_end);
    Segs tool(*info);
    run(tool);
    // Hits the body of segment 1, which starts an edit in the default mode but is no end to pick.
    press(200, 200);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(static_cast<bool>(info->picked));
    key(platform::VK_RETURN);
    EXPECT_FALSE(result.has_value()) << "Enter is swallowed";
    // Three pixels right and one below the first end of segment 2 at (100, 300), so a near miss
    // still counts. The click ends the tool at once, with no Enter needed.
    press(103, 301);
    EXPECT_EQ(result, true);
    EXPECT_EQ(info->picked.segment, 2u);
    EXPECT_EQ(info->picked.end, 0);
}

TEST_F(EditLineSegs, TooltipsShowTheSegmentsTextAfterTheTimer)
{
    struct named : Segs::Info
    {
        // Copies a record prepared by make(), so that only the tooltip text differs from the other
        // tests.
        explicit named(const Segs::Info &from) : Segs::Info(from) {}
        bool GetToolTipText(size_t index, CStringW &text) override
        {
            text.Format(L"Link %d", static_cast<int>(index));
            // The text is filled in for segment 0 as well; it is the false returned here that
            // keeps its tooltip from showing.
            return index != 0;
        }
    };
    auto base = make(Segs::mode_tooltips);
    named info(*base);
    Segs tool(info);
    run(tool);
    ASSERT_NE(tool.tooltip().m_hWnd, nullptr) << "made with mode 0x4";
    // The cursor position in the window table and the mouse message are set separately, so each
    // move in this test updates both to the same point.
    table.set_cursor_pos(platform::POINT{200, 200});
    move(200, 200, 0);
    EXPECT_FALSE(tool.tooltip().is_visible()) << "not before the timer";
    // The timer message is sent by hand, so the test does not wait for real time to pass.
    send(platform::WM_TIMER, 1, 0);
    ASSERT_TRUE(tool.tooltip().is_visible());
    EXPECT_EQ(std::wstring(tool.tooltip().last_info().title.GetString()), L"Link 1");
    table.set_cursor_pos(platform::POINT{200, 100});
    move(200, 100, 0);
    EXPECT_FALSE(tool.tooltip().is_visible()) << "the cursor left the tool rectangle";
    send(platform::WM_TIMER, 1, 0);
    EXPECT_FALSE(tool.tooltip().is_visible()) << "segment 0 gives no text";
    key(platform::VK_ESCAPE);

    // The same tool without the tooltip option must not create the tooltip window at all.
    auto plain = make(0);
    Segs quiet(*plain);
    run(quiet);
    EXPECT_EQ(quiet.tooltip().m_hWnd, nullptr);
    key(platform::VK_ESCAPE);
}
