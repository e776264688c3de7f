#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/pathname.h>
#include <orva/temporary_pathname.h>

#include <platform/last_error.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace files_test;
using ORVA::pathname;

namespace
{
std::string os_form(const pathname &path)
{
    std::string out = platform::to_utf8(path.c_str());
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
}

class PathFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }
    pathname wat(const std::string &name) const { return pathname(wide(at(name)).c_str()); }

    platform_test::scratch_folder scratch;
};

TEST_F(PathFiles, AttributesFollowStat)
{
    write_file(at("f"), "x");
    ::mkdir(at("d").c_str(), 0777);
    EXPECT_TRUE(wat("f").exists());
    EXPECT_TRUE(wat("f").is_regular_file());
    EXPECT_FALSE(wat("f").is_directory());
    EXPECT_TRUE(wat("d").is_directory());
    EXPECT_FALSE(wat("d").is_regular_file());
    EXPECT_FALSE(wat("missing").exists());
    EXPECT_FALSE(wat("f").is_read_only());
    ::chmod(at("f").c_str(), 0444);
    EXPECT_TRUE(wat("f").is_read_only());
    // Both separators reach the same file.
    EXPECT_TRUE(pathname((wide(scratch.path()) + L"\\f").c_str()).exists());
}

TEST_F(PathFiles, NewerAndIdentical)
{
    write_file(at("old"), "1");
    write_file(at("new"), "2");
    const timespec old_times[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, at("old").c_str(), old_times, 0);
    EXPECT_TRUE(wat("new").is_newer(wat("old")));
    EXPECT_FALSE(wat("old").is_newer(wat("new")));
    EXPECT_TRUE(wat("old").is_newer(wat("missing")));
    EXPECT_FALSE(wat("missing").is_newer(wat("old")));

    ASSERT_EQ(::link(at("old").c_str(), at("hard").c_str()), 0);
    EXPECT_TRUE(wat("old").is_identical(wat("hard")));
    EXPECT_FALSE(wat("old").is_identical(wat("new")));
    ::mkdir(at("d").c_str(), 0777);
    EXPECT_FALSE(wat("d").is_identical(wat("d")));
}

TEST_F(PathFiles, CheckWritable)
{
    write_file(at("f"), "x");
    ::mkdir(at("d").c_str(), 0777);
    EXPECT_EQ(wat("f").check_writable(), 0u);
    EXPECT_EQ(wat("missing").check_writable(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(wat("d").check_writable(), platform::ERROR_ACCESS_DENIED);
    EXPECT_EQ(pathname(L"/dev/null").check_writable(), platform::ERROR_WRITE_FAULT);
}

TEST_F(PathFiles, DeleteRetriesOnlyRealFailures)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(wat("missing").delete_file());
    EXPECT_LT(elapsed_ms(start), 40);

    write_file(at("f"), "x");
    EXPECT_TRUE(wat("f").delete_file());
    EXPECT_FALSE(present(at("f")));

    // A path under a regular file fails with ENOTDIR for every user, root too.
    write_file(at("plain"), "x");
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wat("plain/x").delete_file());
    EXPECT_GE(elapsed_ms(start), 450);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_PATH_NOT_FOUND);
}

TEST_F(PathFiles, RenameNeverReplacesWithoutBeingAsked)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wat("missing").rename_file(wat("t"), false));
    EXPECT_LT(elapsed_ms(start), 40);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_NOT_FOUND);

    write_file(at("a"), "A");
    write_file(at("b"), "B");
    EXPECT_FALSE(wat("a").rename_file(wat("b"), false));
    EXPECT_EQ(read_file(at("a")), "A");
    EXPECT_EQ(read_file(at("b")), "B");

    EXPECT_TRUE(wat("a").rename_file(wat("c"), false));
    EXPECT_FALSE(present(at("a")));
    EXPECT_EQ(read_file(at("c")), "A");

    EXPECT_TRUE(wat("c").rename_file(wat("b"), true));
    EXPECT_EQ(read_file(at("b")), "A");
    EXPECT_FALSE(present(at("c")));
}

