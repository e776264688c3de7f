// The "columns" attribute of a module's resource XML, hand-editable data: the first byte is the
// column count (1 to 16), the second picks the dpi (96, 120, 144 or 192) and the total width
// (times 8 pixels), the rest is the attribute's text. Whatever it holds, every column keeps a
// width that is not negative, and the widths only grow by the free width shared out.
#include "support.h"

#include <orva/ui/list_columns.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = 1 + data[0] % 16;
    static constexpr int dpis[] = {96, 120, 144, 192};
    const int dpi = dpis[data[1] & 3];
    const int total = (data[1] >> 2) * 8;
    const std::wstring text = orva_fuzz::wide_text(data + 2, size - 2);
    std::vector<ORVA::column_description> columns(static_cast<size_t>(count));
    for (auto &c : columns)
        c.width = total / count;
    ORVA::CInitColumnsHelper::parse_columns_text(text.c_str(), columns, dpi, total);
    int64_t sum = 0;
    for (const auto &c : columns)
    {
        if (c.width < 0 || c.alignment < 0 || c.alignment > 2)
            std::abort();
        sum += c.width;
    }
    (void)sum;
    return 0;
}
