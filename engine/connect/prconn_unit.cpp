#include "connect/prconn_unit.h"

#include "connect/prconn_cells.h"
#include "plane/plane_bcond.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"
#include "river/river_traverse.h"

#include <algorithm>
#include <cmath>

using PlaneTwo::CPlaneTwoSimUnit;
using RiverOne::CRiverOneSimUnit;

namespace
{

// theta = w + angle - this: the overflow leaves the bank at right angles to the bank segment.
constexpr float kQuarterTurn = 1.5707964f;
// Face flags of the angled borders: the x face and the y face of a cell.
constexpr std::uint8_t kBorderX = 2;
constexpr std::uint8_t kBorderY = 4;
// Shorter units exchange nothing.
constexpr float kShortestUnit = 0.01f;

RiverOne::CellRef Along(const RiverOne::CellRef &from, int step)
{
    RiverOne::CellRef to = from;
    to.slot += step;
    if (to.slot < 1 && from.unit->Prev() != nullptr)
    {
        to.unit = from.unit->Prev();
        to.slot = RiverOne::kUnitCells;
    }
    else if (to.slot > RiverOne::kUnitCells && from.unit->Next() != nullptr)
    {
        to.unit = from.unit->Next();
        to.slot = 1;
    }
    return to;
}

} // namespace

CPRConnUnit::CPRConnUnit(std::int32_t id_, RiverOne::CRiverOneSim *river_, std::int32_t riverCell_, bool isRight_,
                         double s_, PlaneTwo::CPlaneTwoSim *plane_, std::int32_t planeI_, std::int32_t planeJ_,
                         float length_, std::int32_t di, std::int32_t dj, const MapPoint &bankPoint_,
                         const MapPoint &cellCorner_)
    : id(id_), length(length_), river(river_), riverCell(riverCell_), bankMask(isRight_ ? kRightBankMask : kLeftBankMask),
      s(s_), plane(plane_), planeI(planeI_), planeJ(planeJ_), width(length_),
      backOffsetI(static_cast<std::int8_t>(-di)), backOffsetJ(static_cast<std::int8_t>(-dj)), bankPoint(bankPoint_),
      cellCorner(cellCorner_), isRight(isRight_ ? 1 : 0)
{
    const RiverOne::CellRef cell = river->Locate(riverCell);
    riverUnit = cell.unit;
    riverSlot = cell.slot;

    planeBlock = plane->FindOrCreateUnit(PlaneTwo::CalcUnitUid(planeI, planeJ));
    blockIndex = PlaneTwo::CalcCellElement(planeI, planeJ);
    planeGroundLevel = planeBlock->glev[blockIndex];
    KeepPlaneBlock(*planeBlock);

    planeTakesWater = (planeBlock->groundAttr[blockIndex] & kGroundAttrNoData) == 0 ? 1 : 0;
    // Beyond the ground data the unit only spills river water out of the model.
    oneWay = planeTakesWater ? 0 : 1;
    if (planeTakesWater && (di != 0 || dj != 0))
    {
        const PlaneCell holder = PlaneCellAt(*plane, bankPoint.x, bankPoint.y);
        RemovePlaneCell(*plane, holder.i, holder.j);
        KeepPlaneBlock(*planeBlock);
    }

    riverBedLevel = riverUnit->Bedz[riverSlot];
    const RiverOne::CRiverTraverse &section = *riverUnit->Tr[riverSlot];
    leveeCrest = riverBedLevel + (isRight ? section.GetRightCrestHeight() : section.GetLeftCrestHeight());
    coefficient = section.GetSideOverflowCoef();
    crest = leveeCrest >= planeGroundLevel ? leveeCrest : planeGroundLevel;

    if (planeTakesWater && planeBlock->validS[blockIndex] == 0)
        enabled = 0;
    if (length < kShortestUnit)
        enabled = 0;
}

