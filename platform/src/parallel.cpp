// The parallel loops of parallel.h over oneTBB.
//
// Exceptions are carried by hand rather than left to the runtime: the first one is kept as an
// exception_ptr, the loop's task group is cancelled so that chunks not yet started are skipped,
// and the kept exception is rethrown after the join, exactly as it was thrown.
#include <platform/parallel.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <exception>

namespace platform
{

struct AffinityPartitioner::State
{
    tbb::affinity_partitioner partitioner;
};

AffinityPartitioner::AffinityPartitioner() : m_state(std::make_unique<State>()) {}
AffinityPartitioner::~AffinityPartitioner() = default;

struct ScopedThreadLimit::State
{
    explicit State(int threads)
        : control(tbb::global_control::max_allowed_parallelism,
                  static_cast<std::size_t>(threads < 1 ? 1 : threads))
    {
    }
    tbb::global_control control;
};

ScopedThreadLimit::ScopedThreadLimit(int threads) : m_state(std::make_unique<State>(threads)) {}
ScopedThreadLimit::~ScopedThreadLimit() = default;

namespace detail
{

namespace
{
// The first exception of one loop, and the cancellation of the rest of it.
class FirstFailure
{
public:
    void record() noexcept
    {
        bool expected = false;
        if (m_failed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            m_exception = std::current_exception();
        m_group.cancel_group_execution();
    }
    bool failed() const noexcept { return m_failed.load(std::memory_order_acquire); }
    tbb::task_group_context &group() noexcept { return m_group; }
    void rethrow_if_failed() const
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }

private:
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_exception;
    tbb::task_group_context m_group;
};
} // namespace

void run_chunks(std::size_t count, AffinityPartitioner *partitioner, void *context, ChunkFunction chunk)
{
    if (count == 0)
        return;
    if (count == 1)
    {
        chunk(context, 0, 1);
        return;
    }
    FirstFailure failure;
    const auto body = [&](const tbb::blocked_range<std::size_t> &range)
    {
        if (failure.failed())
            return;
        try
        {
            chunk(context, range.begin(), range.end());
        }
        catch (...)
        {
            failure.record();
        }
    };
    const tbb::blocked_range<std::size_t> range(0, count);
    if (partitioner)
        tbb::parallel_for(range, body, partitioner->state().partitioner, failure.group());
    else
        tbb::parallel_for(range, body, tbb::auto_partitioner(), failure.group());
    failure.rethrow_if_failed();
}

std::size_t slot_count()
{
    const int slots = tbb::this_task_arena::max_concurrency();
    return slots < 1 ? 1 : static_cast<std::size_t>(slots);
}

std::size_t current_slot()
{
    // A thread outside any arena (the one-item direct call) is the only one running.
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot < 0 ? 0 : static_cast<std::size_t>(slot);
}

} // namespace detail
} // namespace platform
