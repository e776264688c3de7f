// The document side of project-based plug-ins: project items and item managers, ordered item
// collections with unique names, the per-project data manager that keeps bulky item data in files
// named by identifier texts, and the project document that loads, saves with backups and
// rollback, imports and closes a project.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/shared_pathname.h>
#include <orva/ui/check_tree.h>
#include <orva/ui/property_item.h>

#include <platform/guid.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>

namespace ORVA
{
class CCmdUI;
class CORVAModule;
class CORVAPropertyCtrl;
class CORVAProjectImpl;
class CORVAProjectItemImpl;
class CORVAProjectItemCollection;
class CORVAProjectDataMgr;
class CORVAPropertyProjectDataIdentifierBase;
class csv_file_writer;

// Walkers take the handler by plain pointer for the length of the call, so it can be a local
// object that gathers its results in its own members. Both WalkItemsHierarchically of an item and
// that of a collection take it, so one handler serves a whole subtree.
class IORVAWalkItemsHandler
{
public:
    // False stops the walk.
    virtual bool Visit(CORVAProjectItemImpl *item) = 0;

protected:
    // Protected and not virtual: deleting a handler through this interface does not compile, so
    // ownership stays with whoever made it.
    ~IORVAWalkItemsHandler() = default;
};

// Handed down through the RemoveChildren methods of items, managers and collections, so one object
// decides for a whole subtree. It gets a plain pointer; a predicate that wants to keep a matched
// item beyond the removal has to take a reference of its own.
class IORVAProjectItemPredicate
{
public:
    // True selects the item for removal.
    virtual bool Match(CORVAProjectItemImpl *item) = 0;

protected:
    // As with the walk handler, the interface cannot be used to delete the object; the caller
    // keeps it.
    ~IORVAProjectItemPredicate() = default;
};

// Misc flag bits of every item.
inline constexpr int kProjectItemImportState = 1;
// A separate bit from the import state, so both can be set at once (1 | 2 = 3) and either can be
// changed alone by passing it as the mask.
inline constexpr int kProjectItemExpanded = 2;

// ---- items --------------------------------------------------------------------------------------

class CORVAProjectItemImpl : public CORVAPropertyItemImpl
{
public:
    CORVAProjectItemImpl(CORVAProjectItemImpl *parent, const CStringW &name);
    ~CORVAProjectItemImpl() override;

    void OnPropAfterEdit(CORVAPropertyExchange &px) override;
    bool OnPropValidate(CORVAPropertyExchange &px) override;
    bool OnPropDblClk() override;
    bool Load(const xml::element_ptr &element) override;
    bool OnPropIsEnabled(CORVAPropertyExchange &px) override;

    virtual int ImageIndex() const;
    virtual int SelectedImageIndex() const;
    virtual int OverlayImageIndex() const;
    virtual bool LookupOnDblClk() const;
    virtual bool HasVisibleState() const;
    virtual bool IsRadioButton() const;
    virtual bool UpdateTreeItemStateWhenInsert() const;
    // Bit 0: the tree carries no check state up from this item; bit 1: an item manager carries no
    // visibility down to its children.
    virtual int PreventPropagationMode() const;
    virtual bool DenyDelete(bool all) const;
    virtual bool AllowImport() const;
    virtual bool HasImportState() const;
    // Virtual, and the shortcut item answers it in its own way, so code that needs the effective
    // state asks here instead of reading m_visible.
    virtual bool IsVisible() const;
    virtual bool SetVisible(bool visible);
    virtual bool OnVisibleChanging(bool visible);
    virtual void OnVisibleChanged();
    virtual bool IsValid() const;
    virtual bool SetValid(bool valid, bool force);
    virtual void OnDescendantsVisibleChanged(CORVAProjectItemImpl *child, bool visible);
    virtual bool OnValidChanging(bool valid);
    virtual void OnValidChanged();
    virtual bool CanChangeValid() const;
    // The mask and value have the meaning they have in ModifyMiscFlags. The item manager overrides
    // this to take in its children; ModifyMiscFlags itself is not virtual and touches one item.
    virtual void ModifyMiscFlagsHierarchically(int mask, int value);
    virtual bool HasMiscFlagHierarchically(int mask) const;
    // The result carries the handler's wish to stop upwards: a caller that walks several items has
    // to end its own loop on false, or the walk would go on in the next branch.
    virtual bool WalkItemsHierarchically(IORVAWalkItemsHandler *handler);
    virtual CORVATreeItem InsertTree(const CORVATreeItem &parent, const CORVATreeItem *after) const;
    virtual bool GetInsertBefore(const CORVATreeItem &parent, const intrusive_ptr<CORVAProjectItemImpl> &child,
                                 CORVATreeItem &after) const;
    virtual void UpdateTreeItemState(CORVATreeItem &node) const;
    virtual void OnObjectRemoved();
    virtual void OnAfterRemoveChildren();
    virtual void OnProjectClosed();
    virtual void OnBeforeSaveProject();
    virtual void OnAfterLoadProject();
    virtual bool Contains(const intrusive_ptr<CORVAProjectItemImpl> &child, const CStringW &name) const;
    virtual void UpdateView();
    virtual bool RemoveChildren(IORVAProjectItemPredicate *predicate, CORVATreeCtrl *tree);
    virtual void OnAfterImport();
    virtual bool QueryDeleteSelectedObject();
    virtual bool QueryDeleteAllObjects(const wchar_t *kind);
    virtual bool QueryDeleteAllObjects();
    virtual latlon_range GetBounds();
    virtual latlon_range GetDisplayBounds();
    // Returns a plain pointer without a reference, so the result may be used only while its
    // collection or another intrusive_ptr holds the item.
    virtual CORVAProjectItemImpl *FindLoadableItem(const wchar_t *tag);
    // True: the item writes no element of its own; its children go into its parent's element.
    virtual bool IsXmlTransparent() const;

