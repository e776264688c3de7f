// The maximum-log reader and the drivers of "max2nc" and "max2csv" on log sets and a flat
// elevation data set written by the test: the envelope of several logs cell by cell, the options
// and grids, the per-log caches and their layout, the progress, the boundary fill, the ground of a
// project's terrain, and the products of both drivers.
#include "input_test_util.h"
#include "log_input_builder.h"
#include "project_test_util.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/calc_settings.h>
#include <pvx/export_csv.h>
#include <pvx/export_nc.h>
#include <pvx/input_max_log.h>
#include <pvx/project.h>
#include <pvx/pvxexport_app.h>
#include <pvx/pvxexport_messages.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <netcdf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace max_log_tests
{
namespace
{
using namespace log_input_test;
using input_test::Logged;
using pvx_test::backslashed;
using pvx_test::file_exists;
namespace msg = pvxexport_msg;

// A whole number, which a float holds exactly, so elevations can be compared with EXPECT_EQ.
// Changing it to something like 5.1 would also bring rounding into the levels.
constexpr float kGround = 5; // the data set's elevation, metres

// Every cell of the tile at (column, 0) alike: depth above the flat ground, velocity, flags.
Bytes Uniform(int32_t column, float depth, float u = 0, float v = 0, uint8_t flags = 0)
{
    // The cell index is ignored. The column is that of the tile's first calculation cell, so 0 and
    // 30 give neighbouring tiles of 30 cells. Level and depth must agree with the flat ground:
    // when a project supplies another ground, the expected depth follows from the level, not from
    // the depth stored here.
    return make_tile(column, 0,
                     [=](int)
                     {
                         TileCell c;
                         c.depth = depth;
                         c.level = kGround + depth;
                         c.u = u;
                         c.v = v;
                         c.flags = flags;
                         return c;
                     });
}

Bytes Dry(int32_t column)
{
    // No cell function at all. The tile is still part of its record, unlike a record with an empty
    // tile list, which the tests use for a log without any tiles.
    return make_tile(column, 0, nullptr);
}

// Records by their minute after the start, with their tiles.
using Records = std::vector<std::pair<int64_t, std::vector<Bytes>>>;

std::vector<Record> ToRecords(const Records &records)
{
    std::vector<Record> out;
    for (const auto &[minutes, tiles] : records)
    {
        // The reference is good only until the next emplace_back, which may move the elements; it
        // is therefore taken anew in each round. Fields of the record not set here keep the
        // builder's defaults.
        Record &r = out.emplace_back();
        r.minutes = minutes;
        r.tiles = tiles;
    }
    return out;
}

// The output of a command, or empty when it failed.
std::string Output(const std::string &command)
{
    std::string text;
    // The command goes through the shell, so callers wrap paths in shell_quoted. Since a failure
    // gives an empty string, they should assert on the size or on emptiness before they check the
    // content.
    if (std::FILE *pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        // Appends by length and not as a C string, because unpacked caches contain zero bytes.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        // A non-zero exit status discards what was read, so that half the output of a failed gzip
        // is not taken for a short cache.
        if (::pclose(pipe) != 0)
            text.clear();
    }
    return text;
}

// What the first pass of the reader leaves: the grid set, both grids' maxima and ground, and per
// output cell the calculation cell (column, row) that holds its centre.
struct Envelope
{
    MaxGridSet set;
    // Index 0 is the fine grid and index 1 the one set by "-d"; with "-N" both have the same
    // divisions.
    MaxGrid maxima[2];
    GroundGrid ground[2];
    // Runs parallel to the maxima and the ground: entry k belongs to maxima[g].cells[k] and
    // ground[g].cells[k]. It is filled row by row, and the tests rely on that order when they look
    // a cell up.
    std::vector<std::pair<int64_t, int64_t>> cells[2];
};

// GoogleTest builds a new fixture for every test, so logs, caches and message log start afresh
// each time. Within one test they persist, which the cache tests use on purpose.
class MaxLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path();
        def = root + "/dataset.def";
        input_test::OpenTestLog(root + "/", L"max");
        // The data set must enclose the logs. Two tiles are 60 by 30 cells of 50 m, or 3000 m by
        // 1500 m, which from 35.68 N 139.76 E reaches about 35.694 N 139.793 E and stays inside
        // these bounds.
        write_flat_dataset(root, 35.67, 139.75, 35.70, 139.80, kGround);
    }

    // A log's path without extension. The data file adds ".zvqdat" to it and the cache a suffix
    // such as ".20_20.cache".
    std::string base(const std::string &name) const { return root + "/" + name; }
    // A log set of 50 m latitude/longitude cells from 35.68 N 139.76 E.
    void writeLog(const std::string &name, const Records &records,
                  std::vector<ExtensionSection> sections = {})
    {
        // Position is left at the defaults of LogSet; a test that needs another longitude fills a
        // LogSet itself. The sections belong to the whole set, not to one record.
        LogSet set;
        set.meshSize = 50;
        set.flags = 8;
        set.records = ToRecords(records);
        set.sections = std::move(sections);
        write_log(base(name), set);
    }
    // The first writer pass (CSV) with the data set and "out" before the arguments; the result.
    int32_t read(std::vector<std::string> arguments, Envelope *envelope = nullptr)
    {
        // Put in front because the log names are positional and come last in the callers' lists.
        arguments.insert(arguments.begin(), {"-s", def, "-o", root + "/out"});
        const CsvArguments args(arguments);
        CConvContext context;
        // The writer is built on the reader and both on the context, hence this order of
        // declaration. The reader stays in scope until the envelope has been taken from it.
        CInputMaxLog reader(context);
        CExportCSV writer(reader, context);
        int32_t code = ParseWriterOptions(writer, args.count(), args.argv());
        if (code == 0)
            code = writer.Export();
        // Taken on success only, so after a failed run the caller's envelope is as it was before.
        // A refused option and a failed export both come back through the same code.
        if (code == 0 && envelope != nullptr)
        {
            envelope->set = reader.GridSet();
            for (int32_t g = 0; g < 2; ++g)
            {
                envelope->maxima[g] = reader.Maxima(g);
                envelope->ground[g] = reader.Ground(g);
                // Must precede the two loops: groundGrid and GetCellCenter take no grid number and
                // go by the selected grid.
                reader.SelectGrid(g);
                for (int32_t i = 0; i < reader.groundGrid.rows; ++i)
                    for (int32_t j = 0; j < reader.groundGrid.columns; ++j)
                    {
                        ORVA::latlon centre{0, 0};
                        reader.GetCellCenter(centre, i, j);
                        // Back from latitude and longitude to the log's own plane, in metres.
                        // Dividing by the cell size gives the calculation cell: with 50 m cells, x
                        // = 260 falls in column 5. floor matters west and south of the origin,
                        // where x = -20 must give column -1; a plain cast would give 0 and count
                        // the point as part of tile 0.
                        const Projection::PlanePoint p = envelope->set.projection->ToPlane(centre);
                        envelope->cells[g].emplace_back(int64_t(std::floor(p.x / envelope->set.cellSize.x)),
                                                        int64_t(std::floor(p.y / envelope->set.cellSize.y)));
                    }
            }
        }
        context.Close();
        return code;
    }
    // The driver of "max2csv" or "max2nc" with the data set and the output folder.
    int32_t convert(bool csv, const std::string &output, std::vector<std::string> arguments,
                    bool withDataSet = true)
    {
        // Runs a whole driver, second pass included, where read() stops after the first pass.
        // Without the data set the caller's list can leave out "-s" to provoke the refusal, or
        // bring its own.
        arguments.insert(arguments.begin(), {"-o", output});
        if (withDataSet)
            arguments.insert(arguments.begin(), {"-s", def});
        const CsvArguments args(arguments);
        CConvContext context;
        const int32_t code = csv ? RunMaxToCsv(context, args.count(), args.argv())
                                 : RunMaxToNetCdf(context, args.count(), args.argv());
        context.Close();
        return code;
    }
    // Read afresh on each call, so back() is the last line written up to that moment.
    std::vector<std::string> log() const { return pvx_test::log_lines(root + "/max.log"); }
    bool logged(const std::string &line) const
    {
        // Searches all that the test has logged so far, earlier conversions included. A check
        // proves something about the latest run only if no earlier run in the test could have
        // written the same line.
        const std::vector<std::string> lines = log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string def;
};

// The tile (0 or 1) of a calculation cell of the two-tile logs, -1 outside them.
int TileOf(const std::pair<int64_t, int64_t> &cell)
{
    // Cell (45, 10) gives 45 / 30 = 1, the second tile. The test for negative columns is needed
    // because -1 / 30 is 0 in integer division and would pass for tile 0.
    return cell.second >= 0 && cell.second < 30 && cell.first >= 0 && cell.first < 60 ? int(cell.first / 30)
                                                                                      : -1;
}

TEST_F(MaxLog, TheEnvelopeOfSeveralLogsCellByCell)
{
    // a: 0.4 m at 0.5 m/s in tile 0 and 1 m at 1 m/s in tile 1 for three minutes; b: 0.8 m at
    // 2 m/s and 0.2 m at 2.5 m/s in the first minute only; c: no tiles at all.
    writeLog("a", {{0, {Uniform(0, 0.4f, 0.3f, 0.4f), Uniform(30, 1, 0.6f, 0.8f)}},
                   {1, {Uniform(0, 0.4f, 0.3f, 0.4f), Uniform(30, 1, 0.6f, 0.8f)}},
                   {2, {Uniform(0, 0.4f, 0.3f, 0.4f), Uniform(30, 1, 0.6f, 0.8f)}}});
    writeLog("b", {{0, {Uniform(0, 0.8f, 1.2f, 1.6f), Uniform(30, 0.2f, 1.5f, 2)}},
                   {1, {Dry(0), Dry(30)}},
                   {2, {Dry(0), Dry(30)}}});
    // A log without tiles is accepted as long as another one has data; the end of this test shows
    // the refusal when none has.
    writeLog("c", {{0, {}}, {1, {}}});
    Envelope e;
    ASSERT_EQ(read({"-N", "-d", "20", base("a"), base("b"), base("c")}, &e), 0);

    // Per tile: depth, speed, minutes above 0.5 m and above 0.3 m.
    struct Expected
    {
        float depth, speed;
        int32_t above50, above30;
    };
    // Each maximum is found on its own, whichever log it comes from. Tile 0 takes 0.8 m and the
    // speed of (1.2, 1.6), which is 2, from b, but its three minutes above 0.3 m from a. Tile 1
    // takes 1 m from a and 2.5 m/s from b, though b is only 0.2 m deep there. Durations of the
    // logs are not added: above 0.3 m tile 0 has 3 minutes, not 3 + 1.
    const Expected tiles[2] = {{0.8f, 2, 1, 3}, {1, 2.5f, 3, 3}};
    for (int g = 0; g < 2; ++g)
    {
        // Counts the cells outside both tiles, in tile 0 and in tile 1, at index t + 1. Without
        // the two checks after the loop, a grid that missed a tile would pass untested.
        int seen[3] = {0, 0, 0};
        ASSERT_EQ(e.cells[g].size(), e.maxima[g].cells.size());
        for (size_t k = 0; k < e.cells[g].size(); ++k)
        {
            const int t = TileOf(e.cells[g][k]);
            const MaxCell &m = e.maxima[g].cells[k];
            ++seen[t + 1];
            if (t < 0)
            {
                // -1 marks a cell that has no maximum, as distinct from a depth of 0.
                EXPECT_EQ(m.maxDepth, -1) << g << " " << k;
                continue;
            }
            EXPECT_NEAR(m.maxDepth, tiles[t].depth, 1e-5) << g << " " << k;
            EXPECT_NEAR(m.maxSpeed, tiles[t].speed, 1e-5) << g << " " << k;
            // Rise and fall are in minutes. Index 0 belongs to the 0.5 m threshold and index 1 to
            // the 0.3 m one.
            EXPECT_EQ(m.fall[0] - m.rise[0], tiles[t].above50) << g << " " << k;
            EXPECT_EQ(m.fall[1] - m.rise[1], tiles[t].above30) << g << " " << k;
            EXPECT_EQ(e.ground[g].cells[k].elevation, kGround);
        }
        EXPECT_GT(seen[1], 0) << g;
        EXPECT_GT(seen[2], 0) << g;
    }

    // Log c passed above beside a and b. Given twice by itself, it leaves nothing to read and the
    // run ends with 34.
    EXPECT_EQ(read({"-N", "-d", "20", base("c"), base("c")}), 34);
    EXPECT_EQ(log().back(), Logged("Error", msg::emptyLogFile));
}

// Options are parsed but nothing is exported, so the named logs need not exist.
TEST_F(MaxLog, OptionsGridsAndCacheNames)
{
    struct Grids
    {
        std::vector<std::string> arguments;
        int32_t fine, coarse; // divisions; 0 native
        const char *suffix;
    };
    // Without "-N" grid 0 has 200 divisions whatever "-d" says; with it, grid 0 follows "-d" and
    // the suffix names both numbers. Caches of the two kinds thus have different names and do not
    // overwrite each other. "-d 0" makes grid 1 native.
    for (const Grids &c : std::vector<Grids>{{{"-d", "40"}, 200, 40, ".40.cache"},
                                             {{"-N", "-d", "40"}, 40, 40, ".40_40.cache"},
                                             {{"-d", "0"}, 200, 0, ".0.cache"}})
    {
        std::vector<std::string> arguments = {"-s", def, "-o", root + "/out", "-n", "X"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(root + "/logs/a");
        const CsvArguments args(arguments);
        CConvContext context;
        CInputMaxLog reader(context);
        CExportCSV writer(reader, context);
        ASSERT_EQ(ParseWriterOptions(writer, args.count(), args.argv()), 0) << c.suffix;
        ASSERT_EQ(reader.Logs().size(), 1u);
        const CInputMaxLog::LogEntry &entry = *reader.Logs()[0];
        EXPECT_EQ(entry.set.grids[0].meshCode.size, c.fine) << c.suffix;
        EXPECT_FALSE(entry.set.grids[0].native) << c.suffix;
        EXPECT_EQ(entry.set.grids[1].native, c.coarse == 0) << c.suffix;
        // A native grid is not defined by divisions, so its mesh code size is left unchecked.
        if (c.coarse != 0)
        {
            EXPECT_EQ(entry.set.grids[1].meshCode.size, c.coarse) << c.suffix;
        }
        EXPECT_EQ(pvx_test::utf8(entry.cachePath),
                  pvx_test::utf8(backslashed(root + "/logs/a").c_str()) + c.suffix);
        EXPECT_EQ(pvx_test::utf8(writer.OutputName()), "MAXALL") << "replaces -n";
        EXPECT_EQ(writer.ProductKind(), 258);
        context.Close();
    }

    // The list file: UTF-8, trimmed, blank lines skipped, before the arguments.
    pvx_test::write_file(root + "/list.txt", "\xEF\xBB\xBF  x/a \r\n\r\n\tb\xC3\xA9\n");
    {
        const CsvArguments args({"-s", def, "-o", root + "/out", "-d", "20", "-I", root + "/list.txt", "c"});
        CConvContext context;
        CInputMaxLog reader(context);
        CExportCSV writer(reader, context);
        ASSERT_EQ(ParseWriterOptions(writer, args.count(), args.argv()), 0);
        // Two names from the list, whose second line is blank, and then the argument "c". The byte
        // order mark must not end up in the first name, and its slash turns into a backslash.
        ASSERT_EQ(reader.Logs().size(), 3u);
        EXPECT_EQ(pvx_test::utf8(reader.Logs()[0]->path), "x\\a");
        EXPECT_EQ(pvx_test::utf8(reader.Logs()[1]->path), "b\xC3\xA9");
        EXPECT_EQ(pvx_test::utf8(reader.Logs()[2]->path), "c");
        context.Close();
    }

    struct Refusal
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string missing = root + "/none.txt";
    // Each entry spoils or leaves out one thing. All five end with the same code 4, so the logged
    // message is what tells the reasons apart.
    for (const Refusal &c : std::vector<Refusal>{
             {{"-s", def, "-d", "abc", "a"}, Logged("Error", msg::invalidDivCount, L"abc")},
             {{"-d", "20", "a"}, Logged("Error", msg::noDataSetPath)},
             {{"-s", def, "-d", "20"}, Logged("Error", msg::noInputName)},
             {{"-s", def, "a"}, Logged("Error", msg::noDivCount)},
             {{"-s", def, "-d", "20", "-I", missing, "a"},
              Logged("Error", msg::openFileFailed, pvx_test::wide(missing))},
         })
    {
        EXPECT_EQ(convert(true, root + "/out", c.arguments, false), 4) << c.message;
        EXPECT_EQ(log().back(), c.message);
    }
    // Only the CSV writer offers the interpolation export.
    EXPECT_EQ(convert(false, root + "/out", {"-d", "20", "--export-interpolation", "a"}), 4);
}

TEST_F(MaxLog, NativeGridsOfDifferentZonesDoNotMix)
{
    for (const auto &[name, longitude] : {std::pair{"west", 137.9}, {"east", 138.1}})
    {
        LogSet set;
        set.meshSize = 50;
        // In radians. The two longitudes lie on either side of 138 E, the border between UTM zones
        // 53 and 54, so native cells of the two logs share no common plane.
        set.longitude = longitude * kDegree;
        set.records = ToRecords({{0, {Uniform(0, 0.5f)}}});
        write_log(base(name), set);
    }
    // "-d 0" is what makes this fail, since it asks for a native second grid; neither log is at
    // fault alone.
    EXPECT_EQ(read({"-d", "0", base("west"), base("east")}), 49);
    EXPECT_EQ(log().back(), Logged("Error", msg::coordinatesMismatch));
}

TEST_F(MaxLog, CachesServeLaterRunsUntilTheirLogChanges)
{
    // The logs differ in length and start, c having its one record at minute 5, and each leads
    // somewhere. A cache that lost output times or mixed up logs would therefore alter the
    // products.
    writeLog("a", {{0, {Uniform(0, 0.4f, 0.3f, 0.4f, 0x20), Uniform(30, 1, 0.6f, 0.8f)}},
                   {1, {Uniform(0, 0.6f, 0.3f, 0.4f), Dry(30)}}});
    writeLog("b", {{0, {Uniform(0, 0.8f, 1.2f, 1.6f), Uniform(30, 0.2f)}}, {3, {Dry(0), Uniform(30, 0.7f)}}});
    writeLog("c", {{5, {Dry(0), Uniform(30, 1.5f, 1, 0)}}});
    const std::vector<std::string> logs = {"-N", "-d", "20", base("a"), base("b"), base("c")};
    // Puts the options before the log names. The options are taken by value so that the list can
    // be extended and returned.
    const auto with = [&logs](std::vector<std::string> options)
    {
        options.insert(options.end(), logs.begin(), logs.end());
        return options;
    };
    const std::vector<std::string> products = {
        "/MAXALL/MAXALL_CSV/MAXALL.CSV", "/MAXALL/MAXALL_CSV/MAXALL_TIME.CSV", "/DZONE/DZONE_CSV/DZONE.CSV"};
    // The reference for every later comparison. It runs before any cache has been built, so its
    // products come straight from the log sets.
    ASSERT_EQ(convert(true, root + "/plain", with({})), 0);
    for (const std::string &p : products)
        ASSERT_TRUE(file_exists(root + "/plain" + p)) << p;

    // "-K" builds the caches and stops there: one cache beside each log and no products.
    ASSERT_EQ(convert(true, root + "/built", with({"-K"})), 0);
    for (const char *name : {"a", "b", "c"})
        EXPECT_TRUE(file_exists(base(name) + ".20_20.cache")) << name;
    for (const std::string &p : products)
        EXPECT_FALSE(file_exists(root + "/built" + p)) << p;

    // Compares byte for byte with the plain run. That run's products were asserted to exist, so
    // two missing files cannot pass for equal ones.
    const auto sameProducts = [&](const std::string &folder)
    {
        for (const std::string &p : products)
            EXPECT_EQ(pvx_test::read_file(root + folder + p), pvx_test::read_file(root + "/plain" + p))
                << folder << p;
    };
    // "-v" is given where Info and Warning lines are looked for; the Error line of the last case
    // is expected without it.
    ASSERT_EQ(convert(true, root + "/cached", with({"-v"})), 0);
    for (const char *name : {"a", "b", "c"})
        EXPECT_TRUE(logged(Logged("Info", msg::cacheFileLoaded, backslashed(base(name) + ".20_20.cache"))));
    sameProducts("/cached");

    // A data file of another time, and a cache of another magic: both logs are read again.
    const std::string data = base("a") + ".zvqdat";
    // A moment in January 1970, which cannot match the time kept in the cache. The content of the
    // data file is untouched, so the products must still equal the plain ones.
    const timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, data.c_str(), times, 0), 0);
    // As long as a complete header of 256 bytes, so the content is what fails and not the length.
    pvx_test::write_file(base("b") + ".20_20.cache", std::string(256, 'x'));
    ASSERT_EQ(convert(true, root + "/again", with({"-v"})), 0);
    EXPECT_TRUE(logged(Logged("Warning", msg::fileAttributesUnmatch, backslashed(data))));
    EXPECT_TRUE(logged(Logged("Warning", msg::loadCacheFailed, backslashed(base("b") + ".20_20.cache"))));
    sameProducts("/again");

    // A cache cut short after its header: the log is read again from its set, output times too.
    ASSERT_EQ(convert(true, root + "/built", with({"-K"})), 0);
    const std::string cut = Output("gzip -dc " + pvx_test::shell_quoted(base("c") + ".20_20.cache"));
    // Also catches a failed gzip, for which Output returns an empty string.
    ASSERT_GT(cut.size(), 300u);
    // Written back unpacked. 300 bytes are the 256 of the header, one ground cell of 32 and 12
    // bytes of the next, so the header reads in full and the cells do not. This is logged as an
    // Error, where the bad header above gave a Warning; the run succeeds in both cases.
    pvx_test::write_file(base("c") + ".20_20.cache", cut.substr(0, 300));
    ASSERT_EQ(convert(true, root + "/short", with({})), 0);
    EXPECT_TRUE(logged(Logged("Error", msg::loadCacheFailed, backslashed(base("c") + ".20_20.cache"))));
    sameProducts("/short");
}

