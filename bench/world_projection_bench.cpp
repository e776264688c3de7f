// Vertices per second through the world map projections, as the overview map draws every vertex
// of the world: the forward and the inverse of a closed-form projection (Lambert conformal conic),
// of the Newton-iterated ones (Mollweide, Eckert IV) and of Goode's homolosine, over a grid of
// positions covering the sphere.
#include "orva/geometry/world_projections.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using ORVA::angle_2;
using ORVA::latlon;
using ORVA::point_2;

constexpr double kDeg = 0.017453292519943295;

std::vector<latlon> grid()
{
    std::vector<latlon> points;
    for (double lat = -89.5; lat < 90; lat += 1)
        for (double lon = -179.5; lon < 180; lon += 1)
            points.emplace_back(lat * kDeg, lon * kDeg);
    return points;
}

const ORVA::proj_lambert_conic kConic(1000, 1000, angle_2<double>{45 * kDeg}, angle_2<double>{29 * kDeg},
                                      angle_2<double>{37 * kDeg}, angle_2<double>{0});
const ORVA::proj_mollweide kMollweide(1000, 500, angle_2<double>{0.3});
const ORVA::proj_eckert_iv kEckertIV(1000, 500, angle_2<double>{0});
const ORVA::proj_goode kGoode(1000, 500);

const ORVA::proj_map &projection(int64_t which)
{
    switch (which)
    {
    case 0:
        return kConic;
    case 1:
        return kMollweide;
    case 2:
        return kEckertIV;
    default:
        return kGoode;
    }
}

void BM_Forward(benchmark::State &state)
{
    const std::vector<latlon> points = grid();
    const ORVA::proj_map &map = projection(state.range(0));
    point_2<double> xy;
    for (auto _ : state)
    {
        for (const latlon &p : points)
        {
            benchmark::DoNotOptimize(map.bl2xy(p, xy));
            benchmark::DoNotOptimize(xy);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_Inverse(benchmark::State &state)
{
    const ORVA::proj_map &map = projection(state.range(0));
    std::vector<point_2<double>> plane;
    for (const latlon &p : grid())
    {
        point_2<double> xy;
        if (map.bl2xy(p, xy))
            plane.push_back(xy);
    }
    latlon p;
    for (auto _ : state)
    {
        for (const point_2<double> &xy : plane)
        {
            benchmark::DoNotOptimize(map.xy2bl(xy, p));
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plane.size()));
}

// 0 conic, 1 Mollweide, 2 Eckert IV, 3 Goode.
BENCHMARK(BM_Forward)->DenseRange(0, 3);
BENCHMARK(BM_Inverse)->DenseRange(0, 3);

} // namespace
