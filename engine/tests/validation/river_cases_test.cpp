// The river against Manning's normal depth, a backwater curve integrated here, and the weir law.
#include "analytic_solutions.h"
#include "river_model.h"
#include "suite_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace validation
{
namespace
{

constexpr float kInflow = 50.0f;
// The rows of every section's depth table.
constexpr double kTableStep = 0.01;

// ---- Normal depth -------------------------------------------------------------------------------

// 5 km of trapezoidal channel (20 m bed, 1:1 sides) on a slope of 0.001 with n 0.03, 50 m3/s,
// ending in a uniform-flow outlet. Uniform flow is an exact steady state of the scheme (no
// advection difference, friction balancing the bed slope), so every cell holds the normal depth
// but for two approximations:
// - each section interpolates its friction g n^2 R^(-4/3) and its area linearly between table
//   rows 0.01 m apart; the interpolation errors (dz^2 / 8 of the second derivative) move the
//   depth by their share of the friction slope's change with depth, both evaluated here;
// - the outlet finds its normal depth by a fixed-point iteration on the area that stops when two
//   iterates differ by 1e-4 of the area; the iteration contracts at less than 2/3, so the result
//   lies within 2e-4 of its fixed point, and the depth moves by less than the area: 3e-4.
TEST(RiverNormalDepth, HoldsManningsDepthInEveryCell)
{
    const RiverChannel channel;
    RiverModel river(channel, kInflow);
    river.AddNormalOutlet();
    river.Configurate();
    ASSERT_GE(river.AdvanceTo(20000.0), 20000.0);
    // Steady to 1e-4 of the discharge, which would move the normal depth by 0.6e-4 of itself.
    ASSERT_LE(river.Unsteadiness(), 1e-4);

    const Trapezoid &t = channel.section;
    const double hn = t.NormalDepth(kInflow, channel.manningN, channel.slope);
    const auto friction = [&](double h) { return std::pow(t.Area(h) / t.Perimeter(h), -4.0 / 3.0); };
    const auto curvature = [&](const auto &f)
    { return std::fabs(f(hn + kTableStep) - 2.0 * f(hn) + f(hn - kTableStep)) / (kTableStep * kTableStep); };
    const double frictionError = kTableStep * kTableStep / 8.0 * curvature(friction) / friction(hn);
    const double areaError =
        kTableStep * kTableStep / 8.0 * curvature([&](double h) { return t.Area(h); }) / t.Area(hn);
    // d ln(Sf) / d ln(h) at the normal depth: Sf = n^2 Q^2 R^(-4/3) / A^2.
    const double dh = 1e-4 * hn;
    const double sensitivity = std::fabs(std::log(t.FrictionSlope(kInflow, channel.manningN, hn + dh) /
                                                  t.FrictionSlope(kInflow, channel.manningN, hn - dh)) /
                                         std::log((hn + dh) / (hn - dh)));
    const double tolerance = (frictionError + 2.0 * areaError) / sensitivity + 3e-4;

    const std::vector<float> depth = river.Depth();
    double worst = 0.0;
    for (int c = 0; c < river.Cells(); ++c)
    {
        EXPECT_NEAR(depth[c] / hn, 1.0, tolerance) << "cell " << c;
        worst = std::max(worst, std::fabs(depth[c] / hn - 1.0));
    }
    ReportChecked("river normal depth", "|depth / Manning - 1|", worst, tolerance);
}

// ---- Backwater ----------------------------------------------------------------------------------

// The same channel held at 3.0 m above its last bed by a level outlet: an M1 curve rising from the
// normal depth 1.69 m. The standard-step integration (1-m steps, second order) stands for the
// exact profile. The river differences its momentum fluxes upwind and takes its friction from
// the upstream cell, both first order in the section spacing, so the error must fall when the
// spacing is halved.
double BackwaterError(double spacing)
{
    RiverChannel channel;
    channel.spacing = spacing;
    RiverModel river(channel, kInflow);
    constexpr float kLevel = 3.0f;
    river.AddLevelOutlet(kLevel);
    river.Configurate();
    EXPECT_GE(river.AdvanceTo(20000.0), 20000.0);
    EXPECT_LE(river.Unsteadiness(), 1e-4);
    const int last = river.Cells() - 1;
    // The foot's bed is 0, so its depth is the level.
    const std::vector<double> profile = StandardStepProfile(channel.section, kInflow, channel.manningN,
                                                            channel.slope, kLevel, spacing, last + 1, 1.0);
    const std::vector<float> depth = river.Depth();
    double worst = 0.0;
    for (int c = 0; c <= last; ++c)
        worst = std::max(worst, std::fabs(depth[c] - profile[last - c]));
    return worst;
}

TEST(RiverBackwater, ConvergesToTheStandardStepProfile)
{
    const double coarse = BackwaterError(100.0);
    const double fine = BackwaterError(50.0);
    EXPECT_LT(fine, coarse);
    ReportChecked("river backwater", "largest |depth - standard step| (m), 100 m -> 50 m sections", fine,
                  coarse);
}

// ---- Weir ---------------------------------------------------------------------------------------

// A weir 20 m wide with its crest 2.5 m above the bed half-way down a 4 km channel with 8 m
// banks, 50 m3/s.
struct WeirRun
{
    double h1 = 0.0;      // upstream head over the crest (cell before the weir)
    double h2 = 0.0;      // downstream head (the weir's own cell)
    double drop = 0.0;    // level of the cell before the weir minus the weir cell's
    double balance = 0.0; // the drop that the submerged momentum balance asks for
    double unsteadiness = 0.0;
    double levelUlp = 0.0;
};

WeirRun RunWeir(bool submerged)
{
    RiverChannel channel;
    channel.length = 4000.0;
    channel.bankHeight = 8.0;
    constexpr float kCrestHeight = 2.5f;
    constexpr float kWidth = 20.0f;
    RiverModel river(channel, kInflow);
    const int weir = river.Cells() / 2;
    SkRiverStructureHandle structure = river.AddFixedWeir(weir, kCrestHeight, kWidth);
    if (submerged)
        river.AddLevelOutlet(6.3f); // 1.8 m above the crest at the foot
    else
        river.AddNormalOutlet();
    river.Configurate();
    EXPECT_GE(river.AdvanceTo(30000.0), 30000.0);

    const std::vector<float> level = river.Level();
    const std::vector<float> depth = river.Depth();
    const double crest = SkRiverBCondMovableWeir_GetElevation(structure);
    WeirRun r;
    r.h1 = level[weir - 1] - crest;
    r.h2 = level[weir] - crest;
    r.drop = level[weir - 1] - level[weir];
    r.unsteadiness = river.Unsteadiness();
    r.levelUlp = FloatUlp(level[weir - 1]);

    // Submerged, the weir face keeps the channel's momentum balance over the flow above the
    // crest: at steady state Q (U_w - U_up) + g n^2 R^(-4/3) U_w Q dx = g (A - Ac) drop, with
    // A - Ac the area above the crest in the weir cell, R = (A - Ac) / (P + width - Pc),
    // U_w = Q / (A - Ac) and U_up = Q / A of the cell two before the weir.
    const Trapezoid &t = channel.section;
    const double crestDepth = crest - (level[weir] - depth[weir]);
    const double above = t.Area(depth[weir]) - t.Area(crestDepth);
    const double perimeter = t.Perimeter(depth[weir]) + kWidth - t.Perimeter(crestDepth);
    const double uw = kInflow / above;
    const double uup = kInflow / t.Area(depth[weir - 2]);
    const double n = channel.manningN;
    r.balance = (kInflow * (uw - uup) +
                 kG * n * n * std::pow(above / perimeter, -4.0 / 3.0) * uw * kInflow * channel.spacing) /
                (kG * above);
    return r;
}

// Free overflow: at steady state the weir passes the inflow, so the upstream head is the weir
// law's head for it. The law is applied as it stands; the head follows the discharge as its 2/3
// power, so unsteadiness d moves it by 2d/3, and each level carries one float ulp.
TEST(RiverWeir, FreeOverflowFollowsTheWeirLaw)
{
    const WeirRun r = RunWeir(false);
    const WeirLaw law;
    ASSERT_FALSE(law.Submerged(r.h1, r.h2));
    const double head = law.FreeHead(kInflow / 20.0);
    const double tolerance = 2.0 / 3.0 * r.unsteadiness * head + 2.0 * r.levelUlp;
    EXPECT_NEAR(r.h1, head, tolerance);
    ReportChecked("river weir, free", "|upstream head - weir law head| (m)", std::fabs(r.h1 - head),
                  tolerance);
}

// Submerged overflow: the tailwater stands above two thirds of the head. The river weir then
// replaces the weir law by the momentum balance above; the drop must satisfy it to the
// unsteadiness (the balance grows with Q^2: 2d of itself) and the rounding of the two levels. The
// weir law's discharge at the same heads is recorded beside the inflow.
TEST(RiverWeir, SubmergedOverflowKeepsTheMomentumBalanceAboveTheCrest)
{
    const WeirRun r = RunWeir(true);
    const WeirLaw law;
    ASSERT_TRUE(law.Submerged(r.h1, r.h2));
    const double tolerance = 2.0 * r.unsteadiness * r.balance + 2.0 * r.levelUlp;
    EXPECT_NEAR(r.drop, r.balance, tolerance);
    ReportChecked("river weir, submerged", "|drop - momentum balance| (m)", std::fabs(r.drop - r.balance),
                  tolerance);
    ReportRecorded("river weir, submerged", "weir-law discharge at the heads / inflow",
                   law.Discharge(r.h1, r.h2) * 20.0 / kInflow);
}

} // namespace
} // namespace validation
