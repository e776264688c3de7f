// The cross-section exports of the flat interface.
#include "SkEngine.h"
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace RiverOne::test
{
namespace
{

struct ShapeCase
{
    const char *name;
    // Flat x, z pairs, so three points take six floats. The call gets the float count, while left
    // and right below index whole points.
    std::vector<float> xz;
    int left;
    int right;
    bool valid;
    // Compared as a whole, so a case with several faults lists every bit: two points give 0x4 |
    // 0x8 | 0x2, which is 14.
    int flags;
    // Stays -1 unless a level fails; a shape can be invalid and still have -1 here.
    int failingLevel;
};

TEST(TraverseApi, IsValidShape)
{
    const ShapeCase cases[] = {
        {"two points", {0, 1, 1, 1}, 0, 1, false, 0x4 | 0x8 | 0x2, -1},
        {"one levee index", {0, 2, 1, 0, 2, 2}, 1, 1, false, 0x100 | 0x8 | 0x2, -1},
        {"flat", {0, 1, 1, 1, 2, 1}, 0, 2, false, 0x20 | 0x200 | 0x800, -1},
        {"sound V", {0, 2, 1, 0, 2, 2}, 0, 2, true, 0, -1},
        {"sound inner levees", {-5, 9, 0, 2, 1, 0, 2, 2, 7, 9}, 1, 3, true, 0, -1},
        {"indexes out of range", {0, 2, 1, 0, 2, 2, 3, 2}, -1, 4, false, 0x40 | 0x80 | 0x2, -1},
        {"extreme indexes", {0, 2, 1, 0, 2, 2}, INT_MIN, INT_MAX, false, 0x40 | 0x80 | 0x2, -1},
        {"no points", {}, 0, 2, false, 0x4 | 0x80 | 0x40 | 0x2, -1},
        {"levee at the bottom", {0, 0, 1, 0, 2, 2}, 0, 2, false, 0x20, -1},
        {"too deep", {0, 300, 1, 0, 2, 300}, 0, 2, false, 0x400, -1},
        {"too wide", {0, 2, 1000000, 0, 2000000, 2}, 0, 2, false, 0x1000, -1},
        // A roof at 1 m closes the channel: above it water has no free surface.
        {"closed top", {0, 3, 0, 0, 1, 0, 1, 1, 0, 1, 0, 3}, 0, 5, false, 0x2000, 34},
    };
    for (const ShapeCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start from a value no case expects, which proves that the call writes them
        // even for a valid shape.
        int flags = 12345;
        int failing = 12345;
        // An empty vector may return a non-null data(), so the case without points passes nullptr
        // explicitly, with a count of 0.
        const bool valid =
            SkRiverTraverse_IsValidShape(c.xz.empty() ? nullptr : c.xz.data(), static_cast<int>(c.xz.size()),
                                         c.left, c.right, &flags, &failing);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(failing, c.failingLevel);
    }
}

TEST(TraverseApi, SettersReachTheSection)
{
    auto section = Built(Polyline({0, 3, 1, 0, 2, 3}, 0.1f));
    // The handle refers to the same section object, so what the flat setters change is read back
    // through the class.
    SkRiverTraverseHandle handle = SectionHandle(section.get());
    EXPECT_EQ(section->GetSideOverflowAngle(), 3.14159265f);
    EXPECT_EQ(section->HasSideOverflowAngle(), 0.0f);

    struct AngleCase
    {
        float degrees;
        float has;
    };
    // An angle counts as given from 0 up to but not including 90 degrees: 89.9 sets the indicator,
    // 90 and -1 clear it.
    const AngleCase angles[] = {{30.0f, 1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {90.0f, 0.0f}, {89.9f, 1.0f}};
    for (const AngleCase &a : angles)
    {
        SkRiverTraverse_SetSideOverFlowCoef(handle, 0.8f, a.degrees);
        EXPECT_EQ(section->GetSideOverflowCoef(), 0.8f);
        // The angle is stored in radians even when the indicator is cleared: -1 degree is kept as
        // -0.01745.
        EXPECT_EQ(section->GetSideOverflowAngle(), a.degrees * 0.017453292f);
        EXPECT_EQ(section->HasSideOverflowAngle(), a.has) << a.degrees;
    }

    SkRiverTraverse_SetMode(handle, 3);
    EXPECT_EQ(section->GetMode(), 3);

    SkRiverTraverse_SetHqTableCoef(handle, 4.0f, 1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(section->HasHq());
    // The first coefficient is kept as its reciprocal, 1 / 4 = 0.25, which a float holds exactly.
    EXPECT_EQ(section->GetHqRelation()->InverseA(), 0.25f);
    EXPECT_EQ(section->GetHqRelation()->B(), 1.0f);
    EXPECT_EQ(section->GetHqRelation()->QMin(), 2.0f);
    EXPECT_EQ(section->GetHqRelation()->QMax(), 3.0f);
    EXPECT_FALSE(section->GetHqRelation()->HasTable());
}

TEST(TraverseApi, BackwardCompatibleLeveesOnlyForPolylines)
{
    // Points 1 and 3 stand at 1 m and the end points at 4 m, so a right crest of 4 m shows that
    // the whole section counts.
    const std::vector<float> xz = {0, 4, 1, 1, 2, 0, 3, 1, 4, 4};
    auto polyline = Polyline(xz, 0.1f, 0.03f, 1, 3);
    EXPECT_EQ(SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(SectionHandle(polyline.get()), 1), 1);
    EXPECT_TRUE(polyline->HasWholeSectionLevees());
    polyline->Build();
    EXPECT_NEAR(polyline->GetRightCrestHeight(), 4.0f, 1e-6f);
    // Switching off also returns 1: the result reports acceptance, not the new setting. A pipe
    // gets 2 and stays unchanged.
    EXPECT_EQ(SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(SectionHandle(polyline.get()), 0), 1);
    EXPECT_FALSE(polyline->HasWholeSectionLevees());

    auto pipe = Circle(1.0f);
    EXPECT_EQ(SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(SectionHandle(pipe.get()), 1), 2);
    EXPECT_FALSE(pipe->HasWholeSectionLevees());
}

TEST(TraverseApi, CreationClampsRoughnessAndStep)
{
    const std::vector<float> xz = {0, 2, 1, 0, 2, 2};
    struct Clamp
    {
        float given;
        float kept;
    };
    // Values are held to [0.001, 10]. NaN must end at the lower limit, though a clamp built on
    // plain comparisons could let it through.
    const Clamp clamps[] = {{0.0f, 0.001f}, {-1.0f, 0.001f}, {NAN, 0.001f}, {0.5f, 0.5f}, {20.0f, 10.0f}};
    for (const Clamp &c : clamps)
    {
        // One number serves as both roughness and table step, so each row checks both limits.
        auto s = CreatePolylineSection(1.0, c.given, xz.data(), 6, c.given);
        const auto &polyline = static_cast<const CRiverTraverseArbitrary &>(*s);
        EXPECT_EQ(polyline.GetRoughness(), c.kept);
        EXPECT_EQ(polyline.GetTableStep(), c.kept);
        EXPECT_EQ(CreateCircleSection(0.0, c.given, 0.0f, 1.0f)->GetRoughness(), c.kept);
    }
    auto pipe = CreateCircleSection(3.0, 0.02f, 5.0f, 0.3f);
    EXPECT_EQ(static_cast<CRiverTraverseCircle &>(*pipe).GetDiameter(), 0.3f);
    EXPECT_EQ(pipe->GetBedLevel(), 5.0f);
    EXPECT_EQ(pipe->GetPosition(), 3.0);
    // Creation stores the dimensions but leaves the section unbuilt.
    EXPECT_FALSE(pipe->IsBuilt());
}

} // namespace
} // namespace RiverOne::test
