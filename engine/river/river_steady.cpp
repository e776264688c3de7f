// The steady gradually-varied start of a river: discharges accumulated from the inflows at time
// 0, the downstream end from its condition, then the standard step on the energy equation, from
// the outlet up for subcritical flow and from the top down for supercritical reaches, where a
// supercritical depth stands only if its sequent depth exceeds the subcritical one.
#include "river_one_sim.h"
#include "river_steady.h"
#include "river_traverse.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
constexpr float kInv2G = 0.05098581f;
constexpr float kInvG = 0.10197162f;
constexpr float kDegenerate = 1e-6f;
constexpr float kSubcriticalTop = 100.0f;
constexpr float kSupercriticalBottom = 0.001f;

enum SteadyCodes : std::uint8_t
{
    kSteadyOpen = 0,
    kSteadyFixed = 1,
    kSteadyCritical = 2,
    kSteadyNoMainLevel = 3,
    kSteadySolved = 4,
    kSteadyUnconverged = 5
};

using Unit = CRiverOneSimUnit;

float SeriesAtZero(CBCond &bc)
{
    if (!bc.HasTimeSeries())
        return FLT_MAX;
    bc.Series().Evaluate(0.0f);
    return bc.Series().Value();
}

std::uint8_t &Code(const CellRef &c) { return c.unit->SteadyCode[c.slot]; }

float Head(const CellRef &c, float alpha)
{
    const Unit::State &s = c.Cur();
    return s.Wlev[c.slot] + alpha * s.U[c.slot] * s.U[c.slot] * kInv2G;
}

float FrictionSlope(const CellRef &c)
{
    const Unit::State &s = c.Cur();
    return s.Fric[c.slot] * s.U[c.slot] * s.U[c.slot] * kInvG;
}

// Energy balance over the link from u to d with one of the two depths free: the residual sets
// the free cell's depth and returns Hu - Hd - loss.
struct EnergyResidual
{
    const CRiverOneSim *river;
    CellRef u;
    CellRef d;
    CellRef free;
    float alpha;
    float link;
    float invLink;

    float operator()(float h) const
    {
        free.unit->SetCurrentDepth(free.slot, h);
        const Unit::State &su = u.Cur();
        const Unit::State &sd = d.Cur();
        const float loss = river->SteadyFrictionLoss(FrictionSlope(u), FrictionSlope(d), link, su.Q[u.slot],
                                                     sd.Fric[d.slot], su.Fric[u.slot], sd.A[d.slot],
                                                     su.A[u.slot], invLink);
        return Head(u, alpha) - Head(d, alpha) - loss;
    }
};
} // namespace

void CRiverOneSimUnit::AccumulateSteadyQ()
{
    for (int k = 1; k <= kUnitCells; ++k)
    {
        if (HasCell[k])
            SetFloat(Set::Current, &State::Q, k, m_cur->Q[k - 1] + QaBc[k]);
    }
    if (!SteadyCode)
        SteadyCode = std::make_unique<std::uint8_t[]>(kUnitSlots);
}

void CRiverOneSim::PrepareSteadyInflow()
{
    for (auto &bc : m_bconds)
    {
        if (bc->GetType() == kBCondInletQTs)
        {
            const CellRef c = bc->Own();
            c.unit->SetFloat(&Unit::QaBc, c.slot, SeriesAtZero(*bc));
            break;
        }
    }
    for (auto &bc : m_bconds)
    {
        if (bc->GetType() == kBCondInletQaTs)
        {
            const CellRef c = bc->Own();
            c.unit->SetFloat(&Unit::QaBc, c.slot, c.unit->QaBc[c.slot] + SeriesAtZero(*bc));
        }
    }
    for (auto &unit : m_units)
        unit->AccumulateSteadyQ();
}

void CRiverOneSim::PrepareSteadyEnds()
{
    const auto first = [this](int type) -> CBCond * {
        for (auto &bc : m_bconds)
        {
            if (bc->GetType() == type)
                return bc.get();
        }
        return nullptr;
    };
    if (auto *bc = static_cast<CConfluence *>(first(kBCondConfluence)))
    {
        const CellRef c = bc->Own();
        if (bc->mainDepth == FLT_MAX)
        {
            Code(c) = kSteadyNoMainLevel;
            return;
        }
        const float depth = bc->mainIsWet != 0 ? std::max(bc->mainWaterLevel - c.unit->Bedz[c.slot], 0.0f) : 0.0f;
        c.unit->SetCurrentDepth(c.slot, depth);
        Code(c) = kSteadyFixed;
    }
    if (CBCond *bc = first(kBCondEstuary))
    {
        const CellRef c = bc->Own();
        const float level = SeriesAtZero(*bc);
        c.unit->SetCurrentDepth(c.slot, std::max(level - c.unit->Bedz[c.slot], 0.0f));
        Code(c) = kSteadyFixed;
    }
    if (auto *bc = static_cast<CSemiperU *>(first(kBCondSemiperU)))
    {
        const CellRef c = bc->Own();
        if (bc->GetModeFlag())
        {
            Code(c) = kSteadyCritical;
        }
        else
        {
            const float depth = c.Section().UniformDepth(c.Cur().Q[c.slot], bc->GetSlope(), 1.0f);
            c.unit->SetCurrentDepth(c.slot, depth);
            Code(c) = kSteadyFixed;
        }
    }
}

