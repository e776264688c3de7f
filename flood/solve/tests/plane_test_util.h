// A plane system for the geometry tests whose plane coordinates are the position's own numbers
// (x the longitude, y the latitude), so that every expected value can be worked out by hand.
#pragma once

#include <pvx/projection.h>

#include <orva/geometry/lines.h>

#include <initializer_list>

namespace pvx_test
{
class IdentityProjection : public Projection::IProjection
{
public:
    Projection::PlanePoint ToPlane(const ORVA::latlon &p) const override { return {p.longitude, p.latitude}; }
    ORVA::latlon ToLatLon(const Projection::PlanePoint &p) const override { return ORVA::latlon(p.y, p.x); }
    ORVA::latlon Origin() const override { return ORVA::latlon(0, 0); }
    int Kind() const override { return 1; }
    Projection::PlanePoint CellSize(double x, double y) const override { return {x, y}; }
    bool IsValid() const override { return true; }
    void AppendSegment(ORVA::latlon_line_t &list, const Projection::PlanePoint &p, const Projection::PlanePoint &q,
                       bool includeFirst) const override
    {
        if (includeFirst)
            list.push_back(ToLatLon(p));
        list.push_back(ToLatLon(q));
    }
};

// A latitude/longitude line of plane points (x, y).
inline ORVA::latlon_line_t line_of(std::initializer_list<Projection::PlanePoint> points)
{
    ORVA::latlon_line_t line;
    for (const Projection::PlanePoint &p : points)
        line.push_back(ORVA::latlon(p.y, p.x));
    return line;
}
} // namespace pvx_test
