// Vector tiles: one byte buffer holding a 40-byte file header and a packed run of object records,
// each a 112-byte object header and the object's bytes, the next record starting `size` bytes on.
// Records are not aligned, so every field is read and written at its byte offset (little-endian,
// as the host). The renderer walks the records in place; lookups and enumeration do the same.
//
// File header: magic 0x43655640, then south, north, west, east (doubles, radians) and the version
// (the size of an object header: 112, or 84 in older files, converted when loaded).
// Object header: size, type (16 bits), kind (16 bits), flags, data_offset, bounds (south, west,
// north, east), id (x, y, layer, serial), range_from and range_to (64-bit at 64 and 72), sequence
// (80), 0 (84), own line style (88) and own fill style (100). Flag bit 0 marks the main tile of an
// object over several tiles, whose tile list block follows the header: whole_bounds (112),
// whole_offset (144), whole_kind (148), tile_count (150) and 8 bytes per tile from 152. Bit 1
// marks the other tiles of such an object, bits 2 and 3 an own line or fill style; bits 30 and 31
// live only in memory (31: deleted) and are cleared on load.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/vector_records.h>
#include <orva/lock.h>

#include <cstring>
#include <vector>

namespace ORVA
{
namespace vector_detail
{
template <class T> T get(const void *base, size_t offset) noexcept
{
    T v;
    std::memcpy(&v, static_cast<const char *>(base) + offset, sizeof v);
    return v;
}
template <class T> void put(void *base, size_t offset, T v) noexcept
{
    std::memcpy(static_cast<char *>(base) + offset, &v, sizeof v);
}
} // namespace vector_detail

// The header at the start of a tile buffer, read in place.
class vector_file_header
{
public:
    static constexpr uint32_t magic_value = 0x43655640;
    static constexpr size_t size = 40;

    uint32_t magic() const noexcept { return vector_detail::get<uint32_t>(m_bytes, 0); }
    double south() const noexcept { return vector_detail::get<double>(m_bytes, 4); }
    double north() const noexcept { return vector_detail::get<double>(m_bytes, 12); }
    double west() const noexcept { return vector_detail::get<double>(m_bytes, 20); }
    double east() const noexcept { return vector_detail::get<double>(m_bytes, 28); }
    uint32_t version() const noexcept { return vector_detail::get<uint32_t>(m_bytes, 36); }

    void set_magic(uint32_t v) noexcept { vector_detail::put(m_bytes, 0, v); }
    void set_south(double v) noexcept { vector_detail::put(m_bytes, 4, v); }
    void set_north(double v) noexcept { vector_detail::put(m_bytes, 12, v); }
    void set_west(double v) noexcept { vector_detail::put(m_bytes, 20, v); }
    void set_east(double v) noexcept { vector_detail::put(m_bytes, 28, v); }
    void set_version(uint32_t v) noexcept { vector_detail::put(m_bytes, 36, v); }

private:
    char m_bytes[size];
};

// One object record, read in place.
class vobj_header
{
public:
    static constexpr size_t header_size = 112;
    static constexpr size_t old_header_size = 84;
    // The tile list block without its tiles, and one tile of it.
    static constexpr size_t tile_list_fixed = 40;
    static constexpr size_t tile_entry = 8;

    static constexpr uint32_t flag_main_tile = 1;
    static constexpr uint32_t flag_other_tile = 2;
    static constexpr uint32_t flag_line_style = 4;
    static constexpr uint32_t flag_fill_style = 8;
    static constexpr uint32_t flag_memory = 0x40000000;
    static constexpr uint32_t flag_deleted = 0x80000000;

    // Point lists: kind bit 0 adds a flag byte per point, padded to 4; bit 1 a non-convex area.
    static constexpr uint32_t kind_point_flags = 1;
    static constexpr uint32_t kind_not_convex = 2;

    uint32_t size() const noexcept { return get<uint32_t>(0); }
    uint16_t type() const noexcept { return get<uint16_t>(4); }
    uint16_t kind() const noexcept { return get<uint16_t>(6); }
    uint32_t flags() const noexcept { return get<uint32_t>(8); }
    uint32_t data_offset() const noexcept { return get<uint32_t>(12); }
    latlon_range bounds() const noexcept { return get<latlon_range>(16); }
    vobj_id id() const noexcept { return get<vobj_id>(48); }
    int64_t range_from() const noexcept { return get<int64_t>(64); }
    int64_t range_to() const noexcept { return get<int64_t>(72); }
    uint32_t sequence() const noexcept { return get<uint32_t>(80); }
    shape_line_style line_style() const noexcept { return get<shape_line_style>(88); }
    shape_fill_style fill_style() const noexcept { return get<shape_fill_style>(100); }

    // The tile list block: only with flag bit 0.
    latlon_range whole_bounds() const noexcept { return get<latlon_range>(112); }
    uint32_t whole_offset() const noexcept { return get<uint32_t>(144); }
    uint16_t whole_kind() const noexcept { return get<uint16_t>(148); }
    uint16_t tile_count() const noexcept { return get<uint16_t>(150); }
    vobj_meshnum tile(size_t index) const noexcept { return get<vobj_meshnum>(152 + tile_entry * index); }

