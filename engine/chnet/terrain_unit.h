// One unit of the terrain analysis: a 32 x 32 block of per-cell arrays (28 x 28 interior, 2-cell
// halo ring), its work lists and mark buffers, and the passes that the analysis runs on it.
//
// Every pass reads and writes this unit's arrays only. Where a pass looks past the interior it
// reads the halo, which holds the neighbours' border cells after each exchange; cells are queued
// only in the interior. Only the pit flood (pit_flood.h) follows cells into neighbour units.
//
// D8 codes, one bit per neighbour, with the step (di, dj) and the position step di + 32 dj:
// 1 E (+1, 0), 2 NE (+1, +1), 4 N (0, +1), 8 NW (-1, +1), 16 W (-1, 0), 32 SW (-1, -1),
// 64 S (0, -1), 128 SE (+1, -1). A code's reverse swaps its two nibbles.
#pragma once

#include "dyn_ddm_plane.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace ChannelNet
{

class CTerrain;
class CCatchment;
class CTerrainUnit;

using TerrainUid = TDynDdmPlaneUid<32, 2>;
using TerrainPlane = TDynDdmPlane<CTerrainUnit, TerrainUid>;

// A cell's position in a unit is row x kUnitSide + column, halo included; rows and columns
// kUnitFirst..kUnitLast are the interior.
inline constexpr int kUnitSide = 32;
inline constexpr int kUnitFirst = TerrainUid::kFirst;
inline constexpr int kUnitLast = TerrainUid::kLast;

// Calls f(pos) for every cell of rows and columns lo..hi, in position order.
template <class F> void ForUnitRange(int lo, int hi, F f)
{
    for (int r = lo; r <= hi; ++r)
    {
        for (int c = lo; c <= hi; ++c)
        {
            f(r * kUnitSide + c);
        }
    }
}

// The record builders of the channel network, each taking the terrain first. A cell is named by
// its unit and its position in the unit.
struct TerrainRecordBuilders
{
    int32_t (*ReserveCatchments)(CTerrain *terrain, int32_t count) = nullptr;
    int32_t (*CreateChannel)(CTerrain *terrain, int32_t capacity, int32_t drainIndex) = nullptr;
    void (*AddCatchmentCell)(CTerrain *terrain, int32_t catchmentId, CTerrainUnit *unit,
                             int32_t pos) = nullptr;
    void (*AddChannelCell)(CTerrain *terrain, int32_t channelId, CTerrainUnit *unit, int32_t pos) = nullptr;
    void (*LinkChannelDown)(CTerrain *terrain, int32_t channelId, int32_t downId, int32_t downSeq,
                            int32_t upstreamCount) = nullptr;
    void (*LinkCatchmentDown)(CTerrain *terrain, int32_t catchmentId, int32_t downId, int32_t downSeq,
                              int32_t upstreamCount) = nullptr;
    CCatchment *(*CreateCatchment)(CTerrain *terrain, int32_t catchmentId, int32_t capacity) = nullptr;
    int32_t (*FinishChannel)(CTerrain *terrain, int32_t channelId) = nullptr;
};

// D8 codes in loop order, their steps and their reverses.
inline constexpr uint8_t kD8Code[8] = {1, 2, 4, 8, 16, 32, 64, 128};
inline constexpr int kD8Di[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr int kD8Dj[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int kD8Step[8] = {1, 33, 32, 31, -1, -33, -32, -31};
constexpr uint8_t ReverseD8(uint8_t code)
{
    return static_cast<uint8_t>((code << 4) | (code >> 4));
}
// The one direction taken from several bits: straight steps before diagonal ones
// (4, 1, 64, 16, 8, 2, 128, 32); 0 when no bit is set.
uint8_t ChooseD8(uint8_t mask);

// Cell flag bits.
enum TerrainCellFlag : uint16_t
{
    kCellDrain = 0x0001,        // a drain sits on the cell
    kCellDrained = 0x0002,      // the cell belongs to a drain's watershed
    kCellHead = 0x0004,         // a drained cell without inflow
    kCellBranchStart = 0x0008,  // not on the main stem of its downstream cell (also on drain cells)
    kCellPit = 0x0010,          // all eight neighbours valid and none lower
    kCellChannel = 0x0020,      // upstream cell count above the largest catchment cell count
    kCellFlattened = 0x0040,    // raised to a spill level by a flood
    kCellDrainRecords = 0x0080, // a drain cell whose drain gets records
    kCellQueued = 0x0200,       // held by the running flood
    kCellWalked = 0x0800,       // given its direction in the running flood's walk
    kCellAbsorbed = 0x1000,     // reached by the depression search
};

class CTerrainUnit final : public TDynDdmPlaneUnit<CTerrainUnit, TerrainUid, 2>
{
public:
    static constexpr int kCells = 1024;
    static constexpr int kWorkReserve = 784;

    // The analysis parameters a unit keeps a copy of (set when the unit is created).
    struct Parameters
    {
        uint8_t anisotropic = 0;
        float yFactor = 1.0f;
        float diagonalFactor = 0.70710677f;
        float truncationLevel = -FLT_MAX;
        float watershedGlevError = 300.0f;
        int32_t maxCatchmentCellNum = 400;
        float dx = 1.0f, invDx = 1.0f; // x cell size
        float dy = 1.0f, invDy = 1.0f; // y cell size
        int32_t animationMode = 0;     // 0 none, 1 unit outlines, 2 outlines and cell points
    };

    // The per-cell arrays, one name per exchange.
    enum class Field
    {
        Valid,
        Soil,
        SteepestMask,
        Direction,
        NetworkMask,
        InflowMask,
        CurMarks,
        NextMarks,
        Flags,
        PrecipId,
        PendingInflow,
        DrainId,
        FloodId,
        ChannelId,
        ChannelPos,
        CatchmentIndex,
        UpstreamCount,
        CatchmentCount,
        LongestPath,
        EffPrecipRate,
        Ebot,
        Glev,
        FillLevel,
        Slope,
    };

    CTerrainUnit();

    void PrepareUnit() override;

    // Pit bit of every interior cell.
    void MarkPits();
    // Steepest-descent mask and slope of one cell.
    void ComputeSteepestDescent(int32_t pos);
    // Appends the ring cells that neighbours queued in their previous pass to the current list.
    void TakeHaloWork();
    // Queues the interior neighbours whose steepest descent leads into a current cell.
    void MarkUpstream();
    // Visits the non-drained neighbours of drained cells with the drained cell's ground level.
    void StartDepressionSearch();
    // The visiting rule of the depression search: cell pos reached with level x.
    void VisitCell(int32_t pos, float x);
    // Visits the steepest-descent neighbours of current cells with their fill level.
    void SpreadDownstream();
    // One chosen direction per drained cell.
    void ChooseDirections();
    // Pending inflow counts and head bits.
    void CountInflows();
    // Branch-start bits.
    void MarkMainStems();
    // Channel bits and catchment cell counts.
    void MarkChannelCells();
    // The next list and marks become current; the old current ones, emptied, serve as next.
    void SwapWork();

    void ExchangeHalo(Field field);
    void ExchangeAllHalos();
    // In the animation modes: yields once and draws the interior outline, then flushes.
    void AnimateCreation();
    void SetUnitId(int64_t id) { m_id = id; }

    int32_t UnitX() const { return TerrainUid::UnitX(m_id); }
    int32_t UnitY() const { return TerrainUid::UnitY(m_id); }
    int32_t CellI(int32_t pos) const { return TerrainUid::CellI(UnitX(), pos); }
    int32_t CellJ(int32_t pos) const { return TerrainUid::CellJ(UnitY(), pos); }
    bool IsValid(int32_t pos) const { return m_valid[pos] != 0; }
    bool IsDrained(int32_t pos) const { return (m_flags[pos] & kCellDrained) != 0; }
    uint8_t *NextMarks() { return m_curMarks == m_marks[0] ? m_marks[1] : m_marks[0]; }

    Parameters m_prm;
    int64_t m_id = 0;
    CTerrain *m_terrain = nullptr;
    TerrainRecordBuilders m_builders;

    std::vector<int32_t> m_current;  // work cells of this pass
    std::vector<int32_t> m_next;     // cells queued for the next pass
    std::vector<int32_t> m_deferred; // drained cells met again at a depression's edge
    std::vector<int32_t> m_pits;     // every pit the depression search reached; never emptied

    uint8_t m_marks[2][kCells];

    uint8_t m_valid[kCells];
    int32_t m_precipId[kCells];
    float m_effPrecipRate[kCells];
    float m_ebot[kCells];
    uint8_t m_soil[kCells];
    float m_glev[kCells];
    float m_fillLevel[kCells];
    float m_slope[kCells];
    uint16_t m_flags[kCells];
    uint8_t m_direction[kCells];    // chosen D8 code
    uint8_t m_steepestMask[kCells]; // every direction of steepest descent
    uint8_t m_networkMask[kCells];  // steepest directions leading into the drained region
    uint8_t m_inflowMask[kCells];   // directions from which drained cells flow in
    int32_t m_pendingInflow[kCells];
    int32_t m_drainId[kCells];
    int32_t m_floodId[kCells];
    int32_t m_channelId[kCells];
    int32_t m_channelPos[kCells];
    int32_t m_catchmentIndex[kCells];
    int32_t m_upstreamCount[kCells];
    int32_t m_catchmentCount[kCells];
    int32_t m_longestPath[kCells];

private:
    void DrawCellPoint(int32_t pos, int32_t colour) const;
};

extern template class TDynDdmPlane<CTerrainUnit, TerrainUid>;

} // namespace ChannelNet
