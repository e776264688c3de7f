// Terminal cells: the river's end face against the plane cell beyond it, in each of the four
// cases of the exchange, and the slots through which the caller finds them.
#include "prconn_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace prconn::test
{
namespace
{

// The plane cell one step beyond the river's last point (x = 93, y = 53), and the one before its
// first.
constexpr int kBackI = 10;
constexpr int kFrontI = -1;
constexpr int kEndJ = 5;
// Cell 9 lives in slot 11 of the river's first unit; beyond it lies slot 12, inward slots 10
// and 9.
constexpr int kLastSlot = 11;

using State = RiverOne::CRiverOneSimUnit::State;

// A narrow channel: no lateral units and no river width, a terminal cell at the back on a plane
// cell of its own ground level.
struct TerminalModel : Model
{
    explicit TerminalModel(float terminalGround, float inflow = 0.0f)
    {
        ground.specialI = kBackI;
        ground.specialJ = kEndJ;
        ground.specialGlev = terminalGround;
        BuildRiver({.closeEnds = false});
        const float series[2] = {0.0f, inflow};
        SkRiver_AddBCondInletQTs(river, 0, series, 1);
        Connect(1,
                [](SkPRConnHandle c)
                {
                    SkPRConn_SetEnableTerminalUnit(c, 0, kBackI, kEndJ, 1);
                    SkPRConn_SetEnableLateralUnits(c, 0, 0);
                    SkPRConn_SetEnableLateralUnits(c, 1, 0);
                    SkPRConn_SetEnableRiverWidth(c, 0);
                });
        terminal = FromHandle<CPRConnUnitTerminalCell>(SkPRConn_GetTerminalUnitAtBack(conn));
        unit = River().Locate(kCells - 1).unit;
    }

    const State &Cur() const { return unit->Cur(); }
    RiverOne::CRiverTraverse &Section() { return *River().GetTr(kCells - 1); }
    float PlaneDepth() { return Plane().GetCellDepth(kBackI, kEndJ); }

    CPRConnUnitTerminalCell *terminal;
    RiverOne::CRiverOneSimUnit *unit;
};

TEST(PRConnTerminal, ItKnowsTheSlotsAroundTheEndAndItsCrest)
{
    TerminalModel m(0.5f);
    ASSERT_NE(m.terminal, nullptr);
    EXPECT_EQ(m.terminal->riverSlot, kLastSlot);
    EXPECT_EQ(m.terminal->boundarySlot, kLastSlot + 1);
    EXPECT_EQ(m.terminal->innerSlot, kLastSlot - 1);
    EXPECT_EQ(m.terminal->secondSlot, kLastSlot - 2);
    EXPECT_EQ(m.terminal->spansUnits, 0);
    EXPECT_EQ(m.terminal->sign, 1.0f);
    EXPECT_EQ(m.terminal->side, static_cast<float>(kDx));
    EXPECT_EQ(m.terminal->planeGroundLevel, 0.5f);
    EXPECT_EQ(m.terminal->crest, 0.5f);
    EXPECT_EQ(SkPRConnUnitTerminalCell_GetRiverI(SkPRConn_GetTerminalUnitAtBack(m.conn)), kCells - 1);
    // No lateral units, no cells taken out of the plane.
    EXPECT_EQ(SkPRConn_GetUnitNum(m.conn), 0);
    EXPECT_EQ(m.Plane().GetCellValid(0, 4), 1);
}

TEST(PRConnTerminal, FreeOutflowIntoALowerPlaneSetsTheCriticalDepthAtTheEnd)
{
    TerminalModel m(-5.0f, 2.0f);
    m.SetRiverDepth(1.0f);
    for (int slot = 2; slot <= kLastSlot + 1; ++slot)
        m.unit->SetFloat(RiverOne::CRiverOneSimUnit::Set::Current, &State::Q, slot, 2.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);

    const float qin = m.Cur().Q[kLastSlot - 1];
    ASSERT_GT(qin, 1.0f);
    const float hb = m.Section().CriticalDepth(qin, 1.0f, 0.0f);
    EXPECT_EQ(m.terminal->previousBoundaryDepth, hb);
    // Critical depth of a 30 m wide rectangle: (Q^2 / (g B^2))^(1/3).
    EXPECT_NEAR(hb, std::cbrt(qin * qin / (9.80665 * 900.0)), 0.02 * hb);
    EXPECT_EQ(m.Cur().Q[kLastSlot + 1], qin);
    EXPECT_EQ(m.Cur().U[kLastSlot + 1], m.Cur().U[kLastSlot - 1]);
    // What the end cell holds above the critical area leaves it over the river's next step.
    const double excess = m.Cur().A[kLastSlot] - m.Section().AreaAt(hb);
    ASSERT_GT(excess, 0.0);
    const auto drain = static_cast<float>(excess * m.unit->DxCell[kLastSlot] / m.River().GetDt());
    EXPECT_EQ(m.unit->QaConn[kLastSlot], -drain);
    EXPECT_EQ(m.PlaneConnQa(kBackI, kEndJ), qin + drain);
}

TEST(PRConnTerminal, AHigherWetPlaneFallsFreelyIntoTheRiverEnd)
{
    TerminalModel m(3.0f);
    m.SetRiverDepth(1.0f);
    SkPlane_SetDepth(m.plane, kBackI, kEndJ, 0.5f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);

    const float d = m.PlaneDepth();
    ASSERT_TRUE(m.PlaneWet(kBackI, kEndJ));
    // min(flow area up to the plane's level, depth x side) x 1.55 sqrt(depth).
    const float q = std::min(m.Section().AreaAt(3.0f + d), d * 10.0f) * 1.55f * std::sqrt(d);
    EXPECT_EQ(m.unit->QaConn[kLastSlot], q);
    EXPECT_EQ(m.PlaneConnQa(kBackI, kEndJ), -q);
    EXPECT_EQ(m.Cur().Q[kLastSlot + 1], 0.0f);
    EXPECT_EQ(m.Cur().U[kLastSlot + 1], 0.0f);
}

TEST(PRConnTerminal, AHigherRiverOverflowsThroughTheEndFace)
{
    TerminalModel m(0.5f);
    m.SetRiverDepth(2.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);

    const float w = SkRiver_GetWlev(m.river)[kCells - 1];
    ASSERT_FALSE(m.PlaneWet(kBackI, kEndJ));
    // Complete overflow over the crest 0.5 m, the plane side dry.
    const float v = 1.55f * std::sqrt(w - 0.5f);
    const float qb = m.Section().GetArea() * v;
    EXPECT_EQ(m.Cur().Q[kLastSlot + 1], qb);
    EXPECT_EQ(m.Cur().U[kLastSlot + 1], v);
    EXPECT_EQ(m.PlaneConnQa(kBackI, kEndJ), qb);
    EXPECT_EQ(m.unit->QaConn[kLastSlot], 0.0f);
}

TEST(PRConnTerminal, AHigherPlaneOverflowsIntoTheRiver)
{
    TerminalModel m(0.5f);
    m.SetRiverDepth(1.0f);
    SkPlane_SetDepth(m.plane, kBackI, kEndJ, 2.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);

    const float w = SkRiver_GetWlev(m.river)[kCells - 1];
    const float p = 0.5f + m.PlaneDepth();
    const float h1 = p - 0.5f;
    const float h2 = w - 0.5f;
    ASSERT_LT(1.5f * h2, h1);
    // Complete overflow towards the river, over a width of depth x side at most.
    const float v = -1.55f * std::sqrt(h1);
    const float q = std::min(m.Section().AreaAt(p), h1 * 10.0f) * v;
    EXPECT_EQ(m.unit->QaConn[kLastSlot], -q);
    EXPECT_EQ(m.PlaneConnQa(kBackI, kEndJ), q);
    EXPECT_EQ(m.Cur().Q[kLastSlot + 1], 0.0f);
    EXPECT_EQ(m.Cur().U[kLastSlot + 1], 0.0f);
}

TEST(PRConnTerminal, OtherwiseOnlyTheEndFaceIsClosed)
{
    // A wet pit below the bed beside an almost empty river: neither side flows.
    TerminalModel m(-1.0f);
    m.SetRiverDepth(0.005f);
    SkPlane_SetDepth(m.plane, kBackI, kEndJ, 1.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);

    ASSERT_TRUE(m.PlaneWet(kBackI, kEndJ));
    ASSERT_EQ(m.Cur().IsWet[kLastSlot], 0);
    EXPECT_EQ(m.unit->QaConn[kLastSlot], 0.0f);
    EXPECT_EQ(m.PlaneConnQa(kBackI, kEndJ), 0.0f);
    EXPECT_EQ(m.Cur().Q[kLastSlot + 1], 0.0f);
    EXPECT_EQ(m.Cur().U[kLastSlot + 1], 0.0f);
}

// The same channel with its terminal cell at either end on a pit 5 m below the bed, the other
// end closed. The water enters at the closed end: through the upstream face of cell 0 when the
// terminal is at the back, as a lateral inflow into the last cell when it is at the front.
struct EndModel : Model
{
    EndModel(bool front, float inflow, float terminalGround = -5.0f)
    {
        const int i = front ? kFrontI : kBackI;
        ground.specialI = i;
        ground.specialJ = kEndJ;
        ground.specialGlev = terminalGround;
        BuildRiver({.closeEnds = false});
        const float series[2] = {0.0f, inflow};
        if (front)
        {
            SkRiver_AddBCondQaTs(river, kCells - 1, series, 1);
            SkRiver_AddBCondClose(river, kCells - 1);
        }
        else
        {
            SkRiver_AddBCondInletQTs(river, 0, series, 1);
        }
        Connect(1,
                [front, i](SkPRConnHandle c)
                {
                    SkPRConn_SetEnableTerminalUnit(c, front ? 1 : 0, i, kEndJ, 1);
                    SkPRConn_SetEnableLateralUnits(c, 0, 0);
                    SkPRConn_SetEnableLateralUnits(c, 1, 0);
                    SkPRConn_SetEnableRiverWidth(c, 0);
                });
    }
    double Water() { return RiverVolume() + PlaneVolume(); }
};

class PRConnTerminalEnds : public testing::TestWithParam<bool>
{
};

TEST_P(PRConnTerminalEnds, WhatTheRiverGivesThePlaneGainsAtEitherEnd)
{
    // 2 m3/s for 600 s into a channel that runs out into the pit; each side of the balance is
    // summed in double from float cells, so it holds to a few float steps of the stored water.
    EndModel m(GetParam(), 2.0f);
    m.SetRiverDepth(0.5f);
    const double river0 = m.RiverVolume();
    const double plane0 = m.PlaneVolume();
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 600.0), 600.0);
    const double riverGain = m.RiverVolume() - river0;
    const double planeGain = m.PlaneVolume() - plane0;
    EXPECT_GT(planeGain, 0.0);
    EXPECT_NEAR(riverGain + planeGain, 1200.0, 1e-4 * 1200.0);
}

