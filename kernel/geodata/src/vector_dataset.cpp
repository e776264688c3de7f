// The vector dataset's own operations: drawable categories, the checks and creation of objects
// over the tile grid, single objects and enumeration.
#include <orva/geodata/vector_dataset.h>

#include <orva/geometry/lines.h>
#include <orva/geometry/polygon.h>
#include <orva/geometry/trimming.h>

#include <platform/codepage.h>
#include <platform/utf.h>

#include <cmath>
#include <cstring>
#include <string>

namespace ORVA
{
namespace
{
// The tile grid of a tile set.
struct tile_grid
{
    int64_t cols;
    int64_t rows;

    explicit tile_grid(const metadata_impl &set) : cols(set.tiles().width), rows(set.tiles().height) {}

    static int64_t index(double v, int64_t n)
    {
        v = std::floor(v);
        // A NaN lands on 0 and never reaches the integer conversion.
        if (!(v >= 0))
            return 0;
        return v > double(n - 1) ? n - 1 : int64_t(v);
    }
    int64_t row(double latitude) const { return index((latlon_pi_2 - latitude) * double(rows) / latlon_pi, rows); }
    int64_t col(double longitude) const { return index((longitude + latlon_pi) * double(cols) / latlon_2pi, cols); }
    latlon_range box(int64_t x, int64_t y) const
    {
        return latlon_range(latlon_pi_2 - double(y + 1) * latlon_pi / double(rows),
                            double(x) * latlon_2pi / double(cols) - latlon_pi,
                            latlon_pi_2 - double(y) * latlon_pi / double(rows),
                            double(x + 1) * latlon_2pi / double(cols) - latlon_pi);
    }
    bool usable() const { return cols > 0 && rows > 0; }
};

// A point list: the prefix, the count, the points and, when flags are given, one byte per point
// padded with zeros to a multiple of 4.
xbuffer point_list(const std::string &prefix, const latlon *points, size_t count, const latlonedge *flags)
{
    xbuffer out;
    out.append(prefix.data(), prefix.size());
    const uint32_t n = uint32_t(count);
    out.append(&n, sizeof n);
    for (size_t i = 0; i < count; ++i)
    {
        const double v[2] = {points[i].latitude, points[i].longitude};
        out.append(v, sizeof v);
    }
    if (flags != nullptr)
    {
        for (size_t i = 0; i < count; ++i)
            out.append(static_cast<char>(flags[i].edge ? 1 : 0));
        while (out.size() % 4 != 0)
            out.append(char(0));
    }
    return out;
}

latlon_range bounds_of(const std::vector<latlonedge> &points)
{
    latlon_range r(points[0].latitude, points[0].longitude, points[0].latitude, points[0].longitude);
    for (const latlonedge &p : points)
    {
        r.south = std::min(r.south, p.latitude);
        r.north = std::max(r.north, p.latitude);
        r.west = std::min(r.west, p.longitude);
        r.east = std::max(r.east, p.longitude);
    }
    return r;
}

double planar_length(const std::vector<latlonedge> &points)
{
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i)
        sum += points[i].distance(points[i - 1]);
    return sum;
}

double planar_area(const std::vector<latlonedge> &points)
{
    double sum = 0;
    for (size_t i = 0, n = points.size(); i < n; ++i)
    {
        const latlon &a = points[i];
        const latlon &b = points[(i + 1) % n];
        sum += a.latitude * b.longitude - b.latitude * a.longitude;
    }
    return std::fabs(sum) / 2;
}

// Whether the piece turns one way throughout (zero cross products skipped).
bool turns_consistently(const std::vector<latlonedge> &points)
{
    const size_t n = points.size();
    if (n < 3)
        return false;
    int sign = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const latlon &a = points[i];
        const latlon &b = points[(i + 1) % n];
        const latlon &c = points[(i + 2) % n];
        const double cross = (b.latitude - a.latitude) * (c.longitude - b.longitude) -
                             (b.longitude - a.longitude) * (c.latitude - b.latitude);
        if (cross == 0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return sign != 0;
}

bool any_break(const std::vector<latlonedge> &points, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!points[i].edge)
            return true;
    return false;
}

bool style_in_range(const element_info &info)
{
    if ((info.flags & element_info::has_line_style) != 0 &&
        (uint32_t(info.line_style.style) > 5 || info.line_style.width < 1 || info.line_style.width > 5))
        return false;
    if ((info.flags & element_info::has_fill_style) != 0 &&
        (uint32_t(info.fill_style.kind) > 2 || uint32_t(info.fill_style.pattern) > 41))
        return false;
    return true;
}
} // namespace

