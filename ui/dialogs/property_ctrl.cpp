// The property grid: rows, painting, activation, mouse, keys, hook dispatch, columns, the divider
// and the in-place tooltip.
#include <orva/ui/property_ctrl.h>

#include <orva/ui/dialog.h>
#include <orva/ui/property_panel.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <exception>

namespace ORVA
{
namespace
{
using platform::ui::COLORREF;
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

// The grid's own messages: the layout after a size change, and freeing released editors.
constexpr unsigned kDelaySize = 0x8001;
constexpr unsigned kFreeEditors = 0x8003;
constexpr int kDividerSlack = 3;
constexpr const wchar_t *kHeaderClass = L"ORVAPropertyHeader";

platform::ui::window_table *table() noexcept
{
    return platform::ui::window_table::current();
}

COLORREF sys(int index)
{
    return detail::property_sys_color(index);
}

CPoint point_of(LPARAM l)
{
    return CPoint(platform::GET_X_LPARAM(l), platform::GET_Y_LPARAM(l));
}

bool is_group(const ORVA_PROPERTY_MAP_ENTRY &entry) noexcept
{
    return static_cast<int32_t>(entry.flags) < 0;
}

CStringW caption_of(const ORVA_PROPERTY_MAP_ENTRY &entry)
{
    return entry.resources != nullptr ? entry.resources->getString(entry.caption_id) : CStringW();
}

// A hook's exception ends that dispatch only.
template <class F> void guarded(F &&f) noexcept
{
    try
    {
        f();
    }
    catch (...)
    {
    }
}
} // namespace

// ---- divider resizer ---------------------------------------------------------------------------

bool CResizePropertyCtrlHeader::OnLButtonDown(unsigned, CPoint point)
{
    if (m_grid == nullptr)
        return false;
    if (std::abs(point.x - m_grid->column_width(0)) > kDividerSlack)
        return false;
    m_dragging = true;
    m_window->SetCapture();
    return true;
}

bool CResizePropertyCtrlHeader::OnLButtonUp(unsigned, CPoint)
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    if (CWnd::GetCapture() == m_window && table() != nullptr)
        table()->release_capture();
    return true;
}

bool CResizePropertyCtrlHeader::OnMouseMove(unsigned, CPoint point)
{
    if (!m_dragging)
        return false;
    if (CWnd::GetCapture() == m_window)
        m_grid->set_column_width(point.x);
    else
        m_dragging = false;
    return true;
}

bool CResizePropertyCtrlHeader::OnSetCursor(CWnd *window, unsigned hit_test, unsigned)
{
    if (m_grid == nullptr || table() == nullptr)
        return false;
    POINT cursor = table()->cursor_pos();
    m_grid->ScreenToClient(&cursor);
    const bool near = std::abs(cursor.x - m_grid->column_width(0)) <= kDividerSlack;
    if (m_dragging || (window == m_window && hit_test == platform::HTCLIENT && near))
    {
        table()->set_cursor(platform::IDC_SIZEWE);
        return true;
    }
    return false;
}

// ---- header strip --------------------------------------------------------------------------------

bool CORVAPropertyHeaderCtrl::create_header(CORVAPropertyCtrl &grid, int height)
{
    m_grid = &grid;
    m_resizer.init_prop_ctrl(&grid);
    ORVARegisterWndClass(kHeaderClass, static_cast<platform::ui::HBRUSH>(nullptr), static_cast<const wchar_t *>(nullptr), platform::CS_HREDRAW | platform::CS_VREDRAW);
    CRect client;
    grid.GetClientRect(&client);
    return CreateEx(0, kHeaderClass, L"", platform::WS_CHILD | platform::WS_VISIBLE,
                    CRect(0, 0, client.Width(), height), &grid, 0);
}

bool CORVAPropertyHeaderCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_LBUTTONDOWN:
        m_resizer.OnLButtonDown(static_cast<unsigned>(wparam), point_of(lparam));
        break;
    case platform::WM_LBUTTONUP:
        m_resizer.OnLButtonUp(static_cast<unsigned>(wparam), point_of(lparam));
        break;
    case platform::WM_MOUSEMOVE:
        m_resizer.OnMouseMove(static_cast<unsigned>(wparam), point_of(lparam));
        break;
    case platform::WM_SETCURSOR:
        if (!m_resizer.OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wparam)), platform::LOWORD(lparam),
                                   platform::HIWORD(lparam)))
        {
            if (table() != nullptr)
                table()->set_cursor(platform::IDC_ARROW);
        }
        answer = 1;
        break;
    case platform::WM_ERASEBKGND:
        answer = 1;
        break;
    case platform::WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        const COLORREF face = sys(platform::COLOR_BTNFACE);
        dc.FillSolidRect(&client, face);
        if (m_grid != nullptr)
        {
            dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(m_grid->GetFontHandle()));
            dc.SetTextColor(sys(platform::COLOR_BTNTEXT));
            dc.SetBkColor(face);
            int left = 0;
            for (int c = 0; c < 2; ++c)
            {
                const int width = m_grid->column_width(c);
                CRect cell(left, client.top, left + width, client.bottom);
                dc.Draw3dRect(&cell, sys(platform::COLOR_BTNHIGHLIGHT), sys(platform::COLOR_BTNSHADOW));
                // The frame's lines are solid fills, which leave their colour as the background
                // colour: the caption is drawn on the face again.
                dc.SetBkColor(face);
                CRect text = cell;
                text.DeflateRect(6, 0);
                const CStringW caption = m_grid->header_caption(c);
                dc.DrawText(caption.GetString(), caption.GetLength(), &text,
                            platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                                platform::ui::DT_END_ELLIPSIS | platform::ui::DT_NOPREFIX);
                left += width;
            }
        }
        break;
    }
    default:
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

// ---- grid ----------------------------------------------------------------------------------------

CORVAPropertyCtrl::CORVAPropertyCtrl() : m_resizer(this) {}

CORVAPropertyCtrl::~CORVAPropertyCtrl()
{
    if (IsWindow())
        DestroyWindow();
    free_released();
}

bool CORVAPropertyCtrl::Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
{
    return CListCtrl::Create(style, rect, parent, id);
}

COLORREF CORVAPropertyCtrl::grid_color()
{
    const COLORREF face = sys(platform::COLOR_BTNFACE), window = sys(platform::COLOR_WINDOW);
    return RGB((3 * GetRValue(face) + GetRValue(window)) / 4, (3 * GetGValue(face) + GetGValue(window)) / 4,
               (3 * GetBValue(face) + GetBValue(window)) / 4);
}

