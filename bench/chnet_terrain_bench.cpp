// The whole terrain analysis through the flat interface: watershed growth with depression
// filling, flow accumulation and the network records, on undulating ground of 140 x 140 cells
// (25 units) that drains to a row of outlets along its lower edge.
#include "SkEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{

constexpr double kDx = 10.0;
constexpr int kCells = 140;

float Ground(int32_t i, int32_t j)
{
    return static_cast<float>(0.3 * j + 0.8 * std::sin(0.21 * i) * std::cos(0.17 * j) +
                              0.05 * std::abs(i - 70));
}

bool GroundData(void *, double x0, double y0, void **dest)
{
    const auto i0 = static_cast<int32_t>(std::lround(x0 / kDx));
    const auto j0 = static_cast<int32_t>(std::lround(y0 / kDx));
    for (int pos = 0; pos < 1024; ++pos)
    {
        const int32_t i = i0 + pos % 32, j = j0 + pos / 32;
        static_cast<float *>(dest[0])[pos] = Ground(i, j);
        static_cast<float *>(dest[1])[pos] = 0.05f;
        static_cast<uint8_t *>(dest[2])[pos] = 1;
        static_cast<float *>(dest[3])[pos] = 1.0f;
        static_cast<uint8_t *>(dest[4])[pos] = i >= 0 && i < kCells && j >= 0 && j < kCells ? 1 : 0;
        static_cast<int32_t *>(dest[5])[pos] = 0;
    }
    return true;
}

void BM_TerrainAnalysis(benchmark::State &state)
{
    for (auto _ : state)
    {
        SkChannelNetTerrainHandle t = SkChannelNetTerrain_Create();
        SkChannelNetTerrain_SetResol(t, kDx);
        SkChannelNetTerrain_SetAnimationMode(t, 0);
        SkChannelNetTerrain_SetMaxCatchmentCellNum(t, 50);
        SkChannelNetTerrain_SetCallbackGetGroundData(t, &GroundData);
        for (int i = 0; i < kCells; i += 7)
        {
            SkChannelNetSim_SetDrain(t, (i + 0.5) * kDx, 0.5 * kDx, 1);
        }
        benchmark::DoNotOptimize(SkChannelNetTerrain_Configurate(t, nullptr));
        SkChannelNetTerrain_Destroy(t);
    }
}
BENCHMARK(BM_TerrainAnalysis)->Unit(benchmark::kMillisecond);

} // namespace
