// The conversion context of pvxexport: what the outside world sets through the common options
// (the progress descriptor of a front end, the parent's abort event and its watcher, verbose and
// console progress), the step total and the abort code that every long loop polls, and the "txt"
// sub-command, a plain-text dump of a simulation log set.
//
// A front end passes "-$ <descriptor>:<message>" (both hexadecimal) to receive progress lines
// "<message> <wParam> <lParam>" and "-# <process id>:<descriptor>" (both hexadecimal) with an
// eventfd that it signals to stop the conversion. From a console SIGINT and SIGTERM stop it the
// same way, at its next poll, with its files closed; a second signal ends the program at once.
//
// Threads: the conversion thread and the watcher, which only stores the abort code. The abort
// code and the stop flag are atomics; everything else belongs to the conversion thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace pvxexport_result
{
enum : int32_t
{
    success = 0,
    outOfMemory = 1,
    pathConfiguration = 2,
    aborted = 3,
    usage = 4,
    dataset = 7,
    watcherThread = 18,
    openLog = 30,
    createOutput = 31,
    readLog = 32,
    writeOutput = 33,
    noTiles = 34,
    breachNotFound = 36,
    noFloodEvent = 37,
};
} // namespace pvxexport_result

namespace ORVA
{
class CGetOptions;
class pathname;
} // namespace ORVA

// Logs that a simulation log cannot be read (key 17) and returns 32, the code a conversion ends
// with then.
int32_t ReadLogFailed();

// The one argument left after the options, the input: 0, or 4 with key 14 (none) or 16 (more
// than one) logged.
int32_t TakeInputArgument(const ORVA::CGetOptions &parser, ORVA::pathname &input);

class CConvContext
{
public:
    CConvContext() = default;
    ~CConvContext();
    CConvContext(const CConvContext &) = delete;
    CConvContext &operator=(const CConvContext &) = delete;

    // "-$": "<descriptor>:<message>"; the descriptor must be an inherited FIFO or socket open
    // for writing and the message lie in 0x8000 to 0xFFFF. Sets verbose. False (key 30 logged)
    // when refused.
    bool SetProgressWindow(const wchar_t *text);
    // "-#": "<process id>:<descriptor>"; the process must exist and the descriptor be an
    // inherited eventfd. False (key 31, 32 or 33 logged) when refused.
    bool SetAbortEvent(const wchar_t *text);
    // "-v": verbose, and console progress when the standard output is a terminal.
    void SetVerbose();

    // Arms the abort link at the start of an export: SIGINT and SIGTERM, and the watcher thread
    // when there is an abort event. 0, or 18 (key 34 logged) when the thread cannot start.
    int32_t StartWatcher();
    // Stops and joins the watcher, closes the event and disarms the signals. Idempotent.
    void Close();

    // The progress protocol. SetTotal announces the step count once (later calls keep the first
    // total) and ReportStep(i) comes before step i, counted from 0; both return the abort code,
    // which ends the loop when it is not 0.
    int32_t SetTotal(int64_t total);
    int32_t ReportStep(int64_t step);
    int32_t AbortCode() const noexcept { return m_abortCode.load(); }

    // The "txt" sub-command: argv[0] is the sub-command, the options follow. The result code.
    int32_t ExportText(int argc, const wchar_t *const *argv);

    bool Verbose() const noexcept { return m_verbose; }
    bool ConsoleProgress() const noexcept { return m_consoleProgress; }
    int64_t Total() const noexcept { return m_total; }
    int ProgressDescriptor() const noexcept { return m_progressFd; }
    uint32_t ProgressMessage() const noexcept { return m_progressMessage; }
    int AbortEvent() const noexcept { return m_abortEvent; }

private:
    void Post(int64_t wparam, int64_t lparam) const;
    int32_t ExportTextFile(const wchar_t *input, const wchar_t *output);

    int m_progressFd = -1;
    uint32_t m_progressMessage = 0;
    int m_abortEvent = -1;
    std::thread m_watcher;
    bool m_verbose = false;
    bool m_consoleProgress = false;
    bool m_signalsArmed = false;
    int64_t m_total = -1;
    std::atomic<int32_t> m_abortCode{0};
    std::atomic<bool> m_stopWatcher{false};
};
