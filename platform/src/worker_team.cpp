// The worker team of worker_team.h on std::thread, atomics and Linux futexes.
//
// A pass: the caller writes its description (item function, context, the members' ranges),
// opens the gate and wakes the members it wants. A woken thread raises its `inside` flag and,
// when it then finds the gate open, takes items: from the front of its own range first, then from
// the back of the ranges whose owners have not begun theirs or that are long, each item handed
// out by one atomic update of its range's word. The caller takes items the same way; then every
// range is used up or has an owner that is inside, which will run the rest, so the caller closes
// the gate and waits until no thread is inside: then every item has run. A thread that finds the
// gate closed lowers its flag at once. A short begun range is left to its owner because its
// blocks' data stay in the cache of the member that keeps them: an item taken from an owner that
// runs anyway costs the thief more than it saves (its data move over, and back in the next pass).
// Only an owner that keeps the caller waiting longer than the caller's own share took, one the
// system holds back, has the rest of its range taken by the caller.
//
// Ordering: the description is written before the gate opens (release) and read by a thread
// only after it saw the gate open (acquire), and the caller writes the next description only
// after it saw every `inside` flag low (acquire), which each thread lowers with release after its
// items, so the items' writes are visible to the caller and, through the next pass's gate, to
// every thread of the next pass. A thread's `inside` flag and the gate form a Dekker pair, written
// and read sequentially consistent on both sides: either the thread sees the gate closed, or the
// caller sees the flag raised and waits for it. A sleeper marks itself before it looks at the
// word it sleeps on, and a waker changes the word before it looks at the mark, both sequentially
// consistent, so either the sleeper sees the new value or the waker sees the mark and calls the
// kernel; the kernel's wait itself returns at once when the word changed meanwhile.
#include <platform/worker_team.h>

#include <linux/futex.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

// How long a waiting thread spins before it sleeps: longer than the calling thread's work
// between two passes of a step and mostly between two steps (a coupled river, the connectors
// and the program's own step take some tens of microseconds, a changing rain over the plane a
// few hundred), so that a step seldom starts with its threads asleep; short enough that an
// idle team gives its processors back soon. On an oversubscribed machine a thread gives up at
// once anyway (spin_until).
constexpr std::chrono::microseconds kSpinBeforeSleep{500};

// The least time the caller waits for a member that has begun its range before it runs the rest
// of it itself: several items' time of the plane, so that a member merely a little slower than
// the caller keeps its blocks.
constexpr std::chrono::microseconds kRescueAfter{50};

// The thread is running items of a pass (as a member of any team), or is a team's thread.
thread_local bool t_inPass = false;

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until ready() holds or the spin time is over; returns whether it holds. A gap between
// two looks at the clock far longer than one round of pauses means that the system held the
// thread back for another: the machine has more runnable threads than processors, and a thread
// that spins on there only takes time from those that work, so it gives up at once.
template <class Ready>
bool spin_until(Ready ready, std::chrono::steady_clock::duration limit = kSpinBeforeSleep)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kLongestRound = std::chrono::microseconds(20);
    if (ready())
        return true;
    const auto start = Clock::now();
    auto last = start;
    for (;;)
    {
        for (int n = 0; n < 64; ++n)
        {
            cpu_relax();
            if (ready())
                return true;
        }
        const auto now = Clock::now();
        if (now - start > limit || now - last > kLongestRound)
            return ready();
        last = now;
    }
}

// The kernel's wait on a word, without the standard library's own rounds of spinning and
// yielding in front of it: a thread gets here only after its own bounded spin. Returns at once
// when the word no longer holds `value`, and may return spuriously.
void futex_wait(std::atomic<std::uint32_t> &word, std::uint32_t value)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr,
            0);
}

