// The drawing list and what the context writes of it: the static drawing sections, the shapes of a
// frame, the display frames the front end watches, and the ground-level section of a new unit.
#include <pvx/pvx_bytes.h>
#include <pvx/simulation.h>

#include <platform/window_host.h>

#include <new>

using namespace pvx_bytes;

namespace
{
// Records are written in slices of this many bytes, so a large set needs no second copy.
constexpr size_t kSliceBytes = 64 * 1024;

// Encodes the records back to back into one buffer and hands it to `write` whenever another record
// would no longer fit. With 20-byte records a slice goes out after 3276 of them, at 65520 bytes,
// because 65540 would pass 65536. No record is split between two writes, and an empty set writes
// nothing and succeeds.
template <class Record, class Encode, class Write>
bool WriteRecords(const std::vector<Record> &records, size_t recordSize, Encode encode, Write write)
{
    std::vector<uint8_t> slice;
    slice.reserve(kSliceBytes);
    for (const Record &record : records)
    {
        const size_t at = slice.size();
        slice.resize(at + recordSize);
        encode(slice.data() + at, record);
        if (slice.size() + recordSize > kSliceBytes)
        {
            // A failed write ends the run at once. Slices handed over earlier stay written, so the
            // caller must treat the section or record as incomplete.
            if (!write(slice.data(), slice.size()))
                return false;
            slice.clear();
        }
    }
    return slice.empty() || write(slice.data(), slice.size());
}

// Fills 20 bytes without padding: latitude at 0, longitude at 8, colour at 16. The record size
// given to WriteRecords has to agree, since the next record starts right behind.
void EncodePoint(uint8_t *p, const CPvxDrawPoint &point)
{
    PutF64(p, point.position.latitude);
    PutF64(p + 8, point.position.longitude);
    PutI32(p + 16, point.colour);
}

// Fills 36 bytes: two positions of 16 bytes, then the colour at 32.
void EncodeLine(uint8_t *p, const CPvxDrawLine &line)
{
    PutF64(p, line.first.latitude);
    PutF64(p + 8, line.first.longitude);
    PutF64(p + 16, line.second.latitude);
    PutF64(p + 24, line.second.longitude);
    PutI32(p + 32, line.colour);
}

// `write` decides where the bytes go: WriteStaticShapes passes WriteExtension, WriteFrameShapes
// passes WriteData. The record layout is the same for both.
template <class Write> bool WritePoints(const std::vector<CPvxDrawPoint> &points, Write write)
{
    return WriteRecords(points, CPvxDrawList::kPointRecordSize, EncodePoint, write);
}

template <class Write> bool WriteLines(const std::vector<CPvxDrawLine> &lines, Write write)
{
    return WriteRecords(lines, CPvxDrawList::kLineRecordSize, EncodeLine, write);
}
} // namespace

// `length` counts the body alone, not these 8 bytes, so the caller must follow with exactly that
// many.
bool PvxWriteSectionHeader(CQrvsLogWriter &writer, int32_t type, uint32_t length)
{
    uint8_t header[8];
    PutI32(header, type);
    PutU32(header + 4, length);
    return writer.WriteExtension(header, sizeof header);
}

// --- CPvxDrawList ---------------------------------------------------------------------------------

CPvxDrawList::CPvxDrawList(const Projection::IProjection &projection, CQrvsLogWriter *displayWriter)
    : lastWriteTime(platform::GetTickCount()), m_projection(projection), m_displayWriter(displayWriter)
{
}

bool CPvxDrawList::DisplayOpen() const
{
    return m_displayWriter != nullptr && m_displayWriter->File(CQrvsLogFileSet::kDataFile).IsOpen();
}