TEST_F(PathFiles, CopyKeepsModeAndTimeAndRefusesExistingTarget)
{
    write_file(at("src"), std::string(200000, 'q'));
    ::chmod(at("src").c_str(), 0640);
    const timespec times[2] = {{5000, 0}, {123456789, 500}};
    ::utimensat(AT_FDCWD, at("src").c_str(), times, 0);
    ASSERT_TRUE(wat("src").copy_file(wat("dst"), false));
    EXPECT_EQ(read_file(at("dst")), read_file(at("src")));
    struct stat st{};
    ASSERT_EQ(::stat(at("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 123456789);

    write_file(at("other"), "keep");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wat("src").copy_file(wat("other"), false));
    EXPECT_LT(elapsed_ms(start), 40);
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_EXISTS);
    EXPECT_EQ(read_file(at("other")), "keep");
    EXPECT_TRUE(wat("src").copy_file(wat("other"), true));
    EXPECT_EQ(read_file(at("other")).size(), 200000u);
}

TEST_F(PathFiles, DeleteFilesByDepth)
{
    ::mkdir(at("flat").c_str(), 0777);
    write_file(at("flat/1"), "1");
    write_file(at("flat/2"), "2");
    EXPECT_FALSE(wat("flat").delete_files(0));
    EXPECT_TRUE(present(at("flat/1")));
    EXPECT_TRUE(wat("flat").delete_files(1));
    EXPECT_FALSE(present(at("flat")));

    ::mkdir(at("tree").c_str(), 0777);
    ::mkdir(at("tree/a").c_str(), 0777);
    ::mkdir(at("tree/a/b").c_str(), 0777);
    write_file(at("tree/a/b/f"), "f");
    EXPECT_FALSE(wat("tree").delete_files(2));
    EXPECT_TRUE(present(at("tree/a/b/f")));
    EXPECT_TRUE(wat("tree").delete_files(-1));
    EXPECT_FALSE(present(at("tree")));

    EXPECT_FALSE(pathname().delete_files(-1));
    write_file(at("single"), "s");
    EXPECT_TRUE(wat("single").delete_files(0));
    EXPECT_FALSE(present(at("single")));
}

TEST_F(PathFiles, DeleteFilesRemovesLinksWithoutFollowingThem)
{
    ::mkdir(at("outside").c_str(), 0777);
    write_file(at("outside/precious"), "p");
    ::mkdir(at("tree").c_str(), 0777);
    ASSERT_EQ(::symlink(at("outside").c_str(), at("tree/link").c_str()), 0);
    // A cycle back to the tree itself must end too.
    ASSERT_EQ(::symlink(at("tree").c_str(), at("tree/loop").c_str()), 0);
    EXPECT_TRUE(wat("tree").delete_files(-1));
    EXPECT_FALSE(present(at("tree")));
    EXPECT_EQ(read_file(at("outside/precious")), "p");
}

TEST_F(PathFiles, MakeFolderHierarchies)
{
    ::mkdir(at("a").c_str(), 0777);
    const pathname deep((wide(scratch.path()) + L"\\a\\b\\c").c_str());
    EXPECT_TRUE(deep.mkdirheir());
    EXPECT_TRUE(present(at("a/b")));
    EXPECT_TRUE(present(at("a/b/c")));
    EXPECT_TRUE(deep.mkdirheir());
    EXPECT_FALSE(pathname(L"\\\\server").mkdirheir());

    pathname one(wat("x/y"));
    EXPECT_TRUE(one.mkdirheir1());
    EXPECT_TRUE(one.ends_with(L"/y/"));
    EXPECT_TRUE(present(at("x/y")));
    pathname unc(L"\\\\server");
    EXPECT_FALSE(unc.mkdirheir1());

    EXPECT_TRUE(wat("p/q/file.txt").file_mkdirheir());
    EXPECT_TRUE(present(at("p/q")));
    EXPECT_TRUE(pathname(L"file.txt").file_mkdirheir());

    EXPECT_TRUE(wat("single").mkdir());
    EXPECT_TRUE(wat("single").mkdir());
    EXPECT_FALSE(wat("none/single").mkdir());

    ::mkdir(at("empty").c_str(), 0777);
    EXPECT_TRUE(wat("empty").remove_directory());
    EXPECT_TRUE(wat("empty").remove_directory());
}

TEST_F(PathFiles, TemporaryFileNames)
{
    ::setenv("TMPDIR", scratch.path().c_str(), 1);
    const std::wregex name_form(L".*[/\\\\]tvt[0-9a-z]+\\.tmp");
    for (const wchar_t *suffix : {L".tmp", L"tmp"})
    {
        pathname path;
        ASSERT_TRUE(path.temporary_file_name(L"", suffix));
        EXPECT_TRUE(std::regex_match(path.c_str(), name_form)) << path.string().GetString();
        EXPECT_TRUE(path.is_regular_file());
        EXPECT_EQ(read_file(os_form(path)), "");
    }
    // Near a file: in its folder.
    write_file(at("near.txt"), "n");
    pathname beside;
    ASSERT_TRUE(beside.temporary_file_name(wat("near.txt"), L".tmp"));
    EXPECT_EQ(beside.dirname(), pathname(wide(scratch.path()).c_str()));

    pathname none(L"keep");
    EXPECT_FALSE(none.temporary_file_name(wat("missing/inner/x"), L".tmp"));
    EXPECT_TRUE(none.empty());
    ::unsetenv("TMPDIR");
}

TEST_F(PathFiles, TemporaryFoldersAndMoves)
{
    pathname folder;
    ASSERT_TRUE(folder.create_temporary_directory(L"job", wat(""), false));
    EXPECT_TRUE(folder.is_directory());
    EXPECT_TRUE(std::regex_match(folder.filename().c_str(), std::wregex(L"job[0-9a-f]{16}")));
    pathname fails;
    EXPECT_FALSE(fails.create_temporary_directory(L"job", wat("missing"), false));
    ::setenv("TMPDIR", scratch.path().c_str(), 1);
    EXPECT_TRUE(fails.create_temporary_directory(nullptr, wat("missing"), true));
    EXPECT_TRUE(fails.is_directory());
    ::unsetenv("TMPDIR");

    write_file(at("moved"), "m");
    pathname target;
    ASSERT_TRUE(target.move_to_temporary_file(L"old", wat("moved"), folder));
    EXPECT_FALSE(present(at("moved")));
    EXPECT_TRUE(target.is_regular_file());
    EXPECT_TRUE(std::regex_match(target.filename().c_str(), std::wregex(L"old[0-9a-f]{16}")));
}

TEST_F(PathFiles, SpecialFolders)
{
    ::setenv("XDG_CONFIG_HOME", at("cfg").c_str(), 1);
    ::setenv("XDG_DATA_HOME", at("data/").c_str(), 1);
    const pathname config = pathname::get_special_folder(26);
    EXPECT_EQ(config, pathname((wide(at("cfg")) + L"\\").c_str()));
    EXPECT_TRUE(present(at("cfg")));
    const pathname data = pathname::get_special_folder(28);
    EXPECT_TRUE(data.ends_with(L"data\\"));
    EXPECT_FALSE(data.ends_with(L"/\\"));
    EXPECT_TRUE(pathname::get_special_folder(0x23).ends_with(L"/var/lib\\"));
    EXPECT_TRUE(pathname::get_special_folder(99).empty());
    EXPECT_TRUE(pathname::get_media_folder().empty());
}

TEST_F(PathFiles, TemporaryPathNameOwnsItsFile)
{
    write_file(at("owned"), "o");
    {
        ORVA::CTemporaryPathName owner(wat("owned"));
        EXPECT_FALSE(owner.IsEmpty());
        EXPECT_TRUE(owner->exists());
    }
    EXPECT_FALSE(present(at("owned")));

    write_file(at("kept"), "k");
    {
        ORVA::CTemporaryPathName owner(wat("kept"));
        const pathname released = owner.Detach();
        EXPECT_TRUE(owner.IsEmpty());
        EXPECT_EQ(released, wat("kept"));
    }
    EXPECT_TRUE(present(at("kept")));

    write_file(at("shared"), "s");
    {
        ORVA::CTemporaryPathName first(wat("shared"));
        ORVA::CTemporaryPathName second(first);
        EXPECT_TRUE(second.DeleteFileW());
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_FALSE(present(at("shared")));
        EXPECT_TRUE(first.DeleteFileW());
    }
    ORVA::CTemporaryPathName empty;
    EXPECT_TRUE(empty.DeleteFileW());
}
} // namespace
