// The kernel bodies, written once over a lane type (plane_lanes.h). Included by the scalar,
// 4-lane and 8-lane files only, after their lane header; each file defines its named forms with
// SKENGINE_DEFINE_PLANE_FLOW_KERNELS. Nothing here may reorder or fuse arithmetic: the three
// forms must give the same bits, so every expression keeps its written order.
#pragma once

#include "plane/plane_flow_kernels.h"
#include "plane/plane_lanes.h"
#include "plane/plane_unit.h"

namespace PlaneTwo
{
namespace
{

constexpr float kGravity = 9.80665f;
constexpr float kFourGravity = 39.2266f;
constexpr float kFrictionOffset = 1e-10f;
constexpr float kDrainingThreshold = -1e-6f;
constexpr float kNoDraining = 3.4028235e38f;
constexpr std::int32_t kPowBiasBits = 1064866804;
constexpr float kPowBias = 1064866816.0f;
constexpr float kPowFactor = 1.3333334f;
constexpr std::int32_t kInvSqrtSeed = 0x5F3759DF;

// The kernels skip blocks that are resting, removable or hold no valid cell.
inline bool Skipped(const CPlaneTwoSimUnit &unit)
{
    return unit.state != kComputing || unit.IsEmpty();
}

template <class F> F Zero()
{
    return Lanes<F>::Splat(0.0f);
}

// ---- Fast arithmetic ----------------------------------------------------------------------

// sqrt(b): the bit-pattern inverse square root with one Newton step, times b; 0 for b = 0.
template <class F> F FastLength(F b)
{
    using L = Lanes<F>;
    using I = typename L::I;
    const I seed = Bits(L::Splat(std::bit_cast<float>(kInvSqrtSeed)));
    const F y = FloatOfBits(SubI(seed, ShiftRight1(Bits(b))));
    return (L::Splat(1.5f) - (b * L::Splat(0.5f)) * y * y) * y * b;
}

// x^(4/3) from the exponent bits: scale the bits' offset from 1.0 by 4/3.
template <class F> F FastPow43(F x)
{
    using L = Lanes<F>;
    const auto i = SubI(Bits(x), Bits(L::Splat(std::bit_cast<float>(kPowBiasBits))));
    const F f = ToFloat(i) * L::Splat(kPowFactor) + L::Splat(kPowBias);
    return FloatOfBits(TruncToInt(f));
}

// (h + 1e-10)^(-4/3) the same way, the offset mirrored.
template <class F> F FastPowM43(F h)
{
    using L = Lanes<F>;
    const auto i =
        SubI(Bits(h + L::Splat(kFrictionOffset)), Bits(L::Splat(std::bit_cast<float>(kPowBiasBits))));
    const F f = L::Splat(kPowBias) - ToFloat(i) * L::Splat(kPowFactor);
    return FloatOfBits(TruncToInt(f));
}

// 1/x refined once by Newton's step. The first estimate is the exact quotient: the processors'
// approximate reciprocals differ between vendors, and so would every result.
template <class F> F RcpNewton(F x)
{
    using L = Lanes<F>;
    const F r = L::Splat(1.0f) / x;
    return (r + r) - x * r * r;
}

template <class F> void ApplyFast(FastFunction function, const float *in, float *out, int n)
{
    using L = Lanes<F>;
    for (int k = 0; k < n; k += L::kWidth)
    {
        const F x = L::Load(in + k);
        F y = x;
        switch (function)
        {
        case FastFunction::Length:
            y = FastLength(x);
            break;
        case FastFunction::Pow43:
            y = FastPow43(x);
            break;
        case FastFunction::PowM43:
            y = FastPowM43(x);
            break;
        case FastFunction::RcpNewton:
            y = RcpNewton(x);
            break;
        }
        L::Store(out + k, y);
    }
}

// ---- Continuity ---------------------------------------------------------------------------

template <class F> typename Lanes<F>::M CellMask(const CPlaneTwoSimUnit &unit, std::int32_t k)
{
    using L = Lanes<F>;
    return MaskOf(AndI(L::LoadBytes(unit.validS + k), L::LoadBytes(unit.interior + k)));
}

// New depth from the face discharges and the sources; with Gamma every face discharge is first
// weighted by its face porosity; with Sinks the loss capacity, the negative sources and the gauge
// extraction take, in this order, what water there is (a demand that finds none is dropped).
template <class F, bool Gamma, bool Sinks> void Continuity(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (Skipped(unit))
        return;
    const F invDx = L::Splat(unit.invDx);
    const F invDy = L::Splat(unit.invDy);
    const F dt = L::Splat(unit.dt);
    const float cScalar = unit.dt * unit.invDx * unit.invDy;
    const F c = L::Splat(cScalar);
    const F negC = L::Splat(-cScalar);
    const F dvm = L::Splat(unit.depthValidMin);
    const F dx = L::Splat(unit.dx);
    const F dy = L::Splat(unit.dy);
    const F zero = Zero<F>();
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const auto mask = CellMask<F>(unit, k);
        F m0 = L::Load(unit.fluxM + k);
        F m1 = L::Load(unit.fluxM + k + 1);
        F n0 = L::Load(unit.fluxN + k);
        F n1 = L::Load(unit.fluxN + k + 32);
        if constexpr (Gamma)
        {
            m0 = L::Load(unit.gammaX + k) * m0;
            m1 = L::Load(unit.gammaX + k + 1) * m1;
            n0 = L::Load(unit.gammaY + k) * n0;
            n1 = L::Load(unit.gammaY + k + 32) * n1;
        }
        const F dep = L::Load(unit.dep + k);
        const F sources = L::Load(unit.connQa + k) + L::Load(unit.qaPlus + k) + L::Load(unit.qmPlus + k);
        F w = ((m0 - m1) * invDx + (n0 - n1) * invDy) * dt + sources * c + dep;
        w = Select(mask, w, zero);
        if constexpr (Sinks)
        {
            const F capacity = L::Load(unit.lossCapacity + k);
            const F absorbed = Select(w > zero, Min(w, capacity), zero);
            w = w - absorbed;
            L::Store(unit.lossCapacity + k, capacity - absorbed);
            const F demand = (L::Load(unit.qmMinus + k) + L::Load(unit.qaMinus + k)) * negC;
            const F out = Select(w > zero, Min(w, demand), zero);
            w = w - out;
            const F drained = Select(w > zero, Min(w, L::Load(unit.drainQ + k) * negC), zero);
            w = w - drained;
            L::Store(unit.drainVolStep + k, -drained * dx * dy);
        }
        L::Store(unit.depNext + k, w);
        L::Store(unit.wlev + k, Max(w, zero) + L::Load(unit.glev + k));
        L::StoreBytes(unit.wet + k, FlagsOf(And(mask, w > dvm)));
        L::Store(unit.depthMax + k, Max(L::Load(unit.depthMax + k), dep));
    }
}

// ---- Face activity and advection fluxes ---------------------------------------------------

// A face carries flow when it is open and one of its two cells is wet. With Advection the
// first-order upwind momentum fluxes follow from the current discharges and velocities; with
// Gamma every upwind discharge is weighted by its face porosity. A velocity of exactly 0 takes
// the downstream-index discharge, times 0.
template <class F, bool Advection, bool Gamma> void FaceActivity(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (Skipped(unit))
        return;
    const F half = L::Splat(0.5f);
    const F zero = Zero<F>();
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const auto wet = L::LoadBytes(unit.wet + k);
        const auto activeU = AndI(OrI(wet, L::LoadBytes(unit.wet + k - 1)), L::LoadBytes(unit.validU + k));
        const auto activeV = AndI(OrI(wet, L::LoadBytes(unit.wet + k - 32)), L::LoadBytes(unit.validV + k));
        L::StoreBytes(unit.activeU + k, activeU);
        L::StoreBytes(unit.activeV + k, activeV);
        if constexpr (Advection)
        {
            auto discharge = [&](const float *flux, const float *gamma, std::int32_t j)
            {
                if constexpr (Gamma)
                    return L::Load(gamma + j) * L::Load(flux + j);
                else
                    return L::Load(flux + j);
            };
            const auto onU = MaskOf(activeU);
            const auto onV = MaskOf(activeV);
            const float *u = unit.u;
            const float *v = unit.v;
            const F m0 = discharge(unit.fluxM, unit.gammaX, k);
            const F n0 = discharge(unit.fluxN, unit.gammaY, k);

            const F ucM = (L::Load(u + k) + L::Load(u + k + 1)) * half;
            const F mu = Select(ucM > zero, m0, discharge(unit.fluxM, unit.gammaX, k + 1)) * ucM;
            L::Store(unit.advMU + k, Select(onU, mu, zero));

            const F vcM = (L::Load(v + k + 31) + L::Load(v + k + 32)) * half;
            const F mv = Select(vcM > zero, m0, discharge(unit.fluxM, unit.gammaX, k + 32)) * vcM;
            L::Store(unit.advMV + k, Select(onU, mv, zero));

            const F ucN = (L::Load(u + k - 31) + L::Load(u + k + 1)) * half;
            const F nu = Select(ucN > zero, n0, discharge(unit.fluxN, unit.gammaY, k + 1)) * ucN;
            L::Store(unit.advNU + k, Select(onV, nu, zero));

            const F vcN = (L::Load(v + k) + L::Load(v + k + 32)) * half;
            const F nv = Select(vcN > zero, n0, discharge(unit.fluxN, unit.gammaY, k + 32)) * vcN;
            L::Store(unit.advNV + k, Select(onV, nv, zero));
        }
    }
}

