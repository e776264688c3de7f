// The context of one calculation run, handed to every condition as it prepares and registers and
// to the engine as the user data of every callback: the run parameters, the plane projection and
// cell sizes, the engine handles, the DEM and land-use caches, the grids the meshes register per
// layer kind, the analysis polygons, the precipitation registry, the registries the conditions
// fill, the cell helpers that turn condition geometry into engine boundary conditions, and the
// drawing list with its display frames.
//
// The context belongs to the calculation thread: the conditions, the engine building, the time
// loop and the frame writer use it there, and the engine calls the ground-data callbacks on that
// thread too. Only the drawing list is shared with the engine's worker threads (its own lock),
// and only `running` with the main thread (an atomic byte).
#pragma once

#include <pvx/calc_settings.h>
#include <pvx/condition_interfaces.h>
#include <pvx/grid_file.h>
#include <pvx/paddy_registry.h>
#include <pvx/plane_geometry.h>
#include <pvx/projection.h>
#include <pvx/qrvs_log.h>
#include <pvx/rasterise.h>
#include <pvx/river_blocks.h>

#include <SkEngine.h>

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_cache.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geometry/lines.h>
#include <orva/lock.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPvxBaseSimRiver;
class CPvxBoundaryOutput;
class CPvxCondition;
class CTerrainFactory;
class CPvxWaterGauge;

// The cell faces one boundary closes, as plane segments keyed by their start point (x, then y).
// Each face is added once in each direction.
class CPvxSegmentCollector
{
public:
    using Key = std::pair<double, double>;

    void Add(const PvxPlanePoint &start, const PvxPlanePoint &end)
    {
        segments.emplace(Key(start.x, start.y), CPvxPlaneSegment{start, end});
    }

    std::multimap<Key, CPvxPlaneSegment> segments;
};

// Counted references to grids in registration order; one grid may sit in several lists. The
// lookups move the grid that answered to the front, since consecutive cells usually share it.
class CPvxLayerList : public std::vector<CPvxFloatGridPtr>
{
public:
    // The value of cell (i, j) in row j: stored integer / scale of the first grid that covers it.
    bool Lookup(int32_t j, int32_t i, double &value);
    // The parameter row of the land-use class in cell (i, j): the "glcc" rows for a grid with the
    // GLCC flag, otherwise the "landuse" rows; null without a grid or for a class that is
    // negative or not below the row count.
    const CLanduseParam *LanduseClassAt(int32_t j, int32_t i, const CLanduseParams &landuse,
                                        const CLanduseParams &glcc);

private:
    // The grid that covers the cell, moved to the front; null when none does.
    CPvxFloatGrid *Find(int32_t j, int32_t i);
};

// The mesh layer kinds, which index the layer lists (0 holds none).
namespace pvx_layer
{
enum : int
{
    none = 0,
    terrain = 1,
    roughness = 2,
    porosity = 3,
    permeabilityX = 4,
    permeabilityY = 5,
    landuse = 6,
    count = 7,
};
} // namespace pvx_layer

// The missing-elevation values: no tile or excluded water, and the DEM's own no-data value.
inline constexpr double kPvxElevationMissing = -100000.0;
inline constexpr double kPvxDemNoData = -99999.0;

// A polygon in plane coordinates with its bounding box.
struct CPvxPlanePolygon
{
    PvxPlaneLine points;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    // Appends the polygon's plane form to the list; false, appending nothing, for fewer than three
    // points.
    static bool Assign(std::vector<CPvxPlanePolygon> &target, const Projection::IProjection &projection,
                       const ORVA::latlon_line_t &polygon);
    // Inside the box, then inside the ring.
    bool Contains(const PvxPlanePoint &point) const;
};

// The cells a domain boundary leaves active: a rectangle i0..i1-1 by j0..j1-1 with one bit per
// cell, row by row, rowBits bits to a row. An empty rectangle makes every cell active.
struct CPvxActiveMask
{
    int32_t i0 = 0;
    int32_t j0 = 0;
    int32_t i1 = 0;
    int32_t j1 = 0;
    int64_t rowBits = 0;
    std::vector<uint8_t> bits;

