/*
 * Takes runoff above a loss rate out of catchments and channel cells and adds it to river cells.
 * Connect finds the network cell under a point and makes a unit for it; Configurate then sorts the
 * units, drops duplicates and clears their sums. During the run PostStep sets each unit's rate,
 * lowers the network's exchange by it and raises the river cell's inflow, while Exchange sums up
 * the volumes. Connections belong before Configurate, since only there are duplicates removed.
 */
#include "ca_conn.h"
#include "unit_sums.h"

#include "chnet/channel_net_sim.h"
#include "dr_conn.h"
#include "river/river_one_sim.h"

#include <algorithm>
#include <cmath>

using ChannelNet::CCatchment;
using ChannelNet::CChannel;
using ChannelNet::CChannelNetSim;
using RiverOne::CRiverOneSim;

std::int32_t CCaRConnUnit::UpstreamCount() const
{
    // A unit has either a catchment or a channel, never both, so a null catchment means that the
    // channel is set.
    if (catchment)
        return catchment->upstream[static_cast<std::size_t>(catchmentCell)];
    return channel->upstream[static_cast<std::size_t>(channelCell)];
}

CCaRConn::~CCaRConn() = default;

bool CCaRConn::SetSims(CBaseSim *river, CBaseSim *network)
{
    m_river = dynamic_cast<CRiverOneSim *>(river);
    m_network = dynamic_cast<CChannelNetSim *>(network);
    return true;
}

int CCaRConn::GetSim0Index() const
{
    return m_river ? m_river->GetIndex() : -1;
}

int CCaRConn::GetSim1Index() const
{
    return m_network ? m_network->GetIndex() : -1;
}

