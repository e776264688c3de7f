// The reader base, mesh codes, the maxima of the output cells and the side tables of an output
// case folder.
#include <pvx/input_base.h>
#include <pvx/pvxexport_messages.h>

#include <orva/format.h>
#include <orva/text_file.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
// One size that MeshCode::Set accepts, with the kind and character it is given. Rows of kind 1
// have no character and hold 0.
struct MeshCodeRow
{
    int32_t size;
    int32_t kind;
    int32_t character;
};

// The known sizes in the order ChooseMeshSize searches them.
constexpr MeshCodeRow kMeshCodes[] = {
    {1, 1, 0},      {2, 1, 0},      {4, 1, 0},      {8, 1, 0},      {16, 1, 0},     {32, 1, 0},
    {64, 1, 0},     {128, 1, 0},    {256, 1, 0},    {10, 2, '1'},   {20, 2, '2'},   {40, 2, '3'},
    {80, 2, '4'},   {25, 2, '5'},   {50, 2, '6'},   {100, 2, '7'},  {200, 3, '2'},  {400, 3, '3'},
    {800, 3, '4'},  {250, 3, '5'},  {500, 3, '6'},  {1000, 3, '7'},
};

// The first column of the station list's header row and the name of the column the breach time
// goes into.
constexpr const wchar_t *kStationHeader = L"破堤点No";
// Put into the seventh column of a header row that has only six, see LoadStations.
constexpr const wchar_t *kBreachTimeHeader = L"破堤時刻";
// The fields kept of each row; the last, index 6, is the breach time that SaveStations fills in.
constexpr size_t kStationFields = 7;

ORVA::CStringW RowNumber(const ORVA::csv_file_reader &reader)
{
    return ORVA::format_fixed_string(L"%ld", reader.linenum());
}
} // namespace

// --- Mesh codes -----------------------------------------------------------------------------

bool MeshCode::Set(int32_t meshSize)
{
    // The code is overwritten even when the size is refused: size keeps the refused number and
    // kind stays 0, which CInputLog::Validate takes as no division count chosen. Callers that must
    // keep an earlier code set a local one first.
    size = meshSize;
    kind = 0;
    character = 0;
    for (const MeshCodeRow &row : kMeshCodes)
        if (row.size == meshSize)
        {
            kind = row.kind;
            character = row.character;
            return true;
        }
    return false;
}

// The size whose cell of 1000 / size metres lies nearest to the given one. For 25 m, size 32 gives
// 31.25 and size 40 gives exactly 25, so 40 is chosen.
int32_t ChooseMeshSize(double cellSizeMetres)
{
    int32_t best = kMeshCodes[0].size;
    double bestDistance = INFINITY;
    for (const MeshCodeRow &row : kMeshCodes)
    {
        const double distance = std::fabs(1000.0 / row.size - cellSizeMetres);
        // With <= the later row wins a tie: 112.5 m is 12.5 m from both size 8 (125 m) and size 10
        // (100 m), and 10 is returned. A NaN never compares true and leaves the first row's size.
        if (distance <= bestDistance)
        {
            best = row.size;
            bestDistance = distance;
        }
    }
    return best;
}

// --- Maxima ---------------------------------------------------------------------------------

void MaxCell::Merge(const MaxCell &other)
{
    // Only a greater depth replaces the present one, and its source moves with it; on a tie this
    // cell keeps its own.
    if (other.maxDepth > maxDepth)
    {
        maxDepth = other.maxDepth;
        sourceAtMaxDepth = other.sourceAtMaxDepth;
    }
    // The speed and its two components are taken together, so they stay the vector of one cell.
    if (other.maxSpeed > maxSpeed)
    {
        maxSpeed = other.maxSpeed;
        uAtMaxSpeed = other.uAtMaxSpeed;
        vAtMaxSpeed = other.vAtMaxSpeed;
    }
    flags |= other.flags;
    // For each threshold the longer period wins: 100 to 150 replaces 10 to 40. A rise of -1 means
    // the depth was never reached. Both sides must have been through MaxGrid::Finish, since an
    // open fall of -1 would give a negative length.
    for (int k = 0; k < kThresholds; ++k)
    {
        if (other.rise[k] < 0)
            continue;
        // Periods of times read from caches: their differences are taken in 64 bits.
        if (rise[k] < 0 || int64_t(other.fall[k]) - other.rise[k] > int64_t(fall[k]) - rise[k])
        {
            rise[k] = other.rise[k];
            fall[k] = other.fall[k];
        }
    }
}

