// Project items and item managers: visibility and validity with their notifications, misc flags
// over subtrees, tree nodes and their check states, XML persistence of whole subtrees, bounds,
// name checks and the delete questions and commands.
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/project.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/view_resources.h>

#include <orva/format.h>
#include <orva/frame.h>
#include <orva/scene/view3d.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// Any result other than IDYES counts as a refusal, so the delete commands that ask through here
// then leave the items in place.
bool ask_yes_no(const CStringW &text)
{
    return ORVAMessageBox(text.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

// Shifting by two divides by four and rounds down: 255 becomes 63, and an alpha of 3 or less
// becomes 0, which is fully transparent.
uint8_t quarter_alpha(uint8_t alpha) noexcept
{
    return static_cast<uint8_t>(alpha >> 2);
}
} // namespace

// ---- item ---------------------------------------------------------------------------------------

CORVAProjectItemImpl::CORVAProjectItemImpl(CORVAProjectItemImpl *parent, const CStringW &name)
    : m_project(parent != nullptr ? parent->Project() : nullptr), m_parent(parent)
{
    Rename(name.GetString());
    // An item built while its project is importing is born with the import flag up, so Load lets
    // its properties be read. An item that existed before the import lacks the flag unless
    // something sets it, and Load then leaves it as it is. Without a parent there is no project to
    // ask, and the flags start at 0.
    m_misc_flags = m_project != nullptr && m_project->IsImporting() ? kProjectItemImportState : 0;
}

CORVAProjectItemImpl::~CORVAProjectItemImpl() = default;

// Swaps this item's pointer and hands back the previous one. Nothing is notified, and the children
// of a manager keep the project they had.
CORVAProjectImpl *CORVAProjectItemImpl::SetProject(CORVAProjectImpl *project) noexcept
{
    return std::exchange(m_project, project);
}

CORVAProjectItemImpl *CORVAProjectItemImpl::SetParent(CORVAProjectItemImpl *parent) noexcept
{
    return std::exchange(m_parent, parent);
}

CORVAModule *CORVAProjectItemImpl::Module() const
{
    return m_project != nullptr ? m_project->Module() : nullptr;
}

CORVATreeCtrl *CORVAProjectItemImpl::ProjectTree() const
{
    return m_project != nullptr ? m_project->ProjectTree() : nullptr;
}

int CORVAProjectItemImpl::ImageIndex() const
{
    return -1;
}
int CORVAProjectItemImpl::SelectedImageIndex() const
{
    return ImageIndex();
}
// Index 0 stands for no overlay. The disabled mark needs a project to supply its index, so a
// detached item shows none even when it is invalid.
int CORVAProjectItemImpl::OverlayImageIndex() const
{
    if (m_project == nullptr || IsValid())
        return 0;
    return m_project->GetDisabledOverlayImage();
}
bool CORVAProjectItemImpl::LookupOnDblClk() const
{
    return true;
}
bool CORVAProjectItemImpl::HasVisibleState() const
{
    return true;
}
bool CORVAProjectItemImpl::IsRadioButton() const
{
    return false;
}
bool CORVAProjectItemImpl::UpdateTreeItemStateWhenInsert() const
{
    return false;
}
int CORVAProjectItemImpl::PreventPropagationMode() const
{
    return 0;
}
bool CORVAProjectItemImpl::DenyDelete(bool) const
{
    return false;
}
bool CORVAProjectItemImpl::AllowImport() const
{
    return false;
}
// For a plain item the two questions are the same; a manager overrides this to count its
// descendants as well.
bool CORVAProjectItemImpl::HasImportState() const
{
    return AllowImport();
}
bool CORVAProjectItemImpl::IsVisible() const
{
    return *m_visible;
}

// True means the item now has the requested visibility, including when it had it already; in that
// case no notification goes out. False means OnVisibleChanging refused and nothing changed. The
// value is stored before the notifications, so handlers that read IsVisible see the new state, and
// the item's own handler runs ahead of the parent's.
bool CORVAProjectItemImpl::SetVisible(bool visible)
{
    if (visible == *m_visible)
        return true;
    if (!OnVisibleChanging(visible))
        return false;
    *m_visible = visible;
    OnVisibleChanged();
    if (m_parent != nullptr)
        m_parent->OnDescendantsVisibleChanged(this, visible);
    return true;
}

bool CORVAProjectItemImpl::OnVisibleChanging(bool)
{
    return true;
}
void CORVAProjectItemImpl::OnVisibleChanged() {}
bool CORVAProjectItemImpl::IsValid() const
{
    return *m_valid;
}

// Works like SetVisible, with a veto first and the notification last, but force runs the whole
// sequence even when the value stays the same. That lets a caller refresh the property display and
// the tree overlay without a real change. The veto applies to forced calls too.
bool CORVAProjectItemImpl::SetValid(bool valid, bool force)
{
    if (valid == *m_valid && !force)
        return true;
    if (!OnValidChanging(valid))
        return false;
    const bool changed = valid != *m_valid;
    *m_valid = valid;
    if (m_project != nullptr)
    {
        // A forced call that repeats the current value must not mark the project as modified,
        // hence the test on changed, which has to be taken before m_valid is overwritten.
        if (changed && !m_project->IsModified())
            m_project->SetModified(true);
        if (m_project->PropCtrl() != nullptr)
            m_project->RefreshProperty(this, m_valid);
    }
    OnValidChanged();
    return true;
}

void CORVAProjectItemImpl::OnDescendantsVisibleChanged(CORVAProjectItemImpl *, bool) {}
bool CORVAProjectItemImpl::OnValidChanging(bool)
{
    return true;
}
// The overlay image depends on IsValid, so the tree has to be told after each change. An override
// that does not call this version leaves the old overlay in the tree.
void CORVAProjectItemImpl::OnValidChanged()
{
    if (m_project != nullptr)
        m_project->UpdateOverlayImage(this);
}
bool CORVAProjectItemImpl::CanChangeValid() const
{
    return true;
}
void CORVAProjectItemImpl::ModifyMiscFlagsHierarchically(int mask, int value)
{
    ModifyMiscFlags(mask, value);
}
bool CORVAProjectItemImpl::HasMiscFlagHierarchically(int mask) const
{
    return HasMiscFlag(mask);
}
bool CORVAProjectItemImpl::WalkItemsHierarchically(IORVAWalkItemsHandler *handler)
{
    return handler->Visit(this);
}

// The tree node carries a pointer to this item as its data, and the toggle commands later compare
// the selected node's pointer with this. The tree takes a non-const pointer, which is why the
// const is cast away here. With no after item, a null handle is passed as the position.
CORVATreeItem CORVAProjectItemImpl::InsertTree(const CORVATreeItem &parent, const CORVATreeItem *after) const
{
    auto *self = const_cast<CORVAProjectItemImpl *>(this);
    CORVATreeItem node = parent.InsertItem(Name().GetString(), self, ImageIndex(), SelectedImageIndex(),
                                           after != nullptr ? after->TreeItem() : nullptr, OverlayImageIndex());
    // Check states are set at insertion only for classes that ask for it, and not while the
    // project is importing. A detached item has no import to wait for, so it gets its state
    // straight away.
    if (node && UpdateTreeItemStateWhenInsert() && (m_project == nullptr || !m_project->IsImporting()))
        UpdateTreeItemState(node);
    return node;
}

bool CORVAProjectItemImpl::GetInsertBefore(const CORVATreeItem &, const intrusive_ptr<CORVAProjectItemImpl> &,
                                           CORVATreeItem &) const
{
    return false;
}

// Picks the state image: 1 and 2 are a check box off and on, 4 and 5 a radio button off and on,
// and 0 shows none. The tree control keeps that index in bits 12 to 15 of the item state, so a
// visible check box gives 2 << 12, or 0x2000. The mask confines the change to those bits, leaving
// selection and expansion alone.
void CORVAProjectItemImpl::UpdateTreeItemState(CORVATreeItem &node) const
{
    int image = 0;
    if (HasVisibleState())
        image = IsRadioButton() ? (IsVisible() ? 5 : 4) : (IsVisible() ? 2 : 1);
    if (node.m_pTree != nullptr)
        node.m_pTree->SetItemState(node.TreeItem(), static_cast<unsigned>(image) << 12, platform::TVIS_STATEIMAGEMASK);
}

void CORVAProjectItemImpl::OnObjectRemoved()
{
    if (m_project != nullptr)
        m_project->OnProjectItemRemoved(this);
}
void CORVAProjectItemImpl::OnAfterRemoveChildren() {}
// The removal is reported first because OnObjectRemoved reaches the project through m_project;
// clearing the pointer earlier would silence it. Afterwards the item may outlive the project, and
// the methods here that test m_project for null do nothing with it.
void CORVAProjectItemImpl::OnProjectClosed()
{
    OnObjectRemoved();
    m_project = nullptr;
}
void CORVAProjectItemImpl::OnBeforeSaveProject() {}
void CORVAProjectItemImpl::OnAfterLoadProject() {}
bool CORVAProjectItemImpl::Contains(const intrusive_ptr<CORVAProjectItemImpl> &, const CStringW &) const
{
    return false;
}
void CORVAProjectItemImpl::UpdateView() {}
bool CORVAProjectItemImpl::RemoveChildren(IORVAProjectItemPredicate *, CORVATreeCtrl *)
{
    return true;
}
// Lowers the flag that let Load read this item, so that it does not carry over into the next
// import.
void CORVAProjectItemImpl::OnAfterImport()
{
    ModifyMiscFlags(kProjectItemImportState, 0);
}

bool CORVAProjectItemImpl::QueryDeleteSelectedObject()
{
    return ask_yes_no(view_resource_mgr().getString(L"queryDeleteThisItem"));
}

bool CORVAProjectItemImpl::QueryDeleteAllObjects(const wchar_t *kind)
{
    const wchar_t *args[] = {kind};
    return ask_yes_no(FormatString(view_resource_mgr().getString(L"queryDeleteAllSpecificItems").GetString(), args, 1));
}

bool CORVAProjectItemImpl::QueryDeleteAllObjects()
{
    return ask_yes_no(view_resource_mgr().getString(L"queryDeleteAllItems"));
}

// A plain item has no extent and answers with an invalid range, which OnPropDblClk takes as
// nothing to look at. Classes with a position override this; GetDisplayBounds follows along unless
// it is overridden too.
latlon_range CORVAProjectItemImpl::GetBounds()
{
    latlon_range range;
    range.invalidate();
    return range;
}

latlon_range CORVAProjectItemImpl::GetDisplayBounds()
{
    return GetBounds();
}

// Finds the item that should read an element with this tag. A transparent item has no element of
// its own, so it never matches here. A null tag matches only an item whose TagName is also null;
// the early branch keeps null out of wcscmp.
CORVAProjectItemImpl *CORVAProjectItemImpl::FindLoadableItem(const wchar_t *tag)
{
    if (IsXmlTransparent())
        return nullptr;
    const wchar_t *own = TagName();
    if (own == nullptr || tag == nullptr)
        return own == tag ? this : nullptr;
    return std::wcscmp(own, tag) == 0 ? this : nullptr;
}

bool CORVAProjectItemImpl::IsXmlTransparent() const
{
    return false;
}

void CORVAProjectItemImpl::UpdateBounds(latlon_range &range)
{
    range.update_range(GetBounds(), true);
}

void CORVAProjectItemImpl::UpdateDisplayBounds(latlon_range &range)
{
    range.update_range(GetDisplayBounds(), true);
}

// Coordinates are in radians: 15 / 3600 degrees times pi / 180 is about 7.27e-5. The box is
// therefore 30 seconds of arc high, roughly 930 metres from south to north.
latlon_range CORVAProjectItemImpl::PseudoBounds(const latlon &point)
{
    // Fifteen seconds of arc either way, so a point item has finite bounds to look at.
    constexpr double inflate = 7.27220521664304e-5;
    return latlon_range(point.latitude - inflate, point.longitude - inflate, point.latitude + inflate,
                        point.longitude + inflate);
}

// Works on a copy, so the stored style keeps its full alpha and the item regains its look once it
// is valid again. An invalid line with alpha 200 is drawn with 50.
shape_line_style CORVAProjectItemImpl::GetActualStyle(const shape_line_style &style, bool valid)
{
    shape_line_style out = style;
    if (!valid)
        out.colour.a = quarter_alpha(style.colour.a);
    return out;
}

shape_fill_style CORVAProjectItemImpl::GetActualStyle(const shape_fill_style &style, bool valid)
{
    shape_fill_style out = style;
    if (!valid)
        out.colour.a = quarter_alpha(style.colour.a);
    return out;
}

shape_marker_style CORVAProjectItemImpl::GetActualStyle(const shape_marker_style &style, bool valid)
{
    shape_marker_style out = style;
    if (!valid)
    {
        // Marker colours hold alpha as a floating-point number, so the same quarter is a
        // multiplication here: 1.0 becomes 0.25 and no rounding takes place.
        out.fill.a *= 0.25f;
        out.outline.a *= 0.25f;
    }
    return out;
}

void CORVAProjectItemImpl::RefreshProperty() const
{
    if (m_project != nullptr)
        m_project->RefreshProperty(this);
}

void CORVAProjectItemImpl::RefreshProperty(const CORVAPropertyValue &value) const
{
    if (m_project != nullptr)
        m_project->RefreshProperty(this, value);
}

void CORVAProjectItemImpl::RedrawTree()
{
    if (m_project != nullptr)
        m_project->RedrawTree(this);
}

void CORVAProjectItemImpl::UpdateState() const
{
    if (m_project != nullptr)
        m_project->UpdateState(this);
}

// Checks a new name before it is stored. Exchanges about other properties, and those that are not
// a text edit, pass unchecked. The text is first converted into a temporary property string, so a
// rejected name leaves m_name untouched. Text that cannot be converted, an empty name and a name
// the parent already contains are refused; without a parent there is no check for duplicates.
bool CORVAProjectItemImpl::OnPropValidate(CORVAPropertyExchange &px)
{
    if (!px(m_name))
        return true;
    const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
    if (edit == nullptr || edit->m_text == nullptr)
        return true;
    CORVAPropertyString proposed;
    if (!proposed.SetTextRaw(0, 0, edit->m_text))
        return false;
    if (proposed->IsEmpty())
        return false;
    // The item's own current name counts too: the parent's lookup includes it.
    if (m_parent != nullptr && m_parent->Contains(intrusive_ptr<CORVAProjectItemImpl>(this), *proposed))
        return false;
    return true;
}

// Only the validity property can be greyed out here, under the same CanChangeValid test that
// governs the toggle command.
bool CORVAProjectItemImpl::OnPropIsEnabled(CORVAPropertyExchange &px)
{
    if (px(m_valid))
        return CanChangeValid();
    return true;
}

// By now the property grid has written the new value, so the notifications are raised directly:
// SetVisible or SetValid would find the value equal and return early. For the same reason the
// changing hooks are not asked here. Each edit marks the project as modified, whichever property
// it touched.
void CORVAProjectItemImpl::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    if (m_project != nullptr)
        m_project->SetModified(true);
    if (px(m_visible))
        OnVisibleChanged();
    else if (px(m_valid))
        OnValidChanged();
    else if (px(m_name) && m_project != nullptr)
        m_project->RenameTree(this);
}

