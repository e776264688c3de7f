/*
 * Couples weirs, gates and intakes of the basin code to one face of the river grid. Configurate
 * hands the basin structure the addresses of two side records, so later steps only refill these
 * and call Calculate. In phase 0, before the continuity pass, the weirs keep the old velocities
 * and discharges and the intake sets its withdrawal. In phase 2, after the momentum pass, the
 * face's new discharge and velocity are overwritten from the basin result or, for a submerged
 * weir, from a momentum balance above the crest.
 */
#include "river_structure.h"

#include "basin/gate_weir_formulas.h"
#include "engine_stream.h"
#include "river_traverse.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
// Water level, bed level and wet flag.
constexpr std::uint16_t kLevelBedWet = kSideHasLevel | kSideHasBedLevel | kSideHasWet;
constexpr float kSluiceOpeningClosed = -1.0f;

using Unit = CRiverOneSimUnit;

// A neighbour without a unit counts as still water with no discharge, so the terms built from it
// vanish.
float CurAt(const CellRef &c, Unit::Floats Unit::State::*a)
{
    return c.unit ? (c.Cur().*a)[c.slot] : 0.0f;
}

void SideAt(StructureSideRecord &side, std::uint16_t bits, float bed)
{
    side.available = bits;
    side.bedLevel = bed;
    side.waterLevel = bed;
    side.wet = 0;
}
} // namespace

std::unique_ptr<CBCond> MakeRiverStructure(int type)
{
    switch (type)
    {
    case kBCondWeir:
        return std::make_unique<CWeir>();
    case kBCondSluice:
        return std::make_unique<CSluice>();
    case kBCondIntake:
        return std::make_unique<CIntake>();
    case kBCondMovableWeir:
        return std::make_unique<CMovableWeir>();
    default:
        return nullptr;
    }
}

// ---- Common part -------------------------------------------------------------------------------

void CBaseHydraulicStructure::SaveVar(SkEngineStream *stream) const
{
    m_structure->SaveResults(stream);
    stream->WriteValue(m_upSide);
    stream->WriteValue(m_downSide);
}

void CBaseHydraulicStructure::LoadVar(SkEngineStream *stream)
{
    m_structure->LoadResults(stream);
    stream->ReadValue(m_upSide);
    stream->ReadValue(m_downSide);
}

void CBaseHydraulicStructure::SetSidesFromNextState()
{
    // The structure sits on the upstream face of its own cell, so that cell is the downstream
    // side. Unlike in CurAt, both references need a unit here.
    m_upSide.waterLevel = m_up.New().Wlev[m_up.slot];
    m_upSide.wet = m_up.New().IsWet[m_up.slot];
    m_downSide.waterLevel = m_own.New().Wlev[m_own.slot];
    m_downSide.wet = m_own.New().IsWet[m_own.slot];
}

// ---- Weir and sluice ---------------------------------------------------------------------------

CWeir::CWeir() : CWeir(std::make_unique<BldgZero::CWeir>()) {}

CWeir::CWeir(std::unique_ptr<BldgZero::CBaseHydraulicStructure> structure)
    : CBaseHydraulicStructure(std::move(structure))
{
}

void CWeir::SetCrest(float c)
{
    m_crestLevel = c;
    Basin().SetGroundLevel(c);
    const CRiverTraverse &section = m_own.Section();
    // The area and perimeter below the crest are worked out once per crest change, for
    // SubmergedFlow to subtract.
    const float y = c - section.GetBedLevel();
    m_crestArea = section.AreaAt(y);
    m_crestPerimeter = section.PerimeterAt(y);
}

void CWeir::Configurate(int unitIndex)
{
    CBCond::Configurate(unitIndex);
    SideAt(m_upSide, kLevelBedWet, m_up.unit->Bedz[m_up.slot]);
    m_structure->SetUpstreamSide(&m_upSide);
    m_baseLevel = m_own.unit->Bedz[m_own.slot];
    SideAt(m_downSide, kLevelBedWet, m_baseLevel);
    m_structure->SetDownstreamSide(&m_downSide);
    m_structure->Configurate();
    m_crestLevel = m_baseLevel;
    if (Basin().GetCrestLevel() != m_crestLevel)
        SetCrest(m_baseLevel);
}

