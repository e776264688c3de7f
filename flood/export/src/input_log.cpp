// The simulation-log reader: options, the grid and ground of the log, the flood event and the
// records of each output time.
#include <pvx/export_base.h>
#include <pvx/input_log.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>

#include "log_event.h"

#include <orva/format.h>
#include <orva/geodata/world.h>
#include <orva/text_scan.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
// The first cell of the tile in cell order whose depth is above 0; -1 when none.
int FirstWetCell(const uint8_t *tile)
{
    // The depths are consecutive 4-byte floats. A NaN is not above 0 and counts as dry.
    for (size_t k = 0; k < kTileCells; ++k)
        if (pvx_bytes::GetF32(tile + kTileDepthOffset + 4 * k) > 0)
            return static_cast<int>(k);
    return -1;
}

// A value snapped to the centre of its lattice cell of the given step.
double CellCentre(double value, double step)
{
    // The lattice is counted from zero: 35.017 with a step of 0.01 leaves a remainder of 0.007,
    // which gives 35.01 and then the centre 35.015.
    return value - std::fmod(value, step) + step / 2;
}
} // namespace

CInputLog::CInputLog(CConvContext &context) : CInputBase(context)
{
}

CInputLog::~CInputLog()
{
    m_log.Close();
}

ORVA::CStringW &CInputLog::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    // The base goes first because it assigns the string. Here d, s and x take an argument, while
    // b, G and B stand alone.
    CInputBase::GetOptions(options, longOptions);
    options += L"d:s:bx:GB";
    longOptions.push_back(ORVA::CGetOptions::Option{L"guideline", 1, nullptr, kGuidelineOption});
    return options;
}

int32_t CInputLog::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    const wchar_t *argument = parser.GetArgument();
    // text is never null and serves the messages and comparisons; argument stays null when none
    // was given, which the number checks rely on.
    const wchar_t *text = argument != nullptr ? argument : L"";
    switch (option)
    {
    case L'd':
    {
        int32_t divisions = 0;
        const bool number = argument != nullptr && ORVA::parse_number(argument, divisions);
        // A count of 0 selects the calculation's own cells, and only with a writer that accepts
        // this. The writer must therefore be set before the options are parsed, or 0 is refused.
        if (number && divisions == 0 && writer != nullptr && writer->AcceptsZeroDivision())
        {
            grid.native = true;
            return result::success;
        }
        // The code is tried on a local copy, so a refused count leaves the grid's code as it was.
        // A later valid d option overrides an earlier one, native or not.
        MeshCode code;
        if (number && divisions != 0 && code.Set(divisions))
        {
            grid.native = false;
            grid.meshCode = code;
            return result::success;
        }
        PvxLogMessage(ORVA::syslog_error, msg::invalidDivCount, text);
        return result::usage;
    }
    case L's':
        m_dataSetPath = text;
        // A data set may be a web address or a file path, and each needs its own kind of slash.
        if (ORVA::pathname::compare(text, L"http", 4) == 0)
            m_dataSetPath.backsl_to_slash();
        else
            m_dataSetPath.slash_to_backsl();
        return result::success;
    case L'b':
        m_eventMode = breachesOnly;
        return result::success;
    case L'x':
    {
        // The start value -1 makes a missing argument fail like a negative number.
        int32_t index = -1;
        if (argument != nullptr && ORVA::parse_number(argument, index) && index >= 0)
        {
            m_breachIndex = index;
            return result::success;
        }
        PvxLogMessage(ORVA::syslog_error, msg::invalidBreachIndex, text);
        return result::usage;
    }
    case L'G':
        m_guideline = fast;
        return result::success;
    case L'B':
        m_interpolate = true;
        return result::success;
    case kGuidelineOption:
        // The names are compared exactly, case included. G is the short form of fast, and the last
        // of these options given wins.
        if (std::wcscmp(text, L"fast") == 0)
            m_guideline = fast;
        else if (std::wcscmp(text, L"precise") == 0)
            m_guideline = precise;
        else
        {
            PvxLogMessage(ORVA::syslog_error, msg::invalidGuideline, text);
            return result::usage;
        }
        return result::success;
    default:
        return CInputBase::OnOption(parser, option);
    }
}

