// A toolbar inside a pane: its buttons' states are decided by the pane's handlers, and it draws no
// background or frame of its own, so the pane's background shows through its empty parts.
#pragma once

#include <orva/ui/toolbars.h>

namespace ORVA
{
class CORVAPaneToolBar : public CORVAToolBar
{
public:
    CORVAPaneToolBar(CORVAModuleMgr &mgr, uint32_t alignment) : CORVAToolBar(mgr, alignment, false) {}

    // A visible child of the pane at the rectangle.
    bool Create(CWnd *pane, const CRect &rect, unsigned id);
    // The buttons' command-update records go to the owner (the parent when it has none).
    void OnUpdateCmdUI(bool disable_if_no_handler);
    // The parent's background under the toolbar: WM_ERASEBKGND to the parent with the context's
    // window origin at the toolbar's place.
    void OnFillBackground(CDC &dc);

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
};
} // namespace ORVA
