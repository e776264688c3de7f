// The implementation behind gls_compound_points.
#pragma once

#include <orva/scene/gls_compound_points.h>

#include <functional>
#include <map>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
// The automatic value of a label offset component.
inline constexpr int32_t kAutomaticOffset = 0x7FFFFFFF;
} // namespace detail

// Never cached, never 3-D: drawn tile by tile in the list of its render order.
class gls_compound_points_impl : public glshape_impl
{
public:
    struct point_item
    {
        const void *ident = nullptr;
        latlon position{0, 0};
        double altitude = 0;
        __gls_compound_point_style style;
        uint32_t size_class = 0;
        CStringW text;
        point2i offset{detail::kAutomaticOffset, detail::kAutomaticOffset};
        bool has_altitude = false;
    };
    // Ascending ident address; one ident's items in insertion order.
    using item_map = std::multimap<const void *, point_item, std::less<const void *>>;

    explicit gls_compound_points_impl(int order) noexcept : glshape_impl(flag_byte(false, order)) {}
    void draw(detail::tile_overlay_context &c) override;

    // The union of the item positions; (0, 0, 0, 0) without items.
    void update_bounds() noexcept;
    // The label offset an item draws with: automatic components from the extent of its text in the
    // type-2 font (x centres it, y lifts it by the nominal marker size at the target's resolution).
    static point2i label_offset(const point_item &item, const size2i &extent, int32_t dpi) noexcept;

    item_map items;
};
} // namespace ORVA
