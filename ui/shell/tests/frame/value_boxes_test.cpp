// Toolbar value boxes driven like a user: typed text and Enter or Escape, picks from the list, and
// a parent that accepts or refuses the offered values.
#include "frame_fixture.h"

#include <orva/ui/tool_value_boxes.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/controls.h>

namespace ORVA::shell_tests
{
namespace
{
// Records the offers of its value boxes and answers as told (0 accepts).
class offer_parent : public CWnd
{
public:
    // Returning `answer` as the message result is how the box learns its fate: 0 lets it keep the
    // offered value, anything else makes it go back to the old one. Other messages, and
    // notifications with another code, take the default path through CWnd.
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_NOTIFY)
        {
            const auto *header = reinterpret_cast<const NMHDR *>(lparam);
            if (header->code == kValueBoxNotify)
            {
                codes.push_back(static_cast<int>(header->code));
                // The header code is the same for integer and real boxes, so it can't tell which
                // structure follows. A test must set `kind_double` to match the box it creates;
                // otherwise the bytes of the value are read as the wrong type.
                if (kind_double)
                    real_offers.push_back(reinterpret_cast<const NMVALUEBOX_DOUBLE *>(lparam)->value);
                else
                    offers.push_back(reinterpret_cast<const NMVALUEBOX_INT *>(lparam)->value);
                return answer;
            }
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<int> codes;
    std::vector<int32_t> offers;
    std::vector<double> real_offers;
    bool kind_double = false;
    LRESULT answer = 0;
};

class ValueBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        load_view_texts();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", platform::WS_POPUP | platform::WS_VISIBLE,
                                    CRect(0, 0, 400, 40), nullptr, 0));
    }
    std::wstring text_of(CWnd &window)
    {
        CStringW text;
        window.GetWindowText(text);
        return text.GetString();
    }
    // The user types the text into the edit (replacing what is there) and presses the key.
    void type_and_press(HWND edit, const wchar_t *text, int key)
    {
        // The edit must have the focus before the key is posted, because posted keys go to the
        // focused window. EM_SETSEL with 0 and -1 selects the whole text. The key waits in the
        // queue until `run_waiting` delivers it, so expectations after this helper see the
        // finished result.
        CWnd::FromHandle(edit)->SetFocus();
        CWnd::FromHandle(edit)->SendMessage(platform::EM_SETSEL, 0, -1);
        table.model_as<platform::ui::edit_model>(edit)->type(table, text);
        table.post_key_down(key);
        table.run_waiting();
    }
    // Members are destroyed in reverse order, so the parent window goes before the table that
    // carries it. Keep the table first.
    window_table table;
    CWinApp app;
    offer_parent parent;
};

TEST_F(ValueBoxTest, TypedValuesAreOfferedAndTheCommittedTextComesBack)
{
    CORVAToolComboBoxCtrl box(6, kValueBoxSeparators | kValueBoxPercent);
    box.SetLabelText(L"Rate");
    ASSERT_TRUE(box.Create(CRect(0, 0, box.CalcExtent(), 26), &parent, 77));
    // 1001 is the id Windows gives the edit child inside a combo box; typing has to go there and
    // not to the combo itself.
    const HWND edit = box.combo().GetDlgItemHandle(1001);
    ASSERT_NE(edit, nullptr);

    type_and_press(edit, L"1,000%", platform::VK_RETURN);
    // The header code is unsigned, so it was cast to int to compare as -1000. "1,000%" is offered
    // as the plain number 1000, and the accepted number is formatted again with its separator and
    // percent sign.
    EXPECT_EQ(parent.codes, (std::vector<int>{-1000}));
    EXPECT_EQ(parent.offers, (std::vector<int32_t>{1000}));
    EXPECT_EQ(box.GetValue(), 1000);
    EXPECT_EQ(text_of(box.combo()), L"1,000%");

    // The offer comes before the commit: 25 is recorded by the parent, but the refusal leaves the
    // value at 1000 and rewrites the typed text to match it.
    parent.answer = 1;
    type_and_press(edit, L"25", platform::VK_RETURN);
    EXPECT_EQ(parent.offers.back(), 25);
    EXPECT_EQ(box.GetValue(), 1000);
    EXPECT_EQ(text_of(box.combo()), L"1,000%");

    // A negative number never reaches the parent; Escape shows the committed value.
    parent.answer = 0;
    type_and_press(edit, L"-3", platform::VK_RETURN);
    // The two offers are still 1000 and 25, so -3 was stopped in the box. Its text stays in the
    // edit, unlike a value refused by the parent, which is replaced at once.
    EXPECT_EQ(parent.offers.size(), 2u);
    EXPECT_EQ(text_of(box.combo()), L"-3");
    type_and_press(edit, L"abc", platform::VK_ESCAPE);
    EXPECT_EQ(text_of(box.combo()), L"1,000%");

    // SetValue ignores the none value and shows others.
    box.SetValue(CORVAToolComboBoxCtrl::kNone);
    EXPECT_EQ(box.GetValue(), 1000);
    box.SetValue(1234567);
    EXPECT_EQ(text_of(box.combo()), L"1,234,567%");
    // Setting a value from code makes no offer; the count would be 3 if it notified the parent as
    // typing does.
    EXPECT_EQ(parent.offers.size(), 2u);
}

