// The tree control with an item handler, shape items, and the shape item tree's states and icons.
#include <orva/ui/shape_item_tree.h>

#include <platform/ui/dc.h>

namespace ORVA
{
bool CORVAShapeItemImpl::IconImageIndex(bool, const IconIndices *, int &) const
{
    return false;
}
bool CORVAShapeItemImpl::GeometryTypeAndColor(GeometryType &, platform::COLORREF &) const
{
    return false;
}
bool CORVAShapeItemImpl::IsVisible() const
{
    return false;
}
bool CORVAShapeItemImpl::IsRadio() const
{
    return false;
}
void CORVAShapeItemImpl::UpdateVisible(bool) {}

BEGIN_MESSAGE_MAP(CORVAShapeItemTreeCtrl, CORVATreeCtrl)
ON_NOTIFY_REFLECT(platform::NM_CUSTOMDRAW, OnNMCustomDraw)
END_MESSAGE_MAP()

CORVAShapeItemImpl *CORVAShapeItemTreeCtrl::ShapeItem(HTREEITEM item) const
{
    if (item == nullptr || item == platform::TVI_ROOT)
        return nullptr;
    // The tree's items carry the object they show (a command target) as their data.
    auto *object = reinterpret_cast<CObject *>(GetItemData(item));
    return dynamic_cast<CORVAShapeItemImpl *>(object);
}

int CORVAShapeItemTreeCtrl::GetTreeItemState(const CORVATreeItem &item)
{
    const CORVAShapeItemImpl *shape = ShapeItem(item.TreeItem());
    if (shape == nullptr)
        return 0;
    const bool visible = shape->IsVisible();
    if (shape->IsRadio())
        return visible ? 6 : 5;
    return visible ? 2 : 1;
}

bool CORVAShapeItemTreeCtrl::SetTreeItemState(const CORVATreeItem &item, bool current, bool check)
{
    CORVAShapeItemImpl *shape = ShapeItem(item.TreeItem());
    if (shape == nullptr)
        return current;
    shape->UpdateVisible(check);
    return shape->IsVisible();
}

int CORVAShapeItemTreeCtrl::PreventPropagationMode(const CORVATreeItem &)
{
    return 0;
}

void CORVAShapeItemTreeCtrl::OnNMCustomDraw(platform::ui::NMHDR *header, LRESULT *result)
{
    auto &draw = *reinterpret_cast<platform::ui::NMTVCUSTOMDRAW *>(header);
    switch (draw.nmcd.dwDrawStage)
    {
    case platform::CDDS_PREPAINT:
        *result = platform::CDRF_NOTIFYITEMDRAW;
        break;
    case platform::CDDS_ITEMPREPAINT:
        *result = itemPrePaint(draw);
        break;
    case platform::CDDS_ITEMPOSTPAINT:
        itemPostPaint(draw);
        *result = platform::CDRF_DODEFAULT;
        break;
    default:
        *result = platform::CDRF_DODEFAULT;
        break;
    }
}

LRESULT CORVAShapeItemTreeCtrl::itemPrePaint(platform::ui::NMTVCUSTOMDRAW &draw)
{
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    const CORVAShapeItemImpl *shape = ShapeItem(item);
    if (m_indices == nullptr || shape == nullptr)
        return platform::CDRF_DODEFAULT;
    const bool expanded =
        ItemHasChildren(item) &&
        (GetItemState(item, platform::TVIS_EXPANDED | platform::TVIS_EXPANDPARTIAL) &
         (platform::TVIS_EXPANDED | platform::TVIS_EXPANDPARTIAL)) != 0;
    int index = -1;
    if (!shape->IconImageIndex(expanded, m_indices, index))
        return platform::CDRF_DODEFAULT;
    if (index < 0)
        return platform::CDRF_NOTIFYPOSTPAINT;
    TVITEMW current{};
    current.mask = platform::TVIF_HANDLE | platform::TVIF_IMAGE | platform::TVIF_SELECTEDIMAGE;
    current.hItem = item;
    if (GetItem(&current) && current.iImage != index)
    {
        current.iImage = index;
        current.iSelectedImage = index;
        SetItem(&current);
    }
    return platform::CDRF_DODEFAULT;
}

void CORVAShapeItemTreeCtrl::itemPostPaint(platform::ui::NMTVCUSTOMDRAW &draw)
{
    using platform::ui::CBrush;
    using platform::ui::CPen;
    using platform::ui::CPoint;
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    const CORVAShapeItemImpl *shape = ShapeItem(item);
    GeometryType type = geometry_point;
    platform::COLORREF colour = 0;
    if (m_indices == nullptr || shape == nullptr || !shape->GeometryTypeAndColor(type, colour))
        return;
    platform::ui::CDC *dc = platform::ui::CDC::FromHandle(draw.nmcd.hdc);
    RECT label{};
    *reinterpret_cast<HTREEITEM *>(&label) = item;
    if (dc == nullptr || SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)) == 0)
        return;
    const RECT box{label.left - 19, label.top, label.left - 3, label.bottom};
    auto background = static_cast<platform::COLORREF>(SendMessage(platform::TVM_GETBKCOLOR));
    if (background == static_cast<platform::COLORREF>(-1))
    {
        const platform::ui::window_table *table = platform::ui::window_table::current();
        background = table != nullptr ? table->sys_color(platform::COLOR_WINDOW) : platform::ui::RGB(255, 255, 255);
    }
    dc->FillSolidRect(&box, background);

    CPen pen;
    pen.CreatePen(platform::ui::PS_SOLID, 1, platform::ui::RGB(0x80, 0x80, 0x80));
    CBrush brush(colour);
    CPen *old_pen = dc->SelectObject(&pen);
    CBrush *old_brush = dc->SelectObject(&brush);
    const int l = box.left;
    const int t = box.top;
    const auto dots = [dc](const POINT *points, int count)
    {
        for (int i = 0; i < count; ++i)
            dc->Ellipse(points[i].x - 3, points[i].y - 3, points[i].x + 3, points[i].y + 3);
    };
    switch (type)
    {
    case geometry_line_string: {
        const POINT line[] = {{l + 1, t + 5}, {l + 4, t + 12}, {l + 9, t + 3}, {l + 14, t + 7}};
        dc->Polyline(line, 4);
        dots(line, 4);
        break;
    }
    case geometry_polygon: {
        const POINT polygon[] = {{l, t + 7}, {l + 7, t + 14}, {l + 12, t + 12}, {l + 15, t + 6}, {l + 6, t + 1}};
        dc->Polygon(polygon, 5);
        break;
    }
    case geometry_linear_ring: {
        const POINT ring[] = {{l + 1, t + 7}, {l + 7, t + 13}, {l + 14, t + 6}, {l + 6, t + 2}, {l + 1, t + 7}};
        dc->Polyline(ring, 5);
        dots(ring, 4);
        break;
    }
    case geometry_point_symbol: {
        const int cx = (box.left + box.right) / 2;
        const int cy = (box.top + box.bottom) / 2;
        dc->Ellipse(cx - 5, cy - 5, cx + 5, cy + 5);
        break;
    }
    default:
        break;
    }
    dc->SelectObject(old_brush);
    dc->SelectObject(old_pen);
}
} // namespace ORVA
