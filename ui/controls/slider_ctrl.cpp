// The slider: geometry of the bar and the grippers, positions to pixels on the linear and the
// logarithmic scale and back, dragging and arrow keys with the parent's say over every move, and
// painting on the paint context.
#include <orva/ui/control_base.h>
#include <orva/ui/slider_ctrl.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>

#include <orva/ui/control_helpers.h>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
constexpr const wchar_t *kSliderClass = L"ORVASliderCtrl";

} // namespace

CORVASliderCtrl::CORVASliderCtrl()
{
    ORVARegisterWndClass(kSliderClass,
                         reinterpret_cast<platform::ui::HBRUSH>(static_cast<uintptr_t>(platform::COLOR_BTNFACE + 1)),
                         arrow_cursor(),
                         platform::CS_VREDRAW | platform::CS_HREDRAW | platform::CS_DBLCLKS | platform::CS_GLOBALCLASS);
}

CORVASliderCtrl::~CORVASliderCtrl()
{
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CORVASliderCtrl::create(const RECT &rect, CWnd *parent, unsigned id)
{
    if (!CreateEx(0, kSliderClass, L"slider", platform::WS_CHILD | platform::WS_VISIBLE, rect, parent, id))
        return false;
    m_dpi = GetDPI(m_hWnd);
    return true;
}

void CORVASliderCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    m_dpi = GetDPI(m_hWnd);
}

// ---- geometry ----

CRect CORVASliderCtrl::get_bar_rect() const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    const int h = get_grip_half_size();
    const int c = (client.top + client.bottom) / 2;
    return CRect(client.left + h + 1, c - 2, client.right - h - 1, c + 2);
}

bool CORVASliderCtrl::too_narrow() const
{
    if (m_hWnd == nullptr)
        return true;
    const CRect bar = get_bar_rect();
    return bar.right < bar.left + get_grip_half_size();
}

CRect CORVASliderCtrl::get_gripper_rect(int index) const
{
    if (index < 0 || index >= get_gripper_count() || too_narrow())
        return CRect();
    const gripper_info &g = m_grippers[static_cast<size_t>(index)];
    const CRect bar = get_bar_rect();
    const int h = get_grip_half_size();
    const double range = static_cast<double>(m_maximum) - m_minimum;
    double fraction = range != 0 ? (g.position - static_cast<double>(m_minimum)) / range : 0.0;
    if (m_log_scale)
        fraction = (std::log10(g.position - static_cast<double>(m_minimum) + 10) - 1) / (std::log10(range + 10) - 1);
    const int w = bar.right - bar.left - 2;
    const int offset = std::clamp(static_cast<int>(w * fraction + 0.5), 0, std::max(w, 0));
    const int c = (bar.top + bar.bottom) / 2;
    CRect r;
    r.left = bar.left + offset - h + 1;
    r.right = r.left + 2 * h + 1;
    r.top = g.direction == dir_down ? c - 2 * h : c;
    r.bottom = r.top + 2 * h + 1;
    return r;
}

int CORVASliderCtrl::hittest(const CPoint &point) const
{
    if (too_narrow())
        return -2;
    for (int i = get_gripper_count() - 1; i >= 0; --i)
    {
        const gripper_info &g = m_grippers[static_cast<size_t>(i)];
        if (g.minimum >= g.maximum)
            continue;
        if (get_gripper_rect(i).PtInRect(point))
            return i;
    }
    return -1;
}

int CORVASliderCtrl::getval(int x) const
{
    const gripper_info &g = m_grippers[static_cast<size_t>(m_dragged)];
    const CRect bar = get_bar_rect();
    if (x <= bar.left + 1)
        return g.minimum;
    if (x >= bar.right - 1)
        return g.maximum;
    const double width = bar.Width() - 2;
    const double fraction = width > 0 ? std::clamp((x - bar.left - 1) / width, 0.0, 1.0) : 0.0;
    const double range = static_cast<double>(m_maximum) - m_minimum;
    const double offset =
        m_log_scale ? std::pow(10.0, (std::log10(range + 10) - 1) * fraction + 1) - 10 : range * fraction;
    const int position = m_minimum + static_cast<int>(offset + 0.5);
    return std::clamp(position, g.minimum, g.maximum);
}

// ---- settings ----

