// The filtering edit control on the core's edit model: what each filter accepts as typed, pasted
// and whole text, with the beeps the core records; the input-method rule; the init-once base on
// both creation paths; the combo box's edit field.
#include <orva/ui/edit_ctrl.h>

#include "dialog_picture.h"

#include <platform/ui/clipboard_model.h>
#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// The windows are made in a dialog that lives in the fixture's own window table. The helpers drive
// an edit through that table and report how many beeps one action added, so a test can check the
// refusals and the resulting text separately.
class EditCtrlTest : public ::testing::Test
{
protected:
    // Declared before the dialog so that it is built first and destroyed last; the window object
    // never outlives its table.
    window_table table;
    CWnd dialog;

    void SetUp() override
    {
        ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"edits",
                                    platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr,
                                    0));
    }
    void TearDown() override
    {
        // Runs after the test body's local controls are gone, but while the table still exists.
        dialog.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // A failed assertion here leaves only this helper, not the calling test, so the checks after
    // it still run. The id is always 100, so a test destroys one edit before it creates the next.
    void create(CORVAEditCtrl &edit, uint32_t style = 0)
    {
        ASSERT_TRUE(edit.Create(platform::WS_VISIBLE | style, RECT{0, 0, 200, 20}, &dialog, 100));
        edit.SetFocus();
    }
    std::wstring text(const CWnd &window) { return table.get_window_text(window.m_hWnd); }
    // The user types the characters; the beeps they cause.
    size_t type(CWnd &window, const std::wstring &characters)
    {
        // The beep record keeps growing while the table lives, so only the difference from this
        // point belongs to the typed characters.
        const size_t before = table.beeps().size();
        table.model_as<platform::ui::edit_model>(window.m_hWnd)->type(table, characters);
        return table.beeps().size() - before;
    }
    size_t paste(CWnd &window, const std::u16string &clip)
    {
        table.clipboard().put_text_from_outside(clip);
        // Counted after the clipboard is filled, so that the result covers the paste message
        // alone.
        const size_t before = table.beeps().size();
        window.SendMessage(platform::WM_PASTE);
        return table.beeps().size() - before;
    }
};

TEST_F(EditCtrlTest, NumberTextsByFlagsAndLimits)
{
    // Rows that differ in few bits show what those bits admit: 1e5 passes with 0x10070000 and
    // fails with 0x10050000. Limits 10 and 3 leave six integer digits, one fewer than 10 - 3, so
    // 123456.123 passes and 1234567 fails. With a fraction of 0 the digits after the point are not
    // limited. Commas need not stand at thousands, but two in a row fail.
    const struct
    {
        int flags, digits, fraction;
        const wchar_t *text;
        bool accepted;
    } cases[] = {
        {0x10070000, 0, 0, L"-1.5e+10", true},
        {0x10070000, 0, 0, L"1e5", true},
        {0x10070000, 0, 0, L"1e1234", false},
        {0x10070000, 0, 0, L" +1.e-12 ", true},
        {0x10070000, 0, 0, L".e5", false},
        {0x10070000, 0, 0, L"--1", false},
        {0x10050000, 0, 0, L"1e5", false},
        {0x10050000, 0, 0, L"-15", true},
        {0x10000000, 0, 0, L"-1", false},
        {0x10000000, 0, 0, L"", true},
        {0x10000000, 3, 0, L"123", true},
        {0x10000000, 3, 0, L"1234", false},
        {0x10020000, 10, 3, L"123456.123", true},
        {0x10020000, 10, 3, L"1234567", false},
        {0x10020000, 10, 3, L"1.1234", false},
        {0x10020000, 10, 0, L"1234567890.12345", true},
        // Fraction digits that leave no integer digit: the empty text and a bare fraction pass.
        {0x10020000, 3, 4, L"", true},
        {0x10020000, 3, 4, L".1234", true},
        {0x10020000, 3, 4, L"1", false},
        {0x10100000, 0, 0, L"1,234", true},
        {0x10100000, 0, 0, L"1,,2", false},
        {0x10100000, 0, 0, L"12,3456,7", true},
        {0x10000000, 0, 0, L"1,234", false},
        {0x10080000, 0, 0, L"50%", true},
        {0x10080000, 0, 0, L"5%0", false},
    };
    for (const auto &c : cases)
    {
        // No window is created: the filter judges a whole text from the object's settings alone.
        CORVAEditCtrl edit(c.flags, c.digits, c.fraction);
        EXPECT_EQ(edit.GetFilterKind(), CORVAEditCtrl::kFilterNumber);
        // The number filter adds 0x104 to the flags it was given, so 0x10070000 reads back as
        // 0x10070104.
        EXPECT_EQ(edit.GetFlags(), c.flags | 0x104);
        // The switch back to decimal matters because the stream keeps its base; a digit limit of
        // 10 would otherwise print as a.
        EXPECT_EQ(edit.IsAcceptedText(c.text), c.accepted)
            << std::hex << c.flags << std::dec << " (" << c.digits << ", " << c.fraction << ") "
            << ::testing::PrintToString(std::wstring(c.text));
    }
}