// ---- Momentum of modes 2, 6 and 14 --------------------------------------------------------

// The arrays of one face direction: x faces (between k - 1 and k) or y faces (k - 32 and k).
struct FaceArrays
{
    std::int32_t back;                               // offset of the cell behind the face: 1 or 32
    const std::uint8_t *active;                      // activeU / activeV
    const float *flux;                               // fluxM / fluxN
    const float *along;                              // velocity along the face normal: u / v
    const float *across;                             // the other velocity: v / u
    std::int32_t across0, across1, across2, across3; // the four cross velocities, in summing order
    const float *gn2, *drag, *invGamma;
    const float *adv0; // advMU / advNV: difference over `back`
    const float *adv1; // advMV / advNU: difference over the other offset
    std::int32_t adv1Back;
    float invD0, invD1; // spacings of the two advection differences
    float *fluxNext, *velocityNext;
};

// Mode 2: pressure and friction; 6 adds advection; 14 weights advection by the face porosity and
// adds building drag to the friction.
template <class F, int Mode> void MomentumFaces(CPlaneTwoSimUnit &unit, const FaceArrays &a, float invD)
{
    using L = Lanes<F>;
    const F zero = Zero<F>();
    const F one = L::Splat(1.0f);
    const F g = L::Splat(kGravity);
    const F quarter = L::Splat(0.25f);
    const F offset = L::Splat(kFrictionOffset);
    const F invSpacing = L::Splat(invD);
    const F invD0 = L::Splat(a.invD0);
    const F invD1 = L::Splat(a.invD1);
    const F dt = L::Splat(unit.dt);
    const F halfDt = L::Splat(unit.dt * 0.5f);
    const F dvm = L::Splat(unit.depthValidMin);
    const F speedMax = L::Splat(unit.speedMax);
    const F negSpeedMax = L::Splat(-unit.speedMax);
    const bool idleStoresZero = !(unit.speedMax < 0.0f);
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const std::int32_t b = k - a.back;
        const F wl = L::Load(unit.wlev + k);
        const F wlBack = L::Load(unit.wlev + b);
        const F h = Max(wl, wlBack) - Max(L::Load(unit.glev + k), L::Load(unit.glev + b));
        const auto computed =
            And(MaskOf(AndI(L::LoadBytes(unit.interior + k), L::LoadBytes(a.active + k))), h > dvm);
        // Lanes of no computed face end with a discharge and a velocity of +0 (within a limit
        // that is not negative): a dry stretch costs two stores.
        if (idleStoresZero && !Any(computed))
        {
            L::Store(a.velocityNext + k, zero);
            L::Store(a.fluxNext + k, zero);
            continue;
        }
        const F p = (wl - wlBack) * invSpacing * (g * h);
        const F r = Select(computed, RcpNewton(h), zero);
        const F cross = (L::Load(a.across + k + a.across0) + L::Load(a.across + k + a.across1) +
                         L::Load(a.across + k + a.across2) + L::Load(a.across + k + a.across3)) *
                        quarter;
        const F along = L::Load(a.along + k);
        const F speed = Select(computed, FastLength(cross * cross + along * along), zero);
        const F e = Select(computed, FastPow43(r + offset), zero);
        F z;
        if constexpr (Mode == 14)
            z = (e * L::Load(a.gn2 + k) + L::Load(a.drag + k)) * halfDt * speed;
        else
            z = e * L::Load(a.gn2 + k) * halfDt * speed;
        const F flux = L::Load(a.flux + k);
        F adv = zero;
        if constexpr (Mode != 2)
        {
            adv = (L::Load(a.adv0 + k) - L::Load(a.adv0 + b)) * invD0 +
                  (L::Load(a.adv1 + k) - L::Load(a.adv1 + k - a.adv1Back)) * invD1;
            adv = Select(flux == zero, zero, adv);
            if constexpr (Mode == 14)
                adv = adv * L::Load(a.invGamma + k);
        }
        F q = Select(computed, ((one - z) * flux - (adv + p) * dt) * RcpNewton(one + z), zero);
        // No discharge against strong friction, and none out of a dry cell.
        const auto wetHere = MaskOf(L::LoadBytes(unit.wet + k));
        const auto wetBack = MaskOf(L::LoadBytes(unit.wet + b));
        const auto cut = Or(z > one, Or(And(q < zero, Not(wetHere)), And(q > zero, Not(wetBack))));
        q = Select(cut, zero, q);
        const F vel = r * q;
        const auto over = Or(vel > speedMax, vel < negSpeedMax);
        const F limited = Select(vel > zero, speedMax, negSpeedMax);
        L::Store(a.velocityNext + k, Select(over, limited, vel));
        L::Store(a.fluxNext + k, Select(over, h * limited, q));
    }
}

