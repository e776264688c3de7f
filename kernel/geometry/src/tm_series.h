// The footpoint latitude of the inverse projection, apart so that its convergence can be checked.
#pragma once

#include "orva/geometry/ellipsoid.h"

namespace ORVA::detail
{

// The latitude whose meridian arc exceeds that of `origin_latitude` by `arc` metres, by Halley's
// method from the origin latitude; `steps` (when given) receives the number of steps taken.
double footpoint_latitude(const CSpheroid &spheroid, double origin_latitude, double arc, int *steps);

} // namespace ORVA::detail
