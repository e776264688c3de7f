// A terrain plane for tests: its units load a synthetic ground given as functions of the global
// cell, and it counts how often each block was requested.
#pragma once

#include "chnet/pit_flood.h"
#include "chnet/terrain_unit.h"

#include <functional>
#include <map>

namespace ChannelNet::test
{

using CellFn = std::function<float(int32_t i, int32_t j)>;
using ValidFn = std::function<uint8_t(int32_t i, int32_t j)>;

// Fills the whole 32 x 32 block of a unit (halo included), as the caller's data would.
inline void LoadGround(CTerrainUnit &u, const CellFn &glev, const ValidFn &valid)
{
    for (int32_t pos = 0; pos < CTerrainUnit::kCells; ++pos)
    {
        const int32_t i = u.CellI(pos), j = u.CellJ(pos);
        if (glev)
        {
            u.m_glev[pos] = glev(i, j);
        }
        if (valid)
        {
            u.m_valid[pos] = valid(i, j);
        }
    }
}

class TestPlane : public TerrainPlane
{
public:
    void SetUnitParameters(int64_t, CTerrainUnit *unit) override { unit->m_prm = prm; }
    void LoadUnitData(int64_t id, CTerrainUnit *unit) override
    {
        ++loads[id];
        LoadGround(*unit, glev, valid);
        if (extra)
        {
            extra(*unit);
        }
    }

    CTerrainUnit *Unit(int32_t ux, int32_t uy) const { return FindUnit(TerrainUid::MakeId(ux, uy)); }
    CTerrainUnit *Get(int32_t ux, int32_t uy) { return GetOrCreateUnit(TerrainUid::MakeId(ux, uy)); }
    // The unit and position of a global cell; the unit must exist.
    std::pair<CTerrainUnit *, int32_t> Cell(int32_t i, int32_t j) const
    {
        return {FindUnit(UnitIdOfCell(i, j)), TerrainUid::PosOfCell(i, j)};
    }

    CTerrainUnit::Parameters prm;
    CellFn glev;
    ValidFn valid;
    std::function<void(CTerrainUnit &)> extra; // further arrays, after the ground
    std::map<int64_t, int> loads;
};

// Position of local interior cell (il, jl), both 0..27.
constexpr int32_t Pos(int il, int jl)
{
    return 66 + 32 * jl + il;
}

} // namespace ChannelNet::test
