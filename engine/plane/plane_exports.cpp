// The flat interface of the plane simulator.
#include "SkEngine.h"
#include "SkEngineInternal.h"

#include "handles.h"
#include "plane/plane_handles.h"
#include "plane/plane_sim.h"
#include "sim_ctrl.h"

#include <memory>

using PlaneTwo::CPlaneTwoSim;

SK_API SkPlaneHandle SkPlane_Create(SkCtrlHandle ctrl)
{
    auto sim = std::make_unique<CPlaneTwoSim>();
    CPlaneTwoSim *plane = sim.get();
    // The raw pointer is taken before the move, because the moved-from unique_ptr is null and
    // could give neither the index call nor the handle anything. The controller receives ownership
    // on registration, so the handle does not own the simulator and must not be used to delete it.
    plane->SetIndex(FromHandle<CSimCtrl>(ctrl)->RegisterSim(std::move(sim)));
    return ToHandle<SkPlaneHandle>(plane);
}

SK_API void SkPlane_SetDxy(SkPlaneHandle plane, double dx, double dy)
{
    Plane(plane)->SetDxy(dx, dy);
}

SK_API void SkPlane_SetDepthValidMin(SkPlaneHandle plane, float depth, int mask)
{
    // Flags cross the flat interface as int, and a nonzero value counts as true, negative ones
    // included.
    Plane(plane)->SetDepthValidMin(depth, mask != 0);
}

SK_API void SkPlane_SetSpeedMax(SkPlaneHandle plane, float speed)
{
    Plane(plane)->SetSpeedMax(speed);
}

SK_API void SkPlane_SetCoefDragBuilding(SkPlaneHandle plane, float coef)
{
    Plane(plane)->SetCoefDragBuilding(coef);
}

SK_API void SkPlane_SetEnableIndependentGammaXY(SkPlaneHandle plane, int enable)
{
    Plane(plane)->SetIndependentGammaXY(enable != 0);
}

SK_API void SkPlane_SetGammaValidMin(SkPlaneHandle plane, float gamma)
{
    Plane(plane)->SetGammaValidMin(gamma);
}

SK_API bool SkPlane_SetCallbackUserData(SkPlaneHandle plane, void *user)
{
    Plane(plane)->SetCallbackUserData(user);
    // The result is fixed at true, here and for the ground data callback, so it tells a caller
    // nothing about whether the pointer is usable.
    return true;
}

SK_API bool SkPlane_SetCallbackGetGroundData(SkPlaneHandle plane, SkPlaneGroundDataCallback callback)
{
    Plane(plane)->SetGroundDataCallback(callback);
    return true;
}

SK_API void SkPlane_SetCallbackPaddyDamExists(SkPlaneHandle plane, SkPlanePaddyDamExistsCallback callback)
{
    Plane(plane)->SetPaddyDamExistsCallback(callback);
}

SK_API void SkPlane_SetCallbackGetPaddyDamData(SkPlaneHandle plane, SkPlanePaddyDamDataCallback callback)
{
    Plane(plane)->SetPaddyDamDataCallback(callback);
}

SK_API void SkPlane_SetDtRange(SkPlaneHandle plane, float largest, float smallest)
{
    // The largest step comes first. Both are floats, so swapped arguments would compile without a
    // word.
    Plane(plane)->SetDtRange(largest, smallest);
}

SK_API void SkPlane_Configurate(SkPlaneHandle plane)
{
    Plane(plane)->Configurate();
}

SK_API void SkPlane_SetEquationMode(SkPlaneHandle plane, int mode)
{
    Plane(plane)->SetEquationMode(mode);
}

SK_API void SkPlane_EnablePrecip(SkPlaneHandle plane, int enable)
{
    Plane(plane)->EnablePrecip(enable != 0);
}

SK_API void SkPlane_EnableQaEnvMinus(SkPlaneHandle plane, int enable)
{
    Plane(plane)->EnableNegativeSources(enable != 0);
}

SK_API void SkPlane_SetCflMinStepsToZero(SkPlaneHandle plane, float v)
{
    Plane(plane)->SetCflMinStepsToZero(v);
}

SK_API void SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(SkPlaneHandle plane, double t)
{
    Plane(plane)->SetStopEqMotTime(t);
}

SK_API void SkPlane_SetGroundLevel(SkPlaneHandle plane, int32_t i, int32_t j, float z)
{
    Plane(plane)->SetGroundLevel(i, j, z);
}

SK_API void SkPlane_SetDepth(SkPlaneHandle plane, int32_t i, int32_t j, float depth)
{
    Plane(plane)->SetDepth(i, j, depth);
}

SK_API bool SkPlane_ActivateCell(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
{
    return Plane(plane)->ActivateCell(i, j, valid != 0);
}

SK_API bool SkPlane_ActivateCellU(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
{
    return Plane(plane)->ActivateCellU(i, j, valid != 0);
}

SK_API bool SkPlane_ActivateCellV(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
{
    return Plane(plane)->ActivateCellV(i, j, valid != 0);
}

SK_API void SkPlane_SetQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q)
{
    Plane(plane)->SetQaVar(i, j, q);
}

SK_API void SkPlane_AddQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q)
{
    Plane(plane)->AddQaVar(i, j, q);
}

SK_API void SkPlane_SetQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate)
{
    Plane(plane)->SetQmEnv(i, j, rate);
}

