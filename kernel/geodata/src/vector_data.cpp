// Vector tiles: loading with the check of every record, the conversion of older files, objects
// appended in memory, and the enumerator over a rectangle of tiles.
#include <orva/geodata/vector_data.h>

#include "tile_fields.h"

#include <algorithm>
#include <cstring>

namespace ORVA
{
namespace
{
using vector_detail::get;
using vector_detail::put;

constexpr uint64_t largest_buffer = 0x7FFFFFDE;
constexpr uint32_t memory_flags = vobj_header::flag_memory | vobj_header::flag_deleted;

uint64_t round4(uint64_t n)
{
    return (n + 3) & ~uint64_t(3);
}

// Whether the data of a known object type fits [begin, end) of the record.
bool data_fits(const char *record, uint16_t type, uint32_t kind, uint64_t begin, uint64_t end)
{
    if (type < vobj_polyline || type > vobj_text)
        return true;
    const uint64_t length = end - begin;
    if (type == vobj_text)
    {
        // Text data is an 8-byte prefix, which starts with a 16-bit count, and then 2 bytes per
        // unit: 5 units need 18 bytes.
        if (length < 8)
            return false;
        return 8 + 2 * uint64_t(get<uint16_t>(record, begin)) <= length;
    }
    // The other types hold an optional prefix, a 32-bit count, 16 bytes per point and, if the kind
    // asks for it, one flag byte per point padded to 4. A polyline of 3 flagged points takes 4 +
    // 48 + 4 = 56 bytes.
    const uint64_t prefix = type == vobj_area_values ? 4 : type == vobj_area_code ? 16 : 0;
    if (length < prefix + 4)
        return false;
    const uint64_t count = get<uint32_t>(record, begin + prefix);
    const uint64_t flags = (kind & vobj_header::kind_point_flags) != 0 ? round4(count) : 0;
    return prefix + 4 + 16 * count + flags <= length;
}

// Every record of a tile in the current form lies within the bytes, and its offsets, tile list and
// data fit it, so a walk by sizes always moves on and never reads past the end.
bool records_sound(const char *bytes, uint64_t size)
{
    for (uint64_t p = vector_file_header::size; p < size;)
    {
        const uint64_t rest = size - p;
        if (rest < vobj_header::header_size)
            return false;
        const char *r = bytes + p;
        const uint64_t record = get<uint32_t>(r, 0);
        if (record < vobj_header::header_size || record > rest)
            return false;
        const uint32_t flags = get<uint32_t>(r, 8);
        const uint64_t data_offset = get<uint32_t>(r, 12);
        const uint16_t type = get<uint16_t>(r, 4);
        uint64_t header = vobj_header::header_size;
        uint64_t piece_end = record;
        if ((flags & vobj_header::flag_main_tile) != 0)
        {
            if (record < vobj_header::header_size + vobj_header::tile_list_fixed)
                return false;
            header += vobj_header::tile_list_fixed + vobj_header::tile_entry * get<uint16_t>(r, 150);
            // On the main tile the piece's data ends where the whole object's data begins; that
            // data runs to the end of the record.
            piece_end = get<uint32_t>(r, 144);
            if (piece_end < data_offset || piece_end > record ||
                !data_fits(r, type, get<uint16_t>(r, 148), piece_end, record))
                return false;
        }
        // The order of the tests matters: data_fits subtracts the offsets, so it must be known
        // first that they do not cross.
        if (data_offset < header || data_offset > piece_end ||
            !data_fits(r, type, get<uint16_t>(r, 6), data_offset, piece_end))
            return false;
        p += record;
    }
    return true;
}

// Older files have an 84-byte object header: the first 80 bytes as now, then 4 bytes that are
// dropped, so everything from offset 84 moves 28 bytes on. False when a record does not lie within
// the bytes or the result would not fit a buffer.
bool convert_old(const xbuffer &in, xbuffer &out)
{
    const char *src = in.cdata();
    const uint64_t size = in.size();
    // The first pass checks the record sizes and counts the records, so the second can walk
    // without bounds tests and the result is allocated once.
    uint64_t count = 0;
    for (uint64_t p = vector_file_header::size; p < size; ++count)
    {
        // Fewer than 84 bytes left gives 0, which the next test refuses without reading past the
        // end.
        const uint64_t record = size - p >= vobj_header::old_header_size ? get<uint32_t>(src, p) : 0;
        if (record < vobj_header::old_header_size || record > size - p)
            return false;
        p += record;
    }
    constexpr uint64_t growth = vobj_header::header_size - vobj_header::old_header_size;
    if (size + growth * count >= largest_buffer)
        return false;

    xbuffer converted(size + growth * count, 1);
    char *dst = converted.data();
    std::memcpy(dst, src, vector_file_header::size);
    put<uint32_t>(dst, 36, vobj_header::header_size);
    uint64_t q = vector_file_header::size;
    for (uint64_t p = vector_file_header::size; p < size;)
    {
        const char *r = src + p;
        char *w = dst + q;
        const uint64_t record = get<uint32_t>(r, 0);
        // Offsets count from the start of the record, so they grow with the header: 84 becomes
        // 112. The sum is 64 bits wide so that an overflow shows.
        const uint64_t data_offset = uint64_t(get<uint32_t>(r, 12)) + growth;
        if (data_offset > UINT32_MAX)
            return false;
        std::memcpy(w, r, 80);
        std::memset(w + 80, 0, vobj_header::header_size - 80);
        // What followed the old header now follows the new one: byte 84 moves to 112. The gap from
        // 80 to 111 stays zero, which also clears the sequence.
        std::memcpy(w + vobj_header::header_size, r + vobj_header::old_header_size,
                    record - vobj_header::old_header_size);
        const uint32_t flags = get<uint32_t>(r, 8) & ~memory_flags;
        put<uint32_t>(w, 0, uint32_t(record + growth));
        put<uint32_t>(w, 8, flags);
        put<uint32_t>(w, 12, uint32_t(data_offset));
        // A record too short for its tile list is refused by the record check that follows.
        if ((flags & vobj_header::flag_main_tile) != 0 && record + growth >= 148)
        {
            // Read from the new record, where the field has already moved from 116 to 144.
            const uint64_t whole_offset = uint64_t(get<uint32_t>(w, 144)) + growth;
            if (whole_offset > UINT32_MAX)
                return false;
            put<uint32_t>(w, 144, uint32_t(whole_offset));
        }
        p += record;
        q += record + growth;
    }
    out = std::move(converted);
    return true;
}
} // namespace

vector_data::vector_data(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata,
                         vector_dataset_interface *owner)
    : datum(id, metadata), m_owner(owner)
{
}

vector_data::~vector_data() = default;

intrusive_ptr<dataset_interface> vector_data::dataset() const
{
    return m_owner;
}

// Writes to out a checked copy in the current form and leaves the input bytes unchanged. A file
// with a header and no records is valid.
bool vector_data::verify(const xbuffer &in, xbuffer &out)
{
    if (in.size() < vector_file_header::size)
        return false;
    const auto &h = *reinterpret_cast<const vector_file_header *>(in.cdata());
    if (h.magic() != vector_file_header::magic_value ||
        !tile_detail::bounds_within_globe(h.south(), h.north(), h.west(), h.east()))
        return false;
    // The version field holds the size of the object header, which tells the two forms apart. A
    // converted file goes through the same record check as a current one.
    if (h.version() == vobj_header::old_header_size)
        return convert_old(in, out) && records_sound(out.cdata(), out.size());
    if (h.version() != vobj_header::header_size || !records_sound(in.cdata(), in.size()))
        return false;

    // The memory-only state and the sequence of created objects never come from a file.
    xbuffer own = in;
    char *bytes = own.data();
    // Stepping by the stored sizes works here because records_sound has passed them: none is zero
    // or leads past the end.
    for (uint64_t p = vector_file_header::size; p < own.size(); p += get<uint32_t>(bytes, p))
    {
        put<uint32_t>(bytes + p, 8, get<uint32_t>(bytes + p, 8) & ~memory_flags);
        put<uint64_t>(bytes + p, 80, 0);
    }
    out = std::move(own);
    return true;
}

bool vector_data::load(const xbuffer &bytes)
{
    // Verified into a local buffer, outside the lock: a bad file leaves the tile's old records in
    // place, and the lock covers just the swap.
    xbuffer verified;
    if (!verify(bytes, verified))
        return false;
    {
        ex_lock guard(m_lock);
        m_buffer = std::move(verified);
    }
    initialized(true);
    return true;
}

void vector_data::create_drawable()
{
    // Set before the tile is filled, as its contents do not come from a file that could be read
    // again.
    nopurge(true);
    {
        ex_lock guard(m_lock);
        // A header without records, spanning the whole globe; create_object appends to it. Its
        // version matches the record layout written there.
        m_buffer.resize(vector_file_header::size);
        auto &h = *reinterpret_cast<vector_file_header *>(m_buffer.data());
        h.set_magic(vector_file_header::magic_value);
        h.set_south(-latlon_pi_2);
        h.set_north(latlon_pi_2);
        h.set_west(-latlon_pi);
        h.set_east(latlon_pi);
        h.set_version(vobj_header::header_size);
    }
    initialized(true);
}

const vector_file_header &vector_data::file_header() const
{
    return *reinterpret_cast<const vector_file_header *>(m_buffer.cdata());
}

vector_file_header &vector_data::file_header()
{
    return *reinterpret_cast<vector_file_header *>(m_buffer.data());
}

const vobj_header *vector_data::begin() const
{
    // A buffer shorter than a file header makes begin equal end, so walks over it do nothing.
    return reinterpret_cast<const vobj_header *>(m_buffer.cdata() +
                                                 std::min(m_buffer.size(), vector_file_header::size));
}

const vobj_header *vector_data::end() const
{
    return reinterpret_cast<const vobj_header *>(m_buffer.cdata() + m_buffer.size());
}

vobj_header *vector_data::begin()
{
    if (m_buffer.size() <= vector_file_header::size)
        return const_cast<vobj_header *>(std::as_const(*this).begin());
    return reinterpret_cast<vobj_header *>(m_buffer.data() + vector_file_header::size);
}

vobj_header *vector_data::end()
{
    if (m_buffer.size() <= vector_file_header::size)
        return const_cast<vobj_header *>(std::as_const(*this).end());
    return reinterpret_cast<vobj_header *>(m_buffer.data() + m_buffer.size());
}

// The result points into m_buffer and the lock is gone on return: a later load or create_object
// may move the bytes, so the pointer must not be kept across them.
const vobj_header *vector_data::find_object(const vobj_id &id) const
{
    ex_lock guard(m_lock);
    for (const vobj_header *r = begin(), *last = end(); r < last; r = r->next())
        if (r->id() == id && (r->flags() & vobj_header::flag_deleted) == 0)
            return r;
    return nullptr;
}

// The caller fills x, y and layer. Deleted records count as well, so their serials are not given
// out again: 1, 2 and a deleted 7 lead to 8, and a tile without matches starts at 1. Nothing is
// reserved: until create_object has run, a second call gives the same number.
orvaerr vector_data::new_object_id(vobj_id &id)
{
    ex_lock guard(m_lock);
    uint32_t largest = 0;
    for (const vobj_header *r = std::as_const(*this).begin(), *last = std::as_const(*this).end(); r < last;
         r = r->next())
    {
        const vobj_id other = r->id();
        if (other.x == id.x && other.y == id.y && other.layer == id.layer)
            largest = std::max(largest, other.serial);
    }
    if (largest == UINT32_MAX)
        return orvaerr_no_serial;
    id.serial = largest + 1;
    return orvaerr_success;
}

namespace
{
// The header part of a record: the header, with the tile list block on the main tile.
uint64_t header_part(size_t tiles, int mode)
{
    return (mode & 1) != 0 ? vobj_header::header_size + vobj_header::tile_list_fixed + vobj_header::tile_entry * tiles
                           : vobj_header::header_size;
}

uint64_t record_size(const object_data &whole, const object_data &piece, size_t tiles, int mode)
{
    return header_part(tiles, mode) + piece.bytes.size() + ((mode & 1) != 0 ? whole.bytes.size() : 0);
}
} // namespace

// Makes room for the coming create_object with the same arguments. From largest_buffer up nothing
// is reserved, and the call still succeeds.
orvaerr vector_data::prepare_create(const object_data &whole, const object_data &piece,
                                    const std::vector<vobj_meshnum> &tiles, int mode)
{
    ex_lock guard(m_lock);
    const uint64_t wanted = m_buffer.size() + record_size(whole, piece, tiles.size(), mode);
    if (wanted < largest_buffer)
        m_buffer.reserve(wanted);
    return orvaerr_success;
}

orvaerr vector_data::create_object(const element_info &info, const vobj_id &id, vobj_type type,
                                   const object_data &whole, const object_data &piece,
                                   const std::vector<vobj_meshnum> &tiles, int mode, uint32_t sequence)
{
    const bool main_tile = (mode & 1) != 0;
    // These limits are those of the stored fields: a 16-bit tile count and 32-bit sizes.
    if (tiles.size() > 0xFFFF || piece.bytes.size() > UINT32_MAX || (main_tile && whole.bytes.size() > UINT32_MAX))
        return orvaerr_rejected;
    const uint64_t header = header_part(tiles.size(), mode);
    const uint64_t size = record_size(whole, piece, tiles.size(), mode);
    if (size > UINT32_MAX)
        return orvaerr_rejected;

    uint32_t flags = uint32_t(mode);
    if ((info.flags & element_info::has_line_style) != 0)
        flags |= vobj_header::flag_line_style;
    if ((info.flags & element_info::has_fill_style) != 0)
        flags |= vobj_header::flag_fill_style;

    ex_lock guard(m_lock);
    // resize may move the buffer, so r is taken from its result plus the old size.
    const size_t at = m_buffer.size();
    // Grown bytes are zeros, so the fields left unset read 0.
    char *r = m_buffer.resize(at + size) + at;
    put<uint32_t>(r, 0, uint32_t(size));
    put<uint16_t>(r, 4, type);
    put<uint16_t>(r, 6, uint16_t(piece.kind));
    put<uint32_t>(r, 8, flags);
    put<uint32_t>(r, 12, uint32_t(header));
    put(r, 16, piece.bounds);
    put(r, 48, id);
    // A missing start is stored as 0 and a missing end as the largest value, which leaves the
    // range open.
    put<int64_t>(r, 64, (info.flags & element_info::has_range_from) != 0 ? info.range_from : 0);
    put<int64_t>(r, 72, (info.flags & element_info::has_range_to) != 0 ? info.range_to : INT64_MAX);
    put<uint32_t>(r, 80, sequence);
    if ((flags & vobj_header::flag_line_style) != 0)
        put(r, 88, info.line_style);
    if ((flags & vobj_header::flag_fill_style) != 0)
        put(r, 100, info.fill_style);
    if (main_tile)
    {
        put(r, 112, whole.bounds);
        // The whole object's data follows the piece: a header of 200 bytes and a piece of 56 give
        // 256. records_sound reads this field as piece_end.
        put<uint32_t>(r, 144, uint32_t(header + piece.bytes.size()));
        put<uint16_t>(r, 148, uint16_t(whole.kind));
        put<uint16_t>(r, 150, uint16_t(tiles.size()));
        for (size_t i = 0; i < tiles.size(); ++i)
            put(r, vobj_header::header_size + vobj_header::tile_list_fixed + vobj_header::tile_entry * i, tiles[i]);
    }
    if (!piece.bytes.empty())
        std::memcpy(r + header, piece.bytes.cdata(), piece.bytes.size());
    if (main_tile && !whole.bytes.empty())
        std::memcpy(r + header + piece.bytes.size(), whole.bytes.cdata(), whole.bytes.size());
    modify(true);
    return orvaerr_success;
}

// --- enumerator -----------------------------------------------------------------------------------

vector_element_enumerator::vector_element_enumerator(const intrusive_ptr<vector_dataset_interface> &dataset,
                                                     category_id category, uint32_t level, const rect2i &range)
    : m_dataset(dataset), m_category(category), m_level(level), m_range(range)
{
    reset();
}

void vector_element_enumerator::reset()
{
    // The range includes right and bottom, so {0, 0, 0, 0} is one tile; a reversed range becomes
    // {0, 0, -1, -1}, for which next returns null at once.
    if (m_range.right < m_range.left || m_range.bottom < m_range.top)
        m_range = {0, 0, -1, -1};
    m_tile = nullptr;
    m_started = false;
    m_x = m_range.left;
    m_y = m_range.top;
    m_current = m_end = nullptr;
}

// Walks the tiles row by row and the records of one tile in order. m_tile keeps hold of the tile
// being walked; the returned pointer is into that tile, so use it before next goes on to another.
const vobj_header *vector_element_enumerator::next()
{
    for (;;)
    {
        while (m_current == m_end)
        {
            if (!m_dataset || m_y > m_range.bottom)
                return nullptr;
            // m_started keeps the first tile from being stepped over. Columns 2 to 3 and rows 5 to
            // 6 are visited as (2,5), (3,5), (2,6), (3,6).
            if (m_started && ++m_x > m_range.right)
            {
                m_x = m_range.left;
                ++m_y;
            }
            m_started = true;
            m_current = m_end = nullptr;
            m_tile = nullptr;
            if (m_y > m_range.bottom || m_range.right < m_range.left)
            {
                // Parked past the last row, in 64 bits because bottom may be the largest int32, so
                // that further calls end at the first test.
                m_y = int64_t(m_range.bottom) + 1;
                return nullptr;
            }
            // A tile that cannot be had leaves both pointers null, and the loop goes on with the
            // next one.
            m_tile = m_dataset->get_datum(m_category, datum_id(m_level, uint32_t(m_x), uint32_t(m_y)));
            if (m_tile)
            {
                const vector_data &tile = *m_tile;
                m_current = tile.begin();
                m_end = tile.end();
            }
        }
        const vobj_header *record = m_current;
        m_current = record->next();
        if ((record->flags() & vobj_header::flag_deleted) == 0)
            return record;
    }
}
} // namespace ORVA
