/*
 * Keeps the current weather as 22 numbers, moves it towards a chosen preset on animation ticks,
 * and draws rain and snow from two particle buffers. Initialisation has to come first: it sets the
 * link to the view, fills the shared preset table and builds the particles. After that, set_preset
 * starts a blend, animation_tick advances it, and draw reads the resulting amounts together with
 * the flag word. The last number of the current weather is non-zero while a blend runs, and the
 * request bit in the view's mask keeps the timer alive. Preset table and layer offsets are
 * process-wide, so all weather effects share them.
 */
#include "weather_effect.h"

#include "sky_geometry.h"

#include "camera_math.h"
#include "glview_impl.h"
#include "scene_constants.h"
#include "state_codes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/resource_mgr.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view_geometry.h>

#include <platform/crt_rand.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace detail
{
resource_mgr &scene_resources() noexcept;

namespace
{
constexpr intptr_t kAnimationTimerId = -256;
constexpr int kParticleCount = 2000;
// Each draw of a kind lowers its own pair, so the fall continues from one frame to the next.
double g_layer_offsets[4] = {-50, -100, -50, -100};

struct preset_row
{
    uint32_t text_id;
    double values[22];
};

// colour1, colour2, level1, params 7-17, level2, rain, snow, spare.
constexpr preset_row kPresetRows[6] = {
    {93, {0.43137258, 0.52156866, 0.65098041, 0.25882354, 0.47058827, 0.84313732, 0, 0.1, 0.2, 0.1, 0.1,
          0,          0,          0,          0,          0,          0,          0, 1,   0,   0,   0}},
    {94, {0.43137258, 0.52156866, 0.65098041, 0.25882354, 0.47058827, 0.84313732, 0, 0.3, 0.2, 0.1, 0.1,
          0.1,        0.1,        0.1,        0.1,        0.1,        0.1,        0, 1,   0,   0,   0}},
    {95,
     {0.5, 0.5, 0.5, 0.7, 0.7, 0.7, 0.9, 1, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.8, 0, 0, 0}},
    {96,
     {0.3, 0.3, 0.3, 0.5, 0.5, 0.5, 1, 1.5, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 0, 0, 0}},
    {97, {0.2, 0.2, 0.2, 0.3, 0.3, 0.3, 1, 2, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 1, 0, 0}},
    {98, {0.2, 0.2, 0.2, 0.3, 0.3, 0.3, 1, 2, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 0, 1, 0}},
};

// The compare order of set_preset: colour2, colour1, level1, the cloud factor, level2, rain, snow,
// then values 8-17.
constexpr int kCompareOrder[] = {3, 4, 5, 0, 1, 2, 6, 7, 18, 19, 20, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// The view's own request word, timer and window.
class glview_link final : public weather_view_link
{
public:
    // Keeps only a reference, so the view must outlive the link.
    explicit glview_link(glview_impl &view) : m_view(view) {}
    // Hands out the mask itself, not a copy: the weather sets and clears its bit directly beside
    // those of other animations.
    uint32_t &request_word() override { return m_view.animation_mask; }
    void start_animation_timer() override
    {
        if (platform::window_host *h = m_view.host(); h != nullptr && m_view.window != nullptr)
            h->set_timer(m_view.window, kAnimationTimerId, 1);
    }
    void stop_animation_timer() override
    {
        if (platform::window_host *h = m_view.host(); h != nullptr && m_view.window != nullptr)
            h->kill_timer(m_view.window, kAnimationTimerId);
    }
    void invalidate() override { m_view.invalidate(); }

private:
    glview_impl &m_view;
};
} // namespace

double (&weather_layer_offsets())[4]
{
    return g_layer_offsets;
}

// The callers pass an out that is neither a nor b. Value 21 is left alone, so they set the blend
// marker themselves.
double *blend_weather_presets(double *out, const double *a, const double *b, double t)
{
    for (int i = 0; i < 6; ++i)
        out[i] = clamp01(clamp01((1 - t) * a[i]) + clamp01(t * b[i]));
    // At t = 0.25, a level2 going from 1 to 0.8 becomes 0.75 * 1 + 0.25 * 0.8 = 0.95.
    for (int i : {6, 18, 19, 20})
        out[i] = (1 - t) * a[i] + t * b[i];
    // These do not fade: they take the target's values as soon as a blend starts, even at t = 0.
    for (int i = 7; i <= 17; ++i)
        out[i] = b[i];
    return out;
}

void draw_weather_guarded(glweather_effect_impl &weather, draw_context &context, uintptr_t value) noexcept
{
    try
    {
        weather.draw(context, value);
    }
    catch (...)
    {
        // An exception skips the same reset at the end of draw_kind, so it is repeated here;
        // otherwise later drawing could rely on ids that no longer match the GL state.
        context.applied_material = 0;
        context.applied_state = 0;
    }
}
} // namespace detail

weather::~weather() = default;

glweather_effect_impl::glweather_effect_impl() = default;

glweather_effect_impl::~glweather_effect_impl()
{
    snow_buffer.clear();
    rain_buffer.clear();
}

int glweather_effect_impl::get_preset_count()
{
    return 6;
}

const wchar_t *glweather_effect_impl::get_preset_name(int i)
{
    // The table has six entries: an index outside it reads nothing.
    if (i < 0 || i >= 6)
        return L"";
    // The pointer refers to the string in the shared table, so a later initialize, which assigns
    // the names again, can invalidate it.
    return presets()[i].name.GetString();
}

void glweather_effect_impl::request_animation()
{
    if (m_link == nullptr)
        return;
    uint32_t &word = m_link->request_word();
    // Read before the bit is set, because word refers to the live mask. From 0 the mask becomes
    // 0x80 and the timer starts; from 0x04 it becomes 0x84 and the timer is left as it is.
    const uint32_t before = word;
    word |= kRequestBit;
    if (before == 0)
        m_link->start_animation_timer();
}

void glweather_effect_impl::release_animation()
{
    if (m_link == nullptr)
        return;
    uint32_t &word = m_link->request_word();
    const uint32_t before = word;
    word &= ~kRequestBit;
    // The timer stops only if this was the last request: 0x80 drops to 0 and stops it, while 0x84
    // drops to 0x04 and leaves it to the other animation.
    if (before == kRequestBit)
        m_link->stop_animation_timer();
}

void glweather_effect_impl::set_preset(int i)
{
    if (i < 0 || i >= 6)
        return;
    const double *target = presets()[i].values;
    // Value 21 is left out because in current it holds the blend step. Exact comparison works
    // after a finished blend, since blending at t = 1 gives the target's values unchanged.
    if (std::all_of(std::begin(detail::kCompareOrder), std::end(detail::kCompareOrder),
                    [&](int k) { return current[k] == target[k]; }))
        return;
    // The start is whatever is in force now, including a half-finished blend, so colours and
    // levels do not jump when the preset changes midway.
    std::copy(current, current + 22, from);
    std::copy(target, target + 22, to);
    t = 0;
    request_animation();
    detail::blend_weather_presets(current, from, to, 0);
    // Marks the blend as running; animation_tick does nothing while this is 0.
    current[preset::kSpare] = kBlendStep;
}

int glweather_effect_impl::get_flags()
{
    return flags;
}

void glweather_effect_impl::set_flags(int word)
{
    flags = word;
    if ((word & weather_flag_animate) && (word & (weather_flag_rain | weather_flag_snow)))
        request_animation();
    else if (current[preset::kSpare] == 0)
        release_animation();
    if (m_link != nullptr)
        m_link->invalidate();
}

bool glweather_effect_impl::animation_tick()
{
    if (m_link == nullptr || (m_link->request_word() & kRequestBit) == 0 || current[preset::kSpare] == 0)
        return false;
    // The blend advances per tick, not by elapsed time, and takes about a hundred ticks.
    t += kBlendStep;
    if (t > 1)
    {
        release_animation();
        // Uses exactly 1 instead of the overshot t, so the linear values land on the target and
        // not beyond it.
        detail::blend_weather_presets(current, from, to, 1);
        t = 0;
        current[preset::kSpare] = 0;
        // Falling rain or snow needs further redraws after the blend, so the request just released
        // is made again if the weather has some and the flags ask for it.
        if ((current[preset::kRain] > 0 || current[preset::kSnow] > 0) && (flags & weather_flag_animate) &&
            (flags & (weather_flag_rain | weather_flag_snow)))
            request_animation();
    }
    else
    {
        detail::blend_weather_presets(current, from, to, t);
        current[preset::kSpare] = kBlendStep;
    }
    m_link->invalidate();
    return true;
}

void glweather_effect_impl::initialize(detail::view_resources &, glview_impl &view)
{
    // The effect owns this link; the other overload stores only a plain pointer to it.
    m_view_link = std::make_unique<detail::glview_link>(view);
    initialize(m_view_link.get());
}

void glweather_effect_impl::initialize(detail::weather_view_link *link)
{
    m_link = link;
    flags = 0;
    preset(&table)[6] = presets();
    for (int i = 0; i < 6; ++i)
    {
        table[i].name = detail::scene_resources().getString(detail::kPresetRows[i].text_id);
        std::copy(std::begin(detail::kPresetRows[i].values), std::end(detail::kPresetRows[i].values),
                  table[i].values);
    }
    // Starts with the first preset in force. Its value 21 is 0, so no blend is running.
    std::copy(table[0].values, table[0].values + 22, current);

    using platform::crt_rand;
    // Cleared first so that a repeated initialisation does not add a second set of particles.
    rain_buffer.clear();
    detail::vertex_c4d *v = rain_buffer.add_vertices(2 * detail::kParticleCount);
    for (int k = 0; k < detail::kParticleCount; ++k, v += 2)
    {
        // Particles fill a box with x and y from -10 to 9 and heights from 0 to 99, in whole
        // metres.
        const double h = crt_rand() % 100;
        const double y = crt_rand() % 20 - 10;
        const double x = crt_rand() % 20 - 10;
        v[0] = {{x, y, h}, {1, 1, 1, 0.6f}};
        // Streaks are 0.5 to 1.4 m long; a remainder of 7 gives 0.7 + 0.5 = 1.2. Each takes two
        // consecutive vertices, lower end first, an order the line indices and the alpha rule in
        // draw_kind depend on.
        const double len = (crt_rand() % 10) / 10.0 + 0.5;
        v[1] = {{x, y, h + len}, {1, 1, 1, 0.1f}};
    }
    detail::group_builder lines = rain_buffer.begin_group(detail::kModeLines, 0);
    detail::append_sequential_indices(lines, 0, 2 * detail::kParticleCount);

    snow_buffer.clear();
    v = snow_buffer.add_vertices(detail::kParticleCount);
    for (int k = 0; k < detail::kParticleCount; ++k)
    {
        const double h = crt_rand() % 100;
        const double y = crt_rand() % 20 - 10;
        const double x = crt_rand() % 20 - 10;
        v[k] = {{x, y, h}, {1, 1, 1, 0.6f}};
    }
    detail::group_builder points = snow_buffer.begin_group(detail::kModePoints, 0);
    detail::append_sequential_indices(points, 0, detail::kParticleCount);
}

void glweather_effect_impl::draw(detail::draw_context &context, uintptr_t)
{
    if (context.camera == nullptr)
        return;
    double(&layers)[4] = detail::weather_layer_offsets();
    bool stop = false;
    // Both the preset's amount and the flag are needed. Rain drops 1 m per draw and snow 0.2 m, so
    // the speed follows the number of draws, not time.
    if (current[preset::kRain] > 0 && (flags & weather_flag_rain))
        draw_kind(context, rain_buffer, current[preset::kRain], true, layers, -1.0, stop);
    if (!stop && current[preset::kSnow] > 0 && (flags & weather_flag_snow))
        draw_kind(context, snow_buffer, current[preset::kSnow], false, layers + 2, -0.2, stop);
}

void glweather_effect_impl::draw_kind(detail::draw_context &context, static_primitive_buffer_vc4d &buffer,
                                      double amount, bool rain, double *layers, double layer_step, bool &stop)
{
    detail::camera_state copy;
    // Works on a copy so that the near distance changed below does not alter the pane's own
    // camera.
    detail::copy_camera_record(copy, *context.camera);
    const double distance = copy.frame_pose.radius;
    const double altitude = distance - earth_radius;
    // Written as a negation so that a NaN altitude returns as well. The layers do not move on this
    // path.
    if (!(altitude < kTopAltitude))
        return;
    point_2<double> tangents[2];
    // Only the count matters. An eye inside the globe has no tangent to it, and stop then makes
    // draw skip the snow too.
    if (detail::circle_tangent_points(0, 0, earth_radius, point_2<double>{-distance, 0}, tangents) == 0)
    {
        stop = true;
        return;
    }
    if (altitude > 1000)
        copy.near_distance = 10;
    detail::camera_setup(copy);

    // Fades linearly with height: at 3500 m an amount of 1 gives k = 0.5, hence alphas of 0.3 and
    // 0.05. Below the earth radius the factor stays at 1.
    const double k = std::min(std::max(1 - altitude / kTopAltitude, 0.0), 1.0) * amount;
    detail::vertex_c4d *v = buffer.vertices();
    const uint32_t n = buffer.vertex_count();
    // Even vertices are the lower ends of the rain streaks and odd ones the faint upper ends. Snow
    // has one vertex per flake, so every second flake is fainter.
    for (uint32_t i = 0; i < n; ++i)
        v[i].color[3] = static_cast<float>((i % 2 == 0 ? 0.6 : 0.1) * k);

    vector_3<double> unit;
    bl2g(copy.frame_pose.position, unit);
    const double er = earth_radius + altitude;
    const point_3<double> E{unit.x * er, unit.y * er, unit.z * er};
    const vector_3<double> d =
        vector_3<double>{copy.target.x - copy.eye.x, copy.target.y - copy.eye.y, copy.target.z - copy.eye.z}
            .normalized();
    const vector_3<double> up = vector_3<double>{copy.eye.x, copy.eye.y, copy.eye.z}.normalized();

    static_rotate_primitive rotate;
    rotate.child = &buffer;
    // The cross product of the z axis and the local vertical, which turns the box's z axis upright
    // at the eye. Over the equator at up = (1, 0, 0) this is (0, 1, 0) with an angle of 90
    // degrees.
    rotate.axis = {-up.y, up.x, 0};
    rotate.angle = std::atan2(std::sqrt(up.x * up.x + up.y * up.y), up.z) * detail::kRadToDeg;
    static_translate_primitive translate;
    translate.child = &rotate;

    intrusive_ptr<detail::render_state> state(new detail::render_state);
    state->mask = detail::kStateBlendFunc;
    state->blend_src = detail::kBlendSrcAlpha;
    state->blend_dst = detail::kBlendOneMinusSrcAlpha;
    if (rain)
    {
        state->mask |= detail::kStateShadeModel;
        state->shade_model = 1;
        state->enable_bits =
            detail::kCapBlend | detail::kCapLighting | detail::kCapLineSmooth | detail::kCapColorMaterial;
    }
    else
    {
        state->mask |= detail::kStatePointSize;
        state->point_size = 2;
        state->enable_bits =
            detail::kCapBlend | detail::kCapLighting | detail::kCapPointSmooth | detail::kCapColorMaterial;
    }
    buffer.state = state;

    for (int layer = 0; layer < 2; ++layer)
    {
        buffer.origin = {copy.target.x, copy.target.y, copy.target.z + layers[layer]};
        // Each layer is drawn 10 m and 20 m from the eye along the view direction, giving four
        // draws per kind.
        for (double ahead : {10.0, 20.0})
        {
            translate.position = {E.x + ahead * d.x, E.y + ahead * d.y, E.z + ahead * d.z};
            translate.draw(context);
        }
    }
    // The buffer is a member and outlives this call, so the state and the links to the local
    // wrappers are undone here.
    buffer.state = nullptr;
    translate.release_children();
    rotate.release_children();

    for (int layer = 0; layer < 2; ++layer)
    {
        layers[layer] += layer_step;
        // An offset of -115 still stays; the next rain step reaches -116 and returns the layer to
        // 10.
        if (layers[layer] < -115)
            layers[layer] = 10;
    }
    // This draw used its own render state, so the cached ids are cleared to keep later primitives
    // from taking theirs as still applied.
    context.applied_material = 0;
    context.applied_state = 0;
}
} // namespace ORVA
