/*
 * Runs the analysis as four stages in a fixed order: marking the drains, growing their watersheds,
 * adding up the flow and tracing the records upstream. The stages hand their results on through
 * the cell arrays of the units. Within a stage, a pass works on the current cells of the active
 * units and queues cells for the next one; then EndPass exchanges the changed arrays, swaps the
 * work lists and lets the domain grow. Records are made through checked builder functions, which
 * report trouble through m_buildFailed rather than through their results. A cancelled run or a
 * failed build ends the chain with false.
 */
#include "terrain.h"

#include "channel_net_sim.h"
#include "draw_log.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ChannelNet
{

namespace
{

using Field = CTerrainUnit::Field;

// The position step of a D8 code; 0 for anything that is not one code.
int StepOf(uint8_t code)
{
    // Bit k of the code selects entry k of kD8Step, so code 8 gives kD8Step[3]. A zero code and a
    // code with several bits both give 0, which the flow pass takes as no receiver.
    return std::has_single_bit(static_cast<unsigned>(code))
               ? kD8Step[std::countr_zero(static_cast<unsigned>(code))]
               : 0;
}

bool Has(const CTerrainUnit &u, int32_t pos, uint16_t bits)
{
    // All the given bits must be set, not just one of them: asked for kCellDrained | kCellHead, a
    // drained cell that is no head gives false.
    return (u.m_flags[pos] & bits) == bits;
}

// --- Record builders ----------------------------------------------------------------------------
//
// They check what they are asked to do: a request that the records cannot hold (an id that names
// nothing, a cell beyond the reserved capacity, a catchment slot filled twice) marks the analysis
// as failed instead of writing anywhere else.

CNetworkBuilder Builder(CTerrain *t)
{
    // The builder lives for one call, so it takes the cell sizes and the least slope as they are
    // at that moment; what must last between calls has to be in m_lists.
    return CNetworkBuilder(t->m_lists, t->Dx(), t->Dy(), t->m_minSlopeGrad);
}

CellSource Source(const CTerrainUnit &u, int32_t pos)
{
    // The upstream count is complete only after AccumulateFlow, so a cell must not be copied into
    // a record before that stage has ended.
    CellSource s;
    s.i = u.CellI(pos);
    s.j = u.CellJ(pos);
    s.roughness = u.m_ebot[pos];
    s.soil = u.m_soil[pos];
    s.slope = u.m_slope[pos];
    s.upstreamCount = u.m_upstreamCount[pos];
    s.flowFlags = u.m_direction[pos];
    s.precipId = u.m_precipId[pos];
    s.effPrecipRate = u.m_effPrecipRate[pos];
    return s;
}

bool DownExists(const CTerrain *t, int32_t downId, int32_t downSeq)
{
    // A negative sequence number means that the target is a drain; otherwise it is a position in a
    // channel. With capacity 5, positions 0 to 4 pass and 5 is refused.
    if (downSeq < 0)
    {
        return t->m_lists.DrainAt(downId) != nullptr;
    }
    const CChannel *down = t->m_lists.ChannelAt(downId);
    return down != nullptr && downSeq < down->capacity;
}

int32_t ReserveCatchments(CTerrain *t, int32_t count)
{
    return Builder(t).ReserveCatchments(count);
}

int32_t CreateChannel(CTerrain *t, int32_t capacity, int32_t drainIndex)
{
    if (capacity <= 0 || t->m_lists.DrainAt(drainIndex) == nullptr)
    {
        t->m_buildFailed = true;
    }
    return Builder(t).CreateChannel(capacity, drainIndex);
}

void AddCatchmentCell(CTerrain *t, int32_t catchmentId, CTerrainUnit *unit, int32_t pos)
{
    const CCatchment *ca = t->m_lists.FindCatchment(catchmentId);
    // The next cell would take index last + 1. With capacity 4, a last of 2 still leaves room and
    // a last of 3 is refused.
    if (ca == nullptr || ca->last + 1 >= ca->capacity)
    {
        t->m_buildFailed = true;
        return;
    }
    Builder(t).AddCatchmentCell(catchmentId, Source(*unit, pos));
}

void AddChannelCell(CTerrain *t, int32_t channelId, CTerrainUnit *unit, int32_t pos)
{
    const CChannel *ch = t->m_lists.ChannelAt(channelId);
    // Positions run down from capacity - 1 as a channel is traced upstream, so a start of 0 or
    // less means that there is no room left in front.
    if (ch == nullptr || ch->start <= 0)
    {
        t->m_buildFailed = true;
        return;
    }
    Builder(t).AddChannelCell(channelId, Source(*unit, pos));
}

void LinkChannelDown(CTerrain *t, int32_t channelId, int32_t downId, int32_t downSeq, int32_t upstreamCount)
{
    // The downstream record has to exist before anything is linked to it, which is why the network
    // is traced from the drains upstream.
    if (t->m_lists.ChannelAt(channelId) == nullptr || !DownExists(t, downId, downSeq))
    {
        t->m_buildFailed = true;
        return;
    }
    Builder(t).LinkChannelDown(channelId, downId, downSeq, upstreamCount);
}

void LinkCatchmentDown(CTerrain *t, int32_t catchmentId, int32_t downId, int32_t downSeq,
                       int32_t upstreamCount)
{
    if (t->m_lists.FindCatchment(catchmentId) == nullptr || !DownExists(t, downId, downSeq))
    {
        t->m_buildFailed = true;
        return;
    }
    Builder(t).LinkCatchmentDown(catchmentId, downId, downSeq, upstreamCount);
}

CCatchment *CreateCatchment(CTerrain *t, int32_t catchmentId, int32_t capacity)
{
    // With 12 slots reserved, ids 0 to 11 are accepted, and each of them once: a slot that already
    // holds a catchment is refused.
    if (catchmentId < 0 || catchmentId >= t->m_lists.catchmentSlots || capacity <= 0 ||
        t->m_lists.FindCatchment(catchmentId) != nullptr)
    {
        t->m_buildFailed = true;
        return nullptr;
    }
    return Builder(t).CreateCatchment(catchmentId, capacity);
}

int32_t FinishChannel(CTerrain *t, int32_t channelId)
{
    if (t->m_lists.ChannelAt(channelId) == nullptr)
    {
        t->m_buildFailed = true;
        return -1;
    }
    return Builder(t).FinishChannel(channelId);
}

TerrainRecordBuilders MakeBuilders()
{
    TerrainRecordBuilders b;
    b.ReserveCatchments = &ReserveCatchments;
    b.CreateChannel = &CreateChannel;
    b.AddCatchmentCell = &AddCatchmentCell;
    b.AddChannelCell = &AddChannelCell;
    b.LinkChannelDown = &LinkChannelDown;
    b.LinkCatchmentDown = &LinkCatchmentDown;
    b.CreateCatchment = &CreateCatchment;
    b.FinishChannel = &FinishChannel;
    return b;
}

// SetUnitParameters copies this table into the unit, and SeedDrain and TraceCell call the builders
// through that copy.
const TerrainRecordBuilders kBuilders = MakeBuilders();

} // namespace

// --- Settings -----------------------------------------------------------------------------------

CTerrain::CTerrain() = default;
CTerrain::~CTerrain() = default;

void CTerrain::SetResol(double size)
{
    // The ratio counts only while anisotropic cells are on: size 10 with ratio 2 gives dy 20 and
    // 1/dy 0.05, and without the flag dy stays 10.
    const double dy = m_anisotropic != 0 ? size * m_ratio : size;
    m_grid[0] = size;
    m_grid[1] = 1.0 / size;
    m_grid[2] = dy;
    m_grid[3] = 1.0 / dy;
}

bool CTerrain::EnableAnisotropicCell(int flag, double ratio)
{
    // The lower bound is tested in negated form so that NaN is refused too: each comparison with
    // NaN is false, and the negation turns that into a rejection.
    if (ratio > 10.0 || !(ratio >= 0.1))
    {
        return false;
    }
    m_anisotropic = static_cast<uint8_t>(flag);
    m_ratio = ratio;
    if (m_anisotropic != 0)
    {
        // Measured in dx, a y neighbour lies ratio away and a diagonal one sqrt(ratio * ratio +
        // 1); the factors are the inverses. Ratio 2 gives 0.5 and about 0.447.
        m_yFactor = static_cast<float>(1.0 / ratio);
        m_diagonalFactor = static_cast<float>(1.0 / std::sqrt(ratio * ratio + 1.0));
    }
    else
    {
        m_yFactor = 1.0f;
        m_diagonalFactor = 0.70710677f;
    }
    // dy depends on the flag and the ratio just stored, so the grid record is worked out again
    // from the present dx.
    SetResol(m_grid[0]);
    return true;
}

int32_t CTerrain::SetDrain(double x, double y, int flag)
{
    // This records the drain without touching a unit; MarkDrains later finds its cell and marks
    // it.
    return Builder(this).SetDrain(x, y, flag);
}

void CTerrain::SetUnitParameters(int64_t, CTerrainUnit *unit)
{
    unit->m_terrain = this;
    unit->m_builders = kBuilders;
    // The unit works with copies, so a setting changed later does not reach it by itself. The
    // truncation level may not be final yet at this point; MarkDrains writes it again into all
    // units.
    CTerrainUnit::Parameters &p = unit->m_prm;
    p.truncationLevel = m_truncationLevel;
    p.watershedGlevError = m_watershedGlevError;
    p.maxCatchmentCellNum = m_maxCatchmentCellNum;
    p.dx = static_cast<float>(m_grid[0]);
    p.invDx = static_cast<float>(m_grid[1]);
    // The y size of the grid record: dx r with anisotropic cells, dx without them.
    p.dy = static_cast<float>(m_grid[2]);
    p.invDy = static_cast<float>(m_grid[3]);
    p.animationMode = m_animationMode;
    p.anisotropic = m_anisotropic;
    p.yFactor = m_yFactor;
    p.diagonalFactor = m_diagonalFactor;
}

void CTerrain::LoadUnitData(int64_t id, CTerrainUnit *unit)
{
    // The corner is worked out with dx in x and dy in y, so with anisotropic cells the callbacks
    // get true plane coordinates.
    const double x0 = TerrainUid::BlockX0(TerrainUid::UnitX(id), m_grid[0]);
    const double y0 = TerrainUid::BlockY0(TerrainUid::UnitY(id), m_grid[2]);
    CTerrainUnit &u = *unit;
    // The combined callback replaces all the single ones, and none of the defaults below is
    // applied after it. The order of the six destinations is part of its interface and must not
    // change.
    if (m_getGroundData != nullptr)
    {
        void *dest[6] = {u.m_glev, u.m_ebot, u.m_soil, u.m_effPrecipRate, u.m_valid, u.m_precipId};
        m_getGroundData(m_user, x0, y0, dest);
        return;
    }
    // Validity, precipitation id and ground level have no default here: without a callback these
    // arrays keep what the unit already held. The other three fall back to one value for all
    // cells.
    if (m_getValid != nullptr)
    {
        m_getValid(m_user, x0, y0, u.m_valid);
    }
    if (m_getPrecipId != nullptr)
    {
        m_getPrecipId(m_user, x0, y0, u.m_precipId);
    }
    if (m_getGlev != nullptr)
    {
        m_getGlev(m_user, x0, y0, u.m_glev);
    }
    if (m_getEbot != nullptr)
    {
        m_getEbot(m_user, x0, y0, u.m_ebot);
    }
    else
    {
        std::fill_n(u.m_ebot, CTerrainUnit::kCells, m_defaultEbot);
    }
    if (m_getIsSoil != nullptr)
    {
        m_getIsSoil(m_user, x0, y0, u.m_soil);
    }
    else
    {
        std::fill_n(u.m_soil, CTerrainUnit::kCells, m_defaultIsSoil);
    }
    if (m_getEffPrecipRate != nullptr)
    {
        m_getEffPrecipRate(m_user, x0, y0, u.m_effPrecipRate);
    }
    else
    {
        std::fill_n(u.m_effPrecipRate, CTerrainUnit::kCells, m_defaultEffPrecipRate);
    }
}

CChannelNetSim *CTerrain::CreateSim()
{
    // The records move into the simulator, which the caller then owns. Fresh lists are assigned
    // afterwards because a move need not reset plain counters, and the terrain must start again
    // from empty lists.
    auto *sim = new CChannelNetSim(m_grid[0], m_grid[2], std::move(m_lists));
    m_lists = NetworkLists{};
    return sim;
}

bool CTerrain::FloodPits()
{
    // The counter is passed by reference and outlives the call, so a later round goes on numbering
    // where this one stopped.
    return m_pitFlood.FloodPits(*this, m_floodCounter);
}

// --- Pass bookkeeping ---------------------------------------------------------------------------

void CTerrain::ExchangeAll(std::span<const Field> changed)
{
    for (auto &entry : m_units)
    {
        for (Field f : changed)
        {
            entry.second->ExchangeHalo(f);
        }
    }
}

bool CTerrain::EndPass(std::span<const Field> changed, bool swap)
{
    // The exchange has to come before the swap: the callers list NextMarks among the changed
    // arrays, and after the swap these marks are the current ones.
    ExchangeAll(changed);
    if (swap)
    {
        for (auto &entry : m_units)
        {
            entry.second->SwapWork();
        }
    }
    UpdateActivity();
    // The result is held back until the flush is done, so what was drawn in this pass is shown
    // even when the run has been cancelled.
    const bool grown = GrowDomain();
    SkEngine::DrawFlush(true);
    return grown;
}

template <class Work, class Then>
bool CTerrain::RunPasses(std::span<const Field> changed, Work work, Then then)
{
    // The first pass always runs; it takes the current cells that an earlier EndPass left behind.
    for (bool queued = true; queued;)
    {
        if (Cancelled())
        {
            return false;
        }
        for (auto &entry : m_units)
        {
            CTerrainUnit &u = *entry.second;
            if (u.m_activity != 2)
            {
                continue;
            }
            u.TakeHaloWork();
            // The work functions must not add to m_current while it is being walked, as a growing
            // vector would invalidate the loop. New cells go through Queue to m_next instead.
            for (int32_t c : u.m_current)
            {
                if (!work(u, c))
                {
                    return false;
                }
            }
            then(u);
        }
        // This must be read before EndPass, whose swap turns the next lists into the current ones.
        // EndPass also runs after the last pass, so its results still reach the halos.
        queued = AnyQueued();
        if (!EndPass(changed))
        {
            return false;
        }
    }
    return true;
}

bool CTerrain::AnyQueued() const
{
    return std::any_of(m_units.begin(), m_units.end(),
                       [](const auto &e) { return !e.second->m_next.empty(); });
}

void CTerrain::Queue(CTerrainUnit &u, int32_t pos)
{
    // A unit given work takes part in the passes again.
    u.m_activity = 2;
    u.m_idle = 0;
    uint8_t *next = u.NextMarks();
    // The mark keeps the list free of duplicates: a cell reached from two neighbours in the same
    // pass enters m_next once.
    if (next[pos] == 0)
    {
        next[pos] = 1;
        u.m_next.push_back(pos);
    }
}

// --- The analysis -------------------------------------------------------------------------------

bool CTerrain::Configurate(const uint8_t *cancel)
{
    // The caller's byte need not outlive this call, so the earlier pointer is put back at the end.
    // The failure flag is cleared first, or a failed run would also end the next one.
    const uint8_t *previous = m_cancel;
    m_cancel = cancel;
    m_buildFailed = false;
    const bool done = RunStages();
    m_cancel = previous;
    return done;
}

bool CTerrain::RunStages()
{
    // The order matters and the first false stops the chain: flow is added up over finished
    // watersheds, and the records take their capacities from the flow counts.
    return MarkDrains() && GrowWatersheds() && AccumulateFlow() && BuildNetwork();
}

bool CTerrain::MarkDrains()
{
    if (Cancelled())
    {
        return false;
    }
    // Starting from the largest float lets the minimum below settle on the lowest drain: drains at
    // 12.5 and 9 give 9.
    m_truncationLevel = FLT_MAX;
    for (auto &owned : m_lists.drains)
    {
        CDrain &drain = *owned;
        const int64_t id = UnitIdOfCell(drain.i, drain.j);
        const int32_t pos = TerrainUid::PosOfCell(drain.i, drain.j);
        CTerrainUnit *u = FindUnit(id);
        // An id other than -1 means that another drain already holds this cell. The later one then
        // refers to it: with drains 0 and 3 on one cell, drain 3 gets representative 0 and drain 0
        // counts one merged drain.
        if (u != nullptr && u->m_drainId[pos] != -1)
        {
            drain.representative = u->m_drainId[pos];
            ++m_lists.drains[static_cast<size_t>(drain.representative)]->mergedCount;
        }
        else
        {
            drain.representative = drain.id;
            drain.mergedCount = 0;
            u = GetOrCreateUnit(id);
            if (u == nullptr)
            {
                return false;
            }
            // On an invalid cell the drain gets no id, flags or queue entry, so no watershed grows
            // from it.
            if (u->IsValid(pos))
            {
                u->m_drainId[pos] = drain.id;
                // A drain cell counts as drained from the start and begins a branch of its own.
                // kCellDrainRecords follows markFlag, and BuildNetwork seeds records just for
                // drain cells that carry it.
                auto flags =
                    static_cast<uint16_t>(u->m_flags[pos] | kCellDrain | kCellDrained | kCellBranchStart);
                flags = drain.markFlag != 0 ? static_cast<uint16_t>(flags | kCellDrainRecords)
                                            : static_cast<uint16_t>(flags & ~kCellDrainRecords);
                u->m_flags[pos] = flags;
                Queue(*u, pos);
            }
        }
        if (m_truncateByDrainGlev != 0)
        {
            m_truncationLevel = std::min(m_truncationLevel, u->m_glev[pos]);
        }
    }
    if (m_truncateByDrainGlev == 0)
    {
        m_truncationLevel = -FLT_MAX;
    }
    // Units created in the loop above copied a level that was not final, so the result is written
    // into all of them.
    for (auto &entry : m_units)
    {
        entry.second->m_prm.truncationLevel = m_truncationLevel;
    }
    static constexpr Field kDrains[] = {Field::DrainId, Field::Flags, Field::NextMarks};
    // The swap in here turns the queued drain cells into the current cells from which
    // GrowWatersheds starts.
    return EndPass(kDrains);
}

bool CTerrain::GrowWatersheds()
{
    static constexpr Field kUpstream[] = {Field::Flags, Field::NetworkMask, Field::SteepestMask, Field::Slope,
                                          Field::NextMarks};
    static constexpr Field kSearch[] = {Field::Flags,   Field::FillLevel, Field::SteepestMask, Field::Slope,
                                        Field::FloodId, Field::Glev,      Field::NextMarks};
    // Growth and depression search take turns, because a filled depression can open a way to
    // ground that growth could not reach. The loop ends with a round whose search leaves no cell
    // to go on from.
    for (;;)
    {
        // Upstream growth from the current cells.
        const bool grown = RunPasses(
            kUpstream,
            [this](CTerrainUnit &u, int32_t c)
            {
                u.m_flags[c] = static_cast<uint16_t>((u.m_flags[c] | kCellDrained) & ~kCellAbsorbed);
                if (m_animationMode == 2)
                {
                    SkEngine::DrawPoint(static_cast<double>(u.CellI(c)) * u.m_prm.dx,
                                        static_cast<double>(u.CellJ(c)) * u.m_prm.dy, 0x00FF00);
                }
                return true;
            },
            [](CTerrainUnit &u) { u.MarkUpstream(); });
        // MarkUpstream runs once per unit and pass, after all current cells of the unit have been
        // flagged as drained.
        if (!grown)
        {
            return false;
        }

        // Depression search: from just outside the watersheds downhill, filling the pits met.
        if (Cancelled())
        {
            return false;
        }
        for (auto &entry : m_units)
        {
            entry.second->StartDepressionSearch();
        }
        for (bool queued = true; queued;)
        {
            if (!FloodPits())
            {
                return false;
            }
            // As in RunPasses, the queue is read before the swap. The closing EndPass runs even if
            // nothing is queued, so levels and flags changed by the last floods reach the
            // neighbours; a cancel is tested here only while work remains.
            queued = AnyQueued();
            if (!EndPass(kSearch) || (queued && Cancelled()))
            {
                return false;
            }
            if (!queued)
            {
                break;
            }
            for (auto &entry : m_units)
            {
                CTerrainUnit &u = *entry.second;
                if (u.m_activity == 2)
                {
                    u.TakeHaloWork();
                    u.SpreadDownstream();
                }
            }
        }

        // Drained cells met again at a depression's edge: upstream growth goes on from them.
        bool any = false;
        for (auto &entry : m_units)
        {
            CTerrainUnit &u = *entry.second;
            for (int32_t pos : u.m_deferred)
            {
                // These cells go straight into the current list, and the mark keeps a cell from
                // entering it twice.
                if (u.m_curMarks[pos] == 0)
                {
                    u.m_curMarks[pos] = 1;
                    u.m_current.push_back(pos);
                }
            }
            u.m_deferred.clear();
            if (!u.m_current.empty())
            {
                u.m_activity = 2;
                u.m_idle = 0;
                any = true;
            }
        }
        if (!any)
        {
            return true;
        }
        static constexpr Field kMarks[] = {Field::CurMarks};
        // The cells are already in the current lists, so nothing may be swapped here; the swap
        // would put the next lists in their place. For the same reason CurMarks is exchanged and
        // not NextMarks.
        if (!EndPass(kMarks, false))
        {
            return false;
        }
    }
}

bool CTerrain::AccumulateFlow()
{
    if (Cancelled())
    {
        return false;
    }
    for (auto &entry : m_units)
    {
        entry.second->ChooseDirections();
    }
    static constexpr Field kDirection[] = {Field::Direction};
    // The loop below also reads the directions of halo cells, which are chosen by the units that
    // own them, so they must be exchanged first.
    ExchangeAll(kDirection);
    // The interior and the ring next to it: every interior cell sees all its inflows.
    for (auto &entry : m_units)
    {
        CTerrainUnit &u = *entry.second;
        ForUnitRange(kUnitFirst - 1, kUnitLast + 1,
                     [&u](int32_t c)
                     {
                         // Drain cells pass nothing on, since the flow ends there. Each other
                         // drained cell sets, in its receiver's mask, the bit that points back to
                         // itself.
                         if (Has(u, c, kCellDrained) && !Has(u, c, kCellDrain) && u.m_direction[c] != 0)
                         {
                             u.m_inflowMask[c + StepOf(u.m_direction[c])] |= ReverseD8(u.m_direction[c]);
                         }
                     });
    }
    for (auto &entry : m_units)
    {
        CTerrainUnit &u = *entry.second;
        u.CountInflows();
        ForUnitRange(kUnitFirst, kUnitLast,
                     [&u](int32_t pos)
                     {
                         // Heads start the sums with themselves alone. A drain that is also a head
                         // gets its counts but is not queued, as it has no receiver to add to.
                         if (Has(u, pos, kCellDrained | kCellHead))
                         {
                             u.m_upstreamCount[pos] = 1;
                             u.m_longestPath[pos] = 1;
                             if (!Has(u, pos, kCellDrain))
                             {
                                 Queue(u, pos);
                             }
                         }
                     });
    }
    static constexpr Field kCounts[] = {Field::UpstreamCount, Field::LongestPath, Field::PendingInflow,
                                        Field::NextMarks};
    static constexpr Field kHeads[] = {Field::InflowMask,  Field::Flags,         Field::UpstreamCount,
                                       Field::LongestPath, Field::PendingInflow, Field::NextMarks};
    if (!EndPass(kHeads))
    {
        return false;
    }
    return RunPasses(
        kCounts,
        [](CTerrainUnit &u, int32_t c)
        {
            const int step = StepOf(u.m_direction[c]);
            if (step == 0)
            {
                return true;
            }
            const int32_t d = c + step;
            // Counts add up while path lengths take the maximum: inflows with counts 6 and 3 add 9
            // cells, and inflows with paths 4 and 2 give a path of 5.
            u.m_upstreamCount[d] += u.m_upstreamCount[c];
            u.m_longestPath[d] = std::max(u.m_longestPath[d], u.m_longestPath[c] + 1);
            // A cell is queued when its last inflow has arrived: with three inflows the pending
            // count goes 2, 1, 0, and only at 0 is the sum fit to be passed on. A receiver outside
            // the interior is left to the unit that owns it.
            if (--u.m_pendingInflow[d] == 0 && Has(u, d, kCellDrained) && !Has(u, d, kCellDrain) &&
                TerrainUid::IsInterior(d))
            {
                Queue(u, d);
            }
            return true;
        },
        [](CTerrainUnit &) {});
}

bool CTerrain::SeedDrain(CTerrainUnit &u, int32_t pos)
{
    const TerrainRecordBuilders &b = u.m_builders;
    const int32_t drain = u.m_drainId[pos];
    const int32_t upstream = u.m_upstreamCount[pos];
    int32_t slot;
    if (Has(u, pos, kCellChannel))
    {
        // The longest path bounds the number of channel cells, and each of them gets its own
        // catchment slot. With a path of 5 the drain cell takes channel position 4 and the first
        // of five consecutive slots.
        const int32_t capacity = u.m_longestPath[pos];
        const int32_t channel = b.CreateChannel(this, capacity, drain);
        slot = b.ReserveCatchments(this, capacity);
        u.m_channelId[pos] = channel;
        u.m_channelPos[pos] = capacity - 1;
        b.LinkChannelDown(this, channel, drain, -1, upstream);
        b.AddChannelCell(this, channel, &u, pos);
    }
    else
    {
        // Without a channel, one catchment takes in the whole watershed of the drain.
        slot = b.ReserveCatchments(this, 1);
    }
    u.m_catchmentIndex[pos] = slot;
    // The catchment must be created before it is linked or filled, as both calls refuse an id that
    // names nothing. Sequence -1 links it to the drain itself, even where a channel starts here.
    b.CreateCatchment(this, slot, u.m_catchmentCount[pos]);
    b.LinkCatchmentDown(this, slot, drain, -1, upstream);
    b.AddCatchmentCell(this, slot, &u, pos);
    if (!Has(u, pos, kCellHead))
    {
        Queue(u, pos);
    }
    // The builders' results are not checked one by one; a failure in any of them shows up in this
    // flag.
    return !m_buildFailed;
}

bool CTerrain::TraceCell(CTerrainUnit &u, int32_t c, int32_t g)
{
    const TerrainRecordBuilders &b = u.m_builders;
    // A head has nothing upstream; any other cell is queued so that the next pass traces its own
    // inflows.
    if (!Has(u, g, kCellHead))
    {
        Queue(u, g);
    }
    u.m_drainId[g] = u.m_drainId[c];
    const bool mainStem = !Has(u, g, kCellBranchStart);
    if (Has(u, g, kCellChannel))
    {
        const int32_t upstream = u.m_upstreamCount[g];
        int32_t channel, position, slot;
        if (!mainStem)
        {
            // A side branch opens its own channel, sized by its longest path and filled from the
            // far end, and joins the downstream channel at the position of c.
            const int32_t capacity = u.m_longestPath[g];
            channel = b.CreateChannel(this, capacity, u.m_drainId[g]);
            slot = b.ReserveCatchments(this, capacity);
            position = capacity - 1;
            b.LinkChannelDown(this, channel, u.m_channelId[c], u.m_channelPos[c], upstream);
        }
        else
        {
            // The main stem goes on in the channel of c: one position lower, one catchment slot
            // higher. From position 4 and slot 10 it moves to position 3 and slot 11, inside the
            // slots reserved when the channel began.
            channel = u.m_channelId[c];
            position = u.m_channelPos[c] - 1;
            slot = u.m_catchmentIndex[c] + 1;
        }
        u.m_channelId[g] = channel;
        u.m_channelPos[g] = position;
        u.m_catchmentIndex[g] = slot;
        b.AddChannelCell(this, channel, &u, g);
        b.CreateCatchment(this, slot, u.m_catchmentCount[g]);
        b.LinkCatchmentDown(this, slot, channel, position, upstream);
        b.AddCatchmentCell(this, slot, &u, g);
    }
    else
    {
        // The main stem leaves the channel cells here, so the channel of c gets no further cells
        // and can be closed. A side cell must not close it, because the main stem may still go on.
        if (Has(u, c, kCellChannel) && mainStem)
        {
            b.FinishChannel(this, u.m_channelId[c]);
        }
        // A cell without a channel joins the catchment of the cell it drains into.
        u.m_catchmentIndex[g] = u.m_catchmentIndex[c];
        b.AddCatchmentCell(this, u.m_catchmentIndex[g], &u, g);
    }
    return !m_buildFailed;
}

bool CTerrain::BuildNetwork()
{
    if (Cancelled())
    {
        return false;
    }
    for (auto &entry : m_units)
    {
        entry.second->MarkMainStems();
    }
    static constexpr Field kFlags[] = {Field::Flags};
    // The exchange between the two loops lets MarkChannelCells see the main stems marked by
    // neighbour units.
    ExchangeAll(kFlags);
    for (auto &entry : m_units)
    {
        entry.second->MarkChannelCells();
    }
    static constexpr Field kChannelCells[] = {Field::Flags, Field::CatchmentCount};
    ExchangeAll(kChannelCells);

    for (auto &entry : m_units)
    {
        CTerrainUnit &u = *entry.second;
        for (int r = kUnitFirst; r <= kUnitLast; ++r)
        {
            for (int col = kUnitFirst; col <= kUnitLast; ++col)
            {
                const int32_t pos = r * kUnitSide + col;
                // Walking the interior alone has each drain seeded once, by the unit that owns its
                // cell.
                if (Has(u, pos, kCellDrain | kCellDrainRecords) && !SeedDrain(u, pos))
                {
                    return false;
                }
            }
        }
    }
    static constexpr Field kRecords[] = {Field::DrainId, Field::ChannelId, Field::ChannelPos,
                                         Field::CatchmentIndex, Field::NextMarks};
    if (!EndPass(kRecords))
    {
        return false;
    }
    // The records of c date from an earlier pass and have been exchanged since, so an interior
    // cell can continue from a c that lies in a neighbour unit.
    return RunPasses(
        kRecords,
        [this](CTerrainUnit &u, int32_t c)
        {
            for (int k = 0; k < 8; ++k)
            {
                const int32_t g = c + kD8Step[k];
                // Each cell is built by the unit that owns it; the others only see its copy.
                if (TerrainUid::IsInterior(g) && u.m_direction[g] == ReverseD8(kD8Code[k]) &&
                    Has(u, g, kCellDrained) && !Has(u, g, kCellDrain) && !TraceCell(u, c, g))
                {
                    return false;
                }
            }
            return true;
        },
        [](CTerrainUnit &) {});
}

} // namespace ChannelNet
