// Elevation tiles: header checks, sample lookups and averages.
#include "dem_grid.h"

#include <orva/geodata/dataset_impl.h>
#include <orva/geodata/dem_data.h>

#include <cfloat>
#include <cmath>

namespace ORVA
{
using tile_detail::clamp_index;
using tile_detail::get_field;
using tile_detail::grid;
using tile_detail::put_field;
using tile_detail::wrap_offset;

namespace tile_detail
{
double wrap_offset(double v, double start, double end)
{
    double a = v - start;
    const double span = end - start;
    if (a >= 0 && a <= span)
        return a;
    if (!(a >= 0 && a < two_pi)) {
        // fmod keeps the sign of its first argument, so a negative remainder needs one more turn
        // to reach the range from 0 to two_pi.
        a = std::fmod(a, two_pi);
        if (a < 0)
            a += two_pi;
    }
    // A value outside the span is measured from the nearer edge: with a span of 0.1, an offset of
    // 0.2 stays 0.2, while 6.2 becomes about -0.083, just before start.
    if (a <= span || two_pi - a > a - span)
        return a;
    return a - two_pi;
}

// Every inner sample (rows and columns 1 to n - 2) takes part: those are the samples the tile
// shows, and leaving any out could make the renderer's bounding slab too small.
void compute_bounding_values(char *bytes)
{
    const grid g(bytes);
    const double south = get_field<double>(bytes, 32), north = get_field<double>(bytes, 40);
    const double west = get_field<double>(bytes, 48), east = get_field<double>(bytes, 56);
    // Samples 1 and n - 2 lie on the tile's edges and the outer ring lies beyond them, which
    // leaves n - 3 intervals: a width of 5 has inner samples 1, 2 and 3, and two steps between
    // them.
    const double gridw = (east - west) / (g.width - 3), gridh = (north - south) / (g.height - 3);
    const double latc = (south + north) / 2, lonc = (west + east) / 2;
    // Unit vector from the globe's centre towards the middle of the tile; the slab is measured
    // along it.
    const double cx = std::cos(lonc) * std::cos(latc), cy = std::sin(lonc) * std::cos(latc),
                 cz = std::sin(latc);
    double emin = DBL_MAX, emax = -DBL_MAX, dmin = DBL_MAX, dmax = -DBL_MAX;
    for (int j = 1; j <= g.height - 2; ++j) {
        const double lat = south + (j - 1) * gridh;
        const double clat = std::cos(lat), slat = std::sin(lat);
        for (int i = 1; i <= g.width - 2; ++i) {
            const double lon = west + (i - 1) * gridw;
            double e = g.elevation(i, j);
            // Missing samples count as height 0, so they widen the bounds to include sea level.
            if (e == dem_no_data)
                e = 0;
            // Distance of the sample from the globe's centre, projected on the middle direction,
            // with a sphere of 6370000 metres.
            const double d = (6370000 + e) * (clat * std::cos(lon) * cx + clat * std::sin(lon) * cy + slat * cz);
            emin = std::min(emin, e);
            emax = std::max(emax, e);
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
        }
    }
    // Cosine of the angle between the south-west corner and the middle. Dividing a plane's
    // distance by it gives the radius at which the corner's direction meets that plane.
    const double ck = std::cos(south) * std::cos(west) * cx + std::cos(south) * std::sin(west) * cy +
                      std::sin(south) * cz;
    // These offsets are the max_elevation, min_elevation, outer_radius and inner_radius fields of
    // dem_header, with the maximum ahead of the minimum.
    put_field(bytes, 16, clamp_to<int16_t>(emax, INT16_MIN, INT16_MAX));
    put_field(bytes, 18, clamp_to<int16_t>(emin, INT16_MIN, INT16_MAX));
    put_field(bytes, 20, clamp_to<int32_t>(dmax / ck, INT32_MIN, INT32_MAX));
    put_field(bytes, 24, clamp_to<int32_t>(dmin / ck, INT32_MIN, INT32_MAX));
}

// Raw 0 is kept for missing data. A height of 12 gives 1200 + 999900 = 1001100, and the offset has
// to equal the base_value that generate_scale writes.
uint32_t centimetre_raw(double e)
{
    if (e == dem_no_data)
        return 0;
    // Converting a double beyond the range of int64_t is undefined; limits of 4e18 fit and leave
    // room for the addition.
    return static_cast<uint32_t>(clamp_to<int64_t>(100 * e + 0.5, -4e18, 4e18) + 999900);
}
} // namespace tile_detail

// The offsets are the stored layout. They have to agree with write and with the direct field reads
// in position_fx, position_fy, flag_index and compute_bounding_values.
dem_header dem_header::read(const char *b)
{
    dem_header h;
    h.signature = get_field<uint32_t>(b, 0);
    h.height = get_field<uint16_t>(b, 4);
    h.width = get_field<uint16_t>(b, 6);
    h.steps_per_metre = get_field<uint16_t>(b, 8);
    h.bits = get_field<uint16_t>(b, 10);
    h.reserved = get_field<uint32_t>(b, 12);
    h.max_elevation = get_field<int16_t>(b, 16);
    h.min_elevation = get_field<int16_t>(b, 18);
    h.outer_radius = get_field<int32_t>(b, 20);
    h.inner_radius = get_field<int32_t>(b, 24);
    h.base_value = get_field<int32_t>(b, 28);
    h.south = get_field<double>(b, 32);
    h.north = get_field<double>(b, 40);
    h.west = get_field<double>(b, 48);
    h.east = get_field<double>(b, 56);
    return h;
}

void dem_header::write(char *b) const
{
    put_field(b, 0, signature);
    put_field(b, 4, height);
    put_field(b, 6, width);
    put_field(b, 8, steps_per_metre);
    put_field(b, 10, bits);
    put_field(b, 12, reserved);
    put_field(b, 16, max_elevation);
    put_field(b, 18, min_elevation);
    put_field(b, 20, outer_radius);
    put_field(b, 24, inner_radius);
    put_field(b, 28, base_value);
    put_field(b, 32, south);
    put_field(b, 40, north);
    put_field(b, 48, west);
    put_field(b, 56, east);
}

dem_data::dem_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, dem_dataset_interface *dataset)
    : datum(id, metadata), m_dataset(dataset)
{
}

