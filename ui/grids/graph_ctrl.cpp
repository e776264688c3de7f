// The chart control and its model: creating and removing chart objects, the redraw discipline,
// the two-pass layout of the plot area, the painting order on screen, into bitmaps and for
// printing, and horizontal scrolling by one axis.
#include <orva/desktop_utils.h>
#include <orva/ui/dib_section.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
using platform::ui::CDC;
using platform::ui::window_table;

constexpr const wchar_t *kGraphClassName = L"ORVAGraphCtrl";
// Redraw on vertical and horizontal size changes, double clicks, a global class.
constexpr unsigned kGraphClassStyle = 16395;

// Falls back to white when no window table is installed, so rendering into a bitmap still gets a
// defined background colour.
COLORREF sys_color(int index)
{
    window_table *table = window_table::current();
    return table != nullptr ? table->sys_color(index) : platform::ui::RGB(255, 255, 255);
}

// The sentinels stand for the plot's top edge and the y axis' minimum; only their addresses count.
gobject_graph g_top_x_axis;
gobject_graph g_bottom_x_axis;

// Compares the objects behind the handles, because several handles can refer to one object. The
// list only gives up its own handle: handles kept by callers, or by a fill that uses a removed
// graph, still keep the object alive.
template <class Handle> void remove_same(std::list<Handle> &list, const graph_object &object)
{
    list.remove_if([&](const Handle &h) { return h.impl() == object.impl(); });
}

// Paint loops run from front to back of the list, so the back of the list is painted last and lies
// on top. The result says whether the object was found, which lets the caller try the next list.
template <class Handle> bool move_in(std::list<Handle> &list, const graph_object &object, zorder_type where)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->impl() == object.impl())
        {
            // The copy holds the object while the list entry is erased; without it the erase could
            // release the last reference. Returning right after the move also means the erased
            // iterator is not advanced.
            Handle held = *it;
            if (where == zorder_top)
            {
                list.erase(it);
                list.push_back(held);
            }
            else if (where == zorder_bottom)
            {
                list.erase(it);
                list.push_front(held);
            }
            return true;
        }
    return false;
}
} // namespace

// ---- Chart objects ----

void graph_object_impl::measure(SIZE &out, graph_draw_context *) { out = SIZE{0, 0}; }
// The base versions do nothing and measure nothing, so a derived object overrides just the steps
// it takes part in.
void graph_object_impl::draw(graph_draw_context *) {}
void graph_object_impl::fit_to_plot(graph_draw_context *) {}

void graph_object::draw_legend(CDC &, const CRect &) const {}

// The route from any chart object back to the control: the container decides whether redraw is on.
// An object without an owner changes its state silently.
void graph_object_impl::request_redraw() const
{
    if (owner != nullptr)
        owner->request_redraw();
}

// The setters here share one pattern: false only for an empty handle, and a redraw only if the
// value really changes. Setting the same value again is therefore cheap, which matters because a
// redraw paints synchronously.
bool graph_object::set_visible(bool visible)
{
    if (empty())
        return false;
    if (m_impl->visible != visible)
    {
        m_impl->visible = visible;
        m_impl->request_redraw();
    }
    return true;
}
bool graph_object::is_visible() const { return !empty() && m_impl->visible; }

bool graph_object::set_name(const wchar_t *name)
{
    if (empty())
        return false;
    // A null name counts as the empty one, so clearing an unnamed object causes no redraw.
    const wchar_t *text = name != nullptr ? name : L"";
    if (m_impl->name.Compare(text) != 0)
    {
        m_impl->name = text;
        m_impl->request_redraw();
    }
    return true;
}
CStringW graph_object::get_name() const { return empty() ? CStringW() : m_impl->name; }

bool graph_object::set_selected(bool selected)
{
    if (empty())
        return false;
    if (m_impl->selected != selected)
    {
        m_impl->selected = selected;
        m_impl->request_redraw();
        if (m_impl->owner != nullptr && m_impl->owner->owner != nullptr)
        {
            // The handler takes a graph handle by reference, so the object is wrapped in one
            // whatever its kind. The flag is already stored and the redraw requested when the
            // handler runs.
            gobject_graph named = gobject_graph::of_object(m_impl.get());
            m_impl->owner->owner->OnSelectedChanged(named);
        }
    }
    return true;
}

// Wraps an existing object in a new counted handle. It does not check that the object is a graph,
// so a caller that needs graph members must know the kind itself.
gobject_graph gobject_graph::of_object(graph_object_impl *impl)
{
    gobject_graph handle;
    handle.m_impl = impl;
    return handle;
}
bool graph_object::is_selected() const { return !empty() && m_impl->selected; }

bool graph_object::zorder(zorder_type where)
{
    if (empty())
        return false;
    if (m_impl->owner != nullptr)
        m_impl->owner->set_zorder(*this, where);
    return true;
}

// The graph takes counted references to both axes, so they outlive their removal from the model as
// long as the graph uses them. Both axes must be given; otherwise the old pair stays untouched.
bool gobject_graph::set_axes(const gobject_axis &x_axis, const gobject_axis &y_axis)
{
    if (empty() || x_axis.empty() || y_axis.empty())
        return false;
    graph()->x_axis = intrusive_ptr<graph_object_impl>(x_axis.impl());
    graph()->y_axis = intrusive_ptr<graph_object_impl>(y_axis.impl());
    graph()->request_redraw();
    return true;
}

