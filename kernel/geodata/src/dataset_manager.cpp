/*
 * Builds the datasets a world works with and fills them from definition files. world::load_dataset
 * creates a manager, initialize starts the loader threads and makes the datasets, and load follows
 * the definitions through load_file, which hands metadata sets to the dataset named by their type.
 * Type numbers are positions in one shared list, so initialize has to run before anything is
 * looked up or loaded. Elevation levels are padded last, when the depth of the textures is known.
 */
#include <orva/geodata/dataset_manager.h>

#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/texture_data.h>
#include <orva/geodata/vector_data.h>
#include <orva/geodata/world.h>

#include <orva/profile.h>
#include <orva/syslog.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// Definition files are read whole into memory; their size stays below 2^31 bytes.
constexpr size_t definition_size_limit = size_t(1) << 31;
constexpr uint32_t definition_code_page = 932;
} // namespace

dataset_mgr_impl::dataset_mgr_impl(world *owner) : m_world(owner), m_attributes(*this) {}

dataset_mgr_impl::~dataset_mgr_impl()
{
    // Datasets are reference counted, so a holder elsewhere can keep one past this point; clearing
    // does not wait for that last release.
    for (const auto &dataset : m_datasets)
        dataset->clear();
}

bool dataset_mgr_impl::initialize()
{
    if (m_loader.start_threads() == 0)
        return false;
    // A repeated call, for instance after terminate, starts the threads again but keeps the
    // datasets and their type numbers.
    if (!m_datasets.empty())
        return true;

    m_dem = create_dem_dataset(m_loader);
    for (const wchar_t *name : {L"demLevel1", L"demLevel2", L"demLevel3", L"demLevel4"})
        m_dem->add_category(name);
    m_texture = create_texture_dataset(m_loader);
    m_vector = create_vector_dataset(m_loader);
    m_drm = create_drm_dataset(m_loader);
    // Position plus one is the type number, so this order has to agree with the data_type
    // constants: index 0 is what get_dataset returns for type 1.
    m_datasets = {m_dem, m_texture, m_vector, m_drm};

    for (dataset_factory *f = dataset_factory::root(); f != nullptr; f = f->next())
    {
        intrusive_ptr<dataset_interface> dataset;
        // With the four built-in datasets in place the first factory is offered type 5. If it
        // creates nothing, the next factory is offered 5 again, so the numbers stay without gaps.
        f->create(dataset, ORVA::data_type(m_datasets.size() + 1), m_loader);
        if (dataset)
            m_datasets.push_back(std::move(dataset));
    }
    return true;
}

bool dataset_mgr_impl::terminate()
{
    m_loader.stop_threads();
    return true;
}

ORVA::data_type dataset_mgr_impl::find_dataset(const wchar_t *name) const
{
    if (name == nullptr || *name == 0)
        return data_type_none;
    // The first match wins and case is ignored, so a factory dataset that repeats a built-in name
    // cannot be found by name.
    for (size_t i = 0; i < m_datasets.size(); ++i)
        if (CStringW(m_datasets[i]->name()).CompareNoCase(name) == 0)
            return ORVA::data_type(i + 1);
    return data_type_none;
}

intrusive_ptr<dataset_interface> dataset_mgr_impl::get_dataset(ORVA::data_type type) const
{
    // load_file relies on the null result to refuse a set whose type has no dataset.
    if (type < 1 || size_t(type) > m_datasets.size())
        return {};
    return m_datasets[size_t(type) - 1];
}

bool dataset_mgr_impl::purge_dataset(ORVA::data_type type, const systime &time, bool no_wait)
{
    const intrusive_ptr<dataset_interface> dataset = get_dataset(type);
    if (!dataset)
        return false;
    dataset->purge(time, no_wait);
    return true;
}

void dataset_mgr_impl::purge(const systime &time, bool no_wait)
{
    for (const auto &dataset : m_datasets)
        dataset->purge(time, no_wait);
}

bool dataset_mgr_impl::load(const pathname &definition, world_notify_handler *handler)
{
    std::vector<pathname> open_files;
    // A failure does not take back sets already added; load_dataset drops the whole manager
    // instead.
    if (!load_file(nullptr, definition, handler, open_files))
        return false;
    pad_elevation();
    return true;
}

