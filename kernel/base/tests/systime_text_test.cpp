// The date and time text forms: formatting, recognising a text's form, intervals, the pattern
// formatter and the lookups, each in narrow and wide text.
#include <orva/systime.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ORVA::dt;
using ORVA::dtEx;
using ORVA::systime;

namespace
{

// Widens ASCII one character at a time, so one table of narrow literals serves both character
// types.
template <class Ch> std::basic_string<Ch> text_of(const char *ascii)
{
    return std::basic_string<Ch>(ascii, ascii + std::strlen(ascii));
}

// 2024-03-05 07:08:09.045, with one-digit fields so that the unfilled forms read back as such.
constexpr dt kSample{2024, 3, 0, 5, 7, 8, 9, 45};

// "Now" for the parsers that complete years: UTC noon of a date.
uint64_t g_now_file_time = 0;
uint64_t now_clock()
{
    return g_now_file_time;
}

template <class Ch> class SystimeText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = platform::set_file_time_source(&now_clock);
        set_now(2026, 6, 15);
    }
    void TearDown() override { platform::set_file_time_source(m_previous); }

    static void set_now(int year, int month, int day, int hour = 12)
    {
        // 199222329600000 is the time point of file time zero, 1601-01-01. Subtracting it and
        // multiplying by 10000 turns milliseconds into 100-ns units from that date.
        const int64_t ms = systime(year, month, day, hour, 0, 0, 0, 0).value() - 199222329600000;
        g_now_file_time = static_cast<uint64_t>(ms) * 10000;
    }

    static std::basic_string<Ch> format(ORVA::dtfmt form, const dt &f, size_t size = 64)
    {
        // Filled with '#', so a text written without its terminator shows up as extra characters
        // in the comparison.
        std::vector<Ch> buffer(size, Ch('#'));
        EXPECT_TRUE(systime::format(form, f, buffer.data(), buffer.size())) << form;
        return buffer.data();
    }

private:
    platform::file_time_source m_previous = nullptr;
};

using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(SystimeText, CharTypes);

struct format_case
{
    int form;
    const char *text;
};

