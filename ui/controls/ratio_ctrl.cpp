// The popup panel, the popup slider and the ratio box with its in-place editor.
#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <orva/syslog.h>

#include <platform/last_error.h>
#include <platform/ui/window_table.h>

#include "combo_field.h"

#include <algorithm>
#include <cwchar>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
// Shows a ratio as a percentage and lets the user change it by typing or with a popup slider. The
// value is kept as a fraction, while the editor's text and the slider's positions run from 0 to
// 100. Both ways lead to NotifyParent, whose result, possibly corrected by the parent, becomes the
// new value. A slider move goes by WM_NOTIFY to the popup and from there as kPopupMessage to the
// box. Closing takes the same road: the popup only reports the wish, and the box destroys it in
// EndSlider.
constexpr const wchar_t *kPopupPanelClass = L"WC_ORVAPopupPanel";
constexpr const wchar_t *kRatioClass = L"ORVARatioCtrl";

// A window class accepts a system colour index plus one in place of a brush handle; the one added
// keeps index 0 from looking like no brush. COLOR_MENU, index 4, becomes 5. No brush is created,
// so none has to be deleted.
platform::ui::HBRUSH system_brush(int colour_index)
{
    return reinterpret_cast<platform::ui::HBRUSH>(static_cast<uintptr_t>(colour_index + 1));
}

// The two redraw styles repaint the whole window on a resize, which the ratio box needs because
// its field reaches to the right edge.
constexpr unsigned kControlClassStyle =
    platform::CS_VREDRAW | platform::CS_HREDRAW | platform::CS_DBLCLKS | platform::CS_GLOBALCLASS;
} // namespace

// ---- popup panel ----

CORVAPopupPanel::CORVAPopupPanel()
{
    ORVARegisterWndClass(kPopupPanelClass, system_brush(platform::COLOR_MENU), arrow_cursor(),
                         kControlClassStyle | platform::CS_DROPSHADOW);
}

// WS_VISIBLE is left out, so Popup must follow to place and show the window. The parent of a
// WS_POPUP window is its owner and does not contain it.
bool CORVAPopupPanel::Create(const CRect &client, CWnd *parent)
{
    // Without a non-client area the window rectangle is the client rectangle: a border draws
    // inside it.
    return CreateEx(0, kPopupPanelClass, L"", platform::WS_POPUP | platform::WS_BORDER, client, parent, 0);
}

void CORVAPopupPanel::Popup(const CRect &anchor)
{
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width(), height = window.Height();
    RECT area{0, 0, 0, 0};
    if (!GetWorkArea(static_cast<const RECT &>(anchor), area))
        area = RECT{0, 0, 0, 0};
    int y = anchor.bottom;
    // Touching the edge already counts as too low. With an anchor from 980 to 1000, a height of 40
    // and a work area ending at 1040, 1000 + 40 reaches the bottom and y becomes 980 - 40 = 940.
    if (y + height >= area.bottom)
        y = anchor.top - height;
    // An anchor that starts at -10 in a work area starting at 0 gets its popup at 0.
    int x = std::max(anchor.left, area.left);
    if (x + width >= area.right)
        x = anchor.right - width;
    // SWP_NOACTIVATE is absent, so showing the popup also activates it; the closing on WA_INACTIVE
    // relies on that.
    if (!SetWindowPos(nullptr, x, y, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_SHOWWINDOW))
        ORVASysLog(syslog_error, L"CORVAPopupPanel::popup: SetWindowPos: %d\n",
                   static_cast<int>(platform::get_last_error()));
}

bool CORVAPopupPanel::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // The close is posted, not sent, so it is handled after the change of activation is over. By
    // then the owner can destroy the window in answer to it.
    if (message == platform::WM_ACTIVATE)
    {
        const bool handled = CORVASyncActiveWnd<CWnd>::OnWndMsg(message, wparam, lparam, result);
        if (!handled)
            Default();
        // Clicking anywhere else closes the popup.
        if (platform::LOWORD(wparam) == platform::WA_INACTIVE)
            PostMessage(platform::WM_CLOSE);
        if (result != nullptr)
            *result = 0;
        return true;
    }
    // Without a colour of its own the panel leaves erasing to the base class.
    if (message == platform::WM_ERASEBKGND && m_back_color != kNoColor)
    {
        if (CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)))
        {
            CRect client;
            GetClientRect(&client);
            dc->FillSolidRect(&client, m_back_color);
        }
        if (result != nullptr)
            *result = 1;
        return true;
    }
    return CORVASyncActiveWnd<CWnd>::OnWndMsg(message, wparam, lparam, result);
}

