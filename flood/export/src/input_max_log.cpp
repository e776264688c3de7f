// The maximum-log reader: options, the two passes over the logs, the envelope on both grids and
// the per-log caches.
#include <pvx/export_base.h>
#include <pvx/input_max_log.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxexport_messages.h>

#include <orva/geodata/world.h>
#include <orva/stdio_file.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>
#include <orva/xml_document.h>

#include <platform/clock.h>
#include <platform/os_path.h>

#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;
using namespace pvx_bytes;

namespace
{
// The grid-to-log binding wants a log reader; sizing a grid from its descriptor reads none.
CQrvsLogReader &NoLog()
{
    // One shared reader that this file never opens; the const binding in GridSizeOf and the sizing
    // loop of ProcessLogs use it because they work from the descriptor alone. A binding that has
    // to read tiles needs the log of its own entry instead.
    static CQrvsLogReader none;
    return none;
}

// The rows and columns of one grid of a grid set, in 64 bits; false beyond the output limit.
bool GridSizeOf(CConvContext &context, MaxGridSet &set, int32_t g, int64_t &rows, int64_t &columns)
{
    const CLogGrid binding(context, NoLog(), set.extents, set.projection, set.cellSize, set.grids[g],
                           set.nativeCellSize, set.planeExtents);
    return binding.GridSize(rows, columns);
}

// Zero divisions select the native grid and leave the mesh code unset; another count goes through
// MeshCode::Set, whose verdict was already taken in OnOption for the -d value.
GridDescriptor DescriptorOfSize(int32_t divisions)
{
    GridDescriptor d;
    d.native = divisions == 0;
    if (!d.native)
        d.meshCode.Set(divisions);
    return d;
}

// The modification time (a file-time count) and the size of a file; false when it is not there.
bool FileTimeAndSize(const ORVA::pathname &path, uint64_t &time, uint64_t &size)
{
    std::string name;
    struct stat st
    {
    };
    // A path that cannot be converted to an OS name counts as a missing file, so callers have one
    // failure to handle.
    if (!platform::to_os_name(path.c_str(), name) || ::stat(name.c_str(), &st) != 0)
        return false;
    time = platform::file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// The suffix is added after the whole name, extension included: "a.log" gives "a.log.zvqdat". This
// companion file, not the log itself, dates a cache.
ORVA::pathname DataFileOf(const ORVA::pathname &log)
{
    return log + L".zvqdat";
}

// A grid offset as a whole number of cells; false when it is no number a grid can have.
bool CellOffset(double value, int64_t &offset)
{
    // The range test is written negated so that a NaN, for which both comparisons are false, is
    // refused as well. It also has to come before the cast, since converting an out-of-range
    // double to int64_t is undefined.
    const double f = std::floor(value);
    if (!(f >= -4.0 * kMaxOutputCells && f <= 4.0 * kMaxOutputCells))
        return false;
    offset = int64_t(f);
    return true;
}

// --- Cache layout ---------------------------------------------------------------------------

constexpr size_t kDescriptorBytes = 64;
// The scalar header fields end at byte 121, so the two descriptors of 64 bytes start at 128 and
// 192 and end at 256. kHeaderBytes must be at least that, and a new scalar has only bytes 122 to
// 127 to go in.
constexpr size_t kDescriptorOffsets[2] = {128, 192};

// Fills bytes 0 to 56 of its 64-byte slot and leaves the rest alone; EncodeHeader has cleared them
// beforehand. Offsets must stay in step with DecodeDescriptor, and a change to them makes existing
// caches unreadable unless kMagic changes too.
void EncodeDescriptor(const GridDescriptor &d, uint8_t *p)
{
    PutF64(p, d.deltaLatitude);
    PutF64(p + 8, d.deltaLongitude);
    PutF64(p + 16, d.box.south);
    PutF64(p + 24, d.box.west);
    PutF64(p + 32, d.box.north);
    PutF64(p + 40, d.box.east);
    PutI32(p + 48, d.zone);
    PutI32(p + 52, d.meshCode.size);
    p[56] = d.native ? 1 : 0;
}

// Mirror of EncodeDescriptor. The box is filled in the order south, west, north, east, and the
// mesh code is rebuilt from its stored size. Whether the grid suits the current options is decided
// later, in LoadCacheHeader.
void DecodeDescriptor(const uint8_t *p, GridDescriptor &d)
{
    d.deltaLatitude = GetF64(p);
    d.deltaLongitude = GetF64(p + 8);
    d.box = {GetF64(p + 16), GetF64(p + 24), GetF64(p + 32), GetF64(p + 40)};
    d.zone = GetI32(p + 48);
    d.meshCode.Set(GetI32(p + 52));
    d.native = p[56] != 0;
}

// A cache is read through this: every read must deliver all it asks for.
bool ReadAll(ORVA::gzip_file &in, uint8_t *bytes, size_t count)
{
    // Works in parts of at most 1 MiB, because the gzip call takes an unsigned count and returns
    // an int: 2.5 MiB is read as 1, 1 and 0.5 MiB. A short part means the file ended early or is
    // damaged, and both end in false. A count of zero succeeds without touching the file.
    while (count > 0)
    {
        const unsigned part = unsigned(std::min<size_t>(count, size_t(1) << 20));
        if (in.read(bytes, part) != int(part))
            return false;
        bytes += part;
        count -= part;
    }
    return true;
}

// Counterpart of ReadAll with the same 1 MiB parts. Success here does not mean the data is on
// disk, as the stream may still hold some back; WriteCache therefore checks close() too.
bool WriteAll(ORVA::gzip_file &out, const uint8_t *bytes, size_t count)
{
    while (count > 0)
    {
        const unsigned part = unsigned(std::min<size_t>(count, size_t(1) << 20));
        if (out.write(bytes, part) != int(part))
            return false;
        bytes += part;
        count -= part;
    }
    return true;
}
} // namespace

namespace max_log_cache
{
// Ties the in-memory layout to the byte offsets used by EncodeGroundCell and DecodeGroundCell. The
// codec moves field by field, so it would still build after a member was moved or widened; these
// asserts make such a change stop the build until the cache format has been considered.
static_assert(offsetof(GroundCell, column) == 0 && offsetof(GroundCell, row) == 4 &&
              offsetof(GroundCell, elevation) == 8 && offsetof(GroundCell, stencilColumn) == 12 &&
              offsetof(GroundCell, stencilRow) == 16 && offsetof(GroundCell, fx) == 20 &&
              offsetof(GroundCell, fy) == 24 && offsetof(GroundCell, interpolate) == 28);
// The gap from rise at 24 to fall at 40 holds four 4-byte times. A fifth threshold would move fall
// and break the assert, which matters because the codec would otherwise write rise[4] over
// fall[0].
static_assert(offsetof(MaxCell, maxDepth) == 0 && offsetof(MaxCell, maxSpeed) == 4 &&
              offsetof(MaxCell, uAtMaxSpeed) == 8 && offsetof(MaxCell, vAtMaxSpeed) == 12 &&
              offsetof(MaxCell, firstTime) == 16 && offsetof(MaxCell, timeOfMaxDepth) == 20 &&
              offsetof(MaxCell, rise) == 24 && offsetof(MaxCell, fall) == 40 &&
              offsetof(MaxCell, flags) == 56 && offsetof(MaxCell, sourceAtMaxDepth) == 57);

// Clearing the block first gives the unused bytes a fixed value, so equal headers encode to equal
// bytes and no stack contents reach the file. Each offset here has its twin in DecodeHeader.
void EncodeHeader(const Header &h, uint8_t (&b)[kHeaderBytes])
{
    std::memset(b, 0, sizeof b);
    const MaxGridSet &s = h.set;
    PutU32(b, kMagic);
    PutI32(b + 4, s.extents.firstColumn);
    PutI32(b + 8, s.extents.firstRow);
    PutI32(b + 12, s.extents.endColumn);
    PutI32(b + 16, s.extents.endRow);
    PutI32(b + 20, s.projection.IsLatLon() ? 1 : 0);
    const ORVA::latlon origin = s.projection->Origin();
    PutF64(b + 24, origin.latitude);
    PutF64(b + 32, origin.longitude);
    PutF64(b + 40, s.cellSize.x);
    PutF64(b + 48, s.cellSize.y);
    PutF64(b + 56, s.nativeCellSize.x);
    PutF64(b + 64, s.nativeCellSize.y);
    PutF64(b + 72, s.planeExtents.x0);
    PutF64(b + 80, s.planeExtents.y0);
    PutF64(b + 88, s.planeExtents.x1);
    PutF64(b + 96, s.planeExtents.y1);
    // A file time: the low half first.
    PutU32(b + 104, uint32_t(h.lastWriteTime));
    PutU32(b + 108, uint32_t(h.lastWriteTime >> 32));
    PutU32(b + 112, h.sizeHigh);
    PutU32(b + 116, h.sizeLow);
    b[120] = h.hasData ? 1 : 0;
    b[121] = h.interpolate ? 1 : 0;
    for (int g = 0; g < 2; ++g)
        EncodeDescriptor(s.grids[g], b + kDescriptorOffsets[g]);
}

// Returns false on a foreign magic number, an unknown projection kind or an impossible origin. The
// output may be partly filled by then, so a caller must discard it on failure, as LoadCacheHeader
// does by decoding into a local header.
bool DecodeHeader(const uint8_t (&b)[kHeaderBytes], Header &h)
{
    if (GetU32(b) != kMagic)
        return false;
    MaxGridSet &s = h.set;
    s.extents = {GetI32(b + 4), GetI32(b + 8), GetI32(b + 12), GetI32(b + 16)};
    const int32_t kind = GetI32(b + 20);
    const ORVA::latlon origin(GetF64(b + 24), GetF64(b + 32));
    // The origin places every cell; one no projection can take is no cache of a log.
    if ((kind != 0 && kind != 1) || !std::isfinite(origin.latitude) || !std::isfinite(origin.longitude) ||
        std::fabs(origin.latitude) >= 1.5707963267948966 || std::fabs(origin.longitude) > 6.283185307179586)
        return false;
    // Angles are in radians: the checks above keep latitude strictly inside a quarter turn and
    // longitude within a full turn either way. They have to precede this call, which builds the
    // projection from the origin.
    s.projection.Set(kind == 1, origin);
    s.cellSize = {GetF64(b + 40), GetF64(b + 48)};
    s.nativeCellSize = {GetF64(b + 56), GetF64(b + 64)};
    s.planeExtents = {GetF64(b + 72), GetF64(b + 80), GetF64(b + 88), GetF64(b + 96)};
    // The halves are widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    h.lastWriteTime = uint64_t(GetU32(b + 104)) | uint64_t(GetU32(b + 108)) << 32;
    h.sizeHigh = GetU32(b + 112);
    h.sizeLow = GetU32(b + 116);
    h.hasData = b[120] != 0;
    h.interpolate = b[121] != 0;
    // Descriptor 0 is the finer grid of the envelope and descriptor 1 the one of the requested
    // size, in the order OnArguments sets them up.
    for (int g = 0; g < 2; ++g)
        DecodeDescriptor(b + kDescriptorOffsets[g], s.grids[g]);
    return true;
}

// Clears the whole record first, so the bytes after the flag at 28 are zero. The stencil position
// and its fractions are stored along with the elevation, so a decoded cell matches one that was
// sampled.
void EncodeGroundCell(const GroundCell &c, uint8_t *p)
{
    std::memset(p, 0, kGroundCellBytes);
    PutI32(p, c.column);
    PutI32(p + 4, c.row);
    PutF32(p + 8, c.elevation);
    PutI32(p + 12, c.stencilColumn);
    PutI32(p + 16, c.stencilRow);
    PutF32(p + 20, c.fx);
    PutF32(p + 24, c.fy);
    p[28] = c.interpolate;
}

// Reads the offsets written by EncodeGroundCell. The caller must supply kGroundCellBytes readable
// bytes; nothing is checked here, because ReadAll has already refused a short row.
void DecodeGroundCell(const uint8_t *p, GroundCell &c)
{
    c.column = GetI32(p);
    c.row = GetI32(p + 4);
    c.elevation = GetF32(p + 8);
    c.stencilColumn = GetI32(p + 12);
    c.stencilRow = GetI32(p + 16);
    c.fx = GetF32(p + 20);
    c.fy = GetF32(p + 24);
    c.interpolate = p[28];
}

// The two threshold arrays are interleaved by the loop but stored apart: for k = 3, rise goes to
// byte 36 and fall to byte 52, just before the flags at 56.
void EncodeMaxCell(const MaxCell &c, uint8_t *p)
{
    std::memset(p, 0, kMaxCellBytes);
    PutF32(p, c.maxDepth);
    PutF32(p + 4, c.maxSpeed);
    PutF32(p + 8, c.uAtMaxSpeed);
    PutF32(p + 12, c.vAtMaxSpeed);
    PutI32(p + 16, c.firstTime);
    PutI32(p + 20, c.timeOfMaxDepth);
    for (int k = 0; k < MaxCell::kThresholds; ++k)
    {
        PutI32(p + 24 + 4 * k, c.rise[k]);
        PutI32(p + 40 + 4 * k, c.fall[k]);
    }
    p[56] = c.flags;
    p[57] = c.sourceAtMaxDepth;
}

// Inverse of EncodeMaxCell. Values are taken as stored, with no range check, so they are ready for
// Merge in FoldLog.
void DecodeMaxCell(const uint8_t *p, MaxCell &c)
{
    c.maxDepth = GetF32(p);
    c.maxSpeed = GetF32(p + 4);
    c.uAtMaxSpeed = GetF32(p + 8);
    c.vAtMaxSpeed = GetF32(p + 12);
    c.firstTime = GetI32(p + 16);
    c.timeOfMaxDepth = GetI32(p + 20);
    for (int k = 0; k < MaxCell::kThresholds; ++k)
    {
        c.rise[k] = GetI32(p + 24 + 4 * k);
        c.fall[k] = GetI32(p + 40 + 4 * k);
    }
    c.flags = p[56];
    c.sourceAtMaxDepth = p[57];
}
} // namespace max_log_cache

namespace cache = max_log_cache;

// --- Options and arguments --------------------------------------------------------------------

CInputMaxLog::CInputMaxLog(CConvContext &context) : CInputBase(context) {}

// An error return in the first pass can leave a log open, for instance when OpenLog fails partway.
// Close therefore runs for every entry, including those the passes have already closed.
CInputMaxLog::~CInputMaxLog()
{
    for (const std::unique_ptr<LogEntry> &entry : m_logs)
        entry->log.Close();
}

// The base options come first and these are appended; a letter followed by a colon takes an
// argument. The interpolation option is offered only when a writer is already attached and
// supports it, so the writer must be set before this call.
ORVA::CStringW &CInputMaxLog::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    CInputBase::GetOptions(options, longOptions);
    options += L"d:s:I:KNBP:";
    longOptions.push_back(ORVA::CGetOptions::Option{L"fill-boundary", 0, nullptr, kFillBoundaryOption});
    if (writer != nullptr && writer->SupportsInterpolationExport())
        longOptions.push_back(
            ORVA::CGetOptions::Option{L"export-interpolation", 0, nullptr, kExportInterpolationOption});
    return options;
}

