// Retained primitives: objects that keep their vertices and index groups between frames and draw
// themselves into a draw context with OpenGL 1.x vertex arrays, and test themselves against a pick
// ray. All scene geometry draws through the buffer family here.
//
// A buffer holds interleaved vertex records (attributes in the order position, normal, texture
// coordinate, colour) relative to its own origin, and a group stream of 32-bit words: each group a
// header of four words (mode code, index count, 64-bit tag) and its indices. Drawing translates
// the buffer by (buffer origin - draw context origin) in double precision, so the records may be
// floats while the scene spans the globe.
//
// Kinds: static buffers are members of another object (never counted); counted ones live on the
// heap behind an intrusive pointer; dynamic and fixed ones draw through a fresh page-aligned copy
// every frame and never through buffer objects; ext buffers draw vertex data and groups (with a
// material table) that a model owns. Buffers are filled on any one thread and drawn and tested on
// the view's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/render_state.h>
#include <orva/scene/texture.h>
#include <orva/xbuffer.h>

#include <cstddef>
#include <cstdint>

namespace ORVA::detail
{
class draw_context;
class intersection_context;
struct vertex_pick_record;

class primitive_impl : public reference_counter_impl<primitive_impl>
{
public:
    primitive_impl() noexcept = default;
    explicit primitive_impl(uncounted_t) noexcept : reference_counter_impl<primitive_impl>(true) {}
    // never_counted: count -1, for a primitive that is a member of another object.
    explicit primitive_impl(bool never_counted) noexcept : reference_counter_impl<primitive_impl>(never_counted) {}
    primitive_impl(const primitive_impl &) = delete;
    primitive_impl &operator=(const primitive_impl &) = delete;
    virtual ~primitive_impl();