// ---- popup slider ----

LRESULT CORVAPopupSlider::notify(WPARAM wparam, LPARAM lparam)
{
    // The call must be synchronous: for a move, lparam is the address of the slider's record,
    // which need not outlive the notification. When the popup closes, the owner may destroy this
    // window before the call returns.
    return m_notify_wnd != nullptr ? m_notify_wnd->SendMessage(m_notify_msg, wparam, lparam) : 0;
}

void CORVAPopupSlider::SetPos(int position)
{
    m_slider.set_pos(0, position);
}

int CORVAPopupSlider::GetPos() const
{
    int position = 0;
    return m_slider.get_pos(0, position) ? position : 0;
}

void CORVAPopupSlider::SetRange(int minimum, int maximum)
{
    int low = 0, high = 0;
    m_slider.get_all_range(low, high);
    // The common range is set first because the gripper's own range lies inside it. An empty or
    // reversed range leaves the common one as it was.
    if (minimum < maximum && (minimum != low || maximum != high))
        m_slider.set_all_range(minimum, maximum);
    m_slider.set_range(0, minimum, maximum, -1);
}

void CORVAPopupSlider::SetBackColor(COLORREF colour)
{
    // Both windows need the colour, since the panel shows as a margin round the slider.
    m_back_color = colour;
    m_slider.set_back_color(colour);
}

void CORVAPopupSlider::NotifyClose(unsigned low, unsigned high)
{
    notify(0, static_cast<LPARAM>(platform::MAKELPARAM(static_cast<uint16_t>(low), static_cast<uint16_t>(high))));
}

bool CORVAPopupSlider::PreTranslateMessage(MSG *message)
{
    // The slider holds the focus, so keys are addressed to the child and not to the popup. Enter
    // and Escape are taken before the slider sees them. The window may be gone once NotifyClose
    // returns, so each branch leaves at once.
    if (message != nullptr && message->message == platform::WM_KEYDOWN && m_hWnd != nullptr &&
        (message->hwnd == m_hWnd || IsChild(CWnd::FromHandle(message->hwnd))))
    {
        if (message->wParam == static_cast<WPARAM>(platform::VK_RETURN))
        {
            NotifyClose(0, 0);
            return true;
        }
        if (message->wParam == static_cast<WPARAM>(platform::VK_ESCAPE))
        {
            NotifyClose(1, 0);
            return true;
        }
    }
    return CORVAPopupPanel::PreTranslateMessage(message);
}

