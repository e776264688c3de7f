// The open boundaries of the plane: storm-surge areas whose coastal sea cells follow a tide table
// or a gridded surge data file, and fixed water-depth lines in their ordinary and shore forms; and
// the GeoJSON output that shows where the sea and shore boundaries lie.
//
// Everything here runs on the calculation thread: the conditions prepare, register and update
// there, and the GeoJSON output lives only while they register.
#pragma once

#include <pvx/condition.h>
#include <pvx/qrvs_log.h>
#include <pvx/simulation.h>
#include <pvx/table_cursor.h>

#include <orva/pathname.h>
#include <orva/stdio_file.h>
#include <orva/text_file.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// --- GeoJSON boundary output ------------------------------------------------------------------------

// The file of the run's option "geojson": one FeatureCollection with a feature per surge and shore
// water depth. The first feature creates the file; the run closes it after the registrations.
class CPvxBoundaryOutput
{
public:
    explicit CPvxBoundaryOutput(ORVA::pathname path) : m_path(std::move(path)) {}

    // The writer for the next feature: the separator when the file is open, else the file created
    // with the collection header. Null when the output failed, has no path or cannot be created.
    ORVA::text_file_writer *OpenFeature();
    // The collection trailer and the close when the file was opened; false when either failed.
    bool Close();
    bool Failed() const noexcept { return m_failed; }
    bool IsOpen() const noexcept { return m_open; }
    const ORVA::pathname &Path() const noexcept { return m_path; }

private:
    ORVA::pathname m_path;
    ORVA::text_file_writer m_writer;
    bool m_open = false;
    bool m_failed = false;
};

// The collector's faces joined into maximal polylines (inner points only where the boundary turns)
// as one MultiLineString feature in degrees; empties the collector. Nothing without a writer.
void PvxWriteBoundaryFeature(ORVA::text_file_writer *writer, const Projection::IProjection &projection,
                             CPvxSegmentCollector &collector);

// --- Surge data files ---------------------------------------------------------------------------------

// The decompressed layout of a surge data file: a 120-byte header, five UTF-16 strings, the frame
// times, then per frame four floats per cell (level, depth, u, v; FLT_MAX: no value).
struct CPvxSurgeHeader
{
    static constexpr uint32_t kMagic = 0x1F0944F3u;
    static constexpr size_t kSize = 120;
    // Deflate never expands more than this.
    static constexpr int64_t kMaxInflation = 1032;

    int32_t ny = 0;
    int32_t nx = 0;
    int32_t frames = 0;
    double x0 = 0;
    double y0 = 0;
    double dx = 0;
    double dy = 0;
    double semiMajorAxis = 0;
    double flattening = 0;
    ORVA::latlon origin{0, 0};
    double scale = 0;
    double falseEasting = 0;
    double falseNorthing = 0;

    bool IsTransverseMercator() const noexcept { return semiMajorAxis > 0; }
    size_t CellCount() const noexcept { return size_t(ny) * size_t(nx); }
};

// Reads the header, skips the strings and reads the frame times; false for any fault of the
// format (the sizes are checked against the compressed size before anything is allocated).
bool PvxReadSurgeHeader(ORVA::gzip_file &file, int64_t compressedSize, CPvxSurgeHeader &header,
                        std::vector<int64_t> &times);
// Reads one frame (4 x ny x nx floats); false on a short read.
bool PvxReadSurgeFrame(ORVA::gzip_file &file, const CPvxSurgeHeader &header, std::vector<float> &frame);

// The candidate offsets of the nearest-valid search: (ox, oy) within 5 each way and of length at
// most 5, by length, then by the angle atan2(oy, ox) in [0, 2 pi).
const std::vector<std::pair<int, int>> &PvxSurgeSearchOffsets();

// Where a surge boundary cell takes its values: the grid cell and the rotation of the grid's axes
// to the plane's.
struct CPvxSurgeMapping
{
    int32_t index;
    int32_t row;
    int32_t column;
    double cosTheta;
    double sinTheta;
};

// --- Conditions ----------------------------------------------------------------------------------------

class CPvxSurge : public CPvxPolyLine
{
public:
    explicit CPvxSurge(CPvxProject *project);
    ~CPvxSurge() override;

