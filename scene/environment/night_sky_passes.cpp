// The two draw passes of the night sky, which the scene pass runs around the sky dome.
#include "night_sky.h"
#include "sky_geometry.h"
#include "weather_effect.h"

#include "camera_math.h"
#include "gl_api.h"
#include "scene_constants.h"
#include "shapes/label_impl.h"
#include "state_codes.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;
using detail::kRadToDeg;
using detail::kSunRadius;
// The Sun's glow square: 16 times the Sun's radius.
constexpr double kGlowHalfSize = 1.1136e9;
// Bits of the view's option flags. Stars and labels are tested in both passes: the first draws the
// bright stars and figure names, the second the faint stars and the names of the Sun and Moon.
constexpr uint32_t kOptionStars = 0x2;
constexpr uint32_t kOptionGrid = 0x4;
constexpr uint32_t kOptionSun = 0x8;
constexpr uint32_t kOptionFigures = 0x40000;
constexpr uint32_t kOptionLabels = 0x80000;
// Blend factor codes of the render state.
constexpr uint8_t kBlendOne = 1;
using detail::kBlendSrcAlpha;
constexpr uint8_t kBlendDstAlpha = 6;
constexpr uint8_t kBlendSrcAlphaSaturate = 8;
constexpr uint8_t kDepthLessEqual = 3;
using detail::kShadeSmooth;
constexpr int32_t kModulate = 1;
constexpr int32_t kLabelFontType = 2;

using detail::length;

// The common base of the blended sky states: unlit, and without depth writes, so that translucent
// items do not hide each other. A caller that sets a further field also adds that field's bit to
// mask.
intrusive_ptr<detail::render_state> blended_state(uint8_t src, uint8_t dst)
{
    intrusive_ptr<detail::render_state> s(new detail::render_state);
    s->mask = detail::kStateBlendFunc | detail::kStateDepthMask;
    s->blend_src = src;
    s->blend_dst = dst;
    s->depth_mask = 0;
    s->enable_bits = detail::kCapBlend;
    s->disable_bits = detail::kCapLighting;
    return s;
}

// A single colour without lighting terms, which suits the states that switch lighting off.
intrusive_ptr<detail::material_state> colour_material(float r, float g, float b, float a)
{
    intrusive_ptr<detail::material_state> m(new detail::material_state);
    m->mask = detail::kMaterialColor;
    const float c[4] = {r, g, b, a};
    std::copy(c, c + 4, m->color);
    return m;
}

// The pane camera with the sky's near and far planes: from the eye's distance to the earth's
// centre to beyond the stars.
void sky_camera(detail::draw_context &ctx, detail::camera_state &cam)
{
    // The planes are changed on a copy, so the pane's own camera keeps its values.
    detail::copy_camera_record(cam, *ctx.camera);
    const double r = length(cam.eye);
    // Both planes grow with the eye's distance: an eye 2e7 m from the centre gets 2e7 and
    // 1.5728e10. They are set before camera_setup, which has to see the new values.
    cam.near_distance = r;
    cam.far_distance = r + detail::kStarAltitude;
    detail::camera_setup(cam);
    // A lasting change to the context: what is drawn afterwards in the pass is placed relative to
    // this origin.
    ctx.origin = cam.target;
}

// The rotation (axis, degrees) that turns the unit z axis onto the direction w.
void turn_z_to(const vector_3<double> &w, vector_3<double> &axis, double &degrees)
{
    // The cross product of z and w. Its length and w.z grow alike with the length of w, so w need
    // not be a unit vector: (1, 0, 1) and (5, 0, 5) both give 45 degrees about +y.
    axis = {-w.y, w.x, 0};
    degrees = std::atan2(std::sqrt(axis.x * axis.x + axis.y * axis.y), w.z) * kRadToDeg;
}

void set_square(detail::vertex_tc4d *v, const point_3<double> corners[4], const float colour[4])
{
    // Texture corners in the order of the corners passed in, which have to go round the square for
    // the four vertices to form one quad. v needs room for four.
    static constexpr double kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        v[i].position[0] = corners[i].x, v[i].position[1] = corners[i].y, v[i].position[2] = corners[i].z;
        v[i].texcoord[0] = kTex[i][0], v[i].texcoord[1] = kTex[i][1];
        std::copy(colour, colour + 4, v[i].color);
    }
}
} // namespace

