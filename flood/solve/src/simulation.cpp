// The run context: construction, the layer lists, the ground samples of cells, the land-use
// lookup, the precipitation registry and the tile index table.
#include <pvx/condition_folder.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>
#include <mutex>

// --- Layer lists ------------------------------------------------------------------------------

CPvxFloatGrid *CPvxLayerList::Find(int32_t j, int32_t i)
{
    // Grids are tried in list order and the first one covering the cell wins. A hit reorders the
    // list, so even a plain lookup modifies it.
    for (auto it = begin(); it != end(); ++it)
    {
        CPvxFloatGrid &grid = **it;
        // Bounds hold the j index first, then i, and the end is exclusive: First (10, 20) with End
        // (14, 25) covers j 10 to 13 and i 20 to 24.
        if (j < grid.First()[0] || j >= grid.End()[0] || i < grid.First()[1] || i >= grid.End()[1])
            continue;
        // Moves the hit to the front and shifts those before it back by one, so A B C D with a hit
        // on C becomes C A B D. Neighbouring cells tend to fall in the same grid, so the next
        // search usually stops at once.
        if (it != begin())
            std::rotate(begin(), it, it + 1);
        return front().get();
    }
    return nullptr;
}

// On false, value is left untouched, so callers may read it only after true.
bool CPvxLayerList::Lookup(int32_t j, int32_t i, double &value)
{
    const CPvxFloatGrid *grid = Find(j, i);
    if (grid == nullptr)
        return false;
    // A grid whose values were never loaded holds no cell: it answers nothing rather than reading
    // past its array.
    const CPvxIntGrid &values = grid->Values();
    // Find has already ruled out cells before First, so neither offset can be negative and only
    // the upper ends need a test.
    const int32_t row = j - grid->First()[0];
    const int32_t column = i - grid->First()[1];
    if (row >= values.Rows() || column >= values.Columns())
        return false;
    // Values are stored as integers multiplied by the scale: 1200 at scale 100 reads as 12.
    value = values.At(row, column) / grid->Scale();
    return true;
}

// Null stands for no covering grid, unloaded values or a class number outside the table; LanduseAt
// treats them alike and goes on to the dataset. The result points into the table's own vector, so
// it lasts only until that vector changes.
const CLanduseParam *CPvxLayerList::LanduseClassAt(int32_t j, int32_t i, const CLanduseParams &landuse,
                                                   const CLanduseParams &glcc)
{
    const CPvxFloatGrid *grid = Find(j, i);
    if (grid == nullptr)
        return nullptr;
    const CPvxIntGrid &values = grid->Values();
    const int32_t row = j - grid->First()[0];
    const int32_t column = i - grid->First()[1];
    if (row >= values.Rows() || column >= values.Columns())
        return nullptr;
    // The scale is not applied here, because the value is a row number and not a measurement.
    const int32_t number = values.At(row, column);
    const std::vector<CLanduseParam> &rows = grid->Flag() != 0 ? glcc.current : landuse.current;
    // Class numbers come from files: only a number within the table indexes it.
    if (number < 0 || size_t(number) >= rows.size())
        return nullptr;
    return &rows[size_t(number)];
}

// --- Plane polygons and the active mask ----------------------------------------------------------

bool CPvxPlanePolygon::Assign(std::vector<CPvxPlanePolygon> &target, const Projection::IProjection &projection,
                              const ORVA::latlon_line_t &polygon)
{
    // Fewer than three points enclose no area; the target list is then left as it was.
    if (polygon.size() < 3)
        return false;
    CPvxPlanePolygon plane;
    ProjectLineToPlane(projection, polygon, plane.points);
    // The bounds are taken once here so that Contains can reject distant points without walking
    // the outline. Points changed later would need new bounds.
    const CPvxPlaneBounds bounds = PlaneBoundsOf(plane.points);
    plane.minX = bounds.minX;
    plane.minY = bounds.minY;
    plane.maxX = bounds.maxX;
    plane.maxY = bounds.maxY;
    target.push_back(std::move(plane));
    return true;
}

