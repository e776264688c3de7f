// The retained buffers drawn at 160 x 120: origin translation in double precision, buffer
// objects, the group walk with its word limit and hooks, colour invalidation, page copies of
// fixed and dynamic buffers, and ext buffers with their material tables.
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace primitive_buffer_tests
{
using namespace ORVA::detail;
using ORVA::intrusive_ptr;
using scene_test::gl_recorder;
using scene_test::rgba;

namespace
{
const rgba kRed{255, 0, 0, 255};
const rgba kBlack{0, 0, 0, 255};
const rgba kWhite{255, 255, 255, 255};

// Each call makes a new object, so two results are never the same pointer even when their colours
// match. The mask names the colour alone, which leaves the other material fields out of what a
// draw applies.
intrusive_ptr<material_state> colour_material(float r, float g, float b)
{
    intrusive_ptr<material_state> m(new material_state);
    m->mask = kMaterialColor;
    m->color[0] = r;
    m->color[1] = g;
    m->color[2] = b;
    m->color[3] = 1;
    return m;
}

// A counter-clockwise quad as two triangles of the group stream.
template <class Buffer> void add_quad_group(Buffer &b, uint32_t first, uint64_t tag = 0)
{
    // A group is a four-word header followed by its indices, so one quad takes 4 + 6 = 10 words.
    group_builder g = b.begin_group(mode_triangles, tag);
    // With first = 4 the triangles are 4, 5, 6 and 4, 6, 7. Both run in the same direction round
    // the quad and share its diagonal.
    const uint32_t indices[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
    append_indices(g, indices, 6);
}

class Buffers : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the GL calls below need a current context.
        gl_test::SetUp();
        load_gl_extensions(0);
        // One unit is 80 pixels; the window's centre is the draw context's origin.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 160 pixels over 2 units and 120 over 1.5 both give 80 pixels a unit, so a point lands at
        // pixel (80 + 80 x, 60 + 80 y). Near is -10 and far is 10, which makes a larger z nearer
        // to the viewer.
        glOrtho(-1, 1, -0.75, 0.75, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        clear();
    }
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Every call gives a new context, so what one draw left in its context's cache cannot spare
    // the next draw a call. A test that wants the cache shared has to keep the reference, as the
    // colour array test does.
    draw_context &context(const ORVA::point_3<double> &origin = {0, 0, 0}, bool offscreen = false)
    {
        // The contexts are held by pointer, so a reference returned earlier stays valid when the
        // vector grows.
        m_contexts.push_back(std::make_unique<draw_context>(&resources, origin, offscreen));
        return *m_contexts.back();
    }

    // Declared before the contexts, which hold its address, and therefore destroyed after them.
    view_resources resources;

private:
    std::vector<std::unique_ptr<draw_context>> m_contexts;
};
} // namespace

// The same quad is drawn twice, once as small offsets from an origin and once as whole coordinates
// in float. The eye is at the same great distance, so the translation cancels the large numbers
// before anything is rounded to float.
TEST_F(Buffers, OriginIsTranslatedInDoublePrecision)
{
    // A quad 0.15 x 0.2 m, 6370000.3 m from the centre of the earth: floats near 6370000 are 0.5 m
    // apart, so only the relative records keep its shape.
    const double corners[4][2] = {{0.3, 0.1}, {0.45, 0.1}, {0.45, 0.3}, {0.3, 0.3}};
    ORVA::static_primitive_buffer_vf relative;
    relative.origin = {6370000, 0, 0};
    ORVA::static_primitive_buffer_vf absolute;
    vertex_f *r = relative.add_vertices(4);
    vertex_f *a = absolute.add_vertices(4);
    for (int i = 0; i < 4; ++i)
    {
        r[i] = {{static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1]), 0.0f}};
        // Between 2^22 and 2^23 floats are 0.5 apart, so 6370000.3 and 6370000.45 both become
        // 6370000.5. The left and right edges coincide and the quad has no width left to fill.
        a[i] = {{static_cast<float>(6370000 + corners[i][0]), static_cast<float>(corners[i][1]), 0.0f}};
    }
    add_quad_group(relative, 0);
    add_quad_group(absolute, 0);
    relative.material = colour_material(1, 0, 0);
    absolute.material = relative.material;

    // The buffer's origin less the eye is (0, 0, -0.5), which is the one translation expected
    // below.
    const ORVA::point_3<double> eye{6370000, 0, 0.5};
    gl_recorder recorder;
    relative.draw(context(eye));
    const auto moves = recorder.calls_of("glTranslated");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].args[0], 0.0);
    EXPECT_EQ(moves[0].args[2], -0.5);
    scene_test::image img = win().read();
    save(img, "_relative");
    // The double projection: x = 80 + 80 (0.3 .. 0.45), y = 60 + 80 (0.1 .. 0.3).
    EXPECT_TRUE(img.near(110, 76, kRed, 2));
    EXPECT_TRUE(img.near(105, 69, kRed, 2));
    EXPECT_TRUE(img.near(115, 83, kRed, 2));
    EXPECT_TRUE(is_clear(img, 102, 76, kBlack));
    EXPECT_TRUE(is_clear(img, 118, 76, kBlack));
    // 0.15 x 80 = 12 columns from 104 and 0.2 x 80 = 16 rows from 68. The probes above lie one
    // pixel inside two opposite corners and two pixels outside the left and right edges.
    EXPECT_EQ(img.count(kRed, 2), 12 * 16);

    // Without this the red pixels of the first draw would still be there to be counted.
    clear();
    absolute.draw(context(eye));
    img = win().read();
    save(img, "_absolute");
    EXPECT_TRUE(is_clear(img, 110, 76, kBlack)) << "absolute floats lose the quad";
    EXPECT_EQ(img.count(kRed, 2), 0);
}