    // A plain pointer that can be null, as m_project starts out null. Objects that need the
    // project's data manager, such as a data identifier, can be made only after it is set.
    CORVAProjectImpl *Project() const noexcept { return m_project; }
    CORVAProjectImpl *SetProject(CORVAProjectImpl *project) noexcept;
    CORVAProjectItemImpl *Parent() const noexcept { return m_parent; }
    CORVAProjectItemImpl *SetParent(CORVAProjectItemImpl *parent) noexcept;
    CORVAModule *Module() const;
    CORVATreeCtrl *ProjectTree() const;
    int GetMiscFlags() const noexcept { return m_misc_flags; }
    // Clears the bits of mask, then ors value in. With flags 3, mask 1 and value 0 the result is 0
    // | (3 & ~1) = 2: the import state goes, the expanded bit stays. The value is not cut down to
    // the mask, so it must hold no bit outside it; such a bit would be set as well.
    void ModifyMiscFlags(int mask, int value) noexcept { m_misc_flags = value | (m_misc_flags & ~mask); }
    // True only when all bits of the mask are set: flags 1 against mask 3 gives 1, which is not 3,
    // so false. A mask of 0 gives true for any flags.
    bool HasMiscFlag(int mask) const noexcept { return (m_misc_flags & mask) == mask; }
    void UpdateBounds(latlon_range &range);
    void UpdateDisplayBounds(latlon_range &range);
    static latlon_range PseudoBounds(const latlon &point);
    // The static forms take the validity as an argument, so a style can be worked out without an
    // item or for a state the item does not have yet.
    static shape_line_style GetActualStyle(const shape_line_style &style, bool valid);
    static shape_fill_style GetActualStyle(const shape_fill_style &style, bool valid);
    static shape_marker_style GetActualStyle(const shape_marker_style &style, bool valid);
    // Asks the virtual IsValid at each call, so an override of it also changes the style, and a
    // result kept from before a change of validity is out of date.
    shape_line_style GetActualStyle(const shape_line_style &style) const { return GetActualStyle(style, IsValid()); }
    shape_fill_style GetActualStyle(const shape_fill_style &style) const { return GetActualStyle(style, IsValid()); }
    shape_marker_style GetActualStyle(const shape_marker_style &style) const
    {
        return GetActualStyle(style, IsValid());
    }
    void RefreshProperty() const;
    void RefreshProperty(const CORVAPropertyValue &value) const;
    void RedrawTree();
    void UpdateState() const;

    // Hands out the property itself. A write through this reference goes straight to the value and
    // not through the virtual SetVisible, so overrides that pass the change on to children do not
    // see it. The same holds for ValidValue and SetValid.
    CORVAPropertyBool &VisibleValue() noexcept { return m_visible; }
    CORVAPropertyBool &ValidValue() noexcept { return m_valid; }
    CORVAPropertyString &NameValue() noexcept { return m_name; }

protected:
    void OnToggleValid();
    void OnUpdateToggleValid(CCmdUI *cmd);

    // Items start out visible and valid; a loader has to set just the values that differ.
    CORVAPropertyBool m_visible{true};
    CORVAPropertyBool m_valid{true};
    // Neither this nor m_parent holds a reference. Owners hold their items by intrusive_ptr, so a
    // counted pointer back up would form a cycle that never frees; in return both must be reset or
    // outlive the item.
    CORVAProjectImpl *m_project = nullptr;
    CORVAProjectItemImpl *m_parent = nullptr;
    // Zero means neither imported nor expanded. The filters of the collection, such as Find and
    // UniqueName, test these bits.
    int m_misc_flags = 0;
};

// An item that stands for another; its check state follows its parent.
class CORVAProjectShortcutItemImpl : public CORVAProjectItemImpl
{
public:
    // Takes two items with different parts: the parent is the place in the tree, the entity the
    // item it stands for.
    CORVAProjectShortcutItemImpl(CORVAProjectItemImpl *parent, CORVAProjectItemImpl *entity);
    ~CORVAProjectShortcutItemImpl() override;
    bool HasVisibleState() const override;
    // The three visibility methods are overridden here while the validity methods are not, so a
    // shortcut keeps the plain item's handling of its valid state.
    bool IsVisible() const override;
    bool SetVisible(bool visible) override;
    CORVAProjectItemImpl *Entity() const noexcept { return m_entity; }
    // Takes the entity's name when changed is null or the entity.
    void UpdateName(const CORVAProjectItemImpl *changed);

private:
    // No reference is held, so the shortcut does not keep its entity alive. It has to be removed
    // before the entity is destroyed, or Entity and UpdateName would work on a dead object.
    CORVAProjectItemImpl *m_entity;
};

// An item that owns children in collections.
class CORVAProjectItemMgrImpl : public CORVAProjectItemImpl
{
public:
    CORVAProjectItemMgrImpl(CORVAProjectItemImpl *parent, const CStringW &name);
    ~CORVAProjectItemMgrImpl() override;

    xml::element_ptr Save(const xml::document_ptr &doc, const xml::node_ptr &parent) override;
    bool SaveCSV(csv_file_writer &writer) const override;
    bool Load(const xml::element_ptr &element) override;
    void Canonicalize() override;

