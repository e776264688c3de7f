// The editable graph's hit tests, selection, mouse and keyboard editing, auto-scroll and the undo
// actions that its owner records. Hit tests work in screen pixels of the graph rectangle of the
// last screen drawing, whatever resolution a print uses.
#include <orva/ui/editable_graph.h>

#include <orva/ui/cursors.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ORVA
{
namespace
{
// Largest pixel distance that still counts as a hit. point_hit includes the value itself, so a
// point answers in a box of 9 by 9 pixels; segment_hit wants a distance strictly below it.
constexpr int kHitTolerance = 4;
// Id passed to SetTimer, KillTimer and compared in on_timer; another timer of this control needs a
// different id, or its ticks would scroll the view.
constexpr platform::UINT_PTR kAutoScrollTimer = 1;

void egraph_set_cursor(platform::HCURSOR cursor)
{
    platform::ui::set_module_cursor(cursor);
}

// The key state is negative while the key is held, because the pressed state is its highest bit;
// the toggle state in the lowest bit does not matter here.
bool egraph_key_down(int key)
{
    return platform::ui::table().get_key_state(key) < 0;
}

// Searches by identity, not by position, so two points at the same coordinates stay distinct. The
// search is linear, and a null or foreign pointer gives end().
editable_graph_points::iterator egraph_find(editable_graph_points &list, const CORVAEditableGraphPointImpl *p)
{
    return std::find_if(list.begin(), list.end(),
                        [p](const editable_graph_point_ptr &q) { return q.get() == p; });
}
} // namespace

// ---- undo actions ----

CORVAEGraphUndoMovePointImpl::CORVAEGraphUndoMovePointImpl(CORVAEditableGraphCtrl &ctrl,
                                                           const editable_graph_point_ptr &point)
    : m_ctrl(ctrl), m_position(point->point()), m_point(point)
{
}

// The inverse action must be built before set_point, because its constructor stores the position
// the point has at that moment. With a point recorded at (1, 2) and now at (5, 2), the inverse
// keeps (5, 2) and the point returns to (1, 2). In the other order both would hold (1, 2) and a
// redo would move nothing.
void CORVAEGraphUndoMovePointImpl::operator()(CORVAUndoSession &session)
{
    session.add(new CORVAEGraphUndoMovePointImpl(m_ctrl, m_point));
    m_point->set_point(m_position);
    m_ctrl.AddUndoSelection({m_point, nullptr});
}

CORVAEGraphUndoInsertPointImpl::CORVAEGraphUndoInsertPointImpl(CORVAEditableGraphCtrl &ctrl,
                                                               editable_graph_points &list,
                                                               const editable_graph_point_ptr &point)
    : m_ctrl(ctrl), m_list(list), m_point(point)
{
}

// Reverts an insertion by taking the point out of the list again. A point that is no longer in the
// list leaves the list and the session untouched. No undo selection is added, since the point
// leaves the graph.
void CORVAEGraphUndoInsertPointImpl::operator()(CORVAUndoSession &session)
{
    auto it = egraph_find(m_list, m_point.get());
    if (it == m_list.end())
        return;
    // The follower is read before the erase, which ends the use of the iterator. It tells the
    // inverse action where the point belongs; a null follower stands for the end of the list.
    auto next = std::next(it);
    session.add(new CORVAEGraphUndoRemovePointImpl(
        m_ctrl, m_list, m_point, next != m_list.end() ? *next : editable_graph_point_ptr()));
    m_list.erase(it);
}

CORVAEGraphUndoRemovePointImpl::CORVAEGraphUndoRemovePointImpl(CORVAEditableGraphCtrl &ctrl,
                                                               editable_graph_points &list,
                                                               const editable_graph_point_ptr &point,
                                                               const editable_graph_point_ptr &next)
    : m_ctrl(ctrl), m_list(list), m_point(point), m_next(next)
{
}

// Puts a removed point back in front of the follower noted at its removal and marks it for the
// selection that EndUndo installs.
void CORVAEGraphUndoRemovePointImpl::operator()(CORVAUndoSession &session)
{
    // A follower that is not in the list gives end() as well, so the point is then appended. When
    // neighbours were removed together, the later one has to be back before the earlier one can
    // find its place.
    auto at = m_next != nullptr ? egraph_find(m_list, m_next.get()) : m_list.end();
    session.add(new CORVAEGraphUndoInsertPointImpl(m_ctrl, m_list, m_point));
    m_list.insert(at, m_point);
    m_ctrl.AddUndoSelection({m_point, nullptr});
}

// ---- hit tests ----

ORVAEGraphDrawContext CORVAEditableGraphCtrl::screen_context() const
{
    // The context holds just the client size and the graph rectangle of this moment. Scale, origin
    // and zoom are read from the control at each conversion, so one context stays usable while
    // these change.
    return ORVAEGraphDrawContext(*this);
}

// Compares in pixels, so the tolerance looks the same at any zoom. For a point drawn at (100, 50)
// the pixel (104, 46) hits and (105, 50) misses.
bool CORVAEditableGraphCtrl::point_hit(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                       const point_2<double> &p) const
{
    const CPoint at = g2p(ctx, p);
    return std::abs(pixel.x - at.x) <= kHitTolerance && std::abs(pixel.y - at.y) <= kHitTolerance;
}

// Measures the distance to the visible part of the segment. The segment is kept in a rect_2 whose
// left and bottom are the first end and whose right and top are the second; left may therefore be
// greater than right.
bool CORVAEditableGraphCtrl::segment_hit(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                         const point_2<double> &a, const point_2<double> &b) const
{
    const rect_2<double> visible = p2g(ctx, ctx.graph_rect);
    rect_2<double> segment{a.x, a.y, b.x, b.y};
    const auto inside = [&visible](const point_2<double> &p)
    { return p.x >= visible.left && p.x <= visible.right && p.y >= visible.bottom && p.y <= visible.top; };
    // Clipping comes before the conversion to whole pixels, so that an end far outside the view
    // does not give a pixel value beyond the int range at high zoom. With both ends inside,
    // clipping would change nothing and is skipped.
    if (!(inside(a) && inside(b)) && !clip_segment(segment, visible))
        return false;
    const CPoint p0 = g2p(ctx, {segment.left, segment.bottom});
    const CPoint p1 = g2p(ctx, {segment.right, segment.top});
    const rect_2<double> in_pixels{double(p0.x), double(p0.y), double(p1.x), double(p1.y)};
    return segment_distance(in_pixels, toPoint2d(pixel)) < kHitTolerance;
}

// Looks through the selection instead of the list, so a selected point is found even where an
// unselected one covers it. info is written only on a hit; hittest and on_lbutton_down rely on
// this to go on with the next test.
bool CORVAEditableGraphCtrl::hittest_selected_point(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                                    ORVAEditableGraphHittestInfo &info) const
{
    for (const auto &entry : m_selected)
        if (entry.first != nullptr && point_hit(ctx, pixel, entry.first->point()))
        {
            info.kind = ORVAEditableGraphHittestInfo::hit_selected_point;
            info.first = entry.first;
            info.second = nullptr;
            return true;
        }
    return false;
}

bool CORVAEditableGraphCtrl::hittest_selected_line_seg(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                                       ORVAEditableGraphHittestInfo &info) const
{
    // Entries without a second point describe no segment and are passed over. The ends come from
    // the selection entry itself, not from the neighbours in the list.
    for (const auto &entry : m_selected)
        if (entry.first != nullptr && entry.second != nullptr &&
            segment_hit(ctx, pixel, entry.first->point(), entry.second->point()))
        {
            info.kind = ORVAEditableGraphHittestInfo::hit_selected_line_seg;
            info.first = entry.first;
            info.second = entry.second;
            return true;
        }
    return false;
}

bool CORVAEditableGraphCtrl::hittest_point(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                           ORVAEditableGraphHittestInfo &info) const
{
    // The first match in list order wins when points overlap. For the last point info.second is
    // left as it was, so callers hand in a cleared record.
    const editable_graph_points &list = points();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (point_hit(ctx, pixel, (*it)->point()))
        {
            info.kind = ORVAEditableGraphHittestInfo::hit_point;
            info.first = *it;
            if (std::next(it) != list.end())
                info.second = *std::next(it);
            return true;
        }
    return false;
}

// Builds the record for a known point without a mouse position; on_lbutton_down uses it for a
// point just inserted. In segment mode the point stands for the segment that starts at it, so the
// last point of the list gives no hit and info is cleared.
bool CORVAEditableGraphCtrl::hittest_point(const editable_graph_point_ptr &point,
                                           ORVAEditableGraphHittestInfo &info) const
{
    editable_graph_points &list = points();
    auto it = egraph_find(list, point.get());
    if (it != list.end())
    {
        auto next = std::next(it);
        if (m_select_mode == 0 || next != list.end())
        {
            info.kind = m_select_mode == 0 ? ORVAEditableGraphHittestInfo::hit_point
                                           : ORVAEditableGraphHittestInfo::hit_line_seg;
            info.first = *it;
            info.second = next != list.end() ? *next : editable_graph_point_ptr();
            return true;
        }
    }
    info.Clear();
    return false;
}

bool CORVAEditableGraphCtrl::hittest_line_seg(const ORVAEGraphDrawContext &ctx, const CPoint &pixel,
                                              ORVAEditableGraphHittestInfo &info) const
{
    const editable_graph_points &list = points();
    // Guards the std::next below, which needs at least one element; a segment needs two points
    // anyway.
    if (list.size() < 2)
        return false;
    for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
        if (segment_hit(ctx, pixel, (*it)->point(), (*next)->point()))
        {
            info.kind = ORVAEditableGraphHittestInfo::hit_line_seg;
            info.first = *it;
            info.second = *next;
            return true;
        }
    return false;
}

// The order of the tests sets the priority: selected items, then points, then segments. Points
// have to come before segments, because a pixel on a point is also on the segments that end there
// and would be reported as a segment. ignore_selected drops the first stage, so a selected point
// is reported as a plain hit_point.
bool CORVAEditableGraphCtrl::hittest(const CPoint &pixel, ORVAEditableGraphHittestInfo &info,
                                     bool ignore_selected) const
{
    info.Clear();
    const ORVAEGraphDrawContext ctx = screen_context();
    if (!m_selected.empty() && !ignore_selected)
    {
        if (m_select_mode == 1 ? hittest_selected_line_seg(ctx, pixel, info)
                               : hittest_selected_point(ctx, pixel, info))
            return true;
    }
    return hittest_point(ctx, pixel, info) || hittest_line_seg(ctx, pixel, info);
}

// Returns the position in list order of the first point under the pixel. Without a hit the result
// is the largest size_t value, so callers compare with static_cast<size_t>(-1) and not with a
// value below zero.
size_t CORVAEditableGraphCtrl::GetPointIndex(const CPoint &pixel) const
{
    const ORVAEGraphDrawContext ctx = screen_context();
    size_t index = 0;
    for (const auto &p : points())
    {
        if (point_hit(ctx, pixel, p->point()))
            return index;
        ++index;
    }
    return static_cast<size_t>(-1);
}

// ---- selection ----

bool CORVAEditableGraphCtrl::set_cursor_mode(cursor_mode mode)
{
    m_cursor_mode = mode;
    // Point mode goes with select mode 0 and line mode with 1; the assignment relies on the
    // enumerators having these values. The selection is dropped on a switch, since its entries
    // mean points in one mode and segments in the other. Pan mode matches neither case and keeps
    // the selection as it is.
    if ((mode == mode_point && m_select_mode == 1) || (mode == mode_line && m_select_mode == 0))
    {
        m_select_mode = mode;
        if (!m_selected.empty())
        {
            m_selected.clear();
            m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
        }
    }
    redraw_request();
    return true;
}

// Without add the hit replaces the selection; with add it is toggled. In point mode only a plain
// hit_point can be selected, so a segment hit without add just clears the selection. The owner is
// told only when something was removed or inserted.
void CORVAEditableGraphCtrl::select(const ORVAEditableGraphHittestInfo &hit, bool add)
{
    const bool selectable =
        hit.first != nullptr && (m_select_mode == 1 || hit.kind == ORVAEditableGraphHittestInfo::hit_point);
    bool changed = false;
    if (!add)
    {
        changed = !m_selected.empty();
        m_selected.clear();
        // The insertion stands to the left of the ||, because a change noted earlier would
        // otherwise skip it.
        if (selectable)
            changed = m_selected.insert({hit.first, hit.second}).second || changed;
    }
    else if (selectable)
    {
        // The lookup passes a null second point, while stored entries may carry one. It finds them
        // only if the set orders its entries by the first point alone; is_selected depends on the
        // same rule.
        auto it = m_selected.find({hit.first, nullptr});
        if (it != m_selected.end())
        {
            m_selected.erase(it);
            changed = true;
        }
        else
            changed = m_selected.insert({hit.first, hit.second}).second;
    }
    if (changed)
    {
        m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
        redraw_request();
    }
}

// Selects what lies in the rectangle, given in data values with left <= right and bottom <= top.
// Here add extends the selection and toggles nothing, unlike the version for a single hit.
void CORVAEditableGraphCtrl::select(const rect_2<double> &rect, bool add)
{
    bool changed = false;
    if (!add && !m_selected.empty())
    {
        m_selected.clear();
        changed = true;
    }
    const editable_graph_points &list = points();
    if (m_select_mode == 0)
    {
        for (const auto &p : list)
        {
            const point_2<double> &q = p->point();
            // The borders count as inside, so a point exactly on the edge of the band is taken.
            if (q.x >= rect.left && q.x <= rect.right && q.y >= rect.bottom && q.y <= rect.top)
                changed = m_selected.insert({p, nullptr}).second || changed;
        }
    }
    else if (list.size() >= 2)
    {
        for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
        {
            // A segment is stored under its start point, so that point alone tells whether it is
            // already in the selection.
            if (is_selected(*it))
                continue;
            rect_2<double> segment{(*it)->point().x, (*it)->point().y, (*next)->point().x,
                                   (*next)->point().y};
            // A segment is selected as soon as part of it lies in the rectangle. clip_segment
            // works on a copy, so the points themselves keep their positions.
            if (clip_segment(segment, rect))
                changed = m_selected.insert({*it, *next}).second || changed;
        }
    }
    if (changed)
        m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
    // Requested even when the selection stayed the same, because on_lbutton_up ends its rubber
    // band through this method and asks for no redraw of its own in that branch.
    redraw_request();
}

// Installs a selection prepared by the caller. points_selected is only passed on to the owner;
// m_select_mode is not changed by it.
void CORVAEditableGraphCtrl::select(bool points_selected, const editable_graph_selection &selection)
{
    // The owner receives m_selected itself in OnGraph_SelectionChanged and may hand the same
    // object back.
    if (&selection != &m_selected)
        m_selected = selection;
    m_graph.OnGraph_SelectionChanged(points_selected, m_selected);
    redraw_request();
}

// Returns whether there was a selection to release. on_keydown passes this on, so Escape counts as
// unhandled when nothing was selected.
bool CORVAEditableGraphCtrl::release_select_all()
{
    if (m_selected.empty())
        return false;
    m_selected.clear();
    m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
    redraw_request();
    return true;
}

bool CORVAEditableGraphCtrl::is_selected(const editable_graph_point_ptr &point) const
{
    return m_selected.find({point, nullptr}) != m_selected.end();
}

// ---- mouse ----

void CORVAEditableGraphCtrl::end_mouse_capture()
{
    platform::ui::table().release_capture();
}

// Starts one of four things: panning, a rubber band, a drag of points, or the insertion of a new
// point that is dragged at once. Which of them runs until the release is decided by m_cursor_mode
// and by the m_hover left behind here.
bool CORVAEditableGraphCtrl::on_lbutton_down(unsigned flags, const CPoint &pixel)
{
    SetFocus();
    if (m_cursor_mode == mode_pan)
    {
        if (!m_dragging)
        {
            m_drag_start_pixel = pixel;
            m_dragging = true;
            SetCapture();
            egraph_set_cursor(LoadGripOnCursor());
        }
        return true;
    }
    const ORVAEGraphDrawContext ctx = screen_context();
    ORVAEditableGraphHittestInfo hit;
    const bool ctrl = (flags & platform::MK_CONTROL) != 0;
    // Selected items have priority only without Ctrl. With Ctrl the same point has to come back as
    // hit_point, the kind that select can toggle off.
    if (!m_selected.empty() && !ctrl)
    {
        if (m_select_mode == 1)
            hittest_selected_line_seg(ctx, pixel, hit);
        else
            hittest_selected_point(ctx, pixel, hit);
    }
    if (hit.kind == ORVAEditableGraphHittestInfo::hit_none && !hittest_point(ctx, pixel, hit))
        hittest_line_seg(ctx, pixel, hit);
    if (hit.kind == ORVAEditableGraphHittestInfo::hit_none)
    {
        // Nothing lies under the mouse, even when no move told so before the press: the drag is a
        // rubber band, not a move of what was hovered last.
        m_hover.Clear();
        if (!m_dragging)
            begin_drag(pixel, ctx, ORVAEditableGraphHittestInfo());
        return false;
    }
    // The selection is left alone here, so pressing on one of several selected points drags all of
    // them together.
    if (hit.kind == ORVAEditableGraphHittestInfo::hit_selected_point)
        begin_drag(pixel, ctx, hit);
    else if (hit.kind == ORVAEditableGraphHittestInfo::hit_line_seg && m_select_mode == 0 &&
             (m_edit_flags & 1) == 0)
    {
        // Bit 1 of m_edit_flags forbids inserting, so this branch runs only while it is clear. The
        // new point is put on the segment itself and not at the click, which may be up to 4 pixels
        // off.
        const point_2<double> position = insert_position(ctx, hit, pixel);
        release_select_all();
        const editable_graph_point_ptr inserted = m_graph.OnGraph_InsertPoint(hit.second, position);
        // The owner may refuse the insertion by returning null; the press then ends without a
        // drag.
        if (inserted == nullptr)
            return true;
        m_graph.OnGraph_PointsChanged();
        ORVAEditableGraphHittestInfo record;
        // The new point is looked up again to get its follower, and becomes the only selected one.
        if (hittest_point(inserted, record))
        {
            m_selected.clear();
            m_selected.insert({record.first, record.second});
            m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
            begin_drag(pixel, ctx, record);
            // update_drag and on_lbutton_up move points only while the hovered kind is
            // hit_selected_point, so the record is relabelled before it becomes m_hover. The same
            // press can then go on dragging the new point.
            record.kind = ORVAEditableGraphHittestInfo::hit_selected_point;
            update_cursor(record);
        }
        return true;
    }
    else
    {
        select(hit, ctrl);
        if (hit.kind == ORVAEditableGraphHittestInfo::hit_point)
            begin_drag(pixel, ctx, hit);
    }
    // Tests again after the selection changed. A point that was just selected now comes back as
    // hit_selected_point, which lets the following moves drag it without a second press.
    update_cursor(pixel);
    return true;
}

point_2<double> CORVAEditableGraphCtrl::insert_position(const ORVAEGraphDrawContext &ctx,
                                                        const ORVAEditableGraphHittestInfo &hit,
                                                        const CPoint &pixel) const
{
    // The foot of the perpendicular from the click onto the segment, in pixels.
    const CPoint p1 = g2p(ctx, hit.first->point());
    // The segment's line is a*x + b*y + c = 0, the perpendicular through the click has a2, b2, c2,
    // and their crossing is the foot. For ends (0, 0) and (10, 0) and a click at (4, 3), after
    // division by n = 10: a = 0, b = -1, c = 0, a2 = 1, b2 = 0, c2 = -4, d = 1, which gives (4,
    // 0). The foot is converted with its fraction, so the point is not moved to a whole pixel.
    const CPoint p2 = g2p(ctx, hit.second->point());
    double a = p2.y - p1.y, b = p1.x - p2.x;
    double c = -a * p1.x - b * p1.y;
    double a2 = -b, b2 = a;
    double c2 = pixel.x * b - pixel.y * a;
    const double n = std::sqrt(a * a + b * b);
    if (n >= 1e-10)
    {
        a /= n, b /= n, c /= n;
        a2 /= n, b2 /= n, c2 /= n;
    }
    const double d = a * b2 - b * a2;
    if (std::fabs(d) > 1e-10)
        return dp2g(ctx, {(b * c2 - c * b2) / d, (c * a2 - a * c2) / d});
    // Ends on one pixel: the start itself when they are one position, else the click.
    const point_2<double> &s = hit.first->point();
    const point_2<double> &e = hit.second->point();
    return s.x == e.x && s.y == e.y ? s : p2g(ctx, pixel);
}

// Sets the complete drag state, so nothing of an earlier drag remains. The capture keeps mouse
// messages coming when the pointer leaves the window, which auto-scroll depends on.
void CORVAEditableGraphCtrl::begin_drag(const CPoint &pixel, const ORVAEGraphDrawContext &ctx,
                                        const ORVAEditableGraphHittestInfo &hit)
{
    m_drag_start_pixel = m_drag_pixel = pixel;
    // The start is kept in data values as well, because its pixel stops matching it once the view
    // scrolls or zooms during the drag.
    m_drag_start = p2g(ctx, pixel);
    m_drag_anchor = hit.first != nullptr ? hit.first->point() : m_drag_start;
    m_dragging = true;
    m_drag_offset = {0, 0};
    // Number of pixels the mouse must travel before points move; update_drag sets it to 0 once it
    // is passed.
    m_drag_threshold = 3;
    m_drag_guide = 0;
    SetCapture();
    redraw_request();
}

// m_hover is refreshed only while no drag is running. The kind found at the press therefore stays
// in force until the release, whatever the mouse passes over.
bool CORVAEditableGraphCtrl::on_mouse_move(unsigned, const CPoint &pixel)
{
    const ORVAEGraphDrawContext ctx = screen_context();
    if (m_cursor_mode == mode_pan && m_dragging)
    {
        // Shifts the origin so that the data value under the mouse stays under it. At 2 pixels per
        // unit, a move of 10 pixels to the right lowers m_origin.x by 5. The start pixel then
        // advances, so each move adds only its own step.
        const point_2<double> before = p2g(ctx, m_drag_start_pixel);
        const point_2<double> after = p2g(ctx, pixel);
        m_origin.x += before.x - after.x;
        m_origin.y += before.y - after.y;
        m_drag_start_pixel = pixel;
        apply_link_ctrl();
        redraw_request();
    }
    else if (m_cursor_mode != mode_pan && m_dragging)
    {
        m_drag_pixel = pixel;
        update_drag();
        // Started on every drag move, even inside the graph; the first tick inside finds nothing
        // to scroll and stops the timer again.
        start_auto_scroll();
        redraw_request();
    }
    else if (!m_dragging)
        hittest(pixel, m_hover, false);
    m_graph.OnGraph_MouseMove(pixel, p2g(ctx, pixel));
    return true;
}

// Recomputes the offset of the dragged points from the start of the drag, never from the previous
// offset, so it can be called as often as needed: on moves, Shift changes, key scrolling, wheel
// zoom and scroll ticks. Rubber bands and line mode leave it after the guide is reset.
void CORVAEditableGraphCtrl::update_drag()
{
    m_drag_guide = 0;
    if (m_cursor_mode != mode_point || !m_dragging ||
        m_hover.kind != ORVAEditableGraphHittestInfo::hit_selected_point)
        return;
    const int dx = std::abs(m_drag_start_pixel.x - m_drag_pixel.x);
    const int dy = std::abs(m_drag_start_pixel.y - m_drag_pixel.y);
    if (m_drag_threshold > 0)
    {
        // A press that trembles by up to 2 pixels on both axes stays a click. After the threshold
        // has been passed, going back to the start still tracks the mouse.
        if (dx < m_drag_threshold && dy < m_drag_threshold)
            return;
        m_drag_threshold = 0;
    }
    const point_2<double> now = p2g(screen_context(), m_drag_pixel);
    m_drag_offset = {now.x - m_drag_start.x, now.y - m_drag_start.y};
    // Bit 4 keeps the movement horizontal and bit 8 vertical; bit 4 wins when both are set, and
    // both go before Shift. Guide 1 belongs to a vertical movement, guide 2 to a horizontal one.
    if ((m_edit_flags & 4) != 0)
    {
        m_drag_offset.y = 0;
        m_drag_guide = 2;
    }
    else if ((m_edit_flags & 8) != 0)
    {
        m_drag_offset.x = 0;
        m_drag_guide = 1;
    }
    else if (egraph_key_down(platform::VK_SHIFT))
    {
        // Shift follows the axis with the larger travel in pixels; equal travel counts as
        // horizontal.
        if (dx < dy)
        {
            m_drag_offset.x = 0;
            m_drag_guide = 1;
        }
        else
        {
            m_drag_offset.y = 0;
            m_drag_guide = 2;
        }
    }
    // Limits the offset by the bounding box of the selection, so all points share one offset and
    // keep their arrangement. With a range maximum of 100, a box top of 95 and an offset of 10,
    // the offset becomes 5. The minimum is tested after the maximum and wins if the box is larger
    // than the range.
    if (!m_selected.empty())
    {
        const point_2<double> &f = m_selected.begin()->first->point();
        rect_2<double> b{f.x, f.y, f.x, f.y};
        for (const auto &entry : m_selected)
        {
            const point_2<double> &p = entry.first->point();
            b.left = std::min(b.left, p.x);
            b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y);
            b.top = std::max(b.top, p.y);
        }
        if (m_y_range.max <= b.top + m_drag_offset.y)
            m_drag_offset.y = m_y_range.max - b.top;
        if (m_y_range.min > b.bottom + m_drag_offset.y)
            m_drag_offset.y = m_y_range.min - b.bottom;
        if (m_x_range.max <= b.right + m_drag_offset.x)
            m_drag_offset.x = m_x_range.max - b.right;
        if (m_x_range.min > b.left + m_drag_offset.x)
            m_drag_offset.x = m_x_range.min - b.left;
    }
    update_tooltip(m_drag_pixel);
}

