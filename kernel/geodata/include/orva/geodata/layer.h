// Layers: the drawing rules of one family of map objects, a dense table of 10001 rows indexed by
// the layer number an object carries (1 to 10000; row 0 is never used), so the renderer finds an
// object's style without a search. A layer also holds point symbols by symbol number.
//
// Definitions come in an XML form ("configuration" / "layers" / "layer" elements) and an older text
// form (one row a line, "no, style, width, fill kind, pattern, font, scale min, scale max, flags,
// line colour, fill colour, name"), read through the data sources of the tile sets; a copy in the
// local "layers" folder takes precedence. Edits arrive as whole vectors of rows, are told to one
// observer, and are written back in the XML form. Layers are used on the user-interface thread.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/shape_style.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdint>
#include <map>
#include <vector>

namespace ORVA
{
// The font of object names: 0 to 9.
using font_type = int32_t;

// One drawing rule.
struct layer_entry
{
    static constexpr uint32_t visible = 1;
    static constexpr uint32_t building = 2;
    static constexpr uint32_t editable = 4;
    static constexpr uint32_t textback = 8;
    static constexpr uint32_t defined = 0x80000000; // given by a definition or an edit
    static constexpr size_t name_length = 72;

    uint32_t no = 0;
    shape_line_style line_style{0, 1, {}};
    shape_fill_style fill_style{0, 40, {}};
    font_type font = 0;
    int32_t scale_min = 0;
    int32_t scale_max = 0;
    uint32_t flags = 0;
    wchar_t name[name_length + 1] = {};
};

// The observer of a layer's edits; the renderer's drawing object of the layer.
class ilayer_event
{
public:
    // The rows handed to set_layer_data.
    virtual void layer_changed(const std::vector<layer_entry> &entries) = 0;
    virtual ~ilayer_event() = default;
};

class layer_impl : public reference_counter_impl<layer_impl>
{
public:
    static constexpr unsigned row_count = 10001;

    layer_impl();
    virtual ~layer_impl();

    unsigned size() const noexcept { return unsigned(m_entries.size()); }
    // The caller keeps the index below size.
    const layer_entry &operator[](unsigned index) const noexcept { return m_entries[index]; }
    const CStringW &name() const noexcept { return m_name; }
    const CStringW &file_name() const noexcept { return m_file_name; }
    bool is_modified() const noexcept { return m_modified; }

    // False, keeping the first, when another observer is attached.
    bool attach(ilayer_event *observer);
    ilayer_event *detach();
    // New rows get their own number, style 0 width 1, fill 0 pattern 0, font 2, visible only.
    void resize(unsigned count);

    // Reads the definition: the XML form from the local "layers" folder below folder (a text
    // prefix ending in a separator), else the XML form and then the text form through a source
    // made under parent. file may name either form. False when no form can be read.
    bool load(const intrusive_ptr<data_source_interface> &parent, const wchar_t *file, const wchar_t *name,
              const pathname &folder);
    // Reads symbol images, in the XML form or else the text form; single images that cannot be
    // read are skipped. False when neither definition can be read.
    bool load_symbol(const intrusive_ptr<data_source_interface> &parent, const wchar_t *file);
    bool get_symbol_data(int number, image_buffer &image) const;

    // Writes the XML form into folder's "layers" folder when an edit changed a row. An edit stays
    // unsaved until it was written, so a failed save is tried again by the next one.
    bool save(const pathname &folder) const;

    // Every row from 1 on, numbered; false for a layer that was never parsed.
    bool get_layer_data(std::vector<layer_entry> &entries) const;
    // Takes each row that is in range and differs from the stored one; tells the observer in any
    // case. False for an empty vector.
    bool set_layer_data(const std::vector<layer_entry> &entries);

private:
    bool load_layer_text_format(const xbuffer &bytes);
    bool load_layer_xml_format(const xbuffer &bytes);
    bool load_symbol_text_format(const intrusive_ptr<data_source_interface> &source, const xbuffer &bytes);
    bool load_symbol_xml_format(const intrusive_ptr<data_source_interface> &source, const xbuffer &bytes);
    bool save_layer_xml_format(const pathname &path) const;
    // Reads an image through the symbol source and stores it under number at cx by cy.
    void store_symbol(const intrusive_ptr<data_source_interface> &source, const pathname &file, int number, int cx,
                      int cy);

    intrusive_ptr<data_source_interface> m_source;
    CStringW m_file_name;
    CStringW m_name;
    std::vector<layer_entry> m_entries;
    std::map<int, image_buffer> m_symbols;
    mutable bool m_modified = false;
    ilayer_event *m_observer = nullptr;
};

// All layers of the loaded map data, the categories they draw, and their symbols, from one layer
// list file (INI text in the ANSI code page: sections "layers", "datasetLayers" and "symbols").
// Used on the user-interface thread.
class layer_manager_impl : public reference_counter_impl<layer_manager_impl>
{
public:
    struct data_key
    {
        ORVA::data_type data_type = 0;
        ORVA::category_id category = 0;

        bool operator<(const data_key &o) const noexcept
        {
            return data_type != o.data_type ? data_type < o.data_type : category < o.category;
        }
    };

    // folder: the local data folder, ending in a separator.
    explicit layer_manager_impl(const pathname &folder);
    virtual ~layer_manager_impl();

    // False when the list cannot be read, is 2 GiB or larger, has no "layers" section, or a listed
    // layer fails to load (the layers before it stay).
    bool load(const intrusive_ptr<dataset_manager_interface> &datasets, const pathname &path);
    // Saves every layer in order; false when any of them could not be written.
    bool save() const;

    unsigned layer_size() const noexcept { return unsigned(m_layers.size()); }
    // The first layer of the display name (exact), -1 when none. A null name raises E_POINTER.
    int find(const wchar_t *name) const;
    bool find_data_key(const wchar_t *name, data_key &key) const;
    // The first key in key order that the layer draws.
    bool find_data_key(unsigned index, data_key &key) const;
    bool get_layer_data(unsigned index, std::vector<layer_entry> &entries) const;
    bool set_layer_data(unsigned index, const std::vector<layer_entry> &entries);
    // An empty text out of range.
    const wchar_t *get_layer_name(unsigned index) const;
    intrusive_ptr<layer_impl> get_layer(unsigned index);
    int get_layer_id(ORVA::data_type type, category_id category) const;
    intrusive_ptr<layer_impl> get_layer_from_category_id(ORVA::data_type type, category_id category) const;
    // 4 for "drm" (without regard to case), 3 for anything else.
    static ORVA::data_type get_data_type(const wchar_t *text);

private:
    std::vector<intrusive_ptr<layer_impl>> m_layers;
    std::map<data_key, int> m_dataset_layers;
    pathname m_folder;
};
} // namespace ORVA
