// Precipitation areas and rainfalls, their managers, and the rain grid file.
#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/rain_conditions.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Simulation times in this file are milliseconds held as int64, while the elapsed time given to
// Update counts seconds, so each comparison between them converts one side by this factor.
constexpr double kMillisecondsPerSecond = 1000.0;

// Colour bytes red, green, blue, alpha 128 as one 0xAABBGGRR value.
constexpr int32_t Rgba(uint32_t red, uint32_t green, uint32_t blue)
{
    // The three colour bytes are not masked, so an argument above 255 would spill into the next
    // channel. The arithmetic stays unsigned until the cast because alpha sets the top bit:
    // Rgba(255, 0, 0) is 0x800000FF, a negative int32.
    return int32_t(red | green << 8 | blue << 16 | 0x80u << 24);
}

// The (longitude, latitude) ring of the polygon, for containment in latitude/longitude.
bool LatLonPolygonContains(const ORVA::latlon_line_t &polygon, const ORVA::latlon &position)
{
    // Longitude serves as x and latitude as y, without projection, so edges are straight lines in
    // degrees. The rasterising functions test the projected ring instead, and the two can differ
    // slightly along a long edge.
    PvxPlaneLine ring;
    ring.reserve(polygon.size());
    for (const ORVA::latlon &point : polygon)
        ring.push_back({point.longitude, point.latitude});
    return PointInPolygon(ring, {position.longitude, position.latitude});
}

// The result is subtracted from absolute frame times to get times relative to the start of the
// simulation. Without a project it is 0 and the frame times count as they stand.
int64_t StartTimeOf(const CPvxCondition &condition)
{
    return condition.Project() != nullptr ? condition.Project()->m_simTime.value : 0;
}
} // namespace

// --- precipitation areas ------------------------------------------------------------------------

bool CPvxPrecip::Prepare(CPvxSimulation &simulation)
{
    // The flag selects one of two ways of working. With it, the area is registered as a handler
    // and gets its cells later through CellsWithin; without it, Activate rasterises the polygon
    // itself.
    if (m_watershedDelineation.value)
        simulation.AddPrecipHandler(this);
    return true;
}

void CPvxPrecip::Activate(CPvxSimulation &simulation)
{
    if (m_watershedDelineation.value)
    {
        m_intensity = 0;
        simulation.precipRegistryChanged = true;
    }
    else
    {
        CPvxCellList cells;
        PolygonToCells(m_pts.points, *simulation.projection, simulation.cellSizeX, simulation.cellSizeY, cells);
        simulation.DrawCellOutline(cells, CPvxSimulation::colourFixedLevel);
        m_cells = std::move(cells);
        // Wherever m_cells is replaced, here and in CellsWithin, m_rain is told to forget straight
        // afterwards. Keep the two together, because the later SetAll and Release calls work on
        // the new list.
        m_rain.Forget();
    }
    // Update looks its intensity up through this cursor, so the cursor has to be set to the table
    // before the first Update, in both modes.
    m_cursor.Reset(m_precip.value);
}

void CPvxPrecip::Update(CPvxSimulation &simulation, double elapsed)
{
    // Two results come from one lookup. The cells get the intensity multiplied by the correction
    // factor, while m_intensity, which ValueOf hands out, keeps the uncorrected figure.
    float intensity = 0;
    const bool found = m_cursor.Lookup(elapsed, intensity);
    if (found && !m_cells.empty())
        m_rain.SetAll(simulation, m_cells, float(intensity * simulation.precipCorrectionFactor));
    if (!m_watershedDelineation.value)
        return;
    const float v = found ? intensity : 0.0f;
    // The comparison is with the last stored value, not the last one looked up, so slow drift
    // still gets through: from 5.000 a step to 5.006 is ignored, but the next to 5.012 is stored.
    // A fall to exactly zero is stored whatever its size, so the end of the rain is not lost below
    // the threshold.
    if ((v != 0 && std::fabs(v - m_intensity) >= 0.01f) || (v == 0 && m_intensity != 0))
    {
        m_intensity = v;
        simulation.precipUpdated = true;
    }
}

void CPvxPrecip::Deactivate(CPvxSimulation &simulation)
{
    // Release needs the list of cells that were rained on, so it has to come before the list is
    // cleared.
    m_rain.Release(simulation, m_cells);
    m_cells.clear();
    if (m_watershedDelineation.value && m_intensity != 0)
    {
        m_intensity = 0;
        simulation.precipUpdated = true;
        simulation.precipRegistryChanged = true;
    }
}