namespace
{
// Two groups: a red-and-green quad by its colour array and a blue one.
void fill_coloured(ORVA::static_primitive_buffer_vc4ubf &b)
{
    // Vertices 0 to 3 are the left quad, red at the bottom and green at the top, with no blue
    // anywhere. Vertices 4 to 7 are the same shape moved right by 0.9. On screen they cover
    // columns 16 to 72 and 88 to 144, so column 80 lies in the gap.
    vertex_c4ubf *v = b.add_vertices(8);
    const float quad[4][2] = {{-0.8f, -0.5f}, {-0.1f, -0.5f}, {-0.1f, 0.5f}, {-0.8f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t red = i < 2 ? 255 : 0;
        v[i] = {{quad[i][0], quad[i][1], 0}, {red, static_cast<uint8_t>(255 - red), 0, 255}};
        v[4 + i] = {{quad[i][0] + 0.9f, quad[i][1], 0}, {0, 0, 255, 255}};
    }
    add_quad_group(b, 0, 1);
    add_quad_group(b, 4, 2);
}

// Counted here because a GL entry is a plain function pointer, which cannot carry a test's local
// variables.
int g_failed_uploads = 0;
void APIENTRY failing_buffer_data(GLenum target, GLsizeiptrARB, const void *data, GLenum usage)
{
    ++g_failed_uploads;
    // A negative size makes GL report GL_INVALID_VALUE.
    ORVA::detail::real_gl().glBufferDataARB(target, -1, data, usage);
}
} // namespace

// One buffer is drawn from client memory, from buffer objects and off-screen, and the three
// pictures must match pixel for pixel. The client memory draw comes first, while the flags are
// still unset, and serves as the reference.
TEST_F(Buffers, BufferObjectsClientMemoryAndOffscreenDrawAlike)
{
    ASSERT_TRUE(buffer_objects_available());
    ORVA::static_primitive_buffer_vc4ubf b;
    fill_coloured(b);

    b.draw(context());
    const scene_test::image client = win().read();
    save(client, "_client");
    EXPECT_EQ(client.at(40, 60).b, 0);
    EXPECT_TRUE(client.near(120, 60, rgba{0, 0, 255, 255}, 2));
    EXPECT_TRUE(is_clear(client, 80, 60, kBlack));

    b.flags = base_primitive_buffer_impl::kUseBufferObjects;
    {
        gl_recorder recorder;
        clear();
        b.draw(context());
        EXPECT_EQ(recorder.count("glBufferDataARB"), 2u) << "vertices and indices uploaded";
        const auto pointers = recorder.calls_of("glVertexPointer");
        ASSERT_EQ(pointers.size(), 1u);
        // While a buffer object is bound, GL reads the pointer argument as a byte offset, and the
        // vertices start at 0.
        EXPECT_EQ(pointers[0].args[3], 0) << "an offset into the bound buffer";
        const auto draws = recorder.calls_of("glDrawElements");
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].args[3], 16) << "offsets into the bound index buffer";
        // The first group's indices follow its 16-byte header. Its six indices take 24 bytes and
        // the second header another 16, so the second group's indices start at byte 56.
        EXPECT_EQ(draws[1].args[3], 16 + 24 + 16);
        const auto binds = recorder.calls_of("glBindBufferARB");
        // Two binds select the vertex and index buffers and two put 0 back. A binding left behind
        // would turn the client memory pointers of a later draw into offsets.
        ASSERT_EQ(binds.size(), 4u);
        EXPECT_EQ(binds[2].args[1], 0) << "unbound after the draw";
        EXPECT_EQ(binds[3].args[1], 0);
    }
    const scene_test::image uploaded = win().read();
    ASSERT_TRUE(b.vertex_object);
    // The name is copied now because clear() below lets go of the object that holds it.
    const uint32_t uploaded_name = b.vertex_object->name;
    {
        gl_recorder recorder;
        clear();
        b.draw(context());
        EXPECT_EQ(recorder.count("glBufferDataARB"), 0u) << "uploaded once, then only bound";
        EXPECT_EQ(recorder.count("glBindBufferARB"), 4u);
    }
    {
        gl_recorder recorder;
        clear();
        // The flag for buffer objects is still set and the uploaded copies still exist; the
        // off-screen context alone makes the draw pass them by.
        b.draw(context({0, 0, 0}, true));
        EXPECT_EQ(recorder.count("glBindBufferARB"), 0u) << "off-screen draws from client memory";
    }
    const scene_test::image offscreen = win().read();
    EXPECT_EQ(scene_test::compare_images(uploaded, client, 0, 0).differing, 0);
    EXPECT_EQ(scene_test::compare_images(offscreen, client, 0, 0).differing, 0);

    // The reset releases the buffer objects, so that the next draw uploads again.
    b.clear();
    EXPECT_FALSE(b.vertex_object);
    // The request for buffer objects is reset along with the rest, so a caller who wants them
    // again has to set the flag again.
    EXPECT_EQ(b.flags, 0);
    EXPECT_FALSE(ORVA::detail::real_gl().glBindBufferARB == nullptr);
    GLboolean (*is_buffer)(GLuint) = reinterpret_cast<GLboolean (*)(GLuint)>(platform::gl::get_proc_address("glIsBufferARB"));
    ASSERT_NE(is_buffer, nullptr);
    // GL itself is asked, since an empty pointer would not show that the name had been deleted.
    EXPECT_FALSE(is_buffer(uploaded_name));
    EXPECT_EQ(b.vertex_count(), 0u);
}

