// A team of threads kept for the life of its owner, for a caller that runs many short parallel
// passes in a row: the plane's step runs four passes of some tens of microseconds in every
// sub-step, where a fork-join of the task runtime, with its workers going to sleep and waking
// between passes, costs as much as the work.
//
// A pass gives every member of the team a contiguous range of the items, the calling thread
// being member 0, so that the same thread keeps the same items from pass to pass (and their data
// in its cache). A member that has finished its range helps with the others' from their far ends,
// but leaves a short range (under 16 items) that its member has begun to that member, unless it
// keeps the caller waiting longer than the caller's own range took, when the caller runs the rest
// of it: a member the system holds back (another process on its processor) delays a pass by about
// a share of it, while a member that is merely slower keeps its few items and their data. Between
// passes the members spin for a bounded time (some hundreds of microseconds, none once the system
// has interrupted them for another thread) and then sleep in the kernel until the next pass; the
// caller waits for the last item the same way.
// Threads are started on the first pass that needs them and stopped with the team.
//
// The first exception an item throws (an int failure code included) is rethrown unchanged on
// the calling thread once every member has stopped; items not yet started are then skipped, and
// later exceptions are dropped.
//
// One thread at a time runs passes on a team. A pass started from inside an item of a pass (of
// this team or another) runs all its items on the thread that starts it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

namespace platform
{

class WorkerTeam
{
public:
    // No threads yet.
    WorkerTeam();
    // Stops and joins the threads.
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam &) = delete;
    WorkerTeam &operator=(const WorkerTeam &) = delete;

    // Members a pass may use now, the calling thread included: the thread limit in effect
    // (ScopedThreadLimit), at most the processors this process may run on, at least 1.
    static std::size_t available_members();

    // Members a pass should use now: available_members(), but no more than the processors that
    // are free, those the machine left idle plus those this process kept busy itself, as the
    // system's counters showed them over the last interval of at least 100 ms (until one has
    // passed, available_members()). Other work on the machine thus shrinks a team instead of
    // being slowed by its members, and the team grows again as the other work ends.
    static std::size_t free_members();

    // Replaces the measure of free processors (tests); null restores the system's counters.
    using FreeProcessorProbe = std::size_t (*)();
    static void set_free_processor_probe(FreeProcessorProbe probe);

    // body(i) for every item i in [bounds.front(), bounds.back()), each exactly once, with
    // bounds.size() - 1 members (at least one); bounds must not decrease. Member m starts with
    // the items [bounds[m], bounds[m + 1]) in increasing order, member 0 on the calling thread;
    // ranges beyond one a processor go to the last member. Returns when every item has run.
    template <class Body> void parallel_for(std::span<const std::size_t> bounds, Body &&body)
    {
        run(bounds, &body, &call_item<std::remove_reference_t<Body>>);
    }

    // Threads started so far (members beyond the calling thread).
    std::size_t thread_count() const;

    // For each member of the last pass run on the threads: when it ran out of its own range, in
    // ns after the pass started (a member that came late, its range taken by the others, when
    // it came), or -1 when it did not come while the pass was open or is no member of it.
    void last_finish_times(std::span<std::int64_t> finishNs) const;

    struct State;

private:
    using ItemFunction = void (*)(void *context, std::size_t item);
    void run(std::span<const std::size_t> bounds, void *context, ItemFunction item);

    template <class Body> static void call_item(void *context, std::size_t item)
    {
        (*static_cast<Body *>(context))(item);
    }

    std::unique_ptr<State> m_state;
};

namespace detail
{
// The counters behind WorkerTeam::free_members(): the system's idle and total processor time
// (clock ticks of every processor, from the first line of /proc/stat) and this process's
// processor time and the wall time, in nanoseconds.
struct ProcessorSample
{
    unsigned long long idleTicks = 0;
    unsigned long long totalTicks = 0;
    long long ownNs = 0;
    long long wallNs = 0;
};
// Reads the counters of the first line of a /proc/stat text into `sample`; false when the text
// holds no such line.
bool parse_processor_ticks(const char *text, ProcessorSample &sample);
// The processors free between two samples of a system with `processors` processors: the idle
// share of them plus the processors this process kept busy; 0 when the samples cannot tell.
std::size_t free_processors_between(const ProcessorSample &before, const ProcessorSample &after,
                                    std::size_t processors);
} // namespace detail

} // namespace platform
