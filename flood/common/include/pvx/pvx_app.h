// The application frame of the flood console programs (pvxsolve, pvxexport, pvxpeak, pvxjournal).
//
// Each program derives one class from CPvxApp and builds one static object of it; the process
// entry (pvx_main.cpp, compiled into each program) hands the command line to PvxRunApp, which
// drives that object through InitInstance, Run and ExitInstance and returns its exit code.
//
// The frame also owns the services every program shares: its own log object and the pointer all
// of its log lines go through (PvxSysLog), the message box that becomes a log line, and the
// program's table of localised messages (CPvxMessageTable). The exit code is set once: the first
// failure wins, whichever thread reports it.
#pragma once

#include <orva/frame.h>
#include <orva/lock.h>
#include <orva/path_conf.h>
#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/string_type.h>
#include <orva/syslog.h>

#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

class CPvxApp
{
public:
    // Takes the program name from the executable, makes this the application object of the
    // process and turns the kernel's message boxes into log lines.
    CPvxApp();
    virtual ~CPvxApp();
    CPvxApp(const CPvxApp &) = delete;
    CPvxApp &operator=(const CPvxApp &) = delete;

    // Reads the path configuration "Rivora.xml" and the message texts of every module; on
    // failure exit code 2, the reason logged, and false.
    virtual bool InitInstance();
    // Logs "<program> terminated." without console echo and closes the path configuration.
    virtual bool ExitInstance();
    // The program's work; the result is not used by the entry.
    virtual bool Run(int argc, const wchar_t *const *argv) = 0;
    // The message logged when memory runs out.
    virtual uint32_t OutOfMemoryMessageId() const = 0;

    // Stores the code only while no code is stored yet.
    void SetExitCode(int32_t code);
    int32_t GetExitCode() const;

    // The executable's file name.
    const ORVA::pathname &ProgramName() const noexcept { return m_programName; }
    ORVA::CPathConf &PathConf() noexcept { return m_pathConf; }

private:
    ORVA::CPathConf m_pathConf;
    ORVA::pathname m_programName;
    ORVA::ex_lock::object m_lock;
    int32_t m_exitCode = 0;
    ORVA::message_box_handler m_previousMessageBox = nullptr;
};

// The application object of the process (the newest one built); null when there is none.
CPvxApp *PvxGetApp();
// Stores the exit code in that object (SetExitCode), when there is one.
void PvxSetExitCode(int32_t code);

// The body of the process entry: InitInstance, Run when it succeeded, ExitInstance; running out
// of memory anywhere in them sets exit code 1 and logs the program's out-of-memory message.
// Returns the exit code; 1 when there is no application object.
int PvxRunApp(int argc, const wchar_t *const *argv);

// --- Log ------------------------------------------------------------------------------------

// The program's own log object.
ORVA::syslog &PvxOwnSysLog();
// The log every line of the program goes through: the program's own, unless switched (null
// switches back to the program's own).
ORVA::syslog *PvxGetSysLog();
void PvxSetSysLog(ORVA::syslog *log);

void PvxSysLog(ORVA::syslog_priority priority, const wchar_t *format, ...);
void PvxSysLog(ORVA::syslog_priority priority, const char *format, ...);
// The same with the arguments of a caller's own variadic function.
void PvxSysLogV(ORVA::syslog_priority priority, const char *format, va_list args);
// The same without console echo for this one line.
void PvxSysLogQuiet(ORVA::syslog_priority priority, const wchar_t *format, ...);
void PvxSysLogQuiet(ORVA::syslog_priority priority, const char *format, ...);

// The message-box handler of the console programs: the text on one line ("; " for each line
// feed) at priority 2; answers -1 (no button).
int MessageBoxToLog(const wchar_t *text, unsigned style);

// --- Messages -------------------------------------------------------------------------------

// The table of a program's localised messages; each program builds one static instance over its
// ".res.xml" file, which becomes the table the functions below use.
class CPvxMessageTable : public ORVA::resource_mgr
{
public:
    CPvxMessageTable(const wchar_t *file_name, const ORVA::resource_initialize_data &data);
    ~CPvxMessageTable() override;
};

// The program's message table; null before it is built.
const CPvxMessageTable *PvxGetMessageTable();

// The text of a message with "{0}".."{9}" replaced by the arguments; empty without a table.
ORVA::CStringW PvxFormatMessage(uint32_t id, const wchar_t *const *args, unsigned count);
inline ORVA::CStringW PvxFormatMessage(uint32_t id)
{
    return PvxFormatMessage(id, nullptr, 0);
}
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 10 &&
         (std::convertible_to<const Args &, const wchar_t *> && ...)) ORVA::CStringW
    PvxFormatMessage(uint32_t id, const Args &...args)
{
    const wchar_t *const list[] = {static_cast<const wchar_t *>(args)..., nullptr};
    return PvxFormatMessage(id, list, sizeof...(Args));
}
// Logs the formatted message as one line at the priority.
void PvxLogMessage(ORVA::syslog_priority priority, uint32_t id, const wchar_t *const *args, unsigned count);
inline void PvxLogMessage(ORVA::syslog_priority priority, uint32_t id)
{
    PvxLogMessage(priority, id, nullptr, 0);
}
template <class... Args>
requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 10 &&
         (std::convertible_to<const Args &, const wchar_t *> && ...)) void PvxLogMessage(ORVA::syslog_priority priority,
                                                                                     uint32_t id, const Args &...args)
{
    const wchar_t *const list[] = {static_cast<const wchar_t *>(args)..., nullptr};
    PvxLogMessage(priority, id, list, sizeof...(Args));
}

// The text of the newest message this thread logged at priority 2 or more severe through
// PvxLogMessage (empty when there was none since the last clear).
const ORVA::CStringW &PvxLastErrorMessage();
void PvxClearLastErrorMessage();

// --- Console --------------------------------------------------------------------------------

// A line formatted by the kernel formatter, written to the stream as UTF-8.
void PvxConsolePrint(std::FILE *stream, const wchar_t *format, ...);
