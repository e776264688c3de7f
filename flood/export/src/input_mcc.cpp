// The MCC folder reader: the grid of "location.ini", the cells of "domain.dat", the event of
// "bp.ini", the time files, the maxima and the danger-zone grid.
#include <pvx/angle_units.h>
#include <pvx/export_base.h>
#include <pvx/export_mcc.h>
#include <pvx/input_mcc.h>
#include <pvx/pvxexport_messages.h>

#include <orva/find_file.h>
#include <orva/format.h>
#include <orva/profile.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
using pvx_angles::kRadiansPerDegree;
// One arc second in radians; ReadLocation multiplies it by the arc seconds of a cell to get the
// grid steps.
constexpr double kArcSecond = kRadiansPerDegree / 3600;
// The line lengths tested below are multiples of this width: 40 and 50 characters in "domain.dat",
// 60 in a time file, 110 and 130 in "maxvalue_2D.dat".
constexpr int kFieldWidth = 10;

// The cell sizes of the folder and the mesh sizes they stand for.
constexpr std::pair<double, int32_t> kCellSizes[] = {{50, 20}, {25, 40}, {10, 100}, {5, 200}};

// Blank and unreadable are kept apart because a blank field has a meaning of its own in several
// columns, while an unreadable one refuses the whole file.
enum class Field
{
    blank,
    value,
    invalid,
};

// The field-th fixed column of the line (counted from 0), parsed as T: blank when it holds only
// blanks.
template <class T> Field ParseField(const ORVA::CStringW &line, int field, T &value)
{
    // Field 2 covers characters 20 to 29. A field beyond the end of a short line comes out empty
    // and so counts as blank, which the optional trailing columns rely on.
    const ORVA::CStringW text = line.Mid(field * kFieldWidth, kFieldWidth);
    if (*ORVA::skip_white(text.GetString()) == 0)
        return Field::blank;
    return ORVA::parse_number(text.GetString(), value) ? Field::value : Field::invalid;
}

// A float field with its blank value; a parsed 0 is stored as +0. False when unreadable.
bool FloatField(const ORVA::CStringW &line, int field, float blank, float &value)
{
    // A blank field leaves value untouched here, so the substitute is set just below. Negative
    // zero also compares equal to 0, which is how -0.000 loses its sign.
    const Field kind = ParseField(line, field, value);
    if (kind == Field::blank)
        value = blank;
    else if (value == 0)
        value = 0;
    // A blank field counts as success; a caller that must have a number uses ParseField and tests
    // for Field::value instead.
    return kind != Field::invalid;
}

ORVA::CStringW Number(int64_t value)
{
    return ORVA::format_fixed_string(L"%I64d", value);
}

// Logs the file and line, then hands back the code, so that a reader can refuse a file in a single
// return statement. The helpers below work the same way.
int32_t InvalidFormat(const ORVA::pathname &path, int64_t line)
{
    PvxLogMessage(ORVA::syslog_error, msg::invalidFileFormat, path.c_str(),
                  ORVA::format_fixed_string(L"%ld", long(line)).GetString());
    return mcc_result::invalidContent;
}

// Keys 44 and 45: the file, the line number and the mesh id.
int32_t MeshIdRefused(uint32_t key, const ORVA::pathname &path, int64_t line, int32_t id)
{
    PvxLogMessage(ORVA::syslog_error, key, path.c_str(), Number(line).GetString(),
                  ORVA::format_fixed_string(L"%d", id).GetString());
    return mcc_result::invalidContent;
}

int32_t OpenFailed(uint32_t key, const ORVA::pathname &path)
{
    PvxLogMessage(ORVA::syslog_error, key, path.c_str());
    return mcc_result::openFile;
}

// Serves both "location.ini" and "bp.ini", so a bad event file is also reported with the
// invalidLocation code. The message carries the key, not the file.
int32_t InvalidParameter(const wchar_t *key)
{
    PvxLogMessage(ORVA::syslog_error, msg::invalidParameter, key);
    return mcc_result::invalidLocation;
}

// A grid larger than this must be vouched for by its cells in "domain.dat": at least one line (41
// bytes with its line end) for every kCellsPerDomainLine cells. The writer lists the cells with
// ground (with "-r" the flooded ones), which leaves a real folder far within that.
constexpr int64_t kCellsWithoutEvidence = int64_t(1) << 20;
constexpr int64_t kCellsPerDomainLine = 64;
constexpr int64_t kShortestDomainLine = 41;

// A depth of the folder is written with three decimals: it stands for a depth up to half a digit
// above it. A cell is dry only when every depth it may stand for is not above the threshold, so
// 0.005 (written from up to 0.0055) stays wet above the usual 0.005 m; 0 is dry under any.
constexpr float kHalfDigit = 0.0005f;

