// The two-dimensional inundation simulator: an unbounded plane of dx x dy cells stored as blocks
// of 30 x 30 cells that exist only where something was configured or water reached.
//
// Blocks are created on demand (the first cell operation that touches one, or water reaching
// an edge), filled by the caller's ground-data callback, and dropped again when they stay dry
// and unconfigured. Everything here runs on the caller's thread; only the per-block passes of a
// step (kernels, halo exchanges, swaps, clears, the review's scan) run in parallel, each piece
// writing its own block only.
#pragma once

#include "SkEngine.h"
#include "SkEngineInternal.h"
#include "base_sim.h"
#include "cache_fetch.h"
#include "mesh/coord_mesh2.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_pass_balance.h"
#include "plane/plane_pass_tuner.h"
#include "plane/plane_unit.h"
#include "plane/plane_unit_slots.h"

#include <platform/worker_team.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace SkEngine
{
class CBaseWaterLevelGauge;
}

namespace PlaneTwoBCond
{
class CBCond;
class CAngledBorder;
} // namespace PlaneTwoBCond

namespace PlaneTwo
{

// Grid coordinates beyond this do not fit a 32-bit cell index with room for its neighbours.
inline constexpr double kGridLimit = 2147483000.0;

// The cell of grid coordinate c: floor(c), held inside the 32-bit cell range (NaN gives 0).
inline std::int32_t GridCellIndex(double c)
{
    if (std::isnan(c))
        return 0;
    return static_cast<std::int32_t>(std::floor(std::clamp(c, -kGridLimit, kGridLimit)));
}

struct CPaddyDamType;
struct CPaddyDamDrainage;

inline constexpr float kLargestFloat = 3.4028235e38f;
inline constexpr std::size_t kMaxPaddyDamTypes = 8;
// The computing blocks a member of a pass needs for its share to outweigh handing it over and
// joining it, measured on the valley sample and the floodplain event (README, step scheduling):
// with fewer, a pass ran slower on more threads than on fewer. SKENGINE_PLANE_BLOCKS_PER_THREAD
// sets another for tests and benchmarks, whose passes then take that rule's members untuned.
inline constexpr std::size_t kBlocksPerMember = 4;
// The blocks from which a walk over the headers between two passes pays for calling the team.
// On five processors the calling thread's walks were the faster on the valley's 338 blocks and
// the team's on the enlarged valley's 1085: the calling thread finds a header the members wrote
// in their caches, some tens of nanoseconds a block, against the team's call and join.
inline constexpr std::size_t kWalkTeamBlocks = 512;
// The blocks a member from which several members run a sub-step block by block, where a pass a
// phase read a plane larger than the caches from memory again in every pass. A member's blocks
// within three blocks of another member's take passes after its run all the same, so it pays
// only on large stretches: the valley of four million cells on four members (about 1,150 blocks
// a member) ran as fast or faster, the enlarged valley on four (about 270) as fast or slower
// (see docs/performance.md); the count lies between them.
inline constexpr std::size_t kFusedBlocksPerMember = 1024;

// FNV-1a over the eight little-endian bytes of a block key.
struct UnitUidHash
{
    std::size_t operator()(std::uint64_t key) const
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (int b = 0; b < 8; ++b)
        {
            h ^= (key >> (8 * b)) & 0xffu;
            h *= 0x100000001b3ull;
        }
        return static_cast<std::size_t>(h);
    }
};

// A cell found without creating its block.
struct CellRef
{
    CPlaneTwoSimUnit *unit = nullptr;
    std::int32_t k = 0;
};

// What the internal steps did since the plane was created, for benchmarks and diagnostics.
struct PlaneStepCounts
{
    std::int64_t attempts = 0;       // internal steps run up to their check
    std::int64_t rejected = 0;       // attempts whose check asked for half the step
    std::int64_t cellUpdates = 0;    // interior cells of computing blocks, summed over the attempts
    double acceptedTime = 0.0;       // plane time covered by the accepted steps (s)
    std::int64_t parallelPasses = 0; // fork-join passes over the blocks (each ends in a join)
};

class CPlaneTwoSim : public CBaseSim
{
public:
    CPlaneTwoSim();
    ~CPlaneTwoSim() override;
    CPlaneTwoSim(const CPlaneTwoSim &) = delete;
    CPlaneTwoSim &operator=(const CPlaneTwoSim &) = delete;

