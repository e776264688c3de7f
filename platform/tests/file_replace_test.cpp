// Replacing a file whole: new and existing targets, permission bits, links, and failures that
// leave the target and its folder as they were.
#include <platform/file_replace.h>
#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include "file_bytes.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using platform::replace_file;

namespace
{
using platform_test::read_bytes;
using platform_test::write_bytes;

// The names are sorted because readdir promises no order; a folder that cannot be opened gives an
// empty list.
std::vector<std::string> entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str()))
    {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns 0 when stat fails, so a missing file does not match any of the modes expected here.
mode_t mode_of(const std::string &name)
{
    struct stat st
    {
    };
    return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each test gets a fresh folder, which is also the working directory, so relative names land in
// it. A failed ASSERT in SetUp keeps the test body from running elsewhere.
class FileReplace : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    platform_test::scratch_folder scratch;
};
} // namespace

TEST_F(FileReplace, NewAndExistingFilesKeepTheirPermissionBits)
{
    // The umask belongs to the whole process and is put back below. New files start from 0666:
    // without the bits of 022 that is 0644, without those of 077 it is 0600.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(replace_file("new.txt", "first"));
    EXPECT_EQ(read_bytes("new.txt"), "first");
    EXPECT_EQ(mode_of("new.txt"), 0644u);
    ::umask(077);
    EXPECT_TRUE(replace_file(scratch.path() + "/private.txt", ""));
    EXPECT_EQ(mode_of("private.txt"), 0600u);
    ::umask(mask);

    // The replacement must take its bits from the file it replaces, not from the umask.
    ASSERT_EQ(::chmod("new.txt", 0640), 0);
    // 3 MiB is too much to count on a single small write.
    const std::string big(3 << 20, 'x');
    EXPECT_TRUE(replace_file("new.txt", big));
    EXPECT_EQ(read_bytes("new.txt"), big);
    EXPECT_EQ(mode_of("new.txt"), 0640u);
    // The full listing shows that no temporary file stays behind.
    EXPECT_EQ(entries("."), (std::vector<std::string>{"new.txt", "private.txt"}));
}

TEST_F(FileReplace, LinksAreWrittenThrough)
{
    ASSERT_EQ(::mkdir("real", 0700), 0);
    write_bytes("real/a.xml", "old");
    ASSERT_EQ(::symlink("real/a.xml", "one"), 0);
    ASSERT_EQ(::symlink("one", "two"), 0);             // a chain, relative to each link's folder
    ASSERT_EQ(::symlink("b.xml", "real/dangling"), 0); // leads to a file not yet there
    EXPECT_TRUE(replace_file("two", "new"));
    EXPECT_EQ(read_bytes("real/a.xml"), "new");
    EXPECT_TRUE(replace_file("real/dangling", "made"));
    EXPECT_EQ(read_bytes("real/b.xml"), "made");
    // lstat looks at the link itself, where stat would follow it and hide that a plain file had
    // taken its place.
    for (const char *link : {"one", "two", "real/dangling"})
    {
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(link, &st), 0) << link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(entries("real"), (std::vector<std::string>{"a.xml", "b.xml", "dangling"}));

    // The link leads to itself, so following it finds no end and the call has to give up.
    ASSERT_EQ(::symlink("loop", "loop"), 0);
    EXPECT_FALSE(replace_file("loop", "x"));
}

TEST_F(FileReplace, FailuresLeaveTheTargetAndRemoveTheTemporaryFile)
{
    platform::set_last_error(0);
    EXPECT_FALSE(replace_file("missing/a.txt", "x"));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_PATH_NOT_FOUND);

    // A folder in the target's place: every attempt fails, 50 ms apart.
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    write_bytes("folder/keep", "kept");
    // Three attempts have two pauses between them, so at least 2 * 50 = 100 ms must pass.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(replace_file("folder", "x", 3));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_ACCESS_DENIED);
    EXPECT_EQ(entries("folder"), std::vector<std::string>{"keep"});

    // The write stops midway: the file-size limit is lower than the bytes.
    write_bytes("target.txt", "good");
    struct rlimit previous
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; once it is ignored, a write over the limit returns an
    // error instead.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    // Only the soft limit is lowered, because an ordinary process could not raise the hard one
    // again.
    limited.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit is restored, since the limit would also
    // apply to test output written to a file. The 1000 bytes cannot fit in 256.
    const bool saved = replace_file("target.txt", std::string(1000, 'y'));
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previous_handler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes("target.txt"), "good");
    EXPECT_EQ(entries("."), (std::vector<std::string>{"folder", "target.txt"}));
}
