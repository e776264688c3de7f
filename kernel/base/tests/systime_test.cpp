// Calendar arithmetic of time points: the fixed points of the day count, agreement with C++20
// std::chrono over the Gregorian range and with a Julian day count written here, the zone bias
// from TZ, and the field checks and comparisons.
#include <orva/systime.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

using ORVA::dt;
using ORVA::dtEx;
using ORVA::systime;

namespace
{

constexpr int64_t kMsPerDay = 86400000;

struct ymd_hms
{
    int year, month, day, hour, minute, second, millisecond;
};

void expect_fields(const dt &f, const ymd_hms &want, const std::string &where)
{
    EXPECT_EQ(f.year, want.year) << where;
    EXPECT_EQ(f.month, want.month) << where;
    EXPECT_EQ(f.day, want.day) << where;
    EXPECT_EQ(f.hour, want.hour) << where;
    EXPECT_EQ(f.minute, want.minute) << where;
    EXPECT_EQ(f.second, want.second) << where;
    EXPECT_EQ(f.millisecond, want.millisecond) << where;
}

// The last argument is the bias, zero here, so the result does not depend on TZ or on
// systime::g_timezone.
systime utc(const ymd_hms &t)
{
    return systime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, 0);
}

TEST(SystimeEpoch, FileTimeOriginAndJulianDays)
{
    const systime origin = utc({1601, 1, 1, 0, 0, 0, 0});
    // Time points count milliseconds from midnight at the start of Julian day 0. This value is day
    // 2305814 times 86400000, and 2305814 % 7 is 0, the Monday expected for 1601 below.
    EXPECT_EQ(origin.value(), 199222329600000);
    EXPECT_EQ(origin.value(), 0xB531102FE800);
    EXPECT_EQ(systime(ORVA::FILETIME{0, 0}).value(), origin.value());
    // One hour of 100-ns units, and milliseconds truncated.
    EXPECT_EQ(systime(platform::make_file_time(36000000000ull + 9999)).value() - origin.value(), 3600000);

    const dt y2000 = systime(2451545 * kMsPerDay).universal_time();
    expect_fields(y2000, {2000, 1, 1, 0, 0, 0, 0}, "2000-01-01");
    EXPECT_EQ(y2000.day_of_week, 5); // Saturday
    const dt y1601 = systime(int64_t(0xB531102FE800)).universal_time();
    expect_fields(y1601, {1601, 1, 1, 0, 0, 0, 0}, "1601-01-01");
    EXPECT_EQ(y1601.day_of_week, 0); // Monday

    EXPECT_EQ(utc({2000, 1, 1, 0, 0, 0, 0}).value(), 2451545 * kMsPerDay);
    EXPECT_EQ(utc({-4712, 1, 1, 0, 0, 0, 0}).value(), 0);
}

TEST(SystimeEpoch, CalendarChange)
{
    // Holds the first Gregorian day until the subtraction turns it into the last Julian one. The
    // two are neighbours in the count, 2299161 and 2299160, though the date jumps from the 4th to
    // the 15th.
    systime last_julian = utc({1582, 10, 15, 0, 0, 0, 0});
    EXPECT_EQ(last_julian.value(), 2299161 * kMsPerDay);
    last_julian -= ORVA::days(1);
    expect_fields(last_julian.universal_time(), {1582, 10, 4, 0, 0, 0, 0}, "day before the change");
    EXPECT_EQ(last_julian.value(), 2299160 * kMsPerDay);

    // The ten dates that never existed are read as Julian dates.
    for (int day = 5; day <= 14; ++day)
        EXPECT_EQ(utc({1582, 10, day, 0, 0, 0, 0}).universal_time().day, day + 10) << day;
    // Julian 10 October is six days after the 4th, day 2299166, and that is five days after
    // Gregorian 15 October, hence the 20th.
    expect_fields(utc({1582, 10, 10, 0, 0, 0, 0}).universal_time(), {1582, 10, 20, 0, 0, 0, 0}, "1582-10-10");
}

