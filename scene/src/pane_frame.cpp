// A pane's share of a window frame: its camera made ready for the viewport, and the quadtree of
// terrain tiles chosen for the eye. A tile splits into its four children while the eye is near
// enough for its level; every tile that ends up drawn carries the pane's frame time, which is how
// the scene pass knows what to draw. Missing tiles are requested from the tile loader, with a
// coarser texture source standing in while a finer one is missing.
#include "glview_impl.h"
#include "gl_api.h"

#include <orva/geodata/metadata.h>
#include <orva/scene/view_geometry.h>

#include <algorithm>
#include <array>

namespace ORVA
{
namespace
{
// Widens the split distance for children that are already held. With a level distance of 1000, an
// eye at 900 requests children, one at 1100 splits only if all four are in the maps, and one at
// 1300 does not split. This keeps tiles from switching back and forth at the limit.
constexpr double kSplitFactor = 1.2;
// The refinement budget while the camera animates or is dragged.
constexpr uint32_t kAnimationBudget = 10;
// The view's animation bits 2 to 9.
constexpr unsigned kAnimationBits = 0x3FCu;

using detail::empty_viewport;

// Gives an empty pointer when the pane has no datasets, so callers need to test only the result.
intrusive_ptr<dem_dataset_interface> elevation_dataset(const view_pane &p)
{
    if (p.datasets == nullptr || !*p.datasets)
        return {};
    return (*p.datasets)->dem_dataset();
}

// Columns and rows of the root tiles; false without root metadata.
bool root_grid(const dem_dataset_interface &dem, uint32_t &columns, uint32_t &rows)
{
    const intrusive_ptr<metadata_impl> root = dem.get_metadata(0, 0, 0);
    if (!root)
        return false;
    // A negative count becomes 0. Converted directly, -1 would turn into 4294967295 and the root
    // loops would run over it.
    columns = uint32_t(std::max(root->tiles().width, 0));
    rows = uint32_t(std::max(root->tiles().height, 0));
    return true;
}

// Whether some plane of the frustum has all eight corners on its outer side.
bool outside_frustum(const meshed_surface_impl &s, const detail::camera_state &camera)
{
    // The test errs towards keeping a tile: one that lies outside only by several planes together
    // still passes. With no planes nothing is outside.
    const int count = std::clamp(camera.frustum.count, 0, 6);
    for (int i = 0; i < count; ++i)
    {
        const detail::plane &q = camera.frustum.planes[i];
        if (std::none_of(std::begin(s.corners), std::end(s.corners),
                         [&q](const point_3<double> &c) { return q.value(c) >= 0; }))
            return true;
    }
    return false;
}

// Mode 2 turns into 3 once the budget has run out.
int budgeted_mode(int mode, detail::time_budget &budget)
{
    // The budget is asked only in mode 2; other modes pass through unchanged however much time has
    // gone.
    return mode == 2 && budget.check() ? 3 : mode;
}

// The four children in the order the refinement visits them: row by row.
std::array<std::array<uint32_t, 2>, 4> children_of(uint32_t x, uint32_t y)
{
    // Tile (3, 5) has the children (6, 10), (7, 10), (6, 11) and (7, 11). Halving a child's
    // indices leads back to its parent.
    return {{{2 * x, 2 * y}, {2 * x + 1, 2 * y}, {2 * x, 2 * y + 1}, {2 * x + 1, 2 * y + 1}}};
}

bool ranges_meet(const latlon_range &a, const latlon_range &b, double tolerance)
{
    // Ranges that only touch count as meeting, and the tolerance lets a small gap count too.
    return a.south <= b.north + tolerance && b.south <= a.north + tolerance && a.west <= b.east + tolerance &&
           b.west <= a.east + tolerance;
}
} // namespace

// --- the level maps ---

namespace detail
{
bool tile_key_less::operator()(const tile_key &a, const tile_key &b) const noexcept
{
    auto order = [](const tile_key &k) {
        const tile_selection &s = k.selection;
        // Both bit sets share one number: layer bits 3 and variant bits 1 give 0x10003. Each field
        // in this order keeps tiles apart; two keys that differ only in a field left out would
        // share one slot.
        const uint32_t bits = uint32_t(s.layer_bits) | uint32_t(s.variant_bits) << 16;
        return std::make_tuple(bits, s.texture_category, s.elevation_category, s.road_category, s.landuse_level,
                               s.height_scale, k.x, k.y);
    };
    return order(a) < order(b);
}

// Replaces whatever the slot held. An empty tile is stored as an empty slot, which find_tile()
// reports as missing.
intrusive_ptr<terrain_tile> put_tile(tile_level_maps &maps, const tile_selection &selection, uint32_t level,
                                     uint32_t x, uint32_t y, const intrusive_ptr<terrain_tile> &tile,
                                     const systime &now)
{
    if (level >= maps.size())
        return {};
    if (tile)
        tile->last_use = now;
    intrusive_ptr<terrain_tile> &slot = maps[level][tile_key{selection, x, y}];
    if (slot.get() != tile.get())
        slot = tile;
    return slot;
}

// Uses find() and not the index operator, so a miss adds no empty slot. A hit renews last_use.
intrusive_ptr<terrain_tile> find_tile(tile_level_maps &maps, const tile_selection &selection, uint32_t level,
                                      uint32_t x, uint32_t y, const systime &now)
{
    if (level >= maps.size())
        return {};
    const auto it = maps[level].find(tile_key{selection, x, y});
    if (it == maps[level].end() || !it->second)
        return {};
    it->second->last_use = now;
    return it->second;
}
} // namespace detail

// --- tile requests ---

const std::vector<int32_t> &view_pane::level_distances() const
{
    // A pane without a view falls back to the default table, so refinement has distances to work
    // with either way.
    return view != nullptr ? view->resources.level_distances : detail::default_level_distances();
}

// Tries the pane's maps, then a base tile standing in, then the loader. Mode 0 stops before the
// loader, so it finds only what is already held. An empty result means that no tile is available
// now.
intrusive_ptr<terrain_tile> view_pane::find_or_request_tile(uint32_t level, uint32_t x, uint32_t y, int mode,
                                                            uint8_t flag)
{
    detail::tile_level_maps &maps = *active_level_maps;
    if (level >= maps.size())
        return {};
    const systime now = systime::current_time();
    if (intrusive_ptr<terrain_tile> t = detail::find_tile(maps, selection, level, x, y, now))
    {
        t->touch(now);
        return t;
    }
    // A texture category of its own: while no tile of it covers the key down to the root, but a
    // base (category 0) tile does, the base tile stands in.
    bool own_source = true;
    const int32_t category = selection.texture_category;
    if (category != 0 && category != -1)
    {
        own_source = false;
        const intrusive_ptr<texture_dataset_interface> textures =
            datasets != nullptr && *datasets ? (*datasets)->texture_dataset() : nullptr;
        uint32_t cx = x, cy = y;
        // Walks from the tile up to the root and halves the indices: level 3, x = 5 is followed by
        // 2, 1 and 0. The first level where either category has metadata decides, and on the same
        // level the pane's own category wins.
        for (uint32_t n = level + 1; textures && n-- > 0; cx /= 2, cy /= 2)
        {
            if (textures->find_metadata(category_id(category), datum_id(n, cx, cy)))
            {
                own_source = true;
                break;
            }
            if (textures->find_metadata(category_id(0), datum_id(n, cx, cy)))
                break;
        }
    }
    if (!own_source)
    {
        tile_selection base = selection;
        base.texture_category = 0;
        if (intrusive_ptr<terrain_tile> t = detail::find_tile(maps, base, level, x, y, now))
        {
            t->touch(now);
            return t;
        }
    }
    if (mode == 0 || tiles == nullptr)
        return {};
    intrusive_ptr<terrain_tile> t = tiles->get_tile(selection, level, x, y, mode, flag);
    // A tile that the loader does not give yet leaves no trace in the maps, so the next frame asks
    // for it again.
    if (!t)
        return {};
    return detail::put_tile(maps, selection, level, x, y, t, now);
}

// Works like the tile lookup, but without modes: a missing mesh is always asked of the loader if
// there is one.
intrusive_ptr<bowl_entry> view_pane::find_or_request_bowl(uint32_t level, uint32_t x, uint32_t y)
{
    if (level >= bowl_level_maps.size())
        return {};
    const systime now = systime::current_time();
    detail::bowl_map &map = bowl_level_maps[level];
    const auto it = map.find({x, y});
    if (it != map.end() && it->second)
    {
        // The entry and its mesh carry separate use times, so both are renewed on a hit.
        it->second->last_use = now;
        if (it->second->mesh)
            it->second->mesh->last_use = now;
        return it->second;
    }
    if (tiles == nullptr)
        return {};
    intrusive_ptr<bowel_mesh> mesh = tiles->get_bowl_mesh(level, x, y);
    // No entry is made without a mesh, so a later call asks the loader again.
    if (!mesh)
        return {};
    intrusive_ptr<bowl_entry> e(new bowl_entry);
    e->last_use = now;
    e->mesh = std::move(mesh);
    map[{x, y}] = e;
    return e;
}

// --- refinement ---

bool view_pane::refine(uint32_t level, uint32_t x, uint32_t y, terrain_tile &tile, double &nearest, int mode,
                       detail::time_budget &budget, bool check_budget)
{
    // The mode is lowered on entry and handed down, so once the budget has run out the whole
    // branch below works in mode 3.
    mode = budgeted_mode(mode, budget);
    surface_elevation *s = tile.elevation.get();
    // A tile without a built surface has no corners or distance to judge, so it is neither split
    // nor marked as drawn.
    if (s == nullptr || !s->built)
        return false;
    const detail::camera_state &c = cam();
    if (outside_frustum(*s, c))
        return false;
    const double d = static_cast<const surface_base<surface_elevation> &>(*s).eye_distance(c);
    const std::vector<int32_t> &table = level_distances();
    // A level past the end of the table gets distance 0, which no eye distance falls below, so
    // refinement ends there.
    const double f = level < table.size() ? table[level] : 0.0;
    const intrusive_ptr<dem_dataset_interface> dem = elevation_dataset(*this);
    // The next level must have metadata as well, or the finest tiles would be split into children
    // that do not exist.
    if (d < kSplitFactor * f && dem && dem->get_metadata(0, level + 1, 0))
    {
        // Between the level distance and 1.2 times it, mode 0 allows only children already in the
        // maps; nothing is requested.
        const int child_mode = d >= f ? 0 : mode;
        const auto children = children_of(x, y);
        intrusive_ptr<terrain_tile> found[4];
        int missing = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int m = check_budget ? budgeted_mode(child_mode, budget) : child_mode;
            found[i] = find_or_request_tile(level + 1, children[i][0], children[i][1], m, 0);
            missing += !found[i];
        }
        // With one to three children missing, these are tried once more with the flag set, since a
        // single gap prevents the split. With all four missing there is no second try and the
        // parent is drawn.
        if (missing > 0 && missing < 4)
        {
            missing = 0;
            for (int i = 0; i < 4; ++i)
                if (!found[i])
                {
                    found[i] = find_or_request_tile(level + 1, children[i][0], children[i][1], child_mode, 1);
                    missing += !found[i];
                }
        }
        // The split is all or nothing: drawing the parent beside some of its children would cover
        // the same ground twice. The parent gets no frame time here, so the scene pass leaves it
        // to its children.
        if (missing == 0)
        {
            for (int i = 0; i < 4; ++i)
                refine(level + 1, children[i][0], children[i][1], *found[i], nearest, child_mode, budget,
                       check_budget);
            return true;
        }
    }
    // nearest is passed by reference through the whole recursion, and this is where a drawn tile
    // can change it. refine_roots() hands the outcome to the near plane.
    s->cull(c, nearest);
    tile.last_drawn = frame_time;
    return true;
}

