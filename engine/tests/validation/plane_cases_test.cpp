// The plane against still water, a volume balance, and closed-form flows: each case says which
// equation modes it runs and why, and each tolerance stands next to its reason.
#include "analytic_solutions.h"
#include "plane_model.h"
#include "suite_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace validation
{
namespace
{

// A level on a grid of 2^-10 m: differences and sums of such levels below 8 m are exact in float,
// so depth + ground gives back the surface bit for bit.
float Quantised(double z)
{
    return static_cast<float>(std::round(z * 1024.0) / 1024.0);
}

// ---- Lake at rest --------------------------------------------------------------------------------

// Still water over bumpy ground with dry islands and cells whose ground touches the surface
// exactly. Every mode is run: each has its own face depth, pressure and wet/dry rules, and each
// must keep still water still (zero pressure gradient, zero friction, zero advection).
class PlaneLakeAtRest : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneLakeAtRest, StaysExactlyStill)
{
    constexpr float kSurface = 2.0f;
    const auto ground = [](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = i >= -40 && i < 35 && j >= -20 && j < 25;
        g.glev =
            Quantised(1.5 + 0.8 * std::sin(0.3 * i) * std::cos(0.25 * j) + 0.4 * std::sin(0.11 * (i + j)));
        if (i == 0)
            g.glev = kSurface; // a ridge that the surface just touches
        return g;
    };
    PlaneSettings s;
    s.mode = GetParam();
    PlaneModel model(s, ground);
    std::set<CellKey> wet;
    for (std::int32_t j = -20; j < 25; ++j)
    {
        for (std::int32_t i = -40; i < 35; ++i)
        {
            const float depth = kSurface - ground(i, j).glev;
            if (depth > 0.0f)
            {
                SkPlane_SetDepth(model.Plane(), i, j, depth);
                wet.insert({i, j});
            }
        }
    }
    ASSERT_GT(wet.size(), 1000u);
    // At most 1 s per sub-step (the largest step), so at least 200 sub-steps.
    ASSERT_GE(model.AdvanceTo(200.0), 200.0);
    const PlaneField field = model.Read();
    ASSERT_EQ(field.size(), 75u * 45u);
    std::size_t dry = 0;
    for (const auto &[key, c] : field)
    {
        const float glev = ground(key.first, key.second).glev;
        const bool isWet = wet.count(key) != 0;
        dry += isWet ? 0 : 1;
        ASSERT_EQ(c.u, 0.0f) << key.first << "," << key.second;
        ASSERT_EQ(c.v, 0.0f) << key.first << "," << key.second;
        ASSERT_EQ(c.dep, isWet ? kSurface - glev : 0.0f) << key.first << "," << key.second;
        ASSERT_EQ(c.wlev, isWet ? kSurface : glev) << key.first << "," << key.second;
    }
    EXPECT_GT(dry, 100u);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PlaneLakeAtRest, ::testing::Values(0, 1, 2, 6, 14), ModeName);

// ---- Closed basin filled from a point ---------------------------------------------------------

// A closed flat basin of 90 x 90 cells over blocks -2..1 in both directions, filled from one cell
// near the block corner at the origin, so that the water spreads from one block into many, the
// negative ones included. Modes 2 and 14 run the two forms of the continuity update (plain,
// and with face porosity); conservation depends on nothing else.
//
// The step is held at 0.5 s and the cells are 8 m, so dt / (dx dy) = 2^-7 is exact and every
// global step is one sub-step. Each cell's depth update rounds its flux differences, their sum
// and the final addition to the old depth, an error within 6 eps of the depth it holds; the cells
// on both sides of a face round independently, so the volume may drift by up to 6 eps times the
// stored volume in every sub-step. The bound is that sum over the run.
class PlaneClosedBasin : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneClosedBasin, StoredVolumeEqualsInflowAcrossGrowingBlocks)
{
    constexpr float kInflow = 20.0f;
    const auto ground = [](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = i >= -50 && i < 40 && j >= -47 && j < 43;
        return g;
    };
    const int mode = GetParam();
    PlaneSettings s;
    s.dx = s.dy = 8.0;
    s.dtMax = s.dtMin = 0.5f;
    s.mode = mode;
    PlaneModel model(s, ground);
    SkPlane_SetQaVar(model.Plane(), -3, -2, kInflow);
    ASSERT_EQ(SkPlane_GetUnitNum(model.Plane()), 1);
    double volumeSteps = 0.0; // sum over the sub-steps of the stored volume
    double worst = 0.0;
    for (int step = 1; step <= 2400; ++step)
    {
        const double t = model.AdvanceTo(0.5 * step);
        ASSERT_EQ(t, 0.5 * step);
        const double stored = model.StoredVolume();
        volumeSteps += stored;
        const double inflow = kInflow * t;
        const double bound = 6.0 * kFloatEps * volumeSteps;
        ASSERT_LE(std::fabs(stored - inflow), bound) << "t = " << t;
        worst = std::max(worst, std::fabs(stored - inflow) / inflow);
    }
    std::set<CellKey> wetBlocks;
    bool negative = false;
    model.ForEachBlock(
        [&](std::int32_t i0, std::int32_t j0, bool, const float *dep, const std::uint8_t *)
        {
            for (int k = 33; k < 991; ++k)
            {
                const bool interior = k % 32 >= 1 && k % 32 <= 30;
                if (interior && dep[k] > 0.001f)
                {
                    wetBlocks.insert({i0, j0});
                    negative = negative || i0 + 1 < 0 || j0 + 1 < 0;
                }
            }
        });
    EXPECT_GE(wetBlocks.size(), 9u);
    EXPECT_TRUE(negative);
    ReportChecked("closed basin, mode " + std::to_string(mode), "stored / inflowed volume - 1", worst,
                  6.0 * kFloatEps * volumeSteps / (kInflow * model.Time()));
}

