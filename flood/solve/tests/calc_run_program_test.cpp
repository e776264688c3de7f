// Whole calculation runs of the staged pvxsolve program on a dataset and projects of the tests'
// own: the water balance of rain on a closed bowl, the failures of a run and their exit codes,
// the project saved after the run, and what the console shows.
#include "run_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"
#include <orva_test_paths.h>

#include <pvx/projection.h>
#include <pvx/qrvs_log.h>
#include <pvx/rain_conditions.h>
#include <pvx/rasterise.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using namespace run_test;

namespace msg = pvxsolve_msg;

class CalcRunProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_FALSE(bowl_dataset().empty());
        // The program runs under a Japanese locale: the texts compared are those, whatever an
        // earlier test of this process loaded.
        static_cast<void>(PvxsolveMessages());
        pvx_test::load_messages("JPN");
        root = scratch.path() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "data " + root + "config").c_str()), 0);
    }

    // pvxsolve on the bowl's dataset; the options come before the project file.
    pvx_test::ProgramResult run(const std::string &options, const std::string &project = "p.xml") const
    {
        return pvx_test::run_program(root, orva_test::build_path("PVXSOLVE_PROGRAM"),
                                     "-d " + bowl_dataset() + "/dataset.def " + options + " " + project);
    }

    void write_project(const std::string &text, const std::string &name = "p.xml") const
    {
        pvx_test::write_file(root + name, text);
    }

    // pvxsolve on a pseudo-terminal of its own: what it showed there, and its exit status.
    std::string on_terminal(const std::string &options, int &status) const
    {
        const std::string command = "cd " + pvx_test::shell_quoted(root) + " && exec env -i HOME=" + root +
                                    "home XDG_DATA_HOME=" + root + "data XDG_CONFIG_HOME=" + root +
                                    "config LANG=ja_JP.UTF-8 " + orva_test::build_path("PVXSOLVE_PROGRAM") +
                                    " -d " + bowl_dataset() + "/dataset.def " + options + " p.xml";
        int master = -1;
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (child == 0)
        {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        std::string shown;
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO once the terminal's last writer has gone
            shown.append(buffer, size_t(n));
        }
        ::close(master);
        int raw = 0;
        ::waitpid(child, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return shown;
    }

    platform_test::scratch_folder scratch;
    std::string root;
};

TEST_F(CalcRunProgram, RainOnAClosedBowlStaysInItsRecords)
{
    // 36 mm/h over a square of 600 m, ten minutes, a record every five.
    const double intensity = 36;
    const std::vector<ORVA::latlon> ring = square(300);
    write_project(rain_project(ring, intensity));
    const pvx_test::ProgramResult result = run("-o bowl -O logs -t 600 -I 300 -m 50 -r 50");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), true, error))
        << error;
    ASSERT_EQ(reader.RecordCount(), 3);

    // The cells the rasteriser gives the rain, in the run's plane.
    const Projection::CUtm plane(ORVA::CTmUTM::GetOrigin(54));
    CPvxCellList cells;
    PolygonToCells(ORVA::latlon_line_t(ring.begin(), ring.end()), plane, 50, 50, cells);
    ASSERT_GT(cells.size(), 100u);

    // The plane adds 16 s of rain at a time, in the step after each 16 s.
    for (int64_t record = 0; record < 3; ++record)
    {
        QrvsRecordHeader header;
        const double volume = record_volume(reader, record, 2500, &header);
        EXPECT_EQ(header.time, start_time() + record * 300000);
        const int64_t seconds = record * 300;
        const int64_t windows = seconds > 0 ? (seconds - 1) / 16 : 0;
        const double expected = intensity / 3600000.0 * 16.0 * double(windows) * double(cells.size()) * 2500;
        if (expected == 0)
            EXPECT_EQ(volume, 0);
        else
            EXPECT_NEAR(volume, expected, expected * 1e-3) << record;
    }
}

