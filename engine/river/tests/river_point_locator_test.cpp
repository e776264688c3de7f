// Point and stretch location along a river: cell pairs and weights of points, the stretch cells
// and their shares, the spread of a discharge, the stretch volume against the integral of the
// piecewise-linear area, and the level at a point.
#include "river_fixtures.h"

#include "river/river_point_locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace RiverOne::test
{
namespace
{

// A river of 10 m wide rectangular cells at the given distances, flat bed at 0.
struct LocatorRiver : RiverModel
{
    explicit LocatorRiver(const std::vector<double> &s) : centres(s)
    {
        SkRiver_SetDtRange(river, 1.0f, 0.01f);
        for (double d : s)
        {
            const float xz[8] = {-kWidth / 2, 5.0f, -kWidth / 2, 0.0f, kWidth / 2, 0.0f, kWidth / 2, 5.0f};
            SkRiver_AddTr(river, d, 0.03f, xz, 8, 0.01f);
        }
        SkRiver_AddLg(river, s.front(), 0.0, 0.0);
        SkRiver_AddLg(river, s.back(), s.back() - s.front(), 0.0);
        SkRiver_FinishLgTr(river);
        SkRiver_Configurate(river);
    }

    CRiverPointLocator &Locator() { return *Sim().GetPointLocator(Sim().AddPointLocator()); }
    float Qa(int c) { return Cell(c).unit->QaConn[Cell(c).slot]; }

    // The integral of the area, linear between centres, over [a, b], span by span.
    double Integral(double a, double b)
    {
        double v = 0.0;
        for (std::size_t k = 0; k + 1 < centres.size(); ++k)
        {
            const double s0 = centres[k];
            const double s1 = centres[k + 1];
            const double lo = std::max(a, s0);
            const double hi = std::min(b, s1);
            if (!(lo < hi))
                continue;
            const double a0 = CurA(static_cast<int>(k));
            const double a1 = CurA(static_cast<int>(k + 1));
            const auto at = [&](double x) { return a0 + (a1 - a0) * (x - s0) / (s1 - s0); };
            v += (hi - lo) * (at(lo) + at(hi)) / 2.0;
        }
        return v;
    }

    std::vector<double> centres;
};

const std::vector<double> kEven = {0.0, 10.0, 20.0, 30.0, 40.0, 50.0};

TEST(RiverPointLocator, PlaceGivesTheCellPairAndWeight)
{
    struct Case
    {
        double s;
        double placed;
        int cell;
        double weight;
    };
    const Case cases[] = {
        {-5.0, 0.0, 0, 0.0},  // before the first cell: moved to it
        {0.0, 0.0, 0, 0.0},   // at the first cell
        {12.0, 12.0, 1, 0.2}, // nearer the upstream cell
        {17.5, 17.5, 1, 0.75},
        {15.0, 15.0, 1, 0.5}, // a tie between two cells
        {20.0, 20.0, 2, 0.0}, // at a cell: the pair starting there
        {50.0, 50.0, 4, 1.0}, // at the last cell: the last pair at its far end
        {70.0, 50.0, 4, 1.0}, // beyond it
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 0, 0.0},
    };
    LocatorRiver r(kEven);
    CRiverPointLocator &loc = r.Locator();
    EXPECT_FALSE(loc.IsPlaced());
    for (const Case &c : cases)
    {
        ASSERT_TRUE(loc.Place(c.s)) << c.s;
        EXPECT_EQ(loc.GetPoint(), c.placed) << c.s;
        EXPECT_EQ(loc.GetCell(), c.cell) << c.s;
        EXPECT_EQ(loc.GetNextCell(), c.cell + 1) << c.s;
        EXPECT_DOUBLE_EQ(loc.GetWeight(), c.weight) << c.s;
    }
}

TEST(RiverPointLocator, StretchCellsWeightsAndCoordinates)
{
    struct Case
    {
        double a, b, length;
        std::vector<std::int32_t> cells;
        std::vector<double> lengths; // part of the stretch in each cell
        double startCoord, endCoord;
    };
    const Case cases[] = {
        // Inside one cell: (b - a) / length, whatever the length.
        {11.0, 14.0, 6.0, {1}, {3.0}, 1.1, 1.4},
        // Over several cells: the partial end cells and the whole ones between.
        {3.0, 37.0, 34.0, {0, 1, 2, 3, 4}, {2.0, 10.0, 10.0, 10.0, 2.0}, 0.3, 3.7},
        // From a centre to a face (a tie, which belongs to the cell below the face).
        {10.0, 35.0, 25.0, {1, 2, 3, 4}, {5.0, 10.0, 10.0, 0.0}, 1.0, 3.5},
        // Clamped to the river; the length stays as given. The last cell reaches up to its face.
        {-10.0, 2.5, 20.0, {0}, {2.5}, 0.0, 0.25},
        {45.0, 80.0, 10.0, {5}, {5.0}, 4.5, 5.0},
    };
    LocatorRiver r(kEven);
    for (const Case &c : cases)
    {
        CRiverPointLocator &loc = r.Locator();
        ASSERT_TRUE(loc.SetStretch(c.a, c.b, c.length)) << c.a;
        EXPECT_EQ(loc.GetStretchCells(), c.cells) << c.a;
        ASSERT_EQ(loc.GetStretchWeights().size(), c.lengths.size()) << c.a;
        for (std::size_t k = 0; k < c.lengths.size(); ++k)
            EXPECT_FLOAT_EQ(loc.GetStretchWeights()[k], static_cast<float>(c.lengths[k] / c.length)) << c.a;
        EXPECT_NEAR(loc.GetStartCoordinate(), c.startCoord, 1e-12) << c.a;
        EXPECT_NEAR(loc.GetEndCoordinate(), c.endCoord, 1e-12) << c.a;
    }
}

TEST(RiverPointLocator, FailingStretchKeepsThePreviousOne)
{
    LocatorRiver r(kEven);
    CRiverPointLocator &loc = r.Locator();
    EXPECT_FALSE(loc.SetStretch(0.0, 10.0, 0.0)); // nothing set yet
    EXPECT_FALSE(loc.HasStretch());
    ASSERT_TRUE(loc.SetStretch(12.0, 28.0, 16.0));
    const std::vector<std::int32_t> cells = loc.GetStretchCells();
    const std::vector<float> weights = loc.GetStretchWeights();
    struct Case
    {
        double a, b, length;
    };
    const Case refused[] = {
        {20.0, 20.0, 1.0},  // empty
        {30.0, 20.0, 10.0}, // inverted
        {0.0, 10.0, 0.0},   // no length
        {0.0, 10.0, -1.0},
        {60.0, 70.0, 10.0}, // empty once clamped
        {-20.0, -5.0, 15.0},
    };
    for (const Case &c : refused)
    {
        EXPECT_FALSE(loc.SetStretch(c.a, c.b, c.length)) << c.a << " " << c.b;
        EXPECT_EQ(loc.GetStretchCells(), cells);
        EXPECT_EQ(loc.GetStretchWeights(), weights);
        EXPECT_EQ(loc.GetStretchStart(), 12.0);
        EXPECT_EQ(loc.GetStretchEnd(), 28.0);
        EXPECT_EQ(loc.GetStretchLength(), 16.0);
    }
}

TEST(RiverPointLocator, SpreadsTheDischargeByTheShares)
{
    LocatorRiver r(kEven);
    CRiverPointLocator &loc = r.Locator();
    ASSERT_TRUE(loc.SetStretch(3.0, 37.0, 34.0));
    loc.SpreadQa(-6.8f);
    const float expected[6] = {-0.4f, -2.0f, -2.0f, -2.0f, -0.4f, 0.0f};
    double sum = 0.0;
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_NEAR(r.Qa(c), expected[c], 1e-6f) << c;
        sum += r.Qa(c);
    }
    EXPECT_NEAR(sum, -6.8, 1e-6);

    // A stretch in one cell with its own length takes the whole discharge there.
    CRiverPointLocator &one = r.Locator();
    ASSERT_TRUE(one.SetStretch(41.0, 44.0, 3.0));
    one.SpreadQa(2.5f);
    EXPECT_FLOAT_EQ(r.Qa(4), -0.4f + 2.5f);
}