INSTANTIATE_TEST_SUITE_P(BothContinuityForms, PlaneClosedBasin, ::testing::Values(2, 14), ModeName);

// ---- Rain on an impervious tilted plane ---------------------------------------------------------

// A plane 500 m long on a slope of 0.005 with Manning n 0.03, one cell wide, under 200 mm/h of
// rain; the cell below its foot is a sink, so the outflow is what the rain brought minus what
// the plane stores. The step is held at 1 s so that every 16-s window holds exactly one rain
// call (made in the sub-step that starts at its beginning, in the depths at the end of that
// sub-step: the staircase of the kinematic solution is offset by that 1 s). Mode 0 runs the exact
// Manning power, so its error is the scheme's alone; mode 2, the default, adds the fast power.
struct RainErrors
{
    double rising = 0.0;      // largest |outflow - kinematic| / equilibrium outflow before t_c
    double equilibrium = 0.0; // the same after 1.5 t_c, against the equilibrium outflow
};

RainErrors RunRainOnPlane(int mode, double dx)
{
    constexpr double kLength = 500.0;
    constexpr double kSlope = 0.005;
    constexpr float kManning = 0.03f;
    constexpr float kRainMmPerHour = 200.0f;
    const auto cells = static_cast<std::int32_t>(std::lround(kLength / dx));
    const auto ground = [=](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = j == 0 && i >= 0 && i <= cells;
        g.manningN = kManning;
        g.glev = static_cast<float>(kSlope * (kLength - (i + 0.5) * dx));
        if (i == cells)
            g.sourceRate = kSinkRate;
        return g;
    };
    PlaneSettings s;
    s.dx = s.dy = dx;
    s.mode = mode;
    s.dtMax = s.dtMin = 1.0f;
    s.precip = true;
    PlaneModel model(s, ground);
    for (std::int32_t i = 0; i < cells; ++i)
        SkPlane_SetPrecip(model.Plane(), i, 0, kRainMmPerHour);

    KinematicPlane plane;
    plane.length = kLength;
    plane.slope = kSlope;
    plane.n = kManning;
    plane.callDepth = static_cast<double>(16.0f * (kRainMmPerHour * 2.777778e-7f));
    plane.offset = 1.0;
    const double tc = plane.ConcentrationTime();
    const double qe = plane.EquilibriumOutflow();
    const double callVolume = plane.callDepth * cells * dx * dx;

    RainErrors e;
    double stored = model.StoredVolume();
    for (int w = 0; 16.0 * (w + 1) <= 2.2 * tc; ++w)
    {
        const double t0 = 16.0 * w;
        const double t1 = t0 + 16.0;
        EXPECT_EQ(model.AdvanceTo(t1), t1);
        const double now = model.StoredVolume();
        const double rain = w >= 1 ? callVolume : 0.0;
        const double outflow = (rain - (now - stored)) / 16.0 / dx; // per metre of width
        stored = now;
        if (t1 <= tc)
            e.rising = std::max(e.rising, std::fabs(outflow - plane.MeanRisingOutflow(t0, t1)) / qe);
        if (t0 >= 1.5 * tc)
            e.equilibrium = std::max(e.equilibrium, std::fabs(outflow - qe) / qe);
    }
    return e;
}

