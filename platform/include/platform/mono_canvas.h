// A small GDI-like canvas on a Cairo image surface, for the painters of marker symbols: a pen, a
// brush and a background colour, and the few operations the painters use. Antialiasing is off, so
// a 1-bit or 8-bit result is crisp. Coordinates follow the GDI rules: the origin is the top left
// pixel, and a rectangle's right and bottom edges lie just outside it.
//
// On the 1-bit and 8-bit surfaces a colour is ink by its darkness: black is full ink (bit 1 of an
// A1 surface), white none. The RGB surface keeps the colours.
#pragma once

#include <platform/gdi_records.h>

#include <cstdint>

// Cairo's own types, declared here so that users of the canvas need no Cairo header.
struct _cairo_surface;
struct _cairo;

namespace platform
{
class mono_canvas
{
public:
    enum class format
    {
        a1,
        a8,
        rgb24
    };
    enum class pen_style
    {
        solid,
        none
    };
    enum class brush_style
    {
        solid,
        none
    };

    mono_canvas() noexcept = default;
    mono_canvas(const mono_canvas &) = delete;
    mono_canvas &operator=(const mono_canvas &) = delete;
    ~mono_canvas();

    // A new surface of that size, cleared to no ink (black for RGB); the previous one goes. False
    // when Cairo cannot make it (the canvas is then empty).
    bool create(int32_t width, int32_t height, format f);
    bool empty() const noexcept { return m_surface == nullptr; }
    int32_t width() const noexcept { return m_width; }
    int32_t height() const noexcept { return m_height; }
    // Bytes per row of the pixel block, top row first. On an A1 surface the leftmost pixel of a
    // byte is its least significant bit.
    int32_t stride() const noexcept;
    // The pixels after every drawing operation so far (flushed).
    const unsigned char *pixels();
    // The ink of one pixel: 0 or 1 (A1), 0 to 255 (A8), the red-green-blue word (RGB).
    uint32_t pixel(int32_t x, int32_t y);

    void set_pen(pen_style style, COLORREF color, int32_t width = 1) noexcept;
    void set_brush(brush_style style, COLORREF color) noexcept;
    void set_background(COLORREF color) noexcept { m_background = color; }
    COLORREF background() const noexcept { return m_background; }

    // Fills the rectangle with the background colour, as an opaque text-out of no text does.
    void opaque_rect(const RECT &r);
    // Outline with the pen, inside with the brush.
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void polygon(const POINT *points, int32_t count);
    // Lines with the pen from point to point; the last point is not drawn.
    void polyline(const POINT *points, int32_t count);

private:
    void set_source(COLORREF color);
    // The outline path of a pen of width w along the pixel centres, and the fill path inside it.
    void stroke_and_fill(bool closed);

    ::_cairo_surface *m_surface = nullptr;
    ::_cairo *m_cairo = nullptr;
    format m_format = format::a1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    pen_style m_pen = pen_style::solid;
    COLORREF m_pen_color = 0;
    int32_t m_pen_width = 1;
    brush_style m_brush = brush_style::solid;
    COLORREF m_brush_color = 0xFFFFFF;
    COLORREF m_background = 0xFFFFFF;
};
} // namespace platform
