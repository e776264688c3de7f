// The block review after an accepted internal step (before its time levels are swapped), and
// the full halo refresh after cell edits. What the review reads of the blocks' next depths is
// scanned in parallel first (the step does it in its check pass); only the walk that rests,
// wakes, creates and drops blocks runs on the calling thread, in block order.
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

// What the review reads of a block's next depths.
enum ReviewScan : std::uint8_t
{
    kScanHolds = 0x01, // some own cell above 0 (computing blocks only)
    kScanWest = 0x02,  // an own edge line above the validity depth
    kScanEast = 0x04,
    kScanSouth = 0x08,
    kScanNorth = 0x10,
};

} // namespace

std::uint8_t CPlaneTwoSim::ScanForReview(const CPlaneTwoSimUnit &unit)
{
    // Every edge line is scanned whatever the block's state: growth may wake a resting block
    // before the walk reaches it, and then reads its edges as they are.
    if (unit.IsEmpty())
        return 0;
    std::uint8_t scan = 0;
    if (unit.state == kComputing && AnyOwnCellAbove(unit, 0.0f))
        scan |= kScanHolds;
    if (ColumnWet(unit, 1))
        scan |= kScanWest;
    if (ColumnWet(unit, kUnitCells))
        scan |= kScanEast;
    if (RowWet(unit, 1))
        scan |= kScanSouth;
    if (RowWet(unit, kUnitCells))
        scan |= kScanNorth;
    return scan;
}

void CPlaneTwoSim::ScanBlocksForReview()
{
    m_reviewScans.resize(m_units.size());
    RunPass([this](CPlaneTwoSimUnit &unit, std::size_t n) { m_reviewScans[n] = ScanForReview(unit); });
    m_reviewScanned = 1;
}

void CPlaneTwoSim::ReviewRestUnits()
{
    ScanBlocksForReview();
    RestUnits();
}

void CPlaneTwoSim::RestUnits()
{
    // Each block's rest reads and writes its own header only: on a large plane each member rests
    // the blocks its passes have just had in its cache, where this thread alone waited for every
    // block's lines in turn.
    RunWalk(
        [this](CPlaneTwoSimUnit &unit, std::size_t n, std::size_t)
        {
            if (unit.state == kComputing && !unit.IsEmpty() && (m_reviewScans[n] & kScanHolds))
                return;
            if (unit.IsKept())
                return;
            unit.keepAlive = std::max(unit.keepAlive - 1, 0);
            unit.state = (unit.keepAlive == 0 && unit.Has(kRemovable)) ? kRemovableState : kResting;
        });
}

template <class Visit> void CPlaneTwoSim::ForEachWetEdgeNeighbour(Visit visit)
{
    // Visiting may create blocks (and run the caller's callbacks): walk by index over the blocks
    // present at the start, holding no reference into the containers across a creation.
    const std::size_t count = m_units.size();
    for (std::size_t n = 0; n < count; ++n)
    {
        // A block without a wet edge visits nothing, whatever its state: its header stays unread;
        // so does one whose visits would change nothing (GrowUnits).
        const std::uint8_t scan = m_reviewScans[n];
        if ((scan & (kScanWest | kScanEast | kScanSouth | kScanNorth)) == 0 ||
            (n < m_edgesSettled.size() && m_edgesSettled[n]))
            continue;
        FetchAhead(n);
        CPlaneTwoSimUnit *unit = m_units[n];
        if (unit->state != kComputing || unit->IsEmpty())
            continue;
        const bool west = (scan & kScanWest) != 0;
        const bool east = (scan & kScanEast) != 0;
        const bool south = (scan & kScanSouth) != 0;
        const bool north = (scan & kScanNorth) != 0;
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
    ScanBlocksForReview();
    GrowUnits();
}

void CPlaneTwoSim::MarkBeforeGrowth()
{
    // Growth makes the blocks beyond wet edges and touches them (computing, a full keep-alive
    // count), and nothing in it undoes either, nor clears a block's Kept flag or sets its
    // Removable one. So a block whose every wet edge has a touched computing block beyond it
    // visits nothing that changes, whatever its own state and whatever the visits before it do,
    // and a block that cannot be dropped before growth cannot after it. The members mark both
    // from their own blocks' headers and links, and the walks on this thread leave the headers of
    // those blocks unread.
    m_edgesSettled.resize(m_units.size());
    m_mayDrop.resize(m_units.size());
    RunWalk(
        [this](CPlaneTwoSimUnit &unit, std::size_t n, std::size_t)
        {
            const std::uint8_t scan = m_reviewScans[n];
            const auto settled = [scan](std::uint8_t edge, const CPlaneTwoSimUnit *beyond)
            {
                return (scan & edge) == 0 ||
                       (beyond && beyond->state == kComputing && beyond->keepAlive == kKeepAliveTouched);
            };
            m_edgesSettled[n] = settled(kScanWest, unit.west) && settled(kScanEast, unit.east) &&
                                settled(kScanSouth, unit.south) && settled(kScanNorth, unit.north);
            m_mayDrop[n] = !unit.IsKept() && unit.keepAlive == 0 && unit.Has(kRemovable);
        });
}

void CPlaneTwoSim::GrowUnits()
{
    ForEachWetEdgeNeighbour([this](std::uint64_t uid) { FindOrCreateUnit(uid); });
    m_edgesSettled.clear();
    m_reviewScanned = 0;
}

void CPlaneTwoSim::ReviewDropUnits()
{
    // Blocks made by growth, beyond the marks, are looked at.
    std::vector<CPlaneTwoSimUnit *> dropped;
    for (std::size_t n = 0; n < m_units.size(); ++n)
    {
        if (n < m_mayDrop.size() && !m_mayDrop[n])
            continue;
        FetchAhead(n);
        CPlaneTwoSimUnit *unit = m_units[n];
        if (!unit->IsKept() && unit->keepAlive == 0 && unit->Has(kRemovable))
            dropped.push_back(unit);
    }
    m_mayDrop.clear();
    for (CPlaneTwoSimUnit *unit : dropped)
        RemoveUnit(unit);
}

void CPlaneTwoSim::RefreshAllHalos()
{
    ExchangeHalos(HaloBundleGeometry());
    ExchangeHalos(HaloBundleState());
}

} // namespace PlaneTwo
