// The desktop program's start-up, headless: CRivoraApp in a private installation (bin/ with the
// start-up program and the test plug-in, conf/, lang/ENG/, a data folder), with a recording
// splash window and frame. The program prints each step as a "name=value" line, in order.
#include <private_installation.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::write_text_file;

class DesktopStart : public ::testing::Test
{
protected:
    orva_test::private_installation installation{fs::path(::testing::TempDir()) /
                                                 ("rivora_start_" + std::to_string(::getpid()))};
    const fs::path &root = installation.root();
    fs::path data = root / "data";

    void SetUp() override
    {
        installation.add_built("desktop_start_program", "rivoradesk");
        installation.add_built("e2e64.plg", "e2e64.plg");
        add_texts("ENG");
        write_text_file(root / "conf" / "Rivora-menu.xml", "<configuration><menuBar/></configuration>");
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_text_file(data / "dataset.ini",
                        "[metadata]\r\nname=ground\r\ndataType=DEM\r\nlevel=12\r\nbounds=whole\r\n"
                        "extension=dem\r\nlocation=dem/\r\n[layers]\r\n");
        fs::create_directories(data / "dem");
        write_text_file(data / "ORVA.db", "");
    }
    // The libraries' texts of the language and the test module's.
    void add_texts(const std::string &code) const
    {
        installation.add_texts(code, {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml"});
        fs::copy_file(orva_test::test_program_folder() + "e2e.res.xml", root / "lang" / code / "e2e.res.xml",
                      fs::copy_options::overwrite_existing);
    }

    void write_settings(const std::string &settings, const std::string &dataset = "", const std::string &language = "ENG")
    {
        const std::string path = dataset.empty() ? (data / "dataset.ini").string() : dataset;
        write_text_file(root / "conf" / "Rivora.xml",
                        "<?xml version=\"1.0\"?><configuration><settings><UILanguages>" + language +
                            "</UILanguages><UILanguage>" + language + "</UILanguage><dataset>" + path +
                            "</dataset>" + settings +
                            "</settings><plugins><plugin>e2e</plugin></plugins></configuration>");
    }

    std::vector<std::string> run(const std::string &environment = "") const
    {
        return installation.run("rivoradesk", "", environment);
    }
    // The position of the first line that starts with prefix; -1 when none does.
    static int at(const std::vector<std::string> &lines, const std::string &prefix)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    static std::string value(const std::vector<std::string> &lines, const std::string &name)
    {
        const int i = at(lines, name + "=");
        return i < 0 ? "(none)" : lines[i].substr(name.size() + 1);
    }
    // Each prefix is found, after the one before it.
    static void expect_in_order(const std::vector<std::string> &lines,
                                const std::vector<std::string> &prefixes)
    {
        int last = -1;
        for (const std::string &prefix : prefixes)
        {
            int found = -1;
            for (size_t i = last + 1; i < lines.size(); ++i)
                if (lines[i].rfind(prefix, 0) == 0)
                {
                    found = static_cast<int>(i);
                    break;
                }
            EXPECT_GE(found, 0) << "not after line " << last << ": " << prefix << "\n"
                                << ::testing::PrintToString(lines);
            if (found >= 0)
                last = found;
        }
    }
};

TEST_F(DesktopStart, TheSplashGoesBeforeTheFrameIsShown)
{
    write_settings("<caption>  Map  </caption>");
    const std::vector<std::string> lines = run();
    expect_in_order(lines,
                    {"splash=shown", "note=", "module=OnLoadModule", "LoadFrame=100|0xCF8000|main=1",
                     "module=OnCreate", "module=ProcessCommandLine", "loaded=1|visible=0", "foreground=frame",
                     "splash=destroyed|target=none|frame_visible=0", "shown=splash_alive=0",
                     "closing=visible=1|show=3|title=Map", "module=OnPreDestroy", "module=OnDestroy",
                     "frame=deleted", "module=OnExitInstance", "exit=0", "module=deleted", "status=0"});
}

TEST_F(DesktopStart, NoLogoAndCaptions)
{
    // Without a caption, or with blanks only, the title stays the one the shell set up.
    write_settings("<noLogo>true</noLogo><maximized>false</maximized>");
    const std::vector<std::string> plain = run();
    EXPECT_EQ(at(plain, "splash="), -1);
    EXPECT_EQ(at(plain, "note="), -1);
    EXPECT_EQ(at(plain, "foreground="), -1);
    // The title the shell set up is the program's string 100.
    expect_in_order(plain, {"loaded=1|visible=0", "shown=", "closing=visible=1|show=5|title=Rivora", "exit=0"});

    write_settings("<noLogo>false</noLogo><caption>   </caption>");
    const std::vector<std::string> blank = run();
    EXPECT_GE(at(blank, "splash=shown"), 0);
    EXPECT_EQ(value(blank, "closing"), "visible=1|show=3|title=Rivora");
}

// The frame's menu, icons, normal size and idle text come from the program's resources, the
// strings in the user-interface language.
TEST_F(DesktopStart, TheFrameTakesTheProgramsResources)
{
    struct language
    {
        const char *code;
        const char *idle;
    };
    for (const language &l : {language{"ENG", "Ready"}, language{"JPN", "レディ"}})
    {
        SCOPED_TRACE(l.code);
        add_texts(l.code);
        // Without a menu bar in the menu configuration the window keeps its resource menu.
        write_text_file(root / "conf" / "Rivora-menu.xml", "<configuration/>");
        write_settings(std::string("<maximized>false</maximized>"), "", l.code);
        const std::vector<std::string> lines = run();
        const std::string resources = value(lines, "resources");
        EXPECT_EQ(resources.substr(0, resources.find("|rect=")),
                  "menu=ヘルプ(&H)>バージョン情報(&A)...#57664|icons=16x16,32x32") << resources;
        EXPECT_NE(resources.find(std::string("|idle=") + l.idle), std::string::npos) << resources;
        // The normal size lies within the work area and is smaller than it.
        int left = 0, top = 0, right = 0, bottom = 0, work_left = 0, work_top = 0, work_right = 0, work_bottom = 0;
        ASSERT_EQ(std::sscanf(resources.c_str() + resources.find("|rect="), "|rect=%d,%d,%d,%d|work=%d,%d,%d,%d", &left,
                              &top, &right, &bottom, &work_left, &work_top, &work_right, &work_bottom),
                  8)
            << resources;
        EXPECT_GE(left, work_left);
        EXPECT_GE(top, work_top);
        EXPECT_LE(right, work_right);
        EXPECT_LE(bottom, work_bottom);
        EXPECT_LT(right - left, work_right - work_left);
        EXPECT_LT(bottom - top, work_bottom - work_top);
        EXPECT_GT(right - left, (work_right - work_left) / 2);
        EXPECT_EQ(value(lines, "status"), "0");
    }
    // The menu configuration's menu bar takes the place of the resource menu (an empty one here).
    write_text_file(root / "conf" / "Rivora-menu.xml", "<configuration><menuBar/></configuration>");
    write_settings("");
    const std::string resources = value(run(), "resources");
    EXPECT_EQ(resources.rfind("menu=none|", 0), 0u) << resources;
}

TEST_F(DesktopStart, FailedStartsTakeTheSplashDownAndShowNoFrame)
{
    struct failure
    {
        const char *name;
        std::string dataset;
        std::string environment;
        std::vector<std::string> expected;
    };
    // A dataset definition that cannot be loaded (a path that does not exist opens the data-folder
    // dialog instead, which waits for the user).
    const std::string missing = (root / "broken" / "dataset.ini").string();
    write_text_file(missing, "");
    const failure failures[] = {
        {"world",
         missing,
         "",
         {"splash=shown", "module=DoMessageBox|", "splash=destroyed|target=none", "exit="}},
        {"frame",
         "",
         "E2E_REFUSE_COMMAND_LINE=1",
         {"splash=shown", "LoadFrame=100|0xCF8000|main=1", "module=ProcessCommandLine|refused", "loaded=0",
          "splash=destroyed|target=none|frame_visible=0", "frame=deleted", "module=OnExitInstance", "exit="}},
    };
    for (const failure &f : failures)
    {
        SCOPED_TRACE(f.name);
        write_settings("", f.dataset);
        const std::vector<std::string> lines = run(f.environment);
        expect_in_order(lines, f.expected);
        EXPECT_EQ(at(lines, "shown="), -1);
        EXPECT_EQ(at(lines, "foreground="), -1);
        EXPECT_EQ(value(lines, "status"), value(lines, "exit"));
        // A failed start is no success to whoever started the program.
        EXPECT_EQ(value(lines, "exit"), "1");
    }
    // The dataset's message names the missing path.
    write_settings("", missing);
    const std::vector<std::string> lines = run();
    EXPECT_EQ(at(lines, "LoadFrame="), -1);
    const int box = at(lines, "module=DoMessageBox|");
    ASSERT_GE(box, 0);
    EXPECT_NE(lines[box].find(missing), std::string::npos) << lines[box];
}

TEST_F(DesktopStart, TheShippedRelativeDataFolderMovesWithTheProgram)
{
    // The default settings name the data folder from the program folder; the installation lies in
    // a folder of the test's own, so nothing of the build's paths can stand in for it.
    write_settings("", "../data/dataset.ini");
    const std::vector<std::string> lines = run();
    EXPECT_EQ(at(lines, "module=DoMessageBox|"), -1) << ::testing::PrintToString(lines);
    EXPECT_GE(at(lines, "LoadFrame="), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(value(lines, "exit"), "0");
}
} // namespace
