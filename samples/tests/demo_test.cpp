// The demo, end to end: samples/run-demo runs the staged valley sample through pvxsolve and
// converts its log set with pvxexport into a scratch folder; the test then reads back what the
// three steps left: the console, the log set through the log reader, the CSV files and the netCDF
// file (through ncdump).
#include "../../flood/export/src/log_event.h"
#include "engine_build_test_util.h"
#include "solve_test_util.h"

#include <pvx/export_csv.h>
#include <pvx/input_log.h>
#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>

#include <orva/geometry/transverse_mercator.h>

#include <netcdf.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace
{
using namespace pvx_test;
namespace fs = std::filesystem;

// What valley.xml and run-demo give the run.
constexpr int64_t kSimTime = 212649667200000; // 1 July 2026 00:00 UTC: its Julian day number x 86400000 ms
constexpr int32_t kCalcTime = 7200;
constexpr int32_t kLogInterval = 300;
constexpr int64_t kBreachStart = 2400; // s: the breach is protected until then
constexpr double kDegree = 0.017453292519943295;
// The extent of the sample's tiles in degrees (dataset.def): every wet cell lies within it.
constexpr double kTilesSouth = 36.0, kTilesNorth = 36.0263671875;
constexpr double kTilesWest = 140.0009765625, kTilesEast = 140.044921875;
// The basin's initial volume: its level 12.5 m between the HVTable rows (12, 0) and (14, 60000).
constexpr float kBasinInitialVolume = 60000.0f * 0.5f / 2.0f;

// Output of a command, with its exit status.
struct Command
{
    int status = -1;
    std::string out;
};

Command Shell(const std::string &command)
{
    Command result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The lines of a text, each ended by CR LF, without their ends.
std::vector<std::string> Lines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    return lines;
}

// The demo's output folder and its console; the checks below read what it left.
struct DemoRun
{
    std::string out;
    std::string environment; // the variables every program of the demo runs with, then a blank
    Command console;
};

ORVA::pathname LogBase(const DemoRun &demo)
{
    return ORVA::pathname(wide(demo.out + "/logs/valley").c_str());
}

// A pattern matching the line of pvxsolve's message in either language (the programs speak the
// language of the machine's settings). The text comes from pvxsolve's own table: this test links
// pvxexport's table too, and which of the two the process takes for its own depends on the link.
std::string Texts(uint32_t id)
{
    std::string pattern;
    for (const char *language : {"ENG", "JPN"})
    {
        load_messages(language);
        const std::string text = utf8(PvxsolveMessages().formatString(id));
        pattern += (pattern.empty() ? "(" : "|") + std::regex_replace(text, std::regex("[.()]"), "\\$&");
    }
    return pattern + ")\n";
}

void CheckConsole(const DemoRun &demo)
{
    const std::string &console = demo.console.out;
    const std::string &out = demo.out;
    const std::vector<std::string> expected = {"Load [^\n]*valley\\.xml\\.\n",
                                               "create [^\n]*valley: 0\n",
                                               Texts(pvxsolve_msg::beginSimulation),
                                               Texts(pvxsolve_msg::simulationTerminated),
                                               "pvxsolve: [0-9]+\\.[0-9] s wall time\n",
                                               "Simulation log set: " + out +
                                                   "/logs/valley\\.zvqidx, \\.zvqdat, \\.zvqext\n",
                                               "CSV folder: " + out + "/csv\n",
                                               "netCDF file: " + out + "/nc/valley/valley\\.nc\n"};
    // Paths are shown as the system writes them, and the case's side tables are found.
    EXPECT_EQ(console.find('\\'), std::string::npos) << console;
    for (const char *missing : {"could not be opened", "\xe3\x82\x92\xe9\x96\x8b\xe3\x81\x91\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"})
        EXPECT_EQ(console.find(missing), std::string::npos) << console;
    // In this order.
    size_t at = 0;
    for (const std::string &line : expected)
    {
        std::smatch match;
        const std::string rest = console.substr(at);
        ASSERT_TRUE(std::regex_search(rest, match, std::regex(line))) << line << "\n" << console;
        at += size_t(match.position(0) + match.length(0));
    }
}

void CheckLogSet(const DemoRun &demo)
{
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(LogBase(demo), true, error)) << error;
    const QrvsRunDescription run = reader.DataHeader().run;
    EXPECT_EQ(run.meshSize, 25.0f);
    EXPECT_EQ(run.terrainResolX, 25.0f);
    EXPECT_EQ(run.terrainResolY, 25.0f);
    EXPECT_EQ(run.logInterval, kLogInterval);
    EXPECT_EQ(run.calcTime, uint32_t(kCalcTime));
    EXPECT_EQ(run.startTime, kSimTime);
    // Zone 54's origin: the equator on its central meridian, 141 degrees east.
    EXPECT_EQ(run.originLatitude, 0.0);
    EXPECT_DOUBLE_EQ(run.originLongitude, 141 * kDegree);
    EXPECT_EQ(run.flags, 2u) << "only bit 1: a valid diffusional river with a valid breach";
    EXPECT_EQ(run.utmZone, 54u);

    ASSERT_EQ(reader.RecordCount(), kCalcTime / kLogInterval + 1);
    for (int64_t k = 0; k < reader.RecordCount(); ++k)
    {
        QrvsRecordHeader header;
        ASSERT_TRUE(reader.SeekRecord(k) && reader.ReadRecordHeader(header)) << k;
        EXPECT_EQ(header.time, kSimTime + k * kLogInterval * 1000) << k;
    }
}

