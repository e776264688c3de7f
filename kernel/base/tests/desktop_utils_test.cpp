#include "installed_font.h"

#include <orva/desktop_utils.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using font_test::installed_family;
using ORVA::CheckFontInstalled;

TEST(CheckFontInstalled, NamesThatCannotBeFacesAreNotAsked)
{
    EXPECT_FALSE(CheckFontInstalled(nullptr));
    EXPECT_FALSE(CheckFontInstalled(L""));
    EXPECT_FALSE(CheckFontInstalled(L"NoSuchFontFamilyHere"));
    const std::wstring family = installed_family();
    if (family.empty())
        GTEST_SKIP() << "no font family is installed";
    EXPECT_TRUE(CheckFontInstalled(family.c_str()));
    // ASCII letters in any case; the name padded to 32 characters is too long to be asked.
    std::wstring other_case = family;
    for (wchar_t &c : other_case)
        c = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'A' && c <= L'Z') ? c + 32 : c;
    EXPECT_TRUE(CheckFontInstalled(other_case.c_str()));
    EXPECT_FALSE(CheckFontInstalled((family + std::wstring(32 - family.size(), L' ')).c_str()));
    EXPECT_FALSE(CheckFontInstalled(std::wstring(40, L'A').c_str()));

    CheckFontInstalled copy(L"");
    copy = CheckFontInstalled(family.c_str());
    EXPECT_TRUE(copy);
}
} // namespace

TEST(Unescape, BackslashTakesTheNextCharacterAndNGivesALineFeed)
{
    struct
    {
        const wchar_t *text;
        const wchar_t *expected;
    } const cases[] = {
        {L"a\\nb", L"a\nb"}, {L"a\\\\b", L"a\\b"}, {L"ab\\", L"ab"}, {L"\\x\\\"", L"x\""}, {L"plain", L"plain"}, {L"", L""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ORVA::Unescape(c.text), c.expected) << c.text;
}
