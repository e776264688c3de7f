// One record of a simulation log onto a 1000 x 1000 mesh-code grid of 50 m cells, as the CSV
// conversion does it: loading the record's 1156 tiles, sampling them onto the grid with and
// without bilinear interpolation, folding the values into the maxima, and writing the per-time
// CSV of the million wet cells. Then the cell lists of the demo's log set on 5 m cells.
#include "bench_folder.h"

#include <pvx/export_csv.h>
#include <pvx/input_log.h>
#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>
#include <pvx/qrvs_log.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kCells = 1000;
// Rounded up so the tiles cover the grid: (1000 + 29) / 30 is 34 a side, reaching cell 1020, and
// 34 x 34 gives the 1156 tiles.
constexpr int32_t kTiles = (kCells + 29) / 30;
constexpr double kDegree = 3.14159265358979323846 / 180;

// A reader whose grid is the benchmark's: 1.5" x 2.25" cells from 35.68 N 139.76 E.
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
        outputTimes = {60};
    }
    // The three reads report success and fill nothing. BM_WriteStepCsv samples the tiles into the
    // writer's own grids instead, so no reading enters its figures.
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t, ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadFinal(MaxGrid &) override { return 0; }
};

// Writes a one-record log set, opens it for reading and prepares two ground grids over it. Each
// failure returns early and leaves ok false, which the benchmarks must test before they touch the
// log or the grids.
struct Fixture
{
    // First member, so it is destroyed last, after the destructor body has closed the log and
    // removed the sibling files.
    bench::bench_folder folder{"run.zvqdat"};
    CQrvsLogReader log;
    GroundGrid plain;
    GroundGrid interpolated;
    bool ok = false;

    Fixture()
    {
        if (!folder.ok())
            return;
        // Drops the 7 characters of ".zvqdat", since the writer and the reader take the base path
        // and the set has several files with that base.
        const std::wstring base = folder.wide_file().substr(0, folder.wide_file().size() - 7);
        uint8_t description[kQrvsRunDescriptionSize] = {};
        QrvsRunDescription run;
        run.meshSize = 50;
        run.originLatitude = 35.68 * kDegree;
        run.originLongitude = 139.76 * kDegree;
        run.flags = 8;
        run.Encode(description);
        CQrvsLogWriter writer;
        int error = 0;
        if (!writer.Create(ORVA::pathname(base.c_str()), description, false, error))
            return;
        QrvsRecordHeader header;
        header.blocks = kTiles * kTiles;
        bool written = writer.BeginRecord() && writer.WriteRecordHeader(header);
        // One buffer serves every tile. It starts zeroed, so the bytes not set below stay zero in
        // each record.
        std::vector<uint8_t> tile(kTileRecordBytes, 0);
        for (int32_t ty = 0; written && ty < kTiles; ++ty)
            for (int32_t tx = 0; written && tx < kTiles; ++tx)
            {
                // The tile's first column and row, then its end column and row, in log cells. The
                // end is exclusive: tile 0 covers 0 to 29 and tile 1 starts at 30.
                pvx_bytes::PutI32(tile.data(), 30 * tx);
                pvx_bytes::PutI32(tile.data() + 4, 30 * ty);
                pvx_bytes::PutI32(tile.data() + 8, 30 * tx + 30);
                pvx_bytes::PutI32(tile.data() + 12, 30 * ty + 30);
                for (size_t k = 0; k < kTileCells; ++k)
                {
                    // Depths run from 0.01 to 0.509, all above the 0.005f given to CTileSet, so no
                    // cell is dry. Adding tx and ty shifts the pattern from tile to tile: cell 0
                    // has 0.01 in tile (0, 0) and 0.011 in tile (1, 0).
                    const float depth = 0.01f + 0.001f * static_cast<float>((k + tx + ty) % 500);
                    pvx_bytes::PutF32(tile.data() + kTileDepthOffset + 4 * k, depth);
                    pvx_bytes::PutF32(tile.data() + kTileLevelOffset + 4 * k, 5 + depth);
                    // The two velocity components are interleaved, 8 bytes a cell; 0.3 and -0.4
                    // make a speed of 0.5.
                    pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k, 0.3f);
                    pvx_bytes::PutF32(tile.data() + kTileVelocityOffset + 8 * k + 4, -0.4f);
                }
                written = writer.WriteData(tile.data(), tile.size());
            }
        // The writer has to be closed before the log set is opened for reading below.
        if (!written || !writer.EndRecord() || !writer.Close())
            return;
        if (!log.Open(ORVA::pathname(base.c_str()), false, error))
            return;
        plain.Resize(kCells, kCells);
        interpolated.Resize(kCells, kCells);
        for (int32_t i = 0; i < kCells; ++i)
            for (int32_t j = 0; j < kCells; ++j)
            {
                // Output cell (i, j) maps straight onto log cell (i, j), and its stencil starts at
                // that same cell.
                GroundCell &p = plain.At(i, j);
                p.column = p.stencilColumn = j;
                p.row = p.stencilRow = i;
                p.elevation = 5;
                GroundCell &q = interpolated.At(i, j);
                q = p;
                // The stencil starts one cell back in both directions. In row 0 or column 0 it
                // starts at -1, outside the tiles, so the bilinear run also meets stencils with
                // missing neighbours.
                q.stencilColumn = j - 1;
                q.stencilRow = i - 1;
                q.fx = q.fy = 0.75f;
                q.interpolate = 1;
            }
        ok = true;
    }
    ~Fixture()
    {
        // Closes the log before deleting the index and extension files. They lie beside the data
        // file but are not the one the folder was given, so they are removed by name here.
        const std::string data = folder.file();
        const std::string base = data.substr(0, data.size() - 7);
        log.Close();
        std::remove((base + ".zvqidx").c_str());
        std::remove((base + ".zvqext").c_str());
    }
};