// Returns true when the double click was used to look at the item. Classes that opt out, detached
// items and items without valid bounds return false. A missing active view still gives true,
// though no view moves.
bool CORVAProjectItemImpl::OnPropDblClk()
{
    if (!LookupOnDblClk() || m_project == nullptr || m_project->Module() == nullptr)
        return false;
    const latlon_range bounds = GetDisplayBounds();
    if (!bounds.is_valid())
        return false;
    const intrusive_ptr<view3d> &view = m_project->Module()->mgr().active_view3d();
    if (view != nullptr)
        view->look_at_range(bounds, 1.0, true, false, -2);
    return true;
}

// During an import an item without the import flag is skipped and keeps its current properties.
// The answer is still true, since skipping is not a failure that should stop the load.
bool CORVAProjectItemImpl::Load(const xml::element_ptr &element)
{
    if (m_project != nullptr && m_project->IsImporting() && !HasMiscFlag(kProjectItemImportState))
        return true;
    return CORVAPropertyItemImpl::Load(element);
}

// The command acts only for the item selected in the tree, and CanChangeValid is tested again here
// rather than relying on the menu state. Since the value passed is always the opposite of the
// current one, force is not needed.
void CORVAProjectItemImpl::OnToggleValid()
{
    CORVATreeCtrl *tree = ProjectTree();
    if (tree == nullptr || tree->GetSelectedItem().GetRawItemPtr() != this || !CanChangeValid())
        return;
    SetValid(!IsValid(), false);
}