    virtual void draw(draw_context &context) = 0;
    // Records the nearest face hit of the pick ray in the context.
    virtual void intersect(intersection_context &context) = 0;
    // Records the depth of the nearest vertex inside the pick planes.
    virtual void intersect_vertices(vertex_pick_record &record) = 0;
};

class primitive_buffer_impl : public primitive_impl
{
public:
    using primitive_impl::primitive_impl;
};

// Group mode codes, in GL order: points, line strip, line loop, lines, triangle strip, triangle
// fan, triangles, quad strip, quads, polygon.
enum group_mode : uint32_t
{
    mode_points = 0,
    mode_line_strip = 1,
    mode_line_loop = 2,
    mode_lines = 3,
    mode_triangle_strip = 4,
    mode_triangle_fan = 5,
    mode_triangles = 6,
    mode_quad_strip = 7,
    mode_quads = 8,
    mode_polygon = 9,
};
// The GL mode of a code; 0xFFFFFFFF for a code beyond the table.
uint32_t gl_mode_of(uint32_t code) noexcept;

// Where the attributes of an interleaved record lie (byte offsets, -1 absent). Positions are at
// offset 0; positions, normals and texture coordinates are doubles or floats alike.
struct vertex_layout
{
    uint32_t record_size;
    bool doubles;
    int32_t normal;
    int32_t texcoord;
    int32_t color;
    int32_t color_components;
    bool color_bytes;
};

// The vertex records of the family; double layouts round their size up to 8 bytes.
struct vertex_d
{
    double position[3];
    static constexpr vertex_layout layout{24, true, -1, -1, -1, 0, false};
};
struct vertex_nd
{
    double position[3];
    double normal[3];
    static constexpr vertex_layout layout{48, true, 24, -1, -1, 0, false};
};
struct vertex_td
{
    double position[3];
    double texcoord[2];
    static constexpr vertex_layout layout{40, true, -1, 24, -1, 0, false};
};
struct vertex_ntd
{
    double position[3];
    double normal[3];
    double texcoord[2];
    static constexpr vertex_layout layout{64, true, 24, 48, -1, 0, false};
};
struct vertex_c3d
{
    double position[3];
    float color[3];
    static constexpr vertex_layout layout{40, true, -1, -1, 24, 3, false};
};
struct vertex_c4d
{
    double position[3];
    float color[4];
    static constexpr vertex_layout layout{40, true, -1, -1, 24, 4, false};
};
struct vertex_c4ubd
{
    double position[3];
    uint8_t color[4];
    static constexpr vertex_layout layout{32, true, -1, -1, 24, 4, true};
};
struct vertex_tc4d
{
    double position[3];
    double texcoord[2];
    float color[4];
    static constexpr vertex_layout layout{56, true, -1, 24, 40, 4, false};
};
struct vertex_tc4ubd
{
    double position[3];
    double texcoord[2];
    uint8_t color[4];
    static constexpr vertex_layout layout{48, true, -1, 24, 40, 4, true};
};
struct vertex_ntc4d
{
    double position[3];
    double normal[3];
    double texcoord[2];
    float color[4];
    static constexpr vertex_layout layout{80, true, 24, 48, 64, 4, false};
};
struct vertex_f
{
    float position[3];
    static constexpr vertex_layout layout{12, false, -1, -1, -1, 0, false};
};
struct vertex_nf
{
    float position[3];
    float normal[3];
    static constexpr vertex_layout layout{24, false, 12, -1, -1, 0, false};
};
struct vertex_tf
{
    float position[3];
    float texcoord[2];
    static constexpr vertex_layout layout{20, false, -1, 12, -1, 0, false};
};
struct vertex_c3f
{
    float position[3];
    float color[3];
    static constexpr vertex_layout layout{24, false, -1, -1, 12, 3, false};
};
struct vertex_c4ubf
{
    float position[3];
    uint8_t color[4];
    static constexpr vertex_layout layout{16, false, -1, -1, 12, 4, true};
};
struct vertex_ntf
{
    float position[3];
    float normal[3];
    float texcoord[2];
    static constexpr vertex_layout layout{32, false, 12, 24, -1, 0, false};
};
struct vertex_tc4ubf
{
    float position[3];
    float texcoord[2];
    uint8_t color[4];
    static constexpr vertex_layout layout{24, false, -1, 12, 20, 4, true};
};
struct vertex_nc4ubf
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    static constexpr vertex_layout layout{28, false, 12, -1, 24, 4, true};
};
struct vertex_ntc4ubf
{
    float position[3];
    float normal[3];
    float texcoord[2];
    uint8_t color[4];
    static constexpr vertex_layout layout{36, false, 12, 24, 32, 4, true};
};
// The ext layouts: colours are 4 floats, and vnctf puts the colour before the texture coordinate.
struct vertex_cf
{
    float position[3];
    float color[4];
    static constexpr vertex_layout layout{28, false, -1, -1, 12, 4, false};
};
struct vertex_ncf
{
    float position[3];
    float normal[3];
    float color[4];
    static constexpr vertex_layout layout{40, false, 12, -1, 24, 4, false};
};
struct vertex_nctf
{
    float position[3];
    float normal[3];
    float color[4];
    float texcoord[2];
    static constexpr vertex_layout layout{48, false, 12, 40, 24, 4, false};
};

// A GL buffer object name with its count; the last reference deletes the buffer.
class buffer_object : public reference_counter_impl<buffer_object>
{
public:
    buffer_object() noexcept = default;
    buffer_object(const buffer_object &) = delete;
    buffer_object &operator=(const buffer_object &) = delete;
    ~buffer_object();

    uint32_t name = 0;
};
// Binds the holder's buffer to target, uploading the bytes (GL_STATIC_DRAW_ARB) the first time.
// False for more than 2,147,483,647 bytes, when no name comes or when GL reports an error.
bool upload_buffer_object(intrusive_ptr<buffer_object> &holder, uint32_t target, const void *bytes, size_t length);
// Unbinds the array and element buffers a draw bound.
void unbind_buffer_objects(bool vertices_bound, bool indices_bound);
// Whether the loader resolved the buffer-object entry points.
bool buffer_objects_available() noexcept;

// What a group hook receives; it may name a material and a render state for the group.
struct group_hook_record
{
    uint64_t callback_value;
    uint64_t tag;
    material_state *material;
    render_state *state;
    draw_context *context;
};
// False skips the group's state and draw.
using group_hook = bool (*)(group_hook_record &record);

