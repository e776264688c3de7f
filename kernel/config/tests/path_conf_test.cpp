// The path configuration: the user-interface language, the language-specific files and the
// start-up of a program in an installation.
#include <orva_test_paths.h>
#include <orva/path_conf.h>

#include <platform/os_path.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace ORVA;

// The language code is static state of CPathConf, shared by the tests of this process. The test
// therefore relies on JPN being in force when it starts and puts JPN back at its end; a test that
// left ENG behind would break the first expectation.
TEST(PathConfLanguage, CodeIsThreeAsciiCapitals)
{
    EXPECT_STREQ(CPathConf::GetUILanguageCode(), L"JPN");
    // Refused are null, the empty text, small letters, four letters, two letters, a digit in the
    // middle, and É, which is a capital but lies outside A to Z. The cast is needed because a bare
    // nullptr has a type of its own, and the list could then not agree on one element type.
    for (const wchar_t *refused :
         {static_cast<const wchar_t *>(nullptr), L"", L"eng", L"ENGL", L"EN", L"E1G", L"ÉNG"})
    {
        EXPECT_FALSE(CPathConf::SetUILanguageCode(refused));
        // Looked at after each refusal, since a refused code must leave the former one in force.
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
    // The relative names are made in the scratch folder. folder.xml is made as a folder, so that a
    // name which exists in the language folder without being a file is covered too; both.xml
    // exists on both sides.
    ASSERT_EQ(system("mkdir -p conf lang/ENG/folder.xml && touch lang/ENG/both.xml conf/both.xml"), 0);
    pathname root(platform::from_os_name(scratch.path()).c_str());
    root.append_sepchar(L'\\');
    // A configuration folder is required, so an empty one is refused even with a language folder
    // given. The reverse, an empty language folder, is accepted further down.
    EXPECT_FALSE(CPathConf::InitLangSpecificConfigPath(pathname(), root + L"lang"));
    // One folder ends in two separators and the other in none; the names expected below have one
    // separator before the file name in both cases.
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf//", root + L"lang\\ENG"));
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"both.xml"), root + L"lang\\ENG\\both.xml");
    // The language folder holds this name only as a folder, which does not count as a file, so the
    // answer moves on to the configuration folder.
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"folder.xml"), root + L"conf\\folder.xml");
    // A name found in neither folder still gets a path in the configuration folder. Callers can't
    // take a returned path as a sign that the file exists.
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"none.xml"), root + L"conf\\none.xml");
    // lang/ENG/both.xml is still on disk here, so the answer from conf shows that the second call
    // replaced the language folder and did not keep the former one.
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", pathname()));
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"both.xml"), root + L"conf\\both.xml");
}

TEST(PathConfFolders, DefaultFoldersLieBesideTheProgramFolder)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink writes no closing zero, so the text is built from the returned length.
    std::string root(exe, size_t(n));
    // The first cut drops the program's name, the second its folder but keeps the slash:
    // "/x/bin/test" becomes "/x/bin" and then "/x/".
    root.resize(root.rfind('/'));
    root.resize(root.rfind('/') + 1);
    platform_test::scratch_folder scratch; // the files are looked up from a foreign working folder
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_TRUE(CPathConf::InitDefaultConfigPath());
    const pathname expected(platform::from_os_name(root + "conf/x.xml").c_str());
    EXPECT_EQ(CPathConf::GetLangSpecificConfigFileName(L"x.xml"), expected);
}

