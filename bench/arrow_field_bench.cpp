// 3-D arrow fields: building a million arrows with heads, without and with the four animation
// phases, and drawing one phase at 320 x 240 on the headless context, in arrows per second.
#include "gl_test_kit.h"
#include "objects/arrow3d_impl.h"
#include "shapes/draping_passes.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace ORVA;

namespace
{
// The field is generated once per benchmark, and gls_arrow3d_impl is what gets timed. The two
// build benchmarks pass the whole field to build() in every iteration, while the drawing one
// builds before its loop and times clearing, drawing and finishing a frame. The rates multiply the
// iterations by kArrows, so the field size and the reported figure follow one constant.
constexpr size_t kArrows = 1000000;

// A million short arrows on a 1000 x 1000 lattice around a point of the globe, each pointing up.
gls_arrow3d_data field()
{
    gls_arrow3d_data d;
    d.range = {0.3, 0.5, 0.302, 0.502};
    const point_3<double> o = detail::sphere_point(d.range.center(), 0);
    d.arrows.reserve(kArrows);
    for (size_t i = 0; i < kArrows; ++i)
    {
        // Remainder and integer quotient give column and row: arrow 234567 stands at column 567,
        // row 234, which is 5670 along x and 2340 along y from o.
        const point_3<double> from{o.x + double(i % 1000) * 10, o.y + double(i / 1000) * 10, o.z};
        // The offset (3, 4, 12) makes each arrow 13 long. The red byte wraps at 256, so arrow 300
        // gets 44.
        d.arrows.push_back({from, {from.x + 3, from.y + 4, from.z + 12}, {uint8_t(i), 128, 200, 255}});
    }
    d.head_radius = 1.5;
    d.head_length = 4;
    return d;
}

void build(benchmark::State &state, bool animate)
{
    gls_arrow3d_data d = field();
    d.animate = animate;
    gls_arrow3d_impl shape;
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.build(nullptr, d));
    state.counters["arrows_per_second"] =
        benchmark::Counter(double(state.iterations() * kArrows), benchmark::Counter::kIsRate);
}
void BM_SetData(benchmark::State &state) { build(state, false); }
void BM_SetDataAnimated(benchmark::State &state) { build(state, true); }
BENCHMARK(BM_SetData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDataAnimated)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DrawPhase(benchmark::State &state)
{
    scene_test::select_software_gl();
    scene_test::gl_window window(320, 240);
    if (!window.ready())
    {
        // SkipWithError only marks the run as failed, so the return is needed to keep the GL calls
        // below from running without a context.
        state.SkipWithError("no context");
        return;
    }
    gls_arrow3d_data d = field();
    gls_arrow3d_impl shape;
    shape.build(nullptr, d);
    detail::view_resources resources;
    resources.set_up();
    const point_3<double> o = detail::sphere_point(d.range.center(), 0);
    detail::draw_context context(&resources, o, false);
    context.pass = 1;
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-6000, 6000, -4500, 4500, 1000, 40000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double n = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    // Dividing by n puts the eye exactly 20000 from the origin whatever the length of o, so the
    // origin lies between the near plane at 1000 and the far plane at 40000.
    gluLookAt(o.x / n * 20000, o.y / n * 20000, o.z / n * 20000, 0, 0, 0, 0, 0, 1);
    detail::tile_overlay_context c;
    c.context = &context;
    c.centre = o;
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shape.draw(c);
        // Waits until GL has carried out the commands; without it an iteration could end with the
        // drawing merely queued.
        glFinish();
    }
    state.counters["arrows_per_second"] =
        benchmark::Counter(double(state.iterations() * kArrows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPhase)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
