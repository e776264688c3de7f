// Dialog data exchange over plain core windows: both directions of the library's exchanges, the
// validations with their messages, quiet mode, and UpdateData answering false with the focus back
// on the control.
#include "exchange_fixture.h"

#include <orva/ui/afx_exceptions.h>
#include <orva/ui/dialog.h>

#include <platform/ui/dialog_template.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using exchange_test::exchange_window;
using platform::ui::window_table;

// Ids of the fixture's controls. The dialog built from a template at the end of the file uses
// kValueEdit as well, so its field and its exchange must keep the same id.
constexpr int kValueEdit = 3016;
constexpr int kOtherEdit = 3017;
constexpr int kLabel = 3018;
constexpr int kCombo = 3019;
constexpr int kList = 3020;
constexpr int kPicker = 3021;
constexpr int kCheck = 3022;

// Builds one parent window with a control of each kind the exchanges deal with. A test puts text
// or a selection in, calls run with a lambda of exchanges, and looks at the variables, the
// recorded message boxes and the focus.
class DataExchangeTest : public ::testing::Test
{
protected:
    // Declared first, so it is constructed before the window objects below and destroyed after
    // them.
    window_table table;
    // The recorded boxes are read through a static call. Several tests count them without
    // clearing, so each test relies on starting with none.
    box_recorder boxes;
    exchange_window dialog;
    CEdit value_edit, other_edit;
    CStatic label;
    CComboBox combo;
    CListBox list;
    CDateTimeCtrl picker;
    CButton check;

    void SetUp() override
    {
        // The expected messages are written out in English below, so the tests make no sense
        // without these texts.
        ASSERT_TRUE(exchange_test::load_english_texts());
        // The parent must exist before the controls, which are created as its children.
        ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"exchange",
                                    platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr,
                                    0));
        const uint32_t shown = platform::WS_VISIBLE | platform::WS_TABSTOP;
        ASSERT_TRUE(value_edit.Create(shown, RECT{0, 0, 100, 20}, &dialog, kValueEdit));
        ASSERT_TRUE(other_edit.Create(shown, RECT{0, 30, 100, 50}, &dialog, kOtherEdit));
        // The two colons are there on purpose: the name taken from this label for a message must
        // come out as plain Name.
        ASSERT_TRUE(label.Create(L"Name::", platform::WS_VISIBLE, RECT{110, 0, 200, 20}, &dialog, kLabel));
        ASSERT_TRUE(combo.Create(shown | platform::CBS_DROPDOWNLIST, RECT{0, 60, 100, 160}, &dialog, kCombo));
        ASSERT_TRUE(list.Create(shown, RECT{110, 60, 200, 160}, &dialog, kList));
        ASSERT_TRUE(picker.Create(shown, RECT{0, 170, 100, 190}, &dialog, kPicker));
        ASSERT_TRUE(check.Create(L"Check", shown | platform::BS_AUTOCHECKBOX, RECT{110, 170, 200, 190},
                                 &dialog, kCheck));
        // Puts the focus away from value_edit, so that a failed check that moves it there can be
        // seen.
        other_edit.SetFocus();
    }
    void TearDown() override
    {
        // The windows go while the table and the control objects are still alive; the temporary
        // window objects that calls such as GetFocus can leave behind are dropped after that.
        dialog.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    CStringW text(const CWnd &control) const
    {
        CStringW value;
        control.GetWindowText(value);
        return value;
    }
    // Runs one exchange; true when it passed.
    bool run(bool save, const std::function<void(CDataExchange *)> &exchange)
    {
        // The lambda stays in the window after the call, with references to locals of the caller.
        // It must be replaced through run before UpdateData is called again.
        dialog.exchange = exchange;
        return dialog.UpdateData(save);
    }
    std::wstring text_of(unsigned id) { return view_resource_mgr().getString(id).GetString(); }
};

