// The shape style property values draw their samples and open their popups through one table of
// functions; the library installs the palette's and style panels' forms of them when it loads.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/style_panels.h>
#include <orva/ui/style_samples.h>

namespace ORVA
{
namespace
{
CStringW table_color_name(const shape_colour &colour)
{
    CStringW name;
    get_color_name(style_rgb(colour), name);
    return name;
}

void table_color_sample(CDC &dc, const CRect &area, const shape_colour &colour, const wchar_t *name, bool disabled)
{
    draw_color_sample(&dc, area, style_rgb(colour), name != nullptr, disabled);
}

void table_linestyle_sample(CDC &dc, const CRect &area, int style, int width, const shape_colour &colour,
                            const wchar_t *label)
{
    draw_linestyle_sample(&dc, area, style, width, style_rgb(colour), label != nullptr);
}

void table_fillstyle_sample(CDC &dc, const CRect &area, const shape_fill_style &fill, const wchar_t *label)
{
    draw_fillstyle_sample(&dc, area, fill, style_rgb(fill.colour), label != nullptr);
}

// The request's width is in pixels at the grid's dpi; the panels take it at 96 dpi.
int width_at_96(int width, int dpi)
{
    return dpi > 0 ? (width * 96 + dpi / 2) / dpi : width;
}

bool table_pick_color(IORVAPropertyGridSite &grid, shape_colour_request &request)
{
    CORVAColorPickerDialog popup(request.anchor, grid.modal_parent(), 0);
    popup.color = request.colour;
    popup.no_select = request.no_selection;
    if (request.alpha_slider)
        popup.add_alpha_slider();
    if (request.no_selection_button)
        popup.add_no_select_button();
    if (popup.DoModal() != platform::IDOK)
        return false;
    request.colour = popup.color;
    request.no_selection = popup.no_select;
    return true;
}

bool table_pick_line_style(IORVAPropertyGridSite &grid, shape_line_request &request)
{
    CORVALineStylePanel panel(request.anchor, 0, grid.modal_parent(), width_at_96(request.width, grid.dpi()));
    panel.style = request.style;
    if (request.no_line_entry)
        panel.add_null_line();
    panel.enable_alpha(request.alpha_editable);
    panel.DoModal();
    // The panel ends only when dismissed; its fields are the answer either way.
    request.style = panel.style;
    return true;
}

bool table_pick_fill_style(IORVAPropertyGridSite &grid, shape_fill_request &request)
{
    CORVAFillStylePanel panel(request.anchor, 0, grid.modal_parent(), width_at_96(request.width, grid.dpi()));
    panel.style = request.style;
    panel.enable_alpha(request.alpha_editable);
    panel.DoModal();
    request.style = panel.style;
    return true;
}

const shape_style_ui kStyleUiTable{table_color_name,       table_color_sample,    table_linestyle_sample,
                                   table_fillstyle_sample, table_pick_color,      table_pick_line_style,
                                   table_pick_fill_style};

struct style_ui_installer
{
    style_ui_installer() { set_shape_style_ui(&kStyleUiTable); }
} g_style_ui_installer;
} // namespace

const shape_style_ui &library_shape_style_ui() noexcept
{
    return kStyleUiTable;
}
} // namespace ORVA