// A rain grid file over the ring with two frames of no rain at the given times (ms).
std::string dry_rain_grid(const std::vector<ORVA::latlon> &ring, int64_t first, int64_t second)
{
    std::string bytes(56, '\0');
    auto *p = reinterpret_cast<uint8_t *>(bytes.data());
    pvx_bytes::PutU32(p, CPvxRainGridHeader::kMagic);
    pvx_bytes::PutF64(p + 8, ring[0].latitude);
    pvx_bytes::PutF64(p + 16, ring[0].longitude);
    pvx_bytes::PutF64(p + 24, ring[2].latitude);
    pvx_bytes::PutF64(p + 32, ring[2].longitude);
    pvx_bytes::PutI32(p + 40, 1);
    pvx_bytes::PutI32(p + 44, 1);
    pvx_bytes::PutI32(p + 48, 2);
    for (const int64_t time : {first, second})
    {
        uint8_t b[8];
        pvx_bytes::PutI64(b, time);
        bytes.append(reinterpret_cast<const char *>(b), 8);
    }
    bytes.append(8, '\0'); // two frames of one cell, 0 mm/h
    return bytes;
}

TEST_F(CalcRunProgram, ARainfallThatStartsLateHoldsBackNoOtherCondition)
{
    // A column of 1 m poured at 300 s, rain of 36 mm/h from 600 s, and a dry rainfall whose file
    // puts its start at 2400 s: until its file is read the rainfall starts at 0, so the run's first
    // order puts it before both.
    const std::vector<ORVA::latlon> ring = square(300);
    const std::vector<ORVA::latlon> pillar = square(100);
    ASSERT_EQ(std::system(("mkdir -p " + root + "rain").c_str()), 0);
    pvx_test::write_file(root + "rain/dry.bin",
                         dry_rain_grid(square(400), start_time() + 3000000, start_time() + 3600000));
    std::string timed = rain_project(ring, 36);
    timed.replace(timed.find("<precip "), 8, "<precip appearTime=\"" + std::to_string(start_time() + 600000) + "\" ");
    timed.insert(timed.find("<precips>"), "<columns><column name=\"Pillar\" valid=\"True\" height=\"1\" appearTime=\"" +
                                              std::to_string(start_time() + 300000) + "\"><pts>" + coords(pillar) +
                                              "</pts></column></columns>\n");
    const std::string dry = "<rainfalls><rainfall name=\"Dry\" valid=\"True\" watershedDelineation=\"False\" "
                            "data=\"dry.bin\"><pts>" +
                            coords(square(400)) + "</pts></rainfall></rainfalls>\n";
    std::string withRainfall = timed;
    withRainfall.insert(withRainfall.find("</conditions>"), dry);

    const auto volumes = [&](const std::string &project)
    {
        write_project(project);
        const pvx_test::ProgramResult result =
            run("-o bowl -O logs -t 1200 -I 600 -m 50 -r 50 --data-folder=rain");
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        CQrvsLogReader reader;
        int error = 0;
        std::vector<double> out;
        if (!reader.Open(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), true, error))
            return out;
        for (int64_t record = 0; record < reader.RecordCount(); ++record)
            out.push_back(record_volume(reader, record, 2500));
        return out;
    };
    const std::vector<double> alone = volumes(timed);
    const std::vector<double> held = volumes(withRainfall);
    ASSERT_EQ(alone.size(), 3u);
    ASSERT_EQ(held, alone);
    // The closed bowl keeps the column's water; ten minutes of rain follow it by 1200 s, the plane
    // taking the rain 16 s at a time.
    const Projection::CUtm plane(ORVA::CTmUTM::GetOrigin(54));
    CPvxCellList cells;
    PolygonToCells(ORVA::latlon_line_t(pillar.begin(), pillar.end()), plane, 50, 50, cells);
    const double column = double(cells.size()) * 2500;
    PolygonToCells(ORVA::latlon_line_t(ring.begin(), ring.end()), plane, 50, 50, cells);
    const double rain = 36 / 3600000.0 * 600 * double(cells.size()) * 2500;
    EXPECT_EQ(held[0], 0);
    EXPECT_NEAR(held[1], column, column * 1e-3);
    EXPECT_NEAR(held[2], column + rain, (column + rain) * 0.02);
}

