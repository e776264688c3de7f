// The simulation log file set on real files: the bytes of its headers, records read back in any
// order, refused and odd files, replacing a set, a set held by a writer in another process, and
// readers that open the set while it is being written.
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/pvx_bytes.h>
#include <pvx/pvx_error_text.h>
#include <pvx/qrvs_log.h>

#include <orva/syslog.h>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using pvx_test::read_file;

// Added to Unix milliseconds, this gives the clock of the creation time in the file headers, so
// that a stored time can be checked against std::time.
constexpr int64_t kUnixEpochOnKernelClock = 210866803200000;

// lstat does not follow links, so a dangling link still counts as present; a path that cannot be
// examined counts as absent.
bool present(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

Bytes file_bytes(const std::string &path)
{
    const std::string text = read_file(path);
    return Bytes(text.begin(), text.end());
}

void put_bytes(const std::string &path, const Bytes &bytes)
{
    pvx_test::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The body length is not kept in the index or the record header as the tests use them, so a reader
// needs this struct to know how many bytes to ask for.
struct Record
{
    QrvsRecordHeader header;
    Bytes body;
};

// A record whose every byte follows from its number.
Record make_record(int n, size_t body_size)
{
    Record r;
    r.header.time = 1000000 + n * 60000;
    r.header.elapsed = n * 7;
    r.header.timeStep = 0.25f * static_cast<float>(n % 5);
    r.header.blocks = static_cast<uint32_t>(n);
    r.header.paddyDams = static_cast<uint32_t>(n * 3 + 1);
    r.body.resize(body_size);
    // The sum is cut to its low 8 bits: record 1 starts 31, 38, 45 and record 2 starts 62, 69, 76,
    // so bytes taken from a neighbouring record or a shifted position do not match.
    for (size_t i = 0; i < body_size; ++i)
        r.body[i] = static_cast<uint8_t>(n * 31 + i * 7);
    return r;
}

bool write_record(CQrvsLogWriter &writer, const Record &r)
{
    // The four calls have to come in this order, and the first one that fails stops the rest.
    // Record 0 of write_set has an empty body, so a data write of 0 bytes is covered too.
    return writer.BeginRecord() && writer.WriteRecordHeader(r.header) &&
           writer.WriteData(r.body.data(), r.body.size()) && writer.EndRecord();
}

// Reads record n and compares its header bytes and body with what was written.
void expect_record(CQrvsLogReader &reader, int64_t n, const Record &r)
{
    // A failed ASSERT leaves only this helper, not the test that called it; a caller that must
    // stop has to ask HasFatalFailure itself.
    ASSERT_TRUE(reader.SeekRecord(n)) << n;
    uint8_t header[kQrvsRecordHeaderSize];
    ASSERT_TRUE(reader.ReadRecordHeader(header)) << n;
    // The reader hands out raw header bytes, so the expected header is encoded and compared as
    // bytes, which covers every encoded field at once.
    uint8_t expected[kQrvsRecordHeaderSize];
    r.header.Encode(expected);
    EXPECT_EQ(std::memcmp(header, expected, sizeof header), 0) << n;
    Bytes body(r.body.size());
    ASSERT_TRUE(reader.ReadData(body.data(), body.size())) << n;
    EXPECT_EQ(body, r.body) << n;
}

// Each test gets a fresh fixture with its own scratch folder, run description and log file, so
// sets and log lines of one test cannot reach another.
class QrvsLogSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty scratch path would turn root into "/" and the test files would land in the root
        // of the file system; the assertion ends SetUp before that.
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        // The base name has no suffix; the writer and the reader append .zvqidx, .zvqdat and
        // .zvqext, or the .zvb names of the display set.
        base = ORVA::pathname(pvx_test::wide(root + "run").c_str());
        // The log object is shared by the whole process, so it is pointed at this test's folder
        // here. The lowest priority lets the tests that expect an empty log notice debug lines as
        // well.
        ORVA::syslog &log = ORVA::ORVAGetSysLog();
        log.set_quiet_mode(true);
        log.set_priority(ORVA::syslog_debug);
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, L"kernel", L".log"));
        QrvsRunDescription run;
        run.meshSize = 10;
        run.terrainResolX = 5;
        run.terrainResolY = 5;
        run.logInterval = 60;
        run.calcTime = 3600;
        run.startTime = 212000000000000;
        run.originLatitude = 0.6;
        run.originLongitude = 2.4;
        run.flags = 9;
        run.utmZone = 54;
        run.Encode(description);
    }

    void TearDown() override { ORVA::ORVAGetSysLog().set_quiet_mode(false); }

    std::vector<std::string> log() const { return pvx_test::log_lines(root + "kernel.log"); }

    // A complete set of the given records, closed.
    std::vector<Record> write_set(int count)
    {
        std::vector<Record> records;
        CQrvsLogWriter writer;
        int error = -1;
        // The third argument false makes the full set of three files, true the display set. EXPECT
        // is used because ASSERT needs a function that returns void, and this one returns the
        // records.
        EXPECT_TRUE(writer.Create(base, description, false, error));
        for (int n = 0; n < count; ++n)
        {
            // Sizes vary so that offsets are irregular: 0, 37, 74 and so on to 481 for record 13,
            // then 518 % 500 = 18 for record 14. A count of 0 leaves a set of headers only.
            records.push_back(make_record(n, static_cast<size_t>(n * 37 % 500)));
            EXPECT_TRUE(write_record(writer, records.back()));
        }
        EXPECT_TRUE(writer.Close());
        return records;
    }

    bool open(CQrvsLogReader &reader, bool with_extension = true)
    {
        int error = 0;
        return reader.Open(base, with_extension, error);
    }

    // Declared first and so destroyed last, after the other members that hold paths into the
    // folder.
    platform_test::scratch_folder scratch;
    std::string root;
    ORVA::pathname base;
    uint8_t description[kQrvsRunDescriptionSize] = {};
};