bool CPvxPlanePolygon::Contains(const PvxPlanePoint &point) const
{
    // The box includes its edges, so a point lying exactly on one still goes to the full polygon
    // test.
    if (point.x < minX || point.x > maxX || point.y < minY || point.y > maxY)
        return false;
    return PointInPolygon(points, point);
}

bool CPvxActiveMask::IsActive(int32_t i, int32_t j) const
{
    // An empty mask means no restriction, not that nothing is active.
    if (Empty())
        return true;
    if (i < i0 || i >= i1 || j < j0 || j >= j1)
        return false;
    // Rows of rowBits bits follow each other, lowest bit of a byte first. With i0 = j0 = 0 and
    // rowBits 16, cell i 5, j 2 is bit 37: byte 4, bit 5. The product is taken in 64 bits so large
    // masks do not overflow.
    const int64_t bit = int64_t(j - j0) * rowBits + (i - i0);
    const size_t byte = size_t(bit >> 3);
    // A cell whose byte lies beyond the stored data counts as inactive.
    return byte < bits.size() && (bits[byte] >> (bit & 7) & 1) != 0;
}

bool CPvxAnalysisDomain::Register(CPvxSimulation &simulation)
{
    return CPvxPlanePolygon::Assign(simulation.analysisPolygons, *simulation.projection, m_pts.points);
}

// --- Construction ----------------------------------------------------------------------------------

namespace
{
std::unique_ptr<Projection::IProjection> MakeProjection(int coordMode, const ORVA::latlon &origin)
{
    // Every mode other than 1 gets the UTM projection.
    if (coordMode == 1)
        return std::make_unique<Projection::CLatLon>(origin);
    return std::make_unique<Projection::CUtm>(origin);
}
} // namespace

// landuseRows and glccRows are addresses inside landuseTables, so that object must outlive the
// context.
CPvxSimulation::CPvxSimulation(const ORVA::intrusive_ptr<ORVA::dataset_manager_interface> &dataset,
                               int coordMode, const ORVA::latlon &origin, const CPvxCalcSettings &landuseTables,
                               CQrvsLogWriter *logWriter, CQrvsLogWriter *displayLogWriter)
    : projection(MakeProjection(coordMode, origin)), logWriter(logWriter), displayLogWriter(displayLogWriter),
      landuseRows(&landuseTables.landuse), glccRows(&landuseTables.glcc),
      translateTable(landuseTables.translateTable), translateTableSize(landuseTables.translateTableSize)
{
    if (dataset)
    {
        demCache = ORVA::dem_cache(dataset->dem_dataset(), false);
        const ORVA::intrusive_ptr<ORVA::dataset_interface> landuse =
            dataset->get_dataset(dataset->find_dataset(L"landuse"));
        // The cast yields null if the dataset found is not a land-use dataset.
        landuseCache =
            ORVA::landuse_cache(ORVA::intrusive_ptr<ORVA::landuse_dataset_interface>(
                dynamic_cast<ORVA::landuse_dataset_interface *>(landuse.get())));
    }
    // The draw list is built from the projection, which the initializer list has already created.
    drawList = std::make_unique<CPvxDrawList>(*projection, displayLogWriter);
    // Called only to fill the shared table now; the result is not needed.
    TileIndexTable();
}

CPvxSimulation::CPvxSimulation(int coordMode, const ORVA::latlon &origin)
    : projection(MakeProjection(coordMode, origin))
{
    drawList = std::make_unique<CPvxDrawList>(*projection, nullptr);
    TileIndexTable();
}

CPvxSimulation::~CPvxSimulation()
{
    // The controller owns every simulator and connector registered with it.
    if (ctrl != nullptr)
        SkCtrl_Destroy(ctrl);
    // Setting the handlers names no controller, so they are reset only by a context that has
    // marked them as set.
    if (m_drawHandlersSet)
        SkCtrl_SetDrawHandlers(nullptr);
    ctrl = nullptr;
    plane = nullptr;
    channelNet = nullptr;
    assimCtrl = nullptr;
}

