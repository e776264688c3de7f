// What no export shows yet: the block layout and creation, the kernel table, the step limits, the
// cell operations of the connectors and the block review, against the engine's classes.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_bcond.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"

#include <platform/parallel.h>
#include <platform/worker_team.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using PlaneTwo::CellRef;
using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::MakeUnitUid;
using PlaneTwo::PlaneKernel;

// The largest finite float. Its negative is what the tests below expect in cflMinStepsToZero of a
// block that no SetCflMinStepsToZero call has reached.
constexpr float kFltMax = 3.4028235e38f;

// Sets or clears an environment variable for one scope.
class EnvironmentSetting
{
public:
    // A null value removes the variable for the scope, which differs from setting it to an empty
    // string. The environment belongs to the whole process, so code that reads the variable must
    // run while this object is alive.
    EnvironmentSetting(const char *name, const char *value) : m_name(name)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may refer to
        // storage that setenv replaces.
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back what the constructor found, so nested settings of one variable unwind correctly in
    // reverse order of construction. It also runs when a failed ASSERT returns early from a test,
    // so a setting does not leak into the next one.
    ~EnvironmentSetting()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    // A copy would restore the old value a second time, at the end of its own scope, so copying is
    // ruled out.
    EnvironmentSetting(const EnvironmentSetting &) = delete;
    EnvironmentSetting &operator=(const EnvironmentSetting &) = delete;

private:
    std::string m_name;
    // Without a value the variable did not exist and is unset again; an empty string inside means
    // that it existed and was empty.
    std::optional<std::string> m_old;
};

// SKENGINE_PLANE_LANES for one scope.
class LanesSetting : public EnvironmentSetting
{
public:
    // Null removes the variable, so that the plane chooses the lane count from the processor. The
    // object must be alive when the kernel table is chosen, for instance in SetEquationMode.
    explicit LanesSetting(const char *value) : EnvironmentSetting("SKENGINE_PLANE_LANES", value) {}
};

// Gives a test its own controller and one plane with 10 m cells. TearDown destroys the controller
// alone and no test destroys the plane itself, so block pointers must not be used past the test
// body.
class PlaneInternalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctrl = SkCtrl_Create();
        handle = SkPlane_Create(ctrl);
        plane = FromHandle<CPlaneTwoSim>(handle);
        // Set before a test makes its first block, because a block takes dx, dy and their
        // reciprocals as floats when it is created.
        plane->SetDxy(10.0, 10.0);
    }
    void TearDown() override { SkCtrl_Destroy(ctrl); }

    // Looks a block up without creating it and gives null when it is absent. A block covers 30 by
    // 30 cells and its index is rounded down: cell 100 lies in block 3 (90 to 119), cell -100 in
    // block -4 (-120 to -91).
    CPlaneTwoSimUnit *Block(std::int32_t bi, std::int32_t bj) { return plane->FindUnit(MakeUnitUid(bi, bj)); }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle handle = nullptr;
    CPlaneTwoSim *plane = nullptr;
};

// ---- Block layout and creation ------------------------------------------------------------

TEST_F(PlaneInternalTest, BlockIsOneAlignedAllocationOfArraysInTheirOrder)
{
    // The test walks the arrays in their expected order and adds up their sizes from the end of
    // the header. A gap, a swapped pair or an array of the wrong element size shows as a wrong
    // offset from that point on.
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    const char *base = reinterpret_cast<const char *>(b);
    // 32 bytes hold eight floats, the width of the widest kernels. The header size is a multiple
    // of 32 as well, so the first array starts on such a boundary too.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 32, 0u);
    EXPECT_EQ(CPlaneTwoSimUnit::HeaderSize() % 32, 0u);
    EXPECT_GE(CPlaneTwoSimUnit::HeaderSize(), sizeof(CPlaneTwoSimUnit));

    // The position in this list matters: isByteArray below names the byte arrays by index, 7 to 12
    // and 23 to 24. Adding, removing or moving an entry means adjusting those numbers.
    const void *order[] = {
        b->wlev,         b->glev,      b->drainQ,    b->drainVolStep, b->drainVolSum, b->connQa,
        b->lossCapacity, b->isSlopeUV, b->validS,    b->wet,          b->validU,      b->validV,
        b->groundAttr,   b->dep,       b->fluxM,     b->fluxN,        b->u,           b->v,
        b->depNext,      b->fluxMNext, b->fluxNNext, b->uNext,        b->vNext,       b->activeU,
        b->activeV,      b->gn2U,      b->gn2V,      b->depthMax,
    };
    // Bytes: isSlopeUV .. groundAttr and activeU, activeV.
    auto isByteArray = [](std::size_t n) { return (n >= 7 && n <= 12) || n == 23 || n == 24; };
    std::size_t offset = CPlaneTwoSimUnit::HeaderSize();
    for (std::size_t n = 0; n < std::size(order); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(static_cast<const char *>(order[n]) - base, static_cast<std::ptrdiff_t>(offset));
        // An array has 1024 elements of one or four bytes. Both sizes are multiples of 32, so the
        // arrays stay aligned without padding between them.
        offset += isByteArray(n) ? 1024 : 4096;
    }
    // Twenty float arrays and eight byte arrays make 81920 + 8192 = 90112 bytes after the header,
    // and nothing may follow them.
    EXPECT_EQ(offset, CPlaneTwoSimUnit::AllocationSize());
}

// Arrays that would hold the same constant in many blocks are one shared copy, recognised by
// IsSharedArray. Code that wants to write into such an array must first give the block its own, as
// the first source does here.
TEST_F(PlaneInternalTest, BlockWithoutBuildingsKeepsNoCreationArrays)
{
    // Without ground data every face is open ground: the porosity and drag arrays are the shared
    // ones, and Manning n and the building ratio are gone with the second allocation.
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    EXPECT_EQ(b->creationArrays, nullptr);
    EXPECT_EQ(b->manningN, nullptr);
    EXPECT_EQ(b->buildingRatio, nullptr);
    for (const float *a : {b->gammaX, b->gammaY, b->invGammaU, b->invGammaV, b->dragU, b->dragV})
        EXPECT_TRUE(CPlaneTwoSimUnit::IsSharedArray(a));
    EXPECT_TRUE(CPlaneTwoSimUnit::IsSharedArray(b->interior));
    // Two different blocks point at the very same interior mask, so a write through one of them
    // would change the other.
    EXPECT_EQ(b->interior, plane->FindOrCreateUnit(MakeUnitUid(1, 0))->interior);
    // Without sources the four source arrays are the shared zeros; the first source set in the
    // block gives it its own, zeroed but for that source.
    EXPECT_EQ(b->sourceArrays, nullptr);
    for (const float *a : {b->qaPlus, b->qaMinus, b->qmPlus, b->qmMinus})
        EXPECT_TRUE(CPlaneTwoSimUnit::IsSharedArray(a));
    // A negative flow belongs in qaMinus, yet the call has to give the block all four source
    // arrays, since they are allocated together under sourceArrays.
    plane->AddQaVar(5, 6, -2.0f);
    ASSERT_NE(b->sourceArrays, nullptr);
    // Cell (i, j) of block (0, 0) is element (j + 1) * 32 + (i + 1), because row 0 and column 0
    // are halo. Cell (5, 6) gives 7 * 32 + 6 = 230.
    const int k = 7 * 32 + 6;
    for (const float *a : {b->qaPlus, b->qaMinus, b->qmPlus, b->qmMinus})
    {
        EXPECT_FALSE(CPlaneTwoSimUnit::IsSharedArray(a));
        // Checks all elements of the four arrays: -2 at element 230 of qaMinus and zero elsewhere,
        // so no uninitialised memory is left in the new storage.
        for (int e = 0; e < 1024; ++e)
            ASSERT_EQ(a[e], a == b->qaMinus && e == k ? -2.0f : 0.0f) << e;
    }
    // The neighbour still has no arrays of its own: the allocation concerns the block that
    // received the source.
    EXPECT_EQ(plane->FindOrCreateUnit(MakeUnitUid(1, 0))->sourceArrays, nullptr);
}

// The flux pointers are null in a mode without advection, so a kernel that reads them may run only
// after the mode switch has allocated them. The switch therefore has to visit existing blocks as
// well.
TEST_F(PlaneInternalTest, AdvectionFluxesOnlyInTheModesWithAdvection)
{
    // Mode 2 (pressure and friction) computes none; a turn to mode 6 gives the blocks made before
    // zeroed fluxes, as a new block has them, and the blocks made after it their own.
    plane->SetEquationMode(2);
    CPlaneTwoSimUnit *before = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    for (const float *a : {before->advMU, before->advMV, before->advNU, before->advNV})
        EXPECT_EQ(a, nullptr);
    plane->SetEquationMode(6);
    CPlaneTwoSimUnit *after = plane->FindOrCreateUnit(MakeUnitUid(1, 0));
    for (CPlaneTwoSimUnit *b : {before, after})
    {
        for (const float *a : {b->advMU, b->advMV, b->advNU, b->advNV})
        {
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(std::all_of(a, a + 1024, [](float x) { return x == 0.0f; }));
        }
    }
    // Modes 6 and 14 both use advection, so changing between them must keep the arrays in place; a
    // pointer that changed would mean a needless new allocation.
    const float *kept = before->advMU;
    plane->SetEquationMode(14);
    EXPECT_EQ(before->advMU, kept);
}

