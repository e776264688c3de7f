#include <orva/text_scan.h>

#include <orva/geometry/values.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace ORVA;

std::wstring widen(const char *text)
{
    return std::wstring(text, text + std::strlen(text));
}

// Runs one text through both widths; a failing call must leave the variable as it was.
template <class T> void expect_number(const char *text, std::optional<T> expected, int radix = 10)
{
    SCOPED_TRACE(testing::Message() << '"' << text << "\" as " << typeid(T).name() << " radix " << radix);
    const T sentinel = T(3);
    T narrow = sentinel;
    T wide = sentinel;
    const bool narrow_ok = parse_number(text, narrow, radix);
    const bool wide_ok = parse_number(widen(text).c_str(), wide, radix);
    EXPECT_EQ(narrow_ok, expected.has_value());
    EXPECT_EQ(wide_ok, expected.has_value());
    EXPECT_EQ(narrow, expected.value_or(sentinel));
    EXPECT_EQ(wide, expected.value_or(sentinel));
}

TEST(ParseNumber, RangesOfEachRow)
{
    expect_number<unsigned short>("-0", {});
    expect_number<unsigned short>("+7", 7);
    expect_number<unsigned short>("65535", 65535);
    expect_number<unsigned short>("65536", {});
    expect_number<signed char>("-128", -128);
    expect_number<signed char>("128", {});
    expect_number<char>("127", 127);
    expect_number<char>("-129", {});
    expect_number<unsigned char>("255", 255);
    expect_number<unsigned char>("-1", {});
    expect_number<short>("-32768", -32768);
    expect_number<short>("32768", {});
    expect_number<int>("2147483647", 2147483647);
    expect_number<int>("2147483648", {});
    expect_number<int>("-2147483648", std::numeric_limits<int>::min());
    expect_number<int>("-2147483649", {});
    expect_number<unsigned int>("4294967295", 4294967295u);
    expect_number<unsigned int>("4294967296", {});
    expect_number<unsigned int>("-1", {});
    // Linux's long is 64 bits and takes the 64-bit row, so a 64-bit variable is never cut.
    expect_number<long>("4294967296", 4294967296L);
    expect_number<long long>("-9223372036854775808", std::numeric_limits<long long>::min());
    expect_number<long long>("9223372036854775808", {});
    expect_number<unsigned long long>("18446744073709551615", std::numeric_limits<unsigned long long>::max());
    expect_number<unsigned long long>("18446744073709551616", {});
    expect_number<unsigned long long>("-1", {});
    expect_number<unsigned long>("+1", 1ul);
}

TEST(ParseNumber, RealsFollowTheCLibrary)
{
    expect_number<double>("1e400", {});
    expect_number<double>("1e39", 1e39);
    expect_number<float>("1e39", {});
    expect_number<double>("0x1p4", 16.0);
    expect_number<double>("-2.5e-3", -2.5e-3);
    expect_number<float>("0.1", 0.1f);
    expect_number<float>("inf", {});
    expect_number<float>("nan", {});
    expect_number<double>("inf", std::numeric_limits<double>::infinity());
    double nan_value = 0;
    EXPECT_TRUE(parse_number(L"nan", nan_value));
    EXPECT_TRUE(std::isnan(nan_value));
}

TEST(ParseNumber, RadixAsTheCLibrary)
{
    expect_number<int>("0x1F", 31, 0);
    expect_number<int>("017", 15, 0);
    expect_number<unsigned char>("ff", 255, 16);
    expect_number<unsigned char>("100", {}, 16);
    expect_number<int>("0x", {}, 10);
    expect_number<int>("z", 35, 36);
    expect_number<int>("5", {}, 1);
}

template <class T> class ParseNumberEveryType : public testing::Test
{
};
using AllNumberTypes =
    testing::Types<char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                   unsigned long, long long, unsigned long long, float, double>;
TYPED_TEST_SUITE(ParseNumberEveryType, AllNumberTypes);

