/*
 * Tests the archive writer CZip and the reader CUnzip, both against each other and against the
 * command-line tools zip and unzip. Entries go in through add and add_folder, the writer is
 * closed, and only then are the bytes read back, through CUnzip and in places through
 * find_central, which reads the directory records without the reader's help. The fixture gives its
 * tests a scratch folder, where files are written and shell commands run. Several tests change
 * single bytes or size fields of a good archive and expect extraction to fail. Opening, adding,
 * closing and reading out of order must return false without spoiling the work that follows.
 */
#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/pathname.h>
#include <orva/systime.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace files_test;
using ORVA::CStringA;
using ORVA::CUnzip;
using ORVA::CZip;
using ORVA::UnzipEntry;
using ORVA::xbuffer;
using ORVA::ZipFileAttribute;

namespace
{
// The bytes go through unsigned char because plain char may be signed, and a byte such as 0x80
// would then spread ones over the upper bits. The bytes 21 00 80 81 give 0x81800021.
uint32_t le32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// The inverse of le32: the lowest byte goes first, so 5 becomes 05 00 00 00. The caller must have
// four writable bytes at p.
void put_le32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(v >> (8 * i));
}

// The central-directory record of the named entry, read from the archive's bytes.
struct central_record
{
    size_t offset = 0; // of the record in the archive
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t external = 0;
    uint16_t dos_time = 0, dos_date = 0;
};

// Searches for the record signature instead of following the end record, so it also works on bytes
// the reader would refuse. A chance signature inside entry data is passed over unless the name at
// its place matches as well. Without a match, out keeps its old content.
bool find_central(const std::string &archive, const std::string &name, central_record &out)
{
    for (size_t at = archive.find("PK\1\2"); at != std::string::npos; at = archive.find("PK\1\2", at + 4))
    {
        // The fixed part of a record is 46 bytes long. This check keeps the field reads below
        // inside the archive and keeps the start position of compare valid.
        if (at + 46 > archive.size())
            return false;
        const char *r = archive.data() + at;
        const auto u16 = [&](size_t off)
        {
            return static_cast<uint16_t>(static_cast<unsigned char>(r[off]) |
                                         static_cast<unsigned char>(r[off + 1]) << 8);
        };
        // The name follows the fixed part directly, and its length is stored at offset 28.
        if (archive.compare(at + 46, u16(28), name) == 0 && u16(28) == name.size())
        {
            // The values follow the order of the struct's fields, not that of the record, where
            // time (12) and date (14) come before the external attributes (38).
            out = {at, u16(8), u16(10), le32(r + 38), u16(12), u16(14)};
            return true;
        }
    }
    return false;
}

std::string archive_bytes(const xbuffer &b)
{
    return std::string(b.cdata(), b.size());
}

ZipFileAttribute attribute_at(uint32_t attributes, int64_t unix_seconds)
{
    return {attributes, platform::make_file_time(platform::file_time_from_unix(unix_seconds, 0))};
}

// The fields count as UTC because timegm ignores the machine's time zone, so the tests get the
// same seconds everywhere. The struct counts years from 1900 and months from 0: June 2020 is
// stored as 120 and 5.
int64_t unix_time(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

// GoogleTest builds a new fixture object for each test, so the tests share no files and may reuse
// names such as locked.zip.
class ZipArchives : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no path is ever built from an
    // empty folder name.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }
    std::wstring wat(const std::string &name) const { return wide(at(name)); }
    // Returns the status of std::system, which is 0 only when both the cd and the command succeed.
    // The tests therefore compare with 0 or not 0 and never with a particular exit code.
    int shell(const std::string &command) const
    {
        return std::system(("cd " + scratch.path() + " && " + command).c_str());
    }

    platform_test::scratch_folder scratch;
};

