// The plane's results do not depend on how its step is scheduled: a small floodplain flood, the
// benchmark's event at a tenth of its area, run with 1, 2, 4 and 8 workers and each kernel width,
// ends with the same bits in every cell, halos included. The flood grows from one block to
// several during the run, so blocks created inside a step take part too; a second case holds a
// cell at a fixed level, whose condition runs between the parallel phases.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_sim.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr int kCellsX = 60;
constexpr int kCellsY = 120;
constexpr double kDx = 5.0;

bool FillGround(void *, double x0, double y0, SkPlaneGroundDataTable *t)
{
    const auto i0 = static_cast<int>(std::lround(x0 / kDx));
    const auto j0 = static_cast<int>(std::lround(y0 / kDx));
    for (int k = 0; k < 1024; ++k)
    {
        const int i = i0 + k % 32;
        const int j = j0 + k / 32;
        // A gentle bump across the plain, so that the flow is not symmetric about its axis.
        t->glev[k] = 0.02f * static_cast<float>(std::sin(0.15 * i) * std::cos(0.05 * j));
        t->manningN[k] = 0.05f;
        t->validS[k] = (i >= 0 && i < kCellsX && j >= 0 && j < kCellsY) ? 1 : 0;
    }
    return true;
}

// What a run leaves: every array of every block by key, the stored volume and the maximum
// depth, and the plane's clock.
struct Outcome
{
    std::map<std::uint64_t, std::vector<std::uint32_t>> bits;
    double stored = 0.0;
    float maxDepth = 0.0f;
    double time = 0.0;
    std::int64_t attempts = 0;
};

// A plane setting read when the plane is made, for the planes made in its scope.
class PlaneSetting
{
public:
    PlaneSetting(const char *name, int value) : m_name(name) { setenv(name, std::to_string(value).c_str(), 1); }
    ~PlaneSetting() { unsetenv(m_name); }
    PlaneSetting(const PlaneSetting &) = delete;
    PlaneSetting &operator=(const PlaneSetting &) = delete;

private:
    const char *m_name;
};

// How the step is dealt out beyond the worker count. The walks between the passes run on the
// team from `walkTeamBlocks` blocks on: 1 puts them on the team on these small planes, a large
// count on the calling thread. With `fusedByMembers` several members run the sub-step block by
// block on these small planes too, one member for each computing block, so that most blocks lie
// beside another member's and the phases left to the passes after the members' runs are many.
struct Schedule
{
    int walkTeamBlocks = 1;
    bool fusedByMembers = false;
};

Outcome RunFlood(int mode, int lanes, int workers, bool fixedLevel, Schedule schedule = {})
{
    const platform::ScopedThreadLimit limit(workers);
    const PlaneSetting width("SKENGINE_PLANE_LANES", lanes);
    const PlaneSetting walks("SKENGINE_PLANE_WALK_TEAM_BLOCKS", schedule.walkTeamBlocks);
    const PlaneSetting fused("SKENGINE_PLANE_FUSED_BLOCKS_PER_MEMBER", schedule.fusedByMembers ? 1 : 1 << 30);
    std::optional<PlaneSetting> perMember;
    if (schedule.fusedByMembers)
        perMember.emplace("SKENGINE_PLANE_BLOCKS_PER_THREAD", 1);
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = SkPlane_Create(ctrl);
    SkPlane_SetDxy(plane, kDx, kDx);
    SkPlane_SetDepthValidMin(plane, 0.001f, 0);
    SkPlane_SetCallbackGetGroundData(plane, FillGround);
    SkPlane_SetDtRange(plane, 1.0f, 1.0f / 64.0f);
    SkPlane_Configurate(plane);
    SkPlane_SetEquationMode(plane, mode);
    SkPlane_EnablePrecip(plane, 1);
    for (int j = 80; j < 100; ++j)
        for (int i = 0; i < 25; ++i)
            SkPlane_SetPrecip(plane, i, j, 40.0f);
    if (fixedLevel)
        SkPlane_AddBCondFixedWaterLevel(plane, 45, 40, 0.15f, 1, 0);
    for (double t = 0.0; t < 900.0;)
    {
        SkPlane_SetQaVar(plane, kCellsX / 2, 0, t < 300.0 ? 5.0f * static_cast<float>(t / 300.0) : 5.0f);
        t = SkCtrl_AdvanceTime(ctrl, t + SkCtrl_GetDt(ctrl));
        if (t < 0.0)
        {
            ADD_FAILURE() << "the flood failed";
            break;
        }
    }

    Outcome out;
    const auto &sim = *FromHandle<PlaneTwo::CPlaneTwoSim>(plane);
    out.time = sim.GetCurrentTime();
    out.attempts = sim.GetStepCounts().attempts;
    for (const PlaneTwo::CPlaneTwoSimUnit *unit : sim.Units())
    {
        std::vector<std::uint32_t> &bits = out.bits[unit->uid];
        for (const float *a : {unit->dep, unit->fluxM, unit->fluxN, unit->u, unit->v, unit->wlev})
            for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
                bits.push_back(std::bit_cast<std::uint32_t>(a[k]));
        for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
        {
            if (!unit->interior[k] || !unit->validS[k])
                continue;
            out.stored += static_cast<double>(unit->dep[k]) * kDx * kDx;
            out.maxDepth = std::max(out.maxDepth, unit->dep[k]);
        }
    }
    SkCtrl_Destroy(ctrl);
    return out;
}

