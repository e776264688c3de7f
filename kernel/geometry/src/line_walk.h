// The walks along a line shared by the planar and the ellipsoidal measures: only the measure of a
// piece (two points) differs, so it is a parameter. Points of positions are interpolated linearly in
// latitude and longitude in both.
#pragma once

#include "orva/geometry/values.h"

#include <cstddef>

namespace ORVA::line_walk
{

template <class T> inline latlon point_of(const T *v, size_t n, const latlon_position &pos)
{
    const latlon &p0 = v[pos.index];
    const latlon &p1 = v[pos.index + 1 == n ? 0 : pos.index + 1];
    return p0 + (p1 - p0) * pos.fraction;
}

// Length along the line from a to b; 0 when either position is not valid for the line.
template <class T, class Measure>
double distance(const T *v, size_t n, const latlon_position &a, const latlon_position &b, bool closed,
                Measure measure)
{
    if (closed)
    {
        if (n < 2 || a.index >= n || b.index >= n)
            return 0;
        const latlon pa = point_of(v, n, a);
        const latlon pb = point_of(v, n, b);
        if (a.index == b.index && a.fraction <= b.fraction)
            return measure(pa, pb);
        // Always forward in the ring's direction, around through vertex 0 when b lies before a.
        size_t k = a.index + 1 == n ? 0 : a.index + 1;
        double total = measure(pa, v[k]);
        while (k != b.index)
        {
            const size_t next = k + 1 == n ? 0 : k + 1;
            total += measure(v[k], v[next]);
            k = next;
        }
        return total + measure(v[b.index], pb);
    }
    if (n < 1 || a.index >= n - 1 || b.index >= n - 1)
        return 0;
    const latlon pa = point_of(v, n, a);
    const latlon pb = point_of(v, n, b);
    if (a.index == b.index)
        return measure(pa, pb);
    double total = 0;
    if (a.index < b.index)
    {
        total = measure(pa, v[a.index + 1]);
        for (size_t i = a.index + 1; i < b.index; ++i)
            total += measure(v[i], v[i + 1]);
        return total + measure(v[b.index], pb);
    }
    total = measure(pa, v[a.index]);
    for (size_t i = a.index - 1; i > b.index; --i)
        total += measure(v[i + 1], v[i]);
    return total + measure(v[b.index + 1], pb);
}

// Moves a position along an open polyline; the fraction is set from the piece lengths of the same
// measure, so arriving exactly at an inner vertex lands at fraction 0 of the next segment and
// arriving exactly at the end fails with fraction 1.
template <class T, class Measure>
bool advance(const T *v, size_t n, latlon_position &pos, double d, Measure measure)
{
    if (n == 0 || pos.index >= n - 1)
        return false;
    if (d == 0)
        return true;
    size_t i = pos.index;
    const latlon p = point_of(v, n, pos);
    if (d > 0)
    {
        const double r = measure(p, v[i + 1]);
        if (d < r)
        {
            pos.init(i, measure(v[i], v[i + 1]), measure(v[i], p) + d);
            return true;
        }
        d -= r;
        while (i + 2 < n)
        {
            ++i;
            const double length = measure(v[i], v[i + 1]);
            if (length > d)
            {
                pos.init(i, length, d);
                return true;
            }
            d -= length;
        }
        pos = latlon_position(n - 2, 1.0);
        return false;
    }
    double e = -d;
    double r = measure(p, v[i]);
    while (r <= e)
    {
        if (i == 0)
        {
            pos = latlon_position(0, 0.0);
            return false;
        }
        e -= r;
        --i;
        r = measure(v[i], v[i + 1]);
    }
    pos.init(i, measure(v[i], v[i + 1]), r - e);
    return true;
}

} // namespace ORVA::line_walk
