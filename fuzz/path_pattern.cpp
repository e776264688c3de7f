// Path patterns: the wildcard match and the date-field glob. The input is the pattern, a NUL
// and the text matched.
#include "support.h"

#include <orva/pathname.h>
#include <orva/systime.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const std::wstring pattern = orva_fuzz::wide_text(data, split);
    const std::wstring text = split < size ? orva_fuzz::wide_text(data + split + 1, size - split - 1) : L"";
    (void)ORVA::pathname::match(pattern.c_str(), text.c_str());
    ORVA::dt fields;
    ORVA::glob_nums nums{};
    (void)ORVA::pathname::glob(pattern.c_str(), text.c_str(), fields, &nums);
    return 0;
}
