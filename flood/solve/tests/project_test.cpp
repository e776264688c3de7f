// The project document: the golden round trip of a whole file, the root's own rules, loading past
// comments and foreign elements, the real-time and extra-period steps of loading, and the opening
// of data files named by the project.
//
// The golden file is what the saver writes for cases/project_roundtrip.xml; after a deliberate
// change of the file form, run the test with PVX_WRITE_GOLDEN=1 to write it again, and read the
// difference before committing it.
#include <orva_test_paths.h>
#include "project_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/plane_structures.h>
#include <pvx/river.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using pvx_test::attribute;
using pvx_test::message;
using pvx_test::parse;
using pvx_test::read_file;
using pvx_test::utf8;
using pvx_test::wide;
using pvx_test::write_file;
namespace xml = ORVA::xml;
namespace msg = pvxsolve_msg;

namespace
{
// Loads project documents into CPvxProject, checks the resulting objects and messages, and saves
// them again to compare the written form. Projects take a pointer to the fixture's settings, so a
// test fills these in before it loads, and a later change is seen by the next project. Messages go
// to a log in the test's scratch folder and are read back as lines, often compared as a whole so
// that an extra message fails too. Two loads of the same text under different settings show which
// setting switches a step on.
const std::string kCases = orva_test::build_path("PVX_TEST_CASES_DIR");

class PvxsolveProject : public ::testing::Test
{
protected:
    // Runs once before the first test. Expected messages are formatted from the same texts the
    // project logs, so the language must be fixed before either is made.
    static void SetUpTestSuite() { pvx_test::load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        // Done before and after the test, so that a log set during one test does not carry over to
        // the next.
        PvxSetSysLog(nullptr);
        // Gives the file project.log in the scratch folder, the name that lines() reads. The log
        // must be open before a project reports something.
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"project", L".log"));
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::vector<std::string> lines() const { return pvx_test::log_lines(scratch.path() + "/project.log"); }

    bool load(CPvxProject &project, const std::string &text) { return project.Load(parse(text)); }

    // Returns the text that was written. The name can be chosen so that a second save in one test
    // does not overwrite the first.
    std::string save(CPvxProject &project, const char *name = "out.xml")
    {
        return pvx_test::save_project(project, scratch.path() + "/" + name);
    }

    // The root's attribute names and texts, in file order.
    static std::vector<std::pair<std::string, std::string>> root_attributes(const std::string &file)
    {
        const auto doc = parse(file);
        const auto map = doc->documentElement()->attributes();
        std::vector<std::pair<std::string, std::string>> list;
        // An attribute with an empty value is listed with "", whereas one that was not written
        // does not appear, so the two cases stay distinct for the caller.
        for (int32_t i = 0; i < map->length(); ++i)
            list.emplace_back(utf8(map->item(i)->nodeName().c_str()), utf8(map->item(i)->nodeValue()->c_str()));
        return list;
    }

    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
};

const char kMinimal[] = "<pluvix><conditions/></pluvix>";

