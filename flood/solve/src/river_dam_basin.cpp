// The engine basin of a river dam. Its intakes sit on the engine-side rivers' cells, which this
// build does not make yet: without them a dam has nothing to exchange water with, so it leaves the
// run at assembly (the entry is removed) rather than holding water that nothing reaches.
#include <pvx/storage_basin.h>

bool CPvxRiverDam::CreateEngineBasin(CPvxSimulation &, CPvxStorageEntry &)
{
    return false;
}
