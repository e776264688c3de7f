// Simulation log file sets: the index, data and extension files read as a viewer reads them
// (the input's layout is that of orva_fuzz::scratch_log_set).
#include "support.h"

#include <pvx/qrvs_log.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring base;
    bool extension = false;
    if (!orva_fuzz::scratch_log_set(data, size, base, extension))
        return 0;
    CQrvsLogReader reader;
    int error = 0;
    if (!reader.Open(ORVA::pathname(base.c_str()), extension, error))
        return 0;
    (void)reader.DataHeader();
    std::vector<uint8_t> tile(kQrvsTileSize * kQrvsTileSize * 4);
    const int64_t count = reader.RecordCount() < 256 ? reader.RecordCount() : 256;
    for (int64_t n = count - 1; n >= 0; --n)
    {
        QrvsRecordHeader header;
        if (!reader.SeekRecord(n) || !reader.ReadRecordHeader(header))
            continue;
        (void)reader.ReadData(tile.data(), tile.size());
        if (extension)
            (void)reader.ReadExtension(tile.data(), 16);
    }
    return 0;
}
