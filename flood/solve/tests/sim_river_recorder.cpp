// The wrappers of the engine calls that building the engine-side rivers, their connectors and the
// river dams makes, for the order and the values that no getter shows. Each logs its call (arrays
// as their values, after the count) and calls the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

#include <vector>

using pvx_test::Record;

using pvx_test::WithValues;

// A table setter of (x, y, count): the count, then the x values, then the y values.
#define PVX_WRAP_TABLE(name, handle)                                                                             \
    void __real_##name(handle h, const float *x, const float *y, int count);                                     \
    void __wrap_##name(handle h, const float *x, const float *y, int count)                                      \
    {                                                                                                            \
        Record(#name, WithValues(WithValues({double(count)}, x, count), y, count));                                          \
        __real_##name(h, x, y, count);                                                                           \
    }

extern "C" {
// --- The river and its sections ------------------------------------------------------------------
PVX_WRAP_VOID(SkRiver_SetRiverId, (SkRiverHandle r, int id), (r, id), double(id))
PVX_WRAP_VOID(SkRiver_SetDtRange, (SkRiverHandle r, float largest, float smallest), (r, largest, smallest), largest,
              smallest)
PVX_WRAP_VOID(SkRiver_SetDxMax, (SkRiverHandle r, float dx), (r, dx), dx)
PVX_WRAP_VOID(SkRiver_SetDepthValidMin, (SkRiverHandle r, float depth), (r, depth), depth)
PVX_WRAP_VOID(SkRiver_SetAreaValidMin, (SkRiverHandle r, float area), (r, area), area)
PVX_WRAP_VOID(SkRiver_EnableBackwardCompatiblemUseHq, (SkRiverHandle r, int on), (r, on), double(on))
PVX_WRAP_VOID(SkRiver_AddSideLg, (SkRiverHandle r, int first, double s, double x, double y), (r, first, s, x, y),
              double(first), s, x, y)
PVX_WRAP_RESULT(bool, SkRiver_FinishLgTr, (SkRiverHandle r), (r), )
PVX_WRAP_VOID(SkRiver_SetSteadyFlowAlpha, (SkRiverHandle r, float v), (r, v), v)
PVX_WRAP_VOID(SkRiver_SetSteadyFlowBeta, (SkRiverHandle r, float v), (r, v), v)
PVX_WRAP_VOID(SkRiver_Configurate, (SkRiverHandle r), (r), )

SkRiverTraverseHandle __real_SkRiver_AddTrDistributedRoughness(SkRiverHandle r, double s, const float *xz,
                                                               const float *roughness, int count, int left,
                                                               int right, float step);
// With the linker's wrap option, calls to the plain name land in the __wrap_ function, and __real_
// names the engine's own one. C linkage carries no parameter types, so the linker would not notice
// a signature that differs from the engine's; a change there has to be repeated in both
// declarations.
SkRiverTraverseHandle __wrap_SkRiver_AddTrDistributedRoughness(SkRiverHandle r, double s, const float *xz,
                                                               const float *roughness, int count, int left,
                                                               int right, float step)
{
    // Here count is the number of floats in xz, two per point, while the roughness has one value
    // per point. A count of 6 logs six xz values and three roughness values, after s, the count,
    // left, right and step. The ints are cast because a braced list of doubles refuses an int
    // variable as narrowing; the float step needs no cast.
    Record("SkRiver_AddTrDistributedRoughness",
           WithValues(WithValues({s, double(count), double(left), double(right), step}, xz, count), roughness, count / 2));
    // The handle is passed back unchanged, since the caller goes on to use it for the calls on
    // this section.
    return __real_SkRiver_AddTrDistributedRoughness(r, s, xz, roughness, count, left, right, step);
}

// The macro arguments are the function's parameters with their types, the same names for passing
// them on, and then the values to log. The handle is left out of the log: it is an address that
// differs from run to run, and no test could expect it.
PVX_WRAP_VOID(SkRiverTraverse_SetHqTableCoef, (SkRiverTraverseHandle t, float a, float b, float lo, float hi),
              (t, a, b, lo, hi), a, b, lo, hi)
void __real_SkRiverTraverse_RegisterHqTable(SkRiverTraverseHandle t, const float *levels, const float *q, int count);
// The log has the same form as that of PVX_WRAP_TABLE: the count, then one whole array, then the
// other.
void __wrap_SkRiverTraverse_RegisterHqTable(SkRiverTraverseHandle t, const float *levels, const float *q, int count)
{
    // Two rows (1, 2) and (3, 4) are logged as 2, 1, 3, 2, 4. The inner WithValues appends the
    // levels and the outer one the discharges, so swapping the two would swap the halves of the
    // log.
    Record("SkRiverTraverse_RegisterHqTable", WithValues(WithValues({double(count)}, levels, count), q, count));
    __real_SkRiverTraverse_RegisterHqTable(t, levels, q, count);
}
// Both floats are logged in parameter order, the coefficient before the angle. Where the macro
// takes a result type, as in the next wrapper, the engine's return value goes back to the caller.
PVX_WRAP_VOID(SkRiverTraverse_SetSideOverFlowCoef, (SkRiverTraverseHandle t, float c, float angle), (t, c, angle), c,
              angle)
PVX_WRAP_RESULT(int, SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes, (SkRiverTraverseHandle t, int on), (t, on),
                double(on))

// --- Boundary conditions ---------------------------------------------------------------------------
int __real_SkRiver_AddBCondInletQTs(SkRiverHandle r, int cell, const float *pairs, int count);
// The count here is a number of pairs, not of floats as in the section wrapper above.
int __wrap_SkRiver_AddBCondInletQTs(SkRiverHandle r, int cell, const float *pairs, int count)
{
    // The pairs lie interleaved in one array, so 2 * count floats are read. Three pairs give eight
    // logged numbers: the cell, the 3 and the six values in their stored order. Passing count
    // alone would lose the second half.
    Record("SkRiver_AddBCondInletQTs", WithValues({double(cell), double(count)}, pairs, 2 * count));
    return __real_SkRiver_AddBCondInletQTs(r, cell, pairs, count);
}
int __real_SkRiver_AddBCondEstuary(SkRiverHandle r, int cell, const float *pairs, int count);
// Same layout as the inlet: the cell, the number of pairs, then the interleaved values.
int __wrap_SkRiver_AddBCondEstuary(SkRiverHandle r, int cell, const float *pairs, int count)
{
    // The log entry is made before the engine runs, so a call that the engine refuses is recorded
    // too.
    Record("SkRiver_AddBCondEstuary", WithValues({double(cell), double(count)}, pairs, 2 * count));
    return __real_SkRiver_AddBCondEstuary(r, cell, pairs, count);
}
// Pointers through which the engine hands something back, such as valid and used here or the
// intake of the diversion below, are passed on but not logged: before the call they hold nothing
// worth comparing. An empty last argument, as for SkRRConn_Configurate, logs the bare call, which
// is enough to count it and to check its place in the order.
PVX_WRAP_RESULT(int, SkRiver_AddBCondClose, (SkRiverHandle r, int cell), (r, cell), double(cell))
PVX_WRAP_RESULT(int, SkRiver_AddBCondSemiperU,
                (SkRiverHandle r, int cell, int mode, float slope, bool *valid, float *used),
                (r, cell, mode, slope, valid, used), double(cell), double(mode), slope)

// --- River-river connectors ------------------------------------------------------------------------
PVX_WRAP_RESULT(bool, SkRRConn_Connect, (SkRRConnHandle c, int cell), (c, cell), double(cell))
PVX_WRAP_RESULT(bool, SkRRConn_ConnectAsDiversionWithIntake,
                (SkRRConnHandle c, double s, double s0, double s1, int flag, SkBldgZeroIntakeHandle *intake),
                (c, s, s0, s1, flag, intake), s, s0, s1, double(flag))
PVX_WRAP_VOID(SkRRConn_SetUseMainRiverWaterLevelWithHq, (SkRRConnHandle c, int flag), (c, flag), double(flag))
PVX_WRAP_RESULT(bool, SkRRConn_Configurate, (SkRRConnHandle c), (c), )

// --- Intakes ---------------------------------------------------------------------------------------
PVX_WRAP_TABLE(SkBldgZeroIntake_SetRateFunctionOfUpperDischarge, SkBldgZeroIntakeHandle)
PVX_WRAP_TABLE(SkBldgZeroIntake_SetFunctionOfUpperDischarge, SkBldgZeroIntakeHandle)
PVX_WRAP_TABLE(SkBldgZeroIntake_SetFunctionOfUpperWaterLevel, SkBldgZeroIntakeHandle)
PVX_WRAP_TABLE(SkBldgZeroIntake_SetFunctionOfTime, SkBldgZeroIntakeHandle)
PVX_WRAP_VOID(SkBldgZeroIntake_SetUpperLimitDischarge, (SkBldgZeroIntakeHandle i, float q), (i, q), q)
PVX_WRAP_VOID(SkBldgZeroIntake_SetFixedRate, (SkBldgZeroIntakeHandle i, float rate), (i, rate), rate)
PVX_WRAP_VOID(SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation, (SkBldgZeroIntakeHandle i, float level),
              (i, level), level)

// --- River dams ------------------------------------------------------------------------------------
PVX_WRAP_VOID(SkBldgZeroSim_SetDt, (SkBldgZeroSimHandle b, float dt), (b, dt), dt)
PVX_WRAP_VOID(SkBldgZeroSim_SetWaterVolume, (SkBldgZeroSimHandle b, float v), (b, v), v)
PVX_WRAP_VOID(SkBldgZeroSim_Configurate, (SkBldgZeroSimHandle b), (b), )
void __real_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle g, const float *v,
                                                               const float *l, int count);
// This table setter takes the volumes first and the levels second, the reverse of a dam's own rows
// of level and volume.
void __wrap_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle g, const float *v,
                                                               const float *l, int count)
{
    // A dam with the rows (0, 0) and (10, 1000) is therefore logged as 2, 0, 1000, 0, 10. The
    // tests compare this list number by number, so the order here has to stay that of the
    // parameters.
    Record("SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable", WithValues(WithValues({double(count)}, v, count), l, count));
    __real_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(g, v, l, count);
}
// For SkBRConn_CreateIntake the log holds s, s0, s1, the flag and the gauge, while the unit
// pointer goes unlogged. The flags of type uint8_t are logged as plain numbers, 0 or 1 in the
// tests. SkBRConn_SetPriorityThanPRConn has nothing but handles, so its entry is just the name.
PVX_WRAP_VOID(SkBldgZeroWaterLevelGauge_SetMaxWaterVolume, (SkBldgZeroWaterLevelGaugeHandle g, float v), (g, v), v)
PVX_WRAP_VOID(SkBldgZeroWaterLevelGauge_SetGroundLevel, (SkBldgZeroWaterLevelGaugeHandle g, float l), (g, l), l)
PVX_WRAP_RESULT(SkBldgZeroIntakeHandle, SkBRConn_CreateIntake,
                (SkBRConnHandle c, double s, double s0, double s1, uint8_t flag, int gauge, int *unit),
                (c, s, s0, s1, flag, gauge, unit), s, s0, s1, double(flag), double(gauge))
PVX_WRAP_VOID(SkBRConnUnit_SetRiverIsLower, (SkBRConnUnitHandle u, uint8_t flag), (u, flag), double(flag))
PVX_WRAP_VOID(SkBRConn_SetUseMainRiverWaterLevelWithHq, (SkBRConnHandle c, uint8_t flag), (c, flag), double(flag))
PVX_WRAP_VOID(SkBRConn_SetPriorityThanPRConn, (SkBRConnHandle c, SkPRConnHandle pr), (c, pr), )
PVX_WRAP_RESULT(bool, SkBRConn_Configurate, (SkBRConnHandle c), (c), )
}
