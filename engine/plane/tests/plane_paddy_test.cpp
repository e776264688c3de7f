// Paddy dams through the flat interface: the type limit, rain filling paddies up to their limit,
// the outflow through the weir function into the drainages (never more than a paddy holds) and
// what the drainages report; and the three forms of the rain kernel with paddies, bit for bit.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_flow_kernels.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace
{

using PlaneTwo::CPaddyDamDrainage;
using PlaneTwo::CPaddyDamType;
using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoSimUnit;

constexpr double kDx = 10.0;
constexpr int kMaxBlocks = 3;

// Blocks (0, 0) .. (blocks - 1, 0) hold valid own cells covered by paddy type 0; every other
// block is outside the computation area. The drainage index of a cell depends on its block and
// on which half of the block it lies in.
struct PaddyWorld
{
    int blocks = 1;
    float ratio[kMaxBlocks] = {0.5f, 0.5f, 0.5f};
    std::int32_t drainage[kMaxBlocks][2] = {{0, 0}, {0, 0}, {0, 0}};
};

int BlockOf(double x0)
{
    return static_cast<int>(std::lround(x0 / kDx + 1.0)) / 30;
}

bool Holds(const PaddyWorld &w, double x0, double y0)
{
    const int bi = BlockOf(x0);
    return bi >= 0 && bi < w.blocks && BlockOf(y0) == 0;
}

bool IsOwn(int k)
{
    const int row = k / 32, col = k % 32;
    return row >= 1 && row <= 30 && col >= 1 && col <= 30;
}

bool Ground(void *user, double x0, double y0, SkPlaneGroundDataTable *t)
{
    const bool holds = Holds(*static_cast<PaddyWorld *>(user), x0, y0);
    for (int k = 0; k < 1024; ++k)
        t->validS[k] = holds && IsOwn(k) ? 1 : 0;
    return true;
}

bool Exists(void *user, double x0, double y0, std::uint8_t flags[8])
{
    flags[0] = Holds(*static_cast<PaddyWorld *>(user), x0, y0) ? 1 : 0;
    return true;
}

bool Data(void *user, double x0, double, SkPlanePaddyDamDataTable *t)
{
    const auto &w = *static_cast<PaddyWorld *>(user);
    const int bi = BlockOf(x0);
    for (int k = 0; k < 1024; ++k)
    {
        t->paddyDamRatio[0][k] = IsOwn(k) ? w.ratio[bi] : 0.0f;
        t->paddyDrainageIndex[k] = w.drainage[bi][k % 32 > 15 ? 1 : 0];
    }
    return true;
}

// One controller with one plane of 10 m cells, step 1 s, unmasked outputs.
class PaddyPlane
{
public:
    explicit PaddyPlane(const PaddyWorld &w) : world(w)
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, kDx, kDx);
        SkPlane_SetDepthValidMin(plane, 0.001f, 0);
        SkPlane_SetDtRange(plane, 1.0f, 0.125f);
        SkPlane_EnablePrecip(plane, 1);
    }
    ~PaddyPlane() { SkCtrl_Destroy(ctrl); }
    PaddyPlane(const PaddyPlane &) = delete;
    PaddyPlane &operator=(const PaddyPlane &) = delete;

    // After the types and drainages: the blocks of the world, with rain of mmPerHour on every
    // own cell.
    void Build(float mmPerHour)
    {
        SkPlane_SetCallbackUserData(plane, &world);
        SkPlane_SetCallbackGetGroundData(plane, Ground);
        SkPlane_SetCallbackPaddyDamExists(plane, Exists);
        SkPlane_SetCallbackGetPaddyDamData(plane, Data);
        SkPlane_SetEquationMode(plane, 2);
        SkPlane_Configurate(plane);
        for (int bi = 0; bi < world.blocks; ++bi)
        {
            SkPlane_SetGroundLevel(plane, bi * 30, 0, 0.0f); // creates the block and keeps it
            for (int i = 0; i < 30; ++i)
                for (int j = 0; j < 30; ++j)
                    SkPlane_SetPrecip(plane, bi * 30 + i, j, mmPerHour);
        }
    }

    // Runs the rain calls up to number n (one every 16 s).
    void RainCalls(int n) { ASSERT_GE(SkCtrl_AdvanceTime(ctrl, 16.0 * n + 1.0), 16.0 * n + 1.0); }

    bool Select(int bi)
    {
        for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
        {
            int32_t i0 = 0, j0 = 0;
            SkPlane_GetIj0(plane, &i0, &j0);
            if (i0 == bi * 30 - 1 && j0 == -1)
                return true;
        }
        return false;
    }
    const float *PaddyDepth(int bi) { return Select(bi) ? SkPlane_GetPaddyDamDepth(plane, 0) : nullptr; }
    const float *Depth(int bi) { return Select(bi) ? SkPlane_GetDep(plane) : nullptr; }

    PaddyWorld world;
    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
};