void CPvxPrecip::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoTable(map, m_precip);
    io.IoBool(map, m_valid);
    io.IoBool(map, m_watershedDelineation);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// The whole polygon is a single area, so the only ids are 0 for inside and -1 for outside. For the
// same reason ValueOf ignores the id it is given.
int CPvxPrecip::AreaIdAt(const ORVA::latlon &position) const
{
    return LatLonPolygonContains(m_pts.points, position) ? 0 : -1;
}

float CPvxPrecip::ValueOf(int) const
{
    return m_intensity;
}

void CPvxPrecip::WriteKey(CCacheUpdater &stream) const
{
    // The vertices go in as raw doubles, latitude first and in stored order. The same outline
    // begun at another vertex therefore gives different bytes. The intensity is no part of the
    // key.
    for (const ORVA::latlon &point : m_pts.points)
    {
        const double values[2] = {point.latitude, point.longitude};
        stream.Update(values, sizeof values);
    }
}

void CPvxPrecip::CellsWithin(CPvxSimulation &context, const CPvxCellSet &cells)
{
    // This does the work of the other branch of Activate, but takes its candidates from the given
    // set, so the area ends up with no cell outside that set.
    CPvxCellList within;
    PolygonCellsOfSet(m_pts.points, cells, *context.projection, context.cellSizeX, context.cellSizeY, within);
    context.DrawCellOutline(within, CPvxSimulation::colourFixedLevel);
    m_cells = std::move(within);
    m_rain.Forget();
}

// --- the rain grid file -------------------------------------------------------------------------

bool CPvxRainGridHeader::Decode(const uint8_t *bytes, int64_t fileSize)
{
    using namespace pvx_bytes;
    // The caller must supply at least 52 readable bytes, as the last field read is the 4-byte
    // frame count at offset 48. The fields are filled in before they are checked, so after a false
    // result the object holds unusable values.
    if (GetU32(bytes) != kMagic)
        return false;
    minLatitude = GetF64(bytes + 8);
    minLongitude = GetF64(bytes + 16);
    maxLatitude = GetF64(bytes + 24);
    maxLongitude = GetF64(bytes + 32);
    rows = GetI32(bytes + 40);
    columns = GetI32(bytes + 44);
    frames = GetI32(bytes + 48);
    // Written as !(difference > 0), the tests also refuse bounds that are NaN. At least two frames
    // are required because CPvxRainfall::Prepare takes the frame interval from the first two
    // times.
    if (!(maxLatitude - minLatitude > 0) || !(maxLongitude - minLongitude > 0) || rows <= 0 || columns <= 0 ||
        frames < 2)
        return false;
    // Every count is below 2^31, so rows x columns and frames x 8 fit in 64 bits; the frames'
    // total is checked by division so that it never has to be formed.
    const int64_t available = fileSize - kHeaderSize - int64_t(frames) * 8;
    const int64_t cells = int64_t(rows) * columns;
    // For 10 rows, 20 columns and 3 frames the grids need 2400 bytes: 2400 / 4 / 3 gives 200
    // cells, which passes, while 2399 gives 199 and fails. Extra bytes at the end of the file are
    // accepted.
    return available >= 0 && cells <= available / 4 / frames;
}

int64_t CPvxRainGridHeader::FrameOffset(int32_t frame) const
{
    // The file holds the header, then one 8-byte time per frame, then the grids of 4-byte values.
    // The cast on frame comes first so that the whole product is formed in 64 bits. With 3 frames
    // of 10 x 20 cells, frame 2 starts 24 + 1600 bytes after the header.
    return kHeaderSize + int64_t(frames) * 8 + int64_t(frame) * rows * columns * 4;
}

int32_t CPvxRainGridHeader::IndexOf(const ORVA::latlon &position) const
{
    // With bounds 10 to 20 and 5 cells, 13 gives floor(1.5) = 1, and 25 gives 7, which is held to
    // 4. The limits are applied before the cast, so a position outside the grid maps to a border
    // cell and NaN maps to 0. Callers that must tell outside from inside use Contains first.
    const auto cell = [](double value, double low, double high, int32_t count) {
        const double k = std::floor(count * (value - low) / (high - low));
        return k >= count - 1 ? count - 1 : k > 0 ? int32_t(k) : 0;
    };
    const int32_t column = cell(position.longitude, minLongitude, maxLongitude, columns);
    const int32_t row = cell(position.latitude, minLatitude, maxLatitude, rows);
    return row * columns + column;
}