bool DryDepth(float depth, float threshold)
{
    // A negative depth means no data and is not dry. With a threshold of 0.005, a depth of 0.004
    // gives 0.0045 and is dry, while 0.005 gives 0.0055 and is wet. The separate test for 0 keeps
    // a zero depth dry even when the threshold is below half a digit.
    return depth >= 0 && (depth == 0 || depth + kHalfDigit <= threshold);
}

// A fall time of "maxvalue_2D.dat": the writer puts 0.0 for a depth that never fell below the
// threshold, and a real fall time is never 0 (the depth must first rise above it after the start).
float FallTimeRead(float minutes)
{
    // The -1 of a blank field passes through unchanged, so both cases end as "no time".
    return minutes == 0 ? -1.0f : minutes;
}

// Rounds to the nearest integer, halves up.
int32_t RoundTime(double value)
{
    // 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor(value + 0.5);
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined. NaN fails both comparisons and also gives -1.
    return rounded >= -2147483648.0 && rounded <= 2147483647.0 ? int32_t(rounded) : -1;
}

// Whether the name is a decimal number followed by "min.dat" in any letter case; the number.
bool TimeFileName(const wchar_t *name, int32_t &minutes)
{
    // Counts the leading digits by hand, so a sign or a space in front of the number disqualifies
    // the name.
    size_t digits = 0;
    while (name[digits] >= L'0' && name[digits] <= L'9')
        ++digits;
    // The rest of the name must match in full: "30min.dat" is accepted, while "min.dat" and
    // "30min.dat.bak" are not.
    if (digits == 0 || ORVA::pathname::compare(name + digits, L"min.dat") != 0)
        return false;
    return ORVA::parse_number(ORVA::CStringW(name, int(digits)).GetString(), minutes);
}
} // namespace

// Takes the mesh size, the second number of each kCellSizes pair, not the cell size: 100 is held,
// 50 is not.
bool MccHoldsMeshSize(int32_t meshSize)
{
    return std::any_of(std::begin(kCellSizes), std::end(kCellSizes),
                       [meshSize](const auto &entry) { return entry.second == meshSize; });
}

// --- The ASCII grid header -------------------------------------------------------------------

bool CAscMeshInfo::SetKeyword(const wchar_t *keyword, const wchar_t *value)
{
    // At most one of the two pointers is set by the chain below, and it selects both the member to
    // fill and the way the value is parsed. The comparisons are exact, so the caller must pass the
    // keyword in upper case.
    int32_t *integer = nullptr;
    double *real = nullptr;
    if (std::wcscmp(keyword, L"NCOLS") == 0)
        integer = &columns;
    else if (std::wcscmp(keyword, L"NROWS") == 0)
        integer = &rows;
    else if (std::wcscmp(keyword, L"XLLCORNER") == 0)
        real = &xllCorner;
    else if (std::wcscmp(keyword, L"YLLCORNER") == 0)
        real = &yllCorner;
    else if (std::wcscmp(keyword, L"XLLCENTER") == 0)
        real = &xllCenter;
    else if (std::wcscmp(keyword, L"YLLCENTER") == 0)
        real = &yllCenter;
    else if (std::wcscmp(keyword, L"CELLSIZE") == 0)
        real = &cellSize;
    else if (std::wcscmp(keyword, L"NODATA_VALUE") == 0)
        real = &noData;
    else if (acceptsDxDy && std::wcscmp(keyword, L"DX") == 0)
        real = &dx;
    else if (acceptsDxDy && std::wcscmp(keyword, L"DY") == 0)
        real = &dy;
    else if (std::wcscmp(keyword, L"BYTEORDER") == 0)
        return true;
    else
    {
        // An unknown keyword is an error, not something to skip. DX and DY also end here unless
        // acceptsDxDy is set. BYTEORDER is accepted above without looking at its value.
        Report(PvxFormatMessage(msg::unknownKeyword, keyword));
        return false;
    }
    bool parsed = false;
    // Zero is refused because ReadDangerZones takes 0 columns or rows to mean that the keyword was
    // absent.
    if (integer != nullptr)
        parsed = ORVA::parse_number(value, *integer) && *integer != 0;
    else
        parsed = ORVA::parse_number(value, *real);
    if (!parsed)
        Report(PvxFormatMessage(msg::invalidKeywordValue, keyword, value));
    return parsed;
}

// DX and DY are accepted because a danger-zone grid may give its cell steps in degrees in place of
// CELLSIZE. The file name is kept for the prefix that Report puts before each message.
CDZoneAscMeshInfo::CDZoneAscMeshInfo(const wchar_t *file)
{
    acceptsDxDy = true;
    geographicCorner = false;
    fileName = file;
}

void CDZoneAscMeshInfo::Report(const ORVA::CStringW &text)
{
    PvxSysLog(ORVA::syslog_error, L"%s: %s\n", fileName.GetString(), text.GetString());
}

// --- Options and arguments -------------------------------------------------------------------

CInputMCC::CInputMCC(CConvContext &context) : CInputBase(context) {}

CInputMCC::~CInputMCC() = default;

