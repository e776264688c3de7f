// INI files: a file is read whole into lines, looked up or changed, and written back whole.
#include <platform/profile_file.h>

#include <platform/codepage.h>
#include <platform/file_replace.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/text_case.h>
#include <platform/win32_codes.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform
{
namespace
{
constexpr uint32_t kUtf16Le = 1200;
// A larger file is not an INI file; reading it would only exhaust memory.
constexpr off_t kMaxFileBytes = off_t(1) << 30;

// One line of a file without its line end. While a line is unchanged it keeps the bytes it was
// read from and is written back as those, so that bytes the encoding does not map survive a
// change of another line.
struct ini_line
{
    ini_line(std::wstring text_) : text(std::move(text_)) {}
    std::wstring text;
    std::optional<std::string> bytes;
};

struct ini_text
{
    bool utf16 = false;
    std::vector<ini_line> lines;
};

enum class line_kind
{
    other,
    section,
    entry
};

struct parsed_line
{
    line_kind kind = line_kind::other;
    std::wstring_view name;  // section or key
    std::wstring_view value; // entry value, quotes removed
};

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view trim(std::wstring_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == L'\r'))
        s.remove_suffix(1);
    return s;
}

parsed_line parse_line(std::wstring_view line)
{
    parsed_line out;
    std::wstring_view t = trim(line);
    if (t.empty() || t.front() == L';')
        return out;
    if (t.front() == L'[')
    {
        size_t close = t.find(L']');
        if (close != std::wstring_view::npos)
        {
            out.kind = line_kind::section;
            out.name = trim(t.substr(1, close - 1));
            return out;
        }
    }
    size_t eq = t.find(L'=');
    if (eq == std::wstring_view::npos)
        return out;
    out.kind = line_kind::entry;
    out.name = trim(t.substr(0, eq));
    std::wstring_view v = trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    out.value = v;
    return out;
}

bool same_name(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (to_lower(a[i]) != to_lower(b[i]))
            return false;
    return true;
}