void CheckExtensionFile(const DemoRun &demo)
{
    std::vector<int32_t> types;
    for (const Section &section : ReadSections(LogBase(demo)))
        types.push_back(section.type);
    // The river's records, the drawing sections, the basin's section, then a ground and a validity
    // section for every unit present at the assembly, the ending section, and the ground sections
    // of the units the run added later.
    std::string sequence;
    for (int32_t type : types)
        sequence += std::to_string(type) + " ";
    EXPECT_TRUE(std::regex_match(sequence, std::regex("15 1 12 9 ([23] )+8 (10 14 )+0 (10 )*"))) << sequence;
    const std::vector<Section> sections = ReadSections(LogBase(demo));
    const auto ending =
        std::find_if(sections.begin(), sections.end(), [](const Section &s) { return s.type == 0; });
    ASSERT_NE(ending, sections.end());
    EXPECT_TRUE(ending->body.empty());
}

// Every record: its plane tiles wet only within the sample's tiles, one river block, the breach's
// entry (length -1 while it is closed) and the basin's five values.
void CheckRecords(const DemoRun &demo)
{
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(LogBase(demo), true, error)) << error;
    const uint32_t entrySize = BreachEntrySize(reader.DataHeader().version);
    bool opened = false;
    float largestVolume = 0;
    int64_t wetCells = 0;
    ORVA::latlon origin;
    ASSERT_TRUE(ORVA::CTmUTM::GetOrigin(54, origin));
    const ORVA::CTmUTM utm(origin, false);
    for (int64_t k = 0; k < reader.RecordCount(); ++k)
    {
        QrvsRecordHeader header;
        ASSERT_TRUE(reader.SeekRecord(k) && reader.ReadRecordHeader(header)) << k;
        ASSERT_EQ(header.riverBlocks, 1u) << k;
        ASSERT_EQ(header.breaches, 1u) << k;
        ASSERT_EQ(header.detentionBasins, 1u) << k;
        for (uint32_t b = 0; b < header.blocks; ++b)
        {
            std::vector<uint8_t> tile(kTileRecordBytes);
            ASSERT_TRUE(reader.ReadData(tile.data(), tile.size())) << k;
            // The first own cell, then 900 flag bytes and the 900 depths in tile order.
            const int32_t i0 = pvx_bytes::GetI32(tile.data()), j0 = pvx_bytes::GetI32(tile.data() + 4);
            for (int32_t t = 0; t < 900; ++t)
            {
                if (!(pvx_bytes::GetF32(tile.data() + 916 + 4 * t) > 0))
                    continue;
                const ORVA::latlon p =
                    utm.xy2bl(ORVA::point_2<double>{(i0 + t % 30 + 0.5) * 25, (j0 + t / 30 + 0.5) * 25});
                const double lat = p.latitude / kDegree, lon = p.longitude / kDegree;
                ASSERT_TRUE(lat > kTilesSouth && lat < kTilesNorth && lon > kTilesWest && lon < kTilesEast)
                    << "record " << k << ": water at " << lat << " " << lon;
                ++wetCells;
            }
        }
        ASSERT_EQ(SkipRiverParts(reader, header), 0) << k;
        std::vector<uint8_t> entry(entrySize);
        ASSERT_TRUE(reader.ReadData(entry.data(), entry.size())) << k;
        const double length = pvx_bytes::GetF64(entry.data());
        const int64_t seconds = (header.time - kSimTime) / 1000;
        if (seconds <= kBreachStart)
        {
            EXPECT_EQ(length, -1.0) << "record at " << seconds << " s";
        }
        else if (length >= 0)
        {
            opened = true;
        }
        else
        {
            EXPECT_FALSE(opened) << "a breach that opened stays open: record at " << seconds << " s";
            EXPECT_EQ(length, -1.0) << "record at " << seconds << " s";
        }

        uint8_t basin[20];
        ASSERT_TRUE(reader.ReadData(basin, sizeof basin)) << k;
        const float volume = pvx_bytes::GetF32(basin + 8);
        if (k == 0)
        {
            EXPECT_EQ(volume, kBasinInitialVolume);
        }
        largestVolume = std::max(largestVolume, volume);
    }
    EXPECT_GT(wetCells, 0);
    EXPECT_TRUE(opened) << "the breach never opened";
    EXPECT_GT(largestVolume, kBasinInitialVolume) << "the side weir never filled the basin";
}

