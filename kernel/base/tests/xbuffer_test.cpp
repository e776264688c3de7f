/*
 * Tests xbuffer's copy-on-write blocks, its gzip and text conversions, its file access, and
 * binary_resource lookups in the running program. Small helpers turn strings into buffers and back
 * so that contents can be compared whole, while refcount, capacity and the data address show
 * whether a block was shared, reused or replaced. The gzip tests for odd headers and damage build
 * a good member first and then alter copies of it by offset. Tests that touch files run in a
 * fixture with a scratch folder. Several tests also pin down what a failed call leaves behind:
 * load keeps the old bytes, text conversion empties its output.
 */
#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/binary_resource.h>
#include <orva/frame.h>
#include <orva/xbuffer.h>

#include <platform/binary_resources.h>
#include <platform/last_error.h>
#include <platform/string_resources.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace files_test;
using ORVA::binary_resource;
using ORVA::xbuffer;

namespace
{
// The length is passed along, so zero bytes inside the data survive into comparisons.
std::string bytes(const xbuffer &b)
{
    return std::string(b.cdata(), b.size());
}

// The block comes from append and so has room to grow: "abc" gets a capacity of 40, not 3.
xbuffer buffer_of(const std::string &s)
{
    xbuffer b;
    b.append(s.data(), s.size());
    return b;
}

// --- Blocks, sharing and growth -------------------------------------------------------------

TEST(XBuffer, GrowsByDoublingOrByTheHint)
{
    xbuffer b;
    std::vector<size_t> capacities;
    for (int i = 0; i < 600; ++i)
    {
        b.append('x');
        if (capacities.empty() || capacities.back() != b.capacity())
            capacities.push_back(b.capacity());
    }
    // Each step doubles capacity + 40 and takes 40 off again: 0 gives 80 - 40 = 40, then 160 - 40
    // = 120, 320 - 40 = 280 and 640 - 40 = 600. The 600th byte just fits, so no fifth block
    // appears.
    EXPECT_EQ(capacities, (std::vector<size_t>{40, 120, 280, 600}));

    xbuffer exact(1000, 1);
    EXPECT_EQ(exact.size(), 1000u);
    EXPECT_EQ(exact.capacity(), 1000u);
    EXPECT_EQ(xbuffer(1000, 24).capacity(), 1024u);
    // From a private block: (10 + 40) doubled until 11 + 40 fits, less 40.
    exact.resize(10);
    EXPECT_EQ(exact.capacity(), 1000u);
    xbuffer small(10, 1);
    // 10 + 40 = 50 is below the 51 needed; one doubling gives 100, and 100 - 40 leaves 60.
    small.resize(11);
    EXPECT_EQ(small.capacity(), 60u);
}

TEST(XBuffer, SizesAtTheLimitGoToTheOutOfMemoryHandler)
{
    xbuffer b = buffer_of("abc");
    EXPECT_THROW(b.resize(0x7FFFFFDE), std::bad_alloc);
    EXPECT_THROW(b.reserve(size_t(1) << 40), std::bad_alloc);
    // 3 + SIZE_MAX wraps round to 2, which would look like a size that fits, so the overflow has
    // to be caught before the sum is used.
    EXPECT_THROW(b.append(b.cdata(), SIZE_MAX), std::bad_alloc);
    EXPECT_EQ(bytes(b), "abc");
}

TEST(XBuffer, CopiesShareTheBlockUntilOneIsWritten)
{
    const xbuffer a = buffer_of("abc");
    xbuffer b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.refcount(), 2);

    // Reading never unshares.
    const xbuffer &cb = b;
    EXPECT_EQ(cb.data()[1], 'b');
    EXPECT_EQ(cb[2], 'c');
    EXPECT_TRUE(a == b);