gobject_axis gobject_graph::get_x_axis() const
{
    // The cast relies on set_axes being given axis handles: the pointer is stored with the base
    // type of all chart objects.
    return empty() || !graph()->x_axis ? gobject_axis() : gobject_axis(static_cast<gobject_axis_impl *>(graph()->x_axis.get()));
}

gobject_axis gobject_graph::get_y_axis() const
{
    return empty() || !graph()->y_axis ? gobject_axis() : gobject_axis(static_cast<gobject_axis_impl *>(graph()->y_axis.get()));
}

bool gobject_graph::set_draw_order(graph_draw_order order)
{
    if (empty())
        return false;
    if (graph()->draw_order != order)
    {
        graph()->draw_order = order;
        graph()->request_redraw();
    }
    return true;
}

gobject_graph::graph_draw_order gobject_graph::get_draw_order() const
{
    return empty() ? order_over_fills : static_cast<graph_draw_order>(graph()->draw_order);
}

// Decides between filling two graphs and filling from one graph to an edge of the plot. All
// rejections come before the first assignment, so a false result leaves the previous fill intact.
// No redraw is requested here.
bool gobject_fill_impl::set_graphs(const gobject_graph &upper, const gobject_graph &lower)
{
    // The edges are recognised by the address of the argument, so callers must pass the static
    // members themselves. A copy of one would be treated as an ordinary empty graph handle.
    const bool upper_edge = &upper == &CORVAGraphCtrl::top_x_axis || &upper == &CORVAGraphCtrl::bottom_x_axis;
    const bool lower_edge = &lower == &CORVAGraphCtrl::top_x_axis || &lower == &CORVAGraphCtrl::bottom_x_axis;
    if (&upper == &lower || (!upper_edge && !lower_edge && upper.impl() == lower.impl()))
        return false;
    // Two different edges are accepted but leave nothing to fill; the old references are dropped
    // so that the former graphs are not kept alive.
    if (upper_edge && lower_edge)
    {
        first = intrusive_ptr<graph_object_impl>();
        second = intrusive_ptr<graph_object_impl>();
        mode = fill_nothing;
        return true;
    }
    if (upper_edge || lower_edge)
    {
        // The order of the arguments does not matter with one edge: both (series, bottom_x_axis)
        // and (bottom_x_axis, series) store the series in first, leave second empty and give
        // fill_to_bottom.
        const gobject_graph &edge = upper_edge ? upper : lower;
        const gobject_graph &series = upper_edge ? lower : upper;
        first = intrusive_ptr<graph_object_impl>(series.impl());
        second = intrusive_ptr<graph_object_impl>();
        mode = &edge == &CORVAGraphCtrl::top_x_axis ? fill_to_top : fill_to_bottom;
        return true;
    }
    first = intrusive_ptr<graph_object_impl>(upper.impl());
    second = intrusive_ptr<graph_object_impl>(lower.impl());
    mode = fill_between;
    return true;
}

bool gobject_text::set_axes(const gobject_axis &x_axis, const gobject_axis &y_axis)
{
    if (empty() || x_axis.empty() || y_axis.empty())
        return false;
    auto *text = static_cast<gobject_text_impl *>(m_impl.get());
    text->x_axis = intrusive_ptr<graph_object_impl>(x_axis.impl());
    text->y_axis = intrusive_ptr<graph_object_impl>(y_axis.impl());
    text->request_redraw();
    return true;
}

// ---- The model ----

graph_data_container::~graph_data_container()
{
    // Objects that refer to others go before what they refer to: fills before graphs, and graphs
    // before axes. The scroll axis is a further handle to an axis and is released as well.
    tooltip.reset();
    scroll_axis = gobject_axis();
    groups.clear();
    texts.clear();
    custom_backgrounds.clear();
    fills.clear();
    graphs.clear();
    y_axes.clear();
    x_axes.clear();
}

// Builds a context from scratch with the margins converted from millimetres at the given
// resolution. The plot rectangle is not filled in; callers either copy the stored plot or run the
// layout.
void graph_data_container::make_context(graph_draw_context &context, CDC *dc, const CSize &size, int context_dpi,
                                        const rect_2<double> &m, bool printing) const
{
    context = graph_draw_context{};
    context.dc = dc;
    context.size = size;
    context.margin_left = graph_mm_to_pixels(context_dpi, m.left);
    context.margin_top = graph_mm_to_pixels(context_dpi, m.top);
    context.margin_right = graph_mm_to_pixels(context_dpi, m.right);
    context.margin_bottom = graph_mm_to_pixels(context_dpi, m.bottom);
    context.dpi = context_dpi;
    context.printing = printing;
}

// Gives coordinate conversion the same geometry as the picture on screen: size and device from the
// last kept render, and the plot from the last layout.
graph_draw_context graph_data_container::current_context() const
{
    graph_draw_context context;
    make_context(context, current_dc, current_size, dpi, margins, false);
    context.plot = plot;
    return context;
}

