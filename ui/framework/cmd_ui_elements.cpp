// How a command-update record passes its state on to the control it stands for.
#include <orva/ui/cmd_target.h>
#include <orva/ui/wnd.h>

namespace ORVA
{
void CCmdUI::apply_enable(bool on)
{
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
    if (m_pOther != nullptr && m_pOther->GetClassName() == platform::ui::BUTTON_CLASS)
        m_pOther->SendMessage(platform::BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::apply_text(const CStringW &text)
{
    if (m_pOther == nullptr)
        return;
    CStringW current;
    m_pOther->GetWindowText(current);
    if (current != text)
        m_pOther->SetWindowText(text.GetString());
}
} // namespace ORVA