// Saves one typed text per case and checks four things together: the result, the variable, the
// message box and the focus. Two neighbouring cases type 5 against the range 0 to 5, and only the
// kind of upper bound decides between failure and success.
TEST_F(DataExchangeTest, NumbersAndRangesPassOrFailWithTheirMessage)
{
    struct exchange_case
    {
        const char *name;
        const wchar_t *typed;
        std::function<void(CDataExchange *, double &)> exchange;
        bool passes;
        // What the variable holds afterwards: 7, its starting value, when the text could not be
        // read, otherwise the number that was read, even if a range check then failed.
        double expected;
        // The text of the message box, empty for none.
        std::wstring message;
    };
    const exchange_case cases[] = {
        {"blank, not required: the empty value", L"   ",
         [](CDataExchange *dx, double &v) { DDX_Number(dx, kValueEdit, v, 2, -99, false); }, true, -99, L""},
        {"blank, required: no number", L"  ",
         [](CDataExchange *dx, double &v) { DDX_Number(dx, kValueEdit, v, 2, -99, true); }, false, 7,
         text_of(293)},
        {"letters: no number", L"abc",
         [](CDataExchange *dx, double &v) { DDX_Number(dx, kValueEdit, v, 2, -99, true); }, false, 7,
         text_of(293)},
        {"a number", L" 12.5 ",
         [](CDataExchange *dx, double &v) { DDX_Number(dx, kValueEdit, v, 2, -99, true); }, true, 12.5, L""},
        {"GE..LT with the upper bound itself", L"5",
         [](CDataExchange *dx, double &v)
         {
             DDX_Text(dx, kValueEdit, v);
             // By now the variable already holds 5, and the failing check does not put the old 7
             // back.
             DDV_GELTDouble(dx, v, 0, 5);
         },
         false, 5, L"Enter a number of at least 0 and less than 5."},
        {"GE..LE with the upper bound itself", L"5",
         [](CDataExchange *dx, double &v)
         {
             DDX_Text(dx, kValueEdit, v);
             DDV_GELEDouble(dx, v, 0, 5);
         },
         true, 5, L""},
        {"GT..LT with the lower bound, 15 digits in the message", L"0.1",
         [](CDataExchange *dx, double &v)
         {
             DDX_Text(dx, kValueEdit, v);
             // The upper bound 1.0 / 3 has no short decimal form, so the message shows how bounds
             // are cut to 15 digits, while 0.1 is written without a tail of digits.
             DDV_GTLTDouble(dx, v, 0.1, 1.0 / 3);
         },
         false, 0.1, L"Enter a number greater than 0.1 and less than 0.333333333333333."},
        {"GT..LE outside, exempt value", L"-1",
         [](CDataExchange *dx, double &v)
         {
             DDX_Text(dx, kValueEdit, v);
             // The last argument is a value let through without a look at the range: -1 passes
             // although it is not greater than 0, while -2 in the next case fails.
             DDV_GTLEDouble(dx, v, 0, 5, -1);
         },
         true, -1, L""},
        {"GT..LE outside, not the exempt value", L"-2",
         [](CDataExchange *dx, double &v)
         {
             DDX_Text(dx, kValueEdit, v);
             DDV_GTLEDouble(dx, v, 0, 5, -1);
         },
         false, -2, L"Enter a number greater than 0 and at most 5."},
        {"the framework's real exchange refuses trailing letters", L"12a",
         [](CDataExchange *dx, double &v) { DDX_Text(dx, kValueEdit, v, 3); }, false, 7, L"Enter a number."},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list is shared by all cases; without this a box from an earlier case would be
        // counted again.
        box_recorder::boxes().clear();
        value_edit.SetWindowText(c.typed);
        other_edit.SetFocus();
        // No case types 7, so finding it afterwards proves that the variable was not written.
        double value = 7;
        EXPECT_EQ(run(true, [&](CDataExchange *dx) { c.exchange(dx, value); }), c.passes);
        // A failed saving keeps the value, except where the member was read before the check.
        EXPECT_EQ(value, c.expected);
        if (c.message.empty())
            EXPECT_TRUE(box_recorder::boxes().empty());
        else
        {
            // Must stop here when there is no box, as the next lines read the first entry.
            ASSERT_EQ(box_recorder::boxes().size(), 1u);
            EXPECT_EQ(box_recorder::boxes()[0].text, c.message);
            EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_ICONEXCLAMATION);
        }
        // The focus goes back to the control of a failure, its text selected.
        EXPECT_EQ(CWnd::GetFocus()->m_hWnd == value_edit.m_hWnd, !c.passes);
        if (!c.passes)
        {
            // Start from -1, which the expected selection does not contain. For the text abc the
            // selection must run from 0 to 3.
            int start = -1, end = -1;
            value_edit.GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, value_edit.GetWindowTextLength());
        }
    }
}

