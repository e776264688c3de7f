// How busy a running program is, from the processor time the kernel counts for it: a screen test
// waits until the program has done the work it was given before its next step, as a user waits
// for a busy program.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace orva_test
{
// The processor time the process has used, in clock ticks (user and system).
long used_ticks(pid_t pid);
// The processor time the process has used, all its threads (those that ended too), in seconds;
// other programs on the machine do not change it, as they change how long the work takes.
double processor_seconds(pid_t pid);
// The share of a processor the process uses over the time.
double idle_share(pid_t pid, std::chrono::milliseconds time);
// The seconds the process's threads ran or waited for a processor to run on.
double wanted_seconds(pid_t pid);
// Waits until the process has run or waited to run under 5 % of each of eight seconds in a row;
// false when that does not happen within the seconds.
bool wait_until_idle(pid_t pid, int seconds);
} // namespace orva_test
