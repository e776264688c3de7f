/*
 * Prepares one block of terrain cells, then runs the passes that grow watersheds, search
 * depressions and derive flow directions, channel cells and catchment sizes. PrepareUnit marks
 * pits and lets LocalFlood raise those that spill within the interior, and later passes read the
 * resulting levels. MarkUpstream and SpreadDownstream consume m_current and queue into m_next,
 * with the next mark buffer guarding against duplicates. SwapWork then turns next into current,
 * and TakeHaloWork adds what neighbours queued. Ring cells are current only after ExchangeHalo has
 * run for the fields a pass reads, so the caller has to interleave passes, swaps and exchanges.
 */
#include "terrain_unit.h"

#include "draw_log.h"
#include "flat_walk.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <thread>

namespace ChannelNet
{

// Pairs with the extern template declaration in the header, which stops other includers from
// instantiating the plane implicitly; the definitions are emitted here.
template class TDynDdmPlane<CTerrainUnit, TerrainUid>;

namespace
{

// The order in which a direction is taken from several bits.
constexpr uint8_t kChoiceOrder[8] = {4, 1, 64, 16, 8, 2, 128, 32};
// Neighbour indices (into the D8 tables) by ascending position step.
constexpr int kByPosition[8] = {5, 6, 7, 4, 0, 3, 2, 1};

// Splitting the position into column and row catches steps that wrap round a row end. Position 95
// is row 2, column 31; one step east gives 96, which is row 3, column 0, and column 0 is rejected.
constexpr bool InRange(int32_t pos, int lo, int hi)
{
    const int c = pos % kUnitSide, r = pos / kUnitSide;
    return c >= lo && c <= hi && r >= lo && r <= hi;
}
constexpr bool IsInterior(int32_t pos)
{
    return InRange(pos, kUnitFirst, kUnitLast);
}

// The D8 index of a code, or -1 for anything else.
int D8Index(uint8_t code)
{
    // The bit number doubles as the table index: code 64 gives 6, and kD8Code[6] is 64. Zero and
    // masks with several bits give -1, so callers must test the result before indexing.
    return std::has_single_bit(static_cast<unsigned>(code)) ? std::countr_zero(static_cast<unsigned>(code))
                                                            : -1;
}

} // namespace

uint8_t ChooseD8(uint8_t mask)
{
    // The first code in preference order that is present wins. Mask 3 holds 1 and 2; code 4 is
    // absent, so 1 is returned.
    for (uint8_t code : kChoiceOrder)
    {
        if ((mask & code) != 0)
        {
            return code;
        }
    }
    return 0;
}

CTerrainUnit::CTerrainUnit()
{
    // NextMarks compares against m_curMarks, so this pointer has to be set before any pass asks
    // for the other buffer.
    m_curMarks = m_marks[0];
    // The two mark buffers are contiguous, so one run of 2 * kCells clears both.
    std::fill_n(&m_marks[0][0], 2 * kCells, uint8_t{0});
    std::fill_n(m_valid, kCells, uint8_t{1});
    std::fill_n(m_precipId, kCells, -1);
    std::fill_n(m_effPrecipRate, kCells, 0.7f);
    std::fill_n(m_ebot, kCells, 0.1f);
    std::fill_n(m_soil, kCells, uint8_t{1});
    std::fill_n(m_glev, kCells, 1.0f);
    std::fill_n(m_fillLevel, kCells, -FLT_MAX);
    std::fill_n(m_slope, kCells, -1.0f);
    std::fill_n(m_flags, kCells, uint16_t{0});
    std::fill_n(m_direction, kCells, uint8_t{0});
    // Zero means "not computed yet" to MarkUpstream and SpreadDownstream, which fill the mask on
    // first use. A cell whose neighbours are all higher also keeps 0 and is simply computed again
    // when met.
    std::fill_n(m_steepestMask, kCells, uint8_t{0});
    std::fill_n(m_networkMask, kCells, uint8_t{0});
    std::fill_n(m_inflowMask, kCells, uint8_t{0});
    std::fill_n(m_pendingInflow, kCells, 0);
    std::fill_n(m_drainId, kCells, -1);
    std::fill_n(m_floodId, kCells, -1);
    std::fill_n(m_channelId, kCells, -1);
    std::fill_n(m_channelPos, kCells, -1);
    std::fill_n(m_catchmentIndex, kCells, -1);
    // The count starts at 1 because a cell counts itself.
    std::fill_n(m_upstreamCount, kCells, 1);
    std::fill_n(m_catchmentCount, kCells, 0);
    std::fill_n(m_longestPath, kCells, 0);
    // Enough for an interior full of work. Ring cells appended by TakeHaloWork come on top, and
    // the vector may grow for them.
    m_current.reserve(kWorkReserve);
    m_next.reserve(kWorkReserve);
}

// --- Local floods -------------------------------------------------------------------------------

namespace
{

// Fills the depressions that lie wholly inside one unit, when the unit is prepared. One object
// serves all pits of the unit, so that its lists allocate once per unit. A flood that would need
// a cell outside the interior is abandoned and left for a pit flood of the depression search.
class LocalFlood
{
public:
    explicit LocalFlood(CTerrainUnit &unit) : m_unit(unit)
    {
        m_cells.reserve(256);
        m_outlets.reserve(10);
        m_heap.reserve(256);
        m_walk.reserve(256);
    }

