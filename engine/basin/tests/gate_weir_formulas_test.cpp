// The weir and gate formulas against their regime expressions, written out here with the published
// coefficients (0.75, 0.51 and 0.79 x sqrt(2 x 9.8) for the gate; 1.55 and 4.03 for the weir).
#include "basin/gate_weir_formulas.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Selects the formula that Evaluate calls and the set of regime numbers that RegimeExpression
// reads. The numbers are not shared: regime 2 is the submerged weir for Weir but the submerged
// orifice for Sluice.
enum class Kind
{
    Weir,
    Sluice
};

struct Case
{
    const char *name;
    Kind kind;
    float z;
    float g; // gate level (sluice only)
    float levelA;
    float levelB;
    // A zero flag overrides the level beside it. With wetB 0 the lower level of 0.5 in "sluice
    // free weir, lower dry" counts for nothing, and regime 1 is expected instead of 5.
    uint8_t wetA;
    uint8_t wetB;
    // 0 stands for no flow, where velocity and depth are both expected to be exactly zero.
    int regime; // expected
};

// Regimes where several conditions hold show that the earlier test wins.
constexpr Case kCases[] = {
    {"weir free, lower dry", Kind::Weir, 0.0f, 0.0f, 1.0f, 0.0f, 1, 0, 1},
    {"weir submerged", Kind::Weir, 0.0f, 0.0f, 1.0f, 0.8f, 1, 1, 2},
    {"weir free, lower wet below 2/3", Kind::Weir, 0.0f, 0.0f, 1.0f, 0.6f, 1, 1, 1},
    {"weir lower wet below crest", Kind::Weir, 0.5f, 0.0f, 1.0f, 0.2f, 1, 1, 1},
    {"weir crest at upper level", Kind::Weir, 1.0f, 0.0f, 1.0f, 0.2f, 1, 1, 0},
    {"weir upper side dry", Kind::Weir, 0.0f, 0.0f, 1.0f, 0.5f, 0, 1, 0},
    {"weir equal levels", Kind::Weir, 0.0f, 0.0f, 0.7f, 0.7f, 1, 1, 0},
    {"sluice free orifice", Kind::Sluice, 0.0f, 0.5f, 2.0f, 0.0f, 1, 0, 3},
    {"sluice submerged orifice before free orifice", Kind::Sluice, 0.0f, 0.5f, 2.0f, 1.0f, 1, 1, 2},
    {"sluice free orifice before free weir above crest", Kind::Sluice, 0.0f, 0.5f, 2.0f, 0.3f, 1, 1, 3},
    {"sluice submerged weir before free weir above crest", Kind::Sluice, 0.0f, 1.0f, 1.2f, 0.9f, 1, 1, 4},
    {"sluice free weir, lower above crest", Kind::Sluice, 0.0f, 1.0f, 1.2f, 0.5f, 1, 1, 5},
    {"sluice free weir, lower dry", Kind::Sluice, 0.0f, 1.0f, 1.2f, 0.5f, 1, 0, 1},
    {"sluice free weir, lower below crest", Kind::Sluice, 0.3f, 1.3f, 1.5f, 0.1f, 1, 1, 1},
    {"sluice gate at the crest, orifice levels", Kind::Sluice, 0.0f, 0.0f, 2.0f, 1.0f, 1, 1, 0},
    {"sluice gate at the crest, weir levels", Kind::Sluice, 0.2f, 0.2f, 1.2f, 0.5f, 1, 1, 0},
    {"sluice gate below the crest", Kind::Sluice, 0.2f, 0.1f, 1.2f, 0.5f, 1, 0, 0},
    {"sluice upper side dry", Kind::Sluice, 0.0f, 0.5f, 2.0f, 1.0f, 0, 1, 0},
    {"sluice equal levels", Kind::Sluice, 0.0f, 0.5f, 1.0f, 1.0f, 1, 1, 0},
};

struct Expected
{
    float v;
    float d;
};