dem_data::~dem_data() = default;

intrusive_ptr<dataset_interface> dem_data::dataset() const { return m_dataset; }

intrusive_ptr<dem_dataset_interface> create_dem_dataset(data_loader &loader)
{
    return new dataset_impl<dem_data, dem_dataset_interface>(L"DEM", data_type_dem, loader);
}

// Sizes are computed in 64 bits: a 32-bit product wraps for the largest grids and would let a short
// buffer pass. Grids below 5 x 5 are refused: 3 samples leave no inner cell and a zero spacing
// divisor. Each bound test is written so that a NaN fails it.
bool dem_data::verify(const xbuffer &bytes)
{
    if (bytes.size() < dem_header::size)
        return false;
    const dem_header h = dem_header::read(bytes.cdata());
    if (h.signature != dem_header::signature_value)
        return false;
    if (h.height < 5 || h.width < 5 || h.height % 2 == 0 || h.width % 2 == 0)
        return false;
    // derive divides by steps_per_metre, so zero must not get past this test.
    if ((h.bits != 16 && h.bits != 32) || h.steps_per_metre == 0)
        return false;
    // Only the samples are required here; the landside flags behind them are optional, and derive
    // finds out whether they are present.
    const uint64_t samples = uint64_t{h.width} * h.height * (h.bits / 8);
    if (bytes.size() < dem_header::size + samples)
        return false;
    return tile_detail::bounds_within_globe(h.south, h.north, h.west, h.east);
}

bool dem_data::load(const xbuffer &bytes)
{
    // Checking before the assignment means that a refused buffer leaves the tile's present
    // contents as they were.
    if (!verify(bytes))
        return false;
    m_buffer = bytes;
    derive();
    initialized(true);
    return true;
}

void dem_data::derive()
{
    const dem_header h = cheader();
    m_scale = 1.0 / h.steps_per_metre;
    m_gridw = (h.east - h.west) / (h.width - 3);
    m_gridh = (h.north - h.south) / (h.height - 3);
    m_igridw = 1 / m_gridw;
    m_igridh = 1 / m_gridh;
    const uint64_t count = uint64_t{h.width} * h.height;
    // Flags take one byte per sample after the grid. A 5 x 5 grid of 16 bits has 50 bytes of
    // samples, so flags begin 50 bytes after the header and need 25 more. Offset 0 means no flags,
    // which is unambiguous because the header is there.
    const uint64_t flags_end = dem_header::size + (h.bits / 8 + 1) * count;
    m_landside_offset = m_buffer.size() >= flags_end
                            ? static_cast<uint32_t>(dem_header::size + h.bits / 8 * count)
                            : 0;
}

dem_header dem_data::cheader() const
{
    // A default header lets callers such as set_elevation ask before a tile is loaded.
    if (m_buffer.size() < dem_header::size)
        return dem_header();
    return dem_header::read(m_buffer.cdata());
}

const uint16_t *dem_data::data16() const
{
    // The width is not checked against the header: use this for 16 bits and data32 for 32. The
    // pointer is valid only while the buffer stays in place.
    return reinterpret_cast<const uint16_t *>(m_buffer.cdata() + dem_header::size);
}
const uint32_t *dem_data::data32() const
{
    return reinterpret_cast<const uint32_t *>(m_buffer.cdata() + dem_header::size);
}
// Writes through the mutable pointers leave the header's bounds unchanged, unlike set_elevation,
// which recomputes them.
uint16_t *dem_data::data16() { return reinterpret_cast<uint16_t *>(m_buffer.data() + dem_header::size); }
uint32_t *dem_data::data32() { return reinterpret_cast<uint32_t *>(m_buffer.data() + dem_header::size); }

