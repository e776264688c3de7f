// River discharge assimilation through its exports: corrections from ratings and from the cell's
// area and velocity, injection at every update, and the step in which they act.
#include "river_struct_fixtures.h"

#include "river/river_assim.h"

#include <gtest/gtest.h>

namespace RiverOne::test
{
namespace
{

constexpr float kBed = 10.0f;

struct AssimModel
{
    AssimModel()
    {
        BuildChannel(m, 10, 100.0, 0.0f, kBed, 1.0f, 0.01f);
        m.CloseEnds();
        SkRiver_Configurate(m.river);
        list = SkAssimCtrl_Create(m.ctrl);
        assim = SkRiver_CreateAssim(list, m.river);
        for (int c = 0; c < 10; ++c)
            m.SetDepth(c, 1.0f);
    }
    float QaConn(int c) { return m.Cell(c).unit->QaConn[m.Cell(c).slot]; }
    // Face discharge and velocity of a cell.
    void Flow(int c, float q, float depth)
    {
        m.Cell(c).SetCur(&CRiverOneSimUnit::State::Q, q);
        m.SetDepth(c, depth);
    }

    RiverModel m;
    SkAssimCtrlHandle list;
    SkRiverAssimHandle assim;
};

TEST(RiverAssim, ObjectInTheList)
{
    AssimModel a;
    const CAssim &obj = *FromHandle<CAssim>(a.assim);
    EXPECT_EQ(obj.GetType(), 20);
    EXPECT_EQ(obj.GetIndex(), 0);
    EXPECT_EQ(obj.GetRiverIndex(), a.m.Sim().GetIndex());
    EXPECT_EQ(SkRiverAssim_Register(a.assim, 3, 2), 0);
    EXPECT_EQ(SkRiverAssim_Register(a.assim, 5, 2), 1);
}

TEST(RiverAssim, PointNeverUpdatedAddsNothing)
{
    AssimModel a;
    const int p = SkRiverAssim_Register(a.assim, 3, 2);
    SkRiverAssim_Register(a.assim, 6, 2);
    a.Flow(3, 4.0f, 1.0f);
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    EXPECT_EQ(a.QaConn(3), 0.0f);
    SkRiverAssim_UpdateObservation(a.assim, p, 2.0f);
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    EXPECT_EQ(a.QaConn(6), 0.0f);
    EXPECT_NE(a.QaConn(3), 0.0f);
}

TEST(RiverAssim, CorrectionIsInjectedAgainWithoutRecomputing)
{
    AssimModel a;
    const int p = SkRiverAssim_Register(a.assim, 3, 2);
    a.Flow(3, 4.0f, 1.0f); // U = 0.4 m/s
    SkRiverAssim_UpdateObservation(a.assim, p, 2.0f);
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    // Qo = A(2 m) x U = 20 x 0.4.
    const float correction = 20.0f * (4.0f / 10.0f) - 4.0f;
    EXPECT_FLOAT_EQ(a.QaConn(3), correction);
    a.Flow(3, 9.0f, 1.0f);
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    EXPECT_FLOAT_EQ(a.QaConn(3), 2.0f * correction);
}

TEST(RiverAssim, RatingAtBedPlusDepthClampedAtZero)
{
    struct Case
    {
        float depth;
        float qo;
    };
    // 5 m3/s at 1 m above the bed, 15 m3/s at 2 m: 0 below 0.5 m.
    constexpr Case cases[] = {{1.5f, 10.0f}, {3.0f, 25.0f}, {0.2f, 0.0f}};
    for (const Case &c : cases)
    {
        AssimModel a;
        const int p = SkRiverAssim_Register(a.assim, 4, 2);
        const float levels[2] = {kBed + 2.0f, kBed + 1.0f};
        const float q[2] = {15.0f, 5.0f};
        SkRiverAssim_RegisterHQTable(a.assim, p, levels, q, 2);
        a.Flow(4, 6.0f, 1.0f);
        SkRiverAssim_UpdateObservation(a.assim, p, c.depth);
        ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
        EXPECT_NEAR(a.QaConn(4), c.qo - 6.0f, 1e-4f) << c.depth;
    }
}

TEST(RiverAssim, DryCellWithoutRatingObservesNothing)
{
    AssimModel a;
    const int p = SkRiverAssim_Register(a.assim, 4, 2);
    a.Flow(4, 2.0f, 0.0f); // no area: U = 0
    SkRiverAssim_UpdateObservation(a.assim, p, 1.0f);
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    EXPECT_EQ(a.QaConn(4), -2.0f);
}

// A closed reach at rest: the injected correction adds its volume during the next controller
// step only.
TEST(RiverAssim, CorrectionActsInTheFollowingStep)
{
    AssimModel a;
    const int p = SkRiverAssim_Register(a.assim, 4, 2);
    const float levels[2] = {kBed, kBed + 2.0f};
    const float q[2] = {2.0f, 2.0f}; // a constant 2 m3/s against a model at rest
    SkRiverAssim_RegisterHQTable(a.assim, p, levels, q, 2);
    SkRiverAssim_UpdateObservation(a.assim, p, 1.0f);
    const double v0 = a.m.Volume();
    ASSERT_EQ(SkAssimCtrl_Update(a.list, 0.0), 0);
    EXPECT_EQ(a.m.Volume(), v0);
    // The controller steps by the river's 1 s: the first of its steps carries 2 m3/s x 1 s.
    ASSERT_EQ(SkCtrl_AdvanceTime(a.m.ctrl, 10.0), 10.0);
    const double v1 = a.m.Volume();
    EXPECT_NEAR(v1 - v0, 2.0, 1e-3);
    EXPECT_EQ(a.QaConn(4), 0.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(a.m.ctrl, 20.0), 20.0);
    EXPECT_NEAR(a.m.Volume(), v1, 1e-3);
}

} // namespace
} // namespace RiverOne::test