// Letters unknown here go on to the base class. Settings are just recorded; the log entries that
// depend on them are built later in OnArguments, so the order of options on the command line does
// not matter.
int32_t CInputMaxLog::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    const wchar_t *argument = parser.GetArgument();
    // A missing argument becomes an empty string, so that the paths and messages below never
    // receive a null pointer.
    const wchar_t *text = argument != nullptr ? argument : L"";
    switch (option)
    {
    case L'd':
    {
        int32_t divisions = 0;
        const bool number = argument != nullptr && ORVA::parse_number(argument, divisions);
        MeshCode code;
        // Zero is a request for the native grid and needs a writer that accepts it. Any other
        // count must be one MeshCode::Set takes. Text that is no number, or a zero the writer
        // cannot handle, ends as a usage error with the earlier setting unchanged.
        if (number && divisions == 0 && writer != nullptr && writer->AcceptsZeroDivision())
            m_nativeGrid = true;
        else if (number && divisions != 0 && code.Set(divisions))
            m_nativeGrid = false;
        else
        {
            PvxLogMessage(ORVA::syslog_error, msg::invalidDivCount, text);
            return result::usage;
        }
        m_divisions = divisions;
        // A separate flag is needed because 0 is a valid division count, so m_divisions alone
        // could not tell "native" from "not given".
        m_divisionsGiven = true;
        return result::success;
    }
    case L's':
        m_dataSetPath = text;
        m_dataSetPath.slash_to_backsl();
        return result::success;
    case L'I':
    {
        const ORVA::pathname listPath(text);
        ORVA::text_file_reader list;
        if (!list.open(ORVA::text_encoding::utf8, listPath, false, -1))
        {
            PvxLogMessage(ORVA::syslog_error, msg::openFileFailed, text);
            return result::usage;
        }
        // One log path per line, trimmed, blank lines skipped. The paths join those given as
        // arguments, and the order counts: where logs overlap, FoldLog keeps the ground elevation
        // of the later one.
        ORVA::CStringW line;
        while (list.read_line(line))
        {
            line.Trim();
            if (!line.IsEmpty())
                m_logPaths.emplace_back(line.GetString());
        }
        return result::success;
    }
    case L'K':
        m_buildCaches = true;
        return result::success;
    case L'N':
        // Makes OnArguments use the requested size for both grids instead of kFineDivisions for
        // the first.
        m_secondGridSize = false;
        return result::success;
    case L'B':
        m_interpolate = true;
        return result::success;
    case L'P':
        m_projectPath = text;
        return result::success;
    case kFillBoundaryOption:
        m_fillBoundary = true;
        return result::success;
    case kExportInterpolationOption:
        m_exportInterpolation = true;
        return result::success;
    default:
        return CInputBase::OnOption(parser, option);
    }
}

