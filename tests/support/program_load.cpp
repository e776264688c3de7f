#include "program_load.h"

#include "private_installation.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace orva_test
{
long used_ticks(pid_t pid)
{
    const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    // The fields after the name: utime and stime are the 12th and 13th.
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i == 12 || i == 13)
            ticks += std::stol(field);
    return ticks;
}

double processor_seconds(pid_t pid)
{
    clockid_t clock = 0;
    timespec used{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

double idle_share(pid_t pid, std::chrono::milliseconds time)
{
    const long before = used_ticks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(time);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(used_ticks(pid) - before) / double(::sysconf(_SC_CLK_TCK)) / seconds;
}

double wanted_seconds(pid_t pid)
{
    double ns = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    {
        // Nanoseconds on a processor, then nanoseconds waiting for one.
        std::istringstream fields(read_text_file(task.path() / "schedstat"));
        double ran = 0, waited = 0;
        if (fields >> ran >> waited)
            ns += ran + waited;
    }
    return ns / 1e9;
}

// Processor time alone makes a program that waits for a processor look idle on a machine busier
// than its processors, so the time it waited counts too. And the quiet must last: on a machine
// of two processors, a program drawing 100,000 marks frame after frame while its tiles loaded
// stood still for five seconds between two frames, then drew on.
bool wait_until_idle(pid_t pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int quiet = 0; std::chrono::steady_clock::now() < until;)
    {
        const double before = wanted_seconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        quiet = (wanted_seconds(pid) - before) / spent < 0.05 ? quiet + 1 : 0;
        if (quiet == 8)
            return true;
    }
    return false;
}
} // namespace orva_test
