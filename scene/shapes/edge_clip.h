// The edge clipper that every point type of the draped lines shares (plain, coloured, with
// altitudes): one edge of a tile's range at a time, with one code byte per output point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA::detail
{
// Bit 0: the segment to the next point is visible; bit 1: the point is an input point, not a
// crossing.
using clip_code = uint8_t;

// Clips the points against one edge: inside tells a point's side, cross gives the crossing of a
// segment with one end on each side. Only segments whose first point has bit 0 are clipped (no
// codes: every point is 3); closed adds the segment from the last point to the first, taken first.
// The output is an open polyline (both vectors replaced); true when at least two points come out.
template <class P, class Inside, class Cross>
bool clip_polyline_edge(bool closed, const P *points, const clip_code *codes, size_t count, std::vector<P> &out_points,
                        std::vector<clip_code> &out_codes, Inside inside, Cross cross)
{
    out_points.clear();
    out_codes.clear();
    if (count == 0)
        return false;
    const auto code = [codes](size_t i) -> clip_code { return codes != nullptr ? codes[i] : clip_code{3}; };
    const auto put = [&](const P &p, clip_code c) {
        out_points.push_back(p);
        out_codes.push_back(c);
    };
    const auto segment = [&](size_t from, size_t to, bool counts) {
        const P &p = points[from];
        const P &q = points[to];
        const bool in_p = inside(p);
        const bool in_q = inside(q);
        if (!counts)
        {
            if (!out_codes.empty())
                out_codes.back() &= static_cast<clip_code>(~1u);
            if (in_q)
                put(q, code(to) | 1);
            return;
        }
        if (in_p && in_q)
            put(q, code(to) | 1);
        else if (in_p)
        {
            if (!out_codes.empty() && (out_codes.back() & 1) != 0)
                put(cross(p, q), 0);
        }
        else if (in_q)
        {
            put(cross(p, q), 1);
            put(q, code(to) | 1);
        }
    };
    const size_t first = closed ? count - 1 : 0;
    if (inside(points[first]))
        put(points[first], code(first) | 1);
    if (closed)
        segment(count - 1, 0, true);
    for (size_t i = 0; i + 1 < count; ++i)
        segment(i, i + 1, (code(i) & 1) != 0);
    return out_points.size() >= 2;
}

// The visible runs of a clipped polyline: each starts at a point with bit 0 and takes the first
// point after it without; f receives (points, count, first code, last code).
template <class P, class F> void for_each_clipped_run(std::vector<P> &points, std::vector<clip_code> &codes, F &&f)
{
    if (codes.empty())
        return;
    codes.back() &= static_cast<clip_code>(~1u);
    for (size_t i = 0; i < points.size();)
    {
        if ((codes[i] & 1) == 0)
        {
            ++i;
            continue;
        }
        size_t k = i + 1;
        while ((codes[k] & 1) != 0)
            ++k;
        f(points.data() + i, k - i + 1, codes[i], codes[k]);
        i = k + 1;
    }
}
} // namespace ORVA::detail