// A group being filled: the index store and the offset of its count word.
struct group_builder
{
    xaligned_buffer *indices;
    size_t count_offset;
};
// Starts a group of the mode with a count of 0 and the tag.
group_builder begin_group(xaligned_buffer &indices, uint32_t mode, uint64_t tag);
// Appends first, first + 1, ..., first + count - 1 to the group.
void append_sequential_indices(group_builder &builder, uint32_t first, uint32_t count);
// Appends the indices to the group.
void append_indices(group_builder &builder, const uint32_t *indices, uint32_t count);

// A page-aligned read-write copy of a draw's indices and vertices: the index copy starts 4,096
// bytes into the block and the vertex copy at the next 4,096-byte boundary after it. A failed
// mapping leaves all three pointers null.
struct page_vertex_copy
{
    page_vertex_copy(const void *index_bytes, size_t index_length, const void *vertex_bytes, size_t vertex_length);
    page_vertex_copy(const page_vertex_copy &) = delete;
    page_vertex_copy &operator=(const page_vertex_copy &) = delete;
    ~page_vertex_copy() { release(); }
    void release() noexcept;

    void *block = nullptr;
    size_t block_length = 0;
    uint32_t *indices = nullptr;
    char *vertices = nullptr;
};

// The base of the vertex-array buffers.
class base_primitive_buffer_impl : public primitive_buffer_impl
{
public:
    // Flag bits.
    static constexpr uint8_t kUseBufferObjects = 0x01;
    static constexpr uint8_t kVertexUploadFailed = 0x02;
    static constexpr uint8_t kIndexUploadFailed = 0x04;

    base_primitive_buffer_impl(const vertex_layout &layout, bool uncounted) noexcept;
    ~base_primitive_buffer_impl() override;

    // The reset: origin 0, no texture, material, state or hook, texture environment 1, word limit
    // all ones, buffer objects released, flags 0. The stores keep their content.
    void clear();

    const vertex_layout &layout() const noexcept { return m_layout; }
    uint32_t vertex_count() const noexcept { return static_cast<uint32_t>(vertex_store.size() / m_layout.record_size); }
    uint32_t word_count() const noexcept { return static_cast<uint32_t>(index_store.size() / 4); }
    // Grows the vertex store by count records and returns the first new one.
    char *add_vertex_bytes(uint32_t count);
    group_builder begin_group(uint32_t mode, uint64_t tag) { return detail::begin_group(index_store, mode, tag); }

    // Client memory, or buffer objects when flag bit 0 is set, the context is not off-screen and
    // the entry points are loaded.
    void draw(draw_context &context) override;
    void intersect(intersection_context &context) override;
    void intersect_vertices(vertex_pick_record &record) override;

    // Draws the groups that start below word_count words of the stream, each whole, stopping at
    // the first group that would pass stream_words. element_base is subtracted from each group's
    // index address (the stream's start when it lies in a bound index buffer, else null).
    void draw_elements(draw_context &context, const uint32_t *stream, uint32_t word_count, uint32_t unused,
                       const char *element_base, uint32_t stream_words);

    // The face tests (double and float records): groups from begin up to end (the word limit
    // applied), none passing stream_end; positions are context origin + origin + record.
    static void intersect_triangles(intersection_context &context, const render_state *state,
                                    const point_3<double> &origin, const void *records, uint32_t record_size,
                                    uint32_t vertex_count, const uint32_t *begin, const uint32_t *end,
                                    const uint32_t *stream_end, uint64_t hit_value);
    static void intersect_triangles_f(intersection_context &context, const render_state *state,
                                      const point_3<double> &origin, const void *records, uint32_t record_size,
                                      uint32_t vertex_count, const uint32_t *begin, const uint32_t *end,
                                      const uint32_t *stream_end, uint64_t hit_value);
    // The vertex tests: at most the record's vertex limit of count vertices.
    static void intersect_vertices(vertex_pick_record &record, const point_3<double> &origin, uint32_t count,
                                   const void *records, uint32_t record_size);
    static void intersect_vertices_f(vertex_pick_record &record, const point_3<double> &origin, uint32_t count,
                                     const void *records, uint32_t record_size);

