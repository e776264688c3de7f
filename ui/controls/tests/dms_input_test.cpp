// The degree-minute-second input headless: digits typed into a field (continued or started
// anew), the step keys, hemisphere letters, the angle in and out (the 90-degree rule, the clamp
// beyond 32 bits), validity and focus, notifications only when on, the picker format built from
// a format text, and a picture of a latitude and a longitude control.
#include "control_test_support.h"

#include <orva/ui/dms_input.h>
#include <orva/ui/window_dc.h>

#include <gtest/gtest.h>

#include <climits>

namespace ORVA::control_tests
{
namespace
{
using Dms = CORVADmsInputCtrl;
constexpr double kDeg = 0.017453292519943295;

class DmsInputTest : public ControlTest
{
protected:
    // A control on the host; longitude with style bit 4.
    void make(Dms &control, bool longitude, int id = 300)
    {
        ASSERT_TRUE(control.Create(platform::WS_VISIBLE | platform::WS_TABSTOP | (longitude ? Dms::kLongitudeStyle : 0),
                                   RECT{10, 10 + (id - 300) * 30, 210, 34 + (id - 300) * 30}, host.get(),
                                   static_cast<unsigned>(id)));
        table.run_waiting();
    }
    static bool key(Dms &control, Dms::FieldIndex field, unsigned vk)
    {
        const std::wstring callback(static_cast<size_t>(field) + 1, L'X');
        return control.OnWmKeyDown(callback.c_str(), vk);
    }
    static std::wstring shown(Dms &control, Dms::FieldIndex field)
    {
        const std::wstring callback(static_cast<size_t>(field) + 1, L'X');
        return control.OnFormat(callback.c_str()).GetString();
    }
};

TEST_F(DmsInputTest, DigitsContinueAFieldWhileTheyFitAndStartItAnewOtherwise)
{
    Dms control;
    make(control, false);
    EXPECT_TRUE(control.IsLatitude());
    EXPECT_EQ(control.MaxDegrees(), 90);
    EXPECT_TRUE(key(control, Dms::kDegrees, '9'));
    EXPECT_TRUE(key(control, Dms::kDegrees, '5'));
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 5);
    EXPECT_EQ(control.GetActiveField(), Dms::kDegrees);
    // While typing the field shows only the digits typed.
    EXPECT_EQ(shown(control, Dms::kDegrees), L"5");

    // Home ends the typing at 0; then 4 and 5 make 45, shown in the field's width once done.
    EXPECT_TRUE(key(control, Dms::kDegrees, platform::VK_HOME));
    EXPECT_EQ(control.GetActiveField(), Dms::kNone);
    EXPECT_TRUE(key(control, Dms::kDegrees, '4'));
    EXPECT_TRUE(key(control, Dms::kDegrees, 0x65)); // keypad 5
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 45);
    EXPECT_TRUE(key(control, Dms::kDegrees, platform::VK_UP));
    EXPECT_EQ(shown(control, Dms::kDegrees), L" 46");

    // End and the step keys stay within 0 and the maximum; Back and Delete edit the digits.
    struct row
    {
        Dms::FieldIndex field;
        unsigned key;
        int expected;
    } rows[] = {
        {Dms::kMinutes, platform::VK_END, 59},      {Dms::kMinutes, platform::VK_UP, 59},
        {Dms::kMinutes, platform::VK_BACK, 5},       {Dms::kMinutes, platform::VK_DELETE, 0},
        {Dms::kMinutes, platform::VK_SUBTRACT, 0},   {Dms::kThousandths, '7', 7},
        {Dms::kThousandths, '0', 70},                {Dms::kThousandths, '9', 709},
        {Dms::kThousandths, '9', 9},                 {Dms::kSeconds, platform::VK_ADD, 1},
    };
    for (const row &r : rows)
    {
        EXPECT_TRUE(key(control, r.field, r.key));
        EXPECT_EQ(control.GetFieldValue(r.field), r.expected) << r.key;
    }
    // The step key on the seconds ended the typing: the thousandths show their zero-padded width.
    EXPECT_EQ(shown(control, Dms::kThousandths), L"009");
    EXPECT_TRUE(key(control, Dms::kThousandths, platform::VK_HOME));
    EXPECT_TRUE(key(control, Dms::kThousandths, platform::VK_ADD));
    EXPECT_EQ(shown(control, Dms::kThousandths), L"001");
    // Keys that fit no field are not taken; fields beyond the hemisphere do not exist.
    EXPECT_FALSE(key(control, Dms::kMinutes, 'A'));
    EXPECT_FALSE(control.OnWmKeyDown(L"XXXXXX", '1'));
}

