// One build queue of the tile loader: a list of objects waiting to be built, the one the worker
// thread is building, and the two events that wake the worker and tell a synchronous waiter that
// a build ended. The user-interface thread submits; the worker takes the first object, builds it
// outside the lock and signals. The lock guards only the list and the current request.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/lock.h>
#include <platform/sync_event.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <system_error>
#include <thread>
#include <utility>

namespace ORVA
{
namespace detail
{
struct view_resources;
// One line in the renderer's support log about a worker that could not start.
void log_worker_start_failure(const char *queue, const char *what) noexcept;
} // namespace detail

// T has `bool build(R &)` and a `built` flag; R is the view resource record.
template <class T, class R = detail::view_resources> class tile_request_queue
{
public:
    tile_request_queue(const char *name, R &resources) : m_name(name), m_resources(&resources) {}
    ~tile_request_queue() { stop(); }
    tile_request_queue(const tile_request_queue &) = delete;
    tile_request_queue &operator=(const tile_request_queue &) = delete;

    // Starts the worker once. A thread that cannot start leaves the queue without a worker: its
    // asynchronous requests stay listed, synchronous ones build on the caller's thread.
    void start()
    {
        if (m_thread.joinable())
            return;
        try
        {
            m_thread = std::thread([this] { run(); });
        }
        catch (const std::system_error &e)
        {
            detail::log_worker_start_failure(m_name, e.what());
        }
    }

    // Lets a build in progress finish, ends the worker and releases every request still held;
    // those are never built.
    void stop()
    {
        if (m_thread.joinable())
        {
            m_stop.store(true, std::memory_order_release);
            m_wake.set();
            m_thread.join();
        }
        std::list<intrusive_ptr<T>> listed;
        intrusive_ptr<T> current;
        {
            ex_lock guard(m_lock);
            listed.swap(m_list);
            current = std::move(m_current);
        }
    }

    // Mode 1 waits for a build in progress or builds on this thread; any other mode queues the
    // object once (never while it is being built, nor once built) and wakes the worker.
    void submit(const intrusive_ptr<T> &object, int mode)
    {
        if (!object)
            return;
        if (mode != 1)
        {
            ex_lock guard(m_lock);
            // The build may have ended since the caller saw the object unbuilt; queued again, it
            // would be rebuilt while the view draws it.
            if (m_building == object.get() || object->built || listed(object.get()))
                return;
            m_list.push_back(object);
            m_wake.set();
            return;
        }
        bool wait = false;
        intrusive_ptr<T> unlinked;
        {
            ex_lock guard(m_lock);
            if (m_building == object.get())
            {
                m_done.reset();
                wait = true;
                ++m_waiting;
            }
            else
            {
                for (auto it = m_list.begin(); it != m_list.end(); ++it)
                    if (it->get() == object.get())
                    {
                        unlinked = std::move(*it);
                        m_list.erase(it);
                        break;
                    }
            }
        }
        if (wait)
        {
            m_done.wait();
            ex_lock guard(m_lock);
            --m_waiting;
            return;
        }
        if (!object->built)
            build(*object);
    }

    // Forgets the object: when the worker is building it, the worker keeps its own reference,
    // finishes and signals; a listed entry is unlinked.
    void remove(const T *object)
    {
        intrusive_ptr<T> dropped;
        ex_lock guard(m_lock);
        if (m_current.get() == object && object != nullptr)
        {
            m_done.reset();
            dropped = std::move(m_current);
            return;
        }
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            if (it->get() == object)
            {
                dropped = std::move(*it);
                m_list.erase(it);
                return;
            }
    }

    // Runs the builder; an exception leaves the object unbuilt.
    bool build(T &object) noexcept
    {
        try
        {
            object.build(*m_resources);
        }
        catch (...)
        {
            return false;
        }
        return object.built;
    }

    // Runs change on an object that the worker is not building, under the lock, so that the worker
    // cannot take it meanwhile; false when it is being built.
    template <class F> bool change_unless_current(T &object, F change)
    {
        ex_lock guard(m_lock);
        if (m_building == &object)
            return false;
        change(object);
        return true;
    }

    // The object's built flag, read under the lock and never while the worker builds it (also
    // after a purge took it away): the worker's writes are then visible to this thread.
    bool is_built(const T &object) const
    {
        ex_lock guard(m_lock);
        return m_building != &object && object.built;
    }

    bool has_worker() const noexcept { return m_thread.joinable(); }
    size_t listed_count() const
    {
        ex_lock guard(m_lock);
        return m_list.size();
    }
    bool is_current(const T *object) const
    {
        ex_lock guard(m_lock);
        return object != nullptr && m_current.get() == object;
    }
    // Synchronous callers waiting for the current build; read by tests that must know a waiter
    // is parked before they let the build end.
    size_t waiting_count() const
    {
        ex_lock guard(m_lock);
        return m_waiting;
    }
    bool stopping() const noexcept { return m_stop.load(std::memory_order_acquire); }

    // Called on the worker before each build; empty outside tests. Set it before the first
    // submission that it must see.
    std::function<void(T &)> before_build;

private:
    bool listed(const T *object) const noexcept
    {
        for (const auto &p : m_list)
            if (p.get() == object)
                return true;
        return false;
    }

    void run() noexcept
    {
        intrusive_ptr<T> taken;
        try
        {
            for (;;)
            {
                m_wake.wait();
                for (;;)
                {
                    if (m_stop.load(std::memory_order_acquire))
                        return;
                    {
                        ex_lock guard(m_lock);
                        if (m_list.empty())
                            break;
                        taken = std::move(m_list.front());
                        m_list.pop_front();
                        m_current = taken;
                        m_building = taken.get();
                    }
                    if (before_build)
                        before_build(*taken);
                    build(*taken);
                    {
                        ex_lock guard(m_lock);
                        if (m_current == taken)
                            m_current = nullptr;
                        m_building = nullptr;
                        m_done.set();
                    }
                    taken = nullptr;
                }
            }
        }
        catch (...)
        {
            // A waiter for the object in hand would otherwise wait for ever.
            ex_lock guard(m_lock);
            if (taken && m_current == taken)
                m_current = nullptr;
            m_building = nullptr;
            m_done.set();
        }
    }

    const char *m_name;
    std::list<intrusive_ptr<T>> m_list;
    // The request the queue holds for the worker's build; remove() may drop it early.
    intrusive_ptr<T> m_current;
    // The object the worker is building, kept until its build ends even when remove() dropped the
    // request: nothing else may build it or read its flags meanwhile.
    const T *m_building = nullptr;
    ex_lock::object m_lock;
    std::thread m_thread;
    platform::auto_reset_event m_wake;
    platform::auto_reset_event m_done;
    R *m_resources;
    std::atomic<bool> m_stop{false};
    size_t m_waiting = 0;
};
} // namespace ORVA
