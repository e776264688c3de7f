// The glyph font: records rendered once into the store, drawn with glBitmap.
#include <orva/scene/glfont.h>

#include "gl_api.h"
#include "glfont_shared.h"

#include <orva/text_scan.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace ORVA
{
namespace
{
constexpr size_t max_count = 4294967295u;
// LOGFONT escapements count tenths of a degree counter-clockwise, so this is a quarter turn
// clockwise: the text runs downwards.
constexpr int32_t vertical_escapement = -900;

// The rendering buffer every font shares: one-bit rows, top-down here (the record copies the
// bottom rows), recreated only when a larger font needs it.
struct shared_raster
{
    // Guards all the members below. Where a font's own m_lock is held too, it is taken first, as
    // in load and in draw through render_glyph; taking them the other way round could deadlock.
    std::mutex lock;
    std::unique_ptr<uint8_t[]> bits;
    int row_bytes = 0;
    int rows = 0;
    // Not owned. The pointer belongs to the font that set it, and cleanup clears it before that
    // raster is deleted.
    const platform::glyph_raster *selected = nullptr;
};

shared_raster &shared()
{
    static shared_raster s;
    return s;
}

// Surrogates become the replacement character one by one. Where wchar_t has 16 bits, a character
// outside the basic plane therefore yields two replacement glyphs; where it has 32 bits, such a
// character passes through unchanged.
char32_t code_point(wchar_t c) noexcept
{
    auto u = static_cast<uint32_t>(c);
    return (u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) ? U'\xFFFD' : static_cast<char32_t>(u);
}

size_t terminated_length(const wchar_t *text) noexcept
{
    size_t n = 0;
    while (n < max_count && text[n] != 0)
        ++n;
    return n;
}

size_t cut(size_t count) noexcept { return std::min(count, max_count); }

// Positions the raster like a text: at the position, or, outside the clip, at the window origin
// with the position added to the move so that the raster stays valid off the viewport.
void start_raster(const point_3<double> &position, double dx, double dy, const rect2i *clip)
{
    auto &g = detail::gl();
    const auto x = static_cast<int64_t>(position.x);
    const auto y = static_cast<int64_t>(position.y);
    // GL marks the raster position invalid when glRasterPos falls outside the view volume, and
    // then ignores the bitmaps that follow, but a move made by glBitmap does not invalidate it.
    // With a clip of 0 to 100 and a position of (-20, 10), the raster starts at (0, 0) and is
    // moved by (-20, 10) plus the offset. This matches the direct path only if the matrices map
    // one unit to one pixel. The right and bottom edges count as outside.
    if (!clip || (clip->left <= x && x < clip->right && clip->top <= y && y < clip->bottom))
        g.glRasterPos3d(position.x, position.y, position.z);
    else
    {
        g.glRasterPos2i(0, 0);
        dx += position.x;
        dy += position.y;
    }
    // An empty bitmap draws nothing but still advances the raster position, and the advance is in
    // window pixels.
    g.glBitmap(0, 0, 0, 0, static_cast<GLfloat>(dx), static_cast<GLfloat>(dy), nullptr);
}
} // namespace

namespace detail
{
// The lock covers only the reading of the three values. The pointer stays valid until a later load
// has to enlarge the buffer.
glyph_buffer_shape shared_glyph_buffer() noexcept
{
    shared_raster &s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    return {s.bits.get(), s.row_bytes, s.rows};
}
} // namespace detail

glfont_impl::glfont_impl() noexcept = default;
glfont_impl::glfont_impl(bool is_static) noexcept : reference_counter_impl<glfont_impl>(is_static) {}
// A copy starts as an empty font with its own reference count, and has to be loaded before it can
// draw. Copying m_hfont would leave two owners that both delete it.
glfont_impl::glfont_impl(const glfont_impl &) noexcept : reference_counter_impl<glfont_impl>() {}
glfont_impl::~glfont_impl() { cleanup(); }

// The shared selection is dropped before the raster is deleted, so that it never points at a dead
// one. m_lock is not taken here; load already holds it when it calls this.
void glfont_impl::cleanup()
{
    if (m_hfont)
    {
        shared_raster &s = shared();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.selected == m_hfont)
            s.selected = nullptr;
    }
    delete m_hfont;
    m_hfont = nullptr;
    m_store.clear();
    m_index.clear();
    m_supplementary.clear();
    m_max_width = m_width_bytes = m_height = m_line_height = 0;
    m_fat = m_vert = false;
}

