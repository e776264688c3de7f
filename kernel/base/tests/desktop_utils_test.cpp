#include <orva/desktop_utils.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using ORVA::CheckFontInstalled;

// The first family fc-list reports that is short enough to be a face name; empty when none is.
std::wstring installed_family()
{
    std::string family;
    if (FILE *list = ::popen("fc-list : family 2>/dev/null", "r"))
    {
        char line[512];
        while (family.empty() && std::fgets(line, sizeof line, list) != nullptr)
        {
            std::string name(line);
            name = name.substr(0, name.find_first_of(",\n"));
            if (!name.empty() && name.size() < 32)
                family = name;
        }
        ::pclose(list);
    }
    return std::wstring(family.begin(), family.end());
}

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
