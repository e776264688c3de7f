// The dialog button with a drop-down menu.
#include <orva/ui/menu_button.h>

#include <platform/ui/menus.h>

namespace ORVA
{
// Turns a click on the button into a command for the parent window and refreshes menu items as a
// popup opens. A BN_CLICKED notification opens m_hMenu under the button, and the chosen id goes to
// the parent as WM_COMMAND. While a popup opens, WindowProc hands WM_INITMENUPOPUP to
// OnInitMenuPopup, which asks the parent for the state of the items.
bool CORVAMenuButton::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_COMMAND && platform::HIWORD(wparam) == platform::BN_CLICKED && m_hMenu != nullptr)
    {
        CRect rect;
        GetWindowRect(&rect);
        // TPM_RETURNCMD makes the call return the chosen id; 0 means nothing was chosen, and the
        // click then goes on to the base class.
        m_nMenuResult = static_cast<unsigned>(
            platform::ui::TrackPopupMenu(m_hMenu, platform::TPM_RETURNCMD, rect.left, rect.bottom, m_hWnd));
        if (m_nMenuResult != 0)
        {
            if (CWnd *parent = GetParent())
                parent->SendMessage(platform::WM_COMMAND, m_nMenuResult, 0);
            return true;
        }
    }
    return CMFCMenuButton::OnChildNotify(message, wparam, lparam, result);
}

void CORVAMenuButton::OnInitMenuPopup(CMenu *menu, unsigned /*index*/, bool system)
{
    CWnd *target = GetParent();
    if (menu == nullptr || system || target == nullptr)
        return;
    const int count = menu->GetMenuItemCount();
    for (int position = 0; position < count; ++position)
    {
        CCmdUI state;
        state.m_nIndex = static_cast<unsigned>(position);
        state.m_pMenu = menu;
        state.m_nID = menu->GetMenuItemID(position);
        if (state.m_nID == 0)
            continue; // a separator
        if (state.m_nID == static_cast<unsigned>(-1))
        {
            // A sub-menu stands for the command of its first item, and is not disabled for want of
            // a handler.
            CMenu *sub = menu->GetSubMenu(position);
            const unsigned first = sub != nullptr ? sub->GetMenuItemID(0) : 0;
            if (first == 0 || first == static_cast<unsigned>(-1))
                continue;
            state.m_nID = first;
            state.m_pSubMenu = sub;
            state.DoUpdate(target, false);
            continue;
        }
        // DoUpdate may disable an item that has no handler, but not one whose id is 0xF000 or
        // above.
        state.DoUpdate(target, state.m_nID < 0xF000);
    }
}

LRESULT CORVAMenuButton::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == platform::WM_INITMENUPOPUP)
    {
        // The low word of lparam is the popup's position in its parent, the high word tells a
        // system menu.
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<platform::HMENU>(wparam)),
                        static_cast<unsigned>(platform::LOWORD(static_cast<uintptr_t>(lparam))),
                        platform::HIWORD(static_cast<uintptr_t>(lparam)) != 0);
        return 0;
    }
    return CMFCMenuButton::WindowProc(message, wparam, lparam);
}
} // namespace ORVA
