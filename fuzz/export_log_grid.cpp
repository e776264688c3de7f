// pvxexport's input framework over a log set: the log grid on the native and a mesh-code grid
// (header, tile extents, box, ground sampling with the extension file's ground tiles), the output
// times with and without guideline, and every record's tiles sampled, with the validity tiles'
// boundary fill, into the maxima. The input's layout is that of orva_fuzz::scratch_log_set.
#include "input_fixtures.h"
#include "support.h"

#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>

#include <vector>

namespace
{
// Grids within the limit may still be 10^10 cells; the target samples the small ones.
constexpr int64_t kMaxSampledCells = 1 << 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring base;
    bool extension = false;
    if (!orva_fuzz::scratch_log_set(data, size, base, extension) || !extension)
        return 0;
    CConvContext context;
    // No elevation data: it answers no-ground everywhere.
    input_test::DemOnlyDatasets datasets;
    for (const bool native : {true, false})
    {
        input_test::LogBinding b(context);
        b.descriptor.native = native;
        if (!native)
            b.descriptor.meshCode.Set(200);
        CLogGrid &grid = b.grid;
        CQrvsLogReader &log = b.log;
        if (grid.OpenLog(ORVA::pathname(base.c_str())) != 0 || grid.ChooseGrid() != 0 || grid.ScanExtents() != 0 ||
            grid.ComputeBox() != 0)
            continue;
        int64_t rows = 0, columns = 0;
        GroundGrid ground;
        if (grid.GridSize(rows, columns) && rows * columns <= kMaxSampledCells)
            (void)grid.SampleGround(datasets, ground, nullptr, !native);

        std::vector<int32_t> times, records;
        (void)SelectTimes(context, log, 0, log.DataHeader().run.startTime, times, records, native, native ? 0 : 1);

        BoundaryMask mask;
        (void)LoadBoundaryMask(mask, log);
        CTileSet tiles(0.005f, mask.Empty() ? nullptr : &mask);
        ValueGrid values;
        MaxGrid maxima;
        maxima.Resize(ground.rows, ground.columns, MaxCell{});
        const int64_t count = log.RecordCount() < 16 ? log.RecordCount() : 16;
        for (int64_t n = 0; n < count; ++n)
        {
            QrvsRecordHeader header;
            if (tiles.Load(log, n, header) != 0)
                break;
            tiles.Sample(ground, values, maxima);
            maxima.Accumulate(int32_t(n), values);
        }
        maxima.Finish();
    }
    return 0;
}
