// Window objects over the user-interface core's window table. A CWnd is attached to one window
// handle; the table calls the object's WindowProc for every message of the window, which finds
// the handler in the object's message map (commands and notifications through OnCmdMsg) and
// leaves the rest to the window's default handling.
//
// A window object that destroys its window in one of its own handlers is told with
// PostNcDestroy after the last message; classes that own themselves delete themselves there.
#pragma once

#include <orva/ui/cmd_target.h>

#include <platform/ui/dc_types.h>
#include <platform/ui/records.h>
#include <platform/ui/window_table.h>

#include <string>

namespace ORVA
{
using platform::HWND;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using platform::ui::ACCEL;
using platform::ui::CPoint;
using platform::ui::CREATESTRUCTW;
using platform::ui::CRect;
using platform::ui::CSize;
using platform::ui::MSG;
using platform::ui::NMHDR;

class CDataExchange;

// The class of windows made without a class name.
inline constexpr const wchar_t *kORVADefaultWndClass = L"AfxWnd";

class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    explicit CWnd(HWND window) noexcept : m_hWnd(window) {}
    ~CWnd() override;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const noexcept { return m_hWnd; }
    HWND GetSafeHwnd() const noexcept { return m_hWnd; }

    // The object attached to the window; for a window without one, a temporary object that lives
    // until the next idle time. Null for no window.
    static CWnd *FromHandle(HWND window);
    static CWnd *FromHandlePermanent(HWND window);
    // Drops the temporary objects of the calling thread.
    static void DeleteTempMap();

    // Attach binds the object to a window without taking its messages; SubclassWindow also
    // routes the window's messages through the object's WindowProc.
    bool Attach(HWND window);
    HWND Detach();
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(unsigned id, CWnd *parent);
    HWND UnsubclassWindow();

    // Creation. class_name null is the library's plain window class.
    virtual bool Create(const wchar_t *class_name, const wchar_t *window_name, uint32_t style,
                        const RECT &rect, CWnd *parent, unsigned id, void *context = nullptr);
    virtual bool CreateEx(uint32_t ex_style, const wchar_t *class_name, const wchar_t *window_name,
                          uint32_t style, const RECT &rect, CWnd *parent, unsigned id, void *param = nullptr);
    virtual bool DestroyWindow();
    virtual bool PreCreateWindow(CREATESTRUCTW &cs);
    // After the window's last message; the object is detached by then.
    virtual void PostNcDestroy() {}

