// Intersection, union, polyline clipping and splitting of rings.
#include "geometry_fixtures.h"
#include "orva/geometry/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>

namespace ORVA
{
namespace
{

using geometry_test::reversed;
using geometry_test::square;

// Adds the areas of separate rings and gives 0 for an empty list. Nothing is subtracted for holes,
// which is enough for the convex pairs below, since the union of two overlapping convex shapes has
// none.
double total_area(const std::list<latlon_line_t> &rings)
{
    double sum = 0;
    for (const latlon_line_t &r : rings)
        sum += r.latlon_area();
    return sum;
}

// Compares vertices exactly. That works because the callers look for small whole coordinates,
// which doubles hold without error.
bool holds(const latlon_line_t &ring, const latlon &p) { return std::find(ring.begin(), ring.end(), p) != ring.end(); }

// The same ring, perhaps starting at another vertex.
bool same_ring(const latlon_line_t &a, const latlon_line_t &b)
{
    // With equal sizes the modulo below wraps both rings alike. Two empty rings compare as
    // different, since the loop over shifts never runs.
    if (a.size() != b.size())
        return false;
    // Tries each vertex of a as the start. For a = A B C D and b = C D A B, shift 2 matches, as
    // a[(0 + 2) % 4] is C. Direction still counts: a reversed ring matches at no shift.
    for (size_t shift = 0; shift < a.size(); ++shift)
    {
        bool equal = true;
        for (size_t i = 0; i < a.size() && equal; ++i)
            equal = a[(i + shift) % a.size()] == b[i];
        if (equal)
            return true;
    }
    return false;
}

TEST(Clipping, SquaresOverlappingAtCorner)
{
    const latlon_line_t a = square(0, 0, 2, 2), b = square(1, 1, 3, 3);
    // The fixture's squares run in the negative direction. The expected rings below are built with
    // the same fixture, so the comparisons rest on this.
    ASSERT_EQ(a.orientation(), sign_negative);
    std::list<latlon_line_t> clipped, merged;
    ASSERT_TRUE(a.clip_polygon(b, clipped, sign_negative));
    ASSERT_EQ(clipped.size(), 1u);
    // The start vertex of a ring traced from crossings is left open here, so only the cyclic order
    // is compared.
    EXPECT_TRUE(same_ring(clipped.front(), square(1, 1, 2, 2)));

    ASSERT_TRUE(a.merge_polygon(b, merged, sign_negative));
    ASSERT_EQ(merged.size(), 1u);
    // Each square loses the corner lying inside the other, leaving 3 + 3 corners, and the two
    // crossings (1, 2) and (2, 1) make 8. The area is 4 + 4 - 1 = 7.
    EXPECT_EQ(merged.front().size(), 8u);
    EXPECT_EQ(merged.front().latlon_area(), 7.0);
    EXPECT_TRUE(holds(merged.front(), latlon(1, 2)) && holds(merged.front(), latlon(2, 1)));
    EXPECT_EQ(merged.front().orientation(), sign_negative);

    // The list starts with an unrelated square to show that the call replaces old content instead
    // of appending to it.
    std::list<latlon_line_t> both_clip{square(9, 9, 10, 10)}, both_merge;
    ASSERT_TRUE(a.clip_merge_polygon(b, both_clip, both_merge, sign_negative));
    ASSERT_EQ(both_clip.size(), 1u);
    ASSERT_EQ(both_merge.size(), 1u);
    // Unlike same_ring, this comparison includes the start vertex: the combined call must give
    // exactly what the two single calls give.
    EXPECT_EQ(both_clip.front(), clipped.front());
    EXPECT_EQ(both_merge.front(), merged.front());
}

TEST(Clipping, NoCrossingDecidedByContainment)
{
    const latlon_line_t outer = square(0, 0, 4, 4), inner = square(1, 1, 2, 2), away = square(6, 6, 7, 7);
    std::list<latlon_line_t> out, merged;
    // One pair of rings with the results expected in list order. The row holds references and
    // pointers to the local rings above, which must therefore outlive the table.
    struct row
    {
        const latlon_line_t &self, &other;
        std::vector<const latlon_line_t *> clip, merge;
        const char *what;
    };
    const row rows[] = {
        {outer, inner, {&inner}, {&outer}, "this contains other"},
        {inner, outer, {&inner}, {&outer}, "other contains this"},
        {outer, away, {}, {&outer, &away}, "disjoint"},
        {outer, outer, {&outer}, {&outer}, "the same ring"},
    };
    for (const row &r : rows)
    {
        // True means that the operation could be carried out, not that anything is left: the
        // disjoint pair returns true with an empty list.
        ASSERT_TRUE(r.self.clip_polygon(r.other, out, sign_negative)) << r.what;
        // A mismatch has to stop the test here, or the iterator below could run past the end of
        // out.
        ASSERT_EQ(out.size(), r.clip.size()) << r.what;
        auto it = out.begin();
        for (const latlon_line_t *expected : r.clip)
            EXPECT_EQ(*it++, *expected) << r.what;
        ASSERT_TRUE(r.self.merge_polygon(r.other, out, sign_negative)) << r.what;
        ASSERT_EQ(out.size(), r.merge.size()) << r.what;
        // The merge has refilled the list, so the iterator from the clip results can't be reused.
        it = out.begin();
        for (const latlon_line_t *expected : r.merge)
            EXPECT_EQ(*it++, *expected) << r.what;
        ASSERT_TRUE(r.self.clip_merge_polygon(r.other, out, merged, sign_negative)) << r.what;
        EXPECT_EQ(out.size(), r.clip.size()) << r.what;
        EXPECT_EQ(merged.size(), r.merge.size()) << r.what;
    }
    // Filled beforehand so that the check for an empty list proves a refused call clears its
    // output.
    out.assign(1, inner);
    // Two vertices enclose no area. The pair is refused whether the degenerate ring is the
    // argument, as here, or the object itself, as in the merge below.
    EXPECT_FALSE((outer.clip_polygon(latlon_line_t{{0, 0}, {1, 1}}, out, sign_negative)));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE((latlon_line_t{{0, 0}, {1, 1}}.merge_polygon(outer, out, sign_negative)));
}

TEST(Clipping, PolylineInsideAndOutside)
{
    const latlon_line_t ring = square(0, 0, 2, 2);
    const latlon_line_t through{{1, -1}, {1, 3}};
    std::list<latlon_line_t> out;
    // The line keeps latitude 1 and meets the ring at longitudes 0 and 2. The crossing points
    // become the ends of the inner piece.
    ASSERT_TRUE(ring.clip_polyline(through, out, sign_negative));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), (latlon_line_t{{1, 0}, {1, 2}}));

