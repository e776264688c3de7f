// The transverse Mercator formulas as they stood before the conversions were made faster: the
// meridian arc with one sine call per term, recomputed at the origin for every point, and the
// footpoint latitude by Halley's method from the origin latitude. The fast forms must agree with
// these, not with their own earlier output.
#pragma once

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/values.h>

#include <cmath>

namespace tm_reference
{
// Converts between latitude/longitude in radians and plane coordinates by power series, as the
// yardstick for the library's own conversions. Both directions rest on arc, the distance along the
// meridian from the equator: forward subtracts the origin's arc from the point's, and inverse has
// footpoint find the latitude whose arc matches the northing, then corrects it for the easting.
// The functions keep no state and check no input.
inline double arc(const ORVA::CSpheroid &sp, double lat)
{
    double s = sp.arc_coefficient(0) * lat;
    for (int j = 1; j <= 8; ++j)
        s += sp.arc_coefficient(j) * std::sin(2.0 * j * lat);
    return s;
}

// Solves arc (phi) = s0 + a, where a is the unscaled distance north of the origin, negative to the
// south. The slope of the arc is sp.a() (1 - e2) / w^3; multiplying Halley's fraction through by
// w^6 / (sp.a() (1 - e2)) leaves w^3 above and a single w below.
inline double footpoint(const ORVA::CSpheroid &sp, double origin_latitude, double a)
{
    const double s0 = arc(sp, origin_latitude);
    const double two_a_one_minus_e2 = 2.0 * sp.a() * sp.one_minus_e2();
    double phi = origin_latitude;
    double next = phi;
    for (int step = 0; step < 32; ++step)
    {
        const double r = arc(sp, phi) - s0 - a;
        const double s = std::sin(phi), c = std::cos(phi);
        const double w = std::sqrt(1.0 - sp.e2() * s * s);
        next = phi - 2.0 * r * w * w * w / (two_a_one_minus_e2 - 3.0 * sp.e2() * r * s * c * w);
        // The check comes before phi is replaced, and next is returned, so the last correction is
        // kept. The limit is about 0.6 mm along the meridian; convergence is cubic, so the error
        // left after that step is far smaller.
        if (std::fabs(next - phi) < 9.696273622190721e-11)
            break;
        phi = next;
    }
    return next;
}

// Plane point (easting, northing) of p, with the scale factor and false origin applied.
inline ORVA::point_2<double> forward(const ORVA::CSpheroid &sp, const ORVA::latlon &origin, double k0,
                                     ORVA::point_2<double> offset, const ORVA::latlon &p)
{
    const double phi = p.latitude;
    // The difference is not wrapped, so both longitudes must lie on the same turn: 179 against
    // -179 degrees counts as 358, not 2.
    const double dl = p.longitude - origin.longitude;
    const double t = std::tan(phi), c = std::cos(phi);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double n2 = sp.ep2() * c * c, n4 = n2 * n2;
    const double n = sp.a() / std::sqrt(1.0 - sp.e2() * std::sin(phi) * std::sin(phi));
    const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;
    const double l2 = dl * dl, l3 = l2 * dl, l4 = l2 * l2, l5 = l4 * dl, l6 = l4 * l2, l7 = l6 * dl,
                 l8 = l4 * l4;
    // At the origin dl is 0 and the two arcs cancel, so the result is exactly the offset.
    const double y = arc(sp, phi) - arc(sp, origin.latitude) + n * c2 * t * l2 / 2.0 +
                     n * c4 * t * (5.0 - t2 + 9.0 * n2 + 4.0 * n4) * l4 / 24.0 -
                     n * c6 * t * (-61.0 + 58.0 * t2 - t4 - 270.0 * n2 + 330.0 * t2 * n2) * l6 / 720.0 -
                     n * c8 * t * (-1385.0 + 3111.0 * t2 - 543.0 * t4 + t6) * l8 / 40320.0;
    const double x = n * c * dl - n * c3 * (-1.0 + t2 - n2) * l3 / 6.0 -
                     n * c5 * (-5.0 + 18.0 * t2 - t4 - 14.0 * n2 + 58.0 * t2 * n2) * l5 / 120.0 -
                     n * c7 * (-61.0 + 479.0 * t2 - 179.0 * t4 + t6) * l7 / 5040.0;
    return ORVA::point_2<double>{k0 * x + offset.x, k0 * y + offset.y};
}

inline ORVA::latlon inverse(const ORVA::CSpheroid &sp, const ORVA::latlon &origin, double k0,
                            ORVA::point_2<double> offset, const ORVA::point_2<double> &xy)
{
    // The offset comes off before the scale factor is divided out, the reverse of the order in
    // forward. Despite its letter, y1 is the easting from the central meridian.
    const double y1 = (xy.x - offset.x) / k0;
    const double phi1 = footpoint(sp, origin.latitude, (xy.y - offset.y) / k0);
    const double t = std::tan(phi1), c = std::cos(phi1);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double n2 = sp.ep2() * c * c, n4 = n2 * n2;
    const double n = sp.a() / std::sqrt(1.0 - sp.e2() * std::sin(phi1) * std::sin(phi1));
    const double y2 = y1 * y1, y3 = y2 * y1, y4 = y2 * y2, y5 = y4 * y1, y6 = y4 * y2, y7 = y6 * y1,
                 y8 = y4 * y4;
    const double nn2 = n * n, nn3 = nn2 * n, nn4 = nn2 * nn2, nn5 = nn4 * n, nn6 = nn4 * nn2, nn7 = nn6 * n,
                 nn8 = nn4 * nn4;
    ORVA::latlon p;
    p.latitude =
        phi1 - t * (1.0 + n2) * y2 / (2.0 * nn2) +
        t * (5.0 + 3.0 * t2 + 6.0 * n2 - 6.0 * t2 * n2 - 3.0 * n4 - 9.0 * t2 * n4) * y4 / (24.0 * nn4) -
        t * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * n2 - 162.0 * t2 * n2 - 45.0 * t4 * n2) * y6 /
            (720.0 * nn6) +
        t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * y8 / (40320.0 * nn8);
    // Every term after the origin's longitude divides by c, the cosine of the footpoint latitude,
    // so the footpoint has to stay off the poles.
    p.longitude = origin.longitude + y1 / (n * c) - (1.0 + 2.0 * t2 + n2) * y3 / (6.0 * nn3 * c) +
                  (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * n2 + 8.0 * t2 * n2) * y5 / (120.0 * nn5 * c) -
                  (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * y7 / (5040.0 * nn7 * c);
    return p;
}
} // namespace tm_reference
