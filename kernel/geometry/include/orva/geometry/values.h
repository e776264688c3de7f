// The small values in which the whole system passes positions, boxes, places along lines, plane
// points and colours. They cross every library boundary and appear in file layouts, so their field
// order and widths, and the exact rules of their comparisons, are fixed.
//
// Geographic angles are radians held as doubles, latitude before longitude; altitudes are metres. The
// planar measures here (length, distance, area) treat latitude and longitude as plane coordinates in
// radian units; they are not distances on the Earth. None of these operations converts units.
//
// latlon is two doubles, latlonalt a latlon followed by the altitude, latlon_range a south-west corner
// followed by a north-east corner. Default construction leaves the angles uninitialised on purpose:
// these values fill large arrays that are written right after.
//
// The planar, colour and index templates are plain aggregates, their fields in the order given and
// nothing else, so that they can be filled member by member from text and copied as bytes. Arithmetic
// on them is added by the code that needs it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ORVA
{

class CSpheroid;

// A plane point: x (easting, or screen x) then y (northing, or screen y).
template <class T> struct point_2
{
    T x;
    T y;
};

// A plane direction (x east, y north where it lies on the globe).
template <class T> struct vector_2
{
    T x;
    T y;
};

// A plane rectangle: the minimum corner, then the maximum corner.
template <class T> struct rect_2
{
    T left;
    T bottom;
    T right;
    T top;
};

// Earth-centred coordinates (metres) and 3-D directions.
template <class T> struct point_3
{
    T x;
    T y;
    T z;
};

template <class T> struct vector_3
{
    T x;
    T y;
    T z;

    // A unit-length copy; a vector of length 0 comes back unchanged.
    vector_3 normalized() const
    {
        const T l = static_cast<T>(std::sqrt(x * x + y * y + z * z));
        if (l == 0)
            return *this;
        return vector_3{x / l, y / l, z / l};
    }
};

// An angle in radians, passed where its text form is in degrees.
template <class T> struct angle_2
{
    T value;
};

// An angle held in degrees; its text form is the same number.
template <class T> struct degree_2
{
    T value;
};

// Colours: bytes 0-255, or floats 0-1.
template <class T> struct color_3
{
    T r;
    T g;
    T b;
};

template <class T> struct color_4
{
    T r;
    T g;
    T b;
    T a;
};

// Window client coordinates.
struct point2i
{
    int32_t x;
    int32_t y;
};

// A size in pixels or cells.
struct size2i
{
    int32_t width;
    int32_t height;
};

// An integer rectangle, minimum corner first; what the corners mean is up to the user.
struct rect2i
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Three values of one type; with size_t the vertex indices of one triangle.
template <class T> struct triplet
{
    T first;
    T second;
    T third;
};

// The sign of an orientation or winding test.
enum sign_type : int32_t
{
    sign_negative = -1,
    sign_zero = 0,
    sign_positive = 1,
};

inline constexpr double latlon_pi = 3.141592653589793;
inline constexpr double latlon_2pi = 6.283185307179586;
inline constexpr double latlon_pi_2 = 1.5707963267948966;

// Rounds a value to 15 significant digits in place through its "%.*g" text form, so that a value
// written with 15 digits reads back equal to the one in memory. A value whose text does not read
// back (an overflow) is left as it is; infinities and NaNs stay.
void canonicalize_number(double &value);

struct latlon
{
    double latitude;
    double longitude;

    latlon() = default;
    constexpr latlon(double lat, double lon) : latitude(lat), longitude(lon) {}

    constexpr bool operator==(const latlon &o) const
    {
        return latitude == o.latitude && longitude == o.longitude;
    }
    constexpr bool operator!=(const latlon &o) const { return !(*this == o); }

    // Latitude first, then longitude. <= is "not greater" and >= "not less", which differs from the
    // plain comparisons when a NaN is involved.
    constexpr bool operator<(const latlon &o) const
    {
        return latitude < o.latitude || (latitude == o.latitude && longitude < o.longitude);
    }
    constexpr bool operator>(const latlon &o) const { return o < *this; }
    constexpr bool operator<=(const latlon &o) const { return !(o < *this); }
    constexpr bool operator>=(const latlon &o) const { return !(*this < o); }

    constexpr latlon &operator+=(const latlon &o)
    {
        latitude += o.latitude;
        longitude += o.longitude;
        return *this;
    }
    constexpr latlon &operator-=(const latlon &o)
    {
        latitude -= o.latitude;
        longitude -= o.longitude;
        return *this;
    }
    constexpr latlon &operator*=(double f)
    {
        latitude *= f;
        longitude *= f;
        return *this;
    }
    // Division multiplies by the reciprocal; callers rely on the result of that form.
    constexpr latlon &operator/=(double d) { return *this *= 1.0 / d; }

    constexpr latlon operator-() const { return latlon(-latitude, -longitude); }
    constexpr latlon operator+(const latlon &o) const { return latlon(*this) += o; }
    constexpr latlon operator-(const latlon &o) const { return latlon(*this) -= o; }
    constexpr latlon operator*(double f) const { return latlon(*this) *= f; }
    constexpr latlon operator/(double d) const { return latlon(*this) /= d; }

    constexpr double length_sqr() const { return latitude * latitude + longitude * longitude; }
    double length() const { return std::sqrt(length_sqr()); }
    constexpr double distance_sqr(const latlon &o) const
    {
        const double dlat = latitude - o.latitude;
        const double dlon = longitude - o.longitude;
        return dlat * dlat + dlon * dlon;
    }
    double distance(const latlon &o) const { return std::sqrt(distance_sqr(o)); }
    // Geodetic distance on the ellipsoid, in metres.
    double distance(const latlon &o, const CSpheroid &spheroid) const;

    // Latitude clamped to [-pi/2, pi/2] (a NaN becomes -pi/2), longitude brought into (-pi, pi].
    // A longitude already in range keeps its exact bits.
    latlon &normalize_pi()
    {
        latitude = clamp_latitude(latitude);
        if (longitude <= -latlon_pi || longitude > latlon_pi)
        {
            longitude = std::fmod(longitude, latlon_2pi);
            if (longitude <= -latlon_pi)
                longitude += latlon_2pi;
            if (longitude > latlon_pi)
                longitude -= latlon_2pi;
        }
        return *this;
    }

    // Latitude clamped as above, longitude brought into [0, 2pi).
    latlon &normalize_2pi()
    {
        latitude = clamp_latitude(latitude);
        if (longitude < 0 || longitude >= latlon_2pi)
        {
            longitude = std::fmod(longitude, latlon_2pi);
            if (longitude < 0)
                longitude += latlon_2pi;
        }
        return *this;
    }

    void canonicalize()
    {
        canonicalize_number(latitude);
        canonicalize_number(longitude);
    }

private:
    // Written with "greater than" so that a NaN falls to the southern limit; std::max would keep it.
    static constexpr double clamp_latitude(double lat)
    {
        if (!(lat > -latlon_pi_2))
            return -latlon_pi_2;
        return lat < latlon_pi_2 ? lat : latlon_pi_2;
    }
};

// A position with its altitude in metres; it is read wherever a latlon is.
struct latlonalt : latlon
{
    double altitude;

    latlonalt() : altitude(0) {}
    constexpr latlonalt(const latlon &ll, double alt) : latlon(ll), altitude(alt) {}
    constexpr latlonalt(double lat, double lon, double alt) : latlon(lat, lon), altitude(alt) {}

    constexpr bool operator==(const latlonalt &o) const
    {
        return latitude == o.latitude && longitude == o.longitude && altitude == o.altitude;
    }
    constexpr bool operator!=(const latlonalt &o) const { return !(*this == o); }

    constexpr latlonalt &operator+=(const latlonalt &o)
    {
        latlon::operator+=(o);
        altitude += o.altitude;
        return *this;
    }
    constexpr latlonalt &operator-=(const latlonalt &o)
    {
        latlon::operator-=(o);
        altitude -= o.altitude;
        return *this;
    }
    constexpr latlonalt &operator*=(double f)
    {
        latlon::operator*=(f);
        altitude *= f;
        return *this;
    }
    constexpr latlonalt &operator/=(double d) { return *this *= 1.0 / d; }

    constexpr latlonalt operator-() const { return latlonalt(-latitude, -longitude, -altitude); }
    constexpr latlonalt operator+(const latlonalt &o) const { return latlonalt(*this) += o; }
    constexpr latlonalt operator-(const latlonalt &o) const { return latlonalt(*this) -= o; }
    constexpr latlonalt operator*(double f) const { return latlonalt(*this) *= f; }
    constexpr latlonalt operator/(double d) const { return latlonalt(*this) /= d; }

    void canonicalize()
    {
        latlon::canonicalize();
        canonicalize_number(altitude);
    }
};

// A position with a 32-bit colour; the element of coloured lines.
struct latloncolor : latlon
{
    uint32_t colour;
};

// A vertex of a line or ring cut to a box, with whether the edge leaving it belongs to the input:
// false where a polyline piece ends here or where a ring's edge runs along the box's boundary. It is
// read wherever a latlon is.
struct latlonedge : latlon
{
    bool edge;

    latlonedge() : edge(false) {}
    constexpr latlonedge(const latlon &ll, bool flag) : latlon(ll), edge(flag) {}
};

// A box in latitude/longitude: south, west, north, east. It does not wrap around the antimeridian.
//
// Two states have a meaning of their own: the null box (all four 0, from clear() or from zero points)
// and the invalid box (0, 0, -1, -1, from invalidate()), from which accumulation starts.
struct latlon_range
{
    double south;
    double west;
    double north;
    double east;

    latlon_range() = default;
    constexpr latlon_range(const latlon &south_west, const latlon &north_east)
        : south(south_west.latitude), west(south_west.longitude), north(north_east.latitude),
          east(north_east.longitude)
    {
    }
    constexpr latlon_range(double s, double w, double n, double e) : south(s), west(w), north(n), east(e) {}
    constexpr latlon_range(angle_2<double> s, angle_2<double> w, angle_2<double> n, angle_2<double> e)
        : south(s.value), west(w.value), north(n.value), east(e.value)
    {
    }
    // The bounding box of the points; the null box for none.
    latlon_range(const latlon *points, size_t count)
    {
        if (count == 0)
        {
            clear();
            return;
        }
        south = north = points[0].latitude;
        west = east = points[0].longitude;
        for (size_t i = 1; i < count; ++i)
            *this |= points[i];
    }
    constexpr latlon_range(const latlon &centre, double half_height, double half_width)
        : south(centre.latitude - half_height), west(centre.longitude - half_width),
          north(centre.latitude + half_height), east(centre.longitude + half_width)
    {
    }

    constexpr double width() const { return east - west; }
    constexpr double height() const { return north - south; }
    constexpr latlon center() const { return latlon((south + north) * 0.5, (west + east) * 0.5); }
    constexpr double latlon_area() const { return width() * height(); }

    // A single point; a box with extent in one direction only is not empty.
    constexpr bool empty() const { return south == north && west == east; }

    constexpr void clear() { south = west = north = east = 0; }
    constexpr bool is_null() const { return south == 0 && west == 0 && north == 0 && east == 0; }
    constexpr bool is_bvalid() const { return north >= south; }
    constexpr bool is_lvalid() const { return east >= west; }
    constexpr bool is_valid() const { return is_bvalid() && is_lvalid(); }
    constexpr void invalidate()
    {
        south = west = 0;
        north = east = -1;
    }

    constexpr bool operator==(const latlon_range &o) const
    {
        return south == o.south && west == o.west && north == o.north && east == o.east;
    }
    constexpr bool operator!=(const latlon_range &o) const { return !(*this == o); }

    constexpr latlon_range &normalize()
    {
        if (west > east)
            std::swap(west, east);
        if (south > north)
            std::swap(south, north);
        return *this;
    }
    constexpr latlon_range &inflate(double dlat, double dlon)
    {
        south -= dlat;
        north += dlat;
        west -= dlon;
        east += dlon;
        return *this;
    }

    // Union and intersection by plain min and max, whatever the state of either box.
    constexpr latlon_range &operator|=(const latlon &p)
    {
        south = std::min(south, p.latitude);
        west = std::min(west, p.longitude);
        north = std::max(north, p.latitude);
        east = std::max(east, p.longitude);
        return *this;
    }
    constexpr latlon_range &operator|=(const latlon_range &r)
    {
        south = std::min(south, r.south);
        west = std::min(west, r.west);
        north = std::max(north, r.north);
        east = std::max(east, r.east);
        return *this;
    }
    constexpr latlon_range operator|(const latlon &p) const { return latlon_range(*this) |= p; }
    constexpr latlon_range operator|(const latlon_range &r) const { return latlon_range(*this) |= r; }
    // The result is invalid when the boxes do not overlap; nothing checks it.
    constexpr latlon_range &operator&=(const latlon_range &r)
    {
        south = std::max(south, r.south);
        west = std::max(west, r.west);
        north = std::min(north, r.north);
        east = std::min(east, r.east);
        return *this;
    }
    constexpr latlon_range operator&(const latlon_range &r) const { return latlon_range(*this) &= r; }

    // Half-open: the south and west edges are inside, the north and east edges outside.
    constexpr bool contains(const latlon &p) const
    {
        return south <= p.latitude && p.latitude < north && west <= p.longitude && p.longitude < east;
    }
    constexpr bool contains(const latlon &p, double margin) const
    {
        return south - margin <= p.latitude && p.latitude < north + margin && west - margin <= p.longitude &&
               p.longitude < east + margin;
    }
    constexpr bool contains_close(const latlon &p) const
    {
        return south <= p.latitude && p.latitude <= north && west <= p.longitude && p.longitude <= east;
    }
    constexpr bool contains_open(const latlon &p) const
    {
        return south < p.latitude && p.latitude < north && west < p.longitude && p.longitude < east;
    }
    // Boxes that only touch do not intersect openly, but do intersect closed.
    constexpr bool intersects_open(const latlon_range &r) const
    {
        return r.north > south && r.east > west && north > r.south && east > r.west;
    }
    constexpr bool intersects_close(const latlon_range &r) const
    {
        return r.north >= south && r.east >= west && north >= r.south && east >= r.west;
    }
    constexpr bool intersects_close(const latlon_range &r, double margin) const
    {
        return r.north + margin >= south - margin && r.east + margin >= west - margin &&
               north + margin >= r.south - margin && east + margin >= r.west - margin;
    }

    // Accumulation. A box counts as started only when north >= south, so accumulation begins from
    // invalidate(); a box that is not started becomes the first point or box given.
    constexpr void update_range(const latlon &p)
    {
        if (is_bvalid())
        {
            *this |= p;
            return;
        }
        south = north = p.latitude;
        west = east = p.longitude;
    }
    // An invalid r is ignored, and so is the null box unless keep_zero is set.
    constexpr void update_range(const latlon_range &r, bool keep_zero)
    {
        if (r.south > r.north || r.west > r.east)
            return;
        if (!keep_zero && r.is_null())
            return;
        if (is_bvalid())
            *this |= r;
        else
            *this = r;
    }
    // The box of the segment a-b, joined with prev unless first is set. This box's own contents are not
    // read, so prev may be this box.
    constexpr void update_range(bool first, const latlon_range &prev, const latlon &a, const latlon &b)
    {
        latlon_range segment(std::min(a.latitude, b.latitude), std::min(a.longitude, b.longitude),
                             std::max(a.latitude, b.latitude), std::max(a.longitude, b.longitude));
        if (!first)
            segment |= prev;
        *this = segment;
    }

    // True when p lies on the line of an edge; whether p lies within the box is not tested.
    constexpr bool on_edge(const latlon &p) const
    {
        return p.latitude == south || p.latitude == north || p.longitude == west || p.longitude == east;
    }
    constexpr latlon clamp(const latlon &p) const
    {
        return latlon(std::min(std::max(p.latitude, south), north),
                      std::min(std::max(p.longitude, west), east));
    }

    // Appends the part of the segment start-end inside the box (edges included): the start with
    // flag true, the end with flag false. A start equal to the last vertex of out continues that
    // piece instead of repeating it; nothing is appended when the segment misses the box.
    void clip_segment(const latlon &start, const latlon &end, std::vector<latlonedge> &out) const;

    void canonicalize()
    {
        canonicalize_number(south);
        canonicalize_number(west);
        canonicalize_number(north);
        canonicalize_number(east);
    }
};

// A place along a polyline or ring: the index of the segment's first vertex and the fraction along
// the segment, 0 at its first vertex and 1 at its second. Index -1 (all ones) means no position and
// sorts after every real one.
struct latlon_position
{
    uint64_t index;
    double fraction;

    static constexpr uint64_t npos = ~uint64_t(0);

    constexpr latlon_position() : index(npos), fraction(0) {}
    constexpr latlon_position(uint64_t i, double f) : index(i), fraction(f) {}
    latlon_position(uint64_t i, const latlon &start, const latlon &end, const latlon &point)
    {
        init(i, start, end, point);
    }
    latlon_position(uint64_t i, const latlon &start, const latlon &end, double distance)
    {
        init(i, start, end, distance);
    }

    constexpr void clear() { index = npos; }
    constexpr bool isValid() const { return index != npos; }

    constexpr bool operator==(const latlon_position &o) const
    {
        return index == o.index && fraction == o.fraction;
    }
    constexpr bool operator!=(const latlon_position &o) const { return !(*this == o); }
    constexpr bool operator<(const latlon_position &o) const
    {
        return index < o.index || (index == o.index && fraction < o.fraction);
    }
    constexpr bool operator>(const latlon_position &o) const { return o < *this; }
    constexpr bool operator<=(const latlon_position &o) const { return !(o < *this); }
    constexpr bool operator>=(const latlon_position &o) const { return !(*this < o); }

    // The fraction of a point assumed to lie on the segment start-end, read from the coordinate in
    // which the segment runs furthest.
    void init(uint64_t i, const latlon &start, const latlon &end, const latlon &point)
    {
        const double dlat = end.latitude - start.latitude;
        const double dlon = end.longitude - start.longitude;
        double f = 0;
        if (std::fabs(dlat) >= std::fabs(dlon))
        {
            if (dlat != 0)
                f = (point.latitude - start.latitude) / dlat;
        }
        else
        {
            f = (point.longitude - start.longitude) / dlon;
        }
        set(i, f);
    }
    void init(uint64_t i, const latlon &start, const latlon &end, double distance)
    {
        init(i, start.distance(end), distance);
    }
    void init(uint64_t i, double segment_length, double distance)
    {
        set(i, segment_length != 0 ? distance / segment_length : 0);
    }

    void canonicalize() { canonicalize_number(fraction); }

private:
    // A fraction that is not finite or below 0 becomes 0, one above 1 becomes 1.
    void set(uint64_t i, double f)
    {
        index = i;
        if (!std::isfinite(f) || f < 0)
            f = 0;
        else if (f > 1)
            f = 1;
        fraction = f;
    }
};

} // namespace ORVA
