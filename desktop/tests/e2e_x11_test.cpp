// The desktop program started as a process on the X server: the staged rivoradesk in an
// installation of its own with the test plug-in e2e64.plg, a small data folder and a private
// runtime folder for its command socket. The test finds its top-level window with xwininfo,
// takes a screenshot, talks to it over the command socket and reads the test module's log.
#include <wx_test_support.h>

#include <orva_test_paths.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace
{
namespace fs = std::filesystem;

void put_file(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string file_text(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string command_output(const std::string &command)
{
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class DesktopProcess : public ::testing::Test
{
protected:
    fs::path root = fs::temp_directory_path() / ("rivora_e2e_" + std::to_string(::getpid()));
    pid_t pid = 0;
    Display *display = nullptr;

    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display answers";
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string built(self, n > 0 ? static_cast<size_t>(n) : 0);
        fs::copy_file(built.substr(0, built.rfind('/') + 1) + "e2e64.plg", root / "bin" / "e2e64.plg");
        const fs::path lang = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG";
        for (const char *texts :
             {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml", "Rivora.res.xml"})
            fs::copy_file(lang / texts,
                          (fs::create_directories(root / "lang" / "ENG"), root / "lang" / "ENG" / texts));
        fs::copy_file(built.substr(0, built.rfind('/') + 1) + "e2e.res.xml",
                      root / "lang" / "ENG" / "e2e.res.xml");
        put_file(root / "conf" / "Rivora-menu.xml",
                 "<configuration><menuBar><popup id=\"e2eMenu\" module=\"e2e\"><item module=\"e2e\" "
                 "command=\"e2eAbout\"/></popup></menuBar></configuration>");
        put_file(root / "conf" / "global.res.xml", "<configuration/>");
        // The globe's definition of the staged data folder, which the map view needs to draw.
        put_file(root / "data" / "dataset.ini",
                 "[dataset]\n" + orva_test::build_path("ORVA_STAGE_DIR") + "/data/world.def\n[layers]\n");
        put_file(root / "data" / "ORVA.db", "");
        for (const char *folder : {"home/data", "home/config", "run"})
            fs::create_directories(root / folder);
        fs::permissions(root / "run", fs::perms::owner_all);
    }
    void TearDown() override
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display != nullptr)
            XCloseDisplay(display);
        fs::remove_all(root);
    }

    void write_settings(const std::string &settings)
    {
        put_file(root / "conf" / "Rivora.xml",
                 "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                 "<UILanguage>ENG</UILanguage><dataset>" +
                     (root / "data" / "dataset.ini").string() + "</dataset>" + settings +
                     "</settings><plugins><plugin>e2e</plugin></plugins></configuration>");
    }

    void start()
    {
        std::vector<std::string> env = {"LD_LIBRARY_PATH=" + orva_test::build_path("ORVA_LIB_DIR"),
                                        "HOME=" + (root / "home").string(),
                                        "XDG_DATA_HOME=" + (root / "home/data").string(),
                                        "XDG_CONFIG_HOME=" + (root / "home/config").string(),
                                        "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                        "LANG=C.UTF-8",
                                        "NO_AT_BRIDGE=1",
                                        "GSETTINGS_BACKEND=memory",
                                        std::string("DISPLAY=") + std::getenv("DISPLAY")};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = (root / "bin" / "rivoradesk").string();
        char *argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (root / "log.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The line of xwininfo's tree that names the title; empty when none appears within the time.
    std::string window_line(const std::string &title, int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("\"" + title + "\"") != std::string::npos)
                    return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }

    // Sends one command over the desktop's command socket; its 16-bit answer, or -1.
    int send_command(const std::wstring &command)
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (root / "run" / "Rivora" / "system").string();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        {
            ::close(s);
            return -1;
        }
        std::string bytes;
        const uint32_t length = static_cast<uint32_t>(command.size() * 2);
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
        for (wchar_t c : command)
        {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
        int answer = -1;
        unsigned char reply[2];
        if (::write(s, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::recv(s, reply, 2, MSG_WAITALL) == 2)
            answer = reply[0] | (reply[1] << 8);
        ::close(s);
        return answer;
    }

    // The exit code once the program has ended within the time; -1 otherwise.
    int wait_exit(int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
};

TEST_F(DesktopProcess, StartsTalksOverItsSocketAndShutsDownInOrder)
{
    write_settings("<caption>E2E Desktop</caption><maximized>false</maximized>");
    start();
    const std::string line = window_line("E2E Desktop", 60);
    ASSERT_FALSE(line.empty()) << file_text(root / "log.txt");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture screen = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(screen, "DesktopProcess.Root"));

    EXPECT_EQ(send_command(L"[e2e(\"ping\")]"), 0x8000);
    EXPECT_EQ(send_command(L"[e2e(\"close\")]"), 0x8000);
    EXPECT_EQ(wait_exit(30), 0);

    const std::string log = file_text(root / "log.txt");
    const size_t pre = log.find("module=OnPreDestroy");
    const size_t destroy = log.find("module=OnDestroy");
    const size_t exit = log.find("module=OnExitInstance");
    // The test module is deleted before the UI manager, which goes last.
    const size_t deleted = log.find("module=deleted|uimgr=alive");
    EXPECT_NE(log.find("module=OnDdeExecute|ping"), std::string::npos) << log;
    ASSERT_NE(pre, std::string::npos) << log;
    ASSERT_NE(deleted, std::string::npos) << log;
    EXPECT_LT(pre, destroy);
    EXPECT_LT(destroy, exit);
    EXPECT_LT(exit, deleted);
    EXPECT_NE(file_text(root / "home" / "data" / "Kestrow" / "Rivora" / "e2e.xml").find("by the test module"),
              std::string::npos);
}
} // namespace