// A refused upload must still leave a picture on the screen, and must not cost another attempt in
// every later frame.
TEST_F(Buffers, FailedUploadIsNotTriedAgain)
{
    ORVA::static_primitive_buffer_vc4ubf b;
    fill_coloured(b);
    b.flags = base_primitive_buffer_impl::kUseBufferObjects;
    {
        gl_recorder recorder;
        recorder.table.glBufferDataARB = &failing_buffer_data;
        g_failed_uploads = 0;
        b.draw(context());
        // Both uploads are tried: the failure of the vertices does not stop the one for the
        // indices.
        EXPECT_EQ(g_failed_uploads, 2);
        EXPECT_EQ(recorder.count("glDeleteBuffersARB"), 2u) << "the failed buffers are deleted";
    }
    // The request stays set beside the two failure bits. Those bits are what keeps the next draw
    // from trying again.
    EXPECT_EQ(b.flags, base_primitive_buffer_impl::kUseBufferObjects | base_primitive_buffer_impl::kVertexUploadFailed |
                           base_primitive_buffer_impl::kIndexUploadFailed);
    EXPECT_TRUE(win().read().near(120, 60, rgba{0, 0, 255, 255}, 2)) << "drawn from client memory";
    // This recorder does not have the failing function, so an upload could succeed now. The zero
    // counts therefore come from the remembered failure.
    gl_recorder recorder;
    clear();
    b.draw(context());
    EXPECT_EQ(recorder.count("glGenBuffersARB"), 0u);
    EXPECT_EQ(recorder.count("glBufferDataARB"), 0u);
    EXPECT_EQ(recorder.count("glBindBufferARB"), 0u);
    EXPECT_TRUE(win().read().near(120, 60, rgba{0, 0, 255, 255}, 2));
}

