// The graph-editing dialog base by script: closing and accepting, the save question, undo and
// redo with the modified flag, deletions that keep the minimum, the offset and ratio inputs
// through the numeric input seam (and once through the real dialog), the zoom combo box and
// Ctrl+Z; the dialog's picture as PNG.
#include <orva/ui/graph_base_dialog.h>

#include <orva/path_conf.h>
#include <orva/ui/controls.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/controls.h>
#include <platform/ui/dialog_template.h>

#include "control_test_support.h"
#include "dialog_picture.h"
#include "editable_graph_test_support.h"
#include "kernel_strings_fake.h"
#include "orva_test_paths.h"

#include <gtest/gtest.h>

namespace ORVA::egraph_tests
{
namespace
{
using platform::ui::dialog_template;

// Serves both as the id of the zoom box and as the command given to the base class; the two must
// agree for OnCommand to recognise the box's notifications.
constexpr unsigned kScaleCommand = 0x9100;

// A dialog of about 400 x 330 pixels whose graph fills it below the zoom box; it inserts points, and its data
// exchange fails on request. The zoom box is a plain combo box of the dialog.
class test_graph_dialog : public CORVAGraphBaseDialog
{
public:
    // The dialog has no template resource, hence the id 0; its template is built in memory. The
    // list is held by reference and must outlive the dialog.
    explicit test_graph_dialog(editable_graph_points &list)
        : CORVAGraphBaseDialog(0, nullptr, false, kScaleCommand), m_list(list)
    {
        dialog_template t;
        t.extended = true;
        t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_SETFONT;
        t.cx = 229;
        t.cy = 192;
        t.title = u"Profile";
        t.point_size = 9;
        t.weight = 400;
        t.face = u"DejaVu Sans";
        // The bytes are kept in a member because InitModalIndirect is only given a pointer to
        // them, and DoModal and the fixture's create() use them after the constructor has
        // returned.
        m_template = platform::ui::write_dialog_template(t);
        InitModalIndirect(m_template.data(), m_template.size(), nullptr);
    }
    // The order matters: the combo box needs its window before InitScaleComboBox, since
    // GetScaleComboBox returns null until then. The graph works directly on the caller's list, so
    // a test sees each edit there without closing the dialog.
    bool OnInitDialog() override
    {
        CORVAGraphBaseDialog::OnInitDialog();
        m_graph.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 30, 400, 330), this, 100);
        m_combo.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::CBS_DROPDOWN,
                       CRect(4, 4, 120, 200), this, kScaleCommand);
        InitScaleComboBox();
        m_graph.set_edit_data(&m_list, nullptr, true, true);
        m_graph.set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
        return true;
    }
    void DoDataExchange(CDataExchange *dx) override
    {
        ++exchanges;
        // Fails only in the saving direction, so an exchange that loads the dialog still succeeds
        // and the dialog can open.
        if (fail_exchange && dx->m_bSaveAndValidate)
            dx->Fail();
    }
    // The base class asks here for the point to insert, for instance when a segment is clicked.
    editable_graph_point_ptr CreatePoint(const point_2<double> &p) override
    {
        return editable_graph_point_ptr(new CORVAEditableGraphPointImpl(p));
    }
    CComboBox *GetScaleComboBox() const override
    {
        // Null as long as the box has no window. The cast is needed because the method is const
        // while the caller wants to change the box.
        return m_combo.m_hWnd != nullptr ? const_cast<CComboBox *>(&m_combo) : nullptr;
    }
    CStringW combo_text() const
    {
        CStringW text;
        m_combo.GetWindowText(text);
        return text;
    }

    editable_graph_points &m_list;
    CComboBox m_combo;
    std::vector<unsigned char> m_template;
    bool fail_exchange = false;
    int exchanges = 0;
};

