// The counted formatter over outside formats (translated resource texts): any format, with fewer
// arguments than it names or of other kinds, never reads past the arguments given.
#include "support.h"

#include <platform/text_format.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Widths and precisions of a million and more only take time (the padding is counted out);
    // they say nothing about the arguments.
    for (size_t i = 1, digits = 0; i < size; ++i)
        if ((digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0) >= 6)
            return 0;
    // The first byte chooses how many of the arguments are passed.
    const size_t count = data[0] % 8;
    const std::string narrow = orva_fuzz::narrow_text(data + 1, size - 1);
    const std::wstring wide = orva_fuzz::wide_text(data + 1, size - 1);
    const platform::format_arg args[] = {5, -7.25, L"wide", "narrow", L'w', 'n', static_cast<const void *>(data),
                                         uint64_t(1) << 40};
    // A width in the format may ask for any length; the whole text is made only when it is small.
    constexpr int kLongest = 1 << 16;
    std::wstring wout;
    std::string nout;
    size_t unmatched = 0;
    if (platform::format_text_counted(static_cast<wchar_t *>(nullptr), 0, wide.c_str(), args, count) < kLongest)
        (void)platform::format_string_counted(wout, wide.c_str(), args, count, &unmatched);
    if (platform::format_text_counted(static_cast<char *>(nullptr), 0, narrow.c_str(), args, count) < kLongest)
        (void)platform::format_string_counted(nout, narrow.c_str(), args, count, &unmatched);
    wchar_t small[8];
    (void)platform::format_text_counted(small, 8, wide.c_str(), args, count);
    return 0;
}