namespace
{
// What the hook saw and what it should hand out. The hook is a plain function, so the test reaches
// it through the global below. The tags gather over all calls, while the value is that of the last
// call; the material is borrowed and must be kept alive by the test.
struct hook_log
{
    std::vector<uint64_t> tags;
    uint64_t value = 0;
    material_state *material = nullptr;
};
hook_log g_hook;

// The tag is logged before the decision, so a skipped group still appears in the log.
bool hook_skipping_tag_2(group_hook_record &record)
{
    g_hook.tags.push_back(record.tag);
    g_hook.value = record.callback_value;
    record.material = g_hook.material;
    return record.tag != 2;
}
} // namespace

// The stream is walked header by header, each count giving the place of the next header. The test
// covers where that walk stops and which groups it passes over.
TEST_F(Buffers, GroupWalkLimitsHooksAndDamagedStreams)
{
    ORVA::static_primitive_buffer_vf b;
    vertex_f *v = b.add_vertices(3);
    v[0] = {{0, 0, 0}};
    v[1] = {{0.5f, 0, 0}};
    v[2] = {{0, 0.5f, 0}};
    // Groups at words 0, 7, 14 (count 0), 18 and 25.
    for (uint64_t tag : {1u, 2u, 3u, 4u, 5u})
    {
        group_builder g = b.begin_group(mode_triangles, tag);
        if (tag != 3)
            append_sequential_indices(g, 0, 3);
    }
    // Four groups of 4 + 3 words and one bare header of 4 make 32.
    ASSERT_EQ(b.word_count(), 32u);

    struct row
    {
        uint32_t limit;
        size_t draws;
    };
    // A group is drawn when its header starts below the limit, and is then drawn whole. Limit 8
    // takes the groups at 0 and 7, and limit 7 the first alone. Limit 15 also reaches the header
    // at 14, which has nothing to draw, and 19 is the first limit to reach the group at 18.
    const row rows[] = {{0xFFFFFFFFu, 4}, {8, 2}, {7, 1}, {1, 1}, {0, 0}, {15, 2}, {18, 2}, {19, 3}};
    for (const row &r : rows)
    {
        b.word_limit = r.limit;
        gl_recorder recorder;
        b.draw(context());
        EXPECT_EQ(recorder.count("glDrawElements"), r.draws) << r.limit;
        for (const auto &d : recorder.calls_of("glDrawElements"))
            EXPECT_EQ(d.args[1], 3) << "each group whole";
    }
    // The last row left the limit at 19, which would hide the group at 25 from the checks below.
    b.word_limit = 0xFFFFFFFFu;

    // A hook: count-0 groups never reach it, false skips the group's state and draw.
    intrusive_ptr<material_state> green = colour_material(0, 1, 0);
    // The log is global, so whatever an earlier run left in it is dropped first.
    g_hook = {};
    g_hook.material = green.get();
    b.hook = &hook_skipping_tag_2;
    b.callback_value = 77;
    {
        gl_recorder recorder;
        b.draw(context());
        // Tag 3 is absent because its group is empty. Tag 2 is present because the hook was asked
        // and refused it.
        EXPECT_EQ(g_hook.tags, (std::vector<uint64_t>{1, 2, 4, 5}));
        EXPECT_EQ(g_hook.value, 77u);
        EXPECT_EQ(recorder.count("glDrawElements"), 3u);
        EXPECT_EQ(recorder.count("glColor4fv"), 1u) << "the hook's material, applied once";
    }
    // With the hook gone, tag 2 is drawn again and counts in the numbers below.
    b.hook = nullptr;

    // A group whose count passes the stream's end is not drawn, nor anything after it.
    uint32_t *words = reinterpret_cast<uint32_t *>(b.index_store.data());
    // The second header word is the count. 18 + 4 + 100 = 122 lies far past word 32, so the walk
    // ends there with the groups at 0 and 7 drawn.
    words[18 + 1] = 100;
    {
        gl_recorder recorder;
        b.draw(context());
        EXPECT_EQ(recorder.count("glDrawElements"), 2u);
    }
    // A header cut by the stream's end likewise.
    words[18 + 1] = 3;
    // The store is sized in bytes. Five words less leaves 27, so the last group, at word 25, keeps
    // two of its four header words, while the three other filled groups stay whole.
    b.index_store.resize(b.index_store.size() - 5 * 4);
    {
        gl_recorder recorder;
        b.draw(context());
        EXPECT_EQ(recorder.count("glDrawElements"), 3u);
    }
}