bool CPvxRainGridHeader::Contains(const ORVA::latlon &position) const
{
    // The upper bounds are excluded, so a position exactly on the maximum latitude or longitude is
    // outside. The row and column tests keep an empty header from containing anything.
    return rows > 0 && columns > 0 && position.latitude >= minLatitude && position.latitude < maxLatitude &&
           position.longitude >= minLongitude && position.longitude < maxLongitude;
}

// --- rainfalls ----------------------------------------------------------------------------------

int32_t CPvxRainfall::PaletteColour(float value)
{
    // The table is built once, on the first call, with one entry for each whole value from 0 to
    // 80.
    static const std::array<int32_t, 81> palette = [] {
        std::array<int32_t, 81> colours{};
        for (int k = 0; k <= 80; ++k)
            colours[k] = k < 1    ? Rgba(153, 204, 255)
                         : k < 5  ? Rgba(51, 102, 255)
                         : k < 10 ? Rgba(0, 0, 255)
                         : k < 20 ? Rgba(0, 255, 0)
                         : k < 30 ? Rgba(255, 255, 0)
                         : k < 50 ? Rgba(255, 153, 0)
                         : k < 80 ? Rgba(255, 0, 255)
                                  : Rgba(255, 0, 0);
        return colours;
    }();
    // The value is limited before it becomes an index: 7.9 uses entry 7, anything from 80 up uses
    // entry 80, and negative values or NaN use entry 0.
    const double whole = std::floor(double(value));
    return palette[whole >= 80 ? 80 : whole > 0 ? size_t(whole) : 0];
}

void CPvxRainfall::LogFileError()
{
    PvxSysLog(ORVA::syslog_error, L"%s\n", m_file.get_error_message().GetString());
}

bool CPvxRainfall::Prepare(CPvxSimulation &simulation)
{
    if (Project() == nullptr || !Project()->OpenDataFile(m_file, m_data.value.GetString()))
        return false;
    uint8_t bytes[CPvxRainGridHeader::kHeaderSize];
    // The header is decoded into a local, so a file that is refused leaves m_header as it was.
    CPvxRainGridHeader header;
    if (!m_file.read(bytes, sizeof bytes, 1) || !header.Decode(bytes, m_file.file_length()))
    {
        m_file.set_invalid_format();
        LogFileError();
        return false;
    }
    m_header = header;
    // The area is the rectangle of the file's bounds and replaces whatever points were there. The
    // ring is left open, since PointInPolygon joins the last point to the first.
    m_pts.points.clear();
    m_pts.points.push_back(ORVA::latlon(header.minLatitude, header.minLongitude));
    m_pts.points.push_back(ORVA::latlon(header.minLatitude, header.maxLongitude));
    m_pts.points.push_back(ORVA::latlon(header.maxLatitude, header.maxLongitude));
    m_pts.points.push_back(ORVA::latlon(header.maxLatitude, header.minLongitude));

    // Decode has already checked the frame count against the file length, so this buffer cannot be
    // larger than the file.
    std::vector<uint8_t> times(size_t(header.frames) * 8);
    if (!m_file.read(times.data(), 8, size_t(header.frames)))
    {
        LogFileError();
        return false;
    }
    m_frameTimes.resize(size_t(header.frames));
    for (size_t k = 0; k < m_frameTimes.size(); ++k)
        m_frameTimes[k] = pvx_bytes::GetI64(times.data() + k * 8);
    // The rain starts one frame interval before the first frame; times whose interval does not fit
    // in 64 bits are no rain data.
    int64_t interval = 0;
    int64_t appear = 0;
    // With first times 600000 and 900000 the interval is 300000 and the rain appears at 300000.
    // This matches Update, which uses a frame for the time leading up to its stamp.
    if (__builtin_sub_overflow(m_frameTimes[1], m_frameTimes[0], &interval) ||
        __builtin_sub_overflow(m_frameTimes[0], interval, &appear))
    {
        m_file.set_invalid_format();
        LogFileError();
        return false;
    }
    // A filled m_values also marks the rainfall as prepared: Update, Draw and Deactivate return at
    // once when it is empty. Deactivate clears it, so Prepare has to run again before the rainfall
    // can be used again.
    m_values.assign(size_t(header.rows) * size_t(header.columns), 0.0f);

    m_appearTime.value = appear;
    // An extra period may begin after the last frame, so the end time is then left alone. For this
    // to take effect SetExtraPeriod has to be called before Prepare.
    if (!m_extraOn)
        m_disappearTime.value = m_frameTimes.back();
    if (m_watershedDelineation.value)
        simulation.AddPrecipHandler(this);
    return true;
}