// Where an object goes: its tiles in visiting order with one piece each, the main tile among them,
// and the whole object.
struct vector_placement
{
    std::vector<vobj_meshnum> tiles;
    std::vector<object_data> pieces;
    size_t main = 0;
    object_data whole;
};

namespace
{
// Cuts the object to every tile of its bounds, row by row from the north-west, keeping the tiles
// with a piece; the main tile is the one of the largest measure, the later one on a tie. Then the
// data: one tile takes the whole object as its piece; several keep it apart and each piece holds
// its cut points, with flag bytes when a point breaks the line (kind_of gives the other kind bits).
template <class Cut, class Measure, class Breaks, class Kind>
orvaerr place_object(const tile_grid &grid, object_data whole, const std::string &prefix, Cut cut, Measure measure,
                     Breaks breaks, Kind kind_of, vector_placement &place)
{
    std::vector<std::vector<latlonedge>> collected;
    double best = -1;
    std::vector<latlonedge> points;
    const latlon_range &bounds = whole.bounds;
    for (int64_t y = grid.row(bounds.north), y1 = grid.row(bounds.south); y <= y1; ++y)
        for (int64_t x = grid.col(bounds.west), x1 = grid.col(bounds.east); x <= x1; ++x)
        {
            if (!cut(grid.box(x, y), points))
                continue;
            const double m = measure(points);
            if (m >= best)
            {
                best = m;
                place.main = place.tiles.size();
            }
            place.tiles.push_back({uint32_t(x), uint32_t(y)});
            collected.push_back(std::move(points));
            points.clear();
        }
    if (place.tiles.empty())
        return orvaerr_no_tile;
    if (place.tiles.size() > 0xFFFF)
        return orvaerr_rejected;
    if (place.tiles.size() == 1)
    {
        place.pieces.push_back(std::move(whole));
        return orvaerr_success;
    }
    place.whole = std::move(whole);
    for (const std::vector<latlonedge> &piece : collected)
    {
        if (piece.size() > UINT32_MAX)
            return orvaerr_rejected;
        object_data data;
        const bool broken = breaks(piece);
        data.kind = (broken ? vobj_header::kind_point_flags : 0) | kind_of(piece);
        const std::vector<latlon> at(piece.begin(), piece.end());
        data.bytes = point_list(prefix, at.data(), at.size(), broken ? piece.data() : nullptr);
        data.bounds = bounds_of(piece);
        place.pieces.push_back(std::move(data));
    }
    return orvaerr_success;
}
} // namespace


vector_dataset_impl::vector_dataset_impl(data_loader &loader)
    : dataset_impl(L"vector", data_type_vector, loader)
{
}

vector_dataset_impl::~vector_dataset_impl() = default;

intrusive_ptr<metadata_impl> vector_dataset_impl::resolve(category_id category, int32_t level) const
{
    const uint32_t k = level == -1 ? clamp_level(category, level_count(category)) : uint32_t(level);
    return get_metadata(category, k, 0);
}

intrusive_ptr<metadata_impl> vector_dataset_impl::resolve(const element_info &info, orvaerr &err) const
{
    intrusive_ptr<metadata_impl> set = resolve(info.category, info.level);
    if (!set || !tile_grid(*set).usable())
    {
        err = info.category >= 0 && size_t(info.category) < category_count() ? orvaerr_no_metadata
                                                                            : orvaerr_no_category;
        return {};
    }
    if (!style_in_range(info))
    {
        err = orvaerr_bad_style;
        return {};
    }
    err = orvaerr_success;
    return set;
}