// After a draw with a colour array GL leaves the current colour undefined, so the context may no
// longer rely on the colour it last sent.
TEST_F(Buffers, ColourArrayInvalidatesTheCachedColour)
{
    ORVA::static_primitive_buffer_vc4ubf coloured;
    fill_coloured(coloured);
    // The same red as the plain buffer's, so that a context which kept its cached colour would
    // wrongly send nothing.
    coloured.material = colour_material(1, 0, 0);
    ORVA::static_primitive_buffer_vf plain;
    vertex_f *v = plain.add_vertices(3);
    v[0] = {{0, 0, 0}};
    v[1] = {{0.5f, 0, 0}};
    v[2] = {{0, 0.5f, 0}};
    group_builder g = plain.begin_group(mode_triangles, 0);
    append_sequential_indices(g, 0, 3);

    for (bool with_colour_array : {false, true})
    {
        // One context serves both draws of a pass, since the cached colour lives in it.
        draw_context &c = context();
        ORVA::static_primitive_buffer_vf first;
        *first.add_vertices(1) = {{0, 0, 0}};
        // This buffer has a vertex but no group. Drawing it applies the material without any
        // colour array taking part.
        first.material = colour_material(1, 0, 0);
        if (with_colour_array)
            coloured.draw(c);
        else
            first.draw(c);
        // A different object with equal values: the count of 0 in the first pass shows that
        // materials are compared by value, not by address.
        plain.material = colour_material(1, 0, 0);
        // Recording starts after the first draw, so that draw's own colour call is not counted.
        gl_recorder recorder;
        plain.draw(c);
        EXPECT_EQ(recorder.count("glColor4fv"), with_colour_array ? 1u : 0u) << with_colour_array;
    }
}