TEST_F(QrvsLogSet, HeadersAndRecordsRoundTrip)
{
    // std::time drops the fraction of a second, so the bounds are widened by 1000 ms: a set
    // created at 5.9 s while std::time still gives 5 would lie above an exact upper bound of 5000
    // ms.
    const int64_t before = kUnixEpochOnKernelClock + static_cast<int64_t>(std::time(nullptr)) * 1000 - 1000;
    const std::vector<Record> records = write_set(20);
    const int64_t after = kUnixEpochOnKernelClock + static_cast<int64_t>(std::time(nullptr)) * 1000 + 1000;

    const Bytes index = file_bytes(root + "run.zvqidx");
    const Bytes data = file_bytes(root + "run.zvqdat");
    const Bytes extension = file_bytes(root + "run.zvqext");
    // A 16-byte header and one 8-byte offset per record: 16 + 8 * 20 = 176. These size checks are
    // fatal because the code below reads at fixed offsets and would run past a shorter buffer.
    ASSERT_EQ(index.size(), 16u + 8 * 20);
    ASSERT_EQ(extension.size(), 16u);
    ASSERT_GE(data.size(), 76u);

    const Bytes index_start{0x51, 0x72, 0x76, 0x49, 0x06, 0x00, 0x00, 0x01};
    EXPECT_TRUE(std::equal(index_start.begin(), index_start.end(), index.begin()));
    // The same creation time stands at offset 8 of all three files and ties them together; a
    // foreign extension file is recognised by it.
    const int64_t created = pvx_bytes::GetI64(index.data() + 8);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);

    EXPECT_EQ(std::memcmp(data.data(), "QrvD", 4), 0);
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 4), 0x01000006u);
    EXPECT_EQ(pvx_bytes::GetI64(data.data() + 8), created);
    // Offsets 16, 20 and 24 hold the tile width, the tile height and the size of the record
    // headers that follow in this file.
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 16), 30u);
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 20), 30u);
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 24), 88u);
    // The description fills bytes 28 to 75, which makes the data header 28 + 48 = 76 bytes long.
    EXPECT_EQ(std::memcmp(data.data() + 28, description, 48), 0);
    EXPECT_EQ(std::memcmp(extension.data(), "QrvE", 4), 0);
    EXPECT_EQ(pvx_bytes::GetU32(extension.data() + 4), 0x01000006u);
    EXPECT_EQ(pvx_bytes::GetI64(extension.data() + 8), created);
    // The first record follows the data header directly.
    EXPECT_EQ(pvx_bytes::GetI64(index.data() + 16), 76);

    CQrvsLogReader reader;
    ASSERT_TRUE(open(reader));
    EXPECT_EQ(reader.RecordCount(), 20);
    EXPECT_EQ(reader.CurrentRecord(), -1);
    const QrvsDataHeader header = reader.DataHeader();
    EXPECT_EQ(header.creationTime, created);
    EXPECT_EQ(header.run.logInterval, 60);
    EXPECT_EQ(header.run.startTime, 212000000000000);
    EXPECT_DOUBLE_EQ(header.run.originLongitude, 2.4);
    EXPECT_EQ(header.run.utmZone, 54);

    std::vector<int> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The fixed seed keeps the order repeatable. Jumping back and forth shows that a seek depends
    // on the index entry and not on where the last read stopped.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int n : order)
        expect_record(reader, n, records[static_cast<size_t>(n)]);
    // Sequential reads of a record already current need no index read; the data moves back.
    expect_record(reader, order.back(), records[static_cast<size_t>(order.back())]);
    // The streamed front() is evaluated only when the check fails, which means only when there is
    // a line to show.
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(QrvsLogSet, RefusedAndOddFiles)
{
    write_set(3);
    // Intact copies of the three files; every case below damages one file and then puts all three
    // back, so the cases stay independent.
    const Bytes index = file_bytes(root + "run.zvqidx");
    const Bytes data = file_bytes(root + "run.zvqdat");
    const Bytes extension = file_bytes(root + "run.zvqext");

    struct Case
    {
        const char *name;
        const char *file;
        Bytes bytes;
        bool opens;
        int64_t records;
    };
    // The bytes are taken by value, so the patch changes a copy and the intact original serves the
    // next case.
    auto patched = [](Bytes bytes, size_t at, uint32_t value)
    {
        pvx_bytes::PutU32(bytes.data() + at, value);
        return bytes;
    };
    Bytes other_time = extension;
    pvx_bytes::PutI64(other_time.data() + 8, pvx_bytes::GetI64(extension.data() + 8) + 1);
    // The record count is (size - 16) / 8 rounded down: 23 bytes give 0 records and 31 give 1, so
    // a partly written last entry is ignored, while 15 bytes cannot hold the header and are
    // refused. The index magic case flips one bit of the first byte.
    const std::vector<Case> cases = {
        {"index of 15 bytes", "run.zvqidx", Bytes(index.begin(), index.begin() + 15), false, 0},
        {"index of 16 bytes", "run.zvqidx", Bytes(index.begin(), index.begin() + 16), true, 0},
        {"index of 23 bytes", "run.zvqidx", Bytes(index.begin(), index.begin() + 23), true, 0},
        {"index of 31 bytes", "run.zvqidx", Bytes(index.begin(), index.begin() + 31), true, 1},
        {"extension of another run", "run.zvqext", other_time, false, 0},
        {"version 0x01000007", "run.zvqdat", patched(data, 4, 0x01000007), false, 0},
        {"version 0x01000001", "run.zvqdat", patched(data, 4, 0x01000001), true, 3},
        {"version 0x01000000", "run.zvqidx", patched(index, 4, 0x01000000), false, 0},
        {"tile width 31", "run.zvqdat", patched(data, 16, 31), false, 0},
        {"tile height 29", "run.zvqdat", patched(data, 20, 29), false, 0},
        {"record header of 4097 bytes", "run.zvqdat", patched(data, 24, 4097), false, 0},
        {"index magic", "run.zvqidx", patched(index, 0, 0x49767251 ^ 0x20), false, 0},
        {"data header cut short", "run.zvqdat", Bytes(data.begin(), data.begin() + 60), false, 0},
    };
    for (const Case &c : cases)
    {
        put_bytes(root + c.file, c.bytes);
        CQrvsLogReader reader;
        EXPECT_EQ(open(reader), c.opens) << c.name;
        if (c.opens)
        {
            EXPECT_EQ(reader.RecordCount(), c.records) << c.name;
        }
        // Closed before the files are rewritten, also after a refused open, so the reader holds no
        // file of the damaged set.
        reader.Close();
        put_bytes(root + "run.zvqidx", index);
        put_bytes(root + "run.zvqdat", data);
        put_bytes(root + "run.zvqext", extension);
    }

    // Without the extension file a set whose extension is foreign still opens.
    put_bytes(root + "run.zvqext", other_time);
    CQrvsLogReader reader;
    EXPECT_TRUE(open(reader, false));
    EXPECT_FALSE(open(reader, true));
    int error = 0;
    EXPECT_FALSE(reader.Open(ORVA::pathname(pvx_test::wide(root + "none").c_str()), false, error));
    EXPECT_EQ(error, ENOENT);
}

