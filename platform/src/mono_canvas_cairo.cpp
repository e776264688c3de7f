// The GDI-like canvas on Cairo.
#include <platform/mono_canvas.h>

#include <cairo.h>

#include <algorithm>

namespace platform
{
mono_canvas::~mono_canvas()
{
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
}

bool mono_canvas::create(int32_t width, int32_t height, format f)
{
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
    m_cairo = nullptr;
    m_surface = nullptr;
    m_width = m_height = 0;
    if (width <= 0 || height <= 0)
        return false;
    const cairo_format_t cf = f == format::a1 ? CAIRO_FORMAT_A1 : f == format::a8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_RGB24;
    cairo_surface_t *surface = cairo_image_surface_create(cf, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t *cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    m_surface = surface;
    m_cairo = cr;
    m_format = f;
    m_width = width;
    m_height = height;
    return true;
}

int32_t mono_canvas::stride() const noexcept
{
    return m_surface != nullptr ? cairo_image_surface_get_stride(m_surface) : 0;
}

const unsigned char *mono_canvas::pixels()
{
    if (m_surface == nullptr)
        return nullptr;
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

uint32_t mono_canvas::pixel(int32_t x, int32_t y)
{
    const unsigned char *p = pixels();
    if (p == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const unsigned char *row = p + static_cast<size_t>(y) * static_cast<size_t>(stride());
    switch (m_format)
    {
    case format::a1: {
        // Cairo keeps A1 pixels in native 32-bit words: on this little-endian machine pixel x is
        // bit x % 8 of byte x / 8.
        return (row[x / 8] >> (x % 8)) & 1u;
    }
    case format::a8:
        return row[x];
    case format::rgb24: {
        uint32_t word = 0;
        std::copy(row + 4 * x, row + 4 * x + 4, reinterpret_cast<unsigned char *>(&word));
        // 0x00RRGGBB to the colour word, red in the low byte.
        return ((word >> 16) & 0xFF) | (word & 0xFF00) | ((word & 0xFF) << 16);
    }
    }
    return 0;
}

void mono_canvas::set_pen(pen_style style, COLORREF color, int32_t width) noexcept
{
    m_pen = style;
    m_pen_color = color;
    m_pen_width = std::max(width, 1);
}

void mono_canvas::set_brush(brush_style style, COLORREF color) noexcept
{
    m_brush = style;
    m_brush_color = color;
}

void mono_canvas::set_source(COLORREF color)
{
    const double r = (color & 0xFF) / 255.0;
    const double g = ((color >> 8) & 0xFF) / 255.0;
    const double b = ((color >> 16) & 0xFF) / 255.0;
    if (m_format == format::rgb24)
    {
        cairo_set_source_rgb(m_cairo, r, g, b);
        return;
    }
    // Ink is darkness: black is full ink, white none.
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    cairo_set_source_rgba(m_cairo, 0, 0, 0, 1.0 - luminance);
}

void mono_canvas::opaque_rect(const RECT &r)
{
    if (m_cairo == nullptr || r.right <= r.left || r.bottom <= r.top)
        return;
    set_source(m_background);
    cairo_rectangle(m_cairo, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(m_cairo);
}

void mono_canvas::stroke_and_fill(bool closed)
{
    if (closed && m_brush == brush_style::solid)
    {
        set_source(m_brush_color);
        cairo_fill_preserve(m_cairo);
    }
    if (m_pen == pen_style::solid)
    {
        set_source(m_pen_color);
        cairo_set_line_width(m_cairo, m_pen_width);
        cairo_stroke(m_cairo);
    }
    cairo_new_path(m_cairo);
}

void mono_canvas::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_cairo == nullptr || right - left < 1 || bottom - top < 1)
        return;
    if (m_brush == brush_style::solid)
    {
        set_source(m_brush_color);
        cairo_rectangle(m_cairo, left, top, right - left, bottom - top);
        cairo_fill(m_cairo);
    }
    if (m_pen == pen_style::solid)
    {
        // The pen runs along the outermost pixels, inside the rectangle.
        const double inset = m_pen_width / 2.0;
        set_source(m_pen_color);
        cairo_set_line_width(m_cairo, m_pen_width);
        cairo_rectangle(m_cairo, left + inset, top + inset, std::max(0.0, right - left - 2 * inset),
                        std::max(0.0, bottom - top - 2 * inset));
        cairo_stroke(m_cairo);
    }
}

void mono_canvas::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_cairo == nullptr || right - left < 1 || bottom - top < 1)
        return;
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double inset = m_pen == pen_style::solid ? m_pen_width / 2.0 : 0.0;
    const double rx = std::max(0.25, (right - left) / 2.0 - inset);
    const double ry = std::max(0.25, (bottom - top) / 2.0 - inset);
    cairo_save(m_cairo);
    cairo_translate(m_cairo, cx, cy);
    cairo_scale(m_cairo, rx, ry);
    cairo_arc(m_cairo, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_restore(m_cairo);
    cairo_close_path(m_cairo);
    stroke_and_fill(true);
}

void mono_canvas::polygon(const POINT *points, int32_t count)
{
    if (m_cairo == nullptr || points == nullptr || count < 2)
        return;
    // Pixel centres, so that a vertex names the pixel it lies on.
    cairo_move_to(m_cairo, points[0].x + 0.5, points[0].y + 0.5);
    for (int32_t i = 1; i < count; ++i)
        cairo_line_to(m_cairo, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(m_cairo);
    stroke_and_fill(true);
}

void mono_canvas::polyline(const POINT *points, int32_t count)
{
    if (m_cairo == nullptr || points == nullptr || count < 2 || m_pen != pen_style::solid)
        return;
    cairo_move_to(m_cairo, points[0].x + 0.5, points[0].y + 0.5);
    for (int32_t i = 1; i < count; ++i)
        cairo_line_to(m_cairo, points[i].x + 0.5, points[i].y + 0.5);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
    stroke_and_fill(false);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
}
} // namespace platform
