// The text log of a program. Each message passes a priority threshold, is echoed to standard
// output (the message alone, UTF-8) unless the log is quiet, and is appended as one line to the
// log file, which is opened and closed for every line, so other programs may read, move or delete
// it between lines. A line reads "yyyy/mm/dd hh:mm:ss.fff " in local standard time, then
// "%08x " with the thread id when enabled, then the priority name and ": ", then the message as
// given (callers end it with "\n"). Log files are UTF-8 with CR LF line ends; narrow formats and
// arguments are ANSI-code-page text like every narrow kernel string.
//
// Any thread may log: the object's lock serialises purges, the rebuilding of a dated name and the
// append of each line; the echo is outside the lock. The setters are plain writes meant for
// start-up. Logging never fails for a file problem: a line that cannot be appended is lost.
#pragma once

#include <orva/lock.h>
#include <orva/pathname.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ORVA
{
// A smaller number is more severe. 6 prints an empty name; 7 and above are dropped by default.
enum syslog_priority : int
{
    syslog_alert = 0,
    syslog_critical = 1,
    syslog_error = 2,
    syslog_warning = 3,
    syslog_notice = 4,
    syslog_info = 5,
    syslog_plain = 6,
    syslog_debug = 7,
    syslog_debug2 = 8,
    syslog_debug3 = 9
};

class syslog
{
public:
    // Options of init_path.
    static constexpr int option_dated = 0x01;       // file names carry the date ("%y%m%d")
    static constexpr int option_thread_id = 0x02;   // "%08x " thread id in each line
    static constexpr int option_quiet = 0x04;       // no console echo
    static constexpr int option_keep = 0x08;        // append to an existing undated file
    static constexpr int option_report = 0x10;      // log the deletion of the old file
    static constexpr int option_program_name = 0x40; // no name: the program's file name

    syslog();
    syslog(const pathname &folder, int options, const wchar_t *name, const wchar_t *suffix);
    syslog(int csidl, int options, const wchar_t *name, const wchar_t *suffix);
    syslog(platform::HMODULE module, int options, const wchar_t *suffix);
    ~syslog() = default;
    syslog(const syslog &) = delete;
    syslog &operator=(const syslog &) = delete;

    // Points the log at folder + name + suffix (dated: name + "yyyymmdd" + suffix). The folder
    // is created with its parents. False, with nothing changed, for an empty folder, or for an
    // empty name without option_dated. Without option_dated and option_keep the current file is
    // deleted. Flags only grow: options of an earlier call stay in force.
    bool init_path(const pathname &folder, int options, const wchar_t *name, const wchar_t *suffix);
    // In the folder "<special folder><maker and product>log"; false when the number has no folder.
    bool init_path(int csidl, int options, const wchar_t *name, const wchar_t *suffix);
    // In the module's folder, named after the module's file without suffix.
    bool init_path(platform::HMODULE module, int options, const wchar_t *suffix);

    // False, with nothing changed, for a value outside 0 to 9.
    bool set_priority(syslog_priority priority);
    syslog_priority get_priority() const noexcept { return m_threshold; }
    bool set_default_priority(syslog_priority priority);
    syslog_priority get_default_priority() const noexcept { return m_default; }

    // Dated files older than this many days are deleted at the first line of each day; 0: never.
    void set_purge_days(int days) noexcept { m_purge_days = days; }
    int get_purge_days() const noexcept { return m_purge_days; }
    // Deletes the dated files of this log whose date lies more than days before now; false for a
    // log that is not dated or has no file.
    bool purge(int days) const;

    void set_quiet_mode(bool on) noexcept { set_flag(on, flag_quiet); }
    bool get_quiet_mode() const noexcept { return (m_flags & flag_quiet) != 0; }
    void set_output_thread_id(bool on) noexcept { set_flag(on, flag_thread_id); }
    bool get_output_thread_id() const noexcept { return (m_flags & flag_thread_id) != 0; }
    void set_disable_output(bool on) noexcept { set_flag(on, flag_disabled); }
    bool get_disable_output() const noexcept { return (m_flags & flag_disabled) != 0; }
    // A log file is set.
    explicit operator bool() const noexcept { return (m_flags & flag_file) != 0; }
    // Standard output is a character device.
    bool istty() const noexcept { return (m_flags & flag_console) != 0; }

    void formatV(syslog_priority priority, const wchar_t *format, va_list args) const;
    void formatV(syslog_priority priority, const char *format, va_list args) const;
    void formatV(const wchar_t *format, va_list args) const { formatV(m_default, format, args); }
    void formatV(const char *format, va_list args) const { formatV(m_default, format, args); }
    void format(syslog_priority priority, const wchar_t *format, ...) const;
    void format(syslog_priority priority, const char *format, ...) const;
    void format(const wchar_t *format, ...) const;
    void format(const char *format, ...) const;
    void operator()(syslog_priority priority, const wchar_t *format, ...) const;
    void operator()(syslog_priority priority, const char *format, ...) const;
    void operator()(const wchar_t *format, ...) const;
    void operator()(const char *format, ...) const;

#define ORVA_SYSLOG_LEVEL(name)                                                                    \
    void name(const wchar_t *format, ...) const;                                                   \
    void name(const char *format, ...) const;                                \
    void name##V(const wchar_t *format, va_list args) const;                                       \
    void name##V(const char *format, va_list args) const;
    ORVA_SYSLOG_LEVEL(alert)
    ORVA_SYSLOG_LEVEL(critical)
    ORVA_SYSLOG_LEVEL(error)
    ORVA_SYSLOG_LEVEL(warning)
    ORVA_SYSLOG_LEVEL(notice)
    ORVA_SYSLOG_LEVEL(info)
    ORVA_SYSLOG_LEVEL(debug)
#undef ORVA_SYSLOG_LEVEL

    // A line for the file alone, never echoed, whatever the quiet mode: a library's notices use
    // it, so they never mix into the standard output of the program that loaded it.
    void file_only(syslog_priority priority, const wchar_t *format, ...) const;

    // One line of the bytes in hexadecimal ("label: " first when there is a label) at the
    // default priority.
    void dump(const void *bytes, size_t count, const wchar_t *label) const;

private:
    static constexpr uint32_t flag_dated = 0x0001;
    static constexpr uint32_t flag_thread_id = 0x0002;
    static constexpr uint32_t flag_quiet = 0x0004;
    static constexpr uint32_t flag_disabled = 0x0020;
    static constexpr uint32_t flag_console = 0x2000;
    static constexpr uint32_t flag_stdout = 0x4000;
    static constexpr uint32_t flag_file = 0x8000;

    void common_init();
    void set_flag(bool on, uint32_t mask) noexcept { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    // Echoes and appends an already formatted message.
    void write(syslog_priority priority, const std::wstring &message) const;
    // Under the lock: purges when due, rebuilds a dated name and appends text after the line's
    // opening.
    void append_line(syslog_priority priority, const std::wstring &text) const;

    ex_lock::object m_lock;
    CStringW m_pattern;
    mutable CStringW m_current;
    syslog_priority m_threshold = syslog_plain;
    syslog_priority m_default = syslog_info;
    uint32_t m_flags = 0;
    int m_purge_days = 0;
    mutable int64_t m_last_purge = 0;
};

// The kernel's process-wide log, built first when the kernel loads and destroyed last.
syslog &ORVAGetSysLog();

void ORVASysLog(syslog_priority priority, const wchar_t *format, ...);
void ORVASysLog(syslog_priority priority, const char *format, ...);
void ORVASysLog(const wchar_t *format, ...);
void ORVASysLog(const char *format, ...);
void ORVASysLogV(syslog_priority priority, const wchar_t *format, va_list args);
void ORVASysLogV(syslog_priority priority, const char *format, va_list args);
void ORVASysLogV(const wchar_t *format, va_list args);
void ORVASysLogV(const char *format, va_list args);
} // namespace ORVA
