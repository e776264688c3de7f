// Tile sets: which dataset, category and level a set of tile files serves, which tiles of the
// level it covers (a rectangle, optionally thinned by a sparse map), how its files are named and
// compressed, and the data source they are read from. Sets are read from definition profiles and
// are only read once filed, so they need no lock.
#pragma once

#include <orva/bitvec.h>
#include <orva/geodata/dataset.h>
#include <orva/profile.h>

namespace ORVA
{
// The texts of one set while its sections are read; they point into the profile.
struct metadata_data
{
    const wchar_t *name = L"unknown";
    const wchar_t *dataType = L"";
    const wchar_t *category = L"";
    const wchar_t *location = L"";
    const wchar_t *compress = L"";
    const wchar_t *extension = L"";
    const wchar_t *acknowledgement = L"";
    bool whole = false;
};

// The values of a set made without a profile; the extension carries its dot.
struct METADATA_DATA
{
    const wchar_t *name;
    data_type type;
    category_id category;
    const wchar_t *location;
    uint32_t dirdiv;
    uint32_t level;
    rect2i bounds;
    size2i tiles;
    size2i pixels;
    compress_type compression;
    const wchar_t *extension;
};

class metadata_impl : public reference_counter_impl<metadata_impl>
{
public:
    virtual ~metadata_impl();

    const CStringW &name() const noexcept { return m_name; }
    ORVA::data_type data_type() const noexcept { return m_data_type; }
    ORVA::category_id category_id() const noexcept { return m_category; }
    const pathname &location() const noexcept { return m_location; }
    uint32_t dirdiv() const noexcept { return m_dirdiv; }
    uint32_t level() const noexcept { return m_level; }
    const rect2i &bounds() const noexcept { return m_bounds; }
    const size2i &tiles() const noexcept { return m_tiles; }
    const size2i &pixels() const noexcept { return m_pixels; }
    ORVA::compress_type compress_type() const noexcept { return m_compression; }
    const CStringW &extension() const noexcept { return m_extension; }
    bool is_sparse() const noexcept { return m_sparse; }
    bool is_lighting_enabled() const noexcept { return m_lighting; }
    intrusive_ptr<data_source_interface> data_source() const { return m_source; }

    // Whether (x, y) lies in the bounds and, for a sparse set, its bit is set.
    bool exists(uint32_t x, uint32_t y) const noexcept;

    // Plain sets share the input's bytes, gzip sets decode (inflate) or encode them at level 6.
    bool inflate(const xbuffer &in, xbuffer &out) const;
    bool deflate(const xbuffer &in, xbuffer &out) const;

    // The English name of the four Japanese imagery categories, else def.
    static const wchar_t *translate_category(const wchar_t *name, const wchar_t *def);

    // The set of the section "metadata" (sparse map "sparseMap"), checked against the manager's
    // datasets, reading through a source made relative to parent; null when it is rejected.
    static intrusive_ptr<metadata_impl> create(dataset_manager_interface &manager, data_source_interface *parent,
                                               const profile &definition);
    // The set of the named section, read after the base section its "common" key names.
    static intrusive_ptr<metadata_impl> create(dataset_manager_interface &manager, data_source_interface *parent,
                                               const profile &definition, const wchar_t *section);
    // Takes the values as they are; neither lit nor sparse, and without a data source.
    static intrusive_ptr<metadata_impl> create(const METADATA_DATA &values);

protected:
    metadata_impl() = default;

    bool load(const profile &definition, const profile::section_data *section, metadata_data &data, const wchar_t *sparse_map,
              bool base);
    bool verify(dataset_manager_interface &manager, data_source_interface *parent, const metadata_data &data);

private:
    bool load_sparse_map(const profile &definition, const profile::section_data *section);

    CStringW m_name;
    ORVA::data_type m_data_type = 0;
    ORVA::category_id m_category = -1;
    pathname m_location;
    uint32_t m_dirdiv = 1;
    uint32_t m_level = UINT32_MAX;
    rect2i m_bounds{0, 0, 0, 0};
    size2i m_tiles{0, 0};
    size2i m_pixels{256, 256};
    ORVA::compress_type m_compression = compress_none;
    bool m_lighting = false;
    bool m_sparse = false;
    bitvec m_sparse_map;
    uint64_t m_bit_count = 0;
    CStringW m_extension;
    intrusive_ptr<data_source_interface> m_source;
};

// A folder of the local file system.
class local_data_source_impl : public data_source_interface
{
public:
    // base: an absolute folder path ending in one separator.
    explicit local_data_source_impl(const pathname &base) : m_base(base) {}

    bool read(const wchar_t *name, xbuffer &bytes, uint32_t flags, void **extra) override;
    bool write(const wchar_t *name, const xbuffer &bytes) override;
    const pathname &location() const override { return m_base; }

private:
    pathname m_base;
};

class local_data_source_factory : public data_source_factory
{
public:
    void create(intrusive_ptr<data_source_interface> &result, data_source_interface *parent,
                const pathname &location, metadata_impl *set) override;
    // A location without ":" or with a drive letter.
    bool accepts(const pathname &location) override;
    // A leading "/" or "\", or a drive letter.
    bool is_absolute(const pathname &location) override;
    bool exists(const pathname &location) override;
};
} // namespace ORVA
