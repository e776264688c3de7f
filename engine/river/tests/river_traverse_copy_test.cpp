// Copies and interpolated sections.
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RiverOne::test
{
namespace
{

// Checks which properties of a cross section survive interpolation and cloning, and which are
// shared, blended or dropped. Each test builds its source sections, derives a new section from
// them and compares it with its sources. Depth tables are compared by pointer where sharing is
// expected and by value where they are blended. Some tests destroy a source before reading the
// result, because a shared table must outlive the section it came from. The two V shapes differ in
// bed level (0 and 1 m), crest height (2 and 3 m) and end offsets, so that a wrong blend shows.
const std::vector<float> kShallowV = {0, 2, 1, 0, 2, 2};
const std::vector<float> kDeepV = {-1, 4, 1, 1, 3, 4};

// Ownership passes through, so the call can wrap Polyline directly. Build comes last and makes the
// depth table that the tests then compare.
std::unique_ptr<CRiverTraverseArbitrary> Placed(std::unique_ptr<CRiverTraverseArbitrary> s, double position)
{
    s->SetPosition(position);
    s->Build();
    return s;
}

TEST(TraverseCopy, InterpolatedPolylineBlendsTheTables)
{
    auto a = Placed(Polyline(kShallowV, 0.1f, 0.03f), 100.0);
    auto b = Placed(Polyline(kDeepV, 0.05f, 0.05f), 200.0);
    a->SetMode(1);
    b->SetMode(2);
    // These settings differ from the defaults, so the checks below can tell a dropped setting from
    // a copied one.
    a->SetHqCoef(1.0f, 0.0f, 0.0f, 10.0f);
    a->SetSideOverflow(0.5f, 0.1f);
    const float t = 0.25f;
    auto made = a->InterpolateSection(*b, t);
    auto &s = static_cast<CRiverTraverseArbitrary &>(*made);
    EXPECT_EQ(s.GetKind(), 1);
    EXPECT_TRUE(s.IsInterpolated());
    EXPECT_TRUE(s.IsBuilt());
    // The result takes the finer of the two steps, 0.05 rather than 0.1, and the larger of the two
    // row counts.
    EXPECT_EQ(s.GetTableStep(), 0.05f);
    EXPECT_EQ(s.GetTable()->RowStep(), b->GetTable()->RowStep());
    EXPECT_EQ(s.GetTable()->RowCount(), std::max(a->GetTable()->RowCount(), b->GetTable()->RowCount()));
    // The result counts as built although it has no points; its geometry can be read only through
    // the blended table.
    EXPECT_EQ(s.GetPoints(), nullptr);
    EXPECT_FALSE(s.GetTable()->HasRoughness());
    EXPECT_EQ(s.GetTable()->DefaultRoughness(), 0.03f);
    EXPECT_FALSE(s.HasHq());
    // Build replaced the sources' levee indexes of -1 with real points, so -1 here shows that the
    // indexes are not carried over.
    EXPECT_EQ(s.GetLeftLeveeIndex(), -1);
    EXPECT_EQ(s.GetRightLeveeIndex(), -1);
    EXPECT_EQ(s.GetSideOverflowCoef(), 1.0f);
    EXPECT_EQ(s.GetSideOverflowAngle(), 3.14159265f);
    // The mode is picked, not blended: it comes from a at t = 0.25 and from b at t = 0.5.
    EXPECT_EQ(s.GetMode(), 1);
    EXPECT_DOUBLE_EQ(s.GetPosition(), 125.0);
    // Linear blends at t = 0.25: bed 0 + 0.25 * 1 = 0.25, roughness 0.03 + 0.25 * 0.02 = 0.035,
    // crest 2 + 0.25 * 1 = 2.25.
    EXPECT_FLOAT_EQ(s.GetBedLevel(), 0.25f);
    EXPECT_FLOAT_EQ(s.GetRoughness(), 0.035f);
    EXPECT_FLOAT_EQ(s.GetLeftCrestHeight(), 2.25f);
    EXPECT_DOUBLE_EQ(s.GetLeftOffset(), -0.25);
    EXPECT_DOUBLE_EQ(s.GetRightOffset(), 2.25);
    // A depth of 2.5 m lies above the table of a, whose crest is at 2 m, but inside that of b, so
    // the blend must also hold where one source is continued above its rows.
    for (float y : {0.4f, 1.0f, 2.5f})
    {
        SCOPED_TRACE(y);
        EXPECT_NEAR(s.AreaAt(y), a->AreaAt(y) + (b->AreaAt(y) - a->AreaAt(y)) * t, 1e-5f);
        EXPECT_NEAR(s.WidthAt(y), a->WidthAt(y) + (b->WidthAt(y) - a->WidthAt(y)) * t, 1e-5f);
        EXPECT_NEAR(s.PerimeterAt(y), a->PerimeterAt(y) + (b->PerimeterAt(y) - a->PerimeterAt(y)) * t, 1e-5f);
    }
    auto late = a->InterpolateSection(*b, 0.5);
    EXPECT_EQ(late->GetMode(), 2);
}

TEST(TraverseCopy, InterpolationAtTheEndsSharesTheTable)
{
    auto a = Placed(Polyline(kShallowV, 0.1f), 0.0);
    auto b = Placed(Polyline(kDeepV, 0.05f), 10.0);
    // Factors below 0 act like 0 and factors above 1 like 1. No new table is made then, so the
    // pointers must match exactly.
    auto atStart = a->InterpolateSection(*b, 0.0);
    auto beforeStart = a->InterpolateSection(*b, -0.5);
    auto atEnd = a->InterpolateSection(*b, 1.0);
    auto pastEnd = a->InterpolateSection(*b, 1.5);
    auto table = [](const std::unique_ptr<CRiverTraverse> &s)
    { return static_cast<const CRiverTraverseArbitrary &>(*s).GetTable(); };
    EXPECT_EQ(table(atStart), a->GetTable());
    EXPECT_EQ(table(beforeStart), a->GetTable());
    EXPECT_EQ(table(atEnd), b->GetTable());
    EXPECT_EQ(table(pastEnd), b->GetTable());
    // The shared table outlives its source.
    const float expected = b->AreaAt(2.0f);
    b.reset();
    EXPECT_EQ(atEnd->AreaAt(2.0f), expected);
}

TEST(TraverseCopy, CloneLeavesOutTheCellSettings)
{
    const std::vector<float> xz = {0, 3, 1, 1, 2, 0, 3, 1, 4, 3};
    const std::vector<float> n = {0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    // The count 10 is in floats, which makes five points with one roughness each. Levee points 1
    // and 3 are the inner shoulders.
    auto made = CreateDistributedRoughnessSection(42.0, xz.data(), n.data(), 10, 1, 3, 0.1f);
    auto &src = static_cast<CRiverTraverseArbitrary &>(*made);
    // Set before Build, which then takes the crests from the end points, 3 m above the bed,
    // instead of from the shoulders at 1 m.
    src.SetWholeSectionLevees(true);
    src.Build();
    src.SetMode(2);
    src.SetSideOverflow(0.7f, 0.2f);
    src.SetHqCoef(2.0f, 0.0f, 0.0f, 5.0f);
    src.SetCentrePoint(1.0, 2.0);
    src.SetLeftBankPoint(3.0, 4.0);
    src.SetRightBankPoint(5.0, 6.0);
    // Comes after Build and SetMode, because the state is read from the table and the depth code
    // depends on the mode.
    src.SetDepth(1.3f);

    auto copy = src.Clone();
    auto &c = static_cast<CRiverTraverseArbitrary &>(*copy);
    // Left out: they keep their defaults.
    EXPECT_EQ(c.GetLeftLeveeIndex(), -1);
    EXPECT_EQ(c.GetRightLeveeIndex(), -1);
    EXPECT_EQ(c.GetSideOverflowCoef(), 1.0f);
    EXPECT_EQ(c.GetSideOverflowAngle(), 3.14159265f);
    EXPECT_FALSE(c.HasHq());
    EXPECT_FALSE(c.HasWholeSectionLevees());
    // Copied.
    EXPECT_EQ(c.GetPosition(), 42.0);
    EXPECT_EQ(c.GetBedLevel(), src.GetBedLevel());
    EXPECT_EQ(c.GetRoughness(), 0.0f);
    EXPECT_EQ(c.GetTableStep(), src.GetTableStep());
    // The crest heights are copied as values, so they stay at 3 m although the whole-section flag
    // itself is left out.
    EXPECT_EQ(c.GetLeftCrestHeight(), src.GetLeftCrestHeight());
    EXPECT_EQ(c.GetRightCrestHeight(), src.GetRightCrestHeight());
    EXPECT_EQ(c.GetCrestRow(), src.GetCrestRow());
    EXPECT_EQ(c.GetLeveeSpan(), src.GetLeveeSpan());
    EXPECT_EQ(c.GetLeftOffset(), src.GetLeftOffset());
    EXPECT_EQ(c.GetRightOffset(), src.GetRightOffset());
    EXPECT_EQ(c.GetMode(), 2);
    EXPECT_EQ(c.IsBuilt(), true);
    EXPECT_EQ(c.GetDepth(), src.GetDepth());
    EXPECT_EQ(c.GetArea(), src.GetArea());
    EXPECT_EQ(c.GetFric(), src.GetFric());
    EXPECT_EQ(c.GetDepthCode(), src.GetDepthCode());
    EXPECT_EQ(c.GetLastDepth(), src.GetLastDepth());
    EXPECT_EQ(c.GetCentrePoint().y, 2.0);
    EXPECT_EQ(c.GetLeftBankPoint().x, 3.0);
    EXPECT_EQ(c.GetRightBankPoint().y, 6.0);
    EXPECT_EQ(c.GetTable(), src.GetTable());
    ASSERT_NE(c.GetPoints(), nullptr);
    // The copy owns its points: another address, equal contents. The table above is the same
    // object in both.
    EXPECT_NE(c.GetPoints(), src.GetPoints());
    EXPECT_EQ(*c.GetPoints(), *src.GetPoints());
    ASSERT_NE(c.GetSegmentRoughness(), nullptr);
    EXPECT_EQ(*c.GetSegmentRoughness(), *src.GetSegmentRoughness());
    // A copy's build keeps the shared table.
    c.Build();
    EXPECT_EQ(c.GetTable(), src.GetTable());
}

TEST(TraverseCopy, InterpolatedCircleGetsItsOwnTable)
{
    std::unique_ptr<CRiverTraverseCircle> a = Circle(1.0f, 0.013f, 10.0f);
    std::unique_ptr<CRiverTraverseCircle> b = Circle(2.0f, 0.013f, 9.0f);
    a->SetPosition(0.0);
    b->SetPosition(50.0);
    auto made = a->InterpolateSection(*b, 0.5);
    auto &c = static_cast<CRiverTraverseCircle &>(*made);
    EXPECT_EQ(c.GetKind(), 2);
    EXPECT_FLOAT_EQ(c.GetDiameter(), 1.5f);
    EXPECT_FLOAT_EQ(c.GetBedLevel(), 9.5f);
    EXPECT_DOUBLE_EQ(c.GetPosition(), 25.0);
    // Row 100 is the last one and lies at the crown, at the blended diameter (1 + 2) / 2 = 1.5 m.
    EXPECT_EQ(c.GetTable()->RowCount(), 101);
    EXPECT_NEAR(c.GetTable()->Depth(100), 1.5f, 1e-6f);
    EXPECT_DOUBLE_EQ(c.GetRightOffset(), 0.75);
    EXPECT_FLOAT_EQ(c.GetLeftCrestHeight(), 1.5f);
    // A clone shares the pipe's table and columns and answers alike.
    auto clone = a->Clone();
    EXPECT_EQ(static_cast<CRiverTraverseCircle &>(*clone).GetTable(), a->GetTable());
    EXPECT_EQ(clone->CriticalDepth(0.5f, 1.0f, 0.0f), a->CriticalDepth(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(clone->UniformDepth(0.5f, 1e-3f, 0.0f), a->UniformDepth(0.5f, 1e-3f, 0.0f));
    // With the source gone, the clone must still find its table and columns.
    a.reset();
    EXPECT_GT(clone->CriticalDepth(0.5f, 1.0f, 0.0f), 0.0f);
}

TEST(TraverseCopy, PolylineTowardsAPipeKeepsItsShape)
{
    auto a = Placed(Polyline(kShallowV, 0.1f), 0.0);
    std::unique_ptr<CRiverTraverseCircle> pipe = Circle(1.0f, 0.013f, 4.0f);
    pipe->SetPosition(10.0);
    auto made = a->InterpolateSection(*pipe, 0.5);
    auto &s = static_cast<CRiverTraverseArbitrary &>(*made);
    EXPECT_EQ(s.GetKind(), 1);
    // A polyline and a pipe are not blended row by row: the table of a is shared as it is. Bed
    // level and position still interpolate, the bed to (0 + 4) / 2 = 2.
    EXPECT_EQ(s.GetTable(), a->GetTable());
    EXPECT_FLOAT_EQ(s.GetBedLevel(), 2.0f);
    EXPECT_DOUBLE_EQ(s.GetPosition(), 5.0);
}

} // namespace
} // namespace RiverOne::test
