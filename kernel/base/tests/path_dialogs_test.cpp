/*
 * Tests the questions a pathname asks before a file is written or a folder is used, on real files
 * in a scratch folder. A scripted message box stands in for the user: it gives the listed answers
 * in turn and records what was shown, so it has to exist before the call under test. Strings that
 * a test does not set appear as numbers in angle brackets.
 */
#include "kernel_strings_fake.h"
#include "scratch_folder.h"

#include <orva/message_texts.h>
#include <orva/pathname.h>

#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{
using namespace ORVA;
using kernel_test::fake_kernel_strings;
using kernel_test::scripted_message_box;

class PathDialogs : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. With an empty folder path, at("dir")
    // would mean /dir in the root of the file system.
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    pathname at(const char *name) const { return pathname(platform::from_utf8(folder.path() + "/" + name).c_str()); }
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns.
    void make_file(const char *name) const { std::ofstream(folder.path() + "/" + name) << "x"; }

    platform_test::scratch_folder folder;
    fake_kernel_strings strings;
};

TEST_F(PathDialogs, WriteQueryForMissingAndExistingFiles)
{
    {
        scripted_message_box box;
        EXPECT_TRUE(at("missing.txt").query_write_file(false, nullptr));
        // The query does not look at the folder: a file that doesn't exist passes without a
        // question, even if its folder is missing too.
        EXPECT_TRUE(at("no/such/folder/x.txt").query_write_file(true, nullptr));
        EXPECT_TRUE(box.shown().empty());
    }
    make_file("there.txt");
    {
        scripted_message_box box;
        // With false no overwrite question is wanted, so an existing file that can be written
        // passes silently.
        EXPECT_TRUE(at("there.txt").query_write_file(false, L"shown name"));
        EXPECT_TRUE(box.shown().empty());
    }
    strings.set(kstr_overwritePrompt, L"Overwrite {0}?");
    for (const int answer : {platform::IDYES, platform::IDNO})
    {
        // Each answer gets a new box, so exactly one message is expected each time.
        scripted_message_box box({answer});
        EXPECT_EQ(at("there.txt").query_write_file(true, L"shown name"), answer == platform::IDYES);
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_EQ(box.shown()[0].text, L"Overwrite shown name?");
        EXPECT_EQ(box.shown()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    }
    // Without a display name the path is shown.
    scripted_message_box box({platform::IDYES});
    EXPECT_TRUE(at("there.txt").query_write_file(true, L""));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, L"Overwrite " + std::wstring(at("there.txt").c_str()) + L"?");
}

TEST_F(PathDialogs, WriteQueryRefusesWhatCannotBeWritten)
{
    // A folder cannot be opened for writing and is not read-only: the system's text says why.
    ASSERT_EQ(::mkdir((folder.path() + "/dir").c_str(), 0755), 0);
    {
        scripted_message_box box;
        EXPECT_FALSE(at("dir").query_write_file(false, L"d"));
        ASSERT_EQ(box.shown().size(), 1u);
        // The failed open is reported as the system text of code 5, on the line below the display
        // name.
        EXPECT_EQ(box.shown()[0].text, L"d\n" + std::wstring(ORVAGetWin32ErrorMessage(5, 0).GetString()));
        EXPECT_EQ(box.shown()[0].type, platform::MB_ICONWARNING);
    }

    // A read-only file. The superuser may write any file, so the check runs as another user.
    make_file("ro.txt");
    ASSERT_EQ(::chmod((folder.path() + "/ro.txt").c_str(), 0444), 0);
    // The other user needs search permission on the folder to reach the file at all; otherwise the
    // check would fail for the wrong reason.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const pathname read_only = at("ro.txt");
    // The result is a single bool and not a set of test assertions, because a failure recorded in
    // the forked child would never reach the parent.
    auto check = [&]() {
        scripted_message_box box;
        const bool allowed = read_only.query_write_file(false, L"ro.txt");
        return !allowed && box.shown().size() == 1 && box.shown()[0].text == L"ro.txt\n<21>" &&
               box.shown()[0].type == platform::MB_ICONWARNING;
    };
    if (::geteuid() != 0)
    {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group has to change first, since the process may no longer do so once it has given up
    // the superuser's id. _exit skips exit handlers and destructors, which belong to the parent's
    // run.
    if (child == 0)
        _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && check() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so a child ended by a signal counts
    // as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PathDialogs, EnsureDirectory)
{
    ASSERT_EQ(::mkdir((folder.path() + "/dir").c_str(), 0755), 0);
    {
        scripted_message_box box;
        EXPECT_TRUE(at("dir").ensure_directory());
        EXPECT_TRUE(box.shown().empty());
    }
    make_file("file");
    {
        scripted_message_box box;
        // A file in the folder's place brings a warning at once, without an offer to create
        // anything.
        EXPECT_FALSE(at("file").ensure_directory());
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_EQ(box.shown()[0].text, L"<23>");
        EXPECT_EQ(box.shown()[0].type, platform::MB_ICONWARNING);
    }
    strings.set(kstr_folderNotExists, L"Create {0}?");
    {
        scripted_message_box box({platform::IDNO});
        EXPECT_FALSE(at("new/deep").ensure_directory());
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_EQ(box.shown()[0].text, L"Create " + std::wstring(at("new/deep").c_str()) + L"?");
        EXPECT_EQ(box.shown()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
        // After a no, not even the upper of the two missing folders may have been made.
        EXPECT_FALSE(at("new").exists());
    }
    {
        scripted_message_box box({platform::IDYES});
        // One yes covers the whole path: the missing parent is created along with the folder.
        EXPECT_TRUE(at("new/deep").ensure_directory());
        EXPECT_TRUE(at("new/deep").is_directory());
    }
    {
        // A folder below a file cannot be made.
        scripted_message_box box({platform::IDYES});
        // The single answer goes to the question; the warning about the failure is the second box.
        EXPECT_FALSE(at("file/sub").ensure_directory());
        ASSERT_EQ(box.shown().size(), 2u);
        EXPECT_EQ(box.shown()[1].text, L"<24>");
        EXPECT_EQ(box.shown()[1].type, platform::MB_ICONWARNING);
    }
}
} // namespace
