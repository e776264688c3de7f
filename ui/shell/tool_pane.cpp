// Tool panes: the dialogs' states, the pane's deferred layout, and the inner window that draws
// the caption bars, places and scrolls the dialogs and handles the caption buttons.
#include <orva/ui/tool_pane.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>

namespace ORVA
{
namespace
{
using shell_draw::system_color;

CPoint pane_point(LPARAM lparam)
{
    return CPoint(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
}

// The cursor in the window's client coordinates.
CPoint cursor_in(const CWnd &window)
{
    // Without a current window table the point stays at (0, 0).
    POINT p{0, 0};
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        p = table->cursor_pos();
        table->screen_to_client(window.m_hWnd, p);
    }
    return CPoint(p.x, p.y);
}

// A minimized dialog counts as shown, because its caption bar still takes room. One without a
// window does not.
bool is_shown_state(const CORVAToolPaneDialog *dialog)
{
    return dialog->m_hWnd != nullptr && dialog->State() != CORVAToolPaneDialog::closed;
}

CSize window_size(const CWnd &window)
{
    CRect r;
    window.GetWindowRect(&r);
    return CSize(r.Width(), r.Height());
}
} // namespace

// ---- the tool dialog ----

CORVAToolPaneDialog::CORVAToolPaneDialog(unsigned nIDTemplate, const CString &caption)
    : CORVADialog(nIDTemplate, nullptr, false), m_caption(caption)
{
}

CORVAToolPaneDialog::~CORVAToolPaneDialog() = default;

// The dialog's parent is the inner window, and that window's parent is the pane. The lookup by
// handle finds the permanent object, which the cast needs to recognise a CORVAToolPane. The result
// is null while the dialog is not inside a pane, and post_layout then does nothing.
CORVAToolPane *CORVAToolPaneDialog::ToolPane() const
{
    CWnd *impl = GetParent();
    CWnd *pane = impl != nullptr ? impl->GetParent() : nullptr;
    if (pane == nullptr)
        return nullptr;
    CWnd *permanent = CWnd::FromHandlePermanent(pane->m_hWnd);
    return dynamic_cast<CORVAToolPane *>(permanent);
}

void CORVAToolPaneDialog::post_layout(bool fit) const
{
    if (CORVAToolPane *pane = ToolPane())
        pane->PaneDialogLayout(fit);
}

// OnShowDialog runs while m_state still holds the old state; its argument is true when the dialog
// comes from closed and false when it comes from minimized. The layout is only posted, so the
// window appears later, when the pane handles the message.
void CORVAToolPaneDialog::Show(bool fit)
{
    if (m_state == opened)
        return;
    OnShowDialog(m_state == closed);
    m_state = opened;
    post_layout(fit);
}

void CORVAToolPaneDialog::Close()
{
    if (m_state == closed)
        return;
    OnCloseDialog();
    m_state = closed;
    post_layout(false);
}

// After the next layout just the caption bar remains. No hook is called here, unlike in Show and
// Close.
void CORVAToolPaneDialog::Minimize()
{
    if (m_state == minimized)
        return;
    m_state = minimized;
    post_layout(false);
}

// Follows the same rules as Show, Close and Minimize: a change to minimized calls no hook, and
// asking for the current state does nothing, not even a layout.
void CORVAToolPaneDialog::SetState(PaneDialogState state, bool fit)
{
    if (state == m_state)
        return;
    if (state == closed)
        OnCloseDialog();
    else if (state == opened)
        OnShowDialog(m_state == closed);
    m_state = state;
    post_layout(fit);
}

bool CORVAToolPaneDialog::Create(unsigned nIDTemplate, CWnd *parent)
{
    return Create(nIDTemplate, nullptr, parent);
}

bool CORVAToolPaneDialog::Create(unsigned nIDTemplate, const resource_mgr *res, CWnd *parent)
{
    if (!CORVADialog::Create(nIDTemplate, res, parent))
        return false;
    // Read straight after creation, before any later resizing can change it.
    m_initialSize = window_size(*this);
    if (!m_caption.IsEmpty())
        SetWindowText(m_caption.GetString());
    return true;
}

bool CORVAToolPaneDialog::PreTranslateMessage(MSG *message)
{
    if (message != nullptr && message->message == platform::WM_KEYDOWN && message->wParam == platform::VK_TAB)
    {
        // The control that gets the focus is scrolled into view once it has it.
        if (CWnd *impl = GetParent(); impl != nullptr)
            impl->PostMessage(kToolPaneLayoutMessage, 0, 0);
    }
    return CORVADialog::PreTranslateMessage(message);
}

void CORVAToolPaneDialog::OnOK()
{
    // A tool dialog never ends itself: Enter finishes the edit.
    if (IsEnabled())
        EndEdit(static_cast<int>(GetFocusedCtrlId()), false);
}

// Passes the focused control to CancelEdit and leaves out the base class handler, so Escape does
// not end the dialog.
void CORVAToolPaneDialog::OnCancel()
{
    if (IsEnabled())
        CancelEdit(static_cast<int>(GetFocusedCtrlId()));
}

// The true marks an edit that ends because the focus left; OnOK passes false.
void CORVAToolPaneDialog::OnEnKillFocusEdit(int control_id)
{
    EndEdit(control_id, true);
}

// ---- the pane ----

CORVAToolPane::CORVAToolPane(CORVAModule &owner) : CORVADockablePane(owner), m_impl(new CORVAToolPaneImpl)
{
}

// The window goes first, while m_impl still exists, because messages sent during destruction can
// reach handlers that use it. The listed dialogs are not deleted here.
CORVAToolPane::~CORVAToolPane()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete m_impl;
}

