#include "plane/plane_kernel_table.h"

#include "plane/plane_flow_kernels.h"
#include "plane/plane_unit.h"

#include <cstdlib>
#include <cstring>

namespace PlaneTwo
{

namespace
{

constexpr int kVariant4 = 32;
constexpr int kVariant8 = 64;

bool IsVectorBase(int mode)
{
    return mode == 2 || mode == 6 || mode == 14;
}

bool IsVariant(int mode)
{
    return IsVectorBase(mode - kVariant4) || IsVectorBase(mode - kVariant8);
}

PlaneKernelEntry Kernel(PlaneKernel kernel, int lanes)
{
    PlaneKernelEntry e;
    e.kernel = kernel;
    e.lanes = static_cast<std::uint8_t>(lanes);
    if (kernel == PlaneKernel::CheckDt)
        e.check = BindPlaneCheck(lanes);
    else
        e.run = BindPlaneKernel(kernel, lanes, false);
    return e;
}

PlaneKernelEntry Halo(PlaneKernel kernel, bool corners)
{
    PlaneKernelEntry e;
    e.kernel = kernel;
    e.corners = corners;
    e.run = BindPlaneKernel(kernel, 0, corners);
    return e;
}

bool Bound(const PlaneKernelEntry &e)
{
    return e.kernel == PlaneKernel::CheckDt ? e.check != nullptr : e.run != nullptr;
}

} // namespace

bool PlaneKernelTable::Runnable() const
{
    for (const PlaneKernelEntry *e : {&continuityKernel, &haloAfterContinuity, &faceKernel, &haloAfterFaces,
                                      &momentumKernel, &haloAfterMomentum, &checkKernel})
    {
        if (e->kernel == PlaneKernel::None || !Bound(*e))
            return false;
    }
    for (const PlaneKernelEntry *e : {&sweptAwayKernel, &precipKernel})
    {
        if (e->kernel != PlaneKernel::None && !Bound(*e))
            return false;
    }
    return true;
}

bool ProcessorRuns8Lanes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2");
}

bool ProcessorRuns16Lanes()
{
    __builtin_cpu_init();
    return ProcessorRuns8Lanes() && __builtin_cpu_supports("avx512f");
}

int PlaneLaneOverride()
{
    const char *value = std::getenv("SKENGINE_PLANE_LANES");
    if (!value)
        return 0;
    for (const char *accepted : {"1", "4", "8"})
    {
        if (std::strcmp(value, accepted) == 0)
            return *accepted - '0';
    }
    return 0;
}

int StoredEquationMode(int mode, bool processorRuns8Lanes, int laneOverride)
{
    // A variant given back (every reselection passes the stored mode) is derived again, so that an
    // 8-lane mode never reaches a processor or an override that does not allow it.
    if (IsVariant(mode))
        mode &= ~(kVariant4 | kVariant8);
    if (!IsVectorBase(mode))
        return mode;
    const bool eight = processorRuns8Lanes && (laneOverride == 0 || laneOverride == 8);
    return mode + (eight ? kVariant8 : kVariant4);
}

bool BuildPlaneKernelTable(int storedMode, const PlaneKernelSwitches &switches, int laneOverride,
                           PlaneKernelTable &table)
{
    const int base = IsVariant(storedMode) ? storedMode & ~(kVariant4 | kVariant8) : storedMode;
    if (base != 0 && base != 1 && !IsVariant(storedMode))
        return false;
    const bool eightLanes = storedMode >= kVariant8 && IsVariant(storedMode);
    // The 8-lane variant runs 16 lanes where the processor has them, unless 8 lanes were asked
    // for: the forms give the same bits, and twice the lanes keep twice the cells in flight
    // through the momentum kernel's two divisions.
    const int wide = laneOverride != 8 && ProcessorRuns16Lanes() ? 16 : 8;
    const int lanes = eightLanes ? wide : (laneOverride == 1 ? 1 : 4);
    const bool corners = (storedMode & 6) == 6;

    PlaneKernelTable t;
    if (base == 14)
        t.continuityKernel = Kernel(
            switches.negativeSources ? PlaneKernel::CalcEqContGammaQaMinus : PlaneKernel::CalcEqContGamma, lanes);
    else
        t.continuityKernel =
            Kernel(switches.negativeSources ? PlaneKernel::CalcEqContQaMinus : PlaneKernel::CalcEqCont, lanes);
    t.haloAfterContinuity = Halo(PlaneKernel::HaloAfterContinuity, corners);

    switch (base)
    {
    case 0:
        t.faceKernel = Kernel(PlaneKernel::CalcFaceActive, lanes);
        t.momentumKernel = Kernel(PlaneKernel::CalcEqMot0, 1);
        break;
    case 1:
        t.faceKernel = Kernel(PlaneKernel::CalcFaceActive, lanes);
        t.momentumKernel = Kernel(PlaneKernel::CalcEqMot1, 1);
        break;
    case 2:
        t.faceKernel = Kernel(PlaneKernel::CalcFaceActive, lanes);
        t.momentumKernel = Kernel(PlaneKernel::CalcEqMot2, lanes);
        break;
    case 6:
        t.faceKernel = Kernel(PlaneKernel::CalcFaceActiveAdv, lanes);
        t.momentumKernel = Kernel(PlaneKernel::CalcEqMot6, lanes);
        break;
    default:
        t.faceKernel = Kernel(PlaneKernel::CalcFaceActiveAdvGamma, lanes);
        t.momentumKernel = Kernel(PlaneKernel::CalcEqMot14, lanes);
        break;
    }
    t.haloAfterFaces = Halo(PlaneKernel::HaloAfterFaces, corners);
    t.haloAfterMomentum = Halo(PlaneKernel::HaloAfterMomentum, corners);

    // The swept-away index is computed only in the modes that carry building drag on faces.
    if (switches.sweptAwayIndex && (base == 0 || base == 14))
        t.sweptAwayKernel = Kernel(PlaneKernel::CalcSweptAway, lanes);
    t.checkKernel = Kernel(PlaneKernel::CheckDt, lanes);
    if (switches.precipitation)
        t.precipKernel = Kernel(switches.paddyTypes ? PlaneKernel::AddPrecipPaddy : PlaneKernel::AddPrecip, lanes);

    table = t;
    return true;
}

UnitKernelFn BindPlaneKernel(PlaneKernel kernel, int lanes, bool corners)
{
    // The numerical kernels are bound by kernel and lane width; a kernel without a form in this
    // build stays null, and a table holding it cannot be run.
    switch (kernel)
    {
    case PlaneKernel::HaloAfterContinuity:
        return corners ? HaloAfterContinuityAll : HaloAfterContinuityEdges;
    case PlaneKernel::HaloAfterFaces:
        return corners ? HaloAfterFacesAll : HaloAfterFacesEdges;
    case PlaneKernel::HaloAfterMomentum:
        return corners ? HaloAfterMomentumAll : HaloAfterMomentumEdges;
    default:
        return FindFlowKernel(kernel, lanes);
    }
}

UnitCheckFn BindPlaneCheck(int lanes)
{
    return FindCheckKernel(lanes);
}

} // namespace PlaneTwo