// The regime's own expression, with A as the upper side (the mirror flips the sign).
Expected RegimeExpression(const Case &c)
{
    const float h1 = c.levelA - c.z;
    // For "weir submerged" the heads are h1 = 1.0 and h2 = 0.8, so regime 2 gives v = 4.03 x
    // sqrt(0.2), about 1.80, and d = 0.8.
    const float h2 = c.wetB ? c.levelB - c.z : 0.0f;
    const float a = c.g - c.z;
    if (c.kind == Kind::Weir)
    {
        switch (c.regime)
        {
        case 1:
            return {1.55f * std::sqrt(h1), h1};
        case 2:
            return {4.03f * std::sqrt(h1 - h2), h2};
        }
        return {0.0f, 0.0f};
    }
    switch (c.regime)
    {
    case 1:
        return {1.55f * std::sqrt(h1), h1};
    case 2:
        // The coefficients stand here as literals, not as kSluiceC2 to kSluiceC4, so a changed
        // constant in the header makes these rows fail.
        return {3.3203917f * std::sqrt(h1 - h2), a};
    case 3:
        return {2.2578661f * std::sqrt(h1), a};
    case 4:
        return {3.4974792f * std::sqrt(h1 - h2), h2};
    case 5:
        // A third of the head drives the flow and two thirds remain as depth: h1 = 1.2 gives v =
        // 3.4974792 x sqrt(0.4), about 2.21, and d = 0.8. The factors must stay multiplications,
        // since a division by 3 may round differently and the comparison is by bits.
        return {3.4974792f * std::sqrt(h1 * 0.33333334f), h1 * 0.6666667f};
    }
    return {0.0f, 0.0f};
}

struct Outcome
{
    float q;
    float v;
    float d;
    int regime;
};

// Mirroring swaps the levels together with their wet flags and leaves crest and gate alone, so the
// same physical case is met from the other side.
Outcome Evaluate(const Case &c, bool mirrored)
{
    Outcome o{};
    const float la = mirrored ? c.levelB : c.levelA;
    const float lb = mirrored ? c.levelA : c.levelB;
    const uint8_t wa = mirrored ? c.wetB : c.wetA;
    const uint8_t wb = mirrored ? c.wetA : c.wetB;
    // No row expects -1, so a formula that returns without setting the regime fails even where 0
    // is expected.
    o.regime = -1;
    if (c.kind == Kind::Weir)
    {
        o.q = CalcWeirDischarge(c.z, la, lb, wa, wb, 1.55f, 4.03f, &o.v, &o.d, &o.regime);
    }
    else
    {
        o.q = CalcSluiceDischarge(c.z, c.g, la, lb, wa, wb, &o.v, &o.d, &o.regime);
    }
    return o;
}

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal. The copy through memcpy
// avoids reading a float through a pointer of another type.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

class FormulaCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(FormulaCase, GivesTheRegimeExpressionBitForBit)
{
    const Case &c = GetParam();
    for (bool mirrored : {false, true})
    {
        SCOPED_TRACE(mirrored ? "sides swapped" : "as given");
        const Outcome o = Evaluate(c, mirrored);
        Expected e = RegimeExpression(c);
        // Regime 0 is left out because negating its 0.0 would give -0.0, which has other bits than
        // the plain zero expected from both directions.
        if (c.regime != 0 && mirrored)
        {
            e.v = -e.v;
        }
        EXPECT_EQ(o.regime, c.regime);
        EXPECT_EQ(Bits(o.v), Bits(e.v)) << o.v << " vs " << e.v;
        EXPECT_EQ(Bits(o.d), Bits(e.d)) << o.d << " vs " << e.d;
        EXPECT_EQ(Bits(o.q), Bits(e.v * e.d)) << o.q;
    }
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so two
// descriptions must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Regimes, FormulaCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info)
                         { return CaseName(info.param.name); });

TEST(WeirFormula, PublishedFigures)
{
    float v, d;
    int r;
    EXPECT_FLOAT_EQ(CalcWeirDischarge(0.0f, 1.0f, 0.0f, 1, 0, 1.55f, 4.03f, &v, &d, &r), 1.55f);
    // The tolerance of EXPECT_FLOAT_EQ is needed here: 1.0f - 0.8f is not exactly 0.2f.
    EXPECT_FLOAT_EQ(CalcWeirDischarge(0.0f, 1.0f, 0.8f, 1, 1, 1.55f, 4.03f, &v, &d, &r),
                    4.03f * 0.8f * std::sqrt(0.2f));
    EXPECT_FLOAT_EQ(CalcWeirDischarge(0.0f, 0.8f, 1.0f, 1, 1, 1.55f, 4.03f, &v, &d, &r),
                    -4.03f * 0.8f * std::sqrt(0.2f));
}

TEST(GateFormula, CoefficientsFollowFromGravity)
{
    // Worked out in double and rounded to float once at the end, so the expected constants carry
    // no error from single precision steps.
    const double root = std::sqrt(2.0 * 9.8);
    EXPECT_FLOAT_EQ(kSluiceC2, static_cast<float>(0.75 * root));
    EXPECT_FLOAT_EQ(kSluiceC3, static_cast<float>(0.51 * root));
    EXPECT_FLOAT_EQ(kSluiceC4, static_cast<float>(0.79 * root));
}

} // namespace