// Loads values into the field to fix the limits on the decimals: a negative count works as 0, and
// a count above 512 works as 512. The empty value -99 gives an empty field even though the number
// is required, as that rule applies to saving.
TEST_F(DataExchangeTest, LoadingWritesFixedDecimalsAndTheEmptyValueAsNothing)
{
    const struct
    {
        double value;
        int decimals;
        // For 1000 decimals the text is 1.25 and 510 zeros: two decimals plus 510 make the 512
        // allowed.
        std::wstring shown;
    } cases[] = {
        {1.25, -3, L"1"},
        {1.25, 2, L"1.25"},
        {1.25, 1000, L"1.25" + std::wstring(510, L'0')},
        {-99, 3, L""},
    };
    for (const auto &c : cases)
    {
        double value = c.value;
        ASSERT_TRUE(
            run(false, [&](CDataExchange *dx) { DDX_Number(dx, kValueEdit, value, c.decimals, -99, true); }));
        EXPECT_EQ(std::wstring(text(value_edit).GetString()), c.shown) << c.decimals;
    }
    double plain = 1.25;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { DDX_Text(dx, kValueEdit, plain, 1000); }));
    // The digit 1 and the point make 2 characters, followed by 512 decimals, so the plain exchange
    // has the same upper limit as DDX_Number.
    EXPECT_EQ(text(value_edit).GetLength(), 2 + 512);
    // 2.5 is held exactly, so with no decimals it is a true tie; it goes to the even digit and
    // shows 2, not 3.
    float single = 2.5f;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { DDX_Text(dx, kValueEdit, single, -1); }));
    EXPECT_STREQ(text(value_edit).GetString(), L"2");
}

// Runs the same four exchanges with and without quiet mode. The typed text decides which of them
// fails first: x12 cannot be read as an integer, 40 is read but lies above 30, and 20 passes all
// four.
TEST_F(DataExchangeTest, QuietModeFailsWithoutABoxAndLeavesTheFocus)
{
    const struct
    {
        const wchar_t *typed;
        bool quiet;
        bool passes;
        // Null means that no box is expected, which holds for the quiet failures as well as for
        // the success.
        const wchar_t *message;
    } cases[] = {
        {L"x12", true, false, nullptr}, {L"x12", false, false, L"Enter an integer."},
        {L"40", true, false, nullptr},  {L"40", false, false, L"Enter an integer between 0 and 30."},
        {L"20", true, true, nullptr},
    };
    for (const auto &c : cases)
    {
        box_recorder::boxes().clear();
        value_edit.SetWindowText(c.typed);
        other_edit.SetFocus();
        int number = 0;
        double real = 0;
        EXPECT_EQ(run(true,
                      [&](CDataExchange *dx)
                      {
                          // Wraps the exchange object for this one pass and carries the quiet flag
                          // to the calls below, which take the wrapper in place of dx.
                          CORVADataExchangeEx dxe(dx, c.quiet);
                          DDX_Text(dxe, kValueEdit, number);
                          DDV_MinMaxInt(dxe, number, 0, 30);
                          DDX_Text(dxe, kValueEdit, real, 2);
                          // This check would refuse 40 too. As one box is expected in the loud
                          // case, the integer check before it must have ended the exchange.
                          DDV_MinMaxDouble(dxe, real, 0, 30);
                      }),
                  c.passes)
            << c.typed << (c.quiet ? " quiet" : "");
        // The size is compared in both cases, so a quiet failure that still showed a box is caught
        // here.
        ASSERT_EQ(box_recorder::boxes().size(), c.message != nullptr ? 1u : 0u) << c.typed;
        if (c.message != nullptr)
            EXPECT_EQ(box_recorder::boxes()[0].text, c.message);
        // Quiet checks run while the user types: the focus stays where it was.
        if (c.quiet || c.passes)
            EXPECT_EQ(CWnd::GetFocus()->m_hWnd, other_edit.m_hWnd);
        else
            EXPECT_EQ(CWnd::GetFocus()->m_hWnd, value_edit.m_hWnd);
    }
}

