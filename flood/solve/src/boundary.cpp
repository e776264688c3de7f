// Storm-surge areas and fixed water-depth lines: the sea and shore boundaries of the plane and
// the series they are fed, from a table or from a surge data file.
#include <pvx/boundary.h>

#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxsolve_messages.h>

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/transverse_mercator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace msg = pvxsolve_msg;

namespace
{
// Fills the whole buffer or fails. A file that ends early returns false with the buffer partly
// written, so callers must discard it; a length of zero succeeds without reading.
bool ReadExact(ORVA::gzip_file &file, void *buffer, size_t length)
{
    auto *bytes = static_cast<uint8_t *>(buffer);
    // zlib reads at most an unsigned int at a time.
    constexpr size_t kChunk = size_t(1) << 30;
    while (length > 0)
    {
        const unsigned count = unsigned(std::min(length, kChunk));
        if (file.read(bytes, count) != int(count))
            return false;
        bytes += count;
        length -= count;
    }
    return true;
}

// The cell index of a coordinate on a grid whose first cell centre is at c0; false outside.
bool GridIndex(double coordinate, double c0, double size, int32_t count, int32_t &index)
{
    // Cells are centred on c0, so the lower edge lies half a cell before it. With c0 = 0, size =
    // 10 and count = 3, coordinate 14 gives floor(19 / 10) = 1, while -6 gives floor(-0.1) = -1
    // and is refused.
    const double value = std::floor((coordinate - (c0 - size / 2)) / size);
    // Written as a negated test so that a NaN coordinate also fails; the range is checked before
    // the cast, which is undefined for a double that int32 cannot hold.
    if (!(value >= 0 && value < double(count)))
        return false;
    index = int32_t(value);
    return true;
}

// FLT_MAX marks a missing value in a frame. The comparison is exact, so the marker must reach this
// test unchanged.
bool HasValue(float value)
{
    return value != FLT_MAX;
}
} // namespace

// --- Surge data files ---------------------------------------------------------------------------------

bool PvxReadSurgeHeader(ORVA::gzip_file &file, int64_t compressedSize, CPvxSurgeHeader &header,
                        std::vector<int64_t> &times)
{
    using namespace pvx_bytes;
    uint8_t raw[CPvxSurgeHeader::kSize];
    if (!ReadExact(file, raw, sizeof raw) || GetU32(raw) != CPvxSurgeHeader::kMagic)
        return false;
    header.ny = GetI32(raw + 4);
    header.nx = GetI32(raw + 8);
    header.frames = GetI32(raw + 16);
    if (header.ny <= 0 || header.nx <= 0 || GetI32(raw + 12) != 4 || header.frames <= 0)
        return false;
    // The counts come from the file: a size the compressed data cannot hold is refused before
    // anything is allocated.
    const int64_t limit = CPvxSurgeHeader::kMaxInflation * std::max<int64_t>(compressedSize, 0);
    // A frame holds eight bytes of time stamp and sixteen bytes per cell, hence the factor 8 and
    // the division by 16. The cell product is formed in 64 bits, where two positive int32 counts
    // cannot overflow. Only a single frame is bounded here, which is what gets allocated at one
    // time.
    if (int64_t(header.frames) * 8 > limit || int64_t(header.ny) * int64_t(header.nx) > limit / 16)
        return false;
    header.x0 = GetF64(raw + 24);
    header.y0 = GetF64(raw + 32);
    header.dx = GetF64(raw + 40);
    header.dy = GetF64(raw + 48);
    header.semiMajorAxis = GetF64(raw + 56);
    header.flattening = GetF64(raw + 64);
    header.origin = ORVA::latlon(GetF64(raw + 72), GetF64(raw + 80));
    header.scale = GetF64(raw + 88);
    header.falseEasting = GetF64(raw + 96);
    header.falseNorthing = GetF64(raw + 104);

    // Skips a part of variable length by reading 16-bit units until five zero units have gone by.
    // They need not be adjacent: five zero-terminated runs are passed over, and an empty run
    // counts as well. The time stamps start right after the fifth zero.
    for (int zeros = 0; zeros < 5;)
    {
        uint8_t unit[2];
        if (!ReadExact(file, unit, 2))
            return false;
        if (GetU16(unit) == 0)
            ++zeros;
    }

    std::vector<uint8_t> bytes(size_t(header.frames) * 8);
    if (!ReadExact(file, bytes.data(), bytes.size()))
        return false;
    times.resize(size_t(header.frames));
    for (size_t k = 0; k < times.size(); ++k)
    {
        times[k] = GetI64(bytes.data() + 8 * k);
        // Times must rise strictly, as UpdateData walks them with a cursor that only moves
        // forward; an equal or earlier stamp makes the whole file invalid.
        if (k > 0 && times[k] <= times[k - 1])
            return false;
    }
    return true;
}

