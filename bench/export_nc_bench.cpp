// The netCDF conversion, uncompressed (deflate level 0) and at level 9, in cells per second of
// every output time:
// - packing and writing the per-time variables of a 1000 x 1000 grid at four output times
//   (depth, speed, u, v, then the maxima once), through the writer's export on a reader of fixed
//   values;
// - a whole "nc" export of a simulation log set of 12 records of 1000 wet tiles over a flat
//   elevation data set, both written first: the reader, the ground and tile sampling, the
//   packing and the writing.
#include "log_input_builder.h"

#include <pvx/export_nc.h>
#include <pvx/input_log.h>
#include <pvx/pvxexport_messages.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kCells = 1000;
constexpr double kDegree = 3.14159265358979323846 / 180;

// A folder under /tmp for one benchmark, removed with everything in it.
struct ScratchTree
{
    std::string path;
    // On failure the path stays empty; the users test for that, and the destructor then removes
    // nothing.
    ScratchTree()
    {
        char pattern[] = "/tmp/orva_bench_nc_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~ScratchTree()
    {
        // The overload taking an error code does not throw on a file system error, which matters
        // inside a destructor.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// 1.5" x 2.25" cells from 35.68 N 139.76 E, wet everywhere with depths and velocities that vary
// from cell to cell and from time to time.
class GridInput : public CInputBase
{
public:
    explicit GridInput(CConvContext &context) : CInputBase(context)
    {
        grid.box.south = 35.68 * kDegree;
        grid.box.west = 139.76 * kDegree;
        grid.deltaLatitude = 1.5 / 3600 * kDegree;
        grid.deltaLongitude = 2.25 / 3600 * kDegree;
        grid.meshCode.Set(20);
        groundGrid.Resize(kCells, kCells);
        // Elevations run from 5 to 14.972 and repeat every 9973 cells, a length that does not
        // divide the 1000-cell row, so neighbouring rows differ.
        for (size_t i = 0; i < groundGrid.cells.size(); ++i)
            groundGrid.cells[i].elevation = 5 + 0.001f * float(i % 9973);
        // Four times, matching the factor 4 in the item count of BM_NcPerTimeVariables; change
        // both together.
        outputTimes = {10, 20, 30, 40};
    }
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override
    {
        values.Resize(kCells, kCells);
        for (size_t i = 0; i < values.cells.size(); ++i)
        {
            // Depths run from 0 to 4.99, and each output time shifts the pattern by 13 steps: cell
            // 0 has 0, 0.13, 0.26 and 0.39 at the four times.
            const float d = 0.01f * float((i * 7 + size_t(index) * 13) % 500);
            values.cells[i] =
                ValueCell{d, 5 + d, 0.002f * float(i % 311) - 0.3f, 0.3f - 0.001f * float(i % 617), 255};
        }
        // Each step is folded in here under its own output time, so ReadFinal only has to finish
        // the maxima once all steps are read.
        maxima.Accumulate(outputTimes[size_t(index)], values);
        return 0;
    }
    int32_t ReadFinal(MaxGrid &maxima) override
    {
        maxima.Finish();
        return 0;
    }
};

void BM_NcPerTimeVariables(benchmark::State &state)
{
    static_cast<void>(PvxexportMessages());
    ScratchTree folder;
    if (folder.path.empty())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::wstring out(folder.path.begin(), folder.path.end());
    const std::wstring level = std::to_wstring(state.range(0));
    // The entries point into out and level, which must therefore outlive the loop. The closing
    // null is left out of the count passed on, giving 9 arguments.
    const std::vector<const wchar_t *> argv = {L"pvxexport", L"nc", L"-o",         out.c_str(), L"-n",
                                               L"X",         L"-l", level.c_str(), L"log",      nullptr};
    for (auto _ : state)
    {
        // A new context, reader and writer for each iteration, so every export starts afresh.
        // Their construction is timed too, including the million elevations that GridInput fills.
        CConvContext context;
        GridInput reader(context);
        CExportNC writer(reader, context);
        if (ParseWriterOptions(writer, static_cast<int>(argv.size() - 1), argv.data()) != 0 ||
            writer.Export() != 0)
        {
            state.SkipWithError("export failed");
            break;
        }
        context.Close();
    }
    // Four million cells an iteration, one for each cell and output time; the maxima, written
    // once, are not counted.
    state.SetItemsProcessed(state.iterations() * int64_t(kCells) * kCells * 4);
}
BENCHMARK(BM_NcPerTimeVariables)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

// 40 x 25 tiles make the 1000 blocks of each record, an area of 1200 x 750 cells or 60 x 37.5 km.
constexpr int32_t kTileColumns = 40;
constexpr int32_t kTileRows = 25;
constexpr int kRecords = 12;

// The log set "run" of 50 m cells from 35.68 N 139.76 E and its flat data set, written once.
struct LogFixture
{
    ScratchTree folder;
    bool ok = false;

    LogFixture()
    {
        if (folder.path.empty())
            return;
        // The data set has to enclose the log's area. It starts 0.02 degrees south and west of the
        // origin, and the 37.5 km of rows span about 0.34 degrees, ending near 36.02, inside
        // 36.08.
        log_input_test::write_flat_dataset(folder.path, 35.66, 139.74, 36.08, 140.50, 5);
        uint8_t description[kQrvsRunDescriptionSize] = {};
        QrvsRunDescription run;
        run.meshSize = 50;
        run.logInterval = 600;
        run.startTime = log_input_test::kStart;
        run.originLatitude = 35.68 * kDegree;
        run.originLongitude = 139.76 * kDegree;
        run.flags = 8;
        run.Encode(description);
        CQrvsLogWriter writer;
        int error = 0;
        const std::string base = folder.path + "/run";
        if (!writer.Create(ORVA::pathname(std::wstring(base.begin(), base.end()).c_str()), description, false,
                           error))
            return;
        std::vector<uint8_t> tile(kTileRecordBytes, 0);
        bool written = true;
        for (int r = 0; written && r < kRecords; ++r)
        {
            QrvsRecordHeader header;
            // The step of 600000 is the logInterval of 600 times 1000, so the two must change
            // together; the last record lies 6600000 after the start.
            header.time = log_input_test::kStart + int64_t(r) * 600000;
            // Must equal the number of tiles written by the loops below.
            header.blocks = kTileColumns * kTileRows;
            written = writer.BeginRecord() && writer.WriteRecordHeader(header);
            for (int32_t ty = 0; written && ty < kTileRows; ++ty)
                for (int32_t tx = 0; written && tx < kTileColumns; ++tx)
                {
                    pvx_bytes::PutI32(tile.data(), 30 * tx);
                    pvx_bytes::PutI32(tile.data() + 4, 30 * ty);
                    pvx_bytes::PutI32(tile.data() + 8, 30 * tx + 30);
                    pvx_bytes::PutI32(tile.data() + 12, 30 * ty + 30);
                    for (size_t k = 0; k < kTileCells; ++k)
                    {
                        // Depths run from 0.01 to 0.909. Adding r moves the pattern by one cell a
                        // record, so successive records differ.
                        const float depth =
                            0.01f + 0.001f * static_cast<float>((k + size_t(tx + ty + r)) % 900);
                        pvx_bytes::PutF32(tile.data() + kTileDepthOffset + 4 * k, depth);
                        pvx_bytes::PutF32(tile.data() + kTileLevelOffset + 4 * k, 5 + depth);
                        pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k, 0.3f);
                        pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k + 4, -0.4f);
                    }
                    written = writer.WriteData(tile.data(), tile.size());
                }
            // A record is ended only when all its tiles were written; a failure also stops the
            // outer loop and leaves ok false.
            written = written && writer.EndRecord();
        }
        ok = written && writer.Close();
    }
};

void BM_NcExportLog(benchmark::State &state)
{
    static_cast<void>(PvxexportMessages());
    // Shared by both compression levels: written on the first call, before any timing, and removed
    // at exit.
    static LogFixture fixture;
    if (!fixture.ok)
    {
        state.SkipWithError("no log set");
        return;
    }
    const std::wstring root(fixture.folder.path.begin(), fixture.folder.path.end());
    // The output, the log and the data set all lie under the fixture's folder, so its removal
    // clears the exports as well.
    const std::wstring out = root + L"/out", base = root + L"/run", dataset = root + L"/dataset.def";
    const std::wstring level = std::to_wstring(state.range(0));
    const std::vector<const wchar_t *> argv = {
        L"pvxexport", L"nc", L"-s", dataset.c_str(), L"-o",         out.c_str(),  L"-d",
        L"20",        L"-n", L"X",  L"-l",           level.c_str(), base.c_str(), nullptr};
    int64_t cells = 0;
    for (auto _ : state)
    {
        CConvContext context;
        CInputLog reader(context);
        CExportNC writer(reader, context);
        if (ParseWriterOptions(writer, static_cast<int>(argv.size() - 1), argv.data()) != 0 ||
            writer.Export() != 0)
        {
            state.SkipWithError("export failed");
            break;
        }
        // Counted after the export, because the grid size and the output times come from the log
        // and are known only then.
        cells += int64_t(reader.groundGrid.CellCount()) * int64_t(reader.outputTimes.size());
        context.Close();
    }
    state.SetItemsProcessed(cells);
}
BENCHMARK(BM_NcExportLog)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);
} // namespace