TEST_F(CalcRunProgram, CellsWithoutTerrainAreNoDataInEveryGroundSection)
{
    // A wall across the bowl and beyond its 3 km of terrain makes its plane units while the
    // conditions register, so they are in the static sections; rain on 4 km makes more later.
    std::string project = rain_project(square(2000), 36);
    const std::vector<ORVA::latlon> ends{position_at(-2500, 0), position_at(2500, 0)};
    std::string wall = "<fills><fill name=\"Wall\" valid=\"True\" lowerWidth=\"0\"><line>";
    for (const ORVA::latlon &p : ends)
    {
        char coord[96];
        std::snprintf(coord, sizeof coord, "<coord>%.15g %.15g 100 0</coord>", p.latitude, p.longitude);
        wall += coord;
    }
    project.insert(project.find("</conditions>"), wall + "</line></fill></fills>\n");
    write_project(project);
    const pvx_test::ProgramResult result = run("-o bowl -O logs -t 600 -I 300 -m 50 -r 50");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    // Every ground section, the static ones before the ending section and those after it.
    const std::string extension = pvx_test::read_file(root + "logs/bowl.zvqext");
    ASSERT_GT(extension.size(), 16u);
    const auto *bytes = reinterpret_cast<const uint8_t *>(extension.data());
    size_t noData = 0, ground = 0, sections = 0;
    bool ended = false;
    for (size_t at = 16; at + 8 <= extension.size();)
    {
        const int32_t type = pvx_bytes::GetI32(bytes + at);
        const uint32_t length = pvx_bytes::GetU32(bytes + at + 4);
        ASSERT_LE(at + 8 + length, extension.size());
        ended = ended || (type == 0 && length == 0);
        if (type == 10)
        {
            ASSERT_EQ(length, 8u + 900 * 4);
            ++sections;
            for (size_t t = 0; t < 900; ++t)
            {
                const float value = pvx_bytes::GetF32(bytes + at + 16 + 4 * t);
                // The bowl is 5 m deep at its lowest.
                EXPECT_TRUE(value == -99999.0f || value >= 5) << value << (ended ? " after" : " before");
                ++(value == -99999.0f ? noData : ground);
            }
        }
        at += 8 + length;
    }
    EXPECT_GT(sections, 0u);
    EXPECT_GT(noData, 0u);
    EXPECT_GT(ground, 0u);
}

TEST_F(CalcRunProgram, FailedRunsEndWithTheirCodeAndMessage)
{
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        std::string options;
        int exitCode;
        uint32_t message;
    };
    const std::string rain = rain_project(square(300), 36);
    const Case cases[] = {
        {"missing project", [] {}, "", 8, msg::projectFileNotFound},
        {"no valid condition",
         [&]
         {
             write_project(
                 "<pluvix simTime=\"0\"><conditions><precips><precip valid=\"False\" precip=\"1 0 1\">"
                 "<pts>" +
                 coords(square(100)) + "</pts></precip></precips></conditions></pluvix>");
         },
         "", 15, msg::noValidBoundaryConditions},
        {"log folder below a file",
         [&]
         {
             write_project(rain);
             pvx_test::write_file(root + "file", "");
         },
         "-O file/logs", 14, msg::createDirectoryFailed},
        {"not a flood project", [&] { write_project("<Pluvix><conditions/></Pluvix>"); }, "", 8,
         msg::loadProjectFileFailed},
        {"save over a folder",
         [&]
         {
             write_project(rain);
             ASSERT_EQ(std::system(("mkdir -p " + root + "saved.xml").c_str()), 0);
         },
         "--save-project=saved.xml", 9, msg::saveProjectFileFailed},
        {"save folder below a file",
         [&]
         {
             write_project(rain);
             pvx_test::write_file(root + "file", "");
         },
         "--save-project=file/saved.xml", 9, msg::createOutputFolderFailed},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        c.setUp();
        const pvx_test::ProgramResult result = run("-o bowl -t 120 -I 60 " + c.options);
        EXPECT_EQ(result.exit_code, c.exitCode) << result.out << result.err;
        EXPECT_TRUE(shows_message(result.out, c.message)) << result.out;
    }
}

TEST_F(CalcRunProgram, WatershedRainWithoutACatchmentModelStopsTheRun)
{
    // No river and no flood area asks for the catchment model that would carry this rain.
    std::string project = rain_project(square(300), 36);
    const std::string plain = "watershedDelineation=\"False\"";
    project.replace(project.find(plain), plain.size(), "watershedDelineation=\"True\"");
    write_project(project);
    const pvx_test::ProgramResult result = run("-o bowl -O logs -t 600 -I 300");
    EXPECT_EQ(result.exit_code, 23) << result.out;
    EXPECT_NE(result.out.find("Rain \"Rain\" is given to watershed delineation"), std::string::npos) << result.out;
    EXPECT_TRUE(shows_message(result.out, msg::conditionError)) << result.out;
    EXPECT_FALSE(shows_message(result.out, msg::saveLogFileFailed)) << result.out;
    EXPECT_FALSE(shows_message(result.out, msg::simulationTerminated)) << result.out;
}

