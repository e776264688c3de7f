// Small services the desktop programs and libraries share.
#include "kernel_statics.h"

#include <orva/desktop_utils.h>
#include <orva/number_list.h>
#include <orva/xbuffer.h>

#include <platform/clipboard.h>
#include <platform/fonts.h>
#include <platform/last_error.h>
#include <platform/text_case.h>
#include <platform/utf.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

namespace ORVA
{
namespace
{
// A face name holds at most 31 characters.
constexpr size_t longest_face_name = 31;

// ---- font slots ----

struct font_slot
{
    wchar_t face[longest_face_name + 1];
    unsigned char char_set;
};

constexpr unsigned char kShiftJisCharSet = 128;

// UI, menu, sans-serif, serif.
font_slot g_font_slots[4] = {
    {L"MS UI Gothic", kShiftJisCharSet},
    {L"MS UI Gothic", kShiftJisCharSet},
    {L"MS UI Gothic", kShiftJisCharSet},
    {L"MS UI Gothic", kShiftJisCharSet},
};

bool set_font_slot(font_slot &slot, const wchar_t *face_name, int char_set)
{
    if (char_set < 0 || char_set > 255 || face_name == nullptr)
        return false;
    const size_t length = std::wcslen(face_name);
    if (length > longest_face_name)
        return false;
    std::wmemcpy(slot.face, face_name, length + 1);
    slot.char_set = static_cast<unsigned char>(char_set);
    return true;
}

// ---- clipboard ----

// Keeps the clipboard open for one operation and closes it on every path.
class open_clipboard
{
public:
    explicit open_clipboard(platform::HWND owner)
        : m_provider(platform::get_clipboard_provider()), m_open(m_provider && m_provider->open(owner))
    {
    }
    ~open_clipboard()
    {
        if (m_open)
            m_provider->close();
    }
    open_clipboard(const open_clipboard &) = delete;
    open_clipboard &operator=(const open_clipboard &) = delete;

