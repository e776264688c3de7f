// Rasterising lines onto the plane's regular grid.
//
// The mesh holds the cell size and two ordered maps of cell-edge records. Lines in plane
// coordinates (metres) are traced into grid units u = x / dx, v = y / dy, where cell (i, j) is the
// square [i, i + 1] x [j, j + 1]: tracing yields one record per vertex and per grid-line crossing,
// and marking walks the crossings cell by cell, classifies how the line passes each cell and
// records which cell edges the part of the cell cut off by the line touches. Records of all lines
// traced into one mesh accumulate until ClearCrossingMaps.
//
// Side and direction codes are one 8-direction bit code, counter-clockwise from east: 0x01 east,
// 0x02 north-east, 0x04 north, 0x08 north-west, 0x10 west, 0x20 south-west, 0x40 south,
// 0x80 south-east (v grows to the north).
//
// Not thread-safe; the owner (plane, connector) uses it on its own thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

template <class T> struct CPoint2
{
    T x;
    T y;
};

class CCoordMesh2
{
public:
    // Record kinds.
    static constexpr uint8_t kVertex = 1;
    static constexpr uint8_t kVerticalLine = 2;
    static constexpr uint8_t kHorizontalLine = 4;
    // Directions of a crossing.
    static constexpr uint8_t kTowardsIncreasing = 0x40;
    static constexpr uint8_t kTowardsDecreasing = 0x80;
    // Side codes.
    static constexpr uint8_t kEast = 0x01;
    static constexpr uint8_t kNorth = 0x04;
    static constexpr uint8_t kWest = 0x10;
    static constexpr uint8_t kSouth = 0x40;
    // Relative edges of a passed cell, seen in the direction of travel, and its corners.
    static constexpr int kOpposite = 1;
    static constexpr int kEntrySide = 2;
    static constexpr int kRightSide = 4;
    static constexpr int kLeftSide = 8;
    static constexpr int kOppositeRight = 5;
    static constexpr int kEntryRight = 6;
    static constexpr int kOppositeLeft = 9;
    static constexpr int kEntryLeft = 10;
    // Pass codes of ClassifyPass.
    static constexpr int kPassStraight = 1;
    static constexpr int kPassRight = 4;
    static constexpr int kPassLeft = 8;
    static constexpr int kPassBackRight = 6;
    static constexpr int kPassBackLeft = 10;

    // Thresholds, in grid units unless said otherwise.
    static constexpr double kMergeDistance = 1e-6; // metres, BuildCrossingMap
    static constexpr double kSmallestPart = 1e-6;
    static constexpr double kJoinGap = 0.01;
    static constexpr double kOnPathCover = 0.99;

    struct tagCrossFlg
    {
        uint8_t kind;      // kVertex, kVerticalLine or kHorizontalLine
        uint8_t direction; // kTowardsIncreasing / kTowardsDecreasing; 0 for a vertex
        int32_t lineIndex; // grid line crossed; 0 for a vertex
        double u;
        double v;
        double distance; // metres from the segment's start vertex; 0 for a vertex
        int32_t segment; // segment the record lies on (a vertex: the segment it starts; the last: n - 1)
        int32_t link;    // -1, or the record this one is merged into
    };

    // One covered stretch of an edge, in the grid coordinate along it.
    struct tagCoveredPart
    {
        double upper;
        double lower;
    };

    struct tagEdgeCover
    {
        int32_t i;
        int32_t j;
        uint8_t orientation; // 1 vertical edge (i, j)-(i, j + 1), 0 horizontal edge (i, j)-(i + 1, j)
        uint8_t isNew;       // 1 at creation; users clear it once they have acted on the edge
        uint8_t onPath;
        int32_t segment; // of the crossing that last marked the edge
        double u;
        double v;
        double distance;
        int32_t direction; // 1: the path runs towards increasing v (vertical) or u (horizontal)
        std::vector<tagCoveredPart> parts; // disjoint, increasing
    };

    struct tagCellPass
    {
        int64_t entry;
        int64_t exit;
        tagEdgeCover *edges[3];
        double weights[3];
    };

    struct tagStationPoint
    {
        int32_t station;
        double value;
        double x;
        double y;
    };

    struct tagStationCross
    {
        int32_t station;
        double value;
        double x;
        double y;
        tagCrossFlg cross; // its segment field holds the station
    };

    using EdgeMap = std::map<uint64_t, tagEdgeCover>;

    struct RelativeOffset
    {
        int32_t di;
        int32_t dj;
        uint8_t vertical; // which map the edge lives in (meaningless for corners)
    };

    CCoordMesh2() : CCoordMesh2(1.0, 1.0) {}
    CCoordMesh2(double dx, double dy) { SetCellSize(dx, dy); }

    void SetCellSize(double dx, double dy);
    double GetDx() const { return m_dx; }
    double GetDy() const { return m_dy; }
    double GetInvDx() const { return m_invDx; }
    double GetInvDy() const { return m_invDy; }

    EdgeMap &VerticalEdges() { return m_vertical; }
    EdgeMap &HorizontalEdges() { return m_horizontal; }
    const EdgeMap &VerticalEdges() const { return m_vertical; }
    const EdgeMap &HorizontalEdges() const { return m_horizontal; }