// Reads the next frame in sequence from wherever the file stands, so the caller has to keep count
// of the position. Each cell takes four floats in a row: level, depth and the two flow components
// u and v. On a failed read the frame keeps its old content.
bool PvxReadSurgeFrame(ORVA::gzip_file &file, const CPvxSurgeHeader &header, std::vector<float> &frame)
{
    const size_t count = header.CellCount() * 4;
    std::vector<uint8_t> bytes(count * 4);
    if (!ReadExact(file, bytes.data(), bytes.size()))
        return false;
    frame.resize(count);
    for (size_t k = 0; k < count; ++k)
        frame[k] = pvx_bytes::GetF32(bytes.data() + 4 * k);
    return true;
}

// Offsets of all cells within five cells of a centre, nearest first, so that the first usable hit
// in MapCells is also the closest one. Ties go by angle counted from the +x direction: (0,0),
// (1,0), (0,1), (-1,0), (0,-1), then (1,1) at squared length 2. The list is built once, on the
// first call.
const std::vector<std::pair<int, int>> &PvxSurgeSearchOffsets()
{
    static const std::vector<std::pair<int, int>> offsets = [] {
        struct Candidate
        {
            int ox, oy, length2;
            double angle;
        };
        std::vector<Candidate> candidates;
        for (int oy = -5; oy <= 5; ++oy)
            for (int ox = -5; ox <= 5; ++ox)
                if (ox * ox + oy * oy <= 25)
                {
                    double angle = std::atan2(double(oy), double(ox));
                    // atan2 returns values down to -pi; shifting the negative ones gives a range
                    // from 0 to 2 pi, so (0,-1) sorts last among its equals instead of first.
                    if (angle < 0)
                        angle += 2 * std::numbers::pi;
                    candidates.push_back({ox, oy, ox * ox + oy * oy, angle});
                }
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            return a.length2 != b.length2 ? a.length2 < b.length2 : a.angle < b.angle;
        });
        std::vector<std::pair<int, int>> out;
        for (const Candidate &c : candidates)
            out.emplace_back(c.ox, c.oy);
        return out;
    }();
    return offsets;
}

// --- CPvxSurge -----------------------------------------------------------------------------------------

CPvxSurge::CPvxSurge(CPvxProject *project) : CPvxPolyLine(L"surge", project) {}

CPvxSurge::~CPvxSurge() = default;

void CPvxSurge::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoTable(map, m_tideLevel);
    io.IoFloat(map, m_peil);
    io.IoString(map, m_data);
    io.IoOptionalBool(map, m_useData);
    io.IoBool(map, m_completeLand);
    io.IoBool(map, m_inlandWatersAsLand);
    io.IoBool(map, m_closeBoundary);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// Table mode needs no file. In data mode the file stays open after the header is read and is left
// standing at the first frame, which is the position Register relies on.
bool CPvxSurge::Prepare(CPvxSimulation &)
{
    if (!DataMode())
        return true;
    const wchar_t *name = m_data.value;
    int64_t compressedSize = 0;
    if (Project() == nullptr || !Project()->OpenGzDataFile(m_file, name, &compressedSize))
        return false;
    if (!PvxReadSurgeHeader(m_file, compressedSize, m_header, m_times))
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidDataFileFormat, name);
        m_file.close();
        return false;
    }
    return true;
}

