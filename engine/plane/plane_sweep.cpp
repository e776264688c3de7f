/*
 * Marks cells as swept away at most once and gathers a record of each newly marked cell for
 * printing. MarkSweptAway appends to the block's own list, PrintSweptAwayLog later moves the lists
 * of the blocks into one log and prints it, and ClearSweptAwayLog drops both unprinted.
 */
#include "plane/plane_sweep.h"

#include "plane/plane_sim.h"
#include "plane/plane_unit.h"

#include "draw_log.h"

namespace PlaneTwo
{

void MarkSweptAway(CPlaneTwoSimUnit &unit, std::int32_t k, float depth, float uMean, float vMean)
{
    if (unit.isSlopeUV[k] & kDzoneFlag)
        return;
    unit.isSlopeUV[k] = static_cast<std::uint8_t>(unit.isSlopeUV[k] | kDzoneFlag);
    if (unit.sim && unit.sim->LogsSweptAway())
        unit.sweptAwayRecords.push_back({unit.uid, k, depth, uMean, vMean});
}

void CPlaneTwoSim::SetLogSweptAway(bool on)
{
    m_logSweptAway = on ? 1 : 0;
    if (on && !m_sweptAwayLock)
        m_sweptAwayLock = std::make_unique<std::mutex>();
}

void CPlaneTwoSim::PrintSweptAwayLog()
{
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        m_sweptAwayLog.insert(m_sweptAwayLog.end(), unit->sweptAwayRecords.begin(),
                              unit->sweptAwayRecords.end());
        // Emptied as soon as it is gathered, so that the next call does not print the same records
        // again.
        unit->sweptAwayRecords.clear();
    }
    if (m_logSweptAway)
    {
        const double dx = m_mesh.GetDx();
        const double dy = m_mesh.GetDy();
        for (const SweptAwayRecord &r : m_sweptAwayLog)
        {
            // The lower-left corner of the cell.
            const std::int64_t column = r.k % kUnitSide;
            const std::int64_t row = r.k / kUnitSide;
            // Column 0 is halo, hence the - 1: block index 2, column 1 and dx = 5 give (2 * 30 + 1
            // - 1) * 5 = 300.
            const double x =
                static_cast<double>(static_cast<std::int64_t>(UnitIndexI(r.uid)) * kUnitCells + column - 1) *
                dx;
            const double y =
                static_cast<double>(static_cast<std::int64_t>(UnitIndexJ(r.uid)) * kUnitCells + row - 1) * dy;
            SK_LOG("Set dzoneFlag, t=%lf, x=%lf, y=%lf, depth=%f, uMean=%f, vMean=%f\n", m_currentTime, x, y,
                   static_cast<double>(r.depth), static_cast<double>(r.uMean), static_cast<double>(r.vMean));
        }
    }
    // Emptied with logging off as well, so that records left from before the switch do not turn up
    // later.
    m_sweptAwayLog.clear();
}

void CPlaneTwoSim::ClearSweptAwayLog()
{
    m_sweptAwayLog.clear();
    for (CPlaneTwoSimUnit *unit : m_units)
        unit->sweptAwayRecords.clear();
}

} // namespace PlaneTwo