void CORVAProjectItemImpl::OnUpdateToggleValid(CCmdUI *cmd)
{
    CORVATreeCtrl *tree = ProjectTree();
    if (tree != nullptr && tree->GetSelectedItem().GetRawItemPtr() == this)
    {
        cmd->SetCheck(IsValid() ? 1 : 0);
        cmd->Enable(CanChangeValid());
    }
    else
        cmd->Enable(false);
}

// ---- shortcut -----------------------------------------------------------------------------------

CORVAProjectShortcutItemImpl::CORVAProjectShortcutItemImpl(CORVAProjectItemImpl *parent, CORVAProjectItemImpl *entity)
    : CORVAProjectItemImpl(parent, entity != nullptr ? entity->Name() : CStringW()), m_entity(entity)
{
}

CORVAProjectShortcutItemImpl::~CORVAProjectShortcutItemImpl() = default;

bool CORVAProjectShortcutItemImpl::HasVisibleState() const
{
    return false;
}

// A shortcut has no visibility of its own while it has a parent; reading and setting both go to
// the parent, and that is why HasVisibleState answers false and the tree shows no check box for
// it.
bool CORVAProjectShortcutItemImpl::IsVisible() const
{
    return m_parent != nullptr ? m_parent->IsVisible() : CORVAProjectItemImpl::IsVisible();
}

