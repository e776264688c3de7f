/*
 * Imposes inflows, closed ends, outlets and confluences on the cells around one river cell.
 * Configurate looks up those cells and must come before Apply, which works in three phases: 0
 * mainly sets the current state, 1 the new areas or depths, 2 mainly the new discharges and
 * velocities. Phase 0 also stores the critical state and the chosen case that later phases rely
 * on, so the phases have to run in order.
 */
#include "river_bcond.h"

#include "river_one_sim.h"
#include "river_traverse.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
using State = CRiverOneSimUnit::State;

// The critical state is recomputed only when the discharge moved by more than this, relative.
constexpr float kRecompute = 1e-4f;
constexpr float kSlopeMin = 1e-5f;
} // namespace

void CBCond::Init(int index, int cell, float alpha, CRiverOneSim *river)
{
    m_index = index;
    m_cell = cell;
    m_alpha = alpha;
    m_river = river;
}

void CBCond::Configurate(int)
{
    m_own = m_river->Locate(m_cell);
    m_up = m_river->Locate(m_cell - 1);
    m_down = m_river->Locate(m_cell + 1);
    m_down2 = m_river->Locate(m_cell + 2);
}

void CBCond::RestartSeries()
{
    m_series.Sort();
    m_series.Restart();
}

// ---- Inflow series -----------------------------------------------------------------------------

void CInletQTs::Configurate(int unitIndex)
{
    RestartSeries();
    CBCond::Configurate(unitIndex);
}

void CInletQTs::Apply(int phase)
{
    const CellRef &own = m_own;
    switch (phase)
    {
    case 0:
    {
        const float v = m_series.Value();
        // Below the threshold the old m_q stays in force along with its critical state, so the two
        // always match. At 100 m3/s a change of up to 0.01 is ignored.
        if (std::fabs(v - m_q) > kRecompute * v)
        {
            m_q = v;
            CRiverTraverse &section = own.Section();
            m_hc = section.CriticalDepth(m_q, m_alpha, m_hc);
            m_ac = section.AreaAt(m_hc);
            m_vc = m_ac > 1e-6f ? m_q / m_ac : 0.0f;
        }
        own.SetCur(&State::Q, m_q);
        const State &cur = own.Cur();
        // The velocity is capped at the critical one: 10 m3/s through 4 m2 would give 2.5, but
        // with m_vc = 2 it becomes 2. A dry cell is not divided by its area and gets no positive
        // velocity.
        own.SetCur(&State::U,
                   cur.IsWet[own.slot] ? std::min(m_vc, m_q / cur.A[own.slot]) : std::min(m_vc, 0.0f));
        break;
    }
    case 1:
    {
        const State &nw = own.New();
        // Takes the area of the greater depth, critical or computed, and hands it to the cell
        // upstream of the inlet.
        const float area = m_hc > nw.Dep[own.slot] ? m_ac : nw.A[own.slot];
        m_up.unit->SetNewArea(m_up.slot, area);
        break;
    }
    case 2:
    {
        own.SetNew(&State::Q, m_q);
        const State &nw = own.New();
        own.SetNew(&State::U,
                   nw.IsWet[own.slot] ? std::min(m_vc, m_q / nw.A[own.slot]) : std::min(m_vc, 0.0f));
        break;
    }
    default:
        break;
    }
}

// ---- Lateral series ----------------------------------------------------------------------------

void CInletQaTs::Configurate(int unitIndex)
{
    RestartSeries();
    CBCond::Configurate(unitIndex);
}

void CInletQaTs::Apply(int phase)
{
    if (phase != 0)
        return;
    CRiverOneSimUnit &unit = *m_own.unit;
    // Added rather than assigned, so that several lateral inflows at one cell sum up.
    unit.SetFloat(&CRiverOneSimUnit::QaBc, m_own.slot, unit.QaBc[m_own.slot] + m_series.Value());
}

// ---- Closed end --------------------------------------------------------------------------------