bool CPvxRainfall::Register(CPvxSimulation &simulation)
{
    if (m_watershedDelineation.value)
        return true;
    CPvxCellList cells;
    PolygonToCells(m_pts.points, *simulation.projection, simulation.cellSizeX, simulation.cellSizeY, cells);
    // m_cellIndexes runs parallel to m_cells: entry k is the grid cell under the centre of
    // calculation cell k. Working this out once spares a projection per cell at each new frame,
    // but the two lists must be filled in the same order and cleared together.
    m_cellIndexes.clear();
    for (const CPvxCell &cell : cells)
    {
        const PvxPlanePoint centre{(cell.i + 0.5) * simulation.cellSizeX, (cell.j + 0.5) * simulation.cellSizeY};
        m_cellIndexes.push_back(m_header.IndexOf(simulation.projection->ToLatLon(centre)));
    }
    simulation.DrawCellOutline(cells, CPvxSimulation::colourFixedLevel);
    m_cells = std::move(cells);
    m_rain.Forget();
    return true;
}

void CPvxRainfall::Activate(CPvxSimulation &simulation)
{
    // -1 means that no frame has been chosen yet, so the first Update within the data loads one
    // even when that is frame 0.
    m_frame = -1;
    if (m_watershedDelineation.value)
        simulation.precipRegistryChanged = true;
}

void CPvxRainfall::RainOnCells(CPvxSimulation &simulation)
{
    // The correction factor is applied to the rates here and not to m_values, so ValueOf keeps
    // returning the uncorrected figures.
    std::vector<float> rates(m_cells.size());
    for (size_t k = 0; k < m_cells.size(); ++k)
        rates[k] = float(ValueOf(m_cellIndexes[k]) * simulation.precipCorrectionFactor);
    m_rain.SetEach(simulation, m_cells, rates);
    simulation.precipUpdated = true;
}

void CPvxRainfall::Update(CPvxSimulation &simulation, double elapsed)
{
    if (m_values.empty())
        return;
    const int64_t start = StartTimeOf(*this);
    // The extra period is tested before the frames and takes over from them once its time is
    // reached. m_extraTime is absolute, in milliseconds like the frame times: with a start of
    // 1000000, an elapsed 60 s reaches 1060000.
    if (m_extraOn && elapsed * kMillisecondsPerSecond + double(start) >= double(m_extraTime))
    {
        if (m_extraValue < 0)
            return;
        std::fill(m_values.begin(), m_values.end(), m_extraValue);
        // A negative m_extraValue marks the value as applied. Later calls then return above, so no
        // more frames are read and the uniform rate stays. A negative value given from the outset
        // likewise stops the frames but leaves the last rates in place.
        m_extraValue = -1;
        m_frameTime = -1;
        RainOnCells(simulation);
        return;
    }
    const int32_t count = int32_t(m_frameTimes.size());
    int32_t index = std::max(m_frame, 0);
    // This finds the first frame stamped later than the elapsed time. With stamps 300, 600 and 900
    // s after the start, 299 s selects frame 0 and 300 s selects frame 1. From 900 s on the index
    // equals the count and the last frame stays in force. The search starts at the current frame,
    // so it does not go back if the elapsed time does.
    while (index < count && elapsed >= double(m_frameTimes[size_t(index)] - start) / 1000.0)
        ++index;
    if (index == m_frame || index >= count)
        return;
    // The frame is recorded before it is read, so a failed read is logged once and not repeated at
    // each step. The previous values stay in force until the next frame is due.
    m_frame = index;
    m_frameTime = double(m_frameTimes[size_t(index)] - start) / 1000.0;

    std::vector<uint8_t> bytes(m_values.size() * 4);
    if (!m_file.seek64(m_header.FrameOffset(index), SEEK_SET) || !m_file.read(bytes.data(), 4, m_values.size()))
    {
        LogFileError();
        return;
    }
    for (size_t k = 0; k < m_values.size(); ++k)
        m_values[k] = std::max(pvx_bytes::GetF32(bytes.data() + k * 4), 0.0f);
    RainOnCells(simulation);
}

void CPvxRainfall::Deactivate(CPvxSimulation &simulation)
{
    if (m_values.empty())
        return;
    m_rain.Release(simulation, m_cells);
    m_cells.clear();
    m_cellIndexes.clear();
    if (m_watershedDelineation.value && m_frame >= 0)
    {
        simulation.precipUpdated = true;
        simulation.precipRegistryChanged = true;
    }
    m_values.clear();
}

