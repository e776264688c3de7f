#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/find_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace files_test;
using ORVA::find_dir;
using ORVA::pathname;

namespace
{
// d/{a.log, b.txt, noext, sub/{c.log, deep/{e.log}}}
class DirSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/d";
        ::mkdir(root.c_str(), 0777);
        ::mkdir((root + "/sub").c_str(), 0777);
        ::mkdir((root + "/sub/deep").c_str(), 0777);
        write_file(root + "/a.log", "a");
        write_file(root + "/b.txt", "bb");
        write_file(root + "/noext", "");
        write_file(root + "/sub/c.log", "c");
        write_file(root + "/sub/deep/e.log", "e");
    }

    std::vector<std::wstring> walk(unsigned depth, const wchar_t *pattern, const std::string &folder = {})
    {
        std::vector<std::wstring> names;
        const std::wstring start = wide(folder.empty() ? root : folder);
        ok = ORVA::find_dirhier(
            start.c_str(), [&](const find_dir &entry) { names.emplace_back(entry.get_filename()); }, depth,
            pattern);
        std::sort(names.begin(), names.end());
        return names;
    }

    platform_test::scratch_folder scratch;
    std::string root;
    bool ok = false;
};

using names = std::vector<std::wstring>;

TEST_F(DirSearch, WalksByDepthAndPattern)
{
    EXPECT_EQ(walk(1, L"*.log"), names({L"a.log"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(walk(0, L"*.log"), names({L"a.log", L"c.log", L"e.log"}));
    EXPECT_EQ(walk(0, nullptr), names({L".", L".", L".", L"..", L"..", L"..", L"a.log", L"b.txt", L"c.log",
                                       L"deep", L"e.log", L"noext", L"sub"}));
    EXPECT_EQ(walk(2, nullptr), names({L".", L"..", L"c.log", L"deep"}));
    EXPECT_EQ(walk(3, nullptr), names({L".", L"..", L"e.log"}));
    // A search for "*.*" takes names without a dot as well.
    names all;
    find_dir entry(wide(root).c_str(), L"*.*");
    for (bool more = bool(entry); more; more = entry.find_next())
        all.emplace_back(entry.get_filename());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, names({L".", L"..", L"a.log", L"b.txt", L"noext", L"sub"}));
}

TEST_F(DirSearch, MissingFolderGivesFalseWithoutCallbacks)
{
    EXPECT_TRUE(walk(0, nullptr, root + "/missing").empty());
    EXPECT_FALSE(ok);
}

TEST_F(DirSearch, LinksAreReportedButNotEntered)
{
    ::mkdir((scratch.path() + "/outside").c_str(), 0777);
    write_file(scratch.path() + "/outside/foreign.log", "f");
    ASSERT_EQ(::symlink((scratch.path() + "/outside").c_str(), (root + "/link").c_str()), 0);
    ASSERT_EQ(::symlink(root.c_str(), (root + "/sub/loop").c_str()), 0);
    const names all = walk(0, nullptr);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"link"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"loop"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"foreign.log"), 0);

    find_dir entry(wide(root).c_str(), L"link");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry.is_link());
    EXPECT_TRUE(entry.is_directory());
    EXPECT_EQ(entry->dwFileAttributes, platform::FILE_ATTRIBUTE_DIRECTORY | platform::FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST_F(DirSearch, EntryRecordAndPathnames)
{
    const std::wstring folder = wide(root);
    find_dir with_sep((folder + L"\\").c_str(), L"b.txt");
    ASSERT_TRUE(with_sep);
    EXPECT_EQ(with_sep.get_pathname(), pathname((folder + L"\\b.txt").c_str()));
    EXPECT_EQ(with_sep->nFileSizeLow, 2u);
    EXPECT_EQ(with_sep->nFileSizeHigh, 0u);
    EXPECT_EQ(with_sep->dwFileAttributes, platform::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(platform::file_time_count(with_sep->ftCreationTime), platform::file_time_count(with_sep->ftLastWriteTime));
    EXPECT_FALSE(with_sep.find_next());
    EXPECT_STREQ(with_sep.get_filename(), L"");

    find_dir plain(folder.c_str(), L"SUB");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.get_pathname().string(), (folder + L"/sub").c_str());
    EXPECT_TRUE(plain.is_directory());
    plain.close();
    EXPECT_FALSE(plain);

    ORVA::find_file none((folder + L"/*.none").c_str());
    EXPECT_FALSE(none);
}

TEST_F(DirSearch, MirroredWalkCarriesTheSecondPath)
{
    std::vector<std::pair<std::wstring, std::wstring>> seen;
    const std::wstring mirror = wide(scratch.path() + "/mirror");
    ASSERT_TRUE(ORVA::find_dirhier2(
        wide(root).c_str(), mirror.c_str(),
        [&](const ORVA::find_dir2 &entry) {
            if (!entry.is_dots())
                seen.emplace_back(entry.get_pathname().c_str(), entry.get_pathname2().c_str());
        },
        3, nullptr));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, wide(root + "/sub/deep/e.log"));
    EXPECT_EQ(seen[0].second, mirror + L"/sub/deep/e.log");
}
} // namespace