TEST(SystimeEpoch, FieldsCarryIntoNeighbours)
{
    // Fields are not validated: they carry.
    EXPECT_EQ(utc({2024, 3, 5, 7, 60, 0, 0}).value(), utc({2024, 3, 5, 8, 0, 0, 0}).value());
    // Hour 24 carries into the next day and 1000 ms into the next second. Likewise 30 February of
    // a leap year is one day past the 29th.
    EXPECT_EQ(utc({2024, 3, 5, 24, 0, 0, 1000}).value(), utc({2024, 3, 6, 0, 0, 1, 0}).value());
    EXPECT_EQ(utc({2024, 2, 30, 0, 0, 0, 0}).value(), utc({2024, 3, 1, 0, 0, 0, 0}).value());
}

// Gregorian dates against std::chrono: sys_days counts from 1970-01-01, Julian day 2440588.
TEST(SystimeCalendar, GregorianAgreesWithChrono)
{
    using namespace std::chrono;
    std::mt19937_64 random(20240305);
    // Starts at the change of calendar, because std::chrono applies the Gregorian rule to earlier
    // dates as well and systime does not.
    const int first = (sys_days{year{1582} / October / 15}).time_since_epoch().count();
    const int last = (sys_days{year{9999} / December / 31}).time_since_epoch().count();
    std::uniform_int_distribution<int> pick_day(first, last);
    std::uniform_int_distribution<int64_t> pick_ms(0, kMsPerDay - 1);
    int failures = 0;
    for (int i = 0; i < 100000 && failures < 5; ++i)
    {
        const sys_days day{std::chrono::days{pick_day(random)}};
        const year_month_day ymd{day};
        const int64_t ms = pick_ms(random);
        // Moves chrono's day count to Julian days: 2000-01-01 is day 10957 from 1970, and 10957 +
        // 2440588 = 2451545.
        const int64_t expected = (day.time_since_epoch().count() + 2440588) * kMsPerDay + ms;
        const ymd_hms want{int(ymd.year()),   int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                           int(ms / 3600000), int(ms / 60000 % 60),       int(ms / 1000 % 60),
                           int(ms % 1000)};
        const systime t = utc(want);
        // Built from the expected count, not from t, so that an error in one direction of the
        // conversion cannot hide one in the other.
        const dt back = systime(expected).universal_time();
        // ISO numbers Monday 1 to Sunday 7, while dt counts Monday as 0. Compare ignores the
        // weekday, so it is tested apart from the other fields.
        const int monday_based = int(weekday{day}.iso_encoding()) - 1;
        if (t.value() != expected ||
            Compare(back,
                    dt{int16_t(want.year), int16_t(want.month), 0, int16_t(want.day), int16_t(want.hour),
                       int16_t(want.minute), int16_t(want.second), int16_t(want.millisecond)}) != 0 ||
            back.day_of_week != monday_based)
        {
            ++failures;
            ADD_FAILURE() << "date " << want.year << '-' << want.month << '-' << want.day << " ms " << ms;
        }
    }
}