// Starts from the caller's near distance and returns it unchanged when there is no elevation
// dataset. A root tile that is not there yet is skipped and the others are still refined.
double view_pane::refine_roots(double nearest, int mode, detail::time_budget &budget, bool check_budget)
{
    const intrusive_ptr<dem_dataset_interface> dem = elevation_dataset(*this);
    uint32_t columns = 0, rows = 0;
    if (!dem || !root_grid(*dem, columns, rows))
        return nearest;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            if (intrusive_ptr<terrain_tile> t = find_or_request_tile(0, x, y, mode, 0))
                refine(0, x, y, *t, nearest, mode, budget, check_budget);
    return nearest;
}

// Splits as the terrain does, but without the wider band and without a metadata test:
// find_or_request_bowl() returns nothing beyond the last level, which ends the recursion. It does
// not touch the near distance.
bool view_pane::refine_bowls(uint32_t level, uint32_t x, uint32_t y, bowl_entry &entry)
{
    bowel_mesh *mesh = entry.mesh.get();
    if (mesh == nullptr || !mesh->built)
        return false;
    const detail::camera_state &c = cam();
    if (outside_frustum(*mesh, c))
        return false;
    const double d = mesh->eye_distance(c);
    const std::vector<int32_t> &table = level_distances();
    const double f = level < table.size() ? table[level] : 0.0;
    if (d < f)
    {
        const auto children = children_of(x, y);
        intrusive_ptr<bowl_entry> found[4];
        bool all = true;
        // The loop does not stop at the first gap, so all four children are requested in the same
        // frame.
        for (int i = 0; i < 4; ++i)
        {
            found[i] = find_or_request_bowl(level + 1, children[i][0], children[i][1]);
            all = all && found[i];
        }
        if (all)
        {
            for (int i = 0; i < 4; ++i)
                refine_bowls(level + 1, children[i][0], children[i][1], *found[i]);
            return true;
        }
    }
    entry.last_drawn = frame_time;
    return true;
}

