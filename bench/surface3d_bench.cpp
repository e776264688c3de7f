// The free 3-D shapes' heavy steps: the per-frame depth sort of a dynamic surface of 100,000
// triangles in 10 parts (triangles per second), and building a 3-D polyline shape of 1,000,000
// vertices as 1,000 plain polylines (vertices per second).
#include "objects/shapes3d_impl.h"

#include <orva/scene/gls_polylines3d.h>
#include <orva/scene/gls_shapes3d.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ORVA;

namespace
{
constexpr int kTriangles = 100000;
constexpr int kPolylines = 1000;
constexpr int kVertices = 1000;

gls_dynsurface3d_data surface_data()
{
    gls_dynsurface3d_data d;
    d.triangles.resize(kTriangles);
    for (int t = 0; t < kTriangles; ++t)
    {
        // A wavy sheet of 1 km cells, so depths are spread and unsorted.
        const float x = float(t % 400) * 10, y = float(t / 400) * 10, z = 50 * std::sin(x * 0.01f + y * 0.013f);
        const float c[3][2] = {{x, y}, {x + 10, y}, {x, y + 10}};
        for (int k = 0; k < 3; ++k)
            d.triangles[t].corner[k] = {c[k][0], c[k][1], z, 0, 0, 1, 200, 200, 255, 128};
    }
    for (int p = 1; p < 10; ++p)
        d.part_starts.push_back(uint64_t(p) * kTriangles / 10);
    return d;
}

void BM_DynamicSurfaceDepthSort(benchmark::State &state)
{
    gls_dynsurface3d s;
    s.create();
    s.set_data(intrusive_ptr<view3d>(), point_3<double>{0, 0, 0}, surface_data());
    auto &impl = *static_cast<gls_dynsurface3d_impl *>(s.impl());
    impl.sort_mode = 1;
    double step = 0;
    for (auto _ : state)
    {
        // The eye moves every frame, so every frame sorts.
        step += 1;
        impl.sort_if_due(point_3<double>{2000 + step, 1500, 3000});
        benchmark::DoNotOptimize(impl.buffer.index_store.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_DynamicSurfaceDepthSort)->Unit(benchmark::kMillisecond);

void BM_Polylines3dBuild(benchmark::State &state)
{
    std::vector<point_3<double>> points(kVertices);
    std::vector<color_4<unsigned char>> colors(kVertices, {255, 128, 0, 255});
    for (int i = 0; i < kVertices; ++i)
        points[i] = {-3900000.0 + i * 3.0, 3300000.0 + i * 2.0, 3700000.0 + i};
    for (auto _ : state)
    {
        gls_polylines3d s;
        s.create();
        s.reserve(kPolylines * kVertices, kPolylines);
        for (int p = 0; p < kPolylines; ++p)
            s.add_polyline(points, colors, (p & 1) != 0);
        benchmark::DoNotOptimize(s.impl());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPolylines * kVertices);
}
BENCHMARK(BM_Polylines3dBuild)->Unit(benchmark::kMillisecond);
} // namespace