TEST_F(PvxsolveProject, RoundTripMatchesTheGoldenFile)
{
    const std::string golden_path = kCases + "/project_roundtrip.golden.xml";
    CPvxProject project(&settings);
    // Fatal, because the checks further down index into lists that are filled only when the load
    // succeeds.
    ASSERT_TRUE(load(project, read_file(kCases + "/project_roundtrip.xml")));
    const std::string saved = save(project);
    // Writing comes before comparing, so with the variable set the comparison reads the new file,
    // and only the difference in the golden file shows what changed.
    if (std::getenv("PVX_WRITE_GOLDEN") != nullptr)
        write_file(golden_path, saved);
    EXPECT_EQ(saved, read_file(golden_path));

    // What was saved loads to the same project.
    CPvxProject again(&settings);
    // Loading the saved text and saving it again must give the same bytes. A value written in a
    // form that the loader reads differently would show here.
    ASSERT_TRUE(load(again, saved));
    EXPECT_EQ(save(again, "again.xml"), saved);
    // A check by a parser outside the program; xmllint has to be on the search path, and it
    // returns non-zero for text that is not well-formed.
    EXPECT_EQ(std::system(("xmllint --noout " + scratch.path() + "/again.xml").c_str()), 0);

    // The pretty-printed fixture loaded whole.
    EXPECT_TRUE(project.m_referenceTime.set);
    EXPECT_EQ(project.m_referenceTime.value, 212500003600000);
    EXPECT_FALSE(project.m_speedMax.set);
    EXPECT_EQ(project.m_viewParameters.pane_style(), 1);
    EXPECT_TRUE(static_cast<bool>(project.m_viewParameters[0]));
    const CPvxConditions &domains = project.Folder().FindManager<CPvxAnalysisDomainMgr>()->Children();
    // Fatal, as the elements are indexed next and a shorter list would be read out of bounds.
    ASSERT_EQ(domains.size(), 2u);
    EXPECT_TRUE(domains[0]->IsValid());
    EXPECT_FALSE(domains[1]->IsValid());
    EXPECT_EQ(static_cast<CPvxAnalysisDomain *>(domains[0])->m_pts.points.size(), 3u);
    const CPvxConditions &rivers = project.Folder().FindManager<CPvxFallingRiverMgr>()->Children();
    ASSERT_EQ(rivers.size(), 2u);
    // The cast is unchecked. It holds because the list comes from the manager for falling rivers.
    const auto *main = static_cast<const CPvxFallingRiver *>(rivers[0]);
    EXPECT_EQ(main->m_transverseLines.value.size(), 2u);
    // Compares addresses: the link must lead to the very object in the manager's list, not to an
    // equal copy. It can be resolved only once both rivers exist.
    EXPECT_EQ(main->UpperRiver(), rivers[1]);
    EXPECT_TRUE(main->GetRange().is_valid());

    // The plane conditions, breaches under their embankment.
    const auto *embank =
        static_cast<const CPvxEmbank *>(project.Folder().FindManager<CPvxEmbankMgr>()->Children().front());
    ASSERT_EQ(embank->Breaks().size(), 2u);
    const auto *breach = static_cast<const CPvxEmbankBreak *>(embank->Breaks()[0]);
    // The link has to work in both directions, from the embankment to its breaches and from a
    // breach back to it.
    EXPECT_EQ(breach->Parent(), embank);
    EXPECT_EQ(breach->m_pos1.value.index, 1u);
    // 0.75 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(breach->m_pos1.value.fraction, 0.75);
    EXPECT_FALSE(breach->m_isLeft.value);
    const auto *fill = static_cast<const CPvxFill *>(project.Folder().FindManager<CPvxFillMgr>()->Children().front());
    EXPECT_EQ(fill->m_line.points, (CPvxLatLonPairLine{{0.61, 2.43, 5.5, 1}, {0.6101, 2.4301, 6.25, 2}}));
    EXPECT_TRUE(project.Folder().WantsWatershedDelineation());

    // Managers keep the folder's own defaults: no name, no valid flag.
    const auto doc = parse(saved);
    // Counts the element nodes directly below conditions. Adding or removing a manager that is
    // saved changes this number as well as the golden file.
    EXPECT_EQ(xml::safeGetLength(xml::selectNodes(doc->documentElement(), L"conditions/*")), 23);
    EXPECT_EQ(xml::safeGetLength(xml::selectNodes(doc->documentElement(), L"conditions/*[@name or @valid]")), 0);
}

