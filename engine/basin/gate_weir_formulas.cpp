/*
 * Turns two water levels over a crest into a signed discharge per unit width. Both formulas first
 * order the sides by level, leave early when nothing can flow, and then test the regimes in a
 * fixed order in which later branches rely on earlier tests having failed. No state is kept, and
 * the three out-parameters are written on every path.
 */
#include "gate_weir_formulas.h"

#include <cmath>

namespace
{

// The geometry both formulas share: which side is upper, the heads over the crest and the sign.
struct Heads
{
    float high;
    float low;
    bool upperWet;
    float h1;
    float h2;
    float sign;
};

Heads MakeHeads(float z, float levelA, float levelB, uint8_t wetA, uint8_t wetB)
{
    Heads h{};
    const bool aUpper = levelA > levelB;
    h.high = aUpper ? levelA : levelB;
    h.low = aUpper ? levelB : levelA;
    h.upperWet = (aUpper ? wetA : wetB) != 0;
    const bool lowerWet = (aUpper ? wetB : wetA) != 0;
    h.h1 = h.high - z;
    // A dry lower side counts as head 0 whatever its level says, so it cannot submerge the flow. A
    // wet one below the crest gives a negative head, which also fails the submergence tests.
    h.h2 = lowerWet ? h.low - z : 0.0f;
    h.sign = aUpper ? 1.0f : -1.0f;
    return h;
}

float NoFlow(float *v, float *d, int *regime)
{
    *v = 0.0f;
    *d = 0.0f;
    *regime = 0;
    return 0.0f;
}

float Flow(float vel, float depth, int code, float *v, float *d, int *regime)
{
    *v = vel;
    *d = depth;
    *regime = code;
    return vel * depth;
}

} // namespace

float CalcWeirDischarge(float z, float levelA, float levelB, uint8_t wetA, uint8_t wetB, float cf, float cs,
                        float *v, float *d, int *regime)
{
    const Heads h = MakeHeads(z, levelA, levelB, wetA, wetB);
    // Past this test h1 and h1 - h2 are positive, which the square roots below need.
    if (z >= h.high || !h.upperWet || h.high == h.low)
    {
        return NoFlow(v, d, regime);
    }
    // With z = 10 and levels 13 and 12.5, h1 = 3 and h2 = 2.5: 3.75 >= 3 is submerged. A lower
    // level of 11 gives 1.5 < 3, free overflow.
    if (1.5f * h.h2 >= h.h1)
    {
        return Flow(h.sign * cs * std::sqrt(h.h1 - h.h2), h.h2, 2, v, d, regime);
    }
    return Flow(h.sign * cf * std::sqrt(h.h1), h.h1, 1, v, d, regime);
}

float CalcSluiceDischarge(float z, float g, float levelA, float levelB, uint8_t wetA, uint8_t wetB, float *v,
                          float *d, int *regime)
{
    const Heads h = MakeHeads(z, levelA, levelB, wetA, wetB);
    if (g <= z || z >= h.high || !h.upperWet || h.high == h.low)
    {
        return NoFlow(v, d, regime);
    }
    const float a = g - z;
    if (h.h2 >= a)
    {
        return Flow(h.sign * kSluiceC2 * std::sqrt(h.h1 - h.h2), a, 2, v, d, regime);
    }
    if (h.h1 >= 1.5f * a)
    {
        return Flow(h.sign * kSluiceC3 * std::sqrt(h.h1), a, 3, v, d, regime);
    }
    if (h.h1 < 1.5f * h.h2)
    {
        return Flow(h.sign * kSluiceC4 * std::sqrt(h.h1 - h.h2), h.h2, 4, v, d, regime);
    }
    // Meets regime 4 without a jump: h1 = 3 and h2 = 2 give a head difference of 1 and a depth of
    // 2 in both forms.
    if (h.h2 > 0.0f)
    {
        // The submerged-weir form taken where the lower side stands at 2/3 of the upper head.
        return Flow(h.sign * kSluiceC4 * std::sqrt(h.h1 * 0.33333334f), h.h1 * 0.6666667f, 5, v, d, regime);
    }
    return Flow(h.sign * kSluiceC1 * std::sqrt(h.h1), h.h1, 1, v, d, regime);
}
