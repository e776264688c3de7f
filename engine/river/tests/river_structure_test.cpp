// River structures: the movable weir's crest control, the weir's regimes at the face and the
// intake's bound on what it takes from its cell.
#include "river_struct_fixtures.h"

#include "river/river_structure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RiverOne::test
{
namespace
{

constexpr float kBase = 10.0f;

// A flat closed reach of 5 cells 100 m apart on a bed at 10 m, stepping by exactly 1 s.
struct WeirModel
{
    explicit WeirModel(int type = kBCondMovableWeir)
    {
        BuildChannel(m, 5, 100.0, 0.0f, kBase, 1.0f, 1.0f);
        m.CloseEnds();
        index = m.Sim().AddBCond(2, type, nullptr, 0);
        SkRiver_Configurate(m.river);
        weir = ToHandle<SkRiverStructureHandle>(Structure());
    }
    CBaseHydraulicStructure *Structure()
    {
        return static_cast<CBaseHydraulicStructure *>(m.Sim().GetBCond(index));
    }
    CMovableWeir &Movable() { return static_cast<CMovableWeir &>(*Structure()); }
    void Level(float level)
    {
        for (int c = 0; c < 5; ++c)
            m.SetDepth(c, level - kBase);
    }

    RiverModel m;
    int index = -1;
    SkRiverStructureHandle weir = nullptr;
    double t = 0.0;
};

TEST(RiverMovableWeir, SettingsBeforeConfigurateAreUndone)
{
    RiverModel m;
    BuildChannel(m, 5, 100.0, 0.0f, kBase, 1.0f, 1.0f);
    m.CloseEnds();
    SkRiverStructureHandle weir = nullptr;
    EXPECT_EQ(SkRiver_AddBcondMovableWeir(m.river, 2, &weir), 2);
    ASSERT_NE(weir, nullptr);
    SkRiverBCondMovableWeir_SetActionWaterDepth(weir, 1.0f, 3.0f);
    SkRiverBCondMovableWeir_SetUsualHeight(weir, 2.0f);
    EXPECT_EQ(SkRiverBCondMovableWeir_GetElevation(weir), 12.0f);
    SkRiver_Configurate(m.river);
    EXPECT_EQ(SkRiverBCondMovableWeir_GetElevation(weir), kBase);
    auto &mw = *FromHandle<CMovableWeir>(weir);
    EXPECT_EQ(mw.GetLowerActionLevel(), kBase);
    EXPECT_EQ(mw.GetUpperActionLevel(), kBase);
}

TEST(RiverMovableWeir, CrestFollowsTheUpstreamLevel)
{
    WeirModel w;
    const float rising = 0.01f;
    const float lowering = 0.02f;
    SkRiverBCondMovableWeir_SetActionWaterDepth(w.weir, 1.0f, 3.0f);
    SkRiverBCondMovableWeir_SetSpeed(w.weir, rising, lowering);
    SkRiverBCondMovableWeir_SetWidth(w.weir, 10.0f);
    SkRiverBCondMovableWeir_SetUsualHeight(w.weir, 2.0f);
    ASSERT_EQ(SkRiverBCondMovableWeir_GetElevation(w.weir), 12.0f);

    const auto advance = [&w]() {
        w.t += 1.0;
        ASSERT_EQ(SkCtrl_AdvanceTime(w.m.ctrl, w.t), w.t);
    };
    // Above 13 m: lowers by at most 1 s x the lowering speed per step until it is down.
    w.Level(13.5f);
    float crest = SkRiverBCondMovableWeir_GetElevation(w.weir);
    for (int k = 0; k < 150; ++k)
    {
        advance();
        const float now = SkRiverBCondMovableWeir_GetElevation(w.weir);
        EXPECT_LE(crest - now, lowering * 1.0001f);
        EXPECT_GE(now, kBase);
        crest = now;
    }
    EXPECT_EQ(crest, kBase);
    EXPECT_EQ(w.Movable().GetState(), CMovableWeir::kLowering);

    // Between 11 and 13 m a weir that is down stays down.
    w.Level(12.0f);
    for (int k = 0; k < 20; ++k)
        advance();
    EXPECT_EQ(SkRiverBCondMovableWeir_GetElevation(w.weir), kBase);
    EXPECT_EQ(w.Movable().GetState(), CMovableWeir::kDown);

    // Below 11 m: rises by at most 1 s x the rising speed per step up to the usual height.
    w.Level(10.5f);
    for (int k = 0; k < 250; ++k)
    {
        advance();
        const float now = SkRiverBCondMovableWeir_GetElevation(w.weir);
        EXPECT_LE(now - crest, rising * 1.0001f);
        EXPECT_LE(now, 12.0f);
        crest = now;
    }
    EXPECT_EQ(crest, 12.0f);
    w.Level(12.0f);
    advance();
    EXPECT_EQ(SkRiverBCondMovableWeir_GetElevation(w.weir), 12.0f);
    EXPECT_EQ(w.Movable().GetState(), CMovableWeir::kUp);
}

// Two identical sloping flows, one of them through a plain weir, which stays at its base level.
TEST(RiverWeir, CrestAtTheBaseLeavesTheMomentumPass)
{
    RiverModel a;
    RiverModel b;
    for (RiverModel *m : {&a, &b})
    {
        BuildChannel(*m, 8, 100.0, 0.001f, kBase, 1.0f, 0.01f);
        Inflow(*m, 0, 8.0f);
        SkRiver_AddBCondSemiperU(m->river, 7, 0, 0.001f, nullptr, nullptr);
    }
    SkRiverStructureHandle weir = nullptr;
    SkRiver_AddBcondWeir(b.river, 3, &weir);
    ASSERT_NE(weir, nullptr);
    for (RiverModel *m : {&a, &b})
    {
        SkRiver_Configurate(m->river);
        for (int c = 0; c < 8; ++c)
            m->SetDepth(c, 1.0f);
        ASSERT_EQ(SkCtrl_AdvanceTime(m->ctrl, 600.0), 600.0);
    }
    for (int c = 0; c < 8; ++c)
    {
        EXPECT_EQ(a.CurQ(c), b.CurQ(c)) << c;
        EXPECT_EQ(a.Cell(c).unit->Cur().U[a.Cell(c).slot], b.Cell(c).unit->Cur().U[b.Cell(c).slot]) << c;
    }
}

// A raised weir (crest 11 m) with 13 m above and 12.95 m below it, flowing at 5 m3/s: the face
// keeps the channel's momentum balance over the area above the crest.
TEST(RiverWeir, SubmergedFaceFollowsTheMomentumForm)
{
    WeirModel w;
    SkRiverBCondMovableWeir_SetActionWaterDepth(w.weir, 0.5f, 100.0f);
    SkRiverBCondMovableWeir_SetWidth(w.weir, kWidth);
    SkRiverBCondMovableWeir_SetUsualHeight(w.weir, 1.0f);
    const float levels[5] = {13.0f, 13.0f, 12.95f, 12.95f, 12.95f};
    for (int c = 0; c < 5; ++c)
    {
        w.m.Cell(c).SetCur(&CRiverOneSimUnit::State::Q, c == 0 || c == 5 ? 0.0f : 5.0f);
        w.m.SetDepth(c, levels[c] - kBase);
    }
    const CellRef up = w.m.Cell(1);
    const CellRef own = w.m.Cell(2);
    const CellRef down = w.m.Cell(3);
    const double qOwn = own.Cur().Q[own.slot], uOwn = own.Cur().U[own.slot];
    const double qUp = up.Cur().Q[up.slot], uUp = up.Cur().U[up.slot];
    const double invDx = own.unit->InvDxLink[own.slot];

    ASSERT_EQ(SkCtrl_AdvanceTime(w.m.ctrl, 1.0), 1.0);
    auto &mw = w.Movable();
    ASSERT_EQ(mw.GetRegime(), 2);
    ASSERT_EQ(mw.GetCrestLevel(), 11.0f);
    // The step's new state is now the current one.
    const double depth = own.Cur().Dep[own.slot];
    const double area = kWidth * depth - kWidth * 1.0;
    const double perimeter = (kWidth + 2 * depth) + kWidth - (kWidth + 2 * 1.0);
    const double r = area / perimeter;
    const double slope = (own.Cur().Wlev[own.slot] - up.Cur().Wlev[up.slot]) * invDx;
    const double advection = (uOwn * qOwn - uUp * qUp) * invDx;
    double q = qOwn - (advection + kG * area * slope) * 1.0;
    q /= 1.0 + kG * kRoughness * kRoughness * std::pow(r, -4.0 / 3.0) * std::fabs(uOwn) * 1.0;
    EXPECT_NEAR(own.Cur().Q[own.slot], q, 1e-4 * std::fabs(q));
    EXPECT_NEAR(own.Cur().U[own.slot], q / area, 1e-4 * std::fabs(q / area));
    EXPECT_TRUE(down.unit != nullptr);
}

// With no flow area left above the crest the face takes the structure's own result.
TEST(RiverWeir, NoAreaAboveTheCrestTakesTheStructureResult)
{
    WeirModel w;
    SkRiverBCondMovableWeir_SetActionWaterDepth(w.weir, 0.5f, 100.0f);
    SkRiverBCondMovableWeir_SetWidth(w.weir, kWidth);
    SkRiverBCondMovableWeir_SetUsualHeight(w.weir, 1.0f);
    w.Level(13.0f);
    CBaseHydraulicStructure &s = *w.Structure();
    s.Apply(0);
    // Submerged by the levels, but the own cell's depth leaves exactly the crest area.
    const CellRef up = w.m.Cell(1);
    const CellRef own = w.m.Cell(2);
    up.SetNew(&CRiverOneSimUnit::State::Wlev, 13.0f);
    up.unit->SetByte(CRiverOneSimUnit::Set::Next, &CRiverOneSimUnit::State::IsWet, up.slot, 1);
    own.SetNew(&CRiverOneSimUnit::State::Wlev, 12.95f);
    own.SetNew(&CRiverOneSimUnit::State::Dep, 1.0f);
    own.unit->SetByte(CRiverOneSimUnit::Set::Next, &CRiverOneSimUnit::State::IsWet, own.slot, 1);
    s.Apply(2);
    ASSERT_EQ(w.Movable().GetRegime(), 2);
    const float q = own.New().Q[own.slot];
    EXPECT_TRUE(std::isfinite(q));
    EXPECT_EQ(q, s.GetStructure()->GetDownstreamResult()->discharge);
    EXPECT_EQ(own.New().U[own.slot], s.GetStructure()->GetDownstreamResult()->velocity);
}

TEST(RiverIntake, NeverTakesMoreThanTheCellHoldsInOneStep)
{
    struct Case
    {
        float quantity;
        float depth;
    };
    constexpr Case cases[] = {{1000.0f, 0.1f}, {5.0f, 0.1f}, {50.0f, 2.0f}};
    for (const Case &c : cases)
    {
        RiverModel m;
        BuildChannel(m, 5, 100.0, 0.0f, kBase, 1.0f, 1.0f);
        m.CloseEnds();
        SkRiverStructureHandle intake = nullptr;
        const int index = SkRiver_AddBcondIntake(m.river, 2, &intake);
        auto &s = *FromHandle<CBaseHydraulicStructure>(intake);
        auto *basin = static_cast<BldgZero::CIntake *>(s.GetStructure());
        SkBldgZeroIntake_SetFixedQuantity(ToHandle<SkBldgZeroIntakeHandle>(basin), c.quantity);
        SkRiver_Configurate(m.river);
        ASSERT_EQ(m.Sim().GetBCond(index), &s);
        for (int k = 0; k < 5; ++k)
            m.SetDepth(k, c.depth);
        s.Apply(0);
        const CellRef own = m.Cell(2);
        const float available = own.unit->DxCell[own.slot] * own.Cur().A[own.slot] / own.unit->GetDt();
        const float taken = own.Cur().Q[own.slot];
        EXPECT_LE(taken, available) << c.quantity;
        EXPECT_EQ(taken, std::fmin(s.GetStructure()->GetDownstreamResult()->discharge, available));
    }
}

} // namespace
} // namespace RiverOne::test