void night_sky::make_star_sprites(const detail::camera_state &cam,
                                  static_primitive_buffer_vtc4d &sprites) const
{
    // The stars are turned here by hand, not by a rotating primitive, because the frustum test and
    // the turn towards the eye need their places in the scene. theta_s is in degrees, hence the
    // division.
    const double a = theta_s / kRadToDeg, ca = std::cos(a), sa = std::sin(a);
    // Room in bytes for four vertices per star, an upper bound since stars outside the frustum add
    // none.
    sprites.vertex_store.reserve(bright_stars.size() * 4 * sizeof(detail::vertex_tc4d));
    const point_3<double> &e = cam.eye;
    for (const bright_star &s : bright_stars)
    {
        const point_3<double> p{ca * s.x - sa * s.y, sa * s.x + ca * s.y, s.z};
        if (cam.frustum.outside(p, 0))
            continue;
        // Half the square's edge: from 0.5 Sun radii (3.48e7 m) at brightness 0 to 1.5 (1.044e8 m)
        // at brightness 1, so the faintest bright star still has a size.
        const double size = (s.brightness + 0.5) * kSunRadius;
        vector_3<double> axis;
        double degrees;
        // From the star to the eye: the square is laid out in the plane z = 0, and its +z side is
        // turned to face the eye.
        turn_z_to(vector_3<double>{e.x - p.x, e.y - p.y, e.z - p.z}, axis, degrees);
        // turn_z_to gives degrees, while the matrix takes radians.
        const detail::matrix3 B = detail::matrix3::rotation(axis, degrees / kRadToDeg);
        point_3<double> corners[4];
        static constexpr double kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            // The corners run counter-clockwise seen from +z, and so from the eye once they are
            // turned.
            const vector_3<double> d =
                B.apply(vector_3<double>{kCorner[i][0] * size, kCorner[i][1] * size, 0});
            corners[i] = {p.x + d.x, p.y + d.y, p.z + d.z};
        }
        const float colour[4] = {s.colour[0] / 255.0f, s.colour[1] / 255.0f, s.colour[2] / 255.0f,
                                 s.colour[3] / 255.0f};
        set_square(sprites.add_vertices(4), corners, colour);
    }
    // One group covers all the squares and is made last, when the vertex count is final. Its
    // indices start at 0, so the buffer is expected to come in empty.
    detail::group_builder quads = sprites.begin_group(detail::mode_quads, 0);
    detail::append_sequential_indices(quads, 0, sprites.vertex_count());
}

void night_sky::draw_stars(const detail::sky_pass &pass)
{
    detail::draw_context &ctx = *pass.context;
    // Checked before sky_camera, which dereferences the camera.
    if (ctx.resources == nullptr || ctx.camera == nullptr)
        return;
    detail::view_resources &res = *ctx.resources;
    const uint32_t options = res.options.flags;
    detail::camera_state cam;
    sky_camera(ctx, cam);

    // Shared by the grid, the figure lines and the names. It adds light to what is already there
    // and ignores depth, so neither the order among them nor their distance hides anything.
    intrusive_ptr<detail::render_state> line_state = blended_state(kBlendSrcAlpha, kBlendOne);
    line_state->enable_bits |= detail::kCapLineSmooth;
    line_state->disable_bits |= detail::kCapDepthTest;
    const intrusive_ptr<detail::material_state> label_material =
        colour_material(1.0f, 0.7529412f, 0.0f, 0.5019608f);
    // The retained primitives borrow this pass's state and give it back at the end, whether or not
    // an option draws them.
    grid.state = line_state;
    constellation_lines.state = line_state;

    static_compound_primitive compound;
    if (options & kOptionGrid)
        compound.children.emplace_back(&grid);

    if ((options & kOptionStars) && !bright_stars.empty())
    {
        // Rebuilt for each pass, because both the choice of stars and the facing of the squares
        // depend on the camera.
        static_primitive_buffer_vtc4d sprites;
        make_star_sprites(cam, sprites);
        sprites.texture = star_texture.get(res);
        sprites.texture_environment = kModulate;
        intrusive_ptr<detail::render_state> star_state = blended_state(kBlendSrcAlpha, kBlendOne);
        star_state->mask |= detail::kStatePointSize;
        star_state->point_size = 1.5f;
        star_state->disable_bits |= detail::kCapDepthTest;
        sprites.state = star_state;
        // Drawn directly and kept out of the compound: the squares already include the sidereal
        // turn, and the rotation below would apply it a second time.
        sprites.draw(ctx);
        sprites.clear();
    }

    if (options & kOptionFigures)
        compound.children.emplace_back(&constellation_lines);
    if (options & kOptionLabels)
    {
        glfont_impl *font = detail::label_font(res, kLabelFontType, false, false);
        for (auto &label : figure_labels)
        {
            label.font = font;
            label.material = label_material;
            label.state = line_state;
            compound.children.emplace_back(&label);
        }
    }

    // The same turn about z as in make_star_sprites, so that the figure lines meet their stars. It
    // relies on update_positions having set theta_s for this view time.
    static_rotate_primitive turn;
    turn.child = &compound;
    turn.axis = {0, 0, 1};
    turn.angle = theta_s;
    turn.draw(ctx);

    // The links to the local compound and to the members are cut before the locals go out of
    // scope.
    turn.release_children();
    compound.children.clear();
    grid.state = nullptr;
    constellation_lines.state = nullptr;
    for (auto &label : figure_labels)
    {
        label.font = nullptr;
        label.material = nullptr;
        label.state = nullptr;
    }
    // The states and materials made here end with the call, so the context's record of what was
    // applied last is reset.
    ctx.applied_state = 0;
    ctx.applied_material = 0;
}

