// The compound shape's build of one tile: 10,000 mixed items (20-point lines, polygons with one
// hole, texts and icons, a quarter each) over an elevation tile of 65 x 65 samples, with the items
// draped (altitude mode 0) and clamped (mode 1); reported as items per second.
#include "bench_surface.h"
#include "shapes/compound_impl.h"

#include <orva/geodata/dem_data.h>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace ORVA;

namespace
{
// One compound is filled before timing starts, and each iteration then builds the same tile from
// it into a new slot. The compound is created, filled and finished in that order before its
// implementation is asked for the overlay. Both registrations share all of this and differ only in
// the altitude mode given to every item.
const latlon_range kTile{0.6, 2.4, 0.61, 2.41};
// Keep this a multiple of four: fill() adds four items for each of kItems / 4 steps, so 10000
// gives 2500 of each kind, and the reported rate assumes exactly kItems.
constexpr int kItems = 10000;

intrusive_ptr<surface_elevation> make_surface()
{
    return bench_support::make_surface(kTile, "compound_build_bench");
}

// A point of the tile from two fractions.
latlon at(double u, double v)
{
    return {kTile.south + kTile.height() * u, kTile.west + kTile.width() * v};
}

void fill(gls_compound &c, int mode, const image_buffer &picture)
{
    // Only the addresses matter, as distinct identities. Being static, they stay valid after
    // fill() returns, and the four items of one step share one.
    static int idents[kItems / 4];
    for (int k = 0; k < kItems / 4; ++k)
    {
        // Fractional parts of irrational multiples scatter the items without a regular grid. For k
        // = 2 they are about 0.236 and 0.828, giving u = 0.262 and v = 0.796. The 0.05 margin
        // keeps whole items inside the tile: a line reaches at most 0.019 beyond v.
        const double u = 0.05 + 0.9 * std::fmod(k * 0.6180339887, 1.0), v = 0.05 + 0.9 * std::fmod(k * 0.4142135624, 1.0);
        const void *ident = &idents[k];
        latlon_line_t line;
        for (int i = 0; i < 20; ++i)
            line.push_back(at(u + 0.002 * std::sin(i * 0.7), v + 0.001 * i));
        __gls_compound_line_style ls{};
        ls.line = {0, 2, {255, 0, 0, 255}};
        ls.altitude_mode = mode;
        ls.ident = ident;
        ls.visible = true;
        ls.great_circle = 2;
        c.add_polyline(line, ls);

        // A fraction of the tile: the square is 0.008 wide, about half of one of the 64 elevation
        // cells across.
        const double r = 0.004;
        const latlon_line_t outer{at(u - r, v - r), at(u - r, v + r), at(u + r, v + r), at(u + r, v - r)};
        const std::list<latlon_line_t> holes{{at(u - r / 2, v - r / 2), at(u - r / 2, v + r / 2), at(u + r / 2, v)}};
        __gls_compound_fill_style fs{};
        fs.line = {0, 1, {255, 255, 255, 255}};
        fs.fill = {0, 0, {0, 0, 255, 128}};
        fs.altitude_mode = mode;
        fs.ident = ident;
        fs.visible = fs.outline = fs.filled = true;
        c.add_polygon(outer, holes, fs);

        __gls_compound_text_style ts{};
        ts.altitude_mode = mode;
        ts.color = {255, 255, 255, 255};
        ts.font = 2;
        ts.ident = ident;
        ts.visible = true;
        c.add_text(latlonalt(at(u, v), 0), L"label", ts);

        __gls_compound_icon_style is{};
        is.altitude_mode = mode;
        is.color = {255, 255, 255, 255};
        is.scale_x = is.scale_y = 1;
        is.ident = ident;
        is.visible = is.hittable = true;
        c.add_icon(latlonalt(at(u, v), 0), {0, 0}, picture, is);
    }
    c.finish(intrusive_ptr<view3d>(), true);
}

void build_tile(benchmark::State &state, int mode)
{
    const auto surface = make_surface();
    // Declared before the compound and so destroyed after it, which keeps the picture alive as
    // long as the icons that were given it.
    image_buffer picture;
    picture.create32({16, 16});
    gls_compound c;
    c.create();
    fill(c, mode, picture);
    for (auto _ : state)
    {
        // A new slot per iteration keeps entries from piling up across passes; its setup and
        // release are therefore timed too.
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context t = bench_support::tile_context(surface, kTile, slot);
        c.impl()->build_tile_overlay(t);
        benchmark::DoNotOptimize(slot.entries.data());
    }
    state.counters["items"] = benchmark::Counter(double(kItems) * double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(build_tile, draped, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build_tile, clamped, 1)->Unit(benchmark::kMillisecond);