TEST_F(CalcRunProgram, ASetWhoseWriterIsAliveIsNotReplaced)
{
    write_project(rain_project(square(300), 36));
    ASSERT_EQ(std::system(("mkdir -p " + root + "logs").c_str()), 0);
    CQrvsLogWriter alive;
    int error = 0;
    const uint8_t description[kQrvsRunDescriptionSize] = {};
    ASSERT_TRUE(
        alive.Create(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), description, false, error));
    const pvx_test::ProgramResult result = run("-o bowl -O logs -t 120 -I 60");
    EXPECT_EQ(result.exit_code, 17) << result.out;
    EXPECT_TRUE(shows_message(result.out, msg::createSimulationLogFileFailed)) << result.out;
    EXPECT_TRUE(alive.Close());
}

TEST_F(CalcRunProgram, AnEngineStepThatFailsKeepsTheRecordsAndSavesNoProject)
{
    // A downpour that a fixed step of one second cannot follow.
    write_project(rain_project(square(300), 3.6e6));
    const pvx_test::ProgramResult result =
        run("-o bowl -O logs -t 600 -I 60 --timestep=1 --save-project=saved.xml");
    EXPECT_EQ(result.exit_code, 26) << result.out;
    EXPECT_TRUE(shows_message(result.out, msg::arithmeticError)) << result.out;
    EXPECT_FALSE(present(root + "saved.xml"));

    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), true, error))
        << error;
    ASSERT_GE(reader.RecordCount(), 1);
    ASSERT_LT(reader.RecordCount(), 11);
    for (int64_t n = 0; n < reader.RecordCount(); ++n)
    {
        QrvsRecordHeader header;
        ASSERT_TRUE(reader.SeekRecord(n) && reader.ReadRecordHeader(header));
        EXPECT_EQ(header.time, start_time() + n * 60000);
    }
}

TEST_F(CalcRunProgram, SavedProjectRecordsTheRunsSettings)
{
    write_project(rain_project(square(300), 36));
    const pvx_test::ProgramResult result =
        run("-o bowl -O logs -t 90 -I 60 -m 50 -r 30.7 --save-project=out/saved.xml");
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const std::string saved = pvx_test::read_file(root + "out/saved.xml");
    for (const char *attribute :
         {"calcSeconds=\"90\"", "meshSize=\"50\"", "terrainResol=\"30 30\"", "saveInterval=\"60\""})
        EXPECT_NE(saved.find(attribute), std::string::npos) << attribute << "\n" << saved;
    EXPECT_NE(saved.find("<precip "), std::string::npos);

    // A calcTime that is not a multiple of the interval runs on to the next record.
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), true, error));
    EXPECT_EQ(reader.RecordCount(), 3);
    const QrvsRunDescription run = reader.DataHeader().run;
    EXPECT_EQ(run.calcTime, 90u);
    EXPECT_EQ(run.logInterval, 60);
    EXPECT_EQ(run.meshSize, 50.0f);
    EXPECT_EQ(run.terrainResolX, 30.7f);
    EXPECT_EQ(run.startTime, start_time());
    EXPECT_EQ(run.utmZone, 54);
    EXPECT_EQ(run.flags, 0);
    EXPECT_NEAR(run.originLongitude, 141 * kDegree, 1e-12);
    EXPECT_EQ(run.originLatitude, 0);
}

TEST_F(CalcRunProgram, ProgressShowsOnATerminalOnly)
{
    write_project(rain_project(square(300), 36, "logBuildingSweptAwayIndex=\"True\""));
    const std::string options = "-o bowl -O logs -t 600 -I 300 --timestep=0.25";
    const pvx_test::ProgramResult piped = run(options);
    ASSERT_EQ(piped.exit_code, 0) << piped.out;
    EXPECT_EQ(piped.out.find('\r'), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find(pvx_test::message(msg::usingTimestep, L"0.25")), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("Coordinate: WGS 84 / UTM zone 54N\n"), std::string::npos) << piped.out;

    int status = -1;
    const std::string shown = on_terminal(options, status);
    EXPECT_EQ(status, 0) << shown;
    // The terminal turns each line end into CR LF.
    EXPECT_NE(shown.find("\r300/600[s]\r600/600[s]\r\n"), std::string::npos) << shown;
}
} // namespace