// Draws the faint stars first, then the Sun, then the Moon. Each is a compound prepared
// beforehand, and the retained buffers borrow states, materials and textures that are taken back
// at the end.
void night_sky::draw_sun_and_moon(const detail::sky_pass &pass)
{
    detail::draw_context &ctx = *pass.context;
    if (ctx.resources == nullptr || ctx.camera == nullptr)
        return;
    detail::view_resources &res = *ctx.resources;
    const uint32_t options = res.options.flags;
    detail::camera_state cam;
    sky_camera(ctx, cam);
    const point_3<double> &e = cam.eye;

    // States.
    intrusive_ptr<detail::render_state> faint_state = blended_state(kBlendSrcAlphaSaturate, kBlendDstAlpha);
    faint_state->mask |= detail::kStateDepthFunc | detail::kStatePointSize;
    faint_state->depth_func = kDepthLessEqual;
    faint_state->point_size = 1.5f;
    faint_state->enable_bits |= detail::kCapDepthTest | detail::kCapPointSmooth | detail::kCapLineSmooth;
    // A copy, since the point size differs. It keeps the faint stars' blending, so the body names
    // also fade where the sky is bright.
    intrusive_ptr<detail::render_state> label_state(new detail::render_state(*faint_state));
    label_state->point_size = 1.1f;
    // Adds light like the bright stars but tests depth, so anything nearer that has written depth
    // hides the Sun.
    intrusive_ptr<detail::render_state> glow_state = blended_state(kBlendSrcAlpha, kBlendOne);
    glow_state->mask |= detail::kStateDepthFunc | detail::kStateShadeModel;
    glow_state->depth_func = kDepthLessEqual;
    glow_state->shade_model = kShadeSmooth;
    glow_state->enable_bits |= detail::kCapDepthTest;
    intrusive_ptr<detail::render_state> moon_state(new detail::render_state);
    moon_state->mask = detail::kStateBlendFunc | detail::kStateShadeModel | detail::kStateDepthMask;
    moon_state->blend_src = kBlendSrcAlpha;
    moon_state->blend_dst = kBlendOne;
    moon_state->shade_model = kShadeSmooth;
    moon_state->depth_mask = 1;
    // Unlike the Sun, the Moon needs lighting for its phase. With the depth test off OpenGL writes
    // no depth either, even with depth_mask at 1.
    moon_state->enable_bits = detail::kCapBlend | detail::kCapLighting;
    moon_state->disable_bits = detail::kCapDepthTest;
    const intrusive_ptr<detail::material_state> label_material =
        colour_material(0.2509804f, 1.0f, 0.0f, 0.5019608f);
    // Null without the labels option; that alone decides below whether the body names are drawn.
    glfont_impl *font =
        (options & kOptionLabels) ? detail::label_font(res, kLabelFontType, false, false) : nullptr;

    // Compound 1: the faint stars.
    static_compound_primitive faint;
    // The star's colour is scaled by the smaller of its alpha and 1 minus the alpha already on
    // screen, and the background by that screen alpha. Where the dome left alpha 1 the stars add
    // nothing; at 0.2 an opaque star counts 0.8 and the background 0.2.
    faint_stars.state = faint_state;
    if (options & kOptionStars)
        faint.children.emplace_back(&faint_stars);

    // The haze near the ground dims the bodies.
    const double h = length(e) - kGlobeRadius;
    double a = 1, g = 0.8;
    if (h <= 6500)
    {
        // 1 up to a height of 5000 m, falling to 0 at 6500 m, so nothing jumps at the limit. At
        // 5750 m with a haze of 0.6, t is 0.5, a is 0.7 and the glow's alpha g is 0.56. Without a
        // weather object there is no haze.
        const double t = std::min(std::max(1 - (h - 5000) / 1500, 0.0), 1.0);
        const double haze = pass.weather != nullptr ? pass.weather->current[6] : 0;
        a = 1 - t * haze;
        g = std::max(0.0, 0.8 * a);
    }
    const float fa = static_cast<float>(a);

    // Compound 2: the Sun's glow, its sphere and its label, about the Sun's centre.
    static_primitive_buffer_vtc4d glow;
    {
        // A flat square through the Sun's centre, in the plane z = 0, running counter-clockwise
        // seen from +z.
        const point_3<double> corners[4] = {{kGlowHalfSize, -kGlowHalfSize, 0},
                                            {kGlowHalfSize, kGlowHalfSize, 0},
                                            {-kGlowHalfSize, kGlowHalfSize, 0},
                                            {-kGlowHalfSize, -kGlowHalfSize, 0}};
        const float colour[4] = {1.0f, 1.0f, 0.75f, static_cast<float>(g)};
        set_square(glow.add_vertices(4), corners, colour);
        detail::group_builder quads = glow.begin_group(detail::mode_quads, 0);
        detail::append_sequential_indices(quads, 0, 4);
    }
    glow.texture = star_texture.get(res);
    glow.texture_environment = kModulate;
    glow.state = glow_state;
    sun_sphere.material = colour_material(1, 1, 1, fa);
    // Shared with the glow. As it writes no depth, the glow square drawn first cannot hide the
    // half of the sphere that lies behind it.
    sun_sphere.state = glow_state;
    static_compound_primitive sun;
    sun.children.emplace_back(&glow);
    sun.children.emplace_back(&sun_sphere);

    // Compound 3: the Moon and its label.
    moon_sphere.texture = moon_texture.get(res);
    moon_sphere.texture_environment = kModulate;
    moon_sphere.state = moon_state;
    {
        intrusive_ptr<detail::material_state> m(new detail::material_state);
        m->mask = detail::kMaterialAmbientFront | detail::kMaterialAmbientBack |
                  detail::kMaterialDiffuseFront | detail::kMaterialDiffuseBack |
                  detail::kMaterialSpecularFront | detail::kMaterialSpecularBack;
        // Ambient 0 leaves the night side black, and black adds nothing under this blending, so
        // the sky shows through unchanged there. The haze enters through alpha alone.
        const float ambient[4] = {0, 0, 0, fa}, diffuse[4] = {1, 1, 1, fa},
                    specular[4] = {0.6f, 0.6f, 0.6f, fa};
        std::copy(ambient, ambient + 4, m->ambient_front);
        std::copy(ambient, ambient + 4, m->ambient_back);
        std::copy(diffuse, diffuse + 4, m->diffuse_front);
        std::copy(diffuse, diffuse + 4, m->diffuse_back);
        std::copy(specular, specular + 4, m->specular_front);
        std::copy(specular, specular + 4, m->specular_back);
        moon_sphere.material = m;
    }
    static_compound_primitive moon;
    moon.children.emplace_back(&moon_sphere);

    // The bodies' vertices are relative to their centres, which the translations place.
    glow.origin = sun_sphere.origin = moon_sphere.origin = ctx.origin;
    for (auto &label : body_labels)
    {
        // An anchor equal to the origin puts the name at the body's centre; the translation then
        // moves both together.
        label.anchor = ctx.origin;
        label.font = font;
        label.material = label_material;
        label.state = label_state;
    }
    if (font != nullptr)
    {
        sun.children.emplace_back(&body_labels[0]);
        moon.children.emplace_back(&body_labels[1]);
    }
    // Makes the first primitive of this pass apply its own state and material, whatever was drawn
    // before.
    ctx.applied_state = 0;
    ctx.applied_material = 0;

    static_rotate_primitive turn;
    // The faint stars are stored in celestial coordinates and need the sidereal turn. The Sun and
    // Moon do not, as their positions already contain it.
    turn.child = &faint;
    turn.axis = {0, 0, 1};
    turn.angle = theta_s;
    turn.draw(ctx);
    turn.release_children();

    static_translate_primitive place;
    static_rotate_primitive face;
    // The rotation sits inside the translation, so a body turns about its own centre before it is
    // moved. The Sun and the Moon use this pair in turn; only the child and the values change.
    place.child = &face;
    if (options & kOptionSun)
    {
        // Turn -z, the glow square's back, towards the Sun: its front faces the eye.
        const vector_3<double> d{sun_position.x - e.x, sun_position.y - e.y, sun_position.z - e.z};
        // The cross product of -z and d, which needs no unit length. For d along +y it gives 90
        // degrees about +x, and that carries -z to +y.
        face.axis = {d.y, -d.x, 0};
        face.angle = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), -d.z) * kRadToDeg;
        face.child = &sun;
        place.position = sun_position;
        place.draw(ctx);
    }

    {
        // A directional light from the Sun as seen from the Moon.
        const vector_3<double> d =
            vector_3<double>{moon_position.x - sun_position.x, moon_position.y - sun_position.y,
                             moon_position.z - sun_position.z}
                .normalized();
        // The fourth value 0 makes the light directional, and the vector points towards the Sun.
        // OpenGL transforms it by the modelview matrix current at the call, so it is set before
        // place.draw adds the Moon's own shift and turn.
        const float position[4] = {static_cast<float>(-d.x), static_cast<float>(-d.y),
                                   static_cast<float>(-d.z), 0};
        static constexpr float kOnes[4] = {1, 1, 1, 1};
        detail::gl_api &api = detail::gl();
        api.glLightfv(GL_LIGHT0, GL_POSITION, position);
        // The ambient part has no effect on the Moon, whose ambient material is 0; the diffuse
        // part draws the lit side.
        api.glLightfv(GL_LIGHT0, GL_AMBIENT, kOnes);
        api.glLightfv(GL_LIGHT0, GL_DIFFUSE, kOnes);
        api.glEnable(GL_LIGHT0);
    }
    {
        // The Moon keeps one face to the earth: its +x axis, the texture's centre, turned to the
        // earth's centre.
        const vector_3<double> u =
            vector_3<double>{-moon_position.x, -moon_position.y, -moon_position.z}.normalized();
        // The cross product of +x and u. A Moon on the -y axis has u = (0, 1, 0), which gives 90
        // degrees about +z and carries +x to +y.
        face.axis = {0, -u.z, u.y};
        face.angle = std::atan2(std::sqrt(u.z * u.z + u.y * u.y), u.x) * kRadToDeg;
        // Replaces the Sun as the child. The Moon is drawn whatever the options say; only its name
        // depends on one.
        face.child = &moon;
        place.position = moon_position;
        place.draw(ctx);
    }

    // The primitives let go of each other before the local ones are destroyed, in whatever order
    // that happens.
    place.release_children();
    face.release_children();
    faint.children.clear();
    sun.children.clear();
    moon.children.clear();
    // The retained buffers outlive this pass, so they give back the states, materials and Moon
    // texture lent for it; the next pass sets them anew.
    faint_stars.state = nullptr;
    sun_sphere.material = nullptr;
    sun_sphere.state = nullptr;
    moon_sphere.texture = nullptr;
    moon_sphere.material = nullptr;
    moon_sphere.state = nullptr;
    glow.clear();
    for (auto &label : body_labels)
    {
        label.font = nullptr;
        label.material = nullptr;
        label.state = nullptr;
    }
    // Reset again, as the states and materials applied by the draws above end with this call.
    ctx.applied_state = 0;
    ctx.applied_material = 0;
}
} // namespace ORVA
