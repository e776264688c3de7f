// The correction grid's table: found through the installation's setting, read whole and checked once,
// then read by the lookup without a search, a file access or an allocation.
#include "datum_grid.h"

#include <orva/string_type.h>
#include <orva/syslog.h>
#include <orva/xbuffer.h>

#include <platform/os_path.h>
#include <platform/string_resources.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace ORVA
{
using namespace datum_grid;

namespace
{
constexpr double kDegree = latlon_pi / 180.0;
constexpr double kMinLatitude = 20.0 * kDegree;
constexpr double kMaxLatitude = 46.0 * kDegree;
constexpr double kMinLongitude = 120.0 * kDegree;
constexpr double kMaxLongitude = 154.0 * kDegree;

struct row_record
{
    uint32_t first_col;
    uint32_t last_col;
    uint32_t cell_index;
};

struct cell
{
    float dlat;
    float dlon;
};

struct grid_table
{
    std::array<row_record, kRowCount> rows;
    std::vector<cell> cells;

    // The node's cell, or null when the node lies outside the grid or has no value. Rows without data
    // are (1, 0, 0), which no column passes.
    const cell *node(int row, int col) const
    {
        if (row < static_cast<int>(kFirstRow) || row > static_cast<int>(kLastRow))
            return nullptr;
        const row_record &r = rows[static_cast<size_t>(row) - kFirstRow];
        if (col < static_cast<int>(r.first_col) || col > static_cast<int>(r.last_col))
            return nullptr;
        const cell *c = &cells[r.cell_index + (static_cast<uint32_t>(col) - r.first_col)];
        return c->dlat == kNoData ? nullptr : c;
    }
};

// --- Reading and checking a grid file ------------------------------------------------------------

uint32_t get_u16(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t get_u32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float get_float(const unsigned char *p)
{
    return std::bit_cast<float>(get_u32(p));
}

enum class outcome
{
    loaded,
    missing,
    refused
};

// Fills the table from the grid's bytes; false with the reason when any check fails. Every index the
// lookup can compute from a table that passes lies inside its cell array.
bool check_grid(const xbuffer &file, grid_table &table, CStringW &reason)
{
    const uint64_t size = file.size();
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    if (size < kHeaderSize)
    {
        reason.Format(L"%I64u bytes, shorter than the header", size);
        return false;
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    {
        reason = L"not a datum grid (no \"ODGR\" mark)";
        return false;
    }
    if (const uint32_t version = get_u32(bytes + 4); version != kVersion)
    {
        reason.Format(L"version %u, not %u", version, kVersion);
        return false;
    }
    if (const uint32_t rows = get_u32(bytes + 8); rows != kRowCount)
    {
        reason.Format(L"row count %u, not %u", rows, kRowCount);
        return false;
    }
    const uint32_t cell_count = get_u32(bytes + 12);
    const uint64_t expected = kCellsOffset + uint64_t{kCellSize} * cell_count;
    if (size != expected)
    {
        reason.Format(L"%I64u bytes, not %I64u for %u cells", size, expected, cell_count);
        return false;
    }

    uint64_t running = 0;
    for (uint32_t i = 0; i < kRowCount; ++i)
    {
        const unsigned char *p = bytes + kHeaderSize + kRowRecordSize * i;
        row_record r{get_u16(p), get_u16(p + 2), get_u32(p + 4)};
        const uint32_t row = kFirstRow + i;
        if (r.first_col == 1 && r.last_col == 0)
        {
            if (r.cell_index != 0)
            {
                reason.Format(L"row %u: no columns but cell index %u", row, r.cell_index);
                return false;
            }
        }
        else if (r.first_col > r.last_col)
        {
            reason.Format(L"row %u: first column %u above last column %u", row, r.first_col, r.last_col);
            return false;
        }
        else if (r.first_col < kMinColumn || r.last_col > kMaxColumn)
        {
            reason.Format(L"row %u: columns %u to %u outside %u to %u", row, r.first_col, r.last_col, kMinColumn,
                          kMaxColumn);
            return false;
        }
        else if (r.cell_index != running)
        {
            reason.Format(L"row %u: cell index %u, not %I64u", row, r.cell_index, running);
            return false;
        }
        else
        {
            running += r.last_col - r.first_col + 1;
        }
        table.rows[i] = r;
    }
    if (running != cell_count)
    {
        reason.Format(L"the rows hold %I64u cells, the header %u", running, cell_count);
        return false;
    }

    table.cells.resize(cell_count);
    for (uint32_t i = 0; i < cell_count; ++i)
    {
        const unsigned char *p = bytes + kCellsOffset + kCellSize * i;
        const cell c{get_float(p), get_float(p + 4)};
        if (c.dlat != kNoData)
        {
            if (!std::isfinite(c.dlat))
            {
                reason.Format(L"cell %u: dLat is not finite", i);
                return false;
            }
            if (!std::isfinite(c.dlon))
            {
                reason.Format(L"cell %u: dLon is not finite at a node with data", i);
                return false;
            }
        }
        table.cells[i] = c;
    }
    return true;
}

outcome read_grid(const pathname &path, grid_table &table, CStringW &reason)
{
    std::string name;
    if (!platform::to_os_name(path.c_str(), name))
    {
        reason = L"not a file name of this system";
        return outcome::refused;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return outcome::missing;
        const char *text = strerrordesc_np(errno);
        reason.Format(L"cannot be opened (%S)", text != nullptr ? text : "unknown error");
        return outcome::refused;
    }
    // The size is judged before a byte is read, so a huge file costs nothing.
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        reason = L"not a regular file";
        return outcome::refused;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize)
    {
        ::close(fd);
        reason.Format(L"%I64u bytes, more than a grid can hold (%I64u)", static_cast<uint64_t>(st.st_size),
                      kMaxFileSize);
        return outcome::refused;
    }
    xbuffer file;
    if (!file.load(fd))
    {
        reason = L"cannot be read";
        return outcome::refused;
    }
    return check_grid(file, table, reason) ? outcome::loaded : outcome::refused;
}

// --- The process's table ---------------------------------------------------------------------------

std::once_flag g_setting_once;
std::atomic<const grid_table *> g_table{nullptr};

// Every table ever published stays alive until the process ends, so a lookup that read the pointer
// just before a replacement still reads a whole table.
std::mutex g_tables_lock;
std::vector<std::unique_ptr<const grid_table>> &published_tables()
{
    static std::vector<std::unique_ptr<const grid_table>> tables;
    return tables;
}

void publish(std::unique_ptr<const grid_table> table)
{
    const std::lock_guard<std::mutex> guard(g_tables_lock);
    const grid_table *p = table.get();
    if (table)
        published_tables().push_back(std::move(table));
    g_table.store(p, std::memory_order_release);
}

bool install(const pathname &path)
{
    auto table = std::make_unique<grid_table>();
    CStringW reason;
    switch (read_grid(path, *table, reason))
    {
    case outcome::loaded:
        publish(std::move(table));
        return true;
    case outcome::missing:
        // The library's notices go to the log file only: its host may be writing data to its
        // standard output.
        ORVAGetSysLog().file_only(syslog_warning,
                                  L"Datum grid \"%s\" not found; Tokyo datum conversions use the three-parameter shift\n",
                                  path.c_str());
        break;
    case outcome::refused:
        ORVAGetSysLog().file_only(
            syslog_error, L"Datum grid \"%s\" refused: %s; Tokyo datum conversions use the three-parameter shift\n",
            path.c_str(), reason.GetString());
        break;
    }
    publish(nullptr);
    return false;
}

// An address inside this library, to find the library's own file.
const char g_module_anchor = 0;

// ORVADATUM_GRID when set and not empty, else datum_grid.bin in the configuration folder beside the
// library's folder.
pathname grid_path_setting()
{
    if (const char *value = std::getenv("ORVADATUM_GRID"); value != nullptr && value[0] != 0)
        return pathname(platform::from_os_name(value).c_str());
    const pathname module(platform::module_of(&g_module_anchor));
    pathname path = module.dirname();
    path.append_sepchar(L'/');
    path += L"../conf/datum_grid.bin";
    const pathname full = path.get_full_pathname();
    return full.empty() ? path : full;
}

const grid_table *current_table()
{
    std::call_once(g_setting_once, [] { install(grid_path_setting()); });
    return g_table.load(std::memory_order_acquire);
}
} // namespace

bool DatumGridLookup(const latlon &position, latlon &correction)
{
    const grid_table *table = current_table();
    if (table == nullptr)
        return false;
    // Written so that a NaN fails: nothing but a bounded value reaches the integer conversions.
    if (!(position.latitude >= kMinLatitude && position.latitude <= kMaxLatitude &&
          position.longitude >= kMinLongitude && position.longitude <= kMaxLongitude))
        return false;

    const double a = position.latitude / kRowStep;
    const double b = position.longitude / kColStep;
    const int ia = static_cast<int>(a);
    const int ib = static_cast<int>(b);
    const double t = a - ia;
    const double u = b - ib;
    const int row = ia;
    const int col = ib - kColumnOrigin;

    const cell *sw = table->node(row, col);
    if (sw == nullptr)
        return false;
    const cell *se = table->node(row, col + 1);
    if (se == nullptr)
        return false;
    const cell *nw = table->node(row + 1, col);
    if (nw == nullptr)
        return false;
    const cell *ne = table->node(row + 1, col + 1);
    if (ne == nullptr)
        return false;

    const auto blend = [t, u](double s_w, double s_e, double n_w, double n_e) {
        return s_w + (s_e - s_w) * u + (n_w - s_w) * t + (n_e - s_e - n_w + s_w) * u * t;
    };
    correction.latitude = blend(sw->dlat, se->dlat, nw->dlat, ne->dlat);
    correction.longitude = blend(sw->dlon, se->dlon, nw->dlon, ne->dlon);
    return true;
}

namespace detail
{
bool load_datum_grid(const pathname &path)
{
    // The test's or benchmark's grid wins over the installation's for the rest of the process.
    std::call_once(g_setting_once, [] {});
    return install(path);
}
} // namespace detail
} // namespace ORVA
