// Meshed icon sets: the cache folder's grid, index and cell files, the editing operations that
// write every change through, and the per-tile draw that loads, fades and evicts cells.
#include <orva/scene/gls_meshed_icons.h>

#include "shapes/draping_passes.h"
#include "shapes/meshed_icons_impl.h"
#include "shapes/shape_base.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/serial_id.h>
#include <orva/scene/view_resources.h>
#include <orva/syslog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>

namespace ORVA
{
namespace detail
{
namespace
{
// Stores icons in a fixed latitude and longitude grid, one file per cell, with a shared index for
// bounds, count and scale limits. A position picks its cell through icon_cell_of, get_cell loads
// or starts it, and append_record or drop_record edits its bytes in memory. The handle's editing
// methods then save the cell first and the index second, restoring the memory state if a cell
// write fails. Drawing uses the same cells and evicts idle ones without saving, so an edit must
// reach its file before the call returns.
template <class T> T get(const unsigned char *p) noexcept
{
    // Little-endian on every platform this builds for; memcpy keeps it free of alignment rules.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The argument's type decides how many bytes are written, so callers cast to the field's type: a
// size_t passed for a four-byte field would overwrite the next one. The caller also guarantees the
// room.
template <class T> void put(unsigned char *p, T v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}
} // namespace

std::pair<int32_t, int32_t> icon_cell_of(const latlon &p) noexcept
{
    const double c = std::floor(std::max(0.0, p.longitude + latlon_pi) / kIconCellSize);
    const double r = std::floor(std::max(0.0, latlon_pi_2 - p.latitude) / kIconCellSize);
    // A NaN position falls in cell (0, 0): max(0, NaN) is 0.
    const int32_t column = c >= 0 && c < kIconColumns - 1 ? int32_t(c) : kIconColumns - 1;
    const int32_t row = r >= 0 && r < kIconRows - 1 ? int32_t(r) : kIconRows - 1;
    return {column, row};
}

icon_index_header empty_index_header() noexcept
{
    icon_index_header h;
    h.magic = kIconMagic;
    h.version = 1;
    return h;
}

// Leaves h and limits untouched when it fails. On success entries are added to what limits already
// holds, and a repeated id keeps its last value.
bool read_index(const unsigned char *b, size_t size, icon_index_header &h, std::map<int32_t, int32_t> &limits)
{
    if (b == nullptr || size < kIndexHeaderSize || get<int32_t>(b) != kIconMagic)
        return false;
    icon_index_header r;
    r.magic = get<int32_t>(b);
    r.version = get<int32_t>(b + 4);
    r.bounds = latlon_range(get<double>(b + 8), get<double>(b + 16), get<double>(b + 24), get<double>(b + 32));
    r.icon_count = get<int32_t>(b + 40);
    r.entry_count = get<int32_t>(b + 44);
    if (!std::isfinite(r.bounds.south) || !std::isfinite(r.bounds.west) || !std::isfinite(r.bounds.north) ||
        !std::isfinite(r.bounds.east) || r.icon_count < 0)
        return false;
    h = r;
    const size_t present = (size - kIndexHeaderSize) / 8;
    // The stored count is capped by the bytes present: a count of 5 with 20 bytes after the header
    // reads 2 whole pairs. A negative count reads none.
    const size_t n = r.entry_count < 0 ? 0 : std::min(present, size_t(r.entry_count));
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char *e = b + kIndexHeaderSize + 8 * i;
        limits[get<int32_t>(e)] = get<int32_t>(e + 4);
    }
    return true;
}

// The entry count is written from the table itself, not from the header's field, so the two cannot
// disagree in the file. Map order puts the ids in ascending order.
xbuffer write_index(const icon_index_header &header, const std::map<int32_t, int32_t> &limits)
{
    xbuffer out;
    unsigned char *b = reinterpret_cast<unsigned char *>(out.resize(kIndexHeaderSize + 8 * limits.size(), 1));
    put(b, header.magic);
    put(b + 4, header.version);
    put(b + 8, header.bounds.south);
    put(b + 16, header.bounds.west);
    put(b + 24, header.bounds.north);
    put(b + 32, header.bounds.east);
    put(b + 40, header.icon_count);
    put(b + 44, int32_t(limits.size()));
    size_t i = 0;
    for (const auto &[id, limit] : limits)
    {
        put(b + kIndexHeaderSize + 8 * i, id);
        put(b + kIndexHeaderSize + 8 * i + 4, limit);
        ++i;
    }
    return out;
}

// The two 16-bit fields share bytes 16 to 19, which puts the limit at 20 and the doubles at 24 and
// 32. write_icon_record uses the same offsets, and check_cell reads the serial at 12 directly, so
// all three must change together.
icon_record read_icon_record(const unsigned char *b) noexcept
{
    return {get<int32_t>(b),      get<int32_t>(b + 4),  get<int32_t>(b + 8),  get<int32_t>(b + 12), get<int16_t>(b + 16),
            get<int16_t>(b + 18), get<int32_t>(b + 20), get<double>(b + 24), get<double>(b + 32)};
}

void write_icon_record(unsigned char *b, const icon_record &r) noexcept
{
    put(b, r.column);
    put(b + 4, r.row);
    put(b + 8, r.layer);
    put(b + 12, r.serial);
    put(b + 16, r.one);
    put(b + 18, r.image_id);
    put(b + 20, r.scale_limit);
    put(b + 24, r.latitude);
    put(b + 32, r.longitude);
}

// A next serial of zero marks a cell that has never held an icon; the draw skips such cells.
xbuffer empty_cell()
{
    xbuffer b;
    unsigned char *p = reinterpret_cast<unsigned char *>(b.resize(kCellHeaderSize, 1));
    put(p, kIconMagic);
    put(p + 4, int32_t(1));
    put(p + 8, int32_t(0));
    return b;
}

int32_t cell_next_serial(const xbuffer &records) noexcept
{
    return records.size() >= kCellHeaderSize ? get<int32_t>(reinterpret_cast<const unsigned char *>(records.cdata()) + 8)
                                             : 0;
}

// Needs a buffer that already holds the cell header.
void set_cell_next_serial(xbuffer &records, int32_t serial)
{
    put(reinterpret_cast<unsigned char *>(records.data()) + 8, serial);
}

// The division ignores a partial record at the end: a header followed by two and a half records
// counts as 2.
size_t cell_record_count(const xbuffer &records) noexcept
{
    return records.size() < kCellHeaderSize ? 0 : (records.size() - kCellHeaderSize) / kIconRecordSize;
}

// False means the content was unusable and has been replaced by an empty cell. True means it is
// usable, possibly after repairs, which stay in memory until the cell is next saved.
bool check_cell(xbuffer &records)
{
    const auto *b = reinterpret_cast<const unsigned char *>(records.cdata());
    if (records.size() < kCellHeaderSize || get<int32_t>(b) != kIconMagic)
    {
        records = empty_cell();
        return false;
    }
    const size_t n = cell_record_count(records);
    if (records.size() != kCellHeaderSize + n * kIconRecordSize)
        records.resize(kCellHeaderSize + n * kIconRecordSize, 1);
    // Fetched again because the resize may have moved the bytes.
    b = reinterpret_cast<const unsigned char *>(records.cdata());
    // Starting at -1 lets an empty cell keep a next serial of 0.
    int64_t largest = -1;
    for (size_t i = 0; i < n; ++i)
        largest = std::max<int64_t>(largest, get<int32_t>(b + kCellHeaderSize + i * kIconRecordSize + 12));
    // The next serial must exceed every serial in use, or a new icon would share an id with an old
    // one. With a largest serial of 7 and a stored value of 5, it becomes 8. The 64-bit comparison
    // avoids overflow at the top of the range.
    if (int64_t(cell_next_serial(records)) <= largest)
        set_cell_next_serial(records, largest >= INT32_MAX ? INT32_MAX : int32_t(largest + 1));
    return true;
}
} // namespace detail

using namespace detail;


namespace
{
// The id's parts are unsigned, so values from 2^31 up turn negative in the cast and are refused.
// This keeps get_cell from creating cells outside the grid.
bool valid_cell(const vobj_id &id) noexcept
{
    return int32_t(id.x) >= 0 && int32_t(id.x) < kIconColumns && int32_t(id.y) >= 0 && int32_t(id.y) < kIconRows;
}

void log_line(const char *what, const pathname &file)
{
    detail::support_log()(syslog_error, "meshed icons: %s %ls\n", what, file.c_str());
}
} // namespace

// A missing index is normal and not logged; one that exists but cannot be parsed is. In both cases
// index_loaded stays false, so the destructor writes no index into a folder that was merely
// opened.
void gls_meshed_icons_impl::open_index()
{
    xbuffer bytes;
    const pathname file = file_of(L"index.bin");
    const bool read = bytes.load(file);
    std::map<int32_t, int32_t> limits;
    if (read && detail::read_index(reinterpret_cast<const unsigned char *>(bytes.cdata()), bytes.size(), header, limits))
    {
        for (const auto &[id, limit] : limits)
            scale_limits[id] = limit;
        index_loaded = true;
        return;
    }
    if (read)
        log_line("an unusable index was set aside:", file);
    header = empty_index_header();
}

bool gls_meshed_icons_impl::store_index()
{
    header.entry_count = int32_t(scale_limits.size());
    const pathname file = file_of(L"index.bin");
    if (detail::write_index(header, scale_limits).save(file))
        return true;
    log_line("the index could not be written:", file);
    return false;
}

// Returns the cell in memory, or loads it and keeps it. A missing file gives an empty cell
// silently. The returned pointer is counted, so the cell outlives its removal from the map while a
// caller holds it.
intrusive_ptr<icon_cell> gls_meshed_icons_impl::get_cell(int32_t column, int32_t row)
{
    if (auto it = cells.find({column, row}); it != cells.end())
        return it->second;
    intrusive_ptr<icon_cell> cell(new icon_cell);
    cell->column = column;
    cell->row = row;
    // Starts the idle clock at loading, so a fresh cell is not evicted by the draw that loaded it.
    cell->last_use = systime::current_time();
    const pathname file = cell_file(column, row);
    if (!cell->records.load(file))
        cell->records = empty_cell();
    else if (!check_cell(cell->records))
        log_line("an unusable cell file starts empty:", file);
    cells.emplace(cell_key{column, row}, cell);
    return cell;
}

bool gls_meshed_icons_impl::save_cell(const icon_cell &cell)
{
    // Without even a header there is nothing to write, and this counts as success.
    if (cell.records.size() < kCellHeaderSize)
        return true;
    const pathname file = cell_file(cell.column, cell.row);
    if (cell.records.save(file))
        return true;
    log_line("the cell file could not be written:", file);
    return false;
}

// Changes memory only: the cell's records, the scale-limit table and the index header. Callers
// save afterwards and must put all three back if that fails.
void gls_meshed_icons_impl::append_record(icon_cell &cell, const latlon &position, short image_id, long scale_limit,
                                          vobj_id &id)
{
    const int32_t serial = cell_next_serial(cell.records);
    const icon_record r{cell.column, cell.row, 0, serial, 1, image_id, int32_t(scale_limit), position.latitude,
                        position.longitude};
    // The old size is where the new record begins. It is read before the resize, and the address
    // is built from the pointer the resize returns, since the bytes may move.
    const size_t at = cell.records.size();
    write_icon_record(reinterpret_cast<unsigned char *>(cell.records.resize(at + kIconRecordSize, 1)) + at, r);
    set_cell_next_serial(cell.records, serial == INT32_MAX ? serial : serial + 1);
    id = vobj_id{uint32_t(r.column), uint32_t(r.row), 0, uint32_t(r.serial)};
    // The first limit given for an image id stays in the table. If id 3 comes with 5000 and later
    // with 8000, the table keeps 5000 while the second icon's own record holds 8000, which is the
    // value the draw uses.
    if (scale_limits.find(image_id) == scale_limits.end())
        scale_limits.emplace(image_id, int32_t(scale_limit));
    // The first icon starts the box at its own position, so bounds left over from removed icons
    // are not carried on.
    if (header.icon_count == 0)
        header.bounds = latlon_range(position.latitude, position.longitude, position.latitude, position.longitude);
    header.bounds |= position;
    ++header.icon_count;
}

// Leaves the icon count to the caller. The records are replaced only when all four parts of the id
// matched one.
bool gls_meshed_icons_impl::drop_record(icon_cell &cell, const vobj_id &id)
{
    const size_t n = cell_record_count(cell.records);
    if (n == 0)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(cell.records.cdata());
    xbuffer kept;
    // The header is copied unchanged, next serial included, so removing an icon does not free its
    // serial for reuse.
    kept.append(b, kCellHeaderSize);
    bool matched = false;
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char *r = b + kCellHeaderSize + i * kIconRecordSize;
        const icon_record rec = read_icon_record(r);
        if (uint32_t(rec.column) == id.x && uint32_t(rec.row) == id.y && uint32_t(rec.layer) == id.layer &&
            uint32_t(rec.serial) == id.serial)
            matched = true;
        else
            kept.append(r, kIconRecordSize);
    }
    if (matched)
        cell.records = std::move(kept);
    return matched;
}

