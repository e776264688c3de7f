// The map objects of one vector tile prepared for one terrain tile: lines and area outlines as
// draped line strips, flat area fills as draped triangles, buildings as prisms, and one record per
// name and point symbol, drawn each frame as screen text and images. Every buffer group is tagged
// with its object's offset and styled when drawn, through the callbacks, by the layer's style
// table, so a change of colour or display range needs no rebuild.
//
// Point lists are the kernel's: a 32-bit count, count latitude/longitude pairs (doubles, radians)
// and, with kind bit 0, one flag byte per point (padded to 4). Byte k is the visibility of the
// segment from point k to point k + 1; the last byte belongs to the closing segment of a ring.
// The kernel stores one ring per object, so every area is its own outer ring.
#pragma once

#include <orva/geodata/vector_data.h>
#include <orva/geometry/values.h>
#include <orva/scene/glfont.h>
#include <orva/scene/landuse_tile.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/systime.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ORVA
{
class gllayer_impl;
class surface_elevation;
class mesh_sheet_data;
class view_pane;

namespace detail
{
struct view_resources;
struct style_record;
struct draped_line_builder;
class camera_state;
class draw_context;

// One answer of the feature hit test: the object's type, its distance from the pick (-1 inside
// an area or on a name), its tile set's category and level and its id.
struct vector_feature_entry
{
    uint16_t type = 0;
    double distance = 0;
    int32_t category = 0;
    uint32_t level = 0;
    vobj_id id;
};

// What picking asks of the vector tiles: the layer filter (-1 all), the window point, the ground
// position under it, the camera, the size of a pixel at the pick and the tolerance in radians.
struct vector_feature_query
{
    int32_t layer_filter = -1;
    int32_t x = 0;
    int32_t y = 0;
    latlon position{0, 0};
    const camera_state *camera = nullptr;
    double pixel_size = 0;
    double radius = 0;
    std::vector<vector_feature_entry> *entries = nullptr;
};
} // namespace detail

// The offset of an object header in group tags and records: header - object area - 24, where the
// object area is the tile buffer's first byte.
inline constexpr uint64_t kObjectOffsetBias = 24;

struct vector_name_record
{
    uint64_t object_offset = 0;
    point_3<double> position{0, 0, 0};
    double height = 0;
    intrusive_ptr<glfont_impl> font;
    int32_t text_bounds[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int32_t text_offset[2] = {0, 0};
    int32_t mark_offset[2] = {0, 0};
    int32_t mark_size_index = 0;
    int32_t mark_size = 0;
};

struct vector_symbol_record
{
    uint64_t object_offset = 0;
    point_3<double> position{0, 0, 0};
    unsigned char reserved[32] = {};
};

// The name data of a type 6 or 8 object, read after checking that it lies within the record.
struct vector_name_data
{
    uint16_t length = 0;
    uint8_t size_index = 0;
    uint8_t alignment = 0;
    uint16_t mark_kind = 0; // type 8 only; 0xFFFF for type 6 (no mark)
    const char *text = nullptr; // length 16-bit characters, unaligned
};

namespace detail
{
// The build context of one vector tile build, on the builder's stack.
struct vector_build_context
{
    latlon_range range{0, 0, 0, 0};
    const char *object_area = nullptr;
    point_3<double> centre{0, 0, 0};
    double height_offset = 0;
    double min_display_scale = 0;
};

// The name data of a name object, when its fields and its text lie within the record and its
// size index (0 to 9) and mark kind (type 8: below 11) are within their tables; else nothing.
std::optional<vector_name_data> read_name_data(const vobj_header &header);
// The symbol number of a type 7 object (16 bits at byte 2), when it lies within the record.
std::optional<uint16_t> read_symbol_number(const vobj_header &header);

// The smallest ring-or-line distance and point-in-ring tests of the hit test, in the
// latitude/longitude plane.
double segment_distance(const latlon &p, const latlon &a, const latlon &b) noexcept;
bool point_in_ring(const latlon &p, const latlon *ring, size_t count) noexcept;
} // namespace detail

class vector_tile : public reference_counter_impl<vector_tile>
{
public:
    using line_buffer = detail::primitive_buffer1<detail::vertex_f>::inner;
    using building_buffer = detail::primitive_buffer3<detail::vertex_ntf>::inner;

    static constexpr uint32_t kHidden = 0x40000000;
    static constexpr uint64_t kFillTag = 0x80000000u;

    vector_tile(const intrusive_ptr<vector_data> &data, const intrusive_ptr<surface_elevation> &surface,
                uint8_t variant) noexcept;
    vector_tile(const vector_tile &) = delete;
    vector_tile &operator=(const vector_tile &) = delete;
    ~vector_tile();

    // Takes the layer of the data's category from the resources' layer table and builds with it
    // (built empty, without buffers, when there is none). Holds the data's lock throughout.
    void build(detail::view_resources &resources);
    // The same with the layer given (null: built empty).
    void build_with_layer(detail::view_resources &resources, const intrusive_ptr<gllayer_impl> &layer);
    // Adds one object's geometry and records.
    void build_object(detail::vector_build_context &context, detail::view_resources &resources,
                      const vobj_header &header);
    // Adds the geometry of the first object with the id into the existing buffers; nothing when
    // the tile is not built, has no layer or buffers, or no object matches.
    void rebuild_object(const vobj_id &id, detail::view_resources &resources);

    // The group callbacks of the line and building buffers.
    static bool line_style(detail::group_hook_record &record);
    static bool area_style(detail::group_hook_record &record);

    // Appends the objects under the query's pick (names through hit_name), each object once.
    void hittest(detail::vector_feature_query &query) const;
    // The object header of a name whose laid-out text holds the query's window point, else null.
    const vobj_header *hit_name(const vector_name_record &record, const detail::vector_feature_query &query) const;

    // Draw one name (text and, for type 8, its mark) and one point symbol at their positions,
    // faded by the camera's distance; skipped when hidden, out of range or unstyled.
    void draw_objects(vector_name_record &record, detail::draw_context &context) const;
    void draw_symbols(const vector_symbol_record &record, detail::draw_context &context) const;
    // The mark size (pixels at the resolution) of a font size index: the first mark size not
    // below the font size, 24 when none is.
    static int32_t mark_size_index_of(int32_t size_index) noexcept;

    // Sets the text and mark offsets of a name from its bounds, mark size and alignment byte.
    static void layout_name(vector_name_record &record, uint8_t alignment) noexcept;

    // The context of this tile's DEM tile: range, centre, height offset, minimum display scale.
    detail::vector_build_context make_context(detail::view_resources &resources) const;
    // The object header of a group tag or record offset.
    const vobj_header *object_at(uint64_t offset) const noexcept;
    // The style of an object when its index is within the layer's table.
    const detail::style_record *style_of(const vobj_header &header) const noexcept;
    uint64_t offset_of(const vobj_header &header) const noexcept;

    // The category and level of the data's tile set (0 without metadata).
    int32_t category() const noexcept;
    uint32_t level() const noexcept;

    // Stamps the tile, its vector data, its elevation surface and that surface's DEM tile.
    void touch(systime now) noexcept;

    systime last_use{int64_t(0)};
    std::atomic<bool> built{false};
    intrusive_ptr<vector_data> data;
    intrusive_ptr<surface_elevation> surface;
    intrusive_ptr<line_buffer> lines;
    intrusive_ptr<building_buffer> buildings;
    std::vector<vector_name_record> names;
    std::vector<vector_symbol_record> symbols;
    intrusive_ptr<gllayer_impl> layer;
    uint8_t variant = 1;
    std::map<const vobj_header *, color_4<uint8_t>> object_colors;
    int32_t source_revision = 0;
    int32_t layer_revision = 0;
    double detail = 0;
    double tilt_factor = 1;

private:
    void build_lines(detail::vector_build_context &context, const vobj_header &header, const char *geometry,
                     uint64_t end, bool closed, int32_t line_type, uint64_t tag);
    void build_area(detail::vector_build_context &context, const vobj_header &header, const detail::style_record &style,
                    const char *geometry, uint64_t end, uint64_t tag);
    void build_extruded(detail::vector_build_context &context, detail::view_resources &resources,
                        const vobj_header &header, const char *geometry, uint64_t end, uint64_t tag);
};
namespace detail
{
// The depth class (1 to 5) of a mean depth: up to 0.5, 1, 2 and 5, and above.
int depth_class(double mean) noexcept;
} // namespace detail
} // namespace ORVA
