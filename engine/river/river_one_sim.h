// The one-dimensional river simulator (simulator type 7): one reach with its lines, cross
// sections, one cell per section, boundary conditions and the hydraulic state of every cell,
// stored in units of 128 slots (river_one_sim_unit.h) that the step runs in parallel.
//
// Distances along the river (s, m) increase downstream. The river is built, configured and then
// stepped by the controller, all from one thread; only the passes inside Step use workers.
#pragma once

#include "base_sim.h"
#include "chainage_line.h"
#include "river_bcond.h"
#include "river_one_sim_unit.h"
#include "river_section_layout.h"

#include <platform/parallel.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace RiverOne
{

class CRiverPointLocator;

struct OverflowSection
{
    std::uint8_t Enable;
    std::uint8_t Side;
    double SFrom;
    double STo;
};

// Slots first..last of one unit hold consecutive cells.
struct UnitRange
{
    int unit;
    int first;
    int last;
};

class CRiverOneSim : public CBaseSim
{
public:
    CRiverOneSim();
    ~CRiverOneSim() override;
    CRiverOneSim(const CRiverOneSim &) = delete;
    CRiverOneSim &operator=(const CRiverOneSim &) = delete;

    // CBaseSim.
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_targetTime = t; }
    // Advances to the target time; throws int 1 (the step fell below DtMin, or there is no
    // positive step at all) or 2 (a non-finite area or discharge).
    void Step() override;
    double GetCurrentTime() const override { return m_currentTime; }
    double GetDt() const override { return m_dt; }
    // Clears the connectors' lateral discharges. What they set for an interval in which the river
    // did not step through (it ran ahead) is kept as a volume for its next step.
    void ClearConnQa() override;
    char GetType() const override { return kSimTypeRiver; }
    // The river's own step and the units' thresholds.
    void SetDt(float dt) override;

    // Settings.
    void SetRiverId(int id) { m_riverId = id; }
    int GetRiverId() const { return m_riverId; }
    void SetDtRange(float dtMax, float dtMin)
    {
        m_dtMax = dtMax;
        m_dtMin = dtMin;
    }
    float GetDtMax() const { return m_dtMax; }
    float GetDtMin() const { return m_dtMin; }
    void SetDxMax(float dx) { m_dxMax = dx; }
    void SetDepthValidMin(float d) { m_depthValidMin = d; }
    void SetAreaValidMin(float a) { m_areaValidMin = a; }
    void SetUseHqAtFace(bool on) { m_useHqAtFace = on ? 1 : 0; }
    void SetSteadyFlowAlpha(float a) { m_steadyAlpha = a; }
    void SetSteadyFlowBeta(float b) { m_steadyBeta = b; }
    float GetSteadyFlowAlpha() const { return m_steadyAlpha; }
    float GetSteadyFlowBeta() const { return m_steadyBeta; }
    void AddOverflowSection(double sFrom, double sTo, std::uint8_t side, std::uint8_t enable);
    const std::vector<OverflowSection> &GetOverflowSections() const { return m_overflowSections; }
    // Only the value 1 is ever stored.
    void SetEnableReverseOverflow(int flag);
    bool GetEnableReverseOverflow() const { return m_enableReverseOverflow != 0; }
    // Upper bound on the step, applied once at the start of each Step.
    void SetDtCap(float cap) { m_dtCap = cap; }
    float GetDtCap() const { return m_dtCap; }
    void SetNeedsHaloSync() { m_needsHaloSync = 1; }
    bool HasWithdrawal() const { return m_hasWithdrawal != 0; }
    bool AnyOver() const { return m_anyOver != 0; }

    // Geometry input.
    CChainageLine &Lg() { return m_lg; }
    CChainageLine &SideLg(bool first) { return first ? m_sideLg1 : m_sideLg2; }
    CRiverTraverse *AddTr(std::unique_ptr<CRiverTraverse> section);
    // Orders, builds and places the sections and makes one cell per section. False, with no
    // cells, for fewer than two sections.
    bool FinishLgTr();

    // Lengths, thresholds, halos, conditions and output buffers; the river is then ready.
    void Configurate();
    bool IsConfigured() const { return m_configured != 0; }

    int GetCellNum() const { return m_n; }
    CRiverTraverse *GetTr(int cell) const;
    double IToS(int cell) const;
    int SToI(double s) const;
    double FaceDistance(int face) const;
    const std::vector<MapPoint> &GetOg() const { return m_og; }
    const std::vector<double> &GetOgs() const { return m_ogs; }
    // Kind 1 right bank, 2 left bank points of the cells' sections; other kinds the centres.
    const std::vector<MapPoint> &GetBankLine(int kind);

    // Cell addressing. FindOrCreateUnit creates units while the river is built; Locate returns a
    // null unit for a cell the units do not hold.
    void FindOrCreateUnit(int cell, CRiverOneSimUnit *&unit, int &slot);
    CellRef Locate(int cell) const;
    std::size_t GetUnitNum() const { return m_units.size(); }
    CRiverOneSimUnit &GetUnit(std::size_t u) { return *m_units[u]; }

    // Adds q (m3/s) to the connectors' lateral discharge of the cell, mirrored.
    void AddCellQa(int cell, float q);
    void ClearBCondQa();

    // The factory behind the condition exports: index of the new condition, or -1 for a type it
    // does not make. A condition other than a lateral series replaces the first such condition
    // at its cell and takes its index.
    int AddBCond(int cell, int type, const float *pairs, int count);
    CBCond *GetBCond(int index) const;
    std::size_t GetBCondNum() const { return m_bconds.size(); }
    int FindEstuaryBCond(int cell) const;
    // Destroys the first condition whose own index is the given one and closes the gap; the
    // others keep their indices. False when there is none.
    bool RemoveBCond(int index);

    // Appends a new, unplaced locator owned by the river and returns its index.
    int AddPointLocator();
    CRiverPointLocator *GetPointLocator(int index) const;
    std::size_t GetPointLocatorNum() const { return m_locators.size(); }

    // Gatherers of the getters: cells 0..N-1 into the shared output buffers; null before
    // Configurate.
    enum class Field
    {
        A,
        Q,
        Wlev,
        Dep,
        U,
        Bedz
    };
    const float *GatherFloats(Field field);
    const std::uint8_t *GetIsOvers();
    const std::uint8_t *GetDepthCodes();

    // Steady-flow start, in this order: discharges at time 0 along the river; the downstream end
    // from its condition; the profile into both states (throws int 2 for a non-finite depth).
    void PrepareSteadyInflow();
    void PrepareSteadyEnds();
    void SolveSteadyFlow();
    // Head loss (m) over the link from cell u to cell d.
    float SteadyFrictionLoss(float sfu, float sfd, float link, float q, float fd, float fu, float ad, float au,
                             float invLink) const;

    // State file: the records of the river, its units and its conditions. Loading reads only as
    // many records as this river has and restarts its clock at 0.
    void SaveVar(SkEngineStream *stream) const;
    void LoadVar(SkEngineStream *stream);

private:
    bool StepAttempt();
    void ApplyBConds(int phase);
    template <class Pass> void RunPass(Pass pass);
    int Vote();
    void AcceptStep();
    void ExchangeHalos(void (CRiverOneSimUnit::*exchange)());
    void ApplyPendingVolumes();

    int m_index = -1;
    int m_riverId = -1;
    std::uint8_t m_anyOver = 0;
    CChainageLine m_lg;
    CChainageLine m_sideLg1;
    CChainageLine m_sideLg2;
    CRiverSectionLayout m_layout;
    std::vector<MapPoint> m_og;
    std::vector<MapPoint> m_rightBank;
    std::vector<MapPoint> m_leftBank;
    std::vector<double> m_ogs;
    std::vector<OverflowSection> m_overflowSections;
    std::uint8_t m_enableReverseOverflow = 0;
    double m_currentTime = 0.0;
    double m_targetTime = 0.0;
    float m_dt = -1.0f;
    float m_dtMax = -1.0f;
    float m_dtMin = 0.0f;
    float m_dxMax = FLT_MAX;
    float m_depthValidMin = 0.01f;
    float m_areaValidMin = 0.003f;
    int m_n = 0;
    std::vector<UnitRange> m_ranges;
    std::vector<float> m_floatOut;
    std::vector<std::uint8_t> m_isOverOut;
    std::vector<std::uint8_t> m_depthCodeOut;
    float m_dtCap = FLT_MAX;
    float m_steadyAlpha = 1.0f;
    float m_steadyBeta = 1.0f;
    std::uint8_t m_needsHaloSync = 0;
    std::uint8_t m_hasWithdrawal = 0;
    std::uint8_t m_useHqAtFace = 0;
    std::uint8_t m_configured = 0;
    std::vector<std::unique_ptr<CRiverOneSimUnit>> m_units;
    std::vector<std::unique_ptr<CBCond>> m_bconds;
    std::vector<std::unique_ptr<CRiverPointLocator>> m_locators;
    platform::AffinityPartitioner m_partitioner;
    // One vote per unit, folded in unit order after the pass.
    std::vector<int> m_votes;
    // The target of the previous ClearConnQa (the start of the controller's interval) and the
    // time the accepted steps of the last Step call covered.
    double m_exchangeStart = 0.0;
    double m_steppedSince = 0.0;
};

// The process-wide drain-count limits of all rivers (v and 2v), -FLT_MAX until set.
void SetCflMinSteps(float v);
float GetCflMinSteps();
float GetCflMinSteps2();

} // namespace RiverOne
