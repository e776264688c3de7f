// The marker symbols, their painter and the cache of their 1-bit bitmaps.
#include <orva/scene/marker_cache.h>

#include "gl_api.h"

#include <platform/mono_canvas.h>

#include <mutex>

namespace ORVA
{
namespace
{
using platform::mono_canvas;
using platform::POINT;

constexpr platform::COLORREF kBlack = 0x000000;
constexpr platform::COLORREF kWhite = 0xFFFFFF;

void line(mono_canvas &dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const POINT p[2] = {{x0, y0}, {x1, y1}};
    dc.polyline(p, 2);
}

// A solid rectangle in the background colour.
void solid(mono_canvas &dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    dc.opaque_rect(platform::RECT{left, top, right, bottom});
}

void square_outline(mono_canvas &dc, int32_t w, int32_t h)
{
    const POINT p[5] = {{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}, {1, 1}};
    dc.polyline(p, 5);
}

void cross(mono_canvas &dc, int32_t w, int32_t h, bool filled)
{
    if (filled)
    {
        line(dc, 1, 1, w - 1, h - 1);
        line(dc, w - 2, 1, 0, h - 1);
        if (w >= 9 && h >= 9)
        {
            line(dc, 2, 1, w - 1, h - 2);
            line(dc, 1, 2, w - 2, h - 1);
            line(dc, w - 3, 1, 0, h - 2);
            line(dc, w - 2, 2, 1, h - 1);
        }
        return;
    }
    // The outline of two bars of width 2d along the diagonals.
    const int32_t d = w >= 9 && h >= 9 ? 2 : 1;
    const int32_t r = w - 1;
    const int32_t b = h - 1;
    const int32_t cl = (w - 1) / 2;
    const int32_t cr = w - 1 - cl;
    const int32_t ct = (h - 1) / 2;
    const int32_t cb = h - 1 - ct;
    const POINT p[] = {{0, d},          {d, 0},          {cl, ct - d}, {cr, ct - d}, {r - d, 0},
                       {r, d},          {cr + d, ct},    {cr + d, cb}, {r, b - d},   {r - d, b},
                       {cr, cb + d},    {cl, cb + d},    {d, b},       {0, b - d},   {cl - d, cb},
                       {cl - d, ct}};
    dc.polygon(p, static_cast<int32_t>(sizeof p / sizeof p[0]));
}

// A run of pixels on one row, columns x0 to x1, in the background colour (outside the image: cut).
void run(mono_canvas &dc, int32_t w, int32_t y, int32_t x0, int32_t x1)
{
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 >= w ? w - 1 : x1;
    if (x0 <= x1 && y >= 0)
        solid(dc, x0, y, x1 + 1, y + 1);
}

// The triangle with its apex up, in strips two rows high starting at rows 1, 3, 5 ... while the
// start row is below s - 1; strip k covers columns h - 1 - k to h + k (h = s / 2). The outline: the
// two apex pixels, one column on each side of every strip and the whole bottom row.
void triangle(mono_canvas &dc, int32_t w, int32_t h, bool filled)
{
    const int32_t s = w;
    const int32_t half = s / 2;
    for (int32_t k = 0, start = 1; start < s - 1 && start < h; ++k, start += 2)
        for (int32_t y = start; y < start + 2 && y < h; ++y)
        {
            if (filled)
                run(dc, w, y, half - 1 - k, half + k);
            else
            {
                run(dc, w, y, half - 2 - k, half - 2 - k);
                run(dc, w, y, half + 1 + k, half + 1 + k);
            }
        }
    if (!filled)
    {
        run(dc, w, 0, half - 1, half);
        run(dc, w, h - 1, 0, w - 1);
    }
}

// The trapezoid with its narrow side up (q = s / 4): strips two rows high starting at rows q + 1,
// q + 3 ... while the start row is below s - q - 4, strip k covering columns q - 1 - k to s - q + k,
// then a single row one pixel wider on each side. The outline: the top edge on row q (columns q - 1
// to s - q), one pixel outside the fill on each of its rows, and the whole row below the fill.
void trapezoid(mono_canvas &dc, int32_t w, int32_t h, bool filled)
{
    const int32_t s = w;
    const int32_t q = s / 4;
    int32_t k = 0;
    int32_t y = q + 1;
    const auto fill_row = [&](int32_t row, int32_t x0, int32_t x1)
    {
        if (row >= h)
            return;
        if (filled)
            run(dc, w, row, x0, x1);
        else
        {
            run(dc, w, row, x0 - 1, x0 - 1);
            run(dc, w, row, x1 + 1, x1 + 1);
        }
    };
    for (; y < s - q - 4; ++k, y += 2)
    {
        fill_row(y, q - 1 - k, s - q + k);
        fill_row(y + 1, q - 1 - k, s - q + k);
    }
    fill_row(y, q - 1 - k, s - q + k);
    if (!filled)
    {
        run(dc, w, q, q - 1, s - q);
        if (y + 1 < h)
            run(dc, w, y + 1, 0, w - 1);
    }
}

// The plus (h = s / 2): a one-pixel bar on row h - 1 (columns 1 to 2h - 3) and one on column h - 1
// (rows 1 to 2h - 3); the outline is the contour one pixel outside the bars with three-pixel caps.
void plus(mono_canvas &dc, int32_t w, int32_t h, bool filled)
{
    const int32_t half = w / 2;
    const auto column = [&](int32_t x, int32_t y0, int32_t y1)
    {
        for (int32_t y = y0; y <= y1 && y < h; ++y)
            run(dc, w, y, x, x);
    };
    if (filled)
    {
        run(dc, w, half - 1, 1, 2 * half - 3);
        column(half - 1, 1, 2 * half - 3);
        return;
    }
    for (int32_t y : {half - 2, half})
    {
        run(dc, w, y, 1, half - 2);
        run(dc, w, y, half, 2 * half - 3);
    }
    for (int32_t x : {half - 2, half})
    {
        column(x, 1, half - 2);
        column(x, half, 2 * half - 3);
    }
    column(0, half - 2, half);
    column(2 * half - 2, half - 2, half);
    run(dc, w, 0, half - 2, half);
    if (2 * half - 2 < h)
        run(dc, w, 2 * half - 2, half - 2, half);
}

void diamond(mono_canvas &dc, int32_t w, int32_t h)
{
    const POINT p[4] = {{0, h / 2 - 1}, {w / 2 - 1, 0}, {w - 2, h / 2 - 1}, {w / 2 - 1, h - 2}};
    dc.polygon(p, 4);
}

// The symbol; with own_tools the painter picks the pens and brushes of the cache's bitmaps (ink
// black on white), else it uses the canvas's.
void paint(mono_canvas &dc, int type, bool filled, int32_t w, int32_t h, bool own_tools)
{
    const auto ink_pen = [&] {
        if (own_tools)
            dc.set_pen(mono_canvas::pen_style::solid, kBlack);
    };
    const auto filled_tools = [&] {
        if (own_tools)
        {
            dc.set_pen(mono_canvas::pen_style::solid, kWhite);
            dc.set_brush(mono_canvas::brush_style::solid, kBlack);
        }
    };
    const auto outline_tools = [&] {
        if (own_tools)
        {
            dc.set_pen(mono_canvas::pen_style::solid, kBlack);
            dc.set_brush(mono_canvas::brush_style::none, kWhite);
        }
    };
    switch (type)
    {
    case 0:
    case 7:
        if (filled)
            solid(dc, 2, 2, w - 1, h - 1);
        else
        {
            ink_pen();
            square_outline(dc, w, h);
            if (type == 7)
            {
                line(dc, 1, 1, w - 1, h - 1);
                line(dc, w - 1, 1, 1, h - 1);
            }
        }
        break;
    case 1:
        ink_pen();
        cross(dc, w, h, filled);
        break;
    case 2:
    case 3:
        triangle(dc, w, h, filled);
        break;
    case 4:
    case 5:
        trapezoid(dc, w, h, filled);
        break;
    case 6:
    case 8:
        if (filled)
            filled_tools();
        else
            outline_tools();
        dc.ellipse(0, 0, w - 1, h - 1);
        if (type == 8 && !filled)
            dc.ellipse(w / 4, h / 4, w - 1 - w / 4, h - 1 - h / 4);
        break;
    case 9:
        plus(dc, w, h, filled);
        break;
    case 10:
        if (filled)
            filled_tools();
        else
            outline_tools();
        diamond(dc, w, h);
        break;
    default:
        break;
    }
}

// The one canvas that paints the bitmaps of every cache; it only grows.
struct shared_canvas
{
    std::mutex lock;
    mono_canvas canvas;
};
shared_canvas &the_canvas()
{
    static shared_canvas c;
    return c;
}

unsigned char reverse_bits(unsigned char b) noexcept
{
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}
} // namespace

void glDrawPointShape(platform::mono_canvas &dc, int type, bool filled, platform::SIZE size)
{
    if (type < 0 || type > 10)
        return;
    paint(dc, type, filled, size.cx, size.cy, false);
}

namespace detail
{
bool marker_bitmap_cache::set_size(int32_t width, int32_t height)
{
    const ex_lock hold(m_lock);
    m_store.clear();
    m_offsets.clear();
    m_width = m_height = m_row_bytes = 0;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return false;
    const int32_t row_bytes = row_bytes_of(width);
    const int32_t rows = rows_of(height);
    shared_canvas &shared = the_canvas();
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        mono_canvas &c = shared.canvas;
        if (c.empty() || c.width() < row_bytes * 8 || c.height() < rows)
        {
            const int32_t cw = c.empty() || c.width() < row_bytes * 8 ? row_bytes * 8 : c.width();
            const int32_t ch = c.empty() || c.height() < rows ? rows : c.height();
            if (!c.create(cw, ch, mono_canvas::format::a1))
                return false;
        }
    }
    m_width = width;
    m_height = height;
    m_row_bytes = row_bytes;
    return true;
}

const unsigned char *marker_bitmap_cache::get(int index)
{
    if (index < 0 || index >= kBitmapCount || m_row_bytes == 0)
        return nullptr;
    const ex_lock hold(m_lock);
    if (m_offsets.size() < static_cast<size_t>(index) + 1)
        m_offsets.resize(static_cast<size_t>(index) + 1, -1);
    if (m_offsets[index] == -1)
    {
        const size_t bytes = static_cast<size_t>(m_row_bytes) * static_cast<size_t>(m_height);
        const size_t start = m_store.size();
        m_store.resize(start + bytes + 4);
        unsigned char *out = reinterpret_cast<unsigned char *>(m_store.data()) + start;
        out[0] = out[1] = out[2] = out[3] = 0;
        shared_canvas &shared = the_canvas();
        const std::lock_guard<std::mutex> guard(shared.lock);
        mono_canvas &c = shared.canvas;
        if (c.empty())
            return nullptr;
        c.set_background(kWhite);
        c.opaque_rect(platform::RECT{0, 0, c.width(), c.height()});
        c.set_background(kBlack);
        c.set_pen(mono_canvas::pen_style::solid, kBlack);
        c.set_brush(mono_canvas::brush_style::solid, kWhite);
        paint(c, index / 2, index % 2 == 0, m_width, m_height, true);
        const unsigned char *pixels = c.pixels();
        const int32_t stride = c.stride();
        // The canvas's rows run from the top; glBitmap takes the bottom row first. The types drawn
        // upside down (3 and 5) keep the canvas's order.
        const int type = index / 2;
        const bool upside_down = type == 3 || type == 5;
        const int32_t rows = rows_of(m_height);
        for (int32_t i = 0; i < m_height; ++i)
        {
            const int32_t y = upside_down ? rows - m_height + i : rows - 1 - i;
            const unsigned char *src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
            unsigned char *dst = out + 4 + static_cast<size_t>(i) * static_cast<size_t>(m_row_bytes);
            for (int32_t b = 0; b < m_row_bytes; ++b)
                dst[b] = reverse_bits(src[b]);
        }
        m_offsets[index] = static_cast<int64_t>(start);
    }
    return reinterpret_cast<const unsigned char *>(m_store.data()) + m_offsets[index] + 4;
}

bool marker_bitmap_cache::draw(const point_3<double> &position, point2i offset, int index)
{
    if (index < 0 || index >= kBitmapCount)
        return false;
    const ex_lock hold(m_lock);
    const unsigned char *bits = get(index);
    if (bits == nullptr)
        return false;
    gl_api &g = gl();
    g.glRasterPos3d(position.x, position.y, position.z);
    g.glBitmap(0, 0, 0, 0, static_cast<GLfloat>(offset.x - m_width / 2), static_cast<GLfloat>(offset.y - m_height / 2),
               nullptr);
    g.glBitmap(m_width, m_height, 0, 0, 0, 0, bits);
    return true;
}
} // namespace detail
} // namespace ORVA
