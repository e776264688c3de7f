/*
 * Checks how stdio_file_ex records a failure and words it for the user, and how CHugeFileReader
 * serves byte ranges from block reads. A failing operation leaves a Win32 code, a failed flag and
 * a text; get_error_message puts the file name, when there is one, on a line before that text. The
 * record outlasts the operation, so tests clear it between steps to tell a new failure from an old
 * one. Texts such as <7> are kernel strings, while system_text supplies the system's wording.
 * Message boxes are answered from a script, which also records what was shown.
 */
#include "files_test_util.h"
#include "kernel_strings_fake.h"
#include "scratch_folder.h"

#include <orva/stdio_file_ex.h>

#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using namespace files_test;
using kernel_test::fake_kernel_strings;
using kernel_test::scripted_message_box;
using kernel_test::system_text;
using ORVA::CHugeFileReader;
using ORVA::pathname;
using ORVA::stdio_file_ex;

namespace
{
// The message text without the file name line.
std::wstring raw(const stdio_file_ex &f)
{
    return f.get_raw_error_message().GetString();
}

// Every test gets a new fixture object, and so its own folder. No test uses strings by name; the
// member keeps the fake alive for the whole test.
class FilesWithErrors : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // folder path.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }
    std::wstring wat(const std::string &name) const { return wide(at(name)); }
    platform_test::scratch_folder scratch;
    fake_kernel_strings strings;
};

// --- The record -----------------------------------------------------------------------------

TEST_F(FilesWithErrors, CErrorNumbersBecomeWin32Codes)
{
    // Pairs an errno value with the expected Win32 code and text. Several errors may share a code:
    // EACCES, ENOTDIR and EISDIR all become 5. ENOMEM gets a kernel string instead of the system's
    // text for 8.
    const struct
    {
        int crt_errno;
        uint32_t code;
        std::wstring text;
    } cases[] = {
        {ESRCH, 0, L"<5>"}, // not in the run time's table
        {ENOENT, 2, system_text(2)},
        {EPERM, 4317, system_text(4317)},
        {EIO, 1117, system_text(1117)},
        {E2BIG, 10, system_text(10)},
        {EBADF, 6, system_text(6)},
        {ECHILD, 128, system_text(128)},
        {EAGAIN, 89, system_text(89)},
        {ENOMEM, 8, L"<3>"},
        {EACCES, 5, system_text(5)},
        {EFAULT, 487, system_text(487)},
        {EBUSY, 170, system_text(170)},
        {EEXIST, 80, system_text(80)},
        {ENOTDIR, 5, system_text(5)},
        {EISDIR, 5, system_text(5)},
        {EINVAL, 87, system_text(87)},
        {EMFILE, 4, system_text(4)},
        {ENOTTY, 117, system_text(117)},
        {ESPIPE, 132, system_text(132)},
        {EMLINK, 1142, system_text(1142)},
        {EPIPE, 109, system_text(109)},
        {ENAMETOOLONG, 206, system_text(206)},
        {ENOSYS, 120, system_text(120)},
        {ENOTEMPTY, 145, system_text(145)},
    };
    for (const auto &c : cases)
    {
        // A new object has no file name, so the full message must equal the raw text.
        stdio_file_ex f;
        f.set_crt_error(c.crt_errno);
        EXPECT_EQ(f.get_os_error(), c.code) << c.crt_errno;
        EXPECT_EQ(raw(f), c.text) << c.crt_errno;
        EXPECT_EQ(f.get_error_message(), c.text.c_str());
        EXPECT_TRUE(f.is_failed());
    }

    // The DOS error, when there is one, comes first.
    stdio_file_ex f;
    f.set_filename(pathname(L"/data/a.csv"));
    // ENOENT alone would give 2; the sharing violation passed beside it wins and gives 32.
    f.set_crt_error(ENOENT, platform::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(f.get_os_error(), 32u);
    EXPECT_EQ(std::wstring(f.get_error_message()), L"/data/a.csv\n" + system_text(32));
    errno = ENOSPC;
    // Without arguments, set_crt_error takes both stored values. The DOS error must be zero here,
    // or it would take precedence over ENOSPC, which becomes 112.
    platform::set_crt_dos_error(0);
    f.set_crt_error();
    EXPECT_EQ(f.get_os_error(), 112u);
}

TEST_F(FilesWithErrors, NamedFailuresUseTheKernelsTexts)
{
    stdio_file_ex f;
    const struct
    {
        void (stdio_file_ex::*record)();
        uint32_t code;
        const wchar_t *text;
    } cases[] = {
        {&stdio_file_ex::set_out_of_memory, 14, L"<3>"},
        {&stdio_file_ex::set_invalid_format, 13, L"<6>"},
        {&stdio_file_ex::set_read_error, 1117, L"<7>"},
        {&stdio_file_ex::set_write_error, 1117, L"<8>"},
    };
    // One object serves all rows, so each record must replace the one before. Read and write
    // errors share code 1117 and differ in their text alone.
    for (const auto &c : cases)
    {
        (f.*c.record)();
        EXPECT_EQ(f.get_os_error(), c.code);
        EXPECT_EQ(raw(f), c.text);
    }
    // Codes 8 and 14 both mean that memory ran out and share one text; 0 carries no reason and
    // gets the text for an unknown error.
    for (const auto &[code, text] : {std::pair{0u, L"<5>"}, std::pair{8u, L"<3>"}, std::pair{14u, L"<3>"}})
    {
        f.set_win32_error(code);
        EXPECT_EQ(f.get_os_error(), code);
        EXPECT_EQ(raw(f), text);
    }
    // A code without a system message falls back to a kernel string, but the code itself is kept.
    f.set_win32_error(12345);
    EXPECT_EQ(raw(f), L"<4>");

    // Clearing the text leaves the code and the failed flag alone; the flag needs clear_failed.
    f.clear_error_message();
    EXPECT_FALSE(f.has_error_message());
    EXPECT_EQ(raw(f), L"");
    EXPECT_EQ(f.get_os_error(), 12345u);
    EXPECT_TRUE(f.is_failed());
    f.clear_failed();
    EXPECT_FALSE(f.is_failed());
}

TEST_F(FilesWithErrors, ShowsItsMessageOnce)
{
    stdio_file_ex f;
    {
        scripted_message_box box({platform::IDOK});
        // With no message recorded, the result is 1, which is also the value of IDOK. The empty
        // list of shown boxes is therefore what proves that nobody was asked.
        EXPECT_EQ(f.show_error_message(platform::MB_OK), 1);
        EXPECT_TRUE(box.shown().empty());
    }
    scripted_message_box box({platform::IDRETRY});
    f.set_filename(pathname(L"x.txt"));
    f.set_read_error();
    EXPECT_EQ(f.show_error_message(platform::MB_RETRYCANCEL), platform::IDRETRY);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, L"x.txt\n<7>");
    EXPECT_EQ(box.shown()[0].type, platform::MB_RETRYCANCEL);
    // Showing the message uses it up, so the next call returns 1 without needing a second scripted
    // answer.
    EXPECT_FALSE(f.has_error_message());
    EXPECT_EQ(f.show_error_message(platform::MB_OK), 1);
}