// The points change only here, at the release. Until then they keep their old positions and the
// movement exists just in m_drag_offset.
void CORVAEditableGraphCtrl::apply_drag()
{
    for (const auto &entry : m_selected)
    {
        const point_2<double> &p = entry.first->point();
        entry.first->set_point({p.x + m_drag_offset.x, p.y + m_drag_offset.y});
    }
}

void CORVAEditableGraphCtrl::update_tooltip(const CPoint &)
{
    CORVAToolTipCtrl::tooltip_info info;
    // An empty rectangle at the lower left corner of the graph area's column, so the tip does not
    // follow the mouse. It shows the offset, not the position, with three decimals.
    info.tool_rect = RECT{m_margin_left, client_size().cy, m_margin_left, client_size().cy};
    CString x, y;
    x.Format(L"%.3f", m_drag_offset.x);
    y.Format(L"%.3f", m_drag_offset.y);
    info.append_field(L" ", view_resource_mgr().getString(L"labelShift"), L" ");
    info.append_field(m_x_label.name, x, m_x_label.unit);
    info.append_field(m_y_label.name, y, m_y_label.unit);
    m_tooltip.set_tooltip_info(info, false);
}

void CORVAEditableGraphCtrl::start_auto_scroll()
{
    // The flag keeps repeated drag moves from setting the timer anew each time.
    if (m_auto_scrolling)
        return;
    SetTimer(kAutoScrollTimer, 1);
    m_auto_scrolling = true;
}

