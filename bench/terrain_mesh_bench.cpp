// Elevation tiles meshed per second by each of the four builders (textured, lit textured,
// coloured, lit coloured) on 65 x 65 and 257 x 257 sample tiles of a level-14 tile with rolling
// heights, with the vertices per second; and the points per second of the segment sampling over
// random segments of a 257 x 257 tile.
#include "terrain_fixture.h"

#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
using namespace ORVA;

double rolling(int r, int c)
{
    return std::round(400 + 300 * std::sin(r * 0.07) * std::cos(c * 0.05) + 5 * ((r * 31 + c * 17) % 11));
}

void BM_BuildMesh(benchmark::State &state)
{
    const int samples = int(state.range(0));
    const int mode = int(state.range(1));
    detail::view_resources resources;
    auto dem = terrain_test::make_dem(samples, samples, rolling);
    auto surface = terrain_test::make_surface(dem, mode);
    for (auto _ : state)
    {
        surface->built = false;
        benchmark::DoNotOptimize(surface->build(resources));
    }
    const double vertices = double(surface->mesh->vertex_count());
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices/s"] =
        benchmark::Counter(vertices * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SampleLine(benchmark::State &state)
{
    auto dem = terrain_test::make_dem(257, 257, rolling);
    auto surface = terrain_test::make_surface(dem, 0);
    const dem_header h = dem->cheader();
    std::mt19937 random(86);
    std::uniform_real_distribution<double> lat(h.south, h.north), lon(h.west, h.east);
    std::vector<latlon> ends(512);
    for (latlon &p : ends)
        p = latlon(lat(random), lon(random));
    latlonalt_line_t out;
    size_t points = 0, i = 0;
    for (auto _ : state)
    {
        const latlon &a = ends[i % ends.size()], &b = ends[(i + 1) % ends.size()];
        ++i;
        surface->sample_line(&a, &b, out, 0);
        points += out.size();
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
} // namespace

// Modes 0 textured, 1 lit textured, 3 coloured, 4 lit coloured.
BENCHMARK(BM_BuildMesh)
    ->ArgNames({"samples", "mode"})
    ->ArgsProduct({{65, 257}, {0, 1, 3, 4}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleLine);