// --- Items ----------------------------------------------------------------------------------

TEST_F(FilesWithErrors, ItemReadsAndWritesRecordTheirFailures)
{
    stdio_file_ex f;
    ASSERT_TRUE(f.open(wat("items").c_str(), L"wb"));
    const char bytes[] = "abcdefghijkl";
    // The byte count (SIZE_MAX / 2 + 1) * 2 wraps to 0. It must be refused as an invalid
    // parameter, not taken for an empty write.
    EXPECT_FALSE(f.write(bytes, SIZE_MAX / 2 + 1, 2));
    EXPECT_EQ(f.get_os_error(), 87u);
    f.clear_failed();
    // Zero items, or items of zero size, succeed and write nothing, as the file contents confirm
    // below.
    EXPECT_TRUE(f.write(bytes, 4, 0));
    EXPECT_TRUE(f.write(bytes, 0, 4));
    EXPECT_TRUE(f.write(bytes, 4, 3));
    EXPECT_FALSE(f.is_failed());
    ASSERT_TRUE(f.close());
    EXPECT_EQ(read_file(at("items")), "abcdefghijkl");

    // An open that may ask names the file in messages.
    ASSERT_TRUE(f.open(wat("items").c_str(), L"rb", false));
    char in[16] = {};
    EXPECT_TRUE(f.read(in, 4, 2));
    EXPECT_EQ(std::string(in, 8), "abcdefgh");
    f.clear_error_message();
    EXPECT_TRUE(f.read(in, 4, 0));
    EXPECT_FALSE(f.is_failed());
    EXPECT_FALSE(f.has_error_message());
    // Eight of the twelve bytes are consumed, so two items of 4 cannot be filled: an item read
    // that comes up short is a read error.
    EXPECT_FALSE(f.read(in, 4, 2));
    EXPECT_EQ(f.get_os_error(), 1117u);
    EXPECT_EQ(raw(f), L"<7>");
    EXPECT_EQ(std::wstring(f.get_error_message()), wat("items") + L"\n<7>");

    f.clear_failed();
    // The short read above used up the last bytes. Byte and character reads treat the end of the
    // file as a normal result and record no failure.
    EXPECT_EQ(f.read_bytes(in, 4), 0u);
    EXPECT_EQ(f.get(), EOF);
    EXPECT_FALSE(f.is_failed());
    // Writing to a stream opened for reading fails in the stream itself.
    EXPECT_FALSE(f.put('x'));
    // The stream reports EBADF, which the table of C errors turns into 6.
    EXPECT_EQ(f.get_os_error(), 6u);
    EXPECT_FALSE(f.write(bytes, 1, 1));
    EXPECT_TRUE(f.is_failed());
}

