// The flat interface of the levee-breach simulators and their breaches.
#include "SkEngine.h"

#include "draw_log.h"
#include "connect/levee_one.h"
#include "connect/prconn.h"
#include "handles.h"
#include "sim_ctrl.h"

#include <memory>

using LeveeOne::CLeveeOneBreach;
using LeveeOne::CLeveeOneSim;

namespace
{

// The handle is dereferenced at once, so it must name a simulator that still exists.
CLeveeOneSim &Sim(SkLeveeOneSimHandle sim)
{
    return *FromHandle<CLeveeOneSim>(sim);
}

CLeveeOneBreach &Breach(SkLeveeOneBreachHandle breach)
{
    return *FromHandle<CLeveeOneBreach>(breach);
}

} // namespace

SK_API SkLeveeOneSimHandle SkRiver_CreateLeveeOneSim(SkCtrlHandle ctrl, SkPRConnHandle conn, int bank)
{
    // Only the low byte of bank counts: 1 selects the right bank and other values the left, so 257
    // also means right. The confluences are collected from the connectors present now, so
    // river-river connectors have to be registered before this call.
    CSimCtrl &controller = *FromHandle<CSimCtrl>(ctrl);
    auto sim = std::make_unique<CLeveeOneSim>(FromHandle<CPRConn>(conn), static_cast<std::uint8_t>(bank) == 1,
                                              controller.Conns());
    // Taken before the move, which leaves sim empty.
    CLeveeOneSim *raw = sim.get();
    // The simulator keeps index 0: nothing addresses it by its position.
    controller.RegisterSim(std::move(sim));
    return ToHandle<SkLeveeOneSimHandle>(raw);
}

SK_API SkLeveeOneBreachHandle SkLeveeOneSim_AddBreach(SkLeveeOneSimHandle sim, double position)
{
    // The simulator keeps ownership of the breach, so the handle is good only as long as the
    // simulator lives.
    return ToHandle<SkLeveeOneBreachHandle>(Sim(sim).AddBreach(position));
}

SK_API void SkLeveeOneSim_Configurate(SkLeveeOneSimHandle sim)
{
    Sim(sim).Configurate();
}

SK_API int SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(SkLeveeOneBreachHandle breach)
{
    // This is the result AddBreach worked out. The setter below changes a separate field, so the
    // computed answer remains available after an override.
    return Breach(breach).computedConfluenceZone;
}

SK_API void SkLeveeOneBreach_SetPwriEqIsConfluenceZone(SkLeveeOneBreachHandle breach, int flag)
{
    // The flag is cut to one byte, so 256 is stored as 0.
    Breach(breach).confluenceZone = static_cast<std::uint8_t>(flag);
}

SK_API void SkLeveeOneBreach_SetSideOverFlowCoef(SkLeveeOneBreachHandle breach, float coefficient, float angle_deg)
{
    Breach(breach).SetSideOverflow(coefficient, angle_deg);
}

SK_API void SkLeveeOneBreach_SetBreachLengthTs(SkLeveeOneBreachHandle breach, const float *pairs, int count)
{
    // The array holds two floats per pair, so a count of 5 means 10 values. The long long factor
    // keeps the product from overflowing int for a large count. A refused array leaves the former
    // series in place.
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return;
    Breach(breach).SetLengthSeries(pairs, count);
}

SK_API void SkLeveeOneBreach_SetBreachedLeveeGlevTs(SkLeveeOneBreachHandle breach, const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return;
    Breach(breach).SetCrestSeries(pairs, count);
}

SK_API void SkLeveeOneBreach_SetBreachQaTs(SkLeveeOneBreachHandle breach, const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return;
    // Once set, this series replaces the overflow formula in Update, and neither the one-way flow
    // flag nor the side overflow coefficient affects q any longer.
    Breach(breach).SetDischargeSeries(pairs, count);
}

SK_API void SkLeveeOneBreach_SetBreachingRiverWlev(SkLeveeOneBreachHandle breach, float level)
{
    Breach(breach).breachingRiverLevel = level;
}

SK_API void SkLeveeOneBreach_SetOnewayRToP(SkLeveeOneBreachHandle breach, int flag)
{
    // Limits the direction of the flow through an open breach; it has no part in the trigger.
    Breach(breach).oneWayRToP = static_cast<std::uint8_t>(flag);
}

SK_API void SkLeveeOneBreach_SetBreachingOnewayRToP(SkLeveeOneBreachHandle breach, int flag)
{
    // Limits which side may trigger the opening; the flow afterwards can still go both ways.
    Breach(breach).breachingOneWayRToP = static_cast<std::uint8_t>(flag);
}

SK_API void SkLeveeOneBreach_SetPlaneGlev(SkLeveeOneBreachHandle breach, float level)
{
    Breach(breach).SetPlaneGroundLevel(level);
}

SK_API void SkLeveeOneBreach_SetProtectionTimeUntil(SkLeveeOneBreachHandle breach, double time)
{
    Breach(breach).protectionUntil = time;
}

SK_API void SkLeveeOneBreach_SetPrecedence(SkLeveeOneBreachHandle breach, float precedence)
{
    // The breach waits its turn only after HandOutPrecedenceStates has linked it to its entry.
    Breach(breach).SetPrecedence(precedence);
}

SK_API bool SkLeveeOneBreach_GetIsBreachedAndActive(SkLeveeOneBreachHandle breach)
{
    // Stays true for an opened breach while no water is crossing it.
    return Breach(breach).IsBreachedAndActive();
}

SK_API double SkLeveeOneBreach_GetCurrentBreachLength(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).length;
}

SK_API float SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).crest;
}

SK_API double SkLeveeOneBreach_GetBreachQa(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).BreachQa();
}

SK_API float SkLeveeOneBreach_GetCurrentRiverWlev(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).riverLevel;
}

SK_API float SkLeveeOneBreach_GetRiverBedGlev(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).riverBedLevel;
}

SK_API float SkLeveeOneBreach_GetCurrentPlaneWlev(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).planeLevel;
}

SK_API float SkLeveeOneBreach_GetPlaneGlev(SkLeveeOneBreachHandle breach)
{
    return Breach(breach).planeGroundLevel;
}