int32_t CInputLog::OnArguments(ORVA::CGetOptions &parser)
{
    return TakeInputArgument(parser, m_logPath);
}

int32_t CInputLog::Validate()
{
    m_logPath.slash_to_backsl();
    if (m_dataSetPath.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noDataSetPath);
        return result::usage;
    }
    // A kind of 0 means that no count was accepted. Native cells need no mesh code and pass
    // without one.
    if (!grid.native && grid.meshCode.kind == 0)
    {
        PvxLogMessage(ORVA::syslog_error, msg::noDivCount);
        return result::usage;
    }
    return result::success;
}

ORVA::pathname &CInputLog::GetDefaultOutputName(ORVA::pathname &name)
{
    name = m_logPath.filename();
    return name;
}

// Turns cell coordinates of the calculation plane into latitude and longitude. Whole numbers are
// cell corners, and halves added to both give the centre.
ORVA::latlon CInputLog::PlanePosition(double column, double row) const
{
    return m_projection->ToLatLon(Projection::PlanePoint{column * m_cellSize.x, row * m_cellSize.y});
}

ORVA::latlon &CInputLog::GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column)
{
    if (!grid.native)
        return CInputBase::GetCellCenter(position, row, column);
    // Native rows and columns count from the first cell of the extents: with firstColumn 120,
    // column 3 has its centre at 123.5. The sum is made in doubles so that it cannot overflow
    // int32.
    position = PlanePosition(double(m_extents.firstColumn) + column + 0.5, double(m_extents.firstRow) + row + 0.5);
    return position;
}

ORVA::latlon &CInputLog::GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column)
{
    if (!grid.native)
        return CInputBase::GetCellCorner(position, row, column);
    position = PlanePosition(double(m_extents.firstColumn) + column, double(m_extents.firstRow) + row);
    return position;
}

// Opens the log and finds the event, in this order, because placing a wet cell in FindEvent needs
// the projection and grid steps.
int32_t CInputLog::Open(bool withSideTables, bool timesInSeconds)
{
    // Set before FindEvent, which hands it to SelectTimes; ReadRange later picks its time unit by
    // it.
    m_timesInSeconds = timesInSeconds;
    if (const int32_t code = PrepareLog())
        return code;
    if (const int32_t code = FindEvent())
        return code;
    if (withSideTables)
    {
        // The side tables are optional: a failed load has logged its warning and does not stop the
        // export.
        static_cast<void>(LoadMetadata());
        static_cast<void>(LoadStations());
    }
    return result::success;
}

// Each grid step builds on the ones before it, and the first code other than 0 ends the
// preparation.
int32_t CInputLog::PrepareLog()
{
    CLogGrid logGrid(Context(), m_log, m_extents, m_projection, m_cellSize, grid, nativeCellSize, planeExtents);
    if (const int32_t code = logGrid.OpenLog(m_logPath))
        return code;
    if (const int32_t code = logGrid.ChooseGrid())
        return code;
    if (const int32_t code = logGrid.ScanExtents())
        return code;
    if (const int32_t code = logGrid.ComputeBox())
        return code;

    // The world and its data set serve the ground sampling alone and go right after it.
    std::unique_ptr<ORVA::world> world;
    // Declared after the world so that an early return also releases the data sets first and the
    // world last.
    ORVA::intrusive_ptr<ORVA::dataset_manager_interface> datasets;
    if (const int32_t code = LoadElevationDataSet(Context(), m_dataSetPath, world, datasets))
        return code;
    // The code is held back until the data sets and the world are released, so a failed sampling
    // frees them as well.
    const int32_t code = logGrid.SampleGround(*datasets, groundGrid, nullptr, m_interpolate);
    datasets = nullptr;
    world.reset();
    return code;
}

