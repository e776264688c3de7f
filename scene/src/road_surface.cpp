// The road-network surface: its construction, its build from the road tiles' link records and the
// style hook of its strips.
#include <orva/geodata/drm_data.h>

#include "scene_constants.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <vector>

namespace ORVA
{
namespace
{
using detail::kPi;
// Bits 27, 28 and 29 of a link's attribute word. The hook tests for a non-zero result, so any one
// of them is enough.
constexpr uint32_t kShownAtEveryScale = 0x38000000;
// The low ten bits of the class word, an index from 0 to 1023; the hook still checks it against
// the number of styles.
constexpr uint32_t kStyleIndexMask = 0x3FF;
} // namespace

surface_drm::surface_drm(const std::vector<intrusive_ptr<drm_data>> &road_tiles, const latlon_range &range)
    : tiles(road_tiles)
{
    east = range.east;
    west = range.west;
    north = range.north;
    south = range.south;
    detail::set_surface_radii(*this, 100, 0);
    max_elevation = 0;
    min_elevation = 0;
}

surface_drm::~surface_drm() = default;

// The surface is flat by itself. Relief reaches the road lines through the ground surface they are
// draped on in build().
double surface_drm::grid_height(int32_t, int32_t) const
{
    return 0;
}

double surface_drm::ground_height(const latlon &, int32_t) const
{
    return 0;
}

detail::material_state &surface_drm::default_material()
{
    // Made on the first call and then shared by all road surfaces: opaque red, with the colour as
    // the one marked field.
    static detail::material_state material = []
    {
        detail::material_state m(detail::uncounted);
        m.mask = detail::kMaterialColor;
        m.color[0] = 1;
        m.color[1] = 0;
        m.color[2] = 0;
        m.color[3] = 1;
        return m;
    }();
    return material;
}

bool surface_drm::build(detail::view_resources &resources)
{
    // Cleared first so that a rebuild cannot keep a layer the table no longer holds.
    layer = nullptr;
    if (resources.layers != nullptr)
    {
        const auto &layers = resources.layers->layers();
        const auto it = layers.find(detail::layer_table::data_key{data_type_drm, 0});
        if (it != layers.end())
            layer = it->second;
    }
    build_bounds();
    const latlon_range range(south, west, north, east);
    vector_3<double> unit;
    bl2g(latlon((south + north) / 2, (west + east) / 2), unit);
    const point_3<double> centre{unit.x * earth_radius, unit.y * earth_radius, unit.z * earth_radius};

    intrusive_ptr<detail::primitive_buffer1<detail::vertex_f>::inner> lines;
    detail::primitive_buffer1<detail::vertex_f>::inner::create(lines);
    // The same centre goes to the line builder below; the two must agree or the lines are drawn
    // displaced.
    lines->origin = centre;
    lines->hook = &surface_drm::style_hook;
    // The hook turns this number back into the surface, so the surface must stay at its address
    // for as long as the mesh can be drawn.
    lines->callback_value = reinterpret_cast<uint64_t>(this);
    mesh = lines;

    // Without ground no line is made, yet the build still succeeds and leaves an empty mesh.
    if (ground)
    {
        // The last argument grows with the width of the range: one degree, pi / 180 radians, gives
        // about 166.7.
        detail::draped_line_builder builder{lines.get(), centre, ground.get(), (east - west) * 30000.0 / kPi};
        latlon_line_t line;
        std::vector<latlonedge> pieces;
        for (const intrusive_ptr<drm_data> &tile : tiles)
        {
            if (!tile)
                continue;
            for (uint32_t i = 0; i < tile->link_data_count(); ++i)
            {
                const ORVADRM::link_data link = tile->link_data(i);
                // The range test comes before the points are read, so links elsewhere in the tile
                // cost little.
                if (!link || !link.range().intersects_close(range))
                    continue;
                line.clear();
                for (int32_t k = 0; k < link.point_count(); ++k)
                    line.push_back(link.point(static_cast<size_t>(k)));
                pieces.clear();
                // Cutting a line to the range can leave several pieces, which are appended
                // together under one tag.
                line.trim_polyline(range, pieces, false);
                // The tag is the address of the link record, which style_hook() reads again at
                // draw time, so the tile's data must remain loaded.
                builder.append_polyline(pieces.data(), pieces.size(), reinterpret_cast<uint64_t>(link.data()),
                                        false);
            }
        }
    }
    built = true;
    return true;
}

bool surface_drm::style_hook(detail::group_hook_record &record)
{
    const surface_drm &s = *reinterpret_cast<const surface_drm *>(record.callback_value);
    // A style code is a small number; the whole 64-bit tag is compared, since a record address
    // whose low 32 bits happen to lie in 1..15 is still a record.
    if (record.tag >= 1 && record.tag <= 15)
    {
        // Of the small codes, 5 to 8 index the styles directly and the rest are refused. Code 7
        // needs at least eight styles.
        if (!s.layer || record.tag < 5 || record.tag > 8 || record.tag >= s.layer->styles().size())
            return false;
        const detail::style_record &style = s.layer->styles()[record.tag];
        record.material = style.line_material.get();
        record.state = style.line_state.get();
        return true;
    }
    // With no layer to style them, links are drawn in the default red and the record's state is
    // left as it came.
    if (!s.layer)
    {
        record.material = &default_material();
        return true;
    }
    const ORVADRM::link_data link(reinterpret_cast<const char *>(record.tag));
    const std::vector<detail::style_record> &styles = s.layer->styles();
    // A class word of 0x1405 gives style 5.
    const uint32_t index = link.class_word() & kStyleIndexMask;
    if (index >= styles.size())
        return false;
    const detail::style_record &style = styles[index];
    if ((style.flags & 1u) == 0)
        return false;
    // The limits are inclusive. A link with one of the three bits set skips the scale test, but
    // not the flag test above.
    if ((link.attribute_word() & kShownAtEveryScale) == 0 &&
        !(style.scale.min_scale <= s.draw_scale && s.draw_scale <= style.scale.max_scale))
        return false;
    record.material = style.line_material.get();
    record.state = style.line_state.get();
    return true;
}
} // namespace ORVA