bool CORVAProjectShortcutItemImpl::SetVisible(bool visible)
{
    return m_parent != nullptr ? m_parent->SetVisible(visible) : CORVAProjectItemImpl::SetVisible(visible);
}

// The shortcut holds its own copy of the entity's name, taken at construction, so a rename has to
// be passed on through here. A null changed means refresh regardless; otherwise any item other
// than the entity is ignored. The tree text is updated after the rename so that it shows the new
// name.
void CORVAProjectShortcutItemImpl::UpdateName(const CORVAProjectItemImpl *changed)
{
    if (m_entity == nullptr || (changed != nullptr && changed != m_entity))
        return;
    Rename(m_entity->Name().GetString());
    if (m_project != nullptr)
        m_project->RenameTree(this);
}

// ---- item manager -------------------------------------------------------------------------------

CORVAProjectItemMgrImpl::CORVAProjectItemMgrImpl(CORVAProjectItemImpl *parent, const CStringW &name)
    : CORVAProjectItemImpl(parent, name)
{
}

// m_collections holds plain pointers to collections this manager does not delete. The owner test
// leaves alone a collection that meanwhile points to another owner.
CORVAProjectItemMgrImpl::~CORVAProjectItemMgrImpl()
{
    // Collections that outlive the list must not reach back into it.
    for (CORVAProjectItemCollection *c : m_collections)
        if (c->m_owner == this)
            c->m_owner = nullptr;
}

