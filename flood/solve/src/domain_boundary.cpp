// The domain boundary of a nested run: the ring of cells around the domain polygon takes its
// depth, level and flows record by record from the simulation log set of a coarser source run,
// interpolated from the source mesh onto the nested one.
#include <pvx/boundary.h>

#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/rasterise.h>

#include <cmath>

namespace msg = pvxsolve_msg;

namespace
{
// A signed tile size keeps the origin arithmetic correct for negative cell indices, which do
// occur: a stencil beside the origin can start at cell -1.
constexpr int kLogTile = int(kQrvsTileSize);
constexpr int kLogTileCells = kLogTile * kLogTile;
// This value equals the excluded lower bound in GroundValid, so a cell without a ground tile fails
// the same test as a cell with bad data.
constexpr float kGroundMissing = -99999.0f;

// The tile origin of a source cell and the cell's place in the tile.
std::pair<int32_t, int32_t> TileOf(int32_t x, int32_t y)
{
    return {QrvsTileIndex(x) * kLogTile, QrvsTileIndex(y) * kLogTile};
}

// Tiles are stored row by row: a cell two rows and three columns from its tile's origin has place
// 2 * kLogTile + 3. The ground, validity, depth and level arrays share this index, and flows use
// it doubled.
size_t PlaceOf(int32_t x, int32_t y)
{
    const auto [tx, ty] = TileOf(x, y);
    return size_t(y - ty) * kLogTile + size_t(x - tx);
}

// Both bounds are exclusive, and a NaN fails the comparisons too, so it counts as invalid.
bool GroundValid(float g)
{
    return g > -99999.0f && g < 100000.0f;
}

// The source cell the coordinate lies in, as an int32; false beyond.
bool SourceIndex(double value, int32_t &index)
{
    const double f = std::floor(value);
    // The negated test also refuses NaN, which a plain out-of-range test would let through. The
    // limits stop a few hundred short of the int32 range, so stepping to a neighbouring cell
    // cannot overflow.
    if (!(f >= -2147483000.0 && f <= 2147483000.0))
        return false;
    index = int32_t(f);
    return true;
}
} // namespace

// Interpolates between four corners: A at (x, y), B at (x+1, y), C at (x, y+1) and D at (x+1,
// y+1), with mask bits 1, 2, 4 and 8 marking those present. Missing corners are first filled from
// present ones, where a side neighbour counts fully and a diagonal one is scaled by k. The values
// passed in for missing corners do not affect the result.
float PvxCornerValue(const float (&corners)[4], uint8_t mask, float wx, float wy)
{
    constexpr float k = 0.70710677f;
    constexpr float third = 0.33333334f;
    float A = corners[0], B = corners[1], C = corners[2], D = corners[3];
    switch (mask & 15)
    {
    // With no corner present the result is 0, which a caller cannot tell from a real zero without
    // looking at the mask.
    case 0: return 0;
    case 1: B = C = A, D = k * A; break;
    case 2: A = D = B, C = k * B; break;
    case 4: A = D = C, B = k * C; break;
    case 8: B = C = D, A = k * D; break;
    // With two corners on one side, each missing corner averages its side neighbour and the scaled
    // diagonal. For A = 4 and B = 6, C is (4 + 4.24) / 2 = 4.12 and D is (6 + 2.83) / 2 = 4.41.
    case 3: C = (A + k * B) / 2, D = (B + k * A) / 2; break;
    case 5: B = (A + k * C) / 2, D = (C + k * A) / 2; break;
    case 10: A = (B + k * D) / 2, C = (D + k * B) / 2; break;
    case 12: A = (C + k * D) / 2, B = (D + k * C) / 2; break;
    // When the present corners are diagonal to each other, both are side neighbours of each
    // missing corner, so a plain mean is used.
    case 9: B = C = (A + D) / 2; break;
    case 6: A = D = (B + C) / 2; break;
    case 7: D = (k * A + B + C) * third; break;
    case 11: C = (k * B + A + D) * third; break;
    case 13: B = (k * C + A + D) * third; break;
    case 14: A = (k * D + B + C) * third; break;
    default: break;
    }
    // The weights run towards B and D in x and towards C and D in y. For corners 1, 3, 5, 7 with
    // wx 0.5 and wy 0.25, the rows give 2 and 6 and the result is 3.
    return ((1 - wx) * A + wx * B) * (1 - wy) + ((1 - wx) * C + wx * D) * wy;
}

