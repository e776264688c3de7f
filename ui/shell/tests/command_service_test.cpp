// The command socket: requests from the same user run on the user-interface thread and are
// acknowledged; other users, malformed frames and short reads are answered 0 and run nothing;
// the folder and socket modes, the folder checks, stale and live sockets.
#include <orva/ui/command_service.h>
#include <orva/ui/module_mgr.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// Takes each command it is offered and stores it as one line, the name and the arguments joined by
// bars. The command open with a and b becomes open|a|b, so one comparison covers name, arguments
// and their order.
class command_module : public CORVAModule
{
public:
    explicit command_module(CORVAModuleMgr &mgr) : CORVAModule(L"commands", mgr, nullptr) {}
    bool OnDdeExecute(const CStringW &name, const std::vector<CStringW> &args) override
    {
        std::wstring line(name.GetString());
        for (const CStringW &arg : args)
            line += L"|" + std::wstring(arg.GetString());
        executed.push_back(line);
        return true;
    }
    std::vector<std::wstring> executed;
};

// Passes the module message on to the manager. Commands from the socket wait until this window's
// queue is served, and that is what brings them onto the interface thread.
class service_frame : public CWnd
{
public:
    explicit service_frame(CORVAModuleMgr &mgr) : m_mgr(mgr) {}
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == WM_ORVA_MODULE_MESSAGE)
            return m_mgr.OnModuleMessage(), 0;
        return CWnd::WindowProc(message, wparam, lparam);
    }

private:
    CORVAModuleMgr &m_mgr;
};

