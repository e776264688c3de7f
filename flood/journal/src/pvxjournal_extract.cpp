// The extraction routines of pvxjournal: the shape and dam chunks of the extension file, the
// river and dam blocks of the data records, and the three CSV series.
//
// Every size and count comes from outside, so each is checked in 64-bit arithmetic against what
// the file still holds before anything is read, skipped or allocated.
#include <pvx/pvxjournal_app.h>
#include <pvx/pvxjournal_messages.h>

#include <pvx/pvx_bytes.h>
#include <pvx/pvx_error_text.h>

#include <orva/format.h>

#include <platform/codepage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace
{
namespace msg = pvxjournal_msg;
using namespace pvx_bytes;

// The bytes the file holds after its position; -1 when its length cannot be had.
int64_t Remaining(CQrvsLogFile &file)
{
    // A position beyond the end counts as a failure like an unknown length, so the difference
    // returned below is never negative and callers need to test only for a value under 0.
    const int64_t length = file.file_length();
    if (length < 0 || file.Position() < 0 || file.Position() > length)
        return -1;
    return length - file.Position();
}

bool SkipFile(CQrvsLogFile &file, uint64_t count)
{
    // The test for a negative result must come first, since the cast would turn -1 into a huge
    // limit that lets each count through. A count equal to what remains is allowed and leaves the
    // position at the end of the file.
    const int64_t remaining = Remaining(file);
    if (remaining < 0 || count > static_cast<uint64_t>(remaining))
        return false;
    return count == 0 || file.SetPos(file.Position() + static_cast<int64_t>(count));
}

// Reads one shape chunk whose frame has already been consumed. The head gives the id at byte 0 and
// the cell count at byte 4, and the cells of N bytes follow it. On success the position is at the
// next frame, which Load depends on.
template <size_t N>
bool LoadShapes(std::map<int32_t, std::vector<std::array<uint8_t, N>>> &shapes, CQrvsLogReader &reader, int64_t size)
{
    uint8_t head[kJournalShapeHeadSize];
    if (size < kJournalShapeHeadSize || !reader.ReadExtension(head, sizeof head))
        return false;
    const int32_t id = GetI32(head);
    const int64_t n = GetI32(head + 4);
    // The size must match the count exactly. With the 12-byte head, three 72-byte river cells need
    // 12 + 72 * 3 = 228. The product is taken in 64 bits, so a large count cannot wrap into a
    // match.
    if (n < 0 || size != kJournalShapeHeadSize + static_cast<int64_t>(N) * n)
        return false;
    // The cells must still be in the file before the vector is sized from n, otherwise a small
    // file could ask for gigabytes.
    const int64_t remaining = Remaining(reader.File(CQrvsLogFileSet::kExtensionFile));
    if (remaining < 0 || size - kJournalShapeHeadSize > remaining)
        return false;
    // An empty shape stores nothing, so each list in the map has at least one cell, and an empty
    // river entry cannot hide a ditch with the same id in CHandler::Prepare.
    if (n == 0)
        return true;
    std::vector<std::array<uint8_t, N>> cells(static_cast<size_t>(n));
    for (auto &cell : cells)
        if (!reader.ReadExtension(cell.data(), N))
            return false;
    // Stored only once all cells are read; a later chunk with the same id replaces the earlier
    // cells.
    shapes[id] = std::move(cells);
    return true;
}

ORVA::CStringW Decimal(int32_t value)
{
    return ORVA::format_fixed_string(L"%d", value);
}

ORVA::CStringW Index(uint64_t value)
{
    return ORVA::format_fixed_string(L"%I64u", value);
}

bool WriteTitles(ORVA::csv_file_writer &writer, uint32_t first, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Titles are fetched by adding i to the first id, so the ids of one header line must be
        // consecutive in the message table.
        const ORVA::CStringW title = PvxjournalMessages().formatString(first + i, nullptr, 0);
        // Each title but the first gets a separator before it, and the last one ends the line.
        // With a count of 1 both conditions apply to the same title: no separator, but a newline.
        if (!writer.put((i != 0 ? ORVA::csv_file_writer::separator_before : 0u) |
                            (i + 1 == count ? ORVA::csv_file_writer::newline_after : 0u),
                        title.GetString()))
            return false;
    }
    return true;
}

