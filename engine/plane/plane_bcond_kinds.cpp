#include "plane/plane_bcond_kinds.h"

#include "basin/gate_weir_formulas.h"
#include "plane/plane_sim.h"

#include <algorithm>
#include <cmath>

namespace PlaneTwoBCond
{

using PlaneTwo::kUnitSide;
using U = CPlaneTwoSimUnit;

namespace
{

// Side bits of the edge flags; the others name the corner cells' diagonals.
constexpr std::uint8_t kSideEdges = 0x55;
constexpr std::int32_t kRowSpan = PlaneTwo::kUnitCells * kUnitSide; // row 30 to row 0, row 1 to row 31
constexpr std::int32_t kColumnSpan = PlaneTwo::kUnitCells;          // column 30 to 0, column 1 to 31

// Weir and orifice coefficients of the tunnel: 0.35 and 0.8 times sqrt(2 g).
constexpr float kTunnelWeirCoef = 1.55f;
constexpr float kTunnelOrificeCoef = 3.54f;

U *Diagonal(U &unit, U *U::*link, std::int32_t di, std::int32_t dj)
{
    if (U *d = unit.*link)
        return d;
    // The four-neighbour modes do not link diagonals; their halo corners are still kept.
    return unit.sim->FindUnit(PlaneTwo::MakeUnitUid(unit.UnitI() + di, unit.UnitJ() + dj));
}

template <class T> void Store(U &unit, T *U::*array, std::int32_t k, std::uint8_t edges, T value)
{
    (unit.*array)[k] = value;
    if (edges == 0)
        return;
    auto put = [array, value](U *n, std::int32_t at)
    {
        if (n)
            (n->*array)[at] = value;
    };
    if (edges & 0x04)
        put(unit.north, k - kRowSpan);
    if (edges & 0x40)
        put(unit.south, k + kRowSpan);
    if (edges & 0x01)
        put(unit.east, k - kColumnSpan);
    if (edges & 0x10)
        put(unit.west, k + kColumnSpan);
    if (edges & 0x02)
        put(Diagonal(unit, &U::northEast, 1, 1), 0);
    if (edges & 0x08)
        put(Diagonal(unit, &U::northWest, -1, 1), kUnitSide - 1);
    if (edges & 0x80)
        put(Diagonal(unit, &U::southEast, 1, -1), PlaneTwo::kUnitElements - kUnitSide);
    if (edges & 0x20)
        put(Diagonal(unit, &U::southWest, -1, -1), PlaneTwo::kUnitElements - 1);
}

// Moves q (m3/s) from cell (a, ka) to cell (b, kb) through connQa.
void MoveQa(U &a, std::int32_t ka, U &b, std::int32_t kb, float q)
{
    a.connQa[ka] -= q;
    b.connQa[kb] += q;
    a.MarkConnQa(ka);
    b.MarkConnQa(kb);
}

// Takes back what `self` moved into `partner`'s cell at its last computation.
void TakeBack(CBCond &self, CBCond &partner, float &applied)
{
    if (applied != 0.0f)
        MoveQa(*partner.unit, partner.k, *self.unit, self.k, applied);
    applied = 0.0f;
}

// A condition whose two cells are not both valid at the start stays off for good.
void KeepOnValidCells(CBCond &self, const U &other, std::int32_t otherK)
{
    if (self.unit->validS[self.k] == 0 || other.validS[otherK] == 0)
        self.active = 0;
}

} // namespace

std::uint8_t SetterEdges(std::int32_t k, bool corners)
{
    const std::uint8_t edges = PlaneTwo::ClassifyUnitCell(k);
    return corners ? edges : static_cast<std::uint8_t>(edges & kSideEdges);
}

void StoreMirrored(U &unit, float *U::*array, std::int32_t k, std::uint8_t edges, float value)
{
    Store(unit, array, k, edges, value);
}

void StoreMirrored(U &unit, std::uint8_t *U::*array, std::int32_t k, std::uint8_t edges, std::uint8_t value)
{
    Store(unit, array, k, edges, value);
}

// ---- Tunnel --------------------------------------------------------------------------------

void CTunnel::Configurate()
{
    unit->ClearRemovable();
    if (!partner || !partner->unit)
        return;
    unit->Touch();
    partner->unit->Touch();
    cellIndex = k;
    partner->cellIndex = partner->k;
    crest = std::max(unit->glev[k], partner->unit->glev[partner->k]);
    partner->crest = crest;
}

float CTunnel::Discharge() const
{
    const U &a = *unit;
    const U &b = *partner->unit;
    const std::int32_t kb = partner->k;
    const float wl1 = a.wlev[k];
    const float wl2 = b.wlev[kb];
    const std::uint8_t wet1 = a.wet[k];
    const std::uint8_t wet2 = b.wet[kb];
    if (mode == 2)
    {
        float v = 0.0f;
        float d = 0.0f;
        int regime = 0;
        return CalcSluiceDischarge(crest, crest + height, wl1, wl2, wet1, wet2, &v, &d, &regime) * width;
    }

    float sign = 0.0f;
    float delta = 0.0f;
    float h = 0.0f;
    float depthMin = 0.0f;
    if (wet1 && wl1 > wl2)
    {
        sign = 1.0f;
        delta = wl1 - wl2;
        h = a.dep[k];
        depthMin = a.depthValidMin;
    }
    else if (wet2 && wl2 > wl1)
    {
        sign = -1.0f;
        delta = wl2 - wl1;
        h = b.dep[kb];
        depthMin = b.depthValidMin;
    }
    else
    {
        return 0.0f;
    }

    float q = 0.0f;
    switch (mode)
    {
    case 1:
    {
        const float over = std::min(h, delta);
        q = kTunnelWeirCoef * std::sqrt(over) * width * over;
        break;
    }
    case 3:
        q = kTunnelOrificeCoef * std::sqrt(h) * width * height;
        break;
    default:
        q = std::sqrt(std::min(delta, h) * lossFactor) * width * height;
        break;
    }
    // A rate: what the upstream cell holds above the wet minimum, spread over one step.
    const float limit = std::max(h - depthMin, 0.0f) * dx * dy / a.dt;
    return sign * std::min(q, limit);
}

void CTunnel::ApplyBeforeContinuity()
{
    if (skipOnce)
    {
        skipOnce = 0;
        return;
    }
    TakeBack(*this, *partner, appliedQ);
    const float q = Discharge();
    if (q != 0.0f)
    {
        unit->Touch();
        partner->unit->Touch();
        MoveQa(*unit, k, *partner->unit, partner->k, q);
        appliedQ = q;
    }
    skipOnce = 0;
    partner->skipOnce = 1;
}

void CTunnel::InitialiseAtStart()
{
    KeepOnValidCells(*this, *partner->unit, partner->k);
}

// ---- Pump ----------------------------------------------------------------------------------

void CPump::Configurate()
{
    unit->ClearRemovable();
    if (isIntake && !series.Empty())
    {
        series.Sort();
        series.Restart();
    }
}

void CPump::ApplyBeforeContinuity()
{
    if (!isIntake)
        return;
    // A pump that stops also stops feeding its outlet.
    TakeBack(*this, *partner, appliedQ);
    if (!unit->IsFullyActive())
        return;
    const float available = std::max(unit->dep[k], 0.0f) * dx * dy / unit->dt;
    const float wanted = series.Empty() ? constantQ : series.Value();
    const float q = std::min(std::max(wanted, 0.0f), available);
    if (q > 0.0f)
    {
        partner->unit->Touch();
        MoveQa(*unit, k, *partner->unit, partner->k, q);
        appliedQ = q;
    }
}

void CPump::InitialiseAtStart()
{
    KeepOnValidCells(*this, *partner->unit, partner->k);
}

// ---- Fixed water level ---------------------------------------------------------------------

void CFixedWaterLevel::Configurate()
{
    edges = SetterEdges(k, eightNeighbour != 0);
    if (faceFlags != 0)
    {
        unit->ClearRemovable();
        unit->SetKept();
    }
}

void CFixedWaterLevel::AddPoint(double time, float newLevel, float newDepth, float newU, float newV)
{
    if (pointCount == 2)
        points[0] = points[1];
    else
        ++pointCount;
    points[pointCount - 1] = Point{time, newLevel, newDepth, newU, newV};
}

void CFixedWaterLevel::UpdateFixedLevel(float t)
{
    const double now = static_cast<double>(t);
    const Point &a = points[0];
    const Point &b = points[1];
    if (pointCount != 2 || !(a.time < b.time) || !(a.time <= now))
        return;
    // Past the window the last point holds until a new one arrives, also when no step landed
    // exactly on its time.
    if (now > b.time)
    {
        level = b.level;
        depth = b.depth;
        u = b.u;
        v = b.v;
        return;
    }
    const auto f = static_cast<float>((now - a.time) / (b.time - a.time));
    level = a.level + (b.level - a.level) * f;
    depth = a.depth + (b.depth - a.depth) * f;
    u = a.u + (b.u - a.u) * f;
    v = a.v + (b.v - a.v) * f;
}

void CFixedWaterLevel::ApplyBeforeContinuity()
{
    // The x face looks at the ground of the cell on its -x side, the y face at the cell's own
    // level.
    if (faceFlags & 0x02)
    {
        if (u <= 0.0f && unit->glev[k - 1] >= level)
        {
            u = 0.0f;
        }
        else
        {
            unit->Touch();
            StoreMirrored(*unit, &U::u, k, edges, u);
            StoreMirrored(*unit, &U::fluxM, k, edges, depth * u);
        }
    }
    if (faceFlags & 0x04)
    {
        if (v <= 0.0f && unit->wlev[k] >= level)
        {
            v = 0.0f;
        }
        else
        {
            unit->Touch();
            StoreMirrored(*unit, &U::v, k, edges, v);
            StoreMirrored(*unit, &U::fluxN, k, edges, depth * v);
        }
    }
}

void CFixedWaterLevel::WriteLevel(float wlev, float depNext, std::uint8_t wet)
{
    StoreMirrored(*unit, &U::wlev, k, edges, wlev);
    StoreMirrored(*unit, &U::depNext, k, edges, depNext);
    StoreMirrored(*unit, &U::wet, k, edges, wet);
}

void CFixedWaterLevel::ApplyAfterContinuity()
{
    if (!(faceFlags & 0x01))
        return;
    unit->Touch();
    WriteLevel(level, depth, depth >= unit->depthValidMin ? 1 : 0);
}

void CFixedWaterLevel::ImposeFixedLevel()
{
    // Without a time series the faces are held still.
    if (u != 0.0f && (faceFlags & 0x02))
    {
        StoreMirrored(*unit, &U::uNext, k, edges, timeDependent ? u : 0.0f);
        StoreMirrored(*unit, &U::fluxMNext, k, edges, timeDependent ? depth * u : 0.0f);
    }
    if (v != 0.0f && (faceFlags & 0x04))
    {
        StoreMirrored(*unit, &U::vNext, k, edges, timeDependent ? v : 0.0f);
        StoreMirrored(*unit, &U::fluxNNext, k, edges, timeDependent ? depth * v : 0.0f);
    }
    if (!(faceFlags & 0x01))
        return;
    if (timeDependent)
        WriteLevel(level, depth, depth >= unit->depthValidMin ? 1 : 0);
    else
        WriteLevel(constLevel, 0.0f, 0);
}

// ---- Wall ----------------------------------------------------------------------------------

void CWall::Configurate()
{
    unit->ClearRemovable();
    // Its y-face writes reach the diagonal halo of a corner cell in every mode.
    edges = SetterEdges(k, isXFace ? eightNeighbour != 0 : true);
    velocity = isXFace ? &U::u : &U::v;
    discharge = isXFace ? &U::fluxM : &U::fluxN;
    otherK = isXFace ? k - 1 : k - kUnitSide;
    crest = std::max({unit->glev[k], unit->glev[otherK], height});
}

void CWall::ApplyBeforeContinuity()
{
    // The weir laws over the crest, from the higher cell to the lower: the cell across the face
    // lies on the -x or -y side, so a discharge towards it is negative.
    float w = 0.0f;
    float d = 0.0f;
    int regime = 0;
    const float q = CalcWeirDischarge(crest, unit->wlev[otherK], unit->wlev[k], unit->wet[otherK],
                                      unit->wet[k], kWeirFreeCoef, kWeirSubmergedCoef, &w, &d, &regime);
    if (q == 0.0f)
        return;
    StoreMirrored(*unit, velocity, k, edges, w);
    StoreMirrored(*unit, discharge, k, edges, q);
}

void CWall::InitialiseAtStart()
{
    KeepOnValidCells(*this, *unit, otherK);
}

// ---- Angled border -------------------------------------------------------------------------

void CAngledBorder::Configurate()
{
    xEdges = SetterEdges(k, eightNeighbour != 0);
    // Its y-face writes reach the diagonal halo of a corner cell in every mode.
    yEdges = SetterEdges(k, true);
}

void CAngledBorder::ApplyBeforeContinuity()
{
    if (uValue != 0.0f && (faceFlags & 0x02))
    {
        unit->Touch();
        StoreMirrored(*unit, &U::u, k, xEdges, 0.0f);
        StoreMirrored(*unit, &U::fluxM, k, xEdges, 0.0f);
    }
    if (vValue != 0.0f && (faceFlags & 0x04))
    {
        unit->Touch();
        StoreMirrored(*unit, &U::v, k, yEdges, 0.0f);
        StoreMirrored(*unit, &U::fluxN, k, yEdges, 0.0f);
    }
}

void CAngledBorder::ApplyAfterContinuity()
{
    if (uValue != 0.0f && (faceFlags & 0x02))
    {
        StoreMirrored(*unit, &U::u, k, xEdges, uValue);
        StoreMirrored(*unit, &U::fluxM, k, xEdges, fluxMValue);
    }
    if (vValue != 0.0f && (faceFlags & 0x04))
    {
        StoreMirrored(*unit, &U::v, k, yEdges, vValue);
        StoreMirrored(*unit, &U::fluxN, k, yEdges, fluxNValue);
    }
}

} // namespace PlaneTwoBCond
