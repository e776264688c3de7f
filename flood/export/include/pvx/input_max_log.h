// The reader of "max2nc" and "max2csv": it folds any number of simulation log sets (one per
// scenario, say) into the envelope of their maxima on two output grids at once, grid 0 the fine
// one (200 divisions, the 5 m mesh, unless "-N" gives it the "-d" size too) and grid 1 the "-d"
// one. The first writer pass reads grid 0 under the name "MAXALL", the second grid 1.
//
// Per log a gzip cache "<log>.<d>.cache" (or "<log>.<d>_<d0>.cache") keeps the sampled ground
// and maxima of both grids, so that a later run only processes the logs added since; "-K" builds
// the caches and writes no product. A cache lies beside its log and is outside input: its grid
// sizes pass the output-grid limit before anything is allocated, every read is checked for its
// length, and a cache whose data file's time or size changed is not used.
//
// Options: "-z", "-d <n>", "-s <data set>", "-I <list file>", "-K", "-N", "-B" (bilinear
// sampling), "-P <project>" (ground from the project's terrain grids), "--fill-boundary" and,
// with the CSV writer, "--export-interpolation"; the arguments are log paths.
#pragma once

#include <pvx/ground_sampler.h>
#include <pvx/input_base.h>
#include <pvx/log_grid.h>
#include <pvx/qrvs_log.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Results of the maximum-log reader beyond those of the frame.
namespace max_log_result
{
enum : int32_t
{
    projectNotLoaded = 8,
    cachesBuilt = 42,
    cacheNotWritten = 43,
    terrainNotLoaded = 44,
    coordinatesMismatch = 49,
};
} // namespace max_log_result

// What the two output grids are, over all logs or over one: the native cell size (the header's
// mesh size twice), the plane extents, the grid descriptors, the tile extents, the projection
// and the calculation cell size pair.
struct MaxGridSet
{
    Projection::PlanePoint nativeCellSize{0, 0};
    PlaneExtents planeExtents;
    GridDescriptor grids[2];
    LogTileExtents extents;
    CPlaneProjection projection;
    Projection::PlanePoint cellSize{0, 0};
};

// The decompressed cache of one log: a 256-byte header, then, when the log has data, per grid
// rows x columns ground cells (32 bytes) and maxima (60 bytes). Little-endian, field by field,
// every padding byte 0.
namespace max_log_cache
{
inline constexpr uint32_t kMagic = 0x56DA0076;
inline constexpr size_t kHeaderBytes = 256;
inline constexpr size_t kGroundCellBytes = 32;
inline constexpr size_t kMaxCellBytes = 60;

struct Header
{
    MaxGridSet set;
    uint64_t lastWriteTime = 0; // file time of the data file; 0 unknown
    uint32_t sizeHigh = 0;
    uint32_t sizeLow = 0;
    bool hasData = false;
    bool interpolate = false;
};

void EncodeHeader(const Header &header, uint8_t (&bytes)[kHeaderBytes]);
// False for a wrong magic.
bool DecodeHeader(const uint8_t (&bytes)[kHeaderBytes], Header &header);
void EncodeGroundCell(const GroundCell &cell, uint8_t *bytes);
void DecodeGroundCell(const uint8_t *bytes, GroundCell &cell);
void EncodeMaxCell(const MaxCell &cell, uint8_t *bytes);
void DecodeMaxCell(const uint8_t *bytes, MaxCell &cell);
} // namespace max_log_cache

class CInputMaxLog : public CInputBase
{
public:
    static constexpr int32_t kFillBoundaryOption = 261;
    static constexpr int32_t kExportInterpolationOption = 262;
    // Grid 0's divisions unless "-N": the 5 m mesh.
    static constexpr int32_t kFineDivisions = 200;

    // One log set: its own grid set and grids, the reader, its cache, its output times.
    struct LogEntry
    {
        MaxGridSet set;
        CQrvsLogReader log;
        ORVA::pathname path;
        ORVA::pathname cachePath;
        std::vector<int32_t> times;
        std::vector<int32_t> records;
        int64_t progressOffset = 0;
        bool hasData = true;
        bool headerLoaded = false;
        bool interpolate = false;
        // Filled in the second pass, one log at a time.
        GroundGrid ground[2];
        MaxGrid maxima[2];
    };

