// The conversion context in the test process: the text export against its golden file, the sign
// of small negative origins, its refusals and failures, and progress lines on a pipe.
#include <orva_test_paths.h>
#include "export_test_util.h"
#include "scratch_folder.h"

#include <pvx/conv_context.h>
#include <pvx/pvxexport_messages.h>

#include <orva/systime.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace text_export_tests
{
namespace
{
using export_test::LogRecord;
using export_test::LogSetContents;

// Calls the text export inside the test process, on log sets written to a scratch folder, and
// compares the returned code, the output file and the log. The fixture's run builds an argument
// list and uses a new context each time, so no state of a context passes from one run to the next.
// The log and the time zone are shared by the process, so SetUp directs the log into the scratch
// folder and sets the zone to zero, and TearDown puts the zone back. The last test drives a
// context directly to observe its watcher.
std::string crlf(const std::string &text)
{
    std::string out;
    // The golden text must hold bare line feeds: an existing "\r\n" would become "\r\r\n" and
    // never match.
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The path as the option parser keeps it, with the system's separators.
ORVA::pathname kernel_path(const std::string &path)
{
    ORVA::pathname p(pvx_test::wide(path).c_str());
    p.slash_to_backsl();
    return p;
}

// Without a line end, find returns npos and the whole text comes back.
std::string first_line(const std::string &text)
{
    return text.substr(0, text.find("\r\n"));
}

class TextExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        static_cast<void>(PvxexportMessages());
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        log.set_priority(ORVA::syslog_debug);
        // Together with the scratch folder the two name parts give "export.log", the file that
        // log() reads.
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, L"export", L".log"));
        // The header's local times are those of UTC here.
        bias = ORVA::systime::g_timezone;
        // A global of the whole process: its old value is saved in bias first, so that later tests
        // get it back.
        ORVA::systime::g_timezone = 0;
    }

    void TearDown() override { ORVA::systime::g_timezone = bias; }

    // Runs "txt" with the arguments in a fresh context; the result code.
    int32_t run(const std::vector<std::string> &arguments)
    {
        // The sub-command takes the first place of the argument list and is counted in the number
        // passed on; the closing null pointer is not.
        std::vector<std::wstring> texts{L"txt"};
        for (const std::string &a : arguments)
            texts.push_back(pvx_test::wide(a));
        // Filled only after texts is complete, because a growing vector moves its strings and
        // would leave these pointers dangling.
        std::vector<const wchar_t *> argv;
        for (const std::wstring &t : texts)
            argv.push_back(t.c_str());
        argv.push_back(nullptr);
        CConvContext context;
        const int32_t code = context.ExportText(static_cast<int>(texts.size()), argv.data());
        context.Close();
        return code;
    }

    std::vector<std::string> log() const { return pvx_test::log_lines(root + "export.log"); }

    // Without an argument the text is formatted from the id alone. The result is a whole log line
    // with its "Error: " prefix, ready to compare.
    static std::string message(uint32_t id, const wchar_t *argument = nullptr)
    {
    // Lines show their paths as the system writes them.
        return pvx_test::shown("Error: " +
                               pvx_test::utf8(argument ? PvxFormatMessage(id, argument) : PvxFormatMessage(id)));
    }

    platform_test::scratch_folder scratch;
    std::string root;
    ORVA::milliseconds bias = 0;
};

