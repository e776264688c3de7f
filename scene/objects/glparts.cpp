// The model format: loading with its checks, placement, drawing and picking, and the process-wide
// list of models.
#include <orva/scene/glparts.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/view_geometry.h>

#include "camera_math.h"
#include "objects/frustum_cull.h"
#include "src/gl_api.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace ORVA
{
namespace
{
// Guards the list head and the links between models while they are joined and removed.
std::mutex g_parts_lock;
glparts_impl *g_first_part = nullptr;

constexpr double kDegree = 0.017453292519943295;
constexpr double kRadianDegrees = 57.29577951308232;
// The header holds a 16-bit tag at 0, the image table's offset at 8, the part table's at 12 and
// the block count at 16. One 4-byte offset per block follows from byte 20.
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kPartEntrySize = 84;
// A block header is four 32-bit words: layout code, vertex count, word count and the offset of the
// group stream. The vertices follow it directly.
constexpr uint32_t kBlockHeaderSize = 16;
// Bytes per vertex record, indexed by layout code. The order must match block_buffer(), and the
// limit in model_view::read() must match the length.
constexpr uint32_t kStrides[6] = {12, 28, 24, 40, 32, 48};
constexpr uint32_t kFlagAlphaTest = 0x1;
constexpr uint32_t kFlagBlend = 0x2;
constexpr uint32_t kFlagDepthTest = 0x8;
constexpr uint32_t kFlagColorMaterial = 0x1000;

// A 3 x 3 rotation, row by row, acting on column vectors.
struct mat3
{
    double m[3][3];

    vector_3<double> operator*(const vector_3<double> &v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // In a product the right-hand matrix acts on a vector first. The result starts at zero because
    // the loop accumulates into it.
    mat3 operator*(const mat3 &o) const
    {
        mat3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
};

// A positive angle turns x towards y.
mat3 rotation_z(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// A positive angle turns z towards x.
mat3 rotation_y(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

using detail::cross;
using detail::dot;
using detail::length;
point_3<double> add(const vector_3<double> &v, const point_3<double> &p)
{
    return {v.x + p.x, v.y + p.y, v.z + p.z};
}
vector_3<double> as_vector(const point_3<double> &p)
{
    return {p.x, p.y, p.z};
}

// The rotation (matrix4 form) applied to a direction.
vector_3<double> rotate(const detail::matrix4 &r, const vector_3<double> &v)
{
    return {r.m[0] * v.x + r.m[1] * v.y + r.m[2] * v.z, r.m[4] * v.x + r.m[5] * v.y + r.m[6] * v.z,
            r.m[8] * v.x + r.m[9] * v.y + r.m[10] * v.z};
}

template <class T> T read_le(const char *bytes, uint64_t offset)
{
    T v;
    // Copying avoids a misaligned read, since table offsets may be odd. The bytes are taken as
    // they lie, which suits a little-endian machine, and the caller must have checked the range.
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// One block of the data as the checks found it.
struct block_view
{
    uint32_t layout;
    uint32_t vertex_count;
    uint32_t word_count;
    uint64_t vertices;
    uint64_t stream;
};

// The data's tables, every offset, count and index checked against the size (in 64-bit
// arithmetic, so no sum wraps). Blocks with another layout code or no vertices are left out.
struct model_view
{
    // Table positions are byte offsets from the start of the data, held in 64 bits for the sums
    // below.
    uint64_t image_table = 0;
    uint32_t image_count = 0;
    uint64_t part_table = 0;
    uint32_t part_count = 0;
    std::vector<block_view> blocks;

    // Walks the header, image table, part table and blocks in turn, and checks each range before
    // reading from it. A false result may leave the view half filled, so load() then drops it.
    bool read(const char *d, uint64_t size)
    {
        // The size is tested first, so the tag and the header fields are within the data when they
        // are read.
        if (size < kHeaderSize || read_le<uint16_t>(d, 0) != 0x5044)
            return false;
        image_table = read_le<uint32_t>(d, 8);
        part_table = read_le<uint32_t>(d, 12);
        // The count is widened before it is multiplied: the largest one gives 20 + 4 x 4294967295
        // = 17179869200, which would wrap in 32 bits and pass the test.
        const uint64_t block_count = read_le<uint32_t>(d, 16);
        if (kHeaderSize + 4 * block_count > size)
            return false;
        if (image_table + 4 > size)
            return false;
        image_count = read_le<uint32_t>(d, image_table);
        // The image table is a count followed by 8-byte entries, each an offset and a length.
        if (image_table + 4 + 8ull * image_count > size)
            return false;
        for (uint64_t i = 0; i < image_count; ++i)
        {
            const uint64_t offset = read_le<uint32_t>(d, image_table + 4 + 8 * i);
            const uint64_t length = read_le<uint32_t>(d, image_table + 8 + 8 * i);
            if (offset + length > size)
                return false;
        }
        if (part_table + 4 > size)
            return false;
        part_count = read_le<uint32_t>(d, part_table);
        if (part_table + 4 + uint64_t{kPartEntrySize} * part_count > size)
            return false;
        for (uint64_t b = 0; b < block_count; ++b)
        {
            const uint64_t at = read_le<uint32_t>(d, kHeaderSize + 4 * b);
            // Vertices and group words are read in place as floats and 32-bit words.
            if (at % 4 != 0 || at + kBlockHeaderSize > size)
                return false;
            block_view v{read_le<uint32_t>(d, at), read_le<uint32_t>(d, at + 4), read_le<uint32_t>(d, at + 8),
                         at + kBlockHeaderSize, read_le<uint32_t>(d, at + 12)};
            if (v.layout > 5 || v.vertex_count == 0)
                continue;
            // The layout code is known to be 0 to 5 here, so the stride lookup stays inside its
            // table.
            if (v.vertices + uint64_t{kStrides[v.layout]} * v.vertex_count > size)
                return false;
            if (v.stream % 4 != 0 || v.stream + 4ull * v.word_count > size)
                return false;
            if (!groups_fit(d + v.stream, v.word_count, v.vertex_count))
                return false;
            blocks.push_back(v);
        }
        return true;
    }

    // Every group's header and indices inside the stream, every index below the vertex count and
    // every mode a known one.
    static bool groups_fit(const char *stream, uint64_t words, uint32_t vertex_count)
    {
        uint64_t at = 0;
        while (at < words)
        {
            // A group is mode, index count and one more word, then the indices. As at is below
            // words, the subtraction cannot wrap.
            if (words - at < 3)
                return false;
            const uint32_t mode = read_le<uint32_t>(stream, 4 * at);
            const uint64_t n = read_le<uint32_t>(stream, 4 * at + 4);
            // Comparing with the room left avoids a sum. In a stream of 6 words, a first group
            // with 3 indices fits exactly, while one with 4 exceeds 6 - 0 - 3 and is refused.
            if (mode > detail::mode_polygon || n > words - at - 3)
                return false;
            for (uint64_t i = 0; i < n; ++i)
                if (read_le<uint32_t>(stream, 4 * (at + 3 + i)) >= vertex_count)
                    return false;
            at += 3 + n;
        }
        return true;
    }
};

std::unique_ptr<detail::base_ext_primitive_buffer_impl> block_buffer(uint32_t layout)
{
    switch (layout)
    {
    case 0:
        return std::make_unique<static_ext_primitive_buffer_vf>();
    case 1:
        return std::make_unique<static_ext_primitive_buffer_vcf>();
    case 2:
        return std::make_unique<static_ext_primitive_buffer_vnf>();
    case 3:
        return std::make_unique<static_ext_primitive_buffer_vncf>();
    case 4:
        return std::make_unique<static_ext_primitive_buffer_vntf>();
    // Code 5 arrives here; higher codes were already left out by model_view::read().
    default:
        return std::make_unique<static_ext_primitive_buffer_vnctf>();
    }
}

void read4(float (&out)[4], const char *bytes)
{
    std::memcpy(out, bytes, sizeof out);
}

// The part's materials and render state from its 84-byte entry.
void read_part(glparts_impl::part_state &part, uint32_t &flags, const char *e)
{
    using namespace detail;
    // The entry holds the texture index at 0, four-float colours at 4, 20, 36 and 52, the
    // shininess at 68, the flags at 72, four single-byte state values at 76 to 79 and the alpha
    // reference at 80. The first colour serves as both plain and ambient colour.
    intrusive_ptr<material_state> m(new material_state);
    read4(m->color, e + 4);
    read4(m->ambient_front, e + 4);
    read4(m->diffuse_front, e + 20);
    read4(m->specular_front, e + 36);
    read4(m->emission_front, e + 52);
    std::memcpy(&m->shininess_front, e + 68, 4);
    m->mask = kMaterialColor | kMaterialAmbientFront | kMaterialDiffuseFront | kMaterialSpecularFront |
              kMaterialEmissionFront | kMaterialShininessFront;
    part.material = m;
    // This untouched copy is what draw_blocks() starts from whenever it rewrites the live
    // material.
    part.second = new material_state(*m);

    intrusive_ptr<render_state> s(new render_state);
    s->mask = kStateShadeModel | kStateFrontFace | kStateCullFace | kStatePolygonOffset;
    s->shade_model = 1; // GL_SMOOTH
    s->front_face = 1;  // GL_CW
    s->cull_face = 1;   // GL_BACK
    s->polygon_offset_factor = 1.0f;
    s->polygon_offset_units = 1.0f;
    s->enable_bits = kCapLighting | kCapCullFace | kCapPolygonOffsetFill;
    std::memcpy(&flags, e + 72, 4);
    // Each optional state sets its capability bit, its mask bit and its values together, so the
    // values are marked as present exactly when the capability is on.
    if ((flags & kFlagAlphaTest) != 0)
    {
        s->enable_bits |= kCapAlphaTest;
        s->mask |= kStateAlphaFunc;
        s->alpha_func = static_cast<uint8_t>(e[78]);
        std::memcpy(&s->alpha_ref, e + 80, 4);
    }
    if ((flags & kFlagBlend) != 0)
    {
        s->enable_bits |= kCapBlend;
        s->mask |= kStateBlendFunc;
        s->blend_src = static_cast<uint8_t>(e[76]);
        s->blend_dst = static_cast<uint8_t>(e[77]);
    }
    if ((flags & kFlagDepthTest) != 0)
    {
        s->enable_bits |= kCapDepthTest;
        s->mask |= kStateDepthFunc;
        s->depth_func = static_cast<uint8_t>(e[79]);
    }
    if ((flags & kFlagColorMaterial) != 0)
        s->enable_bits |= kCapColorMaterial;
    part.state = s;
    part.texture_index = read_le<uint32_t>(e, 0);
}

// The corners of the box from lo to hi in the order of the bounds.
void box_corners(const double (&lo)[3], const double (&hi)[3], point_3<double> (&out)[8])
{
    const double x[2] = {lo[0], hi[0]}, y[2] = {lo[1], hi[1]}, z[2] = {lo[2], hi[2]};
    // The x and y choices run round the rectangle, once for the lower z and once for the upper.
    // Corner 5 is {0, 1} with z[5 / 4], so low x, high y, high z.
    static constexpr int kCorner[8][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 8; ++k)
        out[k] = {x[kCorner[k][0]], y[kCorner[k][1]], z[k / 4]};
}

// The rotation's axis and angle (degrees). A half turn has no axis in the skew part of R; it
// comes from the largest column of R + I.
void axis_angle(const mat3 &r, vector_3<double> &axis, double &angle)
{
    // The skew part of a rotation has length 2 sin(angle) and points along the axis, and the trace
    // is 1 + 2 cos(angle). A quarter turn about z gives v = (0, 0, 2) and trace 1, so atan2(1, 0)
    // = 90 degrees.
    const vector_3<double> v{r.m[2][1] - r.m[1][2], r.m[0][2] - r.m[2][0], r.m[1][0] - r.m[0][1]};
    const double lv = length(v);
    const double theta = std::atan2(lv / 2, (r.m[0][0] + r.m[1][1] + r.m[2][2] - 1) / 2);
    angle = theta * kRadianDegrees;
    // The sine vanishes at angle 0 as well as at a half turn; the second condition tells them
    // apart.
    if (lv < 1e-12 && theta > latlon_pi_2)
    {
        int best = 0;
        double best_length = -1;
        vector_3<double> columns[3];
        for (int c = 0; c < 3; ++c)
        {
            columns[c] = {r.m[0][c] + (c == 0), r.m[1][c] + (c == 1), r.m[2][c] + (c == 2)};
            if (length(columns[c]) > best_length)
            {
                best_length = length(columns[c]);
                best = c;
            }
        }
        axis = columns[best].normalized();
        return;
    }
    double k = theta / std::sin(theta) / 2;
    // At angle 0 the quotient is 0 / 0, which is not a number, and 1 takes its place.
    if (!std::isfinite(k))
        k = 1;
    axis = vector_3<double>{k * v.x, k * v.y, k * v.z}.normalized();
}
} // namespace

glparts_impl::glparts_impl() noexcept
{
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    // A new model becomes the head of the list, so first() returns the most recently made one.
    m_next = g_first_part;
    if (m_next != nullptr)
        m_next->m_prev = this;
    g_first_part = this;
}

glparts_impl::~glparts_impl()
{
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    // A model without a predecessor is the head, so the head moves on to its successor.
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    else
        g_first_part = m_next;
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
}

void glparts_impl::release_gl_objects()
{
    // Only the texture objects go; the image bytes and the block data stay with the model.
    for (uint32_t i = 0; i < image_count; ++i)
        detail::gl_texture::release(&images[i].textures[1]);
}

glparts_impl *glparts_impl::first() noexcept
{
    // The lock is dropped on return: it covers the read of the head, not a walk along the list.
    const std::lock_guard<std::mutex> guard(g_parts_lock);
    return g_first_part;
}

// Everything is checked and built in local tables and adopted at the end, so a failed load leaves
// the blocks, parts and images of an earlier one in place.
bool glparts_impl::load(const xbuffer &bytes)
{
    model_view view;
    if (!view.read(bytes.cdata(), bytes.size()))
    {
        load_failed = true;
        return false;
    }
    // Image, vertex and stream pointers taken below lead into this buffer. They rely on the later
    // assignment to data keeping the bytes at the same address.
    xaligned_buffer adopted;
    adopted = bytes;
    const char *d = adopted.cdata();

    // Bounds over the positions of the drawable blocks; none leaves a zero box.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    for (const block_view &b : view.blocks)
        for (uint32_t i = 0; i < b.vertex_count; ++i)
        {
            float p[3];
            // The position comes first in the record of each layout, so one read at the stride
            // serves them all.
            std::memcpy(p, d + b.vertices + uint64_t{kStrides[b.layout]} * i, sizeof p);
            for (int k = 0; k < 3; ++k)
            {
                // The first vertex sets both limits. Without that the zero start values would
                // count as a point, and a model lying wholly at x = 5 to 8 would get a box from 0
                // to 8.
                if (first || p[k] < lo[k])
                    lo[k] = p[k];
                if (first || p[k] > hi[k])
                    hi[k] = p[k];
            }
            first = false;
        }

    std::unique_ptr<texture_image[]> new_images(new texture_image[view.image_count]);
    for (uint32_t i = 0; i < view.image_count; ++i)
    {
        // Images are referenced in place and not copied; the range was checked by
        // model_view::read().
        new_images[i].bytes =
            reinterpret_cast<const unsigned char *>(d + read_le<uint32_t>(d, view.image_table + 4 + 8ull * i));
        new_images[i].length = read_le<uint32_t>(d, view.image_table + 8 + 8ull * i);
    }
    std::vector<part_state> new_parts(view.part_count);
    std::vector<uint32_t> new_flags(view.part_count);
    for (uint32_t i = 0; i < view.part_count; ++i)
        read_part(new_parts[i], new_flags[i], d + view.part_table + 4 + uint64_t{kPartEntrySize} * i);

    // One state is shared by the blocks and kept over later loads. The parts carry their own.
    if (!m_block_state)
    {
        using namespace detail;
        m_block_state = new render_state;
        m_block_state->mask = kStateShadeModel | kStateFrontFace | kStateCullFace;
        m_block_state->shade_model = 1;
        m_block_state->front_face = 1;
        m_block_state->cull_face = 1;
        m_block_state->enable_bits = kCapLighting | kCapCullFace;
    }
    std::vector<block> new_blocks;
    for (const block_view &b : view.blocks)
    {
        block nb{block_buffer(b.layout)};
        nb.buffer->state = m_block_state;
        // The buffer is given raw addresses of the vertices, the group stream, the part table and
        // the image table, so these must live as long as the block does.
        if (!nb.buffer->attach(d + b.vertices, b.vertex_count, reinterpret_cast<const uint32_t *>(d + b.stream),
                               b.word_count, new_parts.data(), view.part_count, new_images.get(),
                               view.image_count))
        {
            load_failed = true;
            return false;
        }
        new_blocks.push_back(std::move(nb));
    }

    // Adopt: the old blocks go first, as they point into the old data and tables.
    blocks = std::move(new_blocks);
    // Moving a vector or a unique_ptr hands over the storage without relocating its elements, so
    // the addresses given to attach() stay good. Copying the tables here would break them.
    parts = std::move(new_parts);
    part_flags = std::move(new_flags);
    images = std::move(new_images);
    image_count = view.image_count;
    data = adopted;
    // This fills the unplaced box alone. The placed one follows from set_place() or from a draw
    // with directions.
    box_corners(lo, hi, model_bounds);
    loaded = true;
    return true;
}

void glparts_impl::set_place(const latlonalt &where, const vector_3<double> &shift, const degree_2<double> &turn)
{
    // Placement needs the model's box, so a call before a successful load is ignored and stores
    // nothing; place the model after loading.
    if (!loaded)
        return;
    place = where;
    offset = shift;
    heading = turn;
    vector_3<double> unit;
    bl2g(where, unit);
    // The point lies on the unit direction at earth radius plus altitude. The shift is then added
    // along the earth's axes and is not turned with the heading.
    const double r = where.altitude + earth_radius;
    position = {unit.x * r + shift.x, unit.y * r + shift.y, unit.z * r + shift.z};
    // Read from the right: the heading turns the model about its own z, the second rotation tips z
    // from the pole down to the latitude, and the third carries it round to the longitude. At
    // latitude and longitude 0 the model's z ends up along (1, 0, 0), which points outwards there.
    const mat3 rot = rotation_z(where.longitude) * rotation_y(latlon_pi_2 - where.latitude) *
                     rotation_z(turn.value * kDegree);
    for (int k = 0; k < 8; ++k)
        placed_bounds[k] = add(rot * as_vector(model_bounds[k]), position);
    // The angle comes out in degrees because draw() passes it to glRotated; hittest() converts it
    // back.
    axis_angle(rot, rotation_axis, rotation_angle);
}

// Prepares the live material and state of each part for the current alpha, then draws the blocks.
// This happens for all parts first, since a block refers to the shared part table and may use any
// of them.
void glparts_impl::draw_blocks(detail::draw_context &context)
{
    using namespace detail;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        material_state &live = *parts[i].material;
        const material_state &pristine = *parts[i].second;
        render_state &s = *parts[i].state;
        if (alpha < 1)
        {
            for (int k = 0; k < 4; ++k)
            {
                // The values are taken afresh from the untouched copy. With a diffuse alpha of 0.8
                // and a model alpha of 0.5 each draw gets 0.4; multiplying the live value again
                // would give 0.2 the next time.
                live.ambient_front[k] = pristine.ambient_front[k];
                live.diffuse_front[k] = pristine.diffuse_front[k];
                live.specular_front[k] = pristine.specular_front[k];
            }
            live.ambient_front[3] *= alpha;
            live.diffuse_front[3] *= alpha;
            live.specular_front[3] *= alpha;
            // The enable and disable bits are kept opposite, so blending is never asked to be on
            // and off at once.
            s.enable_bits |= kCapBlend;
            s.disable_bits &= ~kCapBlend;
            s.mask |= kStateBlendFunc | kStateDepthMask;
            s.blend_src = 4;
            s.blend_dst = 5;
            // Translucent surfaces do not write depth, so what is drawn later behind them is not
            // hidden.
            s.depth_mask = 0;
        }
        else
        {
            for (int k = 0; k < 4; ++k)
            {
                live.color[k] = pristine.ambient_front[k];
                // At full alpha the ambient colour is 80 percent of the diffuse one, and its alpha
                // component is left unscaled: a diffuse red of 0.5 gives an ambient red of 0.4.
                live.ambient_front[k] = k < 3 ? pristine.diffuse_front[k] * 0.8f : pristine.diffuse_front[k];
                live.diffuse_front[k] = pristine.diffuse_front[k];
                live.specular_front[k] = pristine.specular_front[k];
            }
            // The flag from the data decides about blending again, since an earlier translucent
            // draw may have switched it on for this part.
            if ((part_flags[i] & kFlagBlend) != 0)
            {
                s.enable_bits |= kCapBlend;
                s.disable_bits &= ~kCapBlend;
            }
            else
            {
                s.enable_bits &= ~kCapBlend;
                s.disable_bits |= kCapBlend;
            }
            s.mask |= kStateDepthMask;
            // Depth writing is requested explicitly, because an earlier translucent draw may have
            // turned it off in the same state record.
            s.depth_mask = 1;
        }
    }
    for (block &b : blocks)
        b.buffer->draw(context);
    // The parts' records changed under unchanged ids: the next primitive must apply its own.
    context.applied_material = 0;
    context.applied_state = 0;
}

void glparts_impl::draw(detail::draw_context &context)
{
    if (!loaded)
        return;
    // Without a camera there is no frustum to test, so the model is drawn unculled.
    if (context.camera != nullptr && detail::all_outside(context.camera->frustum, placed_bounds, 8))
        return;
    const rotation_step turn{rotation_angle, rotation_axis};
    draw_placed(context, &turn, 1);
}

void glparts_impl::draw_placed(detail::draw_context &context, const rotation_step *turns, int count)
{
    detail::gl_api &api = detail::gl();
    api.glPushMatrix();
    // The context's origin is subtracted in double, so GL receives a small offset and not an
    // earth-sized coordinate.
    api.glTranslated(position.x - context.origin.x, position.y - context.origin.y, position.z - context.origin.z);
    // GL multiplies each turn onto the right of the matrix, so the last one in the list acts on
    // the vertices first.
    for (int i = 0; i < count; ++i)
        api.glRotated(turns[i].degrees, turns[i].axis.x, turns[i].axis.y, turns[i].axis.z);
    const bool scaled = scale[0] != 1 || scale[1] != 1 || scale[2] != 1;
    if (scaled)
    {
        api.glScaled(scale[0], scale[1], scale[2]);
        // Scaling changes the length of the normals, which would falsify the lighting;
        // GL_NORMALIZE restores it and is switched on for scaled models alone.
        api.glEnable(GL_NORMALIZE);
    }
    draw_blocks(context);
    if (scaled)
        api.glDisable(GL_NORMALIZE);
    api.glPopMatrix();
}

void glparts_impl::draw(detail::draw_context &context, const point_3<double> &where,
                        const vector_3<double> &direction1, const vector_3<double> &direction2)
{
    if (!loaded)
        return;
    // The point is stored in the model, so a later draw without a position uses it as well.
    position = where;
    // The first turn brings define_vector1 onto direction1: the cross product is the axis, and
    // atan2 of its length and the dot product is the angle. From (1, 0, 0) to (0, 1, 0) that gives
    // the axis (0, 0, 1) and 90 degrees.
    const vector_3<double> a1 = cross(define_vector1, direction1);
    const double theta1 = std::atan2(length(a1), dot(define_vector1, direction1));
    detail::matrix4 r1;
    detail::matrix4::rotation(r1, a1, theta1);
    vector_3<double> e;
    // The second turn must start from where the first has left define_vector2. If the defining
    // vectors and the two directions are each at right angles, its axis lies along direction1,
    // which therefore stays in place.
    r1.transform_vector(e, define_vector2);
    const vector_3<double> a2 = cross(e, direction2);
    const double theta2 = std::atan2(length(a2), dot(direction2, e));
    detail::matrix4 r2;
    detail::matrix4::rotation(r2, a2, theta2);
    for (int k = 0; k < 8; ++k)
        placed_bounds[k] = add(rotate(r2, rotate(r1, as_vector(model_bounds[k]))), position);
    if (context.camera != nullptr && detail::all_outside(context.camera->frustum, placed_bounds, 8))
        return;
    // The second turn is listed first because GL applies the list from its end. This matches the
    // box above, which is turned by r1 and then by r2. The axes go in unscaled, as glRotated
    // normalises them.
    const rotation_step turns[2] = {{theta2 * kRadianDegrees, a2}, {theta1 * kRadianDegrees, a1}};
    draw_placed(context, turns, 2);
}

void glparts_impl::hittest(detail::intersection_context &context)
{
    if (!loaded)
        return;
    // The ray in model coordinates (the context's offset taken into the origin) while the model is
    // tested; put back on every way out. The scale does not enter.
    struct ray_scope
    {
        detail::intersection_context &c;
        // These copies are made when the scope object is created, before the context is changed,
        // and the destructor writes them back.
        const point_3<double> origin = c.ray_origin;
        const vector_3<double> direction = c.ray_direction;
        const point_3<double> offset = c.origin;
        ~ray_scope()
        {
            c.ray_origin = origin;
            c.ray_direction = direction;
            c.origin = offset;
        }
    } saved{context};

    detail::matrix4 inverse;
    // The opposite angle undoes the model's rotation, and it must be in radians here.
    detail::matrix4::rotation(inverse, rotation_axis, -rotation_angle * kDegree);
    const vector_3<double> relative{saved.origin.x - saved.offset.x - position.x,
                                    saved.origin.y - saved.offset.y - position.y,
                                    saved.origin.z - saved.offset.z - position.z};
    // World to model runs in the reverse order of drawing: the position is subtracted first and
    // the rotation undone afterwards. The direction is rotated only, as a shift does not affect
    // it.
    const vector_3<double> o = rotate(inverse, relative);
    context.ray_origin = {o.x, o.y, o.z};
    context.ray_direction = rotate(inverse, saved.direction).normalized();
    // The offset has already been taken out of the ray origin, so leaving it set would subtract it
    // twice.
    context.origin = {0, 0, 0};

    // The box first: only when the ray meets it nearer than the nearest hit so far are the blocks
    // tested; the box itself never counts as a hit.
    detail::bounding_box_pretest(context, model_bounds, [&] {
        for (block &b : blocks)
        {
            // The id travels as a pointer-sized value with any hit in this block, so the caller
            // can tell which model was struck.
            b.buffer->hit_value = reinterpret_cast<void *>(static_cast<uintptr_t>(id));
            b.buffer->intersect(context);
        }
    });
}

glparts::glparts() : m_impl(new glparts_impl, true)
{
}

glparts::~glparts() = default;

bool glparts::load(const xbuffer &data)
{
    return m_impl && m_impl->load(data);
}
bool glparts::is_loaded() const
{
    return m_impl && m_impl->loaded;
}
bool glparts::is_load_failed() const
{
    return m_impl && m_impl->load_failed;
}
bool glparts::set_load_failed(bool failed)
{
    if (!m_impl)
        return false;
    m_impl->load_failed = failed;
    return true;
}
bool glparts::set_id(unsigned int id)
{
    if (!m_impl)
        return false;
    m_impl->id = id;
    return true;
}
bool glparts::set_position(const point_3<double> &position)
{
    if (!m_impl)
        return false;
    // Only the drawing position changes. The placed box keeps its values, and a later set_place()
    // overwrites the position.
    m_impl->position = position;
    return true;
}
bool glparts::set_rotate_axis(const vector_3<double> &axis)
{
    if (!m_impl)
        return false;
    m_impl->rotation_axis = axis;
    return true;
}
bool glparts::set_rotate_angle(const degree_2<double> &angle)
{
    if (!m_impl)
        return false;
    m_impl->rotation_angle = angle.value;
    return true;
}
bool glparts::set_scale(double x, double y, double z)
{
    if (!m_impl)
        return false;
    // The scale takes effect when the model is drawn; a factor of 1 on all three axes skips the
    // scaling calls.
    m_impl->scale[0] = x;
    m_impl->scale[1] = y;
    m_impl->scale[2] = z;
    return true;
}
bool glparts::set_place(const latlonalt &place, const vector_3<double> &offset, const degree_2<double> &heading)
{
    if (!m_impl)
        return false;
    // The result reports that there is an implementation, not that the place was taken; before a
    // load it is ignored.
    m_impl->set_place(place, offset, heading);
    return true;
}
bool glparts::get_place(latlonalt &place, vector_3<double> &offset, degree_2<double> &heading) const
{
    if (!m_impl)
        return false;
    // These are the values last accepted by set_place(); set_position() does not alter them.
    place = m_impl->place;
    offset = m_impl->offset;
    heading = m_impl->heading;
    return true;
}
bool glparts::set_define_vectors(const vector_3<double> &vector1, const vector_3<double> &vector2)
{
    if (!m_impl)
        return false;
    // The pair describes the model's own axes. The draw with two directions turns the first onto
    // direction1 and then the second onto direction2.
    m_impl->define_vector1 = vector1;
    m_impl->define_vector2 = vector2;
    return true;
}
float glparts::alpha() const
{
    return m_impl ? m_impl->alpha : 0.0f;
}
bool glparts::set_alpha(float alpha)
{
    if (!m_impl)
        return false;
    // The parts are not touched here; draw_blocks() works the new value into their materials at
    // the next draw.
    m_impl->alpha = alpha;
    return true;
}
bool glparts::draw(detail::draw_context &context) const
{
    if (!m_impl)
        return false;
    // A model that is not loaded or lies outside the frustum draws nothing, and the call still
    // returns true.
    m_impl->draw(context);
    return true;
}
bool glparts::draw(detail::draw_context &context, const point_3<double> &position,
                   const vector_3<double> &direction1, const vector_3<double> &direction2) const
{
    if (!m_impl)
        return false;
    m_impl->draw(context, position, direction1, direction2);
    return true;
}
bool glparts::hittest(detail::intersection_context &context) const
{
    if (!m_impl)
        return false;
    m_impl->hittest(context);
    return true;
}
bool glparts::get_bounds(point_3<double> *out, size_t size) const
{
    // The size is the byte size of the eight corners together, not their number; any other value
    // is refused before copying.
    if (!m_impl || size != sizeof m_impl->placed_bounds)
        return false;
    std::memcpy(out, m_impl->placed_bounds, size);
    return true;
}
bool glparts::get_original_bounds(point_3<double> *out, size_t size) const
{
    if (!m_impl || size != sizeof m_impl->model_bounds)
        return false;
    // The corners are in model coordinates, without place, rotation or scale.
    std::memcpy(out, m_impl->model_bounds, size);
    return true;
}
} // namespace ORVA
