// Closed-form and reference solutions of the shallow-water and open-channel problems that the
// validation suite runs the engine on. Everything here is double precision and independent of the
// engine: each solution is derived in its comment from the equations, with the published source.
//
// Units: metres, seconds, m3/s; g = 9.80665 m/s2 as in the engine.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace validation
{

inline constexpr double kG = 9.80665;

// ---- Dam break on a dry bed (Ritter) -------------------------------------------------------------
//
// Frictionless shallow water over a flat bed, still water of depth h0 for x < x0 and a dry bed
// beyond, released at t = 0 (Ritter 1892, "Die Fortpflanzung der Wasserwellen", Z. Vereines
// Deutscher Ingenieure 36, 947-954; Stoker 1957, "Water Waves", ch. 10.8; the dry-bed case of
// Delestre et al. 2013, "SWASHES", Int. J. Numer. Meth. Fluids 72, 269-300).
//
// With c = sqrt(g h) the Riemann invariants u + 2c and u - 2c are constant along dx/dt = u + c and
// u - c. The waves that enter the still water move left, so the solution is a centred rarefaction
// of u - c characteristics from (x0, 0), crossed by u + c characteristics that all come from the
// still water and carry u + 2c = 2 c0 (c0 = sqrt(g h0)). On a ray xi = (x - x0) / t of the fan,
// u - c = xi; with u = 2 c0 - 2c this gives c = (2 c0 - xi) / 3 and u = 2 (c0 + xi) / 3, for
// -c0 <= xi <= 2 c0: the fan's tail moves upstream at c0 and the dry front (c = 0) at 2 c0. The
// depth falls to delta where xi = 2 c0 - 3 sqrt(g delta).
struct RitterDamBreak
{
    double h0 = 1.0;
    double x0 = 0.0;

    double Celerity0() const;
    double Depth(double x, double t) const;
    double Velocity(double x, double t) const;
    // Where the depth falls to delta at time t.
    double DepthContour(double delta, double t) const;
};

// ---- Planar oscillation in a parabolic basin (Thacker) ------------------------------------------
//
// Frictionless water in the basin b(xi) = D0 (xi^2 / a^2 - 1), xi = x - xc, whose still surface
// z = 0 meets the bed at xi = +-a (Thacker 1981, "Some exact solutions to the nonlinear
// shallow-water wave equations", J. Fluid Mech. 107, 499-508; the planar surface in a parabola of
// Delestre et al. 2013, SWASHES). Try a velocity u(t) uniform in space and a planar surface
// eta = A(t) + S(t) xi. Then u u_x = 0, and h = eta - b gives
//   momentum      u' = -g S,
//   continuity    h_t + u h_xi = A' + S' xi + u (S - 2 D0 xi / a^2) = 0 for every xi,
// so A' = -u S and S' = 2 D0 u / a^2. Together u'' = -(2 g D0 / a^2) u: the water body swings with
// omega = sqrt(2 g D0) / a. Starting at rest (the engine has no velocity input) with the tilted
// surface S(0) = -U omega / g gives
//   u = U sin(omega t),  S = -(U omega / g) cos(omega t),  A = U^2 sin^2(omega t) / (2 g),
// and the centre of mass, moving with u, at xi = -(U / omega) cos(omega t). The shoreline is where
// h = 0: D0 xi^2 / a^2 - S xi - (A + D0) = 0.
struct ThackerPlanar
{
    double d0 = 1.0; // depth at the centre of the still basin
    double a = 400.0;
    double u0 = 0.5; // velocity amplitude U
    double xc = 0.0;

    double Omega() const;
    double Period() const;
    double Bed(double x) const;
    double Surface(double x, double t) const;
    // Depth, 0 outside the wet region.
    double Depth(double x, double t) const;
    double Velocity(double t) const;
    double CentreOfMass(double t) const;
    // The wet region [left, right] at time t.
    std::pair<double, double> Shoreline(double t) const;
};

// ---- Manning's law ----------------------------------------------------------------------------

// Normal depth of a wide channel (hydraulic radius = depth) carrying q m2/s per metre of width:
// q = h^(5/3) sqrt(S) / n (Manning 1891; Chow 1959, "Open-Channel Hydraulics", 6-3).
double WideChannelNormalDepth(double q, double n, double slope);

// A trapezoidal channel: bottom width b, side slopes m horizontal to 1 vertical.
struct Trapezoid
{
    double bottom = 20.0;
    double side = 1.0;

    double Area(double h) const;
    double Perimeter(double h) const;
    double TopWidth(double h) const;
    // Manning's friction slope n^2 Q |Q| / (A^2 R^(4/3)).
    double FrictionSlope(double q, double n, double h) const;
    // The depth at which Manning's law carries q on the given slope, by bisection.
    double NormalDepth(double q, double n, double slope) const;
};

// Gradually varied steady flow by the standard-step method (Chow 1959, 10-3): from the depth h at
// the downstream station x_end the energy equation
//   z1 + h1 + V1^2 / 2g = z2 + h2 + V2^2 / 2g + dx (Sf1 + Sf2) / 2
// is solved for the depth of the station dx upstream, step after step, on a prismatic channel of
// bed z(x) = z_end + slope (x_end - x). The trapezoidal friction slope averages the two stations,
// so the integration is second order in dx. Returns the depth at every multiple of `spacing`
// upstream of x_end (element 0 at x_end), `count` values.
std::vector<double> StandardStepProfile(const Trapezoid &channel, double q, double n, double slope,
                                        double downstreamDepth, double spacing, int count, double dx);

// ---- Kinematic wave on a plane under rain -----------------------------------------------------
//
// Overland flow on a plane of length L and slope S, Manning n, from rain that is uniform in space
// (Woolhiser and Liggett 1967, "Unsteady one-dimensional flow over a plane: the rising
// hydrograph", Water Resour. Res. 3, 753-771; Singh 1996, "Kinematic Wave Modeling in Water
// Resources", ch. 5). With friction balancing the bed slope, q = alpha h^m, alpha = sqrt(S) / n,
// m = 5/3, and h_t + q_x = r(t). Where the characteristics (dx/dt = m alpha h^(m-1)) still come
// from the initial dry plane and not from its upper edge, h_x = 0, so h = R(t), the rain that has
// fallen so far, and the outlet gives q = alpha R(t)^m per metre of width. That holds until the
// characteristic that left the upper edge at t = 0 reaches the outlet,
//   L = integral of m alpha R(t)^(m-1) dt;
// after that the plane drains everything that falls: q = r L in the mean.
// The rain here is a staircase, as the engine adds it: every call brings callDepth at once, the
// calls taking effect at t = offset + period, offset + 2 period, ...
struct KinematicPlane
{
    double length = 500.0;
    double slope = 0.005;
    double n = 0.03;
    double callDepth = 0.0; // depth added by every rain call (m)
    double period = 16.0;   // time between rain calls (s)
    double offset = 0.0;    // delay of every call after its multiple of the period (s)

    double Alpha() const;
    // R(t): the depth of all calls that took effect at times <= t.
    double Rain(double t) const;
    // Outlet discharge per metre of width while the rising limb lasts.
    double RisingOutflow(double t) const;
    // The mean of RisingOutflow over [t0, t1], integrated over the staircase exactly.
    double MeanRisingOutflow(double t0, double t1) const;
    // When the characteristic from the upper edge reaches the outlet.
    double ConcentrationTime() const;
    // The mean outflow once the whole plane drains to the outlet: the mean rain times the length.
    double EquilibriumOutflow() const { return callDepth / period * length; }
};

// ---- Broad-crested weir -----------------------------------------------------------------------
//
// Discharge per metre of crest (Honma 1940, "Coefficients of discharge of low overflow weirs",
// J. Civil Eng. Soc. Japan 26): with h1 and h2 the upstream and downstream heads over the crest,
// free overflow when h2 < 2 h1 / 3, q = Cf h1 sqrt(h1), Cf = 0.35 sqrt(2g) ~ 1.55; submerged
// overflow otherwise, q = Cs h2 sqrt(h1 - h2), Cs = 0.91 sqrt(2g) ~ 4.03. The engine's coefficients
// are 1.55 and 4.03.
struct WeirLaw
{
    double cf = 1.55;
    double cs = 4.03;

    bool Submerged(double h1, double h2) const { return 1.5 * h2 >= h1; }
    double Discharge(double h1, double h2) const;
    // The upstream head of free overflow that passes q per metre.
    double FreeHead(double q) const;
};

// ---- A prismatic basin draining over a weir -----------------------------------------------------
//
// A basin of constant plan area A whose level y falls through a weir of width B and crest z into
// water held at the level w. Its volume balance is A dy/dt = -B q(y - z, w - z), q the weir law
// above per metre of crest.
// - Free overflow with the tailwater at or below the crest: h = y - z, dh/dt = -k h^(3/2),
//   k = B Cf / A. Separating, h^(-3/2) dh = -k dt, so h^(-1/2) = h0^(-1/2) + k t / 2.
// - Submerged overflow (1.5 (w - z) >= y - z at the start, which stays so while y falls towards
//   w): H = y - w, dH/dt = -k sqrt(H), k = B Cs (w - z) / A, so sqrt(H) = sqrt(H0) - k t / 2,
//   until the levels meet at t = 2 sqrt(H0) / k.
// (The storage equation of level-pool routing, Chow, Maidment and Mays 1988, "Applied
// Hydrology", 8.2, without inflow and with the two regimes of the law above, solved in closed form.)
struct WeirDrainingBasin
{
    double area = 1.0;
    double width = 1.0;
    double crest = 0.0;
    double tailwater = 0.0;
    WeirLaw law;

    // dy/dt at the level y: the right-hand side of the volume balance.
    double LevelRate(double y) const;
    // The level at time t after starting at y0; NaN unless the tailwater is at or below the crest
    // or the start is submerged (a free start above a higher tailwater changes regime on the way).
    double Level(double y0, double t) const;
};

// ---- The fast arithmetic of the plane's momentum kernels --------------------------------------
//
// The engine's vector momentum kernels replace the square root and the 4/3 power by bit-pattern
// approximations. A tolerance that involves friction must allow for their error, so their exact
// forms are evaluated here in float and compared with the true functions.
float FastLength(float b);
float FastPow43(float x);
float FastPowM43(float h);

// Smallest and largest relative error f(x) / exact(x) - 1 over x in [lo, hi], sampled densely on
// a logarithmic axis.
std::pair<double, double> RelativeErrorBand(const std::function<double(double)> &approx,
                                            const std::function<double(double)> &exact, double lo, double hi);

} // namespace validation