void ExpectSame(const Outcome &reference, const Outcome &run)
{
    EXPECT_EQ(run.time, reference.time);
    EXPECT_EQ(run.attempts, reference.attempts);
    EXPECT_EQ(run.stored, reference.stored);
    EXPECT_EQ(run.maxDepth, reference.maxDepth);
    ASSERT_EQ(run.bits.size(), reference.bits.size());
    for (const auto &[key, bits] : reference.bits)
    {
        const auto it = run.bits.find(key);
        ASSERT_NE(it, run.bits.end()) << "block " << PlaneTwo::UnitIndexI(key) << "," << PlaneTwo::UnitIndexJ(key);
        for (std::size_t n = 0; n < bits.size(); ++n)
        {
            ASSERT_EQ(it->second[n], bits[n]) << "block " << PlaneTwo::UnitIndexI(key) << ","
                                              << PlaneTwo::UnitIndexJ(key) << ", array " << n / 1024 << ", element "
                                              << n % 1024;
        }
    }
}

struct Case
{
    int mode;
    bool fixedLevel;
};

class PlaneSchedule : public ::testing::TestWithParam<Case>
{
};

TEST_P(PlaneSchedule, WorkersAndLaneWidthsGiveTheSameBits)
{
    const Case c = GetParam();
    const Outcome reference = RunFlood(c.mode, 1, 1, c.fixedLevel);
    ASSERT_GE(reference.bits.size(), 4u); // grown from one block
    ASSERT_GT(reference.maxDepth, 0.05f);
    std::vector<int> widths = {1, 4};
    if (PlaneTwo::ProcessorRuns8Lanes())
        widths.push_back(8);
    for (const int lanes : widths)
    {
        for (const int workers : {1, 2, 4, 8})
        {
            if (lanes == 1 && workers == 1)
                continue;
            SCOPED_TRACE(::testing::Message() << lanes << " lanes, " << workers << " workers");
            ExpectSame(reference, RunFlood(c.mode, lanes, workers, c.fixedLevel));
            if (workers == 4)
            {
                SCOPED_TRACE("the walks between the passes on the calling thread");
                ExpectSame(reference, RunFlood(c.mode, lanes, workers, c.fixedLevel, {1 << 20}));
            }
            if (workers >= 2)
            {
                SCOPED_TRACE("the sub-step block by block on several members");
                ExpectSame(reference, RunFlood(c.mode, lanes, workers, c.fixedLevel, {1, true}));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Floodplain, PlaneSchedule,
                         ::testing::Values(Case{2, false}, Case{14, false}, Case{2, true}, Case{14, true}),
                         [](const auto &info)
                         {
                             return "mode" + std::to_string(info.param.mode) +
                                    (info.param.fixedLevel ? "_fixed_level" : "");
                         });

} // namespace
