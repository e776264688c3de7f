// Line tracing and edge marking on small hand-drawn grids, checked against geometry worked out by
// hand: crossing positions and distances, cut-off cell parts and the path along their edges.
#include "mesh/coord_mesh2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Mesh = CCoordMesh2;
using Point = CPoint2<double>;

// TracePolyline fills the two vectors in step: points[k] is the position of records[k]. Mark reads
// both with one index, so dropping or reordering an entry in one vector without the other breaks
// the pairing.
struct Trace
{
    std::vector<Point> points;
    std::vector<Mesh::tagCrossFlg> records;
    // Counts crossings without the polyline's own vertices: a segment over two grid lines returns
    // 2 but leaves four records.
    int result = 0;
};

Trace TraceLine(const Mesh &mesh, std::vector<Point> line, double merge = Mesh::kMergeDistance)
{
    Trace t;
    t.result = mesh.TracePolyline(line, t.points, t.records, merge);
    return t;
}

std::vector<Mesh::tagCellPass> Mark(Mesh &mesh, const Trace &t)
{
    std::vector<Mesh::tagCellPass> passes;
    // The mesh pulls points and records through index callbacks. The second lambda spells out its
    // reference return type because a plain lambda would copy each record.
    mesh.MarkCellPasses([&t](uint64_t k) { return t.points[k]; },
                        [&t](uint64_t k) -> const Mesh::tagCrossFlg & { return t.records[k]; },
                        t.records.size(), passes);
    return passes;
}

// The pointer leads into the mesh's own map, so a test can compare it with the edge pointers held
// by a pass. It lasts no longer than the map entry, and an edge that was never covered gives null.
const Mesh::tagEdgeCover *Find(const Mesh::EdgeMap &map, int32_t i, int32_t j)
{
    auto it = map.find(Mesh::EdgeKey(i, j));
    return it == map.end() ? nullptr : &it->second;
}

TEST(CoordMesh2Trace, SegmentInsideOneCellGivesItsVerticesOnly)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.2, 0.2}, {0.8, 0.7}});
    EXPECT_EQ(t.result, 0);
    ASSERT_EQ(t.records.size(), 2u);
    EXPECT_EQ(t.records[0].kind, Mesh::kVertex);
    EXPECT_EQ(t.records[0].segment, 0);
    EXPECT_EQ(t.records[1].kind, Mesh::kVertex);
    EXPECT_EQ(t.records[1].segment, 1); // the last vertex carries n - 1
    // A link of -1 means the record was not merged with a neighbour; otherwise it holds the index
    // of the record it coincides with.
    EXPECT_EQ(t.records[0].link, -1);
}

struct CrossingCase
{
    double dx;
    Point from;
    Point to;
    // Direction of travel across the line: 0x40 going east, 0x80 going west. This is not the side
    // coding of ClassifyPass, where 0x40 goes with an exit at y = 0.
    uint8_t direction;
    int32_t lines[2];
    double distances[2];
};

constexpr CrossingCase kCrossings[] = {
    {1.0, {0.5, 0.5}, {2.5, 0.5}, 0x40, {1, 2}, {0.5, 1.5}},
    {1.0, {2.5, 0.5}, {0.5, 0.5}, 0x80, {2, 1}, {0.5, 1.5}},
    {2.0, {1.0, 0.5}, {5.0, 0.5}, 0x40, {1, 2}, {1.0, 3.0}}, // distances in metres
};

TEST(CoordMesh2Trace, VerticalLineCrossings)
{
    for (const CrossingCase &c : kCrossings)
    {
        Mesh mesh(c.dx, 1.0);
        Trace t = TraceLine(mesh, {c.from, c.to});
        EXPECT_EQ(t.result, 2);
        ASSERT_EQ(t.records.size(), 4u);
        for (int k = 0; k < 2; ++k)
        {
            // Records 0 and 3 are the two end vertices, so the crossings sit at 1 and 2 in the
            // order they are met, even when the line runs west and the line indices fall.
            const Mesh::tagCrossFlg &r = t.records[1 + k];
            EXPECT_EQ(r.kind, Mesh::kVerticalLine);
            EXPECT_EQ(r.direction, c.direction);
            EXPECT_EQ(r.lineIndex, c.lines[k]);
            EXPECT_DOUBLE_EQ(r.u, c.lines[k]);
            EXPECT_DOUBLE_EQ(r.v, 0.5);
            EXPECT_DOUBLE_EQ(r.distance, c.distances[k]);
            EXPECT_EQ(r.segment, 0);
            EXPECT_EQ(r.link, -1);
            EXPECT_DOUBLE_EQ(t.points[1 + k].x, c.lines[k] * c.dx);
        }
    }
}