bool dataset_mgr_impl::load_file(data_source_interface *parent, const pathname &location,
                                 world_notify_handler *handler, std::vector<pathname> &open_files)
{
    pathname name;
    const intrusive_ptr<data_source_interface> source = data_source_factory::create(parent, location, name, nullptr);
    if (!source)
        return false;
    pathname shown = source->location() + name;
    // One spelling of the separators lets the search below recognise a file that was listed with
    // backslashes.
    shown.backsl_to_slash();
    if (handler != nullptr)
        handler->notify(nullptr, shown, false);

    // A definition that lists itself, directly or through others, would be read for ever.
    if (std::find(open_files.begin(), open_files.end(), shown) != open_files.end())
    {
        ORVASysLog(syslog_error, "%S: %s\n", shown.c_str(), "dataset definition refers to itself");
        return false;
    }

    xbuffer bytes;
    if (!source->read(name, bytes, 1, nullptr) || bytes.size() >= definition_size_limit)
        return false;
    xbuffer text;
    if (!bytes.towcs(text, definition_code_page))
        return false;
    profile definition;
    definition.load(text);

    if (const profile::section_data *list = definition.find_section(L"dataset"))
    {
        // The list holds just the chain of definitions being read, so two siblings may name the
        // same file and it is loaded twice without being taken for a loop.
        open_files.push_back(shown);
        for (const auto &entry : list->entries)
            if (!load_file(source.get(), pathname(entry.first), handler, open_files))
                return false;
        open_files.pop_back();
    }
    else
    {
        std::vector<intrusive_ptr<metadata_impl>> sets;
        if (const profile::section_data *list = definition.find_section(L"metadataList"))
        {
            for (const auto &entry : list->entries)
                sets.push_back(metadata_impl::create(*this, source.get(), definition, entry.first));
        }
        else if (definition.find_section(L"metadata") != nullptr)
        {
            sets.push_back(metadata_impl::create(*this, source.get(), definition));
        }
        else
        {
            return false;
        }
        for (const auto &set : sets)
        {
            const intrusive_ptr<dataset_interface> dataset = set ? get_dataset(set->data_type()) : nullptr;
            if (!dataset)
                return false;
            dataset->add_metadata(set);
        }
    }
    // Attributes name categories, and unknown ones are skipped, so this runs after the sets or
    // listed files are in.
    return m_attributes.load(definition);
}

void dataset_mgr_impl::pad_elevation()
{
    uint32_t deepest = 0;
    for (size_t c = 0; c < m_texture->category_count(); ++c)
        deepest = std::max(deepest, m_texture->level_count(category_id(c)));
    // If the deepest texture category has 15 levels and an elevation category has 12, placeholders
    // are added for levels 12, 13 and 14.
    for (size_t c = 0; c < m_dem->category_count(); ++c)
        for (uint32_t k = m_dem->level_count(category_id(c)); k < deepest; ++k)
        {
            // The shifted pair doubles with each level, giving 80 and 40 at k = 3; 10 << k fits
            // int32_t up to k = 27.
            const METADATA_DATA placeholder{L"dummy",
                                            data_type_dem,
                                            category_id(c),
                                            L"non-existent",
                                            1,
                                            k,
                                            {0, 0, 0, 0},
                                            {int32_t(10) << k, int32_t(5) << k},
                                            {0, 0},
                                            compress_none,
                                            L".dem.gz"};
            m_dem->add_metadata(metadata_impl::create(placeholder));
        }
}

intrusive_ptr<dataset_manager_interface> world::load_dataset(const pathname &definition,
                                                             world_notify_handler *handler)
{
    if (!m_initialized)
        return {};
    intrusive_ptr<dataset_mgr_impl> manager(new dataset_mgr_impl(this));
    if (!manager->initialize() || !manager->load(definition, handler))
        return {};
    if (handler != nullptr)
        handler->notify(L"", L"", false);
    return manager;
}
} // namespace ORVA
