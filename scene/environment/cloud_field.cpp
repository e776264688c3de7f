// The cloud field: the cell tree, the cover squares seen from above and the individual clouds near
// the ground.
#include "cloud_field.h"
#include "camera_math.h"
#include "scene_constants.h"
#include "sky_geometry.h"
#include "state_codes.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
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
constexpr double kTwoPi = 2 * kPi;
using detail::kDegToRad;
using detail::kRadToDeg;

// Cell divisions of a node, by 3 - level (levels 3, 2, 1, 0).
constexpr int kLatitudeDivisions[4] = {4, 9, 2, 2};
// Paired with the latitude divisions by index: a level 3 node splits into 4 x 8 = 32 cells, a
// level 2 node into 9 x 9 = 81 and a level 1 node into 2 x 2 = 4.
constexpr int kLongitudeDivisions[4] = {8, 9, 2, 2};

// The eye rises this far above itself for the horizon of the cloud passes.
constexpr double kHorizonLift = 3000;
// From this height the cover fades in over kCoverFadeLength, reaching full opacity at 20000. The
// pass of individual clouds runs up to kCloudTop, so between 10000 and 23000 both passes can draw.
constexpr double kCoverFadeStart = 10000;
constexpr double kCoverFadeLength = 10000;
constexpr double kCoverHaze = 13000;
constexpr double kCloudTop = 23000;
constexpr size_t kCoverReserve = 128000;
constexpr size_t kCloudReserve = 320000;
using detail::kBlendOneMinusSrcAlpha;
using detail::kBlendSrcAlpha;

// Serves both create_clouds, which asks for indices 0 to 3, and the copy constructor, which passes
// a layer's own layer_index. That index therefore has to match the case here, or a copied node
// would get another kind of cloud. Any other index gives null, which update_clouds skips.
std::unique_ptr<cloud_base> make_layer(int index)
{
    switch (index)
    {
    case 0:
        return std::make_unique<cloud_Cirrus>();
    case 1:
        return std::make_unique<cloud_Cirrocumulus>();
    case 2:
        return std::make_unique<cloud_Cirrostatus>();
    case 3:
        return std::make_unique<cloud_Altocumulus>();
    default:
        return nullptr;
    }
}

using detail::at_radius;

using detail::clamp01;

// A culled node drops its whole subtree, because both tree walks return before they recurse. The
// root is exempt, so the test takes effect from its children downwards.
bool culled(const cloud_node &node, const detail::cloud_draw_batch &batch)
{
    return node.root == 0 && batch.camera.frustum.all_outside(node.box, 8);
}

// One quads group over every vertex of the buffer.
void close_quads(detail::base_primitive_buffer_impl &buffer)
{
    // The vertex count is taken as it stands, so this must run after the pass has added its last
    // vertex. Each run of four consecutive vertices becomes one quad.
    detail::group_builder quads = buffer.begin_group(detail::mode_quads, 0);
    detail::append_sequential_indices(quads, 0, buffer.vertex_count());
}

// Alpha blending, smooth shading and no depth writes, with the passes' own capabilities.
intrusive_ptr<detail::render_state> blended_state(uint32_t enable_bits, uint32_t disable_bits)
{
    intrusive_ptr<detail::render_state> state(new detail::render_state);
    state->mask = detail::kStateBlendFunc | detail::kStateShadeModel | detail::kStateDepthMask;
    state->blend_src = kBlendSrcAlpha;
    state->blend_dst = kBlendOneMinusSrcAlpha;
    state->shade_model = 1;
    // Translucent quads overlap; if they wrote depth, a nearer one drawn first would hide those
    // behind it instead of blending with them.
    state->depth_mask = 0;
    state->enable_bits = enable_bits;
    state->disable_bits = disable_bits;
    return state;
}

// A child's extent, worked out before the child is built. The edges stay in degrees while the grid
// is stepped and are converted to radians when create_clouds recurses; v_south and v_north are the
// child's share of the parent's texture span.
struct cell
{
    double south, west, north, east; // degrees
    double v_south, v_north;
};
} // namespace

