// A line of map points keyed by chainage (distance along a river, m), in doubles: it turns a
// chainage and a lateral offset into map coordinates.
#pragma once

#include <cstdint>
#include <vector>

struct ChainagePoint
{
    double key; // chainage, m
    double x;
    double y;
};

struct MapPoint
{
    double x;
    double y;
};

class CChainageLine
{
public:
    // Points closer than this along the line are one point.
    static constexpr double kMergeDistance = 0.01;

    void Append(double key, double x, double y) { m_points.push_back(ChainagePoint{key, x, y}); }

    // Sorts by chainage and drops every point closer than kMergeDistance to the last one kept;
    // resets the segment hint.
    void SortAndMerge();

    // Appends the line's point at chainage k, interpolated between the sorted points around it
    // (searched from start up to the sorted count), unless those two lie closer than
    // kMergeDistance; the appended point waits for the next SortAndMerge. Returns the position
    // of the first sorted point beyond k, the start for a following larger k. A k outside the
    // sorted points appends nothing.
    std::int64_t AppendInterpolated(double k, std::int64_t start);

    // -1 below the first key, n - 1 at or above the last, else i with key[i] <= k < key[i + 1],
    // searched from the hint.
    int FindSegment(double k, int hint) const;

    // The line at chainage k, continued straight beyond its ends.
    MapPoint Interpolate(double k) const;

    // The point at chainage k moved by d (m) to the right of increasing chainage. Remembers the
    // segment for the next call.
    MapPoint OffsetPoint(double k, double d);

    std::vector<ChainagePoint> &Points() { return m_points; }
    const std::vector<ChainagePoint> &Points() const { return m_points; }
    std::int64_t SortedCount() const { return m_sortedCount; }
    // Set by the owner after sorting, before appending interpolated points.
    void SetSortedCount(std::int64_t count) { m_sortedCount = count; }

private:
    MapPoint OnSegment(int i, double k) const;

    std::vector<ChainagePoint> m_points;
    int m_segmentHint = 0;
    std::int64_t m_sortedCount = 0;
};