COLORREF CORVAPropertyCtrl::group_text_color()
{
    const COLORREF shadow = sys(platform::COLOR_BTNSHADOW), window = sys(platform::COLOR_WINDOW);
    return RGB((GetRValue(window) + 4 * GetRValue(shadow)) / 5, (GetGValue(window) + 4 * GetGValue(shadow)) / 5,
               (GetBValue(window) + 4 * GetBValue(shadow)) / 5);
}

void CORVAPropertyCtrl::OnInitOnce()
{
    // The rows are this grid's own painting, which a native list widget would hide.
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->set_paints_itself(m_hWnd, true);
    m_dpi = GetDPI(m_hWnd);
    m_caption_left = scale_dpi(m_caption_left, m_dpi);
    m_caption_right = scale_dpi(m_caption_right, m_dpi);
    m_value_left = scale_dpi(m_value_left, m_dpi);
    m_value_right = scale_dpi(m_value_right, m_dpi);
    m_button_width = scale_dpi(m_button_width, m_dpi);
    m_button_gap = scale_dpi(m_button_gap, m_dpi);

    const bool with_header = !m_header_text[0].IsEmpty() || !m_header_text[1].IsEmpty();
    const uint32_t keep = GetStyle() & ~(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN |
                                         platform::WS_BORDER | platform::WS_TABSTOP | platform::LVS_TYPEMASK |
                                         platform::LVS_SINGLESEL | platform::LVS_SHOWSELALWAYS |
                                         platform::LVS_NOSORTHEADER | platform::LVS_NOCOLUMNHEADER);
    ModifyStyle(keep, platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN | platform::WS_BORDER |
                          platform::WS_TABSTOP | platform::LVS_REPORT | platform::LVS_SINGLESEL |
                          platform::LVS_SHOWSELALWAYS |
                          (with_header ? platform::LVS_NOSORTHEADER : platform::LVS_NOCOLUMNHEADER));
    ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0, platform::SWP_FRAMECHANGED);
    SetExtendedStyle(GetExtendedStyle() | platform::LVS_EX_DOUBLEBUFFER | platform::LVS_EX_FULLROWSELECT);

    {
        CClientDC dc(this);
        if (GetFontHandle() != nullptr)
            dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
        dc.GetTextMetrics(&m_tm);
    }
    // The row height the 1 x 20 image list fixes, or, for a taller font, one that holds a line of
    // text with the tooltip's margins, so that a text that fits its cell shows no tooltip.
    m_row_height = std::max(20, static_cast<int>(m_tm.tmHeight) + 6);

    if (m_tooltip.Create(this, platform::TTS_NOPREFIX))
    {
        m_tooltip.SendMessage(platform::TTM_ACTIVATE, 0);
        m_tooltip.SendMessage(platform::TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
        m_tooltip.SetFont(GetFontHandle(), false);
    }
    InsertColumn(0, m_header_text[0].GetString(), platform::LVCFMT_LEFT, 0);
    InsertColumn(1, m_header_text[1].GetString(), platform::LVCFMT_LEFT, 0);
    if (with_header)
    {
        m_header_height = m_row_height;
        m_header.create_header(*this, m_header_height);
    }
    m_resizer.init_prop_ctrl(this);
    refresh_client();
    adjust_column_width();
}

CStringW CORVAPropertyCtrl::header_caption(int column) const
{
    return m_header_text[column == 0 ? 0 : 1];
}

bool CORVAPropertyCtrl::set_header_text(int column, const wchar_t *text)
{
    if (IsWindow() || column < 0 || column > 1)
        return false;
    m_header_text[column] = text != nullptr ? text : L"";
    return true;
}

void CORVAPropertyCtrl::set_margin(int caption_left, int caption_right, int value_left, int value_right)
{
    m_caption_left = caption_left;
    m_caption_right = caption_right;
    m_value_left = value_left;
    m_value_right = value_right;
    if (IsWindow())
        Invalidate();
}

