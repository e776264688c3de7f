/*
 * Turns chainages into map coordinates by linear interpolation between neighbouring points. Points
 * are appended in any order, sorted and thinned, then queried. The queries divide by the key
 * difference of two neighbours, so SortAndMerge has to run first: it leaves them at least
 * kMergeDistance apart. The sorted count fences off points appended after the last sort.
 */
#include "chainage_line.h"

#include <algorithm>
#include <cmath>

void CChainageLine::SortAndMerge()
{
    m_segmentHint = 0;
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const ChainagePoint &a, const ChainagePoint &b) { return a.key < b.key; });
    // Without this return the resize below would create a point in an empty line.
    if (m_points.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 1; i < m_points.size(); ++i)
    {
        // Measured from the last point kept, not the previous one: keys 0, 0.006 and 0.012 keep 0
        // and 0.012.
        if (m_points[i].key - m_points[kept].key < kMergeDistance)
            continue;
        m_points[++kept] = m_points[i];
    }
    m_points.resize(kept + 1);
}

std::int64_t CChainageLine::AppendInterpolated(double k, std::int64_t start)
{
    const std::int64_t end =
        std::min<std::int64_t>(m_sortedCount, static_cast<std::int64_t>(m_points.size()));
    if (start < 0)
        start = 0;
    if (start > end)
        start = end;
    // The range stops at the sorted count because points appended since are out of order, and a
    // binary search needs order.
    const auto found = std::upper_bound(m_points.begin() + start, m_points.begin() + end, k,
                                        [](double key, const ChainagePoint &p) { return key < p.key; });
    const std::int64_t p = found - m_points.begin();
    if (p == 0 || p >= end)
        return p;
    const ChainagePoint a = m_points[p - 1];
    const ChainagePoint b = m_points[p];
    if (b.key - a.key >= kMergeDistance)
    {
        const double t = (k - a.key) / (b.key - a.key);
        Append(k, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    return p;
}

int CChainageLine::FindSegment(double k, int hint) const
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0 || k < m_points.front().key)
        return -1;
    if (k >= m_points.back().key)
        return n - 1;
    int i = std::clamp(hint, 0, n - 2);
    while (k >= m_points[i + 1].key)
        ++i;
    while (k < m_points[i].key)
        --i;
    return i;
}

MapPoint CChainageLine::OnSegment(int i, double k) const
{
    const ChainagePoint &a = m_points[i];
    const ChainagePoint &b = m_points[i + 1];
    const double t = (k - a.key) / (b.key - a.key);
    return MapPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

MapPoint CChainageLine::Interpolate(double k) const
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return MapPoint{0.0, 0.0};
    if (k == m_points.front().key || n == 1)
        return MapPoint{m_points.front().x, m_points.front().y};
    if (k == m_points.back().key)
        return MapPoint{m_points.back().x, m_points.back().y};
    const int i = FindSegment(k, 0);
    // Outside the line FindSegment gives -1 or n - 1, and the clamp picks the end segment. With
    // keys 0 and 10, k = 12 uses segment 0 with t = 1.2.
    return OnSegment(std::clamp(i, 0, n - 2), k);
}

MapPoint CChainageLine::OffsetPoint(double k, double d)
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return MapPoint{0.0, 0.0};
    if (n == 1)
        return MapPoint{m_points.front().x, m_points.front().y};
    int i;
    if (k < m_points.front().key)
    {
        i = 0;
    }
    else if (k >= m_points.back().key)
    {
        i = n - 2;
    }
    else
    {
        i = FindSegment(k, m_segmentHint);
        m_segmentHint = i;
    }
    const ChainagePoint &a = m_points[i];
    const ChainagePoint &b = m_points[i + 1];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t = (k - a.key) / (b.key - a.key);
    const double length = std::sqrt(dx * dx + dy * dy);
    // Two points at one place give no direction to offset along.
    if (length == 0.0)
        return MapPoint{a.x + t * dx, a.y + t * dy};
    // (dy, -dx) / length is the unit vector to the right: from (0, 0) to (0, 10) with d = 2,
    // halfway along gives (2, 5).
    return MapPoint{a.x + t * dx + d * dy / length, a.y + t * dy - d * dx / length};
}