int vector_dataset_impl::make_drawable_category(const wchar_t *category, const wchar_t *metadata)
{
    const category_id c = add_category(category);
    if (c < 0)
        return -1;
    if (find_metadata(c, datum_id(0, 0, 0)))
        return c;
    const METADATA_DATA values{metadata != nullptr ? metadata : L"",
                               data_type_vector,
                               c,
                               L"",
                               1,
                               0,
                               rect2i{0, 0, 1, 1},
                               size2i{1, 1},
                               size2i{0, 0},
                               compress_gzip,
                               L".vec.gz"};
    const intrusive_ptr<metadata_impl> set = metadata_impl::create(values);
    if (!set)
        return -1;
    add_metadata(set);
    intrusive_ptr<vector_data> tile(new vector_data(datum_id(0, 0, 0), set, this));
    tile->create_drawable();
    tile->update_referred_timestamp(systime::current_time());
    ex_lock guard(m_lock);
    m_cache[c][0][{0, 0}] = tile;
    return c;
}

bool vector_dataset_impl::check_polyline(const latlon_line_t &line, unsigned closed)
{
    const bool ring = (closed & 0xFF) != 0;
    return line.size() >= (ring ? 3u : 2u) && !line.is_points_duplicated();
}

bool vector_dataset_impl::check_polygon(const latlon_line_t &ring)
{
    if (ring.size() < 3 || ring.orientation() != sign_negative ||
        !is_simple_ring(ring.data(), ring.data() + ring.size()))
        return false;
    std::vector<size_t> order;
    init_vertex_order(order, ring.size(), sign_negative);
    std::vector<triplet<size_t>> triangles;
    return ear_clip_triangulate(ring.data(), ring.data() + ring.size(), order, triangles) && !triangles.empty();
}

bool vector_dataset_impl::check_text(const wchar_t *text, size_t length, const text_info &info)
{
    return text != nullptr && length >= 1 && length <= 0xFFFF && info.param1 > 0 && uint32_t(info.font) <= 10 &&
           uint32_t(info.param3) <= 3599;
}

orvaerr vector_dataset_impl::create_polyline(const latlon_line_t &line, unsigned closed, const element_info &info,
                                             vector_object_key &key)
{
    orvaerr err;
    const intrusive_ptr<metadata_impl> set = resolve(info, err);
    if (!set)
        return err;
    if (!check_polyline(line, closed))
        return orvaerr_rejected;
    const bool ring = (closed & 0xFF) != 0;
    if (line.size() > UINT32_MAX)
        return orvaerr_rejected;

    object_data whole;
    whole.bytes = point_list({}, line.data(), line.size(), nullptr);
    whole.bounds = line.get_bounds();
    vector_placement place;
    const orvaerr placed = place_object(
        tile_grid(*set), std::move(whole), {},
        [&](const latlon_range &box, std::vector<latlonedge> &points)
        {
            trim_polyline(line.data(), line.size(), box, points, ring);
            return points.size() >= 2;
        },
        planar_length,
        // The last point of an open piece ends it without breaking it.
        [&](const std::vector<latlonedge> &piece) { return any_break(piece, ring ? piece.size() : piece.size() - 1); },
        [](const std::vector<latlonedge> &) { return 0u; }, place);
    if (placed != orvaerr_success)
        return placed;
    return commit(*set, place, ring ? vobj_closed_polyline : vobj_polyline, info, key);
}

