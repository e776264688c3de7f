// The wrappers of the engine calls that storage basins and paddy fields make, for the values and
// the order that no getter shows. Each logs its call (handles left out, a table as its values)
// and calls the real function.
#include "engine_call_recorder.h"

#include <SkEngine.h>

#include <vector>

using pvx_test::Record;

namespace pvx_test
{
// The connector the last SkBRConn_Create made, for the tests that look at its units.
SkBRConnHandle lastBasinRiverConnector = nullptr;
} // namespace pvx_test

namespace
{
// Gives one table column as the doubles that Record takes; the empty first argument means that
// nothing goes before the values. Widening keeps the rounding of the float, so 0.1f is logged as
// about 0.100000001 and an expected value must start from a float too.
std::vector<double> Values(const float *values, int count)
{
    return pvx_test::WithValues({}, values, count);
}
} // namespace

extern "C" {
// The linker's --wrap option sends calls of a function X to __wrap_X and resolves __real_X to the
// engine's own X. The names must therefore stay unmangled, hence extern "C", and match the
// engine's spelling exactly. The macro takes the result type, the function, its parameter list,
// the arguments to hand on and last the values to log, which are left empty where only handles are
// passed.
PVX_WRAP_RESULT(SkBldgZeroSimHandle, SkBldgZero_CreateSim, (SkCtrlHandle ctrl), (ctrl), )
PVX_WRAP_RESULT(void, SkBldgZeroSim_SetDt, (SkBldgZeroSimHandle basin, float dt), (basin, dt), dt)
PVX_WRAP_RESULT(int, SkBldgZeroSim_AddWaterLevelGauge, (SkBldgZeroSimHandle basin), (basin), )
PVX_WRAP_RESULT(void, SkBldgZeroWaterLevelGauge_SetMaxWaterVolume, (SkBldgZeroWaterLevelGaugeHandle gauge, float volume),
         (gauge, volume), volume)
PVX_WRAP_RESULT(void, SkBldgZeroWaterLevelGauge_SetGroundLevel, (SkBldgZeroWaterLevelGaugeHandle gauge, float level),
         (gauge, level), level)
PVX_WRAP_RESULT(void, SkBldgZeroSim_SetWaterVolume, (SkBldgZeroSimHandle basin, float volume), (basin, volume), volume)
PVX_WRAP_RESULT(void, SkBldgZeroSim_Configurate, (SkBldgZeroSimHandle basin), (basin), )
SkBRConnHandle __real_SkBRConn_Create(SkCtrlHandle ctrl);
// Written out by hand because the result must be kept as well as returned.
SkBRConnHandle __wrap_SkBRConn_Create(SkCtrlHandle ctrl)
{
    Record("SkBRConn_Create", {});
    // Each creation replaces the stored handle, so after two of them only the second connector can
    // be reached through it. The variable owns nothing and is not reset here, so it may be read
    // only while that connector lives.
    pvx_test::lastBasinRiverConnector = __real_SkBRConn_Create(ctrl);
    return pvx_test::lastBasinRiverConnector;
}
// Integer arguments below are converted with double(...), since a braced list of doubles accepts a
// float but refuses a non-constant integer as narrowing. The int pointer of the two Create calls
// is handed on without being logged.
PVX_WRAP_RESULT(bool, SkBRConn_SetSims, (SkBRConnHandle conn, SkBldgZeroSimHandle basin, SkRiverHandle river),
         (conn, basin, river), )
PVX_WRAP_RESULT(SkBldgZeroWeirHandle, SkBRConn_CreateWeir,
         (SkBRConnHandle conn, double s, double s0, double s1, uint8_t flag, int gauge, int *unit),
         (conn, s, s0, s1, flag, gauge, unit), s, s0, s1, double(flag), double(gauge))
PVX_WRAP_RESULT(SkBldgZeroSluiceHandle, SkBRConn_CreateSluice,
         (SkBRConnHandle conn, double s, double s0, double s1, uint8_t flag, int gauge, int *unit),
         (conn, s, s0, s1, flag, gauge, unit), s, s0, s1, double(flag), double(gauge))
PVX_WRAP_RESULT(void, SkBldgZeroWeir_SetWidth, (SkBldgZeroWeirHandle weir, float width), (weir, width), width)
PVX_WRAP_RESULT(void, SkBldgZeroWeir_SetGroundLevel, (SkBldgZeroWeirHandle weir, float level), (weir, level), level)
PVX_WRAP_RESULT(void, SkBldgZeroWeir_SetCoef, (SkBldgZeroWeirHandle weir, float a, float b, float c), (weir, a, b, c), a, b,
         c)
PVX_WRAP_RESULT(void, SkBldgZeroSluice_SetWidth, (SkBldgZeroSluiceHandle sluice, float width), (sluice, width), width)
PVX_WRAP_RESULT(void, SkBldgZeroSluice_SetHeight, (SkBldgZeroSluiceHandle sluice, float height), (sluice, height), height)
PVX_WRAP_RESULT(void, SkBldgZeroSluice_SetGroundLevel, (SkBldgZeroSluiceHandle sluice, float level), (sluice, level),
         level)
PVX_WRAP_RESULT(void, SkBldgZeroSluice_SetCoef,
         (SkBldgZeroSluiceHandle sluice, float c1, float c2, float c3, float c4, float c5),
         (sluice, c1, c2, c3, c4, c5), c1, c2, c3, c4, c5)
PVX_WRAP_RESULT(SkBRConnUnitHandle, SkBRConn_GetUnit, (SkBRConnHandle conn, int k), (conn, k), double(k))
PVX_WRAP_RESULT(void, SkBRConnUnit_SetPriorityThanPRConn, (SkBRConnUnitHandle unit, SkPRConnHandle pr), (unit, pr),
         unit != nullptr ? 1.0 : 0.0, pr != nullptr ? 1.0 : 0.0)
PVX_WRAP_RESULT(void, SkBRConn_SetUseMainRiverWaterLevelWithHq, (SkBRConnHandle conn, uint8_t flag), (conn, flag),
         double(flag))
PVX_WRAP_RESULT(bool, SkBRConn_Configurate, (SkBRConnHandle conn), (conn), )

PVX_WRAP_RESULT(SkPlaneTwoPaddyDamHandle, SkPlane_AddPaddyDam, (SkPlaneHandle plane), (plane), )
PVX_WRAP_RESULT(void, SkPlaneTwoPaddyDam_SetInitialDepth, (SkPlaneTwoPaddyDamHandle dam, float depth), (dam, depth), depth)
PVX_WRAP_RESULT(void, SkPlaneTwoPaddyDam_SetUpperLimitDepth, (SkPlaneTwoPaddyDamHandle dam, float depth), (dam, depth),
         depth)
PVX_WRAP_RESULT(void, SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth, (SkPlaneTwoPaddyDamHandle dam, float rate),
         (dam, rate), rate)
PVX_WRAP_RESULT(void, SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled, (SkPlaneTwoPaddyDamHandle dam, int enable),
         (dam, enable), double(enable))
PVX_WRAP_RESULT(SkPlaneTwoPaddyDamDrainageHandle, SkPlane_AddPaddyDamDrainage, (SkPlaneHandle plane), (plane), )

// The tables as their values: volumes then levels, or depths then rates, then the count.
void __real_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle gauge,
                                                               const float *volumes, const float *levels, int count);
