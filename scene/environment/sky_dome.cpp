// The sky dome pass of the night sky.
#include "camera_math.h"
#include "night_sky.h"
#include "scene_constants.h"
#include "sky_geometry.h"
#include "state_codes.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
using detail::kPi;
constexpr double R = 6370000.0;
// The atmosphere's 100 km in earth radii.
constexpr double H = 0.015698587127158554;
constexpr uint32_t kOptionSky = 0x10;
constexpr uint32_t kOptionSunLit = 0x20;
using detail::kBlendOneMinusSrcAlpha;
using detail::kBlendSrcAlpha;
using detail::kModeQuadStrip;

struct rgb
{
    double r, g, b;
};
constexpr rgb kSunset{1.0, 0.6, 0.2};
constexpr rgb kHaze{0.6, 0.6, 0.6};
constexpr rgb kSkyWhite{1, 1, 1};
constexpr rgb kDefaultHorizon{0.43137258, 0.52156866, 0.65098041};
constexpr rgb kDefaultZenith{0.25882354, 0.47058827, 0.84313732};

rgb mix(const rgb &a, const rgb &b, double t) // (1 - t) a + t b
{
    return {(1 - t) * a.r + t * b.r, (1 - t) * a.g + t * b.g, (1 - t) * a.b + t * b.b};
}

using detail::clamp01;

// Into (-pi, pi].
double reduce_pi(double a)
{
    detail::wrap_angle(a);
    return a;
}

using detail::length;
} // namespace

