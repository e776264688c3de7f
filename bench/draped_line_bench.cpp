// Draped polylines: one tile's geometry of a 1,000-point line over a tile of 65 x 65 samples (an
// elevation tile has an odd count), with and without great circles (vertices per second), and the
// rebuild of 1,000 cached polylines for one tile (shapes per second).
#include "bench_surface.h"
#include "shapes/polyline_impl.h"

#include <orva/geodata/dem_data.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace ORVA;

namespace
{
const latlon_range kTile{0.6, 2.4, 0.61, 2.41};

intrusive_ptr<surface_elevation> make_surface()
{
    return bench_support::make_surface(kTile, "draped_line_bench");
}

// A wandering line of n points over the tile (a few leave it and come back).
latlon_line_t wandering_line(size_t n)
{
    latlon_line_t line;
    for (size_t k = 0; k < n; ++k)
    {
        const double t = double(k) / double(n);
        line.push_back({kTile.south + kTile.height() * (0.5 + 0.55 * std::sin(17 * t)),
                        kTile.west + kTile.width() * (0.5 + 0.45 * std::sin(5 * t + 0.3))});
    }
    return line;
}

void one_line(benchmark::State &state, bool great_circle)
{
    const auto surface = make_surface();
    gls_polyline_impl line(glshape_impl::flag_byte(true, 0));
    line.great_circle = great_circle;
    line.points = wandering_line(1000);
    line.update_geometry();
    detail::tile_overlay_slot slot;
    detail::tile_overlay_context c = bench_support::tile_context(surface, kTile, slot);
    uint64_t vertices = 0;
    for (auto _ : state)
    {
        static_primitive_buffer_vf buffer;
        line.build(c, buffer);
        vertices += buffer.vertex_count();
        benchmark::DoNotOptimize(buffer.vertex_store.data());
    }
    state.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
}

void BM_OneLineGreatCircle(benchmark::State &state)
{
    one_line(state, true);
}
void BM_OneLinePlain(benchmark::State &state)
{
    one_line(state, false);
}

void BM_RebuildCachedLines(benchmark::State &state)
{
    const auto surface = make_surface();
    std::vector<std::unique_ptr<gls_polyline_impl>> lines;
    for (int k = 0; k < 1000; ++k)
    {
        auto line = std::make_unique<gls_polyline_impl>(glshape_impl::flag_byte(true, 0));
        const double lat = kTile.south + kTile.height() * (k % 40) / 40.0, lon = kTile.west + kTile.width() * (k / 40) / 25.0;
        const latlon p[3] = {{lat, lon}, {lat + 0.0002, lon + 0.0003}, {lat + 0.0001, lon + 0.0006}};
        line->points.assign(p, p + 3);
        line->update_geometry();
        lines.push_back(std::move(line));
    }
    for (auto _ : state)
    {
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context c = bench_support::tile_context(surface, kTile, slot);
        for (auto &line : lines)
            line->build_tile_overlay(c);
        benchmark::DoNotOptimize(slot.entries.data());
    }
    state.counters["shapes"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_OneLineGreatCircle);
BENCHMARK(BM_OneLinePlain);
BENCHMARK(BM_RebuildCachedLines);
