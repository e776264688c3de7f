// Menu objects over menu handles.
#include <orva/ui/menu.h>

#include <memory>
#include <unordered_map>

namespace ORVA
{
IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace
{
thread_local std::unordered_map<platform::HMENU, std::unique_ptr<CMenu>> t_temporary_menus;
} // namespace

CMenu *CMenu::FromHandle(platform::HMENU menu)
{
    if (menu == nullptr)
        return nullptr;
    auto &slot = t_temporary_menus[menu];
    if (!slot)
        slot = std::make_unique<CMenu>(menu);
    return slot.get();
}

void CMenu::DeleteTempMap() { t_temporary_menus.clear(); }

bool CMenu::Attach(platform::HMENU menu) noexcept
{
    if (menu == nullptr || m_hMenu != nullptr)
        return false;
    m_hMenu = menu;
    return true;
}

platform::HMENU CMenu::Detach() noexcept
{
    platform::HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}
} // namespace ORVA
