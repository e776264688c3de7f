#include "grid_fixture.h"

#include <orva/pathname.h>
#include <orva/syslog.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace datum_test
{
using namespace ORVA::datum_grid;

double model_dlat_seconds(double row, double col)
{
    const double r = row - 4284;
    const double c = col - 3184;
    return 11.65 + 0.05 * r - 0.02 * c + 0.001 * r * c;
}

double model_dlon_seconds(double row, double col)
{
    const double r = row - 4284;
    const double c = col - 3184;
    return -11.64 + 0.03 * r + 0.04 * c - 0.002 * r * c;
}

void grid_file::add_row(uint32_t row, uint32_t first, uint32_t last)
{
    row_data &r = m_rows[row];
    r.first = first;
    r.last = last;
    r.cells.clear();
    for (uint32_t col = first; col <= last; ++col)
        r.cells.push_back({static_cast<float>(model_dlat_seconds(row, col) * kArcSecond),
                           static_cast<float>(model_dlon_seconds(row, col) * kArcSecond)});
}

void grid_file::set_node(uint32_t row, uint32_t col, float dlat, float dlon)
{
    row_data &r = m_rows.at(row);
    r.cells.at(col - r.first) = {dlat, dlon};
}

node_value grid_file::node(uint32_t row, uint32_t col) const
{
    const row_data &r = m_rows.at(row);
    return r.cells.at(col - r.first);
}

uint32_t grid_file::cell_count() const
{
    uint32_t n = 0;
    for (const auto &[row, r] : m_rows)
        n += static_cast<uint32_t>(r.cells.size());
    return n;
}

std::string grid_file::bytes() const
{
    const uint32_t n = cell_count();
    std::string out(kCellsOffset + kCellSize * n, '\0');
    out.replace(0, 4, kMagic, 4);
    put_u32(out, 4, kVersion);
    put_u32(out, 8, kRowCount);
    put_u32(out, 12, n);
    for (uint32_t row = kFirstRow; row <= kLastRow; ++row)
        put_u16(out, row_offset(row), 1);
    uint32_t index = 0;
    for (const auto &[row, r] : m_rows)
    {
        const size_t at = row_offset(row);
        put_u16(out, at, static_cast<uint16_t>(r.first));
        put_u16(out, at + 2, static_cast<uint16_t>(r.last));
        put_u32(out, at + 4, index);
        for (const node_value &c : r.cells)
        {
            put_float(out, kCellsOffset + kCellSize * index, c.dlat);
            put_float(out, kCellsOffset + kCellSize * index + 4, c.dlon);
            ++index;
        }
    }
    return out;
}

grid_file standard_grid()
{
    grid_file g;
    for (uint32_t row = 4282; row <= 4287; ++row)
        g.add_row(row, kMinColumn, row == kShortRow ? kShortRowLastCol : kMaxColumn);
    g.set_node(kMissingRow, kMissingCol, kNoData, std::numeric_limits<float>::quiet_NaN());
    g.add_row(5462, 3180, 3190);
    g.add_row(5463, 3180, 3190);
    return g;
}

void put_u16(std::string &bytes, size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<char>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

void put_u32(std::string &bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_float(std::string &bytes, size_t offset, float value)
{
    put_u32(bytes, offset, std::bit_cast<uint32_t>(value));
}

size_t row_offset(uint32_t row)
{
    return kHeaderSize + kRowRecordSize * (row - kFirstRow);
}

namespace
{
// The angle x near units x step for which x / step gives units exactly; units x step itself when no
// double does (the quotients of neighbouring angles can step over a unit count with many bits).
double exact_angle(double units, double step)
{
    const double plain = units * step;
    double x = plain;
    for (int i = 0; i < 16; ++i)
    {
        const double back = x / step;
        if (back == units)
            return x;
        x = std::nextafter(x, back < units ? std::numeric_limits<double>::infinity()
                                           : -std::numeric_limits<double>::infinity());
    }
    return plain;
}
} // namespace

ORVA::latlon grid_position(double row, double col)
{
    return ORVA::latlon(exact_angle(row, kRowStep), exact_angle(kColumnOrigin + col, kColStep));
}

scratch::scratch()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvadatum_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    m_path = pattern;
    ORVA::ORVAGetSysLog().init_path(ORVA::pathname((m_path.wstring() + L"/").c_str()), ORVA::syslog::option_quiet,
                                    L"datum", L".log");
}

scratch::~scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path scratch::write(const std::string &name, const std::string &bytes) const
{
    const std::filesystem::path file = m_path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::vector<std::string> scratch::log_lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_path / "datum.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void scratch::clear_log() const
{
    std::error_code ignored;
    std::filesystem::remove(m_path / "datum.log", ignored);
}
} // namespace datum_test