// Takes one time step into the maxima. Calls go in time order, because the rise and fall of a
// period are found from the sequence of calls.
void MaxGrid::Accumulate(int32_t t, const ValueGrid &values)
{
    // The gap to the previous call is kept for Finish, which uses it as the length of the step
    // after the last one. The difference is taken in 64 bits so that it cannot overflow.
    lastStep = int32_t(int64_t(t) - lastTime);
    lastTime = t;
    // Grids of different length are compared only over their common cells.
    const size_t n = std::min(cells.size(), values.cells.size());
    for (size_t c = 0; c < n; ++c)
    {
        MaxCell &cell = cells[c];
        const ValueCell &value = values.cells[c];
        // A negative depth is no data and touches neither the first time nor the maxima; a depth
        // of 0 does count.
        if (value.depth >= 0)
        {
            if (cell.firstTime == -1)
                cell.firstTime = t;
            // A strict comparison keeps the earliest time at which the maximum was reached.
            if (value.depth > cell.maxDepth)
            {
                cell.maxDepth = value.depth;
                cell.timeOfMaxDepth = t;
                cell.sourceAtMaxDepth = value.source;
            }
            const float speed = std::sqrt(value.u * value.u + value.v * value.v);
            if (speed > cell.maxSpeed)
            {
                cell.maxSpeed = speed;
                cell.uAtMaxSpeed = value.u;
                cell.vAtMaxSpeed = value.v;
            }
        }
        for (int k = 0; k < MaxCell::kThresholds; ++k)
        {
            // No data (-1) lies below every threshold.
            if (value.depth >= MaxCell::kThresholdDepths[k])
            {
                // The first rise is kept for good and a renewed rise reopens the period, so it
                // runs from the first rise to the last fall with the dips included. Above at 10,
                // below at 20, above at 30 and below at 50 gives 10 to 50.
                if (cell.rise[k] < 0)
                    cell.rise[k] = t;
                cell.fall[k] = -1;
            }
            else if (cell.rise[k] >= 0 && cell.fall[k] < 0)
                cell.fall[k] = t;
        }
    }
}

// Closes the periods still open after the last step, as if the water fell one step later: with
// times 0, 10 and 20 the end is 30. It must follow the last Accumulate, which would otherwise find
// those periods already closed.
void MaxGrid::Finish()
{
    const int32_t end = int32_t(int64_t(lastTime) + lastStep);
    for (MaxCell &cell : cells)
        for (int k = 0; k < MaxCell::kThresholds; ++k)
            if (cell.rise[k] >= 0 && cell.fall[k] < 0)
                cell.fall[k] = end;
}

// --- The reader base ------------------------------------------------------------------------

CInputBase::CInputBase(CConvContext &context) : CIOBase(context), timeOrigin(2015, 7, 1) {}

CInputBase::~CInputBase() = default;

// The base letters; a derived reader calls this first and appends its own, because the string is
// assigned here and not extended.
ORVA::CStringW &CInputBase::GetOptions(ORVA::CStringW &options, LongOptions &)
{
    options = L"hz";
    return options;
}

// The end of the option chain: whatever a derived reader passes on and is not z, h included, ends
// in the usage result.
int32_t CInputBase::OnOption(ORVA::CGetOptions &, int32_t option)
{
    if (option == L'z')
    {
        depthThreshold = 0;
        return result::success;
    }
    return result::usage;
}

int32_t CInputBase::Validate()
{
    return result::success;
}

int32_t CInputBase::OnArguments(ORVA::CGetOptions &)
{
    return result::success;
}

ORVA::pathname &CInputBase::GetDefaultOutputName(ORVA::pathname &name)
{
    name.clear();
    return name;
}

MeshCode CInputBase::GetMeshCode()
{
    return grid.meshCode;
}

// Rows count from the south edge and columns from the west edge; the half moves to the middle of
// the cell. With south at 35 and a step of 0.01, row 2 has its centre at 35.025.
ORVA::latlon &CInputBase::GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column)
{
    position = ORVA::latlon(grid.box.south + (row + 0.5) * grid.deltaLatitude,
                            grid.box.west + (column + 0.5) * grid.deltaLongitude);
    return position;
}

// The corner at the cell's south and west edges. The row or column one past the last gives the far
// edge of the grid.
ORVA::latlon &CInputBase::GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column)
{
    position = ORVA::latlon(grid.box.south + row * grid.deltaLatitude, grid.box.west + column * grid.deltaLongitude);
    return position;
}

int32_t CInputBase::Open(bool, bool)
{
    return result::success;
}

bool CInputBase::WantsInterpolationExport()
{
    return false;
}

// --- Side tables ----------------------------------------------------------------------------