// Reads the descriptor's whole content; false on a read error or an oversized file.
bool read_fd(int fd, std::string &bytes)
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return false;
    if (st.st_size > kMaxFileBytes)
    {
        set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bytes.clear();
    char chunk[65536];
    for (;;)
    {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            set_last_error_from_errno(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (bytes.size() + size_t(n) > size_t(kMaxFileBytes))
        {
            set_last_error(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        bytes.append(chunk, size_t(n));
    }
}

// Splits the bytes into lines and decodes each. A line feed is one byte in the ANSI code pages
// (never a trail byte of a double-byte character) and one 16-bit unit in UTF-16LE.
void decode(const std::string &bytes, ini_text &out)
{
    std::string_view rest(bytes);
    uint32_t code_page = CP_ACP;
    size_t unit = 1;
    if (rest.size() >= 2 && uint8_t(rest[0]) == 0xFF && uint8_t(rest[1]) == 0xFE)
    {
        out.utf16 = true;
        code_page = kUtf16Le;
        unit = 2;
        rest.remove_prefix(2);
    }
    auto is_unit = [unit](std::string_view s, size_t at, char c)
    { return s[at] == c && (unit == 1 || s[at + 1] == '\0'); };
    while (!rest.empty())
    {
        size_t end = 0;
        while (end + unit <= rest.size() && !is_unit(rest, end, '\n'))
            end += unit;
        const size_t next = end + unit <= rest.size() ? end + unit : rest.size();
        std::string_view line = rest.substr(0, end + unit <= rest.size() ? end : rest.size());
        if (line.size() >= unit && line.size() % unit == 0 && is_unit(line, line.size() - unit, '\r'))
            line.remove_suffix(unit);
        std::wstring text;
        append_decoded(code_page, line, text);
        out.lines.emplace_back(std::move(text)).bytes.emplace(line);
        rest.remove_prefix(next);
    }
}

std::string encode(const ini_text &ini)
{
    const uint32_t code_page = ini.utf16 ? kUtf16Le : CP_ACP;
    std::string line_end;
    append_encoded(code_page, L"\r\n", line_end);
    std::string bytes = ini.utf16 ? "\xFF\xFE" : "";
    for (const ini_line &line : ini.lines)
    {
        if (line.bytes)
            bytes += *line.bytes;
        else
            append_encoded(code_page, line.text, bytes);
        bytes += line_end;
    }
    return bytes;
}

std::optional<ini_text> read_file(const wchar_t *file)
{
    std::string name;
    if (file == nullptr || !to_os_name(file, name))
        return std::nullopt;
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        set_last_error_from_errno(errno);
        return std::nullopt;
    }
    flock(fd, LOCK_SH);
    std::string bytes;
    bool ok = read_fd(fd, bytes);
    close(fd);
    if (!ok)
        return std::nullopt;
    ini_text ini;
    decode(bytes, ini);
    return ini;
}

// The index of the first header of the section, or npos.
size_t find_section(const ini_text &ini, std::wstring_view section)
{
    for (size_t i = 0; i < ini.lines.size(); ++i)
    {
        parsed_line p = parse_line(ini.lines[i].text);
        if (p.kind == line_kind::section && same_name(p.name, section))
            return i;
    }
    return std::wstring::npos;
}

// The index one past the section's last line (the next header or the end).
size_t section_end(const ini_text &ini, size_t header)
{
    size_t i = header + 1;
    while (i < ini.lines.size() && parse_line(ini.lines[i].text).kind != line_kind::section)
        ++i;
    return i;
}

// The entry lines of the section's first header, pointing into ini's lines; none when the file
// or the section is missing.
std::vector<parsed_line> section_entries(const std::optional<ini_text> &ini, const wchar_t *section)
{
    std::vector<parsed_line> entries;
    size_t header = ini && section ? find_section(*ini, section) : std::wstring::npos;
    if (header == std::wstring::npos)
        return entries;
    size_t end = section_end(*ini, header);
    for (size_t i = header + 1; i < end; ++i)
    {
        parsed_line p = parse_line(ini->lines[i].text);
        if (p.kind == line_kind::entry)
            entries.push_back(p);
    }
    return entries;
}

// Copies a single value cut to the buffer; returns the characters copied.
uint32_t copy_value(std::wstring_view value, wchar_t *buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    value.copy(buffer, n);
    buffer[n] = L'\0';
    return uint32_t(n);
}

// Copies NUL-terminated items closed by one more NUL (no items: two NULs, a count of 0); a
// listing that does not fit is cut to size - 2 characters and closed by two NULs.
uint32_t copy_list(const std::vector<std::wstring> &items, wchar_t *buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::wstring all;
    for (const std::wstring &item : items)
    {
        all += item;
        all += L'\0';
    }
    if (all.empty())
    {
        buffer[0] = L'\0';
        if (size > 1)
            buffer[1] = L'\0';
        return 0;
    }
    all += L'\0';
    if (all.size() <= size)
    {
        all.copy(buffer, all.size());
        return uint32_t(all.size() - 1);
    }
    if (size < 2)
    {
        buffer[0] = L'\0';
        return 0;
    }
    all.copy(buffer, size - 2);
    buffer[size - 2] = L'\0';
    buffer[size - 1] = L'\0';
    return size - 2;
}

// Applies one change; false when nothing had to change.
bool apply_change(ini_text &ini, const wchar_t *section, const wchar_t *key, const wchar_t *value)
{
    size_t header = find_section(ini, section);
    if (key == nullptr)
    {
        if (header == std::wstring::npos)
            return false;
        ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(header),
                        ini.lines.begin() + std::ptrdiff_t(section_end(ini, header)));
        return true;
    }
    std::wstring line = std::wstring(key) + L"=" + (value ? value : L"");
    if (header == std::wstring::npos)
    {
        if (value == nullptr)
            return false;
        ini.lines.push_back(L"[" + std::wstring(section) + L"]");
        ini.lines.push_back(line);
        return true;
    }
    size_t end = section_end(ini, header);
    size_t last = header;
    for (size_t i = header + 1; i < end; ++i)
    {
        parsed_line p = parse_line(ini.lines[i].text);
        if (p.kind == line_kind::entry && same_name(p.name, key))
        {
            if (value == nullptr)
                ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(i));
            else
                ini.lines[i] = ini_line(std::move(line));
            return true;
        }
        if (!trim(ini.lines[i].text).empty())
            last = i;
    }
    if (value == nullptr)
        return false;
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(last + 1), line);
    return true;
}