SK_API void SkPlane_AddQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate)
{
    Plane(plane)->AddQmEnv(i, j, rate);
}

SK_API void SkPlane_SetPrecip(SkPlaneHandle plane, int32_t i, int32_t j, float intensity)
{
    Plane(plane)->SetPrecip(i, j, intensity);
}

SK_API void SkPlaneInternal_SetPrecipRuns(SkPlaneHandle plane, const SkPlaneCellRun *runs, int32_t runCount,
                                          const float *rates, float uniformRate)
{
    // This has to precede the span: a negative count cast to size_t would become an enormous
    // length, -1 turning into the largest size_t. An empty request leaves the plane's
    // precipitation as it was. The rates pointer is passed on unchecked.
    if (runs == nullptr || runCount <= 0)
        return;
    Plane(plane)->SetPrecipRuns(std::span<const SkPlaneCellRun>(runs, static_cast<std::size_t>(runCount)),
                                rates, uniformRate);
}

SK_API int32_t SkPlane_GetUnitNum(SkPlaneHandle plane)
{
    return Plane(plane)->GetUnitNum();
}

SK_API bool SkPlane_SetFirstUnit(SkPlaneHandle plane)
{
    // Moves the plane's current block, which the array getters, the activity query and the origin
    // query below then read. A caller therefore positions here or with the next-block call before
    // reading, and reads one block at a time.
    return Plane(plane)->SetFirstUnit();
}

SK_API bool SkPlane_SetNextUnit(SkPlaneHandle plane)
{
    return Plane(plane)->SetNextUnit();
}

namespace
{

// Takes the array by its member pointer, so one body serves the float and byte arrays. The block's
// pointer is read at the moment of the call and returned without copying; a caller should fetch it
// again after a step instead of keeping it. Without a current block the result is null.
template <class T> const T *CurrentArray(SkPlaneHandle plane, T *PlaneTwo::CPlaneTwoSimUnit::*array)
{
    const PlaneTwo::CPlaneTwoSimUnit *unit = Plane(plane)->CurrentUnit();
    return unit ? unit->*array : nullptr;
}

} // namespace

SK_API const float *SkPlane_GetWlev(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::wlev);
}

SK_API const float *SkPlane_GetGlev(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::glev);
}

SK_API const float *SkPlane_GetDepthMax(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::depthMax);
}

SK_API const uint8_t *SkPlane_GetIsSlopeUV(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::isSlopeUV);
}

SK_API const uint8_t *SkPlane_GetValidS(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::validS);
}

SK_API const uint8_t *SkPlane_GetValidU(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::validU);
}

SK_API const uint8_t *SkPlane_GetValidV(SkPlaneHandle plane)
{
    return CurrentArray(plane, &PlaneTwo::CPlaneTwoSimUnit::validV);
}

SK_API const float *SkPlane_GetDep(SkPlaneHandle plane)
{
    // Depth and the two velocities go through the simulator's own getters, not the helper above,
    // so its null rule is not decided here.
    return Plane(plane)->GetDep();
}

SK_API const float *SkPlane_GetU(SkPlaneHandle plane)
{
    return Plane(plane)->GetU();
}

SK_API const float *SkPlane_GetV(SkPlaneHandle plane)
{
    return Plane(plane)->GetV();
}

SK_API bool SkPlane_IsActive(SkPlaneHandle plane)
{
    const PlaneTwo::CPlaneTwoSimUnit *unit = Plane(plane)->CurrentUnit();
    // False means either no current block or one that is not fully active.
    return unit && unit->IsFullyActive();
}

SK_API void SkPlane_GetIj0(SkPlaneHandle plane, int32_t *i0, int32_t *j0)
{
    const PlaneTwo::CPlaneTwoSimUnit *unit = Plane(plane)->CurrentUnit();
    // Without a current block neither output is written, so callers should preset them. Each
    // pointer may also be null when only the other index is wanted.
    if (!unit)
        return;
    // The outermost blocks' first cells lie beyond int32; they come back wrapped.
    if (i0)
        *i0 = static_cast<int32_t>(unit->FirstCellI());
    if (j0)
        *j0 = static_cast<int32_t>(unit->FirstCellJ());
}

SK_API int32_t SkPlane_GetIm(SkPlaneHandle)
{
    // The side counts the halo cells as well as the block's own, so it is the row stride of the
    // arrays returned above: column 2 of row 3 is element 2 + 3 * side. The handle is not used, as
    // the size is the same for every block.
    return PlaneTwo::kUnitSide;
}

SK_API int32_t SkPlane_GetJm(SkPlaneHandle)
{
    return PlaneTwo::kUnitSide;
}