// Turns the collected paths into entries. This has to wait until all options are parsed, since the
// grid sizes and the cache names depend on -d and -N. Arguments are appended after the paths from
// -I lists.
int32_t CInputMaxLog::OnArguments(ORVA::CGetOptions &parser)
{
    for (int32_t k = parser.GetIndex(); k < parser.GetArgumentCount(); ++k)
        m_logPaths.emplace_back(parser.WholeArguments()[k]);
    const int32_t fine = m_secondGridSize ? kFineDivisions : m_divisions;
    for (const ORVA::pathname &logPath : m_logPaths)
    {
        auto entry = std::make_unique<LogEntry>();
        entry->path = logPath;
        entry->path.slash_to_backsl();
        entry->set.grids[0] = DescriptorOfSize(fine);
        entry->set.grids[1] = DescriptorOfSize(m_divisions);
        // The cache name carries the grid sizes, so runs with different options keep separate
        // caches. For "a.log" and 5 divisions it is "a.log.5.cache" with the standard fine grid,
        // and "a.log.5_5.cache" when -N makes both grids 5, provided kFineDivisions is not 5
        // itself.
        if (fine == kFineDivisions)
            entry->cachePath.format(L"%s.%d.cache", entry->path.c_str(), m_divisions);
        else
            entry->cachePath.format(L"%s.%d_%d.cache", entry->path.c_str(), m_divisions, fine);
        m_logs.push_back(std::move(entry));
    }
    if (writer != nullptr)
        writer->SetName(L"MAXALL");
    return result::success;
}

