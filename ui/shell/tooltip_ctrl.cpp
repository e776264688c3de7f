// The rich tooltip's window: measuring a text or a table, placing the popup next to a point or
// above a rectangle, drawing, and the three timers (auto-hide poll, delayed hide, delayed show).
#include <orva/ui/control_base.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>

namespace ORVA
{
namespace
{
using platform::ui::CDC;
using platform::ui::RGB;

constexpr platform::ui::COLORREF kTipGridColour = RGB(192, 203, 239);
constexpr platform::ui::COLORREF kTipFrameColour = RGB(50, 100, 200);

// The widest of the text's lines, split at line feeds and carriage returns.
int tip_widest_line(CDC &dc, const CString &text)
{
    const std::wstring_view all(text.GetString(), static_cast<size_t>(text.GetLength()));
    int widest = 0;
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i)
    {
        if (i < all.size() && all[i] != L'\n' && all[i] != L'\r')
            continue;
        if (i > start)
            widest = std::max<int>(widest, dc.GetTextExtent(all.substr(start, i - start)).cx);
        start = i + 1;
    }
    return widest;
}

int tip_line_height()
{
    return uiConfig().ui_metrics().tmHeight;
}

bool tip_is_heading(const CORVAToolTipCtrl::tooltip_info_field &field)
{
    return field.value.IsEmpty() && field.unit.IsEmpty();
}
} // namespace

CORVAToolTipCtrl::~CORVAToolTipCtrl() = default;

bool CORVAToolTipCtrl::create(CWnd *owner)
{
    m_owner = owner;
    m_visible = false;
    register_class();
    shell_draw::ensure_window_class(class_name(), platform::CS_VREDRAW | platform::CS_HREDRAW |
                                                      platform::CS_DBLCLKS | platform::CS_GLOBALCLASS,
                                    nullptr);
    return CreateEx(0, class_name(), L"", platform::WS_POPUP, RECT{0, 0, 0, 0}, owner, 0);
}

CSize CORVAToolTipCtrl::measure(const tooltip_info &info)
{
    CClientDC dc(this);
    CFont *old = dc.SelectObject(&uiConfig().ui_font());
    int width = 0, height = 0;
    if (!info.title.IsEmpty())
    {
        width = tip_widest_line(dc, info.title);
        CRect r(0, 0, width, 0);
        dc.DrawText(std::wstring_view(info.title.GetString()), &r, platform::ui::DT_CALCRECT);
        height = r.Height();
    }
    else
    {
        m_name_width = m_value_width = m_unit_width = 0;
        int lone = 0, heading = 0;
        for (const tooltip_info_field &field : info.fields)
        {
            if (tip_is_heading(field))
            {
                if (m_labels_bold)
                    dc.SelectObject(&uiConfig().bold_font());
                heading = std::max(heading, tip_widest_line(dc, field.name));
                dc.SelectObject(&uiConfig().ui_font());
                continue;
            }
            m_name_width = std::max(m_name_width, tip_widest_line(dc, field.name));
            if (!field.unit.IsEmpty())
            {
                m_value_width = std::max(m_value_width, tip_widest_line(dc, field.value));
                m_unit_width = std::max(m_unit_width, tip_widest_line(dc, field.unit));
            }
            else
                lone = std::max(lone, tip_widest_line(dc, field.value));
        }
        m_name_width += 12;
        m_value_width += 12;
        // A value without unit may use the unit's column as well.
        if (m_value_width + 2 + m_unit_width < lone)
            m_value_width = lone - m_unit_width - 2;
        width = m_name_width + m_value_width + m_unit_width + 6;
        if (heading + 4 > width)
        {
            width = heading + 4;
            m_name_width = width - m_unit_width - m_value_width - 6;
        }
        height = static_cast<int>(info.fields.size()) * (tip_line_height() + 1) - 1;
    }
    dc.SelectObject(old);
    return CSize(width, height);
}

void CORVAToolTipCtrl::set_tooltip_info(const tooltip_info &info, bool track)
{
    if (m_hWnd == nullptr)
        return;
    stop_timer(kHideTimer);
    m_hide_pending = false;
    if (m_visible && info == m_last_info)
        return;
    m_visible = true;
    m_last_info = info;
    const CSize size = measure(info);

    CPoint at;
    if (track)
    {
        at = m_order_pos;
        if (m_pos_kind == tt_top_left || m_pos_kind == tt_bottom_left)
            at.x -= size.cx + 4;
        if (m_pos_kind == tt_top_left || m_pos_kind == tt_top_right)
            at.y -= size.cy + 4;
    }
    else
    {
        at.x = std::max(0, (info.tool_rect.left + info.tool_rect.right - size.cx) / 2 - 2);
        at.y = info.tool_rect.top - size.cy - 4;
    }
    if (m_owner != nullptr && m_owner->m_hWnd != nullptr)
        m_owner->ClientToScreen(&at);
    const bool show_now = m_delay_show <= 0;
    SetWindowPos(nullptr, at.x, at.y, size.cx + 4, size.cy + 4,
                 platform::SWP_NOACTIVATE | (show_now ? platform::SWP_SHOWWINDOW : 0u));

    refresh();
    m_hold_rect = info.hold_rect;
    if (m_auto_hide)
        start_timer(kAutoHideTimer, kAutoHidePeriod);
    if (m_delay_show > 0)
        start_timer(kShowTimer, static_cast<unsigned>(m_delay_show));
    else
        stop_timer(kShowTimer);
}