TEST_F(Buffers, FixedAndDynamicBuffersDrawThroughPageCopies)
{
    // The arguments are the room for vertices, indices and groups, in that order.
    ORVA::static_fixed_primitive_buffer_vnf<8, 10, 1> fixed;
    vertex_nf *v = fixed.add_vertices(4);
    const float quad[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
        v[i] = {{quad[i][0], quad[i][1], 0}, {0, 0, 1}};
    fixed.begin_group(mode_quads, 9);
    fixed.append_sequential_indices(0, 4);
    fixed.material = colour_material(1, 0, 0);

    ORVA::dynamic_primitive_buffer_vc4d dynamic;
    vertex_c4d *d = dynamic.add_vertices(4);
    // Half the size of the fixed quad and 0.1 nearer to the viewer. It covers columns 60 to 100
    // over 40 to 120, so both colours can be probed on row 60.
    for (int i = 0; i < 4; ++i)
        d[i] = {{quad[i][0] * 0.5, quad[i][1] * 0.5, 0.1}, {1, 1, 1, 1}};
    group_builder g = dynamic.begin_group(mode_quads, 0);
    append_sequential_indices(g, 0, 4);
    // Set on purpose: the dynamic buffer must draw from its page copy even when buffer objects are
    // asked for.
    dynamic.flags = base_primitive_buffer_impl::kUseBufferObjects;

    for (base_primitive_buffer_impl *b : {static_cast<base_primitive_buffer_impl *>(&fixed),
                                          static_cast<base_primitive_buffer_impl *>(&dynamic)})
    {
        gl_recorder recorder;
        b->draw(context());
        const auto pointers = recorder.calls_of("glVertexPointer");
        ASSERT_EQ(pointers.size(), 1u);
        // A copy starts at the beginning of a 4096-byte page, so its address is a multiple of
        // 4096.
        EXPECT_EQ(static_cast<uint64_t>(pointers[0].args[3]) % 4096, 0u) << "the vertex copy";
        const auto draws = recorder.calls_of("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        // The draw is given the address of the first index. Taking off the 16-byte header gives
        // the start of the copied stream, which is page-aligned too.
        EXPECT_EQ((static_cast<uint64_t>(draws[0].args[3]) - 16) % 4096, 0u) << "the index copy";
        EXPECT_NE(static_cast<uint64_t>(draws[0].args[3]) - 16, reinterpret_cast<uintptr_t>(fixed.words()));
        EXPECT_EQ(recorder.count("glBindBufferARB"), 0u) << "never through buffer objects";
    }
    const scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(40, 60, kRed, 2)) << "the fixed quad";
    EXPECT_TRUE(img.near(80, 60, kWhite, 2)) << "the dynamic quad in front";

    ORVA::static_fixed_primitive_buffer_vf<4, 4, 1> empty;
    {
        gl_recorder recorder;
        empty.draw(context());
        EXPECT_EQ(recorder.count("glVertexPointer"), 1u) << "the pages are still mapped";
        EXPECT_EQ(recorder.count("glDrawElements"), 0u);
    }

    // Overfilling is a programming error, refused before anything is written.
    ORVA::static_fixed_primitive_buffer_vf<4, 6, 1> small;
    small.add_vertices(4);
    EXPECT_THROW(small.add_vertices(1), std::logic_error);
    EXPECT_THROW(small.append_sequential_indices(0, 1), std::logic_error) << "indices before a group";
    small.begin_group(mode_triangles, 0);
    EXPECT_THROW(small.begin_group(mode_triangles, 1), std::logic_error);
    small.append_sequential_indices(0, 6);
    EXPECT_THROW(small.append_sequential_indices(0, 1), std::logic_error);
    // One header of 4 words and 6 indices. The refused calls added nothing, so both counters show
    // the accepted calls alone.
    EXPECT_EQ(small.word_count, 10u);
    EXPECT_EQ(small.vertex_count, 4u);
}

// Going from a textured group to one without a texture must undo the first group's state, or the
// second quad would keep its texture and colour.
TEST_F(Buffers, ExtGroupsDrawTheirMaterials)
{
    // Two quads, left with material 0 (red, textured), right with material index 5 (beyond the
    // table: the local defaults, no texture).
    const float quads[8][3] = {{-0.9f, -0.4f, 0}, {-0.1f, -0.4f, 0}, {-0.1f, 0.4f, 0}, {-0.9f, 0.4f, 0},
                               {0.1f, -0.4f, 0},  {0.9f, -0.4f, 0},  {0.9f, 0.4f, 0},  {0.1f, 0.4f, 0}};
    std::vector<vertex_ntf> vertices(8);
    for (int i = 0; i < 8; ++i)
        vertices[i] = {{quads[i][0], quads[i][1], quads[i][2]}, {0, 0, 1}, {0.5f, 0.5f}};
    // An ext group has a three-word header of mode, count and material index. The second group
    // therefore starts at word 3 + 4 = 7.
    std::vector<uint32_t> stream = {mode_quads, 4, 0, 0, 1, 2, 3, mode_quads, 4, 5, 4, 5, 6, 7};

    // A 2 x 2 white picture: the texture modulates the red material.
    ORVA::image_buffer picture;
    ASSERT_TRUE(picture.create24(ORVA::size2i{2, 2}));
    // White times red is red, so the left quad keeps the colour of its material. That the texture
    // was made is checked separately below.
    std::memset(picture.pixels(), 255, 2 * picture.scanline_bytes());
    ext_material_entry materials[1];
    materials[0].material = colour_material(1, 0, 0);
    materials[0].texture_index = 0;
    ext_texture_entry textures[1];
    // The entry points into the picture's own bytes, so the picture has to live at least until the
    // first draw makes the texture.
    textures[0].bytes = reinterpret_cast<const unsigned char *>(picture.buffer().cdata());
    textures[0].length = static_cast<uint32_t>(picture.buffer().size());

    ORVA::static_ext_primitive_buffer_vntf b;
    ASSERT_TRUE(b.attach(vertices.data(), 8, stream.data(), static_cast<uint32_t>(stream.size()), materials, 1,
                         textures, 1));
    gl_recorder recorder;
    b.draw(context());
    const scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(40, 60, kRed, 2));
    EXPECT_TRUE(img.near(120, 60, kWhite, 2)) << "the default material";
    // The texture appears in the caller's table, so the buffer works on that table and not on a
    // copy of it. The table must outlive the draws.
    ASSERT_NE(textures[0].textures[0], nullptr) << "made at the first draw for set 0";
    EXPECT_EQ(textures[0].textures[1], nullptr);

    // The second group's calls: texturing off before its draw, the default colour sent.
    size_t draws = 0;
    bool disabled_before_second = false;
    for (const auto &c : recorder.calls)
    {
        if (c.name == "glDrawElements")
            ++draws;
        // A count of 1 means between the two draws, the one place where switching texturing off
        // helps the second group without harming the first.
        if (draws == 1 && c.name == "glDisable" && c.args[0] == GL_TEXTURE_2D)
            disabled_before_second = true;
    }
    EXPECT_EQ(draws, 2u);
    EXPECT_TRUE(disabled_before_second);
    EXPECT_EQ(recorder.count("glTranslated"), 0u) << "ext buffers are not translated";

    // A second draw takes the made texture.
    gl_recorder again;
    b.draw(context());
    EXPECT_EQ(again.count("glTexImage2D"), 0u);
}

