// The plane blocks of a run: the engine's wet plane units of the current record, and the blocks of
// 30 x 30 plane cells that the falling rivers cover, which the record writes in the plane's layout.
#pragma once

#include <pvx/qrvs_log.h>

#include <SkEngine.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class CPvxSimFallingRiver;

// The 15,316-byte plane block record: bounds, flag bytes, depths, levels and velocity pairs of the
// 900 own cells in tile order.
inline constexpr size_t kPvxBlockRecordSize = 16 + 900 + 900 * 4 + 900 * 4 + 900 * 8;
static_assert(kPvxBlockRecordSize == 15316);

// One wet engine plane unit of the current record. The arrays are the engine's and stay valid
// until its next step or the next SkPlane_SetFirstUnit, both of which come after the record.
struct CPvxPlaneUnitRef
{
    // Global cell of the unit's (0, 0) element.
    int32_t i0 = 0;
    int32_t j0 = 0;
    const float *depth = nullptr;
    const float *level = nullptr;
    const float *u = nullptr;
    const float *v = nullptr;
    const uint8_t *slope = nullptr;
    // 1 while the unit is written as a record of its own; 0 once a river block takes it over.
    uint8_t writtenSeparately = 1;

    // The current unit of the plane's iteration.
    static CPvxPlaneUnitRef Current(SkPlaneHandle plane);
    // The flag byte of the unit's element k (32 x 32 array index).
    uint8_t FlagByte(size_t k) const;
    // The unit's record, in one write to the data file; nothing (true) when a block took it over.
    bool WriteBlockRecord(CQrvsLogWriter &writer) const;
};

// A falling river's contribution to one cell of a block.
struct CPvxRiverCellLink
{
    CPvxSimFallingRiver *simulation;
    int32_t segment;
    float weight;
    int32_t index;
};

// A block of 30 x 30 plane cells under falling rivers, in 32 x 32 arrays with a one-cell margin.
struct alignas(32) CPvxRiverBlock
{
    std::vector<CPvxRiverCellLink> registrations;
    float ground[1024] = {};
    float level[1024] = {};
    float depth[1024] = {};
    float velocity[1024] = {};
    uint8_t registered[1024] = {};
    // The global cell of array element (0, 0): (30 bx - 1, 30 by - 1).
    int32_t originColumn = 0;
    int32_t originRow = 0;
    // The plane's unit over the same cells in the current record, or null.
    CPvxPlaneUnitRef *planeUnit = nullptr;
    bool hasData = false;
    bool groundReady = false;
};

class CPvxRiverBlockMap
{
public:
    using Key = std::pair<int32_t, int32_t>;

    // The key of the block that owns a cell, or (for a unit origin + 1) a unit's own cells.
    static Key KeyOf(int32_t column, int32_t row) noexcept;

    // The records of the current frame: the wet units (linked to the blocks that exist over them)
    // and the river values of the blocks. The number of block records of the frame: the wet units
    // without a block plus the blocks with data.
    int32_t UpdateBlocks(SkPlaneHandle plane);
    // The block's record in the plane's layout when it has data: its river values, and a linked
    // unit's values in the own cells no river registered.
    static bool WriteBlock(const CPvxRiverBlock &block, CQrvsLogWriter &writer);

    std::map<Key, std::unique_ptr<CPvxRiverBlock>> blocks;
    std::vector<CPvxPlaneUnitRef> units;
};
