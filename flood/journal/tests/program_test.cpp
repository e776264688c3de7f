// The staged pvxjournal program run as its own process on log sets and projects written here:
// the three extractions, the command line, and damaged or hostile log and project files.
#include <orva_test_paths.h>
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/pvx_bytes.h>
#include <pvx/pvxjournal_app.h>
#include <pvx/pvxjournal_messages.h>
#include <pvx/qrvs_log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace msg = pvxjournal_msg;
using namespace pvx_bytes;

// The start time of each run written here. Record times are given as offsets in milliseconds, so
// kStart + 61500 comes out as 61 seconds.
constexpr int64_t kStart = 212000000000000;

// Builds the exact line expected on the error output. It takes the text from the program's own
// message table, so a reworded message does not break the tests, but a wrong id or argument does.
std::string message(uint32_t id, const std::vector<std::string> &args = {})
{
    std::vector<std::wstring> wide;
    for (const std::string &a : args)
        wide.push_back(pvx_test::wide(a));
    // The pointers are taken only after wide is complete, since a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const wchar_t *> list;
    for (const std::wstring &w : wide)
        list.push_back(w.c_str());
    return "pvxjournal: " +
           pvx_test::utf8(PvxjournalMessages().formatString(id, list.data(), static_cast<unsigned>(list.size()))) +
           "\n";
}

// The expected header line, built from consecutive ids in the same way as WriteTitles: commas
// between the titles and a newline at the end.
std::wstring titles(uint32_t first, uint32_t count)
{
    std::wstring line;
    for (uint32_t i = 0; i < count; ++i)
        line += (i != 0 ? L"," : L"") + std::wstring(PvxjournalMessages().formatString(first + i, nullptr, 0));
    return line + L"\n";
}

// One river's block in a data record. With write left true, n must be the true cell count; tests
// that declare a negative or huge n set write to false so that no values follow the head.
struct RiverBlock
{
    int32_t id;
    int32_t n;          // the cells declared
    float base;         // cell i holds depth base+i, level base+10+i, velocity base+20+i, discharge base+30+i
    bool write = true;  // false: only the head is written (a block that claims more than the file)
};

// The first two values go to the record's state block and the last two to its flow block, which
// lie in different places.
struct Dam
{
    float volume, level, inflow, outflow;
};

struct Record
{
    int64_t time;
    std::vector<RiverBlock> rivers;
    std::vector<Dam> dams;
    // A smaller number cuts the flow block short while the state block keeps all dams, which gives
    // a record whose two dam counts differ.
    uint32_t flowDams = ~0u; // dams of the flow block; all by default
};

void put_i32(std::string &b, int32_t v)
{
    uint8_t p[4];
    PutI32(p, v);
    b.append(reinterpret_cast<char *>(p), 4);
}

void put_f32(std::string &b, float v)
{
    uint8_t p[4];
    PutF32(p, v);
    b.append(reinterpret_cast<char *>(p), 4);
}

void put_f64(std::string &b, double v)
{
    uint8_t p[8];
    PutF64(p, v);
    b.append(reinterpret_cast<char *>(p), 8);
}

// A shape chunk: type 1 (72-byte cells) or 4 (52-byte cells) with the stored distances.
std::string shape_chunk(int32_t type, int32_t id, const std::vector<double> &distances)
{
    // The chunk size covers the 12-byte head and the cells but not the 8-byte frame: three river
    // cells give 12 + 72 * 3 = 228.
    const size_t cell = type == 1 ? 72 : 52;
    std::string b;
    put_i32(b, type);
    put_i32(b, static_cast<int32_t>(12 + cell * distances.size()));
    put_i32(b, id);
    put_i32(b, static_cast<int32_t>(distances.size()));
    // The third word of the head is not evaluated by the loader, yet it must be there, because the
    // cells begin after it.
    put_i32(b, 0);
    for (double d : distances)
    {
        put_f64(b, d);
        // Only the distance at the start of a cell is used by the program; the filler brings the
        // cell to its full size.
        b.append(cell - 8, '\x5a');
    }
    return b;
}

