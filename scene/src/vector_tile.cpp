// The vector tile: its build from the kernel's object records, the builds of single objects, the
// group callbacks that style the line and building buffers, and the layout of names.
#include "line_stipple.h"
#include "glview_impl.h"
#include "vector_triangulation.h"

#include "../shapes/draping.h"
#include "scene_constants.h"

#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/geometry/trimming.h>
#include <orva/lock.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/glfont.h>
#include <orva/scene/marker_cache.h>
#include <orva/scene/primitives.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/vector_tile.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORVA
{
namespace
{
using detail::kPi;
// Line style number of an object without a line: build_object and build_area skip the outline for
// it, and hittest finds no type 1 or 2 object that has it.
constexpr uint32_t kNoLine = 5;
// Fill kind of an area without a fill. Such an area can still have an outline, and hittest then
// measures the distance to that outline instead of testing the inside.
constexpr int32_t kNoFill = 1;
// Takes the object's offset out of a group tag. build_area combines the offset with kFillTag, so
// the style callbacks must mask the tag before they pass it to object_at.
constexpr uint32_t kOffsetMask = 0x7FFFFFFF;

// Copies the bytes instead of casting the pointer, because fields in the records need not be
// aligned for T. Nothing is checked here: the caller must have made sure that offset + sizeof(T)
// lies inside the record.
template <class T> T read(const char *p, uint64_t offset) noexcept
{
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Scales the direction that bl2g gives for p, so radius counts from the earth's centre: callers
// pass earth_radius plus a height.
point_3<double> geocentric(const latlon &p, double radius)
{
    vector_3<double> u;
    bl2g(p, u);
    return {u.x * radius, u.y * radius, u.z * radius};
}

// Where the bytes of the object's own piece end: the whole object's bytes follow a main tile's
// piece.
uint64_t piece_end(const vobj_header &header) noexcept
{
    // Readers of the object's own geometry or text must stop here and not at size(), or a main
    // tile's record would let them run on into the bytes of the whole object.
    return (header.flags() & vobj_header::flag_main_tile) != 0 ? header.whole_offset() : header.size();
}

// A point list at offset `at` of the record: its points and, with kind bit 0, its flag bytes.
struct point_list
{
    std::vector<latlon> points;
    // Points into the record itself and is null for a list without flags. It is valid only as long
    // as the data buffer stays in place.
    const unsigned char *flags = nullptr;
};

// The list is a 4-byte count, 16 bytes per point and, if flagged, one byte per point padded to a
// multiple of 4. Five flagged points take 4 + 80 + 8 = 92 bytes. On failure `out` is left as it
// was.
bool read_points(const vobj_header &header, uint64_t at, uint64_t end, point_list &out)
{
    // The order matters: the values are unsigned, so end - at would wrap to a huge number if `at`
    // were past the end.
    if (at > end || end - at < 4)
        return false;
    const uint64_t count = read<uint32_t>(header.bytes(), at);
    const bool flagged = (header.kind() & vobj_header::kind_point_flags) != 0;
    // Worked out in 64 bits, where even the largest 32-bit count cannot overflow the product.
    const uint64_t need = 4 + 16 * count + (flagged ? (count + 3) / 4 * 4 : 0);
    if (need > end - at)
        return false;
    // Resized only after the size check, so a damaged count cannot ask for more memory than the
    // record's own bytes justify.
    out.points.resize(count);
    if (count != 0)
        std::memcpy(out.points.data(), header.bytes() + at + 4, 16 * count);
    out.flags = flagged ? reinterpret_cast<const unsigned char *>(header.bytes() + at + 4 + 16 * count) : nullptr;
    return true;
}

// The runs of consecutive visible segments of a flagged point list; for a closed line whose last
// byte is set, the closing segment as a run of its own. Each run is a first index and a length.
std::vector<std::vector<latlon>> visible_runs(const point_list &list, bool closed)
{
    // Flag k belongs to the segment from point k to point k + 1. Five points with flags 1, 1, 0, 1
    // and a set last byte give the runs {0, 1, 2} and {3, 4} and, when closed, {4, 0}. The list
    // must have flags; the runs hold copies of the points.
    std::vector<std::vector<latlon>> runs;
    const size_t n = list.points.size();
    std::vector<latlon> run;
    // Written as k + 1 < n because n - 1 would wrap for an empty list.
    for (size_t k = 0; k + 1 < n; ++k)
    {
        if (list.flags[k] != 0)
        {
            // The first visible segment of a run brings both its ends, later ones just their far
            // end, so shared points are not doubled.
            if (run.empty())
                run.push_back(list.points[k]);
            run.push_back(list.points[k + 1]);
        }
        else if (!run.empty())
        {
            runs.push_back(std::move(run));
            // A moved-from vector has no guaranteed content, so it is emptied before the next run
            // starts in it.
            run.clear();
        }
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    if (closed && n >= 2 && list.flags[n - 1] != 0)
        runs.push_back({list.points[n - 1], list.points[0]});
    return runs;
}

// The two low bits of the style's flags say in which variants of the tile its objects appear. A
// style with both bits set passes for variant 1 and for variant 2.
bool variant_matches(const detail::style_record &style, uint8_t variant) noexcept
{
    return (style.flags & 3u & variant) != 0;
}

// Both limits belong to the range. A distance that is not a number fails both comparisons and
// counts as out of range.
bool in_display_range(const detail::style_record &style, double d) noexcept
{
    return style.scale.min_scale <= d && d <= style.scale.max_scale;
}

// The result is cut off, not rounded: alpha 255 at fade 0.5 gives 127. The fade has to lie between
// 0 and 1, as a larger product would wrap in the 8-bit cast.
uint8_t faded_alpha(uint8_t alpha, double fade) noexcept
{
    return static_cast<uint8_t>(static_cast<int>(alpha / 255.0 * fade * 255.0));
}

// The mask bit is what makes the colour part of the material. Other entries of m stay as they are,
// and the fade touches the alpha alone.
void set_color(detail::material_state &m, const color_4<uint8_t> &c, double fade) noexcept
{
    m.mask |= detail::kMaterialColor;
    m.color[0] = c.r / 255.0f;
    m.color[1] = c.g / 255.0f;
    m.color[2] = c.b / 255.0f;
    m.color[3] = static_cast<float>(c.a / 255.0 * fade);
}

} // namespace

namespace detail
{
// Reads the fixed fields of a name: length at byte 0, size index at 3, alignment at 7 and, for
// type 8, the mark kind at 8. The text follows at byte 8 or 10 with two bytes per character. It
// stays in the record without a terminator, so `text` must be used together with `length`.
std::optional<vector_name_data> read_name_data(const vobj_header &header)
{
    const uint16_t type = header.type();
    if (type != 6 && type != 8)
        return std::nullopt;
    const uint64_t at = header.data_offset(), end = piece_end(header);
    const uint64_t text_at = type == 8 ? 10 : 8;
    // The fixed fields must fit before they are read; whether the text fits can be checked only
    // once its length is known.
    if (at > end || end - at < text_at)
        return std::nullopt;
    vector_name_data d;
    const char *p = header.bytes() + at;
    d.length = read<uint16_t>(p, 0);
    d.size_index = read<uint8_t>(p, 3);
    d.alignment = read<uint8_t>(p, 7);
    // Type 6 has no mark. This value lies outside the accepted kinds 0 to 10, so it cannot be
    // taken for one.
    d.mark_kind = type == 8 ? read<uint16_t>(p, 8) : 0xFFFF;
    // A type 8 name of 5 characters needs 10 + 10 = 20 bytes. The limit on the size index matches
    // the ten font rows that draw_objects can index.
    if (text_at + 2 * uint64_t(d.length) > end - at || d.size_index > 9 || (type == 8 && d.mark_kind >= 11))
        return std::nullopt;
    d.text = p + text_at;
    return d;
}

// The number is in the second pair of bytes of the object's data. Another type or a record too
// short for four bytes gives no number.
std::optional<uint16_t> read_symbol_number(const vobj_header &header)
{
    const uint64_t at = header.data_offset(), end = piece_end(header);
    if (header.type() != 7 || at > end || end - at < 4)
        return std::nullopt;
    return read<uint16_t>(header.bytes(), at + 2);
}

// Distance in the plane of latitude and longitude, in the units of the coordinates. With a = (0,
// 0) and b = (0, 4), the point (3, 2) projects to t = 0.5 and is 3 away. The point (3, 8) projects
// to t = 2, past b, and gets its distance to b, which is 5.
double segment_distance(const latlon &p, const latlon &a, const latlon &b) noexcept
{
    const double dx = b.latitude - a.latitude, dy = b.longitude - a.longitude;
    const double px = p.latitude - a.latitude, py = p.longitude - a.longitude;
    const double length2 = dx * dx + dy * dy;
    // A segment of zero length gets t = -1, which avoids the division and leads to the end point
    // distance below.
    const double t = length2 > 0 ? (px * dx + py * dy) / length2 : -1;
    if (t > 0 && t < 1)
        return std::abs(px * dy - py * dx) / std::sqrt(length2);
    const double qx = p.latitude - b.latitude, qy = p.longitude - b.longitude;
    return std::sqrt(std::min(px * px + py * py, qx * qx + qy * qy));
}

// Counts the edges that a ray from p crosses, flipping the answer at each crossing. The ring need
// not repeat its first point: j starts at the last one, which supplies the closing edge. With no
// points the loop does not run and the answer is false.
bool point_in_ring(const latlon &p, const latlon *ring, size_t count) noexcept
{
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const latlon &a = ring[i], &b = ring[j];
        // One end must be strictly above p and the other not. A corner shared by two edges is
        // therefore not counted twice, and an edge of constant latitude never reaches the division
        // by its latitude difference.
        if ((a.latitude > p.latitude) != (b.latitude > p.latitude) &&
            p.longitude < (b.longitude - a.longitude) * (p.latitude - a.latitude) / (b.latitude - a.latitude) +
                              a.longitude)
            inside = !inside;
    }
    return inside;
}
} // namespace detail

// Just stores the arguments. Buffers, names and symbols come with build or build_with_layer.
vector_tile::vector_tile(const intrusive_ptr<vector_data> &vector, const intrusive_ptr<surface_elevation> &ground,
                         uint8_t kind) noexcept
    : data(vector), surface(ground), variant(kind)
{
}

vector_tile::~vector_tile() = default;

// The inverse of object_at. The header must lie in this tile's data buffer, since the result is a
// difference of addresses; it is used as group tag and as object_offset in the name and symbol
// records.
uint64_t vector_tile::offset_of(const vobj_header &header) const noexcept
{
    return uint64_t(header.bytes() - data->buffer().cdata()) - kObjectOffsetBias;
}

const vobj_header *vector_tile::object_at(uint64_t offset) const noexcept
{
    if (!data)
        return nullptr;
    const uint64_t at = offset + kObjectOffsetBias;
    // Refuses positions inside the file header and those where an object header would cross the
    // end of the buffer. It cannot tell whether an object starts there, so offsets should come
    // from offset_of.
    if (at < vector_file_header::size || at + vobj_header::header_size > data->buffer().size())
        return nullptr;
    return reinterpret_cast<const vobj_header *>(data->buffer().cdata() + at);
}

// The layer number in the object's id is the index into the style table. Callers must expect null,
// both without a layer and for a number beyond the table.
const detail::style_record *vector_tile::style_of(const vobj_header &header) const noexcept
{
    if (!layer)
        return nullptr;
    const std::vector<detail::style_record> &styles = layer->styles();
    const uint32_t index = header.id().layer;
    return index < styles.size() ? &styles[index] : nullptr;
}

// Needs a surface with elevation data and a loaded vector tile; build_with_layer and
// rebuild_object check that first.
detail::vector_build_context vector_tile::make_context(detail::view_resources &resources) const
{
    detail::vector_build_context c;
    const dem_header D = surface->dem->cheader();
    c.range = latlon_range(D.south, D.west, D.north, D.east);
    c.object_area = data->buffer().cdata();
    // The middle of the tile at earth_radius. Vertices are stored relative to it, because a float
    // cannot hold a full geocentric coordinate with enough precision.
    c.centre = geocentric(latlon((D.south + D.north) / 2, (D.west + D.east) / 2), earth_radius);
    // Grows with the width of the tile: one that is pi / 1000 wide gets 30.
    c.height_offset = (D.east - D.west) * 30000.0 / kPi;
    const uint32_t level = surface->dem->id().level();
    // Lets build_object leave out objects that could not be seen at this level. With a level
    // distance of 1000 the limit is 1200, and a style whose max_scale is 1100 is dropped. A level
    // beyond the table gives 0, so only a negative max_scale would fall below it.
    c.min_display_scale = level < resources.level_distances.size() ? 1.2 * resources.level_distances[level] : 0;
    return c;
}

// Finds the layer by the data's category, with 0 standing in when there is no metadata. If none is
// found the null layer is passed on, and the tile then counts as built with nothing in it.
void vector_tile::build(detail::view_resources &resources)
{
    intrusive_ptr<gllayer_impl> found;
    if (resources.layers != nullptr && data)
    {
        const category_id category = data->metadata() ? data->metadata()->category_id() : category_id(0);
        const auto &layers = resources.layers->layers();
        const auto it = layers.find(detail::layer_table::data_key{data_type_vector, category});
        if (it != layers.end())
            found = it->second;
    }
    build_with_layer(resources, found);
}

void vector_tile::build_with_layer(detail::view_resources &resources, const intrusive_ptr<gllayer_impl> &with)
{
    if (!data)
    {
        // An empty tile also counts as built; hittest and rebuild_object have their own checks for
        // the missing parts.
        built = true;
        return;
    }
    // Held to the end because the loop below walks through pointers into the data's buffer. The
    // null check has to come first, as the lock belongs to the data.
    ex_lock guard(data->lock_object());
    // Set before the checks and the loop, since style_of looks styles up through it for each
    // object.
    layer = with;
    if (!layer || !surface || !surface->dem || data->buffer().size() < vector_file_header::size)
    {
        built = true;
        return;
    }
    detail::vector_build_context context = make_context(resources);
    line_buffer::create(lines);
    lines->state = &resources.state_16;
    lines->hook = &vector_tile::line_style;
    // The callback gets this address back and casts it to the tile, so the tile must stay where it
    // is for as long as the buffer can be drawn. The same holds for the building buffer.
    lines->callback_value = reinterpret_cast<uint64_t>(this);
    // Must be the same centre that the builders subtract from their vertices, or the geometry
    // would be drawn in the wrong place.
    lines->origin = context.centre;
    building_buffer::create(buildings);
    buildings->hook = &vector_tile::area_style;
    buildings->callback_value = reinterpret_cast<uint64_t>(this);
    buildings->origin = context.centre;
    buildings->state = &resources.state_2;
    // The material of buildings without a colour of their own; area_style replaces it for those
    // found in object_colors.
    buildings->material = &resources.terrain_material;

    for (const vobj_header *h = std::as_const(*data).begin(), *last = std::as_const(*data).end(); h < last;
         h = h->next())
        build_object(context, resources, *h);
    // Remembers the layer revision this build reflects. Just variant 2 depends on the extruded
    // one.
    layer_revision = variant == 2 ? layer->extruded_revision() : layer->plain_revision();
    built = true;
}

// Searches the records in order and builds the first one with this id into the buffers of the
// earlier build. An unknown id, or a tile without a complete build, changes nothing.
void vector_tile::rebuild_object(const vobj_id &id, detail::view_resources &resources)
{
    if (!data)
        return;
    ex_lock guard(data->lock_object());
    if (!built || !layer || !lines || !buildings || !surface || !surface->dem)
        return;
    for (const vobj_header *h = std::as_const(*data).begin(), *last = std::as_const(*data).end(); h < last;
         h = h->next())
        if (h->id() == id)
        {
            // The context is not kept after a build, so it is worked out again from the same
            // surface and level.
            detail::vector_build_context context = make_context(resources);
            build_object(context, resources, *h);
            return;
        }
}

// Sends one record to the builder for its type: 1 and 2 are open and closed lines, 3 to 5 areas, 6
// to 8 names and symbols anchored at a point. Other types are ignored.
void vector_tile::build_object(detail::vector_build_context &context, detail::view_resources &resources,
                               const vobj_header &header)
{
    const detail::style_record *style = style_of(header);
    // Rejects the object before its geometry is read: no style, wrong variant, never visible at
    // this level, or bounds that do not meet the tile.
    if (style == nullptr || !variant_matches(*style, variant) || context.min_display_scale > style->scale.max_scale ||
        !header.bounds().intersects_close(context.range))
        return;
    const uint64_t tag = offset_of(header);
    const uint64_t at = header.data_offset(), end = piece_end(header);
    const uint32_t own_line = (header.flags() & vobj_header::flag_line_style) != 0;
    // A line style in the object itself takes precedence over the style of its layer. build_area
    // and hittest follow the same rule.
    const int32_t line_type = own_line ? header.line_style().style : style->line_type;
    switch (header.type())
    {
    case 1:
    case 2:
        if (line_type != int32_t(kNoLine))
            build_lines(context, header, header.bytes() + at, end, header.type() == 2, line_type, tag);
        break;
    case 3:
        build_area(context, header, *style, header.bytes() + at, end, tag);
        break;
    case 4:
        // The same footprint becomes a solid in variant 2 and a flat area otherwise.
        // build_extruded gets the start of the data because it reads the height from the four
        // bytes that the flat case skips.
        if (variant == 2)
            build_extruded(context, resources, header, header.bytes() + at, end, tag);
        else
            build_area(context, header, *style, header.bytes() + at + 4, end, tag);
        break;
    case 5:
        // The point list of this type starts 16 bytes into the data; hittest skips the same
        // prefix.
        build_area(context, header, *style, header.bytes() + at + 16, end, tag);
        break;
    case 6:
    case 7:
    case 8:
    {
        // Records whose content cannot be read are dropped here. The drawing methods parse the
        // record again, as the lists below keep just its offset and position.
        if (header.type() == 7 ? !detail::read_symbol_number(header) : !detail::read_name_data(header))
            return;
        // The south-west corner of the bounds serves as the anchor of names and symbols.
        const latlon sw(header.bounds().south, header.bounds().west);
        const double height =
            surface->flat() ? context.height_offset : interpolate_dem_height(&surface->dem, &sw, context.height_offset);
        const point_3<double> position = geocentric(sw, earth_radius + height);
        if (header.type() == 7)
        {
            vector_symbol_record s;
            s.object_offset = tag;
            s.position = position;
            symbols.push_back(s);
        }
        else
        {
            vector_name_record n;
            n.object_offset = tag;
            n.position = position;
            // draw_objects compares this height with that of the eye when it decides whether a
            // mark can be seen.
            n.height = height;
            // Text bounds, offsets and font are filled in at the first draw, since they depend on
            // the font set in use. Until then hit_name ignores the record.
            names.push_back(std::move(n));
        }
        break;
    }
    default:
        break;
    }
}

// Trims the line to the tile, then hands the pieces to the builder that lays them on the surface.
// Fewer than two points, or a list that does not fit the record, adds nothing.
void vector_tile::build_lines(detail::vector_build_context &context, const vobj_header &header, const char *geometry,
                              uint64_t end, bool closed, int32_t, uint64_t tag)
{
    point_list list;
    if (!read_points(header, uint64_t(geometry - header.bytes()), end, list) || list.points.size() < 2)
        return;
    detail::draped_line_builder builder{lines.get(), context.centre, surface.get(), context.height_offset};
    std::vector<latlonedge> pieces;
    if (list.flags == nullptr)
    {
        trim_polyline(list.points.data(), list.points.size(), context.range, pieces, closed);
        builder.append_polyline(pieces.data(), pieces.size(), tag, closed);
        return;
    }
    // Every run is trimmed and appended as an open line. The closing segment is already a run of
    // its own, and treating a run as closed would join its ends across hidden segments.
    for (const std::vector<latlon> &run : visible_runs(list, closed))
    {
        // Emptied so that one run's pieces cannot be appended again with the next.
        pieces.clear();
        trim_polyline(run.data(), run.size(), context.range, pieces, false);
        builder.append_polyline(pieces.data(), pieces.size(), tag, false);
    }
}

namespace
{
// Ear clipping first, the border variant when that fails or gives nothing.
std::vector<triplet<uint32_t>> triangulate_ring(const std::vector<latlon> &ring, const latlon_range &range)
{
    // The triangles hold indices into `ring`, so they are valid only together with that list. The
    // result can be empty, and callers check for that.
    std::vector<triplet<uint32_t>> triangles;
    std::vector<uint32_t> indices(ring.size());
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    if (detail::triangulate_polygon(ring.data(), indices, triangles) && !triangles.empty())
        return triangles;
    // Both lists are reset, so the second attempt does not depend on what the first left in them.
    triangles.clear();
    indices.resize(ring.size());
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    detail::triangulate_border_polygon(ring.data(), indices, range, triangles);
    return triangles;
}
} // namespace

// Builds the fill and the outline independently: an area whose fill is too small or cannot be
// triangulated still gets its outline. Two points are enough for an outline, a fill needs three.
void vector_tile::build_area(detail::vector_build_context &context, const vobj_header &header,
                             const detail::style_record &style, const char *geometry, uint64_t end, uint64_t tag)
{
    point_list list;
    if (!read_points(header, uint64_t(geometry - header.bytes()), end, list) || list.points.size() < 2)
        return;
    const bool own_fill = (header.flags() & vobj_header::flag_fill_style) != 0;
    const int32_t fill_type = own_fill ? header.fill_style().kind : int32_t(style.fill_type);
    if (fill_type != kNoFill && list.points.size() >= 3)
    {
        std::vector<latlon> ring;
        trim_polygon(list.points.data(), list.points.size(), context.range, ring);
        // Trimming can leave less than a triangle when the area barely touches the tile.
        if (ring.size() >= 3)
        {
            const std::vector<triplet<uint32_t>> triangles = triangulate_ring(ring, context.range);
            if (!triangles.empty())
            {
                // The fill gets nine tenths of the height offset that build_lines uses, for
                // example 27 against 30, which keeps the outline and its fill apart in height.
                detail::drape_target target{*lines,
                                            context.centre.x,
                                            context.centre.y,
                                            context.centre.z,
                                            detail::drape_surface{*surface->dem, surface->mode},
                                            0.9 * context.height_offset};
                // drape_triangles takes 64-bit indices, so the triangles are widened first.
                std::vector<triplet<uint64_t>> list64(triangles.size());
                for (size_t i = 0; i < triangles.size(); ++i)
                    list64[i] = {triangles[i].first, triangles[i].second, triangles[i].third};
                // Draping decides how many vertices it adds, so the group's range is taken from
                // the count before and after. If nothing was added, no group is made.
                const uint32_t first = lines->vertex_count();
                detail::drape_triangles(target, ring.data(), ring.size(), list64);
                if (lines->vertex_count() > first)
                {
                    // Fill and outline share one buffer and one object offset. kFillTag is how
                    // line_style tells them apart.
                    detail::group_builder g = lines->begin_group(detail::mode_triangles, tag | kFillTag);
                    detail::append_sequential_indices(g, first, lines->vertex_count() - first);
                }
            }
        }
    }
    const bool own_line = (header.flags() & vobj_header::flag_line_style) != 0;
    const int32_t line_type = own_line ? header.line_style().style : style.line_type;
    // Starts again from the untrimmed record. The outline thus follows the object's own edges and
    // visibility flags, and the cuts that trimming made along the tile's border get no line.
    if (line_type != int32_t(kNoLine))
        build_lines(context, header, geometry, end, true, line_type, tag);
}

// Builds a level roof and upright walls. The data starts with a 2-byte height and a 2-byte number
// of floors, followed by the footprint. A footprint with fewer than three points adds nothing.
void vector_tile::build_extruded(detail::vector_build_context &context, detail::view_resources &resources,
                                 const vobj_header &header, const char *geometry, uint64_t end, uint64_t tag)
{
    const uint64_t at = uint64_t(geometry - header.bytes());
    point_list list;
    if (at > end || end - at < 4 || !read_points(header, at + 4, end, list) || list.points.size() < 3)
        return;
    const uint32_t level = surface->dem->id().level();
    const view_options &options = resources.options;
    // Two limits thin out buildings on coarse levels. With limits 12 and 14 and a minimum height
    // of 20, level 12 shows none, level 13 shows one of 25 but not one of 10, and level 15 shows
    // both.
    if (level <= options.building_level_a)
        return;
    const uint16_t stored = read<uint16_t>(geometry, 0), floors = read<uint16_t>(geometry, 2);
    // Without a stored height it is 3 per floor, with at least one floor assumed: 4 floors give 12
    // and 0 floors give 3.
    const double height = stored != 0 ? stored : 3.0 * std::max<uint16_t>(floors, 1);
    if (!(level > options.building_level_b || height >= options.min_building_height))
        return;

    std::vector<latlon> ring;
    // Entry k tells whether the edge from corner k to the next belongs to the object or was made
    // by trimming.
    std::vector<bool> own_edge;
    trim_polygon(list.points.data(), list.points.size(), context.range, ring, own_edge);
    if (ring.size() < 3)
        return;
    // The lowest terrain height under the corners becomes the base, so on a slope no corner of the
    // walls hangs above the ground. The ring has at least three points, so the starting value is
    // replaced.
    double base = std::numeric_limits<double>::max();
    for (const latlon &p : ring)
        base = std::min(base, surface->flat() ? 0.0 : interpolate_dem_height(&surface->dem, &p, 0));
    const double roof = earth_radius + base + height, ground = earth_radius + base;
    const latlon_range &r = context.range;
    const double width = r.east - r.west, span = r.north - r.south;
    // Texture coordinates run from 0 to 1 across the tile, from west to east and from south to
    // north.
    auto texcoord = [&](const latlon &p, float *t)
    {
        t[0] = static_cast<float>((p.longitude - r.west) / width);
        t[1] = static_cast<float>((p.latitude - r.south) / span);
    };
    // The centre is subtracted in double precision and only the small difference is turned into a
    // float; converting first would lose the detail.
    auto relative = [&](const latlon &p, double radius, float *out)
    {
        const point_3<double> g = geocentric(p, radius);
        out[0] = static_cast<float>(g.x - context.centre.x);
        out[1] = static_cast<float>(g.y - context.centre.y);
        out[2] = static_cast<float>(g.z - context.centre.z);
    };

    const std::vector<triplet<uint32_t>> triangles = triangulate_ring(ring, context.range);
    if (!triangles.empty())
    {
        const uint32_t first = buildings->vertex_count();
        // Reserves the roof in one step. Triangles do not share vertices, so 4 triangles take 12,
        // and sequential indices are enough to draw them.
        auto *v = reinterpret_cast<detail::vertex_ntf *>(buildings->add_vertex_bytes(uint32_t(3 * triangles.size())));
        for (const triplet<uint32_t> &t : triangles)
            for (uint32_t k : {t.first, t.second, t.third})
            {
                vector_3<double> up;
                // The roof's normal is the upward direction at the corner itself.
                bl2g(ring[k], up);
                relative(ring[k], roof, v->position);
                v->normal[0] = static_cast<float>(up.x);
                v->normal[1] = static_cast<float>(up.y);
                v->normal[2] = static_cast<float>(up.z);
                texcoord(ring[k], v->texcoord);
                ++v;
            }
        detail::group_builder g = buildings->begin_group(detail::mode_triangles, tag);
        detail::append_sequential_indices(g, first, buildings->vertex_count() - first);
    }

    const uint32_t first = buildings->vertex_count();
    for (size_t k = 0; k < ring.size(); ++k)
    {
        // No wall where the footprint was merely cut at the tile's border, or a wall would stand
        // inside the building.
        if (!own_edge[k])
            continue;
        // The remainder leads from the last corner back to the first.
        const latlon &a = ring[k], &b = ring[(k + 1) % ring.size()];
        const point_3<double> top1 = geocentric(a, roof), bottom1 = geocentric(a, ground),
                              top2 = geocentric(b, roof);
        const vector_3<double> u{bottom1.x - top1.x, bottom1.y - top1.y, bottom1.z - top1.z};
        const vector_3<double> w{top2.x - top1.x, top2.y - top1.y, top2.z - top1.z};
        // Cross product of the downward edge and the edge along the wall. Its side depends on the
        // direction of the ring: reversing the ring turns the normal round.
        vector_3<double> n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Two equal corners give a zero vector, which is kept as it is to avoid dividing by zero.
        if (length > 0)
            n = {n.x / length, n.y / length, n.z / length};
        auto *v = reinterpret_cast<detail::vertex_ntf *>(buildings->add_vertex_bytes(4));
        // Round the wall in order, down at a and up at b. Quads need their corners in this
        // sequence; exchanging two would fold the wall over itself.
        const std::pair<const latlon *, double> corners[4] = {{&a, roof}, {&a, ground}, {&b, ground}, {&b, roof}};
        for (const auto &[p, radius] : corners)
        {
            relative(*p, radius, v->position);
            v->normal[0] = static_cast<float>(n.x);
            v->normal[1] = static_cast<float>(n.y);
            v->normal[2] = static_cast<float>(n.z);
            texcoord(*p, v->texcoord);
            ++v;
        }
    }
    if (buildings->vertex_count() > first)
    {
        detail::group_builder g = buildings->begin_group(detail::mode_quads, tag);
        detail::append_sequential_indices(g, first, buildings->vertex_count() - first);
    }
}

// Chooses material and state for one group of the line buffer from the object behind its tag. It
// returns false when the group has no style, the wrong variant, is out of range, hidden or fully
// faded.
bool vector_tile::line_style(detail::group_hook_record &record)
{
    const vector_tile &tile = *reinterpret_cast<const vector_tile *>(record.callback_value);
    const vobj_header *header = tile.object_at(record.tag & kOffsetMask);
    const detail::style_record *style = header != nullptr ? tile.style_of(*header) : nullptr;
    if (style == nullptr || !variant_matches(*style, tile.variant) || !in_display_range(*style, tile.detail) ||
        header->flags() >= kHidden)
        return false;
    const double fade = style->scale.fade(tile.detail, tile.tilt_factor);
    // Written this way round so that a fade that is not a number also counts as invisible.
    if (!(fade > 0))
        return false;
    detail::view_resources *resources = record.context != nullptr ? record.context->resources : nullptr;
    const bool fill = (record.tag & kFillTag) != 0;
    if (fill)
    {
        if ((header->flags() & vobj_header::flag_fill_style) != 0 && resources != nullptr)
        {
            // Works on a copy, so the colour stored in the record keeps its full alpha and the
            // fade does not build up from frame to frame.
            shape_fill_style own = header->fill_style();
            own.colour.a = faded_alpha(own.colour.a, fade);
            detail::make_surface_color_state(*resources, own, record.material, record.state);
            // The shared material and state were just rewritten for this object. Clearing what was
            // last applied makes them be set again, even when the previous group used the same
            // ones.
            record.context->applied_material = 0;
            record.context->applied_state = 0;
            return true;
        }
        if (style->faded_fill_material && style->fill_material)
        {
            // The fade goes into a second material and starts from the unfaded one each time.
            // Fading the original in place would make it fainter with each call.
            std::memcpy(style->faded_fill_material->color, style->fill_material->color, sizeof(float) * 4);
            style->faded_fill_material->mask |= detail::kMaterialColor;
            style->faded_fill_material->color[3] = static_cast<float>(style->fill_material->color[3] * fade);
        }
        record.material = style->faded_fill_material.get();
        record.state = style->fill_state.get();
        return true;
    }
    if ((header->flags() & vobj_header::flag_line_style) != 0 && resources != nullptr)
    {
        const shape_line_style own = header->line_style();
        set_color(resources->material_47, own.colour, fade);
        detail::render_state &state = resources->state_49;
        // Widths from 1 to 5 are used as they are and others become 1: 3 stays 3, 7 gives 1.
        const uint32_t width = own.width >= 1 && own.width <= 5 ? own.width : 1;
        state.line_width = static_cast<float>(width);
        // The pattern is stretched with the width, so the dashes of a thick line keep their
        // proportions.
        state.line_stipple_factor = static_cast<int16_t>(width);
        state.line_stipple_pattern = detail::stipple_of_line_type(own.style);
        state.mask |= detail::kStateLineStipple | detail::kStateLineWidth;
        state.enable_bits |= detail::kCapLineStipple;
        // The state is shared, so the capability must not stay in the disable bits while it is set
        // in the enable bits.
        state.disable_bits &= ~detail::kCapLineStipple;
        record.material = &resources->material_47;
        record.state = &state;
        // As for fills, the shared pair has new content and must be applied again.
        record.context->applied_material = 0;
        record.context->applied_state = 0;
        return true;
    }
    if (style->faded_line_material && style->line_material)
    {
        std::memcpy(style->faded_line_material->color, style->line_material->color, sizeof(float) * 4);
        style->faded_line_material->mask |= detail::kMaterialColor;
        style->faded_line_material->color[3] = static_cast<float>(style->line_material->color[3] * fade);
    }
    record.material = style->faded_line_material.get();
    record.state = style->line_state.get();
    return true;
}

// The counterpart for buildings. Display range and fade play no part here: a visible building
// keeps the buffer's material unless it has a colour in object_colors.
bool vector_tile::area_style(detail::group_hook_record &record)
{
    const vector_tile &tile = *reinterpret_cast<const vector_tile *>(record.callback_value);
    const vobj_header *header = tile.object_at(record.tag & kOffsetMask);
    const detail::style_record *style = header != nullptr ? tile.style_of(*header) : nullptr;
    if (style == nullptr || !variant_matches(*style, tile.variant) || header->flags() >= kHidden)
        return false;
    // The key is the record's address in the data buffer, the same one object_at returns. The
    // colours have to be made anew if that buffer moves.
    const auto it = tile.object_colors.find(header);
    if (it == tile.object_colors.end() || record.context == nullptr || record.context->resources == nullptr)
        return true;
    detail::material_state &m = record.context->resources->material_48;
    const color_4<uint8_t> &k = it->second;
    const float c[4] = {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f};
    // Ambient and diffuse on both sides get the same colour, so the tint does not depend on which
    // side of a wall is lit.
    for (float *target : {m.ambient_front, m.ambient_back, m.diffuse_front, m.diffuse_back})
        std::memcpy(target, c, sizeof c);
    m.mask |= detail::kMaterialAmbientFront | detail::kMaterialAmbientBack | detail::kMaterialDiffuseFront |
              detail::kMaterialDiffuseBack;
    record.material = &m;
    record.context->applied_material = 0;
    return true;
}

// Places text and mark around the anchor from the text's bounds. Bits 2 and 4 put the left or
// right edge at the anchor, bits 8 and 16 the bottom or top edge, and none of a pair centres the
// text. Bounds 0, -10, 40, 2 with alignment 10 give the offset (0, -2).
void vector_tile::layout_name(vector_name_record &r, uint8_t alignment) noexcept
{
    const int32_t left = r.text_bounds[0], top = r.text_bounds[1], right = r.text_bounds[2],
                  bottom = r.text_bounds[3];
    int32_t b = alignment & 6, v = alignment & 24;
    // Both horizontal bits together count as left; both vertical bits count as top, but are
    // remembered for the mark.
    if (b == 6)
        b = 2;
    const bool both_vertical = v == 24;
    if (both_vertical)
        v = 16;
    int32_t &tx = r.text_offset[0], &ty = r.text_offset[1];
    tx = b == 2 ? -left : b == 4 ? -right : -(left + right) / 2;
    ty = v == 8 ? -bottom : v == 16 ? -top : -(top + bottom) / 2;
    const int32_t m = r.mark_size, h = m / 2;
    // Without a mark the text offset is complete.
    if (m <= 0)
        return;
    // In this arrangement the mark is moved against the text vertically, so tx stays and only ty
    // can change.
    if ((alignment & 1) != 0)
    {
        r.mark_offset[0] = tx + h;
        if (both_vertical)
            r.mark_offset[1] = ty;
        else if (v == 8)
        {
            r.mark_offset[1] = 0;
            ty -= m;
        }
        else if (v == 16)
            r.mark_offset[1] = m + bottom + ty;
        else
        {
            r.mark_offset[1] = ty + h + bottom;
            ty -= h;
        }
        return;
    }
    // Side by side the mark is level with the anchor point of the text, half its size further in
    // y.
    r.mark_offset[1] = ty + h;
    if (b == 0)
    {
        // The pair is centred as a whole. A text 40 wide with a mark of 16 starts at -20; the mark
        // goes to -28 and the text to -12, so that together they reach from -28 to 28.
        r.mark_offset[0] = tx - h;
        tx += h;
    }
    else if (b == 4)
        r.mark_offset[0] = tx - m;
    else
    {
        r.mark_offset[0] = tx;
        tx += m;
    }
}

// Without metadata the category is 0, the same value with which build looks for the layer.
int32_t vector_tile::category() const noexcept
{
    return data && data->metadata() ? int32_t(data->metadata()->category_id()) : 0;
}

uint32_t vector_tile::level() const noexcept
{
    return data && data->metadata() ? data->metadata()->level() : 0;
}

namespace
{
// The smallest distance from p to the visible segments of a point list (closed: with the closing
// segment); the largest double when none is visible.
double outline_distance(const latlon &p, const point_list &list, bool closed)
{
    double best = std::numeric_limits<double>::max();
    const size_t n = list.points.size();
    // The second part of the condition admits one more round for the closing segment, whose far
    // end wraps to point 0. A single point has no segment, hence n >= 2.
    for (size_t k = 0; k + 1 < n || (closed && k + 1 == n && n >= 2); ++k)
    {
        if (list.flags != nullptr && list.flags[k] == 0)
            continue;
        best = std::min(best, detail::segment_distance(p, list.points[k], list.points[(k + 1) % n]));
    }
    return best;
}

// Tiles can share an object, so category, level and id together decide whether it is already
// listed. The entry that came first stays, with its distance.
void add_entry(std::vector<detail::vector_feature_entry> &entries, const detail::vector_feature_entry &e)
{
    for (const detail::vector_feature_entry &o : entries)
        if (o.category == e.category && o.level == e.level && o.id == e.id)
            return;
    entries.push_back(e);
}
} // namespace

// Adds the tile's objects at the query's position to the query's entries. Lines and areas are
// tested in latitude and longitude, names in window pixels.
void vector_tile::hittest(detail::vector_feature_query &query) const
{
    if (!built || !layer || !data || !surface || !surface->dem || query.entries == nullptr)
        return;
    if (query.layer_filter != -1 && query.layer_filter != category())
        return;
    const dem_header D = surface->dem->cheader();
    const latlon_range range(D.south, D.west, D.north, D.east);
    // The least display distance assumed for the tile; with a camera the real one is used when it
    // is larger.
    double scale = (D.east - D.west) * 30000.0 / kPi;
    if (query.camera != nullptr)
        scale = std::max(scale, surface->eye_distance(*query.camera) * query.pixel_size);
    const latlon &p = query.position;
    // Applies to the geometry only. A name can reach past the tile's border on screen, so the
    // names below are tested in any case.
    if (range.contains_close(p))
    {
        for (const vobj_header *h = data->begin(), *last = data->end(); h < last; h = h->next())
        {
            const uint16_t type = h->type();
            if (type == 6 || type == 8 || h->flags() >= kHidden)
                continue;
            const detail::style_record *style = style_of(*h);
            if (style == nullptr || !variant_matches(*style, variant) || !in_display_range(*style, scale) ||
                !h->bounds().intersects_close(range))
                continue;
            const latlon_range b = h->bounds();
            // Cheap test against the bounds widened by the radius, before the point list is
            // copied.
            if (!latlon_range(b.south - query.radius, b.west - query.radius, b.north + query.radius,
                              b.east + query.radius)
                     .contains_close(p))
                continue;
            const uint64_t at = h->data_offset(), end = piece_end(*h);
            const int32_t line_type =
                (h->flags() & vobj_header::flag_line_style) != 0 ? h->line_style().style : style->line_type;
            // Stays at the largest double when nothing was hit, so the radius test below rejects
            // the object.
            double distance = std::numeric_limits<double>::max();
            point_list list;
            if (type == 1 || type == 2)
            {
                if (line_type != int32_t(kNoLine) && read_points(*h, at, end, list))
                    distance = outline_distance(p, list, type == 2);
            }
            else if (type == 3 || type == 5 || (type == 4 && (variant & 2) == 0))
            {
                const uint64_t prefix = type == 4 ? 4 : type == 5 ? 16 : 0;
                if (at <= end && end - at >= prefix && read_points(*h, at + prefix, end, list) &&
                    !list.points.empty())
                {
                    const int32_t fill_type = (h->flags() & vobj_header::flag_fill_style) != 0
                                                  ? h->fill_style().kind
                                                  : int32_t(style->fill_type);
                    if (fill_type != kNoFill)
                    {
                        // Inside a filled area the distance is -1, which sorts before an outline
                        // hit. Outside it there is no hit, however near the edge is.
                        if (detail::point_in_ring(p, list.points.data(), list.points.size()))
                            distance = -1;
                    }
                    else
                        distance = outline_distance(p, list, true);
                }
            }
            if (distance > -2 && distance <= query.radius)
                add_entry(*query.entries, {type, distance, category(), level(), h->id()});
        }
    }
    for (const vector_name_record &n : names)
        if (const vobj_header *h = hit_name(n, query))
            add_entry(*query.entries, {h->type(), -1, category(), level(), h->id()});
}

// Tests the query's pixel against the text rectangle that draw_objects laid out. A record without
// a font has not been laid out, so it cannot be hit.
const vobj_header *vector_tile::hit_name(const vector_name_record &record,
                                         const detail::vector_feature_query &query) const
{
    const vobj_header *h = object_at(record.object_offset);
    const detail::style_record *style = h != nullptr ? style_of(*h) : nullptr;
    if (style == nullptr || h->flags() >= kHidden || !variant_matches(*style, variant) || query.camera == nullptr ||
        !record.font)
        return nullptr;
    const detail::camera_state &camera = *query.camera;
    const point_3<double> &q = record.position;
    const vector_3<double> to{q.x - camera.eye.x, q.y - camera.eye.y, q.z - camera.eye.z};
    const double d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z) * query.pixel_size;
    // The dot product is negative while the anchor faces the eye. Zero or more means that it lies
    // on or beyond the horizon and its name is not on screen.
    if (!in_display_range(*style, d) || to.x * q.x + to.y * q.y + to.z * q.z >= 0 || camera.frustum.outside(q, 0))
        return nullptr;
    const point_3<double> w = camera.world_to_window.transform(q);
    // Window y grows upwards, text bounds grow downwards, hence the subtractions. With bounds 0,
    // -10, 40, 2, offset (0, -2) and the anchor at (100, 200), the text covers x from 99 to 139
    // and y from 199 to 211.
    const double tx = record.text_offset[0] - 1 + w.x, ty = w.y - record.text_offset[1] - 1;
    const double px = query.x, py = query.y;
    if (record.text_bounds[0] + tx <= px && px <= record.text_bounds[2] + tx && ty - record.text_bounds[3] <= py &&
        py <= ty - record.text_bounds[1])
        return h;
    return nullptr;
}

namespace detail
{
// Upper limits belong to the lower class: 1 gives class 2, anything above it up to 2 gives class
// 3. Classes start at 1, so a table index needs one less.
int depth_class(double mean) noexcept
{
    return mean <= 0.5 ? 1 : mean <= 1 ? 2 : mean <= 2 ? 3 : mean <= 5 ? 4 : 5;
}

// Colours the buildings of an extruded tile by the mean sheet value at their corners. area_style
// reads the result while drawing.
void draped_shape_tiles::update_tile(vector_tile &tile, const view_pane &pane, const view_resources &resources,
                                     mesh_sheet_data *sheet)
{
    if ((resources.options.flags & 0x2000u) == 0 || (tile.variant & 2) == 0)
    {
        // Without colours area_style falls back to the ordinary building material.
        tile.object_colors.clear();
        return;
    }
    // The colours depend on the bound sheet, so they are kept until the pane's binding revision
    // changes.
    if (int32_t(pane.binding_revision) == tile.source_revision)
        return;
    tile.object_colors.clear();
    tile.source_revision = int32_t(pane.binding_revision);
    mesh_sheet_handler *handler = pane.binding.get();
    if (handler == nullptr || handler->is_empty() || sheet == nullptr || sheet->is_empty() || !tile.data ||
        !tile.surface || !tile.surface->dem)
        return;
    const dem_header D = tile.surface->dem->cheader();
    const latlon_range range(D.south, D.west, D.north, D.east);
    const double width = D.east - D.west, height = D.north - D.south;
    // Both are divisors below; this form also stops values that are not numbers.
    if (!(width > 0) || !(height > 0))
        return;
    const uint32_t columns = sheet->columns(), rows = sheet->rows();
    for (const vobj_header *h = std::as_const(*tile.data).begin(), *last = std::as_const(*tile.data).end(); h < last;
         h = h->next())
    {
        point_list list;
        if (h->type() != 4 || !h->bounds().intersects_close(range) ||
            !read_points(*h, uint64_t(h->data_offset()) + 4, piece_end(*h), list))
            continue;
        double sum = 0;
        int count = 0;
        for (const latlon &p : list.points)
        {
            // Rows count from the south and columns from the west. A quarter of the way up a tile
            // with 100 rows is row 25.
            const double r = std::trunc((p.latitude - D.south) * rows / height);
            const double c = std::trunc((p.longitude - D.west) * columns / width);
            // A footprint can reach past the tile, and a corner exactly on the north or east edge
            // gives the index just past the last cell. The handler supplies the value for both.
            const float v = r >= 0 && r < rows && c >= 0 && c < columns
                                ? sheet->value(uint32_t(c), uint32_t(r), &p)
                                : handler->value_outside(&p);
            // Corners without a positive value are left out of the mean. Values 0, 0, 1.5 and 0.25
            // give 0.875 and class 2; over all four corners it would be 0.4375 and class 1.
            if (v > 0)
                sum += v, ++count;
        }
        // No entry means that the building keeps its ordinary material.
        if (count == 0)
            continue;
        const uint32_t colour = resources.depth_class_colors[depth_class(sum / count) - 1];
        tile.object_colors[h] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    }
}
} // namespace detail

namespace
{
// Indexed by a name's size index; used here to choose a mark that suits the text.
constexpr int32_t kFontSizes[10] = {10, 12, 14, 14, 18, 18, 24, 24, 36, 36};
constexpr int32_t kMarkSizes[6] = {8, 10, 12, 16, 20, 24};

// The fade of an object at the context's camera (1 without one); 0 or less when it is not drawn.
double object_fade(const vector_tile &tile, const vobj_header *h, const detail::style_record *style,
                   const point_3<double> &position, const detail::draw_context &context)
{
    // Null is tested first, so callers can pass on whatever object_at and style_of returned.
    if (h == nullptr || style == nullptr || h->flags() >= vector_tile::kHidden || !variant_matches(*style, tile.variant))
        return 0;
    if (context.camera == nullptr)
        return 1;
    const point_3<double> &eye = context.camera->eye;
    // The distance is scaled before the range test, as the style's limits are display distances.
    const double d = std::hypot(position.x - eye.x, position.y - eye.y, position.z - eye.z) * context.scale_factor;
    if (!in_display_range(*style, d))
        return 0;
    return style->scale.fade(d, tile.tilt_factor);
}

void set_rgba(float *out, const color_4<uint8_t> &c, double fade) noexcept
{
    out[0] = c.r / 255.0f;
    out[1] = c.g / 255.0f;
    out[2] = c.b / 255.0f;
    out[3] = static_cast<float>(c.a / 255.0 * fade);
}
} // namespace

// Picks the smallest mark that is at least as large as the font: 14 leads to the mark of 16, in
// row 3. A font of 36 exceeds them all and gets the last row; an index outside the table counts as
// size 0 and gets row 0.
int32_t vector_tile::mark_size_index_of(int32_t size_index) noexcept
{
    const int32_t font = size_index >= 0 && size_index < 10 ? kFontSizes[size_index] : 0;
    for (int32_t row = 0; row < 6; ++row)
        if (kMarkSizes[row] >= font)
            return row;
    return 5;
}

// Draws a name and, for type 8, its mark. The layout is kept in the record and made again only
// when the font differs, so this is also what prepares hit_name.
void vector_tile::draw_objects(vector_name_record &record, detail::draw_context &context) const
{
    const vobj_header *h = object_at(record.object_offset);
    const detail::style_record *style = h != nullptr ? style_of(*h) : nullptr;
    const double fade = object_fade(*this, h, style, record.position, context);
    if (!(fade > 0) || context.resources == nullptr)
        return;
    const std::optional<vector_name_data> name = detail::read_name_data(*h);
    if (!name)
        return;
    detail::view_resources &resources = *context.resources;
    // Size index 0 in the object means that the style's font size applies. That one has not been
    // checked yet, hence the range test.
    const int32_t size_index = name->size_index != 0 ? name->size_index : style->font_size;
    if (size_index < 0 || size_index >= 10)
    {
        // Dropping the font also takes the name out of hit testing and forces a new layout once a
        // font is available.
        record.font = nullptr;
        return;
    }
    const detail::font_row &row = resources.fonts[size_index];
    const detail::font_slot_pair &slot = (name->alignment & 1) != 0 ? row.vertical : row.horizontal;
    const intrusive_ptr<glfont_impl> &font = slot.sets[resources.current_set & 1];
    if (!font)
    {
        record.font = nullptr;
        return;
    }
    std::wstring text(name->length, L'\0');
    // Copied character by character, because the text in the record may be unaligned and wchar_t
    // can be wider than two bytes.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(read<uint16_t>(name->text, 2 * i));
    // True at the first draw and when the font set or the size changes. The mark size has to be
    // set before layout_name, which makes room for it.
    if (font != record.font)
    {
        if (h->type() == 8)
        {
            record.mark_size_index = mark_size_index_of(size_index);
            // Mark sizes are meant for 96 dpi: 16 becomes 24 at 144 dpi.
            record.mark_size = kMarkSizes[record.mark_size_index] * resources.current_dpi / 96;
        }
        const rect2i b = font->get_bounds(text.c_str(), text.size());
        record.text_bounds[0] = b.left, record.text_bounds[1] = b.top;
        record.text_bounds[2] = b.right, record.text_bounds[3] = b.bottom;
        layout_name(record, name->alignment);
        record.font = font;
    }

    const bool own = (h->flags() & vobj_header::flag_line_style) != 0;
    // The colour first: the label holds it until the label itself goes.
    detail::material_state colour(detail::uncounted);
    colour.mask = detail::kMaterialColor;
    set_rgba(colour.color, own ? h->line_style().colour : style->line_color, fade);
    static_const_text_primitive label;
    label.anchor = record.position;
    label.pixel_offset = {record.text_offset[0], record.text_offset[1]};
    label.font = record.font;
    label.state = &resources.state_42;
    label.material = &colour;
    // With this flag the text gets a frame in the style's fill colour, faded like the text.
    if ((style->flags & 8u) != 0)
    {
        label.frame_color = style->fill_color;
        label.frame_color.a = faded_alpha(style->fill_color.a, fade);
    }
    label.chars = text.c_str();
    label.count = text.size();
    // The material is a local variable, and the next name's may have the same address. Forgetting
    // the last applied one makes sure this colour is set.
    context.applied_material = 0;
    label.draw_text(context, label.chars, label.count);

    if (h->type() != 8 || name->mark_kind >= 11 || record.mark_size_index < 0 || record.mark_size_index >= 6)
        return;
    if (context.camera != nullptr)
    {
        const detail::camera_state &camera = *context.camera;
        const point_3<double> &q = record.position;
        // Negative while the anchor faces the eye. For an anchor higher than the eye the value is
        // positive even in plain view, so the test below uses the opposite sign there.
        const double t = (q.x - camera.eye.x) * q.x + (q.y - camera.eye.y) * q.y + (q.z - camera.eye.z) * q.z;
        const bool centre = q.x == 0 && q.y == 0 && q.z == 0;
        const bool low = record.height <= camera.frame_pose.radius - earth_radius;
        if (!centre && ((low ? !(t < 0) : !(t > 0)) || camera.frustum.outside(q, 0)))
            return;
    }
    const intrusive_ptr<detail::marker_bitmap_cache> &markers = resources.marker(record.mark_size_index);
    if (!markers)
        return;
    static_mark_image_primitive mark;
    mark.position = record.position;
    mark.pixel_offset = {record.mark_offset[0], record.mark_offset[1]};
    mark.markers = markers;
    mark.state = &resources.state_46;
    mark.marker_type = name->mark_kind;
    // The filled bitmap takes the line colour, the outline bitmap the fill colour.
    set_rgba(mark.fill_color, style->line_color, fade);
    set_rgba(mark.outline_color, style->fill_color, fade);
    mark.draw(context);
}

// Draws the picture of a symbol centred on its position, faded through its alpha. Nothing from the
// picture is kept in the record.
void vector_tile::draw_symbols(const vector_symbol_record &record, detail::draw_context &context) const
{
    const vobj_header *h = object_at(record.object_offset);
    const detail::style_record *style = h != nullptr ? style_of(*h) : nullptr;
    const double fade = object_fade(*this, h, style, record.position, context);
    // A null layer cannot get this far: style_of would have returned null and the fade would be 0.
    if (!(fade > 0) || context.resources == nullptr || !layer->layer())
        return;
    const std::optional<uint16_t> number = detail::read_symbol_number(*h);
    detail::material_state nothing(detail::uncounted); // outlives the image, which holds it
    nothing.mask = 0;
    static_image_primitive image;
    // The number may have no picture in the layer; the symbol is then left out.
    if (!number || !layer->layer()->get_symbol_data(*number, image.picture) || image.picture.empty())
        return;
    detail::view_resources &resources = *context.resources;
    image.position = record.position;
    // Pictures are meant for 96 dpi, so 144 dpi enlarges them by 1.5.
    image.zoom_x = image.zoom_y = static_cast<float>(resources.current_dpi / 96.0);
    image.offset_x = -static_cast<float>(image.picture.bi()->biWidth) / 2;
    // A bitmap stored from the top down has a negative height, hence the absolute value. A picture
    // 32 high gives -16.
    image.offset_y = -static_cast<float>(std::abs(image.picture.bi()->biHeight)) / 2;
    // Cut off to a byte: a fade of 0.5 gives 127.
    image.channel_scale[3] = static_cast<uint8_t>(static_cast<int>(fade * 255));
    image.state = &resources.state_45;
    image.material = &nothing;
    image.draw(context);
}
} // namespace ORVA
