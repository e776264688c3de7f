// The four staged flood programs as a user starts them: the language of their texts follows the
// locale unless the user's settings name one, and every sub-command's help lists its options.
#include <orva_test_paths.h>
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct LanguageCase
{
    const char *environment; // the locale variables, as "NAME=value ..."
    bool userSetsEnglish;    // the per-user settings hold "UILanguage" ENG
    bool japanese;           // the texts expected
};

TEST(PvxPrograms, TheLocaleChoosesTheLanguageAndTheUsersSettingWins)
{
    // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty LC_ALL counts as not set.
    // A locale that is neither English nor Japanese, such as de_DE, gives English. The last row
    // has a Japanese locale that the user's setting overrides.
    const LanguageCase cases[] = {
        {"LANG=en_US.UTF-8", false, false},
        {"LANG=C.UTF-8", false, false},
        {"LC_ALL=C", false, false},
        {"LANG=ja_JP.UTF-8", false, true},
        {"LANG=en_US.UTF-8 LC_MESSAGES=ja_JP.UTF-8", false, true},
        {"LANG=ja_JP.UTF-8 LC_ALL=de_DE.UTF-8", false, false},
        {"LANG=ja_JP.UTF-8 LC_ALL=", false, true},
        {"LANG=ja_JP.UTF-8", true, false},
    };
    // The key names the build path of the program, and the arguments are those that make it print
    // its usage; two of the programs do so when started without any.
    const struct
    {
        const char *key;
        const char *arguments;
    } programs[] = {
        {"PVXSOLVE_PROGRAM", "--help"},
        {"PVXEXPORT_PROGRAM", ""},
        {"PVXPEAK_PROGRAM", ""},
        {"PVXJOURNAL_PROGRAM", "-h"},
    };
    for (const LanguageCase &c : cases)
    {
        // A new folder for every case keeps the settings file of one case out of the next.
        platform_test::scratch_folder scratch;
        const std::string root = scratch.path() + "/";
        // The settings folder is made in every case, because write_file does not create folders
        // and would fail silently without it. Only the file inside tells the cases apart.
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "config " + root + "data/Kestrow/Rivora").c_str()), 0);
        if (c.userSetsEnglish)
            pvx_test::write_file(root + "data/Kestrow/Rivora/Rivora.xml",
                                 "<?xml version=\"1.0\"?><configuration><settings><UILanguage>ENG</UILanguage>"
                                 "</settings></configuration>");
        for (const auto &program : programs)
        {
            SCOPED_TRACE(std::string(c.environment) + (c.userSetsEnglish ? " (user: ENG) " : " ") + program.key);
            // "env -i" drops the inherited variables, so the locale of whoever runs the tests has
            // no influence. The case's variables stay unquoted on purpose of the shell: it splits
            // "LANG=... LC_MESSAGES=..." into two assignments. Both output streams go to one file,
            // since the usage may arrive on either.
            const std::string command = "env -i HOME=" + root + "home XDG_DATA_HOME=" + root + "data XDG_CONFIG_HOME=" +
                                        root + "config " + c.environment + " " +
                                        orva_test::build_path(program.key) + " " + program.arguments + " >" + root +
                                        "err.txt 2>&1";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            // The usage opens a line of its own (pvxpeak names a missing argument first, and writes to
            // standard output).
            const std::string err = "\n" + pvx_test::read_file(root + "err.txt");
            // Programs differ in the capital letter, so both spellings count. The line feed in
            // front ties the match to the start of a line.
            const bool english = err.find("\nUsage:") != std::string::npos || err.find("\nusage:") != std::string::npos;
            const bool japanese = err.find("\n\xe4\xbd\xbf\xe3\x81\x84\xe6\x96\xb9:") != std::string::npos;
            // Both languages are checked in each run, so a program that prints neither usage, or
            // both, fails as well.
            EXPECT_EQ(japanese, c.japanese) << err;
            EXPECT_EQ(english, !c.japanese) << err;
        }
    }
}
TEST(PvxPrograms, EverySubCommandsHelpListsItsOwnOptions)
{
    platform_test::scratch_folder scratch;
    const std::string root = scratch.path() + "/";
    // The options are plain substrings of the help text. The space after a short one, as in "-R ",
    // keeps it from matching the beginning of a longer word.
    const struct
    {
        const char *subCommand;
        std::vector<const char *> options;
    } cases[] = {
        {"txt", {"-o <output text file>", "-#"}},
        {"csv", {"-S 1|2|3|4", "--seconds", "-x <n>", "--guideline"}},
        {"nc", {"-l 0..9", "-R ", "-w ", "-b "}},
        {"max2nc", {"-l 0..9", "-K ", "-P <file>"}},
        {"max2csv", {"-S 1|2|3|4", "--export-interpolation", "-I <file>"}},
        {"mcc2nc", {"-l 0..9", "-L <folder>"}},
        {"mcc2csv", {"-S 1|2|3|4", "-L <folder>"}},
        {"mcc2mcc", {"-L <folder>"}},
        {"mcc", {"-F <folder>", "-u ", "-d <n>"}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.subCommand);
        // The C locale selects the English texts. Each sub-command overwrites out.txt, so one
        // folder serves them all.
        const std::string command = "env -i HOME=" + root + " XDG_DATA_HOME=" + root + " XDG_CONFIG_HOME=" + root +
                                    " LANG=C.UTF-8 " + orva_test::build_path("PVXEXPORT_PROGRAM") + " " +
                                    c.subCommand + " -h >" + root + "out.txt 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // Asking for help is expected to end with exit code 4, not 0; a script that calls these
        // sub-commands sees it as a failure.
        EXPECT_EQ(WEXITSTATUS(status), 4);
        const std::string out = pvx_test::read_file(root + "out.txt");
        // Only the presence of the listed options is checked: an option added to the help does not
        // fail the test, a renamed or dropped one does.
        for (const char *option : c.options)
            EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
    }
}
} // namespace