// Writes a dam list with 12 bytes per dam, of which the id comes first. The extra bytes are
// counted in the chunk size and written too, so they test a size that is no multiple of an entry.
std::string dam_chunk(const std::vector<int32_t> &ids, int32_t extra = 0)
{
    std::string b;
    put_i32(b, 7);
    put_i32(b, static_cast<int32_t>(12 * ids.size()) + extra);
    for (int32_t id : ids)
    {
        put_i32(b, id);
        b.append(8, '\x11');
    }
    b.append(static_cast<size_t>(extra), '\x07');
    return b;
}

// The declared size and the bytes really written are separate arguments, so a chunk can claim more
// than it carries.
std::string chunk(int32_t type, int32_t size, size_t bytes)
{
    std::string b;
    put_i32(b, type);
    put_i32(b, size);
    return b + std::string(bytes, '\x33');
}

// The default extension: river 7 and river 9, ditch 8 and a ditch 7 (hidden by the river), an
// unknown chunk, the dams 31 and 42 (an earlier dam list replaced), then the end chunk.
std::string default_extension()
{
    // The last chunk lies after the end chunk and claims a million bytes that do not exist.
    // Loading succeeds only if reading stops at type 0.
    return shape_chunk(1, 7, {0.0, 100.0, 250.0}) + shape_chunk(1, 9, {5.0}) + shape_chunk(4, 8, {0.0, 12.5}) +
           shape_chunk(4, 7, {1.0, 2.0, 3.0}) + chunk(99, 5, 5) + dam_chunk({99}) + dam_chunk({31, 42}) +
           chunk(0, 0, 0) + chunk(1, 1000000, 0);
}

std::vector<Record> default_records()
{
    // River 9 comes before river 7 in the first record and after it in the second, so the search
    // has to go by id and not by position.
    return {
        {kStart + 61500, {{9, 1, 500}, {7, 3, 1}}, {{1000, 50, -3, 4}, {2000, 60.5f, -7.25f, -8.5f}}},
        // A negative elapsed time, and a block with more cells than the shape list.
        {kStart - 1500, {{7, 4, 2}, {9, 1, 500}}, {{1100, 51, 1, 2}, {2100, 61, 9, -10}}},
    };
}