// A fake installation in a private folder: bin/ with a copy of the start-up program, conf/, and
// lang/ENG and lang/JPN with the kernel's resource files, the per-user folders in the same
// folder. The program runs with only the variables given.
class FakeInstallation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        ASSERT_EQ(system("mkdir -p bin conf lang/ENG lang/JPN home data config docs"), 0);
        program = root + "bin/start_program";
        // The program finds its folders from its own location, so it has to be a copy inside bin/
        // to pick up this installation's conf and lang. The copy is written as plain data and
        // needs the execute bits set afterwards.
        files_test::write_file(program, files_test::read_file(orva_test::build_path("ORVA_PATH_CONF_PROGRAM")));
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        // Both languages need their resource file, because Init fails when the kernel's texts
        // cannot be loaded.
        for (const char *code : {"ENG", "JPN"})
            files_test::write_file(
                root + "lang/" + code + "/orvacore.res.xml",
                files_test::read_file(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + code + "/orvacore.res.xml"));
    }

    // Empty entries give a valid file with no settings in it, which is a different case from
    // having no file.
    static std::string settings(const std::string &entries)
    {
        return "<?xml version=\"1.0\"?><configuration><settings>" + entries + "</settings></configuration>";
    }
    // Lies below the folder that run() hands over as XDG_DATA_HOME, so it is the file the started
    // program treats as the user's own.
    std::string user_file() const { return root + "data/Kestrow/Rivora/Rivora.xml"; }
    // Returns void because the ASSERT macros leave the function with a plain return. The folder is
    // made here since the program creates it only when it runs.
    void write_user(const std::string &entries) const
    {
        ASSERT_EQ(system(("mkdir -p " + root + "data/Kestrow/Rivora").c_str()), 0);
        files_test::write_file(user_file(), settings(entries));
    }

    // The program's "name=value" lines.
    std::map<std::string, std::string> run(const std::string &lang, const char *argument = "") const
    {
        // env -i empties the environment, so the tester's own locale and XDG folders cannot steer
        // the result. LANG is the system language that the program sees.
        std::string command = "env -i LD_LIBRARY_PATH=" + orva_test::build_path("ORVA_LIB_DIR") + " HOME=" + root +
                              "home XDG_DATA_HOME=" + root + "data XDG_CONFIG_HOME=" + root +
                              "config XDG_DOCUMENTS_DIR=" + docs + " LANG=" + lang;
        // The sanitizer options are the exception to the empty environment and are handed on only
        // when they are set.
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                command += std::string(" ") + name + "=" + value;
        command += " " + program + " " + argument;
        std::map<std::string, std::string> values;
        FILE *out = popen(command.c_str(), "r");
        // With an empty map the callers' at("exit") or at("init") throws, so a program that could
        // not be started fails the test.
        if (out == nullptr)
            return values;
        char line[4096];
        while (std::fgets(line, sizeof line, out) != nullptr)
        {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            // Cut at the first '=', so a value may contain further ones. Lines without any are
            // dropped.
            const size_t eq = text.find('=');
            if (eq != std::string::npos)
                values[text.substr(0, eq)] = text.substr(eq + 1);
        }
        // This is the wait status, "0" only for a normal end with code 0. The program returns 0
        // even when Init failed, so the tests have to check "init" as well.
        values["exit"] = std::to_string(pclose(out));
        return values;
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string program;
    // Must stay below scratch, because members are initialised in the order of their declaration
    // and this one reads the scratch path. Tests may change it before calling run().
    std::string docs = scratch.path() + "/docs";
};

TEST_F(FakeInstallation, FoldersLieBesideTheProgramAndInTheUsersFolders)
{
    const std::map<std::string, std::string> found = run("ja_JP.UTF-8");
    ASSERT_EQ(found.at("exit"), "0");
    EXPECT_EQ(found.at("init"), "1") << found.at("error");
    // These comparisons are on the exact text, separators included: "bin\" but "conf/". A change
    // in how the paths are joined shows up here.
    EXPECT_EQ(found.at("module"), root + "bin\\");
    EXPECT_EQ(found.at("conf"), root + "conf/");
    EXPECT_EQ(found.at("code"), "JPN");
    EXPECT_EQ(found.at("app"), root + "data\\Kestrow\\Rivora\\");
    EXPECT_EQ(found.at("docs"), root + "docs\\Rivora\\");
    // SetUp made only data/ and docs/, so the folders below them come from the program's run.
    EXPECT_TRUE(files_test::present(root + "data/Kestrow/Rivora"));
    EXPECT_TRUE(files_test::present(root + "docs/Rivora"));
    EXPECT_EQ(found.at("data"), "/var/lib\\Kestrow\\Rivora\\");
    // Asked for without creating it.
    EXPECT_EQ(found.at("roaming"), root + "config\\Kestrow\\Rivora\\");
    EXPECT_FALSE(files_test::present(root + "config/Kestrow"));
    EXPECT_EQ(found.at("kernel"), "システムのメモリまたはリソースが不足しています。");
    // Close did not write the user settings it made.
    EXPECT_FALSE(files_test::present(user_file()));

    // A documents folder that cannot be made gives the program folder.
    files_test::write_file(root + "plain_file", "");
    // Nothing can be created below a plain file, whatever rights the tester has, so making the
    // documents folder must fail. The next run() reads the changed member.
    docs = root + "plain_file/docs";
    EXPECT_EQ(run("ja_JP.UTF-8").at("docs"), root + "bin\\");
}