// --- the frame ---

bool view_pane::prepare_levels()
{
    const intrusive_ptr<dem_dataset_interface> dem = elevation_dataset(*this);
    if (!dem)
        return false;
    const uint32_t levels = dem->level_count(0);
    // Needed before any lookup, because levels beyond the size are refused. Shrinking drops the
    // tiles of the levels cut off.
    active_level_maps->resize(levels);
    bowl_level_maps.resize(levels);
    uint32_t columns = 0, rows = 0;
    if (!root_grid(*dem, columns, rows))
        return false;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            if (!find_or_request_tile(0, x, y, 1, 0))
                return false;
    return true;
}

bool view_pane::prepare_frame(detail::pane_frame &frame, const platform::RECT &pane_rect,
                              const platform::RECT &vp, int mode)
{
    if (!visible() || empty_viewport(vp) || !has_cameras())
        return false;
    // Set before the refinement, which stamps the chosen tiles with it; neighbour_tiles() compares
    // against the same value.
    frame_time = *frame.frame_time;
    const intrusive_ptr<dem_dataset_interface> dem = elevation_dataset(*this);
    uint32_t columns = 0, rows = 0;
    if (!dem || !root_grid(*dem, columns, rows))
        return false;
    const int viewport_record[4] = {vp.left, vp.top, vp.right, vp.bottom};
    const int window_rect[4] = {pane_rect.left, pane_rect.top, pane_rect.right, pane_rect.bottom};
    detail::camera_state &c = cam();
    // Has to come before the refinement, since the tile tests use the camera's frustum and eye
    // position for this viewport.
    c.camera().prepare_frame(c, viewport_record, window_rect);

    const bool animating = (animation_mask() & kAnimationBits) != 0 || (capture_pane() >= 0 && has_capture());
    // Only a moving view gets a limit; a still one passes zeros. The budget can affect mode 2
    // alone, so the off-screen frame with mode 1 is not cut short.
    detail::time_budget budget{animating ? platform::GetTickCount() : 0u, animating ? kAnimationBudget : 0u, 0};
    const double nearest = refine_roots(c.near_distance, mode, budget, false);
    // The near plane stays a fifth in front of the nearest surface, never moves outwards and never
    // goes below 1. From 50 with a nearest surface at 40 it becomes 32; with one at 0.5 it becomes
    // 1.
    c.near_distance = std::max(1.0, std::min(c.near_distance, 0.8 * nearest));

    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            if (intrusive_ptr<bowl_entry> e = find_or_request_bowl(0, x, y))
                refine_bowls(0, x, y, *e);

    detail::draw_context &context = *frame.context;
    context.camera = &c;
    context.pane = this;
    // Drawing is relative to the camera's target from here on, so whoever draws in bitmap pixels
    // afterwards sets the origin back to zero.
    context.origin = c.target;
    // Comes last, when the near distance has its final value.
    detail::camera_setup(c);
    return true;
}

