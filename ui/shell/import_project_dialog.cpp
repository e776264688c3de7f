// The project import dialog: the project's item tree with check boxes bound to the items' import
// flags, OK only while something is checked, and the unchecked items removed on OK.
#include <orva/ui/import_dialogs.h>

#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

namespace ORVA
{
namespace
{
// Keeps an item that may be imported and is checked; otherwise the item goes unless its
// children keep it.
class ImportPred final : public IORVAProjectItemPredicate
{
public:
    explicit ImportPred(CORVATreeCtrl &tree) : m_tree(tree) {}
    bool AllowImport(IORVAProjectImportItem &item) override { return item.HasImportState(); }
    bool operator()(IORVAProjectImportItem &item) override
    {
        if (AllowImport(item) && (item.GetMiscFlags() & IORVAProjectImportItem::kImportFlag) != 0)
            return false;
        return item.RemoveChildren(*this, &m_tree);
    }

private:
    CORVATreeCtrl &m_tree;
};

IORVAProjectImportItem *project_item_of(const CORVATreeItem &item)
{
    if (!item.IsItem())
        return nullptr;
    return reinterpret_cast<IORVAProjectImportItem *>(item.Tree()->GetItemData(item.TreeItem()));
}
} // namespace

// The tree takes the room as the dialog grows; the buttons stay at the bottom right.
const CORVADialog::LayoutData CORVAImportProjectDialog::m_layoutData[] = {
    {CORVAImportProjectDialog::kTree, 15}, {1, 10}, {2, 10}, {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVADialog::LayoutInfo CORVAImportProjectDialog::m_layoutInfo = {CORVAImportProjectDialog::m_layoutData,
                                                                       &CORVADialog::m_layoutInfo};

CORVAImportProjectDialog::CORVAImportProjectDialog(CWnd *parent)
    : CORVADialog(kTemplateId, parent, true), m_tree(this)
{
}

const CORVADialog::LayoutInfo &CORVAImportProjectDialog::GetLayoutInfo() const
{
    return m_layoutInfo;
}

intptr_t CORVAImportProjectDialog::DoModal()
{
    if (m_project == nullptr)
        return -1;
    return DoModalWithViewResources();
}

void CORVAImportProjectDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(kTree), m_tree);
}

bool CORVAImportProjectDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    if (m_images != nullptr)
        m_tree.SetImageList(m_images, 0);
    m_project->InsertTree(m_tree, platform::TVI_ROOT);
    for (HTREEITEM top = m_tree.CTreeCtrl::GetRootItem(); top != nullptr; top = m_tree.GetNextSiblingItem(top))
        UpdateStates(top);
    UpdateUIState();
    return true;
}

int CORVAImportProjectDialog::GetTreeItemState(const CORVATreeItem &item)
{
    IORVAProjectImportItem *project_item = project_item_of(item);
    if (project_item == nullptr)
        return 0;
    int state = (project_item->GetMiscFlags() & IORVAProjectImportItem::kImportFlag) != 0 ? 2 : 1;
    if (!project_item->HasImportState())
        state += 8;
    return state;
}

bool CORVAImportProjectDialog::SetTreeItemState(const CORVATreeItem &item, bool current, bool checked)
{
    IORVAProjectImportItem *project_item = project_item_of(item);
    if (project_item == nullptr)
        return current;
    project_item->ModifyMiscFlagsHierarchically(checked ? 0 : IORVAProjectImportItem::kImportFlag,
                                                checked ? IORVAProjectImportItem::kImportFlag : 0);
    return (project_item->GetMiscFlags() & IORVAProjectImportItem::kImportFlag) != 0;
}

void CORVAImportProjectDialog::UpdateStates(HTREEITEM item)
{
    // The check tree refreshes the item's subtree, then its ancestors.
    m_tree.UpdateState(CORVATreeItem(item, &m_tree));
}

bool CORVAImportProjectDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
    if (header != nullptr && header->idFrom == kTree && static_cast<int>(header->code) == kCheckChanged)
    {
        // The record names the item and the check state the user asks for.
        const auto *change = reinterpret_cast<const NMORVATREECHECK *>(lparam);
        const HTREEITEM item = change->item;
        const bool checked = change->check;
        SetTreeItemState(CORVATreeItem(item, &m_tree), !checked, checked);
        UpdateStates(item);
        UpdateUIState();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVADialog::OnNotify(wparam, lparam, result);
}

void CORVAImportProjectDialog::UpdateUIState()
{
    if (CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(m_project != nullptr &&
                         m_project->HasMiscFlagHierarchically(IORVAProjectImportItem::kImportFlag));
}

void CORVAImportProjectDialog::OnOK()
{
    ImportPred predicate(m_tree);
    m_project->RemoveChildren(predicate, &m_tree);
    CORVADialog::OnOK();
}
} // namespace ORVA