// Pins the start values that the step and the block review rely on, first the scalars of the
// header, then the arrays element by element with the halo included.
TEST_F(PlaneInternalTest, NewBlockWithoutGroundDataHoldsTheInitialValues)
{
    // The range alone does not change the step. Configurate makes the upper bound 0.5 the current
    // dt, so it has to come before the block, which copies dt and 1 / dt = 2.
    plane->SetDtRange(0.5f, 0.125f);
    plane->Configurate();
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(2, -3));
    EXPECT_EQ(b->uid, MakeUnitUid(2, -3));
    // The full count of reviews that a dry block outlives. The review takes one off per round at
    // rest, and touching the block sets it back to 5.
    EXPECT_EQ(b->keepAlive, 5);
    EXPECT_EQ(b->state, 0);
    // A fresh block may be dropped again. Giving it a ground level or a source clears this flag,
    // and that is what keeps the block.
    EXPECT_EQ(b->flags, PlaneTwo::kRemovable);
    EXPECT_EQ(b->cflMinStepsToZero, -kFltMax);
    EXPECT_EQ(b->speedMax, 10.0f);
    EXPECT_EQ(b->depthValidMin, 0.001f);
    EXPECT_EQ(b->dt, 0.5f);
    EXPECT_EQ(b->invDt, 2.0f);
    EXPECT_EQ(b->dx, 10.0f);
    EXPECT_EQ(b->invDy, 0.1f);
    EXPECT_EQ(b->precip, nullptr);
    EXPECT_EQ(b->buildingSweptAwayRate, nullptr);
    // Gravity times Manning n squared: 9.80665 * 0.0009 = 0.008825985, computed with the default n
    // of 0.03.
    const float gn2 = 9.80665f * 0.03f * 0.03f;
    EXPECT_NEAR(gn2, 0.0088259850f, 1e-9f);
    for (int k = 0; k < 1024; ++k)
    {
        SCOPED_TRACE(k);
        const int row = k / 32;
        const int col = k % 32;
        // Rows and columns 1 to 30 are the block's own cells; 0 and 31 on either axis form the
        // halo that mirrors the neighbours.
        const bool own = row >= 1 && row <= 30 && col >= 1 && col <= 30;
        ASSERT_EQ(b->interior[k], own ? 1 : 0);
        ASSERT_EQ(b->groundAttr[k], 7);
        ASSERT_EQ(b->validS[k], 1);
        ASSERT_EQ(b->validU[k], 1);
        ASSERT_EQ(b->validV[k], 1);
        ASSERT_EQ(b->gammaX[k], 1.0f);
        ASSERT_EQ(b->invGammaV[k], 1.0f);
        ASSERT_EQ(b->dragU[k], 0.0f);
        ASSERT_EQ(b->dep[k], 0.0f);
        ASSERT_EQ(b->wlev[k], 0.0f);
        // Own rows take the face mean (both cells 0.03), the halo rows keep the start value.
        const float nn = 0.03f + 0.03f;
        // 2.4516625 is a quarter of 9.80665, so g/4 * (n1 + n2)^2 equals g times the squared mean:
        // 2.4516625 * 0.06^2 = 0.008825985. The two forms may round differently in float, and the
        // comparison is exact, hence two expected values. The range 32 to 991 takes in columns 0
        // and 31 of the own rows.
        ASSERT_EQ(b->gn2U[k], (k >= 32 && k < 992) ? 2.4516625f * (nn * nn) : gn2);
    }
}

// The user data of WriteFaces: one porosity per face direction for the whole block, and the
// Manning n of column 0.
struct FaceWriter
{
    float gammaX = 1.0f;
    float gammaY = 1.0f;
    float manning = 0.03f;
};

// Writes a part of the table and leaves the rest as it arrives. The tests count on validS being 1
// on arrival wherever this function does not touch it.
bool WriteFaces(void *user, double, double, SkPlaneGroundDataTable *t)
{
    const auto *w = static_cast<const FaceWriter *>(user);
    for (int k = 0; k < 1024; ++k)
    {
        // Manning n rises along a row from its base in column 0, by 0.001 a column, and is the
        // same down a column. An x face thus averages two different values and a y face two equal
        // ones, which tells the two directions apart.
        t->manningN[k] = w->manning + 0.001f * static_cast<float>(k % 32);
        t->gammaX[k] = w->gammaX;
        t->gammaY[k] = w->gammaY;
    }
    // Element 500 is row 15, column 20, an own cell. Closing it closes its own x face and that of
    // element 501.
    t->validS[500] = 0;
    return true;
}

// The expected values repeat the creation formulas in the same order of float operations, since
// they are compared for equality. Regrouping a product here or in the engine can break the test by
// a last bit.
TEST_F(PlaneInternalTest, CreationDerivesFrictionPorosityAndDragPerFace)
{
    // With the default smallest porosity of 0.1, an x porosity of 0.4 leaves the x faces open
    // while 0.08 closes the y faces.
    FaceWriter w{0.4f, 0.08f, 0.02f};
    // Without this switch the porosities from the callback are not used. It has to be on before
    // the block is created, as do the drag coefficient and the callback itself.
    plane->SetIndependentGammaXY(true);
    plane->SetCoefDragBuilding(0.5f);
    plane->SetCallbackUserData(&w);
    plane->SetGroundDataCallback(WriteFaces);
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    plane->SetCoefDragBuilding(9.0f); // later settings leave the block alone
    // Porosity below 1 keeps its arrays; the y faces' drag, 0 everywhere, is the shared array.
    EXPECT_NE(b->creationArrays, nullptr);
    EXPECT_FALSE(CPlaneTwoSimUnit::IsSharedArray(b->gammaX));
    EXPECT_FALSE(CPlaneTwoSimUnit::IsSharedArray(b->dragU));
    EXPECT_TRUE(CPlaneTwoSimUnit::IsSharedArray(b->dragV));

    // The loop runs straight over rows 1 to 30, halo columns included. For column 0 the neighbour
    // c - 1 is thus the last element of the row before: element 64 averages with element 63.
    for (int c = 32; c < 992; ++c)
    {
        SCOPED_TRACE(c);
        auto manning = [&w](int k) { return w.manning + 0.001f * static_cast<float>(k % 32); };
        const float nu = manning(c) + manning(c - 1);
        const float nv = manning(c) + manning(c - 32);
        ASSERT_EQ(b->gn2U[c], 2.4516625f * (nu * nu));
        ASSERT_EQ(b->gn2V[c], 2.4516625f * (nv * nv));
        // A face belongs to the element on its upper side and needs both cells open, so the closed
        // cell 500 shuts faces 500 and 501.
        const bool openU = c != 500 && c - 1 != 500;
        ASSERT_EQ(b->validU[c], openU ? 1 : 0);
        if (openU)
        {
            ASSERT_EQ(b->gammaX[c], 0.4f);
            ASSERT_EQ(b->invGammaU[c], 1.0f / 0.4f);
            // Half the drag coefficient times (1 - porosity) / porosity: 0.5 * 0.5 * 0.6 / 0.4 =
            // 0.375.
            ASSERT_EQ(b->dragU[c], 0.5f * 0.5f * (1.0f - 0.4f) / 0.4f);
        }
        else
        {
            // A closed face gets the neutral values 1, 1 and 0 in place of what the callback
            // wrote, so the 0.4 does not survive there.
            ASSERT_EQ(b->gammaX[c], 1.0f);
            ASSERT_EQ(b->invGammaU[c], 1.0f);
            ASSERT_EQ(b->dragU[c], 0.0f);
        }
        // Every y face is below the smallest porosity: closed.
        ASSERT_EQ(b->validV[c], 0);
        // Reset to 1 although the callback wrote 0.08. With the drag 0 on all these faces the
        // block can use the shared array, as checked above.
        ASSERT_EQ(b->gammaY[c], 1.0f);
        ASSERT_EQ(b->invGammaV[c], 1.0f);
        ASSERT_EQ(b->dragV[c], 0.0f);
    }
}

// The user data of WriteSources. Positive rates are inflow and negative ones loss; noneValid
// closes the whole block, halo included.
struct SourceWriter
{
    float rate = 0.0f;
    float loss = 0.0f;
    bool noneValid = false;
};

// Puts the rate and the loss capacity into neighbouring own elements, row 1, columns 8 and 9, so
// that a mix-up of the two arrays would show.
bool WriteSources(void *user, double, double, SkPlaneGroundDataTable *t)
{
    const auto *w = static_cast<const SourceWriter *>(user);
    t->sourceRate[40] = w->rate;
    t->lossCapacity[41] = w->loss;
    if (w->noneValid)
        std::memset(t->validS, 0, 1024);
    return true;
}

// Creating a block can change the plane: a loss in the ground data turns the negative sources on
// and so swaps the continuity kernel. Each case gets a plane of its own, because that switch stays
// on once set.
TEST_F(PlaneInternalTest, AreaSourcesOfTheGroundDataSetTheBlockFlags)
{
    struct Case
    {
        const char *name;
        SourceWriter w;
        // The exact flags expected, with no other bit set. Inflow gives kKept, a loss merely takes
        // kRemovable away, and an Empty block has the same flags whatever its sources are.
        std::uint8_t flags;
        bool sinks;
    };
    const Case kCases[] = {
        {"no source", {0.0f, 0.0f, false}, PlaneTwo::kRemovable, false},
        {"inflow", {1e-5f, 0.0f, false}, PlaneTwo::kKept, false},
        {"loss rate", {-2e-6f, 0.0f, false}, 0, true},
        {"loss capacity", {0.0f, 0.3f, false}, 0, true},
        {"inflow in an empty block", {1e-5f, 0.0f, true}, PlaneTwo::kRemovable | PlaneTwo::kEmpty, false},
        {"loss in an empty block", {-2e-6f, 0.0f, true}, PlaneTwo::kRemovable | PlaneTwo::kEmpty, true},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.name);
        SkCtrlHandle ctrl2 = SkCtrl_Create();
        auto *p = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl2));
        p->SetDxy(2.0, 5.0);
        // The setter takes a non-const pointer; the cast is sound because the callback reads the
        // data through a const pointer.
        p->SetCallbackUserData(const_cast<SourceWriter *>(&c.w));
        p->SetGroundDataCallback(WriteSources);
        // Chooses the kernel table before the snapshot, so that a difference afterwards can only
        // come from creating the block.
        p->Configurate();
        const auto before = p->GetKernelTable();
        CPlaneTwoSimUnit *b = p->FindOrCreateUnit(MakeUnitUid(0, 0));
        EXPECT_EQ(b->flags, c.flags);
        EXPECT_EQ(p->NegativeSourcesEnabled(), c.sinks);
        // The stored source is the rate times the cell area: 1e-5 * 2 * 5 = 1e-4. Unequal dx and
        // dy show that both are taken.
        const float x = c.w.rate * 2.0f * 5.0f;
        EXPECT_EQ(b->qmPlus[40], x > 0.0f ? x : 0.0f);
        EXPECT_EQ(b->qmMinus[40], x < 0.0f ? x : 0.0f);
        // The capacity is stored as given, without the cell area.
        EXPECT_EQ(b->lossCapacity[41], c.w.loss);
        if (c.sinks)
            EXPECT_EQ(p->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqContQaMinus);
        else
            EXPECT_EQ(p->GetKernelTable(), before);
        SkCtrl_Destroy(ctrl2);
    }
}

