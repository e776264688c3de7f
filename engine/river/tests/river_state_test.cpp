// River state files: layout, tags, round trips of the arrays and of the conditions' records, and
// continued runs after a save and a load.
#include "river_struct_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace RiverOne::test
{
namespace
{

// A unit record starts with its tag byte, then the unit's step as a 4-byte float, then the array
// blocks: 4229 bytes. The river's head takes 13 bytes, with its tag at 0 and its step at 9. The
// tests below patch saved bytes at these offsets, so a change of format must change both
// constants.
constexpr std::size_t kUnitRecord = 1 + 4 + 8 * 512 + 128;
constexpr std::size_t kHead = 1 + 8 + 4;

// A sloping river with an inflow and an estuary (or no end condition), configured.
void Build(RiverModel &m, int n, bool estuary = true)
{
    BuildChannel(m, n, 100.0, 0.001f, 10.0f, 2.0f, 0.01f);
    Inflow(m, 0, 6.0f);
    if (estuary)
    {
        // The bed starts at 10 and falls 0.001 over each metre, so the sea stands 0.5 m above the
        // last cell's bed, the same depth that each cell gets below.
        const float sea[2] = {0.0f, 10.5f - 0.001f * 100.0f * (n - 1)};
        SkRiver_AddBCondEstuary(m.river, n - 1, sea, 1);
    }
    // Conditions are added before this call and depths set after it, an order all tests here keep.
    SkRiver_Configurate(m.river);
    for (int c = 0; c < n; ++c)
        m.SetDepth(c, 0.5f);
}

TEST(RiverState, TwoCellRiverLayout)
{
    RiverModel m;
    BuildChannel(m, 2, 100.0, 0.0f, 10.0f, 1.0f, 0.1f);
    m.CloseEnds();
    SkRiver_Configurate(m.river);
    const std::vector<std::uint8_t> bytes = SaveRiver(m.river);
    // Two cells fit in one unit: 13 + 4229 = 4242 bytes. Closed ends add nothing to the file.
    EXPECT_EQ(bytes.size(), 4242u);
    EXPECT_EQ(kHead + kUnitRecord, 4242u);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[kHead], 8);
}

TEST(RiverState, SeparateTagCallbackSeesOnlyTags)
{
    RiverModel m;
    BuildChannel(m, 300, 10.0, 0.0f, 10.0f, 1.0f, 0.1f);
    m.CloseEnds();
    SkRiver_Configurate(m.river);
    const std::size_t units = m.Sim().GetUnitNum();
    ASSERT_GE(units, 3u);
    ByteStream bytes;
    SkEngineStreamHandle s = SkEngineStream_Connect(&bytes, &ByteStream::Write, &ByteStream::WriteTag);
    SkRiver_SaveVar(m.river, s);
    SkEngineStream_Disconnect(s);
    // With a tag callback of its own the stream sends tags there and leaves them out of the data.
    // The head then shrinks to 12 bytes and each unit record by one.
    ASSERT_EQ(bytes.tags.size(), 1 + units);
    EXPECT_EQ(bytes.tags[0], 7);
    for (std::size_t u = 0; u < units; ++u)
        EXPECT_EQ(bytes.tags[1 + u], 8);
    EXPECT_EQ(bytes.data.size(), 12 + units * (kUnitRecord - 1));
}

TEST(RiverState, RoundTripRestoresTheState)
{
    RiverModel a;
    RiverModel b;
    Build(a, 150);
    Build(b, 150);
    ASSERT_EQ(SkCtrl_AdvanceTime(a.ctrl, 300.0), 300.0);
    a.Sim().AddCellQa(20, 1.5f);
    // A depth beyond the section's table, no crest exceeded.
    CRiverOneSimUnit &first = a.Sim().GetUnit(0);
    // Flag and code are made to disagree on purpose. Loading rebuilds IsOver from bit 2 of
    // DepthCode, so b must end with 1 where a holds 0.
    first.DepthCode[5] = 2;
    first.IsOver[5] = 0;
    const std::vector<std::uint8_t> saved = SaveRiver(a.river);
    // The last 5 bytes are the estuary's record; the inflow adds none.
    EXPECT_EQ(saved.size(), kHead + a.Sim().GetUnitNum() * kUnitRecord + 5);
    LoadRiver(b.river, saved);

    // The clock is not restored: a stands at 300 s, while b keeps its own 0.
    EXPECT_EQ(b.Sim().GetCurrentTime(), 0.0);
    EXPECT_EQ(b.Sim().GetDt(), a.Sim().GetDt());
    for (std::size_t u = 0; u < a.Sim().GetUnitNum(); ++u)
    {
        CRiverOneSimUnit &ua = a.Sim().GetUnit(u);
        CRiverOneSimUnit &ub = b.Sim().GetUnit(u);
        EXPECT_EQ(ub.GetDt(), ua.GetDt());
        using S = CRiverOneSimUnit::State;
        // Comparing bytes is stricter than comparing floats, as it also tells 0 from -0 and lets
        // equal NaN patterns match.
        for (auto field : {&S::Q, &S::U, &S::Dep, &S::A, &S::Wlev, &S::Fric})
            EXPECT_EQ(std::memcmp(ua.Cur().*field, ub.Cur().*field, sizeof(CRiverOneSimUnit::Floats)), 0) << u;
        EXPECT_EQ(std::memcmp(ua.DepthCode, ub.DepthCode, kUnitSlots), 0);
        EXPECT_EQ(std::memcmp(ua.QaBc, ub.QaBc, sizeof ua.QaBc), 0);
        EXPECT_EQ(std::memcmp(ua.QaConn, ub.QaConn, sizeof ua.QaConn), 0);
        for (int k = 0; k < kUnitSlots; ++k)
        {
            // A slot is wet only when depth and area both lie strictly above their minimum; the
            // flag must agree with the loaded arrays.
            const bool wet = ub.Cur().Dep[k] > ub.DepthValidMin && ub.Cur().A[k] > ub.AreaValidMin;
            EXPECT_EQ(ub.Cur().IsWet[k], wet ? 1 : 0) << u << " " << k;
            EXPECT_EQ(ub.IsOver[k], (ub.DepthCode[k] & 2) != 0 ? 1 : 0) << u << " " << k;
        }
    }
    EXPECT_EQ(b.Sim().GetUnit(0).IsOver[5], 1);
}

TEST(RiverState, ConditionAndStructureRecords)
{
    struct Case
    {
        int type;
        std::size_t bytes;
    };
    constexpr Case cases[] = {{kBCondConfluence, 5}, {kBCondEstuary, 5}, {17, 144}, {19, 144}, {20, 144}};
    for (const Case &c : cases)
    {
        RiverModel a;
        RiverModel b;
        int index = -1;
        for (RiverModel *m : {&a, &b})
        {
            BuildChannel(*m, 2, 100.0, 0.0f, 10.0f, 1.0f, 0.1f);
            const float sea[2] = {0.0f, 10.8f};
            // Both models get the same calls in the same order, so the index is the same in a and
            // b.
            index = m->Sim().AddBCond(1, c.type, sea, 1);
            SkRiver_Configurate(m->river);
        }
        const std::vector<std::uint8_t> base = SaveRiver(b.river);
        if (c.type == kBCondConfluence || c.type == kBCondEstuary)
        {
            auto *ca = static_cast<CConfluence *>(a.Sim().GetBCond(index));
            ca->mainWaterLevel = 10.7f;
            ca->mainIsWet = 1;
            // The result discharge b holds before the load.
            b.SetDepth(0, 1.0f);
            b.SetDepth(1, 1.0f);
            // The short run leaves b with a state of its own, so the checks after the load show
            // that old values are replaced and not merely left at their defaults.
            ASSERT_EQ(SkCtrl_AdvanceTime(b.ctrl, 10.0), 10.0);
        }
        const std::vector<std::uint8_t> saved = SaveRiver(a.river);
        EXPECT_EQ(saved.size(), 4242u + c.bytes) << c.type;
        LoadRiver(b.river, saved);
        // Saving again must give the same bytes, which also covers the structure records, whose
        // fields are not looked at one by one.
        EXPECT_EQ(SaveRiver(b.river), saved) << c.type;
        if (c.type == kBCondConfluence || c.type == kBCondEstuary)
        {
            auto *cb = static_cast<CConfluence *>(b.Sim().GetBCond(index));
            EXPECT_EQ(cb->GetResultDischarge(), 0.0f);
            EXPECT_EQ(cb->mainWaterLevel, 10.7f);
            EXPECT_EQ(cb->mainIsWet, 1);
        }
        // The size depends on the kind of condition and not on its state.
        EXPECT_EQ(base.size(), saved.size());
    }
}

TEST(RiverState, ContinuedRunsAreBitIdentical)
{
    RiverModel a;
    RiverModel b;
    Build(a, 200);
    Build(b, 200);
    ASSERT_EQ(SkCtrl_AdvanceTime(a.ctrl, 900.0), 900.0);
    const std::vector<std::uint8_t> saved = SaveRiver(a.river);
    LoadRiver(b.river, saved);
    ASSERT_EQ(SkCtrl_AdvanceTime(a.ctrl, 1800.0), 1800.0);
    // The clock of b starts at 0 after the load, so 900 s here is the same stretch as 900 to 1800
    // s in a. The inflow and the sea level are constant, so the shifted clock makes no difference.
    ASSERT_EQ(SkCtrl_AdvanceTime(b.ctrl, 900.0), 900.0);
    const int n = SkRiver_GetCellNum(a.river);
    EXPECT_EQ(std::memcmp(SkRiver_GetQ(a.river), SkRiver_GetQ(b.river), sizeof(float) * n), 0);
    EXPECT_EQ(std::memcmp(SkRiver_GetA(a.river), SkRiver_GetA(b.river), sizeof(float) * n), 0);
    EXPECT_EQ(std::memcmp(SkRiver_GetU(a.river), SkRiver_GetU(b.river), sizeof(float) * n), 0);
}

struct StoredStepCase
{
    const char *name;
    float step;
    bool inUnits; // in the unit records only, the river's own step left as saved
    // Not read when inUnits is set, since the test then expects the saved step; those cases just
    // pass 0.
    float expected;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const StoredStepCase &c, std::ostream *os) { *os << c.name; }
};

