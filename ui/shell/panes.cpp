// Panes: the docking window base, the blocks that hold docked and floating panes, the library's
// pane bases and the tracking of the active pane.
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module.h>
#include <orva/ui/panes.h>

#include <orva/ui/shell_draw.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstdlib>

namespace ORVA
{
using platform::ui::RGB;
using shell_draw::system_color;

namespace
{
// Not owned. ORVAUpdateActivePane sets it and ~CDockablePane clears it, so it does not outlive its
// pane.
CDockablePane *g_active_pane = nullptr;
// Kept when the dialog loses the focus: another dialog pane replaces it, or the dialog's own
// destructor clears it.
CORVAPaneDialog *g_last_pane_dialog = nullptr;

// Reads the window's own style bit, so a visible child of a hidden parent still counts as visible.
// A null or windowless argument gives false.
bool has_style(const CWnd *window, uint32_t bit)
{
    return window != nullptr && window->m_hWnd != nullptr && (window->GetStyle() & bit) != 0;
}

// The first match wins in the order left, right, top, bottom. A style with none of these bits
// docks left.
uint32_t edge_of_style(uint32_t style)
{
    for (const uint32_t edge : {CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT, CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM})
        if ((style & edge) != 0)
            return edge;
    return CBRS_ALIGN_LEFT;
}

// Tells whether a block at this edge has its size measured as a width; at the top and bottom it is
// a height.
bool across_width(uint32_t edge)
{
    return edge == CBRS_ALIGN_LEFT || edge == CBRS_ALIGN_RIGHT;
}

// The smallest size of a docked block, and of what it leaves of the frame, while it is resized.
constexpr int kMinimumSize = 60;
// How far a caption is dragged before the pane floats.
constexpr int kDragThreshold = 8;

// The casts to short keep the sign, which matters while the pointer is captured and outside the
// window: a low word of 0xFFF6 is x = -10, not 65526.
CPoint point_of(LPARAM lparam)
{
    return {static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)};
}
} // namespace

// --- Pane windows ----------------------------------------------------------------------------

CPane::~CPane() = default;

bool CPane::IsVisible() const
{
    return has_style(this, platform::WS_VISIBLE);
}

void CPane::ShowPane(bool show, bool delay, bool /*activate*/)
{
    // With delay set, the caller must lay the frame out itself.
    if (m_hWnd == nullptr)
        return;
    ShowWindow(show ? platform::SW_SHOW : platform::SW_HIDE);
    if (!delay && m_frame != nullptr)
        m_frame->RecalcLayout();
}

CDockablePane::~CDockablePane()
{
    if (g_active_pane == this)
        g_active_pane = nullptr;
    // The block holds plain pointers to its panes, so a pane has to leave it before it is gone.
    if (m_container != nullptr)
        m_container->remove(this);
}

// Makes the pane's window as an empty child of the frame, in no block yet; DockPane, FloatPane or
// one of the attaching methods places it later. Of the rectangle only the extent across the edge
// is kept: 200 by 400 gives a default size of 200 at the left and 400 at the top.
bool CDockablePane::Create(const wchar_t *caption, CORVAFrameWnd *frame, const RECT &rect,
                           bool /*has_gripper*/, unsigned id, uint32_t style)
{
    if (frame == nullptr || frame->m_hWnd == nullptr)
        return false;
    m_frame = frame;
    m_edge = edge_of_style(style);
    const CRect area(rect);
    m_default_size = across_width(m_edge) ? area.Width() : area.Height();
    if (m_default_size <= 0)
        m_default_size = across_width(m_edge) ? 200 : 150;
    // m_shown records whether the pane is wanted, apart from the window's visible bit, because
    // arrange hides the windows of tabs that are wanted but lie behind another.
    m_shown = (style & platform::WS_VISIBLE) != 0;
    const uint32_t window_style = platform::WS_CHILD | platform::WS_CLIPCHILDREN | platform::WS_CLIPSIBLINGS |
                                  (style & platform::WS_VISIBLE);
    return CWnd::CreateEx(0, nullptr, caption, window_style, CRect(0, 0, 0, 0), frame, id);
}

