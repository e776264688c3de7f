// Building swept-away evaluation: the kernel table's forms of it (and of rain with paddies), the
// criterion and the index around both thresholds on both sides of the switch-over depth in every
// kernel form, and through the flat interface a dam
// break whose marks, index and log are checked against each other, for the modes that evaluate
// and those that do not, and for one worker against all.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_flow_kernels.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_sim.h"
#include "plane/plane_unit.h"

#include "../../tests/log_capture.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::PlaneKernel;

// Bit of isSlopeUV that marks a cell whose buildings are swept away. The same byte carries other
// flags in its lower two bits, so a kernel has to set this bit without touching the rest.
constexpr std::uint8_t kDzone = 0x04;

// Units come from CPlaneTwoSimUnit::Allocate and have to go back through Free, so the unique_ptr
// must not fall back on a plain delete.
struct UnitFree
{
    void operator()(CPlaneTwoSimUnit *u) const { CPlaneTwoSimUnit::Free(u); }
};
using UnitPtr = std::unique_ptr<CPlaneTwoSimUnit, UnitFree>;

// The index array has its own allocation call, made here because the tests read
// buildingSweptAwayRate of every unit. A null sim is accepted for tests that look only at marks
// and index.
UnitPtr NewUnit(CPlaneTwoSim *sim)
{
    UnitPtr unit(CPlaneTwoSimUnit::Allocate(sim, PlaneTwo::MakeUnitUid(2, -1), 1.0f, 10.0f, 10.0f, false));
    unit->depthValidMin = 0.001f;
    unit->speedMax = 10.0f;
    unit->AllocateSweptAwayRate();
    return unit;
}

// The scalar form comes first on purpose: the tests take the first width's result as the reference
// for the others. The wider forms are listed only where the processor can run them.
std::vector<int> LaneWidths()
{
    if (PlaneTwo::ProcessorRuns16Lanes())
        return {1, 4, 8, 16};
    if (PlaneTwo::ProcessorRuns8Lanes())
        return {1, 4, 8};
    return {1, 4};
}

// A missing kernel fails the test, but ASSERT_NE returns only from this helper. The calling test
// goes on with a unit that was not swept, so further failures may follow the first.
void Sweep(int lanes, CPlaneTwoSimUnit &unit)
{
    const auto kernel = PlaneTwo::FindFlowKernel(PlaneKernel::CalcSweptAway, lanes);
    ASSERT_NE(kernel, nullptr);
    kernel(unit);
}

// Blocks are 32 by 32 elements stored row by row, so the next cell in x is k + 1 and the next in y
// is k + 32. Element(5, 1) is 161.
constexpr int Element(int row, int col)
{
    return row * 32 + col;
}

// All three switches are on in every row, so a null sweep pointer can only come from the mode.
// Comparing function pointers also catches a kernel bound in the wrong lane width, which comparing
// results would not show.
TEST(PlaneKernelBinding, RainWithPaddiesAndSweptAwayAreBoundInTheirWidth)
{
    struct Row
    {
        int mode;
        // 0 leaves the width to the table, 1 asks for the scalar form and 8 for the 8-lane form.
        int laneOverride;
        PlaneTwo::UnitKernelFn sweep; // null: the mode does not evaluate
        PlaneTwo::UnitKernelFn paddyRain;
    };
    std::vector<Row> rows = {
        {0, 0, PlaneTwo::CalcSweptAwaySse, PlaneTwo::AddPrecipPaddySse},
        {0, 1, PlaneTwo::CalcSweptAway, PlaneTwo::AddPrecipPaddy},
        {1, 0, nullptr, PlaneTwo::AddPrecipPaddySse},
        {34, 0, nullptr, PlaneTwo::AddPrecipPaddySse},
        {38, 0, nullptr, PlaneTwo::AddPrecipPaddySse},
        {46, 0, PlaneTwo::CalcSweptAwaySse, PlaneTwo::AddPrecipPaddySse},
        {46, 1, PlaneTwo::CalcSweptAway, PlaneTwo::AddPrecipPaddy},
    };
    // The 8-lane modes run 16 lanes where the processor has them, 8 when 8 are asked for.
    if (PlaneTwo::ProcessorRuns8Lanes())
    {
        rows.push_back({66, 8, nullptr, PlaneTwo::AddPrecipPaddyAvx});
        rows.push_back({78, 8, PlaneTwo::CalcSweptAwayAvx, PlaneTwo::AddPrecipPaddyAvx});
    }
    // Without an override the expected form depends on the processor running the test. Where not
    // even 8 lanes are available, mode 78 gets no row at all.
    if (PlaneTwo::ProcessorRuns16Lanes())
        rows.push_back({78, 0, PlaneTwo::CalcSweptAwayAvx512, PlaneTwo::AddPrecipPaddyAvx512});
    else if (PlaneTwo::ProcessorRuns8Lanes())
        rows.push_back({78, 0, PlaneTwo::CalcSweptAwayAvx, PlaneTwo::AddPrecipPaddyAvx});
    for (const Row &row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " override " << row.laneOverride);
        PlaneTwo::PlaneKernelSwitches switches;
        switches.precipitation = true;
        switches.paddyTypes = true;
        switches.sweptAwayIndex = true;
        PlaneTwo::PlaneKernelTable table;
        ASSERT_TRUE(PlaneTwo::BuildPlaneKernelTable(row.mode, switches, row.laneOverride, table));
        EXPECT_TRUE(table.Runnable());
        EXPECT_EQ(table.sweptAwayKernel.run, row.sweep);
        EXPECT_EQ(table.precipKernel.run, row.paddyRain);
    }
}