// The river profile's handler: the river's cells, river cells before ditch cells.
class CHandler : public CExportRiverHandler
{
public:
    explicit CHandler(int32_t riverId) : m_riverId(riverId) {}

    // Collects the stored distances of the profile. Export calls this before it opens the output,
    // so an unknown river leaves an existing output file untouched.
    bool Prepare(CQrvsLogReader &, const CDataHandler &data, const ORVA::pathname &) override
    {
        // Ditches are consulted only when no river has the id; the two cell lists are never
        // merged.
        if (const auto river = data.rivers.find(m_riverId); river != data.rivers.end())
            for (const auto &cell : river->second)
                m_distances.push_back(CellDistance(cell.data()));
        else if (const auto ditch = data.ditches.find(m_riverId); ditch != data.ditches.end())
            for (const auto &cell : ditch->second)
                m_distances.push_back(CellDistance(cell.data()));
        // From here on the list is not empty, which ExportRecord needs for m_distances.size() - 1.
        if (m_distances.empty())
            return ReportMessage(msg::riverShapeNotFound, Decimal(m_riverId));
        return true;
    }

    bool WriteHeader(ORVA::csv_file_writer &writer) override { return WriteRiverHeader(writer); }

    bool ExportRecord(ORVA::csv_file_writer &writer, CQrvsLogReader &reader, int64_t index,
                      int64_t startTime) override
    {
        QrvsRecordHeader header;
        RiverRecord record;
        // The block may hold more cells than the shape, and the surplus is not written; fewer
        // would make WriteRows index past the record's vectors. A failed seek or read ends in the
        // same message, which names the last cell of the shape, so three cells give index 2.
        if (!BeginRecord(reader, index, header) || !FindRiverRecord(reader, header, m_riverId, record) ||
            static_cast<size_t>(record.n) < m_distances.size())
            return ReportMessage(msg::cellIndexOutOfRange, Decimal(m_riverId), Index(m_distances.size() - 1));
        if (!WriteRows(writer, record, QrvsElapsedMs(header.time, startTime)))
            return false;
        ++m_records;
        return true;
    }

    bool Finish(ORVA::csv_file_writer &) override { return true; }

    bool WriteRows(ORVA::csv_file_writer &writer, const RiverRecord &record, int64_t elapsedMs) override
    {
        for (size_t i = 0; i < m_distances.size(); ++i)
        {
            // Negating 0 would print "-0.0".
            const double distance = m_distances[i] == 0 ? 0.0 : -m_distances[i];
            // The row index is the position in the shape list, and the same index selects the
            // values in the record, so both must keep the file's cell order.
            if (!WriteRiverRow(writer, i, distance, record, elapsedMs))
                return false;
        }
        return true;
    }

private:
    int32_t m_riverId;
    std::vector<double> m_distances;
    uint64_t m_records = 0;
};
} // namespace

double CellDistance(const uint8_t *cell)
{
    // A cell of either kind begins with its distance as an 8-byte double, which is why one
    // function serves the 72-byte river cells and the 52-byte ditch cells.
    return GetF64(cell);
}

bool LoadRiverShapes(CDataHandler &handler, CQrvsLogReader &reader, int64_t size)
{
    return LoadShapes(handler.rivers, reader, size);
}

bool LoadDitchShapes(CDataHandler &handler, CQrvsLogReader &reader, int64_t size)
{
    return LoadShapes(handler.ditches, reader, size);
}

