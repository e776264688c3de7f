// What the river benchmarks share: a started engine, places given in metres about the engine's
// origin, and a falling river's evenly spaced sections.
#pragma once

#include <pvx/projection.h>
#include <pvx/river.h>
#include <pvx/simulation.h>

#include <memory>

namespace bench_support
{
// Gives the simulation its draw list and engine and sets it running; false when the engine
// cannot be made, which the benchmark reports instead of measuring nothing.
inline bool start_river_engine(CPvxSimulation &context)
{
    context.drawList = std::make_unique<CPvxDrawList>(*context.projection, nullptr);
    if (!context.CreateEngine())
        return false;
    context.SetRunning(true);
    return true;
}

// Latitude and longitude of a point given in metres east and north of the engine's origin.
class plane_offsets
{
public:
    explicit plane_offsets(const Projection::IProjection &plane) : m_plane(plane), m_base(plane.ToPlane(plane.Origin()))
    {
    }
    ORVA::latlon operator()(double x, double y) const { return m_plane.ToLatLon({m_base.x + x, m_base.y + y}); }

private:
    const Projection::IProjection &m_plane;
    Projection::PlanePoint m_base;
};

// `count` sections `spacing` metres apart along the x axis, each reaching `halfWidth` either side;
// the channel has banks 3 m high that slope over `bankRun` metres down to a bottom `bottomWidth`
// wide, and the bed falls 1 m a kilometre.
inline void add_sections(CPvxFallingRiver &river, const plane_offsets &at, int count, double spacing, double halfWidth,
                         double bankRun, double bottomWidth)
{
    const auto point = [](double x, double y, int32_t type) {
        CPvxProfilePoint p;
        p.x = x;
        p.y = y;
        p.type = type;
        return p;
    };
    for (int k = 0; k < count; ++k)
    {
        CPvxTransverseLineInfo info;
        info.id = L"t";
        info.distance = spacing * k;
        info.left = at(info.distance, -halfWidth);
        info.right = at(info.distance, halfWidth);
        CPvxTransverseLinePtr line(new CPvxTransverseLine(info));
        const double bed = 0.001 * info.distance;
        line->m_profile = {point(0, bed + 3, 1), point(bankRun, bed, 0), point(bankRun + bottomWidth, bed, 0),
                           point(2 * bankRun + bottomWidth, bed + 3, 2)};
        river.m_transverseLines.value.push_back(line);
    }
}
} // namespace bench_support