// A shape that cannot be stored is dropped: drawings are for looking at, and the engine's threads
// that draw must not fail for them.
void CPvxDrawList::AddPoint(const ORVA::latlon &position, int32_t colour)
{
    ORVA::ex_lock guard(m_lock);
    CPvxDrawSet *set = Active();
    // A null set means that nothing is being collected at the moment, as after SelectSet chose
    // kNoSet. The limit is asked with the present count and the number to add, before the vector
    // grows.
    if (set == nullptr || !PointsAdmitted(set->points.size(), 1))
        return;
    try
    {
        // When push_back throws for lack of memory the vector keeps its old contents, so only this
        // point is lost.
        set->points.push_back({position, colour});
    }
    catch (const std::bad_alloc &)
    {
    }
}

void CPvxDrawList::AddPlanePoint(double x, double y, int32_t colour)
{
    AddPoint(m_projection.ToLatLon({x, y}), colour);
}

void CPvxDrawList::AddLine(const PvxPlanePoint &p, const PvxPlanePoint &q, int32_t colour)
{
    // Both ends are projected before the lock is taken, so the lock covers no more than the
    // append.
    const CPvxDrawLine line{m_projection.ToLatLon(p), m_projection.ToLatLon(q), colour};
    ORVA::ex_lock guard(m_lock);
    CPvxDrawSet *set = Active();
    if (set == nullptr || !LinesAdmitted(set->lines.size(), 1))
        return;
    try
    {
        set->lines.push_back(line);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// The corners may be any two opposite ones. For (0, 0) and (4, 3) the points run round as a (0,
// 0), b (4, 0), c (4, 3), d (0, 3), so the sides are a-b, b-c, c-d, d-a and the diagonals a-c and
// b-d.
void CPvxDrawList::AddRect(const PvxPlanePoint &corner0, const PvxPlanePoint &corner1, int32_t colour, bool diagonals)
{
    const ORVA::latlon a = m_projection.ToLatLon(corner0);
    const ORVA::latlon b = m_projection.ToLatLon({corner1.x, corner0.y});
    const ORVA::latlon c = m_projection.ToLatLon(corner1);
    const ORVA::latlon d = m_projection.ToLatLon({corner0.x, corner1.y});
    ORVA::ex_lock guard(m_lock);
    CPvxDrawSet *set = Active();
    // Room is asked for the whole figure at once, so the limit never leaves a rectangle with some
    // of its sides missing.
    if (set == nullptr || !LinesAdmitted(set->lines.size(), diagonals ? 6 : 4))
        return;
    try
    {
        // This is the one step that can run out of memory. With room for six lines reserved,
        // neither insert allocates, so the rectangle is stored whole or not at all.
        set->lines.reserve(set->lines.size() + 6);
        set->lines.insert(set->lines.end(), {{a, b, colour}, {b, c, colour}, {c, d, colour}, {d, a, colour}});
        if (diagonals)
            set->lines.insert(set->lines.end(), {{a, c, colour}, {b, d, colour}});
    }
    catch (const std::bad_alloc &)
    {
    }
}

void CPvxDrawList::ClearAll()
{
    ORVA::ex_lock guard(m_lock);
    if (CPvxDrawSet *set = Active())
        *set = CPvxDrawSet();
}

void CPvxDrawList::ClearPoints()
{
    ORVA::ex_lock guard(m_lock);
    if (CPvxDrawSet *set = Active())
        set->points = {};
}

void CPvxDrawList::ClearLines()
{
    ORVA::ex_lock guard(m_lock);
    if (CPvxDrawSet *set = Active())
        set->lines = {};
}

void CPvxDrawList::SelectSet(bool second)
{
    ORVA::ex_lock guard(m_lock);
    // Asking for the second set while the display is closed selects no set. FlushDisplay returns
    // early in that state, so shapes collected there would pile up unwritten.
    m_active = !second ? kFirstSet : DisplayOpen() ? kSecondSet : kNoSet;
}

bool CPvxDrawList::WriteStaticShapes(CQrvsLogWriter &writer)
{
    // The shapes are taken out before anything is written, so the set is empty afterwards even if
    // a write fails, and the shapes of a failed write are not offered again.
    const CPvxDrawSet shapes = std::move(m_sets[kFirstSet]);
    m_sets[kFirstSet] = CPvxDrawSet();
    const auto write = [&](const void *data, size_t length) { return writer.WriteExtension(data, length); };
    // Points go into section 2 and lines into section 3. A kind without shapes gets no header at
    // all, rather than a section of length 0.
    if (!shapes.points.empty() &&
        !(PvxWriteSectionHeader(writer, 2, uint32_t(shapes.points.size() * kPointRecordSize)) &&
          WritePoints(shapes.points, write)))
        return false;
    if (!shapes.lines.empty() &&
        !(PvxWriteSectionHeader(writer, 3, uint32_t(shapes.lines.size() * kLineRecordSize)) &&
          WriteLines(shapes.lines, write)))
        return false;
    return true;
}

// Writes no counts of its own: the record header must already hold them, with the points first and
// the lines after. It takes no lock either; FlushDisplay holds the list's lock around the call.
bool CPvxDrawList::WriteFrameShapes(CQrvsLogWriter &writer, int set)
{
    const CPvxDrawSet shapes = std::move(m_sets[set]);
    m_sets[set] = CPvxDrawSet();
    const auto write = [&](const void *data, size_t length) { return writer.WriteData(data, length); };
    const bool ok = WritePoints(shapes.points, write) && WriteLines(shapes.lines, write);
    // The time is taken after a failed write too, so the next unforced flush waits its 100 ms in
    // either case.
    lastWriteTime = platform::GetTickCount();
    return ok;
}

// --- Display frames and ground sections ----------------------------------------------------------------

void CPvxSimulation::FlushDisplay(bool force)
{
    CPvxDrawList &list = *drawList;
    ORVA::ex_lock guard(list.Lock());
    CPvxDrawSet &set = list.Set(CPvxDrawList::kSecondSet);
    if (!list.DisplayOpen() || set.empty())
        return;
    // The tick count wraps; unsigned differences stay right across the wrap.
    if (!force && uint32_t(platform::GetTickCount() - list.lastWriteTime) < 100)
        return;
    CQrvsLogWriter &writer = *list.DisplayWriter();
    QrvsRecordHeader header;
    // The counts must be read before WriteFrameShapes, which empties the set. The lock held since
    // the start keeps other threads from adding shapes in between.
    header.points = uint32_t(set.points.size());
    header.lines = uint32_t(set.lines.size());
    header.frameKind = force ? 0 : 1;
    // The record reaches the data file before its index entry, and the index is flushed last, so
    // the front end never reads an entry whose frame is not there yet.
    if (writer.BeginRecord() && writer.WriteRecordHeader(header) &&
        list.WriteFrameShapes(writer, CPvxDrawList::kSecondSet) && writer.EndRecord())
        writer.File(CQrvsLogFileSet::kIndexFile).Flush();
}

bool CPvxSimulation::WriteGroundSection(int32_t i0, int32_t j0, const float *values)
{
    // 3608 bytes: the unit's two indices, written one higher than they come in, and 900
    // single-precision values.
    uint8_t body[8 + 900 * 4];
    PutI32(body, i0 + 1);
    PutI32(body + 4, j0 + 1);
    const std::array<int32_t, 1024> &tiles = TileIndexTable();
    // Picks 900 of the 1024 values: a negative table entry leaves its value out, any other gives
    // its place in the body. The body is not cleared first, so this relies on the table filling
    // all 900 places.
    for (size_t k = 0; k < 1024; ++k)
        if (tiles[k] >= 0)
            PutF32(body + 8 + 4 * size_t(tiles[k]), values[k]);
    return logWriter != nullptr && PvxWriteSectionHeader(*logWriter, 10, sizeof body) &&
           logWriter->WriteExtension(body, sizeof body);
}