TEST(ZipNames, EntryNamesTakeTheStoredForm)
{
    // Backslashes turn into slashes, repeated separators collapse, and those at either end are
    // dropped; a folder then gets one slash at its end. A name with nothing left is refused. The
    // bytes 95 5C stay together with code pages 932 and 0, while under 1252 the 5C is a separator
    // of its own and is dropped from the end.
    const struct
    {
        const char *text;
        bool folder;
        int32_t code_page;
        const char *expected; // null: refused
    } cases[] = {
        {"\\a\\\\b\\", false, 0, "a/b"},
        {"\\a\\\\b\\", true, 0, "a/b/"},
        {"a/b", true, 0, "a/b/"},
        {"//\\", false, 0, nullptr},
        {"/\\/", true, 0, nullptr},
        {"", false, 0, nullptr},
        {nullptr, false, 0, nullptr},
        // The trail byte 0x5C of a CP932 character is no separator.
        {"\x95\x5C\\x", false, 932, "\x95\x5C/x"},
        {"\x95\x5C", false, 0, "\x95\x5C"},
        {"\x95\x5C", false, 1252, "\x95"},
    };
    for (const auto &c : cases)
    {
        CStringA out;
        const bool made = CZip::make_entry_name(c.text, out, c.folder, c.code_page);
        EXPECT_EQ(made, c.expected != nullptr) << (c.text ? c.text : "(null)");
        if (c.expected != nullptr)
        {
            EXPECT_STREQ(out, c.expected);
        }
    }
}

TEST(ZipNames, SafeEntryNamesStayBelowTheirFolder)
{
    // Two dots count only when they form a whole path component, so "..x" and "a.." pass. In the
    // CP932 name the 5C belongs to the character before the dots, so no component ".." arises.
    for (const char *name : {"a", "a/b.png", "files/..x/y", "a..", "\x95\x5C..", "./a"})
        EXPECT_TRUE(CUnzip::is_safe_entry_name(name, 932)) << name;
    // Refused are the empty name, a separator of either kind at the start, a drive letter, and a
    // ".." component anywhere. "a/.." is refused although it would lead no higher than the folder
    // itself.
    for (const char *name :
         {"", "/etc/passwd", "\\x", "C:x", "c:\\x", "..", "../a", "a/../../b", "a\\..\\b", "a/.."})
        EXPECT_FALSE(CUnzip::is_safe_entry_name(name, 932)) << name;
}