void CheckCsvFiles(const DemoRun &demo)
{
    const std::string csv = demo.out + "/csv/";
    // The breach 2 km upstream on the right bank names the series and the event.
    const std::string breakPoint = read_file(csv + "valley/BREAK_POINT.CSV");
    std::vector<std::string> files = {"valley/BREAK_POINT.CSV", "valley/valley_CSV/valley_max.CSV",
                                      "KENSAKU/TIME_CSV/valley_TIME.CSV"};
    std::set<std::string> named;
    const std::regex timeLine(R"((\d+)km右岸時系列_(\d{3})分,R(\d+)_(\d{3})m,valley_(\d{5})m\.CSV)");
    std::wstring text;
    ASSERT_TRUE(platform::append_decoded(932, breakPoint, text));
    const std::string decoded = utf8(text.c_str());
    for (const std::string &line : Lines(decoded))
    {
        std::smatch m;
        if (!std::regex_match(line, m, timeLine))
            continue;
        EXPECT_EQ(m[1].str(), "2");
        EXPECT_EQ(m[3].str(), "2");
        EXPECT_EQ(std::stoi(m[2].str()), std::stoi(m[5].str()));
        EXPECT_EQ(m[4].str(), m[2].str());
        named.insert("valley_" + m[5].str() + "m.CSV");
    }
    ASSERT_FALSE(named.empty()) << decoded;
    std::set<std::string> present;
    for (const fs::directory_entry &e : fs::directory_iterator(csv + "valley/valley_CSV"))
        if (e.path().filename() != "valley_max.CSV")
            present.insert(e.path().filename());
    EXPECT_EQ(present, named) << "one cell list for each output time that BREAK_POINT.CSV lists";
    for (const std::string &name : named)
        files.push_back("valley/valley_CSV/" + name);

    for (const std::string &file : files)
    {
        const std::string bytes = read_file(csv + file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(Shell("iconv -f CP932 -t UTF-8 " + shell_quoted(csv + file) + " >/dev/null").status, 0)
            << file;
        // Every line ends in CR LF: no LF without its CR, and nothing after the last one.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << file << " at " << at;
        if (file.find("BREAK_POINT") != std::string::npos)
            continue;
        // A cell list: title, count, names, then that many data lines.
        const std::vector<std::string> lines = Lines(bytes);
        ASSERT_GE(lines.size(), 3u) << file;
        EXPECT_EQ(lines[1], std::to_string(lines.size() - 3)) << file;
    }
}

void CheckNetCdfFile(const DemoRun &demo)
{
    const std::string nc = shell_quoted(demo.out + "/nc/valley/valley.nc");
    const Command kind = Shell("ncdump -k " + nc);
    ASSERT_EQ(kind.status, 0);
    EXPECT_EQ(kind.out, "netCDF-4 classic model\n");
    const Command header = Shell("ncdump -h " + nc);
    ASSERT_EQ(header.status, 0) << header.out;
    const std::string &h = header.out;
    for (
        const char *pattern :
        {R"(\n\ty = \d+ ;)", R"(\n\tx = \d+ ;)", R"(\n\ttime = )", R"(\n\tmeshcode_level = 2 ;)",
         R"(\n\t\w+ x\(x\) ;\n(\t\tx:.*\n)*\t\tx:standard_name = "projection_x_coordinate" ;)",
         R"(\n\t\w+ x\(x\) ;\n(\t\tx:.*\n)*\t\tx:units = "m" ;)",
         R"(\n\t\w+ y\(y\) ;\n(\t\ty:.*\n)*\t\ty:standard_name = "projection_y_coordinate" ;)",
         R"(\n\t\w+ y\(y\) ;\n(\t\ty:.*\n)*\t\ty:units = "m" ;)",
         R"(\n\tint lat\(y, x\) ;\n(\t\tlat:.*\n)*\t\tlat:standard_name = "latitude" ;)",
         R"(\n\tint lat\(y, x\) ;\n(\t\tlat:.*\n)*\t\tlat:units = "degrees_north" ;)",
         R"(\n\tint lon\(y, x\) ;\n(\t\tlon:.*\n)*\t\tlon:standard_name = "longitude" ;)",
         R"(\n\tint lon\(y, x\) ;\n(\t\tlon:.*\n)*\t\tlon:units = "degrees_east" ;)",
         R"(\n\t\w+ time\(time\) ;\n(\t\ttime:.*\n)*\t\ttime:units = "minutes since [^"]+" ;)",
         R"(\n\tshort depth\(time, y, x\) ;\n(\t\tdepth:.*\n)*\t\tdepth:scale_factor = 0\.01f? ;)",
         R"(\n\tshort depth\(time, y, x\) ;\n(\t\tdepth:.*\n)*\t\tdepth:coordinates = "lat lon" ;)",
         R"(\n\tshort depth\(time, y, x\) ;\n(\t\tdepth:.*\n)*\t\tdepth:grid_mapping = "GRS80_UTM_zone_54N" ;)",
         R"(\n\t\w+ GRS80_UTM_zone_54N ;\n(\t\tGRS80_UTM_zone_54N:.*\n)*)"
         R"(\t\tGRS80_UTM_zone_54N:grid_mapping_name = "transverse_mercator" ;)",
         R"(\n\t\w+ GRS80_UTM_zone_54N ;\n(\t\tGRS80_UTM_zone_54N:.*\n)*)"
         R"(\t\tGRS80_UTM_zone_54N:longitude_of_central_meridian = 141\.? ;)",
         R"(\n\t\t:breakpoint_position_name = "2km右岸破堤" ;)",
         // The side tables' attributes.
         R"(\n\t\t:title = "谷のサンプル浸水計算（破堤点別・時別データ）" ;)", R"(\n\t\t:institution = "Rivora サンプルデータ" ;)",
         R"(\n\t\t:history = "2026-07-01 created" ;)", R"(\n\t\t:breakpoint_waterlevelobservatory_name = "谷水位観測所" ;)",
         R"(\n\t\t:breakpoint_waterlevelobservatory_code = 101 ;)"})
        EXPECT_TRUE(std::regex_search(h, std::regex(pattern))) << pattern << "\n" << h;
}

// The values of a netCDF variable, all of them.
std::vector<int> NcInts(const std::string &path, const char *name)
{
    int id = -1, var = -1, dims = 0;
    std::vector<int> values;
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR) << path;
    if (nc_inq_varid(id, name, &var) == NC_NOERR && nc_inq_varndims(id, var, &dims) == NC_NOERR)
    {
        std::vector<int> dimensions(size_t(std::max(dims, 1)));
        nc_inq_vardimid(id, var, dimensions.data());
        size_t count = 1;
        for (int d = 0; d < dims; ++d)
        {
            size_t length = 0;
            nc_inq_dimlen(id, dimensions[size_t(d)], &length);
            count *= length;
        }
        values.resize(count);
        EXPECT_EQ(nc_get_var_int(id, var, values.data()), NC_NOERR) << name;
    }
    else
        ADD_FAILURE() << "no variable " << name << " in " << path;
    nc_close(id);
    return values;
}

