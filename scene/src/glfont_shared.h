// The glyph fonts' shared rendering buffer as it stands, for tests of its reuse.
#pragma once

#include <cstdint>

namespace ORVA::detail
{
struct glyph_buffer_shape
{
    const uint8_t *bits;
    int row_bytes;
    int rows;
};
glyph_buffer_shape shared_glyph_buffer() noexcept;
} // namespace ORVA::detail