// Works back from the wanted client size to the size of the block. The sizing strip takes from the
// extent at each edge, the caption only from a height. A tab strip is not allowed for.
void CDockablePane::fit_default_size(const CSize &client) noexcept
{
    m_default_size = across_width(m_edge)
                         ? client.cx + CORVAPaneContainer::kSizingWidth
                         : client.cy + CORVAPaneContainer::kCaptionHeight + CORVAPaneContainer::kSizingWidth;
}

bool CDockablePane::IsVisible() const
{
    if (!m_shown || m_hWnd == nullptr)
        return false;
    // Inside a block the block's visibility decides, so a tab that lies behind another still
    // counts as visible.
    return m_container != nullptr ? has_style(m_container, platform::WS_VISIBLE)
                                  : has_style(this, platform::WS_VISIBLE);
}

void CDockablePane::ShowPane(bool show, bool delay, bool /*activate*/)
{
    if (m_hWnd == nullptr)
        return;
    // Set before arrange, which drops an active pane that is not marked as shown.
    m_shown = show;
    if (m_container != nullptr)
    {
        if (show)
            m_container->set_active(this);
        m_container->arrange();
    }
    else
        ShowWindow(show ? platform::SW_SHOW : platform::SW_HIDE);
    if (!delay && m_frame != nullptr)
        m_frame->RecalcLayout();
}

bool CDockablePane::IsFloating() const
{
    return m_container != nullptr && m_container->floating();
}

bool CDockablePane::IsDocked() const
{
    return m_container != nullptr && !m_container->floating();
}

bool CDockablePane::IsTabbed() const
{
    return m_container != nullptr && m_container->panes().size() > 1;
}

// Gives 0 for a floating pane and for one in no block.
uint32_t CDockablePane::GetCurrentAlignment() const
{
    return IsDocked() ? m_container->edge() : 0;
}

// The window that is placed on the pane's behalf: its block, or the pane itself while it has none.
CWnd *CDockablePane::host_window() const
{
    return m_container != nullptr ? static_cast<CWnd *>(m_container) : const_cast<CDockablePane *>(this);
}

// Takes the pane out of its block and leaves it as a child of the frame. The docking methods call
// it with delay set, so that the frame is laid out once, after the pane has its new place.
void CDockablePane::UndockPane(bool delay)
{
    if (m_container == nullptr)
        return;
    // Kept in a local because remove clears m_container. Once handed to drop_container, the block
    // is not touched again.
    CORVAPaneContainer *container = m_container;
    container->remove(this);
    if (container->panes().empty() && m_frame != nullptr)
        m_frame->drop_container(container);
    if (m_hWnd != nullptr)
    {
        // The empty rectangle keeps the loose pane from covering the frame. It is shown again
        // because arrange may have hidden it as a tab at the back.
        MoveWindow(0, 0, 0, 0, false);
        if (m_shown)
            ShowWindow(platform::SW_SHOWNA);
    }
    if (!delay && m_frame != nullptr)
        m_frame->RecalcLayout();
}

// Puts the pane in a new block at its own edge. The rectangle gives only the block's extent across
// that edge, its position is not used; null takes the default size.
void CDockablePane::DockPane(const RECT *rect)
{
    if (m_frame == nullptr || m_hWnd == nullptr)
        return;
    UndockPane(true);
    CORVAPaneContainer *container = m_frame->new_container(this, false);
    if (container == nullptr)
        return;
    container->m_edge = m_edge;
    if (rect != nullptr)
    {
        const CRect area(*rect);
        container->m_size = across_width(m_edge) ? area.Width() : area.Height();
    }
    else
        container->m_size = m_default_size;
    m_frame->RecalcLayout();
}

void CDockablePane::AttachToTabWnd(CDockablePane *host, bool show_new)
{
    // The host is checked before the pane is undocked, so a refused call leaves the pane where it
    // was.
    if (host == nullptr || host == this || host->m_container == nullptr)
        return;
    UndockPane(true);
    host->m_container->add(this, show_new);
    if (m_frame != nullptr)
        m_frame->RecalcLayout();
}

