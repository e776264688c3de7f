// The gzip file stream: a file read through zlib (gzip data or plain bytes) or directly, with
// reads of varied sizes and seeks within and beyond the data. The first byte chooses direct (bit 0)
// and the read size (the other bits).
#include "support.h"

#include <orva/stdio_file.h>

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool direct = (data[0] & 1) != 0;
    const unsigned piece = 1u + (data[0] >> 1) * 37u;
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".gz");
    ORVA::gzip_file file;
    if (!file.open(path.c_str(), L"rb", direct))
        return 0;
    (void)file.is_direct();
    std::vector<unsigned char> buffer(piece);
    int64_t total = 0;
    for (int n; (n = file.read(buffer.data(), piece)) > 0;)
        total += n;
    (void)file.getpos();
    (void)file.get_offset();
    if (file.seek64(total / 2, SEEK_SET))
        (void)file.read(buffer.data(), piece);
    if (file.seek(-1, SEEK_CUR))
        (void)file.read(buffer.data(), 1);
    (void)file.seek64(total + 100, SEEK_SET);
    (void)file.read(buffer.data(), piece);
    (void)file.close();
    return 0;
}
