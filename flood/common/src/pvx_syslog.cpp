// The program log of a flood console program, its message box and its console lines.
#include <pvx/pvx_app.h>

#include <orva/format.h>

#include <platform/console.h>
#include <platform/os_path.h>

#include <atomic>
#include <cstdarg>

namespace
{
// Null means that no log was set, and PvxGetSysLog then falls back to the program's own one. The
// pointer is not owned.
std::atomic<ORVA::syslog *> g_log{nullptr};

// Guards the quiet switch: the calculation thread and the engine's log callback write through
// the same log as the main thread, and a switch unguarded would silence their lines or echo the
// quiet one.
ORVA::ex_lock::object &LogLock()
{
    // Built on first use, so code that logs during static initialisation finds a working lock.
    static ORVA::ex_lock::object lock;
    return lock;
}

// The shared path of the log functions here. A quiet message switches the log's quiet mode on for
// its own duration only, and the lock covers the switch, the write and the restore as one step.
template <class Char>
void WriteV(ORVA::syslog_priority priority, bool quiet, const Char *format, va_list args)
{
    ORVA::syslog &log = *PvxGetSysLog();
    ORVA::ex_lock guard(LogLock());
    if (!quiet)
    {
        log.formatV(priority, format, args);
        return;
    }
    // The old mode is saved, not assumed to be off, so a log that was already quiet stays quiet
    // afterwards.
    const bool was_quiet = log.get_quiet_mode();
    log.set_quiet_mode(true);
    try
    {
        log.formatV(priority, format, args);
    }
    catch (...)
    {
        // Without this, an exception in formatting would leave the log quiet for the lines that
        // follow.
        log.set_quiet_mode(was_quiet);
        throw;
    }
    log.set_quiet_mode(was_quiet);
}
} // namespace

// The caller keeps ownership of args and has to call va_end itself.
void PvxSysLogV(ORVA::syslog_priority priority, const char *format, va_list args)
{
    WriteV(priority, false, format, args);
}

ORVA::syslog &PvxOwnSysLog()
{
    static ORVA::syslog log;
    return log;
}

ORVA::syslog *PvxGetSysLog()
{
    ORVA::syslog *log = g_log.load();
    return log != nullptr ? log : &PvxOwnSysLog();
}

void PvxSetSysLog(ORVA::syslog *log)
{
    // Only the pointer is stored: the log must outlive its use here, until another log or null is
    // set.
    g_log.store(log);
}

// Defines one variadic front end for WriteV. The catch block is there because va_end must run
// before the function is left, by an exception as well as by a return.
#define PVX_SYSLOG_VARIADIC(name, Char, quiet)                                                     \
    void name(ORVA::syslog_priority priority, const Char *format, ...)                             \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        try                                                                                        \
        {                                                                                          \
            WriteV(priority, quiet, format, args);                                                 \
        }                                                                                          \
        catch (...)                                                                                \
        {                                                                                          \
            va_end(args);                                                                          \
            throw;                                                                                 \
        }                                                                                          \
        va_end(args);                                                                              \
    }
// The overloads differ in the character type of the format; the last argument selects the quiet
// variant.
PVX_SYSLOG_VARIADIC(PvxSysLog, wchar_t, false)
PVX_SYSLOG_VARIADIC(PvxSysLog, char, false)
PVX_SYSLOG_VARIADIC(PvxSysLogQuiet, wchar_t, true)
PVX_SYSLOG_VARIADIC(PvxSysLogQuiet, char, true)
#undef PVX_SYSLOG_VARIADIC

int MessageBoxToLog(const wchar_t *text, unsigned /*style*/)
{
    ORVA::CStringW line(text != nullptr ? text : L"");
    // Keeps a box of several lines on one log line: "A\nB" is logged as "A; B". A null text
    // becomes an empty line.
    line.Replace(L"\n", L"; ");
    PvxSysLog(ORVA::syslog_error, L"%s\n", line.GetString());
    // Matches no button identifier, since those are positive.
    return -1;
}

// Writes to the console stream only; nothing goes to the log.
void PvxConsolePrint(std::FILE *stream, const wchar_t *format, ...)
{
    ORVA::small_format_buffer<256> line;
    va_list args;
    va_start(args, format);
    try
    {
        line.vformat(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    // Paths in console lines are shown as the system writes them.
    std::wstring shown(line.text);
    // Works on the whole formatted line, so separators in the fixed text change as well as those
    // in path arguments.
    platform::show_linux_separators(shown);
    platform::write_console(stream, shown);
    // A redirected stream is usually fully buffered, and the line would otherwise appear late.
    std::fflush(stream);
}
