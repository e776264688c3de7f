#include <orva/encoding.h>

#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using ORVA::CStringA;
using ORVA::CStringW;

namespace
{
std::string bytes(const CStringA &s)
{
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}
} // namespace

TEST(Encoding, Utf8ConversionsTakeInputLengthsAndReplaceMalformedInput)
{
    EXPECT_EQ(bytes(ORVA::UnicodeToUTF8(L"日本", 2)), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(bytes(ORVA::UnicodeToUTF8(L"日本", 1)), "\xE6\x97\xA5");
    EXPECT_EQ(bytes(ORVA::UnicodeToUTF8(L"", 0)), "");
    EXPECT_EQ(ORVA::UTF8ToUnicode("\xC3\x28", 2), L"\xFFFD(");
    EXPECT_EQ(ORVA::UTF8ToUnicode("\xE6\x97\xA5\xE6\x9C\xAC", 3), L"日");
    EXPECT_EQ(ORVA::UTF8ToUnicode(nullptr, 5), L"");
}

TEST(Encoding, UrlEncodeKeepsTheUnreservedSet)
{
    EXPECT_EQ(ORVA::UrlEncode("a b&c~"), "a+b%26c%7e");
    EXPECT_EQ(ORVA::UrlEncode("\xC3\xA9"), "%c3%a9");
    EXPECT_EQ(ORVA::UrlEncode("A-Z_0.9!*()"), "A-Z_0.9!*()");
}

TEST(Encoding, UrlDecodeLeavesIncompleteEscapes)
{
    struct row
    {
        const char *in;
        const wchar_t *out;
    };
    constexpr row rows[] = {{"a+b%26c%7E", L"a b&c~"}, {"%zz", L"%zz"}, {"100%", L"100%"},
                            {"%c3%a9", L"é"},          {"%4", L"%4"},   {"%%41", L"%A"},
                            {"%e6%97", L"\xFFFD"}};
    for (const row &r : rows)
    {
        EXPECT_EQ(ORVA::UrlDecode(CStringA(r.in)), r.out) << r.in;
        EXPECT_EQ(ORVA::UrlDecode(CStringW(r.in)), r.out) << r.in;
    }
    // The wide form keeps characters beyond ASCII instead of cutting them to a byte.
    EXPECT_EQ(ORVA::UrlDecode(CStringW(L"日%20本")), L"日 本");
}

TEST(Encoding, LocaleMappingForSearchText)
{
    using namespace platform;
    EXPECT_EQ(ORVA::LCMapStringW(LCMAP_UPPERCASE | LCMAP_KATAKANA | LCMAP_HALFWIDTH,
                                 L"ひらがなカタカナ１２３ａｂｃ", -1),
              L"ﾋﾗｶﾞﾅｶﾀｶﾅ123ABC");
    EXPECT_EQ(ORVA::LCMapStringW(LCMAP_UPPERCASE, L"abc", 2), L"AB");
    EXPECT_EQ(ORVA::LCMapStringW(LCMAP_UPPERCASE, std::wstring(L"a\0b", 3).c_str(), 3), L"A");
    EXPECT_EQ(ORVA::LCMapStringW(0x1, L"abc", 3), L"");
}

TEST(Encoding, HttpSchemeLengths)
{
    EXPECT_EQ(ORVA::IsHttpScheme(L"http://x"), 7u);
    EXPECT_EQ(ORVA::IsHttpScheme("https://x"), 8u);
    EXPECT_EQ(ORVA::IsHttpScheme(L"HTTPS://x"), 0u);
    EXPECT_EQ(ORVA::IsHttpScheme("https:/x"), 0u);
    EXPECT_EQ(ORVA::IsHttpScheme("http"), 0u);
    EXPECT_EQ(ORVA::IsHttpScheme(static_cast<const char *>(nullptr)), 0u);
    EXPECT_EQ(ORVA::IsHttpScheme(static_cast<const wchar_t *>(nullptr)), 0u);
}

TEST(Encoding, TrailBytesByCountingLeadBytesBackward)
{
    const char text[] = "\x82\xA0\x82\xA0";
    EXPECT_FALSE(ORVA::IsDBCSTrailPtr(932, text, text));
    EXPECT_TRUE(ORVA::IsDBCSTrailPtr(932, text, text + 1));
    EXPECT_FALSE(ORVA::IsDBCSTrailPtr(932, text, text + 2));
    EXPECT_TRUE(ORVA::IsDBCSTrailPtr(932, text, text + 3));
    // Two lead-byte values in a row: the second is the trail of the first.
    const char leads[] = "\x81\x81\x81";
    EXPECT_TRUE(ORVA::IsDBCSTrailPtr(0, leads, leads + 1));
    EXPECT_FALSE(ORVA::IsDBCSTrailPtr(0, leads, leads + 2));
    EXPECT_FALSE(ORVA::IsDBCSTrailPtr(1252, text, text + 1));
}

TEST(Encoding, Crc32OfMemoryAndStreams)
{
    EXPECT_EQ(ORVA::calc_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ORVA::calc_crc32("", 0), 0u);
    EXPECT_EQ(ORVA::calc_crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);

    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("xx123456789", f);
    unsigned int crc = 1;
    size_t count = 1;
    ORVA::calc_crc32(f, crc, count); // at the end: nothing read
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(count, 0u);
    std::fseek(f, 2, SEEK_SET); // from the current position, not the start
    ORVA::calc_crc32(f, crc, count);
    EXPECT_EQ(crc, 0xCBF43926u);
    EXPECT_EQ(count, 9u);
    std::fclose(f);
}
