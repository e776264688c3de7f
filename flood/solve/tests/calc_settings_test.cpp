// The calculation settings: the defaults, the settings file, the land-use tables, the validation
// and the splitting of file names that carry a folder.
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/calc_settings.h>

#include <orva/geodata/landuse_data.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using ORVA::pathname;
using pvx_test::message;
using pvx_test::utf8;
namespace msg = pvxsolve_msg;

namespace
{
bool same(const CLanduseParam &a, const CLanduseParam &b)
{
    return a.roughness == b.roughness && a.buildingCoverage == b.buildingCoverage &&
           a.sewageAbility == b.sewageAbility && a.effectiveTime == b.effectiveTime &&
           a.initialAbstraction == b.initialAbstraction && a.channelRoughness == b.channelRoughness &&
           a.isSoil == b.isSoil;
}

bool same(const std::vector<CLanduseParam> &a, const std::vector<CLanduseParam> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

class PvxsolveSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pvx_test::load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"settings", L".log"));
    }

    static std::wstring wide(const std::string &text) { return pvx_test::wide(text); }

    std::vector<std::string> lines() const { return pvx_test::log_lines(scratch.path() + "/settings.log"); }

    // Writes a settings file with the root and body, loads it and returns the result.
    bool load(const std::string &body, const std::string &root = "pluvixSettings")
    {
        const std::string path = scratch.path() + "/settings.xml";
        pvx_test::write_file(path, "<?xml version=\"1.0\"?>\n<" + root + ">" + body + "</" + root + ">\n");
        return settings.LoadFile(wide(path).c_str());
    }

    // The least that passes validation.
    static CPvxCalcSettings minimal()
    {
        CPvxCalcSettings s;
        s.dataSet = L"w.def";
        s.projectFileName = L"p.xml";
        s.simLogFileName = L"run";
        s.calcTime = 60;
        return s;
    }

    // Settings that pass validation, with absolute paths.
    void complete()
    {
        settings.dataSet = L"/data/world.def";
        settings.projectFileName = L"/p/flood.xml";
        settings.simLogFileName = L"run1";
        settings.calcTime = 3600;
    }

    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
};

TEST_F(PvxsolveSettings, DefaultsAndBuiltInTables)
{
    const CPvxCalcSettings &s = settings;
    EXPECT_EQ(s.logInterval, 60);
    EXPECT_EQ(s.calcTime, 4294967295u);
    EXPECT_EQ(s.meshSize, 50.0f);
    EXPECT_EQ(s.terrainResolX, 50.0f);
    EXPECT_EQ(s.terrainResolY, 50.0f);
    EXPECT_EQ(s.calcLimitMinutes, -1);
    EXPECT_EQ(utf8(s.appLogFileName), "pvxsolve");
    EXPECT_EQ(s.appLogPurgeDays, -1);
    EXPECT_TRUE(s.watershedDelineation);
    EXPECT_FALSE(s.referenceTime.is_valid());
    EXPECT_EQ(s.timestep, 0.0f);
    EXPECT_FALSE(s.useLocalSysLog);
    const double layers[] = {s.layer1Depth, s.coefPermeability21, s.layer2Depth, s.layer2CoefPermeability,
                             s.layer3Ebot};
    const double expected_layers[] = {0.037, 6.0, 0.081, 0.065, 0.1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layers[i], expected_layers[i]) << i;
    EXPECT_EQ(s.translateTable, ORVA::landuse_data::get_translate_table());
    EXPECT_EQ(s.translateTableSize, ORVA::landuse_data::get_translate_table_size());

    ASSERT_EQ(s.landuse.current.size(), 17u);
    ASSERT_EQ(s.glcc.current.size(), 25u);
    EXPECT_EQ(s.landuse.kind, 1);
    EXPECT_EQ(s.glcc.kind, 0);
    EXPECT_TRUE(same(s.landuse.builtin, s.landuse.current));
    const struct
    {
        const std::vector<CLanduseParam> &table;
        int index;
        CLanduseParam values;
    } rows[] = {
        {s.landuse.current, 0, {0.025, 0, 10, 0, 6, 0.7, false}},
        {s.landuse.current, 1, {0.06, 0, 10, 0, 6, 1, true}},
        {s.landuse.current, 15, {0.025, 0, 10, 0, 6, 1, false}},
        {s.landuse.current, 8, {0.04, 0.25, 0, 0, 2, 0.3, false}},
        {s.landuse.current, 9, {0.04, 0.15, 0, 0, 2, 0.3, false}},
        {s.landuse.current, 13, {0.04, 0.35, 0, 0, 2, 0.3, false}},
        {s.landuse.current, 16, {0.025, 0, 0, 0, 2, 1, false}},
        {s.glcc.current, 0, {0.025, 0, 10, 0, 6, 0.7, false}},
        {s.glcc.current, 1, {0.04, 0.25, 0, 0, 2, 0.3, false}},
        {s.glcc.current, 9, {0.025, 0, 10, 0, 6, 1, false}},
        {s.glcc.current, 10, {0.06, 0, 10, 0, 6, 1, false}},
        {s.glcc.current, 15, {0.06, 0, 10, 0, 6, 1, true}},
        {s.glcc.current, 24, {0.025, 0, 10, 0, 6, 1, false}},
    };
    for (const auto &row : rows)
        EXPECT_TRUE(same(row.table[size_t(row.index)], row.values)) << row.index;
}