    bool Register(CPvxSimulation &simulation) override;
    bool Prepare(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    // Maps the boundary cells onto the grid and moves each to its nearest valid grid cell.
    static std::vector<CPvxSurgeMapping> MapCells(const CPvxSimulation &simulation, const CPvxSurgeHeader &header,
                                                  const std::vector<uint8_t> &valid, const std::vector<int32_t> &indexes,
                                                  const CPvxCellList &cells);

    CPvxAttr<CPvxPairTable> m_tideLevel{L"tideLevel", {}};
    CPvxAttr<float> m_peil{L"peil", 0};
    CPvxAttr<ORVA::CStringW> m_data{L"data", {}};
    CPvxOptAttr<bool> m_useData{L"useData", false, false};
    CPvxAttr<bool> m_completeLand{L"completeLand", true};
    CPvxAttr<bool> m_inlandWatersAsLand{L"inlandWatersAsLand", true};
    CPvxAttr<bool> m_closeBoundary{L"closeBoundary", true};

    // The bed level of the sea cells.
    const float referenceBedLevel = -1000.0f;
    const std::vector<int32_t> &BoundaryIndexes() const noexcept { return m_indexes; }
    const std::vector<CPvxSurgeMapping> &Mappings() const noexcept { return m_mappings; }

private:
    bool DataMode() const noexcept { return m_useData.set && m_useData.value; }
    void UpdateData(CPvxSimulation &simulation, double t);

    std::vector<int32_t> m_indexes;
    CPvxCellList m_cells;
    ORVA::gzip_file m_file;
    CPvxSurgeHeader m_header;
    std::vector<int64_t> m_times;
    int32_t m_frameCursor = 0;
    int32_t m_lastApplied = -1;
    std::vector<CPvxSurgeMapping> m_mappings;
    std::vector<float> m_frame;
    CPvxTableCursor m_table;
};

class CPvxWaterDepth : public CPvxPolyLine
{
public:
    explicit CPvxWaterDepth(CPvxProject *project) : CPvxPolyLine(L"waterDepth", project) {}

    bool Register(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void Deactivate(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<CPvxPairTable> m_waterDepth{L"waterDepth", {}};
    CPvxAttr<bool> m_isShore{L"isShore", false};

    const float referenceBedLevel = -1000.0f;

private:
    struct Boundary
    {
        int32_t index;
        double ground;
    };
    std::vector<Boundary> m_boundaries;
    std::vector<int32_t> m_shoreIndexes;
    CPvxTableCursor m_table;
};

// --- Domain boundary of a nested run -------------------------------------------------------------------

// The corner rule: the four corner values A (0,0), B (1,0), C (0,1), D (1,1), those missing from
// the mask (bits 1, 2, 4, 8) filled from the present ones, then interpolated bilinearly with the
// weights. 0 for an empty mask.
float PvxCornerValue(const float (&corners)[4], uint8_t mask, float wx, float wy);

// Four source cells from a lower-left one, with the weights and the mask of usable corners.
struct CPvxSourceStencil
{
    int32_t x = 0;
    int32_t y = 0;
    float wx = 0;
    float wy = 0;
    uint8_t mask = 0;
};

// One nested cell on the ring around the domain, or just beyond it: bit 0 of the flags takes depth
// and level, bit 1 the x-flow on its west face, bit 2 the y-flow on its south face.
struct CPvxDomainRecord
{
    int32_t i = 0;
    int32_t j = 0;
    int32_t ci = 0;
    int32_t cj = 0;
    uint8_t flags = 0;
    CPvxSourceStencil cell;
    CPvxSourceStencil faceX;
    CPvxSourceStencil faceY;
    int32_t index = -1;
};

class CPvxDomainBoundary : public CPvxPolyLine
{
public:
    // A block record of the source: origin, end, 900 flags, depths, levels and (u, v) pairs.
    static constexpr size_t kBlockSize = 16 + 900 + 3600 + 3600 + 7200;
    static constexpr uint32_t kGroundChunkSize = 3608;
    static constexpr uint32_t kValidityChunkSize = 908;
    static constexpr int32_t colourCell = int32_t(0x800000FFu);
    static constexpr int32_t colourFace = int32_t(0xC000FF00u);

    explicit CPvxDomainBoundary(CPvxProject *project);
    ~CPvxDomainBoundary() override;

    bool Prepare(CPvxSimulation &simulation) override;
    void Activate(CPvxSimulation &simulation) override;
    void Update(CPvxSimulation &simulation, double elapsed) override;
    void IoAttributes(const CPvxXmlIo &io) override;

    CPvxAttr<ORVA::CStringW> m_source{L"source", {}};

    const std::vector<CPvxDomainRecord> &Records() const noexcept { return m_records; }

private:
    struct Tile
    {
        std::vector<float> depth;
        std::vector<float> level;
        std::vector<float> flow;
    };
    using TileKey = std::pair<int32_t, int32_t>;

    void TraceDomain(CPvxSimulation &simulation, double sx, double sy);
    CPvxDomainRecord MakeRecord(const CPvxSimulation &simulation, int32_t i, int32_t j, uint8_t flags, double sx,
                                double sy) const;
    bool AddBoundaries(CPvxSimulation &simulation);
    void Feed(CPvxSimulation &simulation);
    bool ReadRecord(int64_t n, int64_t &time, std::map<TileKey, Tile> &tiles);

    std::unique_ptr<CQrvsLogReader> m_reader;
    std::vector<CPvxDomainRecord> m_records;
    int64_t m_next = -1;
    double m_lastFed = 0;
    bool m_repeat = false;
    int64_t m_nestedStart = 0;
};