bool CDataHandler::Load(CQrvsLogReader &reader)
{
    CQrvsLogFile &file = reader.File(CQrvsLogFileSet::kExtensionFile);
    // The chunks begin right after the file's own header; each frame is then found from the size
    // of the one before it.
    if (!file.IsOpen() || !file.SetPos(kQrvsExtensionHeaderSize))
        return false;
    for (;;)
    {
        uint8_t frame[8];
        // The end chunk is optional: when no further frame can be read, what has been loaded so
        // far is accepted.
        if (!reader.ReadExtension(frame, sizeof frame))
            return true;
        const int32_t type = GetI32(frame);
        // The size counts the bytes after the 8-byte frame. Each case below must consume exactly
        // that many, or the next frame is read from the wrong place.
        const int64_t size = GetI32(frame + 4);
        if (type == 0)
            return true;
        // A negative size would seek backwards, possibly for ever.
        if (size < 0)
            return false;
        switch (type)
        {
        case 1:
            if (!LoadRiverShapes(*this, reader, size))
                return false;
            break;
        case 4:
            if (!LoadDitchShapes(*this, reader, size))
                return false;
            break;
        case 7: {
            const int64_t remaining = Remaining(file);
            if (remaining < 0 || size > remaining)
                return false;
            // The division rounds down, so 13 bytes with 12-byte entries make one entry. Assigning
            // replaces the list of an earlier dam chunk, and the order of the entries gives the
            // index used in the data records.
            dams.assign(static_cast<size_t>(size / kJournalDamEntrySize), DamEntry{});
            for (auto &entry : dams)
                if (!reader.ReadExtension(entry.data(), entry.size()))
                    return false;
            // The rest of a size that is no multiple of an entry belongs to this chunk too.
            if (!SkipFile(file, static_cast<uint64_t>(size % kJournalDamEntrySize)))
                return false;
            break;
        }
        default:
            // Unknown chunk types are stepped over, but one that claims more than the file holds
            // fails the load.
            if (!SkipFile(file, static_cast<uint64_t>(size)))
                return false;
            break;
        }
    }
}

bool SkipData(CQrvsLogReader &reader, uint64_t count)
{
    return SkipFile(reader.File(CQrvsLogFileSet::kDataFile), count);
}

bool BeginRecord(CQrvsLogReader &reader, int64_t index, QrvsRecordHeader &header)
{
    // Leaves the data file at the first river block, where FindRiverRecord and ReadDamRecord
    // begin. The block count is widened before the multiplication so that the product cannot wrap
    // at 32 bits.
    return reader.SeekRecord(index) && reader.ReadRecordHeader(header) &&
           SkipData(reader, uint64_t{header.blocks} * kJournalPlaneTileSize);
}

// Reads one whole river block from the current position and leaves the file at the next one. After
// the head come four arrays of n floats and then n code bytes, so the values are grouped by
// quantity and not by cell.
bool ReadRiverRecord(CQrvsLogReader &reader, RiverRecord &record)
{
    uint8_t head[kJournalShapeHeadSize];
    if (!reader.ReadData(head, sizeof head))
        return false;
    record.riverId = GetI32(head);
    record.n = GetI32(head + 4);
    const int64_t remaining = Remaining(reader.File(CQrvsLogFileSet::kDataFile));
    // Checked before the buffer is allocated: at 17 bytes per cell, a claim of 2^30 cells would
    // ask for about 18 GB.
    if (record.n < 0 || remaining < 0 || int64_t{kJournalRiverValueSize} * record.n > remaining)
        return false;
    const size_t n = static_cast<size_t>(record.n);
    std::vector<uint8_t> bytes(n * kJournalRiverValueSize);
    if (n != 0 && !reader.ReadData(bytes.data(), bytes.size()))
        return false;
    const auto floats = [&](std::vector<float> &values, size_t block) {
        values.resize(n);
        // Value i of array number block lies at (block * n + i) * 4. With n = 3, the velocity of
        // cell 1 is at (2 * 3 + 1) * 4 = 28.
        for (size_t i = 0; i < n; ++i)
            values[i] = GetF32(bytes.data() + (block * n + i) * 4);
    };
    floats(record.depths, 0);
    floats(record.levels, 1);
    floats(record.velocities, 2);
    floats(record.discharges, 3);
    // The four float arrays take 16 bytes per cell, so the codes fill the rest; for n = 3 they are
    // bytes 48 to 50.
    record.codes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(16 * n), bytes.end());
    return true;
}

