// The LP data import dialog over scripted modal runs: the assignment rules, the defaults for four
// and six columns, OK's state, the answers for one file and for the batch, the refusals of the
// exchange, the coordinate-system line and labels, "..." through a nested scripted run, and the
// preview.
#include "dialog_picture.h"
#include "scripted_dialog_fixture.h"

#include <orva/ui/import_dialogs.h>

#include <platform/ui/controls.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using platform::ui::window_table;
using LpDialog = CORVAImportLPDataDialog;

// Adds access to the six field boxes to the scripted dialog fixture. Field n has the box 3029 + n,
// in the order x, y, elevation, red, green, blue, and its items carry the file column as their
// value, with -1 for no column.
class ImportLPDataTest : public exchange_test::ScriptedDialogTest
{
protected:
    // The column a field's box shows (its item value), -2 without a selection.
    int selected(HWND dlg, int field)
    {
        HWND box = item(dlg, 3029u + static_cast<unsigned>(field));
        const auto at = table.send(box, platform::CB_GETCURSEL, 0, 0);
        // The position in the list is not the column, so the value stored with the item is read.
        return at < 0 ? -2 : static_cast<int>(table.send(box, platform::CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    // Picks the item of that column (value) in a field's box, as the user does.
    void pick(HWND dlg, int field, int column)
    {
        HWND box = item(dlg, 3029u + static_cast<unsigned>(field));
        const auto count = table.send(box, platform::CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (static_cast<int>(table.send(box, platform::CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == column)
                table.send(box, platform::CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no notification by itself, so the one a real pick would cause is sent
        // here; without it the dialog would not look at the assignment again. The code goes in the
        // high word and the id in the low word: for field 2 that is (1 << 16) | 3031.
        table.send(dlg, platform::WM_COMMAND,
                   static_cast<WPARAM>((platform::CBN_SELCHANGE << 16) | (3029u + static_cast<unsigned>(field))),
                   reinterpret_cast<LPARAM>(box));
    }
};

TEST_F(ImportLPDataTest, AssignmentsAreValidOnlyByTheRules)
{
    // The first three fields must each have a column, the columns must differ and lie below the
    // count, and the colours come as all three or none. So {0, 1, 3} fails with three columns,
    // where 2 is the last one, {0, 1, 2, 3, -1, -1} fails for red alone, and {0, 1, 2, 3, 4, 0}
    // fails because blue repeats the column of x.
    struct row
    {
        int indices[6];
        int count;
        bool valid;
    } rows[] = {
        {{0, 1, 2, -1, -1, -1}, 3, true},  {{0, 1, 2, 3, 4, 5}, 6, true},   {{0, 1, 2, 3, -1, -1}, 6, false},
        {{0, 1, 2, -1, 4, 5}, 6, false},   {{0, 1, 1, -1, -1, -1}, 3, false}, {{0, 1, 2, 3, 4, 0}, 6, false},
        {{0, 1, 3, -1, -1, -1}, 3, false}, {{-1, 1, 2, -1, -1, -1}, 3, false}, {{0, 1, -1, -1, -1, -1}, 3, false},
    };
    // The six indices are printed on a failure, since the rows have no names.
    for (const row &r : rows)
        EXPECT_EQ(LpDialog::IsValidAssignment(r.indices, r.count), r.valid)
            << r.indices[0] << r.indices[1] << r.indices[2] << r.indices[3] << r.indices[4] << r.indices[5];
}

TEST_F(ImportLPDataTest, FourColumnsDefaultToTheSecondAndThirdAndKeepTheElevation)
{
    LpDialog dialog;
    dialog.m_columnCount = 4;
    dialog.m_cs = CoordinateSystem(CoordinateSystemProjJprJgd, 9);
    // The elevation is set beforehand to the last of the four columns, and the defaults must leave
    // it there.
    dialog.m_indices[LpDialog::kElevation] = 3;
    dialog.m_indices[LpDialog::kRed] = 2; // red alone: not valid, so the defaults come
    dialog.m_filename = pathname(L"/data/lp/block_07.txt");
    // The first row has one value more than the column count, and the second has nothing but empty
    // values.
    dialog.m_previewRows = {{L"1", L"-1200.5", L"3400.25", L"12.5", L"extra"}, {L"", L""}, {L"2", L"-1201.0", L"3401.0", L"12.7"}};
    int x = 0, y = 0, z = 0, r = 0, g = 0, b = 0, items = 0;
    bool ok = false;
    std::wstring cs_line, x_label, y_label, first_row_last, column_title;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // The boxes are read before OK is clicked, so they show what the
                                // dialog chose on opening.
                                x = selected(dlg, 0);
                                y = selected(dlg, 1);
                                z = selected(dlg, 2);
                                r = selected(dlg, 3);
                                g = selected(dlg, 4);
                                b = selected(dlg, 5);
                                ok = enabled(dlg, platform::IDOK);
                                cs_line = text(dlg, 3021);
                                x_label = text(dlg, 3023);
                                y_label = text(dlg, 3024);
                                HWND list = item(dlg, 3035);
                                items = static_cast<int>(table.send(list, platform::LVM_GETITEMCOUNT, 0, 0));
                                CListCtrl *preview = static_cast<CListCtrl *>(CWnd::FromHandle(list));
                                // Subitem 4 holds the fourth value of the row, "12.5", so the
                                // file's columns start at subitem 1. "extra" would be in subitem
                                // 5, which must be empty.
                                first_row_last = preview->GetItemText(0, 4).GetString();
                                EXPECT_TRUE(preview->GetItemText(0, 5).IsEmpty());
                                // m_showAll was not set, so the button for the whole batch is
                                // hidden.
                                EXPECT_FALSE(table.is_visible(item(dlg, 3036)));
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg, "ImportLPDataTest.FourColumns").empty());
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    // Red asked for column 2, which the default gives to y, and is set back to no column.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(g, -1);
    EXPECT_EQ(b, -1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cs_line, std::wstring(view_resource_mgr().formatString(183, L"9").GetString()));
    EXPECT_EQ(x_label, res(189));
    // For this plane system the labels are texts 189 and 190; the geographic one further down has
    // 187 and 188.
    EXPECT_EQ(y_label, res(190));
    // The empty row is left out, and columns beyond the count are not shown.
    EXPECT_EQ(items, 2);
    EXPECT_EQ(first_row_last, L"12.5");
    // After OK the members hold the values the boxes showed, the cleared red among them.
    const int expected[6] = {1, 2, 3, -1, -1, -1};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(dialog.m_indices)));

    // Without an elevation column OK waits for one.
    LpDialog missing;
    missing.m_columnCount = 4;
    missing.m_cs = CoordinateSystem(CoordinateSystemGeogGrs, 0);
    bool before = true, after = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // x and y have their defaults but the elevation has no column, so
                                // the assignment is not valid yet.
                                before = enabled(dlg, platform::IDOK);
                                EXPECT_EQ(text(dlg, 3023), res(187));
                                EXPECT_EQ(text(dlg, 3024), res(188));
                                // Columns 1 and 2 are taken by x and y, and 0 is free. The
                                // assignment becomes {1, 2, 0} without colours, which is valid.
                                pick(dlg, 2, 0);
                                after = enabled(dlg, platform::IDOK);
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(missing.DoModal(), platform::IDCANCEL);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
}

TEST_F(ImportLPDataTest, SixColumnsArePreselectedAndTheBatchButtonsAnswer)
{
    // The answer -7 marks a button that must do nothing; such a run is ended by Cancel. The last
    // row is the plain OK button, id 1, which must still answer for one file while the batch
    // buttons are enabled.
    struct row
    {
        bool enable_all;
        unsigned button;
        int answer;
    } rows[] = {{true, 3036, LpDialog::kImportAll}, {true, 3037, LpDialog::kCancelAll}, {false, 3037, -7}, {true, 1, 1}};
    for (const row &r : rows)
    {
        // A new dialog for each row, so no answer or assignment is carried over.
        LpDialog dialog;
        dialog.m_columnCount = 6;
        dialog.m_cs = CoordinateSystem(CoordinateSystemProjUtmN, 54);
        dialog.m_enableAll = r.enable_all;
        // The batch buttons are shown in every row, and m_enableAll alone decides whether they can
        // be used.
        dialog.m_showAll = true;
        std::vector<int> picked;
        bool all_enabled = false, cancel_all_enabled = false;
        table.set_modal_script({[&](HWND dlg)
                                {
                                    for (int f = 0; f < 6; ++f)
                                        picked.push_back(selected(dlg, f));
                                    all_enabled = enabled(dlg, 3036);
                                    cancel_all_enabled = enabled(dlg, 3037);
                                    click(dlg, r.button);
                                    // A refused button leaves the dialog open; Cancel ends it then.
                                    if (table.in_modal_loop(dlg))
                                        table.send(dlg, platform::WM_COMMAND, platform::IDCANCEL, 0);
                                }});
        const intptr_t answer = dialog.DoModal();
        // Turns the mark into the answer of the Cancel that ended the run; the other rows compare
        // directly.
        EXPECT_EQ(answer, r.answer == -7 ? platform::IDCANCEL : r.answer) << r.button;
        // With six columns and nothing assigned, the fields take the columns in file order: x, y,
        // elevation, red, green, blue.
        EXPECT_EQ(picked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(all_enabled, r.enable_all);
        EXPECT_EQ(cancel_all_enabled, r.enable_all);
    }
}

TEST_F(ImportLPDataTest, TheExchangeRefusesAMissingSystemOrSelectionAndColoursMustBeComplete)
{
    // The coordinate system is left unset, so the line shows text 180 and OK stays disabled even
    // though six columns are preselected.
    LpDialog dialog;
    dialog.m_columnCount = 6;
    std::wstring line;
    bool ok_with_red_only = true, ok_with_same = true;
    unsigned focused = 0;
    table.set_modal_script({[&](HWND dlg)
                            {
                                line = text(dlg, 3021);
                                EXPECT_FALSE(enabled(dlg, platform::IDOK));
                                // OK is disabled, but a forced exchange still refuses.
                                table.send(dlg, platform::WM_COMMAND, platform::IDOK, 0);
                                // The refusal moves the focus to the control it is about, here the
                                // coordinate-system line.
                                focused = static_cast<unsigned>(table.id(table.get_focus()));
                                // A refused exchange must leave the dialog open.
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(line, res(180));
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, res(178));
    EXPECT_EQ(focused, 3021u);

    box_recorder::boxes().clear();
    LpDialog colours;
    colours.m_columnCount = 6;
    colours.m_cs = CoordinateSystem(CoordinateSystemGeogGrs, 0);
    table.set_modal_script({[&](HWND dlg)
                            {
                                // With green and blue off, the preselection becomes {0, 1, 2, 3,
                                // -1, -1}: red alone, which is not valid.
                                pick(dlg, 4, -1);
                                pick(dlg, 5, -1);
                                ok_with_red_only = enabled(dlg, platform::IDOK);
                                pick(dlg, 3, -1);
                                // With red off as well, {0, 1, 2} would be valid. Giving the
                                // elevation column 0 repeats the column of x and makes it invalid
                                // again, so what is tested here is the repeat and not the colours.
                                pick(dlg, 2, 0);
                                ok_with_same = enabled(dlg, platform::IDOK);
                                // No selection at all in a box: text 179 on the exchange.
                                table.send(item(dlg, 3031), platform::CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                                // The command is sent to the dialog directly because the disabled
                                // button would not send it.
                                table.send(dlg, platform::WM_COMMAND, platform::IDOK, 0);
                                focused = static_cast<unsigned>(table.id(table.get_focus()));
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(colours.DoModal(), platform::IDCANCEL);
    EXPECT_FALSE(ok_with_red_only);
    EXPECT_FALSE(ok_with_same);
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, res(179));
    // 3031 is 3029 + 2, the elevation box whose selection was taken away.
    EXPECT_EQ(focused, 3031u);
}

TEST_F(ImportLPDataTest, TheCoordinateSystemButtonRunsTheDialogAndRefreshes)
{
    LpDialog dialog;
    dialog.m_columnCount = 3;
    // The third column goes to the elevation, so the assignment is valid and OK depends on the
    // coordinate system alone.
    dialog.m_indices[LpDialog::kElevation] = 2;
    dialog.m_cs = CoordinateSystem(CoordinateSystemProjJprJgd, 9);
    std::wstring line_after, x_after;
    bool ok_after = false;
    bool nested_plane_checked = false;
    // Two steps for the same dialog: the first opens the inner dialog and returns when that has
    // closed, and the second then reads what the import dialog shows.
    table.set_modal_script({[&](HWND dlg)
                            {
                                // The coordinate-system dialog's own run, started by "...".
                                table.set_modal_script({[&](HWND cs)
                                                        {
                                                            // The inner dialog must open on the system the
                                                            // import dialog holds, and 3012 is its button.
                                                            nested_plane_checked =
                                                                table.send(table.child_by_id(cs, 3012), platform::BM_GETCHECK,
                                                                           0, 0) == platform::BST_CHECKED;
                                                            // Picks the geographic system, so the line, the
                                                            // labels and the stored type all have to change.
                                                            table.send(table.child_by_id(cs, 3010), platform::BM_CLICK, 0, 0);
                                                            table.send(table.child_by_id(cs, platform::IDOK), platform::BM_CLICK,
                                                                       0, 0);
                                                        }});
                                // This click runs the inner dialog to its end, so the script for
                                // it has to be in place already.
                                click(dlg, 3022);
                            },
                            [&](HWND dlg)
                            {
                                line_after = text(dlg, 3021);
                                x_after = text(dlg, 3023);
                                ok_after = enabled(dlg, platform::IDOK);
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(nested_plane_checked);
    EXPECT_EQ(dialog.m_cs.type, CoordinateSystemGeogGrs);
    // The zone 9 of the old system is gone: the line is now text 181 with "0".
    EXPECT_EQ(line_after, std::wstring(view_resource_mgr().formatString(181, L"0").GetString()));
    // The label follows the kind of system, from that of a plane one to that of a geographic one.
    EXPECT_EQ(x_after, res(187));
    EXPECT_TRUE(ok_after);
}
} // namespace
} // namespace ORVA
