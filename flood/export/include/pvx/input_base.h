// What every reader of pvxexport shares: the reader base CInputBase, the records that pass between
// a reader and its writer (the ground, value and maximum grids of the output cells), the regional
// mesh code of an output grid, and the two side tables of an output case folder (the station
// list "KENSAKU\WL_STATION.CSV" and "METADATA.CSV").
//
// Output grids are row-major, row 0 the southern row and column 0 the western column. Positions
// are radians, latitude first. Times in the value and maximum grids are minutes (or seconds, when
// the writer asked for seconds) after the reader's time origin.
//
// Threads: a reader and its records belong to the conversion thread.
#pragma once

#include <pvx/conv_context.h>
#include <pvx/projection.h>

#include <orva/geometry/values.h>
#include <orva/get_options.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pvxexport_result
{
enum : int32_t
{
    // An output grid of more than kMaxOutputCells rows or columns.
    outputRangeTooLarge = 41,
};
} // namespace pvxexport_result

// The most rows, and the most columns, of any output grid.
inline constexpr int64_t kMaxOutputCells = 100000;
// The ground elevation of an output cell without ground.
inline constexpr float kNoGround = -99999.0f;
// The velocity of a cell without data: the most negative finite float.
inline constexpr float kNoVelocity = -3.4028235e38f;

// The regional mesh code of an output grid: the number of divisions of the 1 km third-level mesh
// (kinds 2 and 3) or a power of two (kind 1), with the character that the writers' mesh-code
// formats append.
struct MeshCode
{
    int32_t size = 0;
    int32_t character = 0;
    int32_t kind = 0; // 0 unknown, 1, 2 or 3

    // Fills character and kind from the size; false (kind 0, character 0) for an unknown size.
    bool Set(int32_t meshSize);
    // The text of the position (radians): the 8-digit third-level square and the suffix of this
    // code's division; empty south of the equator, west of 100 deg E or for an unknown size.
    ORVA::CStringW &Format(const ORVA::latlon &position, ORVA::CStringW &text) const;
    // The same text in ASCII, NUL-ended; its length.
    static constexpr size_t kTextRoom = 24;
    size_t Format(const ORVA::latlon &position, char (&text)[kTextRoom]) const;
};

// The known size whose cell (1000 / size metres) is nearest to the cell size; on equal distance
// the later size of the search order wins.
int32_t ChooseMeshSize(double cellSizeMetres);

// The output cell's calculation cell, ground and 2 x 2 interpolation stencil.
struct GroundCell
{
    int32_t column = 0; // the calculation cell holding the output cell's centre
    int32_t row = 0;
    float elevation = 0; // metres; kNoGround for none
    int32_t stencilColumn = 0; // lower-left cell of the stencil
    int32_t stencilRow = 0;
    float fx = 0; // weights along columns and rows, 0 to 1
    float fy = 0;
    uint8_t interpolate = 0; // fx or fy is not 0
};
static_assert(sizeof(GroundCell) == 32);

// The values of one output cell at one output time.
struct ValueCell
{
    float depth = -1; // metres; -1 no data
    float level = -1; // metres; -1 no data
    float u = kNoVelocity; // m/s eastward and northward as the log stores them
    float v = kNoVelocity;
    // 255: the cell's own values (or no loaded tile holds it); 0: a boundary cell without a
    // neighbour to copy; 1 to 8: the direction code of the neighbour copied.
    uint8_t source = 255;
};
static_assert(sizeof(ValueCell) == 20);

// The maxima and threshold times of one output cell; the default values are the writers' initial
// cell.
struct MaxCell
{
    static constexpr int kThresholds = 4;
    // The rise and fall depths, metres, in the order of the rise and fall arrays.
    static constexpr float kThresholdDepths[kThresholds] = {0.5f, 0.3f, 0.05f, 0.01f};

