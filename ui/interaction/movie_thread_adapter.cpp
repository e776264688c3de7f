// The frame hand-over between the encoder thread and the user-interface thread.
#include <orva/ui/movie_thread_adapter.h>

#include <chrono>

namespace ORVA
{
CORVAMakeMovieThreadAdapter::CORVAMakeMovieThreadAdapter(IORVAMovieImageSupplier *supplier) : m_supplier(supplier) {}

CORVAMakeMovieThreadAdapter::~CORVAMakeMovieThreadAdapter() = default;

CORVAMakeMovieThreadAdapter &CORVAMakeMovieThreadAdapter::operator=(const CORVAMakeMovieThreadAdapter &other)
{
    if (this == &other)
        return *this;
    m_supplier = other.m_supplier;
    m_waitMs = other.m_waitMs;
    m_buffer = other.m_buffer;
    m_length = other.m_length;
    m_outputTime = other.m_outputTime;
    // Atomics cannot be copied, so their values are carried over one by one. The lock, the
    // condition variable and the signal flag stay this object's own.
    m_result.store(other.m_result.load(std::memory_order_acquire), std::memory_order_release);
    m_aborted.store(other.m_aborted.load(std::memory_order_acquire), std::memory_order_release);
    m_pending.store(other.m_pending.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
}

void CORVAMakeMovieThreadAdapter::Signal()
{
    {
        // Setting the flag under the lock keeps the waiter from missing it between its test and
        // its sleep.
        std::lock_guard<std::mutex> hold(m_lock);
        m_signalled = true;
    }
    m_wake.notify_one();
}

bool CORVAMakeMovieThreadAdapter::Wait(int32_t ms)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The flag remembers a signal sent before the wait began, and the predicate ignores spurious
    // wake-ups. False means the time ran out.
    const bool woken = m_wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_signalled; });
    m_signalled = false;
    return woken;
}

bool CORVAMakeMovieThreadAdapter::RenderRequest(unsigned char *buffer, int32_t length, int32_t outputTime)
{
    if (m_aborted.load(std::memory_order_acquire))
        return false;
    m_buffer = buffer;
    m_length = length;
    m_outputTime = outputTime;
    m_result.store(true, std::memory_order_relaxed);
    // Stored after the plain fields: the release pairs with the exchange in Update, so the other
    // thread sees the buffer, length and time of this request.
    m_pending.store(true, std::memory_order_release);
    if (!Wait(m_waitMs))
        m_result.store(false, std::memory_order_relaxed);
    m_pending.store(false, std::memory_order_release);
    // An abort wakes the same wait as a finished frame, so it is tested again and wins over a
    // result.
    if (m_aborted.load(std::memory_order_acquire))
        return false;
    return m_result.load(std::memory_order_acquire);
}

void CORVAMakeMovieThreadAdapter::Update()
{
    // exchange: a request is served once even when Update is called again before the wake-up.
    if (!m_pending.exchange(false, std::memory_order_acq_rel))
        return;
    const bool supplied = m_supplier != nullptr && m_supplier->RenderImage(m_buffer, m_length, m_outputTime);
    // The result has to be stored before the signal, because the woken thread reads it at once.
    m_result.store(supplied, std::memory_order_release);
    Signal();
}

void CORVAMakeMovieThreadAdapter::Abort()
{
    // Set before the signal so that the woken request sees it; later requests are refused until
    // Reset.
    m_aborted.store(true, std::memory_order_release);
    Signal();
}

void CORVAMakeMovieThreadAdapter::Reset()
{
    m_pending.store(false, std::memory_order_release);
    m_aborted.store(false, std::memory_order_release);
    // A signal left over from an abort would otherwise end the next wait at once.
    std::lock_guard<std::mutex> hold(m_lock);
    m_signalled = false;
}

} // namespace ORVA