    // ---- CBaseSim ----
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    // At time 0 every call also runs the boundary conditions' InitialiseAtStart.
    void SetTargetTime(double t) override;
    void Step() override;
    double GetCurrentTime() const override { return m_currentTime; }
    double GetDt() const override { return static_cast<double>(m_dt); }
    // Zeroes connQa of every block; then every boundary condition forgets what it put there and
    // every angled border zeroes its exchange.
    void ClearConnQa() override;
    char GetType() const override { return kSimTypePlane; }
    // The step x in the plane and in every block, with the blocks' wave-speed limits.
    void SetDt(float x) override;

    // ---- Settings ----
    void SetDxy(double dx, double dy);
    void SetDepthValidMin(float depth, bool mask);
    void SetSpeedMax(float v) { m_speedMax = v; }
    void SetCoefDragBuilding(float v) { m_coefDragBuilding = v; }
    void SetIndependentGammaXY(bool on) { m_independentGammaXY = on ? 1 : 0; }
    void SetGammaValidMin(float v) { m_gammaValidMin = v; }
    void SetCallbackUserData(void *user) { m_callbackUserData = user; }
    void SetGroundDataCallback(SkPlaneGroundDataCallback cb) { m_groundDataCallback = cb; }
    void SetPaddyDamExistsCallback(SkPlanePaddyDamExistsCallback cb) { m_paddyDamExistsCallback = cb; }
    void SetPaddyDamDataCallback(SkPlanePaddyDamDataCallback cb) { m_paddyDamDataCallback = cb; }

    void SetDtRange(float largest, float smallest);
    // SetDt(dtMax), the clock at 0, the kernels for the stored mode.
    void Configurate();
    void SetEquationMode(int mode) { SelectKernels(mode); }
    void EnablePrecip(bool on);
    // Reselects the kernels only when the value changes.
    void EnableNegativeSources(bool on);
    void SetCflMinStepsToZero(float v);
    void SetStopEqMotTime(double t) { m_stopEqMotTime = t; }
    // Switches that the kernel choice depends on. The swept-away switch takes effect at the next
    // kernel choice, not at the call.
    void SetSweptAwayIndexEnabled(bool on) { m_sweptAwayIndexEnabled = on ? 1 : 0; }
    void SetCalcSweptAwayRate(bool on) { m_calcSweptAwayRate = on ? 1 : 0; }
    void SetDtCap(float cap) { m_dtCap = cap; }
    // A new paddy dam type, or null when eight exist; the first one reselects the kernels.
    CPaddyDamType *AddPaddyDamType();
    CPaddyDamDrainage *AddPaddyDamDrainage();

    // The kernel table for mode (2, 6 and 14 get their instruction-set variant); always called
    // with the stored mode by the switches.
    void SelectKernels(int mode);
    // Whether the selected face kernel computes advection fluxes (the blocks then keep them).
    bool CarriesAdvection() const;

    // ---- Cells ----
    CellRef FindCell(std::int32_t i, std::int32_t j) const;
    // Inline: a rain hand-over asks once for every cell of its area.
    CPlaneTwoSimUnit *FindUnit(std::uint64_t uid) const
    {
        if (m_unitSlots.Covers())
            return m_unitSlots.Find(UnitIndexI(uid), UnitIndexJ(uid));
        const auto it = m_unitIndex.find(uid);
        return it == m_unitIndex.end() ? nullptr : it->second;
    }
    // The block, created when missing; an existing block is touched (computing, keep-alive 5).
    // The block last found answers again while the block vector has not changed: the per-cell
    // setters go row by row, 30 cells of one block after another.
    CPlaneTwoSimUnit *FindOrCreateUnit(std::uint64_t uid)
    {
        CPlaneTwoSimUnit *unit = m_lastFound.unit;
        if (uid != m_lastFound.uid || m_lastFound.version != m_unitsVersion)
        {
            unit = FindUnit(uid);
            if (!unit)
                return CreateUnit(uid);
            m_lastFound = {uid, m_unitsVersion, unit};
        }
        unit->Touch();
        return unit;
    }
    float GetCellDepth(std::int32_t i, std::int32_t j) const;
    float GetCellU(std::int32_t i, std::int32_t j) const;
    float GetCellV(std::int32_t i, std::int32_t j) const;
    std::uint8_t GetCellStateFlag(std::int32_t i, std::int32_t j) const;
    std::uint8_t GetCellValid(std::int32_t i, std::int32_t j);
    bool GetCellGroundFlag(std::int32_t i, std::int32_t j);
    bool ActivateCell(std::int32_t i, std::int32_t j, bool valid);
    bool ActivateCellU(std::int32_t i, std::int32_t j, bool valid);
    bool ActivateCellV(std::int32_t i, std::int32_t j, bool valid);
    // Connector exchange q (m3/s, positive into the cell) until the next ClearConnQa.
    void AddCellQa(std::int32_t i, std::int32_t j, float q);
    // Creates or touches the blocks across the edges that edgeFlags (ClassifyUnitCell) name.
    void TouchEdgeNeighbours(std::uint64_t uid, std::uint8_t edgeFlags);

