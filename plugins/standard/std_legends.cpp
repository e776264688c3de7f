// The three legends of the 3-D view that the plug-in keeps: land-use classes, GLCC land-cover
// classes and elevation colours. They are listed in the multi-legend pane while a visible pane
// shows that kind of data, and the user's edits there go back into the view.
#include "std_module.h"

#include <orva/geodata/landuse_data.h>
#include <orva/geodata/legend_pattern.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/ui_manager.h>

#include <iterator>

namespace
{
using ORVA::CLegendPatternImpl;

// The plug-in's texts of the legends.
constexpr unsigned kLegendTitleDefault = 116;
constexpr unsigned kLegendTitleLanduse = 117;
constexpr unsigned kLegendTitleGlcc = 118;
constexpr unsigned kLegendTitleElevation = 126;

// The class counts match the palette's table17 and table25 and serve as loop limits over them, so
// a count must not exceed its table.
constexpr int kLanduseClasses = 17;
constexpr int kGlccClasses = 25;
constexpr uint32_t kElevationColorBit = 0x800000;

// A colour of the view's land-use table: red in the low byte, then green, blue and alpha.
CLegendPatternImpl::color_type std_color_of(uint32_t packed) noexcept
{
    return {static_cast<unsigned char>(packed & 0xFF), static_cast<unsigned char>((packed >> 8) & 0xFF),
            static_cast<unsigned char>((packed >> 16) & 0xFF), static_cast<unsigned char>(packed >> 24)};
}

// The exact reverse of std_color_of, which lets colours be compared as whole numbers. Red 255,
// green 128, blue 0 and alpha 255 give 0xFF0080FF.
uint32_t std_packed_of(const CLegendPatternImpl::color_type &c) noexcept
{
    // Each byte is widened to 32 unsigned bits before the shift. Otherwise an alpha of 128 or more
    // would be shifted into the sign bit of an int.
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
           static_cast<uint32_t>(c.a) << 24;
}

// One step of the elevation colours: a height in metres, its colour without alpha, and whether it
// is an open end or an ordinary value.
struct std_elevation_row
{
    int value;
    unsigned char r, g, b;
    ORVA::ORVALegendValueClass value_class;
};

// From the open lower end to the open upper end.
constexpr std_elevation_row kStdElevationRows[] = {
    {-99999, 0, 4, 34, ORVA::lvc_minimum}, {-10000, 0, 4, 34, ORVA::lvc_value},
    {-6000, 0, 31, 87, ORVA::lvc_value},   {-3000, 0, 66, 187, ORVA::lvc_value},
    {-1000, 47, 187, 255, ORVA::lvc_value}, {-600, 147, 220, 255, ORVA::lvc_value},
    {-300, 147, 220, 255, ORVA::lvc_value}, {-1, 166, 249, 255, ORVA::lvc_value},
    {0, 143, 250, 80, ORVA::lvc_value},     {300, 88, 255, 6, ORVA::lvc_value},
    {600, 244, 250, 48, ORVA::lvc_value},   {1000, 255, 191, 79, ORVA::lvc_value},
    {3000, 255, 158, 17, ORVA::lvc_value},  {6000, 216, 107, 0, ORVA::lvc_value},
    {8000, 73, 0, 0, ORVA::lvc_value},      {8500, 53, 0, 0, ORVA::lvc_value},
    {99999, 255, 255, 255, ORVA::lvc_maximum}};
static_assert(std::size(kStdElevationRows) == 17);

// One class legend: an item per class that has a label, coloured from the view's table. Each
// class is its own value, so a lookup of class i finds the item of class i.
ORVA::intrusive_ptr<CLegendPatternImpl> std_class_pattern(ORVA::CStringW (*label_of)(int), const uint32_t *colors,
                                                          int count)
{
    ORVA::intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl());
    pattern->set_name(std_resource_mgr().getString(kLegendTitleDefault).GetString());
    pattern->set_unit(L"");
    pattern->set_fieldname(L"code");
    // Class numbers are looked up as unsigned char in std_apply_class_colors, which agrees with
    // this value type.
    pattern->set_value_type(ORVA::lvt_uint8);
    pattern->set_type(ORVA::lt_color);
    pattern->set_boundary(ORVA::lb_equal);
    for (int i = 0; i < count; ++i)
    {
        // A class without a label is left out, but the others keep their numbers: if class 3 has
        // none, the item after class 2 still has the value 4.
        const ORVA::CStringW label = label_of(i);
        if (label.IsEmpty())
            continue;
        ORVA::CStringW value;
        value.Format(L"%u", static_cast<unsigned>(i));
        // Without a table the colour is 0, which is black with alpha 0. That happens when there is
        // no view or it has no palette.
        pattern->append(value.GetString(), label.GetString(), std_color_of(colors != nullptr ? colors[i] : 0),
                        ORVA::lvc_value);
    }
    return pattern;
}