// A block copies the speed limit and the smallest wet depth when it is made, so two blocks of one
// plane can hold different limits. The time step is different: SetDt also updates the blocks that
// exist.
TEST_F(PlaneInternalTest, SettingsReachOnlyBlocksCreatedAfterThem)
{
    CPlaneTwoSimUnit *early = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    plane->SetSpeedMax(4.0f);
    plane->SetDepthValidMin(0.01f, true);
    CPlaneTwoSimUnit *late = plane->FindOrCreateUnit(MakeUnitUid(5, 5));
    EXPECT_EQ(early->speedMax, 10.0f);
    EXPECT_EQ(early->depthValidMin, 0.001f);
    EXPECT_EQ(late->speedMax, 4.0f);
    EXPECT_EQ(late->depthValidMin, 0.01f);
}

// A new block must fill its halo from existing neighbours and write its own edge into theirs, both
// at creation. The blocks are made in the order a, e, ne, which lets a corner value travel from a
// through e to ne.
TEST_F(PlaneInternalTest, NewBlockExchangesHalosWithItsNeighbours)
{
    struct Case
    {
        int mode;
        bool corners;
    };
    for (const Case c : {Case{2, false}, Case{6, true}})
    {
        SCOPED_TRACE(c.mode);
        SkCtrlHandle ctrl2 = SkCtrl_Create();
        auto *p = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl2));
        p->SetDxy(1.0, 1.0);
        p->SetEquationMode(c.mode);
        // Ground levels unique per block and element: 10000 * (block i) + 1000 * (block j) + k.
        p->SetGroundDataCallback(
            [](void *, double x0, double y0, SkPlaneGroundDataTable *t)
            {
                // The callback receives the position of element (0, 0), one cell before the
                // block's own cells. Block (1, 1) starts at 29, so (29 + 1) / 30 = 1 on both axes
                // and its base is 11000. The three blocks' ranges do not overlap, so a value tells
                // its block and element.
                const float base = 10000.0f * static_cast<float>((x0 + 1.0) / 30.0) +
                                   1000.0f * static_cast<float>((y0 + 1.0) / 30.0);
                for (int k = 0; k < 1024; ++k)
                    t->glev[k] = base + static_cast<float>(k);
                return true;
            });
        CPlaneTwoSimUnit *a = p->FindOrCreateUnit(MakeUnitUid(0, 0));
        CPlaneTwoSimUnit *e = p->FindOrCreateUnit(MakeUnitUid(1, 0));
        CPlaneTwoSimUnit *ne = p->FindOrCreateUnit(MakeUnitUid(1, 1));
        EXPECT_EQ(a->east, e);
        EXPECT_EQ(e->west, a);
        EXPECT_EQ(e->north, ne);
        // The links across corners exist in mode 6 only; in mode 2 they must stay null.
        EXPECT_EQ(a->northEast, c.corners ? ne : nullptr);
        EXPECT_EQ(ne->southWest, c.corners ? a : nullptr);
        for (int row = 1; row <= 30; ++row)
        {
            // The halo column 0 of the eastern block mirrors column 30 of the western one, its
            // last own column; in return column 31 of the western block mirrors column 1 of the
            // eastern one.
            EXPECT_EQ(e->glev[row * 32], a->glev[row * 32 + 30]);
            EXPECT_EQ(a->glev[row * 32 + 31], e->glev[row * 32 + 1]);
        }
        // Rows are exchanged over their full 32 elements, halo columns included, while columns
        // cover rows 1 to 30. That is how a corner can arrive by way of a row.
        for (int col = 0; col < 32; ++col)
        {
            // Row 30 of the southern block (960 = 30 * 32) goes to row 0 of the northern one, and
            // row 1 of the northern block goes to row 31 (992) of the southern one.
            EXPECT_EQ(ne->glev[col], e->glev[960 + col]);
            EXPECT_EQ(e->glev[992 + col], ne->glev[32 + col]);
        }
        // The corner reaches the diagonal block through the rows in either mode; the way back needs
        // the corner copy.
        EXPECT_EQ(ne->glev[0], a->glev[990]);
        // Without the corner copy the halo corner of a keeps its own ground value 1023; with it
        // the corner takes 11033 from ne, the value of its first own cell.
        EXPECT_EQ(a->glev[1023] == ne->glev[33], c.corners);
        SkCtrl_Destroy(ctrl2);
    }
}

// One paddy type present, index 1, with ratio 0.5 on every third element, and one drainage index
// in the whole block.
struct PaddyCallbacks
{
    static bool Exists(void *, double, double, std::uint8_t flags[8])
    {
        flags[1] = 1;
        flags[5] = 1; // no type 5 exists
        return true;
    }
    static bool Data(void *, double, double, SkPlanePaddyDamDataTable *t)
    {
        for (int k = 0; k < 1024; ++k)
        {
            t->paddyDamRatio[1][k] = (k % 3 == 0) ? 0.5f : 0.0f;
            // -1 means no drainage. Index 2 at element 100 (row 3, column 4, an own cell) must
            // lead to a single entry in the block's drain volumes.
            t->paddyDrainageIndex[k] = (k == 100) ? 2 : -1;
        }
        return true;
    }
};

// Rain and paddy data share one allocation of consecutive 1024-element arrays, sized by the types
// present in the block. The pointers into it are checked as offsets from precip.
TEST_F(PlaneInternalTest, RainAndPaddyStorageFollowsThePresentTypes)
{
    plane->EnablePrecip(true);
    // Types are numbered in the order they are added, so 0.05 belongs to type 0 and 0.07 to type
    // 1. Only type 1 is present in the block, so 0.05 must not appear.
    plane->AddPaddyDamType()->initialDepth = 0.05f;
    plane->AddPaddyDamType()->initialDepth = 0.07f;
    plane->SetPaddyDamExistsCallback(PaddyCallbacks::Exists);
    plane->SetPaddyDamDataCallback(PaddyCallbacks::Data);
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    ASSERT_NE(b->precip, nullptr);
    // One, although the callback set two flags: flag 5 refers to a type that was never added and
    // does not count.
    EXPECT_EQ(b->paddyTypeCount, 1);
    // The index array lies between float arrays and has four-byte elements too, so the layout can
    // be checked in steps of 1024 floats. The cast serves to compare addresses, not to read
    // values.
    EXPECT_EQ(reinterpret_cast<float *>(b->paddyDrainageIndex), b->precip + 1024);
    EXPECT_EQ(b->paddyDamDepth[0], nullptr);
    EXPECT_EQ(b->paddyDamDepth[1], b->precip + 2048);
    EXPECT_EQ(b->paddyDamRatio[1], b->precip + 3072);
    EXPECT_EQ(b->paddyRatioSum, b->precip + 4096);
    // The initial depth is set where the type has a ratio above zero; the other elements of the
    // own rows stay at 0.
    for (int c = 32; c < 992; ++c)
        ASSERT_EQ(b->paddyDamDepth[1][c], (c % 3 == 0) ? 0.07f : 0.0f) << c;
    ASSERT_NE(b->paddyDrainVolume, nullptr);
    // The map is keyed by drainage index: one entry for index 2 and none for -1.
    EXPECT_EQ(b->paddyDrainVolume->size(), 1u);
    EXPECT_EQ(b->paddyDrainVolume->count(2), 1u);

    // Without paddy types a rain block holds the rain alone; 36 mm/h is 1e-5 m/s in float.
    SkCtrlHandle ctrl2 = SkCtrl_Create();
    auto *p = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl2));
    p->SetDxy(10.0, 10.0);
    p->EnablePrecip(true);
    CPlaneTwoSimUnit *r = p->FindOrCreateUnit(MakeUnitUid(0, 0));
    EXPECT_EQ(r->paddyTypeCount, 0);
    EXPECT_EQ(r->paddyDrainageIndex, nullptr);
    p->SetPrecip(3, 3, 36.0f);
    EXPECT_EQ(r->precip[4 * 32 + 4], 1.0000001e-5f);
    EXPECT_TRUE(r->IsKept());
    SkCtrl_Destroy(ctrl2);
}

// The block is made while rain is off and so has no rain storage. SetPrecip must add it
// afterwards, aligned and zeroed: cell (1, 1), element 66, holds the rate and element 33 holds 0.
TEST_F(PlaneInternalTest, RainOnABlockWithoutRainStorageIsKept)
{
    plane->SetGroundLevel(0, 0, 1.0f);
    CPlaneTwoSimUnit *b = Block(0, 0);
    ASSERT_EQ(b->precip, nullptr);
    plane->SetPrecip(1, 1, 36.0f);
    ASSERT_NE(b->precip, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b->precip) % 32, 0u);
    EXPECT_EQ(b->precip[2 * 32 + 2], 1.0000001e-5f);
    EXPECT_EQ(b->precip[33], 0.0f);
}