void futex_wake_one(std::atomic<std::uint32_t> &word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// One thread's words, on a cache line of their own.
struct alignas(64) Slot
{
    // Raised once for every pass the thread is woken for; written by the caller alone.
    std::atomic<std::uint32_t> passes{0};
    // 1 while the thread may be taking items.
    std::atomic<std::uint32_t> inside{0};
    // While the thread may sleep on `passes`: kAsleep with the count it sleeps on, else 0. The
    // count tells the sleep apart from a later one, so that a waker that comes late cannot take
    // down the mark of the next sleep (whose wake-up would then be lost).
    std::atomic<std::uint64_t> asleep{0};
    // When the thread ran out of its own range in the current pass (monotonic clock, ns), or -1
    // while it has not; set to -1 by the caller before it calls the pass.
    std::atomic<std::int64_t> finished{-1};

    static constexpr std::uint64_t kAsleep = std::uint64_t{1} << 32;

    // The thread: waits until `passes` differs from `seen`; spins, then sleeps.
    void wait_for_pass(std::uint32_t seen)
    {
        if (spin_until([&] { return passes.load(std::memory_order_acquire) != seen; }))
            return;
        for (;;)
        {
            asleep.store(kAsleep | seen, std::memory_order_seq_cst);
            if (passes.load(std::memory_order_seq_cst) != seen)
                break;
            futex_wait(passes, seen);
            if (passes.load(std::memory_order_acquire) != seen)
                break;
        }
        asleep.store(0, std::memory_order_relaxed);
    }

    // The thread sleeps on a count older than `passes` now.
    bool sleeps_behind() const
    {
        const std::uint64_t mark = asleep.load(std::memory_order_seq_cst);
        return mark != 0 && static_cast<std::uint32_t>(mark) != passes.load(std::memory_order_relaxed);
    }

    // After `passes` was raised: wakes the thread when it sleeps on an older count, with one
    // kernel call however many ask; true for the one that made it. A thread that already saw the
    // count now and sleeps on it is left alone.
    bool wake_if_behind()
    {
        std::uint64_t mark = asleep.load(std::memory_order_seq_cst);
        if (mark == 0 || static_cast<std::uint32_t>(mark) == passes.load(std::memory_order_relaxed) ||
            !asleep.compare_exchange_strong(mark, 0, std::memory_order_seq_cst))
            return false;
        futex_wake_one(passes);
        return true;
    }
};

// One member's range of a pass: the items [first + front, first + back) not yet handed out,
// front and back packed in one word. The owner takes them from the front, the others from the
// back, so that what moves to another thread is what the owner would have run last. Others take
// from a short range its owner has begun only when they insist (the owner is held back).
struct alignas(64) Range
{
    std::size_t first = 0;
    std::size_t length = 0;
    std::atomic<std::uint64_t> left{0};

    static constexpr std::uint64_t kFront = std::uint64_t{1} << 32;

    enum class Taker
    {
        owner,
        helper, // takes while the owner has not begun, or from a long range
        rescuer // takes whatever is left
    };
    // A helper takes from a begun range of this many items or more: the blocks of so long a range
    // do not fit in its member's cache anyway (sixteen of the plane's blocks take 2.5 MB), so an
    // item moves to another member for little.
    static constexpr std::size_t kLongRange = 16;

    // Hands out the next item from the front (owner) or the back; false when none is left for
    // the taker.
    bool take(Taker taker, std::size_t &item)
    {
        const bool owner = taker == Taker::owner;
        std::uint64_t word = left.load(std::memory_order_relaxed);
        for (;;)
        {
            const std::uint64_t front = word >> 32;
            const std::uint64_t back = word & 0xffffffffu;
            if (front >= back || (taker == Taker::helper && front > 0 && length < kLongRange))
                return false;
            const std::uint64_t taken = owner ? word + kFront : word - 1;
            if (left.compare_exchange_weak(word, taken, std::memory_order_relaxed))
            {
                item = first + static_cast<std::size_t>(owner ? front : back - 1);
                return true;
            }
        }
    }
};

long long clock_ns(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The processors this process may run on.
std::size_t processor_count()
{
    static const std::size_t processors =
        static_cast<std::size_t>(std::max(1, tbb::info::default_concurrency()));
    return processors;
}

} // namespace

struct WorkerTeam::State
{
    State()
        : capacity(processor_count()), ranges(std::make_unique<Range[]>(capacity)),
          slots(std::make_unique<Slot[]>(capacity))
    {
    }

    // Fixed for the team's life, so that the threads never see these arrays move.
    const std::size_t capacity;
    const std::unique_ptr<Range[]> ranges;
    const std::unique_ptr<Slot[]> slots; // slot t belongs to thread t, member t + 1

    // The current pass, written by the caller while the gate is closed and no thread is inside.
    ItemFunction item = nullptr;
    void *context = nullptr;
    std::size_t members = 0;
    std::exception_ptr firstFailure; // written by the thread that raised `failed`

    // The caller's times of the current pass (monotonic clock, ns), on a line of their own: the
    // threads read the description above for every item.
    alignas(64) std::int64_t passStarted = 0;
    std::int64_t callerFinished = -1;

    alignas(64) std::atomic<std::uint32_t> gateOpen{0};
    // The caller's sleep when a thread stays inside long: the thread it waits for (its index + 1,
    // or 0), and a count that such a thread raises as it leaves, which the caller sleeps on.
    alignas(64) std::atomic<std::uint32_t> callerWaitsFor{0};
    std::atomic<std::uint32_t> leaves{0};
    // Threads called to the current pass that were asleep when it was called.
    std::atomic<std::uint32_t> sleepers{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> stopping{false};

    std::vector<std::thread> threads;

    void run_item(std::size_t i)
    {
        if (failed.load(std::memory_order_relaxed))
            return;
        try
        {
            item(context, i);
        }
        catch (...)
        {
            bool expected = false;
            if (failed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
                firstFailure = std::current_exception();
        }
    }

    // Member m's share: its own range, then what a helper may take of the others' (or, rescuing,
    // whatever is left of them).
    void take_items(std::size_t m, bool rescue = false)
    {
        std::size_t i = 0;
        for (std::size_t k = 0; k < members; ++k)
        {
            if (k == 1 && !rescue)
                finished_own_range(m);
            Range &range = ranges[(m + k) % members];
            const Range::Taker taker = k == 0 ? Range::Taker::owner
                                       : rescue ? Range::Taker::rescuer
                                                : Range::Taker::helper;
            while (range.take(taker, i))
                run_item(i);
        }
    }

    void finished_own_range(std::size_t m)
    {
        const std::int64_t now = clock_ns(CLOCK_MONOTONIC);
        if (m == 0)
            callerFinished = now;
        else
            slots[m - 1].finished.store(now, std::memory_order_relaxed);
    }

    void work(std::size_t t)
    {
        t_inPass = true;
        Slot &slot = slots[t];
        std::uint32_t seen = 0;
        for (;;)
        {
            slot.wait_for_pass(seen);
            seen = slot.passes.load(std::memory_order_acquire);
            if (stopping.load(std::memory_order_acquire))
                return;
            slot.inside.store(1, std::memory_order_seq_cst);
            if (gateOpen.load(std::memory_order_seq_cst))
            {
                wake_one_sleeper(t);
                take_items(t + 1);
            }
            slot.inside.store(0, std::memory_order_seq_cst);
            if (callerWaitsFor.load(std::memory_order_seq_cst) == t + 1)
            {
                leaves.fetch_add(1, std::memory_order_seq_cst);
                futex_wake_one(leaves);
            }
        }
    }

    void add_threads(std::size_t count)
    {
        while (threads.size() < count)
        {
            const std::size_t t = threads.size();
            threads.emplace_back([this, t] { work(t); });
        }
    }

    // Calls threads 0 .. count - 1 to a pass (or to stop). Every pass counter is raised first, so
    // that the spinning threads start at once. A kernel wake-up costs its caller microseconds (tens
    // of them on a busy virtual machine), more than a member's share of a short pass, so the
    // caller wakes a sleeping thread itself only when every thread it calls sleeps, and otherwise
    // leaves the sleepers to the threads that come in (wake_one_sleeper): the team grows back to
    // its size within a few passes without the caller waiting for the kernel.
    void call(std::size_t count, bool wakeAll)
    {
        for (std::size_t t = 0; t < count; ++t)
            slots[t].finished.store(-1, std::memory_order_relaxed);
        // Plain stores, their cache lines fetched side by side, and one fence before the sleep
        // marks are read: a locked increment of each thread's word would wait for that line
        // before the next.
        for (std::size_t t = 0; t < count; ++t)
            slots[t].passes.store(slots[t].passes.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        std::uint32_t asleep = 0;
        std::size_t first = count;
        for (std::size_t t = 0; t < count; ++t)
        {
            if (wakeAll)
                slots[t].wake_if_behind();
            else if (slots[t].sleeps_behind())
            {
                ++asleep;
                first = std::min(first, t);
            }
        }
        sleepers.store(asleep, std::memory_order_relaxed);
        if (asleep == count && count > 0)
            slots[first].wake_if_behind();
    }

    // A thread inside a pass: wakes one thread called to it that still sleeps, if there is one.
    void wake_one_sleeper(std::size_t t)
    {
        if (sleepers.load(std::memory_order_relaxed) == 0)
            return;
        const std::size_t called = members - 1;
        for (std::size_t k = 1; k < called; ++k)
        {
            if (slots[(t + k) % called].wake_if_behind())
                return;
        }
    }

    // After the gate closed: waits until no thread is inside. A thread still inside once the
    // caller has waited as long as its own share took (`ownShare`) is held back by the system, and
    // the caller runs what is left of its range.
    void wait_for_threads(std::chrono::steady_clock::duration ownShare)
    {
        // Every flag looked at in each round, so that the lines come in side by side; a thread
        // that stays inside long is then waited for alone.
        const auto allOut = [&]
        {
            bool out = true;
            for (std::size_t t = 0; t < threads.size(); ++t)
                out &= slots[t].inside.load(std::memory_order_acquire) == 0;
            return out;
        };
        if (!spin_until(allOut, std::max<std::chrono::steady_clock::duration>(ownShare, kRescueAfter)))
        {
            t_inPass = true;
            take_items(0, true);
            t_inPass = false;
            spin_until(allOut);
        }
        for (std::size_t t = 0; t < threads.size(); ++t)
        {
            const std::atomic<std::uint32_t> &inside = slots[t].inside;
            if (spin_until([&] { return inside.load(std::memory_order_acquire) == 0; }))
                continue;
            callerWaitsFor.store(static_cast<std::uint32_t>(t + 1), std::memory_order_seq_cst);
            for (;;)
            {
                const std::uint32_t seen = leaves.load(std::memory_order_seq_cst);
                if (inside.load(std::memory_order_seq_cst) == 0)
                    break;
                futex_wait(leaves, seen);
            }
            callerWaitsFor.store(0, std::memory_order_relaxed);
        }
    }
};

WorkerTeam::WorkerTeam() : m_state(std::make_unique<State>()) {}

WorkerTeam::~WorkerTeam()
{
    State &s = *m_state;
    s.stopping.store(true, std::memory_order_relaxed);
    s.call(s.threads.size(), true);
    for (std::thread &thread : s.threads)
        thread.join();
}

std::size_t WorkerTeam::available_members()
{
    const std::size_t limit = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(1, std::min(limit, processor_count()));
}

namespace
{

// How long the free processors are taken as measured: short enough for the team to follow other
// work that starts or ends, long enough for the counters (clock ticks of 10 ms) to tell.
constexpr long long kFreeProcessorIntervalNs = 100'000'000;

std::atomic<WorkerTeam::FreeProcessorProbe> g_freeProbe{nullptr};

bool read_processor_sample(detail::ProcessorSample &sample)
{
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = '\0';
    sample.ownNs = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    sample.wallNs = clock_ns(CLOCK_MONOTONIC);
    return detail::parse_processor_ticks(text, sample);
}

std::size_t online_processors()
{
    static const std::size_t online = [] {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{1};
    }();
    return online;
}

// The free processors from the system's counters, measured anew once an interval has passed;
// 0 while nothing was measured yet.
std::size_t system_free_processors()
{
    static std::mutex mutex;
    static detail::ProcessorSample last;
    static bool haveLast = false;
    static std::atomic<long long> lastWall{0};
    static std::atomic<std::size_t> measured{0};
    const long long now = clock_ns(CLOCK_MONOTONIC);
    if (now - lastWall.load(std::memory_order_relaxed) < kFreeProcessorIntervalNs)
        return measured.load(std::memory_order_relaxed);
    // Another thread measuring meanwhile gives the same answer a moment later.
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return measured.load(std::memory_order_relaxed);
    detail::ProcessorSample sample;
    if (!read_processor_sample(sample))
    {
        lastWall.store(now, std::memory_order_relaxed);
        return 0;
    }
    if (haveLast)
        measured.store(detail::free_processors_between(last, sample, online_processors()),
                       std::memory_order_relaxed);
    last = sample;
    haveLast = true;
    lastWall.store(sample.wallNs, std::memory_order_relaxed);
    return measured.load(std::memory_order_relaxed);
}

} // namespace

bool detail::parse_processor_ticks(const char *text, ProcessorSample &sample)
{
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice"; guest time is
    // already inside user and nice.
    if (std::strncmp(text, "cpu ", 4) != 0)
        return false;
    const char *p = text + 4;
    unsigned long long field[8] = {};
    int fields = 0;
    for (; fields < 8; ++fields)
    {
        char *end = nullptr;
        field[fields] = std::strtoull(p, &end, 10);
        if (end == p || (*end != ' ' && *end != '\n' && *end != '\0'))
            break;
        p = end;
    }
    if (fields < 4)
        return false;
    sample.idleTicks = field[3] + field[4];
    sample.totalTicks = 0;
    for (int i = 0; i < fields; ++i)
        sample.totalTicks += field[i];
    return true;
}

std::size_t detail::free_processors_between(const ProcessorSample &before, const ProcessorSample &after,
                                            std::size_t processors)
{
    if (after.totalTicks <= before.totalTicks || after.idleTicks < before.idleTicks ||
        after.wallNs <= before.wallNs || after.ownNs < before.ownNs)
        return 0;
    const double idle = static_cast<double>(after.idleTicks - before.idleTicks) /
                        static_cast<double>(after.totalTicks - before.totalTicks);
    const double own = static_cast<double>(after.ownNs - before.ownNs) / static_cast<double>(after.wallNs - before.wallNs);
    const double free = std::min(1.0, idle) * static_cast<double>(processors) + own;
    return static_cast<std::size_t>(std::max(1.0, std::min(static_cast<double>(processors), free + 0.5)));
}

std::size_t WorkerTeam::free_members()
{
    const std::size_t available = available_members();
    const FreeProcessorProbe probe = g_freeProbe.load(std::memory_order_relaxed);
    const std::size_t free = probe ? probe() : system_free_processors();
    return free == 0 ? available : std::max<std::size_t>(1, std::min(available, free));
}

void WorkerTeam::set_free_processor_probe(FreeProcessorProbe probe)
{
    g_freeProbe.store(probe, std::memory_order_relaxed);
}

std::size_t WorkerTeam::thread_count() const
{
    return m_state->threads.size();
}

void WorkerTeam::last_finish_times(std::span<std::int64_t> finishNs) const
{
    const State &s = *m_state;
    for (std::size_t m = 0; m < finishNs.size(); ++m)
    {
        std::int64_t at = -1;
        if (m < s.members)
            at = m == 0 ? s.callerFinished : s.slots[m - 1].finished.load(std::memory_order_relaxed);
        finishNs[m] = at < 0 ? -1 : at - s.passStarted;
    }
}

void WorkerTeam::run(std::span<const std::size_t> bounds, void *context, ItemFunction item)
{
    if (bounds.size() < 2 || bounds.front() >= bounds.back())
        return;
    State &s = *m_state;
    const std::size_t members = std::min(bounds.size() - 1, s.capacity);
    if (members == 1 || t_inPass)
    {
        // On this thread alone: the first exception leaves at once and skips the rest.
        const bool nested = std::exchange(t_inPass, true);
        try
        {
            for (std::size_t i = bounds.front(); i < bounds.back(); ++i)
                item(context, i);
        }
        catch (...)
        {
            t_inPass = nested;
            throw;
        }
        t_inPass = nested;
        return;
    }

    // A range's items are counted in 32 bits.
    if (bounds.back() - bounds.front() > 0xffffffffu)
        throw std::length_error("platform::WorkerTeam: more than 2^32 items in a pass");
    s.add_threads(members - 1);
    s.item = item;
    s.context = context;
    s.members = members;
    s.firstFailure = nullptr;
    s.failed.store(false, std::memory_order_relaxed);
    for (std::size_t m = 0; m < members; ++m)
    {
        const std::size_t end = m + 1 < members ? bounds[m + 1] : bounds.back();
        s.ranges[m].first = bounds[m];
        s.ranges[m].length = end - bounds[m];
        s.ranges[m].left.store(end - bounds[m], std::memory_order_relaxed);
    }
    s.gateOpen.store(1, std::memory_order_seq_cst);
    s.passStarted = clock_ns(CLOCK_MONOTONIC);
    s.callerFinished = -1;
    s.call(members - 1, false);
    t_inPass = true;
    s.take_items(0);
    t_inPass = false;
    const auto ownShare = std::chrono::nanoseconds(clock_ns(CLOCK_MONOTONIC) - s.passStarted);
    s.gateOpen.store(0, std::memory_order_seq_cst);
    s.wait_for_threads(ownShare);
    if (s.firstFailure)
        std::rethrow_exception(std::exchange(s.firstFailure, nullptr));
}

} // namespace platform
