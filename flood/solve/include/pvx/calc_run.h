// The calculation run of pvxsolve: the thread that runs the time loop, the main thread's wait on
// it, the stop signals and the seam through which the wait reads its clock.
//
// The main thread waits on descriptors, lowest ready index first: an eventfd the calculation
// thread signals as its last act, the front end's abort event and the parent's pidfd when given,
// and last an eventfd that SIGINT and SIGTERM signal. Neither thread reads or clears an event.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

class CPvxProject;

// A descriptor that the run owns, closed with its owner; -1: none.
class CPvxRunDescriptor
{
public:
    CPvxRunDescriptor() = default;
    explicit CPvxRunDescriptor(int fd) noexcept : m_fd(fd) {}
    ~CPvxRunDescriptor() { Reset(); }
    CPvxRunDescriptor(CPvxRunDescriptor &&other) noexcept : m_fd(other.Release()) {}
    CPvxRunDescriptor &operator=(CPvxRunDescriptor &&other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CPvxRunDescriptor(const CPvxRunDescriptor &) = delete;
    CPvxRunDescriptor &operator=(const CPvxRunDescriptor &) = delete;

    int Get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }
    void Reset(int fd = -1) noexcept;
    int Release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// The calculation thread: a std::thread whose body is followed by the signal of its done event,
// so the main thread's wait sees its end among the other descriptors.
class CPvxCalcThread
{
public:
    CPvxCalcThread();
    // Joins a thread that still runs.
    ~CPvxCalcThread();
    CPvxCalcThread(const CPvxCalcThread &) = delete;
    CPvxCalcThread &operator=(const CPvxCalcThread &) = delete;

    // Starts the body; std::system_error when the thread (or its done event) cannot be made.
    void Start(std::function<void()> body);
    void Join();
    // The eventfd the thread signals as its last act; -1 when it could not be made.
    int DoneEvent() const noexcept { return m_done.Get(); }

private:
    CPvxRunDescriptor m_done;
    std::thread m_thread;
};

// What the wait reads: its time-out per poll, the milliseconds of a minute of the time limit, and
// the clock (ms on the kernel's clock). The program uses 10 s, 60000 ms and the kernel's clock;
// tests shorten them.
struct CPvxWaitSeam
{
    int timeoutMs = 10000;
    int64_t msPerMinute = 60000;
    std::function<int64_t()> now;

    int64_t Now() const;
};
CPvxWaitSeam &PvxWaitSeam();

// The eventfd that SIGINT and SIGTERM signal, made once per process; -1 when it cannot be made.
int PvxStopSignalEvent();
// Installs the handlers of SIGINT and SIGTERM, each for one signal: a second one has its default
// effect and so ends a process that is still stopping.
void PvxInstallStopSignals();

// The calculation thread's entry: the project's time loop.
void CalcThreadProc(CPvxProject &project);
