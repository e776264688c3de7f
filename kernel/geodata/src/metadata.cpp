// Tile sets read from definition profiles, and the local-folder data source.
#include <orva/geodata/metadata.h>

#include <orva/desktop_utils.h>
#include <orva/number_list.h>

#include <platform/text_format.h>

#include "trailing_separator.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace ORVA
{
namespace
{
constexpr uint32_t highest_level = 20;
constexpr uint32_t highest_dirdiv = 100;

bool equal_ignoring_case(const wchar_t *a, const wchar_t *b)
{
    // A missing key arrives here as null and compares unequal, which is how read_flag comes to
    // give -1 for it.
    return a != nullptr && b != nullptr && ::wcscasecmp(a, b) == 0;
}

// "%ld , %ld", else "%ld x %ld"; a value giving fewer numbers leaves the size.
void read_size(const wchar_t *value, size2i &size)
{
    int32_t a = 0;
    int32_t b = 0;
    if (platform::scan_text(value, L"%ld , %ld", &a, &b) == 2 ||
        platform::scan_text(value, L"%ld x %ld", &a, &b) == 2)
        size = {a, b};
}

// "yes"/"true" give 1, "no"/"false" 0, anything else (or nothing) -1.
int read_flag(const wchar_t *value)
{
    if (equal_ignoring_case(value, L"yes") || equal_ignoring_case(value, L"true"))
        return 1;
    if (equal_ignoring_case(value, L"no") || equal_ignoring_case(value, L"false"))
        return 0;
    return -1;
}
} // namespace

metadata_impl::~metadata_impl() = default;

// The bounds are half open: right and bottom lie just outside. Widening to 64 bits lets unsigned
// tile numbers be compared with signed bounds.
bool metadata_impl::exists(uint32_t x, uint32_t y) const noexcept
{
    const int64_t left = m_bounds.left;
    const int64_t top = m_bounds.top;
    if (int64_t(x) < left || int64_t(x) >= m_bounds.right || int64_t(y) < top ||
        int64_t(y) >= m_bounds.bottom)
        return false;
    if (!m_sparse)
        return true;
    // Rows are stored one after another from the top left of the bounds. With left 10, top 4 and
    // right 14, tile 12, 5 is bit 2 + 1 * 4 = 6.
    const uint64_t bit = uint64_t(x - left) + uint64_t(y - top) * uint64_t(int64_t(m_bounds.right) - left);
    // A base section's map may be smaller than the bounds of a set that changed them.
    return bit < m_sparse_map.size() && m_sparse_map.test(bit);
}

bool metadata_impl::inflate(const xbuffer &in, xbuffer &out) const
{
    switch (m_compression)
    {
    case compress_none:
        out = in;
        return true;
    case compress_gzip:
        return in.inflate(out);
    }
    return false;
}

bool metadata_impl::deflate(const xbuffer &in, xbuffer &out) const
{
    switch (m_compression)
    {
    case compress_none:
        out = in;
        return true;
    case compress_gzip:
        return in.deflate(out, 6);
    }
    return false;
}

const wchar_t *metadata_impl::translate_category(const wchar_t *name, const wchar_t *def)
{
    // def is returned for null and for names not in this table; load passes the name itself as
    // def, so other categories stay as written.
    static const wchar_t *const names[][2] = {
        {L"衛星写真", L"satellitePhoto"},
        {L"住宅地図", L"housingMap"},
        {L"地形図", L"terrainMap"},
        {L"道路地図", L"roadMap"},
    };
    if (name != nullptr)
        for (const auto &n : names)
            if (std::wcscmp(name, n[0]) == 0)
                return n[1];
    return def;
}

intrusive_ptr<metadata_impl> metadata_impl::create(dataset_manager_interface &manager,
                                                   data_source_interface *parent, const profile &definition)
{
    const profile::section_data *section = definition.find_section(L"metadata");
    if (section == nullptr)
        return {};
    intrusive_ptr<metadata_impl> set(new metadata_impl);
    metadata_data data;
    if (!set->load(definition, section, data, L"sparseMap", false) || !set->verify(manager, parent, data))
        return {};
    return set;
}

// The section named by common is loaded first into the same set and data, so the set's own section
// replaces just the keys it gives. A common key inside that base section is not followed.
intrusive_ptr<metadata_impl> metadata_impl::create(dataset_manager_interface &manager,
                                                   data_source_interface *parent, const profile &definition,
                                                   const wchar_t *section_name)
{
    const profile::section_data *section = definition.find_section(section_name);
    if (section == nullptr)
        return {};
    intrusive_ptr<metadata_impl> set(new metadata_impl);
    metadata_data data;
    const wchar_t *common = definition.get_string(section, L"common", nullptr);
    if (common != nullptr && *common != 0)
    {
        const profile::section_data *base = definition.find_section(common);
        if (base == nullptr || !set->load(definition, base, data, nullptr, true))
            return {};
    }
    if (!set->load(definition, section, data, nullptr, false) || !set->verify(manager, parent, data))
        return {};
    return set;
}

// Copies the values without the checks of verify and without opening a data source.
intrusive_ptr<metadata_impl> metadata_impl::create(const METADATA_DATA &values)
{
    intrusive_ptr<metadata_impl> set(new metadata_impl);
    set->m_name = values.name;
    set->m_data_type = values.type;
    set->m_category = values.category;
    set->m_location = values.location;
    set->m_dirdiv = values.dirdiv;
    set->m_level = values.level;
    set->m_bounds = values.bounds;
    set->m_tiles = values.tiles;
    set->m_pixels = values.pixels;
    set->m_compression = values.compression;
    set->m_extension = values.extension;
    return set;
}

// Can run twice on one set, base section first. data keeps the pointers got from definition until
// verify turns them into fields, so definition has to stay alive that long.
bool metadata_impl::load(const profile &definition, const profile::section_data *section, metadata_data &data,
                         const wchar_t *sparse_map, bool base)
{
    auto text = [&](const wchar_t *key) { return definition.get_string(section, key, nullptr); };
    auto take = [&](const wchar_t *key, const wchar_t *&field)
    {
        if (const wchar_t *value = text(key))
            field = value;
    };

    take(L"name", data.name);
    take(L"dataType", data.dataType);
    take(L"category", data.category);
    data.category = translate_category(data.category, data.category);
    take(L"location", data.location);

    // Leading decimal digits, saturating at the 32-bit limits; a missing or empty value keeps the field.
    m_dirdiv = static_cast<uint32_t>(definition.get_int(section, L"dirDiv", static_cast<int>(m_dirdiv)));
    // The level also gives the default grid: level 3 makes 10 * 8 = 80 by 5 * 8 = 40 tiles.
    m_level = static_cast<uint32_t>(definition.get_int(section, L"level", static_cast<int>(m_level)));
    const wchar_t *value = nullptr;

    // Without a level (or with one verify rejects) the default grid is left for verify to refuse.
    if (!base && m_tiles.width == 0 && m_tiles.height == 0 && m_level <= highest_level)
        m_tiles = {int32_t(10) << m_level, int32_t(5) << m_level};
    if ((value = text(L"tiles")) != nullptr)
        read_size(value, m_tiles);

    // data.whole carries over from the base section, so a set that inherits whole bounds gets them
    // computed from its own grid; a bounds key of its own replaces the setting.
    if ((value = text(L"bounds")) != nullptr)
        data.whole = std::wcscmp(value, L"whole") == 0;
    if (data.whole)
    {
        m_bounds = {0, 0, m_tiles.width, m_tiles.height};
    }
    else if (value != nullptr)
    {
        // Scanned into a temporary, so a list with fewer than four numbers leaves the earlier
        // bounds intact.
        rect2i r{};
        if (platform::scan_text(value, L"%ld , %ld , %ld , %ld", &r.left, &r.top, &r.right, &r.bottom) == 4)
            m_bounds = r;
    }

    if ((value = text(L"pixels")) != nullptr)
        read_size(value, m_pixels);
    take(L"compress", data.compress);
    const int lighting = read_flag(text(L"enableLighting"));
    if (lighting >= 0)
        m_lighting = lighting == 1;
    take(L"extension", data.extension);
    take(L"acknowledgement", data.acknowledgement);

    // Without a sparse key an inherited map stays in use, a false value drops it, and a true value
    // reads a map on top of it.
    switch (read_flag(text(L"sparse")))
    {
    case 0:
        m_sparse = false;
        m_sparse_map = bitvec();
        m_bit_count = 0;
        return true;
    case -1:
        return true;
    default:
        m_sparse = true;
        break;
    }

    // The section name passed by the caller goes before the sparseMap key. A set declared sparse
    // without either is refused.
    const wchar_t *map_name = sparse_map != nullptr && *sparse_map != 0 ? sparse_map : text(L"sparseMap");
    if (map_name == nullptr || *map_name == 0)
        return false;
    return load_sparse_map(definition, definition.find_section(map_name));
}

// Reads one list of columns per row, keyed by the row number in decimal; a row without a list adds
// no tiles.
bool metadata_impl::load_sparse_map(const profile &definition, const profile::section_data *map)
{
    const rect2i b = m_bounds;
    // Bounds outside the level's grid would size a map for tiles that do not exist. A base section
    // has no grid of its own yet: the level's full grid stands for it, and before the level is
    // known (the sets that use the base give it) the grid of the deepest level a set may have.
    size2i grid = m_tiles;
    if (grid.width == 0 && grid.height == 0)
    {
        const uint32_t level = m_level <= highest_level ? m_level : highest_level;
        grid = {int32_t(10) << level, int32_t(5) << level};
    }
    if (b.left < 0 || b.top < 0 || b.left > b.right || b.top > b.bottom || b.right > grid.width ||
        b.bottom > grid.height)
        return false;
    const uint64_t columns = uint64_t(b.right - b.left);
    // Counted in 64 bits, as the product can pass 32: the full grid of level 12 needs 40960 *
    // 20480 = 838860800 bits and is within the limit below, that of level 13 needs 3355443200 and
    // is refused.
    const uint64_t bit_count = columns * uint64_t(b.bottom - b.top);
    // The list reader addresses bits with 32-bit offsets.
    if (bit_count > uint64_t(INT32_MAX))
        return false;
    try
    {
        bitvec bits(bit_count);
        // The bytes of an inherited map are kept up to the shorter of the two sizes, so the rows
        // read below add to it. Going from 20 bits to 10, min(3, 2) = 2 bytes are copied.
        const size_t kept = std::min<size_t>((m_sparse_map.size() + 7) / 8, (bit_count + 7) / 8);
        if (kept > 0)
            std::memcpy(bits.data(), m_sparse_map.data(), kept);
        m_sparse_map = std::move(bits);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    m_bit_count = bit_count;

    for (int32_t y = b.top; y < b.bottom; ++y)
    {
        wchar_t key[16];
        std::swprintf(key, 16, L"%d", y);
        const wchar_t *list = definition.get_string(map, key, nullptr);
        if (list == nullptr || *list == 0)
            continue;
        // Column plus offset gives the same bit as exists: with left 10, top 4 and 4 columns, row
        // 5 has offset 4 - 10 = -6, and column 12 lands on bit 6.
        const int32_t offset = int32_t(uint64_t(y - b.top) * columns) - b.left;
        if (!parse_int_list(list, b.left, b.right - 1, m_sparse_map, offset))
            return false;
    }
    return true;
}

// Resolves the collected text into the set's fields and refuses the set at the first value that
// does not hold. The data type comes first because the category is registered with its dataset.
bool metadata_impl::verify(dataset_manager_interface &manager, data_source_interface *parent,
                           const metadata_data &data)
{
    m_name = data.name;
    m_data_type = manager.find_dataset(data.dataType);
    if (m_data_type == 0)
        return false;

    if (data.category == nullptr || *data.category == 0)
    {
        m_category = 0;
    }
    else
    {
        intrusive_ptr<dataset_interface> dataset = manager.get_dataset(m_data_type);
        if (!dataset)
            return false;
        m_category = dataset->add_category(data.category);
        if (m_category < 0)
            return false;
        if (data.acknowledgement != nullptr && *data.acknowledgement != 0)
            dataset->set_acknowledgement(m_category, Unescape(CStringW(data.acknowledgement)));
    }

    // Bounds that hold no tiles, with left equal to right, are accepted, but an empty grid is not.
    if (m_dirdiv > highest_dirdiv || m_level > highest_level || m_bounds.left > m_bounds.right ||
        m_bounds.top > m_bounds.bottom || m_tiles.width <= 0 || m_tiles.height <= 0)
        return false;
    if (m_data_type == data_type_texture && (m_pixels.width <= 0 || m_pixels.height <= 0))
        return false;

    if (data.compress == nullptr || *data.compress == 0 || equal_ignoring_case(data.compress, L"none"))
        m_compression = compress_none;
    else if (equal_ignoring_case(data.compress, L"gzip"))
        m_compression = compress_gzip;
    else
        return false;

    m_extension = data.extension;
    // The profile gives the extension without its dot: png becomes .png, while an empty one adds
    // nothing to the tile names.
    if (!m_extension.IsEmpty())
        m_extension.Insert(0, L'.');

    // Made last, since the factory is handed this set and should find its other fields filled. The
    // location is then taken from the source instead of the profile.
    m_source = data_source_factory::create(parent, pathname(data.location), this);
    if (!m_source)
        return false;
    m_location = m_source->location();
    return true;
}

// --- local folders -------------------------------------------------------------------------------

bool local_data_source_impl::read(const wchar_t *name, xbuffer &bytes, uint32_t, void **extra)
{
    // Local files have no extra data; the caller's pointer is cleared so that it does not keep an
    // old value.
    if (extra != nullptr)
        *extra = nullptr;
    return bytes.load(m_base + name);
}

bool local_data_source_impl::write(const wchar_t *name, const xbuffer &bytes)
{
    return bytes.save(m_base + name);
}

namespace
{
bool is_drive_letter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool has_drive_letter(const pathname &location)
{
    return location.length() >= 2 && is_drive_letter(location[0]) && location[1] == L':';
}
} // namespace

// When no full path comes out, result is left as it was. Otherwise the base gets its separator
// here, because read and write join it to the name directly.
void local_data_source_factory::create(intrusive_ptr<data_source_interface> &result, data_source_interface *,
                                       const pathname &location, metadata_impl *)
{
    pathname base = location.get_full_pathname();
    if (base.empty())
        return;
    if (base.length() != 1) // a one-character root stays as it is
        end_with_one_separator(base);
    result = new local_data_source_impl(base);
}

bool local_data_source_factory::accepts(const pathname &location)
{
    // A colon may stand just after a single drive letter: C:/maps passes, whereas http: has its
    // colon at index 4 and is refused.
    const int colon = location.string().Find(L':');
    return colon < 0 || (colon == 1 && is_drive_letter(location[0]));
}

bool local_data_source_factory::is_absolute(const pathname &location)
{
    return (location.length() >= 1 && pathname::is_sepchar(location[0])) || has_drive_letter(location);
}

bool local_data_source_factory::exists(const pathname &location)
{
    return location.exists();
}
} // namespace ORVA