    intrusive_ptr<buffer_object> vertex_object;
    intrusive_ptr<buffer_object> index_object;
    uint8_t flags = 0;
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<gl_texture> texture;
    // 0 GL_DECAL, 1 GL_MODULATE, 2 GL_REPLACE, 3 GL_BLEND.
    int32_t texture_environment = 1;
    intrusive_ptr<material_state> material;
    intrusive_ptr<render_state> state;
    group_hook hook = nullptr;
    uint64_t callback_value = 0;
    uint32_t word_limit = 0xFFFFFFFFu;
    xaligned_buffer vertex_store;
    xaligned_buffer index_store;

protected:
    // Enables and points the arrays of the layout at the records; disable_arrays undoes it and,
    // for a layout with colours, marks the context's cached colour unknown (the colour array
    // changed GL's current colour).
    void enable_arrays(const char *records) const;
    void disable_arrays(draw_context &context) const;
    // Draws through a page copy of the stream and the records.
    void draw_paged(draw_context &context, const uint32_t *stream, uint32_t stream_words, const char *records,
                    uint32_t count);
    void intersect_records(intersection_context &context, const char *records, uint32_t count,
                           const uint32_t *stream, uint32_t stream_words) const;
    void intersect_record_vertices(vertex_pick_record &record, const char *records, uint32_t count) const;

private:
    const vertex_layout &m_layout;
};

// The counted and static buffers of one record type; primitive_buffer1 to 4 name the families by
// the number of attributes.
template <class V> struct primitive_buffer_family
{
    class inner : public base_primitive_buffer_impl
    {
    public:
        using vertex = V;
        // Count 0: a buffer on the heap, held by an intrusive pointer.
        inner() noexcept : base_primitive_buffer_impl(V::layout, false) {}
        // Count -1: a member of another object.
        explicit inner(uncounted_t) noexcept : base_primitive_buffer_impl(V::layout, true) {}

        // The reset, and both stores emptied.
        void clear()
        {
            base_primitive_buffer_impl::clear();
            index_store.clear();
            vertex_store.clear();
        }
        V *vertices() noexcept { return reinterpret_cast<V *>(vertex_store.data()); }
        V *add_vertices(uint32_t count) { return reinterpret_cast<V *>(add_vertex_bytes(count)); }

        // A new buffer in target (one reference; the previous buffer released).
        static void create(intrusive_ptr<inner> &target) { target = new inner; }
    };
};
template <class V> using primitive_buffer1 = primitive_buffer_family<V>;
template <class V> using primitive_buffer2 = primitive_buffer_family<V>;
template <class V> using primitive_buffer3 = primitive_buffer_family<V>;
template <class V> using primitive_buffer4 = primitive_buffer_family<V>;

// Fixed buffers: arrays of fixed capacity in place of the stores, drawn through a page copy.
class base_fixed_primitive_buffer_impl : public base_primitive_buffer_impl
{
public:
    base_fixed_primitive_buffer_impl(const vertex_layout &layout, char *vertices, uint32_t *words,
                                     uint32_t vertex_capacity, uint32_t index_capacity,
                                     uint32_t group_capacity) noexcept;

    // Empties the arrays.
    void empty() noexcept;
    // These raise std::logic_error instead of passing a capacity.
    char *add_vertex_bytes(uint32_t count);
    void begin_group(uint32_t mode, uint64_t tag);
    void append_indices(const uint32_t *indices, uint32_t count);
    void append_sequential_indices(uint32_t first, uint32_t count);

    void draw(draw_context &context) override;
    void intersect(intersection_context &context) override;
    void intersect_vertices(vertex_pick_record &record) override;

    const uint32_t *words() const noexcept { return m_words; }
    uint32_t vertex_count = 0;
    uint32_t word_count = 0;

private:
    void reserve_indices(uint32_t count);

