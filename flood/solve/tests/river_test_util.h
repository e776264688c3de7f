// Helpers of the river tests: positions in degrees, meridian river lines, cross sections that run
// west to east across them, and profile points.
#pragma once

#include <pvx/transverse_line.h>

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/lines.h>

#include <initializer_list>

namespace pvx_test
{
constexpr double kRadiansPerDegree = 0.017453292519943295;

inline ORVA::latlon degrees(double latitude, double longitude)
{
    return ORVA::latlon(latitude * kRadiansPerDegree, longitude * kRadiansPerDegree);
}

// A line along the meridian through the latitudes, northward when they grow.
inline ORVA::latlon_line_t meridian(double longitude, std::initializer_list<double> latitudes)
{
    ORVA::latlon_line_t line;
    for (double latitude : latitudes)
        line.push_back(degrees(latitude, longitude));
    return line;
}

// A section at the distance value along the parallel of the latitude, from west (its left end) to
// east.
inline CPvxTransverseLinePtr section(double distance, double latitude, double west = 138.99,
                                     double east = 139.03)
{
    CPvxTransverseLineInfo info;
    info.id = L"s";
    info.distance = distance;
    info.left = degrees(latitude, west);
    info.right = degrees(latitude, east);
    return CPvxTransverseLinePtr(new CPvxTransverseLine(info));
}

inline CPvxProfilePoint profile_point(double x, double y, int32_t type = 0, float roughness = 0.03f)
{
    CPvxProfilePoint point;
    point.x = x;
    point.y = y;
    point.type = type;
    point.roughness = roughness;
    return point;
}

// The geodetic length along the line from its first point to the position.
inline double length_to(const ORVA::latlon_line_t &line, const ORVA::latlon_position &position)
{
    return ORVA::CSpheroid::GRS80().GeodeticDistance(line, position, false);
}
} // namespace pvx_test