// The Julian calendar before the change, against a day count derived from its rule: every fourth
// year (astronomical numbering, so -4712 is one) has 366 days, and Julian day 0 is -4712-01-01.
int64_t julian_day_number(int year, int month, int day)
{
    static constexpr int before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t years = int64_t(year) + 4712;
    // The remainder keeps the sign of a negative year, -4711 % 4 being -3; adding 4 brings it into
    // the range 0 to 3.
    const bool leap = ((year % 4) + 4) % 4 == 0;
    // (years + 3) / 4 counts the leap years already over: 0 for -4712 itself and 1 for the four
    // years after it. The leap day of the current year counts only once February is past. For
    // 1582-10-04 the sum is 2297310 + 1574 + 273 + 4 - 1 = 2299160.
    return 365 * years + (years + 3) / 4 + before_month[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
}

TEST(SystimeCalendar, JulianAgreesWithDayCount)
{
    EXPECT_EQ(julian_day_number(-4712, 1, 1), 0);
    EXPECT_EQ(julian_day_number(1582, 10, 4), 2299160);
    std::mt19937_64 random(1582);
    std::uniform_int_distribution<int> pick_year(-4712, 1582);
    std::uniform_int_distribution<int> pick_day_of_year(0, 365);
    int failures = 0;
    for (int i = 0; i < 100000 && failures < 5; ++i)
    {
        const int y = pick_year(random);
        const bool leap = ((y % 4) + 4) % 4 == 0;
        // In a common year a draw of 365 wraps to 0. The loop below then takes off whole months:
        // in such a year 59 loses 31 and 28 and leaves 0 in March, the 1st.
        int left = pick_day_of_year(random) % (leap ? 366 : 365);
        int m = 1;
        for (;; ++m)
        {
            static constexpr int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const int in_month = length[m - 1] + (m == 2 && leap ? 1 : 0);
            if (left < in_month)
                break;
            left -= in_month;
        }
        const int d = left + 1;
        // Later dates of 1582 reach past the change of calendar, where utc no longer reads them
        // all as Julian.
        if (y == 1582 && (m > 10 || (m == 10 && d > 4)))
            continue;
        const int64_t jdn = julian_day_number(y, m, d);
        const systime t = utc({y, m, d, 13, 14, 15, 16});
        const dt back = t.universal_time();
        // 47655016 is 13:14:15.016 in milliseconds. The weekday needs no table: Julian day 0 is a
        // Monday, so jdn % 7 is the Monday-based number.
        if (t.value() != jdn * kMsPerDay + 47655016 || back.year != y || back.month != m || back.day != d ||
            back.day_of_week != jdn % 7)
        {
            ++failures;
            ADD_FAILURE() << "julian date " << y << '-' << m << '-' << d;
        }
    }
}

TEST(SystimeDurations, UnitsAndArithmetic)
{
    EXPECT_EQ(int64_t(ORVA::milliseconds(7)), 7);
    EXPECT_EQ(int64_t(ORVA::seconds(7)), 7000);
    EXPECT_EQ(int64_t(ORVA::minutes(7)), 420000);
    EXPECT_EQ(int64_t(ORVA::hours(-9)), -32400000);
    EXPECT_EQ(int64_t(ORVA::days(2)), 172800000);
    static_assert(sizeof(ORVA::days) == sizeof(int64_t));

    systime t(1000);
    t += ORVA::hours(1);
    EXPECT_EQ(t.value(), 3601000);
    t -= ORVA::seconds(1);
    EXPECT_EQ(t.value(), 3600000);
    // Counts before Julian day 0 are negative and invalid; zero itself, the default, is valid.
    EXPECT_FALSE(systime(-1).is_valid());
    EXPECT_TRUE(systime().is_valid());
    EXPECT_EQ(systime().value(), 0);
}

TEST(SystimeRecords, SystemTimeFieldByField)
{
    const ORVA::SYSTEMTIME st{2024, 3, 2, 5, 7, 8, 9, 45};
    // SYSTEMTIME puts the weekday between month and day, so 2 is the weekday and 5 the day. The
    // weekday is copied as given, not worked out from the date.
    const dt f = dt::from_systemtime(st);
    EXPECT_EQ(Compare(f, dt{2024, 3, 0, 5, 7, 8, 9, 45}), 0);
    EXPECT_EQ(f.day_of_week, 2);
    const ORVA::SYSTEMTIME back = f.to_systemtime();
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wDayOfWeek, 2);
    EXPECT_EQ(back.wMilliseconds, 45);

    // The bias is added to local time to get UTC: 07:08 on the 5th plus -9 hours is 22:08 on the
    // 4th.
    const int64_t bias = ORVA::hours(-9);
    EXPECT_EQ(systime(st, bias).value(), utc({2024, 3, 4, 22, 8, 9, 45}).value());
    EXPECT_EQ(systime(f, bias).value(), systime(st, bias).value());
    systime assigned;
    assigned.init(st, 0);
    EXPECT_EQ(assigned.value(), utc({2024, 3, 5, 7, 8, 9, 45}).value());
}

// A clock fixed by the test, for the operations that ask for "now".
uint64_t g_fixed_file_time = 0;
uint64_t fixed_clock()
{
    return g_fixed_file_time;
}