// A weir function of constant rate (m/s) over every depth.
void ConstantWeir(SkPlaneTwoPaddyDamHandle dam, float rate)
{
    const float x[] = {0.0f, 1.0f};
    const float y[] = {rate, rate};
    SkPlaneTwoPaddyDam_SetWeirFunc(dam, x, y, 2);
}

TEST(PlanePaddy, EightTypesAtMostAndEvaporationInMetresPerSecond)
{
    PaddyPlane p{PaddyWorld{}};
    std::vector<SkPlaneTwoPaddyDamHandle> dams;
    for (int n = 0; n < 8; ++n)
    {
        dams.push_back(SkPlane_AddPaddyDam(p.plane));
        ASSERT_NE(dams.back(), nullptr);
        for (int m = 0; m < n; ++m)
            EXPECT_NE(dams[m], dams.back());
    }
    EXPECT_EQ(SkPlane_AddPaddyDam(p.plane), nullptr);
    EXPECT_EQ(SkPlane_AddPaddyDam(p.plane), nullptr);
    EXPECT_EQ(FromHandle<CPlaneTwoSim>(p.plane)->PaddyDamTypes().size(), 8u);

    SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(dams[0], 3.6f);
    EXPECT_EQ(FromHandle<CPaddyDamType>(dams[0])->evaporation, 1e-6f);
    SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(dams[0], 36.0f);
    EXPECT_EQ(FromHandle<CPaddyDamType>(dams[0])->evaporation, 1.0000001e-5f);
}

TEST(PlanePaddy, RainFillsPaddiesToTheirLimitThenFallsOnTheCell)
{
    // Block 0 half covered, block 1 fully covered; no weir, so nothing drains.
    PaddyWorld w;
    w.blocks = 2;
    w.ratio[1] = 1.0f;
    PaddyPlane p(w);
    const auto dam = SkPlane_AddPaddyDam(p.plane);
    SkPlaneTwoPaddyDam_SetUpperLimitDepth(dam, 0.001f);
    const auto drainage = SkPlane_AddPaddyDamDrainage(p.plane);
    p.Build(36.0f); // 1e-5 m/s: 1.6e-4 m per call

    // Calls 1 .. 6 bring the paddies to 9.6e-4 m, below the limit; call 7 to 1.12e-3 m, and from
    // then on their share of the rain falls on the cell.
    const struct
    {
        int calls;
        float paddy;
        float halfCovered;
        float fullyCovered;
    } rows[] = {
        {6, 9.6e-4f, 6 * 8e-5f, 0.0f},
        {7, 1.12e-3f, 7 * 8e-5f, 0.0f},
        {10, 1.12e-3f, 7 * 8e-5f + 3 * 1.6e-4f, 3 * 1.6e-4f},
    };
    for (const auto &r : rows)
    {
        SCOPED_TRACE(r.calls);
        p.RainCalls(r.calls);
        for (int bi = 0; bi < 2; ++bi)
        {
            const float *paddy = p.PaddyDepth(bi);
            const float *depth = p.Depth(bi);
            ASSERT_NE(paddy, nullptr);
            ASSERT_NE(depth, nullptr);
            for (int k = 0; k < 1024; ++k)
            {
                ASSERT_NEAR(paddy[k], IsOwn(k) ? r.paddy : 0.0f, 1e-9f) << bi << " " << k;
                if (IsOwn(k))
                {
                    ASSERT_NEAR(depth[k], bi == 0 ? r.halfCovered : r.fullyCovered, 1e-9f) << bi << " " << k;
                }
            }
        }
    }
    EXPECT_EQ(SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainage), 0.0f);
    ASSERT_TRUE(p.Select(0));
    EXPECT_EQ(SkPlane_GetPaddyDamDepth(p.plane, 1), nullptr); // no such type in the block
    EXPECT_EQ(SkPlane_GetPaddyDamDepth(p.plane, 8), nullptr);
    EXPECT_EQ(SkPlane_GetPaddyDamDepth(p.plane, -1), nullptr);
}

