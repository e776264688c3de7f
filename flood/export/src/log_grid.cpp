// The plane projection of a log, the binding of an output grid to the log, and the choice of the
// output times.
#include <pvx/angle_units.h>
#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>

#include <orva/format.h>
#include <orva/geodata/dem_cache.h>
#include <orva/geodata/world.h>
#include <orva/systime.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
using pvx_angles::kRadiansPerDegree;
constexpr double kRadiansPerArcSecond = kRadiansPerDegree / 3600;
// Bit 3 of the data header's flags: the calculation ran on a latitude/longitude mesh.
constexpr uint16_t kLatLonMeshFlag = 0x08;
// The interval at which unused elevation tiles are released while the ground is sampled.
constexpr int64_t kPurgeIntervalMs = 5000;
// A block's header holds its first cell and the cell just past its last: 30 beyond the first.
constexpr int64_t kTileSpan = 30;
// The calculation cells the extents may span: every tile record read vouches for its own 900
// cells and for kCellsPerTileCell times as many around them (a flood wets a part of its area
// only); a small area needs no such evidence.
constexpr double kCellsWithoutEvidence = double(int64_t(1) << 22);
constexpr double kCellsPerTileCell = 64;

// Calculation cells beyond this are outside every tile; the margin keeps a stencil's +1 in range.
constexpr double kCellLimit = 2147483647.0 - 64;

int64_t MonotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// floor(value) as a calculation cell index; values beyond any tile (and NaN) become the limit.
int32_t FloorCell(double value)
{
    const double f = std::floor(value);
    if (!(f >= -kCellLimit))
        return int32_t(-kCellLimit);
    if (f > kCellLimit)
        return int32_t(kCellLimit);
    return int32_t(f);
}

// The next entry of the guideline schedule (minutes).
int64_t NextScheduled(int64_t d)
{
    if (d < 120)
        return d + 10;
    if (d < 360)
        return d + 30;
    if (d < 1440)
        return d + 60;
    if (d < 4320)
        return d + 180;
    if (d < 7200)
        return d + 360;
    if (d < 10080)
        return d + 720;
    return d + 1440;
}
} // namespace

// --- CPlaneProjection -------------------------------------------------------------------------

CPlaneProjection &CPlaneProjection::operator=(const CPlaneProjection &other)
{
    m_utm = other.m_utm;
    m_latLon = other.m_latLon;
    m_active = other.IsLatLon() ? static_cast<const Projection::IProjection *>(&m_latLon) : &m_utm;
    return *this;
}

void CPlaneProjection::Set(bool latLon, const ORVA::latlon &origin)
{
    if (latLon)
    {
        m_latLon = Projection::CLatLon(origin);
        m_active = &m_latLon;
    }
    else
    {
        m_utm = Projection::CUtm(origin);
        m_active = &m_utm;
    }
}

// --- CLogGrid -------------------------------------------------------------------------------

CLogGrid::CLogGrid(CConvContext &context, CQrvsLogReader &log, LogTileExtents &extents, CPlaneProjection &projection,
                   Projection::PlanePoint &cellSize, GridDescriptor &grid, Projection::PlanePoint &nativeCellSize,
                   PlaneExtents &planeExtents)
    : m_context(context), m_log(log), m_extents(extents), m_projection(projection), m_cellSize(cellSize),
      m_grid(grid), m_nativeCellSize(nativeCellSize), m_planeExtents(planeExtents), m_clock(MonotonicMs)
{
}

float CLogGrid::MeshSize() const
{
    return m_log.DataHeader().run.meshSize;
}

