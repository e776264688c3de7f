// Editing property values through a recording grid site, headless: the hook order of edited,
// chosen and picked values, the path and folder buttons, links and their opener, and the cells
// the values draw.
#include "exchange_fixture.h"
#include "png_canvas.h"
#include "recording_site.h"
#include "scratch_folder.h"

#include <orva/frame.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/link_opener.h>
#include <platform/os_path.h>
#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

namespace property_editing_tests
{
using namespace ORVA;
using ui_test::recording_site;
using strings = std::vector<std::string>;

// One recorded launch: the program asked for and its arguments, kept so that a test can compare
// them instead of starting a process.
struct spawned
{
    std::string program;
    std::vector<std::string> arguments;
};
// Filled by record_spawn, which is a plain function and so has no fixture to write to. It outlives
// a test, so the fixture empties it, and loops that count launches empty it again for each row.
std::vector<spawned> g_spawned;
// Returning 0 tells the opener that the start succeeded. fail_spawn below returns an error number
// for the opposite case.
int record_spawn(const std::string &program, const std::vector<std::string> &arguments)
{
    g_spawned.push_back({program, arguments});
    return 0;
}

std::vector<std::wstring> g_boxes;
// The answer record_box gives to the next question. A test may set it to IDNO, so the fixture puts
// IDYES back before each test.
int g_box_answer = platform::IDYES;
// A null text is recorded as an empty one, because building a std::wstring from a null pointer is
// undefined.
int record_box(const wchar_t *text, unsigned)
{
    g_boxes.emplace_back(text != nullptr ? text : L"");
    return g_box_answer;
}

// Swaps the process-wide spawn function and message box handler for the recorders during one test.
// The swap happens in the member initialisers, so it is done before the constructor body clears
// the records.
class PropertyEditing : public ::testing::Test
{
protected:
    PropertyEditing()
    {
        g_spawned.clear();
        g_boxes.clear();
        g_box_answer = platform::IDYES;
    }
    // The body runs before the members are destroyed, so the window table and the site still exist
    // while the temporary window map is emptied.
    ~PropertyEditing() override
    {
        platform::set_spawn_function(previous_spawn);
        set_message_box_handler(previous_box);
        CWnd::DeleteTempMap();
    }
    // Declared first, so it is built before the site with its grid window and destroyed after it.
    platform::ui::window_table table;
    // The setter returns the function it replaces, and the destructor needs that to put it back.
    // The same holds for the box handler.
    platform::spawn_function previous_spawn = platform::set_spawn_function(record_spawn);
    message_box_handler previous_box = set_message_box_handler(record_box);
    recording_site site;
};

// The number's own filter of the editor, not only its flags: letters, a second sign and digits
// past the limit are refused as they are typed.
TEST_F(PropertyEditing, NumberEditorsRefuseWhatIsNoNumberAsItIsTyped)
{
    CORVAPropertyInt count(7);
    ASSERT_TRUE(count.OnLButtonDown(site, 0, CPoint(20, 10), true));
    // The cast gives null if the site was handed another kind of editor, so the assertion below
    // stops the test before the pointer is used.
    auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(site.param);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetFilterKind(), CORVAEditCtrl::kFilterNumber);
    int start = -1, end = -1;
    // The range 0 to 1 covers the single character of "7", so the first accepted key replaces the
    // value instead of adding to it.
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0) << "opened by a click, the value is selected all the same";
    EXPECT_EQ(end, 1);
    // Sends one WM_CHAR for each character, so that the editor's filter judges each key against
    // the text so far, then returns the whole text now shown.
    const auto type = [&](const wchar_t *keys)
    {
        for (const wchar_t *k = keys; *k != 0; ++k)
            edit->SendMessage(platform::WM_CHAR, static_cast<WPARAM>(*k), 1);
        CStringW shown;
        edit->GetWindowText(shown);
        return std::wstring(shown.GetString());
    };
    // Traced: a, b and c are refused, the minus replaces the selected 7, 1 is added, the second
    // minus and the x are refused, and 2 gives "-12".
    EXPECT_EQ(type(L"abc-1x2"), L"-12") << "the letters and the late sign go nowhere";
    // "-12" already has two digits, so eight more fit, 34567890, and the final 123 is refused. The
    // sign does not count towards the ten.
    EXPECT_EQ(type(L"34567890123"), L"-1234567890") << "ten digits at most";
    // The last argument says whether the edit is cancelled; false commits the text. -1234567890
    // lies inside the int range, so no box appears.
    count.OnDeactivate(site, false);
    EXPECT_EQ(*count, -1234567890);
    EXPECT_TRUE(g_boxes.empty());
}

