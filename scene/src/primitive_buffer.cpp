// Drawing of the retained buffers: vertex arrays, buffer objects, page copies and the group walk.
#include <orva/scene/draw_context.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/view_resources.h>

#include "apply_records.h"

#include <orva/frame.h>

#include "gl_api.h"
#include "group_walk.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace ORVA::detail
{
namespace
{
// The stream's mode word indexes this table, so code 0 gives points, 6 triangles and 9 polygons.
// The order is part of the stream format: moving an entry would change what existing streams draw.
constexpr GLenum kModes[10] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP, GL_LINES, GL_TRIANGLE_STRIP,
                               GL_TRIANGLE_FAN,   GL_TRIANGLES,    GL_QUAD_STRIP, GL_QUADS, GL_POLYGON};
// Indexed by texture_environment; entry 1, GL_MODULATE, is what clear() selects and also what
// draw_elements falls back to outside 0 to 3.
constexpr GLint kTextureEnvironments[4] = {GL_DECAL, GL_MODULATE, GL_REPLACE, GL_BLEND};
// The unit of the layout in page_vertex_copy; round_up_to_page rounds to multiples of it.
constexpr size_t kPage = 4096;
// Index stores are addressed with 32-bit byte counts.
constexpr uint64_t kIndexStoreLimit = 0xFFFFFFFFull;
// The longest upload, 2^31 - 1 bytes. upload_buffer_object turns down longer data before it
// creates an object or touches a binding.
constexpr size_t kLargestUpload = 2147483647;

size_t round_up_to_page(size_t n)
{
    // Gives 0 for 0, 4096 for 1 and for 4096, and 8192 for 4097, so an exact multiple gains no
    // extra page.
    return (n + kPage - 1) / kPage * kPage;
}

// Lengthens the store by `bytes` and returns the start of the new part. Take the pointer as good
// only until the next growth, since a resize can move the data; group_builder therefore keeps an
// offset.
uint32_t *grow_index_store(xaligned_buffer &indices, uint64_t bytes)
{
    const uint64_t old = indices.size();
    // The sum is made in 64 bits, so a total beyond the 32-bit limit is seen here instead of
    // wrapping to a small size.
    if (old + bytes > kIndexStoreLimit)
        no_memory();
    indices.resize(static_cast<size_t>(old + bytes));
    return reinterpret_cast<uint32_t *>(indices.data() + old);
}

// Unbinds the buffer objects a draw bound, also when the draw is left by an exception.
struct bound_buffers
{
    bool vertices = false;
    bool indices = false;
    ~bound_buffers() { unbind_buffer_objects(vertices, indices); }
};
// A field of the records: with a buffer object bound, `records` is null and the field's pointer is
// its offset into the buffer, which pointer arithmetic on null may not compute.
const char *field_at(const char *records, int offset)
{
    // The sum is made on integers: a null `records` with offset 12 gives the pointer value 12,
    // which GL reads as byte 12 of the bound buffer.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(records) + static_cast<std::uintptr_t>(offset);
    return reinterpret_cast<const char *>(at);
}

// Enables and points the arrays of the layout at the records.
void enable_layout_arrays(const vertex_layout &l, const char *records)
{
    gl_api &api = gl();
    const GLenum type = l.doubles ? GL_DOUBLE : GL_FLOAT;
    const GLsizei stride = static_cast<GLsizei>(l.record_size);
    api.glEnableClientState(GL_VERTEX_ARRAY);
    // The position is the first field of a record, so its pointer is `records` itself; null then
    // means offset 0 of the bound buffer object. The gl*Pointer calls note the array buffer bound
    // at that moment, so the binding must be in place before this function runs.
    api.glVertexPointer(3, type, stride, records);
    // A negative offset in the layout means that the records lack the field, and its array is left
    // disabled.
    if (l.normal >= 0)
    {
        api.glEnableClientState(GL_NORMAL_ARRAY);
        api.glNormalPointer(type, stride, field_at(records, l.normal));
    }
    if (l.texcoord >= 0)
    {
        api.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        api.glTexCoordPointer(2, type, stride, field_at(records, l.texcoord));
    }
    if (l.color >= 0)
    {
        api.glEnableClientState(GL_COLOR_ARRAY);
        // Colours don't follow `doubles`: they are bytes or floats whatever the type of the other
        // fields.
        api.glColorPointer(l.color_components, l.color_bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, stride,
                           field_at(records, l.color));
    }
}

// Must be given the same layout as enable_layout_arrays, since the same offset tests decide which
// arrays were switched on.
void disable_layout_arrays(const vertex_layout &l, draw_context &context)
{
    gl_api &api = gl();
    api.glDisableClientState(GL_VERTEX_ARRAY);
    if (l.normal >= 0)
        api.glDisableClientState(GL_NORMAL_ARRAY);
    if (l.texcoord >= 0)
        api.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (l.color >= 0)
    {
        api.glDisableClientState(GL_COLOR_ARRAY);
        // Drawing with a colour array leaves GL's current colour undefined, so the colour cached
        // in the context can no longer be relied on to skip a glColor call.
        invalidate_color(context);
    }
}
} // namespace

