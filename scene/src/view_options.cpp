// What the user interface steers the view with: the view options and their side effects, the view
// time with its owner-held override, the guide, status, location, value and clock panels' texts,
// fonts and values, the landmark file, the land-use palette, the elevation legend, the sun
// position and the library's packed images.
#include "glview_impl.h"

#include <orva/binary_resource.h>
#include <orva/geodata/legend_value.h>
#include <orva/scene/status_text.h>
#include <orva/xbuffer.h>

#include <platform/string_resources.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ORVA
{
namespace
{
// Applies what the user interface asks of the view. Panel calls find their panel by id and change
// it only if it has the expected class. Options, land-use palette and elevation legend are stored
// in the shared resources first; once the view is ready, changes that affect built tiles also
// clear the tile caches. The view time has at most one owner at a time, and a change counter tells
// whether the location panel needs another redraw.
constexpr uint32_t kWireframe = 0x800;
constexpr uint32_t kRebuildTiles = 0x800000;
// The option bits that panes mirror: bit 7 in mirror byte 0, bit 10 in byte 1.
constexpr uint32_t kMirrored[2] = {0x80, 0x400};

// Panel ids.
constexpr int kLocationPanel = 6;
constexpr int kClockPanel = 8;
constexpr int kFirstStatusPanel = 9;
constexpr int kNoPanel = 19;

// The status panel of a position: 0 to 5 are panels 9 to 14, anything else an id no panel has.
int status_panel_id(int position)
{
    return position >= 0 && position <= 5 ? kFirstStatusPanel + position : kNoPanel;
}

platform::HMODULE own_module()
{
    // The address of an object in this library identifies the module holding the code, which need
    // not be the running program's. The packed images are loaded from that module.
    static const char anchor = 0;
    return platform::module_of(&anchor);
}
} // namespace

// The panel of an id when it is of the class the operation addresses.
template <class P> static P *panel_of(const glpanel_set &panels, int id)
{
    // Null for a missing panel and for one of another class alike, so callers need a single test.
    return dynamic_cast<P *>(panels.find(id));
}

// --- the view options ---

bool glview_impl::set_view_options(const view_options &n)
{
    // Copied before the new options are stored, because the comparisons below need the old values.
    const view_options o = resources.options;
    resources.options = n;

    // The four standard render states are touched only when the wireframe bit changes; the mask
    // bits mark both polygon modes as set.
    if (((n.flags ^ o.flags) & kWireframe) != 0)
    {
        const uint8_t mode = (n.flags & kWireframe) != 0 ? 1 : 2; // line, fill
        for (int number = 1; number <= 4; ++number)
        {
            detail::render_state *state = resources.standard_state(number);
            state->mask |= detail::kStatePolygonModeFront | detail::kStatePolygonModeBack;
            state->polygon_mode_front = mode;
            state->polygon_mode_back = mode;
        }
    }

    detail::material_state &bowl = resources.bowl_material;
    for (int i = 0; i < 3; ++i)
        bowl.color[i] = n.wall_color[i] / 255.0f;
    bowl.color[3] = 1.0f;
    bowl.mask |= detail::kMaterialColor;

    // The revision goes up only for a pane whose bytes changed, so setting the same options again
    // does not bump it.
    for (view_pane &p : panes)
    {
        bool changed = false;
        for (int i = 0; i < 2; ++i)
        {
            const uint8_t bit = (n.flags & kMirrored[i]) != 0 ? 1 : 0;
            if (p.mirror_bytes[i] != bit)
            {
                p.mirror_bytes[i] = bit;
                changed = true;
            }
        }
        if (changed)
            p.bump_binding_revision();
    }

    const auto show_if = [this](int id, bool on)
    {
        if (on)
            panels.show(id, true);
        else
            panels.hide(id);
    };
    show_if(3, (n.flags & 0x4000) != 0);
    show_if(4, (n.flags & 0x100000) != 0);
    // Needs two bits: the one that shows panel 4 and bit 0x40 of flags2. Panel 8 below also
    // depends on both flag words.
    show_if(17, (n.flags & 0x100000) != 0 && (n.flags2 & 0x40) != 0);
    show_if(2, (n.flags & 0x100) != 0);
    show_if(6, (n.flags & 0x200000) != 0);
    show_if(7, (n.flags & 0x1000) != 0);
    show_if(8, (n.flags & 0x400000) != 0 && (n.flags2 & 0x1) != 0);
    show_if(18, (n.flags & 0x2000000) != 0);

    unsigned &camera_flags = camera_flag_word();
    camera_flags = (n.flags & 0x8000) != 0 ? camera_flags | camera_grab_drag_mode
                                           : camera_flags & ~camera_grab_drag_mode;

    // Until the view is ready the options are only stored and applied to states and panels; there
    // is no tile work and no redraw.
    if (!ready)
        return true;
    // A change to one of these options drops the tile caches and prepares the levels again. Other
    // changes get by with the redraw.
    if (n.light_mode != o.light_mode || n.building_level_a != o.building_level_a ||
        n.building_level_b != o.building_level_b || n.min_building_height != o.min_building_height ||
        ((n.flags ^ o.flags) & kRebuildTiles) != 0)
    {
        for (view_pane &p : panes)
        {
            clear_tile_caches(p);
            p.prepare_levels();
        }
    }
    redraw();
    return true;
}

// --- the view time ---

bool glview_impl::get_view_time(view_time *out)
{
    if (out == nullptr)
        return false;
    out->time = view_time_value;
    out->owner = time_owner;
    out->follows_clock = follows_clock;
    return true;
}

// Holds the view time still for one owner. That owner may call again with another time, while a
// different one is refused until end_time_override. A null owner stops the clock but locks nobody
// out.
bool glview_impl::begin_time_override(const systime &time, void *owner)
{
    if (time_owner != nullptr && time_owner != owner)
        return false;
    time_owner = owner;
    follows_clock = 0;
    if (int64_t(time) != int64_t(view_time_value))
    {
        view_time_value = time;
        redraw();
    }
    return true;
}

// Without an owner, any caller may end the override. The time is set to now even if the view
// already followed the clock, but only a real switch back redraws.
bool glview_impl::end_time_override(void *owner)
{
    if (time_owner != nullptr && time_owner != owner)
        return false;
    view_time_value = systime::current_time();
    time_owner = nullptr;
    if (follows_clock == 1)
        return true;
    follows_clock = 1;
    redraw();
    return true;
}

// --- the guide texts ---

bool glview_impl::set_guide_text_n(int line, const wchar_t *text, unsigned length)
{
    // The cast turns negative lines into large numbers, so one comparison leaves just 0 and 1,
    // which are also the panel ids.
    if (!ready || unsigned(line) > 1)
        return false;
    if (guide_panel *panel = panel_of<guide_panel>(panels, line))
    {
        // The panel's text length is 32-bit.
        if (panel->layout_text(text, uint32_t(std::min<uint64_t>(length, 0xFFFFFFFFu))))
            panels.show(line, true);
        else
            panels.hide(line);
    }
    redraw();
    return true;
}

bool glview_impl::hide_guide_text(int line)
{
    if (!ready || unsigned(line) > 1)
        return false;
    panels.hide(line);
    redraw();
    return true;
}

// --- the status texts ---

void glview_impl::set_status_font(int font_index, int position)
{
    // A position outside 0 to 5 yields an id without a panel, so this and the other status calls
    // then change nothing.
    status_panel *panel = panel_of<status_panel>(panels, status_panel_id(position));
    // Only the ten rows of the font table exist.
    if (panel == nullptr || !panel->set_font_style(font_index, resources))
        return;
    redraw();
}

void glview_impl::show_status_text(const wchar_t *text, int position)
{
    const int id = status_panel_id(position);
    status_panel *panel = panel_of<status_panel>(panels, id);
    if (panel == nullptr)
        return;
    // A null text becomes an empty one, and the panel is still shown.
    panel->text = text != nullptr ? CStringW(text) : CStringW();
    panels.show(id, true);
    redraw();
}

void glview_impl::hide_status_text(int position)
{
    const int id = status_panel_id(position);
    if (panel_of<status_panel>(panels, id) != nullptr)
        panels.hide(id);
}

void glview_impl::set_status_colors(const color_4<float> &a, const color_4<float> &b, const color_4<float> &c,
                                    int position)
{
    if (status_panel *panel = panel_of<status_panel>(panels, status_panel_id(position)))
    {
        panel->fill_color = a;
        panel->outline_color = b;
        panel->text_color = c;
        // The three colours count only while this flag is set; clear_status_colors drops the flag
        // and leaves them stored.
        panel->own_colors = true;
    }
}

void glview_impl::clear_status_colors(int position)
{
    if (status_panel *panel = panel_of<status_panel>(panels, status_panel_id(position)))
        panel->own_colors = false;
}

bool glview_impl::get_status_text(int position, status_text_info *out)
{
    const status_panel *panel = panel_of<status_panel>(panels, status_panel_id(position));
    if (panel == nullptr || out == nullptr)
        return false;
    out->position = position;
    out->font_index = panel->font_style;
    out->text = panel->text;
    if (panel->own_colors)
    {
        out->colors[0] = panel->fill_color;
        out->colors[1] = panel->outline_color;
        out->colors[2] = panel->text_color;
    }
    else
    {
        // Without own colours the shared ones are reported: entry 1 as fill, entry 2 as text, and
        // entry 2 with alpha 0 as outline.
        const float *one = colors.colors[1];
        const float *two = colors.colors[2];
        out->colors[0] = color_4<float>{one[0], one[1], one[2], one[3]};
        out->colors[1] = color_4<float>{two[0], two[1], two[2], 0.0f};
        out->colors[2] = color_4<float>{two[0], two[1], two[2], two[3]};
    }
    out->shown = panel->state == 0 ? 1 : 0;
    return true;
}

// --- the location and value panels ---

void glview_impl::refresh_location_panel()
{
    const glpanel *panel = panels.find(kLocationPanel);
    // A hidden panel returns before location_seen is updated, so the change stays pending until a
    // call finds the panel shown.
    if (panel == nullptr || panel->state != 0 || location_changes == location_seen)
        return;
    location_seen = location_changes;
    // During an animation no extra redraw is requested, yet the change already counts as seen.
    if (!is_animating())
        redraw();
}

// Gives a location or value panel the text font of a row, vertical or horizontal, of the current
// font set. A row outside the ten of the table changes nothing.
static void give_panel_font(glview_impl &view, int id, int font_index, bool vertical)
{
    location_panel *panel = panel_of<location_panel>(view.panels, id);
    if (panel == nullptr || font_index < 0 || font_index >= detail::view_resources::kFontRows)
        return;
    detail::view_resources &r = view.resources;
    const detail::font_row &row = r.fonts[font_index];
    // The mask keeps the index to 0 or 1.
    panel->set_font((vertical ? row.vertical : row.horizontal).sets[r.current_set & 1], &r);
    view.redraw();
}

void glview_impl::set_location_font(int font_index, bool vertical)
{
    give_panel_font(*this, kLocationPanel, font_index, vertical);
}

void glview_impl::set_panel_font(bool first, int font_index, bool vertical)
{
    // Panels 15 and 16 must be location_panel objects, since give_panel_font ignores any other
    // class.
    give_panel_font(*this, first ? 15 : 16, font_index, vertical);
}

void glview_impl::show_value_panel(bool first)
{
    panels.show(first ? 15 : 16, true);
}

void glview_impl::hide_value_panel(bool first)
{
    panels.hide(first ? 15 : 16);
}

// --- the clock panel ---

glpanel *detail::clock_panel(const glpanel_set &panels)
{
    return panels.find(kClockPanel);
}

// Runs one clock operation on panel 8, then redraws unless the active camera animates.
template <class F> static void on_clock(glview_impl &view, F operation)
{
    // The class and the lookup function share a name, hence the detail qualifier. A missing panel
    // gives null, which dynamic_cast passes on.
    clock_panel *clock = dynamic_cast<clock_panel *>(detail::clock_panel(view.panels));
    if (clock == nullptr)
        return;
    operation(*clock);
    if (!view.is_animating())
        view.redraw();
}

void glview_impl::set_clock_flags(int bits)
{
    on_clock(*this, [bits](clock_panel &p) { p.set_clock_flags(bits); });
}

void glview_impl::clear_clock()
{
    on_clock(*this, [](clock_panel &p) { p.clear_clock(); });
}

void glview_impl::set_clock_value(int index, const systime &time)
{
    // Capturing the time by reference works because on_clock runs the operation before it returns.
    on_clock(*this, [index, &time](clock_panel &p) { p.set_clock_value(index, time); });
}

void glview_impl::clear_clock_value(int index)
{
    on_clock(*this, [index](clock_panel &p) { p.clear_clock_value(index); });
}

void glview_impl::set_clock_caption(int index, const wchar_t *text)
{
    on_clock(*this, [index, text](clock_panel &p) { p.set_clock_caption(index, text); });
}

// --- landmarks, land use, the elevation legend ---

bool glview_impl::load_landmarks(const landmark_file &file)
{
    resources.landmarks.model_folder = file.model_folder;
    resources.landmarks.landmark_path = file.landmark_path;
    resources.landmarks.show_hidden = file.show_hidden;
    // The old lists are emptied before loading, and the path is stored beforehand because the load
    // reads it from resources. The result is true whatever the load finds.
    for (landmark_list &list : landmarks)
        list.reset();
    landmark_list::load(landmarks, resources.landmarks.landmark_path);
    return true;
}

bool glview_impl::set_landuse_palette(const landuse_palette &palette)
{
    // Compared byte for byte; an unchanged palette keeps the tile caches, which would otherwise
    // have to be filled again.
    if (std::memcmp(&palette, &resources.landuse_colors, sizeof palette) == 0)
        return true;
    resources.landuse_colors = palette;
    if (ready)
    {
        for (view_pane &p : panes)
            clear_tile_caches(p);
        tiles.clear_landuse_cache();
        redraw();
    }
    return true;
}

bool glview_impl::set_elevation_legend(const CLegendValue &legend)
{
    {
        // Tile builder threads read the legend under the shared lock: the new one is made and put
        // in place, and the old one destroyed, while they are kept out.
        oneapi::tbb::spin_rw_mutex::scoped_lock lock(resources.elevation_lock, true);
        CLegendValue copy;
        legend.copy_to(copy);
        // After the swap, copy holds the old legend. It was declared after the lock, so it is
        // destroyed first, still under the lock.
        copy.swap(resources.elevation_legend);
    }
    if (ready)
    {
        // Cleared after the new legend is in place; the other way round, a builder could refill
        // the cache from the old one.
        tiles.clear_elevation_cache();
        for (view_pane &p : panes)
        {
            clear_tile_caches(p);
            p.prepare_levels();
        }
        redraw();
    }
    return true;
}

// --- the sun and the packed images ---

bool glview_impl::get_sun_position(point_3<double> *out)
{
    // A null out is accepted, and without a sky the origin is reported, so true does not prove
    // that there is a sun position.
    if (out != nullptr)
        *out = sky ? sky->sun_position : point_3<double>{0, 0, 0};
    return true;
}

bool glview_impl::get_resource_image(int kind, xbuffer &out)
{
    // Resource ids indexed by kind, so kind 3 loads 100. The range check below has to match the
    // number of entries.
    static constexpr int kImageIds[7] = {103, 101, 102, 100, 116, 115, 117};
    out.clear();
    if (kind < 0 || kind > 6)
        return false;
    binary_resource resource;
    if (!resource.load(own_module(), kImageIds[kind], "GZ"))
        return false;
    xbuffer packed;
    packed.append(resource.data(), static_cast<size_t>(resource.size()));
    if (!packed.inflate(out))
    {
        // Drops whatever a failed inflate may have written, so a false result comes with an empty
        // buffer.
        out.clear();
        return false;
    }
    return true;
}
} // namespace ORVA
