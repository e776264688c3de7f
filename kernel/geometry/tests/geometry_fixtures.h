// What the geometry tests share: the angle constants and square rings.
#pragma once

#include "orva/geometry/lines.h"

namespace ORVA::geometry_test
{
inline constexpr double pi = 3.141592653589793;
// One degree in radians.
inline constexpr double deg = pi / 180.0;

// Counter-clockwise with east to the right and north up (latitude first): orientation -1.
inline latlon_line_t square(double s, double w, double n, double e)
{
    return latlon_line_t{{s, w}, {s, e}, {n, e}, {n, w}};
}
inline latlon_line_t reversed(const latlon_line_t &r)
{
    return latlon_line_t(r.rbegin(), r.rend());
}
} // namespace ORVA::geometry_test
