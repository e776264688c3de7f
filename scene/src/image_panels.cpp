// The picture panels of the 3-D view: clock, compass, navigation control and wheel slider.
#include <orva/scene/image_panels.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/glfont.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <platform/window_host.h>

#include "camera_math.h"
#include "gl_api.h"
#include "glview_impl.h"
#include "scene_constants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ORVA
{
namespace
{
constexpr int32_t kSampler = 0x1104;
// The system's standard arrow cursor (the Win32 number the window hosts know).
using detail::kArrowCursor;
constexpr uint32_t kMaskPanelRepeat = 0x100;
using detail::kRadToDeg;

// Only records which picture to use. The GL texture is asked for in draw_with or draw_mask, so
// attaching a panel makes no GL call here.
void set_picture(glEffect::texture &t, int32_t id)
{
    t.resource_id = id;
    t.kind = 1;
    t.sampler_flags = kSampler;
}

// The 160 x 160 square over the upper-left 160 x 160 texels of a 256 x 256 picture (or any square
// of a picture): corners (-h, -h) to (h, h), texture u0..u1, v0..v1.
void build_square(static_primitive_buffer_vtd &quad, double h, double u0, double v0, double u1, double v1)
{
    // Cleared first, so that attaching a panel again replaces the square instead of adding a
    // second one.
    quad.clear();
    detail::vertex_td *v = quad.add_vertices(4);
    v[0] = {{-h, -h, 0}, {u0, v0}};
    v[1] = {{h, -h, 0}, {u1, v0}};
    v[2] = {{h, h, 0}, {u1, v1}};
    v[3] = {{-h, h, 0}, {u0, v1}};
    detail::group_builder group = quad.begin_group(detail::mode_quads, 0);
    detail::append_sequential_indices(group, 0, 4);
}

// Draws a buffer with a picture, a material and a state; nothing when the picture cannot be made.
void draw_with(detail::base_primitive_buffer_impl &b, glEffect::texture *picture,
               detail::panel_draw_info &info, detail::material_state *material, detail::render_state *state)
{
    // The texture is fetched before the buffer is touched, so a picture that cannot be made leaves
    // the buffer unchanged. A null picture is different: the buffer is then drawn without a
    // texture.
    intrusive_ptr<detail::gl_texture> t;
    if (picture != nullptr)
    {
        t = picture->get(*info.resources);
        if (!t)
            return;
    }
    b.origin = info.context->origin;
    b.texture = t;
    b.material = material;
    b.state = state;
    b.draw(*info.context);
    // The material and state are usually records in the caller's frame. The buffer outlives them
    // in most panels, so it must not keep pointing at them after the draw.
    b.texture = nullptr;
    b.material = nullptr;
    b.state = nullptr;
}

// Works as draw_with does, but with the panel's own square and its mask. The square is the one the
// pictures use, so mask texels and picture texels fall on the same pixels.
void draw_mask(operation_panel &p, detail::panel_draw_info &info, detail::material_state *material,
               detail::render_state *state)
{
    intrusive_ptr<detail::gl_texture> t = p.mask.get(*info.resources);
    if (!t)
        return;
    p.quad.origin = info.context->origin;
    p.quad.texture = t;
    p.quad.material = material;
    p.quad.state = state;
    p.quad.draw(*info.context);
    p.quad.texture = nullptr;
    p.quad.material = nullptr;
    p.quad.state = nullptr;
}

// The pictures' drawing state: blending source alpha over the rest, colour material on, no depth
// test and no lighting. The records the buffers point at are uncounted members of the caller's
// frame, so they are filled in place (a copy would be a counted record).
void picture_state(detail::render_state &s)
{
    s.mask = detail::kStateBlendFunc;
    s.blend_src = 4; // GL_SRC_ALPHA
    s.blend_dst = 5; // GL_ONE_MINUS_SRC_ALPHA
    s.enable_bits = detail::kCapBlend | detail::kCapColorMaterial;
    s.disable_bits = detail::kCapDepthTest | detail::kCapLighting;
}

void colour_material(detail::material_state &m, float r, float g, float b, float a)
{
    m.mask = detail::kMaterialColor;
    m.color[0] = r;
    m.color[1] = g;
    m.color[2] = b;
    m.color[3] = a;
}

using detail::row_font;

// The right and bottom edges are outside: a box from 0 to 160 takes 0 to 159, so two touching
// panels never both claim a pixel.
bool inside(const detail::panel_box &r, int x, int y)
{
    return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

int low_x(platform::LPARAM l)
{
    // The sign matters while the mouse is captured, when the pointer may be left of or above the
    // window: 0xFFFF must read as -1, not 65535.
    return int(int16_t(uint16_t(uint64_t(l) & 0xFFFF)));
}

int high_y(platform::LPARAM l)
{
    return int(int16_t(uint16_t((uint64_t(l) >> 16) & 0xFFFF)));
}

// The mouse position of the message being handled, in the view window's client coordinates.
bool cursor_in_client(const glview_impl *view, int &x, int &y)
{
    platform::window_host *h = platform::get_window_host();
    if (h == nullptr || view == nullptr)
        return false;
    platform::POINT p = h->message_pos();
    h->screen_to_client(view->window, p);
    x = p.x;
    y = p.y;
    return true;
}

void set_arrow_cursor()
{
    if (platform::window_host *h = platform::get_window_host())
        h->set_cursor(kArrowCursor);
}

// While captured, the window goes on receiving moves and the button release outside its area,
// which both dragging and the release handling rely on.
void capture(glview_impl *view)
{
    if (platform::window_host *h = platform::get_window_host(); h != nullptr && view != nullptr)
        h->set_capture(view->window);
}

void release_capture()
{
    if (platform::window_host *h = platform::get_window_host())
        h->release_capture();
}

// The panels' repeat bit of the view's animation mask (its first bit starts the 1 ms animation
// timer, and clearing the last one kills it).
void set_repeat_bit(glview_impl *view)
{
    if (view != nullptr)
        view->set_mask_bits(kMaskPanelRepeat);
}

void clear_repeat_bit(glview_impl *view)
{
    if (view != nullptr)
        view->clear_mask_bits(kMaskPanelRepeat);
}

bool has_active_camera(const glview_impl *view)
{
    // The range is checked before the pane is indexed. Callers use this as the precondition for
    // cam().
    return view != nullptr && view->active_pane >= 0 && view->active_pane <= 4 &&
           view->panes[view->active_pane].has_cameras();
}
} // namespace

namespace detail
{
// Opacity by distance from the panel's centre. Up to 160 it is 0.9, then it falls by 0.5 for every
// 80: at 200 it is 0.65. While pressing it stops at 0.6, reached at 208; otherwise at 0.1, reached
// at 288.
float panel_fade(double d, bool pressing) noexcept
{
    if (d < 160)
        return 0.9f;
    return float(0.9 - std::min(pressing ? 0.3 : 0.8, (d - 160) / 80 * 0.5));
}

// Rodrigues' rotation about an axis through the coordinate origin, right-handed and in radians.
// Turning (1, 0, 0) about (0, 0, 2) by a quarter turn gives (0, 1, 0). The axis may have any
// length; a zero or NaN one returns p unchanged.
point_3<double> rotate_about(const point_3<double> &p, const vector_3<double> &axis, double angle)
{
    const double n = length(axis);
    if (!(n > 0))
        return p;
    const vector_3<double> k{axis.x / n, axis.y / n, axis.z / n};
    const vector_3<double> v{p.x, p.y, p.z};
    const double c = std::cos(angle), s = std::sin(angle), d = dot(k, v);
    const vector_3<double> kv = cross(k, v);
    return {v.x * c + kv.x * s + k.x * d * (1 - c), v.y * c + kv.y * s + k.y * d * (1 - c),
            v.z * c + kv.z * s + k.z * d * (1 - c)};
}
} // namespace detail

// --- the hit mask ---

void mask_texture::build_mask(const unsigned char *rows, ORVA::xbuffer &out,
                              const ORVA::BITMAPINFOHEADER &info)
{
    // The base class fills out for the texture; the code after it keeps a second copy on the CPU,
    // which operation_panel::hit reads to find the button under the pointer.
    glEffect::mask_texture::build_mask(rows, out, info);
    width = uint32_t(info.biWidth);
    height = uint32_t(info.biHeight);
    // Source rows are padded to a multiple of four bytes, one byte per pixel, so a width of 162
    // takes 164. The copy drops the padding, so ids is indexed by width alone.
    const uint64_t stride = (uint64_t(width) + 3) & ~uint64_t{3};
    ids.assign(size_t(uint64_t(width) * height), 0);
    // The rows keep their source order, and hit counts them from the bottom of the picture.
    // Changing the order here means changing the index there.
    for (uint64_t y = 0; y < height; ++y)
        std::copy(rows + y * stride, rows + y * stride + width, ids.begin() + ptrdiff_t(y * width));
}

// --- clock ---

clock_panel::clock_panel()
{
    displayed_time.init();
}

void clock_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 1);
    // The order fixes the roles in draw: 0 is the face, 1 the hour hand, 2 the minute hand, 3 the
    // second hand, and 4 to 6 are the shadows of 1 to 3.
    static constexpr int32_t kIds[7] = {112, 107, 109, 111, 108, 110, 106};
    for (int i = 0; i < 7; ++i)
        set_picture(textures[i], kIds[i]);
    build_square(face_quad, 80, 0, 0.375, 0.625, 1);
    // In a 256-texel picture this is the 64-texel square from 62 to 126 across and 96 to 160 up,
    // drawn 34 units wide.
    build_square(seconds_quad, 17, 0.2421875, 0.4921875, 0.375, 0.625);
}

