// "nc" and "csv" on one simulation log set and a flat elevation data set written by the test:
// the packed depths are the CSV depths, the two mesh-code levels the CSV mesh-code texts, and lat
// and lon decode to the cell centres.
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/export_nc.h>
#include <pvx/input_log.h>
#include <pvx/pvxexport_messages.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace export_nc_log_tests
{
namespace
{
using namespace log_input_test;

// Writes a small simulation log and a flat elevation set to a scratch folder, runs the exporters
// over them with command-line arguments, and reads the results back through the netCDF C library.
// Each test fills a LogSet from Wet cells, parses an argument list whose second entry selects the
// command, and lets the writer go out of scope before opening its file. Values and Attribute hand
// back stored numbers without unpacking, so the tests either decode them with the attributes or
// compare packed integers.
constexpr float kGround = 5;

// The level is kept at ground plus depth, and the velocity (0.3, -0.4) has length 0.5. A wet cell
// therefore packs to u 30, v -40 and speed 50, which the NaN test compares exactly.
TileCell Wet(float depth)
{
    TileCell c;
    c.depth = depth;
    c.level = kGround + depth;
    c.u = 0.3f;
    c.v = -0.4f;
    return c;
}

// Reads the whole variable as stored, with no scale or offset applied. The library writes as many
// values as the variable holds, so n has to be the product of its dimension lengths; a smaller n
// would be overrun.
std::vector<double> Values(int id, const char *name, size_t n)
{
    int var = -1;
    EXPECT_EQ(nc_inq_varid(id, name, &var), NC_NOERR) << name;
    std::vector<double> out(n);
    EXPECT_EQ(nc_get_var_double(id, var, out.data()), NC_NOERR) << name;
    return out;
}

// The lookups are unchecked: an attribute that cannot be read leaves the result at 0, and the
// comparison in the caller is what fails.
double Attribute(int id, const char *name, const char *attribute)
{
    int var = -1;
    double value = 0;
    nc_inq_varid(id, name, &var);
    nc_get_att_double(id, var, attribute, &value);
    return value;
}

// The texts, the program's log named log_name in root, and the flat dataset every run here reads.
void open_flat_run(const std::string &root, const wchar_t *log_name)
{
    static_cast<void>(PvxexportMessages());
    pvx_test::load_language("ENG");
    ORVA::syslog &log = PvxOwnSysLog();
    log.set_quiet_mode(true);
    // A failing ASSERT returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, log_name, L".log"));
    write_flat_dataset(root, 35.67, 139.75, 35.70, 139.80, kGround);
}
} // namespace

// Runs both exporters over the same log, then matches CSV lines to netCDF cells by mesh code
// rather than by line position.
TEST(NcOnALog, PackedDepthsMeshCodesAndCentresMatchTheCsv)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string root = scratch.path();
    const std::string base = root + "/run";
    ASSERT_NO_FATAL_FAILURE(open_flat_run(root, L"nclog"));
    LogSet set;
    set.meshSize = 50;
    set.flags = 8;
    // Three records at 0, 10 and 20 minutes. The first is dry throughout; in the last, the first
    // tile holds 0.022 times k % 97, for example 2.112 at k = 96, so neighbouring cells differ in
    // depth.
    for (int r = 0; r < 3; ++r)
    {
        Record rec;
        rec.minutes = 10 * r;
        rec.tiles = {make_tile(0, 0, [r](int k) { return Wet(r == 0 ? 0.0f : 0.011f * float(k % 97) * r); }),
                     make_tile(30, 0, [r](int k) { return Wet(r == 0 ? 0.0f : 1.5f - 0.001f * float(k)); })};
        rec.breachLengths = {-1, -1};
        set.records.push_back(rec);
    }
    write_log(base, set);

    // Copies of what the reader knows, declared outside the loop because each reader ends with its
    // iteration; the checks below use them.
    GridDescriptor grid;
    int32_t rows = 0, columns = 0;
    std::vector<int32_t> times;
    for (const char *command : {"csv", "nc"})
    {
        const CsvArguments args(
            {"-s", root + "/dataset.def", "-o", root + "/out", "-n", "X", "-d", "20", base});
        // A copy whose entries may be replaced, taken with one pointer more than the count so that
        // the entry after the last argument comes along.
        std::vector<const wchar_t *> argv(args.argv(), args.argv() + args.count() + 1);
        const std::wstring name = pvx_test::wide(command);
        // The pointer goes into name, which has to live until the options are parsed and the
        // export is done.
        argv[1] = name.c_str();
        CConvContext context;
        CInputLog reader(context);
        std::unique_ptr<CExportBase> writer;
        if (command[0] == 'c')
            writer = std::make_unique<CExportCSV>(reader, context);
        else
            writer = std::make_unique<CExportNC>(reader, context);
        ASSERT_EQ(ParseWriterOptions(*writer, args.count(), argv.data()), 0) << command;
        ASSERT_EQ(writer->Export(), 0) << command;
        // The writer refers to the reader and the context, so it goes first; its end also closes
        // the netCDF file, which is opened further down.
        writer.reset();
        grid = reader.grid;
        rows = reader.groundGrid.rows;
        columns = reader.groundGrid.columns;
        times = reader.outputTimes;
        context.Close();
    }
    // times.back() names the CSV file below and needs at least one element.
    ASSERT_FALSE(times.empty());
    const size_t cells = size_t(rows) * size_t(columns);

    int id = -1;
    ASSERT_EQ(nc_open((root + "/out/X/X.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    // Laid out as time, row, column: the plane of output time t starts at t * cells.
    const std::vector<double> depth = Values(id, "depth", times.size() * cells);
    const std::vector<double> meshcode = Values(id, "meshcode", 2 * cells);
    // Maps the CSV's mesh-code text to the cell index. The first plane holds the leading digits
    // and the second the rest, so 53394 and 12 would give "5339412"; a negative second level adds
    // nothing, and a negative first level leaves the cell out.
    std::map<std::string, size_t> byCode;
    for (size_t i = 0; i < cells; ++i)
        if (meshcode[i] >= 0)
            byCode[std::to_string(int64_t(meshcode[i])) +
                   (meshcode[cells + i] >= 0 ? std::to_string(int64_t(meshcode[cells + i])) : "")] = i;

    // The last output time's CSV: mesh code, ground, depth, speed, corners.
    char file[64];
    // The time is padded to five digits: 20 gives X_00020m.CSV.
    std::snprintf(file, sizeof file, "/out/X/X_CSV/X_%05dm.CSV", times.back());
    std::wstring text;
    // The CSV is in code page 932; it goes through wide text to UTF-8 so that it can be split as
    // bytes at line ends and commas.
    ASSERT_TRUE(platform::append_decoded(932, pvx_test::read_file(root + file), text));
    std::istringstream lines(pvx_test::utf8(text.c_str()));
    std::string line;
    size_t checked = 0;
    for (int n = 0; std::getline(lines, line); ++n)
    {
        // The first three lines are headings without a cell.
        if (n < 3)
            continue;
        std::vector<std::string> fields;
        std::stringstream fs(line);
        for (std::string f; std::getline(fs, f, ',');)
            fields.push_back(f);
        ASSERT_GE(fields.size(), 3u);
        const auto found = byCode.find(fields[0]);
        ASSERT_NE(found, byCode.end()) << fields[0];
        const double packed = depth[(times.size() - 1) * cells + found->second];
        // The tolerance is one packing step of 0.01, plus a little for the rounding of the double
        // product.
        EXPECT_NEAR(packed * 0.01, std::stod(fields[2]), 0.0100001) << fields[0];
        ++checked;
    }
    // Without a lower bound, a CSV with nothing but headings would pass the loop unchecked.
    EXPECT_GT(checked, 100u);

    const std::vector<double> lat = Values(id, "lat", size_t(rows));
    const std::vector<double> lon = Values(id, "lon", size_t(columns));
    const double degrees = 180 / 3.14159265358979323846;
    // The grid box is in radians and row 0 is the southernmost, so the centre of row r lies r +
    // 0.5 cells north of the south edge.
    for (int32_t r = 0; r < rows; ++r)
        EXPECT_NEAR(lat[size_t(r)] * Attribute(id, "lat", "scale_factor") +
                        Attribute(id, "lat", "add_offset"),
                    (grid.box.south + (r + 0.5) * grid.deltaLatitude) * degrees, 1e-9);
    for (int32_t c = 0; c < columns; ++c)
        EXPECT_NEAR(lon[size_t(c)] * Attribute(id, "lon", "scale_factor") +
                        Attribute(id, "lon", "add_offset"),
                    (grid.box.west + (c + 0.5) * grid.deltaLongitude) * degrees, 1e-9);
    nc_close(id);
}
// One NaN velocity in a log: "nc" writes the whole file, that cell's "u" and "speed" are their
// fill values while it stays wet with its depth and "v", and one warning line names each.
TEST(NcOnALog, ANanVelocityIsItsCellsFillValue)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string root = scratch.path();
    const std::string base = root + "/run";
    ASSERT_NO_FATAL_FAILURE(open_flat_run(root, L"nanlog"));
    LogSet set;
    set.meshSize = 50;
    set.flags = 8;
    for (int r = 0; r < 2; ++r)
    {
        Record rec;
        rec.minutes = 10 * r;
        rec.tiles = {make_tile(0, 0,
                               [](int k)
                               {
                                   TileCell c = Wet(0.5f);
                                   // The same single cell in both records; its depth and v stay
                                   // ordinary numbers.
                                   if (k == 465)
                                       c.u = std::numeric_limits<float>::quiet_NaN();
                                   return c;
                               })};
        rec.breachLengths = {-1, -1};
        set.records.push_back(rec);
    }
    write_log(base, set);

    const CsvArguments args({"-s", root + "/dataset.def", "-o", root + "/out", "-n", "X", "-d", "20", base});
    std::vector<const wchar_t *> argv(args.argv(), args.argv() + args.count() + 1);
    argv[1] = L"nc";
    CConvContext context;
    CInputLog reader(context);
    size_t cells = 0, times = 0;
    {
        // The inner block ends the writer, and so closes the file, before the context is closed
        // and the file is read.
        CExportNC writer(reader, context);
        ASSERT_EQ(ParseWriterOptions(writer, args.count(), argv.data()), 0);
        ASSERT_EQ(writer.Export(), 0);
        cells = reader.groundGrid.CellCount();
        times = reader.outputTimes.size();
    }
    context.Close();
    ASSERT_GT(times, 0u);

    int id = -1;
    ASSERT_EQ(nc_open((root + "/out/X/X.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    const std::vector<double> depth = Values(id, "depth", times * cells);
    const std::vector<double> u = Values(id, "u", times * cells);
    const std::vector<double> v = Values(id, "v", times * cells);
    const std::vector<double> speed = Values(id, "speed", times * cells);
    nc_close(id);
    size_t wet = 0, missing = 0;
    for (size_t i = 0; i < depth.size(); ++i)
    {
        // 0.5 packs to 50, which picks out the wet cells; the rest of the grid is passed over.
        if (depth[i] != 50)
            continue;
        ++wet;
        EXPECT_EQ(v[i], -40) << i;
        if (u[i] == -32768)
        {
            ++missing;
            // Speed needs both components, so it is missing wherever u is, with a fill value of
            // its own.
            EXPECT_EQ(speed[i], -1) << i;
        }
        else
        {
            EXPECT_EQ(u[i], 30) << i;
            EXPECT_EQ(speed[i], 50) << i;
        }
    }
    EXPECT_GT(wet, 100u);
    // The one log cell may cover one to four output cells, counted over all output times: with two
    // times, 2 to 8 are accepted.
    EXPECT_GE(missing, times);
    EXPECT_LE(missing, 4 * times);
    size_t warnings = 0;
    for (const std::string &line : pvx_test::log_lines(root + "/nanlog.log"))
        warnings += line.find("written as its fill value") != std::string::npos ? 1 : 0;
    // The count stays at 2 however many cells and times are affected.
    EXPECT_EQ(warnings, 2u) << "u and speed";
}
} // namespace export_nc_log_tests