// Follows one path in both directions: typed text is trimmed, joined to the base and stored with
// backslashes, and the stored path is shown with slashes, either relative to the base or in full.
TEST_F(DataExchangeTest, PathsResolveAgainstTheBaseWithBackslashes)
{
    pathname path;
    value_edit.SetWindowText(L"  data/sub ");
    ASSERT_TRUE(
        run(true, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, L"C:\\work", false); }));
    EXPECT_STREQ(path.c_str(), L"C:\\work\\data\\sub");

    // A path with its own drive is complete, so the base is not put in front; only the slash
    // changes.
    value_edit.SetWindowText(L"D:\\other/x");
    ASSERT_TRUE(
        run(true, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, L"C:\\work", false); }));
    EXPECT_STREQ(path.c_str(), L"D:\\other\\x");

    // With an empty base there is nothing to join, and the path stays relative.
    value_edit.SetWindowText(L"rel/x");
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, pathname(), false); }));
    EXPECT_STREQ(path.c_str(), L"rel\\x");

    // The last argument chooses the form shown: true takes the base C:\\work off and leaves
    // data/sub, false shows the whole path.
    path = L"C:\\work\\data\\sub";
    ASSERT_TRUE(
        run(false, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, L"C:\\work", true); }));
    // Shown as Linux writes paths; read back, the path takes the system's form again.
    EXPECT_STREQ(text(value_edit).GetString(), L"data/sub");
    ASSERT_TRUE(
        run(false, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, L"C:\\work", false); }));
    EXPECT_STREQ(text(value_edit).GetString(), L"C:/work/data/sub");
    // Saves the text that the loading before has just put into the field, so the full form must
    // survive the way out and back unchanged.
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_PathName(dx, kValueEdit, path, pathname(), false); }));
    EXPECT_STREQ(path.c_str(), L"C:\\work\\data\\sub");
}

// Checks how a text is cleaned and refused when saving, where the field's name in the message
// comes from, and that loading leaves the variable alone.
TEST_F(DataExchangeTest, TextsAreTrimmedAndMustNotBeEmpty)
{
    CDataExchange load(&dialog, false);
    // The name comes from the label's text without its trailing colons; an id with no control
    // gives an empty name and not an error.
    EXPECT_STREQ(DDV_GetFieldName(&load, kLabel).GetString(), L"Name");
    EXPECT_STREQ(DDV_GetFieldName(&load, 999).GetString(), L"");

    CStringW value;
    // Blanks and a tab count as nothing entered. The variable ends up empty although the check
    // fails, so trimming comes before refusing.
    other_edit.SetWindowText(L"  \t ");
    EXPECT_FALSE(run(true,
                     [&](CDataExchange *dx)
                     {
                         DDX_Text(dx, kOtherEdit, value);
                         // Takes the id of the label, so the message starts with that label's
                         // text. The later calls pass the name directly.
                         DDV_NonWhiteString(dx, value, kLabel);
                     }));
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, L"Name is not entered.");
    EXPECT_STREQ(value.GetString(), L"");

    other_edit.SetWindowText(L"--abc-");
    EXPECT_TRUE(run(true,
                    [&](CDataExchange *dx)
                    {
                        DDX_Text(dx, kOtherEdit, value);
                        // Must come before the check for emptiness, so that a text of dashes alone
                        // would count as empty. Here --abc- loses the dashes at both ends and abc
                        // passes.
                        DDV_Trim(dx, value, L'-');
                        DDV_NonEmptyString(dx, value, L"name");
                    }));
    EXPECT_STREQ(value.GetString(), L"abc");
    // Loading neither trims nor checks.
    value = L"  ";
    EXPECT_TRUE(run(false,
                    [&](CDataExchange *dx)
                    {
                        DDV_NonWhiteString(dx, value, L"name");
                        // The limit is a property of the control and is set while loading; the
                        // check above leaves the two blanks in value as they are.
                        DDV_LimitText(dx, kOtherEdit, 8);
                    }));
    EXPECT_STREQ(value.GetString(), L"  ");
    EXPECT_EQ(other_edit.GetLimitText(), 8u);
}