const std::array<int32_t, 1024> &CPvxSimulation::TileIndexTable()
{
    static std::array<int32_t, 1024> table;
    static std::once_flag filled;
    // The table is shared by all contexts; call_once fills it a single time even if several
    // threads construct contexts together.
    std::call_once(filled, [] {
        // The 32 by 32 layout has a rim one cell wide, marked -1, around 30 by 30 inner cells
        // numbered row by row. Row 1, column 1 (entry 33) gives 0, row 2, column 3 (entry 67)
        // gives 32, and row 30, column 30 (entry 990) gives 899.
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                table[size_t(r * 32 + c)] =
                    r >= 1 && r <= 30 && c >= 1 && c <= 30 ? (r - 1) * 30 + (c - 1) : -1;
    });
    return table;
}

// --- Ground samples ---------------------------------------------------------------------------------

ORVA::latlon CPvxSimulation::PlaneCellCentre(int32_t i, int32_t j) const
{
    // The half moves from the cell's corner to its centre: index 3 at size 10 gives 35.
    return projection->ToLatLon({(i + 0.5) * cellSizeX, (j + 0.5) * cellSizeY});
}

// Gives the centres PlaneCellCentre defines, but converts a whole row in one call, as all its
// cells share one y. The centres array must have room for count entries.
void CPvxSimulation::PlaneRowCentres(int32_t i0, int32_t j, size_t count, ORVA::latlon *centres) const
{
    std::vector<double> x(count);
    for (size_t k = 0; k < count; ++k)
        x[k] = (int32_t(i0 + int64_t(k)) + 0.5) * cellSizeX;
    projection->RowToLatLon((j + 0.5) * cellSizeY, x.data(), count, centres);
}

double CPvxSimulation::DemSample(const ORVA::latlon &position, const ORVA::dem_pitch_info &pitch, bool *water)
{
    // Cleared first, so a missing tile reports no water.
    if (water != nullptr)
        *water = false;
    const ORVA::intrusive_ptr<ORVA::dem_data> tile = demCache.get(position, pitch.category, pitch.level);
    if (!tile)
        return kPvxElevationMissing;
    return tile->elevation_nearest(position, water);
}

// The layers are searched by index and the elevation data by position, so centre must belong to
// cell (i, j); nothing here checks that.
double CPvxSimulation::PlaneCellSample(int32_t i, int32_t j, const ORVA::latlon &centre)
{
    double value;
    // A terrain layer takes precedence, and its value is returned without the inland water test.
    if (planeLayers[pvx_layer::terrain].Lookup(j, i, value))
        return value;
    bool water = false;
    // When inland waters are kept, no flag is requested, water stays false and the sample is
    // returned as it is.
    const double sample = DemSample(centre, demLevelMesh, excludeInlandWaters ? &water : nullptr);
    return water ? kPvxElevationMissing : sample;
}

// Unlike PlaneCellSample, this does not fall back to the elevation data, so false means that no
// terrain layer supplied a value.
bool CPvxSimulation::PlaneTerrainAt(const CPvxCell &cell, double &value)
{
    return planeLayers[pvx_layer::terrain].Lookup(cell.j, cell.i, value);
}