TEST_F(PvxsolveSettings, AnotherRootOrABrokenFileIsRefusedWithWhereAndWhy)
{
    const std::string path = scratch.path() + "/settings.xml";
    EXPECT_FALSE(load("<settings><calcTime>60</calcTime></settings>", "settings"));
    EXPECT_FALSE(load("<settings>", "pluvixSettings"));
    EXPECT_EQ(settings.calcTime, CPvxCalcSettings::kCalcTimeUnset);

    const std::vector<std::string> logged = lines();
    ASSERT_EQ(logged.size(), 2u);
    const std::regex where("Error: " + path + R"(: (-?\d+): (-?\d+): .+)");
    std::smatch match;
    EXPECT_TRUE(std::regex_match(logged[0], match, where)) << logged[0];
    ASSERT_TRUE(std::regex_match(logged[1], match, where)) << logged[1];
    EXPECT_GT(std::stoi(match[1].str()), 0) << "a parse error names its line";
}

TEST_F(PvxsolveSettings, ValuesTheirOptionWouldRefuseAreRefusedWithTheOptionsMessage)
{
    namespace msg = pvxsolve_msg;
    const std::string path = scratch.path() + "/settings.xml";
    const struct
    {
        const char *body;
        const char *element;
        uint32_t message;
        const char *value;
    } rows[] = {
        {"<settings><meshSize>abc</meshSize></settings>", "meshSize", msg::invalidMeshSize, "abc"},
        {"<settings><logInterval>60s</logInterval></settings>", "logInterval", msg::invalidLogInterval, "60s"},
        {"<settings><calcTime>-5</calcTime></settings>", "calcTime", msg::invalidCalcTime, "-5"},
        {"<settings><terrainResolY>x</terrainResolY></settings>", "terrainResolY", msg::invalidTerrainResol, "x"},
        {"<settings><calcLimitMinutes>1.5</calcLimitMinutes></settings>", "calcLimitMinutes",
         msg::invalidCalcLimitMinutes, "1.5"},
        {"<nerim><nHours>0</nHours></nerim>", "nHours", msg::invalidNerimHours, "0"},
        {"<nerim><forecastHours>many</forecastHours></nerim>", "forecastHours", msg::invalidForecastHours, "many"},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.body);
        ASSERT_EQ(std::system(("rm -f " + scratch.path() + "/settings.log").c_str()), 0);
        settings = CPvxCalcSettings();
        const std::string file = scratch.path() + "/settings.xml";
        pvx_test::write_file(file, std::string("<pluvixSettings>") + row.body +
                                       "<settings><calcTime>60</calcTime></settings></pluvixSettings>");
        bool refused = false;
        EXPECT_FALSE(settings.LoadFile(wide(file).c_str(), &refused));
        EXPECT_TRUE(refused);
        EXPECT_EQ(settings.calcTime, CPvxCalcSettings::kCalcTimeUnset) << "nothing is taken from the file";
        EXPECT_EQ(lines(), std::vector<std::string>{"Error: " + path + ": " + row.element + ": " +
                                                    pvx_test::message(row.message, wide(row.value).c_str())});
    }
    // A file that cannot be read is not a refused value.
    bool refused = true;
    EXPECT_FALSE(settings.LoadFile(wide(scratch.path() + "/missing.xml").c_str(), &refused));
    EXPECT_FALSE(refused);
}