TEST_F(FakeInstallation, LanguageComesFromTheSettingsOrTheOfferedSystemLanguage)
{
    struct row
    {
        // An empty string writes a user file without entries; only null leaves the file out.
        const char *user;     // UILanguage of the user settings, null for no file
        const char *defaults; // the default settings' entries, null for no file
        const char *lang;     // LANG
        const char *code;     // the language chosen
    };
    // A user's ENG beats a default JPN, and a default ENG beats the Japanese system. With no
    // language named, the system's is taken if it is offered; German is not, so "JPN, ENG" gives
    // ENG and a list of JPN alone gives JPN. A malformed "eng" or "ENGL" is not treated like a
    // missing setting: it ends at JPN, where the same list without it gave ENG.
    const row rows[] = {
        {"<UILanguage>ENG</UILanguage>", "<UILanguage>JPN</UILanguage><UILanguages>JPN, ENG</UILanguages>",
         "ja_JP.UTF-8", "ENG"},
        {nullptr, "<UILanguage>ENG</UILanguage>", "ja_JP.UTF-8", "ENG"},
        {"", "<UILanguages>JPN, ENG</UILanguages>", "ja_JP.UTF-8", "JPN"},
        {nullptr, "<UILanguages>JPN, ENG</UILanguages>", "de_DE.UTF-8", "ENG"},
        {nullptr, "<UILanguages>JPN</UILanguages>", "de_DE.UTF-8", "JPN"},
        {"<UILanguage>eng</UILanguage>", "<UILanguages>JPN, ENG</UILanguages>", "de_DE.UTF-8", "JPN"},
        {"<UILanguage>ENGL</UILanguage>", "<UILanguages>JPN, ENG</UILanguages>", "de_DE.UTF-8", "JPN"},
        {nullptr, nullptr, "de_DE.UTF-8", "JPN"},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(std::string(r.user ? r.user : "(no user file)") + " " +
                     (r.defaults ? r.defaults : "(none)") + " " + r.lang);
        // The files of the row before would otherwise still count. The result is ignored because
        // there may be nothing to remove.
        std::remove(user_file().c_str());
        std::remove((root + "conf/Rivora.xml").c_str());
        if (r.user)
            write_user(r.user);
        if (r.defaults)
            files_test::write_file(root + "conf/Rivora.xml", settings(r.defaults));
        const std::map<std::string, std::string> found = run(r.lang);
        ASSERT_EQ(found.at("init"), "1") << found.at("error");
        EXPECT_EQ(found.at("code"), r.code);
        EXPECT_EQ(found.at("static:none.xml"), root + "conf/none.xml");
        // The text proves that the resource file of the chosen language was loaded, not just that
        // its code was set.
        const std::string oom = found.at("kernel");
        EXPECT_EQ(oom, std::string(r.code) == "ENG" ? "The system is out of memory or resources."
                                                    : "システムのメモリまたはリソースが不足しています。");
    }
}

TEST_F(FakeInstallation, LanguageFilesComeFirstAndTheListGrowsWithEveryStart)
{
    files_test::write_file(root + "conf/Rivora.xml", settings("<UILanguages>JPN, ENG</UILanguages>"));
    // The JPN folder holds conf_only.xml as a folder, so that name must be answered from conf.
    ASSERT_EQ(
        system("touch conf/both.xml lang/JPN/both.xml conf/conf_only.xml && mkdir lang/JPN/conf_only.xml"),
        0);
    const std::map<std::string, std::string> found = run("ja_JP.UTF-8", "twice");
    ASSERT_EQ(found.at("init"), "1") << found.at("error");
    // The program asks through the object and through the static function; both must give the same
    // paths.
    for (const char *form : {"own:", "static:"})
    {
        SCOPED_TRACE(form);
        EXPECT_EQ(found.at(std::string(form) + "both.xml"), root + "lang/JPN/both.xml");
        EXPECT_EQ(found.at(std::string(form) + "conf_only.xml"), root + "conf/conf_only.xml");
        EXPECT_EQ(found.at(std::string(form) + "none.xml"), root + "conf/none.xml");
    }
    // Each Init appends its offered languages to a static list without clearing it, so two starts
    // with "JPN, ENG" leave four entries.
    EXPECT_EQ(found.at("offered"), "JPN;ENG;JPN;ENG;");
}

TEST_F(FakeInstallation, CloseWritesTheUserSettingsOnlyWhenChanged)
{
    // The XML comment and the tight layout serve as a marker: the file is compared byte for byte,
    // so even a rewrite with equal settings would be likely to show.
    const std::string unchanged = settings("<UILanguage>JPN</UILanguage><!-- kept as it is -->");
    // Called for the folder it makes; the next line replaces the file's content.
    write_user("");
    files_test::write_file(user_file(), unchanged);
    ASSERT_EQ(run("ja_JP.UTF-8").at("init"), "1");
    EXPECT_EQ(files_test::read_file(user_file()), unchanged);

    std::remove(user_file().c_str());
    // The user file was just removed, so Close has to create it from the changed settings alone.
    ASSERT_EQ(run("ja_JP.UTF-8", "modify").at("init"), "1");
    const std::string written = files_test::read_file(user_file());
    EXPECT_NE(written.find("<configuration>"), std::string::npos) << written;
    EXPECT_NE(written.find("<lastRun>yes</lastRun>"), std::string::npos) << written;
}

TEST_F(FakeInstallation, AMissingResourceFileFailsTheStart)
{
    // conf has no copy either. The lookup falls back to conf for a name it cannot find, which is
    // why the error names the file there and not in lang/JPN.
    std::remove((root + "lang/JPN/orvacore.res.xml").c_str());
    const std::map<std::string, std::string> found = run("ja_JP.UTF-8");
    EXPECT_EQ(found.at("exit"), "0");
    EXPECT_EQ(found.at("init"), "0");
    // The message puts the file and a colon on the first line; the program has turned the line
    // feed after it into "; ".
    const std::string named = root + "conf/orvacore.res.xml:; ";
    EXPECT_EQ(found.at("error").substr(0, named.size()), named);
    EXPECT_GT(found.at("error").size(), named.size()) << "the reason follows";
}
