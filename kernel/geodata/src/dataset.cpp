// The tile base, the factory chains, the static source creation over the chain, and the display
// attributes of a dataset manager.
#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/web_source.h>

#include <orva/number_list.h>
#include <orva/profile.h>
#include <orva/syslog.h>

#include <cwchar>

namespace ORVA
{
datum::datum(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata)
    : m_id(id), m_metadata(metadata)
{
}

datum::~datum() = default;

// --- factory chains --------------------------------------------------------------------------------
// The heads are zero before any constructor runs, so a static factory in any file may link itself.

namespace
{
dataset_factory *g_dataset_factories = nullptr;
data_source_factory *g_source_factories = nullptr;

template <class F> void unlink(F *&head, F *self, F *F::*next)
{
    for (F **p = &head; *p != nullptr; p = &((*p)->*next))
        if (*p == self)
        {
            *p = self->*next;
            return;
        }
}
} // namespace

dataset_factory::dataset_factory() noexcept : m_next(g_dataset_factories)
{
    g_dataset_factories = this;
}

// A copy takes the original's link and is not itself in the chain.
dataset_factory::dataset_factory(const dataset_factory &other) noexcept : m_next(other.m_next) {}

dataset_factory::~dataset_factory()
{
    unlink(g_dataset_factories, this, &dataset_factory::m_next);
}

dataset_factory *dataset_factory::root() noexcept
{
    return g_dataset_factories;
}

data_source_factory::data_source_factory() noexcept : m_next(g_source_factories)
{
    g_source_factories = this;
}

data_source_factory::~data_source_factory()
{
    unlink(g_source_factories, this, &data_source_factory::m_next);
}

data_source_factory *data_source_factory::root() noexcept
{
    return g_source_factories;
}

intrusive_ptr<data_source_interface> data_source_factory::create(const pathname &location, metadata_impl *set)
{
    intrusive_ptr<data_source_interface> result;
    for (data_source_factory *f = root(); f != nullptr; f = f->next())
        if (f->accepts(location))
        {
            f->create(result, nullptr, location, set);
            break;
        }
    return result;
}

namespace
{
// Definitions, layer lists and symbol files read from a server are the server's content: a local
// path in them would let the server make the program read any file of this machine (devices and
// FIFOs included), so under a web source only relative locations and web addresses are followed.
bool refused_under(data_source_interface *parent, data_source_factory *factory, const pathname &location)
{
    if (dynamic_cast<local_data_source_factory *>(factory) == nullptr ||
        (dynamic_cast<http_data_source_impl *>(parent) == nullptr &&
         dynamic_cast<gmt_data_source_impl *>(parent) == nullptr))
        return false;
    ORVASysLog(syslog_warning, "%S: %s\n", location.c_str(), "local location refused under a web source");
    return true;
}
} // namespace

intrusive_ptr<data_source_interface> data_source_factory::create(data_source_interface *parent,
                                                                 const pathname &location, metadata_impl *set)
{
    if (parent == nullptr)
        return create(location, set);
    for (data_source_factory *f = root(); f != nullptr; f = f->next())
        if (f->is_absolute(location))
        {
            intrusive_ptr<data_source_interface> result;
            if (!refused_under(parent, f, location))
                f->create(result, parent, location, set);
            return result;
        }
    return create(parent->location() + location, set);
}

namespace
{
// The folder of a location (the root itself for a file just below it) and its file name.
pathname split_location(const pathname &location, pathname &name)
{
    pathname folder;
    location.split(folder, name);
    if (folder.empty() && location.length() > 0 && pathname::is_sepchar(location[0]))
        folder = location.substr(0, 1);
    return folder;
}
} // namespace

intrusive_ptr<data_source_interface> data_source_factory::create(const pathname &location, pathname &name,
                                                                 metadata_impl *set)
{
    const pathname folder = split_location(location, name);
    return create(folder, set);
}

intrusive_ptr<data_source_interface> data_source_factory::create(data_source_interface *parent,
                                                                 const pathname &location, pathname &name,
                                                                 metadata_impl *set)
{
    const pathname folder = split_location(location, name);
    // A bare file name is in the parent's own folder: "." would give the folder a second address
    // ("http://host/./"), and with it a second cache key for every file in it.
    if (parent != nullptr && folder == L".")
        return create(parent->location(), set);
    return create(parent, folder, set);
}

bool data_source_factory::exists(data_source_interface *parent, const pathname &location)
{
    if (parent != nullptr)
        for (data_source_factory *f = root(); f != nullptr; f = f->next())
            if (f->is_absolute(location))
                return !refused_under(parent, f, location) && f->exists(location);
    const pathname target = parent != nullptr ? parent->location() + location : location;
    for (data_source_factory *f = root(); f != nullptr; f = f->next())
        if (f->accepts(target))
            return f->exists(target);
    return false;
}

void register_data_source_factories()
{
    // The last one linked is asked first, so the chain runs local, HTTP, web map.
    static gmt_data_source_factory web_map;
    static http_data_source_factory http;
    static local_data_source_factory local;
}

// --- display attributes ------------------------------------------------------------------------------

void dataset_attributes::modify_attributes(ORVA::data_type type, category_id category, uint32_t clear,
                                           uint32_t set)
{
    auto [it, inserted] = m_attributes.try_emplace({type, category}, set);
    if (!inserted)
        it->second = (it->second & ~clear) | set;
}

uint32_t dataset_attributes::get_attributes(ORVA::data_type type, category_id category) const
{
    const auto it = m_attributes.find({type, category});
    return it == m_attributes.end() ? 0 : it->second;
}

bool dataset_attributes::load(const profile &definition)
{
    const profile::section_data *section = definition.find_section(L"datasetAttributes");
    if (section == nullptr)
        return true;
    for (const auto &[key, value] : section->entries)
    {
        const wchar_t *dot = std::wcschr(key, L'.');
        const CStringW dataset_name = dot == nullptr ? CStringW() : CStringW(key, int(dot - key));
        const wchar_t *category_name = dot == nullptr ? key : dot + 1;

        const ORVA::data_type type = m_manager.find_dataset(dataset_name);
        const intrusive_ptr<dataset_interface> dataset = m_manager.get_dataset(type);
        if (!dataset)
            continue;
        const category_id category =
            dataset->find_category(metadata_impl::translate_category(category_name, category_name));
        if (category < 0)
            continue;

        std::vector<CStringW> items;
        split(value, L',', items);
        uint32_t bits = 0;
        for (CStringW &item : items)
        {
            item.Trim();
            if (item.CompareNoCase(L"invisible") == 0)
                bits |= invisible;
            else if (item.CompareNoCase(L"uneditable") == 0)
                bits |= uneditable;
            else if (item.CompareNoCase(L"overlay") == 0)
                bits |= overlay;
        }
        if (bits != 0)
            modify_attributes(type, category, 0, bits);
    }
    return true;
}
} // namespace ORVA