// Rebuilds the subtree instead of copying it: the node's own fields are copied, the layers are
// made anew by kind, and the children are regenerated from their level, range and texture span.
// Clouds that a layer of the source has already generated are not carried over.
cloud_node::cloud_node(const cloud_node &other)
    : root(other.root), range(other.range), u_west(other.u_west), u_east(other.u_east), v_south(other.v_south),
      v_north(other.v_north), level(other.level)
{
    std::copy(std::begin(other.box), std::end(other.box), box);
    std::copy(std::begin(other.cover), std::end(other.cover), cover);
    for (int i = 0; i < 10; ++i)
        if (other.layers[i])
            layers[i] = make_layer(other.layers[i]->layer_index);
    // Room for all children up front, so that adding one does not relocate the subtrees already
    // built.
    children.reserve(other.children.size());
    for (const cloud_node &child : other.children)
    {
        children.emplace_back();
        cloud_effect::create_clouds(children.back(), child.level, child.range, child.v_south, child.v_north,
                                    child.root != 0);
    }
}

cloud_node::~cloud_node() = default;

cloud_effect::cloud_effect()
{
    const int ids[3] = {100, 106, 107};
    for (int i = 0; i < 3; ++i)
    {
        // Entry 0 is the picture of the individual clouds, entries 1 and 2 are those of the west
        // and east cover; draw relies on this order.
        textures[i].resource_id = ids[i];
        textures[i].kind = 0;
        textures[i].sampler_flags = static_cast<int32_t>(detail::kSamplerLinearClampToEdge);
    }
}

cloud_effect::~cloud_effect()
{
    release_layers(root);
}

// Fills one node and recurses until level 0, so a single call on a level 3 node builds the whole
// tree: 32 nodes of level 2, 2592 of level 1 and 10368 of level 0. The range is in radians.
// Existing children are discarded, so a node can be built again.
void cloud_effect::create_clouds(cloud_node &node, int level, const latlon_range &range, double v_south,
                                 double v_north, bool root)
{
    // Layers hang on level 1 nodes alone, so those are the cells for which update_clouds generates
    // clouds.
    if (level == 1)
        for (int i = 0; i < 4; ++i)
            node.layers[i] = make_layer(i);

    const double height = range.north - range.south;
    const double width = range.east - range.west;
    node.level = level;
    node.root = root ? 1 : 0;
    node.range = range;
    const latlon corners[4] = {{range.south, range.west},
                               {range.south, range.east},
                               {range.north, range.east},
                               {range.north, range.west}};
    // The box reaches above the cell's bulge, so that a cell whose middle rises into view is kept.
    const double bulge = earth_radius - earth_radius * std::cos(std::max(height, width) / 2) + kCoverAltitude;
    // Box corners 0 to 3 lie on the globe, 4 to 7 above it. The order south-west, south-east,
    // north-east, north-west is the one in which collect_cover lists its texture coordinates. For
    // a cell 45 degrees wide the bulge is 7.6 % of the radius plus the cover altitude.
    for (int k = 0; k < 4; ++k)
    {
        node.box[k] = at_radius(corners[k], earth_radius);
        node.box[k + 4] = at_radius(corners[k], earth_radius + bulge);
        node.cover[k] = at_radius(corners[k], earth_radius + kCoverAltitude);
    }
    node.u_west = range.west / kPi;
    node.u_east = range.east / kPi;
    // Each cover picture spans half the globe, so u starts again at 180 degrees: a cell from 190
    // to 200 degrees goes from 1.056 to 1.111 down to 0.056 to 0.111.
    if (range.east / kPi > 1)
    {
        node.u_west -= 1;
        node.u_east -= 1;
    }
    node.v_south = v_south;
    node.v_north = v_north;
    node.children.clear();
    // Level 0 ends the recursion. A level above 3 has no row in the division tables: level 4 would
    // index them with -1.
    if (level <= 0 || level > 3)
        return;

    // Rows and columns run in degrees, where the cell edges of the whole tree are exact; a start
    // within a billionth of a cell of the far edge opens no sliver row or column.
    const int row = 3 - level;
    const double south = range.south * kRadToDeg, north = range.north * kRadToDeg;
    const double west = range.west * kRadToDeg, east = range.east * kRadToDeg;
    const double dlat = (north - south) / kLatitudeDivisions[row];
    const double dlon = (east - west) / kLongitudeDivisions[row];
    // An empty or inverted range gets no children. The negated form also catches NaN, and a zero
    // step would keep the loops below from advancing.
    if (!(dlat > 0) || !(dlon > 0))
        return;
    const double dv = (v_north - v_south) * dlat / (north - south);
    std::vector<cell> cells;
    double v = v_south;
    for (double r = south; r < north - 1e-9 * dlat; r += dlat)
    {
        for (double c = west; c < east - 1e-9 * dlon; c += dlon)
            cells.push_back(cell{r, c, r + dlat, c + dlon, v, v + dv});
        v += dv;
    }
    // The cells were collected first so that the exact count is known here; the recursion then
    // fills children.back() while this vector keeps its storage.
    node.children.reserve(cells.size());
    for (const cell &c : cells)
    {
        node.children.emplace_back();
        create_clouds(
            node.children.back(), level - 1,
            latlon_range(c.south * kDegToRad, c.west * kDegToRad, c.north * kDegToRad, c.east * kDegToRad),
            c.v_south, c.v_north, false);
    }
}