// A text the number cannot hold (pasted, or too large for it) leaves the value, still ends the
// edit, and tells the user the range.
TEST_F(PropertyEditing, RefusedTextLeavesTheValueAndStillEndsTheEdit)
{
    // The range message is compared word for word further down, so the English texts must be
    // loaded before the value produces it.
    ASSERT_TRUE(exchange_test::load_english_texts());
    CORVAPropertyInt count(7);
    EXPECT_TRUE(count.OnKeyDown(site, platform::VK_TAB, 1, 0));
    auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(site.param);
    ASSERT_NE(edit, nullptr);
    // The mask leaves just the upper half of the flags; the lower sixteen bits are not part of
    // this check.
    EXPECT_EQ(edit->GetFlags() & 0xFFFF0000, 0x10010000);
    EXPECT_EQ(edit->GetDigits(), 10);
    EXPECT_EQ(edit->GetFractionDigits(), 0);
    CStringW shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"7");
    // Ten digits satisfy the digit limit, yet 9999999999 is above 2147483647. The digit count
    // alone cannot keep a value in range, so the commit has to check it too.
    edit->SetWindowText(L"9999999999");
    count.OnDeactivate(site, false); // what the editor does on Enter
    EXPECT_EQ(*count, 7);
    // The hooks run in the same order as for a successful commit, although the value stays 7. A
    // site therefore cannot take after_edit as proof that the value changed.
    EXPECT_EQ(site.calls, (strings{"before_edit", "validate", "before_apply", "after_edit", "released"}));
    EXPECT_EQ(site.param, nullptr);
    EXPECT_EQ(g_boxes, (std::vector<std::wstring>{L"Enter a number from -2147483648 to 2147483647."}));
}

TEST_F(PropertyEditing, EditedTextsCommitOnlyWhenChangedAndAgreed)
{
    // One row: the text put into the editor, the site's answer to validate, whether the edit is
    // cancelled, and the value and hook calls expected afterwards.
    struct edit_case
    {
        const wchar_t *typed;
        bool agree;
        bool cancel;
        double stored;
        strings calls;
    };
    // The value starts at 1.0 in each row. A refusal stops after validate, so before_apply is
    // missing. A cancelled edit and an unchanged text do not reach validate at all, but the editor
    // is still released.
    const edit_case cases[] = {
        {L"2.5", true, false, 2.5, {"before_edit", "validate", "before_apply", "after_edit", "released"}},
        {L"2.5", false, false, 1.0, {"before_edit", "validate", "released"}},
        {L"2.5", true, true, 1.0, {"before_edit", "released"}},
        {L"1", true, false, 1.0, {"before_edit", "released"}},
    };
    for (const edit_case &c : cases)
    {
        CORVAPropertyDouble value(1.0);
        // The site is shared by the rows, so its log and its answer are reset before the click
        // that opens the next editor.
        site.calls.clear();
        site.agree = c.agree;
        ASSERT_TRUE(value.OnLButtonDown(site, 0, CPoint(20, 10), true));
        auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(site.param);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetFlags() & 0xFFFF0000, 0x10070000);
        EXPECT_EQ(edit->GetDigits(), 16);
        EXPECT_EQ(edit->GetFractionDigits(), 5);
        EXPECT_FALSE(value.OnLButtonDown(site, 0, CPoint(20, 10), false)) << "one editor at a time";
        edit->SetWindowText(c.typed);
        value.OnDeactivate(site, c.cancel);
        // Comparing doubles exactly is sound here, because 2.5 and 1.0 both have exact binary
        // forms.
        EXPECT_EQ(*value, c.stored) << c.typed;
        EXPECT_EQ(site.calls, c.calls) << c.typed;
    }
}

TEST_F(PropertyEditing, NumberEditorsGetTheirFilters)
{
    CORVAPropertyUint u;
    CORVAPropertyFloat f;
    CORVAPropertyString s;
    // Base class pointers let one loop drive three value types. The float has the same upper flags
    // as the double in the test above but smaller limits, 10 and 3 instead of 16 and 5; the string
    // has no flags and no limits.
    const struct
    {
        CORVAPropertyEditValue *value;
        int flags;
        int integer_digits, fraction_digits;
    } cases[] = {{&u, 0x10000000, 10, 0}, {&f, 0x10070000, 10, 3}, {&s, 0, 0, 0}};
    for (const auto &c : cases)
    {
        ASSERT_TRUE(c.value->OnKeyDown(site, platform::VK_F2, 1, 0));
        auto *edit = dynamic_cast<CORVAPropertyEditCtrl *>(site.param);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetFlags() & 0xFFFF0000, c.flags);
        EXPECT_EQ(edit->GetDigits(), c.integer_digits);
        EXPECT_EQ(edit->GetFractionDigits(), c.fraction_digits);
        // Cancelling closes this editor before the next row opens its own, since the site holds
        // one editor at a time.
        c.value->OnDeactivate(site, true);
    }
    // The last editor is already closed, so the refusal comes from the key itself: a letter does
    // not start an edit as F2 and Tab do.
    EXPECT_FALSE(u.OnKeyDown(site, 'A', 1, 0));
}