void CPRConnUnit::SetDirection(float w)
{
    const float turned = isRight ? w : -w;
    const float theta = turned + angle - kQuarterTurn;
    sine = std::sin(theta);
    cosine = std::cos(theta);
    const std::int32_t ci = planeI + backOffsetI;
    const std::int32_t cj = planeJ + backOffsetJ;
    auto border = [this](std::int32_t i, std::int32_t j, std::uint8_t face)
    {
        PlaneTwoBCond::CAngledBorder *found = plane->FindAngledBorder(i, j, face);
        if (found == nullptr)
        {
            plane->AddAngledBorder(i, j, face);
            found = plane->FindAngledBorder(i, j, face);
        }
        return found;
    };
    xBorder = border(ci + (cosine > 0.0f ? 1 : 0), cj, kBorderX);
    yBorder = border(ci, cj + (sine > 0.0f ? 1 : 0), kBorderY);
}

void CPRConnUnit::HandOverMomentum(int form, float v)
{
    if (!(rate > 0.0f))
        return;
    if (xBorder != nullptr)
    {
        const float c = form == 0 || form == 1 ? share * cosine : share * cosine * cosine;
        xBorder->fluxMValue += c * rate;
        xBorder->uValue += share * cosine * v;
    }
    if (yBorder != nullptr && form != 0)
    {
        const float n = form == 1 ? share * sine : share * sine * sine;
        yBorder->fluxNValue += n * rate;
        yBorder->vValue += share * sine * v;
    }
}

void CPRConnUnit::Step()
{
    if (fixedRateMode)
    {
        // A levee breach drives the unit, whatever the levels.
        rate = fixedRate * width;
        river->AddCellQa(riverCell, -rate);
        plane->AddCellQa(planeI, planeJ, rate);
        return;
    }
    if (!enabled)
        return;
    rate = 0.0f;
    const float r = riverUnit->ShownWlev(riverSlot);
    const std::uint8_t over = riverUnit->ShownDepthCode(riverSlot) & bankMask;

    if (oneWay)
    {
        if (over == 0)
            return;
        const float d = r - leveeCrest;
        if (!(d > 0.0f))
            return;
        const float v = kHonmaComplete * std::sqrt(d) * coefficient;
        rate = v * d * width;
        riverUnit->AddCellQa(riverSlot, -rate);
        if (planeTakesWater)
        {
            plane->AddCellQa(planeI, planeJ, rate);
            HandOverMomentum(2, v);
        }
        return;
    }

    const float p = planeBlock->wlev[blockIndex];
    const bool wet = planeBlock->wet[blockIndex] != 0;
    if (over == 0 && !wet)
        return;
    float hi, lo, c1, c2;
    bool highFlows, lowCounts;
    if (r > p)
    {
        hi = r;
        lo = p;
        c1 = kHonmaComplete;
        c2 = kHonmaSubmerged;
        highFlows = true;
        lowCounts = wet;
    }
    else
    {
        hi = p;
        lo = r;
        c1 = -kHonmaComplete;
        c2 = -kHonmaSubmerged;
        highFlows = wet;
        lowCounts = true;
    }
    if (crest >= hi || !highFlows || hi == lo)
        return;
    const float h1 = hi - crest;
    const float h2 = lowCounts ? lo - crest : 0.0f;
    float v, q;
    if (1.5f * h2 >= h1)
    {
        v = c2 * std::sqrt(h1 - h2);
        q = h2 * v;
    }
    else
    {
        v = c1 * std::sqrt(h1);
        q = h1 * v;
    }
    // The river takes water back only where it does not stand above the bank.
    if (over == 0 && q > 0.0f)
        return;
    if (v > 0.0f)
    {
        q *= coefficient;
        v *= coefficient;
    }
    const bool useWidth = (q > 0.0f && (widthSelect & kWidthRiverToPlane) != 0) ||
                          (q <= 0.0f && (widthSelect & kWidthPlaneToRiver) != 0);
    rate = q * (useWidth ? width : length);
    riverUnit->AddCellQa(riverSlot, -rate);
    plane->AddCellQa(planeI, planeJ, rate);
    HandOverMomentum(momentumMode, v);
}