void cloud_effect::collect_cover(cloud_node &node, draw_batch &batch)
{
    if (culled(node, batch))
        return;
    const double h = batch.camera.frame_pose.radius - earth_radius;
    // One level of the tree supplies the cover at a given height: the small level 0 cells up to
    // and including kFineCoverHeight, the level 1 cells above it. The two conditions exclude each
    // other, so no area is covered twice.
    if ((node.level == 0 && h <= kFineCoverHeight) || (node.level == 1 && h > kFineCoverHeight))
    {
        // The west edge is brought into one turn before the half is chosen: -90 degrees becomes
        // 270 and goes to the east cover. The west edge alone decides, so a cell is never split
        // between the buffers.
        double west = std::fmod(node.range.west, kTwoPi);
        if (west < 0)
            west += kTwoPi;
        static_primitive_buffer_vntd &buffer = west < kPi ? batch.west_cover : batch.east_cover;
        const double u[4] = {node.u_west, node.u_east, node.u_east, node.u_west};
        const double v[4] = {node.v_south, node.v_south, node.v_north, node.v_north};
        detail::vertex_ntd *out = buffer.add_vertices(4);
        for (int k = 0; k < 4; ++k, ++out)
        {
            const point_3<double> &p = node.cover[k];
            // The normal points straight away from the globe's centre, so lighting shades the flat
            // quads like a sphere.
            const vector_3<double> normal = vector_3<double>{p.x, p.y, p.z}.normalized();
            out->position[0] = p.x, out->position[1] = p.y, out->position[2] = p.z;
            out->normal[0] = normal.x, out->normal[1] = normal.y, out->normal[2] = normal.z;
            out->texcoord[0] = u[k], out->texcoord[1] = v[k];
        }
    }
    for (cloud_node &child : node.children)
        collect_cover(child, batch);
}

// Visits the visible cells, children first, and has each layer it finds add its clouds to the
// batch. Without a context, resources or weather the wanted number is zero.
void cloud_effect::update_clouds(cloud_node &node, draw_batch &batch)
{
    if (culled(node, batch))
        return;
    for (cloud_node &child : node.children)
        update_clouds(child, batch);

    const double count = batch.context != nullptr && batch.context->resources != nullptr
                             ? batch.context->resources->options.cloud_parameter
                             : 0;
    const double factor = batch.weather != nullptr ? batch.weather->current[detail::kWeatherCloudFactor] : 0;
    // Fewer clouds towards the poles, by the cell's south edge.
    const double wanted = std::trunc((kPi / 2 - std::fabs(node.range.south)) / (kPi / 2) * count * factor);
    // With a count of 100 and a factor of 0.5, a cell whose south edge is the equator wants 50
    // clouds and one at 45 degrees wants 25. The cap keeps the cast within int64_t, and NaN fails
    // the comparison and gives 0.
    const int64_t n = wanted > 0 ? static_cast<int64_t>(std::min(wanted, 9.0e18)) : 0;
    for (std::unique_ptr<cloud_base> &layer : node.layers)
    {
        if (!layer)
            continue;
        layer->generate(batch, node.range, n);
        layer->build_quads(batch);
    }
}

// Leaves the node with neither layers nor children; create_clouds has to run again before the tree
// can supply clouds.
void cloud_effect::release_layers(cloud_node &node)
{
    for (std::unique_ptr<cloud_base> &layer : node.layers)
        layer.reset();
    for (cloud_node &child : node.children)
        release_layers(child);
    node.children.clear();
}

void cloud_effect::destroy()
{
    // The textures themselves live in the view's texture table, which frees them with the view.
    for (glEffect::texture &t : textures)
        t.slot = -1;
    release_layers(root);
}

