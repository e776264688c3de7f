// Cutting polylines and rings to a box, with edge flags.
#include "geometry_fixtures.h"
#include "orva/geometry/lines.h"
#include "orva/geometry/trimming.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ORVA
{
namespace
{

// The sides are given as south, west, north, east, so the box spans 0 to 1 in both directions. A
// cut edge therefore shows up as a coordinate of exactly 0 or 1.
const latlon_range unit_box(0, 0, 1, 1);

using geometry_test::square;

// Position and flag both.
::testing::AssertionResult is(const latlonedge &v, const latlon &p, bool edge)
{
    // The cast to the base compares position alone, exactly and without a tolerance, so expected
    // values must be ones the clipping arithmetic reaches without rounding.
    if (static_cast<const latlon &>(v) == p && v.edge == edge)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.latitude << ", " << v.longitude << ", " << v.edge << ")";
}

TEST(Trimming, PolygonInsideKeepsOrderFromLastVertex)
{
    // No side of this square reaches the box, so nothing is cut and the test sees just vertex
    // order and flags.
    const latlon_line_t ring = square(0.25, 0.25, 0.75, 0.75);
    std::vector<latlonedge> out;
    ring.trim_polygon(unit_box, out);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // For i = 0 the index is 3 and for i = 1 it is 0, so the output begins at the start of the
        // closing segment, which runs from the last vertex to the first.
        EXPECT_EQ(static_cast<const latlon &>(out[i]), ring[(i + 3) % 4]) << i;
        EXPECT_TRUE(out[i].edge) << i;
    }

    // A repeated closing vertex is kept once.
    latlon_line_t closed = ring;
    // Now the last of five vertices equals the first. Starting from the last one gives ring[0],
    // ring[1], ring[2], ring[3], hence the unshifted index below.
    closed.push_back(ring[0]);
    closed.trim_polygon(unit_box, out);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<const latlon &>(out[i]), ring[i]) << i;
}

TEST(Trimming, PolygonContainingBoxGivesCorners)
{
    std::vector<latlonedge> out;
    square(-1, -1, 2, 2).trim_polygon(unit_box, out);
    ASSERT_EQ(out.size(), 4u);
    for (const latlonedge &v : out)
    {
        EXPECT_TRUE((v.latitude == 0 || v.latitude == 1) && (v.longitude == 0 || v.longitude == 1));
        // Every side of the input lies outside the box, so the four output edges come from the cut
        // and carry no flag.
        EXPECT_FALSE(v.edge);
    }
    latlon_line_t corners(out.begin(), out.end());
    EXPECT_EQ(corners.orientation(), sign_negative);
    // The area is positive although the orientation is negative, so latlon_area gives no hint of
    // the winding.
    EXPECT_EQ(corners.latlon_area(), 1.0);
}

TEST(Trimming, PolygonOverlappingCorner)
{
    // The square (-1, -1)-(0.5, 0.5) keeps (0, 0)-(0.5, 0.5); its edges along the box's south and
    // west edges are the cut's, the other two the input's.
    std::vector<latlon> points;
    std::vector<bool> flags;
    // This overload splits the result into two parallel vectors, where flags[i] belongs to
    // points[i].
    square(-1, -1, 0.5, 0.5).trim_polygon(unit_box, points, flags);
    ASSERT_EQ(points.size(), 4u);
    ASSERT_EQ(flags.size(), 4u);
    EXPECT_EQ(latlon_line_t(points.begin(), points.end()).latlon_area(), 0.25);
    for (size_t i = 0; i < 4; ++i)
    {
        // A flag describes the edge from its vertex to the next one, and the modulo pairs the last
        // vertex with the first.
        const latlon &a = points[i], &b = points[(i + 1) % 4];
        const bool along_box = (a.latitude == 0 && b.latitude == 0) || (a.longitude == 0 && b.longitude == 0);
        EXPECT_EQ(flags[i], !along_box) << i;
    }

    // Trimming again keeps the flags it was given.
    std::vector<latlonedge> flagged(4), again;
    for (size_t i = 0; i < 4; ++i)
        flagged[i] = latlonedge(points[i], flags[i]);
    // The input flags matter here: two of the edges are already false, and they must not turn true
    // merely because the whole ring lies within the box.
    trim_polygon(flagged.data(), flagged.size(), unit_box, again);
    ASSERT_EQ(again.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // The second pass may start at another vertex, so vertices are matched by position instead
        // of by index.
        const auto it = std::find_if(flagged.begin(), flagged.end(), [&](const latlonedge &v) {
            return static_cast<const latlon &>(v) == again[i];
        });
        // This has to stop the test before the iterator is dereferenced on the next line.
        ASSERT_NE(it, flagged.end());
        EXPECT_EQ(again[i].edge, it->edge) << i;
    }
    // Trimming a ring in place, to a smaller box.
    trim_polygon(again.data(), again.size(), latlon_range(0, 0, 0.25, 0.25), again);
    ASSERT_EQ(again.size(), 4u);
    // The smaller box lies wholly inside the ring, so the result is the box itself: 0.25 * 0.25 =
    // 0.0625.
    EXPECT_EQ(latlon_line_t(again.begin(), again.end()).latlon_area(), 0.0625);
}