double dem_data::elevation(int i, int j) const { return grid(m_buffer.cdata()).elevation(i, j); }

// Gives 0 at the west edge and width - 3 at the east edge, so the matching column is the result
// plus 1. The middle of a tile 5 wide gives 1.0, which is column 2.
double dem_data::position_fx(double longitude) const
{
    const char *b = m_buffer.cdata();
    const double west = get_field<double>(b, 48), east = get_field<double>(b, 56);
    return wrap_offset(longitude, west, east) * (get_field<uint16_t>(b, 6) - 3) / (east - west);
}

double dem_data::position_fy(double latitude) const
{
    const char *b = m_buffer.cdata();
    const double south = get_field<double>(b, 32), north = get_field<double>(b, 40);
    return wrap_offset(latitude, south, north) * (get_field<uint16_t>(b, 4) - 3) / (north - south);
}

// Rows run from south to north. Valid only when m_landside_offset is not 0, which both callers
// test first.
size_t dem_data::flag_index(int i, int j) const
{
    return m_landside_offset + static_cast<size_t>(j) * get_field<uint16_t>(m_buffer.cdata(), 6) + i;
}

bool dem_data::landside_at(int i, int j) const
{
    return m_landside_offset != 0 && m_buffer.cdata()[flag_index(i, j)] != 0;
}

unsigned char dem_data::IsLandside(int i, int j) const
{
    // Returns the stored byte itself, where landside_at reduces it to true or false.
    return m_landside_offset == 0 ? 0 : static_cast<unsigned char>(m_buffer.cdata()[flag_index(i, j)]);
}

// The shift skips the outer column and sets the rounding: for x = 1.7, a shift of 1.0 gives 2, the
// sample to the west, and 1.5 gives 3, the nearest. fx and fy are passed back without clamping.
bool dem_data::sample_at(const latlon &position, double shift, int &i, int &j, bool *landside, double *fx,
                         double *fy) const
{
    if (landside)
        *landside = false;
    if (!is_initialized())
        return false;
    const grid g(m_buffer.cdata());
    const double x = position_fx(position.longitude), y = position_fy(position.latitude);
    // The limit of width - 2 keeps i + 1 inside the grid for callers that read a whole cell.
    i = clamp_index(x + shift, g.width - 2);
    j = clamp_index(y + shift, g.height - 2);
    if (fx)
        *fx = x;
    if (fy)
        *fy = y;
    if (landside)
        *landside = landside_at(i, j);
    return true;
}

double dem_data::elevation(const latlon &position, bool *landside) const
{
    int i, j;
    double fx, fy;
    if (!sample_at(position, 1.0, i, j, landside, &fx, &fy))
        return dem_no_data;
    const grid g(m_buffer.cdata());
    // Column i lies at position i - 1, so fx = 1.7 with i = 2 gives a weight of 0.7. Positions
    // beyond the outer ring give weights outside 0 to 1 and are extrapolated.
    const double tx = fx - (i - 1), ty = fy - (j - 1);
    double e[4] = {g.elevation(i, j), g.elevation(i + 1, j), g.elevation(i, j + 1), g.elevation(i + 1, j + 1)};
    int present = 0;
    double sum = 0;
    for (double v : e)
        if (v != dem_no_data) {
            ++present;
            sum += v;
        }
    if (present == 0)
        return dem_no_data;
    // Missing corners take the mean of those present: with 10, 20 and 30 the fourth becomes 20, so
    // one gap does not spoil the cell.
    if (present < 4)
        for (double &v : e)
            if (v == dem_no_data)
                v = sum / present;
    return (e[0] * (1 - tx) + e[1] * tx) * (1 - ty) + (e[2] * (1 - tx) + e[3] * tx) * ty;
}

double dem_data::elevation_nearest(const latlon &position, bool *landside) const
{
    int i, j;
    if (!sample_at(position, 1.5, i, j, landside))
        return dem_no_data;
    return grid(m_buffer.cdata()).elevation(i, j);
}

double dem_data::elevation_max(const latlon &position, bool *landside) const
{
    int i, j;
    if (!sample_at(position, 1.0, i, j, landside))
        return dem_no_data;
    const grid g(m_buffer.cdata());
    return std::max(std::max(g.elevation(i, j), g.elevation(i + 1, j)),
                    std::max(g.elevation(i, j + 1), g.elevation(i + 1, j + 1)));
}

