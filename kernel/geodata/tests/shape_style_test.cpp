/*
 * Pins the memory layout of the two shape styles at compile time and checks at run time that
 * default construction clears them, while a braced list fills the fields in declaration order.
 */
#include "orva/geodata/shape_style.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace
{
using ORVA::shape_fill_style;
using ORVA::shape_line_style;

// Shared with the renderer and the user interface by position: two 32-bit fields, then RGBA bytes.
static_assert(sizeof(shape_line_style) == 12 && offsetof(shape_line_style, style) == 0 &&
              offsetof(shape_line_style, width) == 4 && offsetof(shape_line_style, colour) == 8);
// Size and offsets alone would also fit a float or an unsigned field, so the types are fixed
// separately.
static_assert(std::is_same_v<decltype(shape_line_style::style), int32_t> &&
              std::is_same_v<decltype(shape_line_style::width), int32_t>);
static_assert(sizeof(shape_fill_style) == 12 && offsetof(shape_fill_style, kind) == 0 &&
              offsetof(shape_fill_style, pattern) == 4 && offsetof(shape_fill_style, colour) == 8);
static_assert(std::is_same_v<decltype(shape_fill_style::kind), int32_t> &&
              std::is_same_v<decltype(shape_fill_style::pattern), int32_t>);
// Lets code that shares the structs copy them as raw bytes.
static_assert(std::is_trivially_copyable_v<shape_line_style> &&
              std::is_trivially_copyable_v<shape_fill_style>);

TEST(ShapeStyle, DefaultConstructionZeroesEveryField)
{
    const shape_line_style line;
    EXPECT_EQ(line.style, 0);
    EXPECT_EQ(line.width, 0);
    // The channels are unsigned, so the sum is zero only if each of them is.
    EXPECT_EQ(line.colour.r + line.colour.g + line.colour.b + line.colour.a, 0);
    const shape_fill_style fill;
    EXPECT_EQ(fill.kind, 0);
    EXPECT_EQ(fill.pattern, 0);
    EXPECT_EQ(fill.colour.r + fill.colour.g + fill.colour.b + fill.colour.a, 0);

    const shape_line_style dashed{2, 3, {10, 20, 30, 255}};
    EXPECT_EQ(dashed.width, 3);
    EXPECT_EQ(dashed.colour.a, 255);
}
} // namespace
