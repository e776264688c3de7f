// 3-D models: a counted model implementation that reads the system's binary model format, places
// the model on the globe, draws it with vertex arrays over the loaded bytes and intersects it
// with a pick ray; and the handle that users hold. Every live implementation is linked into one
// process-wide list, so the view can release the models' textures of a GL context it gives up.
//
// The format (all integers unsigned 32-bit little-endian, reals IEEE single, offsets from the
// first byte): a header with the signature 0x5044, the image and part table offsets, the block
// count and the block offsets; an image table of (offset, size) pairs of encoded pictures; a part
// table of 84-byte entries (image index, colour, diffuse, specular, emission, shininess, flags,
// four state codes, alpha reference); blocks of a layout code, a vertex count, a group stream
// length and offset, then the interleaved vertices. A group is (mode, count, part) and its
// indices. load checks every offset, count and index before it uses the data.
//
// Model coordinates are metres; placed by set_place, +x points south, +y east and +z up at the
// place. Faces are wound clockwise seen from outside. All operations run on the view's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/xbuffer.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ORVA
{
namespace detail
{
class draw_context;
class intersection_context;
} // namespace detail

class glparts_impl : public reference_counter_impl<glparts_impl>
{
public:
    // Links the model into the process-wide list, at the front.
    glparts_impl() noexcept;
    glparts_impl(const glparts_impl &) = delete;
    glparts_impl &operator=(const glparts_impl &) = delete;
    // Unlinks the model; the part records and textures go with it.
    virtual ~glparts_impl();

    // Releases the textures the model made in the off-screen context (texture set 1).
    virtual void release_gl_objects();

    // The first model of the process-wide list (null when empty) and the one after this.
    static glparts_impl *first() noexcept;
    glparts_impl *next() const noexcept { return m_next; }

    // The data checks and the adoption; false (load_failed set, nothing else changed) for data
    // that is not a model or does not hold what its tables say.
    bool load(const xbuffer &data);
    void set_place(const latlonalt &place, const vector_3<double> &offset, const degree_2<double> &heading);
    void draw(detail::draw_context &context);
    void draw(detail::draw_context &context, const point_3<double> &position, const vector_3<double> &direction1,
              const vector_3<double> &direction2);
    void hittest(detail::intersection_context &context);

    // A part: live material (changed by the alpha rules at every draw), pristine material
    // (second), render state and image index, in the record the block buffers draw from.
    using part_state = detail::ext_material_entry;
    using texture_image = detail::ext_texture_entry;
    // One drawable block over the data.
    struct block
    {
        std::unique_ptr<detail::base_ext_primitive_buffer_impl> buffer;
    };

    xaligned_buffer data;
    std::unique_ptr<texture_image[]> images;
    uint32_t image_count = 0;
    std::vector<part_state> parts;
    // The flags word of each part entry.
    std::vector<uint32_t> part_flags;
    std::vector<block> blocks;
    uint32_t id = 0;
    point_3<double> position{0, 0, 0};
    vector_3<double> rotation_axis{0, 0, 1};
    double rotation_angle = 0; // degrees
    latlonalt place{0, 0, 0};
    vector_3<double> offset{0, 0, 0};
    degree_2<double> heading{0};
    double scale[3] = {1, 1, 1};
    point_3<double> model_bounds[8] = {};
    point_3<double> placed_bounds[8] = {};
    bool loaded = false;
    bool load_failed = false;
    float alpha = 1.0f;
    vector_3<double> define_vector1{1, 0, 0};
    vector_3<double> define_vector2{0, 0, 1};

private:
    struct rotation_step
    {
        double degrees;
        vector_3<double> axis;
    };
    // Draws at the position, turned by the steps in order and scaled.
    void draw_placed(detail::draw_context &context, const rotation_step *turns, int count);
    // Applies the alpha rules to the parts and draws the blocks at the current matrix.
    void draw_blocks(detail::draw_context &context);

    glparts_impl *m_prev = nullptr;
    glparts_impl *m_next = nullptr;
    // The render state handed to every block buffer.
    intrusive_ptr<detail::render_state> m_block_state;
};

// The handle: the default constructor makes a new, empty model; copies share it. Every operation
// of an empty handle answers false (alpha 0); none asks a view to redraw.
class glparts
{
public:
    glparts();
    glparts(const glparts &) = default;
    glparts &operator=(const glparts &) = default;
    virtual ~glparts();

    glparts_impl *impl() const noexcept { return m_impl.get(); }

    bool load(const xbuffer &data);
    bool is_loaded() const;
    bool is_load_failed() const;
    bool set_load_failed(bool failed);
    bool set_id(unsigned int id);
    bool set_position(const point_3<double> &position);
    bool set_rotate_axis(const vector_3<double> &axis);
    bool set_rotate_angle(const degree_2<double> &angle);
    bool set_scale(double x, double y, double z);
    // Places the model at the position, turned by the heading (degrees, clockwise from north seen
    // from above); ignored while the model is not loaded.
    bool set_place(const latlonalt &place, const vector_3<double> &offset, const degree_2<double> &heading);
    bool get_place(latlonalt &place, vector_3<double> &offset, degree_2<double> &heading) const;
    bool set_define_vectors(const vector_3<double> &vector1, const vector_3<double> &vector2);
    float alpha() const;
    bool set_alpha(float alpha);
    // Both draw forms need the context to carry the pane's camera; true also when nothing is
    // drawn. The second places the model at the position, its define vectors turned onto the two
    // directions; the stored axis and angle stay.
    bool draw(detail::draw_context &context) const;
    bool draw(detail::draw_context &context, const point_3<double> &position, const vector_3<double> &direction1,
              const vector_3<double> &direction2) const;
    bool hittest(detail::intersection_context &context) const;
    // Eight corners (192 bytes exactly, else false): placed, and in model coordinates.
    bool get_bounds(point_3<double> *out, size_t size) const;
    bool get_original_bounds(point_3<double> *out, size_t size) const;

private:
    intrusive_ptr<glparts_impl> m_impl;
};
} // namespace ORVA