TEST(PlaneSweptAway, CriterionAndIndexAroundBothThresholds)
{
    // V is the mean of the two faces along one axis, the other axis being left at rest. With h = 1
    // and both faces at 6, V^2 = 36 and the index is 36 / 35.76 = 1.0067; with h = 2 and 4.13 it
    // is 0.35 * 17.057 / 5.83 = 1.0240. The two formulas meet at the switch-over depth, where both
    // give about 0.0551 V^2.
    struct Case
    {
        const char *name;
        int k;
        float h;
        float along0, along1; // the two x faces (or, for a y case, the two y faces)
        bool yFaces;
        bool wet;
        bool marked;
        float index; // (h - 1.65) V^2 / 5.83 above 1.9714 m, h V^2 / 35.76 at or below
    };
    // The x cases sit two columns apart so that the upper face of one is not the lower face of the
    // next. The dry and the halo cell still expect an index above 1 but no mark: only the mark
    // depends on being wet and inside the block. In the case with unequal faces, 4 alone would
    // give 0.45 and 8 alone 1.79, so only the mean of 6 fits.
    const Case cases[] = {
        {"shallow, just above", Element(5, 1), 1.0f, 6.0f, 6.0f, false, true, true, 1.0067114f},
        {"shallow, just below", Element(5, 3), 1.0f, 5.9f, 5.9f, false, true, false, 0.9734340f},
        {"below the switch-over, just above", Element(5, 5), 1.9f, 4.36f, 4.36f, false, true, true,
         1.0100179f},
        {"below the switch-over, just below", Element(5, 7), 1.9f, 4.31f, 4.31f, false, true, false,
         0.9869852f},
        {"above the switch-over, just above", Element(5, 9), 2.0f, 4.13f, 4.13f, false, true, true,
         1.0239991f},
        {"above the switch-over, just below", Element(5, 11), 2.0f, 4.05f, 4.05f, false, true, false,
         0.9847127f},
        {"deep, just above", Element(5, 13), 3.0f, 2.12f, 2.12f, false, true, true, 1.0407273f},
        {"deep, just below", Element(5, 15), 3.0f, 2.05f, 2.05f, false, true, false, 0.9731346f},
        {"mean of two unequal y faces", Element(20, 5), 1.0f, 4.0f, 8.0f, true, true, true, 1.0067114f},
        {"dry cell", Element(14, 3), 1.0f, 6.0f, 6.0f, false, false, false, 1.0067114f},
        {"halo cell", Element(12, 0), 1.0f, 6.0f, 6.0f, false, true, false, 1.0067114f},
    };
    std::vector<std::uint8_t> firstMarks;
    std::vector<float> firstIndex;
    for (int lanes : LaneWidths())
    {
        SCOPED_TRACE(::testing::Message() << "lanes " << lanes);
        auto unit = NewUnit(nullptr);
        std::memset(unit->wet, 1, 1024);
        for (const Case &c : cases)
        {
            unit->dep[c.k] = c.h;
            unit->wet[c.k] = c.wet ? 1 : 0;
            // The lower face shares the cell's element; the upper one is the next element in x or
            // the next row in y. For Element(20, 5) = 645 these are v[645] and v[677].
            float *faces = c.yFaces ? unit->v : unit->u;
            faces[c.k] = c.along0;
            faces[c.k + (c.yFaces ? 32 : 1)] = c.along1;
        }
        unit->isSlopeUV[Element(5, 1)] = 0x03; // other flag bits stay
        Sweep(lanes, *unit);
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ((unit->isSlopeUV[c.k] & kDzone) != 0, c.marked);
            // The tolerance is far below the distance of any case from 1, the least being 0.0067,
            // so an index on the wrong side of the threshold cannot pass.
            EXPECT_NEAR(unit->buildingSweptAwayRate[c.k], c.index, 5e-6f);
        }
        EXPECT_EQ(unit->isSlopeUV[Element(5, 1)], 0x03 | kDzone);
        int marks = 0;
        for (int k = 0; k < 1024; ++k)
            marks += (unit->isSlopeUV[k] & kDzone) ? 1 : 0;
        // Five cases expect a mark. Counting over the whole block also finds marks in cells that
        // no case describes, such as the neighbours sharing a face.
        EXPECT_EQ(marks, 5);

        // Slower water later lowers neither the index nor the marks.
        const std::vector<std::uint8_t> marksBefore(unit->isSlopeUV, unit->isSlopeUV + 1024);
        const std::vector<float> indexBefore(unit->buildingSweptAwayRate, unit->buildingSweptAwayRate + 1024);
        // At rest the second sweep computes an index of 0 everywhere, so the arrays stay equal
        // only if the kernel keeps the larger of the stored and the new value and never clears a
        // mark.
        for (int k = 0; k < 1024; ++k)
            unit->u[k] = unit->v[k] = 0.0f;
        Sweep(lanes, *unit);
        EXPECT_EQ(std::vector<std::uint8_t>(unit->isSlopeUV, unit->isSlopeUV + 1024), marksBefore);
        EXPECT_EQ(std::vector<float>(unit->buildingSweptAwayRate, unit->buildingSweptAwayRate + 1024),
                  indexBefore);
        // The first width supplies the reference. The comparison by bytes is stricter than the
        // tolerance above: every width has to give the same bits, not just nearly the same number.
        if (firstMarks.empty())
        {
            firstMarks = marksBefore;
            firstIndex = indexBefore;
        }
        EXPECT_EQ(marksBefore, firstMarks);
        EXPECT_EQ(std::memcmp(indexBefore.data(), firstIndex.data(), 1024 * sizeof(float)), 0);

        // A resting or Empty block is not evaluated.
        for (int variant = 0; variant < 2; ++variant)
        {
            auto idle = NewUnit(nullptr);
            std::memset(idle->wet, 1, 1024);
            // Water 1 m deep at 7 m/s has an index of 49 / 35.76 = 1.37, so a kernel that failed
            // to skip the block would leave marks.
            for (int k = 0; k < 1024; ++k)
            {
                idle->dep[k] = 1.0f;
                idle->u[k] = 7.0f;
            }
            if (variant == 0)
                idle->state = PlaneTwo::kResting;
            else
                idle->flags |= PlaneTwo::kEmpty;
            Sweep(lanes, *idle);
            for (int k = 0; k < 1024; ++k)
            {
                ASSERT_EQ(idle->isSlopeUV[k], 0) << k;
                ASSERT_EQ(idle->buildingSweptAwayRate[k], 0.0f) << k;
            }
        }
    }
}

