// The custom-drawn control base: creation and sizing of the back buffer, painting by copying
// it, routing of input to the virtual handlers; the sub-button state, the tooltip records and
// the window contexts.
#include <orva/ui/control_base.h>

#include <orva/ui/app_hooks.h>
#include <orva/ui/control_helpers.h>
#include <orva/ui/controls.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
// The thumb's position of a scroll message. The message's word holds 16 bits: when it comes from
// the window's own bar at the word's limit while the bar tracks a position beyond it, the bar's
// whole position is meant (a large grid scrolls by pixels, past 65,535).
unsigned thumb_position(HWND window, int bar, WPARAM wparam, LPARAM lparam)
{
    // Gives the handler a 32-bit position where the message carries 16. With the bar tracking
    // 70,000 and a word of 65,535 the result is 70,000; with a word of 4,464 the word itself is
    // returned.
    const unsigned code = platform::LOWORD(wparam), word = platform::HIWORD(wparam);
    window_table *table = control_helpers::table();
    // A non-zero lparam means that a separate scroll bar control sent the message, so the window's
    // own bar says nothing about it. Codes other than the two thumb codes keep their word as well.
    if (lparam != 0 || table == nullptr || (code != platform::SB_THUMBTRACK && code != platform::SB_THUMBPOSITION))
        return word;
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_TRACKPOS;
    // All three conditions for preferring the bar are needed: the query succeeds, the tracked
    // position does not fit 16 bits, and the word sits at its limit. A position of up to 65,535 is
    // taken from the message.
    if (!table->get_scroll_info(window, bar, info) || info.nTrackPos <= 0xFFFF || word != 0xFFFFu)
        return word;
    return static_cast<unsigned>(info.nTrackPos);
}
} // namespace

platform::HCURSOR arrow_cursor() noexcept
{
    // The standard cursor's number itself is carried in the handle type; nothing is loaded here,
    // so there is nothing to release.
    return reinterpret_cast<platform::HCURSOR>(static_cast<uintptr_t>(platform::IDC_ARROW));
}

// ---- window contexts ----

CClientDC::CClientDC(const CWnd *window) : m_window(window != nullptr ? window->m_hWnd : nullptr)
{
    if (m_window != nullptr)
        CreateWindowDC(m_window);
}

CClientDC::~CClientDC()
{
    DeleteDC();
}

CPaintDC::CPaintDC(CWnd *window) : CClientDC(window)
{
    // The base constructor has already opened the context when this runs. Without a table or a
    // window the object stays an unvalidated context, and no erase message goes out.
    window_table *table = control_helpers::table();
    if (table == nullptr || m_window == nullptr)
        return;
    // Validating clears the pending update region; otherwise the platform would keep producing
    // WM_PAINT. It comes before the drawing, so an area invalidated while drawing gets a paint of
    // its own.
    table->validate(m_window);
    // The erase request is sent synchronously, so the background step is over before the
    // constructor returns. CORVAControlBase answers it with 1 and draws nothing, because its copy
    // covers the client area.
    if (GetSafeHdc() != nullptr)
        table->send(m_window, platform::WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetSafeHdc()), 0);
}

// ---- the control base ----

CORVAControlBase::CORVAControlBase(CORVAMemDC *shared_dc) : m_memdc(shared_dc != nullptr ? shared_dc : &m_own_dc)
{
}