// Replaces colours of the table by the legend's colours of their classes; true when one changed.
bool std_apply_class_colors(const ORVA::CLegendValue &legend, uint32_t *colors, int count)
{
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        const CLegendPatternImpl::color_type old = std_color_of(colors[i]);
        // The table's own colour is passed along as the default, for classes that have no item in
        // the legend.
        const uint32_t now = std_packed_of(legend.get_color(static_cast<unsigned char>(i), old));
        // Comparing packed values includes alpha, so a change of transparency alone also counts.
        if (now != colors[i])
        {
            colors[i] = now;
            changed = true;
        }
    }
    return changed;
}
} // namespace

// Fills the two class legends from the view's palette and the elevation legend from the fixed
// rows, then creates a sink for each, which OnIdleUpdateCmdUI adds to the pane. The legends are
// built even when there is no view.
void CStdModule::build_legends()
{
    ORVA::view3d *v = active_view3d().get();
    const ORVA::landuse_palette *palette = v != nullptr ? v->get_landuse_palette() : nullptr;
    // Legend and sink are references, so the loop below writes straight to the module's members.
    const struct
    {
        ORVA::CORVAPropertyLegendValue &legend;
        ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl> &sink;
        unsigned title;
        ORVA::CStringW (*label_of)(int);
        const uint32_t *colors;
        int count;
    } kinds[] = {{landuse_legend, landuse_sink, kLegendTitleLanduse, &ORVA::landuse_data::get_landuse_label,
                  palette != nullptr ? palette->table17 : nullptr, kLanduseClasses},
                 {glcc_legend, glcc_sink, kLegendTitleGlcc, &ORVA::landuse_data::get_glcc_label,
                  palette != nullptr ? palette->table25 : nullptr, kGlccClasses}};
    // A second create event builds them anew.
    for (const auto &kind : kinds)
    {
        // Emptied first, because a second pattern would otherwise be added to the first on a
        // rebuild.
        kind.legend->clear();
        kind.legend->patterns().push_back(std_class_pattern(kind.label_of, kind.colors, kind.count));
        // The sink receives the addresses of the notify object and the legend. Both are members of
        // the module, and they have to outlive the sink's use of them.
        kind.sink = ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl>(new ORVA::CORVALegendConnectorSinkImpl(
            &landuse_notify, std_resource_mgr().getString(kind.title), &kind.legend));
    }

    ORVA::intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl());
    pattern->set_type(ORVA::lt_color);
    // Heights fall between the rows, so they are matched by range, unlike the class legends, where
    // a number must be equal.
    pattern->set_boundary(ORVA::lb_less_equal);
    pattern->set_name(std_resource_mgr().getString(kLegendTitleDefault).GetString());
    pattern->set_unit(L"m");
    pattern->set_fieldname(L"elevation");
    pattern->set_value_type(ORVA::lvt_double);
    // Heights between two rows get a blended colour and not one flat step.
    pattern->set_interpolation(true);
    for (const std_elevation_row &row : kStdElevationRows)
    {
        ORVA::CStringW value;
        value.Format(L"%d", row.value);
        // The rows carry no alpha, so each colour is made opaque here. The label stays empty.
        pattern->append(value.GetString(), L"", CLegendPatternImpl::color_type{row.r, row.g, row.b, 255},
                        row.value_class);
    }
    elevation_legend->clear();
    elevation_legend->patterns().push_back(pattern);
    elevation_sink = ORVA::intrusive_ptr<ORVA::CORVALegendConnectorSinkImpl>(new ORVA::CORVALegendConnectorSinkImpl(
        &elevation_notify, std_resource_mgr().getString(kLegendTitleElevation), &elevation_legend));
    // Only the elevation colours are sent to the view. The class legends took their colours from
    // it in the first place.
    if (v != nullptr)
        v->set_elevation_legend(*elevation_legend);
}

// Carries the legend's class colours into the view's palette. Returns true when a colour differed,
// and false when there is no view or palette, when the legend is neither of the two, or when
// nothing changed.
bool CStdModule::apply_landuse_legend(const ORVA::CORVAPropertyLegendValue &value)
{
    ORVA::view3d *v = active_view3d().get();
    const ORVA::landuse_palette *current = v != nullptr ? v->get_landuse_palette() : nullptr;
    if (current == nullptr)
        return false;
    // Works on a copy, so the view receives the new palette in one call, and only when something
    // changed.
    ORVA::landuse_palette palette = *current;
    bool changed = false;
    // The legend is recognised by its address, so callers must pass the module's own object and
    // not a copy.
    if (&value == &landuse_legend)
        changed = std_apply_class_colors(*value, palette.table17, kLanduseClasses);
    else if (&value == &glcc_legend)
        changed = std_apply_class_colors(*value, palette.table25, kGlccClasses);
    if (changed)
        v->set_landuse_palette(palette);
    return changed;
}

