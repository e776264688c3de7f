// The 1-bit bitmaps of the point markers of one size, painted on first use into a canvas that all
// caches of the process share, and drawn with glBitmap at a projected point in the current colour.
// Bitmap index 2 x type is the filled symbol of a marker type (0 to 10), 2 x type + 1 its outline.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/lock.h>
#include <orva/scene/export.h>
#include <orva/xbuffer.h>

#include <platform/gdi_records.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
class marker_bitmap_cache : public reference_counter_impl<marker_bitmap_cache>
{
public:
    static constexpr int kBitmapCount = 22;

    marker_bitmap_cache() noexcept = default;
    marker_bitmap_cache(const marker_bitmap_cache &) = delete;
    marker_bitmap_cache &operator=(const marker_bitmap_cache &) = delete;

    // Empties the cache and takes the new size; false when the shared canvas cannot be made.
    bool set_size(int32_t width, int32_t height);
    // The bitmap's rows (row_bytes() each, height() of them, bottom row first as glBitmap takes
    // them), painted on first use; null for an index outside 0 to 21 or without a canvas.
    const unsigned char *get(int index);
    // Draws bitmap index centred on position (relative to the draw context's origin) moved by
    // offset pixels; false for an index outside 0 to 21.
    bool draw(const point_3<double> &position, point2i offset, int index);

    int32_t width() const noexcept { return m_width; }
    int32_t height() const noexcept { return m_height; }
    int32_t row_bytes() const noexcept { return m_row_bytes; }
    // The bytes a cache of that size keeps per row and its rows.
    static int32_t row_bytes_of(int32_t width) noexcept { return ((((width + 1) & ~1) + 7) / 8 + 3) & ~3; }
    static int32_t rows_of(int32_t height) noexcept { return (height + 1) & ~1; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_row_bytes = 0;
    std::vector<int64_t> m_offsets;
    xbuffer m_store;
    ex_lock::object m_lock;
};
} // namespace ORVA::detail

namespace platform
{
class mono_canvas;
}

namespace ORVA
{
// Paints the symbol of a marker type (0 to 10; others draw nothing) into the canvas at (0, 0)
// with the canvas's pen, brush and background colour; solid rectangles are filled with the
// background colour.
ORVA_SCENE_EXPORT void glDrawPointShape(platform::mono_canvas &dc, int type, bool filled, platform::SIZE size);
} // namespace ORVA