void CORVAEditableGraphCtrl::stop_auto_scroll()
{
    if (!m_auto_scrolling)
        return;
    KillTimer(kAutoScrollTimer);
    m_auto_scrolling = false;
}

bool CORVAEditableGraphCtrl::on_timer(UINT_PTR id)
{
    CORVAControlBase::on_timer(id);
    if (id != kAutoScrollTimer)
        return false;
    update_auto_scroll();
    redraw_request();
    return true;
}

// One tick of scrolling. It works on the last drag pixel, so the view keeps moving while the mouse
// rests outside the graph, and it stops the timer once that pixel is inside.
void CORVAEditableGraphCtrl::update_auto_scroll()
{
    const CRect &g = m_screen_graph_area;
    const CPoint &p = m_drag_pixel;
    if (p.x >= g.left && p.x < g.right && p.y >= g.top && p.y < g.bottom)
    {
        stop_auto_scroll();
        return;
    }
    const ORVAEGraphDrawContext ctx = screen_context();
    double sx = 0, sy = 0;
    // The step is a fifth of the distance to the edge in data values, so the view runs faster the
    // farther out the mouse is. At 2 pixels per unit, 20 pixels beyond the right edge give 20 / 2
    // / 5 = 2 units a tick.
    if (p.x < g.left)
        sx = (p2g_x(ctx, p.x) - p2g_x(ctx, g.left)) / 5;
    else if (p.x >= g.right)
        sx = (p2g_x(ctx, p.x) - p2g_x(ctx, g.right)) / 5;
    if (p.y < g.top)
        sy = (p2g_y(ctx, p.y) - p2g_y(ctx, g.top)) / 5;
    else if (p.y >= g.bottom)
        sy = (p2g_y(ctx, p.y) - p2g_y(ctx, g.bottom)) / 5;
    const double visible_w = p2g_x(ctx, g.right) - p2g_x(ctx, g.left);
    const double visible_h = p2g_y(ctx, g.top) - p2g_y(ctx, g.bottom);
    // The view may scroll up to one pitch beyond the value range. The test is made before the
    // step, so the last step can end somewhat past that limit. With sx at 0 the sum changes
    // nothing.
    if (sx > 0 ? m_origin.x < m_pitch.x + m_x_range.max - visible_w : m_origin.x > m_x_range.min - m_pitch.x)
        m_origin.x += sx;
    if (sy > 0 ? m_origin.y < m_pitch.y + m_y_range.max - visible_h : m_origin.y > m_y_range.min - m_pitch.y)
        m_origin.y += sy;
    // The resting mouse pixel now lies over another data value, so the offset has to be computed
    // again.
    update_drag();
}

