// The machinery the simulation-log and maximum-log readers share: the plane projection of a log,
// the binding of an output grid to an open log (CLogGrid), the choice of output times
// (SelectTimes), and the result tiles of one record with their lookups onto the output grid
// (CTileSet).
//
// Everything read from a log comes from outside: tile counts drive reads only, never
// allocations; extents are combined in 64 bits and bounded before any grid is sized.
#pragma once

#include <pvx/conv_context.h>
#include <pvx/input_base.h>
#include <pvx/projection.h>
#include <pvx/qrvs_log.h>

#include <orva/geodata/dataset.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ORVA
{
class world;
}
class ProjectTerrain;
class BoundaryMask;

// A plane block record of a log: four int32 (first column, first row, end column, end row), a
// flag byte per cell, then depths, water levels and (u, v) pairs of floats over 30 x 30 cells.
inline constexpr size_t kTileCells = kQrvsTileSize * kQrvsTileSize;
inline constexpr size_t kTileRecordBytes = 15316;
inline constexpr size_t kTileFlagsOffset = 16;
inline constexpr size_t kTileDepthOffset = kTileFlagsOffset + kTileCells;
inline constexpr size_t kTileLevelOffset = kTileDepthOffset + 4 * kTileCells;
inline constexpr size_t kTileVelocityOffset = kTileLevelOffset + 4 * kTileCells;
static_assert(kTileVelocityOffset + 8 * kTileCells == kTileRecordBytes);
// A tile cell whose water swept the ground away.
inline constexpr uint8_t kTileSweptAway = 0x20;

// The first column and row of the 30 x 30 tile holding a cell, rounding toward negative infinity.
inline int32_t TileFloor(int32_t index)
{
    const int32_t t = static_cast<int32_t>(kQrvsTileSize);
    return (index >= 0 ? index / t : -((-(index + 1)) / t) - 1) * t;
}

// A tile's key: its first column, then its first row.
using TileOrigin = std::pair<int32_t, int32_t>;

// The plane projection of a log or of a project's terrain, held in place so that the owner can
// be copied: a UTM zone or a latitude/longitude plane.
class CPlaneProjection
{
public:
    // A UTM projection without zone.
    CPlaneProjection() = default;
    CPlaneProjection(const CPlaneProjection &other) { *this = other; }
    CPlaneProjection &operator=(const CPlaneProjection &other);

    // The latitude/longitude plane at the origin, or the UTM zone holding it.
    void Set(bool latLon, const ORVA::latlon &origin);
    const Projection::IProjection &Get() const noexcept { return *m_active; }
    const Projection::IProjection *operator->() const noexcept { return m_active; }
    bool IsLatLon() const noexcept { return m_active == &m_latLon; }

private:
    Projection::CUtm m_utm;
    Projection::CLatLon m_latLon;
    const Projection::IProjection *m_active = &m_utm;
};

// The smallest first column and row and the largest end column and row of all tiles of a log.
struct LogTileExtents
{
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t endColumn = -1;
    int32_t endRow = -1;
};

// Binds one output grid to one open log. The objects it refers to belong to the reader (or to
// the maximum-log reader's grid set) and must outlive it. Operations are called in the order
// declared; each returns 0 or a result code, reported before it is returned.
class CLogGrid
{
public:
    CLogGrid(CConvContext &context, CQrvsLogReader &log, LogTileExtents &extents, CPlaneProjection &projection,
             Projection::PlanePoint &cellSize, GridDescriptor &grid, Projection::PlanePoint &nativeCellSize,
             PlaneExtents &planeExtents);

    // Opens the set with its three files; sets the projection and the calculation cell size from
    // the data header. 30 when it cannot be opened or its header holds no usable origin or mesh
    // size.
    int32_t OpenLog(const ORVA::pathname &path);
    // The zone, the mesh code (native grid) or the cell steps (native latitude/longitude and
    // mesh-code grids). 0.
    int32_t ChooseGrid();
    // Reads every tile header of every record. 32 on a read error or a block whose end is not 30
    // beyond its first (key 39 with the data file and the record number from 1), 34 when the log
    // has no tile.
    int32_t ScanExtents();
    // The box, the plane extents and the native cell size. 0.
    int32_t ComputeBox();
    // The number of rows and columns of the output grid, in 64 bits; false beyond kMaxOutputCells,
    // or when the tiles this binding scanned span far more cells than they vouch for.
    bool GridSize(int64_t &rows, int64_t &columns) const;
    // Sizes the ground grid (new cells zero). 41 when too large.
    int32_t SizeGrid(GroundGrid &ground);
    // Sizes and fills the ground grid from the log's ground tiles, the terrain override (none:
    // null) and the elevation data set, releasing unused elevation tiles every 5 s. 41 when too
    // large, 32 when the ground tiles cannot be read.
    int32_t SampleGround(ORVA::dataset_manager_interface &datasets, GroundGrid &ground,
                         const ProjectTerrain *terrain, bool interpolate);

