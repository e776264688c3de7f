// Shared by the encoders: the run of ASCII characters that is copied without conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{
// Appends the ASCII characters of text from position i on, up to the first other character,
// and returns the position after them.
inline size_t append_ascii_run(std::string &out, const wchar_t *text, size_t i, size_t n)
{
    size_t j = i;
    while (j < n && static_cast<uint32_t>(text[j]) < 0x80)
        ++j;
    if (j > i)
    {
        const size_t base = out.size();
        out.resize(base + (j - i));
        for (size_t k = i; k < j; ++k)
            out[base + (k - i)] = static_cast<char>(text[k]);
    }
    return j;
}
} // namespace platform