TEST(Trimming, RejectionAndTooFew)
{
    // The latitudes 0.2 to 0.8 fall within the box, so the longitudes, -3 to -2, are what rejects
    // it.
    const latlon_line_t west{{0.2, -3}, {0.5, -2}, {0.8, -3}};
    EXPECT_FALSE(may_overlap_range(west.data(), west.size(), unit_box));
    EXPECT_FALSE(may_overlap_range(west.data(), 0, unit_box));
    // Three stale elements go in, so an empty result proves that the output is cleared even when
    // the ring is rejected.
    std::vector<latlonedge> out(3);
    west.trim_polygon(unit_box, out);
    EXPECT_TRUE(out.empty());
    // Overlapping boxes of points that miss the box are not rejected quickly.
    const latlon_line_t diagonal{{-1, 0.5}, {0.5, 2}};
    // The points span latitude -1 to 0.5 and longitude 0.5 to 2, which overlaps the box, yet the
    // line meets latitude 0 at longitude 1.5. A true result thus means a possible overlap that
    // still needs clipping.
    EXPECT_TRUE(may_overlap_range(diagonal.data(), diagonal.size(), unit_box));
    std::vector<latlon> plain(2);
    latlon_line_t{{0.2, 0.2}, {0.4, 0.4}}.trim_polygon(unit_box, plain);
    EXPECT_TRUE(plain.empty());
}

TEST(Trimming, AltitudeInterpolatedAlongCut)
{
    const latlonalt ring[] = {{-0.5, 0.2, 100}, {0.5, 0.6, 300}, {0.5, 0.2, 500}};
    std::vector<latlonalt> out;
    trim_polygon(ring, 3, unit_box, out);
    ASSERT_EQ(out.size(), 4u);
    int found = 0;
    for (const latlonalt &v : out)
    {
        // At latitude 0 the first side is halfway, giving longitude (0.2 + 0.6) / 2 = 0.4 and
        // altitude (100 + 300) / 2 = 200. The closing side gives 0.2 and (500 + 100) / 2 = 300.
        if (v == latlonalt(0, 0.4, 200) || v == latlonalt(0, 0.2, 300))
            ++found;
    }
    EXPECT_EQ(found, 2) << "both crossings of the south edge, halfway in latitude, longitude and altitude";
}

TEST(Trimming, PolylinePieces)
{
    std::vector<latlonedge> out;
    // Leaves through the east edge and comes back.
    const latlon_line_t out_and_back{{0.5, 0.2}, {0.5, 1.5}, {0.8, 1.5}, {0.8, 0.5}};
    // The last argument tells whether the vertices form a ring; with false no closing segment is
    // added.
    out_and_back.trim_polyline(unit_box, out, false);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(is(out[0], latlon(0.5, 0.2), true));
    EXPECT_EQ(static_cast<const latlon &>(out[1]), latlon(0.5, 1));
    EXPECT_FALSE(out[1].edge) << "the exit vertex ends the first piece";
    EXPECT_EQ(static_cast<const latlon &>(out[2]), latlon(0.8, 1));
    // The flag is true because a visible segment leads on from the entry vertex; a false flag
    // marks the end of a piece.
    EXPECT_TRUE(out[2].edge);
    EXPECT_FALSE(out[3].edge);

    // Two consecutive visible segments: one piece, the shared vertex once.
    latlon_line_t{{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.2}}.trim_polyline(unit_box, out, false);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[0].edge);
    EXPECT_TRUE(out[1].edge);
    EXPECT_FALSE(out[2].edge);

    // Only the corner (0, 0) is touched: a lone vertex, which an open polyline does not keep.
    const latlon_line_t corner{{-0.5, 0.5}, {0.5, -0.5}};
    std::vector<latlonedge> pieces;
    // Along this segment latitude and longitude sum to 0, so it meets the box at (0, 0) alone.
    // clip_segment does append that vertex; dropping it is left to trim_polyline.
    unit_box.clip_segment(corner[0], corner[1], pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(is(pieces[0], latlon(0, 0), false));
    corner.trim_polyline(unit_box, out, false);
    EXPECT_TRUE(out.empty());

    // A ring's outline starts with the closing segment; the repeated first vertex goes.
    square(0.25, 0.25, 0.75, 0.75).trim_polyline(unit_box, out, true);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(static_cast<const latlon &>(out[0]), latlon(0.75, 0.25));
    // No vertex ends a piece here, since the last one leads back to the first.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const latlonedge &v) { return v.edge; }));
}

TEST(Trimming, ClipSegmentContinuesPieces)
{
    std::vector<latlonedge> out;
    unit_box.clip_segment(latlon(-1, 0.5), latlon(0.5, 0.5), out);
    // This segment starts where the previous one ended, so the shared vertex is not appended again
    // and its flag reads true, as the piece goes on.
    unit_box.clip_segment(latlon(0.5, 0.5), latlon(0.5, 2), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(is(out[0], latlon(0, 0.5), true));
    EXPECT_TRUE(is(out[1], latlon(0.5, 0.5), true));
    EXPECT_TRUE(is(out[2], latlon(0.5, 1), false));
    unit_box.clip_segment(latlon(2, 2), latlon(3, 3), out);
    EXPECT_EQ(out.size(), 3u) << "an invisible segment appends nothing";
}

} // namespace
} // namespace ORVA