// Looks for the event in one record, whose header has just been read. The tiles, river parts and
// breaches are passed in file order, so each part must be read or skipped in full before the next.
// A chosen breach takes precedence over a wet tile of the same record.
int32_t CInputLog::ExamineRecord(const QrvsRecordHeader &header, const std::vector<BreachDefinition> &definitions,
                                 bool &found)
{
    found = false;
    if (m_eventMode == breachesOnly)
    {
        // The byte count is formed in 64 bits, as the block count times the tile size can exceed
        // 32.
        if (!SkipLogData(m_log, uint64_t{header.blocks} * kTileRecordBytes))
            return ReadLogFailed();
    }
    else
    {
        // One tile at a time through a fixed buffer: a hostile count ends at the first short read.
        auto tile = std::make_unique<uint8_t[]>(kTileRecordBytes);
        for (uint32_t n = 0; n < header.blocks; ++n)
        {
            if (!m_log.ReadData(tile.get(), kTileRecordBytes))
                return ReadLogFailed();
            const int k = FirstWetCell(tile.get());
            if (k < 0)
                continue;
            const int32_t column = pvx_bytes::GetI32(tile.get());
            const int32_t row = pvx_bytes::GetI32(tile.get() + 4);
            // A tile is 30 cells wide and k runs along its rows: k = 65 is column 5 and row 2 of
            // the tile, so its centre lies 5.5 and 2.5 cells from the tile's origin.
            ORVA::latlon position = PlanePosition(double(column) + k % 30 + 0.5, double(row) + k / 30 + 0.5);
            // On a latitude and longitude grid the event is moved to the centre of the output cell
            // that holds it.
            if (!grid.native)
                position = ORVA::latlon(CellCentre(position.latitude, grid.deltaLatitude),
                                        CellCentre(position.longitude, grid.deltaLongitude));
            eventPosition = position;
            const EventCaptions captions = PlaneFloodCaptions();
            seriesTitle = captions.seriesTitle;
            eventCode = captions.eventCode;
            eventTitle = captions.eventTitle;
            found = true;
            // One wet tile is enough, but the rest must be passed to reach the river parts: with
            // 10 blocks and the hit at n = 3, 6 remain.
            if (!SkipLogData(m_log, uint64_t{header.blocks - n - 1} * kTileRecordBytes))
                return ReadLogFailed();
            break;
        }
    }
    // Without breaches the answer of the tiles stands, found or not.
    if (header.breaches == 0)
        return result::success;
    if (const int32_t code = SkipRiverParts(m_log, header))
        return code;
    int64_t chosen = -1;
    if (const int32_t code = ChooseBreach(m_log, header, m_breachIndex, chosen))
        return code;
    // No breach was chosen, so found keeps what the tiles gave.
    if (chosen < 0)
        return result::success;
    // The number is checked against the definitions before it is used as an index; one without a
    // definition ends the export with an error.
    if (static_cast<uint64_t>(chosen) >= definitions.size())
    {
        const ORVA::CStringW number = ORVA::format_fixed_string(L"%I64u", static_cast<uint64_t>(chosen));
        PvxLogMessage(ORVA::syslog_error, msg::breachDefNotFound, number.GetString());
        return result::breachNotFound;
    }
    const BreachDefinition &breach = definitions[static_cast<size_t>(chosen)];
    // Position and captions set from a wet tile are replaced here.
    eventPosition = breach.position;
    const EventCaptions captions = BreachCaptions(breach.distance, breach.bank);
    seriesTitle = captions.seriesTitle;
    eventCode = captions.eventCode;
    eventTitle = captions.eventTitle;
    found = true;
    return result::success;
}

