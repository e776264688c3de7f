// What a window object reads and changes of its window: styles, text, placement, state,
// relations, painting and timers, all through the window table.
#include <orva/ui/wnd.h>

#include <platform/ui/controls.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

window_table *attr_table(HWND window) noexcept
{
    window_table *table = window_table::current();
    return table != nullptr && window != nullptr && table->exists(window) ? table : nullptr;
}
} // namespace

uint32_t CWnd::GetStyle() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? t->style(m_hWnd) : 0;
}

uint32_t CWnd::GetExStyle() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? t->ex_style(m_hWnd) : 0;
}

bool CWnd::ModifyStyle(uint32_t remove, uint32_t add, unsigned flags)
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr)
        return false;
    const uint32_t old_style = t->style(m_hWnd);
    const uint32_t new_style = (old_style & ~remove) | add;
    if (new_style == old_style)
        return false;
    t->set_window_long(m_hWnd, platform::GWL_STYLE, static_cast<intptr_t>(new_style));
    if (flags != 0)
        t->set_window_pos(m_hWnd, nullptr, 0, 0, 0, 0,
                          platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_NOZORDER |
                              platform::SWP_NOACTIVATE | flags);
    return true;
}

bool CWnd::ModifyStyleEx(uint32_t remove, uint32_t add, unsigned flags)
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr)
        return false;
    const uint32_t old_style = t->ex_style(m_hWnd);
    const uint32_t new_style = (old_style & ~remove) | add;
    if (new_style == old_style)
        return false;
    t->set_window_long(m_hWnd, platform::GWL_EXSTYLE, static_cast<intptr_t>(new_style));
    if (flags != 0)
        t->set_window_pos(m_hWnd, nullptr, 0, 0, 0, 0,
                          platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_NOZORDER |
                              platform::SWP_NOACTIVATE | flags);
    return true;
}

int CWnd::GetDlgCtrlID() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? t->id(m_hWnd) : 0;
}

int CWnd::SetDlgCtrlID(int id)
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr)
        return 0;
    const int previous = t->id(m_hWnd);
    t->set_id(m_hWnd, id);
    return previous;
}

void CWnd::SetWindowText(const wchar_t *text)
{
    if (window_table *t = attr_table(m_hWnd))
        t->set_window_text(m_hWnd, text != nullptr ? text : L"");
}

int CWnd::GetWindowText(wchar_t *buffer, int count) const
{
    if (buffer == nullptr || count <= 0)
        return 0;
    window_table *t = attr_table(m_hWnd);
    const std::wstring text = t != nullptr ? t->get_window_text(m_hWnd) : std::wstring();
    const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(count - 1));
    std::wmemcpy(buffer, text.data(), length);
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

void CWnd::GetWindowText(CStringW &text) const
{
    window_table *t = attr_table(m_hWnd);
    text = t != nullptr ? t->get_window_text(m_hWnd).c_str() : L"";
}

int CWnd::GetWindowTextLength() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? static_cast<int>(t->get_window_text(m_hWnd).size()) : 0;
}

CStringW CWnd::GetClassName() const
{
    window_table *t = attr_table(m_hWnd);
    return CStringW(t != nullptr ? t->class_name(m_hWnd).c_str() : L"");
}

void CWnd::SetFont(platform::HFONT font, bool redraw)
{
    SendMessage(platform::WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? 1 : 0);
}

platform::HFONT CWnd::GetFontHandle() const
{
    return reinterpret_cast<platform::HFONT>(SendMessage(platform::WM_GETFONT));
}

void CWnd::GetWindowRect(RECT *rect) const
{
    window_table *t = attr_table(m_hWnd);
    *rect = t != nullptr ? t->screen_rect(m_hWnd) : RECT{0, 0, 0, 0};
}

