// Land-use tiles: a grid of one-byte codes over a latitude/longitude rectangle, in a file that
// begins with a 48-byte "!LUS" header. Unlike the elevation grid it has no margin: cell (i, j)
// covers longitudes [west + i (east - west) / width, west + (i + 1) (east - west) / width) and the
// matching latitude band; row 0 is the southernmost.
//
// The header's classification says how the codes are read: 100 codes of the translate table,
// 1000 GLCC classes (0 to 24), anything else land-use classes (0 to 16, 1 to 16 labelled).
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/xbuffer.h>

#include <cstdint>

namespace ORVA
{
struct landuse_header
{
    static constexpr uint32_t signature_value = 0x53554C21; // "!LUS"
    static constexpr size_t size = 48;

    uint32_t signature = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    int32_t classification = 0;
    uint32_t reserved = 0;
    double south = 0;
    double north = 0;
    double west = 0;
    double east = 0;

    // The header at the start of bytes, which must hold at least 48 bytes.
    static landuse_header read(const char *bytes);
};

// One tile of the land-use dataset, shared read-only once loaded.
class landuse_data : public datum
{
public:
    // An unloaded tile; takes a reference to the tile set and one to the dataset (may be null).
    landuse_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, landuse_dataset_interface *dataset);
    ~landuse_data() override;

    intrusive_ptr<dataset_interface> dataset() const override;

    // Size, signature, a grid of at least 4 x 4 with a code for every cell, and bounds within the
    // globe with south < north and west < east (a NaN bound fails).
    static bool verify(const xbuffer &bytes);
    // verify, then share the bytes; a failing buffer leaves the tile as it was.
    bool load(const xbuffer &bytes) override;

    landuse_header header() const;
    const xbuffer &buffer() const { return m_buffer; }
    const unsigned char *data() const;
    // Code of cell (i, j); 0 <= i < width and 0 <= j < height is the caller's duty.
    unsigned char value(int i, int j) const;
    // Code of the cell holding the position. A column or row index that is negative or not below
    // n - 1 gives n - 1, so the east and north edges and positions west or south of the tile read
    // the last column or row.
    unsigned char value(const latlon &position) const;

    // Stored code (0 to 18) to land-use class.
    static const unsigned char *get_translate_table();
    static int get_translate_table_size();
    // The localised names of land-use classes 1 to 16 and GLCC classes 0 to 24; empty outside.
    static CStringW get_landuse_label(int landuse_class);
    static CStringW get_glcc_label(int glcc_class);

private:
    intrusive_ptr<landuse_dataset_interface> m_dataset;
    xbuffer m_buffer;
};

// The land-use lookup at arbitrary positions, remembering the last tile found and the quarter of
// it within which that answer holds. One thread at a time uses a cache; each user keeps its own.
class landuse_cache
{
public:
    landuse_cache() = default;
    explicit landuse_cache(const intrusive_ptr<landuse_dataset_interface> &dataset) : dataset(dataset) {}

    explicit operator bool() const noexcept { return static_cast<bool>(dataset); }

    // The tile holding the position, searched from level down to lowest with fallback to category
    // 0; none without a dataset or tile. The remembered tile answers only a lookup of the same
    // category and levels inside its quarter (south <= lat < north, west <= lon < east).
    intrusive_ptr<landuse_data> get(const latlon &position, category_id category, int level, int lowest) const;

private:
    intrusive_ptr<landuse_dataset_interface> dataset;
    mutable intrusive_ptr<landuse_data> last_tile;
    mutable latlon_range last_range{0, 0, 0, 0};
    // What last_tile was found for: one cache may serve lookups of several levels.
    mutable category_id m_last_category = 0;
    mutable int m_last_level = 0;
    mutable int m_last_lowest = 0;
};

// Makes the dataset "landuse" with its one category "default"; one static instance joins the
// factory chain when the kernel library starts.
class landuse_dataset_factory : public dataset_factory
{
public:
    void create(intrusive_ptr<dataset_interface> &result, data_type type, data_loader &loader) override;
};
} // namespace ORVA
