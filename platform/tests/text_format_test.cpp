#include <platform/codepage.h>
#include <platform/text_format.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::wstring wformat(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    wchar_t buffer[512];
    const int n = platform::vformat_text(buffer, 512, format, args);
    va_end(args);
    return n < 0 ? L"<refused>" : std::wstring(buffer, static_cast<size_t>(n));
}

std::string nformat(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[512];
    const int n = platform::vformat_text(buffer, 512, format, args);
    va_end(args);
    return n < 0 ? "<refused>" : std::string(buffer, static_cast<size_t>(n));
}
} // namespace

TEST(TextFormat, WideDialectConvertsEachArgumentByItsConversion)
{
    EXPECT_EQ(wformat(L"%s|%S|%c|%I64d|%Iu|%ld|%08x|%.*g", L"日本", "ab", L'é', INT64_MIN, SIZE_MAX,
                      int32_t(-1), 255, 15, 0.1),
              L"日本|ab|é|-9223372036854775808|18446744073709551615|-1|000000ff|0.1");
}

TEST(TextFormat, NarrowDialectEncodesWideArgumentsToTheAnsiCodePage)
{
    const std::string s = nformat("%s|%S|%Id", "ab", L"浸水", ptrdiff_t(-5));
    const std::string expected = "\x61\x62\x7C\x90\x5A\x90\x85\x7C\x2D\x35";
    EXPECT_EQ(s, expected);
}

TEST(TextFormat, SizePrefixesAndExplicitWidths)
{
    EXPECT_EQ(wformat(L"%ls|%hs|%ws|%lc|%hc|%C", L"w", "n", L"x", L'y', 'z', 'q'), L"w|n|x|y|z|q");
    EXPECT_EQ(nformat("%ls|%hs|%C|%c", L"w", "n", L'é', 'c'), "w|n|\x3f|c"); // é has no CP932 form
    EXPECT_EQ(wformat(L"%I32d|%I64x|%I64X|%lld|%lu|%hd|%hhu", -7, 0xABCDEF012345ull, 0xABCDEF012345ull, -1ll,
                      4294967295u, 70000, 300),
              L"-7|abcdef012345|ABCDEF012345|-1|4294967295|4464|44");
    EXPECT_EQ(wformat(L"%lf|%5.2f|%-6d|%+d|%e", 1.5, 3.14159, 42, 5, 1e10),
              L"1.500000| 3.14|42    |+5|1.000000e+10");
    EXPECT_EQ(wformat(L"[%5s][%-5s][%.2s][%*d][%%]", L"ab", L"ab", L"abcdef", -4, 7),
              L"[   ab][ab   ][ab][7   ][%]");
    EXPECT_EQ(wformat(L"%s", static_cast<const wchar_t *>(nullptr)), L"(null)");
}

TEST(TextFormat, RefusesConversionsThatWriteOrAreUnknown)
{
    int count = 0;
    EXPECT_EQ(wformat(L"ab%n", &count), L"<refused>");
    EXPECT_EQ(nformat("ab%n", &count), "<refused>");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(wformat(L"%k"), L"<refused>");
    EXPECT_EQ(wformat(L"trailing %"), L"<refused>");
}

TEST(TextFormat, BoundedOutputCountsTheWholeText)
{
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(platform::format_text(small, 4, L"%d-%s", 12345, L"ab"), 8);
    EXPECT_EQ(std::wstring(small), L"123");
    EXPECT_EQ(platform::format_text(static_cast<wchar_t *>(nullptr), 0, L"%d", 12345), 5);
    char wide_number[3];
    EXPECT_EQ(platform::format_text(wide_number, 3, "%300d", 1), 300);
    EXPECT_EQ(std::string(wide_number), "  ");
}