    platform::clipboard_provider *get() const noexcept { return m_open ? m_provider : nullptr; }

private:
    platform::clipboard_provider *m_provider;
    bool m_open;
};

// The bytes a buffer can hold.
constexpr size_t kLargestBuffer = 0x7FFFFFDD;

// ---- large reads and writes ----

constexpr uint32_t kChunk = 4u * 1024 * 1024;

template <class Transfer> int transfer_in_chunks(uint32_t size, uint32_t *count, Transfer transfer)
{
    uint32_t done = 0;
    if (count)
        *count = 0;
    while (done < size)
    {
        const uint32_t ask = std::min(kChunk, size - done);
        ssize_t n;
        do
            n = transfer(done, ask);
        while (n < 0 && errno == EINTR);
        if (n < 0)
        {
            platform::set_last_error_from_errno(errno);
            return 0;
        }
        done += static_cast<uint32_t>(n);
        if (count)
            *count = done;
        if (static_cast<uint32_t>(n) < ask)
            break;
    }
    return 1;
}

int transfer_at(ssize_t n, uint32_t *count)
{
    if (n < 0)
    {
        platform::set_last_error_from_errno(errno);
        if (count)
            *count = 0;
        return 0;
    }
    if (count)
        *count = static_cast<uint32_t>(n);
    return 1;
}

// ---- palette ----

constexpr unsigned char kPalette[34][3] = {
    {128, 0, 0},     {128, 128, 0},   {0, 128, 0},     {0, 128, 128},   {255, 102, 0},   {0, 0, 255},
    {102, 102, 153}, {255, 0, 0},     {153, 204, 0},   {51, 153, 102},  {51, 204, 204},  {255, 153, 0},
    {51, 102, 255},  {128, 0, 128},   {255, 0, 255},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
    {255, 204, 0},   {0, 204, 255},   {153, 51, 102},  {255, 153, 204}, {255, 255, 153}, {204, 255, 204},
    {204, 255, 255}, {255, 204, 153}, {153, 204, 255}, {204, 153, 255}, {51, 51, 0},     {0, 51, 0},
    {0, 51, 102},    {153, 51, 0},    {0, 0, 128},     {51, 51, 153},
};

// ---- shortcut names ----

struct named_value
{
    const wchar_t *name;
    unsigned short value;
};

constexpr named_value kModifiers[] = {{L"Alt+", 0x10}, {L"Shift+", 0x04}, {L"Ctrl+", 0x08}};

constexpr named_value kKeys[] = {
    {L"Bkspce", 0x08}, {L"Tab", 0x09},    {L"Enter", 0x0D},  {L"Esc", 0x1B},    {L"Space", 0x20},
    {L"PageUp", 0x21}, {L"PageDown", 0x22}, {L"End", 0x23},  {L"Home", 0x24},   {L"\u2190", 0x25},
    {L"\u2191", 0x26}, {L"\u2192", 0x27},  {L"\u2193", 0x28}, {L"Ins", 0x2D},    {L"Del", 0x2E},
    {L"F1", 0x70},     {L"F2", 0x71},     {L"F3", 0x72},     {L"F4", 0x73},     {L"F5", 0x74},
    {L"F6", 0x75},     {L"F7", 0x76},     {L"F8", 0x77},     {L"F9", 0x78},     {L"F10", 0x79},
    {L"F11", 0x7A},    {L"F12", 0x7B},
};

bool equal_no_case(std::wstring_view a, const wchar_t *b)
{
    const size_t n = std::wcslen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (platform::to_lower(a[i]) != platform::to_lower(b[i]))
            return false;
    return true;
}
} // namespace

bool ORVASetUIFontFaceName(const wchar_t *face_name, int char_set)
{
    return set_font_slot(g_font_slots[0], face_name, char_set);
}
const wchar_t *ORVAGetUIFontFaceName()
{
    return g_font_slots[0].face;
}
unsigned char ORVAGetUIFontCharSet()
{
    return g_font_slots[0].char_set;
}
bool ORVASetMenuFontFaceName(const wchar_t *face_name, int char_set)
{
    return set_font_slot(g_font_slots[1], face_name, char_set);
}
const wchar_t *ORVAGetMenuFontFaceName()
{
    return g_font_slots[1].face;
}
unsigned char ORVAGetMenuFontCharSet()
{
    return g_font_slots[1].char_set;
}
bool ORVASetSansSerifFontFaceName(const wchar_t *face_name, int char_set)
{
    return set_font_slot(g_font_slots[2], face_name, char_set);
}
const wchar_t *ORVAGetSansSerifFontFaceName()
{
    return g_font_slots[2].face;
}
unsigned char ORVAGetSansSerifFontCharSet()
{
    return g_font_slots[2].char_set;
}
bool ORVASetSerifFontFaceName(const wchar_t *face_name, int char_set)
{
    return set_font_slot(g_font_slots[3], face_name, char_set);
}
const wchar_t *ORVAGetSerifFontFaceName()
{
    return g_font_slots[3].face;
}
unsigned char ORVAGetSerifFontCharSet()
{
    return g_font_slots[3].char_set;
}

CheckFontInstalled::CheckFontInstalled(const wchar_t *face_name)
{
    if (face_name == nullptr || face_name[0] == 0)
        return;
    const size_t length = std::wcslen(face_name);
    if (length > longest_face_name)
        return;
    m_installed = platform::is_font_family_installed(std::wstring_view(face_name, length));
}

CStringW Unescape(const CStringW &text)
{
    if (text.Find(L'\\') < 0)
        return text;
    CStringW out;
    const int length = text.GetLength();
    out.Preallocate(length);
    for (int i = 0; i < length; ++i)
    {
        wchar_t c = text[i];
        if (c == L'\\')
        {
            if (++i == length)
                break;
            c = text[i] == L'n' ? L'\n' : text[i];
        }
        out.AppendChar(c);
    }
    return out;
}

bool CORVAClipboard::SetData(unsigned int format, const void *bytes, size_t size) const
{
    open_clipboard clipboard(m_owner);
    platform::clipboard_provider *p = clipboard.get();
    return p != nullptr && p->empty() && p->set_data(format, bytes, size);
}

bool CORVAClipboard::GetData(unsigned int format, xbuffer &data) const
{
    open_clipboard clipboard(m_owner);
    platform::clipboard_provider *p = clipboard.get();
    const void *bytes = nullptr;
    size_t size = 0;
    if (p == nullptr || !p->get_data(format, &bytes, &size) || size > kLargestBuffer)
        return false;
    char *target = data.resize(size, 1);
    if (size > 0)
        std::memcpy(target, bytes, size);
    return true;
}

bool CORVAClipboard::SetString(const CStringW &text) const
{
    std::u16string units = platform::to_utf16(std::wstring_view(text.GetString(), text.GetLength()));
    units.push_back(0);
    return SetData(platform::CF_UNICODETEXT, units.data(), units.size() * sizeof(char16_t));
}

bool CORVAClipboard::GetString(CStringW &text) const
{
    open_clipboard clipboard(m_owner);
    platform::clipboard_provider *p = clipboard.get();
    const void *bytes = nullptr;
    size_t size = 0;
    if (p == nullptr || !p->get_data(platform::CF_UNICODETEXT, &bytes, &size))
        return false;
    // The bytes may sit at any address: copy them into units before reading.
    std::u16string units(size / sizeof(char16_t), u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes, units.size() * sizeof(char16_t));
    const size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    const std::wstring wide = platform::from_utf16(units);
    text.SetString(wide.data(), static_cast<int>(wide.size()));
    return true;
}

CStringW CORVAClipboard::GetString() const
{
    CStringW text;
    GetString(text);
    return text;
}

unsigned int CORVAClipboard::RegisterFormat(const wchar_t *format_name)
{
    platform::clipboard_provider *p = platform::get_clipboard_provider();
    return p && format_name ? p->register_format(format_name) : 0;
}

bool GetModuleVersion(const wchar_t *, uint32_t &most_significant, uint32_t &least_significant)
{
    most_significant = 0;
    least_significant = 0;
    return false;
}

bool ParseVersion(const wchar_t *text, uint32_t &most_significant, uint32_t &least_significant)
{
    unsigned short parts[4] = {};
    const size_t n = parse_separated_numbers<unsigned short>(text, parts, 4, false, L'.');
    if (n < 2)
        return false;
    most_significant = static_cast<uint32_t>(parts[0]) << 16 | parts[1];
    least_significant = n < 3 ? 0 : static_cast<uint32_t>(parts[2]) << 16 | parts[3];
    return true;
}

bool ParseKeyName(const wchar_t *text, unsigned char &flags, unsigned short &key)
{
    flags = 0;
    key = 0;
    if (text == nullptr)
        return false;
    std::wstring_view rest(text);
    for (size_t plus = rest.find(L'+'); plus != std::wstring_view::npos; plus = rest.find(L'+'))
    {
        const std::wstring_view part = rest.substr(0, plus + 1);
        const named_value *m = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                            [&](const named_value &v) { return equal_no_case(part, v.name); });
        if (m == std::end(kModifiers))
            return false;
        flags |= static_cast<unsigned char>(m->value);
        rest.remove_prefix(plus + 1);
    }
    if (rest.size() == 1 && ((rest[0] >= L'0' && rest[0] <= L'9') || (rest[0] >= L'A' && rest[0] <= L'Z')))
    {
        key = static_cast<unsigned short>(rest[0]);
    }
    else
    {
        const named_value *k = std::find_if(std::begin(kKeys), std::end(kKeys),
                                            [&](const named_value &v) { return equal_no_case(rest, v.name); });
        if (k == std::end(kKeys))
            return false;
        key = k->value;
    }
    flags |= 0x01;
    return true;
}