// Starts from the area inside the margins and lets each visible axis cut its strip from one side.
// The axes are then fitted to what remains. Measuring can depend on the plot of the previous run,
// which is why layout_and_fit calls this twice.
void graph_data_container::layout_plot_area(graph_draw_context &context)
{
    const int gap = graph_mm_to_pixels(context.dpi, 2.0);
    RECT area{context.margin_left, context.margin_top, context.size.cx - context.margin_right,
              context.size.cy - context.margin_bottom};

    int largest_last = 0, largest_overhang = 0;
    bool first_x = true;
    for (gobject_axis &handle : x_axes)
    {
        gobject_axis_impl *axis = handle.axis();
        if (!axis->visible)
            continue;
        SIZE size;
        axis->measure(size, &context);
        // Against the plot the context holds now: the result of the run before.
        largest_last = std::max(largest_last, axis->last_guide_pixel(&context));
        largest_overhang = std::max<int>(largest_overhang, size.cx);
        // Only the first visible x axis sits directly at the plot; later ones add a gap. With
        // heights of 30 and a gap of 8, two axes take 30 and 38 pixels. The y axes below add the
        // gap every time.
        const int taken = first_x ? size.cy : gap + size.cy;
        first_x = false;
        if (axis->align == axis_align_near)
            area.bottom -= taken;
        else
            area.top += taken;
    }
    // Half of the last label would stick out at the right otherwise.
    if (largest_last + largest_overhang > area.right)
        area.right -= largest_overhang;
    // The y axes come second, so the width they take is not yet known when the x axes are measured
    // in the first run.
    for (gobject_axis &handle : y_axes)
    {
        gobject_axis_impl *axis = handle.axis();
        if (!axis->visible)
            continue;
        SIZE size;
        axis->measure(size, &context);
        if (axis->align == axis_align_near)
            area.left += size.cx + gap;
        else
            area.right -= size.cx + gap;
    }
    // The result goes both into the model, for later paints without a new layout, and into the
    // context, for the fitting below and the next run.
    plot = area;
    context.plot = area;
    // Hidden axes are fitted too, since graphs can still be plotted against them even though they
    // take no space.
    for (gobject_axis &handle : x_axes)
        handle.axis()->fit_to_plot(&context);
    for (gobject_axis &handle : y_axes)
        handle.axis()->fit_to_plot(&context);
}

// Stacks the axes outwards from the plot. The position is passed in through the context and read
// back after each draw, so an axis that moves it while drawing determines where the next one
// starts.
void graph_data_container::draw_axes(graph_draw_context &context)
{
    const int gap = graph_mm_to_pixels(context.dpi, 2.0);
    int bottom = context.plot.bottom, top = context.plot.top, left = context.plot.left, right = context.plot.right;
    for (gobject_axis &handle : x_axes)
    {
        gobject_axis_impl *axis = handle.axis();
        if (!axis->visible)
            continue;
        if (axis->align == axis_align_near)
        {
            context.axis_y = bottom;
            axis->draw(&context);
            bottom = context.axis_y + gap;
        }
        else if (top < context.plot.bottom)
        {
            context.axis_y = top;
            axis->draw(&context);
            top = context.axis_y - gap;
        }
    }
    for (gobject_axis &handle : y_axes)
    {
        gobject_axis_impl *axis = handle.axis();
        if (!axis->visible)
            continue;
        if (axis->align == axis_align_near)
        {
            context.axis_x = left;
            axis->draw(&context);
            left = context.axis_x - gap;
        }
        else if (right > context.plot.left)
        {
            context.axis_x = right;
            axis->draw(&context);
            right = context.axis_x + gap;
        }
    }
}

void graph_data_container::draw_clipped(CDC &dc, const RECT &clip, const std::function<void()> &draw)
{
    // IntersectClipRect can only shrink the clip region, so the saved state is needed to widen it
    // again. Restoring also undoes pens, fonts and colours that the callback left selected.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&clip);
    draw();
    dc.RestoreDC(saved);
}

// The second run measures the axes against the plot found by the first. Graphs are fitted last
// because they need the final plot and axes. Clearing the flag lets later paints reuse the result
// until something requests a redraw.
void graph_data_container::layout_and_fit(graph_draw_context &context)
{
    layout_plot_area(context);
    layout_plot_area(context);
    for (gobject_graph &graph : graphs)
        graph.impl()->fit_to_plot(&context);
    layout_dirty = false;
}

// Paints graphs with draw_order 0, then the fills, then graphs with draw_order 1. Z-order
// therefore acts only within one of these passes: moving a graph to the top does not lift it over
// a fill if its order is 0.
void graph_data_container::draw_graphs(graph_draw_context &context, const RECT &graph_clip, const RECT &inner)
{
    CDC &dc = *context.dc;
    for (int order = 0; order < 2; ++order)
    {
        draw_clipped(dc, graph_clip, [&] {
            for (gobject_graph &graph : graphs)
                if (graph.impl()->visible && graph.graph()->draw_order == order)
                    graph.impl()->draw(&context);
        });
        if (order == 0)
            draw_clipped(dc, inner, [&] {
                for (gobject_fill &fill : fills)
                    if (fill.impl()->visible)
                        fill.impl()->draw(&context);
            });
    }
}