// Random depths on both sides of the switch-over and velocities of both signs go through every
// width. Each form is first checked against its own input, then all are compared bit by bit with
// the scalar one.
TEST(PlaneSweptAway, EveryFormMarksIndexesAndRecordsTheSame)
{
    CPlaneTwoSim sim;
    // The records are checked below, so the sim that owns the units has logging switched on.
    sim.SetLogSweptAway(true);
    for (std::uint32_t seed : {3u, 77u, 4242u})
    {
        std::vector<UnitPtr> units;
        for (int lanes : LaneWidths())
        {
            auto unit = NewUnit(&sim);
            // Restarted for every width, so that each form gets the same input. The draws must
            // stay in the same order for all of them.
            std::mt19937 rng(seed);
            std::uniform_real_distribution<float> uni(0.0f, 1.0f);
            for (int k = 0; k < 1024; ++k)
            {
                unit->dep[k] = 4.0f * uni(rng);
                unit->u[k] = 14.0f * uni(rng) - 7.0f;
                unit->v[k] = 14.0f * uni(rng) - 7.0f;
                unit->wet[k] = uni(rng) < 0.8f ? 1 : 0;
                // About half the cells start out marked, which tests that a cell already marked
                // gives no second record. The starting index of up to 1.5 likewise exceeds the new
                // value in some cells and must survive there.
                unit->isSlopeUV[k] = static_cast<std::uint8_t>(rng() & 0x07);
                unit->buildingSweptAwayRate[k] = 1.5f * uni(rng);
            }
            const std::vector<std::uint8_t> before(unit->isSlopeUV, unit->isSlopeUV + 1024);
            Sweep(lanes, *unit);
            // Records in increasing k, one for each newly marked cell.
            std::int32_t last = -1;
            for (const PlaneTwo::SweptAwayRecord &r : unit->sweptAwayRecords)
            {
                // Starting from -1 lets k = 0 pass, and strict growth rules out two records for
                // one cell.
                EXPECT_GT(r.k, last);
                last = r.k;
                EXPECT_EQ(r.uid, unit->uid);
                EXPECT_EQ(before[r.k] & kDzone, 0);
                EXPECT_EQ(r.depth, unit->dep[r.k]);
            }
            int newly = 0;
            for (int k = 0; k < 1024; ++k)
                newly += (unit->isSlopeUV[k] & kDzone) && !(before[k] & kDzone) ? 1 : 0;
            EXPECT_EQ(newly, static_cast<int>(unit->sweptAwayRecords.size()));
            EXPECT_GT(newly, 0);
            units.push_back(std::move(unit));
        }
        for (std::size_t n = 1; n < units.size(); ++n)
        {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " form " << n);
            EXPECT_EQ(std::memcmp(units[n]->isSlopeUV, units[0]->isSlopeUV, 1024), 0);
            EXPECT_EQ(std::memcmp(units[n]->buildingSweptAwayRate, units[0]->buildingSweptAwayRate, 4096), 0);
            ASSERT_EQ(units[n]->sweptAwayRecords.size(), units[0]->sweptAwayRecords.size());
            for (std::size_t r = 0; r < units[0]->sweptAwayRecords.size(); ++r)
            {
                const auto &a = units[n]->sweptAwayRecords[r];
                const auto &b = units[0]->sweptAwayRecords[r];
                // Comparing bytes tells 0.0 from -0.0, which EXPECT_EQ would accept as equal.
                EXPECT_EQ(std::memcmp(&a.uMean, &b.uMean, sizeof a.uMean), 0);
                EXPECT_EQ(std::memcmp(&a.vMean, &b.vMean, sizeof a.vMean), 0);
                EXPECT_EQ(a.k, b.k);
            }
        }
    }
}