class GraphBaseDialog : public control_tests::ControlTest
{
protected:
    // Captions and questions are compared with resource texts and with English words such as
    // "Display ratio", so the texts are loaded before each test.
    void SetUp() override { load_english_texts(); }
    // Converts with the graph's present scale and origin. A pixel is therefore worked out just
    // before it is used, as a change of view or of the points would make an older one stale.
    CPoint pixel_of(test_graph_dialog &d, const point_2<double> &p) const
    {
        return d.Graph().g2p(ORVAEGraphDrawContext(d.Graph()), p);
    }
    // Hands the key straight to PreTranslateMessage, without a message queue, addressed to the
    // graph. Control counts as pressed only during the call, so later clicks are not taken for
    // Ctrl-clicks. The result is kept in consumed.
    void ctrl_key(test_graph_dialog &d, int vk)
    {
        table.set_key_state(platform::VK_CONTROL, true);
        MSG m{};
        m.hwnd = d.Graph().m_hWnd;
        m.message = platform::WM_KEYDOWN;
        m.wParam = static_cast<WPARAM>(vk);
        consumed = d.PreTranslateMessage(&m);
        table.set_key_state(platform::VK_CONTROL, false);
    }
    // Ctrl-clicks the points and drags the second one by (dx, dy) pixels.
    void drag_three(test_graph_dialog &d, int dx, int dy)
    {
        for (const auto &p : positions(list))
        {
            const CPoint at = pixel_of(d, p);
            send_mouse(d.Graph(), platform::WM_LBUTTONDOWN, at.x, at.y, platform::MK_CONTROL);
            send_mouse(d.Graph(), platform::WM_LBUTTONUP, at.x, at.y, platform::MK_CONTROL);
        }
        // A failing ASSERT leaves only this helper; the calling test would carry on.
        ASSERT_EQ(d.Graph().selected().size(), 3u);
        const CPoint at = pixel_of(d, positions(list)[1]);
        // This press comes without Control, so it starts a drag of the whole selection instead of
        // changing what is selected.
        send_mouse(d.Graph(), platform::WM_LBUTTONDOWN, at.x, at.y);
        send_mouse(d.Graph(), platform::WM_MOUSEMOVE, at.x + dx, at.y + dy);
        send_mouse(d.Graph(), platform::WM_LBUTTONUP, at.x + dx, at.y + dy);
    }
    // Opens the dialog without a modal loop, so a test can call its methods directly and look at
    // it between the steps. The test then has to close it with DestroyWindow.
    bool create(test_graph_dialog &d)
    {
        const bool ok = d.CreateIndirect(d.m_template.data(), d.m_template.size(), nullptr);
        table.run_waiting();
        return ok;
    }

    // Made anew for each test. With three points exactly one can be deleted before the minimum of
    // two is reached.
    editable_graph_points list = make_points({{0, 0}, {100, 10}, {200, 5}});
    bool consumed = false;
};