template <class F, int Mode> void MomentumVector(CPlaneTwoSimUnit &unit)
{
    if (Skipped(unit))
        return;
    // x face: vbar = (v[k] + v[k+32] + v[k-1] + v[k+31]) / 4; A from advMU over x, advMV over y.
    const FaceArrays x{1,  unit.activeU, unit.fluxM, unit.u,         unit.v,         0,          32,
                       -1, 31,           unit.gn2U,  unit.dragU,     unit.invGammaU, unit.advMU, unit.advMV,
                       32, unit.invDx,   unit.invDy, unit.fluxMNext, unit.uNext};
    // y face: ubar = (u[k] + u[k+1] + u[k-32] + u[k-31]) / 4; A from advNV over y, advNU over x.
    const FaceArrays y{32,  unit.activeV, unit.fluxN, unit.v,         unit.u,         0,          1,
                       -32, -31,          unit.gn2V,  unit.dragV,     unit.invGammaV, unit.advNV, unit.advNU,
                       1,   unit.invDy,   unit.invDx, unit.fluxNNext, unit.vNext};
    MomentumFaces<F, Mode>(unit, x, unit.invDx);
    MomentumFaces<F, Mode>(unit, y, unit.invDy);
}

// ---- Time-step check ----------------------------------------------------------------------