ORVA::CStringW &CInputMCC::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    // The base class fills the option string first and the letter of this reader is appended to
    // it. The colon marks an option that takes an argument, in the getopt manner.
    CInputBase::GetOptions(options, longOptions);
    options += L"L:";
    return options;
}

int32_t CInputMCC::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    if (option == L'L')
    {
        // A missing argument is stored as an empty folder, which Validate then refuses.
        m_locationFolder = parser.GetArgument() != nullptr ? parser.GetArgument() : L"";
        return result::success;
    }
    return CInputBase::OnOption(parser, option);
}

int32_t CInputMCC::OnArguments(ORVA::CGetOptions &parser)
{
    // GetIndex marks the first argument left after the options; exactly one may remain, the input
    // folder.
    const int32_t rest = parser.GetArgumentCount() - parser.GetIndex();
    if (rest < 1)
    {
        PvxLogMessage(ORVA::syslog_error, msg::noInputFolder);
        return result::usage;
    }
    if (rest > 1)
    {
        PvxLogMessage(ORVA::syslog_error, msg::tooManyParameters);
        return result::usage;
    }
    m_folder = parser.WholeArguments()[parser.GetIndex()];
    return result::success;
}

// Must run before Open: the readers build their paths by appending a bare file name to these two
// folders, so both need their closing separator.
int32_t CInputMCC::Validate()
{
    m_folder.append_sepchar(L'/');
    m_folder.slash_to_backsl();
    // Tested before the separator is added, so that the folder is judged as it was given.
    if (m_locationFolder.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noLocationFolder);
        return result::usage;
    }
    m_locationFolder.append_sepchar(L'\\');
    return result::success;
}

// --- Open ------------------------------------------------------------------------------------

int32_t CInputMCC::Open(bool withSideTables, bool timesInSeconds)
{
    // The times of the folder are in minutes; the factor 60 turns them into seconds. It is set
    // first because ListTimeFiles already converts through Time.
    m_timeScale = timesInSeconds ? 60 : 1;
    // The order matters: ReadLocation sets the row and column counts that ReadDomain sizes its
    // grid by, and ReadDomain builds the id table that ReadStep and ReadFinal look cells up in. A
    // nonzero code ends the opening at once.
    if (const int32_t code = ReadLocation())
        return code;
    if (const int32_t code = ReadDomain())
        return code;
    // Without a writer the folder is treated as the product of a single breach, so "bp.ini" is
    // then required.
    const int32_t kind = writer != nullptr ? writer->ProductKind() : product_kind::perBreach;
    if (kind == product_kind::perBreach)
        if (const int32_t code = ReadBreachPoint())
            return code;
    if ((kind & product_kind::timeDimension) != 0)
        if (const int32_t code = ListTimeFiles())
            return code;
    if (withSideTables)
    {
        // The side tables are optional: a failure to load the metadata or the stations is dropped
        // on purpose and Open still succeeds.
        static_cast<void>(LoadMetadata());
        if (kind == product_kind::perBreach)
            static_cast<void>(LoadStations());
    }
    return result::success;
}

int32_t CInputMCC::ReadLocation()
{
    const ORVA::pathname path = m_locationFolder + L"location.ini";
    if (!path.exists())
    {
        PvxLogMessage(ORVA::syslog_error, msg::fileDoesNotExist, path.c_str());
        return mcc_result::invalidLocation;
    }
    static constexpr const wchar_t *kSection = L"Location";
    // The defaults are chosen to fail the checks below, so a missing key is reported like a wrong
    // one: a corner of 0 is out of range, and -1 is neither a valid count nor a listed cell size.
    m_xllCorner = ORVA::GetLocalProfileDouble(path.c_str(), kSection, L"XLLCORNER", 0);
    m_yllCorner = ORVA::GetLocalProfileDouble(path.c_str(), kSection, L"YLLCORNER", 0);
    const auto columns = int32_t(ORVA::GetLocalProfileInt(path.c_str(), kSection, L"NCOLS", -1));
    const auto rows = int32_t(ORVA::GetLocalProfileInt(path.c_str(), kSection, L"NROWS", -1));
    const double cellSize = ORVA::GetLocalProfileDouble(path.c_str(), kSection, L"CELLSIZE", -1);

    if (columns <= 0)
        return InvalidParameter(L"NCOLS");
    if (rows <= 0)
        return InvalidParameter(L"NROWS");
    // Stays 0 when no listed size matches. The exact comparison works because the sizes are small
    // whole numbers, which a double holds exactly.
    int32_t meshSize = 0;
    for (const auto &[size, mesh] : kCellSizes)
        if (cellSize == size)
            meshSize = mesh;
    if (meshSize == 0)
        return InvalidParameter(L"CELLSIZE");
    grid.native = false;
    grid.meshCode.Set(meshSize);
    // A cell is 30/meshSize arc seconds high and 45/meshSize wide. For a cell size of 10 the mesh
    // size is 100, giving 0.3 by 0.45 arc seconds, stored in radians.
    grid.deltaLatitude = 30.0 / meshSize * kArcSecond;
    grid.deltaLongitude = 45.0 / meshSize * kArcSecond;
    const double width = columns * grid.deltaLongitude;
    const double height = rows * grid.deltaLatitude;
    // The corner is in degrees, the width in radians. The conditions are written negated so that
    // NaN, which fails every ordered comparison, is refused as well.
    if (!(m_xllCorner >= 100) || !(width < 180 * kRadiansPerDegree))
        return InvalidParameter(L"XLLCORNER");
    if (!(m_yllCorner > 0) || !(height < 90 * kRadiansPerDegree))
        return InvalidParameter(L"YLLCORNER");
    // The grid is sized from outside input: it is held to the output limit first.
    if (rows > kMaxOutputCells || columns > kMaxOutputCells)
    {
        PvxLogMessage(ORVA::syslog_error, msg::outputRangeTooLarge);
        return result::outputRangeTooLarge;
    }
    // The box is in radians, while m_xllCorner and m_yllCorner stay in degrees as read, because
    // ReadDangerZones compares them with the header of its own grid.
    grid.box.south = m_yllCorner * kRadiansPerDegree;
    grid.box.west = m_xllCorner * kRadiansPerDegree;
    grid.box.north = grid.box.south + height;
    grid.box.east = grid.box.west + width;
    // The counts are stored once all checks have passed, and the old ground grid is dropped;
    // ReadDomain sizes the new one.
    m_rows = rows;
    m_columns = columns;
    groundGrid = GroundGrid{};
    return result::success;
}