float CRiverOneSim::SteadyFrictionLoss(float sfu, float sfd, float link, float q, float fd, float fu, float ad,
                                       float au, float /*invLink*/) const
{
    if (std::fabs(q) > kDegenerate && std::fabs(fd - fu) > kDegenerate && std::fabs(ad - au) > kDegenerate &&
        std::fabs(ad) > kDegenerate && std::fabs(au) > kDegenerate)
    {
        // (Q^2 / g) times the integral of F / A^2 over the link, F and A linear from d to u.
        const float dA = au - ad;
        const float l = dA / link;
        const float loss = ((std::log(au / ad) + ad / au - 1.0f) * (fu - fd) / (link * l * l) +
                            dA / (ad * au) * fd / l) *
                           q * q * kInvG;
        if (loss > 0.0f)
            return loss;
    }
    return (sfu + sfd) / 2.0f * link;
}

void CRiverOneSim::SolveSteadyFlow()
{
    const int n = m_n;
    const float alpha = m_steadyAlpha;
    const auto critical = [](const CellRef &c) { return c.New().Dep[c.slot]; };

    // Critical depths (kept in the next state's depths meanwhile) and stage-discharge cells.
    for (int i = 0; i < n; ++i)
    {
        const CellRef c = Locate(i);
        const float q = c.Cur().Q[c.slot];
        c.SetNew(&Unit::State::Dep, c.Section().CriticalDepth(q, alpha, 0.0f));
        if (q > 0.0f && c.Section().ApplyHq(q))
        {
            c.unit->SetCurrentDepth(c.slot, c.Section().GetDepth());
            Code(c) = kSteadyFixed;
        }
    }

    // The downstream end never starts the sweep below critical depth. The computed depth is the
    // one to test: the stage-discharge shadow of the unit is refreshed only at the finish, so
    // before it a first initialisation would read stale depths there.
    {
        const CellRef end = Locate(n - 1);
        if (Code(end) == kSteadyFixed && end.Cur().Dep[end.slot] < critical(end))
            Code(end) = kSteadyCritical;
        if (Code(end) == kSteadyCritical)
            end.unit->SetCurrentDepth(end.slot, critical(end));
    }

    // Subcritical sweep from the outlet up.
    for (int iu = n - 2; iu >= 0; --iu)
    {
        const CellRef u = Locate(iu);
        const CellRef d = Locate(iu + 1);
        if (Code(u) == kSteadyFixed || d.Cur().IsWet[d.slot] == 0)
            continue;
        const float link = d.unit->DxLink[d.slot];
        const EnergyResidual r{this, u, d, u, alpha, link, 1.0f / link};
        const float hc = critical(u);
        RootResult res = BracketSolve(r, hc, kSubcriticalTop, d.Cur().Dep[d.slot]);
        std::uint8_t code;
        if (res.code == 0)
        {
            code = kSteadySolved;
        }
        else if (res.code == -1)
        {
            code = kSteadyUnconverged;
        }
        else
        {
            const float h0 = ScanMin(r, hc, kSubcriticalTop);
            res = BracketSolve(r, hc, kSubcriticalTop, h0);
            code = res.code == 0 ? kSteadySolved : kSteadyUnconverged;
        }
        u.unit->SetCurrentDepth(u.slot, res.x);
        Code(u) = code;
    }

    // Supercritical sweep from the top down, with the hydraulic-jump test.
    std::uint8_t p = Code(Locate(0));
    for (int iu = 0; iu + 1 < n; ++iu)
    {
        const CellRef u = Locate(iu);
        const CellRef d = Locate(iu + 1);
        const std::uint8_t dc = Code(d);
        const float depU = u.Cur().Dep[u.slot];
        if (dc == kSteadyFixed || (dc == kSteadySolved && depU >= critical(u)) || u.Cur().IsWet[u.slot] == 0)
        {
            p = dc;
            continue;
        }
        const float before = d.Cur().Dep[d.slot];
        const float link = d.unit->DxLink[d.slot];
        const EnergyResidual r{this, u, d, d, alpha, link, 1.0f / link};
        const float hc = critical(d);
        RootResult res = BracketSolve(r, kSupercriticalBottom, hc, depU);
        std::uint8_t c = res.code == 0 ? kSteadySolved : kSteadyOpen;
        if (p == kSteadyOpen)
        {
            const float h0 = ScanMin(r, kSupercriticalBottom, hc);
            res = BracketSolve(r, kSupercriticalBottom, hc, h0);
            c = res.code == 0 ? kSteadySolved : kSteadyOpen;
        }
        if (c == kSteadySolved &&
            d.Section().SequentDepth(res.x, d.Cur().Q[d.slot], alpha, m_steadyBeta) > before)
        {
            d.unit->SetCurrentDepth(d.slot, res.x);
            Code(d) = kSteadySolved;
        }
        else
        {
            d.unit->SetCurrentDepth(d.slot, before);
        }
        p = c;
    }

    // Both states hold the profile.
    for (int i = 0; i < n; ++i)
    {
        const CellRef c = Locate(i);
        if (!std::isfinite(c.Cur().Dep[c.slot]))
            throw 2;
        c.unit->SetCellDepth(c.slot, c.Cur().Dep[c.slot], false);
        c.SetNew(&Unit::State::Q, c.Cur().Q[c.slot]);
    }
    for (auto &unit : m_units)
        unit->UpdateHqAtFace();
}

} // namespace RiverOne