CPvxDomainBoundary::CPvxDomainBoundary(CPvxProject *project) : CPvxPolyLine(L"domainBoundary", project) {}

// The reader is null if Prepare has not run, found the boundary invalid or could not open the log.
CPvxDomainBoundary::~CPvxDomainBoundary()
{
    if (m_reader)
        m_reader->Close();
}

void CPvxDomainBoundary::IoAttributes(const CPvxXmlIo &io)
{
    const auto map = io.Attributes();
    io.IoString(map, m_name);
    io.IoBool(map, m_valid);
    io.IoString(map, m_lineStyle);
    io.IoLatLonList(m_pts);
    io.IoString(map, m_source);
}

// Opens the source log, checks that it fits the nested run, traces the ring and adds the boundary
// cells. It must run before Activate, which needs the reader and the start time set here. An
// invalid boundary is no error: it returns true without a reader, and Activate and Update then do
// nothing.
bool CPvxDomainBoundary::Prepare(CPvxSimulation &simulation)
{
    if (!IsValid())
        return true;
    const CPvxCalcSettings *settings = Project() != nullptr ? Project()->Settings() : nullptr;
    ORVA::pathname folder;
    if (settings != nullptr)
        folder = settings->sourceLogFolder.empty() ? settings->simLogFolder : settings->sourceLogFolder;
    const ORVA::pathname path(folder + static_cast<const wchar_t *>(m_source.value));
    const wchar_t *pathText = path.c_str();

    // The name comes from the project: it only ever reaches below the source folder.
    m_reader = std::make_unique<CQrvsLogReader>();
    int error = 0;
    // The name test stands first so that short-circuiting keeps an unsafe name from reaching Open.
    // Both failures share one exit code and message.
    if (!CPvxProject::IsSafeDataName(m_source.value) || !m_reader->Open(path, true, error))
    {
        m_reader->Close();
        m_reader.reset();
        PvxSetExitCode(pvxsolve_exit::sourceLogOpen);
        PvxLogMessage(ORVA::syslog_error, msg::openLogFailed, pathText);
        return false;
    }
    const QrvsRunDescription run = m_reader->DataHeader().run;
    // Bit 3 of the flags holds the source's coordinate mode, so flags of 8 give mode 1. It has to
    // equal the nested projection's kind.
    const int sourceMode = (run.flags >> 3) & 1;
    if (sourceMode != simulation.projection->Kind())
    {
        PvxSetExitCode(pvxsolve_exit::sourceCoordinateMode);
        PvxLogMessage(ORVA::syslog_error, msg::coordModeMismatch, pathText);
        return false;
    }
    const ORVA::latlon origin = simulation.projection->Origin();
    // The origins must be exactly equal, because MakeRecord finds source cells by dividing nested
    // plane coordinates by the source cell size, which works only if both meshes count from the
    // same point.
    if (run.originLatitude != origin.latitude || run.originLongitude != origin.longitude)
    {
        PvxSetExitCode(pvxsolve_exit::sourceCoordinateOrigin);
        PvxLogMessage(ORVA::syslog_error, msg::coordOriginMismatch, pathText);
        return false;
    }
    PvxSysLog(ORVA::syslog_info, L"open %s\n", pathText);

    // The source mesh size goes through the nested run's projection, giving source cell sizes in
    // the same plane units as the nested cells.
    const Projection::PlanePoint size = simulation.projection->CellSize(run.meshSize, run.meshSize);
    TraceDomain(simulation, size.x, size.y);
    if (!AddBoundaries(simulation))
    {
        PvxSetExitCode(pvxsolve_exit::sourceLogRead);
        PvxLogMessage(ORVA::syslog_error, msg::readLogFileFailed, pathText);
        return false;
    }
    m_nestedStart = Project() != nullptr ? Project()->m_simTime.value : run.startTime;
    return true;
}