// The whole stream is checked once at attaching. A single bad group refuses all of it, including
// good groups before it, as the cut header row shows.
TEST_F(Buffers, ExtDataIsCheckedWhenAttached)
{
    std::vector<vertex_f> vertices(3, vertex_f{{0, 0, 0}});
    struct row
    {
        const char *name;
        std::vector<uint32_t> stream;
        bool accepted;
    };
    // The three vertices allow indices 0 to 2. A count of 4 needs 3 + 4 = 7 words where there are
    // 6. The huge count added to 3 in 32 bits would wrap to 2 and seem to fit. Material index 7 is
    // accepted without any table, since unknown materials fall back to defaults when drawn.
    const row rows[] = {
        {"fits", {mode_triangles, 3, 7, 0, 1, 2}, true},
        {"empty", {}, true},
        {"index past the vertices", {mode_triangles, 3, 0, 0, 1, 3}, false},
        {"count past the stream", {mode_triangles, 4, 0, 0, 1, 2}, false},
        {"huge count", {mode_triangles, 0xFFFFFFFFu, 0, 0, 1, 2}, false},
        {"cut header", {mode_triangles, 3, 0, 0, 1, 2, mode_lines, 0}, false},
    };
    for (const row &r : rows)
    {
        ORVA::static_ext_primitive_buffer_vf b;
        EXPECT_EQ(b.attach(vertices.data(), 3, r.stream.data(), static_cast<uint32_t>(r.stream.size()), nullptr, 0,
                           nullptr, 0),
                  r.accepted)
            << r.name;
        EXPECT_EQ(b.attached(), r.accepted) << r.name;
        // Made before the recorder, so that the recorder sees the calls of the draw alone.
        draw_context &c = context();
        gl_recorder recorder;
        b.draw(c);
        if (!r.accepted)
        {
            EXPECT_EQ(recorder.calls.size(), 0u) << r.name << ": refused data draws nothing";
        }
    }
}

