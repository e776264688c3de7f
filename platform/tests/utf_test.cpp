/*
 * Converts fixed literals between wide strings, UTF-8 and UTF-16 and compares the results, with
 * U+FFFD expected wherever the input is ill-formed. The wide literals take one wchar_t to hold a
 * whole code point such as U+1F600, so they need a 32-bit wchar_t.
 */
#include <platform/utf.h>

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, EncodesAndJoinsSurrogatePairsReplacingLoneOnes)
{
    EXPECT_EQ(platform::to_utf8(L"a日本"), "a\xE6\x97\xA5\xE6\x9C\xAC");
    // The pair joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
    EXPECT_EQ(platform::to_utf8(std::wstring{L'\xD83D', L'\xDE00'}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::to_utf8(std::wstring{L'\xD800', L'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(platform::to_utf8(std::wstring{static_cast<wchar_t>(0x110000)}), "\xEF\xBF\xBD");
}

TEST(Utf8, EachIllFormedPieceBecomesOneReplacement)
{
    struct row
    {
        const char *bytes;
        const wchar_t *text;
    };
    // The count of replacements shows how far the decoder skips. E6 97 is a valid start cut short
    // and counts as one piece; in ED A0 80 the second byte may not follow ED, so each byte is a
    // piece of its own.
    const row rows[] = {
        {"\xC3\x28", L"\xFFFD("}, // second byte not a continuation
        {"\xE6\x97", L"\xFFFD"},  // truncated at the end
        {"\xE6\x97"
         "a",
         L"\xFFFD"
         L"a"},                                            // truncated before ASCII
        {"\xC0\xAF", L"\xFFFD\xFFFD"},                     // overlong form
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"}, // above U+10FFFF
        {"\xF0\x9F\x98\x80", L"\x1F600"},
        {"\xFF", L"\xFFFD"},
    };
    for (const row &r : rows)
        EXPECT_EQ(platform::from_utf8(r.bytes), r.text) << r.bytes;
    // Never reads past the given length.
    const char bytes[] = {'\xE6', '\x97', '\xA5'};
    // The third byte would complete U+65E5, so a read past the length would show up as that
    // character.
    EXPECT_EQ(platform::from_utf8(std::string_view(bytes, 2)), L"\xFFFD");
}

TEST(Utf16, SplitsAndJoinsSurrogatePairs)
{
    const std::wstring text = L"a\x1F600z";
    const std::u16string units = platform::to_utf16(text);
    EXPECT_EQ(units, (std::u16string{u'a', 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(platform::from_utf16(units), text);
    EXPECT_EQ(platform::from_utf16(std::u16string{0xDC00, u'a', 0xD800}), L"\xFFFD"
                                                                          L"a\xFFFD");
    EXPECT_EQ(platform::to_utf16(std::wstring{L'\xDC00'}), std::u16string{0xFFFD});
}