    void SetGroundLevel(std::int32_t i, std::int32_t j, float z);
    void SetDepth(std::int32_t i, std::int32_t j, float h);
    void SetQaVar(std::int32_t i, std::int32_t j, float q);
    void AddQaVar(std::int32_t i, std::int32_t j, float q);
    void SetQmEnv(std::int32_t i, std::int32_t j, float r);
    void AddQmEnv(std::int32_t i, std::int32_t j, float r);
    void SetPrecip(std::int32_t i, std::int32_t j, float mmPerHour);
    // SetPrecip for every cell of the rows in turn (count cells from (i, j) along i each), cell n
    // of them all at rates[n], or every cell at uniformRate without rates: one block look-up and
    // one flag update for the cells of a row within one block.
    void SetPrecipRuns(std::span<const SkPlaneCellRun> runs, const float *rates, float uniformRate);

    // ---- Output iteration ----
    std::int32_t GetUnitNum() const { return static_cast<std::int32_t>(m_units.size()); }
    bool SetFirstUnit();
    bool SetNextUnit();
    // The current block, null when there is none.
    CPlaneTwoSimUnit *CurrentUnit() const;
    const float *GetDep();
    const float *GetU();
    const float *GetV();

    // ---- Block review, once per accepted internal step before the swap ----
    // Pass 1: blocks without water in their own cells (or not computing) count down and rest.
    // Called on its own, each pass first scans the blocks' next depths afresh.
    void ReviewRestUnits();
    // Pass 2: water at an own edge row or column creates or wakes the block beyond it.
    void ReviewGrowUnits();
    // Pass 3: unconfigured blocks whose count reached 0 are dropped.
    void ReviewDropUnits();

    // Every halo of every block: geometry first, then the current time level.
    void RefreshAllHalos();
    // One exchange of the bundle over all blocks, in one parallel pass: each block pulls its own
    // halo (PullHalo). Every halo element of a block taking part then mirrors the current value
    // of its cell, whatever the order of the blocks.
    void ExchangeHalos(std::span<const UnitArray> bundle);

    // ---- State for the step, the connectors and tests ----
    bool IsEightNeighbourMode() const { return (m_equationMode & 6) == 6; }
    int GetEquationMode() const { return m_equationMode; }
    const PlaneKernelTable &GetKernelTable() const { return m_kernels; }
    // Installs a table as it is (tests and benchmarks run their own per-block functions).
    void SetKernelTable(const PlaneKernelTable &table) { m_kernels = table; }
    const std::vector<CPlaneTwoSimUnit *> &Units() const { return m_units; }
    const CCoordMesh2 &Mesh() const { return m_mesh; }
    CCoordMesh2 &Mesh() { return m_mesh; }
    float GetDtMax() const { return m_dtMax; }
    float GetDtMin() const { return m_dtMin; }
    float GetDtCap() const { return m_dtCap; }
    float GetDxF() const { return m_dxF; }
    float GetDyF() const { return m_dyF; }
    float GetSpeedMax() const { return m_speedMax; }
    float GetDepthValidMin() const { return m_depthValidMin; }
    bool IsMaskingOutputs() const { return m_maskOutputs != 0; }
    float GetGammaValidMin() const { return m_gammaValidMin; }
    float GetCoefDragBuilding() const { return m_coefDragBuilding; }
    bool NegativeSourcesEnabled() const { return m_negSourcesEnabled != 0; }
    bool PrecipEnabled() const { return m_precipEnabled != 0; }
    bool SweptAwayIndexEnabled() const { return m_sweptAwayIndexEnabled != 0; }
    double GetStopEqMotTime() const { return m_stopEqMotTime; }
    // Set once the equations of motion stopped: only sources, sinks and rain change depths.
    bool IsEqMotStopped() const { return m_eqMotStopped != 0; }
    bool CellsChanged() const { return m_cellsChanged != 0; }
    std::int32_t GetComputingUnitCount() const { return m_computingUnitCount; }
    const PlaneStepCounts &GetStepCounts() const { return m_stepCounts; }
    // Threads the passes have started (members beyond the calling thread).
    std::size_t TeamThreads() const { return m_team.thread_count(); }
    const std::vector<std::unique_ptr<CPaddyDamType>> &PaddyDamTypes() const { return m_paddyDamTypes; }
    const std::vector<std::unique_ptr<CPaddyDamDrainage>> &PaddyDrainages() const { return m_paddyDrainages; }

