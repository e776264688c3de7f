#include <platform/clock.h>

#include <atomic>
#include <ctime>

namespace platform
{

namespace
{
std::atomic<file_time_source> g_source{nullptr};
} // namespace

uint64_t current_file_time()
{
    if (const file_time_source source = g_source.load(std::memory_order_acquire))
        return source();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return file_time_from_unix(now.tv_sec, now.tv_nsec);
}

file_time_source set_file_time_source(file_time_source source)
{
    return g_source.exchange(source, std::memory_order_acq_rel);
}

bool standard_time_bias(int64_t &bias_ms)
{
    // glibc's `timezone` is the standard time's offset in seconds west of Greenwich, which is the
    // sign of the bias; the daylight rule in TZ only sets `daylight` and is left out on purpose.
    // glibc always has a zone (UTC when TZ names none), so the query cannot fail here.
    tzset();
    bias_ms = static_cast<int64_t>(timezone) * 1000;
    return true;
}

} // namespace platform