bool CORVASliderCtrl::set_all_range(int minimum, int maximum)
{
    if (minimum >= maximum)
        return false;
    if (minimum != m_minimum || maximum != m_maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        refresh();
    }
    return true;
}

void CORVASliderCtrl::end_drag(bool notify)
{
    if (window_table *table = control_helpers::table(); table != nullptr && m_hWnd != nullptr && table->get_capture() == m_hWnd)
        table->release_capture();
    if (notify && m_dragged >= 0)
        notify_end_pos(m_dragged);
    m_dragged = -1;
}

void CORVASliderCtrl::set_gripper_count(int count)
{
    end_drag(false);
    count = std::max(count, 0);
    m_grippers.resize(static_cast<size_t>(count), gripper_info{m_minimum, m_minimum, m_maximum, 1, dir_up});
    if (m_keyboard >= count)
        m_keyboard = -1;
    refresh();
}

bool CORVASliderCtrl::set_range(int index, int minimum, int maximum, int step)
{
    if (index < 0 || index >= get_gripper_count() || maximum < minimum || step == 0)
        return false;
    gripper_info &g = m_grippers[static_cast<size_t>(index)];
    if (step > 0)
        g.step = step;
    g.minimum = std::max(minimum, m_minimum);
    g.maximum = std::min(maximum, m_maximum);
    setval(index, std::clamp(g.position, g.minimum, std::max(g.minimum, g.maximum)), false);
    return true;
}

bool CORVASliderCtrl::get_range(int index, int &minimum, int &maximum, int *step) const
{
    if (index < 0 || index >= get_gripper_count())
        return false;
    const gripper_info &g = m_grippers[static_cast<size_t>(index)];
    minimum = g.minimum;
    maximum = g.maximum;
    if (step != nullptr)
        *step = g.step;
    return true;
}

bool CORVASliderCtrl::set_pos(int index, int position)
{
    if (index < 0 || index >= get_gripper_count())
        return false;
    const gripper_info &g = m_grippers[static_cast<size_t>(index)];
    setval(index, std::clamp(position, g.minimum, std::max(g.minimum, g.maximum)), false);
    return true;
}

bool CORVASliderCtrl::get_pos(int index, int &position) const
{
    if (index < 0 || index >= get_gripper_count())
        return false;
    position = m_grippers[static_cast<size_t>(index)].position;
    return true;
}

bool CORVASliderCtrl::set_direction(int index, int direction)
{
    if (index < 0 || index >= get_gripper_count() || (direction != dir_up && direction != dir_down))
        return false;
    gripper_info &g = m_grippers[static_cast<size_t>(index)];
    if (g.direction != direction)
    {
        g.direction = direction;
        refresh();
    }
    return true;
}

int CORVASliderCtrl::get_direction(int index) const
{
    return index >= 0 && index < get_gripper_count() ? m_grippers[static_cast<size_t>(index)].direction : 0;
}

void CORVASliderCtrl::set_log_scale(bool on)
{
    if (on == m_log_scale)
        return;
    m_log_scale = on;
    refresh();
}

void CORVASliderCtrl::refresh()
{
    if (m_hWnd != nullptr)
        Invalidate(true);
}

bool CORVASliderCtrl::setval(int index, int position, bool update_now)
{
    gripper_info &g = m_grippers[static_cast<size_t>(index)];
    if (position == g.position)
        return true;
    // Positions are pixels of a bar: without one there is nothing to place.
    if (too_narrow())
        return false;
    const CRect before = get_gripper_rect(index);
    g.position = position;
    const CRect after = get_gripper_rect(index);
    InvalidateRect(&before, true);
    InvalidateRect(&after, false);
    if (update_now)
        UpdateWindow();
    return true;
}