TEST_F(TextExport, OutputEqualsTheGoldenFile)
{
    LogSetContents contents;
    // One record at the start with a tile, one without tiles 61.5 seconds later and one 1.5
    // seconds before the start, so the golden text covers fractions of a second and a negative
    // time.
    contents.records = {LogRecord{export_test::kStartTime, {export_test::fixture_tile(31, 61)}},
                    LogRecord{export_test::kStartTime + 61500, {}},
                    LogRecord{export_test::kStartTime - 1500, {}}};
    export_test::write_log_set(root + "run", contents);
    // The extension file is not read.
    ASSERT_EQ(std::remove((root + "run.zvqext").c_str()), 0);
    ASSERT_EQ(run({"-o", root + "out.txt", root + "run"}), 0);
    const std::string golden = pvx_test::read_file(orva_test::build_path("PVXEXPORT_TEST_DIR") + "/text_export_golden.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(pvx_test::read_file(root + "out.txt"), crlf(golden));
    // A successful export leaves no line at all in this log, not even an "Info: " one.
    EXPECT_TRUE(log().empty());
}

TEST_F(TextExport, OriginsAsDegreesMinutesSecondsAndMilliseconds)
{
    struct Case
    {
        double latitude_deg;
        const char *text;
    };
    // The sign is written even where the degrees are 0, as in "-0,30,0,0". For 35.6812345 the
    // fraction gives 40.874 minutes, .874 of a minute gives 52.444 seconds, and so 35,40,52,444.
    // The value -0.0000001 is only 0.36 ms, which is cut to 0 while the sign stays.
    const Case cases[] = {
        {-0.5, "-0,30,0,0,"},          {0.5, "0,30,0,0,"},        {0, "0,0,0,0,"}, {-10.25, "-10,15,0,0,"},
        {35.6812345, "35,40,52,444,"}, {-0.0000001, "-0,0,0,0,"},
    };
    for (const Case &c : cases)
    {
        LogSetContents contents;
        // The set stores its origin in the unit that kDegree converts to, not in degrees.
        contents.latitude = c.latitude_deg * export_test::kDegree;
        export_test::write_log_set(root + "run", contents);
        ASSERT_EQ(run({"-o", root + "out.txt", root + "run"}), 0) << c.text;
        // Only the beginning of the first line is compared, as long as the expected text; the
        // longitude and the rest follow it.
        EXPECT_EQ(first_line(pvx_test::read_file(root + "out.txt")).substr(0, std::string(c.text).size()),
                  c.text);
    }
}

TEST_F(TextExport, AnOriginWithoutATextFormIsAnUnreadableLog)
{
    // Values that are not finite, one degree beyond the largest accepted size, and one far out of
    // range on the negative side.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            1194 * export_test::kDegree, -1e91};
    for (const double latitude : cases)
    {
        LogSetContents contents;
        contents.latitude = latitude;
        export_test::write_log_set(root + "run", contents);
        // Code 32 and its message are the same as for a log that cannot be read to its end, as the
        // cut tile below shows.
        EXPECT_EQ(run({"-o", root + "out.txt", root + "run"}), 32) << latitude;
        EXPECT_EQ(log().back(), message(pvxexport_msg::readLogFileFailed));
    }
    // The largest origin the text holds is still written.
    LogSetContents contents;
    // 1193 degrees passes where 1194 is refused above, which fixes the limit between them; this
    // time it is a negative longitude.
    contents.longitude = -1193 * export_test::kDegree;
    export_test::write_log_set(root + "run", contents);
    EXPECT_EQ(run({"-o", root + "out.txt", root + "run"}), 0);
    EXPECT_NE(first_line(pvx_test::read_file(root + "out.txt")).find(",-1193,0,0,0,"), std::string::npos);
}

TEST_F(TextExport, TileBoundsAndTimesAtTheLimitsOfTheirFields)
{
    LogSetContents contents;
    // Written as the first cell minus one, in 64 bits; the record time wraps against the start.
    contents.records = {LogRecord{std::numeric_limits<int64_t>::min(),
                                  {export_test::fixture_tile(std::numeric_limits<int32_t>::min(), 1)}}};
    export_test::write_log_set(root + "run", contents);
    ASSERT_EQ(run({"-o", root + "out.txt", root + "run"}), 0);
    // Computed in unsigned numbers, where wrapping is defined, then turned back to signed before
    // the division from milliseconds to seconds.
    const uint64_t wrapped = uint64_t(std::numeric_limits<int64_t>::min()) - uint64_t(export_test::kStartTime);
    const std::string seconds = std::to_string(int64_t(wrapped) / 1000);
    // The first cell is -2147483648, and one less is -2147483649, which no longer fits in 32 bits;
    // the second bound goes from 1 to 0.
    EXPECT_NE(pvx_test::read_file(root + "out.txt").find("\r\n" + seconds + ",1\r\n-2147483649,0\r\n"),
              std::string::npos);
}

TEST_F(TextExport, RefusedCommandLines)
{
    // A readable set, so that the last case can fail only because of its output folder.
    export_test::write_log_set(root + "run", LogSetContents{});
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t code;
        std::string line; // the one error logged, empty for none
    };
    // Code 4 is a refused command line, 30 an input that cannot be opened and 31 an output that
    // cannot be created. The cases with code 4 never reach the files they name.
    const std::vector<Case> cases = {
        {{root + "run"}, 4, message(pvxexport_msg::noOutputName)},
        {{"-o", "out.txt"}, 4, message(pvxexport_msg::noInputName)},
        {{"-o", "out.txt", "a", "b"}, 4, message(pvxexport_msg::tooManyParameters)},
        {{"-h"}, 4, ""},
        {{"-z", "-o", "out.txt", "run"}, 4, ""},
        {{"-$", "5", "-o", "out.txt", "run"}, 4, message(pvxexport_msg::invalidWindowMessageFormat, L"5")},
        {{"-#", "5", "-o", "out.txt", "run"}, 4, message(pvxexport_msg::invalidAbortEventFormat, L"5")},
        {{"-#", "x:5", "-o", "out.txt", "run"}, 4, message(pvxexport_msg::invalidAbortEventFormat, L"x:5")},
        {{"-o", "out.txt", "none"}, 30, message(pvxexport_msg::openSimulationLogFileFailed, L"none")},
        {{"-o", root + "no/such/out.txt", root + "run"},
         31,
         message(pvxexport_msg::createOutputFileFailed, kernel_path(root + "no/such/out.txt").c_str())},
    };
    for (const Case &c : cases)
    {
        // Each case starts with no log, so an error of the case before cannot be taken for its
        // own.
        std::remove((root + "export.log").c_str());
        EXPECT_EQ(run(c.arguments), c.code) << c.arguments[0];
        const std::vector<std::string> lines = log();
        std::vector<std::string> errors;
        for (const std::string &line : lines)
            if (line.rfind("Error: ", 0) == 0)
                errors.push_back(line);
        // The help option and the unknown option end with code 4 but log no error. The streamed
        // front() is evaluated only when the expectation fails, that is, when there is an element.
        if (c.line.empty())
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
            EXPECT_EQ(errors.back(), c.line) << c.arguments[0];
    }
}