bool CORVAEditableGraphCtrl::on_lbutton_up(unsigned flags, const CPoint &pixel)
{
    if (m_cursor_mode == mode_pan)
    {
        if (!m_dragging)
            return false;
        end_mouse_capture();
        m_dragging = false;
        egraph_set_cursor(LoadGripOffCursor());
        return true;
    }
    if (!m_dragging)
        return false;
    // The timer has to end before the offset is applied, or a later tick would work on a finished
    // drag.
    stop_auto_scroll();
    end_mouse_capture();
    m_dragging = false;
    // The drag offset stays up a second after the release.
    m_tooltip.hide(true, 1000);
    if (m_hover.kind == ORVAEditableGraphHittestInfo::hit_selected_point)
    {
        if (m_drag_offset.x != 0 || m_drag_offset.y != 0)
        {
            // The owner has to be called before apply_drag, because a move undo action stores the
            // position its point has when it is created.
            m_graph.OnGraph_BeforeMovePoints(m_selected);
            apply_drag();
            m_graph.OnGraph_AfterMovePoints(m_selected);
        }
        m_drag_offset = {0, 0};
        update_cursor(pixel);
        m_graph.OnGraph_PointsChanged();
        redraw_request();
    }
    else
    {
        const point_2<double> end = p2g(screen_context(), pixel);
        // The corners are sorted, because the band may be drawn in any direction and select
        // expects ordered sides. The start is held in data values, so a band keeps its first
        // corner even when the view scrolled meanwhile. A click on empty ground gives a band
        // without area, which clears the selection unless Ctrl is held.
        const rect_2<double> band{std::min(m_drag_start.x, end.x), std::min(m_drag_start.y, end.y),
                                  std::max(m_drag_start.x, end.x), std::max(m_drag_start.y, end.y)};
        select(band, (flags & platform::MK_CONTROL) != 0);
    }
    return false;
}

