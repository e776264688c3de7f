#include "pit_flood.h"

#include <algorithm>

namespace ChannelNet
{

namespace
{
constexpr int kInterior = TerrainUid::kInterior;
constexpr uint16_t kNotQueued = static_cast<uint16_t>(~kCellQueued);
} // namespace

int NeighbourAcross(int32_t pos, int k, int32_t &npos)
{
    // Wraps a column or row that left the interior into the neighbour's and says which way.
    auto wrap = [](int &v)
    {
        if (v < kUnitFirst)
        {
            v += kInterior;
            return -1;
        }
        if (v > kUnitLast)
        {
            v -= kInterior;
            return 1;
        }
        return 0;
    };
    int c = pos % kUnitSide + kD8Di[k], r = pos / kUnitSide + kD8Dj[k];
    const int ox = wrap(c), oy = wrap(r);
    npos = r * kUnitSide + c;
    return ox == 0 && oy == 0 ? -1 : NeighbourSlot(ox, oy);
}

PitFlood::PitFlood()
{
    m_items.reserve(4096);
    m_heap.reserve(4096);
    m_cells.reserve(4096);
    m_walk.reserve(4096);
    m_outlets.reserve(20);
}

void PitFlood::Reset(CTerrainUnit *unit, int32_t pos, int32_t number)
{
    m_items.clear();
    m_heap.clear();
    m_cells.clear();
    m_outlets.clear();
    m_walk.clear();
    m_cells.push_back(Push(unit, pos, unit->m_glev[pos]));
    m_level = unit->m_glev[pos];
    m_fillLevel = unit->m_fillLevel[pos];
    m_number = number;
    m_needsUnit = 0;
    m_done = 0;
}

int32_t PitFlood::Push(CTerrainUnit *unit, int32_t pos, float level)
{
    unit->m_flags[pos] |= kCellQueued;
    m_items.push_back({unit, pos, level});
    return static_cast<int32_t>(m_items.size() - 1);
}

void PitFlood::Expand(int32_t item)
{
    const Item c = m_items[item]; // pushes below may move the items
    c.unit->m_activity = 2;
    c.unit->m_idle = 0;
    for (int k = 0; k < 8; ++k)
    {
        int32_t np = 0;
        const int slot = NeighbourAcross(c.pos, k, np);
        CTerrainUnit *nu = slot < 0 ? c.unit : c.unit->m_neighbours[slot];
        if (nu == nullptr)
        {
            m_missingUnit = TerrainUid::MakeId(c.unit->UnitX() + kNeighbourDx[slot],
                                               c.unit->UnitY() + kNeighbourDy[slot]);
            m_needsUnit = 1;
            return;
        }
        if ((nu->m_flags[np] & kCellQueued) != 0)
        {
            continue;
        }
        const float e = nu->IsValid(np) ? nu->m_glev[np] : -FLT_MAX;
        if (e > m_level)
        {
            m_heap.push_back(Push(nu, np, e));
            std::push_heap(m_heap.begin(), m_heap.end(), Later{&m_items});
        }
        else if (e < m_level)
        {
            m_outlets.push_back(Push(nu, np, e));
        }
        else if (m_mergeArmed != 0 && nu->m_floodId[np] == m_keptNumber)
        {
            MergeKept();
        }
        else
        {
            m_cells.push_back(Push(nu, np, e));
        }
    }
}

// The flat shortcut: the kept flat joins the flood at once instead of cell by cell. The cell
// that met it is one of the kept cells.
void PitFlood::MergeKept()
{
    for (const Item &kept : m_keptItems)
    {
        if ((kept.unit->m_flags[kept.pos] & kCellQueued) == 0)
        {
            m_cells.push_back(Push(kept.unit, kept.pos, kept.level));
        }
    }
    m_mergeArmed = 0;
}

void PitFlood::Run()
{
    if (!m_outlets.empty() && m_done != 0)
    {
        return;
    }
    // A resumed flood expands its cells again: cells queued before are skipped, so only the
    // neighbours in the unit that was missing are added.
    size_t next = 0;
    for (;;)
    {
        for (; next < m_cells.size(); ++next)
        {
            Expand(m_cells[next]);
            if (m_needsUnit != 0)
            {
                return;
            }
        }
        if (!m_outlets.empty() || m_heap.empty())
        {
            // Without outlets and heap the flood has nowhere to go: it ends where it stands.
            m_done = 1;
            return;
        }
        m_level = m_items[m_heap.front()].level;
        while (!m_heap.empty() && m_items[m_heap.front()].level == m_level)
        {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later{&m_items});
            m_cells.push_back(m_heap.back());
            m_heap.pop_back();
        }
    }
}

void PitFlood::Finish()
{
    for (int32_t i : m_cells)
    {
        const Item &it = m_items[i];
        it.unit->m_floodId[it.pos] = m_number;
        it.unit->m_flags[it.pos] =
            static_cast<uint16_t>((it.unit->m_flags[it.pos] | kCellFlattened) & ~(kCellPit | kCellAbsorbed));
        it.unit->m_glev[it.pos] = m_level;
    }
    for (int32_t i : m_outlets)
    {
        m_walk.push_back({m_items[i].unit, m_items[i].pos, 0});
    }
    for (const Item &it : m_items)
    {
        it.unit->m_flags[it.pos] &= kNotQueued;
    }
    WalkFlat(m_walk, m_wave, m_number,
             [](CTerrainUnit *u, int32_t pos, int k, CTerrainUnit *&nu, int32_t &np)
             {
                 const int slot = NeighbourAcross(pos, k, np);
                 nu = slot < 0 ? u : u->m_neighbours[slot];
                 return nu != nullptr;
             });
    for (int32_t i : m_cells)
    {
        m_items[i].unit->m_flags[m_items[i].pos] &= static_cast<uint16_t>(~kCellWalked);
    }
    // The depression search goes on across the flat.
    for (int32_t i : m_cells)
    {
        m_items[i].unit->VisitCell(m_items[i].pos, m_fillLevel);
    }
    if (m_cells.size() > m_keptItems.size())
    {
        KeepFlat();
    }
}

void PitFlood::KeepFlat()
{
    m_keptItems.clear();
    for (int32_t i : m_cells)
    {
        m_keptItems.push_back({m_items[i].unit, m_items[i].pos, m_level});
    }
    m_keptNumber = m_number;
    m_mergeArmed = 1;
}

bool PitFlood::FloodPits(TerrainPlane &plane, int32_t &floodCounter)
{
    // Units created by a flood enter the map; those ahead of the walk are visited by it.
    for (auto it = plane.Units().begin(); it != plane.Units().end(); ++it)
    {
        CTerrainUnit *unit = it->second.get();
        if (unit->m_activity != 2)
        {
            continue;
        }
        // Finishing a flood may put further pits on this very list.
        for (size_t p = 0; p < unit->m_pits.size(); ++p)
        {
            const int32_t pos = unit->m_pits[p];
            if ((unit->m_flags[pos] & kCellPit) == 0)
            {
                continue;
            }
            Reset(unit, pos, floodCounter++);
            for (;;)
            {
                Run();
                if (m_needsUnit == 0)
                {
                    break;
                }
                if (plane.GetOrCreateUnit(m_missingUnit) == nullptr)
                {
                    return false;
                }
                m_needsUnit = 0;
            }
            Finish();
        }
    }
    for (const auto &entry : plane.Units())
    {
        if (entry.second->m_activity == 2)
        {
            entry.second->ExchangeHalo(CTerrainUnit::Field::Glev);
        }
    }
    return true;
}

} // namespace ChannelNet
