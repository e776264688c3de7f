// The implementations behind gls_bar and gls_bar_text, and the sizing and layout rules they share.
#pragma once

#include "objects/bar_records.h"

#include <functional>

namespace ORVA
{
namespace detail
{
// v + 0.5 truncated: the rounding of the scaled pixel values.
inline int32_t bar_round(double v) noexcept
{
    return static_cast<int32_t>(v + 0.5);
}
// The pixel scale of a record at distance w from the eye: ppi / 96, times full_size_scale /
// (w x scale_factor) when the map scale there is beyond the full-size scale.
double bar_scale(int32_t ppi, double full_size_scale, double w, double scale_factor) noexcept;
// The font type a label of the type takes at scale g (-1: too small to draw).
font_type shrink_font(font_type type, double g, int32_t ppi) noexcept;
// Lays the labels of one record out so that none overlaps an earlier one: each label's bounds
// (left, top, right, bottom about its reference point, y down) come from measure.
void layout_labels(std::vector<glsBar::text_item> &labels, const std::function<rect2i(const glsBar::text_item &)> &measure);
} // namespace detail

class gls_bar_impl : public gls_bar_implT<glsBar::bar_dataT<glsBar::bar_item>>
{
public:
    gls_bar_impl() noexcept : gls_bar_implT(0) {}
    void draw(detail::tile_overlay_context &c) override;

    color_4<uint8_t> grid_color{0, 0, 0, 128};
};

class gls_bar_text_impl : public gls_bar_implT<glsBar::bar_dataT<glsBar::text_item>>
{
public:
    gls_bar_text_impl() noexcept : gls_bar_implT(2) {}
    void draw(detail::tile_overlay_context &c) override;
};
} // namespace ORVA