bool CInputBase::LoadStations()
{
    const ORVA::pathname path = outputFolder + L"KENSAKU\\WL_STATION.CSV";
    ORVA::csv_file_reader reader;
    if (!reader.open(ORVA::text_encoding::ansi, path, false, -1))
    {
        PvxLogMessage(ORVA::syslog_warning, msg::openFileFailed, path.c_str());
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves an earlier list in place.
    stations.clear();
    std::vector<ORVA::CStringW> fields;
    for (bool firstRow = true; reader.get_fields(fields); firstRow = false)
    {
        // Six fields are the least a row needs, as the breach time may be absent. A shorter row is
        // reported and left out, and reading goes on.
        if (fields.size() < 6)
        {
            PvxLogMessage(ORVA::syslog_warning, msg::invalidFileFormat, path.c_str(), RowNumber(reader).GetString());
            continue;
        }
        StationRow row;
        // Fields beyond the seventh are dropped, and a missing seventh stays empty.
        for (size_t k = 0; k < kStationFields && k < fields.size(); ++k)
            row.fields[k] = fields[k];
        // A list without the breach time column gets its heading here, so that SaveStations writes
        // a heading above the times.
        if (firstRow && fields.size() == 6 && fields[0] == kStationHeader)
            row.fields[6] = kBreachTimeHeader;
        stations.push_back(std::move(row));
    }
    reader.close();
    if (m_context.Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    return true;
}

// Enters the time origin as the breach time of the first station whose first field matches the
// name without regard to case, then rewrites the whole list.
bool CInputBase::SaveStations(const wchar_t *name)
{
    StationRow *station = nullptr;
    for (StationRow &row : stations)
        if (row.fields[0].CompareNoCase(name) == 0)
        {
            station = &row;
            break;
        }
    if (station == nullptr)
    {
        // An empty list brings no warning, since then no name could be found.
        if (!stations.empty())
            PvxLogMessage(ORVA::syslog_warning, msg::undefinedEntry, name);
        return false;
    }
    // Local time as two digits each of year, month, day, hour and minute: 1 July 2015, 09:05
    // becomes 1507010905.
    const ORVA::dt local = timeOrigin.localtime();
    station->fields[6] = ORVA::format_fixed_string(L"%02d%02d%02d%02d%02d", local.year % 100, local.month, local.day,
                                                   local.hour, local.minute);

    // The list is written beside itself and then put in its place, so a failed write leaves the
    // old list whole.
    const ORVA::pathname path = outputFolder + L"KENSAKU\\WL_STATION.CSV";
    const ORVA::pathname temporary = path + L".tmp";
    ORVA::csv_file_writer writer;
    bool written = writer.open(ORVA::text_encoding::ansi, temporary, false, -1);
    for (size_t r = 0; written && r < stations.size(); ++r)
    {
        for (size_t k = 0; written && k + 1 < kStationFields; ++k)
            written = writer.put(ORVA::csv_file_writer::separator_after, stations[r].fields[k].GetString());
        written = written && writer.put(ORVA::csv_file_writer::newline_after, stations[r].fields[6].GetString());
    }
    // close stands first so that it runs even after a failed write; the file has to be closed
    // before it is renamed or deleted, and a failing close counts as a failed write.
    written = writer.close() && written;
    if (!written || !temporary.rename_file(path, true))
    {
        temporary.delete_file();
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, path.c_str());
        return false;
    }
    if (m_context.Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileSaved, path.c_str());
    return true;
}

// Adds the rows to the map under their first two fields; a later row with the same pair replaces
// the earlier value.
bool CInputBase::LoadMetadata()
{
    const ORVA::pathname path = outputFolder + L"METADATA.CSV";
    ORVA::csv_file_reader reader;
    if (!reader.open(ORVA::text_encoding::ansi, path, false, -1))
    {
        PvxLogMessage(ORVA::syslog_warning, msg::openFileFailed, path.c_str());
        return false;
    }
    std::vector<ORVA::CStringW> fields;
    while (reader.get_fields(fields))
    {
        if (fields.size() == 3)
        {
            metadata[{fields[0], fields[1]}] = fields[2];
            continue;
        }
        PvxLogMessage(ORVA::syslog_warning, msg::invalidFileFormat, path.c_str(), RowNumber(reader).GetString());
        // Rows with fewer than three fields have no value to keep. Longer ones have been reported
        // too but are still used.
        if (fields.size() < 4)
            continue;
        // A value holding the separator was split; it is joined again.
        ORVA::CStringW value = fields[2];
        // The fields a, b, 1, 2 become the value "1,2" under the pair a, b.
        for (size_t k = 3; k < fields.size(); ++k)
        {
            value += L",";
            value += fields[k];
        }
        metadata[{fields[0], fields[1]}] = value;
    }
    reader.close();
    if (m_context.Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    return true;
}

std::optional<ORVA::CStringW> CInputBase::GetMetadata(const wchar_t *key, const wchar_t *subKey) const
{
    const auto found = metadata.find({ORVA::CStringW(key), ORVA::CStringW(subKey)});
    if (found != metadata.end())
        return found->second;
    // Only a filled map makes a missing entry worth a warning; after a failed load each lookup
    // would repeat what LoadMetadata has already reported.
    if (!metadata.empty())
    {
        ORVA::CStringW text(key);
        text += L", ";
        text += subKey;
        PvxLogMessage(ORVA::syslog_warning, msg::undefinedEntry, text.GetString());
    }
    return std::nullopt;
}
