// Reference ellipsoids: the defining parameters, every derived constant the projection formulas
// need and the precomputed meridian-arc series. Two process-wide instances exist, GRS80 (JGD2000 and
// UTM) and Bessel 1841 (Tokyo datum); both are read-only, so any thread may use them.
//
// Angles are radians, latitude first; lengths metres, areas square metres.
#pragma once

#include "orva/geometry/lines.h"
#include "orva/geometry/values.h"

#include <cstddef>

namespace ORVA
{

class CSpheroid
{
public:
    // All zero: not a usable ellipsoid.
    constexpr CSpheroid()
        : m_a(0), m_b(0), m_c(0), m_f(0), m_inverse_flattening(0), m_e(0), m_ep(0), m_e2(0), m_ep2(0),
          m_one_minus_e2(0), m_arc{}, m_foot{}
    {
    }
    explicit CSpheroid(double semi_major_axis, double inverse_flattening)
    {
        Init(semi_major_axis, inverse_flattening);
    }

    void Init(double semi_major_axis, double inverse_flattening);

    explicit operator bool() const { return m_inverse_flattening > 0; }
    // Only the two defining numbers are compared; everything else derives from them.
    bool operator==(const CSpheroid &o) const
    {
        return m_a == o.m_a && m_inverse_flattening == o.m_inverse_flattening;
    }
    bool operator!=(const CSpheroid &o) const { return !(*this == o); }

    double a() const { return m_a; }
    double b() const { return m_b; }
    double c() const { return m_c; }
    double f() const { return m_f; }
    double inverse_flattening() const { return m_inverse_flattening; }
    double e() const { return m_e; }
    double ep() const { return m_ep; }
    double e2() const { return m_e2; }
    double ep2() const { return m_ep2; }
    double one_minus_e2() const { return m_one_minus_e2; }
    // The meridian-arc coefficients A..I (0..8), with k, the sign and 1/(2j) folded in.
    double arc_coefficient(size_t j) const { return m_arc[j]; }

    double calc_W2(double lat) const;
    double calc_W(double lat) const;
    double calc_V2(double lat) const;
    double calc_V(double lat) const;
    double calc_M(double lat) const;
    double calc_N(double lat) const;
    double calc_R(double lat) const;
    // Meridian arc length from the equator.
    double calc_S(double lat) const;
    // The same arc from the latitude's sine and cosine, taken together by the caller. The terms are
    // added in the order of the series, largest first.
    double calc_S(double lat, double sin_lat, double cos_lat) const
    {
        double sines[8];
        even_multiple_sines(sin_lat, cos_lat, sines);
        double s = m_arc[0] * lat;
#pragma GCC unroll 8
        for (int j = 1; j <= 8; ++j)
            s += m_arc[j] * sines[j - 1];
        return s;
    }
    // sin (2 j x) for j = 1..8 from sin x and cos x, by double-angle and sum formulas in a few short
    // steps rather than one long recurrence.
    static void even_multiple_sines(double sin_x, double cos_x, double sines[8])
    {
        const double s2 = 2.0 * sin_x * cos_x, c2 = (cos_x - sin_x) * (cos_x + sin_x);
        const double s4 = 2.0 * s2 * c2, c4 = 1.0 - 2.0 * s2 * s2;
        const double s6 = s4 * c2 + c4 * s2, c6 = c4 * c2 - s4 * s2;
        const double s8 = 2.0 * s4 * c4, c8 = 1.0 - 2.0 * s4 * s4;
        const double s12 = 2.0 * s6 * c6, c12 = 1.0 - 2.0 * s6 * s6;
        sines[0] = s2;
        sines[1] = s4;
        sines[2] = s6;
        sines[3] = s8;
        sines[4] = s8 * c2 + c8 * s2;
        sines[5] = s12;
        sines[6] = s12 * c2 + c12 * s2;
        sines[7] = 2.0 * s8 * c8;
    }
    // Coefficients of the latitude series in the rectifying latitude (the arc over the first arc
    // coefficient), 1..5: a first guess of the latitude of an arc, good to about 1e-16.
    double footpoint_coefficient(size_t j) const
    {
        return m_foot[j - 1];
    }

    void bla2xyz(const latlonalt &position, point_3<double> &xyz) const;
    void xyz2bla(const point_3<double> &xyz, latlonalt &position) const;

    // The geodesic (shortest path on the ellipsoid) between two positions, good to well below a
    // millimetre at any distance, antipodes included.
    double GeodeticDistance(const latlon &p1, const latlon &p2) const;
    double GeodeticDistance(const latlon *points, size_t count) const;
    double GeodeticDistance(const latlon_line_t &line) const;
    double GeodeticDistance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b,
                            bool closed) const;
    double GeodeticDistance(const latlon_line_t &line, const latlon_position &pos, bool closed) const;

    // Area on the ellipsoid of the ring whose edges are geodesics, whichever way it winds, across the
    // 180-degree meridian and around a pole alike. The flag (when asked for) tells whether the ring
    // reaches beyond where a transverse Mercator plane at the centre of its bounds keeps its scale
    // within 0.02%: the size at which the tools call an area approximate.
    double GeodeticArea(const latlon_line_t &ring, bool *imprecise) const;

    // Spherical initial azimuth from north through east; the ellipsoid is not used.
    double CalcAzimuthSimple(const latlon &p1, const latlon &p2) const;

    static constexpr const CSpheroid &GRS80()
    {
        return m_GRS80;
    }
    static constexpr const CSpheroid &Bessel()
    {
        return m_Bessel;
    }

    // Approximate shift between the Tokyo datum and JGD2000; the two are not exact inverses.
    static latlon bsl2grs(const latlon &tokyo);
    static void bsl2grs(const latlon &tokyo, latlon &jgd);
    static latlon grs2bsl(const latlon &jgd);
    static void grs2bsl(const latlon &jgd, latlon &tokyo);

private:
    double m_a;
    double m_b;
    double m_c;
    double m_f;
    double m_inverse_flattening;
    double m_e;
    double m_ep;
    double m_e2;
    double m_ep2;
    double m_one_minus_e2;
    double m_arc[9];
    double m_foot[5];

    static const CSpheroid m_GRS80;
    static const CSpheroid m_Bessel;
};

namespace GRS80
{
void bla2xyz(const latlonalt &position, point_3<double> &xyz);
void xyz2bla(const point_3<double> &xyz, latlonalt &position);
double geodetic_distance(const latlon &p1, const latlon &p2);
double geodetic_distance(const latlon *points, size_t count);
double geodetic_distance(const latlon_line_t &line);
double geodetic_distance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b,
                         bool closed);
double geodetic_area(const latlon_line_t &ring, bool *imprecise);
} // namespace GRS80

namespace BESSEL
{
void bla2xyz(const latlonalt &position, point_3<double> &xyz);
void xyz2bla(const point_3<double> &xyz, latlonalt &position);
double geodetic_distance(const latlon &p1, const latlon &p2);
double geodetic_distance(const latlon *points, size_t count);
double geodetic_distance(const latlon_line_t &line);
double geodetic_distance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b,
                         bool closed);
} // namespace BESSEL

} // namespace ORVA
