// Normal, critical and sequent depths of sections against the physics, solved on the exact
// geometry, and the stage-discharge relation.
#include "SkEngine.h"
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace RiverOne::test
{
namespace
{

// Trapezoid with a 4 m bed and sides of slope 1:2 (2 m across per metre up), 3 m deep.
const std::vector<float> kTrapezoid = {0, 3, 6, 0, 10, 0, 16, 3};
// The mean of the bed width 4 and the surface width 4 + 4y, times the depth; 6 m2 at y = 1.
double TrapezoidArea(double y)
{
    return (4.0 + 2.0 * y) * y;
}
// Each side adds 2 m of width per metre of depth, so both add 4y.
double TrapezoidWidth(double y)
{
    return 4.0 + 4.0 * y;
}
// Each side is sqrt(1 + 2^2) = sqrt(5) m long per metre of depth; the free surface is not wetted.
double TrapezoidPerimeter(double y)
{
    return 4.0 + 2.0 * y * std::sqrt(5.0);
}
// First moment of the flow area about the surface: integral of (y - eta) (4 + 4 eta).
double TrapezoidMoment(double y)
{
    return 2.0 * y * y + 2.0 / 3.0 * y * y * y;
}

// Rectangle 4 m wide, 5 m deep.
const std::vector<float> kRectangle = {0, 5, 0, 0, 4, 0, 4, 5};

// Serves both as the row step of the tables and as the tolerance of the checks, so a computed
// depth may miss the exact one by one row at most.
constexpr float kStep = 0.01f;

// One flow shared by two tests: the uniform depth uses the slope and ignores alpha, the critical
// depth does the reverse.
struct FlowCase
{
    float q;
    float slope;
    float alpha;
};

// Each flow must fit below 3 m, the upper end of the root search. With n = 0.03 and slope 5e-3 the
// full trapezoid carries about 102, so 80 still fits.
constexpr FlowCase kFlows[] = {
    {1.0f, 1e-3f, 1.0f},  {10.0f, 1e-3f, 1.1f}, {50.0f, 5e-3f, 1.0f},
    {80.0f, 5e-3f, 1.2f}, {0.2f, 0.2f, 1.0f},   {3.0f, 2e-5f, 1.0f},
};

TEST(TraverseDepths, UniformDepthFollowsManning)
{
    const float n = 0.03f;
    auto s = Built(Polyline(kTrapezoid, kStep, n));
    for (const FlowCase &c : kFlows)
    {
        SCOPED_TRACE(c.q);
        // Solves Q = A R^(2/3) sqrt(S) / n. The function is negative near the bed and positive at
        // 3 m, which gives Root its sign change.
        const double exact = Root(
            [&](double y)
            {
                const double a = TrapezoidArea(y);
                return a * std::pow(a / TrapezoidPerimeter(y), 2.0 / 3.0) * std::sqrt(c.slope) / n - c.q;
            },
            1e-6, 3.0);
        // The last argument is the initial depth. Starting from 1 m and from a dry bed must lead
        // to the same answer.
        EXPECT_NEAR(s->UniformDepth(c.q, c.slope, 1.0f), exact, kStep);
        EXPECT_NEAR(s->UniformDepth(c.q, c.slope, 0.0f), exact, kStep);
    }
}

TEST(TraverseDepths, CriticalDepthBalancesInertiaAndGravity)
{
    auto s = Built(Polyline(kTrapezoid, kStep));
    for (const FlowCase &c : kFlows)
    {
        SCOPED_TRACE(c.q);
        // Critical flow satisfies alpha Q^2 B = g A^3, written without a division so that the tiny
        // area at the lower end does no harm.
        const double exact = Root(
            [&](double y)
            {
                const double a = TrapezoidArea(y);
                return c.alpha * c.q * c.q * TrapezoidWidth(y) - kG * a * a * a;
            },
            1e-6, 3.0);
        EXPECT_NEAR(s->CriticalDepth(c.q, c.alpha, 1.0f), exact, kStep);
    }
}

// Specific force beta Q^2 / A + g (first moment); the sequent depth lies across the critical one,
// which is where the specific force is smallest when alpha = beta.
TEST(TraverseDepths, SequentDepthKeepsTheSpecificForce)
{
    struct Case
    {
        float y1;
        float q;
        float beta;
    };
    const Case cases[] = {
        {0.3f, 20.0f, 1.0f}, {0.5f, 25.0f, 1.05f}, {2.0f, 20.0f, 1.0f}, {2.2f, 30.0f, 1.0f}};
    auto s = Built(Polyline(kTrapezoid, kStep));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.y1);
        auto force = [&](double y)
        { return c.beta * c.q * c.q / TrapezoidArea(y) + kG * TrapezoidMoment(y); };
        // Splits the depths into two branches. For q = 20 and beta = 1 it is about 1.12 m, so y1 =
        // 0.3 has its partner above and y1 = 2.0 has its partner below.
        const double yc = Root(
            [&](double y)
            {
                const double a = TrapezoidArea(y);
                return c.beta * c.q * c.q * TrapezoidWidth(y) - kG * a * a * a;
            },
            1e-6, 3.0);
        const double m1 = force(c.y1);
        // The given depth y1 is itself a root of m1 - force(y). Searching only on the far side of
        // yc keeps it out of the bracket and leaves the sequent depth as the one root.
        const double exact = c.y1 < yc ? Root([&](double y) { return m1 - force(y); }, yc, 3.0)
                                       : Root([&](double y) { return m1 - force(y); }, 1e-3, yc);
        EXPECT_NEAR(s->SequentDepth(c.y1, c.q, c.beta, c.beta), exact, kStep);
    }
    // Belanger's rectangle: y2 = y1 / 2 (sqrt(1 + 8 Fr^2) - 1).
    auto rect = Built(Polyline(kRectangle, kStep));
    // Worked through: q = 2 m2/s gives Fr^2 = 4 / (9.80665 * 0.027), about 15.1, and y2 = 0.15 *
    // (sqrt(121.9) - 1), about 1.51 m.
    const double y1 = 0.3;
    const double q = 8.0 / 4.0;
    const double fr2 = q * q / (kG * y1 * y1 * y1);
    EXPECT_NEAR(rect->SequentDepth(0.3f, 8.0f, 1.0f, 1.0f), y1 / 2.0 * (std::sqrt(1.0 + 8.0 * fr2) - 1.0),
                kStep);
}