// Setting the switch alone leaves the kernel table as it is. The new value counts only when a
// later call chooses the kernels again.
TEST(PlaneSweptAway, EnablingTakesEffectAtTheNextKernelChoice)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = SkPlane_Create(ctrl);
    const CPlaneTwoSim *sim = FromHandle<CPlaneTwoSim>(plane);
    SkPlane_SetEquationMode(plane, 0);
    SkPlane_SetEnableBuildingSweptAwayIndex(plane, 1);
    EXPECT_EQ(sim->GetKernelTable().sweptAwayKernel.kernel, PlaneKernel::None);
    // Called for its side effect of choosing the kernels again, which picks up the switch set
    // above.
    SkPlane_EnablePrecip(plane, 0);
    EXPECT_EQ(sim->GetKernelTable().sweptAwayKernel.kernel, PlaneKernel::CalcSweptAway);
    SkPlane_SetEnableBuildingSweptAwayIndex(plane, 0);
    SkPlane_Configurate(plane);
    EXPECT_EQ(sim->GetKernelTable().sweptAwayKernel.kernel, PlaneKernel::None);
    SkCtrl_Destroy(ctrl);
}

// The lock appears when logging is first switched on and stays when it is switched off, so a
// pointer taken earlier remains valid across later changes.
TEST(PlaneSweptAway, LoggingCreatesItsLockOnce)
{
    CPlaneTwoSim sim;
    sim.SetLogSweptAway(false);
    EXPECT_EQ(sim.SweptAwayLock(), nullptr);
    sim.SetLogSweptAway(true);
    const std::mutex *lock = sim.SweptAwayLock();
    ASSERT_NE(lock, nullptr);
    sim.SetLogSweptAway(false);
    EXPECT_FALSE(sim.LogsSweptAway());
    sim.SetLogSweptAway(true);
    EXPECT_EQ(sim.SweptAwayLock(), lock);
}

