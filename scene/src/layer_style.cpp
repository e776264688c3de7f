// Layer style records, the layer objects that observe the kernel's layers, and the view's table
// of them.
#include <orva/scene/layer_style.h>

#include "line_stipple.h"
#include "state_codes.h"

#include <algorithm>

namespace ORVA::detail
{
namespace
{
// Stands for a layer without an upper scale limit. It is compared by equality, so it has to come
// from maximum_of and not from arithmetic.
constexpr double kNoMaximum = std::numeric_limits<double>::max();

// Sets the bits in one word and clears them in the other, so a capability passed here never ends
// up in both enable_bits and disable_bits.
void enable(render_state &s, uint32_t caps) noexcept
{
    s.enable_bits |= caps;
    s.disable_bits &= ~caps;
}

void disable(render_state &s, uint32_t caps) noexcept
{
    s.disable_bits |= caps;
    s.enable_bits &= ~caps;
}

// Maps 0..255 to 0..1 (51 becomes 0.2) and adds the colour bit to the mask, leaving the other mask
// bits as they were.
void set_color(material_state &m, const color_4<uint8_t> &c) noexcept
{
    m.color[0] = c.r / 255.0f;
    m.color[1] = c.g / 255.0f;
    m.color[2] = c.b / 255.0f;
    m.color[3] = c.a / 255.0f;
    m.mask |= kMaterialColor;
}

bool same_color(const color_4<uint8_t> &a, const color_4<uint8_t> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// An entry's scale_max of 0 means no limit. Comparisons with a stored record must use this mapped
// value too, or an unlimited layer would look changed at each update.
double maximum_of(const layer_entry &e) noexcept
{
    return e.scale_max == 0 ? kNoMaximum : static_cast<double>(e.scale_max);
}

bool visible_fill(uint32_t type, uint8_t alpha) noexcept
{
    return type != 1 && alpha != 0;
}

// Revision counters restart at 1 after the all-ones value.
int32_t next_revision(int32_t r) noexcept
{
    // Counting unsigned keeps the step past the largest int32_t defined; -1 is the all-ones value
    // and gives 1, so 0 never comes out.
    const uint32_t next = static_cast<uint32_t>(r) + 1;
    return static_cast<int32_t>(next == 0 ? 1 : next);
}
} // namespace

// Opacity from 0 to 1 across the scale range. With limits 100 and 1000 and a tilt factor of 1, the
// halves meet at 550: detail 100 gives 0, 150 gives 0.67, 200 gives 1, and 800 gives 0.4.
double scale_range::fade(double detail, double tilt_factor) const noexcept
{
    double e = 0;
    if (detail < (min_scale + max_scale) / 2)
    {
        // Without a lower limit there is nothing to fade on this side, and returning here also
        // avoids dividing by a detail of 0.
        if (min_scale == 0)
            return 1;
        e = 1 - min_scale * tilt_factor / detail;
    }
    else
    {
        if (max_scale == kNoMaximum)
            return 1;
        e = 1 - detail / (max_scale * tilt_factor);
    }
    return std::min(std::max(2 * e, 0.0), 1.0);
}

// Makes the objects that assign dereferences, so it must run on a record before its first assign.
void style_record::create_states()
{
    line_material = intrusive_ptr<material_state>(new material_state, true);
    fill_material = intrusive_ptr<material_state>(new material_state, true);
    faded_line_material = intrusive_ptr<material_state>(new material_state, true);
    faded_fill_material = intrusive_ptr<material_state>(new material_state, true);
    line_state = intrusive_ptr<render_state>(new render_state, true);
    fill_state = intrusive_ptr<render_state>(new render_state, true);
    for (render_state *s : {line_state.get(), fill_state.get()})
    {
        s->mask = kStateDepthMask | kStateDepthFunc | kStateBlendFunc;
        // Fragments are tested against the depth buffer but not written to it, so these shapes do
        // not hide what is drawn after them.
        s->depth_mask = 0;
        s->depth_func = kLessOrEqual;
        s->blend_src = kBlendSrcAlpha;
        s->blend_dst = kBlendOneMinusSrcAlpha;
        s->enable_bits = kCapDepthTest | kCapBlend;
        s->disable_bits = kCapLighting;
    }
    disable(*fill_state, kCapCullFace);
}

void style_record::assign(const layer_entry &e)
{
    line_type = e.line_style.style;
    line_width = static_cast<int32_t>(e.line_style.width);
    line_color = e.line_style.colour;
    fill_type = static_cast<uint32_t>(e.fill_style.kind);
    fill_pattern = static_cast<uint32_t>(e.fill_style.pattern);
    fill_color = e.fill_style.colour;

    set_color(*fill_material, fill_color);
    set_color(*faded_fill_material, fill_color);
    // At alpha 255 the source factor is 1 and the destination factor 0, so blending would change
    // nothing and is switched off.
    if (fill_color.a == 255)
        disable(*fill_state, kCapBlend);
    else
        enable(*fill_state, kCapBlend);
    if (fill_type == 2)
    {
        fill_state->mask |= kStatePolygonStipple;
        enable(*fill_state, kCapPolygonStipple);
        fill_state->polygon_stipple = static_cast<uint8_t>(fill_pattern);
    }
    else
        disable(*fill_state, kCapPolygonStipple);

    set_color(*line_material, line_color);
    set_color(*faded_line_material, line_color);
    // Stippling stays on for solid lines too, whose pattern 0xFFFF drops no pixel. The factor
    // follows the width, so dashes grow with the line: type 2 at width 3 gives 3 pixels on, 3 off.
    line_state->mask |= kStateLineWidth | kStateLineStipple;
    line_state->line_width = static_cast<float>(line_width);
    enable(*line_state, kCapLineStipple);
    line_state->line_stipple_factor = static_cast<int16_t>(std::clamp(line_width, 1, 256));
    line_state->line_stipple_pattern = stipple_of_line_type(line_type);

    scale.min_scale = e.scale_min;
    scale.max_scale = maximum_of(e);
    font_size = e.font;
    flags = e.flags & 0xF;
}

// True only for changes beyond materials and states: the flags picked by bits, line type 5 gained
// or lost, fill visibility, or the scale range. Fill alpha going from 255 to 128 gives false, from
// 128 to 0 true. Since flags keeps four bits, bits must lie within 0xF.
bool style_record::needs_rebuild(const layer_entry &e, uint32_t bits) const noexcept
{
    return (flags & bits) != (e.flags & bits) || (line_type == 5) != (e.line_style.style == 5) ||
           visible_fill(fill_type, fill_color.a) !=
               visible_fill(static_cast<uint32_t>(e.fill_style.kind), e.fill_style.colour.a) ||
           scale.min_scale != static_cast<double>(e.scale_min) || scale.max_scale != maximum_of(e);
}

// Covers each value that assign stores. A field added there must be compared here as well, or
// update_styles would skip an entry that differs only in it.
bool style_record::same_as(const layer_entry &e) const noexcept
{
    return line_type == e.line_style.style && line_width == static_cast<int32_t>(e.line_style.width) &&
           same_color(line_color, e.line_style.colour) && fill_type == static_cast<uint32_t>(e.fill_style.kind) &&
           fill_pattern == static_cast<uint32_t>(e.fill_style.pattern) && same_color(fill_color, e.fill_style.colour) &&
           font_size == e.font && scale.min_scale == static_cast<double>(e.scale_min) &&
           scale.max_scale == maximum_of(e) && flags == (e.flags & 0xF);
}
} // namespace ORVA::detail

namespace ORVA
{
gllayer_impl::gllayer_impl(const intrusive_ptr<layer_impl> &layer) : m_layer(layer)
{
    if (!m_layer)
        return;
    m_layer->attach(this);
    // The destructor does not run when a constructor throws, so the handler itself takes this
    // object out of the layer's observer slot.
    try
    {
        m_styles.resize(m_layer->size());
        for (detail::style_record &r : m_styles)
            r.create_states();
        update_styles();
    }
    catch (...)
    {
        let_go();
        throw;
    }
}

gllayer_impl::~gllayer_impl()
{
    let_go();
}

void gllayer_impl::let_go() noexcept
{
    if (!m_layer)
        return;
    // Another object may observe the layer (this one found the slot taken): it stays.
    ilayer_event *observer = m_layer->detach();
    if (observer != nullptr && observer != this)
        m_layer->attach(observer);
}

// The passed entries are ignored; update_styles reads them from m_layer.
void gllayer_impl::layer_changed(const std::vector<layer_entry> &)
{
    on_layer_changed();
}

// Raises m_changed only when a revision moved, so a mere colour change updates the records without
// reporting a rebuild.
void gllayer_impl::on_layer_changed()
{
    const int32_t plain = m_plain_revision;
    const int32_t extruded = m_extruded_revision;
    update_styles();
    if (plain != m_plain_revision || extruded != m_extruded_revision)
        m_changed = true;
}

void gllayer_impl::update_styles()
{
    if (!m_layer)
        return;
    const unsigned n = m_layer->size();
    bool plain = false;
    bool extruded = false;
    for (unsigned i = 0; i < n; ++i)
    {
        const layer_entry &e = (*m_layer)[i];
        const uint32_t s = e.no;
        // Records are indexed by the entry's no, within the size set at construction; 0 is not
        // used.
        if (s == 0 || s >= m_styles.size() || s - 1 > 9999)
            continue;
        // The unsigned casts turn negative values into huge ones, so one comparison rejects both
        // ends. A rejected entry leaves its record as it was.
        if (static_cast<uint32_t>(e.line_style.style) > 5 || e.line_style.width < 1 || e.line_style.width > 5 ||
            static_cast<uint32_t>(e.fill_style.kind) > 2 || static_cast<uint32_t>(e.fill_style.pattern) > 41 ||
            static_cast<uint32_t>(e.font) > 9)
            continue;
        detail::style_record &r = m_styles[s];
        if (r.same_as(e))
            continue;
        // Both checks must come before assign, which overwrites the old values they compare with.
        if (!plain && r.needs_rebuild(e, 1))
            plain = true;
        if (!extruded && r.needs_rebuild(e, 2))
            extruded = true;
        r.assign(e);
    }
    // One step per pass, however many records changed.
    if (plain)
        m_plain_revision = detail::next_revision(m_plain_revision);
    if (extruded)
        m_extruded_revision = detail::next_revision(m_extruded_revision);
}
} // namespace ORVA

namespace ORVA::detail
{
bool layer_table::set_manager(const intrusive_ptr<layer_manager_impl> &manager)
{
    m_manager = manager;
    if (!m_manager)
        return true;
    for (unsigned i = 0; i < m_manager->layer_size(); ++i)
    {
        // A layer without a data key gets an object that is dropped again at the continue, and its
        // destructor lets go of the layer.
        const intrusive_ptr<layer_impl> layer = m_manager->get_layer(i);
        intrusive_ptr<gllayer_impl> object(new gllayer_impl(layer), true);
        data_key key;
        if (!m_manager->find_data_key(i, key))
            continue;
        m_layers[key] = object;
        // An object replaced under the key has let go of its layer now; the new one takes over
        // when it found the observer slot taken.
        if (layer)
            layer->attach(object.get());
    }
    return true;
}

bool layer_table::poll_changed()
{
    bool any = false;
    for (auto &entry : m_layers)
        any = entry.second->take_changed() || any;
    return any;
}

void layer_table::clear()
{
    m_layers.clear();
    m_manager = nullptr;
}
} // namespace ORVA::detail
