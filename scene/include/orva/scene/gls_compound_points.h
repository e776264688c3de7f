// Compound point sets: one shape holding many labelled point markers, each filed under a caller's
// key (an address compared as such, never dereferenced). Several items may share a key and are
// then addressed together. Items are drawn per terrain tile, on the terrain or at their own
// altitude, as a marker with an optional text label above it.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>
#include <orva/scene/gls_icon.h>
#include <orva/scene/shape_styles.h>
#include <orva/string_type.h>

#include <cstdint>

namespace ORVA
{
// The look of one item and its key. A marker type outside 0 to 10 is refused; the size is the
// requested marker size in pixels (drawn as the size class of 8, 10, 12, 16, 20 or 24 pixels).
// A back colour of alpha 0 draws the label without background glyphs.
struct __gls_compound_point_style
{
    const void *ident = nullptr;
    color_4<unsigned char> fill_color{255, 255, 255, 255};
    color_4<unsigned char> outline_color{0, 0, 0, 0};
    point_marker_type marker_type = point_marker_type(0);
    int32_t size = 8;
    color_4<unsigned char> text_color{255, 255, 255, 255};
    color_4<unsigned char> back_color{0, 0, 0, 0};
    font_type font = 2;
    bool visible = true;
};

class ORVA_SCENE_EXPORT gls_compound_points : public glshape
{
public:
    bool create(glsRenderOrder order = gls_render_order_default);
    // Appends an item under the style's ident; false for a marker type outside 0 to 10. Nothing is
    // drawn and the bounds stay as they are until finish.
    bool add(const latlon &position, const __gls_compound_point_style &style);
    // The same standing at its own altitude instead of on the terrain.
    bool add(const latlonalt &position, const __gls_compound_point_style &style);
    // Recomputes the bounds and binds the set to the view.
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
    bool exists(const void *ident) const;
    unsigned count() const;
    // Moves every item of the ident (altitudes kept); false when none has it.
    bool set_location(const void *ident, const latlon &position);
    // The position of the ident's first item.
    bool get_location(const void *ident, latlon &position) const;
    // The style's ident selects the items; false for a marker type outside 0 to 10 or no item.
    bool set_style(const __gls_compound_point_style &style);
    // The first item's whole style, the size as requested.
    bool get_style(__gls_compound_point_style &style) const;
    // True also when no item has the ident.
    bool set_item_visible(const void *ident, bool visible);
    // Narrow text is in the process's ANSI code page. The length forms take that many characters;
    // a null text or length 0 empties the labels. Without an offset the label is placed
    // automatically: centred above the marker. False when no item has the ident.
    bool set_text(const void *ident, const char *text);
    bool set_text(const void *ident, const char *text, unsigned length);
    bool set_text(const void *ident, const wchar_t *text);
    bool set_text(const void *ident, const wchar_t *text, unsigned length);
    bool set_text(const void *ident, const point2i &offset, const char *text);
    bool set_text(const void *ident, const point2i &offset, const char *text, unsigned length);
    bool set_text(const void *ident, const point2i &offset, const wchar_t *text);
    bool set_text(const void *ident, const point2i &offset, const wchar_t *text, unsigned length);
    // The first item's label; null when no item has the ident.
    const CStringW *get_text(const void *ident) const;
    // Pixels right of and above the marker; a component of 0x7FFFFFFF is placed automatically.
    bool set_text_offset(const void *ident, const point2i &offset);
    bool clear_text_offset(const void *ident);
    bool get_text_offset(const void *ident, point2i &offset) const;
    // The iteration index (ascending ident, then insertion order) of the first visible item whose
    // marker box holds the info's window point; -1 for none, an unbound or an empty set.
    int hittest(const gls_hittest_info &info) const;
    // A filled square of the item's nominal marker size on its position; the int is not used. An
    // empty icon when no item matches.
    gls_icon create_highlight(const void *ident, const color_4<unsigned char> &colour, int) const;
    gls_icon create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const;
};
} // namespace ORVA
