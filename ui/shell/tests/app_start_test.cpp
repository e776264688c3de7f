// The desktop's start-up in a private installation: a copy of the start-up program in bin/ with
// the test plug-ins and two handler libraries, conf/ with the settings, the menu configuration,
// the global resources and "DataPath.ini", lang/ENG/ with the library's texts, and a data folder
// with a dataset definition and a database. The program prints what it found as "name=value".
#include <private_installation.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::read_text_file;
using orva_test::write_text_file;

class FakeDesktop : public ::testing::Test
{
protected:
    orva_test::private_installation installation{fs::path(::testing::TempDir()) /
                                                 ("orva_desktop_" + std::to_string(::getpid()))};
    const fs::path &root = installation.root();
    fs::path data = root / "data folder";

    void SetUp() override
    {
        installation.add_built("shell_app_start_program", "start");
        fs::permissions(root / "bin" / "start", fs::perms::owner_all);
        for (const char *plugin : {"test64.plg", "noentry64.plg", "null64.plg"})
            installation.add_built(plugin, plugin);
        // Two dataset handlers: one found under its name, one with ".dplg" added.
        installation.add_built("noentry64.plg", "plain");
        installation.add_built("noentry64.plg", "suffixed.dplg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml"});
        write_text_file(root / "conf" / "Rivora-menu.xml", "<configuration><menuBar/></configuration>");
        write_text_file(root / "conf" / "global.res.xml",
                        "<configuration><datasetNames><datasetName category=' default '> Ground </datasetName>"
                        "<datasetName category=''>skipped</datasetName></datasetNames></configuration>");
        write_text_file(data / "dataset.ini",
                        "[metadata]\r\nname=ground\r\ndataType=DEM\r\nlevel=12\r\nbounds=whole\r\n"
                        "extension=dem\r\nlocation=dem/\r\n[layers]\r\n");
        fs::create_directories(data / "dem");
        write_text_file(data / "ORVA.db", "");
    }

    void write_settings(const std::string &settings, const std::string &extra = "")
    {
        write_text_file(root / "conf" / "Rivora.xml", "<?xml version=\"1.0\"?><configuration><settings>"
                                                      "<UILanguages>ENG</UILanguages><UILanguage>ENG</UILanguage>" +
                                                          settings + "</settings>" + extra + "</configuration>");
    }
    fs::path user_file() const { return root / "home" / "data" / "Kestrow" / "Rivora" / "Rivora.xml"; }

    // The program's lines, in order, then its "status=<exit code>".
    std::vector<std::string> run(const char *argument = "") const { return installation.run("start", argument); }
    static std::string value(const std::vector<std::string> &lines, const std::string &name)
    {
        for (const std::string &line : lines)
            if (line.rfind(name + "=", 0) == 0)
                return line.substr(name.size() + 1);
        return "(none)";
    }
    static std::vector<std::string> all(const std::vector<std::string> &lines, const std::string &name)
    {
        std::vector<std::string> found;
        for (const std::string &line : lines)
            if (line.rfind(name + "=", 0) == 0)
                found.push_back(line.substr(name.size() + 1));
        return found;
    }
};

TEST_F(FakeDesktop, TheWorldLoadsInItsOrder)
{
    write_settings("<dataset>" + (data / "dataset.ini").string() + "</dataset>",
                   "<plugins><plugin>test</plugin><plugin>missing</plugin><plugin>../x</plugin>"
                   "<plugin>noentry</plugin><plugin>null</plugin></plugins>"
                   "<datasetHandlers><datasetHandler>plain</datasetHandler><datasetHandler>suffixed</datasetHandler>"
                   "<datasetHandler>absent</datasetHandler><datasetHandler>a/b</datasetHandler></datasetHandlers>");
    write_text_file(root / "lang" / "ENG" / "test.xml", "<configuration><settings><greeting>hello</greeting></settings>"
                                               "</configuration>");
    const std::vector<std::string> lines = run();
    ASSERT_EQ(value(lines, "status"), "0") << ::testing::PrintToString(lines);
    EXPECT_EQ(value(lines, "init"), "1");
    EXPECT_EQ(value(lines, "world"), "1") << ::testing::PrintToString(lines);
    EXPECT_EQ(value(lines, "caption"), "Rivora");
    EXPECT_EQ(value(lines, "appname"), "Rivora");
    EXPECT_EQ(value(lines, "version"), "Rivora Version 3.6.3");
    EXPECT_EQ(value(lines, "show"), "3");
    EXPECT_EQ(value(lines, "modules"), "uimgr,test");
    EXPECT_EQ(all(lines, "call"), std::vector<std::string>({"InitConfig", "LoadModules"}));
    // Plug-ins, then the handlers found either way, each announced after its heading.
    const std::vector<std::string> notes = all(lines, "note");
    const std::vector<std::string> start(notes.begin(), notes.begin() + std::min<size_t>(notes.size(), 5));
    EXPECT_EQ(start, std::vector<std::string>({"loading plugins...||0", "-|test|1", "loading datasets...||0",
                                               "-|plain|0", "-|suffixed|0"}));
    // The data folder's database is used and remembered.
    EXPECT_EQ(value(lines, "database"), (data / "ORVA.db").string());
    EXPECT_EQ(value(lines, "database.open"), "1");
    EXPECT_EQ(value(lines, "dem.caption"), "Ground");
    EXPECT_TRUE(all(lines, "box").empty()) << ::testing::PrintToString(all(lines, "box"));
    // The UI font comes from the library's texts, through fontconfig.
    EXPECT_EQ(value(lines, "uifont"), "DejaVu Sans");
    EXPECT_EQ(value(lines, "uifont.kernel"), "DejaVu Sans|1");
    // The plug-in's settings documents are named after it.
    EXPECT_EQ(value(lines, "plugin.default"), "hello");
    EXPECT_NE(read_text_file(user_file().parent_path() / "test.xml").find("<seen>yes</seen>"), std::string::npos);
    EXPECT_FALSE(fs::exists(user_file().parent_path() / "test.xml.tmp"));
    const std::string user = read_text_file(user_file());
    EXPECT_NE(user.find("<databasePath>"), std::string::npos) << user;
    EXPECT_NE(user.find("ORVA.db"), std::string::npos) << user;
}