const ORVA_PROPERTY_MAP_ENTRY *CORVAPropertyCtrl::row_entry(int row) const noexcept
{
    return row >= 0 && row < row_count() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

void CORVAPropertyCtrl::SetProperty(const intrusive_ptr<CORVAPropertyItemImpl> &item)
{
    if (!IsWindow())
        return;
    deactivate_item(false);
    for (int row = GetNextItem(-1, platform::LVNI_FOCUSED); row >= 0; row = GetNextItem(-1, platform::LVNI_FOCUSED))
        SetItemState(row, 0, platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
    DeleteAllItems();
    m_rows.clear();
    m_top = 0;
    m_item = item;
    if (m_item)
    {
        for (const ORVA_PROPERTY_MAP_ENTRY *e = m_item->GetPropertyMap().entries; e != nullptr && e->offset != -1; ++e)
        {
            if ((e->flags & ORVA_PROP_HIDDEN) != 0)
                continue;
            if (!is_group(*e))
            {
                bool visible = true;
                try
                {
                    CORVAPropertyExchange px(&m_item->ValueAt(*e));
                    visible = m_item->OnPropIsVisible(px);
                }
                catch (...)
                {
                    visible = true;
                }
                if (!visible)
                    continue;
            }
            platform::ui::LVITEMW row{};
            row.mask = platform::LVIF_TEXT | platform::LVIF_PARAM;
            row.iItem = row_count();
            row.pszText = platform::ui::LPSTR_TEXTCALLBACKW;
            row.lParam = reinterpret_cast<LPARAM>(e);
            InsertItem(&row);
            m_rows.push_back(e);
        }
    }
    update_scroll_bar();
    Invalidate();
}

bool CORVAPropertyCtrl::refresh_item(const CORVAPropertyItemImpl *item, const CORVAPropertyValue *value)
{
    if (item == nullptr || item != m_item.get())
        return false;
    if (value == nullptr)
    {
        Invalidate();
        return true;
    }
    for (int row = 0; row < row_count(); ++row)
        if (!is_group(*m_rows[static_cast<size_t>(row)]) && &m_item->ValueAt(*m_rows[static_cast<size_t>(row)]) == value)
        {
            const CRect cell = cell_rect(row, 1);
            InvalidateRect(&cell, true);
            return true;
        }
    return false;
}

bool CORVAPropertyCtrl::select_item(const CORVAPropertyItemImpl *item, const CORVAPropertyValue *value)
{
    if (item == nullptr || item != m_item.get())
        return false;
    for (int row = 0; row < row_count(); ++row)
        if (!is_group(*m_rows[static_cast<size_t>(row)]) && &m_item->ValueAt(*m_rows[static_cast<size_t>(row)]) == value)
        {
            select_row(row);
            return true;
        }
    return false;
}

void CORVAPropertyCtrl::enable_prop(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (!enable)
        deactivate_item(false);
    if (IsWindow())
        Invalidate();
}

// ---- geometry ------------------------------------------------------------------------------------

void CORVAPropertyCtrl::refresh_client()
{
    GetClientRect(&m_client);
    if (m_scroll_shown)
        m_client.right = std::max<int>(m_client.left, m_client.right - platform::ui::table().sys_metric(platform::SM_CXVSCROLL));
}

void CORVAPropertyCtrl::update_scroll_bar()
{
    if (!IsWindow())
        return;
    CRect full;
    GetClientRect(&full);
    const int rows_fit = std::max(1, (full.Height() - m_header_height) / std::max(1, m_row_height));
    const bool need = row_count() > rows_fit;
    const int width = platform::ui::table().sys_metric(platform::SM_CXVSCROLL);
    const CRect place(full.right - width, 0, full.right, full.bottom);
    if (need && m_scroll.m_hWnd == nullptr)
        m_scroll.Create(platform::WS_CHILD | platform::SBS_VERT, place, this, 1);
    if (need != m_scroll_shown)
    {
        m_scroll_shown = need;
        refresh_client();
        adjust_column_width();
        m_top = std::clamp(m_top, 0, std::max(0, row_count() - page_rows()));
        Invalidate(false);
    }
    if (m_scroll.m_hWnd == nullptr)
        return;
    m_scroll.MoveWindow(place, false);
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_RANGE | platform::SIF_PAGE | platform::SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, row_count() - 1);
    info.nPage = static_cast<unsigned>(page_rows());
    info.nPos = m_top;
    m_scroll.SetScrollInfo(&info);
    m_scroll.ShowWindow(need ? platform::SW_SHOWNA : platform::SW_HIDE);
}

void CORVAPropertyCtrl::on_vscroll(unsigned code, int position)
{
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    if (m_scroll.m_hWnd != nullptr)
        m_scroll.GetScrollInfo(&info);
    switch (code)
    {
    case platform::SB_LINEUP:
        set_top(m_top - 1);
        break;
    case platform::SB_LINEDOWN:
        set_top(m_top + 1);
        break;
    case platform::SB_PAGEUP:
        set_top(m_top - page_rows());
        break;
    case platform::SB_PAGEDOWN:
        set_top(m_top + page_rows());
        break;
    case platform::SB_THUMBTRACK:
        set_top(info.nTrackPos);
        break;
    case platform::SB_THUMBPOSITION:
        set_top(position);
        break;
    case platform::SB_TOP:
        set_top(0);
        break;
    case platform::SB_BOTTOM:
        set_top(row_count());
        break;
    default:
        break;
    }
    update_scroll_bar();
}

void CORVAPropertyCtrl::on_mouse_wheel(int delta)
{
    // Three rows a notch, as a list view scrolls; partial notches of fine wheels add up.
    m_wheel_rest += delta;
    const int notches = m_wheel_rest / 120;
    m_wheel_rest -= notches * 120;
    if (notches != 0)
        set_top(m_top - notches * 3);
}

int CORVAPropertyCtrl::page_rows() const
{
    return std::max(1, (m_client.Height() - m_header_height) / std::max(1, m_row_height));
}

CRect CORVAPropertyCtrl::cell_rect(int row, int column) const
{
    const int top = m_header_height + (row - m_top) * m_row_height;
    const int left = column == 0 ? 0 : m_widths[0];
    const int right = column == 0 ? m_widths[0] : m_widths[0] + m_widths[1];
    return CRect(left, top, right, top + m_row_height);
}

bool CORVAPropertyCtrl::hit_test(CPoint point, int &row, int &column) const
{
    row = -1;
    column = -1;
    if (point.y < m_header_height || point.x < 0 || point.x >= m_widths[0] + m_widths[1])
        return false;
    const int r = m_top + (point.y - m_header_height) / std::max(1, m_row_height);
    if (r < 0 || r >= row_count())
        return false;
    row = r;
    column = point.x < m_widths[0] ? 0 : 1;
    return true;
}

bool CORVAPropertyCtrl::item_rect(int row, int column, bool with_button, CRect &text_area, CRect *cell) const
{
    if (row < 0 || row >= row_count())
    {
        text_area.SetRectEmpty();
        return false;
    }
    const CRect raw = cell_rect(row, column);
    if (cell != nullptr)
        *cell = raw;
    CRect area = raw;
    if (column == 0)
    {
        area.left += m_caption_left + 1;
        area.right -= m_caption_right;
    }
    else
    {
        area.left += m_value_left + 1;
        area.right -= m_value_right;
        if (with_button)
            area.right -= m_button_gap + m_button_width;
    }
    area.top += 1;
    area.left = std::max(area.left, m_client.left);
    area.right = std::min(area.right, m_client.right);
    if (area.IsRectEmpty() || area.bottom <= m_client.top + m_header_height || area.top >= m_client.bottom)
    {
        text_area.SetRectEmpty();
        return false;
    }
    text_area = area;
    return true;
}

bool CORVAPropertyCtrl::item_button_rect(int row, CRect &rect) const
{
    const CRect cell = cell_rect(row, 1);
    rect = CRect(std::max(cell.left, cell.right - 4 - m_button_width), cell.top, cell.right - 4, cell.bottom);
    return !rect.IsRectEmpty();
}

CRect CORVAPropertyCtrl::get_item_rect() const
{
    CRect area;
    if (!m_active)
        return area;
    item_rect(m_active.row, 1, m_active.value->IsNeedButton(get_item_style(), m_active.data), area, nullptr);
    return area;
}

CRect CORVAPropertyCtrl::get_item_edit_rect() const
{
    CRect area = get_item_rect();
    if (area.IsRectEmpty())
        return area;
    const int height = std::min(static_cast<int>(m_tm.tmHeight), area.Height());
    area.top = (area.top + area.bottom - height) / 2;
    area.bottom = area.top + height;
    return area;
}

CRect CORVAPropertyCtrl::get_item_button_rect() const
{
    CRect rect;
    if (m_active)
        item_button_rect(m_active.row, rect);
    return rect;
}

CWnd *CORVAPropertyCtrl::modal_parent() const
{
    CWnd *top = GetTopLevelParent();
    return top != nullptr ? top : const_cast<CORVAPropertyCtrl *>(this);
}

// ---- columns -------------------------------------------------------------------------------------

void CORVAPropertyCtrl::adjust_column_width()
{
    adjust_column_width(m_client.Width());
}

void CORVAPropertyCtrl::adjust_column_width(int total)
{
    const int caption = static_cast<int>(total * m_ratio + 0.5);
    const int value = total - caption;
    // The shrinking column first, so that the two never add up to more than the width.
    const int order[2] = {caption < m_widths[0] ? 0 : 1, caption < m_widths[0] ? 1 : 0};
    const int wanted[2] = {caption, value};
    for (int c : order)
        if (m_widths[c] != wanted[c])
        {
            m_widths[c] = wanted[c];
            if (IsWindow())
                SendMessage(platform::LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), wanted[c]);
        }
    if (IsWindow())
    {
        Invalidate(false);
        if (m_header.IsWindow())
        {
            m_header.MoveWindow(0, 0, m_client.Width(), m_header_height, false);
            m_header.Invalidate(false);
        }
    }
}

