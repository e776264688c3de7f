// The CF netCDF writer on a reader of fixed values: files read back with the netCDF library (types,
// dimensions, attributes, values) and with ncdump (the file kind, golden headers, the storage of
// every variable), the packing table, the type rules, the global attributes and the failures.
#include "export_nc_golden.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/export_nc.h>
#include <pvx/nc_packing.h>
#include <pvx/pvxexport_messages.h>

#include <orva/geometry/transverse_mercator.h>
#include <orva/systime.h>

#include <gtest/gtest.h>
#include <netcdf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// Drives CExportNC with NcInput, a reader that keeps its grid and values in memory, and inspects
// the files it leaves. A test sets the fixture's rows, columns and customise hook, then calls run,
// which parses the options, exports, destroys the writer and returns the exit code. NcRead then
// gives access to the stored values and attributes, and RunNcdump to the text of the ncdump tool.
// The log and the time zone outlive a single run, so tests read the log by position or clear it,
// and the fixture restores the time zone bias.
constexpr double kDegree = 3.14159265358979323846 / 180;
// Radians, like the grid's angles: 30 of these make a cell height of 30/3600 = 0.008333 degrees.
constexpr double kArcSecond = kDegree / 3600;

// A grid of rows x columns from 35.68 N 139.76 E with 30" x 45" cells (or the cells of a UTM zone
// from a plane origin), whose values at every output time come from a function of the test.
class NcInput : public CInputBase
{
public:
    using StepValues = std::function<void(int32_t step, ValueGrid &values)>;

    NcInput(CConvContext &context, int32_t rows, int32_t columns) : CInputBase(context)
    {
        // The box gives the south-west corner, not the first centre: row 0 is centred half a cell
        // further north, at 35.684167 degrees.
        grid.box.south = 35.68 * kDegree;
        grid.box.west = 139.76 * kDegree;
        grid.deltaLatitude = 30 * kArcSecond;
        grid.deltaLongitude = 45 * kArcSecond;
        grid.meshCode.Set(2);
        groundGrid.Resize(rows, columns);
        // Elevations rise by 0.25 per cell in row order (10, 10.25, 10.5, ...). Those steps are
        // exact in a float, so they pack without rounding.
        for (size_t i = 0; i < groundGrid.cells.size(); ++i)
            groundGrid.cells[i].elevation = 10 + 0.25f * float(i);
        outputTimes = {10, 20};
        eventPosition = ORVA::latlon(35.7 * kDegree, 139.8 * kDegree);
        eventTitle = L"12.5km右岸破堤";
        timeOrigin = ORVA::systime(2015, 7, 1);
        // Default values: at step index, cell i is 0.1 * (index + 1) + 0.01 * i deep, so cell 0 of
        // the first step packs to 10 and cell 5 of the second is 0.25 deep. The velocity has
        // length 0.5 everywhere.
        step = [](int32_t index, ValueGrid &values)
        {
            for (size_t i = 0; i < values.cells.size(); ++i)
                values.cells[i] = ValueCell{0.1f * float(index + 1) + 0.01f * float(i), 20, 0.3f, -0.4f, 255};
        };
    }

    // A UTM grid of the zone whose first cell centre lies at (x0, y0), plane y negative south of
    // the equator, with square cells of the size.
    void SetUtm(int32_t zone, double x0, double y0, double size)
    {
        // A zone that is not negative also switches GetCellCenter to the plane coordinates below.
        grid.zone = zone;
        // The extents run from the first cell centre to the last, hence the minus one: four
        // columns of 10 from 400005 end at 400035. The ground grid must have its final size before
        // this call.
        planeExtents =
            PlaneExtents{x0, y0, x0 + size * (groundGrid.columns - 1), y0 + size * (groundGrid.rows - 1)};
        nativeCellSize = Projection::PlanePoint{size, size};
        utm = ORVA::CTmUTM(static_cast<unsigned>(zone), false);
    }

    ORVA::latlon &GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column) override
    {
        // A negative zone marks a geographic grid, whose centres the base class works out from the
        // box and the cell sizes.
        if (grid.zone < 0)
            return CInputBase::GetCellCenter(position, row, column);
        // The plane origin is itself a cell centre, so no half cell is added, and y grows with the
        // row.
        const ORVA::point_2<double> xy{planeExtents.x0 + nativeCellSize.x * column,
                                       planeExtents.y0 + nativeCellSize.y * row};
        utm.xy2bl(xy, position);
        return position;
    }
    // There is nothing to open, so the log path among the arguments is never used by this reader.
    int32_t Open(bool, bool) override { return 0; }
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    // Fills one output time from the step function and feeds it to the maxima, which is how the
    // maximum and arrival variables get their data.
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override
    {
        values.Resize(groundGrid.rows, groundGrid.columns);
        step(index, values);
        maxima.Accumulate(outputTimes[size_t(index)], values);
        // raise returns after the signal's handler has run, so the request to stop is already in
        // place when the writer receives this step, whose values are complete.
        if (abortAtStep == index)
            std::raise(SIGINT);
        return 0;
    }
    int32_t ReadFinal(MaxGrid &maxima) override
    {
        // Finish comes before the hook, so a test can overwrite finished maxima and the writer
        // sees exactly what the test put there.
        maxima.Finish();
        if (finalMaxima)
            finalMaxima(maxima);
        return 0;
    }

    // Called for every step that is read, with a grid already resized to the ground grid.
    StepValues step;
    std::function<void(MaxGrid &)> finalMaxima;
    // -1 equals no step index, so by default nothing is interrupted.
    int32_t abortAtStep = -1;
    // Used by GetCellCenter when the grid has a zone; SetUtm sets both together.
    ORVA::CTmUTM utm;
};