class PvxjournalProgram : public ::testing::Test
{
protected:
    // The expected texts come from the message table in this process, so the language must be
    // loaded before the first test formats a message.
    static void SetUpTestSuite() { pvx_test::load_language("JPN"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "data " + root + "config").c_str()), 0);
    }

    pvx_test::ProgramResult run(const std::string &arguments) const
    {
        // The program runs with the scratch folder as its root, so the tests name their files
        // relative to it, such as log and out.csv.
        return pvx_test::run_program(root, orva_test::build_path("PVXJOURNAL_PROGRAM"), arguments);
    }

    // The set "log" of the records and the extension chunks, with the data file's version.
    void write_set(const std::vector<Record> &records, const std::string &extension = default_extension(),
                   uint32_t version = kQrvsLogVersion) const
    {
        // The set is written by the real log writer, and only the body of each record is put
        // together by hand. Its parts must follow the order in which ReadDamRecord walks them.
        QrvsRunDescription run;
        run.logInterval = 60;
        run.startTime = kStart;
        uint8_t description[kQrvsRunDescriptionSize];
        run.Encode(description);
        CQrvsLogWriter writer;
        int error = 0;
        ASSERT_TRUE(writer.Create(ORVA::pathname(pvx_test::wide(root + "log").c_str()), description, false, error));
        ASSERT_TRUE(writer.WriteExtension(extension.data(), extension.size()));
        for (const Record &r : records)
        {
            QrvsRecordHeader h;
            // The skipped parts all have counts above zero. If the program steps over one of them
            // with a wrong size, the dam values shift and the dam tests fail.
            h.time = r.time;
            h.blocks = 1;
            h.riverBlocks = static_cast<uint32_t>(r.rivers.size());
            h.channels = 2;
            h.planeRiverUnits = 1;
            h.drainRiverUnits = 2;
            h.extraValues = 1;
            h.breaches = 1;
            h.detentionBasins = 2;
            h.pumpStations = 1;
            h.movableWeirs = 3;
            h.riverDams = static_cast<uint32_t>(r.dams.size());
            // The header states the reduced count, so a shortened flow block is consistent in
            // itself and fails only for a dam beyond it.
            h.riverDams2 = r.flowDams == ~0u ? h.riverDams : r.flowDams;
            std::string body(kJournalPlaneTileSize, '\x01');
            for (const RiverBlock &b : r.rivers)
            {
                put_i32(body, b.id);
                put_i32(body, b.n);
                put_i32(body, 0);
                // Only the head is written and the later parts follow at once, so the declared
                // cells are not backed by that river's own data.
                if (!b.write)
                    continue;
                // The offsets follow the order of the arrays in the file: depth, level, velocity,
                // discharge. Values rise by 0.5 per cell, so with base 1, cell 1 has depth 1.5,
                // level 11.5, velocity 21.5 and discharge 31.5.
                for (float offset : {0.0f, 10.0f, 20.0f, 30.0f})
                    for (int i = 0; i < b.n; ++i)
                        put_f32(body, b.base + offset + static_cast<float>(i) * 0.5f);
                // The codes alternate between 0 and 1 and appear in the last CSV column as FALSE,
                // TRUE, FALSE.
                for (int i = 0; i < b.n; ++i)
                    body += static_cast<char>(i % 2);
            }
            // The two channels: one with three values, 12 bytes, and one with none, which is just
            // its count.
            put_i32(body, 3);
            body.append(12, '\x02');
            put_i32(body, 0);
            // Four values for the three counts that are skipped together: one plane river unit,
            // two drain river units and one extra value.
            body.append(4 * 4, '\x03');
            // Breaches and detention basins are the parts whose size depends on the version, so
            // the body must be laid out for the version that is patched into the header later.
            body.append(version < 0x01000002 ? 16 : 28, '\x04');
            body.append(2 * (version < 0x01000004 ? 4 : 20), '\x05');
            for (const Dam &d : r.dams)
            {
                put_f32(body, d.volume);
                put_f32(body, d.level);
            }
            // One pump station of 24 bytes, then three movable weirs of 4 bytes each, lie between
            // the two dam blocks.
            body.append(24, '\x06');
            body.append(3 * 4, '\x07');
            for (uint32_t i = 0; i < h.riverDams2 && i < r.dams.size(); ++i)
            {
                put_f32(body, r.dams[i].inflow);
                put_f32(body, r.dams[i].outflow);
            }
            ASSERT_TRUE(writer.BeginRecord() && writer.WriteRecordHeader(h) &&
                        writer.WriteData(body.data(), body.size()) && writer.EndRecord());
        }
        ASSERT_TRUE(writer.Close());
        if (version != kQrvsLogVersion)
        {
            // The writer has no parameter for the version, so the field at byte 4 of the data file
            // is overwritten afterwards. This needs the closed file, as buffered data could
            // otherwise be lost or written over the change.
            std::string data = pvx_test::read_file(root + "log.zvqdat");
            PutU32(reinterpret_cast<uint8_t *>(data.data()) + 4, version);
            pvx_test::write_file(root + "log.zvqdat", data);
        }
    }

    void write_project(const std::string &body, const std::string &root_name = "pluvix") const
    {
        // The root element's name is a parameter because the program accepts only one name; the
        // test for a wrong project passes another.
        pvx_test::write_file(root + "proj.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root_name +
                                                    "><conditions>" + body + "</conditions></" + root_name + ">\n");
    }

    std::string csv() const { return pvx_test::read_file(root + "out.csv"); }

    platform_test::scratch_folder scratch;
    std::string root;
};

