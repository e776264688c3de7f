// The default bodies of the ON_WM_ handlers: each leaves the message to the window's default
// handling, so an override may call its base as it always could.
#include <orva/ui/wnd.h>

namespace ORVA
{
// Each handler here forwards to Default() and uses none of its arguments, so an override that
// passes changed values to its base does not change what Default() is called with. Where the
// message has an answer, the result of Default() is converted to the handler's return type;
// elsewhere it is dropped. The bodies keep no state and do not call one another.
int CWnd::OnCreate(CREATESTRUCTW *)
{
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(unsigned, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnLButtonDown(unsigned, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(unsigned, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(unsigned, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(unsigned, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(unsigned, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(unsigned, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(unsigned, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(unsigned, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(unsigned, CPoint)
{
    Default();
}
void CWnd::OnMouseHover(unsigned, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
// Compared with zero rather than cast, so a non-zero result becomes true whatever its bits are.
bool CWnd::OnMouseWheel(unsigned, short, CPoint)
{
    return Default() != 0;
}
void CWnd::OnKeyDown(unsigned, unsigned, unsigned)
{
    Default();
}
void CWnd::OnKeyUp(unsigned, unsigned, unsigned)
{
    Default();
}
void CWnd::OnSysKeyDown(unsigned, unsigned, unsigned)
{
    Default();
}
void CWnd::OnSysKeyUp(unsigned, unsigned, unsigned)
{
    Default();
}
void CWnd::OnChar(unsigned, unsigned, unsigned)
{
    Default();
}
void CWnd::OnSetFocus(CWnd *)
{
    Default();
}
void CWnd::OnKillFocus(CWnd *)
{
    Default();
}
void CWnd::OnEnable(bool)
{
    Default();
}
void CWnd::OnShowWindow(bool, unsigned)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd *)
{
    Default();
}
void CWnd::OnEnterMenuLoop(bool)
{
    Default();
}
void CWnd::OnExitMenuLoop(bool)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
// In Win32 a true answer to this message lets the session end, so an override that returns false
// objects to it.
bool CWnd::OnQueryEndSession()
{
    return Default() != 0;
}
void CWnd::OnEndSession(bool)
{
    Default();
}
// For a window being deactivated, a false answer holds the change back; an override should
// therefore return the base's result unless it means to do that.
bool CWnd::OnNcActivate(bool)
{
    return Default() != 0;
}
void CWnd::OnActivate(unsigned, CWnd *, bool)
{
    Default();
}
void CWnd::OnHScroll(unsigned, unsigned, CScrollBar *)
{
    Default();
}
void CWnd::OnVScroll(unsigned, unsigned, CScrollBar *)
{
    Default();
}
// True tells Win32 that the cursor has been set and stops further processing of the message.
bool CWnd::OnSetCursor(CWnd *, unsigned, unsigned)
{
    return Default() != 0;
}
void CWnd::OnContextMenu(CWnd *, CPoint)
{
    Default();
}
// The result is a set of DLGC_ bits, so an override adds its own with a bitwise or to the base's
// value.
unsigned CWnd::OnGetDlgCode()
{
    return static_cast<unsigned>(Default());
}
void CWnd::OnGetMinMaxInfo(platform::ui::MINMAXINFO *)
{
    Default();
}
void CWnd::OnSysCommand(unsigned, LPARAM)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu *, unsigned, bool)
{
    Default();
}
void CWnd::OnDropFiles(platform::ui::HDROP)
{
    Default();
}
void CWnd::OnWindowPosChanged(platform::ui::WINDOWPOS *)
{
    Default();
}
void CWnd::OnWindowPosChanging(platform::ui::WINDOWPOS *)
{
    Default();
}
unsigned CWnd::OnPowerBroadcast(unsigned, LPARAM)
{
    return static_cast<unsigned>(Default());
}
// Returned unconverted, since hit-test codes can be negative: HTTRANSPARENT is -1.
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
int CWnd::OnMouseActivate(CWnd *, unsigned, unsigned)
{
    return static_cast<int>(Default());
}
} // namespace ORVA
