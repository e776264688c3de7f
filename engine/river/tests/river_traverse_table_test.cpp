// Depth tables of polyline sections, state updates and depth codes.
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <set>

namespace RiverOne::test
{
namespace
{

// V section (0, 2), (1, 0), (2, 2): at depth y <= 2 the top width is y, the area y^2 / 2 and each
// side is wet over y sqrt(5) / 2; above the end points the walls are vertical and unwetted, so
// the width stays 2, the perimeter 2 sqrt(5) and the area grows by 2 per metre.
struct VExpect
{
    float depth;
    float area;
    float width;
    float perimeter;
};

TEST(TraverseTable, VSectionFollowsItsGeometry)
{
    auto v = Built(Polyline({0, 2, 1, 0, 2, 2}, 0.5f, 0.03f, 0, 2));
    EXPECT_EQ(v->GetBedLevel(), 0.0f);
    EXPECT_EQ(v->GetLeftCrestHeight(), 2.0f);
    EXPECT_EQ(v->GetRightCrestHeight(), 2.0f);
    EXPECT_EQ(v->GetCrestRow(), 4);
    ASSERT_EQ(v->GetTable()->RowCount(), 6); // ceil(2 / 0.5) + 2
    EXPECT_EQ(v->GetFirstDepth(), 0.0f);
    EXPECT_EQ(v->GetLastDepth(), 2.5f);
    EXPECT_EQ(v->GetLeftOffset(), 0.0);
    EXPECT_EQ(v->GetRightOffset(), 2.0);
    EXPECT_EQ(v->GetLeveeSpan(), 2.0f);

    const float s5 = std::sqrt(5.0f);
    const VExpect cases[] = {
        {0.5f, 0.125f, 0.5f, 0.5f * s5}, {1.0f, 0.5f, 1.0f, s5},     {1.5f, 1.125f, 1.5f, 1.5f * s5},
        {2.0f, 2.0f, 2.0f, 2.0f * s5},   {2.5f, 3.0f, 2.0f, 2 * s5}, {3.0f, 4.0f, 2.0f, 2 * s5},
        {4.5f, 7.0f, 2.0f, 2 * s5},
    };
    for (const VExpect &c : cases)
    {
        SCOPED_TRACE(c.depth);
        EXPECT_NEAR(v->AreaAt(c.depth), c.area, 1e-5f);
        EXPECT_NEAR(v->WidthAt(c.depth), c.width, 1e-5f);
        EXPECT_NEAR(v->PerimeterAt(c.depth), c.perimeter, 1e-5f);
        v->SetDepth(c.depth);
        EXPECT_NEAR(v->GetArea(), c.area, 1e-5f);
        EXPECT_NEAR(v->GetWidth(), c.width, 1e-5f);
        EXPECT_NEAR(v->GetHydraulicDepth(), c.area / c.width, 1e-5f);
        EXPECT_NEAR(v->GetCelerity2(), 9.80665f * c.area / c.width, 1e-4f);
        EXPECT_NEAR(v->GetWaterLevel(), c.depth, 1e-6f);
        // Manning friction g n^2 R^(-4/3), from the rows or continued above them.
        const float r = c.area / c.perimeter;
        EXPECT_NEAR(v->GetFric() / (9.80665f * 0.03f * 0.03f * std::pow(r, -4.0f / 3.0f)), 1.0f, 1e-5f);
    }
}

TEST(TraverseTable, SlitPointIsRaisedBeforeTheTable)
{
    auto slit = Built(Polyline({0, 5, 1, 1, 1, -3, 1, 1, 2, 5}, 0.5f));
    ASSERT_NE(slit->GetPoints(), nullptr);
    EXPECT_EQ((*slit->GetPoints())[5], 1.0f);
    EXPECT_EQ(slit->GetBedLevel(), 1.0f);
    EXPECT_EQ(slit->GetLeftLeveeIndex(), 0); // -1 corrected and stored
    EXPECT_EQ(slit->GetRightLeveeIndex(), 4);
    EXPECT_EQ(slit->GetLeftCrestHeight(), 4.0f);
    EXPECT_EQ(slit->GetRightCrestHeight(), 4.0f);
    EXPECT_EQ(slit->GetCrestRow(), 8);
    EXPECT_EQ(slit->GetTable()->RowCount(), 10);
    // Sides of slope 4: width y / 2, area y^2 / 4, wetted y sqrt(17) / 4 on each side.
    for (float y : {0.5f, 2.0f, 4.0f})
    {
        EXPECT_NEAR(slit->AreaAt(y), y * y / 4.0f, 1e-5f);
        EXPECT_NEAR(slit->WidthAt(y), y / 2.0f, 1e-5f);
        EXPECT_NEAR(slit->PerimeterAt(y), y * std::sqrt(17.0f) / 2.0f, 1e-5f);
    }
}

TEST(TraverseTable, WholeSectionLeveesUseTheEndPointsWithoutStoringThem)
{
    // Levee points 1 and 3 are the inner shoulders at 1 m; the ends rise to 4 m.
    const std::vector<float> xz = {0, 4, 1, 1, 2, 0, 3, 1, 4, 4};
    auto inner = Built(Polyline(xz, 0.1f, 0.03f, 1, 3));
    EXPECT_NEAR(inner->GetLeftCrestHeight(), 1.0f, 1e-6f);
    EXPECT_EQ(inner->GetLeftOffset(), 1.0);
    auto whole = Polyline(xz, 0.1f, 0.03f, 1, 3);
    whole->SetWholeSectionLevees(true);
    whole->Build();
    EXPECT_NEAR(whole->GetLeftCrestHeight(), 4.0f, 1e-6f);
    EXPECT_EQ(whole->GetRightOffset(), 4.0);
    EXPECT_EQ(whole->GetLeftLeveeIndex(), 1);
    EXPECT_EQ(whole->GetRightLeveeIndex(), 3);
}

TEST(TraverseTable, SegmentRoughnessGivesTheCompositeRoughness)
{
    // Rectangle 2 m wide: a bed of n = 0.02 and walls of n = 0.05.
    const std::vector<float> xz = {0, 3, 0, 0, 2, 0, 2, 3};
    const std::vector<float> n = {0.05f, 0.02f, 0.05f, 0.05f};
    auto s = CreateDistributedRoughnessSection(0.0, xz.data(), n.data(), 8, 0, 3, 0.1f);
    auto &rect = static_cast<CRiverTraverseArbitrary &>(*s);
    rect.Build();
    EXPECT_EQ(rect.GetRoughness(), 0.0f);
    ASSERT_TRUE(rect.GetTable()->HasRoughness());
    // At depth 1: P = 4, sum n^1.5 e = 0.02^1.5 * 2 + 2 * 0.05^1.5.
    const float expected =
        std::pow((std::pow(0.02f, 1.5f) * 2 + 2 * std::pow(0.05f, 1.5f)) / 4.0f, 2.0f / 3.0f);
    rect.SetDepth(1.0f);
    const float radius = 2.0f / 4.0f;
    EXPECT_NEAR(rect.GetFric(), 9.80665f * expected * expected * std::pow(radius, -4.0f / 3.0f), 1e-5f);
    // Above the table friction keeps the last row's composite roughness.
    rect.SetDepth(5.0f);
    const float top = rect.GetTable()->Roughness(rect.GetTable()->RowCount() - 1);
    const float above = 10.0f / rect.GetTable()->Perimeter(rect.GetTable()->RowCount() - 1);
    EXPECT_NEAR(rect.GetFric(), 9.80665f * top * top * std::pow(above, -4.0f / 3.0f), 1e-6f);
}

// Left crest 2 m and right crest 3 m above the bed, or mirrored; the table reaches about 3.1 m.
const std::vector<float> kLowLeft = {0, 2, 1, 0, 3, 0, 4, 3};
const std::vector<float> kLowRight = {0, 3, 1, 0, 3, 0, 4, 2};

struct CodeCase
{
    const std::vector<float> *shape;
    int mode;
    float depth;
    int code;
};

TEST(TraverseTable, DepthCodes)
{
    const CodeCase cases[] = {
        {&kLowLeft, 0, -1.0f, 0},
        {&kLowLeft, 0, 0.0f, 0},
        {&kLowLeft, 0, 1.0f, 1},
        {&kLowLeft, 0, 2.5f, 6},
        {&kLowLeft, 0, 3.05f, 14},
        {&kLowLeft, 0, 5.0f, 14},
        {&kLowRight, 0, 2.5f, 10},
        {&kLowRight, 0, 5.0f, 14},
        // Mode 3 tests no crest: above the table the code is 2.
        {&kLowLeft, 3, -1.0f, 0},
        {&kLowLeft, 3, 1.0f, 1},
        {&kLowLeft, 3, 2.5f, 1},
        {&kLowLeft, 3, 5.0f, 2},
        {&kLowRight, 3, 2.5f, 1},
        {&kLowRight, 3, 5.0f, 2},
        // Bit 1 alone drops the left crest, bit 0 alone the right one.
        {&kLowLeft, 2, 2.5f, 1},
        {&kLowLeft, 2, 5.0f, 10},
        {&kLowRight, 2, 2.5f, 10},
        {&kLowLeft, 1, 2.5f, 6},
        {&kLowLeft, 1, 5.0f, 6},
        {&kLowRight, 1, 2.5f, 1},
        {&kLowRight, 1, 5.0f, 6},
    };
    std::set<int> seen;
    for (const CodeCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        auto s = Built(Polyline(*c.shape, 0.1f));
        s->SetMode(c.mode);
        s->SetDepth(c.depth);
        EXPECT_EQ(s->GetDepthCode(), c.code);
        seen.insert(s->GetDepthCode());
        // The same state reached from its area.
        s->SetArea(s->GetArea());
        if (c.depth > 0.0f)
        {
            EXPECT_EQ(s->GetDepthCode(), c.code);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 6, 10, 14}));
}

TEST(TraverseTable, DryAndNegativeStates)
{
    auto s = Built(Polyline(kLowLeft, 0.1f));
    for (float y : {0.0f, -2.0f})
    {
        s->SetDepth(y);
        EXPECT_EQ(s->GetDepthCode(), 0);
        EXPECT_EQ(s->GetArea(), s->GetFirstArea());
        EXPECT_EQ(s->GetWidth(), 0.0f);
    }
    s->SetDepth(1.0f);
    s->SetArea(-3.0f);
    EXPECT_EQ(s->GetArea(), 0.0f);
    EXPECT_EQ(s->GetDepth(), 0.0f);
    EXPECT_EQ(s->GetDepthCode(), 0);
    EXPECT_EQ(s->GetFric(), 0.0f);
    s->SetWaterLevel(-5.0f);
    EXPECT_EQ(s->GetDepth(), 0.0f);
    EXPECT_EQ(s->ClipDepth(-1.0f), 0.0f);
    EXPECT_NEAR(s->ClipDepth(1.234f), 1.234f, 1e-6f);
}

// A fresh section and one whose row hint has walked far in both directions agree exactly.
TEST(TraverseTable, RowHintWalksBothWays)
{
    const float depths[] = {0.5f, 0.52f, 3.0f, 0.1f,  2.95f, 2.96f, 0.0f,
                            7.0f, 0.3f,  1.7f, 1.69f, -1.0f, 2.2f};
    auto walked = Built(Polyline(kLowLeft, 0.05f));
    for (float y : depths)
    {
        SCOPED_TRACE(y);
        auto fresh = Built(Polyline(kLowLeft, 0.05f));
        walked->SetDepth(y);
        fresh->SetDepth(y);
        EXPECT_EQ(walked->GetArea(), fresh->GetArea());
        EXPECT_EQ(walked->GetWidth(), fresh->GetWidth());
        EXPECT_EQ(walked->GetFric(), fresh->GetFric());
        EXPECT_EQ(walked->GetDepthCode(), fresh->GetDepthCode());
        EXPECT_EQ(walked->AreaAt(y * 0.5f + 0.2f), fresh->AreaAt(y * 0.5f + 0.2f));
        const float area = fresh->GetArea() * 0.9f;
        auto freshByArea = Built(Polyline(kLowLeft, 0.05f));
        walked->SetArea(area);
        freshByArea->SetArea(area);
        EXPECT_EQ(walked->GetDepth(), freshByArea->GetDepth());
        EXPECT_EQ(walked->GetFric(), freshByArea->GetFric());
        EXPECT_EQ(walked->GetCelerity2(), freshByArea->GetCelerity2());
    }
}

// SetArea inverts AreaAt inside the table, above it and, for a pipe, above its crown. Inside the
// table both directions interpolate the same rows, so they agree to float rounding. Above a
// polyline's table the inverse divides by the last area increase, which carries the rounding of two
// table areas (about 2 eps A) where the forward rule uses B dz; a pipe uses B dz both ways.
TEST(TraverseTable, AreaRoundTrips)
{
    std::vector<std::unique_ptr<CRiverTraverseArbitrary>> sections;
    sections.push_back(Built(Polyline(kLowLeft, 0.1f)));
    sections.push_back(Built(Polyline({0, 2, 1, 0, 2, 2}, 0.5f)));
    sections.push_back(Built(Polyline({0, 5, 1, 1, 1, -3, 1, 1, 2, 5}, 0.01f)));
    sections.push_back(Circle(1.0f));
    sections.push_back(Circle(0.05f));
    std::mt19937 random(7);
    for (const auto &s : sections)
    {
        const float top = s->GetTable()->Depth(s->GetTable()->RowCount() - 1);
        std::uniform_real_distribution<float> depth(0.0f, 2.0f * top);
        const CTraverseTable &table = *s->GetTable();
        const int last = table.RowCount() - 1;
        const float step = table.RowStep();
        const float slope =
            s->GetKind() == 1 ? 4.0f * FLT_EPSILON * table.Area(last) / (table.Width(last) * step) : 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            const float y = depth(random);
            s->SetArea(s->AreaAt(y));
            const float tolerance = 64.0f * FLT_EPSILON * (y + step) + std::max(y - top, 0.0f) * slope;
            EXPECT_NEAR(s->GetDepth(), y, tolerance) << "kind " << s->GetKind() << " top " << top;
        }
    }
}

} // namespace
} // namespace RiverOne::test