void graph_data_container::render(CDC &dc, const CSize &size, bool keep)
{
    // Kept only for the window's own picture. A bitmap passes false, because its device context is
    // local to the caller and the stored pointer would outlive it.
    if (keep)
    {
        current_dc = &dc;
        current_size = size;
    }
    graph_draw_context context;
    make_context(context, &dc, size, dpi, margins, false);
    const COLORREF window = sys_color(platform::COLOR_WINDOW);
    dc.FillSolidRect(0, 0, size.cx, size.cy, window);
    ++paint_count;
    // An ordinary repaint, such as after uncovering the window, skips the layout and uses the
    // stored plot. After a layout the scroll bar is recalculated, since fitting may change the
    // axis values it is derived from.
    if (layout_dirty)
    {
        layout_and_fit(context);
        if (owner != nullptr)
            owner->recalc_scroll_info();
    }
    context.plot = plot;
    // Margins and axes can use up a small window completely and leave an empty or inverted plot.
    // The axes are still drawn then, but nothing that needs an inside.
    const bool drawable = plot.left < plot.right && plot.top < plot.bottom;
    // GDI leaves out the right and bottom edges of a clip rectangle. For a plot from 50 to 450,
    // inner covers pixels 51 to 449 and spares the border, while clipping mode covers 50 to 450
    // including it.
    const RECT inner{plot.left + 1, plot.top + 1, plot.right, plot.bottom};
    const RECT graph_clip = clipping_mode ? RECT{plot.left, plot.top, plot.right + 1, plot.bottom + 1} : inner;

    draw_clipped(dc, inner, [&] {
        for (gobject_custom_background &background : custom_backgrounds)
            if (background.impl()->visible)
                background.impl()->draw(&context);
    });
    dc.SetBkColor(window);
    draw_axes(context);
    if (!drawable)
        return;
    draw_graphs(context, graph_clip, inner);
    // The front parts of the axes and the texts come after the graphs and fills so that these
    // cannot cover them. Neither is clipped to the plot here.
    for (gobject_axis &axis : x_axes)
        axis.axis()->draw_front(&context);
    for (gobject_axis &axis : y_axes)
        axis.axis()->draw_front(&context);
    for (gobject_text &text : texts)
        if (text.impl()->visible)
            text.impl()->draw(&context);
}

// Lays the model out for another device, draws it and puts the screen settings back. The printing
// uses the same axis objects and the same stored plot as the window, so everything changed here
// must be saved first and restored at the end.
void graph_data_container::render_print(CDC &dc, int print_dpi, const CSize &size, const wchar_t *title,
                                        int title_size, bool fit_ranges, const rect_2<double> *given_margins)
{
    struct saved_axis
    {
        gobject_axis_impl *axis;
        double scale;
        axis_range_mode mode;
        double origin;
    };
    std::vector<saved_axis> saved;
    // Both axis lists are copied before anything is altered. Origin is included although this
    // method does not set it directly, as the layout in between works on the axes themselves.
    for (std::list<gobject_axis> *list : {&x_axes, &y_axes})
        for (gobject_axis &handle : *list)
            saved.push_back({handle.axis(), handle.axis()->scale, handle.axis()->range_mode, handle.axis()->origin});
    const rect_2<double> saved_margins = margins;
    if (given_margins != nullptr)
        margins = *given_margins;

    graph_draw_context context;
    make_context(context, &dc, size, print_dpi, margins, true);
    // The scale mode keeps its span in values; on paper the span fills the plot's side.
    for (saved_axis &s : saved)
    {
        // Fitting overrides every axis mode. Otherwise only axes in scale mode with a nonzero span
        // are adapted: a page 4800 pixels wide and a span of 240 values give a scale of 20. The
        // check for zero avoids the division.
        if (fit_ranges)
            s.axis->range_mode = axis_range_fit;
        else if (s.axis->range_mode == axis_range_scale && s.axis->scale_span != 0)
        {
            const double side = s.axis->direction == 0 ? size.cx : size.cy;
            s.axis->scale = side / s.axis->scale_span;
        }
    }

    if (title != nullptr && *title != L'\0')
    {
        graph_font font(0);
        font.face = ORVAGetUIFontFaceName();
        font.size = title_size;
        font.realize(&context);
        // The title size is in tenths of a point, and a point is 1/72 inch: a size of 120 at 600
        // dpi gives 12 points, or 100 pixels.
        const int height = static_cast<int>(title_size / 10.0 * print_dpi / 72.0);
        RECT box{context.margin_left, context.margin_top, size.cx - context.margin_right,
                 context.margin_top + height};
        // The font is local to this block, so the previous one must be selected back before it is
        // destroyed.
        const platform::ui::HGDIOBJ previous = dc.SelectObject(font.font.GetSafeHandle());
        dc.DrawText(title, -1, &box, platform::ui::DT_CENTER | platform::ui::DT_SINGLELINE);
        dc.SelectObject(previous);
        // Only the context's margin grows, which pushes the plot below the title for this page;
        // the stored margins are left alone. It has to happen before the layout reads the context.
        context.margin_top += height;
    }

    layout_and_fit(context);
    const RECT inner{plot.left + 1, plot.top + 1, plot.right, plot.bottom};
    const RECT graph_clip = clipping_mode ? RECT{plot.left, plot.top, plot.right + 1, plot.bottom + 1} : inner;
    draw_axes(context);
    draw_graphs(context, graph_clip, inner);

    // The plot and the fitted axes now belong to the printed page. Marking the layout dirty forces
    // the next screen render to compute them again from the restored settings.
    layout_dirty = true;
    for (const saved_axis &s : saved)
    {
        s.axis->scale = s.scale;
        s.axis->range_mode = s.mode;
        s.axis->origin = s.origin;
    }
    margins = saved_margins;
}

// The central entry for every change. With redraw off it returns before even marking the layout,
// so whoever turns redraw back on must request one or set the flag. Without a window only the flag
// is set, and the first paint does the work.
void graph_data_container::request_redraw()
{
    if (!redraw_on)
        return;
    layout_dirty = true;
    if (owner != nullptr && owner->m_hWnd != nullptr)
    {
        // The order matters: this paints at once and so completes the layout, the scroll bar is
        // then computed from the fitted axis, and finally the axis origin is matched to the
        // position the bar reports.
        owner->redraw_now();
        owner->recalc_scroll_info();
        owner->change_scroll_pos();
    }
}

