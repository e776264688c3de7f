// The plane through its flat interface: exports and the ground-data callback in, getters and the
// output iteration out.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_sim.h"
#include "sim_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr int kElements = 1024;

class PlaneInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
    }
    void TearDown() override { SkCtrl_Destroy(ctrl); }

    // Makes the block whose element (0, 0) is (i0, j0) current; false when it does not exist.
    bool SelectBlock(int32_t i0, int32_t j0)
    {
        for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
        {
            int32_t bi = 0;
            int32_t bj = 0;
            SkPlane_GetIj0(plane, &bi, &bj);
            if (bi == i0 && bj == j0)
                return true;
        }
        return false;
    }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
};

TEST_F(PlaneInterfaceTest, CellsLandInTheirBlockAtTheirElement)
{
    struct Case
    {
        int32_t i, j;
        int32_t blockI0, blockJ0; // element (0, 0) of the expected block
        int k;
    };
    constexpr Case kCases[] = {
        {0, 0, -1, -1, 33},    {29, 0, -1, -1, 62},   {30, 0, 29, -1, 33},
        {-1, -1, -31, -31, 990}, {-30, 0, -31, -1, 33},
    };
    SkPlane_SetDxy(plane, 10.0, 10.0);
    float z = 1.0f;
    for (const Case &c : kCases)
        SkPlane_SetGroundLevel(plane, c.i, c.j, z++);
    EXPECT_EQ(SkPlane_GetUnitNum(plane), 4);

    z = 1.0f;
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << "cell (" << c.i << ", " << c.j << ")");
        ASSERT_TRUE(SelectBlock(c.blockI0, c.blockJ0));
        const float *glev = SkPlane_GetGlev(plane);
        ASSERT_NE(glev, nullptr);
        EXPECT_EQ(glev[c.k], z++);
    }
    EXPECT_EQ(SkPlane_GetIm(plane), 32);
    EXPECT_EQ(SkPlane_GetJm(plane), 32);
}

TEST_F(PlaneInterfaceTest, ElementZeroOfABlockIsOneCellBeforeItsOwnCells)
{
    SkPlane_SetDxy(plane, 10.0, 10.0);
    SkPlane_SetGroundLevel(plane, 0, 0, 1.0f);   // block (0, 0)
    SkPlane_SetGroundLevel(plane, -5, 65, 1.0f); // block (-1, 2)
    EXPECT_TRUE(SelectBlock(-1, -1));
    EXPECT_TRUE(SelectBlock(-31, 59));
}

TEST_F(PlaneInterfaceTest, WithoutACurrentBlockTheGettersGiveNothing)
{
    EXPECT_FALSE(SkPlane_SetFirstUnit(plane));
    EXPECT_FALSE(SkPlane_SetNextUnit(plane));
    EXPECT_EQ(SkPlane_GetGlev(plane), nullptr);
    EXPECT_EQ(SkPlane_GetDep(plane), nullptr);
    EXPECT_EQ(SkPlane_GetValidS(plane), nullptr);
    EXPECT_FALSE(SkPlane_IsActive(plane));
    int32_t i0 = 7;
    int32_t j0 = 8;
    SkPlane_GetIj0(plane, &i0, &j0);
    EXPECT_EQ(i0, 7);
    EXPECT_EQ(j0, 8);

    SkPlane_SetGroundLevel(plane, 0, 0, 1.0f);
    ASSERT_TRUE(SkPlane_SetFirstUnit(plane));
    EXPECT_FALSE(SkPlane_SetNextUnit(plane)); // moves past the only block
    EXPECT_FALSE(SkPlane_SetNextUnit(plane));
    EXPECT_EQ(SkPlane_GetWlev(plane), nullptr);
}

// What the ground-data callback saw and what it writes.
struct GroundWriter
{
    SkPlaneHandle plane = nullptr;
    std::vector<std::pair<double, double>> origins;
    std::vector<int32_t> unitCountsSeen;
    bool enableSinks = false;
    float building = 0.0f;   // building ratio written to cell 100
    float gammaX201 = 1.0f;  // gammaX written to cell 201
};