TEST_F(ZipArchives, MemoryArchiveRoundTrip)
{
    // The long run of one letter makes the entry compress well, which the comparison of compressed
    // and uncompressed size relies on.
    const std::string text = "The quick brown fox jumps over the lazy dog. " + std::string(70000, 'z');
    xbuffer archive;
    {
        CZip zip;
        ASSERT_TRUE(zip.create(archive));
        // A second create on an open archive must fail and leave the first one usable, since the
        // calls below go on adding to it.
        EXPECT_FALSE(zip.create(archive));
        // 0x21 is the DOS archive bit 0x20 with the read-only bit 0x01.
        const ZipFileAttribute stamp = attribute_at(0x21, unix_time(2020, 6, 15, 3, 4, 6));
        ASSERT_TRUE(zip.add("\\docs\\Read Me.txt", text.data(), text.size(), &stamp));
        ASSERT_TRUE(zip.add_folder("docs\\images"));
        ASSERT_TRUE(zip.add("secret.bin", "hidden", 6));
        // The name consists of separators only and shrinks to nothing. The refusal must not harm
        // the archive, which still closes properly.
        EXPECT_FALSE(zip.add("//", "x", 1));
        ASSERT_TRUE(zip.close());
        EXPECT_FALSE(zip.close());
    }
    const std::string bytes = archive_bytes(archive);
    central_record folder;
    ASSERT_TRUE(find_central(bytes, "docs/images/", folder));
    EXPECT_EQ(folder.method, 0);
    // The upper half is a Unix mode: 0x4000 for a directory and 0x180 for owner read and write.
    // The lower half holds the DOS directory bit 0x10.
    EXPECT_EQ(folder.external, 0x41800010u);
    central_record plain;
    ASSERT_TRUE(find_central(bytes, "secret.bin", plain));
    EXPECT_EQ(plain.external, 0x81800020u);
    // Without a record the time is 1980-01-01 00:00:00.
    EXPECT_EQ(plain.dos_date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(plain.dos_time, 0);

    CUnzip unzip;
    ASSERT_TRUE(unzip.open(archive));
    EXPECT_FALSE(unzip.open(archive));
    UnzipEntry entry;
    ASSERT_TRUE(unzip.get_first_item(entry));
    EXPECT_STREQ(entry.name, "docs/Read Me.txt");
    EXPECT_EQ(entry.attributes, 0x21u);
    EXPECT_EQ(entry.uncompressed_size, text.size());
    EXPECT_LT(entry.compressed_size, text.size());
    xbuffer out;
    ASSERT_TRUE(unzip.extract(entry, out));
    EXPECT_EQ(archive_bytes(out), text);
    ASSERT_TRUE(unzip.get_next_item(entry));
    EXPECT_STREQ(entry.name, "docs/images/");
    // The reader returns the DOS part only: the record holds 0x41800010, and the mode in its upper
    // half is left out.
    EXPECT_EQ(entry.attributes, 0x10u);
    ASSERT_TRUE(unzip.get_next_item(entry));
    EXPECT_STREQ(entry.name, "secret.bin");
    EXPECT_EQ(entry.time.wYear, 1980);
    EXPECT_EQ(entry.time.wMonth, 1);
    EXPECT_EQ(entry.time.wDay, 1);
    // The buffer still holds the 70045 bytes of the first entry. Extraction must replace them, not
    // append to them.
    ASSERT_TRUE(unzip.extract(entry, out));
    EXPECT_EQ(archive_bytes(out), "hidden");
    EXPECT_FALSE(unzip.get_next_item(entry));

    // The lookup works although the walk has already run past the last entry. The last argument
    // makes it ignore case.
    ASSERT_TRUE(unzip.find_item("DOCS/read me.TXT", entry, true));
    EXPECT_STREQ(entry.name, "docs/Read Me.txt");
    EXPECT_FALSE(unzip.find_item("DOCS/read me.TXT", entry, false));
    // The failed lookup just before must leave the entry usable, because this call still extracts
    // the item found earlier.
    ASSERT_TRUE(unzip.extract(entry, ORVA::pathname(wat("read-me.txt").c_str())));
    EXPECT_EQ(read_file(at("read-me.txt")), text);
    EXPECT_TRUE(unzip.close());
    EXPECT_FALSE(unzip.close());
}

TEST_F(ZipArchives, EntryTimesAreLocalStandardTimeWithinTheZipRange)
{
    // The zone is a process-wide setting, so it is put back once the archive is closed. The
    // reading half then shows that the local time was fixed when the entries were written.
    const ORVA::milliseconds saved = ORVA::systime::g_timezone;
    // The zone is subtracted from UTC: 03:04:06 minus -9 hours gives 12:04:06, the time expected
    // below.
    ORVA::systime::g_timezone = ORVA::hours(-9); // nine hours east of Greenwich
    xbuffer archive;
    CZip zip;
    ASSERT_TRUE(zip.create(archive));
    // The seconds are even because a zip time counts in steps of two; an odd value would not come
    // back unchanged.
    const ZipFileAttribute times[] = {attribute_at(0x20, unix_time(2020, 6, 15, 3, 4, 6)),
                                      attribute_at(0x20, unix_time(1975, 5, 1, 0, 0, 0)),
                                      attribute_at(0x20, unix_time(2050, 5, 1, 0, 0, 0)),
                                      ZipFileAttribute{0x20, {0, 0}}};
    const char *names[] = {"in-range", "1975", "2050", "none"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(zip.add(names[i], "x", 1, &times[i]));
    ASSERT_TRUE(zip.close());
    ORVA::systime::g_timezone = saved;

    CUnzip unzip;
    ASSERT_TRUE(unzip.open(archive));
    UnzipEntry entry;
    ASSERT_TRUE(unzip.find_item("in-range", entry, false));
    // The third field is the day of the week. The reader leaves it 0 although that day was a
    // Monday, and the byte comparison depends on this.
    const platform::SYSTEMTIME expected{2020, 6, 0, 15, 12, 4, 6, 0};
    EXPECT_EQ(std::memcmp(&entry.time, &expected, sizeof expected), 0);
    for (const char *name : {"1975", "2050", "none"})
    {
        // Times on both sides of the range, and the zero file time, end up at the start of 1980.
        // The year 2050 is not moved to the latest time instead.
        ASSERT_TRUE(unzip.find_item(name, entry, false));
        const platform::SYSTEMTIME start{1980, 1, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(&entry.time, &start, sizeof start), 0) << name;
    }
}

TEST_F(ZipArchives, FilesKeepTheirPermissionsAndPassUnzip)
{
    write_file(at("ro.txt"), "read only\n");
    write_file(at("rw.txt"), std::string(10000, 'w'));
    ASSERT_EQ(::chmod(at("ro.txt").c_str(), 0444), 0);
    // Last written before and after what an entry time can hold.
    const struct
    {
        const char *name;
        int64_t written;
    } out_of_range[] = {{"1975.txt", unix_time(1975, 5, 1, 12, 0, 0)},
                        {"2050.txt", unix_time(2050, 5, 1, 12, 0, 0)}};
    for (const auto &f : out_of_range)
    {
        // The content must be written before the time is set, since writing a file updates its
        // modification time.
        write_file(at(f.name), f.name);
        // The two values are the access time and the modification time, in that order.
        const timespec times[2] = {{f.written, 0}, {f.written, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(f.name).c_str(), times, 0), 0) << f.name;
    }
    {
        CZip zip;
        // Nothing has been created yet, so add has no archive to write to and must fail.
        EXPECT_FALSE(zip.add("x", wat("rw.txt").c_str()));
        ASSERT_TRUE(zip.create(wat("kernel.zip").c_str()));
        ASSERT_TRUE(zip.add("ro.txt", wat("ro.txt").c_str()));
        ASSERT_TRUE(zip.add("sub\\rw.txt", ORVA::pathname(wat("rw.txt").c_str())));
        // A source file that does not exist makes this one add fail; the archive stays open for
        // the entries after it.
        EXPECT_FALSE(zip.add("gone.txt", wat("gone.txt").c_str()));
        // The folder is added after a file inside it, so the writer must not require parents to
        // come first.
        ASSERT_TRUE(zip.add_folder("sub"));
        for (const auto &f : out_of_range)
            ASSERT_TRUE(zip.add(f.name, wat(f.name).c_str())) << f.name;
        ASSERT_TRUE(zip.close());
    }
    // The bytes are read after close because the central directory, which find_central needs,
    // stands behind the entry data.
    const std::string bytes = read_file(at("kernel.zip"));
    for (const auto &f : out_of_range)
    {
        central_record record;
        ASSERT_TRUE(find_central(bytes, f.name, record)) << f.name;
        EXPECT_EQ(record.dos_date, (0 << 9) | (1 << 5) | 1) << f.name; // 1980-01-01
        EXPECT_EQ(record.dos_time, 0) << f.name;
    }
    central_record ro, rw;
    ASSERT_TRUE(find_central(bytes, "ro.txt", ro));
    ASSERT_TRUE(find_central(bytes, "sub/rw.txt", rw));
    // Of the mode 0444 only the owner's bit remains: 0x8000 with 0x100 gives 0x8100. The missing
    // write permission also sets the DOS read-only bit, so 0x20 becomes 0x21.
    EXPECT_EQ(ro.external, 0x81000021u); // regular file, owner read only
    EXPECT_EQ(rw.external, 0x81800020u); // regular file, owner read and write
    EXPECT_EQ(shell("unzip -tqq kernel.zip"), 0);
    EXPECT_EQ(shell("unzip -qq kernel.zip -d out"), 0);
    EXPECT_EQ(read_file(at("out/sub/rw.txt")), std::string(10000, 'w'));
    EXPECT_EQ(read_file(at("out/ro.txt")), "read only\n");
}

TEST_F(ZipArchives, ArchivesOfTheZipToolReadBack)
{
    write_file(at("a.txt"), "alpha\n");
    ASSERT_EQ(::mkdir(at("d").c_str(), 0755), 0);
    write_file(at("d/b.txt"), std::string(5000, 'b'));
    // The recursive call also stores an entry "d/" for the folder. The locked archive names its
    // files one by one, with a.txt first, and the byte offset computed below depends on that
    // order.
    ASSERT_EQ(shell("zip -qr plain.zip a.txt d && zip -q -P pw locked.zip a.txt d/b.txt"), 0);

    CUnzip plain;
    ASSERT_TRUE(plain.open(ORVA::pathname(wat("plain.zip").c_str())));
    UnzipEntry entry;
    ASSERT_TRUE(plain.find_item("d/", entry, false));
    EXPECT_EQ(entry.attributes & 0x10, 0x10u);
    ASSERT_TRUE(plain.find_item("d/b.txt", entry, false));
    xbuffer out;
    ASSERT_TRUE(plain.extract(entry, out));
    EXPECT_EQ(archive_bytes(out), std::string(5000, 'b'));

    // The tool's encrypted entries carry their CRC after the data, so the header's check byte is
    // the time's; a.txt is stored, d/b.txt deflated.
    CUnzip locked;
    ASSERT_TRUE(locked.open(wat("locked.zip").c_str()));
    ASSERT_TRUE(locked.find_item("a.txt", entry, false));
    EXPECT_FALSE(locked.extract(entry, out));
    // Differs from the right password only in case, so passwords must be compared exactly.
    EXPECT_FALSE(locked.extract(entry, out, "pW"));
    ASSERT_TRUE(locked.extract(entry, out, "pw"));
    EXPECT_EQ(archive_bytes(out), "alpha\n");
    // A changed byte of the stored a.txt decrypts to a wrong byte that only the CRC reveals.
    std::string damaged = read_file(at("locked.zip"));
    const auto u16 = [&](size_t at)
    { return static_cast<unsigned char>(damaged[at]) | static_cast<unsigned char>(damaged[at + 1]) << 8; };
    // Skips the first local header (30 bytes), its name and extra field, whose lengths are at 26
    // and 28, and the 12-byte encryption header. The third data byte is then hit, the "p" of
    // "alpha".
    damaged[30 + u16(26) + u16(28) + 12 + 2] ^= 0x01;
    CUnzip changed;
    ASSERT_TRUE(changed.open(damaged.data(), damaged.size()));
    ASSERT_TRUE(changed.find_item("a.txt", entry, false));
    EXPECT_FALSE(changed.extract(entry, out, "pw"));
    EXPECT_FALSE(changed.extract(entry, ORVA::pathname(wat("a-out.txt").c_str()), "pw"));
    // The reader of the undamaged archive is still open, and its earlier failed extractions must
    // not affect this entry.
    ASSERT_TRUE(locked.find_item("d/b.txt", entry, false));
    EXPECT_FALSE(locked.extract(entry, ORVA::pathname(wat("b-out.txt").c_str()), "wrong"));
    // Writes to the same path as the failed attempt. The exact comparison below shows that nothing
    // of that attempt remains in the file.
    ASSERT_TRUE(locked.extract(entry, ORVA::pathname(wat("b-out.txt").c_str()), "pw"));
    EXPECT_EQ(read_file(at("b-out.txt")), std::string(5000, 'b'));
}

TEST_F(ZipArchives, Utf8NamesCarryTheirFlagBothWays)
{
    // Written with the UTF-8 code page: the flag 0x800 on the name beyond ASCII only.
    xbuffer archive;
    {
        // 65001 is the code page number of UTF-8.
        CZip zip(65001);
        ASSERT_TRUE(zip.create(archive));
        ASSERT_TRUE(zip.add("files/\xe7\x94\xbb\xe5\x83\x8f.png", "x", 1));
        ASSERT_TRUE(zip.add("plain.txt", "y", 1));
        ASSERT_TRUE(zip.close());
    }
    CUnzip reader;
    ASSERT_TRUE(reader.open(archive));
    UnzipEntry entry{};
    ASSERT_TRUE(reader.get_first_item(entry));
    EXPECT_STREQ(entry.name, "files/\xe7\x94\xbb\xe5\x83\x8f.png");
    EXPECT_TRUE(entry.utf8_name);
    ASSERT_TRUE(reader.get_next_item(entry));
    EXPECT_FALSE(entry.utf8_name);
    // The local header of the first entry holds the flag as well (bytes 6 and 7).
    const std::string bytes = archive_bytes(archive);
    ASSERT_GT(bytes.size(), 8u);
    // The flags are stored low byte first, so 0x800 appears as bit 0x08 of byte 7.
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]) & 0x08, 0x08);
}