// An open netCDF file read through the C library.
class NcRead
{
public:
    explicit NcRead(const std::string &path)
    {
        // A constructor cannot use ASSERT, so a failed open is recorded as a failure and the test
        // goes on.
        EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &m_id), NC_NOERR) << path;
    }
    ~NcRead()
    {
        if (m_id >= 0)
            nc_close(m_id);
    }
    int format() const
    {
        int f = 0;
        nc_inq_format(m_id, &f);
        return f;
    }
    // Gives -1 for a name the file lacks.
    int var(const std::string &name) const
    {
        int id = -1;
        return nc_inq_varid(m_id, name.c_str(), &id) == NC_NOERR ? id : -1;
    }
    bool has(const std::string &name) const { return var(name) >= 0; }
    // A missing variable gives NC_NAT, which matches no real type, so a type comparison fails
    // instead of passing by accident.
    nc_type type(const std::string &name) const
    {
        nc_type t = NC_NAT;
        nc_inq_vartype(m_id, var(name), &t);
        return t;
    }
    // Names in the order of the variable ids, which is the order of definition; the "-w" header
    // check relies on it.
    std::vector<std::string> variables() const
    {
        int count = 0;
        nc_inq_nvars(m_id, &count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            // NC_MAX_NAME does not count the terminating zero.
            char name[NC_MAX_NAME + 1] = {};
            nc_inq_varname(m_id, i, name);
            names.push_back(name);
        }
        return names;
    }
    // The variable's dimension names, outermost first.
    std::vector<std::string> dims(const std::string &name) const
    {
        int count = 0, ids[NC_MAX_VAR_DIMS] = {};
        nc_inq_varndims(m_id, var(name), &count);
        nc_inq_vardimid(m_id, var(name), ids);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            char text[NC_MAX_NAME + 1] = {};
            nc_inq_dimname(m_id, ids[i], text);
            names.push_back(text);
        }
        return names;
    }
    size_t dimLength(const std::string &name) const
    {
        int id = -1;
        size_t length = 0;
        // An absent dimension gives the largest size_t, which keeps it apart from an unlimited
        // dimension with no records yet, whose length is 0.
        if (nc_inq_dimid(m_id, name.c_str(), &id) != NC_NOERR)
            return size_t(-1);
        nc_inq_dimlen(m_id, id, &length);
        return length;
    }
    // Here and in the three methods below, an empty variable name means the global attributes.
    bool hasAtt(const std::string &var, const std::string &att) const
    {
        return nc_inq_attid(m_id, var.empty() ? NC_GLOBAL : this->var(var), att.c_str(), nullptr) == NC_NOERR;
    }
    std::string text(const std::string &var, const std::string &att) const
    {
        const int v = var.empty() ? NC_GLOBAL : this->var(var);
        size_t length = 0;
        // The marker tells a missing attribute from one that is present but empty.
        if (nc_inq_attlen(m_id, v, att.c_str(), &length) != NC_NOERR)
            return "<none>";
        // The stored text carries no terminating zero, so its length has to be asked for first.
        std::string value(length, 0);
        nc_get_att_text(m_id, v, att.c_str(), value.data());
        return value;
    }
    double number(const std::string &var, const std::string &att) const
    {
        // Stays in place when the attribute cannot be read. Any numeric attribute type is
        // converted to double, so tests of the type itself use attType.
        double value = -12345;
        nc_get_att_double(m_id, var.empty() ? NC_GLOBAL : this->var(var), att.c_str(), &value);
        return value;
    }
    nc_type attType(const std::string &var, const std::string &att) const
    {
        nc_type t = NC_NAT;
        nc_inq_atttype(m_id, var.empty() ? NC_GLOBAL : this->var(var), att.c_str(), &t);
        return t;
    }
    // Returns the numbers as stored, without scale or offset. The size is the product of the
    // dimension lengths: 2 * 3 * 4 = 24 for a per-time variable on the default grid, and 0 when no
    // time was written.
    std::vector<double> values(const std::string &name) const
    {
        size_t n = 1;
        for (const std::string &d : dims(name))
            n *= dimLength(d);
        std::vector<double> out(n);
        EXPECT_EQ(nc_get_var_double(m_id, var(name), out.data()), NC_NOERR) << name;
        return out;
    }

private:
    int m_id = -1;
};

// ncdump's output and exit code; blanks of the output folded to single spaces.
struct Dump
{
    // Stays -1 when the command could not be started or did not end by itself.
    int code = -1;
    std::string text;
};

// Tests that depend on ncdump throughout skip themselves without it; others leave out just their
// ncdump checks.
bool HaveNcdump()
{
    return ::access("/usr/bin/ncdump", X_OK) == 0;
}

