// Whole calculation runs of the staged pvxsolve program on a dataset and projects of the tests'
// own: the water balance of rain on a closed bowl, the failures of a run and their exit codes,
// the project saved after the run, and what the console shows.
#include <orva_test_paths.h>
#include "run_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/projection.h>
#include <pvx/qrvs_log.h>
#include <pvx/rasterise.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>

namespace
{
using namespace run_test;

// A bowl: 5 m at the centre, rising 5 m per 100 m... squared, so every drop runs to the middle.
double bowl(double east, double north)
{
    return 5 + (east * east + north * north) / 20000.0;
}

class CalcRunProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dataset = new platform_test::scratch_folder;
        write_dataset(dataset->path(), 1500, bowl);
    }
    static void TearDownTestSuite()
    {
        delete dataset;
        dataset = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "data " + root + "config").c_str()), 0);
    }

    // pvxsolve on the bowl's dataset; the options come before the project file.
    pvx_test::ProgramResult run(const std::string &options, const std::string &project = "p.xml") const
    {
        return pvx_test::run_program(root, orva_test::build_path("PVXSOLVE_PROGRAM"),
                                     "-d " + dataset->path() + "/dataset.def " + options + " " + project);
    }

    void write_project(const std::string &text, const std::string &name = "p.xml") const
    {
        pvx_test::write_file(root + name, text);
    }

    static platform_test::scratch_folder *dataset;
    platform_test::scratch_folder scratch;
    std::string root;
};
platform_test::scratch_folder *CalcRunProgram::dataset = nullptr;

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
    ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(root + "logs/bowl").c_str()), true, error)) << error;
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
} // namespace