TEST(SystimeClock, CurrentTimeReadsTheFileTimeClock)
{
    const systime before = systime::current_time();
    EXPECT_GT(before.value(), utc({2020, 1, 1, 0, 0, 0, 0}).value());

    // Set before the clock is installed, as fixed_clock returns it at each call. The nanoseconds
    // stop just short of a second and must be cut to 999 ms, not rounded up to 1000.
    g_fixed_file_time = platform::file_time_from_unix(0, 999999999);
    const auto previous = platform::set_file_time_source(&fixed_clock);
    EXPECT_EQ(systime::current_time().value(), utc({1970, 1, 1, 0, 0, 0, 999}).value());
    systime t;
    EXPECT_EQ(t.init().value(), 2440588 * kMsPerDay + 999);
    platform::set_file_time_source(previous);
}

// Each case sets TZ and re-reads the bias, then puts both back.
class SystimeZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The optional keeps an unset TZ apart from an empty one, so that TearDown can unset it
        // again.
        if (const char *tz = std::getenv("TZ"))
            m_saved_tz = tz;
        m_saved_bias = systime::g_timezone;
    }
    void TearDown() override
    {
        if (m_saved_tz)
            setenv("TZ", m_saved_tz->c_str(), 1);
        else
            unsetenv("TZ");
        // reset_timezone reads the bias anew from the restored TZ and overwrites g_timezone, so
        // the saved bias is put back after it.
        systime::reset_timezone();
        systime::g_timezone = m_saved_bias;
    }
    static void use_zone(const char *tz)
    {
        setenv("TZ", tz, 1);
        ASSERT_TRUE(systime::reset_timezone());
    }

private:
    std::optional<std::string> m_saved_tz;
    int64_t m_saved_bias = 0;
};

TEST_F(SystimeZone, StandardBiasOfTz)
{
    use_zone("JST-9");
    // TZ gives the hours to add to local time to reach UTC, the same sign as the bias: JST-9 is -9
    // times 3600000.
    EXPECT_EQ(int64_t(systime::g_timezone), -32400000);
    EXPECT_EQ(int64_t(systime::get_timezone()), -32400000);
    const systime new_year(2024, 1, 1);
    expect_fields(new_year.universal_time(), {2023, 12, 31, 15, 0, 0, 0}, "JST new year in UTC");
    expect_fields(new_year.localtime(), {2024, 1, 1, 0, 0, 0, 0}, "JST new year");
    const dt filled = [&]
    {
        dt f;
        new_year.zone_time(f, ORVA::hours(-1));
        return f;
    }();
    expect_fields(filled, {2023, 12, 31, 16, 0, 0, 0}, "in UTC+1");

    // Daylight saving time is never applied: July is still an hour from UTC.
    use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(int64_t(systime::g_timezone), -3600000);
    expect_fields(systime(2024, 7, 1, 12, 0, 0, 0).universal_time(), {2024, 7, 1, 11, 0, 0, 0}, "CET July");

    use_zone("EST5EDT");
    EXPECT_EQ(int64_t(systime::g_timezone), 18000000);
    use_zone("UTC");
    EXPECT_EQ(int64_t(systime::g_timezone), 0);
}

// The bias the kernel read while it loaded, before any test code ran. It also runs as its own
// CTest case with TZ set before the program starts (see the test list), which names the value;
// otherwise the process's own zone is asked again.
TEST(SystimeLoad, BiasReadWhileTheKernelLoads)
{
    if (const char *expected = std::getenv("ORVA_TEST_LOAD_BIAS_MS"))
    {
        EXPECT_EQ(int64_t(systime::g_timezone), std::atoll(expected));
        return;
    }
    // Asked again from the platform. This holds after the zone tests too, because their TearDown
    // puts g_timezone back.
    int64_t bias = 0;
    ASSERT_TRUE(platform::standard_time_bias(bias));
    EXPECT_EQ(int64_t(systime::g_timezone), bias);
}

struct date_case
{
    ymd_hms fields;
    bool date_ok;
    bool time_ok;
};