void view_pane::prefetch(const camera_pose &target)
{
    if (!has_cameras())
        return;
    // A camera of the same kind and pose, moved to the target at once: the requests stay queued in
    // the loader, so the tiles are there when the pane's own camera arrives.
    detail::camera_state *own = camera;
    detail::camera_state temporary;
    temporary.attach(this);
    temporary.select_camera(own->camera_kind);
    temporary.pose = own->pose;
    temporary.frame_pose = own->frame_pose;
    // The refinement reads the camera through the pane, so swapping the pointer makes it choose
    // tiles for the target. The temporary camera lives on the stack, so the pointer must be put
    // back before the function returns.
    camera = &temporary;
    temporary.camera().move_to(temporary, target, false, true, 1000, true);
    const int viewport_record[4] = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    const int window_rect[4] = {rect.left, rect.top, rect.right, rect.bottom};
    temporary.camera().prepare_frame(temporary, viewport_record, window_rect);
    detail::time_budget budget{0, 0, 0};
    // Mode 2 with an empty budget. The returned near distance is dropped, because nothing is drawn
    // with this camera.
    refine_roots(temporary.near_distance, 2, budget, false);
    camera = own;
}

// Goes through all levels and selections in the active maps, not just the tiles drawn now. The
// tiles stay; only their draped layers are cleared.
void view_pane::invalidate_draped_range(const latlon_range &range)
{
    for (detail::tile_map &map : *active_level_maps)
        for (auto &[key, tile] : map)
        {
            if (!tile || !tile->elevation || !tile->elevation->dem)
                continue;
            const dem_header h = tile->elevation->dem->cheader();
            const latlon_range own(h.south, h.west, h.north, h.east);
            // The margin is a twentieth of the tile's shorter side: a tile of 0.4 by 0.2 gets
            // 0.01. Tiles that just border the range are cleared too.
            const double tolerance = 0.05 * std::min(h.north - h.south, h.east - h.west);
            if (ranges_meet(own, range, tolerance))
                tile->clear_draped_layers();
        }
}

