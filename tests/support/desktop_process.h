// The staged desktop program as a process of its own, in a private installation that a test lays
// out (private_installation.h): started with the installation's home, data, configuration and
// runtime folders (its command socket lives there) and its standard output in "log.txt"; its
// top-level windows found by title with xwininfo; commands sent over its command socket; killed
// when the object ends.
#pragma once

#include "private_installation.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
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

// Whether a line of xwininfo's tree is an untitled window of the program (a balloon, its foot, a
// popup): a popup the window manager never sees carries the program's name, a managed window none.
inline bool untitled_program_window(const std::string &line)
{
    return line.find("\"orva\": (\"orva\" \"Orva\")") != std::string::npos ||
           line.find("(has no name): (\"orva\" \"Orva\")") != std::string::npos;
}

class desktop_process
{
public:
    explicit desktop_process(const private_installation &installation)
        : m_installation(installation), m_root(installation.root())
    {
    }
    ~desktop_process() { kill(); }
    // NAME=value entries that replace the installation's when the program starts.
    std::vector<std::string> environment_changes;
    desktop_process(const desktop_process &) = delete;
    desktop_process &operator=(const desktop_process &) = delete;

    // Runs bin/<program> of the installation with its environment and the display of the test;
    // false when it cannot be started.
    bool start(const std::string &program = "rivoradesk")
    {
        std::vector<std::string> env = m_installation.environment();
        for (const char *variable : {"NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"})
            env.emplace_back(variable);
        env.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
        // Variables the test sets in place of the installation's (LANG for another language).
        for (const std::string &variable : environment_changes)
        {
            const std::string name = variable.substr(0, variable.find('=') + 1);
            std::erase_if(env, [&name](const std::string &e) { return e.compare(0, name.size(), name) == 0; });
            env.push_back(variable);
        }
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = (m_root / "bin" / program).string();
        char *argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = log_path().string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string errors = errors_path().string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool started = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            m_pid = 0;
        return started;
    }

    // The running program's process id; 0 when none runs.
    pid_t pid() const noexcept { return m_pid; }

    std::filesystem::path log_path() const { return m_root / "log.txt"; }
    std::string log() const { return read_text_file(log_path()); }
    // Its standard error: the toolkit's warnings and assertions go there.
    std::filesystem::path errors_path() const { return m_root / "errors.txt"; }
    std::string errors() const { return read_text_file(errors_path()); }

    // The line of xwininfo's tree that names the title; empty when none appears within the time
    // (with no time, the tree as it is now).
    std::string window_line(const std::string &title, int seconds) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;)
        {
            std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("\"" + title + "\"") != std::string::npos)
                    return line;
            if (std::chrono::steady_clock::now() >= until)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    // The xwininfo tree line of the window of the title once the window manager has framed it: its
    // place in its parent (the frame) then differs from its place on the screen. A dialog shown again
    // is listed at once, still a child of the root at the place it had before its frame; empty when
    // no framed window shows within the seconds.
    std::string framed_window_line(const std::string &title, int seconds) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do
        {
            const std::string line = window_line(title, 1);
            const size_t plus = line.rfind(" +");
            const size_t size =
                plus != std::string::npos ? line.rfind(' ', line.find_last_not_of(' ', plus)) : plus;
            int w = 0, h = 0, x = 0, y = 0, sx = 0, sy = 0;
            if (size != std::string::npos &&
                std::sscanf(line.c_str() + size + 1, "%dx%d+%d+%d", &w, &h, &x, &y) == 4 &&
                screen_origin(line, sx, sy) && (x != sx || y != sy))
                return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } while (std::chrono::steady_clock::now() < until);
        return {};
    }
    // The screen position of a window's client area from its xwininfo tree line
    // ("... 1200x775+1+20  +201+120").
    static bool screen_origin(const std::string &line, int &x, int &y)
    {
        const size_t plus = line.rfind(" +");
        return plus != std::string::npos && std::sscanf(line.c_str() + plus + 1, "+%d+%d", &x, &y) == 2;
    }
    // Its screen position and its size.
    static bool screen_box(const std::string &line, int &x, int &y, int &w, int &h)
    {
        const size_t plus = line.rfind(" +");
        const size_t size =
            plus != std::string::npos ? line.rfind(' ', line.find_last_not_of(' ', plus)) : std::string::npos;
        return size != std::string::npos && std::sscanf(line.c_str() + size + 1, "%dx%d", &w, &h) == 2 &&
               screen_origin(line, x, y);
    }

    // One command over the program's command socket; its 16-bit answer, or -1 (also when no answer
    // comes within the seconds).
    int send_command(const std::wstring &command, int seconds = 60) const
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval limit{seconds, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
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
        // MSG_NOSIGNAL: a program that closes the socket while it starts or ends gives no
        // answer, not a SIGPIPE that ends the test.
        if (::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()) &&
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
    const private_installation &m_installation;
    std::filesystem::path m_root;
    pid_t m_pid = 0;
};
} // namespace orva_test
