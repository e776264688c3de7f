// The terrain analysis' unit work: creating and preparing units on rough ground (pit marking and
// local floods), and a pit flood that fills a bowl across nine units, creating them as it goes.
#include "chnet/pit_flood.h"
#include "chnet/terrain_unit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace
{

using ChannelNet::CTerrainUnit;
using ChannelNet::TerrainUid;

class BenchPlane : public ChannelNet::TerrainPlane
{
public:
    explicit BenchPlane(std::function<float(int32_t, int32_t)> ground) : m_ground(std::move(ground)) {}
    void SetUnitParameters(int64_t, CTerrainUnit *) override {}
    void LoadUnitData(int64_t, CTerrainUnit *unit) override
    {
        for (int32_t pos = 0; pos < CTerrainUnit::kCells; ++pos)
        {
            unit->m_glev[pos] = m_ground(unit->CellI(pos), unit->CellJ(pos));
        }
    }

private:
    std::function<float(int32_t, int32_t)> m_ground;
};

// Dimples of a few cells on a gentle slope: many small depressions per unit.
float Rough(int32_t i, int32_t j)
{
    return std::sin(0.9f * static_cast<float>(i)) + std::cos(0.7f * static_cast<float>(j)) -
           0.01f * static_cast<float>(i + j);
}

void BM_CreateAndPrepareUnits(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        BenchPlane plane(Rough);
        for (int ux = 0; ux < n; ++ux)
        {
            for (int uy = 0; uy < n; ++uy)
            {
                benchmark::DoNotOptimize(plane.GetOrCreateUnit(TerrainUid::MakeId(ux, uy)));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CreateAndPrepareUnits)->Arg(1)->Arg(4);

// A bowl around cell (42, 42), in unit (1, 1), with its rim at radius 36 and falling ground beyond.
float Bowl(int32_t i, int32_t j)
{
    const float r = std::hypot(static_cast<float>(i - 42), static_cast<float>(j - 42));
    return r < 36.0f ? 0.01f * r * r + 0.001f * static_cast<float>(i) : 20.0f - (r - 36.0f);
}

void BM_PitFloodAcrossUnits(benchmark::State &state)
{
    for (auto _ : state)
    {
        BenchPlane plane(Bowl);
        CTerrainUnit *centre = plane.GetOrCreateUnit(TerrainUid::MakeId(1, 1));
        centre->VisitCell(TerrainUid::PosOfCell(42, 42), 0.0f);
        ChannelNet::PitFlood flood;
        int32_t counter = 0;
        benchmark::DoNotOptimize(flood.FloodPits(plane, counter));
    }
}
BENCHMARK(BM_PitFloodAcrossUnits);

} // namespace
