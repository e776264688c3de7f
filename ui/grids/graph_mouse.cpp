// The chart and the mouse: selecting the graph under a click, the order in which graphs answer a
// hit, the tooltip description of the graph under the pointer, the rubber-band zoom, and the
// axis-range menu with its numeric input.
#include <orva/format.h>
#include <orva/text_scan.h>
#include <orva/ui/cursors.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/menu.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
constexpr unsigned kMinValueText = 345;
constexpr unsigned kMaxValueText = 346;
constexpr unsigned kAxisRangeCaption = 347;

// The axis menu: the popup "graphAxisRange" of the library's resources with the command ids the
// UI manager registered for its two commands. A chart shown before any main frame or UI manager
// exists gets the same two entries with the chart's own ids.
bool load_axis_range_menu(CMenu &menu, unsigned &set_id, unsigned &reset_id)
{
    // The chart's own ids are the defaults. They are replaced only once both commands are found,
    // so the two ids always come from the same source.
    set_id = CORVAGraphCtrl::kSetAxisRangeCommand;
    reset_id = CORVAGraphCtrl::kResetAxisRangeCommand;
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    CORVAUIManager *ui = frame != nullptr ? frame->module_mgr().ui_mgr() : nullptr;
    if (ui == nullptr)
    {
        if (!menu.CreatePopupMenu())
            return false;
        menu.AppendMenu(platform::MF_STRING, set_id, L"Set Axis Range...");
        menu.AppendMenu(platform::MF_STRING, reset_id, L"Reset Axis Range");
        return true;
    }
    CORVAModuleMgr &mgr = frame->module_mgr();
    const ORVACommandInfo *set = mgr.FindCommandInfo(ui, L"graph.setAxisRange");
    const ORVACommandInfo *reset = mgr.FindCommandInfo(ui, L"graph.resetAxisRange");
    // Returning false here leaves the menu uncreated. A failed load further down may not, which is
    // why the caller checks the handle before destroying it.
    if (set == nullptr || reset == nullptr)
        return false;
    set_id = set->id;
    reset_id = reset->id;
    // The loader takes a configuration by reference, so an empty one stands in when the
    // environment has no global resources.
    static const xml::CConfiguration no_document;
    const xml::CConfiguration *global = frame->environment().global_resources;
    return xml::CConfigMenuLoader(mgr, view_resource_mgr(), global != nullptr ? *global : no_document, ui)
        .LoadPopupMenu(menu, L"popupMenus", L"graphAxisRange");
}

template <class Handle> void deselect_all(std::list<Handle> &list)
{
    for (Handle &object : list)
        object.set_selected(false);
}

template <class Handle> size_t selected_in(const std::list<Handle> &list)
{
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const Handle &h) { return h.impl()->selected; }));
}

// Both texts as numbers, as decimal logarithms on a log axis; false when either is not one or a
// log value is not positive.
bool read_axis_range(const CStringW *values, bool log, double &minimum, double &maximum)
{
    if (!parse_number(values[0].GetString(), minimum) || !parse_number(values[1].GetString(), maximum))
        return false;
    // Both values are checked before either is converted, as a logarithm exists only for positive
    // numbers. Typed limits of 1 and 1000 come back as 0 and 3. After false the two outputs must
    // not be used.
    if (log)
    {
        if (minimum <= 0 || maximum <= 0)
            return false;
        minimum = std::log10(minimum);
        maximum = std::log10(maximum);
    }
    return true;
}

// The range, then the origin, of an axis: each a redraw only when it changed.
void apply_axis_range(gobject_axis &axis, double origin, double range, double pitch)
{
    double old_range = 0, old_pitch = 0;
    axis.get_range(old_range, old_pitch);
    if (old_range != range || old_pitch != pitch)
        axis.set_range(range, pitch);
    if (axis.get_origin() != origin)
        axis.set_origin(origin);
}
} // namespace

bool CAxisRangeInfo::OnValidate(const CStringW *values, unsigned count, bool final) const
{
    // The count is checked before the values are read, because read_axis_range takes two entries
    // without looking at their number.
    if (!CInputInfoAdapter::OnValidate(values, count, final) || count < 2)
        return false;
    double minimum = 0, maximum = 0;
    // Equal limits are refused as well, since they would leave the axis no range. On a log axis
    // the logarithms are compared, which gives the same order as the numbers themselves.
    return read_axis_range(values, log, minimum, maximum) && maximum > minimum;
}

// ---- The model ----