// ---- A dam break through the flat interface ----------------------------------------------------

constexpr double kCell = 20.0;
// Used for printing only. snprintf treats %f and %lf alike, while sscanf needs %lf to store a
// double, so the parsing below has its own pattern.
constexpr char kFormat[] = "Set dzoneFlag, t=%lf, x=%lf, y=%lf, depth=%f, uMean=%f, vMean=%f\n";

// A channel of cells 0 <= i < 90, -10 <= j < 20 on flat ground (over two rows of blocks);
// everything else is outside.
bool Channel(void *, double x0, double y0, SkPlaneGroundDataTable *t)
{
    for (int k = 0; k < 1024; ++k)
    {
        // Element k lies k % 32 columns and k / 32 rows from the block's first element. Rounding
        // absorbs an error in the division, where cutting off could give the cell before.
        const long i = std::lround(x0 / kCell) + k % 32;
        const long j = std::lround(y0 / kCell) + k / 32;
        t->validS[k] = (i >= 0 && i < 90 && j >= -10 && j < 20) ? 1 : 0;
    }
    return true;
}

// The outer ring of a block is halo, leaving 30 by 30 cells of its own. k = 33 (row 1, column 1)
// is one of these, k = 63 (row 1, column 31) is not.
bool IsOwnElement(int k)
{
    const int row = k / 32, col = k % 32;
    return row >= 1 && row <= 30 && col >= 1 && col <= 30;
}

// Holds copies of everything the tests compare, because the engine is destroyed before the run
// returns. Cells are kept by their global indices, so runs can be compared whatever the order of
// the blocks.
struct DamBreak
{
    std::vector<std::string> lines;
    std::set<std::pair<long, long>> marked;
    bool haloMarked = false;
    bool indexBelowOneAtAMark = false;
    bool anyIndex = false;
};

