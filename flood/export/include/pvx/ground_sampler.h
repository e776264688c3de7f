// The ground of a conversion: the terrain grids of a flood project (where each lies and its
// values), the ground-level and cell-validity tiles that the calculation wrote into a log's
// extension file, and the sampling of a ground elevation from these in a fixed order, falling
// back to the elevation data set.
//
// Everything read comes from outside: a project's rows and columns are checked in 64 bits against
// the grid file before the values are allocated, and extension records are checked for their
// exact lengths before they are read.
#pragma once

#include <pvx/grid_file.h>
#include <pvx/log_grid.h>

#include <orva/geodata/dem_cache.h>
#include <orva/xml_document.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

// One terrain grid of a project: the coordinate system, placement and values of a mesh resolution
// and its terrain mesh.
class ProjectTerrain
{
public:
    static constexpr double kDefaultScale = 1000.0;

    ProjectTerrain() = default;

    // Fills the terrain from a "meshResolution" element and its terrain "mesh" element; false
    // (nothing logged) when either is missing or an attribute is missing or unreadable.
    bool Read(const ORVA::xml::node_ptr &resolution, const ORVA::xml::node_ptr &mesh);
    // Loads the values from the grid data file named by the data name in the folder (which ends
    // with its separator). False, the file's error text logged, when the file cannot be opened,
    // is no terrain grid of these dimensions or is short.
    bool Load(const ORVA::pathname &folder, bool verbose);

    // The elevation in metres of the calculation cell (column i, row j), or of the position; false
    // outside the grid (or before it is loaded).
    bool ValueAtCell(int32_t i, int32_t j, float &metres) const;
    bool ValueAtPosition(const ORVA::latlon &position, float &metres) const;

    int32_t zone = -1; // UTM zone of the data; -1 in latitude/longitude
    float meshSize = 0;
    Projection::PlanePoint meshOrigin{0, 0};
    uint32_t dims[2] = {0, 0}; // rows, columns
    ORVA::CStringW dataName;
    int32_t first[2] = {0, 0}; // row, column
    int32_t end[2] = {0, 0};   // row, column
    CPlaneProjection projection;
    Projection::PlanePoint cellSize{0, 0};
    CPvxIntGrid values;
    double scale = kDefaultScale;
    bool loaded = false;
};

// The terrains of a project by (zone, mesh size).
using ProjectTerrainKey = std::pair<int32_t, float>;
using ProjectTerrainMap = std::map<ProjectTerrainKey, ProjectTerrain>;

// Reads, under the project's root element "pluvix", the first valid terrain mesh of every
// mesh resolution of the valid calculation domains into the map; a later resolution replaces an
// earlier one of the same key, and one that does not read is left out.
void ReadProjectTerrains(const ORVA::xml::node_ptr &root, ProjectTerrainMap &terrains);

// The validity tiles of a log that hold at least one cell outside the calculation: per tile key
// the 908-byte record (key, then one flag byte per cell; bit 0 set: a valid cell).
class BoundaryMask
{
public:
    static constexpr size_t kRecordBytes = 8 + kTileCells;
    using Record = std::array<uint8_t, kRecordBytes>;

    // The flag byte of the cell (column, row), or null when no stored tile holds it.
    const uint8_t *Flag(int32_t column, int32_t row) const;
    bool HasTile(const TileOrigin &origin) const { return tiles.count(origin) != 0; }
    bool Empty() const noexcept { return tiles.empty(); }

    std::map<TileOrigin, Record> tiles;
};

// Reads the validity records (kind 14) of the log's extension file into the mask. 0, or 32 on a
// broken extension file.
int32_t LoadBoundaryMask(BoundaryMask &mask, CQrvsLogReader &log);

// The ground elevation of output cells: the log's ground tiles, then the terrain override, then
// the nearest sample of the elevation data set.
class GroundSampler
{
public:
    static constexpr size_t kRecordBytes = 8 + 4 * kTileCells;
    // The ground level of a tile cell that has none.
    static constexpr float kNoTileGround = 100000.0f;

    // The terrain (none: null) and the cache must outlive the sampler.
    GroundSampler(const ProjectTerrain *terrain, float meshSize, const ORVA::dem_cache &dem,
                  const ORVA::dem_pitch_info &pitch)
        : m_terrain(terrain), m_meshSize(meshSize), m_dem(dem), m_pitch(pitch)
    {
    }

    // Reads the ground-level records (kind 10) of the log's extension file, when the log's mesh
    // size is the sampler's (otherwise none, and 0). 0, or 32 on a broken extension file.
    int32_t LoadGroundTiles(CQrvsLogReader &log);
    // Metres, kNoGround for none. By cell the override is looked up at the calculation cell,
    // otherwise at the position.
    float Elevation(const ORVA::latlon &position, int32_t column, int32_t row, bool byCell) const;

    size_t GroundTileCount() const noexcept { return m_tiles.size(); }

private:
    std::map<TileOrigin, std::array<uint8_t, kRecordBytes>> m_tiles;
    const ProjectTerrain *m_terrain;
    float m_meshSize;
    const ORVA::dem_cache &m_dem;
    ORVA::dem_pitch_info m_pitch;
};
