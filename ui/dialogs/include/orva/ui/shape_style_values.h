// Property values of shape styles: a colour, a line style, a fill colour (solid or hollow) and a
// fill style. Each draws a sample in its cell and edits through a drop button; their texts are
// numbers for the XML and CSV forms. Samples, names and popups come from one table of functions
// that the palette and style panels install; without it a colour is named "r, g, b", the cell
// shows that text and the button opens nothing.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/ui/property_geometry.h>

#include <cstdint>

namespace ORVA
{
using shape_colour = color_4<unsigned char>;

// What a popup of the table is asked, and what it answers.
struct shape_colour_request
{
    CRect anchor;            // screen coordinates; the popup opens below it
    shape_colour colour{};   // in and out
    bool alpha_slider = false;
    bool no_selection_button = false;
    bool no_selection = false; // in: start with it chosen; out: it was chosen
};
struct shape_line_request
{
    CRect anchor;
    int width = 120; // pixels at the grid's dpi
    bool no_line_entry = false;
    bool alpha_editable = false;
    shape_line_style style{};
};
struct shape_fill_request
{
    CRect anchor;
    int width = 120;
    bool alpha_editable = true;
    shape_fill_style style{};
};

// The palette's and style panels' services. Any entry may be null.
struct shape_style_ui
{
    // The palette name of the red, green and blue, or "r, g, b".
    CStringW (*color_name)(const shape_colour &colour);
    void (*draw_color_sample)(CDC &dc, const CRect &area, const shape_colour &colour, const wchar_t *name,
                              bool disabled);
    void (*draw_linestyle_sample)(CDC &dc, const CRect &area, int style, int width, const shape_colour &colour,
                                  const wchar_t *label);
    void (*draw_fillstyle_sample)(CDC &dc, const CRect &area, const shape_fill_style &fill, const wchar_t *label);
    // Each runs modally as the grid's modal window; true when the user chose (OK).
    bool (*pick_color)(IORVAPropertyGridSite &grid, shape_colour_request &request);
    bool (*pick_line_style)(IORVAPropertyGridSite &grid, shape_line_request &request);
    bool (*pick_fill_style)(IORVAPropertyGridSite &grid, shape_fill_request &request);
};

// The installed table (null when none); set returns the previous one.
const shape_style_ui *get_shape_style_ui() noexcept;
const shape_style_ui *set_shape_style_ui(const shape_style_ui *table) noexcept;
// The colour's name through the table, else "%d, %d, %d".
CStringW shape_color_name(const shape_colour &colour);

// Shared by the four: the sample area of a cell at a dpi (at most 160 pixels wide at 96 dpi, and
// when the cell is taller than 16 pixels at 96 dpi, that high and centred).
CRect shape_sample_area(const CRect &cell, int dpi);

class CORVAShapePropertyColor : public CORVAPropertyValueT<shape_colour>
{
public:
    explicit CORVAShapePropertyColor(const shape_colour &value = shape_colour{0, 0, 0, 1});
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t data) override;
    // After the colour was changed through operator*.
    void update_name() { m_name = shape_color_name(m_value); }
    const CStringW &name() const noexcept { return m_name; }

private:
    CStringW m_name;
};

class CORVAShapePropertyLineStyle : public CORVAPropertyValueT<shape_line_style>
{
public:
    explicit CORVAShapePropertyLineStyle(const shape_line_style &value = shape_line_style{0, 0, {0, 0, 0, 1}})
        : CORVAPropertyValueT(value)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t data) override;
};

// A fill that is either a solid colour (kind 0) or hollow (kind 1).
class CORVAShapePropertyFillColor : public CORVAPropertyValueT<shape_fill_style>
{
public:
    explicit CORVAShapePropertyFillColor(const shape_fill_style &value = shape_fill_style{0, 0, {0, 0, 0, 255}});
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;
    void update_name() { m_name = shape_color_name(m_value.colour); }
    const CStringW &name() const noexcept { return m_name; }

private:
    CStringW m_name;
};

class CORVAShapePropertyFillStyle : public CORVAPropertyValueT<shape_fill_style>
{
public:
    explicit CORVAShapePropertyFillStyle(const shape_fill_style &value = shape_fill_style{0, 0, {0, 0, 0, 1}});
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    using CORVAPropertyValueT::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t data) override;
    void update_name() { m_name = shape_color_name(m_value.colour); }
    const CStringW &name() const noexcept { return m_name; }

private:
    CStringW m_name;
};
} // namespace ORVA