// A pattern that differs per element, so that a misplaced array or element shows.
bool WriteGround(void *user, double x0, double y0, SkPlaneGroundDataTable *t)
{
    auto *w = static_cast<GroundWriter *>(user);
    w->origins.emplace_back(x0, y0);
    w->unitCountsSeen.push_back(SkPlane_GetUnitNum(w->plane));
    if (w->enableSinks)
        SkPlane_EnableQaEnvMinus(w->plane, 1);
    for (int k = 0; k < kElements; ++k)
    {
        t->glev[k] = 0.25f * static_cast<float>(k);
        t->manningN[k] = 0.02f + 0.00001f * static_cast<float>(k);
        t->validS[k] = (k % 7 == 3) ? 0 : ((k % 5 == 0) ? 2 : 1);
        t->groundAttr[k] = (k % 11 == 0) ? 8 : 7;
        t->buildingRatio[k] = 0.0f;
        t->gammaX[k] = 1.0f;
        t->gammaY[k] = 1.0f;
    }
    t->buildingRatio[100] = w->building;
    t->gammaX[201] = w->gammaX201;
    t->gammaY[302] = 0.05f;
    return true;
}

// The face rule of block creation, worked out here from the callback's own pattern.
uint8_t ExpectedValidS(int k)
{
    return (k % 7 == 3) ? 0 : 1;
}

TEST_F(PlaneInterfaceTest, GroundDataFillsTheNewBlockHaloIncluded)
{
    struct Case
    {
        const char *name;
        bool independentGamma;
        float building;
    };
    constexpr Case kCases[] = {
        {"porosities all one", false, 0.0f},
        {"porosities from the ground data", true, 0.0f},
        {"building ratio below the limit", true, 0.89f},
        {"building ratio above the limit", true, 0.91f},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        SkCtrlHandle ctrl2 = SkCtrl_Create();
        SkPlaneHandle p = SkPlane_Create(ctrl2);
        GroundWriter w;
        w.plane = p;
        w.building = c.building;
        w.gammaX201 = 0.05f;
        SkPlane_SetDxy(p, 2.5, 4.0);
        SkPlane_SetEnableIndependentGammaXY(p, c.independentGamma);
        SkPlane_SetCallbackUserData(p, &w);
        SkPlane_SetCallbackGetGroundData(p, WriteGround);
        SkPlane_SetGroundLevel(p, 3, 3, 0.25f * 4 * 32 + 0.25f * 4); // keeps the pattern's value

        ASSERT_EQ(w.origins.size(), 1u);
        EXPECT_EQ(w.origins[0].first, -2.5);
        EXPECT_EQ(w.origins[0].second, -4.0);
        ASSERT_TRUE(SkPlane_SetFirstUnit(p));
        const float *glev = SkPlane_GetGlev(p);
        const uint8_t *validS = SkPlane_GetValidS(p);
        const uint8_t *validU = SkPlane_GetValidU(p);
        const uint8_t *validV = SkPlane_GetValidV(p);
        const float *wlev = SkPlane_GetWlev(p);
        for (int k = 0; k < kElements; ++k)
        {
            SCOPED_TRACE(::testing::Message() << "k " << k);
            EXPECT_EQ(glev[k], 0.25f * static_cast<float>(k));
            EXPECT_EQ(wlev[k], glev[k]);
            const bool own = k >= 32 && k < 992;
            const bool building = own && k == 100 && c.building > 0.9f;
            const uint8_t s = building ? 0 : ExpectedValidS(k);
            ASSERT_EQ(validS[k], s);
            if (!own)
            {
                // Rows 0 and 31 keep what they were given: the faces stay at their start value.
                EXPECT_EQ(validU[k], 1);
                EXPECT_EQ(validV[k], 1);
                continue;
            }
            auto cellS = [&](int m) { return (m == 100 && c.building > 0.9f) ? 0 : ExpectedValidS(m); };
            bool u = cellS(k) && cellS(k - 1);
            bool v = cellS(k) && cellS(k - 32);
            if (c.independentGamma && k == 201)
                u = false;
            if (c.independentGamma && k == 302)
                v = false;
            EXPECT_EQ(validU[k], u ? 1 : 0);
            EXPECT_EQ(validV[k], v ? 1 : 0);
        }
        SkCtrl_Destroy(ctrl2);
    }
}

TEST_F(PlaneInterfaceTest, CallbackMaySwitchSinksAndCountBlocksDuringCreation)
{
    GroundWriter w;
    w.plane = plane;
    w.enableSinks = true;
    SkPlane_SetDxy(plane, 5.0, 5.0);
    SkPlane_SetCallbackUserData(plane, &w);
    SkPlane_SetCallbackGetGroundData(plane, WriteGround);
    SkPlane_SetGroundLevel(plane, 0, 0, 1.0f);
    SkPlane_SetGroundLevel(plane, 30, 0, 1.0f);
    SkPlane_SetGroundLevel(plane, 31, 0, 1.0f); // same block: no callback
    ASSERT_EQ(w.unitCountsSeen.size(), 2u);
    // A block counts from the moment it is inserted, before its ground data arrive.
    EXPECT_EQ(w.unitCountsSeen[0], 1);
    EXPECT_EQ(w.unitCountsSeen[1], 2);
    EXPECT_EQ(SkPlane_GetUnitNum(plane), 2);
    EXPECT_EQ(w.origins[1].first, 29 * 5.0);
    EXPECT_EQ(w.origins[1].second, -5.0);
}

