// Window and control utilities: time texts, dots-per-inch scaling, formatted strings and the
// small members of shared classes.
#include <orva/ui/text_utils.h>
#include <orva/ui/view_resources.h>

#include <orva/geodata/intrusive_ptr.h>
#include <orva/path_conf.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include <string>

namespace ORVA
{
namespace
{
// The library's English texts, loaded once for the process.
void utilities_english_texts()
{
    // The static local runs the loader on the first call only and keeps its result. The check sits
    // outside it, so a failed load is reported for each test that asks; ASSERT_TRUE leaves just
    // this function, and the calling test goes on.
    static const bool loaded = []
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

TEST(WindowUtilities, TimeTextsHaveAPartPerNonZeroField)
{
    utilities_english_texts();
    const struct
    {
        // Milliseconds become a fraction without trailing zeros: 250 gives 5.25 and 5 gives 5.005.
        // Zero still shows as 5.0, and -1 means no fraction at all. With zero seconds the
        // milliseconds are dropped, so 500 alone gives an empty text.
        int h, m, s, ms;
        const wchar_t *text;
    } cases[] = {
        {1, 0, 5, 250, L"1 h 5.25 s"}, {0, 0, 5, 5, L"5.005 s"}, {0, 0, 0, 500, L""},
        {0, 0, 5, 0, L"5.0 s"},        {0, 0, 5, 500, L"5.5 s"}, {2, 3, 4, -1, L"2 h 3 min 4 s"},
        {0, 7, 0, 120, L"7 min"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(to_time_string(c.h, c.m, c.s, c.ms).GetString(), c.text)
            << c.h << ' ' << c.s << ' ' << c.ms;
    // 3723040 ms is 3600000 + 120000 + 3000 + 40: one hour, two minutes, 3 seconds and a fraction
    // of .04.
    EXPECT_STREQ(to_time_string(std::chrono::milliseconds(3723040)).GetString(), L"1 h 2 min 3.04 s");
    EXPECT_STREQ(to_time_string(std::chrono::milliseconds(59999)).GetString(), L"59.999 s");

    // A point in time gives its local clock time, whole seconds only; a time without a local
    // form gives -1 for each field.
    const char *zone = std::getenv("TZ");
    // The value is copied because setenv may overwrite the storage getenv points to; afterwards
    // zone is only compared with null.
    const std::string kept = zone != nullptr ? zone : "";
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    EXPECT_STREQ(to_time_string(CTime(1797490800 + 125)).GetString(), L"16 h 2 min 5 s"); // 07:02:05 UTC
    // Seven hours earlier is midnight UTC, 9:00 in this zone; the zero minutes and seconds leave
    // no part.
    EXPECT_STREQ(to_time_string(CTime(1797490800 - 7 * 3600)).GetString(), L"9 h");
    EXPECT_STREQ(to_time_string(CTime(std::numeric_limits<std::time_t>::max())).GetString(), L"-1 h -1 min -1 s");
    // The zone belongs to the whole process, so later tests depend on its being put back,
    // including the case where it was not set.
    if (zone != nullptr)
        ::setenv("TZ", kept.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(WindowUtilities, ScalingByDotsPerInchRoundsHalfUp)
{
    const struct
    {
        // The base is 96 dpi: 10 at 120 is 12.5 and becomes 13, 1 at 144 is 1.5 and becomes 2.
        int value, dpi, scaled;
    } cases[] = {{10, 144, 15}, {10, 120, 13}, {10, 96, 10}, {0, 144, 0}, {1, 144, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(ScaleDPI(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    const platform::SIZE size = ScaleDPI(platform::SIZE{10, 20}, 120);
    EXPECT_EQ(size.cx, 13);
    EXPECT_EQ(size.cy, 25);
    // Width and height are scaled, not right and bottom: 5..16 is 11 wide, 14 at 120 dpi.
    const platform::RECT rect = ScaleDPI(platform::RECT{5, 5, 16, 16}, 120);
    // The corner 5 scales to 6.25 and rounds to 6; the width 11 scales to 13.75 and rounds to 14.
    EXPECT_EQ(rect.left, 6);
    EXPECT_EQ(rect.right, 6 + 14);
    EXPECT_EQ(rect.bottom, 6 + 14);
}

TEST(SharedInlineMembers, PrintfStringFormatsWithTheKernelsDialect)
{
    // In this dialect %s in a wide format takes a wide string and %S a narrow one.
    EXPECT_STREQ(PrintfString(L"%s=%d %S", L"zone", 9, "JGD").GetString(), L"zone=9 JGD");
    EXPECT_STREQ(PrintfString(L"plain").GetString(), L"plain");
}

struct utilities_counted : reference_counter_impl<utilities_counted>
{
    explicit utilities_counted(bool uncounted) : reference_counter_impl(uncounted) {}
    utilities_counted() = default;
    virtual ~utilities_counted() { ++destroyed; }
    using reference_counter_impl::delete_self;
    static inline int destroyed = 0;
};

TEST(SharedInlineMembers, ReferenceCountsStartAtZeroOrAreNeverCounted)
{
    // This object is on the stack, so it is never handed to an intrusive_ptr, whose release would
    // delete it.
    utilities_counted plain;
    EXPECT_EQ(plain.get_ref_count(), 0);
    utilities_counted fixed(true);
    EXPECT_EQ(fixed.get_ref_count(), -1);
    {
        // A count of -1 stays put when the pointer takes and releases the object, so the stack
        // object is not deleted.
        intrusive_ptr<utilities_counted> held(&fixed);
        EXPECT_EQ(fixed.get_ref_count(), -1);
    }
    // The counter is shared by all objects of the type. Both locals are still alive, so the 1
    // below comes from delete_self alone.
    utilities_counted::destroyed = 0;
    (new utilities_counted)->delete_self();
    EXPECT_EQ(utilities_counted::destroyed, 1);
}
} // namespace
} // namespace ORVA