    bool Empty() const noexcept { return i1 <= i0 || j1 <= j0; }
    bool IsActive(int32_t i, int32_t j) const;
};

// One storage basin of the run: its condition, its engine basin and the basin's gauge.
struct CPvxStorageEntry
{
    IPvxStorageBasin *condition = nullptr;
    SkBldgZeroSimHandle basin = nullptr;
    SkBldgZeroWaterLevelGaugeHandle gauge = nullptr;
};

// A drain of the catchment model joined to a plane cell.
struct CPvxDrainLink
{
    int32_t drain;
    int32_t i;
    int32_t j;
};

// What the river conditions register of the drains: the drain lines, the drain-to-plane links and
// the plane cells the drains take (which get no precipitation source).
struct CPvxDrainRegistry
{
    std::vector<ORVA::latlon_line_t> drainLines;
    std::vector<CPvxDrainLink> links;
    CPvxCellSet cells;
};

// A rain source: a handler and one of its source ids.
using CPvxPrecipSource = std::pair<IPvxPrecipHandler *, int>;
using CPvxPrecipSourceList = std::vector<CPvxPrecipSource>;

// A water gauge with the rain sources that cover it and the one chosen (handler null: none).
struct CPvxGaugePrecip
{
    CPvxWaterGauge *gauge = nullptr;
    CPvxPrecipSourceList sources;
    CPvxPrecipSource selected{nullptr, -1};
};

// --- Drawing list -------------------------------------------------------------------------------

// Colours are 0xAABBGGRR.
struct CPvxDrawPoint
{
    ORVA::latlon position;
    int32_t colour;
};

struct CPvxDrawLine
{
    ORVA::latlon first;
    ORVA::latlon second;
    int32_t colour;
};

struct CPvxDrawSet
{
    std::vector<CPvxDrawPoint> points;
    std::vector<CPvxDrawLine> lines;

    bool empty() const noexcept { return points.empty() && lines.empty(); }
};

// The shapes the conditions and the engine draw: the first set holds the static shapes until the
// assembly writes them, then the shapes of the current frame; the second set holds what the front
// end's display set shows while the terrain is analysed. Additions, clears and the switch of the
// active set take the lock (the engine draws from its worker threads); the two writers take none,
// since their callers either hold it or call them while no engine thread runs.
class CPvxDrawList
{
public:
    static constexpr int kFirstSet = 0;
    static constexpr int kSecondSet = 1;
    static constexpr int kNoSet = -1;
    // Caps that keep a set's record bytes below 4 GiB (20 bytes a point, 36 a line).
    static constexpr size_t kPointCap = 214748364;
    static constexpr size_t kLineCap = 119304647;
    static constexpr size_t kPointRecordSize = 20;
    static constexpr size_t kLineRecordSize = 36;

    // Neither the projection nor the display writer is owned; the writer may be null.
    CPvxDrawList(const Projection::IProjection &projection, CQrvsLogWriter *displayWriter);

    // Whether a set holding `held` shapes may take `count` more.
    static bool PointsAdmitted(size_t held, size_t count) noexcept { return held + count <= kPointCap; }
    static bool LinesAdmitted(size_t held, size_t count) noexcept { return held + count <= kLineCap; }

    void AddPoint(const ORVA::latlon &position, int32_t colour);
    void AddPlanePoint(double x, double y, int32_t colour);
    void AddLine(const PvxPlanePoint &p, const PvxPlanePoint &q, int32_t colour);
    // The edges A-B, B-C, C-D, D-A of A = (x0, y0), C = (x1, y1) and, with diagonals, A-C and B-D.
    void AddRect(const PvxPlanePoint &corner0, const PvxPlanePoint &corner1, int32_t colour, bool diagonals);
    void ClearAll();
    void ClearPoints();
    void ClearLines();
    // false: the first set; true: the second set when the display set is open, else none (the
    // shapes are then dropped).
    void SelectSet(bool second);

