/*
 * Evaluates reference solutions for idealised flow problems, plus float bit-pattern approximations
 * of powers and a scan of their relative error. Most answers come straight from a formula. Normal
 * depth and each station of the standard-step profile are found by bisecting a function arranged
 * to increase with depth. The kinematic-wave methods walk the rain staircase piece by piece, and
 * the basin methods take their regime test and coefficients from the weir law. The structs hold
 * only parameters, so their methods can be called in any order.
 */
#include "analytic_solutions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace validation
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Bisection of an increasing function f on [lo, hi] to the width of double rounding.
double Bisect(const std::function<double(double)> &f, double lo, double hi)
{
    // The tolerance is absolute below 1 and relative above it. The caller must bracket the root:
    // if f keeps one sign, the search closes in on an endpoint and returns that without any
    // signal.
    for (int n = 0; n < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(hi)); ++n)
    {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

// ---- Ritter --------------------------------------------------------------------------------------

double RitterDamBreak::Celerity0() const
{
    return std::sqrt(kG * h0);
}

double RitterDamBreak::Depth(double x, double t) const
{
    const double c0 = Celerity0();
    // At t = 0 the ray below would divide by zero, so the initial step is returned directly.
    if (t <= 0.0)
        return x < x0 ? h0 : 0.0;
    const double xi = (x - x0) / t;
    if (xi <= -c0)
        return h0;
    if (xi >= 2.0 * c0)
        return 0.0;
    // At the dam itself xi = 0, so c = 2 c0 / 3 and the depth stays at 4/9 of h0 for every t > 0.
    const double c = (2.0 * c0 - xi) / 3.0;
    return c * c / kG;
}

double RitterDamBreak::Velocity(double x, double t) const
{
    const double c0 = Celerity0();
    if (t <= 0.0)
        return 0.0;
    const double xi = (x - x0) / t;
    if (xi <= -c0 || xi >= 2.0 * c0)
        return 0.0;
    return 2.0 * (c0 + xi) / 3.0;
}

double RitterDamBreak::DepthContour(double delta, double t) const
{
    // Meaningful for delta between 0 and h0: 0 gives the dry front, h0 the tail of the fan at x0 -
    // c0 t.
    return x0 + (2.0 * Celerity0() - 3.0 * std::sqrt(kG * delta)) * t;
}

// ---- Thacker -------------------------------------------------------------------------------------

double ThackerPlanar::Omega() const
{
    return std::sqrt(2.0 * kG * d0) / a;
}

double ThackerPlanar::Period() const
{
    return 2.0 * kPi / Omega();
}

double ThackerPlanar::Bed(double x) const
{
    const double xi = x - xc;
    return d0 * (xi * xi / (a * a) - 1.0);
}

double ThackerPlanar::Surface(double x, double t) const
{
    const double w = Omega();
    const double s = -(u0 * w / kG) * std::cos(w * t);
    const double sn = std::sin(w * t);
    return u0 * u0 * sn * sn / (2.0 * kG) + s * (x - xc);
}

double ThackerPlanar::Depth(double x, double t) const
{
    // Beyond the shoreline the tilted plane runs below the bed, and the cut at 0 makes those
    // points dry.
    return std::max(Surface(x, t) - Bed(x), 0.0);
}

double ThackerPlanar::Velocity(double t) const
{
    return u0 * std::sin(Omega() * t);
}

double ThackerPlanar::CentreOfMass(double t) const
{
    return xc - (u0 / Omega()) * std::cos(Omega() * t);
}

std::pair<double, double> ThackerPlanar::Shoreline(double t) const
{
    // D0 xi^2 / a^2 - S xi - (A + D0) = 0.
    const double w = Omega();
    const double s = -(u0 * w / kG) * std::cos(w * t);
    const double sn = std::sin(w * t);
    const double level = u0 * u0 * sn * sn / (2.0 * kG);
    const double qa = d0 / (a * a);
    // As level + d0 is positive, disc exceeds |s| and the roots fall on either side of xc. With
    // the default values a quarter period in, s is about 0 and level 0.0127, so the shores lie
    // about 402.5 m from xc.
    const double disc = std::sqrt(s * s + 4.0 * qa * (level + d0));
    return {xc + (s - disc) / (2.0 * qa), xc + (s + disc) / (2.0 * qa)};
}

// ---- Manning -------------------------------------------------------------------------------------

double WideChannelNormalDepth(double q, double n, double slope)
{
    return std::pow(q * n / std::sqrt(slope), 0.6);
}

double Trapezoid::Area(double h) const
{
    return (bottom + side * h) * h;
}

double Trapezoid::Perimeter(double h) const
{
    return bottom + 2.0 * h * std::sqrt(1.0 + side * side);
}

double Trapezoid::TopWidth(double h) const
{
    return bottom + 2.0 * side * h;
}

double Trapezoid::FrictionSlope(double q, double n, double h) const
{
    const double area = Area(h);
    const double r = area / Perimeter(h);
    // Writing q |q| instead of q^2 gives the slope the sign of the flow. A depth of 0 would divide
    // by zero, which is why the bisections start at 1e-6.
    return n * n * q * std::fabs(q) / (area * area * std::pow(r, 4.0 / 3.0));
}

double Trapezoid::NormalDepth(double q, double n, double slope) const
{
    // The friction slope falls as the depth grows.
    return Bisect([&](double h) { return slope - FrictionSlope(q, n, h); }, 1e-6, 100.0);
}

std::vector<double> StandardStepProfile(const Trapezoid &channel, double q, double n, double slope,
                                        double downstreamDepth, double spacing, int count, double dx)
{
    const auto velocityHead = [&](double h)
    {
        const double v = q / channel.Area(h);
        return v * v / (2.0 * kG);
    };
    // The subcritical branch lies above the critical depth, where Q^2 B / (g A^3) < 1.
    const double critical = Bisect(
        [&](double h)
        {
            const double a = channel.Area(h);
            return 1.0 - q * q * channel.TopWidth(h) / (kG * a * a * a);
        },
        1e-6, 100.0);

    // The step is adjusted so that a whole number of them fits the spacing: spacing 100 with dx 30
    // gives 3 steps of 33.3.
    const int stepsPerSpacing = std::max(1, static_cast<int>(std::lround(spacing / dx)));
    const double step = spacing / stepsPerSpacing;
    std::vector<double> depths{downstreamDepth};
    double h2 = downstreamDepth;
    double z2 = 0.0;
    while (static_cast<int>(depths.size()) < count)
    {
        for (int s = 0; s < stepsPerSpacing; ++s)
        {
            // Bed levels count from 0 at the downstream station; only differences enter the energy
            // balance.
            const double z1 = z2 + slope * step;
            const double sf2 = channel.FrictionSlope(q, n, h2);
            const double known = z2 + h2 + velocityHead(h2) + 0.5 * step * sf2;
            // Above the critical depth the head of the upstream station grows with its depth.
            const double h1 = Bisect(
                [&](double h)
                { return z1 + h + velocityHead(h) - 0.5 * step * channel.FrictionSlope(q, n, h) - known; },
                critical, 100.0);
            // The solved station becomes the downstream one of the next step, so depth and bed
            // level must move together.
            h2 = h1;
            z2 = z1;
        }
        depths.push_back(h2);
    }
    return depths;
}

// ---- Kinematic wave ------------------------------------------------------------------------------

double KinematicPlane::Alpha() const
{
    return std::sqrt(slope) / n;
}

double KinematicPlane::Rain(double t) const
{
    // The small allowance counts a call at its own instant despite rounding. With period 16 and
    // offset 0, t = 15 gives no call and t = 40 gives two.
    const double calls = std::floor((t - offset) / period + 1e-12);
    return calls >= 1.0 ? calls * callDepth : 0.0;
}

double KinematicPlane::RisingOutflow(double t) const
{
    return Alpha() * std::pow(Rain(t), 5.0 / 3.0);
}

double KinematicPlane::MeanRisingOutflow(double t0, double t1) const
{
    // R is constant between the calls, so the integral is a sum over those pieces.
    double sum = 0.0;
    double t = t0;
    while (t < t1)
    {
        // This must use the same allowance as Rain, so that a t standing on a call belongs to the
        // piece that starts there. From 8 to 40 with period 16 and offset 0, the pieces last 8, 16
        // and 8 s with 0, 1 and 2 calls fallen.
        const double k = std::floor((t - offset) / period + 1e-12);
        const double next = std::min(t1, offset + (k + 1.0) * period);
        sum += RisingOutflow(t) * (next - t);
        t = next;
    }
    return sum / (t1 - t0);
}

double KinematicPlane::ConcentrationTime() const
{
    // Each piece of constant R moves the characteristic by m alpha R^(m - 1) per second.
    const double m = 5.0 / 3.0;
    double x = 0.0;
    for (int k = 0;; ++k)
    {
        const double start = offset + k * period;
        const double speed = m * Alpha() * std::pow(k * callDepth, m - 1.0);
        // In piece k exactly k calls have fallen, so the first piece has speed 0 and must not
        // reach the division.
        if (speed > 0.0 && x + speed * period >= length)
            return start + (length - x) / speed;
        x += speed * period;
        // Without rain the characteristic never moves; the cap ends the loop and reports an
        // infinite time.
        if (k > 100000000)
            return HUGE_VAL;
    }
}

// ---- Weir ----------------------------------------------------------------------------------------

double WeirLaw::Discharge(double h1, double h2) const
{
    if (h1 <= 0.0)
        return 0.0;
    // With h1 = 1, a tailwater head of 0.8 is submerged (1.2 >= 1) and one of 0.5 is free (0.75 <
    // 1).
    if (Submerged(h1, h2))
        return cs * h2 * std::sqrt(h1 - h2);
    return cf * h1 * std::sqrt(h1);
}

double WeirLaw::FreeHead(double q) const
{
    // Inverts the free branch only; the caller must know that the overflow is not submerged.
    return std::pow(q / cf, 2.0 / 3.0);
}

// ---- Draining basin ------------------------------------------------------------------------------

double WeirDrainingBasin::LevelRate(double y) const
{
    return -width * law.Discharge(y - crest, tailwater - crest) / area;
}

double WeirDrainingBasin::Level(double y0, double t) const
{
    const double h0 = y0 - crest;
    const double h2 = tailwater - crest;
    if (h2 <= 0.0)
    {
        if (h0 <= 0.0)
            return y0;
        const double k = width * law.cf / area;
        // r grows without limit, so the level nears the crest but never reaches it.
        const double r = 1.0 / std::sqrt(h0) + 0.5 * k * t;
        return crest + 1.0 / (r * r);
    }
    if (!law.Submerged(h0, h2))
        return std::nan("");
    const double k = width * law.cs * h2 / area;
    // The outer limit holds the level at the tailwater once they meet; otherwise squaring a
    // negative root would make it rise again.
    const double root = std::max(std::sqrt(std::max(y0 - tailwater, 0.0)) - 0.5 * k * t, 0.0);
    return tailwater + root * root;
}

// ---- Fast arithmetic -----------------------------------------------------------------------------

float FastLength(float b)
{
    const std::int32_t bits = std::bit_cast<std::int32_t>(b);
    const float y = std::bit_cast<float>(static_cast<std::int32_t>(0x5F3759DF - (bits >> 1)));
    // The halved bit pattern gives a first guess y of 1 / sqrt(b), one Newton step refines it, and
    // the factor b turns it into sqrt(b). For b = 0 that factor makes the result 0.
    return (1.5f - (b * 0.5f) * y * y) * y * b;
}

float FastPow43(float x)
{
    const std::int32_t i = std::bit_cast<std::int32_t>(x) - 1064866804;
    // A float's bit pattern is roughly linear in its logarithm, so scaling the offset pattern by
    // 4/3 approximates raising x to that power.
    const float f = static_cast<float>(i) * 1.3333334f + 1064866816.0f;
    return std::bit_cast<float>(static_cast<std::int32_t>(f));
}

float FastPowM43(float h)
{
    // The added 1e-10 keeps h = 0 finite: a zero pattern would push f beyond the int32 range in
    // the cast below.
    const std::int32_t i = std::bit_cast<std::int32_t>(h + 1e-10f) - 1064866804;
    const float f = 1064866816.0f - static_cast<float>(i) * 1.3333334f;
    return std::bit_cast<float>(static_cast<std::int32_t>(f));
}

std::pair<double, double> RelativeErrorBand(const std::function<double(double)> &approx,
                                            const std::function<double(double)> &exact, double lo, double hi)
{
    constexpr int kSamples = 200000;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    const double span = std::log(hi / lo);
    for (int s = 0; s <= kSamples; ++s)
    {
        // Equal ratios between samples need lo > 0. From 0.01 to 100 the middle sample is 1, and
        // both ends are included.
        const double x = lo * std::exp(span * s / kSamples);
        const double e = approx(x) / exact(x) - 1.0;
        low = std::min(low, e);
        high = std::max(high, e);
    }
    return {low, high};
}

} // namespace validation
