// Compound point sets: the items under their idents, their styles, labels and offsets, the per-tile
// drawing of label and marker, the hit test and the highlights.
#include "objects/compound_points.h"

#include "shapes/draping_passes.h"
#include "shapes/label_impl.h"
#include "shapes/marker_impl.h"
#include "shapes/shape_base.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <climits>
#include <cmath>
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
using point_item = gls_compound_points_impl::point_item;
using item_map = gls_compound_points_impl::item_map;

// The cast is unchecked, so the handle must hold the implementation that create() makes. An empty
// handle comes out as null, which the callers test before use.
gls_compound_points_impl *points_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_compound_points_impl *>(p.get());
}

bool refused_type(point_marker_type type) noexcept
{
    // The unsigned cast lets one comparison refuse both ends: 0 to 10 pass, 11 fails, and -1
    // becomes 4294967295 and fails too.
    return uint32_t(type) > 10;
}

// The pointer leads into the map's own node. It stays good while other items are added or changed,
// and ends with clear().
const point_item *first_of(const gls_compound_points_impl &s, const void *ident) noexcept
{
    const auto it = s.items.find(ident);
    return it != s.items.end() ? &it->second : nullptr;
}

// Calls f on every item of the ident, in insertion order; false when none has it.
template <class F> bool each_of(gls_compound_points_impl &s, const void *ident, F &&f)
{
    // The callback may change the item but not its key. A style written here must therefore carry
    // the ident that was looked up, as set_style() does.
    const auto [first, last] = s.items.equal_range(ident);
    for (auto it = first; it != last; ++it)
        f(it->second);
    return first != last;
}

// The index counts in map order, the same count hittest() returns, so a hit can be passed straight
// on to create_highlight().
const point_item *item_at(const gls_compound_points_impl &s, unsigned index) noexcept
{
    if (index >= s.items.size())
        return nullptr;
    // Map iterators have no random access, so this walks index steps from the beginning.
    return &std::next(s.items.begin(), index)->second;
}

