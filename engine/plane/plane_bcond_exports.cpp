// The flat interface of the plane's boundary conditions.
#include "SkEngine.h"

#include "draw_log.h"
#include "handles.h"
#include "plane/plane_bcond_kinds.h"
#include "plane/plane_handles.h"
#include "plane/plane_sim.h"

// Passes flat calls on to the adders and setters of the plane's boundary conditions, after turning
// the handle into the simulator. An adder comes first, since the index a tunnel or fixed-level
// adder returns is what the later setters take. A tunnel or pump makes two consecutive conditions:
// if its first end is 6, the other is 7. Walls differ, as their call returns the plane's condition
// count.
SK_API int32_t SkPlane_AddBCondTunnel(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                      float width, float height)
{
    return PlaneTwoBCond::AddTunnel(*Plane(plane), x0, y0, x1, y1, width, height);
}

SK_API bool SkPlane_SetBCondTunnelEquationMode(SkPlaneHandle plane, int32_t index, int32_t mode)
{
    return PlaneTwoBCond::SetTunnelEquationMode(*Plane(plane), index, mode);
}

SK_API bool SkPlane_SetBCondTunnelParameterForSiphon(SkPlaneHandle plane, int32_t index, float length,
                                                     int circular, float diameter, float manningN,
                                                     float lossCoefficient)
{
    return PlaneTwoBCond::SetTunnelSiphon(*Plane(plane), index, length, circular != 0, diameter, manningN,
                                          lossCoefficient);
}

SK_API int32_t SkPlane_AddBCondPumpTs(SkPlaneHandle plane, double x0, double y0, double x1, double y1,
                                      const float *pairs, int32_t count)
{
    // Each pair takes two floats, and 2LL keeps the product in 64 bits: 1.5 billion pairs need 3
    // billion floats, past int32. A refused array adds no condition.
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return -1;
    return PlaneTwoBCond::AddPumpTs(*Plane(plane), x0, y0, x1, y1, pairs, count);
}

SK_API int32_t SkPlane_AddBCondFixedWaterLevel(SkPlaneHandle plane, int32_t i, int32_t j, float constLevel,
                                               int faceFlags, int timeDependent)
{
    return PlaneTwoBCond::AddFixedWaterLevel(*Plane(plane), i, j, constLevel, faceFlags, timeDependent != 0);
}

SK_API void SkPlane_UpdateBCondFixedWaterLevel(SkPlaneHandle plane, int32_t index, double time, float level,
                                               float depth, float u, float v)
{
    // Levels follow the points only once two are held: 1 m at 0 s and 2 m at 10 s give 1.5 m at 5
    // s. A third point drops the first.
    PlaneTwoBCond::UpdateFixedWaterLevel(*Plane(plane), index, time, level, depth, u, v);
}

SK_API int32_t SkPlane_AddBCondWall(SkPlaneHandle plane, const double *points, int32_t count)
{
    return PlaneTwoBCond::AddWall(*Plane(plane), points, count);
}
