#include <platform/text_case.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
std::wstring map(uint32_t flags, const std::wstring &text)
{
    std::wstring out;
    return platform::map_string(flags, text, out) ? out : L"<failed>";
}
} // namespace

TEST(TextCase, FoldsBeyondAsciiIndependentlyOfTheHostLocale)
{
    EXPECT_EQ(platform::to_upper(L'a'), L'A');
    EXPECT_EQ(platform::to_upper(L'é'), L'É');
    EXPECT_EQ(platform::to_lower(L'Ä'), L'ä');
    EXPECT_EQ(platform::to_upper(L'日'), L'日');
    EXPECT_TRUE(platform::is_space(L'\x3000'));
    EXPECT_TRUE(platform::is_space('\v'));
    EXPECT_FALSE(platform::is_space(static_cast<char>(0xA0)));
}

TEST(TextCase, MapsKanaThenWidthThenCase)
{
    using namespace platform;
    EXPECT_EQ(map(LCMAP_UPPERCASE | LCMAP_KATAKANA | LCMAP_HALFWIDTH, L"ひらがなカタカナ１２３ａｂｃ"),
              L"ﾋﾗｶﾞﾅｶﾀｶﾅ123ABC");
    EXPECT_EQ(map(LCMAP_HALFWIDTH, L"パ・ー「」。、　ヴヮ゛"), L"ﾊﾟ･ｰ｢｣｡､ ｳﾞヮﾞ");
    EXPECT_EQ(map(LCMAP_KATAKANA, L"ゝぁゔ"), L"ヽァヴ");
    EXPECT_EQ(map(LCMAP_UPPERCASE, L"ｂé"), L"ＢÉ");
    EXPECT_EQ(map(0x100, L"abc"), L"<failed>");
}