bool CORVAPopupSlider::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_CREATE: {
        // The answer -1 makes the creation of the window fail and has to be passed on.
        if (Default() == -1)
        {
            if (result != nullptr)
                *result = -1;
            return true;
        }
        CRect client;
        GetClientRect(&client);
        CRect window;
        GetWindowRect(&window);
        // The window grows by 4 each way to leave a margin of 2 round the slider. With client and
        // window both 200 by 18, the window becomes 204 by 22 and the slider keeps 200 by 18 at
        // (2, 2), because the client was measured before the growth.
        SetWindowPos(nullptr, 0, 0, window.Width() + 4, window.Height() + 4,
                     platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        if (m_slider.create(CRect(2, 2, 2 + client.Width(), 2 + client.Height()), this, 1))
        {
            // A colour given earlier through SetBackColor has already reached the slider and is
            // kept.
            if (m_back_color == kNoColor)
                m_slider.set_back_color(platform::ui::table().sys_color(platform::COLOR_MENU));
            m_slider.set_gripper_count(1);
            m_slider.set_range(0, 0, 100, -1);
            m_slider.set_pos(0, 0);
            m_slider.SetFocus();
        }
        if (result != nullptr)
            *result = 0;
        return true;
    }
    case platform::WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lparam);
        // Only completed moves are passed on; other codes, such as kMoving, go to the base class.
        if (header != nullptr && header->hwndFrom == m_slider.m_hWnd &&
            static_cast<int>(header->code) == CORVASliderCtrl::kMoved)
        {
            notify(1, lparam);
            // The owner may have closed the popup while it handled the report. Painting at once
            // lets the gripper keep up with the mouse, as WM_PAINT otherwise waits until the queue
            // holds no input.
            if (m_slider.m_hWnd != nullptr)
                m_slider.UpdateWindow();
            if (result != nullptr)
                *result = 1;
            return true;
        }
        break;
    }
    // A loss of activation ends here too, so clicking elsewhere keeps the chosen value and does
    // not cancel it.
    case platform::WM_CLOSE:
        // The owner decides; the window stays until it destroys it.
        NotifyClose(0, 1);
        if (result != nullptr)
            *result = 0;
        return true;
    default:
        break;
    }
    return CORVAPopupPanel::OnWndMsg(message, wparam, lparam, result);
}

// ---- ratio box ----

CORVARatioCtrl::CORVARatioCtrl()
{
    ORVARegisterWndClass(kRatioClass, system_brush(platform::COLOR_BTNFACE), arrow_cursor(), kControlClassStyle);
    m_popup.SetNotifyMessage(this, kPopupMessage);
}

CORVARatioCtrl::~CORVARatioCtrl()
{
    // The popup is owned by the box and the editor is its child, so both go before it.
    if (m_popup.m_hWnd != nullptr)
        m_popup.DestroyWindow();
    if (m_editor.m_hWnd != nullptr)
        m_editor.DestroyWindow();
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CORVARatioCtrl::Create(const RECT &rect, CWnd *parent, unsigned id)
{
    // WS_CLIPCHILDREN keeps paint from drawing over the open editor.
    return CreateEx(0, kRatioClass, L"Ratio", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN,
                    rect, parent, id);
}

void CORVARatioCtrl::SetLabel(const CString &label)
{
    m_label = label;
    // The width of the label decides where the field starts; the rectangles follow at the next
    // paint.
    if (m_hWnd != nullptr)
        Invalidate(true);
}

void CORVARatioCtrl::SetValue(float value)
{
    value = value <= 0 ? 0.0f : value > 1 ? 1.0f : value;
    // Compared after clamping, so 1.5 given to a box already at 1 does not repaint.
    if (value == m_value)
        return;
    m_value = value;
    if (m_hWnd != nullptr)
        Invalidate(false);
}

CString CORVARatioCtrl::ValueToString(float value)
{
    CString text;
    // Rounded to a whole percent: 0.256 is shown as 26%.
    text.Format(L"%.0f%%", static_cast<double>(value) * 100);
    return text;
}

float CORVARatioCtrl::StringToValue(const wchar_t *text)
{
    // Parsing stops at the first character that is not part of a number, so "45" and "45%" both
    // give 0.45. Text without a number gives 0, and "150" is clamped to 1.
    const double number = text != nullptr ? std::wcstod(text, nullptr) / 100 : 0.0;
    return static_cast<float>(std::clamp(number, 0.0, 1.0));
}

int CORVARatioCtrl::CalcWidth(const CString &label)
{
    const int dpi = GetDPI(nullptr);
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return 0;
    dc.SelectObject(&uiConfig().ui_font());
    const int label_width = label.IsEmpty() ? 0 : dc.GetTextExtent(label.GetString(), label.GetLength()).cx;
    // The sample text is one character longer than "100%", the longest value shown, which leaves
    // some room beside it.
    return scale_dpi(4, dpi) + drop_button_width(dpi) + label_width + dc.GetTextExtent(L"9999%", 5).cx + 2;
}

float CORVARatioCtrl::NotifyParent(int code, float value, bool tracking, bool closed_by_mouse)
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return value;
    NMORVARATIO record;
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<unsigned>(code);
    record.tracking = tracking;
    record.closed_by_mouse = closed_by_mouse;
    record.value = value;
    // The parent corrects the value by rewriting the record and answering non-zero; with an answer
    // of 0 the rewritten value is ignored. A parent that turns 0.37 into 0.4 and answers 1 makes
    // the caller store 0.4. The record lives on the stack, so it must be sent and not posted.
    if (parent->SendMessage(platform::WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record)) != 0)
        value = record.value;
    return std::clamp(value, 0.0f, 1.0f);
}