// Creates the boundary faces along the line, then, in data mode, links each of them to a cell of
// the surge grid. The cell list is requested only in data mode; entry n of m_cells belongs to
// entry n of m_indexes, and MapCells depends on that pairing.
bool CPvxSurge::Register(CPvxSimulation &simulation)
{
    ORVA::text_file_writer *writer =
        simulation.segmentCollector != nullptr ? simulation.segmentCollector->OpenFeature() : nullptr;
    CPvxSegmentCollector collector;
    const bool data = DataMode() && bool(m_file);
    m_indexes.clear();
    m_cells.clear();
    simulation.ActivateFacesAlongLine(m_pts.points, m_completeLand.value, m_inlandWatersAsLand.value,
                                      m_closeBoundary.value, referenceBedLevel, &m_indexes, data ? &m_cells : nullptr,
                                      writer != nullptr ? &collector : nullptr);
    PvxWriteBoundaryFeature(writer, *simulation.projection, collector);
    if (!data)
        return true;

    // A grid cell is usable when some frame gives it both a level and a depth, the two values an
    // update needs.
    const int64_t position = m_file.getpos();
    const size_t cellCount = m_header.CellCount();
    std::vector<uint8_t> valid(cellCount, 0);
    for (int32_t k = 0; k < m_header.frames; ++k)
    {
        if (!PvxReadSurgeFrame(m_file, m_header, m_frame))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readDataFileFailed, static_cast<const wchar_t *>(m_data.value));
            return false;
        }
        for (size_t c = 0; c < cellCount; ++c)
            if (HasValue(m_frame[4 * c]) && HasValue(m_frame[4 * c + 1]))
                valid[c] = 1;
    }
    if (position < 0 || !m_file.seek64(position, SEEK_SET))
    {
        PvxLogMessage(ORVA::syslog_error, msg::readDataFileFailed, static_cast<const wchar_t *>(m_data.value));
        return false;
    }
    m_mappings = MapCells(simulation, m_header, valid, m_indexes, m_cells);
    return true;
}

// Finds the grid cell that feeds each face and the rotation its flow vector needs. A face whose
// centre lies outside the grid gets no mapping and therefore no updates from the file.
std::vector<CPvxSurgeMapping> CPvxSurge::MapCells(const CPvxSimulation &simulation, const CPvxSurgeHeader &header,
                                                  const std::vector<uint8_t> &valid,
                                                  const std::vector<int32_t> &indexes, const CPvxCellList &cells)
{
    std::vector<CPvxSurgeMapping> out;
    const Projection::IProjection &projection = *simulation.projection;
    ORVA::CTmGeneric tm;
    if (header.IsTransverseMercator())
        tm = ORVA::CTmGeneric(ORVA::CSpheroid(header.semiMajorAxis, 1.0 / header.flattening), header.origin,
                              header.scale, {header.falseEasting, header.falseNorthing});
    const size_t count = std::min(indexes.size(), cells.size());
    for (size_t n = 0; n < count; ++n)
    {
        const PvxPlanePoint centre{(cells[n].i + 0.5) * simulation.cellSizeX, (cells[n].j + 0.5) * simulation.cellSizeY};
        const ORVA::latlon position = projection.ToLatLon(centre);
        double X, Y, cosTheta = 1, sinTheta = 0;
        if (header.IsTransverseMercator())
        {
            const ORVA::point_2<double> xy = tm.bl2xy(position);
            const ORVA::point_2<double> moved = tm.bl2xy(projection.ToLatLon({centre.x + 1, centre.y}));
            // The angle from a step of one unit along plane x, seen in the file's coordinates,
            // with its sign reversed so that it turns file vectors into the plane. If the step
            // becomes (0,1), theta is -90 degrees, and UpdateData turns the file vector (0,1) into
            // (1,0), which is plane x again.
            const double theta = std::atan2(-(moved.y - xy.y), moved.x - xy.x);
            X = xy.x;
            Y = xy.y;
            cosTheta = std::cos(theta);
            sinTheta = std::sin(theta);
        }
        else
        {
            X = position.longitude;
            Y = position.latitude;
        }
        CPvxSurgeMapping mapping{indexes[n], 0, 0, cosTheta, sinTheta};
        if (!GridIndex(X, header.x0, header.dx, header.nx, mapping.column) ||
            !GridIndex(Y, header.y0, header.dy, header.ny, mapping.row))
            continue;
        // Moves to the nearest cell that has values in some frame, as a shore face often falls on
        // a dry grid cell. When none lies within reach, the mapping keeps its own cell, and
        // UpdateData skips it for want of a value.
        for (const auto &[ox, oy] : PvxSurgeSearchOffsets())
        {
            // The sums are formed in 64 bits so that an index close to the int32 limit cannot
            // overflow before the range test.
            const int64_t column = int64_t(mapping.column) + ox;
            const int64_t row = int64_t(mapping.row) + oy;
            if (column < 0 || column >= header.nx || row < 0 || row >= header.ny)
                continue;
            if (valid[size_t(row) * size_t(header.nx) + size_t(column)] != 0)
            {
                mapping.column = int32_t(column);
                mapping.row = int32_t(row);
                break;
            }
        }
        out.push_back(mapping);
    }
    return out;
}

