// Ear clipping and the border-split variant of the vector tiles' fills.
#include "vector_triangulation.h"

#include <algorithm>

namespace ORVA::detail
{
namespace
{
// Whether p lies strictly inside the triangle (b, f, e): both barycentric coordinates above 0 and
// their sum below 1. A degenerate triangle holds nothing (the coordinates are not finite).
bool strictly_inside(const latlon &p, const latlon &b, const latlon &f, const latlon &e)
{
    const double x1 = f.longitude - b.longitude, y1 = f.latitude - b.latitude;
    const double x2 = e.longitude - b.longitude, y2 = e.latitude - b.latitude;
    const double px = p.longitude - b.longitude, py = p.latitude - b.latitude;
    const double d = x1 * y2 - x2 * y1;
    const double u = (px * y2 - x2 * py) / d;
    const double v = (x1 * py - px * y1) / d;
    return u > 0 && v > 0 && u + v < 1;
}

bool is_ear(const latlon *points, const std::vector<uint32_t> &indices, size_t bi, size_t fi, size_t ei)
{
    const latlon &b = points[indices[bi]], &f = points[indices[fi]], &e = points[indices[ei]];
    const double turn = (e.longitude - b.longitude) * (f.latitude - b.latitude) -
                        (f.longitude - b.longitude) * (e.latitude - b.latitude);
    if (turn > 0)
        return false;
    for (size_t k = 0; k < indices.size(); ++k)
        if (k != bi && k != fi && k != ei && strictly_inside(points[indices[k]], b, f, e))
            return false;
    return true;
}

// Whether the edge a-b runs along the range's south or north (same latitude) or west or east
// (same longitude) border, and p lies on that line strictly between a and b.
bool splits_border_edge(const latlon &a, const latlon &b, const latlon &p, const latlon_range &range)
{
    if (a.latitude == b.latitude && (a.latitude == range.south || a.latitude == range.north))
        return p.latitude == a.latitude && std::min(a.longitude, b.longitude) < p.longitude &&
               p.longitude < std::max(a.longitude, b.longitude);
    if (a.longitude == b.longitude && (a.longitude == range.west || a.longitude == range.east))
        return p.longitude == a.longitude && std::min(a.latitude, b.latitude) < p.latitude &&
               p.latitude < std::max(a.latitude, b.latitude);
    return false;
}
} // namespace

bool triangulate_polygon(const latlon *points, std::vector<uint32_t> &indices,
                         std::vector<triplet<uint32_t>> &triangles)
{
    size_t budget = 2 * indices.size();
    size_t i = 0;
    while (indices.size() > 2)
    {
        if (budget == 0)
            return false;
        --budget;
        const size_t n = indices.size();
        const size_t bi = i % n, fi = (i + 1) % n, ei = (i + 2) % n;
        if (is_ear(points, indices, bi, fi, ei))
        {
            triangles.push_back({indices[bi], indices[fi], indices[ei]});
            indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(fi));
            budget = 2 * indices.size();
            // b keeps its place unless f was before it (the wrap at the end of the list).
            i = fi < bi ? bi - 1 : bi;
        }
        else
            i = (i + 1) % n;
    }
    return true;
}

void split_ring(const std::vector<uint32_t> &indices, size_t edge, size_t point, std::vector<uint32_t> &first,
                std::vector<uint32_t> &second)
{
    const size_t n = indices.size();
    first.clear();
    second.clear();
    for (size_t k = (edge + 1) % n;; k = (k + 1) % n)
    {
        first.push_back(indices[k]);
        if (k == point)
            break;
    }
    for (size_t k = point;; k = (k + 1) % n)
    {
        second.push_back(indices[k]);
        if (k == edge)
            break;
    }
}

bool triangulate_border_polygon(const latlon *points, std::vector<uint32_t> &indices,
                                const latlon_range &range, std::vector<triplet<uint32_t>> &triangles)
{
    const size_t n = indices.size();
    if (n >= 4)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const latlon &a = points[indices[i]], &b = points[indices[(i + 1) % n]];
            for (size_t j = i + 2; j < n; ++j)
            {
                if (!splits_border_edge(a, b, points[indices[j]], range))
                    continue;
                std::vector<uint32_t> first, second;
                split_ring(indices, i, j, first, second);
                const bool ok_first = triangulate_border_polygon(points, first, range, triangles);
                const bool ok_second = triangulate_border_polygon(points, second, range, triangles);
                return ok_first && ok_second;
            }
        }
    }
    const size_t mark = triangles.size();
    if (triangulate_polygon(points, indices, triangles))
        return true;
    triangles.resize(mark);
    return false;
}
} // namespace ORVA::detail