// Visits the direct children, collection by collection in registration order. The callback must
// not add or remove items, because the loops are running over the collections at that moment.
// There is no way to stop early: callers looking for one match keep a flag and skip the remaining
// work.
template <class F> void CORVAProjectItemMgrImpl::for_each_child(F f) const
{
    for (CORVAProjectItemCollection *c : m_collections)
        for (const auto &data : c->Items())
            f(data.item.get());
}

void CORVAProjectItemMgrImpl::Add(CORVAProjectItemCollection *collection)
{
    m_collections.push_back(collection);
}

void CORVAProjectItemMgrImpl::Remove(CORVAProjectItemCollection *collection)
{
    m_collections.remove(collection);
}

bool CORVAProjectItemMgrImpl::LookupOnDblClk() const
{
    return false;
}
bool CORVAProjectItemMgrImpl::DenyDelete(bool) const
{
    return true;
}

// True when this manager or anything below it can be imported, so a branch with one importable
// leaf deep down still counts. Once any is set, the || keeps further children from being asked.
bool CORVAProjectItemMgrImpl::HasImportState() const
{
    if (AllowImport())
        return true;
    bool any = false;
    for_each_child([&](CORVAProjectItemImpl *child) { any = any || child->HasImportState(); });
    return any;
}

bool CORVAProjectItemMgrImpl::SetVisible(bool visible)
{
    if (!CORVAProjectItemImpl::SetVisible(visible))
        return false;
    // Bit 2 of the mode stops the change from reaching the children: modes 0 and 1 pass it down, 2
    // and 3 do not. The base call also returns true when the manager already had the value, so
    // children that differ are brought into line even then.
    if ((PreventPropagationMode() & 2) == 0)
        for_each_child([&](CORVAProjectItemImpl *child) { child->SetVisible(visible); });
    return true;
}

