// The cloud layers: generation of the records of a cell and their squares.
#include "cloud_layers.h"
#include "camera_math.h"
#include "night_sky.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <platform/crt_rand.h>

#include <algorithm>
#include <limits>

namespace ORVA
{
namespace
{
// (rand() mod 32767) / 32767: 32767 itself gives 0.
double unit_draw()
{
    // The result is at least 0 and below 1 (at most 32766 / 32767), so a scaled draw does not
    // reach its upper limit.
    return (platform::crt_rand() % 32767) / 32767.0;
}

// The lower corners of the 16 atlas tiles.
constexpr double kTileCorners[16][2] = {
    {0, 0.5},     {0.5, 0.5}, {0.75, 0.5},  {0, 0.25},    {0, 0.75},   {0, 0},      {0.25, 0},    {0.25, 0.25},
    {0.25, 0.5},  {0.25, 0.75}, {0.5, 0},   {0.5, 0.25},  {0.5, 0.75}, {0.75, 0},   {0.75, 0.25}, {0.75, 0.75},
};

// The records of one layer brought to the wanted count. Irregular layers draw four size terms per
// record (an irregular quadrilateral), the others two (a square in latitude and longitude).
template <class Layer>
void generate_records(Layer &layer, detail::cloud_draw_batch &batch, const latlon_range &cell, int64_t n,
                      bool irregular)
{
    const glweather_effect_impl *weather = batch.weather;
    const int index = layer.layer_index;
    // Without a weather effect both the amount and the step are 0, so no record is wanted and the
    // list is emptied below.
    const double amount =
        weather != nullptr && index >= 0 && index < 4 ? weather->current[detail::kWeatherCloudAmounts + index] : 0;
    const double step = weather != nullptr ? weather->current[detail::kWeatherBlendStep] : 0;
    const double progress = weather != nullptr ? weather->t : 0;

    // With n = 50 and an amount of 0.25 the product 12.5 gives 12 records. The cap keeps the
    // conversion to an integer in range.
    const double wanted = static_cast<double>(n) * amount;
    // Truncated; nothing for a negative or undefined product.
    const uint64_t c = wanted > 0 ? static_cast<uint64_t>(std::min(wanted, 9.0e18)) : 0;
    std::vector<cloud_base::cloud_record> &list = layer.records;
    // The list may already hold more than c records during a change, the surplus fading at its
    // end.
    if (list.size() < c)
        list.resize(static_cast<size_t>(c), cloud_base::cloud_record{});

    const double height = cell.north - cell.south;
    const double width = cell.east - cell.west;
    // Starts at the previous call's count, so existing clouds keep their places from frame to
    // frame. If the count fell from 10 to 6 and now rises to 8, records 6 and 7 are generated
    // anew, even if the old ones were still fading.
    for (uint64_t i = layer.generated_count; i < c; ++i)
    {
        const double r1 = unit_draw();
        const double r2 = unit_draw();
        double low = 0, high = 0, s1 = 0, s2 = 0;
        layer.altitude_range(low, high);
        layer.size_range(s1, s2);
        const double r3 = unit_draw();
        cloud_base::cloud_record &r = list[static_cast<size_t>(i)];
        r.altitude = low + r3 * (high - low);
        const double lat = cell.south + r2 * height;
        const double lon = cell.west + r1 * width;
        r.centre = latlon{lat, lon};
        // Half sizes as shares of the cell: 5 degrees with factors 0.05 and 0.05 give 0.25 to 0.5
        // degrees. Corners of a cloud centred near the cell's edge may lie outside the cell; they
        // are not clipped.
        const double a = height * (s1 + unit_draw() * s2);
        const double b = width * (s1 + unit_draw() * s2);
        if (!irregular)
        {
            // Corners run south-west, north-west, north-east, south-east, matching the order of
            // the texture corners from cloud_tile_uv. Changing one order alone would turn or
            // mirror the picture.
            r.corners[0] = latlon{lat - b, lon - a};
            r.corners[1] = latlon{lat + b, lon - a};
            r.corners[2] = latlon{lat + b, lon + a};
            r.corners[3] = latlon{lat - b, lon + a};
        }
        else
        {
            const double c2 = height * (s1 + unit_draw() * s2);
            const double e = width * (s1 + unit_draw() * s2);
            r.corners[0] = latlon{lat - b, lon - a};
            r.corners[1] = latlon{lat + b, lon - c2};
            r.corners[2] = latlon{lat + e, lon + a};
            r.corners[3] = latlon{lat - e, lon + c2};
        }
        r.tile = layer.pick_tile();
        // The loop below adds a step to a new record in this same call: progress 0.3 and step 0.1
        // give 0.4.
        r.opacity = step == 0 ? 1 : progress;
    }
    layer.generated_count = c;

    // One step is applied per call, so at a step of 0.1 an opaque surplus record takes about ten
    // calls to vanish. It then stays in the list at opacity 0 until a call with step 0.
    if (step != 0)
    {
        // During a weather change the wanted records gain a step and the surplus ones fade.
        for (size_t i = 0; i < list.size(); ++i)
            list[i].opacity =
                i < c ? std::min(1.0, list[i].opacity + step) : std::max(0.0, list[i].opacity - step);
    }
    else if (list.size() != c)
    {
        // The list was grown to at least c above, so this can only drop the surplus from the end.
        list.resize(static_cast<size_t>(c));
    }
}

using detail::at_radius;

double squared_distance(const point_3<double> &a, const point_3<double> &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// One square per record; grey is the layer's own colour when the view does not light the clouds
// by the sky.
void build_record_quads(const cloud_base &layer, detail::cloud_draw_batch &batch, double grey)
{
    double colour[3] = {grey, grey, grey};
    const detail::draw_context *ctx = batch.context;
    // The sky's sunlight replaces the grey altogether; the weather's light then scales whichever
    // colour was chosen.
    if (ctx != nullptr && ctx->resources != nullptr && ctx->resources->options.light_mode == 2 && batch.sky != nullptr)
        std::copy(batch.sky->sunlight, batch.sky->sunlight + 3, colour);
    const double light = batch.weather != nullptr ? batch.weather->current[detail::kWeatherCloudLight] : 1;
    for (double &c : colour)
        c *= light;

    const point_3<double> &eye = batch.camera.eye;
    // Distances are compared squared, which saves the roots. T = 4e10 gives q = 1e10: full alpha
    // up to 100 km, half at about 122 km and none from about 141 km.
    const double q = batch.T / 4;
    double uv[4][2];
    for (const cloud_base::cloud_record &r : layer.records)
    {
        const double radius = r.altitude + earth_radius;
        const point_3<double> g = at_radius(r.centre, radius);
        point_3<double> p[4];
        // The corner nearest to the eye sets one alpha for all four vertices, so a square fades as
        // a whole.
        double nearest = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 4; ++k)
        {
            p[k] = at_radius(r.corners[k], radius);
            nearest = std::min(nearest, squared_distance(p[k], eye));
        }
        // Full alpha up to q, falling linearly to 0 at 2q and below 0 beyond (fully transparent).
        double alpha = batch.w;
        if (nearest > q)
            alpha = q > 0 ? batch.w * (1 - (nearest - q) / q) : 0;
        alpha *= r.opacity;

        detail::cloud_tile_uv(r.tile, uv);
        detail::vertex_ntc4d *v = batch.clouds.add_vertices(4);
        for (int k = 0; k < 4; ++k, ++v)
        {
            v->position[0] = p[k].x, v->position[1] = p[k].y, v->position[2] = p[k].z;
            // This is the corner plus its offset from the centre g, so the normals lean outwards
            // from the middle and the flat square is shaded as if it were domed.
            const vector_3<double> normal =
                vector_3<double>{2 * p[k].x - g.x, 2 * p[k].y - g.y, 2 * p[k].z - g.z}.normalized();
            v->normal[0] = normal.x, v->normal[1] = normal.y, v->normal[2] = normal.z;
            v->texcoord[0] = uv[k][0], v->texcoord[1] = uv[k][1];
            v->color[0] = static_cast<float>(colour[0]);
            v->color[1] = static_cast<float>(colour[1]);
            v->color[2] = static_cast<float>(colour[2]);
            v->color[3] = static_cast<float>(alpha);
        }
    }
}

// The altitude ranges (m) and size factors by layer index: Cirrus, Cirrocumulus, Cirrostatus,
// Altocumulus.
struct cloud_kind
{
    // s1 is the smallest half size as a share of the cell and s2 the random part on top: 0.1 and
    // 0.1 give 0.1 to 0.2.
    double low, high, s1, s2;
};
constexpr cloud_kind kKinds[4] = {
    {5000, 13000, 0.05, 0.05},
    {5000, 13000, 0.05, 0.05},
    {5000, 13000, 0.1, 0.1},
    {5000, 7000, 0.05, 0.05},
};

// The cast comes before the modulo so that a negative index still lands in the table: -1 gives
// entry 3.
const cloud_kind &kind_of(int layer_index)
{
    return kKinds[static_cast<unsigned>(layer_index) % 4u];
}

constexpr double kHighCloudGrey = 1.0;
constexpr double kMiddleCloudGrey = 0.95;
} // namespace

namespace detail
{
void cloud_tile_uv(int tile, double (&uv)[4][2]) noexcept
{
    // Tile 12 has its corner at (0.5, 0.75) and so covers u 0.5 to 0.75 and v 0.75 to 1.
    const double *c = kTileCorners[static_cast<unsigned>(tile) % 16u];
    const double u = c[0], v = c[1];
    uv[0][0] = u, uv[0][1] = v;
    uv[1][0] = u, uv[1][1] = v + 0.25;
    uv[2][0] = u + 0.25, uv[2][1] = v + 0.25;
    uv[3][0] = u + 0.25, uv[3][1] = v;
}
} // namespace detail

cloud_base::~cloud_base() = default;

template <bool Irregular> void cloud_layer_base<Irregular>::altitude_range(double &low, double &high) const
{
    const cloud_kind &k = kind_of(layer_index);
    low = k.low, high = k.high;
}

template <bool Irregular> void cloud_layer_base<Irregular>::size_range(double &s1, double &s2) const
{
    const cloud_kind &k = kind_of(layer_index);
    s1 = k.s1, s2 = k.s2;
}

// The template flag fixes the shape: irregular layers take two more random draws per record, which
// also shifts the shared random sequence for whatever is generated next.
template <bool Irregular>
void cloud_layer_base<Irregular>::generate(detail::cloud_draw_batch &batch, const latlon_range &cell, int64_t n)
{
    generate_records(*this, batch, cell, n, Irregular);
}

template <bool Irregular> void cloud_layer_base<Irregular>::build_quads(detail::cloud_draw_batch &batch)
{
    build_record_quads(*this, batch, Irregular ? kMiddleCloudGrey : kHighCloudGrey);
}

// Both must be reset together. With the old count kept, the next generate would skip the slots
// below it and leave them as zeroed records.
template <bool Irregular> void cloud_layer_base<Irregular>::clear()
{
    records.clear();
    generated_count = 0;
}

// The member bodies are visible only in this file and the header declares both instances extern,
// so they must be instantiated here, after the definitions.
template class cloud_layer_base<false>;
template class cloud_layer_base<true>;

// Remainders 0 to 50 choose tile 3, which is 51 of the 100.
int cloud_Cirrus::pick_tile()
{
    return platform::crt_rand() % 100 <= 50 ? 3 : 0;
}

int cloud_Cirrocumulus::pick_tile()
{
    return 1;
}

int cloud_Cirrostatus::pick_tile()
{
    return 2;
}

int cloud_Altocumulus::pick_tile()
{
    return 12;
}
} // namespace ORVA
