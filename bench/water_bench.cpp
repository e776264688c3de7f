// The water effect's wave-map update on the headless context: one frame's noise synthesis, the
// wave images and both frame-buffer passes (height map, then normal map), in updates per second.
#include "gl_test_kit.h"
#include "water.h"

#include "effect_parameter.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

using namespace ORVA;
using namespace ORVA::detail;

namespace
{
void BM_WaveMapUpdate(benchmark::State &state)
{
    scene_test::gl_window window(160, 120);
    if (!window.ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    support_log().set_disable_output(true);
    load_gl_extensions(0);
    view_resources resources;
    intrusive_ptr<gleffect_parameter_impl> parameters(new gleffect_parameter_impl);
    intrusive_ptr<water_effect> water(new water_effect);
    if (!water->initialize(*parameters, resources))
    {
        state.SkipWithError("the water effect needs shader objects and frame buffers");
        return;
    }
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    for (auto _ : state)
    {
        window.host().advance(16);
        water->update_wave_maps(context);
        glFinish();
    }
    state.counters["updates/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WaveMapUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
