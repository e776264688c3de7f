// The staged desktop program as a process of its own, in an installation that a test lays out
// below a root folder: started with a private home, data, configuration and runtime folder (its
// command socket lives there) and its standard output in "log.txt"; its top-level windows found
// by title with xwininfo; commands sent over its command socket; killed when the object ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orva_test
{
inline void put_file(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string file_text(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string command_output(const std::string &command)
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

class desktop_process
{
public:
    explicit desktop_process(std::filesystem::path root) : m_root(std::move(root)) {}
    ~desktop_process() { kill(); }
    desktop_process(const desktop_process &) = delete;
    desktop_process &operator=(const desktop_process &) = delete;

    // The private folders below the root (home/data, home/config and run, the last for the
    // owner only).
    void make_folders() const
    {
        for (const char *folder : {"home/data", "home/config", "run"})
            std::filesystem::create_directories(m_root / folder);
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
    }

    // Runs the program with the library folder and the display of the test; false when it cannot
    // be started.
    bool start(const std::filesystem::path &program, const std::string &library_folder)
    {
        std::vector<std::string> env = {"LD_LIBRARY_PATH=" + library_folder,
                                        "HOME=" + (m_root / "home").string(),
                                        "XDG_DATA_HOME=" + (m_root / "home/data").string(),
                                        "XDG_CONFIG_HOME=" + (m_root / "home/config").string(),
                                        "XDG_RUNTIME_DIR=" + (m_root / "run").string(),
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
        std::string path = program.string();
        char *argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = log_path().string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool started = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            m_pid = 0;
        return started;
    }

    std::filesystem::path log_path() const { return m_root / "log.txt"; }
    std::string log() const { return file_text(log_path()); }

    // The line of xwininfo's tree that names the title; empty when none appears within the time.
    std::string window_line(const std::string &title, int seconds) const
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

    // One command over the program's command socket; its 16-bit answer, or -1.
    int send_command(const std::wstring &command) const
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (m_root / "run" / "Rivora" / "system").string();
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
        while (m_pid > 0 && std::chrono::steady_clock::now() < until)
        {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    std::filesystem::path m_root;
    pid_t m_pid = 0;
};
} // namespace orva_test
