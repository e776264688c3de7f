// The standard plug-in's settings over documents the test writes: help files, the online map
// list and its addresses, the view parameters with their clamps and protected bits, the order of
// the written keys and a round trip through the user settings.
#include "std_settings.h"

#include <orva/scene/view_resources.h>
#include <orva/ui/ui_manager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using ORVA::CStringW;
using ORVA::pathname;
namespace fs = std::filesystem;

// Gives each test three documents held in memory, a record to fill and a scratch folder that
// doubles as the program folder. A test hands document text to load(), runs the settings code on
// the result, and either checks the record or writes the user document out with saved_text() to
// look at its text. The folder name comes from the running test, so the fixture can only be built
// while a test runs, and two runs of the same test at once would share a folder.
class StdSettingsTest : public ::testing::Test
{
protected:
    // One folder per test: ctest runs the tests of this program side by side.
    fs::path folder =
        fs::path(::testing::TempDir()) /
        ("std_settings_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Only user is loaded for every test. The other two stay unloaded until a test gives them
    // text, so the save test works with an empty pair.
    ORVA::xml::CConfiguration user, defaults, global;
    StdSettings settings{nullptr};

    void SetUp() override
    {
        // Clears what an earlier run left, because nothing removes the folder when a test ends. It
        // does no harm when the folder is missing.
        fs::remove_all(folder);
        fs::create_directories(folder / "help");
        // The one help file that exists. A path to any other name under the folder stands for a
        // missing file.
        std::ofstream(folder / "help" / "guide.pdf") << "%PDF";
        // An assertion that fails here keeps the test body from running. Tests that need stored
        // user values load this document again.
        ASSERT_TRUE(load(user, "<settings/>", "settings"));
    }
    // A document of the given text, from a file of its own.
    bool load(ORVA::xml::CConfiguration &conf, const std::string &text, const char *root)
    {
        // The counter gives each load its own file name, settings1.xml for the one in SetUp, then
        // settings2.xml or resources2.xml, so no load overwrites the file of an earlier one.
        const fs::path file = folder / (std::string(root) + std::to_string(++m_files) + ".xml");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // loadDocument opens the file.
        std::ofstream(file) << text;
        return conf.loadDocument(pathname(CStringW(file.wstring().c_str())), nullptr, false, false,
                                 CStringW(root).GetString());
    }
    StdSettings::documents docs()
    {
        // What Save writes through this value has to reach the fixture's own user document, since
        // saved_text() and the read back both use that one.
        return {user, defaults, global, pathname(CStringW(folder.wstring().c_str()))};
    }
    std::string saved_text()
    {
        const fs::path file = folder / "saved.xml";
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(user.saveDocument(pathname(CStringW(file.wstring().c_str()))));
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

private:
    int m_files = 0;
};

TEST_F(StdSettingsTest, HelpFilesAreAddressesOrExistingFilesUnderTheProgramFolder)
{
    // The outer element is the document's root and the inner one a section of the same name. The
    // key number is one above the index: helpFileName1 fills help_files[0] and helpFileName9 fills
    // help_files[8].
    ASSERT_TRUE(
        load(defaults,
             "<settings><settings><helpFileName1>https://example.org/help.html</helpFileName1>"
             "<helpFileName2>help/guide.pdf</helpFileName2><helpFileName3>help/missing.pdf</helpFileName3>"
             "<helpFileName9>ftp://example.org/x</helpFileName9></settings></settings>",
             "settings"));
    settings.LoadHelpFiles(defaults, docs().module_path);
    EXPECT_EQ(settings.help_files[0], L"https://example.org/help.html");
    // Compared as paths, not as strings, so doubled separators make no difference.
    EXPECT_EQ(fs::path(settings.help_files[1].c_str()), folder / "help" / "guide.pdf");
    EXPECT_TRUE(settings.help_files[2].empty());
    // There is no helpFileName4 in the document, and an absent key leaves its entry empty.
    EXPECT_TRUE(settings.help_files[3].empty());
    // Not an http or https address: a file under the program folder, which does not exist.
    EXPECT_TRUE(settings.help_files[8].empty());
}

TEST_F(StdSettingsTest, OnlineMapsTakeTheirLevelsTypesAndAtMostEightNodes)
{
    std::string maps = "<resources><onlineMaps>"
                       "<map url=' https://a/%z ' caption=' A ' minLevel='-3' maxLevel='2' type='blue'/>"
                       "<map url='https://b' caption='B' minLevel='5' maxLevel='1' type='Blue'/>"
                       "<map url='' caption='skipped'/><map url='https://c'/>"
                       "<map url='https://d' caption='D' type='cyberjapan' guidanceText='g'/>";
    // Three of the nodes above are stored, as the one with an empty address and the one without a
    // caption take no place. n0 to n4 then fill places 3 to 7.
    for (int i = 0; i < 6; ++i)
        maps += "<map url='https://n" + std::to_string(i) + "' caption='N'/>";
    maps += "<map url='https://ninth' caption='Ninth'/></onlineMaps></resources>";
    ASSERT_TRUE(load(global, maps, "resources"));
    settings.LoadOnlineMaps(global);
    // Fatal on a mismatch, since the checks below index up to element 7.
    ASSERT_EQ(settings.online_maps.size(), 8u);
    const OnlineMap &a = settings.online_maps[0];
    // Blanks around the address and the caption are dropped, while %z stays as it is until an
    // address is formatted.
    EXPECT_EQ(a.url, L"https://a/%z");
    EXPECT_EQ(a.caption, L"A");
    // The minimum of -3 is raised to 0.
    EXPECT_EQ(std::make_pair(a.min_level, a.max_level), std::make_pair(0, 2));
    EXPECT_EQ(a.image, 48);
    const OnlineMap &b = settings.online_maps[1];
    // A maximum below the minimum is not kept: 1 under 5 becomes 30.
    EXPECT_EQ(std::make_pair(b.min_level, b.max_level), std::make_pair(5, 30));
    EXPECT_EQ(b.image, 46); // types compare with case
    EXPECT_EQ(settings.online_maps[2].caption, L"D");
    EXPECT_EQ(settings.online_maps[2].guidance_text, L"g");
    EXPECT_EQ(settings.online_maps[2].image, 47);
    // The eighth stored map ends the read: n5 and the ninth node are never read.
    EXPECT_EQ(settings.online_maps[7].url, L"https://n4");
}

TEST_F(StdSettingsTest, OnlineMapAddressesFillThePlaceholders)
{
    OnlineMap map;
    map.min_level = 0;
    map.max_level = 18;
    const struct
    {
        const wchar_t *url;
        int zoom;
        int max_level;
        const wchar_t *expected;
    } cases[] = {
        {L"https://t/%z/%Z?lat=%b&lon=%l", 12, 18, L"https://t/12/13?lat=35.500000&lon=139.250000"},
        {L"a%%b%q%", 12, 18, L"a%bq%"},
        {L"z=%z", 40, 30, L"z=30"},
        {L"z=%z", -4, 30, L"z=0"},
    };
    for (const auto &c : cases)
    {
        map.url = c.url;
        map.max_level = c.max_level;
        EXPECT_EQ(settings.FormatOnlineMapUrl(map, 35.5, 139.25, c.zoom), c.expected) << c.url;
    }
}

TEST_F(StdSettingsTest, ViewParamsAreClampedAndKeepTheProgramsBits)
{
    // Bit 0 of the show flags follows showCastle and not the stored value: a stored 1 with false
    // gives 0, a stored 0 with true gives 1. Keys a row leaves out show the fallbacks: 0.8 for the
    // alpha, 3 for the light and 0x04008000 for the show flags. In the last row 2043 is 0x7FB;
    // without the 0x7C4 bits that leaves 0x3B, which already contains 0x10.
    const struct
    {
        const char *stored;
        bool castle;
        float alpha;
        uint16_t light;
        uint32_t show, enable;
    } cases[] = {
        {"<cliff.cliffAlpha>1.7</cliff.cliffAlpha><std.showFlags>1</std.showFlags>", false, 1.0f, 3, 0, 0x10},
        {"<cliff.cliffAlpha>-0.2</cliff.cliffAlpha><std.showFlags>0</std.showFlags>", true, 0.0f, 3, 1, 0x10},
        {"<std.lightFlag>1</std.lightFlag><std.enableFlags>2043</std.enableFlags>", false, 0.8f, 1,
         0x04008000, 0x10 | (2043u & ~0x7C4u)},
    };
    for (const auto &c : cases)
    {
        // Loading again must replace the whole document. If the alpha of -0.2 from the second row
        // survived, the third would read 0.0 and not 0.8.
        ASSERT_TRUE(load(user, std::string("<settings><viewParams>") + c.stored + "</viewParams></settings>",
                         "settings"));
        ASSERT_TRUE(load(defaults,
                         std::string("<settings><settings><showCastle>") + (c.castle ? "true" : "false") +
                             "</showCastle></settings></settings>",
                         "settings"));
        // Fresh for each row, so that no value read for one row can pass for a result of the next.
        ORVA::view_options options;
        options.flags2 = 0x10; // a bit of the kept range
        ORVA::WidePanePrefs prefs;
        auto d = docs();
        StdSettings::ReadViewParams(d, options, prefs);
        EXPECT_FLOAT_EQ(options.wall_alpha_factor, c.alpha) << c.stored;
        EXPECT_EQ(options.light_mode, c.light) << c.stored;
        EXPECT_EQ(options.flags, c.show) << c.stored;
        EXPECT_EQ(options.flags2, c.enable) << c.stored;
    }
}

TEST_F(StdSettingsTest, SaveWritesTheKeysInOrderAndReadsBackTheSameRecord)
{
    settings.measure_distance_style.width = 5;
    settings.initial_address = L"Tokyo Station";
    settings.current_online_map = 4;
    settings.ui_language = L"JPN";
    settings.default_kml_folder = L"/data/kml";
    ORVA::view_options options;
    // Bit 0 is set on purpose, as are all eleven low bits of flags2, to show below which of them
    // do not survive the round trip.
    options.flags = 0x04008001;
    options.flags2 = 0x7FF;
    options.light_mode = 2;
    options.wall_alpha_factor = 0.25f;
    ORVA::WidePanePrefs prefs;
    prefs.first_marker_colour = {1, 2, 3, 4};
    prefs.line_style.width = 7;
    auto d = docs();
    settings.Save(d, &options, &prefs);

    const std::string text = saved_text();
    // Each section's keys in their order.
    const char *const order[] = {"<settings>",
                                 "std.measureDistanceLineStyle",
                                 "std.measureAreaLineStyle",
                                 "std.initialAddress",
                                 "std.onlineMap",
                                 "std.userCopyright",
                                 "std.legendFontSize",
                                 "UILanguage",
                                 "<folders>",
                                 "std.kmlIcon",
                                 "std.defaultKml",
                                 "std.defaultShp",
                                 "std.defaultLPData",
                                 "<viewParams>",
                                 "std.showFlags",
                                 "std.lightFlag",
                                 "std.lightYaw",
                                 "std.lightPitch",
                                 "std.compassType",
                                 "building.invisibleLevel",
                                 "building.visibleLevel",
                                 "building.visibleHeight",
                                 "clouds.detailQuantity",
                                 "std.syncFlags",
                                 "std.panFlags",
                                 "clouds.showLargeRange",
                                 "clouds.showDetail",
                                 "std.bowelColor",
                                 "std.viewPointColor",
                                 "std.enableFlags",
                                 "cliff.range",
                                 "cliff.alphaRange",
                                 "cliff.cliffAlpha",
                                 "cliff.switchFlag",
                                 "widePane.viewPointColor",
                                 "widePane.eyePointColor",
                                 "widePane.viewRangeLineStyle"};
    size_t at = 0;
    for (const char *key : order)
    {
        // Section names already carry their brackets, and other keys get them here, so a key
        // cannot match as part of a longer name. The search starts at the previous hit, so a key
        // that is present but written too early counts as missing. Extra keys between two listed
        // ones go unnoticed.
        const size_t found = text.find(key[0] == '<' ? std::string(key) : std::string("<") + key + ">", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }

    // A new record, so the values checked can only come from the document. It is read from the
    // user document in memory, not from saved.xml.
    StdSettings read{nullptr};
    read.Exchange(ORVA::xml::CConfigHelper(user, false));
    EXPECT_EQ(read.measure_distance_style.width, 5);
    EXPECT_EQ(read.initial_address, L"Tokyo Station");
    // The number comes back as saved although this test loads no map list for it to point into.
    EXPECT_EQ(read.current_online_map, 4u);
    EXPECT_EQ(read.ui_language, L"JPN");
    EXPECT_EQ(read.default_kml_folder, L"/data/kml");
    ORVA::view_options back;
    ORVA::WidePanePrefs back_prefs;
    // Reads the stored view values without the showCastle step of ReadViewParams, so bit 0 shows
    // what the document holds.
    StdSettings::ExchangeViewParams(ORVA::xml::CConfigHelper(user, false), back, back_prefs);
    EXPECT_EQ(back.flags, 0x04008000u);       // bit 0 is never stored
    // 0x7FF without 0x7C5 is 0x3A.
    EXPECT_EQ(back.flags2, 0x7FFu & ~0x7C5u); // nor the program's enable bits
    EXPECT_EQ(back.light_mode, 2);
    EXPECT_FLOAT_EQ(back.wall_alpha_factor, 0.25f);
    EXPECT_EQ(back_prefs.first_marker_colour.a, 4);
    EXPECT_EQ(back_prefs.line_style.width, 7);
}
} // namespace
