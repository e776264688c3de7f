// The engine basin of a river dam is the engine-side rivers' (sim_river_dam.cpp): its intakes sit
// on their cells.
#include <pvx/sim_river.h>
#include <pvx/storage_basin.h>

bool CPvxRiverDam::CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry)
{
    return CPvxRiverDamBasin(*this, entry).CreateRiverDamBasin(context);
}
