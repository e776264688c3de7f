// The labelled date-time field over the core's date-time picker.
#include <orva/ui/datetime_ctrl.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/window_table.h>


namespace ORVA
{
using platform::ui::CDC;
namespace
{
// The kernel's and the picker's calendar fields, field by field.
platform::ui::SYSTEMTIME to_picker_time(const platform::SYSTEMTIME &f)
{
    // The values are matched by position, and the day of the week comes before the day of the
    // month. The same order holds for the way back below.
    return platform::ui::SYSTEMTIME{f.wYear, f.wMonth, f.wDayOfWeek, f.wDay, f.wHour, f.wMinute, f.wSecond,
                                    f.wMilliseconds};
}

platform::SYSTEMTIME from_picker_time(const platform::ui::SYSTEMTIME &f)
{
    return platform::SYSTEMTIME{f.wYear, f.wMonth, f.wDayOfWeek, f.wDay, f.wHour, f.wMinute, f.wSecond,
                                f.wMilliseconds};
}

int datetime_text_width(const wchar_t *text)
{
    platform::ui::CDC dc;
    // Text is measured in a memory context with the UI font, so no window is needed yet. Without a
    // context the width is 0. The text must not be null.
    if (!dc.CreateCompatibleDC(nullptr))
        return 0;
    dc.SelectObject(&uiConfig().ui_font());
    return dc.GetTextExtent(std::wstring_view(text)).cx;
}
} // namespace

bool CORVADateTimeCtrl::create(const CRect &rect, CWnd *parent, unsigned id)
{
    platform::ui::window_table &table = platform::ui::table();
    const int text_height = uiConfig().ui_metrics().tmHeight;
    // The picker's width follows the same sum as in calc_width, and the label gets what is left. A
    // rectangle sized by calc_width for a label text 50 wide therefore leaves 58 for the label.
    const int field = datetime_text_width(kWidestText) + table.sys_metric(platform::SM_CXHTHUMB) + 8;
    const int label_width = rect.Width() - field;
    // For a rectangle from 0 to 30 and a text height of 16, the label runs from 7 to 23 and the
    // picker, 2 pixels larger each way, from 5 to 25.
    const int top = (rect.top + rect.bottom - text_height) / 2;
    const CRect label_rect(rect.left, top, rect.left + label_width, top + text_height);
    if (!m_label.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::SS_CENTER | platform::SS_NOPREFIX,
                        label_rect, parent, kLabelId))
        return false;
    m_label.SetFont(uiConfig().ui_font().GetSafeHandle());
    m_label.set_is_toolbar(true);
    const CRect picker(rect.left + label_width, label_rect.top - 2, rect.right, label_rect.bottom + 2);
    if (!Create(platform::WS_CHILD | platform::WS_VISIBLE, picker, parent, id))
        return false;
    SetFormat(kFormat);
    // The frame is recalculated at once, as a changed edge style does not show until then.
    ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0, platform::SWP_FRAMECHANGED);
    SetFont(uiConfig().ui_font().GetSafeHandle());
    platform::ui::SYSTEMTIME now{};
    // Starts m_value from what the picker shows, so that set_datetime has something to compare
    // with.
    if (GetTime(&now) == platform::GDT_VALID)
        m_value = from_picker_time(now);
    return true;
}

bool CORVADateTimeCtrl::set_datetime(const systime &time)
{
    // Whole minutes are compared: 60000 and 119999 both give 1, while 120000 gives 2. Within the
    // same minute the exact value is stored but the picker is left alone, which spares a redraw.
    const bool same_minute = time.value() / 60000 == m_value.value() / 60000;
    m_value = time;
    if (same_minute)
        return true;
    const platform::ui::SYSTEMTIME shown = to_picker_time(time.localtime().to_systemtime());
    return SetTime(&shown);
}

void CORVADateTimeCtrl::set_label(const CString &label)
{
    // Before create there is no label window and the text is dropped, so the label has to be set
    // afterwards.
    if (m_label.m_hWnd != nullptr)
        m_label.SetWindowText(label.GetString());
}

bool CORVADateTimeCtrl::EnableWindow(bool enable)
{
    if (m_label.m_hWnd != nullptr)
        m_label.EnableWindow(enable);
    return CDateTimeCtrl::EnableWindow(enable);
}

int CORVADateTimeCtrl::calc_width(const format &, bool with_label, bool, const CString &label)
{
    int width = datetime_text_width(kWidestText) + platform::ui::table().sys_metric(platform::SM_CXHTHUMB) + 8;
    // An empty label adds neither text width nor the gap of 8.
    if (with_label && !label.IsEmpty())
        width += datetime_text_width(label.GetString()) + 8;
    return width;
}

LRESULT CORVADateTimeCtrl::notify_parent(int code, const systime &time, bool flag) const
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return 0;
    // The record is on the stack, so it has to be sent and not posted. The parent's answer is
    // passed back, or 0 without a parent.
    NMORVADATETIME record;
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<unsigned>(code);
    record.time = time.value();
    record.flag = flag;
    return parent->SendMessage(platform::WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

bool CORVADateTimeCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lparam);
    if (message == platform::WM_NOTIFY && header != nullptr && header->code == platform::DTN_DATETIMECHANGE)
    {
        const auto *change = reinterpret_cast<const platform::ui::NMDATETIMECHANGE *>(lparam);
        // The value is stored and the control repainted before the parent is told, so a handler
        // that takes long does not leave the old time on screen.
        m_value = from_picker_time(change->st);
        UpdateWindow();
        notify_parent(kChanged, m_value, false);
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CDateTimeCtrl::OnChildNotify(message, wparam, lparam, result);
}

bool CORVADateTimeCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_CONTEXTMENU)
    {
        // The parent gets the request as a right-click notification. The message is taken even
        // without a parent, so the base never shows a menu of its own.
        if (CWnd *parent = GetParent())
        {
            NMHDR header;
            header.hwndFrom = m_hWnd;
            header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
            header.code = static_cast<unsigned>(platform::NM_RCLICK);
            parent->SendMessage(platform::WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        }
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CDateTimeCtrl::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
