/*
 * Checks a polyline keyed by chainage: sorting and merging, offsets to the side, segment search,
 * interpolation and inserting points. The tests after the first share Bent(), whose corner lies at
 * chainage 10 and whose legs run along the axes. Expected coordinates are therefore whole numbers
 * that can be worked out by hand and compared exactly.
 */
#include "chainage_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<double> Keys(const CChainageLine &line)
{
    std::vector<double> keys;
    for (const auto &p : line.Points())
        keys.push_back(p.key);
    return keys;
}

// A bent line: east from (0, 0) to (10, 0), then north to (10, 10); chainage = distance.
CChainageLine Bent()
{
    // Points go in as (chainage, x, y) and out of order on purpose of the sort, so the line is
    // ready only after SortAndMerge.
    CChainageLine line;
    line.Append(20, 10, 10);
    line.Append(0, 0, 0);
    line.Append(10, 10, 0);
    line.SortAndMerge();
    return line;
}

TEST(ChainageLine, SortAndMergeDropsPointsCloserThanOneCentimetre)
{
    CChainageLine line;
    line.Append(5, 1, 1);
    line.Append(0.005, 2, 2);
    line.Append(5.02, 3, 3);
    line.Append(0, 4, 4);
    // 0.005 lies half a centimetre from 0 and goes; 5.02 lies two centimetres from 5 and stays.
    line.SortAndMerge();
    EXPECT_EQ(Keys(line), (std::vector<double>{0, 5, 5.02}));
    EXPECT_EQ(line.Points()[0].x, 4); // the first of the close pair is kept
}

struct OffsetCase
{
    double key;
    double x;
    double y;
};

TEST(ChainageLine, OffsetPointStaysRightOfTheLineBeforeAlongAndBeyondIt)
{
    CChainageLine line = Bent();
    // Offset 2 to the right: south of the eastward leg, east of the northward leg.
    const OffsetCase cases[] = {{-5, -5, -2}, {5, 5, -2}, {12, 12, 2}, {25, 12, 15}, {3, 3, -2}};
    // Chainage 12 is (10, 2) on the northward leg, so 2 to the right gives (12, 2). The last case
    // steps back from 25 to 3, so the answer must not depend on the previous call.
    for (const OffsetCase &c : cases)
    {
        const MapPoint p = line.OffsetPoint(c.key, 2.0);
        EXPECT_EQ(p.x, c.x) << "chainage " << c.key;
        EXPECT_EQ(p.y, c.y) << "chainage " << c.key;
    }
    const MapPoint left = line.OffsetPoint(5, -2.0);
    EXPECT_EQ(left.y, 2.0);
}

TEST(ChainageLine, FindSegmentAndInterpolate)
{
    const CChainageLine line = Bent();
    EXPECT_EQ(line.FindSegment(-1, 0), -1);
    EXPECT_EQ(line.FindSegment(20, 0), 2);
    EXPECT_EQ(line.FindSegment(25, 1), 2);
    // -3 and 5 are no segments of this line: a hint may speed up the search but not change its
    // result.
    for (int hint : {-3, 0, 1, 5})
    {
        EXPECT_EQ(line.FindSegment(0, hint), 0) << hint;
        EXPECT_EQ(line.FindSegment(9.5, hint), 0) << hint;
        // A point belongs to the segment that starts at it.
        EXPECT_EQ(line.FindSegment(10, hint), 1) << hint;
        EXPECT_EQ(line.FindSegment(19.99, hint), 1) << hint;
    }
    const OffsetCase cases[] = {{0, 0, 0}, {20, 10, 10}, {5, 5, 0}, {15, 10, 5}, {-4, -4, 0}, {26, 10, 16}};
    for (const OffsetCase &c : cases)
    {
        const MapPoint p = line.Interpolate(c.key);
        EXPECT_EQ(p.x, c.x) << "chainage " << c.key;
        EXPECT_EQ(p.y, c.y) << "chainage " << c.key;
    }
}

TEST(ChainageLine, AppendInterpolatedAddsPointsInsideTheSortedOnes)
{
    CChainageLine line = Bent();
    line.SetSortedCount(3);
    std::int64_t at = line.AppendInterpolated(5, 0);
    // The result is the number of sorted points before the new one, and it is the start for the
    // next call.
    EXPECT_EQ(at, 1);
    at = line.AppendInterpolated(15, at);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(line.AppendInterpolated(25, at), 3); // beyond the sorted points: nothing
    EXPECT_EQ(line.AppendInterpolated(-1, 0), 0);  // before them: nothing
    ASSERT_EQ(line.Points().size(), 5u);
    EXPECT_EQ(line.Points()[3].x, 5);
    EXPECT_EQ(line.Points()[4].y, 5);
    // The new points were put behind the sorted ones, at indexes 3 and 4, so the line needs
    // sorting again.
    line.SortAndMerge();
    EXPECT_EQ(Keys(line), (std::vector<double>{0, 5, 10, 15, 20}));
}

} // namespace
