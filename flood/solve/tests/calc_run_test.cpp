// The calculation run in the test process, with conditions of the tests' own that record what the
// time loop asks of them: the order of switching and stepping, the records of the log set, a
// refused verification, the time limit of the wait with its dataset purges, and the stop signals.
#include "scratch_folder.h"
#include "solve_test_util.h"
#include "run_test_util.h"

#include <pvx/calc_run.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/simulation.h>

#include <orva/geodata/dataset_manager.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
using namespace run_test;
namespace msg = pvxsolve_msg;

constexpr int64_t kSecond = 1000;

// A condition with a time window that logs every call the run makes of it as "<call> <name>",
// Update with its elapsed seconds.
class Recorder : public CPvxCondition
{
public:
    Recorder(CPvxProject *project, std::vector<std::string> &log, const char *name, double appear, double disappear)
        : CPvxCondition(L"recorder", project), m_log(log), m_text(name)
    {
        m_appearTime.value = project->m_simTime.value + int64_t(appear * kSecond);
        m_disappearTime.value = project->m_simTime.value + int64_t(disappear * kSecond);
    }

    ORVA::latlon_range GetRange() const override
    {
        return ORVA::latlon_range(kCentre, 0.0001, 0.0001);
    }
    bool Verify() override { return verifies; }
    bool Prepare(CPvxSimulation &) override { return Note("Prepare"), prepares; }
    bool Register(CPvxSimulation &) override { return Note("Register"), true; }
    void Activate(CPvxSimulation &) override
    {
        Note("Activate");
        if (exhausts)
            throw std::bad_alloc();
    }
    void Deactivate(CPvxSimulation &) override { Note("Deactivate"); }
    void BeforeStep(CPvxSimulation &) override { Note("BeforeStep"); }
    void Update(CPvxSimulation &, double elapsed) override
    {
        Note("Update");
        updates.push_back(elapsed);
    }

    bool verifies = true;
    bool prepares = true;
    bool exhausts = false;
    std::vector<double> updates;

private:
    void Note(const char *call) { m_log.push_back(std::string(call) + " " + m_text); }

    std::vector<std::string> &m_log;
    std::string m_text;
};

// A dataset without data that remembers the times it was purged with.
class PurgeRecorder : public ORVA::dataset_mgr_impl
{
public:
    PurgeRecorder() : ORVA::dataset_mgr_impl(nullptr) {}
    void purge(const ORVA::systime &time, bool noWait) override
    {
        purges.push_back(time.value());
        noWaits += noWait ? 1 : 0;
    }
    std::vector<int64_t> purges;
    int noWaits = 0;
};

class CalcRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pvx_test::load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        CPvxCalcSettings &s = app.Settings();
        s.simLogFolder = ORVA::pathname(pvx_test::wide(scratch.path() + "/logs/").c_str());
        s.simLogFileName = L"loop";
        s.calcTime = 90;
        s.logInterval = 60;
        s.meshSize = 50;
        s.terrainResolX = s.terrainResolY = 50;
        project.m_simTime.value = start_time();
        project.m_utmZone.value = 54;
        project.m_utmZone.set = true;
    }
    void TearDown() override { PvxWaitSeam() = CPvxWaitSeam(); }

    Recorder &Add(const char *name, double appear, double disappear)
    {
        auto recorder = std::make_unique<Recorder>(&project, log, name, appear, disappear);
        Recorder &added = *recorder;
        project.Children().push_back(std::move(recorder));
        return added;
    }

    // The entries of the log from the first one that starts with the text, up to count of them.
    std::vector<std::string> Entries(size_t from, size_t count) const
    {
        return {log.begin() + std::ptrdiff_t(from), log.begin() + std::ptrdiff_t(std::min(log.size(), from + count))};
    }
    size_t IndexOf(const std::string &entry, size_t from = 0) const
    {
        return size_t(std::find(log.begin() + std::ptrdiff_t(from), log.end(), entry) - log.begin());
    }

    platform_test::scratch_folder scratch;
    CPvxsolveApp app;
    CPvxProject project{&app.Settings()};
    std::vector<std::string> log;
};

