// Menu objects over menu handles.
#include <orva/ui/cmd_target.h>
#include <orva/ui/menu.h>

#include <platform/ui/menus.h>

#include <vector>

#include <memory>
#include <unordered_map>

namespace ORVA
{
// Wraps platform menu handles in CMenu objects whose methods pass the stored handle on to the
// platform call of the same purpose. A handle enters through creation, Attach or the FromHandle
// lookup, and the first two refuse an object that already holds one. FromHandle keeps its objects
// in a map of the calling thread, so their pointers last only until DeleteTempMap runs there.
// UpdateMenuItems walks one menu and has a CCmdUI update each command item against the given
// target.
IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace
{
thread_local std::unordered_map<platform::HMENU, std::unique_ptr<CMenu>> t_temporary_menus;
} // namespace

// Repeated calls with one handle on one thread return the same object, which the map owns, so the
// caller must not delete it.
CMenu *CMenu::FromHandle(platform::HMENU menu)
{
    if (menu == nullptr)
        return nullptr;
    // The lookup inserts an empty slot for a new handle. The object sits behind a unique_ptr, so
    // later insertions that rehash the map leave earlier results in place.
    auto &slot = t_temporary_menus[menu];
    if (!slot)
        slot = std::make_unique<CMenu>(menu);
    return slot.get();
}

void CMenu::DeleteTempMap()
{
    // Pointers that FromHandle or GetSubMenu returned on this thread dangle from here on; other
    // threads' maps are not touched.
    t_temporary_menus.clear();
}

bool CMenu::Attach(platform::HMENU menu) noexcept
{
    // Refusing an occupied object keeps its present handle from being overwritten and lost.
    if (menu == nullptr || m_hMenu != nullptr)
        return false;
    m_hMenu = menu;
    return true;
}

platform::HMENU CMenu::Detach() noexcept
{
    // The menu itself is not destroyed; the caller takes over the handle and the object can be
    // attached again.
    platform::HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

bool CMenu::CreateMenu()
{
    // The test on the left runs first, so an object that holds a menu returns false without
    // creating a second one.
    return m_hMenu == nullptr && (m_hMenu = platform::ui::CreateMenu()) != nullptr;
}

bool CMenu::CreatePopupMenu()
{
    return m_hMenu == nullptr && (m_hMenu = platform::ui::CreatePopupMenu()) != nullptr;
}

bool CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr)
        return false;
    const bool destroyed = platform::ui::DestroyMenu(m_hMenu);
    // The handle is forgotten even when the platform call fails, so a second DestroyMenu returns
    // false.
    m_hMenu = nullptr;
    return destroyed;
}

bool CMenu::AppendMenu(unsigned flags, UINT_PTR id, const wchar_t *text)
{
    return platform::ui::AppendMenuW(m_hMenu, flags, id, text);
}

bool CMenu::InsertMenu(unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text)
{
    return platform::ui::InsertMenuW(m_hMenu, item, flags, id, text);
}

bool CMenu::ModifyMenu(unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text)
{
    return platform::ui::ModifyMenuW(m_hMenu, item, flags, id, text);
}

bool CMenu::DeleteMenu(unsigned item, unsigned flags)
{
    return platform::ui::DeleteMenu(m_hMenu, item, flags);
}
bool CMenu::RemoveMenu(unsigned item, unsigned flags)
{
    return platform::ui::RemoveMenu(m_hMenu, item, flags);
}
int CMenu::GetMenuItemCount() const
{
    return platform::ui::GetMenuItemCount(m_hMenu);
}
unsigned CMenu::GetMenuItemID(int position) const
{
    return platform::ui::GetMenuItemID(m_hMenu, position);
}
CMenu *CMenu::GetSubMenu(int position) const
{
    // A position without a sub-menu yields a null handle, which FromHandle turns into nullptr.
    return FromHandle(platform::ui::GetSubMenu(m_hMenu, position));
}

unsigned CMenu::CheckMenuItem(unsigned item, unsigned flags)
{
    return platform::ui::CheckMenuItem(m_hMenu, item, flags);
}

unsigned CMenu::EnableMenuItem(unsigned item, unsigned flags)
{
    return platform::ui::EnableMenuItem(m_hMenu, item, flags);
}

bool CMenu::CheckMenuRadioItem(unsigned first, unsigned last, unsigned check, unsigned flags)
{
    return platform::ui::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
}

unsigned CMenu::GetMenuState(unsigned item, unsigned flags) const
{
    return platform::ui::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(unsigned item, CStringW &text, unsigned flags) const
{
    // The buffer starts as an empty string, so text becomes empty if the call writes nothing.
    wchar_t buffer[512] = L"";
    const int length = platform::ui::GetMenuStringW(m_hMenu, item, buffer, 512, flags);
    text = buffer;
    return length;
}

bool CMenu::SetDefaultItem(unsigned item, bool by_position)
{
    return platform::ui::SetMenuDefaultItem(m_hMenu, item, by_position);
}

unsigned CMenu::GetDefaultItem() const
{
    return platform::ui::GetMenuDefaultItem(m_hMenu);
}

int CMenu::TrackPopupMenu(unsigned flags, int x, int y, platform::HWND owner) const
{
    return platform::ui::TrackPopupMenu(m_hMenu, flags, x, y, owner);
}

void CMenu::UpdateMenuItems(CCmdTarget *target, bool disable_if_no_handler)
{
    const int count = GetMenuItemCount();
    // A count of zero or below gives no pass. Sub-menus are skipped, not entered, so their items
    // need a call of their own.
    for (int position = 0; position < count; ++position)
    {
        const unsigned id = GetMenuItemID(position);
        // Sub-menus (-1) and separators (0) stand for no command.
        if (id == 0 || id == static_cast<unsigned>(-1))
            continue;
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = static_cast<unsigned>(position);
        state.m_pMenu = this;
        state.DoUpdate(target, disable_if_no_handler);
    }
}
} // namespace ORVA