// A refusal by the manager stops the change before any child sees it. A refusal by a child does
// not: its result is dropped, its siblings still change and the call returns true, so the subtree
// may end up mixed.
bool CORVAProjectItemMgrImpl::SetValid(bool valid, bool force)
{
    if (!CORVAProjectItemImpl::SetValid(valid, force))
        return false;
    for_each_child([&](CORVAProjectItemImpl *child) { child->SetValid(valid, force); });
    return true;
}

void CORVAProjectItemMgrImpl::ModifyMiscFlagsHierarchically(int mask, int value)
{
    ModifyMiscFlags(mask, value);
    for_each_child([&](CORVAProjectItemImpl *child) { child->ModifyMiscFlagsHierarchically(mask, value); });
}

// True as soon as the flag is up anywhere in the subtree, the manager included; it does not mean
// that all items have it.
bool CORVAProjectItemMgrImpl::HasMiscFlagHierarchically(int mask) const
{
    if (HasMiscFlag(mask))
        return true;
    bool any = false;
    for_each_child([&](CORVAProjectItemImpl *child) { any = any || child->HasMiscFlagHierarchically(mask); });
    return any;
}

// Visits the manager before its contents. A handler that answers false ends the whole walk, as the
// false is passed up through every level.
bool CORVAProjectItemMgrImpl::WalkItemsHierarchically(IORVAWalkItemsHandler *handler)
{
    if (!handler->Visit(this))
        return false;
    for (CORVAProjectItemCollection *c : m_collections)
        if (!c->WalkItemsHierarchically(handler))
            return false;
    return true;
}

CORVATreeItem CORVAProjectItemMgrImpl::InsertTree(const CORVATreeItem &parent, const CORVATreeItem *after) const
{
    CORVATreeItem node = CORVAProjectItemImpl::InsertTree(parent, after);
    if (!node)
        return node;
    for (CORVAProjectItemCollection *c : m_collections)
        c->InsertTree(node);
    // Expansion comes after the collections have inserted their nodes, because a tree control does
    // not expand an item that has no children yet.
    if (AutoExpandTree() && node.m_pTree != nullptr)
        node.m_pTree->Expand(node.TreeItem(), platform::TVE_EXPAND);
    return node;
}

void CORVAProjectItemMgrImpl::OnObjectRemoved()
{
    for_each_child([](CORVAProjectItemImpl *child) { child->OnObjectRemoved(); });
    if (m_project != nullptr)
        m_project->OnProjectItemRemoved(this);
}