TEST_F(PvxsolveSettings, RootAloneKeepsEveryDefault)
{
    ASSERT_TRUE(load(""));
    const CPvxCalcSettings defaults;
    EXPECT_EQ(settings.logInterval, defaults.logInterval);
    EXPECT_EQ(settings.calcTime, defaults.calcTime);
    EXPECT_EQ(utf8(settings.appLogFileName), "pvxsolve");
    EXPECT_TRUE(settings.dataSet.empty());
    EXPECT_FALSE(settings.referenceTime.is_valid());
    EXPECT_TRUE(settings.watershedDelineation);
    EXPECT_EQ(settings.layer3Ebot, 0.1);
    EXPECT_TRUE(same(settings.landuse.current, BuiltinLanduseTable()));
    EXPECT_TRUE(same(settings.glcc.current, BuiltinGlccTable()));
    EXPECT_TRUE(lines().empty());
}

TEST_F(PvxsolveSettings, EveryKindOfKeyIsReadFromItsSection)
{
    ASSERT_TRUE(load("<settings><dataSet> /d/w.def </dataSet><appLogPrefix>day</appLogPrefix>"
                     "<logInterval>30</logInterval><calcTime>7200</calcTime><meshSize>10</meshSize>"
                     "<calcInitialState>true</calcInitialState><extraPrecip>1.5</extraPrecip>"
                     "<useLocalSysLog>1</useLocalSysLog></settings>"
                     "<nerim><referenceTime>202001020304</referenceTime><nHours>3</nHours>"
                     "<sw>35/0/0 139/0/0</sw><ne>36/30/15 140</ne><watershedDelineation>false</watershedDelineation>"
                     "</nerim><threeLayerParam><layer2Depth>0.5</layer2Depth></threeLayerParam>"));
    EXPECT_EQ(settings.dataSet, L"/d/w.def");
    EXPECT_EQ(utf8(settings.appLogPrefix), "day");
    EXPECT_EQ(settings.logInterval, 30);
    EXPECT_EQ(settings.calcTime, 7200u);
    EXPECT_EQ(settings.meshSize, 10.0f);
    EXPECT_TRUE(settings.calcInitialState);
    EXPECT_EQ(settings.extraPrecip, 1.5f);
    EXPECT_TRUE(settings.useLocalSysLog);
    EXPECT_EQ(settings.referenceTime.value(), ORVA::systime(2020, 1, 2, 3, 4, 0, 0).value());
    EXPECT_EQ(settings.nHours, 3u);
    EXPECT_EQ(settings.area.swLatitude, 126000u);
    EXPECT_EQ(settings.area.swLongitude, 500400u);
    EXPECT_EQ(settings.area.neLatitude, 0u) << "five numbers leave the corner unset";
    EXPECT_EQ(settings.area.neLongitude, 0u);
    EXPECT_FALSE(settings.watershedDelineation);
    EXPECT_EQ(settings.layer2Depth, 0.5);
    EXPECT_EQ(settings.layer1Depth, 0.037);
}

TEST_F(PvxsolveSettings, LanduseRecordsTakeOnlyValuesInRange)
{
    settings.landuse.current[2].roughness = 0.3; // the copy of the built-in table follows the current one
    ASSERT_TRUE(load("<landuse>"
                     "<landuse index=\"17\" roughness=\"0.5\"/>"
                     "<landuse roughness=\"0.5\"/>"
                     "<landuse index=\"3\" roughness=\"20\" buildingCoverage=\"0.5\" sewageAbility=\"20000\""
                     " effectiveTime=\"-4\" initialAbstraction=\"7\" channelRoughness=\"0.0005\" isSoil=\"true\"/>"
                     "<other index=\"4\" roughness=\"0.5\"/>"
                     "</landuse>"
                     "<glcc><landuse index=\"24\" roughness=\"0.5\" isSoil=\"TRUE\"/>"
                     "<landuse index=\"25\" roughness=\"0.5\"/></glcc>"));

    EXPECT_EQ(settings.landuse.builtin[2].roughness, 0.3);
    std::vector<CLanduseParam> expected = BuiltinLanduseTable();
    expected[2].roughness = 0.3;
    expected[3] = {0.025, 0.5, 10, -4, 7, 1, true};
    EXPECT_TRUE(same(settings.landuse.current, expected));

    std::vector<CLanduseParam> expected_glcc = BuiltinGlccTable();
    expected_glcc[24].roughness = 0.5;
    expected_glcc[24].isSoil = true;
    EXPECT_TRUE(same(settings.glcc.current, expected_glcc));
}

TEST_F(PvxsolveSettings, LogIntervalIsClampedToTenMinutes)
{
    for (const auto &[given, kept] : {std::pair{0, 1}, {-5, 1}, {3600, 600}, {60, 60}, {600, 600}})
    {
        CPvxCalcSettings s = minimal();
        s.logInterval = given;
        EXPECT_TRUE(s.Validate()) << given;
        EXPECT_EQ(s.logInterval, kept) << given;
    }
}

