// Small planar helpers shared by the line, polygon, trimming and clipping code. Latitude is the
// first plane coordinate and longitude the second; values within 1e-10 of a line count as on it.
#pragma once

#include "orva/geometry/values.h"

#include <cmath>

namespace ORVA::planar
{

inline constexpr double on_line = 1e-10;

// The value of the line a*lat + b*lon + c at p: the signed distance when the line is normalised.
inline double evaluate(const triplet<double> &line, const latlon &p)
{
    return line.first * p.latitude + line.second * p.longitude + line.third;
}

// -1, 0 or 1 by the sign of v, exact: used where the rules ask for opposite signs or a zero.
inline int sign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The turn of a-b-c: (c.lon - a.lon)(b.lat - a.lat) - (b.lon - a.lon)(c.lat - a.lat), negative for a
// left turn with east to the right and north up.
inline double turn(const latlon &a, const latlon &b, const latlon &c)
{
    return (c.longitude - a.longitude) * (b.latitude - a.latitude) -
           (b.longitude - a.longitude) * (c.latitude - a.latitude);
}

} // namespace ORVA::planar
