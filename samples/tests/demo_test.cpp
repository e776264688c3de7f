// The demo, end to end: samples/run-demo runs the staged valley sample through pvxsolve and
// converts its log set with pvxexport into a scratch folder; the test then reads back what the
// three steps left: the console, the log set through the log reader, the CSV files and the netCDF
// file (through ncdump).
#include "../../flood/export/src/log_event.h"
#include "engine_build_test_util.h"
#include "solve_test_util.h"

#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>

#include <orva/geometry/transverse_mercator.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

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
                    utm.xy2bl(ORVA::point_2<double>((i0 + t % 30 + 0.5) * 25, (j0 + t / 30 + 0.5) * 25));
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
    demo.console =
        Shell("HOME=" + shell_quoted(home) + " XDG_DATA_HOME=" + shell_quoted(scratch.path() + "/data") +
              " XDG_CONFIG_HOME=" + shell_quoted(scratch.path() + "/config") +
              " XDG_CACHE_HOME=" + shell_quoted(scratch.path() + "/cache") + " bash " +
              shell_quoted(orva_test::build_path("ORVA_SAMPLES_DIR") + "/run-demo") + " " +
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
                                      {"netCDF file", &CheckNetCdfFile}})
    {
        SCOPED_TRACE(name);
        check(demo);
    }
}
} // namespace