    // With the ring reversed and the positive sign, the parts outside come back instead, in the
    // line's order: the stretch before entry, then the one after exit.
    ASSERT_TRUE(reversed(ring).clip_polyline(through, out, sign_positive));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front(), (latlon_line_t{{1, -1}, {1, 0}}));
    EXPECT_EQ(out.back(), (latlon_line_t{{1, 2}, {1, 3}}));

    const latlon_line_t inside{{0.5, 0.5}, {1, 1}, {1.5, 0.5}};
    // With no crossing the whole line is kept or dropped. This one lies inside and comes back with
    // its middle vertex intact.
    ASSERT_TRUE(ring.clip_polyline(inside, out, sign_negative));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), inside);

    // A line wholly outside is still a success, with nothing in the list.
    ASSERT_TRUE(ring.clip_polyline(latlon_line_t{{5, 5}, {6, 6}}, out, sign_negative));
    EXPECT_TRUE(out.empty());

    // In and out twice: two inner pieces.
    const latlon_line_t zigzag{{1, -1}, {1, 3}, {1.5, 3}, {1.5, -1}};
    ASSERT_TRUE(ring.clip_polyline(zigzag, out, sign_negative));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front(), (latlon_line_t{{1, 0}, {1, 2}}));
    // Pieces keep the direction of the line, so the second one runs from longitude 2 back to 0.
    EXPECT_EQ(out.back(), (latlon_line_t{{1.5, 2}, {1.5, 0}}));

    // A single vertex forms no segment, so the call is refused.
    EXPECT_FALSE(ring.clip_polyline(latlon_line_t{{1, 1}}, out, sign_negative));
}