size2i clock_panel::get_size()
{
    const int32_t fh = font ? font->height() : 0;
    // Stored for draw, which places the face and the rows by it, so get_size must run again after
    // a change of font or flags and before drawing. With a font height of 12 and all three
    // captions the rows take 17 + 14 + 17 + 14 + 17 = 79, and the panel is 160 by 239.
    rows_height = ((row_flags & 1) != 0 ? fh + 5 : 0) + (fh + 2) + ((row_flags & 2) != 0 ? fh + 5 : 0) +
                  (fh + 2) + ((row_flags & 4) != 0 ? fh + 5 : 0);
    return {160, rows_height + 160};
}

// Angles are in degrees, counter-clockwise, with 90 at twelve o'clock, and s counts seconds since
// local midnight. At 15:00:30 s is 54030: second is -90 (six o'clock), minute is 87 and hour is
// -360.25, a quarter degree past three.
void clock_panel::hand_angles(int64_t s, double &second, double &minute, double &hour)
{
    second = 90.0 - double(s % 60) * 6.0;
    minute = 90.0 - double(s % 3600) / 10.0;
    hour = 90.0 - double(s) / 120.0;
}

void clock_panel::set_clock_flags(int bits)
{
    // Bits are only added. A caption row switched on here cannot be switched off again through
    // this method.
    row_flags |= uint32_t(bits);
}

