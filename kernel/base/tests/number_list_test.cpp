/*
 * Tests the parsers that turn text into numbers, points, strings and bit sets, in narrow and wide
 * characters. The number and point parsers return how many items they read and report failure as
 * 0, so a caller cannot tell bad text from empty text by the count. Output written before an error
 * is not taken back: vectors keep the items already appended and bit sets the bits already set.
 * The list of integer ranges returns a bool instead, because an empty list is valid there.
 */
#include <orva/number_list.h>

#include <orva/geometry/values.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace ORVA;

// The length is passed along so that a null character inside a string would not cut the comparison
// short.
template <class Ch> std::vector<std::basic_string<Ch>> texts(const std::vector<CStringT<Ch>> &strings)
{
    std::vector<std::basic_string<Ch>> out;
    for (const CStringT<Ch> &s : strings)
        out.emplace_back(s.GetString(), static_cast<size_t>(s.GetLength()));
    return out;
}

// Collects the indexes in rising order, so that a whole bit set can be compared with a plain list.
std::vector<size_t> set_bits(const bitvec &bits)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits.test(i))
            out.push_back(i);
    return out;
}

struct IntListCase
{
    const char *text;
    size_t count;
    std::vector<int> values;
};

TEST(ParseNumbers, WhiteSpaceListOfInts)
{
    // One bad item makes the whole call return 0, even after good ones, and so does a fifth number
    // when there is room for four. A minus sign may start the next number without a space: "1-2"
    // is 1 and -2.
    const IntListCase kCases[] = {
        {"1 2 3", 3, {1, 2, 3}},
        {"", 0, {}},
        {"   ", 0, {}},
        {"1 2 x", 0, {}},
        {"1 2 3 4 5", 0, {}},
        {"1 99999999999", 0, {}},
        {"1-2", 2, {1, -2}},
        {" 4\t5\n", 2, {4, 5}},
        {"1 2 3 4", 4, {1, 2, 3, 4}},
    };
    for (const IntListCase &c : kCases)
    {
        SCOPED_TRACE(c.text);
        int values[4] = {};
        EXPECT_EQ(parse_numbers(c.text, values, 4), c.count);
        // After a failure the count is 0 and no value is compared, since the array may be partly
        // written by then.
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(values[i], c.values[i]);
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(parse_numbers(wide.c_str(), values, 4), c.count);
    }
    unsigned u[4];
    // A minus sign is refused for unsigned types instead of wrapping to a large value; a plus sign
    // is accepted.
    EXPECT_EQ(parse_numbers("1 -2", u, 4), 0u);
    EXPECT_EQ(parse_numbers("1 +2", u, 4), 2u);
    float f[2];
    // The largest float is about 3.4e38, so 1e39 is out of range and fails the call.
    EXPECT_EQ(parse_numbers("1 1e39", f, 2), 0u);
    long long big[1];
    // The digits alone are one above the largest long long, so they can't be read as positive and
    // negated afterwards.
    EXPECT_EQ(parse_numbers(L"-9223372036854775808", big, 1), 1u);
    EXPECT_EQ(big[0], INT64_MIN);
    int none[1];
    EXPECT_EQ(parse_numbers(static_cast<const char *>(nullptr), none, 1), 0u);
}

TEST(ParseNumbers, VectorFormAppends)
{
    std::vector<int> v = {9};
    EXPECT_EQ(parse_numbers("5 6 7", v, SIZE_MAX), 3u);
    EXPECT_EQ(v, (std::vector<int>{9, 5, 6, 7}));
    // The failed call still leaves 5 and 6 behind. A caller that wants its old content must note
    // the size first and cut the vector back.
    EXPECT_EQ(parse_numbers(L"5 6 x", v, SIZE_MAX), 0u);
    EXPECT_EQ(v, (std::vector<int>{9, 5, 6, 7, 5, 6}));

    std::vector<double> d;
    // The third number exceeds the maximum of 2: the result is 0, but the first two stay.
    EXPECT_EQ(parse_numbers("1.5 2.5 3.5", d, 2), 0u);
    EXPECT_EQ(d, (std::vector<double>{1.5, 2.5}));
    // A maximum from a file never becomes an allocation: the text bounds the reservation.
    std::vector<double> e;
    EXPECT_EQ(parse_numbers("1 2", e, size_t(1) << 40), 2u);
    EXPECT_LT(e.capacity(), 100u);
    // A maximum the vector could never hold fails before anything is read.
    EXPECT_EQ(parse_numbers("1 2", e, SIZE_MAX - 1), 0u);
    EXPECT_EQ(e.size(), 2u);
}

