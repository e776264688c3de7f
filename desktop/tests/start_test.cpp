// The desktop program's start-up, headless: CRivoraApp in a private installation (bin/ with the
// start-up program and the test plug-in, conf/, lang/ENG/, a data folder), with a recording
// splash window and frame. The program prints each step as a "name=value" line, in order.
#include <orva_test_paths.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string built_folder()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string file(self, n > 0 ? static_cast<size_t>(n) : 0);
    return file.substr(0, file.rfind('/') + 1);
}

void write_file(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class DesktopStart : public ::testing::Test
{
protected:
    fs::path root = fs::path(::testing::TempDir()) / ("rivora_start_" + std::to_string(::getpid()));
    fs::path data = root / "data";

    void SetUp() override
    {
        fs::remove_all(root);
        const std::string built = built_folder();
        fs::create_directories(root / "bin");
        fs::copy_file(built + "desktop_start_program", root / "bin" / "rivoradesk");
        fs::copy_file(built + "e2e64.plg", root / "bin" / "e2e64.plg");
        const fs::path lang = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG";
        fs::create_directories(root / "lang" / "ENG");
        for (const char *texts : {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml"})
            fs::copy_file(lang / texts, root / "lang" / "ENG" / texts);
        fs::copy_file(built + "e2e.res.xml", root / "lang" / "ENG" / "e2e.res.xml");
        write_file(root / "conf" / "Rivora-menu.xml", "<configuration><menuBar/></configuration>");
        write_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_file(data / "dataset.ini",
                   "[metadata]\r\nname=ground\r\ndataType=DEM\r\nlevel=12\r\nbounds=whole\r\n"
                   "extension=dem\r\nlocation=dem/\r\n[layers]\r\n");
        fs::create_directories(data / "dem");
        write_file(data / "ORVA.db", "");
    }
    void TearDown() override { fs::remove_all(root); }

    void write_settings(const std::string &settings, const std::string &dataset = "")
    {
        const std::string path = dataset.empty() ? (data / "dataset.ini").string() : dataset;
        write_file(root / "conf" / "Rivora.xml",
                   "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                   "<UILanguage>ENG</UILanguage><dataset>" +
                       path + "</dataset>" + settings +
                       "</settings><plugins><plugin>e2e</plugin></plugins></configuration>");
    }

    std::vector<std::string> run(const std::string &environment = "") const
    {
        fs::create_directories(root / "home" / "data");
        fs::create_directories(root / "home" / "config");
        // The command socket of each run in a runtime folder of its own.
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        std::string command = "env -i LD_LIBRARY_PATH=" + orva_test::build_path("ORVA_LIB_DIR") +
                              " HOME=" + (root / "home").string() +
                              " XDG_DATA_HOME=" + (root / "home/data").string() +
                              " XDG_CONFIG_HOME=" + (root / "home/config").string() +
                              " XDG_RUNTIME_DIR=" + (root / "run").string() + " LANG=C.UTF-8 " + environment;
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                command += std::string(" ") + name + "='" + value + "'";
        command += " '" + (root / "bin" / "rivoradesk").string() + "' 2>/dev/null";
        std::vector<std::string> lines;
        FILE *out = ::popen(command.c_str(), "r");
        if (out == nullptr)
            return lines;
        char text[8192];
        while (std::fgets(text, sizeof text, out) != nullptr)
        {
            std::string one(text);
            if (!one.empty() && one.back() == '\n')
                one.pop_back();
            lines.push_back(one);
        }
        const int status = ::pclose(out);
        lines.push_back("status=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        return lines;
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
    expect_in_order(plain, {"loaded=1|visible=0", "shown=", "closing=visible=1|show=5|title=", "exit=0"});
    const std::string closing = value(plain, "closing");
    const std::string title = closing.substr(closing.find("|title="));
    EXPECT_NE(title, "|title=Map");

    write_settings("<noLogo>false</noLogo><caption>   </caption>");
    const std::vector<std::string> blank = run();
    EXPECT_GE(at(blank, "splash=shown"), 0);
    EXPECT_EQ(value(blank, "closing"), "visible=1|show=3" + title);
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
    write_file(missing, "");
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
    }
    // The dataset's message names the missing path.
    write_settings("", missing);
    const std::vector<std::string> lines = run();
    EXPECT_EQ(at(lines, "LoadFrame="), -1);
    const int box = at(lines, "module=DoMessageBox|");
    ASSERT_GE(box, 0);
    EXPECT_NE(lines[box].find(missing), std::string::npos) << lines[box];
}
} // namespace
