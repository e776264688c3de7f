// The path boundary: Linux names of paths and the path texts of Linux names, checked on real
// files in a private folder.
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
TEST(OsPath, NamesOfPaths)
{
    struct row
    {
        const wchar_t *path;
        const char *name;
    };
    // Backslashes become slashes and characters become UTF-8. A lone 0xDCFF stands for the raw
    // byte 0xFF, which no valid character could give.
    static const row kRows[] = {
        {LR"(sub\dir/f.txt)", "sub/dir/f.txt"},
        {L"/abs/x", "/abs/x"},
        {L"\u6d78\u6c34.csv", "\xe6\xb5\xb8\xe6\xb0\xb4.csv"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"a\xdcff", "a\xff"},
        {L"", ""},
    };
    for (const row &r : kRows)
    {
        std::string out;
        ASSERT_TRUE(platform::to_os_name(r.path, out)) << r.name;
        EXPECT_EQ(out, r.name);
        // A path with backslashes comes back with slashes, so only the other rows can make the
        // round trip.
        if (std::wstring_view(r.path).find(L'\\') == std::wstring_view::npos)
        {
            EXPECT_EQ(platform::from_os_name(out), r.path);
        }
    }
}

TEST(OsPath, DrivesAndUncPathsHaveNoName)
{
    struct row
    {
        const wchar_t *path;
        uint32_t error;
    };
    // C:x has no separator after the drive and is refused all the same. Two leading separators of
    // either kind mean a network path, but the pair inside the last row does not.
    static constexpr row kRows[] = {
        {LR"(C:\x)", platform::ERROR_PATH_NOT_FOUND},   {L"C:x", platform::ERROR_PATH_NOT_FOUND},
        {L"z:", platform::ERROR_PATH_NOT_FOUND},        {LR"(\\srv\sh\x)", platform::ERROR_BAD_NETPATH},
        {L"//srv/sh", platform::ERROR_BAD_NETPATH},     {L"/a/\\b", 0},
    };
    for (const row &r : kRows)
    {
        // The old content shows that a refusal clears the output, and the zeroed error code shows
        // that success leaves it untouched.
        std::string out = "stale";
        platform::set_last_error(0);
        EXPECT_EQ(platform::to_os_name(r.path, out), r.error == 0) << r.path;
        EXPECT_EQ(platform::get_last_error(), r.error) << r.path;
        if (r.error != 0)
        {
            EXPECT_TRUE(out.empty());
        }
    }
    std::string out;
    // The explicit length keeps the zero character in the path. A Linux name ends at a zero byte,
    // so accepting it would name the file "a" instead.
    EXPECT_FALSE(platform::to_os_name(std::wstring_view(L"a\0b", 3), out));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_INVALID_NAME);
}

TEST(OsPath, IllFormedBytesTurnIntoEscapesAndBack)
{
    struct row
    {
        const char *bytes;
        const wchar_t *text;
    };
    // Each byte that is not part of valid UTF-8 becomes 0xDC00 plus its value, so 0xC3 turns into
    // 0xDCC3. A bad sequence is escaped byte by byte, while in the last row the valid pair still
    // decodes and only the stray 0x80 is escaped.
    static const row kRows[] = {
        {"\xff", L"\xdcff"},
        {"a\xc3", L"a\xdcc3"},                        // truncated sequence
        {"\xc0\xaf", L"\xdcc0\xdcaf"},                // overlong '/'
        {"\xed\xa0\x80", L"\xdced\xdca0\xdc80"},      // a surrogate's form
        {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80"}, // above U+10FFFF
        {"\xc3\xa9\x80", L"\u00e9\xdc80"},
    };
    for (const row &r : kRows)
    {
        const std::wstring text = platform::from_os_name(r.bytes);
        EXPECT_EQ(text, r.text) << r.bytes;
        std::string back;
        ASSERT_TRUE(platform::to_os_name(text, back));
        EXPECT_EQ(back, r.bytes);
    }
}

// The scratch folder is the working directory, so the relative names below stay inside it; if it
// could not be made, the test body does not run.
class OsPathFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.path().empty()); }

    // Gives the names in whatever order readdir returns them, so callers with more than one entry
    // must not rely on it.
    static std::vector<std::wstring> listing()
    {
        std::vector<std::wstring> names;
        DIR *d = opendir(".");
        while (dirent *e = readdir(d))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                names.push_back(platform::from_os_name(e->d_name));
        closedir(d);
        return names;
    }

    // A path without a Linux name returns -1 before open is called, which leaves the error code of
    // the conversion for the caller to check. The mode 0600 matters only with O_CREAT.
    static int open_path(const wchar_t *path, int flags)
    {
        std::string name;
        if (!platform::to_os_name(path, name))
            return -1;
        return open(name.c_str(), flags, 0600);
    }

    platform_test::scratch_folder m_folder;
};

TEST_F(OsPathFiles, BackslashPathsOpenAsLinuxNames)
{
    ASSERT_EQ(mkdir("sub", 0700), 0);
    ASSERT_EQ(mkdir("sub/dir", 0700), 0);
    const int fd = open_path(LR"(sub\dir/f.txt)", O_CREAT | O_WRONLY);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st{};
    EXPECT_EQ(stat("sub/dir/f.txt", &st), 0);

    // Refused paths never reach the file system, so no entry named "C:" or "\\srv" appears.
    EXPECT_LT(open_path(LR"(C:\x)", O_CREAT | O_WRONLY), 0);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_PATH_NOT_FOUND);
    EXPECT_LT(open_path(LR"(\\srv\sh\x)", O_CREAT | O_WRONLY), 0);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_NETPATH);
    // A single unexpected entry would show that a refused path had been created as a plain name.
    EXPECT_EQ(listing(), std::vector<std::wstring>{L"sub"});
}

TEST_F(OsPathFiles, EveryExistingNameIsListedReopenedAndDeleted)
{
    // Opened directly, without the conversion, so the name on disk is the single byte 0xFF.
    const int raw = open("\xff", O_CREAT | O_WRONLY, 0600); // not valid UTF-8
    ASSERT_GE(raw, 0);
    close(raw);
    const int cjk = open_path(L"\u6d78\u6c34.csv", O_CREAT | O_WRONLY);
    ASSERT_GE(cjk, 0);
    close(cjk);

    // The list is complete before the first unlink, so deleting cannot disturb the reading of the
    // folder.
    const std::vector<std::wstring> names = listing();
    ASSERT_EQ(names.size(), 2u);
    for (const std::wstring &name : names)
    {
        EXPECT_TRUE(name == L"\xdcff" || name == L"\u6d78\u6c34.csv");
        const int fd = open_path(name.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        close(fd);
        std::string os_name;
        // The listed text must lead back to the exact bytes on disk, or the unlink would miss the
        // file and the folder would not end up empty.
        ASSERT_TRUE(platform::to_os_name(name, os_name));
        EXPECT_EQ(unlink(os_name.c_str()), 0);
    }
    EXPECT_TRUE(listing().empty());
}
} // namespace
