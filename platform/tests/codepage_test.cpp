/*
 * Converts text between wide strings and the bytes of numbered code pages, and compares both
 * directions with literal bytes. Most checks go through two helpers that start from an empty
 * string, while the refusal test calls the appending functions directly to see what they leave
 * behind. Code page 0 stands for the ANSI code page, which is shared state: it is expected to be
 * 932, and the one test that changes it sets it back, since other tests count on that value.
 */
#include <platform/codepage.h>
#include <platform/utf.h>

#include <gtest/gtest.h>

#include <string>

using platform::append_decoded;
using platform::append_encoded;

namespace
{
std::wstring decode(uint32_t cp, const std::string &bytes)
{
    std::wstring out;
    EXPECT_TRUE(append_decoded(cp, bytes, out));
    return out;
}

std::string encode(uint32_t cp, const std::wstring &text)
{
    std::string out;
    EXPECT_TRUE(append_encoded(cp, text, out));
    return out;
}
} // namespace

TEST(CodePage, Cp932KeepsTheBackslashAndRoundTrips)
{
    // The bytes of `printf 'C:\浸水メッシュ数' | iconv -f UTF-8 -t CP932`.
    const std::string expected = "\x43\x3a\x5c\x90\x5a\x90\x85\x83\x81\x83\x62\x83\x56\x83\x85\x90\x94";
    EXPECT_EQ(encode(932, L"C:\\浸水メッシュ数"), expected);
    EXPECT_EQ(encode(0, L"C:\\浸水メッシュ数"), expected); // 932 is the default ANSI code page
    EXPECT_EQ(decode(932, expected), L"C:\\浸水メッシュ数");
    // Half-width katakana are single bytes; a trail byte in the ASCII range stays with its lead.
    EXPECT_EQ(decode(932, "\xB1\x83\x41"
                          "A"),
              L"ｱアA");
}

TEST(CodePage, MalformedBytesBecomeReplacementsAndUnmappableCharactersQuestionMarks)
{
    EXPECT_EQ(decode(932, "a\x82"), L"a\xFFFD"); // lead byte cut off by the end
    // 0x0A cannot be a trail byte, so only the lead is replaced and the newline survives as a
    // character of its own.
    EXPECT_EQ(decode(932, "\x81\x0A"
                          "b"),
              L"\xFFFD\nb"); // lead byte without a trail byte
    EXPECT_EQ(decode(65001, "\xC3\x28"), L"\xFFFD(");
    // The literal is split because a hex escape takes every hex digit that follows, and the b
    // would become part of it.
    EXPECT_EQ(encode(932, L"a\x00E9"
                          L"b"),
              "a?b");
    EXPECT_EQ(encode(1252, L"\x00E9\x65E5"), "\xE9?");
    EXPECT_EQ(decode(1252, "\x80"), L"\x20AC");
}

TEST(CodePage, NamesTheUnicodeCodePagesAndRefusesUnknownOnes)
{
    // The explicit length keeps the zero bytes, at which a plain literal would end. U+65E5 is
    // stored low byte first, as E5 65; 1201 puts the high byte first.
    EXPECT_EQ(encode(1200, L"A日"), std::string("A\0\xE5\x65", 4));
    EXPECT_EQ(encode(1201, L"A"), std::string("\0A", 2));
    EXPECT_EQ(encode(65001, L"日"), "\xE6\x97\xA5");
    std::wstring out = L"kept";
    // A refused code page must leave the text already in the output alone.
    EXPECT_FALSE(append_decoded(99999, "abc", out));
    EXPECT_EQ(out, L"kept");
    EXPECT_FALSE(platform::is_code_page_known(99999));
    EXPECT_FALSE(platform::set_ansi_code_page(99999));
    EXPECT_EQ(platform::get_ansi_code_page(), 932u);
    ASSERT_TRUE(platform::set_ansi_code_page(1252));
    EXPECT_EQ(encode(0, L"\x00E9"), "\xE9");
    ASSERT_TRUE(platform::set_ansi_code_page(932));
}

TEST(CodePage, LeadBytesOfTheDoubleByteCodePages)
{
    struct row
    {
        uint32_t cp;
        unsigned char byte;
        bool lead;
    };
    // For 932 the rows stand on both sides of each range edge: 0x81 to 0x9F and 0xE0 to 0xFC are
    // lead bytes. 0xE6 starts a UTF-8 sequence but does not count as one, and the row for 0
    // follows the ANSI code page.
    constexpr row rows[] = {{932, 0x80, false},   {932, 0x81, true}, {932, 0x9F, true},  {932, 0xA0, false},
                            {932, 0xDF, false},   {932, 0xE0, true}, {932, 0xFC, true},  {932, 0xFD, false},
                            {936, 0x81, true},    {949, 0xFE, true}, {950, 0xFF, false}, {1252, 0x81, false},
                            {65001, 0xE6, false}, {0, 0x82, true}};
    for (const row &r : rows)
        EXPECT_EQ(platform::is_lead_byte(r.cp, r.byte), r.lead) << r.cp << " " << int(r.byte);
}
