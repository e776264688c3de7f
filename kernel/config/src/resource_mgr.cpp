// The tables of localised texts of the modules and their process-wide registry.
#include <orva/resource_mgr.h>

#include <orva/format.h>
#include <orva/lock.h>
#include <orva/path_conf.h>
#include <orva/syslog.h>
#include <orva/text_scan.h>

#include <platform/win32_codes.h>

#include <cwchar>

namespace ORVA
{
// All instances, the newest at the head. Made by the first constructor (the kernel's own table,
// built while the kernel loads) and kept until the process ends, after every instance is gone.
class resource_registry
{
public:
    // The static local is built on the first call, which comes from the first resource_mgr
    // constructor. s_made lets other code find the registry without building it, and it is null
    // again once the registry is destroyed, so code that runs after that sees no registry instead
    // of a dead one.
    static resource_registry &get()
    {
        static resource_registry registry;
        s_made = &registry;
        return registry;
    }
    // Null before the first instance is constructed.
    static resource_registry *made() noexcept { return s_made; }

    void add(resource_mgr *mgr)
    {
        ex_lock guard(m_lock);
        m_list.push_front(mgr);
    }
    void remove(resource_mgr *mgr)
    {
        ex_lock guard(m_lock);
        m_list.remove(mgr);
    }
    resource_mgr *oldest() const noexcept { return m_list.tail(); }
    // New instances go to the front, so the previous link leads to the next younger one. After A,
    // B and C are constructed the list is C, B, A: oldest() gives A, then newer() gives B, C and
    // at last null.
    static resource_mgr *newer(const resource_mgr *mgr) noexcept { return mgr->m_links.prev(); }

private:
    // The list links instances through their own m_links member, so an instance must stay at its
    // address while it is listed.
    resource_registry() : m_list(&resource_mgr::m_links) {}
    ~resource_registry() { s_made = nullptr; }