// Marks the cells inside the polygon, then the ring of outside cells touching them, and makes a
// record for each ring cell and ring face. Flag 1 means the cell, 2 its face at the lower x, 4 its
// face at the lower y. A polygon that covers no cell leaves no records and does not touch the
// active mask.
void CPvxDomainBoundary::TraceDomain(CPvxSimulation &simulation, double sx, double sy)
{
    CPvxCellList cells;
    CPvxCellBox box{0, 0, -1, -1};
    PolygonToCells(m_pts.points, *simulation.projection, simulation.cellSizeX, simulation.cellSizeY, cells, &box);
    m_records.clear();
    if (cells.empty())
        return;
    simulation.DrawCellOutline(cells, CPvxSimulation::colourTeal);

    // The margin of three cells holds the ring, the cells beyond it that carry its far faces, and
    // one spare cell for neighbour look-ups. A box from 10 to 14 gives I0 = 7 and W = 11, covering
    // 7 to 17; the ring lies at 9 and 15, and the far faces belong to cell 16.
    const int32_t I0 = box.i0 - 3;
    const int32_t J0 = box.j0 - 3;
    const int64_t W = int64_t(box.i1) - box.i0 + 7;
    const int64_t H = int64_t(box.j1) - box.j0 + 7;
    std::vector<uint8_t> inside(size_t(W * H), 0), edge(size_t(W * H), 0);
    const auto at = [&](int64_t c, int64_t r) { return size_t(c + r * W); };
    for (const CPvxCell &cell : cells)
        inside[at(cell.i - I0, cell.j - J0)] = 1;
    for (int64_t r = 1; r <= H - 2; ++r)
        for (int64_t c = 1; c <= W - 2; ++c)
        {
            if (inside[at(c, r)] != 0)
                continue;
            // All eight neighbours count, so the ring also closes diagonally at the corners of the
            // domain.
            for (int64_t dr = -1; dr <= 1 && edge[at(c, r)] == 0; ++dr)
                for (int64_t dc = -1; dc <= 1; ++dc)
                    if (inside[at(c + dc, r + dr)] != 0)
                    {
                        edge[at(c, r)] = 1;
                        break;
                    }
        }
    for (int64_t r = 1; r <= H - 2; ++r)
        for (int64_t c = 1; c <= W - 2; ++c)
        {
            uint8_t m = 0;
            if (edge[at(c, r)] != 0)
            {
                // A ring cell takes its own lower faces unless the neighbour there is inside the
                // domain: that face is left to be computed.
                m = 1;
                if (inside[at(c - 1, r)] == 0)
                    m |= 2;
                if (inside[at(c, r - 1)] == 0)
                    m |= 4;
            }
            else if (inside[at(c, r)] == 0)
            {
                // A cell beyond the ring carries no cell flag, but its lower face can be the upper
                // face of a ring cell and is recorded for that reason.
                if (edge[at(c - 1, r)] != 0)
                    m |= 2;
                if (edge[at(c, r - 1)] != 0)
                    m |= 4;
            }
            if (m != 0)
                m_records.push_back(MakeRecord(simulation, int32_t(I0 + c), int32_t(J0 + r), m, sx, sy));
        }

    // The ring joins the domain: its cells are computed too, as the boundary.
    CPvxActiveMask &mask = simulation.activeMask;
    mask.i0 = I0;
    mask.j0 = J0;
    // The upper limits lie one past the last column and row, whereas the limits of the cell box
    // are inclusive.
    mask.i1 = int32_t(I0 + W);
    mask.j1 = int32_t(J0 + H);
    mask.rowBits = W;
    mask.bits.assign(size_t((W * H + 7) / 8), 0);
    // Bits follow the row-by-row index without padding between rows, hence rowBits equals W. Index
    // 13 goes to bit 5 of byte 1.
    for (size_t n = 0; n < inside.size(); ++n)
        if (inside[n] != 0 || edge[n] != 0)
            mask.bits[n >> 3] = uint8_t(mask.bits[n >> 3] | (1u << (n & 7)));

    const double dx = simulation.cellSizeX;
    const double dy = simulation.cellSizeY;
    // Drawing uses the flags as traced, before AddBoundaries clears those without source data, so
    // the picture can show more than is finally fed.
    for (const CPvxDomainRecord &record : m_records)
    {
        const PvxPlanePoint corner{record.i * dx, record.j * dy};
        if (record.flags & 1)
            simulation.drawList->AddRect(corner, {(record.i + 1) * dx, (record.j + 1) * dy}, colourCell, true);
        if (record.flags & 2)
            simulation.drawList->AddLine(corner, {record.i * dx, (record.j + 1) * dy}, colourFace);
        if (record.flags & 4)
            simulation.drawList->AddLine(corner, {(record.i + 1) * dx, record.j * dy}, colourFace);
    }
}

