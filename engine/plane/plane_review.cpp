// The block review after an accepted internal step (before its time levels are swapped), and
// the full halo refresh after cell edits.
#include "plane/plane_sim.h"

#include <algorithm>

namespace PlaneTwo
{

namespace
{

bool AnyOwnCellAbove(const CPlaneTwoSimUnit &unit, float threshold)
{
    for (std::int32_t row = 1; row <= kUnitCells; ++row)
    {
        const float *d = unit.depNext + row * kUnitSide;
        for (std::int32_t col = 1; col <= kUnitCells; ++col)
        {
            if (d[col] > threshold)
                return true;
        }
    }
    return false;
}

bool RowWet(const CPlaneTwoSimUnit &unit, std::int32_t row)
{
    const float *d = unit.depNext + row * kUnitSide;
    for (std::int32_t col = 1; col <= kUnitCells; ++col)
    {
        if (d[col] > unit.depthValidMin)
            return true;
    }
    return false;
}

bool ColumnWet(const CPlaneTwoSimUnit &unit, std::int32_t col)
{
    for (std::int32_t row = 1; row <= kUnitCells; ++row)
    {
        if (unit.depNext[row * kUnitSide + col] > unit.depthValidMin)
            return true;
    }
    return false;
}

} // namespace

void CPlaneTwoSim::ReviewRestUnits()
{
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (unit->state == kComputing && !unit->IsEmpty() && AnyOwnCellAbove(*unit, 0.0f))
            continue;
        if (unit->IsKept())
            continue;
        unit->keepAlive = std::max(unit->keepAlive - 1, 0);
        unit->state = (unit->keepAlive == 0 && unit->Has(kRemovable)) ? kRemovableState : kResting;
    }
}

template <class Visit> void CPlaneTwoSim::ForEachWetEdgeNeighbour(Visit visit)
{
    // Visiting may create blocks (and run the caller's callbacks): walk by index over the blocks
    // present at the start, holding no reference into the containers across a creation.
    const std::size_t count = m_units.size();
    for (std::size_t n = 0; n < count; ++n)
    {
        CPlaneTwoSimUnit *unit = m_units[n];
        if (unit->state != kComputing || unit->IsEmpty())
            continue;
        const bool west = ColumnWet(*unit, 1);
        const bool east = ColumnWet(*unit, kUnitCells);
        const bool south = RowWet(*unit, 1);
        const bool north = RowWet(*unit, kUnitCells);
        const std::int32_t ui = unit->UnitI();
        const std::int32_t uj = unit->UnitJ();
        if (west)
            visit(MakeUnitUid(ui - 1, uj));
        if (east)
            visit(MakeUnitUid(ui + 1, uj));
        if (south)
            visit(MakeUnitUid(ui, uj - 1));
        if (north)
            visit(MakeUnitUid(ui, uj + 1));
    }
}

void CPlaneTwoSim::ReviewGrowUnits()
{
    ForEachWetEdgeNeighbour([this](std::uint64_t uid) { FindOrCreateUnit(uid); });
}

void CPlaneTwoSim::ReviewDropUnits()
{
    std::vector<CPlaneTwoSimUnit *> dropped;
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (!unit->IsKept() && unit->keepAlive == 0 && unit->Has(kRemovable))
            dropped.push_back(unit);
    }
    for (CPlaneTwoSimUnit *unit : dropped)
        RemoveUnit(unit);
}

void CPlaneTwoSim::RefreshAllHalos()
{
    ExchangeHalos(HaloBundleGeometry());
    ExchangeHalos(HaloBundleState());
}

} // namespace PlaneTwo
