// The codes a render-state record holds for its comparison functions and blend factors (indices
// into the GL enum tables of render_state.cpp) and the drawing modes of a primitive group.
#pragma once

#include <cstdint>

namespace ORVA::detail
{
// Depth and alpha comparisons (GL_NEVER .. GL_ALWAYS).
inline constexpr uint8_t kLess = 1;
inline constexpr uint8_t kLessOrEqual = 3;
inline constexpr uint8_t kAlways = 7;
// Blend factors (GL_ZERO, GL_ONE, ..., GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ...).
inline constexpr uint8_t kBlendSrcAlpha = 4;
inline constexpr uint8_t kBlendOneMinusSrcAlpha = 5;
// Shade models (GL_FLAT, GL_SMOOTH).
inline constexpr uint8_t kShadeSmooth = 1;

// Primitive group modes: indices into the mode table of primitive_buffer.cpp.
inline constexpr uint32_t kModePoints = 0;
inline constexpr uint32_t kModeLineStrip = 1;
inline constexpr uint32_t kModeLines = 3;
inline constexpr uint32_t kModeQuadStrip = 7;
} // namespace ORVA::detail
