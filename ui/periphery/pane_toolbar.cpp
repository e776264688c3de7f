// The pane toolbar.
#include <orva/ui/pane_toolbar.h>

#include <orva/ui/shell_draw.h>

namespace ORVA
{
// Puts a toolbar into a pane as a plain child window and has the pane paint what lies behind the
// buttons. Create makes the window, hands it to the buttons and lays them out; after that
// WindowProc draws on WM_PAINT and refreshes the button states on the idle message.
bool CORVAPaneToolBar::Create(CWnd *pane, const CRect &rect, unsigned id)
{
    if (pane == nullptr ||
        !CWnd::CreateEx(0, nullptr, L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS, rect,
                        pane, id))
        return false;
    for (int i = 0; i < GetCount(); ++i)
        GetButton(i)->OnChangeParentWnd(this);
    AdjustLayout();
    return true;
}

void CORVAPaneToolBar::OnUpdateCmdUI(bool disable_if_no_handler)
{
    CWnd *target = GetOwner();
    if (target == nullptr)
        target = GetParent();
    if (target != nullptr)
        CORVAToolBar::OnUpdateCmdUI(target, disable_if_no_handler);
}

void CORVAPaneToolBar::OnFillBackground(CDC &dc)
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return;
    CRect mine;
    GetWindowRect(&mine);
    parent->ScreenToClient(&mine);
    const CPoint old = dc.GetWindowOrg();
    // For a toolbar at (10, 30) in the parent, the parent's point (10, 30) now lands on the
    // toolbar's first pixel.
    dc.SetWindowOrg(old.x + mine.left, old.y + mine.top);
    parent->SendMessage(platform::WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    // The buttons are drawn next through the same context and need the old origin.
    dc.SetWindowOrg(old);
}

LRESULT CORVAPaneToolBar::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_PAINT:
        // No fill and no gripper: the parent's background, then the buttons.
        shell_draw::paint_window(*this, [this](CDC &dc) {
            OnFillBackground(dc);
            for (int i = 0; i < GetCount(); ++i)
            {
                CMFCToolBarButton *button = GetButton(i);
                button->OnDraw(&dc, button->Rect(), true, false);
            }
        });
        return 0;
    case platform::WM_IDLEUPDATECMDUI:
        // A hidden toolbar skips the state update.
        if (IsWindowVisible())
            OnUpdateCmdUI(true);
        return 0;
    default:
        return CORVAToolBar::WindowProc(message, wparam, lparam);
    }
}
} // namespace ORVA