// The rising limb and the equilibrium are first-order results of the scheme: both errors must
// fall when the cells are halved.
class PlaneRainOnTiltedPlane : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneRainOnTiltedPlane, OutflowFollowsTheKinematicWave)
{
    const int mode = GetParam();
    const RainErrors coarse = RunRainOnPlane(mode, 20.0);
    const RainErrors fine = RunRainOnPlane(mode, 10.0);
    const std::string name = "rain on a tilted plane, mode " + std::to_string(mode);
    ExpectFallsWithRefinement(name, "rising limb, 20 m -> 10 m cells", fine.rising, coarse.rising);
    ExpectFallsWithRefinement(name, "equilibrium outflow, 20 m -> 10 m cells", fine.equilibrium,
                              coarse.equilibrium);
}

INSTANTIATE_TEST_SUITE_P(ExactAndFastPower, PlaneRainOnTiltedPlane, ::testing::Values(0, 2), ModeName);

// ---- Dam break on a dry bed ---------------------------------------------------------------------

// 1 m of still water behind x = 0 on a flat, frictionless, one-cell-wide channel, dry beyond,
// released at rest. The step is held at dx / 32 (the fastest signal, |u| + 2c, stays below
// 12.6 m/s, so the wave-speed check allows up to 0.64 dx / 12.6 = dx / 20), which keeps every
// run self-similar and makes the number of sub-steps known for the volume bound.
//
// Modes 6 and 14 carry momentum advection and are checked on the fan at first order: on its
// subcritical part (x0 - c0 t < x < x0) and on its supercritical part downstream of the dam
// (0 < x < 2 c0 t), both as the error falling from 2 m to 1 m cells. Modes 0 to 2 have no
// advection and cannot form the fan (the wave there is a local-inertia one); mode 2 is run for
// its front.
//
// The 0.05-m front is held to the band that the characteristics give: Ritter's 0.05-m contour
// runs at 2 c0 - 3 sqrt(0.05 g) (4.16 m/s), so a front behind it by more than 4.16 t would still
// stand at the dam, and one ahead of it by more than 3 sqrt(0.05 g) t (2.10 t) would have
// passed the fan's tip 2 c0 t, which no signal passes. Without advection the wave is slower than
// the fan: mode 2's front must lag. In modes 6 and 14 the front runs ahead of Ritter's contour
// by more as the cells are refined (0.16 m, 1.3 m, 1.9 m at 5 s for 2, 1 and 0.5 m cells). That
// comes from the scheme, not from the set-up: with a step of dx / 128 instead of dx / 32 the
// front lies further ahead still (0.97 m, 1.7 m, 2.7 m), a validity depth of 1e-4 m instead of
// 1e-3 m moves it by at most 0.7 m, a tenfold speed limit not at all, and the contour's first
// crossing is its last (no oscillation is taken for the front); in every combination the error
// grows with refinement. The wet tip stays behind 2 c0 t (25 m of 31 m at 5 s): the upwind
// advection steepens the thin tail of the fan into a bore-like front that holds too much water.
struct RitterErrors
{
    double depth[2] = {};         // mean |h - Ritter| over the subcritical fan at 5 s and 10 s
    double velocity[2] = {};      // mean |u - Ritter| there
    double front[2] = {};         // the 0.05-m depth contour minus Ritter's
    double supercritical[2] = {}; // mean |h - Ritter| over 0 < x < 2 c0 t
};