// Measures with the font that paint uses, so that a layout made before the first paint agrees with
// the later one.
int CORVARatioCtrl::label_width()
{
    if (m_label.IsEmpty())
        return 0;
    CClientDC dc(this);
    dc.SelectObject(&uiConfig().ui_font());
    return dc.GetTextExtent(m_label.GetString(), m_label.GetLength()).cx;
}

void CORVARatioCtrl::layout(int label_width)
{
    CRect client;
    GetClientRect(&client);
    const CRect box(scale_dpi(4, dpi()) + label_width, client.top, client.right - 1, client.bottom - 1);
    combo_field::layout(box, dpi(), m_button_rect, m_value_rect);
}

void CORVARatioCtrl::paint()
{
    // Constructed before the early returns because it validates the update region; without it
    // WM_PAINT would keep coming.
    CPaintDC paint_dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC dc;
    platform::ui::CBitmap bitmap;
    // The bitmap is made to match the window's context, since a fresh memory context holds a
    // monochrome bitmap and would give one without colours.
    if (!dc.CreateCompatibleDC(&paint_dc) || !bitmap.CreateCompatibleBitmap(&paint_dc, client.Width(), client.Height()))
        return;
    platform::ui::CBitmap *old_bitmap = dc.SelectObject(&bitmap);
    CRect clip;
    paint_dc.GetClipBox(&clip);
    CORVAVisualManager *manager = CORVAVisualManager::GetInstance();
    // This fill is the only background the box gets, as WM_ERASEBKGND is answered without drawing.
    manager->OnFillBarBackground(&dc, GetParent(), client, clip);

    window_table &table = platform::ui::table();
    const bool enabled = IsWindowEnabled();
    platform::ui::CFont *old_font = dc.SelectObject(&uiConfig().ui_font());
    const int text_height = uiConfig().ui_metrics().tmHeight;
    const int label = m_label.IsEmpty() ? 0 : dc.GetTextExtent(m_label.GetString(), m_label.GetLength()).cx;
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(table.sys_color(enabled ? platform::COLOR_BTNTEXT : platform::COLOR_GRAYTEXT));
    if (label > 0)
        dc.TextOut(1, (client.Height() - text_height) / 2, m_label.GetString(), m_label.GetLength());

    // Mouse handling and the editor's place use these rectangles until the next paint.
    layout(label);
    const CRect box(m_value_rect.left, client.top, client.right - 1, client.bottom - 1);
    if (m_state == 0)
        m_hover_part = 0;
    const bool editing = is_editing();
    const bool popup = is_popup_open();
    CORVAVisualManager::DrawComboBox(manager, &dc, box, m_button_rect, !enabled, editing,
                                     m_hover_part != 0 || editing || popup, popup, m_hover_part == 2, nullptr);
    CRect text = combo_field::text_place(m_value_rect, text_height, true);
    const CString shown = ValueToString(m_value);
    dc.SetTextColor(table.sys_color(enabled ? platform::COLOR_WINDOWTEXT : platform::COLOR_GRAYTEXT));
    dc.DrawText(std::wstring_view(shown.GetString(), static_cast<size_t>(shown.GetLength())), &text,
                platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX);
    dc.SelectObject(old_font);
    // The bitmap covers the whole client area, so source and target coordinates are the same, and
    // only the part that needs repainting is copied.
    paint_dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &dc, clip.left, clip.top, platform::ui::SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // before the destructors run.
    dc.SelectObject(old_bitmap);
}