    // Takes the first set's shapes out and writes section 2 (points) and section 3 (lines), each
    // only when not empty. False when a write failed.
    bool WriteStaticShapes(CQrvsLogWriter &writer);
    // Takes the set's shapes out and writes every point record, then every line record, to the
    // data file; remembers the time of the write.
    bool WriteFrameShapes(CQrvsLogWriter &writer, int set);

    const ORVA::ex_lock::object &Lock() const noexcept { return m_lock; }
    CPvxDrawSet &Set(int set) { return m_sets[set]; }
    int ActiveSet() const noexcept { return m_active; }
    CQrvsLogWriter *DisplayWriter() const noexcept { return m_displayWriter; }
    bool DisplayOpen() const;
    // The tick count (ms) of the last frame write.
    uint32_t lastWriteTime;

private:
    CPvxDrawSet *Active() { return m_active == kNoSet ? nullptr : &m_sets[m_active]; }

    const Projection::IProjection &m_projection;
    CQrvsLogWriter *m_displayWriter;
    ORVA::ex_lock::object m_lock;
    std::array<CPvxDrawSet, 2> m_sets;
    int m_active = kFirstSet;
};

// --- The context ----------------------------------------------------------------------------------

class CPvxSimulation
{
public:
    // 0xAABBGGRR.
    static constexpr int32_t colourFixedLevel = int32_t(0x80800000u);
    static constexpr int32_t colourClosedFace = int32_t(0x80008000u);
    static constexpr int32_t colourRed = int32_t(0x80000080u);
    static constexpr int32_t colourTeal = int32_t(0x80808000u);

    // The plane system is latitude/longitude at the origin for coordMode 1, otherwise the UTM zone
    // that contains the origin. The DEM cache reads the dataset's elevation data and the land-use
    // cache its dataset "landuse" (both stay empty without a dataset); the tables are the
    // settings' "landuse" and "glcc" rows and the land-use translate table. Nothing of the
    // arguments is owned; the writers may be null.
    CPvxSimulation(const ORVA::intrusive_ptr<ORVA::dataset_manager_interface> &dataset, int coordMode,
                   const ORVA::latlon &origin, const CPvxCalcSettings &landuseTables, CQrvsLogWriter *logWriter,
                   CQrvsLogWriter *displayLogWriter);
    // Only the projection, for the rasterising tests and tools that need no engine.
    CPvxSimulation(int coordMode, const ORVA::latlon &origin);
    // Destroys the controller (and with it every engine object registered with it) first.
    ~CPvxSimulation();
    CPvxSimulation(const CPvxSimulation &) = delete;
    CPvxSimulation &operator=(const CPvxSimulation &) = delete;

    // --- Cell helpers (cells (i, j); i along x, j along y) -------------------------------------

