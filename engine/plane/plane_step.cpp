// The plane's step: the step cap of a coupled river, the halo refresh after cell edits, the
// internal steps over the kernel table, and the gauges.
//
// Each internal step runs its phases in a fixed order. The kernels run in parallel over the
// block vector, each writing only its own block, and every parallel phase joins before the next
// starts. Everything whose result depends on order (boundary conditions, rain, halo exchanges,
// the block review) runs on the calling thread in block-vector order, and the reductions fold
// ints in an order-free way, so the results do not depend on the number of threads.
#include "plane/plane_bcond.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"

#include "water_level_gauge.h"

#include <platform/parallel.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace PlaneTwo
{

namespace
{

// Int failure code of a step that cannot reach its target.
constexpr int kStepTooShort = 1;

// Check results of a block and of the whole plane.
constexpr int kCheckKeep = 0;
constexpr int kCheckTooLong = 3;
constexpr int kCheckMayDouble = 4;

// The cells a computing block updates in one internal step: its 30 x 30 interior.
constexpr std::int64_t kInteriorCells = 900;

// Every rain call brings this much plane time of rain.
constexpr double kRainInterval = 16.0;
constexpr float kRainIntervalF = 16.0f;

using U = CPlaneTwoSimUnit;

// The current time level, which a block created by growth takes again after the swap.
constexpr UnitArray kTimeLevel[] = {{&U::dep, nullptr}, {&U::fluxM, nullptr}, {&U::fluxN, nullptr},
                                    {&U::u, nullptr},   {&U::v, nullptr}};

int FoldCheck(int a, int b)
{
    if (a == kCheckTooLong || b == kCheckTooLong)
        return kCheckTooLong;
    if (a == kCheckMayDouble && b == kCheckMayDouble)
        return kCheckMayDouble;
    return kCheckKeep;
}

bool Computes(const CPlaneTwoSimUnit &unit)
{
    return unit.state == kComputing && !unit.IsEmpty();
}

CPlaneTwoSimUnit *Partner(const CPlaneTwoSimUnit &b, CPlaneTwoSimUnit *x)
{
    return x && (b.IsFullyActive() || x->IsFullyActive()) ? x : nullptr;
}

template <class Visit> void ForBundle(CPlaneTwoSimUnit &b, CPlaneTwoSimUnit &x, std::span<const UnitArray> bundle,
                                      Visit visit)
{
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            visit(b.*a.f32, x.*a.f32);
        else
            visit(b.*a.u8, x.*a.u8);
    }
}

void CopyHalo(float *b, float *north, float *east)
{
    CopyHaloF32(b, north, east);
}

void CopyHalo(std::uint8_t *b, std::uint8_t *north, std::uint8_t *east)
{
    CopyHaloU8(b, north, east);
}

// The corner element of b at `own` takes the diagonal block's element `mirrored`.
void PullCorner(CPlaneTwoSimUnit &b, CPlaneTwoSimUnit *diagonal, std::span<const UnitArray> bundle,
                std::int32_t own, std::int32_t mirrored)
{
    if (!Partner(b, diagonal))
        return;
    ForBundle(b, *diagonal, bundle, [own, mirrored](auto *bb, auto *dd) { bb[own] = dd[mirrored]; });
}

void SwapTimeLevels(CPlaneTwoSimUnit &unit)
{
    if (!Computes(unit))
        return;
    std::swap(unit.dep, unit.depNext);
    std::swap(unit.fluxM, unit.fluxMNext);
    std::swap(unit.fluxN, unit.fluxNNext);
    std::swap(unit.u, unit.uNext);
    std::swap(unit.v, unit.vNext);
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; ++k)
        unit.drainVolSum[k] += unit.drainVolStep[k];
}

} // namespace

CPlaneTwoSimUnit *CPlaneTwoSim::DiagonalUnit(const CPlaneTwoSimUnit &unit, std::int32_t di, std::int32_t dj) const
{
    // By key in every mode: the four-neighbour modes do not link the diagonal blocks.
    return FindUnit(MakeUnitUid(unit.UnitI() + di, unit.UnitJ() + dj));
}

void CPlaneTwoSim::ExchangeHalos(std::span<const UnitArray> bundle)
{
    // The whole rows carry the halo columns' ends, so they go only after every column is current.
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (CPlaneTwoSimUnit *east = Partner(*unit, unit->east))
            ForBundle(*unit, *east, bundle, [](auto *b, auto *e) { CopyHalo(b, static_cast<decltype(b)>(nullptr), e); });
    }
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (CPlaneTwoSimUnit *north = Partner(*unit, unit->north))
            ForBundle(*unit, *north, bundle, [](auto *b, auto *n) { CopyHalo(b, n, static_cast<decltype(b)>(nullptr)); });
    }
    for (CPlaneTwoSimUnit *unit : m_units)
        PullUncarriedCorners(*unit, bundle);
}

