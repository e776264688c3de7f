// BMP files read row by row (bmp_istream, directly or through zlib, which also takes gzip data)
// and whole (bmp_io). The first byte chooses: bit 0 a direct stream, bit 1 the whole-file reader.
#include "support.h"

#include <orva/bmp_io.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool direct = (data[0] & 1) != 0;
    if ((data[0] & 2) != 0)
    {
        ORVA::xbuffer bytes;
        bytes.append(data + 1, size - 1);
        ORVA::bmp_io bitmap;
        if (bitmap.open(std::move(bytes)))
            (void)bitmap.width();
        return 0;
    }
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".bmp");
    ORVA::bmp_istream stream;
    if (!stream.open(path.c_str(), direct))
        return 0;
    ORVA::xbuffer rows;
    const int height = stream.height();
    (void)stream.read_rows(rows, 0, height);
    (void)stream.read_rows(rows, height - 1, 1);
    (void)stream.read_rows(rows, height / 2, height - height / 2);
    return 0;
}
