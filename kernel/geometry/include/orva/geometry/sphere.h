// A sphere in the earth-centred frame, for the measures that treat the Earth as round: every
// caller uses the centre (0, 0, 0) and the radius 6370000 m.
#pragma once

#include "orva/geometry/values.h"

#include <vector>

namespace ORVA
{

struct sphere_3
{
    point_3<double> centre;
    double radius;

    // The position at the fraction (0 at a, 1 at b) of the great-circle arc from a to b, the
    // shorter one; the result's latitude is returned. Equal positions give a. Antipodal positions
    // span no plane of their own: the arc then runs through the pole side of a (the plane of a
    // and the polar axis, or of a and the x axis when a is a pole), so half-way lies 90 degrees
    // from both.
    double point_along_great_circle(const latlon &a, const latlon &b, latlon &result, double fraction) const;

    // The points where the ray from start through end meets the sphere: with d = end - start and
    // m = start - centre the roots t of (d.d) t^2 + 2 (d.m) t + (m.m - r^2) = 0 that are not
    // negative give start + t d (no upper bound on t), the smaller root first. Written into out;
    // the count (0 to 2) is returned. A tangent gives one point; start equal to end gives none
    // unless the linear case has a root.
    int intersect_segment(const point_3<double> &start, const point_3<double> &end, point_3<double> out[2]) const;

    // Appends the earth-centred points of the shorter great-circle arc from a to b on this sphere,
    // about one a degree of arc, b last (a itself is not appended).
    void great_circle_points(const latlon &a, const latlon &b, std::vector<point_3<double>> &out) const;
};

// The length of the chords between consecutive points.
double polyline_length(const std::vector<point_3<double>> &points);
// The point at a distance along the chords, interpolated inside its chord: the first point for a
// distance of 0 or less, the last one beyond the end. The distance left beyond the end (0 inside).
double point_on_polyline(const std::vector<point_3<double>> &points, double distance, point_3<double> &out);

} // namespace ORVA
