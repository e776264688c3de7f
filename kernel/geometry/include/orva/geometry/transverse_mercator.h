// Gauss-Krüger transverse Mercator: an ellipsoid, an origin, a scale factor and a false
// easting/northing, with power series to the eighth order. The derived classes fix the parameters of
// the zone systems in use (UTM, the 19 Japan plane rectangular zones on JGD2000 and on the Tokyo
// datum); the namespaces UTM, JGD and TKY offer the same by zone number.
//
// Plane points are metres, x the easting and y the northing; positions are radians, latitude first.
// A projection refers to its ellipsoid without copying it (except CTmGeneric), so the ellipsoid must
// outlive it. All projection calls are const and keep no state.
#pragma once

#include "orva/geometry/ellipsoid.h"
#include "orva/geometry/lines.h"
#include "orva/geometry/values.h"

#include <limits>
#include <type_traits>
#include <vector>

namespace ORVA
{

class CTmGeneric;

class CTransverseMercator
{
public:
    constexpr CTransverseMercator()
        : m_spheroid(nullptr), m_origin(0, 0), m_scale_factor(0), m_offset{0, 0}, m_origin_arc(unknown_arc())
    {
    }
    constexpr CTransverseMercator(const CSpheroid &spheroid, const latlon &origin, double scale_factor,
                                  const point_2<double> &offset)
        : m_spheroid(&spheroid), m_origin(origin), m_scale_factor(scale_factor), m_offset(offset),
          m_origin_arc(arc_of(spheroid, origin.latitude))
    {
    }
    CTransverseMercator(const CTransverseMercator &) = default;
    CTransverseMercator &operator=(const CTransverseMercator &) = default;
    // A plain copy of a CTmGeneric would point into the source's own ellipsoid.
    CTransverseMercator(const CTmGeneric &) = delete;
    CTransverseMercator &operator=(const CTmGeneric &) = delete;

    void Init(const CSpheroid &spheroid, const latlon &origin, double scale_factor,
              const point_2<double> &offset)
    {
        *this = CTransverseMercator(spheroid, origin, scale_factor, offset);
    }
    void SetOrigin(const latlon &origin)
    {
        m_origin = origin;
        m_origin_arc = m_spheroid ? arc_of(*m_spheroid, origin.latitude) : unknown_arc();
    }
    void SetOffset(const point_2<double> &offset) { m_offset = offset; }
    void SetFalseEasting(double x) { m_offset.x = x; }
    void SetFalseNorthing(double y) { m_offset.y = y; }

    const CSpheroid &Spheroid() const { return *m_spheroid; }
    const latlon &Origin() const { return m_origin; }
    const point_2<double> &Offset() const { return m_offset; }
    double ScaleFactor() const { return m_scale_factor; }

    explicit operator bool() const { return m_spheroid != nullptr; }
    bool operator==(const CTransverseMercator &o) const;
    bool operator!=(const CTransverseMercator &o) const { return !(*this == o); }
    void Clear() { *this = CTransverseMercator(); }

    // Forward; the convergence pointer may be null.
    void bl2xy(const latlon &position, point_2<double> &xy, double *convergence = nullptr) const;
    point_2<double> bl2xy(const latlon &position) const;
    void bl2xy(const latlon &origin, const latlon &position, point_2<double> &xy, double *convergence) const;
    void bl2xy(const latlon_line_t &line, std::vector<point_2<double>> &xy) const;
    // A whole line about another origin of the same projection (the zone systems' free functions).
    void bl2xy(const latlon &origin, const latlon_line_t &line, std::vector<point_2<double>> &xy) const;

    // Inverse.
    void xy2bl(const point_2<double> &xy, latlon &position, double *convergence = nullptr) const;
    latlon xy2bl(const point_2<double> &xy) const;
    void xy2bl(const latlon &origin, const point_2<double> &xy, latlon &position, double *convergence) const;
    void xy2bl(const std::vector<point_2<double>> &xy, latlon_line_t &line) const;
    void xy2bl(const latlon &origin, const std::vector<point_2<double>> &xy, latlon_line_t &line) const;
    // Points of one northing y at eastings x[0..count): the footpoint latitude, which depends on y
    // alone, is found once for all of them; each position equals xy2bl's of (x[k], y) bit for bit.
    void xy2bl_row(double y, const double *x, size_t count, latlon *positions) const;
    // The rectangle's corners: (min x, min y), (max x, min y), (max x, max y), (min x, max y).
    void xy2bl(const rect_2<double> &rect, latlon *corners) const;
    void xy2bl(const rect_2<double> &rect, latlon_line_t &line) const;