// The rain of rows of cells in one call leaves the plane exactly as the calls cell by cell: the
// same blocks in the same order (made, touched, kept), the same rates, bit for bit, also when the
// same rows come again. A wide row makes enough blocks at once for the team to allocate them
// beforehand, and the rows again are stored by as many members as there are rows of blocks.
TEST_F(PlaneInternalTest, RainInRowsEqualsRainCellByCell)
{
    // The destructor puts the default probe back even when an ASSERT leaves the test early.
    // Without that, later tests would go on seeing an unlimited number of free processors.
    struct FreeProbe
    {
        static std::size_t all() { return SIZE_MAX; }
        ~FreeProbe() { platform::WorkerTeam::set_free_processor_probe(nullptr); }
    } restore;
    // Reports more free processors than any team needs, so that the load on the machine does not
    // decide whether the rows are stored by several members.
    platform::WorkerTeam::set_free_processor_probe(FreeProbe::all);
    // A ground with no valid cell west of i = -30, so that rows cross an Empty block as well.
    const auto ground = [](void *, double x, double, SkPlaneGroundDataTable *t)
    {
        // The whole block is decided by its origin x. Block column -1 starts at -31 * 10 = -310
        // and is closed entirely, column 0 starts at -10 and is open entirely.
        std::memset(t->validS, x < -300.0 ? 0 : 1, 1024);
        return true;
    };
    // The reference plane lives in a controller of its own. Both planes go through the same set-up
    // in the same order, since the order of their blocks is compared too.
    SkCtrlHandle otherCtrl = SkCtrl_Create();
    auto *cellByCell = FromHandle<CPlaneTwoSim>(SkPlane_Create(otherCtrl));
    for (CPlaneTwoSim *p : {plane, cellByCell})
    {
        p->SetDxy(10.0, 10.0);
        p->SetGroundDataCallback(ground);
        p->EnablePrecip(true);
        // A block that rests before the rain comes, and one made without rain storage.
        p->FindOrCreateUnit(MakeUnitUid(0, 0))->state = PlaneTwo::kResting;
        p->EnablePrecip(false);
        p->FindOrCreateUnit(MakeUnitUid(1, 1));
        // Rain is on again before the first hand-over, so new blocks get rain storage at once
        // while block (1, 1) has to receive it later.
        p->EnablePrecip(true);
    }
    // Rows across four blocks along i, on both sides of the block rows along j, one of a single
    // cell, one that starts where the previous ended in the list but on the next row, one across
    // 25 blocks, one of rain 0 only.
    std::vector<SkPlaneCellRun> runs = {{-45, -1, 85}, {-45, 0, 85},   {40, 0, 1}, {0, 29, 31},
                                        {31, 30, 29},  {-45, 45, 700}, {5, 61, 20}};
    // One rate per cell, the runs one after another in list order, as SetPrecipRuns reads them.
    std::vector<float> rates;
    for (const SkPlaneCellRun &run : runs)
    {
        // Mixes zero, positive and negative rates within one row: cell 0 gives 0.5, cell 3 gives
        // 0, cell 5 gives 0.5 + 1.85 - 40 = -37.65. The row with j = 61 gets zeros only.
        for (std::int32_t c = 0; c < run.count; ++c)
            rates.push_back(
                run.j == 61 ? 0.0f
                            : (c % 7 == 3 ? 0.0f : 0.5f + 0.37f * float(c) - (c % 11 == 5 ? 40.0f : 0.0f)));
    }
    // The same rows again and again, as in the rain's rise, with what may come between two
    // hand-overs: a block that rested, a block made elsewhere, other rows.
    enum Between
    {
        kNothing,
        kRest,
        kNewBlock,
        kOtherRows
    };
    // The order of the rounds matters, because both planes carry their state from one to the next.
    // The round with scale 0 stops the rain everywhere on rows that were rained on before.
    const struct
    {
        const char *name;
        bool uniform;
        float scale;
        Between between;
    } rounds[] = {
        {"a rate a cell", false, 1.0f, kNothing},
        {"one rate", true, 1.0f, kNothing},
        {"a rate a cell again", false, 2.0f, kNothing},
        {"after a block rested", true, 0.5f, kRest},
        {"after a block was made", false, 3.0f, kNewBlock},
        {"other rows", true, 2.0f, kOtherRows},
        {"the first rows again", true, 0.0f, kNothing},
        {"rates a cell, some rested", false, 0.25f, kRest},
    };
    for (const auto &round : rounds)
    {
        SCOPED_TRACE(round.name);
        // Shortens the last row from 20 to 10 cells so that the list of rows differs from the
        // round before, and the next round restores it. As it is the last row, the rates of the
        // rows before it keep their places.
        if (round.between == kOtherRows)
            runs.back().count = 10;
        else if (runs.back().count == 10)
            runs.back().count = 20;
        for (CPlaneTwoSim *p : {plane, cellByCell})
        {
            if (round.between == kRest)
            {
                // Puts a block to rest by hand with its count at 0. Rain that reaches it must
                // leave it in the same state by either way of handing over.
                CPlaneTwoSimUnit *b = p->FindUnit(MakeUnitUid(1, 0));
                ASSERT_NE(b, nullptr);
                b->state = PlaneTwo::kResting;
                b->keepAlive = 0;
            }
            // Block (7, 7) lies outside all the rows. It changes the plane's list of blocks
            // between two hand-overs of the same rows, so nothing remembered about that list may
            // be used unchecked.
            if (round.between == kNewBlock)
                p->FindOrCreateUnit(MakeUnitUid(7, 7));
        }
        std::vector<float> scaled(rates.size());
        for (std::size_t k = 0; k < rates.size(); ++k)
            scaled[k] = rates[k] * round.scale;
        const float one = 12.5f * round.scale;
        // A null pointer for the rates makes the single rate count for all cells; otherwise the
        // rates are read in order and the last argument is not the expected value.
        plane->SetPrecipRuns(runs, round.uniform ? nullptr : scaled.data(), one);
        std::size_t n = 0;
        for (const SkPlaneCellRun &run : runs)
        {
            for (std::int32_t c = 0; c < run.count; ++c, ++n)
                cellByCell->SetPrecip(run.i + c, run.j, round.uniform ? one : scaled[n]);
        }
        // Must hold before the loop, which uses one index for both lists. Comparing by index also
        // checks that the blocks were made in the same order.
        ASSERT_EQ(plane->Units().size(), cellByCell->Units().size());
        for (std::size_t b = 0; b < plane->Units().size(); ++b)
        {
            const CPlaneTwoSimUnit &x = *plane->Units()[b];
            const CPlaneTwoSimUnit &y = *cellByCell->Units()[b];
            SCOPED_TRACE("block " + std::to_string(x.UnitI()) + ", " + std::to_string(x.UnitJ()));
            EXPECT_EQ(x.UnitI(), y.UnitI());
            EXPECT_EQ(x.UnitJ(), y.UnitJ());
            EXPECT_EQ(x.flags, y.flags);
            EXPECT_EQ(x.state, y.state);
            EXPECT_EQ(x.keepAlive, y.keepAlive);
            ASSERT_EQ(x.precip == nullptr, y.precip == nullptr);
            if (x.precip)
            {
                // Compares bits rather than values, so a zero of the other sign counts as a
                // difference.
                EXPECT_EQ(std::memcmp(x.precip, y.precip, 1024 * sizeof(float)), 0);
            }
            // What the block's making derived from its ground, also for a block allocated ahead.
            EXPECT_EQ(std::memcmp(x.gn2U, y.gn2U, 1024 * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(x.gn2V, y.gn2V, 1024 * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(x.validU, y.validU, 1024), 0);
            EXPECT_EQ(std::memcmp(x.validV, y.validV, 1024), 0);
            EXPECT_EQ(std::memcmp(x.qaPlus, y.qaPlus, 1024 * sizeof(float)), 0);
        }
    }
    SkCtrl_Destroy(otherCtrl);
}

// A cell given twice in one hand-over keeps the later rate, as with the calls cell by cell, on
// any number of members. The rows, stored by the team, give their cells twice, the second time
// in the reverse order, so that the members storing the two givings meet in the middle and a
// member that came early would store the earlier rate last: every row of a column of 30 blocks,
// and one row 100 blocks long, then again block by block back along it.
TEST(PlaneRainHandOver, ACellGivenTwiceKeepsTheLaterRateOnAnyNumberOfMembers)
{
    struct FreeProbe
    {
        static std::size_t all() { return SIZE_MAX; }
        ~FreeProbe() { platform::WorkerTeam::set_free_processor_probe(nullptr); }
    } restore;
    platform::WorkerTeam::set_free_processor_probe(FreeProbe::all);
    // 900 rows of 30 cells fill a column of 30 blocks. They are given upwards and then downwards,
    // so the middle rows are given twice in close succession.
    std::vector<SkPlaneCellRun> column;
    for (std::int32_t j = 0; j < 900; ++j)
        column.push_back({0, j, 30});
    for (std::int32_t j = 899; j >= 0; --j)
        column.push_back({0, j, 30});
    // One run of 3000 cells crosses 100 blocks, then 100 runs of 30 cells go back over them from
    // the last block to the first.
    std::vector<SkPlaneCellRun> row = {{0, 0, 3000}};
    for (std::int32_t i = 2970; i >= 0; i -= 30)
        row.push_back({i, 0, 30});
    for (const std::vector<SkPlaneCellRun> *runs : {&column, &row})
    {
        // The column has 2 * 27000 cells and the long row 2 * 3000. Since both givings are equally
        // long, the first half of the rates belongs to the first giving.
        std::size_t cells = 0;
        for (const SkPlaneCellRun &run : *runs)
            cells += std::size_t(run.count);
        for (const int workers : {1, 2, 4, 8})
        {
            SCOPED_TRACE(std::string(runs == &row ? "one long row" : "a column of rows") + ", " +
                         std::to_string(workers) + " members");
            // Limits the threads until the end of this pass of the loop, so it covers the making
            // of the planes and all the hand-overs.
            const platform::ScopedThreadLimit limit(workers);
            SkCtrlHandle ctrl = SkCtrl_Create();
            auto *plane = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl));
            // One cell given the later rate by a call of its own: the value every cell must hold.
            auto *reference = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl));
            for (CPlaneTwoSim *p : {plane, reference})
            {
                p->SetDxy(10.0, 10.0);
                p->EnablePrecip(true);
            }
            std::vector<float> rates(cells);
            // Whether one member overtakes another depends on timing, so a single hand-over could
            // pass by luck; twenty repetitions make a wrong order likely to show.
            for (int round = 0; round < 20; ++round)
            {
                // The first giving of a cell 1 mm/h, the second 2 mm/h more each round.
                const auto half = std::ptrdiff_t(cells / 2);
                std::fill(rates.begin(), rates.begin() + half, 1.0f);
                // The later rate is 2 in round 0, 3 in round 1 and 21 in round 19. As it changes
                // each round, a rate left over from the round before is noticed as well as the
                // earlier rate of 1.
                std::fill(rates.begin() + half, rates.end(), 2.0f + float(round));
                plane->SetPrecipRuns(*runs, rates.data(), 0.0f);
                reference->SetPrecip(0, 0, 2.0f + float(round));
                const CellRef one = reference->FindCell(0, 0);
                // The expected value is read back from a plane rather than written as a number,
                // because the plane stores the rate converted from mm/h to m/s and the comparison
                // is exact.
                const float later = one.unit->precip[one.k];
                // Counts the wrong cells instead of stopping at the first, so that a failure tells
                // how far the earlier rate spread.
                std::size_t earlier = 0;
                for (const SkPlaneCellRun &run : *runs)
                {
                    for (std::int32_t c = 0; c < run.count; ++c)
                    {
                        const CellRef cell = plane->FindCell(run.i + c, run.j);
                        ASSERT_NE(cell.unit, nullptr);
                        earlier += cell.unit->precip[cell.k] != later ? 1 : 0;
                    }
                }
                ASSERT_EQ(earlier, 0u) << "cells left with the earlier rate in round " << round;
            }
            SkCtrl_Destroy(ctrl);
        }
    }
}

