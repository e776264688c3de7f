// The popupable edit: drawn like a toolbar combo box, edited in place, its button handed to the
// parent.
#include <orva/ui/popupable_edit.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/visual_manager.h>

#include <platform/ui/window_table.h>

#include "combo_field.h"

namespace ORVA
{
namespace
{
// Draws a text field that has no edit window until it is clicked or gains the focus; StartEdit
// then lays an editor over the text, and EndEdit copies the words back, destroys it and tells the
// parent. The window text is the stored value, and the editor's window handle is the editing
// state. Drawing refreshes the two cached rectangles and the mouse handlers test against them. The
// dropped look of the button depends on the parent: its answer to a click sets it and its call to
// EndPopup ends it.
constexpr const wchar_t *kPopupableEditClass = L"ORVAPopupableEditCtrl";
}

CORVAPopupableEditCtrl::CORVAPopupableEditCtrl()
{
    register_class();
}

CORVAPopupableEditCtrl::~CORVAPopupableEditCtrl()
{
    if (m_editor.m_hWnd != nullptr)
        m_editor.DestroyWindow();
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

const wchar_t *CORVAPopupableEditCtrl::class_name() const
{
    return kPopupableEditClass;
}

void CORVAPopupableEditCtrl::layout() const
{
    const CRect box(0, 0, client_size().cx, client_size().cy);
    combo_field::layout(box, dpi(), m_button_rect, m_text_rect);
}

void CORVAPopupableEditCtrl::draw_control(CORVAMemDC &dc) const
{
    layout();
    const CRect box(0, 0, client_size().cx, client_size().cy);
    // With m_state at 0 the remembered part is dropped, so a highlight from the last mouse move
    // does not outlive it.
    if (m_state == 0)
        m_hover_part = 0;
    const bool enabled = IsWindowEnabled();
    const bool editing = is_editing();
    CORVAVisualManager::DrawComboBox(CORVAVisualManager::GetInstance(), &dc, box, m_button_rect, !enabled, editing,
                                     m_hover_part != 0 || editing || m_popped, m_popped, m_hover_part == 2, nullptr);
    platform::ui::CFont *old_font = dc.SelectObject(&uiConfig().ui_font());
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(platform::ui::table().sys_color(enabled ? platform::COLOR_WINDOWTEXT : platform::COLOR_GRAYTEXT));
    CRect text = combo_field::text_place(m_text_rect, uiConfig().ui_metrics().tmHeight, true);
    unsigned format = platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX | platform::ui::DT_END_ELLIPSIS;
    // ES_CENTER is tested first and wins if both bits are set; with neither the text is drawn from
    // the left.
    if ((m_edit_style & platform::ES_CENTER) != 0)
        format |= platform::ui::DT_CENTER;
    else if ((m_edit_style & platform::ES_RIGHT) != 0)
        format |= platform::ui::DT_RIGHT;
    CStringW words;
    GetWindowText(words);
    dc.DrawText(std::wstring_view(words.GetString(), static_cast<size_t>(words.GetLength())), &text, format);
    dc.SelectObject(old_font);
}

// Changes only how the control is drawn, as the popup itself belongs to the parent. The next mouse
// move sets the hover part again.
void CORVAPopupableEditCtrl::EndPopup()
{
    if (!m_popped)
        return;
    m_popped = false;
    m_hover_part = 0;
    refresh();
}

bool CORVAPopupableEditCtrl::StartEdit()
{
    if (m_guard || is_editing())
        return true;
    // The focus can arrive before the first paint, when no rectangle has been computed yet.
    if (m_text_rect.IsRectEmpty())
        layout();
    const CRect place = combo_field::text_place(m_text_rect, uiConfig().ui_metrics().tmHeight, false);
    if (!m_editor.Create(m_edit_style | platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL, place,
                         this, kEditorId))
        return false;
    m_editor.SetFont(uiConfig().ui_font().GetSafeHandle());
    CStringW words;
    GetWindowText(words);
    m_editor.SetWindowText(words.GetString());
    m_editor.SetFocus();
    return true;
}

void CORVAPopupableEditCtrl::EndEdit(bool cancelled)
{
    if (m_guard || !is_editing())
        return;
    // Destroying the editor takes the focus from it, and its EN_KILLFOCUS comes back through
    // OnWndMsg into this method. The guard turns that nested call away, so the parent gets one
    // record, and it keeps StartEdit from opening a new editor meanwhile.
    m_guard = true;
    if (!cancelled)
    {
        CStringW words;
        m_editor.GetWindowText(words);
        SetWindowText(words.GetString());
    }
    // By the time the parent is told, the text is stored and the editor is gone, so its handler
    // can read the new words from the control.
    m_editor.DestroyWindow();
    NMORVAPOPUPABLEEDIT record;
    record.cancelled = cancelled;
    notify_parent(kEditEnded, &record.hdr);
    refresh();
    m_guard = false;
}

bool CORVAPopupableEditCtrl::on_lbutton_down(unsigned, const CPoint &point)
{
    if (m_button_rect.PtInRect(point))
    {
        NMHDR record;
        // An answer of 0 means that the parent opened nothing, and the button stays undropped.
        if (notify_parent(kButtonClicked, &record) != 0)
        {
            m_popped = true;
            refresh();
        }
        return true;
    }
    StartEdit();
    if (is_editing())
    {
        // The caret lands where the user clicked.
        POINT at = point;
        ClientToScreen(&at);
        m_editor.ScreenToClient(&at);
        // Posted, so the editor handles the click after this handler is done. With the editor's
        // client origin at (4, 3), a click at (30, 8) arrives as (26, 5).
        m_editor.PostMessage(platform::WM_LBUTTONDOWN, 0,
                             platform::MAKELPARAM(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)));
    }
    return true;
}

bool CORVAPopupableEditCtrl::on_lbutton_up(unsigned, const CPoint &)
{
    return true;
}

bool CORVAPopupableEditCtrl::on_set_focus(CWnd *)
{
    refresh();
    StartEdit();
    // StartEdit does nothing when an editor exists, so focus returning to the control is passed on
    // here.
    if (is_editing())
        m_editor.SetFocus();
    return true;
}

bool CORVAPopupableEditCtrl::on_kill_focus(CWnd *new_focus)
{
    refresh();
    // StartEdit itself moves the focus to the editor; without this test the edit would end as soon
    // as it began.
    if (new_focus == nullptr || new_focus->m_hWnd != m_editor.m_hWnd)
        EndEdit(false);
    return true;
}

bool CORVAPopupableEditCtrl::on_mouse_move(unsigned, const CPoint &point)
{
    if (is_editing())
        return false;
    const int part = m_text_rect.PtInRect(point) ? 1 : m_button_rect.PtInRect(point) ? 2 : 0;
    if (part != m_hover_part)
    {
        m_hover_part = part;
        refresh();
    }
    return true;
}

bool CORVAPopupableEditCtrl::on_setcursor(CWnd *window, unsigned hit_test, unsigned message)
{
    if (hit_test == static_cast<unsigned>(platform::HTCLIENT) && m_text_rect.PtInRect(get_cursor_pos()))
    {
        platform::ui::table().set_cursor(platform::IDC_IBEAM);
        return true;
    }
    return CORVAFlatControl<CORVAControlBase>::on_setcursor(window, hit_test, message);
}

bool CORVAPopupableEditCtrl::OnStateChange(int clear, int set)
{
    // The picture is the back buffer's: a change of the look draws it again.
    const bool changed = CORVAFlatControl_Base<CORVAControlBase>::OnStateChange(clear, set);
    if (changed)
        refresh();
    return changed;
}

bool CORVAPopupableEditCtrl::PreTranslateMessage(MSG *message)
{
    if (combo_field::take_editor_key(message, m_editor.m_hWnd, *this, [this](bool cancel) { EndEdit(cancel); }))
        return true;
    return CORVAFlatControl<CORVAControlBase>::PreTranslateMessage(message);
}

bool CORVAPopupableEditCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_SETTEXT)
    {
        // The default handling stores the text first, because draw_control reads it back from the
        // window.
        const LRESULT answer = Default();
        if (answer != 0)
            refresh();
        if (result != nullptr)
            *result = answer;
        return true;
    }
    if (message == platform::WM_COMMAND && platform::LOWORD(wparam) == kEditorId &&
        platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
    {
        // Leaving the editor applies its text; it does not cancel.
        EndEdit(false);
        refresh();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAFlatControl<CORVAControlBase>::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
