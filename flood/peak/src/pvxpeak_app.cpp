// The run of pvxpeak: the command line, the interpolated values and the update of the netCDF or
// the CSV maxima with their backup and change log.
#include <pvx/pvxpeak_app.h>

#include <pvx/pvxpeak_messages.h>

#include <orva/format.h>
#include <orva/get_options.h>
#include <orva/text_scan.h>

#include <platform/os_path.h>

#include <netcdf.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <limits>
#include <new>
#include <string>

namespace
{
namespace msg = pvxpeak_msg;

// The fixed texts of the two CSV files.
constexpr const wchar_t *kCountTitle = L"浸水メッシュ数";
// Both CSV files open with this title line; UpdatePeakCsv also writes it back, so the rewritten
// file passes the same header check on a later run.
constexpr const wchar_t *kInterpolatedColumns[] = {L"5mメッシュコード", L"25mメッシュコード", L"浸水位",
                                                   L"5mメッシュ標高", L"補間フラグ"};
constexpr const wchar_t *kMaxallColumns[] = {L"メッシュコード", L"標高",   L"浸水深", L"流速",   L"P1経度", L"P1緯度",
                                             L"P2経度",         L"P2緯度", L"P3経度", L"P3緯度", L"P4経度", L"P4緯度"};
constexpr size_t kInterpolatedFields = std::size(kInterpolatedColumns);
constexpr size_t kMaxallFields = std::size(kMaxallColumns);
// Zero-based index into kMaxallColumns: the field parsed as the old depth and the one whose text
// is replaced when a row changes.
constexpr size_t kMaxallDepthField = 2;

// The change log's lines.
constexpr const wchar_t *kLogCellRemoved = L"%d%d: 削除しました。";
constexpr const wchar_t *kLogRowRemoved = L"%s: 削除しました。";
// Each "%.*f" takes an int precision and then a double, so the arguments must follow as head,
// tail, precision, old depth, precision, new depth.
constexpr const wchar_t *kLogChanged = L"%d%d: 更新しました。%.*f -> %.*f";
constexpr const wchar_t *kLogNoCell = L"%d%d: レコードが存在しません。";

// The length of a mesh code's head.
constexpr int kHeadLength = 8;
// The grid of a netCDF file is bounded by the bytes the file holds: deflate gives at most 1032
// bytes of data for one stored byte, so a grid larger than that claims data the file cannot
// hold. A small grid is taken without that evidence (a file whose variables hold only fill
// values stores no data at all).
constexpr uint64_t kDeflateRatio = 1032;
// 1,048,576 cells.
constexpr uint64_t kCellsWithoutEvidence = uint64_t(1) << 20;

// A line of exactly the given fields.
bool IsHeaderLine(const std::vector<ORVA::CStringW> &fields, const wchar_t *const *names, size_t count)
{
    // The size test comes first so that fields[i] below stays within the vector.
    if (fields.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (fields[i].Compare(names[i]) != 0)
            return false;
    return true;
}

// The number of the line the reader stands on, or of the line that is missing at the end.
ORVA::CStringW LineNumber(const ORVA::csv_file_reader &reader, bool read)
{
    ORVA::CStringW text;
    text.Format(L"%ld", static_cast<int32_t>(read ? reader.linenum() : reader.linenum() + 1));
    return text;
}

// The count of ASCII digits right after the first '.'.
int CountDecimals(const wchar_t *text)
{
    // The digits are counted in the text because the parsed float no longer shows trailing zeros:
    // "12.340" gives 3, "12" gives 0, and counting stops at the first character that is not a
    // digit.
    const wchar_t *point = std::wcschr(text, L'.');
    if (point == nullptr)
        return 0;
    int count = 0;
    for (const wchar_t *c = point + 1; *c >= L'0' && *c <= L'9'; ++c)
        ++count;
    return count;
}

ORVA::CStringW JoinFields(const std::vector<ORVA::CStringW> &fields)
{
    ORVA::CStringW line;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (i != 0)
            line += L',';
        line += fields[i];
    }
    return line;
}

// What differs between the two forms of "depthMax": the stored type, its depth in metres and the
// values of a removed and of a changed cell.
struct ShortDepth
{
    using value_type = int16_t;
    static int get(int ncid, int varid, const size_t *start, const size_t *count, value_type *values)
    {
        return nc_get_vara_short(ncid, varid, start, count, values);
    }
    static int put(int ncid, int varid, const size_t *start, const size_t *count, const value_type *values)
    {
        return nc_put_vara_short(ncid, varid, start, count, values);
    }
    // 123 becomes 1.23 m, so both forms of "depthMax" reach DecidePeak in metres.
    static double metres(value_type value) { return value * 0.01; }
    // A raw marker, not a depth: DepthToCentimetres yields 0 to 32767, so a changed cell cannot be
    // stored as -1.
    static value_type removed() { return -1; }
    static value_type stored(float depth) { return DepthToCentimetres(depth); }
};

struct FloatDepth
{
    using value_type = float;
    static int get(int ncid, int varid, const size_t *start, const size_t *count, value_type *values)
    {
        return nc_get_vara_float(ncid, varid, start, count, values);
    }
    static int put(int ncid, int varid, const size_t *start, const size_t *count, const value_type *values)
    {
        return nc_put_vara_float(ncid, varid, start, count, values);
    }
    static double metres(value_type value) { return value; }
    static value_type removed() { return -1.0f; }
    static value_type stored(float depth) { return depth; }
};

// Reads "depthMax" whole, decides every cell whose key is in the table and writes it back whole.
// meshcodes holds the N heads, then the N tails, in the cell order of "depthMax".
template <class Depth>
int UpdateDepthMax(CPeakChangeLog &log, int ncid, int varid, const std::vector<int32_t> &meshcodes,
                   PeakRecordTable &table, int precision, double tolerance)
{
    // The shape is asked for again here rather than passed in, so the template checks its own
    // buffer sizes whatever the caller has checked.
    std::vector<size_t> start;
    std::vector<size_t> count;
    uint64_t cells = 0;
    if (const int status = CPvxpeakApp::GetVarShape(ncid, varid, start, count, cells); status != NC_NOERR)
        return status;
    // The first test keeps the byte size of the buffer from overflowing; the second ensures that
    // meshcodes[n + i] below exists for every cell.
    if (cells > std::numeric_limits<size_t>::max() / sizeof(typename Depth::value_type) ||
        meshcodes.size() / 2 != cells)
        return NC_EEDGE;
    const size_t n = static_cast<size_t>(cells);
    std::vector<typename Depth::value_type> values(n);
    if (const int status = Depth::get(ncid, varid, start.data(), count.data(), values.data()); status != NC_NOERR)
        return status;
    for (size_t i = 0; i < n; ++i)
    {
        // Head and tail of one cell lie n apart: with n = 6, cell 2 takes its head from
        // meshcodes[2] and its tail from meshcodes[8].
        const MeshKey key{meshcodes[i], meshcodes[n + i]};
        const auto found = table.find(key);
        // A cell without an interpolated record keeps its value and gets no log line.
        if (found == table.end())
            continue;
        const double old_depth = Depth::metres(values[i]);
        float new_depth = 0;
        switch (DecidePeak(found->second, old_depth, tolerance, new_depth))
        {
        case PeakDecision::removed:
            log.Add(kLogCellRemoved, key.head, key.tail);
            // A grid cell cannot be taken out as a CSV row can, so it receives the marker value
            // instead.
            values[i] = Depth::removed();
            break;
        case PeakDecision::changed:
            // The log shows the new depth in metres before it is converted for storage: with
            // 16-bit cells and precision 3, a depth of 1.234 is logged as 1.234 but stored as 123.
            log.Add(kLogChanged, key.head, key.tail, precision, old_depth, precision, static_cast<double>(new_depth));
            values[i] = Depth::stored(new_depth);
            break;
        case PeakDecision::unchanged:
            break;
        }
    }
    // One write after all decisions: an error in reading or deciding leaves the variable
    // untouched. The write also takes place when no cell has changed.
    return Depth::put(ncid, varid, start.data(), count.data(), values.data());
}

// The lengths of the variable's dimensions.
int VarDimensions(int ncid, int varid, std::vector<size_t> &lengths)
{
    int ndims = 0;
    if (const int status = nc_inq_varndims(ncid, varid, &ndims); status != NC_NOERR)
        return status;
    std::vector<int> dims(static_cast<size_t>(ndims));
    // A scalar variable has no dimension identifiers to fetch; its list of lengths stays empty,
    // which GetVarShape counts as one cell.
    if (ndims > 0)
        if (const int status = nc_inq_vardimid(ncid, varid, dims.data()); status != NC_NOERR)
            return status;
    lengths.assign(dims.size(), 0);
    for (size_t i = 0; i < dims.size(); ++i)
        if (const int status = nc_inq_dimlen(ncid, dims[i], &lengths[i]); status != NC_NOERR)
            return status;
    return NC_NOERR;
}
} // namespace

