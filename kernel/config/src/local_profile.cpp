// INI files on disk with the kernel's text forms for numbers, colours and paths.
#include <orva/profile.h>

#include <platform/profile_file.h>
#include <platform/text_format.h>
#include <platform/win32_codes.h>

#include <vector>

namespace ORVA
{
namespace
{
// Converts values to and from the text of single INI entries, with the file named anew in each
// call and no state kept between calls. Writers format into a local buffer and end in
// write_string. Readers of text, colours, reals and 64-bit integers fetch the text through
// read_string and parse it here, while int and bool readers leave the parsing to the platform
// call. A text that does not parse gives the caller's default, so a damaged entry looks like a
// missing one. Listings of sections and keys go through read_list, which retries with a larger
// buffer.
constexpr uint32_t kValueChars = 4096;
constexpr size_t kListStartChars = 1024;
constexpr size_t kListLimitChars = size_t(1) << 30;

CStringW read_string(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *def)
{
    // The count of 4096 includes the terminator, so a longer value comes back cut to 4095
    // characters. A null default is passed as an empty text.
    std::vector<wchar_t> buffer(kValueChars);
    uint32_t n = platform::GetPrivateProfileStringW(section, key, def ? def : L"", buffer.data(), kValueChars, file);
    return CStringW(buffer.data(), int(n));
}

// A null text removes the key, and a null key removes the whole section; the two delete functions
// rest on this.
int write_string(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *text)
{
    return platform::WritePrivateProfileStringW(section, key, text, file);
}

// The value's text read by a one-field format; the default when it does not read.
template <class T>
T scan_value(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *format, T def)
{
    // The format must have exactly one field and it must match T, since the scanner writes through
    // &value unchecked. The empty default makes a missing key scan to no field and so give def.
    // Text after the number is ignored: "12 px" reads as 12.
    T value{};
    CStringW text = read_string(file, section, key, L"");
    return platform::scan_text(text.GetString(), format, &value) == 1 ? value : def;
}

// Grows the buffer while the listing is cut (a count of at least size - 2).
template <class Read> CStringW read_list(Read read)
{
    for (size_t size = kListStartChars;; size *= 2)
    {
        // Sizes run 1024, 2048 and so on; on reaching 2^30 characters the call throws instead of
        // allocating, so the last size tried is 2^29.
        if (size >= kListLimitChars)
            AtlThrow(platform::E_INVALIDARG);
        std::vector<wchar_t> buffer(size);
        uint32_t n = read(buffer.data(), uint32_t(size));
        // The platform reports a cut listing as size - 2, leaving room for the two closing
        // terminators. A complete list of exactly 1022 characters looks the same and is simply
        // read again with 2048. The explicit length matters: items are separated by null
        // characters, at which a plain text constructor would stop.
        if (n < size - 2)
            return CStringW(buffer.data(), int(n));
    }
}

int write_color(const wchar_t *file, const wchar_t *section, const wchar_t *key, int r, int g, int b)
{
    wchar_t text[256];
    // Masking keeps each part in 0 to 255, so 256 is stored as 0 and -1 as 255. The text has no
    // blanks, but the readers' format accepts it because a blank there also matches nothing.
    platform::format_text(text, 256, L"%d,%d,%d", r & 0xFF, g & 0xFF, b & 0xFF);
    return write_string(file, section, key, text);
}
} // namespace

unsigned GetLocalProfileInt(const wchar_t *file, const wchar_t *section, const wchar_t *key, int def)
{
    // The result is unsigned, so a negative number arrives wrapped: -1 is returned as 4294967295
    // and converts back to -1 when stored in a 32-bit int.
    return platform::GetPrivateProfileIntW(section, key, def, file);
}

int WriteLocalProfileInt(const wchar_t *file, const wchar_t *section, const wchar_t *key, int value)
{
    wchar_t text[32];
    platform::format_text(text, 32, L"%d", value);
    return write_string(file, section, key, text);
}

int64_t GetLocalProfileInt64(const wchar_t *file, const wchar_t *section, const wchar_t *key, int64_t def)
{
    return scan_value<int64_t>(file, section, key, L"%I64d", def);
}

int WriteLocalProfileInt64(const wchar_t *file, const wchar_t *section, const wchar_t *key, int64_t value)
{
    wchar_t text[128];
    platform::format_text(text, 128, L"%I64d", value);
    return write_string(file, section, key, text);
}

CStringW GetLocalProfileString(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *def)
{
    return read_string(file, section, key, def);
}

int WriteLocalProfileString(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *value)
{
    // Passing a null value deletes the entry, as DeleteLocalProfileEntry does; an empty text keeps
    // the key with an empty value.
    return write_string(file, section, key, value);
}

bool GetLocalProfileBool(const wchar_t *file, const wchar_t *section, const wchar_t *key, bool def)
{
    // The entry is read as a number and anything but 0 is true, matching the 1 or 0 that
    // WriteLocalProfileBool stores.
    return platform::GetPrivateProfileIntW(section, key, def ? 1 : 0, file) != 0;
}

int WriteLocalProfileBool(const wchar_t *file, const wchar_t *section, const wchar_t *key, bool value)
{
    return WriteLocalProfileInt(file, section, key, value ? 1 : 0);
}

pathname GetLocalProfilePathName(const wchar_t *file, const wchar_t *section, const wchar_t *key, const pathname &def)
{
    CStringW text = read_string(file, section, key, def.c_str());
    // The replacement also covers the default, so a default written with '/' comes back with '\'
    // too.
    text.Replace(L'/', L'\\');
    return pathname(text);
}

int WriteLocalProfilePathName(const wchar_t *file, const wchar_t *section, const wchar_t *key, const pathname &value)
{
    return write_string(file, section, key, value.c_str());
}

double GetLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, double def)
{
    return scan_value<double>(file, section, key, L"%lf", def);
}

int WriteLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, double value)
{
    wchar_t text[1024];
    // Fifteen significant digits keep the text short: 0.1 is stored as "0.1" and not as
    // "0.10000000000000001".
    platform::format_text(text, 1024, L"%.*g", 15, value);
    return write_string(file, section, key, text);
}

// The caller's format must consume exactly one double. When formatting fails the function returns
// 0 and the entry in the file keeps its former value.
int WriteLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *format,
                            double value)
{
    wchar_t text[1024];
    if (platform::format_text(text, 1024, format, value) < 0)
        return 0;
    return write_string(file, section, key, text);
}

float GetLocalProfileFloat(const wchar_t *file, const wchar_t *section, const wchar_t *key, float def)
{
    return scan_value<float>(file, section, key, L"%f", def);
}

int WriteLocalProfileFloat(const wchar_t *file, const wchar_t *section, const wchar_t *key, float value)
{
    wchar_t text[1024];
    // Six digits suit a float's precision: 0.1f is stored as "0.1", where fifteen digits would
    // show "0.100000001490116".
    platform::format_text(text, 1024, L"%.*g", 6, double(value));
    return write_string(file, section, key, text);
}

COLORREF GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key, COLORREF def)
{
    int r = 0, g = 0, b = 0;
    CStringW text = read_string(file, section, key, L"");
    // All three numbers are required; with only two, the whole default is returned and the parts
    // already scanned are dropped.
    if (platform::scan_text(text.GetString(), L"%d , %d , %d", &r, &g, &b) != 3)
        return def;
    // Red goes in the low byte: "255,128,0" gives 0x0080FF. The masks stop a number above 255 from
    // spilling into the next colour.
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}

int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key, COLORREF value)
{
    return write_color(file, section, key, int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

color_3<unsigned char> GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                                            color_3<unsigned char> def)
{
    int r = 0, g = 0, b = 0;
    CStringW text = read_string(file, section, key, L"");
    if (platform::scan_text(text.GetString(), L"%d , %d , %d", &r, &g, &b) != 3)
        return def;
    // The casts keep the low 8 bits, the same reduction as the masks of the COLORREF reader, so
    // 300 becomes 44.
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b)};
}

int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                           color_3<unsigned char> value)
{
    return write_color(file, section, key, value.r, value.g, value.b);
}

color_4<unsigned char> GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                                            color_4<unsigned char> def)
{
    int r = 0, g = 0, b = 0, a = 0;
    CStringW text = read_string(file, section, key, L"");
    const wchar_t *s = text.GetString();
    // The four-number form must be tried first: the three-number form ignores what follows, so it
    // would also accept "1,2,3,4" and lose the alpha.
    if (platform::scan_text(s, L"%d , %d , %d , %d", &r, &g, &b, &a) == 4)
        return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                static_cast<unsigned char>(a)};
    // An entry without alpha takes it from the default: "10,20,30" with a default alpha of 255
    // gives 10, 20, 30, 255.
    if (platform::scan_text(s, L"%d , %d , %d", &r, &g, &b) == 3)
        return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b), def.a};
    return def;
}

int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                           color_4<unsigned char> value)
{
    wchar_t text[256];
    platform::format_text(text, 256, L"%d,%d,%d,%d", value.r, value.g, value.b, value.a);
    return write_string(file, section, key, text);
}

int DeleteLocalProfileSection(const wchar_t *file, const wchar_t *section)
{
    // With a null key the platform call drops the section together with its entries.
    return write_string(file, section, nullptr, nullptr);
}

int DeleteLocalProfileEntry(const wchar_t *file, const wchar_t *section, const wchar_t *key)
{
    // The key must not be null here, because that would delete the whole section.
    return write_string(file, section, key, nullptr);
}

CStringW GetLocalProfileSection(const wchar_t *file, const wchar_t *section)
{
    // The result holds "key=value" items, each ended by a null character, so walk it by the
    // string's length and not as one C string.
    return read_list([&](wchar_t *buffer, uint32_t size)
                     { return platform::GetPrivateProfileSectionW(section, buffer, size, file); });
}

CStringW GetLocalProfileKeyNames(const wchar_t *file, const wchar_t *section)
{
    // A null key asks the platform for names instead of a value, and a null section as well asks
    // for the section names.
    return read_list([&](wchar_t *buffer, uint32_t size)
                     { return platform::GetPrivateProfileStringW(section, nullptr, L"", buffer, size, file); });
}

CStringW GetLocalProfileSectionNames(const wchar_t *file) { return GetLocalProfileKeyNames(file, nullptr); }
} // namespace ORVA