// Opens and exclusively locks the file itself, not a file that a writer has already renamed
// away: after the lock is granted the descriptor must still be the one the name points to.
int open_locked(const std::string &name, bool create)
{
    for (;;)
    {
        int fd = open(name.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
        if (fd < 0)
        {
            set_last_error_from_errno(errno);
            return -1;
        }
        if (flock(fd, LOCK_EX) != 0)
        {
            set_last_error_from_errno(errno);
            close(fd);
            return -1;
        }
        struct stat held{}, named{};
        if (fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        close(fd);
    }
}
} // namespace

uint32_t GetPrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *fallback,
                                  wchar_t *buffer, uint32_t size, const wchar_t *file)
{
    std::optional<ini_text> ini = read_file(file);
    if (section == nullptr)
    {
        std::vector<std::wstring> names;
        for (size_t i = 0; ini && i < ini->lines.size(); ++i)
        {
            parsed_line p = parse_line(ini->lines[i].text);
            if (p.kind == line_kind::section)
                names.emplace_back(p.name);
        }
        return copy_list(names, buffer, size);
    }
    std::vector<parsed_line> entries = section_entries(ini, section);
    if (key == nullptr)
    {
        std::vector<std::wstring> names;
        for (const parsed_line &p : entries)
            names.emplace_back(p.name);
        return copy_list(names, buffer, size);
    }
    for (const parsed_line &p : entries)
        if (same_name(p.name, key))
            return copy_value(p.value, buffer, size);
    return copy_value(trim(fallback ? fallback : L""), buffer, size);
}

uint32_t GetPrivateProfileSectionW(const wchar_t *section, wchar_t *buffer, uint32_t size, const wchar_t *file)
{
    std::optional<ini_text> ini = section ? read_file(file) : std::nullopt;
    std::vector<std::wstring> lines;
    for (const parsed_line &p : section_entries(ini, section))
        lines.push_back(std::wstring(p.name) + L"=" + std::wstring(p.value));
    return copy_list(lines, buffer, size);
}

uint32_t GetPrivateProfileIntW(const wchar_t *section, const wchar_t *key, int32_t fallback, const wchar_t *file)
{
    if (section == nullptr || key == nullptr)
        return uint32_t(fallback);
    wchar_t text[64];
    const wchar_t missing[] = L"\x1";
    GetPrivateProfileStringW(section, key, missing, text, 64, file);
    if (wcscmp(text, missing) == 0)
        return uint32_t(fallback);
    const wchar_t *p = text;
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == L'-' || *p == L'+')
        negative = *p++ == L'-';
    uint32_t result = 0;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
    {
        for (p += 2; iswxdigit(*p); ++p)
            result = result * 16 + uint32_t(*p <= L'9' ? *p - L'0' : (*p | 0x20) - L'a' + 10);
    }
    else
    {
        for (; *p >= L'0' && *p <= L'9'; ++p)
            result = result * 10 + uint32_t(*p - L'0');
    }
    return negative ? 0u - result : result;
}

int WritePrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *value, const wchar_t *file)
{
    std::string name;
    if (section == nullptr || file == nullptr)
    {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!to_os_name(file, name))
        return 0;
    // A deletion from a missing file has nothing to do and creates no file.
    bool adds = key != nullptr && value != nullptr;
    int fd = open_locked(name, adds);
    if (fd < 0)
        return !adds && get_last_error() == ERROR_FILE_NOT_FOUND ? 1 : 0;
    std::string bytes;
    bool ok = read_fd(fd, bytes);
    if (ok)
    {
        ini_text ini;
        decode(bytes, ini);
        // The replaced file keeps its permission bits, and a link to it stays a link.
        if (apply_change(ini, section, key, value))
            ok = replace_file(name, encode(ini));
    }
    close(fd);
    return ok ? 1 : 0;
}
} // namespace platform
