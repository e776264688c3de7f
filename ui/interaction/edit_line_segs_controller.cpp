// The edit-line-segments tool.
#include <orva/ui/edit_line_segs_controller.h>

#include <orva/geometry/lines.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>
#include <orva/ui/point_controllers.h>

#include <platform/ui/cursors.h>

#include <utility>

namespace ORVA
{
using Segs = CORVAEditLineSegsController;

namespace
{
// One undo step: the end goes back to the saved position, and the reverse step, which puts the
// current one back, goes to the opposite list.
class CEditLineSegsUndoInfo : public CORVAUndoInfoBaseImpl
{
public:
    // The step keeps the address of the live end point, not a segment index, so m_info->segments
    // must not grow, shrink or be reassigned while steps are in the undo list.
    CEditLineSegsUndoInfo(latlon *target, const latlon &saved) : m_target(target), m_saved(saved) {}
    void operator()(CORVAUndoSession &session) override
    {
        // The current position has to be read before the next line overwrites it. With the end at
        // B and A saved, the step added here holds B, the end then becomes A, and running the
        // added step brings B back.
        session.add(new CEditLineSegsUndoInfo(m_target, *m_target));
        *m_target = m_saved;
    }

private:
    latlon *m_target;
    latlon m_saved;
};

// The index itself serves as the shape's identity, and the pointer is not to be dereferenced.
// UpdateShape and UpdateLineStyle must build it the same way, or a restyle would not find its
// line.
const void *segs_ident(size_t index)
{
    return reinterpret_cast<const void *>(index);
}
} // namespace

double Segs::LineSeg::Distance(const latlon &position) const
{
    const latlon ends[2] = {first, second};
    return distance_to_segment(ends, position);
}

double Segs::LineSeg::DistanceEdge(const latlon &position, int &end) const
{
    const double d0 = position.distance(first), d1 = position.distance(second);
    // The comparison is strict, so on a tie the second end wins.
    end = d0 < d1 ? 0 : 1;
    return end == 0 ? d0 : d1;
}

// The info holds both input and result: drags write into segments, clicks into selected or picked.
// The controller keeps its address, so the info must outlive it.
Segs::Info::Info(CORVAModule &owner, const CStringW &idle, const CStringW &edit, unsigned option_bits,
                 std::vector<LineSeg> segs, const shape_line_style &normal, const shape_line_style &hover,
                 const shape_line_style &selected_line, const shape_marker_style &marker, size_t max_count,
                 int limit)
    : module(&owner), idle_text(idle), edit_text(edit), options(option_bits), segments(std::move(segs)),
      normal_style(normal), hover_style(hover), selected_style(selected_line), marker_style(marker),
      max_selection(max_count), undo_limit(limit)
{
}

Segs::Info::~Info() = default;
void Segs::Info::UpdateShape() {}
bool Segs::Info::IsSelectable(size_t)
{
    return true;
}
bool Segs::Info::Validate()
{
    return true;
}
bool Segs::Info::CanTerminate()
{
    return true;
}
// False means there is no text, and OnTimer then shows no tooltip.
bool Segs::Info::GetToolTipText(size_t, CStringW &)
{
    return false;
}
shape_line_style Segs::Info::GetNormalLineStyle(size_t)
{
    return normal_style;
}

Segs::CORVAEditLineSegsController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    m_undo.set_limit(info.undo_limit);
    m_tracker.create(gls_render_order_last);
    m_tracker.set_marker_type(static_cast<point_marker_type>(0), 8);
    m_tracker.set_color(color_4<float>{1, 1, 1, 1}, color_4<float>{0, 0, 0, 1});
    m_tracker.set_visible(false);
    m_hover_line.create(false, gls_render_order_default);
    m_hover_line.set_visible(false);
    m_move_line.create(false, gls_render_order_default);
    m_move_line.set_visible(false);
    set_guidance(info.idle_text);
    UpdateShape();
}