// Runs ncdump through the shell with its error output merged in, so that a failure shows up in the
// compared text.
Dump RunNcdump(const std::string &arguments)
{
    Dump dump;
    std::FILE *pipe = ::popen(("/usr/bin/ncdump " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return dump;
    char buffer[4096];
    // Kept across reads, so a run of blanks that straddles two buffers still becomes one space.
    bool blank = false;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        for (size_t i = 0; i < n; ++i)
        {
            const char c = buffer[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                blank = true;
            else
            {
                // The space is written just before the next visible character, which drops blanks
                // at both ends: " a \n  b " becomes "a b".
                if (blank && !dump.text.empty())
                    dump.text += ' ';
                blank = false;
                dump.text += c;
            }
        }
    const int status = ::pclose(pipe);
    // A process ended by a signal has no exit code and counts as -1.
    dump.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return dump;
}

// The golden text with its blanks folded like the dump's.
std::string Folded(const std::string &text)
{
    // Has to fold by the same rule as RunNcdump, because the golden test compares the two results
    // for equality.
    std::string out;
    bool blank = false;
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '\n')
            blank = true;
        else
        {
            if (blank && !out.empty())
                out += ' ';
            blank = false;
            out += c;
        }
    return out;
}

// Gives each test a scratch folder, a log file in it and a fixed time zone, and keeps the settings
// that run reads. The settings last for the whole test, so a second run uses the same customise
// hook until the test replaces it.
class NcWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        out = scratch.path() + "/out";
        static_cast<void>(PvxexportMessages());
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        // The log is read back as evidence, so its priority is set down to debug.
        log.set_priority(ORVA::syslog_debug);
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(scratch.path()).c_str()), 0, L"nc", L".log"));
        // Local time is Japan's: the units texts name +09:00.
        savedBias = ORVA::systime::get_timezone();
        ::setenv("TZ", "Asia/Tokyo", 1);
        // systime holds on to its bias, so the changed TZ takes effect after this call.
        ORVA::systime::reset_timezone();
    }
    // get_timezone returns a reference, so the assignment puts back the bias that SetUp had read
    // before it changed the zone.
    void TearDown() override { ORVA::systime::get_timezone() = savedBias; }

    // The option pass of "nc" with the arguments, then the export when it passed; name, when
    // given, replaces the output name as a maximum-log reader would.
    int32_t run(const std::vector<std::string> &arguments, const wchar_t *name = nullptr)
    {
        // texts owns the strings and argv points into them. All strings are added before the first
        // pointer is taken, because a growing vector would move short strings and leave the
        // pointers dangling.
        std::vector<std::wstring> texts{L"pvxexport", L"nc"};
        for (const std::string &a : arguments)
            texts.push_back(pvx_test::wide(a));
        std::vector<const wchar_t *> argv;
        for (const std::wstring &t : texts)
            argv.push_back(t.c_str());
        // The closing null is not part of the count, which is taken from texts.
        argv.push_back(nullptr);
        CConvContext context;
        NcInput reader(context, rows, columns);
        // The hook runs before the writer exists, so the writer starts with the grid, times and
        // tables of the test.
        customise(reader);
        int32_t code = 0;
        {
            // The block ends the writer before the context closes and before run returns, so the
            // file is closed when the test opens it.
            CExportNC writer(reader, context);
            code = ParseWriterOptions(writer, static_cast<int>(texts.size()), argv.data());
            // Comes after the option pass because "-n X" sets the name too and would otherwise
            // win.
            if (name != nullptr)
                writer.SetName(name);
            // A rejected option skips the export, and its code is what run returns: "-l 10" gives
            // 4.
            if (code == 0)
                code = writer.Export();
            if (afterExport)
                afterExport(writer);
        }
        context.Close();
        return code;
    }
    // The extra options go between the fixed ones and the log path, which has to come last:
    // args({"-w"}) gives -o <out> -n X -w log.
    std::vector<std::string> args(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> a{"-o", out, "-n", "X"};
        a.insert(a.end(), extra.begin(), extra.end());
        a.push_back("log");
        return a;
    }
    // The path for the name X; a run that is given another name writes elsewhere, such as
    // MAXALL/MAXALL.nc.
    std::string file() const { return out + "/X/X.nc"; }
    std::vector<std::string> log() const { return pvx_test::log_lines(scratch.path() + "/nc.log"); }
    // Builds the whole log line a test expects, level included. The second text counts only along
    // with the first, so b must not be given without a.
    static std::string message(const char *level, uint32_t id, const wchar_t *a = nullptr,
                               const wchar_t *b = nullptr)
    {
        const ORVA::CStringW text = b   ? PvxFormatMessage(id, a, b)
                                    : a ? PvxFormatMessage(id, a)
                                        : PvxFormatMessage(id);
        return std::string(level) + ": " + pvx_test::utf8(text);
    }
    // Compares whole lines, so a message with other arguments does not match.
    bool logged(const std::string &line) const
    {
        for (const std::string &l : log())
            if (l == line)
                return true;
        return false;
    }

    platform_test::scratch_folder scratch;
    std::string out;
    // The default of 3 rows and 4 columns gives 12 cells; unequal sides make a swap of the two
    // dimensions visible.
    int32_t rows = 3;
    int32_t columns = 4;
    std::function<void(NcInput &)> customise = [](NcInput &) {};
    std::function<void(CExportNC &)> afterExport;
    // The bias in force before the test, for TearDown.
    int64_t savedBias = 0;
};

// The header of ncdump -h without its first line (the file name).
std::string Header(const std::string &path)
{
    // After folding, one space follows the brace, so two characters are skipped: "netcdf X {
    // dimensions: ..." becomes "dimensions: ...". Output without a brace, such as an error text,
    // is returned whole and appears in the failed comparison.
    const Dump dump = RunNcdump("-h " + path);
    const size_t brace = dump.text.find('{');
    return brace == std::string::npos ? dump.text : dump.text.substr(brace + 2);
}

TEST_F(NcWriter, FileKindAndReplacement)
{
    if (!HaveNcdump())
        GTEST_SKIP() << "ncdump is not installed";
    ASSERT_EQ(run(args()), 0);
    EXPECT_EQ(RunNcdump("-k " + file()).text, "netCDF-4 classic model");
    // A second export over the same file replaces it.
    customise = [](NcInput &r) { r.outputTimes = {10, 20, 30}; };
    // The first file had two times; three now show that nothing of it was kept.
    ASSERT_EQ(run(args()), 0);
    NcRead nc(file());
    EXPECT_EQ(nc.format(), NC_FORMAT_NETCDF4_CLASSIC);
    EXPECT_EQ(nc.dimLength("time"), 3u);
}