TEST_F(QrvsLogSet, SeekingOutsideTheIndexTouchesNoFile)
{
    const std::vector<Record> records = write_set(4);
    CQrvsLogReader reader;
    ASSERT_TRUE(open(reader));
    // Makes record 1 current, so the checks below can tell an unchanged state from the initial -1.
    expect_record(reader, 1, records[1]);
    const int64_t index_at = reader.File(CQrvsLogFileSet::kIndexFile).Position();
    const int64_t data_at = reader.File(CQrvsLogFileSet::kDataFile).Position();
    // Just below the range, one past the last record (4 here), and far beyond it. The range check
    // has to come before any file moves, and a refused seek keeps the current record.
    for (int64_t n : {int64_t{-1}, reader.RecordCount(), int64_t{1} << 40})
    {
        EXPECT_FALSE(reader.SeekRecord(n)) << n;
        EXPECT_EQ(reader.File(CQrvsLogFileSet::kIndexFile).Position(), index_at);
        EXPECT_EQ(reader.File(CQrvsLogFileSet::kDataFile).Position(), data_at);
        EXPECT_EQ(reader.CurrentRecord(), 1);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(QrvsLogSet, DeclaredRecordHeaderSizes)
{
    // Records written by hand with a header of the declared size, then a 4-byte body.
    for (const uint32_t declared : {76u, 88u, 100u})
    {
        write_set(0);
        Bytes data = file_bytes(root + "run.zvqdat");
        pvx_bytes::PutU32(data.data() + 24, declared);
        // The values 1 to 100 fit a byte and are never 0, so header bytes from the file can be
        // told from zero filling.
        for (uint32_t i = 0; i < declared; ++i)
            data.push_back(static_cast<uint8_t>(i + 1));
        for (uint8_t b : {0xAA, 0xBB, 0xCC, 0xDD})
            data.push_back(b);
        put_bytes(root + "run.zvqdat", data);
        Bytes index = file_bytes(root + "run.zvqidx");
        // Growing from 16 to 24 bytes adds one entry, which is then pointed at offset 76, directly
        // after the data header.
        index.resize(24);
        pvx_bytes::PutI64(index.data() + 16, 76);
        put_bytes(root + "run.zvqidx", index);

        CQrvsLogReader reader;
        ASSERT_TRUE(open(reader)) << declared;
        ASSERT_TRUE(reader.SeekRecord(0));
        uint8_t header[kQrvsRecordHeaderSize];
        // Filled with a pattern so that zeros found after the read must have been put there by the
        // reader.
        std::memset(header, 0x55, sizeof header);
        ASSERT_TRUE(reader.ReadRecordHeader(header)) << declared;
        // A declared size of 76 gives 76 file bytes and then zeros. With 100 the surplus 12 bytes
        // are dropped, and the body check below shows that they are also skipped, since the body
        // must start at 0xAA.
        for (uint32_t i = 0; i < kQrvsRecordHeaderSize; ++i)
            ASSERT_EQ(header[i], i < declared ? i + 1 : 0) << declared << " byte " << i;
        uint8_t body[4];
        ASSERT_TRUE(reader.ReadData(body, 4)) << declared;
        EXPECT_EQ(body[0], 0xAA) << declared;
        EXPECT_EQ(body[3], 0xDD) << declared;
    }
}

TEST_F(QrvsLogSet, HostileRecordOffsetsFailTheRead)
{
    write_set(3);
    Bytes index = file_bytes(root + "run.zvqidx");
    const int64_t data_size = static_cast<int64_t>(file_bytes(root + "run.zvqdat").size());
    // Three bad offsets, one per record: negative, beyond the end of the data, and the largest
    // value. The index itself stays well formed, so the set opens and the fault shows only when a
    // record is used.
    pvx_bytes::PutI64(index.data() + 16, -5);
    pvx_bytes::PutI64(index.data() + 24, data_size + 100);
    pvx_bytes::PutI64(index.data() + 32, INT64_MAX);
    put_bytes(root + "run.zvqidx", index);

    CQrvsLogReader reader;
    ASSERT_TRUE(open(reader));
    EXPECT_FALSE(reader.SeekRecord(0));
    EXPECT_TRUE(reader.File(CQrvsLogFileSet::kDataFile).Flags() & CQrvsLogFile::kError);
    uint8_t header[kQrvsRecordHeaderSize];
    // Seeking past the end of a file is allowed, so this seek succeeds and the header read comes
    // up short. It also shows that the failed seek to record 0 does not block later ones.
    ASSERT_TRUE(reader.SeekRecord(1));
    EXPECT_FALSE(reader.ReadRecordHeader(header));
    EXPECT_TRUE(reader.File(CQrvsLogFileSet::kDataFile).Flags() & CQrvsLogFile::kShort);
    EXPECT_FALSE(reader.SeekRecord(2));
    const std::vector<std::string> lines = log();
    // Only the two refused seeks are logged; the short read sets its flag without a line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error: pluvix log file: setpos error: Invalid argument");
    // rfind with position 0 matches only at the start of the line, so just the prefix is fixed and
    // the system's error text may vary.
    EXPECT_EQ(lines[1].rfind("Error: pluvix log file: setpos error: ", 0), 0u) << lines[1];
}

TEST_F(QrvsLogSet, CreationReplacesAnOldSetAndRemovesOnClose)
{
    // Five records first and two later: a count of 2 proves that nothing of the older index
    // survived.
    write_set(5);
    pvx_test::write_file(root + "run.zvbidx", "left over");
    std::vector<Record> records = write_set(2);
    CQrvsLogReader reader;
    ASSERT_TRUE(open(reader));
    EXPECT_EQ(reader.RecordCount(), 2);
    reader.Close();

    // Exclusive creation: a file that appears in the way fails with 17.
    {
        pvx_test::write_file(root + "other.zvqdat", "");
        CQrvsLogWriter writer;
        int error = 0;
        EXPECT_FALSE(
            writer.CreateFiles(ORVA::pathname(pvx_test::wide(root + "other").c_str()), false, error));
        EXPECT_EQ(error, 17);
    }

    CQrvsLogWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.Create(base, description, false, error));
    // The flag works for one Close only. The check below that it is off again matters because the
    // same writer then creates the display set, whose files must stay.
    writer.SetRemoveOnClose(true);
    EXPECT_TRUE(writer.Close());
    for (const char *suffix : {".zvqidx", ".zvqdat", ".zvqext"})
        EXPECT_FALSE(present(root + "run" + suffix)) << suffix;
    EXPECT_FALSE(writer.RemoveOnClose());

    // The display set: index and data only, the same headers.
    ASSERT_TRUE(writer.Create(base, description, true, error));
    QrvsRecordHeader frame;
    frame.points = 2;
    frame.frameKind = 1;
    // A frame without a body, so the data file ends right after the record header: 76 + 88 bytes.
    ASSERT_TRUE(writer.BeginRecord() && writer.WriteRecordHeader(frame) && writer.EndRecord());
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(present(root + "run.zvbidx"));
    EXPECT_TRUE(present(root + "run.zvbdat"));
    EXPECT_FALSE(present(root + "run.zvbext"));
    const Bytes index = file_bytes(root + "run.zvbidx");
    const Bytes data = file_bytes(root + "run.zvbdat");
    ASSERT_EQ(index.size(), 24u);
    // The literals contain zero bytes, so the length of 8 is given and memcmp is used; a string
    // comparison would stop at the first zero.
    EXPECT_EQ(std::memcmp(index.data(), "QrvI\x06\x00\x00\x01", 8), 0);
    EXPECT_EQ(std::memcmp(data.data(), "QrvD\x06\x00\x00\x01", 8), 0);
    EXPECT_EQ(pvx_bytes::GetI64(data.data() + 8), pvx_bytes::GetI64(index.data() + 8));
    EXPECT_EQ(data.size(), 76u + 88u);
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 76 + 28), 2u);
    EXPECT_EQ(pvx_bytes::GetU32(data.data() + 76 + 64), 1u);
    // The one line comes from the exclusive creation; replacing old files and removing a set on
    // close log nothing.
    EXPECT_EQ(log(), std::vector<std::string>{"Error: Open " + root + "other.zvqdat failed: File exists"});
}