// The diagonal meets corners (1, 1) and (2, 2), and each corner yields a vertical and a horizontal
// crossing at the same place. Two vertices and four crossings make six records. The horizontal one
// links back to the vertical one, so no zero-length pass appears between them.
TEST(CoordMesh2Trace, CornerCrossingIsMergedAndMarkedAsOnePass)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.5}, {2.5, 2.5}});
    ASSERT_EQ(t.records.size(), 6u);
    EXPECT_EQ(t.records[1].kind, Mesh::kVerticalLine);
    EXPECT_EQ(t.records[1].link, -1);
    EXPECT_EQ(t.records[2].kind, Mesh::kHorizontalLine);
    EXPECT_EQ(t.records[2].link, 1);
    EXPECT_EQ(t.records[4].link, 3);

    std::vector<Mesh::tagCellPass> passes = Mark(mesh, t);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].entry, 1);
    EXPECT_EQ(passes[0].exit, 3);
    // Through cell (1, 1) corner to corner: the south and east sides carry the path.
    const Mesh::tagEdgeCover *south = Find(mesh.HorizontalEdges(), 1, 1);
    const Mesh::tagEdgeCover *east = Find(mesh.VerticalEdges(), 2, 1);
    ASSERT_TRUE(south && east);
    EXPECT_TRUE(south->onPath);
    EXPECT_TRUE(east->onPath);
}

// A link can also point forward. The crossing at x = 2 lies 1e-7 before the end vertex, within the
// merge distance of 1e-6, so record 2 links to record 3. The crossing at x = 1 is far from both
// ends and stays unlinked.
TEST(CoordMesh2Trace, CrossingNearTheSegmentEndLinksToTheNextVertex)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.5}, {2.0000001, 0.5}}, 1e-6);
    ASSERT_EQ(t.records.size(), 4u);
    EXPECT_EQ(t.records[1].link, -1);
    EXPECT_EQ(t.records[2].link, 3);
}

TEST(CoordMesh2Trace, SinglePointTracesNothing)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.5}});
    EXPECT_EQ(t.result, 0);
    EXPECT_TRUE(t.records.empty());
    EXPECT_TRUE(t.points.empty());
    mesh.BuildCrossingMap(std::vector<Point>{{0.5, 0.5}});
    EXPECT_TRUE(mesh.VerticalEdges().empty());
    EXPECT_TRUE(mesh.HorizontalEdges().empty());
    const Mesh::tagStationPoint one[] = {{3, 10.0, 0.5, 0.5}};
    // Too short a station line gives a null result, not an empty list, so a caller has to test the
    // pointer before reading it.
    EXPECT_EQ(mesh.TraceStationLine(one, 1), nullptr);
}

// Both segments touch the NaN vertex, so neither yields a crossing. The outer vertices are not
// joined across it either: that would add crossings at x = 1 and x = 2 and make five records.
TEST(CoordMesh2Trace, NonFiniteSegmentAddsItsVerticesOnly)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.5}, {NAN, 3.5}, {2.5, 0.5}});
    EXPECT_EQ(t.records.size(), 3u);
}

TEST(CoordMesh2Trace, StationLineTagsAndValues)
{
    Mesh mesh(1.0, 1.0);
    // Crossings at u = 1, 2, 3 and 4: 1/8, 3/8, 5/8 and 7/8 along the segment.
    const Mesh::tagStationPoint line[] = {{7, 100.0, 0.5, 0.5}, {9, 140.0, 4.5, 0.5}};
    // The rule picks whose station number a crossing takes: 1 the segment's start, 2 its end, 0
    // the nearer of the two. Under rule 0 the crossings at 1/8 and 3/8 take 7, those at 5/8 and
    // 7/8 take 9.
    const struct
    {
        int rule;
        int32_t stations[4];
    } rules[] = {{1, {7, 7, 7, 7}}, {2, {9, 9, 9, 9}}, {0, {7, 7, 9, 9}}};
    for (const auto &r : rules)
    {
        auto out = mesh.TraceStationLine(line, r.rule);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), 6u);
        EXPECT_EQ((*out)[0].station, 7);
        // In a station line the segment field carries the station number, not the segment's index
        // as it does after TracePolyline.
        EXPECT_EQ((*out)[0].cross.segment, 7);
        EXPECT_EQ((*out)[5].station, 9);
        EXPECT_DOUBLE_EQ((*out)[5].value, 140.0);
        for (int k = 0; k < 4; ++k)
        {
            const Mesh::tagStationCross &c = (*out)[1 + k];
            EXPECT_EQ(c.station, r.stations[k]) << "rule " << r.rule;
            EXPECT_EQ(c.cross.segment, r.stations[k]);
            // The value is interpolated whatever the rule: the first crossing lies 1/8 along, so
            // it gets 100 + 40 / 8 = 105, and the rest follow in steps of 10.
            EXPECT_DOUBLE_EQ(c.value, 100.0 + 10.0 * (k + 0.5));
            EXPECT_DOUBLE_EQ(c.x, k + 1.0);
            EXPECT_EQ(c.cross.link, -1);
        }
    }
}