TEST_F(PvxsolveProject, FreshProjectSavesTheDefaultsInFileOrder)
{
    CPvxProject project(&settings);
    // The comparison covers order as well as names and values, so a new root attribute has to be
    // entered at the place where it is written.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"name", ""},
        {"simTime", "0"},
        {"transverseInterval", "0"},
        {"terrainInterval", "0"},
        {"calcSeconds", "0"},
        {"meshSize", "0"},
        {"terrainResol", "0 0"},
        {"saveInterval", "0"},
        {"excludeWaters", "False"},
        {"excludeInlandWaters", "False"},
        {"useLanduseDrainage", "False"},
        {"landuseDrainageTimeEnabled", "False"},
        {"landuseInitialAbstractionEnabled", "False"},
        {"equationMode", "2"},
        {"planeDepthValidMin", "0.001"},
        {"stopCalcEqMotTime", ""},
        {"coefDragBuilding", "0.383"},
        {"calcBuildingSweptAwayIndex", "False"},
        {"logBuildingSweptAwayIndex", "False"},
        {"speedMax", "10"},
        {"allowNegativeWaterDepth", "True"},
        {"riverConnectionMode", "0"},
        {"enablePRConn", "True"},
        {"useMainRiverWaterLevelWithHq", "True"},
        {"useDrainageWaterLevelWithHq", "False"},
        {"weirGlevMode", "0"},
        {"enableBackwardCompatibleUseHq", "True"},
        {"enableBackwardCompatibleLeveeIndexes", "True"},
        {"sideOverFlowCoefThetaMode", "0"},
        {"assessingPrecedenceForEachRiver", "False"},
        {"utmZone", ""},
        {"centerLatitude", "0"},
        {"coordMode", "0"},
        {"calcSteadyFlow", "False"},
        {"calcOnlySteadyFlow", "False"},
        {"initialPrecip", "0"},
        {"precipCorrectionFactor", "1"},
        {"truncateByDrainGlev", "False"},
        {"maxCatchmentSize", "62500"},
        {"useThreeLayerModel", "False"},
    };
    const std::string saved = save(project);
    EXPECT_EQ(root_attributes(saved), expected);
    // This value and the next exist in a fresh project but have no entry in the list above: having
    // a value does not by itself put a member in the file.
    EXPECT_EQ(project.m_disappearTime.value, 464269071599999);
    EXPECT_EQ(project.m_referenceTime.value, -1);
    // Not set, and yet the list above has utmZone with an empty value. Unset members are thus not
    // treated alike: some are written empty, others are left out.
    EXPECT_FALSE(project.m_utmZone.set);
    EXPECT_EQ(project.Folder().FindManager<CPvxFillMgr>()->m_defaultHeight.value, 5.0);
    // A manager without children still writes its element, since the element carries the defaults.
    EXPECT_NE(saved.find("<fills defaultHeight=\"5\" defaultLineStyle=\"\"/>"), std::string::npos);
}

TEST_F(PvxsolveProject, RootRules)
{
    {
        CPvxProject project(&settings);
        // Root names are compared with case. The refusal comes before the attributes are taken
        // over, so the name "x" does not reach the project.
        EXPECT_FALSE(load(project, "<Pluvix name=\"x\"><conditions/></Pluvix>"));
        EXPECT_EQ(utf8(project.m_projectName.value), "");
    }
    {
        CPvxProject project(&settings);
        ASSERT_TRUE(load(project, "<pluvix sideOverFlowCoefThetaMode=\"5\" speedMax=\"\"><conditions/></pluvix>"));
        // The value 5 is replaced on loading, and the saved file holds the replacement. The last
        // block gets 2 from -1 as well, so this is not a clamp to the nearest bound, and 2 differs
        // from the 0 that a fresh project saves.
        EXPECT_EQ(project.m_sideOverFlowCoefThetaMode.value, 2);
        const auto doc = parse(save(project));
        const auto root = doc->documentElement();
        EXPECT_EQ(attribute(root, L"sideOverFlowCoefThetaMode"), "2");
        // An attribute given as empty stays empty and does not turn into the default 10 of a fresh
        // project. The reference time, which was not given at all, is left out.
        EXPECT_EQ(attribute(root, L"speedMax"), "");
        EXPECT_EQ(attribute(root, L"referenceTime"), std::nullopt);
    }
    {
        CPvxProject project(&settings);
        // The root has no conditions element here, and the load still succeeds.
        ASSERT_TRUE(load(project, "<pluvix sideOverFlowCoefThetaMode=\"-1\"/>"));
        EXPECT_EQ(project.m_sideOverFlowCoefThetaMode.value, 2);
    }
    {
        // Without saved views the file gets an element without views, first, before the conditions.
        CPvxProject project(&settings);
        ASSERT_TRUE(load(project, kMinimal));
        const std::string saved = save(project);
        const size_t views = saved.find("<viewParameters paneStyle=\"0\"/>");
        ASSERT_NE(views, std::string::npos);
        EXPECT_LT(views, saved.find("<conditions>"));
        // Looks for the first tag after the root's own. Searching from one past the root's "<"
        // avoids finding the root again.
        EXPECT_EQ(saved.find("<", saved.find("<pluvix") + 1), views);
    }
}

