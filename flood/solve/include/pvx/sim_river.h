// The engine-side simulation of one river-like condition, kept by the simulation context in
// registration order; every river-wide step of the run walks that list in order. The derived
// classes (rivers, diffusional rivers, falling rivers, ditches) keep the order of the virtual
// operations below.
#pragma once

#include <pvx/grid_file.h>
#include <pvx/projection.h>
#include <pvx/qrvs_log.h>
#include <pvx/transverse_line.h>

#include <SkEngine.h>

#include <orva/md5.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class CPvxBaseRiver;
class CPvxRiver;
class CPvxRiverBlockMap;
class CPvxRiverDam;
class CPvxSimulation;
class CTerrainFactory;
class IWatershedDelineationSink;

// One point where a channel-network drain may meet the river.
struct CPvxStorageEntry;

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

    // The cell of ascending coordinates s[0..n-1] nearest to the target: the first cell not below
    // it or the one before, the upstream one of two equally near; n - 1 beyond the last cell.
    static int32_t NearestCellIndex(const double *s, int32_t n, double target);
    // The simulation of the river this one flows into and the cell there nearest to its
    // "upperRiverDistance"; (null, -1) when that river has no simulation.
    std::pair<CPvxBaseSimRiver *, int32_t> FindTargetRiver(CPvxSimulation &context) const;
    // The intake through which this river branches off its mainstream river, when that river has
    // a simulation.
    void ConnectDistributary(CPvxSimulation &context);
    // The plane-river connector of the river (none when the run has "enablePRConn" false); with
    // allowOnewayDisabling false a river that only gives water to the plane starts disabled.
    bool CreatePlaneConnector(CPvxSimulation &context, bool allowOnewayDisabling);
    // The drain-river connector from the river's drain points, and the sump water and effective
    // rain rate of their drains; only for a river that takes the catchment model's drains.
    void ConnectDrains(CPvxSimulation &context);
    // The condition as a watershed-delineation sink that takes the drains; null otherwise.
    IWatershedDelineationSink *DelineationSink() const;
    // The inflow table at cell 0, for a river without an upper river the downstream boundary,
    // then the river's configuration; false when the boundary cannot be made.
    bool AddEndsAndConfigure(const CPvxPairTable &inflow, int32_t cells);
    // The river block of a record: the id, the cell count, 0, then per cell depth, level,
    // velocity and discharge of the engine river and the depth class.
    bool WriteRiverBlock(CQrvsLogWriter &writer, int32_t riverId) const;

    SkRiverHandle engineRiver = nullptr;
    SkPRConnHandle planeConnector = nullptr;
    SkDRConnHandle drainConnector = nullptr;
    std::vector<CPvxRiverDrainPoint> drainPoints;
    // Not owned.
    CPvxBaseRiver *condition;
};

// Whether the engine made one cell per section; otherwise logs message 28 with both counts.
bool PvxCellCountMatches(size_t sections, int32_t cells);

// --- Rivers with bank lines and cross sections ---------------------------------------------------

// One cross section of an engine-side river: the shared transverse line and where it crosses the
// left and the right bank line.
struct CPvxRiverTraverse
{
    CPvxTransverseLinePtr line;
    ORVA::latlon leftCrossing;
    ORVA::latlon rightCrossing;
};

// A point of a bank line with its engine coordinate (s = -distance).
struct CPvxBankPoint
{
    double s;
    double latitude;
    double longitude;
};

// A river drawn as bank lines and transverse lines, turned into the engine's 1-D river: bank
// points, one cross section per transverse line (the user's and interpolated ones), the inflow at
// the upstream end and the downstream boundary.
class CPvxSimRiver : public CPvxBaseSimRiver
{
public:
    // The most cross sections of one river, its own and the interpolated ones: 4,000 km of river
    // at the default interval of 200 m, 20 km at 1 m.
    static constexpr int kMaxSections = 20000;

    explicit CPvxSimRiver(CPvxRiver *river);
    ~CPvxSimRiver() override;

    // Tags 1 and 12, then the base records.
    bool WriteStaticLog(CPvxSimulation &context, CQrvsLogWriter &writer) override;
    // The base digest, then every traverse's profile and bank indexes.
    size_t AddToDigest(ORVA::MD5_CTX &digest) override;

    // Builds the engine river; false (the caller destroys the simulation) when it cannot be built.
    bool CreateEngineRiver(CPvxSimulation &context);
    bool AddCrossSection(CPvxSimulation &context, const CPvxRiverTraverse &traverse);
    // Appends the lines interpolated between a and b where they stand farther apart than the
    // river's "maxTransverseInterval"; false, with a message naming the river and both lines,
    // when they would bring the river to more than kMaxSections sections.
    bool InterpolateTraverses(const Projection::IProjection &local, const CPvxTransverseLine &a,
                              const CPvxTransverseLine &b);
    // Drain points on the terrain cells that the left and then the right bank crosses between
    // consecutive sections, at the cell centres, with distances interpolated along each segment.
    void CollectBankDrains(CPvxSimulation &context);

    CPvxRiver &River() const;

    // Sorted by ascending distance once the sections are added: engine cell k is traverse
    // count - 1 - k.
    std::vector<CPvxRiverTraverse> traverses;
    // Each side sorted by ascending s.
    std::vector<CPvxBankPoint> leftBankPoints;
    std::vector<CPvxBankPoint> rightBankPoints;

private:
    bool BuildTraverses(const Projection::IProjection &local);
    bool WriteSectionTable(CQrvsLogWriter &writer) const;
    bool WriteBankLines(CQrvsLogWriter &writer) const;
};

// A river whose water is also shown on the plane: the area between its transverse lines is mapped
// onto the plane blocks of the context, and each record writes the river's values there.
class CPvxSimFallingRiver : public CPvxSimRiver
{
public:
    using CPvxSimRiver::CPvxSimRiver;
    ~CPvxSimFallingRiver() override;

    // The base connections, then the mapping onto the plane.
    bool ConnectRivers(CPvxAssemblyState &state) override;
    // The base counts and one river block; takes the snapshots the record shows.
    void CountLogItems(QrvsRecordHeader &header) override;
    bool WriteCellLog(CQrvsLogWriter &writer) override;

    // The river's engine river, then snapshots of one value per cell.
    bool CreateEngineRiver(CPvxSimulation &context);
    // Registers every plane cell between consecutive sections with the block map; false when the
    // run is stopped meanwhile.
    bool MapOntoPlane(CPvxSimulation &context);
    // Appends one contribution to the cell's block, creating the block (and its ground) first.
    static void RegisterCell(CPvxSimulation &context, CPvxRiverBlockMap &map, int32_t column, int32_t row,
                             CPvxSimFallingRiver *simulation, int32_t segment, float weight);

    std::vector<float> depthSnapshot;
    std::vector<float> levelSnapshot;
    std::vector<float> velocitySnapshot;
};

// --- River dams ------------------------------------------------------------------------------------

// The engine storage basin of one river dam with its intakes from and to the linked rivers, built
// into the dam's entry of the context's river-dam list once every river simulation exists.
class CPvxRiverDamBasin
{
public:
    CPvxRiverDamBasin(const CPvxRiverDam &dam, CPvxStorageEntry &entry);

    // False, building nothing, when the dam has no valid link: the dam then leaves the run. Links
    // to no river or to a river of fewer than two cells are skipped.
    bool CreateRiverDamBasin(CPvxSimulation &context);

    const CPvxRiverDam &dam;
    CPvxStorageEntry &entry;
};