int CORVASliderCtrl::notify_parent(int code, int index, int position, int change)
{
    CWnd *parent = GetParent();
    const gripper_info &g = m_grippers[static_cast<size_t>(index)];
    if (parent == nullptr)
        return position + change;
    notify_info record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<unsigned>(code);
    record.gripper = static_cast<uint32_t>(index);
    record.position = position;
    record.change = change;
    const LRESULT answer = parent->SendMessage(platform::WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
    if (code != kMoving)
        return position;
    // The gripper may have gone while the parent answered.
    if (index >= get_gripper_count())
        return position;
    int result = 0;
    if (answer != 0)
        result = record.position + record.change;
    else
    {
        const int proposed = position + change;
        result = g.step != 0 ? proposed - proposed % g.step : proposed;
    }
    const gripper_info &now = m_grippers[static_cast<size_t>(index)];
    return std::clamp(result, now.minimum, std::max(now.minimum, now.maximum));
}

void CORVASliderCtrl::notify_end_pos(int index)
{
    if (index >= 0 && index < get_gripper_count())
        notify_parent(kMoveEnded, index, m_grippers[static_cast<size_t>(index)].position, 0);
}

// ---- input ----

void CORVASliderCtrl::on_button_down(CPoint point)
{
    SetFocus();
    const int hit = hittest(point);
    bool jump = false;
    if (hit >= 0)
    {
        m_dragged = m_keyboard = hit;
        m_last_x = point.x;
    }
    else if (hit == -1 && get_gripper_count() == 1)
    {
        m_dragged = m_keyboard = 0;
        m_last_x = get_gripper_rect(0).CenterPoint().x;
        jump = true;
    }
    else
        return;
    window_table *table = control_helpers::table();
    m_previous_capture = table != nullptr ? table->get_capture() : nullptr;
    SetCapture();
    if (jump)
        on_mouse_move(platform::MK_LBUTTON, point);
}

void CORVASliderCtrl::on_mouse_move(unsigned flags, CPoint point)
{
    if (m_dragged < 0 || m_dragged >= get_gripper_count())
        return;
    window_table *table = control_helpers::table();
    if ((flags & platform::MK_LBUTTON) == 0 || table == nullptr || table->get_capture() != m_hWnd)
    {
        notify_end_pos(m_dragged);
        m_dragged = -1;
        return;
    }
    if (point.x == m_last_x)
        return;
    const int current = m_grippers[static_cast<size_t>(m_dragged)].position;
    const int wanted = getval(point.x);
    if (wanted == current || (point.x < m_last_x && wanted > current) || (point.x > m_last_x && wanted < current))
        return;
    const int index = m_dragged;
    const int position = notify_parent(kMoving, index, current, wanted - current);
    if (index >= get_gripper_count() || position == m_grippers[static_cast<size_t>(index)].position)
        return;
    m_last_x = point.x;
    setval(index, position, true);
    notify_parent(kMoved, index, position, 0);
}

void CORVASliderCtrl::on_key_down(unsigned key)
{
    if (key != static_cast<unsigned>(platform::VK_LEFT) && key != static_cast<unsigned>(platform::VK_RIGHT))
        return;
    if (get_gripper_count() == 1)
        m_keyboard = 0;
    if (m_keyboard < 0 || m_keyboard >= get_gripper_count())
        return;
    const gripper_info &g = m_grippers[static_cast<size_t>(m_keyboard)];
    const int current = g.position;
    const int proposed = std::clamp(key == static_cast<unsigned>(platform::VK_LEFT) ? current - g.step : current + g.step,
                                    g.minimum, std::max(g.minimum, g.maximum));
    if (proposed == current)
        return;
    const int index = m_keyboard;
    const int position = notify_parent(kMoving, index, current, proposed - current);
    if (index >= get_gripper_count() || position == m_grippers[static_cast<size_t>(index)].position)
        return;
    setval(index, position, true);
    notify_parent(kMoved, index, position, 0);
}

bool CORVASliderCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (CWnd::OnWndMsg(message, wparam, lparam, result))
        return true;
    const CPoint point(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_KEYDOWN:
        on_key_down(static_cast<unsigned>(wparam));
        break;
    case platform::WM_KEYUP:
        if (wparam == static_cast<WPARAM>(platform::VK_LEFT) || wparam == static_cast<WPARAM>(platform::VK_RIGHT))
            notify_end_pos(m_keyboard);
        break;
    case platform::WM_GETDLGCODE:
        answer = platform::DLGC_WANTARROWS;
        break;
    case platform::WM_LBUTTONDOWN:
        on_button_down(point);
        break;
    case platform::WM_MOUSEMOVE:
        on_mouse_move(static_cast<unsigned>(wparam), point);
        break;
    case platform::WM_LBUTTONUP:
        if (window_table *table = control_helpers::table(); table != nullptr && table->get_capture() == m_hWnd)
        {
            if (m_previous_capture != nullptr && table->exists(m_previous_capture))
                table->set_capture(m_previous_capture);
            else
                table->release_capture();
            m_previous_capture = nullptr;
            if (m_dragged >= 0)
                notify_end_pos(m_dragged);
        }
        m_dragged = -1;
        break;
    case platform::WM_CANCELMODE:
        end_drag(true);
        break;
    case platform::WM_SETFOCUS:
        m_keyboard = -1;
        refresh();
        break;
    case platform::WM_KILLFOCUS:
        refresh();
        break;
    case platform::WM_ENABLE:
        refresh();
        break;
    case platform::WM_PAINT:
        paint();
        break;
    case platform::WM_ERASEBKGND:
        if (m_back_color == 0xFFFFFFFF)
            return false;
        if (platform::ui::CDC *dc = platform::ui::CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)))
        {
            CRect client;
            GetClientRect(&client);
            dc->FillSolidRect(&client, m_back_color);
        }
        answer = 1;
        break;
    default:
        return false;
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

