/*
 * Advances a river network through time by repeating gather, compute, judge and commit passes
 * until the target time is reached. Configurate or Reconfigurate comes first: it turns the down
 * links of catchments and channels into per-target contributor lists, which Step then reads in
 * parallel without locks. Those lists hold raw pointers into m_lists, so a change of links or
 * records calls for a rebuild. Rain and base flow enter through each catchment's precipInflow,
 * pass into channel cells or drains, and leave as outletQa. One dt is shared by the whole network,
 * so a single unstable channel makes all of them repeat the pass.
 */
#include "channel_net_sim.h"

#include "draw_log.h"

#include <algorithm>

namespace ChannelNet
{

namespace
{
// The first drain's debug colour and the step between drains (0xBBGGRR).
constexpr int64_t kFirstDrainColour = 0x0F0F0F;
constexpr int64_t kDrainColourStep = 15;
} // namespace

CChannelNetSim::CChannelNetSim(double dx, double dy) : m_grid(dx, dy) {}

CChannelNetSim::CChannelNetSim(double dx, double dy, NetworkLists &&lists)
    : m_grid(dx, dy), m_lists(std::move(lists))
{
    // Moving empties the vectors, but a plain number such as catchmentSlots would keep its old
    // value. The reset leaves the caller with a consistent empty network.
    lists = NetworkLists{};
}

CChannelNetSim::~CChannelNetSim() = default;

void CChannelNetSim::SetDt(float x)
{
    // Written as a negated comparison because every comparison with NaN is false, so NaN lands
    // here too. Both range checks come before the first assignment, which keeps the simulator and
    // its channels on the same dt when x is refused.
    if (!(x >= m_smallestDt))
        throw 1;
    if (x > m_largestDt)
        return;
    m_dt = x;
    for (auto &ch : m_lists.channels)
        ch->SetDt(x);
}

void CChannelNetSim::SetLargestDt()
{
    // Outside a step nobody catches the failure code, so a range whose largest lies below its
    // smallest (or is not a number) leaves dt as it is.
    if (m_largestDt >= m_smallestDt)
        SetDt(m_largestDt);
}

void CChannelNetSim::SetCallbackGetPrecip(PrecipCallback callback)
{
    m_precip = callback;
    for (auto &ca : m_lists.catchments)
        ca->precipCallback = callback;
}

void CChannelNetSim::SetEquationMode(int32_t mode)
{
    if (mode != kModeManning && mode != kModeTachikawa2004)
        return;
    // Kept as well as passed on, since the Tachikawa setters later apply m_mode to the channels
    // they touch. The loop replaces any mode a channel had of its own.
    m_mode = mode;
    for (auto &ch : m_lists.channels)
        ch->SetEquationMode(mode);
}

void CChannelNetSim::SetTachikawa2004(float n, float dm, float da, float ka, float beta)
{
    for (auto &ch : m_lists.channels)
    {
        ch->SetTachikawaParameters(n, dm, da, ka, beta);
        // The mode comes from the simulator, not from the channel. While m_mode is Manning, the
        // channel receives the parameters but is set to mode 1.
        ch->SetEquationMode(m_mode);
    }
}

void CChannelNetSim::SetTachikawa2004FromDrains(int32_t firstDrain, int32_t lastDrain, float n, float dm,
                                                float da, float ka, float beta)
{
    // The 64-bit counter can step past a lastDrain of INT32_MAX without overflow. A negative first
    // drain is raised to 0, so -3 .. 2 visits 0, 1 and 2, and the walk ends at the first index
    // that has no drain.
    for (int64_t d = std::max<int64_t>(firstDrain, 0); d <= lastDrain; ++d)
    {
        const CDrain *drain = m_lists.DrainAt(d);
        if (!drain)
            break;
        for (int32_t id : drain->channelIds)
            if (CChannel *ch = m_lists.ChannelAt(id))
            {
                ch->SetTachikawaParameters(n, dm, da, ka, beta);
                ch->SetEquationMode(m_mode);
            }
    }
}

// Inverts the down links: each target gets its contributors, grouped by cell for channels. The
// channel lists use one flat array plus offsets, where cell k owns the entries from start[k] up
// to, but not including, start[k + 1].
void CChannelNetSim::BuildGathers()
{
    for (auto &drain : m_lists.drains)
    {
        // Drain lists are filled by push_back, so without clearing a second configuration would
        // count each contributor twice.
        drain->inCatchments.clear();
        drain->inChannels.clear();
    }
    // Counting pass, then filling pass, per channel cell.
    for (auto &ch : m_lists.channels)
    {
        ch->inCatchmentStart.assign(static_cast<std::size_t>(ch->capacity) + 1, 0);
        ch->inChannelStart.assign(static_cast<std::size_t>(ch->capacity) + 1, 0);
    }
    // The counting and filling passes share this test, so a link to a missing channel or past its
    // capacity is skipped in both. If the two disagreed, the fill would run outside the slots that
    // were counted.
    auto channelTarget = [this](int32_t downId, int32_t downSeq) -> CChannel *
    {
        CChannel *down = m_lists.ChannelAt(downId);
        return down && downSeq < down->capacity ? down : nullptr;
    };
    for (auto &ca : m_lists.catchments)
        if (ca->downSeq >= 0)
            if (CChannel *down = channelTarget(ca->downId, ca->downSeq))
                ++down->inCatchmentStart[ca->downSeq + 1];
    for (auto &ch : m_lists.channels)
        if (ch->downSeq >= 0)
            if (CChannel *down = channelTarget(ch->downId, ch->downSeq))
                ++down->inChannelStart[ch->downSeq + 1];
    for (auto &ch : m_lists.channels)
    {
        // Counts were stored one place to the right, so a running sum turns them into offsets.
        // With three cells receiving 2, 0 and 1 contributors, 0 2 0 1 becomes 0 2 2 3: cell 1 has
        // an empty range, cell 2 owns entry 2, and the last value is the list size.
        for (int32_t k = 0; k < ch->capacity; ++k)
        {
            ch->inCatchmentStart[k + 1] += ch->inCatchmentStart[k];
            ch->inChannelStart[k + 1] += ch->inChannelStart[k];
        }
        ch->inCatchments.assign(static_cast<std::size_t>(ch->inCatchmentStart.back()), nullptr);
        ch->inChannels.assign(static_cast<std::size_t>(ch->inChannelStart.back()), nullptr);
    }
    // Fill cursors start at each entry's offset; catchments and channels come in id order.
    std::vector<std::vector<int32_t>> catchmentFill(m_lists.channels.size());
    std::vector<std::vector<int32_t>> channelFill(m_lists.channels.size());
    for (std::size_t c = 0; c < m_lists.channels.size(); ++c)
    {
        // The final offset is the total, not the start of a cell, so it is left out and one cursor
        // per cell remains.
        catchmentFill[c].assign(m_lists.channels[c]->inCatchmentStart.begin(),
                                m_lists.channels[c]->inCatchmentStart.end() - 1);
        channelFill[c].assign(m_lists.channels[c]->inChannelStart.begin(),
                              m_lists.channels[c]->inChannelStart.end() - 1);
    }
    for (auto &ca : m_lists.catchments)
    {
        if (ca->downSeq < 0)
        {
            if (CDrain *drain = m_lists.DrainAt(ca->downId))
                drain->inCatchments.push_back(ca.get());
        }
        else if (CChannel *down = channelTarget(ca->downId, ca->downSeq))
        {
            // The cursor moves on after each store and ends at the next cell's start. downId also
            // indexes the cursor table, so a channel's id must equal its position in the list.
            down->inCatchments[catchmentFill[ca->downId][ca->downSeq]++] = ca.get();
        }
    }
    for (auto &ch : m_lists.channels)
    {
        if (ch->downSeq < 0)
        {
            if (CDrain *drain = m_lists.DrainAt(ch->downId))
                drain->inChannels.push_back(ch.get());
        }
        else if (CChannel *down = channelTarget(ch->downId, ch->downSeq))
        {
            down->inChannels[channelFill[ch->downId][ch->downSeq]++] = ch.get();
        }
    }
}

void CChannelNetSim::Configurate()
{
    const double dx = m_grid.GetDx();
    const double dy = m_grid.GetDy();
    const auto cellArea = static_cast<float>(dx * dy);
    for (auto &ca : m_lists.catchments)
    {
        ca->cellArea = cellArea;
        ca->precipUser = m_user;
        ca->precipCallback = m_precip;
        // last is an index, so a catchment with last at -1 gets a count of 0.
        ca->count = ca->last + 1;
        ca->RebuildGroups();
    }
    for (auto &ch : m_lists.channels)
    {
        ch->cellArea = cellArea;
        ch->invCellArea = 1.0f / cellArea;
        ch->width = static_cast<float>(dx);
        ch->invWidth = 1.0f / ch->width;
        ch->length = static_cast<float>(dy);
        ch->invLength = 1.0f / ch->length;
        // A last of -1 marks a channel whose active range is not fixed yet; one that is already
        // fixed keeps its range.
        if (ch->last == -1)
            ch->FixRange();
        // Hands the channel its own mode back, so modes may differ between channels. It runs after
        // the cell sizes and range are in place.
        ch->SetEquationMode(ch->equationMode);
    }
    BuildGathers();
    SetLargestDt();

    // The step raises the lowest byte first: 0x0F0F0F, 0x0F0F1E, 0x0F0F2D and so on. The mask
    // below keeps 24 bits, so with very many drains the colours wrap round. Adding 0.5 to the
    // indices puts the point at the cell centre.
    int64_t colour = kFirstDrainColour;
    for (const auto &drain : m_lists.drains)
    {
        SkEngine::DrawPoint((drain->i + 0.5) * dx, (drain->j + 0.5) * dy,
                            static_cast<int>(colour & 0xFFFFFF));
        colour += kDrainColourStep;
    }
}

void CChannelNetSim::Reconfigurate(void *user, PrecipIdCallback precipId)
{
    for (auto &ca : m_lists.catchments)
    {
        ca->precipUser = m_user;
        ca->precipCallback = m_precip;
        for (int32_t k = 0; k < ca->capacity; ++k)
        {
            // Without a callback the stored id is kept, so the records are still rebuilt from the
            // cell arrays. Groups are rebuilt only after the whole loop, when the records carry
            // their final ids.
            const int32_t id = precipId ? precipId(user, ca->ci[k], ca->cj[k]) : ca->precipId[k];
            ca->records[k] = PrecipRecord{ca->ci[k], ca->cj[k], id, ca->effPrecipRate[k]};
            ca->precipId[k] = id;
        }
        ca->RebuildGroups();
    }
    for (auto &ch : m_lists.channels)
        ch->SetEquationMode(ch->equationMode);
    BuildGathers();
    SetLargestDt();
}

void CChannelNetSim::Initialize(float q0)
{
    for (auto &ca : m_lists.catchments)
    {
        // q0 is per km2, and 1e-6 turns the cell area from m2 into km2. For example, 400 cells of
        // 2500 m2 cover 1 km2, so q0 = 0.05 gives 20 * 0.0025 = 0.05 m3/s.
        ca->baseInflow = (static_cast<float>(ca->count) * q0) * (ca->cellArea * 1e-6f);
        // Step gathers precipInflow, not baseInflow, so the refresh has to follow the new base.
        ca->UpdatePrecipInflow();
    }
    for (auto &ch : m_lists.channels)
        ch->InitDepth(q0);
}

// The result is indexed by channel id and has one entry per channel, 1 for those listed by a drain
// in the range. q0 matters only when initDepth is set.
std::vector<uint8_t> CChannelNetSim::MarkChannels(int32_t firstDrain, int32_t lastDrain, bool initDepth,
                                                  float q0)
{
    std::vector<uint8_t> marked(m_lists.channels.size(), 0);
    for (int64_t d = std::max<int64_t>(firstDrain, 0); d <= lastDrain; ++d)
    {
        const CDrain *drain = m_lists.DrainAt(d);
        if (!drain)
            break;
        for (int32_t id : drain->channelIds)
            if (CChannel *ch = m_lists.ChannelAt(id))
            {
                if (initDepth)
                    ch->InitDepth(q0);
                marked[id] = 1;
            }
    }
    return marked;
}

bool CChannelNetSim::BelongsTo(const CCatchment &ca, int32_t firstDrain, int32_t lastDrain,
                               const std::vector<uint8_t> &marked) const
{
    // A negative downSeq means downId names a drain; otherwise it names a channel and is checked
    // against the size of marked before use.
    if (ca.downSeq < 0)
        return ca.downId >= firstDrain && ca.downId <= lastDrain;
    return ca.downId >= 0 && static_cast<std::size_t>(ca.downId) < marked.size() && marked[ca.downId];
}

// Does the work of Initialize for part of the network: the marked channels get new depths while
// they are being marked, then the catchments that belong to the range get a new base inflow.
void CChannelNetSim::SetSumpWater(int32_t firstDrain, int32_t lastDrain, float q0)
{
    const std::vector<uint8_t> marked = MarkChannels(firstDrain, lastDrain, true, q0);
    for (auto &ca : m_lists.catchments)
    {
        if (!BelongsTo(*ca, firstDrain, lastDrain, marked))
            continue;
        ca->baseInflow = (static_cast<float>(ca->count) * q0) * (ca->cellArea * 1e-6f);
        ca->UpdatePrecipInflow();
    }
}

void CChannelNetSim::SetEffPrecipRate(int32_t firstDrain, int32_t lastDrain, float rate)
{
    const std::vector<uint8_t> marked = MarkChannels(firstDrain, lastDrain, false, 0.0f);
    for (auto &ca : m_lists.catchments)
    {
        if (!BelongsTo(*ca, firstDrain, lastDrain, marked))
            continue;
        // Only the records of active cells change. The effPrecipRate array stays as it was, and
        // Reconfigurate builds the records from it again. No inflow is refreshed here, so the rate
        // waits for the next UpdatePrecipInflow.
        for (int32_t k = 0; k < ca->count; ++k)
            ca->records[k].rate = rate;
    }
}

// Step adds the exchange terms in every sub-step but does not reset them, so they act until they
// are cleared here or overwritten.
void CChannelNetSim::ClearConnQa()
{
    auto &catchments = m_lists.catchments;
    auto &channels = m_lists.channels;
    platform::parallel_for(catchments.size(), m_catchmentParts,
                           [&](std::size_t c) { catchments[c]->exchange = 0.0f; });
    platform::parallel_for(channels.size(), m_channelParts,
                           [&](std::size_t c)
                           { std::fill(channels[c]->exchange.begin(), channels[c]->exchange.end(), 0.0f); });
}

void CChannelNetSim::Step()
{
    auto &drains = m_lists.drains;
    auto &catchments = m_lists.catchments;
    auto &channels = m_lists.channels;
    // The last sub-step is not shortened to fit, so time may pass the target: with dt = 4 and a
    // target of 10 it stops at 12. A later call with a target of 11 then does nothing.
    while (m_targetTime > m_currentTime)
    {
        // A sub-step too small for the time reached would never bring the target.
        if (!(m_currentTime + static_cast<double>(m_dt) > m_currentTime))
            throw 1;
        // Outlet and lateral sums are built by addition, so they start from zero in each pass,
        // including a repeated one.
        platform::parallel_for(drains.size(), m_drainParts,
                               [&](std::size_t d) { drains[d]->outletQa = 0.0f; });
        platform::parallel_for(channels.size(), m_channelParts,
                               [&](std::size_t c) {
                                   std::fill(channels[c]->lateral.begin(), channels[c]->lateral.end(), 0.0f);
                               });
        // With no callback, or when it returns false, the catchments keep the inflow they already
        // have. The question is asked again when a pass is repeated.
        if (m_isUpdated && m_isUpdated(m_user))
            platform::parallel_for(catchments.size(), m_catchmentParts,
                                   [&](std::size_t c) { catchments[c]->UpdatePrecipInflow(); });

        // Each target adds what its catchments deliver, then what its channels deliver: the
        // outflow of their last committed pass, one sub-step behind.
        platform::parallel_for(drains.size(), m_drainParts,
                               [&](std::size_t d)
                               {
                                   CDrain &drain = *drains[d];
                                   for (const CCatchment *ca : drain.inCatchments)
                                       drain.outletQa += ca->precipInflow + ca->exchange;
                                   for (const CChannel *up : drain.inChannels)
                                       drain.outletQa += up->outflow;
                               });
        platform::parallel_for(
            channels.size(), m_channelParts,
            [&](std::size_t c)
            {
                CChannel &ch = *channels[c];
                for (int32_t k = 0; k < ch.capacity; ++k)
                {
                    for (int32_t a = ch.inCatchmentStart[k]; a < ch.inCatchmentStart[k + 1]; ++a)
                        ch.lateral[k] += ch.inCatchments[a]->precipInflow + ch.inCatchments[a]->exchange;
                }
                for (int32_t k = 0; k < ch.capacity; ++k)
                {
                    for (int32_t a = ch.inChannelStart[k]; a < ch.inChannelStart[k + 1]; ++a)
                        ch.lateral[k] += ch.inChannels[a]->outflow;
                }
            });
        // Starts only after all gathering has finished. Its results stay provisional until Commit,
        // because one unstable channel makes the whole network drop the pass.
        platform::parallel_for(channels.size(), m_channelParts,
                               [&](std::size_t c) { channels[c]->RunKernel(); });

        bool unstable = false;
        bool calm = true;
        for (const auto &ch : channels)
        {
            if (ch->IsUnstable())
            {
                unstable = true;
                // Leaving early means calm covers only the channels seen so far, which does no
                // harm since a dropped pass never reads it.
                break;
            }
            calm = calm && ch->IsCalm();
        }
        if (unstable)
        {
            // Time has not advanced, so the repeat starts from the last committed state. With a
            // range of 0.1 to 1, dt can fall through 0.5 and 0.25 to 0.125; the next halving gives
            // 0.0625, and SetDt throws out of Step.
            SetDt(m_dt * 0.5f);
            continue;
        }
        platform::parallel_for(channels.size(), m_channelParts,
                               [&](std::size_t c) { channels[c]->Commit(); });
        // Added before any doubling, so that time grows by the dt this pass was computed with. At
        // the largest dt, SetDt ignores the doubled value and dt stays put.
        m_currentTime += m_dt;
        if (calm)
            SetDt(m_dt * 2.0f);
    }
}

} // namespace ChannelNet