size_t graph_data_container::count_selected() const
{
    return selected_in(x_axes) + selected_in(y_axes) + selected_in(graphs) + selected_in(fills) +
           selected_in(custom_backgrounds) + selected_in(texts);
}

bool graph_data_container::select_at(CPoint point)
{
    graph_draw_context context = current_context();
    // The selection of every kind of object is cleared before the test, so a click that hits no
    // graph still deselects everything and returns false.
    deselect_all(x_axes);
    deselect_all(y_axes);
    deselect_all(graphs);
    deselect_all(fills);
    deselect_all(custom_backgrounds);
    deselect_all(texts);
    // content stays unset in this query, which keeps the tooltip filters of find_graph_at out of a
    // selection.
    graph_hit_request query;
    gobject_graph hit = hit_test_graphs(context, point, query);
    if (hit.empty())
        return false;
    hit.set_selected(true);
    return true;
}

gobject_graph graph_data_container::hit_test_graphs(graph_draw_context &context, CPoint point,
                                                    graph_hit_request &query)
{
    // The left and top edges belong to the plot, the right and bottom ones do not: with left 10
    // and right 110, x 10 can hit and x 110 cannot.
    if (point.x < plot.left || point.x >= plot.right || point.y < plot.top || point.y >= plot.bottom)
        return gobject_graph();
    // Graphs drawn over the fills lie on top, so they are asked first; those beneath answer only
    // when none of them is hit.
    gobject_graph hit = find_graph_at(context, point, gobject_graph::order_over_fills, query);
    if (hit.empty())
        hit = find_graph_at(context, point, gobject_graph::order_under_fills, query);
    return hit;
}

gobject_graph graph_data_container::find_graph_at(graph_draw_context &context, CPoint point, int draw_order,
                                                  graph_hit_request &query)
{
    // A query with somewhere to put content comes from the tooltip, and only then do the tooltip
    // options count.
    const bool tooltip = query.content != nullptr;
    // The count covers axes, fills, backgrounds and texts too, so a selection of any kind limits
    // tooltips to selected graphs.
    const bool only_selected = tooltip && count_selected() > 0;
    // Markers answer before the other styles; the topmost (drawn last) first.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = graphs.rbegin(); it != graphs.rend(); ++it)
        {
            gobject_graph_impl *g = it->graph();
            if (!g->visible || !g->sensitive || g->draw_order != draw_order || g->count() == 0)
                continue;
            // Pass 0 skips everything but markers and pass 1 skips the markers. Within one draw
            // order, a marker graph is therefore found before a line drawn later over it.
            if ((g->graph_style == gobject_graph::style_marker) != (pass == 0))
                continue;
            if (tooltip)
            {
                // Only the lowest two bits say when a tooltip may appear; the remaining bits are
                // ignored here.
                const int32_t when = g->tooltip_opt & 3;
                if (when == gobject_graph::tooltip_none || (when == gobject_graph::tooltip_selected && !g->selected))
                    continue;
                if (only_selected && !g->selected)
                    continue;
            }
            if (g->hit_test(&context, POINT{point.x, point.y}, query))
                return *it;
        }
    return gobject_graph();
}

void graph_data_container::show_tooltip_at(CPoint point)
{
    // The control is made on the first call that finds an owner with a window, since it needs that
    // window as its parent. Until then last_tooltip and tooltip_shown are still kept up to date.
    if (!tooltip && owner != nullptr && owner->m_hWnd != nullptr)
    {
        tooltip = std::make_unique<CORVAToolTipCtrl>();
        tooltip->create(owner);
        tooltip->set_delay_show_interval(250);
        tooltip->set_labels_bold(true);
    }
    if (tooltip_enabled)
    {
        graph_draw_context context = current_context();
        CORVAToolTipCtrl::tooltip_info content;
        graph_hit_request query;
        query.content = &content;
        if (!hit_test_graphs(context, point, query).empty())
        {
            // The tool rectangle is a single point, the anchor reported by the hit, so the tooltip
            // is tied to the graph's data and not to the pointer.
            content.tool_rect = RECT{query.anchor.x, query.anchor.y, query.anchor.x, query.anchor.y};
            last_tooltip = content;
            tooltip_shown = true;
            if (tooltip)
                tooltip->set_tooltip_info(content, false);
            return;
        }
    }
    // Reached both when nothing is hit and when tooltips are disabled, so one still on screen
    // after being disabled goes at the next mouse move.
    tooltip_shown = false;
    // The tooltip goes half a second after the pointer left the graphs.
    if (tooltip && tooltip->is_visible())
        tooltip->hide(true, 500);
}