bool append(gls_compound_points_impl &s, const latlon &position, double altitude, bool has_altitude,
            const __gls_compound_point_style &style)
{
    // The type is checked before anything is built, so a refused style leaves the set untouched.
    if (refused_type(style.marker_type))
        return false;
    try
    {
        point_item item;
        item.ident = style.ident;
        item.position = latlon(position.latitude, position.longitude);
        item.altitude = has_altitude ? altitude : 0;
        item.style = style;
        // The class is derived from style.size once and kept for drawing, hit testing and
        // highlights. Whoever replaces the style must renew it as well.
        item.size_class = marker_size_class(style.size);
        item.has_altitude = has_altitude;
        // A multimap inserts a new element after those with an equal key, which gives the
        // insertion order that drawing and indexing rely on.
        s.items.emplace(style.ident, std::move(item));
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    catch (const CAtlException &)
    {
        return false;
    }
    return true;
}

// The label text of a caller's characters: narrow ones through the kernel string's conversion
// from the ANSI code page. False when memory runs out or the length is beyond the string's reach.
template <class Ch> bool label_text(const Ch *text, unsigned length, CStringW &out)
{
    // No text is a valid request: it empties the label and counts as success.
    if (text == nullptr || length == 0)
    {
        out.Empty();
        return true;
    }
    // CStringW takes its length as an int, and a larger value would turn negative in the cast
    // below.
    if (length > unsigned(INT_MAX))
        return false;
    try
    {
        out = CStringW(text, int(length));
    }
    catch (const CAtlException &)
    {
        return false;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Every item of the ident takes the text and the offset. A copy that fails leaves the items not
// yet reached as they were; the set still redraws.
template <class Ch>
bool store_text(const intrusive_ptr<glshape_impl> &handle, const void *ident, const point2i &offset, const Ch *text,
                unsigned length)
{
    gls_compound_points_impl *s = points_of(handle);
    // An unknown ident is turned away before the text is converted.
    if (s == nullptr || s->items.count(ident) == 0)
        return false;
    // The text is converted once, ahead of the loop, so a failed conversion leaves the items as
    // they were.
    CStringW label;
    if (!label_text(text, length, label))
        return false;
    try
    {
        each_of(*s, ident, [&](point_item &item) {
            // The assignment that can throw comes first, so an item whose copy fails keeps its old
            // offset along with its old text.
            item.text = label;
            item.offset = offset;
        });
    }
    catch (const CAtlException &)
    {
    }
    s->changed();
    return true;
}

unsigned narrow_length(const char *text) noexcept
{
    // Null counts as length 0, which label_text() turns into an empty label.
    return text != nullptr ? unsigned(std::strlen(text)) : 0u;
}

unsigned wide_length(const wchar_t *text) noexcept
{
    return text != nullptr ? unsigned(std::wcslen(text)) : 0u;
}

// The set_text() forms without an offset pass this, so they also undo an offset set earlier.
constexpr point2i kAutomatic{kAutomaticOffset, kAutomaticOffset};

void to_float(const color_4<unsigned char> &c, float (&out)[4]) noexcept
{
    out[0] = c.r / 255.0f;
    out[1] = c.g / 255.0f;
    out[2] = c.b / 255.0f;
    out[3] = c.a / 255.0f;
}

// The label of one item at the point p (up direction n, altitude h): the background glyphs in the
// back colour, then the text in its own colour; both culled with the point by horizon and clip
// planes. The context's material id is cleared afterwards.
void draw_label(draw_context &dc, view_resources &r, const point_item &item, const point_3<double> &p,
                const vector_3<double> &n, double h)
{
    // A font type that shape_font() does not know falls back to type 2 instead of losing the
    // label.
    const font_type type = shape_font(item.style.font) != nullptr ? item.style.font : 2;
    glfont_impl *font = label_font(r, type, false, false);
    if (font == nullptr)
        return;
    // The characters are borrowed from the item's string, which must stay unchanged until the
    // label has been drawn.
    const wchar_t *chars = item.text.GetString();
    const size_t count = size_t(item.text.GetLength());
    size2i extent{0, 0};
    // Measuring is needed only when a component is automatic. It uses the type-2 font whatever
    // font the label is drawn in, so automatic placement does not depend on the item's font.
    if (item.offset.x == kAutomaticOffset || item.offset.y == kAutomaticOffset)
        if (glfont_impl *measure = label_font(r, 2, false, false))
            extent = measure->get_extent(chars, count);

    // The material lives on the stack and the label merely points to it, so it has to outlast the
    // draw call below.
    material_state material{uncounted};
    material.mask = kMaterialColor;
    to_float(item.style.text_color, material.color);
    static_const_text_primitive label;
    label.chars = chars;
    label.count = count;
    label.anchor = p;
    label.up = n;
    label.altitude = h;
    label.pixel_offset = gls_compound_points_impl::label_offset(item, extent, dc.dpi);
    label.state = &r.overlay_text_state;
    label.font = font;
    // A fully transparent back colour means no background pass; the halo font is then not even
    // looked up.
    if (item.style.back_color.a != 0)
        if (glfont_impl *back = label_font(r, type, false, true))
        {
            label.halo_font = back;
            to_float(item.style.back_color, label.halo_color);
        }
    label.material = &material;
    label.draw(dc);
    // The material ends with this function. Clearing the id makes the next primitive apply its own
    // instead of taking this one as still in force.
    dc.applied_material = 0;
    label.destroy();
}
} // namespace
} // namespace detail

using namespace detail;

// --- implementation ---

void gls_compound_points_impl::update_bounds() noexcept
{
    // The first item replaces the old bounds and the later ones extend them. Starting with a union
    // would keep the previous extent, and the bounds could never shrink after a move.
    bool first = true;
    for (const auto &entry : items)
    {
        const latlon &p = entry.second.position;
        if (first)
            bounds = latlon_range(p, p);
        else
            bounds |= p;
        first = false;
    }
    if (first)
        bounds = latlon_range{0, 0, 0, 0};
}

point2i gls_compound_points_impl::label_offset(const point_item &item, const size2i &extent, int32_t dpi) noexcept
{
    point2i o = item.offset;
    // The two components are resolved independently, so a caller can fix one and leave the other
    // automatic. A text 61 pixels wide gets x = -(61 / 2) = -30.
    if (o.x == kAutomaticOffset)
        o.x = -(extent.width / 2);
    if (o.y == kAutomaticOffset)
        o.y = kMarkerNominal[item.size_class < 6 ? item.size_class : 0] * dpi / 96;
    return o;
}

void gls_compound_points_impl::draw(tile_overlay_context &c)
{
    if (items.empty() || c.context == nullptr || c.context->resources == nullptr)
        return;
    draw_context &dc = *c.context;
    view_resources &r = *dc.resources;
    const double lift = c.float_scale * floating_ratio;
    // One primitive serves the whole loop; the fields that differ between items are set again
    // before each draw.
    static_mark_image_primitive mark;
    mark.state = &marker_state();
    for (const auto &entry : items)
    {
        const point_item &item = entry.second;
        // The overlay is drawn tile by tile, so an item is left to the tile whose range holds its
        // position.
        if (!item.style.visible || !c.range.contains(item.position))
            continue;
        // An item with its own altitude stands at altitude plus lift (100 and 5 give 105) and
        // ignores the terrain. Without one it takes the surface height where the tile has heights,
        // and otherwise the lift alone.
        double h = lift;
        if (item.has_altitude)
            h += item.altitude;
        else if (has_tile(c.surface.get()) && has_heights(*c.surface))
            h = surface_height(*c.surface, item.position, h);
        const point_3<double> p = sphere_point(item.position, h);
        // The vector from the earth's centre to the point, scaled to length 1, is the up
        // direction. The zero-length case avoids a division by zero.
        const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const vector_3<double> n =
            length > 0 ? vector_3<double>{p.x / length, p.y / length, p.z / length} : vector_3<double>{0, 0, 0};
        // The label does not depend on the marker: an item whose marker is unavailable below still
        // shows its text.
        if (!item.text.IsEmpty())
            draw_label(dc, r, item, p, n, h);
        // The marker over its label.
        mark.markers = r.marker(item.size_class < 6 ? item.size_class : 0);
        if (!mark.markers)
            continue;
        mark.position = p;
        mark.up = n;
        mark.altitude = h;
        mark.marker_type = item.style.marker_type;
        to_float(item.style.fill_color, mark.fill_color);
        to_float(item.style.outline_color, mark.outline_color);
        mark.draw(dc);
    }
    // The state is the address of an object this function does not own, so both pointers are
    // detached before the primitive goes out of scope.
    mark.markers = nullptr;
    mark.state = nullptr;
}

// --- handle ---

bool gls_compound_points::create(glsRenderOrder order)
{
    return create_shape<gls_compound_points_impl>(m_impl, int(order));
}

// Adding only stores the item. Bounds and view are not touched until finish(), so a batch of items
// costs one bounds pass.
bool gls_compound_points::add(const latlon &position, const __gls_compound_point_style &style)
{
    gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr && append(*s, position, 0, false, style);
}

// The altitude travels separately and marks the item as having one, so even an altitude of 0 keeps
// it off the terrain heights.
bool gls_compound_points::add(const latlonalt &position, const __gls_compound_point_style &style)
{
    gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr && append(*s, position, position.altitude, true, style);
}

bool gls_compound_points::finish(const intrusive_ptr<view3d> &view)
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr)
        return false;
    // The bounds are computed first, so the view receives the set with its extent complete.
    s->update_bounds();
    s->set_view(view);
    return true;
}