void CPvxSurge::Activate(CPvxSimulation &simulation)
{
    if (!DataMode())
    {
        // The ends are padded on a copy, so the table held by the project stays as it was loaded.
        CPvxPairTable table = m_tideLevel.value;
        table.PadEnds();
        m_table.Reset(table);
    }
    // The time before zero delivers the first values before the run begins. In data mode it also
    // reads frame 0, which keeps the later reads in step with the cursor.
    Update(simulation, -1);
}

void CPvxSurge::Update(CPvxSimulation &simulation, double elapsed)
{
    if (DataMode())
    {
        UpdateData(simulation, elapsed);
        return;
    }
    float time, value;
    if (!m_table.Next(elapsed, time, value))
        return;
    // The table value is raised by m_peil to give the level, and the depth is measured from
    // referenceBedLevel. A value of 1.5 with m_peil 0.2 gives level 1.7 and depth 1.7 -
    // referenceBedLevel, with no flow.
    const float level = value + m_peil.value;
    for (int32_t index : m_indexes)
        SkPlane_UpdateBCondFixedWaterLevel(simulation.plane, index, time, level, level - referenceBedLevel, 0, 0);
}

// Sends the first frame that lies after t, stamped with its own time. Once the cursor has passed
// the last frame there is nothing more to send, and every later call returns at once.
void CPvxSurge::UpdateData(CPvxSimulation &simulation, double t)
{
    if (!m_file || m_frameCursor >= m_header.frames)
        return;
    const int32_t previous = m_frameCursor;
    // Moves to the first frame later than t. With frames at 0, 600 and 1200 seconds, t = -1 stays
    // at 0, t = 0 goes to 1 and t = 700 goes to 2.
    while (m_frameCursor < m_header.frames && t >= double(m_times[size_t(m_frameCursor)] - m_times[0]) / 1000.0)
        ++m_frameCursor;
    if (m_frameCursor >= m_header.frames || m_frameCursor == m_lastApplied)
        return;
    m_lastApplied = m_frameCursor;
    // Frames can only be read in sequence, so the ones jumped over are read and overwritten: going
    // from cursor 1 to 3 reads frames 2 and 3 and keeps the latter. The minimum of one serves the
    // first call, where the cursor stays at 0 but frame 0 is still unread.
    for (int32_t n = 0; n < std::max(1, m_frameCursor - previous); ++n)
        if (!PvxReadSurgeFrame(m_file, m_header, m_frame))
        {
            PvxLogMessage(ORVA::syslog_error, msg::readDataFileFailed, static_cast<const wchar_t *>(m_data.value));
            // Setting the cursor to the end stops all further reading, so a broken file is
            // reported once and not at each step.
            m_frameCursor = m_header.frames;
            return;
        }
    const double time = double(m_times[size_t(m_frameCursor)] - m_times[0]) / 1000.0;
    for (const CPvxSurgeMapping &mapping : m_mappings)
    {
        const float *cell = &m_frame[(size_t(mapping.row) * size_t(m_header.nx) + size_t(mapping.column)) * 4];
        if (!HasValue(cell[0]) || !HasValue(cell[1]))
            continue;
        // Rotates the flow by the angle found in MapCells. For a grid that is not transverse
        // Mercator the cosine is 1 and the sine 0, and u and v pass unchanged.
        const double u = cell[2];
        const double v = cell[3];
        SkPlane_UpdateBCondFixedWaterLevel(simulation.plane, mapping.index, time, cell[0], cell[1],
                                           float(u * mapping.cosTheta - v * mapping.sinTheta),
                                           float(v * mapping.cosTheta + u * mapping.sinTheta));
    }
}