void graph_data_container::edit_axis_range_at(CPoint point)
{
    gobject_axis axis;
    // x axes are searched before y axes, and the first visible one under the point wins.
    for (std::list<gobject_axis> *list : {&x_axes, &y_axes})
    {
        for (gobject_axis &candidate : *list)
            if (candidate.is_visible() && candidate.axis()->hit_test(POINT{point.x, point.y}))
            {
                axis = candidate;
                break;
            }
        if (!axis.empty())
            break;
    }
    if (axis.empty() || !axis.is_edit_range_enabled() || owner == nullptr)
        return;
    gobject_axis_impl &a = *axis.axis();
    // Any difference from the defaults, pitch included, enables the reset command; otherwise it is
    // shown greyed.
    const bool can_reset = a.origin != a.default_origin || a.range != a.default_range || a.pitch != a.default_pitch;

    CMenu menu;
    unsigned set_id = 0, reset_id = 0;
    if (!load_axis_range_menu(menu, set_id, reset_id))
    {
        if (menu.GetSafeHmenu() != nullptr)
            menu.DestroyMenu();
        return;
    }
    menu.EnableMenuItem(reset_id, platform::MF_BYCOMMAND | (can_reset ? platform::MF_ENABLED : platform::MF_GRAYED));
    POINT screen{point.x, point.y};
    owner->ClientToScreen(&screen);
    // TrackPopupMenu takes screen coordinates, hence the conversion above. TPM_RETURNCMD makes it
    // return the chosen id, or 0 if the menu was dismissed, and TPM_NONOTIFY keeps the owner from
    // getting a command message as well.
    const int chosen =
        menu.TrackPopupMenu(platform::TPM_RETURNCMD | platform::TPM_NONOTIFY, screen.x, screen.y, owner->GetSafeHwnd());
    menu.DestroyMenu();

    if (chosen == static_cast<int>(reset_id))
    {
        apply_axis_range(axis, a.default_origin, a.default_range, a.default_pitch);
        return;
    }
    if (chosen != static_cast<int>(set_id))
        return;
    double minimum = a.origin, maximum = a.origin + a.range;
    int precision = a.guide_precision;
    // A log axis stores its origin and range as decimal logarithms, but the dialog shows plain
    // numbers. Origin 0 with range 3 appears as 1 to 1000.
    if (a.log_scale)
    {
        minimum = std::pow(10.0, minimum);
        maximum = std::pow(10.0, maximum);
        precision = std::max(a.guide_precision, static_cast<int>(-std::floor(a.default_origin))) + 1;
    }
    // Written as a negation so that NaN is turned away too, along with limits that have both
    // overflowed to infinity.
    if (!(maximum > minimum))
        return;
    CAxisRangeInfo info;
    info.log = a.log_scale;
    const CStringW title = a.title;
    const wchar_t *args[] = {title.GetString()};
    info.m_caption = FormatString(view_resource_mgr().getString(kAxisRangeCaption).GetString(), args, 1);
    const double values[2] = {minimum, maximum};
    for (unsigned i = 0; i < 2; ++i)
    {
        CInputInfoAdapter::item &item = info.m_items[i];
        item.label = view_resource_mgr().getString(i == 0 ? kMinValueText : kMaxValueText);
        item.unit = a.unit;
        // Small values on a log axis need enough decimals to show their first digit. For 0.05 the
        // logarithm is about -1.3, its floor -2, so two decimals are used unless guide_precision
        // asks for more.
        const int decimals =
            a.log_scale ? std::max(a.guide_precision, static_cast<int>(-std::floor(std::log10(values[i])))) : precision;
        item.value.Format(L"%.*f", std::max(0, decimals), values[i]);
        item.isInteger = false;
        // Values on a log axis must be positive, so a sign is offered only on a linear one.
        item.isSigned = !a.log_scale;
        item.maxLength = 20;
        item.precision = precision;
    }
    CORVANumericInputDialog dialog(info, nullptr, owner);
    if (dialog.DoModal() != platform::IDOK)
        return;
    const CStringW typed[2] = {dialog.GetValue(0), dialog.GetValue(1)};
    double low = 0, high = 0;
    // The dialog returns text, so the limits are parsed again and, on a log axis, turned back into
    // the logarithms the axis stores.
    if (!read_axis_range(typed, a.log_scale, low, high))
        return;
    graph_range rounded;
    static constexpr double kIntegerSteps[] = {1, 2, 5};
    // The axis takes the limits and step that the scale helper returns, not the typed numbers as
    // they stand. On a log axis the steps come from the table of 1, 2 and 5, and the 3 is that
    // table's length.
    if (a.log_scale)
        normalize_scale_table(rounded, low, high, 8, kIntegerSteps, 3, true);
    else
        normalize_scale(rounded, low, high, 8, false);
    apply_axis_range(axis, rounded.minimum, rounded.maximum - rounded.minimum, rounded.step);
}

