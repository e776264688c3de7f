// The plane kernels on single blocks made by the block code: hand-derived values of the scheme's
// formulas, the sink order, dry and skipped blocks, rain, non-finite states, the fast arithmetic
// against an independent scalar implementation, and bit-identical scalar, 4-lane and 8-lane forms.
#include "plane/plane_flow_kernels.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::FindCheckKernel;
using PlaneTwo::FindFlowKernel;
using PlaneTwo::PlaneKernel;

constexpr float kFltMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// In m/s2. Four times this value is the 39.2266 by which the time-step tests multiply a depth to
// get w = 4 g h.
constexpr float kG = 9.80665f;

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match an identical NaN, which float
// equality does not. The memcpy reads the pattern without breaking the aliasing rules.
std::uint32_t BitsOf(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

float FloatOf(std::uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// ---- An independent scalar implementation of the fast arithmetic -------------------------

// Truncation as the processor's conversion does it: INT_MIN for NaN and out of range.
std::int32_t RefTrunc(float f)
{
    // The condition is negated so that NaN, for which both comparisons are false, takes this
    // branch. -2147483904 is the next float below -2^31, so -2^31 itself still converts normally,
    // while 2^31 is already too large. The cast below would be undefined outside this range.
    if (!(f > -2147483904.0f && f < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

// Approximates sqrt(b) as b times an estimate of 1/sqrt(b). At b = 4 the first guess y is about
// 0.4831, one Newton step makes it 0.49915, and the result is 1.99661. At b = 0 the estimate is
// finite, so the product is exactly 0.
float RefLength(float b)
{
    // The shift works on the signed pattern, so a negative b keeps its sign bit. The 64-bit type
    // holds the difference below even when the shifted value is negative, where 32-bit signed
    // arithmetic would overflow; the cast then wraps it to 32 bits.
    const std::int64_t shifted = static_cast<std::int32_t>(BitsOf(b)) >> 1;
    const float y = FloatOf(static_cast<std::uint32_t>(0x5F3759DFLL - shifted));
    // The products are formed one by one in this order because float multiplication is not
    // associative: grouping them otherwise could change the last bit, and the kernels are compared
    // bit for bit.
    const float t = b * 0.5f;
    const float t2 = t * y;
    const float t3 = t2 * y;
    const float t4 = (1.5f - t3) * y;
    return t4 * b;
}

// Approximates x^(4/3) by treating the bit pattern as a scaled logarithm: subtract an offset,
// multiply by 4/3, add the offset back. For x = 1 the integer i is 486412 and the result is about
// 1.019, so errors of a few per cent are normal here.
float RefPow43(float x)
{
    // The subtraction is done unsigned so that it wraps, then read as signed: a pattern below the
    // offset, such as that of 0.5, gives a negative i and so a smaller result.
    const auto i = static_cast<std::int32_t>(static_cast<std::uint32_t>(BitsOf(x) - 1064866804u));
    const float f = static_cast<float>(i) * 1.3333334f + 1064866816.0f;
    // Very large x, such as 1e30, pushes f past 2^31. RefTrunc then returns INT_MIN, whose pattern
    // read as a float is -0.0, so the power collapses to zero instead of growing.
    return FloatOf(static_cast<std::uint32_t>(RefTrunc(f)));
}

// Approximates h^(-4/3) straight from the depth, with the slope of RefPow43 negated. Mode 1 uses
// this route, while the vector modes apply the positive power to 1/h.
float RefPowM43(float h)
{
    // The 1e-10 keeps a zero depth usable: it yields a finite value of about 2e13. The bare
    // pattern 0 would make f about 2.48e9, beyond the integer range, and the result would be -0.0.
    const auto i = static_cast<std::int32_t>(static_cast<std::uint32_t>(BitsOf(h + 1e-10f) - 1064866804u));
    const float f = 1064866816.0f - static_cast<float>(i) * 1.3333334f;
    return FloatOf(static_cast<std::uint32_t>(RefTrunc(f)));
}

// One Newton step on a true quotient: 2r - (x r) r. For x = 1 it gives exactly 1, which the
// momentum tests use when Z is 0. For x = 0 the quotient is infinite and x r is NaN, so the result
// is NaN.
float RefRcp(float x)
{
    const float r = 1.0f / x;
    const float xr = x * r;
    return (r + r) - xr * r;
}

bool Runs8Lanes()
{
    static const bool runs = PlaneTwo::ProcessorRuns8Lanes();
    return runs;
}

// The lane widths this processor runs; the 8-lane forms are skipped, with a message, without AVX2,
// and the 16-lane forms without AVX-512F.
std::vector<int> LaneWidths()
{
    static const bool runs16 = PlaneTwo::ProcessorRuns16Lanes();
    // The scalar width comes first in the returned lists, and PlaneLaneAgreement depends on that:
    // it takes the block of the first width as its reference.
    if (runs16)
        return {1, 4, 8, 16};
    if (Runs8Lanes())
    {
        static bool told16 = false;
        if (!told16)
            std::printf("[ NOTE     ] the processor lacks AVX-512F: the 16-lane forms are not checked\n");
        told16 = true;
        return {1, 4, 8};
    }
    // Nearly all tests call this function, so a static flag limits the message to one per process.
    static bool told = false;
    if (!told)
        std::printf("[ NOTE     ] the processor lacks AVX2: the 8-lane forms are not checked\n");
    told = true;
    return {1, 4};
}

// ---- Blocks ----------------------------------------------------------------------------------

struct UnitFree
{
    // The block comes from CPlaneTwoSimUnit::Allocate, so it has to go back through the matching
    // Free and not through delete, which unique_ptr would use by default.
    void operator()(CPlaneTwoSimUnit *u) const { CPlaneTwoSimUnit::Free(u); }
};
using UnitPtr = std::unique_ptr<CPlaneTwoSimUnit, UnitFree>;

// Makes an active block for the tests. Their expected values count on the state that Allocate
// leaves: depths and discharges at zero, cells and faces open, and gammaX and gammaY at 1 wherever
// a test sets nothing else.
UnitPtr NewUnit(float dt, float dx, float dy)
{
    UnitPtr unit(CPlaneTwoSimUnit::Allocate(nullptr, PlaneTwo::MakeUnitUid(0, 0), dt, dx, dy, true));
    // A depth must exceed this 1 mm to count as wet. The speed limit of 10 m/s lies far above the
    // speeds in the hand-derived cases, so tests of the limit lower it themselves.
    unit->depthValidMin = 0.001f;
    unit->speedMax = 10.0f;
    return unit;
}

// The arrays of a block as bytes, header left out.
std::vector<unsigned char> ArrayBytes(const CPlaneTwoSimUnit &unit)
{
    // The arrays follow the header in the same allocation, so one byte range covers them. The
    // comparison therefore takes in the halo elements and tells -0.0 from 0.0, but a change in the
    // header goes unnoticed.
    const auto *begin = reinterpret_cast<const unsigned char *>(&unit) + CPlaneTwoSimUnit::HeaderSize();
    return {begin, begin + (CPlaneTwoSimUnit::AllocationSize() - CPlaneTwoSimUnit::HeaderSize())};
}

// Fills the halo ring as well as the own cells. Tests that skip the continuity kernel need this,
// since the faces at the block's edge read halo values.
void FillAll(float *a, float value)
{
    for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
        a[k] = value;
}

void FillAll(std::uint8_t *a, std::uint8_t value)
{
    std::memset(a, value, PlaneTwo::kUnitElements);
}

void RunKernel(PlaneKernel kernel, int lanes, CPlaneTwoSimUnit &unit)
{
    const auto fn = FindFlowKernel(kernel, lanes);
    // ASSERT_NE returns from this helper, not from the test that called it. A missing kernel form
    // is reported as a failure, but the rest of that test still runs.
    ASSERT_NE(fn, nullptr);
    fn(unit);
}

// The result codes, as the tests below use them: 3 means the time step is too long, 0 means it
// passes without room for doubling, and 4 means it passes and may be doubled.
int Check(int lanes, CPlaneTwoSimUnit &unit)
{
    return FindCheckKernel(lanes)(unit);
}

// The vector momentum kernels with the face kernel of their mode.
struct VectorMode
{
    int mode;
    PlaneKernel face;
    PlaneKernel momentum;
};
constexpr VectorMode kVectorModes[] = {
    {2, PlaneKernel::CalcFaceActive, PlaneKernel::CalcEqMot2},
    {6, PlaneKernel::CalcFaceActiveAdv, PlaneKernel::CalcEqMot6},
    {14, PlaneKernel::CalcFaceActiveAdvGamma, PlaneKernel::CalcEqMot14},
};

// ---- Fast functions --------------------------------------------------------------------------

TEST(PlaneFastFunctions, LengthOfZeroAndFour)
{
    for (int lanes : LaneWidths())
    {
        // Sixteen values fill the widest vector once, and alternating 0 and 4 puts both inputs
        // into each vector of the 4, 8 and 16-lane forms.
        float in[16];
        for (int i = 0; i < 16; ++i)
            in[i] = i % 2 ? 4.0f : 0.0f;
        float out[16];
        PlaneTwo::ApplyFastFunction(PlaneTwo::FastFunction::Length, lanes, in, out, 16);
        for (int i = 0; i < 16; i += 2)
        {
            EXPECT_EQ(BitsOf(out[i]), BitsOf(0.0f)) << lanes;
            // Exact equality is meant here: 1.99661434 is what a single Newton step gives for
            // sqrt(4). A more accurate square root would fail, and so would a second step.
            EXPECT_EQ(out[i + 1], 1.99661434f) << lanes;
        }
    }
}

TEST(PlaneFastFunctions, EveryWidthGivesTheBitsOfTheScalarSteps)
{
    // Zero and denormals, the range of real depths and of 1/h + 1e-10, negative values, and
    // values whose conversion overflows to INT_MIN.
    std::vector<float> in = {0.0f,   -0.0f,   1e-45f,   1e-40f, 1.1754942e-38f, 1.17549435e-38f,
                             1e-10f, kFltMax, -kFltMax, kInf,   1e30f,          3e38f,
                             -1.0f,  -1e-20f, 1e20f,    5e37f};
    // Steps of 7 per cent cover 0.1 mm to 200 m in a little over 200 depths, spread evenly over
    // the orders of magnitude.
    for (float h = 1e-4f; h < 200.0f; h *= 1.07f)
    {
        in.push_back(h);
        // The vector momentum kernels hand this form, 1/h + 1e-10, to the 4/3 power, so the range
        // of reciprocals is tested along with the depths themselves.
        in.push_back(1.0f / h + 1e-10f);
    }
    // Padding makes the count a multiple of 16, so the input is a whole number of vectors at each
    // width.
    while (in.size() % 16 != 0)
        in.push_back(1.0f);
    const int n = static_cast<int>(in.size());
    struct Row
    {
        PlaneTwo::FastFunction function;
        float (*reference)(float);
        const char *name;
    };
    const Row rows[] = {
        {PlaneTwo::FastFunction::Length, RefLength, "FastLength"},
        {PlaneTwo::FastFunction::Pow43, RefPow43, "FastPow43"},
        {PlaneTwo::FastFunction::PowM43, RefPowM43, "FastPowM43"},
        {PlaneTwo::FastFunction::RcpNewton, RefRcp, "RcpNewton"},
    };
    bool overflowSeen = false;
    for (const Row &row : rows)
    {
        for (int lanes : LaneWidths())
        {
            std::vector<float> out(in.size());
            PlaneTwo::ApplyFastFunction(row.function, lanes, in.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float expected = row.reference(in[i]);
                // Bits are compared because some expected results are NaN, such as the reciprocal
                // of 0, and NaN is unequal to itself under float comparison.
                EXPECT_EQ(BitsOf(out[i]), BitsOf(expected))
                    << row.name << " lanes " << lanes << " x " << in[i];
                // The pattern 0x80000000 is the INT_MIN of an overflowed conversion. Noting it
                // here shows that the input list really reaches that case, as 1e30 does.
                if (row.function == PlaneTwo::FastFunction::Pow43 && BitsOf(expected) == 0x80000000u)
                    overflowSeen = true;
            }
        }
    }
    EXPECT_TRUE(overflowSeen);
    // The approximations are what they claim to be over the depths.
    for (float h : {0.01f, 0.1f, 1.0f, 3.0f})
    {
        // RefLength takes the square of the length, hence h * h. The relative tolerance of 0.2 per
        // cent just covers a single Newton step, whose error at 4 is already 0.17 per cent.
        EXPECT_NEAR(RefLength(h * h), h, 2e-3f * h);
        // (1/h)^(4/3) and h^(-4/3) are the same quantity reached by two routes. Both are held to 7
        // per cent, which is the accuracy the friction term gets from them.
        EXPECT_NEAR(RefPow43(1.0f / h + 1e-10f), std::pow(h, -4.0f / 3.0f),
                    0.07f * std::pow(h, -4.0f / 3.0f));
        EXPECT_NEAR(RefPowM43(h), std::pow(h, -4.0f / 3.0f), 0.07f * std::pow(h, -4.0f / 3.0f));
        EXPECT_NEAR(RefRcp(h), 1.0f / h, 1e-6f / h);
    }
}

// ---- Continuity ------------------------------------------------------------------------------

TEST(PlaneContinuity, SourcesOnlyRaiseTheDepth)
{
    for (int lanes : LaneWidths())
    {
        // No sink is set in this test, so the four continuity kernels must agree. The QaMinus
        // forms may add nothing of their own when the demands are zero, and neither may the
        // porosity of 1.
        for (PlaneKernel kernel : {PlaneKernel::CalcEqCont, PlaneKernel::CalcEqContQaMinus,
                                   PlaneKernel::CalcEqContGamma, PlaneKernel::CalcEqContGammaQaMinus})
        {
            auto unit = NewUnit(2.0f, 10.0f, 10.0f);
            FillAll(unit->dep, 0.2f);
            FillAll(unit->glev, 1.0f);
            // Row 5, column 7 of a block stored 32 elements to a row. Own cells have rows and
            // columns 1 to 30; the ring around them is the halo.
            const int k = 5 * 32 + 7;
            unit->qaPlus[k] = 0.01f;
            RunKernel(kernel, lanes, *unit);
            // w = (0 + 0) * dt + (0 + 0.01 + 0) * (dt / dx / dy) + 0.2 = 0.2002.
            const float c = 2.0f * 0.1f * 0.1f;
            // c is dt / dx / dy written with reciprocals, 2 * 0.1 * 0.1 = 0.02, so 0.01 m3/s adds
            // 0.0002 m. The exact comparison needs the same factors in the same order as the
            // kernel.
            const float expected = 0.01f * c + 0.2f;
            EXPECT_EQ(unit->depNext[k], expected);
            EXPECT_NEAR(unit->depNext[k], 0.2002f, 1e-7f);
            EXPECT_EQ(unit->wlev[k], expected + 1.0f);
            EXPECT_EQ(unit->depNext[k + 1], 0.2f);
            EXPECT_EQ(unit->wet[k], 1);
            // The maximum takes the depth at the start of the step, so it is 0.2 here although
            // depNext already holds 0.2002.
            EXPECT_EQ(unit->depthMax[k], 0.2f);
            // The halo columns get no depth: ground level and dry, whatever dep holds.
            for (int halo : {32, 63, 32 * 30, 32 * 30 + 31})
            {
                EXPECT_EQ(unit->depNext[halo], 0.0f);
                EXPECT_EQ(unit->wlev[halo], 1.0f);
                EXPECT_EQ(unit->wet[halo], 0);
            }
        }
    }
}

TEST(PlaneContinuity, FaceDischargesMoveWaterWithTheirPorosity)
{
    for (int lanes : LaneWidths())
    {
        for (bool gamma : {false, true})
        {
            auto unit = NewUnit(1.0f, 10.0f, 10.0f);
            // Face k lies on the low side of cell k, so face k brings water in when its discharge
            // is positive, while faces k + 1 and k + 32 take water out. A negative discharge
            // reverses this.
            const int k = 10 * 32 + 10;
            unit->dep[k] = 0.5f;
            unit->fluxM[k] = 0.2f;       // in from -x
            unit->fluxM[k + 1] = 0.1f;   // out to +x
            unit->fluxN[k + 32] = -0.3f; // in from +y
            unit->gammaX[k] = 0.5f;
            unit->gammaY[k + 32] = 0.25f;
            RunKernel(gamma ? PlaneKernel::CalcEqContGamma : PlaneKernel::CalcEqCont, lanes, *unit);
            const float m0 = gamma ? 0.5f * 0.2f : 0.2f;
            const float n1 = gamma ? 0.25f * -0.3f : -0.3f;
            // Without porosity this is (0.2 - 0.1) * 0.1 + 0.3 * 0.1 + 0.5 = 0.54. With it, the x
            // discharges cancel at 0.1 each and the y face brings 0.075, giving 0.5075. gammaX[k +
            // 1] is left at 1.
            const float expected = ((m0 - 0.1f) * 0.1f + (0.0f - n1) * 0.1f) * 1.0f + 0.0f * 0.01f + 0.5f;
            EXPECT_EQ(unit->depNext[k], expected) << gamma;
        }
    }
}

TEST(PlaneContinuity, SinksTakeLossCapacityThenSourcesThenExtraction)
{
    struct Case
    {
        // dep and lossCapacity are depths in metres, while the three demands are discharges in
        // m3/s and negative by convention.
        float dep, lossCapacity, qaMinus, qmMinus, drainQ;
        bool emptied;
    };
    // dx = dy = 10 m, dt = 1 s: c = 0.01, so a sink of q m3/s asks for 0.01 q m.
    constexpr Case cases[] = {
        {0.1f, 0.03f, -1.5f, -0.5f, -10.0f, true}, // all three take, the extraction only what is left
        {0.1f, 0.5f, -1.0f, -1.0f, -1.0f, true},   // the ground takes everything
        {0.1f, 0.0f, -20.0f, 0.0f, -1.0f, true},   // the negative sources take everything
        {0.1f, 0.01f, -1.0f, 0.0f, -1.0f, false},  // water is left over
        {0.0f, 0.01f, -1.0f, 0.0f, -1.0f, true},   // nothing to take: every demand is dropped
    };
    for (int lanes : LaneWidths())
    {
        for (bool gamma : {false, true})
        {
            for (const Case &cs : cases)
            {
                auto unit = NewUnit(1.0f, 10.0f, 10.0f);
                const int k = 3 * 32 + 4;
                unit->dep[k] = cs.dep;
                unit->lossCapacity[k] = cs.lossCapacity;
                unit->qaMinus[k] = cs.qaMinus;
                unit->qmMinus[k] = cs.qmMinus;
                unit->drainQ[k] = cs.drainQ;
                RunKernel(gamma ? PlaneKernel::CalcEqContGammaQaMinus : PlaneKernel::CalcEqContQaMinus, lanes,
                          *unit);

                const float c = 1.0f * 0.1f * 0.1f;
                float w = cs.dep;
                // The w > 0 guard stands before each sink. On a dry cell nothing is absorbed, so
                // the ground keeps its capacity of 0.01 in the last case instead of losing it to
                // water that was not there.
                const float absorbed = w > 0 ? std::min(w, cs.lossCapacity) : 0.0f;
                w -= absorbed;
                // Multiplying by -c turns the negative discharges into a positive depth, and the
                // minimum with w stops a sink from taking more than is left. Each sink sees only
                // the water the one before it has left, so swapping them would change who gets it.
                const float out = w > 0 ? std::min(w, (cs.qmMinus + cs.qaMinus) * -c) : 0.0f;
                w -= out;
                const float drained = w > 0 ? std::min(w, cs.drainQ * -c) : 0.0f;
                w -= drained;
                EXPECT_EQ(unit->depNext[k], w);
                EXPECT_EQ(unit->lossCapacity[k], cs.lossCapacity - absorbed);
                // The extracted volume is reported in m3 as a negative number: the depth actually
                // drained times the cell area of 100 m2, not the volume demanded.
                EXPECT_EQ(unit->drainVolStep[k], -drained * 10.0f * 10.0f);
                // A sink that takes min(w, demand) = w leaves w - w, which is exactly +0.0, so the
                // bits can be checked. In the fourth case each sink takes 0.01 m and 0.07 m stays.
                if (cs.emptied)
                    EXPECT_EQ(BitsOf(unit->depNext[k]), BitsOf(0.0f));
                else
                    EXPECT_GT(unit->depNext[k], 0.0f);
            }
        }
    }
    // The first case by hand: 0.03 into the ground, 0.02 to the sources, 0.05 extracted (-5 m3).
    auto unit = NewUnit(1.0f, 10.0f, 10.0f);
    // Element 40 is row 1, column 8, an own cell. The extraction asks for 0.1 m but finds 0.05 m.
    unit->dep[40] = 0.1f;
    unit->lossCapacity[40] = 0.03f;
    unit->qaMinus[40] = -1.5f;
    unit->qmMinus[40] = -0.5f;
    unit->drainQ[40] = -10.0f;
    RunKernel(PlaneKernel::CalcEqContQaMinus, 4, *unit);
    EXPECT_EQ(unit->depNext[40], 0.0f);
    EXPECT_EQ(unit->lossCapacity[40], 0.0f);
    EXPECT_NEAR(unit->drainVolStep[40], -5.0f, 1e-5f);
}

TEST(PlaneContinuity, OutflowWithoutSinksCanDriveTheDepthBelowZero)
{
    for (int lanes : LaneWidths())
    {
        auto unit = NewUnit(1.0f, 10.0f, 10.0f);
        FillAll(unit->glev, 2.0f);
        const int k = 8 * 32 + 9;
        unit->dep[k] = 0.01f;
        // The discharge asks for 0.02 m of a cell that holds 0.01 m. connQa is not capped by the
        // available water as the sinks are, so the new depth is -0.01 m.
        unit->connQa[k] = -2.0f;
        RunKernel(PlaneKernel::CalcEqCont, lanes, *unit);
        EXPECT_EQ(unit->depNext[k], -2.0f * (1.0f * 0.1f * 0.1f) + 0.01f);
        // A negative depth must not pull the water surface below the ground: the level stays at
        // glev and the cell counts as dry, while depNext keeps the negative value.
        EXPECT_EQ(unit->wlev[k], 2.0f);
        EXPECT_EQ(unit->wet[k], 0);
    }
}

// ---- Time-step check -------------------------------------------------------------------------

// A lake at rest of the given depth over the whole block, with its faces active.
void StillLake(CPlaneTwoSimUnit &unit, float depth, int lanes)
{
    // Depth and wet flags are set directly, halo included, in place of a continuity step. The face
    // kernel must follow, because the check looks at speeds on active faces and reads activeU and
    // activeV for that.
    FillAll(unit.depNext, depth);
    FillAll(unit.wet, 1);
    RunKernel(PlaneKernel::CalcFaceActive, lanes, unit);
}

TEST(PlaneCheckDt, StillLakeJustBelowAndAboveTheLimit)
{
    for (int lanes : LaneWidths())
    {
        auto unit = NewUnit(1.0f, 10.0f, 10.0f);
        // w = 4 g h; the limit is about 40.5 for 10 m cells and a 1 s step.
        EXPECT_NEAR(unit->cflLimitSq, 0.9f * 0.9f * 100.0f * 100.0f / 200.0f, 0.05f);
        // The quotient, about 1.0325 m, is rounded and may fall on either side of the limit. The
        // two loops walk one float at a time to the last depth that passes and the first that
        // fails, so the comparison is tested at full float resolution.
        float below = unit->cflLimitSq / 39.2266f;
        while (39.2266f * below > unit->cflLimitSq)
            below = std::nextafter(below, 0.0f);
        float above = below;
        while (!(39.2266f * above > unit->cflLimitSq))
            above = std::nextafter(above, kFltMax);
        StillLake(*unit, below, lanes);
        EXPECT_EQ(Check(lanes, *unit), 0) << lanes;
        StillLake(*unit, above, lanes);
        EXPECT_EQ(Check(lanes, *unit), 3) << lanes;
        // The examples of 1 m (w = 39.2266, passes without doubling) and 1.1 m (fails).
        StillLake(*unit, 1.0f, lanes);
        EXPECT_EQ(Check(lanes, *unit), 0);
        StillLake(*unit, 1.1f, lanes);
        EXPECT_EQ(Check(lanes, *unit), 3);
    }
}

TEST(PlaneCheckDt, MovingWaterAddsItsSpeedOnActiveFacesOnly)
{
    for (int lanes : LaneWidths())
    {
        auto unit = NewUnit(1.0f, 10.0f, 10.0f);
        // sqrt(g h) is about 2.214 m/s, so w = (2 * 2.214)^2 = 19.6, below the limit of 40.5.
        StillLake(*unit, 0.5f, lanes); // 4gh = 19.6: passes
        const int k = 12 * 32 + 12;
        // (|V| + 2 sqrt(gh))^2 > 40.5 once |V| > 6.36 - 4.43.
        unit->uNext[k] = 2.5f;
        EXPECT_EQ(Check(lanes, *unit), 3);
        // With the face inactive its speed no longer counts and the step passes. The answer is 0
        // and not 4 because the depth's own 19.6 is already too much for doubling.
        unit->activeU[k] = 0;
        EXPECT_EQ(Check(lanes, *unit), 0);
    }
}

TEST(PlaneCheckDt, DrainingCellAroundTheStepsToEmpty)
{
    for (int lanes : LaneWidths())
    {
        // 100 m cells keep 4gh of a 0.5 m cell under the doubling limit (about 253).
        auto unit = NewUnit(1.0f, 100.0f, 100.0f);
        const int k = 20 * 32 + 20;
        unit->depNext[k] = 0.5f;
        unit->wet[k] = 1;
        unit->connQa[k] = -10.0f; // -0.001 m/s over the cell
        // The rate and the number of steps are computed in floats as the kernel does it, since the
        // cases below place the threshold one float above or below this result.
        const float r = unit->invDx * unit->invDy * -10.0f;
        const float steps = -(0.5f / (r * 1.0f));
        EXPECT_NEAR(steps, 500.0f, 0.01f);
        struct Case
        {
            float minSteps;
            int expected;
        };
        // The cell empties in about 500 steps. A required minimum just over 500 fails and 500
        // itself passes. Doubling needs strictly more than twice the minimum, so 250 still gives 0
        // and the next float below 250 gives 4.
        const Case cases[] = {
            {std::nextafter(steps, kFltMax), 3}, // just too few steps
            {steps, 0},                          // exactly enough, no doubling margin
            {steps * 0.5f, 0},                   // the doubling margin exactly
            {std::nextafter(steps * 0.5f, 0.0f), 4},
            {100.0f, 4},
            {PlaneTwo::kCflCheckOff, 4},
        };
        for (const Case &cs : cases)
        {
            unit->cflMinStepsToZero = cs.minSteps;
            // The doubled minimum is a separate field that the check uses for its answer on
            // doubling, so code that sets one must set the other.
            unit->cflMinStepsToZero2 = cs.minSteps + cs.minSteps;
            EXPECT_EQ(Check(lanes, *unit), cs.expected) << lanes << " " << cs.minSteps;
        }
        // A rate above -1e-6 counts as no draining.
        unit->cflMinStepsToZero = 1e37f;
        unit->cflMinStepsToZero2 = 2e37f;
        // Over 1e4 m2 this is a rate of -0.9e-6 m/s, which would empty the cell in some 556,000
        // steps. That is far short of the required 1e37, so the result 4 shows that the rate
        // threshold, not the step count, decides.
        unit->connQa[k] = -0.9e-6f * 1e4f;
        EXPECT_EQ(Check(lanes, *unit), 4);
    }
}

TEST(PlaneCheckDt, NonFiniteStateFails)
{
    struct Case
    {
        int k;
        float depth, uNext;
        bool activeFace;
        int expected;
    };
    const int inner = 15 * 32 + 15;
    // Elements 32 and 991 are halo cells (row 1, column 0 and row 30, column 31), so a bad depth
    // in the halo fails too. A NaN speed on an inactive face is ignored, and the final case shows
    // that the same block with finite values gives 4.
    const Case cases[] = {
        {inner, kNaN, 0.0f, true, 3}, {inner, kInf, 0.0f, true, 3},  {inner, -kInf, 0.0f, true, 3},
        {32, kNaN, 0.0f, false, 3},   {991, kInf, 0.0f, false, 3},   {inner, 0.0f, kNaN, true, 3},
        {inner, 0.0f, kInf, true, 3}, {inner, 0.0f, -kInf, true, 3}, {inner, 0.0f, kNaN, false, 4},
        {inner, 0.0f, 0.0f, true, 4},
    };
    for (int lanes : LaneWidths())
    {
        for (const Case &cs : cases)
        {
            auto unit = NewUnit(1.0f, 10.0f, 10.0f);
            unit->depNext[cs.k] = cs.depth; // a dry cell: wet stays 0
            unit->uNext[cs.k] = cs.uNext;
            unit->activeU[cs.k] = cs.activeFace ? 1 : 0;
            EXPECT_EQ(Check(lanes, *unit), cs.expected)
                << lanes << " k " << cs.k << " h " << cs.depth << " u " << cs.uNext;
        }
    }
}

// ---- Dry, resting and Empty blocks; rain -----------------------------------------------------

TEST(PlaneKernels, DryBlockHasNoFlowAndAllowsDoubling)
{
    for (int lanes : LaneWidths())
    {
        for (const VectorMode &vm : kVectorModes)
        {
            // -1 runs the vector momentum kernel of the mode; 0 and 1 put the scalar kernels in
            // its place after the same face kernel.
            for (int scalarMode : {-1, 0, 1})
            {
                auto unit = NewUnit(1.0f, 10.0f, 10.0f);
                // The outputs start at 7 so that the zeros expected below prove that the momentum
                // kernel wrote them. A kernel that passes over dry faces must still clear their
                // results.
                for (float *a : {unit->fluxMNext, unit->fluxNNext, unit->uNext, unit->vNext})
                    FillAll(a, 7.0f);
                RunKernel(vm.mode == 14 ? PlaneKernel::CalcEqContGamma : PlaneKernel::CalcEqCont, lanes,
                          *unit);
                RunKernel(vm.face, lanes, *unit);
                if (scalarMode < 0)
                    RunKernel(vm.momentum, lanes, *unit);
                else
                    RunKernel(scalarMode == 0 ? PlaneKernel::CalcEqMot0 : PlaneKernel::CalcEqMot1, 1, *unit);
                // This range holds the halo columns of the own rows as well, so the kernels have
                // to write zeros there too.
                for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
                {
                    ASSERT_EQ(unit->activeU[k] | unit->activeV[k], 0);
                    for (const float *a : {unit->fluxMNext, unit->fluxNNext, unit->uNext, unit->vNext})
                        ASSERT_EQ(a[k], 0.0f) << k;
                }
                EXPECT_EQ(Check(lanes, *unit), 4);
            }
        }
    }
}

TEST(PlaneKernels, RestingAndEmptyBlocksAreLeftUntouched)
{
    // AddPrecip is missing from this list because rain falls in every state, as the next test
    // checks. CalcEqMot0 and CalcEqMot1 run after the loop, with one lane.
    const PlaneKernel kernels[] = {PlaneKernel::CalcEqCont,
                                   PlaneKernel::CalcEqContQaMinus,
                                   PlaneKernel::CalcEqContGamma,
                                   PlaneKernel::CalcEqContGammaQaMinus,
                                   PlaneKernel::CalcFaceActive,
                                   PlaneKernel::CalcFaceActiveAdv,
                                   PlaneKernel::CalcFaceActiveAdvGamma,
                                   PlaneKernel::CalcEqMot2,
                                   PlaneKernel::CalcEqMot6,
                                   PlaneKernel::CalcEqMot14};
    for (int variant = 0; variant < 3; ++variant)
    {
        auto unit = NewUnit(1.0f, 10.0f, 10.0f);
        // These values would change an active block: connQa alone would raise the depth. Unchanged
        // bytes therefore mean that the kernels returned early, not that there was nothing to do.
        FillAll(unit->dep, 0.7f);
        FillAll(unit->wlev, 0.7f);
        FillAll(unit->wet, 1);
        FillAll(unit->fluxM, 0.1f);
        FillAll(unit->u, 0.2f);
        FillAll(unit->connQa, 1.0f);
        if (variant == 0)
            unit->state = PlaneTwo::kResting;
        else if (variant == 1)
            unit->state = PlaneTwo::kRemovableState;
        else
            unit->flags |= PlaneTwo::kEmpty;
        const auto before = ArrayBytes(*unit);
        for (int lanes : LaneWidths())
        {
            for (PlaneKernel kernel : kernels)
                RunKernel(kernel, lanes, *unit);
            // A skipped block answers 0, whereas the dry but active block of the previous test
            // answers 4.
            EXPECT_EQ(Check(lanes, *unit), 0);
        }
        RunKernel(PlaneKernel::CalcEqMot0, 1, *unit);
        RunKernel(PlaneKernel::CalcEqMot1, 1, *unit);
        EXPECT_TRUE(ArrayBytes(*unit) == before) << variant;
    }
}

TEST(PlaneKernels, RainFallsOnValidOwnCellsInEveryState)
{
    for (int lanes : LaneWidths())
    {
        for (int variant = 0; variant < 4; ++variant)
        {
            auto unit = NewUnit(1.0f, 10.0f, 10.0f);
            // The rain storage is not part of the plain allocation, so it must be made before
            // precip is filled. The block without it at the end of this test shows that AddPrecip
            // then does nothing.
            unit->AllocatePlainRain();
            FillAll(unit->precip, 1.0000001e-5f);
            FillAll(unit->depNext, 0.3f);
            const int closed = 9 * 32 + 9;
            unit->validS[closed] = 0;
            unit->state = variant == 1 ? PlaneTwo::kResting : (variant == 2 ? PlaneTwo::kRemovableState : 0);
            if (variant == 3)
                unit->flags |= PlaneTwo::kEmpty;
            RunKernel(PlaneKernel::AddPrecip, lanes, *unit);
            // A call adds 16 times precip to depNext, so 0.3 becomes about 0.30016. Adding the
            // product once, rather than precip sixteen times, settles the rounding that the exact
            // comparison below expects.
            const float wetted = 0.3f + 16.0f * 1.0000001e-5f;
            // The tolerance is about one float step near 0.3, so the rise must have survived the
            // addition.
            EXPECT_NEAR(wetted - 0.3f, 1.6e-4f, 3e-8f);
            for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
            {
                // Halo cells and the closed cell keep 0.3. Their precip is filled like the rest,
                // so it is the mask that holds the rain back and not a zero rate.
                const bool own = unit->interior[k] && k != closed;
                ASSERT_EQ(unit->depNext[k], own ? wetted : 0.3f) << k;
            }
        }
        // A block without rain storage is left alone.
        auto dry = NewUnit(1.0f, 10.0f, 10.0f);
        const auto before = ArrayBytes(*dry);
        RunKernel(PlaneKernel::AddPrecip, lanes, *dry);
        EXPECT_TRUE(ArrayBytes(*dry) == before);
    }
}

// ---- Momentum --------------------------------------------------------------------------------

// Two cells either side of the x face k = row 10, column 10, over flat ground at 0 m, every cell
// wet at level 1.0 m unless changed, no friction, dx = 10 m, dt = 1 s.
constexpr int kFace = 10 * 32 + 10;

UnitPtr FaceUnit()
{
    // Levels and depths are set by hand, so the momentum tests need no continuity step. Friction
    // is cleared, which makes Z = 0 and leaves the pressure term alone unless a test adds more.
    auto unit = NewUnit(1.0f, 10.0f, 10.0f);
    FillAll(unit->wlev, 1.0f);
    FillAll(unit->depNext, 1.0f);
    FillAll(unit->wet, 1);
    FillAll(unit->gn2U, 0.0f);
    FillAll(unit->gn2V, 0.0f);
    return unit;
}

TEST(PlaneMomentum, LakeAtRestStaysAtRestOverUnevenGround)
{
    for (int lanes : LaneWidths())
    {
        for (int mode : {0, 1, 2, 6, 14})
        {
            auto unit = NewUnit(1.0f, 10.0f, 10.0f);
            // The fixed seed gives the same ground for each mode and width, so a failure can be
            // repeated.
            std::mt19937 rng(7);
            // Ground on a 1/1024 m grid keeps 2 - z and (2 - z) + z exact; some of it stands above
            // the lake.
            std::uniform_int_distribution<int> ground(0, 2560);
            for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
            {
                unit->glev[k] = static_cast<float>(ground(rng)) / 1024.0f;
                unit->dep[k] = std::max(2.0f - unit->glev[k], 0.0f);
                unit->buildingRatio[k] = 0.0f;
                unit->dragU[k] = 0.1f;
                unit->dragV[k] = 0.1f;
            }
            // Continuity on the own cells, then the lake's halo as a neighbour would leave it.
            RunKernel(mode == 14 ? PlaneKernel::CalcEqContGamma : PlaneKernel::CalcEqCont, lanes, *unit);
            for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
            {
                if (unit->interior[k])
                    continue;
                // Continuity leaves the halo columns at depth 0 and ground level. Left that way,
                // the lake's edge would look like a drop and the faces there would start to flow.
                unit->depNext[k] = unit->dep[k];
                unit->wlev[k] = unit->dep[k] > 0 ? 2.0f : unit->glev[k];
                // The comparison is strict and uses the 1 mm threshold: a cell one grid step deep,
                // 1/1024 m = 0.98 mm, has the lake's level but counts as dry.
                unit->wet[k] = unit->dep[k] > unit->depthValidMin ? 1 : 0;
            }
            // Checks the premise of the test. Water cells must stand at exactly 2.0, because a
            // single rounding error in the level would give a slope and so a small discharge.
            for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
                ASSERT_EQ(unit->wlev[k], unit->dep[k] > 0 ? 2.0f : unit->glev[k]);
            const VectorMode *vm = nullptr;
            // Finds the row of this mode. Modes 0 and 1 have no row, so vm stays null and the
            // scalar kernels are used with the plain face kernel.
            for (const VectorMode &row : kVectorModes)
                vm = row.mode == mode ? &row : vm;
            RunKernel(vm ? vm->face : PlaneKernel::CalcFaceActive, lanes, *unit);
            if (vm)
                RunKernel(vm->momentum, lanes, *unit);
            else
                RunKernel(mode == 0 ? PlaneKernel::CalcEqMot0 : PlaneKernel::CalcEqMot1, 1, *unit);
            for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
            {
                // This includes faces between the lake and ground standing above it, where the
                // levels differ but the water must not move.
                for (const float *a : {unit->fluxMNext, unit->fluxNNext, unit->uNext, unit->vNext})
                    ASSERT_EQ(a[k], 0.0f) << "mode " << mode << " k " << k;
            }
        }
    }
}

TEST(PlaneMomentum, ModeTwoFaceBetweenTwoLevelsWithoutFriction)
{
    for (int lanes : LaneWidths())
    {
        for (const VectorMode &vm : kVectorModes)
        {
            auto unit = FaceUnit();
            // The level alone is raised and depNext stays at 1.0, because the vector modes take
            // the face depth from level minus ground.
            unit->wlev[kFace] = 1.1f; // cell k higher than cell k - 1
            // The plain face kernel is used for modes 6 and 14 too. It makes no advection fluxes,
            // so those stay zero and the three modes give the same result.
            RunKernel(PlaneKernel::CalcFaceActive, lanes, *unit);
            RunKernel(vm.momentum, lanes, *unit);
            // hx = 1.1; M = (0 - px dt) / (1 + 0) with px = (1.1 - 1.0) / dx * g hx.
            const float hx = 1.1f - 0.0f;
            const float px = (1.1f - 1.0f) * 0.1f * (kG * hx);
            // General form: ((1 - Z) q - (A + px) dt) / (1 + Z), here with q, A and Z zero. px =
            // 0.01 * 9.80665 * 1.1 = 0.10787, and the minus sign sends the water from the higher
            // cell k towards -x.
            const float m = (1.0f * 0.0f - (0.0f + px) * 1.0f) * RefRcp(1.0f);
            EXPECT_EQ(unit->fluxMNext[kFace], m) << vm.mode;
            EXPECT_EQ(unit->uNext[kFace], RefRcp(hx) * m);
            EXPECT_NEAR(unit->fluxMNext[kFace], -0.10787f, 1e-5f);
            EXPECT_NEAR(unit->uNext[kFace], -0.098067f, 1e-6f);
        }
    }
}

TEST(PlaneMomentum, SpeedLimitRecomputesTheDischarge)
{
    for (int lanes : LaneWidths())
    {
        for (const VectorMode &vm : kVectorModes)
        {
            for (float sign : {1.0f, -1.0f})
            {
                auto unit = FaceUnit();
                // Without a limit the speed would be about 0.098 m/s, as in the previous test, so
                // 0.05 takes effect in both directions.
                unit->speedMax = 0.05f;
                unit->wlev[sign > 0 ? kFace - 1 : kFace] = 1.1f; // flow towards +x or -x
                RunKernel(PlaneKernel::CalcFaceActive, lanes, *unit);
                RunKernel(vm.momentum, lanes, *unit);
                EXPECT_EQ(unit->uNext[kFace], sign * 0.05f) << vm.mode;
                // The discharge is rebuilt as depth times limited speed, 0.055 instead of 0.108
                // m2/s. Limiting the speed alone would leave the two fields inconsistent for the
                // next step.
                EXPECT_EQ(unit->fluxMNext[kFace], 1.1f * (sign * 0.05f));
            }
        }
        // Modes 0 and 1 know no limit: u = M / h.
        for (PlaneKernel kernel : {PlaneKernel::CalcEqMot0, PlaneKernel::CalcEqMot1})
        {
            auto unit = FaceUnit();
            unit->speedMax = 0.05f;
            unit->wlev[kFace] = 1.1f;
            // Modes 0 and 1 take the face depth from depNext, so the depth has to be raised
            // together with the level, unlike for the vector modes.
            unit->depNext[kFace] = 1.1f;
            RunKernel(PlaneKernel::CalcFaceActive, lanes == 1 ? 1 : 4, *unit);
            RunKernel(kernel, 1, *unit);
            // Here the face depth is the mean of the two cells, 1.05 m, where the vector modes
            // used 1.1 m. The discharge is about -0.103 m2/s, and dividing by the same 1.05 m
            // gives -0.098 m/s, past the limit of 0.05.
            const float hx = (1.0f + 1.1f) * 0.5f;
            const float px = (1.1f - 1.0f) * 0.1f * (hx * kG);
            const float m = ((1.0f - 0.0f) * 0.0f - 1.0f * px) / (0.0f + 1.0f);
            EXPECT_EQ(unit->fluxMNext[kFace], m);
            EXPECT_EQ(unit->uNext[kFace], m / hx);
            EXPECT_LT(unit->uNext[kFace], -0.05f);
        }
    }
}

TEST(PlaneMomentum, DrySideAndStrongFrictionCutOnlyTheVectorModes)
{
    // The face carries 0.05 m2/s towards -x at equal levels, out of cell k.
    struct Case
    {
        bool dryHere; // wet[k] = 0
        bool dryBack; // wet[k - 1] = 0
        float gn2;    // friction; 10 with u = 0.5 gives Z about 2.5
        bool cutVector;
    };
    constexpr Case cases[] = {
        {false, false, 0.0f, false},
        {true, false, 0.0f, true},   // flow out of a dry cell
        {false, true, 0.0f, false},  // flow into a dry cell
        {false, false, 10.0f, true}, // Z > 1
    };
    for (int lanes : LaneWidths())
    {
        for (const Case &cs : cases)
        {
            // Builds a fresh block for each kernel, because a momentum run writes its results into
            // the block.
            auto make = [&]
            {
                auto unit = FaceUnit();
                unit->fluxM[kFace] = -0.05f;
                unit->u[kFace] = -0.5f;
                unit->gn2U[kFace] = cs.gn2;
                if (cs.dryHere)
                    unit->wet[kFace] = 0;
                if (cs.dryBack)
                    unit->wet[kFace - 1] = 0;
                // The face kernel runs after the wet flags are changed. A face with one wet side
                // stays active, which is why modes 0 and 1 still carry a discharge when either
                // cell is dry.
                RunKernel(PlaneKernel::CalcFaceActive, lanes == 1 ? 1 : 4, *unit);
                return unit;
            };
            for (const VectorMode &vm : kVectorModes)
            {
                auto unit = make();
                RunKernel(vm.momentum, lanes, *unit);
                // No advection arrays were made: A = 0, so M = (1 - Z) q / (1 + Z).
                const float e = RefPow43(RefRcp(1.0f) + 1e-10f);
                const float speed = RefLength(0.0f * 0.0f + 0.25f);
                // With gn2 = 10 this is about 1.019 * 10 * 0.5 * 0.499 = 2.54. Mode 14 adds a
                // second term inside the bracket, zero here, and groups the factors differently,
                // so it needs its own expression for exact bits.
                const float z =
                    vm.mode == 14 ? (e * cs.gn2 + 0.0f) * 0.5f * speed : e * cs.gn2 * 0.5f * speed;
                // With Z = 2.54 the factor 1 - Z is negative and friction would turn -0.05 into
                // about +0.022, a flow against its own direction. The vector modes give zero
                // instead.
                const float m = ((1.0f - z) * -0.05f - (0.0f + 0.0f) * 1.0f) * RefRcp(1.0f + z);
                EXPECT_EQ(unit->fluxMNext[kFace], cs.cutVector ? 0.0f : m) << vm.mode << " " << cs.gn2;
                EXPECT_EQ(unit->uNext[kFace], cs.cutVector ? 0.0f : RefRcp(1.0f) * m);
                if (cs.gn2 > 0)
                {
                    // Confirms that the strong friction really passes 1; otherwise the expected
                    // zero would not belong to this cut.
                    EXPECT_GT(z, 1.0f);
                }
            }
            // Modes 0 and 1 keep (1 - Z) / (1 + Z) in every case.
            for (int mode : {0, 1})
            {
                auto unit = make();
                RunKernel(mode == 0 ? PlaneKernel::CalcEqMot0 : PlaneKernel::CalcEqMot1, 1, *unit);
                float z;
                if (mode == 0)
                {
                    // Mode 0 uses the library's square root and power, so Z is 0.5 * 10 * 0.5 =
                    // 2.5 without the error of the fast functions.
                    z = std::sqrt(0.0f * 0.0f * 0.0625f + 0.25f) * cs.gn2 *
                        (std::pow(1.0f, -1.3333334f) * 0.5f * 1.0f);
                }
                else
                {
                    const float e = RefPowM43(1.0f);
                    // Mode 1 divides the first term by e and multiplies the whole by e at the end.
                    // With e about 0.932 at 1 m, Z comes to about 2.33 rather than 2.5.
                    z = RefLength(0.25f) * ((0.0f / e + cs.gn2) * 1.0f * 0.5f) * e;
                }
                const float m = ((1.0f - z) * -0.05f - 1.0f * 0.0f) / (z + 1.0f);
                EXPECT_EQ(unit->fluxMNext[kFace], m) << mode;
                EXPECT_EQ(unit->uNext[kFace], m / 1.0f);
                // At Z = 2.5 the result is -1.5 * -0.05 / 3.5 = +0.021. The reversed but nonzero
                // discharge shows that these modes apply no cut.
                EXPECT_NE(m, 0.0f);
            }
        }
    }
}

TEST(PlaneMomentum, FaceWithoutDischargeGetsNoAdvection)
{
    for (int lanes : LaneWidths())
    {
        for (int mode : {6, 14})
        {
            // Both zeros must suppress advection, so the kernel's test has to treat -0.0 as zero.
            // 0.01 is the counterexample in which advection applies.
            for (float q : {0.0f, -0.0f, 0.01f})
            {
                auto unit = FaceUnit();
                unit->fluxM[kFace] = q;
                // Advection arrays as a face phase would have left them.
                unit->advMU[kFace] = 0.3f;
                unit->advMV[kFace] = -0.2f;
                unit->invGammaU[kFace] = 2.0f;
                // The plain face kernel is essential here: the advective face kernels would
                // overwrite the values just set.
                RunKernel(PlaneKernel::CalcFaceActive, lanes, *unit);
                RunKernel(mode == 6 ? PlaneKernel::CalcEqMot6 : PlaneKernel::CalcEqMot14, lanes, *unit);
                // Differences against neighbouring fluxes of zero: 0.03 - 0.02 = 0.01. Mode 14
                // multiplies by invGammaU and gets 0.02, so with q = 0.01 the new discharge is
                // about 0 in mode 6 and about -0.01 in mode 14.
                float a = (0.3f - 0.0f) * 0.1f + (-0.2f - 0.0f) * 0.1f;
                if (mode == 14)
                    a = a * 2.0f;
                if (q == 0.0f)
                    a = 0.0f;
                const float m = ((1.0f - 0.0f) * q - (a + 0.0f) * 1.0f) * RefRcp(1.0f);
                // The bits matter for q = -0.0: with A = 0 the formula keeps the negative zero,
                // and the kernel must do the same.
                EXPECT_EQ(BitsOf(unit->fluxMNext[kFace]), BitsOf(m)) << mode << " q " << q;
            }
        }
    }
}

TEST(PlaneMomentum, AdvectionFluxesTakeTheUpwindDischarge)
{
    for (int lanes : LaneWidths())
    {
        for (bool gamma : {false, true})
        {
            auto unit = FaceUnit();
            const int k = kFace;
            unit->fluxM[k] = 0.4f;
            unit->fluxM[k + 1] = 0.6f;
            unit->fluxM[k + 32] = 0.8f;
            unit->fluxN[k] = 0.3f;
            unit->fluxN[k + 1] = 0.5f;
            unit->fluxN[k + 32] = 0.7f;
            unit->gammaX[k] = 0.5f;
            unit->gammaX[k + 1] = 0.25f;
            unit->gammaX[k + 32] = 0.75f;
            unit->gammaY[k] = 0.5f;
            unit->gammaY[k + 1] = 0.25f;
            unit->gammaY[k + 32] = 0.75f;
            unit->u[k] = 0.2f; // uc of advMU = (0.2 + 0.1) / 2 > 0: upwind fluxM[k]
            unit->u[k + 1] = 0.1f;
            unit->v[k + 31] = -0.3f; // vc of advMV < 0: fluxM[k + 32]
            unit->v[k + 32] = 0.1f;
            unit->u[k - 31] = -0.1f; // uc of advNU = 0: the second, fluxN[k + 1], times 0
            unit->v[k] = 0.4f;       // vc of advNV = (0.4 + 0.1) / 2 > 0: fluxN[k]
            RunKernel(gamma ? PlaneKernel::CalcFaceActiveAdvGamma : PlaneKernel::CalcFaceActiveAdv, lanes,
                      *unit);
            // gammaX and gammaY were given the same three values, so these factors serve the
            // products with fluxM and with fluxN alike.
            const float gx = gamma ? 0.5f : 1.0f, gx1 = gamma ? 0.25f : 1.0f, gx32 = gamma ? 0.75f : 1.0f;
            // The mean 0.15 is positive, so the flux takes the discharge at k: 0.4 * 0.15 = 0.06,
            // or 0.03 with porosity. In the next line the mean is -0.1 and the discharge at k + 32
            // is taken: -0.08, or -0.06.
            EXPECT_EQ(unit->advMU[k], gx * 0.4f * ((0.2f + 0.1f) * 0.5f));
            EXPECT_EQ(unit->advMV[k], gx32 * 0.8f * ((-0.3f + 0.1f) * 0.5f));
            EXPECT_EQ(unit->advNU[k], gx1 * 0.5f * ((-0.1f + 0.1f) * 0.5f));
            EXPECT_EQ(unit->advNV[k], gx * 0.3f * ((0.4f + 0.1f) * 0.5f));
            EXPECT_EQ(unit->activeU[k], 1);
            // A closed face carries no advection.
            unit->validU[k] = 0;
            RunKernel(gamma ? PlaneKernel::CalcFaceActiveAdvGamma : PlaneKernel::CalcFaceActiveAdv, lanes,
                      *unit);
            EXPECT_EQ(unit->advMU[k], 0.0f);
            EXPECT_EQ(unit->advMV[k], 0.0f);
        }
    }
}

// ---- Lane agreement --------------------------------------------------------------------------

// A random but valid block: wet and dry cells, closed cells and faces, values either side of the
// speed limit, the friction cut and the check thresholds, and the halo filled everywhere.
// Calm blocks (the result) hold shallow, slow water over nearly flat ground, so that some steps
// may double.
bool RandomBlock(CPlaneTwoSimUnit &unit, std::mt19937 &rng)
{
    // The block depends on the exact sequence of draws. The same seed must give the same block for
    // each lane width, and an added or moved draw changes all values after it, and with them the
    // thresholds that the blocks reach.
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    auto pick = [&](float p) { return uni(rng) < p; };
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * uni(rng); };
    const bool calm = pick(0.2f);
    const float dt = calm ? range(0.05f, 1.0f) : range(0.05f, 2.0f);
    unit.SetDt(dt, 1.0f / dt);
    // Half of the blocks get a limit of at most 1 m/s, well below the speeds of up to 3 m/s drawn
    // here, so that the limiter acts often.
    unit.speedMax = pick(0.5f) ? range(0.05f, 1.0f) : 10.0f;
    // Calm blocks switch the draining check off, so that a shallow cell that empties quickly does
    // not spoil their chance of the result 4.
    unit.cflMinStepsToZero = calm || pick(0.3f) ? PlaneTwo::kCflCheckOff : range(1.0f, 2000.0f);
    unit.cflMinStepsToZero2 = unit.cflMinStepsToZero + unit.cflMinStepsToZero;
    for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
    {
        unit.glev[k] = range(0.0f, calm ? 0.01f : 1.0f);
        // About a third of the cells are dry. A tenth of the rest hold at most 2 mm, on both sides
        // of the 1 mm wet threshold, and the others have ordinary depths.
        unit.dep[k] =
            pick(0.35f) ? 0.0f : (pick(0.1f) ? range(0.0f, 0.002f) : range(0.0f, calm ? 0.05f : 3.0f));
        const float speed = calm ? 0.01f : 3.0f;
        unit.u[k] = pick(0.15f) ? 0.0f : range(-speed, speed);
        unit.v[k] = pick(0.15f) ? 0.0f : range(-speed, speed);
        // The discharge is zeroed independently of the speed, which gives faces that have a speed
        // but no discharge, the case in which advection is dropped.
        unit.fluxM[k] = pick(0.15f) ? 0.0f : unit.u[k] * unit.dep[k];
        unit.fluxN[k] = pick(0.15f) ? 0.0f : unit.v[k] * unit.dep[k];
        unit.validS[k] = pick(0.1f) ? 0 : 1;
        unit.validU[k] = pick(0.1f) ? 0 : 1;
        unit.validV[k] = pick(0.1f) ? 0 : 1;
        unit.gammaX[k] = range(0.1f, 1.0f);
        unit.gammaY[k] = range(0.1f, 1.0f);
        // Must remain the reciprocal of the porosity drawn above; an independent random value
        // would make the block invalid.
        unit.invGammaU[k] = 1.0f / unit.gammaX[k];
        unit.invGammaV[k] = 1.0f / unit.gammaY[k];
        unit.dragU[k] = pick(0.5f) ? 0.0f : range(0.0f, 2.0f);
        unit.dragV[k] = pick(0.5f) ? 0.0f : range(0.0f, 2.0f);
        // One face in ten has friction from 1 to 50, enough to push Z past 1 and trigger the cut
        // in the vector modes.
        unit.gn2U[k] = pick(0.1f) ? range(1.0f, 50.0f) : range(0.0f, 0.05f);
        unit.gn2V[k] = pick(0.1f) ? range(1.0f, 50.0f) : range(0.0f, 0.05f);
        unit.qaPlus[k] = pick(0.05f) ? range(0.0f, 1.0f) : 0.0f;
        unit.qmPlus[k] = pick(0.05f) ? range(0.0f, 0.1f) : 0.0f;
        // Signs follow the kernels' convention: the Plus arrays are not negative, and the Minus
        // arrays and drainQ are not positive. connQa may have either sign, except in calm blocks,
        // where it only adds water.
        unit.qaMinus[k] = pick(0.05f) ? range(-1.0f, 0.0f) : 0.0f;
        unit.qmMinus[k] = pick(0.05f) ? range(-0.1f, 0.0f) : 0.0f;
        unit.drainQ[k] = pick(0.05f) ? range(-1.0f, 0.0f) : 0.0f;
        unit.connQa[k] = pick(0.05f) ? range(calm ? 0.0f : -2.0f, 0.5f) : 0.0f;
        unit.lossCapacity[k] = pick(0.1f) ? range(0.0f, 0.05f) : 0.0f;
        unit.depthMax[k] = range(0.0f, 1.0f);
        // Writes into the rain storage, so the caller must have called AllocatePlainRain on the
        // block first.
        unit.precip[k] = pick(0.5f) ? range(0.0f, 1e-4f) : 0.0f;
    }
    // A dry upper half: whole runs of faces that carry nothing, as the wide forms pass them over.
    if (pick(0.25f))
    {
        // Clears the depth but leaves speeds and discharges as drawn, so a form that skips a dry
        // run of faces must still write the same results as one that computes them one at a time.
        for (int k = 16 * PlaneTwo::kUnitSide; k < PlaneTwo::kUnitElements; ++k)
            unit.dep[k] = 0.0f;
    }
    return calm;
}

// What a halo exchange would bring after a phase: fresh values in the halo ring only.
void FillHalo(CPlaneTwoSimUnit &unit, std::uint32_t seed, float top, std::initializer_list<float *> floats,
              std::initializer_list<std::uint8_t *> bytes)
{
    // A generator of its own, seeded by the caller, gives the same halo for each lane width
    // however many draws the block itself used.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uni(0.0f, 2.0f);
    std::uniform_real_distribution<float> value(0.0f, top);
    for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
    {
        // Own cells hold the result of the phase that has just run and must stay, or a
        // disagreement between the forms would be overwritten.
        if (unit.interior[k])
            continue;
        for (float *a : floats)
            a[k] = value(rng);
        for (std::uint8_t *a : bytes)
            a[k] = uni(rng) < 1.0f ? 1 : 0;
    }
}

TEST(PlaneLaneAgreement, EveryFormWritesTheSameBits)
{
    struct Chain
    {
        int mode;
        PlaneKernel continuity, face, momentum;
        int momentumLanes; // 0: the width under test
    };
    const Chain chains[] = {
        {0, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActive, PlaneKernel::CalcEqMot0, 1},
        {1, PlaneKernel::CalcEqCont, PlaneKernel::CalcFaceActive, PlaneKernel::CalcEqMot1, 1},
        {2, PlaneKernel::CalcEqCont, PlaneKernel::CalcFaceActive, PlaneKernel::CalcEqMot2, 0},
        {2, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActive, PlaneKernel::CalcEqMot2, 0},
        {6, PlaneKernel::CalcEqCont, PlaneKernel::CalcFaceActiveAdv, PlaneKernel::CalcEqMot6, 0},
        {6, PlaneKernel::CalcEqContQaMinus, PlaneKernel::CalcFaceActiveAdv, PlaneKernel::CalcEqMot6, 0},
        {14, PlaneKernel::CalcEqContGamma, PlaneKernel::CalcFaceActiveAdvGamma, PlaneKernel::CalcEqMot14, 0},
        {14, PlaneKernel::CalcEqContGammaQaMinus, PlaneKernel::CalcFaceActiveAdvGamma,
         PlaneKernel::CalcEqMot14, 0},
    };
    const std::vector<int> widths = LaneWidths();
    std::set<int> checks;
    int speedLimited = 0, cut = 0;
    std::mt19937 rng(20240611);
    // 320 blocks over 8 chains give each chain 40 blocks.
    for (int block = 0; block < 320; ++block)
    {
        const Chain &chain = chains[block % std::size(chains)];
        // Drawn once per block, outside the loop over the widths, so that all widths start from
        // identical data.
        const std::uint32_t seed = rng();
        std::vector<UnitPtr> units;
        std::vector<int> results;
        for (int lanes : widths)
        {
            auto unit = NewUnit(1.0f, 10.0f, 10.0f);
            unit->AllocatePlainRain();
            std::mt19937 blockRng(seed);
            // Calm blocks get a halo of at most 0.04, since deep halo water would fail the check
            // and hide the blocks that may double.
            const float top = RandomBlock(*unit, blockRng) ? 0.04f : 2.0f;
            // The phases run in the order of a time step: continuity gives the levels and wet
            // flags, faces need those, and momentum needs the active flags and advection fluxes.
            // Each halo fill comes after the phase whose outputs it completes.
            RunKernel(chain.continuity, lanes, *unit);
            FillHalo(*unit, seed + 1, top, {unit->depNext, unit->wlev}, {unit->wet});
            RunKernel(chain.face, lanes, *unit);
            FillHalo(*unit, seed + 2, top * 0.1f, {unit->advMU, unit->advMV, unit->advNU, unit->advNV},
                     {unit->activeU, unit->activeV});
            RunKernel(chain.momentum, chain.momentumLanes ? chain.momentumLanes : lanes, *unit);
            // The check comes before the rain because AddPrecip raises depNext, which the check
            // reads.
            results.push_back(Check(lanes, *unit));
            RunKernel(PlaneKernel::AddPrecip, lanes, *unit);
            units.push_back(std::move(unit));
        }
        const auto reference = ArrayBytes(*units[0]);
        for (std::size_t i = 1; i < units.size(); ++i)
        {
            // Covers the arrays of the whole block, so a difference in an intermediate result or
            // in the halo is found as well as one in the final discharge.
            ASSERT_TRUE(ArrayBytes(*units[i]) == reference)
                << "block " << block << " mode " << chain.mode << " lanes " << widths[i];
            ASSERT_EQ(results[i], results[0]) << "block " << block << " lanes " << widths[i];
        }
        checks.insert(results[0]);
        const CPlaneTwoSimUnit &u = *units[0];
        for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
        {
            // The limiter sets the speed to exactly plus or minus speedMax, so equality identifies
            // a limited face.
            speedLimited += std::fabs(u.uNext[k]) == u.speedMax ? 1 : 0;
            cut += (u.activeU[k] && u.interior[k] && u.fluxMNext[k] == 0.0f) ? 1 : 0;
        }
    }
    // The blocks reached both sides of the thresholds.
    EXPECT_TRUE(checks.count(3) && checks.count(0) && checks.count(4)) << checks.size();
    // Without these counts the test could pass on blocks that never reach the limiter or the cut,
    // and agreement there would say little.
    EXPECT_GT(speedLimited, 0);
    EXPECT_GT(cut, 0);
}

} // namespace

namespace
{

// ---- Kernel table ----------------------------------------------------------------------------

TEST(PlaneKernelBinding, EveryModeGetsARunnableTableOfItsForms)
{
    using PlaneTwo::PlaneKernelSwitches;
    using PlaneTwo::PlaneKernelTable;
    // As the cases below show, the mode is a scheme plus a width: 34, 38 and 46 are 32 plus 2, 6
    // and 14 and bind the Sse forms, while 66, 70 and 78 add 64 and bind the Avx or Avx512 forms.
    std::vector<int> modes = {0, 1, 34, 38, 46};
    if (Runs8Lanes())
        modes.insert(modes.end(), {66, 70, 78});
    for (int mode : modes)
    {
        // The two bits run through the four combinations of the switches.
        for (int bits = 0; bits < 4; ++bits)
        {
            PlaneKernelSwitches switches;
            switches.negativeSources = (bits & 1) != 0;
            switches.precipitation = (bits & 2) != 0;
            PlaneKernelTable table;
            ASSERT_TRUE(PlaneTwo::BuildPlaneKernelTable(mode, switches, 0, table));
            EXPECT_TRUE(table.Runnable()) << mode << " " << bits;
        }
    }
    struct Case
    {
        int mode;
        bool negativeSources;
        // 0 leaves the width to the mode and the processor, 1 forces the scalar forms, and 8 holds
        // a wide mode to 8 lanes.
        int laneOverride;
        PlaneTwo::UnitKernelFn continuity, face, momentum, precip;
        PlaneTwo::UnitCheckFn check;
    };
    // With no override, mode 0 still gets 4-lane forms for the other phases; its momentum kernel
    // alone is scalar.
    std::vector<Case> cases = {
        {0, false, 0, PlaneTwo::CalcEqContSse, PlaneTwo::CalcFaceActiveSse, PlaneTwo::CalcEqMot0,
         PlaneTwo::AddPrecipSse, PlaneTwo::CheckDtSse},
        {1, true, 1, PlaneTwo::CalcEqContQaMinus, PlaneTwo::CalcFaceActive, PlaneTwo::CalcEqMot1,
         PlaneTwo::AddPrecip, PlaneTwo::CheckDt},
        {34, false, 0, PlaneTwo::CalcEqContSse, PlaneTwo::CalcFaceActiveSse, PlaneTwo::CalcEqMot2Sse,
         PlaneTwo::AddPrecipSse, PlaneTwo::CheckDtSse},
        {38, true, 0, PlaneTwo::CalcEqContQaMinusSse, PlaneTwo::CalcFaceActiveAdvSse, PlaneTwo::CalcEqMot6Sse,
         PlaneTwo::AddPrecipSse, PlaneTwo::CheckDtSse},
        {46, true, 1, PlaneTwo::CalcEqContGammaQaMinus, PlaneTwo::CalcFaceActiveAdvGamma,
         PlaneTwo::CalcEqMot14, PlaneTwo::AddPrecip, PlaneTwo::CheckDt},
    };
    // The 8-lane modes run 16 lanes where the processor has them, 8 when 8 are asked for.
    const bool wide = PlaneTwo::ProcessorRuns16Lanes();
    if (Runs8Lanes())
    {
        cases.push_back({66, true, 8, PlaneTwo::CalcEqContQaMinusAvx, PlaneTwo::CalcFaceActiveAvx,
                         PlaneTwo::CalcEqMot2Avx, PlaneTwo::AddPrecipAvx, PlaneTwo::CheckDtAvx});
        // Without 16 lanes the default already gives the 8-lane forms, so 0 is tested there. Where
        // 16 lanes exist, 8 must be asked for to reach the same functions.
        cases.push_back({78, false, wide ? 8 : 0, PlaneTwo::CalcEqContGammaAvx,
                         PlaneTwo::CalcFaceActiveAdvGammaAvx, PlaneTwo::CalcEqMot14Avx,
                         PlaneTwo::AddPrecipAvx, PlaneTwo::CheckDtAvx});
    }
    if (wide)
    {
        cases.push_back({66, true, 0, PlaneTwo::CalcEqContQaMinusAvx512, PlaneTwo::CalcFaceActiveAvx512,
                         PlaneTwo::CalcEqMot2Avx512, PlaneTwo::AddPrecipAvx512, PlaneTwo::CheckDtAvx512});
        cases.push_back({70, false, 0, PlaneTwo::CalcEqContAvx512, PlaneTwo::CalcFaceActiveAdvAvx512,
                         PlaneTwo::CalcEqMot6Avx512, PlaneTwo::AddPrecipAvx512, PlaneTwo::CheckDtAvx512});
    }
    for (const Case &cs : cases)
    {
        PlaneKernelSwitches switches;
        switches.negativeSources = cs.negativeSources;
        // Rain is switched on for each case because the rain kernel is compared below along with
        // the others.
        switches.precipitation = true;
        PlaneKernelTable table;
        ASSERT_TRUE(PlaneTwo::BuildPlaneKernelTable(cs.mode, switches, cs.laneOverride, table));
        // Compares function addresses, so this checks which form is bound without running it. That
        // the forms compute the same values is the task of the lane agreement test.
        EXPECT_EQ(table.continuityKernel.run, cs.continuity) << cs.mode;
        EXPECT_EQ(table.faceKernel.run, cs.face) << cs.mode;
        EXPECT_EQ(table.momentumKernel.run, cs.momentum) << cs.mode;
        EXPECT_EQ(table.precipKernel.run, cs.precip) << cs.mode;
        EXPECT_EQ(table.checkKernel.check, cs.check) << cs.mode;
    }
}

} // namespace