TEST_F(TextExport, ACutTileEndsTheExportWithWhatCameBefore)
{
    LogSetContents contents;
    contents.records = {LogRecord{export_test::kStartTime, {export_test::fixture_tile(1, 1)}},
                    LogRecord{export_test::kStartTime + 60000, {export_test::fixture_tile(31, 1)}}};
    export_test::write_log_set(root + "run", contents);
    // The second record claims a hostile number of tiles, of which only the first is there.
    std::string data = pvx_test::read_file(root + "run.zvqdat");
    // The second record begins after 76 + 88 bytes and the one tile of the first record. The set
    // is written whole and then changed in place, so the other files still describe the original
    // one.
    const size_t second = 76 + 88 + export_test::kTileBytes;
    pvx_bytes::PutU32(reinterpret_cast<uint8_t *>(&data[second + 20]), 0xFFFFFFFFu);
    pvx_test::write_file(root + "run.zvqdat", data);

    EXPECT_EQ(run({"-o", root + "out.txt", root + "run"}), 32);
    EXPECT_EQ(log().back(), message(pvxexport_msg::readLogFileFailed));
    const std::string out = pvx_test::read_file(root + "out.txt");
    // The count is written as it was read, 0xFFFFFFFF as 4294967295, and the one tile present
    // follows with its bounds 31 and 1 less one. Only then does the missing next tile end the
    // export, and what was written stays.
    EXPECT_NE(out.find("\r\n60,4294967295\r\n30,0\r\n"), std::string::npos);
}

