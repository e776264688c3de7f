/*
 * Runs the stream wrapper and the gzip wrapper on real files in a scratch folder. Tests either
 * write through a wrapper and look at the result with read_file, or lay down bytes with write_file
 * and read them through the wrapper, so that any translation in between shows as a difference.
 * Failed opens are mostly judged by errno and by a null stream afterwards. Many tests reuse one
 * object for several opens without closing it, which depends on open closing the previous file
 * first.
 */
#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/pathname.h>
#include <orva/stdio_file.h>
#include <orva/xbuffer.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace files_test;
using ORVA::gzip_file;
using ORVA::pathname;
using ORVA::stdio_file;

namespace
{
// The count takes in the "." and ".." entries and the descriptor that opendir itself holds, so
// only the difference between two calls has a meaning. Where the directory cannot be opened the
// result is 0.
int open_descriptors()
{
    int n = 0;
    DIR *d = ::opendir("/proc/self/fd");
    while (d && ::readdir(d))
        ++n;
    if (d)
        ::closedir(d);
    return n;
}

// Reads from the current position until fread delivers nothing. An error ends the loop just as the
// end of the file does, so the caller sees it only as shorter text.
std::string read_stream(std::FILE *f)
{
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    return out;
}

class StreamFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running. With an empty folder path,
    // at("out") would become "/out" and the tests would write to the root directory.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }
    std::wstring wat(const std::string &name) const { return wide(at(name)); }
    platform_test::scratch_folder scratch;
};

// --- stdio_file -----------------------------------------------------------------------------

TEST_F(StreamFiles, TextModeWritesCrLfAndReadsItBack)
{
    // The same three characters go in each time: the text modes turn them into four bytes, "wb"
    // leaves them as three.
    const struct
    {
        const wchar_t *mode;
        std::string file;
    } cases[] = {{L"w", "a\r\nb"}, {L"wt", "a\r\nb"}, {L"wb", "a\nb"}};
    for (const auto &c : cases)
    {
        stdio_file f;
        ASSERT_TRUE(f.open(wat("out").c_str(), c.mode));
        std::fputs("a\nb", f);
        ASSERT_TRUE(f.close());
        EXPECT_EQ(read_file(at("out")), c.file);
    }

    write_file(at("in"), "a\r\nb");
    for (const auto &[mode, text] : {std::pair{L"r", "a\nb"}, std::pair{L"rb", "a\r\nb"}})
    {
        stdio_file f;
        ASSERT_TRUE(f.open(pathname(wat("in").c_str()), mode));
        // The length counts bytes on disk, CR included, so it is 4 in both modes although the text
        // mode delivers only three characters.
        EXPECT_EQ(f.file_length(), 4);
        EXPECT_EQ(read_stream(f), text);
    }
}

// Counts its closes, so that every open can be seen to close first through it.
class counting_file : public stdio_file
{
public:
    using stdio_file::open;
    // Counts before it forwards, so a close with nothing open counts too. That is why the very
    // first open already brings the count to 1.
    bool close() override
    {
        ++closes;
        return stdio_file::close();
    }
    // The wide-name opens record what reaches them.
    bool open(const wchar_t *name, const wchar_t *mode, int flags, int permission, int share) override
    {
        // The tags 2, 4 and 6 are the one-based places of the wide-name forms in the list of opens
        // in the test below.
        reached.push_back(2);
        return stdio_file::open(name, mode, flags, permission, share);
    }
    bool open(const wchar_t *name, const wchar_t *mode, int share) override
    {
        reached.push_back(4);
        return stdio_file::open(name, mode, share);
    }
    bool open(const wchar_t *name, const wchar_t *mode) override
    {
        reached.push_back(6);
        return stdio_file::open(name, mode);
    }
    int closes = 0;
    std::vector<int> reached;
};