    bool LookupOnDblClk() const override;
    bool DenyDelete(bool all) const override;
    bool HasImportState() const override;
    // SetVisible, SetValid, the flag methods and the walk are overridden together because a
    // manager has children to take along. A new operation on a whole subtree needs the same pair:
    // a virtual on the item and an override here that goes through the collections.
    bool SetVisible(bool visible) override;
    bool SetValid(bool valid, bool force) override;
    void ModifyMiscFlagsHierarchically(int mask, int value) override;
    bool HasMiscFlagHierarchically(int mask) const override;
    bool WalkItemsHierarchically(IORVAWalkItemsHandler *handler) override;
    CORVATreeItem InsertTree(const CORVATreeItem &parent, const CORVATreeItem *after) const override;
    void OnObjectRemoved() override;
    void OnProjectClosed() override;
    void OnBeforeSaveProject() override;
    void OnAfterLoadProject() override;
    bool Contains(const intrusive_ptr<CORVAProjectItemImpl> &child, const CStringW &name) const override;
    void UpdateView() override;
    bool RemoveChildren(IORVAProjectItemPredicate *predicate, CORVATreeCtrl *tree) override;
    void OnAfterImport() override;
    latlon_range GetBounds() override;
    latlon_range GetDisplayBounds() override;
    CORVAProjectItemImpl *FindLoadableItem(const wchar_t *tag) override;

    virtual bool HasChildren() const;
    virtual bool AutoExpandTree() const;
    // The save hooks are const and OnBeforeLoad and OnAfterLoad are not: a save may not change the
    // manager's own members, while a load may.
    virtual void OnBeforeSave() const;
    virtual void OnAfterSave() const;
    virtual void OnBeforeLoad();
    // Its result is the result of Load.
    virtual bool OnAfterLoad();
    virtual bool DeleteSelectedObject();
    virtual bool DeleteAllObjects();

    // Stores the address alone. The collection stays the property of whoever declared it, commonly
    // a member of a derived manager, and must not be destroyed or moved while it is listed.
    void Add(CORVAProjectItemCollection *collection);
    void Remove(CORVAProjectItemCollection *collection);
    // The iterators are constant, so the list cannot be changed through them, but its elements are
    // pointers to non-const collections whose items can be. As this is a std::list, adding a
    // collection leaves them valid and removing one ends just the iterators to that entry.
    std::list<CORVAProjectItemCollection *>::const_iterator beginCollection() const noexcept
    {
        return m_collections.begin();
    }
    std::list<CORVAProjectItemCollection *>::const_iterator endCollection() const noexcept
    {
        return m_collections.end();
    }

protected:
    void OnDeleteSelectedObject();
    void OnUpdateDeleteSelectedObject(CCmdUI *cmd);
    void OnDeleteAllObjects();
    void OnUpdateDeleteAllObjects(CCmdUI *cmd);

    // Every child of every collection, in order.
    template <class F> void for_each_child(F f) const;

private:
    // The order of this list is the order in which for_each_child reaches the children, so the
    // order of the Add calls matters.
    std::list<CORVAProjectItemCollection *> m_collections;
};

// ---- collections --------------------------------------------------------------------------------

class IORVAProjectItemLoader
{
public:
    // Null: the element is not an item of this collection.
    virtual intrusive_ptr<CORVAProjectItemImpl> Load(CORVAProjectItemImpl *parent, const xml::element_ptr &element,
                                                     const wchar_t *tag) = 0;

protected:
    // The collection stores its loader as a plain pointer; with this destructor it cannot delete
    // it through the interface, so the loader's maker keeps it alive for as long as the collection
    // uses it.
    ~IORVAProjectItemLoader() = default;
};

// For a collection that makes no items from elements: the null result tells the caller that the
// element is not one of its own. It saves the collection a separate case for a missing loader.
class CORVANullProjectItemLoader : public IORVAProjectItemLoader
{
public:
    intrusive_ptr<CORVAProjectItemImpl> Load(CORVAProjectItemImpl *, const xml::element_ptr &,
                                             const wchar_t *) override
    {
        return nullptr;
    }
};

// A one-way source of items: the caller hands in a pointer, Next fills it, and a null pointer ends
// the loop. There is no way back to the start, so an enumerator serves one pass.
class IORVAProjectItemEnumerator
{
public:
    virtual bool IsEmpty() = 0;
    // Null when exhausted.
    virtual void Next(intrusive_ptr<CORVAProjectItemImpl> &item) = 0;

protected:
    ~IORVAProjectItemEnumerator() = default;
};

// An ordered list of counted items, each with a mark that says whether it is fixed. The tree
// control is an argument of the changing methods and not a member, so the same collection works
// with no tree at all, as AddFixedObject shows by passing null.
class CORVAProjectItemCollection
{
public:
    // Copying an entry copies the pointer, so both entries share one item; the fixed mark belongs
    // to the entry and not to the item.
    struct ItemData
    {
        intrusive_ptr<CORVAProjectItemImpl> item;
        bool fixed = false;
    };
    using list_type = std::list<ItemData>;
    using iterator = list_type::iterator;
    using const_iterator = list_type::const_iterator;

    // Both pointers are kept without ownership, so the owner and the loader must outlive the
    // collection.
    CORVAProjectItemCollection(CORVAProjectItemImpl *owner, IORVAProjectItemLoader *loader);
    // The copy holds the same item objects and the same owner and loader. No item is cloned or
    // given a new parent, so a change to an item shows in both collections.
    CORVAProjectItemCollection(const CORVAProjectItemCollection &other) = default;
    // Drops the references held so far, which destroys items that nothing else holds, then shares
    // those of the other collection. The owner and loader are replaced too.
    CORVAProjectItemCollection &operator=(const CORVAProjectItemCollection &other) = default;
    // Not virtual although InsertToContainer is, so a derived collection has to be destroyed as
    // its own type, for example as a member, and not through a pointer to this class.
    ~CORVAProjectItemCollection();