namespace
{
// The upper bounds are exclusive. A window without a usable sample gives 0.0, the same as a true
// mean of zero.
double window_mean(const grid &g, int x0, int x1, int y0, int y1)
{
    double sum = 0;
    int64_t count = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            // Raw 0 marks a missing sample, as set_elevation and centimetre_raw write it.
            if (g.raw(i, j) == 0)
                continue;
            const double e = g.elevation(i, j);
            if (e == dem_no_data)
                continue;
            sum += e;
            ++count;
        }
    return count == 0 ? 0.0 : sum / count;
}

// The window bounds are worked out in double and clamped to [0, n] before they become indices.
void window(double first, double last, int n, int &lo, int &hi)
{
    // Turns an inclusive last index into an exclusive end: 3 to 5 becomes [3, 6). If first is one
    // past last, as with 5 and 4, the window is widened to [4, 6) so that it is not empty.
    double a = first, b = last + 1;
    if (first == last + 1) {
        a = first - 1;
        b = last + 2;
    }
    lo = clamp_index(a, n);
    hi = clamp_index(b, n);
}
} // namespace

double dem_data::average() const
{
    if (!is_initialized())
        return 0.0;
    const grid g(m_buffer.cdata());
    // The outer ring takes part as well, unlike in compute_bounding_values.
    return window_mean(g, 0, g.width, 0, g.height);
}

double dem_data::average(const latlon_range &range) const
{
    if (!is_initialized())
        return 0.0;
    const grid g(m_buffer.cdata());
    const double iw = std::trunc(position_fx(range.west) + 1.0), ie = std::trunc(position_fx(range.east) + 1.0);
    const double js = std::trunc(position_fy(range.south) + 1.0), jn = std::trunc(position_fy(range.north) + 1.0);
    int x0, x1, y0, y1;
    window(iw, ie, g.width, x0, x1);
    window(js, jn, g.height, y0, y1);
    return window_mean(g, x0, x1, y0, y1);
}

bool dem_data::set_elevation(const array_2<double> &elevations)
{
    const dem_header h = cheader();
    // The array must cover the whole stored grid, outer ring included, with row 0 the
    // southernmost.
    if (!is_initialized() || elevations.rows != h.height || elevations.columns != h.width)
        return false;
    char *b = m_buffer.data();
    const double steps = h.steps_per_metre;
    for (int j = 0; j < h.height; ++j)
        for (int i = 0; i < h.width; ++i) {
            const double v = elevations(j, i);
            uint32_t r = 0;
            // Rounds to the nearest step and adds the base: with 10 steps per metre and a base of
            // 1000, 2.34 becomes 23 + 1000 = 1023.
            if (v != dem_no_data)
                r = static_cast<uint32_t>(tile_detail::clamp_to<int64_t>(std::floor(steps * v + 0.5), -4e18, 4e18) +
                                          h.base_value);
            const size_t index = static_cast<size_t>(i) + static_cast<size_t>(j) * h.width;
            if (h.bits == 16)
                put_field(b, dem_header::size + 2 * index, static_cast<uint16_t>(r));
            else
                put_field(b, dem_header::size + 4 * index, r);
        }
    // The header's bounds describe the old samples until this runs, so it has to follow the loop.
    tile_detail::compute_bounding_values(b);
    return true;
}

intrusive_ptr<dem_data> dem_data::generate_scale(double factor) const
{
    if (!is_initialized())
        return nullptr;
    const dem_header h = cheader();
    const grid g(m_buffer.cdata());
    const size_t count = size_t{h.width} * h.height;
    // There is room for the header and samples but not for flags, so the new tile reports no
    // landside even if this one does.
    xbuffer out(dem_header::size + 4 * count, 1);
    char *b = out.data();
    dem_header nh = h;
    // These three fields must match the encoding of centimetre_raw, whatever format the source
    // tile has.
    nh.steps_per_metre = 100;
    nh.bits = 32;
    nh.base_value = 999900;
    nh.write(b);
    for (int j = 0; j < h.height; ++j)
        for (int i = 0; i < h.width; ++i) {
            uint32_t r = 0;
            // A missing sample stays 0 and is not scaled, so it remains missing in the new tile.
            if (g.raw(i, j) != 0) {
                const double e = g.elevation(i, j);
                if (e != dem_no_data)
                    r = tile_detail::centimetre_raw(e * factor);
            }
            put_field(b, dem_header::size + 4 * (static_cast<size_t>(i) + static_cast<size_t>(j) * h.width), r);
        }
    // Needs both the header and the samples in place, since it reads the grid's size and format
    // from the same bytes.
    tile_detail::compute_bounding_values(b);
    intrusive_ptr<dem_data> tile(new dem_data(id(), metadata(), m_dataset.get()));
    if (!tile->load(out))
        return nullptr;
    return tile;
}
} // namespace ORVA