// The profile of river 7 over the two default records.
const std::wstring kProfileRows = L"61,0,0.0,11.000,1.000,31.000,21.000,FALSE\n"
                                  L"61,1,-100.0,11.500,1.500,31.500,21.500,TRUE\n"
                                  L"61,2,-250.0,12.000,2.000,32.000,22.000,FALSE\n"
                                  L"18446744073709551615,0,0.0,12.000,2.000,32.000,22.000,FALSE\n"
                                  L"18446744073709551615,1,-100.0,12.500,2.500,32.500,22.500,TRUE\n"
                                  L"18446744073709551615,2,-250.0,13.000,3.000,33.000,23.000,FALSE\n";

TEST_F(PvxjournalProgram, RiverProfileIsTheSameForEveryVersionAndNeedsNoProject)
{
    // The three versions cover each combination of breach and basin size. The profile is the same
    // for all, as the river blocks lie before the parts that differ.
    for (uint32_t version : {0x01000001u, 0x01000003u, 0x01000006u})
    {
        SCOPED_TRACE(version);
        write_set(default_records(), default_extension(), version);
        // No missing.xml exists, so the run succeeds only if a river id on the command line keeps
        // the project from being opened.
        const pvx_test::ProgramResult result = run("-r 7 missing.xml log out.csv");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + kProfileRows));
    }
}

TEST_F(PvxjournalProgram, DitchCellsServeOnlyAnIdWithoutRiverCells)
{
    // Id 8 exists only as a ditch, so its cells at 0 and 12.5 are used and print as 0.0 and -12.5.
    // The opposite case, id 7 with both kinds, is covered by kProfileRows, where the river cells
    // win.
    write_set({{kStart + 2000, {{8, 2, 0}}, {}}});
    const pvx_test::ProgramResult result = run("--river-id=8 p log out.csv");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + L"2,0,0.0,10.000,0.000,30.000,20.000,FALSE\n"
                                                               L"2,1,-12.5,10.500,0.500,30.500,20.500,TRUE\n"));
}

TEST_F(PvxjournalProgram, ProfileStopsAtARecordWithoutEnoughCells)
{
    struct Case
    {
        const char *name;
        RiverBlock second;
    };
    // The second record fails in four ways: the id is absent, the block has two cells where the
    // shape has three, or the count is too large for the file or negative. The last two must be
    // refused before any memory is taken for them.
    const Case cases[] = {
        {"river missing", {9, 1, 500}},
        {"too few cells", {7, 2, 0}},
        {"2^30 cells claimed", {7, 1 << 30, 0, false}},
        {"negative cell count", {7, -1, 0, false}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        write_set({default_records()[0], {kStart, {c.second}, {}}});
        const pvx_test::ProgramResult result = run("-r 7 p log out.csv");
        EXPECT_EQ(result.exit_code, 3);
        // The index in the message is the last cell of the shape, 2, whatever the record itself
        // declared.
        EXPECT_EQ(result.err, message(msg::cellIndexOutOfRange, {"7", "2"}));
        // The rows of the first record stay in the output. The cut is at "1844", the start of the
        // wrapped negative time with which the second record's rows begin.
        EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + kProfileRows.substr(0, kProfileRows.find(L"1844"))));
    }
}

TEST_F(PvxjournalProgram, EmptyLogGivesTheTitleLineOnly)
{
    // With no records the loop in Export never runs, yet the header is written and the run counts
    // as a success.
    write_set({});
    EXPECT_EQ(run("-r 7 p log out.csv").exit_code, 0);
    EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8)));
    // River 5 has no shape, and this is found out before any record is needed, so even an empty
    // log gives the message.
    EXPECT_EQ(run("-r 5 p log out.csv").err, message(msg::riverShapeNotFound, {"5"}));
}

