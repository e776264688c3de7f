// Map projections of the whole sphere onto a plane rectangle, behind one small abstract base. The
// projections are spherical (the unit sphere scaled to the plane), keep nothing but their
// constants and are plain values, copied member by member. Formulas after Snyder, "Map
// Projections: A Working Manual" (USGS Professional Paper 1395, 1987).
//
// Positions are latlon in radians; plane points have x to the east and y to the north; w and h are
// the half width and half height of the plane given to a constructor. Every call is const, so any
// thread may use a projection; none allocates. Failures are reported by the boolean result only.
#pragma once

#include "orva/geometry/values.h"

namespace ORVA
{

class proj_map
{
public:
    // Forward projection; false when the position cannot be projected (the point is then
    // unspecified).
    virtual bool bl2xy(const latlon &position, point_2<double> &xy) const = 0;
    // Inverse; false when the point lies outside the projected world (the position may then be
    // partly written).
    virtual bool xy2bl(const point_2<double> &xy, latlon &position) const = 0;
    // Whether the straight map segment between the two positions jumps across the map's cut.
    virtual bool is_interrupted(const latlon &a, const latlon &b) const = 0;
    // The plane height that suits a plane width for this projection.
    virtual double calc_height(double width) const = 0;

    const rect_2<double> &bounds() const { return m_bounds; }

    // The angle wrapped into [-pi, pi]; both ends and everything between are left as they are.
    static angle_2<double> adjust_lambda(angle_2<double> angle);

protected:
    proj_map(double w, double h) : m_bounds{-w, -h, w, h} {}
    explicit proj_map(const rect_2<double> &bounds) : m_bounds(bounds) {}
    proj_map(const proj_map &) = default;
    proj_map &operator=(const proj_map &) = default;
    // Projections are held by value as their own type, never deleted through the base.
    ~proj_map() = default;

    // The cut test: the segment runs eastward from the smaller to the larger longitude and is
    // interrupted when that run meets the meridian opposite lon0.
    static bool is_lambda_interrupted(const latlon &a, const latlon &b, angle_2<double> lon0);

    rect_2<double> m_bounds; // left, bottom, right, top
};

// Plate carree.
class proj_latlon : public proj_map
{
public:
    proj_latlon(double w, double h, angle_2<double> lon0) : proj_map(w, h), m_lon0(lon0.value) {}
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_lon0;
};

// Mercator, scaled by the half width so that the map stays conformal whatever its height.
class proj_mercator : public proj_map
{
public:
    proj_mercator(double w, double h, angle_2<double> lon0) : proj_map(w, h), m_lon0(lon0.value) {}
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

protected:
    double m_lon0;
};

// Miller cylindrical: Mercator of 0.8 lat, stretched by 1.25.
class proj_miller : public proj_mercator
{
public:
    proj_miller(double w, double h, angle_2<double> lon0) : proj_mercator(w, h, lon0) {}
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    double calc_height(double width) const override;
};

// Azimuthal equidistant about (lat0, lon0). extent is the largest angular distance from the
// centre that the inverse accepts.
class proj_azeq : public proj_map
{
public:
    proj_azeq(double w, double h, angle_2<double> lat0, angle_2<double> lon0, double extent);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

    // allow_antipode: the antipode of the centre, which has no direction, goes to the centre of
    // the plane instead of failing. The extent is not tested here.
    bool bl2xy(const latlon &position, point_2<double> &xy, bool allow_antipode) const;
    // clamp: a point beyond the extent gives the position at the extent in the same direction
    // instead of failing.
    bool xy2bl(const point_2<double> &xy, latlon &position, bool clamp) const;

protected:
    double m_k;
    double m_sin_lat0;
    double m_cos_lat0;
    double m_lon0;
    double m_lat0;
    double m_extent;
};

// Aitoff: the equatorial azimuthal equidistant of half the longitude, doubled in x.
class proj_aitoff : public proj_azeq
{
public:
    proj_aitoff(double w, double h, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    // The longitude is not wrapped again: for lon0 other than 0 it can lie outside [-pi, pi].
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;
};

// Wagner IX (Aitoff-Wagner).
class proj_wagner_ix : public proj_azeq
{
public:
    proj_wagner_ix(double w, double h, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    // The longitude is not wrapped.
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;
};

// Lambert azimuthal equal-area about (lat0, lon0).
class proj_lambert_azea : public proj_map
{
public:
    proj_lambert_azea(double w, double h, angle_2<double> lat0, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_k;
    double m_sin_lat0;
    double m_cos_lat0;
    double m_lon0;
    double m_lat0;
};

// Lambert conformal conic with standard parallels lat1 and lat2 and origin (lat0, lon0).
class proj_lambert_conic : public proj_map
{
public:
    proj_lambert_conic(double w, double h, angle_2<double> lat1, angle_2<double> lat2, angle_2<double> lat0,
                       angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_k;
    double m_F;
    double m_n;
    double m_rho0;
    double m_lat0;
    double m_lon0; // wrapped
    double m_lat1;
    double m_lat2;
};

// Hammer (Hammer-Aitoff).
class proj_hammer : public proj_map
{
public:
    proj_hammer(double w, double h, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    // The longitude is not wrapped.
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_k;
    double m_lon0;
};

// Mollweide. The second form takes the radius and sets the bounds to the ellipse's box.
class proj_mollweide : public proj_map
{
public:
    proj_mollweide(double w, double h, angle_2<double> lon0);
    proj_mollweide(double R, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_R;
    double m_lon0;
};

// Sinusoidal. The second form takes the radius and sets the bounds to (-pi R, -pi R/2, pi R,
// pi R/2).
class proj_sinusoidal : public proj_map
{
public:
    proj_sinusoidal(double w, double h, angle_2<double> lon0);
    proj_sinusoidal(double R, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

    double R() const { return m_R; }

private:
    double m_R;
    double m_lon0;
};

// Eckert IV; the poles themselves cannot be projected.
class proj_eckert_iv : public proj_map
{
public:
    proj_eckert_iv(double w, double h, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_R;
    double m_lon0;
};

// Eckert VI.
class proj_eckert_vi : public proj_map
{
public:
    proj_eckert_vi(double w, double h, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_R;
    double m_lon0;
};

// Bonne with standard parallel lat1 (north of the equator).
class proj_bonne : public proj_map
{
public:
    proj_bonne(double w, double h, angle_2<double> lat1, angle_2<double> lon0);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

private:
    double m_lat1;
    double m_cot_lat1;
    double m_R;
    double m_lon0;
};

// Goode's interrupted homolosine: sinusoidal lobes between the latitudes +-40.7366111 degrees,
// Mollweide lobes beyond, twelve regions in all, each about its own central meridian.
class proj_goode : public proj_map
{
public:
    proj_goode(double w, double h);
    bool bl2xy(const latlon &position, point_2<double> &xy) const override;
    bool xy2bl(const point_2<double> &xy, latlon &position) const override;
    // True between two regions, also across the boundary latitude within one lobe.
    bool is_interrupted(const latlon &a, const latlon &b) const override;
    double calc_height(double width) const override;

    // The region 0-11 of a position.
    static int detect_region(const latlon &position);
    // Whether the position's longitude lies outside the region's range.
    static bool check_interrupted(const latlon &position, int region);

private:
    proj_sinusoidal m_sinusoidal;
    proj_mollweide m_mollweide;
};

} // namespace ORVA
