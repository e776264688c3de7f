// INI texts in memory: the parser writes terminators into the profile's own copy of the text, so
// every name and value is a pointer into it.
#include <orva/profile.h>

#include <platform/text_case.h>
#include <platform/text_format.h>

#include <algorithm>
#include <climits>
#include <cwchar>

namespace ORVA
{
namespace
{
// Parses an INI text into sections of key and value pointers and answers typed lookups on them.
// load copies the text, cuts it up in place by writing terminators, and fills m_sections, with
// m_index mapping names to its elements. The getters take a section from find_section and accept
// null for it, so lookups can be chained without tests and end in the default. Names and values
// stay valid only while the text they point into lives, so copies take over the text along with
// the pointers. Here equality means that neither text sorts before the other.
bool equal_nocase(const wchar_t *a, const wchar_t *b)
{
    return !profile::less_nocase()(a, b) && !profile::less_nocase()(b, a);
}

wchar_t *skip_blanks(wchar_t *p)
{
    // Only the space is skipped; a tab counts as part of the name or value.
    while (*p == L' ')
        ++p;
    return p;
}

// Removes trailing carriage returns and blanks of [begin, end) in place; returns the new end.
wchar_t *cut_trailing(wchar_t *begin, wchar_t *end)
{
    // Stops at begin, so a text of blanks only becomes empty. The terminator is written at the new
    // end, which must therefore be writable.
    while (end > begin && (end[-1] == L'\r' || end[-1] == L' '))
        --end;
    *end = L'\0';
    return end;
}
} // namespace

bool profile::less_nocase::operator()(const wchar_t *a, const wchar_t *b) const noexcept
{
    for (;; ++a, ++b)
    {
        wchar_t ca = platform::to_lower(*a);
        wchar_t cb = platform::to_lower(*b);
        if (ca != cb)
            return ca < cb;
        // Both texts ended together, so they are equal and neither is less, as a sorted container
        // requires. A text that is the start of another sorts first.
        if (ca == L'\0')
            return false;
    }
}

profile::profile(const profile &other) : m_sections(other.m_sections), m_text(other.m_text)
{
    // The copied index would point at the other profile's sections, so it is built anew. The
    // copied names and values need no change, as m_text shares the same characters.
    rebuild_index();
}

profile::profile(profile &&other) noexcept : m_text(other.m_text)
{
    m_sections.swap(other.m_sections);
    m_index.swap(other.m_index);
}

profile &profile::operator=(const profile &other)
{
    if (this != &other)
    {
        m_sections = other.m_sections;
        m_text = other.m_text;
        rebuild_index();
    }
    return *this;
}

profile &profile::operator=(profile &&other) noexcept
{
    if (this != &other)
    {
        m_sections.swap(other.m_sections);
        m_index.swap(other.m_index);
        m_text = other.m_text;
    }
    return *this;
}

void profile::rebuild_index()
{
    m_index.clear();
    // Stores addresses of elements of m_sections, so this has to run again whenever that container
    // is replaced by a copy.
    for (section_data &section : m_sections)
        m_index.emplace(section.name, &section);
}

void profile::load(const xbuffer &buffer)
{
    m_index.clear();
    m_sections.clear();
    m_text.clear();
    // Bytes at the end that do not fill a whole character are dropped.
    size_t units = buffer.size() / sizeof(wchar_t);
    if (units == 0)
        return;
    // A share of the caller's buffer, made private by the first write below.
    m_text = buffer;
    // One more character makes room for a terminator after the last line. The pointer is taken
    // after the resize, since growing may move the text.
    m_text.resize((units + 1) * sizeof(wchar_t), 1);
    wchar_t *text = reinterpret_cast<wchar_t *>(m_text.data());
    text[units] = L'\0';

    section_data *current = nullptr;
    wchar_t *const text_end = text + units;
    for (wchar_t *line = text; line < text_end;)
    {
        wchar_t *end = line;
        while (end < text_end && *end != L'\n')
            ++end;
        // A last line without a line feed ends at text_end, where the terminator goes into the
        // extra character; next then stops the loop.
        wchar_t *next = end < text_end ? end + 1 : text_end;
        *end = L'\0';
        wchar_t *begin = skip_blanks(line);
        wchar_t *stop = cut_trailing(begin, begin + wcslen(begin));
        line = next;

        if (begin == stop || *begin == L';')
            continue;
        // The brackets must enclose the whole trimmed line. Blanks inside them belong to the name,
        // and a line such as "[abc" is handled as an entry.
        if (*begin == L'[' && stop[-1] == L']' && stop - begin >= 2)
        {
            stop[-1] = L'\0';
            wchar_t *name = begin + 1;
            if (*name == L'\0')
                continue;
            auto found = m_index.find(name);
            // A section name that appears again continues the earlier section, so its entries are
            // merged.
            if (found != m_index.end())
                current = found->second;
            else
            {
                // m_index and current keep the address of the new element, so m_sections must be a
                // container whose elements stay in place as it grows.
                section_data &added = m_sections.emplace_back();
                added.name = name;
                m_index.emplace(name, &added);
                current = &added;
            }
            continue;
        }
        // Entries before the first section header belong to no section and are dropped.
        if (current == nullptr)
            continue;
        wchar_t *key = begin;
        wchar_t *value = stop; // the terminator: an empty value
        wchar_t *eq = wcschr(begin, L'=');
        if (eq != nullptr)
        {
            // Cutting the key overwrites the '=' or a blank before it: "size = 10" gives the key
            // "size" and the value "10". Only the first '=' separates, so the value may contain
            // more.
            cut_trailing(key, eq);
            value = skip_blanks(eq + 1);
            size_t length = size_t(stop - value);
            // One outer pair of quotes is removed, which lets a value keep blanks at its ends. The
            // length test keeps a single quote character from serving as both ends.
            if (length >= 2 && value[0] == L'"' && stop[-1] == L'"')
            {
                stop[-1] = L'\0';
                ++value;
            }
        }
        if (*key == L'\0')
            continue;
        // entries keeps repeated keys in file order, while index keeps the last value: after "a=1"
        // and "a=2" a lookup gives "2".
        current->entries.emplace_back(key, value);
        current->index[key] = value;
    }
}

const profile::section_data *profile::find_section(const wchar_t *name) const
{
    if (name == nullptr)
        return nullptr;
    auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : found->second;
}

namespace
{
const wchar_t *find_value(const profile::section_data *section, const wchar_t *key)
{
    if (section == nullptr || key == nullptr)
        return nullptr;
    auto found = section->index.find(key);
    return found == section->index.end() ? nullptr : found->second;
}

const wchar_t *find_nonempty(const profile::section_data *section, const wchar_t *key)
{
    const wchar_t *value = find_value(section, key);
    // An empty value counts as missing, so for "n=" the number getters return the default and not
    // 0.
    return value != nullptr && *value != L'\0' ? value : nullptr;
}
} // namespace

const wchar_t *profile::get_string(const section_data *section, const wchar_t *key, const wchar_t *def) const
{
    const wchar_t *value = find_value(section, key);
    // Here an empty value is returned as it is; the default serves only for a missing key. The
    // default is handed back unchanged and may be null.
    return value != nullptr ? value : def;
}

int profile::get_int(const section_data *section, const wchar_t *key, int def) const
{
    const wchar_t *value = find_nonempty(section, key);
    if (value == nullptr)
        return def;
    // Out-of-range numbers saturate, as the run time's decimal conversion does.
    return int(std::clamp<long long>(wcstoll(value, nullptr, 10), INT_MIN, INT_MAX));
}

double profile::get_double(const section_data *section, const wchar_t *key, double def) const
{
    const wchar_t *value = find_nonempty(section, key);
    // Reads the number at the start of the text; a non-empty text without one gives 0 and not the
    // default.
    return value != nullptr ? wcstod(value, nullptr) : def;
}

COLORREF profile::get_color(const section_data *section, const wchar_t *key, COLORREF def) const
{
    const wchar_t *value = find_value(section, key);
    int r = 0, g = 0, b = 0;
    if (value == nullptr || platform::scan_text(value, L"%d , %d , %d", &r, &g, &b) != 3)
        return def;
    // Low 8 bits of each part, red lowest: "1,2,3" gives 0x030201.
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}

rect2i profile::get_rect(const section_data *section, const wchar_t *key, const rect2i &def) const
{
    const wchar_t *value = find_value(section, key);
    rect2i r{};
    // All four numbers are needed. They are read into a local, so an incomplete text never mixes
    // with the default.
    if (value == nullptr ||
        platform::scan_text(value, L"%ld , %ld , %ld , %ld", &r.left, &r.top, &r.right, &r.bottom) != 4)
        return def;
    return r;
}

size2i profile::get_size(const section_data *section, const wchar_t *key, const size2i &def) const
{
    const wchar_t *value = find_value(section, key);
    size2i s{};
    if (value == nullptr)
        return def;
    // "640 x 480" fails the comma form after its first number; the second scan starts over and
    // sets both fields.
    if (platform::scan_text(value, L"%ld , %ld", &s.width, &s.height) == 2 ||
        platform::scan_text(value, L"%ld x %ld", &s.width, &s.height) == 2)
        return s;
    return def;
}

bool profile::get_bool(const section_data *section, const wchar_t *key, bool def, bool *found) const
{
    // Set to true in advance for the two early returns, and reset below when the key is missing or
    // its text is none of the four words. "1" is not accepted, so it gives the default with found
    // false.
    if (found != nullptr)
        *found = true;
    const wchar_t *value = find_value(section, key);
    if (value != nullptr)
    {
        if (equal_nocase(value, L"yes") || equal_nocase(value, L"true"))
            return true;
        if (equal_nocase(value, L"no") || equal_nocase(value, L"false"))
            return false;
    }
    if (found != nullptr)
        *found = false;
    return def;
}
} // namespace ORVA