// Draws up to two passes from one batch, the cover first and the individual clouds over it. Both
// work on a copy of the camera record, because each sets its own near and far planes and the
// context's camera must keep its own.
void cloud_effect::draw(detail::draw_context &context, night_sky *sky, glweather_effect_impl *weather)
{
    if (!enabled || context.camera == nullptr || context.resources == nullptr)
        return;
    draw_batch batch;
    detail::copy_camera_record(batch.camera, *context.camera);
    for (int i = 0; i < 3; ++i)
        batch.textures[i] = textures[i].get(*context.resources);
    batch.context = &context;
    batch.sky = sky;
    batch.weather = weather;

    // The horizon seen from a little above the eye bounds both passes.
    const double distance = batch.camera.frame_pose.radius;
    // The horizon is found in a plane through the globe's centre with the eye on the negative x
    // axis. The lift matters near the ground: an eye exactly on the surface would have a horizon
    // distance of zero, and so a far plane of zero.
    const point_2<double> lifted{-(distance + kHorizonLift), 0};
    point_2<double> tangents[2];
    // No tangent exists when even the lifted eye is inside the globe; there is no horizon to draw
    // to.
    if (detail::circle_tangent_points(0, 0, earth_radius, lifted, tangents) == 0)
        return;
    const double horizon = std::hypot(lifted.x - tangents[0].x, lifted.y - tangents[0].y);
    batch.T = 0.4 * horizon * horizon;
    const double h = distance - earth_radius;
    const view_options &options = context.resources->options;
    const point_3<double> origin = context.camera->target;

    if (options.cloud_layer_1 != 0 && h >= kCoverFadeStart)
    {
        // The near plane moves out with height to spare depth range: 10000 at a height of 33000,
        // and the floor of 1 at 13000, where the difference vanishes.
        batch.camera.near_distance = std::max(1.0, 0.5 * std::fabs(h - kCoverHaze));
        batch.camera.far_distance = horizon;
        // The planes must be set before this call, and the call must come before collect_cover,
        // whose culling reads this camera's frustum.
        detail::camera_setup(batch.camera);
        context.origin = origin;
        const float alpha = static_cast<float>(clamp01((h - kCoverFadeStart) / kCoverFadeLength));
        batch.west_cover.vertex_store.reserve(kCoverReserve);
        batch.east_cover.vertex_store.reserve(kCoverReserve);
        collect_cover(root, batch);

        const intrusive_ptr<detail::render_state> state =
            blended_state(detail::kCapBlend | detail::kCapLighting, detail::kCapDepthTest);
        // With lighting on, the quads take their colour and opacity from the material, so the fade
        // goes into its alpha; the colour is plain white.
        intrusive_ptr<detail::material_state> material(new detail::material_state);
        material->mask = detail::kMaterialAmbientFront | detail::kMaterialAmbientBack |
                         detail::kMaterialDiffuseFront | detail::kMaterialDiffuseBack;
        for (float *c : {material->ambient_front, material->ambient_back, material->diffuse_front,
                         material->diffuse_back})
            c[0] = c[1] = c[2] = 1, c[3] = alpha;

        static_primitive_buffer_vntd *covers[2] = {&batch.west_cover, &batch.east_cover};
        for (int i = 0; i < 2; ++i)
        {
            static_primitive_buffer_vntd &buffer = *covers[i];
            close_quads(buffer);
            buffer.texture = batch.textures[1 + i];
            buffer.texture_environment = 1;
            buffer.state = state;
            buffer.material = material;
            buffer.flags |= detail::base_primitive_buffer_impl::kUseBufferObjects;
            buffer.draw(context);
        }
    }

    if (options.cloud_layer_2 != 0 && h <= kCloudTop)
    {
        // The cover pass may have overwritten the batch's near distance, so it is taken from the
        // context's camera again.
        batch.camera.near_distance = context.camera->near_distance;
        batch.camera.far_distance = horizon;
        detail::camera_setup(batch.camera);
        context.origin = origin;
        // Runs opposite to the cover's alpha: 1 up to a height of 10000, 0.5 at 15000 and 0 from
        // 20000.
        batch.w = clamp01(1 - (h - kCoverFadeStart) / kCoverFadeLength);
        batch.clouds.vertex_store.reserve(kCloudReserve);

        // Unlike the cover, the clouds are depth tested, so that nearer scenery hides them, and
        // they are unlit and visible from both sides.
        const intrusive_ptr<detail::render_state> state =
            blended_state(detail::kCapBlend | detail::kCapDepthTest, detail::kCapLighting | detail::kCapCullFace);

        update_clouds(root, batch);
        close_quads(batch.clouds);
        batch.clouds.texture = batch.textures[0];
        batch.clouds.texture_environment = 1;
        batch.clouds.state = state;
        batch.clouds.flags |= detail::base_primitive_buffer_impl::kUseBufferObjects;
        batch.clouds.draw(context);
    }

    // Clears the context's record of the applied state and material, so that later drawing does
    // not take what these passes set for its own.
    context.applied_state = 0;
    context.applied_material = 0;
}
} // namespace ORVA
