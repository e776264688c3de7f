// Synthetic correction grids for the datum tests and benchmark, written in the library's file layout,
// a scratch folder that holds them with the kernel log, and positions that land exactly on a chosen
// fraction of a grid cell.
//
// The node values are a bilinear function of row and column chosen here (arc-seconds, converted to
// radians and stored as floats); they are not the published correction parameters.
#pragma once

#include "datum_grid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace datum_test
{
inline constexpr double kArcSecond = ORVA::latlon_pi / 648000.0;

struct node_value
{
    float dlat;
    float dlon;
};

// The model of the standard grid in arc-seconds, centred on row 4284 and column 3184 (35.7 N
// 139.8 E), where it gives about +11.65" and -11.64".
double model_dlat_seconds(double row, double col);
double model_dlon_seconds(double row, double col);

class grid_file
{
public:
    // Fills the row's columns first to last with the model's values.
    void add_row(uint32_t row, uint32_t first, uint32_t last);
    // Sets a stored node of a row added before.
    void set_node(uint32_t row, uint32_t col, float dlat, float dlon);
    // The stored floats of a node of a row added before.
    node_value node(uint32_t row, uint32_t col) const;
    uint32_t cell_count() const;
    // The whole file; rows not added are (1, 0, 0).
    std::string bytes() const;

private:
    struct row_data
    {
        uint32_t first;
        uint32_t last;
        std::vector<node_value> cells;
    };
    std::map<uint32_t, row_data> m_rows;
};

// Rows 4282 to 4287 with data from 120 to 154 deg E, except row 4286, which stops at column 3187;
// node (4283, 3185) without a value (its dLon NaN, which the file may hold there); and rows 5462 and
// 5463, the grid's last, with columns 3180 to 3190.
grid_file standard_grid();
inline constexpr uint32_t kMissingRow = 4283;
inline constexpr uint32_t kMissingCol = 3185;
inline constexpr uint32_t kShortRow = 4286;
inline constexpr uint32_t kShortRowLastCol = 3187;

// Little-endian edits of a file's bytes.
void put_u16(std::string &bytes, size_t offset, uint16_t value);
void put_u32(std::string &bytes, size_t offset, uint32_t value);
void put_float(std::string &bytes, size_t offset, float value);
size_t row_offset(uint32_t row);

// The position where the lookup's latitude unit count is row and its longitude count 8000 + col
// (fractions allowed), exactly wherever a double gives that count (always so far for nodes and for
// halves and quarters of a cell), so a node or a chosen cell fraction is hit without rounding.
ORVA::latlon grid_position(double row, double col);

// A private folder removed at the end, with the kernel log pointed at "datum.log" inside it.
class scratch
{
public:
    scratch();
    ~scratch();
    scratch(const scratch &) = delete;
    scratch &operator=(const scratch &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path write(const std::string &name, const std::string &bytes) const;
    // The log's lines so far (UTF-8, line ends removed); clear_log empties it.
    std::vector<std::string> log_lines() const;
    void clear_log() const;

private:
    std::filesystem::path m_path;
};
} // namespace datum_test
