// The hand-over of frame requests between the ASF writer's encoder thread and the
// user-interface thread that renders the frames, and the interface that supplies them. Kept apart
// from the rest of the movie export so that its threading can be checked on its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ORVA
{
// What the ASF writer's encoder thread asks for each frame.
class IORVAMovieImageSupplier
{
public:
    // Fills length bytes of destination with the frame at the output time; false ends the movie.
    virtual bool RenderImage(void *destination, int length, int outputTime) = 0;

protected:
    ~IORVAMovieImageSupplier() = default;
};

// The hand-over of one frame request from the encoder thread to the user-interface thread. The
// encoder thread writes the request before it publishes pending (release) and blocks; the
// user-interface thread reads the request only after it saw pending (acquire), writes the result,
// publishes it and wakes the encoder thread.
class CORVAMakeMovieThreadAdapter
{
public:
    explicit CORVAMakeMovieThreadAdapter(IORVAMovieImageSupplier *supplier);
    ~CORVAMakeMovieThreadAdapter();
    CORVAMakeMovieThreadAdapter &operator=(const CORVAMakeMovieThreadAdapter &other);

    // Encoder thread: false at once after Abort; otherwise waits at most 60000 ms for the frame.
    bool RenderRequest(unsigned char *buffer, int32_t length, int32_t outputTime);
    // User-interface thread: serves a pending request through the supplier.
    void Update();
    // Either thread: no further frame; a waiting request returns false.
    void Abort();
    // Starts again with no request and not aborted (a new output).
    void Reset();

    bool IsPending() const noexcept { return m_pending.load(std::memory_order_acquire); }
    bool IsAborted() const noexcept { return m_aborted.load(std::memory_order_acquire); }
    // The time a request waits; 60000 ms.
    int32_t m_waitMs = 60000;

private:
    // The auto-reset event: set by Update and Abort, taken by one wait.
    void Signal();
    bool Wait(int32_t ms);

    IORVAMovieImageSupplier *m_supplier;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_signalled = false;
    std::atomic<bool> m_pending{false};
    unsigned char *m_buffer = nullptr;
    int32_t m_length = 0;
    int32_t m_outputTime = 0;
    std::atomic<bool> m_result{false};
    std::atomic<bool> m_aborted{false};
};

} // namespace ORVA
