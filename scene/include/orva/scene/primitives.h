// The retained primitives besides vertex buffers: labels drawn with glyph fonts, pictures and
// point markers drawn as pixel rectangles at a projected 3-D point, and the structural primitives
// that group, move, rotate or clip other primitives. The static classes are never counted (count
// -1): owners hold them by value.
#pragma once

#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/scene/glfont.h>
#include <orva/scene/marker_cache.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/xbuffer.h>

#include <cstdarg>
#include <cstdint>
#include <vector>

namespace ORVA
{
class view_pane;
}

namespace ORVA::detail
{
// The shape a text or picture belongs to, which decides in which panes it shows. Held counted
// through the two reference members.
class primitive_owner
{
public:
    // Whether the owner hides its primitives in that pane (its pane mask lacks the pane's bit).
    virtual bool hidden_in(const view_pane *pane) const noexcept = 0;
    virtual void owner_add_reference() noexcept = 0;
    virtual void owner_release() noexcept = 0;

protected:
    ~primitive_owner() = default;
};
inline void intrusive_ptr_add_ref(primitive_owner *p) noexcept
{
    p->owner_add_reference();
}
inline void intrusive_ptr_release(primitive_owner *p) noexcept
{
    p->owner_release();
}

// How pictures with a scaled altitude read the vertical exaggeration of the pane being drawn; the
// view installs the reader. Without one the exaggeration is 1.
using pane_exaggeration_reader = double (*)(const view_pane *pane);
void set_pane_exaggeration_reader(pane_exaggeration_reader reader) noexcept;

// Whether a point primitive at p with up direction n (zero: no facing test) and altitude shows in
// the draw context's pane: facing the camera, inside its frustum and not hidden by its owner.
bool point_visible(const draw_context &context, const point_3<double> &p, const vector_3<double> &n,
                   double altitude, const primitive_owner *owner);

// --- structural primitives ---

class compound_primitive_impl : public primitive_impl
{
public:
    using primitive_impl::primitive_impl;
    ~compound_primitive_impl() override;
    void draw(draw_context &context) override;
    void intersect(intersection_context &context) override;
    void intersect_vertices(vertex_pick_record &record) override;

    std::vector<intrusive_ptr<primitive_impl>> children;
};

// The base of the primitives with one child.
class single_child_primitive_impl : public primitive_impl
{
public:
    using primitive_impl::primitive_impl;
    void intersect(intersection_context &) override {}
    void intersect_vertices(vertex_pick_record &) override {}
    // Releases the child.
    void release_children() noexcept { child = nullptr; }
    void destroy_child() noexcept { release_children(); }

    intrusive_ptr<primitive_impl> child;
};

class translate_primitive_impl : public single_child_primitive_impl
{
public:
    using single_child_primitive_impl::single_child_primitive_impl;
    // The child moved to position, relative to the draw context's origin.
    void draw(draw_context &context) override;

    point_3<double> position{0, 0, 0};
};

class rotate_primitive_impl : public single_child_primitive_impl
{
public:
    using single_child_primitive_impl::single_child_primitive_impl;
    void draw(draw_context &context) override;

    vector_3<double> axis{0, 0, 1};
    double angle = 0; // degrees
};

class clip_plane_impl : public single_child_primitive_impl
{
public:
    using single_child_primitive_impl::single_child_primitive_impl;
    // The child clipped by the planes whose flag bit is set; the planes are in world coordinates.
    void draw(draw_context &context) override;
    void intersect(intersection_context &context) override;
    void intersect_vertices(vertex_pick_record &record) override;

    double planes[6][4] = {};
    uint32_t plane_flags = 0;
};

// --- text primitives ---

class base_text_primitive_impl : public primitive_impl
{
public:
    base_text_primitive_impl() noexcept = default;
    explicit base_text_primitive_impl(bool never_counted) noexcept : primitive_impl(never_counted) {}
    ~base_text_primitive_impl() override;

    // The text at the anchor with its frame and halo; nothing without a font or characters.
    void draw_text(draw_context &context, const wchar_t *text, size_t count);
    void intersect(intersection_context &) override {}
    // The anchor as one vertex of the vertex pick.
    void intersect_vertices(vertex_pick_record &record) override;
    // Resets the primitive for reuse; the halo colour, the depth override and the text stay.
    void clear() noexcept;
    // Releases the owner, the state, the material and both fonts, in this order.
    void destroy() noexcept;

    point_3<double> anchor{0, 0, 0};
    point2i pixel_offset{0, 0};
    vector_3<double> up{0, 0, 0};
    double altitude = 0;
    intrusive_ptr<glfont_impl> font;
    intrusive_ptr<glfont_impl> halo_font;
    float halo_color[4] = {0, 0, 0, 1};
    color_4<unsigned char> frame_color{0, 0, 0, 0};
    intrusive_ptr<material_state> material;
    intrusive_ptr<render_state> state;
    intrusive_ptr<primitive_owner> owner;
    bool visible = true;
    bool depth_override = false;
};

class text_primitive_impl : public base_text_primitive_impl
{
public:
    using base_text_primitive_impl::base_text_primitive_impl;
    void draw(draw_context &context) override;
    void set_text(const wchar_t *text, size_t count);
    size_t length() const noexcept { return text.size() / sizeof(wchar_t); }

