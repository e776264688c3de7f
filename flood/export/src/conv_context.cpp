// The conversion context: the common options, the progress protocol and the abort link.
#include <pvx/conv_context.h>
#include <pvx/pvx_error_text.h>
#include <pvx/pvxexport_messages.h>

#include <orva/format.h>
#include <orva/text_scan.h>

#include <platform/front_end.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <string>
#include <system_error>

namespace msg = pvxexport_msg;

namespace
{
// The abort code that SIGINT and SIGTERM set while an export runs. A lock-free pointer, so the
// handler only loads and stores.
std::atomic<std::atomic<int32_t> *> g_signalTarget{nullptr};
static_assert(std::atomic<std::atomic<int32_t> *>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);

struct sigaction g_previousInt;
struct sigaction g_previousTerm;

extern "C" void OnStopSignal(int)
{
    if (std::atomic<int32_t> *target = g_signalTarget.load())
        target->store(pvxexport_result::aborted);
}

// Splits "<a>:<b>" at the first colon and reads both parts as whole hexadecimal numbers.
template <class A, class B> bool ParsePair(const wchar_t *text, A &a, B &b)
{
    if (text == nullptr)
        return false;
    const wchar_t *colon = std::wcschr(text, L':');
    if (colon == nullptr)
        return false;
    const std::wstring first(text, colon);
    return ORVA::parse_number(first.c_str(), a, 16) && ORVA::parse_number(colon + 1, b, 16);
}
} // namespace

CConvContext::~CConvContext()
{
    Close();
}

bool CConvContext::SetProgressWindow(const wchar_t *text)
{
    uint64_t handle = 0;
    uint32_t message = 0;
    int fd = -1;
    if (!ParsePair(text, handle, message) || message < 0x8000 || message > 0xFFFF ||
        (fd = platform::progress_descriptor(handle)) < 0)
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidWindowMessageFormat, text != nullptr ? text : L"");
        return false;
    }
    m_progressFd = fd;
    m_progressMessage = message;
    m_verbose = true;
    return true;
}

bool CConvContext::SetAbortEvent(const wchar_t *text)
{
    uint32_t pid = 0;
    uint64_t handle = 0;
    if (!ParsePair(text, pid, handle))
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidAbortEventFormat, text != nullptr ? text : L"");
        return false;
    }
    // The parent is only checked here; the event alone links the two processes afterwards.
    const int process = platform::open_process(pid);
    const int open_error = errno;
    if (process >= 0)
        ::close(process);
    else if (open_error != ENOSYS || !platform::process_exists(pid))
    {
        const int error = open_error == ENOSYS ? errno : open_error;
        const ORVA::CStringW id = ORVA::format_fixed_string(L"%u", pid);
        PvxLogMessage(ORVA::syslog_error, msg::openProcessFailed, id.GetString(),
                      PvxErrnoText(error).GetString());
        return false;
    }
    const int event = platform::take_over_event(handle);
    if (event < 0)
    {
        PvxLogMessage(ORVA::syslog_error, msg::openAbortEventFailed, PvxErrnoText(errno).GetString());
        return false;
    }
    if (m_abortEvent >= 0 && m_abortEvent != event && !m_watcher.joinable())
        ::close(m_abortEvent);
    m_abortEvent = event;
    return true;
}

void CConvContext::SetVerbose()
{
    m_verbose = true;
    m_consoleProgress = ::isatty(STDOUT_FILENO) == 1;
}

int32_t CConvContext::StartWatcher()
{
    if (!m_signalsArmed)
    {
        g_signalTarget.store(&m_abortCode);
        struct sigaction action
        {
        };
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // A second signal finds the default action and ends the program at once.
        action.sa_flags = SA_RESETHAND;
        ::sigaction(SIGINT, &action, &g_previousInt);
        ::sigaction(SIGTERM, &action, &g_previousTerm);
        m_signalsArmed = true;
    }
    if (m_abortEvent < 0 || m_watcher.joinable())
        return pvxexport_result::success;
    m_stopWatcher.store(false);
    try
    {
        m_watcher = std::thread(
            [this]
            {
                const int fd = m_abortEvent;
                if (platform::wait_any(&fd, 1, platform::kWaitInfinite) == 0 && !m_stopWatcher.load())
                    m_abortCode.store(pvxexport_result::aborted);
            });
    }
    catch (const std::system_error &error)
    {
        PvxLogMessage(ORVA::syslog_error, msg::createThreadFailed,
                      PvxErrnoText(error.code().value()).GetString());
        return pvxexport_result::watcherThread;
    }
    return pvxexport_result::success;
}

void CConvContext::Close()
{
    if (m_watcher.joinable())
    {
        // The flag goes first, so the watcher that the signal wakes leaves the code alone. The
        // event is the parent's own: it stays signalled, and the parent sees the conversion end.
        m_stopWatcher.store(true);
        platform::signal_event(m_abortEvent);
        m_watcher.join();
    }
    if (m_abortEvent >= 0)
    {
        ::close(m_abortEvent);
        m_abortEvent = -1;
    }
    if (m_signalsArmed)
    {
        ::sigaction(SIGINT, &g_previousInt, nullptr);
        ::sigaction(SIGTERM, &g_previousTerm, nullptr);
        std::atomic<int32_t> *self = &m_abortCode;
        g_signalTarget.compare_exchange_strong(self, nullptr);
        m_signalsArmed = false;
    }
}

void CConvContext::Post(int64_t wparam, int64_t lparam) const
{
    platform::post_progress(m_progressFd, m_progressMessage, wparam, lparam);
}

int32_t CConvContext::SetTotal(int64_t total)
{
    if (m_total == -1)
    {
        m_total = total;
        if (m_progressFd >= 0)
            Post(-1, m_total);
    }
    return AbortCode();
}

int32_t CConvContext::ReportStep(int64_t step)
{
    if (m_progressFd >= 0)
        Post(step + 1, m_total);
    else if (m_consoleProgress)
        PvxConsolePrint(stdout, L"[%Id/%Id]\r", static_cast<intptr_t>(step + 1),
                        static_cast<intptr_t>(m_total));
    return AbortCode();
}
