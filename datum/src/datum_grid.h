// The Tokyo-to-JGD2000 correction grid: its file layout, the checks a file must pass, and the
// bilinear lookup that every conversion uses.
//
// Nodes lie every 30" of latitude and 45" of longitude; node (row, col) is at latitude row x 30" and
// longitude 100 deg + col x 45", the south-west corner of third-order regional mesh cell (row, col).
// The file, little-endian without padding:
//   0   "ODGR"
//   4   version, uint32, 1
//   8   row count, uint32, 2580 (rows 2884 to 5463)
//   12  cell count n, uint32
//   16  2580 row records in row order: firstCol uint16, lastCol uint16, cellIndex uint32
//   20656  n cells: dLat float, dLon float, JGD2000 minus Tokyo in radians
// A row without data is (1, 0, 0); every other row holds the cells firstCol to lastCol from
// cellIndex, the count of the cells of the rows before it. dLat -9999 marks a node without a value.
#pragma once

#include <orva/datum/tky_jgd.h>
#include <orva/pathname.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
namespace datum_grid
{
inline constexpr char kMagic[4] = {'O', 'D', 'G', 'R'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kFirstRow = 2884;
inline constexpr uint32_t kRowCount = 2580;
inline constexpr uint32_t kLastRow = kFirstRow + kRowCount - 1;
// Columns of 120 deg E to 154 deg E, the bounds of the lookup.
inline constexpr uint32_t kMinColumn = 1600;
inline constexpr uint32_t kMaxColumn = 4321;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kRowRecordSize = 8;
inline constexpr size_t kCellSize = 8;
inline constexpr size_t kCellsOffset = kHeaderSize + kRowRecordSize * kRowCount;
// Every row full from the first to the last column.
inline constexpr uint64_t kMaxFileSize =
    kCellsOffset + uint64_t{kCellSize} * kRowCount * (kMaxColumn - kMinColumn + 1);
inline constexpr float kNoData = -9999.0f;

// Node spacing in radians: 30" and 45".
inline constexpr double kRowStep = latlon_pi / 21600.0;
inline constexpr double kColStep = latlon_pi / 14400.0;
// Column 0 lies at 100 deg E, 8000 steps of 45" east of Greenwich.
inline constexpr int kColumnOrigin = 8000;
} // namespace datum_grid

// The correction (dLat, dLon) in radians at a Tokyo-datum position. False, with the output
// unwritten, outside 20-46 deg N and 120-154 deg E (bounds included; a NaN is outside) and wherever
// one of the four nodes around the position lies outside the grid or has no value.
bool DatumGridLookup(const latlon &position, latlon &correction);

namespace detail
{
// For the library's tests and benchmark only: loads and checks a grid file as the first lookup does
// and makes it the table of every later lookup; the path setting is then never read. A file that
// is missing or refused (logged, as at the first lookup) leaves the table empty.
ORVADATUM_API bool load_datum_grid(const pathname &path);
} // namespace detail
} // namespace ORVA