    // q / count to every cell; nothing for no cells.
    void AddCellsQa(const CPvxCellList &cells, float q);
    // A tunnel from the line's first to its last point; its number, or -1 (and no engine call) for
    // fewer than two points, a width or height not above 0, or a width above meshSizeX.
    int32_t AddTunnel(const ORVA::latlon_line_t &line, float width, float height, int equationMode);
    // One wall through every point (latitude/longitude, height); nothing for fewer than two.
    void AddWalls(const std::vector<std::pair<ORVA::latlon, double>> &points);
    struct CellLevel
    {
        int32_t i;
        int32_t j;
        double level;
    };
    void SetGroundLevels(const std::vector<CellLevel> &levels);
    // The outline of the cell set: edges in key order (i, then j), horizontal ones first; an edge
    // that two cells of the set share is not drawn.
    void DrawCellOutline(const CPvxCellList &cells, int32_t colour);
    // Closes the cell's x face (its left edge) or y face (its lower edge), draws it and hands the
    // segment to the collector in both directions.
    void CloseFaceU(const CPvxCell &cell, CPvxSegmentCollector *collector);
    void CloseFaceV(const CPvxCell &cell, CPvxSegmentCollector *collector);
    // The storm-surge boundary over the polygon: fixed-level conditions on the sea cells of the
    // coast, their other faces closed. True.
    bool ActivateFacesAlongLine(const ORVA::latlon_line_t &polygon, bool finerDem, bool waterIsLand,
                                bool closeOutline, float level, std::vector<int32_t> *indexes, CPvxCellList *cells,
                                CPvxSegmentCollector *collector);
    // The water-depth boundary along the line: its faces closed, fixed levels on the cells on its
    // left-hand side.
    void AddFixedLevelLine(const ORVA::latlon_line_t &line, double level, std::vector<int32_t> &indexes,
                           CPvxSegmentCollector *collector);
    // The cells the line crosses that have a usable elevation, with it.
    void LineCellElevations(const ORVA::latlon_line_t &line, std::vector<CellLevel> &out);
    bool PlaneTerrainAt(const CPvxCell &cell, double &value);

    // --- Ground samples -------------------------------------------------------------------------

    // The elevation sample of a plane cell: plane layer 1, else the nearest DEM sample at the
    // centre (kPvxElevationMissing without a tile, and for water with excludeInlandWaters).
    double PlaneCellSample(int32_t i, int32_t j, const ORVA::latlon &centre);
    // The nearest DEM sample of the pitch (kPvxElevationMissing without a tile); water, when given,
    // receives the inland-water flag.
    double DemSample(const ORVA::latlon &position, const ORVA::dem_pitch_info &pitch, bool *water);
    // The land-use parameters of a position: the layer's grid, else the land-use data of the
    // pitch; null for none.
    const CLanduseParam *LanduseAt(CPvxLayerList &layer, int32_t i, int32_t j, const ORVA::latlon &position,
                                   const ORVA::dem_pitch_info &pitch);
    ORVA::latlon PlaneCellCentre(int32_t i, int32_t j) const;
    // PlaneCellCentre of cells (i0, j) .. (i0 + count - 1, j), the same positions bit for bit.
    void PlaneRowCentres(int32_t i0, int32_t j, size_t count, ORVA::latlon *centres) const;

    // --- Precipitation registry -----------------------------------------------------------------

    void AddPrecipHandler(IPvxPrecipHandler *handler);
    // The index of the cell's ordered list of rain sources; -1 in an initial-state run, on drain
    // cells and where no handler answers.
    int32_t PrecipIndexAt(const CPvxCell &cell, const ORVA::latlon &position);
    // Only when precipRegistryChanged is set (cleared here): every source index and gauge takes
    // the first of its sources whose handler is active.
    void RefreshPrecipSelection();
    void AddGaugePrecipSources(CPvxWaterGauge *gauge, const ORVA::latlon &position);
    // When precipitation changed: one rainfall sample for every gauge with a selected source, at
    // simTime (ms) plus the source's own time of the engine's current time.
    void RecordGaugeRainfall(int64_t simTime);

    // --- Display -------------------------------------------------------------------------------

    // Writes the second drawing set as a display frame when the display set is open and the set
    // holds shapes; without force at most once per 100 ms.
    void FlushDisplay(bool force);
    // Writes the ground-level section (type 10) of the unit at (i0, j0) from its 1024 values.
    bool WriteGroundSection(int32_t i0, int32_t j0, const float *values);

    // --- Building the engine and result frames ---------------------------------------------------