void CORVARatioCtrl::set_hover_part(int part)
{
    // Mouse moves arrive in quick succession; only a change of part is worth a repaint.
    if (part == m_hover_part)
        return;
    m_hover_part = static_cast<unsigned char>(part);
    Invalidate(false);
}

void CORVARatioCtrl::StartEdit()
{
    // The guard matters when the focus falls back to the box while EndEdit destroys the editor:
    // WM_SETFOCUS would otherwise open another one.
    if (m_guard || is_editing() || m_hWnd == nullptr)
        return;
    // The focus may come before the first paint has laid the field out.
    if (m_value_rect.IsRectEmpty())
        layout(label_width());
    const CRect place = combo_field::text_place(m_value_rect, uiConfig().ui_metrics().tmHeight, false);
    if (!m_editor.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL, place, this, kEditorId))
        return;
    m_editor.SetFlags_Number(0x10080000);
    m_editor.SendMessage(platform::EM_SETMARGINS, platform::EC_LEFTMARGIN | platform::EC_RIGHTMARGIN,
                         platform::MAKELPARAM(2, 2));
    m_editor.SetFont(uiConfig().ui_font().GetSafeHandle());
    m_editor.SetFocus();
    m_editor.SetWindowText(ValueToString(m_value).GetString());
    // With everything selected, the first key typed replaces the old value.
    m_editor.SetSel(0, -1);
    Invalidate(false);
}

void CORVARatioCtrl::EndEdit(bool cancel)
{
    if (m_guard || !is_editing())
        return;
    // Held during the parent's handler as well as the destruction. If the parent shows a message
    // box, the editor loses the focus and EN_KILLFOCUS calls this method again; the nested call
    // must do nothing.
    m_guard = true;
    if (!cancel)
    {
        CString text;
        m_editor.GetWindowText(text);
        const float value = StringToValue(text.GetString());
        // An unchanged value is not reported. What is stored is the parent's answer and not the
        // typed number.
        if (value != m_value)
            m_value = NotifyParent(kChanged, value, false, false);
    }
    m_editor.DestroyWindow();
    m_guard = false;
    Invalidate(false);
}

void CORVARatioCtrl::StartSlider()
{
    if (is_popup_open())
        return;
    // Moves of the slider overwrite m_value while the popup is open, so a cancel needs the
    // starting value.
    m_saved = m_value;
    // Only the size lasts, as Popup moves the window to its final place.
    CRect client(m_value_rect.left, m_value_rect.bottom, m_value_rect.left + scale_dpi(200, dpi()),
                 m_value_rect.bottom + scale_dpi(18, dpi()));
    ClientToScreen(&client);
    if (!m_popup.Create(client, this))
    {
        ORVASysLog(syslog_error, L"CORVARatioCtrl: create slider: %d\n", static_cast<int>(platform::get_last_error()));
        return;
    }
    m_popup.slider().set_all_range(0, 100);
    m_popup.slider().set_range(0, 0, 100, -1);
    m_popup.slider().set_pos(0, static_cast<int>(m_value * 100));
    // Set before Popup shows the window, so it first appears in the field's colour.
    m_popup.SetBackColor(platform::ui::table().sys_color(platform::COLOR_WINDOW));
    // The anchor spans the value and the button, so a popup aligned to the right ends at the
    // button's edge.
    CRect anchor(m_value_rect.left, m_value_rect.top, m_button_rect.right, m_value_rect.bottom);
    ClientToScreen(&anchor);
    m_popup.Popup(anchor);
    Invalidate(false);
}

void CORVARatioCtrl::EndSlider(bool cancel, bool closed_by_mouse)
{
    if (!is_popup_open())
        return;
    // The position must be read before the popup is destroyed. A cancel is reported too: opened at
    // 0.5, dragged to 0.8 and left with Escape, the box sends 0.5 as its last value, with tracking
    // false, so a parent that followed the moves can go back.
    const float value = cancel ? m_saved : static_cast<float>(m_popup.GetPos()) / 100.0f;
    m_value = NotifyParent(kChanged, value, false, closed_by_mouse);
    m_popup.DestroyWindow();
    m_hover_part = 0;
    Invalidate(false);
}

