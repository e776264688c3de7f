// Steady gradually-varied start: the root finders on residuals with known roots, the discharge
// accumulation, the end conditions, the standard step against Manning's normal depth, critical
// depth and the energy equation, and a dynamic run started from the profile.
#include "river_struct_fixtures.h"

#include "river/river_steady.h"
#include "river/river_traverse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace RiverOne::test
{
namespace
{

// ---- Root finders ------------------------------------------------------------------------------

struct Linear
{
    float root;
    float operator()(float h) const { return h - root; }
};
struct NoRoot // minimum 1 at 1.5
{
    float operator()(float h) const { return (h - 1.5f) * (h - 1.5f) + 1.0f; }
};
struct Jump // sign change at 1.5 that never gets small
{
    float operator()(float h) const { return h < 1.5f ? -1.0f : 1.0f; }
};
// Finite up to 1.2, where it is still -0.8, so the finite part holds no root and a search upwards
// runs into NaN.
struct NanAbove
{
    float operator()(float h) const { return h > 1.2f ? std::numeric_limits<float>::quiet_NaN() : h - 2.0f; }
};
struct NeverFinite
{
    float operator()(float) const { return std::numeric_limits<float>::infinity(); }
};

TEST(SteadyRootFinders, BisectCodes)
{
    struct Case
    {
        float lo, hi, tol;
        int code;
        float x;
    };
    // The sign of the code tells on which side of the range the root lies, and x is then the
    // nearer end: for 2 to 3 the root 1.5 lies below, giving -1 and x = 2.
    constexpr Case linear[] = {
        {1.0f, 2.0f, 1e-4f, 0, 1.5f}, // root inside
        {2.0f, 3.0f, 1e-4f, -1, 2.0f}, // root below
        {0.0f, 1.0f, 1e-4f, 1, 1.0f},  // root above
    };
    for (const Case &c : linear)
    {
        const RootResult r = Bisect(Linear{1.5f}, c.lo, c.hi, c.tol);
        EXPECT_EQ(r.code, c.code) << c.lo;
        EXPECT_NEAR(r.x, c.x, 1e-4f) << c.lo;
    }
    // At 1 the value is -1, at 2 it is NaN. The result is code -2 with x at the finite end.
    EXPECT_EQ(Bisect(NanAbove{}, 1.0f, 2.0f, 1e-4f).code, -2);
    EXPECT_EQ(Bisect(NanAbove{}, 1.0f, 2.0f, 1e-4f).x, 1.0f);
    // The values stay at -1 and 1 and the tolerance is 0, so no residual is ever small enough. The
    // interval still closes in on the jump, and code 3 tells this apart from a root.
    const RootResult jump = Bisect(Jump{}, 1.0f, 2.0f, 0.0f);
    EXPECT_EQ(jump.code, 3);
    EXPECT_NEAR(jump.x, 1.5f, 1e-5f);
}

TEST(SteadyRootFinders, BracketSolveCodes)
{
    struct Case
    {
        float a, b, guess;
        int code;
        float x;
    };
    constexpr Case linear[] = {
        {0.0f, 100.0f, 0.5f, 0, 1.5f},  // windows move up to the root
        {0.0f, 100.0f, 7.0f, 0, 1.5f},  // and down to it
        {0.0f, 100.0f, 150.0f, 0, 1.5f}, // guess beyond the range
        {2.0f, 3.0f, 2.5f, -1, 2.0f},   // root below the range
        {0.0f, 1.0f, 0.5f, 1, 1.0f},    // root above the range
    };
    for (const Case &c : linear)
    {
        const RootResult r = BracketSolve(Linear{1.5f}, c.a, c.b, c.guess);
        EXPECT_EQ(r.code, c.code) << c.guess << " in " << c.a << ".." << c.b;
        EXPECT_NEAR(r.x, c.x, 1e-4f) << c.guess;
    }
    // Past the minimum without a sign change: the better end of the range.
    const RootResult none = BracketSolve(NoRoot{}, 0.0f, 2.5f, 0.5f);
    // The residual is 3.25 at 0 and 2 at 2.5, so the upper end is the better one.
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.x, 2.5f);
    // The guess lies just below 1.2, so the search upwards soon meets NaN.
    EXPECT_EQ(BracketSolve(NanAbove{}, 0.0f, 3.0f, 1.18f).code, -2);
}

TEST(SteadyRootFinders, ScanMin)
{
    EXPECT_NEAR(ScanMin(NoRoot{}, 0.0f, 3.0f), 1.5f, 1e-5f);
    // The scan looks for the smallest absolute value and passes over NaN: the residual is -2 at 0
    // but -0.8 at 1.2. A plain minimum would have been found at 0.
    EXPECT_NEAR(ScanMin(NanAbove{}, 0.0f, 3.0f), 1.2f, 1e-5f);
    // With no finite value anywhere the result is FLT_MAX, which callers can tell from a depth.
    EXPECT_EQ(ScanMin(NeverFinite{}, 0.0f, 3.0f), FLT_MAX);
}

// ---- Profiles ----------------------------------------------------------------------------------

constexpr float kQ = 10.0f;

// Manning's normal depth of the rectangular channel, in double.
double NormalDepth(double q, double slope)
{
    // Bisection works because the discharge grows with the depth: too little raises lo, too much
    // lowers hi. The answer must lie between 1e-4 and 50 m, and 200 halvings go well past the
    // precision of a double.
    double lo = 1e-4, hi = 50.0;
    for (int k = 0; k < 200; ++k)
    {
        const double h = 0.5 * (lo + hi);
        const double a = kWidth * h, r = a / (kWidth + 2 * h);
        (a * std::pow(r, 2.0 / 3.0) * std::sqrt(slope) / kRoughness < q ? lo : hi) = h;
    }
    return 0.5 * (lo + hi);
}

// The depth at which the Froude number is 1 in a rectangular channel; the slope plays no part.
double CriticalDepth(double q) { return std::cbrt((q / kWidth) * (q / kWidth) / kG); }

struct SteadyModel
{
    SteadyModel(int n, float slope) : cells(n)
    {
        BuildChannel(m, n, 100.0, slope, 20.0f, 5.0f, 0.05f);
        Inflow(m, 0, kQ);
    }
    // A free outlet (mode 0 uniform, 1 critical) at the last cell, then the configured profile.
    void SolveWithOutlet(int mode, float slope)
    {
        SkRiver_AddBCondSemiperU(m.river, cells - 1, mode, slope, nullptr, nullptr);
        SkRiver_Configurate(m.river);
        Solve();
    }
    void Solve()
    {
        // The order matters: the inflow step lays the discharge in the cells, the ends then get
        // their depths for it, and the profile is solved from there.
        m.Sim().PrepareSteadyInflow();
        m.Sim().PrepareSteadyEnds();
        m.Sim().SolveSteadyFlow();
    }
    float Dep(int c) { return m.Cell(c).Cur().Dep[m.Cell(c).slot]; }
    // As the tests below show, 1 is a fixed depth (uniform outlet, sea level or stage-discharge
    // relation), 2 critical depth at an end, 3 an end without a known level and 4 a depth solved
    // along the reach.
    int Code(int c) { return m.Cell(c).unit->SteadyCode[m.Cell(c).slot]; }

    RiverModel m;
    int cells;
};

TEST(SteadyProfile, DischargeIsTheSumOfTheInflowsAbove)
{
    SteadyModel s(10, 0.001f);
    const float five[2] = {0.0f, 5.0f};
    const float three[2] = {0.0f, 3.0f};
    SkRiver_AddBCondQaTs(s.m.river, 4, five, 1);
    SkRiver_AddBCondQaTs(s.m.river, 7, three, 1);
    SkRiver_AddBCondSemiperU(s.m.river, 9, 0, 0.001f, nullptr, nullptr);
    SkRiver_Configurate(s.m.river);
    s.m.Sim().PrepareSteadyInflow();
    // A lateral inflow counts from its own cell on: 10, then 10 + 5 = 15 from cell 4, then 15 + 3
    // = 18 from cell 7.
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(s.m.CurQ(c), c < 4 ? 10.0f : c < 7 ? 15.0f : 18.0f) << c;
}

// The loss of the energy balance from cell u to d, recomputed in double.
double Loss(const CellRef &u, const CellRef &d)
{
    const double q = u.Cur().Q[u.slot];
    const double fu = u.Cur().Fric[u.slot], fd = d.Cur().Fric[d.slot];
    const double au = u.Cur().A[u.slot], ad = d.Cur().A[d.slot];
    // The length of the link is stored with its downstream cell.
    const double len = d.unit->DxLink[d.slot];
    // The closed form integrates friction over the link with area and friction both varying
    // linearly. It divides by the change in area, so nearly equal areas, nearly equal friction or
    // a loss that is not positive use the mean of the two ends below.
    if (std::fabs(fd - fu) > 1e-6 && std::fabs(ad - au) > 1e-6)
    {
        const double dA = au - ad, l = dA / len;
        const double loss =
            ((std::log(au / ad) + ad / au - 1) * (fu - fd) / (len * l * l) + dA / (ad * au) * fd / l) * q * q / kG;
        if (loss > 0)
            return loss;
    }
    const double uu = u.Cur().U[u.slot], ud = d.Cur().U[d.slot];
    return (fu * uu * uu + fd * ud * ud) / kG / 2 * len;
}

double Head(const CellRef &c)
{
    const double u = c.Cur().U[c.slot];
    return c.Cur().Wlev[c.slot] + u * u / (2 * kG);
}

TEST(SteadyProfile, UniformReachGetsTheNormalDepth)
{
    const float slope = 0.001f;
    SteadyModel s(20, slope);
    s.SolveWithOutlet(0, slope);
    const double hn = NormalDepth(kQ, slope);
    for (int c = 0; c < 20; ++c)
    {
        EXPECT_NEAR(s.Dep(c), s.m.Sim().GetTr(c)->UniformDepth(kQ, slope, 1.0f), 2e-3) << c;
        // The first check compares with the section's own solver, this one with an independent
        // solution in double, so an error shared by solver and section would still show.
        EXPECT_NEAR(s.Dep(c), hn, 2e-3 * hn) << c;
        EXPECT_EQ(s.Code(c), c == 19 ? 1 : 4) << c;
        // The next state holds the profile too.
        EXPECT_EQ(s.m.Cell(c).New().Dep[s.m.Cell(c).slot], s.Dep(c));
        EXPECT_EQ(s.m.Cell(c).New().Q[s.m.Cell(c).slot], kQ);
    }
}

TEST(SteadyProfile, BackwaterMeetsTheEnergyEquation)
{
    SteadyModel s(30, 0.001f);
    // The sea stands 4 m above the outlet's bed: an M1 curve rising to it.
    const float bedEnd = 20.0f - 0.001f * 2900.0f;
    // The bed at cell 29 is 20 - 2.9 = 17.1, so the sea stands at 21.1.
    const float sea[2] = {0.0f, bedEnd + 4.0f};
    SkRiver_AddBCondEstuary(s.m.river, 29, sea, 1);
    SkRiver_Configurate(s.m.river);
    s.Solve();
    EXPECT_EQ(s.Code(29), 1);
    EXPECT_NEAR(s.Dep(29), 4.0f, 1e-5f);
    const double hn = NormalDepth(kQ, 0.001);
    for (int c = 0; c + 1 < 30; ++c)
    {
        ASSERT_EQ(s.Code(c), 4) << c;
        const CellRef u = s.m.Cell(c), d = s.m.Cell(c + 1);
        // Head lost between neighbours must equal the friction loss, here to 0.2 mm.
        EXPECT_NEAR(Head(u) - Head(d) - Loss(u, d), 0.0, 2e-4) << c;
        EXPECT_LT(s.Dep(c), s.Dep(c + 1)) << c;
        EXPECT_GT(s.Dep(c), hn) << c;
    }
}

TEST(SteadyProfile, CriticalEnds)
{
    struct Case
    {
        const char *name;
        bool estuary;
    };
    constexpr Case cases[] = {{"estuary below the bed", true}, {"critical outlet", false}};
    for (const Case &c : cases)
    {
        SteadyModel s(10, 0.001f);
        if (c.estuary)
        {
            // The bed at cell 9 is 19.1, so a sea at 0 can't set a depth there and the flow leaves
            // at critical depth, as at a free fall.
            const float low[2] = {0.0f, 0.0f};
            SkRiver_AddBCondEstuary(s.m.river, 9, low, 1);
        }
        else
        {
            SkRiver_AddBCondSemiperU(s.m.river, 9, 1, 0.001f, nullptr, nullptr);
        }
        SkRiver_Configurate(s.m.river);
        s.Solve();
        EXPECT_EQ(s.Code(9), 2) << c.name;
        EXPECT_NEAR(s.Dep(9), CriticalDepth(kQ), 1e-3) << c.name;
        for (int k = 0; k < 9; ++k)
            EXPECT_GE(s.Dep(k), CriticalDepth(kQ) - 1e-3) << c.name << " " << k;
    }
}

TEST(SteadyProfile, ConfluenceWithoutMainLevel)
{
    SteadyModel s(10, 0.001f);
    // No series is given, so there is no level to start from and the end is marked 3.
    s.m.Sim().AddBCond(9, kBCondConfluence, nullptr, 0);
    SkRiver_Configurate(s.m.river);
    s.Solve();
    EXPECT_EQ(s.Code(9), 3);
}

TEST(SteadyProfile, StageDischargeCellsStayFixedAndSecondCallKeepsCodes)
{
    SteadyModel s(10, 0.001f);
    SkRiver_AddBCondSemiperU(s.m.river, 9, 0, 0.001f, nullptr, nullptr);
    // Q = 2 (h + 0)^2 at cell 4: a depth of sqrt(5) for 10 m3/s.
    SkRiverTraverse_SetHqTableCoef(SkRiver_GetTr(s.m.river, 4), 2.0f, 0.0f, 0.0f, 1e6f);
    SkRiver_Configurate(s.m.river);
    s.Solve();
    ASSERT_EQ(s.Code(4), 1);
    CRiverTraverse *tr = s.m.Sim().GetTr(4);
    // ApplyHq puts the depth for this discharge into the section, so GetDepth must be read after
    // it.
    ASSERT_TRUE(tr->ApplyHq(kQ));
    const float fixed = tr->GetDepth();
    EXPECT_EQ(s.Dep(4), fixed);
    std::vector<int> first;
    for (int c = 0; c < 10; ++c)
        first.push_back(s.Code(c));
    // The codes of the first solve are still in the units here; solving again must not take them
    // for new fixed depths.
    s.Solve();
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(s.Code(c), first[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(s.Dep(4), fixed);
}

TEST(SteadyProfile, SteepReachRunsSupercritical)
{
    const float slope = 0.02f;
    SteadyModel s(30, slope);
    s.SolveWithOutlet(1, slope);
    const double hc = CriticalDepth(kQ);
    const double hn = NormalDepth(kQ, slope);
    // Guards the premise: the reach is steep only if normal depth lies below critical depth.
    ASSERT_LT(hn, hc);
    // Both end cells are left out, as their depths are set by the ends and not by the reach.
    for (int c = 1; c + 1 < 30; ++c)
    {
        EXPECT_EQ(s.Code(c), 4) << c;
        EXPECT_LT(s.Dep(c), hc) << c;
        // Its sequent depth lies above the subcritical depth the reach could carry.
        EXPECT_GT(s.m.Sim().GetTr(c)->SequentDepth(s.Dep(c), kQ, 1.0f, 1.0f), hc) << c;
    }
    // Far enough down the reach the flow is uniform.
    for (int c = 20; c + 1 < 30; ++c)
        EXPECT_NEAR(s.Dep(c), hn, 0.01 * hn) << c;
}

TEST(SteadyProfile, DynamicRunFromTheProfileStaysSteady)
{
    const float slope = 0.001f;
    SteadyModel s(20, slope);
    s.SolveWithOutlet(0, slope);
    // The solve also fills the next state, so the run starts from the profile. Two hours give any
    // mismatch with the dynamic scheme time to show as a drift in discharge.
    ASSERT_EQ(SkCtrl_AdvanceTime(s.m.ctrl, 7200.0), 7200.0);
    const float *q = SkRiver_GetQ(s.m.river);
    for (int c = 0; c < 20; ++c)
        EXPECT_NEAR(q[c], kQ, 0.01 * kQ) << c;
}

} // namespace
} // namespace RiverOne::test
