// A sphere in the earth-centred frame, for the measures that treat the Earth as round: every
// caller uses the centre (0, 0, 0) and the radius 6370000 m.
#pragma once

#include "orva/geometry/values.h"

namespace ORVA
{

struct sphere_3
{
    point_3<double> centre;
    double radius;

    // The position at the fraction (0 at a, 1 at b) of the great-circle arc from a to b, the
    // shorter one; the result's latitude is returned. Equal positions give a. Antipodal positions
    // span no plane of their own: the arc then runs through the pole side of a (the plane of a
    // and the polar axis, or of a and the x axis when a is a pole), so half-way lies 90 degrees
    // from both.
    double point_along_great_circle(const latlon &a, const latlon &b, latlon &result, double fraction) const;
};

} // namespace ORVA
