// The river's time step: the explicit staggered scheme with its adaptive step. Every pass runs
// over the units in parallel; halo copies, conditions, the swap and the step changes run on the
// calling thread between passes.
#include "river_one_sim.h"

#include <cmath>

namespace RiverOne
{

namespace
{
constexpr int kVoteHalve = 3;
constexpr int kVoteDouble = 4;
constexpr int kVoteKeep = 0;

int FoldVotes(int a, int b)
{
    if (a == kVoteHalve || b == kVoteHalve)
        return kVoteHalve;
    return a == kVoteDouble && b == kVoteDouble ? kVoteDouble : kVoteKeep;
}

bool AllFinite(const float (&values)[kUnitSlots])
{
    for (float v : values)
    {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}
} // namespace

void CRiverOneSim::SetDt(float dt)
{
    m_dt = dt;
    for (auto &unit : m_units)
        unit->SetDt(dt);
}

template <class Pass> void CRiverOneSim::RunPass(Pass pass)
{
    platform::parallel_for(m_units.size(), m_partitioner,
                           [this, pass](std::size_t u) { (m_units[u].get()->*pass)(); });
}

void CRiverOneSim::ExchangeHalos(void (CRiverOneSimUnit::*exchange)())
{
    for (auto &unit : m_units)
        (unit.get()->*exchange)();
}

void CRiverOneSim::ApplyBConds(int phase)
{
    for (auto &bc : m_bconds)
        bc->Apply(phase);
}

int CRiverOneSim::Vote()
{
    const float v = GetCflMinSteps();
    const float v2 = GetCflMinSteps2();
    platform::parallel_for(m_units.size(), m_partitioner,
                           [this, v, v2](std::size_t u) { m_votes[u] = m_units[u]->VoteDt(v, v2); });
    // The fold keeps a 3 against everything and a 4 only against 4, so folding in unit order
    // gives what any grouping of per-thread values would.
    int code = kVoteDouble;
    for (std::size_t u = 0; u < m_units.size(); ++u)
        code = u == 0 ? m_votes[u] : FoldVotes(code, m_votes[u]);
    return code;
}

void CRiverOneSim::AcceptStep()
{
    for (auto &unit : m_units)
    {
        if (!AllFinite(unit->New().Q) || !AllFinite(unit->New().A))
            throw 2;
    }
    std::uint8_t anyOver = 0;
    for (auto &unit : m_units)
    {
        unit->SwapStates();
        unit->ClearPendingVolume();
        anyOver |= unit->AnyOver;
    }
    m_anyOver = anyOver != 0 ? 1 : 0;
    m_currentTime += static_cast<double>(m_dt);
    m_steppedSince += static_cast<double>(m_dt);
}

bool CRiverOneSim::StepAttempt()
{
    ClearBCondQa();
    if (m_needsHaloSync)
    {
        for (auto &unit : m_units)
        {
            unit->ExchangeContinuityHalo();
            unit->ExchangeStepHalo();
        }
        m_needsHaloSync = 0;
    }
    const float now = static_cast<float>(m_currentTime);
    for (auto &bc : m_bconds)
    {
        if (bc->HasTimeSeries())
            bc->Series().Evaluate(now);
        bc->Apply(0);
    }
    if (m_hasWithdrawal)
        RunPass(&CRiverOneSimUnit::ContinuityWithdrawal);
    else
        RunPass(&CRiverOneSimUnit::Continuity);
    ApplyBConds(1);
    ExchangeHalos(&CRiverOneSimUnit::ExchangeContinuityHalo);
    RunPass(&CRiverOneSimUnit::MomentumFlux);
    ExchangeHalos(&CRiverOneSimUnit::ExchangeMomFluxHalo);
    RunPass(&CRiverOneSimUnit::Momentum);
    ApplyBConds(2);
    ExchangeHalos(&CRiverOneSimUnit::ExchangeStepHalo);
    if (m_useHqAtFace)
        RunPass(&CRiverOneSimUnit::UpdateHqAtFace);
    else
        RunPass(&CRiverOneSimUnit::UpdateHq);

    const int code = Vote();
    if (code == kVoteHalve)
    {
        SetDt(0.5f * m_dt);
        if (m_dtMin > m_dt)
            throw 1;
        return false;
    }
    AcceptStep();
    if (code == kVoteDouble && 2.0f * m_dt <= m_dtMax)
        SetDt(2.0f * m_dt);
    return true;
}

void CRiverOneSim::Step()
{
    if (m_dtCap < m_dt && m_dtCap >= m_dtMin)
        SetDt(m_dtCap);
    while (m_targetTime > m_currentTime)
    {
        // Without a step that moves the time (no step range, a zero one, or one too small for
        // the time reached) the target would never come.
        if (!(m_currentTime + static_cast<double>(m_dt) > m_currentTime))
            throw 1;
        StepAttempt();
    }
}

} // namespace RiverOne