TEST_F(PvxsolveProject, CommentsAndForeignElementsLoseNothing)
{
    CPvxProject project(&settings);
    // Between the wanted elements stand comments, a processing instruction, loose text, an unknown
    // element and one that differs only in case. Each of these has something wanted after it, so a
    // loader that stopped there would lose data.
    ASSERT_TRUE(load(project, "<pluvix><!-- views --><conditions><!-- first -->"
                              "<fills defaultHeight=\"3\"/><?editor x?>"
                              "<analysisDomains defaultLineStyle=\"s\">"
                              "<analysisDomain name=\"a\"/><!-- between --><swamp name=\"foreign\"/>"
                              "<analysisDomain name=\"b\"/>text<Analysisdomain name=\"case\"/>"
                              "<analysisDomain name=\"c\"/></analysisDomains></conditions></pluvix>"));
    EXPECT_EQ(project.Folder().FindManager<CPvxFillMgr>()->m_defaultHeight.value, 3.0);
    const auto *domains = project.Folder().FindManager<CPvxAnalysisDomainMgr>();
    EXPECT_EQ(utf8(domains->m_defaultLineStyle.value), "s");
    // Three of the five elements count: "foreign" and "case" are passed over. Finding "b" and "c"
    // at places 1 and 2 shows that reading went on after them.
    ASSERT_EQ(domains->Children().size(), 3u);
    EXPECT_EQ(utf8(domains->Children()[1]->m_name.value), "b");
    EXPECT_EQ(utf8(domains->Children()[2]->m_name.value), "c");
}

TEST_F(PvxsolveProject, ExtraPeriodWithoutRainfallsFails)
{
    // Must exist before the load, because the failing project leaves its exit code with the
    // application while Load itself returns only false.
    CPvxsolveApp app;
    settings.extraHours = 3;
    settings.extraPrecip = 0;
    CPvxProject project(&settings);
    // The reference time in the document switches the extra period on. That step needs a rainfall
    // to extend, and the list is empty.
    EXPECT_FALSE(load(project, "<pluvix simTime=\"1000\" referenceTime=\"3601000\"><conditions>"
                               "<rainfalls/></conditions></pluvix>"));
    EXPECT_EQ(app.GetExitCode(), pvxsolve_exit::condition);
    EXPECT_EQ(lines(), std::vector<std::string>{"Error: " + message(msg::noRailfallScenarios)});

    // Without a reference time there is no extra period.
    CPvxProject plain(&settings);
    // The settings still ask for three extra hours, but the document has no reference time, so the
    // empty rainfall list is no error.
    EXPECT_TRUE(load(plain, "<pluvix><conditions><rainfalls/></conditions></pluvix>"));
}