    // Floods upward from one pit. Cells at the current level are expanded until none are left; if
    // a lower neighbour turned up, the flood spills and finishes, otherwise the level rises to the
    // lowest waiting cell. With a pit at 1.0 and a rim whose lowest cell is 1.5, the level steps
    // to 1.5, and if that rim cell touches ground at 1.2, the flooded cells all end at 1.5. Ground
    // levels are not written before Finish.
    void Run(int32_t pit)
    {
        // Interior positions start at 66, so a region number is at most -66 and cannot be confused
        // with the -1 that the constructor stores for no flood.
        m_region = -pit;
        m_count = 0;
        m_cells.clear();
        m_outlets.clear();
        m_heap.clear();
        m_walk.clear();
        m_level = m_unit.m_glev[pit];
        m_cells.push_back(QueueAtLevel(pit, m_level));
        m_abandon = false;

        // Kept across level rises, so that each surface cell is expanded once.
        size_t next = 0;
        for (;;)
        {
            // Expand appends cells of equal level to m_cells, so the size is read afresh on each
            // turn and a flat is covered in a single sweep.
            for (; next < m_cells.size(); ++next)
            {
                Expand(m_queued[m_cells[next]].pos);
                if (m_abandon)
                {
                    Abandon();
                    return;
                }
            }
            // Tested only once the whole level is expanded. Stopping at the first lower neighbour
            // would miss other outlets and leave part of the flat outside the region.
            if (!m_outlets.empty())
            {
                Finish();
                return;
            }
            if (m_heap.empty())
            {
                // Unreachable: the flood meets the interior border before it runs out of cells.
                Abandon();
                return;
            }
            m_level = m_queued[m_heap.front()].level;
            // Takes all waiting cells of the new level together, since they belong to the same
            // water surface.
            while (!m_heap.empty() && m_queued[m_heap.front()].level == m_level)
            {
                std::pop_heap(m_heap.begin(), m_heap.end(), Later{m_queued});
                m_cells.push_back(m_heap.back());
                m_heap.pop_back();
            }
        }
    }

private:
    struct Queued
    {
        int32_t pos;
        float level;
    };
    // Heap order: the lowest level first, ties by queuing order.
    struct Later
    {
        const Queued *queued;
        bool operator()(int32_t a, int32_t b) const
        {
            // The standard heap keeps its greatest element in front, so "later" must compare as
            // greater. For entries 3 and 7 at the same level, 7 is the later one and 3 comes out
            // first, which makes the order fully determined.
            return queued[a].level > queued[b].level || (queued[a].level == queued[b].level && a > b);
        }
    };

    // The queued bit admits a cell once per flood. The level is stored beside the position because
    // an invalid cell is queued with a substitute level. Returns the entry's index in m_queued,
    // which is what the lists hold.
    int32_t QueueAtLevel(int32_t pos, float level)
    {
        m_unit.m_flags[pos] |= kCellQueued;
        m_queued[m_count] = {pos, level};
        return m_count++;
    }

