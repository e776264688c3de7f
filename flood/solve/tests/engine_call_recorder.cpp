// The wrappers of the recorded engine functions. Each logs its call and calls the real function,
// which the linker names __real_<function>.
#include "engine_call_recorder.h"

#include <SkEngine.h>
#include <SkEngineInternal.h>

#include <mutex>

namespace pvx_test
{
namespace
{
// Guards g_calls, since wrappers may run on several threads at once. It is not recursive: code
// that holds it must not call another function here that locks it.
std::mutex g_mutex;
// Grows with each recorded call until ClearEngineCalls, in the order in which the threads obtained
// the lock.
std::vector<EngineCall> g_calls;

} // namespace

// The lock is released on return, before the wrapper enters the real function. An engine call made
// inside that function can therefore be recorded without a deadlock, and it stands after the call
// that led to it.
void Record(const char *name, std::vector<double> args)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_calls.push_back({name, std::move(args)});
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// recording.
std::vector<EngineCall> RecordedEngineCalls()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_calls;
}

void ClearEngineCalls()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_calls.clear();
}

// Filters a copy of the record, so moving the matches out of it leaves the record itself
// untouched. The calls keep their order; a name that was not recorded gives an empty list.
std::vector<EngineCall> RecordedEngineCalls(const std::string &name)
{
    std::vector<EngineCall> calls;
    for (EngineCall &call : RecordedEngineCalls())
        if (call.name == name)
            calls.push_back(std::move(call));
    return calls;
}

// Counts by building the filtered list, so it sees the record as it was at one moment.
size_t CountEngineCalls(const std::string &name)
{
    return RecordedEngineCalls(name).size();
}
} // namespace pvx_test

using pvx_test::Record;

