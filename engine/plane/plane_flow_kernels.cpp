// The scalar forms of the plane kernels, the scalar-only momentum of modes 0 and 1, and the
// lookup that binds each kernel of the table to its form.
#include "plane/plane_flow_kernels_body.h"

#include <cmath>

namespace PlaneTwo
{

SKENGINE_DEFINE_PLANE_FLOW_KERNELS(, float)

namespace
{

constexpr float kModeZeroExponent = -1.3333334f;

// The arrays of one face direction for modes 0 and 1.
struct ScalarFaces
{
    std::int32_t back; // offset of the cell behind the face: 1 (x) or 32 (y)
    const std::uint8_t *active;
    const float *flux;
    const float *along;  // velocity across the face: u (x) or v (y)
    const float *across; // the other velocity, summed at four offsets in this order
    std::int32_t across0, across1, across2, across3;
    const float *gn2, *drag;
    float invD;
    float *fluxNext, *velocityNext;
};

// Face depth is the mean of the two new cell depths; friction is semi-implicit. Every face is
// computed, halo columns included (the halo exchange overwrites those). Mode 0 takes the exact
// power and square root, mode 1 adds building drag with the fast approximations.
template <bool Drag> void MomentumScalarFaces(CPlaneTwoSimUnit &unit, const ScalarFaces &a)
{
    const float dvm = unit.depthValidMin;
    const float dt = unit.dt;
    for (std::int32_t k = kFirstRowElement; k < kEndRowElement; ++k)
    {
        const std::int32_t b = k - a.back;
        const float h = (Max(unit.depNext[b], 0.0f) + Max(unit.depNext[k], 0.0f)) * 0.5f;
        const bool computed = a.active[k] && (unit.wet[b] || unit.wlev[k] >= unit.glev[b]) &&
                              (unit.wet[k] || unit.wlev[b] >= unit.glev[k]) && h > dvm;
        if (!computed)
        {
            a.fluxNext[k] = 0.0f;
            a.velocityNext[k] = 0.0f;
            continue;
        }
        // The pressure gradient acts from the side the water stands on: the higher cell when the
        // difference reaches the wet depth, else the lower one.
        const float d = unit.wlev[k] - unit.wlev[b];
        const bool pressure = (unit.wet[k] && dvm <= d) || (unit.wet[b] && !(dvm <= d));
        const float p = pressure ? d * a.invD * (h * kGravity) : 0.0f;
        const float s = a.across[k + a.across0] + a.across[k + a.across1] + a.across[k + a.across2] +
                        a.across[k + a.across3];
        const float along = a.along[k];
        const float b2 = s * s * 0.0625f + along * along;
        float z;
        if constexpr (Drag)
        {
            const float e = FastPowM43(h);
            z = FastLength(b2) * ((a.drag[k] / e + a.gn2[k]) * dt * 0.5f) * e;
        }
        else
        {
            z = Sqrt(b2) * a.gn2[k] * (std::pow(h, kModeZeroExponent) * 0.5f * dt);
        }
        const float q = ((1.0f - z) * a.flux[k] - dt * p) / (z + 1.0f);
        a.fluxNext[k] = q;
        a.velocityNext[k] = q / h;
    }
}

template <bool Drag> void MomentumScalar(CPlaneTwoSimUnit &unit)
{
    if (Skipped(unit))
        return;
    // x face: speed from (v[k+31] + v[k-1] + v[k+32] + v[k]) / 4 and u[k].
    const ScalarFaces x{1, unit.activeU, unit.fluxM, unit.u,     unit.v,         31,        -1, 32,
                        0, unit.gn2U,    unit.dragU, unit.invDx, unit.fluxMNext, unit.uNext};
    // y face: speed from (u[k-31] + u[k-32] + u[k+1] + u[k]) / 4 and v[k].
    const ScalarFaces y{32, unit.activeV, unit.fluxN, unit.v,     unit.u,         -31,       -32, 1,
                        0,  unit.gn2V,    unit.dragV, unit.invDy, unit.fluxNNext, unit.vNext};
    MomentumScalarFaces<Drag>(unit, x);
    MomentumScalarFaces<Drag>(unit, y);
}

template <class Fn> Fn ByLanes(int lanes, Fn scalar, Fn sse, Fn avx, Fn avx512)
{
    switch (lanes)
    {
    case 1:
        return scalar;
    case 4:
        return sse;
    case 8:
        return avx;
    case 16:
        return avx512;
    default:
        return nullptr;
    }
}

} // namespace

void CalcEqMot0(CPlaneTwoSimUnit &unit)
{
    MomentumScalar<false>(unit);
}

void CalcEqMot1(CPlaneTwoSimUnit &unit)
{
    MomentumScalar<true>(unit);
}

UnitKernelFn FindFlowKernel(PlaneKernel kernel, int lanes)
{
    switch (kernel)
    {
    case PlaneKernel::CalcEqCont:
        return ByLanes<UnitKernelFn>(lanes, CalcEqCont, CalcEqContSse, CalcEqContAvx, CalcEqContAvx512);
    case PlaneKernel::CalcEqContQaMinus:
        return ByLanes<UnitKernelFn>(lanes, CalcEqContQaMinus, CalcEqContQaMinusSse, CalcEqContQaMinusAvx, CalcEqContQaMinusAvx512);
    case PlaneKernel::CalcEqContGamma:
        return ByLanes<UnitKernelFn>(lanes, CalcEqContGamma, CalcEqContGammaSse, CalcEqContGammaAvx, CalcEqContGammaAvx512);
    case PlaneKernel::CalcEqContGammaQaMinus:
        return ByLanes<UnitKernelFn>(lanes, CalcEqContGammaQaMinus, CalcEqContGammaQaMinusSse,
                                     CalcEqContGammaQaMinusAvx, CalcEqContGammaQaMinusAvx512);
    case PlaneKernel::CalcFaceActive:
        return ByLanes<UnitKernelFn>(lanes, CalcFaceActive, CalcFaceActiveSse, CalcFaceActiveAvx, CalcFaceActiveAvx512);
    case PlaneKernel::CalcFaceActiveAdv:
        return ByLanes<UnitKernelFn>(lanes, CalcFaceActiveAdv, CalcFaceActiveAdvSse, CalcFaceActiveAdvAvx, CalcFaceActiveAdvAvx512);
    case PlaneKernel::CalcFaceActiveAdvGamma:
        return ByLanes<UnitKernelFn>(lanes, CalcFaceActiveAdvGamma, CalcFaceActiveAdvGammaSse,
                                     CalcFaceActiveAdvGammaAvx, CalcFaceActiveAdvGammaAvx512);
    case PlaneKernel::CalcEqMot0:
        return lanes == 1 ? CalcEqMot0 : nullptr;
    case PlaneKernel::CalcEqMot1:
        return lanes == 1 ? CalcEqMot1 : nullptr;
    case PlaneKernel::CalcEqMot2:
        return ByLanes<UnitKernelFn>(lanes, CalcEqMot2, CalcEqMot2Sse, CalcEqMot2Avx, CalcEqMot2Avx512);
    case PlaneKernel::CalcEqMot6:
        return ByLanes<UnitKernelFn>(lanes, CalcEqMot6, CalcEqMot6Sse, CalcEqMot6Avx, CalcEqMot6Avx512);
    case PlaneKernel::CalcEqMot14:
        return ByLanes<UnitKernelFn>(lanes, CalcEqMot14, CalcEqMot14Sse, CalcEqMot14Avx, CalcEqMot14Avx512);
    case PlaneKernel::AddPrecip:
        return ByLanes<UnitKernelFn>(lanes, AddPrecip, AddPrecipSse, AddPrecipAvx, AddPrecipAvx512);
    case PlaneKernel::AddPrecipPaddy:
        return ByLanes<UnitKernelFn>(lanes, AddPrecipPaddy, AddPrecipPaddySse, AddPrecipPaddyAvx, AddPrecipPaddyAvx512);
    case PlaneKernel::CalcSweptAway:
        return ByLanes<UnitKernelFn>(lanes, CalcSweptAway, CalcSweptAwaySse, CalcSweptAwayAvx, CalcSweptAwayAvx512);
    default:
        return nullptr;
    }
}

UnitCheckFn FindCheckKernel(int lanes)
{
    return ByLanes<UnitCheckFn>(lanes, CheckDt, CheckDtSse, CheckDtAvx, CheckDtAvx512);
}

void ApplyFastFunction(FastFunction function, int lanes, const float *in, float *out, int n)
{
    switch (lanes)
    {
    case 4:
        ApplyFastFunctionSse(function, in, out, n);
        break;
    case 8:
        ApplyFastFunctionAvx(function, in, out, n);
        break;
    case 16:
        ApplyFastFunctionAvx512(function, in, out, n);
        break;
    default:
        ApplyFast<float>(function, in, out, n);
        break;
    }
}

} // namespace PlaneTwo
