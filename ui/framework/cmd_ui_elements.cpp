// How a command-update record passes its state on to the control it stands for.
#include <orva/ui/cmd_target.h>
#include <orva/ui/menu.h>
#include <orva/ui/wnd.h>

namespace ORVA
{
// A menu takes precedence over a control, and its item is addressed by position, not by command
// id. With neither attached, the state is only kept in the record.
void CCmdUI::apply_enable(bool on)
{
    if (m_pMenu != nullptr)
    {
        m_pMenu->EnableMenuItem(m_nIndex,
                                platform::MF_BYPOSITION | (on ? platform::MF_ENABLED : platform::MF_GRAYED));
        return;
    }
    if (m_pOther == nullptr)
        return;
    // A control that loses its enable state gives the focus to the next one first.
    if (!on && CWnd::GetFocus() == m_pOther)
        if (CWnd *parent = m_pOther->GetParent())
            if (CWnd *next = parent->GetNextDlgTabItem(m_pOther))
                next->SetFocus();
    m_pOther->EnableWindow(on);
}

void CCmdUI::apply_check(int check)
{
    if (m_pMenu != nullptr)
    {
        m_pMenu->CheckMenuItem(m_nIndex, platform::MF_BYPOSITION |
                                             (check != 0 ? platform::MF_CHECKED : platform::MF_UNCHECKED));
        return;
    }
    // BM_SETCHECK has a meaning only for buttons, so other controls are left alone. A button gets
    // the value as given, so 2 can still show the undetermined state, while a menu item knows only
    // checked or not.
    if (m_pOther != nullptr && m_pOther->GetClassName() == platform::ui::BUTTON_CLASS)
        m_pOther->SendMessage(platform::BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::apply_text(const CStringW &text)
{
    if (m_pMenu != nullptr)
    {
        // ModifyMenu replaces the item's flags along with its text. Without the old state passed
        // back in, new text would enable a greyed item and remove its check mark.
        const unsigned state = m_pMenu->GetMenuState(m_nIndex, platform::MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex,
                            platform::MF_BYPOSITION | platform::MF_STRING |
                                (state & (platform::MF_GRAYED | platform::MF_CHECKED)),
                            m_nID, text.GetString());
        return;
    }
    if (m_pOther == nullptr)
        return;
    CStringW current;
    m_pOther->GetWindowText(current);
    // Text that has not changed is not set again, which spares the control a needless repaint at
    // each update.
    if (current != text)
        m_pOther->SetWindowText(text.GetString());
}
} // namespace ORVA