// The line cuts each cell at 0.3 of its height, so the smaller part lies to the south and the path
// follows the south edges. It starts inside cell 0 and ends inside cell 4; those two are not
// crossed from side to side, which leaves three passes.
TEST(CoordMesh2Mark, HorizontalLineSetsTheSouthEdgesOnPath)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.3}, {4.5, 0.3}});
    std::vector<Mesh::tagCellPass> passes = Mark(mesh, t);
    ASSERT_EQ(passes.size(), 3u);
    for (int i = 1; i <= 3; ++i)
    {
        const Mesh::tagEdgeCover *south = Find(mesh.HorizontalEdges(), i, 0);
        ASSERT_TRUE(south) << i;
        EXPECT_TRUE(south->onPath);
        EXPECT_EQ(passes[i - 1].edges[1], south);
        EXPECT_EQ(Find(mesh.HorizontalEdges(), i, 1), nullptr);
    }
    EXPECT_EQ(mesh.HorizontalEdges().size(), 3u);
    for (int i = 1; i <= 4; ++i)
    {
        const Mesh::tagEdgeCover *side = Find(mesh.VerticalEdges(), i, 0);
        ASSERT_TRUE(side) << i;
        EXPECT_FALSE(side->onPath);
        // Edges 2 and 3 are covered twice, as the exit of one pass and the entry of the next, yet
        // the equal parts collapse into one.
        ASSERT_EQ(side->parts.size(), 1u);
        EXPECT_DOUBLE_EQ(side->parts[0].lower, 0.0);
        EXPECT_DOUBLE_EQ(side->parts[0].upper, 0.3);
    }
}

TEST(CoordMesh2Mark, CoveredPartsJoinSmallGaps)
{
    struct Row
    {
        double parts[2][2];
        int count;
        bool onPath;
        size_t kept;
    };
    // Gaps of 0.005 are bridged, also at the end of the edge, while a gap of 0.02 keeps the parts
    // separate and the edge off the path. A sliver of 5e-7 is dropped altogether. The {0, 0} pairs
    // are filler that count leaves out.
    constexpr Row rows[] = {
        {{{0.0, 0.5}, {0.505, 1.0}}, 2, true, 1},
        {{{0.0, 0.5}, {0.52, 1.0}}, 2, false, 2},
        {{{0.0, 0.995}, {0, 0}}, 1, true, 1},
        {{{0.3, 0.5}, {0.0, 0.4}}, 2, false, 1}, // overlapping parts become one
        {{{0.2, 0.2000005}, {0, 0}}, 1, false, 0},
    };
    for (const Row &r : rows)
    {
        Mesh::tagEdgeCover rec{};
        for (int k = 0; k < r.count; ++k)
        {
            Mesh::AddCoveredPart(rec, r.parts[k][0], r.parts[k][1]);
        }
        EXPECT_EQ(rec.onPath != 0, r.onPath) << r.parts[0][0] << ".." << r.parts[0][1];
        EXPECT_EQ(rec.parts.size(), r.kept);
    }
    Mesh::tagEdgeCover rec{};
    Mesh::AddCoveredPart(rec, 0.0, 0.995);
    Mesh::AddCoveredPart(rec, 0.0, 1.0);
    ASSERT_EQ(rec.parts.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.parts[0].upper, 0.995); // on path: further parts are ignored
}

