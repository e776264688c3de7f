// The real-time inputs of a project load: radar rain and river water-level observations.
#include <pvx/project.h>

// The gauges of the valid diffusional rivers with both a station and a point code are the ones
// observed; no diffusional river is loaded yet (its manager creates none), so there is nothing to
// gather, which is success.
bool CPvxProject::PrepareWaterLevelObservations()
{
    return m_folder->FindManager<CPvxDiffusionalRiverMgr>() != nullptr;
}

// The radar rain reader is not part of the program yet: the project keeps its own rainfalls.
bool PrepareRadarPrecip(const CPvxCalcSettings &, CPvxProject &, const ORVA::pathname &)
{
    return true;
}