// Walks the records from the first until one holds the event, then selects the output times from
// there.
int32_t CInputLog::FindEvent()
{
    std::vector<BreachDefinition> definitions;
    if (const int32_t code = ReadBreachDefinitions(m_log, definitions))
        return code;
    // The time origin is the time of the last record without the event, or the start of the run
    // when record 0 already has it. An event in record 5 is thus timed from record 4.
    int64_t reference = m_log.DataHeader().run.startTime;
    for (int64_t n = 0; n < m_log.RecordCount(); ++n)
    {
        if (const int32_t code = Context().AbortCode())
            return code;
        QrvsRecordHeader header;
        if (!m_log.SeekRecord(n) || !m_log.ReadRecordHeader(header))
            return ReadLogFailed();
        bool found = false;
        if (const int32_t code = ExamineRecord(header, definitions, found))
            return code;
        if (!found)
        {
            reference = header.time;
            continue;
        }
        const int32_t code =
            SelectTimes(Context(), m_log, n, reference, outputTimes, m_recordIndices, m_timesInSeconds, m_guideline);
        timeOrigin = ORVA::systime(reference);
        // Kept for ReadFirst, which in precise mode starts one record before it.
        m_eventRecord = static_cast<int32_t>(n);
        return code;
    }
    PvxLogMessage(ORVA::syslog_error, msg::logFileHasNoTargets);
    return result::noFloodEvent;
}

// Samples the records first to last, both included, into values and takes each into the maxima. A
// range with last below first reads nothing and succeeds.
int32_t CInputLog::ReadRange(int64_t first, int64_t last, ValueGrid &values, MaxGrid &maxima, bool atTimeZero)
{
    // The tiles of one record: about 16 kB each, so the set lives on the heap.
    auto tiles = std::make_unique<CTileSet>(depthThreshold);
    // Milliseconds in one unit of output time, a second or a minute.
    const int64_t unit = m_timesInSeconds ? 1000 : 60000;
    for (int64_t r = first; r <= last; ++r)
    {
        QrvsRecordHeader header;
        if (const int32_t code = tiles->Load(m_log, r, header))
            return code;
        if (const int32_t code = Context().AbortCode())
            return code;
        // Sample has to come before Accumulate, which reads the values just sampled.
        tiles->Sample(groundGrid, values, maxima);
        // Part units are cut off: 90500 ms are 90 seconds or 1 minute.
        const int32_t t =
            atTimeZero ? 0 : static_cast<int32_t>(QrvsElapsedMs(header.time, timeOrigin.value()) / unit);
        maxima.Accumulate(t, values);
        ++m_recordsRead;
    }
    return result::success;
}

// Reads the state before the first output time. With the event in record 8 and the first output at
// record 12, precise reads 7 to 11 at their own times, while fast reads record 11 alone and counts
// it as time 0.
int32_t CInputLog::ReadFirst(ValueGrid &values, MaxGrid &maxima)
{
    if (m_recordIndices.empty())
        return result::success;
    const int64_t f = m_recordIndices.front();
    if (m_guideline == precise)
        return ReadRange(std::max<int64_t>(m_eventRecord - 1, 0), f - 1, values, maxima, false);
    // When the first output is record 0 the range becomes 0 to -1, and nothing is read.
    return ReadRange(std::max<int64_t>(f - 1, 0), f - 1, values, maxima, true);
}

// Reads the record of one output time. An index outside the list is no error and leaves values and
// maxima untouched.
int32_t CInputLog::ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima)
{
    if (index < 0 || static_cast<size_t>(index) >= m_recordIndices.size())
        return result::success;
    const int64_t r = m_recordIndices[static_cast<size_t>(index)];
    // Precise also takes in the records since the previous output, so a peak between two outputs
    // reaches the maxima: after record 12, the output at 15 reads 13 to 15. The min keeps record r
    // in the range even when both outputs share it. Index 0 needs no such range, as ReadFirst has
    // covered the records before it.
    if (m_guideline == precise && index > 0)
        return ReadRange(std::min<int64_t>(int64_t{m_recordIndices[static_cast<size_t>(index) - 1]} + 1, r), r,
                         values, maxima, false);
    return ReadRange(r, r, values, maxima, false);
}

// To be called once after the last ReadStep, as it closes the threshold periods still open.
int32_t CInputLog::ReadFinal(MaxGrid &maxima)
{
    maxima.Finish();
    return result::success;
}