TEST(PlanePaddy, OutflowAndEvaporationNeverTakeMoreThanThePaddyHolds)
{
    struct Case
    {
        const char *name;
        float weirRate;    // m/s
        int weirCount;     // 2: the constant weir; otherwise passed as the count of that table
        float evaporation; // mm/h
        float initial;     // m
        std::int32_t drainage;
        bool evaluation;
        float receivingLevel; // m, when evaluation is on
        float depth;          // m, after one call
        float volume;         // m3 into drainage 0
    };
    // 900 cells of 100 m2, half covered: a call moves o * 0.5 * 100 m3 per cell; o = rate * 16 s.
    const Case cases[] = {
        {"weir", 1e-4f, 2, 0.0f, 0.05f, 0, false, 0.0f, 0.0484f, 72.0f},
        {"weir and evaporation", 1e-4f, 2, 3.6f, 0.05f, 0, false, 0.0f, 0.048384f, 72.0f},
        {"weir beyond the water", 1.0f, 2, 3.6f, 0.05f, 0, false, 0.0f, 0.0f, 2250.0f},
        {"evaporation beyond the water", 0.0f, 2, 36.0f, 1e-4f, 0, false, 0.0f, 0.0f, 0.0f},
        {"drainage index past the drainages", 1e-4f, 2, 3.6f, 0.05f, 2, false, 0.0f, 0.05f, 0.0f},
        {"no drainage", 1e-4f, 2, 3.6f, 0.05f, -1, false, 0.0f, 0.05f, 0.0f},
        {"negative weir count", 1e-4f, -3, 3.6f, 0.05f, 0, false, 0.0f, 0.049984f, 0.0f},
        {"river at the paddy level", 1e-4f, 2, 3.6f, 0.05f, 0, true, 0.05f, 0.05f, 0.0f},
        {"river below the paddy level", 1e-4f, 2, 3.6f, 0.05f, 0, true, 0.0499f, 0.048384f, 72.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        PaddyWorld w;
        w.drainage[0][0] = w.drainage[0][1] = c.drainage;
        PaddyPlane p(w);
        const auto dam = SkPlane_AddPaddyDam(p.plane);
        SkPlaneTwoPaddyDam_SetInitialDepth(dam, c.initial);
        SkPlaneTwoPaddyDam_SetUpperLimitDepth(dam, 1.0f);
        SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(dam, c.evaporation);
        SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled(dam, c.evaluation);
        if (c.weirCount == 2)
        {
            ConstantWeir(dam, c.weirRate);
        }
        else
        {
            const float x[] = {0.0f, 1.0f};
            const float y[] = {c.weirRate, c.weirRate};
            SkPlaneTwoPaddyDam_SetWeirFunc(dam, x, y, c.weirCount);
        }
        const auto d0 = SkPlane_AddPaddyDamDrainage(p.plane);
        const auto d1 = SkPlane_AddPaddyDamDrainage(p.plane);
        SkPlaneTwoPaddyDamDrainage_SetRiver(d0, 4, 17);
        EXPECT_EQ(FromHandle<CPaddyDamDrainage>(d0)->riverId, 4);
        EXPECT_EQ(FromHandle<CPaddyDamDrainage>(d0)->riverCell, 17);
        EXPECT_EQ(FromHandle<CPaddyDamDrainage>(d1)->riverId, -1);
        if (c.evaluation)
            FromHandle<CPaddyDamDrainage>(d0)->receivingLevel = c.receivingLevel;
        p.Build(0.0f);

        p.RainCalls(1);
        const float *paddy = p.PaddyDepth(0);
        ASSERT_NE(paddy, nullptr);
        for (int k = 0; k < 1024; ++k)
        {
            if (IsOwn(k))
            {
                ASSERT_NEAR(paddy[k], c.depth, 2e-8f) << k;
            }
        }
        // 900 cells summed in float.
        EXPECT_NEAR(SkPlaneTwoPaddyDamDrainage_GetOutVolume(d0), c.volume, c.volume * 1e-4f);
        EXPECT_EQ(FromHandle<CPaddyDamDrainage>(d0)->connVolume, SkPlaneTwoPaddyDamDrainage_GetOutVolume(d0));
        EXPECT_EQ(SkPlaneTwoPaddyDamDrainage_GetOutVolume(d1), 0.0f);
    }
}

TEST(PlanePaddy, DrainagesReceiveWhatThePaddiesLostAndBlocksAddUp)
{
    // Block 0 drains into drainage 0; block 1 its left half into 0 and its right half into 1.
    PaddyWorld w;
    w.blocks = 2;
    w.ratio[1] = 0.25f;
    w.drainage[1][1] = 1;
    PaddyPlane p(w);
    const auto dam = SkPlane_AddPaddyDam(p.plane);
    SkPlaneTwoPaddyDam_SetInitialDepth(dam, 0.08f);
    SkPlaneTwoPaddyDam_SetUpperLimitDepth(dam, 1.0f);
    const float x[] = {0.0f, 0.02f, 0.1f};
    const float y[] = {0.0f, 1e-5f, 1e-4f};
    SkPlaneTwoPaddyDam_SetWeirFunc(dam, x, y, 3);
    const SkPlaneTwoPaddyDamDrainageHandle drainages[] = {SkPlane_AddPaddyDamDrainage(p.plane),
                                                          SkPlane_AddPaddyDamDrainage(p.plane)};
    p.Build(0.0f);

    // At 0.08 m the weir gives 1e-5 + 0.75 * 9e-5 = 7.75e-5 m/s: 1.24e-3 m per call. Per cell
    // 1.24e-3 * 100 m2 times the share: 0.062 m3 in block 0, 0.031 m3 in block 1.
    p.RainCalls(1);
    EXPECT_NEAR(p.PaddyDepth(0)[5 * 32 + 5], 0.07876f, 1e-7f);
    EXPECT_NEAR(SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainages[0]), 900 * 0.062f + 450 * 0.031f, 1e-3f);
    EXPECT_NEAR(SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainages[1]), 450 * 0.031f, 1e-4f);

    // Over more calls each drainage keeps getting exactly what its paddies lose.
    auto lost = [&](int drainage)
    {
        double sum = 0.0;
        for (int bi = 0; bi < 2; ++bi)
        {
            const float *paddy = p.PaddyDepth(bi);
            for (int k = 0; k < 1024; ++k)
            {
                if (IsOwn(k) && w.drainage[bi][k % 32 > 15 ? 1 : 0] == drainage)
                    sum += (0.08 - paddy[k]) * w.ratio[bi] * kDx * kDx;
            }
        }
        return sum;
    };
    p.RainCalls(6);
    for (int d = 0; d < 2; ++d)
    {
        const double volume = SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainages[d]);
        EXPECT_GT(volume, 0.0);
        EXPECT_NEAR(volume, lost(d), volume * 1e-5) << d;
    }
    const double before = lost(0);
    SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero(drainages[0]);
    EXPECT_EQ(SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainages[0]), 0.0f);
    p.RainCalls(7);
    EXPECT_NEAR(SkPlaneTwoPaddyDamDrainage_GetOutVolume(drainages[0]), lost(0) - before, 1e-3);
}

