// Simulation log file sets: the index, data and extension files read as a viewer reads them.
// The input begins with the index and data files' lengths (two little-endian 16-bit numbers);
// the index, the data and the extension file (when anything is left) follow.
#include "support.h"

#include <pvx/qrvs_log.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    size_t index_size = data[0] | (data[1] << 8);
    size_t data_size = data[2] | (data[3] << 8);
    const uint8_t *p = data + 4;
    size_t left = size - 4;
    index_size = index_size < left ? index_size : left;
    left -= index_size;
    data_size = data_size < left ? data_size : left;
    left -= data_size;
    orva_fuzz::scratch_named("run.zvqidx", p, index_size);
    orva_fuzz::scratch_named("run.zvqdat", p + index_size, data_size);
    const std::wstring folder = orva_fuzz::scratch_named("run.zvqext", p + index_size + data_size, left);

    CQrvsLogReader reader;
    int error = 0;
    if (!reader.Open(ORVA::pathname((folder + L"run").c_str()), left != 0, error))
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
        if (left != 0)
            (void)reader.ReadExtension(tile.data(), 16);
    }
    return 0;
}