// Text that deflates into several output blocks and is written in several pieces.
std::string mixed_text()
{
    std::string text;
    // A fixed seed gives the same text in each run, so a failure can be repeated.
    uint32_t noise = 12345;
    for (int i = 0; i < 150000; ++i)
    {
        noise = noise * 1103515245u + 12345u;
        // Each third character is the top byte of the generator and hardly compresses; the others
        // are letters that follow a pattern. The 50000 noise bytes keep the deflated data large,
        // while the letters still give it something to shorten.
        text += i % 3 == 0 ? static_cast<char>(noise >> 24) : static_cast<char>('a' + i % 26);
    }
    return text;
}

TEST_F(ZipArchives, EncryptedEntriesNeedTheirPassword)
{
    const std::string text = mixed_text();
    const ZipFileAttribute stamp = attribute_at(0x20, unix_time(2021, 3, 4, 5, 6, 8));
    // A failed ASSERT leaves only this lambda, not the test around it; the checks that follow
    // would then run on an incomplete archive.
    const auto fill = [&](CZip &zip)
    {
        ASSERT_TRUE(zip.add("locked.txt", text.data(), text.size(), &stamp, "pw"));
        // An encrypted entry without content still carries an encryption header, so the case of
        // zero data bytes needs its own check.
        ASSERT_TRUE(zip.add("empty.bin", "", 0, nullptr, "pw"));
        ASSERT_TRUE(zip.add("plain.txt", "open", 4));
        ASSERT_TRUE(zip.close());
    };
    xbuffer archive;
    {
        CZip zip;
        ASSERT_TRUE(zip.create(archive));
        fill(zip);
    }
    {
        CZip zip;
        ASSERT_TRUE(zip.create(wat("locked.zip").c_str()));
        fill(zip);
    }
    const std::string bytes = archive_bytes(archive);
    // The archive made in memory is put on disk so that the unzip tool can test it like the one
    // written straight to a file.
    write_file(at("memory.zip"), bytes);
    central_record record;
    ASSERT_TRUE(find_central(bytes, "locked.txt", record));
    // Bit 0 of the flags marks an encrypted entry, and method 8 is deflate.
    EXPECT_EQ(record.flags & 1, 1);
    EXPECT_EQ(record.method, 8);
    EXPECT_EQ(record.external, 0x81800020u);
    ASSERT_TRUE(find_central(bytes, "plain.txt", record));
    EXPECT_EQ(record.flags & 1, 0);

    for (const char *name : {"memory.zip", "locked.zip"})
    {
        const std::string zip = name;
        EXPECT_EQ(shell("unzip -tqq -P pw " + zip), 0) << name;
        // Names the one entry to test, so that the result depends on an encrypted entry with
        // content and not on the open one.
        EXPECT_NE(shell("unzip -tqq -P wrong " + zip + " locked.txt >/dev/null 2>&1"), 0) << name;
        EXPECT_EQ(shell("unzip -p -P pw " + zip + " locked.txt > out-" + zip + ".txt"), 0) << name;
        EXPECT_EQ(read_file(at("out-" + zip + ".txt")), text) << name;
    }

    CUnzip unzip;
    ASSERT_TRUE(unzip.open(archive));
    UnzipEntry entry;
    ASSERT_TRUE(unzip.find_item("locked.txt", entry, false));
    EXPECT_EQ(entry.uncompressed_size, text.size());
    xbuffer out;
    // A wrong password fails at the header's check byte or, when that matches by chance, at the
    // data or its CRC.
    for (const char *wrong : {static_cast<const char *>(nullptr), "", "pW", "pw ", "p", "wrong", "secret"})
    {
        // Null stands for no password and is tried beside the empty one. The others are near
        // misses: another case, a trailing space, a missing letter.
        EXPECT_FALSE(unzip.extract(entry, out, wrong)) << (wrong ? wrong : "(none)");
        EXPECT_FALSE(unzip.extract(entry, ORVA::pathname(wat("wrong.txt").c_str()), wrong))
            << (wrong ? wrong : "(none)");
    }
    ASSERT_TRUE(unzip.extract(entry, out, "pw"));
    // Compares inside EXPECT_TRUE so that a failure does not print 150000 characters, many of them
    // unprintable.
    EXPECT_TRUE(archive_bytes(out) == text);
    ASSERT_TRUE(unzip.extract(entry, ORVA::pathname(wat("locked-out.txt").c_str()), "pw"));
    EXPECT_TRUE(read_file(at("locked-out.txt")) == text);
    // Continues from the entry that find_item chose; the extractions in between must not move that
    // position.
    ASSERT_TRUE(unzip.get_next_item(entry));
    EXPECT_STREQ(entry.name, "empty.bin");
    ASSERT_TRUE(unzip.extract(entry, out, "pw"));
    EXPECT_EQ(out.size(), 0u);
    // A password does not stand in the way of an entry that has none.
    ASSERT_TRUE(unzip.get_next_item(entry));
    ASSERT_TRUE(unzip.extract(entry, out, "pw"));
    EXPECT_EQ(archive_bytes(out), "open");
    ASSERT_TRUE(unzip.close());

    // One changed byte of encrypted data fails the extraction.
    std::string damaged = bytes;
    // The offset is 30 + 10 + 5000 = 5040, well past the 12-byte encryption header and, given the
    // 50000 noise bytes in the text, well before the end of the data.
    damaged[30 + std::strlen("locked.txt") + 5000] ^= 0x20;
    // The same object is opened again, which works only because it was closed above. The string
    // must outlive the reading, as it does here.
    ASSERT_TRUE(unzip.open(damaged.data(), damaged.size()));
    ASSERT_TRUE(unzip.get_first_item(entry));
    EXPECT_FALSE(unzip.extract(entry, out, "pw"));
}

