/*
 * Carries the water that paddy dams release into drainages on to the river. The constructor pairs
 * each drainage with a river cell, Exchange stores the reciprocal of the time since the last
 * exchange, and PostStep uses it to turn the collected volume into a rate. Exchange must therefore
 * run before PostStep in each step.
 */
#include "pdr_conn.h"

#include "plane/plane_paddy.h"
#include "plane/plane_sim.h"
#include "river/river_one_sim.h"
#include "river/river_one_sim_unit.h"
#include "sim_ctrl.h"

#include <map>

using PlaneTwo::CPlaneTwoSim;
using RiverOne::CRiverOneSim;

CPdRConn::CPdRConn(const CSimCtrl &ctrl)
{
    const CPlaneTwoSim *plane = nullptr;
    for (CBaseSim *sim : ctrl.Sims())
    {
        if (sim && sim->GetType() == kSimTypePlane)
        {
            plane = dynamic_cast<const CPlaneTwoSim *>(sim);
            break;
        }
    }
    if (!plane || plane->PaddyDamTypes().empty())
        return;
    // A later river with the same id replaces an earlier one.
    std::map<int, CRiverOneSim *> rivers;
    for (CBaseSim *sim : ctrl.Sims())
    {
        if (sim && sim->GetType() == kSimTypeRiver)
        {
            if (auto *river = dynamic_cast<CRiverOneSim *>(sim))
                rivers[river->GetRiverId()] = river;
        }
    }
    for (const auto &drainage : plane->PaddyDrainages())
    {
        const auto it = rivers.find(drainage->riverId);
        if (it == rivers.end() || drainage->riverCell < 0 || drainage->riverCell >= it->second->GetCellNum())
            continue;
        // The cell is resolved to a unit and slot once, so the river must keep its units in place
        // while the connector lives.
        const RiverOne::CellRef cell = it->second->Locate(drainage->riverCell);
        auto unit = std::make_unique<CPdRConnUnit>();
        unit->drainage = drainage.get();
        unit->riverUnit = cell.unit;
        unit->riverSlot = cell.slot;
        m_units.push_back(std::move(unit));
    }
}

CPdRConn::~CPdRConn() = default;

void CPdRConn::Exchange(double t)
{
    for (auto &unit : m_units)
    {
        unit->invStepLength = 1.0f / static_cast<float>(t - unit->lastExchange);
        unit->lastExchange = t;
    }
}

void CPdRConn::PostStep()
{
    for (auto &unit : m_units)
    {
        const float v = unit->drainage->connVolume;
        // The volume is taken and cleared, so it enters the river once: 30 m3 after a 2 s step
        // becomes 15 m3/s, and the next step collects from zero.
        unit->drainage->connVolume = 0.0f;
        unit->drainage->receivingLevel = unit->riverUnit->ShownWlev(unit->riverSlot);
        unit->riverUnit->AddCellQa(unit->riverSlot, v * unit->invStepLength);
    }
}
