// A small project class of the kind a plug-in derives: root tag "testProject", a collection of
// layers (no data) and a collection of tables, each table naming a data object whose bytes live in
// a file of the project's data folder. Shared by the project tests and the project file fuzz
// target.
#pragma once

#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/project.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ORVA::project_test
{
// A data object: bytes written to and read from its file as they are.
class blob_data : public CORVAProjectDataImpl
{
public:
    blob_data(CORVAProjectDataMgr &mgr, const CORVAPropertyProjectDataIdentifierBase &id) : CORVAProjectDataImpl(&mgr, &id)
    {
    }
    bool LoadFile(const pathname &path, void *) override
    {
        // Counted before the file is opened, so failed attempts count too. When the file cannot be
        // opened, the bytes held so far stay as they are.
        ++loads;
        std::ifstream in(os_path(path), std::ios::binary);
        if (!in)
            return false;
        // The stream buffer iterators take the bytes raw, blanks and line ends included, and
        // replace the former content.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    bool SaveFile(const pathname &path, void *) override
    {
        ++saves;
        // Tested before the file is opened for truncation, so a simulated failure leaves the file
        // on disk as it was, while the attempt is still counted.
        if (fail_writes)
            return false;
        std::ofstream out(os_path(path), std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out);
    }
    // Turns the backslashes a pathname may hold into slashes for the file streams. Each wide
    // character becomes one char, so this is meant for ASCII paths.
    static std::string os_path(const pathname &path)
    {
        std::wstring text(path.c_str());
        for (wchar_t &c : text)
            if (c == L'\\')
                c = L'/';
        return std::string(text.begin(), text.end());
    }

    std::string bytes;
    bool fail_writes = false;
    int loads = 0;
    int saves = 0;
};

// The items list name, visibility and validity as attributes.
template <class Base> class listed_item : public Base
{
public:
    using Base::Base;
    // A derived item calls this first and then appends its own entries, as test_table does with
    // its data name.
    void list_common(std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries, listed_item &proto) const
    {
        this->_AddPropertyMapEntry(&proto, entries, proto.m_name, L"name", 0, 0, 0, nullptr);
        this->_AddPropertyMapEntry(&proto, entries, proto.m_visible, L"visible", 0, 0, 0, nullptr);
        this->_AddPropertyMapEntry(&proto, entries, proto.m_valid, L"valid", 0, 0, 0, nullptr);
    }
};

class test_layer : public listed_item<CORVAProjectItemImpl>
{
public:
    test_layer(CORVAProjectItemImpl *parent, const wchar_t *name) : listed_item(parent, name) {}
    const wchar_t *TagName() const override { return L"layer"; }
    // The map is built on the first call, from a throwaway prototype, and shared by all layers
    // afterwards. Map and entries are static because callers receive a reference that has to stay
    // valid; a map whose entries pointer is set counts as finished.
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        test_layer proto(nullptr, L"");
        list_common(entries, proto);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    // The call is counted even when the veto refuses the change, so a test can compare this count
    // with visible_changed to see that a refused change went no further.
    bool OnVisibleChanging(bool) override
    {
        ++visible_changing;
        return !veto;
    }
    void OnVisibleChanged() override { ++visible_changed; }
    // Unlike the visibility handlers, the validity handlers pass the call on, so the base class
    // decides and reacts as usual while the calls are counted.
    bool OnValidChanging(bool valid) override
    {
        ++valid_changing;
        return CORVAProjectItemImpl::OnValidChanging(valid);
    }
    void OnValidChanged() override
    {
        ++valid_changed;
        CORVAProjectItemImpl::OnValidChanged();
    }
    bool IsRadioButton() const override { return radio; }
    bool HasVisibleState() const override { return has_state; }
    bool AllowImport() const override { return true; }

    int visible_changing = 0;
    int visible_changed = 0;
    int valid_changing = 0;
    int valid_changed = 0;
    bool veto = false;
    bool radio = false;
    bool has_state = true;
};

// A table names its data object; a table made with no bytes has none.
class test_table : public listed_item<CORVAProjectItemImpl>
{
public:
    // The identifier is tied to this table, which is how the data manager is told whose data it
    // loads or holds.
    test_table(CORVAProjectItemImpl *parent, const wchar_t *name) : listed_item(parent, name), m_data_id(this) {}
    const wchar_t *TagName() const override { return L"table"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        // The prototype has no parent and an empty name; it serves to describe the members and is
        // gone when the map is finished.
        test_table proto(nullptr, L"");
        list_common(entries, proto);
        _AddPropertyMapEntry(&proto, entries, proto.m_data_id, L"data", 0, 0, 0, nullptr);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    bool AllowImport() const override { return true; }

    // The loaded data object, read from its file when needed; null when there is none.
    intrusive_ptr<blob_data> data()
    {
        if (Project() == nullptr)
            return nullptr;
        // The function passed in makes the blob when the manager needs a new one. Both it and
        // make_data() create nothing but blob_data for this identifier, which is what the
        // unchecked cast below relies on.
        auto loaded = Project()->DataMgr().Load(
            m_data_id,
            [](CORVAProjectDataMgr &mgr, const CORVAPropertyProjectDataIdentifierBase &id) {
                return intrusive_ptr<CORVAProjectDataImpl>(new blob_data(mgr, id));
            },
            nullptr);
        return intrusive_ptr<blob_data>(static_cast<blob_data *>(loaded.get()));
    }
    // A new data object holding the bytes.
    intrusive_ptr<blob_data> make_data(const std::string &bytes)
    {
        // There is no check for a missing project as in data(), so the table must belong to one
        // before this is called.
        intrusive_ptr<blob_data> blob(new blob_data(Project()->DataMgr(), m_data_id));
        // Filled before Initialized(), so the manager is handed an object that already has its
        // content.
        blob->bytes = bytes;
        Project()->DataMgr().Initialized(blob);
        return blob;
    }
    const CORVAPropertyProjectDataIdentifierBase &data_id() const noexcept { return m_data_id; }

private:
    CORVAPropertyProjectDataIdentifierBase m_data_id;
};

class test_loader : public IORVAProjectItemLoader
{
public:
    // The tag is kept as a pointer and not copied, so it has to outlive the loader; the string
    // literals used here do.
    explicit test_loader(const wchar_t *tag) : m_tag(tag) {}
    intrusive_ptr<CORVAProjectItemImpl> Load(CORVAProjectItemImpl *parent, const xml::element_ptr &element,
                                             const wchar_t *tag) override
    {
        // A foreign or missing tag gives null, so a layer loader creates nothing for a table
        // element and the other way round.
        if (tag == nullptr || std::wcscmp(tag, m_tag) != 0)
            return nullptr;
        intrusive_ptr<CORVAProjectItemImpl> item;
        if (std::wcscmp(m_tag, L"layer") == 0)
            item = intrusive_ptr<CORVAProjectItemImpl>(new test_layer(parent, L""));
        else
            item = intrusive_ptr<CORVAProjectItemImpl>(new test_table(parent, L""));
        // The item starts with an empty name and gets its values from the element. If that fails,
        // the pointer releases the half-loaded item and null is returned.
        if (!item->Load(element))
            return nullptr;
        return item;
    }

private:
    const wchar_t *m_tag;
};

// Ties the pieces together: the project owns two collections, and each is given a loader that
// turns its elements into layers or tables. Tests either build content with add_layer() and
// add_table() or let a file be loaded through the loaders, then reach the items by index.
class test_project : public listed_item<CORVAProjectImpl>
{
public:
    // Members are built in the order of their declaration, so the loaders do not exist yet when
    // the collections take their addresses. The collections may keep these pointers but must not
    // use them during construction.
    test_project(CORVAModule &module, const wchar_t *name, int flags = 0)
        : listed_item(module, name, flags), layers(this, &m_layer_loader), tables(this, &m_table_loader)
    {
        Add(&layers);
        Add(&tables);
    }
    // Closed here and not left to the base class, because the collections and loaders still exist
    // at this point and virtual calls still reach this class.
    ~test_project() override { CloseProject(); }
    const wchar_t *TagName() const override { return L"testProject"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        // A project cannot be made without a module, so the prototype gets one of its own. The
        // manager is declared first and is therefore destroyed after the module that refers to it.
        static CORVAModuleMgr mgr;
        static CORVAModule module(L"proto", mgr, nullptr);
        test_project proto(module, L"");
        // The project lists its name alone; list_common() is not called, so visibility and
        // validity are not among its attributes.
        proto._AddPropertyMapEntry(&proto, entries, proto.m_name, L"name", 0, 0, 0, nullptr);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    const wchar_t *WorkDataFolderPrefix() const override { return L"orvawork"; }
    void OnAfterLoadXmlDocument(xml::document_ptr &, pathname &file_name) override
    {
        // The name comes in by reference, so a test can make the project go on under another path
        // than the one opened. An empty rename_on_load leaves it alone.
        if (!rename_on_load.empty())
            file_name = rename_on_load;
    }

    test_layer *add_layer(const wchar_t *name, CORVATreeCtrl *tree = nullptr)
    {
        return static_cast<test_layer *>(layers.AddObject(tree, new test_layer(this, name), true, true));
    }
    // A null pointer makes a table without a data object, while a pointer to an empty string still
    // makes one that holds no bytes. The returned pointer does not own the table.
    test_table *add_table(const wchar_t *name, const std::string *bytes = nullptr)
    {
        auto *table = static_cast<test_table *>(tables.AddObject(nullptr, new test_table(this, name), true, true));
        if (bytes != nullptr)
            table->make_data(*bytes);
        return table;
    }
    // The index must be below the number of items and T must be the type the collection holds;
    // neither is checked.
    template <class T> T *item(CORVAProjectItemCollection &from, size_t index)
    {
        auto it = from.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return static_cast<T *>(it->item.get());
    }

    pathname rename_on_load;
    CORVAProjectItemCollection layers;
    CORVAProjectItemCollection tables;

private:
    test_loader m_layer_loader{L"layer"};
    test_loader m_table_loader{L"table"};
};
} // namespace ORVA::project_test