void CPvxRainfall::IoAttributes(const CPvxXmlIo &io)
{
    // Unlike the precipitation area, the rainfall does not exchange its appear and disappear
    // times, because Prepare derives them from the data file.
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_valid);
    io.IoBool(map, m_watershedDelineation);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
    io.IoString(map, m_data);
}

int CPvxRainfall::AreaIdAt(const ORVA::latlon &position) const
{
    // IndexOf alone would give a position outside the grid the id of a border cell, hence the
    // Contains test.
    return m_header.Contains(position) ? m_header.IndexOf(position) : -1;
}

float CPvxRainfall::ValueOf(int id) const
{
    // The range check turns the -1 of AreaIdAt, and any id asked for after Deactivate has emptied
    // the values, into no rain.
    return id >= 0 && size_t(id) < m_values.size() ? m_values[size_t(id)] : 0.0f;
}

void CPvxRainfall::WriteKey(CCacheUpdater &stream) const
{
    const double values[4] = {m_header.minLatitude, m_header.minLongitude, m_header.maxLatitude,
                              m_header.maxLongitude};
    stream.Update(values, sizeof values);
}

void CPvxRainfall::Draw(CPvxSimulation &context)
{
    const CPvxRainGridHeader &h = m_header;
    if (m_values.empty() || context.drawList == nullptr)
        return;
    // Row 0 lies at the minimum latitude and column 0 at the minimum longitude, as in IndexOf.
    // Points are drawn at cell centres, and cells without rain are left out.
    const double cellHeight = (h.maxLatitude - h.minLatitude) / h.rows;
    const double cellWidth = (h.maxLongitude - h.minLongitude) / h.columns;
    for (int32_t row = 0; row < h.rows; ++row)
        for (int32_t column = 0; column < h.columns; ++column)
        {
            const float value = m_values[size_t(row) * size_t(h.columns) + size_t(column)];
            if (value > 0)
                context.drawList->AddPoint(ORVA::latlon(h.minLatitude + (row + 0.5) * cellHeight,
                                                        h.minLongitude + (column + 0.5) * cellWidth),
                                           PaletteColour(value));
        }
}

void CPvxRainfall::CellsWithin(CPvxSimulation &context, const CPvxCellSet &cells)
{
    // Without delineation Register has already filled the cells from the full polygon, and they
    // must not be replaced here.
    if (!m_watershedDelineation.value)
        return;
    CPvxCellList within;
    PolygonCellsOfSet(m_pts.points, cells, *context.projection, context.cellSizeX, context.cellSizeY, within);
    m_cellIndexes.clear();
    for (const CPvxCell &cell : within)
    {
        const PvxPlanePoint centre{(cell.i + 0.5) * context.cellSizeX, (cell.j + 0.5) * context.cellSizeY};
        m_cellIndexes.push_back(m_header.IndexOf(context.projection->ToLatLon(centre)));
    }
    m_cells = std::move(within);
    m_rain.Forget();
}

void CPvxRainfall::SetExtraPeriod(float value, int64_t time)
{
    // This only stores the request; Update applies it once the time is reached.
    m_extraOn = true;
    m_extraValue = value;
    m_extraTime = time;
}

// --- managers -----------------------------------------------------------------------------------

namespace
{
// The cast is unchecked, so T has to be the type that the calling manager's own CreateChild makes.
template <class T> bool AnyValidWithDelineation(const CPvxConditions &children)
{
    for (const CPvxCondition *child : children)
        if (child->IsValid() && static_cast<const T *>(child)->m_watershedDelineation.value)
            return true;
    return false;
}
} // namespace

std::unique_ptr<CPvxCondition> CPvxPrecipMgr::CreateChild()
{
    return std::make_unique<CPvxPrecip>(Project());
}

bool CPvxPrecipMgr::WantsWatershedDelineation() const
{
    return AnyValidWithDelineation<CPvxPrecip>(Children());
}

std::unique_ptr<CPvxCondition> CPvxRainfallMgr::CreateChild()
{
    return std::make_unique<CPvxRainfall>(Project());
}

bool CPvxRainfallMgr::WantsWatershedDelineation() const
{
    return AnyValidWithDelineation<CPvxRainfall>(Children());
}

void CPvxRainfallMgr::StartExtraPeriod(float precip, int64_t referenceTime)
{
    // Only the first rainfall gets the extra period, and without children the request is dropped.
    if (!Children().empty())
        static_cast<CPvxRainfall *>(Children().front())->SetExtraPeriod(precip, referenceTime);
}