// Stores a plain pointer, which must not be null and has to stay valid as long as the pane uses
// it. OnCreatePane makes the windows of the listed dialogs, so add a dialog before the pane's own
// window is created; the layout skips a dialog that has no window.
bool CORVAToolPane::AddDialog(CORVAToolPaneDialog *dialog)
{
    m_impl->dialogs().push_back(dialog);
    return true;
}

void CORVAToolPane::PaneDialogLayout(bool fit)
{
    PostMessage(kToolPaneLayoutMessage, fit ? 1 : 0, 0);
}

// The same message number means something else to the inner window: there it runs
// EnsureFocusVisible, while on the pane it runs OnDelayShow.
void CORVAToolPane::EnsurePaneDialog()
{
    if (m_impl->m_hWnd != nullptr)
        m_impl->PostMessage(kToolPaneLayoutMessage, 0, 0);
}

// Resizing the inner window sends it WM_SIZE, whose handler lays the dialogs out again.
void CORVAToolPane::OnSize(const CSize &size)
{
    if (m_impl->m_hWnd == nullptr)
        return;
    m_impl->MoveWindow(0, 0, size.cx, size.cy, true);
    m_impl->Invalidate(true);
}

// The inner window comes first, since the dialogs are created as its children. A result of -1
// becomes the answer to WM_CREATE and makes the creation of the pane fail.
int CORVAToolPane::OnCreatePane()
{
    if (!m_impl->CreateImpl(this))
        return -1;
    for (CORVAToolPaneDialog *dialog : m_impl->dialogs())
    {
        if (!dialog->CreatePaneDialog(m_impl))
            return -1;
        dialog->ModifyStyle(0, platform::WS_CLIPCHILDREN);
        if (!dialog->AllowClose() && dialog->m_state != CORVAToolPaneDialog::opened)
        {
            // A dialog that cannot be closed is always there.
            dialog->OnShowDialog(dialog->m_state == CORVAToolPaneDialog::closed);
            dialog->m_state = CORVAToolPaneDialog::opened;
            PaneDialogLayout(true);
        }
    }
    m_impl->Layout(m_impl->ScrollPos(), false);
    return 0;
}

