// A dialog button with a drop-down menu whose commands are updated and sent like frame commands:
// a click opens the menu below the button; a chosen entry goes to the parent as WM_COMMAND with
// its id, and no choice lets the click go on as a normal button notification.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/menu.h>

namespace ORVA
{
class CMFCMenuButton : public CButton
{
public:
    // The drop-down menu (not owned).
    platform::HMENU m_hMenu = nullptr;
    // The id chosen from the menu at the last click, 0 for none.
    unsigned m_nMenuResult = 0;
};

class CORVAMenuButton : public CMFCMenuButton
{
public:
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    // Every entry gets a command-update record with the parent as target.
    void OnInitMenuPopup(CMenu *menu, unsigned index, bool system);
};
} // namespace ORVA