    float maxDepth = -1;
    float maxSpeed = -1;
    float uAtMaxSpeed = kNoVelocity;
    float vAtMaxSpeed = kNoVelocity;
    int32_t firstTime = -1;      // first time the cell had data
    int32_t timeOfMaxDepth = -1; // the first time max depth was reached
    int32_t rise[kThresholds] = {-1, -1, -1, -1}; // first time the depth reached the threshold
    int32_t fall[kThresholds] = {-1, -1, -1, -1}; // last time it fell below; -1 while above
    uint8_t flags = 0;                            // bit 0: swept away at some time
    uint8_t sourceAtMaxDepth = 255;

    // Folds another log's cell into this one: the larger depth (with its source) and speed (with
    // its velocity), the flags, and per threshold the longer period (an equal one keeps this
    // cell's). First time and time of max depth stay.
    void Merge(const MaxCell &other);
};
static_assert(sizeof(MaxCell) == 60);

// A row-major array of output cells.
template <class Cell> struct OutputGrid
{
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<Cell> cells;

    // Cuts or grows the array to rows x columns, new cells copies of the prototype; the cells kept
    // stay at their places in the array. The caller has checked the size (kMaxOutputCells).
    void Resize(int32_t newRows, int32_t newColumns, const Cell &prototype = Cell{})
    {
        rows = newRows;
        columns = newColumns;
        cells.resize(size_t(newRows) * size_t(newColumns), prototype);
    }
    size_t CellCount() const noexcept { return cells.size(); }
    Cell &At(int32_t row, int32_t column) { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
    const Cell &At(int32_t row, int32_t column) const
    {
        return cells[size_t(row) * size_t(columns) + size_t(column)];
    }
};

// Owned by the reader.
struct GroundGrid : OutputGrid<GroundCell>
{
    // New cells are zero, as the grid is filled by the ground sampling.
    void Resize(int32_t newRows, int32_t newColumns) { OutputGrid::Resize(newRows, newColumns, GroundCell{}); }
};

// Owned by the writer, filled by the reader.
struct ValueGrid : OutputGrid<ValueCell>
{
};

// Owned by the writer, updated by the reader.
struct MaxGrid : OutputGrid<MaxCell>
{
    int32_t lastTime = -1;
    int32_t lastStep = 1;

    // Folds the values of one output time t into the maxima (cells beyond the value grid's are
    // left alone).
    void Accumulate(int32_t t, const ValueGrid &values);
    // Closes every threshold period still open at the last time with last time + last step.
    void Finish();
};

// The first seven columns of a row of the station list (the seventh empty when it has six).
struct StationRow
{
    ORVA::CStringW fields[7];
};

// The metadata table's key (key, sub-key), ordered by the texts. A comparator of its own: the
// kernel string's conversion to a pointer would make pair's three-way comparison compare addresses.
using MetadataKey = std::pair<ORVA::CStringW, ORVA::CStringW>;
struct MetadataKeyLess
{
    bool operator()(const MetadataKey &a, const MetadataKey &b) const noexcept
    {
        const int first = a.first.Compare(b.first);
        return first != 0 ? first < 0 : a.second.Compare(b.second) < 0;
    }
};

// South, west, north, east in radians.
struct LatLonBox
{
    double south = 0;
    double west = 0;
    double north = 0;
    double east = 0;
};

// Plane coordinates (metres) of the centres of the first and the last tile-extent cells.
struct PlaneExtents
{
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// What one output grid is: cell steps, area, UTM zone, mesh code, and whether it is the native
// grid of the calculation (a mesh-division count of 0).
struct GridDescriptor
{
    double deltaLatitude = 0;  // radians
    double deltaLongitude = 0; // radians
    LatLonBox box;
    int32_t zone = -1; // the native grid's UTM zone; -1 in latitude/longitude
    MeshCode meshCode;
    bool native = false;
};

class CExportBase;

// The common base of readers and writers: the conversion context and the option protocol.
class CIOBase
{
public:
    using LongOptions = std::vector<ORVA::CGetOptions::Option>;

    explicit CIOBase(CConvContext &context) : m_context(context) {}
    virtual ~CIOBase() = default;
    CIOBase(const CIOBase &) = delete;
    CIOBase &operator=(const CIOBase &) = delete;

    // The option letters in getopt form; long options the object takes are appended to the list.
    // Returns options.
    virtual ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) = 0;
    // One option the parser returned (a letter or a long option's value): 0, or a result code (4 a
    // usage error, reported before returning).
    virtual int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) = 0;

    CConvContext &Context() const noexcept { return m_context; }

protected:
    CConvContext &m_context;
};

