// The check tree of the shell's object trees: every item carries a property item as its data and
// shows a check box or radio button whose state an item handler gives; parents keep a tri-state
// check state (unchecked, checked, mixed) from their children; items are dragged onto each other
// with the decisions left to the property items; a guard switches drawing off for bulk updates.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/ui/controls.h>
#include <orva/ui/property_item.h>
#include <orva/ui/window_utils.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ORVA
{
class CORVATreeCtrl;

// One tree item: the tree control and the item handle. Empty when the handle is null; the root is
// TVI_ROOT. Equality compares the handles only.
class CORVATreeItem : public CTreeItem
{
public:
    using CTreeItem::CTreeItem;
    CORVATreeItem() noexcept = default;
    CORVATreeItem(const CTreeItem &item) noexcept : CTreeItem(item) {}

    explicit operator bool() const noexcept { return m_hTreeItem != nullptr; }
    bool operator==(const CORVATreeItem &other) const noexcept { return m_hTreeItem == other.m_hTreeItem; }
    bool operator!=(const CORVATreeItem &other) const noexcept { return m_hTreeItem != other.m_hTreeItem; }

    // The tree as a check tree; null for another tree control.
    CORVATreeCtrl *CheckTree() const noexcept;
    // The plain forms by item data stay available.
    using CTreeItem::FindItem;
    using CTreeItem::InsertItem;

    // A child with the text and the property item as data; images when >= 0, the overlay when
    // > 0; after the given item or last. Empty when this item, the text or the window is missing.
    CORVATreeItem InsertItem(const wchar_t *text, CORVAPropertyItemImpl *item, int image = -1,
                             int selected_image = -1, HTREEITEM after = nullptr, int overlay = 0) const;
    // The same with the property item's name as text; empty without a property item.
    CORVATreeItem InsertItem(CORVAPropertyItemImpl *item, int image = -1, int selected_image = -1,
                             HTREEITEM after = nullptr, int overlay = 0) const;
    CORVATreeItem InsertItem(const intrusive_ptr<CORVAPropertyItemImpl> &item, int image = -1,
                             int selected_image = -1, HTREEITEM after = nullptr, int overlay = 0) const
    {
        return InsertItem(item.get(), image, selected_image, after, overlay);
    }
    // A child with the tree's closed-folder image and its open-folder image when selected.
    CORVATreeItem InsertFolder(const wchar_t *text, CORVAPropertyItemImpl *item, HTREEITEM after = nullptr) const;
    CORVATreeItem InsertFolder(CORVAPropertyItemImpl *item, HTREEITEM after = nullptr) const;
    CORVATreeItem InsertFolder(const intrusive_ptr<CORVAPropertyItemImpl> &item, HTREEITEM after = nullptr) const
    {
        return InsertFolder(item.get(), after);
    }

    // The item data: null for an empty item or the root.
    intrusive_ptr<CORVAPropertyItemImpl> GetItemPtr() const;
    CORVAPropertyItemImpl *GetRawItemPtr() const;
    bool UpdateName(const CORVAPropertyItemImpl *item);
    // The item below this one whose data is the property item (depth first).
    CORVATreeItem FindItem(const CORVAPropertyItemImpl *item) const;
    CORVATreeItem FindItem(const intrusive_ptr<CORVAPropertyItemImpl> &item) const { return FindItem(item.get()); }
    CORVATreeItem GetNextItem(unsigned code) const;
    CORVATreeItem GetParent() const { return GetNextItem(platform::TVGN_PARENT); }
    CORVATreeItem GetChild() const { return GetNextItem(platform::TVGN_CHILD); }
    CORVATreeItem GetNextSibling() const { return GetNextItem(platform::TVGN_NEXT); }

    // The data word as the tree keeps it, and back.
    static uintptr_t data_of(const CORVAPropertyItemImpl *item) noexcept;
    static CORVAPropertyItemImpl *item_of(uintptr_t data) noexcept;
};

// What a tree asks of the owner of its items.
class IORVATreeCtrl_ItemHandler
{
public:
    // The state word: 0 no box; bits 0-1 1 unchecked, 2 checked, 3 mixed; bit 2 a radio button;
    // bit 3 no state image although the word is not 0.
    virtual int GetTreeItemState(const CORVATreeItem &item) = 0;
    // The owner's answer to a wanted check state: the check state after the call.
    virtual bool SetTreeItemState(const CORVATreeItem &item, bool current, bool wanted) = 0;
    // Bit 0 stops the upward update at the item, bit 1 keeps the downward update out of its
    // children.
    virtual int PreventPropagationMode(const CORVATreeItem &item) = 0;

protected:
    ~IORVATreeCtrl_ItemHandler() = default;
};

// Handed to the property items while one of them is dragged.
struct ORVADragInfo
{
    CORVATreeItem dragged;
    // Empty while the cursor is over no item.
    CORVATreeItem target;
    // Filled by a drop handler that wants another item selected afterwards.
    CORVATreeItem select_after_drop;
};

// A tree item's data that draws into the 16-pixel box left of the item's text.
class IORVACustomDrawTreeItem
{
public:
    virtual void DrawTreeItem(platform::ui::CDC &dc, const RECT &rect) = 0;

protected:
    ~IORVACustomDrawTreeItem() = default;
};

// The notification record of a check toggle (code 1000 to the tree's parent).
struct NMORVATREECHECK
{
    platform::ui::NMHDR hdr;
    HTREEITEM item = nullptr;
    // -1 no box, 0 unchecked or off, 1 checked or on, 2 mixed.
    int32_t current = -1;
    bool check = false;
};

inline constexpr unsigned ORVA_TVN_CHECKCHANGED = 1000;
inline constexpr unsigned ORVA_TVN_PANEACTIVATE = 1001;

class CORVATreeCtrl : public CTreeCtrl, public IORVATreeCtrl_ItemHandler
{
public:
    CORVATreeCtrl() noexcept : CORVATreeCtrl(nullptr) {}
    explicit CORVATreeCtrl(IORVATreeCtrl_ItemHandler *handler) noexcept : m_handler(handler) {}
    ~CORVATreeCtrl() override;

    // The tree's own default handling: no boxes, every change refused, propagation free.
    int GetTreeItemState(const CORVATreeItem &item) override;
    bool SetTreeItemState(const CORVATreeItem &item, bool current, bool wanted) override;
    int PreventPropagationMode(const CORVATreeItem &item) override;

    void SetItemHandler(IORVATreeCtrl_ItemHandler *handler) noexcept { m_handler = handler; }
    IORVATreeCtrl_ItemHandler *GetItemHandler() const noexcept { return m_handler; }
    void SetFolderImage(int open, int closed) noexcept
    {
        m_open_folder = open;
        m_closed_folder = closed;
    }
    int OpenFolderIndex() const noexcept { return m_open_folder; }
    int CloseFolderIndex() const noexcept { return m_closed_folder; }
    bool IsRedrawEnabled() const noexcept { return m_redraw; }

    CORVATreeItem GetRootItem() { return CORVATreeItem(platform::TVI_ROOT, this); }
    CORVATreeItem GetSelectedItem() { return CORVATreeItem(CTreeCtrl::GetSelectedItem(), this); }
    CORVATreeItem HitTest(POINT point, unsigned *flags = nullptr);
    bool DeleteAllItems();

    // The states of the item's subtree, then (unless the item stops it) of its ancestors; false
    // without a handler.
    bool UpdateState(const CORVATreeItem &item);
    // The states of each child's subtree, then of the item and its ancestors.
    bool UpdateChildState(const CORVATreeItem &item);
    // Ends a running drag without dropping.
    void DragCancel();
    bool IsDragging() const noexcept { return m_drag_image != nullptr; }
    const ORVADragInfo &DragInfo() const noexcept { return m_drag; }
    uint32_t DropEffect() const noexcept { return m_effect; }

    // The state word's image: -1 for none (bit 3), otherwise its 0-based place in the state list.
    static int TIStateToState(int word) noexcept;
    // The check bits that a state image index stands for (0 for none).
    static int StateImageToCheckBits(int image) noexcept;
    // A non-zero word without check bits is unchecked; both check bits count as unchecked.
    static int NormalizeState(int word) noexcept;

    // The drag image as the user would see it: where it is and whether it shows.
    struct drag_image_view
    {
        bool shown = false;
        POINT hot_spot{0, 0};
        POINT position{0, 0};
    };
    const drag_image_view &DragImageView() const noexcept { return m_drag_view; }

    class CDisableRedraw
    {
    public:
        explicit CDisableRedraw(CORVATreeCtrl *tree);
        explicit CDisableRedraw(CORVATreeCtrl &tree) : CDisableRedraw(&tree) {}
        ~CDisableRedraw();
        CDisableRedraw(const CDisableRedraw &) = delete;
        CDisableRedraw &operator=(const CDisableRedraw &) = delete;
        void SetRedraw(bool on);

    private:
        CORVATreeCtrl *m_tree;
        bool m_switched = false;
    };

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void OnBeginDrag(platform::ui::NMHDR *header, LRESULT *result);
    void OnCustomDraw(platform::ui::NMHDR *header, LRESULT *result);
    // A picture of the item's label to drag; null when the item is not shown.
    virtual std::unique_ptr<CImageList> CreateDragImage(HTREEITEM item);

    DECLARE_MESSAGE_MAP()

private:
    // The project classes refresh parts of the tree themselves.
    friend class CORVAProjectImpl;
    friend class CORVAProjectItemCollection;
    friend class CORVAProjectModule;
    friend class CORVAImportProjectDialog;

    int UpdateStateBelow(const CORVATreeItem &item);
    void UpdateStateAbove(CORVATreeItem item);
    int read_state(const CORVATreeItem &item);
    int combine(const CORVATreeItem &item, int word, int children_bits);
    void set_state_image(const CORVATreeItem &item, int word);
    void toggle_state(HTREEITEM item);
    void drag_move(POINT client);
    void on_drop();
    void end_drag();
    void on_scroll_timer();
    void restart_scroll_timer(int interval);

    int m_open_folder = -1;
    int m_closed_folder = -1;
    IORVATreeCtrl_ItemHandler *m_handler;
    ORVADragInfo m_drag;
    std::unique_ptr<CImageList> m_drag_image;
    uint32_t m_effect = 0;
    CORVATreeItem m_first_visible;
    uint32_t m_saved_tooltips = 0;
    bool m_scroll_timer = false;
    int32_t m_scroll_interval = 0;
    bool m_redraw = true;
    drag_image_view m_drag_view;
};

// The children of one item as (item data, item handle), sorted by data, for a source that inserts
// its items again and looks up the ones already there.
class CORVATreeItemCache
{
public:
    explicit CORVATreeItemCache(const CORVATreeItem &item);
    // The child whose data is the object, empty when none.
    CORVATreeItem Find(uintptr_t data) const;
    const std::vector<std::pair<uintptr_t, HTREEITEM>> &Items() const noexcept { return m_items; }
    CTreeCtrl *Tree() const noexcept { return m_tree; }

private:
    CTreeCtrl *m_tree = nullptr;
    std::vector<std::pair<uintptr_t, HTREEITEM>> m_items;
};
} // namespace ORVA
