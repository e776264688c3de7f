// Boundary conditions of a river: each sits on one cell and, three times in every step attempt,
// overrides what the scheme computes there (phase 0 before continuity, 1 after it, 2 after
// momentum). The river owns them, calls them in list order and evaluates their series first.
//
// Every write goes through the units' mirroring writers, so the neighbours' halo slots follow.
#pragma once

#include "river_one_sim_unit.h"
#include "ts_record.h"

#include <cfloat>
#include <cstdint>

namespace RiverOne
{

class CRiverOneSim;

// Type codes of the conditions.
inline constexpr int kBCondInletQTs = 1;
inline constexpr int kBCondSemiperU = 3;
inline constexpr int kBCondClosed = 6;
inline constexpr int kBCondConfluence = 7;
inline constexpr int kBCondEstuary = 8;
inline constexpr int kBCondInletQaTs = 10;

// A slot of a unit; a null unit where the river has no such cell.
struct CellRef
{
    CRiverOneSimUnit *unit = nullptr;
    int slot = 0;

    CRiverOneSimUnit::State &Cur() const { return unit->Cur(); }
    CRiverOneSimUnit::State &New() const { return unit->New(); }
    CRiverTraverse &Section() const { return *unit->Tr[slot]; }
    void SetCur(CRiverOneSimUnit::Floats CRiverOneSimUnit::State::*a, float v) const
    {
        unit->SetFloat(CRiverOneSimUnit::Set::Current, a, slot, v);
    }
    void SetNew(CRiverOneSimUnit::Floats CRiverOneSimUnit::State::*a, float v) const
    {
        unit->SetFloat(CRiverOneSimUnit::Set::Next, a, slot, v);
    }
};

class CBCond
{
public:
    virtual ~CBCond() = default;
    virtual int GetType() const = 0;
    // True for the kinds that keep a series; the river evaluates it before phase 0.
    virtual bool HasTimeSeries() const { return false; }
    // Resolves the neighbour references and prepares the kind. The argument is not used.
    virtual void Configurate(int unitIndex);
    virtual void Apply(int phase) = 0;

    // Set by the factory before the condition is bound.
    void Init(int index, int cell, float alpha, CRiverOneSim *river);
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    int GetCell() const { return m_cell; }
    CTsRecord &Series() { return m_series; }
    const CTsRecord &Series() const { return m_series; }
    float GetAlpha() const { return m_alpha; }
    const CellRef &Own() const { return m_own; }
    const CellRef &Up() const { return m_up; }
    const CellRef &Down() const { return m_down; }
    const CellRef &Down2() const { return m_down2; }

protected:
    // Sorts the series and starts it at its first pair (a series without pairs keeps 0).
    void RestartSeries();

    int m_index = -1;
    int m_cell = 0;
    CRiverOneSim *m_river = nullptr;
    CellRef m_own;
    CellRef m_up;
    CellRef m_down2;
    CellRef m_down;
    CTsRecord m_series;
    float m_alpha = 1.0f;
};

// Upstream inflow (type 1): the series discharge enters through the own cell's upstream face, at
// a face velocity never above the critical velocity of that discharge.
class CInletQTs : public CBCond
{
public:
    int GetType() const override { return kBCondInletQTs; }
    bool HasTimeSeries() const override { return true; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;

    float GetQ() const { return m_q; }
    float GetCriticalDepth() const { return m_hc; }
    float GetCriticalArea() const { return m_ac; }
    float GetCriticalVelocity() const { return m_vc; }

private:
    float m_q = 0.0f;
    float m_hc = 0.0f;
    float m_ac = 0.0f;
    float m_vc = 0.0f;
};

// Lateral discharge series (type 10), added to the cell in phase 0; negative values withdraw.
class CInletQaTs : public CBCond
{
public:
    int GetType() const override { return kBCondInletQaTs; }
    bool HasTimeSeries() const override { return true; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;
};

// Closed end (type 6): the face below the own cell carries nothing.
class CClosed : public CBCond
{
public:
    int GetType() const override { return kBCondClosed; }
    void Apply(int phase) override;
};

// Free outlet (type 3): uniform flow (mode flag clear) or critical flow (set) below the own cell.
class CSemiperU : public CBCond
{
public:
    int GetType() const override { return kBCondSemiperU; }
    void Apply(int phase) override;

    // The set-up of the exporting function: mode flag, slope (taken from the beds of the own and
    // the upstream cell when the given one is not >= 1e-5) and the own bed level. True when the
    // outlet is usable: critical mode, or a finite slope >= 1e-5.
    bool SetUp(int mode, float slope);

    bool GetModeFlag() const { return m_mode != 0; }
    float GetSlope() const { return m_slope; }
    float GetNormalDepth() const { return m_hn; }
    float GetCriticalDepth() const { return m_hc; }

private:
    float m_q = 0.0f;
    float m_hc = 0.0f;
    float m_ac = 0.0f;
    std::uint8_t m_mode = 0;
    float m_hn = 0.0f;
    float m_an = 0.0f;
    float m_slope = 0.0f;
    float m_bedLevel = 0.0f;
};

// End of a tributary at a main river (type 7), whose level the river-river connector writes.
// States: 0 free fall into a lower main river, 1 the main level acts on the end, 2 closed,
// 3 discharge imposed by the connector.
class CConfluence : public CBCond
{
public:
    int GetType() const override { return kBCondConfluence; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;

    // Written by the river-river connector (and the estuary's series).
    float mainWaterLevel = 0.0f;
    float mainDepth = FLT_MAX;
    std::uint8_t mainIsWet = 0;
    std::int32_t mode = 2;
    float cellDischarge = 0.0f;
    float imposedVelocity = 0.0f;
    float lowerBound = -FLT_MAX;
    float upperBound = FLT_MAX;

    float GetResultDischarge() const { return m_result; }
    int GetState() const { return m_state; }
    float GetBedLevel() const { return m_bedLevel; }
    float GetCriticalDepth() const { return m_hc; }

protected:
    void ApplyCommon(int phase);

    float m_result = 0.0f;
    float m_bedLevel = 0.0f;
    float m_hc = 0.0f;
    float m_ac = 0.0f;
    std::int32_t m_state = 0;
};

// Estuary (type 8): a confluence whose main-river level is a series.
class CEstuary : public CConfluence
{
public:
    CEstuary() { mainIsWet = 1; }
    int GetType() const override { return kBCondEstuary; }
    bool HasTimeSeries() const override { return true; }
    void Configurate(int unitIndex) override;
    void Apply(int phase) override;
};

} // namespace RiverOne