TEST_F(GraphBaseDialog, ClosingWithoutChangesCancelsWithoutAQuestionAndEnterDoesNothing)
{
    kernel_test::scripted_message_box boxes;
    test_graph_dialog dialog(list);
    // DoModal does not return until the dialog ends, so the steps are scripted beforehand and run
    // inside its loop. The message is posted, not sent, so the loop handles it after the step has
    // returned.
    table.set_modal_script(
        {[&](HWND dlg) { table.post(dlg, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0); }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // The same dialog object is opened a second time, so it must be able to start over after a
    // cancel.
    table.set_modal_script({[&](HWND) { table.post_key_down(platform::VK_ESCAPE); }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(boxes.shown().empty());

    bool still_open = false;
    table.set_modal_script({[&](HWND dlg) { table.post(dlg, platform::WM_KEYDOWN, platform::VK_RETURN, 0); },
                            [&](HWND dlg)
                            {
                                // This step runs after the Enter posted by the first one; a dialog
                                // that Enter had closed would no longer be in its modal loop.
                                // OnAcceptEdit then ends it with IDOK.
                                still_open = table.in_modal_loop(dlg);
                                control_tests::save_png(dlg, "dialog");
                                dialog.OnAcceptEdit();
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GraphBaseDialog, ASaveQuestionAnsweredYesWithAFailingExchangeKeepsTheDialog)
{
    // The answers are used in order. Yes to the first question tries to save, which fails, so the
    // dialog stays; No to the second gives up the changes and ends it with IDCANCEL.
    kernel_test::scripted_message_box boxes({platform::IDYES, platform::IDNO});
    test_graph_dialog dialog(list);
    dialog.fail_exchange = true;
    bool stayed = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Without the modified flag OnCancelEdit would close the dialog
                                // without a question.
                                dialog.SetModified(true);
                                dialog.OnCancelEdit();
                                stayed = table.in_modal_loop(dlg);
                                dialog.OnCancelEdit();
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(stayed);
    // Two questions show that the failed saving left the modified flag set.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].type, 0x123u);
    EXPECT_EQ(boxes.shown()[0].text, view_resource_mgr().getString(146u).GetString());
}

TEST_F(GraphBaseDialog, OneUndoOfAThreePointDragRestoresThePointsAndTheFlag)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    // 25 pixels to the right and 20 up, as y grows downwards on the screen.
    drag_three(dialog, 25, -20);
    EXPECT_TRUE(dialog.IsModified());
    const auto moved = positions(list);
    ASSERT_NE(moved[0].x, 0);
    dialog.OnUndo();
    // The whole drag is one step of the history: a single undo restores all three points and
    // clears the flag, since the list is back at its starting state.
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_EQ(positions(list)[0].x, 0);
    EXPECT_EQ(positions(list)[1].y, 10);
    EXPECT_EQ(positions(list)[2].x, 200);
    // Undo changes the points but keeps the selection, so the same points can be dragged again.
    EXPECT_EQ(dialog.Graph().selected().size(), 3u);
    dialog.OnRedo();
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(positions(list)[0].x, moved[0].x);
    // Ctrl+Z and Ctrl+Y go through the keys of the graph.
    ctrl_key(dialog, 'Z');
    EXPECT_TRUE(consumed);
    // The flag follows the history in both directions: cleared by the undo, set again by the redo
    // below.
    EXPECT_FALSE(dialog.IsModified());
    ctrl_key(dialog, 'Y');
    EXPECT_TRUE(dialog.IsModified());
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, DeletionsKeepTheMinimumOfPointsAndInsertionsAreOneStepEach)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    // Deleting two of three points would leave one, below the minimum of two; deleting one leaves
    // just enough.
    editable_graph_selection two{{list.front(), nullptr}, {list.back(), nullptr}};
    editable_graph_selection one{{list.front(), nullptr}};
    EXPECT_FALSE(dialog.CanDeletePoints(two));
    // The deletion itself refuses too, so a caller that skipped CanDeletePoints still cannot go
    // below the minimum.
    EXPECT_FALSE(dialog.OnGraph_DeletePoints(two));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(dialog.IsModified());
    dialog.Graph().select(true, one);
    dialog.OnDeletePoints();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(dialog.IsModified());
    dialog.OnUndo();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front()->point().x, 0);
    EXPECT_FALSE(dialog.IsModified());

    // A click on a segment inserts through CreatePoint; undo takes it out again.
    const CPoint at = pixel_of(dialog, {50, 5});
    // (50, 5) lies halfway on the segment from (0, 0) to (100, 10), away from both of its points,
    // so the click hits the line and not a point.
    send_mouse(dialog.Graph(), platform::WM_LBUTTONDOWN, at.x, at.y);
    send_mouse(dialog.Graph(), platform::WM_LBUTTONUP, at.x, at.y);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_TRUE(dialog.IsModified());
    dialog.OnUndo();
    EXPECT_EQ(list.size(), 3u);
    // An insertion before a point not in the list changes nothing.
    editable_graph_point_ptr stranger(new CORVAEditableGraphPointImpl(point_2<double>{1, 1}));
    EXPECT_EQ(dialog.OnGraph_InsertPoint(stranger, {5, 5}), nullptr);
    EXPECT_EQ(list.size(), 3u);

    // A replacement of the middle point by two is one step.
    dialog.ReplacePoints(std::next(list.begin()), std::prev(list.end()), make_points({{60, 7}, {140, 8}}));
    // The range runs from the second point up to but not including the last, so it covers only the
    // middle one: 3 - 1 + 2 = 4 points.
    EXPECT_EQ(list.size(), 4u);
    dialog.OnUndo();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(positions(list)[1].x, 100);
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, TheOffsetDialogAsksOnlyForTheMovableAxes)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    std::vector<std::vector<CStringW>> asked;
    std::vector<CStringW> answer;
    // The runner takes the place of the modal input dialog. It captures answer by reference, so
    // each later assignment to it sets the reply to the next question.
    dialog.SetNumericInputRunner(
        [&](CORVANumericInputDialog::IInputInfo &info, CORVANumericInputDialog::ICustomTemplateInfo *custom,
            CWnd *, std::vector<CStringW> &values)
        {
            EXPECT_EQ(custom, nullptr) << "the offsets use the library's own template";
            std::vector<CStringW> labels;
            for (unsigned i = 0; i < info.ItemCount(); ++i)
                labels.push_back(info.ItemLabel(i));
            // One entry is added per question, so the size of asked also shows when no question
            // was put.
            asked.push_back(labels);
            EXPECT_EQ(info.Caption(), view_resource_mgr().getString(331u));
            EXPECT_EQ(info.InitialValue(0), L"0.0");
            EXPECT_EQ(info.UnitLabel(0), L"m");
            values = answer;
            return static_cast<intptr_t>(platform::IDOK);
        });
    dialog.Graph().select(true, editable_graph_selection{{*std::next(list.begin()), nullptr}});
    dialog.Graph().SetXRange({-10, 250});
    dialog.Graph().SetYRange({-5, 20});
    // With 8 only the vertical offset is asked for, with 12 neither, and with 0 both, the
    // horizontal one first.
    dialog.Graph().SetEditFlags(8);
    answer = {L"2.5"};
    dialog.OnMoveOffset();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].size(), 1u);
    // The limits are the distances from the point to the ends of the range: the height 10 within
    // -5 to 20 gives -5 - 10 = -15 and 20 - 10 = 10.
    EXPECT_EQ(asked[0][0], view_resource_mgr().formatString(332u, L"-15.000", L"10.000"));
    EXPECT_EQ(positions(list)[1].x, 100);
    EXPECT_EQ(positions(list)[1].y, 12.5);
    EXPECT_TRUE(dialog.IsModified());

    dialog.Graph().SetEditFlags(12);
    dialog.OnMoveOffset();
    EXPECT_EQ(asked.size(), 1u) << "both axes fixed: no question";

    dialog.Graph().SetEditFlags(0);
    answer = {L"-3", L"1"};
    dialog.OnMoveOffset();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(asked[1].size(), 2u);
    // Again reckoned from the point: x = 100 within -10 to 250 gives -110 and 150.
    EXPECT_EQ(asked[1][0], view_resource_mgr().formatString(333u, L"-110.000", L"150.000"));
    EXPECT_EQ(positions(list)[1].x, 97);
    // The offsets add up: 10 + 2.5 from the first question, then + 1, makes 13.5.
    EXPECT_EQ(positions(list)[1].y, 13.5);
    // A text that is no number moves nothing.
    answer = {L"x", L"1"};
    dialog.OnMoveOffset();
    // One unreadable value is enough to drop the move, although the second value is a valid
    // number.
    EXPECT_EQ(positions(list)[1].x, 97);
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, TheRatioDialogStartsFromTheScalesAndSetsThem)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    // Unequal scales, so that the two sides of the ratio can be told apart: 2 for x must show on
    // the right and 1 for y on the left.
    dialog.Graph().m_scale = {2, 1};
    std::wstring caption, label, left, right;
    int limit = 0;
    bool ok_with_zero = true, ok_with_ones = false;
    table.set_modal_script(
        {[&](HWND input)
         {
             // The ratio's own template: the axis names over the vertical and the horizontal side.
             const HWND left_edit = table.child_by_id(input, 3115);
             const HWND right_edit = table.child_by_id(input, 3114);
             const HWND ok = table.child_by_id(input, platform::IDOK);
             caption = table.get_window_text(input);
             label = table.get_window_text(table.child_by_id(input, 3117));
             left = table.get_window_text(left_edit);
             right = table.get_window_text(right_edit);
             limit = static_cast<int>(table.send(left_edit, platform::EM_GETLIMITTEXT, 0, 0));
             exchange_test::write_dialog_picture(table, input, "GraphBaseDialog.ratio_input");
             table.set_window_text(left_edit, L"0");
             // Lets the notification of the changed text be handled, so that the state of the OK
             // button read next belongs to the new text.
             table.run_waiting();
             ok_with_zero = table.is_enabled(ok);
             table.set_window_text(left_edit, L"1");
             table.set_window_text(right_edit, L"1");
             table.run_waiting();
             ok_with_ones = table.is_enabled(ok);
             // Accepts 1 : 1, which is why both scales must be equal once OnDisplayRatio has
             // returned.
             table.send(ok, platform::BM_CLICK, 0, 0);
         }});
    dialog.OnDisplayRatio();
    EXPECT_EQ(caption, L"Display ratio");
    EXPECT_EQ(label, std::wstring(dialog.Graph().yAxisLabel().name.GetString()) + L" : " +
                         dialog.Graph().xAxisLabel().name.GetString());
    EXPECT_EQ(left, L"1.00");
    EXPECT_EQ(right, L"2.00");
    EXPECT_EQ(limit, 10);
    EXPECT_FALSE(ok_with_zero) << "a side of 0 is no ratio";
    EXPECT_TRUE(ok_with_ones);
    EXPECT_DOUBLE_EQ(dialog.Graph().scale().x, dialog.Graph().scale().y);
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, TheRealNumericInputDialogMovesTheSelection)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    dialog.Graph().select(true, editable_graph_selection{{list.front(), nullptr}});
    dialog.Graph().SetEditFlags(8);
    // No runner is set here, so OnMoveOffset opens the real input dialog and the script fills it
    // in. With the edit flags at 8 it has one field, the vertical offset, and the first point
    // rises from 0 to 1.5.
    table.set_modal_script(
        {[&](HWND input)
         {
             const HWND edit = table.child_by_id(input, static_cast<int>(CORVANumericInputDialog::EditId(0)));
             table.set_window_text(edit, L"1.5");
             exchange_test::write_dialog_picture(table, input, "GraphBaseDialog.offset_input");
             table.send(table.child_by_id(input, platform::IDOK), platform::BM_CLICK, 0, 0);
         }});
    dialog.OnMoveOffset();
    EXPECT_EQ(list.front()->point().y, 1.5);
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, TheZoomBoxTakesWholePercentagesAndRestoresOtherwise)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    ASSERT_EQ(dialog.m_combo.GetCount(), 9);
    // Item data is unsigned; without the cast the -2 would read as a huge number.
    EXPECT_EQ(static_cast<intptr_t>(dialog.m_combo.GetItemData(7)), -2);
    EXPECT_EQ(dialog.combo_text(), L"100%");
    dialog.m_combo.SetWindowText(L"150");
    // The low word names the box and the high word the notification. With 1000 the typed text is
    // taken: "150" without a percent sign becomes the scale 1.5 and is written back as "150%".
    dialog.OnCommand(platform::MAKEWPARAM(kScaleCommand, 1000), 0);
    EXPECT_DOUBLE_EQ(dialog.Graph().base_scale(), 1.5);
    EXPECT_EQ(dialog.combo_text(), L"150%");
    dialog.m_combo.SetWindowText(L"abc");
    dialog.OnCommand(platform::MAKEWPARAM(kScaleCommand, 1000), 0);
    EXPECT_DOUBLE_EQ(dialog.Graph().base_scale(), 1.5);
    // The unreadable text changes neither the scale nor the box. Only the notification 4 that
    // follows writes the current scale back into it.
    EXPECT_EQ(dialog.combo_text(), L"abc");
    dialog.OnCommand(platform::MAKEWPARAM(kScaleCommand, 4), 0);
    EXPECT_EQ(dialog.combo_text(), L"150%");
    // The list's entries: 400 %, then the isotropic fit.
    dialog.m_combo.SetCurSel(1);
    // SetCurSel sends no notification to the parent, so the command is sent by hand.
    dialog.OnCommand(platform::MAKEWPARAM(kScaleCommand, 9), 0);
    EXPECT_DOUBLE_EQ(dialog.Graph().base_scale(), 4);
    dialog.m_combo.SetCurSel(8);
    dialog.OnCommand(platform::MAKEWPARAM(kScaleCommand, 10), 0);
    // The fit chooses its own scale, so only the equality of both axes is checked.
    EXPECT_EQ(dialog.Graph().scale().x, dialog.Graph().scale().y);
    dialog.DestroyWindow();
}

TEST_F(GraphBaseDialog, CtrlZWithNothingToUndoIsConsumedAndDoesNothing)
{
    test_graph_dialog dialog(list);
    ASSERT_TRUE(create(dialog));
    ctrl_key(dialog, 'Z');
    // The key is consumed even with an empty history, so it is not passed on for further handling.
    EXPECT_TRUE(consumed);
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_EQ(positions(list)[1].y, 10);
    dialog.DestroyWindow();
}
} // namespace
} // namespace ORVA::egraph_tests
