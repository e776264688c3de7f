// The projections behind the UTM, JGD and TKY free functions. They are defined beside the two
// ellipsoids, after them, and only referred to (never read) during static initialisation.
#pragma once

#include "orva/geometry/transverse_mercator.h"

namespace ORVA::detail
{
extern const CTransverseMercator utm_projection;
extern const CTransverseMercator jgd_projection;
extern const CTransverseMercator tky_projection;
} // namespace ORVA::detail