TEST_F(PvxsolveProject, RealTimeSettingsMoveTheStartTime)
{
    settings.nerimFolder = L"nerim\\";
    settings.referenceTime = ORVA::systime(int64_t(212500036000000));
    settings.nHours = 3;
    settings.area = {1, 1, 2, 2};
    {
        // Without a work data folder only the water-level observations could move it.
        CPvxProject project(&settings);
        ASSERT_TRUE(load(project, "<pluvix simTime=\"5\"><conditions/></pluvix>"));
        EXPECT_EQ(project.m_simTime.value, 5);
        // The settings do hold a reference time, but without the work data folder it is not taken
        // over into the project.
        EXPECT_FALSE(project.m_referenceTime.set);
    }
    settings.workDataFolder = L"work\\";
    CPvxProject project(&settings);
    ASSERT_TRUE(load(project, "<pluvix simTime=\"5\"><conditions/></pluvix>"));
    EXPECT_TRUE(project.m_referenceTime.set);
    EXPECT_EQ(project.m_referenceTime.value, 212500036000000);
    // Times are in milliseconds: three hours are 10800000, so the start moves to 212500025200000.
    // The 5 from the document is overwritten.
    EXPECT_EQ(project.m_simTime.value, 212500036000000 - 3 * 3600000);

    // An incomplete area is no real-time run.
    settings.area.neLatitude = 1;
    // Only neLatitude has changed since the load before, and that alone turns the step off: the
    // start time stays at the document's 5.
    CPvxProject other(&settings);
    ASSERT_TRUE(load(other, "<pluvix simTime=\"5\"><conditions/></pluvix>"));
    EXPECT_EQ(other.m_simTime.value, 5);
}

TEST_F(PvxsolveProject, DataFilesOpenOnlyBelowTheDataFolders)
{
    const std::string data = scratch.path() + "/data";
    const std::string work = scratch.path() + "/work";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    write_file(data + "/dem.grd", "grid");
    // Exists just above the data folder, so the names below that step up to it are refused for
    // their form and not because nothing is there.
    write_file(scratch.path() + "/x.grd", "outside");
    settings.dataFolder = wide(data + "/").c_str();
    settings.workDataFolder = wide(work + "/").c_str();
    CPvxProject project(&settings);

    ORVA::stdio_file_ex file;
    // The work folder is searched first and does not have the file, so this also covers going on
    // to the data folder.
    ASSERT_TRUE(project.OpenDataFile(file, L"dem.grd"));
    char bytes[8] = {};
    // Asks for eight bytes and gets the four of the file. The buffer was zeroed, so the rest ends
    // the string for the next check.
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 4u);
    EXPECT_EQ(std::string(bytes), "grid");
    ORVA::gzip_file gz;
    // The file is not compressed. Only the opening is checked here, through the same search as
    // above.
    EXPECT_TRUE(project.OpenGzDataFile(gz, L"dem.grd"));
    // Not finding the file in the first folder is no error as long as a later one has it.
    EXPECT_TRUE(lines().empty());

    std::vector<std::string> expected;
    // An empty name, an absolute path, a step up with a backslash, a step up hidden behind a
    // subfolder, and a drive prefix. In the fourth the first ".." only cancels "sub" and the
    // second leaves the folder.
    for (const wchar_t *name : {L"", L"/etc/passwd", L"..\\x.grd", L"sub/../../x.grd", L"c:x.grd"})
    {
        ORVA::stdio_file_ex refused;
        EXPECT_FALSE(project.OpenDataFile(refused, name)) << utf8(name);
        expected.push_back(pvx_test::shown("Error: " + message(msg::invalidDataIdentifier, name)));
    }
    ORVA::gzip_file refused_gz;
    EXPECT_FALSE(project.OpenGzDataFile(refused_gz, L"../x.grd"));
    expected.push_back("Error: " + message(msg::invalidDataIdentifier, L"../x.grd"));
    ORVA::stdio_file_ex missing;
    // This name is well formed, so it passes the name check and fails only in the search, with a
    // different message.
    EXPECT_FALSE(project.OpenDataFile(missing, L"missing.grd"));
    // The message names the folders searched, in the order searched.
    expected.push_back("Error: " + message(msg::openDataFileFailed, L"missing.grd",
                                           wide(work + "/, " + data + "/").c_str()));
    // Seven refusals in the order of the calls, one line for each: five from the loop, then the
    // compressed and the missing file.
    EXPECT_EQ(lines(), expected);

    // Names with dots that are not a step up are ordinary names.
    EXPECT_TRUE(CPvxProject::IsSafeDataName(L"a..b/..c/d.."));
}
} // namespace
