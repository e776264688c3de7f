// Douglas-Peucker reduction (Douglas and Peucker 1973) over vertex ranges, behind the simplify and
// simplify_polygon members of the line types. keep receives one byte per vertex, 1 for a kept one.
//
// A span's farthest vertex is kept when its distance exceeds the tolerance, and the two halves are
// reduced in turn; the first and last vertices are always kept. For a ring the first split takes the
// farthest vertex whatever its distance. The work runs on an explicit stack, so a long line cannot
// exhaust the call stack.
#pragma once

#include "orva/geometry/values.h"

#include <cstddef>
#include <vector>

namespace ORVA
{

// Planar, in latitude and longitude. axis_length >= 0 also keeps both ends of every segment along a
// meridian or a parallel that is longer than it.
void douglas_peucker(const latlon *v, size_t n, double tolerance, double axis_length, bool ring,
                     std::vector<unsigned char> &keep);
void douglas_peucker(const latlonalt *v, size_t n, double tolerance, double axis_length, bool ring,
                     std::vector<unsigned char> &keep);

// In three dimensions: (latitude, longitude, altitude / 6,370,000 m).
void douglas_peucker_3d(const latlonalt *v, size_t n, double tolerance, bool ring, std::vector<unsigned char> &keep);

} // namespace ORVA
