/*
 * Passes each drain's share of its representative's outlet discharge into a river cell. Connect
 * creates the units, Configurate resolves the representatives into a table indexed by drain id and
 * clears the totals, Exchange updates the sums with the rates of the last PostStep, and PostStep
 * sets new rates. Configurate does nothing until SetSims has supplied both simulators.
 */
#include "dr_conn.h"
#include "unit_sums.h"

#include "chnet/channel_net_sim.h"
#include "river/river_one_sim.h"

using ChannelNet::CChannelNetSim;
using ChannelNet::CDrain;
using RiverOne::CRiverOneSim;

CDRConn::~CDRConn() = default;

bool RiverCellValid(const CRiverOneSim *river, std::int32_t cell)
{
    return river && cell >= 0 && cell < river->GetCellNum();
}

bool CDRConn::SetSims(CBaseSim *river, CBaseSim *network)
{
    m_river = dynamic_cast<CRiverOneSim *>(river);
    m_network = dynamic_cast<CChannelNetSim *>(network);
    return true;
}

int CDRConn::GetSim0Index() const
{
    return m_river ? m_river->GetIndex() : -1;
}

int CDRConn::GetSim1Index() const
{
    return m_network ? m_network->GetIndex() : -1;
}

CDRConnUnit *CDRConn::Connect(std::int32_t drainId, std::int32_t riverCell)
{
    CDrain *drain = m_network ? m_network->Lists().DrainAt(drainId) : nullptr;
    if (!drain)
        return nullptr;
    auto unit = std::make_unique<CDRConnUnit>();
    unit->river = m_river;
    unit->riverCell = riverCell;
    unit->drain = drain;
    m_units.push_back(std::move(unit));
    return m_units.back().get();
}

CDRConnUnit *CDRConn::FirstUnit()
{
    m_cursor = 0;
    return m_units.empty() ? nullptr : m_units.front().get();
}

CDRConnUnit *CDRConn::NextUnit()
{
    // The cursor stops at the list size, so further calls past the end keep returning null.
    if (m_cursor < m_units.size())
        ++m_cursor;
    return m_cursor < m_units.size() ? m_units[m_cursor].get() : nullptr;
}

void CDRConn::Configurate()
{
    if (!m_river || !m_network)
        return;
    const auto &lists = m_network->Lists();
    m_representatives.assign(lists.drains.size(), nullptr);
    for (std::size_t d = 0; d < lists.drains.size(); ++d)
    {
        CDrain *drain = lists.drains[d].get();
        CDrain *rep = lists.DrainAt(drain->representative);
        m_representatives[d] = rep ? rep : drain;
    }
    for (auto &unit : m_units)
    {
        unit->sumQa = 0.0;
        unit->rate = 0.0f;
    }
}

void CDRConn::Exchange(double t)
{
    AccumulateUnitSums(m_units, t, m_lastExchange, m_lastStepLength);
}

void CDRConn::PostStep()
{
    for (auto &unit : m_units)
    {
        const std::size_t id = static_cast<std::size_t>(unit->drain->id);
        // An id outside the table, as before Configurate has filled it, falls back to the drain's
        // own record.
        const CDrain *rep = id < m_representatives.size() ? m_representatives[id] : unit->drain;
        // mergedCount leaves out the representative itself, hence the 1: an outlet of 6 m3/s with
        // mergedCount 2 gives each of the three drains 2 m3/s.
        const float q = rep->outletQa / static_cast<float>(rep->mergedCount + 1);
        if (RiverCellValid(unit->river, unit->riverCell))
            unit->river->AddCellQa(unit->riverCell, q);
        unit->rate = q;
    }
}