TEST_F(PlaneInterfaceTest, LateralFlowCreatesABlockOnlyWhenPositive)
{
    SkPlane_SetDxy(plane, 10.0, 10.0);
    SkPlane_SetQaVar(plane, 4, 4, 0.0f);
    SkPlane_SetQaVar(plane, 4, 4, -1.0f);
    EXPECT_EQ(SkPlane_GetUnitNum(plane), 0);
    SkPlane_SetQaVar(plane, 4, 4, 5.0f);
    EXPECT_EQ(SkPlane_GetUnitNum(plane), 1);
    ASSERT_TRUE(SkPlane_SetFirstUnit(plane));
    EXPECT_TRUE(SkPlane_IsActive(plane));
}

TEST_F(PlaneInterfaceTest, MaskedOutputsHideDepthsNotAboveTheWetMinimum)
{
    const float dvm = 0.002f;
    SkPlane_SetDxy(plane, 10.0, 10.0);
    SkPlane_SetDepthValidMin(plane, dvm, 1);
    SkPlane_SetDepth(plane, 0, 0, dvm);           // k 33: not above the minimum
    SkPlane_SetDepth(plane, 1, 0, 0.0020001f);    // k 34: above it
    SkPlane_SetDepth(plane, 2, 0, -0.5f);         // k 35: negative
    // No export writes velocities; they come from the step. Put some in by hand.
    auto *unit = FromHandle<PlaneTwo::CPlaneTwoSim>(plane)->Units().front();
    for (int k : {33, 34, 35})
    {
        unit->u[k] = 0.5f * static_cast<float>(k);
        unit->v[k] = -0.25f * static_cast<float>(k);
    }

    ASSERT_TRUE(SkPlane_SetFirstUnit(plane));
    const float *dep = SkPlane_GetDep(plane);
    const float *u = SkPlane_GetU(plane);
    const float *v = SkPlane_GetV(plane);
    EXPECT_NE(dep, unit->dep);
    EXPECT_EQ(dep[33], 0.0f);
    EXPECT_EQ(u[33], 0.0f);
    EXPECT_EQ(v[33], 0.0f);
    EXPECT_EQ(dep[34], 0.0020001f);
    EXPECT_EQ(u[34], 17.0f);
    EXPECT_EQ(v[34], -8.5f);
    EXPECT_EQ(dep[35], 0.0f);
    EXPECT_EQ(u[35], 0.0f);

    // A later iteration reuses the buffers of its ordinal.
    ASSERT_TRUE(SkPlane_SetFirstUnit(plane));
    EXPECT_EQ(SkPlane_GetDep(plane), dep);

    SkPlane_SetDepthValidMin(plane, dvm, 0);
    ASSERT_TRUE(SkPlane_SetFirstUnit(plane));
    EXPECT_EQ(SkPlane_GetDep(plane), unit->dep);
    EXPECT_EQ(SkPlane_GetU(plane), unit->u);
    EXPECT_EQ(SkPlane_GetV(plane), unit->v);
    EXPECT_EQ(SkPlane_GetDep(plane)[33], dvm);
}

TEST_F(PlaneInterfaceTest, RegistersAsAPlaneWithItsStepRange)
{
    const auto &sims = FromHandle<CSimCtrl>(ctrl)->Sims();
    ASSERT_EQ(sims.size(), 1u);
    EXPECT_EQ(sims[0]->GetType(), 0x16);
    EXPECT_EQ(sims[0]->GetIndex(), 0);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 1.0);
    SkPlane_SetDtRange(plane, 0.5f, 0.125f);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 1.0);
    SkPlane_Configurate(plane);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 0.5);
}

// With the default equation mode the kernel table is runnable, so a dry plane steps through to
// the target (a table that cannot run is covered by the step tests with stand-in tables).
TEST_F(PlaneInterfaceTest, ADryPlaneWithTheDefaultKernelsAdvancesToTheTarget)
{
    SkPlane_SetDxy(plane, 10.0, 10.0);
    SkPlane_Configurate(plane);
    SkPlane_SetGroundLevel(plane, 0, 0, 0.0f);
    EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 10.0), 10.0);
}

} // namespace