    // The controller and the plane with their settings and callbacks, before the conditions
    // register; false when the engine cannot make them.
    bool CreateEngine();
    // The whole-project steps after the conditions registered, in their fixed order, ending with
    // the static tiles; false at the first step that fails.
    bool Assemble();
    // The channel network of the rivers that asked for watershed delineation: from the terrain
    // cache when its key matches, else analysed and cached; then the drains joined to the rivers and
    // the plane, and sections 6 and 5. True without a terrain.
    bool BuildChannelNetwork(CTerrainFactory &factory);
    // The callbacks, steps and equation of the channel network, then its configuration (a cached
    // network is reconfigured for this project); the result of its registration.
    int32_t ConfigureChannelNetwork(bool fromCache);
    // The settings' three-layer values on the whole network, then each river's rows on its drains.
    void ApplyThreeLayerParameters();
    // Section 6 (the channels' cells) and section 5 (the catchment cells with their rivers).
    bool WriteChannelSections();
    bool WriteCatchmentSections();
    // The byte length of section 6 for the channel count and S, the sum of (cell count + 1) over
    // the channels; false when it does not fit the section's 32-bit length.
    static bool ChannelSectionLength(uint64_t channels, uint64_t cellSum, uint32_t &length);

    // --- Terrain cache and river states -----------------------------------------------------------

    // The key of the terrain cache without the rivers' drains; false when the updater threw.
    bool CacheKey(CCacheUpdater &updater);
    // The same followed by every river's drain digest.
    bool CacheKeyWithRivers(CCacheUpdater &updater);
    // The rivers' saved initial states, in a run with watershed delineation that is not itself an
    // initial-state run; a missing or different file leaves the river as built. Always true.
    bool LoadRiverStates();
    // In an initial-state run, one "river%d.xzvenv" per river; false at the first that cannot be
    // written.
    bool SaveRiverStates();
    // The engine basins of both storage lists and their static sections.
    bool BuildStorageBasins();
    // Sections 10 and 14 of every block and plane unit that exists now; sets staticFrameWritten.
    bool WriteStaticTiles();
    // One frame of the simulation log at run time t (ms), elapsed wall-clock ms since the start.
    bool WriteResults(int64_t time, int64_t elapsed);

    // The river blocks of the falling rivers and the wet plane units of the current frame.
    CPvxRiverBlockMap riverBlocks;

    // --- Tile index table ------------------------------------------------------------------------

    // Element r x 32 + c of a 32 x 32 unit array to (r - 1) x 30 + (c - 1) of the 30 x 30 tile,
    // -1 on the halo; filled once per process.
    static const std::array<int32_t, 1024> &TileIndexTable();

    // --- Geometry and projection ----------------------------------------------------------------

    std::unique_ptr<Projection::IProjection> projection;
    // Plane cell size, in plane units.
    double cellSizeX = 50;
    double cellSizeY = 50;
    // Cell size of the channel-network terrain, in plane units.
    double terrainCellX = 50;
    double terrainCellY = 50;
    // The settings' nominal mesh size and terrain resolution (m).
    double meshSizeX = 50;
    double meshSizeY = 50;
    double terrainResolX = 50;
    double terrainResolY = 50;
    // The DEM category and level of the mesh and of the terrain (set with the engine).
    ORVA::dem_pitch_info demLevelMesh = ORVA::dem_cache::get_default_pitch_info();
    ORVA::dem_pitch_info demLevelTerrain = ORVA::dem_cache::get_default_pitch_info();

    // --- Time steps and engine modes -------------------------------------------------------------