const CLanduseParam *CPvxSimulation::LanduseAt(CPvxLayerList &layer, int32_t i, int32_t j,
                                               const ORVA::latlon &position, const ORVA::dem_pitch_info &pitch)
{
    if (landuseRows == nullptr || glccRows == nullptr)
        return nullptr;
    // Layers come before the dataset. A layer cell with an unusable class number also falls
    // through to it.
    if (const CLanduseParam *row = layer.LanduseClassAt(j, i, *landuseRows, *glccRows))
        return row;
    const ORVA::intrusive_ptr<ORVA::landuse_data> tile =
        landuseCache.get(position, 0, pitch.category == 0 ? 9 : 12, 5);
    if (!tile)
        return nullptr;
    int number = tile->value(position);
    const std::vector<CLanduseParam> *rows = &landuseRows->current;
    const int32_t codeSystem = tile->header().classification;
    // The tile's classification picks the table: 1000 reads the glcc rows, 100 goes through the
    // translation table, and other systems index the landuse rows directly.
    if (codeSystem == 1000)
        rows = &glccRows->current;
    else if (codeSystem == 100)
    {
        // Stored codes are translated first; a code the table does not hold has no class.
        if (translateTable == nullptr || number >= translateTableSize)
            return nullptr;
        // With translateTable[7] equal to 3, stored code 7 selects row 3.
        number = translateTable[number];
    }
    // Checked after translation, so a negative table entry also means no class.
    if (number < 0 || size_t(number) >= rows->size())
        return nullptr;
    return &(*rows)[size_t(number)];
}

// --- Precipitation registry --------------------------------------------------------------------------

namespace
{
// Sources keep the order in which handlers were registered. That order is their priority in
// FirstActive and part of the key in precipIndexes.
CPvxPrecipSourceList SourcesAt(const std::vector<IPvxPrecipHandler *> &handlers, const ORVA::latlon &position)
{
    CPvxPrecipSourceList sources;
    for (IPvxPrecipHandler *handler : handlers)
    {
        const int id = handler->AreaIdAt(position);
        if (id != -1)
            sources.emplace_back(handler, id);
    }
    return sources;
}

CPvxPrecipSource FirstActive(const CPvxPrecipSourceList &sources)
{
    for (const CPvxPrecipSource &source : sources)
        if (source.first->IsActive())
            return source;
    return {nullptr, -1};
}
} // namespace

// Only the pointer is kept, so the handler must stay alive while registered. Source lists
// collected before this call do not include it.
void CPvxSimulation::AddPrecipHandler(IPvxPrecipHandler *handler)
{
    precipHandlers.push_back(handler);
}

// Cells with the same combination of sources share one index. Initial state runs, drain cells and
// cells outside every area get -1.
int32_t CPvxSimulation::PrecipIndexAt(const CPvxCell &cell, const ORVA::latlon &position)
{
    if (initialStateRun || drains.cells.count(cell) != 0)
        return -1;
    CPvxPrecipSourceList sources = SourcesAt(precipHandlers, position);
    if (sources.empty())
        return -1;
    // Indexes run without gaps from 0, which RefreshPrecipSelection relies on to size its array. A
    // new combination takes next; for a known one try_emplace keeps the old index, so combinations
    // A, B, A give 0, 1, 0.
    const int32_t next = int32_t(precipIndexes.size());
    return precipIndexes.try_emplace(std::move(sources), next).first->second;
}

void CPvxSimulation::RefreshPrecipSelection()
{
    // The selection is rebuilt only after precipRegistryChanged is set. An index added since the
    // last rebuild has no slot in precipSelection until then.
    if (!precipRegistryChanged)
        return;
    precipRegistryChanged = false;
    // Starts every slot at no source, which is also what FirstActive returns when all handlers are
    // inactive.
    precipSelection.assign(precipIndexes.size(), CPvxPrecipSource{nullptr, -1});
    for (const auto &[sources, index] : precipIndexes)
        precipSelection[size_t(index)] = FirstActive(sources);
    for (CPvxGaugePrecip &entry : gaugePrecip)
        entry.selected = FirstActive(entry.sources);
}

void CPvxSimulation::AddGaugePrecipSources(CPvxWaterGauge *gauge, const ORVA::latlon &position)
{
    CPvxPrecipSourceList sources = SourcesAt(precipHandlers, position);
    // A gauge outside every area is not recorded. The others start without a selected source and
    // get one from RefreshPrecipSelection.
    if (!sources.empty())
        gaugePrecip.push_back({gauge, std::move(sources), {nullptr, -1}});
}