TEST_F(DmsInputTest, TheAngleGoesInAndOutAsDegreesMinutesAndSeconds)
{
    Dms control;
    make(control, false);
    control.SetValue(angle_2<double>{-35.5 * kDeg});
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 35);
    EXPECT_EQ(control.GetFieldValue(Dms::kMinutes), 30);
    EXPECT_EQ(control.GetFieldValue(Dms::kSeconds), 0);
    EXPECT_EQ(control.GetFieldValue(Dms::kThousandths), 0);
    EXPECT_EQ(std::wstring(control.GetHemisphereText().GetString()), L"S");
    EXPECT_DOUBLE_EQ(control.GetValue().value, -35.5 * kDeg);

    // 90 degrees and 30 minutes: the minutes count as nothing at the maximum.
    control.SetValue(angle_2<double>{90.5 * kDeg});
    EXPECT_EQ(control.GetFieldValue(Dms::kMinutes), 30);
    EXPECT_EQ(control.GetValue().value, 90.0 * kDeg);

    // 12 deg 34' 56.789": to the thousandth.
    const double deg = 12 + 34 / 60.0 + 56.789 / 3600.0;
    control.SetValue(angle_2<double>{deg * kDeg});
    EXPECT_EQ(control.GetFieldValue(Dms::kSeconds), 56);
    EXPECT_EQ(control.GetFieldValue(Dms::kThousandths), 789);
    EXPECT_NEAR(control.GetValue().value, deg * kDeg, 1e-12);

    // Far beyond a whole turn the count of thousandths stops at the 32-bit limit.
    control.SetValue(angle_2<double>{2000.0 * kDeg});
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 1193);
    EXPECT_EQ(control.GetFieldValue(Dms::kMinutes), 2);
    EXPECT_EQ(control.GetFieldValue(Dms::kSeconds), 47);
    EXPECT_EQ(control.GetFieldValue(Dms::kThousandths), 295);
}

TEST_F(DmsInputTest, TheHemisphereTakesOnlyItsLetters)
{
    Dms latitude, longitude;
    make(latitude, false, 300);
    make(longitude, true, 301);
    EXPECT_TRUE(key(latitude, Dms::kHemisphere, 'S'));
    EXPECT_EQ(latitude.GetFieldValue(Dms::kHemisphere), 1);
    EXPECT_TRUE(key(latitude, Dms::kHemisphere, 'N'));
    EXPECT_EQ(latitude.GetFieldValue(Dms::kHemisphere), 0);
    EXPECT_FALSE(key(latitude, Dms::kHemisphere, 'E'));
    EXPECT_FALSE(key(latitude, Dms::kHemisphere, 'W'));

    EXPECT_FALSE(longitude.IsLatitude());
    EXPECT_EQ(longitude.MaxDegrees(), 180);
    EXPECT_TRUE(key(longitude, Dms::kDegrees, platform::VK_END));
    EXPECT_EQ(longitude.GetFieldValue(Dms::kDegrees), 180);
    EXPECT_FALSE(key(longitude, Dms::kHemisphere, 'N'));
    EXPECT_TRUE(key(longitude, Dms::kHemisphere, 'W'));
    EXPECT_EQ(std::wstring(longitude.GetHemisphereText().GetString()), L"W");
    EXPECT_TRUE(key(longitude, Dms::kHemisphere, 'E'));
    EXPECT_EQ(std::wstring(longitude.GetHemisphereText().GetString()), L"E");
}