TEST_F(StreamFiles, EveryOpenClosesFirstThroughTheMostDerivedClose)
{
    write_file(at("in"), "x");
    const std::wstring name = wat("in");
    const pathname path(name.c_str());
    const std::string narrow = at("in");
    // The order matters to the last check: pathname and wide-name forms alternate, so each tag
    // turns up twice. The narrow form stands last and records nothing, which leaves six tags for
    // seven opens.
    const std::function<bool(counting_file &)> opens[] = {
        [&](counting_file &f) { return f.open(path, L"r", O_RDONLY, 0, 0); },
        [&](counting_file &f) { return f.open(name.c_str(), L"r", O_RDONLY, 0, 0); },
        [&](counting_file &f) { return f.open(path, L"r", 0x40); },
        [&](counting_file &f) { return f.open(name.c_str(), L"r", 0x40); },
        [&](counting_file &f) { return f.open(path, L"r"); },
        [&](counting_file &f) { return f.open(name.c_str(), L"r"); },
        [&](counting_file &f) { return f.open(narrow.c_str(), "r"); },
    };
    counting_file f;
    for (size_t i = 0; i < std::size(opens); ++i)
    {
        // The object stays open from one round to the next, so from the second round on each open
        // has a live stream to close.
        ASSERT_TRUE(opens[i](f)) << "open " << i + 1;
        EXPECT_EQ(f.closes, static_cast<int>(i + 1));
        ASSERT_NE(static_cast<std::FILE *>(f), nullptr);
        EXPECT_EQ(std::fgetc(f), 'x');
    }
    // The pathname forms reach the wide-name forms through the table.
    EXPECT_EQ(f.reached, (std::vector<int>{2, 2, 4, 4, 6, 6}));
}

TEST_F(StreamFiles, DescriptorOpenUsesTheFlagsAndKeepsTheErrorNumber)
{
    stdio_file f;
    ASSERT_TRUE(f.open(wat("new").c_str(), L"w", O_WRONLY | O_CREAT | O_EXCL, 0640, 0));
    std::fputs("1\n", f);
    ASSERT_TRUE(f.close());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(at("new").c_str(), &st), 0);
    // 0640 has no group or other write bit, so the mask 0022 takes nothing away and 0640 is
    // expected. A stricter process umask such as 077 would leave 0600 and fail here.
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~0022u);
    EXPECT_EQ(read_file(at("new")), "1\r\n");

    // The same flags again: the file exists by now, so O_EXCL makes the open fail.
    EXPECT_FALSE(f.open(wat("new").c_str(), L"w", O_WRONLY | O_CREAT | O_EXCL, 0640, 0));
    EXPECT_EQ(errno, EEXIST);

    // The descriptor opens, the stream cannot be made on it: the descriptor goes again.
    const int before = open_descriptors();
    // Mode "w" wants to write on a descriptor opened read-only. The descriptor has to be closed
    // again without losing the EINVAL that is already in errno.
    EXPECT_FALSE(f.open(wat("new").c_str(), L"w", O_RDONLY, 0, 0));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(static_cast<std::FILE *>(f), nullptr);
}

TEST_F(StreamFiles, PositionsMovesAndClosedFiles)
{
    write_file(at("bin"), "0123456789");
    stdio_file f;
    ASSERT_TRUE(f.open(wat("bin").c_str(), L"rb"));
    EXPECT_TRUE(f.seek(4, SEEK_SET));
    EXPECT_EQ(f.getpos(), 4);
    // Two back from the end of ten bytes is position 8, where the digit is '8' as well.
    EXPECT_TRUE(f.seek64(-2, SEEK_END));
    EXPECT_EQ(f.getpos(), 8);
    EXPECT_EQ(std::fgetc(f), '8');
    f.rewind();
    EXPECT_EQ(f.getpos(), 0);
    // The refused seek must leave the position at 0, because the first read after the move below
    // expects '0'.
    EXPECT_FALSE(f.seek(-1, SEEK_SET));
    EXPECT_EQ(f.operator->(), static_cast<std::FILE *>(f));

    stdio_file g(std::move(f));
    EXPECT_EQ(static_cast<std::FILE *>(f), nullptr);
    EXPECT_EQ(std::fgetc(g), '0');
    stdio_file h;
    // h holds a stream of its own at position 0 before the assignment. Reading '1' afterwards
    // proves that it now has the stream from which g has already taken '0'.
    ASSERT_TRUE(h.open(wat("bin").c_str(), L"r"));
    h = std::move(g);
    EXPECT_EQ(std::fgetc(h), '1');
    EXPECT_EQ(static_cast<std::FILE *>(g), nullptr);

    // f was emptied by the move. Closing it succeeds, while seeks report false and positions and
    // lengths report -1.
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.seek(0, SEEK_SET));
    EXPECT_FALSE(f.seek64(0, SEEK_SET));
    EXPECT_EQ(f.getpos(), -1);
    EXPECT_EQ(f.file_length(), -1);
    // There is no result to test; the call only has to return without a stream.
    f.rewind();
}