void clock_panel::clear_clock()
{
    times[0] = systime();
    times[1] = systime();
    // Only the times and the captions are reset. The row flags stay, so a caption row that was on
    // still takes its space, now without text.
    follow_current_time = true;
    for (CStringW &c : captions)
        c.Empty();
}

void clock_panel::set_clock_value(int index, const systime &time)
{
    // Only the two time rows have a value. Index 1 also moves the hands: setting it stops the
    // clock from following the current time.
    if (index != 0 && index != 1)
        return;
    times[index] = time;
    if (index == 1)
    {
        follow_current_time = false;
        displayed_time = time;
    }
}

void clock_panel::clear_clock_value(int index)
{
    if (index != 0 && index != 1)
        return;
    times[index] = systime();
    // displayed_time keeps its old value until the next draw, which sets it afresh because the
    // clock follows the current time again.
    if (index == 1)
        follow_current_time = true;
}

void clock_panel::set_clock_caption(int index, const wchar_t *caption)
{
    // The cast turns a negative index into a large number, so one comparison rejects both ends: -1
    // becomes 4294967295.
    if (unsigned(index) >= 3u)
        return;
    captions[index] = caption != nullptr ? CStringW(caption) : CStringW();
}

void clock_panel::draw(detail::panel_draw_info &info)
{
    // Taken once per draw, so that all three hands show the same moment.
    if (follow_current_time)
        displayed_time.init();
    const dt local = displayed_time.localtime();
    const int64_t s = int64_t(local.hour) * 3600 + int64_t(local.minute) * 60 + local.second;
    double second = 0, minute = 0, hour = 0;
    hand_angles(s, second, minute, hour);

    detail::material_state material{detail::uncounted};
    colour_material(material, 1, 1, 1, 0.8f);
    detail::render_state state{detail::uncounted};
    picture_state(state);
    detail::gl_api &g = detail::gl();
    g.glPushMatrix();
    // The origin moves to the centre of the face, which stands above the text rows; y grows
    // upwards in the panel.
    g.glTranslated(80, rows_height + 80, 0);
    // There is no depth test, so the order of the calls is the order of the layers: the face, the
    // small second hand, the hour hand and then the minute hand on top.
    draw_with(face_quad, &textures[0], info, &material, &state);
    const auto hand = [&](static_primitive_buffer_vtd &quad, glEffect::texture &shadow,
                          glEffect::texture &picture, double o, double angle)
    {
        g.glPushMatrix();
        // The offset stands before the rotation, so the shadow always falls to the lower right on
        // the screen, whatever the angle of the hand.
        g.glTranslated(o, -o, 0);
        g.glRotated(angle, 0, 0, 1);
        draw_with(quad, &shadow, info, &material, &state);
        g.glPopMatrix();
        g.glPushMatrix();
        g.glRotated(angle, 0, 0, 1);
        draw_with(quad, &picture, info, &material, &state);
        g.glPopMatrix();
    };
    g.glPushMatrix();
    // The second hand turns about a small dial of its own, 33 units below the centre of the face.
    g.glTranslated(0, -33, 0);
    hand(seconds_quad, textures[6], textures[3], 1, second);
    g.glPopMatrix();
    hand(face_quad, textures[4], textures[1], 1, hour);
    hand(face_quad, textures[5], textures[2], 2, minute);
    g.glPopMatrix();

    const int32_t fh = font ? font->height() : 0;
    constexpr int32_t W = 160;
    // Counts down from the top of the rows with the same steps get_size added up, so it reaches 0
    // after the last row. A changed step must be changed in both places.
    int32_t y = rows_height;
    glfont_impl *f = font.get();
    const auto caption = [&](int k)
    {
        y -= fh + 5;
        // The box is one unit lower than the step of fh + 5, which leaves a gap to the row above.
        info.draw_box_pair(0, float(y), W, float(fh + 4), 3, 4);
        info.draw_text_centered(f, captions[k].GetString(), size_t(captions[k].GetLength()), y, W, fh + 4,
                                info.colors->colors[4]);
    };
    CStringW text;
    for (int k = 0; k < 2; ++k)
    {
        if ((row_flags & (1u << k)) != 0)
            caption(k);
        y -= fh + 2;
        info.draw_box_pair(0, float(y), W, float(fh + 2), 1, 2);
        // A time of zero means that none is set: the row keeps its box but shows no text.
        if (int64_t(times[k]) != 0)
        {
            const dt t = times[k].localtime();
            text.Format(L"%d/%02d/%02d %02d:%02d:%02d", int(t.year), int(t.month), int(t.day), int(t.hour),
                        int(t.minute), int(t.second));
            info.draw_text_centered(f, text.GetString(), size_t(text.GetLength()), y, W, fh + 2,
                                    info.colors->colors[2]);
        }
    }
    if ((row_flags & 4) != 0)
        caption(2);
    // The last material and state applied were records of this call's frame. Resetting the
    // context's notes of them keeps a later draw from taking its own for already applied.
    info.context->applied_material = 0;
    info.context->applied_state = 0;
}

// --- compass ---