bool graph_data_container::set_zorder(const graph_object &object, zorder_type where)
{
    if (object.empty())
        return false;
    // Only graphs and fills have an order that can be changed. Other kinds are found in neither
    // list, cause no redraw and still give true.
    if (move_in(graphs, object, where) || move_in(fills, object, where))
        request_redraw();
    return true;
}

// ---- The control ----

gobject_graph &CORVAGraphCtrl::top_x_axis = g_top_x_axis;
// References to the file's sentinels, so taking the address of a member gives the sentinel's own
// address, which is what set_graphs compares.
gobject_graph &CORVAGraphCtrl::bottom_x_axis = g_bottom_x_axis;

BEGIN_MESSAGE_MAP(CORVAGraphCtrl, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

// The control's own context is a member: its address is taken in the body, once the object's
// construction has begun, and not in the initialiser of a delegated constructor.
CORVAGraphCtrl::CORVAGraphCtrl() : CORVAGraphCtrl(nullptr) {}

CORVAGraphCtrl::CORVAGraphCtrl(CORVAMemDC &paint_dc) : CORVAGraphCtrl(&paint_dc) {}

CORVAGraphCtrl::CORVAGraphCtrl(CORVAMemDC *paint_dc)
    : m_container(new graph_data_container(this)), m_paint_dc(paint_dc)
{
    // Without a device context from the caller the control paints into its own. One supplied by
    // the caller is not owned, is used at every paint and must live as long as the control.
    if (m_paint_dc == nullptr)
        m_paint_dc = &m_own_dc;
    // The class must exist before either Create names it. The cursor argument is a resource number
    // carried in a pointer, not a readable string.
    ORVARegisterWndClass(kGraphClassName, nullptr,
                         reinterpret_cast<const wchar_t *>(static_cast<uintptr_t>(platform::IDC_ARROW)),
                         kGraphClassStyle);
}

CORVAGraphCtrl::~CORVAGraphCtrl()
{
    // The model goes first: chart objects still held elsewhere must not reach a dying window.
    delete m_container;
    m_container = nullptr;
    m_own_dc.destroy();
}

bool CORVAGraphCtrl::Create(const CRect &rect, CWnd *parent, uint32_t style, uint32_t ex_style)
{
    return CreateEx(ex_style, kGraphClassName, L"", style, rect, parent, 0, nullptr);
}

// Puts the control where a placeholder stands in a dialog, a usual way to position a custom
// control in a dialog template.
bool CORVAGraphCtrl::Create(unsigned placeholder_id, CWnd *parent, uint32_t style, uint32_t ex_style)
{
    if (parent == nullptr)
        return false;
    CWnd *placeholder = parent->GetDlgItem(static_cast<int>(placeholder_id));
    if (placeholder == nullptr)
        return false;
    RECT rect;
    placeholder->GetWindowRect(&rect);
    // A child window is positioned in client coordinates of its parent, while GetWindowRect
    // delivers screen coordinates.
    parent->ScreenToClient(&rect);
    if (!CreateEx(ex_style, kGraphClassName, L"", style, rect, parent, 0, nullptr))
        return false;
    // Inserts the control behind the placeholder in the window order, so it takes over that place
    // in the tab order. The zeros are ignored because of the move and size flags.
    SetWindowPos(placeholder, 0, 0, 0, 0,
                 platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    // The placeholder is hidden, not destroyed, and keeps its id; the control was created with id
    // 0, so GetDlgItem with the placeholder's id still finds the hidden window.
    placeholder->ShowWindow(platform::SW_HIDE);
    return true;
}

void CORVAGraphCtrl::PreSubclassWindow()
{
    ModifyStyle(0, platform::WS_BORDER | 0x100, platform::SWP_FRAMECHANGED);
    // A window attached by subclassing receives no WM_CREATE, so the resolution is read here as
    // well as in OnCreate.
    store_dpi();
}

// The vertical resolution serves for both directions. If no device context is available, the
// previous value stays.
void CORVAGraphCtrl::store_dpi()
{
    CDC dc;
    if (dc.CreateWindowDC(m_hWnd))
        m_container->dpi = dc.GetDeviceCaps(platform::ui::LOGPIXELSY);
}

int CORVAGraphCtrl::OnCreate(platform::ui::CREATESTRUCTW *cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    store_dpi();
    return 0;
}

void CORVAGraphCtrl::OnChangeScrollPos(gobject_axis &) {}
void CORVAGraphCtrl::OnClick(unsigned, CPoint) {}
void CORVAGraphCtrl::OnDisplayToolTip(graph_tooltip_info &) {}
void CORVAGraphCtrl::OnSelectedChanged(gobject_graph &) {}
void CORVAGraphCtrl::OnZoom(const CRect &) {}

// A plain switch, not a counter: the first call with true ends the pause, however many calls
// turned it off. Turn it off around a batch of changes to get a single layout and paint at the
// end.
void CORVAGraphCtrl::SetRedraw(bool on)
{
    if (m_container->redraw_on == on)
        return;
    m_container->redraw_on = on;
    if (on)
        m_container->request_redraw();
}

bool CORVAGraphCtrl::GetRedraw() const { return m_container->redraw_on; }
void CORVAGraphCtrl::Refresh() { m_container->request_redraw(); }

void CORVAGraphCtrl::redraw_now()
{
    // The background is not erased, as render fills the whole area itself and erasing would
    // flicker. UpdateWindow delivers the paint before returning, so callers can rely on fresh
    // layout values if the window is visible.
    InvalidateRect(nullptr, false);
    UpdateWindow();
}

// A new axis is only listed, without a redraw. It becomes visible with the next change that
// requests one, or with Refresh.
gobject_axis CORVAGraphCtrl::create_x_axis()
{
    gobject_axis axis(new gobject_x_axis_impl(m_container));
    m_container->x_axes.push_back(axis);
    return axis;
}

gobject_axis CORVAGraphCtrl::create_y_axis()
{
    gobject_axis axis(new gobject_y_axis_impl(m_container));
    m_container->y_axes.push_back(axis);
    return axis;
}

gobject_graph CORVAGraphCtrl::create_graph(gobject_axis &x_axis, gobject_axis &y_axis)
{
    gobject_graph graph(new gobject_graph_pointarray_impl(m_container));
    if (!x_axis.empty() && !y_axis.empty())
        graph.set_axes(x_axis, y_axis);
    m_container->graphs.push_back(graph);
    return graph;
}

gobject_fill CORVAGraphCtrl::create_fill(gobject_graph &upper, gobject_graph &lower)
{
    auto *impl = new gobject_fill_impl(m_container);
    gobject_fill fill(impl);
    // On refusal the local handle is the only reference, so returning an empty handle also
    // releases the new object.
    if (!impl->set_graphs(upper, lower))
        return gobject_fill();
    m_container->fills.push_back(fill);
    return fill;
}

gobject_custom_background CORVAGraphCtrl::create_custom_background(gobject_axis &x_axis, gobject_axis &y_axis)
{
    auto *impl = new gobject_custom_background_impl(m_container);
    impl->x_axis = x_axis;
    impl->y_axis = y_axis;
    gobject_custom_background background(impl);
    m_container->custom_backgrounds.push_back(background);
    return background;
}

gobject_text CORVAGraphCtrl::create_text(gobject_axis &x_axis, gobject_axis &y_axis)
{
    gobject_text text(new gobject_text_impl(m_container));
    if (!x_axis.empty() && !y_axis.empty())
        text.set_axes(x_axis, y_axis);
    m_container->texts.push_back(text);
    return text;
}

gobject_group CORVAGraphCtrl::create_group()
{
    gobject_group group(new gobject_group_impl(m_container));
    m_container->groups.push_back(group);
    return group;
}

// Removing requests no redraw, so several objects can go in a row; call Refresh afterwards to
// update the picture.
void CORVAGraphCtrl::remove_graph(gobject_graph graph) { remove_same(m_container->graphs, graph); }
void CORVAGraphCtrl::remove_text(gobject_text text) { remove_same(m_container->texts, text); }
void CORVAGraphCtrl::remove_group(gobject_group group) { remove_same(m_container->groups, group); }

void CORVAGraphCtrl::clear()
{
    m_container->x_axes.clear();
    m_container->y_axes.clear();
    m_container->graphs.clear();
    m_container->fills.clear();
    m_container->custom_backgrounds.clear();
    m_container->texts.clear();
    m_container->groups.clear();
    // Without this the scroll axis would stay alive after its list is emptied, and the redraw
    // below would go on scrolling by it.
    m_container->scroll_axis = gobject_axis();
    m_container->request_redraw();
}

const rect_2<double> &CORVAGraphCtrl::margin() const { return m_container->margins; }
// Stores the margins without marking the layout dirty. They take effect at the next layout, for
// instance through Refresh.
void CORVAGraphCtrl::set_margin(const rect_2<double> &margin) { m_container->margins = margin; }

bool CORVAGraphCtrl::set_clipping_mode(bool on)
{
    if (m_container->clipping_mode != on)
    {
        m_container->clipping_mode = on;
        m_container->request_redraw();
    }
    return true;
}

// Returns (0, 0) when an axis is missing, which is also a possible real point; use the overload
// with the bool result to tell them apart.
point_2<double> CORVAGraphCtrl::get_point(const CPoint &p, gobject_axis &x_axis, gobject_axis &y_axis)
{
    point_2<double> point{0, 0};
    get_point(p, x_axis, y_axis, point);
    return point;
}

// Converts a pixel in the client area to axis values, using the geometry of the last layout. On
// false the output is left as it was.
bool CORVAGraphCtrl::get_point(const CPoint &p, gobject_axis &x_axis, gobject_axis &y_axis, point_2<double> &out)
{
    if (x_axis.empty() || y_axis.empty())
        return false;
    const graph_draw_context context = m_container->current_context();
    out.x = x_axis.axis()->p2g(&context, p.x);
    out.y = y_axis.axis()->p2g(&context, p.y);
    return true;
}

// ---- Scrolling ----

bool CORVAGraphCtrl::set_hscroll_axis(gobject_axis &axis)
{
    m_container->scroll_axis = axis;
    recalc_scroll_info();
    return true;
}

void CORVAGraphCtrl::clear_hscroll_axis()
{
    m_container->scroll_axis = gobject_axis();
    window_table *table = window_table::current();
    if (table == nullptr || m_hWnd == nullptr)
        return;
    // The axis is dropped before the window check, so this also works without a window. A range of
    // one position with a page of one leaves nothing to scroll, and Windows hides such a bar.
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    info.nMin = 0;
    info.nMax = 0;
    info.nPage = 1;
    info.nPos = 0;
    table->set_scroll_info(m_hWnd, platform::SB_HORZ, info, true);
}

// Expresses the axis in scroll bar units of one pitch each. The test on pitch also rejects NaN and
// protects the divisions below.
void CORVAGraphCtrl::recalc_scroll_info()
{
    gobject_axis_impl *axis = m_container->scroll_axis.axis();
    window_table *table = window_table::current();
    if (axis == nullptr || table == nullptr || m_hWnd == nullptr || !(axis->pitch > 0))
        return;
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_RANGE | platform::SIF_PAGE | platform::SIF_POS;
    info.nMin = 0;
    // For values from 0 to 1000 and a pitch of 10 the positions run from 0 to 99. A visible range
    // of 200 makes a page of 20, and the page is kept at 1 or more.
    info.nMax = static_cast<int>(std::ceil((axis->scroll_max - axis->scroll_min) / axis->pitch)) - 1;
    info.nPage = static_cast<unsigned>(std::max(1, static_cast<int>(axis->range / axis->pitch)));
    // Rounds to the nearest position: with a minimum of 0, a pitch of 10 and an origin of 37 the
    // bar gets 4. When change_scroll_pos runs next it reads that back and moves the origin to 40.
    info.nPos = static_cast<int>((axis->origin - axis->scroll_min) / axis->pitch + 0.5);
    table->set_scroll_info(m_hWnd, platform::SB_HORZ, info, true);
}

// Takes the origin from the bar, the reverse of recalc_scroll_info. It does nothing when both
// already agree, which ends the cycle of redraw, bar update and origin change.
void CORVAGraphCtrl::change_scroll_pos()
{
    gobject_axis &axis = m_container->scroll_axis;
    window_table *table = window_table::current();
    if (axis.empty() || table == nullptr || m_hWnd == nullptr)
        return;
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_POS;
    if (!table->get_scroll_info(m_hWnd, platform::SB_HORZ, info))
        return;
    const double origin = info.nPos * axis.axis()->pitch + axis.axis()->scroll_min;
    if (origin != axis.get_origin())
    {
        // A copy, because set_origin or the handler may replace or clear the scroll axis while it
        // is still in use here.
        gobject_axis held = axis;
        held.set_origin(origin);
        OnChangeScrollPos(held);
    }
}

void CORVAGraphCtrl::OnHScroll(unsigned code, unsigned position, CScrollBar *bar)
{
    window_table *table = window_table::current();
    if (table != nullptr && m_hWnd != nullptr)
    {
        platform::ui::SCROLLINFO info;
        info.fMask = platform::SIF_ALL;
        table->get_scroll_info(m_hWnd, platform::SB_HORZ, info);
        int pos = info.nPos;
        // A page click moves by half a page, so part of the old view stays in sight: a page of 10
        // gives 5 steps. Pages below 4 give a single step.
        const unsigned page_step = info.nPage * 5 >= 20 ? (info.nPage * 5) / 10 : 1;
        switch (code)
        {
        case platform::SB_LINELEFT: pos -= 1; break;
        case platform::SB_LINERIGHT: pos += 1; break;
        case platform::SB_PAGELEFT: pos -= static_cast<int>(page_step); break;
        case platform::SB_PAGERIGHT: pos += static_cast<int>(page_step); break;
        case platform::SB_THUMBPOSITION:
        // The track position from the bar is preferred over the message's argument, which carries
        // only 16 bits. Zero falls back to the argument.
        case platform::SB_THUMBTRACK: pos = info.nTrackPos != 0 ? info.nTrackPos : static_cast<int>(position); break;
        default: break;
        }
        platform::ui::SCROLLINFO set;
        set.fMask = platform::SIF_POS;
        set.nPos = pos;
        // The new position goes to the bar first and is read back by change_scroll_pos, so a
        // position that the bar has limited to its range is the one applied.
        table->set_scroll_info(m_hWnd, platform::SB_HORZ, set, true);

        // Many origin changes, one paint: redraw goes off for the move and comes back on after
        // it, also when the owner had it off.
        if (m_container->redraw_on)
            m_container->redraw_on = false;
        change_scroll_pos();
        m_container->redraw_on = true;
        // Must be set by hand: redraw requests made while redraw was off returned without marking
        // the layout.
        m_container->layout_dirty = true;
        redraw_now();
        recalc_scroll_info();
        change_scroll_pos();
    }
    CWnd::OnHScroll(code, position, bar);
}

void CORVAGraphCtrl::ensure_visible_x(double x)
{
    gobject_axis_impl *axis = m_container->scroll_axis.axis();
    window_table *table = window_table::current();
    if (axis == nullptr || table == nullptr || m_hWnd == nullptr || !(axis->pitch > 0))
        return;
    // The value is turned into whole scroll positions: with a minimum of 100 and a pitch of 10, x
    // = 137 lies in position 3. If that is already the current position, nothing moves.
    const int c = static_cast<int>((x - axis->scroll_min) / axis->pitch);
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    table->get_scroll_info(m_hWnd, platform::SB_HORZ, info);
    const int p = info.nPos;
    const int n = static_cast<int>(info.nPage);
    int target = p;
    if (p < c)
        target = c + 1 - n;
    else if (c < p)
        target = c;
    if (target == p)
        return;
    platform::ui::SCROLLINFO set;
    set.fMask = platform::SIF_POS;
    set.nPos = target;
    table->set_scroll_info(m_hWnd, platform::SB_HORZ, set, true);
    change_scroll_pos();
}

// ---- Painting ----

void CORVAGraphCtrl::OnPaint()
{
    RECT client;
    GetClientRect(&client);
    const CSize size(client.right - client.left, client.bottom - client.top);
    CDC window;
    if (!window.CreateWindowDC(m_hWnd))
    {
        ValidateRect(nullptr);
        return;
    }
    // The buffer is created anew only when it is missing or too small in one direction. After
    // shrinking the window the larger one is reused. The minimum of 1 avoids an empty bitmap for a
    // window without client area.
    if (m_paint_dc->width() < size.cx || m_paint_dc->height() < size.cy || m_paint_dc->GetSafeHdc() == nullptr)
        m_paint_dc->create(m_hWnd, CSize(std::max<int>(1, size.cx), std::max<int>(1, size.cy)));

    if (m_cursor_mode == cursor_normal || (m_cursor_mode == cursor_zoom && !m_dragging))
    {
        m_container->render(*m_paint_dc, size, true);
        window.BitBlt(0, 0, size.cx, size.cy, m_paint_dc, 0, 0, platform::ui::SRCCOPY);
    }
    else if (m_cursor_mode == cursor_zoom)
    {
        // While the rubber band moves the chart is not rendered again: the band is blended over
        // the last picture.
        CORVAMemDC scratch;
        scratch.create(m_hWnd, size);
        scratch.BitBlt(0, 0, size.cx, size.cy, m_paint_dc, 0, 0, platform::ui::SRCCOPY);
        CORVAAlphaDC alpha;
        if (alpha.create(size))
        {
            // The drag may run in any direction from the anchor, so the corners are sorted first.
            const CRect band(std::min(m_zoom_anchor.x, m_zoom_current.x), std::min(m_zoom_anchor.y, m_zoom_current.y),
                             std::max(m_zoom_anchor.x, m_zoom_current.x), std::max(m_zoom_anchor.y, m_zoom_current.y));
            const COLORREF highlight = sys_color(platform::COLOR_HIGHLIGHT);
            // Mixes five parts of the highlight colour with one part white: a channel of 120
            // becomes 142, and 255 stays 255. The pure colour is kept for the border.
            const COLORREF light = platform::ui::RGB((5 * platform::ui::GetRValue(highlight) + 255) / 6,
                                                     (5 * platform::ui::GetGValue(highlight) + 255) / 6,
                                                     (5 * platform::ui::GetBValue(highlight) + 255) / 6);
            alpha.FillSolidRect(&band, light);
            platform::ui::CBrush border;
            border.CreateSolidBrush(highlight);
            alpha.FrameRect(&band, &border);
            // The mouse can leave the window during a drag, and AlphaBlend fails if the source
            // rectangle reaches outside its bitmap.
            RECT clipped{std::max<int>(band.left, 0), std::max<int>(band.top, 0), std::min<int>(band.right, size.cx),
                         std::min<int>(band.bottom, size.cy)};
            if (alpha.fill_alpha(200, platform::ui::RGB(192, 192, 192), clipped))
            {
                platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 200, platform::ui::AC_SRC_ALPHA};
                scratch.AlphaBlend(clipped.left, clipped.top, clipped.right - clipped.left,
                                   clipped.bottom - clipped.top, &alpha, clipped.left, clipped.top,
                                   clipped.right - clipped.left, clipped.bottom - clipped.top, blend);
            }
        }
        window.BitBlt(0, 0, size.cx, size.cy, &scratch, 0, 0, platform::ui::SRCCOPY);
    }
    // No BeginPaint is used here, so the update region must be cleared explicitly; otherwise
    // Windows would keep sending WM_PAINT. The early return above does the same.
    ValidateRect(nullptr);
}

void CORVAGraphCtrl::OnSize(unsigned type, int cx, int cy)
{
    // The class style alone would repaint after a size change, but with the old layout. This marks
    // the layout dirty so that the plot follows the new client size.
    m_container->request_redraw();
    change_scroll_pos();
    CWnd::OnSize(type, cx, cy);
}

void CORVAGraphCtrl::OnLButtonDblClk(unsigned flags, CPoint point) { CWnd::OnLButtonDblClk(flags, point); }
void CORVAGraphCtrl::OnRButtonDown(unsigned flags, CPoint point) { CWnd::OnRButtonDown(flags, point); }

// ---- Bitmaps and printing ----

bool CORVAGraphCtrl::DrawDC(CDC &dc, int dpi, const CSize &size, const wchar_t *title, int title_size,
                            bool fit_ranges, const rect_2<double> *margins)
{
    m_container->render_print(dc, dpi, size, title, title_size, fit_ranges, margins);
    // Printing replaced the stored plot that get_point relies on, so the window is laid out again
    // at once. If redraw is off, the dirty flag set by render_print remains for later.
    m_container->request_redraw();
    return true;
}

void CORVAGraphCtrl::draw(CORVADIBSection &section)
{
    platform::ui::BITMAP info{};
    if (!section.GetBitmap(&info))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    platform::ui::CBitmap *previous = memory.SelectObject(&section);
    // Passing false leaves the device context and size remembered for the window as they are.
    m_container->render(memory, CSize(info.bmWidth, info.bmHeight), false);
    if (previous != nullptr)
        memory.SelectObject(previous);
}
} // namespace ORVA
