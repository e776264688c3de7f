// The wrappers of the engine calls that building the engine makes, for the order and the values
// that no getter shows. Each logs its call (a callback or table as 1 when given, 0 for null) and
// calls the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

using pvx_test::Record;

namespace
{
// Addresses differ from run to run, so only whether a pointer was given is recorded, as a double
// like the other logged values.
double Given(const void *pointer)
{
    return pointer != nullptr ? 1 : 0;
}
} // namespace

extern "C" {
void __real_SkCtrl_SetPrintLogCallback(SkPrintLogCallbackFunc callback);
// The names follow the linker's wrap option: with it set for a symbol, calls to that symbol from
// other object files land in the __wrap_ function, and __real_ reaches the engine's own. Each
// wrapper here needs that option at link time, and C linkage so that the names match exactly.
void __wrap_SkCtrl_SetPrintLogCallback(SkPrintLogCallbackFunc callback)
{
    Record("SkCtrl_SetPrintLogCallback", {Given(reinterpret_cast<const void *>(callback))});
    __real_SkCtrl_SetPrintLogCallback(callback);
}

SkCtrlHandle __real_SkCtrl_Create(void);
SkCtrlHandle __wrap_SkCtrl_Create(void)
{
    // Recorded before the real call, so the log shows the order in which calls begin, and a
    // wrapped call made from inside this one would come after it.
    Record("SkCtrl_Create", {});
    return __real_SkCtrl_Create();
}

void __real_SkCtrl_SetDrawHandlers(const SkDrawHandlerTable *table);
void __wrap_SkCtrl_SetDrawHandlers(const SkDrawHandlerTable *table)
{
    // Only the presence of the table is logged; its handlers go to the engine untouched.
    Record("SkCtrl_SetDrawHandlers", {Given(table)});
    __real_SkCtrl_SetDrawHandlers(table);
}

SkPlaneHandle __real_SkPlane_Create(SkCtrlHandle ctrl);
SkPlaneHandle __wrap_SkPlane_Create(SkCtrlHandle ctrl)
{
    Record("SkPlane_Create", {});
    return __real_SkPlane_Create(ctrl);
}

// The macro takes the function name, its parameters, the arguments to pass on and then the values
// to log. Plane handles are left out of those values, while the river handle is logged as given or
// null. Integers are cast because a braced list of doubles, as used in the hand-written wrappers,
// rejects an int variable, whereas a float widens without a cast. SkPlane_Configurate has nothing
// to log, hence its empty last argument.
PVX_WRAP_VOID(SkPlane_SetDxy, (SkPlaneHandle plane, double dx, double dy), (plane, dx, dy), dx, dy)
PVX_WRAP_VOID(SkPlane_SetDtRange, (SkPlaneHandle plane, float largest, float smallest), (plane, largest, smallest),
              largest, smallest)
PVX_WRAP_VOID(SkPlane_SetDepthValidMin, (SkPlaneHandle plane, float depth, int mask), (plane, depth, mask),
              depth, double(mask))
PVX_WRAP_VOID(SkPlane_Configurate, (SkPlaneHandle plane), (plane), )
PVX_WRAP_VOID(SkPlane_SetEquationMode, (SkPlaneHandle plane, int mode), (plane, mode), double(mode))
PVX_WRAP_VOID(SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore, (SkPlaneHandle plane, double t), (plane, t), t)
PVX_WRAP_VOID(SkPlane_SetCoefDragBuilding, (SkPlaneHandle plane, float coef), (plane, coef), coef)
PVX_WRAP_VOID(SkPlane_SetSpeedMax, (SkPlaneHandle plane, float speed), (plane, speed), speed)
PVX_WRAP_VOID(SkPlane_SetEnableIndependentGammaXY, (SkPlaneHandle plane, int enable), (plane, enable),
              double(enable))
PVX_WRAP_VOID(SkPlane_SetEnableBuildingSweptAwayIndex, (SkPlaneHandle plane, int enable), (plane, enable),
              double(enable))
PVX_WRAP_VOID(SkPlane_SetLogBuildingSweptAwayIndex, (SkPlaneHandle plane, int enable), (plane, enable),
              double(enable))
PVX_WRAP_VOID(SkPlane_EnablePrecip, (SkPlaneHandle plane, int enable), (plane, enable), double(enable))
PVX_WRAP_VOID(SkPlane_SetCflMinStepsToZero, (SkPlaneHandle plane, float v), (plane, v), v)
PVX_WRAP_VOID(SkRiver_SetCflMinStepsToZero, (SkRiverHandle river, float v), (river, v),
              Given(river), v)
PVX_WRAP_VOID(SkPlane_SetCallbackPaddyDamExists, (SkPlaneHandle plane, SkPlanePaddyDamExistsCallback callback),
              (plane, callback), Given(reinterpret_cast<const void *>(callback)))
PVX_WRAP_VOID(SkPlane_SetCallbackGetPaddyDamData, (SkPlaneHandle plane, SkPlanePaddyDamDataCallback callback),
              (plane, callback), Given(reinterpret_cast<const void *>(callback)))
PVX_WRAP_VOID(SkCtrl_InitLeveeSimCtrl, (SkCtrlHandle ctrl, int group), (ctrl, group), double(group))

bool __real_SkPlane_SetCallbackUserData(SkPlaneHandle plane, void *user);
// Written out by hand because it returns a bool, which the caller must get back unchanged.
bool __wrap_SkPlane_SetCallbackUserData(SkPlaneHandle plane, void *user)
{
    Record("SkPlane_SetCallbackUserData", {Given(user)});
    return __real_SkPlane_SetCallbackUserData(plane, user);
}

bool __real_SkPlane_SetCallbackGetGroundData(SkPlaneHandle plane, SkPlaneGroundDataCallback callback);
// Also returns the engine's result, and logs under its own name, so its place relative to the user
// data call can be checked.
bool __wrap_SkPlane_SetCallbackGetGroundData(SkPlaneHandle plane, SkPlaneGroundDataCallback callback)
{
    Record("SkPlane_SetCallbackGetGroundData", {Given(reinterpret_cast<const void *>(callback))});
    return __real_SkPlane_SetCallbackGetGroundData(plane, callback);
}
}