// --- Keys, records and decisions ------------------------------------------------------------

int32_t MeshCodeNumber(const wchar_t *text)
{
    // Parsing stops at the first character that is not a digit: " -12x" gives -12, and an empty
    // text gives 0.
    const wchar_t *c = text;
    while (*c != 0 && std::iswspace(static_cast<wint_t>(*c)))
        ++c;
    const bool negative = *c == L'-';
    if (*c == L'-' || *c == L'+')
        ++c;
    // Read far enough to know the value is beyond the limits, then stop growing it.
    constexpr int64_t kBeyond = int64_t{std::numeric_limits<int32_t>::max()} + 2;
    // Growth stops at 2147483649 or above, one past the magnitude of the smallest 32-bit value, so
    // "-2147483648" is still read exactly. The last step starts from at most 2147483648 and so
    // ends at 21474836489 or less, far inside 64 bits.
    int64_t value = 0;
    for (; *c >= L'0' && *c <= L'9'; ++c)
        if (value < kBeyond)
            value = value * 10 + (*c - L'0');
    if (negative)
        value = -value;
    // Reached by positive input such as "2147483648", which is returned as 2147483647.
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// "5339461123" becomes head 53394611 and tail 23. Both the interpolated values and the CSV rows
// get their keys here, and the netCDF cells must carry the same split in their two planes, or
// lookups in the table would miss.
MeshKey MeshKey::FromCode(const wchar_t *code)
{
    const std::wstring text(code != nullptr ? code : L"");
    // Tail -1 keeps a short code apart from a full one: "1234567" gives {1234567, -1} while
    // "01234567" gives {1234567, 0}. A null code counts as empty and gives {0, -1}.
    if (text.size() < static_cast<size_t>(kHeadLength))
        return {MeshCodeNumber(text.c_str()), -1};
    return {MeshCodeNumber(text.substr(0, kHeadLength).c_str()), MeshCodeNumber(text.c_str() + kHeadLength)};
}

PeakDecision DecidePeak(PeakRecord &record, double old_depth, double tolerance, float &new_depth)
{
    // Set before the decision, so a removed or unchanged cell also counts as matched and
    // AddUnmatched does not list it.
    record.seen = true;
    // Equality removes too: water 3.20 over ground 3.20 leaves no depth. The marker needs its own
    // test, since -9999 lies below ordinary water levels and would otherwise give a depth of about
    // ten thousand metres. new_depth is not set on this path.
    if (record.groundLevel >= record.waterLevel || record.groundLevel == kNoGroundLevel)
        return PeakDecision::removed;
    new_depth = record.waterLevel - record.groundLevel;
    // Water 12.50 over ground 11.20 gives 1.30; against an old depth of 1.25 and a tolerance of
    // 0.005 the difference of 0.05 means changed. new_depth is set for an unchanged cell as well,
    // but the callers use it just for changed ones.
    return std::fabs(static_cast<double>(new_depth) - old_depth) >= tolerance ? PeakDecision::changed
                                                                               : PeakDecision::unchanged;
}

int16_t DepthToCentimetres(float depth)
{
    // Adding 0.5 and truncating rounds to the nearest centimetre: 1.236 m gives 123.6, then 124.1,
    // then 124.
    const double scaled = std::trunc(static_cast<double>(depth / 0.01f) + 0.5);
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends as 0 instead of reaching the cast.
    if (!(scaled >= 0))
        return 0;
    // From about 327.67 m upwards the value is held here, because casting a larger double to
    // int16_t would be undefined.
    if (scaled >= 32767)
        return 32767;
    return static_cast<int16_t>(scaled);
}

// --- Change log -----------------------------------------------------------------------------

bool CPeakChangeLog::Create(const ORVA::pathname &path)
{
    m_lines.clear();
    // Mode "w" empties the log of an earlier run at once, so an update that fails later leaves no
    // old lines that could be taken for its own.
    return m_file.open(path, L"w", false);
}

void CPeakChangeLog::Add(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    ORVA::CStringW line;
    // Formatting may throw, for instance when memory runs out; va_end has to run on that path too
    // before the exception goes on to the caller.
    try
    {
        line.FormatV(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    m_lines.push_back(std::move(line));
}

void CPeakChangeLog::AddUnmatched(const PeakRecordTable &table)
{
    // Meaningful after the last cell has been decided: called earlier, it would list cells that
    // simply have not been reached yet.
    for (const auto &[key, record] : table)
        if (!record.seen)
            Add(kLogNoCell, key.head, key.tail);
}

bool CPeakChangeLog::Commit()
{
    bool written = true;
    for (const ORVA::CStringW &line : m_lines)
        if (m_file.wprintf(L"%s\n", line.GetString()) < 0)
        {
            written = false;
            break;
        }
    m_lines.clear();
    // close stands first in the expression so that the file is closed even after a failed line,
    // and so that an error in writing out buffered text counts as a failure.
    return m_file.close() && written;
}

// --- The run --------------------------------------------------------------------------------

uint32_t CPvxpeakApp::OutOfMemoryMessageId() const
{
    return msg::outOfMemory;
}

bool CPvxpeakApp::Fail(uint32_t id, const wchar_t *first, const wchar_t *second)
{
    const wchar_t *const args[] = {first, second};
    // The count follows the last parameter given, so a message with {1} needs both pointers, as in
    // the format message with file and line number.
    const unsigned count = second != nullptr ? 2 : first != nullptr ? 1 : 0;
    PvxConsolePrint(stderr, L"%s\n", PvxpeakMessages().formatString(id, args, count).GetString());
    SetExitCode(pvxpeak_exit::failed);
    return false;
}

bool CPvxpeakApp::FailNc(int status)
{
    // nc_strerror also gives the system's text for positive errno values, which lets UpdatePeakNc
    // pass ENOENT through here.
    std::fprintf(stderr, "%s\n", nc_strerror(status));
    std::fflush(stderr);
    SetExitCode(pvxpeak_exit::failed);
    return false;
}

void CPvxpeakApp::PrintUsage()
{
    // Usage goes to standard output, unlike the error messages, yet the run still ends with the
    // failure code.
    PvxConsolePrint(stdout, L"%s\n", PvxpeakMessages().formatString(msg::usage, ProgramName().c_str()).GetString());
    SetExitCode(pvxpeak_exit::failed);
}

bool CPvxpeakApp::Run(int argc, const wchar_t *const *argv)
{
    ORVA::CGetOptions parser(argc, argv, L"n");
    bool netcdf = false;
    for (int32_t option = parser.GetNext(); option != -1; option = parser.GetNext())
    {
        if (option != L'n')
        {
            PrintUsage();
            return false;
        }
        netcdf = true;
    }
    // Exactly one argument, the result folder, must remain after the options.
    if (argc - parser.GetIndex() != 1)
    {
        PrintUsage();
        return false;
    }

    // An empty folder is the working folder, never the root.
    ORVA::pathname base(argv[parser.GetIndex()]);
    // For "D:\run" the base becomes "D:\run\MAXALL\" and csv_folder "D:\run\MAXALL\MAXALL_CSV\".
    base.append_sepchar_gracefully(L'\\');
    base.append(L"MAXALL\\");
    const ORVA::pathname csv_folder = base + L"MAXALL_CSV\\";

    PeakRecordTable table;
    int decimals = 0;
    // The interpolated values are read completely first, so a bad line in them ends the run before
    // the maxima, their backup or the log are touched.
    if (!ReadInterpolatedCsv(csv_folder + L"Maxall_Interpolated.csv", table, decimals))
        return false;
    // The finest ground elevation sets the output: three or more decimals give 3 places, fewer
    // give 2. The tolerance is half a unit of the last printed place, so differences below what
    // the output can show do not count as changes.
    const int precision = decimals > 2 ? 3 : 2;
    const double tolerance = decimals > 2 ? 0.0005 : 0.005;

    const ORVA::pathname log_path = csv_folder + L"pvxpeak.log";
    if (netcdf)
        return UpdatePeakNc(base + L"MAXALL.nc", log_path, table, precision, tolerance);
    return UpdatePeakCsv(csv_folder + L"MAXALL.CSV", log_path, table, precision, tolerance);
}

bool CPvxpeakApp::ReadCountLine(ORVA::csv_file_reader &reader)
{
    std::vector<ORVA::CStringW> fields;
    int32_t count = 0;
    // The number is parsed just to prove the line's form; it is not kept or compared with the rows
    // that follow.
    return reader.get_fields(fields) && fields.size() == 1 && ORVA::parse_number(fields[0].GetString(), count);
}

bool CPvxpeakApp::ReadHeaderLines(ORVA::csv_file_reader &reader, const ORVA::pathname &path, const wchar_t *const *names,
                                  size_t count)
{
    std::vector<ORVA::CStringW> fields;
    // The result is kept because the message needs it: a line that was read is reported under its
    // own number, a missing one under the next.
    bool read = reader.get_fields(fields);
    if (!read || !IsHeaderLine(fields, &kCountTitle, 1))
        return Fail(msg::invalidFileFormat, path.c_str(), LineNumber(reader, read));
    if (!ReadCountLine(reader))
        return Fail(msg::invalidFileFormat, path.c_str(), LineNumber(reader, true));
    read = reader.get_fields(fields);
    if (!read || !IsHeaderLine(fields, names, count))
        return Fail(msg::invalidFileFormat, path.c_str(), LineNumber(reader, read));
    return true;
}

bool CPvxpeakApp::ReadInterpolatedCsv(const ORVA::pathname &path, PeakRecordTable &table, int &decimals)
{
    ORVA::csv_file_reader reader;
    if (!reader.open(ORVA::text_encoding::ansi, path))
        return Fail(msg::openFileFailed, path.c_str());

    if (!ReadHeaderLines(reader, path, kInterpolatedColumns, kInterpolatedFields))
        return false;
    std::vector<ORVA::CStringW> fields;

    decimals = 0;
    while (reader.get_fields(fields))
    {
        PeakRecord record;
        // The field count is tested first, so fields 2 (water level) and 3 (ground elevation)
        // exist when they are parsed. Fields 1 and 4 are not examined.
        if (fields.size() != kInterpolatedFields || !ORVA::parse_number(fields[2].GetString(), record.waterLevel) ||
            !ORVA::parse_number(fields[3].GetString(), record.groundLevel))
            return Fail(msg::invalidFileFormat, path.c_str(), LineNumber(reader, true));
        // A later line of the same cell replaces the earlier one.
        table[MeshKey::FromCode(fields[0].GetString())] = record;
        // The maximum runs over all lines, including those later replaced by a line with the same
        // key.
        decimals = std::max(decimals, CountDecimals(fields[3].GetString()));
    }
    return true;
}

namespace
{
// A walk over a classic header, read from the file as it goes so that a large file is not read
// whole; every count is held to the bytes left in the file before anything is sized from it.
class ClassicHeaderWalk
{
public:
    // The version fixes the layout: version 5 has 8-byte counts and types up to NC_UINT64,
    // versions 1 and 2 have 4-byte counts and types up to NC_DOUBLE, and version 1 alone has
    // 4-byte data offsets. The file must stand at its first byte, with left as its full size.
    ClassicHeaderWalk(std::FILE *file, uint64_t left, int version)
        : m_file(file), m_left(left), m_wide(version == 5), m_offset_bytes(version == 1 ? 4 : 8),
          m_last_type(version == 5 ? NC_UINT64 : NC_DOUBLE)
    {
    }

    // magic numrecs dim_list gatt_list var_list
    bool Header()
    {
        uint64_t numrecs = 0, count = 0;
        // The four skipped bytes are the magic, which the caller has already examined. The number
        // of records is read to move past it; its value is not tested.
        if (!Skip(4) || !Count(numrecs) || !List(count))
            return false;
        for (uint64_t i = 0; i < count; ++i)
            if (uint64_t length = 0; !Name() || !Count(length))
                return false;
        if (!Attributes() || !List(count))
            return false;
        for (uint64_t i = 0; i < count; ++i)
        {
            // The order of the calls in the condition below is the order of the fields in the
            // file. dims is compared with the bytes left before it is multiplied: in version 5 a
            // count of 2^61 times 8 would wrap to 0, and the skip would then succeed.
            uint64_t dims = 0, vsize = 0;
            uint32_t type = 0;
            if (!Name() || !Count(dims) || dims > m_left || !Skip(dims * CountBytes()) || !Attributes() ||
                !Type(type) || !Count(vsize) || !Skip(m_offset_bytes))
                return false;
        }
        return true;
    }

private:
    unsigned CountBytes() const { return m_wide ? 8 : 4; }

    bool Skip(uint64_t n)
    {
        // The bound has to be tested here because seeking beyond the end of a file is not an error
        // in itself.
        if (n > m_left || ::fseeko(m_file, static_cast<off_t>(n), SEEK_CUR) != 0)
            return false;
        m_left -= n;
        return true;
    }
    bool Read(unsigned bytes, uint64_t &value)
    {
        unsigned char b[8];
        if (bytes > m_left || std::fread(b, 1, bytes, m_file) != bytes)
            return false;
        m_left -= bytes;
        // Header numbers are big-endian: the bytes 00 00 01 02 give 258.
        value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value = value << 8 | b[i];
        return true;
    }
    bool Count(uint64_t &value) { return Read(CountBytes(), value); }
    bool Type(uint32_t &type)
    {
        uint64_t value = 0;
        // Type 0 and types above the version's last one are refused, which also keeps the index
        // into kTypeBytes within the table.
        if (!Read(4, value) || value < NC_BYTE || value > m_last_type)
            return false;
        type = static_cast<uint32_t>(value);
        return true;
    }
    // n bytes and their padding to four.
    bool Padded(uint64_t n) { return n <= m_left && Skip((n + 3) & ~uint64_t{3}); }
    bool Name()
    {
        uint64_t n = 0;
        // A name of 5 characters takes 8 bytes after its count. Padded tests the length against
        // the bytes left before rounding up, so adding 3 cannot wrap.
        return Count(n) && Padded(n);
    }
    // A list's tag (or the absent list's zero) and a count no larger than the bytes left.
    bool List(uint64_t &count)
    {
        uint64_t tag = 0;
        // An entry takes more than one byte, so a count above the bytes left cannot be true. The
        // tag's value itself is not compared.
        return Read(4, tag) && Count(count) && count <= m_left;
    }
    bool Attributes()
    {
        // Bytes per value, indexed by the type number that Type has accepted; it must reach as far
        // as the largest m_last_type, NC_UINT64. Three NC_SHORT values give 3 * 2 = 6 bytes,
        // padded to 8.
        static constexpr uint64_t kTypeBytes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
        uint64_t count = 0;
        if (!List(count))
            return false;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint64_t n = 0;
            uint32_t type = 0;
            // n is no larger than the bytes left, so its product with a type's size cannot overflow.
            if (!Name() || !Type(type) || !Count(n) || n > m_left || !Padded(n * kTypeBytes[type]))
                return false;
        }
        return true;
    }

    // Borrowed: NetcdfHeaderUsable opens and closes the file.
    std::FILE *m_file;
    // Bytes from the current position to the end of the file; Skip and Read lower it as they
    // advance, and the other checks rely on the two staying in step.
    uint64_t m_left;
    bool m_wide;
    unsigned m_offset_bytes;
    uint64_t m_last_type;
};
} // namespace

bool NetcdfHeaderUsable(const char *os_name)
{
    std::FILE *const file = std::fopen(os_name, "rb");
    if (file == nullptr)
        return false;
    struct Closer
    {
        std::FILE *file;
        ~Closer() { std::fclose(file); }
    } closer{file};
    struct stat file_status = {};
    unsigned char magic[4] = {};
    if (::fstat(::fileno(file), &file_status) != 0)
        return false;
    // Files shorter than four bytes take this way out as well and are left for the library to
    // judge.
    if (std::fread(magic, 1, 4, file) != 4 || magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F')
        return true;
    if (magic[3] != 1 && magic[3] != 2 && magic[3] != 5)
        return false;
    // The walk skips the magic itself and counts from the full file size, so it has to start at
    // the first byte again.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    return ClassicHeaderWalk(file, static_cast<uint64_t>(file_status.st_size), magic[3]).Header();
}

int CPvxpeakApp::GetVarShape(int ncid, int varid, std::vector<size_t> &start, std::vector<size_t> &count,
                             uint64_t &cells)
{
    if (const int status = VarDimensions(ncid, varid, count); status != NC_NOERR)
        return status;
    start.assign(count.size(), 0);
    // Starting from 1 makes a scalar variable one cell. After an overflow the largest value stays
    // through further lengths of one or more, while a length of zero anywhere makes the product 0.
    cells = 1;
    for (const size_t length : count)
        if (__builtin_mul_overflow(cells, static_cast<uint64_t>(length), &cells))
            cells = std::numeric_limits<uint64_t>::max();
    return NC_NOERR;
}

int CPvxpeakApp::UpdateDepthMaxShort(CPeakChangeLog &log, int ncid, int varid, const std::vector<int32_t> &meshcodes,
                                     PeakRecordTable &table, int precision, double tolerance)
{
    return UpdateDepthMax<ShortDepth>(log, ncid, varid, meshcodes, table, precision, tolerance);
}

int CPvxpeakApp::UpdateDepthMaxFloat(CPeakChangeLog &log, int ncid, int varid, const std::vector<int32_t> &meshcodes,
                                     PeakRecordTable &table, int precision, double tolerance)
{
    return UpdateDepthMax<FloatDepth>(log, ncid, varid, meshcodes, table, precision, tolerance);
}

bool CPvxpeakApp::UpdatePeakNc(const ORVA::pathname &nc_path, const ORVA::pathname &log_path, PeakRecordTable &table,
                               int precision, double tolerance)
{
    const ORVA::pathname backup = nc_path + L".bak";
    // The copy is made before the file is checked or opened, so a file refused further down has a
    // backup as well.
    if (!nc_path.copy_file(backup, true))
        return Fail(msg::copyFailed, nc_path.c_str(), backup.c_str());

    std::string os_name;
    if (!platform::to_os_name(nc_path.c_str(), os_name))
        return FailNc(ENOENT);
    // Must come before nc_open, which already builds its lists from the header.
    if (!NetcdfHeaderUsable(os_name.c_str()))
        return Fail(msg::invalidFileFormat, nc_path.c_str(), L"0");
    int ncid = -1;
    if (const int status = nc_open(os_name.c_str(), NC_WRITE, &ncid); status != NC_NOERR)
        return FailNc(status);
    // Whatever ends the update, the file is closed; a failure to close is the update's failure.
    struct Closer
    {
        int ncid;
        ~Closer()
        {
            // close() sets ncid to -1, so a file closed explicitly is not closed a second time
            // here.
            if (ncid >= 0)
                nc_close(ncid);
        }
        int close()
        {
            // The status matters because data still buffered may be written, and fail, at this
            // point; the destructor cannot report that.
            const int status = nc_close(ncid);
            ncid = -1;
            return status;
        }
    } file{ncid};

    CPeakChangeLog log;
    if (!log.Create(log_path))
        return Fail(msg::createFileFailed, log_path.c_str());

    int meshcode = -1;
    int depth_max = -1;
    nc_type depth_type = NC_NAT;
    if (const int status = nc_inq_varid(ncid, "meshcode", &meshcode); status != NC_NOERR)
        return FailNc(status);
    if (const int status = nc_inq_varid(ncid, "depthMax", &depth_max); status != NC_NOERR)
        return FailNc(status);
    if (const int status = nc_inq_vartype(ncid, depth_max, &depth_type); status != NC_NOERR)
        return FailNc(status);

    // "meshcode" must be two planes shaped like "depthMax": anything else would be read past its
    // end or paired with the wrong cells.
    std::vector<size_t> code_start, code_count, depth_start, depth_count;
    uint64_t code_cells = 0, depth_cells = 0;
    if (const int status = GetVarShape(ncid, meshcode, code_start, code_count, code_cells); status != NC_NOERR)
        return FailNc(status);
    if (const int status = GetVarShape(ncid, depth_max, depth_start, depth_count, depth_cells); status != NC_NOERR)
        return FailNc(status);
    // The rank is compared first, which guarantees that code_count[0] exists. A "depthMax" of 300
    // x 400 needs a "meshcode" of 2 x 300 x 400.
    const bool same_cells = code_count.size() == depth_count.size() + 1 && code_count[0] == 2 &&
                            std::equal(depth_count.begin(), depth_count.end(), code_count.begin() + 1);
    if (!same_cells)
        return Fail(msg::invalidFileFormat, nc_path.c_str(), L"0");
    struct stat file_status = {};
    // When the size cannot be had it counts as 0, and the fixed allowance alone applies.
    const uint64_t file_bytes = ::stat(os_name.c_str(), &file_status) == 0 ? uint64_t(file_status.st_size) : 0;
    // Halving turns bytes into 16-bit cells. A file of 1,000 bytes gives 500 * 1032 = 516,000, so
    // the allowance of 1,048,576 holds; one of 10,000,000 bytes may claim up to 5,160,000,000
    // cells.
    const uint64_t held = std::max(kCellsWithoutEvidence, file_bytes / 2 * kDeflateRatio);
    if (depth_cells > held)
        return Fail(msg::invalidFileFormat, nc_path.c_str(), L"0");
    // Two 32-bit codes per cell must be addressable; a grid beyond that is treated as an
    // allocation that failed, before the multiplication below could wrap.
    if (depth_cells > std::numeric_limits<size_t>::max() / (2 * sizeof(int32_t)))
        throw std::bad_alloc();

    // The first dimension varies slowest in the library's order, so the heads fill the first half
    // and the tails the second, as UpdateDepthMax expects.
    std::vector<int32_t> codes(static_cast<size_t>(depth_cells) * 2);
    if (const int status = nc_get_vara_int(ncid, meshcode, code_start.data(), code_count.data(), codes.data());
        status != NC_NOERR)
        return FailNc(status);
    // Any type other than NC_SHORT takes the float path, where the library converts numeric types
    // to and from float.
    const int status = depth_type == NC_SHORT
                           ? UpdateDepthMaxShort(log, ncid, depth_max, codes, table, precision, tolerance)
                           : UpdateDepthMaxFloat(log, ncid, depth_max, codes, table, precision, tolerance);
    if (status != NC_NOERR)
        return FailNc(status);
    // Closed explicitly before the log is written: if the last data cannot be stored, the run
    // fails and the log stays empty.
    if (const int closed = file.close(); closed != NC_NOERR)
        return FailNc(closed);

    log.AddUnmatched(table);
    if (!log.Commit())
        return Fail(msg::createFileFailed, log_path.c_str());
    return true;
}

bool CPvxpeakApp::UpdatePeakCsv(const ORVA::pathname &csv_path, const ORVA::pathname &log_path,
                                PeakRecordTable &table, int precision, double tolerance)
{
    ORVA::csv_file_reader reader;
    if (!reader.open(ORVA::text_encoding::ansi, csv_path))
        return Fail(msg::openFileFailed, csv_path.c_str());

    if (!ReadHeaderLines(reader, csv_path, kMaxallColumns, kMaxallFields))
        return false;

    CPeakChangeLog log;
    // Created after the header check, so a file with the wrong header leaves the previous log in
    // place.
    if (!log.Create(log_path))
        return Fail(msg::createFileFailed, log_path.c_str());

    // Every row is read and checked before the file on disk is touched.
    std::vector<ORVA::CStringW> fields;
    std::vector<ORVA::CStringW> rows;
    while (reader.get_fields(fields))
    {
        float old_depth = 0;
        // Returning here leaves MAXALL.CSV as it was, since the rename comes after the loop; the
        // log has been created but holds no lines.
        if (fields.size() != kMaxallFields || !ORVA::parse_number(fields[kMaxallDepthField].GetString(), old_depth))
            return Fail(msg::invalidFileFormat, csv_path.c_str(), LineNumber(reader, true));
        const MeshKey key = MeshKey::FromCode(fields[0].GetString());
        const auto found = table.find(key);
        if (found != table.end())
        {
            float new_depth = 0;
            switch (DecidePeak(found->second, old_depth, tolerance, new_depth))
            {
            case PeakDecision::removed:
                log.Add(kLogRowRemoved, fields[0].GetString());
                // This continue belongs to the while loop: the row skips the push_back below and
                // so vanishes from the output and its count. The break of the other cases leaves
                // just the switch and keeps the row.
                continue;
            case PeakDecision::changed:
                log.Add(kLogChanged, key.head, key.tail, precision, static_cast<double>(old_depth), precision,
                        static_cast<double>(new_depth));
                // Only the depth text is replaced; the other fields go back as the reader
                // delivered them. With precision 2 a depth of 1.3 is written as "1.30".
                fields[kMaxallDepthField].Format(L"%.*f", precision, static_cast<double>(new_depth));
                break;
            case PeakDecision::unchanged:
                break;
            }
        }
        rows.push_back(JoinFields(fields));
    }
    log.AddUnmatched(table);
    // The file is closed before it is renamed, as an open file may refuse that on some systems.
    reader.close();

    const ORVA::pathname backup = csv_path + L".bak";
    // The original itself becomes the backup and a new file takes its name, so if writing fails
    // afterwards the old content is still under ".bak".
    if (!csv_path.rename_file(backup, true))
        return Fail(msg::renameFailed, csv_path.c_str(), backup.c_str());

    ORVA::stdio_file_ex output;
    if (!output.open(csv_path, L"w", false))
        return Fail(msg::createFileFailed, csv_path.c_str());
    std::vector<ORVA::CStringW> names(std::begin(kMaxallColumns), std::end(kMaxallColumns));
    // The same three lines ReadHeaderLines demands. The count is that of the rows kept: 100 rows
    // with 3 removed give 97. The chain stops at the first line that fails.
    bool written = output.wprintf(L"%s\n", kCountTitle) >= 0 &&
                   output.wprintf(L"%d\n", static_cast<int>(rows.size())) >= 0 &&
                   output.wprintf(L"%s\n", JoinFields(names).GetString()) >= 0;
    for (size_t i = 0; written && i < rows.size(); ++i)
        written = output.wprintf(L"%s\n", rows[i].GetString()) >= 0;
    // close is called first so that it runs even when a line has failed.
    if (!output.close() || !written)
        return Fail(msg::createFileFailed, csv_path.c_str());

    // The log follows the finished target; if it fails here the run reports failure although
    // MAXALL.CSV has already been replaced.
    if (!log.Commit())
        return Fail(msg::createFileFailed, log_path.c_str());
    return true;
}