TEST_F(NcWriter, GoldenHeaders)
{
    if (!HaveNcdump())
        GTEST_SKIP() << "ncdump is not installed";
    // A null name leaves the output name at the X of args. The path differs with the name because
    // the name sets both folder and file.
    struct Case
    {
        const char *title;
        const wchar_t *name;
        std::function<void(NcInput &)> customise;
        std::string path;
        const char *golden;
    };
    const std::vector<Case> cases = {
        {"863", nullptr, [](NcInput &) {}, "/X/X.nc", kGeographicHeader},
        {"258", L"MAXALL", [](NcInput &) {}, "/MAXALL/MAXALL.nc", kMaxAllHeader},
        {"utm54n", nullptr, [](NcInput &r) { r.SetUtm(54, 400005, 3950005, 10); }, "/X/X.nc", kUtmHeader},
    };
    for (const Case &c : cases)
    {
        customise = c.customise;
        ASSERT_EQ(run(args(), c.name), 0) << c.title;
        // NC_KEEP=<folder> keeps the files, to remake the golden headers from.
        if (const char *keep = std::getenv("NC_KEEP"))
            std::filesystem::copy_file(out + c.path, std::string(keep) + "/" + c.title + ".nc",
                                       std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(Header(out + c.path), Folded(c.golden)) << c.title;
    }
    // With "-w" the water levels follow the depths.
    customise = [](NcInput &) {};
    ASSERT_EQ(run(args({"-w"})), 0);
    const std::vector<std::string> expected = {
        "lat", "lon",      "time",    "depth",    "wlev",        "glev",    "speed",    "u",
        "v",   "depthMax", "wlevMax", "speedMax", "uMax",        "vMax",    "tArrival", "tMax",
        "t50", "t30",      "t05",     "t01",      "t50duration", "meshcode"};
    // The list is in definition order, so it also catches a variable that is defined in the wrong
    // place.
    EXPECT_EQ(NcRead(file()).variables(), expected);
}

TEST_F(NcWriter, SouthernUtmGridAndCoordinates)
{
    // The plane y is negative, and the false northing is added on output: -1000005 + 10000000 =
    // 8999995 is the offset expected for y.
    customise = [](NcInput &r) { r.SetUtm(54, 400005, -1000005, 10); };
    ASSERT_EQ(run(args()), 0);
    NcRead nc(file());
    const std::string mapping = "GRS80_UTM_zone_54S";
    ASSERT_TRUE(nc.has(mapping));
    EXPECT_EQ(nc.number(mapping, "false_northing"), 10000000);
    EXPECT_EQ(nc.text("depth", "grid_mapping"), mapping);
    EXPECT_EQ(nc.text("meshcode", "coordinates"), "lat lon");
    EXPECT_FALSE(nc.hasAtt("x", "grid_mapping"));
    EXPECT_EQ(nc.type("lat"), NC_INT);
    EXPECT_EQ(nc.type("lon"), NC_INT);
    EXPECT_EQ(nc.number("y", "add_offset"), -1000005 + 10000000);
    // lat and lon decode to the cell centres; the extremes pack to the ends of the range.
    CConvContext context;
    // A second reader with the same size and zone recomputes the centres that the writer packed.
    NcInput reader(context, rows, columns);
    reader.SetUtm(54, 400005, -1000005, 10);
    // On a UTM grid, lat and lon vary with both row and column, so each has one value per cell, at
    // r * columns + c.
    for (const char *name : {"lat", "lon"})
    {
        const std::vector<double> packed = nc.values(name);
        const double scale = nc.number(name, "scale_factor");
        const double offset = nc.number(name, "add_offset");
        // Truncation may take the extremes one step inside.
        EXPECT_NEAR(*std::min_element(packed.begin(), packed.end()), -2147483638, 1) << name;
        EXPECT_NEAR(*std::max_element(packed.begin(), packed.end()), 2147483637, 1) << name;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
            {
                ORVA::latlon centre;
                reader.GetCellCenter(centre, r, c);
                // The second letter tells "lat" from "lon".
                const double degrees = (name[1] == 'a' ? centre.latitude : centre.longitude) / kDegree;
                // Two packing steps: one for truncation and one for the rounding of scale and
                // offset.
                EXPECT_NEAR(packed[size_t(r * columns + c)] * scale + offset, degrees, 2 * scale) << name;
            }
    }
    // With the first centre as offset and the cell size as scale, the stored y is simply the row
    // number.
    const std::vector<double> y = nc.values("y");
    EXPECT_EQ(y, (std::vector<double>{0, 1, 2}));
}

TEST_F(NcWriter, StorageOfTheVariables)
{
    if (!HaveNcdump())
        GTEST_SKIP() << "ncdump is not installed";
    ASSERT_EQ(run(args()), 0);
    // The option "-s" adds the storage attributes that begin with an underscore. A small grid is
    // one chunk per output time.
    const std::string dump = RunNcdump("-hs " + file()).text;
    for (const char *expected :
         {"depth:_ChunkSizes = 1, 3, 4 ;", "meshcode:_ChunkSizes = 1, 3, 4 ;", "u:_ChunkSizes = 1, 3, 4 ;",
          "depthMax:_ChunkSizes = 3, 4 ;", "t50duration:_ChunkSizes = 3, 4 ;", "lat:_ChunkSizes = 3 ;",
          "depth:_DeflateLevel = 9 ;", "meshcode:_DeflateLevel = 9 ;"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    EXPECT_EQ(dump.find("_Shuffle"), std::string::npos);

    ASSERT_EQ(run(args({"-l", "0"})), 0);
    const std::string plain = RunNcdump("-hs " + file()).text;
    EXPECT_EQ(plain.find("_DeflateLevel"), std::string::npos);
    // Without compression the per-time variables stay chunked, since an unlimited dimension cannot
    // be stored contiguously.
    EXPECT_NE(plain.find("depth:_Storage = \"chunked\" ;"), std::string::npos);

    // Values just outside 0 to 9 and a text that is no number are refused by the option pass with
    // code 4, before any export.
    for (const char *level : {"10", "-1", "x"})
    {
        EXPECT_EQ(run(args({"-l", level})), 4) << level;
        EXPECT_EQ(log().back(), message("Error", pvxexport_msg::invalidCompressionLevel)) << level;
    }
}

TEST_F(NcWriter, LargeGridsHaveChunksOfAtMostFourMebibytes)
{
    // Only the definitions: the library allocates no chunk that is never written.
    const std::string path = scratch.path() + "/chunks.nc";
    netCDF::NcFile file(path, netCDF::NcFile::replace, netCDF::NcFile::nc4classic);
    const netCDF::NcDim time = file.addDim("time", 2);
    struct Case
    {
        size_t rows, columns;
        int32_t type;
        std::vector<size_t> chunks;
    };
    // 4 MiB is 4,194,304 bytes. A row of 1100 ints takes 4400, so 953 rows fit; a row of 100,000
    // ints takes 400,000, so 10 fit. A row of 3,000,000 shorts does not fit by itself and is cut
    // to 4,194,304 / 2 = 2,097,152 columns.
    const std::vector<Case> cases = {
        {1000, 1000, NC_INT, {1, 1000, 1000}},   // 4,000,000 bytes: the whole grid
        {1100, 1100, NC_INT, {1, 953, 1100}},    // rows cut to fit 4 MiB
        {1100, 1100, NC_SHORT, {1, 1100, 1100}}, // 2,420,000 bytes
        {2, 3000000, NC_SHORT, {1, 1, 2097152}}, // one row alone is larger
        {100000, 100000, NC_INT, {1, 10, 100000}},
    };
    int n = 0;
    for (const Case &c : cases)
    {
        // All cases share one file, so each needs its own names for the variable and the
        // dimensions.
        const std::string suffix = std::to_string(n++);
        NcVarSpec var;
        var.name = pvx_test::wide("v" + suffix).c_str();
        var.type = c.type;
        var.Define(file, {time, file.addDim("r" + suffix, c.rows), file.addDim("c" + suffix, c.columns)}, 9);
        netCDF::NcVar::ChunkMode mode;
        std::vector<size_t> chunks(3);
        var.variable.getChunkingParameters(mode, chunks);
        EXPECT_EQ(chunks, c.chunks) << suffix;
    }
}

// One row of eight cells at one output time: the values of the packing table.
void PackingFixture(NcInput &r)
{
    r.groundGrid.Resize(1, 8);
    // Ordinary heights pack to hundredths, 12.34 to 1234 and -0.005 to -1, while cells 3 to 5 hold
    // heights that are not scaled but replaced by -100001, -100002 and 1000001.
    const float ground[8] = {10, 10.25f, 10.5f, -99999, -100000, 100000, 12.34f, -0.005f};
    for (size_t i = 0; i < 8; ++i)
        r.groundGrid.cells[i].elevation = ground[i];
    r.outputTimes = {10};
    r.step = [](int32_t, ValueGrid &values)
    {
        for (ValueCell &c : values.cells)
            c = ValueCell{0.5f, 20, 0.3f, 0.4f, 255};
        // 1.234 packs to 123 and 5.55 to 555. The components -0.005 and 0.005 round away from zero
        // to -1 and 1, and the speed of 0.00707 rounds to 1.
        values.cells[0] = ValueCell{1.234f, 5.55f, -0.005f, 0.005f, 255};
        // A negative depth is written as the fill value, and so are its level and speed. The
        // velocities would pack to -40000 and 40000 and are clipped to the ends of a short.
        values.cells[1] = ValueCell{-0.5f, 3, -400, 400, 255};
        // Depth 0 is a value, not a gap. A missing velocity gives the fill value in u and v, but
        // 32767 in speed.
        values.cells[2] = ValueCell{0, 10.5f, kNoVelocity, kNoVelocity, 255};
    };
}

TEST_F(NcWriter, PackingTable)
{
    // run builds the reader with these numbers, so they have to agree with the size that
    // PackingFixture sets.
    rows = 1;
    columns = 8;
    customise = PackingFixture;
    ASSERT_EQ(run(args({"-w"})), 0);
    {
        // The block closes the file before the next run replaces it.
        NcRead nc(file());
        struct Case
        {
            const char *variable;
            std::vector<double> values;
        };
        const double f = -32768;
        // wlevMax is ground plus greatest depth, not the greatest wlev: 10 + 1.234 gives 1123 and
        // 12.34 + 0.5 gives 1284, although the reader's level there is 20. Where the ground is
        // replaced by a marker, wlevMax carries the same marker.
        const std::vector<Case> cases = {
            {"depth", {123, -1, 0, 50, 50, 50, 50, 50}},
            {"wlev", {555, -100001, 1050, 2000, 2000, 2000, 2000, 2000}},
            {"speed", {1, -1, 32767, 50, 50, 50, 50, 50}},
            {"u", {-1, -32768, f, 30, 30, 30, 30, 30}},
            {"v", {1, 32767, f, 40, 40, 40, 40, 40}},
            {"glev", {1000, 1025, 1050, -100001, -100002, 1000001, 1234, -1}},
            {"depthMax", {123, -1, 0, 50, 50, 50, 50, 50}},
            {"wlevMax", {1123, -100001, 1050, -100001, -100002, 1000001, 1284, 50}},
            {"uMax", {-1, f, f, 30, 30, 30, 30, 30}},
        };
        for (const Case &c : cases)
        {
            std::vector<double> values = nc.values(c.variable);
            values.resize(c.values.size());
            EXPECT_EQ(values, c.values) << c.variable;
        }
        EXPECT_EQ(nc.attType("depth", "scale_factor"), NC_FLOAT);
        // The attribute is a float, and 0.01f widened to double is not 0.01, so the comparison is
        // made in float.
        EXPECT_FLOAT_EQ(static_cast<float>(nc.number("depth", "scale_factor")), 0.01f);
    }
    if (HaveNcdump())
    {
        // The fill values read as missing.
        EXPECT_NE(RunNcdump("-v depth " + file()).text.find("depth = 123, _, 0, 50,"), std::string::npos);
        EXPECT_NE(RunNcdump("-v u " + file()).text.find("u = -1, _, _, 30,"), std::string::npos);
    }

    // Raw floats: the values as they are, no packing attributes, the valid ranges as floats.
    ASSERT_EQ(run(args({"-w", "-R"})), 0);
    NcRead nc(file());
    for (const char *name :
         {"depth", "wlev", "glev", "speed", "u", "v", "depthMax", "wlevMax", "speedMax", "uMax"})
    {
        EXPECT_EQ(nc.type(name), NC_FLOAT) << name;
        EXPECT_FALSE(nc.hasAtt(name, "scale_factor")) << name;
        EXPECT_FALSE(nc.hasAtt(name, "add_offset")) << name;
    }
    EXPECT_EQ(nc.attType("glev", "valid_min"), NC_FLOAT);
    EXPECT_EQ(nc.number("glev", "valid_max"), 1000000);
    EXPECT_EQ(nc.attType("depth", "_FillValue"), NC_FLOAT);
    const std::vector<double> depth = nc.values("depth");
    EXPECT_FLOAT_EQ(static_cast<float>(depth[0]), 1.234f);
    // Raw output keeps the negative depth as it is, while the water level of the same cell still
    // becomes -100001.
    EXPECT_EQ(depth[1], -0.5);
    EXPECT_EQ(nc.values("wlev")[1], -100001);
    // No clipping in raw mode, as there is no short to overflow.
    EXPECT_FLOAT_EQ(static_cast<float>(nc.values("u")[1]), -400);
    const std::vector<double> glev = nc.values("glev");
    EXPECT_EQ(std::vector<double>(glev.begin() + 3, glev.begin() + 6),
              (std::vector<double>{-100001, -100002, 1000001}));
    EXPECT_FLOAT_EQ(static_cast<float>(glev[6]), 12.34f);
}

// A cell without a number (NaN) is written as its variable's fill value, which a reader takes for
// missing, never as 0, and each variable that had one says so once; the rest of the file is whole.
// With raw floats the same.
TEST_F(NcWriter, NonFiniteValuesAreWrittenAsFillValues)
{
    rows = 1;
    columns = 3;
    customise = [](NcInput &r)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        r.step = [nan](int32_t, ValueGrid &values)
        {
            for (ValueCell &c : values.cells)
                c = ValueCell{0.5f, 20, 0.3f, 0.4f, 255};
            // A NaN in u takes the speed with it and leaves the depth alone; the NaN depth in the
            // next cell leaves u and speed alone.
            values.cells[1].u = nan;
            values.cells[2].depth = nan;
        };
    };
    for (const bool raw : {false, true})
    {
        SCOPED_TRACE(raw ? "raw" : "packed");
        ASSERT_EQ(run(args(raw ? std::vector<std::string>{"-R"} : std::vector<std::string>{})), 0);
        NcRead nc(file());
        // Packed values are hundredths, so 0.5 is expected as 50 and, with "-R", as 0.5.
        const double s = raw ? 1 : 100; // the packing of a value
        // The first belongs to the depths and the speed, the second to the velocity components;
        // both are the same in either mode.
        const double fill[] = {-1, -32768};
        struct Case
        {
            const char *variable;
            std::vector<double> values;
        };
        for (const Case &c : std::vector<Case>{{"depth", {0.5 * s, 0.5 * s, fill[0]}},
                                               {"u", {0.3 * s, fill[1], 0.3 * s}},
                                               {"speed", {0.5 * s, fill[0], 0.5 * s}},
                                               {"depthMax", {0.5 * s, 0.5 * s, fill[0]}}})
        {
            // The per-time variables hold the same row at both times.
            const std::vector<double> values = nc.values(c.variable);
            ASSERT_EQ(values.size() % c.values.size(), 0u) << c.variable;
            // The modulo compares each time's row with the same three numbers, so one table serves
            // variables with and without a time dimension.
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], c.values[i % c.values.size()], 1e-6) << c.variable << " " << i;
        }
        size_t warnings = 0;
        for (const std::string &line : log())
            if (line.find("written as its fill value") != std::string::npos)
            {
                ++warnings;
                EXPECT_EQ(line.rfind("Warning: ", 0), 0u) << line;
            }
        // depth and u at both times, speed: one line for each variable.
        EXPECT_EQ(warnings, 3u);
        // The raw pass counts its warnings from an empty log; otherwise it would find those of the
        // packed pass too.
        pvx_test::write_file(scratch.path() + "/nc.log", "");
    }
}

