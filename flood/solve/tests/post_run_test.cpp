// The post-run outputs of a real-time run on hand-made simulation log sets: the alert entries of
// the gauges and of overflowing river cells from the reference time on, the alert log's lines in
// code page 932, and the pladu files against golden files. The program runs in a zone nine hours
// east of Greenwich (TZ=JST-9), so 09:10 UTC is written as 18:10.
#include "project_test_util.h"
#include "forecast_test_util.h"

#include <pvx/diffusional_river.h>
#include <pvx/post_run.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/qrvs_log.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

using namespace pvx_test;

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCells = 11;
// Positions on the engine's axis (ascending); the distances are their negatives.
const double kPositions[kCells] = {-2050, -1850, -1650, -1450, -1350, -1250, -1050, -850, -650, -450, -250};

// One river section of a record: per cell depth, level, discharge and depth code.
struct Cell
{
    float depth = 0, level = 0, discharge = 0;
    uint8_t code = 0;
};
struct Record
{
    int64_t minutes; // after the reference time
    std::vector<Cell> cells = std::vector<Cell>(kCells);
};

void Put(Bytes &b, const void *p, size_t n)
{
    b.insert(b.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
}
void PutI32(Bytes &b, int32_t v)
{
    uint8_t x[4];
    pvx_bytes::PutI32(x, v);
    Put(b, x, 4);
}
void PutF32(Bytes &b, float v)
{
    uint8_t x[4];
    pvx_bytes::PutF32(x, v);
    Put(b, x, 4);
}
void PutF64(Bytes &b, double v)
{
    uint8_t x[8];
    pvx_bytes::PutF64(x, v);
    Put(b, x, 8);
}

// Writes the set: a skipped section, the river's geometry, the end section (unless left out),
// then the records, each with one plane tile before the river section of river 1.
void WriteLogSet(const std::string &base, const std::vector<Record> &records, bool ended = true)
{
    uint8_t description[kQrvsRunDescriptionSize] = {};
    CQrvsLogWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.Create(ORVA::pathname(wide(base).c_str()), description, false, error));
    Bytes extension;
    PutI32(extension, 12);
    PutI32(extension, 8);
    extension.resize(extension.size() + 8, 0xEE);
    PutI32(extension, 1);
    PutI32(extension, int32_t(12 + 72 * kCells));
    PutI32(extension, 1);
    PutI32(extension, int32_t(kCells));
    PutI32(extension, 0);
    for (double position : kPositions)
    {
        PutF64(extension, position);
        extension.resize(extension.size() + 64, 0);
    }
    if (ended)
    {
        PutI32(extension, 0);
        PutI32(extension, 0);
    }
    ASSERT_TRUE(writer.WriteExtension(extension.data(), extension.size()));
    for (const Record &r : records)
    {
        QrvsRecordHeader header;
        header.time = kReference + r.minutes * kMinute;
        header.blocks = 1;
        header.riverBlocks = 1;
        Bytes body(15316, 0x5A);
        PutI32(body, 1);
        PutI32(body, int32_t(kCells));
        PutI32(body, 0);
        for (const Cell &c : r.cells)
            PutF32(body, c.depth);
        for (const Cell &c : r.cells)
            PutF32(body, c.level);
        for (size_t k = 0; k < r.cells.size(); ++k)
            PutF32(body, 0.5f);
        for (const Cell &c : r.cells)
            PutF32(body, c.discharge);
        for (const Cell &c : r.cells)
            body.push_back(c.code);
        ASSERT_TRUE(writer.BeginRecord() && writer.WriteRecordHeader(header) &&
                    writer.WriteData(body.data(), body.size()) && writer.EndRecord());
    }
    ASSERT_TRUE(writer.Close());
}