    // Sorts the unqueued neighbours of a surface cell into three lists: higher ones wait on the
    // heap, lower ones become outlets, equal ones join the surface. A neighbour outside the
    // interior ends the flood, so a pit in the first or last interior row or column is given up at
    // once.
    void Expand(int32_t pos)
    {
        for (int k = 0; k < 8; ++k)
        {
            const int32_t n = pos + kD8Step[k];
            if (!IsInterior(n))
            {
                m_abandon = true;
                return;
            }
            if ((m_unit.m_flags[n] & kCellQueued) != 0)
            {
                continue;
            }
            // An invalid cell counts as the lowest possible ground, so water spills into it as
            // into any outlet.
            const float e = m_unit.IsValid(n) ? m_unit.m_glev[n] : -FLT_MAX;
            const int32_t q = QueueAtLevel(n, e);
            if (e > m_level)
            {
                m_heap.push_back(q);
                std::push_heap(m_heap.begin(), m_heap.end(), Later{m_queued});
            }
            else if (e < m_level)
            {
                m_outlets.push_back(q);
            }
            else
            {
                m_cells.push_back(q);
            }
        }
    }

    // Clears the queued bit of each entry, including waiting and outlet cells. As levels, regions
    // and pit bits are still untouched when Run calls this, an abandoned flood leaves the cells as
    // it found them.
    void Abandon()
    {
        for (int32_t q = 0; q < m_count; ++q)
        {
            m_unit.m_flags[m_queued[q].pos] &= static_cast<uint16_t>(~kCellQueued);
        }
    }

    // Commits the flood: the surface gets its region and final level first, then the walk starts
    // from the outlets and works over the levelled cells.
    void Finish()
    {
        for (int32_t q : m_cells)
        {
            const int32_t pos = m_queued[q].pos;
            m_unit.m_floodId[pos] = m_region;
            // Dropping the pit bit keeps PrepareUnit from starting another flood for a second pit
            // in the same depression.
            m_unit.m_flags[pos] = static_cast<uint16_t>((m_unit.m_flags[pos] | kCellFlattened) & ~kCellPit);
            m_unit.m_glev[pos] = m_level;
        }
        Abandon(); // every queued cell loses its queued bit
        for (int32_t q : m_outlets)
        {
            m_walk.push_back({&m_unit, m_queued[q].pos, 0});
        }
        // The step function keeps the walk in this unit: the neighbour unit is the same unit, and
        // the result says whether the neighbour is an interior cell.
        WalkFlat(m_walk, m_wave, m_region,
                 [](CTerrainUnit *u, int32_t pos, int k, CTerrainUnit *&nu, int32_t &np)
                 {
                     np = pos + kD8Step[k];
                     nu = u;
                     return IsInterior(np);
                 });
        // The walked bit belongs to the running flood, so it is taken off the surface cells before
        // the next pit is handled.
        for (int32_t q : m_cells)
        {
            m_unit.m_flags[m_queued[q].pos] &= static_cast<uint16_t>(~kCellWalked);
        }
    }