bool glfont_impl::load(const wchar_t *face_name, int32_t height, uint8_t char_set, int32_t weight, bool italic,
                       bool fat)
{
    LOGFONTW font{};
    if (face_name)
        wcslcpy(font.lfFaceName, face_name, 32);
    font.lfHeight = height;
    font.lfCharSet = char_set;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    return load(font, fat);
}

// The old font is discarded first, so a load that fails leaves the object empty and draw then
// returns false. The members are set only after the last step that can fail.
bool glfont_impl::load(const LOGFONTW &request, bool fat)
{
    ex_lock hold(m_lock);
    cleanup();
    LOGFONTW font = request;
    const bool vert = font.lfFaceName[0] == L'@';
    if (vert)
        font.lfEscapement = vertical_escapement;
    std::unique_ptr<platform::glyph_raster> raster = platform::glyph_raster::create(font);
    if (!raster)
        return false;
    const platform::text_metrics &tm = raster->metrics();
    // The two extra pixels are room for a one-pixel margin on each side. A vertical font is
    // turned, so its cell width comes from the text height and its cell height from the character
    // width.
    const int max_width = vert ? tm.tmHeight : tm.tmMaxCharWidth + 2;
    const int height = vert ? tm.tmMaxCharWidth + 2 : tm.tmHeight;
    // Rows are rounded up to whole bytes and then to a multiple of four, the default unpack
    // alignment with which glBitmap reads them. A width of 35 pixels gives 5 bytes, stored as 8.
    const int width_bytes = ((max_width + 7) / 8 + 3) & ~3;
    if (max_width <= 0 || height <= 0)
        return false;
    {
        shared_raster &s = shared();
        std::lock_guard<std::mutex> hold_shared(s.lock);
        if (s.row_bytes < width_bytes || s.rows < height + 2)
        {
            // The raster serves every font loaded so far: it only grows, in each dimension on its
            // own, so a tall narrow font never leaves a wide one rows too short to copy from.
            const int row_bytes = std::max(s.row_bytes, width_bytes);
            const int rows = std::max(s.rows, height + 2);
            const size_t bytes = static_cast<size_t>(row_bytes) * static_cast<size_t>(rows);
            s.bits.reset(new (std::nothrow) uint8_t[bytes]);
            if (!s.bits)
            {
                s.row_bytes = s.rows = 0;
                return false;
            }
            std::memset(s.bits.get(), 0, bytes);
            s.row_bytes = row_bytes;
            s.rows = rows;
        }
        s.selected = raster.get();
    }
    // Ownership passes to the font here; until now an early return would have freed the raster by
    // itself.
    m_hfont = raster.release();
    m_fat = fat;
    m_vert = vert;
    m_max_width = max_width;
    m_height = height;
    m_width_bytes = width_bytes;
    // Horizontal lines are spaced at 1.4 times the height, in whole pixels: a height of 16 gives
    // 22.
    m_line_height = vert ? height : height * 14 / 10;
    return true;
}

// The caller holds m_lock and has already grown m_store, so that a full record fits at this byte
// offset.
void glfont_impl::render_glyph(char32_t c, int64_t offset)
{
    shared_raster &s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    s.selected = m_hfont;
    glyph_data *record = reinterpret_cast<glyph_data *>(m_store.data() + offset);
    record->advance = static_cast<float>(m_hfont->advance(c));
    // Cleared whole, so that a smaller font leaves no ink of a larger one in the margins.
    std::memset(s.bits.get(), 0, static_cast<size_t>(s.row_bytes) * static_cast<size_t>(s.rows));
    platform::mono_bitmap target{s.row_bytes * 8, s.rows, s.row_bytes, s.bits.get()};
    const int x0 = m_vert ? m_hfont->metrics().tmHeight + 1 : 1;
    // Puts the glyph just above the bottom margin row. With 40 rows and a height of 16, y0 is 23:
    // the cell covers rows 23 to 38, and the copy below takes rows 39 up to 22, which are the 16
    // rows and one margin row on either side.
    const int y0 = s.rows - m_height - 1;
    if (m_fat)
    {
        // The fat look is the combined ink of four copies, each shifted by one pixel. A larger
        // shift would run out of the one-pixel margin.
        m_hfont->render(c, x0 - 1, y0, target);
        m_hfont->render(c, x0 + 1, y0, target);
        m_hfont->render(c, x0, y0 - 1, target);
        m_hfont->render(c, x0, y0 + 1, target);
    }
    else
        m_hfont->render(c, x0, y0, target);
    // The record holds the bottom height + 2 rows, bottom row first.
    for (int r = 0; r < m_height + 2; ++r)
        std::memcpy(record->bits + static_cast<size_t>(r) * m_width_bytes,
                    s.bits.get() + static_cast<size_t>(s.rows - 1 - r) * s.row_bytes,
                    static_cast<size_t>(m_width_bytes));
}

