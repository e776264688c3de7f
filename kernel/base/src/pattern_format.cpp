#include <orva/format.h>

#include <platform/text_format.h>

#include <cwchar>

namespace ORVA
{
CStringW &AppendFormatString(CStringW &target, const wchar_t *pattern, const wchar_t *const *args,
                             unsigned count)
{
    if (pattern == nullptr)
        return target;
    if (args == nullptr)
        count = 0;
    // Characters go to the target in runs between the places where the pattern changes.
    const wchar_t *run = pattern;
    const wchar_t *p = pattern;
    auto flush = [&](const wchar_t *end)
    {
        if (end > run)
            target.Append(run, static_cast<int>(end - run));
    };
    while (*p)
    {
        if ((p[0] == L'{' && p[1] == L'{') || (p[0] == L'}' && p[1] == L'}'))
        {
            flush(p + 1);
            p += 2;
            run = p;
            continue;
        }
        if (p[0] == L'{' && p[1] >= L'0' && p[1] <= L'9')
        {
            // Only the first digit counts; the rest up to the next "}" anywhere later is skipped.
            if (const wchar_t *close = std::wcschr(p + 1, L'}'))
            {
                flush(p);
                const unsigned index = static_cast<unsigned>(p[1] - L'0');
                if (index < count && args[index] != nullptr)
                    target.Append(args[index]);
                p = close + 1;
                run = p;
                continue;
            }
        }
        ++p;
    }
    flush(p);
    return target;
}

CStringW FormatString(const wchar_t *pattern, const wchar_t *const *args, unsigned count)
{
    CStringW text;
    AppendFormatString(text, pattern, args, count);
    return text;
}

const wchar_t *small_format(wchar_t *buffer, size_t capacity, CStringW &heap, const wchar_t *format,
                            va_list args)
{
    const int n = platform::vformat_growing(
        buffer, capacity, [&heap](size_t length) { return heap.GetBuffer(static_cast<int>(length)); }, format, args);
    if (n < 0)
    {
        buffer[0] = 0;
        heap.Empty();
        return buffer;
    }
    if (static_cast<size_t>(n) < capacity)
    {
        heap.Empty();
        return buffer;
    }
    heap.ReleaseBuffer(n);
    return heap.GetString();
}

CStringW format_fixed_string(const wchar_t *format, ...)
{
    small_format_buffer<256> formatted;
    va_list args;
    va_start(args, format);
    try
    {
        formatted.vformat(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    if (formatted.text == formatted.heap_string.GetString())
        return formatted.heap_string;
    return CStringW(formatted.text);
}
} // namespace ORVA