int CCaRConn::Connect(double x, double y, std::int32_t riverCell, float lossRate, float factor,
                      std::uint8_t catchmentFlag, std::uint8_t channelFlag)
{
    if (!m_network)
        return -1;
    const auto &lists = m_network->Lists();
    // floor, not a plain cast, so that points below zero fall in the right cell: x = -0.5 with a
    // width of 1 gives -1, where a cast would give 0.
    const double fi = std::floor(x / m_network->GetGridDx());
    const double fj = std::floor(y / m_network->GetGridDy());
    // Written as a negated range test so that NaN is refused too; converting such a value to an
    // integer would be undefined.
    if (!(fi >= INT32_MIN && fi <= INT32_MAX && fj >= INT32_MIN && fj <= INT32_MAX))
        return -1;
    const auto i = static_cast<std::int32_t>(fi);
    const auto j = static_cast<std::int32_t>(fj);

    auto unit = std::make_unique<CCaRConnUnit>();
    bool found = false;
    if (channelFlag)
    {
        for (const auto &ch : lists.channels)
        {
            // A negative first index would be used as a subscript below, so such a channel is
            // passed over.
            if (ch->first < 0)
                continue;
            for (std::int32_t k = ch->first; k <= ch->last && !found; ++k)
            {
                if (ch->ci[static_cast<std::size_t>(k)] == i && ch->cj[static_cast<std::size_t>(k)] == j)
                {
                    unit->channel = ch.get();
                    unit->channelCell = k;
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    if (!found)
    {
        // Reached both when channels were not asked for and when none held the point; the
        // catchment is then the fallback, if allowed.
        if (!catchmentFlag)
            return -1;
        for (const auto &ca : lists.catchments)
        {
            for (std::int32_t k = 0; k <= ca->last && !found; ++k)
            {
                if (ca->ci[static_cast<std::size_t>(k)] == i && ca->cj[static_cast<std::size_t>(k)] == j)
                {
                    unit->catchment = ca.get();
                    unit->catchmentCell = k;
                    found = true;
                }
            }
            if (found)
                break;
        }
        if (!found)
            return -1;
    }
    // Later sorting and erasing changes positions but not keys, which is why GetUnit searches for
    // the key instead of using it as an index.
    unit->key = static_cast<std::int32_t>(m_units.size());
    unit->river = m_river;
    unit->riverCell = riverCell;
    unit->lossRate = lossRate;
    unit->factor = factor;
    m_units.push_back(std::move(unit));
    return m_units.back()->key;
}

CCaRConnUnit *CCaRConn::GetUnit(int key) const
{
    for (const auto &unit : m_units)
    {
        if (unit->key == key)
            return unit.get();
    }
    // Also the answer for a key whose unit Configurate removed as a duplicate.
    return nullptr;
}

void CCaRConn::Configurate()
{
    if (!m_river || !m_network)
        return;
    // Catchment units first, each kind by its record's id, the cell with the most upstream cells
    // of one record first; a stable sort keeps the order of connection among equals.
    std::stable_sort(m_units.begin(), m_units.end(),
                     [](const std::unique_ptr<CCaRConnUnit> &a, const std::unique_ptr<CCaRConnUnit> &b)
                     {
                         const bool aCatchment = a->catchment != nullptr;
                         const bool bCatchment = b->catchment != nullptr;
                         if (aCatchment != bCatchment)
                             return aCatchment;
                         const std::int32_t aId = aCatchment ? a->catchment->id : a->channel->id;
                         const std::int32_t bId = bCatchment ? b->catchment->id : b->channel->id;
                         if (aId != bId)
                             return aId < bId;
                         return a->UpstreamCount() > b->UpstreamCount();
                     });
    // Two units on one catchment count as the same even with different cells or river cells, while
    // channel units must share the cell as well. With upstream counts 5, 12 and 12 on one
    // catchment, the unit with 12 that was connected first remains.
    auto same = [](const std::unique_ptr<CCaRConnUnit> &a, const std::unique_ptr<CCaRConnUnit> &b)
    {
        if (a->catchment || b->catchment)
            return a->catchment == b->catchment;
        return a->channel == b->channel && a->channelCell == b->channelCell;
    };
    // std::unique compares neighbours only and keeps the first of a run, so it depends on the sort
    // above.
    m_units.erase(std::unique(m_units.begin(), m_units.end(), same), m_units.end());
    for (auto &unit : m_units)
    {
        unit->sumQa = 0.0;
        unit->rate = 0.0f;
    }
}

void CCaRConn::Exchange(double t)
{
    AccumulateUnitSums(m_units, t, m_lastExchange, m_lastStepLength);
}

void CCaRConn::PostStep()
{
    for (auto &unit : m_units)
    {
        if (unit->catchment)
        {
            CCatchment &ca = *unit->catchment;
            // An inflow of 2 with invArea 0.001 is 0.002 m/s; less a loss of 0.0005 this leaves
            // 0.0015. With a cell area of 100, 10 upstream cells and factor 1 the rate is 1.5
            // m3/s. Inflow below the loss gives zero, never a flow back.
            const float r = std::max(ca.precipInflow * ca.invArea - unit->lossRate, 0.0f);
            unit->rate = r * ca.cellArea * (static_cast<float>(unit->UpstreamCount()) * unit->factor);
            ca.exchange -= unit->rate;
        }
        else
        {
            CChannel &ch = *unit->channel;
            const auto k = static_cast<std::size_t>(unit->channelCell);
            const auto n = static_cast<float>(ch.upstream[k]);
            // The discharge is spread over the n upstream cells before the loss is taken off, then
            // multiplied by n again. With q = 6, invLength 0.1 and n = 3 this is 0.2; a loss of
            // 0.05 leaves 0.15, and a cell area of 10 with factor 1 gives 4.5.
            const float r = std::max(ch.q[k] * ch.invLength / n - unit->lossRate, 0.0f);
            unit->rate = r * ch.cellArea * (n * unit->factor);
            ch.exchange[k] -= unit->rate;
        }
        // Connect stores the river and its cell untested, so they are checked here before use.
        if (RiverCellValid(unit->river, unit->riverCell))
            unit->river->AddCellQa(unit->riverCell, unit->rate);
    }
}