// ---- Cell edits ---------------------------------------------------------------------------

TEST_F(PlaneInternalTest, LateralFlowsSplitIntoInflowAndOutflow)
{
    // SetQaVar replaces the flow of a cell while AddQaVar adds to it. Inflow and outflow are held
    // in separate arrays, chosen by sign.
    plane->SetQaVar(3, 3, 1.0f);
    CPlaneTwoSimUnit *b = Block(0, 0);
    const int k = 4 * 32 + 4;
    plane->SetQaVar(3, 3, -2.0f);
    EXPECT_TRUE(plane->NegativeSourcesEnabled());
    // Zero must clear both arrays; otherwise a flow set by one of the two earlier calls would go
    // on acting.
    plane->SetQaVar(3, 3, 0.0f);
    EXPECT_EQ(b->qaPlus[k], 0.0f);
    EXPECT_EQ(b->qaMinus[k], 0.0f);
    // The two amounts are not netted to 2: the cell keeps an inflow of 3 and an outflow of -1.
    plane->AddQaVar(3, 3, 3.0f);
    plane->AddQaVar(3, 3, -1.0f);
    EXPECT_EQ(b->qaPlus[k], 3.0f);
    EXPECT_EQ(b->qaMinus[k], -1.0f);
    EXPECT_TRUE(b->IsKept());
    EXPECT_FALSE(b->Has(PlaneTwo::kRemovable));
}

// The switch goes on with the first sink and does not go off when the last one is removed, so the
// plane keeps the kernel that handles sinks. Removing a sink takes effect through its zero rate.
TEST_F(PlaneInternalTest, AreaSourcesTurnSinksOnButNeverOff)
{
    plane->Configurate();
    plane->AddQmEnv(0, 0, -1e-6f);
    EXPECT_TRUE(plane->NegativeSourcesEnabled());
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqContQaMinus);
    plane->AddQmEnv(5, 5, 0.0f); // a cell without a sink
    plane->AddQmEnv(6, 6, 2e-6f);
    EXPECT_TRUE(plane->NegativeSourcesEnabled());
    CPlaneTwoSimUnit *b = Block(0, 0);
    // The rate times dx and dy, in the order dx * rate * dy. The result is about -1e-4, and the
    // order matters because the floats are compared for equality.
    EXPECT_EQ(b->qmMinus[33], 10.0f * -1e-6f * 10.0f);
    EXPECT_EQ(b->qmPlus[7 * 32 + 7], 10.0f * 2e-6f * 10.0f);
    plane->SetQmEnv(0, 0, 0.0f);
    EXPECT_EQ(b->qmMinus[33], 0.0f);
    EXPECT_TRUE(plane->NegativeSourcesEnabled());
}

// In an open block these edits would mark it as kept or no longer removable. A block without any
// valid cell must stay Empty and removable, even though the edits themselves are accepted.
TEST_F(PlaneInternalTest, EditsLeaveTheFlagsOfAnEmptyBlockAlone)
{
    plane->SetGroundDataCallback(
        [](void *, double, double, SkPlaneGroundDataTable *t)
        {
            std::memset(t->validS, 0, 1024);
            return true;
        });
    plane->SetGroundLevel(0, 0, 1.0f);
    CPlaneTwoSimUnit *b = Block(0, 0);
    const std::uint8_t emptyRemovable = PlaneTwo::kEmpty | PlaneTwo::kRemovable;
    EXPECT_EQ(b->flags, emptyRemovable);
    plane->SetQaVar(1, 1, 2.0f);
    plane->SetQmEnv(1, 2, 1e-5f);
    plane->SetPrecip(1, 3, 10.0f);
    plane->ActivateCellU(1, 4, false);
    plane->AddCellQa(1, 5, 1.0f);
    EXPECT_EQ(b->flags, emptyRemovable);
    // Opening a cell makes the block computable again.
    EXPECT_TRUE(plane->ActivateCell(2, 2, true));
    // Opening one cell takes kEmpty away and nothing else; the block is still removable at this
    // point.
    EXPECT_EQ(b->flags, PlaneTwo::kRemovable);
    EXPECT_EQ(b->validS[3 * 32 + 3], 1);
}

// Callers may pass any nonzero value for true, here 2 and 255, but the masks must hold exactly 1.
// The three cells lie side by side, at elements 33, 34 and 35.
TEST_F(PlaneInternalTest, ActivationStoresZeroOrOne)
{
    EXPECT_TRUE(SkPlane_ActivateCell(handle, 0, 0, 2));
    EXPECT_TRUE(SkPlane_ActivateCellU(handle, 1, 0, 255));
    EXPECT_TRUE(SkPlane_ActivateCellV(handle, 2, 0, 0));
    CPlaneTwoSimUnit *b = Block(0, 0);
    EXPECT_EQ(b->validS[33], 1);
    EXPECT_EQ(b->validU[34], 1);
    EXPECT_EQ(b->validV[35], 0);
    EXPECT_FALSE(b->Has(PlaneTwo::kRemovable));
    EXPECT_TRUE(plane->CellsChanged());
}

TEST_F(PlaneInternalTest, CellReadsOfMissingBlocksGiveZeroAndCreateNothing)
{
    EXPECT_EQ(plane->GetCellDepth(0, 0), 0.0f);
    EXPECT_EQ(plane->GetCellU(0, 0), 0.0f);
    EXPECT_EQ(plane->GetCellV(0, 0), 0.0f);
    EXPECT_EQ(plane->GetCellStateFlag(0, 0), 0);
    // None of the four reads above may have made a block, or asking about a dry region would fill
    // the plane with blocks.
    EXPECT_EQ(plane->GetUnitNum(), 0);
    // Unlike the reads before, this pair does bring the block into being: the count goes from 0 to
    // 1.
    EXPECT_EQ(plane->GetCellValid(0, 0), 1);
    EXPECT_FALSE(plane->GetCellGroundFlag(0, 0));
    EXPECT_EQ(plane->GetUnitNum(), 1);
    plane->SetDepth(-1, -1, 0.5f);
    EXPECT_EQ(plane->GetCellDepth(-1, -1), 0.5f);
    // Cell -1 is the last of block -1: -1 + 30 + 1 = 30 on both axes, so the element is 30 * 32 +
    // 30 = 990.
    EXPECT_EQ(Block(-1, -1)->dep[990], 0.5f);
}

TEST_F(PlaneInternalTest, CellsFindTheirBlocksWhereverTheBlocksLie)
{
    // Blocks in every direction from the first, then five million blocks apart, so that the
    // blocks' box passes the slot grid's bound and the hash map serves alone; each cell keeps its
    // own value and the cells between stay without blocks.
    struct cell
    {
        std::int32_t i, j;
    };
    // No two cells share a block, so the number of blocks must equal the number of cells at the
    // end. The near cells come first and the far ones later, so the lookup has to change over with
    // blocks already in it.
    const cell cells[] = {{5, 5},
                          {-1, -1},
                          {29, 30},
                          {30, 29},
                          {-31, 400},
                          {900, -900},
                          {20000, 3},
                          {-20000, -20000},
                          {60000, 60000},
                          {150000000, 0},
                          {-150000000, 150000000},
                          {0, -150000000},
                          {31, 31}};
    // Multiples of 0.125 are exact in float, so the second loop reproduces the same sequence and
    // can compare for equality.
    float value = 0.125f;
    for (const cell &c : cells)
    {
        plane->SetDepth(c.i, c.j, value);
        value += 0.125f;
    }
    value = 0.125f;
    // Reads back only after all cells are written, so a block lost when the box of blocks grew
    // would show here.
    for (const cell &c : cells)
    {
        EXPECT_EQ(plane->GetCellDepth(c.i, c.j), value) << c.i << ", " << c.j;
        value += 0.125f;
    }
    EXPECT_EQ(plane->GetUnitNum(), static_cast<std::int32_t>(std::size(cells)));
    EXPECT_EQ(Block(2, 2), nullptr);
    EXPECT_EQ(Block(100, 100), nullptr);
    // Neighbours found while the blocks were made are linked both ways.
    ASSERT_NE(Block(1, 0), nullptr);
    EXPECT_EQ(Block(0, 0)->east, Block(1, 0));
    EXPECT_EQ(Block(1, 0)->west, Block(0, 0));
    EXPECT_EQ(Block(0, 0)->north, Block(0, 1));
}