// 5 m of water in cells i < 28 released at time 0, for 20 s, so that the marks fall into four
// blocks; the step starts at 2 s so that the first attempts are rejected.
DamBreak RunDamBreak(int mode, bool log, int threads)
{
    engine_test::LogCapture::Start();
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = SkPlane_Create(ctrl);
    SkPlane_SetDxy(plane, kCell, kCell);
    SkPlane_SetCallbackGetGroundData(plane, Channel);
    SkPlane_SetDtRange(plane, 2.0f, 0.0625f);
    SkPlane_SetEnableBuildingSweptAwayIndex(plane, 1);
    SkPlane_SetLogBuildingSweptAwayIndex(plane, log ? 1 : 0);
    SkPlane_SetCalcBuildingSweptAwayRate(plane, 1);
    SkPlane_SetEquationMode(plane, mode);
    SkPlane_Configurate(plane);
    for (int i = 0; i < 28; ++i)
        for (int j = -10; j < 20; ++j)
            SkPlane_SetDepth(plane, i, j, 5.0f);
    {
        // The limit lasts as long as this object, hence the inner scope around the advance. With
        // threads = 0 it stays empty and all workers run.
        std::optional<platform::ScopedThreadLimit> limit;
        if (threads > 0)
            limit.emplace(threads);
        EXPECT_GE(SkCtrl_AdvanceTime(ctrl, 20.0), 20.0);
    }

    DamBreak result;
    for (const engine_test::LoggedLine &line : engine_test::LogCapture::Logged())
    {
        // Every captured line is taken as a swept-away line, so any other message at another level
        // fails here.
        EXPECT_EQ(line.level, 5);
        result.lines.push_back(line.text);
    }
    // The plane holds the current block itself: these calls move it, and the getters below refer
    // to wherever it stands.
    for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
    {
        int32_t i0 = 0, j0 = 0;
        SkPlane_GetIj0(plane, &i0, &j0);
        const std::uint8_t *flags = SkPlane_GetIsSlopeUV(plane);
        const float *index = SkPlane_GetBuildingSweptAwayRate(plane);
        EXPECT_NE(index, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // above and the block skipped here to avoid reading through null.
        if (!index)
            continue;
        for (int k = 0; k < 1024; ++k)
        {
            result.anyIndex = result.anyIndex || index[k] != 0.0f;
            if (!(flags[k] & kDzone))
                continue;
            if (!IsOwnElement(k))
                result.haloMarked = true;
            result.marked.insert({i0 + k % 32, j0 + k / 32});
            // The margin below 1 leaves room for rounding between the criterion that sets the mark
            // and the index, which is a separate division.
            result.indexBelowOneAtAMark = result.indexBelowOneAtAMark || index[k] < 0.9999f;
        }
    }
    // The flag and index pointers belong to the plane, so everything has to be copied out before
    // this call.
    SkCtrl_Destroy(ctrl);
    engine_test::LogCapture::Stop();
    return result;
}

TEST(PlaneSweptAway, DamBreakLogsEachMarkedCellOnceAtItsCorner)
{
    for (int mode : {0, 14})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const DamBreak all = RunDamBreak(mode, true, 0);
        ASSERT_FALSE(all.marked.empty());
        EXPECT_FALSE(all.haloMarked);
        EXPECT_FALSE(all.indexBelowOneAtAMark);

        std::map<std::pair<long, long>, int> logged;
        double lastT = 0.0;
        for (const std::string &line : all.lines)
        {
            double t, x, y, depth, uMean, vMean;
            ASSERT_EQ(std::sscanf(line.c_str(),
                                  "Set dzoneFlag, t=%lf, x=%lf, y=%lf, depth=%lf, uMean=%lf, vMean=%lf", &t,
                                  &x, &y, &depth, &uMean, &vMean),
                      6)
                << line;
            // Printed again with the format, the values give the line back.
            char again[512];
            std::snprintf(again, sizeof again, kFormat, t, x, y, depth, uMean, vMean);
            EXPECT_EQ(line, again);
            EXPECT_GE(t, lastT);
            EXPECT_LT(t, 20.0);
            lastT = t;
            // The lower-left corner of the cell.
            const long i = std::lround(x / kCell);
            const long j = std::lround(y / kCell);
            // Exact comparison works because corners are multiples of 20 and a whole number
            // survives printing with six decimals unchanged.
            EXPECT_EQ(x, static_cast<double>(i) * kCell);
            EXPECT_EQ(y, static_cast<double>(j) * kCell);
            EXPECT_GT(depth, 0.001);
            // The limits lie 0.01 below the kernel's 5.83 and 35.76 because depth and velocities
            // were rounded when printed. A depth of 1 with a speed of 6 gives 36 and passes the
            // second one.
            EXPECT_TRUE((depth - 1.65) * (uMean * uMean + vMean * vMean) >= 5.82 ||
                        depth * (uMean * uMean + vMean * vMean) >= 35.75)
                << line;
            ++logged[{i, j}];
        }
        // Equal sizes, together with the check below that each logged cell is marked, make the two
        // sets the same: no mark goes without a line.
        EXPECT_EQ(logged.size(), all.marked.size());
        for (const auto &[cell, times] : logged)
        {
            EXPECT_EQ(times, 1) << cell.first << "," << cell.second;
            EXPECT_EQ(all.marked.count(cell), 1u) << cell.first << "," << cell.second;
        }

        // One worker logs the same lines; without logging the marks are the same and nothing is
        // printed.
        const DamBreak one = RunDamBreak(mode, true, 1);
        // The order of the lines is compared too, so it must not depend on how the blocks are
        // shared among workers.
        EXPECT_EQ(one.lines, all.lines);
        const DamBreak silent = RunDamBreak(mode, false, 0);
        EXPECT_TRUE(silent.lines.empty());
        EXPECT_EQ(silent.marked, all.marked);
    }
}

// Index and logging are both switched on here, yet these modes must leave no trace. The index
// array still has to exist, since the run checks it for null, but every value stays 0.
TEST(PlaneSweptAway, ModesWithoutTheEvaluationNeverMarkOrIndex)
{
    for (int mode : {1, 2, 6})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        const DamBreak run = RunDamBreak(mode, true, 0);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_TRUE(run.marked.empty());
        EXPECT_FALSE(run.anyIndex);
    }
}

} // namespace