// Covers exchanges that find an entry by its item data and not by its position, then the error for
// a control that does not exist, and at the end the check box and the enabling of a control.
TEST_F(DataExchangeTest, ItemDataChecksAndEnabling)
{
    for (auto [text, data] :
         {std::pair{L"a", uintptr_t{10}}, {L"b", uintptr_t{0x1'0000'0020}}, {L"c", uintptr_t{30}}})
    {
        // AddString returns the new entry's index, which ties the data to the right entry. The
        // data of b needs more than 32 bits, to tell the pointer-sized exchanges from the 32-bit
        // ones.
        combo.SetItemData(combo.AddString(text), data);
        list.SetItemData(list.AddString(text), data);
    }
    uintptr_t wide = 0x1'0000'0020;
    uint32_t narrow = 0;
    bool found = false;
    // Loading selects the entry with this data. The full value must be compared for b at index 1
    // to be found.
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { found = DDX_CBItemDataPtr(dx, kCombo, wide); }));
    EXPECT_TRUE(found);
    EXPECT_EQ(combo.GetCurSel(), 1);
    narrow = 30;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { found = DDX_LBItemData(dx, kList, narrow); }));
    EXPECT_TRUE(found);
    EXPECT_EQ(list.GetCurSel(), 2);
    // No entry has 99. The exchange reports this through its result only, and UpdateData still
    // passes.
    narrow = 99;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { found = DDX_CBItemData(dx, kCombo, narrow); }));
    EXPECT_FALSE(found);

    combo.SetCurSel(1);
    // Saving b into 32 bits keeps the low half: 0x100000020 becomes 0x20.
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { found = DDX_CBItemData(dx, kCombo, narrow); }));
    EXPECT_TRUE(found);
    EXPECT_EQ(narrow, 0x20u);
    list.SetCurSel(-1);
    // Set to 5 so that the reset can be seen: with nothing selected the exchange writes 0 and
    // returns false, but does not fail.
    wide = 5;
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { found = DDX_LBItemDataPtr(dx, kList, wide); }));
    EXPECT_FALSE(found);
    EXPECT_EQ(wide, 0u);

    // A control that is not there is an invalid argument, reported by UpdateData.
    CDataExchange save(&dialog, true);
    bool invalid = false;
    try
    {
        // Called outside UpdateData, so the exception reaches the test and its class can be
        // checked.
        DDX_LBItemData(&save, 4242, narrow);
    }
    catch (CException *e)
    {
        invalid = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
        // Exceptions of this kind are caught by pointer and freed through Delete, which the
        // handler has to call itself.
        e->Delete();
    }
    EXPECT_TRUE(invalid);
    EXPECT_FALSE(run(true, [&](CDataExchange *dx) { DDX_CBItemDataPtr(dx, 4242, wide); }));
    // The one box comes from the UpdateData call just before, which turned the exception into a
    // message and false; the direct call further up showed none.
    EXPECT_EQ(box_recorder::boxes().size(), 1u);

    bool on = true;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { DDX_Check(dx, kCheck, on); }));
    EXPECT_EQ(check.GetCheck(), platform::BST_CHECKED);
    check.SetCheck(platform::BST_UNCHECKED);
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_Check(dx, kCheck, on); }));
    EXPECT_FALSE(on);

    // Disabling the focused control hands the focus on first.
    value_edit.SetFocus();
    // Enabling belongs to loading. The later saving pass with true must leave the control
    // disabled, as the last check shows.
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { DDX_EnableControl(dx, kValueEdit, false); }));
    EXPECT_FALSE(value_edit.IsWindowEnabled());
    EXPECT_NE(CWnd::GetFocus()->m_hWnd, value_edit.m_hWnd);
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_EnableControl(dx, kValueEdit, true); }));
    EXPECT_FALSE(value_edit.IsWindowEnabled());
}