void CClosed::Apply(int phase)
{
    if (phase == 0)
    {
        m_down.SetCur(&State::Q, 0.0f);
        m_down.SetCur(&State::U, 0.0f);
    }
    else if (phase == 2)
    {
        m_down.SetNew(&State::Q, 0.0f);
        m_down.SetNew(&State::U, 0.0f);
    }
}

// ---- Free outlet -------------------------------------------------------------------------------

bool CSemiperU::SetUp(int mode, float slope)
{
    m_mode = static_cast<std::uint8_t>(mode & 0xff);
    const CRiverTraverse &own = m_own.Section();
    // Written as a negation so that NaN also leads to the fallback, the bed slope from the
    // upstream cell. Beds at 10.2 and 10.0 m, 100 m apart, give 0.002.
    if (!(slope >= kSlopeMin))
    {
        const CRiverTraverse &up = m_up.Section();
        slope =
            (up.GetBedLevel() - own.GetBedLevel()) / (m_own.unit->S[m_own.slot] - m_up.unit->S[m_up.slot]);
    }
    m_slope = slope;
    m_bedLevel = own.GetBedLevel();
    // Only mode 0 computes a uniform depth and so needs a usable slope; the other modes run on the
    // critical area. The finite check catches a zero distance between the cells.
    return m_mode != 0 || (std::isfinite(slope) && slope >= kSlopeMin);
}

void CSemiperU::Apply(int phase)
{
    const CellRef &own = m_own;
    switch (phase)
    {
    case 0:
    {
        const float qo = own.Cur().Q[own.slot];
        if (std::fabs(qo - m_q) > kRecompute * qo)
        {
            m_q = qo;
            CRiverTraverse &section = own.Section();
            m_hc = section.CriticalDepth(std::max(qo, 0.0f), m_alpha, m_hc);
            m_ac = section.AreaAt(m_hc);
            if (m_mode == 0)
            {
                // With the upstream level at 12, the bed at 10 and a uniform depth of 2.5, m_hn
                // becomes 2.
                const float h = section.UniformDepth(qo, m_slope, m_hn);
                // The normal depth never rises above the upstream level over the own bed.
                m_hn = std::min(std::max(m_up.Cur().Wlev[m_up.slot] - m_bedLevel, 0.0f), h);
                m_an = section.AreaAt(m_hn);
            }
        }
        break;
    }
    case 1:
    {
        const State &upNew = m_up.New();
        // Supercritical arrival: the outlet cell takes the upstream area.
        if (m_hc > upNew.Dep[m_up.slot])
            own.unit->SetNewArea(own.slot, upNew.A[m_up.slot]);
        else
            own.unit->SetNewArea(own.slot, m_mode != 0 ? m_ac : m_an);
        break;
    }
    case 2:
    {
        const State &nw = own.New();
        m_down.SetNew(&State::Q, nw.Q[own.slot]);
        m_down.SetNew(&State::U, nw.U[own.slot]);
        break;
    }
    default:
        break;
    }
}

// ---- Confluence and estuary --------------------------------------------------------------------

void CConfluence::Configurate(int unitIndex)
{
    CBCond::Configurate(unitIndex);
    m_bedLevel = m_own.unit->Bedz[m_own.slot];
}

void CConfluence::Apply(int phase)
{
    ApplyCommon(phase);
}