// ---- painting ----

void CORVASliderCtrl::paint()
{
    CPaintDC dc(this);
    window_table *table = control_helpers::table();
    if (table == nullptr || too_narrow())
        return;
    const bool enabled = IsWindowEnabled();
    const COLORREF face = m_back_color != 0xFFFFFFFF ? m_back_color : table->sys_color(platform::COLOR_BTNFACE);
    const COLORREF shadow = table->sys_color(platform::COLOR_BTNSHADOW);
    const COLORREF dark = table->sys_color(platform::COLOR_3DDKSHADOW);
    const COLORREF light = table->sys_color(platform::COLOR_BTNHIGHLIGHT);

    const CRect bar = get_bar_rect();
    dc.Draw3dRect(&bar, enabled ? shadow : face, light);
    dc.FillSolidRect(bar.left + 1, bar.top + 1, bar.right - bar.left - 3, 1, enabled ? dark : shadow);

    platform::ui::CPen outline(platform::ui::PS_SOLID, 1, enabled ? dark : shadow);
    platform::ui::CPen inner(platform::ui::PS_SOLID, 1, enabled ? shadow : face);
    platform::ui::CPen no_pen(platform::ui::PS_NULL, 0, 0);
    platform::ui::CBrush fill(face);
    platform::ui::CPen *old_pen = dc.SelectObject(&outline);
    platform::ui::CBrush *old_brush = dc.SelectObject(&fill);
    for (int i = 0; i < get_gripper_count(); ++i)
    {
        const CRect r = get_gripper_rect(i);
        if (r.IsRectEmpty())
            continue;
        const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
        const int mx = (l + rr) / 2, my = (t + b) / 2;
        if (m_grippers[static_cast<size_t>(i)].direction == dir_down)
        {
            const POINT body[] = {{mx, b - 2}, {rr - 2, my}, {rr - 2, t + 2}, {rr - 1, t + 2},
                                  {rr - 1, t + 1}, {l + 1, t + 1}, {l + 1, my + 1}, {l + 3, my + 1}};
            dc.SelectObject(&no_pen);
            dc.Polygon(body, 8);
            const POINT edge[] = {{l, t}, {l, my}, {mx, b - 1}, {rr - 1, my}, {rr - 1, t}, {l, t}};
            dc.SelectObject(&outline);
            dc.Polyline(edge, 6);
            const POINT shade[] = {{l + 2, my + 1}, {mx, b - 2}, {rr - 2, my}, {rr - 2, t + 1}};
            dc.SelectObject(&inner);
            dc.Polyline(shade, 4);
        }
        else
        {
            const POINT body[] = {{mx + 1, t}, {l + 1, my}, {l + 1, b - 2}, {rr - 2, b - 2}, {rr - 2, my}, {mx + 1, t + 2}};
            dc.SelectObject(&no_pen);
            dc.Polygon(body, 6);
            const POINT edge[] = {{mx, t}, {l, my}, {l, b - 1}, {rr - 1, b - 1}, {rr - 1, my}, {mx, t}};
            dc.SelectObject(&outline);
            dc.Polyline(edge, 6);
            const POINT shade[] = {{l + 1, b - 2}, {rr - 2, b - 2}, {rr - 2, my}, {mx, t + 1}};
            dc.SelectObject(&inner);
            dc.Polyline(shade, 4);
        }
    }
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    if (GetFocus() == this)
    {
        CRect client;
        GetClientRect(&client);
        dc.DrawFocusRect(&client);
    }
}
} // namespace ORVA