TEST_F(DataExchangeTest, DateTimesInTheZoneOfTheBiasAndTheirRange)
{
    // 2026-12-19 07:30:00 UTC, shown in Japan (bias -540 minutes) as 16:30.
    CTime time(1797665400);
    // The bias is UTC minus local time in minutes, so local time is UTC minus the bias: 07:30 plus
    // 540 minutes is 16:30.
    const int japan = -540;
    ASSERT_TRUE(run(false,
                    [&](CDataExchange *dx)
                    {
                        DDX_DTSetFormat(dx, kPicker, L"yyyy/MM/dd HH:mm");
                        DDX_DateTimeCtrl(dx, kPicker, time, japan);
                    }));
    platform::ui::SYSTEMTIME shown;
    ASSERT_EQ(picker.GetTime(&shown), platform::GDT_VALID);
    EXPECT_EQ(shown.wYear, 2026);
    EXPECT_EQ(shown.wMonth, 12);
    EXPECT_EQ(shown.wDay, 19);
    EXPECT_EQ(shown.wHour, 16);
    EXPECT_EQ(shown.wMinute, 30);
    // Days of the week count from Sunday as 0, so 6 is a Saturday.
    EXPECT_EQ(shown.wDayOfWeek, 6);
    EXPECT_STREQ(text(picker).GetString(), L"2026/12/19 16:30");

    // Only the hour changes, from 16 to 1 on the same day in Japan. That is 15 hours earlier, and
    // in UTC it falls on the evening of the 18th.
    shown.wHour = 1;
    picker.SetTime(&shown);
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_DateTimeCtrl(dx, kPicker, time, japan); }));
    EXPECT_EQ(time.GetTime(), 1797665400 - 15 * 3600);

    // Loading sets the range only for a value inside it.
    const CTime early(time.GetTime() - 86400);
    const CTime late(time.GetTime() + 86400);
    // Two days back, while early is one day back, so this value lies below the range. From here on
    // time is 01:30 on the 19th in Japan.
    const CTime before(time.GetTime() - 2 * 86400);
    platform::ui::SYSTEMTIME range[2];
    // Returns the flags that tell which ends of the range are set and fills the array with them; 0
    // means that the picker has no range.
    auto range_flags = [&]
    { return picker.SendMessage(platform::DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)); };
    ASSERT_TRUE(run(false,
                    [&](CDataExchange *dx)
                    {
                        DDX_DateTimeCtrl(dx, kPicker, time, japan);
                        // The value checked is the argument and not what the picker shows: before
                        // is out of range, so no limits are set, although time would fit.
                        DDV_MinMaxDateTime(dx, before, &early, &late, japan);
                    }));
    EXPECT_EQ(range_flags(), 0);
    ASSERT_TRUE(run(false,
                    [&](CDataExchange *dx)
                    {
                        DDX_DateTimeCtrl(dx, kPicker, time, japan);
                        // A null limit leaves that end open, so the minimum flag alone comes back.
                        // The limit is stored in the zone of the bias: the 18th at 1 o'clock.
                        DDV_MinMaxDateTime(dx, time, &early, nullptr, japan);
                    }));
    EXPECT_EQ(range_flags(), static_cast<LRESULT>(platform::GDTR_MIN));
    EXPECT_EQ(range[0].wDay, 18);
    EXPECT_EQ(range[0].wHour, 1);

    EXPECT_FALSE(run(true,
                     [&](CDataExchange *dx)
                     {
                         DDX_DateTimeCtrl(dx, kPicker, time, japan);
                         // The same value that merely left the range unset while loading is
                         // refused with a message when saving.
                         DDV_MinMaxDateTime(dx, before, &early, &late, japan);
                     }));
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, text_of(344));
}

// Attaches a window object to a control that already exists, then runs the exchange a second time
// with another range to show that saving changes nothing on the control.
TEST_F(DataExchangeTest, SpinAndControlsAreSubclassedOnce)
{
    // A control of the dialog without an object, as a dialog template makes it.
    platform::ui::window_params params;
    params.class_name = platform::ui::UPDOWN_CLASS;
    params.style = platform::WS_CHILD | platform::WS_VISIBLE;
    params.rect = RECT{200, 0, 220, 20};
    params.parent = dialog.m_hWnd;
    params.id = 3030;
    // Creates the window through the table directly, so no window object belongs to it until the
    // exchange attaches spin.
    ASSERT_NE(table.create_window(params), nullptr);
    CSpinButtonCtrl spin;
    ASSERT_TRUE(run(false, [&](CDataExchange *dx) { DDX_Spin(dx, 3030, spin, -5, 50); }))
        << ::testing::PrintToString(box_recorder::boxes().empty() ? std::wstring()
                                                                  : box_recorder::boxes()[0].text);
    // Before the exchange spin had no window; loading has attached it and has then set the range
    // read below.
    EXPECT_NE(spin.m_hWnd, nullptr);
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 50);
    // Saving subclasses only.
    ASSERT_TRUE(run(true, [&](CDataExchange *dx) { DDX_Spin(dx, 3030, spin, 0, 1); }));
    // The saving pass named 0 to 1, yet the upper end must still be 50. It also met a spin that
    // was already attached and passed.
    spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 50);
}
} // namespace
} // namespace ORVA