void CPlaneTwoSim::PullUncarriedCorners(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle)
{
    if (!unit.south)
    {
        PullCorner(unit, DiagonalUnit(unit, -1, -1), bundle, 0, 990);
        PullCorner(unit, DiagonalUnit(unit, 1, -1), bundle, 31, 961);
    }
    if (!unit.north)
    {
        PullCorner(unit, DiagonalUnit(unit, -1, 1), bundle, 992, 62);
        PullCorner(unit, DiagonalUnit(unit, 1, 1), bundle, 1023, 33);
    }
}

void CPlaneTwoSim::RunKernel(UnitKernelFn kernel)
{
    ++m_stepCounts.parallelPasses;
    platform::parallel_for(m_units.size(), [this, kernel](std::size_t n) { kernel(*m_units[n]); });
}

int CPlaneTwoSim::RunCheckKernel(UnitCheckFn check)
{
    // A block that does not compute reports "keep": while a resting or Empty block exists the
    // step may be kept or halved, never doubled.
    ++m_stepCounts.parallelPasses;
    return platform::parallel_reduce(
        m_units.size(), kCheckMayDouble,
        [this, check](int &acc, std::size_t n)
        {
            CPlaneTwoSimUnit &unit = *m_units[n];
            acc = FoldCheck(acc, Computes(unit) ? check(unit) : kCheckKeep);
        },
        FoldCheck);
}

void CPlaneTwoSim::RunHaloEntry(const PlaneKernelEntry &entry)
{
    switch (entry.kernel)
    {
    case PlaneKernel::HaloAfterContinuity:
        ExchangeHalos(HaloBundleAfterContinuity());
        break;
    case PlaneKernel::HaloAfterFaces:
        ExchangeHalos(HaloBundleAfterFaces(entry.corners));
        break;
    case PlaneKernel::HaloAfterMomentum:
        ExchangeHalos(HaloBundleAfterMomentum());
        break;
    default:
        break;
    }
}

void CPlaneTwoSim::StopEquationsOfMotion()
{
    m_eqMotStopped = 1;
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        for (float *a : {unit->u, unit->v, unit->fluxM, unit->fluxN, unit->uNext, unit->vNext, unit->fluxMNext,
                         unit->fluxNNext})
            std::memset(a, 0, kUnitElements * sizeof(float));
    }
}

void CPlaneTwoSim::MovePaddyDrainVolumes()
{
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (!unit->paddyDrainVolume)
            continue;
        for (auto &[index, volume] : *unit->paddyDrainVolume)
        {
            if (volume != 0.0f && index >= 0 && static_cast<std::size_t>(index) < m_paddyDrainages.size())
            {
                m_paddyDrainages[index]->outVolume += volume;
                m_paddyDrainages[index]->connVolume += volume;
            }
            volume = 0.0f;
        }
    }
}

void CPlaneTwoSim::CallRain()
{
    const UnitKernelFn rain = m_kernels.precipKernel.run;
    for (CPlaneTwoSimUnit *unit : m_units)
        rain(*unit);
    if (!m_paddyDamTypes.empty())
        MovePaddyDrainVolumes();
}

void CPlaneTwoSim::RedoOpenCellRain()
{
    // The rain a rejected attempt put into the next depths, outside the paddy shares; the paddy
    // depths and volumes of that call stay as they are.
    for (CPlaneTwoSimUnit *unit : m_units)
    {
        if (!unit->precip)
            continue;
        for (std::int32_t k = kFirstRowElement; k < kEndRowElement; ++k)
        {
            if (!(unit->validS[k] & unit->interior[k]))
                continue;
            const float rate = unit->paddyRatioSum ? unit->precip[k] * (1.0f - unit->paddyRatioSum[k])
                                                   : unit->precip[k];
            unit->depNext[k] = unit->depNext[k] + kRainIntervalF * rate;
        }
    }
}