TEST_F(EditCtrlTest, TypingAndPastingKeepTheFilterWithABeepPerRefusal)
{
    // Each refused character costs one beep. In 1234567.12345 with limits 10 and 3, the 7 is
    // refused, the point and 123 go in, then 4 and 5 are refused: three beeps and 123456.123. A
    // letter whose case is changed counts as accepted.
    const struct
    {
        const char *name;
        int flags, digits, fraction;
        uint32_t style;
        std::wstring typed;
        std::wstring shown;
        size_t beeps;
    } cases[] = {
        {"a fourth digit beyond the limit", 0x10000000, 3, 0, 0, L"1234", L"123", 1},
        {"six integer and three fraction digits", 0x10020000, 10, 3, 0, L"1234567.12345", L"123456.123", 3},
        {"a sign only where asked", 0x10000000, 0, 0, 0, L"-5+", L"5", 2},
        {"letters, digits, punctuation and kana, no space", 0x0617, 0, 0, 0, L"aZ9! \u00E9\uFF71",
         L"aZ9!\u00E9\uFF71", 1},
        {"half-width kana alone from 128 up", 0x0217, 0, 0, 0, L"\uFF71\u3042", L"\uFF71", 1},
        {"upper case of a typed letter", 0x1000, 0, 0, 0, L"ab1", L"AB1", 0},
        {"lower case of a typed letter", 0x2003, 0, 0, 0, L"AbC", L"abc", 0},
        {"flags 0: a plain edit", 0, 0, 0, 0, L"x -1", L"x -1", 0},
        {"flags 0x100: a plain edit", 0x100, 0, 0, 0, L"x -1", L"x -1", 0},
        {"read-only: the plain edit's refusal", 0x10000000, 0, 0, platform::ES_READONLY, L"12", L"", 2},
        {"Backspace keeps working", 0x10000000, 0, 0, 0, L"12\b3", L"13", 0},
    };
    for (const auto &c : cases)
    {
        // The checks below sit on the same lines for all rows, so the name tells which row failed.
        SCOPED_TRACE(c.name);
        CORVAEditCtrl edit(c.flags, c.digits, c.fraction);
        create(edit, c.style);
        EXPECT_EQ(type(edit, c.typed), c.beeps);
        EXPECT_EQ(text(edit), c.shown);
        edit.DestroyWindow();
    }

    // Pasting strips what the filter refuses and inserts the rest at the selection.
    CORVAEditCtrl number(0x10000000);
    create(number);
    // The dropped letter makes no beep as long as something is left to insert.
    EXPECT_EQ(paste(number, u"12a3"), 0u);
    EXPECT_EQ(text(number), L"123");
    // Start and end are equal: the caret stands behind the inserted digits and nothing stays
    // selected.
    int start = 0, end = 0;
    number.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // Nothing is left after stripping, so the paste beeps once and the text stays as it was.
    EXPECT_EQ(paste(number, u"abc"), 1u);
    EXPECT_EQ(text(number), L"123");
    number.DestroyWindow();

    // A remainder the whole text refuses goes in character by character up to the limit.
    CORVAEditCtrl limited(0x10000000, 4, 0);
    create(limited);
    // Stripping the x silently leaves 98765, one digit over the limit of 4. The digits 9876 go in
    // and the 5 causes the single beep.
    EXPECT_EQ(paste(limited, u"98x765"), 1u);
    EXPECT_EQ(text(limited), L"9876");
    // A full edit refuses with a beep.
    limited.SetLimitText(4);
    // The empty selection at the end means that the typed digit replaces nothing. The digit limit
    // of 4 would refuse it too, yet only one beep is expected.
    limited.SetSel(4, 4);
    EXPECT_EQ(type(limited, L"1"), 1u);
    EXPECT_EQ(text(limited), L"9876");
}

