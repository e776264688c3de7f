// The 3-D shapes' shared aids: the positions-only pass over the float buffers (drawn at 160 x 120),
// the drawing orders, the bar record store and the leader lines' state and drawing.
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include "objects/bar_records.h"
#include "objects/buffer_aids.h"
#include "objects/ordering.h"
#include "shapes/draping_passes.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace object_aids_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::gl_recorder;
using scene_test::rgba;

namespace
{
// The colour clear() leaves behind: its alpha of 255 matches the 1 passed to glClearColor, so
// is_clear can compare against it.
const rgba kBlack{0, 0, 0, 255};
const rgba kGreen{0, 255, 0, 255};

// Fixture for the tests that draw or need a draw context. SetUp fixes a projection in which the
// expected pixel positions can be worked out by hand, and clear() lets one test draw several times
// into the same window.
class ObjectAids : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
        // One unit is 80 pixels; the window's centre is the draw context's origin.
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current matrix, so the identity has to be loaded first.
        glLoadIdentity();
        // The 2 by 1.5 extent has the window's 4:3 shape, so pixels are square. Geometry at z = 0
        // lands at depth 0.5, in front of the cleared depth of 1.
        glOrtho(-1, 1, -0.75, 0.75, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        clear();
    }
    // Resets colour and depth together, so that what is read after the next draw can't be left
    // over from the one before.
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Every call makes a new context and keeps it until the fixture is destroyed. The vector holds
    // pointers, so references handed out earlier stay valid when it grows.
    draw_context &context(bool offscreen = false)
    {
        m_contexts.push_back(std::make_unique<draw_context>(&resources, point_3<double>{0, 0, 0}, offscreen));
        return *m_contexts.back();
    }

    // Declared before m_contexts, so it is destroyed after the contexts, which are given its
    // address.
    view_resources resources;

private:
    std::vector<std::unique_ptr<draw_context>> m_contexts;
};

// A red quad over the right half of the window (x 0.1 to 0.9), as two triangles, with a green
// material: the pass must draw it in the material's colour, not the red of its records.
template <class Buffer> void fill_quad(Buffer &b)
{
    // Works for both record layouts because it touches only the position and colour fields that
    // they share.
    b.material = new material_state;
    b.material->mask = kMaterialColor;
    const float green[4] = {0, 1, 0, 1};
    std::copy(green, green + 4, b.material->color);
    const float corners[4][2] = {{0.1f, -0.5f}, {0.9f, -0.5f}, {0.9f, 0.5f}, {0.1f, 0.5f}};
    auto *v = b.add_vertices(4);
    for (int i = 0; i < 4; ++i)
    {
        // Zeroes the whole record first, which covers z and whatever fields the layout has beyond
        // those set below.
        v[i] = {};
        v[i].position[0] = corners[i][0];
        v[i].position[1] = corners[i][1];
        v[i].color[0] = 255;
        v[i].color[3] = 255;
    }
    group_builder g = b.begin_group(mode_triangles, 0);
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise in the
    // window.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    append_indices(g, indices, 6);
}

// A global, because the replacement below is a plain function pointer and can't carry state. A
// test sets it to 0 before use.
int g_failed_uploads = 0;
void APIENTRY failing_buffer_data(GLenum target, GLsizeiptrARB, const void *data, GLenum usage)
{
    // glBufferData returns nothing, so a failure can be seen only through GL's error state. The
    // real function is therefore called with a bad size to raise a real error.
    ++g_failed_uploads;
    // A negative size makes GL report GL_INVALID_VALUE.
    real_gl().glBufferDataARB(target, -1, data, usage);
}

// A bar shape with no drawing of its own, for the record store.
class test_bar : public gls_bar_implT<glsBar::bar_dataT<glsBar::bar_item>>
{
public:
    test_bar() : gls_bar_implT(0) {}
    void draw(tile_overlay_context &) override {}
};
} // namespace