bool gls_compound_points::clear()
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr)
        return false;
    // This ends the strings handed out by get_text().
    s->items.clear();
    s->bounds = latlon_range{0, 0, 0, 0};
    s->changed();
    return true;
}

bool gls_compound_points::exists(const void *ident) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr && s->items.count(ident) != 0;
}

unsigned gls_compound_points::count() const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr ? unsigned(s->items.size()) : 0u;
}

// Moves the items of the ident in latitude and longitude; an altitude given when the item was
// added stays in force.
bool gls_compound_points::set_location(const void *ident, const latlon &position)
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr)
        return false;
    bool moved = false;
    const bool found = each_of(*s, ident, [&](point_item &item) {
        latlon &p = item.position;
        if (p.latitude != position.latitude || p.longitude != position.longitude)
        {
            p = latlon(position.latitude, position.longitude);
            moved = true;
        }
    });
    if (!found)
        return false;
    // Setting the position an item already has succeeds without a redraw. A real move rebuilds the
    // bounds from the whole set, because the item may have been the one that defined an edge.
    if (moved)
    {
        s->update_bounds();
        if (s->view)
            s->view->redraw();
    }
    return true;
}

bool gls_compound_points::get_location(const void *ident, latlon &position) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    const gls_compound_points_impl::point_item *item = s != nullptr ? first_of(*s, ident) : nullptr;
    if (item == nullptr)
        return false;
    position = item->position;
    return true;
}

// The ident inside the style selects the items. The whole style is replaced, including the visible
// flag, while text, offset and position stay.
bool gls_compound_points::set_style(const __gls_compound_point_style &style)
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr || refused_type(style.marker_type))
        return false;
    const uint32_t size_class = marker_size_class(style.size);
    if (!each_of(*s, style.ident, [&](point_item &item) {
            item.style = style;
            item.size_class = size_class;
        }))
        return false;
    s->changed();
    return true;
}

// The style is both input and output: its ident selects the item, and on success the whole record
// is overwritten. On failure it is left alone.
bool gls_compound_points::get_style(__gls_compound_point_style &style) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    const gls_compound_points_impl::point_item *item = s != nullptr ? first_of(*s, style.ident) : nullptr;
    if (item == nullptr)
        return false;
    style = item->style;
    return true;
}