    CTerrainUnit &m_unit;
    int32_t m_region = 0;
    float m_level = 0.0f;
    bool m_abandon = false;
    // A unit's interior has 784 cells, each queued at most once.
    Queued m_queued[1024];
    // Number of entries in use; entries of m_queued from here on are stale or never written and
    // must not be read.
    int32_t m_count = 0;
    // This list, m_outlets and m_heap hold indices into m_queued, not cell positions.
    std::vector<int32_t> m_cells;
    std::vector<int32_t> m_outlets;
    std::vector<int32_t> m_heap;
    std::vector<WalkEntry> m_walk;
    WaveIndex m_wave;
};

} // namespace

void CTerrainUnit::PrepareUnit()
{
    // Must come first, because the loop below starts floods from the pit bits and MarkPits would
    // overwrite any that a flood had cleared.
    MarkPits();
    // The queue array alone takes 8 KB, so the object is placed on the heap rather than the stack.
    auto flood = std::make_unique<LocalFlood>(*this);
    ForUnitRange(kUnitFirst, kUnitLast,
                 [&](int32_t pos)
                 {
                     // Read at the moment the cell is reached, not collected beforehand: an
                     // earlier flood may have cleared the bit.
                     if ((m_flags[pos] & kCellPit) != 0)
                     {
                         flood->Run(pos);
                     }
                 });
}

// --- Per-cell passes ----------------------------------------------------------------------------

void CTerrainUnit::MarkPits()
{
    ForUnitRange(kUnitFirst, kUnitLast,
                 [&](int32_t pos)
                 {
                     bool pit = IsValid(pos);
                     for (int k = 0; k < 8 && pit; ++k)
                     {
                         const int32_t n = pos + kD8Step[k];
                         // Equal neighbours do not disqualify a cell, so each cell of a flat
                         // hollow is a pit. In a 5 x 5 flat ringed by higher ground all 25 cells
                         // are marked, and the first successful flood clears them together. Border
                         // cells read levels and validity from the halo.
                         pit = IsValid(n) && !(m_glev[n] < m_glev[pos]);
                     }
                     m_flags[pos] = pit ? static_cast<uint16_t>(m_flags[pos] | kCellPit)
                                        : static_cast<uint16_t>(m_flags[pos] & ~kCellPit);
                 });
}

void CTerrainUnit::ComputeSteepestDescent(int32_t pos)
{
    float drops[8];
    float largest = -FLT_MAX;
    for (int k = 0; k < 8; ++k)
    {
        const int32_t n = pos + kD8Step[k];
        if (!IsValid(n))
        {
            drops[k] = FLT_MAX; // water leaves the known ground there
        }
        else
        {
            const float factor = kD8Di[k] == 0 ? m_prm.yFactor : kD8Dj[k] == 0 ? 1.0f : m_prm.diagonalFactor;
            drops[k] = (m_glev[pos] - m_glev[n]) * factor;
        }
        largest = std::max(largest, drops[k]);
    }
    uint8_t mask = 0;
    // A largest drop of zero still counts, so a cell on a flat points to its equal neighbours.
    // Only when all neighbours are higher does the mask stay 0, and the slope is then negative.
    if (!(largest < 0.0f))
    {
        for (int k = 0; k < 8; ++k)
        {
            // Exact comparison is sound here because largest is a copy of one of these values;
            // ties set several bits.
            mask |= drops[k] == largest ? kD8Code[k] : 0;
        }
    }
    m_steepestMask[pos] = mask;
    m_slope[pos] = largest * m_prm.invDx;
}

void CTerrainUnit::TakeHaloWork()
{
    // The passes here mark interior cells only, so a mark in the ring arrives through a halo
    // exchange. The marks must be exchanged before this call, or the neighbours' work is missed.
    const uint8_t *marks = m_curMarks;
    auto take = [&](int32_t pos)
    {
        if (marks[pos] != 0)
        {
            m_current.push_back(pos);
        }
    };
    // Neighbours 0 to 3 are the sides at low column, high column, low row and high row. A side
    // without a unit is skipped.
    if (m_neighbours[0] != nullptr)
    {
        for (int r = kUnitFirst; r <= kUnitLast; ++r)
        {
            take(r * kUnitSide + kUnitFirst - 1);
        }
    }
    if (m_neighbours[1] != nullptr)
    {
        for (int r = kUnitFirst; r <= kUnitLast; ++r)
        {
            take(r * kUnitSide + kUnitLast + 1);
        }
    }
    if (m_neighbours[2] != nullptr)
    {
        for (int c = kUnitFirst; c <= kUnitLast; ++c)
        {
            take((kUnitFirst - 1) * kUnitSide + c);
        }
    }
    if (m_neighbours[3] != nullptr)
    {
        for (int c = kUnitFirst; c <= kUnitLast; ++c)
        {
            take((kUnitLast + 1) * kUnitSide + c);
        }
    }
    // Positions 33, 62, 961 and 990, in the order of neighbours 4 to 7: low row before high row,
    // and low column before high column within each.
    constexpr int32_t kCorners[4] = {
        (kUnitFirst - 1) * kUnitSide + kUnitFirst - 1, (kUnitFirst - 1) * kUnitSide + kUnitLast + 1,
        (kUnitLast + 1) * kUnitSide + kUnitFirst - 1, (kUnitLast + 1) * kUnitSide + kUnitLast + 1};
    for (int d = 0; d < 4; ++d)
    {
        if (m_neighbours[4 + d] != nullptr)
        {
            take(kCorners[d]);
        }
    }
}

void CTerrainUnit::MarkUpstream()
{
    // Units at any other activity value skip the pass. VisitCell and StartDepressionSearch set 2
    // when they bring work.
    if (m_activity != 2)
    {
        return;
    }
    uint8_t *next = NextMarks();
    for (int32_t c : m_current)
    {
        for (int k = 0; k < 8; ++k)
        {
            const int32_t n = c + kD8Step[k];
            // Exactly 1: cells of other validity values never join a watershed by upstream marking.
            if (!IsInterior(n) || m_valid[n] != 1 || (m_flags[n] & (kCellDrained | kCellPit)) != 0)
            {
                continue;
            }
            if (m_steepestMask[n] == 0)
            {
                ComputeSteepestDescent(n);
            }
            // The neighbour in direction k reaches the current cell by the reverse code. For the
            // eastern neighbour, k is 0 and the code 1 becomes 16, west, which must be among its
            // steepest directions.
            const uint8_t towards = ReverseD8(kD8Code[k]);
            if ((m_steepestMask[n] & towards) != 0)
            {
                // Set even if the cell is already queued: it may drain into several current cells,
                // and each adds its bit. The drained bit is not set in this method, so the cell
                // still passes the test above within the same pass.
                m_networkMask[n] |= towards;
                if (next[n] == 0)
                {
                    next[n] = 1;
                    m_next.push_back(n);
                }
            }
        }
    }
}

void CTerrainUnit::VisitCell(int32_t pos, float x)
{
    uint8_t *next = NextMarks();
    // Refuses cells already queued or absorbed, unknown ground, ground below the truncation level,
    // and ground too far under the arriving level. With the default limit of 300, level 350 over
    // ground at 50 is refused, while ground at 51 is accepted.
    if (next[pos] != 0 || (m_flags[pos] & kCellAbsorbed) != 0 || !IsValid(pos) ||
        x - m_glev[pos] >= m_prm.watershedGlevError || m_glev[pos] < m_prm.truncationLevel)
    {
        return;
    }
    // A drained cell with at least one undrained neighbour lies on the watershed's edge and is put
    // aside instead of absorbed. No mark is set, so it can enter m_deferred more than once. A
    // drained cell surrounded by drained ones carries on below.
    if (IsDrained(pos))
    {
        for (int k = 0; k < 8; ++k)
        {
            if (!IsDrained(pos + kD8Step[k]))
            {
                m_deferred.push_back(pos);
                if (m_prm.animationMode == 2)
                {
                    DrawCellPoint(pos, 0xFF0000);
                }
                return;
            }
        }
    }
    m_activity = 2;
    m_idle = 0;
    // The first level to arrive stays, because the absorbed bit turns later visits away.
    // SpreadDownstream hands the same value on, so cells further down keep the level at which the
    // depression was entered.
    m_fillLevel[pos] = x;
    m_flags[pos] |= kCellAbsorbed;
    next[pos] = 1;
    m_next.push_back(pos);
    if ((m_flags[pos] & kCellPit) != 0)
    {
        m_pits.push_back(pos);
    }
}

void CTerrainUnit::StartDepressionSearch()
{
    // Includes the inner halo ring, since a drained cell there can border an undrained interior
    // cell of this unit.
    ForUnitRange(kUnitFirst - 1, kUnitLast + 1,
                 [&](int32_t pos)
                 {
                     if ((m_flags[pos] & (kCellDrained | kCellDrain)) != kCellDrained)
                     {
                         return;
                     }
                     // Ascending positions fix the order in which cells enter m_next and m_pits.
                     for (int k : kByPosition)
                     {
                         const int32_t n = pos + kD8Step[k];
                         if (!IsDrained(n) && IsInterior(n) && IsValid(n))
                         {
                             VisitCell(n, m_glev[pos]);
                         }
                     }
                 });
    // VisitCell already does this for cells it accepts; the test also covers work that was in
    // m_next before the call.
    if (!m_next.empty())
    {
        m_activity = 2;
        m_idle = 0;
    }
}

void CTerrainUnit::SpreadDownstream()
{
    if (m_activity != 2)
    {
        return;
    }
    // Visits append to the next list only, so the current list stays put.
    for (int32_t c : m_current)
    {
        // Works for ring cells too: with a halo two cells wide, the neighbours of an inner ring
        // cell are still held.
        if (m_steepestMask[c] == 0)
        {
            ComputeSteepestDescent(c);
        }
        if (m_prm.animationMode == 2)
        {
            DrawCellPoint(c, 0);
        }
        for (int k = 0; k < 8; ++k)
        {
            const int32_t n = c + kD8Step[k];
            if ((m_steepestMask[c] & kD8Code[k]) != 0 && IsInterior(n) && IsValid(n))
            {
                // For a ring cell this level comes from the halo, so the fill levels must be
                // exchanged along with the marks.
                VisitCell(n, m_fillLevel[c]);
            }
        }
    }
}

void CTerrainUnit::ChooseDirections()
{
    ForUnitRange(kUnitFirst, kUnitLast,
                 [&](int32_t pos)
                 {
                     // Drain cells and undrained cells get 0, which ends a downstream path. A
                     // network mask of 6 holds 2 and 4, and 4 is chosen.
                     m_direction[pos] = (m_flags[pos] & (kCellDrained | kCellDrain)) == kCellDrained
                                            ? ChooseD8(m_networkMask[pos])
                                            : 0;
                 });
}

void CTerrainUnit::CountInflows()
{
    ForUnitRange(kUnitFirst, kUnitLast,
                 [&](int32_t pos)
                 {
                     if (!IsDrained(pos))
                     {
                         return;
                     }
                     // One pending inflow per bit, so mask 17 gives 2. A cell with none becomes a
                     // head.
                     m_pendingInflow[pos] = std::popcount(static_cast<unsigned>(m_inflowMask[pos]));
                     m_flags[pos] = m_pendingInflow[pos] == 0
                                        ? static_cast<uint16_t>(m_flags[pos] | kCellHead)
                                        : static_cast<uint16_t>(m_flags[pos] & ~kCellHead);
                 });
}

void CTerrainUnit::MarkMainStems()
{
    ForUnitRange(kUnitFirst - 1, kUnitLast + 1,
                 [&](int32_t c)
                 {
                     if ((m_flags[c] & (kCellDrained | kCellDrain)) != kCellDrained)
                     {
                         return;
                     }
                     const int kc = D8Index(m_direction[c]);
                     // Without a direction the cell stands in as its own downstream cell. Its path
                     // length cannot equal itself plus one, so it ends as a branch start.
                     const int32_t d = kc < 0 ? c : c + kD8Step[kc];
                     // The stem follows the longest path. If inflows from east and north both have
                     // length 7 and the cell below has 8, both pass this test; the scan then keeps
                     // the east one and makes the north one a branch start.
                     bool mainStem = m_longestPath[d] == m_longestPath[c] + 1;
                     if (mainStem && std::popcount(static_cast<unsigned>(m_inflowMask[d])) > 1)
                     {
                         // An equally long inflow that comes first in code order, seen from d, wins.
                         for (int k = 0; k < 8; ++k)
                         {
                             // Column and row are stepped separately, because adding a position
                             // step at column 31 would land in the next row.
                             const int gc = d % kUnitSide + kD8Di[k], gr = d / kUnitSide + kD8Dj[k];
                             const int32_t g = gr * kUnitSide + gc;
                             // Reaching the cell itself means no equally long inflow precedes it,
                             // so it keeps the stem.
                             if (g == c)
                             {
                                 break;
                             }
                             // d may lie on the outermost halo ring, whose outer neighbours are not held.
                             if (gc >= 0 && gc < kUnitSide && gr >= 0 && gr < kUnitSide &&
                                 m_direction[g] == ReverseD8(kD8Code[k]) &&
                                 m_longestPath[g] == m_longestPath[c])
                             {
                                 mainStem = false;
                                 break;
                             }
                         }
                     }
                     m_flags[c] = mainStem ? static_cast<uint16_t>(m_flags[c] & ~kCellBranchStart)
                                           : static_cast<uint16_t>(m_flags[c] | kCellBranchStart);
                 });
}

void CTerrainUnit::MarkChannelCells()
{
    const int32_t largest = m_prm.maxCatchmentCellNum;
    ForUnitRange(kUnitFirst - 1, kUnitLast + 1,
                 [&](int32_t pos)
                 {
                     if (!IsDrained(pos))
                     {
                         return;
                     }
                     m_flags[pos] = m_upstreamCount[pos] > largest
                                        ? static_cast<uint16_t>(m_flags[pos] | kCellChannel)
                                        : static_cast<uint16_t>(m_flags[pos] & ~kCellChannel);
                     int32_t count = 1;
                     if ((m_flags[pos] & kCellHead) == 0)
                     {
                         for (int k = 0; k < 8; ++k)
                         {
                             const int32_t g = pos + kD8Step[k];
                             // Sums the inflows that are not channel cells themselves. With the
                             // default limit of 400, inflows of 250, 380 and 700 give 1 + 250 +
                             // 380 = 631. The range stops at the inner ring because its neighbours
                             // are the last cells held.
                             if (m_direction[g] == ReverseD8(kD8Code[k]) && m_upstreamCount[g] <= largest)
                             {
                                 count += m_upstreamCount[g];
                             }
                         }
                     }
                     m_catchmentCount[pos] = count;
                 });
}

void CTerrainUnit::SwapWork()
{
    // Fetched before m_curMarks changes, as NextMarks depends on it. The old current buffer is
    // cleared in full, ring included, so it can serve as the next one.
    uint8_t *next = NextMarks();
    std::fill_n(m_curMarks, kCells, uint8_t{0});
    m_curMarks = next;
    // Swapping instead of copying keeps the storage of both lists.
    m_current.swap(m_next);
    m_next.clear();
}

// --- Halo exchanges and drawing -----------------------------------------------------------------

void CTerrainUnit::ExchangeHalo(Field field)
{
    // The element type given in each case must match the array's. A new field needs its own case,
    // because there is no default.
    switch (field)
    {
    case Field::Valid:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_valid; });
    case Field::Soil:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_soil; });
    case Field::SteepestMask:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_steepestMask; });
    case Field::Direction:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_direction; });
    case Field::NetworkMask:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_networkMask; });
    case Field::InflowMask:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_inflowMask; });
    // The buffer is looked up in the unit passed in, since two units need not have the same buffer
    // as current.
    case Field::CurMarks:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.m_curMarks; });
    case Field::NextMarks:
        return TDynDdmPlaneUnit::ExchangeHalo<uint8_t>([](CTerrainUnit &u) { return u.NextMarks(); });
    case Field::Flags:
        return TDynDdmPlaneUnit::ExchangeHalo<uint16_t>([](CTerrainUnit &u) { return u.m_flags; });
    case Field::PrecipId:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_precipId; });
    case Field::PendingInflow:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_pendingInflow; });
    case Field::DrainId:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_drainId; });
    case Field::FloodId:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_floodId; });
    case Field::ChannelId:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_channelId; });
    case Field::ChannelPos:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_channelPos; });
    case Field::CatchmentIndex:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_catchmentIndex; });
    case Field::UpstreamCount:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_upstreamCount; });
    case Field::CatchmentCount:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_catchmentCount; });
    case Field::LongestPath:
        return TDynDdmPlaneUnit::ExchangeHalo<int32_t>([](CTerrainUnit &u) { return u.m_longestPath; });
    case Field::EffPrecipRate:
        return TDynDdmPlaneUnit::ExchangeHalo<float>([](CTerrainUnit &u) { return u.m_effPrecipRate; });
    case Field::Ebot:
        return TDynDdmPlaneUnit::ExchangeHalo<float>([](CTerrainUnit &u) { return u.m_ebot; });
    case Field::Glev:
        return TDynDdmPlaneUnit::ExchangeHalo<float>([](CTerrainUnit &u) { return u.m_glev; });
    case Field::FillLevel:
        return TDynDdmPlaneUnit::ExchangeHalo<float>([](CTerrainUnit &u) { return u.m_fillLevel; });
    case Field::Slope:
        return TDynDdmPlaneUnit::ExchangeHalo<float>([](CTerrainUnit &u) { return u.m_slope; });
    }
}

