#include "program_load.h"

#include "private_installation.h"

#include <unistd.h>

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

double idle_share(pid_t pid, std::chrono::milliseconds time)
{
    const long before = used_ticks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(time);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(used_ticks(pid) - before) / double(::sysconf(_SC_CLK_TCK)) / seconds;
}

bool wait_until_idle(pid_t pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int quiet = 0; std::chrono::steady_clock::now() < until;)
    {
        quiet = idle_share(pid, std::chrono::seconds(1)) < 0.05 ? quiet + 1 : 0;
        if (quiet == 3)
            return true;
    }
    return false;
}
} // namespace orva_test