TEST_F(PvxsolveSettings, ValidationChecksAndTheirMessages)
{
    struct Case
    {
        const char *name;
        std::function<void(CPvxCalcSettings &)> change;
        bool valid;
        std::vector<std::string> logged;
    };
    const std::string error = "Error: ";
    const Case cases[] = {
        {"complete", [](CPvxCalcSettings &) {}, true, {}},
        {"mesh 20", [](CPvxCalcSettings &s) { s.meshSize = 20; }, false, {error + message(msg::invalidMeshSize, L"20")}},
        {"mesh 25", [](CPvxCalcSettings &s) { s.meshSize = 25; }, true, {}},
        {"mesh 0.5", [](CPvxCalcSettings &s) { s.meshSize = 0.5f; }, true, {}},
        {"ratio 5/60",
         [](CPvxCalcSettings &s)
         {
             s.terrainResolX = 5;
             s.terrainResolY = 60;
         },
         false,
         {error + message(msg::terrainResolRatioTooLarge)}},
        {"ratio 5/50",
         [](CPvxCalcSettings &s)
         {
             s.terrainResolX = 5;
             s.terrainResolY = 50;
         },
         true,
         {}},
        {"ratio 500/50",
         [](CPvxCalcSettings &s)
         {
             s.terrainResolX = 500;
             s.terrainResolY = 50;
         },
         true,
         {}},
        {"resolution 0", [](CPvxCalcSettings &s) { s.terrainResolY = 0; }, false,
         {error + message(msg::invalidTerrainResol, L"50, 0")}},
        {"resolution 100000", [](CPvxCalcSettings &s) { s.terrainResolX = 100000; }, false,
         {error + message(msg::invalidTerrainResol, L"100000, 50")}},
        {"nothing named",
         [](CPvxCalcSettings &s)
         {
             s.dataSet.clear();
             s.projectFileName.clear();
             s.simLogFileName.Empty();
         },
         false,
         {error + message(msg::isNotSpecified, PvxFormatMessage(msg::dataSetFileName)),
          error + message(msg::isNotSpecified, PvxFormatMessage(msg::projectFileName)),
          error + message(msg::isNotSpecified, PvxFormatMessage(msg::simulationLogFileName))}},
        {"no calc time, bad mesh",
         [](CPvxCalcSettings &s)
         {
             s.calcTime = CPvxCalcSettings::kCalcTimeUnset;
             s.meshSize = 3;
         },
         false,
         {error + message(msg::invalidMeshSize, L"3"),
          error + message(msg::isNotSpecified, PvxFormatMessage(msg::calcTime))}},
    };
    for (const Case &c : cases)
    {
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"settings", L".log"));
        CPvxCalcSettings s = minimal();
        c.change(s);
        EXPECT_EQ(s.Validate(), c.valid) << c.name;
        EXPECT_EQ(lines(), c.logged) << c.name;
    }
}

TEST_F(PvxsolveSettings, MissingCalcTimeStopsBeforeTheFoldersAreCompleted)
{
    complete();
    settings.calcTime = CPvxCalcSettings::kCalcTimeUnset;
    settings.dataSet = L"/d/w.def";
    EXPECT_FALSE(settings.Validate());
    EXPECT_TRUE(settings.dataFolder.empty());
    EXPECT_TRUE(settings.terrainCacheFolder.empty());
    EXPECT_EQ(utf8(settings.dataSet), "/d/w.def");
}

TEST_F(PvxsolveSettings, ValidationCompletesFoldersAndSeparators)
{
    complete();
    settings.dataSet = L"http://h/a\\b";
    settings.simLogFolder = L"/out/logs\\";
    settings.workDataFolder = L"/work";
    settings.pladuFolder = L"pladu";
    settings.alertFileName = L"a/b.log";
    ASSERT_TRUE(settings.Validate());
    EXPECT_EQ(utf8(settings.dataSet), "http://h/a/b");
    EXPECT_EQ(utf8(settings.dataFolder), "\\p\\flood.xml.data\\");
    EXPECT_EQ(utf8(settings.workDataFolder), "\\work\\");
    EXPECT_EQ(utf8(settings.terrainCacheFolder), "\\out\\logs\\");
    EXPECT_EQ(utf8(settings.sourceLogFolder), "\\out\\logs\\");
    EXPECT_EQ(utf8(settings.pladuFolder), "pladu\\");
    EXPECT_EQ(utf8(settings.alertFileName), "a\\b.log");
    EXPECT_EQ(utf8(settings.projectFileName), "\\p\\flood.xml");

    CPvxCalcSettings file;
    file.dataSet = L"HTTPS://h/x\\y";
    file.projectFileName = L"p.xml";
    file.simLogFileName = L"run";
    file.calcTime = 0;
    file.fromRivora = true;
    file.dataFolder.clear();
    ASSERT_TRUE(file.Validate());
    EXPECT_EQ(utf8(file.dataSet), "HTTPS://h/x/y");
    EXPECT_TRUE(file.dataFolder.empty()) << "a run prepared by the desktop program has no default data folder";
    EXPECT_TRUE(file.terrainCacheFolder.empty()) << "no folder stays no folder";

    CPvxCalcSettings local;
    local.dataSet = L"/d/w.def";
    local.projectFileName = L"p.xml";
    local.simLogFileName = L"run";
    local.calcTime = 1;
    local.dataFolder = L"given";
    ASSERT_TRUE(local.Validate());
    EXPECT_EQ(utf8(local.dataSet), "\\d\\w.def");
    EXPECT_EQ(utf8(local.dataFolder), "given\\");
}

