// Samples of shape styles: a line, a fill, a colour swatch with its name and the eleven point
// markers, drawn wherever a style is shown or chosen (picker buttons, style panels, property
// cells, legends, charts), and the marker renderer that draws a marker four times larger and
// shrinks it, so markers come out smooth although the context draws without antialiasing.
//
// Colours reach the context as their red, green and blue; alpha counts only where said.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/string_type.h>
#include <orva/ui/drawing_contexts.h>

#include <platform/ui/dc.h>

namespace ORVA
{
struct shape_style_ui;
// The samples and popups of this library as the shape style values use them; installed for
// them when the library loads.
const shape_style_ui &library_shape_style_ui() noexcept;

using platform::ui::CPoint;
using platform::ui::POINT;

// How the gradient rectangle of draw_item_rect is framed: 0 shrunk and framed with the line
// style, 1 as given, 2 its top 2 pixels lower, 3 its bottom 1 pixel higher (no frame but for 0).
enum DR_BORDER_TYPE : int
{
    DR_BORDER_FRAME = 0,
    DR_BORDER_NONE = 1,
    DR_BORDER_TOP = 2,
    DR_BORDER_BOTTOM = 3,
};

// The red-low colour value of the red, green and blue.
COLORREF style_rgb(const color_4<unsigned char> &colour) noexcept;
// The fill pattern number: the kind for kinds 0 and 1, the hatch + 2 for kind 2.
int fill_pattern_number(const shape_fill_style &fill) noexcept;
// Library texts of a pen style (5, 0-4) and a fill pattern number (0-7); empty for others.
CStringW line_style_name(int pen_style);
CStringW fill_pattern_name(int pattern);

void draw_item_line(CDC *dc, const CRect &rect, const shape_line_style &line);
void draw_item_fill(CDC *dc, const CRect &rect, const shape_fill_style &fill);
void draw_item_fill(CDC *dc, const CRect &rect, const shape_line_style &line, const shape_fill_style &fill);
void draw_item_rect(CDC *dc, const CRect &rect, const shape_line_style &line, const shape_fill_style &fill);
void draw_item_rect(CDC *dc, const CRect &rect, const shape_line_style &line, const color_4<unsigned char> &start,
                    const color_4<unsigned char> &end, bool vertical, DR_BORDER_TYPE border);
void draw_item_color(CDC *dc, const CRect &rect, COLORREF colour, bool with_name, bool disabled);
// One marker with the pen and brush the context has selected.
void draw_item_marker(CDC *dc, const POINT &centre, point_marker_type type, int size);
void draw_line(CDC *dc, const POINT *points, int count, const shape_line_style &line);

// The building blocks the pickers, panels and property cells share.
void draw_styled_polyline(CDC *dc, const POINT *points, int count, int pen_style, int width, COLORREF colour);
void draw_styled_frame(CDC *dc, const CRect &rect, int pen_style, int width, COLORREF colour);
void draw_linestyle_sample(CDC *dc, const CRect &rect, int pen_style, int width, COLORREF colour, bool with_label);
void draw_linewidth_sample(CDC *dc, const CRect &rect, int width);
void draw_fillstyle_sample(CDC *dc, const CRect &rect, const shape_fill_style &fill, COLORREF colour,
                           bool with_label);
void draw_color_sample(CDC *dc, const CRect &rect, COLORREF colour, bool with_name, bool disabled);
// The halftone pattern: the two colours on alternate pixels, anchored at the brush origin.
void fill_halftone(CDC *dc, const CRect &rect, COLORREF ink, COLORREF paper);

class CORVAMarkerRenderer
{
public:
    CORVAMarkerRenderer(point_marker_type type, int size, const shape_line_style &line, const shape_fill_style &fill,
                        int outline);
    ~CORVAMarkerRenderer();
    CORVAMarkerRenderer(const CORVAMarkerRenderer &) = delete;
    CORVAMarkerRenderer &operator=(const CORVAMarkerRenderer &) = delete;

    // Blends the finished marker centred on the point (paints it directly when blending fails).
    void Draw(CDC *dc, const POINT &centre) const;

    // For tests and callers that place the image themselves.
    const CORVAAlphaDC &image() const noexcept { return m_image; }
    COLORREF key() const noexcept { return m_key; }
    int inner_width() const noexcept { return m_inner_width; }
    // The marker's size in pixels.
    int MarkerSize() const noexcept { return m_size; }
    bool paints_directly() const noexcept { return m_paint_directly; }

private:
    void Paint(CDC *dc, const POINT &centre, int scale, int outline) const;

    CORVAAlphaDC m_image;
    CORVAAlphaDC m_work;
    point_marker_type m_type;
    int m_size;
    int m_inner_width;
    shape_line_style m_line;
    shape_fill_style m_fill;
    mutable bool m_paint_directly = false;
    COLORREF m_key = 0x010000;
};
} // namespace ORVA
