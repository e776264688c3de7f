// The engine-side simulation of one river-like condition, kept by the simulation context in
// registration order; every river-wide step of the run walks that list in order. The derived
// classes (rivers, diffusional rivers, falling rivers, ditches) keep the order of the virtual
// operations below.
#pragma once

#include <pvx/grid_file.h>
#include <pvx/qrvs_log.h>

#include <SkEngine.h>

#include <orva/md5.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class CPvxBaseRiver;
class CPvxSimulation;
class CTerrainFactory;

// One point where a channel-network drain may meet the river.
struct CPvxRiverDrainPoint
{
    // -1 when collected; after ConnectRivers the drain index the engine returned.
    int32_t drainIndex = -1;
    // Distance value of the point along the river.
    double distance = 0;
    // Plane coordinates of the centre of the terrain cell the point lies in.
    double x = 0;
    double y = 0;
    // -1 when collected; the unit of a catchment-river connection.
    int32_t catchmentUnit = -1;
};

// What the assembly hands every river while they connect: the context, the terrain factory and
// a set the river simulations share while they connect.
struct CPvxAssemblyState
{
    CPvxSimulation &context;
    CTerrainFactory &factory;
    std::set<int32_t> connected;
};

class CPvxBaseSimRiver
{
public:
    explicit CPvxBaseSimRiver(CPvxBaseRiver *condition) : condition(condition) {}
    CPvxBaseSimRiver(const CPvxBaseSimRiver &) = delete;
    CPvxBaseSimRiver &operator=(const CPvxBaseSimRiver &) = delete;

    // 0. Frees the drain points; the engine handles belong to the controller.
    virtual ~CPvxBaseSimRiver();
    // 1. The static records of the river, right after its ConnectRivers.
    virtual bool WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer);
    // 2. The river's connectors to other rivers and to the drains.
    virtual bool ConnectRivers(CPvxAssemblyState &state);
    // 3. Adds the river's counts to the record header (and takes what the record shows).
    virtual void CountLogItems(QrvsRecordHeader &header);
    // 4. The river's cell values of the record; every concrete class writes its own.
    virtual bool WriteCellLog(CQrvsLogWriter &writer) = 0;
    // 5.-7. The breach, pump and weir parts of the record; none for a plain river.
    virtual bool WriteBreachLog(CQrvsLogWriter &writer);
    virtual bool WritePumpLog(CQrvsLogWriter &writer);
    virtual bool WriteWeirLog(CQrvsLogWriter &writer);
    // 8. Joins the catchments of the channel network, after ConnectDrains.
    virtual void ConnectCatchments(CPvxSimulation &context);
    // 9. Feeds the drain points to a digest; the sink's last result.
    virtual bool AddDrainsToDigest(CCacheUpdater &sink);
    // 10. Settings of the plane connector before it is configured.
    virtual void ConfigurePlaneConnector(CPvxSimulation &context);
    // 11. Feeds the river geometry to the digest; the number of bytes digested.
    virtual size_t AddToDigest(ORVA::MD5_CTX &digest);
    // 12. The downstream boundary of a river without an upper river.
    virtual bool AddDownstreamBoundary(int32_t cellCount);

    SkRiverHandle engineRiver = nullptr;
    SkPRConnHandle planeConnector = nullptr;
    SkDRConnHandle drainConnector = nullptr;
    std::vector<CPvxRiverDrainPoint> drainPoints;
    // Not owned.
    CPvxBaseRiver *condition;
};