TEST_F(MaxLog, ProgressCountsTwoStepsPerTimeOfEveryLogReadFromItsSet)
{
    writeLog("a", {{0, {Uniform(0, 0.5f)}}, {1, {Uniform(0, 0.5f)}}, {2, {Uniform(0, 0.5f)}}});
    writeLog("b", {{0, {Uniform(0, 0.5f)}}, {4, {Uniform(0, 0.5f)}}});
    // Builds a cache for a only, with the same "-N -d 20" as the run below. Other grids would give
    // another cache name, and a would be read from its set again.
    ASSERT_EQ(convert(true, root + "/out", {"-K", "-N", "-d", "20", base("a")}), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    char descriptor[32];
    // The write end of the pipe and the message number, both in hexadecimal: descriptor 6 gives
    // "6:8001", and 8001 appears as 32769 in the posted lines.
    std::snprintf(descriptor, sizeof descriptor, "%x:8001", fds[1]);
    // Everything is posted before the test reads, so the text has to fit into the pipe's buffer;
    // these few short lines do.
    EXPECT_EQ(convert(true, root + "/out", {"-$", descriptor, "-N", "-d", "20", base("a"), base("b")}), 0);
    ::close(fds[1]);
    // The write end must be closed by now. The conversion ran in this process, so an open copy
    // would keep the loop below waiting for an end of file that does not come.
    std::string posted;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        posted.append(buffer, size_t(n));
    ::close(fds[0]);
    // The cached log adds no step; b's two times count once per grid.
    EXPECT_EQ(posted, "32769 -1 4\n32769 1 4\n32769 2 4\n32769 3 4\n32769 4 4\n");
}

TEST_F(MaxLog, TheCacheLayout)
{
    writeLog("a", {{0, {Uniform(0, 0.5f, 0.3f, 0.4f), Dry(30)}}, {1, {Uniform(0, 0.7f), Uniform(30, 0.1f)}}});
    ASSERT_EQ(convert(true, root + "/out", {"-K", "-d", "40", base("a")}), 0);
    const std::string cache = base("a") + ".40.cache";
    // Checks the packed stream as a whole, its checksum included, before the content is looked at.
    EXPECT_EQ(std::system(("gzip -t " + pvx_test::shell_quoted(cache)).c_str()), 0);
    const std::string text = Output("gzip -dc " + pvx_test::shell_quoted(cache));
    ASSERT_GE(text.size(), 256u);
    // Points into text, which must stay unchanged as long as b is in use.
    const auto *b = reinterpret_cast<const uint8_t *>(text.data());
    using namespace pvx_bytes;
    EXPECT_EQ(GetU32(b), 0x56DA0076u);
    EXPECT_EQ(GetI32(b + 4), 0);
    EXPECT_EQ(GetI32(b + 8), 0);
    // Two tiles side by side: 60 columns and 30 rows of calculation cells, starting at (0, 0).
    EXPECT_EQ(GetI32(b + 12), 60);
    EXPECT_EQ(GetI32(b + 16), 30);
    EXPECT_EQ(GetI32(b + 20), 1) << "geographic";
    EXPECT_EQ(GetF64(b + 24), 35.68 * kDegree);
    EXPECT_EQ(GetF64(b + 32), 139.76 * kDegree);
    // Worked out anew from the origin and the mesh size of the log. The comparisons are exact, so
    // both sides must come from the same calculation.
    const Projection::PlanePoint cell =
        Projection::CLatLon(ORVA::latlon(35.68 * kDegree, 139.76 * kDegree)).CellSize(50, 50);
    EXPECT_EQ(GetF64(b + 40), cell.x);
    EXPECT_EQ(GetF64(b + 48), cell.y);
    EXPECT_EQ(GetF64(b + 56), 50);
    EXPECT_EQ(GetF64(b + 64), 50);
    // The bounds in the plane are shifted by half a cell: from 0.5 to 60.5 cells in x and from 0.5
    // to 30.5 in y, which still makes 60 by 30.
    EXPECT_EQ(GetF64(b + 72), 0.5 * cell.x);
    EXPECT_EQ(GetF64(b + 80), 0.5 * cell.y);
    EXPECT_EQ(GetF64(b + 88), 60.5 * cell.x);
    EXPECT_EQ(GetF64(b + 96), 30.5 * cell.y);
    struct stat st
    {
    };
    ASSERT_EQ(::stat((base("a") + ".zvqdat").c_str(), &st), 0);
    // Time and size of the data file as they were when the cache was built. The time is what goes
    // stale in the cache test above when the file is touched.
    EXPECT_EQ(GetU64(b + 104), platform::file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    EXPECT_EQ(GetU32(b + 112), 0u);
    EXPECT_EQ(GetU32(b + 116), uint32_t(st.st_size));
    EXPECT_EQ(b[120], 1) << "has data";
    EXPECT_EQ(b[121], 0) << "interpolate";
    for (size_t k = 122; k < 128; ++k)
        EXPECT_EQ(b[k], 0) << k;
    size_t cells = 0;
    // The two grid descriptions of 64 bytes each complete the header: 128 + 2 * 64 = 256.
    for (const auto &[offset, divisions] : {std::pair{size_t(128), 200}, {size_t(192), 40}})
    {
        const uint8_t *d = b + offset;
        // A cell is a part of 30 by 45 seconds of arc. With 40 divisions that is 0.75 by 1.125
        // seconds, about 23 m by 28 m; with 200 it is a fifth of that each way.
        EXPECT_DOUBLE_EQ(GetF64(d), 30.0 / divisions * kArcSecond);
        EXPECT_DOUBLE_EQ(GetF64(d + 8), 45.0 / divisions * kArcSecond);
        EXPECT_EQ(GetI32(d + 48), -1) << "no zone";
        EXPECT_EQ(GetI32(d + 52), divisions);
        EXPECT_EQ(d[56], 0) << "not native";
        for (size_t k = 57; k < 64; ++k)
            EXPECT_EQ(d[k], 0) << offset + k;
        // Extent divided by cell height, rounded to the nearest whole number. Plain truncation
        // would lose a row if the quotient came out as 119.9999 instead of 120.
        const double rows = std::floor((GetF64(d + 32) - GetF64(d + 16)) / GetF64(d) + 0.5);
        const double columns = std::floor((GetF64(d + 40) - GetF64(d + 24)) / GetF64(d + 8) + 0.5);
        EXPECT_GT(rows * columns, 0);
        cells += size_t(rows * columns);
    }
    // Grid 0's cells, then its maxima, then grid 1's: every padding byte is 0.
    ASSERT_EQ(text.size(), 256 + 92 * cells);
    // 92 bytes per cell are 32 for its ground and 60 for its maxima.
    size_t at = 256;
    // The same fields as in the loop above, here at their offsets from the start: 160 is 128 + 32,
    // the upper bound of grid 0.
    const double rows0 = std::floor((GetF64(b + 160) - GetF64(b + 144)) / GetF64(b + 128) + 0.5);
    const double columns0 = std::floor((GetF64(b + 168) - GetF64(b + 152)) / GetF64(b + 136) + 0.5);
    for (const size_t n : {size_t(rows0 * columns0), cells - size_t(rows0 * columns0)})
    {
        // The offset runs on through all four blocks, so each loop must advance it by the full
        // record size. Padding left unset would make two caches of the same log differ.
        for (size_t k = 0; k < n; ++k, at += 32)
            EXPECT_EQ(b[at + 29] | b[at + 30] | b[at + 31], 0) << at;
        for (size_t k = 0; k < n; ++k, at += 60)
            EXPECT_EQ(b[at + 58] | b[at + 59], 0) << at;
    }
}

// A boundary cell of the calculation (validity bit 0 clear) takes its highest wet neighbour on
// grid 0 with "fill-boundary", on both grids with "export-interpolation", never without either.
// The validity section of the tile at (0, 0) with one boundary cell, (5, 5).
ExtensionSection BoundaryCellAtFiveFive()
{
    // The body is the column and row of the tile in 8 bytes and then one byte for each of its 30 *
    // 30 cells, all set to 1 at first.
    ExtensionSection validity{14, Bytes(8 + 900, 1)};
    pvx_bytes::PutI32(validity.body.data(), 0);
    pvx_bytes::PutI32(validity.body.data() + 4, 0);
    // Byte 163, the cell at index 155 of the tile. Row and column are equal, so the index is the
    // same whichever comes first.
    validity.body[8 + 5 * 30 + 5] = 0;
    return validity;
}

TEST_F(MaxLog, BoundaryFillOnGridZeroUnlessInterpolationIsExported)
{
    const auto wet = [](int k)
    {
        TileCell c;
        // Index 155 is the dry boundary cell and 156 its neighbour with 0.5 m; all others have 0.2
        // m. The deepest neighbour is thus unique, and a fill from another one would show as 0.2.
        c.depth = k == 5 * 30 + 5 ? 0 : k == 5 * 30 + 6 ? 0.5f : 0.2f;
        c.level = kGround + c.depth;
        return c;
    };
    const ExtensionSection validity = BoundaryCellAtFiveFive();
    writeLog("a", {{0, {make_tile(0, 0, wet)}}}, {validity});
    struct Case
    {
        const char *option;
        // 255 goes with a cell that stayed without a depth, 1 with one that took the 0.5 m of its
        // neighbour.
        uint8_t source[2]; // at (5, 5) on grid 0 and grid 1
    };
    for (const Case &c :
         {Case{"", {255, 255}}, Case{"--fill-boundary", {1, 255}}, Case{"--export-interpolation", {1, 1}}})
    {
        std::vector<std::string> arguments = {"-N", "-d", "20", base("a")};
        if (*c.option)
            arguments.insert(arguments.begin(), c.option);
        Envelope e;
        ASSERT_EQ(read(arguments, &e), 0) << c.option;
        for (int g = 0; g < 2; ++g)
        {
            const auto at =
                std::find(e.cells[g].begin(), e.cells[g].end(), std::pair<int64_t, int64_t>{5, 5});
            // Not a formality: with 20 divisions an output cell is about 46 m by 57 m, so a
            // calculation cell of 50 m need not contain a centre. A change of origin or divisions
            // can make this fail without any fault in the fill.
            ASSERT_NE(at, e.cells[g].end());
            const MaxCell &m = e.maxima[g].cells[size_t(at - e.cells[g].begin())];
            EXPECT_EQ(m.sourceAtMaxDepth, c.source[g]) << c.option << " grid " << g;
            EXPECT_NEAR(m.maxDepth, c.source[g] == 1 ? 0.5f : -1.0f, 1e-5) << c.option << " grid " << g;
        }
    }
}

TEST_F(MaxLog, GroundFromTheTerrainOfAProject)
{
    writeLog("a", {{0, {Uniform(0, 3), Uniform(30, 3)}}});
    // A 50 m latitude/longitude terrain of 7 m from 35.675 N 139.755 E over the whole log.
    CPlaneProjection plane;
    // Latitude 35.68 and longitude 0 match the centre latitude of the mesh in the project text.
    // The corner, at 35.675 N, therefore has a negative y of some 555 m and a very large x.
    plane.Set(true, ORVA::latlon(35.68 * kDegree, 0));
    const Projection::PlanePoint corner = plane->ToPlane(ORVA::latlon(35.675 * kDegree, 139.755 * kDegree));
    // 3000 m by 4000 m. The terrain starts about 555 m south and 450 m west of the log, so it
    // reaches beyond the log's 1500 m by 3000 m on all sides.
    const int32_t rows = 60, columns = 80;
    // The project as pvxsolve saves it: read through the project document and written back.
    const auto project = [&](const std::string &name, const char *data)
    {
        char text[1024];
        // The points are latitude and longitude in radians; 0.6226 is about 35.67 degrees. The
        // mesh origin is in metres of the plane above.
        std::snprintf(text, sizeof text,
                      "<pluvix><conditions><calcDomains><calcDomain name=\"D\" valid=\"True\"><pts>"
                      "<coord>0.6226 2.4392</coord><coord>0.6231 2.4392</coord><coord>0.6231 2.4400</coord>"
                      "</pts><meshResolution name=\"R\" coordMode=\"1\" centerLatitude=\"35.68\" "
                      "meshSize=\"50\" meshOrigin=\"%.3f %.3f\" dims=\"%d %d\"><mesh name=\"T\" "
                      "type=\"terrain\" data=\"%s\"/></meshResolution></calcDomain></calcDomains>"
                      "</conditions></pluvix>",
                      corner.x, corner.y, rows, columns, data);
        CPvxCalcSettings settings;
        CPvxProject document(&settings);
        EXPECT_TRUE(document.Load(pvx_test::parse(text)));
        const std::string saved = pvx_test::save_project(document, base(name));
        EXPECT_NE(saved.find("valid=\"True\""), std::string::npos);
        return base(name);
    };
    const std::string good = project("good.xml", "terrain.dat");
    // Mesh data is looked for in a folder named after the project file with ".data" added.
    ASSERT_EQ(::mkdir((good + ".data").c_str(), 0777), 0);
    // A tag, the rows and the columns, 4 bytes each, then one integer per cell in millimetres:
    // 7000 stands for 7 m.
    Bytes grid(12 + 4 * size_t(rows * columns));
    pvx_bytes::PutI32(grid.data(), 0x701C2337);
    pvx_bytes::PutI32(grid.data() + 4, rows);
    pvx_bytes::PutI32(grid.data() + 8, columns);
    for (int32_t k = 0; k < rows * columns; ++k)
        pvx_bytes::PutI32(grid.data() + 12 + 4 * k, 7000);
    pvx_test::write_file(good + ".data/terrain.dat", std::string(grid.begin(), grid.end()));

    for (const auto &[arguments, ground] :
         {std::pair{std::vector<std::string>{"-N", "-d", "20", base("a")}, kGround},
          {{"-N", "-d", "20", "-P", good, base("a")}, 7.0f}})
    {
        Envelope e;
        ASSERT_EQ(read(arguments, &e), 0) << ground;
        for (int g = 0; g < 2; ++g)
            for (size_t k = 0; k < e.cells[g].size(); ++k)
                if (TileOf(e.cells[g][k]) >= 0)
                {
                    ASSERT_EQ(e.ground[g].cells[k].elevation, ground) << g << " " << k;
                    // The water level is 5 + 3 = 8 m in both runs. Over the data set's ground that
                    // is the 3 m written to the log; over the project's 7 m only 1 m is left.
                    EXPECT_NEAR(e.maxima[g].cells[k].maxDepth, kGround + 3 - ground, 1e-5) << g << " " << k;
                }
    }

    EXPECT_EQ(read({"-N", "-d", "20", "-P", base("none.xml"), base("a")}), 8);
    EXPECT_EQ(log().back(),
              Logged("Error", msg::loadProjectFileFailed, pvx_test::wide(base("none.xml")), L""));
    const std::string lacking = project("lacking.xml", "missing.dat");
    // The project itself loads, but its terrain has no data file, which gives another code than
    // the missing project above.
    EXPECT_EQ(read({"-N", "-d", "20", "-P", lacking, base("a")}), 44);
}

// The header of a netCDF file as ncdump prints it.
std::string NcHeader(const std::string &path)
{
    // Empty when ncdump is not installed or cannot read the file. Callers assert that it is not,
    // since checks that a variable is absent would pass on an empty header.
    return Output("/usr/bin/ncdump -h " + pvx_test::shell_quoted(path) + " 2>/dev/null");
}

bool HasVariable(const std::string &header, const std::string &declaration)
{
    // A plain search for text. The space in front and the bracket behind the name, as in " lat(",
    // keep it from matching part of a longer name; "time" is given bare in order to rule out that
    // word anywhere in the header.
    return header.find(declaration) != std::string::npos;
}

TEST_F(MaxLog, Max2ncWritesTheEnvelopeAndTheEnvelopeWithDurations)
{
    writeLog("a", {{0, {Uniform(0, 0.6f, 0.3f, 0.4f, 0x20), Uniform(30, 0.2f)}},
                   {2, {Uniform(0, 0.1f), Dry(30)}}});
    const std::string out = root + "/nc";
    // "-g 5" governs the first product alone, which thus lacks speeds and danger zones.
    ASSERT_EQ(convert(false, out, {"-N", "-d", "20", "-g", "5", base("a")}), 0) << log().back();
    const std::string all = NcHeader(out + "/MAXALL/MAXALL.nc");
    ASSERT_FALSE(all.empty());
    for (const char *v : {" lat(", " lon(", " glev(", " depthMax(", " meshcode("})
        EXPECT_TRUE(HasVariable(all, v)) << v;
    for (const char *v : {"time", " speedMax(", " dzone("})
        EXPECT_FALSE(HasVariable(all, v)) << v;
    // The second pass keeps format version 3 whatever the first was given: danger zones too.
    const std::string timed = NcHeader(out + "/MAXALL/MAXALL_TIME.nc");
    ASSERT_FALSE(timed.empty());
    for (const char *v : {" depthMax(", " speedMax(", " uMax(", " vMax(", " t50durationLongest(", " dzone("})
        EXPECT_TRUE(HasVariable(timed, v)) << v;
    EXPECT_FALSE(HasVariable(timed, " glev("));

    // A first pass that fails writes no second product.
    const std::string failed = root + "/failed";
    EXPECT_EQ(convert(false, failed, {"-N", "-d", "20", base("missing")}), 30);
    EXPECT_FALSE(file_exists(failed + "/MAXALL/MAXALL_TIME.nc"));
}

// The maximum depths of MAXALL.nc in hundredths, its cells row by row from the south-west, the
// fill value -1 for a cell without one; empty when the file does not read.
std::vector<int> NcMaxDepths(const std::string &path)
{
    int id = -1, var = -1, dims[2] = {-1, -1};
    size_t rows = 0, columns = 0;
    if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR)
        return {};
    std::vector<int> depths;
    // Stops at the first call that fails and leaves the list empty. dims has room for two entries,
    // so depthMax must be a variable of two dimensions. Whatever the outcome, the file is closed
    // below.
    if (nc_inq_varid(id, "depthMax", &var) == NC_NOERR && nc_inq_vardimid(id, var, dims) == NC_NOERR &&
        nc_inq_dimlen(id, dims[0], &rows) == NC_NOERR && nc_inq_dimlen(id, dims[1], &columns) == NC_NOERR)
    {
        depths.resize(rows * columns);
        if (nc_get_var_int(id, var, depths.data()) != NC_NOERR)
            depths.clear();
    }
    nc_close(id);
    return depths;
}

TEST_F(MaxLog, Max2ncAndMax2csvOfOneLogAgreeCellByCell)
{
    // Depths that differ from cell to cell, dry cells among them, and a boundary cell that the
    // fill takes from its wettest neighbour.
    const auto varied = [](int k)
    {
        TileCell c;
        // For example index 6 gives 0.78 m, 9 gives 0.26 m and 22 gives 0. Neither 7 nor 11
        // divides the 30 cells of a row, so the pattern shifts from row to row, and swapped or
        // mirrored rows and columns would be noticed.
        c.depth = k % 11 == 0 ? 0 : float(k % 7) * 0.13f;
        c.level = kGround + c.depth;
        return c;
    };
    const ExtensionSection validity = BoundaryCellAtFiveFive();
    writeLog("a", {{0, {make_tile(0, 0, varied), Uniform(30, 0.4f)}}, {1, {make_tile(0, 0, varied), Dry(30)}}},
             {validity});
    for (const char *option : {"", "--fill-boundary"})
    {
        SCOPED_TRACE(option);
        std::vector<std::string> arguments = {"-N", "-d", "20", base("a")};
        if (*option)
            arguments.insert(arguments.begin(), option);
        // The option becomes part of the folder name, so the second round does not read products
        // of the first.
        const std::string nc = root + "/nc" + option, csv = root + "/csv" + option;
        ASSERT_EQ(convert(false, nc, arguments), 0) << log().back();
        ASSERT_EQ(convert(true, csv, arguments), 0) << log().back();

        // The CSV lists the cells with a maximum depth, row by row from the south-west too.
        std::istringstream in(pvx_test::read_file(csv + "/MAXALL/MAXALL_CSV/MAXALL.CSV"));
        std::vector<int> listed;
        int line = 0;
        for (std::string text; std::getline(in, text); ++line)
            if (line >= 3)
            {
                // Skips two commas to the third field; stod stops at the comma after it. Rounding
                // is needed because 0.29 * 100 comes out just below 29, which a cast would turn
                // into 28.
                const size_t depth = text.find(',', text.find(',') + 1) + 1;
                listed.push_back(int(std::lround(std::stod(text.substr(depth)) * 100)));
            }
        std::vector<int> written;
        // Drops the cells with the fill value, which the CSV does not list. After that, both lists
        // must agree in order as well as in value.
        for (const int depth : NcMaxDepths(nc + "/MAXALL/MAXALL.nc"))
            if (depth != -1)
                written.push_back(depth);
        // Two empty lists would be equal too, so a good number of cells is required first.
        ASSERT_GT(listed.size(), 900u);
        EXPECT_EQ(written, listed);
    }
}

TEST_F(MaxLog, Max2csvProductsWithAndWithoutTheSecondPass)
{
    writeLog("a", {{0, {Uniform(0, 0.6f, 0.3f, 0.4f, 0x20), Uniform(30, 0.2f)}},
                   {2, {Uniform(0, 0.1f), Dry(30)}}});
    const std::string out = root + "/csv";
    ASSERT_EQ(convert(true, out, {"-N", "-d", "20", "--export-interpolation", base("a")}), 0) << log().back();
    const std::string csv = out + "/MAXALL/MAXALL_CSV/";
    for (const char *file :
         {"MAXALL.CSV", "MAXALL_TIME.CSV", "Maxall_InterpInfo25m.csv", "Maxall_Interpolated.csv"})
        EXPECT_TRUE(file_exists(csv + file)) << file;
    // The first pass leaves its fine list under this name, and the second merges it into the
    // finished file. Its absence shows that the merge took place.
    EXPECT_FALSE(file_exists(csv + "Maxall_Interpolated.tmp"));
    // Tile 0 was swept away: its cells are danger zones of flag 1.
    std::vector<std::string> lines;
    std::istringstream zones(pvx_test::read_file(out + "/DZONE/DZONE_CSV/DZONE.CSV"));
    // getline removes the line feed only, so a carriage return before it is cut off here.
    for (std::string line; std::getline(zones, line);)
        lines.push_back(line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)));
    ASSERT_GT(lines.size(), 3u);
    // Three heading lines come first, and the second of them holds the number of rows that follow.
    EXPECT_EQ(std::to_string(lines.size() - 3), lines[1]);
    // Three characters from the first comma on: a row "123,1,0.6" gives ",1,", so the second field
    // is exactly 1 and not, say, 10.
    for (size_t k = 3; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].substr(lines[k].find(','), 3), ",1,") << lines[k];

    // Format version 5: the second pass has no product, and the fine list stays unmerged.
    const std::string five = root + "/five";
    ASSERT_EQ(convert(true, five, {"-N", "-d", "20", "-g", "5", "--export-interpolation", base("a")}), 0);
    EXPECT_TRUE(file_exists(five + "/MAXALL/MAXALL_CSV/MAXALL.CSV"));
    EXPECT_TRUE(file_exists(five + "/MAXALL/MAXALL_CSV/Maxall_Interpolated.tmp"));
    EXPECT_FALSE(file_exists(five + "/MAXALL/MAXALL_CSV/MAXALL_TIME.CSV"));
    EXPECT_FALSE(file_exists(five + "/MAXALL/MAXALL_CSV/Maxall_Interpolated.csv"));
    EXPECT_FALSE(file_exists(five + "/DZONE"));
    // The second pass still creates its folder, although it puts none of the products checked
    // above in place.
    EXPECT_TRUE(file_exists(five + "/MAXALL_TIME/MAXALL_TIME_CSV"));
}
} // namespace
} // namespace max_log_tests