int32_t CInputMCC::ReadDomain()
{
    const ORVA::pathname path = m_folder + L"domain.dat";
    const int32_t rows = m_rows;
    const int32_t columns = m_columns;
    ORVA::text_file_reader in;
    if (!in.open(ORVA::text_encoding::ansi, path, false, -1))
        return OpenFailed(msg::openLogFailed, path);
    // The grid of "location.ini" is sized only when the cells of the domain vouch for it: a few
    // bytes claiming 8000 x 8000 cells would otherwise take gigabytes before any line is read.
    const int64_t cells = int64_t(rows) * columns;
    // An upper bound on the lines the file can hold, taken from its size alone. For 8000 x 8000
    // cells the test below asks for 64,000,000 / 64 = 1,000,000 lines, so a file under 41,000,000
    // bytes is refused. Grids of up to 1,048,576 cells skip the test.
    const int64_t lines = in.file_size() / kShortestDomainLine;
    if (cells > kCellsWithoutEvidence && cells / kCellsPerDomainLine > lines)
    {
        const ORVA::pathname location = m_locationFolder + L"location.ini";
        PvxSysLog(ORVA::syslog_error, L"%s: %s\n", location.c_str(),
                  PvxFormatMessage(msg::outputRangeTooLarge).GetString());
        return result::outputRangeTooLarge;
    }
    // Every cell starts without ground, so a cell that no line mentions stays that way.
    groundGrid.Resize(rows, columns);
    for (GroundCell &cell : groundGrid.cells)
        cell.elevation = kNoGround;
    // Indexed by mesh id minus 1, which limits the ids to the number of cells. A first member of
    // -1 marks an id not yet seen; both the duplicate check and Cell depend on it.
    m_meshIds.assign(groundGrid.CellCount(), {-1, -1});
    ORVA::CStringW line;
    for (int64_t number = 1; in.read_line(line); ++number)
    {
        // Polled once per line so that a long file can be interrupted; the abort code goes
        // straight back to the caller.
        if (const int32_t code = Context().AbortCode())
            return code;
        const int length = line.GetLength();
        int32_t id = 0, flag = 1;
        int64_t column = 0, row = 0;
        float elevation = 0;
        // A 40-character line has a blank flag field, and a blank flag marks a valid cell.
        Field flagField = Field::blank;
        // Id, column and row must hold numbers. A blank elevation is allowed and becomes
        // kNoGround.
        if ((length != 40 && length != 50) || ParseField(line, 0, id) != Field::value ||
            ParseField(line, 1, column) != Field::value || ParseField(line, 2, row) != Field::value ||
            !FloatField(line, 3, kNoGround, elevation) ||
            (flagField = ParseField(line, 4, flag)) == Field::invalid)
            return InvalidFormat(path, number);
        if (flagField == Field::blank)
            flag = 1;
        // The range is checked before the id is used as an index in the duplicate test that
        // follows.
        if (id < 1 || size_t(id) > m_meshIds.size())
            return MeshIdRefused(msg::meshIdOutOfRange, path, number, id);
        if (m_meshIds[size_t(id) - 1].first >= 0)
            return MeshIdRefused(msg::duplicatedMeshId, path, number, id);
        // Column and row are parsed as 64-bit numbers, so an oversized value can be shown in the
        // message, and the casts below are reached with values that fit.
        if (column < 1 || column > columns || row < 1 || row > rows)
        {
            PvxLogMessage(ORVA::syslog_error, msg::meshRowColOutOfRange, path.c_str(),
                          Number(number).GetString(), Number(column).GetString(), Number(row).GetString());
            return mcc_result::invalidContent;
        }
        // The file counts rows from 1 in the opposite direction to the grid: with 5 rows, row 1
        // goes to index 4 and row 5 to index 0. Columns keep their direction and just become
        // zero-based.
        const int32_t r = rows - int32_t(row);
        const int32_t c = int32_t(column) - 1;
        // The id is recorded even when the flag is 0, so that later files may still name the cell
        // although it gets no ground.
        m_meshIds[size_t(id) - 1] = {r, c};
        groundGrid.At(r, c).elevation = flag == 0 ? kNoGround : elevation;
    }
    return Loaded(in, path);
}

