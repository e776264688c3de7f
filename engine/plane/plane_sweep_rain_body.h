// The bodies of the swept-away kernel and of the rain kernel with paddy fields, over a lane type.
// Included only by plane_flow_kernels_body.h, whose helpers and rules they share: every
// expression keeps its written order so that the three forms give the same bits.
#pragma once

#include "plane/plane_flow_kernels_body.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sweep.h"

#include <cstring>

namespace PlaneTwo
{
namespace
{

// ---- Building swept-away evaluation -------------------------------------------------------

// A cell is swept away when (h - 1.65) V^2 >= 5.83 or h V^2 >= 35.76; the index is the larger
// ratio to its threshold, the first above the depth where the two ratios meet.
constexpr float kSweptDepthOffset = 1.65f;
constexpr float kSweptLimitDeep = 5.83f;
constexpr float kSweptLimitShallow = 35.76f;
constexpr float kSweptIndexDeep = 0.17152658f;     // 1 / 5.83
constexpr float kSweptIndexShallow = 0.027964206f; // 1 / 35.76
constexpr float kSweptSwitchDepth = 1.9714f;

// From the depth and velocities at the start of the internal step and this step's wet flags. The
// index is kept for every element; wet own cells that meet the criterion are marked, once.
template <class F> void SweptAway(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (Skipped(unit))
        return;
    const F half = L::Splat(0.5f);
    const F offset = L::Splat(kSweptDepthOffset);
    const F limitDeep = L::Splat(kSweptLimitDeep);
    const F limitShallow = L::Splat(kSweptLimitShallow);
    const F indexDeep = L::Splat(kSweptIndexDeep);
    const F indexShallow = L::Splat(kSweptIndexShallow);
    const F switchDepth = L::Splat(kSweptSwitchDepth);
    float *rate = unit.buildingSweptAwayRate;
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const F h = L::Load(unit.dep + k);
        const F uMean = (L::Load(unit.u + k) + L::Load(unit.u + k + 1)) * half;
        const F vMean = (L::Load(unit.v + k) + L::Load(unit.v + k + 32)) * half;
        const F v2 = uMean * uMean + vMean * vMean;
        const F a = (h - offset) * v2;
        const F b = h * v2;
        if (rate)
        {
            const F index = Select(h > switchDepth, indexDeep * a, indexShallow * b);
            L::Store(rate + k, Max(index, L::Load(rate + k)));
        }
        const auto swept = And(MaskOf(AndI(L::LoadBytes(unit.wet + k), L::LoadBytes(unit.interior + k))),
                               Or(a >= limitDeep, b >= limitShallow));
        if (!Any(swept))
            continue;
        float depths[L::kWidth], us[L::kWidth], vs[L::kWidth];
        std::uint8_t flags[L::kWidth];
        L::Store(depths, h);
        L::Store(us, uMean);
        L::Store(vs, vMean);
        L::StoreBytes(flags, FlagsOf(swept));
        for (int lane = 0; lane < L::kWidth; ++lane)
        {
            if (flags[lane])
                MarkSweptAway(unit, k + lane, depths[lane], us[lane], vs[lane]);
        }
    }
}

// ---- Rain with paddy fields ---------------------------------------------------------------

// The paddy update first; then every paddy below its upper limit takes one interval of rain and
// its share of the cell, and the cell itself gets the rain of the share that is left.
template <class F> void PaddyRain(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (unit.paddyTypeCount == 0)
    {
        Rain<F>(unit);
        return;
    }
    PaddyOutflow(unit);
    float *sum = unit.paddyRatioSum;
    std::memset(sum, 0, kUnitElements * sizeof(float));
    const F interval = L::Splat(kRainCallInterval);
    const F zero = Zero<F>();
    for (int t = 0; t < kPaddySlots; ++t)
    {
        float *depth = unit.paddyDamDepth[t];
        if (!depth)
            continue;
        const float *ratio = unit.paddyDamRatio[t];
        const F limit = L::Splat(PaddyUpperLimitDepth(unit, t));
        for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
        {
            const F r = L::Load(ratio + k);
            const F d = L::Load(depth + k);
            const auto filling = And(r > zero, d < limit);
            const F s = L::Load(sum + k);
            L::Store(sum + k, Select(filling, s + r, s));
            L::Store(depth + k, Select(filling, d + interval * L::Load(unit.precip + k), d));
        }
    }
    const F one = L::Splat(1.0f);
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const F depth = L::Load(unit.depNext + k);
        const F wetted = depth + (one - L::Load(sum + k)) * L::Load(unit.precip + k) * interval;
        L::Store(unit.depNext + k, Select(CellMask<F>(unit, k), wetted, depth));
    }
}

} // namespace
} // namespace PlaneTwo