// Reports the first missing item and stops. The logs are tested through m_logs, so OnArguments
// must have run before.
int32_t CInputMaxLog::Validate()
{
    if (m_dataSetPath.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noDataSetPath);
        return result::usage;
    }
    if (m_logs.empty())
    {
        PvxLogMessage(ORVA::syslog_error, msg::noInputName);
        return result::usage;
    }
    if (!m_divisionsGiven)
    {
        PvxLogMessage(ORVA::syslog_error, msg::noDivCount);
        return result::usage;
    }
    return result::success;
}

// --- What the writer asks -----------------------------------------------------------------------

MeshCode CInputMaxLog::GetMeshCode()
{
    // The code of the grid that is not selected; SelectGrid keeps it current.
    return m_otherMeshCode;
}

// A mesh grid is left to the base class. On the native grid, row and column count from the merged
// extents, so the first index is added before scaling: first column 10, column 2 and a cell of 100
// give x = 12.5 * 100 = 1250, which the projection turns into a position. Converting to double
// before adding avoids integer overflow.
ORVA::latlon &CInputMaxLog::GetCellCenter(ORVA::latlon &position, int32_t row, int32_t column)
{
    if (!grid.native)
        return CInputBase::GetCellCenter(position, row, column);
    position =
        m_set.projection->ToLatLon({(double(m_set.extents.firstColumn) + column + 0.5) * m_set.cellSize.x,
                                    (double(m_set.extents.firstRow) + row + 0.5) * m_set.cellSize.y});
    return position;
}

// Same as GetCellCenter without the half cell: the example there gives x = 1200, the corner with
// the lowest plane coordinates.
ORVA::latlon &CInputMaxLog::GetCellCorner(ORVA::latlon &position, int32_t row, int32_t column)
{
    if (!grid.native)
        return CInputBase::GetCellCorner(position, row, column);
    position = m_set.projection->ToLatLon({(double(m_set.extents.firstColumn) + column) * m_set.cellSize.x,
                                           (double(m_set.extents.firstRow) + row) * m_set.cellSize.y});
    return position;
}

// The first call does all the work for both grids and ends with grid 0 selected. After
// SelectGrid(1) a further call finds its results ready and returns at once; selecting grid 1
// before the first call would skip the processing altogether.
int32_t CInputMaxLog::Open(bool withSideTables, bool)
{
    if (m_selected == 1)
        return result::success;
    // The project comes first because ProcessLogs looks up its terrains. Metadata is optional: a
    // failure to load it does not stop the export.
    if (const int32_t code = ReadProject())
        return code;
    if (withSideTables)
        static_cast<void>(LoadMetadata());
    return ProcessLogs();
}

// Neither this nor ReadStep delivers anything, since Open has already reduced all time steps to
// their maxima; the result is handed over by ReadFinal.
int32_t CInputMaxLog::ReadFirst(ValueGrid &, MaxGrid &)
{
    return result::success;
}

int32_t CInputMaxLog::ReadStep(int32_t, ValueGrid &, MaxGrid &)
{
    return result::success;
}

// Copies the envelope of the selected grid and leaves the original in place, so it can be read
// again. Rows, columns and cells must be taken together, because the cell index is computed from
// the column count.
int32_t CInputMaxLog::ReadFinal(MaxGrid &maxima)
{
    const MaxGrid &mine = m_maxima[m_selected];
    maxima.lastTime = mine.lastTime;
    maxima.lastStep = mine.lastStep;
    maxima.rows = mine.rows;
    maxima.columns = mine.columns;
    maxima.cells = mine.cells;
    return result::success;
}

bool CInputMaxLog::WantsInterpolationExport()
{
    return m_exportInterpolation;
}

// Publishes one of the two grids through the base-class members the writer reads. An index other
// than 1 selects grid 0. It copies from m_set and m_ground, so both must be complete, which is why
// ProcessLogs calls it last.
void CInputMaxLog::SelectGrid(int32_t index)
{
    m_selected = index == 1 ? 1 : 0;
    const GridDescriptor &d = m_set.grids[m_selected];
    grid.deltaLatitude = d.deltaLatitude;
    grid.deltaLongitude = d.deltaLongitude;
    grid.box = d.box;
    grid.zone = d.zone;
    grid.meshCode = d.meshCode;
    grid.native = d.native;
    groundGrid = m_ground[m_selected];
    planeExtents = m_set.planeExtents;
    nativeCellSize = m_set.nativeCellSize;
    m_otherMeshCode = m_set.grids[1 - m_selected].meshCode;
}

