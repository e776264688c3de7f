// The dialog side of the project import: the source project's nodes as the import dialog's items,
// each inserted tree item carrying its item as data.
#include <orva/ui/import_dialogs.h>

#include "project_import_bridge.h"

#include <map>
#include <memory>

namespace ORVA::project_import_bridge
{
namespace
{
class import_items;

class import_item final : public IORVAProjectImportItem
{
public:
    import_item(node &n, import_items &all) : m_node(n), m_all(all) {}
    uint32_t GetMiscFlags() const override { return m_node.misc_flags(); }
    bool HasImportState() const override { return m_node.has_import_state(); }
    void ModifyMiscFlagsHierarchically(uint32_t remove, uint32_t add) override { m_node.modify_flags(remove, add); }
    bool HasMiscFlagHierarchically(uint32_t flag) const override { return m_node.has_flag(flag); }
    void InsertTree(CORVATreeCtrl &tree, HTREEITEM parent) override;
    bool RemoveChildren(IORVAProjectItemPredicate &predicate, CORVATreeCtrl *tree) override;

private:
    node &m_node;
    import_items &m_all;
};

// One item per node, made when the dialog first meets the node, living as long as the run.
class import_items
{
public:
    import_item &of(node &n)
    {
        std::unique_ptr<import_item> &slot = m_items[&n];
        if (!slot)
            slot = std::make_unique<import_item>(n, *this);
        return *slot;
    }

private:
    std::map<node *, std::unique_ptr<import_item>> m_items;
};

void import_item::InsertTree(CORVATreeCtrl &tree, HTREEITEM parent)
{
    m_node.insert_tree(tree, parent, [this](node &n) {
        return reinterpret_cast<uintptr_t>(static_cast<IORVAProjectImportItem *>(&m_all.of(n)));
    });
}

bool import_item::RemoveChildren(IORVAProjectItemPredicate &predicate, CORVATreeCtrl *)
{
    return m_node.remove_children([this, &predicate](node &n) { return predicate(m_all.of(n)); });
}

class module_import_dialog final : public CORVAImportProjectDialog
{
public:
    module_import_dialog(CWnd *parent, IORVAProjectImportItem &root) : CORVAImportProjectDialog(parent)
    {
        m_project = &root;
    }
};
} // namespace

bool run_import_dialog(node &root, CWnd *parent, platform::ui::CImageList *images)
{
    import_items items;
    module_import_dialog dialog(parent, items.of(root));
    dialog.SetImageList(images);
    return dialog.DoModal() == platform::IDOK;
}
} // namespace ORVA::project_import_bridge