TEST_F(CalcRun, ConditionsSwitchByTheirWindowsInPendingAndDisappearOrder)
{
    // Pending order is tree order for equal appear times: A, B, D, E; the active list then runs
    // by disappear time, D before E as they were.
    Add("A", 0, 30);
    const Recorder &b = Add("B", 0, 10);
    Add("D", 0, 20);
    Add("E", 0, 20);
    Recorder &late = Add("C", 5, 2); // gone before it comes
    ASSERT_TRUE(app.RunSimulation(project)) << app.GetExitCode();
    EXPECT_EQ(app.GetExitCode(), 0);

    const size_t first = IndexOf("Activate A");
    ASSERT_LT(first, log.size());
    EXPECT_EQ(Entries(first, 12), (std::vector<std::string>{"Activate A", "Activate B", "Activate D", "Activate E",
                                                             "BeforeStep B", "BeforeStep D", "BeforeStep E",
                                                             "BeforeStep A", "Update B", "Update D", "Update E",
                                                             "Update A"}));
    // Every condition prepared and registered before any switched on.
    EXPECT_LT(IndexOf("Register C"), first);

    // C: activated at 5 s, one step, and off at the start of the next pass.
    const size_t on = IndexOf("Activate C");
    ASSERT_LT(on, log.size());
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeforeStep C"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Update C"), 1);
    const size_t off = IndexOf("Deactivate C");
    ASSERT_LT(off, log.size());
    EXPECT_LT(IndexOf("Update C", on), off);
    EXPECT_EQ(late.updates, std::vector<double>{5.0});
    EXPECT_FALSE(late.IsActive());

    // Update gets the run's elapsed seconds, one pass per simulated second.
    ASSERT_EQ(b.updates.size(), 10u);
    for (size_t k = 0; k < b.updates.size(); ++k)
        EXPECT_EQ(b.updates[k], double(k));
    EXPECT_EQ(std::count(log.begin(), log.end(), "Deactivate A"), 1);

    // A calcTime of 90 with records every 60 s runs on to the record at 120 s.
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(app.Settings().simLogFolder + L"loop", true, error));
    ASSERT_EQ(reader.RecordCount(), 3);
    for (int64_t n = 0; n < 3; ++n)
    {
        QrvsRecordHeader header;
        ASSERT_TRUE(reader.SeekRecord(n) && reader.ReadRecordHeader(header));
        EXPECT_EQ(header.time, start_time() + n * 60 * kSecond);
    }
}

TEST_F(CalcRun, ARefusedVerificationStopsBeforeAnyFile)
{
    Add("A", 0, 30).verifies = false;
    EXPECT_FALSE(app.RunSimulation(project));
    EXPECT_EQ(app.GetExitCode(), 19);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(project.m_simulation);
    EXPECT_NE(::access((scratch.path() + "/logs/loop.zvqdat").c_str(), F_OK), 0);
}

TEST_F(CalcRun, FailuresOnTheCalculationThreadEndTheRunWithTheirCode)
{
    struct Case
    {
        const char *name;
        bool prepares;
        bool exhausts;
        int exitCode;
    };
    for (const Case &c : {Case{"refused preparation", false, false, 23}, Case{"memory exhausted", true, true, 1}})
    {
        SCOPED_TRACE(c.name);
        CPvxsolveApp run;
        run.Settings() = app.Settings();
        CPvxProject failing(&run.Settings());
        failing.m_simTime.value = start_time();
        auto recorder = std::make_unique<Recorder>(&failing, log, "A", 0, 30);
        recorder->prepares = c.prepares;
        recorder->exhausts = c.exhausts;
        failing.Children().push_back(std::move(recorder));
        EXPECT_FALSE(run.RunSimulation(failing));
        EXPECT_EQ(run.GetExitCode(), c.exitCode);
        EXPECT_FALSE(failing.m_threadResult);
    }
}

