// pvxpeak in the test process: mesh keys, the per-cell decision, the 16-bit depth and the message
// texts of both languages.
#include "peak_test_util.h"

#include <pvx/pvxpeak_app.h>
#include <pvx/pvxpeak_messages.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The tail tells apart codes whose heads could be confused: exactly eight characters give tail 0,
// fewer give -1, and a longer code gives the number read from the ninth character on.
TEST(PvxpeakKey, HeadIsTheFirstEightCharactersAndTailTheRest)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        const wchar_t *code;
        int32_t head;
        int32_t tail;
    };
    // Length is counted in characters, not digits: "5339a577" and "-9999999" have eight, so their
    // tail is 0 and not -1. Reading a number stops at the first character that does not fit, so
    // "5339a577" has head 5339, and values beyond int32_t stop at its limits instead of wrapping.
    const Case cases[] = {
        {L"533945771", 53394577, 1},
        {L"53394577", 53394577, 0},
        {L"5339457", 5339457, -1},
        {L"", 0, -1},
        {L"5339457712", 53394577, 12},
        {L"53394577x9", 53394577, 0},
        {L"5339a577", 5339, 0},
        {L"53394577" L"99999999999", 53394577, kMax},
        {L"-9999999", -9999999, 0},
        {L"12345678-99999999999999999999", 12345678, kMin},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(pvx_test::utf8(c.code));
        const MeshKey key = MeshKey::FromCode(c.code);
        EXPECT_EQ(key.head, c.head);
        EXPECT_EQ(key.tail, c.tail);
    }
    EXPECT_EQ(MeshCodeNumber(L"  +42z"), 42);
    // One above the maximum is held at the maximum. In the next two lines -2147483648 is itself
    // the minimum and one below it is held there.
    EXPECT_EQ(MeshCodeNumber(L"2147483648"), kMax);
    EXPECT_EQ(MeshCodeNumber(L"-2147483648"), kMin);
    EXPECT_EQ(MeshCodeNumber(L"-2147483649"), kMin);

    // Keys order by head, then tail.
    EXPECT_LT((MeshKey{5339457, -1}), (MeshKey{53394577, -1}));
    EXPECT_LT((MeshKey{53394577, 0}), (MeshKey{53394577, 1}));
}

TEST(PvxpeakDecision, GroundAtOrAboveTheWaterOrMissingRemovesTheCell)
{
    struct Case
    {
        float water;
        float ground;
        double old_depth;
        double tolerance;
        PeakDecision decision;
    };
    // With ground 10, water 10.504 gives a depth of 0.504, which is 0.004 from the stored 0.5:
    // within a tolerance of 0.005, a change at 0.0005. Ground -9999 means no ground; subtracting
    // it would give a depth of 10009.
    const Case cases[] = {
        {10.0f, 10.0f, 0.5, 0.005, PeakDecision::removed},
        {10.0f, 12.0f, 0.5, 0.005, PeakDecision::removed},
        {10.0f, -9999.0f, 0.5, 0.005, PeakDecision::removed},
        {-100000.0f, -99999.0f, 0.5, 0.005, PeakDecision::removed},
        {10.5f, 10.0f, 0.5, 0.005, PeakDecision::unchanged},
        {10.504f, 10.0f, 0.5, 0.005, PeakDecision::unchanged},
        {10.504f, 10.0f, 0.5, 0.0005, PeakDecision::changed},
        {11.0f, 10.0f, 0.5, 0.005, PeakDecision::changed},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.water << " " << c.ground << " " << c.tolerance);
        PeakRecord record{c.water, c.ground, false};
        // A value no case yields, so the check below shows that the depth is written for an
        // unchanged cell as well as for a changed one.
        float depth = -7.0f;
        EXPECT_EQ(DecidePeak(record, c.old_depth, c.tolerance, depth), c.decision);
        // A removed cell counts as seen too; a record left unseen is one that no cell matched.
        EXPECT_TRUE(record.seen);
        if (c.decision != PeakDecision::removed)
        {
            EXPECT_EQ(depth, c.water - c.ground);
        }
    }
}

TEST(PvxpeakDecision, CentimetresAreRoundedAndHeldInSixteenBits)
{
    EXPECT_EQ(DepthToCentimetres(1.2345f), 123);
    EXPECT_EQ(DepthToCentimetres(1.235f), 124);
    EXPECT_EQ(DepthToCentimetres(0.004f), 0);
    EXPECT_EQ(DepthToCentimetres(327.66f), 32766);
    // 32768 would wrap to a negative value in 16 bits. The limit has to apply before the
    // conversion to an integer, which is undefined for 1e30 and infinity.
    EXPECT_EQ(DepthToCentimetres(327.68f), 32767);
    EXPECT_EQ(DepthToCentimetres(1e30f), 32767);
    EXPECT_EQ(DepthToCentimetres(std::numeric_limits<float>::infinity()), 32767);
}

TEST(PvxpeakMessages, BothLanguagesHaveEveryKeyWithItsParameters)
{
    const wchar_t *const a = L"<a>";
    const wchar_t *const b = L"<b>";
    for (const char *language : {"ENG", "JPN"})
    {
        SCOPED_TRACE(language);
        pvx_test::load_peak_messages(language);
        const CPvxMessageTable &table = PvxpeakMessages();
        EXPECT_FALSE(table.getString(pvxpeak_msg::outOfMemory).IsEmpty());
        // The parameters each message takes, in order.
        const std::pair<uint32_t, unsigned> params[] = {
            {pvxpeak_msg::usage, 1},       {pvxpeak_msg::openFileFailed, 1},   {pvxpeak_msg::invalidFileFormat, 2},
            {pvxpeak_msg::createFileFailed, 1}, {pvxpeak_msg::copyFailed, 2}, {pvxpeak_msg::renameFailed, 2},
        };
        for (const auto &[id, count] : params)
        {
            SCOPED_TRACE(id);
            const std::string text = pvx_test::utf8(table.formatString(id, a, b));
            // Both arguments are passed to each message, so a text with one parameter must leave
            // the second out, and a translation must not swap the two.
            EXPECT_NE(text.find("<a>"), std::string::npos) << text;
            EXPECT_EQ(text.find("<b>") != std::string::npos, count == 2) << text;
            if (count == 2)
            {
                EXPECT_LT(text.find("<a>"), text.find("<b>"));
            }
        }
    }
}
} // namespace
