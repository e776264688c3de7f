// OpenGL bitmap text. Each character is rasterised once, on first use, into a one-bit glyph record
// kept in a growing store; drawing places the records at the GL raster position with glBitmap.
// The font also measures texts (extent and ink bounds) and fills a frame behind a text.
//
// The count is the object's first member (the class has no virtual table) and it counts only
// while the count is 0 or more, so a font built with the static flag (-1) is never freed through
// it.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/lock.h>
#include <orva/scene/export.h>
#include <orva/string_type.h>
#include <orva/xbuffer.h>

#include <platform/glyph_raster.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ORVA
{
using platform::LOGFONTW;

// One record of the glyph store: the advance, then (height + 2) rows of width_bytes bytes, bottom
// row first, most significant bit leftmost, ink set.
struct glyph_data
{
    float advance;
    unsigned char bits[1];
};

class glfont_impl;
// Other deliverables use the library's copies of these members; the count base is declared before
// the class so that its instantiation carries the export.
extern template class ORVA_SCENE_EXPORT reference_counter_impl<glfont_impl>;

class ORVA_SCENE_EXPORT glfont_impl : public reference_counter_impl<glfont_impl>
{
public:
    // The font handle: the rasteriser of the loaded face.
    using HFONT = platform::glyph_raster *;

    glfont_impl() noexcept;
    // is_static: count -1, never counted.
    explicit glfont_impl(bool is_static) noexcept;
    // A copy is a new, empty font of its own: count 0.
    glfont_impl(const glfont_impl &) noexcept;
    glfont_impl &operator=(const glfont_impl &) = delete;
    ~glfont_impl();

    bool load(const LOGFONTW &font, bool fat);
    bool load(const wchar_t *face_name, int32_t height, uint8_t char_set, int32_t weight, bool italic, bool fat);

    bool draw(const point_3<double> &position, point2i offset, const rect2i *clip, const wchar_t *text,
              size_t count);
    bool draw(const point_3<double> &position, point2i offset, const rect2i *clip, const wchar_t *text);
    bool draw(const point_3<double> &position, point2i offset, const rect2i *clip, const CStringW &text);

    // A filled rectangle of the frame's size, placed like a text.
    static void draw_frame(const point_3<double> &position, point2i offset, const rect2i *clip,
                           const rect2i &frame, color_4<unsigned char> color);
    // The text's bounds grown by 3 pixels on every side; nothing for empty bounds.
    void draw_frame(const point_3<double> &position, point2i offset, const rect2i *clip, const wchar_t *text,
                    size_t count, color_4<unsigned char> color);

    size2i get_extent(const wchar_t *text, size_t count);
    size2i get_extent(const wchar_t *text);
    size2i get_extent(const CStringW &text);
    // In GL window orientation: y upwards, origin at the text's start.
    rect2i get_bounds(const wchar_t *text, size_t count);
    rect2i get_bounds(const wchar_t *text);
    int get_char_width(wchar_t c);

    // Added to a point, centres a text of that size on it.
    point2i calc_relative_offset(size2i size) const;
    point2i calc_relative_offset(const wchar_t *text, size_t count);
    point2i calc_relative_offset(const wchar_t *text);

    HFONT hfont() const noexcept { return m_hfont; }
    int max_width() const noexcept { return m_max_width; }
    int width_bytes() const noexcept { return m_width_bytes; }
    int height() const noexcept { return m_height; }
    int line_height() const noexcept { return m_line_height; }
    bool is_fat() const noexcept { return m_fat; }
    bool is_vert() const noexcept { return m_vert; }

    // The glyph index's size (code points below 0x10000) and one entry: -1 while not rendered.
    size_t glyph_index_size() const noexcept { return m_index.size(); }
    int64_t glyph_index_entry(size_t c) const noexcept { return c < m_index.size() ? m_index[c] : -1; }
    const xbuffer &glyph_store() const noexcept { return m_store; }

private:
    // The longest line (column) as a sum of truncated advances, and the number of line feeds.
    struct line_sums
    {
        int longest = 0;
        int feeds = 0;
    };
    line_sums measure_lines(const wchar_t *text, size_t count);
    glyph_data &get_glyph(wchar_t c);
    void render_glyph(char32_t c, int64_t offset);
    void cleanup();

    xbuffer m_store;
    std::vector<int64_t> m_index;
    std::map<char32_t, int64_t> m_supplementary;
    ex_lock::object m_lock;
    HFONT m_hfont = nullptr;
    int m_max_width = 0;
    int m_width_bytes = 0;
    int m_height = 0;
    int m_line_height = 0;
    bool m_fat = false;
    bool m_vert = false;
};

extern template class ORVA_SCENE_EXPORT intrusive_ptr<glfont_impl>;
} // namespace ORVA