    // The clock of the purge interval, milliseconds on CLOCK_MONOTONIC unless replaced (tests).
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    float MeshSize() const;

private:
    CConvContext &m_context;
    CQrvsLogReader &m_log;
    LogTileExtents &m_extents;
    CPlaneProjection &m_projection;
    Projection::PlanePoint &m_cellSize;
    GridDescriptor &m_grid;
    Projection::PlanePoint &m_nativeCellSize;
    PlaneExtents &m_planeExtents;
    std::function<int64_t()> m_clock;
    int64_t m_tilesRead = 0; // by ScanExtents
};

// The output times of a log from its first record on: without guideline one per minute (or
// second) that holds a record, with guideline the fixed schedule of minutes after the reference
// time (10, 20, ..., 120, 150, ..., 360, 420, ..., 1440, 1620, ..., 4320, 4680, ..., 7200, 7920,
// ..., 10080, 11520, ...), a scheduled time without its record reported as a warning. 0, 3 on
// abort, 32 on a read error.
int32_t SelectTimes(CConvContext &context, CQrvsLogReader &log, int64_t firstRecord, int64_t referenceTime,
                    std::vector<int32_t> &times, std::vector<int32_t> &records, bool inSeconds, int32_t guideline);

// Loads the elevation data set of a ground sampling into a world of its own (both released by the
// caller, the data set first). 0, or 7 with key 26 logged; key 61 when verbose.
int32_t LoadElevationDataSet(CConvContext &context, const ORVA::pathname &path,
                             std::unique_ptr<ORVA::world> &world,
                             ORVA::intrusive_ptr<ORVA::dataset_manager_interface> &datasets);

// The plain or interpolated values of one output cell in the loaded tiles.
struct TileSample
{
    bool wet = false;
    float depth = 0;
    float level = 0;
    float u = 0;
    float v = 0;
    uint8_t flags = 0;    // tile cell flags of the wet cells looked up
    uint8_t source = 255; // of the cell holding the centre, when its tile is loaded
};

// The result tiles of one record, by origin.
class CTileSet
{
public:
    struct Node
    {
        uint8_t tile[kTileRecordBytes];
        uint8_t source[kTileCells];
    };

    // The depth threshold of the reader (metres) and the validity tiles of the boundary fill
    // (none: null), which must outlive the set.
    explicit CTileSet(float depthThreshold, const BoundaryMask *mask = nullptr)
        : m_threshold(depthThreshold), m_mask(mask)
    {
    }

    // Replaces the set with the tiles of the record (a later tile of one origin replaces the
    // earlier), then fills the boundary cells when a mask is attached. 0, or 32 on a read error.
    int32_t Load(CQrvsLogReader &log, int64_t record, QrvsRecordHeader &header);
    // The cell's values; dry when no tile holds it or its depth is not above the threshold.
    TileSample Lookup(const GroundCell &cell) const;
    // Bilinear over the cell's stencil when it asks for interpolation.
    TileSample LookupInterpolated(const GroundCell &cell) const;
    // Fills the value grid (sized like the ground grid) through the interpolated lookup and marks
    // swept-away cells in the maxima.
    void Sample(const GroundGrid &ground, ValueGrid &values, MaxGrid &maxima) const;
    // Copies into every boundary cell of the mask the values of its wet neighbour with the
    // highest water level.
    void FillBoundary();

    size_t TileCount() const noexcept { return m_tiles.size(); }
    const Node *Find(int32_t column, int32_t row) const;

private:
    // The cell's values when it is wet; source set whenever its tile is loaded.
    bool LookupCell(int32_t column, int32_t row, TileSample &sample) const;

    float m_threshold;
    const BoundaryMask *m_mask;
    std::map<TileOrigin, std::unique_ptr<Node>> m_tiles;
};