// Gives the pane a block of its own, placed relative to the host's block through m_next_to. The
// edge is the one at the root of the host's chain, and the size starts as the host's.
void CDockablePane::DockToWindow(CDockablePane *host, uint32_t alignment)
{
    if (m_frame == nullptr || host == nullptr || host == this || host->m_container == nullptr)
        return;
    UndockPane(true);
    CORVAPaneContainer *container = m_frame->new_container(this, false);
    if (container == nullptr)
        return;
    container->m_next_to = host->m_container;
    container->m_next_to_alignment = alignment;
    container->m_edge = host->m_container->edge();
    container->m_size = host->m_container->m_size;
    m_frame->RecalcLayout();
}

void CDockablePane::FloatPane(const RECT &screen_rect)
{
    if (m_frame == nullptr || m_hWnd == nullptr)
        return;
    UndockPane(true);
    CORVAPaneContainer *container = m_frame->new_container(this, true);
    if (container != nullptr)
        container->MoveWindow(screen_rect, true);
    // Needed even when no block could be made, since the pane has already left the room it took in
    // the frame.
    m_frame->RecalcLayout();
}

void CDockablePane::DockBack()
{
    DockPane(nullptr);
}

LRESULT CDockablePane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    // The window can be destroyed before the object. Leaving the block now keeps it from arranging
    // a dead window, and the destructor then finds m_container null.
    if (message == platform::WM_NCDESTROY && m_container != nullptr)
    {
        CORVAPaneContainer *container = m_container;
        container->remove(this);
        if (container->panes().empty() && m_frame != nullptr)
            m_frame->drop_container(container);
    }
    // The notifications of the pane's controls that the pane does not take itself go on to the
    // frame, whose command routing hands them to the modules (a project tree's check, selection,
    // right and double clicks reach the module that binds them).
    if (message == platform::WM_NOTIFY && m_frame != nullptr && m_frame->m_hWnd != nullptr)
    {
        LRESULT result = 0;
        // The pane's own handlers come first, and their result is the answer to the control.
        if (OnWndMsg(message, wparam, lparam, &result))
            return result;
        return m_frame->SendMessage(message, wparam, lparam);
    }
    return CPane::WindowProc(message, wparam, lparam);
}

// --- Blocks ------------------------------------------------------------------------------------

CORVAPaneContainer::CORVAPaneContainer(CORVAFrameWnd &frame, bool floating)
    : m_frame(frame), m_floating(floating)
{
}

CORVAPaneContainer::~CORVAPaneContainer()
{
    // Unlinked first, so that messages sent to the panes by the steps below do not lead them back
    // into a block that is being destroyed.
    for (CDockablePane *pane : m_panes)
        pane->m_container = nullptr;
    if (m_hWnd != nullptr)
    {
        // The panes belong to their modules: they go back to the frame before the block goes.
        for (CDockablePane *pane : m_panes)
            if (pane->m_hWnd != nullptr && m_frame.m_hWnd != nullptr)
                pane->SetParent(&m_frame);
        DestroyWindow();
    }
}

bool CORVAPaneContainer::create(const RECT &rect)
{
    const uint32_t style = m_floating ? platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN
                                      : platform::WS_CHILD | platform::WS_VISIBLE |
                                            platform::WS_CLIPCHILDREN | platform::WS_CLIPSIBLINGS;
    // A floating block is a tool window of the frame's, as the system's floating panes are: kept
    // above the frame, beneath the frame's dialogs.
    return CWnd::CreateEx(m_floating ? platform::WS_EX_TOOLWINDOW : 0, nullptr, L"", style, rect, &m_frame, 0);
}