// A linked control that is not the primary one passes the wheel on, with the point still in screen
// coordinates. Of two controls linked to each other one must be primary, or they would pass the
// event back and forth.
bool CORVAEditableGraphCtrl::on_mouse_wheel(unsigned flags, short delta, CPoint point)
{
    if (m_link_ctrl != nullptr && !m_link_primary)
        return m_link_ctrl->on_mouse_wheel(flags, delta, point);
    ScreenToClient(&point);
    SetRedraw(false);
    UpdateWindow();
    // Each event changes the zoom by the square root of 2 whatever the size of delta, so two steps
    // up double it. rescale ignores a result outside its limits.
    const double zoom = delta > 0 ? m_base_scale * std::numbers::sqrt2 : m_base_scale / std::numbers::sqrt2;
    rescale(point, zoom);
    // A drag in progress has to follow the new scale, although the mouse itself did not move.
    update_drag();
    SetRedraw(true);
    apply_link_ctrl();
    redraw_request();
    return true;
}

// ---- keys and cursors ----

bool CORVAEditableGraphCtrl::on_keydown(WPARAM key, LPARAM)
{
    switch (key)
    {
    case platform::VK_SHIFT:
        // Shift changes the axis lock, so the offset is recomputed at once instead of at the next
        // mouse move. on_keyup does the same when the key is released.
        if (m_cursor_mode == mode_point && m_dragging)
        {
            update_drag();
            redraw_request();
        }
        return false;
    case platform::VK_CONTROL:
        if (!m_dragging &&
            ((m_cursor_mode == mode_point && m_hover.kind != ORVAEditableGraphHittestInfo::hit_line_seg) ||
             m_cursor_mode == mode_line))
            egraph_set_cursor(LoadBlackArrowCursor());
        return false;
    case platform::VK_ESCAPE:
        return release_select_all();
    case platform::VK_LEFT:
    case platform::VK_RIGHT:
        // The arrows scroll by a tenth of the grid pitch. Only horizontal scrolling is passed to
        // the linked control, since the vertical origin is not shared. update_drag keeps dragged
        // points under the mouse.
        m_origin.x += (key == platform::VK_LEFT ? -m_pitch.x : m_pitch.x) / 10;
        update_drag();
        redraw_request();
        apply_link_ctrl();
        return true;
    case platform::VK_UP:
    case platform::VK_DOWN:
        m_origin.y += (key == platform::VK_UP ? m_pitch.y : -m_pitch.y) / 10;
        update_drag();
        redraw_request();
        return true;
    case platform::VK_DELETE:
        DeletePoints();
        return true;
    default:
        return false;
    }
}