// ---- The control's mouse handlers ----

CPoint CORVAGraphCtrl::clamp_to_plot(CPoint point) const
{
    const RECT &plot = m_container->plot;
    // std::clamp requires its lower bound not to exceed the upper one, so the edges are sorted in
    // case the plot is inverted. Unlike the hit test, this includes the right and bottom edges.
    return CPoint(std::clamp<int>(point.x, std::min(plot.left, plot.right), std::max(plot.left, plot.right)),
                  std::clamp<int>(point.y, std::min(plot.top, plot.bottom), std::max(plot.top, plot.bottom)));
}

void CORVAGraphCtrl::OnLButtonDown(unsigned flags, CPoint point)
{
    if (m_cursor_mode == cursor_normal)
    {
        // OnClick runs unless the click selected a graph. With Ctrl held, select_at is not called
        // at all, so the current selection stays as it is.
        if (!(m_graph_selectable && (flags & platform::MK_CONTROL) == 0 && m_container->select_at(point)))
            OnClick(flags, point);
    }
    else if (m_cursor_mode == cursor_zoom && !m_dragging)
    {
        // The anchor is pulled into the plot, so a drag may begin outside it. The capture keeps
        // moves and the release coming when the pointer leaves the window.
        m_zoom_anchor = m_zoom_current = clamp_to_plot(point);
        m_dragging = true;
        SetCapture();
        InvalidateRect(nullptr, false);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CORVAGraphCtrl::OnMouseMove(unsigned flags, CPoint point)
{
    if (m_cursor_mode == cursor_normal)
        m_container->show_tooltip_at(point);
    else if (m_cursor_mode == cursor_zoom && m_dragging)
    {
        m_zoom_current = clamp_to_plot(point);
        InvalidateRect(nullptr, false);
    }
    CWnd::OnMouseMove(flags, point);
}

void CORVAGraphCtrl::OnLButtonUp(unsigned flags, CPoint point)
{
    if (m_cursor_mode == cursor_zoom && m_dragging)
    {
        // The corners are sorted, so a drag in any direction gives a proper rectangle: from (80,
        // 60) to (20, 10) the band is (20, 10, 80, 60). A click without movement gives an empty
        // band, which OnZoom still receives.
        const CRect band(std::min(m_zoom_anchor.x, m_zoom_current.x), std::min(m_zoom_anchor.y, m_zoom_current.y),
                         std::max(m_zoom_anchor.x, m_zoom_current.x), std::max(m_zoom_anchor.y, m_zoom_current.y));
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->release_capture();
        // The drag is over before OnZoom runs, so an override does not find the control still
        // dragging.
        m_dragging = false;
        OnZoom(band);
        InvalidateRect(nullptr, false);
    }
    CWnd::OnLButtonUp(flags, point);
}

void CORVAGraphCtrl::OnRButtonUp(unsigned, CPoint point)
{
    if (m_cursor_mode == cursor_normal)
        m_container->edit_axis_range_at(point);
}

bool CORVAGraphCtrl::OnSetCursor(CWnd *window, unsigned hit_test, unsigned message)
{
    if (m_cursor_mode == cursor_zoom)
    {
        platform::ui::window_table *table = platform::ui::window_table::current();
        if (table != nullptr)
        {
            // The pointer position comes in screen coordinates and has to be converted before it
            // is compared with the plot.
            POINT at = table->cursor_pos();
            ScreenToClient(&at);
            const RECT &plot = m_container->plot;
            if (at.x >= plot.left && at.x < plot.right && at.y >= plot.top && at.y < plot.bottom)
            {
                platform::ui::set_module_cursor(LoadLPlusCursor());
                // Returning true ends the cursor handling; going on to the base class could
                // replace the zoom cursor just set. Outside the plot the base class chooses the
                // cursor.
                return true;
            }
        }
    }
    return CWnd::OnSetCursor(window, hit_test, message);
}
} // namespace ORVA
