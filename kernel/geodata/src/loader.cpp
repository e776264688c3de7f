/*
 * Loads map tiles on worker threads fed from one shared queue. request appends a tile and wakes
 * the workers; a worker's loop moves the head of the queue into its current slot, runs load on it
 * and then signals done, which cancel waits for. The queue belongs to m_lock and a worker's
 * current tile to that worker's own lock; where both are needed, m_lock is taken first.
 * start_threads must have run before queued tiles are read.
 */
#include <orva/geodata/loader.h>
#include <orva/geodata/metadata.h>

#include <orva/syslog.h>

#include <unistd.h>

#include <system_error>

namespace ORVA
{
namespace
{
unsigned thread_id()
{
    return static_cast<unsigned>(::gettid());
}

void log_tile(const char *what, const datum *tile)
{
    const metadata_impl *set = tile->metadata().get();
    ORVASysLog(syslog_info, "%u: %s: %s: %S: %d %d %d\n", thread_id(), "ORVA::loader::load", what,
               set != nullptr ? set->location().c_str() : L"", int(tile->id().level()), int(tile->id().x()),
               int(tile->id().y()));
}
} // namespace

loader::loader()
{
    for (worker &w : m_threads)
        w.owner = this;
}

loader::~loader()
{
    // The workers are joined before m_lock is taken, because a worker may itself be waiting for
    // that lock to fetch its next tile.
    stop_threads();
    ex_lock guard(m_lock);
    while (pop_front() != nullptr)
    {
    }
}

// --- queue (under the loader's lock) ---------------------------------------------------------------

datum *loader::pop_front()
{
    datum *tile = m_queue.head();
    if (tile != nullptr)
        m_queue.remove(tile);
    return tile;
}

bool loader::request(datum *tile)
{
    ex_lock guard(m_lock);
    for (worker &w : m_threads)
    {
        ex_lock thread_guard(w.lock);
        if (w.current == tile)
            return true;
    }
    if (is_queued(tile))
        return true;
    m_queue.push_back(tile);
    for (worker &w : m_threads)
        w.wake.set();
    return true;
}

int loader::cancel(datum *tile, bool no_wait)
{
    bool was_running = false;
    return cancel(tile, no_wait, was_running);
}

// Returns 0 when the tile was dequeued or its load has ended, 1 when it was neither queued nor
// loading, and 2 when no_wait is set and the load is still going on. was_running is set to true
// for a tile found in a worker and otherwise left as passed.
int loader::cancel(datum *tile, bool no_wait, bool &was_running)
{
    ex_lock guard(m_lock);
    for (worker &w : m_threads)
    {
        {
            ex_lock thread_guard(w.lock);
            if (w.current != tile)
                continue;
            // Reset under the worker's lock while the tile is still current, so the set that ends
            // this load is bound to come later.
            w.done.reset();
        }
        was_running = true;
        if (no_wait)
        {
            std::this_thread::yield();
            return w.done.try_wait() ? 0 : 2;
        }
        // The worker's lock is released by now, since the worker needs it to clear current and
        // signal. Holding m_lock keeps the tile from being queued again meanwhile.
        w.done.wait();
        return 0;
    }
    if (is_queued(tile))
    {
        m_queue.remove(tile);
        return 0;
    }
    return 1;
}

bool loader::load_now(datum *tile)
{
    bool was_running = false;
    cancel(tile, false, was_running);
    if (was_running || tile->is_initialized())
        return true;
    return load(tile);
}

bool loader::is_busy()
{
    return pending_count() != 0;
}

size_t loader::pending_count()
{
    ex_lock guard(m_lock);
    size_t count = m_queue.size();
    for (worker &w : m_threads)
    {
        ex_lock thread_guard(w.lock);
        if (w.current != nullptr)
            ++count;
    }
    return count;
}

// --- reading ---------------------------------------------------------------------------------------

bool loader::load(datum *tile)
{
    try
    {
        const metadata_impl *set = tile->metadata().get();
        // A set made without a profile has no source: its tiles cannot be read.
        intrusive_ptr<data_source_interface> source = set != nullptr ? set->data_source() : nullptr;
        bool loaded = false;
        if (source)
        {
            const datum_id &id = tile->id();
            // With a divisor above 1, tiles are spread over folders, row before column: 10 puts x
            // 123, y 45 in 4/12/123_45 plus the extension. 0 and 1 give a flat folder, which also
            // avoids dividing by zero.
            const uint32_t d = set->dirdiv();
            pathname name;
            if (d > 1)
                name.format(L"%d/%d/%d_%d%s", int(id.y() / d), int(id.x() / d), int(id.x()), int(id.y()),
                            set->extension().GetString());
            else
                name.format(L"%d_%d%s", int(id.x()), int(id.y()), set->extension().GetString());

            xbuffer bytes;
            if (source->read(name, bytes, 1, nullptr))
            {
                switch (set->compress_type())
                {
                case compress_none:
                    loaded = tile->load(bytes);
                    break;
                case compress_gzip:
                    loaded = bytes.inflate(bytes) && tile->load(bytes);
                    break;
                }
            }
        }
        if (!loaded)
            log_tile("load failed", tile);
        return loaded;
    }
    catch (...)
    {
        log_tile("exception", tile);
        return false;
    }
}

// --- threads ---------------------------------------------------------------------------------------

int loader::start_threads()
{
    int running = 0;
    for (worker &w : m_threads)
    {
        if (!w.thread.joinable())
        {
            w.stop = false;
            try
            {
                w.thread = std::thread(&worker::run, &w);
            }
            catch (const std::system_error &)
            {
                // That record stays without a thread.
            }
        }
        if (w.thread.joinable())
            ++running;
    }
    return running;
}

// A worker looks at stop between tiles: it finishes the one it holds and leaves the rest queued.
void loader::stop_threads()
{
    for (worker &w : m_threads)
    {
        if (!w.thread.joinable())
            continue;
        {
            ex_lock thread_guard(w.lock);
            w.stop = true;
        }
        w.wake.set();
        w.thread.join();
    }
}

void loader::worker::run()
{
    try
    {
        loop();
    }
    catch (...)
    {
        ORVASysLog(syslog_info, "%u: %s: %s\n", thread_id(), "ORVA::loader::worker::thread_entry",
                   "exception");
        // A tile left current here would keep cancel waiting for ever.
        ex_lock thread_guard(lock);
        current = nullptr;
        done.set();
    }
}

void loader::worker::loop()
{
    for (;;)
    {
        wake.wait();
        for (;;)
        {
            {
                ex_lock thread_guard(lock);
                if (stop)
                    return;
            }
            {
                // One hold of both locks moves the tile from the queue to current, so cancel
                // cannot miss it between the two places.
                ex_lock guard(owner->m_lock);
                ex_lock thread_guard(lock);
                current = owner->pop_front();
            }
            if (current == nullptr)
                break;
            loader::load(current);
            ex_lock thread_guard(lock);
            current = nullptr;
            done.set();
        }
    }
}
} // namespace ORVA