bool CWeir::SubmergedFlow(float &q, float &u)
{
    // The crest can also be changed through Basin(), which leaves the cached area and perimeter
    // behind; this brings them into line.
    if (Basin().GetCrestLevel() != m_crestLevel)
        SetCrest(Basin().GetCrestLevel());
    const CRiverTraverse &section = m_own.Section();
    Unit &own = *m_own.unit;
    const int s = m_own.slot;
    const float depth = own.New().Dep[s];
    // Example: vertical sides 10 m apart, depth 3 m and a 1 m crest of width 10 m give an area of
    // 30 - 10 = 20 and a perimeter of 16 + 10 - 12 = 14, the crest counting as the floor.
    const float a = section.AreaAt(depth) - m_crestArea;
    const float p = section.PerimeterAt(depth) + Basin().GetWidth() - m_crestPerimeter;
    // Nothing flows above the crest: the momentum form has no area to act on.
    if (!(a > 0.0f) || !(p > 0.0f))
        return false;
    const float r = a / p;
    const float n = section.GetRoughness();
    float advection;
    if (m_qOwn > 0.0f)
        advection = (m_uOwn * m_qOwn - m_uUp * m_qUp) * own.InvDxLink[s];
    else
        advection = (m_uDown * m_qDown - m_uUp * m_qUp) * m_down.unit->InvDxLink[m_down.slot];
    const float dt = own.GetDt();
    const float slope = (own.New().Wlev[s] - m_up.New().Wlev[m_up.slot]) * own.InvDxLink[s];
    q = m_qOwn - (advection + kGravity * a * slope) * dt;
    // Friction divides instead of being subtracted: the divisor is at least 1, so friction can
    // shrink the discharge but not reverse it, however long the step or thin the flow.
    q = q / (1.0f + kGravity * n * n * std::pow(r, -4.0f / 3.0f) * std::fabs(m_uOwn) * dt);
    u = q / a;
    return true;
}

void CWeir::Apply(int phase)
{
    if (phase == 0)
    {
        m_uOwn = CurAt(m_own, &Unit::State::U);
        m_qOwn = CurAt(m_own, &Unit::State::Q);
        m_uUp = CurAt(m_up, &Unit::State::U);
        m_qUp = CurAt(m_up, &Unit::State::Q);
        m_uDown = CurAt(m_down, &Unit::State::U);
        m_qDown = CurAt(m_down, &Unit::State::Q);
        return;
    }
    if (phase != 2)
        return;
    SetSidesFromNextState();
    // With the crest at the bed there is no obstacle, and the momentum pass's values stay in the
    // face.
    if (m_baseLevel >= m_crestLevel)
        return;
    m_structure->Calculate();
    m_regime = Basin().GetRegime();
    float q;
    float u;
    // q and u are unset until one branch fills them: SubmergedFlow when it returns true, the basin
    // result in every other case.
    if (m_regime != 2 || !SubmergedFlow(q, u))
    {
        const StructureSideRecord *result = m_structure->GetDownstreamResult();
        q = result->discharge;
        u = result->velocity;
    }
    m_own.SetNew(&Unit::State::Q, q);
    m_own.SetNew(&Unit::State::U, u);
}

CSluice::CSluice() : CWeir(std::make_unique<BldgZero::CSluice>())
{
    auto &gate = static_cast<BldgZero::CSluice &>(*m_structure);
    gate.SetHeight(kSluiceOpeningClosed);
    gate.SetCoef(gate.GetFreeCoef(), kSluiceC2, kSluiceC3, kSluiceC4, gate.GetDischargeCoef());
}

// ---- Movable weir ------------------------------------------------------------------------------

void CMovableWeir::Configurate(int unitIndex)
{
    CWeir::Configurate(unitIndex);
    m_lowerAction = m_baseLevel;
    m_upperAction = m_baseLevel;
    SetCrest(m_crestLevel);
}