TYPED_TEST(ParseNumberEveryType, WhiteSpaceAndTrailingText)
{
    expect_number<TypeParam>(" \t42\r\n", TypeParam(42));
    expect_number<TypeParam>("\v\f42 ", TypeParam(42));
    for (const char *bad : {"42,", "", "   ", "12 3", "12abc", "- 1", "+"})
        expect_number<TypeParam>(bad, {});
    TypeParam v = TypeParam(3);
    EXPECT_FALSE(parse_number(static_cast<const char *>(nullptr), v));
    EXPECT_FALSE(parse_number(static_cast<const wchar_t *>(nullptr), v));
    // Only ASCII white space counts: the C library would skip U+3000 and U+00A0 in its own class.
    EXPECT_FALSE(parse_number(L"\u30004", v));
    EXPECT_FALSE(parse_number(L"\u00A04", v));
    EXPECT_FALSE(parse_number(L"4\u3000", v));
    EXPECT_EQ(v, TypeParam(3));
    // Kernel strings pass as texts of their width.
    EXPECT_TRUE(parse_number(CStringT<wchar_t>(L" 9 "), v));
    EXPECT_TRUE(parse_number(CStringT<char>("8"), v, 16));
    EXPECT_EQ(v, TypeParam(8));
}

TEST(ParsePoint, WhiteSpaceSeparatesTheCoordinates)
{
    point_2<double> d{7, 7};
    EXPECT_TRUE(parse_point(" 1.5 2.5 ", d));
    EXPECT_EQ(d.x, 1.5);
    EXPECT_EQ(d.y, 2.5);
    point_2<float> f{7, 7};
    EXPECT_TRUE(parse_point(L"1.5\t-2", f));
    EXPECT_EQ(f.x, 1.5f);
    EXPECT_EQ(f.y, -2.0f);
    for (const char *bad : {"1.5,2.5", "1.5", "1 2 3", "", "1e400 0", "x 1"})
    {
        point_2<double> p{7, 7};
        EXPECT_FALSE(parse_point(bad, p)) << bad;
        EXPECT_FALSE(parse_point(widen(bad).c_str(), p)) << bad;
        EXPECT_EQ(p.x, 7);
        EXPECT_EQ(p.y, 7);
    }
    point_2<float> big{7, 7};
    EXPECT_FALSE(parse_point("1 1e39", big));
    EXPECT_EQ(big.y, 7.0f);
    EXPECT_FALSE(parse_point(static_cast<const char *>(nullptr), d));
}

struct FastRealCase
{
    const char *text;
    double value;
    size_t end;
};

constexpr FastRealCase kFastReals[] = {
    {"12.5e3x", 12500.0, 6}, {"1e", 1.0, 1}, {"1e 2", 100.0, 4},     {"-.5", -0.5, 3},
    {".", 0.0, 0},           {"", 0.0, 0},   {" 5", 0.0, 0},         {"5.", 5.0, 2},
    {"1e+", 1.0, 1},         {"-", 0.0, 0},  {"+3E-1", 3 * 1e-1, 5}, // scaled by multiplying with the table's
                                                                     // 1e-1, not by dividing {"42abc", 42.0,
                                                                     // 2}, {"2e20", 2e20, 4}, {"7E+0", 7.0,
                                                                     // 4},
};

TEST(FastReader, ReadsTheKernelDecimalForm)
{
    for (const FastRealCase &c : kFastReals)
    {
        SCOPED_TRACE(c.text);
        const char *end = nullptr;
        EXPECT_EQ(xstrtod(c.text, &end), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end);
        const std::wstring w = widen(c.text);
        const wchar_t *wend = nullptr;
        EXPECT_EQ(xstrtod(w.c_str(), &wend), c.value);
        EXPECT_EQ(static_cast<size_t>(wend - w.c_str()), c.end);
    }
    EXPECT_EQ(xstrtod("1"), 1.0);
}

TEST(FastReader, LargeExponentsGoThroughPow)
{
    EXPECT_DOUBLE_EQ(xstrtod("3e25"), 3e25);
    EXPECT_DOUBLE_EQ(xstrtod("3e-25"), 3e-25);
    errno = 0;
    EXPECT_TRUE(std::isinf(xstrtod("1e400")));
    EXPECT_EQ(errno, ERANGE);
    // An exponent beyond 32 bits wraps instead of overflowing; it stays finite or infinite but
    // never undefined.
    (void)xstrtod("1e99999999999999");
    double v = 0;
    EXPECT_FALSE(xparse_number("1e400", v));
    EXPECT_TRUE(xparse_number("  -2.5e1 \n", v));
    EXPECT_EQ(v, -25.0);
    double kept = 9;
    for (const char *bad : {"", " ", "1x", "1 2", ".", "e5"})
        EXPECT_FALSE(xparse_number(bad, kept)) << bad;
    EXPECT_EQ(kept, 9);
}

