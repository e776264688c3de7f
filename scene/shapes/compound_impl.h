// The implementation behind the compound shape: its four item tables, the style records the built
// geometry points at, and the per-tile build.
#pragma once

#include "shapes/draping_passes.h"
#include "shapes/line_draping.h"

#include <orva/scene/gls_compound.h>
#include <orva/scene/primitives.h>

#include <list>
#include <map>
#include <vector>

namespace ORVA
{
namespace detail
{
// The style record a built group points at (as its group data); the draw callback reads it every
// time the group is drawn.
struct compound_draw_unit
{
    static constexpr uint8_t kLine = 0;
    static constexpr uint8_t kFillInSpace = 1;
    static constexpr uint8_t kFillDraped = 2;
    // shown: bit 0 visible; the value 2, hidden when the tiles were last built.
    static constexpr uint8_t kHiddenAtBuild = 2;

    uint8_t kind = kLine;
    uint8_t shown = 1;
    uint8_t blend = 0;
    glLOD lod;
    const void *ident = nullptr;
    shape_line_style line{};
    shape_fill_style fill{};

    bool visible() const noexcept { return (shown & 1) != 0; }
};

// The lod of a text or icon primitive as the primitive's owner: hidden in the panes where the
// region is off.
class compound_region_owner final : public primitive_owner
{
public:
    explicit compound_region_owner(const glLOD &lod) : m_lod(lod) {}
    bool hidden_in(const view_pane *pane) const noexcept override;
    bool shown_in(int pane) const noexcept { return m_lod.impl() == nullptr || m_lod.impl()->shown_in(pane); }
    void owner_add_reference() noexcept override { m_count.fetch_add(1, std::memory_order_relaxed); }
    void owner_release() noexcept override
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    ~compound_region_owner() = default;
    glLOD m_lod;
    std::atomic<int32_t> m_count{0};
};
} // namespace detail

// Bits of an item's flags beside the altitude mode in bits 0-1.
namespace compound_flags
{
inline constexpr uint32_t kModeMask = 0x3;
inline constexpr uint32_t kClosed = 0x10000;
inline constexpr uint32_t kSimplify = 0x20000;
inline constexpr uint32_t kExtrude = 0x40000;
inline constexpr uint32_t kOutline = 0x80000;
inline constexpr uint32_t kFilled = 0x100000;
inline constexpr uint32_t kVerticalFace = 0x200000;    // polygons
inline constexpr uint32_t kVerticalWriting = 0x200000; // texts
inline constexpr uint32_t kHittable = 0x400000;
inline constexpr uint32_t kReversed = 0x800000;
inline constexpr uint32_t kGreatCircle = 0x1000000;
inline constexpr uint32_t kAlternateDepth = 0x2000000;
inline constexpr uint32_t kTerrainForMissingAltitude = 0x4000000;
inline constexpr uint32_t kSortClass = 0xA00000;
} // namespace compound_flags

// A latitude at or above pi/2 lies in no tile by the half-open test, so item locations stop short.
inline constexpr double kCompoundTopLatitude = 1.5707963266948965;

struct compound_line_item
{
    latlon_range bounds{0, 0, 0, 0};
    latlonalt_line_t points;
    detail::compound_draw_unit line_unit;
    detail::compound_draw_unit wall_unit;
    uint32_t flags = 0;
};

struct compound_polygon_item
{
    latlon_range bounds{0, 0, 0, 0};
    latlonalt_line_t outer;
    std::list<latlonalt_line_t> holes;
    detail::compound_draw_unit outline_unit;
    detail::compound_draw_unit fill_unit;
    uint32_t flags = 0;
    double top_altitude = 0;
};

struct compound_text_item
{
    intrusive_ptr<detail::text_primitive_impl> primitive;
    latlonalt location;
    detail::compound_draw_unit leader_unit;
    color_4<unsigned char> color{0, 0, 0, 0};
    color_4<unsigned char> halo_color{0, 0, 0, 0};
    color_4<unsigned char> frame_color{0, 0, 0, 0};
    int32_t font = 2;
    uint32_t flags = 0;
    uint8_t halign = 0;
    uint8_t valign = 0;
    point2i offset{0, 0};
};

struct compound_icon_item
{
    intrusive_ptr<detail::image_primitive_impl> primitive;
    latlonalt location;
    detail::compound_draw_unit leader_unit;
    float scale_x = 1;
    float scale_y = 1;
    uint32_t flags = 0;
};

class gls_compound_impl : public glshape_impl
{
public:
    // Map nodes never move, so the groups built from an item keep pointing at its units.
    using key = uintptr_t;
    template <class Item> using table = std::multimap<key, Item>;

    explicit gls_compound_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    void release_buffers() override {}

    // The union of every item's box, lines, polygons, then text and icon locations.
    void update_bounds();
    // The draw callback of the built buffers.
    static bool draw_group(detail::group_hook_record &record);

    table<compound_line_item> lines;
    table<compound_polygon_item> polygons;
    table<compound_text_item> texts;
    table<compound_icon_item> icons;
    std::vector<compound_polygon_item *> polygon_order;
    double polygon_floating_ratio = 0.95;
};

namespace detail
{
// The width rule of the compound's records: above 0 clamped to 1..20, otherwise -(clamp(-w, 1, 20)).
shape_line_style normalised_line(const shape_line_style &line) noexcept;
// The fill rule: style 1 has no pattern and no colour; style 2 with pattern 40 is solid, with 41 no
// fill; any other style has no pattern.
shape_fill_style normalised_fill(const shape_fill_style &fill) noexcept;

// The great-circle points of a line's consecutive pairs (not the closing pair) on the sphere of
// radius 6370000 m: each pair's points 1, 2, ... degrees along it, at radii running from R +
// altitude(A) to R + altitude(B) with the angle; a pair under one arc second gives its ends only.
// Shared points are written once.
void compound_subdivide(const latlonalt *points, size_t count, std::vector<point_3<double>> &out);
} // namespace detail
} // namespace ORVA
