// The engine storage basin of a river dam and its intakes: a river flowing into the dam gives up
// its whole outflow at its last two cells, a river below the dam receives the dam's release at
// its first two cells by the link's rule. Built once every river simulation exists.
#include <pvx/project.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/storage_basin.h>

#include <vector>

namespace
{
using IntakeTableSetter = void (*)(SkBldgZeroIntakeHandle, const float *, const float *, int);

void SetIntakeTable(SkBldgZeroIntakeHandle intake, IntakeTableSetter setter, const CPvxPairTable &table)
{
    std::vector<float> x;
    std::vector<float> y;
    const int32_t rows = CPvxPairTable::Split(table, x, y, true);
    setter(intake, x.data(), y.data(), rows);
}

// The release rule of a link whose river lies below the dam.
void SetRelease(SkBldgZeroIntakeHandle intake, const CPvxRiverDamLink &link)
{
    switch (link.m_dischargeMode.value)
    {
    case 1:
        SetIntakeTable(intake, SkBldgZeroIntake_SetFunctionOfUpperDischarge, link.m_QinQoutTable.value);
        break;
    case 2:
        SetIntakeTable(intake, SkBldgZeroIntake_SetFunctionOfTime, link.m_timeQoutTable.value);
        break;
    default:
        SetIntakeTable(intake, SkBldgZeroIntake_SetFunctionOfUpperWaterLevel, link.m_HQTable.value);
        break;
    }
}
} // namespace

CPvxRiverDamBasin::CPvxRiverDamBasin(const CPvxRiverDam &dam, CPvxStorageEntry &entry) : dam(dam), entry(entry)
{
}

bool CPvxRiverDamBasin::CreateRiverDamBasin(CPvxSimulation &context)
{
    std::vector<const CPvxRiverDamLink *> links;
    const CPvxRiverDamLinkList &list = dam.m_riverDamLinks;
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k]->IsValid())
            links.push_back(static_cast<const CPvxRiverDamLink *>(list[k]));
    if (links.empty())
        return false;

    const int gauge = dam.BuildEngineBasin(context, entry);
    const CPvxProject *project = dam.Project();
    if (project == nullptr)
        return true;
    for (const CPvxRiverDamLink *link : links)
    {
        const CPvxBaseRiver *river = PvxFindRiverById(project->RiverManagers(), link->m_riverId.value);
        const CPvxBaseSimRiver *simulation = PvxFindRiverSimulation(context, river);
        if (simulation == nullptr || simulation->engineRiver == nullptr)
            continue;
        const int n = SkRiver_GetCellNum(simulation->engineRiver);
        const double *s = SkRiver_GetOgs(simulation->engineRiver);
        // An intake needs a stretch between two cells.
        if (n <= 1 || s == nullptr)
            continue;

        const SkBRConnHandle connector = SkBRConn_Create(context.ctrl);
        SkBRConn_SetSims(connector, entry.basin, simulation->engineRiver);
        int unit = -1;
        if (link->m_isUpper.value)
        {
            // The river's whole outflow enters the dam, whatever the release rule says.
            const SkBldgZeroIntakeHandle intake =
                SkBRConn_CreateIntake(connector, s[n - 2], s[n - 2], s[n - 1], 1, gauge, &unit);
            if (intake != nullptr)
                SkBldgZeroIntake_SetFixedRate(intake, 1.0f);
        }
        else
        {
            const SkBldgZeroIntakeHandle intake = SkBRConn_CreateIntake(connector, s[0], s[0], s[1], 1, gauge, &unit);
            if (const SkBRConnUnitHandle lower = SkBRConn_GetUnit(connector, unit))
                SkBRConnUnit_SetRiverIsLower(lower, 1);
            if (intake != nullptr)
            {
                SetRelease(intake, *link);
                SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation(intake, dam.m_maxWaterLevel.value);
            }
        }
        SkBRConn_SetUseMainRiverWaterLevelWithHq(connector, context.useDrainageWaterLevelWithHq ? 1 : 0);
        SkBRConn_Configurate(connector);
        if (simulation->planeConnector != nullptr)
            SkBRConn_SetPriorityThanPRConn(connector, simulation->planeConnector);
    }
    return true;
}
