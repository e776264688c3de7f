/*
 * Tests the conversions between numbers or GUIDs and text, and the helpers that count digits and
 * bits. Expected texts are exact, so rounding, signs, units and trailing zeros are all fixed here.
 * Where a function writes into the caller's buffer, the tests either size it to the last character
 * or fill it with marks first, so that a write outside the result shows.
 */
#include <orva/number_format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

namespace
{

using namespace ORVA;

TEST(FormatComma, RightAlignedInTheCallersBuffer)
{
    // The text takes 13 characters and the terminator one, so the result fills the buffer and
    // begins at its start.
    char buffer[14];
    char *text = format_comma(std::numeric_limits<unsigned int>::max(), buffer, sizeof buffer);
    EXPECT_EQ(text, buffer);
    EXPECT_STREQ(text, "4,294,967,295");

    wchar_t wide[15];
    // The smallest int has no positive counterpart in its type, so the sign needs care here. The
    // size counts characters, not bytes: 14 and the terminator.
    wchar_t *wtext = format_comma(std::numeric_limits<int>::min(), wide, 15);
    EXPECT_EQ(wtext, wide);
    EXPECT_STREQ(wtext, L"-2,147,483,648");

    struct Case
    {
        int value;
        const char *text;
    };
    constexpr Case kCases[] = {
        {0, "0"},           {999, "999"}, {1000, "1,000"}, {-999, "-999"}, {-1234567, "-1,234,567"},
        {100000, "100,000"}};
    for (const Case &c : kCases)
    {
        // The characters before the result are left as they were.
        char wide_buffer[20];
        std::memset(wide_buffer, 'x', sizeof wide_buffer);
        // The text starts at the returned pointer, not at the buffer. In 20 places "1,000" begins
        // at 14 and its terminator is at 19.
        char *p = format_comma(c.value, wide_buffer, sizeof wide_buffer);
        EXPECT_STREQ(p, c.text);
        EXPECT_EQ(p + std::strlen(c.text), wide_buffer + 19);
        for (char *q = wide_buffer; q != p; ++q)
            EXPECT_EQ(*q, 'x');
    }
    wchar_t small[8];
    EXPECT_STREQ(format_comma(1234u, small, 8), L"1,234");
}

TEST(MetricText, UnitChosenBeforeRounding)
{
    struct Case
    {
        double value;
        bool with_unit;
        const wchar_t *distance;
    };
    // 999.999 is below 1000 and stays in metres although it then rounds to 1000.00. The sign takes
    // part in the comparison, so -2000 stays in metres too. Leaving out the unit does not stop the
    // scaling: 1000 becomes 1.00.
    constexpr Case kDistances[] = {{999.99, true, L"999.99m"},  {999.999, true, L"1000.00m"},
                                   {1000, true, L"1.00km"},     {1000, false, L"1.00"},
                                   {-2000, true, L"-2000.00m"}, {1500, true, L"1.50km"},
                                   {0, false, L"0.00"}};
    for (const Case &c : kDistances)
        EXPECT_STREQ(format_distance(c.value, c.with_unit).GetString(), c.distance) << c.value;

    // 2500000 is divided by a million to give 2.50, while 999999 stays in square metres.
    EXPECT_STREQ(format_area(2500000, true).GetString(), L"2.50km\u00B2");
    EXPECT_STREQ(format_area(999999, true).GetString(), L"999999.00m\u00B2");
    EXPECT_STREQ(format_area(2500000, false).GetString(), L"2.50");
}

TEST(FloatString, SignificantPlacesWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        int places;
        const wchar_t *text;
    };
    // From 1 upwards the places count after the first digit: 123.4567 with 3 keeps four digits and
    // gives 123.5. Below 1 they count from the first digit that is not zero, so 0.012345 gives
    // 0.0123. The whole part is never shortened: 12345.678 with 2 gives 12346. The exact tie -0.25
    // goes to the even digit, -0.2.
    constexpr Case kCases[] = {
        {123.4567, 3, L"123.5"},
        {12.3456, 3, L"12.35"},
        {0.5, 3, L"0.5"},
        {0.012345, 3, L"0.0123"},
        {0, 3, L"0"},
        {100, 2, L"100"},
        {1.5, 3, L"1.5"},
        {12345.678, 2, L"12346"},
        {-0.25, 1, L"-0.2"},
        {2.0, 0, L"2"},
        {0.0001234, 2, L"0.00012"},
    };
    for (const Case &c : kCases)
        EXPECT_STREQ(FloatString(c.value, c.places).GetString(), c.text) << c.value << " " << c.places;