TEST(TextScan, ReadsTheDialectIntoFixedWidthTargets)
{
    int32_t a = 0, b = 0;
    EXPECT_EQ(platform::scan_text(L" 1 ,2", L"%ld , %ld", &a, &b), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    int64_t big = 0;
    EXPECT_EQ(platform::scan_text(L"-9223372036854775808", L"%I64d", &big), 1);
    EXPECT_EQ(big, INT64_MIN);

    uint32_t u = 0;
    double d = 0;
    wchar_t word[8] = {};
    EXPECT_EQ(platform::scan_text(L"4294967295 2.5 名前", L"%lu %lf %7s", &u, &d, word), 3);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(std::wstring(word), L"名前");

    char name[8] = {};
    int32_t n = 0;
    EXPECT_EQ(platform::scan_text("id=17 abc", "id=%ld %7s", &n, name), 2);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(std::string(name), "abc");
}

TEST(TextScan, RefusesWritingCountsAndReportsEmptyInput)
{
    int count = 0;
    int32_t v = 0;
    EXPECT_EQ(platform::scan_text(L"5", L"%ld%n", &v, &count), EOF);
    EXPECT_EQ(platform::scan_text(L"", L"%ld", &v), EOF);
    EXPECT_EQ(platform::scan_text(L"x", L"%ld", &v), 0);
    EXPECT_EQ(platform::scan_text(L"a%c", L"a%%c"), 0);
}

// Targets of the other width are converted through the ANSI code page (932 here), as formatting
// converts its arguments; a width bounds the units the target receives.
TEST(TextScan, OtherWidthTargetsGoThroughTheAnsiCodePage)
{
    char narrow[8] = {};
    int32_t n = 0;
    EXPECT_EQ(platform::scan_text(L"浸水 7", L"%S %ld", narrow, &n), 2);
    EXPECT_EQ(std::string(narrow), "\x90\x5A\x90\x85");
    EXPECT_EQ(n, 7);

    // A width counts the bytes of a narrow target; a character that would not fit stays in the input.
    char cut[4] = {};
    wchar_t rest[4] = {};
    EXPECT_EQ(platform::scan_text(L"a浸水", L"%3S%s", cut, rest), 2);
    EXPECT_EQ(std::string(cut), "a\x90\x5A");
    EXPECT_EQ(std::wstring(rest), L"水");

    wchar_t wide[8] = {};
    EXPECT_EQ(platform::scan_text("\x90\x5A\x90\x85 x", "%S", wide), 1);
    EXPECT_EQ(std::wstring(wide), L"浸水");
    wchar_t set[8] = {};
    EXPECT_EQ(platform::scan_text("\x93\xfa\x96\x7b,", "%l[^,]", set), 1);
    EXPECT_EQ(std::wstring(set), L"日本");

    EXPECT_EQ(platform::scan_text(L"", L"%S", narrow), EOF);
    EXPECT_EQ(platform::scan_text(L"x", L"y%S", narrow), 0);
}

namespace
{
struct counted_case
{
    const wchar_t *format;
    std::vector<platform::format_arg> args;
    const wchar_t *expected;
    size_t unmatched;
};
} // namespace

TEST(TextFormat, CountedFormWritesConversionsWithoutTheirArgumentLiterally)
{
    const std::wstring owned = L"owned";
    const counted_case cases[] = {
        {L"%d points", {5}, L"5 points", 0},
        {L"%d of %d", {5}, L"5 of %d", 1},
        {L"%s and %-8.3f|", {L"wide", 2.5}, L"wide and 2.500   |", 0},
        {L"%s|%S|%hs", {"narrow", L"w", owned}, L"narrow|w|owned", 0},
        {L"%d", {L"text"}, L"%d", 1},
        {L"%s", {42}, L"%s", 1},
        {L"%p", {7}, L"%p", 1},
        {L"%f|%c|%d", {3, 65, 'B'}, L"3.000000|A|66", 0},
        {L"%I64d|%hhu|%x", {INT64_MIN, 300, uint64_t(0x1FFFFFFFFull)}, L"-9223372036854775808|44|ffffffff", 0},
        {L"[%*d][%.*s]", {5, 7}, L"[    7][%.*s]", 1},
        {L"%%|%lc|%u", {L'é', -1}, L"%|é|4294967295", 0},
        {L"no conversions", {1, 2}, L"no conversions", 0},
        {L"%s %s %s", {}, L"%s %s %s", 3},
    };
    for (const counted_case &c : cases)
    {
        wchar_t buffer[64];
        size_t unmatched = 99;
        const int n = platform::format_text_counted(buffer, 64, c.format, c.args.data(), c.args.size(), &unmatched);
        ASSERT_GE(n, 0) << c.format;
        EXPECT_EQ(std::wstring(buffer, static_cast<size_t>(n)), c.expected) << c.format;
        EXPECT_EQ(unmatched, c.unmatched) << c.format;
    }
}

TEST(TextFormat, CountedFormRefusesWhatTheVariableFormRefuses)
{
    const platform::format_arg args[] = {1};
    wchar_t buffer[16];
    EXPECT_EQ(platform::format_text_counted(buffer, 16, L"%n", args, 1), -1);
    EXPECT_EQ(platform::format_text_counted(buffer, 16, L"%q", args, 0), -1);
    EXPECT_EQ(platform::format_text_counted(buffer, 16, L"50%", args, 1), -1);
    EXPECT_EQ(platform::format_text_counted(buffer, 16, nullptr, args, 1), -1);
    // A null array reads as no arguments.
    EXPECT_EQ(platform::format_text_counted(buffer, 16, L"%d", nullptr, 3), 2);
    EXPECT_EQ(std::wstring(buffer), L"%d");

    char narrow[16];
    const platform::format_arg texts[] = {L"ab", 3};
    EXPECT_EQ(platform::format_text_counted(narrow, 16, "%s-%d-%d", texts, 2), 7);
    EXPECT_EQ(std::string(narrow), "ab-3-%d");

    // Longer than the stack buffer of the string form.
    std::wstring out;
    const std::wstring big(700, L'x');
    const platform::format_arg one[] = {big};
    size_t unmatched = 0;
    ASSERT_TRUE(platform::format_string_counted(out, L"<%s>%d", one, 1, &unmatched));
    EXPECT_EQ(out, L"<" + big + L">%d");
    EXPECT_EQ(unmatched, 1u);
}
