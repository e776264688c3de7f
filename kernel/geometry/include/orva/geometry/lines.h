// Polylines and rings on the globe. One sequence type serves as an open polyline and as a ring;
// operations that care take a `closed` flag. A ring never needs to repeat its first vertex: the last
// vertex connects back to vertex 0.
//
// The measures here are planar: latitude and longitude in radians are treated as plane coordinates
// (latitude first), so lengths and distances are in radians. The forms taking a CSpheroid measure
// on the ellipsoid in metres.
//
// The sequences are std::vector of their element with members added and no data of their own, so
// callers use them as ordinary vectors.
#pragma once

#include "orva/geometry/values.h"

#include <cstddef>
#include <vector>

namespace ORVA
{

class CSpheroid;

// Straight-line helpers. A segment is two consecutive latlon values (start, end); a line is
// (a, b, c) with a*lat + b*lon + c = 0. Values within 1e-10 of a line count as on it.
triplet<double> line_equation(const latlon *segment);
bool segment_side(const latlon *segment, const triplet<double> &line);
double distance_to_segment(const latlon *segment, const latlon &point);
double nearest_on_segment(const latlon *segment, const latlon &point, latlon &nearest);

// Crossing count of a ray running north from the point; a point exactly on an edge is not counted
// by that edge, so the southern edges of a ring are inside and its northern edges outside.
bool point_in_ring(const latlon *first, const latlon *last, const latlon &point);
bool point_in_ring(const latlonalt *first, const latlonalt *last, const latlon &point);

// The members common to the three line types, over their element T (latlon or one derived from it).
template <class T> class basic_latlon_line : public std::vector<T>
{
public:
    using base_type = std::vector<T>;
    using base_type::base_type;
    using base_type::operator[];

    basic_latlon_line() = default;
    basic_latlon_line(const T *first, const T *last) : base_type(first, last) {}

    // The vertex; an index equal to the count gives vertex 0, the closing vertex of a ring.
    const T &at(size_t index) const { return (*this)[index == this->size() ? 0 : index]; }
    T &at(size_t index) { return (*this)[index == this->size() ? 0 : index]; }

    // The point of a position, the next vertex taken modulo the count (unchecked).
    T operator[](const latlon_position &pos) const;

    latlon_range get_bounds() const;
    static latlon_position start_pos() { return latlon_position(0, 0.0); }
    latlon_position end_pos() const
    {
        return this->empty() ? latlon_position(0, 0.0) : latlon_position(this->size() - 1, 1.0);
    }
    // Rounds every value to 15 significant digits, as written to documents.
    void canonicalize();

    // Planar measures in radians. A ring's closing segment is not part of length().
    double length() const;
    double latlon_area() const;

    // Nearest position on the line: the distance, or -1 with an invalid position for a line without
    // a segment.
    double distance(const latlon &point, latlon_position &pos, latlon &nearest, bool closed) const;
    double distance(const latlon &point, latlon_position &pos, bool closed) const;

    // Length along the line between two positions; 0 for a position not valid for the line.
    double distance(const latlon_position &a, const latlon_position &b, bool closed) const;
    double distance(const latlon_position &pos, bool closed) const;

    // Walks along an open polyline; false when the walk leaves the line (or cannot start).
    bool advance(latlon_position &pos, double distance) const;
    bool retreat(latlon_position &pos, double distance) const { return advance(pos, -distance); }
    bool get_opposite_pos(const latlon_position &a, const latlon_position &b, latlon_position &out) const;

    // This line becomes the part of `line` between the two positions.
    bool init(const basic_latlon_line &line, const latlon_position &a, const latlon_position &b, bool closed);
    // Cuts the open polyline at the point; the outputs are replaced only on success.
    bool split(const T &point, basic_latlon_line &first, basic_latlon_line &second) const;
};

extern template class basic_latlon_line<latlon>;
extern template class basic_latlon_line<latlonalt>;
extern template class basic_latlon_line<latloncolor>;

class latlon_line_t : public basic_latlon_line<latlon>
{
public:
    using basic_latlon_line::basic_latlon_line;
    using basic_latlon_line::advance;
    using basic_latlon_line::distance;
    using basic_latlon_line::length;
    using basic_latlon_line::retreat;

    latlon_line_t() = default;
    latlon_line_t(const latlon_line_t &line, const latlon_position &a, const latlon_position &b, bool closed)
    {
        init(line, a, b, closed);
    }

    bool contains(const latlon &point) const;

    // Geodetic forms, in metres on the ellipsoid.
    double length(const CSpheroid &spheroid) const;
    double distance(const latlon_position &a, const latlon_position &b, const CSpheroid &spheroid,
                    bool closed) const;
    double distance(const latlon_position &pos, const CSpheroid &spheroid, bool closed) const;
    bool advance(latlon_position &pos, double distance, const CSpheroid &spheroid) const;
    bool retreat(latlon_position &pos, double distance, const CSpheroid &spheroid) const
    {
        return advance(pos, -distance, spheroid);
    }
};

class latlonalt_line_t : public basic_latlon_line<latlonalt>
{
public:
    using basic_latlon_line::basic_latlon_line;

    latlonalt_line_t() = default;
    latlonalt_line_t(const latlonalt_line_t &line, const latlon_position &a, const latlon_position &b,
                     bool closed)
    {
        init(line, a, b, closed);
    }

    bool contains(const latlon &point) const;
};

class latloncolor_line_t : public basic_latlon_line<latloncolor>
{
public:
    using basic_latlon_line::basic_latlon_line;
    using basic_latlon_line::distance;

    latloncolor_line_t() = default;
    latloncolor_line_t(const latloncolor_line_t &line, const latlon_position &a, const latlon_position &b,
                       bool closed)
    {
        init(line, a, b, closed);
    }

    // The smallest distance from the point to the segments, -1 when there is none.
    double distance(const latlon &point, bool closed) const;
};

} // namespace ORVA