// Gauge distances are the negatives of the stored ones, so the gauges at -50 and -60 lie between
// the first two cells of river 7. The entries "twice" and "bad" and the river id "x" serve the
// failure cases and do not disturb the lookup of the other gauges.
const char *const kGauges = "<diffusionalRivers>"
                            "<diffusionalRiver riverId=\"7\"><waterGauges>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"half\" distance=\"-50\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"near\" distance=\"-60\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"before\" distance=\"10\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"beyond\" distance=\"-1000\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"twice\" distance=\"1\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"twice\" distance=\"1\"/>"
                            "<waterGauge stationCode=\"S1\" pointCode=\"bad\" distance=\"far\"/>"
                            "</waterGauges></diffusionalRiver>"
                            "<diffusionalRiver riverId=\"x\"><waterGauges>"
                            "<waterGauge stationCode=\"S2\" pointCode=\"P\" distance=\"0\"/>"
                            "</waterGauges></diffusionalRiver>"
                            "</diffusionalRivers>";

TEST_F(PvxjournalProgram, GaugeSeriesPicksTheNearestCell)
{
    write_set(default_records());
    write_project(kGauges);
    struct Case
    {
        const char *point;
        const wchar_t *rows;
    };
    // The gauge at -50 is exactly halfway between the cells at 0 and 100 and must take the later
    // one, cell 1. Those at 10 and -1000 lie outside the river and take its first and last cell.
    // The third column shows the gauge's distance in each case.
    const Case cases[] = {
        {"half", L"61,1,-50.0,11.500,1.500,31.500,21.500,TRUE\n"
                 L"18446744073709551615,1,-50.0,12.500,2.500,32.500,22.500,TRUE\n"},
        {"near", L"61,1,-60.0,11.500,1.500,31.500,21.500,TRUE\n"
                 L"18446744073709551615,1,-60.0,12.500,2.500,32.500,22.500,TRUE\n"},
        {"before", L"61,0,10.0,11.000,1.000,31.000,21.000,FALSE\n"
                   L"18446744073709551615,0,10.0,12.000,2.000,32.000,22.000,FALSE\n"},
        {"beyond", L"61,2,-1000.0,12.000,2.000,32.000,22.000,FALSE\n"
                   L"18446744073709551615,2,-1000.0,13.000,3.000,33.000,23.000,FALSE\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.point);
        const pvx_test::ProgramResult result = run(std::string("-s S1 --point-code=") + c.point + " proj.xml log out.csv");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + c.rows));
    }
}

TEST_F(PvxjournalProgram, ProjectLookUpFailures)
{
    write_set(default_records());
    write_project(kGauges + std::string("<riverDams><riverDam name=\"two\" id=\"1\"/><riverDam name=\"two\" id=\"2\"/>"
                                        "<riverDam name=\"bad\" id=\"1.5\"/></riverDams>"));
    struct Case
    {
        std::string arguments;
        std::string err;
    };
    // Without options the program looks for a gauge with empty codes, and an empty dam name
    // likewise falls back to the gauge search. A malformed attribute is reported only when its own
    // entry is selected, so "bad" does not affect the other cases.
    const Case cases[] = {
        {"-s S1 -p twice", message(msg::tooManyWaterGauges, {"proj.xml", "S1", "twice"})},
        {"-s S1 -p none", message(msg::waterGaugeNotFound, {"proj.xml", "S1", "none"})},
        {"", message(msg::waterGaugeNotFound, {"proj.xml", "", ""})},
        {"-d '' -s S1 -p none", message(msg::waterGaugeNotFound, {"proj.xml", "S1", "none"})},
        {"-s S1 -p bad", message(msg::getAttributeFailed, {"distance"})},
        {"-s S2 -p P", message(msg::getAttributeFailed, {"riverId"})},
        {"-d two", message(msg::tooManyRiverDams, {"proj.xml", "two"})},
        {"-d none", message(msg::riverDamNotFound, {"proj.xml", "none"})},
        {"-d bad", message(msg::getAttributeFailed, {"id"})},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const pvx_test::ProgramResult result = run(c.arguments + " proj.xml log out.csv");
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, c.err);
    }
    // First a file that is not well-formed XML, then a well-formed one with another root element;
    // the two have different messages.
    pvx_test::write_file(root + "proj.xml", "<pluvix><conditions>");
    EXPECT_EQ(run("-d x proj.xml log out.csv").err, message(msg::loadProjectFileFailed, {"proj.xml"}));
    write_project(kGauges, "other");
    EXPECT_EQ(run("-s S1 -p half proj.xml log out.csv").err, message(msg::wrongProjectFile, {"proj.xml"}));
}