int32_t CInputMCC::ReadBreachPoint()
{
    const ORVA::pathname path = m_folder + L"bp.ini";
    if (!path.exists())
    {
        PvxLogMessage(ORVA::syslog_error, msg::fileDoesNotExist, path.c_str());
        return mcc_result::invalidLocation;
    }
    static constexpr const wchar_t *kSection = L"BP";
    // A missing coordinate reads as 0 and fails the range checks at the end. Those checks come
    // after the members are filled, so after a failure the event data must not be used.
    const double latitude = ORVA::GetLocalProfileDouble(path.c_str(), kSection, L"破堤点座標_緯度", 0);
    const double longitude = ORVA::GetLocalProfileDouble(path.c_str(), kSection, L"破堤点座標_経度", 0);
    eventPosition = ORVA::latlon(latitude * kRadiansPerDegree, longitude * kRadiansPerDegree);
    seriesTitle = ORVA::GetLocalProfileString(path.c_str(), kSection, L"名称_basename", L"");
    // Trimming first makes a title of blanks count as empty below. The event code is trimmed too,
    // but it may be empty.
    seriesTitle.Trim();
    eventCode = ORVA::GetLocalProfileString(path.c_str(), kSection, L"レイヤー名_basename", L"");
    eventCode.Trim();
    eventTitle = ORVA::GetLocalProfileString(path.c_str(), kSection, L"breakpoint_position_name", L"");
    eventTitle.Trim();
    // A missing key gives mark 4. The writer may refuse the mark, and its code is returned before
    // the coordinates and titles are checked.
    const auto mark = int32_t(ORVA::GetLocalProfileInt(path.c_str(), kSection, L"シンボルマーク番号", 4));
    if (writer != nullptr)
        if (const int32_t code = writer->SetSymbolMark(mark))
            return code;
    if (!(latitude > 0 && latitude < 90))
        return InvalidParameter(L"破堤点座標_緯度");
    if (!(longitude >= 100 && longitude < 180))
        return InvalidParameter(L"破堤点座標_経度");
    if (seriesTitle.IsEmpty())
        return InvalidParameter(L"名称_basename");
    if (eventTitle.IsEmpty())
        return InvalidParameter(L"breakpoint_position_name");
    return result::success;
}

int32_t CInputMCC::ListTimeFiles()
{
    std::vector<std::pair<int32_t, ORVA::CStringW>> found;
    ORVA::find_dir entries;
    for (bool more = entries.find_first(m_folder.c_str(), L"*"); more; more = entries.find_next())
    {
        int32_t minutes = 0;
        // Directories and names that are not times are passed over silently, so other files may
        // lie in the same folder.
        if (entries.is_dots() || entries.is_directory() || !TimeFileName(entries.get_filename(), minutes))
            continue;
        found.emplace_back(minutes, ORVA::CStringW(entries.get_filename()));
    }
    if (found.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noDatFiles, m_folder.c_str());
        return mcc_result::noTimeFiles;
    }
    // Equal times keep the order of their names, so the listing order of the folder does not show.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b)
              { return a.first != b.first ? a.first < b.first : a.second.Compare(b.second) < 0; });
    // The two lists run in parallel: entry i of outputTimes is the time of the file at entry i of
    // m_timeFiles, and ReadStep takes that same index. Any change to one must be made to the
    // other.
    outputTimes.clear();
    m_timeFiles.clear();
    for (const auto &[minutes, name] : found)
    {
        outputTimes.push_back(Time(minutes));
        m_timeFiles.push_back(name);
    }
    return result::success;
}

// Converts minutes to the output unit; a negative result stands for "no time".
int32_t CInputMCC::Time(double minutes) const
{
    // Rounds to whole minutes before scaling, so 1.4 minutes gives 60 seconds, not 84. A negative
    // value is returned unscaled, which keeps -1 from turning into -60.
    const int32_t rounded = RoundTime(minutes);
    if (rounded < 0 || m_timeScale == 1)
        return rounded;
    // The product is formed as a double and range-checked again: 40,000,000 minutes would be
    // 2,400,000,000 seconds, beyond 32 bits, and gives -1.
    return RoundTime(double(rounded) * m_timeScale);
}