    // Adds no reference: the pointer is good while this entry or another intrusive_ptr holds the
    // item.
    static CORVAProjectItemImpl *ItemPtr(const ItemData &data) noexcept { return data.item.get(); }
    CORVAProjectItemImpl *Owner() const noexcept { return m_owner; }

    iterator begin() noexcept { return m_items.begin(); }
    iterator end() noexcept { return m_items.end(); }
    const_iterator begin() const noexcept { return m_items.begin(); }
    const_iterator end() const noexcept { return m_items.end(); }
    const_iterator cbegin() const noexcept { return m_items.cbegin(); }
    const_iterator cend() const noexcept { return m_items.cend(); }
    // As with std::list, front and back need a collection that is not empty; test empty first.
    ItemData &front() { return m_items.front(); }
    ItemData &back() { return m_items.back(); }
    bool empty() const noexcept { return m_items.empty(); }
    size_t size() const noexcept { return m_items.size(); }
    const list_type &Items() const noexcept { return m_items; }

    // The other adding calls for a single item end here. The item goes in before position, so
    // end() appends. A null tree is allowed and is what the fixed objects pass.
    CORVAProjectItemImpl *InsertObject(CORVATreeCtrl *tree, const intrusive_ptr<CORVAProjectItemImpl> &item,
                                       iterator position, bool no_select, bool set_modified, bool fixed);
    // The temporary intrusive_ptr holds a reference during the call. A new item that nothing else
    // holds lives on only if the collection has taken its own reference; otherwise it is destroyed
    // when the temporary goes, so the raw pointer must not be used after a failed insertion.
    CORVAProjectItemImpl *InsertObject(CORVATreeCtrl *tree, CORVAProjectItemImpl *item, iterator position,
                                       bool no_select, bool set_modified, bool fixed)
    {
        return InsertObject(tree, intrusive_ptr<CORVAProjectItemImpl>(item), position, no_select, set_modified, fixed);
    }
    // Appends through InsertObject with end() as the position. The fixed mark is false unless
    // asked for.
    CORVAProjectItemImpl *AddObject(CORVATreeCtrl *tree, const intrusive_ptr<CORVAProjectItemImpl> &item,
                                    bool no_select, bool set_modified, bool fixed = false)
    {
        return InsertObject(tree, item, end(), no_select, set_modified, fixed);
    }
    CORVAProjectItemImpl *AddObject(CORVATreeCtrl *tree, CORVAProjectItemImpl *item, bool no_select,
                                    bool set_modified, bool fixed = false)
    {
        return InsertObject(tree, item, end(), no_select, set_modified, fixed);
    }
    // Passes no tree, no selection, no modified mark and the fixed mark set, so a manager can
    // build its constant children, for example in its constructor, without the project counting as
    // changed.
    CORVAProjectItemImpl *AddFixedObject(const intrusive_ptr<CORVAProjectItemImpl> &item)
    {
        return InsertObject(nullptr, item, end(), true, false, true);
    }
    CORVAProjectItemImpl *AddFixedObject(CORVAProjectItemImpl *item)
    {
        return InsertObject(nullptr, item, end(), true, false, true);
    }
    void AddObjects(CORVATreeCtrl *tree, IORVAProjectItemEnumerator &items, bool set_modified, bool fixed);
    // Once the entry is removed its iterator is dead, so a loop has to take the next position
    // before the call. Iterators to other entries of the std::list stay valid.
    bool RemoveObject(CORVATreeCtrl *tree, iterator position, bool set_modified, bool notify);
    bool RemoveObject(CORVATreeCtrl *tree, const CORVAProjectItemImpl *item, bool set_modified, bool notify);
    // Passes on the address alone. A caller with its own intrusive_ptr can go on using the item
    // after the removal; a reference to the entry's own pointer dies with the entry.
    bool RemoveObject(CORVATreeCtrl *tree, const intrusive_ptr<CORVAProjectItemImpl> &item, bool set_modified,
                      bool notify)
    {
        return RemoveObject(tree, item.get(), set_modified, notify);
    }
    bool DenyRemoveSelectedObject(CORVATreeCtrl *tree) const;
    CORVAProjectItemImpl *RemoveSelectedObject(CORVATreeCtrl *tree, bool set_modified, bool notify);
    void RemoveAllObjects(CORVATreeCtrl *tree, bool set_modified, bool notify);
    bool RemoveChildren(IORVAProjectItemPredicate *predicate, CORVATreeCtrl *tree, bool set_modified, bool notify);

    // The mask and value limit the search to items for which considered is true; 0 and 0 take in
    // all of them.
    intrusive_ptr<CORVAProjectItemImpl> Find(const wchar_t *name, int mask, int value) const;
    bool Contains(const intrusive_ptr<CORVAProjectItemImpl> &item) const;
    bool Contains(const CORVAProjectItemImpl *item) const;
    // Const, so it reserves nothing: two calls with no insertion between them look at the same
    // names. Add or rename the item before asking for the next name.
    CStringW UniqueName(const wchar_t *base, int mask, int value) const;
    CStringW SimpleUniqueName(const CStringW &base, int mask, int value) const;
    unsigned GetMaxIndex(const wchar_t *base, int mask, int value) const;
    unsigned GetSimpleMaxIndex(const wchar_t *base, int mask, int value) const;