TEST_F(NcWriter, TypesFollowTheTimes)
{
    // types lists just the variables that a case is about; the others are not checked.
    struct Case
    {
        const char *title;
        std::vector<int32_t> times;
        std::vector<std::string> extra;
        const wchar_t *name;
        std::map<std::string, nc_type> types;
    };
    // time is a short while the last output time is at most 32767. Variables that may hold a fall
    // time or a duration need room for the last time plus the last step: 32640 and 32700 give
    // 32760, still a short, but 32700 and 32760 give 32820, an int. "-M" makes time, tArrival and
    // tMax ints whatever their values, and for MAXALL_TIME it also changes the type of dzone.
    const std::vector<Case> cases = {
        {"last 32767",
         {10, 32767},
         {},
         nullptr,
         {{"time", NC_SHORT}, {"tArrival", NC_INT}, {"t50duration", NC_INT}}},
        {"last 32768", {10, 32768}, {}, nullptr, {{"time", NC_INT}, {"tMax", NC_INT}, {"t01", NC_INT}}},
        {"short",
         {10, 20},
         {},
         nullptr,
         {{"time", NC_SHORT}, {"tArrival", NC_SHORT}, {"t50duration", NC_SHORT}}},
        {"-M",
         {10, 20},
         {"-M"},
         nullptr,
         {{"time", NC_INT}, {"tArrival", NC_INT}, {"tMax", NC_INT}, {"t50", NC_SHORT}}},
        {"seconds 32700", {32640, 32700}, {"-S"}, nullptr, {{"time", NC_SHORT}, {"t05", NC_SHORT}}},
        {"seconds 32760",
         {32700, 32760},
         {"-S"},
         nullptr,
         {{"time", NC_SHORT}, {"t05", NC_INT}, {"tArrival", NC_INT}, {"t50duration", NC_INT}}},
        {"kind 170", {10, 20}, {}, L"MAXALL_TIME", {{"dzone", NC_BYTE}, {"t50durationLongest", NC_INT}}},
        {"kind 170 -M",
         {10, 20},
         {"-M"},
         L"MAXALL_TIME",
         {{"dzone", NC_SHORT}, {"t50durationLongest", NC_SHORT}}},
        {"kind 170 -M long", {10, 40000}, {"-M"}, L"MAXALL_TIME", {{"t50durationLongest", NC_INT}}},
    };
    for (const Case &c : cases)
    {
        customise = [&](NcInput &r) { r.outputTimes = c.times; };
        ASSERT_EQ(run(args(c.extra), c.name), 0) << c.title;
        // The folder is named MAXALL, without the suffix that the file name keeps.
        NcRead nc(c.name ? out + "/MAXALL/MAXALL_TIME.nc" : file());
        for (const auto &[variable, type] : c.types)
            EXPECT_EQ(nc.type(variable), type) << c.title << " " << variable;
        if (nc.has("dzone"))
        {
            // CF wants the flag masks in the type of their variable, so they have to change from
            // byte to short along with it.
            EXPECT_EQ(nc.attType("dzone", "flag_masks"), nc.type("dzone")) << c.title;
            EXPECT_EQ(nc.text("dzone", "flag_meanings"), "swept_away undermined") << c.title;
            // The largest size_t is dimLength's answer for a missing dimension: this file has no
            // time axis.
            EXPECT_EQ(nc.dimLength("time"), size_t(-1)) << c.title;
        }
    }
    // Still wet at the end: the fall time is the last time plus the last step, beyond a short.
    customise = [](NcInput &r) { r.outputTimes = {32700, 32760}; };
    ASSERT_EQ(run(args({"-S"})), 0);
    // 32760 + (32760 - 32700) = 32820, while a short ends at 32767.
    EXPECT_EQ(NcRead(file()).values("t05")[0], 32820);
}

