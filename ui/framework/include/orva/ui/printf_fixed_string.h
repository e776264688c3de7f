// A formatted wide text kept in an inline buffer of N characters, or in a heap string when it
// does not fit there; Text points at whichever holds it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cwchar>
#include <string>
#include <utility>

namespace ORVA
{
template <size_t N> class PrintfFixedString
{
    static_assert(N == 16 || N == 32 || N == 256 || N == 1024, "the inline buffer has 16, 32, 256 or 1024 characters");

public:
    explicit PrintfFixedString(const wchar_t *format, ...)
    {
        va_list args;
        va_start(args, format);
        formatV(format, args);
        va_end(args);
    }
    PrintfFixedString(const PrintfFixedString &) = delete;
    PrintfFixedString &operator=(const PrintfFixedString &) = delete;

    const wchar_t *Text() const noexcept { return m_heap.empty() ? m_inline : m_heap.c_str(); }
    operator const wchar_t *() const noexcept { return Text(); }

private:
    void formatV(const wchar_t *format, va_list args)
    {
        va_list again;
        va_copy(again, args);
        const int written = std::vswprintf(m_inline, N, format, args);
        if (written < 0)
        {
            m_inline[0] = 0;
            // vswprintf gives no length when the text does not fit: grow until it does.
            for (size_t size = N * 2; size <= (size_t(1) << 24); size *= 2)
            {
                std::wstring buffer(size, L'\0');
                va_list attempt;
                va_copy(attempt, again);
                const int n = std::vswprintf(buffer.data(), size, format, attempt);
                va_end(attempt);
                if (n >= 0)
                {
                    buffer.resize(static_cast<size_t>(n));
                    m_heap = std::move(buffer);
                    break;
                }
            }
        }
        va_end(again);
    }

    wchar_t m_inline[N] = {};
    std::wstring m_heap;
};
} // namespace ORVA