    // The non-const data() can be written through, so it unshares first. b's new block is cut to
    // its 3 bytes, without the spare room in a's.
    b.data()[0] = 'X';
    EXPECT_EQ(bytes(a), "abc");
    EXPECT_EQ(bytes(b), "Xbc");
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.refcount(), 1);
    EXPECT_EQ(b.refcount(), 1);
    EXPECT_EQ(b.capacity(), 3u);

    xbuffer c(a);
    c[1] = 'Y';
    EXPECT_EQ(bytes(a), "abc");
    EXPECT_EQ(bytes(c), "aYc");

    xbuffer d;
    d = a;
    // Assigning the same block again must leave the count at 2; a reference taken but not released
    // would keep the block alive for good.
    d = a;
    EXPECT_EQ(a.refcount(), 2);
    xbuffer moved(std::move(d));
    EXPECT_FALSE(d);
    EXPECT_EQ(a.refcount(), 2);
    swap(moved, c);
    EXPECT_EQ(bytes(moved), "aYc");
    EXPECT_TRUE(c == a);
}

TEST(XBuffer, EmptyBuffersShareOneBlockThatIsNeverCounted)
{
    xbuffer e, f;
    // Conversion to bool asks whether the buffer has a block of its own, not whether it holds
    // bytes, and == compares blocks, not contents. That is why f can be both true and empty()
    // further down.
    EXPECT_FALSE(e);
    EXPECT_TRUE(e == f);
    EXPECT_EQ(e.refcount(), 0);
    EXPECT_EQ(e.capacity(), 0u);
    xbuffer g(e);
    EXPECT_EQ(e.refcount(), 0);

    // A writing access gives an empty buffer a zero-length block of its own.
    f.data();
    EXPECT_TRUE(f);
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.refcount(), 1);

    // resize(0) keeps a private block, but gives a shared one up for the empty block.
    xbuffer p = buffer_of("a");
    const char *block = p.cdata();
    p.resize(0);
    EXPECT_TRUE(p);
    EXPECT_EQ(p.cdata(), block);
    EXPECT_EQ(p.size(), 0u);
    xbuffer s = buffer_of("a");
    const xbuffer t(s);
    s.resize(0);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.refcount(), 0);
    EXPECT_EQ(bytes(t), "a");
    EXPECT_EQ(t.refcount(), 1);
    p.clear();
    EXPECT_FALSE(p);
}

TEST(XBuffer, ReserveKeepsSharedBlocksThatAreLargeEnough)
{
    xbuffer a(10, 1);
    for (int i = 0; i < 10; ++i)
        a[i] = static_cast<char>('0' + i);
    xbuffer b(a);
    // Capacity 10 covers the request, so b stays on the block it shares with a and gets that
    // block's address back.
    EXPECT_EQ(b.reserve(5), a.cdata());
    EXPECT_EQ(a.refcount(), 2);

    b.reserve(100);
    // 10 + 40 = 50 doubles to 100 and then to 200, the first value to hold 100 + 40, and 200 - 40
    // is 160.
    EXPECT_EQ(b.capacity(), 160u);
    EXPECT_EQ(bytes(b), "0123456789");
    EXPECT_EQ(a.refcount(), 1);

    // Bytes beyond the old size read as zeros, also where the block is reused.
    b.resize(4);
    b.resize(10);
    EXPECT_EQ(bytes(b), std::string("0123\0\0\0\0\0\0", 10));
    xbuffer c(a);
    c.resize(12);
    EXPECT_EQ(bytes(c), std::string("0123456789\0\0", 12));
}

TEST(XBuffer, AppendsItsOwnBytesAndCopiesDeeply)
{
    xbuffer a = buffer_of("0123456789");
    std::string expected = "0123456789";
    for (int i = 0; i < 4; ++i)
    {
        // The source lies in the block being grown, so its bytes must be copied before that block
        // is released. Sizes 20 and 40 fit into the first capacity of 40; 80 and 160 force moves
        // to 120 and 280.
        a.append(a.cdata(), a.size());
        expected += expected;
    }
    EXPECT_EQ(bytes(a), expected);

    const char *before = a.cdata();
    // A deep copy makes a new block even when source and target are the same buffer, and it keeps
    // the capacity of 280 although 160 bytes are in use.
    a.deep_copy(a);
    EXPECT_EQ(bytes(a), expected);
    EXPECT_NE(a.cdata(), before);
    EXPECT_EQ(a.capacity(), 280u);

    xbuffer b;
    b.deep_copy(a);
    EXPECT_TRUE(b != a);
    EXPECT_EQ(bytes(b), expected);
    a += 'x';
    a += static_cast<unsigned char>(0xFF);
    EXPECT_EQ(bytes(a), expected + "x\xFF");
}

