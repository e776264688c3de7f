// Root finders of the steady gradually-varied profile. A residual is a small function object,
// taken by value, that maps a depth (m) to a float; the finders look for its sign change.
//
// Result codes: 0 converged; 1 no sign change, the root lies above the range; -1 below it;
// -2 a residual value was not finite; 3 no convergence (the better end of the range is given).
#pragma once

#include <cfloat>
#include <cmath>

namespace RiverOne
{

struct RootResult
{
    int code;
    float x;
};

inline constexpr float kSteadyTolerance = 0.0001f;
inline constexpr float kSteadyWindow = 0.1f;
inline constexpr float kSteadyHalfWindow = 0.05f;
inline constexpr int kSteadyMaxHalvings = 100;

// Halving search for a root of r in [lo, hi].
template <class Residual> RootResult Bisect(Residual r, float lo, float hi, float tol)
{
    float fa = r(lo);
    float fb = r(hi);
    if (fa * fb > 0.0f && std::fabs(fa) > tol && std::fabs(fb) > tol)
        return std::fabs(fa) >= std::fabs(fb) ? RootResult{1, hi} : RootResult{-1, lo};
    for (int k = 0; k < kSteadyMaxHalvings; ++k)
    {
        if (!std::isfinite(fa) || !std::isfinite(fb))
            return {-2, lo};
        if (std::fabs(fa) < tol)
            return {0, lo};
        if (std::fabs(fb) < tol)
            return {0, hi};
        const float m = (lo + hi) * 0.5f;
        if (hi - lo < tol)
            return {0, m};
        const float fm = r(m);
        if (fm * fa >= 0.0f)
        {
            lo = m;
            fa = fm;
        }
        else
        {
            hi = m;
            fb = fm;
        }
    }
    return std::fabs(fa) < std::fabs(fb) ? RootResult{3, lo} : RootResult{3, hi};
}

// Bisection in windows of 0.1 that start around the guess g and move toward the root within
// [a, b]; when they leave the range, the better end of it with code 3.
template <class Residual> RootResult BracketSolve(Residual r, float a, float b, float g)
{
    const auto stop = [&r, a, b]() {
        return std::fabs(r(a)) < std::fabs(r(b)) ? RootResult{3, a} : RootResult{3, b};
    };
    float lo;
    float hi;
    if (g >= b)
    {
        lo = b - kSteadyWindow;
        hi = b;
        if (lo < a)
            return stop();
    }
    else if (g <= a)
    {
        lo = a;
        hi = a + kSteadyWindow;
    }
    else
    {
        lo = std::fmax(g - kSteadyHalfWindow, a);
        hi = std::fmin(g + kSteadyHalfWindow, b);
    }
    bool wentUp = false;
    while (hi <= b)
    {
        const RootResult res = Bisect(r, lo, hi, kSteadyTolerance);
        if (res.code == 1)
        {
            wentUp = true;
            lo = hi;
            hi = std::fmin(hi + kSteadyWindow, b);
        }
        else if (res.code == -1)
        {
            hi = lo;
            lo = std::fmax(lo - kSteadyWindow, a);
        }
        else
        {
            return res;
        }
        if (lo == hi)
            return res;
        // Turned back down after moving up: the root was stepped over without a sign change.
        if (wentUp && res.code == -1)
            return stop();
        if (lo < a)
            return stop();
    }
    return stop();
}

// The point of a, a + 0.1, ... below b with the smallest finite |r| (the first on ties), or
// FLT_MAX when no value is finite.
template <class Residual> float ScanMin(Residual r, float a, float b)
{
    float best = FLT_MAX;
    float bestAbs = FLT_MAX;
    bool found = false;
    for (int k = 0;; ++k)
    {
        const float x = a + static_cast<float>(k) * kSteadyWindow;
        if (!(x < b))
            break;
        const float v = std::fabs(r(x));
        if (std::isfinite(v) && (!found || v < bestAbs))
        {
            found = true;
            bestAbs = v;
            best = x;
        }
    }
    return best;
}

} // namespace RiverOne