// Block b is set to rest by hand and a to the removable state. Clearing must reach both whatever
// their state, and a new exchange must wake b with its full count of 5.
TEST_F(PlaneInternalTest, ConnectorExchangeTouchesItsBlockAndIsClearedEverywhere)
{
    plane->AddCellQa(0, 0, 0.5f);
    plane->AddCellQa(0, 0, 0.25f);
    plane->AddCellQa(40, 0, -1.0f);
    CPlaneTwoSimUnit *a = Block(0, 0);
    CPlaneTwoSimUnit *b = Block(1, 0);
    EXPECT_EQ(a->connQa[33], 0.75f);
    b->state = PlaneTwo::kResting;
    b->keepAlive = 2;
    a->state = PlaneTwo::kRemovableState;
    plane->ClearConnQa();
    EXPECT_EQ(a->connQa[33], 0.0f);
    for (int k = 0; k < 1024; ++k)
        ASSERT_EQ(b->connQa[k], 0.0f);
    plane->AddCellQa(40, 0, 1.0f);
    EXPECT_EQ(b->state, PlaneTwo::kComputing);
    EXPECT_EQ(b->keepAlive, 5);
}

// The rates run from 1 to 900 with no zero among them, so a cell that the clearing misses cannot
// pass unnoticed. The last one, cell (29, 29), is element 990 with 1 + 899 = 900.
TEST_F(PlaneInternalTest, ClearingZeroesEveryConnectorRateWhereverItFell)
{
    // Every own cell of one block, each with its own rate, and one corner cell of another.
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            plane->AddCellQa(i, j, 1.0f + float(j * 30 + i));
    // Cell (59, 29) is the north-east own corner of block (1, 0), element 990 there. It is the
    // sole rate in its block, so clearing may not depend on many cells being in use.
    plane->AddCellQa(59, 29, -2.0f);
    CPlaneTwoSimUnit *a = Block(0, 0);
    CPlaneTwoSimUnit *b = Block(1, 0);
    ASSERT_EQ(a->connQa[33], 1.0f);
    ASSERT_EQ(a->connQa[990], 900.0f);
    ASSERT_EQ(b->connQa[990], -2.0f);
    plane->ClearConnQa();
    for (int k = 0; k < 1024; ++k)
    {
        ASSERT_EQ(a->connQa[k], 0.0f) << k;
        ASSERT_EQ(b->connQa[k], 0.0f) << k;
    }
}

// Bits for the sides: 0x10 west, 0x01 east, 0x40 south, 0x04 north. A corner adds its own bit:
// 0x20 south-west, 0x80 south-east, 0x08 north-west, 0x02 north-east. Halo elements such as 32 and
// 63 give 0, although they lie in row 1.
TEST_F(PlaneInternalTest, EdgeCellsAreClassifiedByTheirSides)
{
    struct Case
    {
        int k;
        std::uint8_t flags;
    };
    constexpr Case kCases[] = {
        {33, 0x10 | 0x40 | 0x20},
        {62, 0x01 | 0x40 | 0x80},
        {961, 0x10 | 0x04 | 0x08},
        {990, 0x01 | 0x04 | 0x02},
        {40, 0x40},
        {65, 0x10},
        {94, 0x01},
        {970, 0x04},
        {100, 0},
        {0, 0},
        {31, 0},
        {1023, 0},
        {32, 0},
        {63, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(PlaneTwo::ClassifyUnitCell(c.k), c.flags) << c.k;
}

TEST_F(PlaneInternalTest, TouchingEdgeNeighboursTakesOneSideEachWayAndADiagonalInEightNeighbourModes)
{
    struct Case
    {
        int mode;
        int k;
        int blocks[3][2];
        int count;
    };
    // A corner cell touches the two side neighbours in mode 2, and the diagonal one as well in
    // modes 6 and 14. Element 40 lies in the south row alone and 100 is inside, touching none.
    const Case kCases[] = {
        {2, 33, {{-1, 0}, {0, -1}}, 2},
        {2, 990, {{1, 0}, {0, 1}}, 2},
        {6, 33, {{-1, 0}, {0, -1}, {-1, -1}}, 3},
        {14, 62, {{1, 0}, {0, -1}, {1, -1}}, 3},
        {6, 961, {{-1, 0}, {0, 1}, {-1, 1}}, 3},
        {6, 40, {{0, -1}}, 1},
        {6, 100, {}, 0},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " k " << c.k);
        SkCtrlHandle ctrl2 = SkCtrl_Create();
        auto *p = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl2));
        p->SetDxy(1.0, 1.0);
        p->SetEquationMode(c.mode);
        p->FindOrCreateUnit(MakeUnitUid(0, 0));
        p->TouchEdgeNeighbours(MakeUnitUid(0, 0), PlaneTwo::ClassifyUnitCell(c.k));
        // The exact count also shows that no further block was made, such as a diagonal one in
        // mode 2.
        EXPECT_EQ(p->GetUnitNum(), 1 + c.count);
        for (int n = 0; n < c.count; ++n)
        {
            CPlaneTwoSimUnit *x = p->FindUnit(MakeUnitUid(c.blocks[n][0], c.blocks[n][1]));
            ASSERT_NE(x, nullptr) << n;
            // A touched neighbour is no longer removable, so it does not vanish at the next
            // reviews for being dry.
            EXPECT_FALSE(x->Has(PlaneTwo::kRemovable));
        }
        SkCtrl_Destroy(ctrl2);
    }
}

// ---- Block review -------------------------------------------------------------------------

TEST_F(PlaneInternalTest, ReviewRestsDropsAndKeepsBlocksByWhatTheyHold)
{
    CPlaneTwoSimUnit *plain = plane->FindOrCreateUnit(MakeUnitUid(10, 10));
    plane->SetGroundLevel(0, 0, 1.0f); // configured: rests, never dropped
    plane->SetQaVar(100, 100, 1.0f);   // positive source: never rests
    plane->SetDepth(-100, -100, 0.3f); // water, but depNext decides
    CPlaneTwoSimUnit *configured = Block(0, 0);
    CPlaneTwoSimUnit *source = Block(3, 3);
    CPlaneTwoSimUnit *wet = Block(-4, -4);
    // The review looks at the depth the step has just computed, depNext. SetDepth above did not
    // fill it, so it is written by hand; without this line the block would count as dry.
    wet->depNext[500] = 0.3f;
    for (int round = 1; round <= 5; ++round)
    {
        SCOPED_TRACE(round);
        // Checked at the start of each round: the plain block outlives four reviews and goes in
        // the fifth, when its count has dropped from 5 to 0.
        ASSERT_EQ(plane->FindUnit(MakeUnitUid(10, 10)), plain);
        plane->ReviewRestUnits();
        plane->ReviewGrowUnits();
        plane->ReviewDropUnits();
        EXPECT_EQ(configured->state, PlaneTwo::kResting);
        // Counts 4, 3, 2, 1, 0 over the rounds. The block rests like the plain one but is not
        // removable, so it stays at 0.
        EXPECT_EQ(configured->keepAlive, 5 - round);
        EXPECT_EQ(source->state, PlaneTwo::kComputing);
        EXPECT_EQ(wet->state, PlaneTwo::kComputing);
    }
    EXPECT_EQ(plane->FindUnit(MakeUnitUid(10, 10)), nullptr);
    EXPECT_EQ(plane->GetUnitNum(), 3);
    plane->ReviewRestUnits();
    plane->ReviewDropUnits();
    EXPECT_EQ(Block(0, 0), configured);
    // Further reviews leave the count at 0 rather than taking it below.
    EXPECT_EQ(configured->keepAlive, 0);
}

// Growth looks at the outermost own cells and needs a depth strictly above the smallest wet depth.
// Of the three cells, the two above it reach three sides between them, so one block becomes four.
TEST_F(PlaneInternalTest, WaterAtAnEdgeGrowsTheBlockBeyondAndDroppingUnlinks)
{
    plane->SetGroundLevel(0, 0, 1.0f);
    CPlaneTwoSimUnit *b = Block(0, 0);
    b->depNext[5 * 32 + 30] = 0.0011f; // east column, above 0.001
    b->depNext[1 * 32 + 7] = 0.001f;   // south row, not above
    b->depNext[30 * 32 + 1] = 0.5f;    // the north-west corner: west and north
    plane->ReviewRestUnits();
    plane->ReviewGrowUnits();
    EXPECT_EQ(plane->GetUnitNum(), 4);
    EXPECT_NE(Block(1, 0), nullptr);
    EXPECT_NE(Block(-1, 0), nullptr);
    EXPECT_NE(Block(0, 1), nullptr);
    // The south cell holds exactly 0.001, which is not above the limit, so nothing grows there.
    EXPECT_EQ(Block(0, -1), nullptr);
    // In mode 2 a wet corner grows its two sides but not the diagonal block.
    EXPECT_EQ(Block(-1, 1), nullptr);
    EXPECT_EQ(b->east, Block(1, 0));

    // The grown blocks are unconfigured: dry, they go after five reviews and unlink themselves.
    std::memset(b->depNext, 0, 1024 * sizeof(float));
    for (int round = 0; round < 5; ++round)
    {
        plane->ReviewRestUnits();
        plane->ReviewGrowUnits();
        plane->ReviewDropUnits();
    }
    EXPECT_EQ(plane->GetUnitNum(), 1);
    // The dropped blocks have to clear the links that pointed at them, or b would keep pointers to
    // blocks that no longer exist.
    EXPECT_EQ(b->east, nullptr);
    EXPECT_EQ(b->west, nullptr);
    EXPECT_EQ(b->north, nullptr);
}

// ---- Time step ----------------------------------------------------------------------------