// Adds the pane as the last tab; a null pane or one already here is ignored. The pane must have
// left its former block, which the callers ensure with UndockPane, because m_container is simply
// overwritten.
void CORVAPaneContainer::add(CDockablePane *pane, bool show)
{
    if (pane == nullptr || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        return;
    m_panes.push_back(pane);
    pane->m_container = this;
    if (pane->m_hWnd != nullptr && m_hWnd != nullptr)
        pane->SetParent(this);
    if (show || m_active == nullptr)
        m_active = pane;
    // Has the last word on the front tab: a pane made active here gives way to the first shown one
    // if it is not marked as shown itself.
    arrange();
}

// Leaves the block in place even when it becomes empty; the callers that want it gone check
// panes() and hand it to drop_container.
void CORVAPaneContainer::remove(CDockablePane *pane)
{
    const auto found = std::find(m_panes.begin(), m_panes.end(), pane);
    if (found == m_panes.end())
        return;
    m_panes.erase(found);
    pane->m_container = nullptr;
    // A pane that has another parent by now is left with it.
    if (pane->m_hWnd != nullptr && m_frame.m_hWnd != nullptr && pane->GetParent() == this)
        pane->SetParent(&m_frame);
    if (m_active == pane)
        m_active = nullptr;
    arrange();
}

// Keeps the order of m_panes. Painting, tab_rect and the click test all use positions in this
// list, so they must not mix them with positions in m_panes.
std::vector<CDockablePane *> CORVAPaneContainer::shown_panes() const
{
    std::vector<CDockablePane *> shown;
    for (CDockablePane *pane : m_panes)
        if (pane->m_shown)
            shown.push_back(pane);
    return shown;
}

// Changes the choice only; nothing moves on screen until arrange runs.
void CORVAPaneContainer::set_active(CDockablePane *pane)
{
    if (std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        m_active = pane;
}

// A block placed next to another takes the edge of the first block in the chain: with C next to B
// and B next to A, C answers with A's m_edge. The guard ends the walk after 64 links, even if they
// form a loop.
uint32_t CORVAPaneContainer::edge() const noexcept
{
    const CORVAPaneContainer *root = this;
    for (int guard = 0; root->m_next_to != nullptr && guard < 64; ++guard)
        root = root->m_next_to;
    return root->m_edge;
}

CRect CORVAPaneContainer::caption_rect() const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // The caption shrinks with a block lower than kCaptionHeight, and is empty without a window.
    return {0, 0, client.Width(), std::min<int>(kCaptionHeight, client.Height())};
}

CRect CORVAPaneContainer::close_box_rect() const
{
    const CRect caption = caption_rect();
    // As wide as the full caption height, at the right end of the caption.
    return {caption.right - kCaptionHeight, caption.top, caption.right, caption.bottom};
}

// The strip lies on the side facing the rest of the frame: at the right edge for a block docked
// left, at the bottom for one docked at the top. Floating blocks and blocks placed next to another
// get an empty rectangle, which no point hits and which pane_rect skips.
CRect CORVAPaneContainer::sizing_rect() const
{
    CRect client;
    if (m_hWnd == nullptr || m_floating || m_next_to != nullptr)
        return {};
    GetClientRect(&client);
    switch (m_edge)
    {
    case CBRS_ALIGN_RIGHT:
        return {client.left, client.top, std::min<int>(client.left + kSizingWidth, client.right),
                client.bottom};
    case CBRS_ALIGN_TOP:
        return {client.left, std::max<int>(client.bottom - kSizingWidth, client.top), client.right,
                client.bottom};
    case CBRS_ALIGN_BOTTOM:
        return {client.left, client.top, client.right,
                std::min<int>(client.top + kSizingWidth, client.bottom)};
    default:
        return {std::max<int>(client.right - kSizingWidth, client.left), client.top, client.right,
                client.bottom};
    }
}

// The room left for the front pane after the sizing strip, the caption and, with two or more shown
// panes, the tab strip. The clamping keeps the rectangle from turning inside out when the block is
// too small for them.
CRect CORVAPaneContainer::pane_rect() const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // The panes leave the sizing strip free, so that the block gets the pointer there.
    if (const CRect strip = sizing_rect(); !strip.IsRectEmpty())
    {
        if (m_edge == CBRS_ALIGN_RIGHT)
            client.left = strip.right;
        else if (m_edge == CBRS_ALIGN_TOP)
            client.bottom = strip.top;
        else if (m_edge == CBRS_ALIGN_BOTTOM)
            client.top = strip.bottom;
        else
            client.right = strip.left;
    }
    client.top = std::min<int>(client.top + kCaptionHeight, client.bottom);
    if (shown_panes().size() > 1)
        client.bottom = std::max<int>(client.top, client.bottom - kTabHeight);
    return client;
}

