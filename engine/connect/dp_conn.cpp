/*
 * Passes the outlet discharge of network drains to plane cells. Connect makes the units, PostStep
 * copies each drain's current discharge to its cell and keeps it as the rate, and the next
 * Exchange turns that rate into volume.
 */
#include "dp_conn.h"

#include "chnet/channel_net_sim.h"
#include "plane/plane_sim.h"
#include "plane/plane_unit.h"

using ChannelNet::CChannelNetSim;
using ChannelNet::CDrain;
using PlaneTwo::CPlaneTwoSim;

CDPConn::~CDPConn() = default;

bool CDPConn::SetSims(CBaseSim *plane, CBaseSim *network)
{
    m_plane = dynamic_cast<CPlaneTwoSim *>(plane);
    m_network = dynamic_cast<CChannelNetSim *>(network);
    return true;
}

int CDPConn::GetSim0Index() const
{
    return m_plane ? m_plane->GetIndex() : -1;
}

int CDPConn::GetSim1Index() const
{
    return m_network ? m_network->GetIndex() : -1;
}

CDPConnUnit *CDPConn::Connect(std::int32_t drainId, std::int32_t i, std::int32_t j)
{
    CDrain *drain = m_network ? m_network->Lists().DrainAt(drainId) : nullptr;
    if (!drain || !m_plane)
        return nullptr;
    // Runs only after both simulators and the drain are known, so a refused connection leaves the
    // plane unchanged.
    m_plane->FindOrCreateUnit(PlaneTwo::CalcUnitUid(i, j))->ClearRemovable();
    auto unit = std::make_unique<CDPConnUnit>();
    unit->drain = drain;
    unit->plane = m_plane;
    unit->planeI = i;
    unit->planeJ = j;
    m_units.push_back(std::move(unit));
    // The pointer stays good as the list grows, because the vector holds owning pointers and not
    // the units themselves.
    return m_units.back().get();
}

CDPConnUnit *CDPConn::FirstUnit()
{
    m_cursor = 0;
    return m_units.empty() ? nullptr : m_units.front().get();
}

CDPConnUnit *CDPConn::NextUnit()
{
    // The cursor stops at the end, so further calls keep returning null until FirstUnit restarts
    // the walk.
    if (m_cursor < m_units.size())
        ++m_cursor;
    return m_cursor < m_units.size() ? m_units[m_cursor].get() : nullptr;
}

void CDPConn::Configurate()
{
    if (!m_plane || !m_network)
        return;
    for (auto &unit : m_units)
    {
        unit->sumQa = 0.0;
        unit->rate = 0.0f;
    }
}

void CDPConn::Exchange(double t)
{
    // The rate is the one from the last PostStep: 2 m3/s from t = 10 to t = 15 adds 10 m3.
    const double dt = t - m_lastExchange;
    m_lastExchange = t;
    for (auto &unit : m_units)
        unit->sumQa += static_cast<double>(unit->rate) * dt;
}

void CDPConn::PostStep()
{
    for (auto &unit : m_units)
    {
        // The drain's own discharge: a merged drain's outlet is not shared here.
        const float q = unit->drain->outletQa;
        unit->plane->AddCellQa(unit->planeI, unit->planeJ, q);
        unit->rate = q;
    }
}