// --- CPvxWaterDepth ------------------------------------------------------------------------------------

void CPvxWaterDepth::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoInt64(map, m_appearTime);
    io.IoInt64(map, m_disappearTime);
    io.IoTable(map, m_waterDepth);
    io.IoBool(map, m_isShore);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
}

// A shore line gets its faces here, before the run starts. Any other line is only drawn at this
// point; its boundaries are added in Activate, when the line appears.
bool CPvxWaterDepth::Register(CPvxSimulation &simulation)
{
    if (m_isShore.value)
    {
        ORVA::text_file_writer *writer =
            simulation.segmentCollector != nullptr ? simulation.segmentCollector->OpenFeature() : nullptr;
        CPvxSegmentCollector collector;
        m_shoreIndexes.clear();
        simulation.AddFixedLevelLine(m_pts.points, referenceBedLevel, m_shoreIndexes,
                                     writer != nullptr ? &collector : nullptr);
        PvxWriteBoundaryFeature(writer, *simulation.projection, collector);
        return true;
    }
    std::vector<CPvxSimulation::CellLevel> levels;
    simulation.LineCellElevations(m_pts.points, levels);
    CPvxCellList cells;
    for (const CPvxSimulation::CellLevel &level : levels)
        cells.push_back({level.i, level.j});
    simulation.DrawCellOutline(cells, CPvxSimulation::colourFixedLevel);
    return true;
}

void CPvxWaterDepth::Activate(CPvxSimulation &simulation)
{
    if (!m_isShore.value)
    {
        // The ground is sampled on activation and stored with each boundary, because the table of
        // such a line gives a depth that Update has to turn into a level.
        std::vector<CPvxSimulation::CellLevel> levels;
        simulation.LineCellElevations(m_pts.points, levels);
        m_boundaries.clear();
        for (const CPvxSimulation::CellLevel &level : levels)
            m_boundaries.push_back(
                {SkPlane_AddBCondFixedWaterLevel(simulation.plane, level.i, level.j, float(level.level), 1, 1),
                 level.level});
    }
    CPvxPairTable table = m_waterDepth.value;
    table.PadEnds();
    m_table.Reset(table);
    Update(simulation, -1);
}

// Forgets the indexes without touching the plane. With both lists empty, Update returns before it
// reads the table.
void CPvxWaterDepth::Deactivate(CPvxSimulation &)
{
    m_boundaries.clear();
    m_shoreIndexes.clear();
}

void CPvxWaterDepth::Update(CPvxSimulation &simulation, double elapsed)
{
    if (m_boundaries.empty() && m_shoreIndexes.empty())
        return;
    float time, value;
    if (!m_table.Next(elapsed, time, value))
        return;
    // For a shore the table value is a water level; for the boundaries below it is a depth above
    // their own ground. A value of 0.5 over ground at 12.3 gives level 12.8 and depth 0.5, while a
    // shore gets level 0.5 as it stands.
    for (int32_t index : m_shoreIndexes)
        SkPlane_UpdateBCondFixedWaterLevel(simulation.plane, index, time, value, value - referenceBedLevel, 0, 0);
    for (const Boundary &boundary : m_boundaries)
        SkPlane_UpdateBCondFixedWaterLevel(simulation.plane, boundary.index, time, float(value + boundary.ground),
                                           value, 0, 0);
}

// --- Managers --------------------------------------------------------------------------------------

std::unique_ptr<CPvxCondition> CPvxWaterDepthMgr::CreateChild()
{
    return std::make_unique<CPvxWaterDepth>(Project());
}

std::unique_ptr<CPvxCondition> CPvxSurgeMgr::CreateChild()
{
    return std::make_unique<CPvxSurge>(Project());
}