// The wave-speed limits worked out here in float, one operation at a time, in the formula's order.
void ReferenceLimits(float dx, float dy, float x, float &limit, float &doubling)
{
    // The division is done once and multiplied in later; dividing by x at the end could round
    // differently and fail the bitwise comparison.
    const float r = 1.0f / x;
    const float s = dx * dx + dy * dy;
    std::int32_t bits = 0;
    // Copies the bits of the float into an integer of the same size, which is well defined where a
    // pointer cast would not be.
    std::memcpy(&bits, &s, sizeof bits);
    // The known first estimate of 1 / sqrt(s): halving the bits halves the exponent, and the
    // subtraction turns its sign and corrects the offset.
    bits = 0x5F3759DF - (bits >> 1);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof y);
    // One Newton step, y * (1.5 - 0.5 * s * y * y), written as single operations so that each
    // intermediate result is rounded as expected.
    float t = s * 0.5f;
    t = t * y;
    t = t * y;
    t = 1.5f - t;
    t = t * y;
    // s times 1 / sqrt(s) is sqrt(s), the cell diagonal, without calling a square root.
    const float length = t * s;
    float c = dx * 0.9f;
    c = c * dy;
    c = c / length;
    c = c * r;
    // Kept as a square, so that no root is needed for comparing. For 10 m cells and 1 s the speed
    // is 90 / 14.14 = 6.36 and its square about 40.5.
    limit = c * c;
    // A sixteenth of the square is a quarter of the speed: 40.5 becomes about 2.53, or 1.59 m/s.
    doubling = limit * 0.0625f;
}

TEST_F(PlaneInternalTest, StepLimitsFollowTheFastInverseSquareRoot)
{
    struct Case
    {
        double dx, dy;
        float dt;
    };
    constexpr Case kCases[] = {
        {10, 10, 1.0f}, {10, 10, 0.25f}, {2.5, 4, 0.3f}, {50, 12.5, 2.0f}, {1, 1, 0.125f}};
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.dx << " x " << c.dy << " dt " << c.dt);
        SkCtrlHandle ctrl2 = SkCtrl_Create();
        auto *p = FromHandle<CPlaneTwoSim>(SkPlane_Create(ctrl2));
        p->SetDxy(c.dx, c.dy);
        p->SetDt(c.dt);
        CPlaneTwoSimUnit *fresh = p->FindOrCreateUnit(MakeUnitUid(0, 0));
        CPlaneTwoSimUnit *reset = p->FindOrCreateUnit(MakeUnitUid(1, 0));
        // Changing the step and changing it back makes SetDt work out the limits again in blocks
        // that exist. The result must have the same bits as the reference, so no error may build
        // up.
        p->SetDt(1.0f);
        p->SetDt(c.dt);
        float limit = 0.0f;
        float doubling = 0.0f;
        ReferenceLimits(static_cast<float>(c.dx), static_cast<float>(c.dy), c.dt, limit, doubling);
        for (const CPlaneTwoSimUnit *b : {fresh, reset})
        {
            EXPECT_EQ(std::memcmp(&b->cflLimitSq, &limit, sizeof limit), 0) << b->cflLimitSq << " " << limit;
            EXPECT_EQ(std::memcmp(&b->cflDoubleLimitSq, &doubling, sizeof doubling), 0);
            EXPECT_EQ(b->dt, c.dt);
            EXPECT_EQ(b->invDt, 1.0f / c.dt);
        }
        // Close to the exact (0.9 dx dy / diagonal / dt)^2.
        const double exact = std::pow(0.9 * c.dx * c.dy / std::hypot(c.dx, c.dy) / c.dt, 2);
        // The single Newton step leaves a relative error below 0.2 percent, about twice that after
        // squaring, which is well inside the 1 percent allowed.
        EXPECT_NEAR(limit / exact, 1.0, 1e-2);
        EXPECT_EQ(p->GetDt(), static_cast<double>(c.dt));
        SkCtrl_Destroy(ctrl2);
    }
    // The case of the still-lake check: dx = dy = 10 m and 1 s give about 40.5.
    float limit = 0.0f;
    float doubling = 0.0f;
    ReferenceLimits(10.0f, 10.0f, 1.0f, limit, doubling);
    EXPECT_NEAR(limit, 40.5f, 0.2f);
}

// The setting is not remembered by the plane: a call made before a block exists does not reach it,
// and neither does a block made later take it over. The second threshold is twice the first.
TEST_F(PlaneInternalTest, EmptyingCheckIsSetOnlyInBlocksThatExist)
{
    SkPlane_SetCflMinStepsToZero(handle, 100.0f);
    CPlaneTwoSimUnit *a = plane->FindOrCreateUnit(MakeUnitUid(0, 0));
    EXPECT_EQ(a->cflMinStepsToZero, -kFltMax);
    SkPlane_SetCflMinStepsToZero(handle, 100.0f);
    EXPECT_EQ(a->cflMinStepsToZero, 100.0f);
    EXPECT_EQ(a->cflMinStepsToZero2, 200.0f);
    CPlaneTwoSimUnit *b = plane->FindOrCreateUnit(MakeUnitUid(1, 0));
    EXPECT_EQ(b->cflMinStepsToZero, -kFltMax);
}

TEST_F(PlaneInternalTest, DefaultsOfANewPlane)
{
    EXPECT_EQ(plane->GetDt(), 1.0);
    EXPECT_EQ(plane->GetDtMax(), 1.0f);
    EXPECT_EQ(plane->GetDtMin(), 0.125f);
    EXPECT_EQ(plane->GetDtCap(), kFltMax);
    EXPECT_EQ(plane->GetSpeedMax(), 10.0f);
    EXPECT_EQ(plane->GetDepthValidMin(), 0.001f);
    EXPECT_TRUE(plane->IsMaskingOutputs());
    EXPECT_EQ(plane->GetGammaValidMin(), 0.1f);
    EXPECT_EQ(plane->GetCoefDragBuilding(), 0.383f);
    EXPECT_EQ(plane->GetEquationMode(), 2);
    // No kernels are chosen yet: the table equals an empty one until Configurate or a setter
    // selects them.
    EXPECT_EQ(plane->GetKernelTable(), PlaneTwo::PlaneKernelTable{});
    // The largest float written out as a double, so the stop time lies beyond any reachable time.
    EXPECT_EQ(plane->GetStopEqMotTime(), 3.4028234663852886e38);
    SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(handle, 3600.5);
    EXPECT_EQ(plane->GetStopEqMotTime(), 3600.5);
    EXPECT_EQ(plane->GetType(), 0x16);
    // The cell size of the fixture, in the mesh and as the floats new blocks take.
    EXPECT_EQ(plane->Mesh().GetDx(), 10.0);
    EXPECT_EQ(plane->Mesh().GetInvDy(), 0.1);
    EXPECT_EQ(plane->GetDxF(), 10.0f);
}

// ---- Kernel choice ------------------------------------------------------------------------

// The table of the kernel choice per equation mode.
struct ModeRow
{
    int mode;
    // The continuity kernel without and with negative sources, then the kernel of the active faces
    // and that of momentum.
    PlaneKernel continuity, continuityWithSinks, face, momentum;
    // Whether the halo exchange and the neighbour links include the diagonals in this mode.
    bool corners;
    bool sweptAway; // the swept-away index is computed in this mode
};

constexpr ModeRow kModeRows[] = {
    {0, PlaneKernel::CalcEqCont, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActive,
     PlaneKernel::CalcEqMot0, false, true},
    {1, PlaneKernel::CalcEqCont, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActive,
     PlaneKernel::CalcEqMot1, false, false},
    {2, PlaneKernel::CalcEqCont, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActive,
     PlaneKernel::CalcEqMot2, false, false},
    {6, PlaneKernel::CalcEqCont, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActiveAdv,
     PlaneKernel::CalcEqMot6, true, false},
    {14, PlaneKernel::CalcEqContGamma, PlaneKernel::CalcEqContGammaQaMinus,
     PlaneKernel::CalcFaceActiveAdvGamma, PlaneKernel::CalcEqMot14, true, true},
};