// --- drawing ---

void gls_meshed_icons_impl::draw(tile_overlay_context &c)
{
    // Read before the loop, so cells loaded or stamped during this draw are not older than the
    // time used for eviction. Eviction runs even when there is nothing to draw.
    const systime now = systime::current_time();
    if (header.icon_count != 0 && c.context != nullptr)
    {
        fade_factor = 1.0;
        const camera_state *camera = c.context->camera;
        // The floor of pi/8 keeps the factor at about 0.38 for a tilt near zero, rather than
        // letting icons vanish at any distance.
        if (camera != nullptr)
            fade_factor = std::sin(std::max(camera->frame_pose.tilt, latlon_pi / 8));
        // Rows grow southward, so the north-west corner gives the first column and row and the
        // south-east corner the last. Both ends are included in the loops.
        const auto [first_column, north_row] = icon_cell_of({c.range.north, c.range.west});
        const auto [last_column, south_row] = icon_cell_of({c.range.south, c.range.east});
        material_state material(uncounted); // outlives the image, which holds it
        static_image_primitive image;
        material.mask = 0;
        image.material = &material;
        if (c.context->resources != nullptr)
            image.state = &c.context->resources->state_45;
        for (int32_t column = first_column; column <= last_column; ++column)
            for (int32_t row = north_row; row <= south_row; ++row)
            {
                const intrusive_ptr<icon_cell> cell = get_cell(column, row);
                if (cell->records.size() < kCellHeaderSize || cell_next_serial(cell->records) == 0)
                    continue;
                const systime stamp = systime::current_time();
                bool drew = false;
                const auto *b = reinterpret_cast<const unsigned char *>(cell->records.cdata());
                for (size_t i = 0, n = cell_record_count(cell->records); i < n; ++i)
                {
                    const icon_record r = read_icon_record(b + kCellHeaderSize + i * kIconRecordSize);
                    const latlon p(r.latitude, r.longitude);
                    // Cells and tiles do not share edges, so each icon is tested on its own; those
                    // outside belong to another tile's draw.
                    if (!c.range.contains(p))
                        continue;
                    const auto picture = images.find(r.image_id);
                    // An id registered with no picture (a failed registration) is skipped too.
                    if (picture == images.end() || picture->second.empty())
                        continue;
                    double h = c.float_scale;
                    // Without a surface that has heights, the icon stays at the context's
                    // float_scale height.
                    if (has_tile(c.surface.get()) && has_heights(*c.surface))
                        h = surface_height(*c.surface, p, c.float_scale);
                    const point_3<double> world = sphere_point(p, h);
                    double opacity = 1;
                    if (camera != nullptr)
                    {
                        const double dx = camera->eye.x - world.x, dy = camera->eye.y - world.y,
                                     dz = camera->eye.z - world.z;
                        const double s = std::sqrt(dx * dx + dy * dy + dz * dz) * c.context->scale_factor;
                        if (s > r.scale_limit)
                            continue;
                        // Full strength up to half the faded limit, then a linear drop to nothing.
                        // With a limit of 1000 and a factor of 1, distance 400 gives 1.2, clamped
                        // to 1, and 750 gives 0.5. With a factor of 0.38 the icon is gone at 380.
                        opacity = std::clamp(2 * (1 - s / (double(r.scale_limit) * fade_factor)), 0.0, 1.0);
                        // Written as a negated test so that NaN, as from a zero distance over a
                        // zero limit, is skipped too.
                        if (!(opacity > 0))
                            continue;
                    }
                    const BITMAPINFOHEADER *bi = picture->second.bi();
                    image.position = world;
                    image.up = {0, 0, 0};
                    image.altitude = h;
                    image.picture = picture->second;
                    // Centres the picture on its position with whole-pixel offsets: a width of 25
                    // gives -12.
                    image.offset_x = -float(bi->biWidth / 2);
                    // A bitmap header stores a negative height for top-down rows, hence the
                    // absolute value.
                    image.offset_y = -float(std::abs(bi->biHeight) / 2);
                    image.zoom_x = image.zoom_y = 1;
                    image.channel_scale[0] = image.channel_scale[1] = image.channel_scale[2] = 255;
                    image.channel_scale[3] = uint8_t(std::trunc(opacity * 255));
                    image.no_occlusion_test = false;
                    // One material object serves all the icons, so each gets a new serial to be
                    // told apart from the one before.
                    material.serial = detail::next_serial_id();
                    image.draw(*c.context);
                    drew = true;
                }
                // Only drawing renews the stamp. A cell loaded for a tile that shows none of its
                // icons goes once its loading time is old enough.
                if (drew)
                    cell->last_use = stamp;
            }
        image.picture = image_buffer();
        image.material = nullptr;
        image.state = nullptr;
    }
    // Cells idle for ten seconds go; their files are already up to date.
    for (auto it = cells.begin(); it != cells.end();)
        if (int64_t(it->second->last_use) < int64_t(now) - 10000)
            it = cells.erase(it);
        else
            ++it;
}