// Widths depend on the titles, so each call adds up the tabs before the wanted one. Titles 30 and
// 80 pixels wide give widths of 60, the minimum, and 96: the first tab spans 2 to 62, the second
// 62 to 158. An index past the end gives an empty rectangle.
CRect CORVAPaneContainer::tab_rect(size_t index) const
{
    const std::vector<CDockablePane *> shown = shown_panes();
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    int x = 2;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        CStringW text;
        shown[i]->GetWindowText(text);
        const int width = std::max(60, shell_draw::ui_text_width(text) + 16);
        if (i == index)
            return {x, client.bottom - kTabHeight, x + width, client.bottom};
        x += width;
    }
    return {};
}

// Brings the windows in line with the block's state: it settles which pane is in front, fills the
// free area with it, hides the others, and hides the block itself when no pane is shown. Code that
// changes m_panes, m_active or m_shown has to call it afterwards.
void CORVAPaneContainer::arrange()
{
    const std::vector<CDockablePane *> shown = shown_panes();
    if (m_active != nullptr && std::find(shown.begin(), shown.end(), m_active) == shown.end())
        m_active = nullptr;
    if (m_active == nullptr && !shown.empty())
        m_active = shown.front();
    // The front pane is settled above even without a window, so that it is right once there is
    // one.
    if (m_hWnd == nullptr)
        return;
    const CRect area = pane_rect();
    for (CDockablePane *pane : m_panes)
    {
        if (pane->m_hWnd == nullptr)
            continue;
        if (pane == m_active)
        {
            // Only the front pane is sized; the others get their size when they come to the front.
            // SW_SHOWNA shows it without activating it.
            pane->MoveWindow(area, true);
            pane->ShowWindow(platform::SW_SHOWNA);
        }
        else
            pane->ShowWindow(platform::SW_HIDE);
    }
    const bool visible = !shown.empty();
    // Skips ShowWindow when the block already has the wanted state.
    if (visible != has_style(this, platform::WS_VISIBLE))
        ShowWindow(visible ? platform::SW_SHOWNA : platform::SW_HIDE);
    // The caption and the tabs are drawn by the block and may have changed.
    Invalidate(true);
}

