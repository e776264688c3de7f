// A team of threads kept for the life of its owner, for a caller that runs many short parallel
// passes in a row: the plane's step runs four passes of some tens of microseconds in every
// sub-step, where a fork-join of the task runtime, with its workers going to sleep and waking
// between passes, costs as much as the work.
//
// A pass gives every member of the team a contiguous range of the items, the calling thread
// being member 0, so that the same thread keeps the same items from pass to pass (and their data
// in its cache). A member that has finished its range helps with what is left of the others'
// from their far ends, so a member the system holds back (another process on its processor)
// delays a pass only while it holds an item. Between passes the members spin for a bounded time
// (some tens of microseconds, none once the system has interrupted them for another thread) and
// then sleep in the kernel until the next pass; the caller waits for the last item the same way.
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

} // namespace platform