TEST_F(FilesWithErrors, FormatsThroughTheKernelsDialect)
{
    stdio_file_ex f;
    ASSERT_TRUE(f.open(wat("out.csv").c_str(), L"w"));
    // Counts characters before newline translation: "x=" and ";" take 3, the number 13, "w" and
    // the newline 2, together 18. %S takes a wide string in this narrow format.
    EXPECT_EQ(f.printf("%s=%I64d;%S\n", "x", static_cast<int64_t>(1) << 40, L"w"), 18);
    // Wide text reaches the file in the ANSI code page (932).
    EXPECT_EQ(f.wprintf(L"%s,%d\n", L"\u65E5\u672C", 7), 5);
    // These two bytes are already code page 932 text and must pass through unconverted. The wide
    // call above returns 5 characters, although its two Japanese ones take four bytes in the file.
    EXPECT_EQ(f.printf("\x93\xFA\n"), 3);
    EXPECT_FALSE(f.is_failed());
    // %n is refused as an invalid parameter.
    EXPECT_EQ(f.printf("%n", nullptr), -1);
    EXPECT_EQ(f.get_os_error(), 87u);
    ASSERT_TRUE(f.close());
    // Text mode writes every newline as \r\n, which the returned counts leave out.
    EXPECT_EQ(read_file(at("out.csv")), "x=1099511627776;w\r\n\x93\xFA\x96\x7B,7\r\n\x93\xFA\r\n");
}

TEST_F(FilesWithErrors, FailedClosesFlushesAndSeeksAreRecorded)
{
    stdio_file_ex f;
    // /dev/full opens normally but fails writes with ENOSPC. The printf only fills the buffer, so
    // it succeeds and the error appears at the flush.
    ASSERT_TRUE(f.open(L"/dev/full", L"wb"));
    EXPECT_EQ(f.printf("x"), 1);
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(f.get_os_error(), 112u);
    // Leaves something in the buffer for close to write. Clearing the flag afterwards does not
    // reset the code.
    f.printf("y");
    f.clear_failed();
    EXPECT_FALSE(f.close());
    EXPECT_EQ(f.get_os_error(), 112u);

    ASSERT_TRUE(f.open(L"/dev/null", L"rb"));
    f.clear_failed();
    // 99 is no valid origin, so the seek fails with EINVAL, recorded as 87.
    EXPECT_FALSE(f.seek(0, 99));
    EXPECT_EQ(f.get_os_error(), 87u);
    ASSERT_TRUE(f.close());
    // After close there is no stream, which counts as a bad handle, 6.
    EXPECT_FALSE(f.seek64(0, SEEK_SET));
    EXPECT_EQ(f.get_os_error(), 6u);

    // The record moves with the stream.
    stdio_file_ex g(std::move(f));
    EXPECT_EQ(g.get_os_error(), 6u);
    EXPECT_TRUE(g.is_failed());
}

// --- Opening with a question ----------------------------------------------------------------

// A file whose share-flag open fails with a sharing violation a given number of times.
class busy_file : public stdio_file_ex
{
public:
    using stdio_file_ex::open;
    // The using declaration above keeps the other open overloads visible, which the override below
    // would otherwise hide.
    explicit busy_file(int failures) : m_failures(failures) {}
    // Stands in for the attempt made by the open that may ask: that one calls this virtual
    // overload once per try, so the test needs no second process holding the file.
    bool open(const wchar_t *name, const wchar_t *mode, int share_flags) override
    {
        // Recorded before the outcome is decided, so refused attempts are listed too.
        shares.push_back(share_flags);
        if (m_failures-- > 0)
        {
            // Both values are set as a real failed open would leave them. EACCES alone would be
            // reported as 5; the DOS error makes it 32.
            errno = EACCES;
            platform::set_crt_dos_error(platform::ERROR_SHARING_VIOLATION);
            return false;
        }
        return stdio_file_ex::open(name, mode, share_flags);
    }
    std::vector<int> shares;

private:
    int m_failures;
};