TEST_F(NcWriter, ZeroOutputTimesAndValuesBeyondTheirType)
{
    customise = [](NcInput &r) { r.outputTimes.clear(); };
    ASSERT_EQ(run(args()), 0);
    {
        NcRead nc(file());
        // The dimension exists with length 0, which differs from a file without it.
        EXPECT_EQ(nc.dimLength("time"), 0u);
        EXPECT_TRUE(nc.has("time"));
        EXPECT_TRUE(nc.has("depth"));
        // No step reached the maxima, so every cell holds the fill value.
        EXPECT_EQ(nc.values("depthMax"), std::vector<double>(size_t(rows * columns), -1));
    }
    if (HaveNcdump())
    {
        EXPECT_NE(RunNcdump("-h " + file()).text.find("time = UNLIMITED ; // (0 currently)"),
                  std::string::npos);
    }

    // A fall time that a short cannot hold ends the export with 33, naming the variable.
    customise = [](NcInput &r)
    {
        r.finalMaxima = [](MaxGrid &m)
        {
            // With the times 10 and 20, t50 is chosen as a short. The hook sets the fall time
            // after that range was derived from the times, which is how a value too large for the
            // type can reach the writer.
            m.cells[0].rise[0] = 10;
            m.cells[0].fall[0] = 40000;
        };
    };
    EXPECT_EQ(run(args()), 33);
    EXPECT_EQ(log().back(), "Error: The value 40000 of the variable \"t50\" does not fit its type short.");
}