void night_sky::draw_horizon(const detail::sky_pass &pass)
{
    detail::draw_context &ctx = *pass.context;
    if (ctx.resources == nullptr || ctx.camera == nullptr || (ctx.resources->options.flags & kOptionSky) == 0)
        return;
    const bool sun_lit = (ctx.resources->options.flags & kOptionSunLit) != 0;

    // Geometry: the horizon seen from just above the eye.
    detail::camera_state cam;
    detail::copy_camera_record(cam, *ctx.camera);
    const double D = std::max(6370005.0, cam.frame_pose.radius);
    point_2<double> tangents[2];
    const point_2<double> x0{-D - 100, 0};
    detail::circle_tangent_points(0, 0, R, x0, tangents);
    const double A = std::atan2(tangents[0].x, tangents[0].y);
    const double c = std::hypot(x0.x - tangents[0].x, x0.y - tangents[0].y);
    cam.near_distance = std::min(100000.0, c / 5);
    cam.far_distance = 1.2 * c;
    detail::camera_setup(cam);
    ctx.origin = cam.target;

    const float k = 2.0f * std::tan(static_cast<float>(cam.frame_pose.fov * kPi / 180) / 2.0f) /
                    static_cast<float>(std::max(1, cam.viewport[3] - cam.viewport[1]));
    const double h = std::max(5.0, D - R);
    const double m = 100000.0 / (h * static_cast<double>(k));
    const int64_t mt = m < 1e9 ? static_cast<int64_t>(m) : int64_t{1000000000};
    const int rb = static_cast<int>(std::min<int64_t>(6, mt / 5 + 1));
    const point_3<double> &e = cam.eye;
    const double hn = std::max(3.11e-07, length(e) / R - 1);
    const bool near_ground = hn < H;
    const int N = hn >= 0.25 ? 180 : ((std::max(0, static_cast<int>(hn * 4 * 150)) + 30) & ~1);
    const int Rt = near_ground ? rb + 12 : rb;
    const double th = near_ground ? H * std::max(0.001, std::pow(hn / H, 0.33)) : H;
    const double axis_len = std::hypot(e.x, e.y);
    const detail::matrix3 M =
        detail::matrix3::rotation(vector_3<double>{-e.y, e.x, 0}, std::atan2(axis_len, e.z));

    for (int i = 0; i <= N; ++i)
    {
        const double phi = 2 * kPi * i / N;
        horizon_ring[i] = {R * std::cos(A) * std::cos(phi), R * std::cos(A) * std::sin(phi),
                           std::fabs(R * std::sin(A))};
    }
    horizon_count = N + 1;
    dome_rings = Rt;
    point_3<double> apex;
    {
        const point_3<double> &a = horizon_ring[0], &b = horizon_ring[N / 2];
        const vector_3<double> u = vector_3<double>{a.x + b.x, a.y + b.y, a.z + b.z}.normalized();
        const double r = length(a) * (1 + 2 * th);
        apex = {u.x * r, u.y * r, u.z * r};
    }

    // Frame colours.
    const double *w = pass.weather != nullptr ? pass.weather->current : nullptr;
    const rgb weather1 = w ? rgb{w[0], w[1], w[2]} : kDefaultHorizon;
    const rgb weather2 = w ? rgb{w[3], w[4], w[5]} : kDefaultZenith;
    const double haze = w ? w[6] : 0;
    rgb C1 = kDefaultHorizon;
    if (h <= 13000)
        C1 = mix(kDefaultHorizon, weather1, clamp01(1 - (h - 10000) / 3000));
    rgb C2 = kDefaultZenith, S = kSunset;
    double t2 = 0;
    if (h <= 6500)
    {
        t2 = clamp01(1 - (h - 5000) / 1500);
        C2 = mix(kDefaultZenith, weather2, t2);
        const double z = t2 * haze;
        S = mix(kSunset, kHaze, z);
    }
    const double g = near_ground ? 0.95 * (1 - hn / H) : 0;
    point_3<double> sigma{0, 0, 1};
    double alpha_s = 0, en = 0;
    if (sun_lit)
    {
        const detail::matrix3 Mi =
            detail::matrix3::rotation(vector_3<double>{e.y, -e.x, 0}, std::atan2(axis_len, e.z));
        sigma = Mi.apply(sun_position);
        alpha_s = std::atan2(sigma.y, sigma.x);
        const double dip = kPi / 2 - std::fabs(A);
        const double el = reduce_pi(std::atan2(sigma.z, std::hypot(sigma.x, sigma.y)) + dip);
        en = el >= 0 ? el / (dip + kPi / 2) : el / std::fabs(A);
        std::fill(sunlight, sunlight + 3, 0.0f);
        std::fill(ambient, ambient + 3, 0.0f);
    }
    else
    {
        std::fill(sunlight, sunlight + 3, 1.0f);
        std::fill(ambient, ambient + 3, 0.1f);
    }
    sunlight[3] = ambient[3] = 1;
    zenith_color[0] = static_cast<float>(C2.r), zenith_color[1] = static_cast<float>(C2.g),
    zenith_color[2] = static_cast<float>(C2.b);
    horizon_color[0] = static_cast<float>(C1.r), horizon_color[1] = static_cast<float>(C1.g),
    horizon_color[2] = static_cast<float>(C1.b);

    // The mesh.
    static_primitive_buffer_vc4d mesh;
    detail::vertex_c4d *v = mesh.add_vertices(static_cast<uint32_t>((Rt + 1) * (N + 1)));
    const vector_3<double> minus_sigma{-sigma.x, -sigma.y, -sigma.z};
    double brightest = 0;
    for (int i = 0; i <= Rt; ++i)
    {
        const double u = std::min(1.0, static_cast<double>(i) / rb);
        const double s = std::sqrt(u);
        const double scale = (1 - 0.05 * th) + 1.05 * th * u;
        for (int j = 0; j <= N; ++j, ++v)
        {
            const point_3<double> &q = horizon_ring[j];
            point_3<double> p;
            if (i <= rb)
                p = {q.x * scale, q.y * scale, q.z * scale};
            else
            {
                const double f = static_cast<double>(i - rb) / (Rt - rb + 1);
                p = {(f * apex.x + (1 - f) * q.x) * scale, (f * apex.y + (1 - f) * q.y) * scale,
                     (f * apex.z + (1 - f) * q.z) * scale};
            }
            if (i == Rt)
                p.x = p.y = 0;
            const point_3<double> pos = M.apply(p);
            v->position[0] = pos.x, v->position[1] = pos.y, v->position[2] = pos.z;

            if (i == Rt && j > 0)
            {
                std::copy(v[-j].color, v[-j].color + 4, v->color);
                continue;
            }
            rgb V = C1, W = kSkyWhite;
            double G = 1;
            if (sun_lit)
            {
                const double delta = reduce_pi(alpha_s - std::atan2(q.y, q.x));
                const double a1 = clamp01(std::fabs(delta) / (kPi / 2));
                const double beta = detail::angle_between(vector_3<double>{q.x, q.y, q.z}, minus_sigma);
                double glow = 0.5 * (1 - std::fabs(delta) / (2 * kPi)) + 0.5 * std::max(0.0, beta - kPi / 2);
                const double kappa = clamp01((en >= 0 ? en : -en) / 0.1);
                const rgb X = mix(S, C1, kappa);
                const rgb Y = mix(S, kSkyWhite, kappa);
                if (en >= 0)
                    glow += clamp01((en / 0.2) * (1 - clamp01(hn / H)));
                else
                    glow *= 1 - kappa;
                G = clamp01(2 * glow);
                V = mix(X, C1, a1);
                W = mix(Y, kSkyWhite, a1);
            }
            const double rho = (1 - g) * (1 - 0.8 * s) + g;
            const double L = clamp01(1.4 * G * rho);
            const rgb col = mix(V, C2, s);
            v->color[0] = static_cast<float>(col.r * L);
            v->color[1] = static_cast<float>(col.g * L);
            v->color[2] = static_cast<float>(col.b * L);
            v->color[3] = static_cast<float>(clamp01(t2 * haze + L));
            if (sun_lit && L > brightest)
            {
                brightest = L;
                const rgb sun = mix(W, kSkyWhite, s);
                sunlight[0] = static_cast<float>(sun.r * L), sunlight[1] = static_cast<float>(sun.g * L),
                sunlight[2] = static_cast<float>(sun.b * L);
                for (int n = 0; n < 3; ++n)
                    ambient[n] = sunlight[n] * 0.1f;
            }
        }
    }
    for (int r = 0; r < Rt; ++r)
    {
        detail::group_builder strip = mesh.begin_group(kModeQuadStrip, 0);
        for (int j = 0; j <= N; ++j)
        {
            const uint32_t pair[2] = {static_cast<uint32_t>((N + 1) * r + j),
                                      static_cast<uint32_t>((N + 1) * (r + 1) + j)};
            detail::append_indices(strip, pair, 2);
        }
    }

    intrusive_ptr<detail::render_state> state(new detail::render_state);
    state->mask = detail::kStateBlendFunc | detail::kStateShadeModel | detail::kStateDepthMask;
    state->blend_src = kBlendSrcAlpha;
    state->blend_dst = kBlendOneMinusSrcAlpha;
    state->shade_model = 1;
    state->depth_mask = 0;
    state->enable_bits = detail::kCapBlend;
    state->disable_bits = detail::kCapDepthTest | detail::kCapLighting;
    mesh.state = state;
    ctx.applied_state = 0;
    ctx.applied_material = 0;
    mesh.draw(ctx);
    mesh.state = nullptr;
    mesh.clear();
}
} // namespace ORVA
