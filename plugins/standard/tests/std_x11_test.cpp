// The desktop program with the standard plug-in on the X server: the staged rivoradesk in an
// installation of its own with std64.plg and the probe plug-in stdprobe64.plg. The main frame shows
// a toolbar of the plug-in's commands with their images; over the command socket the probe opens
// the plug-in's settings command, and the settings sheet shows the "Environment" branch. Both are
// kept as screenshots. Skipped when no display answers.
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

void std_put_file(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string std_file_text(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string std_command_output(const std::string &command)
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

// The plug-in's commands on one toolbar, and the settings command in a menu.
const char *const kStdMenuConfig =
    "<configuration><menuBar><popup caption='Tools' mnemonic='t'><item module='Std' command='config'/>"
    "<item module='Std' command='exitApp'/></popup></menuBar><toolBars><toolBar caption='Standard'>"
    "<item module='Std' command='showLatLonLine'/><item module='Std' command='showCompass'/>"
    "<item module='Std' command='showScale'/><item module='Std' command='showLookAt'/><separator/>"
    "<item module='Std' command='gripScroll'/><item module='Std' command='dragScroll'/><separator/>"
    "<item module='Std' command='splitHorizontally'/><item module='Std' command='splitVertically'/>"
    "<item module='Std' command='splitQuads'/><item module='Std' command='cancelSplit'/>"
    "<item module='Std' command='syncPanes'/><separator/><item module='Std' command='measureDistance'/>"
    "<item module='Std' command='measureArea'/><item module='Std' command='crossSection'/>"
    "<item module='Std' command='searchAddress'/><item module='Std' command='latlonJump'/><separator/>"
    "<item module='Std' command='print'/><item module='Std' command='config'/>"
    "<item module='Std' command='refresh'/><item module='Std' command='onlineMap'/>"
    "</toolBar></toolBars></configuration>";

class StdDesktop : public ::testing::Test
{
protected:
    fs::path root = fs::temp_directory_path() / ("rivora_std_" + std::to_string(::getpid()));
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
        fs::copy_file(fs::path(ORVA_STD_PROGRAM_FOLDER) / "std64.plg", root / "bin" / "std64.plg");
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string built(self, n > 0 ? static_cast<size_t>(n) : 0);
        fs::copy_file(built.substr(0, built.rfind('/') + 1) + "stdprobe64.plg", root / "bin" / "stdprobe64.plg");
        const fs::path lang = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG";
        fs::create_directories(root / "lang" / "ENG");
        for (const char *texts :
             {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml", "Rivora.res.xml", "std.res.xml"})
            fs::copy_file(lang / texts, root / "lang" / "ENG" / texts);
        std_put_file(root / "conf" / "Rivora-menu.xml", kStdMenuConfig);
        std_put_file(root / "conf" / "global.res.xml", "<configuration/>");
        // The globe's definition of the staged data folder, which the map view needs to draw.
        std_put_file(root / "data" / "dataset.ini",
                     "[dataset]\n" + orva_test::build_path("ORVA_STAGE_DIR") + "/data/world.def\n[layers]\n");
        std_put_file(root / "data" / "ORVA.db", "");
        for (const char *folder : {"home/data", "home/config", "run"})
            fs::create_directories(root / folder);
        fs::permissions(root / "run", fs::perms::owner_all);
        std_put_file(root / "conf" / "Rivora.xml",
                     "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                     "<UILanguage>ENG</UILanguage><dataset>" +
                         (root / "data" / "dataset.ini").string() +
                         "</dataset><caption>Std Desktop</caption><maximized>false</maximized></settings>"
                         "<plugins><plugin>std</plugin><plugin>stdprobe</plugin></plugins></configuration>");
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
            std::istringstream tree(std_command_output("xwininfo -root -tree 2>/dev/null"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("\"" + title + "\"") != std::string::npos)
                    return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }

    // One command over the desktop's command socket; its 16-bit answer, or -1.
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
};

TEST_F(StdDesktop, TheFrameShowsThePluginsToolbarAndTheSettingsItsEnvironmentBranch)
{
    start();
    const std::string frame = window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << std_file_text(root / "log.txt");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture shown = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(shown, "StdDesktop.Frame"));

    EXPECT_EQ(send_command(L"[stdprobe(\"config\")]"), 0x8000);
    const std::string sheet = window_line("Settings", 30);
    ASSERT_FALSE(sheet.empty()) << std_file_text(root / "log.txt");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture settings = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(settings, "StdDesktop.Settings"));

    // The probe module, loaded after the plug-in, saw the branch the plug-in added.
    const std::string log = std_file_text(root / "log.txt");
    const size_t environment = log.find("tree=Environment\n");
    ASSERT_NE(environment, std::string::npos) << log;
    const size_t display_page = log.find("tree=.Display\n", environment);
    const size_t folder_page = log.find("tree=.Folders\n", environment);
    const size_t layers = log.find("tree=.Layer\n", environment);
    EXPECT_NE(display_page, std::string::npos) << log;
    EXPECT_LT(display_page, folder_page) << log;
    EXPECT_LT(folder_page, layers) << log;
    EXPECT_EQ(layers == std::string::npos, false) << log;
}
} // namespace