TEST_F(EditCtrlTest, TheInputMethodIsDetachedAndComesBack)
{
    CORVAEditCtrl edit;
    create(edit);
    // Remembered before any filter is set, to prove later that the very same context returns and
    // not just some context.
    const platform::ui::HIMC own = table.input_context(edit.m_hWnd);
    ASSERT_NE(own, nullptr);
    edit.SetFlags(0x10000000);
    EXPECT_EQ(table.input_context(edit.m_hWnd), nullptr);
    // The first argument removes bits and the second adds them: 0x10000104 becomes 0x10010104, and
    // the context stays detached.
    edit.ModifyFlags(0, 0x10000);
    EXPECT_EQ(edit.GetFlags(), 0x10010104);
    EXPECT_EQ(table.input_context(edit.m_hWnd), nullptr);
    // A small limit is set first so that the large one read after clearing shows a real reset.
    edit.SetLimitText(5);
    // Negative lengths are taken as 0, which in the number cases means no limit.
    edit.SetDigitLength(-2, -1);
    EXPECT_EQ(edit.GetDigits(), 0);
    edit.ClearSettings();
    EXPECT_EQ(edit.GetFilterKind(), CORVAEditCtrl::kFilterGeneric);
    EXPECT_EQ(edit.GetFlags(), 0);
    EXPECT_EQ(table.input_context(edit.m_hWnd), own);
    EXPECT_GT(edit.GetLimitText(), 30000u);

    // Flags given before the window exists apply once it does, on either path.
    CORVAEditCtrl early(0x0100);
    // Flags 0x100 refuse no character in the typing test, yet they still detach the input method.
    ASSERT_TRUE(early.Create(platform::WS_VISIBLE, RECT{0, 30, 100, 50}, &dialog, 101));
    EXPECT_EQ(table.input_context(early.m_hWnd), nullptr);
    platform::ui::window_params params;
    params.class_name = platform::ui::EDIT_CLASS;
    params.style = platform::WS_CHILD | platform::WS_VISIBLE;
    params.parent = dialog.m_hWnd;
    params.id = 102;
    // Made directly in the table, as a window that no control object owns yet; the subclassing
    // below finds it by its id 102.
    HWND templ = table.create_window(params);
    CORVAEditCtrl attached(0x10000000);
    ASSERT_TRUE(attached.SubclassDlgItem(102, &dialog));
    EXPECT_EQ(table.input_context(templ), nullptr);
}

// Counts the initialisation calls.
class counting_edit : public CORVACtrl_Base<CEdit>
{
public:
    int init_calls = 0;
    void OnInitOnce() override { ++init_calls; }
};

// Creating a window and attaching to an existing one must both reach the hook, and exactly once: 0
// would mean a missed path, 2 a path that runs it twice.
TEST_F(EditCtrlTest, InitialisationRunsOnceOnEitherPath)
{
    counting_edit created;
    ASSERT_TRUE(created.Create(platform::WS_VISIBLE, RECT{0, 0, 100, 20}, &dialog, 110));
    EXPECT_EQ(created.init_calls, 1);

    platform::ui::window_params params;
    params.class_name = platform::ui::EDIT_CLASS;
    params.style = platform::WS_CHILD | platform::WS_VISIBLE;
    params.parent = dialog.m_hWnd;
    params.id = 111;
    ASSERT_NE(table.create_window(params), nullptr);
    counting_edit attached;
    ASSERT_TRUE(attached.SubclassDlgItem(111, &dialog));
    EXPECT_EQ(attached.init_calls, 1);
}