// --- the handle ---

bool gls_meshed_icons::create(const pathname &folder)
{
    if (!create_shape<gls_meshed_icons_impl>(m_impl))
        return false;
    gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    s.folder = folder;
    // file_of joins names by plain appending, so the folder must end in a slash.
    if (s.folder.empty() || s.folder[s.folder.length() - 1] != L'/')
        s.folder.append(L'/');
    // On failure the handle is left empty, and since no index has been loaded, destroying the
    // shape writes nothing.
    if (!pathname(folder).is_directory())
    {
        m_impl = nullptr;
        return false;
    }
    // The header must be filled before sync_bounds copies its box to the shape. A folder without
    // an index still succeeds and starts empty.
    s.open_index();
    s.sync_bounds();
    return true;
}

bool gls_meshed_icons::finish(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    m_impl->set_view(view);
    return true;
}

bool gls_meshed_icons::clear()
{
    return bool(m_impl);
}

bool gls_meshed_icons::append_image(short image_id, const pathname &file, const size2i &size)
{
    if (!m_impl)
        return false;
    gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    xbuffer bytes;
    if (!bytes.load(file))
        return false;
    // Each side is clamped separately, so the proportions may change: 100 by 4 becomes 48 by 8.
    const uint32_t w = uint32_t(std::clamp(size.width, 8, 48)), h = uint32_t(std::clamp(size.height, 8, 48));
    try
    {
        // Looking the id up creates it. If decoding then fails, a known id keeps its old picture,
        // while a new one stays registered with an empty picture and is counted by
        // get_image_count.
        image_buffer &entry = s.images[image_id];
        image_buffer decoded;
        if (!decoded.load(bytes, size2i{48, 48}, 0))
            return false;
        image_buffer scaled = decoded.resize_image(w, h);
        if (scaled.empty())
            return false;
        entry = std::move(scaled);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Icons using the id keep their records; the draw passes over them until a picture is registered
// again.
bool gls_meshed_icons::remove_image(short image_id)
{
    if (!m_impl)
        return false;
    impl_of<gls_meshed_icons_impl>(m_impl)->images.erase(image_id);
    return true;
}

bool gls_meshed_icons::add_icon(const latlon &position, short image_id, long scale_limit, vobj_id &id)
{
    if (!m_impl)
        return false;
    gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    try
    {
        const auto [column, row] = icon_cell_of(position);
        const intrusive_ptr<icon_cell> cell = s.get_cell(column, row);
        // What the call changes is put back when the cell cannot be written, so no change lives
        // only in a memory cell that would be dropped unsaved.
        const xbuffer before = cell->records;
        const icon_index_header header = s.header;
        const auto limits = s.scale_limits;
        vobj_id made;
        s.append_record(*cell, position, image_id, scale_limit, made);
        if (!s.save_cell(*cell))
        {
            cell->records = before;
            s.header = header;
            s.scale_limits = limits;
            return false;
        }
        // A folder that had no usable index gets one from its first change on.
        s.index_loaded = true;
        // A failed index write is logged but does not fail the call, because the icon is already
        // in its cell file. The next change writes the whole index again.
        s.store_index();
        s.sync_bounds();
        // Assigned last, so a failed call leaves the caller's id as it was.
        id = made;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

bool gls_meshed_icons::remove_icon(const vobj_id &id)
{
    if (!m_impl || !valid_cell(id))
        return false;
    gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    try
    {
        const intrusive_ptr<icon_cell> cell = s.get_cell(int32_t(id.x), int32_t(id.y));
        const xbuffer before = cell->records;
        // An unknown id returns before any file is written.
        if (!gls_meshed_icons_impl::drop_record(*cell, id))
            return false;
        if (!s.save_cell(*cell))
        {
            cell->records = before;
            return false;
        }
        // Lowered only after the save, so the failure path above has just the records to restore.
        // The bounds are not shrunk and the image's scale limit stays.
        --s.header.icon_count;
        s.index_loaded = true;
        s.store_index();
        s.sync_bounds();
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// A change is a removal followed by an append, so the icon gets a new serial, and so a new id,
// even when it stays in the same cell.
bool gls_meshed_icons::modify_icon(const vobj_id &id, const latlon &position, short image_id, long scale_limit,
                                   vobj_id &new_id)
{
    if (!m_impl || !valid_cell(id))
        return false;
    gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    try
    {
        const intrusive_ptr<icon_cell> old_cell = s.get_cell(int32_t(id.x), int32_t(id.y));
        const xbuffer old_before = old_cell->records;
        const icon_index_header header = s.header;
        const auto limits = s.scale_limits;
        if (!gls_meshed_icons_impl::drop_record(*old_cell, id))
            return false;
        // Must come before append_record, which adds one again. Moving the only icon takes the
        // count from 1 to 0 and back to 1, and the zero makes the bounds restart at the new
        // position.
        --s.header.icon_count;
        const auto [column, row] = icon_cell_of(position);
        const intrusive_ptr<icon_cell> new_cell = s.get_cell(column, row);
        // When both cells are the same one, this copy already lacks the old record.
        const xbuffer new_before = new_cell->records;
        vobj_id made;
        s.append_record(*new_cell, position, image_id, scale_limit, made);
        const bool old_saved = s.save_cell(*old_cell);
        // A shared cell is written once, and the second file is not touched if the first write
        // failed.
        const bool new_saved = old_saved && (old_cell == new_cell || s.save_cell(*new_cell));
        if (!old_saved || !new_saved)
        {
            // Both cells and the header as they were; a first cell already written goes back too.
            new_cell->records = new_before;
            // Restored after the new cell on purpose: if both are the same cell, this copy, the
            // one still holding the old record, has to win.
            old_cell->records = old_before;
            if (old_saved)
                s.save_cell(*old_cell);
            s.header = header;
            s.scale_limits = limits;
            return false;
        }
        s.index_loaded = true;
        s.store_index();
        s.sync_bounds();
        new_id = made;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The all-ones value means there is no shape, as opposed to 0 for a set without pictures.
unsigned gls_meshed_icons::get_image_count() const
{
    return m_impl ? unsigned(impl_of<gls_meshed_icons_impl>(m_impl)->images.size()) : 0xFFFFFFFFu;
}

// The index counts pictures in ascending id order, so adding or removing one can shift the others.
bool gls_meshed_icons::get_image(unsigned index, image_buffer &image, short &image_id) const
{
    if (!m_impl)
        return false;
    const gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    if (index >= s.images.size())
        return false;
    auto it = s.images.begin();
    std::advance(it, index);
    image = it->second;
    image_id = it->first;
    return true;
}

bool gls_meshed_icons::get_image(short image_id, image_buffer &image) const
{
    if (!m_impl)
        return false;
    const gls_meshed_icons_impl &s = *impl_of<gls_meshed_icons_impl>(m_impl);
    const auto it = s.images.find(image_id);
    if (it == s.images.end())
        return false;
    image = it->second;
    return true;
}
} // namespace ORVA
