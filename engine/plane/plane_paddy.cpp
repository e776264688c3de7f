/*
 * Drains and evaporates the water held in paddies, cell by cell, and sets up the weir table and
 * evaporation rate that this uses. The outflow goes into the block's collector by drainage index,
 * while the evaporated part just leaves the paddy.
 */
#include "plane/plane_paddy.h"

#include "plane/plane_sim.h"
#include "plane/plane_unit.h"

#include <algorithm>

namespace PlaneTwo
{

namespace
{

// One mm/h is 0.001 m over 3600 s, so 3.6 mm/h becomes 1e-6 m/s.
constexpr float kEvaporationPerMmPerHour = 2.777778e-7f;

} // namespace

void CPaddyDamType::SetEvaporatingSpeedInDepth(float mmPerHour)
{
    evaporation = mmPerHour * kEvaporationPerMmPerHour;
}

void CPaddyDamType::SetWeirFunc(const float *x, const float *y, std::int32_t n)
{
    const std::int32_t count = (n > 0 && x && y) ? n : 0;
    std::vector<float> xs(x, x + count);
    std::vector<float> ys(y, y + count);
    // The table points into these columns, so they must be in place before SetExplicit; the old
    // ones live on in xs and ys until the function returns.
    weirX.swap(xs);
    weirY.swap(ys);
    weirFunc.SetExplicit(weirX.data(), weirY.data(), count);
}

void PaddyOutflow(CPlaneTwoSimUnit &unit)
{
    if (!unit.sim || unit.paddyTypeCount == 0)
        return;
    const auto &types = unit.sim->PaddyDamTypes();
    const auto &drainages = unit.sim->PaddyDrainages();
    const auto drainageCount = static_cast<std::int64_t>(drainages.size());
    for (int t = 0; t < kPaddySlots; ++t)
    {
        float *depth = unit.paddyDamDepth[t];
        // A slot without a depth array is passed over before its type is looked up.
        if (!depth)
            continue;
        const CPaddyDamType &type = *types[static_cast<std::size_t>(t)];
        const float evaporation = type.evaporation * kRainCallInterval;
        const float *ratio = unit.paddyDamRatio[t];
        std::int32_t hint = 0;
        for (std::int32_t c = 0; c < kUnitElements; ++c)
        {
            if (!(unit.validS[c] && unit.interior[c]))
                continue;
            const float d = depth[c];
            const float r = ratio[c];
            // Written as negated comparisons so that a NaN depth or ratio is skipped too.
            if (!(d > 0.0f) || !(r > 0.0f))
                continue;
            // An index the drainage list does not hold counts as none: the volume collected for
            // it would never be handed on.
            const std::int32_t x = unit.paddyDrainageIndex[c];
            if (x < 0 || x >= drainageCount)
                continue;
            if (type.waterLevelEvaluation &&
                !(drainages[static_cast<std::size_t>(x)]->receivingLevel < d + unit.glev[c]))
                continue;
            // Outflow is served first and evaporation gets what is left. With d = 0.10, an outflow
            // of 0.03 and an evaporation of 0.01 leave 0.06; an outflow of 0.12 is cut to 0.10 and
            // leaves nothing to evaporate.
            const float o = std::min(InterpolateXyTable(type.weirFunc, d, hint) * kRainCallInterval, d);
            const float e = std::min(evaporation, d - o);
            depth[c] = d - o - e;
            (*unit.paddyDrainVolume)[x] += o * r * unit.dx * unit.dy;
        }
    }
}

float PaddyUpperLimitDepth(const CPlaneTwoSimUnit &unit, int t)
{
    return unit.sim->PaddyDamTypes()[static_cast<std::size_t>(t)]->upperLimitDepth;
}

} // namespace PlaneTwo