RitterErrors RunRitter(int mode, double dx)
{
    const RitterDamBreak ritter;
    const auto first = static_cast<std::int32_t>(std::lround(-150.0 / dx));
    const auto last = static_cast<std::int32_t>(std::lround(300.0 / dx));
    const auto ground = [=](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = j == 0 && i >= first && i < last;
        g.manningN = 0.0f;
        return g;
    };
    PlaneSettings s;
    s.dx = s.dy = dx;
    s.mode = mode;
    s.dtMax = s.dtMin = static_cast<float>(dx / 32.0);
    s.speedMax = 30.0f;
    PlaneModel model(s, ground);
    for (std::int32_t i = first; i < 0; ++i)
        SkPlane_SetDepth(model.Plane(), i, 0, 1.0f);
    const double v0 = model.StoredVolume();

    RitterErrors e;
    const double c0 = ritter.Celerity0();
    const double times[2] = {5.0, 10.0};
    for (int n = 0; n < 2; ++n)
    {
        const double t = model.AdvanceTo(times[n]);
        EXPECT_EQ(t, times[n]);
        const PlaneField field = model.Read();
        double dh = 0.0, du = 0.0, dsup = 0.0, nh = 0.0, nu = 0.0, nsup = 0.0;
        double front = -HUGE_VAL;
        for (const auto &[key, c] : field)
        {
            const double xc = (key.first + 0.5) * dx;
            const double xf = key.first * dx;
            if (xc >= -c0 * t && xc <= 0.0)
            {
                dh += std::fabs(c.dep - ritter.Depth(xc, t));
                nh += 1.0;
            }
            if (xf >= -c0 * t && xf <= 0.0)
            {
                du += std::fabs(c.u - ritter.Velocity(xf, t));
                nu += 1.0;
            }
            if (xc > 0.0 && xc < 2.0 * c0 * t)
            {
                dsup += std::fabs(c.dep - ritter.Depth(xc, t));
                nsup += 1.0;
            }
            const auto next = field.find({key.first + 1, 0});
            if (next != field.end() && c.dep >= 0.05f && next->second.dep < 0.05f)
                front = xc + dx * (c.dep - 0.05) / (c.dep - next->second.dep);
        }
        e.depth[n] = dh / nh;
        e.velocity[n] = du / nu;
        e.supercritical[n] = dsup / nsup;
        e.front[n] = front - ritter.DepthContour(0.05, t);
        // The volume never changes; each sub-step may round it by 6 eps (see the closed basin).
        const double steps = t / s.dtMax;
        EXPECT_LE(std::fabs(model.StoredVolume() - v0), 6.0 * kFloatEps * steps * v0);
    }
    return e;
}