// The derived part of the object is already gone here, so messages raised by the destruction reach
// this class's handlers and not a derived override.
CORVAControlBase::~CORVAControlBase()
{
    // The window goes while the object still knows its class.
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CORVAControlBase::create(uint32_t style, const CRect &rect, CWnd *parent, unsigned id)
{
    // The size the creation reports after WM_CREATE is the one the creation step measured,
    // before raising an empty side to 1: the step's size stands.
    m_creating = true;
    // WM_CREATE arrives inside this call and runs creation_step, and the WM_SIZE that follows is
    // ignored while m_creating is set. The flag is cleared on failure too, so later size messages
    // count again.
    const bool made = CreateEx(0, class_name(), L"", style, rect, parent, id);
    m_creating = false;
    return made;
}

bool CORVAControlBase::register_class()
{
    // CS_DBLCLKS is what makes the platform send double-click messages; without it the two dblclk
    // handlers would not be reached. The redraw styles invalidate the whole window when its width
    // or height changes.
    ORVARegisterWndClass(class_name(), nullptr, arrow_cursor(),
                         platform::CS_VREDRAW | platform::CS_HREDRAW | platform::CS_DBLCLKS |
                             platform::CS_GLOBALCLASS);
    return true;
}

// Marks the back buffer stale and leaves the drawing to the next WM_PAINT, so several calls before
// one paint cost a single draw_control. While redraw is off the call is dropped entirely, without
// even setting m_dirty; SetRedraw(true) makes up for that by drawing regardless of the flag.
void CORVAControlBase::refresh(bool update_now)
{
    if (!m_redraw)
        return;
    m_dirty = true;
    if (m_hWnd == nullptr)
        return;
    // The erase argument is false because the paint copies the whole buffer over the old picture;
    // erasing first would only flicker.
    InvalidateRect(nullptr, false);
    if (update_now)
        UpdateWindow();
}

// Switching redraw on draws into the buffer at once, even without a window. Switching it off only
// flushes a paint that is still pending, and that paint still redraws the buffer if it was marked
// dirty earlier.
void CORVAControlBase::SetRedraw(bool on)
{
    m_redraw = on;
    if (on)
    {
        // Drawn here once: the paint that follows only copies it.
        draw_control(*m_memdc);
        m_dirty = false;
        if (m_hWnd != nullptr)
            InvalidateRect(nullptr, false);
    }
    if (m_hWnd != nullptr)
        UpdateWindow();
}

CSize CORVAControlBase::get_border_size() const
{
    window_table *table = control_helpers::table();
    if (table == nullptr || m_hWnd == nullptr)
        return CSize(0, 0);
    // The client edge is tested first, so a window with both styles reports the edge's metrics and
    // not the sum of the two.
    if ((GetExStyle() & platform::WS_EX_CLIENTEDGE) != 0)
        return CSize(table->sys_metric(platform::SM_CXEDGE), table->sys_metric(platform::SM_CYEDGE));
    if ((GetStyle() & platform::WS_BORDER) != 0)
        return CSize(table->sys_metric(platform::SM_CXBORDER), table->sys_metric(platform::SM_CYBORDER));
    return CSize(0, 0);
}

CPoint CORVAControlBase::get_cursor_pos() const
{
    window_table *table = control_helpers::table();
    if (table == nullptr)
        return CPoint(0, 0);
    POINT p = table->cursor_pos();
    // Without a window there is nothing to convert against, and the caller gets screen
    // coordinates.
    if (m_hWnd != nullptr)
        table->screen_to_client(m_hWnd, p);
    return CPoint(p.x, p.y);
}

void CORVAControlBase::start_timer(UINT_PTR id, unsigned milliseconds)
{
    SetTimer(id, milliseconds);
}

void CORVAControlBase::stop_timer(UINT_PTR id)
{
    KillTimer(id);
}

// Fills in the three header fields and sends the record to the parent, returning the parent's
// answer, or 0 when there is no parent or record. The send is synchronous, so the record may live
// on the caller's stack, and a parent can write results into it. NMHDR may be the head of a larger
// record.
LRESULT CORVAControlBase::notify_parent(int code, NMHDR *record) const
{
    CWnd *parent = GetParent();
    if (parent == nullptr || record == nullptr)
        return 0;
    record->hwndFrom = m_hWnd;
    record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    // Notification codes are often negative; the cast keeps the bits, so -2 travels as 0xFFFFFFFE.
    record->code = static_cast<unsigned>(code);
    return parent->SendMessage(platform::WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

// The defaults handle nothing. What a true result means depends on the caller: for keys and the
// timer it stops the message in PreTranslateMessage, for the wheel it becomes the message's
// answer, and for buttons, moves and scrolling OnWndMsg ignores it.
bool CORVAControlBase::on_keydown(WPARAM, LPARAM) { return false; }
bool CORVAControlBase::on_keyup(WPARAM, LPARAM) { return false; }
bool CORVAControlBase::on_lbutton_down(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_lbutton_up(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_lbutton_dblclk(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_rbutton_down(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_rbutton_up(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_rbutton_dblclk(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_hscroll(unsigned, unsigned) { return false; }
bool CORVAControlBase::on_vscroll(unsigned, unsigned) { return false; }
bool CORVAControlBase::on_mouse_wheel(unsigned, short, CPoint) { return false; }
bool CORVAControlBase::on_mouse_move(unsigned, const CPoint &) { return false; }
bool CORVAControlBase::on_timer(UINT_PTR) { return false; }
void CORVAControlBase::on_setfont(platform::HFONT) {}

// A focus change makes the buffer stale, since a control may draw itself differently with the
// focus. An override that does not call this must refresh by itself if its picture depends on the
// focus.
bool CORVAControlBase::on_set_focus(CWnd *)
{
    refresh();
    return true;
}

bool CORVAControlBase::on_kill_focus(CWnd *)
{
    refresh();
    return true;
}

bool CORVAControlBase::on_setcursor(CWnd *, unsigned, unsigned)
{
    // Default passes on the message now being handled, so this is meant to be called only from
    // within WM_SETCURSOR. Its non-zero answer says that the cursor has been set.
    return Default() != 0;
}

// Prepares a control whose window has just become available: measure, create the buffer, let the
// derived class initialise, then paint. The buffer must exist before init_control, which may draw
// or measure with it.
void CORVAControlBase::creation_step()
{
    CRect client;
    GetClientRect(&client);
    // Each side is raised to at least 1 so that the buffer is never created empty: a client area
    // of 0 by 20 gives 1 by 20.
    m_client_size = CSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    m_memdc->create(m_hWnd, m_client_size);
    init_control();
    if (m_redraw)
    {
        m_dirty = true;
        InvalidateRect(nullptr, false);
    }
    UpdateWindow();
}

void CORVAControlBase::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // A window taken over by subclassing was created before this object was attached, so its
    // WM_CREATE has passed and the creation step has to run from here.
    creation_step();
}

// Keys and timers are routed here, before dispatch, and OnWndMsg has no case for them. A message
// sent straight to the window procedure therefore does not reach on_keydown, on_keyup or on_timer.
// Returning true drops the message, so a handled key is not translated into a character either.
bool CORVAControlBase::PreTranslateMessage(MSG *message)
{
    // The null test matters because thread messages carry a null window, which would otherwise
    // match a control that has no window yet. Messages for child windows are left to the base
    // class.
    if (message != nullptr && message->hwnd == m_hWnd && m_hWnd != nullptr)
    {
        bool handled = false;
        if (message->message == platform::WM_KEYDOWN)
            handled = on_keydown(message->wParam, message->lParam);
        else if (message->message == platform::WM_KEYUP)
            handled = on_keyup(message->wParam, message->lParam);
        else if (message->message == platform::WM_TIMER)
            handled = on_timer(static_cast<UINT_PTR>(message->wParam));
        if (handled)
            return true;
    }
    return CWnd::PreTranslateMessage(message);
}

// Returning true ends the handling with the answer in result; returning false lets the caller go
// on to default processing. Cases that need the default processing first call Default themselves
// and then still return true.
bool CORVAControlBase::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // A derived class's own message map comes first.
    if (CWnd::OnWndMsg(message, wparam, lparam, result))
        return true;
    LRESULT answer = 0;
    const auto flags = static_cast<unsigned>(wparam);
    switch (message)
    {
    case platform::WM_CREATE:
        // An answer of -1 to WM_CREATE makes the window creation fail, so it is passed on and no
        // buffer is created for a window that is about to go.
        if (Default() == -1)
            answer = -1;
        else
            creation_step();
        break;
    case platform::WM_PAINT: {
        CPaintDC dc(this);
        // The control is drawn only when something changed. Uncovering the window or moving
        // another one across it costs just the copy.
        if (m_dirty)
        {
            draw_control(*m_memdc);
            m_dirty = false;
        }
        m_memdc->set_last_draw_wnd(m_hWnd);
        dc.BitBlt(0, 0, m_client_size.cx, m_client_size.cy, m_memdc, 0, 0, platform::ui::SRCCOPY);
        break;
    }
    case platform::WM_SIZE:
        Default();
        // During create the size measured by creation_step stands, and the buffer already has it.
        if (m_creating)
            break;
        // The width is in the low word and the height in the high word: 0x00C80140 gives 320 by
        // 200.
        m_client_size = CSize(static_cast<int16_t>(platform::LOWORD(static_cast<uintptr_t>(lparam))),
                              static_cast<int16_t>(platform::HIWORD(static_cast<uintptr_t>(lparam))));
        if (IsWindow())
        {
            m_memdc->create(m_hWnd, m_client_size);
            if (m_redraw)
            {
                // The recreated buffer does not hold the picture for the new size, so it has to be
                // drawn again before the next copy.
                m_dirty = true;
                InvalidateRect(nullptr, false);
            }
            UpdateWindow();
        }
        break;
    case platform::WM_ERASEBKGND:
        // The non-zero answer tells the platform that the background is done, which prevents a
        // fill between two copies of the buffer.
        answer = 1;
        break;
    case platform::WM_LBUTTONDOWN:
        // The handler's result is dropped here and below: button and move messages count as
        // handled with answer 0, whatever the handler returns.
        on_lbutton_down(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_LBUTTONUP:
        on_lbutton_up(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_LBUTTONDBLCLK:
        on_lbutton_dblclk(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_RBUTTONDOWN:
        on_rbutton_down(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_RBUTTONUP:
        on_rbutton_up(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_RBUTTONDBLCLK:
        on_rbutton_dblclk(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_MOUSEMOVE:
        on_mouse_move(flags, control_helpers::message_point(lparam));
        break;
    case platform::WM_HSCROLL:
        on_hscroll(platform::LOWORD(wparam), thumb_position(m_hWnd, platform::SB_HORZ, wparam, lparam));
        break;
    case platform::WM_VSCROLL:
        on_vscroll(platform::LOWORD(wparam), thumb_position(m_hWnd, platform::SB_VERT, wparam, lparam));
        break;
    case platform::WM_MOUSEWHEEL:
        // The rotation is the signed high word, so 0xFF88 arrives as -120. The platform reports
        // the wheel's point in screen coordinates, unlike those of the button messages.
        answer = on_mouse_wheel(platform::LOWORD(wparam), static_cast<short>(platform::HIWORD(wparam)),
                                control_helpers::message_point(lparam))
                     ? 1
                     : 0;
        break;
    case platform::WM_SETFOCUS:
        // For WM_SETFOCUS wparam names the window that loses the focus, for WM_KILLFOCUS the one
        // that receives it; either may be null.
        on_set_focus(FromHandle(reinterpret_cast<HWND>(wparam)));
        // Paints what the handler has just invalidated at once, so that the focus change shows
        // without waiting for the queue.
        UpdateWindow();
        break;
    case platform::WM_KILLFOCUS:
        on_kill_focus(FromHandle(reinterpret_cast<HWND>(wparam)));
        UpdateWindow();
        break;
    case platform::WM_SETCURSOR:
        answer = on_setcursor(FromHandle(reinterpret_cast<HWND>(wparam)),
                              platform::LOWORD(static_cast<uintptr_t>(lparam)),
                              platform::HIWORD(static_cast<uintptr_t>(lparam)))
                     ? 1
                     : 0;
        break;
    case platform::WM_ENABLE:
        // The default processing goes first, and then the buffer is marked stale so that the
        // control can be drawn in its new enabled or disabled look.
        Default();
        if (m_redraw)
        {
            m_dirty = true;
            InvalidateRect(nullptr, false);
        }
        break;
    case platform::WM_SETFONT:
        on_setfont(reinterpret_cast<platform::HFONT>(wparam));
        // The handler has only been told of the font; returning false lets the default processing
        // see the message as well.
        return false;
    case platform::WM_ENTERMENULOOP:
        // Rendering is paused before the default processing of the menu loop's start and resumed
        // after that of its end, so the pause encloses both.
        set_main_view_live_rendering(false);
        answer = Default();
        break;
    case platform::WM_EXITMENULOOP:
        answer = Default();
        set_main_view_live_rendering(true);
        break;
    default:
        return false;
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

void CORVAControlBase::set_main_view_live_rendering(bool on)
{
    // The 3-D view stops drawing on its timer while a menu opened over a control is up; the
    // shell's main frame holds the view.
    if (installed_app_hooks().main_view_live_rendering != nullptr)
        installed_app_hooks().main_view_live_rendering(on);
}

// ---- sub-button state ----

bool CORVAButtonState::UpdateMouseCapture(HWND window)
{
    // The low 12 bits of m_state say whether a button is active and kCaptureBit whether the
    // capture was taken. Capture is taken on the change from none to some and released on the
    // change back. The result is true only on such a change, so a repeated call with the same
    // state returns false.
    window_table *table = control_helpers::table();
    const bool any = (m_state & 0xFFF) != 0;
    const bool held = (m_state & kCaptureBit) != 0;
    if (any && !held)
    {
        if (table != nullptr)
            table->set_capture(window);
        m_state |= kCaptureBit;
        return true;
    }
    if (!any && held)
    {
        if (table != nullptr)
            table->release_capture();
        // Clearing the whole word removes kCaptureBit as well; if it stayed set, the next press
        // would not take the capture.
        m_state = 0;
        m_param = 0;
        return true;
    }
    return false;
}

// ---- tooltip records ----

namespace
{
CString tooltip_last_line(const CString &text)
{
    // Keeps what follows the last line break: "a\nb" gives "b", and text that ends in a break
    // gives an empty string.
    const int at = text.ReverseFind(L'\n');
    return at < 0 ? text : text.Mid(at + 1);
}
} // namespace

CORVAToolTipCtrl::tooltip_info::tooltip_info(const tooltip_info &other)
    : key(other.key), title(other.title), fields(other.fields), tool_rect(other.tool_rect),
      hold_rect(other.hold_rect)
{
}

// Only the field list is moved; key and title are copied, so the source keeps them.
CORVAToolTipCtrl::tooltip_info::tooltip_info(tooltip_info &&other) noexcept
    : key(other.key), title(other.title), fields(std::move(other.fields)), tool_rect(other.tool_rect),
      hold_rect(other.hold_rect)
{
}

CORVAToolTipCtrl::tooltip_info &CORVAToolTipCtrl::tooltip_info::operator=(const tooltip_info &other)
{
    key = other.key;
    title = other.title;
    if (this != &other)
        fields = other.fields;
    tool_rect = other.tool_rect;
    hold_rect = other.hold_rect;
    return *this;
}

CORVAToolTipCtrl::tooltip_info &CORVAToolTipCtrl::tooltip_info::operator=(tooltip_info &&other) noexcept
{
    key = other.key;
    title = other.title;
    // The guard is needed because clear would empty the record's own list on self-assignment. For
    // two distinct records the swap hands over the list and leaves the source with an empty one.
    if (this != &other)
    {
        fields.clear();
        fields.swap(other.fields);
    }
    tool_rect = other.tool_rect;
    hold_rect = other.hold_rect;
    return *this;
}

void CORVAToolTipCtrl::tooltip_info::append_field(const CString &name, const CString &value, const CString &unit)
{
    // Each part is cut to its last line, so a field takes up one line in the tooltip.
    fields.push_back(tooltip_info_field{tooltip_last_line(name), tooltip_last_line(value), tooltip_last_line(unit)});
}

// Key and tool rectangle must match in every case. Equal non-empty titles then decide at once,
// without looking at the fields; otherwise the fields must be non-empty and match in order. Two
// records with neither title nor fields therefore compare unequal, and hold_rect plays no part.
bool CORVAToolTipCtrl::tooltip_info::operator==(const tooltip_info &other) const
{
    if (key != other.key || !(CRect(tool_rect) == other.tool_rect))
        return false;
    if (!title.IsEmpty() && !other.title.IsEmpty() && title == other.title)
        return true;
    if (fields.empty() || fields.size() != other.fields.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name != other.fields[i].name || fields[i].value != other.fields[i].value ||
            fields[i].unit != other.fields[i].unit)
            return false;
    return true;
}

// The popup base of windows; that of dialogs is made with the property panel.
template class CORVASyncActiveWnd<CWnd>;

// ---- helpers ----

bool TrackMouseEvent(platform::ui::TRACKMOUSEEVENT *request)
{
    window_table *table = control_helpers::table();
    // False also stands for a missing table or request, so a caller waiting for a leave message
    // has to check the result.
    return table != nullptr && request != nullptr && table->track_mouse_event(*request);
}

CWnd *GetNextDlgGroupItem(const CWnd *dialog, const CWnd *control, bool previous)
{
    window_table *table = control_helpers::table();
    if (table == nullptr || dialog == nullptr || control == nullptr)
        return nullptr;
    return CWnd::FromHandle(platform::ui::next_dialog_group_item(*table, dialog->m_hWnd, control->m_hWnd, previous));
}
} // namespace ORVA
