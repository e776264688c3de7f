// pvxexport's sampling of one log record onto an output grid: the record's 400 plane tiles (20 by
// 20, 10 m cells) loaded into the tile set, then sampled onto the 5 m mesh-code grid over them,
// plainly and bilinearly; counted as output cells (or tiles) per second.
#include "bench_log_set.h"
#include "input_fixtures.h"

#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// 20 x 20 tiles of 30 x 30 cells, so the log covers 600 x 600 cells, or 6 km a side.
constexpr int kTiles = 20;

// The log of one record, opened and bound to a 5 m mesh-code grid with its ground sampled.
struct Fixture
{
    // Each step runs only while ok holds, so the first failure skips the later calls and leaves ok
    // false for the benchmark to report.
    explicit Fixture(bool interpolate)
        : set(1)
    {
        QrvsRunDescription run;
        run.meshSize = 10;
        run.originLatitude = 35 * 0.017453292519943295;
        run.originLongitude = 139 * 0.017453292519943295;
        run.flags = 0x08;
        uint8_t description[kQrvsRunDescriptionSize];
        run.Encode(description);
        const std::string base = set.base();
        const ORVA::pathname path(std::wstring(base.begin(), base.end()).c_str());
        int error = 0;
        CQrvsLogWriter writer;
        ok = writer.Create(path, description, false, error) && writer.BeginRecord();
        QrvsRecordHeader header;
        header.blocks = kTiles * kTiles;
        ok = ok && writer.WriteRecordHeader(header);
        std::vector<uint8_t> tile(kTileRecordBytes, 0);
        for (int ty = 0; ok && ty < kTiles; ++ty)
            for (int tx = 0; ok && tx < kTiles; ++tx)
            {
                pvx_bytes::PutI32(tile.data(), 30 * tx);
                pvx_bytes::PutI32(tile.data() + 4, 30 * ty);
                pvx_bytes::PutI32(tile.data() + 8, 30 * tx + 30);
                pvx_bytes::PutI32(tile.data() + 12, 30 * ty + 30);
                for (int k = 0; k < 900; ++k)
                {
                    tile[kTileFlagsOffset + k] = 0x10;
                    // Depths cycle through 0 to 0.6, so about one cell in seven is 0, below the
                    // 0.005f given to CTileSet, and the sampling meets dry and wet cells side by
                    // side.
                    pvx_bytes::PutF32(tile.data() + kTileDepthOffset + 4 * k, float(k % 7) * 0.1f);
                    pvx_bytes::PutF32(tile.data() + kTileLevelOffset + 4 * k, 12 + float(k % 7) * 0.1f);
                    // Only the first velocity component is set; the second keeps the buffer's
                    // zero.
                    pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k, 0.5f);
                }
                ok = writer.WriteData(tile.data(), tile.size());
            }
        ok = ok && writer.EndRecord() && writer.Close();
        binding.descriptor.meshCode.Set(200);
        CLogGrid &grid = binding.grid;
        // The order matters: the log is opened, the grid chosen, the extents scanned and the box
        // computed from them. Each call returns 0 on success.
        ok = ok && grid.OpenLog(path) == 0 && grid.ChooseGrid() == 0 && grid.ScanExtents() == 0 &&
             grid.ComputeBox() == 0;
        // Built in memory over the same 600 x 600 cells as the log, with the binding's projection
        // and cell size, and marked loaded by hand since no terrain file is read.
        terrain.projection = binding.projection;
        terrain.cellSize = binding.cellSize;
        terrain.end[0] = terrain.end[1] = 30 * kTiles;
        terrain.values.Resize(30 * kTiles, 30 * kTiles, 10000);
        terrain.loaded = true;
        // The interpolation choice is fixed in the ground grid here, so each mode needs a fixture
        // of its own.
        ok = ok && grid.SampleGround(datasets, ground, &terrain, interpolate) == 0;
    }

    bench::bench_log_set set;
    CConvContext context;
    // Built on the context, which must stay declared above it.
    input_test::LogBinding binding{context};
    input_test::DemOnlyDatasets datasets;
    ProjectTerrain terrain;
    GroundGrid ground;
    bool ok = false;
};

void BM_LoadRecord(benchmark::State &state)
{
    Fixture f(false);
    if (!f.ok)
    {
        state.SkipWithError("no log");
        return;
    }
    // Kept across the iterations, so only the loading is timed.
    CTileSet tiles(0.005f);
    QrvsRecordHeader header;
    for (auto _ : state)
        if (tiles.Load(f.binding.log, 0, header) != 0)
            state.SkipWithError("load failed");
    state.SetItemsProcessed(state.iterations() * kTiles * kTiles);
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMillisecond);

void BM_SampleRecord(benchmark::State &state)
{
    // Writing the log and sampling the ground happen here, ahead of the loop; only the tile
    // sampling is timed.
    Fixture f(state.range(0) != 0);
    CTileSet tiles(0.005f);
    QrvsRecordHeader header;
    if (!f.ok || tiles.Load(f.binding.log, 0, header) != 0)
    {
        state.SkipWithError("no log");
        return;
    }
    ValueGrid values;
    MaxGrid maxima;
    // The maxima take the shape of the sampled ground, whose size follows from the log's extents
    // and is not a constant here.
    maxima.Resize(f.ground.rows, f.ground.columns, MaxCell{});
    for (auto _ : state)
    {
        tiles.Sample(f.ground, values, maxima);
        // Makes the sampled values count as used, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(values.cells.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.ground.CellCount()));
    state.counters["cells"] = double(f.ground.CellCount());
}
BENCHMARK(BM_SampleRecord)->Arg(0)->Arg(1)->ArgName("interpolate")->Unit(benchmark::kMillisecond);
} // namespace