// --- The project ----------------------------------------------------------------------------------

int32_t CInputMaxLog::ReadProject()
{
    // Without a project there are no terrains to override, which is a normal run. Once a path is
    // given, though, a file that fails to load, lacks the root element or raises a DOM error stops
    // the export with the same code.
    if (m_projectPath.empty())
        return result::success;
    try
    {
        const ORVA::xml::document_ptr doc = ORVA::xml::createDocument(L"UTF-8");
        if (!doc->load(m_projectPath.c_str()))
        {
            PvxLogMessage(ORVA::syslog_error, msg::loadProjectFileFailed, m_projectPath.c_str(), L"");
            return max_log_result::projectNotLoaded;
        }
        const ORVA::xml::node_ptr root = doc->selectSingleNode(L"/pluvix");
        if (!root)
        {
            PvxLogMessage(ORVA::syslog_error, msg::loadProjectFileFailed, m_projectPath.c_str(), L"");
            return max_log_result::projectNotLoaded;
        }
        ReadProjectTerrains(root, m_terrains);
    }
    catch (const ORVA::xml::dom_error &error)
    {
        PvxLogMessage(ORVA::syslog_error, msg::loadProjectFileFailed, m_projectPath.c_str(),
                      error.message.c_str());
        return max_log_result::projectNotLoaded;
    }
    return result::success;
}

// --- The two passes -----------------------------------------------------------------------------

int32_t CInputMaxLog::MergeExtents(const MaxGridSet &log)
{
    // The first log with data supplies the whole set, including projection and cell size. Later
    // logs merely widen the extents and boxes: columns 0 to 10 merged with 5 to 20 give 0 to 20.
    if (m_setEmpty)
    {
        m_set = log;
        m_setEmpty = false;
        return result::success;
    }
    LogTileExtents &e = m_set.extents;
    e.firstColumn = std::min(e.firstColumn, log.extents.firstColumn);
    e.firstRow = std::min(e.firstRow, log.extents.firstRow);
    e.endColumn = std::max(e.endColumn, log.extents.endColumn);
    e.endRow = std::max(e.endRow, log.extents.endRow);
    for (int g = 0; g < 2; ++g)
    {
        GridDescriptor &mine = m_set.grids[g];
        const GridDescriptor &theirs = log.grids[g];
        // Native cells of different logs can share one index space only if zone and mesh size
        // agree, so a difference ends the run. Mesh grids are not compared here; FoldLog places
        // them by their boxes.
        if (mine.native && (theirs.zone != mine.zone || theirs.meshCode.size != mine.meshCode.size))
        {
            PvxLogMessage(ORVA::syslog_error, msg::coordinatesMismatch);
            return max_log_result::coordinatesMismatch;
        }
        mine.box.south = std::min(mine.box.south, theirs.box.south);
        mine.box.west = std::min(mine.box.west, theirs.box.west);
        mine.box.north = std::max(mine.box.north, theirs.box.north);
        mine.box.east = std::max(mine.box.east, theirs.box.east);
    }
    return result::success;
}

// First pass over one log: finds its extents, boxes and output times without sampling anything.
// Both bindings work on the same grid set, so the tiles are scanned once, through grid 0, and each
// binding then computes its own box.
int32_t CInputMaxLog::ScanLog(LogEntry &entry, int64_t &sum)
{
    MaxGridSet &s = entry.set;
    CLogGrid grid0(Context(), entry.log, s.extents, s.projection, s.cellSize, s.grids[0], s.nativeCellSize,
                   s.planeExtents);
    CLogGrid grid1(Context(), entry.log, s.extents, s.projection, s.cellSize, s.grids[1], s.nativeCellSize,
                   s.planeExtents);
    if (const int32_t code = grid0.OpenLog(entry.path))
        return code;
    grid0.ChooseGrid();
    grid1.ChooseGrid();
    int32_t code = grid0.ScanExtents();
    // A log without tiles is no error. It is marked empty so that the second pass skips it, and in
    // build mode it gets a cache of just a header, which spares later runs the scan.
    if (code == result::noTiles)
    {
        entry.hasData = false;
        entry.log.Close();
        return m_buildCaches ? WriteCache(entry, false) : int32_t(result::success);
    }
    if (code == result::success)
    {
        grid0.ComputeBox();
        grid1.ComputeBox();
        entry.progressOffset = sum;
        code = SelectTimes(Context(), entry.log, 0, entry.log.DataHeader().run.startTime, entry.times,
                           entry.records, false, 0);
    }
    if (code == result::success)
    {
        // Each record is processed once per grid, hence the factor 2. Logs with 3 and 5 times get
        // offsets 0 and 6 and a total of 16. The offset above must be taken before this addition.
        sum += 2 * int64_t(entry.times.size());
        code = MergeExtents(s);
    }
    // Closed between the passes, so a long list of logs does not hold all its files open;
    // SampleLog opens it again.
    entry.log.Close();
    return code;
}