// Renders a glyph on first use and finds it by offset afterwards; -1 marks one not rendered yet.
// Offsets are kept instead of pointers because growing m_store can move the records. For the same
// reason the returned reference holds only until the next call that adds a glyph. The caller must
// hold m_lock.
glyph_data &glfont_impl::get_glyph(wchar_t wc)
{
    const char32_t c = code_point(wc);
    int64_t *entry = nullptr;
    if (c < 0x10000)
    {
        // The index reaches just as far as the highest character used: U+4E00 alone makes it 19969
        // entries long.
        if (m_index.size() < c + 1u)
            m_index.resize(c + 1u, -1);
        entry = &m_index[c];
    }
    else
        entry = &m_supplementary.try_emplace(c, -1).first->second;
    if (*entry == -1)
    {
        const size_t offset = m_store.size();
        // The 4 bytes are the float advance in front of the rows. A height of 16 with 4-byte rows
        // takes 4 + 18 * 4 = 76 bytes. Row sizes are multiples of four, so each record, and with
        // it the float, starts at a multiple of four.
        m_store.resize(offset + 4 + static_cast<size_t>(m_height + 2) * m_width_bytes);
        *entry = static_cast<int64_t>(offset);
        render_glyph(c, *entry);
    }
    return *reinterpret_cast<glyph_data *>(m_store.data() + *entry);
}

bool glfont_impl::draw(const point_3<double> &position, point2i offset, const rect2i *clip, const wchar_t *text,
                       size_t count)
{
    if (!m_hfont)
        return false;
    ex_lock hold(m_lock);
    count = cut(count);
    start_raster(position, offset.x - 1.0, offset.y + 1.0, clip);
    auto &g = detail::gl();
    float sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (text[i] == L'\n')
        {
            // The raster position is only ever moved relatively, so sum remembers the way back to
            // the start of the line. With a line height of 22 a horizontal feed goes 21 pixels
            // down. In a vertical font sum is negative, so -sum leads back up, and the next column
            // lies to the left.
            if (m_vert)
                g.glBitmap(0, 0, 0, 0, static_cast<GLfloat>(1 - m_line_height), -sum, nullptr);
            else
                g.glBitmap(0, 0, 0, 0, -sum, static_cast<GLfloat>(1 - m_line_height), nullptr);
            sum = 0;
            continue;
        }
        glyph_data &glyph = get_glyph(text[i]);
        const float advance = glyph.advance;
        if (m_vert)
        {
            g.glBitmap(m_max_width, m_height + 2, 0, 0, 0, -advance, glyph.bits);
            sum -= advance;
        }
        else
        {
            g.glBitmap(m_max_width, m_height + 2, 0, 0, advance, 0, glyph.bits);
            sum += advance;
        }
    }
    return true;
}

bool glfont_impl::draw(const point_3<double> &position, point2i offset, const rect2i *clip, const wchar_t *text)
{
    if (!text)
        return false;
    return draw(position, offset, clip, text, terminated_length(text));
}

bool glfont_impl::draw(const point_3<double> &position, point2i offset, const rect2i *clip, const CStringW &text)
{
    return draw(position, offset, clip, text.GetString(), static_cast<size_t>(text.GetLength()));
}

void glfont_impl::draw_frame(const point_3<double> &position, point2i offset, const rect2i *clip,
                             const rect2i &frame, color_4<unsigned char> color)
{
    auto &g = detail::gl();
    start_raster(position, static_cast<double>(offset.x) + frame.left - 1,
                 static_cast<double>(offset.y) + frame.top + 1, clip);
    // One pixel is stretched over the whole frame: a frame from -3 to 13 is drawn with a
    // horizontal zoom of 16. The zoom is persistent GL state, so it is set back to 1 below;
    // otherwise later pixel rectangles would be stretched too.
    g.glPixelZoom(static_cast<GLfloat>(frame.right - frame.left), static_cast<GLfloat>(frame.bottom - frame.top));
    const unsigned char pixel[4] = {color.r, color.g, color.b, color.a};
    g.glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    g.glPixelZoom(1, 1);
}