void CORVAPropertyCtrl::set_column_width(int x)
{
    const int width = m_client.Width();
    if (width <= 64)
        return;
    const int caption = std::max(x, 32);
    const int value = std::max(width - caption, 32);
    m_ratio = static_cast<double>(width - value) / width;
    adjust_column_width();
    PostMessage(kDelaySize);
}

void CORVAPropertyCtrl::on_delay_size()
{
    update_scroll_bar();
    refresh_client();
    adjust_column_width();
    if (m_active && m_active.row >= 0)
    {
        CRect area;
        if (item_rect(m_active.row, 1, false, area, nullptr))
            m_active.value->OnSize(*this);
    }
}

// ---- hooks ---------------------------------------------------------------------------------------

bool CORVAPropertyCtrl::on_propvalidate(CORVAPropertyExchange &, bool agreed)
{
    return agreed;
}
void CORVAPropertyCtrl::on_after_propvalidate(CORVAPropertyExchange &) {}
void CORVAPropertyCtrl::on_before_edit(CORVAPropertyExchange &) {}
void CORVAPropertyCtrl::on_after_edit(CORVAPropertyExchange &) {}
void CORVAPropertyCtrl::on_label_color(CORVAPropertyValue *, bool, COLORREF &, COLORREF &) {}
void CORVAPropertyCtrl::on_before_apply(CORVAPropertyExchange &) {}

void CORVAPropertyCtrl::before_edit(CORVAPropertyExchange &px)
{
    if (!m_item)
        return;
    guarded([&] {
        m_item->OnPropBeforeEdit(px);
        on_before_edit(px);
    });
}

void CORVAPropertyCtrl::after_edit(CORVAPropertyExchange &px)
{
    if (!m_item)
        return;
    guarded([&] {
        m_item->OnPropAfterEdit(px);
        on_after_edit(px);
    });
}

void CORVAPropertyCtrl::before_apply(CORVAPropertyExchange &px)
{
    if (!m_item)
        return;
    guarded([&] {
        m_item->OnPropBeforeApply(px);
        on_before_apply(px);
    });
}