// The common ending of the readers. It returns success in every case, so a reader can finish with
// it directly.
int32_t CInputMCC::Loaded(ORVA::text_file_reader &in, const ORVA::pathname &path) const
{
    in.close();
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileLoaded, path.c_str());
    return result::success;
}

// Gives null both for an id outside the table and for one that "domain.dat" did not list. The
// pointer refers into m_meshIds and holds until ReadDomain fills that table again.
const std::pair<int32_t, int32_t> *CInputMCC::Cell(int32_t meshId) const
{
    if (meshId < 1 || size_t(meshId) > m_meshIds.size() || m_meshIds[size_t(meshId) - 1].first < 0)
        return nullptr;
    return &m_meshIds[size_t(meshId) - 1];
}

// --- The times and the maxima ----------------------------------------------------------------

int32_t CInputMCC::ReadFirst(ValueGrid &, MaxGrid &)
{
    // Nothing has to be read ahead of the steps, and both grids are left as they are.
    return result::success;
}

int32_t CInputMCC::ReadStep(int32_t index, ValueGrid &values, MaxGrid &)
{
    // The grid is resized and cleared for each step, so cells the file does not name hold the
    // default value and nothing remains of the previous step.
    values.Resize(groundGrid.rows, groundGrid.columns);
    std::fill(values.cells.begin(), values.cells.end(), ValueCell{});
    // An index without a file is not an error: the caller gets the cleared grid.
    if (index < 0 || size_t(index) >= m_timeFiles.size())
        return result::success;
    const ORVA::pathname path = m_folder + m_timeFiles[size_t(index)].GetString();
    ORVA::text_file_reader in;
    if (!in.open(ORVA::text_encoding::ansi, path, false, -1))
        return OpenFailed(msg::openLogFailed, path);
    ORVA::CStringW line;
    // The first two lines are skipped unread but must exist; a shorter file is refused with the
    // number of the line it lacks.
    for (int64_t number = 1; number <= 2; ++number)
        if (!in.read_line(line))
            return InvalidFormat(path, number);
    for (int64_t number = 3; in.read_line(line); ++number)
    {
        int32_t id = 0;
        float ground = 0;
        ValueCell cell;
        // The ground column is parsed just to check the format and its value is dropped; the
        // ground comes from "domain.dat".
        if (line.GetLength() != 60 || ParseField(line, 0, id) != Field::value ||
            !FloatField(line, 1, 0, ground) || !FloatField(line, 2, -1, cell.depth) ||
            !FloatField(line, 3, -1, cell.level) || !FloatField(line, 4, kNoVelocity, cell.u) ||
            !FloatField(line, 5, kNoVelocity, cell.v))
            return InvalidFormat(path, number);
        const auto *at = Cell(id);
        if (at == nullptr)
            return MeshIdRefused(msg::meshIdOutOfRange, path, number, id);
        // A velocity needs both components, so one missing component discards the other.
        if (cell.u == kNoVelocity || cell.v == kNoVelocity)
            cell.u = cell.v = kNoVelocity;
        // Three cases follow. A dry cell gets depth 0 and a zero velocity, whatever the file said.
        // A cell without a depth gets no velocity. A wet cell without a velocity gets zero. The
        // level is kept as read in each of them.
        if (DryDepth(cell.depth, depthThreshold))
        {
            cell.depth = 0;
            cell.u = cell.v = 0;
        }
        else if (cell.depth < 0)
            cell.u = cell.v = kNoVelocity;
        else if (cell.u == kNoVelocity)
            cell.u = cell.v = 0;
        // When an id occurs twice in a file, the later line wins.
        values.At(at->first, at->second) = cell;
    }
    return Loaded(in, path);
}