namespace
{
// The needle's groups: tag 0 the north half, 1 the south half, each in its own material.
bool needle_group(detail::group_hook_record &record)
{
    // draw puts the panel's address into callback_value just before drawing, so the hook must not
    // run outside that call.
    auto *p = reinterpret_cast<compass_panel *>(uintptr_t(record.callback_value));
    record.material = record.tag == 0 ? &p->north_material : &p->south_material;
    return true;
}

void needle_material(detail::material_state &m, const float ambient[4])
{
    static constexpr float kDiffuse[4] = {0.6f, 0.6f, 0.6f, 1};
    // Front and back get the same colours, so a facet looks the same whichever side GL takes as
    // its front.
    m.mask = detail::kMaterialAmbientFront | detail::kMaterialAmbientBack | detail::kMaterialDiffuseFront |
             detail::kMaterialDiffuseBack;
    std::copy(ambient, ambient + 4, m.ambient_front);
    std::copy(ambient, ambient + 4, m.ambient_back);
    std::copy(kDiffuse, kDiffuse + 4, m.diffuse_front);
    std::copy(kDiffuse, kDiffuse + 4, m.diffuse_back);
}
} // namespace

void compass_panel::attach(glview_impl &owner_view, detail::view_resources &)
{
    view = &owner_view;
    set_picture(rose_texture_0, 104);
    set_picture(rose_texture_1, 113);

    rose_quad.clear();
    detail::vertex_tc4ubd *r = rose_quad.add_vertices(4);
    // The corners go left top, left bottom, right top, right bottom, the zigzag order a triangle
    // strip needs. The texture range from 0.13 to 0.87 leaves out the margin of the picture.
    r[0] = {{-48, 48, 0}, {0.13, 0.87}, {255, 255, 255, 255}};
    r[1] = {{-48, -48, 0}, {0.13, 0.13}, {255, 255, 255, 255}};
    r[2] = {{48, 48, 0}, {0.87, 0.87}, {255, 255, 255, 255}};
    r[3] = {{48, -48, 0}, {0.87, 0.13}, {255, 255, 255, 255}};
    detail::group_builder strip = rose_quad.begin_group(detail::mode_triangle_strip, 0);
    detail::append_sequential_indices(strip, 0, 4);

    using P = point_3<double>;
    // The needle is a stretched octahedron: the tips lie 48 from the centre, and the waist is 14.4
    // to each side and 9.6 to front and back.
    const P N{0, 48, 0}, S{0, -48, 0}, A{-0.3 * 48, 0, 0}, B{0, 0, 0.2 * 48}, C{0.3 * 48, 0, 0},
        D{0, 0, -0.2 * 48};
    // The first four triangles make the north half and the last four the south half. The groups
    // below rely on this order, with vertices 0 to 11 in one and 12 to 23 in the other.
    const P triangles[8][3] = {{N, A, B}, {N, B, C}, {N, C, D}, {N, D, A},
                               {S, B, A}, {S, C, B}, {S, D, C}, {S, A, D}};
    needle_mesh.clear();
    detail::vertex_nd *v = needle_mesh.add_vertices(24);
    for (int t = 0; t < 8; ++t)
    {
        const P &a = triangles[t][0], &b = triangles[t][1], &c = triangles[t][2];
        // One normal serves all three corners of a triangle, which gives flat facets. This is why
        // the mesh has 24 vertices although the shape has six corners.
        vector_3<double> n = detail::cross(detail::diff(b, a), detail::diff(c, b));
        const double l = detail::length(n);
        n = {-n.x / l, -n.y / l, -n.z / l};
        for (int k = 0; k < 3; ++k)
            v[3 * t + k] = {{triangles[t][k].x, triangles[t][k].y, triangles[t][k].z}, {n.x, n.y, n.z}};
    }
    for (uint64_t half = 0; half < 2; ++half)
    {
        // The tag is what needle_group reads to choose the material: 0 for north, 1 for south.
        detail::group_builder group = needle_mesh.begin_group(detail::mode_triangles, half);
        detail::append_sequential_indices(group, uint32_t(12 * half), 12);
    }
    static constexpr float kNorth[4] = {1, 0, 0, 1};
    static constexpr float kSouth[4] = {0.8f, 0.8f, 0.8f, 1};
    needle_material(north_material, kNorth);
    needle_material(south_material, kSouth);
}