    // Point scale factor at a plane point; the second argument is the point's latitude.
    double CalcScaleFactor(const point_2<double> &xy, angle_2<double> latitude) const;
    double CalcScaleFactor(const point_2<double> &xy, const latlon &position) const
    {
        return CalcScaleFactor(xy, angle_2<double>{position.latitude});
    }
    double CalcMaxScaleFactor(const std::vector<point_2<double>> &xy, const latlon_line_t &positions) const;

    // Whether the rectangle can be shown in this projection; corners receives the corner positions
    // converted so far.
    bool CheckValid(const rect_2<double> &rect, latlon *corners) const;

    // Densifies a straight plane segment into positions at most 20 km apart.
    void split(latlon_line_t &line, const point_2<double> &start, const point_2<double> &end,
               bool include_start) const;
    latlon_line_t split(const point_2<double> &start, const point_2<double> &end) const;
    // The rectangle's outline as a ring from corner 0 to corner 3, not repeating its first point.
    latlon_line_t split(const rect_2<double> &rect) const;

protected:
    const CSpheroid *m_spheroid;
    latlon m_origin;
    double m_scale_factor;
    point_2<double> m_offset;
    // The meridian arc at the origin's latitude, which every point of the zone needs; NaN where it
    // is not known yet (a projection made at compile time away from the equator).
    double m_origin_arc;

private:
    static constexpr double unknown_arc() { return std::numeric_limits<double>::quiet_NaN(); }
    static constexpr double arc_of(const CSpheroid &spheroid, double latitude)
    {
        if (std::is_constant_evaluated())
            return latitude == 0 ? 0.0 : unknown_arc();
        return spheroid.calc_S(latitude);
    }
    double origin_arc(const latlon &origin) const
    {
        return origin.latitude == m_origin.latitude && m_origin_arc == m_origin_arc
                   ? m_origin_arc
                   : m_spheroid->calc_S(origin.latitude);
    }
    void forward(const latlon &origin, double origin_arc, const latlon &position, point_2<double> &xy,
                 double *convergence) const;
    void inverse(const latlon &origin, double origin_arc, const point_2<double> &xy, latlon &position,
                 double *convergence) const;
    // The inverse's two halves: the footpoint latitude of a northing, with its sine and cosine,
    // and the series in the easting about it.
    struct footpoint
    {
        double phi1, s, c;
    };
    footpoint inverse_footpoint(const latlon &origin, double origin_arc, double y) const;
    void inverse_series(const latlon &origin, const footpoint &foot, double x, latlon &position,
                        double *convergence) const;
};

class CTmUTM : public CTransverseMercator
{
public:
    CTmUTM() = default;
    CTmUTM(unsigned zone, bool southern);
    CTmUTM(const latlon &origin, bool southern) { Init(origin, southern); }

    // False for a zone outside 1-60, leaving the object unchanged.
    bool Init(unsigned zone, bool southern);
    // The origin is used as given, not snapped to a zone.
    void Init(const latlon &origin, bool southern);

    static unsigned NearestZone(const latlon &position);
    static latlon NearestOrigin(const latlon &position);
    static latlon GetOrigin(unsigned zone);
    static bool GetOrigin(unsigned zone, latlon &origin);
};

class CTmJPRCS : public CTransverseMercator
{
public:
    CTmJPRCS() = default;
    CTmJPRCS(const CSpheroid &spheroid, unsigned zone) { Init(spheroid, zone); }
    CTmJPRCS(const CSpheroid &spheroid, const latlon &origin) { Init(spheroid, origin); }

    bool Init(const CSpheroid &spheroid, unsigned zone);
    void Init(const CSpheroid &spheroid, const latlon &origin);

    static latlon GetOrigin(unsigned zone);
    static bool GetOrigin(unsigned zone, latlon &origin);
};

class CTmJGD : public CTmJPRCS
{
public:
    CTmJGD() = default;
    explicit CTmJGD(unsigned zone) : CTmJPRCS(CSpheroid::GRS80(), zone) {}
    explicit CTmJGD(const latlon &origin) : CTmJPRCS(CSpheroid::GRS80(), origin) {}

    bool Init(unsigned zone) { return CTmJPRCS::Init(CSpheroid::GRS80(), zone); }
    void Init(const latlon &origin) { CTmJPRCS::Init(CSpheroid::GRS80(), origin); }

    static latlon ToTKY(const latlon &jgd) { return CSpheroid::grs2bsl(jgd); }
    static void ToTKY(const latlon &jgd, latlon &tokyo) { CSpheroid::grs2bsl(jgd, tokyo); }
};

class CTmTKY : public CTmJPRCS
{
public:
    CTmTKY() = default;
    explicit CTmTKY(unsigned zone) : CTmJPRCS(CSpheroid::Bessel(), zone) {}
    explicit CTmTKY(const latlon &origin) : CTmJPRCS(CSpheroid::Bessel(), origin) {}