    char *m_vertices;
    uint32_t *m_words;
    uint32_t m_vertex_capacity;
    uint32_t m_index_capacity;
    uint32_t m_group_capacity;
    uint32_t m_index_total = 0;
    uint32_t m_group_total = 0;
    // The word of the open group's count; all ones before the first group.
    uint32_t m_count_word = 0xFFFFFFFFu;
};

template <class V, uint32_t VN, uint32_t IN, uint32_t GN>
class fixed_primitive_buffer : public base_fixed_primitive_buffer_impl
{
public:
    fixed_primitive_buffer() noexcept
        : base_fixed_primitive_buffer_impl(V::layout, reinterpret_cast<char *>(m_vertex_array), m_word_array, VN, IN,
                                           GN)
    {
    }
    using vertex = V;
    V *vertices() noexcept { return m_vertex_array; }
    V *add_vertices(uint32_t count) { return reinterpret_cast<V *>(add_vertex_bytes(count)); }

private:
    V m_vertex_array[VN];
    uint32_t m_word_array[4 * GN + IN];
};

// A material of an ext buffer's table, and an entry of its texture table (the encoded picture and
// one texture per texture set, made at the first draw).
struct ext_material_entry
{
    intrusive_ptr<material_state> material;
    intrusive_ptr<material_state> second;
    intrusive_ptr<render_state> state;
    uint32_t texture_index = 0xFFFFFFFFu;
};
struct ext_texture_entry
{
    ext_texture_entry() noexcept = default;
    ext_texture_entry(const ext_texture_entry &) = delete;
    ext_texture_entry &operator=(const ext_texture_entry &) = delete;
    ~ext_texture_entry();

    const unsigned char *bytes = nullptr;
    uint32_t length = 0;
    gl_texture *textures[2] = {nullptr, nullptr};
};

// Ext buffers draw a model's vertex data and group stream in place: groups of a three-word header
// (mode code, count, material index) and their indices; no translation, no buffer objects, no
// vertex test.
class base_ext_primitive_buffer_impl : public primitive_buffer_impl
{
public:
    explicit base_ext_primitive_buffer_impl(const vertex_layout &layout) noexcept;

    // Takes the borrowed data after checking it: every group within the stream, every index below
    // the vertex count. False leaves the buffer empty (it draws and hits nothing).
    bool attach(const void *vertices, uint32_t vertex_count, const uint32_t *stream, uint32_t word_count,
                ext_material_entry *materials, uint32_t material_count, ext_texture_entry *textures,
                uint32_t texture_count);
    bool attached() const noexcept { return m_vertices != nullptr; }

    void draw(draw_context &context) override;
    void intersect(intersection_context &context) override;
    void intersect_vertices(vertex_pick_record &) override {}

    static void intersect_triangles(intersection_context &context, const render_state *state,
                                    const point_3<double> &origin, const void *records, uint32_t record_size,
                                    uint32_t vertex_count, const uint32_t *stream, uint32_t word_count,
                                    void *hit_value);

    intrusive_ptr<render_state> state;
    void *hit_value = nullptr;

private:
    // The texture of a material entry for the context's texture set, made from its picture.
    gl_texture *texture_of(const ext_material_entry &entry, unsigned set);

    const vertex_layout &m_layout;
    const char *m_vertices = nullptr;
    uint32_t m_vertex_count = 0;
    const uint32_t *m_stream = nullptr;
    uint32_t m_word_count = 0;
    ext_material_entry *m_materials = nullptr;
    uint32_t m_material_count = 0;
    ext_texture_entry *m_textures = nullptr;
    uint32_t m_texture_count = 0;
};

template <class V> class ext_primitive_buffer : public base_ext_primitive_buffer_impl
{
public:
    using vertex = V;
    ext_primitive_buffer() noexcept : base_ext_primitive_buffer_impl(V::layout) {}
};
} // namespace ORVA::detail