// Phase 0 picks m_state and the later phases follow it: 0 is free outflow at the critical depth, 1
// takes the level of the main river, 2 is closed with no flow, and 3 passes on the discharge and
// velocity set from outside.
void CConfluence::ApplyCommon(int phase)
{
    const CellRef &own = m_own;
    switch (phase)
    {
    case 0:
    {
        const State &cur = own.Cur();
        const bool wet = cur.IsWet[own.slot] != 0;
        const float w = cur.Wlev[own.slot];
        switch (mode)
        {
        case 0:
            m_state = wet ? 0 : 2;
            break;
        case 1:
        case 2:
            // With the bed at 10, a main level of 9.5 leaves a wet cell flowing freely. At a main
            // level of 11, a wet cell at 11.2 drains against that level, and one at 10.5 is filled
            // from the main river only if that is wet; otherwise the end is closed.
            if (wet && m_bedLevel > mainWaterLevel)
                m_state = 0;
            else if (wet && w >= mainWaterLevel)
                m_state = 1;
            else
                m_state = (mainIsWet && w < mainWaterLevel) ? 1 : 2;
            break;
        case 3:
            m_state = 3;
            break;
        default:
            break;
        }
        if (m_state == 0 || m_state == 1)
        {
            cellDischarge = cur.Q[own.slot];
            CRiverTraverse &section = own.Section();
            m_hc = section.CriticalDepth(std::max(cellDischarge, 0.0f), m_alpha, m_hc);
            m_ac = section.AreaAt(m_hc);
            m_down.SetCur(&State::Q, cellDischarge);
            m_down.SetCur(&State::U, cur.U[own.slot]);
        }
        else if (m_state == 2)
        {
            m_down.SetCur(&State::Q, 0.0f);
            m_down.SetCur(&State::U, 0.0f);
        }
        else if (m_state == 3)
        {
            m_down.SetCur(&State::Q, cellDischarge);
            m_down.SetCur(&State::U, imposedVelocity);
        }
        break;
    }
    case 1:
        if (m_state == 0)
        {
            const State &upNew = m_up.New();
            own.unit->SetNewArea(own.slot, m_hc > upNew.Dep[m_up.slot] ? upNew.A[m_up.slot] : m_ac);
        }
        else if (m_state == 1)
        {
            const float d = std::max(mainWaterLevel - m_bedLevel, 0.0f);
            // Both cells get the same depth, and a main level below the bed counts as 0 instead of
            // a negative depth.
            own.unit->SetCellDepth(own.slot, d, false);
            m_down.unit->SetCellDepth(m_down.slot, d, false);
        }
        else if (m_state == 3)
        {
            // With no discharge the downstream cell follows this cell's own new level, so the main
            // level has no effect on it.
            const float level = cellDischarge != 0.0f ? mainWaterLevel : own.New().Wlev[own.slot];
            m_down.unit->SetCellDepth(m_down.slot, std::max(level - m_bedLevel, 0.0f), false);
        }
        break;
    case 2:
        if (m_state == 0 || m_state == 1)
        {
            const State &nw = own.New();
            // Mode 1 lets no water back in from the main river: a negative discharge becomes zero,
            // with its velocity, before the bounds are checked.
            if (mode == 1 && nw.Q[own.slot] < 0.0f)
            {
                own.SetNew(&State::Q, 0.0f);
                own.SetNew(&State::U, 0.0f);
            }
            m_result = nw.Q[own.slot];
            if (m_result > upperBound || m_result < lowerBound)
            {
                // With an upper bound of 50, a discharge of 60 becomes 50, and over 25 m2 the
                // velocity becomes 2. A zero area gives zero velocity.
                const float clamped = m_result > upperBound ? upperBound : lowerBound;
                m_result = clamped;
                own.SetNew(&State::Q, clamped);
                // The velocity goes with the clamped discharge into the next state, which the
                // swap makes current; the current state stays as the attempt found it.
                const float a = nw.A[own.slot];
                own.SetNew(&State::U, a > 0.0f ? clamped / a : 0.0f);
            }
        }
        else if (m_state == 2)
        {
            m_result = 0.0f;
        }
        else if (m_state == 3)
        {
            m_down.SetCur(&State::Q, cellDischarge);
            m_down.SetCur(&State::U, imposedVelocity);
            m_result = cellDischarge;
        }
        break;
    default:
        break;
    }
}

void CEstuary::Configurate(int unitIndex)
{
    // The rewind comes first so that the level starts from the beginning of the series. An empty
    // series leaves mainWaterLevel as set from outside.
    RestartSeries();
    CConfluence::Configurate(unitIndex);
    if (!m_series.Empty())
        mainWaterLevel = m_series.Value();
}

void CEstuary::Apply(int phase)
{
    // The level has to be refreshed before ApplyCommon, which chooses the case from it in phase 0
    // and imposes it in phase 1.
    if (!m_series.Empty())
        mainWaterLevel = m_series.Value();
    ApplyCommon(phase);
}

} // namespace RiverOne
