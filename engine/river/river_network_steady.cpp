/*
 * Starts all rivers of a controller from steady flow by walking their confluence tree twice. The
 * plan counts how many rivers drain into each one and sorts by that count. The first walk, in
 * ascending order, turns each river's outflow into a temporary lateral inflow of the river it
 * joins; the second, in reverse, solves the profiles and runs the connectors so that tributaries
 * see the level below them. The temporary inflows are removed at the end.
 */
#include "river_network_steady.h"

#include "SkEngine.h"

#include "connect/rr_conn.h"
#include "handles.h"
#include "river_one_sim.h"
#include "sim_ctrl.h"

#include <algorithm>
#include <map>
#include <utility>

namespace RiverOne
{

namespace
{
// A discharge handed to the receiving river for the accumulation at time 0 only.
constexpr float kTemporaryEnd = 0.01f;

// River0 of a unit is the receiving river and River1 the tributary; without a receiving river
// there is nothing to accumulate into.
bool IsConfluence(const CRRConn &conn)
{
    const CRRConnUnit *unit = conn.GetUnit();
    if (!unit || !unit->GetRiver0())
        return false;
    return unit->GetType() == kRRUnitConfluence || unit->GetType() == kRRUnitPumpConfluence;
}
} // namespace

SteadyFlowOrder PlanSteadyFlow(const CSimCtrl &ctrl)
{
    SteadyFlowOrder order;
    std::vector<CRiverOneSim *> rivers;
    for (CBaseSim *sim : ctrl.Sims())
    {
        if (sim && sim->GetType() == kSimTypeRiver)
            rivers.push_back(static_cast<CRiverOneSim *>(sim));
    }
    for (CBaseConn *conn : ctrl.Conns())
    {
        if (conn && conn->GetType() == kConnTypeRR && IsConfluence(*static_cast<CRRConn *>(conn)))
            order.confluences.push_back(static_cast<CRRConn *>(conn));
    }

    std::map<const CRiverOneSim *, int> count;
    for (const CRiverOneSim *river : rivers)
        count[river] = 1;
    std::vector<char> pending(order.confluences.size(), 1);
    const auto receives = [&](const CRiverOneSim *river) {
        for (std::size_t c = 0; c < order.confluences.size(); ++c)
        {
            if (pending[c] && order.confluences[c]->GetUnit()->GetRiver0() == river)
                return true;
        }
        return false;
    };
    // Each pass adds the counts of rivers that have no open tributary left. With A and C joining
    // B, and B joining D, the counts become A 1, C 1, B 3, D 4. The loop ends after a pass that
    // clears nothing, so a cycle cannot keep it running.
    for (bool cleared = true; cleared;)
    {
        cleared = false;
        for (const CRiverOneSim *river : rivers)
        {
            // Not all of its tributaries are counted yet.
            if (receives(river))
                continue;
            for (std::size_t c = 0; c < order.confluences.size(); ++c)
            {
                const CRRConnUnit *unit = order.confluences[c]->GetUnit();
                if (pending[c] && unit->GetRiver1() == river)
                {
                    count[unit->GetRiver0()] += count[river];
                    pending[c] = 0;
                    cleared = true;
                }
            }
        }
    }

    order.rivers = rivers;
    // A receiving river counts itself too, so it exceeds each tributary counted into it. Ties keep
    // the controller's order.
    std::stable_sort(order.rivers.begin(), order.rivers.end(),
                     [&count](const CRiverOneSim *a, const CRiverOneSim *b) { return count[a] < count[b]; });
    for (const CRiverOneSim *river : order.rivers)
        order.counts.push_back(count[river]);
    return order;
}

void InitByRiverSteadyFlow(CSimCtrl &ctrl)
{
    const SteadyFlowOrder order = PlanSteadyFlow(ctrl);

    // Downstream: each river's outflow enters the river it joins as an inflow at the junction.
    std::vector<std::pair<CRiverOneSim *, int>> temporary;
    for (CRiverOneSim *river : order.rivers)
    {
        river->PrepareSteadyInflow();
        const CellRef last = river->Locate(river->GetCellNum() - 1);
        // A river without cells asks for cell -1, finds no unit and passes on 0.
        const float q = last.unit ? last.Cur().Q[last.slot] : 0.0f;
        for (CRRConn *conn : order.confluences)
        {
            const CRRConnUnit *unit = conn->GetUnit();
            if (unit->GetRiver1() != river)
                continue;
            CRiverOneSim *receiving = unit->GetRiver0();
            const int junction = unit->GetRiver0Cell();
            // AddBCond only asserts the range of the cell, so a junction outside the receiving
            // river is dropped here.
            if (junction >= 0 && junction < receiving->GetCellNum())
            {
                const float pairs[4] = {0.0f, q, kTemporaryEnd, 0.0f};
                temporary.emplace_back(receiving, receiving->AddBCond(junction, kBCondInletQaTs, pairs, 2));
            }
            // The outflow goes to the first matching confluence only, so it is not handed on
            // twice.
            break;
        }
    }

    // Upstream: a receiving river's level reaches its tributaries before they are solved.
    for (auto it = order.rivers.rbegin(); it != order.rivers.rend(); ++it)
    {
        CRiverOneSim *river = *it;
        river->PrepareSteadyEnds();
        river->SolveSteadyFlow();
        for (CRRConn *conn : order.confluences)
        {
            if (conn->GetUnit()->GetRiver0() == river)
                conn->PostStep();
        }
    }

    // Removal goes by stored index, not by position, so erasing one inflow does not spoil the
    // indices noted for the others.
    for (const auto &[river, index] : temporary)
        river->RemoveBCond(index);
}

} // namespace RiverOne

SK_API void SkCtrl_InitByRiverSteadyFlow(SkCtrlHandle ctrl)
{
    RiverOne::InitByRiverSteadyFlow(*FromHandle<CSimCtrl>(ctrl));
}
