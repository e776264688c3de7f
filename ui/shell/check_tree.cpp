// The check tree: tri-state propagation of the item handler's states, check-box toggling by mouse
// and keys, dragging of items onto each other, custom-drawn item boxes and the redraw guard.
#include <orva/ui/check_tree.h>
#include <orva/ui/cursors.h>

#include <platform/ui/controls.h>
#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstring>

namespace ORVA
{
namespace
{
constexpr UINT_PTR kScrollTimer = 1;
constexpr uint32_t kTreeNoTooltips = platform::TVS_NOTOOLTIPS;

bool is_real_item(HTREEITEM item) noexcept
{
    return item != nullptr && item != platform::TVI_ROOT;
}

// TVM_GETITEMRECT takes the item in the rectangle it fills.
bool tree_item_rect(const CTreeCtrl &tree, HTREEITEM item, RECT &rect)
{
    std::memcpy(&rect, &item, sizeof item);
    return tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)) != 0;
}
} // namespace

// ---- items --------------------------------------------------------------------------------------

uintptr_t CORVATreeItem::data_of(const CORVAPropertyItemImpl *item) noexcept
{
    // The trees' items keep their object as a CObject, so that any tree of the shell can ask
    // what kind of object an item shows.
    return reinterpret_cast<uintptr_t>(static_cast<const CObject *>(item));
}

CORVAPropertyItemImpl *CORVATreeItem::item_of(uintptr_t data) noexcept
{
    if (data == 0)
        return nullptr;
    return dynamic_cast<CORVAPropertyItemImpl *>(reinterpret_cast<CObject *>(data));
}

CORVATreeCtrl *CORVATreeItem::CheckTree() const noexcept
{
    return dynamic_cast<CORVATreeCtrl *>(m_pTree);
}

CORVATreeItem CORVATreeItem::InsertItem(const wchar_t *text, CORVAPropertyItemImpl *item, int image,
                                        int selected_image, HTREEITEM after, int overlay) const
{
    if (m_hTreeItem == nullptr || text == nullptr || m_pTree == nullptr || !m_pTree->IsWindow())
        return CORVATreeItem();
    CORVATreeItem made(CTreeItem::InsertItem(text, data_of(item), image, selected_image, after, overlay));
    m_pTree->Invalidate();
    return made;
}

CORVATreeItem CORVATreeItem::InsertItem(CORVAPropertyItemImpl *item, int image, int selected_image, HTREEITEM after,
                                        int overlay) const
{
    if (m_hTreeItem == nullptr || item == nullptr)
        return CORVATreeItem();
    return InsertItem(item->Name().GetString(), item, image, selected_image, after, overlay);
}

CORVATreeItem CORVATreeItem::InsertFolder(const wchar_t *text, CORVAPropertyItemImpl *item, HTREEITEM after) const
{
    const CORVATreeCtrl *tree = CheckTree();
    const int closed = tree != nullptr ? tree->CloseFolderIndex() : -1;
    const int open = tree != nullptr ? tree->OpenFolderIndex() : -1;
    return InsertItem(text, item, closed, open, after);
}

CORVATreeItem CORVATreeItem::InsertFolder(CORVAPropertyItemImpl *item, HTREEITEM after) const
{
    if (m_hTreeItem == nullptr || item == nullptr)
        return CORVATreeItem();
    return InsertFolder(item->Name().GetString(), item, after);
}

CORVAPropertyItemImpl *CORVATreeItem::GetRawItemPtr() const
{
    if (!is_real_item(m_hTreeItem) || m_pTree == nullptr)
        return nullptr;
    return item_of(m_pTree->GetItemData(m_hTreeItem));
}

intrusive_ptr<CORVAPropertyItemImpl> CORVATreeItem::GetItemPtr() const
{
    return intrusive_ptr<CORVAPropertyItemImpl>(GetRawItemPtr());
}

