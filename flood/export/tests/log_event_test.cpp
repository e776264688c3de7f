// The flood event pieces of the log input: breach definitions of the extension file, the river
// parts of a record, the breach status table of both entry sizes, and the event captions.
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include "../src/log_event.h"

#include <pvx/pvxexport_messages.h>

#include <gtest/gtest.h>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace log_event_tests
{
namespace
{
using namespace log_input_test;

// Writes small log sets into a scratch folder, damages the bytes of some, and opens them with the
// log reader to check the breach functions by return code, result and log lines. The fixture first
// points the program's log into the same folder, so that a test can read back what was reported. A
// record is read in file order, from its header over the tiles and river parts to the breach
// table, so a part skipped by a wrong size shows up as a wrong breach. The caption test needs no
// file.
class LogEvent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        base = scratch.path() + "/run";
        static_cast<void>(PvxexportMessages());
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(scratch.path()).c_str()), 0, L"event", L".log"));
    }

    void open(CQrvsLogReader &reader)
    {
        int error = 0;
        ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(base).c_str()), true, error));
    }

    // Reads record n up to its breach table and chooses with the index.
    int32_t choose(CQrvsLogReader &reader, int64_t n, int32_t index, int64_t &chosen)
    {
        // The count is widened to 64 bits before the multiplication, so a large block count cannot
        // wrap. The -1 for a record that cannot be reached stays distinct from the codes of the
        // calls below, such as 32.
        QrvsRecordHeader h;
        if (!reader.SeekRecord(n) || !reader.ReadRecordHeader(h) || !SkipLogData(reader, uint64_t{h.blocks} * kTileBytes))
            return -1;
        if (const int32_t code = SkipRiverParts(reader, h))
            return code;
        return ChooseBreach(reader, h, index, chosen);
    }

    std::vector<std::string> log() const { return pvx_test::log_lines(scratch.path() + "/event.log"); }

    platform_test::scratch_folder scratch;
    std::string base;
};

TEST_F(LogEvent, BreachDefinitionsAreNumberedAcrossBothSectionKinds)
{
    LogSet s;
    ExtensionSection other{10, Bytes(3608, 0)};
    // A definition takes 25 bytes after a 4-byte start, so this body is one byte short of a single
    // one and must add nothing to the list.
    ExtensionSection tooShort{11, Bytes(4 + 24, 0)};
    ExtensionSection eleven = breach_section(11, {{35.1, 139.1, 12500, 1}, {35.2, 139.2, 300, 0}});
    eleven.body.resize(eleven.body.size() + 7, 0xEE); // bytes beyond the last whole definition
    s.sections = {other, tooShort, eleven, breach_section(15, {{35.3, 139.3, 4000, 1}})};
    s.records.push_back(Record{});
    write_log(base, s);

    CQrvsLogReader reader;
    open(reader);
    std::vector<BreachDefinition> defs;
    ASSERT_EQ(ReadBreachDefinitions(reader, defs), 0);
    // Indices 0 and 1 come from the kind 11 section and index 2 from kind 15; the skipped sections
    // leave no gaps in the numbering.
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_DOUBLE_EQ(defs[0].position.latitude, 35.1 * kDegree);
    EXPECT_DOUBLE_EQ(defs[0].position.longitude, 139.1 * kDegree);
    EXPECT_EQ(defs[0].distance, 12500);
    EXPECT_EQ(defs[0].bank, 1);
    EXPECT_EQ(defs[1].bank, 0);
    EXPECT_DOUBLE_EQ(defs[2].position.latitude, 35.3 * kDegree);
    EXPECT_EQ(defs[2].distance, 4000);
    EXPECT_EQ(defs[2].bank, 1);
    EXPECT_TRUE(log().empty());
}

TEST_F(LogEvent, ADefinitionCutShortByTheFileIsAReadError)
{
    LogSet s;
    s.records.push_back(Record{});
    write_log(base, s);
    // A section that claims two definitions and ends the file after one.
    std::string ext = pvx_test::read_file(base + ".zvqext");
    ext.resize(16); // drop the ending section
    // Room for the 8-byte section head, the 4-byte start and one definition of 25 bytes. The
    // length written below claims 4 + 50, so the second definition runs past the end of the file.
    Bytes head(8 + 4 + 25, 0);
    pvx_bytes::PutI32(head.data(), 11);
    pvx_bytes::PutU32(head.data() + 4, 4 + 50);
    ext.append(head.begin(), head.end());
    pvx_test::write_file(base + ".zvqext", ext);

    CQrvsLogReader reader;
    open(reader);
    std::vector<BreachDefinition> defs;
    EXPECT_EQ(ReadBreachDefinitions(reader, defs), 32);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back(), "Error: " + pvx_test::utf8(PvxFormatMessage(pvxexport_msg::readLogFileFailed)));
}

