// Surge data files: the header with its strings and frame times, then the first frames, read as a
// storm surge reads them (a file that is not gzip data is read as it is).
#include "support.h"

#include <pvx/boundary.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".gz");
    ORVA::gzip_file file;
    if (!file.open(path.c_str(), L"rb"))
        return 0;
    CPvxSurgeHeader header;
    std::vector<int64_t> times;
    if (!PvxReadSurgeHeader(file, int64_t(size), header, times))
        return 0;
    (void)PvxSurgeSearchOffsets();
    std::vector<float> frame;
    for (int32_t k = 0; k < header.frames && k < 4; ++k)
        if (!PvxReadSurgeFrame(file, header, frame))
            break;
    return 0;
}
