// The import of a project into the open one and, first, the import of laser-profiler point data: which columns of the file are X, Y, elevation and the
// optional colour, in which coordinate system X and Y are, with a preview of the first rows; run
// once per file, with import-all and cancel-all for a batch. Modal, with the library's texts.
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/pathname.h>
#include <orva/ui/color_controls.h>
#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/shape_item_tree.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVAImportLPDataDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2006;
    // DoModal's answers beside IDOK and IDCANCEL: this and every further file, or none of them.
    static constexpr int kImportAll = 100;
    static constexpr int kCancelAll = 101;
    // Indices of m_indices.
    enum Field
    {
        kX,
        kY,
        kElevation,
        kRed,
        kGreen,
        kBlue,
        kFieldCount
    };

    CORVAImportLPDataDialog();
    intptr_t DoModal() override;
    using CORVADialog::DoModal;

    // Every index below the count; X, Y and elevation set; the colours all set or none; no
    // column twice.
    static bool IsValidAssignment(const int (&indices)[kFieldCount], int columnCount);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange *dx) override;

    pathname m_filename;
    CoordinateSystem m_cs;
    int m_columnCount = 0;
    int m_indices[kFieldCount] = {-1, -1, -1, -1, -1, -1};
    std::vector<std::vector<CStringW>> m_previewRows;
    bool m_enableAll = false;
    bool m_showAll = false;

protected:
    void OnFieldChange(unsigned id);
    void OnCoordinateSystem();
    void OnOkAll();
    void OnCancelAll();

    DECLARE_MESSAGE_MAP()

private:
    void ShowCoordinateSystem();
    void UpdateButtons();
    // The selected column of each box; false when a box has no selection.
    bool SelectedIndices(int (&indices)[kFieldCount]);

    CORVAColorEdit m_csEdit;
    CComboBox m_fields[kFieldCount];
    CListCtrl m_preview;
};
class IORVAProjectItemPredicate;

// An item of a project being imported, as the import dialog reaches it (the project module's
// items implement it). Bit 0 of the miscellaneous flags is the import flag.
class IORVAProjectImportItem
{
public:
    static constexpr uint32_t kImportFlag = 0x1;
    virtual ~IORVAProjectImportItem() = default;
    virtual uint32_t GetMiscFlags() const = 0;
    // Whether the item has an import check of its own.
    virtual bool HasImportState() const = 0;
    // The flags of the item and all its descendants.
    virtual void ModifyMiscFlagsHierarchically(uint32_t remove, uint32_t add) = 0;
    // The flag on the item or any descendant.
    virtual bool HasMiscFlagHierarchically(uint32_t flag) const = 0;
    // Inserts the items below this one (with the item as their data) under parent.
    virtual void InsertTree(CORVATreeCtrl &tree, HTREEITEM parent) = 0;
    // Removes the children the predicate rejects; whether this item is left without children.
    virtual bool RemoveChildren(IORVAProjectItemPredicate &predicate, CORVATreeCtrl *tree) = 0;
};

class IORVAProjectItemPredicate
{
public:
    virtual ~IORVAProjectItemPredicate() = default;
    // Whether the item may be imported at all.
    virtual bool AllowImport(IORVAProjectImportItem &item) = 0;
    // True removes the item.
    virtual bool operator()(IORVAProjectImportItem &item) = 0;
};

// The item tree of a project file with check boxes; OK removes the unchecked items from that
// project, so that only the checked ones are imported.
class CORVAImportProjectDialog : public CORVADialog, public IORVATreeCtrl_ItemHandler
{
public:
    static constexpr unsigned kTemplateId = 2020;
    static constexpr unsigned kTree = 3086;
    // The tree's check-state notification.
    static constexpr int kCheckChanged = static_cast<int>(ORVA_TVN_CHECKCHANGED);

    explicit CORVAImportProjectDialog(CWnd *parent = nullptr);
    void SetImageList(platform::ui::CImageList *images) noexcept { m_images = images; }
    // -1 without a project.
    intptr_t DoModal() override;
    using CORVADialog::DoModal;

    int GetTreeItemState(const CORVATreeItem &item) override;
    bool SetTreeItemState(const CORVATreeItem &item, bool current, bool checked) override;
    int PreventPropagationMode(const CORVATreeItem &) override { return 0; }
    void UpdateUIState() override;
    const LayoutInfo &GetLayoutInfo() const override;
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    CORVATreeCtrl &Tree() noexcept { return m_tree; }

    // The project being imported (the caller keeps it alive while the dialog runs).
    IORVAProjectImportItem *m_project = nullptr;

    static const LayoutData m_layoutData[];
    static const LayoutInfo m_layoutInfo;

private:
    // The states of the item's subtree, then those of its parents.
    void UpdateStates(HTREEITEM item);

    CORVATreeCtrl m_tree;
    platform::ui::CImageList *m_images = nullptr;
};
} // namespace ORVA