TEST_F(DmsInputTest, SignTextsNeedFourParts)
{
    struct row
    {
        const wchar_t *text;
        const wchar_t *expected[4];
    } rows[] = {
        {L"A;B;C", {L"N", L"S", L"E", L"W"}},
        {L"", {L"N", L"S", L"E", L"W"}},
        {L" n ; s;e ;w;extra", {L"n", L"s", L"e", L"w"}},
        {L"北;南;東;西", {L"北", L"南", L"東", L"西"}},
    };
    for (const row &r : rows)
    {
        CStringW signs[4];
        Dms::SplitSignChars(CStringW(r.text), signs);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::wstring(signs[i].GetString()), r.expected[i]) << r.text;
    }
}

TEST_F(DmsInputTest, ValidityFocusAndNotifications)
{
    Dms control;
    make(control, false);
    control.SetValue(angle_2<double>{10 * kDeg});
    control.SetFocus();
    control.SetValid(false);
    EXPECT_TRUE(control.IsValid());
    host->SetFocus();
    control.SetValid(false);
    EXPECT_FALSE(control.IsValid());
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 0);
    EXPECT_EQ(shown(control, Dms::kDegrees), L"");
    EXPECT_EQ(shown(control, Dms::kHemisphere), L"");

    // A key makes it valid again; without notifications on the parent hears nothing.
    log().notifies.clear();
    EXPECT_TRUE(key(control, Dms::kDegrees, '3'));
    EXPECT_TRUE(control.IsValid());
    EXPECT_TRUE(log().notifies.empty());
    control.EnableNotification(true);
    EXPECT_TRUE(key(control, Dms::kDegrees, '4'));
    ASSERT_EQ(log().notifies.size(), 1u);
    EXPECT_EQ(log().notifies[0].code, -1000);
    EXPECT_EQ(log().notifies[0].id, 300);
    // No change, no notification.
    EXPECT_TRUE(key(control, Dms::kDegrees, platform::VK_HOME));
    EXPECT_TRUE(key(control, Dms::kDegrees, platform::VK_HOME));
    EXPECT_EQ(log().notifies.size(), 2u);
    // Focus coming back to an invalid control makes it valid and tells the parent.
    host->SetFocus();
    control.SetValid(false);
    control.SetFocus();
    EXPECT_TRUE(control.IsValid());
    EXPECT_EQ(log().notifies.size(), 3u);
}

TEST_F(DmsInputTest, ThePickerFormatQuotesLiteralsAndNamesTheFields)
{
    CClientDC dc(host.get());
    struct row
    {
        const wchar_t *format;
        const wchar_t *expected;
    } rows[] = {
        {L"%D%M", L"''X''XX"},
        {L"%B%D", L"' 'X"},
        {L"ab%B%D", L"'ab'X"},
        {L"%D'%S", L"''X''''XXX"},
        {L"%%%I%L x%", L"'%'XXXX''XXXXX' x'"},
        {L"%Q%D", L"'Q'X"},
    };
    for (const row &r : rows)
        EXPECT_EQ(std::wstring(Dms::BuildFormat(dc, r.format).GetString()), r.expected) << r.format;

    // The default format: every field once, in order, the minute sign doubled.
    Dms control;
    make(control, false);
    const std::wstring built = control.GetPickerFormat().GetString();
    EXPECT_EQ(std::wstring(control.GetFormatText().GetString()).size(), 25u);
    EXPECT_EQ(built.front(), L'\'');
    EXPECT_NE(built.find(L"''"), std::wstring::npos);
    size_t at = 0;
    for (const wchar_t *run : {L"'X'", L"'XX'", L"'XXX'", L"'XXXX'", L"'XXXXX"})
    {
        const size_t found = built.find(run, at);
        ASSERT_NE(found, std::wstring::npos) << built;
        at = found + 1;
    }
    EXPECT_GT(Dms::GetField(L"XXXX"), Dms::kSeconds);
    EXPECT_EQ(Dms::GetField(L""), Dms::kNone);
    // Field sizes: three digits cut to the width; the hemisphere the largest letter.
    const CSize degrees = control.OnFormatQuery(L"X");
    const CSize minutes = control.OnFormatQuery(L"XX");
    EXPECT_GT(degrees.cx, minutes.cx);
    EXPECT_GT(control.OnFormatQuery(L"XXXXX").cx, 0);
}

