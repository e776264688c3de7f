// Text formatting: the "{0}" pattern formatting of localised messages, the small printf-style
// formatter on the stack, and printf-style kernel strings. printf formats follow the kernel's
// dialect (platform/text_format.h); here a format the dialect refuses gives an empty text.
#pragma once

#include <orva/string_type.h>

#include <cstdarg>
#include <cstddef>

namespace ORVA
{
// Appends pattern to target with its placeholders replaced: "{" and one digit 0-9 stand, with
// everything up to the next "}" anywhere later, for argument of that number, which is appended
// when it is below count and not null (nothing otherwise); "{{" and "}}" give single braces; any
// other "{" or "}", and a "{" and digit without a later "}", are copied. target is not cleared.
CStringW &AppendFormatString(CStringW &target, const wchar_t *pattern, const wchar_t *const *args,
                             unsigned count);

// AppendFormatString applied to a new empty string.
CStringW FormatString(const wchar_t *pattern, const wchar_t *const *args, unsigned count);

// Formats into buffer (capacity characters, terminator included) when the text fits, else into
// heap; returns the text.
const wchar_t *small_format(wchar_t *buffer, size_t capacity, CStringW &heap, const wchar_t *format,
                            va_list args);

// printf-style formatting into an inline buffer of N wide characters, spilling to a heap string
// only when the text (with its terminator) does not fit. The text is read through text, which
// points at the inline buffer or at the heap string's characters and lives as long as the
// object.
template <size_t N> class small_format_buffer
{
public:
    static_assert(N > 0);

    small_format_buffer() : text(buffer), inline_buffer(buffer), capacity(N) { buffer[0] = 0; }

    explicit small_format_buffer(const wchar_t *format, ...)
        : text(buffer), inline_buffer(buffer), capacity(N)
    {
        buffer[0] = 0;
        va_list args;
        va_start(args, format);
        try
        {
            text = small_format(buffer, N, heap_string, format, args);
        }
        catch (...)
        {
            va_end(args);
            throw;
        }
        va_end(args);
    }

    small_format_buffer(const small_format_buffer &) = delete;
    small_format_buffer &operator=(const small_format_buffer &) = delete;

    // Formats again into this object and returns the text.
    const wchar_t *vformat(const wchar_t *format, va_list args)
    {
        text = small_format(buffer, N, heap_string, format, args);
        return text;
    }

    operator const wchar_t *() const noexcept { return text; }

    const wchar_t *text;
    wchar_t *const inline_buffer;
    const size_t capacity;
    CStringW heap_string;
    wchar_t buffer[N];
};

// A new kernel string holding the printf-style formatted text, formatted through
// small_format_buffer. Raises the string manager's out-of-memory exception when no string can be
// had.
CStringW format_fixed_string(const wchar_t *format, ...);
} // namespace ORVA
