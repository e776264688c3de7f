// Building a river: cell addressing, ghost cells, lengths, halos, the nearest-cell search, the
// condition factory and the getters.
#include "river_fixtures.h"

#include "river/river_traverse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace RiverOne::test
{
namespace
{

TEST(RiverBuild, TwoSectionsMakeTwoCellsAndThreeGhosts)
{
    RiverModel m;
    m.Build(2, 30.0, 1.0f, 0.01f);
    SkRiver_Configurate(m.river);
    ASSERT_EQ(SkRiver_GetCellNum(m.river), 2);
    ASSERT_EQ(m.Sim().GetUnitNum(), 1u);
    CRiverOneSimUnit &u = m.Sim().GetUnit(0);
    CRiverTraverse *s0 = m.Sim().GetTr(0);
    CRiverTraverse *s1 = m.Sim().GetTr(1);
    EXPECT_EQ(s0->GetPosition(), 0.0);
    EXPECT_EQ(s1->GetPosition(), 30.0);
    // Cells in slots 2 and 3; ghost -1 in slot 1 and ghosts N, N + 1 in slots 4 and 5.
    const CRiverTraverse *expected[6] = {nullptr, s0, s0, s1, s1, s1};
    // Cell c sits in slot c + 2, and each ghost shares the section of the end cell next to it.
    // Slot 0 has no section.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(u.Tr[slot], expected[slot]) << slot;
    const int hasCell[6] = {0, 0, 1, 1, 0, 0};
    // A link slot stands for the face above its cell, so slot 4 has a link without a cell: two
    // cells have three faces.
    const int hasLink[6] = {0, 0, 1, 1, 1, 0};
    for (int slot = 0; slot < 6; ++slot)
    {
        EXPECT_EQ(u.HasCell[slot], hasCell[slot]) << slot;
        EXPECT_EQ(u.HasLink[slot], hasLink[slot]) << slot;
    }
    // An end cell reaches from its section to the midpoint of the link, 30 / 2 = 15 m. Links keep
    // the full 30 m, also at the two ends.
    EXPECT_EQ(u.DxCell[2], 15.0f);
    EXPECT_EQ(u.DxCell[3], 15.0f);
    EXPECT_EQ(u.DxLink[2], 30.0f);
    EXPECT_EQ(u.DxLink[3], 30.0f);
    EXPECT_EQ(u.DxLink[4], 30.0f);
    EXPECT_EQ(u.DxCell[4], 0.0f);
    // Every cell starts dry at its bed, the ghosts share the end sections' beds.
    EXPECT_EQ(u.Cur().A[2], 0.0f);
    EXPECT_EQ(u.Cur().IsWet[3], 0);
    // Thresholds of the first step, DtMax = 1 s.
    EXPECT_FLOAT_EQ(u.CflHalve[3], (0.85f * 30.0f) * (0.85f * 30.0f));
    // Both thresholds are squares: 25.5^2 = 650.25, and 1/16 of it, about 40.64, is the square of
    // a quarter of 25.5.
    EXPECT_FLOAT_EQ(u.CflDouble[3], u.CflHalve[3] * 0.0625f);
}

TEST(RiverBuild, UnitBoundaries)
{
    struct Case
    {
        int cells;
        std::size_t units;
        int lastUnit, lastSlot;   // of cell N - 1
        int ghostUnit, ghostSlot; // of ghost cell N
    };
    // A cell's place follows from c + 1: divided by 126 it gives the unit, and the remainder plus
    // 1 the slot. Cell 123 gives 124, so unit 0, slot 125; cell 125 gives 126, so unit 1, slot 1.
    // The three sizes put the unit boundary after ghost N, between the last cell and ghost N, and
    // before the last cell.
    constexpr Case cases[] = {{124, 1, 0, 125, 0, 126}, {125, 2, 0, 126, 1, 1}, {126, 2, 1, 1, 1, 2}};
    for (const Case &c : cases)
    {
        RiverModel m;
        m.Build(c.cells, 10.0, 1.0f, 0.01f);
        SkRiver_Configurate(m.river);
        SCOPED_TRACE(c.cells);
        ASSERT_GE(m.Sim().GetUnitNum(), c.units);
        const CellRef last = m.Cell(c.cells - 1);
        EXPECT_EQ(last.unit, &m.Sim().GetUnit(c.lastUnit));
        EXPECT_EQ(last.slot, c.lastSlot);
        CRiverOneSimUnit &g = m.Sim().GetUnit(c.ghostUnit);
        EXPECT_EQ(g.HasLink[c.ghostSlot], 1);
        EXPECT_EQ(g.HasCell[c.ghostSlot], 0);
        EXPECT_EQ(g.Tr[c.ghostSlot], m.Sim().GetTr(c.cells - 1));
        // The last cell reaches its own section: half a link long.
        EXPECT_EQ(last.unit->DxCell[last.slot], 5.0f);
        EXPECT_EQ(g.DxLink[c.ghostSlot], 10.0f);
        const float *bedz = SkRiver_GetBedz(m.river);
        ASSERT_NE(bedz, nullptr);
    }
}

// Every writer of slot 1 or 126 of a middle unit also writes the neighbours' halo slots.
TEST(RiverBuild, WritersMirrorEdgeSlotsIntoNeighbours)
{
    RiverModel m;
    // Cell 299 lands in unit 2, so 300 cells need three units and the middle one has a neighbour
    // on both sides.
    m.Build(300, 10.0, 1.0f, 0.01f);
    SkRiver_Configurate(m.river);
    ASSERT_EQ(m.Sim().GetUnitNum(), 3u);
    CRiverOneSimUnit &up = m.Sim().GetUnit(0);
    CRiverOneSimUnit &mid = m.Sim().GetUnit(1);
    CRiverOneSimUnit &down = m.Sim().GetUnit(2);
    using State = CRiverOneSimUnit::State;
    // Reads the arrays afresh at each call, so it has to run after each group of writes. EXPECT
    // lets it report all the mismatches of a stage at once.
    auto check = [&](const char *what)
    {
        SCOPED_TRACE(what);
        // Slot 127 of the unit above mirrors slot 1 of the middle one, and slot 0 of the unit
        // below mirrors its slot 126.
        for (auto [edge, other, halo] : {std::tuple{1, &up, 127}, std::tuple{126, &down, 0}})
        {
            EXPECT_EQ(other->Cur().A[halo], mid.Cur().A[edge]);
            EXPECT_EQ(other->Cur().Dep[halo], mid.Cur().Dep[edge]);
            EXPECT_EQ(other->Cur().Wlev[halo], mid.Cur().Wlev[edge]);
            EXPECT_EQ(other->Cur().Fric[halo], mid.Cur().Fric[edge]);
            EXPECT_EQ(other->Cur().IsWet[halo], mid.Cur().IsWet[edge]);
            EXPECT_EQ(other->Cur().U[halo], mid.Cur().U[edge]);
            EXPECT_EQ(other->New().A[halo], mid.New().A[edge]);
            EXPECT_EQ(other->New().Wlev[halo], mid.New().Wlev[edge]);
            EXPECT_EQ(other->New().IsWet[halo], mid.New().IsWet[edge]);
            EXPECT_EQ(other->DepthCode[halo], mid.DepthCode[edge]);
            EXPECT_EQ(other->IsOver[halo], mid.IsOver[edge]);
            EXPECT_EQ(other->QaConn[halo], mid.QaConn[edge]);
            EXPECT_EQ(other->DxCell[halo], mid.DxCell[edge]);
            EXPECT_EQ(other->InvDxLink[halo], mid.InvDxLink[edge]);
            EXPECT_EQ(other->Bedz[halo], mid.Bedz[edge]);
            EXPECT_EQ(other->S[halo], mid.S[edge]);
            EXPECT_EQ(other->Tr[halo], mid.Tr[edge]);
            EXPECT_EQ(other->HasCell[halo], mid.HasCell[edge]);
            EXPECT_EQ(other->HasBCond[halo], mid.HasBCond[edge]);
        }
    };
    check("geometry after Configurate");
    for (int slot : {1, 126})
    {
        // Depth, area and lateral discharge get values unlike the initial dry state, so a halo
        // that was not updated differs from its edge.
        mid.SetCurrentDepth(slot, 1.5f);
        mid.SetNewArea(slot, 7.0f);
        mid.AddCellQa(slot, 0.25f);
        mid.SetFloat(CRiverOneSimUnit::Set::Current, &State::Q, slot, 3.0f);
    }
    check("state writers");
    for (int slot : {1, 126})
        mid.SetCellDepth(slot, 0.5f, false);
    check("next depth");
    // Conditions mark their slots, mirrored too.
    const int cellAtMid1 = 126 - 1;       // unit 1 slot 1
    // By the rule that cell c has slot (c + 1) % 126 + 1, cell 125 is in slot 1 and cell 250, with
    // 251 = 126 + 125, in slot 126.
    const int cellAtMid126 = 2 * 126 - 2; // unit 1 slot 126
    ASSERT_EQ(m.Cell(cellAtMid1).slot, 1);
    ASSERT_EQ(m.Cell(cellAtMid126).slot, 126);
    SkRiver_AddBCondClose(m.river, cellAtMid1);
    SkRiver_AddBCondClose(m.river, cellAtMid126);
    check("conditions");
    // The comparison in check also passes when both sides are 0, so the halos are tested for the
    // flag itself.
    EXPECT_EQ(up.HasBCond[127], 1);
    EXPECT_EQ(down.HasBCond[0], 1);
}

TEST(RiverBuild, NearestCell)
{
    RiverModel m;
    m.Build(3, 10.0, 1.0f, 0.01f);
    struct Case
    {
        double s;
        int cell;
    };
    // The faces lie midway at 5 and 15 m. A distance on a face belongs to the cell below it, and
    // distances outside the river go to the end cells.
    constexpr Case cases[] = {{-1.0, 0}, {0.0, 0},  {4.9, 0},  {5.0, 1}, {14.9, 1},
                              {15.0, 2}, {20.0, 2}, {25.0, 2}, {1e30, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(SkRiver_SToI(m.river, c.s), c.cell) << c.s;
    EXPECT_EQ(SkRiver_SToI(m.river, std::nan("")), 0);
    EXPECT_EQ(SkRiver_IToS(m.river, 2), 20.0);
    EXPECT_EQ(SkRiver_GetOgs(m.river)[1], 10.0);
    // Centre points from the centre line running east along y = 0.
    EXPECT_DOUBLE_EQ(SkRiver_GetOg(m.river)[2], 10.0);
    EXPECT_EQ(m.Sim().FaceDistance(0), 0.0);
    EXPECT_EQ(m.Sim().FaceDistance(2), 15.0);
    // The last face is at the last section, 20 m, not half a link beyond it.
    EXPECT_EQ(m.Sim().FaceDistance(3), 20.0);
}

TEST(RiverBuild, FewerThanTwoSectionsBuildNothing)
{
    RiverModel m;
    // The steps of Build are spelled out because Build drops the return value of
    // SkRiver_FinishLgTr, which is checked here.
    SkRiver_SetDtRange(m.river, 1.0f, 0.1f);
    m.Sections(1, 10.0);
    EXPECT_FALSE(SkRiver_FinishLgTr(m.river));
    EXPECT_EQ(SkRiver_GetCellNum(m.river), 0);
    EXPECT_EQ(SkRiver_GetA(m.river), nullptr);
}

TEST(RiverBuild, ConditionFactory)
{
    RiverModel m;
    m.Build(4, 10.0, 1.0f, 0.01f);
    const float inflow[2] = {0.0f, 1.0f};
    const float level[4] = {0.0f, 1.0f, 10.0f, 2.0f};
    const float lateral[4] = {0.0f, 0.5f, 10.0f, 0.5f};
    const float withdrawal[4] = {0.0f, 0.5f, 10.0f, -0.5f};
    EXPECT_EQ(SkRiver_AddBCondInletQTs(m.river, 0, inflow, 1), 0);
    EXPECT_EQ(SkRiver_AddBCondEstuary(m.river, 3, level, 2), 1);
    // The search takes a cell and returns a condition index, -1 when there is none.
    EXPECT_EQ(m.Sim().FindEstuaryBCond(3), 1);
    // A second non-lateral condition on a cell replaces the first and takes its index.
    EXPECT_EQ(SkRiver_AddBCondClose(m.river, 3), 1);
    EXPECT_EQ(m.Sim().GetBCond(1)->GetType(), kBCondClosed);
    EXPECT_EQ(m.Sim().FindEstuaryBCond(3), -1);
    EXPECT_EQ(SkRiver_AddBCondClose(m.river, 0), 0);
    // Four calls, two conditions: the two closed ends took over indices 0 and 1.
    EXPECT_EQ(m.Sim().GetBCondNum(), 2u);
    // Lateral series stack, beside the closed end too.
    EXPECT_FALSE(m.Sim().HasWithdrawal());
    EXPECT_EQ(SkRiver_AddBCondQaTs(m.river, 3, lateral, 2), 2);
    EXPECT_EQ(SkRiver_AddBCondQaTs(m.river, 3, lateral, 2), 3);
    EXPECT_EQ(m.Sim().GetBCondNum(), 4u);
    EXPECT_FALSE(m.Sim().HasWithdrawal());
    // One negative value selects the withdrawal pass for good.
    EXPECT_EQ(SkRiver_AddBCondQaTs(m.river, 2, withdrawal, 2), 4);
    EXPECT_TRUE(m.Sim().HasWithdrawal());
    // Neither a later series without negative values nor Configurate clears the flag.
    SkRiver_AddBCondQaTs(m.river, 2, lateral, 2);
    SkRiver_Configurate(m.river);
    EXPECT_TRUE(m.Sim().HasWithdrawal());
    // Every condition copies the alpha of the river when it is added.
    SkRiver_SetSteadyFlowAlpha(m.river, 1.1f);
    const int late = SkRiver_AddBCondQaTs(m.river, 1, lateral, 2);
    EXPECT_EQ(m.Sim().GetBCond(late)->GetAlpha(), 1.1f);
    // Condition 0 was added before the change and keeps 1.0, so alpha has to be set before the
    // conditions it is meant for.
    EXPECT_EQ(m.Sim().GetBCond(0)->GetAlpha(), 1.0f);
    EXPECT_EQ(m.Sim().AddBCond(1, 99, nullptr, 0), -1);
}

TEST(RiverBuild, GettersShareOneBufferAndFlagsStayOn)
{
    RiverModel m;
    m.Build(3, 10.0, 1.0f, 0.01f, 0.01f);
    // The getter returns null until Configurate has run, even though the cells exist.
    EXPECT_EQ(SkRiver_GetQ(m.river), nullptr);
    SkRiver_Configurate(m.river);
    const float *q = SkRiver_GetQ(m.river);
    const float *w = SkRiver_GetWlev(m.river);
    // The second call overwrites what the first returned, so q now shows levels; a caller has to
    // copy one result before asking for the next.
    EXPECT_EQ(q, w);
    // Dry cells show their beds as levels.
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], -0.1f);
    EXPECT_FLOAT_EQ(w[2], -0.2f);
    ASSERT_NE(SkRiver_GetDepthCode(m.river), nullptr);
    EXPECT_EQ(SkRiver_GetDepthCode(m.river)[1], 0);

    SkRiver_SetEnableReverseOverflow(m.river, 1);
    SkRiver_SetEnableReverseOverflow(m.river, 0);
    EXPECT_TRUE(m.Sim().GetEnableReverseOverflow());
    // A second river is needed because the first already has the flag on. The value 2 does not
    // count as on.
    RiverModel other;
    SkRiver_SetEnableReverseOverflow(other.river, 2);
    EXPECT_FALSE(other.Sim().GetEnableReverseOverflow());
}

} // namespace
} // namespace RiverOne::test