// The records of the tests: gauge GA (cell 1) passes alert level 2, falls back, rises to 2
// again and then passes 4; GB (cell 0) has no alert levels; GC (cell 8) overflows at 20 minutes.
// The cells overflowing grow from 4-5 to 4-6 and then to 4-6, 8 and 10.
std::vector<Record> Records()
{
    std::vector<Record> records{{-10}, {0}, {10}, {20}, {30}};
    const auto overflow = [&](size_t r, std::initializer_list<int> cells) {
        for (int k : cells)
            records[r].cells[size_t(k)].code = 1;
    };
    overflow(0, {0, 1});
    overflow(1, {4, 5});
    overflow(2, {4, 5, 6});
    overflow(3, {4, 5, 6, 8, 10});
    overflow(4, {4, 5, 6, 10});
    const float levels[] = {15, 12.5f, 11, 12.2f, 14.5f};
    const float discharges[] = {1, 100, 90, 95, 120};
    for (size_t r = 0; r < records.size(); ++r)
    {
        records[r].cells[1] = {1, levels[r], discharges[r], 0};
        records[r].cells[0] = {1, 100, 1, 0};
    }
    records[3].cells[8].depth = 1;
    records[4].cells[8] = {1, 10, 1, 0};
    return records;
}

class PostRun : public ForecastTest
{
protected:
    void SetUp() override
    {
        ForecastTest::SetUp();
        project = std::make_unique<CPvxProject>(&settings);
        ASSERT_TRUE(project->Load(parse(R"(<pluvix><conditions><diffusionalRivers>
          <diffusionalRiver riverId="1" name="Main,A/B"><waterGauges>
            <waterGauge name="GA" distance="1850" alertLevel="-9999 -9999 12 -9999 14"/>
            <waterGauge name=".." distance="2050"/>
            <waterGauge name="GC" distance="650" alertLevel="1 2 3 4 5"/>
          </waterGauges></diffusionalRiver></diffusionalRivers></conditions></pluvix>)")));
        auto &river =
            *static_cast<CPvxDiffusionalRiver *>(project->Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children()[0]);
        for (size_t k = 0; k < 3; ++k)
            gauge[k] = static_cast<CPvxWaterGauge *>(river.m_waterGauges[k]);
        base = scratch.path() + "/run";
    }
    static ORVA::pathname Path(const std::string &path) { return ORVA::pathname(wide(path).c_str()); }

    CPvxCalcSettings settings;
    std::unique_ptr<CPvxProject> project;
    CPvxWaterGauge *gauge[3] = {};
    std::string base;
};

TEST_F(PostRun, DistancesAndNearestCells)
{
    const std::pair<double, double> distances[] = {{1250, 1200}, {1350, 1400}, {1249, 1200}, {-150, -200}, {0, 0}};
    for (const auto &[metres, rounded] : distances)
        EXPECT_EQ(CPvxPostRun::RoundDistance(metres), rounded) << metres;
    const std::vector<double> positions{-300, -200, -100, 0};
    const std::pair<double, int32_t> cells[] = {{-1000, 0}, {-300, 0}, {-260, 0}, {-250, 1}, {-240, 1}, {-50, 3},
                                                {-150, 2},  {0, 3},    {50, 3}};
    for (const auto &[value, cell] : cells)
        EXPECT_EQ(CPvxPostRun::NearestCell(positions, value), cell) << value;
}

TEST_F(PostRun, AlertLogFromTheReferenceTimeOn)
{
    WriteLogSet(base, Records());
    CPvxPostRun outputs(*project, kReference);
    ASSERT_TRUE(outputs.ReadLog(Path(base), true, false));
    ASSERT_EQ(outputs.gauges.size(), 3u);
    EXPECT_EQ(outputs.gauges[0].cell, 1);
    EXPECT_EQ(outputs.gauges[1].cell, 0);
    EXPECT_EQ(outputs.gauges[2].cell, 8);
    EXPECT_EQ(outputs.gauges[2].alertClass, 5);
    EXPECT_TRUE(outputs.gauges[0].levels.empty());

    // An old alert file is replaced as a whole.
    const std::string alert = scratch.path() + "/alerts/alert.csv";
    ASSERT_EQ(mkdir((scratch.path() + "/alerts").c_str(), 0755), 0);
    write_file(alert, "old\r\n");
    ASSERT_TRUE(outputs.WriteAlertLog(Path(alert)));
    EXPECT_EQ(read_file(alert), cp932(L"20260701181000,0,5,Main_A/B,1.4～1.2\n"
                                      L"20260701181000,0,2,Main_A/B,1.8\n"
                                      L"20260701181000,600,5,Main_A/B,1.0\n"
                                      L"20260701181000,1200,5,Main_A/B,0.6\n"
                                      L"20260701181000,1200,5,Main_A/B,0.2\n"
                                      L"20260701181000,1800,4,Main_A/B,1.8\n"));
    EXPECT_NE(read_file(alert).find("1.4\x81\x60" "1.2\r\n"), std::string::npos);

    // A target that cannot be replaced: reported, and no temporary file stays behind.
    const std::string folder = scratch.path() + "/alerts/taken";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/inside", "x");
    EXPECT_FALSE(outputs.WriteAlertLog(Path(folder)));
    EXPECT_EQ(Log().back(), "Error: " + message(pvxsolve_msg::createAlertLogFileFailed, wide(folder).c_str()));
    std::vector<std::string> names;
    DIR *dir = opendir((scratch.path() + "/alerts").c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alert.csv", "taken"}));
}

TEST_F(PostRun, BrokenSetsAreReported)
{
    WriteLogSet(base, Records(), false);
    CPvxPostRun unended(*project, kReference);
    EXPECT_FALSE(unended.ReadLog(Path(base), true, true));
    EXPECT_EQ(Log().back(), "Error: " + message(pvxsolve_msg::readRiverDataFailed));

    CPvxPostRun missing(*project, kReference);
    EXPECT_FALSE(missing.ReadLog(Path(base + "-none"), true, true));
    EXPECT_EQ(Log().back(), "Error: " + message(pvxsolve_msg::openSimulationLogFailed, wide(base + "-none").c_str()));

    // A gauge whose river has no geometry in the set.
    WriteLogSet(base, Records());
    project->Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children()[0]->m_name.value = L"x";
    static_cast<CPvxBaseRiver *>(project->Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children()[0])
        ->m_riverId.value = 2;
    CPvxPostRun other(*project, kReference);
    EXPECT_FALSE(other.ReadLog(Path(base), true, true));
    EXPECT_EQ(Log().back(), "Error: " + message(pvxsolve_msg::cannotGetWaterGaugeData));
}

TEST_F(PostRun, PladuFilesEqualTheGoldenFiles)
{
    WriteLogSet(base, Records());
    const int64_t h = 3600000;
    gauge[0]->rainfall = {{kReference - 7 * h, 1, 0},        {kReference - 3 * h, 2, 0},
                          {kReference - 10 * kMinute, 3, 0}, {kReference, 4, 0},
                          {kReference + 10 * kMinute, 5, 0}, {kReference + 20 * kMinute, 6, 0}};
    gauge[1]->rainfall = {{kReference - 5 * kMinute, 2, 0}, {kReference + 5 * kMinute, 3, 0}};
    CPvxPostRun outputs(*project, kReference);
    ASSERT_TRUE(outputs.ReadLog(Path(base), false, true));
    EXPECT_TRUE(outputs.alerts.empty());
    ASSERT_EQ(outputs.gauges[0].levels.size(), 4u);

    const std::string folder = scratch.path() + "/pladu/out/";
    ASSERT_TRUE(outputs.WritePladu(Path(folder)));
    const std::string cases = orva_test::build_path("PVX_TEST_CASES_DIR") + "/pladu/";
    for (const char *name : {"River_M.wsf", "River_P.wsf"})
        EXPECT_EQ(read_file(folder + "Main,A_B_GA/" + name), read_file(cases + name)) << name;
    EXPECT_EQ(read_file(folder + "common.dat"), read_file(cases + "common.dat"));
    // No sample at the reference time: -9999.0 as the current rain, an empty sum.
    const std::string state = read_file(folder + "Main,A_B__/River_M.wsf");
    EXPECT_NE(state.find("2026/07/01,18:10,-9999.0,60\r\n"), std::string::npos) << state;
    EXPECT_NE(state.find("2026/07/01,18:10,0.0,360\r\n"), std::string::npos) << state;
    EXPECT_NE(read_file(folder + "Main,A_B_GC/River_P.wsf").find("DATA,HU\r\n2026/07/01,18:20,0.0\r\n"),
              std::string::npos);
}
} // namespace
