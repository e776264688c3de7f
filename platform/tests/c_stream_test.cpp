/*
 * Checks stdio streams opened by path or from a descriptor against real files in a scratch folder.
 * Files are prepared and inspected through binary standard streams, which bypass the line-end
 * translation under test, so expectations are stated in raw bytes. The cases cover translation in
 * both directions, positions and descriptors, and the errors reported for refused requests.
 */
#include "scratch_folder.h"

#include <platform/c_stream.h>
#include <platform/last_error.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole stream in pieces of the given size, so that the translation meets every kind
// of boundary.
std::string read_all(std::FILE *f, size_t piece)
{
    std::string out;
    std::string buffer(piece, 0);
    for (;;)
    {
        const size_t n = std::fread(buffer.data(), 1, piece, f);
        out.append(buffer.data(), n);
        // A short read counts as the end. When the length is a multiple of the piece, one more
        // read returns 0 and ends the loop.
        if (n < piece)
            return out;
    }
}

class CStream : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const char *name) { return scratch.path() + "/" + name; }
    platform_test::scratch_folder scratch;
};

TEST_F(CStream, TextModeWritesLineFeedsAsCrLf)
{
    for (const char *mode : {"w", "wt", "w+", "wb", "wbt"})
    {
        std::FILE *f = platform::open_stream(at("out"), mode);
        ASSERT_NE(f, nullptr) << mode;
        std::fwrite("a\nb\n\n", 1, 5, f);
        ASSERT_EQ(std::fclose(f), 0);
        // Of these modes only "wb" writes bytes unchanged; in "wbt" the later t makes it a text
        // stream again.
        const bool binary = std::string(mode) == "wb";
        EXPECT_EQ(slurp(at("out")), binary ? "a\nb\n\n" : "a\r\nb\r\n\r\n") << mode;
    }
}

TEST_F(CStream, TextModeReadsCrLfAsLineFeed)
{
    // A CR LF split across the raw reads, lone CRs, and a CR at the very end.
    const std::string boundary = std::string(8191, 'x') + "\r\n" + std::string(8190, 'y') + "\r\r\n";
    // In boundary the first CR is byte 8192 and its LF byte 8193, so a raw read of 8192 bytes
    // splits the pair. The second run of letters ends at byte 16383, which puts the next such
    // border between the two CRs.
    const struct
    {
        std::string raw;
        std::string text;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb\r", "a\rb\r"},
        {"\r\r\n\n\r", "\r\n\n\r"},
        {boundary, std::string(8191, 'x') + "\n" + std::string(8190, 'y') + "\r\n"},
        {"", ""},
    };
    for (const auto &c : cases)
    {
        spit(at("in"), c.raw);
        for (const size_t piece : {size_t(1), size_t(3), size_t(4096), size_t(100000)})
        {
            std::FILE *f = platform::open_stream(at("in"), "r");
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(read_all(f, piece), c.text) << c.raw.size() << " bytes, pieces of " << piece;
            std::fclose(f);
        }
        std::FILE *f = platform::open_stream(at("in"), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_all(f, 7), c.raw);
        std::fclose(f);
    }
}

TEST_F(CStream, TextStreamsSeekToStartAndEndAndKnowTheirDescriptor)
{
    spit(at("in"), "one\r\ntwo\r\n");
    std::FILE *f = platform::open_stream(at("in"), "r+");
    ASSERT_NE(f, nullptr);
    // A text stream has no descriptor that fileno can see, so stream_descriptor has to supply it.
    EXPECT_EQ(::fileno(f), -1);
    EXPECT_GE(platform::stream_descriptor(f), 0);
    // Lengths and end positions count raw bytes: two lines of 5 bytes make 10, though reading
    // yields 8 characters.
    EXPECT_EQ(platform::stream_file_length(f), 10);
    EXPECT_EQ(read_all(f, 4), "one\ntwo\n");
    std::rewind(f);
    EXPECT_EQ(read_all(f, 64), "one\ntwo\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 10);
    std::fputs("3\n", f);
    std::fclose(f);
    EXPECT_EQ(slurp(at("in")), "one\r\ntwo\r\n3\r\n");

    f = platform::open_stream(at("in"), "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::stream_descriptor(f), ::fileno(f));
    std::fputs("4\n", f);
    std::fclose(f);
    EXPECT_EQ(slurp(at("in")), "one\r\ntwo\r\n3\r\n4\n");
}

TEST_F(CStream, RefusesBadModesFoldersAndMismatchedDescriptors)
{
    for (const char *mode : {"", "x", "rw", "r+q", "wb9", "rS"})
    {
        errno = 0;
        EXPECT_EQ(platform::open_stream(at("never"), mode), nullptr) << mode;
        EXPECT_EQ(errno, EINVAL) << mode;
    }
    // A bad mode must be refused before the file is created, even when it starts with a w.
    EXPECT_EQ(::access(at("never").c_str(), F_OK), -1);

    // A value other than 0 is planted first, so the 0 expected below shows that the failed open
    // reset it.
    platform::set_crt_dos_error(32);
    EXPECT_EQ(platform::open_stream(scratch.path(), "r"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(platform::get_crt_dos_error(), 0u);
    EXPECT_EQ(platform::open_stream(at("missing"), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);

    spit(at("ro"), "x");
    const int fd = platform::open_descriptor(at("ro"), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    // Each of these modes needs write access, which a read-only descriptor cannot give.
    for (const char *mode : {"w", "wb", "r+"})
    {
        EXPECT_EQ(platform::stream_from_descriptor(fd, mode), nullptr) << mode;
        EXPECT_EQ(errno, EINVAL);
    }
    // F_GETFD fails on a closed descriptor, so success shows that the refusals left it open.
    EXPECT_GE(::fcntl(fd, F_GETFD), 0) << "a refused descriptor stays the caller's";
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ::close(fd);
}
} // namespace