TEST(Clipping, SplitAlongChords)
{
    const latlon_line_t ring = square(0, 0, 4, 4);
    std::list<latlon_line_t> out;
    // The cutting line starts and ends outside the ring, so its crossings at (0, 2) and (4, 2)
    // become vertices of both halves.
    ASSERT_TRUE(ring.split_polygon(latlon_line_t{{-1, 2}, {5, 2}}, out));
    ASSERT_EQ(out.size(), 2u);
    for (const latlon_line_t &piece : out)
    {
        EXPECT_EQ(piece.latlon_area(), 8.0);
        EXPECT_TRUE(holds(piece, latlon(0, 2)) && holds(piece, latlon(4, 2)));
        EXPECT_EQ(piece.orientation(), sign_negative) << "the ring's direction";
    }

    // Across, around outside, and back along a parallel chord: three rings.
    ASSERT_TRUE(ring.split_polygon(latlon_line_t{{-1, 1}, {5, 1}, {5, 3}, {-1, 3}}, out));
    ASSERT_EQ(out.size(), 3u);
    std::vector<double> areas;
    for (const latlon_line_t &piece : out)
        areas.push_back(piece.latlon_area());
    // The cuts at longitudes 1 and 3 leave strips of 1 x 4, 2 x 4 and 1 x 4. Sorting keeps the
    // test independent of the order in which they are returned.
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas, (std::vector<double>{4, 4, 8}));

    // Touching the ring, or running outside it, cuts nothing.
    out.assign(1, ring);
    EXPECT_FALSE(ring.split_polygon(latlon_line_t{{-1, 2}, {0, 2}, {-1, 3}}, out));
    EXPECT_TRUE(out.empty());
    // Here false means that nothing was cut, unlike clip_polyline, which returns true for a line
    // outside the ring.
    EXPECT_FALSE(ring.split_polygon(latlon_line_t{{5, 5}, {6, 6}}, out));
    EXPECT_FALSE(ring.split_polygon(latlon_line_t{{1, 1}}, out));
    EXPECT_TRUE(out.empty());
}

// Convex rings in general position: the intersection and the union together cover each ring's area
// once, so their areas add up to the rings' areas.
TEST(Clipping, RandomConvexAreasBalance)
{
    // A fixed seed lets a failing trial number be reproduced with the same standard library.
    std::mt19937 random(131);
    std::uniform_real_distribution<double> unit(0, 1);
    // Picks 3 to 12 points on a circle with its centre in the unit square and a radius from 0.2 to
    // 0.7. Points taken in angular order on a circle always form a convex ring.
    auto convex = [&]() {
        const double cx = unit(random), cy = unit(random), r = 0.2 + 0.5 * unit(random);
        const size_t n = 3 + static_cast<size_t>(unit(random) * 10);
        std::vector<double> angles(n);
        for (double &t : angles)
            t = 2 * latlon_pi * unit(random);
        // Without sorting, the edges would cross each other and the ring would not be convex.
        std::sort(angles.begin(), angles.end());
        latlon_line_t ring;
        for (double t : angles)
            ring.emplace_back(cy + r * std::sin(t), cx + r * std::cos(t));
        return ring;
    };
    int crossing = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        const latlon_line_t a = convex(), b = convex();
        ASSERT_EQ(a.orientation(), sign_negative);
        std::list<latlon_line_t> clipped, merged;
        ASSERT_TRUE(a.clip_merge_polygon(b, clipped, merged, sign_negative));
        // The intersection of two convex shapes is convex, so it can't fall into several pieces.
        EXPECT_LE(clipped.size(), 1u) << trial;
        const double sum = a.latlon_area() + b.latlon_area();
        EXPECT_NEAR(total_area(clipped) + total_area(merged), sum, 1e-12 * sum) << trial;
        // Also counts pairs where one ring lies inside the other, since those too give one clipped
        // and one merged ring.
        if (!clipped.empty() && merged.size() == 1)
            ++crossing;

        std::list<latlon_line_t> alone;
        ASSERT_TRUE(a.clip_polygon(b, alone, sign_negative));
        EXPECT_EQ(alone, clipped) << trial;
        ASSERT_TRUE(a.merge_polygon(b, alone, sign_negative));
        EXPECT_EQ(alone, merged) << trial;
    }
    // Disjoint pairs balance trivially because both rings come back whole, so enough overlapping
    // pairs are needed for the area check to mean anything.
    EXPECT_GT(crossing, 100) << "most pairs overlap";
}

} // namespace
} // namespace ORVA