// Children are closed first and lose their project pointer. The OnObjectRemoved call that follows
// walks them again, but with no project left the base versions report nothing a second time, and
// only the manager itself is still announced.
void CORVAProjectItemMgrImpl::OnProjectClosed()
{
    for_each_child([](CORVAProjectItemImpl *child) { child->OnProjectClosed(); });
    OnObjectRemoved();
    m_project = nullptr;
}

void CORVAProjectItemMgrImpl::OnBeforeSaveProject()
{
    for_each_child([](CORVAProjectItemImpl *child) { child->OnBeforeSaveProject(); });
}

void CORVAProjectItemMgrImpl::OnAfterLoadProject()
{
    for_each_child([](CORVAProjectItemImpl *child) { child->OnAfterLoadProject(); });
}

// Looks for the name only in the collection that holds child, so two items may share a name if
// they sit in different collections of the same manager. A child found in none of them gives
// false.
bool CORVAProjectItemMgrImpl::Contains(const intrusive_ptr<CORVAProjectItemImpl> &child, const CStringW &name) const
{
    for (CORVAProjectItemCollection *c : m_collections)
        if (c->Contains(child))
            return c->Find(name.GetString(), 0, 0) != nullptr;
    return false;
}

void CORVAProjectItemMgrImpl::UpdateView()
{
    for_each_child([](CORVAProjectItemImpl *child) { child->UpdateView(); });
}

bool CORVAProjectItemMgrImpl::RemoveChildren(IORVAProjectItemPredicate *predicate, CORVATreeCtrl *tree)
{
    bool all_empty = true;
    // The call stands to the left of && on purpose: with the operands swapped, the first
    // collection that keeps an item would stop the later ones from being filtered at all.
    for (CORVAProjectItemCollection *c : m_collections)
        all_empty = c->RemoveChildren(predicate, tree, true, true) && all_empty;
    return all_empty;
}

void CORVAProjectItemMgrImpl::OnAfterImport()
{
    ModifyMiscFlags(kProjectItemImportState, 0);
    for (CORVAProjectItemCollection *c : m_collections)
        c->OnAfterImport();
}

// Starts from an invalid range and lets each collection widen it, so a manager with nothing to
// contribute returns an invalid range rather than one around zero coordinates.
latlon_range CORVAProjectItemMgrImpl::GetBounds()
{
    latlon_range range;
    range.invalidate();
    for (CORVAProjectItemCollection *c : m_collections)
        c->UpdateBounds(range);
    return range;
}

latlon_range CORVAProjectItemMgrImpl::GetDisplayBounds()
{
    latlon_range range;
    range.invalidate();
    for (CORVAProjectItemCollection *c : m_collections)
        c->UpdateDisplayBounds(range);
    return range;
}

// The search goes below this manager only when it is transparent, as its children's elements then
// stand where its own would have been. Otherwise they lie inside its element and are found when
// that element is loaded. The first match in collection order wins.
CORVAProjectItemImpl *CORVAProjectItemMgrImpl::FindLoadableItem(const wchar_t *tag)
{
    if (CORVAProjectItemImpl *own = CORVAProjectItemImpl::FindLoadableItem(tag))
        return own;
    if (!IsXmlTransparent())
        return nullptr;
    for (CORVAProjectItemCollection *c : m_collections)
        if (CORVAProjectItemImpl *found = c->FindLoadableItem(tag))
            return found;
    return nullptr;
}

// A transparent manager writes no element: its collections save straight into parent and the
// returned element is null, so callers must be ready for that. Otherwise the children go inside
// the new element.
xml::element_ptr CORVAProjectItemMgrImpl::Save(const xml::document_ptr &doc, const xml::node_ptr &parent)
{
    OnBeforeSave();
    xml::node_ptr node = parent;
    xml::element_ptr element;
    if (!IsXmlTransparent())
    {
        element = CORVAPropertyItemImpl::Save(doc, parent);
        node = element;
    }
    for (CORVAProjectItemCollection *c : m_collections)
        c->Save(doc, node);
    OnAfterSave();
    return element;
}