    EXPECT_STREQ(FloatString(std::numeric_limits<double>::infinity(), 3).GetString(), L"inf");
    EXPECT_STREQ(FloatString(-std::numeric_limits<double>::infinity(), 3).GetString(), L"-inf");
    // 0.1f lies slightly above 0.1, but the difference is gone after three places and the zeros
    // left over are dropped.
    EXPECT_STREQ(FloatString(0.1f, 3).GetString(), L"0.1");
    EXPECT_STREQ(FloatString(std::numeric_limits<float>::infinity(), 2).GetString(), L"inf");
    EXPECT_STREQ(FloatString(1234.5f, 4).GetString(), L"1234.5");
}

TEST(Canonicalize, RoundsThroughText)
{
    double d = 2.675; // stored just below 2.675
    // The value is written with two decimals and read back, so the stored value decides and not
    // the literal: the result is 2.67, not 2.68.
    canonicalize_number(d, 2);
    EXPECT_EQ(d, 2.67);
    // A text longer than the inline buffer reads back as well.
    double big = 1e300;
    // In fixed notation this is 301 digits, a point and two decimals, 304 characters in all.
    canonicalize_number(big, 2);
    EXPECT_EQ(big, 1e300);

    float f = 0.1f;
    canonicalize_number(f);
    EXPECT_EQ(f, 0.1f);
    float g = 1.23456789f;
    // Without a count six significant digits are kept, giving 1.23457; with a count, as below, it
    // is the decimals that are limited.
    canonicalize_number(g);
    EXPECT_EQ(g, 1.23457f);
    float h = 3.14159f;
    canonicalize_number(h, 2);
    EXPECT_EQ(h, 3.14f);

    // Zeros stay zeros of their own sign in every form.
    float zeros[] = {0.0f, -0.0f, 0.0f, -0.0f};
    canonicalize_number(zeros[0]);
    canonicalize_number(zeros[1]);
    canonicalize_number(zeros[2], 3);
    canonicalize_number(zeros[3], 3);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(zeros[i], 0.0f);
        // Both zeros compare equal, so only the sign bit tells them apart; the odd entries are the
        // negative ones.
        EXPECT_EQ(std::signbit(zeros[i]), i % 2 == 1) << i;
    }
    double minus_zero = -0.0;
    canonicalize_number(minus_zero);
    EXPECT_TRUE(std::signbit(minus_zero));

    float inf = std::numeric_limits<float>::infinity();
    canonicalize_number(inf);
    EXPECT_TRUE(std::isinf(inf));
    // NaN is unequal even to itself, so it can't be checked by comparison.
    float nan = std::numeric_limits<float>::quiet_NaN();
    canonicalize_number(nan, 3);
    EXPECT_TRUE(std::isnan(nan));
}

// The eight bytes at the end are split two and six in the text: 0123, then 456789abcdef.
constexpr GUID kGuid = {0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};

