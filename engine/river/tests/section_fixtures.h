// Small sections for the cross-section tests, built as the river's exports build them.
#pragma once

#include "river/river_traverse.h"
#include "river/river_traverse_create.h"

#include <memory>
#include <vector>

namespace RiverOne::test
{

// Makes small polyline and pipe sections for the tests and solves reference depths by bisection.
// Polyline returns an unbuilt section, so settings that Build reads can still be changed before
// Built or Build is called; Circle returns a built one.
inline std::unique_ptr<CRiverTraverseArbitrary>
Polyline(const std::vector<float> &xz, float step, float roughness = 0.03f, int left = -1, int right = -1)
{
    std::unique_ptr<CRiverTraverse> s =
        CreatePolylineSection(0.0, roughness, xz.data(), static_cast<int>(xz.size()), step);
    // The factory returns the base type, so ownership is released for the downcast and wrapped
    // again on return.
    auto *polyline = static_cast<CRiverTraverseArbitrary *>(s.release());
    polyline->SetLeveeIndexes(left, right);
    return std::unique_ptr<CRiverTraverseArbitrary>(polyline);
}

// Takes and returns ownership, so it can wrap a Polyline call.
inline std::unique_ptr<CRiverTraverseArbitrary> Built(std::unique_ptr<CRiverTraverseArbitrary> section)
{
    section->Build();
    return section;
}

inline std::unique_ptr<CRiverTraverseCircle> Circle(float diameter, float roughness = 0.013f,
                                                    float invert = 0.0f)
{
    std::unique_ptr<CRiverTraverse> s = CreateCircleSection(0.0, roughness, invert, diameter);
    auto circle = std::unique_ptr<CRiverTraverseCircle>(static_cast<CRiverTraverseCircle *>(s.release()));
    circle->Build();
    return circle;
}

// Bisection in double for a root of f on [lo, hi], f changing sign there.
template <class F> double Root(F f, double lo, double hi)
{
    double flo = f(lo);
    for (int i = 0; i < 200; ++i)
    {
        const double mid = (lo + hi) / 2.0;
        const double fmid = f(mid);
        // Keeps the sign change between lo and hi. Without one at the start, the result just runs
        // to an end of the interval.
        if ((fmid > 0.0) == (flo > 0.0))
        {
            lo = mid;
            flo = fmid;
        }
        else
        {
            hi = mid;
        }
    }
    return (lo + hi) / 2.0;
}

constexpr double kG = 9.80665;

} // namespace RiverOne::test
