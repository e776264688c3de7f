// Records against the float expressions they must reproduce bit for bit.
#include "ts_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

struct Probe
{
    float x;
    float value;
    bool inside;
};

struct RecordCase
{
    const char *name;
    bool extrapolate;
    std::vector<TsPair> pairs; // as handed in, not necessarily sorted
    bool clampBelow;
    float lowerBound;
    bool clampAbove;
    float upperBound;
    float startValue;          // the value right after building
    std::vector<Probe> probes; // evaluated in this order on one record
};

// The segment line through (x0, y0), (x1, y1) at x, in the order the records compute it.
constexpr float Line(float x0, float y0, float x1, float y1, float x)
{
    return (y1 - y0) / (x1 - x0) * (x - x0) + y0;
}
// The upper extrapolation from the last pair (xl, yl) and the one before it (xk, yk).
constexpr float Upper(float xk, float yk, float xl, float yl, float x)
{
    return (yk - yl) / (xk - xl) * (x - xl) + yl;
}

const std::vector<TsPair> kTwo = {{0, 1}, {10, 3}};

const RecordCase kRecordCases[] = {
    {"PlainInsideAndHeldOutside",
     false,
     kTwo,
     false,
     0,
     false,
     0,
     1,
     {{5, Line(0, 1, 10, 3, 5), true}, {-1, 1, false}, {10, 3, false}, {20, 3, false}}},
    {"PlainStepBackRestartsTheCursor",
     false,
     kTwo,
     false,
     0,
     false,
     0,
     1,
     {{8, Line(0, 1, 10, 3, 8), true}, {2, Line(0, 1, 10, 3, 2), true}, {9, Line(0, 1, 10, 3, 9), true}}},
    {"ExtrapolatedBeyondBothEnds",
     true,
     kTwo,
     false,
     0,
     false,
     0,
     1,
     {{20, Upper(0, 1, 10, 3, 20), false},
      {-10, Line(0, 1, 10, 3, -10), false},
      {5, Line(0, 1, 10, 3, 5), true}}},
    {"ExtrapolatedStepBackRestartsTheCursor",
     true,
     kTwo,
     false,
     0,
     false,
     0,
     1,
     {{8, Line(0, 1, 10, 3, 8), true}, {2, Line(0, 1, 10, 3, 2), true}, {9, Line(0, 1, 10, 3, 9), true}}},
    {"ExtrapolatedClamped",
     true,
     kTwo,
     true,
     0,
     true,
     4,
     1,
     {{-10, 0, false}, {20, 4, false}, {-2, 0.6f, false}, {5, 2, true}}},
    {"UnsortedPairsAreSorted",
     false,
     {{10, 3}, {0, 1}, {5, 4}},
     false,
     0,
     false,
     0,
     1,
     {{5, 4, true}, {7, Line(5, 4, 10, 3, 7), true}, {2, Line(0, 1, 5, 4, 2), true}}},
    {"SinglePairHoldsItsValue",
     false,
     {{3, 7}},
     false,
     0,
     false,
     0,
     7,
     {{0, 7, false}, {3, 7, false}, {5, 7, false}}},
    {"ExtrapolatedSinglePairHoldsItsValue",
     true,
     {{3, 7}},
     false,
     0,
     false,
     0,
     7,
     {{0, 7, false}, {3, 7, false}, {5, 7, false}}},
    // Built at its first x, the record already stands past both pairs of that x.
    {"ExtrapolatedSharedEndAbscissaeHoldTheEnds",
     true,
     {{0, 1}, {0, 2}, {5, 3}, {5, 9}},
     false,
     0,
     false,
     0,
     2,
     {{-1, 1, false}, {7, 9, false}, {2.5f, Line(0, 2, 5, 3, 2.5f), true}}},
    {"EmptyRecordStaysZero", false, {}, false, 0, false, 0, 0, {{1, 0, false}, {-1, 0, false}}},
    {"ExtrapolatedEmptyRecordStaysZero", true, {}, false, 0, false, 0, 0, {{1, 0, false}}},
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class Records : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(Records, EvaluateMatchesTheFloatExpressions)
{
    const RecordCase &c = GetParam();
    std::unique_ptr<CTsRecord> record;
    if (c.extrapolate)
    {
        auto extrap = std::make_unique<CTsRecordExtrap>();
        extrap->SetClampBelow(c.clampBelow, c.lowerBound);
        extrap->SetClampAbove(c.clampAbove, c.upperBound);
        record = std::move(extrap);
    }
    else
    {
        record = std::make_unique<CTsRecord>();
    }
    std::vector<float> xs, ys;
    for (const TsPair &p : c.pairs)
    {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    record->Assign(xs.data(), ys.data(), static_cast<std::int64_t>(xs.size()));
    EXPECT_EQ(record->Value(), c.startValue);
    for (const Probe &p : c.probes)
    {
        EXPECT_EQ(record->Evaluate(p.x), p.inside) << "x = " << p.x;
        EXPECT_EQ(record->Value(), p.value) << "x = " << p.x;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Records, ::testing::ValuesIn(kRecordCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordBuilding, PairArraysAndRefillsKeepTheGivenOrderOfEqualX)
{
    CTsRecord record;
    const float xy[] = {4, 40, 1, 10, 4, 41};
    record.AssignPairs(xy, 3);
    ASSERT_EQ(record.Pairs().size(), 3u);
    EXPECT_EQ(record.Pairs()[0].y, 10);
    EXPECT_EQ(record.Pairs()[1].y, 40);
    EXPECT_EQ(record.Pairs()[2].y, 41);
    EXPECT_EQ(record.Value(), 10);

    // Emptied and refilled (a gauge's table), a bad count appends nothing.
    record.Clear();
    record.Assign(xy, xy, 0);
    EXPECT_TRUE(record.Empty());
    EXPECT_FALSE(record.Evaluate(1));
}

} // namespace