TEST_F(DmsInputTest, TheArrowsStepTheSelectedField)
{
    Dms control;
    ASSERT_TRUE(control.Create(platform::WS_VISIBLE | Dms::kUpDownStyle, RECT{10, 10, 230, 34}, host.get(), 300));
    table.run_waiting();
    const HWND arrows = control.GetDlgItemHandle(static_cast<int>(Dms::kUpDownId));
    ASSERT_NE(arrows, nullptr);
    control.SetValue(angle_2<double>{10 * kDeg});
    // Three steps up, then one down, each as key presses posted to the picker.
    platform::ui::NMUPDOWN step{};
    step.hdr.hwndFrom = arrows;
    step.hdr.idFrom = Dms::kUpDownId;
    step.hdr.code = platform::UDN_DELTAPOS;
    step.iDelta = 3;
    table.send(control.m_hWnd, platform::WM_NOTIFY, Dms::kUpDownId, reinterpret_cast<LPARAM>(&step));
    table.run_waiting();
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 13);
    step.iDelta = -1;
    table.send(control.m_hWnd, platform::WM_NOTIFY, Dms::kUpDownId, reinterpret_cast<LPARAM>(&step));
    table.run_waiting();
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 12);
    step.iDelta = INT_MIN;
    table.send(control.m_hWnd, platform::WM_NOTIFY, Dms::kUpDownId, reinterpret_cast<LPARAM>(&step));
    table.run_waiting();
    EXPECT_EQ(control.GetFieldValue(Dms::kDegrees), 12);
}

TEST_F(DmsInputTest, Pictures)
{
    Dms latitude, longitude;
    make(latitude, false, 300);
    make(longitude, true, 301);
    latitude.SetValue(angle_2<double>{(35 + 21 / 60.0 + 28.85 / 3600.0) * kDeg});
    longitude.SetValue(angle_2<double>{-(139 + 44 / 60.0 + 28.8 / 3600.0) * kDeg});
    latitude.SetFocus();
    paint_all();
    // A click on the hemisphere selects it; keys then go there.
    RECT client{};
    latitude.GetClientRect(&client);
    const auto [left, right] = latitude.GetFieldSpan(Dms::kHemisphere);
    ASSERT_LT(left, right);
    send_mouse(latitude.m_hWnd, platform::WM_LBUTTONDOWN, (left + right) / 2, client.bottom / 2);
    EXPECT_EQ(latitude.GetCurrentField(), Dms::kHemisphere);
    table.send(latitude.m_hWnd, platform::WM_KEYDOWN, 'S', 0);
    EXPECT_EQ(std::wstring(latitude.GetHemisphereText().GetString()), L"S");
    table.send(latitude.m_hWnd, platform::WM_KEYDOWN, platform::VK_LEFT, 0);
    EXPECT_EQ(latitude.GetCurrentField(), Dms::kThousandths);
    latitude.SetValue(angle_2<double>{(35 + 21 / 60.0 + 28.85 / 3600.0) * kDeg});
    table.send(latitude.m_hWnd, platform::WM_KEYDOWN, platform::VK_RIGHT, 0);
    paint_all();
    EXPECT_FALSE(save_png(latitude.m_hWnd, "latitude").empty());
    EXPECT_FALSE(save_png(longitude.m_hWnd, "longitude").empty());
    EXPECT_EQ(std::wstring(longitude.GetHemisphereText().GetString()), L"W");
}
} // namespace
} // namespace ORVA::control_tests