TEST(FastReader, IntegerWrapsAt32Bits)
{
    const char *text = "  -12x";
    const char *end = nullptr;
    EXPECT_EQ(xstrtol(text, &end), -12);
    EXPECT_EQ(end, text + 5);
    const wchar_t *wtext = L"x";
    const wchar_t *wend = nullptr;
    EXPECT_EQ(xstrtol(wtext, &wend), 0);
    EXPECT_EQ(wend, wtext);
    const char *blank = "   -";
    EXPECT_EQ(xstrtol(blank, &end), 0);
    EXPECT_EQ(end, blank);
    EXPECT_EQ(xstrtol("2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(xstrtol("+4294967297"), 1);
}

TEST(CountedFields, NeverReadPastTheLength)
{
    EXPECT_EQ(natoi("  -  42", 7), -42);
    EXPECT_EQ(natoi(L"12345", 3), 123);
    EXPECT_EQ(natoi("   ", 3), 0);
    EXPECT_EQ(natoi(L"\u30005", 2), 0);
    EXPECT_EQ(natoi("+8", 2), 8);
    EXPECT_EQ(natoui(" 77x", 4), 77u);
    EXPECT_EQ(natoui(L"-5", 2), 0u);

    // Fields cut out of a record are not terminated: only the given characters may be read.
    const std::vector<char> field = {'4', '2'};
    EXPECT_EQ(natoi(field.data(), 2), 42);
    EXPECT_EQ(natoui(field.data(), 2), 42u);
    EXPECT_DOUBLE_EQ(natof(field.data(), 2), 42.0);
    unsigned u = 9;
    EXPECT_TRUE(natoui(field.data(), 2, u));
    EXPECT_EQ(u, 42u);

    u = 9;
    EXPECT_FALSE(natoui("12a4", 4, u));
    EXPECT_EQ(u, 12u);
    EXPECT_TRUE(natoui(L"", 0, u));
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(natoui(" 1", 2, u));
    EXPECT_EQ(u, 0u);

    int i = 9;
    EXPECT_TRUE(natoi(L"-12", 3, i));
    EXPECT_EQ(i, -12);
    EXPECT_FALSE(natoi(L"", 0, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(natoi(L"-", 1, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(natoi(L"+5x", 3, i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(natoi(L"- 5", 3, i));
}

TEST(CountedFields, RealsReadAtMost4095Characters)
{
    // 4094 blanks, then "12": only the "1" lies within the first 4095 characters.
    std::string text(4094, ' ');
    text += "12";
    text.resize(10000, '3');
    EXPECT_EQ(natof(text.c_str(), 10000), 1.0);
    EXPECT_EQ(natof(text.c_str(), 4294967295u), 1.0);
    EXPECT_EQ(natof(text.c_str(), 4096), 1.0);
    const std::wstring wide(text.begin(), text.end());
    EXPECT_EQ(natof(wide.c_str(), 10000), 1.0);
    EXPECT_EQ(natof("2.5e1xyz", 100), 25.0);
    EXPECT_EQ(natof("2.5e1", 3), 2.5);
    EXPECT_EQ(natof(L"\u30002", 2), 0.0);
    EXPECT_EQ(natof("abc", 3), 0.0);
}

struct OrderCase
{
    const wchar_t *a;
    const wchar_t *b;
    int expected;
};

constexpr OrderCase kNaturalOrder[] = {
    {L"file9", L"file10", -1}, {L"a2", L"a10", -1},    {L"a10", L"b1", -1},  {L"x", L"x1", -1},
    {L"A", L"a", -1},          {L"007", L"7", 1},      {L"abc", L"abd", -1}, {L"x10", L"x9", 1},
    {L"abc", L"abc", 0},       {L"a12b", L"a12c", -1}, {L"", L"", 0},        {L"", L"a", -1},
    {L"v1.10", L"v1.9", 1},    {L"a1", L"a01", -1},
};

TEST(NaturalOrder, DigitRunsCompareByLengthFirst)
{
    for (const OrderCase &c : kNaturalOrder)
    {
        EXPECT_EQ(compare_as_number(c.a, c.b), c.expected) << "a=" << testing::PrintToString(c.a);
        EXPECT_EQ(compare_as_number(c.b, c.a), -c.expected) << "a=" << testing::PrintToString(c.b);
    }
    EXPECT_EQ(count_digits(L"123abc"), 3u);
    EXPECT_EQ(count_digits(L"\u0661"), 0u);
}

TEST(WideCompare, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(wmemicmp(L"abc", L"ABC", 3), 0);
    EXPECT_EQ(wmemicmp(L"a", L"b", 1), L'A' - L'B');
    EXPECT_NE(wmemicmp(L"\u00e9", L"\u00c9", 1), 0);
    // The terminator is not an end: the count is.
    const wchar_t a[] = {L'a', 0, L'b'};
    const wchar_t b[] = {L'A', 0, L'c'};
    EXPECT_EQ(wmemicmp(a, b, 3), L'B' - L'C');
    EXPECT_EQ(wmemicmp(a, b, 2), 0);
}

TEST(BoundedCopies, BsdSemantics)
{
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(ORVA::strlcpy(buffer, "hello", 4), 5u);
    EXPECT_STREQ(buffer, "hel");
    char untouched[4] = "abc";
    EXPECT_EQ(ORVA::strlcpy(untouched, "hello", 0), 5u);
    EXPECT_STREQ(untouched, "abc");

    char cat[8] = "abc";
    EXPECT_EQ(ORVA::strlcat(cat, "defgh", 8), 8u);
    EXPECT_STREQ(cat, "abcdefg");
    // No terminator within size: nothing is written.
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ORVA::strlcat(full, "xy", 4), 6u);
    EXPECT_EQ(std::memcmp(full, "abcd", 4), 0);

    wchar_t wide[6] = L"ab";
    EXPECT_EQ(wcslcat(wide, L"cdefg", 6), 7u);
    EXPECT_STREQ(wide, L"abcde");
    EXPECT_EQ(wcslcpy(wide, L"xy", 6), 2u);
    EXPECT_STREQ(wide, L"xy");

    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(strllen(unterminated, 3), 3u);
    EXPECT_EQ(strllen("ab", 10), 2u);
    EXPECT_EQ(wcsllen(L"abcdef", 4), 4u);
}

TEST(WhiteSpace, SkipAndTrim)
{
    const char *text = "ab  ";
    EXPECT_EQ(rskip_white(text), text + 2);
    const char *plain = "ab";
    EXPECT_EQ(rskip_white(plain), plain + 2);
    const wchar_t *wide = L" a\t\n";
    EXPECT_EQ(rskip_white(wide), wide + 2);
    const wchar_t *ideographic = L"a\u3000";
    EXPECT_EQ(rskip_white(ideographic), ideographic + 2);

    // A double-byte character never hides white space: its trail byte is never a blank, and a
    // blank after a lead byte is still a blank. UTF-8 text gives the same answer.
    const char *sjis = "\x81\x40 ";
    EXPECT_EQ(rskip_white(sjis), sjis + 2);
    const char *lead_then_blank = "a\x82 ";
    EXPECT_EQ(rskip_white(lead_then_blank), lead_then_blank + 2);
    const char *utf8 = "\xE3\x81\x82 \t";
    EXPECT_EQ(rskip_white(utf8), utf8 + 3);

    char blanks[] = "  ";
    EXPECT_STREQ(erase_trailing_spaces(blanks), "");
    wchar_t words[] = L"a b \r\n";
    EXPECT_STREQ(erase_trailing_spaces(words), L"a b");
    CStringT<wchar_t> s(L"value \t");
    EXPECT_STREQ(erase_trailing_spaces(s).GetString(), L"value");
    EXPECT_EQ(s.GetLength(), 5);

    const char *lead = " \t\r\n\v\fx";
    EXPECT_EQ(skip_white(lead), lead + 6);
    const char row[3] = {' ', ' ', ' '};
    EXPECT_EQ(skip_white(row, row + 3), row + 3);
    const wchar_t *words2 = L"ab c";
    EXPECT_EQ(skip_non_white(words2), words2 + 2);
    EXPECT_EQ(skip_non_white(words2, words2 + 1), words2 + 1);
    EXPECT_EQ(*skip_white(L"\u3000"), L'\u3000');
}

TEST(Digits, ValueOfACharacterAndCountedRadixRead)
{
    constexpr std::pair<int, int> kDigits[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35}, {'a', 10},
                                               {'z', 35}, {'@', 36}, {'[', 36}, {'`', 36}, {0, 36}};
    for (auto [c, v] : kDigits)
        EXPECT_EQ(digit_char(c), v) << c;

    uint32_t value = 7;
    EXPECT_TRUE(strtoulong(L"ff", 2, &value, 16));
    EXPECT_EQ(value, 255u);
    EXPECT_FALSE(strtoulong(L"1g", 2, &value, 16));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(strtoulong(L"", 0, &value, 10));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(strtoulong(L"100000001", 9, &value, 16));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(strtoulong(L"12345", 2, &value, 10));
    EXPECT_EQ(value, 12u);
}

} // namespace
