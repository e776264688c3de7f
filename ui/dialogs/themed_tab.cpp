// The themed tab page's control colours: the tab's brush with its origin lined up.
#include <orva/ui/themed_tab.h>
#include <platform/ui/dc.h>

namespace ORVA
{
using platform::ui::CDC;

bool CORVAThemedTabDialog::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const bool control = message == platform::WM_CTLCOLORSTATIC || message == platform::WM_CTLCOLOREDIT;
    const bool self = message == platform::WM_CTLCOLORDLG && m_colorSelf;
    if (control || self)
    {
        const platform::ui::HBRUSH brush = m_tab.GetBrush();
        CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
        if (brush != nullptr && dc != nullptr && m_tab.m_hWnd != nullptr)
        {
            // The pattern is an image of the tab's client area: shifting the origin by where the
            // painted window lies in the tab makes it line up with the tab behind.
            CWnd *painted = control ? CWnd::FromHandle(reinterpret_cast<HWND>(lparam)) : this;
            RECT at{};
            if (painted != nullptr)
                painted->GetWindowRect(&at);
            POINT origin{at.left, at.top};
            m_tab.ScreenToClient(&origin);
            dc->SetBkMode(platform::ui::TRANSPARENT);
            dc->SetBrushOrg(-origin.x, -origin.y);
            if (result != nullptr)
                *result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
    }
    return CORVADialog::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
