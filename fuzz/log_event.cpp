// pvxexport's search for the flood event of a log set: the breach definitions of the extension
// file, and per record the tiles read or skipped, the river parts skipped and the breach status
// table read. The input's layout is that of orva_fuzz::scratch_log_set.
#include "support.h"

#include "../flood/export/src/log_event.h"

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
    std::vector<BreachDefinition> definitions;
    (void)ReadBreachDefinitions(reader, definitions);
    std::vector<uint8_t> tile(15316);
    const int64_t count = reader.RecordCount() < 64 ? reader.RecordCount() : 64;
    for (int64_t n = 0; n < count; ++n)
    {
        QrvsRecordHeader header;
        if (!reader.SeekRecord(n) || !reader.ReadRecordHeader(header))
            continue;
        // Odd records read their first tile as the plane search does, even ones skip them all.
        bool placed = true;
        if (n % 2 == 1 && header.blocks > 0)
            placed = reader.ReadData(tile.data(), tile.size()) &&
                     SkipLogData(reader, (uint64_t{header.blocks} - 1) * tile.size());
        else
            placed = SkipLogData(reader, uint64_t{header.blocks} * tile.size());
        if (!placed || SkipRiverParts(reader, header) != 0)
            continue;
        int64_t chosen = -1;
        (void)ChooseBreach(reader, header, static_cast<int32_t>(n % 3) - 1, chosen);
        if (chosen >= 0 && static_cast<uint64_t>(chosen) < definitions.size())
            (void)BreachCaptions(definitions[static_cast<size_t>(chosen)].distance,
                                 definitions[static_cast<size_t>(chosen)].bank);
    }
    return 0;
}
