// The draw context and its caches of the GL state.
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include "gl_api.h"

#include <platform/window_host.h>

#include <cstring>

namespace ORVA::detail
{
namespace
{
// Floats compare exactly, and a NaN never equals the cache.
bool same_floats(float a, float b)
{
    return a == b;
}

bool same_floats(const float *a, const float *b, int count)
{
    // One differing element is enough to resend the whole group, as the GL calls take it as a
    // unit.
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

void copy4(float *to, const float *from)
{
    std::memcpy(to, from, 4 * sizeof(float));
}

const float *pick(uint32_t mask, uint32_t bit, const float *requested, const float *fallback)
{
    return (mask & bit) != 0 ? requested : fallback;
}
} // namespace

draw_context::draw_context(view_resources *resources_, const point_3<double> &origin_, bool offscreen_)
    : resources(resources_), origin(origin_), offscreen(offscreen_ ? 1 : 0)
{
    // All bits are set because the cache describes each material value GL holds, not just a
    // selection.
    current_material.mask = 0xFFFFFFFFu;
    std::memset(light_position, 0, sizeof light_position);
    std::memset(light_ambient, 0, sizeof light_ambient);
    std::memset(light_diffuse, 0, sizeof light_diffuse);
    std::memset(sky_vector_a, 0, sizeof sky_vector_a);
    std::memset(sky_vector_b, 0, sizeof sky_vector_b);

    gl_api &api = gl();
    material_state &m = current_material;
    // The cache starts from what GL really holds, so later calls can send differences alone. This
    // needs a current GL context when the object is built.
    api.glGetFloatv(GL_CURRENT_COLOR, m.color);
    api.glGetMaterialfv(GL_FRONT, GL_AMBIENT, m.ambient_front);
    api.glGetMaterialfv(GL_BACK, GL_AMBIENT, m.ambient_back);
    api.glGetMaterialfv(GL_FRONT, GL_DIFFUSE, m.diffuse_front);
    api.glGetMaterialfv(GL_BACK, GL_DIFFUSE, m.diffuse_back);
    api.glGetMaterialfv(GL_FRONT, GL_SPECULAR, m.specular_front);
    api.glGetMaterialfv(GL_BACK, GL_SPECULAR, m.specular_back);
    api.glGetMaterialfv(GL_FRONT, GL_EMISSION, m.emission_front);
    api.glGetMaterialfv(GL_BACK, GL_EMISSION, m.emission_back);
    // Shininess is a single float, unlike the four-component values above, so its address is
    // passed.
    api.glGetMaterialfv(GL_FRONT, GL_SHININESS, &m.shininess_front);
    api.glGetMaterialfv(GL_BACK, GL_SHININESS, &m.shininess_back);
    current_state.capture();
}

void draw_context::send_capabilities(uint32_t enable_bits)
{
    gl_api &api = gl();
    render_state &cache = current_state;
    for (int bit = 0; bit < 16; ++bit)
    {
        // The bit number is also the index into kCapabilityEnums, so the order of that table and
        // the bit constants must match.
        const uint32_t b = 1u << bit;
        const bool on = (enable_bits & b) != 0;
        // Skips capabilities already in the wanted state. After the loop the low 16 enable bits of
        // the cache equal the requested ones.
        if (on == ((cache.enable_bits & b) != 0))
            continue;
        if (on)
        {
            api.glEnable(kCapabilityEnums[bit]);
            // Both masks are updated together so that a capability is not left marked as enabled
            // and disabled at once.
            cache.enable_bits |= b;
            cache.disable_bits &= ~b;
            continue;
        }
        api.glDisable(kCapabilityEnums[bit]);
        cache.enable_bits &= ~b;
        cache.disable_bits |= b;
        if (b == kCapColorMaterial)
        {
            // While colour tracking was on, GL's material followed the colour; the cached
            // ambient and diffuse values are what the material is to be again.
            const material_state &m = current_material;
            const struct
            {
                GLenum pname;
                const float *front;
                const float *back;
            } pairs[] = {{GL_AMBIENT, m.ambient_front, m.ambient_back}, {GL_DIFFUSE, m.diffuse_front, m.diffuse_back}};
            for (const auto &p : pairs)
            {
                // Equal sides need one GL call instead of two.
                if (same_floats(p.front, p.back, 4))
                {
                    api.glMaterialfv(GL_FRONT_AND_BACK, p.pname, p.front);
                }
                else
                {
                    api.glMaterialfv(GL_FRONT, p.pname, p.front);
                    api.glMaterialfv(GL_BACK, p.pname, p.back);
                }
            }
        }
    }
}

void draw_context::count_pixel_draw()
{
    // In the desktop with 100,000 placemarks on two processors a frame took 35 s without these
    // flushes, 16 s with one every 64 draws and 13.5 s with one every 16.
    constexpr uint32_t kPixelDrawsPerFlush = 16;
    // Counting before comparing makes the sixteenth draw flush, after which the count starts over.
    if (++pixel_draws < kPixelDrawsPerFlush)
        return;
    pixel_draws = 0;
    gl().glFlush();
}

// Works in two stages: first effective is filled from the request and the defaults, then only
// values that differ from current_state are sent to GL. Capabilities go first, because they decide
// which parameters matter.
uint32_t draw_context::set_render_state(const render_state &requested, render_state &effective)
{
    const render_state &def = resources->default_state;
    const render_state &req = requested;
    render_state &e = effective;

    // Merge: capabilities the record names either way are its own, the rest follow the defaults.
    const uint32_t keep = ~(req.enable_bits | req.disable_bits) & 0xFFFF;
    // If the request enables 001 and disables 010 while the defaults enable 110, only the default
    // 100 is kept and the result is 101.
    e.enable_bits = (def.enable_bits & keep) | req.enable_bits;
    e.disable_bits = (def.disable_bits & keep) | req.disable_bits;
    e.mask = req.mask | def.mask;
    // The choice between request and default uses the request's own mask, not the merged one just
    // stored.
    const uint32_t m = req.mask;
    // Function and reference value share one mask bit because GL sets them in one call; blend,
    // stipple and offset pairs are handled alike.
    const render_state &alpha = (m & kStateAlphaFunc) ? req : def;
    e.alpha_func = alpha.alpha_func;
    e.alpha_ref = alpha.alpha_ref;
    const render_state &blend = (m & kStateBlendFunc) ? req : def;
    e.blend_src = blend.blend_src;
    e.blend_dst = blend.blend_dst;
    e.cull_face = ((m & kStateCullFace) ? req : def).cull_face;
    e.depth_func = ((m & kStateDepthFunc) ? req : def).depth_func;
    const render_state &stipple = (m & kStateLineStipple) ? req : def;
    e.line_stipple_factor = stipple.line_stipple_factor;
    e.line_stipple_pattern = stipple.line_stipple_pattern;
    // Widths and point sizes are given for 96 dpi. At 144 dpi the scale is 1.5 and a width of 2
    // becomes 3. The cache holds scaled values, so a new dpi causes a resend.
    const float scale = static_cast<float>(dpi) / 96.0f;
    e.line_width = ((m & kStateLineWidth) ? req : def).line_width * scale;
    e.polygon_mode_front = ((m & kStatePolygonModeFront) ? req : def).polygon_mode_front;
    e.polygon_mode_back = ((m & kStatePolygonModeBack) ? req : def).polygon_mode_back;
    e.point_size = ((m & kStatePointSize) ? req : def).point_size * scale;
    e.front_face = ((m & kStateFrontFace) ? req : def).front_face;
    e.shade_model = ((m & kStateShadeModel) ? req : def).shade_model;
    if (m & kStateFog)
    {
        e.fog_mode = req.fog_mode;
        // Mode 0 uses start and end, the other modes use density. The values the chosen mode does
        // not use come from the defaults, so stray numbers in the request have no effect.
        const bool linear = req.fog_mode == 0;
        e.fog_start = linear ? req.fog_start : def.fog_start;
        e.fog_end = linear ? req.fog_end : def.fog_end;
        e.fog_density = linear ? def.fog_density : req.fog_density;
    }
    else
    {
        e.fog_mode = def.fog_mode;
        e.fog_start = def.fog_start;
        e.fog_end = def.fog_end;
        e.fog_density = def.fog_density;
    }
    copy4(e.fog_color, ((m & kStateFogColor) ? req : def).fog_color);
    e.depth_mask = ((m & kStateDepthMask) ? req : def).depth_mask;
    e.polygon_stipple = ((m & kStatePolygonStipple) ? req : def).polygon_stipple;
    const render_state &offset = (m & kStatePolygonOffset) ? req : def;
    e.polygon_offset_factor = offset.polygon_offset_factor;
    e.polygon_offset_units = offset.polygon_offset_units;

    render_state &c = current_state;
    // Must precede the parameter checks, which look at the capabilities as they are after this
    // call.
    if (e.enable_bits != c.enable_bits)
        send_capabilities(e.enable_bits);

    // Parameters of a capability that is off are neither sent nor cached: the cache keeps what
    // GL still holds.
    gl_api &api = gl();
    const uint32_t on = c.enable_bits;
    // A function changed while the alpha test is off stays different from the cache, so it is sent
    // by the first call that finds the test on.
    if ((on & kCapAlphaTest) && (e.alpha_func != c.alpha_func || !same_floats(e.alpha_ref, c.alpha_ref)))
    {
        // The mask keeps the table index between 0 and 7. The cache stores the unreduced value,
        // since that is what the next comparison uses.
        api.glAlphaFunc(kComparisonEnums[e.alpha_func & 7], e.alpha_ref);
        c.alpha_func = e.alpha_func;
        c.alpha_ref = e.alpha_ref;
    }
    if ((on & kCapBlend) && (e.blend_src != c.blend_src || e.blend_dst != c.blend_dst))
    {
        // Source factors index by remainder from 0 to 8 and destination factors by mask from 0 to
        // 7, matching the different sets GL accepts for each.
        api.glBlendFunc(kBlendSourceEnums[e.blend_src % 9], kBlendDestinationEnums[e.blend_dst & 7]);
        c.blend_src = e.blend_src;
        c.blend_dst = e.blend_dst;
    }
    if ((on & kCapCullFace) && e.cull_face != c.cull_face)
    {
        api.glCullFace(kCullFaceEnums[e.cull_face & 1]);
        c.cull_face = e.cull_face;
    }
    if ((on & kCapDepthTest) && e.depth_func != c.depth_func)
    {
        api.glDepthFunc(kComparisonEnums[e.depth_func & 7]);
        c.depth_func = e.depth_func;
    }
    if ((on & kCapLineStipple) &&
        (e.line_stipple_factor != c.line_stipple_factor || e.line_stipple_pattern != c.line_stipple_pattern))
    {
        api.glLineStipple(e.line_stipple_factor, e.line_stipple_pattern);
        c.line_stipple_factor = e.line_stipple_factor;
        c.line_stipple_pattern = e.line_stipple_pattern;
    }
    // Line width has no capability that switches it off, so it is compared on each call; the same
    // goes for polygon mode, point size, front face and shade model.
    if (!same_floats(e.line_width, c.line_width))
    {
        api.glLineWidth(e.line_width);
        c.line_width = e.line_width;
    }
    // When both sides want the same mode one call covers them, even if only one side had changed.
    if (e.polygon_mode_front == e.polygon_mode_back)
    {
        if (e.polygon_mode_front != c.polygon_mode_front || e.polygon_mode_back != c.polygon_mode_back)
        {
            api.glPolygonMode(GL_FRONT_AND_BACK, kPolygonModeEnums[e.polygon_mode_front % 3]);
            c.polygon_mode_front = c.polygon_mode_back = e.polygon_mode_front;
        }
    }
    else
    {
        // With different modes each side is checked by itself, so an unchanged side costs no call.
        if (e.polygon_mode_front != c.polygon_mode_front)
        {
            api.glPolygonMode(GL_FRONT, kPolygonModeEnums[e.polygon_mode_front % 3]);
            c.polygon_mode_front = e.polygon_mode_front;
        }
        if (e.polygon_mode_back != c.polygon_mode_back)
        {
            api.glPolygonMode(GL_BACK, kPolygonModeEnums[e.polygon_mode_back % 3]);
            c.polygon_mode_back = e.polygon_mode_back;
        }
    }
    if (!same_floats(e.point_size, c.point_size))
    {
        api.glPointSize(e.point_size);
        c.point_size = e.point_size;
    }
    if (e.front_face != c.front_face)
    {
        api.glFrontFace(kFrontFaceEnums[e.front_face & 1]);
        c.front_face = e.front_face;
    }
    if (e.shade_model != c.shade_model)
    {
        api.glShadeModel(kShadeModelEnums[e.shade_model & 1]);
        c.shade_model = e.shade_model;
    }
    if (on & kCapFog)
    {
        if (e.fog_mode != c.fog_mode)
        {
            api.glFogi(GL_FOG_MODE, static_cast<GLint>(kFogModeEnums[e.fog_mode % 3]));
            c.fog_mode = e.fog_mode;
        }
        // Only parameters of the active mode are sent. Those of the other mode stay as GL holds
        // them and are compared again once that mode is chosen.
        if (e.fog_mode == 0)
        {
            if (!same_floats(e.fog_start, c.fog_start))
            {
                api.glFogf(GL_FOG_START, e.fog_start);
                c.fog_start = e.fog_start;
            }
            if (!same_floats(e.fog_end, c.fog_end))
            {
                api.glFogf(GL_FOG_END, e.fog_end);
                c.fog_end = e.fog_end;
            }
        }
        else if (!same_floats(e.fog_density, c.fog_density))
        {
            api.glFogf(GL_FOG_DENSITY, e.fog_density);
            c.fog_density = e.fog_density;
        }
        if (!same_floats(e.fog_color, c.fog_color, 4))
        {
            api.glFogfv(GL_FOG_COLOR, e.fog_color);
            copy4(c.fog_color, e.fog_color);
        }
    }
    // Not tied to the depth test, because the depth mask also governs whether glClear writes the
    // depth buffer.
    if (e.depth_mask != c.depth_mask)
    {
        api.glDepthMask(e.depth_mask != 0 ? GL_TRUE : GL_FALSE);
        c.depth_mask = e.depth_mask;
    }
    if ((on & kCapPolygonStipple) && e.polygon_stipple != c.polygon_stipple)
    {
        api.glPolygonStipple(polygon_stipple_pattern(e.polygon_stipple));
        c.polygon_stipple = e.polygon_stipple;
    }
    // Fill, line and point offset share a single pair of values in GL, so one of them being on is
    // reason enough to send it.
    if ((on & (kCapPolygonOffsetFill | kCapPolygonOffsetLine | kCapPolygonOffsetPoint)) &&
        (!same_floats(e.polygon_offset_factor, c.polygon_offset_factor) ||
         !same_floats(e.polygon_offset_units, c.polygon_offset_units)))
    {
        api.glPolygonOffset(e.polygon_offset_factor, e.polygon_offset_units);
        c.polygon_offset_factor = e.polygon_offset_factor;
        c.polygon_offset_units = e.polygon_offset_units;
    }
    // Recorded even if nothing had to be sent, so applied_state names the last record requested.
    applied_state = requested.serial;
    return requested.serial;
}

// Sends a front and back value with as few calls as possible and updates the cache for the sides
// sent. If the cache holds A in front and B behind, and both are to be B, only the front goes out.
void draw_context::update_material_pair(uint32_t pname, const float *front, const float *back, float *cached_front,
                                        float *cached_back, int count)
{
    gl_api &api = gl();
    // A count of 1 means a scalar such as shininess, which goes through glMaterialf; the rest are
    // passed as vectors.
    auto send = [&](GLenum face, const float *values) {
        if (count == 1)
            api.glMaterialf(face, pname, values[0]);
        else
            api.glMaterialfv(face, pname, values);
    };
    auto store = [count](float *to, const float *from) { std::memcpy(to, from, count * sizeof(float)); };
    const bool front_new = !same_floats(front, cached_front, count);
    const bool back_new = !same_floats(back, cached_back, count);
    if (same_floats(front, back, count))
    {
        if (front_new)
        {
            if (!back_new)
            {
                send(GL_FRONT, front);
                store(cached_front, front);
            }
            else
            {
                send(GL_FRONT_AND_BACK, front);
                store(cached_front, front);
                store(cached_back, back);
            }
        }
        else if (back_new)
        {
            send(GL_BACK, back);
            store(cached_back, back);
        }
        return;
    }
    // Different values cannot share a call, so each side is sent only if its own cached value is
    // out of date.
    if (front_new)
    {
        send(GL_FRONT, front);
        store(cached_front, front);
    }
    if (back_new)
    {
        send(GL_BACK, back);
        store(cached_back, back);
    }
}

// Resolves each value to the request or the default, then sends what differs from
// current_material. Unlike the render state, no value depends on a capability being on.
uint32_t draw_context::set_material(const material_state &requested, material_state &effective)
{
    const material_state &def = resources->default_material;
    const uint32_t m = requested.mask;
    material_state &e = effective;
    // The effective material has a definite value in each field, so its mask names all of them
    // whatever the request left out.
    e.mask = 0xFFFFFFFFu;
    copy4(e.color, pick(m, kMaterialColor, requested.color, def.color));
    copy4(e.ambient_front, pick(m, kMaterialAmbientFront, requested.ambient_front, def.ambient_front));
    copy4(e.ambient_back, pick(m, kMaterialAmbientBack, requested.ambient_back, def.ambient_back));
    copy4(e.diffuse_front, pick(m, kMaterialDiffuseFront, requested.diffuse_front, def.diffuse_front));
    copy4(e.diffuse_back, pick(m, kMaterialDiffuseBack, requested.diffuse_back, def.diffuse_back));
    copy4(e.specular_front, pick(m, kMaterialSpecularFront, requested.specular_front, def.specular_front));
    copy4(e.specular_back, pick(m, kMaterialSpecularBack, requested.specular_back, def.specular_back));
    copy4(e.emission_front, pick(m, kMaterialEmissionFront, requested.emission_front, def.emission_front));
    copy4(e.emission_back, pick(m, kMaterialEmissionBack, requested.emission_back, def.emission_back));
    e.shininess_front = (m & kMaterialShininessFront) ? requested.shininess_front : def.shininess_front;
    e.shininess_back = (m & kMaterialShininessBack) ? requested.shininess_back : def.shininess_back;

    material_state &c = current_material;
    // While colour tracking is on, this call also changes GL's tracked material. The cached
    // ambient and diffuse values do not follow it; send_capabilities uses them when tracking is
    // turned off.
    if (!same_floats(e.color, c.color, 4))
    {
        copy4(c.color, e.color);
        gl().glColor4fv(e.color);
    }
    update_material_pair(GL_AMBIENT, e.ambient_front, e.ambient_back, c.ambient_front, c.ambient_back, 4);
    update_material_pair(GL_DIFFUSE, e.diffuse_front, e.diffuse_back, c.diffuse_front, c.diffuse_back, 4);
    update_material_pair(GL_SPECULAR, e.specular_front, e.specular_back, c.specular_front, c.specular_back, 4);
    update_material_pair(GL_EMISSION, e.emission_front, e.emission_back, c.emission_front, c.emission_back, 4);
    // The single floats are passed by address with a count of 1, so the same comparison and cache
    // code serves them.
    update_material_pair(GL_SHININESS, &e.shininess_front, &e.shininess_back, &c.shininess_front, &c.shininess_back,
                         1);
    applied_material = requested.serial;
    return requested.serial;
}

// Writes the four saved fields back into the guarded record, which must still exist. No GL call is
// made here; the restored values take effect when the record is next passed to set_render_state.
void draw_context::restore_color(const depth_override_guard &guard) noexcept
{
    guard.state->mask = guard.mask;
    guard.state->enable_bits = guard.enable_bits;
    guard.state->disable_bits = guard.disable_bits;
    guard.state->depth_func = guard.depth_func;
}

bool time_budget::check() noexcept
{
    // Once expired the answer stays true and the clock is not read again, so a loop that checks
    // repeatedly cannot resume.
    if (expired)
        return true;
    // A limit of 0 means no limit. The comparison is strict: a limit of 50 still passes at 50
    // elapsed milliseconds and expires at 51. GetTickCount advances in steps of several
    // milliseconds, so short limits are coarse.
    if (limit != 0 && limit < platform::GetTickCount() - start)
    {
        expired = 1;
        return true;
    }
    return false;
}
} // namespace ORVA::detail