void CMovableWeir::SetActionWaterDepth(float a, float b)
{
    m_lowerAction = m_baseLevel + a;
    m_upperAction = m_baseLevel + b;
    SetCrest(m_crestLevel);
}

void CMovableWeir::SetUsualHeight(float h)
{
    // The crest goes to this height at once; the speeds apply only in ControlCrest.
    m_usualHeight = h;
    SetCrest(m_baseLevel + h);
}

void CMovableWeir::ControlCrest()
{
    const float level = m_up.unit->ShownWlev(m_up.slot);
    const float top = m_baseLevel + m_usualHeight;
    // Between the two action levels the state is kept until the crest reaches the bed or its top,
    // so a movement once begun runs on instead of stopping as soon as the level is back in the
    // band.
    if (level > m_upperAction)
        m_state = kLowering;
    else if (level < m_lowerAction)
        m_state = kRising;
    else if (m_crestLevel <= m_baseLevel)
        m_state = kDown;
    else if (m_crestLevel >= top)
        m_state = kUp;
    const float dt = m_up.unit->GetDt();
    float d = 0.0f;
    if (m_state == kLowering)
        d = -std::min(dt * m_loweringSpeed, level - m_baseLevel);
    else if (m_state == kRising)
        d = std::min(top - level, dt * m_risingSpeed);
    // Example: crest 13 m, bed 12 m, water at 14 m, a 2 s step and a lowering speed of 0.1 m/s
    // give 12.8 m. The inner max covers a negative usual height, as clamp needs a lower bound not
    // above the upper.
    const float crest = std::clamp(m_crestLevel + d, m_baseLevel, std::max(top, m_baseLevel));
    Basin().SetGroundLevel(crest);
    SetCrest(crest);
}

void CMovableWeir::Apply(int phase)
{
    if (phase == 0)
        ControlCrest();
    CWeir::Apply(phase);
}

// ---- Intake ------------------------------------------------------------------------------------

CIntake::CIntake() : CBaseHydraulicStructure(std::make_unique<BldgZero::CIntake>()) {}

void CIntake::Configurate(int unitIndex)
{
    CBCond::Configurate(unitIndex);
    // The mode is read only here, so a later change of mode needs a new Configurate to mark the
    // right inputs as available.
    std::uint16_t bits = 0;
    switch (Basin().GetMode())
    {
    case BldgZero::CIntake::kModeFixedRate:
    case BldgZero::CIntake::kModeUpperDischarge:
        bits = kSideHasRiverDischarge;
        break;
    case BldgZero::CIntake::kModeUpperWaterLevel:
        bits = kSideHasLevel;
        break;
    default:
        break;
    }
    SideAt(m_upSide, bits, m_up.unit->Bedz[m_up.slot]);
    m_structure->SetUpstreamSide(&m_upSide);
    m_downSide.available = 0;
    m_structure->SetDownstreamSide(&m_downSide);
    m_structure->Configurate();
}

void CIntake::Apply(int phase)
{
    Unit &own = *m_own.unit;
    const int s = m_own.slot;
    if (phase == 0)
    {
        // Example: a cell 50 m long with 2 m2 of flow area holds 100 m3, so a 5 s step limits the
        // withdrawal below to 20 m3/s.
        const float volume = own.DxCell[s] * own.Cur().A[s];
        m_upSide.riverDischarge = own.Cur().Q[s];
        m_upSide.availableVolume = volume;
        m_upSide.waterLevel = own.Cur().Wlev[s];
        m_structure->Calculate();
        // Never more than the cell holds over one step of its unit.
        const float q = std::min(m_structure->GetDownstreamResult()->discharge, volume / own.GetDt());
        m_own.SetCur(&Unit::State::Q, q);
    }
    else if (phase == 2)
    {
        SetSidesFromNextState();
        // Calculated again with the new levels and wet flags; the river discharge and volume in
        // the record are still those of phase 0.
        m_structure->Calculate();
        const StructureSideRecord *result = m_structure->GetDownstreamResult();
        m_own.SetNew(&Unit::State::Q, result->discharge);
        m_own.SetNew(&Unit::State::U, result->velocity);
    }
}

} // namespace RiverOne