    float planeDtMin = 1e-6f;
    float planeDtMax = 1.0f;
    float riverDtMin = 1e-6f;
    float riverDtMax = 16.0f;
    float channelNetDtMin = 1e-6f;
    float channelNetDtMax = 64.0f;
    float riverCrossSectionParam = 0.1f;
    double maxEngineStep = 1.0;
    int equationMode = 2;
    // The values the project gives when it sets them; see the Set... defaults below.
    float planeDepthValidMin = 0.001f;
    float stopCalcEqMotTime = -1.0f;
    float coefDragBuilding = 0.383f;
    float speedMax = 10.0f;
    int32_t logInterval = 60;
    int riverConnectionMode = 0;
    bool enablePRConn = true;
    bool useMainRiverWaterLevelWithHq = true;
    bool useDrainageWaterLevelWithHq = false;
    int weirGlevMode = 0;
    bool enableBackwardCompatibleLeveeIndexes = true;
    bool enableBackwardCompatibleUseHq = true;
    int sideOverFlowCoefThetaMode = 0;
    bool assessingPrecedenceForEachRiver = false;
    bool excludeWaters = false;
    bool excludeInlandWaters = false;
    bool useLanduseDrainage = false;
    bool landuseDrainageTimeEnabled = false;
    bool landuseInitialAbstractionEnabled = false;
    bool precipitationPresent = false;
    // Whether the project asks for watershed delineation (the channel network).
    bool watershedDelineation = false;
    // Set when the assembly refused a condition (its message logged): the run stops as for a
    // condition that cannot register.
    bool conditionRefused = false;
    double initialPrecip = 0;
    double precipCorrectionFactor = 1.0;
    bool truncateByDrainGlev = false;
    int32_t maxCatchmentSize = 62500;
    bool useThreeLayerModel = false;
    double layer1Depth = 0.037;
    double coefPermeability21 = 6.0;
    double layer2Depth = 0.081;
    double layer2CoefPermeability = 0.065;
    double layer3Ebot = 0.1;
    bool initialStateRun = false;
    bool flushEachFrame = false;
    bool calcBuildingSweptAwayIndex = false;
    bool logBuildingSweptAwayIndex = false;
    bool allowNegativeWaterDepth = true;

    // The project's values where an unset attribute has a run default of its own: a depth of
    // -0.001, no stop of the momentum equations, no speed limit.
    static constexpr float kUnsetPlaneDepthValidMin = -0.001f;
    static constexpr float kUnsetStopCalcEqMotTime = -1.0f;
    static constexpr float kUnsetSpeedMax = FLT_MAX;

    // --- Paths and log writers ------------------------------------------------------------------

    ORVA::pathname terrainCacheFolder;
    // In the operating system's form (UTF-8, '/'): the engine uses it as a file path.
    std::string simLogFolder;
    CQrvsLogWriter *logWriter = nullptr;
    CQrvsLogWriter *displayLogWriter = nullptr;
    // Sticky: once set, no frame is written any more.
    bool writeFailed = false;

    // --- Engine handles --------------------------------------------------------------------------

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
    SkChannelNetSimHandle channelNet = nullptr;
    SkAssimCtrlHandle assimCtrl = nullptr;
    std::vector<std::unique_ptr<CPvxBaseSimRiver>> rivers;

    // --- Registries -------------------------------------------------------------------------------

    std::vector<CPvxStorageEntry> riverDams;
    std::vector<CPvxStorageEntry> detentionBasins;
    CPvxDrainRegistry drains;
    std::array<CPvxLayerList, pvx_layer::count> planeLayers;
    std::array<CPvxLayerList, pvx_layer::count> terrainLayers;
    std::vector<CPvxPlanePolygon> analysisPolygons;
    CPvxActiveMask activeMask;
    // The flood-area polygons and their drains; the paddy dams and drainages.
    CPvxFloodAreaDrains floodAreaDrains;
    CPvxPaddyRegistry paddy{*this};

    // Precipitation: the handlers in registration order, the source lists by index, the choice
    // per index, the gauges.
    std::vector<IPvxPrecipHandler *> precipHandlers;
    std::map<CPvxPrecipSourceList, int32_t> precipIndexes;
    std::vector<CPvxPrecipSource> precipSelection;
    std::vector<CPvxGaugePrecip> gaugePrecip;
    bool precipUpdated = false;
    bool precipRegistryChanged = false;
    // Hand-overs of plane rain that set a cell, counted: a condition that sees the count it left
    // knows that its cells still hold what it handed them (CPvxPlaneRain).
    uint64_t planeRainWrites = 0;

    // --- DEM and land use -----------------------------------------------------------------------