class PlaneDamBreak : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneDamBreak, MatchesRitterWhereTheModeModelsIt)
{
    const int mode = GetParam();
    const RitterErrors coarse = RunRitter(mode, 2.0);
    const RitterErrors fine = RunRitter(mode, 1.0);
    const std::string name = "dam break, mode " + std::to_string(mode);
    const RitterDamBreak ritter;
    const double tipLead = 3.0 * std::sqrt(kG * 0.05);
    const double contourSpeed = 2.0 * ritter.Celerity0() - tipLead;
    const double times[2] = {5.0, 10.0};
    for (int n = 0; n < 2; ++n)
    {
        const std::string when = n == 0 ? ", at 5 s" : ", at 10 s";
        if (mode != 2)
        {
            ExpectFallsWithRefinement(name, "subcritical fan depth, 2 m -> 1 m cells" + when, fine.depth[n],
                                      coarse.depth[n]);
            ExpectFallsWithRefinement(name, "subcritical fan velocity, 2 m -> 1 m cells" + when,
                                      fine.velocity[n], coarse.velocity[n]);
            ExpectFallsWithRefinement(name, "supercritical fan depth, 2 m -> 1 m cells" + when,
                                      fine.supercritical[n], coarse.supercritical[n]);
        }
        const double low = -contourSpeed * times[n];
        const double high = mode == 2 ? 0.0 : tipLead * times[n];
        for (const auto &[cells, front] : {std::pair{"2 m", coarse.front[n]}, std::pair{"1 m", fine.front[n]}})
        {
            EXPECT_GT(front, low) << name << when;
            EXPECT_LT(front, high) << name << when;
            ReportBand(name, std::string("0.05-m front offset (m), ") + cells + " cells" + when, front, low, high);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAdvection, PlaneDamBreak, ::testing::Values(2, 6, 14), ModeName);

// ---- Planar oscillation in a parabolic basin --------------------------------------------------

// Thacker's basin with a 1 m deep centre, a = 400 m and a velocity amplitude of 0.5 m/s, on a
// frictionless channel one cell wide, started at rest from the tilted surface; two periods are
// sampled 100 times each. The step is held at dx / 20 (|u| + 2c < 6.8 m/s allows up to
// 0.64 dx / 6.8 = dx / 10.6). The solution moves all the water at one velocity, which only the
// full momentum equation carries: without advection, d(hu)/dt = -g h deta/dx makes
// h du/dt + u dh/dt the pressure force, a different oscillation. So modes 6 and 14 are checked,
// each error falling as the cells are halved (first order at the moving shoreline), and modes 0,
// 1 and 2 are recorded.
struct ThackerErrors
{
    double period = 0.0;    // |period from the centre of mass - 2 pi / omega|
    double surface = 0.0;   // largest RMS surface error over cells wet in both
    double shoreline = 0.0; // largest error of either edge of the wet region
};

ThackerErrors RunThacker(int mode, double dx)
{
    const ThackerPlanar basin{1.0, 400.0, 0.5, 0.0};
    const auto first = static_cast<std::int32_t>(std::lround(-500.0 / dx));
    const auto last = static_cast<std::int32_t>(std::lround(500.0 / dx));
    const auto ground = [=](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = j == 0 && i >= first && i < last;
        g.manningN = 0.0f;
        g.glev = static_cast<float>(basin.Bed((i + 0.5) * dx));
        return g;
    };
    PlaneSettings s;
    s.dx = s.dy = dx;
    s.mode = mode;
    s.dtMax = s.dtMin = static_cast<float>(dx / 20.0);
    PlaneModel model(s, ground);
    for (std::int32_t i = first; i < last; ++i)
    {
        const double h = basin.Depth((i + 0.5) * dx, 0.0);
        if (h > 0.0)
            SkPlane_SetDepth(model.Plane(), i, 0, static_cast<float>(h));
    }
    const double v0 = model.StoredVolume();

    ThackerErrors e;
    const double period = basin.Period();
    std::vector<double> times;
    std::vector<double> centre;
    for (int n = 1; n <= 200; ++n)
    {
        const double t = model.AdvanceTo(n * period / 100.0);
        const PlaneField field = model.Read();
        double moment = 0.0, volume = 0.0, square = 0.0, count = 0.0;
        double left = HUGE_VAL, right = -HUGE_VAL;
        for (const auto &[key, c] : field)
        {
            const double xc = (key.first + 0.5) * dx;
            moment += xc * c.dep;
            volume += c.dep;
            if (c.dep > 0.01f && basin.Depth(xc, t) > 0.01)
            {
                const double d = c.wlev - basin.Surface(xc, t);
                square += d * d;
                count += 1.0;
            }
            if (c.dep > s.depthValidMin)
            {
                left = std::min(left, key.first * dx);
                right = std::max(right, (key.first + 1) * dx);
            }
        }
        times.push_back(t);
        centre.push_back(moment / volume - basin.xc);
        e.surface = std::max(e.surface, std::sqrt(square / count));
        const auto [l, r] = basin.Shoreline(t);
        e.shoreline = std::max({e.shoreline, std::fabs(left - l), std::fabs(right - r)});
        // No water enters or leaves; each sub-step may round the volume by 6 eps.
        EXPECT_LE(std::fabs(model.StoredVolume() - v0), 6.0 * kFloatEps * (t / s.dtMax) * v0);
    }
    // The centre of mass crosses the basin's centre upwards at T/4 and 5T/4.
    std::vector<double> crossings;
    for (std::size_t n = 1; n < centre.size(); ++n)
    {
        if (centre[n - 1] < 0.0 && centre[n] >= 0.0)
            crossings.push_back(times[n - 1] +
                                (times[n] - times[n - 1]) * -centre[n - 1] / (centre[n] - centre[n - 1]));
    }
    EXPECT_EQ(crossings.size(), 2u);
    e.period = crossings.size() == 2 ? std::fabs(crossings[1] - crossings[0] - period) : HUGE_VAL;
    return e;
}

class PlaneThackerBasin : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneThackerBasin, OscillatesWithThePlanarSolution)
{
    const int mode = GetParam();
    const ThackerErrors coarse = RunThacker(mode, 20.0);
    const ThackerErrors fine = RunThacker(mode, 10.0);
    const std::string name = "Thacker basin, mode " + std::to_string(mode);
    ExpectFallsWithRefinement(name, "period (s), 20 m -> 10 m cells", fine.period, coarse.period);
    ExpectFallsWithRefinement(name, "surface RMS (m), 20 m -> 10 m cells", fine.surface, coarse.surface);
    ExpectFallsWithRefinement(name, "shoreline (m), 20 m -> 10 m cells", fine.shoreline, coarse.shoreline);
}

INSTANTIATE_TEST_SUITE_P(WithAdvection, PlaneThackerBasin, ::testing::Values(6, 14), ModeName);

// The modes without advection run the same basin. Mode 2 still converges at first order in its
// period and shoreline, though not in its surface (the missing term bends it). Modes 0 and 1
// converge to another oscillation: their period error grows as the cells are refined and at
// 10 m cells lies above that of the advection modes at 20 m cells, which is the bound shown.
class PlaneThackerBasinWithoutAdvection : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneThackerBasinWithoutAdvection, OscillatesAsItsEquationAllows)
{
    const int mode = GetParam();
    const ThackerErrors coarse = RunThacker(mode, 20.0);
    const ThackerErrors fine = RunThacker(mode, 10.0);
    const std::string name = "Thacker basin, mode " + std::to_string(mode);
    if (mode == 2)
    {
        ExpectFallsWithRefinement(name, "period (s), 20 m -> 10 m cells", fine.period, coarse.period);
        ExpectFallsWithRefinement(name, "shoreline (m), 20 m -> 10 m cells", fine.shoreline, coarse.shoreline);
        return;
    }
    const ThackerErrors advected = RunThacker(6, 20.0);
    EXPECT_GT(fine.period, coarse.period) << name;
    EXPECT_GT(fine.period, advected.period) << name;
    ReportBand(name, "period (s), 10 m cells, above mode 6 at 20 m cells", fine.period, advected.period, HUGE_VAL);
}