TEST_F(PropertyEditing, StringButtonCommitsTheEditorThenTellsTheItem)
{
    CORVAPropertyString text(L"a");
    ASSERT_TRUE(text.OnKeyDown(site, platform::VK_TAB, 1, 0));
    site.param->SetWindowText(L"b");
    // The open editor still holds "b" when the button is clicked. The click has to commit and
    // release it first, or the site would be told of the click while the item still held "a".
    text.OnButtonClicked(site, ORVA_PROP_BUTTON, 0);
    EXPECT_EQ(std::wstring((*text).GetString()), L"b");
    EXPECT_EQ(site.calls,
              (strings{"before_edit", "validate", "before_apply", "after_edit", "released", "clicked"}));
}

TEST_F(PropertyEditing, BoolSelectorListsTrueFirstAndAppliesAChoice)
{
    CORVAPropertyBool flag(false);
    EXPECT_TRUE(flag.OnLButtonDown(site, 0, CPoint(20, 10), true)) << "the activating click opens nothing";
    EXPECT_EQ(site.param, nullptr);
    ASSERT_TRUE(flag.OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetCount(), 2);
    EXPECT_EQ(std::wstring(selector->GetText(0).GetString()), L"True");
    // Index and value run against each other: index 0 carries the data 1 for true. A false flag
    // therefore selects index 1, and code must read the item data rather than use the index as the
    // value.
    EXPECT_EQ(selector->GetItemData(0), 1);
    EXPECT_EQ(std::wstring(selector->GetText(1).GetString()), L"False");
    EXPECT_EQ(selector->GetCurSel(), 1);
    ASSERT_TRUE(selector->SetCurSel(0));
    // Closing the list applies the chosen item at once; the value does not wait for the selector
    // to be deactivated.
    flag.OnComboCloseup(site);
    EXPECT_TRUE(*flag);
    EXPECT_EQ(site.param, selector) << "the selector stays open after a choice";
    flag.OnDeactivate(site, false);
    // The second validate has no before_apply after it: the choice is already stored by the time
    // the selector closes, so nothing is left to apply.
    EXPECT_EQ(site.calls, (strings{"before_edit", "validate", "before_apply", "after_edit", "validate", "released"}));
}

TEST_F(PropertyEditing, RefusedChoicesChangeNothing)
{
    // The -1 ends the list of text numbers and is not an item, which is why the selector below
    // counts three.
    static const int three[] = {1, 2, 3, -1};
    const ORVAPropertyLabelTable kind0{0, &view_resource_mgr(), three};
    // The site passes the table on as an integer holding its address, so the table must live as
    // long as the values read their texts through it.
    site.data = reinterpret_cast<int64_t>(&kind0);
    CORVAPropertySelectableInt five(5);
    ASSERT_TRUE(five.OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetCount(), 3);
    // The stored number is used as an index into the texts. With three texts the valid values are
    // 0 to 2, so 5 selects nothing and its text is empty.
    EXPECT_EQ(selector->GetCurSel(), -1) << "5 is not an index of three texts";
    CStringW buf;
    EXPECT_EQ(std::wstring(five.GetText(0, site.data, buf)), L"");

    // A refused choice puts the selection back on the current value.
    CORVAPropertySelectableInt one(1);
    // The first selector is still open. Clearing the pointer makes room for the second one, and it
    // also means the site no longer knows the first, so the test deletes that itself further down.
    site.param = nullptr;
    site.calls.clear();
    ASSERT_TRUE(one.OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *second = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCurSel(), 1);
    site.agree = false;
    // The last argument is the proposed value. With the site refusing, 2 is turned down and both
    // the value and the selection stay at 1; the same call succeeds once the site agrees.
    EXPECT_FALSE(one.do_exchange(site, true, *second, 2));
    EXPECT_EQ(*one, 1);
    EXPECT_EQ(second->GetCurSel(), 1);
    site.agree = true;
    ASSERT_TRUE(one.do_exchange(site, true, *second, 2));
    EXPECT_EQ(*one, 2);
    one.OnDeactivate(site, true);
    delete selector;

    // An exchange can carry a proposed value that is not stored yet. PX_GetValue copies the 42
    // into a property of the matching type without checking it against the three texts.
    CORVAPropertySIExchangeCombo px(&one, nullptr, 42);
    CORVAPropertySelectableInt scratch;
    EXPECT_TRUE(PX_GetValue(px, scratch));
    EXPECT_EQ(*scratch, 42);
    CORVAPropertyInt not_this(3);
    // A plain int property is not the type this exchange carries, so the call returns false and
    // leaves the 3 untouched.
    EXPECT_FALSE(PX_GetValue(px, not_this));
    EXPECT_EQ(*not_this, 3);
}

