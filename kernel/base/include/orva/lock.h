// The kernel's lock: a recursive mutual-exclusion object that is entered and left only through
// scoped guards, so a scope that ends can never leave it held. The thread that holds it may enter
// it again through another guard. Waits are unbounded.
#pragma once

#include <mutex>

namespace ORVA
{
class ex_try_lock;

class ex_lock
{
public:
    class object
    {
    public:
        object() = default;
        // Must not be held when destroyed.
        ~object() = default;
        object(const object &) = delete;
        object &operator=(const object &) = delete;

    private:
        friend class ex_lock;
        friend class ex_try_lock;

        // Locking is not a change of the state the lock guards, hence const.
        void lock() const { m_mutex.lock(); }
        void unlock() const { m_mutex.unlock(); }
        bool try_lock() const { return m_mutex.try_lock(); }

        mutable std::recursive_mutex m_mutex;
    };

    // Enters the object, waiting as long as it takes.
    explicit ex_lock(const object &o) : m_object(o) { m_object.lock(); }
    ~ex_lock() { m_object.unlock(); }
    ex_lock(const ex_lock &) = delete;
    ex_lock &operator=(const ex_lock &) = delete;

private:
    const object &m_object;
};

// Tries to enter the object without waiting; leaves it at the end only when it entered.
class ex_try_lock
{
public:
    explicit ex_try_lock(const ex_lock::object &o) : m_object(o), m_locked(o.try_lock()) {}
    ~ex_try_lock()
    {
        if (m_locked)
            m_object.unlock();
    }
    ex_try_lock(const ex_try_lock &) = delete;
    ex_try_lock &operator=(const ex_try_lock &) = delete;

    explicit operator bool() const noexcept { return m_locked; }

private:
    const ex_lock::object &m_object;
    bool m_locked;
};
} // namespace ORVA