bool CORVAPropertyCtrl::validate(CORVAPropertyExchange &px)
{
    if (!m_item)
        return false;
    try
    {
        if (!m_item->OnPropValidate(px))
            return false;
        if (!on_propvalidate(px, true))
            return false;
        on_after_propvalidate(px);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void CORVAPropertyCtrl::button_clicked(CORVAPropertyExchange &px)
{
    if (m_item)
        m_item->OnPropClicked(px);
}

// ---- activation ----------------------------------------------------------------------------------

bool CORVAPropertyCtrl::value_disabled(const ORVA_PROPERTY_MAP_ENTRY &entry, uint32_t &style) const
{
    style = entry.flags;
    bool disabled = !m_enabled || (entry.flags & ORVA_PROP_DISABLED) != 0;
    if (!disabled && m_item)
    {
        try
        {
            CORVAPropertyExchange px(&m_item->ValueAt(entry));
            disabled = !m_item->OnPropIsEnabled(px);
        }
        catch (...)
        {
        }
    }
    if (disabled)
        style |= ORVA_PROP_DISABLED;
    return disabled;
}

CORVAPropertyValue *CORVAPropertyCtrl::activate_item(int row)
{
    const ORVA_PROPERTY_MAP_ENTRY *entry = row_entry(row);
    if (entry == nullptr || is_group(*entry) || !m_item)
        return nullptr;
    CORVAPropertyValue *value = &m_item->ValueAt(*entry);
    if (value != m_active.value)
        deactivate_item(false);
    CRect area;
    if (!item_rect(row, 1, false, area, nullptr))
        return nullptr;
    activate_item(value, entry->flags, entry->data, row);
    return m_active.value == value ? value : nullptr;
}

void CORVAPropertyCtrl::activate_item(CORVAPropertyValue *value, unsigned long style, int64_t data, int row)
{
    if (m_activating || value == nullptr || value == m_active.value)
        return;
    deactivate_item(false);
    if ((style & (ORVA_PROP_DISABLED | ORVA_PROP_READONLY)) != 0 || !m_enabled || !m_item)
        return;
    try
    {
        CORVAPropertyExchange px(value);
        if (!m_item->OnPropIsEnabled(px))
            return;
    }
    catch (...)
    {
        return;
    }
    m_activating = true;
    m_active.init(value, style, data, row);
    try
    {
        value->OnActivate(*this);
    }
    catch (...)
    {
    }
    m_activating = false;
}

void CORVAPropertyCtrl::deactivate_item(bool cancel)
{
    if (m_deactivating || !m_active)
        return;
    if (m_pressed_row >= 0)
        release_button();
    m_deactivating = true;
    CORVAPropertyValue *value = m_active.value;
    m_active.value = nullptr;
    try
    {
        value->OnDeactivate(*this, cancel);
    }
    catch (...)
    {
    }
    if (!m_active)
    {
        m_active.data = 0;
        m_active.row = -1;
        m_active.param = nullptr;
    }
    m_deactivating = false;
}

bool CORVAPropertyCtrl::is_descendants(CWnd *window) const
{
    if (window == nullptr || !window->IsWindow())
        return false;
    if (window == this || IsChild(window))
        return true;
    if (m_active && m_active.value->IsDescendants(*const_cast<CORVAPropertyCtrl *>(this), window))
        return true;
    return m_modal != nullptr && (window == m_modal || m_modal->IsChild(window));
}

void CORVAPropertyCtrl::kill_focus(CWnd *window)
{
    if (m_activating)
        return;
    if (window != nullptr && window->IsWindow() &&
        (IsChild(window) || (m_active && m_active.value->IsDescendants(*this, window)) ||
         (m_modal != nullptr && (window == m_modal || m_modal->IsChild(window)))))
        return;
    if (m_active)
    {
        CRect row = cell_rect(m_active.row, 0);
        row.right = m_client.right;
        InvalidateRect(&row, true);
    }
    deactivate_item(false);
}

void CORVAPropertyCtrl::on_item_changed(int row, unsigned old_state, unsigned new_state)
{
    const bool was = (old_state & platform::LVIS_SELECTED) != 0;
    const bool now = (new_state & platform::LVIS_SELECTED) != 0;
    if (was == now)
        return;
    const ORVA_PROPERTY_MAP_ENTRY *entry = row_entry(row);
    CORVAPropertyValue *value = entry != nullptr && !is_group(*entry) && m_item ? &m_item->ValueAt(*entry) : nullptr;
    if (now)
    {
        if (m_active.value != value)
            deactivate_item(false);
        if (value != nullptr)
        {
            CRect area;
            if (item_rect(row, 1, false, area, nullptr))
                activate_item(value, entry->flags, entry->data, row);
        }
    }
    else if (value != nullptr && value == m_active.value && (GetItemState(row, platform::LVIS_FOCUSED) == 0))
        deactivate_item(false);
}

void CORVAPropertyCtrl::set_top(int top)
{
    top = std::clamp(top, 0, std::max(0, row_count() - page_rows()));
    if (top == m_top)
        return;
    // Scrolling moves the cells under an open editor: the active value commits first.
    deactivate_item(false);
    m_top = top;
    Invalidate(false);
    update_scroll_bar();
}

void CORVAPropertyCtrl::select_row(int row)
{
    if (row < 0 || row >= row_count())
        return;
    for (int other = 0; other < row_count(); ++other)
        if (other != row && GetItemState(other, platform::LVIS_SELECTED | platform::LVIS_FOCUSED) != 0)
            SetItemState(other, 0, platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
    if (row < m_top)
        set_top(row);
    else if (row >= m_top + page_rows())
        set_top(row - page_rows() + 1);
    SetItemState(row, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                 platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
    Invalidate(false);
}

int CORVAPropertyCtrl::do_modal(CDialog &dialog)
{
    CWnd *saved = m_modal;
    m_modal = &dialog;
    int answer = 0;
    try
    {
        answer = static_cast<int>(dialog.DoModal());
    }
    catch (...)
    {
        m_modal = saved;
        throw;
    }
    m_modal = saved;
    return answer;
}

int CORVAPropertyCtrl::do_modal(CORVAPropertyPanel &panel)
{
    const int answer = do_modal(static_cast<CDialog &>(panel));
    CRect window;
    GetWindowRect(&window);
    if (!panel.is_prop_lost_focus(window))
        SetFocus();
    else
        kill_focus(CWnd::GetFocus());
    return answer;
}

// ---- editors -------------------------------------------------------------------------------------

CORVAPropertyEditCtrl *CORVAPropertyCtrl::create_edit(CORVAPropertyValue &value, const CRect &rect)
{
    auto *edit = new CORVAPropertyEditCtrl(this, &value);
    if (!edit->Create(rect, this, 1))
    {
        delete edit;
        return nullptr;
    }
    return edit;
}

CORVAPropertyComboBox *CORVAPropertyCtrl::create_selector(CORVAPropertyComboValue &value, const CRect &rect)
{
    auto *selector = new CORVAPropertyComboBox(this, &value);
    if (!selector->Create(rect, this, 1))
    {
        delete selector;
        return nullptr;
    }
    return selector;
}

CORVAPropertyDateTimeCtrl *CORVAPropertyCtrl::create_date_time(CORVAPropertyDateTime &value, const CRect &rect,
                                                               int format)
{
    auto *picker = new CORVAPropertyDateTimeCtrl(this, &value);
    if (!picker->Create(rect, this, 1, format))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

void CORVAPropertyCtrl::release_editor(CWnd *editor)
{
    if (editor == nullptr)
        return;
    // The editor's own handler may still be running: it goes out of sight now and is freed once
    // the message queue comes round.
    if (editor->IsWindow())
        editor->ShowWindow(platform::SW_HIDE);
    m_released.push_back(editor);
    if (IsWindow())
        PostMessage(kFreeEditors);
}

void CORVAPropertyCtrl::free_released()
{
    std::vector<CWnd *> released;
    released.swap(m_released);
    for (CWnd *editor : released)
        delete editor;
}

// ---- painting ------------------------------------------------------------------------------------

bool CORVAPropertyCtrl::row_focused(int row) const
{
    if (GetItemState(row, platform::LVIS_FOCUSED) == 0)
        return false;
    CWnd *focus = CWnd::GetFocus();
    return focus == this || is_descendants(focus);
}

void CORVAPropertyCtrl::draw_group(CDC &dc, int row, const CRect &bounds)
{
    const COLORREF lines = grid_color();
    dc.FillSolidRect(&bounds, lines);
    const CRect cell = cell_rect(row, 0);
    CRect area(cell.left + m_caption_left + 1, bounds.top, bounds.right - m_caption_right, bounds.bottom);
    if (area.IsRectEmpty())
        return;
    platform::ui::LOGFONTW lf{};
    platform::ui::CFont bold;
    platform::ui::HGDIOBJ previous = nullptr;
    if (platform::ui::CFont *current = dc.GetCurrentFont(); current != nullptr && current->GetLogFont(&lf))
    {
        lf.lfWeight = 700;
        bold.CreateFontIndirect(&lf);
        previous = dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(bold.GetSafeHandle()));
    }
    const COLORREF text_colour = group_text_color();
    dc.SetTextColor(text_colour);
    dc.SetBkColor(lines);
    const CStringW caption = caption_of(*m_rows[static_cast<size_t>(row)]);
    const int x = area.left + 4;
    const int y = (bounds.top + bounds.bottom - m_tm.tmHeight) / 2;
    dc.ExtTextOut(x, y, platform::ui::ETO_CLIPPED | platform::ui::ETO_OPAQUE, &area, caption.GetString(),
                  static_cast<unsigned>(caption.GetLength()), nullptr);
    if (row_focused(row))
    {
        const CSize extent = dc.GetTextExtent(caption.GetString(), caption.GetLength());
        CRect focus(std::max(area.left, x - 3), std::max(bounds.top + 1, y - 3),
                    std::min(x + extent.cx + 3, area.right), std::min(y + extent.cy + 3, bounds.bottom - 1));
        dc.SetTextColor(text_colour ^ lines);
        dc.SetBkColor(0);
        dc.DrawFocusRect(&focus);
    }
    if (previous != nullptr)
        dc.SelectObject(previous);
}

void CORVAPropertyCtrl::draw_cell(CDC &dc, int row, int column)
{
    const ORVA_PROPERTY_MAP_ENTRY &entry = *m_rows[static_cast<size_t>(row)];
    CRect cell;
    CRect area;
    if (!item_rect(row, column, false, area, &cell))
        return;
    const COLORREF lines = grid_color();
    const COLORREF window = sys(platform::COLOR_WINDOW);
    const bool focused = row_focused(row);
    CORVAPropertyValue *value = is_group(entry) || !m_item ? nullptr : &m_item->ValueAt(entry);
    CRect filled = cell;
    if (column == 0)
        filled.left = 0;
    dc.FillSolidRect(&filled, window);
    CRect outline(filled.left - 1, filled.top - 1, filled.right, filled.bottom);
    // One pixel larger than the cell on the top and left: neighbouring cells share their lines.
    dc.Draw3dRect(outline.left, outline.top, outline.Width() + 1, outline.Height() + 1, lines, lines);
    if (column == 0)
    {
        COLORREF text = focused ? sys(platform::COLOR_HIGHLIGHTTEXT) : sys(platform::COLOR_WINDOWTEXT);
        COLORREF back = focused ? sys(platform::COLOR_HIGHLIGHT) : window;
        if (value != nullptr)
            on_label_color(value, focused, text, back);
        CRect inner = filled;
        inner.left += 1;
        inner.top += 1;
        dc.SetTextColor(text);
        dc.SetBkColor(back);
        const CStringW caption = caption_of(entry);
        dc.ExtTextOut(area.left + 4, (cell.top + 1 + cell.bottom - m_tm.tmHeight) / 2,
                      platform::ui::ETO_CLIPPED | platform::ui::ETO_OPAQUE, &inner, caption.GetString(),
                      static_cast<unsigned>(caption.GetLength()), nullptr);
        return;
    }
    if (value == nullptr)
        return;
    uint32_t style = 0;
    value_disabled(entry, style);
    if (focused && value->IsNeedButton(style, entry.data))
    {
        CRect button(area.right - m_button_width, area.top, area.right, area.bottom);
        dc.FillSolidRect(button.left - m_button_gap, area.top, m_button_gap, area.Height(), window);
        const bool pressed = m_pressed_look && m_pressed_row == row;
        const COLORREF face = sys(platform::COLOR_BTNFACE);
        dc.Draw3dRect(&button, face, face);
        CRect inner = button;
        inner.DeflateRect(1, 1);
        if (pressed)
            dc.Draw3dRect(&inner, sys(platform::COLOR_BTNSHADOW), face);
        else
            dc.Draw3dRect(&inner, sys(platform::COLOR_BTNHIGHLIGHT), sys(platform::COLOR_BTNSHADOW));
        inner.DeflateRect(1, 1);
        dc.FillSolidRect(&inner, face);
        dc.SetTextColor(sys(platform::COLOR_BTNTEXT));
        dc.SetBkColor(face);
        CRect dots = inner;
        if (pressed)
            dots.OffsetRect(1, 1);
        dc.DrawText(L"...", 3, &dots,
                    platform::ui::DT_CENTER | platform::ui::DT_BOTTOM | platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX);
        area.right -= m_button_gap + m_button_width;
        if (area.IsRectEmpty())
            return;
    }
    dc.SetTextColor(sys(platform::COLOR_WINDOWTEXT));
    dc.SetBkColor(window);
    value->DrawItem(*this, dc, area, style, entry.data, focused);
}

void CORVAPropertyCtrl::paint(CDC &dc)
{
    const COLORREF window = sys(platform::COLOR_WINDOW);
    if (GetFontHandle() != nullptr)
        dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
    CRect rows(m_client.left, m_client.top + m_header_height, m_client.right, m_client.bottom);
    dc.FillSolidRect(&rows, window);
    if (!m_item)
        return;
    const int last = std::min(row_count(), m_top + page_rows() + 1);
    for (int row = m_top; row < last; ++row)
    {
        // Item prepaint draws group rows whole; sub-item prepaint draws the two cells.
        if (is_group(*m_rows[static_cast<size_t>(row)]))
        {
            CRect bounds = cell_rect(row, 0);
            bounds.right = m_widths[0] + m_widths[1];
            draw_group(dc, row, bounds);
        }
        else
        {
            draw_cell(dc, row, 0);
            draw_cell(dc, row, 1);
        }
    }
}

CStringW CORVAPropertyCtrl::get_item_caption() const
{
    return m_active ? cell_text(m_active.row, 0) : CStringW();
}

// ---- tooltip -------------------------------------------------------------------------------------

CStringW CORVAPropertyCtrl::cell_text(int row, int column) const
{
    const ORVA_PROPERTY_MAP_ENTRY *entry = row_entry(row);
    if (entry == nullptr)
        return CStringW();
    if (column == 0)
        return caption_of(*entry);
    if (is_group(*entry) || !m_item)
        return CStringW();
    uint32_t style = 0;
    value_disabled(*entry, style);
    CStringW buf;
    const wchar_t *text = m_item->ValueAt(*entry).GetDisplayText(style, entry->data, buf, nullptr);
    return CStringW(text != nullptr ? text : L"");
}

void CORVAPropertyCtrl::OnToolTipMouseMove(CPoint point)
{
    int row = -1, column = -1;
    hit_test(point, row, column);
    if (row == m_tip_row && column == m_tip_column)
        return;
    m_tip_row = row;
    m_tip_column = column;
    if (m_tip_tool && m_tooltip.IsWindow())
    {
        m_tooltip.DelTool(this);
        m_tooltip.SendMessage(platform::TTM_ACTIVATE, 0);
    }
    m_tip_tool = false;
    if (row >= 0 && m_tooltip.IsWindow())
    {
        CStringW text;
        if (tool_need_text(text))
        {
            const CRect cell = cell_rect(row, column);
            m_tooltip.AddTool(this, text.GetString(), &cell);
            m_tooltip.SendMessage(platform::TTM_ACTIVATE, 1);
            m_tip_tool = true;
        }
    }
}

bool CORVAPropertyCtrl::tool_need_text(CStringW &text) const
{
    text.Empty();
    if (m_tip_row < 0 || m_tip_column < 0)
        return false;
    const CStringW full = cell_text(m_tip_row, m_tip_column);
    if (full.IsEmpty())
        return false;
    CRect area, cell;
    if (!item_rect(m_tip_row, m_tip_column, false, area, &cell))
        return false;
    CClientDC dc(this);
    if (GetFontHandle() != nullptr)
        dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
    CRect measured(0, 0, 0x7FFF, 0);
    dc.DrawText(full.GetString(), full.GetLength(), &measured,
                platform::ui::DT_CALCRECT | platform::ui::DT_NOPREFIX | platform::ui::DT_WORDBREAK);
    // The calculated rectangle keeps the width limit; the text's own extent is the width it needs.
    measured.right = measured.left + std::min<int>(measured.Width(), dc.GetTextExtent(full.GetString(), full.GetLength()).cx);
    // The tooltip's own margin around its text.
    measured.InflateRect(tooltip_margin, tooltip_margin);
    const int room = area.Width() - 1 - (m_tip_column == 0 ? 3 : 0);
    if (measured.Width() <= room && measured.Height() <= cell.Height() - 1)
        return false;
    text = full;
    return true;
}

bool CORVAPropertyCtrl::tool_show_rect(CRect &screen) const
{
    CRect area;
    if (m_tip_row < 0 || !item_rect(m_tip_row, m_tip_column, false, area, nullptr))
        return false;
    const CRect cell = cell_rect(m_tip_row, m_tip_column);
    CRect at(area.left + (m_tip_column == 0 ? 4 : 1), (cell.top + 1 + cell.bottom - m_tm.tmHeight) / 2, area.right,
             0);
    at.bottom = at.top + m_tm.tmHeight;
    at.InflateRect(tooltip_margin, tooltip_margin);
    ClientToScreen(&at);
    screen = at;
    return true;
}

// ---- messages ------------------------------------------------------------------------------------

void CORVAPropertyCtrl::release_button()
{
    if (m_pressed_look)
    {
        m_pressed_look = false;
        CRect button;
        if (item_button_rect(m_pressed_row, button))
            InvalidateRect(&button, false);
    }
    m_pressed_row = -1;
    if (CWnd::GetCapture() == this && table() != nullptr)
        table()->release_capture();
}

void CORVAPropertyCtrl::on_lbutton_down(unsigned flags, CPoint point)
{
    if (m_resizer.OnLButtonDown(flags, point))
        return;
    if (m_active && m_active.value->IsNeedButton(get_item_style(), m_active.data))
    {
        CRect button;
        if (item_button_rect(m_active.row, button) && button.PtInRect(point))
        {
            m_pressed_row = m_active.row;
            m_pressed_look = true;
            SetCapture();
            InvalidateRect(&button, false);
            return;
        }
    }
    CORVAPropertyValue *before = m_active.value;
    int row = -1, column = -1;
    const bool hit = hit_test(point, row, column);
    if (CWnd::GetFocus() != this && !is_descendants(CWnd::GetFocus()))
        SetFocus();
    if (hit)
        select_row(row);
    if (hit && column == 1)
        if (CORVAPropertyValue *value = activate_item(row))
            value->OnLButtonDown(*this, flags, point, value != before);
}

void CORVAPropertyCtrl::on_mouse_move(unsigned flags, CPoint point)
{
    if (m_resizer.dragging())
    {
        m_resizer.OnMouseMove(flags, point);
        return;
    }
    OnToolTipMouseMove(point);
    if (m_pressed_row >= 0)
    {
        if (CWnd::GetCapture() == this && m_active && m_active.row == m_pressed_row)
        {
            CRect button;
            item_button_rect(m_pressed_row, button);
            const bool inside = button.PtInRect(point) != 0;
            if (inside != m_pressed_look)
            {
                m_pressed_look = inside;
                InvalidateRect(&button, false);
            }
        }
        else
            release_button();
    }
    if (m_active)
        m_active.value->OnMouseMove(*this, flags, point);
}

void CORVAPropertyCtrl::on_lbutton_up(unsigned flags, CPoint point)
{
    if (m_resizer.OnLButtonUp(flags, point))
        return;
    if (m_pressed_row < 0)
    {
        if (m_active)
            m_active.value->OnLButtonUp(*this, flags, point);
        return;
    }
    const bool clicked = m_pressed_look && m_active && m_active.row == m_pressed_row && CWnd::GetCapture() == this;
    release_button();
    if (clicked && m_active)
        m_active.value->OnButtonClicked(*this, get_item_style(), m_active.data);
}

bool CORVAPropertyCtrl::on_key_down(unsigned key, LPARAM lparam)
{
    if (m_active &&
        m_active.value->OnKeyDown(*this, key, platform::LOWORD(static_cast<uintptr_t>(lparam)),
                                  platform::HIWORD(static_cast<uintptr_t>(lparam))))
        return true;
    if (ORVAProcessDialogKeys(this, key))
        return true;
    const int current = GetNextItem(-1, platform::LVNI_FOCUSED);
    int next = -1;
    switch (key)
    {
    case platform::VK_UP:
        next = current - 1;
        break;
    case platform::VK_DOWN:
        next = current + 1;
        break;
    case platform::VK_PRIOR:
        next = current - page_rows();
        break;
    case platform::VK_NEXT:
        next = current + page_rows();
        break;
    case platform::VK_HOME:
        next = 0;
        break;
    case platform::VK_END:
        next = row_count() - 1;
        break;
    default:
        return false;
    }
    if (row_count() > 0)
        select_row(std::clamp(next, 0, row_count() - 1));
    return true;
}

bool CORVAPropertyCtrl::PreTranslateMessage(MSG *message)
{
    if (message->message >= platform::WM_MOUSEMOVE && message->message <= 0x208 &&
        message->message != platform::WM_LBUTTONDBLCLK && message->message != platform::WM_RBUTTONDBLCLK &&
        m_tooltip.IsWindow())
        m_tooltip.SendMessage(platform::TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
    return CListCtrl::PreTranslateMessage(message);
}

bool CORVAPropertyCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_NOTIFY)
    {
        auto *header = reinterpret_cast<NMHDR *>(lparam);
        if (header->hwndFrom == m_hWnd && header->code == platform::LVN_ITEMCHANGED)
        {
            const auto *change = reinterpret_cast<const platform::ui::NMLISTVIEW *>(lparam);
            if ((change->uChanged & platform::LVIF_STATE) != 0)
                on_item_changed(change->iItem, change->uOldState, change->uNewState);
            return false;
        }
        if (header->hwndFrom == m_hWnd && header->code == platform::LVN_GETDISPINFOW)
        {
            auto *info = reinterpret_cast<platform::ui::NMLVDISPINFOW *>(lparam);
            if ((info->item.mask & platform::LVIF_TEXT) != 0 && info->item.pszText != nullptr &&
                info->item.cchTextMax > 0)
            {
                const CStringW text = cell_text(info->item.iItem, info->item.iSubItem);
                std::wcsncpy(info->item.pszText, text.GetString(), static_cast<size_t>(info->item.cchTextMax) - 1);
                info->item.pszText[info->item.cchTextMax - 1] = 0;
            }
            if (result != nullptr)
                *result = 0;
            return true;
        }
    }
    return CListCtrl::OnChildNotify(message, wparam, lparam, result);
}

bool CORVAPropertyCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    const auto flags = static_cast<unsigned>(wparam);
    switch (message)
    {
    case platform::WM_PAINT: {
        CPaintDC dc(this);
        paint(dc);
        break;
    }
    case platform::WM_ERASEBKGND:
        answer = 1;
        break;
    case platform::WM_SIZE:
        refresh_client();
        PostMessage(kDelaySize);
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    case kDelaySize:
        on_delay_size();
        break;
    case platform::WM_VSCROLL:
        on_vscroll(platform::LOWORD(wparam), platform::HIWORD(wparam));
        break;
    case platform::WM_MOUSEWHEEL:
        on_mouse_wheel(static_cast<int16_t>(platform::HIWORD(wparam)));
        break;
    case kFreeEditors:
        free_released();
        break;
    case platform::WM_WINDOWPOSCHANGING: {
        CListCtrl::OnWndMsg(message, wparam, lparam, result);
        const auto *pos = reinterpret_cast<const platform::ui::WINDOWPOS *>(lparam);
        if (pos != nullptr && (pos->flags & platform::SWP_NOSIZE) == 0)
        {
            CRect window_rect, client;
            GetWindowRect(&window_rect);
            GetClientRect(&client);
            const int coming = pos->cx - (window_rect.Width() - client.Width());
            if (coming < m_widths[0] + m_widths[1])
                adjust_column_width(coming);
        }
        return true;
    }
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
        on_lbutton_down(flags, point_of(lparam));
        break;
    case platform::WM_LBUTTONUP:
        on_lbutton_up(flags, point_of(lparam));
        break;
    case platform::WM_MOUSEMOVE:
        on_mouse_move(flags, point_of(lparam));
        break;
    case platform::WM_CAPTURECHANGED:
        if (m_pressed_row >= 0)
            release_button();
        break;
    case platform::WM_SETCURSOR: {
        CWnd *window = CWnd::FromHandle(reinterpret_cast<HWND>(wparam));
        const unsigned hit = platform::LOWORD(lparam), mouse = platform::HIWORD(lparam);
        if (m_resizer.OnSetCursor(window, hit, mouse))
        {
            answer = 1;
            break;
        }
        if (table() != nullptr && m_item)
        {
            POINT cursor = table()->cursor_pos();
            ScreenToClient(&cursor);
            int row = -1, column = -1;
            if (hit_test(CPoint(cursor.x, cursor.y), row, column) && column == 1 && !is_group(*row_entry(row)) &&
                m_item->ValueAt(*row_entry(row)).OnSetCursor(*this, window, hit, mouse))
            {
                answer = 1;
                break;
            }
        }
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    }
    case platform::WM_GETDLGCODE:
        answer = platform::DLGC_WANTTAB | platform::DLGC_WANTALLKEYS | platform::DLGC_WANTARROWS;
        break;
    case platform::WM_KEYDOWN:
        on_key_down(static_cast<unsigned>(wparam), lparam);
        break;
    case platform::WM_CHAR:
        if (!m_active || !m_active.value->OnChar(*this, static_cast<unsigned>(wparam),
                                                 platform::LOWORD(static_cast<uintptr_t>(lparam)),
                                                 platform::HIWORD(static_cast<uintptr_t>(lparam))))
            return CListCtrl::OnWndMsg(message, wparam, lparam, result);
        break;
    case platform::WM_SETFOCUS: {
        CListCtrl::OnWndMsg(message, wparam, lparam, result);
        const int focused = GetNextItem(-1, platform::LVNI_FOCUSED);
        if (focused >= 0)
            activate_item(focused);
        Invalidate(false);
        return true;
    }
    case platform::WM_KILLFOCUS:
        CListCtrl::OnWndMsg(message, wparam, lparam, result);
        kill_focus(CWnd::FromHandle(reinterpret_cast<HWND>(wparam)));
        Invalidate(false);
        return true;
    case platform::WM_SETFONT:
        CListCtrl::OnWndMsg(message, wparam, lparam, result);
        if (m_tooltip.IsWindow())
            m_tooltip.SetFont(reinterpret_cast<platform::HFONT>(wparam), false);
        return true;
    case platform::WM_NOTIFY: {
        // The tooltip about to show: it goes exactly over the cut-off text.
        const auto *header = reinterpret_cast<const NMHDR *>(lparam);
        CRect at;
        if (header == nullptr || !m_tooltip.IsWindow() || header->hwndFrom != m_tooltip.m_hWnd ||
            header->code != platform::TTN_SHOW || !tool_show_rect(at))
            return CListCtrl::OnWndMsg(message, wparam, lparam, result);
        m_tooltip.SetWindowPos(nullptr, at.left, at.top, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        answer = 1;
        break;
    }
    case platform::WM_DESTROY:
        deactivate_item(true);
        free_released();
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    default:
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