TEST_F(FilesWithErrors, SharingViolationsAskAbortRetryIgnore)
{
    write_file(at("busy.csv"), "1");
    const pathname path(wat("busy.csv").c_str());
    // Ignore is offered while there is still a sharing restriction to drop. After that, or when
    // the caller chose the flag, Retry and Cancel remain.
    const unsigned ari = platform::MB_ABORTRETRYIGNORE | platform::MB_ICONWARNING;
    const unsigned rc = platform::MB_RETRYCANCEL | platform::MB_ICONWARNING;
    const struct
    {
        // With 9 the file stays busy longer than any script lasts, so the user's answer ends the
        // loop.
        int failures;
        // -1 leaves the choice to the class, which starts with 0x80 and changes to 0x40 after
        // Ignore. An explicit value such as 0x10 is kept for every attempt.
        int share_flags;
        bool ask;
        std::vector<int> answers;
        // In the first row, Retry repeats 0x80, Ignore switches to 0x40 and Cancel gives up: three
        // boxes for three attempts. In the third, two failures take two boxes and the third
        // attempt opens the file.
        bool opened;
        std::vector<unsigned> styles;
        std::vector<int> shares;
    } cases[] = {
        // Retry tries again; Ignore drops the sharing restriction and asks Retry/Cancel.
        {9,
         -1,
         true,
         {platform::IDRETRY, platform::IDIGNORE, platform::IDCANCEL},
         false,
         {ari, ari, rc},
         {0x80, 0x80, 0x40}},
        {9,
         -1,
         true,
         {platform::IDIGNORE, platform::IDRETRY, platform::IDABORT},
         false,
         {ari, rc, rc},
         {0x80, 0x40, 0x40}},
        {2, -1, true, {platform::IDRETRY, platform::IDRETRY}, true, {ari, ari}, {0x80, 0x80, 0x80}},
        {1, 0x10, true, {platform::IDRETRY}, true, {rc}, {0x10, 0x10}},
        {9, -1, true, {platform::IDABORT}, false, {ari}, {0x80}},
        {9, -1, false, {}, false, {}, {0x80}},
    };
    for (const auto &c : cases)
    {
        scripted_message_box box(c.answers);
        busy_file f(c.failures);
        // Plants an old failure, so that a successful open has to clear it and a failed one has to
        // replace its text.
        f.set_read_error();
        EXPECT_EQ(f.open(path, L"r", c.ask, c.share_flags), c.opened);
        EXPECT_EQ(f.shares, c.shares);
        std::vector<unsigned> styles;
        for (const auto &shown : box.shown())
        {
            styles.push_back(shown.type);
            EXPECT_EQ(shown.text, wat("busy.csv") + L"\n" + system_text(32));
        }
        EXPECT_EQ(styles, c.styles);
        EXPECT_EQ(f.is_failed(), !c.opened);
        // The name is kept after a failed open too, since the message needs it.
        EXPECT_EQ(f.get_filename(), path);
    }
}

TEST_F(FilesWithErrors, OtherOpenFailuresNeverAsk)
{
    // Supplies an answer although none should be used: a question asked by mistake would then show
    // up in the list.
    scripted_message_box box({platform::IDRETRY});
    stdio_file_ex f;
    EXPECT_FALSE(f.open(wat("missing.csv").c_str(), L"r", true));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(f.get_os_error(), 2u);
    EXPECT_EQ(std::wstring(f.get_error_message()), wat("missing.csv") + L"\n" + system_text(2));

    write_file(at("there.csv"), "1");
    // Reuses the object that has just failed; a successful open must reset its flag.
    EXPECT_TRUE(f.open(wat("there.csv").c_str(), L"r", true));
    EXPECT_FALSE(f.is_failed());
    EXPECT_EQ(f.get(), '1');
}

// --- CHugeFileReader ------------------------------------------------------------------------

std::string pattern(size_t n)
{
    std::string s(n, 0);
    // The pattern repeats every 251 bytes, which divides neither 4096 nor 1000, so data taken from
    // a neighbouring block does not match.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 % 251);
    return s;
}