TEST(SystimeValidate, DatesAndTimes)
{
    // Years before 1582 are checked by the Gregorian rule as well, so 29 February 1500 is refused
    // although the Julian calendar had one. Year 0 is a leap year. An hour of 24 is refused here,
    // while the constructor carries it.
    constexpr date_case cases[] = {
        {{2000, 2, 29, 0, 0, 0, 0}, true, true},    {{1900, 2, 29, 0, 0, 0, 0}, false, true},
        {{1500, 2, 29, 0, 0, 0, 0}, false, true},   {{2024, 2, 29, 23, 59, 59, 999}, true, true},
        {{2023, 2, 29, 0, 0, 0, 0}, false, true},   {{2024, 4, 31, 0, 0, 0, 0}, false, true},
        {{2024, 12, 31, 24, 0, 0, 0}, true, false}, {{2024, 0, 1, 0, 60, 0, 0}, false, false},
        {{2024, 13, 1, 0, 0, 60, 0}, false, false}, {{2024, 1, 0, 0, 0, 0, 1000}, false, false},
        {{0, 2, 29, -1, 0, 0, 0}, true, false},
    };
    for (const auto &c : cases)
    {
        const auto &v = c.fields;
        const dt f{int16_t(v.year),   int16_t(v.month),      0,
                   int16_t(v.day),    int16_t(v.hour),       int16_t(v.minute),
                   int16_t(v.second), int16_t(v.millisecond)};
        const std::string where = std::to_string(v.year) + "-" + std::to_string(v.month) + "-" +
                                  std::to_string(v.day) + " " + std::to_string(v.hour) + ":" +
                                  std::to_string(v.minute);
        EXPECT_EQ(systime::validate_date(f), c.date_ok) << where;
        EXPECT_EQ(systime::validate_time(f), c.time_ok) << where;
        EXPECT_EQ(systime::validate_datetime(f), c.date_ok && c.time_ok) << where;
    }
    // An interval checks no hour.
    EXPECT_TRUE(systime::validate_interval(dt{0, 0, 0, 0, 30000, 59, 59, 999}));
    EXPECT_FALSE(systime::validate_interval(dt{0, 0, 0, 0, 1, 60, 0, 0}));
    EXPECT_TRUE(systime::is_leap_year(-4));
    // A century has to be divisible by 400, below zero as well.
    EXPECT_FALSE(systime::is_leap_year(-100));
}

TEST(SystimeCompare, FieldsZonesAndFractions)
{
    const dt a{2024, 1, 0, 1, 0, 0, 0, 0};
    dt other_weekday = a;
    other_weekday.day_of_week = 3;
    EXPECT_EQ(ORVA::Compare(a, other_weekday), 0);
    EXPECT_GT(ORVA::Compare(a, dt{2023, 12, 0, 31, 0, 0, 0, 0}), 0);
    EXPECT_LT(ORVA::Compare(dt{2024, 1, 0, 1, 0, 0, 0, 5}, dt{2024, 1, 0, 1, 0, 0, 0, 6}), 0);

    const dtEx tokyo{a, 0, -32400000};
    const dtEx utc_time{a, 0, 0};
    EXPECT_LT(ORVA::Compare(tokyo, utc_time), 0);
    // With equal fields and fractions the result is the difference of the zones: midnight in Tokyo
    // comes nine hours before midnight in UTC, so it is the smaller.
    EXPECT_EQ(ORVA::Compare(tokyo, utc_time), -32400000);
    EXPECT_GT(ORVA::Compare(dtEx{a, 0.5, 0}, dtEx{a, 0.25, 0}), 0);
    EXPECT_LT(ORVA::Compare(dtEx{a, 0.25, 0}, dtEx{a, 0.5, 0}), 0);
    EXPECT_EQ(ORVA::Compare(dtEx{a, 0.5, 7}, dtEx{a, 0.5, 7}), 0);
    // The fields decide before the zone.
    EXPECT_GT(ORVA::Compare(dtEx{dt{2024, 1, 0, 2, 0, 0, 0, 0}, 0, -32400000}, utc_time), 0);
}

} // namespace
