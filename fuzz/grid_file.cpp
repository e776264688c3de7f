// Grid data files of the flood programs (mesh values and paddy field dams), read as the mesh reads
// them, then keyed as the terrain cache keys them. The first byte picks the kind; the grid's
// rectangle is the one the file's header names, so the checks after the header are reached.
#include "support.h"

#include <pvx/grid_file.h>

#include <algorithm>
#include <cstring>

namespace
{
struct counting_updater : CCacheUpdater
{
    size_t bytes = 0;
    void Update(const void *, size_t n) override { bytes += n; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t identifier = (data[0] & 1) != 0 ? CPvxFloatGrid::kPaddyDamIdentifier : CPvxFloatGrid::kMeshIdentifier;
    int32_t header[3] = {};
    std::memcpy(header, data + 1, std::min(sizeof header, size - 1));
    const int32_t first[2] = {0, 0};
    const int32_t end[2] = {header[1], header[2]};
    const std::wstring path = orva_fuzz::scratch_file_wide(data + 1, size - 1, ".dat");
    ORVA::stdio_file_ex file;
    if (!file.open(ORVA::pathname(path.c_str()), L"rb", false))
        return 0;
    CPvxFloatGridPtr grid(new CPvxFloatGrid(first, end, 5.0, 5.0));
    if (grid->Load(file, identifier))
    {
        counting_updater key;
        grid->WriteCacheKey(key);
    }
    return 0;
}