// --- gzip members ---------------------------------------------------------------------------

// Bytes that compress poorly, made by a linear congruential generator.
std::string noise(size_t n)
{
    // The seed is fixed, so every run gives the same bytes and a test can damage a member at fixed
    // offsets. The top byte of x is used because the low bits of such a generator repeat after
    // short periods.
    std::string s(n, 0);
    uint32_t x = 12345;
    for (char &c : s)
    {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

uint32_t le32(const std::string &s, size_t at)
{
    // Where char is signed, a byte such as 0xF4 would be sign-extended without the unsigned char
    // cast, and its high bits would spoil the bytes above it.
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

std::string member_of(const std::string &data, int level = -1)
{
    xbuffer out;
    // The ASSERT macros return without a value and cannot be used in a function that returns one.
    // A failed deflate is therefore recorded, and the caller goes on with whatever out holds.
    EXPECT_TRUE(buffer_of(data).deflate(out, level));
    return bytes(out);
}

bool inflates_to(const std::string &member, const std::string &data)
{
    xbuffer out;
    // A failed inflate comes back as false instead of being recorded, so callers can expect either
    // result.
    return buffer_of(member).inflate(out) && bytes(out) == data;
}

TEST(XBufferGzip, EmptyDataGiveTheSmallestMember)
{
    xbuffer out;
    ASSERT_TRUE(xbuffer().deflate(out));
    // Ten header bytes, the two bytes 03 00 for an empty deflate stream, and eight zeros for the
    // CRC and length make 20. The count must be given because the literal contains zeros.
    EXPECT_EQ(bytes(out), std::string("\x1F\x8B\x08\0\0\0\0\0\0\x0B\x03\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_TRUE(out.is_gzipped());
    xbuffer back = buffer_of("left over");
    ASSERT_TRUE(out.inflate(back));
    EXPECT_TRUE(back.empty());
}

TEST(XBufferGzip, TrailerHoldsTheCrcAndLength)
{
    // The CRC-32 check value of "123456789" is CBF43926.
    const std::string m = member_of("123456789");
    EXPECT_EQ(m.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\x0B", 10));
    // The member ends in two little-endian words, the CRC first: 26 39 F4 CB, then 09 00 00 00.
    EXPECT_EQ(le32(m, m.size() - 8), 0xCBF43926u);
    EXPECT_EQ(le32(m, m.size() - 4), 9u);
}

TEST(XBufferGzip, RoundTripsTinyCompressibleAndNoisyData)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    // "a" and a few bytes make members longer than their data; a megabyte of zeros shrinks
    // to far below a fiftieth, so neither sizes the output by its stated length.
    const std::string cases[] = {"a", "hello\n", std::string(1 << 20, '\0'), noise(100000), text};
    for (const std::string &data : cases)
    {
        const std::string m = member_of(data);
        EXPECT_TRUE(inflates_to(m, data)) << data.size() << " bytes";
        // Bytes after the first member are ignored.
        EXPECT_TRUE(inflates_to(m + m, data));
    }
}

TEST(XBufferGzip, LevelsOutsideTheRangeAreClamped)
{
    std::string data;
    for (int i = 0; i < 500; ++i)
        data += "abcabcabd" + std::to_string(i % 7);
    // Members can be compared byte for byte because their headers carry no time stamp. A level of
    // 100 acts as 9 and -7 acts as 6, while 0 is a level of its own and must not be taken for the
    // default.
    EXPECT_EQ(member_of(data, 100), member_of(data, 9));
    EXPECT_EQ(member_of(data, -7), member_of(data, 6));
    EXPECT_NE(member_of(data, 0), member_of(data, 9));
    EXPECT_TRUE(inflates_to(member_of(data, 0), data));
}

TEST(XBufferGzip, InflatesAndDeflatesIntoTheSourceBuffer)
{
    const std::string data = noise(3000);
    xbuffer b = buffer_of(data);
    ASSERT_TRUE(b.deflate(b, 5));
    // This copy shares b's block, so the inflate below must give b a new block instead of writing
    // over the bytes it is reading.
    const xbuffer member(b);
    ASSERT_TRUE(b.inflate(b));
    EXPECT_EQ(bytes(b), data);
    EXPECT_TRUE(member.is_gzipped());

    xbuffer c;
    // After the deep copy nothing else refers to c's block, so inflate itself must keep the source
    // bytes alive until the result is complete.
    c.deep_copy(member);
    ASSERT_TRUE(c.inflate(c.cdata(), c.size()));
    EXPECT_EQ(bytes(c), data);
}

// A member with the given flags and header fields in front of the data of a plain member.
std::string with_header(const std::string &member, unsigned char flags, const std::string &fields)
{
    // The fixed gzip header is ten bytes long with the flags at offset 3, and the optional fields
    // follow it directly. Flags and fields are not checked against each other here, so the caller
    // must pass matching fields in the format's order: extra, name, comment.
    std::string m = member.substr(0, 10) + fields + member.substr(10);
    m[3] = static_cast<char>(flags);
    return m;
}

TEST(XBufferGzip, ReadsTheHeaderFieldsItMaySkip)
{
    const std::string data = "header fields";
    const std::string m = member_of(data);
    // An extra field starts with a two-byte little-endian length: 04 00 announces "abcd", and 01
    // 00 in the combined case announces just "Z", before the name "n" and the comment "c". FF FF
    // announces 65535 bytes, far more than the member has.
    const struct
    {
        unsigned char flags;
        std::string fields;
        bool accepted;
    } cases[] = {
        {0x01, "", true},                                     // FTEXT
        {0x04, std::string("\x04\0abcd", 6), true},           // FEXTRA
        {0x18, std::string("name.txt\0comment\0", 17), true}, // FNAME, FCOMMENT
        {0x1C, std::string("\x01\0Zn\0c\0", 7), true},        // all three
        {0x02, std::string("\x12\x34", 2), false},            // FHCRC
        {0x20, "", false},                                    // reserved
        {0x80, "", false},                                    // reserved
        {0x04, std::string("\xFF\xFF", 2), false},            // FEXTRA beyond the end
    };
    for (const auto &c : cases)
    {
        const std::string variant = with_header(m, c.flags, c.fields);
        EXPECT_EQ(buffer_of(variant).is_gzipped(), c.accepted) << int(c.flags);
        EXPECT_EQ(inflates_to(variant, data), c.accepted) << int(c.flags);
    }
    // A name that never ends runs into the end of the bytes.
    const std::string unterminated = m.substr(0, 3) + '\x08' + m.substr(4, 6) + std::string(40, 'n');
    EXPECT_FALSE(buffer_of(unterminated).is_gzipped());

    std::string other_method = m;
    other_method[2] = 7;
    EXPECT_FALSE(buffer_of(other_method).is_gzipped());
    // Nineteen bytes satisfy is_gzipped although the member is cut off, so a true answer does not
    // promise that inflate succeeds; the next test expects a 19-byte cut to fail there.
    EXPECT_FALSE(buffer_of(m.substr(0, 18)).is_gzipped());
    EXPECT_TRUE(buffer_of(m.substr(0, 19)).is_gzipped());
}

TEST(XBufferGzip, DamagedMembersFailWithoutHarm)
{
    const std::string data = noise(5000);
    const std::string m = member_of(data);
    std::string bad_crc = m;
    bad_crc[m.size() - 8] ^= 1;
    std::string bad_length = m;
    // The stream still inflates to 5000 bytes, but the trailer now states 5001: the low length
    // byte goes from 0x88 to 0x89.
    bad_length[m.size() - 4] ^= 1;
    std::string bad_stream = m;
    // Offsets 12 and 40 lie behind the ten-byte header, inside the compressed data.
    bad_stream[12] ^= 0x55;
    bad_stream[40] ^= 0x55;
    // A small member that states an output of nearly 4 GiB.
    std::string huge_claim = member_of("abc");
    huge_claim.replace(huge_claim.size() - 4, 4, "\xF0\xFF\xFF\xFF");
    const std::string cases[] = {
        bad_crc,         bad_length, bad_stream, m.substr(0, m.size() - 4), m.substr(0, m.size() / 2),
        m.substr(0, 19), huge_claim};
    for (const std::string &damaged : cases)
    {
        xbuffer out;
        EXPECT_FALSE(buffer_of(damaged).inflate(out)) << damaged.size();
        // The stated length must not size the output unchecked: huge_claim would ask for
        // 0xFFFFFFF0 bytes to hold three.
        EXPECT_LT(out.capacity(), 1u << 20);
    }
    xbuffer out;
    // Empty input has no header and fails, even though deflating an empty buffer gives a valid
    // member.
    EXPECT_FALSE(xbuffer().inflate(out));
}

class XBufferFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test builds a path such as
    // "/target.bin" from an empty folder name.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }
    std::wstring wat(const std::string &name) const { return wide(at(name)); }

    // Names come in readdir's order, which is unspecified, so the result is best compared for
    // folders with a single entry. A folder that cannot be opened gives an empty list.
    std::vector<std::string> entries(const std::string &folder) const
    {
        std::vector<std::string> names;
        DIR *d = ::opendir(folder.c_str());
        while (dirent *e = d ? ::readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        if (d)
            ::closedir(d);
        return names;
    }

    platform_test::scratch_folder scratch;
};

// gzip(1) reads the kernel's members and writes members the kernel reads, with and without
// the file name in the header.
TEST_F(XBufferFiles, MembersPassThroughTheGzipTool)
{
    if (std::system("gzip --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no gzip tool";
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += std::to_string(i * i) + ",";
    write_file(at("payload.txt"), data);

    xbuffer member;
    ASSERT_TRUE(buffer_of(data).deflate(member, 9));
    ASSERT_TRUE(member.save(wat("kernel.gz").c_str()));
    ASSERT_EQ(std::system(("gzip -dc '" + at("kernel.gz") + "' > '" + at("kernel.out") + "'").c_str()), 0);
    EXPECT_EQ(read_file(at("kernel.out")), data);

    // The three members differ in their headers: gzip -c stores the file name, -n leaves it out,
    // and piped input has no name to store.
    ASSERT_EQ(std::system(("cd '" + scratch.path() + "' && gzip -c payload.txt > named.gz && " +
                           "gzip -cn payload.txt > plain.gz && printf x | gzip -c > tiny.gz")
                              .c_str()),
              0);
    for (const char *name : {"named.gz", "plain.gz", "tiny.gz"})
    {
        xbuffer file, out;
        ASSERT_TRUE(file.load(wat(name).c_str())) << name;
        EXPECT_TRUE(file.is_gzipped()) << name;
        ASSERT_TRUE(file.inflate(out)) << name;
        EXPECT_EQ(bytes(out), std::string(name) == "tiny.gz" ? "x" : data) << name;
    }
    // Bit 0x08 of the flags marks a stored file name. If it were clear, the loop above would not
    // have tested skipping one.
    EXPECT_TRUE(read_file(at("named.gz"))[3] & 0x08);
}

TEST_F(XBufferFiles, SaveReplacesTheTargetThroughATemporaryFile)
{
    write_file(at("target.bin"), "old contents");
    const std::string data = noise(10000);
    ASSERT_TRUE(buffer_of(data).save(wat("target.bin").c_str()));
    EXPECT_EQ(read_file(at("target.bin")), data);
    EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{"target.bin"});

    xbuffer loaded = buffer_of("previous");
    ASSERT_TRUE(loaded.load(wat("target.bin").c_str()));
    EXPECT_EQ(bytes(loaded), data);
    // load takes a block of exactly the file's size, without the spare room append would leave.
    EXPECT_EQ(loaded.capacity(), data.size());

    // Five bytes replace 10000, so writing over the start without truncating would leave old bytes
    // behind.
    ASSERT_TRUE(buffer_of("short").save_direct(wat("target.bin").c_str()));
    EXPECT_EQ(read_file(at("target.bin")), "short");
    ASSERT_TRUE(xbuffer().save(wat("target.bin").c_str()));
    EXPECT_EQ(read_file(at("target.bin")), "");
}

TEST_F(XBufferFiles, FailedSavesLeaveEverythingAsItWas)
{
    EXPECT_FALSE(buffer_of("x").save(wat("missing/target.bin").c_str()));
    EXPECT_FALSE(buffer_of("x").save_direct(wat("missing/target.bin").c_str()));
    EXPECT_FALSE(present(at("missing")));

    // A folder in the target's place cannot be replaced; the temporary file made inside it
    // goes again.
    ASSERT_EQ(::mkdir(at("folder").c_str(), 0700), 0);
    write_file(at("folder/keep"), "kept");
    EXPECT_FALSE(buffer_of("x").save(wat("folder").c_str()));
    EXPECT_EQ(entries(at("folder")), std::vector<std::string>{"keep"});
    EXPECT_EQ(read_file(at("folder/keep")), "kept");
    EXPECT_FALSE(buffer_of("x").save(L"C:\\target.bin"));
}

TEST_F(XBufferFiles, LoadRefusesWhatItCannotHold)
{
    xbuffer b = buffer_of("unchanged");
    // The error code is cleared first, so a value found afterwards must come from load.
    platform::set_last_error(0);
    EXPECT_FALSE(b.load(wat("missing").c_str()));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(b.load(wide(scratch.path()).c_str()));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_ACCESS_DENIED);

    // Sparse files: nothing is read or allocated for them.
    for (const uint64_t size : {uint64_t(0x100000000ull), uint64_t(0x7FFFFFDE)})
    {
        const int fd = ::open(at("sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        platform::set_last_error(0);
        // 4 GiB cut to 32 bits is 0 and could pass for an empty file; 0x7FFFFFDE is a size at
        // which resize throws. load answers both with false and an error code instead of an
        // exception.
        EXPECT_FALSE(b.load(wat("sparse").c_str())) << size;
        EXPECT_EQ(platform::get_last_error(), platform::ERROR_OUTOFMEMORY);
    }
    EXPECT_EQ(bytes(b), "unchanged");

    write_file(at("empty"), "");
    // An empty file counts as success and replaces the old contents, unlike the failures above.
    EXPECT_TRUE(b.load(wat("empty").c_str()));
    EXPECT_TRUE(b.empty());
}

TEST_F(XBufferFiles, LoadTakesADescriptorOver)
{
    write_file(at("data"), "descriptor bytes");
    const int fd = ::open(at("data").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    xbuffer b;
    ASSERT_TRUE(b.load(fd));
    EXPECT_EQ(bytes(b), "descriptor bytes");
    // load has closed the descriptor, so fcntl fails on it. A caller must not close it again,
    // since the number may by then belong to another file.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_FALSE(b.load(-1));
    EXPECT_EQ(bytes(b), "descriptor bytes");
}

// --- Text -----------------------------------------------------------------------------------

std::wstring units(const xbuffer &b)
{
    // size() counts bytes, and wchar_t has 4 on Linux but 2 on Windows. The division drops bytes
    // beyond the last whole unit.
    return std::wstring(reinterpret_cast<const wchar_t *>(b.cdata()), b.size() / sizeof(wchar_t));
}

TEST(XBufferText, ConvertsBetweenCodePagesAndWideUnits)
{
    // In the first case six bytes become three units: "a", C3 A9 as U+00E9 and E2 82 AC as U+20AC.
    // Code page 0 decodes its bytes as Shift-JIS, as 932 does: 83 65 gives U+30C6.
    const struct
    {
        uint32_t code_page;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {65001, "a\xC3\xA9\xE2\x82\xAC", L"a\u00E9\u20AC"},
        {932, "\x93\xFA\x96\x7B\\", L"\u65E5\u672C\\"},
        {0, "\x83\x65\x83\x58\x83\x67", L"\u30C6\u30B9\u30C8"},
        {1252, "caf\xE9", L"caf\u00E9"},
        {65001, "", L""},
    };
    for (const auto &c : cases)
    {
        xbuffer wide_units = buffer_of("stale");
        ASSERT_TRUE(buffer_of(c.bytes).towcs(wide_units, c.code_page)) << c.code_page;
        EXPECT_EQ(wide_units.size(), c.text.size() * sizeof(wchar_t));
        EXPECT_EQ(units(wide_units), c.text);
        xbuffer back;
        ASSERT_TRUE(wide_units.tombs(back, c.code_page));
        EXPECT_EQ(bytes(back), c.bytes);
    }
}

TEST(XBufferText, UndecodableBytesAreReplacedAndUnknownCodePagesFail)
{
    xbuffer out;
    // The literal is split because "\xFFb" would be read as one hexadecimal escape.
    ASSERT_TRUE(buffer_of("a\xFF"
                          "b")
                    .towcs(out, 65001));
    EXPECT_EQ(units(out), L"a\uFFFDb");

    out = buffer_of("stale");
    EXPECT_FALSE(buffer_of("abc").towcs(out, 12345));
    EXPECT_TRUE(out.empty());
    out = buffer_of("stale");
    // Eight bytes make whole units whether wchar_t has 2 or 4 bytes, so the failure comes from the
    // code page and not from a partial unit.
    EXPECT_FALSE(buffer_of(std::string(8, 'a')).tombs(out, 12345));
    EXPECT_TRUE(out.empty());

    // Bytes beyond the last whole unit are ignored.
    xbuffer text;
    buffer_of("hi").towcs(text, 65001);
    text.append("\x01", 1);
    ASSERT_TRUE(text.tombs(out, 65001));
    EXPECT_EQ(bytes(out), "hi");
}

// --- Module resources -----------------------------------------------------------------------

TEST(BinaryResource, FindsTheProgramsResourcesByNameOrId)
{
    const std::string greeting = "Hello from a resource.\n";
    // The helper is compiled into this program, so its address leads to the program's own module.
    std::string (*const own_function)(const xbuffer &) = &bytes;
    const platform::HMODULE self = platform::module_of(reinterpret_cast<const void *>(own_function));
    EXPECT_EQ(self, platform::main_module());
    // Names and types match in any case and in narrow or wide form. Of a numeric id the low 16
    // bits count: 42 + 0x10000 finds 42.
    const binary_resource cases[] = {
        binary_resource(nullptr, L"GREETING", L"RCDATA"), binary_resource(self, L"greeting", L"RcData"),
        binary_resource(self, "Greeting", "rcdata"),      binary_resource(nullptr, 42, L"TEXT"),
        binary_resource(nullptr, 42 + 0x10000, "text"),
    };
    for (const binary_resource &r : cases)
    {
        ASSERT_TRUE(r);
        EXPECT_EQ(std::string(static_cast<const char *>(r.data()), r.size()), greeting);
    }
    // The type is a number passed as a pointer value. This resource exists but has no bytes, so
    // presence must be tested with the bool conversion and not with size().
    const binary_resource empty(nullptr, 7, reinterpret_cast<const wchar_t *>(10));
    EXPECT_TRUE(empty);
    EXPECT_EQ(empty.size(), 0u);

    xbuffer b = buffer_of("old");
    ASSERT_TRUE(b.load(nullptr, L"GREETING", L"RCDATA"));
    EXPECT_EQ(bytes(b), greeting);
    ASSERT_TRUE(b.load(self, 42, "TEXT"));
    EXPECT_EQ(bytes(b), greeting);
}

TEST(BinaryResource, MissingResourcesGiveNothing)
{
    // Each case is a near miss: a longer name, a name under another type, the next id, an unknown
    // type, and the right name in the wrong module.
    const binary_resource cases[] = {
        binary_resource(nullptr, L"GREETINGS", L"RCDATA"),
        binary_resource(nullptr, L"GREETING", L"TEXT"),
        binary_resource(nullptr, 43, L"TEXT"),
        binary_resource(nullptr, reinterpret_cast<const wchar_t *>(42), L"TEXT2"),
        binary_resource(ORVA::kernel_module_handle(), L"GREETING", L"RCDATA"),
    };
    for (const binary_resource &r : cases)
    {
        EXPECT_FALSE(r);
        EXPECT_EQ(r.data(), nullptr);
        EXPECT_EQ(r.size(), 0u);
    }
    binary_resource found(nullptr, L"GREETING", L"RCDATA");
    // A failed load drops the resource found before, whereas xbuffer's load below keeps its old
    // bytes.
    EXPECT_FALSE(found.load(nullptr, L"NONE", L"RCDATA"));
    EXPECT_EQ(found.data(), nullptr);

    xbuffer b = buffer_of("old");
    EXPECT_FALSE(b.load(nullptr, L"NONE", L"RCDATA"));
    EXPECT_FALSE(b.load(binary_resource()));
    EXPECT_EQ(bytes(b), "old");
}
} // namespace