    static inline resource_registry *s_made = nullptr;
    ex_lock::object m_lock;
    intrusive_list<resource_mgr> m_list;
};

// Only the address of data is stored, so the tables it describes must outlive this instance. No
// text is loaded here; initialize() does that.
resource_mgr::resource_mgr(const wchar_t *file_name, const resource_initialize_data &data)
    : m_file(file_name), m_data(&data)
{
    resource_registry::get().add(this);
}

resource_mgr::~resource_mgr()
{
    // made() is used rather than get(), which could hand back a registry already destroyed at the
    // end of the process.
    if (resource_registry *registry = resource_registry::made())
        registry->remove(this);
}

// Loads once: further calls answer true without reading the file again until cleanup() resets
// m_loaded. The flag is set last, so a failed load can be tried again.
bool resource_mgr::initialize(xml::LoadErrorInfo *info)
{
    if (m_loaded)
        return true;
    const pathname path = CPathConf::GetLangSpecificConfigFileName(m_file);
    // A missing file is a failure here: no empty document is made in its place.
    if (!loadDocument(path, info, false, false, L"resources"))
        return false;
    init_strings();
    init_ids(m_dialogNames, m_data->dialogs, m_data->dialog_count);
    init_ids(m_controlNames, m_data->controls, m_data->control_count);
    m_loaded = true;
    return true;
}

// Drops the document without saving. The string table and the name maps are not emptied, so
// lookups go on answering from them until the next initialize() overwrites the entries.
bool resource_mgr::cleanup()
{
    closeDocument(true);
    m_loaded = false;
    return true;
}

// Fills the table by id, so getString(id) is a plain index. With string_id_count 3 the ids 0, 1
// and 2 are accepted, while 3 or -1 is logged and skipped. Of two pairs with one id the later
// wins.
void resource_mgr::init_strings()
{
    const int id_count = m_data->string_id_count > 0 ? m_data->string_id_count : 0;
    m_strings.resize(static_cast<size_t>(id_count));
    for (int i = 0; i < m_data->string_count; ++i)
    {
        const resource_id_name_pair &pair = m_data->strings[i];
        if (pair.name == nullptr)
            continue;
        const int id = static_cast<int>(pair.id);
        if (id < 0 || id >= id_count)
        {
            ORVASysLog(syslog_error, L"resource_mgr: invalid resource id: %s: %d\n", m_file.GetString(), id);
            continue;
        }
        CStringW text;
        try
        {
            const small_format_buffer<256> query(L"/resources/strings/string[@id='%s']", pair.name);
            const xml::textNodeValue value(queryNode(query));
            const wchar_t *start = value;
            if (start != nullptr)
            {
                text = skip_white(start);
                erase_trailing_spaces(text);
            }
        }
        catch (const xml::dom_error &error)
        {
            // Running out of memory stops the whole load; another DOM error costs only this one
            // text.
            if (error.code == platform::E_OUTOFMEMORY)
                throw;
            ORVASysLog(syslog_error, L"resource_mgr: load string: %s: %s: %s\n", m_file.GetString(),
                       pair.name, error.message.c_str());
            text.Empty();
        }
        // A missing, blank or failed text becomes the name of the pair, so a gap in the
        // translation shows up as that name.
        m_strings[static_cast<size_t>(id)] = text.IsEmpty() ? CStringW(pair.name) : text;
    }
}

void resource_mgr::init_ids(name_map &map, const resource_id_name_pair *pairs, int count)
{
    for (int i = 0; pairs != nullptr && i < count; ++i)
        if (pairs[i].name != nullptr)
            map[pairs[i].id] = pairs[i].name;
}

const wchar_t *resource_mgr::getName(const name_map &map, uint32_t id)
{
    const auto it = map.find(id);
    return it != map.end() ? it->second : nullptr;
}

CStringW resource_mgr::getString(uint32_t id) const
{
    return id < m_strings.size() ? m_strings[id] : CStringW();
}

CStringW resource_mgr::getString(const wchar_t *key, const CStringW &) const
{
    if (key == nullptr)
        return CStringW();
    // The search is linear and case-sensitive. The first match is turned into its id, so the
    // answer is the loaded text.
    for (int i = 0; i < m_data->string_count; ++i)
    {
        const resource_id_name_pair &pair = m_data->strings[i];
        if (pair.name != nullptr && std::wcscmp(pair.name, key) == 0)
            return getString(pair.id);
    }
    return CStringW();
}

const wchar_t *resource_mgr::getDialogName(uint32_t id) const
{
    return getName(m_dialogNames, id);
}

const wchar_t *resource_mgr::getControlName(uint32_t id) const
{
    return getName(m_controlNames, id);
}

CStringW resource_mgr::formatString(uint32_t id, const wchar_t *const *args, unsigned count) const
{
    return FormatString(getString(id), args, count);
}

CStringW &resource_mgr::appendFormatString(CStringW &target, uint32_t id, const wchar_t *const *args,
                                           unsigned count) const
{
    return AppendFormatString(target, getString(id), args, count);
}

// Runs oldest first, so the kernel's own table loads before those built later. The first failure
// ends the walk: earlier instances stay loaded, and a repeated call passes over them through
// m_loaded.
bool resource_mgr::initialize_instances(xml::LoadErrorInfo *info)
{
    const resource_registry *registry = resource_registry::made();
    if (registry == nullptr)
        return true;
    for (resource_mgr *mgr = registry->oldest(); mgr != nullptr; mgr = resource_registry::newer(mgr))
        if (!mgr->initialize(info))
            return false;
    return true;
}

void resource_mgr::cleanup_instances()
{
    const resource_registry *registry = resource_registry::made();
    if (registry == nullptr)
        return;
    for (resource_mgr *mgr = registry->oldest(); mgr != nullptr; mgr = resource_registry::newer(mgr))
        mgr->cleanup();
}
} // namespace ORVA
