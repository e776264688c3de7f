// The tile loader of one dataset manager: a first-in, first-out queue threaded through the tiles'
// own links, four worker threads that read queued tiles, and the synchronous read in the caller's
// thread. The queue counts no references: a queued tile stays alive through its dataset's cache,
// which drops a tile only after cancel has taken it out of the queue or waited for its load.
//
// Lock order: the loader's lock, then a thread's lock. A worker never holds the loader's lock
// while it reads, and the loader never calls back into a dataset.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/lock.h>

#include <platform/sync_event.h>

#include <cstdint>
#include <thread>

namespace ORVA
{
class loader : public data_loader
{
public:
    static constexpr int thread_count = 4;

    loader();
    // Stops the threads and unlinks every queued tile.
    ~loader() override;
    loader(const loader &) = delete;
    loader &operator=(const loader &) = delete;

    bool request(datum *tile) override;
    int cancel(datum *tile, bool no_wait) override;
    bool load_now(datum *tile) override;
    bool is_busy() override;
    size_t pending_count() override;

    // Starts a thread for every record without one; the number of threads running afterwards.
    int start_threads();
    // Stops every thread after the tile it is reading; queued tiles stay queued.
    void stop_threads();

    // Reads one tile through its set's source, inflating gzip sets, and hands the bytes to the
    // tile's own load. A failure is logged and gives false.
    static bool load(datum *tile);

private:
    struct worker
    {
        std::thread thread;
        platform::auto_reset_event wake;
        platform::auto_reset_event done;
        loader *owner = nullptr;
        datum *current = nullptr;
        ex_lock::object lock;
        bool stop = false;

        void run();
        void loop();
    };

    // cancel, telling whether a worker had the tile.
    int cancel(datum *tile, bool no_wait, bool &was_running);
    // Under the loader's lock.
    datum *pop_front();
    bool is_queued(const datum *tile) const { return tile->node().cookie() == &m_queue; }

    intrusive_list<datum> m_queue{&datum::m_node};
    ex_lock::object m_lock;
    worker m_threads[thread_count];
};
} // namespace ORVA
