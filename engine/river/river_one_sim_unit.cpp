/*
 * Advances one block of river cells through a step attempt: new areas from the current discharges,
 * then momentum fluxes, then new discharges and velocities from the new levels, then the
 * stage-discharge stages and the vote on the step length. The passes only read the current state
 * and write the next one, so a rejected attempt can be repeated, and SwapStates makes an accepted
 * one current. They leave the halos stale, so the matching exchange must run over the units before
 * a later pass reads slot 0 or 127. Depth, level, friction and depth code come from the slot's
 * section object, which holds whatever depth or area was last set on it.
 */
#include "river_one_sim_unit.h"

#include "river_traverse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace RiverOne
{

namespace
{
constexpr float kCourant = 0.85f;
// Applies to squared speeds, so it is a quarter in speed: the step may double only while waves
// stay below a quarter of the halving limit. Doubling halves that limit, which still leaves a
// factor of two.
constexpr float kDoubleMargin = 0.0625f;
// 2 sqrt(g), so that u^2 + 6.2631 |u| sqrt(D) + g D is (|u| + sqrt(g D))^2.
constexpr float kWaveCross = 6.2631f;

template <class T> void Fill(T (&array)[kUnitSlots], T value)
{
    std::fill(std::begin(array), std::end(array), value);
}

// Slot 0 of the unit takes slot 126 of its upstream neighbour, slot 127 of the neighbour takes
// slot 1 of the unit.
template <class T> void ExchangeHalo(T (&own)[kUnitSlots], T (&prev)[kUnitSlots])
{
    // One call serves both directions of a border, so running an exchange on each unit with its
    // upstream neighbour covers all borders once.
    own[0] = prev[kUnitCells];
    prev[kUnitCells + 1] = own[1];
}

// Tests bits 4 and 8 only: codes 4 and 12 give true, code 2 gives false. Bit 2 is left to
// IsOverTable.
bool IsOverLevee(std::uint8_t code)
{
    return (code & (4 | 8)) != 0;
}

bool IsOverTable(std::uint8_t code)
{
    return (code & 2) != 0;
}
} // namespace

// The arrays have no initialisers of their own, so all are set here. The unit starts dry and
// without cells or links, which makes the passes skip its slots; depth code 1 is also what
// ContinuityPass gives a dry cell.
CRiverOneSimUnit::CRiverOneSimUnit(float depthValidMin, float areaValidMin)
    : DepthValidMin(depthValidMin), AreaValidMin(areaValidMin)
{
    std::memset(m_states, 0, sizeof(m_states));
    for (Floats *a : {&CflHalve, &CflDouble, &Bedz, &S, &DxCell, &InvDxCell, &DxLink, &InvDxLink, &QaBc,
                      &QaConn, &MomFlux, &PendingVolume})
        Fill(*a, 0.0f);
    Fill(DepthCode, std::uint8_t{1});
    for (Bytes *b : {&IsOver, &HasCell, &HasLink, &HasBCond})
        Fill(*b, std::uint8_t{0});
    std::fill(std::begin(Tr), std::end(Tr), nullptr);
}

// Swaps pointers only. DepthCode, IsOver and the shadow exist once and are not swapped. All units
// must swap together, because the mirrored setters resolve Current and Next through the
// neighbour's own pointers.
void CRiverOneSimUnit::SwapStates()
{
    std::swap(m_cur, m_new);
}

// A null prev marks the first unit of the river. The cell and link lengths are not exchanged here;
// ExchangeGeometryHalo carries them later.
void CRiverOneSimUnit::Link(CRiverOneSimUnit *prev)
{
    m_prev = prev;
    if (!prev)
        return;
    prev->m_next = this;
    ExchangeHalo(HasCell, prev->HasCell);
    ExchangeHalo(HasLink, prev->HasLink);
    ExchangeHalo(HasBCond, prev->HasBCond);
    ExchangeHalo(Tr, prev->Tr);
    ExchangeHalo(S, prev->S);
    ExchangeHalo(Bedz, prev->Bedz);
}

// Slot 1 is the upstream neighbour's slot 127, and slot 126 the downstream neighbour's slot 0.
// Writing into neighbours is why this must not be called from the parallel passes.
void CRiverOneSimUnit::SetFloat(Set set, Floats State::*array, int slot, float value)
{
    (Get(set).*array)[slot] = value;
    if (slot == 1 && m_prev)
        (m_prev->Get(set).*array)[kUnitCells + 1] = value;
    if (slot == kUnitCells && m_next)
        (m_next->Get(set).*array)[0] = value;
}

void CRiverOneSimUnit::SetByte(Set set, Bytes State::*array, int slot, std::uint8_t value)
{
    (Get(set).*array)[slot] = value;
    if (slot == 1 && m_prev)
        (m_prev->Get(set).*array)[kUnitCells + 1] = value;
    if (slot == kUnitCells && m_next)
        (m_next->Get(set).*array)[0] = value;
}

void CRiverOneSimUnit::SetFloat(Floats CRiverOneSimUnit::*array, int slot, float value)
{
    (this->*array)[slot] = value;
    if (slot == 1 && m_prev)
        (m_prev->*array)[kUnitCells + 1] = value;
    if (slot == kUnitCells && m_next)
        (m_next->*array)[0] = value;
}

void CRiverOneSimUnit::SetByte(Bytes CRiverOneSimUnit::*array, int slot, std::uint8_t value)
{
    (this->*array)[slot] = value;
    if (slot == 1 && m_prev)
        (m_prev->*array)[kUnitCells + 1] = value;
    if (slot == kUnitCells && m_next)
        (m_next->*array)[0] = value;
}

// Position and bed level are copied once, so the section must be placed and built before this call
// and set again if either changes.
void CRiverOneSimUnit::SetCellTr(int slot, CRiverTraverse *section)
{
    Tr[slot] = section;
    if (slot == 1 && m_prev)
        m_prev->Tr[kUnitCells + 1] = section;
    if (slot == kUnitCells && m_next)
        m_next->Tr[0] = section;
    SetFloat(&CRiverOneSimUnit::S, slot, static_cast<float>(section->GetPosition()));
    SetFloat(&CRiverOneSimUnit::Bedz, slot, section->GetBedLevel());
}

void CRiverOneSimUnit::AddCellQa(int slot, float q)
{
    SetFloat(&CRiverOneSimUnit::QaConn, slot, QaConn[slot] + q);
}

// The section turns the depth into area, level and friction, and the stored depth is the one read
// back from it. DepthCode and IsOver have no copy per state, so they follow the last call
// whichever state it wrote.
void CRiverOneSimUnit::SetCellDepth(int slot, float depth, bool current)
{
    CRiverTraverse &section = *Tr[slot];
    section.SetDepth(depth);
    const std::uint8_t code = section.GetDepthCode();
    SetByte(&CRiverOneSimUnit::DepthCode, slot, code);
    SetByte(&CRiverOneSimUnit::IsOver, slot, IsOverTable(code) ? 1 : 0);
    const Set set = current ? Set::Current : Set::Next;
    const float a = section.GetArea();
    const float d = section.GetDepth();
    SetFloat(set, &State::A, slot, a);
    SetFloat(set, &State::Dep, slot, d);
    SetFloat(set, &State::Wlev, slot, section.GetWaterLevel());
    SetFloat(set, &State::Fric, slot, section.GetFric());
    // Both limits are strict: a cell exactly at DepthValidMin or AreaValidMin counts as dry.
    SetByte(set, &State::IsWet, slot, d > DepthValidMin && a > AreaValidMin ? 1 : 0);
}

// Q of the slot must be set beforehand, since U is derived from it here.
void CRiverOneSimUnit::SetCurrentDepth(int slot, float depth)
{
    SetCellDepth(slot, depth, true);
    const float a = m_cur->A[slot];
    SetFloat(Set::Current, &State::U, slot, a > 0.0f ? m_cur->Q[slot] / a : 0.0f);
}

// Counterpart of SetCellDepth that starts from the area. It stores the area the section returns,
// whereas ContinuityPass keeps its own computed value.
void CRiverOneSimUnit::SetNewArea(int slot, float area)
{
    CRiverTraverse &section = *Tr[slot];
    section.SetArea(area);
    const std::uint8_t code = section.GetDepthCode();
    SetByte(&CRiverOneSimUnit::DepthCode, slot, code);
    SetByte(&CRiverOneSimUnit::IsOver, slot, IsOverTable(code) ? 1 : 0);
    const float a = section.GetArea();
    const float d = section.GetDepth();
    SetFloat(Set::Next, &State::A, slot, a);
    SetFloat(Set::Next, &State::Dep, slot, d);
    SetFloat(Set::Next, &State::Wlev, slot, section.GetWaterLevel());
    SetFloat(Set::Next, &State::Fric, slot, section.GetFric());
    SetByte(Set::Next, &State::IsWet, slot, d > DepthValidMin && a > AreaValidMin ? 1 : 0);
}

// Needs the lengths, sections and current state in place. ExchangeGeometryHalo must follow,
// because the reciprocals are computed for slots 1 to 126 only and Momentum reads InvDxLink at
// slot 127.
void CRiverOneSimUnit::Prepare()
{
    for (int i = 1; i <= kUnitCells; ++i)
    {
        if (HasLink[i])
            InvDxLink[i] = 1.0f / DxLink[i];
        if (HasCell[i])
            InvDxCell[i] = 1.0f / DxCell[i];
    }
    m_useHq = 0;
    for (int i = 1; i <= kUnitCells; ++i)
    {
        if (Tr[i] && Tr[i]->HasHq())
        {
            m_useHq = 1;
            break;
        }
    }
    if (m_useHq)
    {
        if (!m_shadow)
            m_shadow = std::make_unique<Shadow>();
        // Seeds the shadow from the current state so that the Shown getters have values before the
        // first step.
        std::copy(std::begin(DepthCode), std::end(DepthCode), m_shadow->DepthCodeHq);
        std::copy(std::begin(m_cur->Dep), std::end(m_cur->Dep), m_shadow->DepHq);
        std::copy(std::begin(m_cur->Wlev), std::end(m_cur->Wlev), m_shadow->WlevHq);
        std::copy(std::begin(IsOver), std::end(IsOver), m_shadow->IsOverHq);
    }
    SetDt(m_dt);
}

void CRiverOneSimUnit::ExchangeGeometryHalo()
{
    if (!m_prev)
        return;
    CRiverOneSimUnit &p = *m_prev;
    ExchangeHalo(Bedz, p.Bedz);
    ExchangeHalo(S, p.S);
    ExchangeHalo(DxCell, p.DxCell);
    ExchangeHalo(InvDxCell, p.InvDxCell);
    ExchangeHalo(DxLink, p.DxLink);
    ExchangeHalo(InvDxLink, p.InvDxLink);
    ExchangeHalo(HasCell, p.HasCell);
    ExchangeHalo(HasLink, p.HasLink);
    ExchangeHalo(HasBCond, p.HasBCond);
    ExchangeHalo(Tr, p.Tr);
}

// Must be called whenever the step changes, as the passes also take their dt from here; dt must be
// positive.
void CRiverOneSimUnit::SetDt(float dt)
{
    m_dt = dt;
    for (int i = 0; i < kUnitSlots; ++i)
    {
        if (!HasLink[i])
            continue;
        // Highest allowed wave speed, squared so that VoteDt needs no root of the sum. With a 100
        // m link and dt = 10 s, r is 8.5 m/s, CflHalve 72.25 and CflDouble about 4.52, or 2.125
        // m/s.
        const float r = kCourant * DxLink[i] / dt;
        CflHalve[i] = r * r;
        CflDouble[i] = CflHalve[i] * kDoubleMargin;
    }
}

// Needed between ContinuityPass and the momentum passes, which read the upstream cell's new area,
// level and wet flag from slot 0.
void CRiverOneSimUnit::ExchangeContinuityHalo()
{
    if (!m_prev)
        return;
    CRiverOneSimUnit &p = *m_prev;
    ExchangeHalo(DepthCode, p.DepthCode);
    ExchangeHalo(m_new->A, p.m_new->A);
    ExchangeHalo(m_new->Dep, p.m_new->Dep);
    ExchangeHalo(m_new->Wlev, p.m_new->Wlev);
    ExchangeHalo(m_new->Fric, p.m_new->Fric);
    ExchangeHalo(m_new->IsWet, p.m_new->IsWet);
    ExchangeHalo(IsOver, p.IsOver);
}

// Momentum differences the fluxes over slots i - 1 to i + 1, so both halo slots must be filled
// first.
void CRiverOneSimUnit::ExchangeMomFluxHalo()
{
    if (m_prev)
        ExchangeHalo(MomFlux, m_prev->MomFlux);
}

// Q at slot 127 is the outflow face of cell 126: StageDischarge reads it in this attempt when not
// working at the face, and ContinuityPass reads it in the next step.
void CRiverOneSimUnit::ExchangeStepHalo()
{
    if (!m_prev)
        return;
    CRiverOneSimUnit &p = *m_prev;
    ExchangeHalo(m_new->U, p.m_new->U);
    ExchangeHalo(m_new->Q, p.m_new->Q);
    ExchangeHalo(DepthCode, p.DepthCode);
    ExchangeHalo(m_new->Dep, p.m_new->Dep);
    ExchangeHalo(m_new->Wlev, p.m_new->Wlev);
    ExchangeHalo(m_new->Fric, p.m_new->Fric);
    ExchangeHalo(m_new->IsWet, p.m_new->IsWet);
    ExchangeHalo(IsOver, p.IsOver);
}

// Relies on MarkPendingVolume: AddPendingVolume does not set the flag, and a volume added without
// it would survive this call and be applied again.
void CRiverOneSimUnit::ClearPendingVolume()
{
    if (!m_hasPending)
        return;
    Fill(PendingVolume, 0.0f);
    m_hasPending = 0;
}

void CRiverOneSimUnit::Continuity()
{
    ContinuityPass<false>();
}

void CRiverOneSimUnit::ContinuityWithdrawal()
{
    ContinuityPass<true>();
}

// Balances each cell's volume over dt: inflow at its upstream face, outflow at face i + 1, lateral
// discharges and owed volumes. The withdrawal variant limits a negative boundary discharge to the
// water present.
template <bool Withdrawal> void CRiverOneSimUnit::ContinuityPass()
{
    const State &cur = *m_cur;
    State &nw = *m_new;
    const float dt = m_dt;
    for (int i = 1; i <= kUnitCells; ++i)
    {
        // A cell that is not wet is skipped only if nothing can bring it water: no flow inwards
        // through either face, no positive lateral discharge and no positive owed volume.
        const bool dry = !HasCell[i] || (cur.IsWet[i] == 0 && cur.Q[i] <= 0.0f && cur.Q[i + 1] >= 0.0f &&
                                         QaBc[i] <= 0.0f && QaConn[i] <= 0.0f && PendingVolume[i] <= 0.0f);
        if (dry)
        {
            DepthCode[i] = 1;
            nw.A[i] = 0.0f;
            nw.Dep[i] = 0.0f;
            nw.Wlev[i] = Bedz[i];
            nw.Fric[i] = 0.0f;
            nw.IsWet[i] = 0;
            IsOver[i] = 0;
            if (m_useHq)
            {
                m_shadow->DepthCodeHq[i] = 1;
                m_shadow->DepHq[i] = 0.0f;
                m_shadow->WlevHq[i] = Bedz[i];
                m_shadow->IsOverHq[i] = 0;
            }
            continue;
        }
        float a;
        if (Withdrawal && QaBc[i] < 0.0f)
        {
            a = cur.A[i] + (cur.Q[i] - cur.Q[i + 1] + QaConn[i]) * (dt * InvDxCell[i]);
            if (a > 0.0f)
            {
                // The withdrawal is taken last and capped: with dt = 10 s, a 100 m cell and QaBc =
                // -80 m3/s, w is 8 m2, so an area of 5 m2 ends at 0 instead of -3.
                const float w = -(dt * InvDxCell[i] * QaBc[i]);
                a = a - std::min(w, a);
            }
        }
        else
        {
            a = cur.A[i] + (cur.Q[i] - cur.Q[i + 1] + QaBc[i] + QaConn[i]) * (InvDxCell[i] * dt);
        }
        // Connector water that arrived while the river was ahead of the other simulators.
        if (PendingVolume[i] != 0.0f)
        {
            const float withPending = a + PendingVolume[i] * InvDxCell[i];
            // An owed withdrawal cannot push the area below zero: 0.3 m2 with -50 m3 over 100 m
            // would give -0.2 and becomes 0.
            a = (withPending < 0.0f && PendingVolume[i] < 0.0f) ? 0.0f : withPending;
        }
        if (!std::isfinite(a))
            throw 2;
        nw.A[i] = a;
        CRiverTraverse &section = *Tr[i];
        section.SetArea(a);
        const std::uint8_t code = section.GetDepthCode();
        DepthCode[i] = code;
        IsOver[i] = (Withdrawal ? IsOverTable(code) : IsOverLevee(code)) ? 1 : 0;
        nw.Dep[i] = section.GetDepth();
        nw.Wlev[i] = section.GetWaterLevel();
        nw.Fric[i] = section.GetFric();
        nw.IsWet[i] = nw.Dep[i] > DepthValidMin && a > AreaValidMin ? 1 : 0;
    }
}

void CRiverOneSimUnit::MomentumFlux()
{
    const State &cur = *m_cur;
    const State &nw = *m_new;
    for (int k = 1; k <= kUnitCells; ++k)
    {
        const float u = cur.U[k];
        // Upwind area: the cell the water comes from, which is the slot's own cell for negative
        // discharge and the upstream cell otherwise.
        MomFlux[k] = u * u * (cur.Q[k] < 0.0f ? nw.A[k] : nw.A[k - 1]);
    }
}

// Solves the face discharge from advection, surface slope, lateral outflow and friction. Levels
// and areas are the new ones from ContinuityPass; discharge, velocity and friction are the current
// ones.
void CRiverOneSimUnit::Momentum()
{
    const State &cur = *m_cur;
    State &nw = *m_new;
    const float dt = m_dt;
    for (int i = 1; i <= kUnitCells; ++i)
    {
        const bool wetUp = nw.IsWet[i - 1] != 0;
        const bool wetOwn = nw.IsWet[i] != 0;
        if (!HasLink[i] || (!wetUp && !wetOwn))
        {
            nw.Q[i] = 0.0f;
            nw.U[i] = 0.0f;
            continue;
        }
        const float wUp = nw.Wlev[i - 1];
        const float wOwn = nw.Wlev[i];
        const float slope = (wOwn - wUp) * InvDxLink[i];
        float p = 0.0f;
        // The higher side drives the flow and supplies the area, and only if it is wet. Levels of
        // 10.2 m upstream and 10.0 m here over 100 m give slope -0.002, so p is negative and
        // raises the discharge.
        if (wetUp && wOwn < wUp)
            p = kGravity * nw.A[i - 1] * slope;
        else if (wetOwn && wOwn > wUp)
            p = kGravity * nw.A[i] * slope;

        const float q = cur.Q[i];
        float a = 0.0f;
        float f = 0.0f;
        // Advection is differenced towards the side the flow comes from. At rest the sign of p
        // decides, as it tells which way the water will start to move.
        if (q > 0.0f || (q == 0.0f && p < 0.0f))
        {
            a = (MomFlux[i] - MomFlux[i - 1]) * InvDxLink[i];
            f = std::fabs(cur.U[i]) * dt * cur.Fric[i - 1];
        }
        else if (q < 0.0f || (q == 0.0f && p > 0.0f))
        {
            a = (MomFlux[i + 1] - MomFlux[i]) * InvDxLink[i + 1];
            f = std::fabs(cur.U[i]) * dt * cur.Fric[i];
        }
        const float m = QaBc[i] + QaConn[i];
        // Only net lateral outflow enters the momentum balance; inflow adds none.
        const float lateral = m < 0.0f ? 2.0f * cur.U[i] * m * InvDxCell[i] : 0.0f;

        // Friction is taken implicitly as a divisor, so it can slow the flow but never reverse it:
        // q = 50 with f = 0.25 and no other terms gives 40.
        float qn = ((lateral - (a + p)) * dt + q) / (f + 1.0f);
        float un;
        // Water cannot leave a dry cell, so a discharge whose source side is dry is dropped. The
        // wet test also keeps the divisor above AreaValidMin.
        if (qn > 0.0f && wetUp)
            un = qn / nw.A[i - 1];
        else if (qn < 0.0f && wetOwn)
            un = qn / nw.A[i];
        else
        {
            qn = 0.0f;
            un = 0.0f;
        }
        if (!std::isfinite(qn))
            throw 2;
        nw.Q[i] = qn;
        nw.U[i] = un;
    }
}

void CRiverOneSimUnit::UpdateHq()
{
    StageDischarge<false>();
}

void CRiverOneSimUnit::UpdateHqAtFace()
{
    StageDischarge<true>();
}

// Replaces only what outside readers see: the results go to the shadow, while the next state keeps
// the computed depth and level for the following step.
template <bool AtFace> void CRiverOneSimUnit::StageDischarge()
{
    std::uint8_t any = 0;
    if (!m_useHq)
    {
        for (int i = 1; i <= kUnitCells; ++i)
            any |= IsOver[i];
        AnyOver = any != 0 ? 1 : 0;
        return;
    }
    const State &nw = *m_new;
    Shadow &sh = *m_shadow;
    for (int i = 1; i <= kUnitCells; ++i)
    {
        if (!HasLink[i])
            continue;
        // Away from the face variant, the cell's discharge is the mean size of its two face flows,
        // whatever their direction: 30 and -10 give 20.
        const float q = AtFace ? nw.Q[i] : 0.5f * (std::fabs(nw.Q[i]) + std::fabs(nw.Q[i + 1]));
        if (nw.IsWet[i] && Tr[i]->ApplyHq(q))
        {
            const std::uint8_t code = Tr[i]->GetDepthCode();
            sh.DepthCodeHq[i] = code;
            sh.DepHq[i] = Tr[i]->GetDepth();
            sh.WlevHq[i] = Tr[i]->GetWaterLevel();
            sh.IsOverHq[i] = IsOverTable(code) ? 1 : 0;
        }
        else
        {
            // Dry cells, and sections for which ApplyHq returns false, show their computed values.
            sh.DepthCodeHq[i] = DepthCode[i];
            sh.DepHq[i] = nw.Dep[i];
            sh.WlevHq[i] = nw.Wlev[i];
            sh.IsOverHq[i] = IsOver[i];
        }
        any |= sh.IsOverHq[i];
    }
    AnyOver = any != 0 ? 1 : 0;
}

// Runs after Momentum, since it needs the new velocities. One cell asking to halve outweighs the
// others, and a single blocking cell prevents doubling; a unit without cells votes 4.
int CRiverOneSimUnit::VoteDt(float cflMinSteps, float cflMinSteps2) const
{
    const State &cur = *m_cur;
    const State &nw = *m_new;
    bool halve = false;
    bool blockDouble = false;
    for (int i = 1; i <= kUnitCells; ++i)
    {
        if (!HasCell[i])
            continue;
        const CRiverTraverse &section = *Tr[i];
        const float u = nw.U[i];
        const float c2 = u * u + kWaveCross * std::fabs(u) * std::sqrt(section.GetHydraulicDepth()) +
                         section.GetCelerity2();
        // Number of steps of this length until the connectors' outflow empties the cell: 20 m2
        // over 50 m is 1000 m3, and at -10 m3/s with dt = 10 s it lasts 10 steps.
        const float n = QaConn[i] >= 0.0f ? FLT_MAX : -(cur.A[i] * DxCell[i]) / (QaConn[i] * m_dt);
        // Written as a negated comparison so that a NaN count also asks for a smaller step. While
        // the limits are still -FLT_MAX, the drain test has no effect.
        if ((HasLink[i] && c2 > CflHalve[i]) || !(n >= cflMinSteps))
            halve = true;
        if (c2 > CflDouble[i] || !(n >= cflMinSteps2))
            blockDouble = true;
    }
    return halve ? 3 : (blockDouble ? 0 : 4);
}

} // namespace RiverOne