TEST_F(TextExport, ProgressLinesOnAPipe)
{
    LogSetContents contents;
    contents.records.resize(3);
    export_test::write_log_set(root + "run", contents);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    char value[32];
    // Both numbers are hexadecimal without a prefix; 8001 returns as 32769 in the lines below.
    std::snprintf(value, sizeof value, "%x:8001", fds[1]);
    EXPECT_EQ(run({"-$", value, "-o", root + "out.txt", root + "run"}), 0);
    ::close(fds[1]);
    std::string lines;
    char buffer[256];
    // Reads until the end of the stream, which comes only when no writing end is open; that is why
    // the test closes its own first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(lines, "32769 -1 3\n32769 1 3\n32769 2 3\n32769 3 3\n");

    // A regular file is no progress descriptor, and the message must lie in 0x8000 to 0xFFFF.
    const int file = ::open((root + "run.zvqidx").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    // The message number is valid and the file is open for writing, so the kind of descriptor is
    // the only reason left for the refusal.
    std::snprintf(value, sizeof value, "%x:8001", file);
    EXPECT_EQ(run({"-$", value, "-o", root + "out.txt", root + "run"}), 4);
    ::close(file);
}

TEST_F(TextExport, AWatchedEventIsLeftSignalledAfterANormalEnd)
{
    LogSetContents contents;
    contents.records.resize(2);
    export_test::write_log_set(root + "run", contents);
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    // The context closes the descriptor it took over; the test keeps a duplicate of its own.
    const int mine = ::dup(event);
    // The value names the test process itself as the parent, since the context runs inside it.
    char value[48];
    std::snprintf(value, sizeof value, "%x:%x", static_cast<unsigned>(::getpid()), event);
    EXPECT_EQ(run({"-#", value, "-o", root + "out.txt", root + "run"}), 0);
    EXPECT_EQ(::fcntl(event, F_GETFD), -1) << "closed by the context";
    uint64_t count = 0;
    // The event is a blocking one, so this read returns only if the context signalled it; the
    // counter of 1 means that it did so exactly once.
    EXPECT_EQ(::read(mine, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    EXPECT_EQ(count, 1u);
    ::close(mine);
}
TEST(ConvContext, TheWatcherSetsTheCodeOnlyForTheParentsSignal)
{
    // The first pass ends without a signal, the second with one, so both meanings of a woken
    // watcher are covered.
    for (const bool parent_signals : {false, true})
    {
        const int event = ::eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(event, 0);
        const int mine = ::dup(event);
        char value[48];
        std::snprintf(value, sizeof value, "%x:%x", static_cast<unsigned>(::getpid()), event);
        CConvContext context;
        ASSERT_TRUE(context.SetAbortEvent(pvx_test::wide(value).c_str()));
        ASSERT_EQ(context.StartWatcher(), 0);
        ASSERT_EQ(context.StartWatcher(), 0) << "a second start keeps the one watcher";
        if (parent_signals)
        {
            const uint64_t one = 1;
            ASSERT_EQ(::write(mine, &one, sizeof one), static_cast<ssize_t>(sizeof one));
            // The watcher reacts in its own time, so the test allows it 1000 waits of a
            // millisecond, roughly a second, and goes on as soon as the code is set.
            for (int i = 0; i < 1000 && context.AbortCode() == 0; ++i)
                ::usleep(1000);
        }
        // SetTotal hands back the abort code, which is how an export learns at this step that it
        // has to stop: 3 after the signal, 0 without it.
        EXPECT_EQ(context.SetTotal(5), parent_signals ? 3 : 0);
        // The second call must find nothing left to do and leave the code and the event as they
        // are.
        context.Close();
        context.Close();
        // Closing wakes the watcher with the stop flag set: the code stays as it was.
        EXPECT_EQ(context.AbortCode(), parent_signals ? 3 : 0);
        EXPECT_EQ(context.AbortEvent(), -1);
        uint64_t count = 0;
        // The event is left signalled in both passes, whether or not the parent signalled it
        // before.
        EXPECT_EQ(::read(mine, &count, sizeof count), static_cast<ssize_t>(sizeof count));
        ::close(mine);
    }
}
} // namespace
} // namespace text_export_tests