TEST(RiverPointLocator, StretchVolumeIsTheIntegralOfTheArea)
{
    // Uneven spacing, so that centres and faces do not fall on a regular grid.
    LocatorRiver r({0.0, 10.0, 25.0, 30.0, 50.0, 56.0});
    const float depths[6] = {1.0f, 2.0f, 0.5f, 3.0f, 1.5f, 2.5f};
    for (int c = 0; c < 6; ++c)
        r.SetDepth(c, depths[c]);
    struct Case
    {
        double a, b;
    };
    const Case cases[] = {{3.0, 7.0},   {12.0, 14.0}, {3.0, 27.0}, {10.0, 30.0}, {0.0, 56.0},
                          {24.0, 26.0}, {27.0, 52.0}, {29.0, 31.0}, {50.0, 56.0}, {9.0, 55.0}};
    for (const Case &c : cases)
    {
        CRiverPointLocator &loc = r.Locator();
        ASSERT_TRUE(loc.SetStretch(c.a, c.b, c.b - c.a));
        const double v = r.Integral(c.a, c.b);
        EXPECT_NEAR(loc.GetStretchVolume(), v, 1e-6 * v) << c.a << " " << c.b;
    }
    // Rectangular sections 10 m wide: from 0 to 10 the area runs from 10 to 20 m2.
    CRiverPointLocator &first = r.Locator();
    ASSERT_TRUE(first.SetStretch(0.0, 10.0, 10.0));
    EXPECT_FLOAT_EQ(first.GetStretchVolume(), 150.0f);
}

