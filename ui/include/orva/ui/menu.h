// Menus as objects over menu handles.
#pragma once

#include <orva/ui/afx_object.h>

#include <platform/win32_codes.h>

namespace ORVA
{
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
};
} // namespace ORVA