TEST_F(FilesWithErrors, HugeFileReaderServesAnyRangeFromWholeBlocks)
{
    // 8292 bytes: two full blocks of 4096 and a tail of 100, so the last block is always a partial
    // one.
    const std::string data = pattern(4096 * 2 + 100);
    write_file(at("huge.bin"), data);
    // 4096 suits O_DIRECT; 1000 is no sector multiple, so such reads fall back to the cache.
    for (const uint32_t block : {4096u, 1000u})
    {
        CHugeFileReader r;
        ASSERT_TRUE(r.Open(pathname(wat("huge.bin").c_str()), block));
        ASSERT_TRUE(r);
        EXPECT_EQ(r.GetFileSize(), static_cast<int64_t>(data.size()));
        const struct
        {
            uint64_t offset;
            uint64_t count;
        } ranges[] = {{0, 10}, {4000, 200}, {4090, 4106}, {100, 8000}, {8190, 5}, {0, 4096 * 2 + 100}};
        // With 4096-byte blocks, {4000, 200} crosses one boundary, {4090, 4106} runs from the end
        // of the first block into the tail and so touches all three, and {8190, 5} crosses into
        // the tail.
        for (const auto &range : ranges)
        {
            std::string out(range.count, '?');
            r.SetOffset(range.offset);
            EXPECT_EQ(r.ReadBytes(out.data(), range.count), range.count);
            EXPECT_EQ(out, data.substr(range.offset, range.count)) << range.offset << " " << block;
        }

        // At the end: the rest, then nothing until the offset is set again.
        std::string out(1000, 0);
        r.SetOffset(8000);
        // 8292 - 8000 leaves 292 bytes. A short count is the normal result here, unlike in Read.
        EXPECT_EQ(r.ReadBytes(out.data(), 1000), 292u);
        EXPECT_EQ(out.substr(0, 292), data.substr(8000));
        EXPECT_EQ(r.ReadBytes(out.data(), 1), 0u);
        // The last byte of the file: five are asked for and one is delivered.
        r.SetOffset(8291);
        EXPECT_EQ(r.ReadBytes(out.data(), 5), 1u);
        EXPECT_EQ(r.ReadBytes(out.data(), 5), 0u);
        r.SetOffset(0);
        EXPECT_EQ(r.ReadBytes(out.data(), 3), 3u);
    }
}

TEST_F(FilesWithErrors, HugeFileReaderReportsShortReadsAndFailedOpens)
{
    write_file(at("small.bin"), pattern(100));
    write_file(at("other.bin"), "other");
    CHugeFileReader r;
    ASSERT_TRUE(r.Open(wat("small.bin").c_str(), 4096));
    int32_t values[25];
    // 25 items of 4 bytes are exactly the 100 bytes of the file. Zero more items still succeed at
    // the end, one more fails.
    EXPECT_TRUE(r.Read(values, 4, 25));
    EXPECT_TRUE(r.Read(values, 4, 0));
    EXPECT_FALSE(r.Read(values, 4, 1));
    // This class uses the system's text for 1117, where stdio_file_ex shows the kernel string <7>.
    EXPECT_EQ(std::wstring(r.GetMessageW()), wat("small.bin") + L"\n" + system_text(1117));
    // Going back to the start leaves the item count as the only reason to fail: its byte count
    // wraps to 0 and would otherwise look like an empty read.
    r.SetOffset(0);
    EXPECT_FALSE(r.Read(values, SIZE_MAX / 2 + 1, 4));

    // A block of the old file never serves the next one.
    ASSERT_TRUE(r.Open(wat("other.bin").c_str(), 4096));
    char text[5];
    // Both files are read from offset 0, so a block left from small.bin would show as pattern
    // bytes. The open also starts at the beginning again and drops the old message.
    EXPECT_TRUE(r.Read(text, 1, 5));
    EXPECT_EQ(std::string(text, 5), "other");
    EXPECT_EQ(std::wstring(r.GetMessageW()), L"");

    // A failed open gives up the previous file but keeps the new name for the message; the size
    // becomes -1 and reads deliver nothing. Close then forgets the name.
    EXPECT_FALSE(r.Open(wat("missing.bin").c_str(), 4096));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.GetFileSize(), -1);
    EXPECT_EQ(std::wstring(r.GetMessageW()), wat("missing.bin") + L"\n" + system_text(2));
    EXPECT_EQ(r.GetFileName(), pathname(wat("missing.bin").c_str()));
    EXPECT_EQ(r.ReadBytes(text, 1), 0u);
    r.Close();
    EXPECT_EQ(r.GetFileName(), pathname());
}
} // namespace