void glfont_impl::draw_frame(const point_3<double> &position, point2i offset, const rect2i *clip,
                             const wchar_t *text, size_t count, color_4<unsigned char> color)
{
    const rect2i b = get_bounds(text, count);
    // Has to be tested before the border of 3 is added, since after that no rectangle would be
    // empty. It also covers a font that is not loaded, whose bounds are all zero.
    if (b.left == b.right || b.top == b.bottom)
        return;
    draw_frame(position, offset, clip, rect2i{b.left - 3, b.top - 3, b.right + 3, b.bottom + 3}, color);
}

// Needs m_lock, because measuring renders any glyph not used before. The result can be smaller
// than what draw covers: advances of 7.6 and 8.9 count as 7 + 8 = 15, while draw moves by 16.5.
glfont_impl::line_sums glfont_impl::measure_lines(const wchar_t *text, size_t count)
{
    line_sums sums;
    count = text ? cut(count) : 0;
    int sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (text[i] == L'\n')
        {
            ++sums.feeds;
            sum = 0;
            continue;
        }
        // Advances are truncated before they are added.
        sum += static_cast<int>(get_glyph(text[i]).advance);
        sums.longest = std::max(sums.longest, sum);
    }
    return sums;
}

// Each feed adds the same step that draw moves by. A height of 16 with a line height of 22 and two
// feeds gives 16 + 2 * 21 = 58. A trailing line feed counts as a further line.
size2i glfont_impl::get_extent(const wchar_t *text, size_t count)
{
    if (!m_hfont)
        return {0, 0};
    ex_lock hold(m_lock);
    const line_sums s = measure_lines(text, count);
    if (m_vert)
        return {m_max_width + s.feeds * (m_line_height - 1), s.longest};
    return {s.longest, m_height + s.feeds * (m_line_height - 1)};
}

size2i glfont_impl::get_extent(const wchar_t *text)
{
    return get_extent(text, text ? terminated_length(text) : 0);
}

size2i glfont_impl::get_extent(const CStringW &text)
{
    return get_extent(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Relative to the origin of the first line, with y growing upwards, so top is the smaller value.
// For a height of 16, a line height of 22 and two feeds, top is -42 and bottom is 16, which spans
// the 58 pixels that get_extent reports.
rect2i glfont_impl::get_bounds(const wchar_t *text, size_t count)
{
    if (!m_hfont)
        return {0, 0, 0, 0};
    ex_lock hold(m_lock);
    const line_sums s = measure_lines(text, count);
    // Vertical: the smallest of height - column sum over the columns comes from the longest one.
    if (m_vert)
        return {-s.feeds * (m_line_height - 1), m_height - s.longest, m_max_width, m_height};
    return {0, -s.feeds * (m_line_height - 1), s.longest, m_height};
}

rect2i glfont_impl::get_bounds(const wchar_t *text)
{
    return get_bounds(text, text ? terminated_length(text) : 0);
}

int glfont_impl::get_char_width(wchar_t c)
{
    if (!m_hfont)
        return 0;
    ex_lock hold(m_lock);
    return static_cast<int>(get_glyph(c).advance);
}

point2i glfont_impl::calc_relative_offset(size2i size) const
{
    point2i p;
    p.y = size.height / 2 - m_height;
    // The horizontal half is truncated towards zero, so widths of 15 and 16 both give -7.
    p.x = m_vert ? size.width / 2 - m_height : static_cast<int32_t>(std::trunc(0.5 - 0.5 * size.width));
    return p;
}

point2i glfont_impl::calc_relative_offset(const wchar_t *text, size_t count)
{
    return calc_relative_offset(get_extent(text, count));
}

// Null or empty text measures as one line without width, so a horizontal font of height 16 gives
// the offset (0, -8).
point2i glfont_impl::calc_relative_offset(const wchar_t *text)
{
    return calc_relative_offset(get_extent(text));
}
} // namespace ORVA