namespace ORVA
{
namespace
{
// A dialog whose number is loaded at the start and saved by OK, which stays open when the
// saving fails.
class number_dialog : public CORVADialog
{
public:
    explicit number_dialog(const std::vector<unsigned char> &bytes) : CORVADialog(false)
    {
        // Takes the template from memory. In the test the bytes are declared before the dialog and
        // so outlive it.
        InitModalIndirect(bytes.data(), bytes.size());
    }
    // Runs in both directions. The -1 is the value that shows as an empty field, and true makes
    // the number required, so OK on an empty or unreadable field fails.
    void DoDataExchange(CDataExchange *dx) override { DDX_Number(dx, kValueEdit, m_value, 2, -1, true); }
    // Starts at the empty value of the exchange above, so the dialog opens with an empty field.
    double m_value = -1;
};

// Builds one template item. Place and size are the same but for y; OK and Cancel share theirs,
// which does not matter here because the script clicks by message and not by position.
platform::ui::dialog_item_template control(uint16_t class_ordinal, uint32_t id, int16_t y,
                                           std::u16string title)
{
    platform::ui::dialog_item_template i;
    i.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP;
    i.id = id;
    i.x = 7;
    i.y = y;
    i.cx = 60;
    i.cy = 14;
    i.window_class = platform::ui::name_or_ordinal::of(class_ordinal);
    i.title = platform::ui::name_or_ordinal::of(std::move(title));
    return i;
}

// Goes the whole way from a template in memory through a modal run: a failed saving must keep the
// dialog open, so that a second attempt can succeed. It needs no fixture, as the dialog makes its
// own controls.
TEST(DataExchangeDialog, AScriptedRunStaysOpenUntilTheNumberReads)
{
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table;
    box_recorder boxes;
    platform::ui::dialog_template t;
    // DS_SETFONT says that the template carries a font; the point size and face set below belong
    // to it.
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::DS_SETFONT;
    t.cx = 120;
    t.cy = 60;
    t.title = u"Number";
    t.point_size = 9;
    t.face = u"DejaVu Sans";
    t.items.push_back(control(platform::ui::kEditOrdinal, kValueEdit, 7, u""));
    t.items.push_back(control(platform::ui::kButtonOrdinal, platform::IDOK, 30, u"OK"));
    t.items.push_back(control(platform::ui::kButtonOrdinal, platform::IDCANCEL, 30, u"Cancel"));
    const std::vector<unsigned char> bytes = platform::ui::write_dialog_template(t);

    auto set_text = [&](HWND dlg, const wchar_t *text)
    { table.set_window_text(table.child_by_id(dlg, kValueEdit), text); };
    // The click is sent and not posted, so its effect can be checked on the very next line.
    auto ok = [&](HWND dlg) { table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0); };
    std::wstring loaded;
    // The script has two steps. The second one has a dialog to work on only because the click in
    // the first was refused.
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Read before any text is set, so it holds what the first loading
                                // has put into the field.
                                loaded = table.get_window_text(table.child_by_id(dlg, kValueEdit));
                                set_text(dlg, L"abc");
                                ok(dlg);
                                ASSERT_EQ(box_recorder::boxes().size(), 1u);
                                EXPECT_EQ(box_recorder::boxes()[0].text,
                                          view_resource_mgr().getString(293).GetString());
                                EXPECT_EQ(table.get_focus(), table.child_by_id(dlg, kValueEdit));
                                // Shows that the refused OK did not end the modal run; the first
                                // step leaves the dialog open for the next one.
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                            },
                            [&](HWND dlg)
                            {
                                set_text(dlg, L"12.5");
                                ok(dlg);
                            }});
    number_dialog dialog(bytes);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // The empty value loads as an empty field.
    EXPECT_EQ(loaded, L"");
    EXPECT_DOUBLE_EQ(dialog.m_value, 12.5);
    // Still the single box of the first attempt: the successful saving added none.
    EXPECT_EQ(box_recorder::boxes().size(), 1u);
}
} // namespace
} // namespace ORVA