// ---- The kernel forms --------------------------------------------------------------------------

struct RandomPaddies
{
    std::uint32_t seed;
};

bool RandomExists(void *, double, double, std::uint8_t flags[8])
{
    flags[0] = flags[2] = flags[3] = 1;
    return true;
}

bool RandomData(void *user, double, double, SkPlanePaddyDamDataTable *t)
{
    std::mt19937 rng(static_cast<RandomPaddies *>(user)->seed);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    const std::int32_t indices[] = {-1, 0, 1, 2, 7};
    for (int k = 0; k < 1024; ++k)
    {
        for (int type : {0, 2, 3})
            t->paddyDamRatio[type][k] = uni(rng) < 0.3f ? 0.0f : 0.3f * uni(rng);
        t->paddyDrainageIndex[k] = indices[rng() % 5];
    }
    return true;
}

TEST(PlanePaddy, EveryRainKernelFormGivesTheSameBits)
{
    std::vector<int> widths = {1, 4};
    if (PlaneTwo::ProcessorRuns8Lanes())
        widths.push_back(8);
    for (std::uint32_t seed : {7u, 1234u, 99991u})
    {
        struct Result
        {
            std::vector<float> storage, depNext;
            std::map<std::int32_t, float> collected;
        };
        std::vector<Result> results;
        for (int lanes : widths)
        {
            RandomPaddies random{seed};
            CPlaneTwoSim sim;
            sim.SetDxy(kDx, kDx);
            sim.EnablePrecip(true);
            for (int n = 0; n < 4; ++n)
            {
                CPaddyDamType *type = sim.AddPaddyDamType();
                type->upperLimitDepth = 0.05f + 0.04f * static_cast<float>(n);
                type->SetEvaporatingSpeedInDepth(0.5f * static_cast<float>(n));
                const float x[] = {0.0f, 0.03f, 0.12f};
                const float y[] = {0.0f, 2e-5f * static_cast<float>(n + 1), 3e-4f};
                type->SetWeirFunc(x, y, 3);
            }
            sim.PaddyDamTypes()[2]->waterLevelEvaluation = 1;
            for (int n = 0; n < 3; ++n)
                sim.AddPaddyDamDrainage()->receivingLevel = 0.3f;
            sim.SetCallbackUserData(&random);
            sim.SetPaddyDamExistsCallback(RandomExists);
            sim.SetPaddyDamDataCallback(RandomData);
            CPlaneTwoSimUnit *unit = sim.FindOrCreateUnit(PlaneTwo::MakeUnitUid(0, 0));
            ASSERT_EQ(unit->paddyTypeCount, 3);

            std::mt19937 rng(seed + 1);
            std::uniform_real_distribution<float> uni(0.0f, 1.0f);
            for (int k = 0; k < 1024; ++k)
            {
                for (int type : {0, 2, 3})
                    unit->paddyDamDepth[type][k] = uni(rng) < 0.2f ? 0.0f : 0.15f * uni(rng);
                unit->glev[k] = 0.5f * uni(rng);
                unit->depNext[k] = uni(rng) < 0.5f ? 0.0f : uni(rng);
                unit->validS[k] = uni(rng) < 0.1f ? 0 : 1;
                unit->precip[k] = 1e-4f * uni(rng);
            }
            const auto kernel = PlaneTwo::FindFlowKernel(PlaneTwo::PlaneKernel::AddPrecipPaddy, lanes);
            ASSERT_NE(kernel, nullptr);
            for (int call = 0; call < 4; ++call)
                kernel(*unit);
            const std::size_t floats = 3072 + 2048 * 3;
            results.push_back({std::vector<float>(unit->precip, unit->precip + floats),
                               std::vector<float>(unit->depNext, unit->depNext + 1024),
                               *unit->paddyDrainVolume});
        }
        for (std::size_t n = 1; n < results.size(); ++n)
        {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " lanes " << widths[n]);
            EXPECT_EQ(std::memcmp(results[n].storage.data(), results[0].storage.data(),
                                  results[0].storage.size() * sizeof(float)),
                      0);
            EXPECT_EQ(std::memcmp(results[n].depNext.data(), results[0].depNext.data(), 1024 * sizeof(float)),
                      0);
            EXPECT_EQ(results[n].collected, results[0].collected);
        }
        // The paddies did drain and fill, the drainages 0 .. 2 collected.
        EXPECT_GT(results[0].collected.size(), 1u);
    }
}

} // namespace