TEST(RiverPointLocator, LevelAndWetFlagAtThePoint)
{
    LocatorRiver r(kEven);
    r.SetDepth(1, 1.0f);
    r.SetDepth(2, 2.0f);
    CRiverPointLocator &loc = r.Locator();
    ASSERT_TRUE(loc.Place(17.5));
    EXPECT_FLOAT_EQ(loc.GetPointWaterLevel(), 1.0f + (2.0f - 1.0f) * 0.75f);
    EXPECT_TRUE(loc.IsPointWet());
    ASSERT_TRUE(loc.Place(22.0)); // cell 3 is dry
    EXPECT_FLOAT_EQ(loc.GetPointWaterLevel(), 2.0f * 0.8f);
    EXPECT_FALSE(loc.IsPointWet());
}

TEST(RiverPointLocator, UseHqReadsTheStageDischargeShadow)
{
    // Sections with a rating give their unit the shadow arrays.
    RiverModel m;
    SkRiver_SetDtRange(m.river, 1.0f, 0.01f);
    const float levels[2] = {0.0f, 10.0f};
    const float discharges[2] = {0.0f, 100.0f};
    for (int k = 0; k < 4; ++k)
    {
        const float xz[8] = {-kWidth / 2, 5.0f, -kWidth / 2, 0.0f, kWidth / 2, 0.0f, kWidth / 2, 5.0f};
        SkRiverTraverse_RegisterHqTable(SkRiver_AddTr(m.river, k * 10.0, 0.03f, xz, 8, 0.01f), levels, discharges,
                                        2);
    }
    SkRiver_AddLg(m.river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(m.river, 30.0, 30.0, 0.0);
    SkRiver_FinishLgTr(m.river);
    SkRiver_Configurate(m.river);
    m.SetDepth(1, 1.0f);
    m.SetDepth(2, 1.0f);
    CRiverOneSimUnit &unit = *m.Cell(1).unit;
    ASSERT_TRUE(unit.UseHq());
    unit.GetShadow()->WlevHq[m.Cell(1).slot] = 3.0f;
    unit.GetShadow()->WlevHq[m.Cell(2).slot] = 4.0f;

    CRiverPointLocator &loc = *m.Sim().GetPointLocator(m.Sim().AddPointLocator());
    ASSERT_TRUE(loc.Place(15.0));
    EXPECT_FLOAT_EQ(loc.GetPointWaterLevel(), 1.0f);
    loc.SetUseHq(true);
    EXPECT_FLOAT_EQ(loc.GetPointWaterLevel(), 3.5f);
}

} // namespace
} // namespace RiverOne::test
