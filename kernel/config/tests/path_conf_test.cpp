// The path configuration: the user-interface language code.
#include <orva/path_conf.h>

#include <gtest/gtest.h>

using namespace ORVA;

TEST(PathConfLanguage, CodeIsThreeAsciiCapitals)
{
    EXPECT_STREQ(CPathConf::GetUILanguageCode(), L"JPN");
    for (const wchar_t *refused : {static_cast<const wchar_t *>(nullptr), L"", L"eng", L"ENGL", L"EN", L"E1G", L"ÉNG"})
    {
        EXPECT_FALSE(CPathConf::SetUILanguageCode(refused));
        EXPECT_STREQ(CPathConf::GetUILanguageCode(), L"JPN");
    }
    ASSERT_TRUE(CPathConf::SetUILanguageCode(L"ENG"));
    EXPECT_STREQ(CPathConf::GetUILanguageCode(), L"ENG");
    EXPECT_TRUE(CPathConf::SetUILanguageCode(L"JPN"));
}
