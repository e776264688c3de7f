// The netCDF conversion of a 1000 x 1000 grid, uncompressed (deflate level 0) and at level 9:
// packing and writing the per-time variables of four output times (depth, speed, u, v, then the
// maxima once), through the writer's whole export on a reader of fixed values. Cells per second
// count every cell of every output time.
#include <pvx/export_nc.h>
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
    ScratchTree()
    {
        char pattern[] = "/tmp/orva_bench_nc_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~ScratchTree()
    {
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
        for (size_t i = 0; i < groundGrid.cells.size(); ++i)
            groundGrid.cells[i].elevation = 5 + 0.001f * float(i % 9973);
        outputTimes = {10, 20, 30, 40};
    }
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override
    {
        values.Resize(kCells, kCells);
        for (size_t i = 0; i < values.cells.size(); ++i)
        {
            const float d = 0.01f * float((i * 7 + size_t(index) * 13) % 500);
            values.cells[i] =
                ValueCell{d, 5 + d, 0.002f * float(i % 311) - 0.3f, 0.3f - 0.001f * float(i % 617), 255};
        }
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
    const std::vector<const wchar_t *> argv = {L"pvxexport", L"nc", L"-o",         out.c_str(), L"-n",
                                               L"X",         L"-l", level.c_str(), L"log",      nullptr};
    for (auto _ : state)
    {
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
    state.SetItemsProcessed(state.iterations() * int64_t(kCells) * kCells * 4);
}
BENCHMARK(BM_NcPerTimeVariables)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);
} // namespace