// The log through an MCC folder of 25 m cells: "mcc2mcc" of the folder writes it again byte for
// byte, and "mcc2nc" of it agrees with "nc" of the log. The times agree exactly; depths went
// through the folder's three decimals, so their hundredths may differ by the one rounding, but
// never on whether a cell is dry, wet or without data.
void CheckMccFolder(const DemoRun &demo)
{
    const std::string program = shell_quoted(orva_test::build_path("ORVA_STAGE_DIR") + "/bin/pvxexport");
    const std::string definition =
        shell_quoted(orva_test::build_path("ORVA_STAGE_DIR") + "/samples/valley/dataset.def");
    const std::string out = demo.out + "/mcc/";
    const std::string log = shell_quoted(demo.out + "/logs/valley");
    const auto run = [&](const std::string &arguments)
    {
        const Command c = Shell(demo.environment + program + " " + arguments + " 2>&1");
        EXPECT_EQ(c.status, 0) << arguments << "\n" << c.out;
    };
    run("mcc -b -u -c -s " + definition + " -d 40 -o " + shell_quoted(out + "a") + " " + log);
    run("mcc2mcc -u -c -L " + shell_quoted(out + "a") + " -o " + shell_quoted(out + "b") + " " +
        shell_quoted(out + "a"));
    size_t files = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(out + "a"))
    {
        ++files;
        EXPECT_EQ(read_file(e.path()), read_file(out + "b/" + e.path().filename().string())) << e.path();
    }
    EXPECT_GT(files, 10u);

    run("nc -b -s " + definition + " -d 40 -n X -o " + shell_quoted(out + "log") + " " + log);
    run("mcc2nc -n X -L " + shell_quoted(out + "a") + " -o " + shell_quoted(out + "folder") + " " +
        shell_quoted(out + "a"));
    const std::string fromLog = out + "log/X/X.nc", fromFolder = out + "folder/X/X.nc";
    for (const char *name : {"time", "t50", "t30", "t05", "t01", "t50duration", "tArrival", "tMax"})
    {
        SCOPED_TRACE(name);
        const std::vector<int> a = NcInts(fromLog, name), b = NcInts(fromFolder, name);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b);
        // A drain time is never the time origin.
        if (name[0] == 't' && std::isdigit(static_cast<unsigned char>(name[1])) != 0)
        {
            EXPECT_EQ(std::count(b.begin(), b.end(), 0), 0);
        }
    }
    // The times of the maxima as "csv" and "mcc2csv" list them: a drain time never reached is an
    // empty field in both.
    run("csv -b -s " + definition + " -d 40 -n X -o " + shell_quoted(out + "log") + " " + log);
    run("mcc2csv -n X -L " + shell_quoted(out + "a") + " -o " + shell_quoted(out + "folder") + " " +
        shell_quoted(out + "a"));
    const auto timeFields = [](const std::string &path)
    {
        std::vector<std::string> rows;
        for (const std::string &line : Lines(read_file(path)))
        {
            std::vector<std::string> fields;
            std::stringstream in(line);
            for (std::string f; std::getline(in, f, ',');)
                fields.push_back(f);
            if (fields.size() < 9)
                continue;
            // Mesh code, first time, time of max, the four drain times and the duration.
            rows.push_back(fields[0] + "," + fields[1] + "," + fields[3] + "," + fields[4] + "," + fields[5] +
                           "," + fields[6] + "," + fields[7] + "," + fields[8]);
        }
        return rows;
    };
    const std::vector<std::string> logTimes = timeFields(out + "log/KENSAKU/TIME_CSV/X_TIME.CSV");
    EXPECT_GT(logTimes.size(), 1000u);
    EXPECT_TRUE(logTimes == timeFields(out + "folder/KENSAKU/TIME_CSV/X_TIME.CSV"));
    EXPECT_TRUE(std::any_of(logTimes.begin(), logTimes.end(),
                            [](const std::string &row) { return row.find(",,") != std::string::npos; }));

    for (const char *name : {"depth", "depthMax"})
    {
        SCOPED_TRACE(name);
        const std::vector<int> a = NcInts(fromLog, name), b = NcInts(fromFolder, name);
        ASSERT_EQ(a.size(), b.size());
        size_t wet = 0, apart = 0, state = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            wet += a[i] > 0 ? 1 : 0;
            apart += std::abs(a[i] - b[i]) > 1 ? 1 : 0;
            state += (a[i] < 0) != (b[i] < 0) || (a[i] == 0) != (b[i] == 0) ? 1 : 0;
        }
        EXPECT_GT(wet, 1000u);
        EXPECT_EQ(apart, 0u);
        EXPECT_EQ(state, 0u);
    }
}