CPRConnUnitTerminalCell::CPRConnUnitTerminalCell(RiverOne::CRiverOneSim *river_, std::int32_t riverCell_, bool backEnd,
                                                 PlaneTwo::CPlaneTwoSim *plane_, std::int32_t planeI_,
                                                 std::int32_t planeJ_, bool sideFlag)
    : river(river_), riverCell(riverCell_), sign(backEnd ? 1.0f : -1.0f), plane(plane_), planeI(planeI_),
      planeJ(planeJ_)
{
    const RiverOne::CellRef own = river->Locate(riverCell);
    riverUnit = own.unit;
    riverSlot = own.slot;
    riverBedLevel = riverUnit->Bedz[riverSlot];
    const int outward = backEnd ? 1 : -1;
    // A slot's Q is its upstream face: the back end's face belongs to the slot beyond, the front
    // end's to the terminal cell itself. The ghost slot before the front holds no face of the
    // river, and the front face written there would stay open and drain the river out of the model.
    const RiverOne::CellRef boundary = backEnd ? Along(own, outward) : own;
    const RiverOne::CellRef inner = Along(own, -outward);
    const RiverOne::CellRef second = Along(inner, -outward);
    boundaryUnit = boundary.unit;
    boundarySlot = boundary.slot;
    innerUnit = inner.unit;
    innerSlot = inner.slot;
    secondUnit = second.unit;
    secondSlot = second.slot;
    spansUnits = boundaryUnit != riverUnit || innerUnit != riverUnit || secondUnit != riverUnit ? 1 : 0;

    CPlaneTwoSimUnit *block = plane->FindOrCreateUnit(PlaneTwo::CalcUnitUid(planeI, planeJ));
    planeGroundLevel = block->glev[PlaneTwo::CalcCellElement(planeI, planeJ)];
    side = sideFlag ? plane->GetDxF() : plane->GetDyF();
    crest = planeGroundLevel >= riverBedLevel ? planeGroundLevel : riverBedLevel;
}

void CPRConnUnitTerminalCell::SetBoundaryFace(float q, float u)
{
    using State = CRiverOneSimUnit::State;
    boundaryUnit->SetFloat(CRiverOneSimUnit::Set::Current, &State::Q, boundarySlot, q);
    boundaryUnit->SetFloat(CRiverOneSimUnit::Set::Current, &State::U, boundarySlot, u);
}