TEST_F(QrvsLogSet, ASetBeingWrittenElsewhereIsNotReplaced)
{
    // Two pipes set the order: the child reports through from_child that its set exists, then
    // waits on to_child and keeps its writer open until the parent has made its checks.
    int to_child[2], from_child[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: a normal return would run the rest of the test and the
    // fixture's destructors in the copy, and delete the scratch folder that the parent still uses.
    if (child == 0)
    {
        CQrvsLogWriter writer;
        int error = 0;
        const char ok = writer.Create(base, description, false, error) ? 'y' : 'n';
        (void)!::write(from_child[1], &ok, 1);
        char go;
        (void)!::read(to_child[0], &go, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has answered, so the parent's attempt cannot come before the child's
    // files exist.
    ASSERT_EQ(::read(from_child[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    CQrvsLogWriter writer;
    int error = 0;
    EXPECT_FALSE(writer.Create(base, description, false, error));
    EXPECT_EQ(error, 17);
    const std::string path = pvx_test::utf8(base.c_str());
    const std::string text = pvx_test::utf8(PvxSystemErrorText(32).GetString());
    // Each of the three deletions is refused with a warning, then the exclusive creation stops at
    // the index, the first file, so there is a single open error.
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Warning: Delete " + path + ".zvqidx failed: " + text,
                         "Warning: Delete " + path + ".zvqdat failed: " + text,
                         "Warning: Delete " + path + ".zvqext failed: " + text,
                         "Error: Open " + path + ".zvqidx failed: File exists",
                     }));
    // The other writer's files are untouched.
    EXPECT_EQ(file_bytes(root + "run.zvqidx").size(), 16u);

    ASSERT_EQ(::write(to_child[1], "x", 1), 1);
    int status = 0;
    // Waiting for the child's end makes sure its files are released before the last Create, which
    // also shows that a writer can be used again after a failed one.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
        ::close(fd);
    EXPECT_TRUE(writer.Create(base, description, false, error));
}

TEST_F(QrvsLogSet, ReadersOpeningWhileTheSetIsWrittenSeeWholeRecords)
{
    CQrvsLogWriter writer;
    int error = 0;
    ASSERT_TRUE(writer.Create(base, description, false, error));
    std::vector<Record> records;
    // The product for the body size is unsigned and wraps modulo 2^32, which scatters the sizes
    // over 0 to 2999: 0, 2761, 226 for the first three records.
    for (int n = 0; n < 600; ++n)
    {
        // Sizes around the index's and the data buffer's own block sizes.
        records.push_back(make_record(n, static_cast<size_t>((n * 2654435761u) % 3000)));
        ASSERT_TRUE(write_record(writer, records.back()));
        // The index as the no-buffering option keeps it for most records, with its own buffering
        // for the others.
        if (n % 4 != 0)
        {
            ASSERT_TRUE(writer.File(CQrvsLogFileSet::kIndexFile).Flush());
        }
        CQrvsLogReader reader;
        ASSERT_TRUE(open(reader)) << n;
        // The index may lag behind the writer while entries are still buffered, so fewer records
        // are fine. Whatever it lists must be complete in the data file, although only the index
        // was flushed here.
        ASSERT_LE(reader.RecordCount(), n + 1);
        for (int64_t i = 0; i < reader.RecordCount(); ++i)
        {
            expect_record(reader, i, records[static_cast<size_t>(i)]);
            // Without this return one bad record would be reported again by each later reader, as
            // every round reads the set from its start.
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }
    EXPECT_TRUE(writer.Close());
}
} // namespace

TEST(QrvsElapsed, RecordTimesFarFromTheStartWrapInsteadOfOverflowing)
{
    // Signed overflow is undefined in C++, so a plain signed subtraction could not promise the
    // results expected at these limits.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(QrvsElapsedMs(90000, 30000), 60000);
    EXPECT_EQ(QrvsElapsedMs(30000, 90000), -60000);
    // One below the minimum comes out as the maximum, and in the next check one above the maximum
    // as the minimum.
    EXPECT_EQ(QrvsElapsedMs(kMin, 1), kMax);
    EXPECT_EQ(QrvsElapsedMs(kMax, -1), kMin);
}