TEST_F(StreamFiles, NamesAndModesGoThroughThePlatform)
{
    ASSERT_EQ(::mkdir(at("dir").c_str(), 0700), 0);
    stdio_file f;
    // Narrow names are UTF-8 and take either separator.
    ASSERT_TRUE(f.open((at("dir") + "\\\xE3\x83\x95.txt").c_str(), "wb"));
    f.close();
    // The bytes E3 83 95 are the UTF-8 form of U+30D5, so the narrow name written with a backslash
    // and the wide name below lead to one file.
    EXPECT_TRUE(present(at("dir/\xE3\x83\x95.txt")));
    ASSERT_TRUE(f.open((wat("dir/") + L"\u30D5.txt").c_str(), L"rb"));
    EXPECT_TRUE(f.open(at("dir/\xE3\x83\x95.txt").c_str(), "r"));

    // A directory is refused even for reading, and an unknown or non-ASCII letter in the mode
    // gives EINVAL. In the first round f is still open from above, so the null check also shows
    // that a failed open drops the old stream.
    const struct
    {
        std::wstring name;
        const wchar_t *mode;
        int error;
    } failures[] = {
        {L"C:\\x.txt", L"w", ENOENT}, {wat("missing"), L"r", ENOENT}, {wat("dir"), L"r", EACCES},
        {wat("x"), L"rq", EINVAL},    {wat("x"), L"w\u00E9", EINVAL}, {L"", L"w", ENOENT},
    };
    for (const auto &c : failures)
    {
        EXPECT_FALSE(f.open(c.name.c_str(), c.mode));
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(static_cast<std::FILE *>(f), nullptr);
    }
    // One of the bad modes starts with "w", so a check made after the open would have left this
    // file behind.
    EXPECT_FALSE(present(at("x")));
}

// --- gzip_file ------------------------------------------------------------------------------

std::string compressible(size_t lines)
{
    std::string s;
    // 97 and 13 share no factor, so a whole line repeats only after 1261 lines, while its words
    // repeat all the time and pack well.
    for (size_t i = 0; i < lines; ++i)
        s += "cell " + std::to_string(i % 97) + " depth " + std::to_string(i % 13) + "\n";
    return s;
}

TEST_F(StreamFiles, GzipRefusesModesWithoutTouchingTheDisk)
{
    gzip_file g;
    for (const wchar_t *mode : {L"r+", L"w+", L"a+b", L"b", L"", L"9"})
    {
        // The message prints the code of the first mode character, which is 0 for the empty mode.
        EXPECT_FALSE(g.open(wat("never.gz").c_str(), mode)) << static_cast<int>(mode[0]);
        EXPECT_FALSE(g);
    }
    EXPECT_FALSE(present(at("never.gz")));
}