bool CORVAEditableGraphCtrl::on_keyup(WPARAM key, LPARAM)
{
    if (key == platform::VK_CONTROL && !m_dragging &&
        ((m_cursor_mode == mode_point && m_hover.kind != ORVAEditableGraphHittestInfo::hit_line_seg) ||
         m_cursor_mode == mode_line))
        egraph_set_cursor(LoadArrowNormalCursor());
    else if (key == platform::VK_SHIFT && m_cursor_mode == mode_point && m_dragging)
    {
        update_drag();
        redraw_request();
    }
    return false;
}

// Chooses the cursor from m_hover and the Ctrl key and ignores its arguments, so m_hover has to be
// current before a call. It returns false only when the normal arrow was set.
bool CORVAEditableGraphCtrl::on_setcursor(CWnd *, unsigned, unsigned)
{
    const bool ctrl = egraph_key_down(platform::VK_CONTROL);
    const int kind = m_hover.kind;
    platform::HCURSOR cursor = nullptr;
    if (m_cursor_mode == mode_point && kind == ORVAEditableGraphHittestInfo::hit_selected_point)
        cursor = ctrl ? LoadBlackArrowCursor() : LoadPointMoverOffCursor();
    else if (m_cursor_mode == mode_point && kind == ORVAEditableGraphHittestInfo::hit_point)
        cursor = LoadBlackArrowCursor();
    else if (m_cursor_mode == mode_point && kind == ORVAEditableGraphHittestInfo::hit_line_seg &&
             (m_edit_flags & 1) == 0)
        cursor = LoadPointSelectorCursor();
    else if (m_cursor_mode == mode_pan)
        cursor = LoadGripOffCursor();
    else if (m_cursor_mode == mode_line && kind == ORVAEditableGraphHittestInfo::hit_line_seg)
        cursor = LoadBlackArrowCursor();
    else if (ctrl)
        cursor = LoadBlackArrowCursor();
    else
    {
        egraph_set_cursor(LoadArrowNormalCursor());
        return false;
    }
    egraph_set_cursor(cursor);
    return true;
}