    xbuffer text;
};

template <unsigned N> class fixed_text_primitive_impl : public base_text_primitive_impl
{
public:
    using base_text_primitive_impl::base_text_primitive_impl;
    void draw(draw_context &context) override { draw_text(context, chars, count); }
    // At most N characters are kept.
    void set_text(const wchar_t *text, size_t n) noexcept
    {
        count = n < N ? static_cast<uint32_t>(n) : N;
        for (uint32_t i = 0; i < count; ++i)
            chars[i] = text[i];
    }

    wchar_t chars[N] = {};
    uint32_t count = 0;
};

// --- pictures and marks ---

class image_primitive_impl : public primitive_impl
{
public:
    image_primitive_impl() noexcept = default;
    explicit image_primitive_impl(bool never_counted) noexcept : primitive_impl(never_counted) {}
    ~image_primitive_impl() override;

    void draw(draw_context &context) override;
    void intersect(intersection_context &) override {}
    void intersect_vertices(vertex_pick_record &record) override;
    // Releases the owner, the state, the material, then the picture.
    void destroy() noexcept;

    point_3<double> position{0, 0, 0};
    vector_3<double> up{0, 0, 0};
    double altitude = 0;
    image_buffer picture;
    // The largest float as the horizontal offset centres the picture.
    float offset_x = 0;
    float offset_y = 0;
    intrusive_ptr<material_state> material;
    intrusive_ptr<render_state> state;
    uint8_t channel_scale[4] = {255, 255, 255, 255};
    float zoom_x = 1;
    float zoom_y = 1;
    intrusive_ptr<primitive_owner> owner;
    bool visible = true;
    bool always_shown = false;
    bool no_occlusion_test = false;
    bool scaled_altitude = false;
};

class mark_image_primitive_impl : public primitive_impl
{
public:
    mark_image_primitive_impl() noexcept = default;
    explicit mark_image_primitive_impl(bool never_counted) noexcept : primitive_impl(never_counted) {}
    ~mark_image_primitive_impl() override;

    void draw(draw_context &context) override;
    void intersect(intersection_context &) override {}
    void intersect_vertices(vertex_pick_record &record) override;

    point_3<double> position{0, 0, 0};
    vector_3<double> up{0, 0, 0};
    double altitude = 0;
    point2i pixel_offset{0, 0};
    intrusive_ptr<marker_bitmap_cache> markers;
    intrusive_ptr<render_state> state;
    float fill_color[4] = {0, 0, 0, 0};
    float outline_color[4] = {0, 0, 0, 0};
    int32_t marker_type = 0;
};

// Formats into 128 characters with the kernel's formatter; the count written, or -1 when the
// result does not fit or the format is refused.
int format_text128(wchar_t (&buffer)[128], const wchar_t *format, ...);
int vformat_text128(wchar_t (&buffer)[128], const wchar_t *format, va_list arguments);
} // namespace ORVA::detail

namespace ORVA
{
class static_compound_primitive : public detail::compound_primitive_impl
{
public:
    static_compound_primitive() noexcept : compound_primitive_impl(true) {}
};
class static_translate_primitive : public detail::translate_primitive_impl
{
public:
    static_translate_primitive() noexcept : translate_primitive_impl(true) {}
};
class static_rotate_primitive : public detail::rotate_primitive_impl
{
public:
    static_rotate_primitive() noexcept : rotate_primitive_impl(true) {}
};
class static_clip_plane : public detail::clip_plane_impl
{
public:
    static_clip_plane() noexcept : clip_plane_impl(true) {}
};
class static_text_primitive : public detail::text_primitive_impl
{
public:
    static_text_primitive() noexcept : text_primitive_impl(true) {}
};
template <unsigned N> class static_fixed_text_primitive : public detail::fixed_text_primitive_impl<N>
{
public:
    static_fixed_text_primitive() noexcept : detail::fixed_text_primitive_impl<N>(true) {}
};
// Characters the owner keeps.
class static_const_text_primitive : public detail::base_text_primitive_impl
{
public:
    static_const_text_primitive() noexcept : base_text_primitive_impl(true) {}
    void draw(detail::draw_context &context) override { draw_text(context, chars, count); }

    const wchar_t *chars = nullptr;
    size_t count = 0;
};
class static_image_primitive : public detail::image_primitive_impl
{
public:
    static_image_primitive() noexcept : image_primitive_impl(true) {}
};
class static_mark_image_primitive : public detail::mark_image_primitive_impl
{
public:
    static_mark_image_primitive() noexcept : mark_image_primitive_impl(true) {}
};
} // namespace ORVA
