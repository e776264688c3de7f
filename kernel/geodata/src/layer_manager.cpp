// The layer manager: the layer list file, the categories each layer draws, and the lookups.
#include <orva/geodata/layer.h>

#include "layer_sources.h"

#include <orva/geodata/metadata.h>
#include <orva/profile.h>

#include <platform/codepage.h>
#include <platform/win32_codes.h>

#include <cwchar>

namespace ORVA
{
namespace
{
// The list is converted to wide text whole; larger lists are refused before that.
constexpr size_t list_size_limit = size_t(1) << 31;

// A null name is a caller's error and throws, while a name that is merely unknown gives -1 or
// false from the lookups.
void require(const wchar_t *name)
{
    if (name == nullptr)
        AtlThrow(platform::E_POINTER);
}
} // namespace

layer_manager_impl::layer_manager_impl(const pathname &folder) : m_folder(folder) {}

layer_manager_impl::~layer_manager_impl() = default;

// Works in a fixed order: the layers first, then the dataset categories and the symbols, since
// both of these refer to layers by name through find.
bool layer_manager_impl::load(const intrusive_ptr<dataset_manager_interface> &datasets, const pathname &path)
{
    pathname name;
    const intrusive_ptr<data_source_interface> source = data_source_factory::create(path, name, nullptr);
    if (!source)
        return false;
    xbuffer bytes;
    if (!source->read(name, bytes, 1, nullptr) || bytes.size() >= list_size_limit)
        return false;
    xbuffer text;
    if (!bytes.towcs(text, platform::CP_ACP))
        return false;
    profile list;
    list.load(text);

    const profile::section_data *layers = list.find_section(L"layers");
    // This section is required. The other two are optional.
    if (layers == nullptr)
        return false;
    for (const auto &[key, value] : layers->entries)
    {
        intrusive_ptr<layer_impl> layer(new layer_impl);
        // One layer that cannot be loaded ends the whole load; the layers before it stay in
        // m_layers.
        if (!layer->load(source, value, key, m_folder))
            return false;
        const int index = find(key);
        // A repeated name replaces the layer in place, so its index stays the same. Indexes are
        // what m_dataset_layers stores.
        if (index >= 0)
            m_layers[size_t(index)] = layer;
        else
            m_layers.push_back(layer);
    }

    const intrusive_ptr<vector_dataset_interface> vectors =
        datasets ? datasets->vector_dataset() : intrusive_ptr<vector_dataset_interface>();
    const intrusive_ptr<drm_dataset_interface> roads =
        datasets ? datasets->drm_dataset() : intrusive_ptr<drm_dataset_interface>();
    if (const profile::section_data *section = list.find_section(L"datasetLayers"))
        for (const auto &[key, value] : section->entries)
        {
            // "type.category": a dot at the very start leaves the type empty, as does no dot.
            const wchar_t *dot = std::wcschr(key, L'.');
            // "drm.road" gives the type "drm" and the category "road"; ".road" and "road" both
            // give an empty type, which below means vector data.
            const CStringW type = dot != nullptr && dot > key ? CStringW(key, int(dot - key)) : CStringW();
            const wchar_t *category_name = dot != nullptr ? dot + 1 : key;
            category_name = metadata_impl::translate_category(category_name, category_name);

            const ORVA::data_type data_type = type.CompareNoCase(L"drm") == 0 ? data_type_drm : data_type_vector;
            dataset_interface *dataset = data_type == data_type_drm ? static_cast<dataset_interface *>(roads.get())
                                                                    : static_cast<dataset_interface *>(vectors.get());
            // Entries for a dataset that is not there are skipped, so the list also loads without
            // a dataset manager.
            if (dataset == nullptr)
                continue;
            const category_id category = dataset->find_category(category_name);
            const int index = find(value);
            // An unknown category or layer name drops this entry only.
            if (category < 0 || index < 0)
                continue;
            // A category belongs to one layer, and a later entry for it replaces the earlier. One
            // layer may serve several categories.
            m_dataset_layers[data_key{data_type, category}] = index;
        }

    if (const profile::section_data *section = list.find_section(L"symbols"))
        for (const auto &[key, value] : section->entries)
        {
            const int index = find(key);
            // The result is not looked at: a layer whose symbols do not load stays usable, and the
            // list still counts as loaded.
            if (index >= 0)
                m_layers[size_t(index)]->load_symbol(source, value);
        }
    return true;
}

bool layer_manager_impl::save() const
{
    bool all = true;
    // The loop goes on after a failure so that the other layers still get written; the result
    // tells whether all succeeded.
    for (const intrusive_ptr<layer_impl> &layer : m_layers)
        if (!layer->save(m_folder))
            all = false;
    return all;
}

// Searches in list order for an exact match with case respected. The result is an index into
// m_layers, or -1.
int layer_manager_impl::find(const wchar_t *name) const
{
    require(name);
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (std::wcscmp(m_layers[i]->name(), name) == 0)
            return int(i);
    return -1;
}

bool layer_manager_impl::find_data_key(const wchar_t *name, data_key &key) const
{
    require(name);
    const int index = find(name);
    return index >= 0 && find_data_key(unsigned(index), key);
}

// The reverse of get_layer_id, found by walking the map. When several categories share the layer,
// the first in map order is returned, and key is left alone when there is none.
bool layer_manager_impl::find_data_key(unsigned index, data_key &key) const
{
    // The sign is tested before the cast, as a negative value would otherwise turn into a large
    // index.
    for (const auto &[k, value] : m_dataset_layers)
        if (value >= 0 && unsigned(value) == index)
        {
            key = k;
            return true;
        }
    return false;
}

bool layer_manager_impl::get_layer_data(unsigned index, std::vector<layer_entry> &entries) const
{
    return index < m_layers.size() && m_layers[index]->get_layer_data(entries);
}

bool layer_manager_impl::set_layer_data(unsigned index, const std::vector<layer_entry> &entries)
{
    return index < m_layers.size() && m_layers[index]->set_layer_data(entries);
}

// The pointer belongs to the name held by the layer, so it must not outlive that layer. An index
// out of range gives an empty text, not null.
const wchar_t *layer_manager_impl::get_layer_name(unsigned index) const
{
    return index < m_layers.size() ? m_layers[index]->name().GetString() : L"";
}

intrusive_ptr<layer_impl> layer_manager_impl::get_layer(unsigned index)
{
    return index < m_layers.size() ? m_layers[index] : intrusive_ptr<layer_impl>();
}

// Gives -1 for a category that the list assigns to no layer.
int layer_manager_impl::get_layer_id(ORVA::data_type type, category_id category) const
{
    const auto it = m_dataset_layers.find(data_key{type, category});
    return it == m_dataset_layers.end() ? -1 : it->second;
}

intrusive_ptr<layer_impl> layer_manager_impl::get_layer_from_category_id(ORVA::data_type type,
                                                                         category_id category) const
{
    const int index = get_layer_id(type, category);
    return index >= 0 && size_t(index) < m_layers.size() ? m_layers[size_t(index)] : intrusive_ptr<layer_impl>();
}

// Case is ignored, and null or any text other than "drm" means vector data, the same rule that
// load applies to its keys.
ORVA::data_type layer_manager_impl::get_data_type(const wchar_t *text)
{
    return text != nullptr && ::wcscasecmp(text, L"drm") == 0 ? data_type_drm : data_type_vector;
}
} // namespace ORVA
