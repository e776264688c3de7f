// Text, picture, mark and structural primitives.
#include <orva/scene/primitives.h>

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/view_geometry.h>

#include "apply_records.h"
#include "gl_api.h"
#include "scene_constants.h"
#include "state_codes.h"

#include <platform/text_format.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace ORVA::detail
{
namespace
{
// Below this tilt the view looks towards the horizon.
constexpr double kHorizonTilt = 1.0471975511965976;
// Within this of pi/2 the view looks almost straight down.
constexpr double kDownwardMargin = 0.2617993877991494;
// The tilt of a view straight down; occlusion_probe measures kDownwardMargin from here.
constexpr double kHalfPi = 1.5707963267948966;

// Null until a reader is set, and pictures then use an exaggeration of 1. Atomic, so it can be
// replaced while another thread draws.
std::atomic<pane_exaggeration_reader> g_exaggeration{nullptr};

// Subtracts in doubles so that GL gets small numbers. Around 6.4 million a float moves in steps of
// 0.5, while 6378137.25 less 6378000 leaves 137.25, which a float holds exactly.
point_3<double> relative(const point_3<double> &p, const point_3<double> &origin) noexcept
{
    return point_3<double>{p.x - origin.x, p.y - origin.y, p.z - origin.z};
}

// An exact test: a zero up vector stands for "no direction given", and point_visible then skips
// the facing and frustum tests.
bool is_zero(const vector_3<double> &n) noexcept
{
    return n.x == 0 && n.y == 0 && n.z == 0;
}

bool horizon_view(const draw_context &c) noexcept
{
    // Without a camera the answer is false, so the depth functions chosen from it become kAlways.
    return c.camera != nullptr && c.camera->frame_pose.tilt < kHorizonTilt;
}

// Sets the current colour when it differs from the cached one; the next material is sent again.
void set_current_color(draw_context &c, const float *color)
{
    if (std::memcmp(c.current_material.color, color, sizeof c.current_material.color) != 0)
    {
        std::memcpy(c.current_material.color, color, sizeof c.current_material.color);
        gl().glColor4fv(color);
    }
    // Done even when the colour already matched, because the caller sets a colour that no material
    // record stands for.
    c.applied_material = 0;
}

// Puts a render state changed for one draw back, also when the draw throws.
class depth_override_scope
{
public:
    // Forces the depth test on in the caller's record itself. The object therefore has to live
    // until the draw is over, and the record mustn't be read elsewhere as its normal value in the
    // meantime.
    depth_override_scope(draw_context &c, render_state *state, bool active) noexcept : m_context(c)
    {
        if (!active || state == nullptr)
            return;
        // The old fields are saved before the first change; the destructor puts them back from
        // here.
        m_guard = {state, state->mask, state->enable_bits, state->disable_bits, state->depth_func};
        m_active = true;
        state->mask |= kStateDepthFunc;
        state->enable_bits |= kCapDepthTest;
        // The capability is also taken out of the disable bits, so that the record doesn't ask for
        // the depth test to be both on and off.
        state->disable_bits &= ~kCapDepthTest;
        // Towards the horizon nearer ground may hide the text; in steeper views the text passes
        // over everything.
        state->depth_func = horizon_view(c) ? kLessOrEqual : kAlways;
    }
    depth_override_scope(const depth_override_scope &) = delete;
    depth_override_scope &operator=(const depth_override_scope &) = delete;
    ~depth_override_scope()
    {
        if (!m_active)
            return;
        draw_context::restore_color(m_guard);
        // GL holds the overridden record: the next user of the record sends it again.
        m_context.applied_state = 0;
    }
    // False also when an override was asked for but there is no state record, so a caller that
    // sees true may dereference the state.
    bool active() const noexcept { return m_active; }

private:
    draw_context &m_context;
    draw_context::depth_override_guard m_guard{};
    bool m_active = false;
};

// Pops the model-view matrix a structural primitive pushed, also when its child throws.
struct pushed_matrix
{
    pushed_matrix() { gl().glPushMatrix(); }
    pushed_matrix(const pushed_matrix &) = delete;
    pushed_matrix &operator=(const pushed_matrix &) = delete;
    ~pushed_matrix() { gl().glPopMatrix(); }
};

// The pixel format of a picture's bit count; 0 for none.
GLenum picture_format(uint16_t bits, bool rgb_order) noexcept
{
    switch (bits)
    {
    case 8:
        return GL_LUMINANCE;
    case 16:
        return GL_LUMINANCE_ALPHA;
    case 24:
        // The channel order matters for 24 and 32 bits; the one- and two-channel formats ignore
        // it.
        return rgb_order ? GL_RGB : GL_BGR_EXT;
    case 32:
        return rgb_order ? GL_RGBA : GL_BGRA_EXT;
    default:
        return 0;
    }
}

// Whether the picture's headers and its pixel block at the pixel offset lie in its bytes.
bool picture_fits(const image_buffer &picture) noexcept
{
    const uint64_t size = picture.buffer().size();
    // Has to come before bf() and bi() are read, since a shorter buffer doesn't hold both headers.
    if (size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPFILEHEADER *bf = picture.bf();
    const BITMAPINFOHEADER *bi = picture.bi();
    // A negative height, which bitmaps use for rows stored from the top down, is refused along
    // with zero.
    if (bi->biWidth <= 0 || bi->biHeight <= 0)
        return false;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // words, so 16 bytes.
    const uint64_t row = (static_cast<uint64_t>(bi->biBitCount) * static_cast<uint64_t>(bi->biWidth) + 31) / 32 * 4;
    const uint64_t block = row * static_cast<uint64_t>(bi->biHeight);
    // The offset is tested first, so the subtraction on the right can't wrap below zero.
    return bf->bfOffBits <= size && block <= size - bf->bfOffBits;
}

// The stencil probe: whether the 8 x 8 pixels around the projected point pass the depth test.
bool occlusion_probe(draw_context &c, const point_3<double> &p, bool always_shown)
{
    // The camera is dereferenced without a test, so callers must check it first, as
    // image_primitive_impl::draw does.
    const camera_state &cam = *c.camera;
    gl_api &g = gl();
    // The block drawn below serves only to mark the stencil, so colour writes are off and it never
    // shows on screen.
    g.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    g.glEnable(GL_STENCIL_TEST);
    g.glStencilFunc(GL_ALWAYS, 128, 0xF0);
    // Fragments that fail the depth test keep their stencil value; those that pass get 128, the
    // top bit tested at the end.
    g.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    render_state probe{uncounted};
    probe.mask = kStateDepthFunc | kStateDepthMask;
    probe.enable_bits = kCapDepthTest;
    // Depth writes are off, otherwise the probe itself would hide what is drawn after it.
    probe.depth_mask = 0;
    // In a view almost straight down, or for a picture that is always shown, each fragment passes
    // and the depth buffer has no say.
    probe.depth_func =
        always_shown || std::fabs(cam.frame_pose.tilt - kHalfPi) < kDownwardMargin ? kAlways : kLessOrEqual;
    render_state work{uncounted};
    c.set_render_state(probe, work);
    const point_3<double> r = relative(p, c.origin);
    g.glRasterPos3d(r.x, r.y, r.z);
    // An empty bitmap only moves the raster position. Going back 4 pixels each way puts the
    // projected point in the middle of the 8 x 8 block.
    g.glBitmap(0, 0, 0, 0, -4, -4, nullptr);
    static const unsigned char zeros[64] = {};
    g.glDrawPixels(8, 8, GL_RED, GL_UNSIGNED_BYTE, zeros);
    const point_3<double> w = cam.world_to_window.transform(p);
    unsigned char stencil[64] = {};
    // Converting a non-finite or huge double to int is undefined, so such points skip the read.
    // The array then stays zero and the answer is false.
    if (std::isfinite(w.x) && std::isfinite(w.y) && std::fabs(w.x) < 1e9 && std::fabs(w.y) < 1e9)
    {
        const int x = static_cast<int>(std::trunc(w.x)) - 4;
        // Window rows count from the top and GL rows from the bottom. With window_rect[3] at 600
        // and w.y at 200.3 this gives 600 - 200 - 5 = 395, so rows 395 to 402 are read.
        const int y = cam.window_rect[3] - static_cast<int>(std::trunc(w.y)) - 5;
        g.glReadPixels(x, y, 8, 8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil);
    }
    g.glDisable(GL_STENCIL_TEST);
    g.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // One marked pixel of the 64 is enough, so a partly covered point still counts as visible.
    for (unsigned char s : stencil)
        if (s & 0x80)
            return true;
    return false;
}
} // namespace

// Passing null is allowed and brings back the exaggeration of 1.
void set_pane_exaggeration_reader(pane_exaggeration_reader reader) noexcept
{
    g_exaggeration.store(reader);
}

// Combines three tests: the point faces the camera, lies inside the frustum, and its owner isn't
// hidden in this pane. With no camera or a zero `n` only the owner test remains.
bool point_visible(const draw_context &c, const point_3<double> &p, const vector_3<double> &n, double altitude,
                   const primitive_owner *owner)
{
    if (c.camera != nullptr && !is_zero(n))
    {
        const camera_state &cam = *c.camera;
        // Positive when the line from the eye to the point runs along the point's up direction.
        // With the camera 900 above the point it is -900, which is visible; for a point on the far
        // side of the globe it is positive, which is hidden.
        const double a = (p.x - cam.eye.x) * n.x + (p.y - cam.eye.y) * n.y + (p.z - cam.eye.z) * n.z;
        const double camera_altitude = cam.frame_pose.radius - kGlobeRadius;
        // Below the camera a point faces it when its up direction points away from the eye.
        if (altitude <= camera_altitude ? a >= 0 : a <= 0)
            return false;
        // A negative plane value means outside. The bound of 6 holds whatever count the frustum
        // carries.
        for (int i = 0; i < cam.frustum.count && i < 6; ++i)
            if (cam.frustum.planes[i].value(p) < 0)
                return false;
    }
    return owner == nullptr || !owner->hidden_in(c.pane);
}

// --- structural primitives ---

compound_primitive_impl::~compound_primitive_impl() = default;

// Children draw in list order, so later ones see the GL state left by earlier ones. Null entries
// are allowed and skipped.
void compound_primitive_impl::draw(draw_context &context)
{
    for (const intrusive_ptr<primitive_impl> &child : children)
        if (child)
            child->draw(context);
}

void compound_primitive_impl::intersect(intersection_context &context)
{
    for (const intrusive_ptr<primitive_impl> &child : children)
        if (child)
            child->intersect(context);
}

void compound_primitive_impl::intersect_vertices(vertex_pick_record &record)
{
    for (const intrusive_ptr<primitive_impl> &child : children)
        if (child)
            child->intersect_vertices(record);
}

// The move lives only in the matrix pushed here, so siblings drawn afterwards aren't shifted.
void translate_primitive_impl::draw(draw_context &context)
{
    if (!child)
        return;
    const pushed_matrix push;
    const point_3<double> r = relative(position, context.origin);
    gl().glTranslated(r.x, r.y, r.z);
    child->draw(context);
}

void rotate_primitive_impl::draw(draw_context &context)
{
    if (!child)
        return;
    const pushed_matrix push;
    // GL takes the angle in degrees, and the turn is about the local origin of the matrix in
    // force.
    gl().glRotated(angle, axis.x, axis.y, axis.z);
    child->draw(context);
}

// Clips the child by up to six planes, one for each bit in plane_flags. GL transforms a plane by
// the model-view matrix current at glClipPlane, so the equations are set under the matrix the
// child is drawn with.
void clip_plane_impl::draw(draw_context &context)
{
    if (!child)
        return;
    gl_api &g = gl();
    const point_3<double> &o = context.origin;
    struct enabled_planes
    {
        // Records a plane once it is enabled, so the destructor turns off just those set here,
        // also when the child throws.
        uint32_t bits = 0;
        ~enabled_planes()
        {
            for (unsigned i = 0; i < 6; ++i)
                if (bits & (1u << i))
                    gl().glDisable(GL_CLIP_PLANE0 + i);
        }
    } enabled;
    for (unsigned i = 0; i < 6; ++i)
    {
        if (!(plane_flags & (1u << i)))
            continue;
        const double *q = planes[i];
        // The plane moved into the origin-centred coordinates the scene is drawn in.
        const plane moved(q[0], q[1], q[2], q[3] + q[0] * o.x + q[1] * o.y + q[2] * o.z);
        // Only the distance changes with the origin. For x - 10 and an origin at x = 4 the
        // distance becomes -6: a point at 12 is drawn at 8 and gives 2, the same as 12 - 10.
        const GLdouble equation[4] = {moved.a, moved.b, moved.c, moved.d};
        g.glClipPlane(GL_CLIP_PLANE0 + i, equation);
        g.glEnable(GL_CLIP_PLANE0 + i);
        enabled.bits |= 1u << i;
    }
    child->draw(context);
}

// The planes restrict drawing only; picking goes to the child without regard to them.
void clip_plane_impl::intersect(intersection_context &context)
{
    if (child)
        child->intersect(context);
}

void clip_plane_impl::intersect_vertices(vertex_pick_record &record)
{
    if (child)
        child->intersect_vertices(record);
}

// --- text primitives ---

base_text_primitive_impl::~base_text_primitive_impl()
{
    destroy();
}

// Drops the references early if called before the destructor. Drawing afterwards does nothing,
// because draw_text returns when there is no font.
void base_text_primitive_impl::destroy() noexcept
{
    owner = nullptr;
    state = nullptr;
    material = nullptr;
    halo_font = nullptr;
    font = nullptr;
}

void base_text_primitive_impl::clear() noexcept
{
    anchor = point_3<double>{0, 0, 0};
    pixel_offset = point2i{0, 0};
    // A zero up vector switches off the facing and frustum tests until one is set.
    up = vector_3<double>{0, 0, 0};
    altitude = 0;
    font = nullptr;
    halo_font = nullptr;
    frame_color = color_4<unsigned char>{0, 0, 0, 0};
    material = nullptr;
    state = nullptr;
    owner = nullptr;
    visible = true;
}

// Paints from back to front: frame, halo, then the text itself. The state and material must be
// applied before the first glyph, and the halo has to leave the colour as it found it.
void base_text_primitive_impl::draw_text(draw_context &c, const wchar_t *text, size_t count)
{
    if (!font || text == nullptr || count == 0 || !visible)
        return;
    if (!point_visible(c, anchor, up, altitude, owner.get()))
        return;
    const point_3<double> r = relative(anchor, c.origin);
    rect2i clip_rect{0, 0, 0, 0};
    const rect2i *clip = nullptr;
    // Without a client rectangle the fonts get a null clip.
    if (c.client_rect != nullptr)
    {
        clip_rect = rect2i{c.client_rect->left, c.client_rect->top, c.client_rect->right, c.client_rect->bottom};
        clip = &clip_rect;
    }

    // Changes the shared state record, so it comes before the record is sent below and is undone
    // when this function ends.
    const depth_override_scope depth(c, state.get(), depth_override);
    render_state local_state{uncounted};
    render_state work{uncounted};
    // An active override implies a non-null state, and the changed record is sent directly.
    if (depth.active())
        c.set_render_state(*state, work);
    else
        apply_state(c, state.get(), local_state, work);
    const material_state local_material{uncounted};
    material_state work_material{uncounted};
    apply_material(c, material.get(), local_material, work_material);

    if (frame_color.a != 0)
        font->draw_frame(r, pixel_offset, clip, text, count, frame_color);
    if (halo_font)
    {
        // A copy is needed because set_current_color overwrites the cached colour with the halo's.
        float previous[4];
        std::memcpy(previous, c.current_material.color, sizeof previous);
        set_current_color(c, halo_color);
        halo_font->draw(r, pixel_offset, clip, text, count);
        // Brings back the material's colour, with which the main font draws next.
        set_current_color(c, previous);
    }
    font->draw(r, pixel_offset, clip, text, count);
    c.count_pixel_draw();
}

// Picks by the anchor moved by the record's offset; the pixel offset and the extent of the text
// play no part.
void base_text_primitive_impl::intersect_vertices(vertex_pick_record &record)
{
    if (!visible)
        return;
    pick_point(record, point_3<double>{anchor.x + record.offset.x, anchor.y + record.offset.y,
                                       anchor.z + record.offset.z});
}

void text_primitive_impl::draw(draw_context &context)
{
    draw_text(context, reinterpret_cast<const wchar_t *>(text.data()), length());
}

// Replaces the text; null or zero characters leave it empty. `chars` mustn't point into `text`,
// which is cleared before the copy.
void text_primitive_impl::set_text(const wchar_t *chars, size_t count)
{
    text.clear();
    // The store counts bytes, so the length is scaled: 3 characters take 12 bytes where wchar_t
    // has 4.
    if (chars != nullptr && count != 0)
        text.append(chars, count * sizeof(wchar_t));
}

// --- pictures ---

image_primitive_impl::~image_primitive_impl()
{
    destroy();
}

void image_primitive_impl::destroy() noexcept
{
    owner = nullptr;
    state = nullptr;
    material = nullptr;
    // An empty picture makes a later draw return at its size test.
    picture = image_buffer();
}

// The checks run before any drawing state is set, with the occlusion probe after the bitmap checks
// because it draws and then waits for GL to read pixels back.
void image_primitive_impl::draw(draw_context &c)
{
    if (!visible || picture.buffer().size() < 55)
        return;
    point_3<double> p = position;
    if (scaled_altitude && c.pane != nullptr)
    {
        // Loaded once into a local, so the pointer that is tested is also the one that is called.
        const pane_exaggeration_reader reader = g_exaggeration.load();
        const double exaggeration = reader != nullptr ? reader(c.pane) : 1.0;
        const double radius = altitude * exaggeration + kGlobeRadius;
        // Places the point along `up` from the globe's centre, which needs a unit vector. An
        // altitude of 1000 with exaggeration 2 gives a radius of kGlobeRadius + 2000.
        p = point_3<double>{up.x * radius, up.y * radius, up.z * radius};
    }
    if (!point_visible(c, p, up, altitude, owner.get()))
        return;
    const uint16_t type = picture.bf()->bfType;
    if ((type != kBitmapTypeBGR && type != kBitmapTypeRGB) || !picture_fits(picture))
        return;
    if (c.camera != nullptr && !no_occlusion_test && !occlusion_probe(c, p, always_shown))
        return;
    const BITMAPINFOHEADER *bi = picture.bi();
    const GLenum format = picture_format(bi->biBitCount, type == kBitmapTypeRGB);
    if (format == 0)
        return;

    const material_state local_material{uncounted};
    material_state work_material{uncounted};
    c.set_material(local_material, work_material);
    render_state local{uncounted};
    local.mask = kStateBlendFunc | kStateDepthFunc | kStateDepthMask;
    local.enable_bits = kCapBlend | kCapDepthTest;
    local.blend_src = 4;
    local.blend_dst = 5;
    // The depth test stays on but nothing is written, so a picture's transparent pixels don't hide
    // what follows.
    local.depth_mask = 0;
    // After a probe the whole picture is drawn, since its visibility is already settled. Without
    // one, a view towards the horizon leaves hiding to the depth test, pixel by pixel.
    local.depth_func = no_occlusion_test && horizon_view(c) ? kLessOrEqual : kAlways;
    render_state work{uncounted};
    c.set_render_state(local, work);

    gl_api &g = gl();
    const point_3<double> r = relative(p, c.origin);
    g.glRasterPos3d(r.x, r.y, r.z);
    // FLT_MAX asks for horizontal centring, and offset_y is then not used. A width of 33 gives 16
    // by integer division, and with zoom_x at 2 the picture starts 32 pixels to the left.
    if (offset_x == FLT_MAX)
        g.glBitmap(0, 0, 0, 0, static_cast<GLfloat>(-(bi->biWidth / 2)) * zoom_x, 0, nullptr);
    else
        g.glBitmap(0, 0, 0, 0, offset_x * zoom_x, offset_y * zoom_y, nullptr);
    const bool zoomed = zoom_x != 1 || zoom_y != 1;
    if (zoomed)
        g.glPixelZoom(zoom_x, zoom_y);
    static const GLenum scales[4] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
    // 255 means factor 1 and needs no call; 51 sends 0.2.
    for (int i = 0; i < 4; ++i)
        if (channel_scale[i] != 255)
            g.glPixelTransferf(scales[i], channel_scale[i] / 255.0f);
    g.glDrawPixels(bi->biWidth, bi->biHeight, format, GL_UNSIGNED_BYTE, picture.pixels());
    if (zoomed)
        g.glPixelZoom(1, 1);
    // Pixel zoom and transfer scales are global GL state, so each one changed above goes back to 1
    // before other pixel drawing inherits it.
    for (int i = 0; i < 4; ++i)
        if (channel_scale[i] != 255)
            g.glPixelTransferf(scales[i], 1);
    c.count_pixel_draw();
}

void image_primitive_impl::intersect_vertices(vertex_pick_record &record)
{
    if (!visible)
        return;
    pick_point(record, point_3<double>{position.x + record.offset.x, position.y + record.offset.y,
                                       position.z + record.offset.z});
}

// --- marks ---

mark_image_primitive_impl::~mark_image_primitive_impl()
{
    state = nullptr;
    markers = nullptr;
}

void mark_image_primitive_impl::draw(draw_context &c)
{
    // Marks pass a null owner, so only the facing and frustum tests can hide them.
    if (!markers || !point_visible(c, position, up, altitude, nullptr))
        return;
    render_state local_state{uncounted};
    render_state work{uncounted};
    apply_state(c, state.get(), local_state, work);
    material_state fill{uncounted};
    // Only the colour is marked as set in this local record.
    fill.mask = kMaterialColor;
    std::memcpy(fill.color, fill_color, sizeof fill.color);
    material_state work_material{uncounted};
    c.set_material(fill, work_material);
    const point_3<double> r = relative(position, c.origin);
    // Types outside 0 to 10 name no bitmap.
    const int filled = marker_type >= 0 && marker_type <= 10 ? 2 * marker_type : marker_bitmap_cache::kBitmapCount;
    // Bitmaps come in pairs, filled then outline: type 3 uses 6 and 7. An alpha of 0 skips that
    // half of the mark.
    if (fill_color[3] > 0)
        markers->draw(r, pixel_offset, filled);
    if (outline_color[3] > 0)
    {
        // The outline is drawn second so that it lies over the fill.
        set_current_color(c, outline_color);
        markers->draw(r, pixel_offset, filled + 1);
    }
    // The fill record lives only for this call, so the next material must be sent again even when
    // no outline was drawn.
    c.applied_material = 0;
}

void mark_image_primitive_impl::intersect_vertices(vertex_pick_record &record)
{
    pick_point(record, point_3<double>{position.x + record.offset.x, position.y + record.offset.y,
                                       position.z + record.offset.z});
}

// --- text formatting ---

int vformat_text128(wchar_t (&buffer)[128], const wchar_t *format, va_list arguments)
{
    // Returns -1 for a null format, a formatting error or a result that doesn't fit.
    if (format == nullptr)
        return -1;
    const int n = platform::vformat_text(buffer, 128, format, arguments);
    // The buffer holds 127 characters and the terminator, so a result of 128 or more counts as
    // failure and a successful length is 0 to 127.
    return n < 0 || n >= 128 ? -1 : n;
}

int format_text128(wchar_t (&buffer)[128], const wchar_t *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int n = vformat_text128(buffer, format, arguments);
    // Reached on failure too, since vformat_text128 reports errors by its return value.
    va_end(arguments);
    return n;
}
} // namespace ORVA::detail