Fixture &TheFixture()
{
    // Built on the first call, by whichever benchmark runs first and ahead of its timed loop, then
    // shared by the rest and destroyed at exit.
    static Fixture fixture;
    return fixture;
}

// The record's tiles, loaded; null (the benchmark skipped) when the log set is not there.
std::unique_ptr<CTileSet> LoadedTiles(benchmark::State &state)
{
    Fixture &f = TheFixture();
    auto tiles = std::make_unique<CTileSet>(0.005f);
    QrvsRecordHeader header;
    // ok is tested first, so Load never runs on a log that failed to open; Load returns 0 on
    // success.
    if (!f.ok || tiles->Load(f.log, 0, header) != 0)
    {
        state.SkipWithError("no log set");
        return nullptr;
    }
    return tiles;
}

void BM_LoadRecord(benchmark::State &state)
{
    Fixture &f = TheFixture();
    if (!f.ok)
    {
        state.SkipWithError("no log set");
        return;
    }
    // Made once outside the loop, so the timing covers loading into an existing tile set and not
    // its construction.
    auto tiles = std::make_unique<CTileSet>(0.005f);
    QrvsRecordHeader header;
    for (auto _ : state)
        if (tiles->Load(f.log, 0, header) != 0)
            state.SkipWithError("load failed");
    state.SetBytesProcessed(state.iterations() * int64_t{kTiles * kTiles} * int64_t{kTileRecordBytes});
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMillisecond);