// First pass: extents of each log, from its cache or a scan, merged into one set. Then the merged
// grids are sized. Second pass: the cells of each log are loaded or sampled and folded in. The
// passes cannot be joined, because the output size is known only after the last log has been seen.
int32_t CInputMaxLog::ProcessLogs()
{
    int64_t sum = 0;
    for (const std::unique_ptr<LogEntry> &entry : m_logs)
    {
        // Must be set before the cache is tried: LoadCacheHeader compares it with the stored flag,
        // and WriteCache records it.
        entry->interpolate = m_interpolate;
        if (!m_buildCaches && LoadCacheHeader(*entry))
        {
            // An empty log known from its cache adds nothing to the envelope. Logs served from a
            // header also add no steps to the progress total.
            if (entry->hasData)
                if (const int32_t code = MergeExtents(entry->set))
                    return code;
            continue;
        }
        if (const int32_t code = ScanLog(*entry, sum))
            return code;
    }
    if (m_setEmpty)
    {
        PvxLogMessage(ORVA::syslog_error, msg::emptyLogFile);
        return result::noTiles;
    }
    const LogTileExtents &e = m_set.extents;
    const double csx = m_set.cellSize.x, csy = m_set.cellSize.y;
    // MergeExtents leaves the plane extents of the first log in place, so they are computed anew
    // from the merged cells. Columns 0 to 10 with a cell of 50 give 25 to 525.
    m_set.planeExtents = {(e.firstColumn + 0.5) * csx, (e.firstRow + 0.5) * csy, (e.endColumn + 0.5) * csx,
                          (e.endRow + 0.5) * csy};
    if (const int32_t code = Context().SetTotal(sum))
        return code;

    // The world and its data set serve the ground sampling of this call alone.
    std::unique_ptr<ORVA::world> world;
    // Declared after the world so that it is released first; locals are destroyed in reverse
    // order.
    ORVA::intrusive_ptr<ORVA::dataset_manager_interface> datasets;
    if (const int32_t code = LoadElevationDataSet(Context(), m_dataSetPath, world, datasets))
        return code;

    for (int32_t g = 0; g < 2; ++g)
    {
        m_terrainOverride[g] = nullptr;
        const GridDescriptor &d = m_set.grids[g];
        // A project terrain is matched by zone and cell size, the latter derived from the mesh: a
        // size of 20 gives 1000 / 20 = 50. No match leaves the override null and the data set in
        // use, while a matching terrain that fails to load ends the run.
        const auto found = m_terrains.find(ProjectTerrainKey(d.zone, 1000.0f / float(d.meshCode.size)));
        if (found == m_terrains.end())
            continue;
        if (!found->second.Load(m_projectPath + L".data\\", Context().Verbose()))
            return max_log_result::terrainNotLoaded;
        // Points into m_terrains, which must therefore stay unchanged until the second pass is
        // over.
        m_terrainOverride[g] = &found->second;
    }
    for (int32_t g = 0; g < 2; ++g)
    {
        CLogGrid binding(Context(), NoLog(), m_set.extents, m_set.projection, m_set.cellSize, m_set.grids[g],
                         m_set.nativeCellSize, m_set.planeExtents);
        // Gives the merged ground grid its dimensions; the maxima are then resized to match, with
        // default cells that FoldLog merges into.
        if (const int32_t code = binding.SizeGrid(m_ground[g]))
            return code;
        m_maxima[g].lastTime = -1;
        m_maxima[g].lastStep = 1;
        m_maxima[g].Resize(m_ground[g].rows, m_ground[g].columns, MaxCell{});
    }

    for (const std::unique_ptr<LogEntry> &entry : m_logs)
    {
        if (!entry->hasData)
            continue;
        // LoadCacheGrids only loads, so folding is done here, whereas SampleLog folds by itself;
        // folding after both would merge the log twice. A cache whose cells cannot be read falls
        // back to sampling the log.
        if (!m_buildCaches && LoadCacheGrids(*entry))
            FoldLog(*entry);
        else if (const int32_t code = SampleLog(*entry, *datasets))
            return code;
        for (int32_t g = 0; g < 2; ++g)
        {
            // The log's own grids are dropped as soon as they are merged, so memory holds those of
            // one log at a time besides the merged pair.
            entry->ground[g] = GroundGrid{};
            entry->maxima[g] = MaxGrid{};
        }
    }
    SelectGrid(0);
    return m_buildCaches ? int32_t(max_log_result::cachesBuilt) : int32_t(result::success);
}

// Second pass over one log without usable cached cells: samples the ground for both grids, reduces
// the records to maxima, folds the result in and, in build mode, writes the cache.
int32_t CInputMaxLog::SampleLog(LogEntry &entry, ORVA::dataset_manager_interface &datasets)
{
    int error = 0;
    if (!entry.log.Open(entry.path, true, error))
    {
        PvxLogMessage(ORVA::syslog_error, msg::openSimulationLogFileFailed, entry.path.c_str());
        return result::openLog;
    }
    int32_t code = result::success;
    // A log whose cache header served the first pass has had no output times chosen yet.
    if (entry.headerLoaded && entry.times.empty())
        code = SelectTimes(Context(), entry.log, 0, entry.log.DataHeader().run.startTime, entry.times,
                           entry.records, false, 0);
    MaxGridSet &s = entry.set;
    for (int32_t g = 0; g < 2 && code == result::success; ++g)
    {
        CLogGrid binding(Context(), entry.log, s.extents, s.projection, s.cellSize, s.grids[g],
                         s.nativeCellSize, s.planeExtents);
        code = binding.SampleGround(datasets, entry.ground[g], m_terrainOverride[g], entry.interpolate);
    }
    // Runs after the ground loop because ProcessRecords takes the grid dimensions and sampling
    // cells from entry.ground. Both loops stop at the first failure, and the log is closed before
    // the code is returned.
    for (int32_t g = 0; g < 2 && code == result::success; ++g)
        code = ProcessRecords(entry, g);
    entry.log.Close();
    if (code != result::success)
        return code;
    FoldLog(entry);
    // The cache receives the log's own grids, not the merged ones, so it stays valid when the log
    // is later combined with others.
    return m_buildCaches ? WriteCache(entry, true) : int32_t(result::success);
}