TEST_F(NcWriter, GlobalAttributesFromTheSideTables)
{
    // Returns a hook that fills the side tables; the date and the station code are its parameters
    // because the second run needs bad ones. The captured pointers refer to string literals and
    // stay valid.
    auto tables = [](const wchar_t *date, const wchar_t *code)
    {
        return [=](NcInput &r)
        {
            r.metadata[{L"ファイル識別子", L"ファイル識別子"}] = L"浸水想定";
            r.metadata[{L"問合せ先", L"管理者＿組織名"}] = L"管理者";
            r.metadata[{L"識別情報", L"要約"}] = L"要約文";
            r.metadata[{L"識別情報", L"日付"}] = date;
            r.metadata[{L"識別情報", L"タイトル"}] = L"題名";
            StationRow row;
            // By position: 1 is the station name, 2 the river, 4 the office code and 5 the station
            // code, as the attributes below show.
            const wchar_t *fields[7] = {L"x", L"観測所", L"川", L"", L"123", code, L""};
            for (int i = 0; i < 7; ++i)
                row.fields[i] = fields[i];
            r.stations = {row};
        };
    };
    customise = tables(L"20150701", L"456");
    // The blanks around the comment are trimmed on output.
    ASSERT_EQ(run(args({"-C", "  note  "})), 0);
    {
        NcRead nc(file());
        EXPECT_EQ(nc.text("", "title"), "浸水想定（破堤点別・時別データ）");
        EXPECT_EQ(nc.text("", "Conventions"), "CF-1.6");
        EXPECT_EQ(nc.text("", "institution"), "管理者");
        EXPECT_EQ(nc.text("", "source"), "要約文");
        // The date has to be eight digits and is rewritten with hyphens.
        EXPECT_EQ(nc.text("", "history"), "2015-07-01 created");
        // The separator after the title stays even when nothing follows it.
        EXPECT_EQ(nc.text("", "references"), "題名, ");
        EXPECT_EQ(nc.text("", "comment"), "note");
        EXPECT_EQ(nc.text("", "breakpoint_id"), "X");
        EXPECT_DOUBLE_EQ(nc.number("", "breakpoint_position_center_lat"), 35.7);
        EXPECT_EQ(nc.text("", "breakpoint_position_name"), "12.5km右岸破堤");
        EXPECT_EQ(nc.text("", "breakpoint_waterlevelobservatory_name"), "観測所");
        EXPECT_EQ(nc.attType("", "breakpoint_waterlevelobservatory_office_code"), NC_INT);
        EXPECT_EQ(nc.number("", "breakpoint_waterlevelobservatory_office_code"), 123);
        EXPECT_EQ(nc.number("", "breakpoint_waterlevelobservatory_code"), 456);
        EXPECT_EQ(nc.text("", "breakpoint_waterlevelobservatory_river_name"), "川");
    }
    // Neither text can be read as a date or a number. Each costs its own attribute and a warning,
    // but the export still succeeds.
    customise = tables(L"2015/7/1", L"abc");
    ASSERT_EQ(run(args()), 0);
    NcRead nc(file());
    EXPECT_FALSE(nc.hasAtt("", "history"));
    EXPECT_FALSE(nc.hasAtt("", "comment"));
    EXPECT_FALSE(nc.hasAtt("", "breakpoint_waterlevelobservatory_code"));
    EXPECT_TRUE(nc.hasAtt("", "breakpoint_waterlevelobservatory_office_code"));
    EXPECT_TRUE(logged(message("Warning", pvxexport_msg::invalidEntryValue, L"識別情報, 日付", L"2015/7/1")));
    EXPECT_TRUE(logged(message("Warning", pvxexport_msg::invalidEntryValue, L"観測所番号", L"abc")));
}

