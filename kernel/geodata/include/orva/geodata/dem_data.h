// Elevation tiles: a grid of samples over a latitude/longitude rectangle, in a file that begins with
// a 64-byte "!DEM" header.
//
// The grid has a margin of one sample on every side: column i lies at west + (i - 1) * gridw with
// gridw = (east - west) / (width - 3), row j at south + (j - 1) * gridh likewise; row 0 is the
// southernmost. A raw sample of 0 is no data; any other raw r is the elevation
// (r - base_value) / steps_per_metre metres, the difference taken as a signed 32-bit value. Every
// elevation result uses -99999.0 for no data. Optional land-side flags, one byte per sample, follow
// the samples.
//
// Header fields are read and written at their offsets (little-endian), never through a cast of the
// bytes, so a tile from any source is read the same way.
#pragma once

#include <orva/geodata/array_2.h>
#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geometry/values.h>
#include <orva/xbuffer.h>

#include <cstdint>

namespace ORVA
{
inline constexpr double dem_no_data = -99999.0;

// The 64-byte header, field by field in file order.
struct dem_header
{
    static constexpr uint32_t signature_value = 0x4D454421; // "!DEM"
    static constexpr size_t size = 64;

    uint32_t signature = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    uint16_t steps_per_metre = 0;
    uint16_t bits = 0;
    uint32_t reserved = 0;
    int16_t max_elevation = 0;
    int16_t min_elevation = 0;
    int32_t outer_radius = 0;
    int32_t inner_radius = 0;
    int32_t base_value = 0;
    double south = 0;
    double north = 0;
    double west = 0;
    double east = 0;

    // The header at the start of bytes, which must hold at least 64 bytes.
    static dem_header read(const char *bytes);
    void write(char *bytes) const;
};

// One tile of the elevation dataset. Tiles are shared read-only once loaded; set_elevation writes
// a private copy of the bytes.
class dem_data : public datum
{
public:
    // An unloaded tile; takes a reference to the tile set and one to the dataset (may be null).
    dem_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, dem_dataset_interface *dataset);
    ~dem_data() override;

    intrusive_ptr<dataset_interface> dataset() const override;
    const intrusive_ptr<dem_dataset_interface> &dem_dataset() const noexcept { return m_dataset; }

    // The checks a tile file passes before it is used: size, signature, an odd grid of at least
    // 5 x 5, 16 or 32 bits, a non-zero step, room for every sample, and bounds within the globe
    // with south < north and west < east (a NaN bound fails).
    static bool verify(const xbuffer &bytes);
    // verify, then share the bytes; a failing buffer leaves the tile as it was.
    bool load(const xbuffer &bytes) override;

    dem_header header() const { return cheader(); }
    dem_header cheader() const;
    const xbuffer &buffer() const { return m_buffer; }
    const uint16_t *data16() const;
    const uint32_t *data32() const;
    // Writable samples; the buffer is made private first.
    uint16_t *data16();
    uint32_t *data32();

    double gridw() const { return m_gridw; }
    double gridh() const { return m_gridh; }
    double igridw() const { return m_igridw; }
    double igridh() const { return m_igridh; }

    // Sample (i, j); 0 <= i < width and 0 <= j < height is the caller's duty.
    double elevation(int i, int j) const;
    // Bilinear elevation at a position; a missing corner takes the mean of the present ones. The
    // land-side flag is that of the interpolation cell's lower-left sample.
    double elevation(const latlon &position, bool *landside = nullptr) const;
    double elevation_nearest(const latlon &position, bool *landside = nullptr) const;
    // Largest of the four samples around the position.
    double elevation_max(const latlon &position, bool *landside = nullptr) const;

    // Mean of the present samples, margin included; 0.0 when none.
    double average() const;
    // Mean of the present samples covering the range; 0.0 when none.
    double average(const latlon_range &range) const;

    // A tile of a finer level resampled from this one (bilinear), in 32-bit centimetre samples with
    // at least 17 samples a side (fewer only when this tile has fewer), bounded by the grid of the
    // dataset's first tile set of that category and level. Null when the level is not finer, there
    // is no such tile set, or the result fails its checks. The new tile enters no cache.
    intrusive_ptr<dem_data> generate(category_id category, const datum_id &target) const;
    // A tile with the same grid and bounds, 32-bit centimetre samples, every elevation multiplied
    // by factor; null when it cannot be made.
    intrusive_ptr<dem_data> generate_scale(double factor) const;

    // Overwrites every sample from the array (rows = height, columns = width, else false and
    // nothing changes); dem_no_data becomes raw 0. The bounding values are recomputed.
    bool set_elevation(const array_2<double> &elevations);

    bool HasLandsideFlags() const { return m_landside_offset != 0; }
    // The flag byte of sample (i, j); 0 on a tile without flags.
    unsigned char IsLandside(int i, int j) const;

private:
    // Rereads the fields derived from a verified header.
    void derive();
    uint32_t raw(int i, int j) const;
    double position_fx(double longitude) const;
    double position_fy(double latitude) const;
    // The sample (i, j) of a lookup: the fractional grid position (fx, fy) plus shift, clamped;
    // false, with the flag cleared, on an unloaded tile.
    bool sample_at(const latlon &position, double shift, int &i, int &j, bool *landside, double *fx = nullptr,
                   double *fy = nullptr) const;
    size_t flag_index(int i, int j) const;
    bool landside_at(int i, int j) const;

    intrusive_ptr<dem_dataset_interface> m_dataset;
    xbuffer m_buffer;
    double m_scale = 0;
    double m_gridw = 0;
    double m_gridh = 0;
    double m_igridw = 0;
    double m_igridh = 0;
    uint32_t m_landside_offset = 0;
};

intrusive_ptr<dem_dataset_interface> create_dem_dataset(data_loader &loader);
} // namespace ORVA
