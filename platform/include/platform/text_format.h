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
#include <string>

namespace platform
{
// Formats into buffer like snprintf: at most count - 1 units and a terminator (nothing when
// count is 0). Returns the length of the whole text, which may exceed count - 1, or -1 when the
// format is refused (an unknown conversion, "%n") or the text would exceed INT_MAX units.
int vformat_text(wchar_t *buffer, size_t count, const wchar_t *format, va_list args);
int vformat_text(char *buffer, size_t count, const char *format, va_list args);
int format_text(wchar_t *buffer, size_t count, const wchar_t *format, ...);
int format_text(char *buffer, size_t count, const char *format, ...);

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