CPvxDomainRecord CPvxDomainBoundary::MakeRecord(const CPvxSimulation &simulation, int32_t i, int32_t j, uint8_t flags,
                                                double sx, double sy) const
{
    const double dx = simulation.cellSizeX;
    const double dy = simulation.cellSizeY;
    CPvxDomainRecord record;
    record.i = i;
    record.j = j;
    record.flags = flags;
    const double xc = (i + 0.5) * dx;
    const double yc = (j + 0.5) * dy;
    // A centre that cannot be expressed as a source index clears the flags, which keeps the record
    // out of the engine and out of Feed.
    if (!SourceIndex(xc / sx, record.ci) || !SourceIndex(yc / sy, record.cj))
    {
        record.flags = 0;
        return record;
    }
    CPvxSourceStencil &cell = record.cell;
    // The stencil starts at the source cell whose centre lies at or below the nested centre. With
    // source size 10 and nested size 2, cell 1 has its centre at 3, left of the source centre at
    // 5, so x is -1 and wx is (3 + 5) / 10 = 0.8.
    cell.x = xc < (record.ci + 0.5) * sx ? record.ci - 1 : record.ci;
    cell.y = yc < (record.cj + 0.5) * sy ? record.cj - 1 : record.cj;
    cell.wx = float((xc - (cell.x + 0.5) * sx) / sx);
    cell.wy = float((yc - (cell.y + 0.5) * sy) / sy);

    // Flows sit on cell faces, so in the direction across the face the stencil runs between source
    // faces instead of centres; the other direction keeps the centre stencil. With the same sizes,
    // the face of cell 1 lies at 2, giving x = 0 and wx = 0.2.
    record.faceX = cell;
    int32_t fi = 0;
    if (SourceIndex(i * dx / sx, fi))
    {
        record.faceX.x = fi;
        record.faceX.wx = float((i * dx - fi * sx) / sx);
    }
    record.faceY = cell;
    int32_t fj = 0;
    if (SourceIndex(j * dy / sy, fj))
    {
        record.faceY.y = fj;
        record.faceY.wy = float((j * dy - fj * sy) / sy);
    }
    return record;
}

// Reads the ground and validity tiles from the extension file, then settles which corners each
// record may use and adds the surviving records to the engine. A false return means the extension
// file could not be read properly.
bool CPvxDomainBoundary::AddBoundaries(CPvxSimulation &simulation)
{
    std::map<TileKey, std::vector<float>> ground;
    std::map<TileKey, std::vector<uint8_t>> validity;
    CQrvsLogFile &file = m_reader->File(CQrvsLogFileSet::kExtensionFile);
    if (!file.SetPos(kQrvsExtensionHeaderSize))
        return false;
    for (;;)
    {
        uint8_t head[8];
        // Failing to read another chunk head is the normal end of the loop, not an error.
        if (!m_reader->ReadExtension(head, sizeof head))
            break;
        const int32_t kind = pvx_bytes::GetI32(head);
        const uint32_t size = pvx_bytes::GetU32(head + 4);
        // Chunks of other kinds are skipped by their stated size, so they do not disturb the
        // reading.
        if (kind == 10 || kind == 14)
        {
            // The size must match exactly, since the code below reads the body at fixed offsets.
            if (size != (kind == 10 ? kGroundChunkSize : kValidityChunkSize))
                return false;
            std::vector<uint8_t> body(size);
            if (!m_reader->ReadExtension(body.data(), size))
                return false;
            const TileKey key{pvx_bytes::GetI32(body.data()), pvx_bytes::GetI32(body.data() + 4)};
            if (kind == 10)
            {
                std::vector<float> values(kLogTileCells);
                for (int n = 0; n < kLogTileCells; ++n)
                    values[size_t(n)] = pvx_bytes::GetF32(body.data() + 8 + 4 * n);
                // A later chunk for the same tile replaces the earlier one.
                ground[key] = std::move(values);
            }
            else
                validity[key] = std::vector<uint8_t>(body.begin() + 8, body.end());
        }
        else if (!file.SetPos(file.Position() + int64_t(size)))
            return false;
    }

    const auto groundAt = [&](int32_t x, int32_t y) {
        const auto it = ground.find(TileOf(x, y));
        return it == ground.end() ? kGroundMissing : it->second[PlaceOf(x, y)];
    };
    const auto validityAt = [&](int32_t x, int32_t y) -> uint8_t {
        const auto it = validity.find(TileOf(x, y));
        // A tile without a validity chunk counts as valid in every bit, while a tile without
        // ground counts as missing.
        return it == validity.end() ? 0xFF : it->second[PlaceOf(x, y)];
    };
    // The corners of a stencil whose validity byte has the bit.
    const auto validCorners = [&](const CPvxSourceStencil &s, uint8_t bit) {
        uint8_t mask = 0;
        if (validityAt(s.x, s.y) & bit)
            mask |= 1;
        if (validityAt(s.x + 1, s.y) & bit)
            mask |= 2;
        if (validityAt(s.x, s.y + 1) & bit)
            mask |= 4;
        if (validityAt(s.x + 1, s.y + 1) & bit)
            mask |= 8;
        return mask;
    };

    for (CPvxDomainRecord &record : m_records)
    {
        float g = kGroundMissing;
        record.cell.mask = 0;
        // Ground is interpolated only if the source cell containing the nested centre has valid
        // ground itself; otherwise the cell mask stays 0 and g stays at the missing value.
        if ((record.flags & 1) && GroundValid(groundAt(record.ci, record.cj)))
        {
            const CPvxSourceStencil &s = record.cell;
            const float corners[4] = {groundAt(s.x, s.y), groundAt(s.x + 1, s.y), groundAt(s.x, s.y + 1),
                                      groundAt(s.x + 1, s.y + 1)};
            uint8_t mask = 0;
            for (int n = 0; n < 4; ++n)
                if (GroundValid(corners[n]))
                    mask = uint8_t(mask | (1 << n));
            record.cell.mask = mask;
            g = PvxCornerValue(corners, mask, s.wx, s.wy);
        }
        // Each stencil keeps the corners its own cells are valid for.
        record.cell.mask &= validCorners(record.cell, 1);
        // Validity bit 1 speaks for cells, 2 for x faces and 4 for y faces, matching the record
        // flags.
        record.faceX.mask = validCorners(record.faceX, 2);
        record.faceY.mask = validCorners(record.faceY, 4);
        // A part without a usable corner loses its flag, but the others stay: a record with flags
        // 7 and an empty cell mask goes on with 6.
        if (record.cell.mask == 0)
            record.flags &= uint8_t(~1u);
        if (record.faceX.mask == 0)
            record.flags &= uint8_t(~2u);
        if (record.faceY.mask == 0)
            record.flags &= uint8_t(~4u);
        // A record left without flags is not added, but it stays in the list, so Feed has to skip
        // it.
        if (record.flags != 0)
            record.index = SkPlane_AddBCondFixedWaterLevel(simulation.plane, record.i, record.j, g, record.flags, 0);
    }
    return true;
}

