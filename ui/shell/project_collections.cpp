// Project item collections: ordered children of one owner that keep the project tree in step on
// insertion and removal, load from the owner's element through a loader, hand out unique names
// and pass the item notifications to their members.
#include <orva/ui/project.h>

#include <orva/text_scan.h>

#include <cwctype>

namespace ORVA
{
namespace
{
// The number that follows base in name, when all of the rest is an unsigned decimal number.
bool number_after(const CStringW &name, const wchar_t *base, size_t base_length, unsigned &number)
{
    if (static_cast<size_t>(name.GetLength()) <= base_length || std::wcsncmp(name.GetString(), base, base_length) != 0)
        return false;
    const wchar_t *rest = name.GetString() + base_length;
    for (const wchar_t *p = rest; *p != 0; ++p)
        if (*p < L'0' || *p > L'9')
            return false;
    return parse_number(rest, number, 10);
}
} // namespace

CORVAProjectItemCollection::CORVAProjectItemCollection(CORVAProjectItemImpl *owner, IORVAProjectItemLoader *loader)
    : m_owner(owner), m_loader(loader)
{
}

CORVAProjectItemCollection::~CORVAProjectItemCollection()
{
    if (auto *manager = dynamic_cast<CORVAProjectItemMgrImpl *>(m_owner))
        manager->Remove(this);
}

CORVAProjectItemCollection::iterator CORVAProjectItemCollection::InsertToContainer(
    const intrusive_ptr<CORVAProjectItemImpl> &item, iterator position, bool fixed)
{
    return m_items.insert(position, ItemData{item, fixed});
}

void CORVAProjectItemCollection::mark_modified() const
{
    CORVAProjectImpl *project = m_owner != nullptr ? m_owner->Project() : nullptr;
    if (project != nullptr && !project->IsModified())
        project->SetModified(true);
}

CORVATreeItem CORVAProjectItemCollection::owner_node(CORVATreeCtrl *tree) const
{
    if (tree == nullptr || m_owner == nullptr)
        return CORVATreeItem();
    return tree->GetRootItem().FindItem(m_owner);
}

void CORVAProjectItemCollection::refresh_states(CORVATreeCtrl *tree, const CORVATreeItem &node) const
{
    if (tree == nullptr || !node || tree->GetItemHandler() == nullptr)
        return;
    tree->UpdateStateBelow(node);
    if ((tree->GetItemHandler()->PreventPropagationMode(node) & 1) == 0)
        tree->UpdateStateAbove(node.GetParent());
}

HTREEITEM CORVAProjectItemCollection::insert_after(CORVATreeCtrl *tree, const CORVATreeItem &owner,
                                                   const_iterator at) const
{
    CORVATreeItem after;
    if (m_owner->GetInsertBefore(owner, at->item, after))
        return after.TreeItem();
    if (at == m_items.begin())
        return platform::TVI_FIRST;
    if (std::next(at) == m_items.end())
        return platform::TVI_LAST;
    const CORVATreeItem before = owner.FindItem(std::prev(at)->item.get());
    (void)tree;
    return before ? before.TreeItem() : platform::TVI_LAST;
}

CORVAProjectItemImpl *CORVAProjectItemCollection::InsertObject(CORVATreeCtrl *tree,
                                                               const intrusive_ptr<CORVAProjectItemImpl> &item,
                                                               iterator position, bool no_select, bool set_modified,
                                                               bool fixed)
{
    if (item == nullptr)
        return nullptr;
    if (fixed)
        m_has_fixed = true;
    const iterator at = InsertToContainer(item, position, fixed);
    if (set_modified)
        mark_modified();
    const CORVATreeItem owner = owner_node(tree);
    if (owner)
    {
        const CORVATreeItem after(insert_after(tree, owner, at), tree);
        CORVATreeItem node = item->InsertTree(owner, &after);
        if (node)
        {
            if (item->HasVisibleState())
            {
                if (m_update_state)
                    refresh_states(tree, node);
            }
            else
                tree->SetItemState(node.TreeItem(), 0, platform::TVIS_STATEIMAGEMASK);
            if (!no_select)
                tree->SelectItem(node.TreeItem());
        }
    }
    return item.get();
}

void CORVAProjectItemCollection::AddObjects(CORVATreeCtrl *tree, IORVAProjectItemEnumerator &items, bool set_modified,
                                            bool fixed)
{
    if (items.IsEmpty())
        return;
    if (set_modified)
        mark_modified();
    if (fixed)
        m_has_fixed = true;
    const CORVATreeItem owner = owner_node(tree);
    for (;;)
    {
        intrusive_ptr<CORVAProjectItemImpl> item;
        items.Next(item);
        if (item == nullptr)
            break;
        const iterator at = InsertToContainer(item, m_items.end(), fixed);
        if (owner)
        {
            const CORVATreeItem after(insert_after(tree, owner, at), tree);
            item->InsertTree(owner, &after);
        }
    }
    if (tree != nullptr && m_update_state && m_owner != nullptr && m_owner->HasVisibleState())
        refresh_states(tree, owner);
}

bool CORVAProjectItemCollection::RemoveObject(CORVATreeCtrl *tree, iterator position, bool set_modified, bool notify)
{
    if (position == m_items.end())
        return false;
    const intrusive_ptr<CORVAProjectItemImpl> keep = position->item;
    if (notify)
        keep->OnObjectRemoved();
    m_items.erase(position);
    if (set_modified)
        mark_modified();
    if (tree != nullptr)
    {
        const CORVATreeItem node = tree->GetRootItem().FindItem(keep.get());
        if (node)
        {
            tree->DeleteItem(node.TreeItem());
            tree->UpdateWindow();
        }
        if (m_update_state && keep->HasVisibleState())
            refresh_states(tree, owner_node(tree));
    }
    if (m_owner != nullptr)
        m_owner->OnAfterRemoveChildren();
    return true;
}

bool CORVAProjectItemCollection::RemoveObject(CORVATreeCtrl *tree, const CORVAProjectItemImpl *item,
                                              bool set_modified, bool notify)
{
    for (iterator it = m_items.begin(); it != m_items.end(); ++it)
        if (it->item.get() == item)
            return RemoveObject(tree, it, set_modified, notify);
    return false;
}

bool CORVAProjectItemCollection::DenyRemoveSelectedObject(CORVATreeCtrl *tree) const
{
    if (tree == nullptr)
        return false;
    for (CORVATreeItem node = tree->GetSelectedItem(); node; node = node.GetParent())
        if (auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr()))
            return item->DenyDelete(false);
    return false;
}