    // Map key of the edge with corner (i, j); j is masked so that a negative j stays in the low half.
    static uint64_t EdgeKey(int32_t i, int32_t j)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
    }
    static uint8_t OppositeSide(uint8_t code) { return static_cast<uint8_t>((code << 4) | (code >> 4)); }
    static uint8_t QuarterTurnLeft(uint8_t code) { return static_cast<uint8_t>((code << 2) | (code >> 6)); }
    // Side through which the line enters the next cell: 0 for a vertex.
    static uint8_t EntryCode(const tagCrossFlg &r);

    // Appends the vertex and crossing records of the polyline (metres) and their points; crossings
    // within mergeDistance (m) of an earlier kept one, or of the segment's end, are linked to it.
    // Returns the out-point count minus the input-point count (with empty outputs: the number of
    // crossings); nothing is added for fewer than two points. Segments with a non-finite or
    // out-of-grid coordinate add their vertices only.
    int TracePolyline(std::span<const CPoint2<double>> points, std::vector<CPoint2<double>> &outPoints,
                      std::vector<tagCrossFlg> &outRecords, double mergeDistance) const;

    // The same trace for points that carry a station and a value: vertices keep theirs; a crossing
    // takes the station of its segment's start (rule 1), end (rule 2) or nearer vertex (other
    // rules), and the value interpolated by distance. Null for fewer than two points.
    std::unique_ptr<std::vector<tagStationCross>> TraceStationLine(std::span<const tagStationPoint> points,
                                                                   int tagRule) const;

    // Walks records 0 .. count - 1 (parallel to their points) and marks the edges of every cell the
    // line passes. pointAt(k) returns CPoint2<double> in metres, recordAt(k) a tagCrossFlg reference,
    // both for a uint64_t k.
    template <class PointAt, class RecordAt>
    void MarkCellPasses(PointAt pointAt, RecordAt recordAt, uint64_t count, std::vector<tagCellPass> &passes);

    void BuildCrossingMap(std::span<const CPoint2<double>> points);
    void ClearCrossingMaps();

    // Pass code of a cell entered at `entry` through side `entryCode` and left at `exit` through
    // side `exitSide`: 1 straight, 4 right turn, 8 left turn, 10 / 6 back out through the entry side
    // towards its left / right end.
    static int ClassifyPass(const CPoint2<double> &entry, uint8_t entryCode, const CPoint2<double> &exit,
                            uint8_t exitSide);

    // Offset from a pass's reference corner (the left end of its entry side) to a relative edge or
    // corner; any entry code other than north, west and south is taken as east.
    static RelativeOffset RelativeEdge(uint8_t entryCode, int relative);

    // The record of a relative edge, made on first use with direction flag `flag`, inverted as the
    // entry code and edge require so that it tells the path's direction along the edge.
    tagEdgeCover *GetEdgeCover(uint8_t entryCode, int32_t m, int32_t l, int relative, int32_t flag);

    // Covers the edge from the crossing (u, v) to a corner of the pass; returns the part's length.
    double CoverToCorner(tagEdgeCover &rec, uint8_t entryCode, int32_t m, int32_t l, int corner, double u,
                         double v) const;
    // Covers the entry side between two crossings; returns the part's length.
    double CoverBetween(tagEdgeCover &rec, uint8_t entryCode, double u0, double v0, double u1,
                        double v1) const;
    // Merges [lo, hi] into the record's parts (nothing once the edge is on path or for a part under
    // kSmallestPart), joins gaps up to kJoinGap and sets on-path once one part covers over kOnPathCover.
    static void AddCoveredPart(tagEdgeCover &rec, double lo, double hi);

private:
    void AppendCrossings(const CPoint2<double> &p0, const CPoint2<double> &p1, int32_t segment,
                         std::vector<tagCrossFlg> &out) const;
    tagCrossFlg VertexRecord(double x, double y, int32_t segment) const;
    void MarkPass(int64_t d, const tagCrossFlg &entry, const CPoint2<double> &entryPoint, int64_t i,
                  const tagCrossFlg &exit, const CPoint2<double> &exitPoint, uint8_t entryCode,
                  std::span<const CPoint2<double>> pieceUv, std::vector<tagCellPass> &passes);

    double m_dx = 1.0;
    double m_invDx = 1.0;
    double m_dy = 1.0;
    double m_invDy = 1.0;
    EdgeMap m_vertical;
    EdgeMap m_horizontal;
    std::vector<CPoint2<double>> m_piece; // scratch: grid points of the current pass
};

template <class PointAt, class RecordAt>
void CCoordMesh2::MarkCellPasses(PointAt pointAt, RecordAt recordAt, uint64_t count,
                                 std::vector<tagCellPass> &passes)
{
    if (count < 2)
    {
        return;
    }
    uint64_t d = 0;
    uint8_t c = EntryCode(recordAt(0));
    for (uint64_t i = 0; i + 1 < count; ++i)
    {
        const tagCrossFlg &r = recordAt(i);
        if (r.kind == kVertex)
        {
            continue;
        }
        if (r.link >= 0 && (r.link == recordAt(d).link || static_cast<uint64_t>(r.link) == d))
        {
            continue;
        }
        if (d != 0)
        {
            m_piece.clear();
            for (uint64_t k = d; k <= i; ++k)
            {
                const tagCrossFlg &p = recordAt(k);
                m_piece.push_back({p.u, p.v});
            }
            MarkPass(static_cast<int64_t>(d), recordAt(d), pointAt(d), static_cast<int64_t>(i), r, pointAt(i),
                     c, m_piece, passes);
        }
        d = i;
        c = EntryCode(r);
    }
}