// C linkage keeps the names unmangled, as the linker's --wrap needs: it sends references to a
// function to __wrap_ plus its name and resolves __real_ plus its name to the function itself.
// Both declarations must have the engine function's exact signature, because the linker does not
// compare types.
extern "C"
{
    void __real_SkPlane_AddQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q);
    void __wrap_SkPlane_AddQaVar(SkPlaneHandle plane, int32_t i, int32_t j, float q)
    {
        // Integers need the explicit double(), since a braced list rejects the narrowing
        // conversion of a non-constant integer; a float widens without it. Both kinds fit a double
        // exactly, so tests can compare with ==.
        Record("SkPlane_AddQaVar", {double(i), double(j), q});
        __real_SkPlane_AddQaVar(plane, i, j, q);
    }

    int32_t __real_SkPlane_AddBCondTunnel(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                          float width, float height);
    int32_t __wrap_SkPlane_AddBCondTunnel(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                          float width, float height)
    {
        Record("SkPlane_AddBCondTunnel", {x0, y0, x1, y1, width, height});
        // The index the engine returns is passed on unchanged, because later calls name the tunnel
        // by it.
        return __real_SkPlane_AddBCondTunnel(plane, x0, y0, x1, y1, width, height);
    }

    bool __real_SkPlane_SetBCondTunnelEquationMode(SkPlaneHandle plane, int32_t index, int32_t mode);
    bool __wrap_SkPlane_SetBCondTunnelEquationMode(SkPlaneHandle plane, int32_t index, int32_t mode)
    {
        Record("SkPlane_SetBCondTunnelEquationMode", {double(index), double(mode)});
        return __real_SkPlane_SetBCondTunnelEquationMode(plane, index, mode);
    }

    void __real_SkPlane_EnableQaEnvMinus(SkPlaneHandle plane, int enable);
    void __wrap_SkPlane_EnableQaEnvMinus(SkPlaneHandle plane, int enable)
    {
        Record("SkPlane_EnableQaEnvMinus", {double(enable)});
        __real_SkPlane_EnableQaEnvMinus(plane, enable);
    }

    int32_t __real_SkPlane_AddBCondFixedWaterLevel(SkPlaneHandle plane, int32_t i, int32_t j, float level,
                                                   int faces, int timeDependent);
    int32_t __wrap_SkPlane_AddBCondFixedWaterLevel(SkPlaneHandle plane, int32_t i, int32_t j, float level,
                                                   int faces, int timeDependent)
    {
        // The face mask and the time flag are recorded as plain numbers, in the order of the
        // parameters.
        Record("SkPlane_AddBCondFixedWaterLevel",
               {double(i), double(j), level, double(faces), double(timeDependent)});
        return __real_SkPlane_AddBCondFixedWaterLevel(plane, i, j, level, faces, timeDependent);
    }

    bool __real_SkPlane_ActivateCell(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
    bool __wrap_SkPlane_ActivateCell(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
    {
        // Recorded before the engine answers, so a call that returns false is in the record too.
        // The flag is kept as passed, not reduced to 0 or 1.
        Record("SkPlane_ActivateCell", {double(i), double(j), double(valid)});
        return __real_SkPlane_ActivateCell(plane, i, j, valid);
    }

    bool __real_SkPlane_ActivateCellU(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
    bool __wrap_SkPlane_ActivateCellU(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
    {
        Record("SkPlane_ActivateCellU", {double(i), double(j), double(valid)});
        return __real_SkPlane_ActivateCellU(plane, i, j, valid);
    }

    bool __real_SkPlane_ActivateCellV(SkPlaneHandle plane, int32_t i, int32_t j, int valid);
    bool __wrap_SkPlane_ActivateCellV(SkPlaneHandle plane, int32_t i, int32_t j, int valid)
    {
        Record("SkPlane_ActivateCellV", {double(i), double(j), double(valid)});
        return __real_SkPlane_ActivateCellV(plane, i, j, valid);
    }

    int32_t __real_SkPlane_AddBCondWall(SkPlaneHandle plane, const double *points, int32_t count);
    int32_t __wrap_SkPlane_AddBCondWall(SkPlaneHandle plane, const double *points, int32_t count)
    {
        // The count first, then every (x, y, height).
        std::vector<double> args{double(count)};
        // Three values a point: a wall of 2 points is recorded as 7 numbers, the count and 6
        // values. A count of 0 records the count alone.
        for (int32_t k = 0; k < 3 * count; ++k)
            args.push_back(points[k]);
        // Only the copied values are moved away; the real function still receives the caller's own
        // array.
        Record("SkPlane_AddBCondWall", std::move(args));
        return __real_SkPlane_AddBCondWall(plane, points, count);
    }

    void __real_SkPlane_SetGroundLevel(SkPlaneHandle plane, int32_t i, int32_t j, float z);
    void __wrap_SkPlane_SetGroundLevel(SkPlaneHandle plane, int32_t i, int32_t j, float z)
    {
        Record("SkPlane_SetGroundLevel", {double(i), double(j), z});
        __real_SkPlane_SetGroundLevel(plane, i, j, z);
    }

    int32_t __real_SkPlane_AddBCondPumpTs(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                          const float *pairs, int32_t count);
    int32_t __wrap_SkPlane_AddBCondPumpTs(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                          const float *pairs, int32_t count)
    {
        // The points and the count, then every (time, discharge) pair.
        std::vector<double> args{x0, y0, x1, y1, double(count)};
        // With a null array only the five leading values are recorded, the count among them as
        // passed. Otherwise 2 pairs make 5 + 4 = 9 numbers.
        for (int32_t k = 0; pairs != nullptr && k < 2 * count; ++k)
            args.push_back(pairs[k]);
        Record("SkPlane_AddBCondPumpTs", std::move(args));
        return __real_SkPlane_AddBCondPumpTs(plane, x0, y0, x1, y1, pairs, count);
    }

    bool __real_SkPlane_SetBCondTunnelParameterForSiphon(SkPlaneHandle plane, int32_t index, float length,
                                                         int circular, float diameter, float manningN,
                                                         float lossCoefficient);
    bool __wrap_SkPlane_SetBCondTunnelParameterForSiphon(SkPlaneHandle plane, int32_t index, float length,
                                                         int circular, float diameter, float manningN,
                                                         float lossCoefficient)
    {
        // The flag for a circular section stands third, between the length and the diameter, as in
        // the parameter list.
        Record("SkPlane_SetBCondTunnelParameterForSiphon",
               {double(index), length, double(circular), diameter, manningN, lossCoefficient});
        return __real_SkPlane_SetBCondTunnelParameterForSiphon(plane, index, length, circular, diameter,
                                                               manningN, lossCoefficient);
    }

    void __real_SkPlane_UpdateBCondFixedWaterLevel(SkPlaneHandle plane, int32_t index, double time,
                                                   float level, float depth, float u, float v);
    void __wrap_SkPlane_UpdateBCondFixedWaterLevel(SkPlaneHandle plane, int32_t index, double time,
                                                   float level, float depth, float u, float v)
    {
        // The time is already a double and keeps its full precision; the other four values are
        // widened floats.
        Record("SkPlane_UpdateBCondFixedWaterLevel", {double(index), time, level, depth, u, v});
        __real_SkPlane_UpdateBCondFixedWaterLevel(plane, index, time, level, depth, u, v);
    }

    void __real_SkPlane_SetPrecip(SkPlaneHandle plane, int32_t i, int32_t j, float intensity);
    void __wrap_SkPlane_SetPrecip(SkPlaneHandle plane, int32_t i, int32_t j, float intensity)
    {
        Record("SkPlane_SetPrecip", {double(i), double(j), intensity});
        __real_SkPlane_SetPrecip(plane, i, j, intensity);
    }

    // The hand-over of rows of cells stands for one SkPlane_SetPrecip a cell, recorded as such.
    void __real_SkPlaneInternal_SetPrecipRuns(SkPlaneHandle plane, const SkPlaneCellRun *runs,
                                              int32_t runCount, const float *rates, float uniformRate);
    void __wrap_SkPlaneInternal_SetPrecipRuns(SkPlaneHandle plane, const SkPlaneCellRun *runs,
                                              int32_t runCount, const float *rates, float uniformRate)
    {
        // Position in the rates, which lie packed one after another for all the runs. It is not
        // reset between runs: with runs of 3 and 2 cells, the second run reads rates[3] and
        // rates[4].
        size_t n = 0;
        for (int32_t r = 0; r < runCount; ++r)
        {
            // A run goes along i at a fixed j, so a run of 3 cells from (4, 2) is recorded as (4,
            // 2), (5, 2) and (6, 2). Without an array of rates each cell gets the uniform rate,
            // and a run of 0 cells records nothing.
            for (int32_t c = 0; c < runs[r].count; ++c, ++n)
                Record("SkPlane_SetPrecip",
                       {double(runs[r].i + c), double(runs[r].j), rates != nullptr ? rates[n] : uniformRate});
        }
        // The engine receives the runs in one call, after all their cells are recorded. Tests can
        // thus expect the same entries whether the code sets cells one by one or in rows.
        __real_SkPlaneInternal_SetPrecipRuns(plane, runs, runCount, rates, uniformRate);
    }

    // --- the sewerage's sinks ---
    void __real_SkPlane_AddQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate);
    void __wrap_SkPlane_AddQmEnv(SkPlaneHandle plane, int32_t i, int32_t j, float rate)
    {
        // Recorded under its own name, so these sinks can be counted apart from the
        // SkPlane_AddQaVar calls, which have the same arguments.
        Record("SkPlane_AddQmEnv", {double(i), double(j), rate});
        __real_SkPlane_AddQmEnv(plane, i, j, rate);
    }
}