// A command through the shell, its exit status and the largest resident set (kB) it reached.
Command Measured(const std::string &command, long &peakKb)
{
    Command result;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    peakKb = usage.ru_maxrss;
    return result;
}

// Eight zeroed bytes at offset 1986 of the data file set one block's first cell to (0, 0), which
// once stretched the grid to the equator: the conversion refuses the log as broken, naming the
// data file, and never sizes that grid.
void CheckBrokenBlock(const DemoRun &demo)
{
    const std::string broken = demo.out + "/broken/";
    fs::create_directories(broken);
    for (const char *suffix : {".zvqidx", ".zvqdat", ".zvqext"})
        fs::copy_file(demo.out + "/logs/valley" + suffix, broken + "valley" + suffix);
    std::string data = read_file(broken + "valley.zvqdat");
    ASSERT_GT(data.size(), 2002u);
    ASSERT_EQ(pvx_bytes::GetI32(reinterpret_cast<const uint8_t *>(data.data()) + 1986 + 8),
              pvx_bytes::GetI32(reinterpret_cast<const uint8_t *>(data.data()) + 1986) + 30)
        << "offset 1986 starts a block";
    std::fill(data.begin() + 1986, data.begin() + 1994, '\0');
    write_file(broken + "valley.zvqdat", data);
    const std::string stage = orva_test::build_path("ORVA_STAGE_DIR");
    long peakKb = 0;
    const Command c = Measured(demo.environment + "exec " + shell_quoted(stage + "/bin/pvxexport") + " csv -b -s " +
                                   shell_quoted(stage + "/samples/valley/dataset.def") + " -d 20 -o " +
                                   shell_quoted(broken + "csv") + " " + shell_quoted(broken + "valley") +
                                   " >" + shell_quoted(broken + "console.txt") + " 2>&1",
                               peakKb);
    EXPECT_EQ(c.status, 32) << read_file(broken + "console.txt");
    EXPECT_NE(read_file(broken + "console.txt").find("valley.zvqdat"), std::string::npos);
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, kRefusalPeakKb);
}