// Argument: 1 with bilinear interpolation.
void BM_SampleRecord(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const std::unique_ptr<CTileSet> tiles = LoadedTiles(state);
    if (!tiles)
        return;
    const GroundGrid &ground = state.range(0) != 0 ? f.interpolated : f.plain;
    ValueGrid values;
    MaxGrid maxima;
    // Sized before the loop to match the ground grid, which keeps this allocation out of the
    // timing.
    maxima.Resize(kCells, kCells);
    for (auto _ : state)
        tiles->Sample(ground, values, maxima);
    state.SetItemsProcessed(state.iterations() * int64_t{kCells} * kCells);
}
BENCHMARK(BM_SampleRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AccumulateRecord(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const std::unique_ptr<CTileSet> tiles = LoadedTiles(state);
    if (!tiles)
        return;
    ValueGrid values;
    MaxGrid maxima;
    maxima.Resize(kCells, kCells);
    tiles->Sample(f.plain, values, maxima);
    // Advances by 10 before each call, so the first pass is at time 10. The values stay the same
    // throughout; only the time changes.
    int32_t t = 0;
    for (auto _ : state)
        maxima.Accumulate(t += 10, values);
    state.SetItemsProcessed(state.iterations() * int64_t{kCells} * kCells);
}
BENCHMARK(BM_AccumulateRecord)->Unit(benchmark::kMillisecond);

void BM_WriteStepCsv(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const std::unique_ptr<CTileSet> tiles = LoadedTiles(state);
    if (!tiles)
        return;
    // The path must be the one the writer builds: name B from "-n", and 00060 from the reader's
    // single output time of 60.
    bench::bench_folder out("B/B_CSV/B_00060m.CSV");
    CConvContext context;
    GridInput reader(context);
    reader.groundGrid = f.plain;
    CExportCSV writer(reader, context);
    // "B/B_CSV/B_00060m.CSV" is 20 characters long; cutting them leaves the top folder for "-o". A
    // change to that path must change the 20 here and in the cleanup below.
    const std::wstring folder = out.wide_file().substr(0, out.wide_file().size() - 20);
    const wchar_t *argv[] = {L"pvxexport", L"csv", L"-o", folder.c_str(), L"-n", L"B", L"log", nullptr};
    // 7 counts the arguments without the closing null. The last one, "log", is only a placeholder,
    // as GridInput opens nothing.
    if (ParseWriterOptions(writer, 7, argv) != 0)
    {
        state.SkipWithError("prepare failed");
        return;
    }
    writer.Maxima().Resize(kCells, kCells);
    // Fills the writer's grids once; every iteration then writes the same values for time index 0.
    tiles->Sample(f.plain, writer.Values(), writer.Maxima());
    for (auto _ : state)
        if (writer.WriteStepCsv(0) != 0)
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * int64_t{kCells} * kCells);
    context.Close();
    const std::string csv = out.file();
    const std::string top = csv.substr(0, csv.size() - 20);
    std::remove(csv.c_str());
    // rmdir removes only empty folders, so each subfolder comes before its parent, after the CSV
    // itself is gone.
    for (const char *sub : {"B/B_CSV", "B", "KENSAKU/TIME_CSV", "KENSAKU"})
        ::rmdir((top + sub).c_str());
}
BENCHMARK(BM_WriteStepCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// The demo's log set (`make demo`) converted as "pvxexport csv -b -d 200" does it, onto 5 m
// cells: each iteration writes the cell list of the next output time, read outside the timing.
// The bytes per second are those of the files written, to set beside the disk's own rate.
struct DemoConversion
{
    std::string folder;
    // Declared before the reader and the writer, which are both built on it.
    CConvContext context;
    std::unique_ptr<CInputLog> reader;
    std::unique_ptr<CExportCSV> writer;
    // Empty when the conversion is ready; otherwise the reason, which the benchmark passes on as
    // its skip message.
    std::string error;

    DemoConversion()
    {
        const std::string log = std::string(ORVA_DEMO_DIR) + "/logs/valley";
        if (::access((log + ".zvqdat").c_str(), R_OK) != 0)
        {
            error = "no demo log set in " ORVA_DEMO_DIR ": run `make demo` first";
            return;
        }
        // mkdtemp replaces the X characters in place, so this must be a writable array. The folder
        // member is set only after success, which tells the destructor whether there is anything
        // to remove.
        char pattern[] = "/tmp/orva_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
        {
            error = "no scratch folder";
            return;
        }
        folder = pattern;
        reader = std::make_unique<CInputLog>(context);
        writer = std::make_unique<CExportCSV>(*reader, context);
        const std::wstring out(folder.begin(), folder.end());
        const std::string definitionText = ORVA_DEMO_DEFINITION;
        const std::wstring definition(definitionText.begin(), definitionText.end());
        const std::wstring logPath(log.begin(), log.end());
        const wchar_t *argv[] = {L"pvxexport", L"csv", L"-b", L"-o", out.c_str(), L"-s", definition.c_str(),
                                 L"-d", L"200", logPath.c_str(), nullptr};
        // Options are parsed before the log is opened, as in a real run. An empty list of output
        // times is refused because the benchmark takes its step modulo their number.
        if (ParseWriterOptions(*writer, 10, argv) != 0 || reader->Open(false, false) != 0 ||
            reader->outputTimes.empty())
        {
            error = "the demo log set could not be opened";
            return;
        }
        // The ground grid has its size only after Open, so the maxima cannot be sized earlier.
        writer->Maxima().Resize(reader->groundGrid.rows, reader->groundGrid.columns, MaxCell{});
        if (reader->ReadFirst(writer->Values(), writer->Maxima()) != 0)
            error = "the demo log set could not be read";
    }
    ~DemoConversion()
    {
        // Torn down in reverse of construction: the writer refers to the reader, and both refer to
        // the context. The files go last.
        writer.reset();
        reader.reset();
        context.Close();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

void BM_WriteDemoCsvAt5m(benchmark::State &state)
{
    DemoConversion demo;
    if (!demo.error.empty())
    {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    const size_t times = demo.reader->outputTimes.size();
    size_t step = 0;
    int64_t bytes = 0;
    const std::string files = demo.folder + "/valley/valley_CSV/";
    for (auto _ : state)
    {
        state.PauseTiming();
        // Wraps round when there are fewer output times than iterations: with 10 times, the
        // eleventh iteration writes index 0 again.
        const size_t k = step++ % times;
        const bool read = demo.reader->ReadStep(int32_t(k), demo.writer->Values(), demo.writer->Maxima()) == 0;
        state.ResumeTiming();
        if (!read || demo.writer->WriteStepCsv(k) != 0)
        {
            state.SkipWithError("the conversion failed");
            return;
        }
        state.PauseTiming();
        char name[32];
        // Rebuilds the writer's file name to find its size: time 60 gives "valley_00060m.CSV". The
        // longest int still fits the 32 characters.
        std::snprintf(name, sizeof name, "valley_%05dm.CSV", demo.reader->outputTimes[k]);
        std::error_code ignored;
        bytes += int64_t(std::filesystem::file_size(files + name, ignored));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    state.counters["cells"] = double(demo.reader->groundGrid.CellCount());
}
BENCHMARK(BM_WriteDemoCsvAt5m)->Unit(benchmark::kMillisecond)->Iterations(25);
} // namespace
