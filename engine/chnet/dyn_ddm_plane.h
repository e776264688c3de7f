// The sparse raster of the channel-network terrain analysis: square units of 32 x 32 cells (a
// 28 x 28 interior and a 2-cell halo), created on demand where the analysis reaches, linked to
// their eight neighbours and kept consistent by halo exchanges.
//
// Global cell (i, j) covers [i dx, (i + 1) dx) x [j dy, (j + 1) dy). Its unit is
// (floor(i / 28), floor(j / 28)) and its position in the unit's 1,024-element arrays is
// 66 + 32 jl + il, with il, jl the cell's place in the interior (0..27, also for negative cells).
// Rows and columns 2..29 of a unit are its interior; 0, 1, 30 and 31 form the halo ring, which
// holds copies of the neighbours' border cells after every exchange.
//
// Work never crosses a unit border inside a pass: a unit marks its own border cells, an exchange
// shows them in the neighbour's halo, and the neighbour picks them up in the next pass.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace ChannelNet
{

// Addressing of units of kSize x kSize cells with a halo of kHalo cells on every side.
template <int kSize, int kHalo> class TDynDdmPlaneUid
{
public:
    static constexpr int kCells = kSize * kSize;
    static constexpr int kInterior = kSize - 2 * kHalo;
    static constexpr int kFirst = kHalo;            // first interior row or column
    static constexpr int kLast = kSize - kHalo - 1; // last interior row or column

    // Division and remainder rounding towards minus infinity, so negative cells fall into
    // negative units with their local index still in [0, kInterior).
    static constexpr int32_t FloorDiv(int32_t a)
    {
        return a >= 0 ? a / kInterior : -((-(a + 1)) / kInterior) - 1;
    }
    static constexpr int32_t FloorMod(int32_t a) { return a - FloorDiv(a) * kInterior; }

    // ux in the upper 32 bits, uy as an unsigned 32-bit pattern in the lower ones. Read as a
    // signed 64-bit number this orders units by ux, then by uy as unsigned.
    static constexpr int64_t MakeId(int32_t ux, int32_t uy)
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(ux)) << 32) |
                                    static_cast<uint32_t>(uy));
    }
    static constexpr int32_t UnitX(int64_t id)
    {
        return static_cast<int32_t>(static_cast<uint64_t>(id) >> 32);
    }
    static constexpr int32_t UnitY(int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id)); }

    static constexpr int64_t UnitIdOfCell(int32_t i, int32_t j) { return MakeId(FloorDiv(i), FloorDiv(j)); }
    static constexpr int32_t PosOfCell(int32_t i, int32_t j)
    {
        return (FloorMod(j) + kHalo) * kSize + (FloorMod(i) + kHalo);
    }
    static constexpr int32_t CellI(int32_t ux, int32_t pos) { return kInterior * ux - kHalo + pos % kSize; }
    static constexpr int32_t CellJ(int32_t uy, int32_t pos) { return kInterior * uy - kHalo + pos / kSize; }

    // The lower-left corner of a unit's whole block (halo included) in plane coordinates, where
    // the caller's data for the unit begin.
    static constexpr double BlockX0(int32_t ux, double dx)
    {
        return static_cast<double>(kInterior * ux - kHalo) * dx;
    }
    static constexpr double BlockY0(int32_t uy, double dy)
    {
        return static_cast<double>(kInterior * uy - kHalo) * dy;
    }

    static constexpr bool IsInterior(int32_t pos)
    {
        const int32_t c = pos % kSize, r = pos / kSize;
        return c >= kFirst && c <= kLast && r >= kFirst && r <= kLast;
    }
};

// Neighbour slots of a unit, in the order in which units are linked, required and created:
// (ux - 1, uy), (ux + 1, uy), (ux, uy - 1), (ux, uy + 1), then the diagonals
// (ux - 1, uy - 1), (ux + 1, uy - 1), (ux - 1, uy + 1), (ux + 1, uy + 1).
inline constexpr int kNeighbourDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
inline constexpr int kNeighbourDy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
inline constexpr int kNeighbourOpposite[8] = {1, 0, 3, 2, 7, 6, 5, 4};

// Slot of the neighbour at unit offset (ox, oy), both in -1..1 and not both 0.
constexpr int NeighbourSlot(int ox, int oy)
{
    for (int k = 0; k < 8; ++k)
    {
        if (kNeighbourDx[k] == ox && kNeighbourDy[k] == oy)
        {
            return k;
        }
    }
    return -1;
}

