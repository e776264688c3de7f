// The converters between a coordinate system (coordinate_system.h) and GRS80 (JGD2000)
// latitude/longitude in radians.
//
// Plane coordinates travel through the conversion functions inside a latlon as (northing,
// easting): the latitude slot holds y, the longitude slot x. The call operator for plane points
// and to_point2d do the swapping. Converters are plain values; their calls are const and keep no
// state, so any thread may use them.
#pragma once

#include "orva/geometry/coordinate_system.h"
#include "orva/geometry/transverse_mercator.h"
#include "orva/geometry/values.h"

namespace ORVA
{

// Turns coordinates of one system into GRS80 radians or back, through one conversion function
// chosen when the converter is set up. The derived classes fix the direction.
class CCSConverter
{
public:
    latlon operator()(const latlon &value) const { return (this->*m_function)(value); }
    // A plane point, passed as (y, x): towards GRS80 from a plane kind this gives the position.
    latlon operator()(const point_2<double> &xy) const { return (this->*m_function)(latlon(xy.y, xy.x)); }
    // The result as (x = second value, y = first value): from GRS80 to a plane kind this gives the
    // plane point.
    point_2<double> to_point2d(const latlon &value) const
    {
        const latlon r = (this->*m_function)(value);
        return point_2<double>{r.longitude, r.latitude};
    }
    bool is_identity() const { return m_function == &CCSConverter::grs2grs; }

    CCSConverter(const CCSConverter &) = default;
    CCSConverter(CCSConverter &&) = default;
    CCSConverter &operator=(const CCSConverter &) = default;
    CCSConverter &operator=(CCSConverter &&) = default;

protected:
    using function = latlon (CCSConverter::*)(const latlon &) const;

    // The identity.
    CCSConverter() : m_function(&CCSConverter::grs2grs) {}
    // A system that init refuses leaves the identity.
    CCSConverter(const CoordinateSystem &system, bool degrees, bool from_grs80) : CCSConverter()
    {
        init(system, degrees, from_grs80);
    }
    ~CCSConverter() = default;

    // degrees: geographic coordinates of the system are in degrees (ignored for the plane kinds).
    // False, changing nothing, for an unknown kind or a zone out of range.
    bool init(const CoordinateSystem &system, bool degrees, bool from_grs80);

    latlon grs2grs(const latlon &v) const;
    latlon grsdeg2grs(const latlon &v) const;
    latlon grs2grsdeg(const latlon &v) const;
    latlon bsl2grs(const latlon &v) const;
    latlon grs2bsl(const latlon &v) const;
    latlon bsldeg2grs(const latlon &v) const;
    latlon grs2bsldeg(const latlon &v) const;
    latlon grs_xy2bl(const latlon &v) const;
    latlon grs_bl2xy(const latlon &v) const;
    latlon bsl_xy2bl(const latlon &v) const;
    latlon bsl_bl2xy(const latlon &v) const;

private:
    function m_function;
    CTransverseMercator m_projection; // set for the plane kinds only
};

// The system's coordinates to GRS80 radians; degrees says that geographic input is in degrees.
class CCSToGRSConverter : public CCSConverter
{
public:
    CCSToGRSConverter() = default;
    CCSToGRSConverter(const CoordinateSystem &system, bool degrees) : CCSConverter(system, degrees, false) {}
    bool init(const CoordinateSystem &system, bool degrees) { return CCSConverter::init(system, degrees, false); }
};

// GRS80 radians to the system; degrees says that geographic output is in degrees.
class CCSFromGRSConverter : public CCSConverter
{
public:
    CCSFromGRSConverter() = default;
    CCSFromGRSConverter(const CoordinateSystem &system, bool degrees) : CCSConverter(system, degrees, true) {}
    bool init(const CoordinateSystem &system, bool degrees) { return CCSConverter::init(system, degrees, true); }
};

} // namespace ORVA