void CORVAToolTipCtrl::hide(bool delayed, unsigned milliseconds)
{
    if (m_hWnd == nullptr || !m_visible)
        return;
    if (!delayed)
    {
        hide_now();
        return;
    }
    // A hide already on its way keeps its time.
    if (m_hide_pending)
        return;
    m_hide_pending = true;
    start_timer(kHideTimer, milliseconds);
}

void CORVAToolTipCtrl::hide_now()
{
    ShowWindow(platform::SW_HIDE);
    m_visible = false;
    stop_timer(kAutoHideTimer);
    stop_timer(kHideTimer);
    m_hide_pending = false;
    stop_timer(kShowTimer);
    if (m_handler != nullptr)
        m_handler->on_hidden(this);
}

void CORVAToolTipCtrl::set_auto_hide(bool on)
{
    m_auto_hide = on;
    if (m_hWnd != nullptr)
        stop_timer(kAutoHideTimer);
}

bool CORVAToolTipCtrl::on_timer(UINT_PTR id)
{
    if (m_hWnd == nullptr || !m_visible)
        return true;
    switch (id)
    {
    case kAutoHideTimer: {
        if (m_handler != nullptr && !m_handler->can_hide(this))
            return true;
        CRect area(m_hold_rect);
        if (area.left >= area.right && m_owner != nullptr && m_owner->m_hWnd != nullptr)
            m_owner->GetClientRect(&area);
        POINT cursor{0, 0};
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            cursor = table->cursor_pos();
        if (m_owner != nullptr && m_owner->m_hWnd != nullptr)
            m_owner->ScreenToClient(&cursor);
        if (!area.PtInRect(cursor))
            hide_now();
        return true;
    }
    case kHideTimer:
        hide_now();
        return true;
    case kShowTimer:
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     platform::SWP_SHOWWINDOW | platform::SWP_NOMOVE | platform::SWP_NOSIZE |
                         platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
        stop_timer(kShowTimer);
        return true;
    default:
        return false;
    }
}

bool CORVAToolTipCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_NCHITTEST:
        // The mouse goes through to the window below.
        if (result != nullptr)
            *result = platform::HTTRANSPARENT;
        return true;
    case platform::WM_TIMER:
        // Timers dispatched without the loop's pre-translation arrive here.
        if (on_timer(static_cast<UINT_PTR>(wparam)))
        {
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
}

void CORVAToolTipCtrl::draw_control(CORVAMemDC &dc) const
{
    CRect client(0, 0, client_size().cx, client_size().cy);
    dc.FillSolidRect(&client, shell_draw::system_color(platform::COLOR_INFOBK));
    CFont *old = dc.SelectObject(&uiConfig().ui_font());
    dc.SetTextColor(shell_draw::system_color(platform::COLOR_INFOTEXT));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    const tooltip_info &info = m_last_info;
    if (!info.title.IsEmpty())
    {
        CRect text = client;
        text.OffsetRect(2, 2);
        dc.DrawText(std::wstring_view(info.title.GetString()), &text, 0);
    }
    else
    {
        const int line = tip_line_height() + 1;
        int y = 2;
        for (size_t i = 0; i < info.fields.size(); ++i)
        {
            const tooltip_info_field &field = info.fields[i];
            const bool bold = m_labels_bold && tip_is_heading(field);
            if (bold)
                dc.SelectObject(&uiConfig().bold_font());
            dc.TextOut(2, y, std::wstring_view(field.name.GetString()));
            if (bold)
                dc.SelectObject(&uiConfig().ui_font());
            if (!field.unit.IsEmpty())
            {
                const int right = m_name_width + 6 + m_value_width;
                const int w = dc.GetTextExtent(std::wstring_view(field.value.GetString())).cx;
                dc.TextOut(right - w, y, std::wstring_view(field.value.GetString()));
                dc.TextOut(m_name_width + m_value_width + 8, y, std::wstring_view(field.unit.GetString()));
            }
            else if (!field.value.IsEmpty())
                dc.TextOut(m_name_width + 6, y, std::wstring_view(field.value.GetString()));
            y += line;
            if (m_grid_lines && i + 1 < info.fields.size())
                dc.FillSolidRect(0, y - 1, client.Width(), 1, kTipGridColour);
        }
        if (m_grid_lines)
            dc.FillSolidRect(m_name_width + 2, 0, 1, client.Height(), kTipGridColour);
    }
    dc.SelectObject(old);
    dc.FillSolidRect(client.left, client.top, client.Width(), 1, kTipFrameColour);
    dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, kTipFrameColour);
    dc.FillSolidRect(client.left, client.top, 1, client.Height(), kTipFrameColour);
    dc.FillSolidRect(client.right - 1, client.top, 1, client.Height(), kTipFrameColour);
}
} // namespace ORVA