void compass_panel::draw(detail::panel_draw_info &info)
{
    // The pane is indexed below, so this check must come first. Without a camera there is no
    // heading to show, and nothing is drawn.
    if (!has_active_camera(view))
        return;
    const camera_pose &pose = view->panes[view->active_pane].cam().frame_pose;
    // glRotated turns counter-clockwise for positive angles, so a heading of a quarter turn swings
    // the compass 90 degrees clockwise.
    const double b = -pose.heading * kRadToDeg;
    detail::gl_api &g = detail::gl();
    if (view->options().compass_style == 2)
    {
        const double a = pose.tilt * kRadToDeg;
        detail::render_state state{detail::uncounted};
        state.enable_bits = detail::kCapLighting;
        state.disable_bits = detail::kCapDepthTest;
        g.glPushMatrix();
        g.glTranslated(48, 48, -50);
        // A tilt of 90 degrees gives 0, so the needle lies flat in the screen. At a tilt of 0 it
        // gives -110 rather than -90: the extra lean of up to 20 degrees keeps a level view from
        // showing the needle edge-on. The heading is written after it and so turns the needle
        // about its own axis first.
        g.glRotated(a - 90 - (90 - std::fabs(a)) / 90 * 20, 1, 0, 0);
        g.glRotated(b, 0, 0, 1);
        // The material passed to draw_with is null because the hook supplies one for each group.
        // It is removed after the draw, so the mesh does not keep a hook that depends on this
        // panel.
        needle_mesh.hook = needle_group;
        needle_mesh.callback_value = uint64_t(reinterpret_cast<uintptr_t>(this));
        draw_with(needle_mesh, nullptr, info, nullptr, &state);
        needle_mesh.hook = nullptr;
        g.glPopMatrix();
    }
    else
    {
        detail::render_state state{detail::uncounted};
        picture_state(state);
        // Replaces the bits set by picture_state so that colour material is no longer enabled; the
        // rose carries its white in the vertices and is drawn without a material.
        state.enable_bits = detail::kCapBlend;
        g.glPushMatrix();
        g.glTranslated(48, 48, 0);
        g.glRotated(b, 0, 0, 1);
        draw_with(rose_quad, view->options().compass_style == 1 ? &rose_texture_1 : &rose_texture_0, info,
                  nullptr, &state);
        g.glPopMatrix();
    }
    info.context->applied_material = 0;
    info.context->applied_state = 0;
}

// --- navigation ---

void operation_panel::attach(glview_impl &v, detail::view_resources &)
{
    view = &v;
    set = owner;
    set_picture(normal_image, 102);
    set_picture(mask, 101);
    mask.use_mask = true;
    set_picture(pressed_image, 100);
    set_picture(hover_image, 103);
    set_picture(extra_image, 115);
    set_picture(extra_pressed_image, 117);
    set_picture(extra_hover_image, 116);
    // The pictures and the mask are all drawn with this one square, which is what lets the stencil
    // marks in draw line up with the buttons.
    build_square(quad, 80, 0, 0.375, 0.625, 1);
}

bool operation_panel::extra_button_enabled() const
{
    return view != nullptr && (view->options().flags2 & 0x40) != 0;
}

// The ids listed act once, when the button is released. All others also act on every animation
// tick while they are held down.
bool operation_panel::repeats(int id) noexcept
{
    return id != 1 && id != 4 && id != 7 && id != 13 && id != 14 && id != 15;
}

// Returns the button under a point in client coordinates, or 0 for none. It depends on hit_rect,
// which draw sets, so the answer follows the place where the panel was last drawn.
int operation_panel::hit(int x, int y) const
{
    // The unsigned difference makes one comparison cover both sides: with x1 at 100, x = 99 gives
    // 4294967295, which is beyond 159.
    const uint32_t dx = uint32_t(x) - uint32_t(hit_rect.x1);
    const uint32_t dy = uint32_t(y) - uint32_t(hit_rect.y1);
    if (dx > 159 || dy > 159)
        return 0;
    // A mask that is missing or smaller than the control has no buttons.
    if (mask.width < 160 || mask.height < 160 || mask.ids.size() < uint64_t(mask.width) * mask.height)
        return 0;
    // The mask's rows run from the bottom up while y runs down. In a mask 256 high the top line of
    // the panel reads row 255 and its last line row 96, the same part of the picture the square
    // shows.
    const uint64_t index = uint64_t(dx) + (uint64_t(mask.height) - dy - 1) * mask.width;
    const int v = mask.ids[size_t(index)];
    // The mask contains the extra button even when the option is off; it must then neither light
    // up nor react.
    if (v == 15 && !extra_button_enabled())
        return 0;
    return v;
}

void operation_panel::update_look(int x, int y)
{
    const int cx = (hit_rect.x1 + hit_rect.x2) / 2, cy = (hit_rect.y1 + hit_rect.y2) / 2;
    const float a = detail::panel_fade(std::hypot(double(x - cx), double(y - cy)), pressing);
    int h = hit(x, y);
    int new_look;
    if (pressing)
    {
        // While a button is held, only that button can be hot, and sliding off it gives 0, which
        // also pauses its repeat. Button 12 stays hot wherever the pointer goes, because
        // free_rotation measures the pointer's distance far outside the control.
        h = pressed_button == 12 || h == pressed_button ? pressed_button : 0;
        new_look = 2;
    }
    else
        new_look = h != 0 ? 1 : 0;
    if (a == alpha && h == hot_button && new_look == look)
        return;
    alpha = a;
    hot_button = h;
    look = new_look;
    // With a button held or the pointer on button 12, the new look is stored without a redraw
    // request and shows at the next draw.
    if (h == 12 || new_look == 2)
        return;
    if (set != nullptr)
        set->redraw_requested = true;
}

