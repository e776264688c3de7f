#include <orva/find_file.h>
#include <orva/path_conf.h>
#include <orva/syslog.h>
#include <orva/systime.h>

#include <platform/codepage.h>
#include <platform/console.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/text_file.h>
#include <platform/text_format.h>
#include <platform/utf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ORVA
{
namespace
{
constexpr int64_t kDayMs = 86400000;

constexpr const char *kPriorityNames[] = {"Alert",  "Critical", "Error", "Warning", "Notice",
                                          "Info",   "",         "Debug", "Debug2",  "Debug3"};

bool is_priority(int p)
{
    return p >= 0 && p <= 9;
}

// A part of a dated pattern: '%' doubled so that it stays itself, '*' and '?' escaped so that the
// purge's glob matches them literally and never takes other files for this log's own.
void append_escaped(CStringW &out, const wchar_t *text)
{
    for (const wchar_t *p = text; p && *p; ++p)
    {
        if (*p == L'%' || *p == L'*' || *p == L'?')
            out.AppendChar(L'%');
        out.AppendChar(*p);
    }
}

bool format_wide(std::wstring &out, const wchar_t *format, va_list args)
{
    return platform::vformat_string(out, format, args);
}

// Narrow formats and arguments are ANSI-code-page text; the message continues as wide text.
bool format_narrow(std::wstring &out, const char *format, va_list args)
{
    std::string bytes;
    if (!platform::vformat_string(bytes, format, args))
        return false;
    out.clear();
    return platform::append_decoded(platform::CP_ACP, bytes, out);
}
} // namespace

// --- Construction and set-up ---------------------------------------------------------------

syslog::syslog()
{
    common_init();
}

syslog::syslog(const pathname &folder, int options, const wchar_t *name, const wchar_t *suffix)
{
    common_init();
    init_path(folder, options, name, suffix);
}

syslog::syslog(int csidl, int options, const wchar_t *name, const wchar_t *suffix)
{
    common_init();
    init_path(csidl, options, name, suffix);
}

syslog::syslog(platform::HMODULE module, int options, const wchar_t *suffix)
{
    common_init();
    init_path(module, options, suffix);
}

void syslog::common_init()
{
    m_threshold = syslog_plain;
    m_default = syslog_info;
    m_purge_days = 0;
    m_last_purge = 0;
    m_flags = 0;
    struct stat st{};
    if (::fstat(STDOUT_FILENO, &st) == 0)
    {
        m_flags |= flag_stdout;
        if (S_ISCHR(st.st_mode))
            m_flags |= flag_console;
    }
}

bool syslog::init_path(const pathname &folder, int options, const wchar_t *name, const wchar_t *suffix)
{
    pathname file_name(name ? name : L"");
    if (file_name.empty() && (options & option_program_name))
        file_name = pathname(static_cast<platform::HMODULE>(nullptr)).unqualified_filename();
    if (folder.empty() || (file_name.empty() && !(options & option_dated)))
        return false;
    if (!folder.mkdirheir())
        return false;
    const wchar_t *tail = suffix ? suffix : L"";
    const bool separated = folder.has_trail_sepchar();
    CStringW pattern;
    CStringW current;
    if (options & option_dated)
    {
        append_escaped(pattern, folder.c_str());
        if (!separated)
            pattern.AppendChar(L'\\');
        append_escaped(pattern, file_name.c_str());
        pattern.Append(L"%y%m%d");
        append_escaped(pattern, tail);
    }
    else
    {
        current.Format(L"%s%s%s%s", folder.c_str(), separated ? L"" : L"\\", file_name.c_str(), tail);
        pattern = current;
    }
    {
        ex_lock guard(m_lock);
        m_pattern = pattern;
        m_current = current;
    }
    m_flags |= static_cast<uint32_t>(options & (option_dated | option_thread_id | option_quiet)) | flag_file;

    if (!(options & (option_dated | option_keep)))
    {
        const pathname old(current);
        const bool existed = old.exists();
        if (!old.delete_file())
            format(syslog_warning, L"remove %s failed: %d\n", old.c_str(), static_cast<int>(platform::get_last_error()));
        else if (existed && (options & option_report))
            format(syslog_info, L"%s removed\n", old.c_str());
    }
    return true;
}

bool syslog::init_path(int csidl, int options, const wchar_t *name, const wchar_t *suffix)
{
    pathname folder = pathname::get_special_folder(csidl);
    if (folder.empty())
        return false;
    folder += CPathConf::GetAppPathFragment();
    folder += L"log";
    return init_path(folder, options, name, suffix);
}

bool syslog::init_path(platform::HMODULE module, int options, const wchar_t *suffix)
{
    const pathname file(module);
    return init_path(file.dirname(), options, file.basename().c_str(), suffix);
}

bool syslog::set_priority(syslog_priority priority)
{
    if (!is_priority(priority))
        return false;
    m_threshold = priority;
    return true;
}

bool syslog::set_default_priority(syslog_priority priority)
{
    if (!is_priority(priority))
        return false;
    m_default = priority;
    return true;
}

// --- Purging -------------------------------------------------------------------------------

bool syslog::purge(int days) const
{
    if ((m_flags & (flag_dated | flag_file)) != (flag_dated | flag_file))
        return false;
    if (days <= 0)
        return true;
    ex_lock guard(m_lock);
    const systime now = systime::current_time();
    const dt limit = systime(now.value() - days * kDayMs).localtime();
    const pathname pattern(m_pattern);
    const int name_pos = pattern.filename_pos();
    if (name_pos == 0)
        return true;
    // The folder part holds no date fields, only escaped characters.
    pathname folder;
    folder.format_date(pattern.substr(0, name_pos).c_str(), dt{});
    const pathname name_pattern = pattern.substr(name_pos);
    find_dir entries(folder.c_str(), L"*");
    if (!entries)
        return true;
    do
    {
        if (entries.is_directory())
            continue;
        dt fields{};
        if (!pathname::glob(name_pattern.c_str(), entries.get_filename(), fields, nullptr))
            continue;
        dt date{};
        date.year = fields.year;
        date.month = fields.month;
        date.day = fields.day;
        if (Compare(date, limit) >= 0)
            continue;
        const pathname path = entries.get_pathname();
        if (path.delete_file())
            format(syslog_info, L"%s removed\n", path.c_str());
        else
            format(syslog_warning, L"remove %s failed: %d\n", path.c_str(),
                   static_cast<int>(platform::get_last_error()));
    } while (entries.find_next());
    return true;
}

// --- Writing -------------------------------------------------------------------------------

void syslog::append_line(syslog_priority priority, const std::wstring &text) const
{
    ex_lock guard(m_lock);
    const systime now = systime::current_time();
    const dt fields = now.localtime();
    if (m_flags & flag_dated)
    {
        // Recorded before purging: the purge's own lines come through here and must not purge.
        if (m_purge_days > 0 && now.value() - m_last_purge > kDayMs - 1)
        {
            m_last_purge = now.value() - now.value() % kDayMs;
            purge(m_purge_days);
        }
        pathname current;
        current.format_date(m_pattern, fields);
        m_current = current.string();
    }
    std::string name;
    if (!platform::to_os_name(m_current.GetString(), name))
        return;
    platform::text_file file;
    if (!file.open(name, "a"))
        return;
    char opening[96];
    int n = platform::format_text(opening, sizeof opening, "%04d/%02d/%02d %02d:%02d:%02d.%03d ", fields.year,
                                  fields.month, fields.day, fields.hour, fields.minute, fields.second,
                                  fields.millisecond);
    std::string line(opening, n > 0 ? static_cast<size_t>(n) : 0);
    if (m_flags & flag_thread_id)
    {
        n = platform::format_text(opening, sizeof opening, "%08x ", static_cast<unsigned>(::gettid()));
        line.append(opening, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (is_priority(priority))
    {
        line += kPriorityNames[priority];
        line += ": ";
    }
    platform::append_utf8(line, text);
    file.write(line);
    file.close();
}

void syslog::write(syslog_priority priority, const std::wstring &text) const
{
    // A line is for a person: its paths are shown as the system writes them.
    std::wstring message = text;
    platform::show_linux_separators(message);
    // The echo is the message alone, outside the lock.
    if ((m_flags & flag_stdout) && !(m_flags & flag_quiet))
    {
        platform::write_console(stdout, message);
        std::fflush(stdout);
    }
    if (m_flags & flag_file)
        append_line(priority, message);
}

void syslog::formatV(syslog_priority priority, const wchar_t *format, va_list args) const
{
    if (priority > m_threshold || (m_flags & flag_disabled))
        return;
    std::wstring message;
    if (format_wide(message, format, args))
        write(priority, message);
}

void syslog::formatV(syslog_priority priority, const char *format, va_list args) const
{
    if (priority > m_threshold || (m_flags & flag_disabled))
        return;
    std::wstring message;
    if (format_narrow(message, format, args))
        write(priority, message);
}

#define ORVA_SYSLOG_VARIADIC(signature, call)                                                      \
    signature                                                                                      \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        call;                                                                                      \
        va_end(args);                                                                              \
    }

ORVA_SYSLOG_VARIADIC(void syslog::format(syslog_priority priority, const wchar_t *format, ...) const,
                     formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::format(syslog_priority priority, const char *format, ...) const,
                     formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::format(const wchar_t *format, ...) const, formatV(m_default, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::format(const char *format, ...) const, formatV(m_default, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::operator()(syslog_priority priority, const wchar_t *format, ...) const,
                     formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::operator()(syslog_priority priority, const char *format, ...) const,
                     formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::operator()(const wchar_t *format, ...) const, formatV(m_default, format, args))
ORVA_SYSLOG_VARIADIC(void syslog::operator()(const char *format, ...) const, formatV(m_default, format, args))

void syslog::file_only(syslog_priority priority, const wchar_t *format, ...) const
{
    if (priority > m_threshold || (m_flags & flag_disabled) || !(m_flags & flag_file))
        return;
    std::wstring message;
    va_list args;
    va_start(args, format);
    const bool formatted = format_wide(message, format, args);
    va_end(args);
    if (!formatted)
        return;
    platform::show_linux_separators(message);
    append_line(priority, message);
}

#define ORVA_SYSLOG_LEVEL(name, priority)                                                          \
    ORVA_SYSLOG_VARIADIC(void syslog::name(const wchar_t *format, ...) const,                      \
                         formatV(priority, format, args))                                          \
    ORVA_SYSLOG_VARIADIC(void syslog::name(const char *format, ...) const,                         \
                         formatV(priority, format, args))                                          \
    void syslog::name##V(const wchar_t *format, va_list args) const { formatV(priority, format, args); } \
    void syslog::name##V(const char *format, va_list args) const { formatV(priority, format, args); }

ORVA_SYSLOG_LEVEL(alert, syslog_alert)
ORVA_SYSLOG_LEVEL(critical, syslog_critical)
ORVA_SYSLOG_LEVEL(error, syslog_error)
ORVA_SYSLOG_LEVEL(warning, syslog_warning)
ORVA_SYSLOG_LEVEL(notice, syslog_notice)
ORVA_SYSLOG_LEVEL(info, syslog_info)
ORVA_SYSLOG_LEVEL(debug, syslog_debug)
#undef ORVA_SYSLOG_LEVEL

void syslog::dump(const void *bytes, size_t count, const wchar_t *label) const
{
    if (m_default > m_threshold || (m_flags & flag_disabled))
        return;
    std::wstring text;
    if (label != nullptr)
    {
        text = label;
        text += L": ";
    }
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; p != nullptr && i < count; ++i)
    {
        text.push_back(kHex[p[i] >> 4]);
        text.push_back(kHex[p[i] & 0x0F]);
    }
    text.push_back(L'\n');
    write(m_default, text);
}

// --- The kernel's instance -----------------------------------------------------------------

ORVA_SYSLOG_VARIADIC(void ORVASysLog(syslog_priority priority, const wchar_t *format, ...),
                     ORVAGetSysLog().formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void ORVASysLog(syslog_priority priority, const char *format, ...),
                     ORVAGetSysLog().formatV(priority, format, args))
ORVA_SYSLOG_VARIADIC(void ORVASysLog(const wchar_t *format, ...), ORVAGetSysLog().formatV(format, args))
ORVA_SYSLOG_VARIADIC(void ORVASysLog(const char *format, ...), ORVAGetSysLog().formatV(format, args))
#undef ORVA_SYSLOG_VARIADIC

void ORVASysLogV(syslog_priority priority, const wchar_t *format, va_list args)
{
    ORVAGetSysLog().formatV(priority, format, args);
}

void ORVASysLogV(syslog_priority priority, const char *format, va_list args)
{
    ORVAGetSysLog().formatV(priority, format, args);
}

void ORVASysLogV(const wchar_t *format, va_list args)
{
    ORVAGetSysLog().formatV(format, args);
}

void ORVASysLogV(const char *format, va_list args)
{
    ORVAGetSysLog().formatV(format, args);
}
} // namespace ORVA