bool FindRiverRecord(CQrvsLogReader &reader, const QrvsRecordHeader &header, int32_t riverId, RiverRecord &record)
{
    // Blocks have no fixed place, so they are read in turn until the id matches, and the first
    // match wins. The record is overwritten on the way: after a false result it may hold another
    // river's values and must not be used.
    for (uint32_t i = 0; i < header.riverBlocks; ++i)
    {
        if (!ReadRiverRecord(reader, record))
            return false;
        if (record.riverId == riverId)
            return true;
    }
    return false;
}

// Reads the two dam blocks of a record. They have no offsets of their own, so each part before
// them has to be stepped over with its exact size; one wrong size would turn foreign bytes into
// dam values without any error.
bool ReadDamRecord(CQrvsLogReader &reader, int64_t index, QrvsRecordHeader &header, std::vector<float> &states,
                   std::vector<float> &flows)
{
    if (!BeginRecord(reader, index, header))
        return false;
    for (uint32_t i = 0; i < header.riverBlocks; ++i)
    {
        uint8_t head[kJournalShapeHeadSize];
        if (!reader.ReadData(head, sizeof head))
            return false;
        // Only the cell count matters here, since the river's values are skipped. The sign is
        // tested before the cast, which would make a negative count enormous.
        const int64_t n = GetI32(head + 4);
        if (n < 0 || !SkipData(reader, static_cast<uint64_t>(n) * kJournalRiverValueSize))
            return false;
    }
    for (uint32_t i = 0; i < header.channels; ++i)
    {
        // Each channel is a 4-byte count followed by that many 4-byte values, so the channels must
        // be walked one at a time.
        uint8_t count[4];
        if (!reader.ReadData(count, sizeof count) || !SkipData(reader, uint64_t{GetU32(count)} * 4))
            return false;
    }
    const uint32_t version = reader.DataHeader().version;
    // The entry sizes grew with the data file's version: 0x01000001 has 16 and 4 bytes, 0x01000003
    // has 28 and 4, and 0x01000006 has 28 and 20.
    const uint64_t breachSize = version < 0x01000002 ? 16 : 28;
    const uint64_t basinSize = version < 0x01000004 ? 4 : 20;
    const auto readFloats = [&](std::vector<float> &values, uint32_t dams) {
        const int64_t remaining = Remaining(reader.File(CQrvsLogFileSet::kDataFile));
        // A dam takes two floats, 8 bytes, so two dams need 16 bytes and give four values. Dam k
        // is then at values[2k] and values[2k + 1].
        if (remaining < 0 || uint64_t{dams} * 8 > static_cast<uint64_t>(remaining))
            return false;
        std::vector<uint8_t> bytes(size_t{dams} * 8);
        if (dams != 0 && !reader.ReadData(bytes.data(), bytes.size()))
            return false;
        values.resize(size_t{dams} * 2);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = GetF32(bytes.data() + i * 4);
        return true;
    };
    // The operands stand in file order and && runs them left to right, so each part starts where
    // the last one ended; reordering them breaks the reading. The sum is widened at its first term
    // to keep it from wrapping.
    return SkipData(reader, (uint64_t{header.planeRiverUnits} + header.drainRiverUnits + header.extraValues) * 4) &&
           SkipData(reader, uint64_t{header.breaches} * breachSize) &&
           SkipData(reader, uint64_t{header.detentionBasins} * basinSize) && readFloats(states, header.riverDams) &&
           SkipData(reader, uint64_t{header.pumpStations} * 24) && SkipData(reader, uint64_t{header.movableWeirs} * 4) &&
           readFloats(flows, header.riverDams2);
}

