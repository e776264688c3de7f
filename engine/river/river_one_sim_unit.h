// One block of 128 river slots: the unit of work of the river's parallel step.
//
// Cell c of a river lives in unit (c + 1) / 126 at slot (c + 1) % 126 + 1. Slots 1..126 hold cells
// (the upstream ghost cell -1 is slot 1 of unit 0); slot 0 mirrors slot 126 of the upstream unit and
// slot 127 mirrors slot 1 of the downstream unit, so that a pass reads its neighbours' edge values
// from its own arrays. Every writer of slot 1 or 126 outside the passes also writes the mirror.
//
// Staggering: cell quantities (A, Dep, Wlev, Fric, IsWet) belong to the slot's cell; Q and U at a
// slot belong to the face between the cell upstream and the slot's cell.
//
// Units: m, m2, m3/s, s. The state is single precision, computed in the order written.
#pragma once

#include <cstdint>
#include <memory>

namespace RiverOne
{

class CRiverTraverse;

inline constexpr int kUnitSlots = 128;
// Slots of one unit that hold cells (1..126).
inline constexpr int kUnitCells = 126;

class CRiverOneSimUnit
{
public:
    using Floats = float[kUnitSlots];
    using Bytes = std::uint8_t[kUnitSlots];

    // One hydraulic state. The current and the next state are two of these, exchanged by pointer
    // after an accepted step.
    struct State
    {
        alignas(64) Floats U;    // velocity at the upstream face (m/s)
        alignas(64) Floats A;    // flow area (m2)
        alignas(64) Floats Q;    // discharge through the upstream face (m3/s)
        alignas(64) Floats Dep;  // depth (m)
        alignas(64) Floats Wlev; // water level (m)
        alignas(64) Floats Fric; // friction coefficient of the section (1/m)
        alignas(64) Bytes IsWet;
    };

    // What readers outside the passes take instead of Dep, Wlev, DepthCode and IsOver in a unit
    // whose sections carry a stage-discharge relation.
    struct Shadow
    {
        alignas(64) Floats DepHq;
        alignas(64) Floats WlevHq;
        alignas(64) Bytes DepthCodeHq;
        alignas(64) Bytes IsOverHq;
    };

    enum class Set
    {
        Current,
        Next
    };

    CRiverOneSimUnit(float depthValidMin, float areaValidMin);
    CRiverOneSimUnit(const CRiverOneSimUnit &) = delete;
    CRiverOneSimUnit &operator=(const CRiverOneSimUnit &) = delete;

    State &Cur() { return *m_cur; }
    State &New() { return *m_new; }
    const State &Cur() const { return *m_cur; }
    const State &New() const { return *m_new; }
    State &Get(Set set) { return set == Set::Current ? *m_cur : *m_new; }
    void SwapStates();

    // Links this unit behind prev and exchanges the halo slots of the topology and geometry known
    // so far (HasCell, HasLink, HasBCond, Tr, S, Bedz).
    void Link(CRiverOneSimUnit *prev);

    // Writers outside the passes; each mirrors slots 1 and 126 into the neighbours' halos.
    void SetFloat(Set set, Floats State::*array, int slot, float value);
    void SetByte(Set set, Bytes State::*array, int slot, std::uint8_t value);
    void SetFloat(Floats CRiverOneSimUnit::*array, int slot, float value);
    void SetByte(Bytes CRiverOneSimUnit::*array, int slot, std::uint8_t value);
    void SetCellTr(int slot, CRiverTraverse *section);
    // Adds q (m3/s) to the connectors' lateral discharge of the slot, mirrored.
    void AddCellQa(int slot, float q);
    // Depth into the current (true) or next state through the slot's section, mirrored.
    void SetCellDepth(int slot, float depth, bool current);
    // SetCellDepth into the current state, then U = Q / A (0 when A <= 0).
    void SetCurrentDepth(int slot, float depth);
    // Area into the next state through the slot's section, mirrored.
    void SetNewArea(int slot, float area);

    // Reciprocal lengths, the stage-discharge shadow (when some section has a relation) and the
    // thresholds for the unit's step.
    void Prepare();
    void ExchangeGeometryHalo();
    // Thresholds of the Courant condition for step dt on every slot with a link.
    void SetDt(float dt);

    // Halo exchanges with the upstream neighbour, run serially over the units in river order.
    void ExchangeContinuityHalo();
    void ExchangeMomFluxHalo();
    void ExchangeStepHalo();

    // The passes of one step attempt. Each touches only this unit's slots 0..127 and its own
    // sections; a non-finite area or discharge throws int 2.
    void Continuity();
    void ContinuityWithdrawal();
    void MomentumFlux();
    void Momentum();
    void UpdateHq();
    void UpdateHqAtFace();
    // 3 halve, 4 the next step may double, 0 keep. cflMinSteps: the drain-count limits v and 2v.
    int VoteDt(float cflMinSteps, float cflMinSteps2) const;

    // Water level, depth, depth code and overflow flag of a slot as readers outside see them.
    float ShownWlev(int slot) const { return m_useHq ? m_shadow->WlevHq[slot] : m_cur->Wlev[slot]; }
    float ShownDep(int slot) const { return m_useHq ? m_shadow->DepHq[slot] : m_cur->Dep[slot]; }
    std::uint8_t ShownDepthCode(int slot) const
    {
        return m_useHq ? m_shadow->DepthCodeHq[slot] : DepthCode[slot];
    }
    std::uint8_t ShownIsOver(int slot) const { return m_useHq ? m_shadow->IsOverHq[slot] : IsOver[slot]; }

    bool UseHq() const { return m_useHq != 0; }
    Shadow *GetShadow() { return m_shadow.get(); }
    CRiverOneSimUnit *Prev() const { return m_prev; }
    CRiverOneSimUnit *Next() const { return m_next; }
    float GetDt() const { return m_dt; }

    // Connector volumes (m3) owed to each cell, applied by the next accepted step.
    void AddPendingVolume(int slot, float volume) { PendingVolume[slot] += volume; }
    bool HasPendingVolume() const { return m_hasPending != 0; }
    void MarkPendingVolume() { m_hasPending = 1; }
    void ClearPendingVolume();

    float DepthValidMin;
    float AreaValidMin;
    alignas(64) Floats CflHalve;
    alignas(64) Floats CflDouble;
    alignas(64) Floats Bedz;
    alignas(64) Floats S;
    alignas(64) Floats DxCell;
    alignas(64) Floats InvDxCell;
    alignas(64) Floats DxLink;
    alignas(64) Floats InvDxLink;
    alignas(64) Bytes DepthCode;
    alignas(64) Bytes IsOver;
    CRiverTraverse *Tr[kUnitSlots];
    alignas(64) Floats QaBc;
    alignas(64) Floats QaConn;
    alignas(64) Floats MomFlux;
    alignas(64) Floats PendingVolume;
    alignas(64) Bytes HasCell;
    alignas(64) Bytes HasLink;
    alignas(64) Bytes HasBCond;
    std::uint8_t AnyOver = 0;

private:
    template <bool Withdrawal> void ContinuityPass();
    template <bool AtFace> void StageDischarge();

    State m_states[2];
    State *m_cur = &m_states[0];
    State *m_new = &m_states[1];
    float m_dt = 10.0f;
    std::uint8_t m_useHq = 0;
    std::uint8_t m_hasPending = 0;
    std::unique_ptr<Shadow> m_shadow;
    CRiverOneSimUnit *m_prev = nullptr;
    CRiverOneSimUnit *m_next = nullptr;
};

} // namespace RiverOne