TEST_F(LogEvent, TheBreachTableFollowsTheRiverPartsInBothEntrySizes)
{
    for (const uint32_t version : {0x01000001u, 0x01000006u})
    {
        SCOPED_TRACE(version);
        LogSet s;
        s.version = version;
        Record r;
        r.tiles = {make_tile(0, 0, nullptr), make_tile(30, 0, nullptr)};
        // The counts differ from part to part and include a block without cells, so that a
        // miscounted part moves the start of the breach table.
        r.river.blockCells = {3, 0, 40};
        r.river.channelValues = {5, 1};
        r.river.planeRiverUnits = 2;
        r.river.drainRiverUnits = 1;
        r.river.extraValues = 4;
        // A negative length marks an inactive entry, while 0 is active. Index -1 therefore finds
        // entry 2, not entry 3 with its 25.5.
        r.breachLengths = {-1, -1, 0, 25.5, -1};
        s.records = {r, Record{}};
        s.records[1].breachLengths = {-1, 3};
        write_log(base, s);

        CQrvsLogReader reader;
        open(reader);
        EXPECT_EQ(BreachEntrySize(reader.DataHeader().version), version == 0x01000001u ? 16u : 28u);
        int64_t chosen = 99;
        struct Case
        {
            int64_t record;
            int32_t index;
            int64_t expected;
        };
        // The first active entry; a given active entry; an inactive or missing one is none.
        for (const Case &c : {Case{0, -1, 2}, Case{0, 3, 3}, Case{0, 1, -1}, Case{0, 7, -1}, Case{1, -1, 1}})
        {
            // Finding no breach is not an error: the code stays 0 and only chosen becomes -1. Each
            // call seeks its record anew, so the cases may run in any order on one reader.
            ASSERT_EQ(choose(reader, c.record, c.index, chosen), 0);
            EXPECT_EQ(chosen, c.expected) << c.record << " " << c.index;
        }
    }
}

TEST_F(LogEvent, HugeCountsInTheRecordHeaderEndAtTheFileWithoutAllocating)
{
    LogSet s;
    Record r;
    r.river.blockCells = {2};
    r.breachLengths = {0};
    s.records = {r};
    write_log(base, s);
    // A river block that claims four billion cells, and one that claims as many channels.
    for (const size_t offset : {size_t(88 + 4), size_t(0)})
    {
        std::string dat = pvx_test::read_file(base + ".zvqdat");
        const size_t record = 76;
        // Offset 0 only marks the second case, whose count lies 36 bytes into the record; the
        // first case patches the count 92 bytes in.
        if (offset == 0)
            pvx_bytes::PutU32(reinterpret_cast<uint8_t *>(dat.data()) + record + 36, 0xFFFFFFFFu);
        else
            pvx_bytes::PutU32(reinterpret_cast<uint8_t *>(dat.data()) + record + offset, 0xFFFFFFFFu);
        pvx_test::write_file(base + ".zvqdat", dat);
        CQrvsLogReader reader;
        open(reader);
        int64_t chosen = 0;
        EXPECT_EQ(choose(reader, 0, -1, chosen), 32);
        // Restores the undamaged set, so that the next pass tests its own count alone.
        write_log(base, s);
    }
}

TEST_F(LogEvent, CaptionsOfBreachesAndOfThePlane)
{
    // The distance is in metres and shown in kilometres, without trailing zeros: 12500 gives 12.5
    // and 3000 gives 3. The event code replaces the decimal point with an underscore. Bank 0 is
    // left; 1 and 2 both give right.
    const EventCaptions right = BreachCaptions(12500, 1);
    EXPECT_EQ(pvx_test::utf8(right.eventCode), "R12_5");
    EXPECT_EQ(pvx_test::utf8(right.seriesTitle), "12.5km右岸時系列");
    EXPECT_EQ(pvx_test::utf8(right.eventTitle), "12.5km右岸破堤");
    const EventCaptions left = BreachCaptions(3000, 0);
    EXPECT_EQ(pvx_test::utf8(left.eventCode), "L3");
    EXPECT_EQ(pvx_test::utf8(left.seriesTitle), "3km左岸時系列");
    EXPECT_EQ(pvx_test::utf8(BreachCaptions(1234.5678, 2).eventCode), "R1_2345678");

    const EventCaptions plane = PlaneFloodCaptions();
    EXPECT_EQ(pvx_test::utf8(plane.seriesTitle), "破堤なし時系列");
    EXPECT_TRUE(plane.eventCode.IsEmpty());
    EXPECT_EQ(pvx_test::utf8(plane.eventTitle), "破堤なし");
}
} // namespace
} // namespace log_event_tests