    // ---- Building swept-away log ----
    // With true also creates the log lock (a second call keeps the one there is).
    void SetLogSweptAway(bool on);
    bool LogsSweptAway() const { return m_logSweptAway != 0; }
    const std::mutex *SweptAwayLock() const { return m_sweptAwayLock.get(); }
    // After the swept-away kernel: gathers the blocks' records in block order, prints them when
    // logging is on and empties the log.
    void PrintSweptAwayLog();
    // A rejected internal step: its records are dropped.
    void ClearSweptAwayLog();

    // Boundary conditions (owned, in creation order) and gauges (owned, updated after each Step).
    std::vector<std::unique_ptr<PlaneTwoBCond::CBCond>> &BConds() { return m_bconds; }
    std::vector<std::unique_ptr<SkEngine::CBaseWaterLevelGauge>> &Gauges() { return m_gauges; }
    // Angled borders by cell, keyed like the blocks (i in the high 32 bits, j as an unsigned
    // pattern in the low ones); the conditions themselves live in BConds.
    std::unordered_map<std::uint64_t, PlaneTwoBCond::CAngledBorder *> &AngledBorders()
    {
        return m_angledBorders;
    }

    // ---- Boundary conditions ----
    // Puts the condition on its cell (the block is created when missing and never dropped while
    // the condition points at it), copies the cell size, runs its Configurate and appends it.
    // Returns the new number of conditions.
    std::int32_t AddBCond(std::unique_ptr<PlaneTwoBCond::CBCond> bcond);
    // The angled border of cell (i, j) with the face flags (bit 1 x face, bit 2 y face), made when
    // the cell has none; an existing one takes the flags too. Returns its index.
    std::int32_t AddAngledBorder(std::int32_t i, std::int32_t j, std::uint8_t flags);
    // The angled border of cell (i, j) when it has a face of mask, else null.
    PlaneTwoBCond::CAngledBorder *FindAngledBorder(std::int32_t i, std::int32_t j, std::uint8_t mask) const;

private:
    CPlaneTwoSimUnit *CreateUnit(std::uint64_t uid);
    void PrepareRainAndPaddy(CPlaneTwoSimUnit &unit, double x0, double y0);
    // Whether every row lies on a later row than the one before, or on the same row beyond its
    // end.
    static bool RunsInRowOrder(std::span<const SkPlaneCellRun> runs);
    // Marks `cells` cells from element k along the row as reached by the current hand-over in
    // rows; true when one of them was reached before in it.
    bool MarkRainCells(CPlaneTwoSimUnit &unit, std::int32_t k, std::int32_t cells) const;
    void PrepareFaces(CPlaneTwoSimUnit &unit);
    void ApplyPorosity(CPlaneTwoSimUnit &unit);
    bool ApplyAreaSources(CPlaneTwoSimUnit &unit, const float *rates);
    void LinkNeighbours(CPlaneTwoSimUnit &unit, CPlaneTwoSimUnit *const (&found)[8]);
    void RemoveUnit(CPlaneTwoSimUnit *unit);
    // The block of cell (i, j), created when missing, and the cell's element.
    CPlaneTwoSimUnit *CellUnit(std::int32_t i, std::int32_t j, std::int32_t &k)
    {
        k = CalcCellElement(i, j);
        return FindOrCreateUnit(CalcUnitUid(i, j));
    }
    void SwitchOnNegativeSources();
    // Opens or closes a cell or face flag (stored as 0 or 1).
    bool Activate(std::int32_t i, std::int32_t j, std::uint8_t *CPlaneTwoSimUnit::*array, bool valid);
    const float *MaskedOutput(const float *values, std::size_t slot);
    const float *Output(float *CPlaneTwoSimUnit::*array, std::size_t slot);
    void ReserveOutputBuffers(std::size_t blocks);
    // ---- Internal steps ----
    // The phases of one internal step up to its check; returns the combined check result.
    int RunPhasesToCheck(int rainCallsToRedo, int &rainCalls);
    // The accepted internal step: swept-away, review, swap, count, clock and doubling.
    void FinishInternalStep(int checkResult);
    void StopEquationsOfMotion();
    void CallRain();
    void RedoOpenCellRain();
    void MovePaddyDrainVolumes();
    // Calls visit(key) for the block beyond every wet own edge of every computing block, in
    // block order and west, east, south, north; visit may create blocks.
    template <class Visit> void ForEachWetEdgeNeighbour(Visit visit);
    // body(block, index) for every block, in parallel with one join; counted in the step counts.
    // Each member of the team takes its contiguous range of the pass order (PartitionBlocks);
    // body gets the block's position in the block vector.
    template <class Body> void RunPass(Body &&body)
    {
        RunPassItems([&body](CPlaneTwoSimUnit &unit, std::size_t n, std::size_t) { body(unit, n); });
    }
    // The same with body(block, index, item), item the block's place in the pass order: results
    // kept by item are written by each member into a run of its own.
    // A pass that only reads and writes the blocks' headers (`record` false) is too short to
    // tell the balance of the kernels' passes anything: its finish times are left out.
    template <class Body> void RunPassItems(Body &&body, bool record = true)
    {
        ++m_stepCounts.parallelPasses;
        if (m_passBounds.empty() || m_passBounds.back() != m_units.size())
            PartitionBlocks();
        m_team.parallel_for(m_passBounds,
                            [this, &body](std::size_t item)
                            {
                                const std::size_t n = m_passOrder[item];
                                body(*m_units[n], n, item);
                            });
        if (record && m_passBounds.size() > 2)
        {
            m_finishNs.resize(m_passBounds.size() - 1);
            m_team.last_finish_times(m_finishNs);
            m_passBalance.Record(m_finishNs);
        }
    }
    // A walk between two passes that reads and writes the blocks' headers only: body(block,
    // index, item) as in RunPassItems. On a plane of m_walkTeamBlocks blocks or more each member
    // walks the blocks it keeps, whose headers its kernels have just had in its cache; on a
    // smaller one the calling thread walks them all, in the pass order, which takes less than
    // calling the team (a few microseconds a pass on many processors, paid in every sub-step).
    template <class Body> void RunWalk(Body &&body)
    {
        if (m_units.size() >= m_walkTeamBlocks)
        {
            RunPassItems(body, false);
            return;
        }
        if (m_passBounds.empty() || m_passBounds.back() != m_units.size())
            PartitionBlocks();
        WalkItems([this, &body](std::size_t item, std::size_t n) { body(*m_units[n], n, item); });
    }
    // body(item, block position) for every pass item in turn on the calling thread, the headers
    // asked for some items ahead.
    template <class Body> void WalkItems(Body &&body) const
    {
        constexpr std::size_t kAhead = 8;
        const std::size_t count = m_passOrder.size();
        for (std::size_t item = 0; item < count; ++item)
        {
            if (item + kAhead < count)
                SkEngine::FetchLine(&m_units[m_passOrder[item + kAhead]]->state);
            body(item, static_cast<std::size_t>(m_passOrder[item]));
        }
    }
    // Orders the blocks along a Hilbert curve over their indices and splits that order among as
    // many team members as may run (at most one per computing block) into contiguous ranges
    // holding nearly equal numbers of computing blocks, the ones that do the work of a pass.
    // Returns the number of computing blocks.
    std::size_t PartitionBlocks();
    // The most members a pass over `computing` computing blocks may take: as many as the blocks
    // keep busy (m_blocksPerMember each), within the processors free now, the thread cap in
    // effect and the plane's worker cap. The tuner picks the count used within it.
    std::size_t PassMembers(std::size_t computing) const;
    // The environment variable as a positive whole number, else `otherwise`.
    static std::size_t PositiveFromEnvironment(const char *name, std::size_t otherwise);
    // One pass of the kernel; with a copy bundle each block then writes its edge columns of it
    // (an empty bundle copies nothing).
    void RunKernel(UnitKernelFn kernel, std::span<const UnitArray> copy = {});
    // The halo bundle of a halo entry of the table; empty for any other entry.
    std::span<const UnitArray> HaloBundleOf(const PlaneKernelEntry &entry) const;
    // One pass: each block pulls the halo of the entry, then runs the kernel. The kernel writes
    // none of the bundle's arrays, so the neighbours read nothing it changes.
    // The copy bundle as in RunKernel.
    void RunHaloThenKernel(const PlaneKernelEntry &halo, UnitKernelFn kernel,
                           std::span<const UnitArray> copy);
    // One pass: each block pulls the halo, runs the check (a block that does not compute reports
    // "keep") and scans its next depths for the review; the results fold in block order.
    int RunHaloThenCheck(const PlaneKernelEntry &halo, UnitCheckFn check);
    // One block's part of the check pass: the pull, the check, the review's scan, the drain sums.
    void CheckBlock(CPlaneTwoSimUnit &unit, std::size_t item, std::span<const UnitArray> bundle, bool fromCopies,
                    UnitCheckFn check);
    // The check results of every block folded, and their review scans by block.
    int FoldChecks();
    // The four phases of a sub-step (continuity; faces; momentum; the check) block by block: each
    // block takes a phase as soon as it and its eight neighbours have finished the one before.
    // With several members each runs its own blocks so, and the phases that wait for another
    // member's blocks then take a pass each. Returns the folded check.
    // The halo bundles of the phases, and the edge-column copies each phase writes and the pulls
    // read (none on one member).
    struct FusedBundles
    {
        std::span<const UnitArray> afterContinuity, afterFaces, afterMomentum;
        std::span<const UnitArray> copyAfterContinuity = {}, copyAfterFaces = {}, copyAfterMomentum = {};
        bool fromCopies = false;
    };
    int RunFusedPhases(const FusedBundles &phases);
    // One block's phase (1 to 4) of a sub-step block by block.
    void RunFusedStep(CPlaneTwoSimUnit &unit, std::size_t item, int phase, const FusedBundles &bundles);
    // The sub-step block by block as a list of (pass item << 2 | phase - 1), made again with the
    // pass order and the split: each block's phase once it and its eight neighbours finished the
    // one before, the neighbours another member keeps never within a member's run.
    void MakeFusedOrder();
    // After a rejected attempt: the drain volumes its check pass added come out again.
    void TakeDrainStepsBack();
    // The current internal step attempt's number (the attempts are counted from 1 and never
    // reset), which marks the blocks whose drain volumes its check pass added.
    std::uint64_t AttemptStamp() const { return static_cast<std::uint64_t>(m_stepCounts.attempts); }
    void ImposeFixedLevels();
    // The exchange of one block as a pull: its west and east halo columns from the column
    // partners' edge columns; its whole south and north halo rows from the row partners' edge
    // rows, their end elements as the partners' own column copies leave them; where a row
    // neighbour is missing, its corners from the diagonal blocks. The same values the exchange's
    // column, row and corner copies give, written into this block only.
    // fromCopies: the neighbours' column edges come from their edge-column copies.
    void PullHalo(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle, bool fromCopies = false) const;
    // Whether the edge-column copies hold the bundle as it stands (the last pass wrote them and
    // nothing changed the arrays since); the copies are spent either way.
    bool TakeEdgeCopies(std::span<const UnitArray> bundle);
    // The review's reading of every block's next depths (a parallel pass), and of one block.
    void ScanBlocksForReview();
    static std::uint8_t ScanForReview(const CPlaneTwoSimUnit &unit);
    // The review's first two passes over the last scan.
    void RestUnits();
    // Before the growth of an accepted step: which blocks growth and the drop need not look at.
    void MarkBeforeGrowth();
    void GrowUnits();
    // The corners of a block whose row neighbour (south or north) is missing, from the diagonal
    // block when it takes part.
    void PullUncarriedCorners(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle);
    CPlaneTwoSimUnit *DiagonalUnit(const CPlaneTwoSimUnit &unit, std::int32_t di, std::int32_t dj) const;

