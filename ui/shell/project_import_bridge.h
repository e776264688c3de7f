// Between the project module and the project import dialog. The dialog reaches the items of the
// imported project through its own item interface and the project side through the project's
// items; the two headers declare item predicates of the same name, so each side lives in a
// translation unit of its own and they meet here through a neutral node of the source project.
#pragma once

#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

#include <cstdint>
#include <functional>

namespace ORVA
{
class CORVATreeCtrl;

namespace project_import_bridge
{
// One item of the source project, as the dialog needs it.
class node
{
public:
    virtual ~node() = default;
    virtual uint32_t misc_flags() const = 0;
    virtual bool has_import_state() const = 0;
    // The flags of the item and its descendants: remove, then add.
    virtual void modify_flags(uint32_t remove, uint32_t add) = 0;
    virtual bool has_flag(uint32_t flag) const = 0;
    // Inserts the items below this one under parent; data_of gives each inserted node's item
    // data.
    virtual void insert_tree(CORVATreeCtrl &tree, HTREEITEM parent, const std::function<uintptr_t(node &)> &data_of) = 0;
    // Removes the children for which remove answers true; whether none is left.
    virtual bool remove_children(const std::function<bool(node &)> &remove) = 0;
};

// Runs the import dialog (2020) on the source project's root with the module's image list: on
// OK the items not chosen are gone from the source. False for cancel.
bool run_import_dialog(node &root, CWnd *parent, platform::ui::CImageList *images);
} // namespace project_import_bridge
} // namespace ORVA
