// Land-use tiles: header checks, the cell lookup, the code tables and the labels.
#include "tile_fields.h"

#include <orva/geodata/landuse_data.h>
#include <orva/kernel_strings.h>

#include <cmath>

namespace ORVA
{
using tile_detail::get_field;

namespace
{
constexpr unsigned char translate_table[] = {0, 2, 3, 15, 15, 1, 1, 7, 15, 11, 15, 14, 15, 15, 16, 16, 12, 11, 11};
constexpr unsigned first_landuse_label = 36; // "landuse01"
constexpr unsigned first_glcc_label = 52;    // "glcc00"

// The index of a fraction of n cells; the test is made in double, so a NaN or huge value never
// reaches an integer conversion.
int cell_index(double f, int n)
{
    // With n = 10, a fraction of 3.7 gives cell 3, and -0.4 truncates to negative zero, which
    // passes the test below and gives cell 0.
    const double t = std::trunc(f);
    // Whatever fails the test ends in the last cell: for n = 10 that is NaN, -1 and below, and 9
    // and above.
    if (!(t >= 0) || t >= n - 1)
        return n - 1;
    return static_cast<int>(t);
}
} // namespace

// Fields are read at fixed byte offsets, so the layout of the struct in memory does not matter.
// The last one ends at byte 48, and the callers check the buffer size before they call.
landuse_header landuse_header::read(const char *b)
{
    landuse_header h;
    h.signature = get_field<uint32_t>(b, 0);
    h.height = get_field<uint16_t>(b, 4);
    h.width = get_field<uint16_t>(b, 6);
    h.classification = get_field<int32_t>(b, 8);
    h.reserved = get_field<uint32_t>(b, 12);
    h.south = get_field<double>(b, 16);
    h.north = get_field<double>(b, 24);
    h.west = get_field<double>(b, 32);
    h.east = get_field<double>(b, 40);
    return h;
}

landuse_data::landuse_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata,
                           landuse_dataset_interface *dataset)
    : datum(id, metadata), m_dataset(dataset)
{
}

landuse_data::~landuse_data() = default;

intrusive_ptr<dataset_interface> landuse_data::dataset() const { return m_dataset; }

bool landuse_data::verify(const xbuffer &bytes)
{
    // This must come before the read, which looks at the whole header.
    if (bytes.size() < landuse_header::size)
        return false;
    const landuse_header h = landuse_header::read(bytes.cdata());
    if (h.signature != landuse_header::signature_value || h.height < 4 || h.width < 4)
        return false;
    // The product is formed in 64 bits because 65535 * 65535 does not fit an int. Each cell takes
    // one byte.
    if (bytes.size() < landuse_header::size + uint64_t{h.width} * h.height)
        return false;
    return tile_detail::bounds_within_globe(h.south, h.north, h.west, h.east);
}

// A refused buffer leaves the tile loaded before, and its state, as they were.
bool landuse_data::load(const xbuffer &bytes)
{
    if (!verify(bytes))
        return false;
    m_buffer = bytes;
    initialized(true);
    return true;
}

landuse_header landuse_data::header() const
{
    if (m_buffer.size() < landuse_header::size)
        return landuse_header();
    return landuse_header::read(m_buffer.cdata());
}

// The cells follow the header directly. The pointer leads into m_buffer, so it must not be kept
// across another load.
const unsigned char *landuse_data::data() const
{
    return reinterpret_cast<const unsigned char *>(m_buffer.cdata() + landuse_header::size);
}

unsigned char landuse_data::value(int i, int j) const
{
    // Cells lie row after row: with a width of 100, i = 5 and j = 2 read byte 205. The indexes are
    // not checked here, so the caller keeps them inside the header's width and height.
    return data()[static_cast<size_t>(i) + static_cast<size_t>(j) * get_field<uint16_t>(m_buffer.cdata(), 6)];
}

unsigned char landuse_data::value(const latlon &position) const
{
    if (!is_initialized())
        return 0;
    const landuse_header h = header();
    // With west 130, east 131 and a width of 100, longitude 130.25 gives 25. The east edge itself
    // gives 100, which cell_index brings back to 99.
    const int c = cell_index((position.longitude - h.west) * h.width / (h.east - h.west), h.width);
    // Row 0 is the southernmost row, since the distance is taken from the south edge.
    const int r = cell_index((position.latitude - h.south) * h.height / (h.north - h.south), h.height);
    return value(c, r);
}

const unsigned char *landuse_data::get_translate_table() { return translate_table; }

int landuse_data::get_translate_table_size() { return static_cast<int>(sizeof translate_table); }

CStringW landuse_data::get_landuse_label(int landuse_class)
{
    if (landuse_class < 1 || landuse_class > 16)
        return CStringW();
    // Classes count from 1, hence the -1: class 1 takes string 36 and class 16 takes string 51,
    // just below the first glcc label.
    return kernel_string(first_landuse_label + landuse_class - 1);
}

CStringW landuse_data::get_glcc_label(int glcc_class)
{
    if (glcc_class < 0 || glcc_class > 24)
        return CStringW();
    return kernel_string(first_glcc_label + glcc_class);
}
} // namespace ORVA