// A request frame: the 32-bit little-endian length, then the UTF-16LE bytes.
std::string frame_of(const std::u16string &text, int64_t length = -1)
{
    // Without a given length the header holds the true size, two bytes per unit: [x] gives 6, sent
    // as 06 00 00 00. A given length is written as it is, even when it does not match the text,
    // which is how the malformed frames are made.
    const uint32_t size = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(text.size() * 2);
    std::string bytes{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                      static_cast<char>((size >> 16) & 0xFF), static_cast<char>(size >> 24)};
    for (const char16_t unit : text)
    {
        // The low byte goes first, so the opening bracket is sent as 5B 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Connects, sends the bytes, closes the sending side and reads the answer: the 16-bit value, -1
// when none came.
int send_request(const std::string &path, const std::string &bytes)
{
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // A failed connection gives -2, apart from the -1 for a missing answer, so that a caller can
    // tell an unreachable socket from a silent one.
    if (peer < 0 || ::connect(peer, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
    {
        if (peer >= 0)
            ::close(peer);
        return -2;
    }
    // The service may close the connection before it has read anything. MSG_NOSIGNAL turns the
    // resulting signal into an error that is ignored here. Closing the sending side afterwards
    // lets a frame that is too short end instead of leaving the service waiting for more.
    if (!bytes.empty())
        (void)::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(peer, SHUT_WR);
    unsigned char answer[2];
    size_t got = 0;
    // A stream may deliver the two bytes one at a time, so reading goes on until both are there or
    // the connection ends.
    while (got < 2)
    {
        const ssize_t n = ::recv(peer, answer + got, 2 - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(peer);
    // The low byte comes first: 00 80 reads as 0x8000. A single byte does not count as an answer.
    return got == 2 ? answer[0] | (answer[1] << 8) : -1;
}

// Gives each test its own runtime folder, a module manager and a frame whose queue the test serves
// itself. The socket service starts only when a test calls OnCreate, so the folder and the
// environment can be prepared before that.
class CommandServiceTest : public ::testing::Test
{
protected:
    // The process id keeps test programs that run at the same time out of each other's folders.
    // The constructor removes what an earlier process with the same id may have left.
    std::string runtime = std::filesystem::path(::testing::TempDir()) /
                          ("orva_runtime_" + std::to_string(::getpid()));
    window_table table;
    CORVAModuleMgr mgr;
    service_frame frame{mgr};
    command_module *module = nullptr;

    CommandServiceTest()
    {
        std::filesystem::remove_all(runtime);
        std::filesystem::create_directories(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        EXPECT_TRUE(frame.CreateEx(0, nullptr, L"frame", platform::WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100),
                                   nullptr, 0));
        // The frame's window has to exist by now, since the manager sends its module message
        // there.
        mgr.initialize(&frame, nullptr);
        module = new command_module(mgr);
        mgr.add_module(module);
    }
    ~CommandServiceTest() override
    {
        // The service is stopped first, while the frame still exists. The hook is reset because it
        // is shared by all services in the process and would reach into the next test, and the
        // folder is removed when nothing uses it any more.
        mgr.OnDestroy();
        frame.DestroyWindow();
        mgr.cleanup();
        CWnd::DeleteTempMap();
        command_service::set_peer_uid_hook(nullptr);
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime);
    }

    // Runs the exchange on another thread while this one serves the frame's queue.
    int served_exchange(const std::string &bytes)
    {
        // The client blocks until it has its answer, and the answer needs this thread to run the
        // command. Called directly, the two would wait for each other.
        auto answer = std::async(std::launch::async, [&] { return send_request(mgr.service()->socket_path(), bytes); });
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            table.run_waiting();
        return answer.get();
    }
};

TEST_F(CommandServiceTest, SameUserCommandsRunOnTheInterfaceThreadAndAreAcknowledged)
{
    ASSERT_TRUE(mgr.OnCreate());
    ASSERT_NE(mgr.service(), nullptr);
    const std::string path = mgr.service()->socket_path();
    EXPECT_EQ(path, runtime + "/Rivora/system");
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the special bits as well as the permissions, so the mode has to match
    // exactly.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat((runtime + "/Rivora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // The answer 0x8000 means that the command was taken, 0 that it was not.
    EXPECT_EQ(served_exchange(frame_of(u"[open(\"a\",\"b\")]")), 0x8000);
    EXPECT_EQ(module->executed, std::vector<std::wstring>{L"open|a|b"});
    // Outside the grammar: answered 0, nothing offered.
    EXPECT_EQ(served_exchange(frame_of(u"[open(\"a\", \"b\")]")), 0);
    EXPECT_EQ(module->executed.size(), 1u);

    mgr.OnDestroy();
    EXPECT_EQ(mgr.service(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CommandServiceTest, MalformedFramesAreAnsweredZeroAndRunNothing)
{
    ASSERT_TRUE(mgr.OnCreate());
    const std::string good = frame_of(u"[x]");
    const struct
    {
        const char *what;
        // The text [x] has 6 bytes. The lengths given with it are 5, which splits a unit, 65538,
        // which is over the limit by one unit, and 8, which promises two bytes that never come.
        // The cut frame lacks the last byte of its length.
        std::string bytes;
    } cases[] = {
        {"zero length", frame_of(u"", 0)},
        {"odd length", frame_of(u"[x]", 5)},
        {"above 64 KiB", frame_of(u"[x]", 64 * 1024 + 2)},
        {"short text", frame_of(u"[x]", 8)},
        {"short length word", good.substr(0, 3)},
        {"nothing", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(served_exchange(c.bytes), 0) << c.what;
    EXPECT_TRUE(module->executed.empty());
    // The largest allowed request is read whole.
    std::u16string big(32 * 1024, u'a');
    big.front() = u'[';
    big.back() = u']';
    EXPECT_EQ(served_exchange(frame_of(big)), 0x8000);
    ASSERT_EQ(module->executed.size(), 1u);
    EXPECT_EQ(module->executed[0].size(), 32u * 1024 - 2);
}

TEST_F(CommandServiceTest, AnotherUsersRequestIsClosedUnread)
{
    ASSERT_TRUE(mgr.OnCreate());
    // Client and service share one process and so one user. The hook reports an id one higher than
    // the real one, which makes the service see a stranger.
    command_service::set_peer_uid_hook([](unsigned actual) { return actual + 1; });
    EXPECT_EQ(served_exchange(frame_of(u"[x]")), 0);
    EXPECT_TRUE(module->executed.empty());
    command_service::set_peer_uid_hook(nullptr);
    // The same bytes pass once the hook is gone, so the user id alone caused the refusal.
    EXPECT_EQ(served_exchange(frame_of(u"[x]")), 0x8000);
}

TEST_F(CommandServiceTest, AsRootARealPeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_TRUE(mgr.OnCreate());
    const std::string path = mgr.service()->socket_path();
    // Widened for this case only, so that the other user can reach the socket at all.
    ASSERT_EQ(::chmod((runtime + "/Rivora").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const std::string request = frame_of(u"[x]");
    // The child leaves through _exit and never returns into the test, because its fixture would
    // otherwise delete the folder that the parent is still using.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group ids are changed first, since the process may no longer change them after
        // giving up root. Exit code 3 means that this failed, 4 that the socket was not reached, 1
        // that another answer came, and 0 that the request was refused.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        const int answer = send_request(path, request);
        ::_exit(answer == 0 ? 0 : answer == -2 ? 4 : 1);
    }
    int status = 0;
    // The wait does not block, so the queue is served meanwhile. A command let through by mistake
    // would run and appear in the module's list.
    while (::waitpid(child, &status, WNOHANG) == 0)
        table.run_waiting();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(module->executed.empty());
}

TEST_F(CommandServiceTest, LiveSocketsBlockAStartAndStaleOnesAreReplaced)
{
    // The callback declines each command, which makes the service answer 0 on its own.
    command_service first([](std::shared_ptr<command_request>) { return false; });
    ASSERT_TRUE(first.start());
    command_service second([](std::shared_ptr<command_request>) { return false; });
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(second.start());
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Rivora is already running."), std::string::npos) << said;
    // The failed second start must not disturb the running service or its socket.
    EXPECT_TRUE(first.running());
    // The first one's socket answers 0 when its owner cannot take the command.
    EXPECT_EQ(send_request(first.socket_path(), frame_of(u"[x]")), 0);
    first.stop();

    // A socket file nobody listens on any more.
    const std::string path = command_service::default_socket_path();
    // Binding creates the socket file, and closing the socket does not remove it. Without a
    // listener a connection is refused, which is how such a file differs from the one of a running
    // service.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(second.start());
}

TEST_F(CommandServiceTest, TheTemporaryFolderFormIsCheckedBeforeUse)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string temp = runtime + "/tmp";
    std::filesystem::create_directories(temp);
    const char *previous = std::getenv("TMPDIR");
    // The text is copied because the pointer from getenv may become invalid with the next setenv.
    // The pointer itself then only tells whether the variable was set at all.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    const std::string folder = temp + "/rivora-" + std::to_string(::getuid());
    EXPECT_EQ(command_service::socket_folder(), folder);
    command_service service([](std::shared_ptr<command_request>) { return false; });

    // A folder another could reach, and a link in its place, are refused.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // A folder that others may enter is refused, not tightened. The rmdir below works only on an
    // empty folder, so it also shows that the failed start left nothing inside.
    EXPECT_FALSE(service.start());
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    std::filesystem::create_directories(runtime + "/elsewhere");
    ::chmod((runtime + "/elsewhere").c_str(), 0700);
    // The link's target has the right mode and owner, so the link itself is the only reason left
    // for the refusal.
    std::filesystem::create_directory_symlink(runtime + "/elsewhere", folder);
    EXPECT_FALSE(service.start());
    std::filesystem::remove(folder);

    // With nothing at the path, the service creates the folder itself.
    EXPECT_TRUE(service.start());
    EXPECT_EQ(service.socket_path(), folder + "/system");
    service.stop();
    if (previous != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(CommandRequest, DecodingKeepsUtf16AndRefusesBadSizes)
{
    CStringW text;
    const uint8_t pair[] = {'[', 0, 0x3D, 0xD8, 0x00, 0xDE, ']', 0}; // "[" U+1F600 "]"
    ASSERT_TRUE(command_service::decode_request(pair, sizeof pair, text));
    EXPECT_EQ(text, CStringW(L"[\U0001F600]"));
    // Half of a surrogate pair does not fail the request. It is replaced by U+FFFD and decoding
    // still reports success; only a bad size gives false.
    const uint8_t lone[] = {0x00, 0xD8};
    ASSERT_TRUE(command_service::decode_request(lone, sizeof lone, text));
    EXPECT_EQ(text, CStringW(L"\uFFFD"));
    EXPECT_FALSE(command_service::decode_request(pair, 0, text));
    // Three bytes would split the second unit.
    EXPECT_FALSE(command_service::decode_request(pair, 3, text));
    EXPECT_FALSE(command_service::valid_request_size(64 * 1024 + 2));
    EXPECT_TRUE(command_service::valid_request_size(64 * 1024));
}
// A second start's hand-over: nothing without a running desktop; otherwise its commands as they
// stand, then its files, absolute, as one open command; a file name with a double quote is left
// out, since the grammar cannot hold it.
TEST_F(CommandServiceTest, ASecondStartHandsItsCommandsAndFilesToTheFirst)
{
    // No service has been started yet, so there is nobody to take the file, and the caller learns
    // it from the false result.
    EXPECT_FALSE(command_service::hand_over({L"a.kml"}));
    ASSERT_TRUE(mgr.OnCreate());
    const std::string cwd = std::filesystem::current_path().string();
    // The hand-over waits for an answer from the desktop, which this thread has to produce by
    // serving the queue, so it runs on another one.
    auto handed = std::async(std::launch::async, [] {
        return command_service::hand_over({L"-ddeexec:[zoom(\"1\")]", L"a.kml", L"/data/b c.kml", L"q\"uote.kml"});
    });
    while (handed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        table.run_waiting();
    EXPECT_TRUE(handed.get());
    const std::wstring here(cwd.begin(), cwd.end());
    // The command loses its option prefix and comes first. The relative a.kml gets the current
    // folder, the absolute path stays as it is, the quoted name is missing, and the two files
    // share one open command.
    EXPECT_EQ(module->executed,
              (std::vector<std::wstring>{L"zoom|1", L"open|" + here + L"/a.kml|/data/b c.kml"}));
}

// An open command that no module takes opens its files as files dropped on the frame; another
// command no module takes is refused.
TEST(CommandServiceOpen, AnOpenNoModuleTakesDropsItsFilesOnTheModules)
{
    // Takes dropped files but no commands, as it does not override OnDdeExecute. An open command
    // can reach it only by way of the drop.
    struct dropping_module : CORVAModule
    {
        explicit dropping_module(CORVAModuleMgr &mgr) : CORVAModule(L"drops", mgr, nullptr) {}
        bool OnDropFiles(std::vector<CStringW> &paths) override
        {
            for (const CStringW &path : paths)
                dropped.emplace_back(path.GetString());
            return true;
        }
        std::vector<std::wstring> dropped;
    };
    window_table table;
    CORVAModuleMgr mgr;
    auto *module = new dropping_module(mgr);
    mgr.add_module(module);
    const std::wstring open = L"[open(\"/a.kml\",\"/b.kml\")]";
    EXPECT_TRUE(mgr.DdeExecute(open.c_str(), open.size()));
    EXPECT_EQ(module->dropped, (std::vector<std::wstring>{L"/a.kml", L"/b.kml"}));
    const std::wstring other = L"[other(\"/c.kml\")]";
    // The argument looks like a file path here too, but only the name open leads to the drop, so
    // the list keeps its two entries.
    EXPECT_FALSE(mgr.DdeExecute(other.c_str(), other.size()));
    EXPECT_EQ(module->dropped.size(), 2u);
    // There is no fixture in this test, so the manager is cleaned up by hand.
    mgr.cleanup();
}
} // namespace
} // namespace ORVA
