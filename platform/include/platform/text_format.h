// The formatter and scanner of the system's printf dialect, in a narrow and a wide form.
//
// Conversions: in wide functions "%s" takes a wide text, "%S" a narrow one, "%c" a wchar_t and
// "%C" a char; in narrow functions "%s" narrow, "%S" wide, "%c" char, "%C" wchar_t. "%ls", "%lc",
// "%ws" and "%wc" are always wide, "%hs" and "%hc" always narrow. Integers: "%I64d" (and u, x, X,
// o) 64 bits, "%I32d" 32 bits, "%Id"/"%Iu"/"%Ix" size_t width, "%ld" 32 bits (callers pass
// int32_t), "%lld" 64 bits; "%lf" is "%f". Texts of the other width are converted through the
// ANSI code page. Widths and precisions count characters. "%n" is refused, so formats never
// write through their arguments: text from outside is always an argument, never the format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace platform
{
// Formats into buffer like snprintf: at most count - 1 units and a terminator (nothing when
// count is 0). Returns the length of the whole text, which may exceed count - 1, or -1 when the
// format is refused (an unknown conversion, "%n") or the text would exceed INT_MAX units.
int vformat_text(wchar_t *buffer, size_t count, const wchar_t *format, va_list args);
int vformat_text(char *buffer, size_t count, const char *format, va_list args);
int format_text(wchar_t *buffer, size_t count, const wchar_t *format, ...);
int format_text(char *buffer, size_t count, const char *format, ...);

// One argument of the counted form, with its kind. A format whose text comes from outside (a
// translated resource text) may name more conversions than the caller passed or other kinds; in
// the counted form such a conversion reads nothing.
struct format_arg
{
    enum kind_t : uint8_t
    {
        signed_integer,
        unsigned_integer,
        floating,
        wide_text,
        narrow_text,
        wide_character,
        narrow_character,
        pointer
    };
    kind_t kind;
    union
    {
        int64_t i;
        uint64_t u;
        double d;
        const wchar_t *ws;
        const char *s;
        wchar_t wc;
        char c;
        const void *p;
    } value;

    format_arg(wchar_t v) noexcept : kind(wide_character) { value.wc = v; }
    format_arg(char v) noexcept : kind(narrow_character) { value.c = v; }
    format_arg(bool v) noexcept : kind(signed_integer) { value.i = v ? 1 : 0; }
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    format_arg(T v) noexcept : kind(signed_integer)
    {
        value.i = v;
    }
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    format_arg(T v) noexcept : kind(unsigned_integer)
    {
        value.u = v;
    }
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    format_arg(T v) noexcept : format_arg(static_cast<std::underlying_type_t<T>>(v))
    {
    }
    format_arg(double v) noexcept : kind(floating) { value.d = v; }
    format_arg(float v) noexcept : kind(floating) { value.d = v; }
    format_arg(const wchar_t *v) noexcept : kind(wide_text) { value.ws = v; }
    format_arg(wchar_t *v) noexcept : kind(wide_text) { value.ws = v; }
    format_arg(const char *v) noexcept : kind(narrow_text) { value.s = v; }
    format_arg(char *v) noexcept : kind(narrow_text) { value.s = v; }
    format_arg(const std::wstring &v) noexcept : kind(wide_text) { value.ws = v.c_str(); }
    format_arg(const std::string &v) noexcept : kind(narrow_text) { value.s = v.c_str(); }
    format_arg(const void *v) noexcept : kind(pointer) { value.p = v; }
    format_arg(std::nullptr_t) noexcept : kind(pointer) { value.p = nullptr; }
};

// The dialect above over an array of arg_count typed arguments. A conversion past the last
// argument, or one whose argument is of another kind (a text for "%d", a number for "%s"), is
// written as it stands in the format and counted in unmatched; numbers convert among themselves
// ("%f" takes an integer, "%d" a character, "%c" an integer). Returns as vformat_text.
int format_text_counted(wchar_t *buffer, size_t count, const wchar_t *format, const format_arg *args,
                        size_t arg_count, size_t *unmatched = nullptr);
int format_text_counted(char *buffer, size_t count, const char *format, const format_arg *args, size_t arg_count,
                        size_t *unmatched = nullptr);

// The whole text of the counted form in out; false (out unchanged) when the format is refused.
template <class Ch>
bool format_string_counted(std::basic_string<Ch> &out, const Ch *format, const format_arg *args, size_t arg_count,
                           size_t *unmatched = nullptr)
{
    Ch small[512];
    const int n = format_text_counted(small, 512, format, args, arg_count, unmatched);
    if (n < 0)
        return false;
    if (n < 512)
    {
        out.assign(small, static_cast<size_t>(n));
        return true;
    }
    out.resize(static_cast<size_t>(n) + 1);
    format_text_counted(out.data(), out.size(), format, args, arg_count);
    out.resize(static_cast<size_t>(n));
    return true;
}

// The one way a text of unknown length is formatted: into buffer (capacity units, terminator
// included) when the whole text fits, which is the common case and allocates nothing; otherwise
// room(n) gives n + 1 units for the text of n units and the format runs again there (args stays
// usable: each pass reads its own copy). Returns the length, or -1 when the format is refused;
// the text is in buffer when the length is below capacity, else where room put it.
template <class Ch, class Room>
int vformat_growing(Ch *buffer, size_t capacity, Room &&room, const Ch *format, va_list args)
{
    const int n = vformat_text(buffer, capacity, format, args);
    if (n < 0 || static_cast<size_t>(n) < capacity)
        return n;
    Ch *target = room(static_cast<size_t>(n));
    vformat_text(target, static_cast<size_t>(n) + 1, format, args);
    return n;
}

// The whole formatted text in out, through a stack buffer of 512 units; false (out unchanged)
// when the format is refused.
template <class Ch> bool vformat_string(std::basic_string<Ch> &out, const Ch *format, va_list args)
{
    Ch small[512];
    const int n = vformat_growing(
        small, 512,
        [&out](size_t length) {
            out.resize(length + 1);
            return out.data();
        },
        format, args);
    if (n < 0)
        return false;
    if (n < 512)
        out.assign(small, static_cast<size_t>(n));
    else
        out.resize(static_cast<size_t>(n));
    return true;
}

// Reads text by format like sscanf, with the same dialect: "%ld"/"%lu" read int32_t/uint32_t,
// "%I64d" 64 bits, "%lf" a double, "%s" and "%c" wide targets in wide scans. Targets of the other
// width ("%S" and "%C", or "%hs" in wide scans and "%ls" in narrow ones) are converted through the
// ANSI code page; their width bounds the units written to the target (terminator aside), and a
// character that would not fit is left unread. Returns the number of fields assigned, or -1
// (EOF) at the end of input before the first conversion and for a refused format ("%n").
int vscan_text(const wchar_t *text, const wchar_t *format, va_list args);
int vscan_text(const char *text, const char *format, va_list args);
int scan_text(const wchar_t *text, const wchar_t *format, ...);
int scan_text(const char *text, const char *format, ...);
} // namespace platform