    void InsertTree(const CORVATreeItem &owner_node) const;
    void Load(const xml::element_ptr &element);
    CORVAProjectItemImpl *FindLoadableItem(const wchar_t *tag);
    void OnAfterImport();

    void Save(const xml::document_ptr &doc, const xml::node_ptr &node) const;
    bool SaveCSV(csv_file_writer &writer) const;
    void Canonicalize();
    void OnObjectRemoved();
    void OnProjectClosed();
    void OnBeforeSaveProject();
    void OnAfterLoadProject();
    void UpdateView();
    void SetVisible(bool visible);
    void SetValid(bool valid, bool force);
    void ModifyMiscFlagsHierarchically(int mask, int value);
    bool HasMiscFlagHierarchically(int mask) const;
    bool WalkItemsHierarchically(IORVAWalkItemsHandler *handler);
    void UpdateBounds(latlon_range &range) const;
    void UpdateDisplayBounds(latlon_range &range) const;
    bool HasImportState() const;
    size_t CountValidItems() const;
    bool HasValidItems() const;
    bool HasInvalidItems() const;

protected:
    // The point where a derived collection can choose another place than the one asked for, for
    // example to keep its items sorted. The returned iterator is the place of the new entry, which
    // callers need because it may differ from position.
    virtual iterator InsertToContainer(const intrusive_ptr<CORVAProjectItemImpl> &item, iterator position,
                                       bool fixed);

private:
    friend class CORVAProjectItemMgrImpl;
    bool LoadFixedObject(const xml::element_ptr &element, const wchar_t *tag);
    void EnableUpdateState(CORVATreeCtrl *tree, bool enable);
    bool IsUpdateStateEnabled() const noexcept { return m_update_state; }
    CORVATreeItem owner_node(CORVATreeCtrl *tree) const;
    void refresh_states(CORVATreeCtrl *tree, const CORVATreeItem &node) const;
    HTREEITEM insert_after(CORVATreeCtrl *tree, const CORVATreeItem &owner, const_iterator at) const;
    void mark_modified() const;
    // Compares the masked flags with value as a whole. Mask 1 and value 0 take the items without
    // import state: flags 2 give 0 and pass, flags 3 give 1 and do not. Mask 0 with value 0 passes
    // all, and a value with a bit outside the mask passes none. The entry must hold an item, as
    // the pointer is not tested.
    bool considered(const ItemData &data, int mask, int value) const noexcept
    {
        return (data.item->GetMiscFlags() & mask) == value;
    }

    CORVAProjectItemImpl *m_owner;
    IORVAProjectItemLoader *m_loader;
    list_type m_items;
    bool m_update_state = true;
    bool m_has_fixed = false;
};

// ---- data manager -------------------------------------------------------------------------------

// Bit 0 writes an object that is not modified, bit 1 one whose last write failed.
enum SaveProjectDataOption : unsigned
{
    // With neither bit set, an unmodified object is not written, nor is one whose last write
    // failed.
    SaveProjectData_Default = 0,
    SaveProjectData_Always = 1,
    // The bits can be joined: Always | Retry is 3, and the methods take a plain unsigned, so no
    // cast is needed.
    SaveProjectData_Retry = 2,
};

// The base of an item's data object; the object reads and writes its own file format.
class CORVAProjectDataImpl : public reference_counter_impl<CORVAProjectDataImpl>
{
public:
    // Virtual because the objects are counted and destroyed through this base, whatever their real
    // type.
    virtual ~CORVAProjectDataImpl();
    virtual bool LoadFile(const pathname &path, void *param) = 0;
    virtual bool SaveFile(const pathname &path, void *param) = 0;

    bool IsModified() const noexcept { return m_modified; }
    // Also clears the failure mark, whichever value is passed. After a failed write a new change
    // therefore makes the object eligible for a plain save again. Code that records a failure has
    // to call SetSaveFailed after this, or the mark is lost. Const, as both marks are mutable and
    // say nothing about the data itself.
    void SetModified(bool modified) const noexcept
    {
        m_modified = modified;
        m_save_failed = false;
    }
    // Leaves the modified mark alone, so an object can be both modified and marked as failed,
    // which is the state that SaveProjectData_Retry is for.
    void SetSaveFailed(bool failed) const noexcept { m_save_failed = failed; }
    bool IsSaveFailed() const noexcept { return m_save_failed; }
    const CORVAPropertyProjectDataIdentifierBase *DataIdentifier() const noexcept { return m_identifier; }
    CORVAProjectDataMgr *Manager() const noexcept { return m_manager; }
    bool Save(void *param, unsigned option);

    // The count at zero: a managed object is written out first when modified.
    void delete_self();

protected:
    // The two arguments are the ones that the manager's factory_type receives, so a factory can
    // pass them straight on to the object it makes.
    CORVAProjectDataImpl(CORVAProjectDataMgr *manager, const CORVAPropertyProjectDataIdentifierBase *identifier);
    // Cuts the tie to the manager while the identifier pointer stays as it was. Test Manager for
    // null before relying on DataIdentifier, as the identifier need not exist any longer.
    void OnUnmanaged() noexcept { m_manager = nullptr; }

private:
    friend class CORVAProjectDataMgr;
    CORVAProjectDataMgr *m_manager;
    // The address is also the key of the manager's map, which is how an object and its entry find
    // each other.
    const CORVAPropertyProjectDataIdentifierBase *m_identifier;
    mutable bool m_modified = false;
    mutable bool m_save_failed = false;
    bool m_deleting = false;
};

// Keeps one entry for each registered identifier, found by the identifier's address. The entry
// says where the data is read from, under which identifier it is saved and which object, if any,
// is in memory.
class CORVAProjectDataMgr
{
public:
    // Loading and saving have an identifier and a folder each, so an item can still be read from
    // its old file while its next write goes to another one, and the old file stays as it was for
    // a rollback.
    struct DataInfo
    {
        platform::GUID load_id{};
        platform::GUID save_id{};
        // Counted, so a folder shared by many entries stays alive until the last entry that names
        // it lets go.
        intrusive_ptr<shared_pathname_impl> load_folder;
        intrusive_ptr<shared_pathname_impl> output_folder;
        // A plain pointer on purpose of the count: the manager does not keep the object alive, its
        // users do. The pointer has to be cleared when the object goes, for which delete_self and
        // the private Unload exist; IsLoaded and Load hand out counted pointers.
        CORVAProjectDataImpl *loaded = nullptr;
        bool load_failed = false;
        bool set_in_mode = false;
    };

