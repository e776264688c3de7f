// The tiled geodata framework: the tile key and grid, the tile base, and the abstract interfaces of
// dataset managers, datasets, the loader, data sources and their factories.
//
// Level 0 of the tile grid has 10 columns by 5 rows of 36 by 36 degrees and each further level
// halves both. Columns count eastward from longitude -180 degrees, rows southward from the north
// pole; the parent of (n, x, y) is (n-1, x/2, y/2). Every shared object is held through
// intrusive_ptr; the virtual destructor comes first in every interface, and the declaration order
// of the other virtual operations is their slot order, which other libraries rely on.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/vector_records.h>
#include <orva/geodata/view3d_port.h>
#include <orva/intrusive_list.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/xbuffer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace ORVA
{
class metadata_impl;
class profile;
class dataset_interface;
class dataset_manager_interface;
class dem_data;
class texture_data;
class vector_data;
class drm_data;
class landuse_data;
class latlon_line_t;
class vector_dataset_changed_handler;
class vector_element_enumerator;

// The 1-based position of a dataset in its manager; 0 is no dataset.
using data_type = int32_t;
inline constexpr data_type data_type_none = 0;
inline constexpr data_type data_type_dem = 1;
inline constexpr data_type data_type_texture = 2;
inline constexpr data_type data_type_vector = 3;
inline constexpr data_type data_type_drm = 4;

// A category of one dataset; 0 is "default", -1 none.
using category_id = int32_t;
inline constexpr category_id category_none = -1;

enum compress_type : int32_t
{
    compress_none = 0,
    compress_gzip = 1,
};

enum svflags : int32_t
{
    svflags_show = 0,
    svflags_hide = 1,
    svflags_toggle = 2,
};

class datum_id
{
public:
    datum_id() noexcept : m_level(0), m_x(0), m_y(0) {}
    datum_id(uint32_t level, uint32_t x, uint32_t y) noexcept : m_level(level), m_x(x), m_y(y) {}

    uint32_t level() const noexcept { return m_level; }
    uint32_t x() const noexcept { return m_x; }
    uint32_t y() const noexcept { return m_y; }

    bool operator==(const datum_id &o) const noexcept
    {
        return m_level == o.m_level && m_x == o.m_x && m_y == o.m_y;
    }
    bool operator!=(const datum_id &o) const noexcept { return !(*this == o); }

private:
    uint32_t m_level;
    uint32_t m_x;
    uint32_t m_y;
};

// The base of every tile. Only the dataset and the tile itself write the flags; a tile becomes
// initialized inside its own load.
class datum : public reference_counter_impl<datum>
{
public:
    virtual ~datum();
    virtual intrusive_ptr<dataset_interface> dataset() const = 0;
    // Fills the tile from the (already decompressed) bytes.
    virtual bool load(const xbuffer &bytes) = 0;

    const datum_id &id() const noexcept { return m_id; }
    const intrusive_ptr<metadata_impl> &metadata() const noexcept { return m_metadata; }
    const systime &referred_timestamp() const noexcept { return m_referred; }
    void update_referred_timestamp(const systime &t) noexcept { m_referred = t; }
    bool is_initialized() const noexcept { return (flags() & flag_initialized) != 0; }
    bool is_modified() const noexcept { return (flags() & flag_modified) != 0; }
    bool is_purgable() const noexcept { return (flags() & (flag_modified | flag_nopurge)) == 0; }

    // The loader's queue link.
    const intrusive_node<datum> &node() const noexcept { return m_node; }

protected:
    datum(const datum_id &id, const intrusive_ptr<metadata_impl> &metadata);

    void initialized(bool on) noexcept { update_flags(flag_initialized, on); }
    void modify(bool on) noexcept { update_flags(flag_modified, on); }
    void nopurge(bool on) noexcept { update_flags(flag_nopurge, on); }

private:
    static constexpr uint32_t flag_initialized = 1;
    static constexpr uint32_t flag_modified = 2;
    static constexpr uint32_t flag_nopurge = 4;

    // A worker thread sets the bits while other threads read them: whoever sees a tile initialized
    // also sees what its load filled in.
    uint32_t flags() const noexcept { return m_flags.load(std::memory_order_acquire); }
    void update_flags(uint32_t bits, bool on) noexcept
    {
        if (on)
            m_flags.fetch_or(bits, std::memory_order_release);
        else
            m_flags.fetch_and(~bits, std::memory_order_release);
    }

    friend class loader;
    intrusive_node<datum> m_node;
    datum_id m_id;
    intrusive_ptr<metadata_impl> m_metadata;
    systime m_referred;
    std::atomic<uint32_t> m_flags{0};
};

// Where tile and definition files come from.
class data_source_interface : public reference_counter_impl<data_source_interface>
{
public:
    virtual ~data_source_interface() = default;
    // Reads the whole named object (relative to the source) into bytes. flags are options of
    // the web sources; extra, when given, receives a value of the source's own (or null).
    virtual bool read(const wchar_t *name, xbuffer &bytes, uint32_t flags, void **extra) = 0;
    virtual bool write(const wchar_t *name, const xbuffer &bytes) = 0;
    // The base: a folder path ending in a separator, or an address prefix.
    virtual const pathname &location() const = 0;
};

// Reads tiles for the datasets of one manager.
class data_loader
{
public:
    virtual ~data_loader() = default;
    // Queues the tile for background loading; true.
    virtual bool request(datum *tile) = 0;
    // 0: taken out of the queue, or its running load has finished; 1: neither queued nor running;
    // 2: still being loaded and no_wait was set.
    virtual int cancel(datum *tile, bool no_wait) = 0;
    // Reads the tile in the calling thread unless a worker has it, whose load is then awaited.
    virtual bool load_now(datum *tile) = 0;
    virtual bool is_busy() = 0;
    virtual size_t pending_count() = 0;
};

class world_notify_handler
{
public:
    virtual void notify(const wchar_t *title, const wchar_t *message, bool flag) = 0;

protected:
    ~world_notify_handler() = default;
};

class dataset_interface : public reference_counter_impl<dataset_interface>
{
public:
    virtual ~dataset_interface() = default;
    virtual const wchar_t *name() const = 0;
    virtual ORVA::data_type data_type() const = 0;
    virtual bool request_datum(category_id category, const datum_id &id) = 0;
    virtual bool purge_datum(category_id category, const datum_id &id, bool no_wait) = 0;
    virtual void purge(const systime &time, bool no_wait) = 0;
    virtual uint32_t first_level(category_id category) const = 0;
    virtual uint32_t level_count(category_id category) const = 0;
    virtual uint32_t clamp_level(category_id category, uint32_t level) const = 0;
    virtual intrusive_ptr<metadata_impl> find_metadata(category_id category, const datum_id &id) const = 0;
    virtual intrusive_ptr<metadata_impl> get_metadata(category_id category, uint32_t level,
                                                      size_t index) const = 0;
    virtual intrusive_ptr<metadata_impl> find_metadata_by_name(const wchar_t *name,
                                                               category_id category) const = 0;
    virtual void clear() = 0;
    virtual bool is_covered(category_id category, const datum_id &id) = 0;
    virtual bool find_covered(category_id category, const datum_id &id, datum_id &covered) = 0;
    virtual void add_metadata(const intrusive_ptr<metadata_impl> &metadata) = 0;
    virtual category_id find_category(const wchar_t *name) const = 0;
    virtual category_id add_category(const wchar_t *name) = 0;
    virtual const wchar_t *category_name(category_id category) const = 0;
    virtual const wchar_t *category_caption(category_id category) const = 0;
    virtual bool set_category_caption(category_id category, const wchar_t *text) = 0;
    virtual size_t category_count() const = 0;
    virtual const wchar_t *acknowledgement(category_id category) const = 0;
    virtual bool set_acknowledgement(category_id category, const wchar_t *text) = 0;
};

// The per-type interfaces: the tile accessors of their own tile type, from slot 24 on.
class dem_dataset_interface : public dataset_interface
{
public:
    virtual intrusive_ptr<dem_data> cached_datum(category_id category, const datum_id &id) = 0;
    // The finest tile that contains the position, from level down to lowest (negative: the lower
    // of level and 9); quarter, when given, receives the quarter of the tile holding the position.
    virtual intrusive_ptr<dem_data> datum_at(category_id category, const latlon &position, uint32_t level,
                                             latlon_range *quarter, int32_t lowest, bool no_fallback) = 0;
    virtual intrusive_ptr<dem_data> get_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<dem_data> named_datum_at(const wchar_t *name, category_id category,
                                                   const latlon &position, uint32_t level,
                                                   latlon_range *quarter, int32_t lowest) = 0;
};

class texture_dataset_interface : public dataset_interface
{
public:
    virtual intrusive_ptr<texture_data> cached_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<texture_data> get_datum(category_id category, const datum_id &id) = 0;
};

class drm_dataset_interface : public dataset_interface
{
public:
    virtual intrusive_ptr<drm_data> cached_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<drm_data> get_datum(category_id category, const datum_id &id) = 0;
};

class landuse_dataset_interface : public dataset_interface
{
public:
    // Defined in the kernel library, so the class's type information is one object across shared
    // libraries and a dataset found by name casts to this interface everywhere.
    ~landuse_dataset_interface() override;
    virtual intrusive_ptr<landuse_data> cached_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<landuse_data> datum_at(category_id category, const latlon &position, uint32_t level,
                                                 latlon_range *quarter, int32_t lowest, bool no_fallback) = 0;
    virtual intrusive_ptr<landuse_data> get_datum(category_id category, const datum_id &id) = 0;
};

// The map objects of all vector categories (vector_data.h gives the tiles and the enumerator).
class vector_dataset_interface : public dataset_interface
{
public:
    virtual intrusive_ptr<vector_data> cached_datum(category_id category, const datum_id &id) = 0;
    virtual intrusive_ptr<vector_data> get_datum(category_id category, const datum_id &id) = 0;

    // The category of the name (added when new) made drawable in memory: one whole-world tile of
    // level 0 that is never purged. The category index, -1 for an empty name or when the tile set
    // cannot be made.
    virtual int make_drawable_category(const wchar_t *category, const wchar_t *metadata) = 0;
    // At least 2 points (3 when closed, the low byte of closed) and no vertex repeated.
    virtual bool check_polyline(const latlon_line_t &line, unsigned closed) = 0;
    // At least 3 points, orientation -1, a simple ring that triangulates.
    virtual bool check_polygon(const latlon_line_t &ring) = 0;
    virtual bool check_text(const wchar_t *text, size_t length, const text_info &info) = 0;
    // Create an object in memory over every tile it touches and tell the changed handler; key
    // receives where it lives. Results: orvaerr_*.
    virtual orvaerr create_polyline(const latlon_line_t &line, unsigned closed, const element_info &info,
                                    vector_object_key &key) = 0;
    virtual orvaerr create_polygon(const latlon_line_t &ring, const area_info &info, vector_object_key &key) = 0;
    // The narrow text is in the ANSI code page; length counts bytes.
    virtual orvaerr create_text(const latlon &anchor, const char *text, size_t length, const text_info &parameters,
                                const element_info &info, vector_object_key &key) = 0;
    // length counts wide characters.
    virtual orvaerr create_text(const latlon &anchor, const wchar_t *text, size_t length,
                                const text_info &parameters, const element_info &info, vector_object_key &key) = 0;
    // The object as one standalone record (the whole object for one that spans several tiles).
    virtual bool get_object(const vector_object_key &key, xbuffer &out) = 0;
    // One handler at most; null clears it. False when another is set.
    virtual bool set_changed_handler(vector_dataset_changed_handler *handler) = 0;
    // The objects of the category over the tiles of the range; level -1 is the deepest level.
    virtual vector_element_enumerator enumerate(category_id category, int32_t level, const latlon_range &range) = 0;
};

// Display attributes per dataset and category.
class dataset_attributes
{
public:
    static constexpr uint32_t invisible = 1;
    static constexpr uint32_t uneditable = 2;
    static constexpr uint32_t overlay = 4;

    explicit dataset_attributes(dataset_manager_interface &manager) : m_manager(manager) {}
    dataset_attributes(const dataset_attributes &) = default;
    dataset_attributes(dataset_attributes &&) = default;

    // An existing entry becomes (old & ~clear) | set; a missing one is inserted as set.
    void modify_attributes(ORVA::data_type type, category_id category, uint32_t clear, uint32_t set);
    uint32_t get_attributes(ORVA::data_type type, category_id category) const;
    // Reads the section "datasetAttributes": keys "dataset.category", values lists of the
    // attribute names; entries naming a missing dataset or category are skipped.
    bool load(const profile &definition);
    // Shows or hides vector categories (-1: all) in one pane of the view: "overlay" categories on
    // their own, the others one at a time with category 0 in place of a hidden one. Through the
    // installed view port; without one, or without a view, nothing changes. True.
    bool show_vector(const intrusive_ptr<view3d> &view, category_id category, svflags flags, view3d_pane_id pane,
                     bool redraw);

private:
    dataset_manager_interface &m_manager;
    std::map<std::pair<int32_t, int32_t>, uint32_t> m_attributes;
};

class dataset_manager_interface : public reference_counter_impl<dataset_manager_interface>
{
public:
    virtual ~dataset_manager_interface() = default;
    virtual bool initialize() = 0;
    virtual bool terminate() = 0;
    virtual void *cookie() const = 0;
    virtual intrusive_ptr<dem_dataset_interface> dem_dataset() const = 0;
    virtual intrusive_ptr<texture_dataset_interface> texture_dataset() const = 0;
    virtual intrusive_ptr<vector_dataset_interface> vector_dataset() const = 0;
    virtual intrusive_ptr<drm_dataset_interface> drm_dataset() const = 0;
    virtual bool load(const pathname &definition, world_notify_handler *handler) = 0;
    virtual bool is_busy() = 0;
    virtual size_t pending_count() = 0;
    virtual ORVA::data_type find_dataset(const wchar_t *name) const = 0;
    virtual intrusive_ptr<dataset_interface> get_dataset(ORVA::data_type type) const = 0;
    virtual size_t dataset_count() const = 0;
    virtual bool purge_dataset(ORVA::data_type type, const systime &time, bool no_wait) = 0;
    virtual void purge(const systime &time, bool no_wait) = 0;
    virtual dataset_attributes &attributes() = 0;
    virtual const dataset_attributes &attributes() const = 0;
};

// Makes the datasets beyond the four built-in ones. A factory links itself at the front of a
// process-wide chain when constructed and unlinks itself when destroyed.
class dataset_factory
{
public:
    // Sets result to the new dataset, reporting type and reading through loader; null makes none.
    virtual void create(intrusive_ptr<dataset_interface> &result, data_type type, data_loader &loader) = 0;

    static dataset_factory *root() noexcept;
    dataset_factory *next() const noexcept { return m_next; }

protected:
    dataset_factory() noexcept;
    dataset_factory(const dataset_factory &other) noexcept;
    ~dataset_factory();

private:
    dataset_factory *m_next;
};

// Makes data sources for locations. The chain is walked from the last registered factory.
class data_source_factory
{
public:
    virtual void create(intrusive_ptr<data_source_interface> &result, data_source_interface *parent,
                        const pathname &location, metadata_impl *set) = 0;
    virtual bool accepts(const pathname &location) = 0;
    // Whether the location stands without a parent's base.
    virtual bool is_absolute(const pathname &location) = 0;
    virtual bool exists(const pathname &location) = 0;

    static data_source_factory *root() noexcept;
    data_source_factory *next() const noexcept { return m_next; }

    // The source of the first factory that accepts the location; null when none does.
    static intrusive_ptr<data_source_interface> create(const pathname &location, metadata_impl *set);
    // With a parent, a location that no factory calls absolute is taken relative to the parent's
    // location (the two texts joined directly).
    static intrusive_ptr<data_source_interface> create(data_source_interface *parent,
                                                       const pathname &location, metadata_impl *set);
    // The source of the location's folder (before its last separator, "." without one); the
    // file name goes to name.
    static intrusive_ptr<data_source_interface> create(const pathname &location, pathname &name,
                                                       metadata_impl *set);
    static intrusive_ptr<data_source_interface>
    create(data_source_interface *parent, const pathname &location, pathname &name, metadata_impl *set);
    // Whether the object exists, asked of the factory that would make its source; a null parent is
    // the parentless form (a factory's own exists has that one's place).
    static bool exists(data_source_interface *parent, const pathname &location);

protected:
    data_source_factory() noexcept;
    ~data_source_factory();
    data_source_factory(const data_source_factory &) = delete;
    data_source_factory &operator=(const data_source_factory &) = delete;

private:
    data_source_factory *m_next;
};

// Links the kernel's data-source factories into the chain; runs once when the library starts.
void register_data_source_factories();
} // namespace ORVA