// The header every unit carries ahead of its own arrays.
template <class TUnit, class TUid, int kHalo> class TDynDdmPlaneUnit
{
public:
    TDynDdmPlaneUnit() = default;
    TDynDdmPlaneUnit(const TDynDdmPlaneUnit &) = delete;
    TDynDdmPlaneUnit &operator=(const TDynDdmPlaneUnit &) = delete;
    virtual ~TDynDdmPlaneUnit() = default;

    // Pit marking and local depression filling of a unit whose data have just been loaded.
    virtual void PrepareUnit() = 0;

    uint8_t *m_curMarks = nullptr; // one of the unit's two mark buffers: the current one
    int32_t m_idle = 0;
    int32_t m_activity = 2; // 2 while created or touched; lowered per pass without work
    TUnit *m_neighbours[8] = {};

    // Exchanges one per-cell array with every existing neighbour, both ways: the two interior
    // rows or columns next to a neighbour go into its facing halo, and its two into ours; a
    // diagonal neighbour gets the 2 x 2 interior corner block. get(unit) returns the array.
    template <class T, class Get> void ExchangeHalo(Get get)
    {
        T *mine = get(static_cast<TUnit &>(*this));
        for (int k = 0; k < 8; ++k)
        {
            if (TUnit *n = m_neighbours[k])
            {
                T *theirs = get(*n);
                CopyFacing(mine, theirs, kNeighbourDx[k], kNeighbourDy[k]);
                CopyFacing(theirs, mine, -kNeighbourDx[k], -kNeighbourDy[k]);
            }
        }
    }

private:
    // Copies the border block of src that faces the unit at offset (ox, oy) into that unit's
    // array dst, where it lies kInterior columns and rows further on.
    template <class T> static void CopyFacing(const T *src, T *dst, int ox, int oy)
    {
        constexpr int kSize = TUid::kInterior + 2 * kHalo;
        constexpr int kFirst = kHalo, kLast = kSize - kHalo - 1;
        const int c0 = ox < 0 ? kFirst : ox > 0 ? kLast - kHalo + 1 : kFirst;
        const int c1 = ox < 0 ? kFirst + kHalo - 1 : kLast;
        const int r0 = oy < 0 ? kFirst : oy > 0 ? kLast - kHalo + 1 : kFirst;
        const int r1 = oy < 0 ? kFirst + kHalo - 1 : kLast;
        const int shift = -ox * TUid::kInterior - oy * TUid::kInterior * kSize;
        for (int r = r0; r <= r1; ++r)
        {
            const int from = r * kSize + c0;
            std::memcpy(dst + from + shift, src + from, sizeof(T) * static_cast<size_t>(c1 - c0 + 1));
        }
    }
};

