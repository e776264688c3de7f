// The navigation panel's button layout: for each button id 1 to 15 its shape in the panel's
// 160 x 160 frame (pixels, y down from the top-left). The picture generator paints the looks and
// rasterises the hit mask from this one table, and the tests probe the panel at its shapes.
//
// A pad of round buttons 2 (left), 11 (right), 3 (up) and 5 (down) around the free-rotation disc
// 12, with 1 and 4 at the pad's upper corners and 13 and 14 at its lower corners; the field-of-view
// row 6, 7, 8 below; the column 10, 9 on the right; 15 in the lower-right corner.
#pragma once

#include <cmath>

namespace ORVA::navigation_layout
{
inline constexpr int kFrame = 160;

enum class shape_kind
{
    circle,       // centre (x, y), radius r
    rounded_rect, // left x, top y, width w, height h, corner radius r
};

struct button_shape
{
    int id;
    shape_kind kind;
    double x, y, w, h, r;

    // Whether a point of the frame lies inside the shape.
    bool contains(double px, double py) const noexcept
    {
        if (kind == shape_kind::circle)
            return (px - x) * (px - x) + (py - y) * (py - y) < r * r;
        if (px < x || px >= x + w || py < y || py >= y + h)
            return false;
        // Outside the quarter circles of the corners.
        const double cx = px < x + r ? x + r : px > x + w - r ? x + w - r : px;
        const double cy = py < y + r ? y + r : py > y + h - r ? y + h - r : py;
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
    double centre_x() const noexcept { return kind == shape_kind::circle ? x : x + w / 2; }
    double centre_y() const noexcept { return kind == shape_kind::circle ? y : y + h / 2; }
};

// In id order: kButtons[id - 1] is button id.
// clang-format off
inline constexpr button_shape kButtons[15] = {
    {1, shape_kind::circle, 32, 32, 0, 0, 11},
    {2, shape_kind::circle, 26, 60, 0, 0, 12},
    {3, shape_kind::circle, 60, 26, 0, 0, 12},
    {4, shape_kind::circle, 88, 32, 0, 0, 11},
    {5, shape_kind::circle, 60, 94, 0, 0, 12},
    {6, shape_kind::rounded_rect, 12, 116, 32, 24, 6},
    {7, shape_kind::rounded_rect, 50, 116, 32, 24, 6},
    {8, shape_kind::rounded_rect, 88, 116, 32, 24, 6},
    {9, shape_kind::rounded_rect, 126, 60, 24, 40, 6},
    {10, shape_kind::rounded_rect, 126, 12, 24, 40, 6},
    {11, shape_kind::circle, 94, 60, 0, 0, 12},
    {12, shape_kind::circle, 60, 60, 0, 0, 15},
    {13, shape_kind::circle, 32, 88, 0, 0, 11},
    {14, shape_kind::circle, 88, 88, 0, 0, 11},
    {15, shape_kind::rounded_rect, 128, 116, 24, 32, 6},
};
// clang-format on

// The id of the shape that contains the point, else 0.
inline int button_at(double px, double py) noexcept
{
    for (const button_shape &b : kButtons)
        if (b.contains(px, py))
            return b.id;
    return 0;
}
} // namespace ORVA::navigation_layout