bool CORVATreeItem::UpdateName(const CORVAPropertyItemImpl *item)
{
    if (!is_real_item(m_hTreeItem) || m_pTree == nullptr || item == nullptr)
        return false;
    return m_pTree->SetItemText(m_hTreeItem, item->Name().GetString());
}

CORVATreeItem CORVATreeItem::FindItem(const CORVAPropertyItemImpl *item) const
{
    if (m_hTreeItem == nullptr || m_pTree == nullptr || item == nullptr)
        return CORVATreeItem();
    const CORVATreeItem child = GetChild();
    if (!child)
        return CORVATreeItem();
    // The first child's search covers its subtree and its following siblings with theirs.
    return CORVATreeItem(CTreeItem(child.m_hTreeItem, m_pTree).FindItem(data_of(item)));
}

CORVATreeItem CORVATreeItem::GetNextItem(unsigned code) const
{
    if (m_pTree == nullptr)
        return CORVATreeItem();
    return CORVATreeItem(m_pTree->GetNextItem(m_hTreeItem, code), m_pTree);
}

// ---- states -------------------------------------------------------------------------------------

CORVATreeCtrl::~CORVATreeCtrl() = default;

BEGIN_MESSAGE_MAP(CORVATreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(platform::TVN_BEGINDRAGW, OnBeginDrag)
ON_NOTIFY_REFLECT(platform::NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

int CORVATreeCtrl::GetTreeItemState(const CORVATreeItem &)
{
    return 0;
}

bool CORVATreeCtrl::SetTreeItemState(const CORVATreeItem &, bool current, bool)
{
    return current;
}

int CORVATreeCtrl::PreventPropagationMode(const CORVATreeItem &)
{
    return 0;
}

int CORVATreeCtrl::TIStateToState(int word) noexcept
{
    if ((word & 8) != 0)
        return -1;
    return word - (word > 4 ? 1 : 0) - 1;
}

int CORVATreeCtrl::StateImageToCheckBits(int image) noexcept
{
    if (image <= 0)
        return 0;
    return image < 4 ? (image & 3) : ((image + 1) & 3);
}

int CORVATreeCtrl::NormalizeState(int word) noexcept
{
    if (word != 0 && (word & 3) == 0)
        word |= 1;
    if ((word & 3) == 3)
        word &= ~2;
    return word;
}

CORVATreeItem CORVATreeCtrl::HitTest(POINT point, unsigned *flags)
{
    platform::ui::TVHITTESTINFO hit;
    hit.pt = point;
    SendMessage(platform::TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (flags != nullptr)
        *flags = hit.flags;
    return CORVATreeItem(hit.hItem, this);
}

bool CORVATreeCtrl::DeleteAllItems()
{
    if (!IsWindow())
        return false;
    return CTreeCtrl::DeleteAllItems();
}

int CORVATreeCtrl::read_state(const CORVATreeItem &item)
{
    return NormalizeState(m_handler->GetTreeItemState(item));
}

int CORVATreeCtrl::combine(const CORVATreeItem &item, int word, int children_bits)
{
    int own = (word & 3) == 2 ? 1 : 0;
    // Children that agree among themselves but not with the item ask the owner to follow them; a
    // refusal leaves the item mixed. The tree never pushes the item's state down.
    if ((children_bits == 1 || children_bits == 2) && (children_bits == 2 ? 1 : 0) != own)
        own = m_handler->SetTreeItemState(item, own != 0, children_bits == 2) ? 1 : 0;
    return (word & ~3) | (own != 0 ? 2 : 1) | children_bits;
}

void CORVATreeCtrl::set_state_image(const CORVATreeItem &item, int word)
{
    if (!is_real_item(item.m_hTreeItem))
        return;
    const int image = TIStateToState(word) + 1;
    SetItemState(item.m_hTreeItem, platform::ui::INDEXTOSTATEIMAGEMASK(static_cast<unsigned>(image)),
                 platform::TVIS_STATEIMAGEMASK);
}

int CORVATreeCtrl::UpdateStateBelow(const CORVATreeItem &item)
{
    int word = read_state(item);
    const int mode = m_handler->PreventPropagationMode(item);
    if (word != 0)
    {
        int children_bits = 0;
        int radios = 0;
        int others = 0;
        if ((mode & 2) == 0)
            for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
            {
                const int result = UpdateStateBelow(child);
                children_bits |= result & 3;
                if ((result & 4) != 0 && (result & 3) != 3)
                    ++radios;
                else
                    ++others;
            }
        word = combine(item, word, children_bits);
        // Radio buttons with one of them on: the parent shows checked, not mixed.
        if (radios > 0 && others == 0 && (word & 3) == 3)
            word &= ~1;
    }
    else if ((mode & 2) == 0)
        for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
            UpdateStateBelow(child);
    set_state_image(item, word);
    return word;
}

void CORVATreeCtrl::UpdateStateAbove(CORVATreeItem item)
{
    while (is_real_item(item.m_hTreeItem))
    {
        int word = read_state(item);
        if ((word & 3) != 0)
        {
            int children_bits = 0;
            for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
                children_bits |= StateImageToCheckBits(
                    static_cast<int>(GetItemState(child.m_hTreeItem, platform::TVIS_STATEIMAGEMASK) >> 12));
            word = combine(item, word, children_bits);
        }
        set_state_image(item, word);
        if ((m_handler->PreventPropagationMode(item) & 1) != 0)
            break;
        item = item.GetParent();
    }
}

bool CORVATreeCtrl::UpdateState(const CORVATreeItem &item)
{
    if (m_handler == nullptr)
        return false;
    UpdateStateBelow(item);
    if ((m_handler->PreventPropagationMode(item) & 1) == 0)
        UpdateStateAbove(item.GetParent());
    return true;
}

bool CORVATreeCtrl::UpdateChildState(const CORVATreeItem &item)
{
    if (m_handler == nullptr)
        return false;
    for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
        UpdateStateBelow(child);
    UpdateStateAbove(item);
    return true;
}

void CORVATreeCtrl::toggle_state(HTREEITEM item)
{
    CWnd *parent = GetParent();
    if (parent == nullptr || item == nullptr)
        return;
    NMORVATREECHECK record;
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = ORVA_TVN_CHECKCHANGED;
    record.item = item;
    record.current = CTreeItem(item, this).GetState();
    record.check = record.current == 0;
    // The owner changes its data and refreshes the states; the tree changes nothing itself.
    parent->SendMessage(platform::WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CORVATreeCtrl::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    const bool checks = (GetStyle() & platform::TVS_CHECKBOXES) != 0;
    switch (message)
    {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
        if (checks)
        {
            unsigned flags = 0;
            const CORVATreeItem hit =
                HitTest(POINT{platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam)}, &flags);
            if (hit && (flags & platform::TVHT_ONITEMSTATEICON) != 0)
            {
                SelectItem(hit.m_hTreeItem);
                toggle_state(hit.m_hTreeItem);
                return 0;
            }
        }
        break;
    case platform::WM_RBUTTONDOWN:
        DragCancel();
        break;
    case platform::WM_KEYDOWN:
        if (wparam == platform::VK_ESCAPE)
            DragCancel();
        else if (wparam == platform::VK_SPACE && checks)
        {
            if (HTREEITEM caret = CTreeCtrl::GetSelectedItem())
                toggle_state(caret);
            return 0;
        }
        break;
    case platform::WM_CHAR:
        // The control would toggle the box on its own.
        if (wparam == L' ' && checks)
            return 0;
        break;
    case platform::WM_MOUSEMOVE:
        if (IsDragging())
            drag_move(POINT{platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam)});
        break;
    case platform::WM_LBUTTONUP:
        if (IsDragging())
            on_drop();
        break;
    case platform::WM_MOUSEWHEEL:
        if (IsDragging())
        {
            m_drag_view.shown = false;
            const LRESULT result = CTreeCtrl::WindowProc(message, wparam, lparam);
            POINT cursor = platform::ui::table().cursor_pos();
            ScreenToClient(&cursor);
            drag_move(cursor);
            return result;
        }
        break;
    case platform::WM_TIMER:
        if (wparam == kScrollTimer)
        {
            on_scroll_timer();
            return 0;
        }
        break;
    case platform::WM_CANCELMODE: {
        const LRESULT result = CTreeCtrl::WindowProc(message, wparam, lparam);
        DragCancel();
        return result;
    }
    case platform::WM_CONTEXTMENU:
        return 0;
    case platform::WM_SETREDRAW:
        m_redraw = wparam != 0;
        break;
    default:
        break;
    }
    return CTreeCtrl::WindowProc(message, wparam, lparam);
}

void CORVATreeCtrl::OnCustomDraw(platform::ui::NMHDR *header, LRESULT *result)
{
    auto &draw = *reinterpret_cast<platform::ui::NMTVCUSTOMDRAW *>(header);
    *result = platform::CDRF_DODEFAULT;
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    switch (draw.nmcd.dwDrawStage)
    {
    case platform::CDDS_PREPAINT:
        *result = platform::CDRF_NOTIFYITEMDRAW;
        break;
    case platform::CDDS_ITEMPREPAINT:
        if (dynamic_cast<IORVACustomDrawTreeItem *>(CORVATreeItem(item, this).GetRawItemPtr()) != nullptr)
            *result = platform::CDRF_NOTIFYPOSTPAINT;
        break;
    case platform::CDDS_ITEMPOSTPAINT: {
        auto *drawn = dynamic_cast<IORVACustomDrawTreeItem *>(CORVATreeItem(item, this).GetRawItemPtr());
        platform::ui::CDC *dc = platform::ui::CDC::FromHandle(draw.nmcd.hdc);
        RECT text{};
        if (drawn != nullptr && dc != nullptr && tree_item_rect(*this, item, text))
            drawn->DrawTreeItem(*dc, RECT{text.left - 18, text.top, text.left - 2, text.bottom});
        break;
    }
    default:
        break;
    }
}

// ---- dragging -----------------------------------------------------------------------------------

std::unique_ptr<CImageList> CORVATreeCtrl::CreateDragImage(HTREEITEM item)
{
    RECT text{};
    if (!tree_item_rect(*this, item, text))
        return nullptr;
    auto image = std::make_unique<CImageList>();
    const int width = std::max(static_cast<int>(text.right - text.left), 1);
    const int height = std::max(static_cast<int>(text.bottom - text.top), 1);
    if (!image->Create(width, height, platform::ui::ILC_COLOR32, 1, 0) || !image->SetImageCount(1))
        return nullptr;
    return image;
}

void CORVATreeCtrl::OnBeginDrag(platform::ui::NMHDR *header, LRESULT *result)
{
    const auto &info = *reinterpret_cast<const platform::ui::NMTREEVIEWW *>(header);
    const HTREEITEM item = info.itemNew.hItem;
    CORVAPropertyItemImpl *data = CORVATreeItem(item, this).GetRawItemPtr();
    if (!is_real_item(item) || data == nullptr || IsDragging() || !data->OnBeginDrag())
    {
        *result = 1;
        return;
    }
    *result = 0;
    m_drag.dragged = CORVATreeItem(item, this);
    m_first_visible = CORVATreeItem(GetNextItem(nullptr, platform::TVGN_FIRSTVISIBLE), this);
    m_drag_image = CreateDragImage(item);
    if (m_drag_image == nullptr)
    {
        m_drag.dragged = CORVATreeItem();
        return;
    }
    m_saved_tooltips = GetStyle() & kTreeNoTooltips;
    ModifyStyle(0, kTreeNoTooltips);
    SetCapture();
    RECT text{};
    tree_item_rect(*this, item, text);
    TVITEMW images{};
    images.mask = platform::TVIF_HANDLE | platform::TVIF_IMAGE;
    images.hItem = item;
    GetItem(&images);
    m_drag_view.hot_spot = POINT{info.ptDrag.x - text.left + (images.iImage != 0 ? 19 : 0), info.ptDrag.y - text.top};
    m_drag.target = CORVATreeItem();
    m_effect = 0;
    SelectItem(item);
    SetItemState(item, 0, platform::TVIS_SELECTED);
    UpdateWindow();
    m_drag_view.position = info.ptDrag;
    m_drag_view.shown = true;
}

void CORVATreeCtrl::restart_scroll_timer(int interval)
{
    if (m_scroll_timer && m_scroll_interval == interval)
        return;
    if (m_scroll_timer)
        KillTimer(kScrollTimer);
    m_scroll_timer = SetTimer(kScrollTimer, static_cast<unsigned>(interval)) != 0;
    m_scroll_interval = m_scroll_timer ? interval : 0;
}

void CORVATreeCtrl::drag_move(POINT client)
{
    m_drag_view.shown = false;
    const CORVATreeItem first(GetNextItem(nullptr, platform::TVGN_FIRSTVISIBLE), this);
    if (first != m_first_visible)
    {
        m_first_visible = first;
        UpdateWindow();
    }
    RECT area{};
    GetClientRect(&area);
    const bool inside = client.x >= area.left && client.x < area.right && client.y >= area.top && client.y < area.bottom;
    CORVAPropertyItemImpl *data = m_drag.dragged.GetRawItemPtr();
    if (inside)
    {
        unsigned flags = 0;
        const CORVATreeItem hit = HitTest(client, &flags);
        constexpr unsigned on_item =
            platform::TVHT_ONITEMICON | platform::TVHT_ONITEMLABEL | platform::TVHT_ONITEMSTATEICON;
        m_drag.target = (flags & on_item) != 0 ? hit : CORVATreeItem();
        m_effect = data != nullptr ? static_cast<uint32_t>(data->OnDragMove(m_drag)) : 0;
    }
    else
        m_effect = 0;
    if (m_effect == 1 || m_effect == 2 || m_effect == 4)
    {
        Select(m_drag.target.m_hTreeItem, platform::TVGN_DROPHILITE);
        const HCURSOR cursor = m_effect == 1   ? LoadArrowNormalCopyCursor()
                               : m_effect == 2 ? LoadArrowNormalMoveCursor()
                                               : LoadArrowNormalLinkCursor();
        platform::ui::set_module_cursor(cursor);
    }
    else
    {
        Select(nullptr, platform::TVGN_DROPHILITE);
        platform::ui::table().set_cursor(platform::IDC_NO);
    }
    m_drag_view.position = client;
    m_drag_view.shown = true;
    if (!inside)
    {
        if (!m_scroll_timer)
            restart_scroll_timer(100);
    }
    else if (m_scroll_timer)
    {
        KillTimer(kScrollTimer);
        m_scroll_timer = false;
        m_scroll_interval = 0;
    }
}

void CORVATreeCtrl::on_scroll_timer()
{
    POINT cursor = platform::ui::table().cursor_pos();
    ScreenToClient(&cursor);
    RECT area{};
    GetClientRect(&area);
    int distance = 0;
    if (IsDragging() && cursor.y < area.top)
    {
        SendMessage(platform::WM_VSCROLL, platform::SB_LINEUP);
        distance = area.top - cursor.y;
    }
    else if (IsDragging() && cursor.y >= area.bottom)
    {
        SendMessage(platform::WM_VSCROLL, platform::SB_LINEDOWN);
        distance = cursor.y - area.bottom + 1;
    }
    else
    {
        if (m_scroll_timer)
            KillTimer(kScrollTimer);
        m_scroll_timer = false;
        m_scroll_interval = 0;
        return;
    }
    restart_scroll_timer(distance > 30 ? 50 : 100);
}

void CORVATreeCtrl::end_drag()
{
    if (m_scroll_timer)
        KillTimer(kScrollTimer);
    m_scroll_timer = false;
    m_scroll_interval = 0;
    m_drag_image.reset();
    m_drag_view = drag_image_view{};
    if (GetCapture() == this || platform::ui::table().get_capture() == m_hWnd)
        platform::ui::table().release_capture();
    m_drag.target = CORVATreeItem();
    m_drag.dragged = CORVATreeItem();
    ModifyStyle(kTreeNoTooltips & ~m_saved_tooltips, m_saved_tooltips);
}

void CORVATreeCtrl::on_drop()
{
    if (m_scroll_timer)
        KillTimer(kScrollTimer);
    m_scroll_timer = false;
    m_scroll_interval = 0;
    m_drag_view.shown = false;
    Select(nullptr, platform::TVGN_DROPHILITE);
    m_drag.select_after_drop = CORVATreeItem();
    CORVAPropertyItemImpl *data = m_drag.dragged.GetRawItemPtr();
    const bool effect = m_effect == 1 || m_effect == 2 || m_effect == 4;
    if (data != nullptr && effect && data->OnDrop(m_drag))
    {
        if (m_drag.target)
            Expand(m_drag.target.m_hTreeItem, platform::TVE_EXPAND);
        if (m_drag.select_after_drop)
            SelectItem(m_drag.select_after_drop.m_hTreeItem);
    }
    else
    {
        SelectItem(m_drag.dragged.m_hTreeItem);
        SetItemState(m_drag.dragged.m_hTreeItem, platform::TVIS_SELECTED, platform::TVIS_SELECTED);
    }
    end_drag();
}

void CORVATreeCtrl::DragCancel()
{
    if (!IsDragging())
        return;
    m_drag_view.shown = false;
    Select(nullptr, platform::TVGN_DROPHILITE);
    SelectItem(m_drag.dragged.m_hTreeItem);
    SetItemState(m_drag.dragged.m_hTreeItem, platform::TVIS_SELECTED, platform::TVIS_SELECTED);
    end_drag();
}

// ---- redraw guard -------------------------------------------------------------------------------

CORVATreeCtrl::CDisableRedraw::CDisableRedraw(CORVATreeCtrl *tree) : m_tree(tree)
{
    if (m_tree == nullptr || !m_tree->m_redraw)
        return;
    m_switched = true;
    if (m_tree->IsWindow())
        m_tree->SendMessage(platform::WM_SETREDRAW, 0);
}

CORVATreeCtrl::CDisableRedraw::~CDisableRedraw()
{
    if (!m_switched || !m_tree->IsWindow())
        return;
    m_tree->Invalidate(true);
    m_tree->SendMessage(platform::WM_SETREDRAW, 1);
}

void CORVATreeCtrl::CDisableRedraw::SetRedraw(bool on)
{
    if (m_tree == nullptr || !m_tree->IsWindow())
        return;
    if (on)
        m_tree->Invalidate(true);
    m_tree->SendMessage(platform::WM_SETREDRAW, on ? 1 : 0);
}

// ---- item cache ---------------------------------------------------------------------------------

CORVATreeItemCache::CORVATreeItemCache(const CORVATreeItem &item) : m_tree(item.m_pTree)
{
    if (m_tree == nullptr)
        return;
    size_t count = 0;
    for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
        ++count;
    m_items.reserve(count);
    for (CORVATreeItem child = item.GetChild(); child; child = child.GetNextSibling())
        m_items.emplace_back(m_tree->GetItemData(child.m_hTreeItem), child.m_hTreeItem);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

CORVATreeItem CORVATreeItemCache::Find(uintptr_t data) const
{
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), data,
                                     [](const auto &entry, uintptr_t value) { return entry.first < value; });
    if (at == m_items.end() || at->first != data)
        return CORVATreeItem();
    return CORVATreeItem(at->second, m_tree);
}
} // namespace ORVA