// A buffer may live on the heap under a reference count or be a plain object owned by its scope,
// and it has two resets of different depth.
TEST_F(Buffers, CountedBuffersAndTheReset)
{
    intrusive_ptr<primitive_buffer1<vertex_f>::inner> held;
    primitive_buffer1<vertex_f>::inner::create(held);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->get_ref_count(), 1);
    ORVA::static_primitive_buffer_vd member;
    // -1 marks a buffer that is not counted, so its lifetime is that of the variable.
    EXPECT_EQ(member.get_ref_count(), -1);

    ORVA::static_primitive_buffer_vntc4d full;
    EXPECT_EQ(full.layout().record_size, 80u);
    // The layout's record size has to equal the size of the struct, or a walk over the records
    // would drift away from them.
    EXPECT_EQ(sizeof(vertex_ntc4d), 80u);
    EXPECT_EQ(sizeof(vertex_nctf), 48u);
    // Position and normal take three floats each, 24 bytes together. Four floats of colour and two
    // of texture coordinate bring the record to 48.
    EXPECT_EQ(vertex_nctf::layout.color, 24) << "the colour before the texture coordinate";
    full.origin = {1, 2, 3};
    full.texture_environment = 3;
    full.word_limit = 5;
    full.callback_value = 9;
    full.material = colour_material(1, 1, 1);
    full.add_vertices(2);
    group_builder g = full.begin_group(mode_points, 0);
    append_sequential_indices(g, 0, 2);
    // The qualified name runs the base class's reset, which puts the drawing settings back and
    // leaves vertices and groups alone.
    full.base_primitive_buffer_impl::clear();
    EXPECT_EQ(full.origin.x, 0);
    // The default here is 1, not 0, so zeroing the field would not be a proper reset.
    EXPECT_EQ(full.texture_environment, 1);
    EXPECT_EQ(full.word_limit, 0xFFFFFFFFu);
    EXPECT_FALSE(full.material);
    EXPECT_EQ(full.vertex_count(), 2u) << "the reset keeps the stores";
    // The buffer's own clear() empties the stores as well.
    full.clear();
    EXPECT_EQ(full.vertex_count(), 0u);
    EXPECT_EQ(full.word_count(), 0u);
}

} // namespace primitive_buffer_tests
