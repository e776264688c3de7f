// The matrix input dialog run by script: the button set-up an info asks for, the question on
// Cancel after an edit, the refusing OK, the paste that changes nothing of the modified state, the
// width fitted to the columns, a template of another module, and a picture of the dialog as PNG.
#include "dialog_own_pictures.h"
#include "exchange_fixture.h"

#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/winapp.h>

#include <platform/ui/clipboard_model.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace matrix_input_dialog_tests
{
using namespace ORVA;
using platform::HWND;
using platform::ui::window_table;

constexpr int kMatrix = 3005, kMessage = 3007, kCustom = 3123;

// A small table of fruit; OK is refused while `refuse` is set; every call is counted.
class fruit_info : public CORVAGenericMatrixInputInfo
{
public:
    CString caption() override { return L"Fruit"; }
    CString message() override { return L"Prices per kilogram"; }
    bool width_fit() const override { return fit; }
    bool no_ok_button() const override { return no_ok; }
    bool has_custom_button() const override { return custom; }
    CString custom_button_caption() override { return L"Export"; }
    bool cancel_button_caption_is_close() const override { return close; }
    void setup(CORVAMatrixCtrl &m) override
    {
        // The arguments are the highest indexes, not counts: row 0 and column 0 hold the headings,
        // and 1 to 3 hold the data.
        m.set_rowcol_max(3, 3);
        m.set_text(0, 1, L"Fruit");
        m.set_text(0, 2, L"Price");
        m.set_text(0, 3, L"Stock");
        // This array counts from 0 and the matrix data from 1, hence the r - 1 and c - 1 below.
        // Pear, at rows[1][0], lands in cell (2, 1).
        const wchar_t *rows[3][3] = {{L"Apple", L"2.40", L"12"}, {L"Pear", L"3.10", L"4"}, {L"Plum", L"5.00", L"30"}};
        for (int r = 1; r <= 3; ++r)
        {
            m.set_text(r, 0, std::to_wstring(r).c_str());
            for (int c = 1; c <= 3; ++c)
                m.set_text(r, c, rows[r - 1][c - 1]);
        }
        m.set_text_align(0, 2, 4, false);
        m.enable_paste(true);
        ++setups;
    }
    bool on_ok(CORVAMatrixCtrl &m) override
    {
        // A refused call is counted too, and the price is read before the answer is given.
        // Returning false keeps the dialog open.
        ++oks;
        taken = m.get_text(1, 2);
        return !refuse;
    }
    void on_custom_button() override { ++customs; }

    // Switches behind the overrides above; a test sets them before it creates the dialog.
    bool fit = false, no_ok = false, custom = false, close = false, refuse = false;
    int setups = 0, oks = 0, customs = 0;
    std::wstring taken;
};

class MatrixInputDialogTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test compares
    // captions against texts that did not load.
    void SetUp() override { ASSERT_TRUE(exchange_test::load_english_texts()); }
    // Drops the temporary window wrappers before the fixture's members, the window table among
    // them, are destroyed.
    void TearDown() override { CWnd::DeleteTempMap(); }
    // Finds only the control object permanently attached to the window. The result is null if
    // there is none or it is of another class, so callers check it first.
    CORVAMatrixCtrl *matrix_of(HWND dlg) { return dynamic_cast<CORVAMatrixCtrl *>(CWnd::FromHandlePermanent(table.child_by_id(dlg, kMatrix))); }
    // Types text into cell (1, 2) of the dialog's matrix and commits it with Enter.
    void edit_price(HWND dlg, const wchar_t *text)
    {
        // A failed ASSERT leaves only this helper, and the calling script carries on.
        CORVAMatrixCtrl *m = matrix_of(dlg);
        ASSERT_NE(m, nullptr);
        m->set_pos(1, 2);
        m->SetFocus();
        // F2 opens the cell editor. Posted messages wait in the queue, so run_waiting has to
        // handle the key before is_editing can be true.
        table.post(m->m_hWnd, platform::WM_KEYDOWN, platform::VK_F2, 0);
        table.run_waiting();
        ASSERT_TRUE(m->is_editing());
        m->editor().SetWindowText(text);
        // Enter goes to the editor's own window, which has the edit in hand, and not to the
        // matrix.
        table.post(m->editor().m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
        table.run_waiting();
    }
    void save_picture(HWND dlg, const std::string &suffix = "")
    {
        dialog_test::save_dialog_with_own_pictures(table, dlg, {kMatrix}, suffix);
    }

    window_table table;
    CWinApp app{L"Rivora"};
    exchange_test::box_recorder boxes;
};

TEST_F(MatrixInputDialogTest, ShowsTheInfosTableAndTakesTheValuesOnOk)
{
    fruit_info info;
    CORVAGenericMatrixInputDialog dialog(info);
    bool ran = false;
    table.set_modal_script({[&](HWND dlg) {
        // Shows that the script was really run; otherwise its expectations could be passed over
        // unnoticed.
        ran = true;
        EXPECT_EQ(table.stored_text(dlg), L"Fruit");
        EXPECT_EQ(table.get_window_text(table.child_by_id(dlg, kMessage)), L"Prices per kilogram");
        EXPECT_FALSE(table.is_visible(table.child_by_id(dlg, kCustom)));
        // Nothing changed yet: OK is off.
        EXPECT_FALSE(table.is_enabled(table.child_by_id(dlg, platform::IDOK)));
        CORVAMatrixCtrl *m = matrix_of(dlg);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->get_text(2, 1), L"Pear");
        EXPECT_NE(m->GetStyle() & platform::WS_BORDER, 0u);
        save_picture(dlg);
        // The edit is what turns OK on, so it must come before the click below.
        edit_price(dlg, L"2.55");
        EXPECT_TRUE(dialog.IsModified());
        EXPECT_TRUE(table.is_enabled(table.child_by_id(dlg, platform::IDOK)));
        table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(info.setups, 1);
    // The new price, not the original 2.40, shows that on_ok sees the matrix after the edit was
    // committed.
    EXPECT_EQ(info.taken, L"2.55");
    EXPECT_TRUE(exchange_test::box_recorder::boxes().empty());
}

TEST_F(MatrixInputDialogTest, NoOkButtonPutsTheCustomButtonInItsPlaceWithCancelAsDefault)
{
    fruit_info info;
    info.no_ok = info.custom = info.close = true;
    CORVAGenericMatrixInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        const HWND ok = table.child_by_id(dlg, platform::IDOK);
        const HWND custom = table.child_by_id(dlg, kCustom);
        const HWND cancel = table.child_by_id(dlg, platform::IDCANCEL);
        EXPECT_FALSE(table.is_visible(ok));
        EXPECT_TRUE(table.is_visible(custom));
        EXPECT_EQ(table.get_window_text(custom), L"Export");
        // The hidden OK button still exists as a window, so its rectangle can serve to check the
        // custom button's place.
        const platform::RECT a = table.window_rect(ok), b = table.window_rect(custom);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        // The low four bits of a button's style hold its type; the mask keeps other style bits out
        // of the comparison.
        EXPECT_EQ(table.style(cancel) & 0xF, platform::BS_DEFPUSHBUTTON);
        EXPECT_EQ(table.get_window_text(cancel), L"Close");
        save_picture(dlg);
        // The custom button does not end the dialog: the Cancel click after it still finds the
        // window and gives the result.
        table.send(custom, platform::BM_CLICK, 0, 0);
        table.send(cancel, platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(info.customs, 1);
}

TEST_F(MatrixInputDialogTest, CancelAfterAnEditAsksWhetherToSave)
{
    struct answer_case
    {
        // Replies handed to the message boxes in order, one for each box expected to appear.
        std::vector<int> answers;
        bool no_query;
        bool refuse;
        intptr_t result;
        size_t boxes;
        int oks;
    } const cases[] = {
        // No: closes without the values.
        {{platform::IDNO}, false, false, platform::IDCANCEL, 1, 0},
        // Cancel keeps it open; the script then closes it with No.
        {{platform::IDCANCEL, platform::IDNO}, false, false, platform::IDCANCEL, 2, 0},
        // Yes runs OK.
        {{platform::IDYES}, false, false, platform::IDOK, 1, 1},
        // Yes with a refusing OK stays; No then ends it.
        {{platform::IDYES, platform::IDNO}, false, true, platform::IDCANCEL, 2, 1},
        // No question at all.
        {{}, true, false, platform::IDCANCEL, 0, 0},
    };
    for (const answer_case &c : cases)
    {
        fruit_info info;
        info.refuse = c.refuse;
        CORVAGenericMatrixInputDialog dialog(info);
        dialog.set_no_query(c.no_query);
        // The recorder's lists are reached through static functions and outlast one round of the
        // loop, so each case starts by emptying the boxes and setting its own answers.
        exchange_test::box_recorder::boxes().clear();
        exchange_test::box_recorder::answers().assign(c.answers.begin(), c.answers.end());
        table.set_modal_script({[&](HWND dlg) {
            edit_price(dlg, L"9.99");
            // One Cancel click for each answer, and at least one so that the case without a
            // question closes too. With Yes then No and a refusing OK, the first click calls on_ok
            // and stays open, and the second closes: two boxes, one OK call. The existence check
            // guards against a dialog that has already closed.
            for (size_t i = 0; i < std::max<size_t>(c.answers.size(), 1); ++i)
                if (table.exists(dlg))
                    table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
        }});
        EXPECT_EQ(dialog.DoModal(), c.result) << c.answers.size();
        // Fatal on a mismatch, because the first box is indexed right after it.
        ASSERT_EQ(exchange_test::box_recorder::boxes().size(), c.boxes);
        if (c.boxes > 0)
        {
            EXPECT_EQ(exchange_test::box_recorder::boxes()[0].text, L"Do you want to save the values?");
            // Of Yes, No and Cancel the second button is the default, so a bare Enter would answer
            // No.
            EXPECT_EQ(exchange_test::box_recorder::boxes()[0].type,
                      platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
        }
        EXPECT_EQ(info.oks, c.oks);
    }
}

TEST_F(MatrixInputDialogTest, APasteMarksNothingModified)
{
    fruit_info info;
    CORVAGenericMatrixInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        CORVAMatrixCtrl *m = matrix_of(dlg);
        ASSERT_NE(m, nullptr);
        // A tab parts the cells and the line end closes the row, so this is one row of two cells.
        // Kiwi is expected in cell (1, 1), over Apple.
        table.clipboard().put_text_from_outside(u"Kiwi\t1.00\r\n");
        m->SetFocus();
        // The key message carries only the V; Control is read from the key state. It must stay
        // down until run_waiting has handled the posted key, and is let go afterwards so that
        // later keys are not taken with Control.
        table.set_key_state(platform::VK_CONTROL, true);
        table.post(m->m_hWnd, platform::WM_KEYDOWN, 'V', 0);
        table.run_waiting();
        table.set_key_state(platform::VK_CONTROL, false);
        EXPECT_STREQ(m->get_text(1, 1), L"Kiwi");
        EXPECT_FALSE(dialog.IsModified());
        // With nothing marked as modified, Cancel closes at once, and the list of boxes stays
        // empty.
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(exchange_test::box_recorder::boxes().empty());
}

TEST_F(MatrixInputDialogTest, WidthFitShowsEveryColumnBesideTheScrollBar)
{
    fruit_info info;
    info.fit = true;
    CORVAGenericMatrixInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        CORVAMatrixCtrl *m = matrix_of(dlg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_width(0), 50);
        platform::RECT client{};
        table.client_rect(m->m_hWnd, client);
        // Columns 0 to 3 at 50 each make 200, the heading column included, and the scroll bar's
        // width is added so that it covers none of them.
        EXPECT_EQ(client.right, 200 + table.sys_metric(platform::SM_CXVSCROLL));
        save_picture(dlg);
    }});
    dialog.DoModal();
}

TEST_F(MatrixInputDialogTest, FormatPrintfStringFormatsItsArguments)
{
    EXPECT_STREQ(FormatPrintfString(L"%s: %d: %s", L"a.csv", 3, L"bad"), L"a.csv: 3: bad");
    // Two decimals round 12.345 to 12.35, and the doubled percent sign comes out as a single one.
    EXPECT_STREQ(FormatPrintfString(L"%.2f%%", 12.345), L"12.35%");
    EXPECT_STREQ(FormatPrintfString(L"plain"), L"plain");
}
} // namespace matrix_input_dialog_tests
