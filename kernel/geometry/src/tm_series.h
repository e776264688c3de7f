// The footpoint latitude of the inverse projection, apart so that its convergence can be checked.
#pragma once

#include "orva/geometry/ellipsoid.h"

namespace ORVA::detail
{

// The latitude whose meridian arc exceeds that of `origin_latitude` by `arc` metres, by Halley's
// method from the origin latitude; `steps` (when given) receives the number of steps taken.
double footpoint_latitude(const CSpheroid &spheroid, double origin_latitude, double arc, int *steps);

// The same with the origin's arc given: the latitude whose meridian arc is origin_arc + arc, by
// Halley's method from the closed-form guess of the rectifying-latitude series (from the origin
// itself for an arc of 0, which is then the exact answer). The sine and cosine of the result are
// stored where asked for.
double footpoint_latitude_from_arc(const CSpheroid &spheroid, double origin_latitude, double origin_arc,
                                   double arc, int *steps, double *sin_result = nullptr,
                                   double *cos_result = nullptr);

} // namespace ORVA::detail