// --- The CSV text as the writer formatted it with printf --------------------------------------
// The reference: the mesh code, the values and the corners formatted as the writer did before it
// formatted numbers itself, through the kernel's printf formats into wide text, written in the
// ANSI code page by a text-mode stream (LF as CR LF).

std::wstring PrintfMeshCode(const MeshCode &mesh, const ORVA::latlon &position)
{
    ORVA::CStringW text;
    const double a = position.latitude * 57.29577951308232 * 3600000 + 5e-7;
    const double b = position.longitude * 57.29577951308232 * 3600000 + 5e-7;
    if (!(a >= 0) || !(b >= 360000000) || a > 2147483647 || b > 2147483647 || mesh.kind < 2 || mesh.kind > 3)
        return L"";
    double rLat = std::fmod(a, 30000.0), rLon = std::fmod(b, 45000.0);
    const uint32_t A = uint32_t(a - rLat);
    const uint32_t L = uint32_t(b - rLon) - 360000000u;
    const uint32_t code = (L % 450000) / 45000 + (A % 300000) / 30000 * 10 + (L % 3600000) / 450000 * 100 +
                          (A % 2400000) / 300000 * 1000 + L / 3600000 * 10000 + A / 2400000 * 1000000;
    text.Format(L"%08u", code);
    const auto clamp = [&mesh](double v)
    { return !(v >= 0) ? 0u : v >= mesh.size - 1 ? uint32_t(mesh.size - 1) : uint32_t(v); };
    text.AppendFormat(mesh.kind == 2 ? L"%c%02u%02u" : L"%c%03u%03u", wchar_t(mesh.character),
                      clamp(std::floor(rLat / 30000 * mesh.size)), clamp(std::floor(rLon / 45000 * mesh.size)));
    return text.GetString();
}