// Draws the same quad three ways: 16-byte records from client memory, 28-byte records from client
// memory, and the first buffer again through buffer objects. The first image is the reference that
// the other two must match.
TEST_F(ObjectAids, PositionsPassDrawsTheMaterialColourFromBuffersAndClientMemory)
{
    ASSERT_TRUE(buffer_objects_available());
    static_primitive_buffer_vc4ubf b;
    fill_quad(b);
    draw_buffer_positions(b, context());
    const scene_test::image client = win().read();
    save(client, "_client");
    // Pixel (120, 60) is x = (120 - 80) / 80 = 0.5, y = 0, inside the quad; (40, 60) is x = -0.5,
    // to the left of it.
    EXPECT_TRUE(client.near(120, 60, kGreen, 2)) << "the material's colour, not the records' red";
    EXPECT_TRUE(is_clear(client, 40, 60, kBlack));

    // The 28-byte records give the same pixels.
    static_primitive_buffer_vnc4ubf n;
    fill_quad(n);
    clear();
    draw_normal_buffer_positions(n, context());
    EXPECT_EQ(scene_test::compare_images(win().read(), client, 0, 0).differing, 0);

    // The same buffer has already been drawn from client memory; setting the flag now must switch
    // it to uploading on its next draw.
    b.flags = base_primitive_buffer_impl::kUseBufferObjects;
    {
        gl_recorder recorder;
        clear();
            draw_buffer_positions(b, context());
        EXPECT_EQ(recorder.count("glBufferDataARB"), 2u) << "vertices and indices uploaded";
        // With no colour or normal array set, the records' red can't reach the draw.
        EXPECT_EQ(recorder.count("glColorPointer"), 0u);
        EXPECT_EQ(recorder.count("glNormalPointer"), 0u);
        const auto pointers = recorder.calls_of("glVertexPointer");
        ASSERT_EQ(pointers.size(), 1u);
        // The arguments are size, type, stride and pointer. The stride of 16 is 12 bytes of
        // position and 4 of colour.
        EXPECT_EQ(pointers[0].args[2], 16) << "the record's stride";
        EXPECT_EQ(pointers[0].args[3], 0) << "an offset into the bound buffer";
        const auto draws = recorder.calls_of("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[3], 16) << "an offset into the bound index buffer";
        const auto binds = recorder.calls_of("glBindBufferARB");
        // Two binds for vertices and indices, then two of buffer 0. A buffer left bound would make
        // later client memory pointers be read as offsets into it.
        ASSERT_EQ(binds.size(), 4u);
        EXPECT_EQ(binds[2].args[1], 0) << "unbound after the draw";
        EXPECT_EQ(binds[3].args[1], 0);
    }
    const scene_test::image uploaded = win().read();
    save(uploaded, "_buffers");
    EXPECT_EQ(scene_test::compare_images(uploaded, client, 0, 0).differing, 0);
}

// The first draw runs with uploads that fail and must still show the quad; the second runs without
// the replacement, so an upload would be free to succeed and only the flags can prevent it.
TEST_F(ObjectAids, PositionsPassFailedUploadIsNotTriedAgain)
{
    static_primitive_buffer_vc4ubf b;
    fill_quad(b);
    b.flags = base_primitive_buffer_impl::kUseBufferObjects;
    {
        gl_recorder recorder;
        recorder.table.glBufferDataARB = &failing_buffer_data;
        g_failed_uploads = 0;
            draw_buffer_positions(b, context());
        // One attempt for the vertices and one for the indices: the first failure doesn't stop the
        // second, and neither is repeated within the draw.
        EXPECT_EQ(g_failed_uploads, 2);
    }
    // The request for buffer objects stays set; the two failure bits beside it are what keep later
    // draws in client memory.
    EXPECT_EQ(b.flags, base_primitive_buffer_impl::kUseBufferObjects | base_primitive_buffer_impl::kVertexUploadFailed |
                           base_primitive_buffer_impl::kIndexUploadFailed);
    EXPECT_TRUE(win().read().near(120, 60, kGreen, 2)) << "drawn from client memory";
    gl_recorder recorder;
    // Without this the green pixel from the first draw would satisfy the last check.
    clear();
    draw_buffer_positions(b, context());
    EXPECT_EQ(recorder.count("glGenBuffersARB"), 0u);
    EXPECT_EQ(recorder.count("glBufferDataARB"), 0u);
    EXPECT_EQ(recorder.count("glBindBufferARB"), 0u);
    EXPECT_TRUE(win().read().near(120, 60, kGreen, 2));
}

TEST(ObjectOrdering, FaceDepthsAndEdgePairs)
{
    struct row
    {
        const char *what;
        std::vector<face_depth> in;
        std::vector<int32_t> faces;
    };
    // Every ordered comparison with NaN is false, so comparing depths alone would give no
    // consistent order; the NaN row pins its place at the front.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const row rows[] = {
        {"farthest first", {{0, 1.0f}, {1, 3.0f}, {2, 2.0f}}, {1, 2, 0}},
        {"ties by ascending index whatever the input order", {{5, 2.0f}, {1, 2.0f}, {3, 2.0f}, {4, 9.0f}}, {4, 1, 3, 5}},
        {"negative depths and indices", {{-1, -2.0f}, {7, -1.0f}, {-3, -1.0f}}, {-3, 7, -1}},
        {"a NaN depth first, the rest still ordered", {{0, 1.0f}, {1, nan}, {2, 4.0f}}, {1, 2, 0}},
        {"empty", {}, {}},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.what);
        std::vector<face_depth> v = r.in;
        sort_face_depths(v);
        // Only the indices are compared, since a NaN depth would not equal itself. In the negative
        // row, -1 is farther than -2, so faces 7 and -3 lead, and their tie puts -3 before 7.
        std::vector<int32_t> faces;
        for (const face_depth &f : v)
            faces.push_back(f.face);
        EXPECT_EQ(faces, r.faces);
    }

    // Ordered by first value, then by second, both signed: (3, -2) comes before (3, 1), and the
    // duplicate (1, 5) is kept.
    std::vector<std::pair<int32_t, int32_t>> pairs{{3, 1}, {1, 5}, {3, -2}, {1, 5}, {-4, 9}};
    sort_edge_pairs(pairs);
    const std::vector<std::pair<int32_t, int32_t>> sorted{{-4, 9}, {1, 5}, {1, 5}, {3, -2}, {3, 1}};
    EXPECT_EQ(pairs, sorted);
}