// Loads one record's tiles, keyed by tile origin. On false the outputs may be partly filled and
// must not be used.
bool CPvxDomainBoundary::ReadRecord(int64_t n, int64_t &time, std::map<TileKey, Tile> &tiles)
{
    QrvsRecordHeader header;
    if (!m_reader->SeekRecord(n) || !m_reader->ReadRecordHeader(header))
        return false;
    time = header.time;
    // The block count comes from the file: a count its bytes cannot hold ends here.
    CQrvsLogFile &data = m_reader->File(CQrvsLogFileSet::kDataFile);
    const int64_t length = data.file_length();
    // Dividing the remaining length, rather than multiplying the count, avoids an overflow and
    // refuses the count before blocks are read.
    if (length < 0 || data.Position() < 0 ||
        int64_t(header.blocks) > (length - data.Position()) / int64_t(kBlockSize))
        return false;
    std::vector<uint8_t> block(kBlockSize);
    for (uint32_t b = 0; b < header.blocks; ++b)
    {
        if (!m_reader->ReadData(block.data(), block.size()))
            return false;
        Tile tile;
        tile.depth.resize(kLogTileCells);
        tile.level.resize(kLogTileCells);
        tile.flow.resize(2 * kLogTileCells);
        // A block starts with 16 bytes, whose first 8 are the tile origin, and one byte per cell
        // that is passed over here. Depths, levels and flow pairs follow in that order.
        const uint8_t *p = block.data() + 16 + kLogTileCells;
        for (int k = 0; k < kLogTileCells; ++k)
            tile.depth[size_t(k)] = pvx_bytes::GetF32(p + 4 * k);
        p += 4 * kLogTileCells;
        for (int k = 0; k < kLogTileCells; ++k)
            tile.level[size_t(k)] = pvx_bytes::GetF32(p + 4 * k);
        p += 4 * kLogTileCells;
        for (int k = 0; k < 2 * kLogTileCells; ++k)
            tile.flow[size_t(k)] = pvx_bytes::GetF32(p + 4 * k);
        tiles[{pvx_bytes::GetI32(block.data()), pvx_bytes::GetI32(block.data() + 4)}] = std::move(tile);
    }
    return true;
}