// Works out which legends the visible panes call for and compares that with shown_legends, so the
// legend pane is touched only when the set changes. This matters because it runs again and again
// while the program is idle.
void CStdModule::OnIdleUpdateCmdUI()
{
    ORVA::view3d *v = active_view3d().get();
    ORVA::CORVAUIManager *ui = ui_mgr();
    if (v == nullptr || ui == nullptr)
        return;
    const ORVA::view_options *options = v->get_view_options();
    // Prepared once for all panes: the elevation flag when the view's options have the colour bit,
    // otherwise 0. The loop can then add it without testing the options again.
    const unsigned elevation = options != nullptr && (options->flags & kElevationColorBit) != 0 ? kElevationLegendShown : 0;
    unsigned flags = 0;
    for (int index = 0; index < 4; ++index)
    {
        const int pane = ORVA::view3d::pane_id_from_index(index);
        if (!v->is_pane_visible(pane))
            continue;
        const int landuse = v->get_pane_landuse_level(pane);
        // Flags are collected over all four panes, so one visible pane is enough to call for a
        // legend. Several panes of different kinds bring up several legends.
        if (landuse == 5)
            flags |= kGlccLegendShown;
        else if (landuse == 9 || landuse == 12)
            flags |= kLanduseLegendShown;
        // The elevation colours count for a pane whose texture category is -1. Panes with another
        // category do not call for that legend.
        if (v->get_pane_texture_category(pane) == -1)
            flags |= elevation;
    }
    if (flags == shown_legends)
        return;
    // The exclusive or leaves the bits that differ. Going from GLCC to land use sets both bits:
    // the first loop adds land use, whose bit is in flags, and the second removes GLCC, whose bit
    // is not.
    const unsigned changed = flags ^ shown_legends;
    shown_legends = flags;
    const struct
    {
        unsigned bit;
        ORVA::CORVALegendConnectorSinkImpl *sink;
    } order[] = {{kGlccLegendShown, glcc_sink.get()},
                 {kLanduseLegendShown, landuse_sink.get()},
                 {kElevationLegendShown, elevation_sink.get()}};
    // Added before removed, so that the pane is not hidden and shown again on a switch.
    for (const auto &legend : order)
        if ((changed & legend.bit) != 0 && (flags & legend.bit) != 0 && legend.sink != nullptr)
            ui->add_legend(legend.sink, true, true, false);
    for (const auto &legend : order)
        if ((changed & legend.bit) != 0 && (flags & legend.bit) == 0 && legend.sink != nullptr)
            ui->remove_legend(legend.sink, true);
}

// An edit in the legend pane goes to the view's palette. The result is not needed here.
void CStdModule::CLanduseLegendNotify::OnLegendChanged(ORVA::CORVAPropertyLegendValue &value)
{
    m_module->apply_landuse_legend(value);
}

// The field type and name repeat those set in std_class_pattern and have to stay the same as
// there.
bool CStdModule::CLanduseLegendNotify::OnInitLegendSetting(ORVA::CORVAPropertyLegendValue & /*value*/,
                                                           ORVA::CORVALegendSettingDialog &dialog)
{
    dialog.set_field_name(ORVA::lvt_uint8, L"code");
    dialog.set_pattern_type(1);
    return true;
}

// Changes from the settings dialog take the same way into the palette as edits in the pane.
void CStdModule::CLanduseLegendNotify::OnLegendSettingChanged(ORVA::CORVAPropertyLegendValue &value)
{
    m_module->apply_landuse_legend(value);
}

void CStdModule::CLanduseLegendNotify::OnLegendClicked(ORVA::CORVAPropertyLegendValue & /*value*/) {}

// Hands the complete legend to the view, without the comparison made for land use, as the view
// holds these colours as a legend and not as a table.
void CStdModule::CElevationLegendNotify::OnLegendChanged(ORVA::CORVAPropertyLegendValue &value)
{
    if (ORVA::view3d *v = m_module->active_view3d().get())
        v->set_elevation_legend(*value);
}

// Type and name match the elevation pattern from build_legends, so a change there belongs here
// too.
bool CStdModule::CElevationLegendNotify::OnInitLegendSetting(ORVA::CORVAPropertyLegendValue & /*value*/,
                                                             ORVA::CORVALegendSettingDialog &dialog)
{
    dialog.set_field_name(ORVA::lvt_double, L"elevation");
    dialog.set_pattern_type(1);
    return true;
}

// Goes through OnLegendChanged, so both kinds of edit reach the view in one place.
void CStdModule::CElevationLegendNotify::OnLegendSettingChanged(ORVA::CORVAPropertyLegendValue &value)
{
    OnLegendChanged(value);
}

// A click has no effect on the view for this legend or for the class legends.
void CStdModule::CElevationLegendNotify::OnLegendClicked(ORVA::CORVAPropertyLegendValue & /*value*/) {}
