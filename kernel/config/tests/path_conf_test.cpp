// The path configuration: the user-interface language and the language-specific files.
#include <orva/path_conf.h>

#include <platform/os_path.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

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

TEST(PathConfFolders, LanguageFileFirstThenTheConfigurationFolder)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_EQ(system("mkdir -p conf lang/ENG/folder.xml && touch lang/ENG/both.xml conf/both.xml"), 0);
    pathname root(platform::from_os_name(scratch.path()).c_str());
    root.append_sepchar(L'\\');
    EXPECT_FALSE(CPathConf::InitLangSpecificConfigPath(pathname(), root + L"lang"));
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf//", root + L"lang\\ENG"));
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"both.xml"), root + L"lang\\ENG\\both.xml");
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"folder.xml"), root + L"conf\\folder.xml");
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"none.xml"), root + L"conf\\none.xml");
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", pathname()));
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"both.xml"), root + L"conf\\both.xml");
}

TEST(PathConfFolders, DefaultFoldersLieBesideTheProgramFolder)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string root(exe, size_t(n));
    root.resize(root.rfind('/'));
    root.resize(root.rfind('/') + 1);
    platform_test::scratch_folder scratch; // the files are looked up from a foreign working folder
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_TRUE(CPathConf::InitDefaultConfigPath());
    const pathname expected(platform::from_os_name(root + "conf/x.xml").c_str());
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"x.xml"), expected);
}
