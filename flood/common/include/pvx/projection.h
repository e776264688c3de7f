// The plane of a calculation: every conversion between the project's latitude and longitude and
// the flat plane in metres that the mesh lies on. A run uses one of two systems: a UTM zone on
// GRS80, or a local latitude/longitude plane whose metre scales are measured once at its origin.
// pvxsolve owns its system through the interface for the whole run; pvxexport keeps one in place
// inside its records and copies it with its data, so both classes are plain copyable values.
//
// Positions are radians, latitude first; plane points are (x, y) doubles in metres (a
// latitude/longitude plane reaches about 1.2e7 m in x, beyond what a float holds to a metre).
// All operations are const and keep no state, so any thread may call them.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/values.h>

namespace Projection
{
using PlanePoint = ORVA::point_2<double>;

class IProjection
{
public:
    virtual PlanePoint ToPlane(const ORVA::latlon &position) const = 0;
    virtual ORVA::latlon ToLatLon(const PlanePoint &point) const = 0;
    // ToLatLon of (x[k], y) for k in [0, count), the same positions bit for bit; a system may
    // share the work that depends on y alone.
    virtual void RowToLatLon(double y, const double *x, size_t count, ORVA::latlon *positions) const
    {
        for (size_t k = 0; k < count; ++k)
            positions[k] = ToLatLon({x[k], y});
    }
    virtual ORVA::latlon Origin() const = 0;
    // 0 for UTM, 1 for latitude/longitude.
    virtual int Kind() const = 0;
    // The plane size of a cell of the nominal mesh size (the settings' meshSize) on each axis.
    virtual PlanePoint CellSize(double nominalX, double nominalY) const = 0;
    virtual bool IsValid() const = 0;
    // Appends the positions of the plane segment p-q to the list, p itself only when asked.
    virtual void AppendSegment(ORVA::latlon_line_t &list, const PlanePoint &p, const PlanePoint &q,
                               bool includeFirst) const = 0;
    // The run owns its system through this interface.
    virtual ~IProjection() = default;
};

// The UTM zone (northern hemisphere) that contains the position it is built from.
class CUtm : public ORVA::CTmUTM, public IProjection
{
public:
    // Not set up: IsValid is false until a zone is given.
    CUtm() = default;
    explicit CUtm(const ORVA::latlon &position);

    PlanePoint ToPlane(const ORVA::latlon &position) const override;
    ORVA::latlon ToLatLon(const PlanePoint &point) const override;
    // The footpoint latitude once for the row.
    void RowToLatLon(double y, const double *x, size_t count, ORVA::latlon *positions) const override;
    ORVA::latlon Origin() const override;
    int Kind() const override { return 0; }
    // Metres are metres: the sizes unchanged.
    PlanePoint CellSize(double nominalX, double nominalY) const override;
    bool IsValid() const override;
    // The transverse Mercator line densified by the zone system.
    void AppendSegment(ORVA::latlon_line_t &list, const PlanePoint &p, const PlanePoint &q,
                       bool includeFirst) const override;
};

// A local equirectangular plane, exact at its origin's latitude. A nominal mesh size of 1000 is a
// cell of 45" of longitude by 30" of latitude; other sizes are that fraction of it.
class CLatLon : public IProjection
{
public:
    // 30" of latitude and 45" of longitude in radians.
    static constexpr double kLatitudeStep = 0.0001454441043328608;
    static constexpr double kLongitudeStep = 0.0002181661564992912;
    static constexpr double kDegreesPerRadian = 57.29577951308232;

    CLatLon() : CLatLon(ORVA::latlon(0, 0)) {}
    // Measures both scales at the origin on GRS80.
    explicit CLatLon(const ORVA::latlon &origin);

    PlanePoint ToPlane(const ORVA::latlon &position) const override;
    ORVA::latlon ToLatLon(const PlanePoint &point) const override;
    ORVA::latlon Origin() const override { return m_origin; }
    int Kind() const override { return 1; }
    PlanePoint CellSize(double nominalX, double nominalY) const override;
    bool IsValid() const override { return true; }
    // A straight line in this plane: ToLatLon of p (when asked), then of q.
    void AppendSegment(ORVA::latlon_line_t &list, const PlanePoint &p, const PlanePoint &q,
                       bool includeFirst) const override;

    double MetresPerRadianLatitude() const noexcept { return m_metresPerRadianLat; }
    double MetresPerRadianLongitude() const noexcept { return m_metresPerRadianLon; }

private:
    ORVA::latlon m_origin;
    double m_metresPerRadianLat;
    double m_metresPerRadianLon;
};
} // namespace Projection