// The path enters cell (1, 0) halfway up its west side and leaves halfway along its north side.
// The cut-off corner is the north-west one, so the upper half of the west edge and the western
// half of the north edge are covered, 0.5 each.
TEST(CoordMesh2Mark, EastwardLeftTurnRunsNorthThenEast)
{
    Mesh mesh(1.0, 1.0);
    Trace t = TraceLine(mesh, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}});
    std::vector<Mesh::tagCellPass> passes = Mark(mesh, t);
    ASSERT_EQ(passes.size(), 1u);
    const Mesh::tagEdgeCover *west = Find(mesh.VerticalEdges(), 1, 0);
    const Mesh::tagEdgeCover *north = Find(mesh.HorizontalEdges(), 1, 1);
    ASSERT_TRUE(west && north);
    EXPECT_EQ(west->direction, 1);
    EXPECT_EQ(north->direction, 1);
    EXPECT_EQ(passes[0].edges[0], west);
    EXPECT_EQ(passes[0].edges[1], north);
    EXPECT_EQ(passes[0].edges[2], nullptr);
    EXPECT_DOUBLE_EQ(passes[0].weights[0], 0.5);
    EXPECT_DOUBLE_EQ(passes[0].weights[1], 0.5);
    // Each record keeps the crossing it was covered from.
    EXPECT_DOUBLE_EQ(west->v, 0.5);
    EXPECT_DOUBLE_EQ(north->u, 1.5);
    EXPECT_EQ(north->segment, 1);
    // A fresh record starts as new. LayCrossingWall clears the flag once it has handled the edge,
    // so a later wall skips it.
    EXPECT_EQ(west->isNew, 1);
}

// Passes drawn through cell (2, 5) entering from the west, then turned a quarter at a time about
// the cell's centre so that every entry side is covered.
enum Side : uint8_t
{
    // The order is counter-clockwise, which lets Place turn a side by adding one modulo four.
    // Reordering the names would break it.
    W,
    S,
    E,
    N
};

// The edges of a case are listed in the order the path runs along them, and weight is the share of
// the edge that this pass covers.
struct EdgeExpect
{
    Side side;
    bool onPath;
    double weight;
    int increasing; // the path runs towards increasing coordinate along the edge (west-entry frame)
};

struct PassCase
{
    const char *name;
    // The sides lie at 0.5 from the centre, so the end points fall in neighbouring cells and just
    // the middle cell is passed through.
    Point local[3]; // relative to the cell centre, in cells
    int count;
    EdgeExpect edges[3];
    int edgeCount;
};

constexpr PassCase kPasses[] = {
    {"left turn",
     {{-1.0, -0.25}, {0.25, -0.25}, {0.25, 1.0}},
     3,
     {{W, false, 0.75, 1}, {N, false, 0.75, 1}},
     2},
    {"right turn",
     {{-1.0, 0.25}, {0.25, 0.25}, {0.25, -1.0}},
     3,
     {{W, false, 0.75, 0}, {S, false, 0.75, 1}},
     2},
    {"straight, north part smaller",
     {{-1.0, 0.25}, {1.0, 0.25}},
     2,
     {{W, false, 0.25, 1}, {N, true, 1.0, 1}, {E, false, 0.25, 0}},
     3},
    {"straight, south part smaller",
     {{-1.0, -0.25}, {1.0, -0.25}},
     2,
     {{W, false, 0.25, 0}, {S, true, 1.0, 1}, {E, false, 0.25, 1}},
     3},
    {"back out to the north", {{-0.9, -0.45}, {0.0, 0.0}, {-0.9, 0.45}}, 3, {{W, false, 0.5, 1}}, 1},
    {"back out to the south", {{-0.9, 0.45}, {0.0, 0.0}, {-0.9, -0.45}}, 3, {{W, false, 0.5, 0}}, 1},
};

struct Placed
{
    const Mesh::EdgeMap *map;
    int32_t i;
    int32_t j;
    int increasing;
};

// The edge of cell (2, 5) on a side turned `quarters` times counter-clockwise, and the path's
// direction along it: a quarter turn carries north onto west and east onto north.
Placed Place(const Mesh &mesh, Side side, int increasing, int quarters)
{
    bool vertical = side == W || side == E;
    for (int q = 0; q < quarters; ++q)
    {
        side = static_cast<Side>((side + 1) % 4);
        // Turning north gives west, so a vertical edge flips its direction; turning east gives
        // north, so a horizontal one keeps it. A west edge run northwards becomes a south edge run
        // westwards, then an east edge run southwards.
        if (vertical)
        {
            increasing = 1 - increasing;
        }
        vertical = !vertical;
    }
    switch (side)
    {
    case W:
        return {&mesh.VerticalEdges(), 2, 5, increasing};
    case E:
        return {&mesh.VerticalEdges(), 3, 5, increasing};
    case S:
        return {&mesh.HorizontalEdges(), 2, 5, increasing};
    default:
        return {&mesh.HorizontalEdges(), 2, 6, increasing};
    }
}

