// Text and CSV files in every reading encoding: the first byte picks the encoding and, for CSV,
// the separator; the rest is the file.
#include "support.h"

#include <orva/text_file.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int32_t encodings[] = {-2, 0, 65001, 100004, 100000, 100002, 100001, 100003, 1252, 932};
    const int32_t encoding = encodings[data[0] % (sizeof(encodings) / sizeof(encodings[0]))];
    const bool csv = (data[0] & 0x10) != 0;
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".txt");
    const ORVA::pathname name(path.c_str());
    if (csv)
    {
        ORVA::csv_file_reader r((data[0] & 0x20) ? L';' : L',');
        if (!r.open(encoding, name))
            return 0;
        std::vector<ORVA::CStringW> fields;
        while (r.get_fields(fields))
        {
        }
        return 0;
    }
    ORVA::text_file_reader r;
    if (!r.open(encoding, name))
        return 0;
    ORVA::CStringW line;
    while (r.read_line(line))
    {
    }
    if (r.rewind_text())
        while (r.read_token(line, (data[0] & 0x20) != 0))
        {
        }
    return 0;
}