bool CORVAProjectItemMgrImpl::SaveCSV(csv_file_writer &writer) const
{
    if (!CORVAPropertyItemImpl::SaveCSV(writer))
        return false;
    for (CORVAProjectItemCollection *c : m_collections)
        if (!c->SaveCSV(writer))
            return false;
    return true;
}

// During an import a manager without the import flag keeps its own properties but still passes the
// element to its collections, so a flagged item beneath it can be loaded. If the manager's own
// properties fail to load, neither the collections nor OnAfterLoad are reached. The collections'
// own results are not looked at, so the answer then comes from OnAfterLoad.
bool CORVAProjectItemMgrImpl::Load(const xml::element_ptr &element)
{
    OnBeforeLoad();
    if (!(m_project != nullptr && m_project->IsImporting() && !HasMiscFlag(kProjectItemImportState)))
        if (!CORVAPropertyItemImpl::Load(element))
            return false;
    for (CORVAProjectItemCollection *c : m_collections)
        c->Load(element);
    return OnAfterLoad();
}

void CORVAProjectItemMgrImpl::Canonicalize()
{
    CORVAPropertyItemImpl::Canonicalize();
    for (CORVAProjectItemCollection *c : m_collections)
        c->Canonicalize();
}

bool CORVAProjectItemMgrImpl::HasChildren() const
{
    return std::any_of(m_collections.begin(), m_collections.end(),
                       [](const CORVAProjectItemCollection *c) { return !c->empty(); });
}

bool CORVAProjectItemMgrImpl::AutoExpandTree() const
{
    return false;
}
void CORVAProjectItemMgrImpl::OnBeforeSave() const {}
void CORVAProjectItemMgrImpl::OnAfterSave() const {}
void CORVAProjectItemMgrImpl::OnBeforeLoad() {}
bool CORVAProjectItemMgrImpl::OnAfterLoad()
{
    return true;
}

// Offers the removal to each collection in turn and stops at the first that removed something, so
// one call deletes from one collection at most. False means that none had a selected object to
// remove.
bool CORVAProjectItemMgrImpl::DeleteSelectedObject()
{
    CORVATreeCtrl *tree = ProjectTree();
    for (CORVAProjectItemCollection *c : m_collections)
        if (c->RemoveSelectedObject(tree, true, true) != nullptr)
            return true;
    return false;
}

bool CORVAProjectItemMgrImpl::DeleteAllObjects()
{
    CORVATreeCtrl *tree = ProjectTree();
    for (CORVAProjectItemCollection *c : m_collections)
        c->RemoveAllObjects(tree, true, true);
    return true;
}

// The user is asked only after the project has agreed to deletion, so no question appears for a
// command that could not be carried out.
void CORVAProjectItemMgrImpl::OnDeleteSelectedObject()
{
    if (m_project != nullptr && m_project->CanDeleteItems() && QueryDeleteSelectedObject())
        DeleteSelectedObject();
}

void CORVAProjectItemMgrImpl::OnUpdateDeleteSelectedObject(CCmdUI *cmd)
{
    bool enable = m_project != nullptr && m_project->CanDeleteItems();
    // One collection that denies the removal disables the command. Once enable is false, the &&
    // spares the remaining collections the question.
    for (CORVAProjectItemCollection *c : m_collections)
        enable = enable && !c->DenyRemoveSelectedObject(ProjectTree());
    cmd->Enable(enable);
}

void CORVAProjectItemMgrImpl::OnDeleteAllObjects()
{
    if (m_project != nullptr && m_project->CanDeleteItems() && QueryDeleteAllObjects())
        DeleteAllObjects();
}

void CORVAProjectItemMgrImpl::OnUpdateDeleteAllObjects(CCmdUI *cmd)
{
    // Besides the project's consent, at least one collection must hold an item, so the command is
    // greyed out on an empty manager.
    cmd->Enable(m_project != nullptr && m_project->CanDeleteItems() && HasChildren());
}
} // namespace ORVA