void CORVAPaneContainer::paint(platform::ui::CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, system_color(platform::COLOR_BTNFACE));
    const CRect caption = caption_rect();
    // The caption is highlighted when the pane in front here is also the active pane of the whole
    // program.
    const bool active = m_active != nullptr && g_active_pane == m_active;
    dc.FillSolidRect(&caption, active ? system_color(platform::COLOR_HIGHLIGHT) : RGB(218, 222, 230));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(active ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (m_active != nullptr)
    {
        CStringW text;
        m_active->GetWindowText(text);
        CRect text_rect(caption.left + 4, caption.top, caption.right - kCaptionHeight, caption.bottom);
        dc.DrawText(std::wstring_view(text.GetString()), &text_rect,
                    platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                        platform::ui::DT_END_ELLIPSIS);
    }
    // The close box: a small cross.
    const CRect box = close_box_rect();
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Two diagonals of seven pixels each, drawn pixel by pixel and crossing in the middle of the
    // box.
    for (int d = -3; d <= 3; ++d)
    {
        dc.FillSolidRect(cx + d, cy + d, 1, 1, active ? RGB(255, 255, 255) : RGB(0, 0, 0));
        dc.FillSolidRect(cx + d, cy - d, 1, 1, active ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    const std::vector<CDockablePane *> shown = shown_panes();
    if (shown.size() > 1)
    {
        CRect strip(client.left, client.bottom - kTabHeight, client.right, client.bottom);
        dc.FillSolidRect(&strip, RGB(230, 230, 230));
        dc.FillSolidRect(strip.left, strip.top, strip.Width(), 1, system_color(platform::COLOR_BTNSHADOW));
        for (size_t i = 0; i < shown.size(); ++i)
        {
            CRect tab = tab_rect(i);
            if (shown[i] == m_active)
            {
                dc.FillSolidRect(&tab, RGB(255, 255, 255));
                dc.Draw3dRect(&tab, system_color(platform::COLOR_BTNSHADOW),
                              system_color(platform::COLOR_BTNSHADOW));
            }
            CStringW text;
            shown[i]->GetWindowText(text);
            dc.SetTextColor(RGB(0, 0, 0));
            dc.DrawText(std::wstring_view(text.GetString()), &tab,
                        platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        }
    }
    dc.Draw3dRect(&client, system_color(platform::COLOR_BTNSHADOW), system_color(platform::COLOR_BTNSHADOW));
}

// Handles resizing by the strip and moving by the caption. True means the message is used up;
// false lets WindowProc treat it as a click on the close box or a tab.
bool CORVAPaneContainer::on_drag(unsigned message, LPARAM lparam)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return false;
    const CPoint point = point_of(lparam);
    POINT screen{point.x, point.y};
    // Offsets are taken in screen coordinates, because the block moves or changes size under the
    // pointer during the drag and its client coordinates shift with it.
    ClientToScreen(&screen);
    switch (message)
    {
    case platform::WM_LBUTTONDOWN:
    {
        // The strip is tested first because it overlaps the caption: in a block docked at the
        // bottom it covers the caption's top.
        const bool sizing = sizing_rect().PtInRect(point);
        const bool moving = !sizing && caption_rect().PtInRect(point) && !close_box_rect().PtInRect(point) &&
                            m_active != nullptr;
        if (!sizing && !moving)
            return false;
        m_drag = sizing ? drag_kind::sizing : drag_kind::moving;
        m_drag_from = CPoint(screen.x, screen.y);
        // The starting size and rectangle stay fixed for the whole drag. Each move is worked out
        // from them and the total offset, so a size held at its limit follows the pointer again
        // without drift.
        m_drag_size = m_size;
        GetWindowRect(&m_drag_rect);
        // Capture keeps the moves and the release coming when the pointer leaves the block.
        SetCapture();
        return true;
    }
    case platform::WM_MOUSEMOVE:
    {
        if (m_drag == drag_kind::none)
            return false;
        const int dx = screen.x - m_drag_from.x, dy = screen.y - m_drag_from.y;
        if (m_drag == drag_kind::sizing)
        {
            CRect frame_client;
            m_frame.GetClientRect(&frame_client);
            int size = m_drag_size;
            // Right and bottom blocks grow as the pointer moves away from their edge, towards
            // smaller coordinates: a right block of 300 dragged 40 pixels left has dx = -40 and
            // becomes 340.
            if (m_edge == CBRS_ALIGN_RIGHT)
                size -= dx;
            else if (m_edge == CBRS_ALIGN_TOP)
                size += dy;
            else if (m_edge == CBRS_ALIGN_BOTTOM)
                size -= dy;
            else
                size += dx;
            const int extent = across_width(m_edge) ? frame_client.Width() : frame_client.Height();
            // In a frame 1000 wide the size stays within 60 to 940. The minimum is applied last,
            // so it wins when the frame has less than 120: with an extent of 100 the upper limit
            // of 40 still ends as 60.
            size = std::max(kMinimumSize, std::min(size, extent - kMinimumSize));
            if (size != m_size)
            {
                m_size = size;
                m_frame.RecalcLayout();
            }
        }
        else if (m_floating)
        {
            // Only a floating block follows the pointer. A docked one stays put until the button
            // is released.
            CRect moved = m_drag_rect;
            moved.OffsetRect(dx, dy);
            MoveWindow(moved, true);
        }
        return true;
    }
    case platform::WM_LBUTTONUP:
    {
        if (m_drag == drag_kind::none)
            return false;
        // The kind of drag is saved before m_drag is reset, and the reset comes before the capture
        // is released, so the drag is already over for any message that causes.
        const drag_kind drag = m_drag;
        m_drag = drag_kind::none;
        if (table->get_capture() == m_hWnd)
            table->release_capture();
        // A docked pane dragged by its caption floats where it was let go; this block may go
        // with it, so nothing of it is used afterwards.
        const int dx = screen.x - m_drag_from.x, dy = screen.y - m_drag_from.y;
        // The distance is the sum of both directions: 5 across and 3 down reach the threshold of
        // 8, while 4 and 3 count as a mere click.
        if (drag == drag_kind::moving && !m_floating && m_active != nullptr &&
            std::abs(dx) + std::abs(dy) >= kDragThreshold)
        {
            // The block's rectangle from the start of the drag, shifted by the whole offset, so
            // the floating block has the docked one's size.
            CRect floated = m_drag_rect;
            floated.OffsetRect(dx, dy);
            m_active->FloatPane(floated);
        }
        return true;
    }
    case platform::WM_CAPTURECHANGED:
        // Losing the capture ends the drag without floating the pane; a size already applied
        // stays.
        m_drag = drag_kind::none;
        return false;
    default:
        return false;
    }
}

LRESULT CORVAPaneContainer::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    // Dragging gets these messages first; what it declines goes on to the cases below.
    if ((message == platform::WM_LBUTTONDOWN || message == platform::WM_MOUSEMOVE ||
         message == platform::WM_LBUTTONUP || message == platform::WM_CAPTURECHANGED) &&
        on_drag(message, lparam))
        return 0;
    switch (message)
    {
    case platform::WM_PAINT:
        shell_draw::paint_window(*this, [this](platform::ui::CDC &dc) { paint(dc); });
        return 0;
    case platform::WM_ERASEBKGND:
        // Reports the background as erased, since paint fills the whole client area itself.
        return 1;
    case platform::WM_SIZE:
        arrange();
        break;
    case platform::WM_LBUTTONDOWN:
    {
        const CPoint point = point_of(lparam);
        if (close_box_rect().PtInRect(point))
        {
            if (m_floating)
            {
                // Closing a floating block hides all its panes, a docked one just the pane in
                // front; in both cases the frame can refuse. The panes stay in the block, so
                // ShowPane can bring them back.
                if (m_frame.OnCloseMiniFrame(this))
                {
                    for (CDockablePane *pane : m_panes)
                        pane->m_shown = false;
                    arrange();
                }
            }
            else if (m_active != nullptr && m_frame.OnCloseDockingPane(m_active))
                m_active->ShowPane(false, false, false);
            return 0;
        }
        const std::vector<CDockablePane *> shown = shown_panes();
        // There are tabs only from two shown panes on, hence the second condition.
        for (size_t i = 0; i < shown.size() && shown.size() > 1; ++i)
            if (tab_rect(i).PtInRect(point))
            {
                m_active = shown[i];
                arrange();
                return 0;
            }
        return 0;
    }
    // A double click on the caption switches between docked and floating. Docking back uses the
    // pane's own edge and default size, not the size it had while floating.
    case platform::WM_LBUTTONDBLCLK:
        if (caption_rect().PtInRect(point_of(lparam)) && !close_box_rect().PtInRect(point_of(lparam)) &&
            m_active != nullptr)
        {
            CDockablePane *pane = m_active;
            if (m_floating)
                pane->DockBack();
            else
            {
                CRect screen;
                GetWindowRect(&screen);
                // The shift sets the floating pane visibly off from the place it was docked in.
                screen.OffsetRect(24, 24);
                pane->FloatPane(screen);
            }
            // Both moves take the pane out of this block, which may be dropped with it, so the
            // handler returns without using any member.
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

// --- Active pane -------------------------------------------------------------------------------

void ORVAUpdateActivePane(CDockablePane *pane, bool active)
{
    if (pane == nullptr)
        return;
    if (active)
    {
        // The idle updates repeat this call while the focus stays in the pane; returning here
        // makes OnPaneActivate run once per change.
        if (g_active_pane == pane)
            return;
        // Set before the notification, so that ORVAGetActivePane already gives this pane inside
        // OnPaneActivate.
        g_active_pane = pane;
        if (auto *interface = dynamic_cast<IORVAPane *>(pane))
            interface->OnPaneActivate();
        // Panes that are not dialogs leave the last dialog as it is.
        if (auto *dialog = dynamic_cast<CORVAPaneDialog *>(pane))
            g_last_pane_dialog = dialog;
    }
    else if (g_active_pane == pane)
        g_active_pane = nullptr;
}

CDockablePane *ORVAGetActivePane() noexcept
{
    return g_active_pane;
}

// --- The library's pane bases -------------------------------------------------------------------

namespace
{
// The focus is in the pane when the focus window is the pane or one of its descendants.
bool focus_inside(const CWnd &pane)
{
    CWnd *focus = CWnd::GetFocus();
    return focus != nullptr && pane.m_hWnd != nullptr &&
           (focus->m_hWnd == pane.m_hWnd || pane.IsChild(focus));
}
} // namespace

CORVADockablePane::CORVADockablePane(CORVAModule &module) : m_module(module) {}

CORVADockablePane::~CORVADockablePane() = default;

// Fails without a frame. The two styles are merged, so the edge and visible bits may come from
// either. OnCreate runs inside the base call, before the pane is registered with the frame.
bool CORVADockablePane::Create(const wchar_t *caption, const CRect &rect, uint32_t style, uint32_t style2,
                               bool has_gripper, uint32_t /*tabbed_style*/, uint32_t /*control_bar_style*/)
{
    CORVAFrameWnd *frame = m_module.mgr().frame();
    if (frame == nullptr)
        return false;
    const unsigned id = m_module.new_pane_id();
    if (!CDockablePane::Create(caption, frame, rect, has_gripper, id, style | style2))
        return false;
    frame->RegisterPane(this);
    return true;
}

// Returns the icon set before, which is what WM_SETICON answers.
platform::HICON CORVADockablePane::SetIcon(platform::HICON icon)
{
    return reinterpret_cast<platform::HICON>(
        SendMessage(platform::WM_SETICON, 0 /* ICON_SMALL */, reinterpret_cast<LPARAM>(icon)));
}

platform::HICON CORVADockablePane::SetIcon(CImageList & /*images*/, int /*index*/)
{
    // The core's image lists draw their images but hand out no icons of them.
    return nullptr;
}

void CORVADockablePane::OnUpdateCmdUI(bool active)
{
    ORVAUpdateActivePane(this, active);
}

// Undoes the registration made in Create once the window is gone. The frame may no longer be there
// by then.
void CORVADockablePane::PostNcDestroy()
{
    if (CORVAFrameWnd *frame = m_module.mgr().frame())
        frame->UnregisterPane(this);
    CDockablePane::PostNcDestroy();
}

LRESULT CORVADockablePane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
        // The base handles the message before OnCreate adds the pane's controls. Answering -1
        // makes the creation of the window fail.
        if (CDockablePane::WindowProc(message, wparam, lparam) == -1 || !OnCreate())
            return -1;
        return 0;
    case platform::WM_SIZE:
    {
        const LRESULT result = CDockablePane::WindowProc(message, wparam, lparam);
        // The size is the client area's, taken from the message after the base has dealt with it.
        // Moving the front pane in arrange leads here when its size changes.
        OnSize(CSize(static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)));
        return result;
    }
    case platform::WM_IDLEUPDATECMDUI:
        // This idle message drives the tracking of the active pane: each pane reports whether it
        // holds the focus.
        OnUpdateCmdUI(focus_inside(*this));
        return 0;
    default:
        return CDockablePane::WindowProc(message, wparam, lparam);
    }
}

CORVAPaneDialog::CORVAPaneDialog(CORVAModule &module, bool layout_enabled)
    : m_module(module), m_layout(layout_enabled)
{
}

CORVAPaneDialog::~CORVAPaneDialog()
{
    // The active pane's pointer is cleared separately, by the CDockablePane destructor.
    if (g_last_pane_dialog == this)
        g_last_pane_dialog = nullptr;
}

CORVAPaneDialog *CORVAPaneDialog::last_active() noexcept
{
    return g_last_pane_dialog;
}

// The counterpart of the UnregisterPane call in PostNcDestroy. Without a frame it does nothing.
void CORVAPaneDialog::register_with_frame()
{
    if (CORVAFrameWnd *frame = m_module.mgr().frame())
        frame->RegisterPane(this);
}

void CORVAPaneDialog::PostNcDestroy()
{
    if (CORVAFrameWnd *frame = m_module.mgr().frame())
        frame->UnregisterPane(this);
    CDockablePane::PostNcDestroy();
}
} // namespace ORVA