    void set_size(uint32_t v) noexcept { put(0, v); }
    void set_flags(uint32_t v) noexcept { put(8, v); }
    void set_data_offset(uint32_t v) noexcept { put(12, v); }

    // The record's first byte, its piece bytes and the record after it.
    const char *bytes() const noexcept { return reinterpret_cast<const char *>(this); }
    char *bytes() noexcept { return reinterpret_cast<char *>(this); }
    const char *data() const noexcept { return bytes() + data_offset(); }
    const vobj_header *next() const noexcept { return reinterpret_cast<const vobj_header *>(bytes() + size()); }
    vobj_header *next() noexcept { return reinterpret_cast<vobj_header *>(bytes() + size()); }

private:
    template <class T> T get(size_t offset) const noexcept { return vector_detail::get<T>(m_bytes, offset); }
    template <class T> void put(size_t offset, T v) noexcept { vector_detail::put(m_bytes, offset, v); }

    char m_bytes[header_size];
};

// One tile of the vector dataset. Each tile has its own lock: growing the buffer may move it, so
// a reader on another thread while objects may be created in the tile holds the lock while it
// walks the records.
class vector_data : public datum
{
public:
    // An empty tile; takes a reference to the tile set and one to the owner (may be null).
    vector_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata, vector_dataset_interface *owner);
    ~vector_data() override;

    intrusive_ptr<dataset_interface> dataset() const override;
    // Checks the bytes and every record in them, converting older files; a failing buffer leaves
    // the tile as it was.
    bool load(const xbuffer &bytes) override;
    // Turns the tile into an empty whole-world tile in memory that is never purged.
    void create_drawable();

    // The non-const forms make the buffer private first. The caller keeps the tile loaded.
    const vector_file_header &file_header() const;
    vector_file_header &file_header();
    const vobj_header *begin() const;
    const vobj_header *end() const;
    vobj_header *begin();
    vobj_header *end();

    const xbuffer &buffer() const noexcept { return m_buffer; }
    const intrusive_ptr<vector_dataset_interface> &vector_dataset() const noexcept { return m_owner; }
    const ex_lock::object &lock_object() const noexcept { return m_lock; }

    // The first record with the id whose deleted bit is clear; null when none.
    const vobj_header *find_object(const vobj_id &id) const;
    // serial := one above the largest among the records with the same x, y and layer (deleted ones
    // included); orvaerr_no_serial when that is 0xffffffff.
    orvaerr new_object_id(vobj_id &id);
    // Reserves room for the record create_object will append.
    orvaerr prepare_create(const object_data &whole, const object_data &piece, const std::vector<vobj_meshnum> &tiles,
                           int mode);
    // Appends one record. mode 0: the object lies in this tile alone; 1: this is its main tile (the
    // tile list and the whole object's bytes follow the header); 2: another tile of it.
    // orvaerr_rejected, with the buffer unchanged, when a count or size does not fit its field.
    orvaerr create_object(const element_info &info, const vobj_id &id, vobj_type type, const object_data &whole,
                          const object_data &piece, const std::vector<vobj_meshnum> &tiles, int mode,
                          uint32_t sequence);

private:
    static bool verify(const xbuffer &in, xbuffer &out);

    intrusive_ptr<vector_dataset_interface> m_owner;
    xbuffer m_buffer;
    ex_lock::object m_lock;
};

// The objects of one category over a rectangle of tiles, tile by tile from the north-west, row by
// row. It holds the dataset and its current tile; a record it returns stays valid until it moves
// to another tile and while no object is created in that tile.
class vector_element_enumerator
{
public:
    vector_element_enumerator() = default;
    // range: x0, y0, x1, y1 inclusive (left, top, right, bottom); an empty one yields nothing.
    vector_element_enumerator(const intrusive_ptr<vector_dataset_interface> &dataset, category_id category,
                              uint32_t level, const rect2i &range);

    // Back before the first tile.
    void reset();
    // The next record that is not deleted; null after the last tile.
    const vobj_header *next();

private:
    intrusive_ptr<vector_dataset_interface> m_dataset;
    intrusive_ptr<vector_data> m_tile;
    category_id m_category = category_none;
    uint32_t m_level = 0;
    rect2i m_range{0, 0, -1, -1};
    int64_t m_x = 0;
    int64_t m_y = 0;
    bool m_started = false;
    const vobj_header *m_current = nullptr;
    const vobj_header *m_end = nullptr;
};

// Told after each creation which tiles received records. The 3-D view implements it.
class vector_dataset_changed_handler
{
public:
    virtual ~vector_dataset_changed_handler() = default;
    virtual void objects_created(const std::vector<intrusive_ptr<vector_data>> &tiles, const vobj_id &id) = 0;
    // Reserved; nothing calls it.
    virtual void on_reserved() {}
};

intrusive_ptr<vector_dataset_interface> create_vector_dataset(data_loader &loader);
} // namespace ORVA