int64_t ElapsedSeconds(int64_t recordTime, int64_t startTime)
{
    // Division truncates toward zero: 61500 ms gives 61, -1500 ms gives -1, and -999 ms gives 0.
    return QrvsElapsedMs(recordTime, startTime) / 1000;
}

bool OpenCsv(ORVA::csv_file_writer &writer, const ORVA::pathname &path)
{
    // Cleared first so that an error left by an earlier call is not reported as the reason; if the
    // failed open sets none, EIO stands in.
    errno = 0;
    if (writer.open(932, path))
        return true;
    const int error = errno != 0 ? errno : EIO;
    return ReportText(L"%s: %s", path.c_str(), PvxErrnoText(error).GetString());
}

bool WriteRiverHeader(ORVA::csv_file_writer &writer)
{
    return WriteTitles(writer, msg::headerExportRiver1, kPvxjournalRiverColumns);
}

bool WriteRiverRow(ORVA::csv_file_writer &writer, size_t cell, double distance, const RiverRecord &record,
                   int64_t elapsedMs)
{
    using W = ORVA::csv_file_writer;
    // The columns are seconds, cell, distance, level, depth, discharge, velocity and code, which
    // is not the order of the arrays in the file. The time is already elapsed, hence the start of
    // 0. Printing through size_t makes negative seconds wrap: -1 appears as 18446744073709551615.
    // The caller must ensure that cell is below record.n.
    return writer.format(L"%Iu", static_cast<size_t>(ElapsedSeconds(elapsedMs, 0))) &&
           writer.format(W::separator_before, L"%Iu", cell) && writer.format(W::separator_before, L"%.1f", distance) &&
           writer.format(W::separator_before, L"%.3f", static_cast<double>(record.levels[cell])) &&
           writer.format(W::separator_before, L"%.3f", static_cast<double>(record.depths[cell])) &&
           writer.format(W::separator_before, L"%.3f", static_cast<double>(record.discharges[cell])) &&
           writer.format(W::separator_before, L"%.3f", static_cast<double>(record.velocities[cell])) &&
           writer.put(W::separator_before | W::newline_after, record.codes[cell] != 0 ? L"TRUE" : L"FALSE");
}

bool CExportCSVHandler::Export(CQrvsLogReader &reader, const CDataHandler &data, const ORVA::pathname &output)
{
    if (!Prepare(reader, data, output))
        return false;
    ORVA::csv_file_writer writer;
    if (!OpenCsv(writer, output))
        return false;
    const int64_t startTime = reader.DataHeader().run.startTime;
    bool ok = WriteHeader(writer);
    // Stops at the first record that fails; the rows written before it stay in the file.
    for (int64_t i = 0; ok && i < reader.RecordCount(); ++i)
        ok = ExportRecord(writer, reader, i, startTime);
    // Finish stands on the left of && so that it also runs after a failed record, and close below
    // is likewise called in either case.
    ok = Finish(writer) && ok;
    return writer.close() && ok;
}

bool CRiver::SaveRiverVerticalAll(CQrvsLogReader &reader, const CDataHandler &data, int32_t riverId,
                                  const ORVA::pathname &output) const
{
    CHandler handler(riverId);
    return handler.Export(reader, data, output);
}

// Returns the index of the stored cell nearest to a gauge. The distances must be in ascending
// order, as the binary search requires; an empty list gives 0.
size_t PickGaugeCell(const std::vector<double> &distances, double distance)
{
    // The stored distances have the opposite sign to those of the gauges and the CSV, so a gauge
    // at -60 is looked up as 60.
    const double target = -distance;
    const auto found = std::lower_bound(distances.begin(), distances.end(), target);
    if (found == distances.begin())
        return 0;
    if (found == distances.end())
        return distances.size() - 1;
    const size_t i = static_cast<size_t>(found - distances.begin());
    // Here the target lies between two cells, and a tie goes to the later one. With cells at 0,
    // 100 and 250, a target of 120 is 20 from cell 1 and 130 from cell 2, so cell 1 is taken.
    return target - distances[i - 1] < distances[i] - target ? i - 1 : i;
}

