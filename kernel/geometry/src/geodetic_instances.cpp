// The process-wide zone projections. They only take the addresses of the two ellipsoids, which
// are built with the kernel's other static objects (kernel_statics.cpp), so they are constant
// initialised and no start-up code sees them unset. No static initialiser reads any of them.
#include "geodetic_instances.h"

namespace ORVA
{

namespace detail
{
constinit const CTransverseMercator utm_projection(CSpheroid::GRS80(), latlon(0, 0), 0.9996,
                                                   point_2<double>{500000.0, 0.0});
constinit const CTransverseMercator jgd_projection(CSpheroid::GRS80(), latlon(0, 0), 0.9999,
                                                   point_2<double>{0.0, 0.0});
constinit const CTransverseMercator tky_projection(CSpheroid::Bessel(), latlon(0, 0), 0.9999,
                                                   point_2<double>{0.0, 0.0});
} // namespace detail

} // namespace ORVA
