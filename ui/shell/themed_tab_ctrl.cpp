// The themed tab control: its background brush and reordering the tabs by dragging, each move
// asked of the parent through WM_NOTIFY.
#include <orva/ui/themed_tab.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
namespace
{
CPoint tab_point(LPARAM lparam)
{
    return CPoint(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
}
} // namespace

// The handle is null while m_brush holds no object, which is how UpdateBackgroundBrush leaves it.
platform::ui::HBRUSH CORVAThemedTabCtrl::GetBrush()
{
    return static_cast<platform::ui::HBRUSH>(m_brush.GetSafeHandle());
}

void CORVAThemedTabCtrl::UpdateBackgroundBrush()
{
    // The brush would be a picture of the themed tab body; the toolkits here draw notebook pages
    // with their own background and there are no visual-style images to print, so the pages
    // keep the dialog colours (no brush).
    m_brush.DeleteObject();
}

void CORVAThemedTabCtrl::PreSubclassWindow()
{
    UpdateBackgroundBrush();
    CTabCtrl::PreSubclassWindow();
}

// Gives the index of the tab under a client point, or -1 when the point is on no tab.
int CORVAThemedTabCtrl::hitTest(const CPoint &point) const
{
    platform::ui::TCHITTESTINFO hit;
    hit.pt = point;
    return static_cast<int>(SendMessage(platform::TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Only x is compared, with the right edge excluded, so the pointer may wander above or below the
// tab row and still count as inside. An index without a rectangle gives false.
bool CORVAThemedTabCtrl::checkInner(int index, const CPoint &point) const
{
    RECT item{};
    if (SendMessage(platform::TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == 0)
        return false;
    return point.x >= item.left && point.x < item.right;
}

// Asks the parent to move a tab; a nonzero answer means it agreed. The items are not reordered
// here: the caller next reads the rectangle at the new index and selects it, so the parent has to
// finish the move before it answers. Having no parent counts as a refusal.
bool CORVAThemedTabCtrl::notifySwapTab(int from, int to)
{
    CWnd *parent = GetParent();
    if (parent == nullptr || parent->m_hWnd == nullptr)
        return false;
    swap_tab_notify record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<unsigned>(kSwapTabCode);
    record.from = from;
    record.to = to;
    return parent->SendMessage(platform::WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()),
                               reinterpret_cast<LPARAM>(&record)) != 0;
}

void CORVAThemedTabCtrl::OnLButtonDownDrag(const CPoint &point)
{
    // The hit is taken before Default() runs; comparing it with the selection afterwards shows
    // whether the pressed tab really became current.
    const int hit = hitTest(point);
    // The default handling selects the tab (or not, when the selection change is refused).
    Default();
    if (hit < 0 || hit != GetCurSel())
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    // DragDetect wants screen coordinates and returns true once the pointer leaves a small area
    // with the button held, so a plain click ends here.
    if (!DragDetect(m_hWnd, screen))
        return;
    m_inside = checkInner(hit, point);
    m_dragIndex = hit;
    m_dragging = true;
    SetCapture();
}

void CORVAThemedTabCtrl::OnMouseMoveDrag(const CPoint &point)
{
    // While m_inside is set, the target is simply the tab under the pointer, even several places
    // away. After a swap that left the pointer outside the dragged tab, moves go one place at a
    // time and only past a threshold, until the pointer is over the tab again. Without this, tabs
    // of unequal width would keep swapping back and forth under a still pointer.
    if (!m_inside)
        m_inside = checkInner(m_dragIndex, point);
    const int hit = hitTest(point);
    if (hit < 0 || hit == m_dragIndex)
        return;
    int target = hit;
    if (!m_inside)
    {
        RECT dragged{};
        SendMessage(platform::TCM_GETITEMRECT, static_cast<WPARAM>(m_dragIndex), reinterpret_cast<LPARAM>(&dragged));
        const int width = dragged.right - dragged.left;
        RECT neighbour{};
        if (hit < m_dragIndex)
        {
            target = m_dragIndex - 1;
            SendMessage(platform::TCM_GETITEMRECT, static_cast<WPARAM>(target), reinterpret_cast<LPARAM>(&neighbour));
            // The pointer must already be where the dragged tab will land, less 5 pixels. With a
            // dragged width of 40 and a neighbour at 100 to 200, the swap waits for x < 135; the
            // tab then covers 100 to 140.
            if (!(point.x < neighbour.left + width - 5))
                return;
        }
        else
        {
            target = m_dragIndex + 1;
            SendMessage(platform::TCM_GETITEMRECT, static_cast<WPARAM>(target), reinterpret_cast<LPARAM>(&neighbour));
            // The mirror case: with the same widths the swap waits for x >= 165, and the tab then
            // covers 160 to 200.
            if (!(point.x >= neighbour.right - width + 5))
                return;
        }
    }
    if (!notifySwapTab(m_dragIndex, target))
        return;
    m_dragIndex = target;
    m_inside = checkInner(target, point);
    SetCurSel(target);
}

bool CORVAThemedTabCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_SIZE:
        UpdateBackgroundBrush();
        break;
    case platform::WM_LBUTTONDOWN:
        if (!m_dragEnabled)
            break;
        OnLButtonDownDrag(tab_point(lparam));
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::WM_MOUSEMOVE:
        Default();
        if (m_dragging)
            OnMouseMoveDrag(tab_point(lparam));
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::WM_LBUTTONUP:
        Default();
        if (m_dragging)
        {
            if (CWnd::GetCapture() == this)
                platform::ui::table().release_capture();
            m_dragging = false;
        }
        if (result != nullptr)
            *result = 0;
        return true;
    // Losing the capture ends the drag even when no button release arrives; the message still goes
    // on to the base class.
    case platform::WM_CAPTURECHANGED:
        m_dragging = false;
        break;
    default:
        break;
    }
    return CTabCtrl::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
