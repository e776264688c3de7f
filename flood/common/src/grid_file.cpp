// Reading grid data files and the cache key of a grid.
#include <pvx/grid_file.h>
#include <pvx/pvx_app.h>

#include <orva/md5.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// Load reads the header and the cells straight into int32 memory with no byte swapping, so a
// big-endian build has to stop here.
static_assert(std::endian::native == std::endian::little, "grid values are read in place as little-endian int32");

void CPvxIntGrid::Resize(int32_t rows, int32_t columns, int32_t fill)
{
    // Negative sizes count as zero. If the shape is unchanged the cells stay as they are, so a
    // call with the same size does not reset them to fill.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    if (rows == m_rows && columns == m_columns)
        return;
    m_rows = rows;
    m_columns = columns;
    // Both factors are widened before multiplying: 70000 x 70000 is 4.9 billion cells, too many
    // for 32 bits.
    m_cells.resize(size_t(rows) * size_t(columns), fill);
}

bool PvxIsSafeDataName(const wchar_t *dataName)
{
    if (dataName == nullptr || *dataName == 0 || *dataName == L'/' || *dataName == L'\\')
        return false;
    // Setting bit 0x20 folds ASCII capitals to lower case, so "C:" and "c:" are both refused.
    // Reading dataName[1] is in bounds because the first character is not the terminator.
    const wchar_t first = dataName[0] | 0x20;
    if (first >= L'a' && first <= L'z' && dataName[1] == L':')
        return false;
    const wchar_t *component = dataName;
    for (const wchar_t *p = dataName;; ++p)
    {
        if (*p != 0 && *p != L'/' && *p != L'\\')
            continue;
        // The component that ends at p has length p - component. "a/../b" is refused, while "a..b"
        // and "..." pass. The terminator ends a component too, so a trailing ".." is caught before
        // the name is accepted.
        if (p - component == 2 && component[0] == L'.' && component[1] == L'.')
            return false;
        if (*p == 0)
            return true;
        component = p + 1;
    }
}

// Rounds origin / cellSize to the nearest cell index, with halves going to the even one, and gives
// the half-open range [first, end). With a cell size of 10, origin 25 gives 2.5 and index 2, and
// origin 35 gives 3.5 and index 4. The outputs are written only on success.
bool CPvxFloatGrid::CellSpan(double origin, double cellSize, uint32_t count, int32_t &first, int32_t &end)
{
    if (!std::isfinite(origin) || !std::isfinite(cellSize) || !(cellSize > 0))
        return false;
    const double exact = origin / cellSize;
    const double below = std::floor(exact);
    const double fraction = exact - below;
    double index = fraction > 0.5 ? below + 1 : below;
    if (fraction == 0.5 && std::fmod(below, 2.0) != 0)
        index = below + 1;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    // The range is checked in double because converting an out-of-range double to int32 is
    // undefined. This also refuses a quotient that overflowed to infinity.
    if (!(index >= kMin && index + double(count) <= kMax))
        return false;
    first = int32_t(index);
    // The sum needs 64 bits because count alone may exceed the int32 range, as when first is near
    // the minimum.
    end = int32_t(int64_t(first) + count);
    return true;
}

CPvxFloatGrid::CPvxFloatGrid(const int32_t first[2], const int32_t end[2], double cellSizeX, double cellSizeY,
                             uint8_t flag)
    : m_first{first[0], first[1]}, m_end{end[0], end[1]}, m_cellSize{cellSizeX, cellSizeY}, m_flag(flag)
{
}

bool CPvxFloatGrid::Load(const IPvxDataFiles &files, const wchar_t *dataName, int32_t identifier)
{
    ORVA::stdio_file_ex file;
    if (!files.OpenDataFile(file, dataName))
        return false;
    return Load(file, identifier);
}

// The file holds three int32 values (identifier, rows, columns) and then the cells. Both sizes
// must equal the extents given to the constructor.
bool CPvxFloatGrid::Load(ORVA::stdio_file_ex &file, int32_t identifier)
{
    const int64_t rows = int64_t(m_end[0]) - m_first[0];
    const int64_t columns = int64_t(m_end[1]) - m_first[1];
    int32_t header[3] = {};
    bool ok = file.read(header, sizeof header, 1);
    if (ok && (header[0] != identifier || header[1] != rows || header[2] != columns || rows < 0 || columns < 0))
    {
        file.set_invalid_format();
        ok = false;
    }
    // The values are allocated only once the file is known to hold them all.
    if (ok)
    {
        // A 3 x 4 grid needs 12 + 48 = 60 bytes. At 59 bytes the division gives 11, which is below
        // 12, and the file is refused. Extra bytes at the end are accepted.
        const int64_t length = file.file_length();
        // rows x columns stays below 2^62 here; times 4 it could pass the 64-bit range.
        if (length < 12 || rows * columns > (length - 12) / 4)
        {
            file.set_read_error();
            ok = false;
        }
    }
    if (ok)
    {
        // Cleared before the cells change, so the next WriteCacheKey hashes the new values.
        m_digestDone = false;
        m_values.Resize(int32_t(rows), int32_t(columns), 0);
        // The rows follow each other in the file as in the array: one read takes them all (a
        // header of two billion empty rows must not cost two billion reads).
        if (rows * columns != 0)
            ok = file.read(m_values.Data(), sizeof(int32_t), size_t(rows * columns));
    }
    if (!ok)
    {
        PvxSysLog(ORVA::syslog_error, L"%s\n", file.get_error_message().GetString());
        return false;
    }
    return true;
}

// Feeds the cell range and an MD5 of the values to the stream. The digest is kept until the next
// load, so repeated calls do not hash the grid again.
void CPvxFloatGrid::WriteCacheKey(CCacheUpdater &stream)
{
    if (!m_digestDone)
    {
        ORVA::MD5_CTX context;
        ORVA::MD5Init(&context);
        ORVA::MD5Update(&context, m_values.Data(), m_values.CellCount() * sizeof(int32_t));
        ORVA::MD5Final(m_digest, &context);
        m_digestDone = true;
    }
    stream.Update(m_first, sizeof m_first);
    stream.Update(m_end, sizeof m_end);
    stream.Update(m_digest, sizeof m_digest);
}