TEST(GuidText, FormatAndParse)
{
    wchar_t text[40];
    FormatGuid(text, 40, kGuid);
    EXPECT_STREQ(text, L"01234567-89ab-cdef-0123-456789abcdef");
    GUID back{};
    EXPECT_TRUE(ParseGuid(text, back));
    EXPECT_EQ(back, kGuid);

    // Parsing takes upper-case digits as well, although formatting writes lower-case ones.
    GUID upper{};
    EXPECT_TRUE(ParseGuid(L"01234567-89AB-CDEF-0123-456789ABCDEF", upper));
    EXPECT_EQ(upper, kGuid);

    // The zero field and the last byte 0x0f check that leading zeros are kept, since every group
    // has a fixed width.
    const GUID high = {0xffffffff, 0xffff, 0x0000, {0xff, 0, 0, 0, 0, 0, 0, 0x0f}};
    CStringT<wchar_t> wide;
    FormatGuid(wide, high);
    EXPECT_STREQ(wide.GetString(), L"ffffffff-ffff-0000-ff00-00000000000f");
    CStringT<char> narrow;
    FormatGuid(narrow, kGuid);
    EXPECT_STREQ(narrow.GetString(), "01234567-89ab-cdef-0123-456789abcdef");
    ASSERT_TRUE(ParseGuid(wide.GetString(), back));
    EXPECT_EQ(back, high);

    // Exactly 36 characters are accepted, with hyphens at fixed places and hex digits elsewhere.
    // The list breaks this by braces, one character too few or too many, a plus sign, a shifted
    // hyphen, a letter g and a hyphen inside a group.
    for (const wchar_t *bad :
         {L"{01234567-89ab-cdef-0123-456789abcdef}", L"01234567-89ab-cdef-0123-456789abcde",
          L"01234567-89ab-cdef-0123-456789abcdef0", L"01234567+89ab-cdef-0123-456789abcdef",
          L"0123456-789ab-cdef-0123-456789abcdef", L"01234567-89ab-cdef-0123-456789abcdeg",
          L"01234567-89ab-cdef-01-3-456789abcdef", L""})
        EXPECT_FALSE(ParseGuid(bad, back)) << testing::PrintToString(bad);
    EXPECT_FALSE(ParseGuid(nullptr, back));
}

TEST(GuidText, BufferFormsTruncate)
{
    wchar_t wide[12];
    std::wmemset(wide, L'#', 12);
    // A size of 10 leaves nine characters and a terminator at index 9; index 10 must keep its
    // mark.
    FormatGuid(wide, 10, kGuid);
    EXPECT_STREQ(wide, L"01234567-");
    EXPECT_EQ(wide[10], L'#');
    char narrow[4] = {'#', '#', '#', '#'};
    // Size 0 has no room even for a terminator, so nothing is written; size 1 gives an empty text.
    FormatGuid(narrow, 0, kGuid);
    EXPECT_EQ(narrow[0], '#');
    FormatGuid(narrow, 1, kGuid);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(narrow[1], '#');
}

TEST(Counts, DigitsAndBits)
{
    // The signed count includes a place for the sign even when the value has none: 0 gives 2 and
    // -10 gives 3. The unsigned count is the digits alone.
    constexpr std::pair<int, int> kSigned[] = {
        {0, 2}, {99, 3}, {-5, 2}, {-10, 3}, {2147483647, 11}, {std::numeric_limits<int>::min(), 11}};
    for (auto [v, n] : kSigned)
        EXPECT_EQ(calc_digits10(v), n) << v;
    constexpr std::pair<unsigned, int> kUnsigned[] = {{0u, 1}, {9u, 1}, {10u, 2}, {4294967295u, 10}};
    for (auto [v, n] : kUnsigned)
        EXPECT_EQ(calc_digits10(v), n) << v;

    EXPECT_EQ(count_leading_zeros(1u), 31);
    EXPECT_EQ(count_leading_zeros(0x80000000u), 0);
    // Zero has no set bit to find, so the full width of 32 is the agreed answer in both
    // directions.
    EXPECT_EQ(count_leading_zeros(0u), 32);
    EXPECT_EQ(count_trailing_zeros(8u), 3);
    EXPECT_EQ(count_trailing_zeros(0u), 32);
    EXPECT_EQ(count_trailing_zeros(0x80000000u), 31);
    EXPECT_EQ(bitcount(0xFFFFFFFFu), 32);
    EXPECT_EQ(bitcount(0u), 0);
    EXPECT_EQ(bitcount(0x80000001u), 2);
}

} // namespace