primitive_impl::~primitive_impl() = default;

// Maps a stream's mode word to the GL mode. Codes from 10 up give 0xFFFFFFFF, which both draw
// loops test for in order to pass over the group without a GL call.
uint32_t gl_mode_of(uint32_t code) noexcept
{
    return code < std::size(kModes) ? kModes[code] : 0xFFFFFFFFu;
}

buffer_object::~buffer_object()
{
    // The name is 0 when no object was made or an upload failed. Otherwise the delete goes to GL,
    // so the last reference has to be dropped while a suitable context is current.
    if (name != 0)
        gl().glDeleteBuffersARB(1, &name);
}

// Touches a target only when its flag is set. With both flags false no buffer function is called,
// which matters where the extension is absent and the pointers are null.
void unbind_buffer_objects(bool vertices_bound, bool indices_bound)
{
    if (vertices_bound)
        gl().glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (indices_bound)
        gl().glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

// Requires all four entry points in both tables, the one gl() returns and the one real_gl()
// returns; one null pointer in either makes draws use client memory.
bool buffer_objects_available() noexcept
{
    const gl_api &api = gl();
    const gl_api &loaded = real_gl();
    return api.glGenBuffersARB != nullptr && api.glBindBufferARB != nullptr && api.glBufferDataARB != nullptr &&
           api.glDeleteBuffersARB != nullptr && loaded.glGenBuffersARB != nullptr &&
           loaded.glBindBufferARB != nullptr && loaded.glBufferDataARB != nullptr &&
           loaded.glDeleteBuffersARB != nullptr;
}

// Leaves `target` bound to the holder's object and returns true, or returns false so that the
// caller draws from client memory. After true the caller has to unbind, as bound_buffers does in
// draw().
bool upload_buffer_object(intrusive_ptr<buffer_object> &holder, uint32_t target, const void *bytes, size_t length)
{
    gl_api &api = gl();
    // An object that already has a name is just bound, and `bytes` and `length` are ignored. Data
    // changed after the first upload reaches GL only once the holder has been dropped, as clear()
    // does.
    if (holder && holder->name != 0)
    {
        api.glBindBufferARB(target, holder->name);
        return true;
    }
    if (length > kLargestUpload)
        return false;
    if (!holder)
        holder = new buffer_object;
    api.glGenBuffersARB(1, &holder->name);
    if (holder->name == 0)
        return false;
    // Errors left over from earlier calls are drained first, so that the check after
    // glBufferDataARB reports on this upload alone.
    while (api.glGetError() != GL_NO_ERROR)
    {
    }
    api.glBindBufferARB(target, holder->name);
    api.glBufferDataARB(target, static_cast<GLsizeiptrARB>(length), bytes, GL_STATIC_DRAW_ARB);
    if (api.glGetError() == GL_NO_ERROR)
        return true;
    // Unbinding and zeroing the name keep the failed object from being used: the next call doesn't
    // take the early return, and the destructor has nothing left to delete.
    api.glBindBufferARB(target, 0);
    api.glDeleteBuffersARB(1, &holder->name);
    holder->name = 0;
    return false;
}

// Appends a 16-byte header: mode, index count and a 64-bit tag. A group begun at byte 40 has its
// count at byte 44 and its indices from byte 56. The builder keeps the count's offset, not its
// address, because the store may move while it grows.
group_builder begin_group(xaligned_buffer &indices, uint32_t mode, uint64_t tag)
{
    const size_t at = indices.size();
    uint32_t *header = grow_index_store(indices, 16);
    header[0] = mode;
    header[1] = 0;
    // The tag is copied bytewise because the header is addressed as 32-bit words and need not be
    // aligned for a 64-bit write.
    std::memcpy(header + 2, &tag, sizeof tag);
    return group_builder{&indices, at + 4};
}

// New indices go to the end of the store while the count grows in this builder's header. Only the
// builder of the newest group may append; otherwise the words would land behind a later group and
// the counts would no longer match the stream.
void append_sequential_indices(group_builder &builder, uint32_t first, uint32_t count)
{
    uint32_t *words = grow_index_store(*builder.indices, uint64_t{count} * 4);
    for (uint32_t i = 0; i < count; ++i)
        words[i] = first + i;
    // The header is looked up again after the growth, since an address taken before it could be
    // stale.
    reinterpret_cast<uint32_t *>(builder.indices->data() + builder.count_offset)[0] += count;
}

void append_indices(group_builder &builder, const uint32_t *indices, uint32_t count)
{
    // The count is widened before the multiplication: 2^30 indices make 2^32 bytes, which would be
    // 0 in 32 bits and slip past the limit.
    uint32_t *words = grow_index_store(*builder.indices, uint64_t{count} * 4);
    std::memcpy(words, indices, size_t{count} * 4);
    reinterpret_cast<uint32_t *>(builder.indices->data() + builder.count_offset)[0] += count;
}

page_vertex_copy::page_vertex_copy(const void *index_bytes, size_t index_length, const void *vertex_bytes,
                                   size_t vertex_length)
{
    const size_t index_span = round_up_to_page(index_length);
    // One page in front, the indices, the vertices and one page behind, with both blocks starting
    // on a page. For 100 index bytes and 5000 vertex bytes that is 4096 + 4096 + 8192 + 4096 =
    // 20480, with the indices at 4096 and the vertices at 8192. An anonymous mapping starts
    // zeroed, so the padding reads as zeros.
    const size_t length = kPage + index_span + round_up_to_page(vertex_length) + kPage;
    void *mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Failure isn't thrown: `block` stays unset and draw_paged tests it before it uses the copy.
    if (mapped == MAP_FAILED)
        return;
    block = mapped;
    block_length = length;
    char *base = static_cast<char *>(mapped);
    indices = reinterpret_cast<uint32_t *>(base + kPage);
    vertices = base + kPage + index_span;
    // The sources may be null when their length is 0, and memcpy must not be given null even for
    // zero bytes.
    if (index_length != 0)
        std::memcpy(indices, index_bytes, index_length);
    if (vertex_length != 0)
        std::memcpy(vertices, vertex_bytes, vertex_length);
}

// Clears the fields after unmapping, so a second call finds a null block and does nothing.
void page_vertex_copy::release() noexcept
{
    if (block != nullptr)
        munmap(block, block_length);
    block = nullptr;
    block_length = 0;
    indices = nullptr;
    vertices = nullptr;
}

base_primitive_buffer_impl::base_primitive_buffer_impl(const vertex_layout &layout, bool uncounted) noexcept
    : primitive_buffer_impl(uncounted), m_layout(layout)
{
}

base_primitive_buffer_impl::~base_primitive_buffer_impl() = default;

// Resets what is attached to the buffer and leaves the vertex and index stores alone. Dropping
// both buffer objects makes a later draw upload afresh, and zeroing the flags forgets failed
// uploads as well as kUseBufferObjects, which has to be set again if wanted.
void base_primitive_buffer_impl::clear()
{
    origin = point_3<double>{0, 0, 0};
    texture = nullptr;
    material = nullptr;
    state = nullptr;
    texture_environment = 1;
    hook = nullptr;
    callback_value = 0;
    // The largest value means no limit, as draw() takes the smaller of this and the real word
    // count.
    word_limit = 0xFFFFFFFFu;
    vertex_object = nullptr;
    index_object = nullptr;
    flags = 0;
}

// Returns the first of `count` new records for the caller to fill. Fill them before adding more,
// since the next resize can move the store.
char *base_primitive_buffer_impl::add_vertex_bytes(uint32_t count)
{
    const size_t old = vertex_store.size();
    vertex_store.resize(old + static_cast<size_t>(count) * m_layout.record_size);
    return vertex_store.data() + old;
}

void base_primitive_buffer_impl::enable_arrays(const char *records) const
{
    enable_layout_arrays(m_layout, records);
}

void base_primitive_buffer_impl::disable_arrays(draw_context &context) const
{
    disable_layout_arrays(m_layout, context);
}

// Draws the groups of `stream` with the arrays already enabled. `element_base` is null when
// indices are read from client memory, or the start of the index store when its buffer object is
// bound.
void base_primitive_buffer_impl::draw_elements(draw_context &c, const uint32_t *stream, uint32_t word_count,
                                               uint32_t, const char *element_base, uint32_t stream_words)
{
    gl_api &api = gl();
    const material_state local_material{uncounted};
    const render_state local_state{uncounted};
    material_state work_material{uncounted};
    render_state work_state{uncounted};

    // Both branches set the texture switch, so the result doesn't depend on what the previous draw
    // left enabled.
    if (texture)
    {
        api.glEnable(GL_TEXTURE_2D);
        api.glBindTexture(GL_TEXTURE_2D, texture->name);
        const int32_t env = texture_environment;
        api.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                      env >= 0 && env < 4 ? kTextureEnvironments[env] : GL_MODULATE);
    }
    else
    {
        api.glDisable(GL_TEXTURE_2D);
    }
    api.glPushMatrix();
    // The difference is taken in doubles before GL sees it, so a buffer close to the context's
    // origin gets a small offset even when both lie far from zero.
    api.glTranslated(origin.x - c.origin.x, origin.y - c.origin.y, origin.z - c.origin.z);

    // Without a hook one material and one state serve every group and are applied once. With a
    // hook they are chosen again for each group inside the walk.
    if (hook == nullptr)
    {
        apply_material(c, material.get(), local_material, work_material);
        apply_state(c, state.get(), local_state, work_state);
    }
    // Keeps the walk inside the stream even when the caller's word count is larger than what is
    // stored.
    const uint32_t limit = std::min(word_count, stream_words);
    walk_groups(stream, stream + limit, stream + stream_words, 4, [&](const stream_group &g) {
        if (hook != nullptr)
        {
            // The hook gets the group's tag and may fill in a material or state; a field it leaves
            // null falls back to the buffer's own. When it returns false the group isn't drawn,
            // but the walk gets the same result as after a drawn one.
            group_hook_record record{callback_value, g.tag, nullptr, nullptr, &c};
            if (!hook(record))
                return true;
            apply_material(c, record.material != nullptr ? record.material : material.get(), local_material,
                           work_material);
            apply_state(c, record.state != nullptr ? record.state : state.get(), local_state, work_state);
        }
        const uint32_t mode = gl_mode_of(g.mode);
        // Subtracting the base turns an address into a byte offset: the first group's indices lie
        // 16 bytes into the store, so GL gets 16. With a null base the address passes unchanged.
        if (mode != 0xFFFFFFFFu)
            api.glDrawElements(mode, static_cast<GLsizei>(g.count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void *>(reinterpret_cast<const char *>(g.indices) -
                                                              element_base));
        return true;
    });

    api.glPopMatrix();
    if (texture)
    {
        api.glDisable(GL_TEXTURE_2D);
        api.glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Each store comes either from its buffer object or from client memory, chosen separately, so
// vertices may be read from memory while the indices come from a buffer, and the reverse.
void base_primitive_buffer_impl::draw(draw_context &context)
{
    const char *records = vertex_store.cdata();
    const char *element_base = nullptr;
    // Declared ahead of the uploads so that its destructor runs after the arrays are disabled, and
    // also when drawing throws. A binding left behind would make later client pointers read as
    // offsets.
    bound_buffers bound;
    if (!context.offscreen && (flags & kUseBufferObjects) && buffer_objects_available())
    {
        if (!vertex_store.empty() && (flags & kVertexUploadFailed) == 0)
        {
            if (upload_buffer_object(vertex_object, GL_ARRAY_BUFFER_ARB, vertex_store.cdata(), vertex_store.size()))
            {
                // With the object bound the record pointer counts as an offset, and null is the
                // buffer's start.
                records = nullptr;
                bound.vertices = true;
            }
            else
            {
                // The failure is remembered, so later draws go straight to client memory instead
                // of trying the upload each time. clear() lifts the mark.
                flags |= kVertexUploadFailed;
            }
        }
        if ((flags & kIndexUploadFailed) == 0)
        {
            if (upload_buffer_object(index_object, GL_ELEMENT_ARRAY_BUFFER_ARB, index_store.cdata(),
                                     index_store.size()))
            {
                element_base = index_store.cdata();
                bound.indices = true;
            }
            else
            {
                flags |= kIndexUploadFailed;
            }
        }
    }
    // Must follow the vertex upload, because the array pointers take their meaning from the buffer
    // bound now.
    enable_arrays(records);
    const uint32_t words = word_count();
    draw_elements(context, reinterpret_cast<const uint32_t *>(index_store.cdata()), std::min(word_limit, words), 0,
                  element_base, words);
    disable_arrays(context);
}

// Draws from a temporary page-aligned copy of both blocks, without buffer objects. The null
// element base makes draw_elements pass real addresses. If the copy can't be mapped, nothing is
// drawn.
void base_primitive_buffer_impl::draw_paged(draw_context &context, const uint32_t *stream, uint32_t stream_words,
                                            const char *records, uint32_t count)
{
    page_vertex_copy copy(stream, size_t{stream_words} * 4, records, size_t{count} * m_layout.record_size);
    if (copy.block == nullptr)
        return;
    enable_arrays(copy.vertices);
    draw_elements(context, copy.indices, std::min(word_limit, stream_words), 0, nullptr, stream_words);
    disable_arrays(context);
}

// Works in the arrays it is given and never grows them. As groups and indices are checked against
// separate capacities, `words` needs room for four words per group plus all indices: 2 groups and
// 6 indices take 14 words.
base_fixed_primitive_buffer_impl::base_fixed_primitive_buffer_impl(const vertex_layout &layout, char *vertices,
                                                                   uint32_t *words, uint32_t vertex_capacity,
                                                                   uint32_t index_capacity,
                                                                   uint32_t group_capacity) noexcept
    : base_primitive_buffer_impl(layout, true), m_vertices(vertices), m_words(words),
      m_vertex_capacity(vertex_capacity), m_index_capacity(index_capacity), m_group_capacity(group_capacity)
{
}

// Starts the buffer over without touching the stored data. The all-ones count word means that no
// group is open, which reserve_indices rejects.
void base_fixed_primitive_buffer_impl::empty() noexcept
{
    vertex_count = 0;
    word_count = 0;
    m_index_total = 0;
    m_group_total = 0;
    m_count_word = 0xFFFFFFFFu;
}

char *base_fixed_primitive_buffer_impl::add_vertex_bytes(uint32_t count)
{
    // Compared by subtraction because vertex_count + count could wrap in 32 bits. With capacity
    // 100 and 90 in use, a request for 11 exceeds the 10 left and throws before anything changes.
    if (count > m_vertex_capacity - vertex_count)
        throw std::logic_error("fixed primitive buffer: more vertices than its capacity");
    char *first = m_vertices + static_cast<size_t>(vertex_count) * layout().record_size;
    vertex_count += count;
    return first;
}

void base_fixed_primitive_buffer_impl::begin_group(uint32_t mode, uint64_t tag)
{
    if (m_group_total >= m_group_capacity)
        throw std::logic_error("fixed primitive buffer: more groups than its capacity");
    uint32_t *header = m_words + word_count;
    header[0] = mode;
    header[1] = 0;
    std::memcpy(header + 2, &tag, sizeof tag);
    // Remembers where the open group's count lies. With word_count at 10 the header fills words 10
    // to 13, the count is word 11 and the indices start at 14.
    m_count_word = word_count + 1;
    word_count += 4;
    ++m_group_total;
}

// Only checks, and changes nothing; the append methods call it first, so a refused append leaves
// the counts and the stream as they were.
void base_fixed_primitive_buffer_impl::reserve_indices(uint32_t count)
{
    if (m_count_word == 0xFFFFFFFFu)
        throw std::logic_error("fixed primitive buffer: indices before the first group");
    if (count > m_index_capacity - m_index_total)
        throw std::logic_error("fixed primitive buffer: more indices than its capacity");
}

void base_fixed_primitive_buffer_impl::append_indices(const uint32_t *indices, uint32_t count)
{
    reserve_indices(count);
    std::memcpy(m_words + word_count, indices, size_t{count} * 4);
    word_count += count;
    m_index_total += count;
    // The header's count grows together with word_count, so the stream can be walked after any
    // append.
    m_words[m_count_word] += count;
}

void base_fixed_primitive_buffer_impl::append_sequential_indices(uint32_t first, uint32_t count)
{
    reserve_indices(count);
    for (uint32_t i = 0; i < count; ++i)
        m_words[word_count + i] = first + i;
    word_count += count;
    m_index_total += count;
    m_words[m_count_word] += count;
}

void base_fixed_primitive_buffer_impl::draw(draw_context &context)
{
    draw_paged(context, m_words, word_count, m_vertices, vertex_count);
}

// The entry owns the textures that texture_of stored in it, one for each resource set, and gives
// up both here.
ext_texture_entry::~ext_texture_entry()
{
    gl_texture::release(&textures[0]);
    gl_texture::release(&textures[1]);
}

base_ext_primitive_buffer_impl::base_ext_primitive_buffer_impl(const vertex_layout &layout) noexcept
    : primitive_buffer_impl(uncounted), m_layout(layout)
{
}

// Takes over pointers, not copies: the arrays must outlive the attachment, and the stream must not
// change, since its groups are checked here and not again in draw(). All fields are reset first,
// so a refused call leaves nothing from an earlier one attached.
bool base_ext_primitive_buffer_impl::attach(const void *vertices, uint32_t vertex_count, const uint32_t *stream,
                                            uint32_t word_count, ext_material_entry *materials,
                                            uint32_t material_count, ext_texture_entry *textures,
                                            uint32_t texture_count)
{
    m_vertices = nullptr;
    m_vertex_count = 0;
    m_stream = nullptr;
    m_word_count = 0;
    m_materials = nullptr;
    m_material_count = 0;
    m_textures = nullptr;
    m_texture_count = 0;
    if (vertices == nullptr || (stream == nullptr && word_count != 0) ||
        (materials == nullptr && material_count != 0) || (textures == nullptr && texture_count != 0))
        return false;
    // The data comes from model files: every group must lie within the stream and every index
    // below the vertex count, so that GL never reads past either.
    uint64_t at = 0;
    while (at < word_count)
    {
        // A header here is three words: mode, count and tag. Once three are known to remain, the
        // subtraction in the next test can't wrap.
        if (word_count - at < 3)
            return false;
        const uint64_t count = stream[at + 1];
        if (count > word_count - at - 3)
            return false;
        const uint32_t *indices = stream + at + 3;
        for (uint64_t i = 0; i < count; ++i)
            if (indices[i] >= vertex_count)
                return false;
        // Moves to the next header. For the words 6, 3, 0, 0, 1, 2 and three vertices, the count 3
        // fits the 3 words left, each index is below 3, and the walk ends at 6.
        at += 3 + count;
    }
    for (uint32_t t = 0; t < texture_count; ++t)
        if (textures[t].bytes == nullptr && textures[t].length != 0)
            return false;
    m_vertices = static_cast<const char *>(vertices);
    m_vertex_count = vertex_count;
    m_stream = stream;
    m_word_count = word_count;
    m_materials = materials;
    m_material_count = material_count;
    m_textures = textures;
    m_texture_count = texture_count;
    return true;
}

// Creates the texture on first use and keeps it in the entry for later draws. Returns null for an
// index outside the table or an image that can't be loaded; the slot then stays null, so the next
// draw tries again.
gl_texture *base_ext_primitive_buffer_impl::texture_of(const ext_material_entry &entry, unsigned set)
{
    if (entry.texture_index >= m_texture_count)
        return nullptr;
    ext_texture_entry &t = m_textures[entry.texture_index];
    if (t.textures[set] == nullptr)
    {
        image_buffer image;
        if (!image.load(t.bytes, t.length, load_gray8 | load_texture_size | load_rgb_order))
            return nullptr;
        // release() hands the new reference to the raw slot, which ~ext_texture_entry gives back.
        t.textures[set] = create_texture_from_bitmap(image, kSamplerLinearRepeat).release();
    }
    return t.textures[set];
}

void base_ext_primitive_buffer_impl::draw(draw_context &c)
{
    if (!attached())
        return;
    gl_api &api = gl();
    enable_layout_arrays(m_layout, m_vertices);

    const material_state local_material{uncounted};
    const render_state local_state{uncounted};
    material_state work_material{uncounted};
    render_state work_state{uncounted};
    apply_state(c, state.get(), local_state, work_state);
    api.glPushMatrix();
    // Any nonzero set uses slot 1, so a texture made under set 0 isn't bound while another set is
    // current.
    const unsigned set = c.resources != nullptr && c.resources->current_set != 0 ? 1u : 0u;
    walk_groups(m_stream, m_stream + m_word_count, m_stream + m_word_count, 3, [&](const stream_group &g) {
        // attach() doesn't check tags. One beyond the material table means no material and no
        // texture, and the group is still drawn.
        const ext_material_entry *entry = g.tag < m_material_count ? &m_materials[g.tag] : nullptr;
        intrusive_ptr<gl_texture> bound(entry != nullptr ? texture_of(*entry, set) : nullptr);
        if (bound)
        {
            api.glEnable(GL_TEXTURE_2D);
            api.glBindTexture(GL_TEXTURE_2D, bound->name);
            api.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        else
        {
            api.glDisable(GL_TEXTURE_2D);
        }
        apply_material(c, entry != nullptr ? entry->material.get() : nullptr, local_material, work_material);
        // A group without a state of its own draws with the buffer's.
        const render_state *group_state = entry != nullptr && entry->state ? entry->state.get() : state.get();
        apply_state(c, group_state, local_state, work_state);
        const uint32_t mode = gl_mode_of(g.mode);
        // No element buffer is bound by this method, so the indices go to GL as a plain address
        // into the attached stream.
        if (mode != 0xFFFFFFFFu)
            api.glDrawElements(mode, static_cast<GLsizei>(g.count), GL_UNSIGNED_INT, g.indices);
        if (bound)
            api.glBindTexture(GL_TEXTURE_2D, 0);
        return true;
    });
    api.glPopMatrix();
    api.glDisable(GL_TEXTURE_2D);
    disable_layout_arrays(m_layout, c);
}
} // namespace ORVA::detail

namespace ORVA
{
// Draws by way of the page copy, so its vertices and indices go to GL from client memory and not
// from buffer objects.
void dynamic_primitive_buffer_vc4d::draw(detail::draw_context &context)
{
    draw_paged(context, reinterpret_cast<const uint32_t *>(index_store.cdata()), word_count(), vertex_store.cdata(),
               vertex_count());
}
} // namespace ORVA