TEST_F(StreamFiles, GzipWritesMembersAtTheLevelOfTheMode)
{
    const std::string data = compressible(3000);
    // The second value is what byte 8 of a gzip header holds: 2 for the strongest level, 4 for the
    // fastest, 0 otherwise. "wb" comes last, so its file is the one read back after the loop.
    for (const auto &[mode, flags] : {std::pair{L"wb9", 2}, std::pair{L"wb1", 4}, std::pair{L"wb", 0}})
    {
        gzip_file g;
        ASSERT_TRUE(g.open(pathname(wat("out.gz").c_str()), mode));
        EXPECT_FALSE(g.is_direct());
        EXPECT_EQ(g.write(data.data(), static_cast<unsigned>(data.size())), static_cast<int>(data.size()));
        EXPECT_EQ(g.getpos(), static_cast<int64_t>(data.size()));
        ASSERT_TRUE(g.close());
        const std::string file = read_file(at("out.gz"));
        ASSERT_GT(file.size(), 10u);
        EXPECT_EQ(file[8], flags) << "extra flags of the member header";

        // Unpacking with xbuffer keeps the check independent of gzip_file reading its own output.
        ORVA::xbuffer member, out;
        ASSERT_TRUE(member.load(wat("out.gz").c_str()));
        ASSERT_TRUE(member.inflate(out));
        EXPECT_EQ(std::string(out.cdata(), out.size()), data);
    }

    gzip_file r;
    ASSERT_TRUE(r.open(wat("out.gz").c_str(), L"rb"));
    // Ten bytes more than there is data: the read must return the shorter true count at the end,
    // not fail.
    std::string back(data.size() + 10, 0);
    EXPECT_EQ(r.read(back.data(), static_cast<unsigned>(back.size())), static_cast<int>(data.size()));
    back.resize(data.size());
    EXPECT_EQ(back, data);
    // get_offset counts packed bytes and so stays within the file size, whereas getpos counts
    // unpacked ones.
    EXPECT_GT(r.get_offset(), 0);
    EXPECT_LE(r.get_offset(), static_cast<int64_t>(read_file(at("out.gz")).size()));
    EXPECT_TRUE(r.seek(5, SEEK_SET));
    EXPECT_EQ(r.getpos(), 5);
    EXPECT_TRUE(r.seek64(-5, SEEK_CUR));
    EXPECT_EQ(r.getpos(), 0);
}

TEST_F(StreamFiles, GzipAppendsMembersAndOpensByNarrowName)
{
    const std::string narrow = at("log.gz");
    gzip_file g;
    ASSERT_TRUE(g.open(narrow.c_str(), "wb"));
    EXPECT_EQ(g.write("first,", 6), 6);
    ASSERT_TRUE(g.close());
    // Appending starts a second gzip member after the first. The reader joins the two, so 6 and 6
    // come back as 12 bytes in one read.
    ASSERT_TRUE(g.open(wat("log.gz").c_str(), L"ab"));
    EXPECT_EQ(g.write("second", 6), 6);
    ASSERT_TRUE(g.close());
    EXPECT_TRUE(g.close());

    ASSERT_TRUE(g.open(narrow.c_str(), "rb"));
    char buffer[64] = {};
    EXPECT_EQ(g.read(buffer, sizeof buffer), 12);
    EXPECT_EQ(std::string(buffer), "first,second");
}

TEST_F(StreamFiles, GzipReadsPlainFilesAsTheyAre)
{
    write_file(at("plain.txt"), "not compressed\n");
    gzip_file g;
    ASSERT_TRUE(g.open(wat("plain.txt").c_str(), L"rb"));
    // Asked before the first read, yet the answer already follows from the content, which does not
    // begin like gzip data.
    EXPECT_TRUE(g.is_direct());
    char buffer[64] = {};
    EXPECT_EQ(g.read(buffer, sizeof buffer), 15);
    EXPECT_EQ(std::string(buffer), "not compressed\n");

    // Direct: a plain stream with the mode, in either direction.
    ASSERT_TRUE(g.open(wat("direct.bin").c_str(), L"wb", true));
    EXPECT_TRUE(g.is_direct());
    EXPECT_EQ(g.write("0123456789", 10), 10);
    EXPECT_EQ(g.getpos(), 10);
    ASSERT_TRUE(g.close());
    EXPECT_EQ(read_file(at("direct.bin")), "0123456789");
    ASSERT_TRUE(g.open(at("direct.bin").c_str(), "rb", true));
    EXPECT_TRUE(g.seek(3, SEEK_SET));
    EXPECT_EQ(g.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // Three from the seek and four from the read.
    EXPECT_EQ(g.get_offset(), 7);

    // An object that was never opened answers each call with its failure value and does not count
    // as direct.
    gzip_file closed;
    EXPECT_EQ(closed.read(buffer, 4), -1);
    EXPECT_EQ(closed.write(buffer, 4), -1);
    EXPECT_FALSE(closed.seek(0, SEEK_SET));
    EXPECT_EQ(closed.getpos(), -1);
    EXPECT_FALSE(closed.is_direct());
}
} // namespace