CORVAProjectItemImpl *CORVAProjectItemCollection::RemoveSelectedObject(CORVATreeCtrl *tree, bool set_modified,
                                                                        bool notify)
{
    if (tree == nullptr)
        return nullptr;
    for (CORVATreeItem node = tree->GetSelectedItem(); node; node = node.GetParent())
        if (auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr()))
        {
            if (item->DenyDelete(false) || !Contains(item))
                return nullptr;
            const intrusive_ptr<CORVAProjectItemImpl> keep(item);
            return RemoveObject(tree, item, set_modified, notify) ? item : nullptr;
        }
    return nullptr;
}

void CORVAProjectItemCollection::RemoveAllObjects(CORVATreeCtrl *tree, bool set_modified, bool notify)
{
    const bool previous = m_update_state;
    m_update_state = false;
    const bool redraw_off = tree != nullptr && tree->IsRedrawEnabled() && tree->IsWindow();
    if (redraw_off)
        tree->SendMessage(platform::WM_SETREDRAW, 0);
    for (iterator it = m_items.begin(); it != m_items.end();)
    {
        const iterator next = std::next(it);
        if (!it->item->DenyDelete(true))
            RemoveObject(tree, it, set_modified, notify);
        it = next;
    }
    if (redraw_off)
    {
        tree->SendMessage(platform::WM_SETREDRAW, 1);
        tree->Invalidate(true);
    }
    EnableUpdateState(tree, previous);
}

bool CORVAProjectItemCollection::RemoveChildren(IORVAProjectItemPredicate *predicate, CORVATreeCtrl *tree,
                                                bool set_modified, bool notify)
{
    const bool previous = m_update_state;
    m_update_state = false;
    const bool redraw_off = tree != nullptr && tree->IsRedrawEnabled() && tree->IsWindow();
    if (redraw_off)
        tree->SendMessage(platform::WM_SETREDRAW, 0);
    for (iterator it = m_items.begin(); it != m_items.end();)
    {
        const iterator next = std::next(it);
        if (predicate == nullptr || predicate->Match(it->item.get()))
            RemoveObject(tree, it, set_modified, notify);
        it = next;
    }
    if (redraw_off)
    {
        tree->SendMessage(platform::WM_SETREDRAW, 1);
        tree->Invalidate(true);
    }
    EnableUpdateState(tree, previous);
    return m_items.empty();
}