CStringW EscapeCommandLine(const wchar_t *text)
{
    CStringW out;
    if (text == nullptr)
        return out;
    for (const wchar_t *p = text; *p;)
    {
        int backslashes = 0;
        while (p[backslashes] == L'\\')
            ++backslashes;
        const wchar_t next = p[backslashes];
        // Before a quote or at the end, every backslash is doubled; a quote gets one of its own.
        const int written = next == L'"' ? 2 * backslashes + 1 : next == 0 ? 2 * backslashes : backslashes;
        for (int i = 0; i < written; ++i)
            out.AppendChar(L'\\');
        p += backslashes;
        if (next != 0)
            out.AppendChar(*p++);
    }
    return out;
}

CStringW SubstituteVariables(const wchar_t *text, std::function<const wchar_t *(const CStringW &)> lookup)
{
    CStringW out;
    if (text == nullptr)
        return out;
    const wchar_t *p = text;
    for (;;)
    {
        const wchar_t *open = std::wcsstr(p, L"${");
        if (open == nullptr)
        {
            out.Append(p);
            return out;
        }
        out.Append(p, static_cast<int>(open - p));
        const wchar_t *close = std::wcschr(open + 2, L'}');
        if (close == nullptr)
            return out; // the rest is dropped
        CStringW name(open + 2, static_cast<int>(close - open - 2));
        name.Trim();
        if (const wchar_t *value = lookup(name))
            out.Append(value);
        p = close + 1;
    }
}

unsigned long long GetTickCount64()
{
    return detail::tick_count_source()();
}

unsigned long long detail::boot_time_ms() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000u + static_cast<unsigned long long>(ts.tv_nsec) / 1000000u;
}

int ReadFile(int file, void *buffer, uint32_t size, uint32_t *count, OVERLAPPED *position)
{
    auto *p = static_cast<char *>(buffer);
    if (position != nullptr)
        return transfer_at(::pread(file, p, size, static_cast<off_t>(position->Offset)), count);
    return transfer_in_chunks(size, count, [&](uint32_t done, uint32_t ask) { return ::read(file, p + done, ask); });
}

int WriteFile(int file, const void *bytes, uint32_t size, uint32_t *count, OVERLAPPED *position)
{
    const auto *p = static_cast<const char *>(bytes);
    if (position != nullptr)
        return transfer_at(::pwrite(file, p, size, static_cast<off_t>(position->Offset)), count);
    return transfer_in_chunks(size, count,
                              [&](uint32_t done, uint32_t ask) { return ::write(file, p + done, ask); });
}

size_t write_buffer(FILE *stream, const void *bytes, size_t size)
{
    const auto *p = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < size)
    {
        const size_t ask = std::min<size_t>(kChunk, size - done);
        const size_t n = std::fwrite(p + done, 1, ask, stream);
        done += n;
        if (n < ask)
            break;
    }
    return done;
}

color_3<unsigned char> get_random_color(size_t n)
{
    const unsigned char *c = kPalette[n % 34];
    return {c[0], c[1], c[2]};
}

color_4<unsigned char> get_random_color(size_t n, unsigned char alpha)
{
    const unsigned char *c = kPalette[n % 34];
    return {c[0], c[1], c[2], alpha};
}
} // namespace ORVA
