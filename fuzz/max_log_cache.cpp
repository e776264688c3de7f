// pvxexport's per-log cache of the maximum-log input: the input as the decompressed or gzip
// cache of a log whose data file does not exist, read for grids of 200 and 40 divisions, then
// once more with the interpolate flag set (a header that then refuses the cache).
#include "support.h"

#include <pvx/input_max_log.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".cache");
    for (const bool interpolate : {false, true})
    {
        CConvContext context;
        CInputMaxLog reader(context);
        CInputMaxLog::LogEntry entry;
        entry.path = ORVA::pathname(L"/nonexistent/run");
        entry.cachePath = ORVA::pathname(path.c_str());
        entry.set.grids[0].meshCode.Set(CInputMaxLog::kFineDivisions);
        entry.set.grids[1].meshCode.Set(40);
        entry.interpolate = interpolate;
        (void)reader.ReadCache(entry);
    }
    return 0;
}