Segs::~CORVAEditLineSegsController()
{
    if (m_tooltip.m_hWnd != nullptr)
        m_tooltip.DestroyWindow();
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

// The hit radius as an angle on the ground, taken at the point's altitude. Without a view it is 0,
// and HitTest then accepts exact hits alone.
double Segs::tolerance(const latlonalt &position) const
{
    const intrusive_ptr<view3d> &view = active_view3d();
    return view ? 2 * view->ground_angle(8.0, position.altitude, -2) : 0.0;
}

shape_line_style Segs::GetLineStyle(size_t index)
{
    if (multi())
        return m_info->selected.count(index) ? m_info->selected_style : m_info->GetNormalLineStyle(index);
    if (index == m_edit.segment)
    {
        shape_line_style style = m_info->selected_style;
        // During a drag this line still has the geometry from before it, while m_move_line shows
        // the moving one in the full selected style. Halving alpha, 255 to 127 say, tells the two
        // apart.
        if (dragging())
            style.colour.a = static_cast<uint8_t>(style.colour.a / 2);
        return style;
    }
    return m_info->GetNormalLineStyle(index);
}

void Segs::UpdateShape()
{
    if (pick_end())
        return;
    const intrusive_ptr<view3d> &view = active_view3d();
    m_shapes.clear();
    m_shapes.create(gls_render_order_default);
    for (size_t i = 0; i < m_info->segments.size(); ++i)
    {
        const LineSeg &s = m_info->segments[i];
        const latlon ends[2] = {s.first, s.second};
        __gls_compound_line_style style{};
        style.line = GetLineStyle(i);
        style.ident = segs_ident(i);
        style.visible = true;
        m_shapes.add_polyline(ends, 2, style);
    }
    m_shapes.finish(view, false);
    UpdateTrackerShape();
    m_info->UpdateShape();
}

// Restyles one line in place, without the full rebuild of UpdateShape. The style is computed from
// m_edit, the dragging flag and the selection, so callers change those first.
void Segs::UpdateLineStyle(size_t index)
{
    if (index == npos || pick_end())
        return;
    m_shapes.set_linestyle(segs_ident(index), GetLineStyle(index));
}

void Segs::UpdateTrackerShape()
{
    if (pick_end())
        return;
    if (!m_edit)
    {
        m_tracker.set_visible(false);
        return;
    }
    const LineSeg &s = m_info->segments[m_edit.segment];
    const latlon ends[2] = {s.first, s.second};
    m_tracker.set_points(active_view3d(), ends, 2);
    m_tracker.set_visible(true);
}

void Segs::UpdateHoverShape()
{
    // The segment in edit already has its selected style and tracker, so it gets no hover line.
    if (m_hover == npos || m_hover == m_edit.segment || m_hover >= m_info->segments.size())
    {
        m_hover_line.set_visible(false);
        return;
    }
    const LineSeg &s = m_info->segments[m_hover];
    m_hover_line.set_linestyle(m_info->hover_style);
    m_hover_line.set_line(active_view3d(), s.first, s.second);
    m_hover_line.set_visible(true);
}

void Segs::UpdateMove()
{
    if (pick_end() || !m_edit)
        return;
    const LineSeg &s = m_info->segments[m_edit.segment];
    m_move_line.set_linestyle(m_info->selected_style);
    m_move_line.set_line(active_view3d(), s.first, s.second);
    m_move_line.set_visible(true);
    UpdateTrackerShape();
}

void Segs::StartEdit(size_t index)
{
    if (multi())
        return;
    // m_edit is set before the updates because the line style, the tracker and the hover line are
    // derived from it. End -1 means that no end is grabbed yet.
    m_edit.segment = index;
    m_edit.end = -1;
    UpdateLineStyle(index);
    UpdateTrackerShape();
    UpdateHoverShape();
    set_guidance(m_info->edit_text);
}

bool Segs::EndEdit()
{
    if (multi() || !m_edit)
        return false;
    // The index is kept and m_edit cleared first; otherwise GetLineStyle would still see the
    // segment in edit and give it the selected style.
    const size_t index = m_edit.segment;
    m_edit.Clear();
    UpdateLineStyle(index);
    m_move_line.set_visible(false);
    m_tracker.set_visible(false);
    set_guidance(m_info->idle_text);
    return true;
}

// The hit must name a segment and an end, 0 or 1. The starting position is saved before a mouse
// move changes the end, since OnLButtonUp compares with it and puts it into the undo step.
void Segs::BeginDrag(const HitTestInfo &hit)
{
    m_edit = hit;
    m_flags |= flag_dragging;
    m_drag_origin = m_info->segments[hit.segment].end_point(hit.end);
    UpdateLineStyle(hit.segment);
    set_capture();
    m_hook.enable(true);
}

// In end-picking mode the nearest end among the segments wins. Otherwise the ends of the segment
// in edit are tried first, then the nearest line, reported with end -1; that is how callers tell a
// grabbed end from a clicked line.
bool Segs::HitTest(const latlonalt &position, HitTestInfo &hit)
{
    hit.Clear();
    const double t = tolerance(position);
    const std::vector<LineSeg> &segs = m_info->segments;
    if (!pick_end())
    {
        if (m_edit)
        {
            int end = -1;
            if (segs[m_edit.segment].DistanceEdge(position, end) <= t)
            {
                hit.segment = m_edit.segment;
                hit.end = end;
                return true;
            }
        }
        double best = t;
        for (size_t i = 0; i < segs.size(); ++i)
        {
            const double d = segs[i].Distance(position);
            // The first candidate may lie exactly at the tolerance, later ones must be strictly
            // nearer. With a tolerance of 5 and distances 5, 3, 3, segment 0 is taken, then 1
            // replaces it, and 2 loses the tie.
            if (d <= best && (!hit || d < best))
            {
                best = d;
                hit.segment = i;
            }
        }
        return static_cast<bool>(hit);
    }
    double best = t;
    for (size_t i = 0; i < segs.size(); ++i)
    {
        int end = -1;
        const double d = segs[i].DistanceEdge(position, end);
        if (d <= best && (!hit || d < best))
        {
            best = d;
            hit.segment = i;
            hit.end = end;
        }
    }
    return static_cast<bool>(hit);
}

bool Segs::OnLButtonDown(unsigned, point2i point)
{
    m_flags &= ~flag_pressed_outside;
    if (!pt_in_view(point))
    {
        m_flags |= flag_pressed_outside;
        return false;
    }
    latlonalt ground;
    if (!detail::tool_ground_at(active_view3d(), point, ground))
    {
        detail::tool_beep();
        return false;
    }
    HitTestInfo hit;
    // The hit test must run before EndEdit: it favours the ends of the segment in edit, and
    // EndEdit clears m_edit.
    const bool got = HitTest(ground, hit);
    const bool ended = EndEdit();
    if (!got)
        return ended;
    if (hit.end == -1)
    {
        if (pick_end())
            return false;
        if (multi())
        {
            std::set<size_t> &sel = m_info->selected;
            // With a maximum of 1 a click replaces the selection. The set is emptied before the
            // restyling so that the old line turns normal.
            if (m_info->max_selection == 1)
            {
                const std::set<size_t> before = std::exchange(sel, {});
                for (size_t i : before)
                    UpdateLineStyle(i);
            }
            // Removing asks neither the limit nor IsSelectable. With a maximum of 3 and {1, 2, 5}
            // selected, a click on 2 leaves {1, 5}, while a click on 7 changes nothing.
            if (sel.count(hit.segment))
                sel.erase(hit.segment);
            else if (sel.size() < m_info->max_selection && m_info->IsSelectable(hit.segment))
                sel.insert(hit.segment);
            UpdateLineStyle(hit.segment);
            return true;
        }
        StartEdit(hit.segment);
        int end = -1;
        // HitTest does not look for the ends of a segment that is not in edit, so they are
        // measured here: one press near an end both starts the edit and grabs that end.
        if (m_info->segments[hit.segment].DistanceEdge(ground, end) <= tolerance(ground))
        {
            platform::ui::set_module_cursor(LoadPointMoverOffCursor());
            hit.end = end;
            BeginDrag(hit);
        }
        return true;
    }
    if (pick_end())
    {
        m_info->picked = hit;
        release_capture();
        terminate(false, false);
        return true;
    }
    BeginDrag(hit);
    return true;
}

void Segs::OnStart()
{
    CORVAController::OnStart();
    // The tooltip's window belongs to the view's window, which the tool knows once it runs.
    if ((m_info->options & mode_tooltips) && m_tooltip.m_hWnd == nullptr && hwnd() != nullptr)
        m_tooltip.create(CWnd::FromHandle(hwnd()));
}

bool Segs::OnTimer(UINT_PTR id)
{
    if (id != 1 || !(m_info->options & mode_tooltips))
        return CORVAController::OnTimer(id);
    // Stopped at once, which makes the timer a single shot; OnMouseMove starts it anew.
    kill_timer(1);
    const point2i cursor = get_cursor_pos();
    latlonalt ground;
    HitTestInfo hit;
    CStringW text;
    if (m_tooltip.m_hWnd != nullptr && detail::tool_ground_at(active_view3d(), cursor, ground) &&
        HitTest(ground, hit) && m_info->GetToolTipText(hit.segment, text))
    {
        CORVAToolTipCtrl::tooltip_info tip;
        tip.title = text;
        // For a cursor at (100, 50) the rectangle runs from (92, 42) to (108, 58). OnMouseMove
        // hides the tooltip when the pointer leaves it, the right and bottom edges counting as
        // outside.
        tip.tool_rect = RECT{cursor.x - 8, cursor.y - 8, cursor.x + 8, cursor.y + 8};
        m_tooltip.set_tooltip_info(tip, false);
    }
    return true;
}

bool Segs::OnMouseMove(unsigned, point2i point)
{
    if (m_info->options & mode_tooltips)
    {
        kill_timer(1);
        const RECT &r = m_tooltip.last_info().tool_rect;
        if (m_tooltip.is_visible() &&
            !(point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom))
            m_tooltip.hide();
    }
    if ((m_flags & flag_pressed_outside) || !pt_in_view(point))
        return false;
    latlonalt ground;
    if (!detail::tool_ground_at(active_view3d(), point, ground))
        return false;
    if (dragging())
    {
        m_info->segments[m_edit.segment].end_point(m_edit.end) = ground;
        UpdateMove();
        return true;
    }
    if (pick_end())
        return false;
    HitTestInfo hit;
    size_t hovered = HitTest(ground, hit) ? hit.segment : npos;
    // A line that a click could not add gets no hover. With a maximum of 1 the selection never
    // counts as full, because a click replaces it.
    if (multi() && hovered != npos && !m_info->selected.count(hovered))
    {
        const bool full = m_info->max_selection != 1 && m_info->selected.size() >= m_info->max_selection;
        if (full || !m_info->IsSelectable(hovered))
            hovered = npos;
    }
    if (hovered != m_hover)
    {
        m_hover = hovered;
        UpdateHoverShape();
    }
    if ((m_info->options & mode_tooltips) && m_hover != npos)
        set_timer(1, 100);
    return false;
}

bool Segs::OnLButtonUp(unsigned, point2i point)
{
    latlonalt ground;
    if (!pt_in_view(point) || !detail::tool_ground_at(active_view3d(), point, ground))
        return false;
    if (!dragging())
        return false;
    // Cleared before UpdateShape, so that the rebuilt line has its full alpha at the new place.
    m_flags &= ~flag_dragging;
    UpdateShape();
    m_move_line.set_visible(false);
    release_capture();
    m_hook.enable(false);
    latlon &end = m_info->segments[m_edit.segment].end_point(m_edit.end);
    // A press and release without movement adds no undo step. The step points at the end inside
    // segments and holds the position from before the drag.
    if (!(end == m_drag_origin))
    {
        CORVAUndoSession session;
        session.add(new CEditLineSegsUndoInfo(&end, m_drag_origin));
        m_undo.commit(session, false);
    }
    return false;
}

bool Segs::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
    case platform::VK_ESCAPE:
        if (m_info->CanTerminate())
            terminate(true, false);
        return true;
    case platform::VK_RETURN:
        // Picking an end finishes by a click, so Return is swallowed there; a multi-selection must
        // pass Validate first.
        if (pick_end() || (multi() && !m_info->Validate()))
            return true;
        Term();
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

void Segs::Term()
{
    release_capture();
    terminate(false, false);
}

bool Segs::CanUndo() const
{
    // No undo during a drag, since a step could rewrite the very end that the mouse is moving.
    if (is_captured() && has_capture())
        return false;
    return m_undo.can_undo();
}

bool Segs::CanRedo() const
{
    if (is_captured() && has_capture())
        return false;
    return m_undo.can_redo();
}

bool Segs::OnUndo()
{
    m_undo.undo(false);
    // The step wrote into segments directly, so the lines are rebuilt from there.
    UpdateShape();
    UpdateMove();
    return true;
}

bool Segs::OnRedo()
{
    m_undo.redo(false);
    UpdateShape();
    UpdateMove();
    return true;
}

bool Segs::OnSetCursor(HWND, unsigned, unsigned)
{
    latlonalt ground;
    HitTestInfo hit;
    // The same hit test as in OnLButtonDown, so the cursor shows what a press would grab.
    if (!detail::tool_ground_at(active_view3d(), get_cursor_pos(), ground) || !HitTest(ground, hit))
        return false;
    if (hit.end != -1)
    {
        platform::ui::set_module_cursor(pick_end() ? LoadArrowNormalCursor() : LoadPointMoverOffCursor());
        return true;
    }
    if (pick_end())
        return false;
    platform::ui::set_module_cursor(LoadArrowNormalCursor());
    return true;
}
} // namespace ORVA
