// Detached programs and the openable-file check.
#include <platform/link_opener.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

extern char **environ;

namespace platform
{
namespace
{
std::atomic<spawn_function> g_spawn{nullptr};

int spawn_now(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        return failed;
    // The opener usually hands over to a long-lived program and ends at once; a waiting thread
    // keeps it from staying a zombie without blocking the caller.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return 0;
}

bool ends_with_ci(const std::string &text, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    return std::equal(text.end() - static_cast<std::ptrdiff_t>(n), text.end(), suffix,
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
} // namespace

int spawn_detached(const std::string &program, const std::vector<std::string> &arguments)
{
    spawn_function replaced = g_spawn.load();
    return replaced != nullptr ? replaced(program, arguments) : spawn_now(program, arguments);
}

spawn_function set_spawn_function(spawn_function function) noexcept
{
    return g_spawn.exchange(function);
}

open_file_check check_openable_file(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return open_file_check::missing;
    if (!S_ISREG(st.st_mode))
        return open_file_check::not_regular;
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return open_file_check::program;
    if (ends_with_ci(path, ".desktop") || ends_with_ci(path, ".jar") || ends_with_ci(path, ".exe"))
        return open_file_check::program;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return open_file_check::missing;
    unsigned char head[4] = {};
    ssize_t got = 0;
    do
        got = ::read(fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return open_file_check::program;
    if (got >= 2 && head[0] == '#' && head[1] == '!')
        return open_file_check::program;
    return open_file_check::ok;
}
} // namespace platform
