// Anchoring of a resizable dialog's child controls.
#include <orva/ui/layout_mgr.h>

namespace ORVA
{
namespace
{
// Keeps a resizable dialog's child controls in place as its client area changes size. OnInitDialog
// records the starting client and window sizes, and until it has done so OnSize and
// OnGetMinMaxInfo do nothing. OnSize hands the new size to Layout, which moves or stretches the
// children by the difference from m_lastSize, following the anchor codes of the layout tables. The
// running total and the squeezed-edge maps carry state between calls, so that many small resizes
// do not make controls drift.
constexpr unsigned kLayoutPositionFlags = platform::SWP_NOZORDER | platform::SWP_NOACTIVATE | platform::SWP_FRAMECHANGED;

// A child's rectangle in the client coordinates of its dialog.
RECT layout_child_rect(const CWnd &window, const CWnd &child)
{
    RECT rect{};
    child.GetWindowRect(&rect);
    window.ScreenToClient(&rect);
    return rect;
}

// One stretched edge: a far edge pushed before the near one is remembered, so that growing again
// brings it back to where it would have been.
void layout_stretch(std::map<platform::HWND, int> &squeezed, platform::HWND control, int32_t near_edge,
                    int32_t &far_edge, int32_t change)
{
    // A right edge at 30 with its left edge at 10 and a change of -30 goes to 0, is remembered as
    // 0 and is placed at 10. A later change of 30 starts from 0 instead of 10, ends at 30 again
    // and drops the entry.
    const auto found = squeezed.find(control);
    if (found != squeezed.end() && found->second < near_edge)
        far_edge = found->second;
    far_edge += change;
    if (far_edge < near_edge)
        squeezed[control] = far_edge;
    else if (found != squeezed.end())
        squeezed.erase(control);
    if (far_edge < near_edge)
        far_edge = near_edge;
}
} // namespace

platform::ui::CSize CORVALayoutMgr::currentSize(const CWnd &window) const
{
    RECT client{};
    window.GetClientRect(&client);
    return platform::ui::CSize(client.right - client.left - m_excluded.cx, client.bottom - client.top - m_excluded.cy);
}

void CORVALayoutMgr::OnInitDialog(CWnd &window)
{
    if (!m_enabled)
        return;
    m_lastSize = currentSize(window);
    RECT rect{};
    window.GetWindowRect(&rect);
    m_minSize = platform::ui::CSize(rect.right - rect.left, rect.bottom - rect.top);
    m_initialized = true;
}

void CORVALayoutMgr::OnSize(CWnd &window, const LayoutInfo &info)
{
    if (!m_initialized)
        return;
    const platform::ui::CSize size = currentSize(window);
    // An empty client area, as in a minimized dialog, is skipped and m_lastSize kept, so the next
    // change is measured from the last real size.
    if (size.cx > 0 && size.cy > 0)
        Layout(window, info, size);
}

void CORVALayoutMgr::OnGetMinMaxInfo(CWnd &, platform::ui::MINMAXINFO *info) const
{
    if (m_initialized && info != nullptr)
        info->ptMinTrackSize = platform::POINT{m_minSize.cx, m_minSize.cy};
}

const CORVALayoutMgr::LayoutData *CORVALayoutMgr::findLayoutData(const LayoutInfo &info, unsigned id)
{
    // The search starts at the given table and follows the next links, so a dialog's own row wins
    // over one for the same id further along the chain.
    for (const LayoutInfo *link = &info; link != nullptr; link = link->next)
        for (const LayoutData *row = link->data; row != nullptr && row->id != kLayoutEnd; ++row)
            if (row->id == id)
                return row;
    return nullptr;
}

int CORVALayoutMgr::Layout(CWnd &window, const LayoutInfo &info, const platform::ui::CSize &size)
{
    const int32_t dx = size.cx - m_lastSize.cx, dy = size.cy - m_lastSize.cy;
    if (dx == 0 && dy == 0)
        return 0;
    const int32_t tx = m_totalChange.cx, ty = m_totalChange.cy;
    m_totalChange = platform::ui::CSize(tx + dx, ty + dy);
    // Halving the running total instead of each step keeps the odd pixels: two changes of 1 give
    // shifts of 0 and then 1, where halving each step would give 0 twice.
    const int32_t cx_shift = (tx + dx) / 2 - tx / 2, cy_shift = (ty + dy) / 2 - ty / 2;
    m_lastSize = size;

    const LayoutData *fallback = findLayoutData(info, kLayoutDefault);
    int count = 0;
    for (CWnd *child = window.GetWindow(platform::GW_CHILD); child != nullptr;
         child = child->GetWindow(platform::GW_HWNDNEXT))
    {
        ++count;
        const LayoutData *row = findLayoutData(info, static_cast<unsigned>(child->GetDlgCtrlID()));
        const unsigned code = row != nullptr ? row->code : (fallback != nullptr ? fallback->code : 0);
        if (code == 5)
            continue;
        RECT r = layout_child_rect(window, *child);
        // Bit 1 holds the left edge and bit 2 ties the right one: 1 stays, 2 moves, 3 stretches
        // and 0 moves by half the change. Bits 4 and 8 do the same for top and bottom, so 5 needs
        // no move.
        switch (code & 3)
        {
        case 2: r.left += dx, r.right += dx; break;
        case 0: r.left += cx_shift, r.right += cx_shift; break;
        case 3: layout_stretch(m_squeezedRights, child->GetSafeHwnd(), r.left, r.right, dx); break;
        default: break;
        }
        switch (code & 12)
        {
        case 8: r.top += dy, r.bottom += dy; break;
        case 0: r.top += cy_shift, r.bottom += cy_shift; break;
        case 12: layout_stretch(m_squeezedBottoms, child->GetSafeHwnd(), r.top, r.bottom, dy); break;
        default: break;
        }
        child->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kLayoutPositionFlags);
        if ((code & 16) == 0)
            child->InvalidateRect(nullptr, false);
    }
    window.Invalidate(true);
    return count;
}

void CORVALayoutMgr::MoveLayout(CWnd &window, const LayoutInfo &info, const platform::ui::CSize &offset)
{
    if (offset.cx == 0 && offset.cy == 0)
        return;
    const platform::ui::CSize current = currentSize(window);
    m_lastSize = current;
    // The children are laid out for a client smaller by the offset and then all moved by it. With
    // an offset of 30, a left-anchored child ends 30 further right and a right-anchored one back
    // where it was.
    Layout(window, info, platform::ui::CSize(current.cx - offset.cx, current.cy - offset.cy));
    m_totalChange = platform::ui::CSize(0, 0);
    RECT client{};
    window.GetClientRect(&client);
    m_lastSize = platform::ui::CSize(client.right - client.left, client.bottom - client.top);
    for (CWnd *child = window.GetWindow(platform::GW_CHILD); child != nullptr;
         child = child->GetWindow(platform::GW_HWNDNEXT))
    {
        const RECT r = layout_child_rect(window, *child);
        child->SetWindowPos(nullptr, r.left + offset.cx, r.top + offset.cy, 0, 0,
                            platform::SWP_NOSIZE | kLayoutPositionFlags);
    }
}
} // namespace ORVA
