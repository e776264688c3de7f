// The interfaces through which the run and the simulation context reach some condition kinds:
// managers that may ask for watershed delineation, river-like conditions that take part in it,
// precipitation handlers (the byte sink of cache keys is the grid files' CCacheUpdater).
#pragma once

#include <pvx/grid_file.h>

#include <orva/geometry/values.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class CPvxSimulation;

// A plane cell (i along x, j along y); sets of cells are ordered by i, then j.
struct CPvxCell
{
    int32_t i;
    int32_t j;

    auto operator<=>(const CPvxCell &) const = default;
};
using CPvxCellSet = std::set<CPvxCell>;

// A manager whose conditions may ask for watershed delineation (precipitation and rainfall).
class IWatershedDelineationSource
{
public:
    // True when one of the manager's valid children asks for it.
    virtual bool WantsWatershedDelineation() const = 0;

protected:
    ~IWatershedDelineationSource() = default;
};

// One record of the three-layer runoff parameters, applying from distance kp on.
struct CPvxThreeLayerParams
{
    double layer1Depth;
    double coefPermeability21;
    double layer2Depth;
    double layer2CoefPermeability;
    double layer3Ebot;
    double kp;
};

// A river-like condition that takes the catchment model's water (diffusional rivers, ditches).
class IWatershedDelineationSink
{
public:
    virtual bool &DelineationOnlyFlag() = 0;
    // A negative answer means the project's default.
    virtual double InitialPrecip() const = 0;
    virtual double PrecipCorrectionFactor() const = 0;
    // Null when the condition has none.
    virtual const std::vector<CPvxThreeLayerParams> *ThreeLayerParams() const = 0;
    virtual bool UsesDelineationDrains() const = 0;

protected:
    ~IWatershedDelineationSink() = default;
};

// A source of rain registered with the simulation context (precipitation areas and rainfalls).
class IPvxPrecipHandler
{
public:
    // The source id of the point, -1 when the point is not the handler's.
    virtual int AreaIdAt(const ORVA::latlon &position) const = 0;
    // mm/h of the source id now.
    virtual float ValueOf(int id) const = 0;
    virtual double ValueTime(double time) const = 0;
    virtual bool IsActive() const = 0;
    // The bytes of the handler's geometry for the terrain-cache key.
    virtual void WriteKey(CCacheUpdater &stream) const = 0;
    virtual void Draw(CPvxSimulation &context) = 0;
    // Takes the cells of the set inside the handler's area as its plane cells; the set is only read.
    virtual void CellsWithin(CPvxSimulation &context, const CPvxCellSet &cells) = 0;

protected:
    ~IPvxPrecipHandler() = default;
};

// --- Storage basins on the engine -------------------------------------------------------------------

struct CPvxStorageEntry;

// What the assembly asks of a storage basin's condition (detention basins and river dams): the
// build of its engine basin and the values of its static section.
class IPvxStorageBasin
{
public:
    // Builds the entry's engine basin and gauge; false drops the basin from the run.
    virtual bool CreateEngineBasin(CPvxSimulation &context, CPvxStorageEntry &entry) = 0;
    // The condition's "id".
    virtual int32_t StorageId() const = 0;
    virtual float MaxWaterLevel() const = 0;
    virtual float MinWaterLevel() const = 0;
    // The volume (m3) the basin holds up to the level.
    virtual double CapacityVolumeAt(float level) const = 0;

protected:
    ~IPvxStorageBasin() = default;
};