// 3 when some element fails (wave speed over the limit, a connector emptying a cell in too few
// steps, or a state that is not finite), else 4 when every element allows doubling, else 0.
// The failing tests are written as negated ordered compares so that a NaN fails them.
template <class F> int CheckStep(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (Skipped(unit))
        return 0;
    const F zero = Zero<F>();
    const F fourG = L::Splat(kFourGravity);
    const F two = L::Splat(2.0f);
    const F rateFactor = L::Splat(unit.invDx * unit.invDy);
    const F threshold = L::Splat(kDrainingThreshold);
    const F noDraining = L::Splat(kNoDraining);
    const F negNoDraining = L::Splat(-kNoDraining);
    const F dt = L::Splat(unit.dt);
    const F limit = L::Splat(unit.cflLimitSq);
    const F doubleLimit = L::Splat(unit.cflDoubleLimitSq);
    const F minSteps = L::Splat(unit.cflMinStepsToZero);
    const F minSteps2 = L::Splat(unit.cflMinStepsToZero2);
    auto failed = zero < zero;
    auto doubling = zero == zero;
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const F depth = L::Load(unit.depNext + k);
        const F c2 = Select(MaskOf(L::LoadBytes(unit.wet + k)), fourG * depth, zero);
        const F un = L::Load(unit.uNext + k);
        const F vn = L::Load(unit.vNext + k);
        const F v2 = Select(MaskOf(L::LoadBytes(unit.activeU + k)), un * un, zero) +
                     Select(MaskOf(L::LoadBytes(unit.activeV + k)), vn * vn, zero);
        const F w = two * Sqrt(c2 * v2) + (c2 + v2);
        const F r = rateFactor * L::Load(unit.connQa + k);
        // Most cells have no connector draining them: the quotient is then left out.
        const auto notDraining = r > threshold;
        const F steps = All(notDraining) ? noDraining : Select(notDraining, noDraining, -(depth / (r * dt)));
        const auto fails =
            Or(Or(Not(w <= limit), Not(steps >= minSteps)),
               Or(Not(steps <= noDraining), Or(Not(depth <= noDraining), Not(depth >= negNoDraining))));
        failed = Or(failed, fails);
        doubling = And(doubling, And(w<doubleLimit, steps> minSteps2));
    }
    if (Any(failed))
        return 3;
    return All(doubling) ? 4 : 0;
}