// Runs from the posted layout message. The dialogs are laid out in any case; the host frame is
// resized only when fit is set and the pane is floating.
void CORVAToolPane::OnDelayShow(bool fit)
{
    m_impl->Layout(m_impl->ScrollPos(), false);
    if (!fit || !IsFloating())
        return;
    CWnd *frame = host_window();
    if (frame == nullptr || frame == this || frame->m_hWnd == nullptr)
        return;
    // The floating frame keeps its borders and caption around the content.
    CRect outer, inner;
    frame->GetWindowRect(&outer);
    GetClientRect(&inner);
    const CSize content = m_impl->ContentSize();
    // With an outer frame of 216 x 250, a client area of 200 x 200 and content of 260 x 340, the
    // frame becomes 316 x 391: 300 + 16 wide and 340 + 1 + 50 high.
    const int width = std::max<int>(content.cx, 300) + outer.Width() - inner.Width();
    // The extra pixel matches the scroll range in Layout: 0 to content.cy spans content.cy + 1
    // units, and a page that large leaves nothing to scroll.
    const int height = content.cy + 1 + outer.Height() - inner.Height();
    frame->SetWindowPos(nullptr, 0, 0, width, height,
                        platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

LRESULT CORVAToolPane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
        if (CORVADockablePane::WindowProc(message, wparam, lparam) == -1)
            return -1;
        return OnCreatePane();
    case platform::WM_SHOWWINDOW: {
        const LRESULT result = CORVADockablePane::WindowProc(message, wparam, lparam);
        // Posted, so the layout runs after the show has been dealt with. Hiding needs none.
        if (wparam != 0)
            PostMessage(kToolPaneLayoutMessage, 0, 0);
        return result;
    }
    case kToolPaneLayoutMessage:
        OnDelayShow(wparam != 0);
        return 0;
    case platform::WM_ERASEBKGND:
        // The inner window covers the whole client area.
        return 1;
    default:
        return CORVADockablePane::WindowProc(message, wparam, lparam);
    }
}

// ---- the inner window ----

namespace
{
// The caption button of the framework's look: a 9-pixel glyph with margins of 3 (sideways) and
// 4 (up and down), no extra border.
constexpr int kMenuImageSize = 9;
constexpr int kCaptionButtonMargin = 3;
constexpr int kCaptionButtonMarginVert = 4;
constexpr int kCaptionButtonExtraBorder = 0;
} // namespace

CORVAToolPaneImpl::CORVAToolPaneImpl() : CORVADialog(false), m_captionHeight(shell_draw::system_metric(platform::SM_CYCAPTION))
{
}