TEST_F(NcWriter, TimeUnits)
{
    struct Case
    {
        const char *zone;
        std::vector<std::string> extra;
        std::string units;
        std::string durations;
    };
    // The zone of St. John's has a half-hour offset, which checks the minutes. In July its clocks
    // run at -02:30, so the expected -03:30 shows that the standard offset is written, without
    // summer time.
    const std::vector<Case> cases = {
        {"Asia/Tokyo", {}, "minutes since 2015-07-01 00:00:00+09:00", "minutes"},
        {"Asia/Tokyo", {"-S"}, "seconds since 2015-07-01 00:00:00+09:00", "seconds"},
        {"America/St_Johns", {}, "minutes since 2015-07-01 00:00:00-03:30", "minutes"},
        {"UTC", {}, "minutes since 2015-07-01 00:00:00+00:00", "minutes"},
    };
    for (const Case &c : cases)
    {
        ::setenv("TZ", c.zone, 1);
        // Needed for every case, because the environment variable alone does not change the bias
        // already held.
        ORVA::systime::reset_timezone();
        ASSERT_EQ(run(args(c.extra)), 0) << c.zone;
        NcRead nc(file());
        for (const char *variable : {"time", "tArrival", "tMax", "t50", "t01"})
            EXPECT_EQ(nc.text(variable, "units"), c.units) << c.zone << " " << variable;
        // A duration has no origin, so its units carry no "since" part.
        EXPECT_EQ(nc.text("t50duration", "units"), c.durations) << c.zone;
    }
}

TEST_F(NcWriter, LibraryErrorsAndAbort)
{
    // A folder where the file should be.
    ASSERT_EQ(::system(("mkdir -p " + file()).c_str()), 0);
    // Remembers where the new lines start, since the error checked is the first line that this run
    // adds, not the last.
    const size_t before = log().size();
    EXPECT_EQ(run(args()), 33);
    const std::vector<std::string> lines = log();
    ASSERT_GT(lines.size(), before);
    // The library's text, as the exception of the C++ interface carries it.
    EXPECT_EQ(lines[before], std::string("Error: ") + nc_strerror(EACCES));
    // The folder has to go, or the next run would fail for the same reason.
    ASSERT_EQ(::system(("rmdir " + file()).c_str()), 0);

    // An abort during the first output time stops after the variable being written; the file
    // closes with the writer and stays readable.
    customise = [](NcInput &r) { r.abortAtStep = 0; };
    EXPECT_EQ(run(args()), 3);
    NcRead nc(file());
    // The first depth, 0.1, was written before the export stopped, which returns 3.
    EXPECT_EQ(nc.values("depth")[0], 10);
    EXPECT_EQ(nc.values("u")[0], -32768); // never written: the fill value
    if (HaveNcdump())
    {
        EXPECT_EQ(RunNcdump("-h " + file()).code, 0);
    }
}

// The same reader through the CSV writer and the netCDF writer: the packed depth is the CSV depth,
// the two mesh-code levels are the CSV text, and lat and lon decode to the cell centres.
TEST_F(NcWriter, CrossCheckWithTheCsvWriter)
{
    // Both writers use the same output folder and name without clashing: one writes X.nc, the
    // other a subfolder X_CSV.
    ASSERT_EQ(run(args()), 0);
    {
        std::vector<std::wstring> texts{L"pvxexport", L"csv", L"-o", pvx_test::wide(out),
                                        L"-n",        L"X",   L"log"};
        std::vector<const wchar_t *> argv;
        for (const std::wstring &t : texts)
            argv.push_back(t.c_str());
        CConvContext context;
        NcInput reader(context, rows, columns);
        CExportCSV writer(reader, context);
        ASSERT_EQ(ParseWriterOptions(writer, static_cast<int>(texts.size()), argv.data()), 0);
        ASSERT_EQ(writer.Export(), 0);
        context.Close();
    }
    std::wstring csv;
    ASSERT_TRUE(platform::append_decoded(932, pvx_test::read_file(out + "/X/X_CSV/X_00020m.CSV"), csv));
    std::vector<std::wstring> lines;
    // Takes the text up to each CR LF, so a last line without that ending would not be counted.
    // Three headings and 12 cells make 15 lines.
    for (size_t at = 0, end; (end = csv.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
        lines.push_back(csv.substr(at, end - at));
    ASSERT_EQ(lines.size(), size_t(3 + rows * columns));

    NcRead nc(file());
    const std::vector<double> depth = nc.values("depth");
    const std::vector<double> meshcode = nc.values("meshcode");
    const size_t cells = size_t(rows * columns);
    for (size_t i = 0; i < cells; ++i)
    {
        const std::wstring &line = lines[3 + i];
        const size_t first = line.find(L',');
        const size_t second = line.find(L',', first + 1);
        const size_t third = line.find(L',', second + 1);
        // A mesh code is the digits of the first level followed by those of the second, if the
        // second is not negative.
        std::wstring code = std::to_wstring(int64_t(meshcode[i]));
        if (meshcode[cells + i] >= 0)
            code += std::to_wstring(int64_t(meshcode[cells + i]));
        EXPECT_EQ(line.substr(0, first), code) << i;
        // The depth is the third field, between the second and the third comma.
        const double csvDepth = std::stod(line.substr(second + 1, third - second - 1));
        EXPECT_NEAR(depth[cells + i] * 0.01, csvDepth, 0.01) << i; // the second output time
    }
    const std::vector<double> lat = nc.values("lat");
    // Row 0 decodes to 35.68 + 0.5 * 30 / 3600 = 35.684167 degrees. The tolerance is far below any
    // packing step of the depths, as coordinates must come back almost exactly.
    for (int32_t r = 0; r < rows; ++r)
        EXPECT_NEAR(lat[size_t(r)] * nc.number("lat", "scale_factor") + nc.number("lat", "add_offset"),
                    35.68 + (r + 0.5) * 30 / 3600.0, 1e-12);
    const std::vector<double> lon = nc.values("lon");
    // Columns are 45 seconds wide, so column 0 is centred at 139.76625 degrees.
    for (int32_t c = 0; c < columns; ++c)
        EXPECT_NEAR(lon[size_t(c)] * nc.number("lon", "scale_factor") + nc.number("lon", "add_offset"),
                    139.76 + (c + 0.5) * 45 / 3600.0, 1e-12);
}
} // namespace
