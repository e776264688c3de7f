// The scanner over outside text, with the formats the readers use: numbers of each width, and
// strings and characters of both widths into bounded targets.
#include "support.h"

#include <platform/text_format.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string narrow = orva_fuzz::narrow_text(data, size);
    const std::wstring wide = orva_fuzz::wide_text(data, size);
    int32_t a = 0;
    uint32_t b = 0;
    int64_t c = 0;
    double d = 0;
    char ns[16];
    wchar_t ws[16];
    char nc[4];
    wchar_t wc[4];
    (void)platform::scan_text(narrow.c_str(), "%ld %lu %I64d %lf %15s %3c", &a, &b, &c, &d, ns, nc);
    (void)platform::scan_text(wide.c_str(), L"%ld,%lf %15s %3c", &a, &d, ws, wc);
    (void)platform::scan_text(wide.c_str(), L"%15S %3C", ns, nc);
    (void)platform::scan_text(narrow.c_str(), "%15S %3C %lu", ws, wc, &b);
    (void)platform::scan_text(narrow.c_str(), "%*s %15[^,],%ld", ns, &a);
    return 0;
}
