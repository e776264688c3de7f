// The falling river: a river whose water is also shown on the plane. The area between each pair
// of consecutive cross sections is mapped onto plane cells of the context's block map with a
// weight that says how near a cell lies to the upstream section; every record then writes the
// river's level, depth and velocity into those cells (the block map's UpdateBlocks), from the
// snapshot the river took when the record was counted.
#include "river_log_bytes.h"

#include <pvx/rasterise.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
int32_t FloorCell(double value, double size)
{
    return int32_t(std::floor(value / size));
}

// Whether the cell of the coordinate, with a margin of a cell, is an int32 index.
bool CellIndexable(double value, double size)
{
    return std::fabs(value / size) < double(1 << 30);
}

// The stored ground of one block cell: no tile or an excluded water cell is missing, and the DEM's
// no-data value counts as sea level unless waters are excluded.
float BlockGround(CPvxSimulation &context, int32_t column, int32_t row)
{
    const double value = context.PlaneCellSample(column, row, context.PlaneCellCentre(column, row));
    if (value <= kPvxElevationMissing)
        return float(kPvxElevationMissing);
    if (value == kPvxDemNoData && !context.excludeWaters)
        return 0.0f;
    return float(value);
}
} // namespace

CPvxSimFallingRiver::~CPvxSimFallingRiver() = default;

bool CPvxSimFallingRiver::CreateEngineRiver(CPvxSimulation &context)
{
    if (!CPvxSimRiver::CreateEngineRiver(context))
        return false;
    depthSnapshot.assign(traverses.size(), 0.0f);
    levelSnapshot.assign(traverses.size(), 0.0f);
    velocitySnapshot.assign(traverses.size(), 0.0f);
    return true;
}

bool CPvxSimFallingRiver::ConnectRivers(CPvxAssemblyState &state)
{
    return CPvxBaseSimRiver::ConnectRivers(state) && MapOntoPlane(state.context);
}

bool CPvxSimFallingRiver::MapOntoPlane(CPvxSimulation &context)
{
    const double dx = context.cellSizeX;
    const double dy = context.cellSizeY;
    const Projection::IProjection &projection = *context.projection;
    const size_t count = traverses.size();
    for (size_t i = 0; i + 1 < count; ++i)
    {
        // Engine cells i and i + 1.
        const CPvxTransverseLineInfo &upper = traverses[count - 1 - i].line->m_info;
        const CPvxTransverseLineInfo &lower = traverses[count - 2 - i].line->m_info;
        const PvxPlaneLine quad{projection.ToPlane(upper.left), projection.ToPlane(upper.right),
                                projection.ToPlane(lower.right), projection.ToPlane(lower.left)};
        const CPvxPlaneSegment e1{quad[0], quad[1]};
        const CPvxPlaneSegment e2{quad[3], quad[2]};
        const CPvxPlaneBounds bounds = PlaneBoundsOf(quad);
        // Sections from a project that lie beyond every cell index of the plane take no cells.
        if (!CellIndexable(bounds.minX, dx) || !CellIndexable(bounds.maxX, dx) || !CellIndexable(bounds.minY, dy) ||
            !CellIndexable(bounds.maxY, dy))
            continue;
        const int32_t c0 = FloorCell(bounds.minX, dx) - 1;
        const int32_t c1 = FloorCell(bounds.maxX, dx) + 1;
        const int32_t r0 = FloorCell(bounds.minY, dy) - 1;
        const int32_t r1 = FloorCell(bounds.maxY, dy) + 1;
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
            {
                // Half a cell beyond the centre on both axes: the cell's upper corner.
                const PvxPlanePoint p{(c + 0.5) * dx + dx / 2, (r + 0.5) * dy + dy / 2};
                bool taken = PointInPolygon(quad, p);
                for (size_t edge = 0; edge < 4 && !taken; ++edge)
                    taken = DistanceToSegment({quad[edge], quad[(edge + 1) % 4]}, p) <= 1.0;
                if (!taken)
                    continue;
                const double b = DistanceToSegment(e1, p);
                const double cDistance = DistanceToSegment(e2, p);
                const float weight = b + cDistance > 0 ? float(cDistance / (b + cDistance)) : 1.0f;
                RegisterCell(context, context.riverBlocks, c, r, this, int32_t(i), weight);
                if (!context.IsRunning())
                    return false;
            }
    }
    return true;
}

void CPvxSimFallingRiver::RegisterCell(CPvxSimulation &context, CPvxRiverBlockMap &map, int32_t column, int32_t row,
                                       CPvxSimFallingRiver *simulation, int32_t segment, float weight)
{
    const CPvxRiverBlockMap::Key key = CPvxRiverBlockMap::KeyOf(column, row);
    std::unique_ptr<CPvxRiverBlock> &slot = map.blocks[key];
    if (!slot)
    {
        // Over-aligned: a 32-byte aligned allocation.
        slot = std::make_unique<CPvxRiverBlock>();
        slot->originColumn = 30 * key.first - 1;
        slot->originRow = 30 * key.second - 1;
    }
    CPvxRiverBlock &block = *slot;
    if (!block.groundReady)
    {
        for (int32_t a = 0; a < 1024; ++a)
            block.ground[a] = BlockGround(context, block.originColumn + a % 32, block.originRow + a / 32);
        block.groundReady = true;
    }
    const int32_t index = (row - block.originRow) * 32 + (column - block.originColumn);
    block.registrations.push_back({simulation, segment, weight, index});
}

void CPvxSimFallingRiver::CountLogItems(QrvsRecordHeader &header)
{
    CPvxBaseSimRiver::CountLogItems(header);
    header.riverBlocks += 1;
    // The engine's result getters share one buffer: each array is copied before the next call.
    const size_t n = depthSnapshot.size();
    const auto take = [&](const float *values, std::vector<float> &snapshot) {
        if (values != nullptr)
            std::copy(values, values + n, snapshot.begin());
    };
    take(SkRiver_GetDep(engineRiver), depthSnapshot);
    take(SkRiver_GetWlev(engineRiver), levelSnapshot);
    take(SkRiver_GetU(engineRiver), velocitySnapshot);
}

bool CPvxSimFallingRiver::WriteCellLog(CQrvsLogWriter &writer)
{
    const size_t n = depthSnapshot.size();
    CPvxRiverLogBytes block;
    block.bytes.reserve(12 + 17 * n);
    block.I32(River().m_riverId.value);
    block.I32(int32_t(n));
    block.I32(0);
    for (const std::vector<float> *snapshot : {&depthSnapshot, &levelSnapshot, &velocitySnapshot})
        for (float value : *snapshot)
            block.F32(value);
    const float *discharge = SkRiver_GetQ(engineRiver);
    for (size_t k = 0; k < n; ++k)
        block.F32(discharge != nullptr ? discharge[k] : 0.0f);
    const uint8_t *codes = SkRiver_GetDepthCode(engineRiver);
    for (size_t k = 0; k < n; ++k)
        block.Byte(codes != nullptr ? uint8_t((codes[k] >> 2) & 3) : 0);
    return block.WriteData(writer);
}
