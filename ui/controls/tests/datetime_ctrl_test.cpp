// The labelled date-time field, headless: whole minutes decide whether the picker is set, the
// width with an empty label, the label disabled with the field, and the user's change and right
// click reported to the parent.
#include "control_test_support.h"

#include <orva/ui/datetime_ctrl.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/controls.h>

#include <cstring>

namespace ORVA::control_tests
{
namespace
{
// Drives a labelled date-time field through its own setters, through the picker model behind its
// window and through window messages, then checks the picker, the label and what the host logged.
// The fixture creates the field as a child of the host with id 21, so the reports to the parent
// can be matched to it. The log keeps a fixed number of bytes per notification, so its record size
// has to fit the message a test is about to cause.
class DateTimeTest : public ControlTest
{
protected:
    void SetUp() override
    {
        log().record_size = sizeof(NMORVADATETIME);
        ASSERT_TRUE(field.create(CRect(10, 10, 250, 36), host.get(), 21));
    }
    platform::ui::datetime_model &picker() { return *table.model_as<platform::ui::datetime_model>(field.m_hWnd); }
    CORVADateTimeCtrl field;
};

TEST_F(DateTimeTest, ThePickerIsSetOnlyForAnotherMinute)
{
    EXPECT_EQ(picker().format(), L"yyy/MM/dd HH:mm");
    EXPECT_EQ(field.label().GetDlgCtrlID(), static_cast<int>(CORVADateTimeCtrl::kLabelId));
    EXPECT_TRUE(field.label().is_toolbar());
    EXPECT_EQ(field.GetExStyle() & platform::WS_EX_CLIENTEDGE, 0u);

    // 2020-06-15 12:34:00 and the same minute 30 seconds later.
    const systime start(platform::SYSTEMTIME{2020, 6, 0, 15, 12, 34, 0, 0});
    // 12:34:00 plus 30000 ms is still 12:34, so only the field's own value moves; plus 60000 ms is
    // 12:35 and the picker follows.
    ASSERT_TRUE(field.set_datetime(start));
    // A copy, because the whole structure is compared byte by byte after the next set.
    const platform::ui::SYSTEMTIME shown = picker().time();
    const dt local = start.localtime();
    EXPECT_EQ(shown.wYear, local.year);
    EXPECT_EQ(shown.wMinute, local.minute);
    EXPECT_TRUE(field.set_datetime(systime(start.value() + 30000)));
    EXPECT_EQ(field.get_datetime().value(), start.value() + 30000);
    EXPECT_EQ(std::memcmp(&picker().time(), &shown, sizeof shown), 0) << "the picker is left alone";
    EXPECT_TRUE(field.set_datetime(systime(start.value() + 60000)));
    EXPECT_EQ(picker().time().wMinute, (local.minute + 1) % 60);

    field.set_label(L"Scene time");
    paint_all();
    save_png(*host, "toolbar");
}

TEST_F(DateTimeTest, WidthWithAnEmptyLabelIsTheWidthWithoutAndDisablingTakesTheLabel)
{
    const auto fmt = CORVADateTimeCtrl::format::year_to_minute;
    const int plain = CORVADateTimeCtrl::calc_width(fmt, false, false, L"");
    EXPECT_EQ(CORVADateTimeCtrl::calc_width(fmt, true, false, L""), plain);
    EXPECT_GT(CORVADateTimeCtrl::calc_width(fmt, true, false, L"Time"), plain + 8);
    // EnableWindow returns whether the window was disabled before, so false is right for a field
    // that was enabled.
    EXPECT_TRUE(field.EnableWindow(false) == false);
    EXPECT_FALSE(field.IsWindowEnabled());
    EXPECT_FALSE(field.label().IsWindowEnabled());
    field.EnableWindow(true);
    EXPECT_TRUE(field.label().IsWindowEnabled());
}

TEST_F(DateTimeTest, UserChangesAndRightClicksReachTheParent)
{
    platform::ui::SYSTEMTIME chosen{2021, 3, 0, 9, 8, 7, 6, 0};
    // Goes in through the model as a user's choice, and must reach the parent as exactly one
    // notification.
    ASSERT_TRUE(picker().set_by_user(table, chosen));
    ASSERT_EQ(log().notifies.size(), 1u);
    NMORVADATETIME record;
    std::memcpy(&record, log().notifies[0].record.data(), sizeof record);
    EXPECT_EQ(static_cast<int>(record.hdr.code), CORVADateTimeCtrl::kChanged);
    EXPECT_EQ(record.hdr.hwndFrom, field.m_hWnd);
    EXPECT_FALSE(record.flag);
    platform::SYSTEMTIME fields{2021, 3, 0, 9, 8, 7, 6, 0};
    // The 6 seconds count too: the reported time is 08:07:06, not cut to the minute the picker
    // format shows.
    EXPECT_EQ(record.time, systime(fields).value());
    EXPECT_EQ(field.get_datetime().value(), record.time);

    // Only the header of the right click is checked, so the log need keep no more than an NMHDR of
    // it.
    log().record_size = sizeof(NMHDR);
    field.SendMessage(platform::WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field.m_hWnd), 0);
    ASSERT_EQ(log().notifies.size(), 2u);
    EXPECT_EQ(log().notifies[1].code, static_cast<int>(platform::NM_RCLICK));
    EXPECT_EQ(log().notifies[1].id, 21);
}
} // namespace
} // namespace ORVA::control_tests