struct PrintfCsv
{
    CInputBase &reader;
    const wchar_t *valueFormat;
    int version;

    void Corners(ORVA::CStringW &line, int32_t row, int32_t column) const
    {
        for (const auto &step : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}})
        {
            ORVA::latlon corner{0, 0};
            reader.GetCellCorner(corner, row + step.first, column + step.second);
            for (const double radians : {corner.longitude, corner.latitude})
            {
                const double degrees = radians * 57.29577951308232;
                if (version <= 3)
                    line.AppendFormat(L",%.*g", 15, degrees);
                else
                    line.AppendFormat(L",%.8f", degrees);
            }
        }
    }
    std::wstring Mesh(int32_t row, int32_t column) const
    {
        ORVA::latlon centre{0, 0};
        reader.GetCellCenter(centre, row, column);
        return PrintfMeshCode(reader.grid.meshCode, centre);
    }
    // The file's bytes: the title, the count and the names, then a line a selected cell.
    std::string List(const wchar_t *names, const std::function<bool(size_t)> &selected,
                     const std::function<void(ORVA::CStringW &, int32_t, int32_t, size_t)> &fields) const
    {
        const GroundGrid &ground = reader.groundGrid;
        ORVA::CStringW lines;
        size_t count = 0;
        for (int32_t row = 0; row < ground.rows; ++row)
            for (int32_t column = 0; column < ground.columns; ++column)
            {
                const size_t cell = size_t(row) * size_t(ground.columns) + size_t(column);
                if (!selected(cell))
                    continue;
                ++count;
                ORVA::CStringW line = Mesh(row, column).c_str();
                fields(line, row, column, cell);
                Corners(line, row, column);
                lines += line;
                lines += L"\n";
            }
        ORVA::CStringW text;
        text.Format(L"%s\n%Iu\n%s,P1経度,P1緯度,P2経度,P2緯度,P3経度,P3緯度,P4経度,P4緯度\n", L"浸水メッシュ数", count,
                    names);
        text += lines;
        std::wstring crlf;
        for (const wchar_t c : std::wstring(text.GetString()))
        {
            if (c == L'\n')
                crlf += L'\r';
            crlf += c;
        }
        std::string bytes;
        EXPECT_TRUE(platform::append_encoded(platform::CP_ACP, crlf, bytes));
        return bytes;
    }
};