// Reduces all chosen records of a log to one maximum grid. Each grid needs its own run through the
// records, which is why the progress total counts every time twice.
int32_t CInputMaxLog::ProcessRecords(LogEntry &entry, int32_t g)
{
    BoundaryMask mask;
    // Boundary filling concerns grid 0 alone, while the interpolation export needs the mask for
    // both grids. The mask is declared before the tile set, which gets a pointer to it, and so
    // outlives it.
    if ((g == 0 && m_fillBoundary) || m_exportInterpolation)
        if (const int32_t code = LoadBoundaryMask(mask, entry.log))
            return code;
    // The tiles of one record: about 16 kB each, so the set lives on the heap.
    auto tiles = std::make_unique<CTileSet>(depthThreshold, mask.Empty() ? nullptr : &mask);
    const GroundGrid &ground = entry.ground[g];
    MaxGrid &maxima = entry.maxima[g];
    maxima.lastTime = -1;
    maxima.lastStep = 1;
    maxima.Resize(ground.rows, ground.columns, MaxCell{});
    ValueGrid values;
    const int64_t n = int64_t(entry.times.size());
    for (int64_t j = 0; j < n; ++j)
    {
        // With an offset of 6 and 5 times, the last record of grid 1 reports 6 + 1 * 5 + 4 = 15,
        // the last step of a total of 16.
        if (const int32_t code = Context().ReportStep(entry.progressOffset + g * n + j))
            return code;
        QrvsRecordHeader header;
        if (const int32_t code = tiles->Load(entry.log, entry.records[size_t(j)], header))
            return code;
        if (const int32_t code = Context().AbortCode())
            return code;
        // The order matters: Sample fills the value grid for this record, and Accumulate then
        // works it into the maxima under the record's time. The value grid is reused from record
        // to record.
        tiles->Sample(ground, values, maxima);
        maxima.Accumulate(entry.times[size_t(j)], values);
    }
    // Closes the accumulation, so it belongs after the last record and before FoldLog or
    // WriteCache use the cells.
    maxima.Finish();
    return result::success;
}

// Places the cells of one log in the merged grids by a row and column offset. The log's grids must
// be complete, whether sampled or read from a cache.
void CInputMaxLog::FoldLog(const LogEntry &entry)
{
    for (int32_t g = 0; g < 2; ++g)
    {
        const GridDescriptor &mine = m_set.grids[g];
        const GridDescriptor &theirs = entry.set.grids[g];
        int64_t dr = 0, dc = 0;
        if (mine.native)
        {
            // Native offsets are exact index differences: a log starting at row 12 in a set
            // starting at row 10 has its row 0 put on row 2. Subtracting in 64 bits avoids
            // overflow.
            dr = int64_t(entry.set.extents.firstRow) - m_set.extents.firstRow;
            dc = int64_t(entry.set.extents.firstColumn) - m_set.extents.firstColumn;
        }
        else if (!CellOffset((theirs.box.south - mine.box.south) / mine.deltaLatitude + 0.5, dr) ||
                 !CellOffset((theirs.box.west - mine.box.west) / mine.deltaLongitude + 0.5, dc))
            continue;
        const GroundGrid &ground = entry.ground[g];
        const MaxGrid &maxima = entry.maxima[g];
        for (int32_t i = 0; i < ground.rows; ++i)
        {
            const int64_t row = dr + i;
            if (row < 0 || row >= m_ground[g].rows)
                continue;
            for (int32_t j = 0; j < ground.columns; ++j)
            {
                const int64_t column = dc + j;
                if (column < 0 || column >= m_ground[g].columns)
                    continue;
                // Elevation is overwritten, so the last log covering a cell decides it, whereas
                // the maxima are merged. The other ground fields stay as they are, since they
                // describe sampling within a single log.
                m_ground[g].At(int32_t(row), int32_t(column)).elevation = ground.At(i, j).elevation;
                if (size_t(i) * size_t(ground.columns) + size_t(j) < maxima.cells.size())
                    m_maxima[g].At(int32_t(row), int32_t(column)).Merge(maxima.At(i, j));
            }
        }
    }
}

// --- Caches ---------------------------------------------------------------------------------------

bool CInputMaxLog::LoadCacheHeader(LogEntry &entry)
{
    // A missing cache is normal and passes silently; one that is damaged, made for other grids or
    // out of date gives a warning. Every false leads the caller to scan the log, so the entry is
    // left untouched until all checks have passed.
    ORVA::gzip_file in;
    if (!in.open(entry.cachePath, L"rb"))
        return false;
    uint8_t bytes[cache::kHeaderBytes];
    cache::Header header;
    bool usable = ReadAll(in, bytes, sizeof bytes) && cache::DecodeHeader(bytes, header);
    // A cache of other grids than these options ask for would mix cell steps in the envelope.
    for (int32_t g = 0; g < 2 && usable; ++g)
    {
        const GridDescriptor &stored = header.set.grids[g];
        const GridDescriptor &wanted = entry.set.grids[g];
        int64_t rows = 0, columns = 0;
        // The wanted grids are those OnArguments derived from the options. The mesh size is
        // compared for mesh grids alone, and the size limit is tested only if the log has data,
        // because an empty log has no extents to measure.
        usable = stored.native == wanted.native &&
                 (stored.native || stored.meshCode.size == wanted.meshCode.size) &&
                 (!header.hasData || GridSizeOf(Context(), header.set, g, rows, columns));
    }
    if (!usable)
    {
        PvxLogMessage(ORVA::syslog_warning, msg::loadCacheFailed, entry.cachePath.c_str());
        return false;
    }
    // Cells sampled with and without interpolation differ, so a cache made under the other setting
    // cannot serve.
    bool matches = header.interpolate == entry.interpolate;
    const ORVA::pathname data = DataFileOf(entry.path);
    // A stored time of zero means there is nothing to compare with. A data file that is no longer
    // there does not reject the cache either, so caches can be used without it. The size is joined
    // from two halves: high 1 and low 5 give 4294967301.
    if (header.lastWriteTime != 0)
    {
        uint64_t time = 0, size = 0;
        if (FileTimeAndSize(data, time, size))
            matches = matches && time == header.lastWriteTime &&
                      size == (uint64_t(header.sizeHigh) << 32 | header.sizeLow);
    }
    if (!matches)
    {
        PvxLogMessage(ORVA::syslog_warning, msg::fileAttributesUnmatch, data.c_str());
        return false;
    }
    // Replaces the wanted descriptors with the stored ones, which also carry the boxes and
    // extents. headerLoaded then allows LoadCacheGrids to run and tells SampleLog that no times
    // were chosen.
    entry.set = header.set;
    entry.hasData = header.hasData;
    entry.headerLoaded = true;
    return true;
}