TEST_F(ValueBoxTest, WithoutACommittedValueEscapeKeepsTheText)
{
    CORVAToolComboBoxCtrl box(3, 0);
    ASSERT_TRUE(box.Create(CRect(0, 0, 120, 26), &parent, 78));
    const HWND edit = box.combo().GetDlgItemHandle(1001);
    // Nothing has been accepted or set in this box yet, so Escape has no earlier text to restore.
    type_and_press(edit, L"x1", platform::VK_ESCAPE);
    EXPECT_EQ(text_of(box.combo()), L"x1");
    // EndEdit keeping the focus leaves an invalid text for correction.
    box.EndEdit(true, false);
    EXPECT_EQ(text_of(box.combo()), L"x1");
}

TEST_F(ValueBoxTest, TheZScaleListOffersItsItemsAndTypedValues)
{
    CORVAZScaleCtrl box;
    ASSERT_TRUE(box.Create(CRect(0, 0, box.CalcExtent(), 26), &parent, 79));
    std::vector<int> listed;
    // The item data holds the number that is offered, so the list is checked through it and not
    // through the displayed strings.
    for (int i = 0; i < box.combo().GetCount(); ++i)
        listed.push_back(static_cast<int>(box.combo().GetItemData(i)));
    EXPECT_EQ(listed, (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 20, 30, 50, 100}));
    // The pick is by index: entry 10, counted from zero, is the last one, 100. The 7 typed below
    // is not in the list and is still offered and kept.
    table.model_as<platform::ui::combobox_model>(box.combo().m_hWnd)->pick(table, 10);
    EXPECT_EQ(parent.offers, (std::vector<int32_t>{100}));
    type_and_press(box.combo().GetDlgItemHandle(1001), L"7", platform::VK_RETURN);
    EXPECT_EQ(parent.offers.back(), 7);
    EXPECT_EQ(box.GetValue(), 7);
}

TEST_F(ValueBoxTest, TheEditBoxOffersRealsAndCommitsOnFocusLoss)
{
    parent.kind_double = true;
    CORVAToolEditCtrl box(4, 2, 0);
    box.SetLabelText(L"Height");
    ASSERT_TRUE(box.Create(CRect(0, 0, box.CalcExtent(), 26), &parent, 80));
    // The separator is accepted on input, but flags of 0 leave it out of the output: "1,234.5" is
    // offered as 1234.5 and shown with two decimals as "1234.50".
    type_and_press(box.edit().m_hWnd, L"1,234.5", platform::VK_RETURN);
    EXPECT_EQ(parent.real_offers, (std::vector<double>{1234.5}));
    EXPECT_EQ(text_of(box.edit()), L"1234.50");
    box.edit().SetFocus();
    box.edit().SetWindowText(L"2.25");
    // Moving the focus away commits 2.25 with no Enter and no queued message to run.
    parent.SetFocus();
    EXPECT_EQ(box.GetValue(), 2.25);
    box.edit().SetWindowText(L"nonsense");
    // With false as first argument, invalid text is replaced by the last committed value; the
    // combo box test passes true and keeps its text.
    box.EndEdit(false, false);
    EXPECT_EQ(text_of(box.edit()), L"2.25");
}

TEST_F(FrameTest, TheZScaleItemSitsOnAToolbarAndFollowsItsButton)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    // The hook has to be in place before `open()`, which runs the creation passes that call it.
    x->on_post_create0 = [&] { frame->load_toolbars(); };
    ASSERT_TRUE(open());
    CORVAToolBar *view_bar = frame->toolbars().toolbars().back();
    auto *item = dynamic_cast<CORVAZScaleCmdItem *>(
        CORVACustomCmdItemEnumerator(frame->toolbars(), x->id(L"zscale")).GetNext());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->box().GetParent(), view_bar);
    item->UpdateValue(20);
    EXPECT_EQ(item->box().GetValue(), 20);
    // The box follows the state of its command: once the module handles it and idle processing has
    // run, the box is enabled.
    x->handled_command = x->id(L"zscale");
    idle();
    EXPECT_TRUE(item->box().IsWindowEnabled());
    EXPECT_TRUE(write_window_png(table, view_bar->m_hWnd, "ValueBoxTest.ZScaleOnToolbar"));

    // A value chosen in the box reaches the module that owns the command, through the bar and
    // the frame; the module's answer decides what the box keeps.
    calls().clear();
    // Entry 6 is 10 and entry 10 is 100. The first pick is accepted; the second meets an answer of
    // 1 and the box returns to 10.
    table.model_as<platform::ui::combobox_model>(item->box().combo().m_hWnd)->pick(table, 6);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"x notify " + std::to_wstring(x->id(L"zscale"))}));
    EXPECT_EQ(item->box().GetValue(), 10);
    x->notify_answer = 1;
    table.model_as<platform::ui::combobox_model>(item->box().combo().m_hWnd)->pick(table, 10);
    EXPECT_EQ(item->box().GetValue(), 10) << "a refused 100 leaves the box at 10";
}
} // namespace
} // namespace ORVA::shell_tests
