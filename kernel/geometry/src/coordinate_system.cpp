// Coordinate-system names and the converters to and from GRS80.
#include "orva/geometry/cs_converter.h"

#include <orva/format.h>
#include <orva/kernel_strings.h>

namespace ORVA
{

namespace
{
// Turns a coordinate system into a display name and into a conversion to or from GRS80 latitude
// and longitude in radians. init picks one member function and, for a projected system, also
// builds the projection that function reads, so it has to succeed before anything is converted.
// The converters combine a degree scaling, a datum shift and a projection, and the opposite
// direction undoes these in reverse order. Projected coordinates travel in a latlon too, with y in
// latitude and x in longitude.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
} // namespace

CStringW CoordinateSystem::name() const
{
    // The type is added to the first string id, so the ids must be contiguous and follow the order
    // of the type values.
    const unsigned id = *this ? kstr_coordinateSystemGeogGrs + static_cast<unsigned>(type)
                              : kstr_coordinateSystemUndefined;
    const CStringW zone_text = format_fixed_string(L"%u", static_cast<unsigned>(zone));
    const wchar_t *args[] = {zone_text};
    const CStringW pattern = kernel_string(id);
    return FormatString(pattern, args, 1);
}

bool CCSConverter::init(const CoordinateSystem &system, bool degrees, bool from_grs80)
{
    // An undefined system leaves m_function and m_projection as they were.
    if (!system)
        return false;
    const uint32_t zone = system.zone;
    switch (system.type)
    {
    case CoordinateSystemGeogGrs:
        if (degrees)
            m_function = from_grs80 ? &CCSConverter::grs2grsdeg : &CCSConverter::grsdeg2grs;
        else
            m_function = &CCSConverter::grs2grs;
        break;
    case CoordinateSystemGeogBsl:
        if (degrees)
            m_function = from_grs80 ? &CCSConverter::grs2bsldeg : &CCSConverter::bsldeg2grs;
        else
            m_function = from_grs80 ? &CCSConverter::grs2bsl : &CCSConverter::bsl2grs;
        break;
    case CoordinateSystemProjJprJgd:
        m_projection = CTransverseMercator(CSpheroid::GRS80(), CTmJPRCS::GetOrigin(zone), 0.9999,
                                           point_2<double>{0.0, 0.0});
        m_function = from_grs80 ? &CCSConverter::grs_bl2xy : &CCSConverter::grs_xy2bl;
        break;
    case CoordinateSystemProjJprTky:
        m_projection = CTransverseMercator(CSpheroid::Bessel(), CTmJPRCS::GetOrigin(zone), 0.9999,
                                           point_2<double>{0.0, 0.0});
        m_function = from_grs80 ? &CCSConverter::bsl_bl2xy : &CCSConverter::bsl_xy2bl;
        break;
    default: // the two UTM kinds
        // The central meridian of zone 54 is 6 * 54 - 183 = 141 degrees. The southern kind adds
        // 10000000 to y, which keeps points south of the equator positive.
        m_projection = CTransverseMercator(
            CSpheroid::GRS80(), latlon(0.0, (6.0 * zone - 183.0) * kDegToRad), 0.9996,
            point_2<double>{500000.0, system.type == CoordinateSystemProjUtmS ? 10000000.0 : 0.0});
        m_function = from_grs80 ? &CCSConverter::grs_bl2xy : &CCSConverter::grs_xy2bl;
        break;
    }
    return true;
}

latlon CCSConverter::grs2grs(const latlon &v) const
{
    return v;
}

latlon CCSConverter::grsdeg2grs(const latlon &v) const
{
    return latlon(v.latitude * kDegToRad, v.longitude * kDegToRad);
}

latlon CCSConverter::grs2grsdeg(const latlon &v) const
{
    return latlon(v.latitude * kRadToDeg, v.longitude * kRadToDeg);
}

latlon CCSConverter::bsl2grs(const latlon &v) const
{
    return CSpheroid::bsl2grs(v);
}

latlon CCSConverter::grs2bsl(const latlon &v) const
{
    return CSpheroid::grs2bsl(v);
}

latlon CCSConverter::bsldeg2grs(const latlon &v) const
{
    // The constant terms of the shift are in radians, so the scaling has to come first.
    return CSpheroid::bsl2grs(grsdeg2grs(v));
}

latlon CCSConverter::grs2bsldeg(const latlon &v) const
{
    return grs2grsdeg(CSpheroid::grs2bsl(v));
}

latlon CCSConverter::grs_xy2bl(const latlon &v) const
{
    return m_projection.xy2bl(point_2<double>{v.longitude, v.latitude});
}

latlon CCSConverter::grs_bl2xy(const latlon &v) const
{
    const point_2<double> xy = m_projection.bl2xy(v);
    return latlon(xy.y, xy.x);
}

latlon CCSConverter::bsl_xy2bl(const latlon &v) const
{
    // The projection is on the Bessel ellipsoid here, so its result is a Tokyo position until it
    // is shifted.
    return CSpheroid::bsl2grs(grs_xy2bl(v));
}

latlon CCSConverter::bsl_bl2xy(const latlon &v) const
{
    return grs_bl2xy(CSpheroid::grs2bsl(v));
}

} // namespace ORVA
