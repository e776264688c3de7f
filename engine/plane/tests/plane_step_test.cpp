// The plane's internal steps with stand-in kernels: the step protocol, rain timing across a
// rejected attempt, the halo exchange over any block layout and the block lifecycle.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace
{

using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::MakeUnitUid;
using PlaneTwo::PlaneKernel;
using PlaneTwo::PlaneKernelEntry;
using PlaneTwo::PlaneKernelTable;

// What the stand-in kernels see and answer; one test at a time.
struct StandIn
{
    int checkAnswer = 4;
    int rejectOnce = 0; // the next checks that answer 3 before checkAnswer applies
    std::vector<float> checkedDt;
    int rainCalls = 0;
    long haloElementsChecked = 0;
    long staleHaloElements = 0;
};
StandIn g_standIn;

void Keep(CPlaneTwoSimUnit &unit)
{
    if (unit.state != PlaneTwo::kComputing || unit.IsEmpty())
        return;
    std::memcpy(unit.depNext, unit.dep, PlaneTwo::kUnitElements * sizeof(float));
}

void Nothing(CPlaneTwoSimUnit &) {}

// A continuity form with sinks whose drain volume of every cell is the attempt's step.
void KeepAndDrainTheStep(CPlaneTwoSimUnit &unit)
{
    Keep(unit);
    for (std::int32_t k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
        unit.drainVolStep[k] = unit.dt;
}

// The check runs on the step's workers, one call per block at once.
std::mutex g_checkLock;

int Check(CPlaneTwoSimUnit &unit)
{
    const std::lock_guard<std::mutex> hold(g_checkLock);
    g_standIn.checkedDt.push_back(unit.dt);
    if (g_standIn.rejectOnce > 0)
    {
        --g_standIn.rejectOnce;
        return 3;
    }
    return g_standIn.checkAnswer;
}

// The check that first compares the next depths' halo columns with the cells they mirror in the
// west and east neighbours.
int CheckNextDepthHalos(CPlaneTwoSimUnit &unit)
{
    {
        const std::lock_guard<std::mutex> hold(g_checkLock);
        for (std::int32_t row = 1; row <= PlaneTwo::kUnitCells; ++row)
        {
            const std::int32_t k = row * PlaneTwo::kUnitSide;
            if (unit.east)
            {
                ++g_standIn.haloElementsChecked;
                g_standIn.staleHaloElements += unit.depNext[k + 31] != unit.east->depNext[k + 1] ? 1 : 0;
            }
            if (unit.west)
            {
                ++g_standIn.haloElementsChecked;
                g_standIn.staleHaloElements += unit.depNext[k] != unit.west->depNext[k + 30] ? 1 : 0;
            }
        }
    }
    return Check(unit);
}

// Rain, like the check, runs on the step's workers.
void Rain(CPlaneTwoSimUnit &unit)
{
    {
        const std::lock_guard<std::mutex> hold(g_checkLock);
        ++g_standIn.rainCalls;
    }
    if (!unit.precip)
        return;
    for (std::int32_t k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
    {
        if (unit.validS[k] & unit.interior[k])
            unit.depNext[k] = unit.depNext[k] + 16.0f * unit.precip[k];
    }
}

PlaneKernelEntry Run(PlaneKernel kernel, PlaneTwo::UnitKernelFn fn, bool corners = false)
{
    PlaneKernelEntry e;
    e.kernel = kernel;
    e.lanes = 1;
    e.corners = corners;
    e.run = fn;
    return e;
}

PlaneKernelTable StandInTable(bool rain, PlaneTwo::UnitKernelFn momentum = Nothing)
{
    PlaneKernelTable t;
    t.continuityKernel = Run(PlaneKernel::CalcEqCont, Keep);
    t.haloAfterContinuity = Run(PlaneKernel::HaloAfterContinuity, Nothing);
    t.faceKernel = Run(PlaneKernel::CalcFaceActive, Nothing);
    t.haloAfterFaces = Run(PlaneKernel::HaloAfterFaces, Nothing);
    t.momentumKernel = Run(PlaneKernel::CalcEqMot0, momentum);
    t.haloAfterMomentum = Run(PlaneKernel::HaloAfterMomentum, Nothing);
    t.checkKernel.kernel = PlaneKernel::CheckDt;
    t.checkKernel.lanes = 1;
    t.checkKernel.check = Check;
    if (rain)
        t.precipKernel = Run(PlaneKernel::AddPrecip, Rain);
    return t;
}

class PlaneStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_standIn = StandIn{};
        ctrl = SkCtrl_Create();
        handle = SkPlane_Create(ctrl);
        plane = FromHandle<CPlaneTwoSim>(handle);
        plane->SetDxy(10.0, 10.0);
    }
    void TearDown() override { SkCtrl_Destroy(ctrl); }

    void Advance(double target)
    {
        plane->SetTargetTime(target);
        plane->Step();
    }

    // Step range 1 .. 0.125, one block holding water, the stand-in kernels without rain.
    void PrepareOneWetBlock()
    {
        SkPlane_SetDtRange(handle, 1.0f, 0.125f);
        SkPlane_Configurate(handle);
        SkPlane_SetDepth(handle, 3, 3, 0.5f);
        plane->SetKernelTable(StandInTable(false));
    }

    CPlaneTwoSimUnit *Block(std::int32_t bi, std::int32_t bj) { return plane->FindUnit(MakeUnitUid(bi, bj)); }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle handle = nullptr;
    CPlaneTwoSim *plane = nullptr;
};

TEST_F(PlaneStepTest, FailingChecksHalveToTheSmallestStepThenFailTheAdvance)
{
    PrepareOneWetBlock();
    g_standIn.checkAnswer = 3;

    EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 10.0), -1.0);
    EXPECT_EQ(g_standIn.checkedDt, (std::vector<float>{1.0f, 0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(plane->GetDt(), 0.0625);
    EXPECT_EQ(plane->GetCurrentTime(), 0.0);
    EXPECT_EQ(plane->GetCellDepth(3, 3), 0.5f);
}

TEST_F(PlaneStepTest, AcceptedStepsDoubleUpToTheLargestAndATargetReachedRunsNothing)
{
    PrepareOneWetBlock();
    plane->SetDt(0.25f);

    const std::pair<double, double> expected[] = {{0.25, 0.5}, {0.75, 1.0}, {1.75, 1.0}, {2.75, 1.0}};
    double target = 0.0;
    for (const auto &[time, dt] : expected)
    {
        target = time;
        Advance(target);
        EXPECT_EQ(plane->GetCurrentTime(), time);
        EXPECT_EQ(plane->GetDt(), dt);
    }
    const std::size_t checks = g_standIn.checkedDt.size();
    Advance(target - 1.0);
    Advance(target);
    EXPECT_EQ(g_standIn.checkedDt.size(), checks);
}

TEST_F(PlaneStepTest, ARiverCapLowersTheStepOnlyWithinTheRange)
{
    PrepareOneWetBlock();
    g_standIn.checkAnswer = 0;
    plane->SetDtCap(0.05f);
    Advance(1.0);
    EXPECT_EQ(g_standIn.checkedDt.front(), 1.0f);
    plane->SetDtCap(0.5f);
    Advance(2.0);
    EXPECT_EQ(g_standIn.checkedDt.back(), 0.5f);
}

TEST_F(PlaneStepTest, AStepThatNoLongerMovesTheTimeFails)
{
    // At 2^40 s a step of 2^-20 s leaves the time where it is: the step throws 1 at once instead
    // of looping (or doubling its way out) while the target waits.
    SkPlane_SetDtRange(handle, 1099511627776.0f, 0x1p-30f);
    SkPlane_Configurate(handle);
    SkPlane_SetDepth(handle, 3, 3, 0.5f);
    plane->SetKernelTable(StandInTable(false));
    Advance(1099511627776.0);
    ASSERT_EQ(plane->GetCurrentTime(), 1099511627776.0);
    const std::size_t checks = g_standIn.checkedDt.size();
    plane->SetDtCap(0x1p-20f);
    int code = 0;
    try
    {
        Advance(1099511627777.0);
    }
    catch (int thrown)
    {
        code = thrown;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(plane->GetCurrentTime(), 1099511627776.0);
    EXPECT_EQ(g_standIn.checkedDt.size(), checks);
}

TEST_F(PlaneStepTest, RainComesOncePerSixteenSecondsAlsoAcrossARejectedAttempt)
{
    SkPlane_SetDtRange(handle, 1.0f, 0.125f);
    plane->EnablePrecip(true);
    SkPlane_Configurate(handle);
    const float mmPerHour = 3.6f;
    SkPlane_SetPrecip(handle, 4, 4, mmPerHour);
    plane->SetKernelTable(StandInTable(true));
    const float rate = plane->FindCell(4, 4).unit->precip[plane->FindCell(4, 4).k];
    ASSERT_GT(rate, 0.0f);

    // Calls at 16 and 32 s; the attempt at 32 s is rejected once and redone at 0.5 s.
    Advance(31.5);
    EXPECT_EQ(g_standIn.rainCalls, 1);
    g_standIn.rejectOnce = 1;
    Advance(49.0);
    EXPECT_EQ(g_standIn.rainCalls, 3);
    float expected = 0.0f;
    for (int n = 0; n < 3; ++n)
        expected = expected + 16.0f * rate;
    EXPECT_EQ(plane->GetCellDepth(4, 4), expected);
}

TEST_F(PlaneStepTest, TheExchangeAfterContinuityCarriesTheRainAlsoWhenARejectedAttemptBringsItAgain)
{
    // Rain on the two cells either side of the edge between blocks (0, 0) and (1, 0); the
    // attempt at 32 s brings the second call, is rejected and brings it again.
    SkPlane_SetDtRange(handle, 1.0f, 0.125f);
    plane->EnablePrecip(true);
    SkPlane_Configurate(handle);
    for (const int i : {29, 30})
    {
        SkPlane_SetDepth(handle, i, 5, 0.5f);
        SkPlane_SetPrecip(handle, i, 5, 3.6f);
    }
    PlaneKernelTable table = StandInTable(true);
    table.checkKernel.check = CheckNextDepthHalos;
    plane->SetKernelTable(table);
    ASSERT_NE(Block(0, 0), nullptr);
    ASSERT_NE(Block(1, 0), nullptr);

    Advance(32.0);
    g_standIn.rejectOnce = 1;
    const std::size_t checksBefore = g_standIn.checkedDt.size();
    Advance(40.0);
    ASSERT_GT(g_standIn.checkedDt.size(), checksBefore + 2);
    EXPECT_EQ(g_standIn.checkedDt[checksBefore], 1.0f);
    EXPECT_NE(std::find(g_standIn.checkedDt.begin() + static_cast<std::ptrdiff_t>(checksBefore),
                        g_standIn.checkedDt.end(), 0.5f),
              g_standIn.checkedDt.end());
    EXPECT_EQ(g_standIn.rainCalls, 4);
    EXPECT_GT(g_standIn.haloElementsChecked, 1000);
    EXPECT_EQ(g_standIn.staleHaloElements, 0);
    EXPECT_GT(plane->GetCellDepth(29, 5), 0.5f);
}

// Each own cell of a block holds its cell's code; after the exchange every halo element whose
// cell's block exists holds that cell's code.
float Code(std::int32_t i, std::int32_t j)
{
    return static_cast<float>((i + 100) * 1000 + (j + 100));
}

struct HaloCase
{
    int mode;
    std::vector<std::pair<int, int>> blocks;
};

TEST_F(PlaneStepTest, EveryHaloElementMirrorsItsCellWhateverTheOrderAndMissingEdges)
{
    // Diagonal pairs without the edge block between them, a full 2 x 2 and a row, in both
    // neighbour counts and in two creation orders.
    const std::vector<std::pair<int, int>> layout = {{0, 0}, {1, 1}, {-1, -1}, {2, 0}, {2, 1}, {3, 0},
                                                     {3, 1}, {-1, 1}, {0, 3}, {1, 2}, {-2, 0}};
    for (int mode : {0, 6})
    {
        for (bool reversed : {false, true})
        {
            CPlaneTwoSim sim;
            sim.SetDxy(10.0, 10.0);
            sim.SetEquationMode(mode);
            std::vector<std::pair<int, int>> order = layout;
            if (reversed)
                order.assign(layout.rbegin(), layout.rend());
            for (const auto &[bi, bj] : order)
            {
                CPlaneTwoSimUnit *unit = sim.FindOrCreateUnit(MakeUnitUid(bi, bj));
                for (std::int32_t row = 1; row <= 30; ++row)
                    for (std::int32_t col = 1; col <= 30; ++col)
                        unit->depNext[row * 32 + col] =
                            Code(unit->FirstCellI() + col, unit->FirstCellJ() + row);
            }
            sim.ExchangeHalos(PlaneTwo::HaloBundleAfterContinuity());
            for (CPlaneTwoSimUnit *unit : sim.Units())
            {
                for (std::int32_t k = 0; k < 1024; ++k)
                {
                    const std::int32_t row = k / 32;
                    const std::int32_t col = k % 32;
                    if (row >= 1 && row <= 30 && col >= 1 && col <= 30)
                        continue;
                    const std::int32_t i = unit->FirstCellI() + col;
                    const std::int32_t j = unit->FirstCellJ() + row;
                    if (!sim.FindUnit(PlaneTwo::CalcUnitUid(i, j)))
                        continue;
                    EXPECT_EQ(unit->depNext[k], Code(i, j))
                        << "mode " << mode << " block " << unit->UnitI() << "," << unit->UnitJ() << " k " << k;
                }
            }
        }
    }
}

// Every own face gets a velocity coded by its cell; block (0, 0) also finds water on its east
// edge only after the faces, as a level imposed there would bring it, so that the review after
// the check makes the block beyond.
void CodedVelocitiesAndLateWater(CPlaneTwoSimUnit &unit)
{
    if (unit.state != PlaneTwo::kComputing || unit.IsEmpty())
        return;
    for (std::int32_t row = 1; row <= 30; ++row)
    {
        for (std::int32_t col = 1; col <= 30; ++col)
        {
            const std::int32_t k = row * 32 + col;
            unit.uNext[k] = Code(unit.FirstCellI() + col, unit.FirstCellJ() + row);
            unit.vNext[k] = -unit.uNext[k];
        }
    }
    if (unit.UnitI() == 0 && unit.UnitJ() == 0)
        unit.depNext[15 * 32 + 30] = 1.0f;
}

TEST_F(PlaneStepTest, ABlockMadeByTheReviewTakesItsUncarriedCornersFromTheDiagonalBlock)
{
    // Four neighbours: block (1, 0) is made east of (0, 0); its north neighbour (1, 1) is
    // missing, so its north-west corner mirrors cell 62 of the diagonal block (0, 1).
    SkPlane_SetDtRange(handle, 1.0f, 0.125f);
    SkPlane_SetEquationMode(handle, 0);
    SkPlane_Configurate(handle);
    plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    CPlaneTwoSimUnit *diagonal = plane->FindOrCreateUnit(MakeUnitUid(0, 1));
    diagonal->dep[15 * 32 + 15] = 0.5f; // keeps it computing
    plane->SetKernelTable(StandInTable(false, CodedVelocitiesAndLateWater));
    Advance(1.0);

    const CPlaneTwoSimUnit *made = Block(1, 0);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(Block(1, 1), nullptr);
    EXPECT_EQ(made->u[992], Code(29, 30));
    EXPECT_EQ(made->v[992], -Code(29, 30));
    EXPECT_EQ(diagonal->u[62], Code(29, 30));
}

TEST_F(PlaneStepTest, DrainVolumesSumTheAcceptedStepsOfTheBlocksStillComputingAtTheirEnd)
{
    // Block (3, 3) holds a source and computes throughout; block (1, 1), edited and dry, computes
    // in the first attempt and rests at its end, so none of its drain volume counts. An attempt
    // at 8 s is rejected, and from 16 s the equations of motion are no longer called.
    SkPlane_SetDtRange(handle, 1.0f, 0.125f);
    SkPlane_Configurate(handle);
    SkPlane_SetGroundLevel(handle, 45, 45, 1.0f);
    SkPlane_SetQaVar(handle, 105, 105, 0.5f);
    PlaneKernelTable table = StandInTable(false);
    table.continuityKernel = ::Run(PlaneKernel::CalcEqContQaMinus, KeepAndDrainTheStep);
    plane->SetKernelTable(table);
    plane->SetStopEqMotTime(16.0);

    Advance(8.0);
    g_standIn.rejectOnce = 1;
    Advance(12.0);
    Advance(24.0);
    EXPECT_EQ(plane->GetStepCounts().rejected, 1);
    // Every accepted step adds its length: the sum is the time reached.
    const auto reached = static_cast<float>(plane->GetCurrentTime());
    EXPECT_GE(reached, 24.0f);
    for (const std::int32_t k : {PlaneTwo::kFirstRowElement + 1, 500, PlaneTwo::kEndRowElement - 2})
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Block(3, 3)->drainVolSum[k], reached);
        EXPECT_EQ(Block(1, 1)->drainVolSum[k], 0.0f);
    }
}

TEST_F(PlaneStepTest, DryUnconfiguredBlocksGoOnTheFifthStepEditedOnesRestSourcesKeepComputing)
{
    SkPlane_SetDtRange(handle, 1.0f, 0.125f);
    SkPlane_Configurate(handle);
    SkPlane_SetGroundLevel(handle, 45, 45, 1.0f); // block (1, 1), edited
    SkPlane_SetQaVar(handle, 105, 105, 0.5f);     // block (3, 3), a source
    plane->SetKernelTable(StandInTable(false));
    plane->FindOrCreateUnit(MakeUnitUid(-5, -5)); // unconfigured, dry
    ASSERT_EQ(plane->GetUnitNum(), 3);

    for (int n = 1; n <= 6; ++n)
    {
        Advance(static_cast<double>(n));
        EXPECT_EQ(Block(-5, -5) != nullptr, n < 5) << "step " << n;
        ASSERT_NE(Block(1, 1), nullptr);
        EXPECT_EQ(Block(1, 1)->state, PlaneTwo::kResting) << "step " << n;
        EXPECT_EQ(Block(3, 3)->state, PlaneTwo::kComputing);
        EXPECT_EQ(plane->GetComputingUnitCount(), 1);
    }
}

} // namespace