void CTerrainUnit::ExchangeAllHalos()
{
    // Relies on Valid being first and Slope last in the enumeration; a field added outside that
    // span would be left out.
    for (int f = static_cast<int>(Field::Valid); f <= static_cast<int>(Field::Slope); ++f)
    {
        ExchangeHalo(static_cast<Field>(f));
    }
}

void CTerrainUnit::AnimateCreation()
{
    if (m_prm.animationMode != 1 && m_prm.animationMode != 2)
    {
        return;
    }
    std::this_thread::yield(); // lets a viewer on another thread keep up with the growth
    // A unit covers 28 interior cells each way. Unit 2 with a cell size of 10 spans x from 560 to
    // 840.
    const double x0 = 28.0 * UnitX() * m_prm.dx, y0 = 28.0 * UnitY() * m_prm.dy;
    const double x1 = (28.0 * UnitX() + 28.0) * m_prm.dx, y1 = (28.0 * UnitY() + 28.0) * m_prm.dy;
    SkEngine::DrawRect(x0, y0, x1, y1, 0);
    SkEngine::DrawFlush(false);
}

void CTerrainUnit::DrawCellPoint(int32_t pos, int32_t colour) const
{
    // Converting to double first keeps large cell indices exact; a float product would round them
    // beyond 16,777,216.
    SkEngine::DrawPoint(static_cast<double>(CellI(pos)) * m_prm.dx,
                        static_cast<double>(CellJ(pos)) * m_prm.dy, colour);
}

} // namespace ChannelNet