    class CIdentifierGenerator
    {
    public:
        CIdentifierGenerator();
        // Random unless sequential; the sequential form is zero but for Data4, the counter's bytes
        // lowest first.
        void NewIdentifier(platform::GUID &out, bool sequential);
        uint64_t counter() const noexcept { return m_counter; }
        // Sets where the sequential identifiers go on. A counter of 258 (0x0102) is written to
        // Data4 as the bytes 02 01 00 00 00 00 00 00. Setting the counter back to an earlier value
        // makes the same identifiers come again.
        void set_counter(uint64_t counter) noexcept { m_counter = counter; }

    private:
        uint64_t m_counter;
    };

    using factory_type =
        std::function<intrusive_ptr<CORVAProjectDataImpl>(CORVAProjectDataMgr &, const CORVAPropertyProjectDataIdentifierBase &)>;

    explicit CORVAProjectDataMgr(CORVAProjectImpl *project);
    ~CORVAProjectDataMgr();
    // Not copyable: loaded objects point back at their manager and identifiers are registered by
    // address, so neither would know of a copy.
    CORVAProjectDataMgr(const CORVAProjectDataMgr &) = delete;
    CORVAProjectDataMgr &operator=(const CORVAProjectDataMgr &) = delete;

    void SetEnabled(bool enabled) noexcept { m_enabled = enabled; }
    bool IsEnabled() const noexcept { return m_enabled; }
    // The address of the identifier becomes the key, so it must stay in place while registered and
    // be removed before it is destroyed.
    bool Add(const CORVAPropertyProjectDataIdentifierBase &identifier);
    bool Remove(const CORVAPropertyProjectDataIdentifierBase &identifier);
    // Gives the object itself and not a flag. The result holds a reference, so the object cannot
    // be unloaded while the caller keeps it.
    intrusive_ptr<CORVAProjectDataImpl> IsLoaded(const CORVAPropertyProjectDataIdentifierBase &identifier);
    bool IsLoadFailed(const CORVAPropertyProjectDataIdentifierBase &identifier) const;
    bool Initialized(const intrusive_ptr<CORVAProjectDataImpl> &data);
    intrusive_ptr<CORVAProjectDataImpl> Load(const CORVAPropertyProjectDataIdentifierBase &identifier,
                                             const factory_type &factory, void *param);
    bool Save(const CORVAPropertyProjectDataIdentifierBase &identifier, void *param, unsigned option);
    bool ProjectSave(const pathname &folder);
    bool DeleteFile(const CORVAPropertyProjectDataIdentifierBase &identifier);
    void UpdateLoadPaths(const intrusive_ptr<shared_pathname_impl> &folder);
    // Shares the folder by its count, so the caller may drop its own pointer afterwards.
    void SetLoadingDataFolder(const intrusive_ptr<shared_pathname_impl> &folder) { m_loading_folder = folder; }
    // The caller supplies the buffer; treat the returned text as good only while out lives
    // unchanged.
    const wchar_t *GetSaveIdentifier(const CORVAPropertyProjectDataIdentifierBase &identifier, CStringW &out);
    bool SetLoadIdentifier(const CORVAPropertyProjectDataIdentifierBase &identifier, const wchar_t *text);

    // Copies within a project: between them items name the files that hold their data now.
    void BeginCopyMode();
    // Ends what BeginCopyMode began. The two belong in pairs, since between them the identifiers
    // that items give out are those of the present files and not those of the next save.
    void EndCopyMode();
    void EndTempOutputMode();

    // Exactly 36 characters in hexadecimal pieces; any other text is refused.
    static bool ParseIdentifier(const wchar_t *text, platform::GUID &out);
    static CStringW FormatIdentifier(const platform::GUID &id);
    // A text that ParseIdentifier takes has 36 characters, so a buffer for one needs room for 37
    // with the terminator.
    static void FormatIdentifier(const platform::GUID &id, wchar_t *buffer, size_t size);

    // Points into the map. Adding other identifiers leaves the pointer valid; removing this one
    // ends it.
    const DataInfo *GetDataInfo(const CORVAPropertyProjectDataIdentifierBase &identifier) const;
    CIdentifierGenerator &generator() noexcept { return m_generator; }
    uint8_t mode() const noexcept { return m_mode; }

private:
    // The project and the data objects are friends because each needs a private step: the project
    // ends an import, and an object whose count reaches zero is unloaded.
    friend class CORVAProjectImpl;
    friend class CORVAProjectDataImpl;
    DataInfo *find_info(const CORVAPropertyProjectDataIdentifierBase &identifier);
    bool Unload(const CORVAPropertyProjectDataIdentifierBase &identifier, CORVAProjectDataImpl *data);
    void NewSaveIdentifier(platform::GUID &out);
    bool EndImportMode(CORVAProjectDataMgr *source);
    const DataInfo *FindOriginal(const CORVAPropertyProjectDataIdentifierBase *copy, const platform::GUID &id) const;
    const DataInfo *FindSourceInfo(const platform::GUID &id) const;
    bool ImportData(DataInfo &entry, const CORVAProjectDataMgr &source, const DataInfo &source_entry);
    intrusive_ptr<shared_pathname_impl> work_folder();