TEST_F(EditCtrlTest, ComboBoxFiltersItsEditFieldAndADropDownListHasNone)
{
    CORVAComboBox drop_down;
    // The edit object belongs to the combo box and takes its flags before there is a window;
    // creating the combo box then attaches it to the inner field.
    drop_down.GetEditCtrl().SetFlags(0x10010000);
    ASSERT_TRUE(
        drop_down.Create(platform::WS_VISIBLE | platform::CBS_DROPDOWN, RECT{0, 0, 120, 100}, &dialog, 120));
    CORVAEditCtrl &field = drop_down.GetEditCtrl();
    ASSERT_NE(field.m_hWnd, nullptr);
    EXPECT_EQ(field.GetDlgCtrlID(), 1001);
    field.SetFocus();
    // The sign passes with these flags and only the x is refused, which gives one beep and -12.
    EXPECT_EQ(type(field, L"-1x2"), 1u);
    EXPECT_EQ(text(field), L"-12");

    CORVAComboBox list;
    ASSERT_TRUE(
        list.Create(platform::WS_VISIBLE | platform::CBS_DROPDOWNLIST, RECT{0, 30, 120, 130}, &dialog, 121));
    // The edit object still exists here but has no window, so its handle must be checked before
    // use. The list itself works without it.
    EXPECT_EQ(list.GetEditCtrl().m_hWnd, nullptr);
    list.AddString(L"one");
    list.AddString(L"two");
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCount(), 2);
}
TEST_F(EditCtrlTest, APictureOfFilteredFields)
{
    // What the user sees after typing the same keys into differently filtered fields.
    const struct
    {
        int flags;
        uint32_t style;
    } fields[] = {
        {0x10070000, platform::ES_RIGHT}, {0x10000000, platform::ES_RIGHT}, {0x0617, 0}, {0x1003, 0}};
    // Held by pointer so that the growing vectors never move a window object, and kept until the
    // picture is written.
    std::vector<std::unique_ptr<CORVAEditCtrl>> edits;
    std::vector<std::unique_ptr<CStatic>> labels;
    int y = 8;
    for (const auto &f : fields)
    {
        CStringW caption;
        caption.Format(L"0x%08X", f.flags);
        labels.push_back(std::make_unique<CStatic>());
        ASSERT_TRUE(
            labels.back()->Create(caption, platform::WS_VISIBLE, RECT{8, y + 3, 100, y + 20}, &dialog));
        edits.push_back(std::make_unique<CORVAEditCtrl>(f.flags));
        // The size is read after the new edit was added, so the ids run from 201 to 204 and stay
        // clear of the combo box's 210.
        ASSERT_TRUE(edits.back()->Create(platform::WS_VISIBLE | f.style, RECT{104, y, 284, y + 22}, &dialog,
                                         static_cast<unsigned>(200 + edits.size())));
        edits.back()->SetFocus();
        type(*edits.back(), L"-1.5e+10 ab\uFF71");
        y += 30;
    }
    CORVAComboBox combo;
    combo.GetEditCtrl().SetFlags(0x10010000);
    ASSERT_TRUE(combo.Create(platform::WS_VISIBLE | platform::CBS_DROPDOWN, RECT{104, y, 284, y + 100},
                             &dialog, 210));
    combo.GetEditCtrl().SetFocus();
    type(combo.GetEditCtrl(), L"-12x3");
    EXPECT_EQ(text(*edits[0]), L"-1.5e+10");
    // The same keys lose the sign, point, letters and space here, which joins 1, 5 and 10 into
    // 1510. The third field and the combo box are not compared as text, only drawn.
    EXPECT_EQ(text(*edits[1]), L"1510");
    EXPECT_EQ(text(*edits[3]), L"EAB");
    // An empty result counts as a picture that was not written.
    EXPECT_FALSE(
        exchange_test::write_dialog_picture(table, dialog.m_hWnd, "EditCtrlTest.FilteredFields").empty());
}

} // namespace
} // namespace ORVA