TEST_P(PRConnTerminalEnds, ARestingRiverDrainsIntoALowerPlane)
{
    EndModel m(GetParam(), 0.0f);
    m.SetRiverDepth(1.0f);
    const double river0 = m.RiverVolume();
    const double water0 = m.Water();
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 300.0), 300.0);
    // The end cell is lowered to the critical depth of its inflow at every step, so the river
    // runs out into the pit (without that it would rest for ever).
    EXPECT_LT(m.RiverVolume(), 0.9 * river0);
    EXPECT_NEAR(m.Water(), water0, 1e-4 * water0);
}

INSTANTIATE_TEST_SUITE_P(Ends, PRConnTerminalEnds, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Front" : "Back"; });

// The front end mirrors the back: its end face is the first cell's own upstream face (slot 2 of
// the first unit, cell 0), its inner face the next one, and outflow runs against the river's
// downstream-positive discharge.
TEST(PRConnTerminal, AtTheFrontTheExchangeWritesTheFirstCellsOwnFace)
{
    constexpr int kFirstSlot = 2;
    {
        SCOPED_TRACE("free outflow into a lower plane");
        EndModel m(true, 0.0f);
        const CPRConnUnitTerminalCell &t = *FromHandle<CPRConnUnitTerminalCell>(SkPRConn_GetTerminalUnitAtFront(m.conn));
        ASSERT_EQ(t.riverSlot, kFirstSlot);
        ASSERT_EQ(t.boundarySlot, kFirstSlot);
        ASSERT_EQ(t.innerSlot, kFirstSlot + 1);
        ASSERT_EQ(t.sign, -1.0f);
        RiverOne::CRiverOneSimUnit &unit = *m.River().Locate(0).unit;
        m.SetRiverDepth(1.0f);
        for (int slot = kFirstSlot; slot <= kLastSlot; ++slot)
            unit.SetFloat(RiverOne::CRiverOneSimUnit::Set::Current, &State::Q, slot, -2.0f);
        ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
        const float qin = -unit.Cur().Q[kFirstSlot + 1];
        ASSERT_GT(qin, 1.0f);
        EXPECT_EQ(unit.Cur().Q[kFirstSlot], -qin);
        EXPECT_EQ(unit.Cur().U[kFirstSlot], unit.Cur().U[kFirstSlot + 1]);
        const float hb = m.River().GetTr(0)->CriticalDepth(qin, 1.0f, 0.0f);
        const double excess = unit.Cur().A[kFirstSlot] - m.River().GetTr(0)->AreaAt(hb);
        ASSERT_GT(excess, 0.0);
        const auto drain = static_cast<float>(excess * unit.DxCell[kFirstSlot] / m.River().GetDt());
        EXPECT_EQ(unit.QaConn[kFirstSlot], -drain);
        EXPECT_EQ(m.PlaneConnQa(kFrontI, kEndJ), qin + drain);
    }
    {
        SCOPED_TRACE("a higher river overflows through the end face");
        EndModel m(true, 0.0f, 0.5f);
        RiverOne::CRiverOneSimUnit &unit = *m.River().Locate(0).unit;
        m.SetRiverDepth(2.0f);
        ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
        const float w = SkRiver_GetWlev(m.river)[0];
        ASSERT_FALSE(m.PlaneWet(kFrontI, kEndJ));
        const float v = 1.55f * std::sqrt(w - 0.5f);
        const float qb = m.River().GetTr(0)->GetArea() * v;
        EXPECT_EQ(unit.Cur().Q[kFirstSlot], -qb);
        EXPECT_EQ(unit.Cur().U[kFirstSlot], -v);
        EXPECT_EQ(m.PlaneConnQa(kFrontI, kEndJ), qb);
        // The ghost slot before the first cell is left alone.
        EXPECT_EQ(unit.Cur().Q[kFirstSlot - 1], 0.0f);
    }
}

struct SlotCase
{
    bool front;
    bool back;
    int atFront; // river cell behind each getter, -1 for null
    int atBack;
};

class PRConnTerminalSlots : public testing::TestWithParam<SlotCase>
{
};

TEST_P(PRConnTerminalSlots, GettersFollowTheOrderOfMaking)
{
    const SlotCase &c = GetParam();
    Model m;
    m.BuildRiver();
    m.Connect(1,
              [&c](SkPRConnHandle conn)
              {
                  if (c.front)
                      SkPRConn_SetEnableTerminalUnit(conn, 1, kFrontI, kEndJ, 1);
                  if (c.back)
                      SkPRConn_SetEnableTerminalUnit(conn, 0, kBackI, kEndJ, 0);
              });
    auto cell = [](SkPRConnUnitTerminalCellHandle t) { return t ? SkPRConnUnitTerminalCell_GetRiverI(t) : -1; };
    EXPECT_EQ(cell(SkPRConn_GetTerminalUnitAtFront(m.conn)), c.atFront);
    EXPECT_EQ(cell(SkPRConn_GetTerminalUnitAtBack(m.conn)), c.atBack);
    if (SkPRConnUnitTerminalCellHandle t = SkPRConn_GetTerminalUnitAtBack(m.conn))
    {
        EXPECT_EQ(SkPRConnUnitTerminalCell_GetSumQa(t), 0.0f);
        SkPRConnUnitTerminalCell_ClearSumQa(t);
        EXPECT_EQ(SkPRConnUnitTerminalCell_GetSumQa(t), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PRConnTerminalSlots,
                         testing::Values(SlotCase{false, true, kCells - 1, kCells - 1},
                                         SlotCase{true, true, 0, kCells - 1}, SlotCase{true, false, 0, -1},
                                         SlotCase{false, false, -1, -1}));

TEST(PRConnTerminal, OneOnAnInvalidCellInsideTheGroundDataIsDisabledAtTheFirstExchange)
{
    Model m;
    m.BuildRiver({.closeEnds = false});
    m.Connect(1,
              [](SkPRConnHandle c)
              {
                  // Beyond the valid window (i <= 24), but with ground data.
                  SkPRConn_SetEnableTerminalUnit(c, 0, 30, kEndJ, 1);
                  SkPRConn_SetEnableTerminalUnit(c, 1, kFrontI, kEndJ, 1);
              });
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
    EXPECT_EQ(FromHandle<CPRConnUnitTerminalCell>(SkPRConn_GetTerminalUnitAtBack(m.conn))->enabled, 0);
    EXPECT_EQ(FromHandle<CPRConnUnitTerminalCell>(SkPRConn_GetTerminalUnitAtFront(m.conn))->enabled, 1);
}

} // namespace
} // namespace prconn::test