TEST(TraverseDepths, DegenerateInputs)
{
    auto s = Built(Polyline(kTrapezoid, kStep));
    EXPECT_EQ(s->UniformDepth(0.0f, 1e-3f, 1.0f), 0.0f);
    EXPECT_EQ(s->UniformDepth(-4.0f, 1e-3f, 1.0f), 0.0f);
    EXPECT_EQ(s->UniformDepth(4.0f, 0.0f, 1.0f), 0.0f);
    // A slope of 9e-6 counts as flat and gives 0, while the 2e-5 in kFlows is still solved.
    EXPECT_EQ(s->UniformDepth(4.0f, 9e-6f, 1.0f), 0.0f);
    EXPECT_EQ(s->UniformDepth(NAN, 1e-3f, 1.0f), 0.0f);
    EXPECT_EQ(s->CriticalDepth(0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(s->CriticalDepth(-1.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(s->SequentDepth(0.0f, 10.0f, 1.0f, 1.0f), 0.0f);
    // A single point has no area, radius or width: the clamped initial depth comes back.
    auto point = Built(Polyline({0, 0}, 0.1f));
    // The crest height is 0, which leaves two rows, at 0 and 0.1 m. The initial depth 0.5 is
    // therefore cut to 0.1, 0.001 is raised to 0.01, and 0.05 passes unchanged.
    EXPECT_EQ(point->GetTable()->RowCount(), 2);
    EXPECT_EQ(point->UniformDepth(1.0f, 1e-3f, 0.5f), 0.1f);
    EXPECT_EQ(point->UniformDepth(1.0f, 1e-3f, 0.001f), 0.01f);
    EXPECT_EQ(point->CriticalDepth(1.0f, 1.0f, 0.05f), 0.05f);
}

TEST(TraverseDepths, CentroidOfARectangleIsHalfTheDepth)
{
    auto rect = Built(Polyline(kRectangle, 0.1f));
    for (float y : {0.5f, 1.0f, 2.35f, 4.0f})
    {
        // The depth 2.35 falls between two rows, so interpolation is tested too; the tolerance is
        // the square of the row step.
        EXPECT_NEAR(rect->CentroidDepthAt(y), y / 2.0f, 0.1f * 0.1f) << y;
    }
    EXPECT_NEAR(rect->CentroidDepthAt(0.0f), 0.0f, 1e-7f);
}

// GoogleTest makes a new fixture object for each test, so a relation set in one test does not
// reach the next. The bed is at 0, so water level and depth are equal. The fixture keeps ownership
// of the section behind the handle.
class StageDischarge : public testing::Test
{
protected:
    std::unique_ptr<CRiverTraverseArbitrary> m_section = Built(Polyline(kRectangle, kStep));
    SkRiverTraverseHandle Handle() { return SectionHandle(m_section.get()); }
};

TEST_F(StageDischarge, TableForm)
{
    const float levels[] = {0.5f, 1.0f, 2.0f};
    const float discharges[] = {0.0f, 4.0f, 20.0f};
    // The last two arguments are the discharge bounds, here 0 to 20, and they still apply once the
    // table is registered.
    SkRiverTraverse_SetHqTableCoef(Handle(), 1.0f, 0.0f, 0.0f, 20.0f);
    SkRiverTraverse_RegisterHqTable(Handle(), levels, discharges, 3);
    ASSERT_TRUE(m_section->HasHq());
    // 12 lies halfway between 4 and 20, so the level is halfway between 1 and 2. The formula alone
    // would give sqrt(12), about 3.46, so the table takes precedence.
    EXPECT_TRUE(m_section->ApplyHq(12.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 1.5f, 1e-6f);
    EXPECT_TRUE(m_section->ApplyHq(20.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 2.0f, 1e-6f);
    // Outside the bounds the state stays as it was.
    for (float q : {-0.5f, 20.5f, NAN})
    {
        EXPECT_FALSE(m_section->ApplyHq(q));
        EXPECT_NEAR(m_section->GetDepth(), 2.0f, 1e-6f);
    }
}

TEST_F(StageDischarge, FormulaForm)
{
    // Q = 2 (h + 0.5)^2.
    SkRiverTraverse_SetHqTableCoef(Handle(), 2.0f, 0.5f, -FLT_MAX, 100.0f);
    EXPECT_TRUE(m_section->ApplyHq(8.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 1.5f, 1e-6f);
    // The formula uses the size of the discharge, so -8 gives the same level as 8: sqrt(8 / 2) -
    // 0.5 = 1.5. The lower bound of -FLT_MAX lets it through.
    EXPECT_TRUE(m_section->ApplyHq(-8.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 1.5f, 1e-6f);
    // A level below the bed leaves the section dry.
    EXPECT_TRUE(m_section->ApplyHq(0.1f));
    EXPECT_EQ(m_section->GetDepth(), 0.0f);
    EXPECT_FALSE(m_section->ApplyHq(101.0f));
    EXPECT_EQ(m_section->GetDepth(), 0.0f);
}

TEST_F(StageDischarge, TableWithoutARelationMadeFirst)
{
    EXPECT_FALSE(m_section->HasHq());
    EXPECT_FALSE(m_section->ApplyHq(1.0f));
    const float levels[] = {1.0f, 3.0f};
    const float discharges[] = {0.0f, 10.0f};
    // Registering a table creates the relation when there is none, with bounds that exclude no
    // finite discharge.
    SkRiverTraverse_RegisterHqTable(Handle(), levels, discharges, 2);
    ASSERT_TRUE(m_section->HasHq());
    EXPECT_EQ(m_section->GetHqRelation()->QMin(), -FLT_MAX);
    EXPECT_EQ(m_section->GetHqRelation()->QMax(), FLT_MAX);
    EXPECT_TRUE(m_section->ApplyHq(5.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 2.0f, 1e-6f);
    // Beyond the table the end levels hold.
    EXPECT_TRUE(m_section->ApplyHq(1e6f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 3.0f, 1e-6f);
    EXPECT_TRUE(m_section->ApplyHq(-1.0f));
    EXPECT_NEAR(m_section->GetWaterLevel(), 1.0f, 1e-6f);
}

} // namespace
} // namespace RiverOne::test