// ---- Rain ---------------------------------------------------------------------------------

// One interval of rain at the current rate into the next depth of every valid own cell; the
// block's state does not matter.
template <class F> void Rain(CPlaneTwoSimUnit &unit)
{
    using L = Lanes<F>;
    if (!unit.precip)
        return;
    const F interval = L::Splat(kRainCallInterval);
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; k += L::kWidth)
    {
        const F depth = L::Load(unit.depNext + k);
        const F wetted = depth + interval * L::Load(unit.precip + k);
        L::Store(unit.depNext + k, Select(CellMask<F>(unit, k), wetted, depth));
    }
}

} // namespace
} // namespace PlaneTwo

#include "plane/plane_sweep_rain_body.h"

// The named forms of one lane type.
#define SKENGINE_DEFINE_PLANE_FLOW_KERNELS(suffix, F)                                                        \
    void CalcEqCont##suffix(CPlaneTwoSimUnit &unit)                                                          \
    {                                                                                                        \
        Continuity<F, false, false>(unit);                                                                   \
    }                                                                                                        \
    void CalcEqContQaMinus##suffix(CPlaneTwoSimUnit &unit)                                                   \
    {                                                                                                        \
        Continuity<F, false, true>(unit);                                                                    \
    }                                                                                                        \
    void CalcEqContGamma##suffix(CPlaneTwoSimUnit &unit)                                                     \
    {                                                                                                        \
        Continuity<F, true, false>(unit);                                                                    \
    }                                                                                                        \
    void CalcEqContGammaQaMinus##suffix(CPlaneTwoSimUnit &unit)                                              \
    {                                                                                                        \
        Continuity<F, true, true>(unit);                                                                     \
    }                                                                                                        \
    void CalcFaceActive##suffix(CPlaneTwoSimUnit &unit)                                                      \
    {                                                                                                        \
        FaceActivity<F, false, false>(unit);                                                                 \
    }                                                                                                        \
    void CalcFaceActiveAdv##suffix(CPlaneTwoSimUnit &unit)                                                   \
    {                                                                                                        \
        FaceActivity<F, true, false>(unit);                                                                  \
    }                                                                                                        \
    void CalcFaceActiveAdvGamma##suffix(CPlaneTwoSimUnit &unit)                                              \
    {                                                                                                        \
        FaceActivity<F, true, true>(unit);                                                                   \
    }                                                                                                        \
    void CalcEqMot2##suffix(CPlaneTwoSimUnit &unit)                                                          \
    {                                                                                                        \
        MomentumVector<F, 2>(unit);                                                                          \
    }                                                                                                        \
    void CalcEqMot6##suffix(CPlaneTwoSimUnit &unit)                                                          \
    {                                                                                                        \
        MomentumVector<F, 6>(unit);                                                                          \
    }                                                                                                        \
    void CalcEqMot14##suffix(CPlaneTwoSimUnit &unit)                                                         \
    {                                                                                                        \
        MomentumVector<F, 14>(unit);                                                                         \
    }                                                                                                        \
    int CheckDt##suffix(CPlaneTwoSimUnit &unit)                                                              \
    {                                                                                                        \
        return CheckStep<F>(unit);                                                                           \
    }                                                                                                        \
    void AddPrecip##suffix(CPlaneTwoSimUnit &unit)                                                           \
    {                                                                                                        \
        Rain<F>(unit);                                                                                       \
    }                                                                                                        \
    void AddPrecipPaddy##suffix(CPlaneTwoSimUnit &unit)                                                      \
    {                                                                                                        \
        PaddyRain<F>(unit);                                                                                  \
    }                                                                                                        \
    void CalcSweptAway##suffix(CPlaneTwoSimUnit &unit)                                                       \
    {                                                                                                        \
        SweptAway<F>(unit);                                                                                  \
    }