void CWnd::GetClientRect(RECT *rect) const
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr || !t->client_rect(m_hWnd, *rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(POINT *point) const
{
    if (window_table *t = attr_table(m_hWnd))
        t->client_to_screen(m_hWnd, *point);
}

void CWnd::ClientToScreen(RECT *rect) const
{
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ClientToScreen(&corners[0]);
    ClientToScreen(&corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CWnd::ScreenToClient(POINT *point) const
{
    if (window_table *t = attr_table(m_hWnd))
        t->screen_to_client(m_hWnd, *point);
}

void CWnd::ScreenToClient(RECT *rect) const
{
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToClient(&corners[0]);
    ScreenToClient(&corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    MoveWindow(RECT{x, y, x + width, y + height}, repaint);
}

void CWnd::MoveWindow(const RECT &rect, bool repaint)
{
    if (window_table *t = attr_table(m_hWnd))
        t->move_window(m_hWnd, rect, repaint);
}

bool CWnd::SetWindowPos(const CWnd *insert_after, int x, int y, int cx, int cy, unsigned flags)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->set_window_pos(m_hWnd, insert_after != nullptr ? insert_after->m_hWnd : nullptr,
                                             x, y, cx, cy, flags);
}

bool CWnd::ShowWindow(int command)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->show_window(m_hWnd, command);
}

bool CWnd::IsWindowVisible() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->is_visible(m_hWnd);
}

bool CWnd::EnableWindow(bool enable)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->enable_window(m_hWnd, enable);
}

bool CWnd::IsWindowEnabled() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->is_enabled(m_hWnd);
}

bool CWnd::IsWindow() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && !t->is_dead(m_hWnd);
}

CWnd *CWnd::GetParent() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->get_parent(m_hWnd)) : nullptr;
}

CWnd *CWnd::SetParent(CWnd *parent)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->set_parent(m_hWnd, parent != nullptr ? parent->m_hWnd : nullptr))
                        : nullptr;
}

CWnd *CWnd::GetOwner() const
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr)
        return nullptr;
    HWND owner = t->owner(m_hWnd);
    return FromHandle(owner != nullptr ? owner : t->parent(m_hWnd));
}

CWnd *CWnd::GetTopLevelParent() const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->root(m_hWnd)) : nullptr;
}

HWND CWnd::GetDlgItemHandle(int id) const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? t->child_by_id(m_hWnd, id) : nullptr;
}

CWnd *CWnd::GetDlgItem(int id) const
{
    return FromHandle(GetDlgItemHandle(id));
}

CWnd *CWnd::GetWindow(unsigned relation) const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->get_window(m_hWnd, relation)) : nullptr;
}

CWnd *CWnd::GetNextDlgTabItem(CWnd *control, bool previous) const
{
    window_table *t = attr_table(m_hWnd);
    if (t == nullptr)
        return nullptr;
    return FromHandle(platform::ui::next_dialog_tab_item(
        *t, m_hWnd, control != nullptr ? control->m_hWnd : nullptr, previous));
}

bool CWnd::IsChild(const CWnd *window) const
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && window != nullptr && t->is_child(m_hWnd, window->m_hWnd);
}

CWnd *CWnd::SetFocus()
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->set_focus(m_hWnd)) : nullptr;
}

CWnd *CWnd::GetFocus()
{
    window_table *t = window_table::current();
    return t != nullptr ? FromHandle(t->get_focus()) : nullptr;
}

CWnd *CWnd::SetCapture()
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? FromHandle(t->set_capture(m_hWnd)) : nullptr;
}

CWnd *CWnd::GetCapture()
{
    window_table *t = window_table::current();
    return t != nullptr ? FromHandle(t->get_capture()) : nullptr;
}

void CWnd::Invalidate(bool)
{
    InvalidateRect(nullptr);
}

// The table repaints whole windows, so a rectangle asks for the whole window too.
void CWnd::InvalidateRect(const RECT *, bool)
{
    if (window_table *t = attr_table(m_hWnd))
        t->invalidate(m_hWnd);
}

void CWnd::ValidateRect(const RECT *)
{
    if (window_table *t = attr_table(m_hWnd))
        t->validate(m_hWnd);
}

void CWnd::UpdateWindow()
{
    if (window_table *t = attr_table(m_hWnd))
        t->update_window(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, unsigned elapse, void *)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr ? t->set_timer(m_hWnd, static_cast<intptr_t>(id), elapse) : 0;
}

bool CWnd::KillTimer(UINT_PTR id)
{
    window_table *t = attr_table(m_hWnd);
    return t != nullptr && t->kill_timer(m_hWnd, static_cast<intptr_t>(id));
}
} // namespace ORVA
