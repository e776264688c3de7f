// A host window of the in-process screen tests that paints the face colour, as a toolbar or a
// dialog would under its controls; `painted` once it has. A test that answers its controls'
// notifications overrides `on_notify`.
#pragma once

#include <orva/ui/sys_conf.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

namespace ORVA::test_support
{
class face_host : public CWnd
{
public:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        if (message == platform::WM_NOTIFY && on_notify(reinterpret_cast<NMHDR *>(lparam), result))
            return true;
        if (message != platform::WM_PAINT)
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        platform::ui::CDC dc;
        if (dc.CreateWindowDC(m_hWnd))
        {
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(&client, ORVAGetSysConf().face);
            platform::ui::GdiFlush();
        }
        ValidateRect(nullptr);
        painted = true;
        if (result != nullptr)
            *result = 0;
        return true;
    }
    // True when the notification is answered (with *result set).
    virtual bool on_notify(NMHDR *, LRESULT *) { return false; }
    bool painted = false;
};
} // namespace ORVA::test_support