// The plane: an ordered map of units, owned, and the cancel flag of the running analysis.
//
// TUnit provides SetUnitId(id), PrepareUnit(), ExchangeAllHalos(), AnimateCreation() and the
// current-marks header above. All operations run on the analysis thread.
template <class TUnit, class TUid> class TDynDdmPlane
{
public:
    using UnitMap = std::map<int64_t, std::unique_ptr<TUnit>>;

    TDynDdmPlane() = default;
    TDynDdmPlane(const TDynDdmPlane &) = delete;
    TDynDdmPlane &operator=(const TDynDdmPlane &) = delete;
    virtual ~TDynDdmPlane() = default;

    // Returns the unit, creating, loading and preparing it when it is missing. An existing unit
    // is touched (activity 2). Null when the analysis has been cancelled; a unit created by
    // that call stays in the map.
    virtual TUnit *GetOrCreateUnit(int64_t id)
    {
        if (auto it = m_units.find(id); it != m_units.end())
        {
            it->second->m_activity = 2;
            it->second->m_idle = 0;
            return it->second.get();
        }
        TUnit *unit = m_units.emplace(id, std::make_unique<TUnit>()).first->second.get();
        SetUnitParameters(id, unit);
        LinkNeighbours(id, unit);
        unit->SetUnitId(id);
        LoadUnitData(id, unit);
        if (m_cancel != nullptr && __atomic_load_n(m_cancel, __ATOMIC_RELAXED) == 0)
        {
            return nullptr;
        }
        unit->AnimateCreation();
        unit->PrepareUnit();
        ShareUnitBorders(unit);
        return unit;
    }

    // Copies the analysis parameters into a new unit.
    virtual void SetUnitParameters(int64_t id, TUnit *unit) = 0;
    // Fills a new unit's input arrays, halo included, for the block of the unit id.
    virtual void LoadUnitData(int64_t id, TUnit *unit) = 0;
    // Exchanges every array of a new unit with its neighbours.
    virtual void ShareUnitBorders(TUnit *unit) { unit->ExchangeAllHalos(); }

    static int64_t UnitIdOfCell(int32_t i, int32_t j) { return TUid::UnitIdOfCell(i, j); }

    TUnit *FindUnit(int64_t id) const
    {
        auto it = m_units.find(id);
        return it == m_units.end() ? nullptr : it->second.get();
    }

    // Links a unit with each neighbour found in the map, both ways.
    void LinkNeighbours(int64_t id, TUnit *unit)
    {
        const int32_t ux = TUid::UnitX(id), uy = TUid::UnitY(id);
        for (int k = 0; k < 8; ++k)
        {
            TUnit *n = FindUnit(TUid::MakeId(ux + kNeighbourDx[k], uy + kNeighbourDy[k]));
            unit->m_neighbours[k] = n;
            if (n != nullptr)
            {
                n->m_neighbours[kNeighbourOpposite[k]] = unit;
            }
        }
    }

    // Once per pass, after its work: units still holding marked interior cells keep activity 2,
    // every other unit counts down towards 0.
    void UpdateActivity()
    {
        for (auto &entry : m_units)
        {
            TUnit &u = *entry.second;
            if (u.m_activity == 2 && HasMarkedInterior(u))
            {
                continue;
            }
            const int32_t old = u.m_activity;
            u.m_activity = old - 1 > 0 ? old - 1 : 0;
            u.m_idle = old == 3 ? 0 : 1;
        }
    }

    // Once per pass: every active unit with marked cells on its outermost interior rows or
    // columns obtains the neighbours that must continue the work. False when cancelled.
    // Units created here lie ahead of or behind the walk as the map orders them; those ahead are
    // visited by the same walk.
    bool GrowDomain()
    {
        for (auto it = m_units.begin(); it != m_units.end(); ++it)
        {
            TUnit &u = *it->second;
            if (u.m_activity != 2)
            {
                continue;
            }
            const unsigned required = RequiredNeighbours(u.m_curMarks);
            const int32_t ux = TUid::UnitX(it->first), uy = TUid::UnitY(it->first);
            for (int k = 0; k < 8; ++k)
            {
                if ((required & (1u << k)) != 0 &&
                    GetOrCreateUnit(TUid::MakeId(ux + kNeighbourDx[k], uy + kNeighbourDy[k])) == nullptr)
                {
                    return false;
                }
            }
        }
        return true;
    }

    const UnitMap &Units() const { return m_units; }

    // The cancel byte of the running analysis (0 means stop), or null when nothing is checked.
    const uint8_t *m_cancel = nullptr;

protected:
    UnitMap m_units;

private:
    static bool HasMarkedInterior(const TUnit &u)
    {
        for (int r = TUid::kFirst; r <= TUid::kLast; ++r)
        {
            for (int c = TUid::kFirst; c <= TUid::kLast; ++c)
            {
                if (u.m_curMarks[r * (TUid::kInterior + 2 * TUid::kFirst) + c] != 0)
                {
                    return true;
                }
            }
        }
        return false;
    }

    // Bit k set when neighbour slot k is needed by the marks on the outermost interior ring. A
    // corner needs its diagonal unit when the corner cell or one of its two neighbours along the
    // border is marked.
    static unsigned RequiredNeighbours(const uint8_t *marks)
    {
        constexpr int kSize = TUid::kInterior + 2 * TUid::kFirst;
        constexpr int lo = TUid::kFirst, hi = TUid::kLast;
        auto at = [marks](int c, int r) { return marks[r * kSize + c] != 0; };
        unsigned required = 0;
        for (int t = lo; t <= hi; ++t)
        {
            required |= at(lo, t) ? 1u : 0u;
            required |= at(hi, t) ? 2u : 0u;
            required |= at(t, lo) ? 4u : 0u;
            required |= at(t, hi) ? 8u : 0u;
        }
        required |= at(lo, lo) || at(lo + 1, lo) || at(lo, lo + 1) ? 16u : 0u;
        required |= at(hi, lo) || at(hi - 1, lo) || at(hi, lo + 1) ? 32u : 0u;
        required |= at(lo, hi) || at(lo + 1, hi) || at(lo, hi - 1) ? 64u : 0u;
        required |= at(hi, hi) || at(hi - 1, hi) || at(hi, hi - 1) ? 128u : 0u;
        return required;
    }
};

} // namespace ChannelNet