orvaerr vector_dataset_impl::create_polygon(const latlon_line_t &ring, const area_info &info, vector_object_key &key)
{
    // The area attributes decide the type and the bytes before the points.
    const uint32_t attributes = info.flags & (element_info::has_value_a | element_info::has_value_b |
                                              element_info::has_code);
    vobj_type type = vobj_area;
    std::string prefix;
    if (attributes == 0)
    {
        type = vobj_area;
    }
    else if ((attributes & element_info::has_code) == 0)
    {
        const bool a = (attributes & element_info::has_value_a) != 0;
        const bool b = (attributes & element_info::has_value_b) != 0;
        if ((a && info.value_a < 0) || (b && info.value_b < 0))
            return orvaerr_bad_attributes;
        const uint16_t values[2] = {uint16_t(a ? info.value_a : 0), uint16_t(b ? info.value_b : 0)};
        prefix.assign(reinterpret_cast<const char *>(values), sizeof values);
        type = vobj_area_values;
    }
    else if (attributes == element_info::has_code)
    {
        const size_t length = info.code != nullptr ? std::strlen(info.code) : 0;
        if (length == 0 || length > 16)
            return orvaerr_bad_attributes;
        prefix.assign(info.code, length);
        prefix.resize(16, '\0');
        type = vobj_area_code;
    }
    else
    {
        return orvaerr_bad_attributes;
    }

    orvaerr err;
    const intrusive_ptr<metadata_impl> set = resolve(info, err);
    if (!set)
        return err;
    if (!check_polygon(ring) || ring.size() > UINT32_MAX)
        return orvaerr_rejected;

    object_data whole;
    whole.kind = ring.is_convex() == sign_zero ? vobj_header::kind_not_convex : 0;
    whole.bytes = point_list(prefix, ring.data(), ring.size(), nullptr);
    whole.bounds = ring.get_bounds();
    vector_placement place;
    const orvaerr placed = place_object(
        tile_grid(*set), std::move(whole), prefix,
        [&](const latlon_range &box, std::vector<latlonedge> &points)
        {
            trim_polygon(ring.data(), ring.size(), box, points);
            return !points.empty();
        },
        planar_area, [](const std::vector<latlonedge> &piece) { return any_break(piece, piece.size()); },
        [](const std::vector<latlonedge> &piece) { return turns_consistently(piece) ? 0u : vobj_header::kind_not_convex; },
        place);
    if (placed != orvaerr_success)
        return placed;
    return commit(*set, place, type, info, key);
}

orvaerr vector_dataset_impl::create_text(const latlon &anchor, const char *text, size_t length,
                                         const text_info &parameters, const element_info &info,
                                         vector_object_key &key)
{
    if (length > 0x7FFFFFFF)
        return orvaerr_rejected;
    if (text == nullptr)
        return create_text(anchor, static_cast<const wchar_t *>(nullptr), 0, parameters, info, key);
    std::wstring wide;
    platform::append_decoded(platform::CP_ACP, std::string_view(text, length), wide);
    return create_text(anchor, wide.c_str(), wide.size(), parameters, info, key);
}

orvaerr vector_dataset_impl::create_text(const latlon &anchor, const wchar_t *text, size_t length,
                                         const text_info &parameters, const element_info &info,
                                         vector_object_key &key)
{
    orvaerr err;
    const intrusive_ptr<metadata_impl> set = resolve(info, err);
    if (!set)
        return err;
    const std::u16string units =
        text != nullptr ? platform::to_utf16(std::wstring_view(text, length)) : std::u16string();
    if (!check_text(text, units.size(), parameters))
        return orvaerr_rejected;

    object_data piece;
    const uint16_t n = uint16_t(units.size());
    piece.bytes.append(&n, sizeof n);
    piece.bytes.append(static_cast<char>(parameters.param1));
    piece.bytes.append(static_cast<char>(parameters.font));
    const uint16_t third = uint16_t(parameters.param3);
    piece.bytes.append(&third, sizeof third);
    piece.bytes.append(static_cast<char>(parameters.param4));
    piece.bytes.append(static_cast<char>(parameters.param5));
    piece.bytes.append(units.data(), units.size() * sizeof(char16_t));
    piece.bounds = latlon_range(anchor.latitude, anchor.longitude, anchor.latitude, anchor.longitude);

    const tile_grid grid(*set);
    vector_placement place;
    place.tiles.push_back({uint32_t(grid.col(anchor.longitude)), uint32_t(grid.row(anchor.latitude))});
    place.pieces.push_back(std::move(piece));
    return commit(*set, place, vobj_text, info, key);
}