platform::LRESULT operation_panel::on_message(unsigned message, platform::WPARAM, platform::LPARAM lparam,
                                              bool &handled)
{
    // These hold the pointer only for mouse messages. WM_SETCURSOR uses its parameter for other
    // things, so that case asks the host for the position.
    const int x = low_x(lparam), y = high_y(lparam);
    switch (message)
    {
    case platform::WM_SETCURSOR:
    {
        int cx = 0, cy = 0;
        if (cursor_in_client(view, cx, cy) && inside(hit_rect, cx, cy))
        {
            set_arrow_cursor();
            handled = true;
        }
        break;
    }
    case platform::WM_MOUSEMOVE:
        update_look(x, y);
        break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
    {
        const int h = hit(x, y);
        if (h != 0)
        {
            // Both fields must be set before update_look, which derives the pressed look from
            // them. on_tick in turn needs that look before it repeats anything.
            pressed_button = h;
            pressing = true;
            capture(view);
            update_look(x, y);
            if (repeats(h))
                set_repeat_bit(view);
            handled = true;
        }
        else if (inside(hit_rect, x, y))
            handled = true;
        break;
    }
    case platform::WM_LBUTTONUP:
        if (pressing)
        {
            // The button acts only when it is released over itself. After sliding off, hot_button
            // is 0, and a release over empty ground then calls perform(0), which does nothing. A
            // repeating button acts here as well, so a click shorter than one tick still has an
            // effect.
            if (hit(x, y) == hot_button)
            {
                perform(hot_button);
                if (set != nullptr)
                    set->redraw_requested = true;
            }
            // Cleared before update_look, so that it computes the hover look for the pointer's
            // position and not the pressed one.
            pressed_button = 0;
            pressing = false;
            release_capture();
            update_look(x, y);
            clear_repeat_bit(view);
            handled = true;
        }
        else if (inside(hit_rect, x, y))
            handled = true;
        break;
    default:
        break;
    }
    return 0;
}

void operation_panel::on_tick(uint32_t animation_mask)
{
    // The wheel slider sets the same animation bit, so the bit alone does not say that this panel
    // is pressed; the pressed look does.
    if ((animation_mask & kMaskPanelRepeat) != 0 && hot_button != 0 && look == 2)
        perform(hot_button);
}

// Resets the heading (1), the tilt (4), the field of view (7) or all three (13). Outside alternate
// mode the eye also moves so that the target stays where it is in the view. perform has already
// checked that view is not null.
void operation_panel::orient(int id)
{
    camera_location location;
    if (!view->get_camera_location(&location, -2))
        return;
    camera_pose pose = location.pose;
    point_3<double> c = detail::at_radius(pose.position, pose.radius);
    const point_3<double> T = location.target;
    const auto put_back = [&pose, &c]
    {
        const latlonalt s = detail::spherical(c);
        pose.position = latlon(s.latitude, s.longitude);
        pose.radius = s.altitude;
    };
    if ((id == 1 || id == 13) && !alternate_mode)
    {
        // Turns the eye about the line from the coordinate origin through the target, which undoes
        // the heading without changing the distance to the target.
        c = detail::rotate_about(c, vector_3<double>{T.x, T.y, T.z}, -pose.heading);
        put_back();
    }
    if ((id == 4 || id == 13) && !alternate_mode)
    {
        // Starts from the c of the step above, so for id 13 the tilt is corrected on the eye that
        // has already been turned. With a tilt of a third of pi the eye swings by minus a sixth of
        // pi about the target.
        const vector_3<double> offset = detail::diff(c, T);
        const point_3<double> relative =
            detail::rotate_about(point_3<double>{offset.x, offset.y, offset.z},
                                 detail::cross(location.up, offset), pose.tilt - std::numbers::pi / 2);
        c = {T.x + relative.x, T.y + relative.y, T.z + relative.z};
        put_back();
    }
    // The angles are reset only now, because both rotations above still needed the old values.
    if (id == 1 || id == 13)
        pose.heading = 0;
    if (id == 4 || id == 13)
        pose.tilt = std::numbers::pi / 2;
    if (id == 7 || id == 13)
        pose.fov = 60;
    view->set_camera_location(pose, true, true, 1000, -2, false);
}

void operation_panel::free_rotation()
{
    int x = 0, y = 0;
    if (!cursor_in_client(view, x, y))
        return;
    const int cx = (hit_rect.x1 + hit_rect.x2) / 2, cy = (hit_rect.y1 + hit_rect.y2) / 2;
    // A dead zone of 15 pixels round the centre, where the direction would jump with every small
    // movement of the hand.
    if (std::hypot(double(x - cx), double(y - cy)) < 15)
        return;
    // The step grows with the distance from the centre, and y is turned round because screen rows
    // run down. A pointer 50 to the right and 20 above the centre gives a step of 3 and 1.2 on
    // each tick.
    const double step[2] = {(x - cx) * 0.06, (cy - y) * 0.06};
    view->camera_move_by(step, 0, 0);
}

// Carries out a button's action, both on release and on repeat ticks. Alternate mode changes what
// 2, 3, 5 and 11 send; 6, 8, 9 and 10 send the same command in either mode. Unknown ids, 0 among
// them, do nothing.
void operation_panel::perform(int id)
{
    if (view == nullptr)
        return;
    const auto step = [this](unsigned command) { view->camera_step(command, 0, 0); };
    switch (id)
    {
    case 1:
    case 4:
    case 7:
    case 13:
        return orient(id);
    case 2:
        return step(alternate_mode ? 11 : 12);
    case 3:
        return step(alternate_mode ? 4 : 2);
    case 5:
        return step(alternate_mode ? 5 : 3);
    case 6:
        return step(9);
    case 8:
        return step(8);
    case 9:
        return step(1);
    case 10:
        return step(0);
    case 11:
        return step(alternate_mode ? 10 : 13);
    case 12:
        return free_rotation();
    case 14:
        alternate_mode = !alternate_mode;
        return;
    case 15:
        // Switches between kinds 2 and 0; any kind other than 2 goes to 2.
        view->set_camera_kind(view->get_camera_kind(-2) == 2 ? 0 : 2, -2);
        return;
    default:
        return;
    }
}