// Both arrays must hold at least count values, because the one count serves for both. Volumes {0,
// 10} with levels {1, 2} are logged as 0, 10, 1, 2, 2, where the last 2 is the count.
void __wrap_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle gauge,
                                                               const float *volumes, const float *levels, int count)
{
    std::vector<double> args = Values(volumes, count);
    const std::vector<double> second = Values(levels, count);
    args.insert(args.end(), second.begin(), second.end());
    args.push_back(count);
    // Logging comes before the real call, so the log keeps the order in which calls were entered.
    Record("SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable", args);
    __real_SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, volumes, levels, count);
}

// With C linkage the linker matches the name alone, so a parameter list that differs from the
// engine's would still link and then pass wrong arguments.
void __real_SkPlaneTwoPaddyDam_SetWeirFunc(SkPlaneTwoPaddyDamHandle dam, const float *depths, const float *rates,
                                           int count);
void __wrap_SkPlaneTwoPaddyDam_SetWeirFunc(SkPlaneTwoPaddyDamHandle dam, const float *depths, const float *rates,
                                           int count)
{
    // Depths {0, 0.5} with rates {0, 2} give the log entry 0, 0.5, 0, 2, 2. The trailing count
    // lets a test tell where the first column ends.
    std::vector<double> args = Values(depths, count);
    const std::vector<double> second = Values(rates, count);
    args.insert(args.end(), second.begin(), second.end());
    args.push_back(count);
    Record("SkPlaneTwoPaddyDam_SetWeirFunc", args);
    __real_SkPlaneTwoPaddyDam_SetWeirFunc(dam, depths, rates, count);
}
}