    CORVAProjectImpl *m_project;
    intrusive_ptr<shared_pathname_impl> m_loading_folder;
    // Ordered by address, so the order of a loop over the entries differs from run to run. Nothing
    // written to a file may depend on it.
    std::map<const CORVAPropertyProjectDataIdentifierBase *, DataInfo> m_entries;
    CIdentifierGenerator m_generator;
    uint8_t m_mode = 0;
    bool m_enabled = true;
};

// The property by which an item names its data object in the project file.
class CORVAPropertyProjectDataIdentifierBase : public CORVAPropertyValue
{
public:
    // The item must already belong to a project.
    explicit CORVAPropertyProjectDataIdentifierBase(CORVAProjectItemImpl *item);
    ~CORVAPropertyProjectDataIdentifierBase() override;
    // A copy would have another address and so no entry in the manager, which is why an item that
    // is copied needs an identifier of its own.
    CORVAPropertyProjectDataIdentifierBase(const CORVAPropertyProjectDataIdentifierBase &) = delete;
    CORVAPropertyProjectDataIdentifierBase &operator=(const CORVAPropertyProjectDataIdentifierBase &) = delete;

    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    CORVAProjectItemImpl *ItemPtr() const noexcept { return m_item; }

private:
    // Just the item is stored, so the manager is reached through the item's project. This is why
    // the item must belong to one before the identifier is made.
    CORVAProjectDataMgr *manager() const;
    CORVAProjectItemImpl *m_item;
};

// ---- project ------------------------------------------------------------------------------------

class CORVAProjectSequence
{
public:
    CStringW GenerateName();
    int counter() const noexcept { return m_counter; }

private:
    int m_counter = 0;
};

namespace detail
{
// The file moves of a project save and its rollback; tests replace it to fail one of them.
using project_move_function = bool (*)(const pathname &from, const pathname &to);
// The type is a plain function pointer, so a lambda with captures does not fit; a replacement that
// counts its calls has to keep the count outside itself.
project_move_function set_project_move_function(project_move_function move);
} // namespace detail

// The project is itself an item manager and the root of its tree, so saving, loading, walking and
// flag changes for the whole project are the inherited operations called on it. It adds the file
// name, the folders, the data manager and the links to the tree and property controls.
class CORVAProjectImpl : public CORVAProjectItemMgrImpl
{
public:
    // Carries a change of file name between its two steps. SetupSetFileName is const and fills
    // this object, CommitSetFileName puts it into the project, so a caller can give up between
    // them with the project unchanged.
    struct SetFileNameData
    {
        pathname file_name;
        pathname project_folder;
        intrusive_ptr<shared_pathname_impl> data_folder;
    };

    // The flags are kept for good; bit 0 marks a project that is the source of an import.
    CORVAProjectImpl(CORVAModule &module, const CStringW &name, int flags);
    ~CORVAProjectImpl() override;

    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;
    void OnPropAfterEdit(CORVAPropertyExchange &px) override;
    bool OnPropValidate(CORVAPropertyExchange &px) override;
    bool HasImportState() const override;
    bool AutoExpandTree() const override;

    virtual void CloseProject();
    virtual void OnAfterSaveProject();
    virtual bool OnQuerySaveProject(const pathname &path);
    virtual void OnProjectItemRemoved(CORVAProjectItemImpl *item);
    virtual void OnBeforeImportProject();
    virtual void OnAfterImportProject();
    virtual void OnBeforeSaveActiveProject();
    virtual void OnAfterLoadActiveProject();
    virtual void OnAfterNewActiveProject();
    virtual void OnAfterCreateProject();
    virtual int DefaultFolderCloseImage() const;
    virtual int DefaultFolderOpenImage() const;
    virtual bool HasProjectFolder() const;
    virtual bool IsModified() const;
    virtual bool UpdateOverlayImage(CORVAProjectItemImpl *item);
    virtual int GetDisabledOverlayImage() const;
    virtual bool CanDefineItems() const;
    virtual bool CanDeleteItems() const;
    virtual bool CanSaveProject() const;
    virtual bool CanStartHandler() const;
    virtual bool LoadXmlDocument(xml::document_ptr &doc, const pathname &path) const;
    virtual bool SaveXmlDocument(xml::document_ptr &doc, const pathname &path) const;
    virtual bool SaveAsNeeded() const;