TYPED_TEST(SystimeText, FormatsEveryKindOfForm)
{
    // Forms with a zone designator write the same text as their counterparts without one: 33
    // matches 0 and 47 matches 29. Forms such as 1 and 5 drop leading zeros, but the millisecond
    // keeps its three digits.
    constexpr format_case cases[] = {
        {0, "2024/03/05 07:08"},
        {1, "2024/3/5 7:8"},
        {4, "2024/03/05 07:08:09.045"},
        {5, "2024/3/5 7:8:9.045"},
        {6, "2024/03/05"},
        {8, "03/05"},
        {9, "3/5"},
        {14, "2024-03-05 07:08:09.045"},
        {17, "2024-3-5"},
        {19, "3-5"},
        {20, "07:08"},
        {21, "7:8"},
        {25, "7:8:9.045"},
        {26, "20240305"},
        {29, "20240305070809045"},
        {30, "0708"},
        {32, "070809045"},
        {33, "2024/03/05 07:08"},
        {44, "2024-3-5 7:8:9.045"},
        {47, "20240305070809045"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(this->format(c.form, kSample), text_of<TypeParam>(c.text)) << c.form;

    // Years keep four digits, with the sign counted; other fields are written unsigned.
    EXPECT_EQ(this->format(6, dt{-44, 3, 0, 15, 0, 0, 0, 0}), text_of<TypeParam>("-044/03/15"));
    EXPECT_EQ(this->format(6, dt{12, 11, 0, 30, 0, 0, 0, 0}), text_of<TypeParam>("0012/11/30"));
}

TYPED_TEST(SystimeText, FormatReportsCutTextsAndUnknownForms)
{
    TypeParam buffer[17];
    std::fill(std::begin(buffer), std::end(buffer), TypeParam('#'));
    // The text has 16 characters, so 17 places are needed with the terminator. One place fewer
    // keeps the first 15, still terminated, and reports false; a size of 1 leaves room for the
    // terminator alone.
    EXPECT_FALSE(systime::format(0, kSample, buffer, 16));
    EXPECT_EQ(std::basic_string<TypeParam>(buffer), text_of<TypeParam>("2024/03/05 07:0"));
    EXPECT_TRUE(systime::format(0, kSample, buffer, 17));
    EXPECT_EQ(std::basic_string<TypeParam>(buffer), text_of<TypeParam>("2024/03/05 07:08"));
    EXPECT_FALSE(systime::format(0, kSample, buffer, 1));
    EXPECT_EQ(buffer[0], TypeParam(0));

    buffer[0] = TypeParam('#');
    // Form numbers run from 0 to 47. An unknown one empties the buffer, so a caller that ignores
    // the result finds no old text.
    EXPECT_FALSE(systime::format(48, kSample, buffer, 17));
    EXPECT_EQ(buffer[0], TypeParam(0));
    buffer[0] = TypeParam('#');
    EXPECT_FALSE(systime::format(-1, kSample, buffer, 17));
    EXPECT_EQ(buffer[0], TypeParam(0));
    buffer[0] = TypeParam('#');
    // With a size of zero there is no place even for a terminator, so the buffer must stay
    // untouched.
    EXPECT_FALSE(systime::format(0, kSample, buffer, 0));
    EXPECT_EQ(buffer[0], TypeParam('#'));
}

TYPED_TEST(SystimeText, MemberFormatUsesTheBias)
{
    const systime t(2024, 3, 5, 7, 8, 9, 45, ORVA::hours(-9));
    TypeParam buffer[32];
    ASSERT_TRUE(t.format(4, buffer, 32, ORVA::hours(-9)));
    EXPECT_EQ(std::basic_string<TypeParam>(buffer), text_of<TypeParam>("2024/03/05 07:08:09.045"));
    ASSERT_TRUE(t.format(4, buffer, 32, 0));
    EXPECT_EQ(std::basic_string<TypeParam>(buffer), text_of<TypeParam>("2024/03/04 22:08:09.045"));
    const int64_t saved = systime::g_timezone;
    systime::g_timezone = ORVA::hours(-9);
    ASSERT_TRUE(t.format(0, buffer, 32));
    systime::g_timezone = saved;
    EXPECT_EQ(std::basic_string<TypeParam>(buffer), text_of<TypeParam>("2024/03/05 07:08"));
}

TYPED_TEST(SystimeText, PatternFormatter)
{
    const auto pattern = [](const char *p, const auto &fields)
    {
        const auto wide = text_of<TypeParam>(p);
        const auto s = systime::format(wide.c_str(), fields);
        return std::basic_string<TypeParam>(s.GetString(), s.GetLength());
    };
    EXPECT_EQ(pattern("%y%m%dT%H%M%S.%f", kSample), text_of<TypeParam>("20240305T070809.045"));
    // Digits of a fraction are cut or padded on the right, so 045 gives 0 for one digit. The width
    // of other fields is a minimum, filled with zeros on the left: 2024 stays whole at width 2.
    EXPECT_EQ(pattern("%F|%1f|%9F|%2y|%6y|%1d", kSample),
              text_of<TypeParam>("045000|0|045000000|2024|002024|5"));
    // An unknown letter is written as it is, without its percent sign and width; a pattern that
    // ends inside an escape loses that escape.
    EXPECT_EQ(pattern("100%% %q %5x end%", kSample), text_of<TypeParam>("100% q x end"));
    EXPECT_EQ(pattern("a%3", kSample), text_of<TypeParam>("a"));
    EXPECT_EQ(pattern("", kSample), text_of<TypeParam>(""));

    // From a dtEx the fraction, not the millisecond, is rounded to nanoseconds half up and then
    // truncated to the digits asked for.
    EXPECT_EQ(pattern("%f", dtEx{kSample, 0.045, 0}), text_of<TypeParam>("045"));
    // 2 to the power -30 is about 0.93 ns and rounds to 1 ns; asking for eight digits then cuts
    // that last one off. The next case would round to a full second and is held at 999999999.
    EXPECT_EQ(pattern("%9f %8f", dtEx{kSample, 1.0 / (1 << 30), 0}),
              text_of<TypeParam>("000000001 00000000"));
    EXPECT_EQ(pattern("%9f %f", dtEx{kSample, 0.9999999999, 0}), text_of<TypeParam>("999999999 999"));
    // The millisecond of kSample is 45, yet the digits are zero, as the fraction of the dtEx
    // decides.
    EXPECT_EQ(pattern("%S.%F", dtEx{kSample, 0, 0}), text_of<TypeParam>("09.000000"));
}

// One row of the parser's table: the text, the form (-1 for a failure), and the fields expected
// when it succeeds (year, month, day, hour, minute, second, millisecond), fraction and zone.
struct parse_case
{
    const char *text;
    int form;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    double fraction = 0;
    // Milliseconds to add to the text's time to get UTC, so the sign is the reverse of the
    // designator's: +0900 is -9 hours.
    int64_t zone = 0;
};

constexpr int64_t kHour = 3600000;

// A run of digits is told apart by its length: 2024 alone is 20:24, so 1999 fails on its minute.
// Leading zeros choose between the filled and the unfilled form, as in 12:30 and 7:5. A missing
// year comes from the clock, set to 2026; years of one or two digits are completed, while 049 is
// the year 49. Times without a date take no zone, and an offset reaches neither 24 hours nor 60
// minutes. Digits of the fraction past the ninth are dropped, and the millisecond is cut from it.
constexpr parse_case kParseCases[] = {
    {"  2024/3/5 7:08", 1, 2024, 3, 5, 7, 8, 0, 0, 0, 0},
    {"2024/03/05 07:08", 0, 2024, 3, 5, 7, 8, 0, 0, 0, 0},
    {"2024/03-05", -1},
    {"2024-03-05T07:08:09.5", 14, 2024, 3, 5, 7, 8, 9, 500, 0.5, 0},
    {"2024-03-05T07:08:09,123456", 14, 2024, 3, 5, 7, 8, 9, 123, 0.123456, 0},
    {"2024-03-05 07:08:09.1234567891", 14, 2024, 3, 5, 7, 8, 9, 123, 0.123456789, 0},
    {"20240305T0708", 27, 2024, 3, 5, 7, 8, 0, 0, 0, 0},
    {"202403050708", 27, 2024, 3, 5, 7, 8, 0, 0, 0, 0},
    {"20240305T", -1},
    {"20240305T0", -1},
    {"2024030T0708", -1},
    {"2024/03/05 07:08 +0900", 33, 2024, 3, 5, 7, 8, 0, 0, 0, -9 * kHour},
    {"2024/03/05 07:08 Z", 33, 2024, 3, 5, 7, 8, 0, 0, 0, 0},
    {"2024/03/05 07:08 +24:00", -1},
    {"2024/03/05 07:08 +09:00:00", -1},
    {"2024/03/05 07:08 +09:60", -1},
    {"2024/03/05 07:08 +12345", -1},
    {"2024/03/05 07:08 Z x", -1},
    {"2024/03/05 07:08 x", -1},
    {"2024-03-05 07:08:09.045-05:30 ", 43, 2024, 3, 5, 7, 8, 9, 45, 0.045, 5 * kHour + 30 * 60000},
    {"2024-3-5T7:08+9", 40, 2024, 3, 5, 7, 8, 0, 0, 0, -9 * kHour},
    {"20240305070809045Z", 47, 2024, 3, 5, 7, 8, 9, 45, 0.045, 0},
    {"20240305T070809 -130", 46, 2024, 3, 5, 7, 8, 9, 0, 0, kHour + 30 * 60000},
    {"03/05", 8, 2026, 3, 5, 0, 0, 0, 0, 0, 0},
    {"3-5", 19, 2026, 3, 5, 0, 0, 0, 0, 0, 0},
    {"24/03/05", 6, 2024, 3, 5, 0, 0, 0, 0, 0, 0},
    {"75/03/05", 6, 1975, 3, 5, 0, 0, 0, 0, 0, 0},
    {"0/1/2", 7, 2000, 1, 2, 0, 0, 0, 0, 0, 0},
    {"049/1/2", 7, 49, 1, 2, 0, 0, 0, 0, 0, 0},
    {"-0044/03/15", 6, -44, 3, 15, 0, 0, 0, 0, 0, 0},
    {"-4712/01/01", 6, -4712, 1, 1, 0, 0, 0, 0, 0, 0},
    {"-4713/01/01", -1},
    {"-03/15", -1},
    {"-12:30", -1},
    {"12:30", 20, 0, 0, 0, 12, 30, 0, 0, 0, 0},
    {"7:5", 21, 0, 0, 0, 7, 5, 0, 0, 0, 0},
    {"07:08:09.045\t", 24, 0, 0, 0, 7, 8, 9, 45, 0.045, 0},
    {"24:00", -1},
    {"12:30 Z", -1},
    {"12:30.5", -1},
    {"12.30", -1},
    {"12:", -1},
    {"12:30:", -1},
    {"2024", 30, 0, 0, 0, 20, 24, 0, 0, 0, 0},
    {"1999", -1},
    {"070809045", 32, 0, 0, 0, 7, 8, 9, 45, 0.045, 0},
    {"2024/02/29", 6, 2024, 2, 29, 0, 0, 0, 0, 0, 0},
    {"2023/02/29", -1},
    {"2024/13/01", -1},
    {"2024/03/05 07:08:60", -1},
    {"2024/03/05T", -1},
    {"2024/03/05/", -1},
    {"2024/03/05 ", 6, 2024, 3, 5, 0, 0, 0, 0, 0, 0},
    {"03/05 07:08", -1},
    {"2024/03/05/07", -1},
    {"02024/03/05", -1},
    {"2024/003/05", -1},
    {"123456789012345678901234567890", -1},
    {"2024/03/05 123456789012345678901234:00", -1},
    {"", -1},
    {" \t\r\n", -1},
    {"x2024/03/05", -1},
};

template <class Ch> void check_parse_table()
{
    for (const auto &c : kParseCases)
    {
        dtEx f;
        // A value no row expects, so a parse that leaves the zone unset is noticed.
        f.zone = 99;
        const auto text = text_of<Ch>(c.text);
        const int form = systime::parse(text.c_str(), f, 0);
        ASSERT_EQ(form, c.form) << '"' << c.text << '"';
        if (form < 0)
            continue;
        EXPECT_EQ(Compare(f.dt, dt{int16_t(c.year), int16_t(c.month), 0, int16_t(c.day), int16_t(c.hour),
                                   int16_t(c.minute), int16_t(c.second), int16_t(c.millisecond)}),
                  0)
            << c.text;
        EXPECT_DOUBLE_EQ(f.fraction, c.fraction) << c.text;
        EXPECT_EQ(f.zone, c.zone) << c.text;

        dt plain;
        EXPECT_EQ(systime::parse(text.c_str(), plain, 0), c.form) << c.text;
        EXPECT_EQ(Compare(plain, f.dt), 0) << c.text;
    }
}

TYPED_TEST(SystimeText, ParseTable)
{
    check_parse_table<TypeParam>();
}

TYPED_TEST(SystimeText, ParseCompletesYearsFromTheClockOfTheBias)
{
    dt f;
    const auto parse = [&f](const char *text, int64_t bias = 0)
    { return systime::parse(text_of<TypeParam>(text).c_str(), f, bias); };
    EXPECT_EQ(parse("02/29"), -1); // 2026 has no 29 February
    EXPECT_EQ(parse("26/02/29"), -1);
    EXPECT_EQ(parse("24/02/29"), 6);
    // 2028 is a leap year, so the text that failed under 2026 now names a real day.
    this->set_now(2028, 1, 10);
    EXPECT_EQ(parse("02/29"), 8);
    EXPECT_EQ(f.year, 2028);
    EXPECT_EQ(f.day, 29);
    // Two-digit years split between 49 and 50 here: 49 becomes 2049 and 50 becomes 1950.
    EXPECT_EQ(parse("49/1/1"), 7);
    EXPECT_EQ(f.year, 2049);
    EXPECT_EQ(parse("50/1/1"), 7);
    EXPECT_EQ(f.year, 1950);

    // 03:00 UTC on New Year's Day is still the old year five hours west of Greenwich.
    this->set_now(2026, 1, 1, 3);
    // Local time is UTC less the bias: 03:00 minus five hours is 22:00 on 31 December 2025, while
    // nine hours east it is noon on 1 January 2026.
    EXPECT_EQ(parse("03/05", ORVA::hours(5)), 8);
    EXPECT_EQ(f.year, 2025);
    EXPECT_EQ(parse("03/05", ORVA::hours(-9)), 8);
    EXPECT_EQ(f.year, 2026);
    EXPECT_EQ(parse("99/03/05", ORVA::hours(5)), 6);
    EXPECT_EQ(f.year, 1999);

    // Without a bias argument the process bias decides.
    const int64_t saved = systime::g_timezone;
    systime::g_timezone = ORVA::hours(5);
    EXPECT_EQ(systime::parse(text_of<TypeParam>("03/05").c_str(), f), 8);
    systime::g_timezone = saved;
    EXPECT_EQ(f.year, 2025);
}

TYPED_TEST(SystimeText, ParseRejectsNullAndNeverReadsPastTheEnd)
{
    dt f;
    dtEx fx;
    // A bare nullptr would fit the narrow and the wide overload alike; the cast picks one.
    EXPECT_EQ(systime::parse(static_cast<const TypeParam *>(nullptr), f), -1);
    EXPECT_EQ(systime::parse(static_cast<const TypeParam *>(nullptr), fx, 0), -1);
    EXPECT_EQ(systime::parse_interval(static_cast<const TypeParam *>(nullptr), f), -1);

    // Every prefix of every text, each in a heap block of exactly its size, so that the address
    // sanitizer catches a read past the terminator.
    for (const auto &c : kParseCases)
    {
        const auto whole = text_of<TypeParam>(c.text);
        for (size_t n = 0; n <= whole.size(); ++n)
        {
            std::vector<TypeParam> block(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            block.push_back(TypeParam(0));
            // push_back may have left spare room behind the terminator, where a read too far would
            // go unnoticed. The results below are ignored, since the reads alone are under test.
            block.shrink_to_fit();
            systime::parse(block.data(), fx, 0);
            systime::parse_interval(block.data(), fx);
        }
    }
}

TEST(SystimeTextNarrow, HighBytesAreNeverBlanksOrDigits)
{
    dt f;
    // The literal is split because a hex escape takes in all hex digits that follow it, and the 2
    // of the year is one. A0 is the no-break space in Latin-1, which must not be skipped like a
    // blank.
    EXPECT_EQ(systime::parse("\xA0"
                             "2024/03/05",
                             f, 0),
              -1);
    EXPECT_EQ(systime::parse("2024/03/05\x85", f, 0), -1);
    // Wide text is held to the same rule: the ideographic space, the no-break space and the
    // full-width digit two are not taken for blanks or digits.
    EXPECT_EQ(systime::parse(L"\u30002024/03/05", f, 0), -1);
    EXPECT_EQ(systime::parse(L"2024/03/05\u00A0", f, 0), -1);
    EXPECT_EQ(systime::parse(L"\uFF12024/03/05", f, 0), -1);
}

struct interval_case
{
    const char *text;
    int form;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    double fraction = 0;
};

TYPED_TEST(SystimeText, ParseInterval)
{
    // The hour is limited by its 16-bit field, so 32767 passes and 32768 does not. Leading zeros
    // are accepted up to nine digits in all; ten are refused. The form numbers are those of parse,
    // and a one-digit field selects the unfilled form: 01:5 is 21, not 20.
    constexpr interval_case cases[] = {
        {"100:30", 20, 100, 30, 0, 0, 0},
        {" 1:05:07.25 ", 25, 1, 5, 7, 250, 0.25},
        {"32767:59:59,999", 24, 32767, 59, 59, 999, 0.999},
        {"000000100:00", 20, 100, 0, 0, 0, 0},
        {"01:5", 21, 1, 5, 0, 0, 0},
        {"1:60", -1},
        {"1:05:60", -1},
        {"40000:00", -1},
        {"32768:00", -1},
        {"0000000001:00", -1},
        {"1:005", -1},
        {"1", -1},
        {"1:05 x", -1},
        {"1:05:", -1},
        {"1-05", -1},
        {"", -1},
        {"   ", -1},
    };
    for (const auto &c : cases)
    {
        dtEx f;
        const auto text = text_of<TypeParam>(c.text);
        ASSERT_EQ(systime::parse_interval(text.c_str(), f), c.form) << '"' << c.text << '"';
        dt plain;
        EXPECT_EQ(systime::parse_interval(text.c_str(), plain), c.form) << c.text;
        if (c.form < 0)
            continue;
        EXPECT_EQ(f.dt.hour, c.hour) << c.text;
        EXPECT_EQ(f.dt.minute, c.minute) << c.text;
        EXPECT_EQ(f.dt.second, c.second) << c.text;
        EXPECT_EQ(f.dt.millisecond, c.millisecond) << c.text;
        EXPECT_DOUBLE_EQ(f.fraction, c.fraction) << c.text;
        EXPECT_EQ(Compare(plain, f.dt), 0) << c.text;
    }
}

TYPED_TEST(SystimeText, MemberParseSetsTheTimePoint)
{
    const auto text = [](const char *s) { return text_of<TypeParam>(s); };
    for (const int64_t bias : {int64_t(0), int64_t(-9 * kHour), int64_t(5 * kHour)})
    {
        systime t(12345);
        EXPECT_EQ(t.parse(text("07:30").c_str(), bias), 20);
        // A time alone becomes a length counted from zero, 7.5 hours of 3600000 ms, whatever the
        // bias.
        EXPECT_EQ(t.value(), 27000000);
        EXPECT_EQ(t.parse(text("2024/03/05 07:08").c_str(), bias), 0);
        EXPECT_EQ(t.value(), systime(2024, 3, 5, 7, 8, 0, 0, bias).value());
        // The zone designator is read but the bias of the call decides.
        EXPECT_EQ(t.parse(text("2024/03/05 07:08 +0100").c_str(), bias), 33);
        EXPECT_EQ(t.value(), systime(2024, 3, 5, 7, 8, 0, 0, bias).value());
        EXPECT_EQ(t.parse(text("2024/03/05").c_str(), bias), 6);
        EXPECT_EQ(t.value(), systime(2024, 3, 5, bias).value());

        // A failed parse must leave the time point as it was, for an impossible date as for an
        // empty text.
        const int64_t before = t.value();
        EXPECT_EQ(t.parse(text("2024/02/30").c_str(), bias), -1);
        EXPECT_EQ(t.parse(text("").c_str(), bias), -1);
        EXPECT_EQ(t.value(), before);
    }
    const int64_t saved = systime::g_timezone;
    systime::g_timezone = ORVA::hours(-9);
    systime t;
    EXPECT_EQ(t.parse(text("2024/01/01 00:00").c_str()), 0);
    systime::g_timezone = saved;
    EXPECT_EQ(t.value(), systime(2023, 12, 31, 15, 0, 0, 0, 0).value());
}

TEST(SystimeForms, Lookups)
{
    EXPECT_EQ(systime::dtspec2dtfmt(0x0F9), 0);
    EXPECT_EQ(systime::dtspec2dtfmt(0x0F1), -1);
    EXPECT_EQ(systime::dtspec2dtfmt(0), -1);
    // Layout numbers are made of bits: 0x38 covers the date, 0x40 the hour, 0x80 the minute, 0x100
    // the second, 0x200 the millisecond and 0x400 the zone, as EveryFormReadsBack uses them. 0x7F8
    // is all of these together.
    EXPECT_EQ(systime::get_dtfmt_spec(47), 0x7F8);
    // Zero is free to mean an unknown form, as no form has it for a layout.
    EXPECT_EQ(systime::get_dtfmt_spec(48), 0);
    EXPECT_EQ(systime::get_dtfmt_spec(-1), 0);
    EXPECT_STREQ(systime::represent_string(48), L"");
    EXPECT_STREQ(systime::represent_string(-1), L"");
    EXPECT_STREQ(systime::represent_string(29), L"YYYYMMDDhhmmssSSS");
    EXPECT_EQ(systime::represent_string_length(48), 0);
    // Case matters, since MM is the month and mm the minute.
    EXPECT_EQ(systime::from_represent_string(L"yyyy/mm/dd"), -1);
    EXPECT_EQ(systime::from_represent_string(L"YYYY/MM/DD"), 6);
    EXPECT_EQ(systime::from_represent_string(L"YYYY/MM/DD "), -1);
    EXPECT_EQ(systime::from_represent_string(nullptr), -1);

    for (int a = 0; a < 48; ++a)
    {
        const int layout = systime::get_dtfmt_spec(a);
        // The lookups must undo each other, so no two forms can share a layout or a string; the
        // inner loop compares each pair once.
        EXPECT_EQ(systime::dtspec2dtfmt(layout), a);
        EXPECT_EQ(systime::from_represent_string(systime::represent_string(a)), a);
        EXPECT_EQ(systime::represent_string_length(a), int(std::wcslen(systime::represent_string(a)))) << a;
        for (int b = a + 1; b < 48; ++b)
            EXPECT_NE(layout, systime::get_dtfmt_spec(b)) << a << " " << b;
    }
}

// Every form writes a text that reads back as the same form with the fields it has; a form with a
// zone designator writes its counterpart's text, which reads back as it once " Z" is added.
TYPED_TEST(SystimeText, EveryFormReadsBack)
{
    // Forms without a year take it from the clock, which therefore has to show kSample's year.
    this->set_now(2024, 8, 1);
    for (int form = 0; form < 48; ++form)
    {
        const int layout = systime::get_dtfmt_spec(form);
        auto text = this->format(form, kSample);
        // format writes no designator, so the text alone would read back as the counterpart
        // without a zone.
        if (layout & 0x400)
            text += text_of<TypeParam>(" Z");
        dtEx f;
        ASSERT_EQ(systime::parse(text.c_str(), f, 0), form) << form;
        const dt &p = f.dt;
        // Any date bit is enough to check the year too, because a missing year is completed. The
        // time parts are expected to be zero when the form lacks them.
        if (layout & 0x38)
        {
            EXPECT_EQ(p.year, kSample.year) << form;
            EXPECT_EQ(p.month, kSample.month) << form;
            EXPECT_EQ(p.day, kSample.day) << form;
        }
        EXPECT_EQ(p.hour, (layout & 0x40) ? kSample.hour : 0) << form;
        EXPECT_EQ(p.minute, (layout & 0x80) ? kSample.minute : 0) << form;
        EXPECT_EQ(p.second, (layout & 0x100) ? kSample.second : 0) << form;
        EXPECT_EQ(p.millisecond, (layout & 0x200) ? kSample.millisecond : 0) << form;
        EXPECT_EQ(f.zone, 0) << form;
    }
}

} // namespace
