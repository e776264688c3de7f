// The flat interface of the plane's gauges, paddy dams and building swept-away evaluation.
#include "SkEngine.h"

#include "draw_log.h"
#include "handles.h"
#include "plane/plane_gauge.h"
#include "plane/plane_handles.h"
#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"

using PlaneTwo::CPaddyDamDrainage;
using PlaneTwo::CPaddyDamType;
using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoWaterLevelGauge;

namespace
{

CPaddyDamType *Dam(SkPlaneTwoPaddyDamHandle dam)
{
    // The functions below dereference the result at once, so the handle must belong to an existing
    // dam.
    return FromHandle<CPaddyDamType>(dam);
}

CPaddyDamDrainage *Drainage(SkPlaneTwoPaddyDamDrainageHandle drainage)
{
    return FromHandle<CPaddyDamDrainage>(drainage);
}

} // namespace

// ---- Gauges -------------------------------------------------------------------------------------

SK_API float SkPlaneTwoWaterLevelGauge_GetWaterLevel(SkPlaneTwoWaterLevelGaugeHandle gauge)
{
    return SkEngine::GaugeGetWaterLevel(*FromHandle<CPlaneTwoWaterLevelGauge>(gauge));
}

SK_API float SkPlaneTwoWaterLevelGauge_GetWaterDepth(SkPlaneTwoWaterLevelGaugeHandle gauge)
{
    return SkEngine::GaugeGetWaterDepth(*FromHandle<CPlaneTwoWaterLevelGauge>(gauge));
}

// ---- Paddy dams ---------------------------------------------------------------------------------

SK_API SkPlaneTwoPaddyDamHandle SkPlane_AddPaddyDam(SkPlaneHandle plane)
{
    // The order of these calls matters: a type's position in the plane is its slot, the number
    // SkPlane_GetPaddyDamDepth takes as type.
    return ToHandle<SkPlaneTwoPaddyDamHandle>(Plane(plane)->AddPaddyDamType());
}

SK_API void SkPlaneTwoPaddyDam_SetInitialDepth(SkPlaneTwoPaddyDamHandle dam, float depth)
{
    Dam(dam)->initialDepth = depth;
}

SK_API void SkPlaneTwoPaddyDam_SetUpperLimitDepth(SkPlaneTwoPaddyDamHandle dam, float depth)
{
    Dam(dam)->upperLimitDepth = depth;
}

SK_API void SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth(SkPlaneTwoPaddyDamHandle dam, float mmPerHour)
{
    // Converted on the way in: the field holds m/s, unlike the depths, which are stored as given.
    Dam(dam)->SetEvaporatingSpeedInDepth(mmPerHour);
}

SK_API void SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled(SkPlaneTwoPaddyDamHandle dam, int enable)
{
    // Reduced to 0 or 1 before it is stored in a byte; a plain narrowing would turn an enable of
    // 256 into 0.
    Dam(dam)->waterLevelEvaluation = enable != 0 ? 1 : 0;
}

SK_API void SkPlaneTwoPaddyDam_SetWeirFunc(SkPlaneTwoPaddyDamHandle dam, const float *depths,
                                           const float *rates, int count)
{
    // Both columns are checked before anything is changed, so a refused call leaves the former
    // table in use.
    if (!SkEngine::ArrayGiven(depths, count, __func__) || !SkEngine::ArrayGiven(rates, count, __func__))
        return;
    // The points are copied, so the caller may release its arrays after the call.
    Dam(dam)->SetWeirFunc(depths, rates, count);
}

SK_API SkPlaneTwoPaddyDamDrainageHandle SkPlane_AddPaddyDamDrainage(SkPlaneHandle plane)
{
    // The drainage's position in the plane is the index that cells refer to, so the order of
    // creation has to match the paddy data.
    return ToHandle<SkPlaneTwoPaddyDamDrainageHandle>(Plane(plane)->AddPaddyDamDrainage());
}

SK_API void SkPlaneTwoPaddyDamDrainage_SetRiver(SkPlaneTwoPaddyDamDrainageHandle drainage, int32_t riverId,
                                                int32_t riverCell)
{
    // Both values are stored unchecked; -1 in each is the state before this call.
    Drainage(drainage)->riverId = riverId;
    Drainage(drainage)->riverCell = riverCell;
}

SK_API float SkPlaneTwoPaddyDamDrainage_GetOutVolume(SkPlaneTwoPaddyDamDrainageHandle drainage)
{
    // Reading does not reset the volume. A caller that wants the amount per interval follows it
    // with SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero.
    return Drainage(drainage)->outVolume;
}

SK_API void SkPlaneTwoPaddyDamDrainage_SetOutVolumeToZero(SkPlaneTwoPaddyDamDrainageHandle drainage)
{
    // Clears outVolume alone; connVolume keeps its value.
    Drainage(drainage)->outVolume = 0.0f;
}

SK_API const float *SkPlane_GetPaddyDamDepth(SkPlaneHandle plane, int type)
{
    // The cast to unsigned lets one comparison refuse both ends: -1 becomes 4294967295, far above
    // the slot count.
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(PlaneTwo::kPaddySlots))
        return nullptr;
    const PlaneTwo::CPlaneTwoSimUnit *unit = Plane(plane)->CurrentUnit();
    // Null when there is no current unit, and also when the unit has no depth array for this slot.
    // Otherwise the pointer is to the unit's own array, not a copy, so it must not outlive that
    // array.
    return unit ? unit->paddyDamDepth[type] : nullptr;
}

// ---- Building swept-away evaluation -------------------------------------------------------------

SK_API void SkPlane_SetEnableBuildingSweptAwayIndex(SkPlaneHandle plane, int enable)
{
    Plane(plane)->SetSweptAwayIndexEnabled(enable != 0);
}

SK_API void SkPlane_SetLogBuildingSweptAwayIndex(SkPlaneHandle plane, int enable)
{
    Plane(plane)->SetLogSweptAway(enable != 0);
}

SK_API void SkPlane_SetCalcBuildingSweptAwayRate(SkPlaneHandle plane, int enable)
{
    Plane(plane)->SetCalcSweptAwayRate(enable != 0);
}

SK_API const float *SkPlane_GetBuildingSweptAwayRate(SkPlaneHandle plane)
{
    const PlaneTwo::CPlaneTwoSimUnit *unit = Plane(plane)->CurrentUnit();
    // As with the paddy depths, this is the unit's own array and the caller must expect null.
    return unit ? unit->buildingSweptAwayRate : nullptr;
}