TEST_F(PvxjournalProgram, DamSeriesFindsNamesWithQuotes)
{
    write_set(default_records());
    // The names hold a single quote, double quotes and both kinds together, so a lookup that puts
    // the name between fixed quote characters would fail on at least one of them.
    write_project("<riverDams><riverDam name=\"O'Brien\" id=\"42\"/><riverDam name='say \"hi\"' id=\"42\"/>"
                  "<riverDam name=\"it's &quot;x&quot;\" id=\"42\"/><riverDam name=\"gone\" id=\"5\"/></riverDams>");
    // Dam 42 is second in the extension's list, so its index is 1 and the second pair of each
    // block is read. The flows -7.25 and -8.5 appear without their sign.
    const std::wstring rows = L"61,2000.000,60.500,7.250,8.500\n"
                              L"18446744073709551615,2100.000,61.000,9.000,10.000\n";
    // Each literal includes the shell's own quoting, which is removed before the program sees the
    // name.
    for (const char *name : {"\"O'Brien\"", "'say \"hi\"'", "\"it's \\\"x\\\"\""})
    {
        SCOPED_TRACE(name);
        const pvx_test::ProgramResult result = run(std::string("-d ") + name + " proj.xml log out.csv");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiverDam1, 5) + rows));
    }
    // The project knows this dam, but its id 5 is not in the dam list of the log, which is a
    // different failure from an unknown name.
    EXPECT_EQ(run("--dam=gone proj.xml log out.csv").err, message(msg::damIdNotFound, {"5"}));

    // A record whose flow block lacks the dam stops the series after the rows before it.
    std::vector<Record> records = default_records();
    // The state block keeps two dams while the flow block has one, so index 1 passes the first
    // count and fails the second.
    records[1].flowDams = 1;
    write_set(records);
    const pvx_test::ProgramResult result = run("-d \"O'Brien\" proj.xml log out.csv");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(msg::damIndexOutOfRange, {"42", "1"}));
    EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiverDam1, 5) + L"61,2000.000,60.500,7.250,8.500\n"));
}

TEST_F(PvxjournalProgram, ArgumentsAndModes)
{
    write_set(default_records());
    write_project("<riverDams><riverDam name=\"D\" id=\"42\"/></riverDams>");
    const std::string usage =
        pvx_test::utf8(PvxjournalMessages().formatString(msg::usage, L"pvxjournal").GetString()) + "\n";
    struct Case
    {
        std::string arguments;
        int exit_code;
        std::string err;
    };
    // Each missing operand gets its own message before the usage text, while help succeeds
    // whatever else is given. With "-r 5 -r 7 -d D" the last river id counts and the river profile
    // is chosen over the dam series.
    const Case cases[] = {
        {"", 3,
         message(msg::projectFileRequired) + message(msg::logFileRequired) + message(msg::outputFileRequired) + usage},
        {"a", 3, message(msg::logFileRequired) + message(msg::outputFileRequired) + usage},
        {"a b", 3, message(msg::outputFileRequired) + usage},
        {"a b c d", 3, message(msg::tooManyArguments) + usage},
        {"-h", 0, usage},
        {"--help a b c", 0, usage},
        {"-x a b c", 3, ""},
        {"-r 12x a b c", 3, message(msg::invalidRiverId, {"12x"})},
        {"-r 5 -r 7 -d D proj.xml log out.csv", 0, ""},
        {"-d D proj.xml missing out.csv", 3, message(msg::openSimulationLogFailed, {"missing"})},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const pvx_test::ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code);
        // The first part of the output for an unknown option is not fixed here; only the usage
        // text at its end is compared.
        if (c.arguments.starts_with("-x"))
            EXPECT_TRUE(result.err.ends_with(usage)) << result.err;
        else
            EXPECT_EQ(result.err, c.err);
    }
    // The profile was written by the case with two river ids. The case after it fails to open its
    // log and must leave that output as it is.
    EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + kProfileRows));
}

