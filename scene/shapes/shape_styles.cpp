// Line stipples, the shape font table and the line style rule of the shapes.
#include "line_stipple.h"

#include <orva/scene/shape_styles.h>

#include <cmath>

namespace ORVA
{
namespace
{
// Answers font questions from this table and brings line styles into one normal form before they
// are stored. The row number is the font type, and shape_font is the range check behind the
// getters, which give an empty name, zero or false when there is no row. The search by size goes
// the other way: it scans the regular rows and follows the bold column to the matching row, which
// is the row itself where no bold one exists.
constexpr detail::shape_font_row kFonts[10] = {
    {10, 0, L"7.5pt", 0, 0},    {12, 0, L"9pt", 0, 1},      {14, 0, L"10.5pt", 1, 3},  {14, 700, L"10.5pt", 1, 3},
    {18, 0, L"13.5pt", 2, 5},   {18, 700, L"13.5pt", 3, 5}, {24, 0, L"18pt", 4, 7},    {24, 700, L"18pt", 5, 7},
    {36, 0, L"27pt", 6, 9},     {36, 700, L"27pt", 7, 9},
};
} // namespace

const detail::shape_font_row *detail::shape_font(font_type type) noexcept
{
    return type >= 0 && type <= 9 ? &kFonts[type] : nullptr;
}

uint16_t line_stipple(const shape_line_style &style)
{
    return detail::stipple_of_line_type(style.style);
}

uint16_t line_stipple(line_styles style)
{
    return detail::stipple_of_line_type(style);
}

line_styles line_stipple_style(unsigned short pattern)
{
    // The lowest style number with this pattern wins; an unknown pattern falls back to solid.
    for (int32_t s = 0; s <= 4; ++s)
        if (detail::stipple_of_line_type(s) == pattern)
            return line_styles(s);
    return line_solid;
}

const wchar_t *get_shape_font_name(font_type type)
{
    const auto *row = detail::shape_font(type);
    return row != nullptr ? row->name : L"";
}

double get_shape_font_size(font_type type)
{
    const auto *row = detail::shape_font(type);
    // Pixels at 96 per inch become points at 72 per inch: 14 pixels give 10.5.
    return row != nullptr ? row->pixel_height * 0.75 : 0.0;
}

int get_shape_font_pixel_height(font_type type)
{
    const auto *row = detail::shape_font(type);
    return row != nullptr ? row->pixel_height : 0;
}

bool get_shape_font_bold(font_type type)
{
    const auto *row = detail::shape_font(type);
    return row != nullptr && row->weight != 0;
}

font_type get_shape_font_type(double points, bool bold)
{
    // The inverse conversion: 10 points are about 13.3 pixels, nearest to the 14 pixel row, so the
    // result is type 2, or 3 when bold. On a tie the earlier, smaller row stays: 12 points are 16
    // pixels, as far from 14 as from 18, and give type 2.
    const double target = points * 96 / 72;
    int32_t best = 10;
    double best_distance = 0;
    for (int32_t t = 0; t < 10; ++t)
    {
        if (kFonts[t].weight != 0)
            continue;
        const double d = std::fabs(kFonts[t].pixel_height - target);
        // A NaN distance is never smaller, so a NaN size keeps 10.
        if (best == 10 ? d == d : d < best_distance)
        {
            best = t;
            best_distance = d;
        }
    }
    // 10 lies just past the table, so shape_font has no row for it.
    if (best == 10)
        return font_type(10);
    return font_type(bold ? kFonts[best].bold : best);
}

int32_t detail::clamp_line_width(int32_t width) noexcept
{
    // The sign is kept and the magnitude limited to 1 to 20: 35 gives 20, -3 stays -3, -35 gives
    // -20, and 0 becomes -1.
    if (width >= 1)
        return width > 20 ? 20 : width;
    // The most negative width has no positive counterpart: it counts as 0.
    const int64_t w = width == INT32_MIN ? 0 : -int64_t(width);
    return -int32_t(w < 1 ? 1 : w > 20 ? 20 : w);
}

bool detail::assign_line_style(const shape_line_style &source, shape_line_record &target)
{
    int32_t style = source.style;
    const int32_t width = clamp_line_width(int32_t(source.width));
    color_4<uint8_t> colour = source.colour;
    // A fully transparent line and a line of style none get the same style and colour, so
    // switching between them is no change. The width is still stored and compared.
    if (colour.a == 0 || style == line_none)
    {
        style = line_none;
        colour = {0, 0, 0, 0};
    }
    // False means that the target already held the normalised style and was not written.
    if (style == target.style && width == target.width && colour.r == target.colour.r &&
        colour.g == target.colour.g && colour.b == target.colour.b && colour.a == target.colour.a)
        return false;
    target.style = style;
    target.width = width;
    target.colour = colour;
    return true;
}
} // namespace ORVA
