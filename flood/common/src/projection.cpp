// The two plane systems of a calculation.
#include <pvx/projection.h>

#include <orva/geometry/ellipsoid.h>

#include <numbers>

namespace Projection
{
// The kernel's UTM constructor keeps the origin it is given; the zone containing the position is
// wanted, and a zone's origin maps to itself.
CUtm::CUtm(const ORVA::latlon &position) : ORVA::CTmUTM(ORVA::CTmUTM::NearestOrigin(position), false) {}

PlanePoint CUtm::ToPlane(const ORVA::latlon &position) const
{
    return bl2xy(position);
}

ORVA::latlon CUtm::ToLatLon(const PlanePoint &point) const
{
    return xy2bl(point);
}

// Converts count points that share one y, with x[i] giving positions[i]; the caller provides room
// for count results.
void CUtm::RowToLatLon(double y, const double *x, size_t count, ORVA::latlon *positions) const
{
    xy2bl_row(y, x, count, positions);
}

ORVA::latlon CUtm::Origin() const
{
    return ORVA::CTmUTM::Origin();
}

PlanePoint CUtm::CellSize(double nominalX, double nominalY) const
{
    return {nominalX, nominalY};
}

bool CUtm::IsValid() const
{
    // The cast picks the bool conversion of CTransverseMercator.
    return static_cast<bool>(static_cast<const ORVA::CTransverseMercator &>(*this));
}

void CUtm::AppendSegment(ORVA::latlon_line_t &list, const PlanePoint &p, const PlanePoint &q,
                         bool includeFirst) const
{
    split(list, p, q, includeFirst);
}

// Builds a linear plane around the origin by measuring one short step north and one east on the
// GRS80 ellipsoid. Both scales are fixed here and used for every later conversion.
CLatLon::CLatLon(const ORVA::latlon &origin) : m_origin(origin)
{
    const ORVA::CSpheroid &grs80 = ORVA::CSpheroid::GRS80();
    const double d1 =
        grs80.GeodeticDistance(origin, ORVA::latlon(origin.latitude + kLatitudeStep, origin.longitude));
    const double d2 =
        grs80.GeodeticDistance(origin, ORVA::latlon(origin.latitude, origin.longitude + kLongitudeStep));
    // The factor 120 makes this a length per degree, so kLatitudeStep has to be 1/120 degree in
    // radians, and kLongitudeStep 1/80. A d1 of 925 m gives 111,000 m per degree, or about 6.36
    // million per radian.
    m_metresPerRadianLat = d1 * kDegreesPerRadian * 120;
    m_metresPerRadianLon = d2 * kDegreesPerRadian * 80;
}

PlanePoint CLatLon::ToPlane(const ORVA::latlon &position) const
{
    return {(position.longitude - m_origin.longitude) * m_metresPerRadianLon,
            (position.latitude - m_origin.latitude) * m_metresPerRadianLat};
}

ORVA::latlon CLatLon::ToLatLon(const PlanePoint &point) const
{
    // The exact inverse of ToPlane apart from rounding. Latitude comes first in latlon, so y is
    // passed before x.
    return ORVA::latlon(point.y / m_metresPerRadianLat + m_origin.latitude,
                        point.x / m_metresPerRadianLon + m_origin.longitude);
}

PlanePoint CLatLon::CellSize(double nominalX, double nominalY) const
{
    constexpr double kRadiansPerDegree = std::numbers::pi / 180;
    // A nominal size of 1000 stands for one whole step of 1/80 degree in x or 1/120 degree in y.
    // If the latitude step measures 925 m, a nominal 500 gives 462.5 m.
    return {m_metresPerRadianLon * kRadiansPerDegree / 80 / 1000 * nominalX,
            m_metresPerRadianLat * kRadiansPerDegree / 120 / 1000 * nominalY};
}

void CLatLon::AppendSegment(ORVA::latlon_line_t &list, const PlanePoint &p, const PlanePoint &q,
                            bool includeFirst) const
{
    // The end points are enough because the mapping is linear. Pass false when the list already
    // ends with p, or that point appears twice.
    if (includeFirst)
        list.push_back(ToLatLon(p));
    list.push_back(ToLatLon(q));
}
} // namespace Projection