void CORVAProjectItemCollection::EnableUpdateState(CORVATreeCtrl *tree, bool enable)
{
    if (m_update_state == enable)
        return;
    m_update_state = enable;
    if (enable && tree != nullptr)
        refresh_states(tree, owner_node(tree));
}

intrusive_ptr<CORVAProjectItemImpl> CORVAProjectItemCollection::Find(const wchar_t *name, int mask, int value) const
{
    for (const ItemData &data : m_items)
        if (considered(data, mask, value) && data.item->Name() == name)
            return data.item;
    return nullptr;
}

bool CORVAProjectItemCollection::Contains(const CORVAProjectItemImpl *item) const
{
    for (const ItemData &data : m_items)
        if (data.item.get() == item)
            return true;
    return false;
}

bool CORVAProjectItemCollection::Contains(const intrusive_ptr<CORVAProjectItemImpl> &item) const
{
    return Contains(item.get());
}

unsigned CORVAProjectItemCollection::GetMaxIndex(const wchar_t *base, int mask, int value) const
{
    const size_t length = std::wcslen(base);
    unsigned most = 0;
    for (const ItemData &data : m_items)
    {
        unsigned n = 0;
        if (considered(data, mask, value) && number_after(data.item->Name(), base, length, n))
            most = std::max(most, n);
    }
    return most;
}

CStringW CORVAProjectItemCollection::UniqueName(const wchar_t *base, int mask, int value) const
{
    for (unsigned n = GetMaxIndex(base, mask, value) + 1;; ++n)
    {
        CStringW name;
        name.Format(L"%s%u", base, n);
        if (Find(name.GetString(), mask, value) == nullptr)
            return name;
    }
}

unsigned CORVAProjectItemCollection::GetSimpleMaxIndex(const wchar_t *base, int mask, int value) const
{
    const size_t length = std::wcslen(base);
    unsigned most = 0;
    for (const ItemData &data : m_items)
    {
        const CStringW &name = data.item->Name();
        if (!considered(data, mask, value) || static_cast<size_t>(name.GetLength()) < length + 3 ||
            std::wcsncmp(name.GetString(), base, length) != 0 || name[static_cast<int>(length)] != L'(' ||
            name[name.GetLength() - 1] != L')')
            continue;
        const CStringW digits = name.Mid(static_cast<int>(length) + 1, name.GetLength() - static_cast<int>(length) - 2);
        bool all_digits = !digits.IsEmpty();
        for (int i = 0; i < digits.GetLength(); ++i)
            all_digits = all_digits && digits[i] >= L'0' && digits[i] <= L'9';
        unsigned n = 0;
        if (all_digits && parse_number(digits.GetString(), n, 10))
            most = std::max(most, n);
    }
    return most;
}

CStringW CORVAProjectItemCollection::SimpleUniqueName(const CStringW &base, int mask, int value) const
{
    if (Find(base.GetString(), mask, value) == nullptr)
        return base;
    const unsigned most = GetSimpleMaxIndex(base.GetString(), mask, value);
    for (unsigned k = most >= 3 ? most : 2;; ++k)
    {
        CStringW name;
        name.Format(L"%s(%d)", base.GetString(), static_cast<int>(k));
        if (Find(name.GetString(), mask, value) == nullptr)
            return name;
    }
}

void CORVAProjectItemCollection::InsertTree(const CORVATreeItem &owner_node) const
{
    for (const ItemData &data : m_items)
        data.item->InsertTree(owner_node, nullptr);
}

CORVAProjectItemImpl *CORVAProjectItemCollection::FindLoadableItem(const wchar_t *tag)
{
    if (!m_has_fixed)
        return nullptr;
    for (ItemData &data : m_items)
        if (data.fixed)
            if (CORVAProjectItemImpl *found = data.item->FindLoadableItem(tag))
                return found;
    return nullptr;
}

bool CORVAProjectItemCollection::LoadFixedObject(const xml::element_ptr &element, const wchar_t *tag)
{
    CORVAProjectItemImpl *fixed = FindLoadableItem(tag);
    return fixed != nullptr && fixed->Load(element);
}

