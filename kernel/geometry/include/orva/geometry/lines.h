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
#include <list>
#include <vector>

namespace ORVA
{

class CSpheroid;
class CTransverseMercator;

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

    // Classification of one segment against a box, a bit value; see judge_polygon.
    enum judge_flag : int32_t
    {
        judge_zero = 0,     // both ends exactly equal
        judge_outside = 1,  // wholly beyond one edge
        judge_touch = 2,    // one end on an edge, the other beyond it
        judge_cross = 4,    // crosses an edge
        judge_on_edge = 8,  // one end on an edge and the other inside, or both on it
        judge_inside = 16,  // both ends strictly inside
    };

    // Ring predicates, planar in latitude and longitude (orientation -1 is counter-clockwise with
    // east to the right and north up).
    sign_type orientation() const;
    void normalize_ccw();
    void normalize_cw();
    sign_type is_convex() const;
    bool is_simple() const;
    bool is_points_duplicated() const;

    // The ring (or line) against a box whose edges belong to it.
    bool intersects_polygon(const latlon_range &box) const;
    bool intersects_polygon(const latlon_range &box, bool &inside) const;
    bool intersects_polyline(const latlon_range &box) const;
    bool contains_polygon(const latlon_range &box) const;

    // Checks while a ring is drawn: whether the point may be appended, whether the closing segment
    // crosses no other, and the whole ring as if drawn vertex by vertex.
    bool check_polygon(const latlon &point, double min_distance) const;
    bool check_polygon() const;
    bool check_polygon_full(double min_distance) const;

    // Where the segment start-end meets the line or ring: mode 0 the first meeting found, -1 the one
    // nearest start, any other the one nearest end. out is written only when the result is true.
    bool intersection(const latlon &start, const latlon &end, latlon &out, sign_type mode, bool closed) const;

    // Ear-clipping triangulation; sense is the ring's orientation. The box form first splits a ring cut
    // to that box where its boundary edges touch other vertices; it is false when a piece failed
    // (that piece gives no triangles) or for fewer than 3 vertices.
    bool triangulation(sign_type sense, std::vector<triplet<size_t>> &out) const;
    bool triangulation(sign_type sense, const latlon_range &box, std::vector<triplet<size_t>> &out) const;

    // Douglas-Peucker reduction into out (emptied first). axis_length >= 0 also keeps both ends of
    // every meridian or parallel segment longer than it; a negative value turns that off.
    void simplify(latlon_line_t &out, double tolerance, double axis_length) const;
    void simplify_polygon(latlon_line_t &out, double tolerance, double axis_length) const;

    // Densification: points every step (radians, or metres in the projection's plane) along straight
    // segments. The segment forms append start and the inner points, not end; the line forms add the
    // last vertex of an open line, or the closing segment of a ring. A step that is not finite and
    // positive, or a count that does not fit, throws std::length_error before anything is appended.
    static void linearize(latlon_line_t &out, const latlon &start, const latlon &end, double step);
    static void linearize(latlon_line_t &out, const point_2<double> &start, const point_2<double> &end,
                          const CTransverseMercator &tm, double step);
    static latlon_line_t linearize(const latlon *points, size_t count, bool closed, double step);
    static latlon_line_t linearize(const latlon *points, size_t count, const CTransverseMercator &tm, bool closed,
                                   double step);
    static latlon_line_t linearize(const latlon_line_t &line, bool closed, double step);
    static latlon_line_t linearize(const latlon_line_t &line, const CTransverseMercator &tm, bool closed,
                                   double step);
    latlon_line_t linearize(bool closed, double step) const;
    latlon_line_t linearize(const CTransverseMercator &tm, bool closed, double step) const;

    // Cutting to a box (see trimming.h).
    void trim_polyline(const latlon_range &box, std::vector<latlonedge> &out, bool closed) const;
    void trim_polygon(const latlon_range &box, std::vector<latlonedge> &out) const;
    void trim_polygon(const latlon_range &box, std::vector<latlon> &out) const;
    void trim_polygon(const latlon_range &box, std::vector<latlon> &out, std::vector<bool> &flags) const;

    // Combining with another ring or a polyline (see clipping.h); every output list is emptied first.
    // For rings of orientation -1 and sense -1: intersection, union, both, and the polyline's pieces
    // inside this ring (outside it for a ring of orientation 1 and sense 1).
    bool clip_polygon(const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense) const;
    bool merge_polygon(const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense) const;
    bool clip_merge_polygon(const latlon_line_t &other, std::list<latlon_line_t> &clipped,
                            std::list<latlon_line_t> &merged, sign_type sense) const;
    bool clip_polyline(const latlon_line_t &polyline, std::list<latlon_line_t> &out, sign_type sense) const;
    bool split_polygon(const latlon_line_t &polyline, std::list<latlon_line_t> &out) const;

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

private:
    friend class latlon_line_test_access;

    // The classification of the segment p1-p2, and its step for one lower (south or west) or upper
    // (north or east) bound: c is the coordinate across the bound and o the other one; the ends are
    // clipped in place.
    static judge_flag judge_polygon(const latlon_range &box, const latlon &p1, const latlon &p2);
    static judge_flag judge_polygon_lower(double bound, double &c1, double &o1, double &c2, double &o2);
    static judge_flag judge_polygon_upper(double bound, double &c1, double &o1, double &c2, double &o2);
    static double interpolate(double x0, double y0, double x1, double y1, double x);
    int judge_segments(const latlon_range &box, bool closing) const;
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

    // As on latlon_line_t, over latitude and longitude.
    sign_type orientation() const;
    bool triangulation(sign_type sense, std::vector<triplet<size_t>> &out) const;
    bool triangulation(sign_type sense, const latlon_range &box, std::vector<triplet<size_t>> &out) const;

    // Douglas-Peucker reduction; with three_d the altitude takes part, scaled to radians of a sphere
    // of 6,370,000 m, and axis_length is not used. Without it the reduction is the planar one and the
    // kept vertices keep their altitudes.
    void simplify(latlonalt_line_t &out, double tolerance, bool three_d, double axis_length) const;
    void simplify_polygon(latlonalt_line_t &out, double tolerance, bool three_d, double axis_length) const;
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