// Goes through all 16 combinations of the four switches for each mode and lane setting, with a
// fresh plane for each. The expected table is worked out from kModeRows and the rules below.
TEST_F(PlaneInternalTest, KernelTableFollowsModeSwitchesAndLanes)
{
    const bool eightOk = PlaneTwo::ProcessorRuns8Lanes();
    for (const char *lanes : {"1", "4", "8"})
    {
        LanesSetting setting(lanes);
        for (const ModeRow &row : kModeRows)
        {
            for (int bits = 0; bits < 16; ++bits)
            {
                const bool sinks = bits & 1;
                const bool rain = bits & 2;
                const bool paddy = bits & 4;
                const bool sweep = bits & 8;
                SCOPED_TRACE(::testing::Message()
                             << "lanes " << lanes << " mode " << row.mode << " sinks " << sinks << " rain "
                             << rain << " paddy " << paddy << " sweep " << sweep);
                SkCtrlHandle ctrl2 = SkCtrl_Create();
                SkPlaneHandle h = SkPlane_Create(ctrl2);
                auto *p = FromHandle<CPlaneTwoSim>(h);
                if (paddy)
                    p->AddPaddyDamType();
                p->SetSweptAwayIndexEnabled(sweep);
                SkPlane_EnableQaEnvMinus(h, sinks);
                SkPlane_EnablePrecip(h, rain);
                // Comes last, so that the selection sees all the switches set above.
                SkPlane_SetEquationMode(h, row.mode);

                const bool vector = row.mode >= 2;
                const bool eight = vector && eightOk && std::string(lanes) == "8";
                // A request for 8 lanes falls to 4 where the processor lacks them, and also in
                // modes 0 and 1, which have no 8-lane form.
                const int width = eight ? 8 : (std::string(lanes) == "1" ? 1 : 4);
                // From mode 2 on the stored mode carries the variant: 6 becomes 70 with eight
                // lanes and 38 otherwise, even when one lane is asked for. Modes 0 and 1 are
                // stored as given.
                EXPECT_EQ(p->GetEquationMode(), vector ? row.mode + (eight ? 64 : 32) : row.mode);

                const PlaneTwo::PlaneKernelTable &t = p->GetKernelTable();
                EXPECT_EQ(t.continuityKernel.kernel, sinks ? row.continuityWithSinks : row.continuity);
                EXPECT_EQ(t.continuityKernel.lanes, width);
                EXPECT_EQ(t.faceKernel.kernel, row.face);
                EXPECT_EQ(t.faceKernel.lanes, width);
                EXPECT_EQ(t.momentumKernel.kernel, row.momentum);
                EXPECT_EQ(t.momentumKernel.lanes, vector ? width : 1);
                EXPECT_EQ(t.checkKernel.kernel, PlaneKernel::CheckDt);
                EXPECT_EQ(t.checkKernel.lanes, width);
                EXPECT_EQ(t.sweptAwayKernel.kernel,
                          sweep && row.sweptAway ? PlaneKernel::CalcSweptAway : PlaneKernel::None);
                // The lane count of an absent kernel has no meaning and is not checked; the same
                // goes for the rain kernel below.
                if (t.sweptAwayKernel.kernel != PlaneKernel::None)
                {
                    EXPECT_EQ(t.sweptAwayKernel.lanes, width);
                }
                const PlaneKernel precip =
                    !rain ? PlaneKernel::None
                          : (paddy ? PlaneKernel::AddPrecipPaddy : PlaneKernel::AddPrecip);
                EXPECT_EQ(t.precipKernel.kernel, precip);
                if (rain)
                {
                    EXPECT_EQ(t.precipKernel.lanes, width);
                }
                const PlaneKernel halos[] = {PlaneKernel::HaloAfterContinuity, PlaneKernel::HaloAfterFaces,
                                             PlaneKernel::HaloAfterMomentum};
                const PlaneTwo::PlaneKernelEntry *entries[] = {&t.haloAfterContinuity, &t.haloAfterFaces,
                                                               &t.haloAfterMomentum};
                for (int n = 0; n < 3; ++n)
                {
                    EXPECT_EQ(entries[n]->kernel, halos[n]);
                    EXPECT_EQ(entries[n]->corners, row.corners);
                    EXPECT_NE(entries[n]->run, nullptr);
                }
                EXPECT_EQ(p->IsEightNeighbourMode(), row.corners);
                SkCtrl_Destroy(ctrl2);
            }
        }
    }
}

TEST_F(PlaneInternalTest, StoredModeCarriesTheInstructionSetVariant)
{
    {
        LanesSetting setting(nullptr);
        SkPlane_SetEquationMode(handle, 2);
        // Without a setting the processor decides: 2 + 64 = 66 with eight lanes, 2 + 32 = 34 with
        // four.
        EXPECT_EQ(plane->GetEquationMode(), PlaneTwo::ProcessorRuns8Lanes() ? 66 : 34);
    }
    {
        LanesSetting setting("4");
        SkPlane_SetEquationMode(handle, 2);
        EXPECT_EQ(plane->GetEquationMode(), 34);
        // A switch reselects with the stored mode, which stays put.
        SkPlane_EnablePrecip(handle, 1);
        EXPECT_EQ(plane->GetEquationMode(), 34);
        const PlaneTwo::PlaneKernelTable before = plane->GetKernelTable();
        // Mode 3 has no kernels. It is stored, but the table stays that of the last supported
        // mode.
        SkPlane_SetEquationMode(handle, 3);
        EXPECT_EQ(plane->GetEquationMode(), 3);
        EXPECT_EQ(plane->GetKernelTable(), before);
        // An unsupported mode stays stored through later switches too.
        SkPlane_EnableQaEnvMinus(handle, 1);
        EXPECT_EQ(plane->GetEquationMode(), 3);
        EXPECT_EQ(plane->GetKernelTable(), before);
    }
    {
        // A lane count that is not supported is treated as no setting: 14 + 64 = 78 or 14 + 32 =
        // 46, by the processor.
        LanesSetting setting("7");
        SkPlane_SetEquationMode(handle, 14);
        EXPECT_EQ(plane->GetEquationMode(), PlaneTwo::ProcessorRuns8Lanes() ? 78 : 46);
    }
    // An 8-lane mode handed back under a 4-lane setting is brought down to the 4-lane forms.
    EXPECT_EQ(PlaneTwo::StoredEquationMode(70, true, 4), 38);
    EXPECT_EQ(PlaneTwo::StoredEquationMode(70, false, 0), 38);
    EXPECT_EQ(PlaneTwo::StoredEquationMode(38, true, 0), 70);
    // Modes below 2 and unsupported ones pass through unchanged, even when eight lanes are
    // available.
    EXPECT_EQ(PlaneTwo::StoredEquationMode(1, true, 8), 1);
    EXPECT_EQ(PlaneTwo::StoredEquationMode(3, true, 8), 3);
}

// The threads a plane's passes start: one member for every four computing blocks (dry new
// blocks compute for their first steps), within the free processors and SKENGINE_PLANE_THREADS.
TEST(PlaneWorkers, APassTakesAMemberForEveryFourComputingBlocksWithinTheCap)
{
    // Removes a setting from the surrounding environment that would replace the four blocks per
    // member this test counts on.
    const EnvironmentSetting perThread("SKENGINE_PLANE_BLOCKS_PER_THREAD", nullptr);
    const std::size_t processors = platform::WorkerTeam::available_members();
    struct FreeProbe
    {
        static std::size_t all() { return SIZE_MAX; }
        static std::size_t two() { return 2; }
        ~FreeProbe() { platform::WorkerTeam::set_free_processor_probe(nullptr); }
    } restore;
    struct Case
    {
        std::int32_t side; // side x side blocks
        const char *cap;
        platform::WorkerTeam::FreeProcessorProbe probe;
        std::size_t members;
    };
    // The number of blocks divided by four, rounded down and at least one: 9 blocks give 2, 36
    // give 9. A cap of x or 0 is ignored, and the smaller of a valid cap and the free processors
    // wins.
    for (const Case c :
         {Case{1, nullptr, FreeProbe::all, 1}, Case{2, nullptr, FreeProbe::all, 1},
          Case{3, nullptr, FreeProbe::all, 2}, Case{4, nullptr, FreeProbe::all, 4},
          Case{6, nullptr, FreeProbe::all, 9}, Case{6, "3", FreeProbe::all, 3},
          Case{6, "1", FreeProbe::all, 1}, Case{6, "x", FreeProbe::all, 9}, Case{6, "0", FreeProbe::all, 9},
          Case{6, nullptr, FreeProbe::two, 2}, Case{6, "1", FreeProbe::two, 1}})
    {
        platform::WorkerTeam::set_free_processor_probe(c.probe);
        SCOPED_TRACE(testing::Message() << c.side << " x " << c.side << " blocks, cap "
                                        << (c.cap ? c.cap : "none") << ", free " << c.probe());
        const EnvironmentSetting cap("SKENGINE_PLANE_THREADS", c.cap);
        SkCtrlHandle ctrl = SkCtrl_Create();
        SkPlaneHandle handle = SkPlane_Create(ctrl);
        CPlaneTwoSim *plane = FromHandle<CPlaneTwoSim>(handle);
        plane->SetDxy(10.0, 10.0);
        plane->Configurate();
        // Cell (30 bi, 30 bj) is the first own cell of its block, so each call makes exactly one
        // block.
        for (std::int32_t bj = 0; bj < c.side; ++bj)
            for (std::int32_t bi = 0; bi < c.side; ++bi)
                SkPlane_SetGroundLevel(handle, bi * 30, bj * 30, 0.0f);
        // The team is formed while stepping, so a step has to run before the threads can be
        // counted.
        EXPECT_GE(SkCtrl_AdvanceTime(ctrl, 1.0), 1.0);
        // TeamThreads leaves out the calling thread, which works as a member too, hence the 1. On
        // a small machine the number of processors limits the result further.
        EXPECT_EQ(plane->TeamThreads() + 1, std::min(c.members, processors));
        SkCtrl_Destroy(ctrl);
    }
}

TEST_F(PlaneInternalTest, NegativeSourceSwitchReselectsOnlyOnChange)
{
    LanesSetting setting("4");
    plane->Configurate();
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqCont);
    SkPlane_EnableQaEnvMinus(handle, 1);
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqContQaMinus);
    // With the value unchanged the table is not touched, even after a change that needs it.
    SkPlane_SetEquationMode(handle, 3);
    SkPlane_EnableQaEnvMinus(handle, 1);
    EXPECT_EQ(plane->GetEquationMode(), 3);
    SkPlane_EnableQaEnvMinus(handle, 0);
    // Turning the switch off does select again, but the stored mode 3 has no kernels, so the table
    // with the sink kernel stays until a supported mode is set.
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqContQaMinus);
    SkPlane_SetEquationMode(handle, 0);
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneKernel::CalcEqCont);
}

// No step runs between the two calls, so the plane is still at time 0 and the second call must
// initialise again, even with the same target.
TEST_F(PlaneInternalTest, TargetTimeAtZeroInitialisesTheBoundaryConditionsEachTime)
{
    struct Counting : PlaneTwoBCond::CBCond
    {
        explicit Counting(int *n) : calls(n) {}
        int GetType() const override { return PlaneTwoBCond::kTypeFixedWaterLevel; }
        void InitialiseAtStart() override { ++*calls; }
        // Points to a counter in the test, because the plane takes ownership of the condition. The
        // counter goes out of scope before the plane is destroyed, so a destructor here must not
        // write to it.
        int *calls;
    };
    int calls = 0;
    plane->BConds().push_back(std::make_unique<Counting>(&calls));
    plane->SetTargetTime(5.0);
    plane->SetTargetTime(5.0);
    EXPECT_EQ(calls, 2);
}

} // namespace
