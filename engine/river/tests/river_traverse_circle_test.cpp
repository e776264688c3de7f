// Circular pipe sections: table, normal and critical depth against the circle's geometry.
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RiverOne::test
{
namespace
{

// Part-full pipe of diameter d at depth y (no slot): wetted angle, area, width and perimeter.
struct PipeFlow
{
    double area;
    double width;
    double perimeter;
};

PipeFlow Pipe(double d, double y)
{
    const double r = d / 2.0;
    const double theta = 2.0 * std::acos(1.0 - y / r);
    return {(theta - std::sin(theta)) * r * r / 2.0, d * std::sin(theta / 2.0), theta * r};
}

TEST(TraverseCircle, TableSpansTheInvertToTheCrown)
{
    for (float d : {1.0f, 0.05f, 2.0f, 1500.0f})
    {
        SCOPED_TRACE(d);
        auto pipe = Circle(d, 0.013f, 12.0f);
        const CTraverseTable &table = *pipe->GetTable();
        ASSERT_EQ(table.RowCount(), 101);
        EXPECT_EQ(table.Depth(0), 0.0f);
        EXPECT_NEAR(table.Depth(100), d, 1e-6f * d);
        EXPECT_NEAR(table.RowStep(), 0.01f * d, 1e-6f * d);
        // The slot above the crown is 0.05 D wide; the area stays just below the full circle.
        EXPECT_NEAR(table.Width(100), 0.05f * d, 1e-5f * d);
        EXPECT_LT(table.Area(100), 0.7853982f * d * d);
        EXPECT_GT(table.Area(100), 0.999f * 0.7853982f * d * d);
        EXPECT_NEAR(table.Area(50), 0.7853982f * d * d / 2.0f, 1e-5f * d * d);
        EXPECT_EQ(pipe->GetKind(), 2);
        EXPECT_EQ(pipe->GetMode(), 3);
        EXPECT_EQ(pipe->GetBedLevel(), 12.0f);
        EXPECT_EQ(pipe->GetLeftOffset(), -d / 2.0);
        EXPECT_EQ(pipe->GetRightOffset(), d / 2.0);
        EXPECT_EQ(pipe->GetLeveeSpan(), d);
        EXPECT_EQ(pipe->GetLeftCrestHeight(), d);
        // Surcharged: the level rises through the slot.
        pipe->SetDepth(1.5f * d);
        EXPECT_EQ(pipe->GetDepthCode(), 2);
        EXPECT_NEAR(pipe->GetArea(), table.Area(100) + 0.05f * d * 0.5f * d, 1e-4f * d * d);
    }
}

TEST(TraverseCircle, NormalDepth)
{
    const float d = 1.2f;
    const float n = 0.013f;
    auto pipe = Circle(d, n);
    // Capacity at 0.939409 D, where Manning's discharge of a part-full pipe peaks.
    const double slope = 1e-3;
    const PipeFlow full = Pipe(d, 0.939409 * d);
    const double capacity =
        full.area * std::pow(full.area / full.perimeter, 2.0 / 3.0) * std::sqrt(slope) / n;
    EXPECT_FLOAT_EQ(pipe->UniformDepth(static_cast<float>(capacity) * 1.001f, 1e-3f, 0.0f), 0.939409f * d);
    EXPECT_FLOAT_EQ(pipe->UniformDepth(static_cast<float>(capacity) * 5.0f, 1e-3f, 0.0f), 0.939409f * d);
    for (float s : {1e-5f, 5e-6f, 0.0f})
    {
        EXPECT_FLOAT_EQ(pipe->UniformDepth(0.001f, s, 0.0f), 0.939409f * d);
    }
    for (double fraction : {0.05, 0.3, 0.7, 0.95})
    {
        SCOPED_TRACE(fraction);
        const double q = fraction * capacity;
        const double exact = Root(
            [&](double y)
            {
                const PipeFlow p = Pipe(d, y);
                return p.area * std::pow(p.area / p.perimeter, 2.0 / 3.0) * std::sqrt(slope) / n - q;
            },
            1e-9, 0.9 * d);
        // The search starts from the current row wherever the state is.
        for (float state : {0.0f, 0.5f * d, 2.0f * d})
        {
            pipe->SetDepth(state);
            EXPECT_NEAR(pipe->UniformDepth(static_cast<float>(q), 1e-3f, 0.0f), exact, 0.01 * d);
        }
    }
}

TEST(TraverseCircle, CriticalDepth)
{
    const float d = 0.8f;
    auto pipe = Circle(d);
    for (double y : {0.1, 0.4, 0.7, 0.9})
    {
        for (float alpha : {1.0f, 1.3f})
        {
            const PipeFlow p = Pipe(d, y * d);
            const double q = std::sqrt(kG * p.area * p.area * p.area / p.width / alpha);
            EXPECT_NEAR(pipe->CriticalDepth(static_cast<float>(q), alpha, 0.0f), y * d, 0.01 * d) << y;
        }
    }
    // alpha is held to [0.1, 10].
    EXPECT_EQ(pipe->CriticalDepth(0.3f, 100.0f, 0.0f), pipe->CriticalDepth(0.3f, 10.0f, 0.0f));
    EXPECT_EQ(pipe->CriticalDepth(0.3f, 0.0f, 0.0f), pipe->CriticalDepth(0.3f, 0.1f, 0.0f));
    EXPECT_EQ(pipe->CriticalDepth(0.0f, 1.0f, 0.0f), 0.0f);
}

TEST(TraverseCircle, CelerityOfAFullPipeIsCapped)
{
    auto pipe = Circle(2.0f);
    EXPECT_EQ(pipe->CelerityAt(2.0f), 10.0f);
    EXPECT_EQ(pipe->CelerityAt(3.7f), 10.0f);
    // Half full: A / B = pi D / 8.
    EXPECT_NEAR(pipe->CelerityAt(1.0f), std::sqrt(9.80665f * 3.14159265f * 2.0f / 8.0f), 1e-3f);
}

// Geometric similarity: a pipe of 5 cm with the discharge scaled by D^2.5 has the same critical
// and normal depth ratios as a pipe of 1 m. The table steps are 0.01 D for every pipe.
TEST(TraverseCircle, SmallPipesScaleWithTheirDiameter)
{
    auto large = Circle(1.0f);
    auto small = Circle(0.05f);
    const float scale = std::pow(0.05f, 2.5f);
    for (float q : {0.05f, 0.4f, 1.5f})
    {
        EXPECT_NEAR(small->CriticalDepth(q * scale, 1.0f, 0.0f) / 0.05f, large->CriticalDepth(q, 1.0f, 0.0f),
                    0.01f);
    }
    // Manning scales with D^(8/3) at one slope and roughness.
    const float manning = std::pow(0.05f, 8.0f / 3.0f);
    for (float q : {0.05f, 0.3f})
    {
        EXPECT_NEAR(small->UniformDepth(q * manning, 1e-3f, 0.0f) / 0.05f,
                    large->UniformDepth(q, 1e-3f, 0.0f), 0.01f);
    }
}

} // namespace
} // namespace RiverOne::test