// Takes over a hit that is already known. The cursor is set right here, because it has to change
// without a mouse move.
void CORVAEditableGraphCtrl::update_cursor(const ORVAEditableGraphHittestInfo &hit)
{
    m_hover = hit;
    on_setcursor(this, platform::HTCLIENT, platform::WM_MOUSEMOVE);
}

void CORVAEditableGraphCtrl::update_cursor(const CPoint &pixel)
{
    hittest(pixel, m_hover, false);
    on_setcursor(this, platform::HTCLIENT, platform::WM_MOUSEMOVE);
}

// ---- editing ----

void CORVAEditableGraphCtrl::DeletePoints()
{
    // Bit 2 of m_edit_flags forbids deleting. Segments are not deleted, and a running drag blocks
    // the key, as its points would vanish under the mouse.
    if ((m_edit_flags & 2) != 0 || m_select_mode == 1 || m_selected.empty() || m_dragging)
        return;
    // The owner does the removal and may refuse it. The selection is cleared only afterwards,
    // since it tells the owner which points to delete.
    if (!m_graph.OnGraph_DeletePoints(m_selected))
        return;
    m_selected.clear();
    m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
    redraw_request();
    m_graph.OnGraph_PointsChanged();
    redraw_request();
}

// Moves the selection by a given amount with the same sequence of owner calls as a drag, but
// without limiting it to the value ranges. A zero offset makes no calls at all.
void CORVAEditableGraphCtrl::move_offset(const vector_2<double> &v)
{
    if (v.x == 0 && v.y == 0)
        return;
    m_graph.OnGraph_BeforeMovePoints(m_selected);
    for (const auto &entry : m_selected)
    {
        const point_2<double> &p = entry.first->point();
        entry.first->set_point({p.x + v.x, p.y + v.y});
    }
    m_graph.OnGraph_AfterMovePoints(m_selected);
    m_graph.OnGraph_PointsChanged();
    redraw_request();
}