    // Messages.
    virtual bool PreTranslateMessage(MSG *message);
    virtual LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam);
    virtual LRESULT DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result);
    virtual bool OnCommand(WPARAM wparam, LPARAM lparam);
    virtual bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result);
    // A control's chance to handle what it sent its parent (reflected messages); true when taken.
    virtual bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result);
    // Called by SubclassWindow once the object is attached, before the window's messages come
    // through it.
    virtual void PreSubclassWindow() {}
    // The window's data exchange in the direction of dx (data_exchange.h); nothing by default.
    virtual void DoDataExchange(CDataExchange *dx) { (void)dx; }
    // Runs DoDataExchange; false when a validation failed (its message was shown and the focus
    // went back to the control) or the exchange raised another library exception, which is shown.
    bool UpdateData(bool save_and_validate = true);
    bool ReflectChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result);
    // The default handling of the message now being handled.
    LRESULT Default();
    LRESULT SendMessage(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    bool PostMessage(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    void SendMessageToDescendants(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0, bool deep = true,
                                  bool only_permanent = false) const;
    // Gives each child with an id a command-update record routed through target.
    void UpdateDialogControls(CCmdTarget *target, bool disable_if_no_handler);

    // Attributes.
    uint32_t GetStyle() const;
    uint32_t GetExStyle() const;
    bool ModifyStyle(uint32_t remove, uint32_t add, unsigned flags = 0);
    bool ModifyStyleEx(uint32_t remove, uint32_t add, unsigned flags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    void SetWindowText(const wchar_t *text);
    int GetWindowText(wchar_t *buffer, int count) const;
    void GetWindowText(CStringW &text) const;
    int GetWindowTextLength() const;
    CStringW GetClassName() const;
    void SetFont(platform::HFONT font, bool redraw = true);
    platform::HFONT GetFontHandle() const;

    // Placement.
    void GetWindowRect(RECT *rect) const;
    void GetClientRect(RECT *rect) const;
    void ClientToScreen(POINT *point) const;
    void ClientToScreen(RECT *rect) const;
    void ScreenToClient(POINT *point) const;
    void ScreenToClient(RECT *rect) const;
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void MoveWindow(const RECT &rect, bool repaint = true);
    bool SetWindowPos(const CWnd *insert_after, int x, int y, int cx, int cy, unsigned flags);

    // State and relations.
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    bool IsWindow() const;
    CWnd *GetParent() const;
    CWnd *SetParent(CWnd *parent);
    CWnd *GetOwner() const;
    CWnd *GetTopLevelParent() const;
    CWnd *GetDlgItem(int id) const;
    HWND GetDlgItemHandle(int id) const;
    CWnd *GetWindow(unsigned relation) const;
    CWnd *GetNextDlgTabItem(CWnd *control, bool previous = false) const;
    bool IsChild(const CWnd *window) const;
    CWnd *SetFocus();
    static CWnd *GetFocus();
    CWnd *SetCapture();
    static CWnd *GetCapture();

    // Painting and timers.
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT *rect, bool erase = true);
    void ValidateRect(const RECT *rect);
    void UpdateWindow();
    UINT_PTR SetTimer(UINT_PTR id, unsigned elapse, void *unused = nullptr);
    bool KillTimer(UINT_PTR id);

    // ---- Handlers of the ON_WM_ entries: each does the window's default handling. ----
    int OnCreate(CREATESTRUCTW *cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnPaint();
    void OnClose();
    void OnSize(unsigned type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnLButtonUp(unsigned flags, CPoint point);
    void OnLButtonDblClk(unsigned flags, CPoint point);
    void OnRButtonDown(unsigned flags, CPoint point);
    void OnRButtonUp(unsigned flags, CPoint point);
    void OnRButtonDblClk(unsigned flags, CPoint point);
    void OnMButtonDown(unsigned flags, CPoint point);
    void OnMButtonUp(unsigned flags, CPoint point);
    void OnMouseMove(unsigned flags, CPoint point);
    void OnMouseHover(unsigned flags, CPoint point);
    void OnMouseLeave();
    bool OnMouseWheel(unsigned flags, short delta, CPoint point);
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    void OnSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnSysKeyUp(unsigned key, unsigned repeat, unsigned flags);
    void OnChar(unsigned character, unsigned repeat, unsigned flags);
    void OnSetFocus(CWnd *old_focus);
    void OnKillFocus(CWnd *new_focus);
    void OnEnable(bool enable);
    void OnShowWindow(bool show, unsigned status);
    void OnCancelMode();
    void OnCaptureChanged(CWnd *window);
    void OnEnterMenuLoop(bool is_track_popup);
    void OnExitMenuLoop(bool is_track_popup);
    void OnSysColorChange();
    bool OnQueryEndSession();
    void OnEndSession(bool ending);
    bool OnNcActivate(bool active);
    void OnActivate(unsigned state, CWnd *other, bool minimized);
    void OnHScroll(unsigned code, unsigned position, CScrollBar *bar);
    void OnVScroll(unsigned code, unsigned position, CScrollBar *bar);
    bool OnSetCursor(CWnd *window, unsigned hit_test, unsigned message);
    void OnContextMenu(CWnd *window, CPoint point);
    unsigned OnGetDlgCode();
    void OnGetMinMaxInfo(platform::ui::MINMAXINFO *info);
    void OnSysCommand(unsigned id, LPARAM lparam);
    void OnInitMenuPopup(CMenu *menu, unsigned index, bool system_menu);
    void OnDropFiles(platform::ui::HDROP drop);
    void OnWindowPosChanged(platform::ui::WINDOWPOS *position);
    void OnWindowPosChanging(platform::ui::WINDOWPOS *position);
    unsigned OnPowerBroadcast(unsigned event, LPARAM data);
    LRESULT OnNcHitTest(CPoint point);
    int OnMouseActivate(CWnd *top, unsigned hit_test, unsigned message);

    DECLARE_MESSAGE_MAP()

protected:
    // The procedure the table calls for a window of this object.
    platform::window_procedure make_procedure();
    bool m_subclassed = false;

private:
    void attach_permanent(HWND window);
    void detach_permanent();
    friend struct wnd_procedure_access;
};

// The message now being handled on this thread (empty outside a handler).
const MSG *AfxGetCurrentMessage();

// The library's hooks on a window table: the exception guard of every window procedure call, the
// pre-translation of queued messages along the parent chain and the idle command-update pass.
// Made once per table; creating a window and running an application install them.
void install_framework_hooks(platform::ui::window_table &table);

// The guard's catching, open for tests: runs the call and reports what it throws as a warning
// message box; false when it caught.
bool framework_dispatch_guard(const MSG &message, const std::function<void()> &call);

// ---- ON_WM_ entries ----
#define ORVA_ON_WM(message, sig_field, return_type, params, handler)                                         \
    {platform::message,                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     ::ORVA::AfxSig_##sig_field,                                                                             \
     ORVA_CMD_PFN(sig_field, return_type, params, &ThisClass::handler),                                      \
     nullptr},

#define ON_WM_CREATE() ORVA_ON_WM(WM_CREATE, i_create, int, (platform::ui::CREATESTRUCTW *), OnCreate)
#define ON_WM_DESTROY() ORVA_ON_WM(WM_DESTROY, v_v, void, (), OnDestroy)
#define ON_WM_NCDESTROY() ORVA_ON_WM(WM_NCDESTROY, v_v, void, (), OnNcDestroy)
#define ON_WM_PAINT() ORVA_ON_WM(WM_PAINT, v_v, void, (), OnPaint)
#define ON_WM_CLOSE() ORVA_ON_WM(WM_CLOSE, v_v, void, (), OnClose)
#define ON_WM_SIZE() ORVA_ON_WM(WM_SIZE, v_u_ii, void, (unsigned, int, int), OnSize)
#define ON_WM_MOVE() ORVA_ON_WM(WM_MOVE, v_ii, void, (int, int), OnMove)
#define ON_WM_TIMER() ORVA_ON_WM(WM_TIMER, v_timer, void, (platform::UINT_PTR), OnTimer)
#define ON_WM_LBUTTONDOWN()                                                                                  \
    ORVA_ON_WM(WM_LBUTTONDOWN, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() ORVA_ON_WM(WM_LBUTTONUP, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    ORVA_ON_WM(WM_LBUTTONDBLCLK, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                                  \
    ORVA_ON_WM(WM_RBUTTONDOWN, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() ORVA_ON_WM(WM_RBUTTONUP, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                                \
    ORVA_ON_WM(WM_RBUTTONDBLCLK, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                                  \
    ORVA_ON_WM(WM_MBUTTONDOWN, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() ORVA_ON_WM(WM_MBUTTONUP, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnMButtonUp)
#define ON_WM_MOUSEMOVE() ORVA_ON_WM(WM_MOUSEMOVE, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnMouseMove)
#define ON_WM_MOUSEHOVER() ORVA_ON_WM(WM_MOUSEHOVER, v_u_pt, void, (unsigned, ::ORVA::CPoint), OnMouseHover)
#define ON_WM_MOUSELEAVE() ORVA_ON_WM(WM_MOUSELEAVE, v_v, void, (), OnMouseLeave)
#define ON_WM_MOUSEWHEEL()                                                                                   \
    ORVA_ON_WM(WM_MOUSEWHEEL, b_u_s_pt, bool, (unsigned, short, ::ORVA::CPoint), OnMouseWheel)
#define ON_WM_KEYDOWN() ORVA_ON_WM(WM_KEYDOWN, v_uuu, void, (unsigned, unsigned, unsigned), OnKeyDown)
#define ON_WM_KEYUP() ORVA_ON_WM(WM_KEYUP, v_uuu, void, (unsigned, unsigned, unsigned), OnKeyUp)
#define ON_WM_SYSKEYDOWN()                                                                                   \
    ORVA_ON_WM(WM_SYSKEYDOWN, v_uuu, void, (unsigned, unsigned, unsigned), OnSysKeyDown)
#define ON_WM_SYSKEYUP() ORVA_ON_WM(WM_SYSKEYUP, v_uuu, void, (unsigned, unsigned, unsigned), OnSysKeyUp)
#define ON_WM_CHAR() ORVA_ON_WM(WM_CHAR, v_uuu, void, (unsigned, unsigned, unsigned), OnChar)
#define ON_WM_SETFOCUS() ORVA_ON_WM(WM_SETFOCUS, v_wnd, void, (::ORVA::CWnd *), OnSetFocus)
#define ON_WM_KILLFOCUS() ORVA_ON_WM(WM_KILLFOCUS, v_wnd, void, (::ORVA::CWnd *), OnKillFocus)
#define ON_WM_CAPTURECHANGED() ORVA_ON_WM(WM_CAPTURECHANGED, v_wnd, void, (::ORVA::CWnd *), OnCaptureChanged)
#define ON_WM_ENABLE() ORVA_ON_WM(WM_ENABLE, v_b, void, (bool), OnEnable)
#define ON_WM_SHOWWINDOW() ORVA_ON_WM(WM_SHOWWINDOW, v_b_u, void, (bool, unsigned), OnShowWindow)
#define ON_WM_CANCELMODE() ORVA_ON_WM(WM_CANCELMODE, v_v, void, (), OnCancelMode)
#define ON_WM_ENTERMENULOOP() ORVA_ON_WM(WM_ENTERMENULOOP, v_b, void, (bool), OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() ORVA_ON_WM(WM_EXITMENULOOP, v_b, void, (bool), OnExitMenuLoop)
#define ON_WM_SYSCOLORCHANGE() ORVA_ON_WM(WM_SYSCOLORCHANGE, v_v, void, (), OnSysColorChange)
#define ON_WM_QUERYENDSESSION() ORVA_ON_WM(WM_QUERYENDSESSION, b_v_query, bool, (), OnQueryEndSession)
#define ON_WM_ENDSESSION() ORVA_ON_WM(WM_ENDSESSION, v_b, void, (bool), OnEndSession)
#define ON_WM_NCACTIVATE() ORVA_ON_WM(WM_NCACTIVATE, b_b, bool, (bool), OnNcActivate)
#define ON_WM_ACTIVATE()                                                                                     \
    ORVA_ON_WM(WM_ACTIVATE, v_u_wnd_b, void, (unsigned, ::ORVA::CWnd *, bool), OnActivate)
#define ON_WM_HSCROLL()                                                                                      \
    ORVA_ON_WM(WM_HSCROLL, v_u_u_sb, void, (unsigned, unsigned, ::ORVA::CScrollBar *), OnHScroll)
#define ON_WM_VSCROLL()                                                                                      \
    ORVA_ON_WM(WM_VSCROLL, v_u_u_sb, void, (unsigned, unsigned, ::ORVA::CScrollBar *), OnVScroll)
#define ON_WM_SETCURSOR()                                                                                    \
    ORVA_ON_WM(WM_SETCURSOR, b_wnd_uu, bool, (::ORVA::CWnd *, unsigned, unsigned), OnSetCursor)
#define ON_WM_CONTEXTMENU()                                                                                  \
    ORVA_ON_WM(WM_CONTEXTMENU, v_wnd_pt, void, (::ORVA::CWnd *, ::ORVA::CPoint), OnContextMenu)
#define ON_WM_GETDLGCODE() ORVA_ON_WM(WM_GETDLGCODE, u_v, unsigned, (), OnGetDlgCode)
#define ON_WM_GETMINMAXINFO()                                                                                \
    ORVA_ON_WM(WM_GETMINMAXINFO, v_minmax, void, (platform::ui::MINMAXINFO *), OnGetMinMaxInfo)
#define ON_WM_SYSCOMMAND() ORVA_ON_WM(WM_SYSCOMMAND, v_u_l, void, (unsigned, platform::LPARAM), OnSysCommand)
#define ON_WM_INITMENUPOPUP()                                                                                \
    ORVA_ON_WM(WM_INITMENUPOPUP, v_menu_u_b, void, (::ORVA::CMenu *, unsigned, bool), OnInitMenuPopup)
#define ON_WM_DROPFILES() ORVA_ON_WM(WM_DROPFILES, v_drop, void, (platform::ui::HDROP), OnDropFiles)
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    ORVA_ON_WM(WM_WINDOWPOSCHANGED, v_wpos, void, (platform::ui::WINDOWPOS *), OnWindowPosChanged)
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    ORVA_ON_WM(WM_WINDOWPOSCHANGING, v_wpos, void, (platform::ui::WINDOWPOS *), OnWindowPosChanging)
#define ON_WM_POWERBROADCAST()                                                                               \
    ORVA_ON_WM(WM_POWERBROADCAST, u_u_l, unsigned, (unsigned, platform::LPARAM), OnPowerBroadcast)
#define ON_WM_NCHITTEST() ORVA_ON_WM(WM_NCHITTEST, l_pt, platform::LRESULT, (::ORVA::CPoint), OnNcHitTest)
#define ON_WM_MOUSEACTIVATE()                                                                                \
    ORVA_ON_WM(WM_MOUSEACTIVATE, i_wnd_uu, int, (::ORVA::CWnd *, unsigned, unsigned), OnMouseActivate)
} // namespace ORVA