// Sets one bit for each side with a drawn neighbour: 1 for y - 1, 2 for x - 1, 4 for x + 1 and 8
// for y + 1. The mask is filled in whatever the return value is.
bool view_pane::neighbour_tiles(uint32_t level, uint32_t x, uint32_t y, uint32_t &mask)
{
    mask = 0;
    detail::tile_level_maps &maps = *active_level_maps;
    auto drawn = [&](uint32_t l, uint32_t cx, uint32_t cy) {
        if (l >= maps.size())
            return false;
        const auto it = maps[l].find(detail::tile_key{selection, cx, cy});
        if (it == maps[l].end() || !it->second)
            return false;
        const terrain_tile &t = *it->second;
        // A tile counts only if it carries the current frame time, so one that is merely held in
        // the maps is no neighbour.
        return int64_t(t.last_drawn) >= int64_t(frame_time) && t.elevation && !t.elevation->cut_away;
    };
    // The wider signed type lets x = 0 give -1, which the range test skips; in 32 unsigned bits it
    // would wrap to a huge index.
    const int64_t edges[4][2] = {{int64_t(x), int64_t(y) - 1},
                                 {int64_t(x) - 1, int64_t(y)},
                                 {int64_t(x) + 1, int64_t(y)},
                                 {int64_t(x), int64_t(y) + 1}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const int64_t nx = edges[i][0], ny = edges[i][1];
        if (nx < 0 || ny < 0 || nx > 0xFFFFFFFF || ny > 0xFFFFFFFF)
            continue;
        // A neighbour may also be drawn one level coarser. For tile (4, 3) the left side is (3,
        // 3), or its parent (1, 1). Finer neighbours and those two or more levels coarser are not
        // looked for.
        if (drawn(level, uint32_t(nx), uint32_t(ny)) ||
            (level > 0 && drawn(level - 1, uint32_t(nx) / 2, uint32_t(ny) / 2)))
            mask |= 1u << i;
    }
    // True only for a tile with neighbours on some sides but not all: mask 9 gives true, 0 and 15
    // give false.
    return mask != 0 && mask != 15;
}

} // namespace ORVA
