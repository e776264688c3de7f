// The positions-only drawing pass over float vertex buffers.
#include "objects/buffer_aids.h"

#include <orva/scene/draw_context.h>

#include "gl_api.h"

#include <algorithm>
#include <cassert>

namespace ORVA::detail
{
namespace
{
// Unbinds what the pass bound, also when a draw is left by an exception.
struct bound_objects
{
    // Each flag is set after the matching upload has succeeded, so the destructor unbinds exactly
    // what this pass bound.
    bool vertices = false;
    bool indices = false;
    ~bound_objects() { unbind_buffer_objects(vertices, indices); }
};
} // namespace

void draw_positions(base_primitive_buffer_impl &b, draw_context &context)
{
    const vertex_layout &layout = b.layout();
    assert(!layout.doubles);
    const char *records = b.vertex_store.cdata();
    const char *element_base = nullptr;
    bound_objects bound;
    // Offscreen contexts, buffers without the flag and systems without the entry points draw from
    // client memory.
    if (!context.offscreen && (b.flags & base_primitive_buffer_impl::kUseBufferObjects) &&
        buffer_objects_available())
    {
        if (!b.vertex_store.empty() && (b.flags & base_primitive_buffer_impl::kVertexUploadFailed) == 0)
        {
            if (upload_buffer_object(b.vertex_object, GL_ARRAY_BUFFER_ARB, b.vertex_store.cdata(),
                                     b.vertex_store.size()))
            {
                // With a buffer object bound, glVertexPointer takes an offset instead of an
                // address, so null means the start of the buffer.
                records = nullptr;
                bound.vertices = true;
            }
            else
            {
                // The pass goes on from client memory; the flag spares later draws another
                // attempt.
                b.flags |= base_primitive_buffer_impl::kVertexUploadFailed;
            }
        }
        if ((b.flags & base_primitive_buffer_impl::kIndexUploadFailed) == 0)
        {
            if (upload_buffer_object(b.index_object, GL_ELEMENT_ARRAY_BUFFER_ARB, b.index_store.cdata(),
                                     b.index_store.size()))
            {
                element_base = b.index_store.cdata();
                bound.indices = true;
            }
            else
            {
                b.flags |= base_primitive_buffer_impl::kIndexUploadFailed;
            }
        }
    }
    gl_api &api = gl();
    api.glEnableClientState(GL_VERTEX_ARRAY);
    // The stride is the whole record, which is how normals and colours are skipped. This call must
    // follow the upload, since GL ties the pointer to the buffer bound at that moment.
    api.glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(layout.record_size), records);
    const uint32_t words = b.word_count();
    // The limit is cut to the words present, so a larger word_limit draws the whole stream.
    b.draw_elements(context, reinterpret_cast<const uint32_t *>(b.index_store.cdata()),
                    std::min(b.word_limit, words), 0, element_base, words);
    api.glDisableClientState(GL_VERTEX_ARRAY);
}
} // namespace ORVA::detail