    explicit CInputMaxLog(CConvContext &context);
    ~CInputMaxLog() override;

    // "hz" followed by "d:s:I:KNBP:"; the long options "fill-boundary" and, when the writer
    // supports it, "export-interpolation".
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // 4 (key 25, 14 or 20) without data set, log or mesh division.
    int32_t Validate() override;
    // The remaining arguments are log paths; sets the writer's name to "MAXALL".
    int32_t OnArguments(ORVA::CGetOptions &parser) override;
    // The mesh code of the grid not selected.
    MeshCode GetMeshCode() override;
    ORVA::latlon &GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column) override;
    ORVA::latlon &GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column) override;
    // All the work, when grid 0 is selected: the project, the metadata (with side tables) and
    // the logs. 0, or 42 when caches were built, or a failure code.
    int32_t Open(bool withSideTables, bool timesInSeconds) override;
    // No time series: 0.
    int32_t ReadFirst(ValueGrid &values, MaxGrid &maxima) override;
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override;
    // The maxima of the selected grid.
    int32_t ReadFinal(MaxGrid &maxima) override;
    bool WantsInterpolationExport() override;

    // Makes grid 0 or 1 the one the base's fields describe.
    void SelectGrid(int32_t index);

    // The cache of the entry (its path, wanted grids and interpolate flag set): the header, then
    // the grids when the log has data. False, with a warning or an error logged, when it is not
    // usable.
    bool ReadCache(LogEntry &entry)
    {
        return LoadCacheHeader(entry) && (!entry.hasData || LoadCacheGrids(entry));
    }

    const std::vector<std::unique_ptr<LogEntry>> &Logs() const noexcept { return m_logs; }
    const std::vector<ORVA::pathname> &LogPaths() const noexcept { return m_logPaths; }
    const MaxGridSet &GridSet() const noexcept { return m_set; }
    const MaxGrid &Maxima(int32_t index) const { return m_maxima[index]; }
    const GroundGrid &Ground(int32_t index) const { return m_ground[index]; }
    int32_t SelectedGrid() const noexcept { return m_selected; }
    bool FillBoundaryOn() const noexcept { return m_fillBoundary; }

private:
    int32_t ReadProject();
    int32_t ProcessLogs();
    // The first pass over one log that has no usable cache header.
    int32_t ScanLog(LogEntry &entry, int64_t &sum);
    // The second pass over one log that has no usable cache grids.
    int32_t SampleLog(LogEntry &entry, ORVA::dataset_manager_interface &datasets);
    int32_t ProcessRecords(LogEntry &entry, int32_t g);
    int32_t MergeExtents(const MaxGridSet &log);
    // Copies the log's ground elevations and merges its maxima into the reader's grids.
    void FoldLog(const LogEntry &entry);

    bool LoadCacheHeader(LogEntry &entry);
    bool LoadCacheGrids(LogEntry &entry);
    int32_t WriteCache(const LogEntry &entry, bool withGrids);

    ORVA::pathname m_dataSetPath;
    MaxGridSet m_set;
    bool m_setEmpty = true;
    std::vector<std::unique_ptr<LogEntry>> m_logs;
    std::vector<ORVA::pathname> m_logPaths;
    ORVA::pathname m_projectPath;
    int32_t m_divisions = 0; // "-d"; 0 with the native grid
    bool m_divisionsGiven = false;
    bool m_nativeGrid = false;
    bool m_buildCaches = false;
    ProjectTerrainMap m_terrains;
    const ProjectTerrain *m_terrainOverride[2] = {nullptr, nullptr};
    GroundGrid m_ground[2];
    MaxGrid m_maxima[2];
    MeshCode m_otherMeshCode;
    int32_t m_selected = 0;
    bool m_secondGridSize = true; // grid 0 takes 200 divisions
    bool m_interpolate = false;
    bool m_fillBoundary = false;
    bool m_exportInterpolation = false;
};
