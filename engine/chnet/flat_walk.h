// The walk that gives a freshly filled flat its flow directions, shared by the local floods of a
// unit and by the pit floods that cross units. Internal to the terrain analysis.
#pragma once

#include "terrain_unit.h"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace ChannelNet
{

// A cell of the walk with the D8 codes from it towards the cells of the previous wave.
struct WalkEntry
{
    CTerrainUnit *unit;
    int32_t pos;
    uint8_t candidates;
};

// Cells collected in the wave being built, by unit and position, to add codes to them.
class WaveIndex
{
public:
    WaveIndex() { m_index.reserve(256); }
    void Clear() { m_index.clear(); }
    // The walk-list index of the cell, inserting next when it is new; second is true then.
    std::pair<size_t, bool> Find(const CTerrainUnit *unit, int32_t pos, size_t next)
    {
        auto [it, inserted] = m_index.try_emplace(Key{unit, pos}, next);
        return {it->second, inserted};
    }

private:
    struct Key
    {
        const CTerrainUnit *unit;
        int32_t pos;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const
        {
            return std::hash<const void *>()(k.unit) * 1031u + static_cast<size_t>(k.pos);
        }
    };
    std::unordered_map<Key, size_t, KeyHash> m_index;
};

// Breadth-first from the outlets already in walk (their candidates 0): each wave collects the
// not yet walked cells of the flood (flood id == number) next to the previous wave, each with the
// codes towards the previous-wave cells it touches, and then gives every collected cell the one
// code the direction choice picks, slope 0 and the walked bit. Every cell of the flat so drains
// along a shortest path, in steps, to an outlet. step(unit, pos, k, &unit, &pos) finds neighbour
// k of a cell and returns false where there is none.
template <class Step> void WalkFlat(std::vector<WalkEntry> &walk, WaveIndex &wave, int32_t number, Step step)
{
    size_t begin = 0;
    while (begin < walk.size())
    {
        const size_t end = walk.size();
        wave.Clear();
        for (size_t w = begin; w < end; ++w)
        {
            const WalkEntry from = walk[w];
            for (int k = 0; k < 8; ++k)
            {
                CTerrainUnit *nu = nullptr;
                int32_t np = 0;
                if (!step(from.unit, from.pos, k, nu, np) || nu->m_floodId[np] != number ||
                    (nu->m_flags[np] & kCellWalked) != 0)
                {
                    continue;
                }
                const uint8_t towards = ReverseD8(kD8Code[k]);
                auto [index, isNew] = wave.Find(nu, np, walk.size());
                if (isNew)
                {
                    walk.push_back({nu, np, towards});
                }
                else
                {
                    walk[index].candidates |= towards;
                }
            }
        }
        for (size_t w = end; w < walk.size(); ++w)
        {
            const WalkEntry &e = walk[w];
            e.unit->m_steepestMask[e.pos] = ChooseD8(e.candidates);
            e.unit->m_slope[e.pos] = 0.0f;
            e.unit->m_flags[e.pos] |= kCellWalked;
        }
        begin = end;
    }
}

} // namespace ChannelNet