TEST_F(PropertyEditing, ListStoresTheValueOfTheChosenItem)
{
    // Each entry pairs the stored value with the text shown, and an empty entry ends the list.
    // "ft" has no text of its own, so the value itself is shown.
    static const CORVAPropertyListItem units[] = {{L"m", L"Metres"}, {L"ft", L""}, {}};
    site.data = reinterpret_cast<int64_t>(units);
    CORVAPropertyList unit(L"ft");
    ASSERT_TRUE(unit.OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(std::wstring(selector->GetText(0).GetString()), L"Metres");
    EXPECT_EQ(std::wstring(selector->GetText(1).GetString()), L"ft");
    EXPECT_EQ(selector->GetCurSel(), 1);
    selector->SetCurSel(0);
    unit.OnDeactivate(site, false);
    // The item reads "Metres" in the list, but what gets stored is its value, "m".
    EXPECT_EQ(std::wstring((*unit).GetString()), L"m");
}

TEST_F(PropertyEditing, NullableBoolOffersNoSelectionWithoutAValue)
{
    CORVAPropertyNullableBool maybe(false, false, true);
    ASSERT_TRUE(maybe.OnKeyDown(site, platform::VK_F4, 1, 0));
    auto *selector = dynamic_cast<CORVAPropertyComboBox *>(site.param);
    ASSERT_NE(selector, nullptr);
    // Without a value neither choice may look selected, otherwise the user could not tell "not
    // set" from false.
    EXPECT_EQ(selector->GetCurSel(), -1);
    EXPECT_TRUE(maybe.do_exchange(site, true, *selector, 0)) << "false is a change from no value";
    EXPECT_TRUE(maybe.has_value());
    // The value is false by now, so proposing false again is no change and reports false.
    EXPECT_FALSE(maybe.do_exchange(site, true, *selector, 0));
    maybe.OnDeactivate(site, true);
}

TEST_F(PropertyEditing, DateTimeKeepsWhatItsFormatShows)
{
    CORVAPropertyDateTime when(systime(2020, 1, 2, 3, 4, 5, 6));
    // The style of the item carries the number of the date format, and the picker takes it over
    // when it opens.
    site.style = 2;
    ASSERT_TRUE(when.OnLButtonDown(site, 0, CPoint(20, 10), true));
    auto *picker = dynamic_cast<CORVAPropertyDateTimeCtrl *>(site.param);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->format(), 2);
    EXPECT_FALSE(when.OnLButtonDown(site, 0, CPoint(20, 10), false));
    platform::ui::SYSTEMTIME shown;
    picker->GetTime(&shown);
    EXPECT_EQ(shown.wYear, 2020);
    // The picker receives the full time even though this format shows just the date; the hour is
    // lost at the commit, not at opening.
    EXPECT_EQ(shown.wHour, 3);
    // The third field of SYSTEMTIME is the day of the week, so the 0 stands there and the 6 is the
    // day.
    const platform::ui::SYSTEMTIME typed{2024, 5, 0, 6, 14, 30, 0, 0};
    picker->SetTime(&typed);
    when.OnDeactivate(site, false);
    // Format 2 has no time part, so 14:30 is cut off and midnight of 6 May 2024 is stored.
    EXPECT_EQ(static_cast<int64_t>(*when), static_cast<int64_t>(systime(2024, 5, 6)));
    CStringW buf;
    EXPECT_EQ(std::wstring(when.GetText(2, 0, buf)), L"2024/05/06");
    EXPECT_EQ(site.calls, (strings{"before_edit", "validate", "before_apply", "after_edit", "released"}));

    // Formats 5 and 6 show durations: 90 * 60000 ms is 1:30, with no leading zero on the hour,
    // while the time of day in format 13 is padded to 09:05. The 999 ms of the first row are
    // dropped, not rounded up.
    const struct
    {
        int format;
        systime time;
        const wchar_t *text;
    } texts[] = {
        {0, systime(2024, 5, 6, 14, 30, 15, 999), L"2024/05/06 14:30:15"},
        {1, systime(2024, 5, 6, 14, 30, 15, 0), L"2024/05/06 14:30"},
        {4, systime(2024, 5, 6, 14, 30, 15, 0), L"14:30"},
        {5, systime(int64_t{90 * 60000}), L"1:30"},
        {6, systime(int64_t{90 * 60000 + 7000}), L"1:30:07"},
        {7, systime(2024, 5, 6), L"2024"},
        {8, systime(2024, 5, 6), L"2024/05"},
        {13, systime(2024, 5, 6, 9, 5, 0, 0), L"09:05"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(std::wstring(CORVAPropertyDateTimeCtrl::get_text(t.time, t.format, buf)), t.text) << t.format;

    // What each format leaves of 14:30:15.999 on 6 May 2024. Parts that are not shown fall to
    // their lowest value, so format 7 keeps 1 January; the time formats 9 and 10 replace the date
    // with 1 January of year 0.
    const struct
    {
        int format;
        systime kept;
    } kept[] = {
        {0, systime(2024, 5, 6, 14, 30, 15, 0)}, {1, systime(2024, 5, 6, 14, 30, 0, 0)},
        {7, systime(2024, 1, 1)},                {8, systime(2024, 5, 1)},
        {9, systime(0, 1, 1, 14, 30, 15, 0)},    {10, systime(0, 1, 1, 14, 30, 0, 0)},
    };
    for (const auto &k : kept)
        EXPECT_EQ(static_cast<int64_t>(CORVAPropertyDateTime::format_systime(k.format, systime(2024, 5, 6, 14, 30, 15, 999))),
                  static_cast<int64_t>(k.kept))
            << k.format;

    // The persistent text is the millisecond count; a negative count is written but not read.
    CORVAPropertyDateTime copy;
    CStringW raw;
    ASSERT_TRUE(copy.SetTextRaw(0, 0, when.GetTextRaw(0, 0, raw)));
    EXPECT_EQ(static_cast<int64_t>(*copy), static_cast<int64_t>(*when));
    CORVAPropertyDateTime negative(systime(int64_t{-5}));
    EXPECT_EQ(std::wstring(negative.GetTextRaw(0, 0, raw)), L"-5");
    EXPECT_FALSE(copy.SetTextRaw(0, 0, L"-5"));
    // The refused text must leave the earlier value in place rather than a half-read one.
    EXPECT_EQ(static_cast<int64_t>(*copy), static_cast<int64_t>(*when));

    CORVAPropertyExchangeDateTime picked(&when, picker, nullptr);
    // A plain exchange brings no picker along, so there is nothing to set the limit on and the
    // call returns false.
    EXPECT_FALSE(CORVAPropertyDateTime::SetMaxHours(CORVAPropertyExchange(&when), 3));
    CORVAPropertyDateTime scratch;
    EXPECT_FALSE(PX_GetValue(picked, scratch)) << "no proposal while the picker opens";
    const systime proposal(123456);
    EXPECT_TRUE(PX_GetValue(CORVAPropertyExchangeDateTime(&when, nullptr, &proposal), scratch));
    EXPECT_EQ(static_cast<int64_t>(*scratch), 123456);
}

TEST(PropertyDateTimePicker, DurationsAndHourLimits)
{
    platform::ui::window_table table;
    ui_test::recording_site site;
    CORVAPropertyDateTime value;
    CORVAPropertyDateTimeCtrl picker(&site, &value);
    ASSERT_TRUE(picker.Create(CRect(10, 10, 100, 30), &site.grid_window, 1, 5));
    // A duration has no date, so the picker holds it as a time of day in the year 1900: 5400000 ms
    // becomes 1:30. get_time has to take that base off again to return the same count.
    picker.set_time(systime(int64_t{90 * 60000}));
    platform::ui::SYSTEMTIME shown;
    picker.GetTime(&shown);
    EXPECT_EQ(shown.wYear, 1900);
    EXPECT_EQ(shown.wHour, 1);
    EXPECT_EQ(shown.wMinute, 30);
    systime back;
    ASSERT_TRUE(picker.get_time(back));
    EXPECT_EQ(static_cast<int64_t>(back), 90 * 60000);
    // The limit is held between 1 and 9999 hours: 0 is raised to 1, 20000 is lowered to 9999, and
    // 24 passes unchanged.
    for (const auto &[asked, stored] : {std::pair{0, 1}, {20000, 9999}, {24, 24}})
    {
        picker.SetMaxHours(asked);
        EXPECT_EQ(picker.max_hours(), stored);
    }
    // This exchange does carry the picker, so the call reaches it and is held to the same lower
    // bound of 1.
    EXPECT_TRUE(CORVAPropertyDateTime::SetMaxHours(CORVAPropertyExchangeDateTime(&value, &picker, nullptr), 0));
    EXPECT_EQ(picker.max_hours(), 1);
    picker.DestroyWindow();
    CWnd::DeleteTempMap();
}

TEST_F(PropertyEditing, PathButtonBrowsesThroughTheHooksAndFolderWithout)
{
    // Stands in for the system dialogs: each pushed script answers one dialog, and the runs record
    // what the dialog was opened with.
    platform::ui::scripted_dialogs dialogs;
    platform::ui::common_dialog_service *previous = platform::ui::set_common_dialog_service(&dialogs);
    CORVAPropertyPathname path(pathname(L"/data/in.csv"));
    dialogs.push(platform::ui::scripted_dialogs::file_script{{{{}, {}, L"/data", L"", {L"/data/out.csv"}, 0}}, false});
    path.OnButtonClicked(site, ORVA_PROP_BUTTON, 0);
    ASSERT_EQ(dialogs.file_runs().size(), 1u);
    EXPECT_TRUE(dialogs.file_runs()[0].save);
    EXPECT_EQ(dialogs.file_runs()[0].file_name, L"/data/in.csv");
    EXPECT_EQ(std::wstring((*path).c_str()), L"/data/out.csv");
    // No editor is open when the button is used, so before_edit and released are missing, but the
    // chosen path still passes through validate and the apply hooks.
    EXPECT_EQ(site.calls, (strings{"validate", "before_apply", "after_edit"}));

    site.calls.clear();
    dialogs.push(platform::ui::scripted_dialogs::file_script{{}, true});
    path.OnButtonClicked(site, ORVA_PROP_BUTTON, 0);
    EXPECT_EQ(std::wstring((*path).c_str()), L"/data/out.csv") << "a cancelled dialog keeps the path";
    EXPECT_TRUE(site.calls.empty());

    CORVAPropertyFolder folder(pathname(L"/old"));
    // The flag has the opposite sense to the one in the file script: true here means a folder was
    // chosen, while true there means the dialog was cancelled.
    dialogs.push(platform::ui::scripted_dialogs::folder_script{true, L"/new/place"});
    folder.OnButtonClicked(site, ORVA_PROP_BUTTON, 0);
    EXPECT_EQ(std::wstring((*folder).c_str()), L"/new/place");
    ASSERT_EQ(dialogs.folder_runs().size(), 1u);
    EXPECT_EQ(dialogs.folder_runs()[0].initial_folder, L"/old");
    EXPECT_TRUE(site.calls.empty()) << "a browsed folder is stored without the hooks";
    platform::ui::set_common_dialog_service(previous);

    CORVAPropertyExchangeEdit proposal(&path, nullptr, L"/x/y");
    CORVAPropertyPathname scratch;
    EXPECT_TRUE(PX_GetValue(proposal, scratch));
    EXPECT_EQ(std::wstring((*scratch).c_str()), L"/x/y");
}

TEST_F(PropertyEditing, LinksOpenOnlyForTheirSchemes)
{
    const struct
    {
        const wchar_t *text;
        bool clickable;
    } cases[] = {{L"https://example.org/a b", true}, {L"http://example.org", true},
                 {L"mailto:someone@example.org", false}, {L"ftp://example.org", false},
                 {L"HTTP://example.org", false}, {L"", false}};
    for (const auto &c : cases)
    {
        g_spawned.clear();
        CORVAPropertyClickableString link(c.text);
        EXPECT_EQ(link.IsClickable(), c.clickable) << c.text;
        // The activating click already opens the link. For other text it returns false, so the
        // caller can tell that the click was not used.
        EXPECT_EQ(link.OnLButtonDown(site, 0, CPoint(20, 10), true), c.clickable) << c.text;
        if (c.clickable)
        {
            ASSERT_EQ(g_spawned.size(), 1u) << c.text;
            EXPECT_EQ(g_spawned[0].program, "xdg-open");
            std::string utf8;
            platform::to_os_name(c.text, utf8);
            // The space in "a b" must stay inside one argument; split at the space, the opener
            // would receive two addresses.
            EXPECT_EQ(g_spawned[0].arguments, std::vector<std::string>{utf8}) << "the address as the one argument";
        }
        else
            EXPECT_TRUE(g_spawned.empty()) << c.text;
    }
    EXPECT_TRUE(g_boxes.empty());
}

int fail_spawn(const std::string &, const std::vector<std::string> &)
{
    return ENOENT;
}

TEST_F(PropertyEditing, LinkOpenerChecksFilesAndReportsFailures)
{
    // The opener looks at the files themselves, at their content and mode, so real files are
    // needed here.
    platform_test::scratch_folder scratch;
    const std::string dir = scratch.path();
    std::ofstream(dir + "/notes.txt") << "plain text\n";
    std::ofstream(dir + "/run.sh") << "#!/bin/sh\necho hi\n";
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // E of ELF is one.
    std::ofstream(dir + "/prog") << "\x7f" "ELF....";
    std::ofstream(dir + "/start.desktop") << "[Desktop Entry]\n";
    std::ofstream(dir + "/tool.txt") << "x\n";
    // By name and content this file is as plain as notes.txt. The execute bits alone make the
    // opener refuse it.
    chmod((dir + "/tool.txt").c_str(), 0755);
    // Widening byte by byte is right for ASCII paths only, which the names used here are meant to
    // be.
    const auto address = [&dir](const std::string &name)
    {
        std::wstring w = L"file://";
        for (char c : dir + "/" + name)
            w.push_back(static_cast<wchar_t>(c));
        return w;
    };
    // Expected results: 42 for a started file, 5 for one that exists but is refused, such as a
    // script, a program or a folder, 2 for a missing file or an address that names no local
    // absolute path, and 31 for a scheme the opener does not handle.
    const struct
    {
        std::wstring address;
        intptr_t result;
        bool asked;
    } cases[] = {
        {address("notes.txt"), 42, true},     {address("run.sh"), 5, false},
        {address("prog"), 5, false},          {address("start.desktop"), 5, false},
        {address("tool.txt"), 5, false},      {address("missing.txt"), 2, false},
        {address(""), 5, false},              {L"file://otherhost/etc/hosts", 2, false},
        {L"javascript:alert(1)", 31, false},  {L"file:relative.txt", 2, false},
    };
    for (const auto &c : cases)
    {
        g_spawned.clear();
        g_boxes.clear();
        EXPECT_EQ(reinterpret_cast<intptr_t>(ORVAOpenLink(&site.grid_window, c.address.c_str())), c.result)
            << std::string(c.address.begin(), c.address.end());
        // The user is asked just for the file that may be opened. A refused address returns its
        // code without a question, so a Yes cannot override the refusal.
        EXPECT_EQ(!g_boxes.empty(), c.asked);
        EXPECT_EQ(g_spawned.size(), c.result == 42 ? 1u : 0u);
    }
    // The last row launches nothing and each row clears the list first, so the checks below count
    // from zero.
    ASSERT_EQ(g_spawned.size(), 0u);
    g_box_answer = platform::IDNO;
    ORVAOpenLink(&site.grid_window, address("notes.txt").c_str());
    EXPECT_TRUE(g_spawned.empty()) << "No keeps the file closed";
    g_box_answer = platform::IDYES;
    ORVAOpenLink(&site.grid_window, (address("") + L"notes%2etxt").c_str());
    ASSERT_EQ(g_spawned.size(), 1u);
    EXPECT_EQ(g_spawned[0].arguments, std::vector<std::string>{dir + "/notes.txt"});

    // A failed start shows the address and the opener's error text.
    platform::set_spawn_function(fail_spawn);
    g_boxes.clear();
    CORVAPropertyClickableString link(L"https://example.org");
    // The click counts as handled even though the start fails; the user learns of the failure from
    // the box.
    EXPECT_TRUE(link.OnLButtonDown(site, 0, CPoint(20, 10), true));
    ASSERT_EQ(g_boxes.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix
    // and leaves the error text after it open.
    EXPECT_EQ(g_boxes[0].rfind(L"https://example.org\n", 0), 0u) << std::string(g_boxes[0].begin(), g_boxes[0].end());
}

TEST_F(PropertyEditing, CellsDrawTheirValues)
{
    // Seven rows 18 pixels apart, starting at 2, end at 2 + 6 * 18 + 16 = 126, which fits the
    // height of 132.
    ui_test::png_canvas canvas(320, 132);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    CORVAPropertyInt number(-12);
    CORVAPropertyBool flag(true);
    CORVAPropertyClickableString link(L"https://example.org/page");
    CORVAPropertyClickableString mail(L"mailto:someone@example.org");
    CORVAPropertyPathname path(pathname(L"/home/user/projects/rivers/2024/survey/levels.csv"));
    CORVAPropertyPathname long_name(pathname(L"/a/an_extremely_long_file_name_that_cannot_fit.csv"));
    CORVAPropertyDouble disabled(0.5);
    const struct
    {
        CORVAPropertyValue *value;
        uint32_t style;
        bool focused;
    } rows[] = {{&number, 0, false}, {&flag, 0, true}, {&link, 0, false}, {&mail, 0, false},
                {&path, 0, false},   {&long_name, 0, false}, {&disabled, ORVA_PROP_DISABLED, false}};
    // The rows start at 2, 20, 38, 56 and so on. The pixel counts below use these numbers, so a
    // change to the order of the rows or to the step has to be carried over there.
    int top = 2;
    for (const auto &row : rows)
    {
        const CRect cell(4, top, 200, top + 16);
        // Set anew for each row, so that a colour left behind by one value's drawing cannot show
        // up in the next and spoil the counts.
        canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
        canvas.dc.SetBkColor(platform::ui::RGB(255, 255, 255));
        row.value->DrawItem(site, canvas.dc, cell, row.style, 0, row.focused);
        top += 18;
    }
    canvas.write();
    // The focused choice draws its drop button at the right of its cell.
    EXPECT_GT(canvas.count(185, 20, 200, 36, 0xF0F0F0) + canvas.count(185, 20, 200, 36, 0xD4D0C8), 20);
    // A link draws in the hot-light colour, a mail address in the plain text colour.
    const uint32_t hot = table.sys_color(platform::COLOR_HOTLIGHT) & 0xFFFFFF;
    // System colours keep red in the lowest byte, while the canvas counts pixels as 0xRRGGBB, so
    // red and blue change places: 0xCC6600 becomes 0x0066CC.
    const uint32_t hot_rgb = ((hot & 0xFF) << 16) | (hot & 0xFF00) | ((hot >> 16) & 0xFF);
    EXPECT_GT(canvas.count(4, 38, 200, 54, hot_rgb), 0);
    EXPECT_EQ(canvas.count(4, 56, 200, 72, hot_rgb), 0);
    EXPECT_GT(canvas.count(4, 56, 200, 72, 0x000000), 0);

    // Compacted paths keep the root and the file name; a name that alone is too wide keeps its start.
    CStringW buf;
    // 196 pixels is the width of the cells drawn above, from 4 to 200.
    const EllipsisInfo narrow{&canvas.dc, CRect(0, 0, 196, 16)};
    const std::wstring compact = path.GetDisplayText(0, 0, buf, &narrow);
    EXPECT_NE(compact.find(L"..."), std::wstring::npos) << std::string(compact.begin(), compact.end());
    EXPECT_NE(compact.find(L"levels.csv"), std::wstring::npos);
    // Copied into a string of its own at once, because the calls below use the same buffer again
    // before this text is checked.
    const std::wstring cut = long_name.GetDisplayText(0, 0, buf, &narrow);

    // A path the system put together with its own separators shows as Linux writes it, whole or
    // compacted; the value keeps its form.
    CORVAPropertyPathname joined(pathname(L"/tmp/movies\\2024\\survey\\levels.csv"));
    EXPECT_EQ(std::wstring(joined.GetDisplayText(0, 0, buf, nullptr)), L"/tmp/movies/2024/survey/levels.csv");
    const std::wstring joined_compact = joined.GetDisplayText(0, 0, buf, &narrow);
    EXPECT_EQ(joined_compact.find(L'\\'), std::wstring::npos) << std::string(joined_compact.begin(), joined_compact.end());
    // Only the display text turns the separators round. GetText returns the stored form, so
    // showing a path does not alter what is saved or compared.
    EXPECT_EQ(std::wstring(joined.GetText(0, 0, buf)), L"/tmp/movies\\2024\\survey\\levels.csv");
    EXPECT_EQ(cut.rfind(L"..."), cut.size() - 3);
    // The dots count towards the width as well, and the result has to stay below the 196 pixels of
    // the cell.
    EXPECT_LE(canvas.dc.GetTextExtent(cut).cx, 195);
    // Without a width to fit, the text comes back whole, even after the same path has been
    // compacted into this buffer.
    EXPECT_EQ(std::wstring(path.GetDisplayText(0, 0, buf)), L"/home/user/projects/rivers/2024/survey/levels.csv");
}
} // namespace property_editing_tests