INSTANTIATE_TEST_SUITE_P(WithoutAdvection, PlaneThackerBasinWithoutAdvection, ::testing::Values(0, 1, 2),
                         ModeName);

// ---- Manning normal depth ---------------------------------------------------------------------

// A channel one 20-m cell wide and 2 km long on a slope of 0.002 with n 0.03, fed 1 m2/s at its
// head cell and drained by a sink cell at its foot, started at the normal depth (0.787 m,
// Froude 0.46: the local-inertia modes are stable only below 1). Uniform flow is an exact steady
// state of every mode, so the depths 800 m to 1200 m from the head show the friction law itself:
// - the foot's drawdown decays upstream as exp(-d / l) with l = 3 hn / (10 S) (the linearised
//   steady profile dh/dx = S - Sf; advection only shortens l), from at most hn at the foot, so it
//   leaves at most exp(-800 m / l) of hn in the region; the start-up transient (relaxation time
//   u / (g S) = 65 s) is gone after 3000 s;
// - mode 0 takes the exact power and square root: float rounding (1e-5) on top;
// - the other modes take h^(-4/3) from a fast power and the speed from a fast square root. At
//   steady state g n^2 |u| u h^(-4/3) (1 + p)(1 + s) = g S, so for the same discharge
//   h = hn ((1 + p)(1 + s))^(3/10): the band of p and s measured here over the depths and speeds
//   near the normal flow gives the band of the depth.
class PlaneNormalDepth : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaneNormalDepth, MatchesManningWithinTheFrictionBand)
{
    constexpr double kLength = 2000.0;
    constexpr double kSlope = 0.002;
    constexpr float kManning = 0.03f;
    constexpr double kDischarge = 1.0; // m2/s
    constexpr double kDx = 20.0;
    const double hn = WideChannelNormalDepth(kDischarge, kManning, kSlope);
    const double un = kDischarge / hn;
    const double drawdown = std::exp(-800.0 / (0.3 * hn / kSlope));
    const auto cells = static_cast<std::int32_t>(std::lround(kLength / kDx));