TEST(BarRecords, SetDataCopiesBoundsAndClears)
{
    using record = glsBar::bar_dataT<glsBar::bar_item>;
    test_bar bar;
    record a;
    // The first coordinate feeds south and north, the second west and east.
    a.position = {0.5, 1.0};
    a.altitude = 12;
    a.absolute = true;
    a.full_size_scale = 25000;
    a.offset_x = 4;
    a.offset_y = -6;
    a.items = {{0, 0, 10, -20, {255, 0, 0, 255}}, {10, 0, 20, -5, {0, 0, 255, 255}}};
    // Sets neither absolute nor the scale and offsets, so values left from another record would
    // show when this one replaces it.
    record b;
    b.position = {0.2, 1.4};
    b.items = {{1, 2, 3, 4, {1, 2, 3, 4}}};
    record c;
    c.position = {0.7, 0.9};

    EXPECT_TRUE(bar.set_data(nullptr, {a, b, c}));
    ASSERT_EQ(bar.records.size(), 3u);
    EXPECT_EQ(bar.records[0].items.size(), 2u);
    EXPECT_EQ(bar.records[0].items[1].x1, 20);
    EXPECT_EQ(bar.records[0].offset_y, -6);
    EXPECT_TRUE(bar.records[0].absolute);
    EXPECT_EQ(bar.records[0].full_size_scale, 25000);
    EXPECT_EQ(bar.records[1].items[0].color.a, 4);
    // South and east come from b, north and west from c; a lies inside the box. The values are
    // copied, not computed, so exact comparison works.
    EXPECT_EQ(bar.bounds.south, 0.2);
    EXPECT_EQ(bar.bounds.west, 0.9);
    EXPECT_EQ(bar.bounds.north, 0.7);
    EXPECT_EQ(bar.bounds.east, 1.4);

    // Fewer records: the surplus goes with its items; the first record is overwritten in full.
    EXPECT_TRUE(bar.set_data(nullptr, {b}));
    ASSERT_EQ(bar.records.size(), 1u);
    EXPECT_EQ(bar.records[0].items.size(), 1u);
    // This slot held a, whose flag was true, so false here shows that the old record didn't
    // survive.
    EXPECT_FALSE(bar.records[0].absolute);
    EXPECT_EQ(bar.bounds.south, 0.2);
    EXPECT_EQ(bar.bounds.north, 0.2) << "one anchor: a degenerate box";

    EXPECT_TRUE(bar.set_data(nullptr, {}));
    EXPECT_TRUE(bar.records.empty());
    // An empty list resets the box to zeros instead of keeping the last one.
    EXPECT_EQ(bar.bounds.south, 0);
    EXPECT_EQ(bar.bounds.east, 0);

    // Text records copy their strings by value.
    glsBar::bar_dataT<glsBar::text_item> t;
    t.items.push_back({3, 4, L"水位 1.5 m", 6, {1, 1, 1, 1}, {0, 0, 0, 0}, 1, 0});
    std::list<glsBar::bar_dataT<glsBar::text_item>> list{t};
    list.front().items[0].text = L"changed";
    EXPECT_EQ(t.items[0].text, L"水位 1.5 m");
}