    // Hides the method of the same name in the item class, which is not virtual. A call through an
    // item pointer takes the base version, a call on the project this one. ProjectTree below does
    // the same.
    CORVAModule *Module() const noexcept { return m_module; }
    CORVAProjectDataMgr &DataMgr() noexcept { return m_data_mgr; }
    const pathname &FileName() const noexcept { return *m_file_name; }
    // A reference to the member, so it shows the new folder after the file name changes. Copy it
    // to remember the old one.
    const pathname &ProjectFolder() const noexcept { return m_project_folder; }
    const intrusive_ptr<shared_pathname_impl> &DataFolder() const noexcept { return m_data_folder; }
    // Not const, as the folder may be made on this call; pass true to look without making it. The
    // returned pointer can be null, for example when WorkDataFolderPrefix gives null, so test it
    // before use.
    const intrusive_ptr<shared_pathname_impl> &WorkDataFolder(bool no_create = false);
    const pathname *SavingProjectFolder() const noexcept { return m_saving_project_folder; }
    bool IsImporting() const noexcept { return m_importing; }
    // Looks at bit 0 alone: flags of 1 or 3 give true, 2 gives false.
    bool IsImportSource() const noexcept { return (m_flags & 1) != 0; }
    CORVAProjectImpl *DestinationProject() const noexcept { return m_destination; }
    void SetDestinationProject(CORVAProjectImpl *project) noexcept { m_destination = project; }
    CORVATreeCtrl *ProjectTree() const noexcept { return m_tree; }
    void SetProjectTree(CORVATreeCtrl *tree) noexcept { m_tree = tree; }
    // Having a tree is what makes a project active; there is no separate flag. SetProjectTree with
    // null therefore also makes it inactive.
    bool IsActiveProject() const noexcept { return m_tree != nullptr; }
    CORVAPropertyCtrl *PropCtrl() const noexcept { return m_prop_ctrl; }
    void SetPropCtrl(CORVAPropertyCtrl *ctrl) noexcept { m_prop_ctrl = ctrl; }
    void ClearPropCtrl() noexcept { m_prop_ctrl = nullptr; }
    void SetModified(bool modified);

    static void NormalizePath(pathname &path);
    static void DataFolderFromFileName(pathname &out, const pathname &file);
    // The folder picker titled "projectFolder"; its result.
    static bool SelectProjectFolder(pathname &folder);

    // keep_in_recent is set false; no step of the base sets it.
    bool LoadProjectFile(const pathname &path, bool &keep_in_recent);
    bool SaveProjectFile(const pathname &path, const wchar_t *name);
    // The pointer is taken by non-const reference, so the call can change or empty it. Do not rely
    // on it afterwards without a test.
    bool ImportProject(intrusive_ptr<CORVAProjectImpl> &source);

    void RefreshTree() const;
    void UpdateState(const CORVAProjectItemImpl *item) const;
    void RedrawTree(const CORVAProjectItemImpl *item) const;
    bool RenameTree(const CORVAProjectItemImpl *item);
    bool SetOverlayImage(const CORVAProjectItemImpl *item, int index);
    void RefreshProperty(const CORVAProjectItemImpl *item) const;
    void RefreshProperty(const CORVAProjectItemImpl *item, const CORVAPropertyValue &value) const;
    // The overloads for intrusive_ptr pass on the address and take no reference; they save the
    // callers a get().
    void UpdateState(const intrusive_ptr<CORVAProjectItemImpl> &item) const { UpdateState(item.get()); }
    void RedrawTree(const intrusive_ptr<CORVAProjectItemImpl> &item) const { RedrawTree(item.get()); }
    bool RenameTree(const intrusive_ptr<CORVAProjectItemImpl> &item) { return RenameTree(item.get()); }
    bool SetOverlayImage(const intrusive_ptr<CORVAProjectItemImpl> &item, int index)
    {
        return SetOverlayImage(item.get(), index);
    }
    void RefreshProperty(const intrusive_ptr<CORVAProjectItemImpl> &item) const { RefreshProperty(item.get()); }
    intrusive_ptr<CORVAPropertyItemImpl> GetCurrentProperty() const;
    // Returns the item to hand to RestoreTreeExpansion later. It carries no reference, so if the
    // items are changed between the two calls, make sure that this one still exists.
    CORVAProjectItemImpl *SaveTreeExpansion();
    void RestoreTreeExpansion(CORVAProjectItemImpl *selection);
    CORVATreeItem FindNode(const CORVAProjectItemImpl *item) const;

protected:
    virtual void OnProjectNameChanged();
    virtual const wchar_t *ProjectEncoding() const;
    // Null: no work data folder is made.
    virtual const wchar_t *WorkDataFolderPrefix() const;
    virtual void OnAfterLoadXmlDocument(xml::document_ptr &doc, pathname &file_name);

    void SetFileName(const pathname &path);
    // Const, so working out the new paths cannot alter the project; the results go into data
    // alone.
    void SetupSetFileName(const pathname &path, SetFileNameData &data) const;
    void CommitSetFileName(SetFileNameData &data);
    bool CreateWorkDataFolder();

    CORVAPropertyPathname m_file_name;

private:
    void message(const wchar_t *key, std::initializer_list<const wchar_t *> args, unsigned type = 0x30) const;
    void frame_modified_mark() const;

    CORVAModule *m_module;
    CORVATreeCtrl *m_tree = nullptr;
    CORVAPropertyCtrl *m_prop_ctrl = nullptr;
    // A member of the project, so it is still there while a derived project's own members, and the
    // items they hold, are destroyed. The folder pointers declared after it are released before
    // it, but its entries hold references of their own.
    CORVAProjectDataMgr m_data_mgr;
    pathname m_project_folder;
    intrusive_ptr<shared_pathname_impl> m_data_folder;
    intrusive_ptr<shared_pathname_impl> m_work_data_folder;
    bool m_modified = false;
    bool m_importing = false;
    // Has no default here, so each constructor must set it before IsImportSource is asked.
    int m_flags;
    CORVAProjectImpl *m_destination = nullptr;
    // Points at a path that belongs to someone else, so it has to go back to null before that path
    // ends. Null means that no folder is being saved to.
    const pathname *m_saving_project_folder = nullptr;
};
} // namespace ORVA