int32_t CLogGrid::OpenLog(const ORVA::pathname &path)
{
    int error = 0;
    bool opened = m_log.Open(path, true, error);
    if (opened)
    {
        // The origin and the mesh size place every cell: a header without usable ones is no log
        // to convert.
        const QrvsRunDescription run = m_log.DataHeader().run;
        opened = std::isfinite(run.originLatitude) && std::fabs(run.originLatitude) < std::numbers::pi / 2 &&
                 std::isfinite(run.originLongitude) && std::fabs(run.originLongitude) <= 2 * std::numbers::pi &&
                 std::isfinite(run.meshSize) && run.meshSize > 0;
    }
    if (!opened)
    {
        m_log.Close();
        PvxLogMessage(ORVA::syslog_error, msg::openSimulationLogFileFailed, path.c_str());
        return result::openLog;
    }
    if (m_context.Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    const QrvsRunDescription run = m_log.DataHeader().run;
    m_projection.Set((run.flags & kLatLonMeshFlag) != 0, ORVA::latlon(run.originLatitude, run.originLongitude));
    m_cellSize = m_projection->CellSize(run.meshSize, run.meshSize);
    return result::success;
}

int32_t CLogGrid::ChooseGrid()
{
    const QrvsRunDescription run = m_log.DataHeader().run;
    if (m_grid.native)
    {
        m_grid.zone = (run.flags & kLatLonMeshFlag) != 0
                          ? -1
                          : int32_t(ORVA::CTmUTM::NearestZone(ORVA::latlon(run.originLatitude, run.originLongitude)));
        m_grid.meshCode.Set(ChooseMeshSize(run.meshSize));
        if (m_grid.zone == -1)
        {
            m_grid.deltaLatitude = run.meshSize / 120000.0 * kRadiansPerDegree;
            m_grid.deltaLongitude = run.meshSize / 80000.0 * kRadiansPerDegree;
        }
    }
    else
    {
        m_grid.deltaLatitude = 30.0 / m_grid.meshCode.size * kRadiansPerArcSecond;
        m_grid.deltaLongitude = 45.0 / m_grid.meshCode.size * kRadiansPerArcSecond;
        m_grid.zone = -1;
    }
    return result::success;
}

int32_t CLogGrid::ScanExtents()
{
    bool any = false;
    m_tilesRead = 0;
    uint8_t tile[kTileRecordBytes];
    for (int64_t n = 0; n < m_log.RecordCount(); ++n)
    {
        QrvsRecordHeader header;
        if (!m_log.SeekRecord(n) || !m_log.ReadRecordHeader(header))
            return ReadLogFailed();
        // The count drives reads only: a count beyond the file ends at the first short read.
        for (uint32_t k = 0; k < header.blocks; ++k)
        {
            if (!m_log.ReadData(tile, sizeof tile))
                return ReadLogFailed();
            const int32_t first[2] = {pvx_bytes::GetI32(tile), pvx_bytes::GetI32(tile + 4)};
            const int32_t end[2] = {pvx_bytes::GetI32(tile + 8), pvx_bytes::GetI32(tile + 12)};
            // A block is 30 x 30 cells: one whose corners are not is broken, and its extent
            // would stretch the grid over cells the run never had.
            if (int64_t(end[0]) - first[0] != kTileSpan || int64_t(end[1]) - first[1] != kTileSpan)
            {
                PvxLogMessage(ORVA::syslog_error, msg::invalidFileFormat,
                              m_log.Path(CQrvsLogFileSet::kDataFile).c_str(),
                              ORVA::format_fixed_string(L"%ld", long(n + 1)).GetString());
                return result::readLog;
            }
            ++m_tilesRead;
            if (!any)
            {
                m_extents = {first[0], first[1], end[0], end[1]};
                any = true;
                continue;
            }
            m_extents.firstColumn = std::min(m_extents.firstColumn, first[0]);
            m_extents.firstRow = std::min(m_extents.firstRow, first[1]);
            m_extents.endColumn = std::max(m_extents.endColumn, end[0]);
            m_extents.endRow = std::max(m_extents.endRow, end[1]);
        }
    }
    if (!any)
    {
        PvxLogMessage(ORVA::syslog_error, msg::emptyLogFile);
        return result::noTiles;
    }
    return result::success;
}

int32_t CLogGrid::ComputeBox()
{
    const double csx = m_cellSize.x, csy = m_cellSize.y;
    const double x0 = (m_extents.firstColumn + 0.5) * csx, y0 = (m_extents.firstRow + 0.5) * csy;
    const double x1 = (m_extents.endColumn + 0.5) * csx, y1 = (m_extents.endRow + 0.5) * csy;
    LatLonBox &box = m_grid.box;
    if (!m_grid.native)
    {
        const Projection::PlanePoint corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (int k = 0; k < 4; ++k)
        {
            const ORVA::latlon p = m_projection->ToLatLon(corners[k]);
            if (k == 0)
                box = {p.latitude, p.longitude, p.latitude, p.longitude};
            box.south = std::min(box.south, p.latitude);
            box.north = std::max(box.north, p.latitude);
            box.west = std::min(box.west, p.longitude);
            box.east = std::max(box.east, p.longitude);
        }
        // Onto the lattice of the mesh code; north and east always take one more step.
        box.south -= std::fmod(box.south, m_grid.deltaLatitude);
        box.west -= std::fmod(box.west, m_grid.deltaLongitude);
        box.north = box.north - std::fmod(box.north, m_grid.deltaLatitude) + m_grid.deltaLatitude;
        box.east = box.east - std::fmod(box.east, m_grid.deltaLongitude) + m_grid.deltaLongitude;
    }
    else if (m_grid.zone == -1)
    {
        const ORVA::latlon sw = m_projection->ToLatLon({m_extents.firstColumn * csx, m_extents.firstRow * csy});
        const ORVA::latlon ne =
            m_projection->ToLatLon({(m_extents.endColumn + 1.0) * csx, (m_extents.endRow + 1.0) * csy});
        box = {sw.latitude, sw.longitude, ne.latitude, ne.longitude};
    }
    m_planeExtents = {x0, y0, x1, y1};
    const double mesh = MeshSize();
    m_nativeCellSize = {mesh, mesh};
    return result::success;
}

bool CLogGrid::GridSize(int64_t &rows, int64_t &columns) const
{
    if (m_grid.native)
    {
        rows = int64_t(m_extents.endRow) - m_extents.firstRow;
        columns = int64_t(m_extents.endColumn) - m_extents.firstColumn;
    }
    else
    {
        const double r = std::floor((m_grid.box.north - m_grid.box.south) / m_grid.deltaLatitude + 0.5);
        const double c = std::floor((m_grid.box.east - m_grid.box.west) / m_grid.deltaLongitude + 0.5);
        // NaN and any size beyond the limit fail here, before the conversion.
        if (!(r >= 0 && r <= double(kMaxOutputCells) && c >= 0 && c <= double(kMaxOutputCells)))
            return false;
        rows = int64_t(r);
        columns = int64_t(c);
    }
    // Extents whose end lies before their first are no grid either.
    if (!(rows >= 0 && rows <= kMaxOutputCells && columns >= 0 && columns <= kMaxOutputCells))
        return false;
    // Tiles far apart are no flood: the extents they span must be vouched for by the tiles read
    // (when this binding read them).
    const double spanned = (double(m_extents.endColumn) - m_extents.firstColumn) *
                           (double(m_extents.endRow) - m_extents.firstRow);
    return m_tilesRead == 0 || spanned <= std::max(kCellsWithoutEvidence, kCellsPerTileCell *
                                                                               double(kTileCells) *
                                                                               double(m_tilesRead));
}

int32_t CLogGrid::SizeGrid(GroundGrid &ground)
{
    int64_t rows = 0, columns = 0;
    if (!GridSize(rows, columns))
    {
        PvxLogMessage(ORVA::syslog_error, msg::outputRangeTooLarge);
        return result::outputRangeTooLarge;
    }
    ground.Resize(int32_t(rows), int32_t(columns));
    return result::success;
}

int32_t CLogGrid::SampleGround(ORVA::dataset_manager_interface &datasets, GroundGrid &ground,
                               const ProjectTerrain *terrain, bool interpolate)
{
    // The size is known before anything is allocated for it.
    int64_t rows = 0, columns = 0;
    if (!GridSize(rows, columns))
    {
        PvxLogMessage(ORVA::syslog_error, msg::outputRangeTooLarge);
        return result::outputRangeTooLarge;
    }

    const float mesh = MeshSize();
    const float d = m_grid.native ? mesh : 1000.0f / float(m_grid.meshCode.size);
    const ORVA::dem_cache dem(datasets.dem_dataset());
    GroundSampler sampler(terrain, d, dem, ORVA::dem_cache::get_pitch_info(d));
    if (const int32_t code = sampler.LoadGroundTiles(m_log))
        return code;

    if (rows != ground.rows || columns != ground.columns)
        ground.Resize(int32_t(rows), int32_t(columns));

    const double csx = m_cellSize.x, csy = m_cellSize.y;
    int64_t lastReport = m_clock();
    ORVA::systime lastReportTime = ORVA::systime::current_time();
    for (int32_t i = 0; i < ground.rows; ++i)
        for (int32_t j = 0; j < ground.columns; ++j)
        {
            const int64_t now = m_clock();
            if (now - lastReport >= kPurgeIntervalMs)
            {
                datasets.purge(lastReportTime, false);
                lastReport = now;
                lastReportTime = ORVA::systime::current_time();
            }
            GroundCell &cell = ground.At(i, j);
            if (m_grid.native)
            {
                // Inside the extents: first + j stays below the end column, so within int32.
                const int32_t column = int32_t(int64_t(m_extents.firstColumn) + j);
                const int32_t row = int32_t(int64_t(m_extents.firstRow) + i);
                const ORVA::latlon position = m_projection->ToLatLon({(column + 0.5) * csx, (row + 0.5) * csy});
                cell.column = cell.stencilColumn = column;
                cell.row = cell.stencilRow = row;
                cell.elevation = sampler.Elevation(position, column, row, true);
                cell.fx = cell.fy = 0;
                cell.interpolate = 0;
                continue;
            }
            const ORVA::latlon position(m_grid.box.south + (i + 0.5) * m_grid.deltaLatitude,
                                        m_grid.box.west + (j + 0.5) * m_grid.deltaLongitude);
            const Projection::PlanePoint p = m_projection->ToPlane(position);
            const double gx = p.x / csx, gy = p.y / csy;
            cell.column = FloorCell(gx);
            cell.row = FloorCell(gy);
            cell.elevation = sampler.Elevation(position, cell.column, cell.row, false);
            cell.stencilColumn = cell.column;
            cell.stencilRow = cell.row;
            cell.fx = cell.fy = 0;
            cell.interpolate = 0;
            if (!interpolate)
                continue;
            // The stencil's lower-left cell is the one whose centre lies below and left of the point.
            float fx = float(gx - cell.column), fy = float(gy - cell.row);
            if (fx >= 0.5f)
                fx -= 0.5f;
            else
            {
                cell.stencilColumn = cell.column - 1;
                fx += 0.5f;
            }
            if (fy >= 0.5f)
                fy -= 0.5f;
            else
            {
                cell.stencilRow = cell.row - 1;
                fy += 0.5f;
            }
            cell.fx = fx;
            cell.fy = fy;
            cell.interpolate = fx != 0 || fy != 0;
        }
    return result::success;
}

int32_t LoadElevationDataSet(CConvContext &context, const ORVA::pathname &path,
                             std::unique_ptr<ORVA::world> &world,
                             ORVA::intrusive_ptr<ORVA::dataset_manager_interface> &datasets)
{
    world = std::make_unique<ORVA::world>();
    datasets = nullptr;
    if (world->initialize())
        datasets = world->load_dataset(path, nullptr);
    if (!datasets)
    {
        PvxLogMessage(ORVA::syslog_error, msg::loadDatasetFailed, path.c_str());
        return result::dataset;
    }
    if (context.Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    return result::success;
}

// --- Output times ---------------------------------------------------------------------------

int32_t SelectTimes(CConvContext &context, CQrvsLogReader &log, int64_t firstRecord, int64_t referenceTime,
                    std::vector<int32_t> &times, std::vector<int32_t> &records, bool inSeconds, int32_t guideline)
{
    const int64_t count = log.RecordCount();
    if (firstRecord < 0)
        firstRecord = 0;
    // The count comes from the index file's size; the room reserved is bounded, the lists grow.
    const size_t room = size_t(std::clamp<int64_t>(count - firstRecord, 0, 1 << 16));
    times.reserve(times.size() + room);
    records.reserve(records.size() + room);
    const int64_t unitMs = inSeconds ? 1000 : 60000;
    const int64_t h = inSeconds ? 60 : 1;
    int64_t lastTaken = -1;
    int64_t scheduled = 10;
    for (int64_t f = firstRecord; f < count; ++f)
    {
        if (const int32_t code = context.AbortCode())
            return code;
        QrvsRecordHeader header;
        if (!log.SeekRecord(f) || !log.ReadRecordHeader(header))
            return ReadLogFailed();
        const int64_t elapsed = QrvsElapsedMs(header.time, referenceTime);
        // Output times are 32-bit in either unit: a record more than 68 years from the reference
        // is no record (and its guideline gap would be reported minute by minute for ever).
        if (elapsed / 1000 < INT32_MIN || elapsed / 1000 > INT32_MAX || f > INT32_MAX)
            return ReadLogFailed();
        const int64_t g = elapsed / unitMs;
        if (guideline == 0)
        {
            if (g != lastTaken)
            {
                times.push_back(int32_t(g));
                records.push_back(int32_t(f));
                lastTaken = g;
            }
            continue;
        }
        if (g < h * scheduled)
            continue;
        while (g > h * scheduled)
        {
            PvxLogMessage(ORVA::syslog_warning, msg::timeNotFound,
                          ORVA::format_fixed_string(L"%I64d", scheduled).GetString());
            scheduled = NextScheduled(scheduled);
        }
        if (g == h * scheduled)
        {
            times.push_back(int32_t(g));
            records.push_back(int32_t(f));
            scheduled = NextScheduled(scheduled);
        }
    }
    return result::success;
}