TEST_F(PvxjournalProgram, DamagedLogSets)
{
    write_project("<riverDams><riverDam name=\"D\" id=\"42\"/></riverDams>");
    // A data file missing; then all three files with a bad magic.
    write_set(default_records());
    // A set needs all its files, so a missing data file is an open failure; files that are present
    // but start with a wrong byte are a format failure with another message.
    ASSERT_EQ(std::remove((root + "log.zvqdat").c_str()), 0);
    EXPECT_EQ(run("-r 7 p log out.csv").err, message(msg::openSimulationLogFailed, {"log"}));
    write_set(default_records());
    for (const char *suffix : {".zvqidx", ".zvqdat", ".zvqext"})
    {
        std::string bytes = pvx_test::read_file(root + "log" + suffix);
        bytes[0] = 'X';
        pvx_test::write_file(root + "log" + suffix, bytes);
    }
    EXPECT_EQ(run("-r 7 p log out.csv").err, message(msg::invalidSimulationLogFormat, {"log"}));

    struct Case
    {
        const char *name;
        std::string extension;
    };
    // A size of -8 would lead back to the start of the same 8-byte frame and repeat without end.
    // The size 83 fits no cell count, as none needs 12 bytes and one needs 84. The last two claim
    // 2^30 bytes but carry 10 and 24.
    const Case bad[] = {
        {"negative size", shape_chunk(1, 7, {0.0}) + chunk(99, -8, 0) + chunk(0, 0, 0)},
        {"shape size not 12 + 72 n", chunk(1, 12 + 71, 12 + 71)},
        {"negative cell count", [] {
             // The declared size of 12 is right for an empty shape, so only the check on the count
             // of -1 can reject this ditch chunk.
             std::string b = chunk(4, 12, 0);
             put_i32(b, 7);
             put_i32(b, -1);
             put_i32(b, 0);
             return b;
         }()},
        {"chunk beyond the file", chunk(55, 1 << 30, 10)},
        {"dam list beyond the file", chunk(7, 1 << 30, 24)},
    };
    for (const Case &c : bad)
    {
        SCOPED_TRACE(c.name);
        write_set(default_records(), c.extension);
        const pvx_test::ProgramResult profile = run("-r 7 p log out.csv");
        EXPECT_EQ(profile.exit_code, 3);
        // Both modes load the same extension file and reject the same damage, but each has its own
        // message for it.
        EXPECT_EQ(profile.err, message(msg::loadRiverShapeFailed, {"log"}));
        EXPECT_EQ(run("-d D proj.xml log out.csv").err, message(msg::loadDamInfo, {"log"}));
    }

    // A dam list of 13 bytes holds one entry; the byte after it is skipped, not read as a frame.
    write_set(default_records(), dam_chunk({7}, 1) + dam_chunk({31, 42}, 0) + shape_chunk(1, 7, {0.0, 100.0, 250.0}));
    // The second list must replace the first, or dam 42 is not found. There is no end chunk, so
    // loading ends with the file.
    const pvx_test::ProgramResult result = run("-d D proj.xml log out.csv");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The river's shape is the last chunk, behind the odd dam list, so it is found only if the
    // extra byte was skipped exactly.
    EXPECT_EQ(run("-r 7 p log out.csv").exit_code, 0);
    EXPECT_EQ(csv(), pvx_test::cp932(titles(msg::headerExportRiver1, 8) + kProfileRows));
}
} // namespace