    std::unordered_map<std::uint64_t, CPlaneTwoSimUnit *, UnitUidHash> m_unitIndex;
    // The same blocks by block indices, which every lookup asks while it covers the plane.
    CUnitSlots m_unitSlots;
    std::vector<CPlaneTwoSimUnit *> m_units; // creation order; every walk uses it
    // The walks over the blocks between two passes, on the calling thread, read a line or two of
    // each block's header, lines that the members' passes have pushed out of this thread's cache
    // since. Asking for those of the block some places ahead lets the transfers overlap instead
    // of following one another. The line of the state and flags always, and those of `fields`.
    template <class... Fields> void FetchAhead(std::size_t n, Fields... fields) const
    {
        constexpr std::size_t kAhead = 24;
        if (n + kAhead >= m_units.size())
            return;
        const CPlaneTwoSimUnit *unit = m_units[n + kAhead];
        SkEngine::FetchLine(&unit->state);
        (SkEngine::FetchLine(&(unit->*fields)), ...);
    }
    std::vector<std::unique_ptr<PlaneTwoBCond::CBCond>> m_bconds;
    std::vector<std::unique_ptr<SkEngine::CBaseWaterLevelGauge>> m_gauges;
    std::unordered_map<std::uint64_t, PlaneTwoBCond::CAngledBorder *> m_angledBorders;
    std::size_t m_iterUnit = 0;
    std::int64_t m_iterOrdinal = 0;
    CCoordMesh2 m_mesh;
    SkPlaneGroundDataCallback m_groundDataCallback = nullptr;
    SkPlanePaddyDamExistsCallback m_paddyDamExistsCallback = nullptr;
    SkPlanePaddyDamDataCallback m_paddyDamDataCallback = nullptr;
    void *m_callbackUserData = nullptr;
    int m_index = 0;
    std::int32_t m_computingUnitCount = 0;
    PlaneStepCounts m_stepCounts;
    double m_currentTime = 0.0;
    double m_targetTime = 0.0;
    double m_stopEqMotTime = 3.4028234663852886e38;
    float m_dt = 1.0f;
    float m_dtMax = 1.0f;
    float m_dtMin = 0.125f;
    float m_dtCap = kLargestFloat;
    float m_dxF = 0.0f;
    float m_dyF = 0.0f;
    float m_speedMax = 10.0f;
    float m_depthValidMin = 0.001f;
    std::uint8_t m_maskOutputs = 1;
    float m_gammaValidMin = 0.1f;
    float m_coefDragBuilding = 0.383f;
    int m_equationMode = 2;
    std::uint8_t m_independentGammaXY = 0;
    std::uint8_t m_eqMotStopped = 0;
    std::uint8_t m_cellsChanged = 0;
    std::uint8_t m_negSourcesEnabled = 0;
    std::uint8_t m_sweptAwayIndexEnabled = 0;
    std::uint8_t m_logSweptAway = 0;
    std::uint8_t m_calcSweptAwayRate = 0;
    std::vector<SweptAwayRecord> m_sweptAwayLog;
    // Kept for the callers that switch logging on; each block collects its own records, so no
    // kernel shares the log.
    std::unique_ptr<std::mutex> m_sweptAwayLock;
    PlaneKernelTable m_kernels;
    std::vector<float *> m_outputBuffers;     // three per iteration ordinal: depth, u, v
    std::vector<float *> m_outputAllocations; // the 12 KB blocks they are carved from
    std::uint8_t m_precipEnabled = 0;
    double m_lastRainTime = 0.0;
    std::vector<std::unique_ptr<CPaddyDamType>> m_paddyDamTypes;
    std::vector<std::unique_ptr<CPaddyDamDrainage>> m_paddyDrainages;
    // The threads of the passes, kept for the plane's life, and the first item of every
    // member's range of the pass order (with the end last), made anew for every sub-step attempt
    // and whenever the number of blocks changed.
    platform::WorkerTeam m_team;
    // A rain hand-over's rows split at the block edges: where each stores, from which rate on.
    // The team stores the rates of m_rainSpans (on this thread alone when a cell came twice).
    void StorePrecipSpans(const float *rates, float uniformRate, bool cellTwice);
    struct RainSpan
    {
        CPlaneTwoSimUnit *unit;
        float *precip;
        std::size_t first;
        std::int32_t cells;
    };
    std::vector<RainSpan> m_rainSpans;
    // The rows of the last hand-over in row order, at the block vector's version then: the same
    // rows again find the same spans.
    std::vector<SkPlaneCellRun> m_rainRuns;
    std::uint64_t m_rainRunsVersion = 0;
    std::vector<std::size_t> m_rainBounds;
    // Where each row of blocks begins in m_rainSpans (with the end last), for spans in row order:
    // the same rows again are touched, flagged and stored by the team a row of blocks an item.
    std::vector<std::size_t> m_rainBands;
    void StorePrecipBands(const float *rates, float uniformRate);
    // The blocks a hand-over of rows will make, allocated by the team beforehand (their arrays'
    // fresh memory costs most of a block's making), taken by CreateUnit: the keys, sorted, each
    // with its place in the cells' order, and the blocks in the keys' order.
    void PrepareUnits(std::span<const SkPlaneCellRun> runs);
    CPlaneTwoSimUnit *TakePreparedUnit(std::uint64_t uid);
    void FreePreparedUnits();
    struct PreparedUnitsRelease
    {
        CPlaneTwoSim &plane;
        ~PreparedUnitsRelease() { plane.FreePreparedUnits(); }
    };
    std::vector<CPlaneTwoSimUnit *> m_preparedUnits;
    std::vector<std::pair<std::uint64_t, std::size_t>> m_preparedIndex;
    // Counts the hand-overs in rows, which mark the cells they reach in their blocks.
    std::uint64_t m_rainHandOvers = 0;
    // At most this many members a pass, and the computing blocks that keep one busy; read when
    // the plane is made.
    std::size_t m_workerCap = PositiveFromEnvironment("SKENGINE_PLANE_THREADS", SIZE_MAX);
    std::size_t m_blocksPerMember =
        PositiveFromEnvironment("SKENGINE_PLANE_BLOCKS_PER_THREAD", kBlocksPerMember);
    // The blocks from which the walks between the passes run on the team (RunWalk); set for
    // benchmarks and tests by SKENGINE_PLANE_WALK_TEAM_BLOCKS.
    std::size_t m_walkTeamBlocks = PositiveFromEnvironment("SKENGINE_PLANE_WALK_TEAM_BLOCKS", kWalkTeamBlocks);
    // The blocks a member from which several members run a sub-step block by block too
    // (RunFusedPhases); set for benchmarks and tests by SKENGINE_PLANE_FUSED_BLOCKS_PER_MEMBER.
    std::size_t m_fusedBlocksPerMember =
        PositiveFromEnvironment("SKENGINE_PLANE_FUSED_BLOCKS_PER_MEMBER", kFusedBlocksPerMember);
    // Within the rule's members, the count whose attempts cost least, by their times; a count of
    // blocks a member set for tests and benchmarks takes the rule's members as they are.
    CPassTuner m_passTuner;
    bool m_tunePasses = PositiveFromEnvironment("SKENGINE_PLANE_BLOCKS_PER_THREAD", 0) == 0;
    // Where the members' stretches begin, by the members' measured times.
    CPassBalance m_passBalance;
    std::vector<std::int64_t> m_finishNs;
    std::vector<std::size_t> m_passCuts;
    std::vector<std::size_t> m_passBounds;
    std::vector<std::uint32_t> m_passOrder; // block positions in the order the members take them
    std::vector<std::uint64_t> m_passKeys;  // the curve key and position of every block, sorted
    std::uint64_t m_unitsVersion = 1;       // counts the changes of the block vector
    struct LastFound
    {
        std::uint64_t uid = 0;
        std::uint64_t version = 0; // m_unitsVersion when found; 0 matches none
        CPlaneTwoSimUnit *unit = nullptr;
    } m_lastFound;
    std::uint64_t m_passOrderVersion = 0;      // the version the pass order was made for
    std::vector<int> m_blockChecks;            // by pass item, the last check pass
    std::vector<std::uint8_t> m_reviewScans;   // by block position, the last review scan
    std::vector<std::uint8_t> m_itemScans;     // by pass item, the scan of the last check pass
    std::vector<std::uint8_t> m_itemActive;    // by pass item, whether the block is fully active
    std::vector<std::uint8_t> m_itemComputes;  // by pass item, whether the block computes (the split)
    // The sub-step block by block (MakeFusedOrder), the pass order's version it was made for,
    // and the pass items by block key it was made from.
    // With several members, each member's run is its own part of the order (from m_fusedStarts[m]),
    // m_fusedDone the phases each pass item reaches in it, m_fusedBounds the split it was made for.
    std::vector<std::uint32_t> m_fusedOrder;
    std::vector<std::uint32_t> m_fusedStarts;
    std::vector<std::uint8_t> m_fusedDone;
    std::vector<std::size_t> m_fusedBounds;
    std::vector<std::size_t> m_memberItems; // 0 .. members: a member's run as one item
    std::uint64_t m_fusedOrderVersion = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_itemsByKey;
    std::vector<std::uint8_t> m_edgesSettled;  // by block, during growth: its visits change nothing
    std::vector<std::uint8_t> m_mayDrop;       // by block, from before growth to the drop: it may go
    std::uint8_t m_reviewScanned = 0;          // the scan belongs to the current attempt
    std::span<const UnitArray> m_copiedBundle; // the bundle whose edge copies are current
    std::uint8_t m_drainStepsWritten = 0;      // a continuity form with sinks has run
};

} // namespace PlaneTwo