void operation_panel::draw(detail::panel_draw_info &info)
{
    const bool k2 = view != nullptr && view->get_camera_kind(-2) == 2;
    const bool extra = extra_button_enabled();
    // Recorded at each draw for hit, update_look and the cursor test, so the mouse handling
    // follows the panel when the layout moves it.
    hit_rect = info.panel_window_rect;
    detail::gl_api &g = detail::gl();
    g.glPushMatrix();
    g.glTranslated(80, 80, 0);
    g.glClearStencil(0);
    // The marks below build on a stencil of 0, so the clear must come before the first of them.
    g.glClear(GL_STENCIL_BUFFER_BIT);
    g.glEnable(GL_STENCIL_TEST);

    detail::material_state white{detail::uncounted};
    colour_material(white, 1, 1, 1, 1);
    // The alpha test of one mark pass must not outlive it: the whole-square mark and the pictures
    // run without one.
    detail::render_state mark_state{detail::uncounted};
    mark_state.disable_bits =
        detail::kCapAlphaTest | detail::kCapBlend | detail::kCapDepthTest | detail::kCapLighting;
    // Marks button id's pixels with reference + 1 and the rest of the square with reference.
    const auto mark = [&](int id, int reference)
    {
        detail::render_state below{detail::uncounted};
        below = mark_state;
        below.mask = detail::kStateAlphaFunc;
        below.enable_bits = detail::kCapAlphaTest;
        // The alpha test must stand in only one of the two masks, so it is taken out of the
        // disabled ones inherited from mark_state.
        below.disable_bits &= ~detail::kCapAlphaTest;
        below.alpha_func = 1; // GL_LESS
        below.alpha_ref = float(4 * id + 2) / 255.0f;
        g.glStencilFunc(GL_ALWAYS, reference, 3);
        g.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        draw_mask(*this, info, &white, &below);
        detail::render_state from{detail::uncounted};
        from = below;
        from.alpha_func = 6; // GL_GEQUAL
        from.alpha_ref = float(std::max(0, 4 * id - 2)) / 255.0f;
        // For id 3 and reference 1, the first pass writes 1 where the mask's alpha is below
        // 14/255, and this one adds 1 where it is at least 10/255. Alpha 12/255 passes both and
        // ends at 2. Lower values keep the 1, and higher ones rise from 0 to 1.
        g.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        draw_mask(*this, info, &white, &from);
    };
    const int h = hot_button;
    // The mask must reach only the stencil and never show, so colour writes are off during the
    // marks.
    g.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (h != 0)
        mark(h, 1);
    else
    {
        // With no hot button the whole square gets 1, so that the normal picture passes the
        // stencil everywhere.
        g.glStencilFunc(GL_ALWAYS, 1, 3);
        g.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        draw_mask(*this, info, &white, &mark_state);
    }
    g.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    detail::material_state material{detail::uncounted};
    colour_material(material, 1, 1, 1, alpha);
    detail::render_state state{detail::uncounted};
    picture_state(state);
    state.disable_bits |= detail::kCapAlphaTest;
    g.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const auto picture = [&](glEffect::texture &t, int reference)
    {
        // Each pixel takes only the picture whose reference matches. The pictures are translucent,
        // so the normal one beneath a hover one would otherwise shine through and make the button
        // denser.
        g.glStencilFunc(GL_EQUAL, reference, 3);
        draw_with(quad, &t, info, &material, &state);
    };
    picture(normal_image, 1);
    if (extra)
        picture(extra_image, 1);
    // look is 0 exactly when no button is hot, so whenever a button was marked with 2 this fills
    // the hole the normal picture left.
    if (look != 0 && h != 0)
    {
        picture(look == 1 ? hover_image : pressed_image, 2);
        if (extra)
            picture(look == 1 ? extra_hover_image : extra_pressed_image, 2);
    }
    // Paints one button over the finished picture to show a lasting mode. The mark is made with
    // reference 2, so the button itself ends at 3, apart from the values the earlier pictures
    // used.
    const auto latched = [&](int id, glEffect::texture &t)
    {
        g.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        mark(id, 2);
        g.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        g.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        picture(t, 3);
    };
    // Button 14 looks pressed while alternate mode is off and normal while it is on.
    latched(14, alternate_mode ? normal_image : pressed_image);
    if (extra)
        latched(15, k2 ? extra_pressed_image : extra_image);

    // Switched off again so that whatever is drawn after this panel is not cut by its marks.
    g.glDisable(GL_STENCIL_TEST);
    g.glPopMatrix();
    info.context->applied_material = 0;
    info.context->applied_state = 0;
}

// --- wheel slider ---

void wheel_slider_panel::attach(glview_impl &v, detail::view_resources &)
{
    view = &v;
    set = owner;
    set_picture(texture, 114);
}

// The knob can be grabbed only at its resting place: in a panel whose top is 0, rows 73 to 86, and
// 5 pixels in from either side. Part 3 is the knob; anything else is 0.
int wheel_slider_panel::part_at(int x, int y) const
{
    return inside(hit_rect, x, y) && x >= hit_rect.x1 + 5 && x < hit_rect.x2 - 5 && y >= hit_rect.y1 + 73 &&
                   y < hit_rect.y1 + 87
               ? 3
               : 0;
}