int32_t CInputMCC::ReadFinal(MaxGrid &maxima)
{
    const ORVA::pathname path = m_folder + L"maxvalue_2D.dat";
    ORVA::text_file_reader in;
    if (!in.open(ORVA::text_encoding::ansi, path, false, -1))
        return OpenFailed(msg::openLogFailed, path);
    ORVA::CStringW line;
    // The first line is skipped and its absence is tolerated, so an empty file loads without
    // changing the maxima.
    static_cast<void>(in.read_line(line));
    for (int64_t number = 2; in.read_line(line); ++number)
    {
        if (const int32_t code = Context().AbortCode())
            return code;
        // Columns: id, depth, speed, an unused 0, first time, time of max, four fall times,
        // duration above 0.5 m, and optionally u and v at max speed.
        int32_t id = 0;
        float depth = -1, speed = 0, u = kNoVelocity, v = kNoVelocity;
        // In order: the first time at 0, the time of maximum at 1, the fall times at 2 to 5 and
        // the duration at 6.
        float times[7] = {};
        const int length = line.GetLength();
        bool valid = (length == 110 || length == 130) && ParseField(line, 0, id) == Field::value &&
                     FloatField(line, 1, -1, depth) && FloatField(line, 2, 0, speed);
        // Starts at field 4, which steps over the unused field 3; k = 6 reaches field 10, the last
        // of a 110-character line.
        for (int k = 0; valid && k < 7; ++k)
            valid = FloatField(line, 4 + k, -1, times[k]);
        // On a 110-character line fields 11 and 12 lie past the end, read as blank and leave the
        // velocity missing.
        valid = valid && FloatField(line, 11, kNoVelocity, u) && FloatField(line, 12, kNoVelocity, v);
        if (!valid)
            return InvalidFormat(path, number);
        const auto *at = Cell(id);
        // The maximum grid is passed in by the caller and may differ in size from the ground grid,
        // so the cell is checked against it before it is used.
        if (at == nullptr || size_t(at->first) >= size_t(maxima.rows) ||
            size_t(at->second) >= size_t(maxima.columns))
            return MeshIdRefused(msg::meshIdOutOfRange, path, number, id);
        if (u == kNoVelocity || v == kNoVelocity)
            u = v = kNoVelocity;
        MaxCell &cell = maxima.At(at->first, at->second);
        // A dry cell loses its depth and speed but keeps the times as read. Unlike in ReadStep, a
        // missing velocity stays missing here. A cell without a depth loses its speed, velocity
        // and times together.
        if (DryDepth(depth, depthThreshold))
        {
            depth = 0;
            speed = 0;
            if (u != kNoVelocity)
                u = v = 0;
        }
        else if (depth < 0)
        {
            speed = -1;
            u = v = kNoVelocity;
            std::fill(std::begin(times), std::end(times), -1.0f);
        }
        cell.maxDepth = depth;
        cell.maxSpeed = speed;
        cell.uAtMaxSpeed = u;
        cell.vAtMaxSpeed = v;
        cell.firstTime = Time(times[0]);
        cell.timeOfMaxDepth = Time(times[1]);
        for (int k = 0; k < MaxCell::kThresholds; ++k)
            cell.fall[k] = Time(FallTimeRead(times[2 + k]));
        const float duration = times[6];
        // The file has no rise time, so it is worked out as the first fall time minus the
        // duration, not below 0. A fall at 95.0 after 30.5 minutes gives 64.5, rounded to 65
        // minutes or 3900 seconds. Without a positive duration rise[0] is left untouched.
        if (duration > 0)
            cell.rise[0] = Time(std::max(double(times[2]) - duration, 0.0));
    }
    if (const int32_t code = Loaded(in, path))
        return code;
    return ReadDangerZones(maxima);
}