bool WaterGaugeQuery::Save(CQrvsLogReader &reader, const CDataHandler &data, const ORVA::pathname &output) const
{
    // Gauges are looked up among the river cells only; an id that exists just as a ditch is
    // reported as not found.
    const auto river = data.rivers.find(riverId);
    if (river == data.rivers.end())
        return ReportMessage(msg::riverShapeNotFound, Decimal(riverId));
    std::vector<double> distances;
    for (const auto &cell : river->second)
        distances.push_back(CellDistance(cell.data()));
    return WriteGaugeSeries(reader, output, riverId, PickGaugeCell(distances, distance), distance);
}

bool WriteGaugeSeries(CQrvsLogReader &reader, const ORVA::pathname &output, int32_t riverId, size_t cell,
                      double distance)
{
    ORVA::csv_file_writer writer;
    if (!OpenCsv(writer, output))
        return false;
    const int64_t startTime = reader.DataHeader().run.startTime;
    bool ok = WriteRiverHeader(writer);
    for (int64_t i = 0; ok && i < reader.RecordCount(); ++i)
    {
        QrvsRecordHeader header;
        RiverRecord record;
        // The cell was chosen from the shape, while each record has its own cell count, so it is
        // checked again for each record before it is used as an index.
        if (!BeginRecord(reader, i, header) || !FindRiverRecord(reader, header, riverId, record) ||
            cell >= static_cast<size_t>(record.n))
        {
            ReportMessage(msg::cellIndexOutOfRange, Decimal(riverId), Index(cell));
            ok = false;
            break;
        }
        // The distance column repeats the gauge's own distance, not that of the chosen cell: a
        // gauge at -60 served by the cell at -100 still prints -60.0.
        ok = WriteRiverRow(writer, cell, distance, record, QrvsElapsedMs(header.time, startTime));
    }
    return writer.close() && ok;
}

// damIndex is the dam's position in the list of the extension file and selects the values in both
// dam blocks; damId serves the error message only.
bool SaveDamSeries(CQrvsLogReader &reader, const ORVA::pathname &output, int32_t damId, size_t damIndex)
{
    using W = ORVA::csv_file_writer;
    ORVA::csv_file_writer writer;
    if (!OpenCsv(writer, output))
        return false;
    const int64_t startTime = reader.DataHeader().run.startTime;
    bool ok = WriteTitles(writer, msg::headerExportRiverDam1, kPvxjournalDamColumns);
    for (int64_t i = 0; ok && i < reader.RecordCount(); ++i)
    {
        QrvsRecordHeader header;
        std::vector<float> states;
        std::vector<float> flows;
        // The two blocks have separate counts, so the index must lie within both. That also covers
        // damIndex * 2 + 1, as each dam has two values.
        if (!ReadDamRecord(reader, i, header, states, flows) || damIndex >= header.riverDams ||
            damIndex >= header.riverDams2)
        {
            ReportMessage(msg::damIndexOutOfRange, Decimal(damId), Index(damIndex));
            ok = false;
            break;
        }
        const int64_t seconds = ElapsedSeconds(header.time, startTime);
        // The state values keep their sign, but the two flows are written as magnitudes: -7.25
        // becomes 7.250.
        ok = writer.format(L"%Iu", static_cast<size_t>(seconds)) &&
             writer.format(W::separator_before, L"%.3f", static_cast<double>(states[damIndex * 2])) &&
             writer.format(W::separator_before, L"%.3f", static_cast<double>(states[damIndex * 2 + 1])) &&
             writer.format(W::separator_before, L"%.3f", std::fabs(static_cast<double>(flows[damIndex * 2]))) &&
             writer.format(W::separator_before | W::newline_after, L"%.3f",
                           std::fabs(static_cast<double>(flows[damIndex * 2 + 1])));
    }
    return writer.close() && ok;
}