void wheel_slider_panel::update_look(int x, int y)
{
    // While dragging, the hot part is frozen, so the knob stays lit when the pointer leaves it.
    const int hot = dragging ? hot_part : part_at(x, y);
    const int cx = (hit_rect.x1 + hit_rect.x2) / 2, cy = (hit_rect.y1 + hit_rect.y2) / 2;
    const float a = detail::panel_fade(std::hypot(double(x - cx), double(y - cy)), dragging);
    float k = 0;
    // The offset from the middle, divided by 52 and held between -1 and 1, positive downwards. In
    // a panel from 0 to 160, y = 106 gives 26 / 52 = 0.5. Without a drag it stays 0, which is how
    // the knob springs back.
    if (dragging && pressed_part == 3)
        k = float(std::clamp((y - (hit_rect.y1 + hit_rect.y2) * 0.5) / 52, -1.0, 1.0));
    if (a == alpha && hot == hot_part && k == knob)
        return;
    alpha = a;
    hot_part = hot;
    knob = k;
    if (set != nullptr)
        set->redraw_requested = true;
}

platform::LRESULT wheel_slider_panel::on_message(unsigned message, platform::WPARAM, platform::LPARAM lparam,
                                                 bool &handled)
{
    const int x = low_x(lparam), y = high_y(lparam);
    switch (message)
    {
    case platform::WM_SETCURSOR:
    {
        int cx = 0, cy = 0;
        if (cursor_in_client(view, cx, cy) && inside(hit_rect, cx, cy))
        {
            set_arrow_cursor();
            handled = true;
        }
        break;
    }
    case platform::WM_MOUSEMOVE:
        update_look(x, y);
        break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
        if (!inside(hit_rect, x, y))
            break;
        // A second press during a drag is swallowed without restarting it. A press beside the knob
        // is handled too, but it begins no drag and sets no repeat.
        if (!dragging && part_at(x, y) == 3)
        {
            pressed_part = 3;
            set_repeat_bit(view);
            dragging = true;
            capture(view);
        }
        else if (!dragging)
            pressed_part = 0;
        handled = true;
        break;
    case platform::WM_LBUTTONUP:
        if (dragging)
        {
            dragging = false;
            release_capture();
            // Cleared before update_look, which then returns the knob to the middle and asks for
            // the redraw.
            pressed_part = 0;
            clear_repeat_bit(view);
            update_look(x, y);
        }
        if (inside(hit_rect, x, y))
            handled = true;
        break;
    default:
        break;
    }
    return 0;
}

void wheel_slider_panel::on_tick(uint32_t animation_mask)
{
    // The repeat bit is shared with the navigation panel, so the drag has to be checked as well.
    // The camera is checked on every tick, since the active pane can change during a drag.
    if ((animation_mask & kMaskPanelRepeat) == 0 || !dragging || pressed_part != 3 ||
        !has_active_camera(view))
        return;
    const double k = knob;
    if (k == 0)
        return;
    detail::camera_state &s = view->panes[view->active_pane].cam();
    // Squaring gives fine control near the middle but loses the sign, so the direction goes
    // separately. A knob of -0.5 moves by 1.25 in direction 1, and a full pull down by 5 in
    // direction 2.
    s.camera().move_forward(s, k < 0 ? 1 : 2, k * k * 5);
}

void wheel_slider_panel::draw(detail::panel_draw_info &info)
{
    detail::material_state material{detail::uncounted};
    colour_material(material, 1, 1, 1, alpha);
    detail::render_state state{detail::uncounted};
    picture_state(state);
    // Built anew at every draw, since the place and the texels of the knob depend on its current
    // state.
    static_primitive_buffer_vtd strips;
    // Cuts a piece 32 texels wide and c high from the 256-texel picture, starting at column a and
    // row b from the top, and puts its upper edge at y0. For (0, 80, 80, 80), v runs from 0.375 to
    // 0.6875 and y from 0 to 80.
    const auto strip = [&strips](int a, int b, int c, int y0)
    {
        // All pieces share one buffer, so the indices of each must start at its own first vertex
        // and not at 0.
        const uint32_t first = strips.vertex_count();
        detail::vertex_td *v = strips.add_vertices(4);
        const double u0 = a / 256.0, u1 = (a + 32) / 256.0;
        const double v0 = (256 - (b + c)) / 256.0, v1 = (256 - b) / 256.0;
        v[0] = {{0, double(y0 - c), 0}, {u0, v0}};
        v[1] = {{32, double(y0 - c), 0}, {u1, v0}};
        v[2] = {{32, double(y0), 0}, {u1, v1}};
        v[3] = {{0, double(y0), 0}, {u0, v1}};
        detail::group_builder group = strips.begin_group(detail::mode_quads, 0);
        detail::append_sequential_indices(group, first, 4);
    };
    strip(0, 0, 80, 160);
    strip(0, 80, 80, 80);
    // Drawn last, so the knob lies over the track; the lit version stands 32 texels to the right.
    // At rest it spans 64 to 96 about the centre at 80, and a knob of 0.5 moves it down by 26. At
    // full travel it still lies inside the 160 units.
    strip(hot_part == 3 || pressed_part == 3 ? 32 : 0, 160, 32, 96 - int(std::trunc(52 * knob)));
    draw_with(strips, &texture, info, &material, &state);
    // Kept for the mouse messages that follow; part_at and the knob's travel are both measured
    // from this rectangle.
    hit_rect = info.panel_window_rect;
    info.context->applied_material = 0;
    info.context->applied_state = 0;
}
} // namespace ORVA
