// The wrappers of the engine calls that the diffusional river's walls, plane connector,
// structures and assimilation make, for the orders and values that no getter shows. Each logs its
// call (series as their values, after the count; handles as 1 when given, 0 when null) and calls
// the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

#include <utility>
#include <vector>

using pvx_test::Record;

namespace
{
// Series setters count pairs while the shared helper counts single floats, hence the 2 * count;
// pairs must hold that many floats. The arguments that come first are handed in as args and stay
// in front. Two pairs (0, 0) and (600, 50) with args {2} become {2, 0, 0, 600, 50}, the flat form
// that the tests compare.
std::vector<double> WithPairs(std::vector<double> args, const float *pairs, int count)
{
    // args was taken by value, so it can be moved on instead of copied a second time.
    return pvx_test::WithValues(std::move(args), pairs, 2 * count);
}
} // namespace

// A series setter of (pairs, count): the count, then the pairs.
#define PVX_WRAP_SERIES(name, handle)                                                                            \
    void __real_##name(handle h, const float *pairs, int count);                                                 \
    void __wrap_##name(handle h, const float *pairs, int count)                                                  \
    {                                                                                                            \
        Record(#name, WithPairs({double(count)}, pairs, count));                                                 \
        __real_##name(h, pairs, count);                                                                          \
    }
// Shorthand for setters of one float. The value is logged as it stands, since float widens to
// double exactly, while the integer arguments in this list are cast with double(...). The widened
// value is the float's own: a speed of 0.02f is logged as double(0.02f), which differs from the
// literal 0.02, so expected lists have to be written with the float value as well.
#define PVX_WRAP_FLOAT(name, handle) PVX_WRAP_VOID(name, (handle h, float v), (h, v), v)

extern "C" {
// --- Walls ---------------------------------------------------------------------------------------
PVX_WRAP_VOID(SkRiverTraverse_SetMode, (SkRiverTraverseHandle t, int mode), (t, mode), double(mode))
PVX_WRAP_VOID(SkRiver_SetEnableOverflowSection, (SkRiverHandle r, double a, double b, uint8_t side, uint8_t on),
              (r, a, b, side, on), a, b, double(side), double(on))
PVX_WRAP_VOID(SkRiver_SetEnableReverseOverflow, (SkRiverHandle r, int on), (r, on), double(on))

// --- The plane connector ---------------------------------------------------------------------------
PVX_WRAP_VOID(SkPRConn_SetOnewayRToP, (SkPRConnHandle c, int v), (c, v), double(v))
PVX_WRAP_VOID(SkPRConn_SetEnableRiverWidth, (SkPRConnHandle c, int v), (c, v), double(v))
PVX_WRAP_VOID(SkPRConn_SetLinkUpdateInterval, (SkPRConnHandle c, double v), (c, v), v)
PVX_WRAP_VOID(SkPRConn_SetRiverConnectionMode, (SkPRConnHandle c, int v), (c, v), double(v))
PVX_WRAP_VOID(SkPRConn_SetSideOverFlowCoefThetaMode, (SkPRConnHandle c, int v), (c, v), double(v))
PVX_WRAP_VOID(SkPRConn_SetExpressionOfRiverLine, (SkPRConnHandle c, int v), (c, v), double(v))
PVX_WRAP_RESULT(bool, SkPRConn_Configurate, (SkPRConnHandle c), (c), )
PVX_WRAP_VOID(SkPRConn_SetEnable, (SkPRConnHandle c, int v), (c, v), double(v))

// --- Lateral inflows and movable weirs --------------------------------------------------------------
int __real_SkRiver_AddBCondQaTs(SkRiverHandle r, int cell, const float *pairs, int count);
// Written by hand because a cell index stands between handle and series and an int comes back,
// neither of which PVX_WRAP_SERIES provides for. The __wrap_ and __real_ prefixes follow the
// linker's --wrap option: calls to the plain name land here, and the __real_ name reaches the
// engine. Both need C linkage, as a mangled name would not match. Four pairs on cell 1 are logged
// as {1, 4, 0, 1, 60, 2, 120, 3, 121, 3}: cell, number of pairs, then the pairs.
int __wrap_SkRiver_AddBCondQaTs(SkRiverHandle r, int cell, const float *pairs, int count)
{
    // Logged before the engine is called, so the entry exists whatever the call returns, and
    // entries stand in the order in which the solver made its calls.
    Record("SkRiver_AddBCondQaTs", WithPairs({double(cell), double(count)}, pairs, count));
    // The engine's result goes back unchanged, so the solver under test behaves as it would
    // without the wrapper.
    return __real_SkRiver_AddBCondQaTs(r, cell, pairs, count);
}
// The cell is the one logged value. The handle pointer w is passed through and leaves no trace, so
// a weir on cell 2 shows up as {2}, and a test has to tell several weirs apart by the order of
// their calls.
PVX_WRAP_RESULT(int, SkRiver_AddBcondMovableWeir, (SkRiverHandle r, int cell, SkRiverStructureHandle *w),
                (r, cell, w), double(cell))
PVX_WRAP_VOID(SkRiverBCondMovableWeir_SetActionWaterDepth, (SkRiverStructureHandle w, float a, float b), (w, a, b),
              a, b)
PVX_WRAP_VOID(SkRiverBCondMovableWeir_SetSpeed, (SkRiverStructureHandle w, float a, float b), (w, a, b), a, b)
PVX_WRAP_FLOAT(SkRiverBCondMovableWeir_SetWidth, SkRiverStructureHandle)
PVX_WRAP_FLOAT(SkRiverBCondMovableWeir_SetUsualHeight, SkRiverStructureHandle)

// --- Levee breaches ----------------------------------------------------------------------------------
PVX_WRAP_RESULT(SkLeveeOneSimHandle, SkRiver_CreateLeveeOneSim, (SkCtrlHandle c, SkPRConnHandle p, int bank),
                (c, p, bank), double(bank))
PVX_WRAP_RESULT(SkLeveeOneBreachHandle, SkLeveeOneSim_AddBreach, (SkLeveeOneSimHandle s, double at), (s, at), at)
PVX_WRAP_VOID(SkLeveeOneSim_Configurate, (SkLeveeOneSimHandle s), (s), )
PVX_WRAP_RESULT(bool, SkPRConn_AddLeveeOneSim, (SkPRConnHandle c, SkLeveeOneSimHandle s), (c, s), )
PVX_WRAP_RESULT(bool, SkPRConn_ConfigurateWithLeveeOneSim, (SkPRConnHandle c, SkLeveeOneSimHandle s), (c, s), )
PVX_WRAP_VOID(SkLeveeOneBreach_SetPwriEqIsConfluenceZone, (SkLeveeOneBreachHandle b, int v), (b, v), double(v))
PVX_WRAP_VOID(SkLeveeOneBreach_SetSideOverFlowCoef, (SkLeveeOneBreachHandle b, float c, float t), (b, c, t), c, t)
PVX_WRAP_SERIES(SkLeveeOneBreach_SetBreachLengthTs, SkLeveeOneBreachHandle)
PVX_WRAP_SERIES(SkLeveeOneBreach_SetBreachedLeveeGlevTs, SkLeveeOneBreachHandle)
PVX_WRAP_FLOAT(SkLeveeOneBreach_SetBreachingRiverWlev, SkLeveeOneBreachHandle)
PVX_WRAP_VOID(SkLeveeOneBreach_SetOnewayRToP, (SkLeveeOneBreachHandle b, int v), (b, v), double(v))
PVX_WRAP_VOID(SkLeveeOneBreach_SetBreachingOnewayRToP, (SkLeveeOneBreachHandle b, int v), (b, v), double(v))
PVX_WRAP_FLOAT(SkLeveeOneBreach_SetPlaneGlev, SkLeveeOneBreachHandle)
PVX_WRAP_VOID(SkLeveeOneBreach_SetProtectionTimeUntil, (SkLeveeOneBreachHandle b, double v), (b, v), v)
PVX_WRAP_FLOAT(SkLeveeOneBreach_SetPrecedence, SkLeveeOneBreachHandle)

// --- Drainage pump stations --------------------------------------------------------------------------
PVX_WRAP_RESULT(bool, SkRRConn_SetSims, (SkRRConnHandle c, SkRiverHandle a, SkRiverHandle b), (c, a, b),
                double(a != nullptr), double(b != nullptr))
PVX_WRAP_RESULT(bool, SkRRConn_ConnectAsConfluenceWithDrainagePump,
                (SkRRConnHandle c, int cell, SkBldgZeroDrainagePumpHandle *p), (c, cell, p), double(cell))
PVX_WRAP_VOID(SkBRConn_DirectConnect, (SkBRConnHandle c, double s, uint8_t flag, int gauge), (c, s, flag, gauge), s,
              double(flag), double(gauge))
PVX_WRAP_VOID(SkBldgZeroWaterLevelGauge_Invalidate, (SkBldgZeroWaterLevelGaugeHandle g), (g), )
PVX_WRAP_RESULT(SkBldgZeroDrainagePumpHandle, SkBPConn_CreateDrainagePump, (SkBPConnHandle c, int g, int i, int j),
                (c, g, i, j), double(g), double(i), double(j))
PVX_WRAP_RESULT(bool, SkBPConn_AddPlaneCell, (SkBPConnHandle c, int i, int j), (c, i, j), double(i), double(j))
PVX_WRAP_VOID(SkBldgZeroDrainagePump_SetMode, (SkBldgZeroDrainagePumpHandle p, uint8_t v), (p, v), double(v))
PVX_WRAP_VOID(SkBldgZeroDrainagePump_SetOperationRule, (SkBldgZeroDrainagePumpHandle p, uint8_t v), (p, v), double(v))
PVX_WRAP_VOID(SkBldgZeroDrainagePump_SetWeirGlevMode, (SkBldgZeroDrainagePumpHandle p, int v), (p, v), double(v))
PVX_WRAP_VOID(SkBldgZeroDrainagePump_SetSluiceEnableOneway, (SkBldgZeroDrainagePumpHandle p, int v), (p, v),
              double(v))
PVX_WRAP_SERIES(SkBldgZeroDrainagePump_SetPumpDischargeTimeseries, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_SERIES(SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetPumpDischargeMax, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceWidth, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceGroundLevel, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetSluiceHeight, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetWeirWidth, SkBldgZeroDrainagePumpHandle)
PVX_WRAP_FLOAT(SkBldgZeroDrainagePump_SetWeirGroundLevel, SkBldgZeroDrainagePumpHandle)

// --- Assimilation ------------------------------------------------------------------------------------
PVX_WRAP_RESULT(SkAssimCtrlHandle, SkAssimCtrl_Create, (SkCtrlHandle c), (c), )
PVX_WRAP_RESULT(int, SkRiverAssim_Register, (SkRiverAssimHandle a, int cell, int kind), (a, cell, kind),
                double(cell), double(kind))
void __real_SkRiverAssim_RegisterHQTable(SkRiverAssimHandle a, int point, const float *h, const float *q, int n);
// The rating table arrives as two parallel arrays of n values, not as pairs, so WithPairs does not
// fit and the loop interleaves them. Point 1 with h = {1, 2} and q = {10, 30} is logged as {1, 2,
// 1, 10, 2, 30}: the point, the number of rows, then level and discharge row by row.
void __wrap_SkRiverAssim_RegisterHQTable(SkRiverAssimHandle a, int point, const float *h, const float *q, int n)
{
    // The casts are required: an int variable inside braces would be a narrowing conversion to
    // double, which does not compile.
    std::vector<double> args{double(point), double(n)};
    // Both arrays must hold n values. With n = 0 the loop adds nothing and the entry keeps just
    // the point and the zero.
    for (int k = 0; k < n; ++k)
        args.insert(args.end(), {h[k], q[k]});
    Record("SkRiverAssim_RegisterHQTable", args);
    // The engine gets the two arrays as the caller passed them; the interleaved copy exists for
    // the log alone.
    __real_SkRiverAssim_RegisterHQTable(a, point, h, q, n);
}
// Without values to log, this entry carries an empty argument list. What a test can read from it
// is its place among the other entries, for example that it comes after the registration and the
// rating table of a gauge.
PVX_WRAP_VOID(SkRiverAssim_FinishRegister, (SkRiverAssimHandle a), (a), )
PVX_WRAP_VOID(SkRiverAssim_UpdateObservation, (SkRiverAssimHandle a, int point, float v), (a, point, v),
              double(point), v)
}