TEST(ParsePoints, PairsSeparatedByWhiteSpace)
{
    point_2<double> points[10];
    // The maximum counts points, not numbers. An odd number of values fails, as does a second
    // point with room for one.
    EXPECT_EQ(parse_points("1 2 3 4", points, 10), 2u);
    EXPECT_EQ(points[1].x, 3.0);
    EXPECT_EQ(points[1].y, 4.0);
    EXPECT_EQ(parse_points("1 2 3", points, 10), 0u);
    EXPECT_EQ(parse_points(L"1,2", points, 10), 0u);
    EXPECT_EQ(parse_points("1 2 3 4", points, 1), 0u);

    std::vector<point_2<float>> v;
    EXPECT_EQ(parse_points(L" 1 2  3 4 ", v, SIZE_MAX), 2u);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].y, 2.0f);
    // The pair 5 6 is complete and stays. The next has a y out of float range, so it isn't
    // appended and the size goes from 2 to 3.
    EXPECT_EQ(parse_points("5 6 7 1e39", v, SIZE_MAX), 0u);
    EXPECT_EQ(v.size(), 3u);
}

TEST(SeparatedNumbers, OneOptionalSeparatorAfterEachItem)
{
    struct Case
    {
        const char *text;
        bool allow_rest;
        size_t count;
    };
    // Without allow_rest the whole text must be used up; with it, reading stops at the first thing
    // that does not fit and the items so far count. So "3..6" gives 0 or 1. A single separator may
    // follow the last item. A number out of range, such as 65536, gives 0 in either mode.
    constexpr Case kVersions[] = {
        {"3.6.3.0", false, 4}, {"3.6", false, 2},  {"3.6.3.0.1", false, 0}, {"3.6.3.0.1", true, 4},
        {"3. 6 .3", false, 3}, {"3..6", false, 0}, {"3..6", true, 1},       {"3.6.", false, 2},
        {"", false, 0},        {"-1", false, 0},   {"65536", true, 0},      {"1.x", true, 1},
    };
    for (const Case &c : kVersions)
    {
        unsigned short v[4] = {};
        EXPECT_EQ(parse_separated_numbers(c.text, v, 4, c.allow_rest, '.'), c.count)
            << c.text << " " << c.allow_rest;
    }
    unsigned short version[4] = {};
    ASSERT_EQ(parse_separated_numbers(L"3.6.3.0", version, 4, false, L'.'), 4u);
    EXPECT_EQ(version[1], 6);

    short s[4];
    EXPECT_EQ(parse_separated_numbers("40000", s, 4, false, ','), 0u);
    int i[4] = {};
    // White space alone is enough between items, and it may also stand around a separator. Two
    // separators in a row mean a missing item.
    EXPECT_EQ(parse_separated_numbers("1 2", i, 4, false, ','), 2u);
    EXPECT_EQ(parse_separated_numbers("1 , 2", i, 4, false, ','), 2u);
    EXPECT_EQ(parse_separated_numbers("1,2,", i, 4, false, ','), 2u);
    EXPECT_EQ(parse_separated_numbers("1,,2", i, 4, false, ','), 0u);
    EXPECT_EQ(parse_separated_numbers("1,,2", i, 4, true, ','), 1u);
    // A separator of 0 never steps over the terminator.
    EXPECT_EQ(parse_separated_numbers("1 2", i, 4, false, '\0'), 2u);
    double d[2];
    // Overflow is an error and not a rest: the result is 0, although 0.5 was read and a rest is
    // allowed.
    EXPECT_EQ(parse_separated_numbers(L"0.5;1e400", d, 2, true, L';'), 0u);

    double x[32] = {};
    // Reading ends at the second of the two commas, so the 7 is never reached.
    EXPECT_EQ(xparse_separated_numbers("1.5,2e3,,7", x, 32, true, ','), 2u);
    EXPECT_EQ(x[0], 1.5);
    EXPECT_EQ(x[1], 2000.0);
    EXPECT_EQ(xparse_separated_numbers(L"1.5, 2 ,3", x, 32, false, L','), 3u);
    EXPECT_EQ(xparse_separated_numbers("1,1e400", x, 32, true, ','), 0u);
    EXPECT_EQ(xparse_separated_numbers(static_cast<const char *>(nullptr), x, 32, true, ','), 0u);
}

TEST(ParseStrings, TokensAndSeparatedPieces)
{
    std::vector<CStringT<char>> narrow;
    // Without a separator any run of white space splits, and spaces at the ends make no empty
    // tokens.
    EXPECT_EQ(parse_strings("  a bb\tc  ", narrow), 3u);
    EXPECT_EQ(texts(narrow), (std::vector<std::string>{"a", "bb", "c"}));
    EXPECT_EQ(parse_strings(static_cast<const char *>(nullptr), narrow), 0u);

    std::vector<CStringT<wchar_t>> wide;
    // The ideographic space does not count as white space here, so the text remains one token.
    EXPECT_EQ(parse_strings(L"a\u3000b", wide), 1u);
    wide.clear();
    // With a separator, empty pieces count: a trailing comma adds one. Pieces are trimmed, so a
    // lone space between commas becomes empty as well.
    EXPECT_EQ(parse_strings(L"a,", wide, L','), 2u);
    EXPECT_EQ(texts(wide), (std::vector<std::wstring>{L"a", L""}));
    wide.clear();
    EXPECT_EQ(parse_strings(L"a, ,b", wide, L','), 3u);
    EXPECT_EQ(texts(wide), (std::vector<std::wstring>{L"a", L"", L"b"}));
    // Text with nothing but white space yields no piece at all, rather than a single empty one.
    for (const wchar_t *nothing : {L"", L"  \t"})
        EXPECT_EQ(parse_strings(nothing, wide, L','), 0u);
    EXPECT_EQ(wide.size(), 3u);

    narrow.clear();
    EXPECT_EQ(parse_strings(" x : y ", narrow, ':'), 2u);
    EXPECT_EQ(texts(narrow), (std::vector<std::string>{"x", "y"}));
}

