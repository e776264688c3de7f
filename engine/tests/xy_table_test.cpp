/*
 * Checks lookup in piecewise linear tables, where a caller-held hint gives the row to start from
 * and receives the row found. Parameterised cases cover clamping, bad hints, repeated abscissas
 * and a single point; the remaining tests cover a hint kept across calls, empty tables and
 * regularly spaced ones.
 */
#include "xy_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct LookupCase
{
    float x;
    std::int32_t hint;
    float value;
    std::int32_t hintAfter; // -1: not checked
};

struct TableCase
{
    const char *name;
    std::vector<float> x;
    std::vector<float> y;
    std::vector<LookupCase> lookups;
};

// Each lookup lists x, the starting hint, the expected value and the hint afterwards. In the
// first, 1.5 lies halfway between rows 1 and 2, so the value is 10 + 0.5 * 20 = 20 and the hint
// becomes 1. Outside the table the end values hold, and at or past the last point the hint is the
// last row. Hints such as 5 or -4 must not affect the result.
const TableCase kTableCases[] = {
    {"ThreePoints",
     {0, 1, 2},
     {0, 10, 30},
     {{1.5f, 0, 20, 1},
      {-5, 0, 0, 0},
      {2, 0, 30, 2},
      {7, 0, 30, 2},
      {1.3f, 0, 10.0f + (30.0f - 10.0f) * ((1.3f - 1.0f) / (2.0f - 1.0f)), 1},
      {0, 2, 0, 0},
      {1, 0, 10, 1}}},
    {"HintPastTheEnd",
     {0, 1, 2},
     {0, 10, 30},
     {{1.5f, 5, 20, 1}, {0.5f, 5, 5, 0}, {-5, 5, 0, 0}, {9, 5, 30, 2}, {0.5f, -4, 5, 0}}},
    {"RepeatedAbscissaGivesTheLaterPoint",
     {0, 1, 1, 2},
     {0, 10, 20, 30},
     {{1, 0, 20, 2}, {1, 1, 20, 2}, {1, 2, 20, 2}, {1, 3, 20, 2}, {1, 9, 20, 2}}},
    {"OnePoint", {4}, {7}, {{-1, 0, 7, 0}, {4, 0, 7, 0}, {9, 0, 7, 0}, {9, 3, 7, 0}}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object's bytes.
void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.name;
}

class XyTableLookup : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(XyTableLookup, InterpolateXyTable)
{
    const TableCase &c = GetParam();
    CXyTable table;
    table.SetExplicit(c.x.data(), c.y.data(), static_cast<std::int32_t>(c.x.size()));
    ASSERT_TRUE(table.Valid());
    EXPECT_EQ(table.FirstX(), c.x.front());
    EXPECT_EQ(table.LastX(), c.x.back());
    for (const LookupCase &l : c.lookups)
    {
        // The lookup overwrites its hint, so it works on a copy of the constant case.
        std::int32_t hint = l.hint;
        EXPECT_EQ(InterpolateXyTable(table, l.x, hint), l.value) << "x = " << l.x << ", hint " << l.hint;
        if (l.hintAfter >= 0)
        {
            EXPECT_EQ(hint, l.hintAfter) << "x = " << l.x << ", hint " << l.hint;
        }
    }
}

// GoogleTest requires these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XyTableLookup, ::testing::ValuesIn(kTableCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(XyTable, KeptHintWalksForwardOverIncreasingX)
{
    const std::vector<float> x = {0, 1, 2, 3, 4, 5};
    const std::vector<float> y = {0, 1, 4, 9, 16, 25};
    CXyTable table;
    table.SetExplicit(x.data(), y.data(), 6);
    std::int32_t hint = 0;
    // Steps of 0.25 are exact in float, and the walk runs on to 5.75 to cover the clamped end past
    // x = 5. A kept hint must agree with a search from row 0 in both value and row.
    for (float v = 0.0f; v < 6.0f; v += 0.25f)
    {
        std::int32_t fresh = 0;
        EXPECT_EQ(InterpolateXyTable(table, v, hint), InterpolateXyTable(table, v, fresh)) << v;
        EXPECT_EQ(hint, fresh) << v;
    }
}

TEST(XyTable, EmptyAndRegularTables)
{
    CXyTable empty;
    EXPECT_EQ(empty.Count(), -1);
    EXPECT_FALSE(empty.Valid());
    EXPECT_EQ(empty.ReciprocalStep(), 1.0f);
    const float x[] = {1};
    // Setting zero points leaves the table as empty as a new one, with a count of -1, and a lookup
    // in it gives 0.
    empty.SetExplicit(x, x, 0);
    EXPECT_FALSE(empty.Valid());
    EXPECT_EQ(empty.Count(), -1);
    std::int32_t hint = 0;
    EXPECT_EQ(InterpolateXyTable(empty, 3, hint), 0.0f);

    // A value column that rises, falls, stays, then rises: it turns at rows 2 and 5 (the flat
    // row stays with the falling run), and the last row closes the list.
    const float values[] = {0, 1, 2, 1, 0, 0, 3};
    CXyTable regular;
    regular.SetRegular(0.0f, 0.5f, 7, 3.5f, values);
    EXPECT_TRUE(regular.Valid());
    // The reciprocal of the 0.5 spacing.
    EXPECT_EQ(regular.ReciprocalStep(), 2.0f);
    regular.ComputeTurningRows();
    EXPECT_EQ(regular.TurningRows(), (std::vector<std::int32_t>{2, 5, 6}));
    // The same seven values with a zero step make a valid table invalid again.
    regular.SetRegular(0.0f, 0.0f, 7, 0.0f, values);
    EXPECT_FALSE(regular.Valid());
}

} // namespace
