// The view's window frame on the headless context: a globe of flat test tiles in two panes at
// 320 x 240 from 1000 km, refinement, scene passes and overlay included, in frames per second; and
// one pane's refinement near the ground.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "packaged_fonts.h"
#include "test_tiles.h"
#include "view_test_world.h"

#include <orva/geodata/handler.h>
#include <orva/scene/camera.h>

#include <platform/headless_host.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace ORVA;

namespace
{
// A headless 320 x 240 view over flat test tiles; ready() is false when it could not start.
struct bench_view
{
    explicit bench_view(uint32_t levels = 0)
    {
        scene_test::select_software_gl();
        scene_test::use_packaged_fonts();
        host = std::make_unique<platform::headless_host>();
        window = host->create_window(320, 240);
        datasets = new scene_test::view_datasets;
        for (uint32_t level = 1; level < levels; ++level)
            datasets->dem_dataset()->add_metadata(scene_test::view_datasets::tile_set(level));
        scene_test::install_test_tiles(scene_test::flat_height);
        view = new glview_impl(handlers);
        if (!view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr))
            view = nullptr;
    }
    ~bench_view()
    {
        if (view)
            view->shutdown();
        view = nullptr;
        scene_test::install_test_tiles(nullptr);
    }
    bool ready() const { return bool(view); }
    void place(int pane, const latlon &p, double height)
    {
        camera_pose pose = view->panes[pane].cam().pose;
        pose.position = p;
        pose.radius = 6370000.0 + height;
        view->set_camera_location(pose, false, true, 0, pane, true);
    }

    std::unique_ptr<platform::headless_host> host;
    platform::HWND window = nullptr;
    intrusive_ptr<scene_test::view_datasets> datasets;
    handler_manager handlers;
    intrusive_ptr<glview_impl> view;
};

void BM_WindowFrame(benchmark::State &state)
{
    bench_view b;
    if (!b.ready())
    {
        state.SkipWithError("no view");
        return;
    }
    b.view->fade.state = 0;
    b.view->set_layout(1);
    for (int pane = 0; pane < 2; ++pane)
        b.place(pane, latlon(0.62, 2.44 + 0.1 * pane), 1000000.0);
    b.host->run();
    for (auto _ : state)
        b.view->paint(true);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// One pane's refinement 500 m above the ground, over 15 levels of flat test tiles, without a
// budget: the first pass loads the tiles, the timed ones walk them from the level maps.
void BM_Refinement(benchmark::State &state)
{
    bench_view b(15);
    if (!b.ready())
    {
        state.SkipWithError("no view");
        return;
    }
    view_pane &p = b.view->panes[0];
    b.place(0, latlon(0.62, 2.44), 500.0);
    b.host->run();
    b.view->paint(true);
    for (auto _ : state)
    {
        p.frame_time = systime(int64_t(p.frame_time) + 1);
        detail::time_budget budget{0, 0, 0};
        benchmark::DoNotOptimize(p.refine_roots(p.cam().near_distance, 2, budget, false));
    }
    size_t drawn = 0;
    detail::for_each_drawn(p.level_maps, p.frame_time,
                           [&](uint32_t, const auto &, terrain_tile &) { ++drawn; });
    state.counters["tiles_drawn"] = double(drawn);
}
BENCHMARK(BM_Refinement)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace
