// Path text, comparison, separators, name parts, formatting and file-name checks.
#include <orva/pathname.h>
#include <orva/shared_pathname.h>

#include <platform/os_path.h>
#include <platform/text_case.h>
#include <platform/win32_codes.h>

#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>
#include <string>
#include <utility>

namespace ORVA
{
namespace
{
// Passed to Trim explicitly, so exactly these six ASCII characters are stripped and a no-break
// space at either end stays part of the path.
constexpr const wchar_t *kAsciiSpace = L" \t\n\v\f\r";

// Callers pass 0x7FFFFFFF as a count to mean "to the end"; with length() - pos as high it shrinks
// to what is left of the text.
int clamp(int value, int low, int high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

// Length of text, reading at most limit units, so a count larger than the text stays within it.
int bounded_length(const wchar_t *text, int limit) noexcept
{
    // A null text or a negative limit counts as empty, so the public methods can hand both on
    // unchecked.
    if (text == nullptr || limit <= 0)
        return 0;
    return static_cast<int>(wcsnlen(text, static_cast<size_t>(limit)));
}

// Orders two characters by their folded values. For L'a' and L'\\' this is 65 - 47 = 18. The
// subtraction is done in 64 bits and then limited, because the difference of two 32-bit characters
// may not fit an int and a wrapped result would turn the order round.
int folded_difference(wchar_t a, wchar_t b) noexcept
{
    const long long d = static_cast<long long>(pathname::fold(a)) - static_cast<long long>(pathname::fold(b));
    if (d > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (d < -0x7FFFFFFF)
        return -0x7FFFFFFF;
    return static_cast<int>(d);
}

// Only A to Z in either case can open a drive prefix; a colon after any other letter is not read
// as one by skip_root and is_absolute.
bool is_ascii_letter(wchar_t c) noexcept
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The text from the suffix dot on is only dots and spaces.
bool is_blank_from(const wchar_t *text) noexcept
{
    for (; *text; ++text)
        if (*text != L'.' && *text != L' ')
            return false;
    return true;
}

bool is_device_name(const wchar_t *name) noexcept
{
    // The part before the first dot decides: "nul.txt" names the device as much as "NUL".
    int n = 0;
    while (name[n] != 0 && name[n] != L'.')
        ++n;
    // Room for four characters and the terminator. The length test that follows must stay ahead of
    // the copy loop, since it is what keeps the loop inside this array.
    wchar_t up[5] = {};
    if (n != 3 && n != 4)
        return false;
    for (int i = 0; i < n; ++i)
        up[i] = pathname::fold(name[i]);
    static constexpr const wchar_t *kThree[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (n == 3)
    {
        for (const wchar_t *d : kThree)
            if (wcsncmp(up, d, 3) == 0)
                return true;
        return false;
    }
    // Four characters are left here, and the last must be a digit from 1 to 9: "com1.log" matches,
    // "COM0" does not, and "COM10" was already turned away for its five characters.
    return (wcsncmp(up, L"COM", 3) == 0 || wcsncmp(up, L"LPT", 3) == 0) && up[3] >= L'1' && up[3] <= L'9';
}

// The file name of a loaded module: dladdr names shared objects by the path they were loaded
// from; the executable is named by its argv[0], so it is read from /proc/self/exe instead.
std::string module_file_name(platform::HMODULE module)
{
    if (module != nullptr)
    {
        Dl_info info{};
        if (dladdr(module, &info) == 0 || info.dli_fname == nullptr)
            return {};
        // A name equal to program_invocation_name is the executable as dladdr reports it, perhaps
        // relative, so that case falls through to the link below, as a null module does.
        if (info.dli_fname[0] != 0 && (program_invocation_name == nullptr ||
                                       std::string_view(info.dli_fname) != program_invocation_name))
            return info.dli_fname;
    }
    std::string buffer(260, '\0');
    for (;;)
    {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink neither terminates its result nor reports that it was cut. A result that fills
        // the buffer may therefore be incomplete: 260 bytes in a buffer of 260 lead to another try
        // with 520. Only a result with a spare byte left is accepted.
        if (static_cast<size_t>(n) < buffer.size())
        {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() + 260);
    }
}
} // namespace

pathname::pathname(platform::HMODULE module)
{
    const std::string name = module_file_name(module);
    if (name.empty())
        return;
    const std::wstring text = platform::from_os_name(name);
    m_str.SetString(text.c_str(), static_cast<int>(text.size()));
    // The name found above stays in place if no full path can be formed; an unknown module leaves
    // the path empty before this point.
    pathname full = get_full_pathname();
    if (!full.empty())
        swap(full);
}

// --- Text ------------------------------------------------------------------------------------

pathname &pathname::erase(int pos)
{
    // Unlike the overload with a count, which clamps, this one throws on a position outside the
    // text. A position equal to length() is allowed and changes nothing.
    if (pos < 0 || pos > length())
        AtlThrow(platform::E_INVALIDARG);
    m_str.Truncate(pos);
    return *this;
}

pathname &pathname::erase(int pos, int count)
{
    // The position is clamped first because the limit of the count depends on it. On "abcdef",
    // position 4 with count 10 becomes a count of 2 and leaves "abcd".
    pos = clamp(pos, 0, length());
    count = clamp(count, 0, length() - pos);
    if (count > 0)
        m_str.Delete(pos, count);
    return *this;
}

pathname &pathname::append(const wchar_t *text)
{
    if (text != nullptr)
        m_str.Append(text);
    return *this;
}

pathname &pathname::append(const pathname &path)
{
    m_str.Append(path.m_str);
    return *this;
}

pathname &pathname::append(wchar_t c)
{
    m_str.AppendChar(c);
    return *this;
}

pathname &pathname::append(const wchar_t *text, int count)
{
    m_str.Append(text, bounded_length(text, count));
    return *this;
}

pathname &pathname::append(const wchar_t *text, int start, int count)
{
    if (text == nullptr)
        return *this;
    // Counting from the beginning keeps the start from passing the terminator: for "abc" a start
    // of 5 becomes 3, and the second count then finds nothing to append.
    start = bounded_length(text, start);
    m_str.Append(text + start, bounded_length(text + start, count));
    return *this;
}

pathname &pathname::append(const pathname &path, int start, int count)
{
    const pathname keep(path); // path may be this one
    start = clamp(start, 0, keep.length());
    count = clamp(count, 0, keep.length() - start);
    m_str.Append(keep.c_str() + start, count);
    return *this;
}

pathname &pathname::replace(int pos, int count, const wchar_t *text)
{
    // The largest int as limit means that the text is read up to its terminator. A null text
    // inserts nothing, so the call only removes the range.
    return replace(pos, count, text, 0x7FFFFFFF);
}

pathname &pathname::replace(int pos, int count, const wchar_t *text, int n)
{
    // Keeps the text before pos, puts in the new text and adds what follows the removed range. For
    // "abcdef" with pos 2, count 3 and "XY" this gives "ab" + "XY" + "f" = "abXYf".
    pos = clamp(pos, 0, length());
    count = clamp(count, 0, length() - pos);
    // Built in a new string, so text may point into this path.
    CStringW result(m_str.GetString(), pos);
    result.Append(text, bounded_length(text, n));
    result.Append(m_str.GetString() + pos + count, length() - pos - count);
    m_str = std::move(result);
    return *this;
}

pathname &pathname::replace(int pos, int count, const pathname &path)
{
    return replace(pos, count, path, 0, path.length());
}

pathname &pathname::replace(int pos, int count, const pathname &path, int start, int n)
{
    // The copy keeps the source characters alive and unchanged while the other overload works,
    // also when path is this object. The start and n are clamped against it before its pointer is
    // used.
    const pathname keep(path);
    start = clamp(start, 0, keep.length());
    n = clamp(n, 0, keep.length() - start);
    return replace(pos, count, keep.c_str() + start, n);
}

pathname &pathname::replace_tail(int pos, const wchar_t *text)
{
    // The count is clamped to what follows pos, so everything from there on goes. A pos beyond the
    // end makes this a plain append.
    return replace(pos, 0x7FFFFFFF, text);
}

pathname &pathname::replace_tail(int pos, const wchar_t *text, int n)
{
    return replace(pos, 0x7FFFFFFF, text, n);
}

pathname &pathname::replace_tail(int pos, const pathname &path)
{
    return replace(pos, 0x7FFFFFFF, path);
}

pathname &pathname::replace_tail(int pos, const pathname &path, int start, int n)
{
    return replace(pos, 0x7FFFFFFF, path, start, n);
}

pathname pathname::substr(int pos) const
{
    return substr(pos, 0x7FFFFFFF);
}

pathname pathname::substr(int pos, int count) const
{
    // Out-of-range arguments are narrowed, never refused: a position past the end gives an empty
    // path. The name-part methods below rely on this when a path ends in a separator.
    pos = clamp(pos, 0, length());
    count = clamp(count, 0, length() - pos);
    return pathname(c_str() + pos, count);
}

void pathname::swap(pathname &other) noexcept
{
    std::swap(m_str, other.m_str);
}

pathname &pathname::trim()
{
    m_str.Trim(kAsciiSpace);
    return *this;
}

// --- Comparison ------------------------------------------------------------------------------

wchar_t pathname::fold(wchar_t c) noexcept
{
    // Gives the form in which paths are compared: L'a' (97) becomes L'A' (65), and a backslash
    // becomes a slash, which makes both separators equal. Characters from 128 on go through the
    // platform's upper-case mapping.
    if (c < 128)
    {
        if (c >= L'a' && c <= L'z')
            return static_cast<wchar_t>(c - 32);
        return c == L'\\' ? L'/' : c;
    }
    return platform::to_upper(c);
}

// Walks both texts in step and folds only where the raw characters differ, so "C:\Tmp" and
// "c:/tmp" compare as 0. A null text counts as empty, and a prefix sorts first: "ab" against "abc"
// ends with 0 - 67 = -67.
int pathname::compare(const wchar_t *a, const wchar_t *b) noexcept
{
    if (a == nullptr)
        a = L"";
    if (b == nullptr)
        b = L"";
    for (;; ++a, ++b)
    {
        if (*a != *b)
        {
            const int d = folded_difference(*a, *b);
            if (d != 0)
                return d;
        }
        if (*a == 0)
            return 0;
    }
}

// Looks at no more than n characters; with n of zero or less the texts count as equal.
int pathname::compare(const wchar_t *a, const wchar_t *b, int n) noexcept
{
    if (a == nullptr)
        a = L"";
    if (b == nullptr)
        b = L"";
    for (int i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
        {
            const int d = folded_difference(a[i], b[i]);
            if (d != 0)
                return d;
        }
        // Both texts match up to here, so the end of one is the end of the other, and going on
        // would read past the terminators.
        if (a[i] == 0)
            break;
    }
    return 0;
}

int pathname::compare(wchar_t a, wchar_t b) noexcept
{
    return folded_difference(a, b);
}

// Counts the leading characters that agree after folding: "C:\Data\a" and "c:/data/b" give 8. The
// count can stop inside a name, as "C:\abc" and "C:\abd" give 5, so it is not by itself the length
// of a common folder.
int pathname::equal_length(const wchar_t *a, const wchar_t *b) noexcept
{
    if (a == nullptr || b == nullptr)
        return 0;
    int n = 0;
    while (a[n] != 0 && b[n] != 0 && (a[n] == b[n] || fold(a[n]) == fold(b[n])))
        ++n;
    return n;
}

bool pathname::ends_with(const wchar_t *text) const noexcept
{
    if (text == nullptr)
        text = L"";
    const int n = static_cast<int>(wcslen(text));
    // The length test must come first, or the pointer would start before the text. For "a\b.TXT"
    // and ".txt" the comparison starts at 7 - 4 = 3. An empty or null text matches whatever the
    // path is.
    return n <= length() && compare(c_str() + length() - n, text) == 0;
}

pathname &pathname::canonicalize()
{
    const int n = length();
    if (n == 0)
        return *this;
    wchar_t *p = m_str.GetBuffer();
    // Folding replaces one character by one, so the length n is still right when the buffer is
    // released. "C:\tmp" turns into "C:/TMP".
    for (int i = 0; i < n; ++i)
        p[i] = fold(p[i]);
    m_str.ReleaseBuffer(n);
    return *this;
}

// --- Separators and root ---------------------------------------------------------------------

int pathname::find_sepchar(int start) const noexcept
{
    // A start at or beyond the end gives -1, so a caller may go on from pos + 1 after the last
    // separator, as the loop in mkdirheir1 does.
    for (int i = start < 0 ? 0 : start; i < length(); ++i)
        if (is_sepchar(c_str()[i]))
            return i;
    return -1;
}

int pathname::find_last_sepchar(int start) const noexcept
{
    // The start is the lowest index looked at, not where the search begins: it runs backwards from
    // the end down to it.
    const int low = start < 0 ? 0 : start;
    for (int i = length() - 1; i >= low; --i)
        if (is_sepchar(c_str()[i]))
            return i;
    return -1;
}

const wchar_t *pathname::find_sepchar(const wchar_t *text) noexcept
{
    for (; text != nullptr && *text; ++text)
        if (is_sepchar(*text))
            return text;
    return nullptr;
}

const wchar_t *pathname::find_last_sepchar(const wchar_t *text) noexcept
{
    const wchar_t *last = nullptr;
    for (; text != nullptr && *text; ++text)
        if (is_sepchar(*text))
            last = text;
    return last;
}

const wchar_t *pathname::find_sepchar_or_colon(const wchar_t *text) noexcept
{
    for (; text != nullptr && *text; ++text)
        if (is_sepchar_or_colon(*text))
            return text;
    return nullptr;
}

int pathname::filename_pos() const noexcept
{
    // Without a separator the -1 becomes 0 and the whole text is the name. A trailing separator
    // gives length(), which makes the name empty.
    return find_last_sepchar() + 1;
}

bool pathname::has_trail_sepchar() const noexcept
{
    return length() > 0 && is_sepchar(c_str()[length() - 1]);
}

// Removes the whole run of separators, that of a root included: "C:\" becomes "C:", and "\"
// becomes empty.
pathname &pathname::remove_trail_sepchars()
{
    int n = length();
    while (n > 0 && is_sepchar(c_str()[n - 1]))
        --n;
    if (n != length())
        m_str.Truncate(n);
    return *this;
}

pathname &pathname::append_sepchar(wchar_t c)
{
    const int n = length();
    // One separator at the end is kept even if it differs from c, while a run of two or more is
    // cut and replaced by a single c. With a backslash as c, "a/" stays "a/" and "a//" becomes
    // "a\".
    if (n >= 1 && is_sepchar(c_str()[n - 1]) && (n == 1 || !is_sepchar(c_str()[n - 2])))
        return *this;
    remove_trail_sepchars();
    m_str.AppendChar(c);
    return *this;
}

pathname &pathname::append_sepchar_gracefully(wchar_t c)
{
    // On an empty path append_sepchar would leave a lone separator, and a name appended later
    // would then start at the root instead of being relative.
    return empty() ? *this : append_sepchar(c);
}

pathname &pathname::append_component(const wchar_t *text, wchar_t c)
{
    append_sepchar(c);
    return append(text);
}

pathname &pathname::backsl_to_slash()
{
    m_str.Replace(L'\\', L'/');
    return *this;
}

pathname &pathname::slash_to_backsl()
{
    m_str.Replace(L'/', L'\\');
    return *this;
}

int pathname::skip_root() const noexcept
{
    return skip_root(c_str());
}

// Returns how many characters form the root, or -1 for a server path whose root is unfinished.
// "C:\a" gives 3, "C:a" gives 2, "\a" gives 1, "a" gives 0 and "\\srv\share\f" gives 12.
int pathname::skip_root(const wchar_t *s) noexcept
{
    if (s == nullptr || s[0] == 0)
        return 0;
    if (is_sepchar(s[0]) && is_sepchar(s[1]))
    {
        // "\\server\share\": the root ends after the second separator past the leading pair.
        int i = 2;
        while (s[i] != 0 && !is_sepchar(s[i]))
            ++i;
        if (s[i] == 0)
            return -1;
        ++i;
        while (s[i] != 0 && !is_sepchar(s[i]))
            ++i;
        // A share needs its closing separator: "\\srv\share" ends here. mkdirheir1 gives up on the
        // -1, and find_suffix_dot ignores it because the name position is larger.
        if (s[i] == 0)
            return -1;
        return i + 1;
    }
    int n = (is_ascii_letter(s[0]) && s[1] == L':') ? 2 : 0;
    if (is_sepchar(s[n]))
        ++n;
    return n;
}

bool pathname::is_absolute() const noexcept
{
    return is_absolute(c_str());
}

bool pathname::is_absolute(const wchar_t *s) noexcept
{
    if (s == nullptr || s[0] == 0)
        return false;
    // A drive prefix is enough, so "C:a" counts as absolute although no separator follows the
    // colon.
    return is_sepchar(s[0]) || (is_ascii_letter(s[0]) && s[1] == L':');
}

bool pathname::is_dots(const wchar_t *text) noexcept
{
    return text != nullptr && text[0] == L'.' && (text[1] == 0 || (text[1] == L'.' && text[2] == 0));
}

// --- Name parts ------------------------------------------------------------------------------

pathname pathname::dirname() const
{
    // The separator itself is dropped, so "C:\a" gives "C:" and "\a" gives an empty path. The "."
    // for a bare name is what file_mkdirheir tests for.
    const int sep = find_last_sepchar();
    return sep < 0 ? pathname(L".") : substr(0, sep);
}

void pathname::split(pathname &folder, pathname &name) const
{
    const pathname keep(*this); // folder or name may be this path
    folder = keep.dirname();
    name = keep.filename();
}

pathname pathname::filename() const
{
    return substr(filename_pos());
}

pathname pathname::basename() const
{
    const int start = filename_pos();
    const int dot = find_suffix_dot();
    // The suffix dot is never before the name, so the count cannot be negative. Only the last
    // suffix goes: "a.tar.gz" gives "a.tar".
    return dot < 0 ? substr(start) : substr(start, dot - start);
}

pathname pathname::unqualified_filename() const
{
    pathname name = basename();
    const int n = name.length();
    // Drops a closing "64", so "tool64.exe" gives "tool". The length test keeps a name that is
    // just "64" from becoming empty.
    if (n > 2 && name.c_str()[n - 2] == L'6' && name.c_str()[n - 1] == L'4')
        name.m_str.Truncate(n - 2);
    return name;
}

pathname pathname::suffix() const
{
    const int dot = find_suffix_dot();
    // The dot is not part of the result, so "a." and "a" both give an empty path; find_suffix_dot
    // tells them apart.
    return dot < 0 ? pathname() : substr(dot + 1);
}

// Finds the dot that opens the last suffix, or -1. Dots at the start belong to the name, so
// ".profile" has no suffix, and a run of dots counts as one with its first dot as the position:
// "a..txt" gives 1, "a.tar.gz" gives 5.
int pathname::find_suffix_dot() const noexcept
{
    const wchar_t *s = c_str();
    const int n = length();
    const int root = skip_root();
    int i = filename_pos();
    // The name may begin inside the root when no separator follows the drive. In "C:.x" the search
    // must start at 2, where the dot is a leading one; from 0 it would be taken for a suffix dot.
    if (root > i)
        i = root;
    while (i < n && s[i] == L'.')
        ++i;
    int found = -1;
    while (i < n)
    {
        if (s[i] == L'.')
        {
            found = i;
            while (i < n && s[i] == L'.')
                ++i;
        }
        else
            ++i;
    }
    return found;
}

bool pathname::match_suffix(const wchar_t *text) const noexcept
{
    const int dot = find_suffix_dot();
    if (dot < 0)
        return text == nullptr || text[0] == 0;
    // The text is compared from the dot on, so callers pass ".txt", not "txt". A path without a
    // suffix matches only a null or empty text.
    return compare(c_str() + dot, text) == 0;
}

pathname &pathname::append_suffix(const wchar_t *text, bool replace)
{
    const int dot = find_suffix_dot();
    // Without replace a real suffix stays: "a.txt" and ".bak" give "a.txt.bak", with replace
    // "a.bak". A suffix of mere dots and spaces is cut in either case, so "a." also gives "a.bak".
    // The text must bring its own dot.
    if (dot >= 0 && (replace || is_blank_from(c_str() + dot)))
        m_str.Truncate(dot);
    return append(text);
}

pathname &pathname::append_suffix_gracefully(const wchar_t *text, bool replace, bool keep)
{
    if (empty() || has_trail_sepchar())
        return *this;
    // Tested before append_suffix runs, so keep wins over replace when both are set.
    if (keep && find_suffix_dot() >= 0)
        return *this;
    return append_suffix(text, replace);
}

void pathname::split_suffix(pathname &out)
{
    const int dot = find_suffix_dot();
    if (dot < 0)
    {
        if (&out != this)
            out.clear();
        return;
    }
    // Taken before the truncation that removes it: "a.txt" leaves "a" here and "txt" in out. If
    // out is this path, the final swap leaves it holding just the suffix.
    pathname suffix_text = substr(dot + 1);
    m_str.Truncate(dot);
    out.swap(suffix_text);
}

pathname &pathname::remove_suffix()
{
    const int dot = find_suffix_dot();
    if (dot >= 0)
        m_str.Truncate(dot);
    return *this;
}

bool pathname::remove_suffix(const wchar_t *text)
{
    const int dot = find_suffix_dot();
    // A null text removes whatever suffix there is; otherwise the text must match from the dot on,
    // and a mismatch leaves the path unchanged.
    if (dot < 0 || (text != nullptr && compare(c_str() + dot, text) != 0))
        return false;
    m_str.Truncate(dot);
    return true;
}

bool pathname::remove_suffix(const wchar_t *const *texts, int count)
{
    const int dot = find_suffix_dot();
    if (dot < 0 || texts == nullptr)
        return false;
    // The position is not searched again after a cut, so one call removes one suffix at most. Null
    // entries are passed over.
    for (int i = 0; i < count; ++i)
        if (texts[i] != nullptr && compare(c_str() + dot, texts[i]) == 0)
        {
            m_str.Truncate(dot);
            return true;
        }
    return false;
}

// --- Formatting ------------------------------------------------------------------------------

pathname &pathname::format(const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try
    {
        vformat(fmt, args);
    }
    catch (...)
    {
        // The formatting can throw, and va_end has to run on that way out too. The exception then
        // goes on to the caller; the other variadic methods follow the same pattern.
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

pathname &pathname::vformat(const wchar_t *fmt, va_list args)
{
    m_str.FormatV(fmt, args);
    return *this;
}

pathname &pathname::format(int pos, const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try
    {
        vformat(pos, fmt, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

pathname &pathname::vformat(int pos, const wchar_t *fmt, va_list args)
{
    // A position outside the text throws here, before anything is formatted. The cut comes before
    // the arguments are read, so an argument that points into this path may see the shortened
    // text.
    erase(pos);
    m_str.AppendFormatV(fmt, args);
    return *this;
}

pathname &pathname::append_format(const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try
    {
        append_vformat(fmt, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

pathname &pathname::append_vformat(const wchar_t *fmt, va_list args)
{
    m_str.AppendFormatV(fmt, args);
    return *this;
}

pathname &pathname::format_filename(const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try
    {
        vformat_filename(fmt, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

pathname &pathname::vformat_filename(const wchar_t *fmt, va_list args)
{
    // Rewrites what follows the last separator and keeps the folder: "C:\a\old.txt" with the
    // format "new%d" and 1 becomes "C:\a\new1".
    return vformat(filename_pos(), fmt, args);
}

// --- File names ------------------------------------------------------------------------------

bool pathname::is_invalid_filename_char(wchar_t c) noexcept
{
    // Zero is left out of the range because it ends the text and is not part of a name.
    if ((c >= 1 && c <= 0x1F) || c == 0x7F)
        return true;
    switch (c)
    {
    case L'*':
    case L'?':
    case L'<':
    case L'>':
    case L':':
    case L'"':
    case L'/':
    case L'\\':
    case L'|':
        return true;
    default:
        return false;
    }
}

bool pathname::is_valid_filename(const wchar_t *name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    bool only_blanks_and_dots = true;
    for (const wchar_t *p = name; *p; ++p)
    {
        // Both separators and the colon are refused here, so an accepted name cannot carry a
        // folder or a drive.
        if (is_invalid_filename_char(*p))
            return false;
        if (*p != L' ' && *p != L'.')
            only_blanks_and_dots = false;
    }
    if (only_blanks_and_dots || is_device_name(name))
        return false;
    // A FIFO, socket or device under this name would block or misbehave as a data file.
    std::string os_name;
    if (!platform::to_os_name(name, os_name))
        return false;
    struct stat st{};
    // A name that stat cannot reach, the usual case for a new file, is valid. For an existing one
    // the answer depends on what is on disk at the time of the call.
    if (stat(os_name.c_str(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

void pathname::replace_invalid_chars(wchar_t *text, wchar_t replacement) noexcept
{
    for (; text != nullptr && *text; ++text)
        if (is_invalid_filename_char(*text))
            *text = replacement;
}

// Meant for a bare name: separators and the colon are replaced as well, so "C:\a" with an
// underscore becomes "C__a".
pathname &pathname::replace_invalid_chars(wchar_t replacement)
{
    const int n = length();
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = is_invalid_filename_char(c_str()[i]);
    // Returns before a writable buffer is taken, so a path with nothing to replace is left
    // untouched.
    if (!any)
        return *this;
    wchar_t *p = m_str.GetBuffer();
    for (int i = 0; i < n; ++i)
        if (is_invalid_filename_char(p[i]))
            p[i] = replacement;
    m_str.ReleaseBuffer(n);
    return *this;
}

// Out of line, so the object is always freed by the kernel library's own heap.
void shared_pathname_impl::delete_self()
{
    // The object must come from new, and nothing may use it after this line.
    delete this;
}
} // namespace ORVA
