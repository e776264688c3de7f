// The panes of a headless view over the test tiles (9 x 9 samples, made on request): a window
// frame of a two-pane globe view at 320 x 240 from 1000 km; the refinement of one pane from 500 m
// above the ground of a 15-level source with no time budget, its tiles cached after the first
// pass; one pick at the viewport centre.
#include "glview_impl.h"
#include "gl_test_kit.h"
#include "packaged_fonts.h"
#include "test_tiles.h"
#include "view_test_world.h"

#include <orva/geodata/handler.h>
#include <orva/scene/view_geometry.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace ORVA;

constexpr double kPi = 3.141592653589793;

// A ready view on a headless window, its elevation dataset with metadata for all 15 levels.
struct bench_view
{
    explicit bench_view(int width, int height)
    {
        scene_test::select_software_gl();
        scene_test::use_packaged_fonts();
        host = std::make_unique<platform::headless_host>();
        window = host->create_window(width, height);
        datasets = new scene_test::view_datasets;
        for (uint32_t level = 1; level < 14; ++level)
            datasets->dem_dataset()->add_metadata(scene_test::view_datasets::tile_set(level));
        scene_test::install_test_tiles(scene_test::flat_height);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ready = view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr);
        if (ready)
        {
            view->fade.state = 0;
            host->run();
        }
    }
    ~bench_view()
    {
        if (view)
            view->shutdown();
        view = nullptr;
        datasets = nullptr;
        scene_test::install_test_tiles(nullptr);
        host.reset();
    }
    // Pane p's camera the distance above (35, 139) degrees, looking down.
    void look_down(int pane, double distance)
    {
        camera_place place;
        place.latitude = 35 * kPi / 180;
        place.longitude = 139 * kPi / 180;
        place.angle_1 = kPi / 2;
        place.distance = distance;
        view->set_camera_pose(place, false, false, pane);
    }
    void paint() { host->send(window, platform::WM_PAINT, 0, 0); }

    handler_manager handlers;
    std::unique_ptr<platform::headless_host> host;
    platform::HWND window = nullptr;
    intrusive_ptr<scene_test::view_datasets> datasets;
    intrusive_ptr<glview_impl> view;
    bool ready = false;
};

void BM_WindowFrameTwoPanes(benchmark::State &state)
{
    bench_view b(320, 240);
    if (!b.ready || !b.view->set_layout(1))
    {
        state.SkipWithError("no view");
        return;
    }
    b.look_down(0, 1000000);
    b.look_down(1, 1000000);
    b.paint();
    for (auto _ : state)
        b.paint();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrameTwoPanes)->Unit(benchmark::kMillisecond);

void BM_RefineFrom500m(benchmark::State &state)
{
    bench_view b(320, 240);
    if (!b.ready)
    {
        state.SkipWithError("no view");
        return;
    }
    b.look_down(0, 500);
    b.paint();
    view_pane &p = b.view->panes[0];
    size_t drawn = 0;
    for (auto _ : state)
    {
        p.frame_time = systime(int64_t(p.frame_time) + 1);
        detail::time_budget budget{0, 0, 0};
        benchmark::DoNotOptimize(p.refine_roots(p.cam().near_distance, 2, budget, false));
    }
    detail::for_each_drawn(p.level_maps, p.frame_time,
                           [&](uint32_t, const detail::tile_key &, const terrain_tile &) { ++drawn; });
    state.counters["drawn tiles"] = double(drawn);
}
BENCHMARK(BM_RefineFrom500m)->Unit(benchmark::kMicrosecond);

void BM_PickAtTheCentre(benchmark::State &state)
{
    bench_view b(320, 240);
    if (!b.ready)
    {
        state.SkipWithError("no view");
        return;
    }
    b.look_down(0, 1000000);
    b.paint();
    pick_request request;
    request.x = 160;
    request.y = 119;
    double distance = 0;
    pick_hit record;
    request.distance = &distance;
    request.record = &record;
    if (!b.view->pick(request))
    {
        state.SkipWithError("the centre ray misses");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b.view->pick(request));
}
BENCHMARK(BM_PickAtTheCentre)->Unit(benchmark::kMicrosecond);
} // namespace
