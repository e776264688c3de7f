#include <orva/format.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using ORVA::CStringW;

namespace
{
struct pattern_case
{
    const wchar_t *pattern;
    unsigned count;
    const wchar_t *expected;
};

const wchar_t *const kArgs[] = {L"X", L"Y", nullptr};

constexpr pattern_case kPatterns[] = {
    {L"a{0}b", 1, L"aXb"},    {L"a{0}b", 0, L"ab"}, {L"{{0}}", 1, L"{0}"}, {L"{1}", 1, L""},
    {L"{0x}", 1, L"X"},       {L"{a}", 1, L"{a}"},  {L"}", 1, L"}"},       {L"abc{5", 1, L"abc{5"},
    {L"{12}", 2, L"Y"},       {L"<{2}>", 3, L"<>"}, {L"{1}{0}", 2, L"YX"}, {L"{0 and more}!", 1, L"X!"},
    {L"{{}}", 0, L"{}"},      {L"{0{1}", 2, L"X"},  {L"", 1, L""},         {L"{", 1, L"{"},
    {L"a{9}b}c", 2, L"ab}c"}, {L"{0}}", 1, L"X}"},
};
} // namespace

TEST(PatternFormat, PlaceholderTable)
{
    for (const pattern_case &c : kPatterns)
    {
        EXPECT_EQ(ORVA::FormatString(c.pattern, kArgs, c.count), c.expected) << "pattern " << c.pattern;
        CStringW target(L"kept:");
        ORVA::AppendFormatString(target, c.pattern, kArgs, c.count);
        EXPECT_EQ(target, CStringW(L"kept:") + c.expected) << "the target is never cleared";
    }
}

TEST(SmallFormatBuffer, StaysInlineUntilTheTextAndTerminatorDoNotFit)
{
    ORVA::small_format_buffer<16> fits(L"%s", L"123456789012345");
    EXPECT_EQ(fits.text, fits.inline_buffer);
    EXPECT_EQ(std::wstring(fits.text), L"123456789012345");

    ORVA::small_format_buffer<16> spills(L"%s%d", L"123456789012345", 6);
    EXPECT_EQ(spills.text, spills.heap_string.GetString());
    EXPECT_EQ(std::wstring(spills.text), L"1234567890123456");

    // Formatting again into the same object goes back to the inline buffer.
    auto again = [&spills](const wchar_t *format, ...)
    {
        va_list args;
        va_start(args, format);
        const wchar_t *text = spills.vformat(format, args);
        va_end(args);
        return text;
    };
    EXPECT_EQ(std::wstring(again(L"%.*g", 15, 0.1)), L"0.1");
    EXPECT_EQ(spills.text, spills.inline_buffer);
    EXPECT_TRUE(spills.heap_string.IsEmpty());

    ORVA::small_format_buffer<16> refused(L"%n", nullptr);
    EXPECT_EQ(std::wstring(refused.text), L"");
}

TEST(FormatFixedString, FormatsShortAndLongTexts)
{
    EXPECT_EQ(ORVA::format_fixed_string(L"%.*g,%d,%Iu", 15, 1.0 / 3.0, -4, size_t(12)),
              L"0.333333333333333,-4,12");
    const std::wstring long_text(1000, L'z');
    EXPECT_EQ(std::wstring(ORVA::format_fixed_string(L"<%s>", long_text.c_str()).GetString()),
              L"<" + long_text + L">");
}

// A narrow argument's precision counts the characters it decodes to in the ANSI code page (932 by
// default), so a double-byte character is never cut into a replacement character.
TEST(FormatFixedString, PrecisionOfANarrowArgumentCountsDecodedCharacters)
{
    const char *nihon = "\x93\xfa\x96\x7b"; // "日本" in CP932
    const auto text = [](const CStringW &s) { return std::wstring(s.GetString()); };
    EXPECT_EQ(text(ORVA::format_fixed_string(L"[%.1S]", nihon)), L"[日]");
    EXPECT_EQ(text(ORVA::format_fixed_string(L"[%.3S|%.0S|%5.1S]", nihon, nihon, nihon)), L"[日本||    日]");
    EXPECT_EQ(text(ORVA::format_fixed_string(L"[%.2S]", "a\x93\xfa\x96\x7b")), L"[a日]");
}