TEST(ParseIntList, RangesIntoBits)
{
    bitvec bits(12);
    // The last argument is added to each value to get its bit: with -1, value 1 sets bit 0 and 12
    // sets bit 11.
    EXPECT_TRUE(parse_int_list("1,3-5, 12", 1, 12, bits, -1));
    EXPECT_EQ(set_bits(bits), (std::vector<size_t>{0, 2, 3, 4, 11}));

    struct Case
    {
        const wchar_t *text;
        bool ok;
        std::vector<size_t> bits;
    };
    // A range is checked before its bits are set, so "3-13" leaves none, while "1;2" and "2,,3"
    // keep the bit of the item before the error. A backward range such as "5-3" is accepted and
    // sets nothing.
    const Case kCases[] = {
        {L"0", false, {}},
        {L"3-13", false, {}},
        {L"5-3", true, {}},
        {L"1;2", false, {0}},
        {L"", true, {}},
        {L"1,", true, {0}},
        {L" 2 - 4 ", true, {1, 2, 3}},
        {L"2,,3", false, {1}},
        {L"x", false, {}},
        {L"99999999999", false, {}},
        {L"12", true, {11}},
        {L"4-", false, {}},
    };
    for (const Case &c : kCases)
    {
        bitvec b(12);
        EXPECT_EQ(parse_int_list(c.text, 1, 12, b, -1), c.ok) << testing::PrintToString(c.text);
        EXPECT_EQ(set_bits(b), c.bits) << testing::PrintToString(c.text);
    }
    // Existing bits are never cleared.
    bitvec kept(4);
    kept.set(3);
    EXPECT_TRUE(parse_int_list("0", 0, 3, kept, 0));
    EXPECT_EQ(set_bits(kept), (std::vector<size_t>{0, 3}));
    // Bits 0 and 3 make 1 + 8 = 9.
    EXPECT_EQ(kept.data()[0], 0x09);
    // A vector too small for the caller's range throws instead of writing past it.
    bitvec short_vector(2);
    // The value 5 lies inside the permitted 0 to 9, so only the size of the bit vector, 2, can
    // stop it.
    EXPECT_THROW(parse_int_list("5", 0, 9, short_vector, 0), std::out_of_range);
}

TEST(BitVec, BytesLeastSignificantFirst)
{
    bitvec bits(10);
    EXPECT_EQ(bits.size(), 10u);
    bits.set(0);
    bits.set(9);
    EXPECT_EQ(bits.data()[0], 0x01);
    // Bit 9 is bit 1 of the second byte, which gives 2.
    EXPECT_EQ(bits.data()[1], 0x02);
    EXPECT_TRUE(bits.test(9));
    bits.set(9, false);
    EXPECT_FALSE(bits.test(9));
    // Index 10 would still fit into the second byte; the limit is the number of bits, not the
    // storage.
    EXPECT_THROW(bits.set(10), std::out_of_range);
    EXPECT_THROW((void)bits.test(10), std::out_of_range);
}

TEST(StringLists, CommaListsAndSplitting)
{
    std::vector<CStringT<wchar_t>> list = {CStringT<wchar_t>(L"kept")};
    // This parser appends, trims each item and drops the empty ones, so two commas and a trailing
    // one still yield just a and b.
    EXPECT_TRUE(parse_string_list(L" a , ,b ,", list));
    EXPECT_EQ(texts(list), (std::vector<std::wstring>{L"kept", L"a", L"b"}));
    EXPECT_TRUE(parse_string_list(L"", list));
    EXPECT_EQ(list.size(), 3u);

    std::vector<CStringT<wchar_t>> pieces = {CStringT<wchar_t>(L"old")};
    // Unlike the list parser, split replaces the old content and keeps spaces and empty pieces.
    // There is one piece more than there are separators, so an empty text gives one empty piece.
    split(L"a;b;", L';', pieces);
    EXPECT_EQ(texts(pieces), (std::vector<std::wstring>{L"a", L"b", L""}));
    split(L"", L';', pieces);
    EXPECT_EQ(texts(pieces), (std::vector<std::wstring>{L""}));
    split(L" a,,b ", L',', pieces);
    EXPECT_EQ(texts(pieces), (std::vector<std::wstring>{L" a", L"", L"b "}));
}

} // namespace