TEST_F(ZipArchives, CraftedSizesAndNonArchivesFail)
{
    const std::string text = "hello world, hello world, hello world";
    // The text has 37 bytes, so one case declares too few and the others too many. Deflate yields
    // at most about 1032 bytes for each stored byte, which lets the reader rule out 0x40000000
    // from the stored size alone.
    const struct
    {
        uint32_t declared;
        uint16_t method; // 0: as written
        const char *what;
    } cases[] = {
        {5, 0, "stored data longer than the recorded size"},
        {0xC0000000u, 0, "3 GiB"},
        {0x40000000u, 0, "more than the stored bytes can give"},
        {838860810u, 12, "a method the reader does not know"},
        {838860810u, 99, "an AES-marked method"},
        {38, 14, "a method the reader does not know, small"},
    };
    // Plain entries and encrypted ones, whose sizes and CRC are checked outside minizip.
    for (const char *password : {static_cast<const char *>(nullptr), "pw"})
    {
        // Adds the word to each failure message of this pass, since both passes run the same
        // checks.
        SCOPED_TRACE(password != nullptr ? "encrypted" : "plain");
        xbuffer archive;
        {
            CZip zip;
            ASSERT_TRUE(zip.create(archive));
            ASSERT_TRUE(zip.add("t.txt", text.data(), text.size(), nullptr, password));
            ASSERT_TRUE(zip.close());
        }
        const std::string good = archive_bytes(archive);
        central_record record;
        ASSERT_TRUE(find_central(good, "t.txt", record));
        // Each call changes a fresh copy of the good archive, so the cases do not build on each
        // other. Size and method are set in both headers, so that the two agree and the refusal
        // does not come from a mismatch.
        const auto with_size = [&](uint32_t size, uint16_t method)
        {
            std::string bytes = good;
            put_le32(&bytes[record.offset + 24], size); // central directory
            // The fixed offsets 22 and 8 are right because the archive has a single entry, whose
            // local header starts at byte 0.
            put_le32(&bytes[22], size);                 // local header
            if (method != 0)
            {
                // Writing the low byte is enough: the methods used are below 256, and the high
                // byte of the original method 8 is already zero.
                bytes[record.offset + 10] = static_cast<char>(method);
                bytes[8] = static_cast<char>(method);
            }
            return bytes;
        };
        for (const auto &c : cases)
        {
            const std::string bytes = with_size(c.declared, c.method);
            CUnzip unzip;
            ASSERT_TRUE(unzip.open(bytes.data(), bytes.size())) << c.what;
            UnzipEntry entry;
            // Opening and listing still succeed, and the declared size is reported as recorded;
            // the refusal comes only at extraction.
            ASSERT_TRUE(unzip.get_first_item(entry)) << c.what;
            EXPECT_EQ(entry.uncompressed_size, c.declared);
            xbuffer out;
            EXPECT_FALSE(unzip.extract(entry, out, password)) << c.what;
            // A declared size of 5 is plausible for the stored bytes, so a buffer may be made
            // before the excess shows. The larger sizes must be refused before any memory is
            // taken, which the fresh buffer of each case makes visible.
            if (c.declared > 5)
            {
                EXPECT_FALSE(static_cast<bool>(out)) << c.what << ": nothing is allocated";
                EXPECT_EQ(out.capacity(), 0u) << c.what;
            }
            EXPECT_FALSE(unzip.extract(entry, ORVA::pathname(wat("t.txt").c_str()), password)) << c.what;
        }
        // A good entry is read into a buffer of exactly its size.
        CUnzip unzip;
        ASSERT_TRUE(unzip.open(good.data(), good.size()));
        UnzipEntry entry;
        ASSERT_TRUE(unzip.get_first_item(entry));
        xbuffer out;
        ASSERT_TRUE(unzip.extract(entry, out, password));
        EXPECT_EQ(std::string(out.cdata(), out.size()), text);
        // The capacity must be 37, the recorded size, with no spare room.
        EXPECT_EQ(out.capacity(), text.size());
        // An archive cut before its end record is refused as well.
        EXPECT_FALSE(CUnzip().open(good.data(), good.size() / 2));
    }

    // One object takes all the failing opens in turn, from memory and from files, including a null
    // pointer with a length and an empty path.
    CUnzip unzip;
    const std::string junk = "this is no zip archive at all, just text";
    xbuffer not_zip;
    not_zip.append(junk.data(), junk.size());
    EXPECT_FALSE(unzip.open(not_zip));
    EXPECT_FALSE(unzip.open(xbuffer()));
    EXPECT_FALSE(unzip.open(nullptr, 10));
    EXPECT_FALSE(unzip.open(wat("missing.zip").c_str()));
    EXPECT_FALSE(unzip.open(L""));
    UnzipEntry entry;
    // After the failed opens there is no archive to list. This also shows that none of them left
    // the object half open.
    EXPECT_FALSE(unzip.get_first_item(entry));
}
} // namespace