CORVAToolPaneImpl::~CORVAToolPaneImpl()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Builds the inner window from a template made in memory, with no controls of its own.
// WS_EX_CONTROLPARENT lets Tab travel into the dialogs nested inside it, and WS_CLIPCHILDREN keeps
// the caption painting from drawing over them.
bool CORVAToolPaneImpl::CreateImpl(CWnd *pane)
{
    platform::ui::dialog_template t;
    t.extended = false;
    t.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;
    t.ex_style = platform::WS_EX_CONTROLPARENT;
    t.cx = 1;
    t.cy = 1;
    m_template = platform::ui::write_dialog_template(t);
    if (!CreateIndirect(m_template.data(), m_template.size(), pane))
        return false;
    // The template's size is in dialog units; the window starts at exactly 1 x 1 pixels.
    SetWindowPos(nullptr, 0, 0, 1, 1, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    return true;
}

// An opened dialog adds its caption and its height, a minimized one just the caption, and a closed
// one nothing. With captions of 23, an opened dialog 100 high and a minimized one give 23 + 100 +
// 23 = 146. The width is the largest OriginalSize among the opened dialogs, so it is 0 when none
// is open.
CSize CORVAToolPaneImpl::ContentSize() const
{
    CSize size(0, 0);
    for (const CORVAToolPaneDialog *dialog : m_dialogs)
    {
        if (dialog->m_hWnd == nullptr)
            continue;
        if (dialog->State() == CORVAToolPaneDialog::opened)
        {
            size.cy += m_captionHeight + window_size(*dialog).cy;
            size.cx = std::max<int>(size.cx, dialog->OriginalSize().cx);
        }
        else if (dialog->State() == CORVAToolPaneDialog::minimized)
            size.cy += m_captionHeight;
    }
    return size;
}

// position is the number of pixels scrolled off the top, and callers may pass values out of range.
// With content of 500 in a client height of 200 the largest position is 300, so 350 becomes 300
// and -20 becomes 0. Pass only_changed for pure scrolling; after a change of state or size it has
// to be false, or an unchanged position would skip the whole pass.
void CORVAToolPaneImpl::Layout(int position, bool only_changed)
{
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize content = ContentSize();
    const int largest = content.cy - client.Height();
    position = largest <= 0 ? 0 : std::clamp(position, 0, largest);
    if (only_changed && position == m_scrollPos)
        return;
    // Stacking starts above the client area by the scrolled amount. HitTest, DrawCaptions and
    // EnsureFocusVisible repeat this walk, so a change to the heights or the order has to be made
    // in all of them.
    int y = -position;
    for (CORVAToolPaneDialog *dialog : m_dialogs)
    {
        if (dialog->m_hWnd == nullptr)
            continue;
        switch (dialog->State())
        {
        case CORVAToolPaneDialog::opened: {
            const CSize size = window_size(*dialog);
            dialog->SetWindowPos(nullptr, 0, y + m_captionHeight, size.cx, size.cy,
                                 platform::SWP_SHOWWINDOW | platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
            y += m_captionHeight + size.cy;
            break;
        }
        case CORVAToolPaneDialog::minimized:
            dialog->ShowWindow(platform::SW_HIDE);
            y += m_captionHeight;
            break;
        default:
            dialog->ShowWindow(platform::SW_HIDE);
            break;
        }
    }
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_RANGE | platform::SIF_PAGE | platform::SIF_POS;
    info.nMin = 0;
    info.nMax = content.cy;
    info.nPage = static_cast<unsigned>(std::max<int>(client.Height(), 0));
    info.nPos = position;
    platform::ui::table().set_scroll_info(m_hWnd, platform::SB_VERT, info, true);
    m_scrollPos = position;
    Invalidate(true);
}

// The button is 15 wide and 17 high and touches the right edge of the client area; y is the top of
// the caption. With a caption height of 23 and y = 0 the top is (23 - 17 + 3) / 2 = 4.
CRect CORVAToolPaneImpl::CloseButtonRect(int y) const
{
    CRect client;
    GetClientRect(&client);
    const int width = kMenuImageSize + 2 * kCaptionButtonMargin + kCaptionButtonExtraBorder;
    const int height = kMenuImageSize + 2 * kCaptionButtonMarginVert + kCaptionButtonExtraBorder;
    const int top = y + (m_captionHeight - height + 3) / 2;
    return CRect(client.right - width, top, client.right, top + height);
}

CORVAToolPaneImpl::hit CORVAToolPaneImpl::HitTest(const CPoint &point) const
{
    CRect client;
    GetClientRect(&client);
    int y = -m_scrollPos;
    for (CORVAToolPaneDialog *dialog : m_dialogs)
    {
        if (!is_shown_state(dialog))
            continue;
        if (dialog->AllowClose())
        {
            // Tested before the caption, because the button lies inside it. The active area is 2
            // pixels narrower and 3 pixels shorter than the button drawn; DrawCaptions trims its
            // hover test by the same amounts.
            CRect button = CloseButtonRect(y);
            button.right -= 2;
            button.bottom -= 3;
            if (button.PtInRect(point))
                return {hit_kind::close_button, dialog};
        }
        if (CRect(0, y, client.right, y + m_captionHeight).PtInRect(point))
            return {hit_kind::caption, dialog};
        y += m_captionHeight;
        if (dialog->State() == CORVAToolPaneDialog::opened)
            y += window_size(*dialog).cy;
    }
    return {};
}

// Paints what the dialogs do not cover: the caption bars, the strip to the right of a narrower
// dialog and the space under the last one. It is called while the background is erased.
void CORVAToolPaneImpl::DrawCaptions(platform::ui::CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    CFont *old = dc.SelectObject(&uiConfig().ui_font());
    dc.SetBkMode(platform::ui::TRANSPARENT);
    CORVAVisualManager *look = CORVAVisualManager::GetInstance();
    int y = -m_scrollPos;
    for (CORVAToolPaneDialog *dialog : m_dialogs)
    {
        if (!is_shown_state(dialog))
            continue;
        const bool open = dialog->State() == CORVAToolPaneDialog::opened;
        const CRect bar(0, y, client.right, y + m_captionHeight);
        look->OnDrawPaneCaption(&dc, bar, open);
        CStringW text;
        dialog->GetWindowText(text);
        dc.SetTextColor(system_color(open ? platform::COLOR_CAPTIONTEXT : platform::COLOR_GRAYTEXT));
        CRect text_rect(2, bar.top, bar.right, bar.bottom);
        dc.DrawText(std::wstring_view(text.GetString()), &text_rect,
                    platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        if (dialog->AllowClose())
        {
            const CRect button = CloseButtonRect(y);
            const bool mine = dialog == m_hotDialog;
            CRect inner = button;
            inner.right -= 2;
            inner.bottom -= 3;
            // The cursor is read at paint time, so a held button that the pointer has left is
            // drawn unpressed until the pointer comes back.
            const bool over = mine && inner.PtInRect(cursor_in(*this));
            look->OnDrawCaptionButton(&dc, button, open, over && (m_mouseFlags & kHotBit) != 0,
                                      over && (m_mouseFlags & kPressedBit) != 0);
        }
        y += m_captionHeight;
        if (open)
        {
            const int height = window_size(*dialog).cy;
            const int width = window_size(*dialog).cx;
            // In a client area 300 wide, a dialog of 260 leaves a strip of 40 to fill.
            if (width < client.right)
                dc.FillSolidRect(width, y, client.right - width, height, system_color(platform::COLOR_BTNFACE));
            y += height;
        }
    }
    // y is negative when the content ends above the visible area; the fill then starts at 0.
    if (y < client.bottom)
        dc.FillSolidRect(0, std::max<int>(y, 0), client.right, client.bottom - std::max<int>(y, 0),
                         system_color(platform::COLOR_BTNFACE));
    dc.SelectObject(old);
}

// Turns a scroll code into a position and leaves the clamping to Layout. Codes without a case,
// such as the one that ends a scroll, change nothing.
void CORVAToolPaneImpl::OnVScrollPane(unsigned code)
{
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_ALL;
    platform::ui::table().get_scroll_info(m_hWnd, platform::SB_VERT, info);
    int position = m_scrollPos;
    switch (code)
    {
    case platform::SB_LINEUP:
        position -= kLineStep;
        break;
    case platform::SB_LINEDOWN:
        position += kLineStep;
        break;
    case platform::SB_PAGEUP:
        // Half a page: with a page of 200 the position moves by 100.
        position -= static_cast<int>(info.nPage) * 5 / 10;
        break;
    case platform::SB_PAGEDOWN:
        position += static_cast<int>(info.nPage) * 5 / 10;
        break;
    case platform::SB_THUMBTRACK:
        // nTrackPos is a full 32-bit value, whereas WM_VSCROLL itself carries just 16 bits of the
        // position.
        position = info.nTrackPos;
        break;
    default:
        return;
    }
    if (position != m_scrollPos)
        Layout(position, true);
}

// Tracks one close button through three bits. kPressedBit is set by a press on a button and lasts
// until the release, kHotBit tells whether the last move was over the button, and kCapturedBit
// records that the capture was taken here. m_hotDialog names the dialog whose button is meant.
// Once neither hot nor pressed is left, the capture is released and everything is reset.
void CORVAToolPaneImpl::OnMouseChange(unsigned message, const CPoint &point)
{
    const hit at = HitTest(point);
    const bool on_button = at.kind == hit_kind::close_button;
    bool capture_changed = false;
    switch (message)
    {
    case platform::WM_LBUTTONDOWN:
        m_mouseFlags &= ~kPressedBit;
        if (on_button)
        {
            m_mouseFlags |= kPressedBit;
            m_hotDialog = at.dialog;
        }
        break;
    case platform::WM_MOUSEMOVE:
        m_mouseFlags &= ~kHotBit;
        // While a button is held, only that button can become hot again; sliding onto another
        // dialog's button leaves m_hotDialog as it was.
        if (on_button && ((m_mouseFlags & kPressedBit) == 0 || m_hotDialog == at.dialog))
        {
            m_mouseFlags |= kHotBit;
            m_hotDialog = at.dialog;
        }
        break;
    case platform::WM_LBUTTONUP: {
        const bool was_pressed = (m_mouseFlags & kPressedBit) != 0;
        m_mouseFlags &= ~kPressedBit;
        // The release counts as a click only over the button that was pressed; letting go
        // elsewhere cancels it.
        if (was_pressed && on_button && at.dialog == m_hotDialog && m_hotDialog != nullptr)
            m_hotDialog->Close();
        break;
    }
    default:
        break;
    }
    // The capture is held for a hot button too, not just a pressed one: otherwise a pointer
    // leaving the window would send no further move and the button would stay highlighted.
    if ((m_mouseFlags & (kHotBit | kPressedBit)) != 0)
    {
        if ((m_mouseFlags & kCapturedBit) == 0)
        {
            SetCapture();
            m_mouseFlags |= kCapturedBit;
            capture_changed = true;
        }
    }
    else if ((m_mouseFlags & kCapturedBit) != 0)
    {
        platform::ui::table().release_capture();
        m_mouseFlags = 0;
        m_hotDialog = nullptr;
        capture_changed = true;
    }
    // A move that leaves the capture alone and has no button pressed causes no repaint, so
    // ordinary mouse travel does not redraw the pane.
    if (message != platform::WM_MOUSEMOVE || capture_changed || (m_mouseFlags & kPressedBit) != 0)
        Invalidate(true);
}

// Scrolls just far enough to show the focused control. It first adds up the bands above the dialog
// that is the control's direct parent, then turns the control's rectangle into client coordinates
// of this window. A focus that is not a direct child of a listed dialog is ignored.
void CORVAToolPaneImpl::EnsureFocusVisible()
{
    CWnd *focus = CWnd::GetFocus();
    if (focus == nullptr || focus->m_hWnd == nullptr)
        return;
    CWnd *parent = focus->GetParent();
    if (parent == nullptr)
        return;
    int band = -m_scrollPos;
    CORVAToolPaneDialog *owner = nullptr;
    for (CORVAToolPaneDialog *dialog : m_dialogs)
    {
        // Handles are compared, not object pointers, so the match does not depend on which CWnd
        // object GetParent returned.
        if (dialog->m_hWnd == parent->m_hWnd)
        {
            owner = dialog;
            break;
        }
        if (is_shown_state(dialog))
            band += m_captionHeight + (dialog->State() == CORVAToolPaneDialog::opened ? window_size(*dialog).cy : 0);
    }
    if (owner == nullptr)
        return;
    CRect control;
    focus->GetWindowRect(&control);
    owner->ScreenToClient(&control);
    const int top = band + m_captionHeight + control.top;
    const int bottom = top + control.Height();
    CRect client;
    GetClientRect(&client);
    int position = m_scrollPos;
    // A control above the view, or one taller than it, is aligned at its top; one below is aligned
    // at its bottom. At scroll position 100 in a view 200 high, a control from 190 to 210 gives
    // 100 + 10 = 110.
    if (top < 0 || control.Height() > client.Height())
        position += top;
    else if (bottom > client.bottom)
        position += bottom - client.bottom;
    if (position != m_scrollPos)
        Layout(position, true);
}

// Enter is passed on to the dialogs, which finish their edits. The base class handler is left out,
// so the inner window is not ended; OnCancel does the same for Escape.
void CORVAToolPaneImpl::OnOK()
{
    for (CORVAToolPaneDialog *dialog : m_dialogs)
        dialog->OnOK();
}

void CORVAToolPaneImpl::OnCancel()
{
    for (CORVAToolPaneDialog *dialog : m_dialogs)
        dialog->OnCancel();
}

bool CORVAToolPaneImpl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_ERASEBKGND: {
        platform::ui::CDC *dc = platform::ui::CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
        if (dc != nullptr)
            DrawCaptions(*dc);
        answer = 1;
        break;
    }
    case platform::WM_PAINT: {
        // Beginning the paint erases: the captions are drawn there.
        CPaintDC dc(this);
        break;
    }
    case platform::WM_SIZE:
        Default();
        Layout(m_scrollPos, false);
        break;
    case platform::WM_VSCROLL:
        OnVScrollPane(platform::LOWORD(static_cast<uintptr_t>(wparam)));
        break;
    case platform::WM_MOUSEWHEEL: {
        const short delta = static_cast<short>(platform::HIWORD(static_cast<uintptr_t>(wparam)));
        if (delta == 0)
            return CORVADialog::OnWndMsg(message, wparam, lparam, result);
        // Just the sign of the delta counts: a message scrolls by one kWheelStep whatever its
        // size, upward for a positive delta.
        Layout(m_scrollPos + (delta > 0 ? -kWheelStep : kWheelStep), true);
        answer = 1;
        break;
    }
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_MOUSEMOVE:
        Default();
        OnMouseChange(message, pane_point(lparam));
        break;
    case platform::WM_LBUTTONDBLCLK: {
        Default();
        const hit at = HitTest(pane_point(lparam));
        // A double click on a caption switches between opened and minimized; one on the close
        // button is a different hit and does not. HitTest skips closed dialogs, so the other state
        // here is minimized. m_state is set directly, and the layout that makes the change visible
        // has to be posted separately.
        if (at.kind == hit_kind::caption)
        {
            if (at.dialog->State() == CORVAToolPaneDialog::opened)
                at.dialog->m_state = CORVAToolPaneDialog::minimized;
            else
            {
                at.dialog->OnShowDialog(at.dialog->State() == CORVAToolPaneDialog::closed);
                at.dialog->m_state = CORVAToolPaneDialog::opened;
            }
            at.dialog->post_layout(false);
        }
        break;
    }
    case kToolPaneLayoutMessage:
        EnsureFocusVisible();
        break;
    default:
        return CORVADialog::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