void CPvxDomainBoundary::Activate(CPvxSimulation &simulation)
{
    if (!m_reader)
        return;
    // The nested run may start later than the source: feeding begins with the record in force at
    // the nested start.
    m_next = 0;
    // The search stops at the first later or unreadable record and so relies on ascending times.
    // With records at 0, 60 and 120 s and a start at 90 s, record 1 is chosen. If even the first
    // is later, m_next stays 0.
    for (int64_t n = 0; n < m_reader->RecordCount(); ++n)
    {
        QrvsRecordHeader header;
        if (!m_reader->SeekRecord(n) || !m_reader->ReadRecordHeader(header) || header.time > m_nestedStart)
            break;
        m_next = n;
    }
    Feed(simulation);
}

// The next record is handed over once the run reaches the time of the last one fed, so the engine
// has a value ahead to work towards. A negative m_next means feeding has ended.
void CPvxDomainBoundary::Update(CPvxSimulation &simulation, double elapsed)
{
    if (m_reader && m_next >= 0 && elapsed >= m_lastFed)
        Feed(simulation);
}

void CPvxDomainBoundary::Feed(CPvxSimulation &simulation)
{
    int64_t a = m_next;
    // Set to -1 up front, so that each early return below ends the feeding for good; success sets
    // it again at the end.
    m_next = -1;
    const int64_t count = m_reader->RecordCount();
    if (a >= count)
    {
        // Past the last record, that record is fed once more and dated one second later; the next
        // call ends the feeding. An empty log ends it at once.
        if (m_repeat || count == 0)
            return;
        m_repeat = true;
        a = count - 1;
    }
    std::map<TileKey, Tile> tiles;
    int64_t time = 0;
    if (!ReadRecord(a, time, tiles))
        return;
    // Record times are divided by 1000 and counted from the nested start: 30000 after it gives 30.
    // A record from before the start gives a negative x.
    const double x = double(time - m_nestedStart) / 1000.0 + (m_repeat ? 1.0 : 0.0);

    // The value of a stencil from one array of the tiles, over the corners that are present.
    const auto value = [&](const CPvxSourceStencil &s, auto pick) {
        float corners[4] = {0, 0, 0, 0};
        uint8_t mask = 0;
        const int32_t xs[4] = {s.x, s.x + 1, s.x, s.x + 1};
        const int32_t ys[4] = {s.y, s.y, s.y + 1, s.y + 1};
        for (int n = 0; n < 4; ++n)
        {
            // A corner has to pass the mask fixed in AddBoundaries and also have its tile in this
            // record. Missing tiles shrink the local mask, and PvxCornerValue fills in from the
            // rest, or returns 0 if none is left.
            if ((s.mask & (1 << n)) == 0)
                continue;
            const auto it = tiles.find(TileOf(xs[n], ys[n]));
            if (it == tiles.end())
                continue;
            corners[n] = pick(it->second, PlaceOf(xs[n], ys[n]));
            mask = uint8_t(mask | (1 << n));
        }
        return PvxCornerValue(corners, mask, s.wx, s.wy);
    };
    for (const CPvxDomainRecord &record : m_records)
    {
        if (record.flags == 0 || record.index < 0)
            continue;
        // Parts whose flag was cleared are passed on as zero.
        float depth = 0, level = 0, u = 0, v = 0;
        if (record.flags & 1)
        {
            depth = value(record.cell, [](const Tile &t, size_t k) { return t.depth[k]; });
            level = value(record.cell, [](const Tile &t, size_t k) { return t.level[k]; });
        }
        // Flows are stored in pairs per cell, the x flow at 2k and the y flow at 2k + 1, each read
        // through the stencil of its own face.
        if (record.flags & 2)
            u = value(record.faceX, [](const Tile &t, size_t k) { return t.flow[2 * k]; });
        if (record.flags & 4)
            v = value(record.faceY, [](const Tile &t, size_t k) { return t.flow[2 * k + 1]; });
        SkPlane_UpdateBCondFixedWaterLevel(simulation.plane, record.index, x, level, depth, u, v);
    }
    // Both values change only after the whole record was handed over; Update compares its elapsed
    // time with m_lastFed to decide on the next one.
    m_next = a + 1;
    m_lastFed = x;
}

std::unique_ptr<CPvxCondition> CPvxDomainBoundaryMgr::CreateChild()
{
    return std::make_unique<CPvxDomainBoundary>(Project());
}
