// Input vertices per second of cutting a ring to a tile box (the renderer cuts every element this
// way), of the intersection and the union of two overlapping rings, and of the polygon combiner over
// a grid of squares that share edges, at 1,000 and at 100,000 vertices. The clipping engine and the
// combiner compare every pair of edges, so their rate falls as the input grows; trimming stays linear.
#include "orva/geometry/combiner.h"
#include "orva/geometry/lines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <list>

namespace
{

using ORVA::latlon;
using ORVA::latlon_line_t;

// A wavy ring of n vertices, counter-clockwise with east to the right and north up.
latlon_line_t wavy_ring(size_t n, double lat, double lon, double radius)
{
    latlon_line_t ring;
    ring.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = 2 * ORVA::latlon_pi * double(i) / double(n);
        const double r = radius * (1 + 0.05 * std::sin(7 * t));
        ring.emplace_back(lat + r * std::sin(t), lon + r * std::cos(t));
    }
    return ring;
}

void BM_TrimPolygon(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const latlon_line_t ring = wavy_ring(n, 0, 0, 0.6);
    const ORVA::latlon_range tile(-0.5, -0.5, 0.5, 0.5);
    std::vector<ORVA::latlonedge> out;
    for (auto _ : state)
    {
        ring.trim_polygon(tile, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_TrimPolygon)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void combine(benchmark::State &state, bool as_union)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const latlon_line_t a = wavy_ring(n / 2, 0, 0, 1), b = wavy_ring(n - n / 2, 0.5, 0.3, 1);
    std::list<latlon_line_t> out;
    for (auto _ : state)
    {
        if (as_union)
            a.merge_polygon(b, out, ORVA::sign_negative);
        else
            a.clip_polygon(b, out, ORVA::sign_negative);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_ClipPolygon(benchmark::State &state) { combine(state, false); }
void BM_MergePolygon(benchmark::State &state) { combine(state, true); }
BENCHMARK(BM_ClipPolygon)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePolygon)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CombineGrid(benchmark::State &state)
{
    // g by g unit squares of 4 vertices each, every inner edge shared by two of them.
    const size_t g = static_cast<size_t>(std::lround(std::sqrt(double(state.range(0)) / 4)));
    std::vector<latlon_line_t> squares;
    for (size_t i = 0; i < g; ++i)
        for (size_t j = 0; j < g; ++j)
        {
            const double s = double(i) * 1e-3, w = double(j) * 1e-3, d = 1e-3;
            squares.push_back(latlon_line_t{{s, w}, {s + d, w}, {s + d, w + d}, {s, w + d}});
        }
    std::list<latlon_line_t> out;
    for (auto _ : state)
    {
        ORVA::latlon_polygon_combiner combiner;
        for (const latlon_line_t &sq : squares)
            combiner.add(sq);
        combiner.get_result(out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(4 * g * g));
}
BENCHMARK(BM_CombineGrid)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