// The base of the readers. The writer drives a reader through its options, arguments, Validate,
// Open, ReadFirst, ReadStep per output time and ReadFinal, all on the conversion thread.
class CInputBase : public CIOBase
{
public:
    // Depths not above this count as dry, metres.
    static constexpr float kDefaultDepthThreshold = 0.005f;

    explicit CInputBase(CConvContext &context);
    ~CInputBase() override;

    // "hz"; no long option.
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    // "z": depth threshold 0, result 0; anything else 4.
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // Called by the writer's Prepare before its own checks; 0.
    virtual int32_t Validate();
    // The parser stands after the options; 0.
    virtual int32_t OnArguments(ORVA::CGetOptions &parser);
    // The output name the writer uses when none was given; empty.
    virtual ORVA::pathname &GetDefaultOutputName(ORVA::pathname &name);
    // The mesh code of the output grid.
    virtual MeshCode GetMeshCode();
    // The centre and the south-west corner of an output cell on the box.
    virtual ORVA::latlon &GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column);
    virtual ORVA::latlon &GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column);
    // Reads what the later calls need; 0.
    virtual int32_t Open(bool withSideTables, bool timesInSeconds);
    // The state before the first output time.
    virtual int32_t ReadFirst(ValueGrid &values, MaxGrid &maxima) = 0;
    // Output time index.
    virtual int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) = 0;
    // Completes the maxima.
    virtual int32_t ReadFinal(MaxGrid &maxima) = 0;
    // Whether the writer should add the interpolation lists; false.
    virtual bool WantsInterpolationExport();

    // --- Side tables of the output folder -----------------------------------------------------
    // The station list "<output folder>KENSAKU\WL_STATION.CSV" into stations. False (a warning
    // logged) when it cannot be opened; rows of fewer than six fields are skipped with a warning.
    bool LoadStations();
    // Writes the time origin (local time, "yymmddHHMM") into the breach-time column of the
    // station named (case ignored) and rewrites the list through a temporary file. False when the
    // station is unknown or the file cannot be written.
    bool SaveStations(const wchar_t *name);
    // "<output folder>METADATA.CSV" into metadata. False (a warning logged) when it cannot be opened.
    bool LoadMetadata();
    // The entry, or nothing (logged as a warning when the table is not empty).
    std::optional<ORVA::CStringW> GetMetadata(const wchar_t *key, const wchar_t *subKey) const;

    // --- Fields the writer and the readers share ----------------------------------------------
    ORVA::pathname outputFolder;    // with a trailing "\", set by the writer's Prepare
    CExportBase *writer = nullptr;  // set by the writer's constructor
    GridDescriptor grid;            // steps, box, zone, mesh code of the output grid
    GroundGrid groundGrid;          // one cell per output cell; its size is the output grid's
    PlaneExtents planeExtents;      // from the tile extents
    Projection::PlanePoint nativeCellSize{0, 0}; // the log's mesh size, twice
    std::vector<int32_t> outputTimes;
    ORVA::latlon eventPosition{0, 0};
    ORVA::CStringW seriesTitle;
    ORVA::CStringW eventCode;
    ORVA::CStringW eventTitle;
    ORVA::systime timeOrigin;       // 2015-07-01 00:00 local time until the reader finds its event
    float depthThreshold = kDefaultDepthThreshold;
    std::vector<StationRow> stations;
    std::map<MetadataKey, ORVA::CStringW, MetadataKeyLess> metadata;
};