bool gls_compound_points::set_item_visible(const void *ident, bool visible)
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr)
        return false;
    // Hidden items stay in the map, in the bounds and in the index count; drawing and hit testing
    // pass over them.
    each_of(*s, ident, [&](point_item &item) { item.style.visible = visible; });
    if (s->view)
        s->view->redraw();
    return true;
}

bool gls_compound_points::set_text(const void *ident, const char *text)
{
    return store_text(m_impl, ident, kAutomatic, text, narrow_length(text));
}

bool gls_compound_points::set_text(const void *ident, const char *text, unsigned length)
{
    return store_text(m_impl, ident, kAutomatic, text, length);
}

bool gls_compound_points::set_text(const void *ident, const wchar_t *text)
{
    return store_text(m_impl, ident, kAutomatic, text, wide_length(text));
}

bool gls_compound_points::set_text(const void *ident, const wchar_t *text, unsigned length)
{
    return store_text(m_impl, ident, kAutomatic, text, length);
}

bool gls_compound_points::set_text(const void *ident, const point2i &offset, const char *text)
{
    return store_text(m_impl, ident, offset, text, narrow_length(text));
}

bool gls_compound_points::set_text(const void *ident, const point2i &offset, const char *text, unsigned length)
{
    return store_text(m_impl, ident, offset, text, length);
}

bool gls_compound_points::set_text(const void *ident, const point2i &offset, const wchar_t *text)
{
    return store_text(m_impl, ident, offset, text, wide_length(text));
}

bool gls_compound_points::set_text(const void *ident, const point2i &offset, const wchar_t *text, unsigned length)
{
    return store_text(m_impl, ident, offset, text, length);
}

const CStringW *gls_compound_points::get_text(const void *ident) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    const gls_compound_points_impl::point_item *item = s != nullptr ? first_of(*s, ident) : nullptr;
    // Null means that no item has the ident; an item without a label yields an empty string. The
    // pointer refers to the live text, so a later set_text() shows through it.
    return item != nullptr ? &item->text : nullptr;
}

bool gls_compound_points::set_text_offset(const void *ident, const point2i &offset)
{
    gls_compound_points_impl *s = points_of(m_impl);
    if (s == nullptr)
        return false;
    // Either component may be kAutomaticOffset, which draw resolves anew each time from the text
    // and the resolution.
    if (!each_of(*s, ident, [&](point_item &item) { item.offset = offset; }))
        return false;
    s->changed();
    return true;
}

bool gls_compound_points::clear_text_offset(const void *ident)
{
    return set_text_offset(ident, kAutomatic);
}

bool gls_compound_points::get_text_offset(const void *ident, point2i &offset) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    const gls_compound_points_impl::point_item *item = s != nullptr ? first_of(*s, ident) : nullptr;
    if (item == nullptr)
        return false;
    // This is the stored value, so an automatic component comes back as kAutomaticOffset and not
    // as the pixels it is drawn with.
    offset = item->offset;
    return true;
}

int gls_compound_points::hittest(const gls_hittest_info &info) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    // Without a view there is no projection to test against, so nothing can be hit before finish()
    // has supplied one.
    if (s == nullptr || !s->view || s->items.empty())
        return -1;
    int index = 0;
    for (const auto &entry : s->items)
    {
        const gls_compound_points_impl::point_item &item = entry.second;
        // The test covers the marker box and not the label. The first visible match in map order
        // wins.
        if (item.style.visible && hit_marker_box(*s->view, info, item.position, item.size_class))
            return index;
        // Hidden and missed items are counted too, which keeps the result in step with item_at():
        // if item 0 is hidden and item 1 is hit, the answer is 1.
        ++index;
    }
    return -1;
}

namespace
{
gls_icon highlight_of(const gls_compound_points_impl *s, const gls_compound_points_impl::point_item *item,
                      const color_4<unsigned char> &colour)
{
    // The set is read only after this test, so a missing item gives an empty icon.
    if (item == nullptr)
        return gls_icon();
    return make_point_highlight(s->view, item->position, kMarkerNominal[item->size_class < 6 ? item->size_class : 0],
                                colour);
}
} // namespace

gls_icon gls_compound_points::create_highlight(const void *ident, const color_4<unsigned char> &colour, int) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr ? highlight_of(s, first_of(*s, ident), colour) : gls_icon();
}

// Passing on the -1 of a failed hittest() gives an index beyond the end, hence an empty icon.
gls_icon gls_compound_points::create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const
{
    const gls_compound_points_impl *s = points_of(m_impl);
    return s != nullptr ? highlight_of(s, item_at(*s, index), colour) : gls_icon();
}
} // namespace ORVA