void CPRConnUnitTerminalCell::Step()
{
    if (!enabled)
        return;
    const bool wetR = riverUnit->Cur().IsWet[riverSlot] != 0;
    const bool wetP = plane->GetCellStateFlag(planeI, planeJ) != 0;
    if (!wetR && !wetP)
        return;
    const float g = planeGroundLevel;
    const float d = plane->GetCellDepth(planeI, planeJ);
    const float p = g + d;
    const float w = riverUnit->ShownWlev(riverSlot);
    const float z = riverBedLevel;
    const float qin = innerUnit->Cur().Q[innerSlot] * sign;
    RiverOne::CRiverTraverse &section = *riverUnit->Tr[riverSlot];

    if (z >= p && wetR)
    {
        // Free outflow into a lower plane: critical depth at the end face.
        const float hb = section.CriticalDepth(std::max(qin, 0.0f), river->GetSteadyFlowAlpha(),
                                               previousBoundaryDepth);
        previousBoundaryDepth = hb;
        SetBoundaryFace(innerUnit->Cur().Q[innerSlot], innerUnit->Cur().U[innerSlot]);
        const float area = hb > secondUnit->ShownDep(secondSlot) ? secondUnit->Cur().A[secondSlot]
                                                                  : section.AreaAt(hb);
        // The end cell is lowered to that area by the river's next step: what it holds above it
        // leaves as a lateral outflow over the river's step and enters the plane at the same
        // rate, so both sides move the same water however long the interval turns out (it is
        // never longer than the river's step). The river's step has already swapped its states,
        // so an area written into the next state would be overwritten unread; and a lower plane
        // cannot fill the end cell up to the area, so the end is only ever lowered.
        const float excess = riverUnit->Cur().A[riverSlot] - area;
        const double dt = river->GetDt();
        float drain = 0.0f;
        if (excess > 0.0f && dt > 0.0)
            drain = static_cast<float>(static_cast<double>(excess) * riverUnit->DxCell[riverSlot] / dt);
        riverUnit->AddCellQa(riverSlot, -drain);
        plane->AddCellQa(planeI, planeJ, qin + drain);
    }
    else if (g >= w && wetP)
    {
        // Free fall from a higher plane into the river end.
        const float q = std::min(section.AreaAt(p - z), d * side) * kHonmaComplete * std::sqrt(std::max(d, 0.0f));
        riverUnit->AddCellQa(riverSlot, q);
        SetBoundaryFace(0.0f, 0.0f);
        plane->AddCellQa(planeI, planeJ, -q);
    }
    else if ((wetR && w > p) || (wetP && p > w))
    {
        // Overflow over the crest between the river end and the plane cell.
        const bool riverHigher = w > p;
        const float hi = std::max(w, p);
        const float lo = std::min(w, p);
        const float c1 = riverHigher ? kHonmaComplete : -kHonmaComplete;
        const float c2 = riverHigher ? kHonmaSubmerged : -kHonmaSubmerged;
        const bool highSide = riverHigher ? wetR : wetP;
        const bool lowCounts = riverHigher ? wetP : wetR;
        float v = 0.0f;
        float e = 0.0f;
        if (!(crest >= hi || !highSide || hi == lo))
        {
            const float h1 = hi - crest;
            const float h2 = lowCounts ? lo - crest : 0.0f;
            if (1.5f * h2 >= h1)
            {
                v = c2 * std::sqrt(h1 - h2);
                e = h2;
            }
            else
            {
                v = c1 * std::sqrt(h1);
                e = h1;
            }
        }
        if (e * v > 0.0f)
        {
            const float qb = section.GetArea() * v;
            SetBoundaryFace(qb * sign, v * sign);
            plane->AddCellQa(planeI, planeJ, qb);
        }
        else
        {
            const float q = std::min(section.AreaAt(p - z), e * side) * v;
            riverUnit->AddCellQa(riverSlot, -q);
            SetBoundaryFace(0.0f, 0.0f);
            plane->AddCellQa(planeI, planeJ, q);
        }
    }
    else
    {
        SetBoundaryFace(0.0f, 0.0f);
    }
    // The exchange wrote the river's cell state directly.
    if (spansUnits)
        river->SetNeedsHaloSync();
}

PlaneCell PlaneCellAt(const PlaneTwo::CPlaneTwoSim &plane, double x, double y)
{
    return {PlaneTwo::GridCellIndex(x / plane.Mesh().GetDx()), PlaneTwo::GridCellIndex(y / plane.Mesh().GetDy())};
}

void RemovePlaneCell(PlaneTwo::CPlaneTwoSim &plane, std::int32_t i, std::int32_t j)
{
    plane.ActivateCell(i, j, false);
    plane.ActivateCellU(i, j, false);
    plane.ActivateCellU(i + 1, j, false);
    plane.ActivateCellV(i, j, false);
    plane.ActivateCellV(i, j + 1, false);
}

void KeepPlaneBlock(PlaneTwo::CPlaneTwoSimUnit &block)
{
    block.flags = static_cast<std::uint8_t>(block.flags & ~PlaneTwo::kRemovable);
}