    bool Init(unsigned zone) { return CTmJPRCS::Init(CSpheroid::Bessel(), zone); }
    void Init(const latlon &origin) { CTmJPRCS::Init(CSpheroid::Bessel(), origin); }

    static latlon ToJGD(const latlon &tokyo) { return CSpheroid::bsl2grs(tokyo); }
    static void ToJGD(const latlon &tokyo, latlon &jgd) { CSpheroid::bsl2grs(tokyo, jgd); }
};

// A projection that carries its own ellipsoid; copies point to their own member.
class CTmGeneric : public CTransverseMercator
{
public:
    CTmGeneric() = default;
    CTmGeneric(const CSpheroid &spheroid, const latlon &origin, double scale_factor,
               const point_2<double> &offset)
        : m_own(spheroid)
    {
        CTransverseMercator::Init(m_own, origin, scale_factor, offset);
    }
    CTmGeneric(const CTmGeneric &o) : CTransverseMercator() { *this = o; }
    CTmGeneric &operator=(const CTmGeneric &o);

private:
    CSpheroid m_own;
};

// The zone systems as free functions over one projection each; the zone's origin travels with the
// call, so any thread may call them.
// UTM on GRS80 (k0 0.9996, false easting 500000); southern northings come out negative here.
namespace UTM
{
bool origin(unsigned zone, latlon &origin);
bool bl2xy(unsigned zone, const latlon &position, point_2<double> &xy);
bool xy2bl(unsigned zone, const point_2<double> &xy, latlon &position);
bool bl2xy(unsigned zone, const latlon_line_t &line, std::vector<point_2<double>> &xy);
bool xy2bl(unsigned zone, const std::vector<point_2<double>> &xy, latlon_line_t &line);
void _bl2xy(const latlon &origin, const latlon &position, point_2<double> &xy);
void _xy2bl(const latlon &origin, const point_2<double> &xy, latlon &position);
void bl2xy(const latlon &origin, const latlon_line_t &line, std::vector<point_2<double>> &xy);
void xy2bl(const latlon &origin, const std::vector<point_2<double>> &xy, latlon_line_t &line);
double calc_scale_factor(const latlon &position, const point_2<double> &xy);
double calc_max_scale_factor(const std::vector<point_2<double>> &xy, const latlon_line_t &positions);
} // namespace UTM

// The Japan plane zones 1-19 on GRS80 (JGD2000).
namespace JGD
{
bool origin(unsigned zone, latlon &origin);
bool bl2xy(unsigned zone, const latlon &position, point_2<double> &xy);
bool xy2bl(unsigned zone, const point_2<double> &xy, latlon &position);
bool bl2xy(unsigned zone, const latlon_line_t &line, std::vector<point_2<double>> &xy);
bool xy2bl(unsigned zone, const std::vector<point_2<double>> &xy, latlon_line_t &line);
void _bl2xy(const latlon &origin, const latlon &position, point_2<double> &xy);
void _xy2bl(const latlon &origin, const point_2<double> &xy, latlon &position);
void bl2xy(const latlon &origin, const latlon_line_t &line, std::vector<point_2<double>> &xy);
void xy2bl(const latlon &origin, const std::vector<point_2<double>> &xy, latlon_line_t &line);
double calc_scale_factor(const latlon &position, const point_2<double> &xy);
double calc_max_scale_factor(const std::vector<point_2<double>> &xy, const latlon_line_t &positions);
latlon _to_tky(const latlon &jgd);
} // namespace JGD

// The Japan plane zones 1-19 on Bessel (Tokyo datum).
namespace TKY
{
bool origin(unsigned zone, latlon &origin);
bool bl2xy(unsigned zone, const latlon &position, point_2<double> &xy);
bool xy2bl(unsigned zone, const point_2<double> &xy, latlon &position);
bool bl2xy(unsigned zone, const latlon_line_t &line, std::vector<point_2<double>> &xy);
bool xy2bl(unsigned zone, const std::vector<point_2<double>> &xy, latlon_line_t &line);
void _bl2xy(const latlon &origin, const latlon &position, point_2<double> &xy);
void _xy2bl(const latlon &origin, const point_2<double> &xy, latlon &position);
void bl2xy(const latlon &origin, const latlon_line_t &line, std::vector<point_2<double>> &xy);
void xy2bl(const latlon &origin, const std::vector<point_2<double>> &xy, latlon_line_t &line);
double calc_scale_factor(const latlon &position, const point_2<double> &xy);
double calc_max_scale_factor(const std::vector<point_2<double>> &xy, const latlon_line_t &positions);
latlon _to_jgd(const latlon &tokyo);
} // namespace TKY

} // namespace ORVA
