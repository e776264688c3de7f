// The file-time clock, its replacement by tests, and the standard-time bias from TZ.
#include <platform/clock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

uint64_t fixed_clock()
{
    return 42;
}

TEST(PlatformClock, FileTimeOfPosixTimes)
{
    // A file time counts 100 ns units from 1601; 1970 lies 11644473600 seconds later, times
    // 10000000 units a second.
    EXPECT_EQ(platform::file_time_from_unix(0, 0), 116444736000000000ull);
    // The negative seconds cancel that offset exactly, and 199 ns hold just one whole unit, the
    // rest being cut off.
    EXPECT_EQ(platform::file_time_from_unix(-11644473600LL, 199), 1u);
    const platform::FILETIME ft = platform::make_file_time(0x0123456789ABCDEFull);
    EXPECT_EQ(ft.dwLowDateTime, 0x89ABCDEFu);
    EXPECT_EQ(ft.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(platform::file_time_count(ft), 0x0123456789ABCDEFull);
}

TEST(PlatformClock, ReadsTheSystemClockUnlessReplaced)
{
    const uint64_t before = platform::file_time_from_unix(std::time(nullptr), 0);
    const uint64_t now = platform::current_file_time();
    EXPECT_GE(now, before);
    // The margin is 1200000000 units, or 120 seconds, so a slow machine still passes while a wrong
    // epoch or unit does not.
    EXPECT_LT(now, before + 20000000ull * 60);

    EXPECT_EQ(platform::set_file_time_source(&fixed_clock), nullptr);
    EXPECT_EQ(platform::current_file_time(), 42u);
    EXPECT_EQ(platform::file_time_count(platform::get_system_time_as_file_time()), 42u);
    // Setting a source returns the one it replaces, and null stands for the system clock, which is
    // put back here.
    EXPECT_EQ(platform::set_file_time_source(nullptr), &fixed_clock);
    EXPECT_GE(platform::current_file_time(), before);
}

TEST(PlatformClock, StandardTimeBiasIgnoresDaylightSaving)
{
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> saved;
    if (const char *tz = std::getenv("TZ"))
        saved = tz;
    struct zone_case
    {
        const char *tz;
        int64_t bias_ms;
    };
    // POSIX zones count positive to the west, as the bias does: JST-9 gives -9 * 3600000 =
    // -32400000. The CET and NST rows name a summer zone that must not shift the result.
    for (const zone_case c :
         {zone_case{"JST-9", -32400000}, zone_case{"CET-1CEST,M3.5.0,M10.5.0/3", -3600000},
          zone_case{"NST+3:30NDT", 12600000}, zone_case{"UTC0", 0}})
    {
        setenv("TZ", c.tz, 1);
        // No row expects 1, so the UTC0 row shows that a zero is really written.
        int64_t bias = 1;
        EXPECT_TRUE(platform::standard_time_bias(bias)) << c.tz;
        EXPECT_EQ(bias, c.bias_ms) << c.tz;
    }
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