void CORVAEditableGraphCtrl::BeginUndo()
{
    m_undo_selected.clear();
}

void CORVAEditableGraphCtrl::EndUndo()
{
    // Replaces the selection by the points the undo actions touched. The explicit clear is needed
    // because a moved-from container has no defined content.
    m_selected = std::move(m_undo_selected);
    m_undo_selected.clear();
    m_graph.OnGraph_SelectionChanged(m_select_mode == 0, m_selected);
    redraw_request();
}

void CORVAEditableGraphCtrl::AddUndoSelection(const ORVAEditableGraphSelectInfo &entry)
{
    m_undo_selected.insert(entry);
}

// BeginUndo has to come first, because the actions run by the manager report their points through
// AddUndoSelection, and EndUndo last, because it turns that collection into the selection. The
// owner hears of the changed points before it hears of the new selection.
bool CORVAEditableGraphCtrl::Undo(CORVAUndoManager &manager, bool modified)
{
    BeginUndo();
    manager.undo(modified);
    m_graph.OnGraph_PointsChanged();
    EndUndo();
    return manager.m_restored_modified;
}

// Follows the same steps as Undo: each action adds its own inverse when it runs, so both
// directions collect a selection in the same way.
bool CORVAEditableGraphCtrl::Redo(CORVAUndoManager &manager, bool modified)
{
    BeginUndo();
    manager.redo(modified);
    m_graph.OnGraph_PointsChanged();
    EndUndo();
    return manager.m_restored_modified;
}
} // namespace ORVA