TEST_F(CalcRun, ALatitudeLongitudeMeshLogsItsRegionalMeshAndConversion)
{
    // GRS80: the meridian and the parallel radii of curvature at 35.25° give the metres per
    // degree that the conversion lines print.
    const double a = 6378137.0, f = 1 / 298.257222101, e2 = f * (2 - f);
    const auto perDegree = [&](double latitude, bool meridian) {
        const double w = std::sqrt(1 - e2 * std::sin(latitude) * std::sin(latitude));
        return (meridian ? a * (1 - e2) / (w * w * w) : a / w * std::cos(latitude)) * kDegree;
    };
    struct Case
    {
        float meshSize;
        const char *meshLine;
    };
    const Case cases[] = {
        {500, "基準地域メッシュの分割地域メッシュ(1/2), centerLat=35.25 (degree)"},
        {1000, "基準地域メッシュ, centerLat=35.25 (degree)"},
        {2000, "第2次地域区画の分割地域メッシュ(1/5), centerLat=35.25 (degree)"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.meshSize);
        const std::string name = "latlon" + std::to_string(int(c.meshSize));
        ASSERT_TRUE(PvxOwnSysLog().init_path(pvx_test::wide(scratch.path()).c_str(), 0, pvx_test::wide(name).c_str(), L".log"));
        CPvxsolveApp run;
        run.Settings() = app.Settings();
        run.Settings().meshSize = c.meshSize;
        run.Settings().simLogFileName = pvx_test::wide(name).c_str();
        CPvxProject latlon(&run.Settings());
        latlon.m_simTime.value = start_time();
        latlon.m_coordMode.value = 1;
        latlon.m_centerLatitude.value = 35.25;
        latlon.m_logBuildingSweptAwayIndex.value = true;
        latlon.Children().push_back(std::make_unique<Recorder>(&latlon, log, "A", 0, 30));
        ASSERT_TRUE(run.RunSimulation(latlon));

        const std::vector<std::string> lines = pvx_test::log_lines(scratch.path() + "/" + name + ".log");
        const auto at = std::find(lines.begin(), lines.end(), "Info: Enable log dzoneFlag setting");
        ASSERT_LE(lines.end() - at, std::ptrdiff_t(lines.size()));
        ASSERT_GE(lines.end() - at, 5);
        EXPECT_EQ(at[1], std::string("Info: ") + c.meshLine);
        EXPECT_EQ(at[2], "Info: Coordinate conversion equation:");
        double latitudeScale = 0, centre = 0, longitudeScale = 0;
        ASSERT_EQ(std::sscanf(at[3].c_str(), "Info:   lat = y / %lf + %lf, units=degree", &latitudeScale, &centre), 2)
            << at[3];
        ASSERT_EQ(std::sscanf(at[4].c_str(), "Info:   lon = x / %lf, units=degree", &longitudeScale), 1) << at[4];
        // The distances run over 30" and 45": the radii at the middle of the arc.
        const double expectedLatitude = perDegree((35.25 + 15.0 / 3600) * kDegree, true);
        EXPECT_NEAR(latitudeScale, expectedLatitude, expectedLatitude * 1e-7);
        EXPECT_EQ(centre, 35.25);
        const double expectedLongitude = perDegree(35.25 * kDegree, false);
        EXPECT_NEAR(longitudeScale, expectedLongitude, expectedLongitude * 1e-7);

        // The log header says the mesh is latitude/longitude; the zone byte is that of the range.
        CQrvsLogReader reader;
        int error = 0;
        ASSERT_TRUE(reader.Open(run.Settings().simLogFolder + run.Settings().simLogFileName.GetString(), true, error));
        EXPECT_EQ(reader.DataHeader().run.flags, 8);
        EXPECT_EQ(reader.DataHeader().run.utmZone, 54);
        EXPECT_EQ(reader.DataHeader().run.originLatitude, 35.25 * kDegree);
        EXPECT_EQ(reader.DataHeader().run.originLongitude, 0);
    }
}

TEST_F(CalcRun, TheTimeLimitStopsAnEndlessRunAndEveryTimeOutPurgesTheDataset)
{
    ORVA::intrusive_ptr<PurgeRecorder> dataset(new PurgeRecorder);
    app.UseDataset(dataset);
    app.Settings().calcTime = 0;
    app.Settings().calcLimitMinutes = 1;
    // 100 ms polls, minutes of one second, and a clock that moves 400 ms at every reading.
    int64_t clock = 5000000;
    PvxWaitSeam().timeoutMs = 100;
    PvxWaitSeam().msPerMinute = 1000;
    PvxWaitSeam().now = [&clock] { return clock += 400; };
    Add("A", 0, 30);

    EXPECT_FALSE(app.RunSimulation(project));
    EXPECT_EQ(app.GetExitCode(), 21);
    // Read at the start (5000400, deadline 5001400), then at each time-out until past it.
    EXPECT_EQ(dataset->purges, (std::vector<int64_t>{4990800, 4991200, 4991600}));
    EXPECT_EQ(dataset->noWaits, 0);
    // The records so far stay readable.
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(app.Settings().simLogFolder + L"loop", true, error));
    EXPECT_GE(reader.RecordCount(), 1);
}

TEST(CalcStopSignals, OneSignalIsTheStopEventASecondHasItsDefaultEffect)
{
    PvxInstallStopSignals();
    const int event = PvxStopSignalEvent();
    ASSERT_GE(event, 0);
    for (int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        ASSERT_EQ(::raise(signal), 0);
        uint64_t count = 0;
        ASSERT_EQ(::read(event, &count, sizeof count), ssize_t(sizeof count));
        EXPECT_EQ(count, 1u);
        struct sigaction now{};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}
} // namespace