// Reads the cells in the second pass. The header is read again mainly to move past it in the
// stream; its contents were checked by LoadCacheHeader, so the magic number is enough here.
bool CInputMaxLog::LoadCacheGrids(LogEntry &entry)
{
    if (!entry.headerLoaded)
        return false;
    ORVA::gzip_file in;
    uint8_t bytes[cache::kHeaderBytes];
    if (!in.open(entry.cachePath, L"rb") || !ReadAll(in, bytes, sizeof bytes) ||
        GetU32(bytes) != cache::kMagic)
    {
        PvxLogMessage(ORVA::syslog_warning, msg::loadCacheFailed, entry.cachePath.c_str());
        return false;
    }
    std::vector<uint8_t> row;
    for (int32_t g = 0; g < 2; ++g)
    {
        int64_t rows = 0, columns = 0;
        bool read = GridSizeOf(Context(), entry.set, g, rows, columns);
        // The cells grow row by row as they are read: a short cache ends before its claimed size
        // is ever allocated.
        GroundGrid &ground = entry.ground[g];
        ground = GroundGrid{};
        // One buffer serves both kinds of cell, so kMaxCellBytes must not be smaller than
        // kGroundCellBytes. WriteCache relies on the same.
        row.resize(size_t(columns) * cache::kMaxCellBytes);
        for (int64_t i = 0; i < rows && read; ++i)
        {
            read = ReadAll(in, row.data(), size_t(columns) * cache::kGroundCellBytes);
            for (int64_t j = 0; j < columns && read; ++j)
                cache::DecodeGroundCell(row.data() + size_t(j) * cache::kGroundCellBytes,
                                        ground.cells.emplace_back());
        }
        // For each grid the file holds all ground rows, then all maximum rows, in the order
        // WriteCache writes them; the cells carry no marks, so a different order would be decoded
        // as wrong values.
        MaxGrid &maxima = entry.maxima[g];
        maxima = MaxGrid{};
        for (int64_t i = 0; i < rows && read; ++i)
        {
            read = ReadAll(in, row.data(), size_t(columns) * cache::kMaxCellBytes);
            for (int64_t j = 0; j < columns && read; ++j)
                cache::DecodeMaxCell(row.data() + size_t(j) * cache::kMaxCellBytes,
                                     maxima.cells.emplace_back());
        }
        if (!read)
        {
            PvxLogMessage(ORVA::syslog_error, msg::loadCacheFailed, entry.cachePath.c_str());
            return false;
        }
        // The dimensions are set once every cell has been read, so they agree with the number of
        // cells.
        ground.rows = maxima.rows = int32_t(rows);
        ground.columns = maxima.columns = int32_t(columns);
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::cacheFileLoaded, entry.cachePath.c_str());
    return true;
}

// Writes the header and, if asked, the cells of both grids. An empty log is written without cells,
// and the hasData flag in its header keeps a later run from looking for them.
int32_t CInputMaxLog::WriteCache(const LogEntry &entry, bool withGrids)
{
    cache::Header header;
    header.set = entry.set;
    header.hasData = entry.hasData;
    header.interpolate = entry.interpolate;
    const ORVA::pathname data = DataFileOf(entry.path);
    uint64_t time = 0, size = 0;
    // Records what LoadCacheHeader later compares to notice a changed data file. Failing to get it
    // is only a warning, and the cache is still written.
    if (FileTimeAndSize(data, time, size))
    {
        header.lastWriteTime = time;
        header.sizeHigh = uint32_t(size >> 32);
        header.sizeLow = uint32_t(size);
    }
    else
        PvxLogMessage(ORVA::syslog_warning, msg::getFileAttributesFailed, data.c_str());

    ORVA::gzip_file out;
    if (!out.open(entry.cachePath, L"wb"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createCacheFailed, entry.cachePath.c_str());
        return max_log_result::cacheNotWritten;
    }
    uint8_t bytes[cache::kHeaderBytes];
    cache::EncodeHeader(header, bytes);
    if (!WriteAll(out, bytes, sizeof bytes))
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveCacheFailed, entry.cachePath.c_str());
        return max_log_result::cacheNotWritten;
    }
    bool written = true;
    std::vector<uint8_t> row;
    for (int32_t g = 0; g < 2 && withGrids && written; ++g)
    {
        const GroundGrid &ground = entry.ground[g];
        const MaxGrid &maxima = entry.maxima[g];
        const size_t columns = size_t(ground.columns);
        row.resize(columns * cache::kMaxCellBytes);
        for (int32_t i = 0; i < ground.rows && written; ++i)
        {
            for (size_t j = 0; j < columns; ++j)
                cache::EncodeGroundCell(ground.cells[size_t(i) * columns + j],
                                        row.data() + j * cache::kGroundCellBytes);
            written = WriteAll(out, row.data(), columns * cache::kGroundCellBytes);
        }
        // Counts rows and columns by the ground grid, so the maxima must have the same dimensions;
        // ProcessRecords sizes them that way.
        for (int32_t i = 0; i < ground.rows && written; ++i)
        {
            for (size_t j = 0; j < columns; ++j)
                cache::EncodeMaxCell(maxima.cells[size_t(i) * columns + j],
                                     row.data() + j * cache::kMaxCellBytes);
            written = WriteAll(out, row.data(), columns * cache::kMaxCellBytes);
        }
    }
    // close() is called first so that the file is closed even after a failed write. Its result
    // counts as well, because compressed data may be written out only at that point.
    if (!out.close() || !written)
    {
        PvxLogMessage(ORVA::syslog_error, msg::createCacheFailed, entry.cachePath.c_str());
        return max_log_result::cacheNotWritten;
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::cacheFileCreated, entry.cachePath.c_str());
    return result::success;
}
