// The steady-flow start of every river of a model, in the order of its confluences: discharges
// are accumulated from the sources down the network, profiles are solved from the outlets up,
// and each confluence connector passes the receiving river's level to its tributary in between.
#pragma once

#include <vector>

class CRRConn;
class CSimCtrl;

namespace RiverOne
{

class CRiverOneSim;

struct SteadyFlowOrder
{
    // The rivers by ascending count: every tributary before the river it joins.
    std::vector<CRiverOneSim *> rivers;
    // Per river of that list, the number of rivers that drain into it, itself included.
    std::vector<int> counts;
    // The connectors of confluence kind (plain or through a pump station) with a receiving river,
    // in connector order.
    std::vector<CRRConn *> confluences;
};

// The order of the controller's rivers. Confluences that form a cycle, or whose tributary is no
// registered river, stop the counting once a pass counts nothing more; the counts reached stand.
SteadyFlowOrder PlanSteadyFlow(const CSimCtrl &ctrl);

// Steady profiles of all rivers; each river ends with exactly the conditions it had. An int code
// from a river's solve leaves at once (the temporary inflows added so far then stay).
void InitByRiverSteadyFlow(CSimCtrl &ctrl);

} // namespace RiverOne
