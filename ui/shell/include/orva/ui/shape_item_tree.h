// The tree of vector data: items with check boxes or radio buttons for their visibility and an
// icon each, either an image of the tree's image list or a small glyph drawn in the item's colour.
// The tree is a check tree that is its own item handler.
#pragma once

#include <orva/ui/check_tree.h>
#include <orva/ui/controls.h>
#include <orva/ui/property_item.h>
#include <orva/ui/window_utils.h>

#include <cstdint>

namespace ORVA
{
// Geometry of a glyph: 1 line string, 2 polygon, 3 linear ring, 5 point symbol; the others
// (0 a point feature, 4 an empty multi-geometry) draw none.
enum GeometryType : int32_t
{
    geometry_point = 0,
    geometry_line_string = 1,
    geometry_polygon = 2,
    geometry_linear_ring = 3,
    geometry_multi = 4,
    geometry_point_symbol = 5
};

// The image indices of the tree's image list, owned by the caller and passed on to the items;
// entries are numbered from 1 as the items read them.
struct IconIndices
{
    static constexpr int count = 10;
    int32_t entries[count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t entry(int number) const noexcept { return number >= 1 && number <= count ? entries[number - 1] : -1; }
};

// The base of every item object that a shape item tree shows (as the tree item's data).
class CORVAShapeItemImpl : public CORVAPropertyItemImpl
{
public:
    explicit CORVAShapeItemImpl(const wchar_t *name = L"") { Rename(name); }

    // The image of the item, or -1 for a glyph; false when the item chooses none.
    virtual bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const;
    // The glyph's geometry and colour; false for no glyph.
    virtual bool GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const;
    virtual bool IsVisible() const;
    // A radio button in place of a check box.
    virtual bool IsRadio() const;
    virtual void UpdateVisible(bool visible);
};

class CORVAShapeItemTreeCtrl : public CORVATreeCtrl
{
public:
    CORVAShapeItemTreeCtrl() noexcept : CORVATreeCtrl(nullptr) {}
    CORVAShapeItemTreeCtrl(IORVATreeCtrl_ItemHandler *handler, const IconIndices *indices) noexcept
        : CORVATreeCtrl(handler), m_indices(indices)
    {
    }
    void SetIconIndices(const IconIndices *indices) noexcept { m_indices = indices; }
    const IconIndices *GetIconIndices() const noexcept { return m_indices; }

    int GetTreeItemState(const CORVATreeItem &item) override;
    bool SetTreeItemState(const CORVATreeItem &item, bool current, bool check) override;
    int PreventPropagationMode(const CORVATreeItem &item) override;

    // The shape item of a tree item, null when its data is none.
    CORVAShapeItemImpl *ShapeItem(HTREEITEM item) const;

    void OnNMCustomDraw(platform::ui::NMHDR *header, LRESULT *result);

protected:
    LRESULT itemPrePaint(platform::ui::NMTVCUSTOMDRAW &draw);
    void itemPostPaint(platform::ui::NMTVCUSTOMDRAW &draw);

    DECLARE_MESSAGE_MAP()

private:
    const IconIndices *m_indices = nullptr;
};
} // namespace ORVA