// The demo's log on 25 m cells through the CSV writer in both format versions: every cell list
// of every time and the maximum list byte for byte as printf formatted them.
void CheckCsvText(const DemoRun &demo)
{
    const std::string stage = orva_test::build_path("ORVA_STAGE_DIR");
    for (const char *version : {"3", "4"})
    {
        SCOPED_TRACE(version);
        const std::string out = demo.out + "/text" + version;
        const std::wstring wout = wide(out), definition = wide(stage + "/samples/valley/dataset.def"),
                           log = wide(demo.out + "/logs/valley"), wversion = wide(version);
        const wchar_t *argv[] = {L"pvxexport", L"csv", L"-b", L"-g", wversion.c_str(), L"-o", wout.c_str(),
                                 L"-n", L"X", L"-s", definition.c_str(), L"-d", L"40", log.c_str(), nullptr};
        CConvContext context;
        CInputLog reader(context);
        CExportCSV writer(reader, context);
        ASSERT_EQ(ParseWriterOptions(writer, 14, argv), 0);
        ASSERT_EQ(reader.Open(false, false), 0);
        const PrintfCsv printed{reader, writer.ValueFormat().GetString(), writer.FormatVersion()};
        const GroundGrid &ground = reader.groundGrid;
        writer.Maxima().Resize(ground.rows, ground.columns, MaxCell{});
        ASSERT_EQ(reader.ReadFirst(writer.Values(), writer.Maxima()), 0);
        ASSERT_GT(reader.outputTimes.size(), 10u);
        for (size_t step = 0; step < reader.outputTimes.size(); ++step)
        {
            ASSERT_EQ(reader.ReadStep(int32_t(step), writer.Values(), writer.Maxima()), 0);
            ASSERT_EQ(writer.WriteStepCsv(step), 0);
            const ValueGrid &values = writer.Values();
            char name[64];
            std::snprintf(name, sizeof name, "/X/X_CSV/X_%05dm.CSV", reader.outputTimes[step]);
            const std::string expected = printed.List(
                L"メッシュコード,標高,浸水深,流速", [&](size_t cell) { return values.cells[cell].depth >= 0; },
                [&](ORVA::CStringW &line, int32_t, int32_t, size_t cell)
                {
                    const ValueCell &v = values.cells[cell];
                    line.AppendFormat(printed.valueFormat, double(ground.cells[cell].elevation));
                    line.AppendFormat(printed.valueFormat, double(v.depth));
                    line.AppendFormat(printed.valueFormat, double(std::sqrt(v.u * v.u + v.v * v.v)));
                });
            const std::string written = read_file(out + name);
            ASSERT_GT(written.size(), 1000u) << name;
            ASSERT_TRUE(written == expected) << name;
        }
        ASSERT_EQ(reader.ReadFinal(writer.Maxima()), 0);
        ASSERT_EQ(writer.WriteMaxCsv(ORVA::pathname(wide(out + "/X/X_CSV/X_max.CSV").c_str())), 0);
        const MaxGrid &maxima = writer.Maxima();
        const std::string expected = printed.List(
            L"メッシュコード,標高,浸水深,流速", [&](size_t cell) { return maxima.cells[cell].maxDepth >= 0; },
            [&](ORVA::CStringW &line, int32_t, int32_t, size_t cell)
            {
                line.AppendFormat(printed.valueFormat, double(ground.cells[cell].elevation));
                line.AppendFormat(printed.valueFormat, double(maxima.cells[cell].maxDepth));
                line.AppendFormat(printed.valueFormat, double(maxima.cells[cell].maxSpeed));
            });
        EXPECT_TRUE(read_file(out + "/X/X_CSV/X_max.CSV") == expected);
        context.Close();
    }
}

// One run of the demo serves every check: it is the longest part of the test.
TEST(Demo, RunsTheValleySampleEndToEnd)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    DemoRun demo;
    demo.out = scratch.path() + "/demo";
    // HOME and the XDG folders lie in the same temporary folder; the programs speak the machine's
    // language.
    const std::string home = scratch.path() + "/home";
    for (const char *folder : {"/home", "/data", "/config", "/cache"})
        fs::create_directories(scratch.path() + folder);
    demo.environment = "HOME=" + shell_quoted(home) + " XDG_DATA_HOME=" + shell_quoted(scratch.path() + "/data") +
                       " XDG_CONFIG_HOME=" + shell_quoted(scratch.path() + "/config") +
                       " XDG_CACHE_HOME=" + shell_quoted(scratch.path() + "/cache") + " ";
    demo.console =
        Shell(demo.environment + "bash " + shell_quoted(orva_test::build_path("ORVA_SAMPLES_DIR") + "/run-demo") + " " +
              shell_quoted(orva_test::build_path("ORVA_STAGE_DIR") + "/bin") + " " + shell_quoted(demo.out) +
              " 2>&1");
    ASSERT_EQ(demo.console.status, 0) << demo.console.out;
    // The logs of the run name their paths as the system writes them too.
    for (const std::string &log : {demo.out + "/logs/pvxsolve.log", scratch.path() + "/data/Kestrow/Rivora/log/pvxexport.log"})
    {
        const std::string text = read_file(log);
        EXPECT_FALSE(text.empty()) << log;
        EXPECT_EQ(text.find('\\'), std::string::npos) << log << "\n" << text;
    }
    for (const auto &[name, check] : {std::pair{"console", &CheckConsole},
                                      {"log set", &CheckLogSet},
                                      {"extension file", &CheckExtensionFile},
                                      {"records", &CheckRecords},
                                      {"CSV files", &CheckCsvFiles},
                                      {"netCDF file", &CheckNetCdfFile},
                                      {"MCC folder", &CheckMccFolder},
                                      {"broken block", &CheckBrokenBlock},
                                      {"CSV text", &CheckCsvText}})
    {
        SCOPED_TRACE(name);
        check(demo);
    }
}
} // namespace