void CORVAProjectItemCollection::Load(const xml::element_ptr &element)
{
    if (element == nullptr)
        return;
    for (xml::node_ptr child = element->firstChild(); child != nullptr; child = child->nextSibling())
    {
        const std::wstring tag = child->nodeName();
        if (child->nodeType() != platform::xml::NODE_ELEMENT)
            continue; // text and comments are no items of any loader
        const xml::element_ptr child_element(child);
        if (m_has_fixed && LoadFixedObject(child_element, tag.c_str()))
            continue;
        if (m_loader == nullptr)
            continue;
        intrusive_ptr<CORVAProjectItemImpl> item = m_loader->Load(m_owner, child_element, tag.c_str());
        if (item != nullptr)
            InsertToContainer(item, m_items.end(), false);
    }
}

void CORVAProjectItemCollection::OnAfterImport()
{
    for (ItemData &data : m_items)
    {
        if (data.item->HasMiscFlag(kProjectItemImportState))
            data.item->Rename(SimpleUniqueName(data.item->Name(), kProjectItemImportState, 0).GetString());
        data.item->OnAfterImport();
    }
}

void CORVAProjectItemCollection::Save(const xml::document_ptr &doc, const xml::node_ptr &node) const
{
    for (const ItemData &data : m_items)
        data.item->Save(doc, node);
}

bool CORVAProjectItemCollection::SaveCSV(csv_file_writer &writer) const
{
    for (const ItemData &data : m_items)
        if (!data.item->SaveCSV(writer))
            return false;
    return true;
}

void CORVAProjectItemCollection::Canonicalize()
{
    for (ItemData &data : m_items)
        data.item->Canonicalize();
}
void CORVAProjectItemCollection::OnObjectRemoved()
{
    for (ItemData &data : m_items)
        data.item->OnObjectRemoved();
}
void CORVAProjectItemCollection::OnProjectClosed()
{
    for (ItemData &data : m_items)
        data.item->OnProjectClosed();
}
void CORVAProjectItemCollection::OnBeforeSaveProject()
{
    for (ItemData &data : m_items)
        data.item->OnBeforeSaveProject();
}
void CORVAProjectItemCollection::OnAfterLoadProject()
{
    for (ItemData &data : m_items)
        data.item->OnAfterLoadProject();
}
void CORVAProjectItemCollection::UpdateView()
{
    for (ItemData &data : m_items)
        data.item->UpdateView();
}
void CORVAProjectItemCollection::SetVisible(bool visible)
{
    for (ItemData &data : m_items)
        data.item->SetVisible(visible);
}
void CORVAProjectItemCollection::SetValid(bool valid, bool force)
{
    for (ItemData &data : m_items)
        data.item->SetValid(valid, force);
}
void CORVAProjectItemCollection::ModifyMiscFlagsHierarchically(int mask, int value)
{
    for (ItemData &data : m_items)
        data.item->ModifyMiscFlagsHierarchically(mask, value);
}
bool CORVAProjectItemCollection::HasMiscFlagHierarchically(int mask) const
{
    for (const ItemData &data : m_items)
        if (data.item->HasMiscFlagHierarchically(mask))
            return true;
    return false;
}
bool CORVAProjectItemCollection::WalkItemsHierarchically(IORVAWalkItemsHandler *handler)
{
    for (ItemData &data : m_items)
        if (!data.item->WalkItemsHierarchically(handler))
            return false;
    return true;
}
void CORVAProjectItemCollection::UpdateBounds(latlon_range &range) const
{
    for (const ItemData &data : m_items)
        data.item->UpdateBounds(range);
}
void CORVAProjectItemCollection::UpdateDisplayBounds(latlon_range &range) const
{
    for (const ItemData &data : m_items)
        data.item->UpdateDisplayBounds(range);
}
bool CORVAProjectItemCollection::HasImportState() const
{
    for (const ItemData &data : m_items)
        if (data.item->HasImportState())
            return true;
    return false;
}
size_t CORVAProjectItemCollection::CountValidItems() const
{
    size_t n = 0;
    for (const ItemData &data : m_items)
        n += data.item->IsValid() ? 1 : 0;
    return n;
}
bool CORVAProjectItemCollection::HasValidItems() const
{
    return CountValidItems() > 0;
}
bool CORVAProjectItemCollection::HasInvalidItems() const
{
    return CountValidItems() < m_items.size();
}
} // namespace ORVA