TEST_F(FakeDesktop, CaptionVersionAndDataPathsFromTheSettings)
{
    write_settings("<caption> My Rivora </caption><version>Rivora ${ VERSION } beta</version>"
                   "<maximized>false</maximized>",
                   "<paths><k1>/default/one</k1><k2>/default/two</k2><k3>/default/three</k3></paths>");
    write_text_file(root / "conf" / "DataPath.ini", "[paths]\nk1=/ini/one\nk2=\n");
    write_text_file(user_file(), "<?xml version=\"1.0\"?><configuration><paths><k1>/user/one</k1><k2>/user/two</k2>"
                       "</paths></configuration>");
    const std::vector<std::string> lines = run("nodataset");
    EXPECT_EQ(value(lines, "caption"), "My Rivora");
    EXPECT_EQ(value(lines, "version"), "Rivora 3.6.3 beta");
    EXPECT_EQ(value(lines, "show"), "5");
    EXPECT_EQ(value(lines, "path.k1"), "/ini/one");
    EXPECT_EQ(value(lines, "path.k2"), "/user/two");
    EXPECT_EQ(value(lines, "path.k3"), "/default/three");
    EXPECT_EQ(value(lines, "profile"), "def");
    EXPECT_EQ(value(lines, "profile.modified"), "0");
    EXPECT_EQ(value(lines, "dataset.init"), "0");
    EXPECT_EQ(all(lines, "box"), std::vector<std::string>({"No dataset is defined. Choose a data folder in the "
                                                           "settings.|16"}));
}

TEST_F(FakeDesktop, WithoutADatasetTheDialogAsksAndTheChoiceIsStored)
{
    write_settings("");
    const fs::path bad = root / "empty";
    fs::create_directories(bad);
    const std::vector<std::string> lines = run(("dialog '" + bad.string() + "' '" + data.string() + "'").c_str());
    EXPECT_EQ(all(lines, "dialog"), std::vector<std::string>({"Data folder", "Data folder"}));
    EXPECT_EQ(all(lines, "box"), std::vector<std::string>({"The folder holds no dataset (dataset.ini).|48"}));
    EXPECT_EQ(value(lines, "world"), "1") << ::testing::PrintToString(lines);
    EXPECT_EQ(value(lines, "dataset"), (data / "dataset.ini").string());
    EXPECT_EQ(value(lines, "user.dataset"), (data / "dataset.ini").string());
    EXPECT_NE(read_text_file(user_file()).find("dataset.ini"), std::string::npos);
}

TEST_F(FakeDesktop, FailingStepsShowTheirMessage)
{
    // A definition that cannot be read names its path.
    write_text_file(data / "dataset.ini", "[metadata]\r\nname=broken\r\n");
    write_settings("<dataset>" + (data / "dataset.ini").string() + "</dataset>");
    std::vector<std::string> lines = run();
    EXPECT_EQ(value(lines, "world"), "0");
    EXPECT_EQ(all(lines, "box"), std::vector<std::string>({"The dataset " + (data / "dataset.ini").string() +
                                                           " could not be loaded.|16"}));

    // Without a dataset in batch mode there is no dialog to ask.
    write_settings("");
    lines = run("batch");
    EXPECT_EQ(value(lines, "world"), "0");
    EXPECT_EQ(all(lines, "box"), std::vector<std::string>({"No data folder is defined.|16"}));

    // A missing menu configuration stops the start with the loader's message.
    fs::remove(root / "conf" / "Rivora-menu.xml");
    lines = run();
    EXPECT_EQ(value(lines, "world"), "0");
    ASSERT_EQ(all(lines, "box").size(), 1u);
    EXPECT_NE(all(lines, "box")[0].find("Rivora-menu.xml"), std::string::npos) << all(lines, "box")[0];

    // Without "Rivora.xml"'s resource texts the start ends at once.
    fs::remove_all(root / "lang");
    lines = run();
    EXPECT_EQ(value(lines, "init"), "0");
    EXPECT_EQ(all(lines, "box").size(), 1u);
}
} // namespace