void CORVARatioCtrl::SetSliderValue(float value)
{
    // Without a window there is no parent to ask, and the value is stored as it is.
    if (m_hWnd == nullptr)
    {
        m_value = value;
        return;
    }
    // The tracking flag marks a value that may still change; EndSlider sends the final one.
    m_value = NotifyParent(kChanged, value, true, false);
    Invalidate(false);
}

LRESULT CORVARatioCtrl::OnPopupSlider(WPARAM wparam, LPARAM lparam)
{
    // The first argument decides how to read the second: the address of a record for a move, two
    // packed flags for a close. Position 37 becomes 0.37.
    if (wparam == 1)
    {
        const auto *info = reinterpret_cast<const CORVASliderCtrl::notify_info *>(lparam);
        if (info != nullptr)
            SetSliderValue(static_cast<float>(info->position) / 100.0f);
        return 0;
    }
    EndSlider(platform::LOWORD(static_cast<uintptr_t>(lparam)) != 0,
              platform::HIWORD(static_cast<uintptr_t>(lparam)) != 0);
    return 0;
}

bool CORVARatioCtrl::PreTranslateMessage(MSG *message)
{
    if (combo_field::take_editor_key(message, m_editor.m_hWnd, *this, [this](bool cancel) { EndEdit(cancel); }))
        return true;
    return CORVAFlatControl<CWnd>::PreTranslateMessage(message);
}

bool CORVARatioCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    // Decoded for every message, but it is a position only in the mouse cases that use it.
    const CPoint point(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
    switch (message)
    {
    case platform::WM_PAINT:
        paint();
        break;
    case platform::WM_LBUTTONDOWN:
        if (m_button_rect.PtInRect(point))
        {
            // Pressing the button while the popup is open applies the slider's value and marks the
            // close as made by the mouse.
            if (is_popup_open())
                EndSlider(false, true);
            else
                StartSlider();
        }
        else if (m_value_rect.PtInRect(point) && !is_editing())
            StartEdit();
        break;
    case platform::WM_MOUSEMOVE:
        // The hover part stays as it is during an edit.
        if (!is_editing())
            set_hover_part(m_value_rect.PtInRect(point) ? 1 : m_button_rect.PtInRect(point) ? 2 : 0);
        return CORVAFlatControl<CWnd>::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_SETFOCUS:
        StartEdit();
        return CORVAFlatControl<CWnd>::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_SETCURSOR: {
        // WM_SETCURSOR carries no position, so the pointer is asked for and converted to client
        // coordinates.
        POINT at = platform::ui::table().cursor_pos();
        ScreenToClient(&at);
        if (platform::LOWORD(static_cast<uintptr_t>(lparam)) == platform::HTCLIENT && m_value_rect.PtInRect(at))
        {
            platform::ui::table().set_cursor(platform::IDC_IBEAM);
            // A non-zero answer ends the handling, so the class's arrow does not replace the
            // I-beam.
            answer = 1;
            break;
        }
        return CORVAFlatControl<CWnd>::OnWndMsg(message, wparam, lparam, result);
    }
    case platform::WM_COMMAND:
        if (platform::LOWORD(wparam) == kEditorId && platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
        {
            // Losing the focus applies the typed value, as in the popupable edit.
            EndEdit(false);
            break;
        }
        return CORVAFlatControl<CWnd>::OnWndMsg(message, wparam, lparam, result);
    case kPopupMessage:
        answer = OnPopupSlider(wparam, lparam);
        break;
    case platform::WM_GETDLGCODE:
        // In a dialog the arrow keys then reach the box and do not move the focus to another
        // control.
        answer = platform::DLGC_WANTARROWS;
        break;
    case platform::WM_ERASEBKGND:
        // Claims the background as erased: paint covers it from its buffer, and erasing first
        // would flicker.
        answer = 1;
        break;
    // These end here with the answer 0; the base class does not see them.
    case platform::WM_KEYDOWN:
    case platform::WM_LBUTTONUP:
        break;
    default:
        return CORVAFlatControl<CWnd>::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
