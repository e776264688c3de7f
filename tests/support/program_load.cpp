#include "program_load.h"

#include "private_installation.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

std::map<pid_t, thread_time> thread_seconds(pid_t pid)
{
    std::map<pid_t, thread_time> threads;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    {
        std::istringstream fields(read_text_file(task.path() / "schedstat"));
        double ran = 0;
        if (!(fields >> ran))
            continue;
        std::string name = read_text_file(task.path() / "comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        threads[pid_t(std::stol(task.path().filename().string()))] = {name, ran / 1e9};
    }
    return threads;
}

std::string busiest_threads(pid_t pid, const std::map<pid_t, thread_time> &before)
{
    std::vector<std::pair<double, std::string>> ran;
    for (const auto &[tid, now] : thread_seconds(pid))
    {
        const auto was = before.find(tid);
        const double seconds = now.seconds - (was == before.end() ? 0 : was->second.seconds);
        if (seconds >= 0.001)
            ran.emplace_back(seconds, now.name + (tid == pid ? " (main)" : ""));
    }
    std::sort(ran.begin(), ran.end(), std::greater<>());
    std::string text;
    for (size_t i = 0; i < ran.size() && i < 8; ++i)
        text += (i ? ", " : "") + ran[i].second + " " + std::to_string(int(ran[i].first * 1000)) + " ms";
    return text.empty() ? "none" : text;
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
// than its processors, so the time it waited counts too: a program with work to do is ready to
// run all the time, and waits for a processor half of it or more beside enough other work. A
// program at rest also waits for a processor at each of its few wake-ups, which beside other
// tests on two processors made a share of 3 % run (under the sanitizers, with a question shown)
// 10 to 14 % run or waited for; so at rest is under 5 % run and under half a processor wanted.
// And the quiet must last: on a machine of two processors, a program drawing 100,000 marks frame
// after frame while its tiles loaded stood still for five seconds between two frames, then drew
// on.
bool wait_until_idle(pid_t pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The last seconds' shares, printed when the program does not come to rest: what kept it
    // busy (running, or waiting for a processor) is the first thing a failed run needs.
    std::deque<std::pair<double, double>> shares;
    for (int quiet = 0; std::chrono::steady_clock::now() < until;)
    {
        const double ran = processor_seconds(pid), wanted = wanted_seconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double wanted_share = (wanted_seconds(pid) - wanted) / spent;
        const double ran_share = (processor_seconds(pid) - ran) / spent;
        shares.emplace_back(ran_share, wanted_share);
        if (shares.size() > 20)
            shares.pop_front();
        quiet = ran_share < 0.05 && wanted_share < 0.5 ? quiet + 1 : 0;
        if (quiet == 8)
            return true;
    }
    std::fprintf(stderr, "program %d still busy after %d s; its last seconds (share of a processor run, run or waited for):",
                 int(pid), seconds);
    for (const auto &[ran, wanted] : shares)
        std::fprintf(stderr, " %.0f/%.0f%%", ran * 100, wanted * 100);
    std::fprintf(stderr, "\n");
    return false;
}
} // namespace orva_test