TEST(CoordMesh2Mark, HandDrawnPassesFromEverySide)
{
    for (const PassCase &c : kPasses)
    {
        for (int quarters = 0; quarters < 4; ++quarters)
        {
            SCOPED_TRACE(std::string(c.name) + ", turned " + std::to_string(quarters));
            std::vector<Point> line;
            for (int k = 0; k < c.count; ++k)
            {
                Point p = c.local[k];
                for (int q = 0; q < quarters; ++q)
                {
                    // Both new coordinates are computed from the old point before the assignment.
                    // One turn takes (-1, -0.25) to (0.25, -1), which lands at (2.75, 4.5) on the
                    // grid.
                    p = {-p.y, p.x};
                }
                line.push_back({2.5 + p.x, 5.5 + p.y});
            }
            // Each turn needs its own mesh, since covered parts gather in the maps and would spoil
            // the edge count below.
            Mesh mesh(1.0, 1.0);
            Trace t = TraceLine(mesh, line);
            std::vector<Mesh::tagCellPass> passes = Mark(mesh, t);
            ASSERT_EQ(passes.size(), 1u);
            // The total over both maps shows that no edge beyond the expected ones was touched.
            EXPECT_EQ(mesh.VerticalEdges().size() + mesh.HorizontalEdges().size(),
                      static_cast<size_t>(c.edgeCount));
            for (int k = 0; k < 3; ++k)
            {
                if (k >= c.edgeCount)
                {
                    EXPECT_EQ(passes[0].edges[k], nullptr);
                    EXPECT_EQ(passes[0].weights[k], 0.0);
                    continue;
                }
                const EdgeExpect &e = c.edges[k];
                const Placed p = Place(mesh, e.side, e.increasing, quarters);
                const Mesh::tagEdgeCover *rec = Find(*p.map, p.i, p.j);
                ASSERT_TRUE(rec) << "edge " << k;
                EXPECT_EQ(passes[0].edges[k], rec) << "edge " << k;
                EXPECT_EQ(rec->onPath != 0, e.onPath) << "edge " << k;
                EXPECT_NEAR(passes[0].weights[k], e.weight, 1e-12) << "edge " << k;
                EXPECT_EQ(rec->direction, p.increasing) << "edge " << k;
            }
        }
    }
}

// With entry on the west side, 1 is straight through, 4 a right turn, 8 a left turn, and 10 and 6
// a return through the same side above or below the entry. The last line shows that the side code
// matters as well as the points: the lower exit gives 10 there.
TEST(CoordMesh2Mark, ClassifyPassCodes)
{
    const Point e{0.0, 0.5};
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x10, {1.0, 0.5}, 0x01), 1);
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x10, {0.5, 0.0}, 0x40), 4);
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x10, {0.5, 1.0}, 0x04), 8);
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x10, {0.0, 0.7}, 0x10), 10);
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x10, {0.0, 0.3}, 0x10), 6);
    EXPECT_EQ(Mesh::ClassifyPass(e, 0x02, {0.0, 0.3}, 0x02), 10);
}

TEST(CoordMesh2Mark, EdgeKeysAndSideCodes)
{
    // The first index fills the high 32 bits and the second the low 32. A negative second index
    // must not spread its sign into the high half.
    EXPECT_EQ(Mesh::EdgeKey(1, -1), 0x00000001FFFFFFFFull);
    EXPECT_EQ(Mesh::EdgeKey(-1, 2), 0xFFFFFFFF00000002ull);
    EXPECT_LT(Mesh::EdgeKey(1, 5), Mesh::EdgeKey(-1, 0)); // compared unsigned
    EXPECT_EQ(Mesh::OppositeSide(0x01), 0x10);
    EXPECT_EQ(Mesh::OppositeSide(0x80), 0x08);
    EXPECT_EQ(Mesh::QuarterTurnLeft(0x01), 0x04);
    // A left turn moves the bit up two places and an opposite side is four places away, both
    // wrapping within eight bits: 0x40 comes round to 0x01.
    EXPECT_EQ(Mesh::QuarterTurnLeft(0x40), 0x01);
    EXPECT_EQ(Mesh::QuarterTurnLeft(0x80), 0x02);
}

TEST(CoordMesh2Mark, ClearCrossingMapsEmptiesBothMaps)
{
    Mesh mesh(1.0, 1.0);
    mesh.BuildCrossingMap(std::vector<Point>{{0.5, 0.3}, {4.5, 0.3}});
    // Checked before clearing, so that the test cannot pass on a map that was never filled.
    EXPECT_FALSE(mesh.VerticalEdges().empty());
    mesh.ClearCrossingMaps();
    EXPECT_TRUE(mesh.VerticalEdges().empty());
    EXPECT_TRUE(mesh.HorizontalEdges().empty());
}

} // namespace