int32_t CInputMCC::ReadDangerZones(MaxGrid &maxima)
{
    // The MCC writer carries the zones on even where its product has none of its own.
    const bool wanted = writer != nullptr && ((writer->ProductKind() & product_kind::dangerZones) != 0 ||
                                              dynamic_cast<CExportMCC *>(writer) != nullptr);
    // Returning before the file is opened means that "DZone.asc" may be absent when nobody needs
    // it.
    if (!wanted)
        return result::success;
    const ORVA::pathname path = m_folder + L"DZone.asc";
    ORVA::text_file_reader in;
    if (!in.open(ORVA::text_encoding::ansi, path, false, -1))
        return OpenFailed(msg::openFileFailed, path);
    CDZoneAscMeshInfo info(path.c_str());
    ORVA::CStringW token, value;
    bool pending = in.read_token(token, true);
    // The header ends at the first token that does not begin with a letter. That token is already
    // the first grid value, so it must stay in token for the loop over the cells.
    while (pending && std::iswalpha(wint_t(token[0])) != 0)
    {
        if (!in.read_line(value))
            value.Empty();
        value.Trim();
        // SetKeyword compares exactly, so this is what allows keywords in any letter case.
        token.MakeUpper();
        if (!info.SetKeyword(token.GetString(), value.GetString()))
            return mcc_result::invalidContent;
        pending = in.read_token(token, true);
    }

    const auto missing = [&info](const wchar_t *keyword)
    {
        info.Report(PvxFormatMessage(msg::keywordNotFound, keyword));
        return mcc_result::invalidContent;
    };
    if (info.columns == 0)
        return missing(L"NCOLS");
    if (info.rows == 0)
        return missing(L"NROWS");
    // Either CELLSIZE or the DX and DY pair describes the cells. The two checks below refuse one
    // step without the other.
    if (!(info.cellSize > 0) && !(info.dx > 0))
        return missing(L"CELLSIZE");
    if (info.dx > 0 && !(info.dy > 0))
        return missing(L"DY");
    if (info.dy > 0 && !(info.dx > 0))
        return missing(L"DX");
    // NaN marks a corner the header did not give; the centre of the corner cell may take its
    // place.
    if (std::isnan(info.xllCorner))
    {
        if (std::isnan(info.xllCenter))
            return missing(L"XLLCORNER");
        // The corner lies half a step from the centre, and DX has priority over CELLSIZE. With DX
        // 0.000125, a centre at 139.0000625 gives the corner 139.
        info.xllCorner = info.xllCenter - (info.dx > 0 ? info.dx : info.cellSize) / 2;
    }
    if (std::isnan(info.yllCorner))
    {
        if (std::isnan(info.yllCenter))
            return missing(L"YLLCORNER");
        info.yllCorner = info.yllCenter - (info.dy > 0 ? info.dy : info.cellSize) / 2;
    }

    // Turns the mesh size back into the cell size of kCellSizes: 1000 / 40 = 25 and 1000 / 200 =
    // 5.
    const double meshCellSize = 1000.0 / grid.meshCode.size;
    // A negative size means that CELLSIZE was absent and DX and DY were given; the expected size
    // is filled in so that the comparison further down passes.
    if (info.cellSize < 0)
        info.cellSize = meshCellSize;
    const auto mismatch = [&info](uint32_t key, const wchar_t *keyword)
    {
        info.Report(PvxFormatMessage(key, keyword));
        return mcc_result::invalidContent;
    };
    // Must hold before the values are read, because the loops run over the header's counts while
    // the maxima are sized by the ground grid.
    if (info.rows != groundGrid.rows || info.columns != groundGrid.columns)
        return mismatch(msg::dimensionMismatch, info.rows != groundGrid.rows ? L"NROWS" : L"NCOLS");
    // Compared exactly, in degrees, so the header has to state the same corner as "location.ini".
    if (info.xllCorner != m_xllCorner || info.yllCorner != m_yllCorner)
        return mismatch(msg::originMismatch, info.xllCorner != m_xllCorner ? L"XLLCORNER" : L"YLLCORNER");
    if (info.cellSize != meshCellSize)
        return mismatch(msg::cellSizeMismatch, L"CELLSIZE");
    constexpr double kStepTolerance = 1e-6; // degrees
    // The grid steps are in radians and are converted to degrees for the comparison. For mesh size
    // 100 the expected values are DX 0.000125 and DY about 0.0000833.
    if (info.dx > 0 && (std::fabs(info.dx - grid.deltaLongitude / kRadiansPerDegree) > kStepTolerance ||
                        std::fabs(info.dy - grid.deltaLatitude / kRadiansPerDegree) > kStepTolerance))
        return mismatch(
            msg::cellSizeMismatch,
            std::fabs(info.dx - grid.deltaLongitude / kRadiansPerDegree) > kStepTolerance ? L"DX" : L"DY");

    // The flags are integers, so a no-data value counts just when it is whole and fits 64 bits;
    // the limit lies a little under 2^63 and is tested before the cast. Anything else, such as
    // 1.5, becomes 0, which is harmless because a flag of 0 maps to 0 anyway.
    const int64_t noData = std::isfinite(info.noData) && info.noData == std::trunc(info.noData) &&
                                   std::fabs(info.noData) < 9.2e18
                               ? int64_t(info.noData)
                               : 0;
    // The values go to the cells of the maximum grid, which the writer sized like the ground.
    if (maxima.rows != groundGrid.rows || maxima.columns != groundGrid.columns)
        maxima.Resize(groundGrid.rows, groundGrid.columns, MaxCell{});
    for (int32_t r = 0; r < info.rows; ++r)
    {
        if (const int32_t code = Context().AbortCode())
            return code;
        for (int32_t c = 0; c < info.columns; ++c)
        {
            // The reader stays one token ahead: pending tells whether token holds a value not yet
            // used. If it runs out before the last cell, the grid is too short.
            if (!pending)
            {
                info.Report(PvxFormatMessage(msg::tooFewValues, path.c_str()));
                return mcc_result::invalidContent;
            }
            int64_t flags = 0;
            if (!ORVA::parse_number(token.GetString(), flags))
            {
                info.Report(PvxFormatMessage(msg::invalidRowColValue,
                                             ORVA::format_fixed_string(L"%d", r + 1).GetString(),
                                             ORVA::format_fixed_string(L"%d", c + 1).GetString()));
                return mcc_result::invalidContent;
            }
            // Compared with the full number before it is cut to 8 bits, so a no-data value above
            // 255 is still recognised. Other negative values also mean no flags.
            if (flags < 0 || flags == noData)
                flags = 0;
            // The first line of the file goes to the highest row index, the same flip as in
            // ReadDomain. The low 8 bits are kept, so 260 is stored as 4.
            maxima.At(info.rows - 1 - r, c).flags = uint8_t(flags & 0xFF);
            pending = in.read_token(token, false);
        }
    }
    // A token left over after the last cell means the grid does not match its header. The flags
    // have been written to the maxima by then, so the caller must go by the returned code.
    if (pending)
    {
        info.Report(PvxFormatMessage(msg::tooManyValues, path.c_str()));
        return mcc_result::invalidContent;
    }
    return Loaded(in, path);
}