orvaerr vector_dataset_impl::commit(const metadata_impl &set, const vector_placement &place, vobj_type type,
                                    const element_info &info, vector_object_key &key)
{
    const size_t count = place.tiles.size();
    std::vector<intrusive_ptr<vector_data>> tiles;
    std::vector<int> modes;
    for (size_t i = 0; i < count; ++i)
    {
        intrusive_ptr<vector_data> tile =
            get_datum(set.category_id(), datum_id(set.level(), place.tiles[i].x, place.tiles[i].y));
        if (!tile)
            return orvaerr_tile_missing;
        const int mode = count == 1 ? 0 : i == place.main ? 1 : 2;
        tile->prepare_create(place.whole, place.pieces[i], place.tiles, mode);
        tiles.push_back(std::move(tile));
        modes.push_back(mode);
    }

    vobj_id id{place.tiles[place.main].x, place.tiles[place.main].y, info.layer, 0};
    if (const orvaerr e = tiles[place.main]->new_object_id(id); e != orvaerr_success)
        return e;
    const uint32_t sequence = ++m_creation_count;

    // A failure here leaves the records already appended to earlier tiles.
    for (size_t i = 0; i < count; ++i)
        if (const orvaerr e = tiles[i]->create_object(info, id, type, place.whole, place.pieces[i], place.tiles,
                                                      modes[i], sequence);
            e != orvaerr_success)
            return e;

    if (m_changed_handler != nullptr)
    {
        try
        {
            m_changed_handler->objects_created(tiles, id);
        }
        catch (...)
        {
            // The objects exist whatever the view makes of them.
        }
    }
    key.category = set.category_id();
    key.level = int32_t(set.level());
    key.x = id.x;
    key.y = id.y;
    key.layer = id.layer;
    key.serial = id.serial;
    return orvaerr_success;
}

bool vector_dataset_impl::get_object(const vector_object_key &key, xbuffer &out)
{
    const intrusive_ptr<vector_data> tile = get_datum(key.category, datum_id(uint32_t(key.level), key.x, key.y));
    if (!tile)
        return false;
    ex_lock guard(tile->lock_object());
    const vobj_header *record = std::as_const(*tile).find_object(key.id());
    if (record == nullptr)
        return false;
    const char *bytes = record->bytes();
    if ((record->flags() & vobj_header::flag_main_tile) == 0)
    {
        xbuffer copy;
        copy.append(bytes, record->size());
        auto &h = *reinterpret_cast<vobj_header *>(copy.data());
        h.set_flags(h.flags() & ~vobj_header::flag_other_tile);
        out = std::move(copy);
        return true;
    }
    // The whole object stands alone: its bounds and kind in the header, without the tile list.
    const uint32_t whole = record->size() - record->whole_offset();
    xbuffer copy;
    copy.append(bytes, vobj_header::header_size);
    copy.append(bytes + record->whole_offset(), whole);
    char *h = copy.data();
    vector_detail::put<uint32_t>(h, 0, uint32_t(vobj_header::header_size + whole));
    vector_detail::put<uint16_t>(h, 6, record->whole_kind());
    vector_detail::put<uint32_t>(h, 8, record->flags() & ~vobj_header::flag_main_tile);
    vector_detail::put<uint32_t>(h, 12, uint32_t(vobj_header::header_size));
    vector_detail::put(h, 16, record->whole_bounds());
    out = std::move(copy);
    return true;
}

bool vector_dataset_impl::set_changed_handler(vector_dataset_changed_handler *handler)
{
    if (m_changed_handler != nullptr && handler != nullptr)
        return false;
    m_changed_handler = handler;
    return true;
}

vector_element_enumerator vector_dataset_impl::enumerate(category_id category, int32_t level,
                                                         const latlon_range &range)
{
    const intrusive_ptr<metadata_impl> set = resolve(category, level);
    if (!set || !tile_grid(*set).usable())
        return {};
    const tile_grid grid(*set);
    const double north = wrap(range.north);
    const double south = wrap(range.south);
    const double west = wrap(range.west);
    const double east = wrap(range.east);
    const rect2i tiles{int32_t(grid.col(west)), int32_t(grid.row(north)), int32_t(grid.col(east)),
                       int32_t(grid.row(south))};
    return vector_element_enumerator(this, category, set->level(), tiles);
}

intrusive_ptr<vector_dataset_interface> create_vector_dataset(data_loader &loader)
{
    return new vector_dataset_impl(loader);
}
} // namespace ORVA
