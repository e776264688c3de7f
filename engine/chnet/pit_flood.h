// The pit flood: a priority flood over ground levels that fills a depression the depression search
// has reached, following cells into neighbour units and creating units where it needs them. One
// work record per terrain serves every pit flood of an analysis; its kept flood (the largest flat
// so far) lets a later flood take that flat in at once.
#pragma once

#include "flat_walk.h"
#include "terrain_unit.h"

#include <cstdint>
#include <vector>

namespace ChannelNet
{

class PitFlood
{
public:
    struct Item
    {
        CTerrainUnit *unit;
        int32_t pos;
        float level;
    };

    PitFlood();

    // Floods every pit that is still a pit on the pit lists of the active units, in map and list
    // order, numbering the floods from floodCounter on; then the active units exchange their
    // ground levels. False when a needed unit could not be had because the analysis was cancelled.
    bool FloodPits(TerrainPlane &plane, int32_t &floodCounter);

    // Empties the lists (the kept flood stays) and starts a flood numbered number at a pit.
    void Reset(CTerrainUnit *unit, int32_t pos, int32_t number);
    // Queues a cell: queued bit and a new item, whose index is returned.
    int32_t Push(CTerrainUnit *unit, int32_t pos, float level);
    // Expands one item; sets m_needsUnit and m_missingUnit where a neighbour unit is missing.
    void Expand(int32_t item);
    // Expands from the first cell of the cell list until the flood has outlets (m_done) or needs
    // a unit.
    void Run();
    // Flattens the cell list at the flood's level, gives the flat its directions and lets the
    // depression search go on from it.
    void Finish();
    // Keeps the cell list as the flat that a later flood may take in at once.
    void KeepFlat();

    int32_t m_number = 0;
    float m_level = 0.0f;     // the level the flood has risen to
    float m_fillLevel = 0.0f; // the pit's fill level, handed on to the flattened cells
    uint8_t m_needsUnit = 0;
    int64_t m_missingUnit = 0;
    uint8_t m_done = 0;
    std::vector<Item> m_items;      // every cell queued, in queuing order
    std::vector<int32_t> m_heap;    // item indices, lowest level first
    std::vector<int32_t> m_cells;   // item indices at the flood's level, in expansion order
    std::vector<int32_t> m_outlets; // item indices below the flood's level
    std::vector<WalkEntry> m_walk;
    int32_t m_keptNumber = -1;
    std::vector<Item> m_keptItems;
    uint8_t m_mergeArmed = 0;

private:
    // Heap order through the running flood's own items: the lowest level first, ties by item
    // index, so that the order is fixed and several analyses may run in one process.
    struct Later
    {
        const std::vector<Item> *items;
        bool operator()(int32_t a, int32_t b) const
        {
            const float la = (*items)[a].level, lb = (*items)[b].level;
            return la > lb || (la == lb && a > b);
        }
    };

    void MergeKept();

    WaveIndex m_wave;
};

// Neighbour k (D8 loop order) of interior cell pos: its position in the interior of the unit it
// lies in, and that unit's neighbour slot from the cell's own unit (-1: the same unit). A step
// across a side wraps the column or row by 28; only a diagonal step out of an interior corner
// enters a diagonal unit.
int NeighbourAcross(int32_t pos, int k, int32_t &npos);

} // namespace ChannelNet
