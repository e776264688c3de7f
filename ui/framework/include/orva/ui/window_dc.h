// Device contexts of a window: the paint context of a WM_PAINT handler and a context on the
// client area. Both draw into the window's picture (the surface the screen shows and tests read).
#pragma once

#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

namespace ORVA
{
// A context on the client area of a window.
class CClientDC : public platform::ui::CDC
{
public:
    explicit CClientDC(const CWnd *window);
    ~CClientDC() override;
    CClientDC(const CClientDC &) = delete;
    CClientDC &operator=(const CClientDC &) = delete;

protected:
    HWND m_window = nullptr;
};

// The context of one WM_PAINT: it erases the background through WM_ERASEBKGND (which the window
// may answer without erasing) and takes the pending paint, as beginning a paint does.
class CPaintDC : public CClientDC
{
public:
    explicit CPaintDC(CWnd *window);
};
} // namespace ORVA