TEST_F(PvxsolveSettings, ObservationAreaIsClampedOnlyWhenComplete)
{
    const CPvxNerimArea wide_area{10000, 400000, 200000, 600000};
    struct Case
    {
        const char *name;
        std::function<void(CPvxCalcSettings &)> change;
        bool clamped;
    };
    const Case cases[] = {
        {"complete", [](CPvxCalcSettings &) {}, true},
        {"no folder", [](CPvxCalcSettings &s) { s.nerimFolder.clear(); }, false},
        {"no reference time", [](CPvxCalcSettings &s) { s.referenceTime = ORVA::systime(-1); }, false},
        {"no hours", [](CPvxCalcSettings &s) { s.nHours = 0; }, false},
        {"zero corner value", [](CPvxCalcSettings &s) { s.area.neLongitude = 0; }, false},
        {"same latitude", [](CPvxCalcSettings &s) { s.area.neLatitude = s.area.swLatitude; }, false},
        {"east of the north-east", [](CPvxCalcSettings &s) { s.area.swLongitude = 700000; }, false},
    };
    for (const Case &c : cases)
    {
        CPvxCalcSettings s = minimal();
        s.nerimFolder = L"/obs/in";
        s.referenceTime = ORVA::systime(2020, 1, 2, 3, 4, 0, 0);
        s.nHours = 3;
        s.area = wide_area;
        c.change(s);
        const CPvxNerimArea before = s.area;
        ASSERT_TRUE(s.Validate()) << c.name;
        if (c.clamped)
        {
            EXPECT_EQ(s.area.swLatitude, 72000u);
            EXPECT_EQ(s.area.swLongitude, 432000u);
            EXPECT_EQ(s.area.neLatitude, 172799u);
            EXPECT_EQ(s.area.neLongitude, 539999u);
            EXPECT_EQ(utf8(s.nerimFolder), "\\obs\\in\\");
            EXPECT_TRUE(s.radarFolder.empty());
        }
        else
        {
            EXPECT_EQ(s.area.swLatitude, before.swLatitude) << c.name;
            EXPECT_EQ(s.area.swLongitude, before.swLongitude) << c.name;
            EXPECT_EQ(s.area.neLatitude, before.neLatitude) << c.name;
            EXPECT_EQ(s.area.neLongitude, before.neLongitude) << c.name;
        }
    }
}

TEST_F(PvxsolveSettings, FileNamesThatCarryAFolderAreSplit)
{
    const pathname here(wide(scratch.path()).c_str()); // the working folder
    struct Case
    {
        const wchar_t *folder;
        const wchar_t *name;
        pathname expected_folder;
        const char *expected_name;
    };
    const Case cases[] = {
        {L"out", L"sub/run1", here + L"/out/sub/", "run1"},
        {L"out", L"run1", here + L"/out/", "run1"},
        {L"", L"run1", pathname(), "run1"},
        {L"out", L"/abs/run1", pathname(L"/abs/"), "run1"},
        {L"out", L"", pathname(L"out/"), ""},
        {L"", L"", pathname(), ""},
    };
    for (const Case &c : cases)
    {
        pathname folder(c.folder);
        ORVA::CStringW name(c.name);
        CPvxCalcSettings::ResolveFileName(folder, name);
        EXPECT_EQ(folder, c.expected_folder) << utf8(c.folder) << " " << utf8(c.name) << ": " << utf8(folder);
        EXPECT_EQ(utf8(name), c.expected_name) << utf8(c.folder) << " " << utf8(c.name);
        if (!folder.empty())
        {
            EXPECT_EQ(folder[folder.length() - 1], L'\\');
        }
    }
}
} // namespace