namespace ORVA
{
// The static buffers, members of the objects that draw them.
class static_primitive_buffer_vd : public detail::primitive_buffer1<detail::vertex_d>::inner
{
public:
    static_primitive_buffer_vd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vnd : public detail::primitive_buffer2<detail::vertex_nd>::inner
{
public:
    static_primitive_buffer_vnd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vtd : public detail::primitive_buffer2<detail::vertex_td>::inner
{
public:
    static_primitive_buffer_vtd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vntd : public detail::primitive_buffer3<detail::vertex_ntd>::inner
{
public:
    static_primitive_buffer_vntd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vc3d : public detail::primitive_buffer2<detail::vertex_c3d>::inner
{
public:
    static_primitive_buffer_vc3d() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vc4d : public detail::primitive_buffer2<detail::vertex_c4d>::inner
{
public:
    static_primitive_buffer_vc4d() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vc4ubd : public detail::primitive_buffer2<detail::vertex_c4ubd>::inner
{
public:
    static_primitive_buffer_vc4ubd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vtc4d : public detail::primitive_buffer3<detail::vertex_tc4d>::inner
{
public:
    static_primitive_buffer_vtc4d() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vtc4ubd : public detail::primitive_buffer3<detail::vertex_tc4ubd>::inner
{
public:
    static_primitive_buffer_vtc4ubd() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vntc4d : public detail::primitive_buffer4<detail::vertex_ntc4d>::inner
{
public:
    static_primitive_buffer_vntc4d() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vf : public detail::primitive_buffer1<detail::vertex_f>::inner
{
public:
    static_primitive_buffer_vf() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vnf : public detail::primitive_buffer2<detail::vertex_nf>::inner
{
public:
    static_primitive_buffer_vnf() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vc4ubf : public detail::primitive_buffer2<detail::vertex_c4ubf>::inner
{
public:
    static_primitive_buffer_vc4ubf() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vnc4ubf : public detail::primitive_buffer3<detail::vertex_nc4ubf>::inner
{
public:
    static_primitive_buffer_vnc4ubf() noexcept : inner(detail::uncounted) {}
};
class static_primitive_buffer_vntc4ubf : public detail::primitive_buffer4<detail::vertex_ntc4ubf>::inner
{
public:
    static_primitive_buffer_vntc4ubf() noexcept : inner(detail::uncounted) {}
};

// A static buffer drawn through a fresh page copy every frame, never through buffer objects.
class dynamic_primitive_buffer_vc4d : public detail::primitive_buffer2<detail::vertex_c4d>::inner
{
public:
    dynamic_primitive_buffer_vc4d() noexcept : inner(detail::uncounted) {}
    void draw(detail::draw_context &context) override;
};

template <uint32_t V, uint32_t I, uint32_t G>
class static_fixed_primitive_buffer_vf : public detail::fixed_primitive_buffer<detail::vertex_f, V, I, G>
{
};
template <uint32_t V, uint32_t I, uint32_t G>
class static_fixed_primitive_buffer_vnf : public detail::fixed_primitive_buffer<detail::vertex_nf, V, I, G>
{
};
template <uint32_t V, uint32_t I, uint32_t G>
class static_fixed_primitive_buffer_vc3f : public detail::fixed_primitive_buffer<detail::vertex_c3f, V, I, G>
{
};
template <uint32_t V, uint32_t I, uint32_t G>
class static_fixed_primitive_buffer_vtc4ubf : public detail::fixed_primitive_buffer<detail::vertex_tc4ubf, V, I, G>
{
};
template <uint32_t V, uint32_t I, uint32_t G>
class static_fixed_primitive_buffer_vnd : public detail::fixed_primitive_buffer<detail::vertex_nd, V, I, G>
{
};

class static_ext_primitive_buffer_vf : public detail::ext_primitive_buffer<detail::vertex_f>
{
};
class static_ext_primitive_buffer_vnf : public detail::ext_primitive_buffer<detail::vertex_nf>
{
};
class static_ext_primitive_buffer_vcf : public detail::ext_primitive_buffer<detail::vertex_cf>
{
};
class static_ext_primitive_buffer_vncf : public detail::ext_primitive_buffer<detail::vertex_ncf>
{
};
class static_ext_primitive_buffer_vntf : public detail::ext_primitive_buffer<detail::vertex_ntf>
{
};
class static_ext_primitive_buffer_vnctf : public detail::ext_primitive_buffer<detail::vertex_nctf>
{
};
} // namespace ORVA
