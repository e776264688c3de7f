// Parallel loops for the simulators' steps, run on oneTBB's worker threads and the calling thread.
//
// The loops join before they return. The first exception a loop body throws (an int failure code
// included) is caught on the worker that threw it, cancels the rest of the loop and is rethrown
// unchanged on the calling thread; later exceptions of the same loop are dropped. A loop over
// exactly one item calls the body directly on the calling thread, a loop over none does nothing.
//
// oneTBB itself stays inside parallel.cpp: this header brings only a few standard headers.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform
{

// Remembers which worker ran which chunk of an index range, so that a caller that loops over the
// same range again and again (a river over its units, every pass of every step) finds its data in
// the same worker's cache. Owned by the caller and kept for the caller's life; one loop at a time.
class AffinityPartitioner
{
public:
    AffinityPartitioner();
    ~AffinityPartitioner();
    AffinityPartitioner(const AffinityPartitioner &) = delete;
    AffinityPartitioner &operator=(const AffinityPartitioner &) = delete;

    struct State;
    State &state() { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// Caps the number of threads that run loops (the calling thread included) while it lives.
// For tests and for callers that must run serially; nested caps keep the smallest.
class ScopedThreadLimit
{
public:
    explicit ScopedThreadLimit(int threads);
    ~ScopedThreadLimit();
    ScopedThreadLimit(const ScopedThreadLimit &) = delete;
    ScopedThreadLimit &operator=(const ScopedThreadLimit &) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

namespace detail
{
// Runs chunk(context, begin, end) over chunks covering [0, count). With a partitioner the chunks
// follow its remembered affinity, without one the runtime sizes them automatically.
using ChunkFunction = void (*)(void *context, std::size_t begin, std::size_t end);
void run_chunks(std::size_t count, AffinityPartitioner *partitioner, void *context, ChunkFunction chunk);

// Number of per-thread slots a loop may use, and the slot of the thread running a chunk
// (below slot_count(); two threads never hold the same slot at once).
std::size_t slot_count();
std::size_t current_slot();

template <class ChunkBody> void call_chunk(void *context, std::size_t begin, std::size_t end)
{
    (*static_cast<ChunkBody *>(context))(begin, end);
}

// chunk_body(begin, end) over chunks covering [0, count).
template <class ChunkBody>
void for_chunks(std::size_t count, AffinityPartitioner *partitioner, ChunkBody &chunk_body)
{
    run_chunks(count, partitioner, &chunk_body, &call_chunk<ChunkBody>);
}
} // namespace detail

// body(i) for every i in [0, count), chunks placed by the caller's partitioner.
template <class Body> void parallel_for(std::size_t count, AffinityPartitioner &partitioner, Body &&body)
{
    auto chunk = [&body](std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end; ++i)
            body(i);
    };
    detail::for_chunks(count, &partitioner, chunk);
}

// body(i) for every i in [0, count), chunks sized by the runtime.
template <class Body> void parallel_for(std::size_t count, Body &&body)
{
    auto chunk = [&body](std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end; ++i)
            body(i);
    };
    detail::for_chunks(count, nullptr, chunk);
}

namespace detail
{
template <class Container> constexpr bool has_random_access()
{
    using Iter = decltype(std::begin(std::declval<Container &>()));
    return std::is_base_of_v<std::random_access_iterator_tag,
                             typename std::iterator_traits<Iter>::iterator_category>;
}

// run(count, item) with item(i) the i-th element of the container; a container without random
// access (a map, a list) is first gathered into a vector of element addresses.
template <class Container, class Run> void over_elements(Container &container, Run &&run)
{
    if constexpr (has_random_access<Container>())
    {
        const auto first = std::begin(container);
        run(static_cast<std::size_t>(std::end(container) - first),
            [first](std::size_t i) -> decltype(auto) { return first[i]; });
    }
    else
    {
        using Element = std::remove_reference_t<decltype(*std::begin(container))>;
        std::vector<Element *> elements;
        elements.reserve(std::size(container));
        for (auto &element : container)
            elements.push_back(&element);
        run(elements.size(), [&elements](std::size_t i) -> Element & { return *elements[i]; });
    }
}
} // namespace detail

// body(element) for every element of a container, chunks sized by the runtime.
template <class Container, class Body> void parallel_for_each(Container &container, Body &&body)
{
    detail::over_elements(container, [&](std::size_t count, auto item)
                          { parallel_for(count, [&](std::size_t i) { body(item(i)); }); });
}

// Reduction with one accumulator per thread. Each accumulator is created with `start` when its
// thread first runs a chunk; body(accumulator, i) folds item i into it. After the join the
// accumulators that were used are combined with fold(a, b) in slot order, starting from the first
// of them; with no items the result is `start`. The fold must be associative and commutative for
// the result not to depend on the schedule. The body must not run loops itself: a thread waiting
// in a nested loop may pick up another chunk of this one and share its accumulator.
template <class T, class Body, class Fold>
T parallel_reduce(std::size_t count, const T &start, Body &&body, Fold &&fold)
{
    struct alignas(64) Slot
    {
        T value;
        bool used;
    };
    std::vector<Slot> slots(detail::slot_count(), Slot{start, false});
    auto chunk = [&](std::size_t begin, std::size_t end)
    {
        Slot &slot = slots[detail::current_slot()];
        slot.used = true;
        for (std::size_t i = begin; i < end; ++i)
            body(slot.value, i);
    };
    detail::for_chunks(count, nullptr, chunk);
    const Slot *first = nullptr;
    T result = start;
    for (const Slot &slot : slots)
    {
        if (!slot.used)
            continue;
        result = first ? fold(result, slot.value) : slot.value;
        first = &slot;
    }
    return result;
}

// parallel_reduce over the elements of a container: body(accumulator, element).
template <class Container, class T, class Body, class Fold>
T parallel_reduce_each(Container &container, const T &start, Body &&body, Fold &&fold)
{
    T result = start;
    detail::over_elements(container,
                          [&](std::size_t count, auto item)
                          {
                              result = parallel_reduce(
                                  count, start, [&](T &acc, std::size_t i) { body(acc, item(i)); }, fold);
                          });
    return result;
}

} // namespace platform
