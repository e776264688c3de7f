// How busy a running program is, from the processor time the kernel counts for it: a screen test
// waits until the program has done the work it was given before its next step, as a user waits
// for a busy program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

namespace orva_test
{
// The processor time the process has used, in clock ticks (user and system).
long used_ticks(pid_t pid);
// The processor time the process has used, all its threads (those that ended too), in seconds;
// other programs on the machine do not change it, as they change how long the work takes.
double processor_seconds(pid_t pid);
// The seconds each thread of the process has run so far, by thread id, with the thread's name.
struct thread_time
{
    std::string name;
    double seconds = 0;
};
std::map<pid_t, thread_time> thread_seconds(pid_t pid);
// The threads that ran since `before` (a reading of thread_seconds), the busiest first, as
// "name 1234 ms, ..." for a test's message.
std::string busiest_threads(pid_t pid, const std::map<pid_t, thread_time> &before);
// The share of a processor the process uses over the time.
double idle_share(pid_t pid, std::chrono::milliseconds time);
// The seconds the process's threads ran or waited for a processor to run on.
double wanted_seconds(pid_t pid);
// Waits until the process has run under 5 % and run or waited to run under 50 % of each of eight
// seconds in a row; false when that does not happen within the seconds.
bool wait_until_idle(pid_t pid, int seconds);
} // namespace orva_test