    ORVA::dem_cache demCache;
    ORVA::landuse_cache landuseCache;
    const CLanduseParams *landuseRows = nullptr;
    const CLanduseParams *glccRows = nullptr;
    const unsigned char *translateTable = nullptr;
    int translateTableSize = 0;

    // --- Drawing ----------------------------------------------------------------------------------

    std::unique_ptr<CPvxDrawList> drawList;
    // The GeoJSON boundary output, set only while the conditions prepare and register; it gives
    // each boundary its collector of closed faces.
    CPvxBoundaryOutput *segmentCollector = nullptr;
    // The first condition whose preparation or registration failed, named in the run's message.
    const CPvxCondition *failedCondition = nullptr;

    // --- Flags ---------------------------------------------------------------------------------

    bool staticFrameWritten = false;
    // The elements of each plane unit, by its (i0, j0), that the ground-data callback found without
    // terrain, kept until the static sections are written: the engine holds 0 for them, the log
    // the no-data value.
    std::map<std::pair<int32_t, int32_t>, std::bitset<1024>> unitsWithoutGround;
    // Set by the run before the calculation thread starts and cleared by the main thread to stop
    // it (release store); the calculation thread and the terrain analysis load it with acquire
    // order. Its address is the terrain analysis's cancel byte.
    std::atomic<uint8_t> running{0};
    void SetRunning(bool on) noexcept { running.store(on ? 1 : 0, std::memory_order_release); }
    bool IsRunning() const noexcept { return running.load(std::memory_order_acquire) != 0; }
    // The byte the terrain analysis polls (0 abandons it); it must read it atomically.
    const uint8_t *CancelByte() const noexcept { return reinterpret_cast<const uint8_t *>(&running); }

private:
    // Whether CreateEngine handed the engine the draw-handler table, whose user data is this
    // context: the destructor then takes it back, so no later controller draws into a freed one.
    bool m_drawHandlersSet = false;
    // The plane point of cell corner (n, m).
    PvxPlanePoint Node(int32_t n, int32_t m) const;
    void DrawFace(const PvxPlanePoint &p, const PvxPlanePoint &q, CPvxSegmentCollector *collector);
};

static_assert(std::atomic<uint8_t>::is_always_lock_free && sizeof(std::atomic<uint8_t>) == 1,
              "the running flag is read by the engine as a plain byte");

// The header of an extension-file section: its type and the length of the body that follows.
bool PvxWriteSectionHeader(CQrvsLogWriter &writer, int32_t type, uint32_t length);

// Where each channel and each catchment of the network ends: (id, flag) per channel in index
// order and per catchment in slot order. Flag 1: the chain ends at the drain id; -1: it ends at an
// id that is no channel, or runs into itself; 0 does not remain.
struct CPvxChannelOutlets
{
    std::vector<std::pair<int32_t, int32_t>> channels;
    std::vector<std::pair<int32_t, int32_t>> catchments;
};
CPvxChannelOutlets BuildChannelOutlets(SkChannelNetSimHandle network);
// The chains of the raw entries (the down id, flag 1 at a drain and 0 at a channel) followed to
// their ends.
void ResolveChannelOutlets(CPvxChannelOutlets &outlets);

// --- Engine data callbacks (user data: the context) ------------------------------------------------

bool PvxPlaneGroundData(void *context, double x0, double y0, SkPlaneGroundDataTable *table);
bool PvxTerrainGroundData(void *context, double x0, double y0, void **dest);
double PvxCatchmentPrecip(void *context, int32_t index);
bool PvxIsUpdatedPrecip(void *context);
int32_t PvxReconfigureCell(void *context, int32_t i, int32_t j);
void PvxEnginePrintLog(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The paddy-dam callbacks of the plane.
bool PvxPaddyDamExists(void *context, double x0, double y0, uint8_t flags[8]);
bool PvxPaddyDamData(void *context, double x0, double y0, SkPlanePaddyDamDataTable *table);
// The draw handlers of the context, in the engine's table order.
SkDrawHandlerTable PvxDrawHandlers(CPvxSimulation &context);
