// Menus as objects over menu handles.
#pragma once

#include <orva/string_type.h>
#include <orva/ui/afx_object.h>

#include <platform/win32_codes.h>

#include <unordered_map>

namespace ORVA
{
class CCmdTarget;
class CORVAMenuImpl;

// The process-wide map from menu handles to their one implementation (orva/ui/menu_loader.h; a
// start-up object of the library; used on the user-interface thread only).
std::unordered_map<platform::HMENU, CORVAMenuImpl *> &menu_handle_map() noexcept;

class CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    explicit CMenu(platform::HMENU menu) noexcept : m_hMenu(menu) {}
    ~CMenu() override = default;
    CMenu(const CMenu &) = delete;
    CMenu &operator=(const CMenu &) = delete;

    platform::HMENU m_hMenu = nullptr;
    operator platform::HMENU() const noexcept { return m_hMenu; }
    platform::HMENU GetSafeHmenu() const noexcept { return m_hMenu; }

    // A temporary object for the handle of the calling thread, freed at the next idle time;
    // null for no handle.
    static CMenu *FromHandle(platform::HMENU menu);
    static void DeleteTempMap();
    bool Attach(platform::HMENU menu) noexcept;
    platform::HMENU Detach() noexcept;

    // Making and ending the menu this object owns.
    bool CreateMenu();
    bool CreatePopupMenu();
    bool DestroyMenu();

    // Items by command (MF_BYCOMMAND) or position (MF_BYPOSITION).
    bool AppendMenu(unsigned flags, platform::UINT_PTR id = 0, const wchar_t *text = nullptr);
    bool InsertMenu(unsigned item, unsigned flags, platform::UINT_PTR id = 0, const wchar_t *text = nullptr);
    bool ModifyMenu(unsigned item, unsigned flags, platform::UINT_PTR id = 0, const wchar_t *text = nullptr);
    bool DeleteMenu(unsigned item, unsigned flags);
    bool RemoveMenu(unsigned item, unsigned flags);
    int GetMenuItemCount() const;
    unsigned GetMenuItemID(int position) const;
    CMenu *GetSubMenu(int position) const;
    unsigned CheckMenuItem(unsigned item, unsigned flags);
    unsigned EnableMenuItem(unsigned item, unsigned flags);
    bool CheckMenuRadioItem(unsigned first, unsigned last, unsigned check, unsigned flags);
    unsigned GetMenuState(unsigned item, unsigned flags) const;
    int GetMenuString(unsigned item, CStringW &text, unsigned flags) const;
    bool SetDefaultItem(unsigned item, bool by_position = false);
    unsigned GetDefaultItem() const;

    // The popup for owner at the screen point: the chosen id with TPM_RETURNCMD, otherwise the
    // choice is posted to the owner as WM_COMMAND.
    int TrackPopupMenu(unsigned flags, int x, int y, platform::HWND owner) const;

    // Gives each item of the menu a command-update record routed through target: what the
    // update handlers say is set on the items.
    void UpdateMenuItems(CCmdTarget *target, bool disable_if_no_handler);
};
} // namespace ORVA