TEST_F(ObjectAids, LeaderStateByStyleWidthAndTilt)
{
    struct row
    {
        const char *what;
        int32_t style;
        int32_t width;
        int32_t pixel_scale;
        double tilt;
        bool camera;
        uint16_t pattern;
        // The absolute width in pixels, held between 1 and 256, the range GL accepts for a stipple
        // factor. Width -2 at pixel scale 3 gives 2 * 3 = 6; width 300 gives 256, though the line
        // width stays 300.
        int16_t factor;
        float line_width;
        // The last digit of the GL constant: 3 for GL_LEQUAL (0x0203), 7 for GL_ALWAYS (0x0207).
        uint8_t depth_func;
    };
    // pi/3 as a double. The row with nextafter uses the largest double below it, so the two rows
    // together fix the limit as inclusive.
    const double third = 1.0471975511965976;
    const row rows[] = {
        {"solid", 0, 2, 1, 0.5, true, 0xFFFF, 2, 2, 3},
        {"dash", 1, 3, 1, 0.5, true, 0xEEEE, 3, 3, 3},
        {"dot", 2, 1, 1, 0.5, true, 0xAAAA, 1, 1, 3},
        {"dash dot", 3, 1, 1, 0.5, true, 0xEB5A, 1, 1, 3},
        {"dash dot dot", 4, 1, 1, 0.5, true, 0xEAEA, 1, 1, 3},
        {"style 5 solid", 5, 1, 1, 0.5, true, 0xFFFF, 1, 1, 3},
        {"negative style solid", -1, 1, 1, 0.5, true, 0xFFFF, 1, 1, 3},
        {"width 0: factor 1", 1, 0, 1, 0.5, true, 0xEEEE, 1, 0, 3},
        {"width -2 at pixel scale 3", 0, -2, 3, 0.5, true, 0xFFFF, 6, 6, 3},
        {"wide lines: factor at most 256", 0, 300, 1, 0.5, true, 0xFFFF, 256, 300, 3},
        {"tilt exactly pi/3: over everything", 0, 1, 1, third, true, 0xFFFF, 1, 1, 7},
        {"just below pi/3: depth tested", 0, 1, 1, std::nextafter(third, 0.0), true, 0xFFFF, 1, 1, 3},
        {"no camera: depth tested", 0, 1, 1, 0, false, 0xFFFF, 1, 1, 3},
    };
    camera_state camera;
    draw_context &c = context();
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.what);
        camera.frame_pose.tilt = r.tilt;
        // The context is shared by all rows, so a row without a camera must clear the pointer set
        // by the row before.
        c.camera = r.camera ? &camera : nullptr;
        // A new state for each row, so no value can carry over from the last one.
        render_state s(uncounted);
        fill_leader_state(s, shape_line_record{r.style, r.width, {0, 0, 0, 255}}, c, r.pixel_scale);
        EXPECT_EQ(s.line_stipple_pattern, r.pattern);
        EXPECT_EQ(s.line_stipple_factor, r.factor);
        EXPECT_EQ(s.line_width, r.line_width);
        EXPECT_EQ(s.depth_func, r.depth_func);
        EXPECT_TRUE(s.mask & kStateDepthFunc);
        EXPECT_TRUE(s.enable_bits & kCapDepthTest);
        EXPECT_TRUE(s.enable_bits & kCapLineStipple);
        EXPECT_TRUE(s.enable_bits & kCapBlend);
        EXPECT_TRUE(s.disable_bits & kCapLighting);
    }
}

TEST_F(ObjectAids, LeaderLinesDrawInTheLineColour)
{
    test_bar bar;
    bar.line = shape_line_record{0, 3, {255, 255, 0, 255}};
    tile_overlay_context tc;
    draw_context &c = context();
    tc.context = &c;
    // Arbitrary non-zero ids, so that a reset by the empty draw would show.
    c.applied_state = 12345;
    c.applied_material = 6789;

    // An empty buffer draws nothing and leaves the cached ids.
    static_primitive_buffer_vf empty;
    {
        gl_recorder recorder;
        bar.draw_leader_lines(tc, empty);
        EXPECT_EQ(recorder.count("glDrawElements"), 0u);
    }
    EXPECT_EQ(c.applied_state, 12345u);

    // A horizontal line across the window and a vertical one on its left side.
    static_primitive_buffer_vf lines;
    auto *v = lines.add_vertices(4);
    // Each two rows are the ends of one line. Only vertices are added here, with no group or
    // indices.
    const float ends[4][2] = {{-0.9f, 0.25f}, {0.9f, 0.25f}, {-0.5f, -0.7f}, {-0.5f, 0.0f}};
    for (int i = 0; i < 4; ++i)
        v[i] = {{ends[i][0], ends[i][1], 0}};
    bar.draw_leader_lines(tc, lines);
    const scene_test::image img = win().read();
    save(img);
    const rgba yellow{255, 255, 0, 255};
    // Window y counts from the bottom here: 0.25 is 60 + 20 pixels up, x -0.5 is 40 pixels in.
    EXPECT_TRUE(img.near(120, 80, yellow, 40));
    // y = (40 - 60) / 80 = -0.25 lies on the vertical line, which runs from -0.7 to 0. The clear
    // pixel checked next has the same height but x = 0.5, away from both lines.
    EXPECT_TRUE(img.near(40, 40, yellow, 40));
    EXPECT_TRUE(is_clear(img, 120, 40, kBlack));
    EXPECT_FALSE(lines.state) << "the state and material are detached after the draw";
    EXPECT_FALSE(lines.material);
}

} // namespace object_aids_tests