    const auto pow43 =
        RelativeErrorBand([](double h) { return FastPow43(static_cast<float>(1.0 / h) + 1e-10f); },
                          [](double h) { return std::pow(h, -4.0 / 3.0); }, 0.9 * hn, 1.1 * hn);
    const auto powM43 =
        RelativeErrorBand([](double h) { return FastPowM43(static_cast<float>(h)); },
                          [](double h) { return std::pow(h, -4.0 / 3.0); }, 0.9 * hn, 1.1 * hn);
    const auto length =
        RelativeErrorBand([](double b) { return FastLength(static_cast<float>(b)); },
                          [](double b) { return std::sqrt(b); }, 0.5 * un * un, 2.0 * un * un);
    const auto depthBand = [&](std::pair<double, double> power)
    {
        return std::pair{std::pow((1.0 + power.first) * (1.0 + length.first), 0.3) - 1.0,
                         std::pow((1.0 + power.second) * (1.0 + length.second), 0.3) - 1.0};
    };

    const int mode = GetParam();
    std::pair<double, double> band{0.0, 0.0};
    if (mode == 1)
        band = depthBand(powM43);
    else if (mode != 0)
        band = depthBand(pow43);
    const double low = band.first - drawdown - 1e-5;
    const double high = band.second + drawdown + 1e-5;

    const auto ground = [=](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = j == 0 && i >= 0 && i <= cells;
        g.manningN = kManning;
        g.glev = static_cast<float>(kSlope * (kLength - (i + 0.5) * kDx));
        if (i == cells)
            g.sourceRate = kSinkRate;
        return g;
    };
    PlaneSettings s;
    s.dx = s.dy = kDx;
    s.mode = mode;
    s.dtMax = 1.0f;
    PlaneModel model(s, ground);
    SkPlane_SetQaVar(model.Plane(), 0, 0, static_cast<float>(kDischarge * kDx));
    for (std::int32_t i = 0; i < cells; ++i)
        SkPlane_SetDepth(model.Plane(), i, 0, static_cast<float>(hn));
    ASSERT_GE(model.AdvanceTo(3000.0), 3000.0);
    double worst = 0.0;
    for (const auto &[key, c] : model.Read())
    {
        const double x = (key.first + 0.5) * kDx;
        if (x < 800.0 || x > 1200.0)
            continue;
        const double e = c.dep / hn - 1.0;
        EXPECT_GE(e, low) << "cell " << key.first;
        EXPECT_LE(e, high) << "cell " << key.first;
        worst = std::fabs(e) > std::fabs(worst) ? e : worst;
    }
    const std::string name = "normal depth on the plane, mode " + std::to_string(mode);
    ReportBand(name, "depth / Manning - 1, 800 m to 1200 m", worst, low, high);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PlaneNormalDepth, ::testing::Values(0, 1, 2, 6, 14), ModeName);

} // namespace
} // namespace validation
