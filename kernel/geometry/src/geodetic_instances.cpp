// The process-wide ellipsoids and zone projections, all in this one file so that their order of
// initialisation is the order written here: the ellipsoids first, then the projections, which only
// take their addresses. No other static initialiser reads any of them.
#include "geodetic_instances.h"

namespace ORVA
{

const CSpheroid CSpheroid::m_GRS80(6378137.0, 298.257222101);
const CSpheroid CSpheroid::m_Bessel(6377397.155, 299.152813);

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