int CPlaneTwoSim::RunPhasesToCheck(int rainCallsToRedo, int &rainCalls)
{
    if (!m_eqMotStopped && m_currentTime >= m_stopEqMotTime)
        StopEquationsOfMotion();

    const float now = static_cast<float>(m_currentTime);
    for (const auto &bcond : m_bconds)
    {
        if (bcond->HasTimeSeries())
            bcond->SetTime(now);
        bcond->UpdateFixedLevel(now);
        if (bcond->active)
            bcond->ApplyBeforeContinuity();
    }

    RunKernel(m_kernels.continuityKernel.run);

    // Every 16 s of plane time bring one call of 16 s of rain.
    rainCalls = 0;
    if (m_kernels.precipKernel.run)
    {
        while (m_currentTime - m_lastRainTime >= kRainInterval)
        {
            CallRain();
            m_lastRainTime += kRainInterval;
            ++rainCalls;
        }
    }
    for (int n = 0; n < rainCallsToRedo; ++n)
        RedoOpenCellRain();

    RunHaloEntry(m_kernels.haloAfterContinuity);

    if (!m_eqMotStopped)
    {
        for (const auto &bcond : m_bconds)
        {
            if (bcond->active)
                bcond->ApplyAfterContinuity();
        }
        RunKernel(m_kernels.faceKernel.run);
        RunHaloEntry(m_kernels.haloAfterFaces);
        RunKernel(m_kernels.momentumKernel.run);
        RunHaloEntry(m_kernels.haloAfterMomentum);
    }

    for (const auto &bcond : m_bconds)
    {
        if (bcond->active && bcond->GetType() == PlaneTwoBCond::kTypeFixedWaterLevel)
            bcond->ImposeFixedLevel();
    }

    if (m_eqMotStopped)
        return kCheckMayDouble;
    return RunCheckKernel(m_kernels.checkKernel.check);
}

void CPlaneTwoSim::FinishInternalStep(int checkResult)
{
    if (m_kernels.sweptAwayKernel.run)
    {
        RunKernel(m_kernels.sweptAwayKernel.run);
        PrintSweptAwayLog();
    }

    ReviewRestUnits();
    const std::size_t before = m_units.size();
    ReviewGrowUnits();
    std::vector<CPlaneTwoSimUnit *> created(m_units.begin() + static_cast<std::ptrdiff_t>(before), m_units.end());
    ReviewDropUnits();

    m_stepCounts.parallelPasses += 2; // the swap and the count
    platform::parallel_for(m_units.size(), [this](std::size_t n) { SwapTimeLevels(*m_units[n]); });

    // A block made by growth copied its neighbours' levels before the swap turned them into its
    // next level: it takes the accepted level again, and its neighbours see its own cells.
    const bool eight = IsEightNeighbourMode();
    for (CPlaneTwoSimUnit *unit : created)
    {
        ExchangeHaloAround(*unit, kTimeLevel, eight);
        // The four-neighbour modes link no diagonal block: a corner whose row neighbour is
        // missing comes straight from the diagonal block, as in every other exchange.
        if (!eight)
            PullUncarriedCorners(*unit, kTimeLevel);
    }

    m_computingUnitCount = platform::parallel_reduce(
        m_units.size(), 0, [this](int &acc, std::size_t n) { acc += m_units[n]->IsFullyActive() ? 1 : 0; },
        [](int a, int b) { return a + b; });

    m_currentTime += static_cast<double>(m_dt);
    if (checkResult == kCheckMayDouble && 2.0f * m_dt <= m_dtMax)
        SetDt(2.0f * m_dt);
}

void CPlaneTwoSim::Step()
{
    if (m_dtCap < m_dt && m_dtCap >= m_dtMin)
        SetDt(m_dtCap);
    if (m_cellsChanged)
    {
        m_cellsChanged = 0;
        RefreshAllHalos();
    }
    while (m_currentTime < m_targetTime)
    {
        // A plane whose table cannot run fails, rather than leave the controller waiting for a
        // time that never comes.
        if (!m_kernels.Runnable())
            throw kStepTooShort;
        // Likewise a step too small for the time reached.
        if (!(m_currentTime + static_cast<double>(m_dt) > m_currentTime))
            throw kStepTooShort;
        int rainCallsToRedo = 0;
        for (;;)
        {
            ++m_stepCounts.attempts;
            const auto computing =
                std::count_if(m_units.begin(), m_units.end(), [](const U *unit) { return Computes(*unit); });
            m_stepCounts.cellUpdates += kInteriorCells * computing;
            int rainCalls = 0;
            const int result = RunPhasesToCheck(rainCallsToRedo, rainCalls);
            rainCallsToRedo += rainCalls;
            if (result != kCheckTooLong)
            {
                m_stepCounts.acceptedTime += static_cast<double>(m_dt);
                FinishInternalStep(result);
                break;
            }
            ++m_stepCounts.rejected;
            SetDt(m_dt * 0.5f);
            if (m_dtMin > m_dt)
                throw kStepTooShort;
            ClearSweptAwayLog();
        }
    }
    for (const auto &gauge : m_gauges)
        gauge->Update(m_currentTime);
}

} // namespace PlaneTwo