class RiverStoredStep : public testing::TestWithParam<StoredStepCase>
{
};

// A stored step outside the river's own range (0.01 s to 2 s here) is clamped into it, and every
// unit steps with the river's step, so the next advance covers its interval in a bounded number
// of steps.
TEST_P(RiverStoredStep, IsClampedIntoTheRiversRange)
{
    const StoredStepCase &c = GetParam();
    RiverModel a;
    RiverModel b;
    Build(a, 150);
    Build(b, 150);
    ASSERT_EQ(SkCtrl_AdvanceTime(a.ctrl, 60.0), 60.0);
    const float saved = static_cast<float>(a.Sim().GetDt());
    std::vector<std::uint8_t> bytes = SaveRiver(a.river);
    if (!c.inUnits)
        std::memcpy(&bytes[1 + 8], &c.step, sizeof(float));
    // The step follows the unit's tag byte. For unit 1 it lies at 13 + 4229 + 1 = 4243.
    for (std::size_t u = 0; u < a.Sim().GetUnitNum(); ++u)
        std::memcpy(&bytes[kHead + u * kUnitRecord + 1], &c.step, sizeof(float));
    LoadRiver(b.river, bytes);

    // With the river's own step intact, the bad values in the unit records must have no effect at
    // all.
    const float expected = c.inUnits ? saved : c.expected;
    ASSERT_EQ(static_cast<float>(b.Sim().GetDt()), expected);
    for (std::size_t u = 0; u < b.Sim().GetUnitNum(); ++u)
        ASSERT_EQ(b.Sim().GetUnit(u).GetDt(), expected);
    const double reached = SkCtrl_AdvanceTime(b.ctrl, 60.0);
    EXPECT_GE(reached, 60.0);
    // The run may pass the target by less than one step, and a step is at most 2 s.
    EXPECT_LE(reached, 62.0);
}

// NaN and infinity go to the upper bound, while negative and tiny steps go to the lower one. NaN
// needs its own row because its ordered comparisons are all false, so the order of the clamp's
// tests decides where it ends.
INSTANTIATE_TEST_SUITE_P(Steps, RiverStoredStep,
                         testing::Values(StoredStepCase{"Huge", 1e12f, false, 2.0f},
                                         StoredStepCase{"Tiny", 3.6e-43f, false, 0.01f},
                                         StoredStepCase{"Negative", -1.0f, false, 0.01f},
                                         StoredStepCase{"NotANumber", std::nanf(""), false, 2.0f},
                                         StoredStepCase{"Infinite", INFINITY, false, 2.0f},
                                         StoredStepCase{"HugeInTheUnits", 1e12f, true, 0.0f},
                                         StoredStepCase{"TinyInTheUnits", 3.6e-43f, true, 0.0f}),
                         [](const testing::TestParamInfo<StoredStepCase> &info) { return info.param.name; });

} // namespace
} // namespace RiverOne::test
