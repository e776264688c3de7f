// The draw context, the render-state and material caches and the serial ids, through the
// recording table and read-backs of GL state.
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/serial_id.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace render_state_tests
{
using namespace ORVA::detail;
using scene_test::gl_recorder;

namespace
{
// Each test gets its own view_resources, whose address goes to the draw contexts it builds. As a
// fixture member it outlives those contexts, which are locals of the test body.
class RenderState : public scene_test::gl_test
{
protected:
    view_resources resources;
};

const ORVA::point_3<double> kOrigin{0, 0, 0};
} // namespace

TEST(SerialIds, SkipZeroAndCountOnAcrossThreads)
{
    // The counter holds the last id handed out. Starting one below the 32-bit maximum, the first
    // call gives 0xFFFFFFFF, and the next would wrap to 0 but moves on to 1.
    set_serial_counter(std::numeric_limits<uint32_t>::max() - 1);
    EXPECT_EQ(next_serial_id(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(next_serial_id(), 1u);
    render_state a;
    render_state b;
    material_state c;
    // Render states and material states draw from one counter: if a takes 2, b takes 3, c takes 4
    // and the copy d takes 5. A copy therefore never shares an id with its source.
    EXPECT_EQ(b.serial, a.serial + 1);
    EXPECT_EQ(c.serial, b.serial + 1);
    render_state d(a);
    EXPECT_EQ(d.serial, c.serial + 1);
    d = b;
    EXPECT_EQ(d.serial, c.serial + 1) << "assignment keeps the record's own id";

    constexpr int kThreads = 8;
    constexpr int kEach = 100000;
    // Sized before the threads start, so the outer vector never reallocates under them. Each
    // thread appends only to its own inner vector, which leaves the serial counter as the only
    // contended state.
    std::vector<std::vector<uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            taken[t].reserve(kEach);
            for (int i = 0; i < kEach; ++i)
                taken[t].push_back(next_serial_id());
        });
    for (std::thread &t : threads)
        t.join();
    std::set<uint32_t> all;
    for (const auto &v : taken)
        all.insert(v.begin(), v.end());
    // The set drops duplicates, so it reaches 8 * 100000 = 800000 entries only if no id was given
    // to two callers.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads) * kEach);
}

TEST(TimeBudget, ExpiresOnTheHostClock)
{
    platform::headless_host host;
    host.set_time(1000);
    // The fields are the start tick, the limit in ticks and the expired flag. A limit of 0 means
    // the budget never runs out.
    time_budget unlimited{platform::GetTickCount(), 0, 0};
    time_budget five{platform::GetTickCount(), 5, 0};
    host.advance(5);
    // Elapsed time equal to the limit is still within budget; 5 ticks pass and the sixth expires
    // it.
    EXPECT_FALSE(five.check());
    host.advance(1);
    EXPECT_TRUE(five.check());
    EXPECT_TRUE(five.expired);
    host.advance(100000);
    EXPECT_FALSE(unlimited.check());
    // Differences are unsigned, so the wrap of the 32-bit count does not end a budget early.
    host.set_time(0xFFFFFFFEull);
    // The start is 0xFFFFFFFE and four ticks later the count reads 2. In unsigned 32-bit
    // arithmetic 2 - 0xFFFFFFFE is 4, below the limit of 5.
    time_budget wrapping{platform::GetTickCount(), 5, 0};
    host.advance(4);
    EXPECT_FALSE(wrapping.check());
}

TEST_F(RenderState, NewContextCapturesGl)
{
    // GL is changed before the context is built, because the constructor fills its caches by
    // reading GL's current state.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2.5f);
    glPolygonMode(GL_BACK, GL_LINE);
    const GLfloat red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_BACK, GL_DIFFUSE, red);
    glColor4f(0.5f, 0.25f, 1, 1);
    glLineStipple(3, 0x00FF);

    draw_context dc(&resources, kOrigin, false);
    EXPECT_EQ(dc.dpi, 96);
    EXPECT_EQ(dc.scale_factor, 1.0);
    // Zero is never handed out as a serial id, so it can stand for "no record applied yet" without
    // matching a real one.
    EXPECT_EQ(dc.applied_material, 0u);
    EXPECT_EQ(dc.applied_state, 0u);
    EXPECT_EQ(dc.offscreen, 0);
    EXPECT_EQ(dc.pass, 0);
    EXPECT_EQ(dc.cache_invalid(), 0xFFFFFFFFu);
    EXPECT_NE(dc.state_serial(), 0u);
    EXPECT_EQ(dc.material_serial() + 1, dc.state_serial());

    const render_state &s = dc.current_state;
    EXPECT_EQ(s.mask, 0xFFFFu);
    // Each of the 16 capabilities is in exactly one of the two words, so the captured disable bits
    // are the complement of the enable bits.
    EXPECT_EQ(s.enable_bits, kCapBlend);
    EXPECT_EQ(s.disable_bits, 0xFFFFu & ~kCapBlend);
    // The record stores small codes, not GL enums: here 4 stands for GL_SRC_ALPHA and 5 for
    // GL_ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(s.blend_src, 4);
    EXPECT_EQ(s.blend_dst, 5);
    EXPECT_EQ(s.line_width, 2.5f);
    EXPECT_EQ(s.polygon_mode_front, 2);
    EXPECT_EQ(s.polygon_mode_back, 1);
    // Comparison functions are stored as offsets from GL_NEVER, so 7 is GL_ALWAYS and 1 is
    // GL_LESS, which are GL's initial alpha and depth functions.
    EXPECT_EQ(s.alpha_func, 7);
    EXPECT_EQ(s.depth_func, 1);
    EXPECT_EQ(s.polygon_stipple, 255);
    EXPECT_EQ(s.depth_mask, 1);
    // Capture sets the line stipple back to its default before reading it.
    EXPECT_EQ(s.line_stipple_factor, 1);
    EXPECT_EQ(s.line_stipple_pattern, 0xFFFF);

    const material_state &m = dc.current_material;
    EXPECT_EQ(m.color[0], 0.5f);
    EXPECT_EQ(m.color[1], 0.25f);
    EXPECT_EQ(m.diffuse_back[0], 1.0f);
    EXPECT_EQ(m.diffuse_back[1], 0.0f);
    // Only GL_BACK was set above, so the front face still reads GL's initial 0.8 diffuse and 0.2
    // ambient.
    EXPECT_FLOAT_EQ(m.diffuse_front[0], 0.8f);
    EXPECT_FLOAT_EQ(m.ambient_front[0], 0.2f);

    draw_context bitmap(&resources, kOrigin, true);
    EXPECT_EQ(bitmap.offscreen, 1);
}

TEST_F(RenderState, EmptyRecordGivesTheDefaultsOnce)
{
    // Blending and lighting are on when the context captures GL, so applying the empty record has
    // to switch them off actively, not just leave things alone.
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    draw_context dc(&resources, kOrigin, false);
    render_state empty;
    render_state effective;
    gl_recorder rec;
    EXPECT_EQ(dc.set_render_state(empty, effective), empty.serial);
    EXPECT_EQ(dc.applied_state, empty.serial);
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(glIsEnabled(kCapabilityEnums[bit]) == GL_TRUE, bit == 2 || bit == 3) << "capability bit " << bit;
    // An empty record still resolves to a full state: bits 2 and 3 give 0x000C, and the other 14
    // capabilities go to the disable word as 0xFFF3.
    EXPECT_EQ(effective.enable_bits, 0x000Cu);
    EXPECT_EQ(effective.disable_bits, 0xFFF3u);
    EXPECT_EQ(effective.serial, effective.serial);

    rec.clear();
    dc.set_render_state(empty, effective);
    // The second application finds the cache already equal and makes no GL call. The message after
    // << is evaluated only on failure, so calls[0] is not read from an empty list.
    EXPECT_TRUE(rec.calls.empty()) << rec.calls.size() << " calls, first " << rec.calls[0].name;
}

TEST_F(RenderState, EnableWinsOverDisableAndDpiScalesWidths)
{
    draw_context dc(&resources, kOrigin, false);
    // Widths are scaled by dpi / 96. At 144 the factor is 1.5, so a line width of 2 is sent as 3
    // and a point size of 4 as 6.
    dc.dpi = 144;
    render_state req;
    req.enable_bits = kCapFog;
    req.disable_bits = kCapFog;
    req.mask = kStateLineWidth | kStatePointSize;
    req.line_width = 2;
    req.point_size = 4;
    render_state eff;
    gl_recorder rec;
    dc.set_render_state(req, eff);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    // The effective record keeps the requested disable bit even though the enable bit decided what
    // GL received.
    EXPECT_EQ(eff.disable_bits & kCapFog, kCapFog);
    auto widths = rec.calls_of("glLineWidth");
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0].args[0], 3.0);
    auto sizes = rec.calls_of("glPointSize");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].args[0], 6.0);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
}

TEST_F(RenderState, CallsFollowTheFixedOrder)
{
    draw_context dc(&resources, kOrigin, false);
    render_state req;
    // An alpha or blend function is sent only while its capability is on, so without those two
    // bits glAlphaFunc and glBlendFunc would be missing from the list below.
    req.enable_bits = kCapAlphaTest | kCapBlend | kCapLineStipple | kCapFog | kCapPolygonOffsetFill;
    // Selects every parameter group. Values equal to the cache are not sent, so each group below
    // needs one that differs from the captured state, or its call would drop out of the sequence.
    req.mask = 0xFFFF;
    req.alpha_func = 4;
    req.alpha_ref = 0.5f;
    req.blend_src = 4;
    req.blend_dst = 5;
    req.cull_face = 0;
    req.depth_func = 3;
    req.line_stipple_factor = 2;
    req.line_stipple_pattern = 0xF0F0;
    req.line_width = 2;
    req.polygon_mode_front = 1;
    req.polygon_mode_back = 1;
    req.point_size = 3;
    req.front_face = 1;
    // GL starts with smooth shading and exponential fog, so these differ from the capture.
    req.shade_model = 0;
    req.fog_mode = 2;
    req.fog_density = 0.25f;
    req.fog_color[0] = 1;
    req.depth_mask = 0;
    req.polygon_offset_factor = 1;
    req.polygon_offset_units = 2;
    render_state eff;
    // Created after the context, because the capture itself resets the line stipple and that call
    // would otherwise appear in the recorded order.
    gl_recorder rec;
    dc.set_render_state(req, eff);
    std::vector<std::string> names;
    // Capability switches are filtered out, so the test fixes the order of the parameter calls
    // only.
    for (const auto &c : rec.calls)
        if (c.name != "glEnable" && c.name != "glDisable")
            names.push_back(c.name);
    const std::vector<std::string> expected = {
        "glAlphaFunc",  "glBlendFunc", "glCullFace", "glDepthFunc", "glLineStipple", "glLineWidth", "glPolygonMode",
        "glPointSize", "glFrontFace", "glShadeModel", "glFogi",     "glFogf",        "glFogfv",     "glDepthMask",
        "glPolygonOffset"};
    EXPECT_EQ(names, expected);
    // Front and back modes are both 1, so they are merged into a single call for both faces.
    EXPECT_EQ(rec.calls_of("glPolygonMode")[0].args[0], GL_FRONT_AND_BACK);
    EXPECT_EQ(rec.calls_of("glFogf")[0].args[0], GL_FOG_DENSITY);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP2);
    GLboolean depth_mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    EXPECT_EQ(depth_mask, GL_FALSE);
}

TEST_F(RenderState, DisabledParametersAreNeitherSentNorCached)
{
    draw_context dc(&resources, kOrigin, false);
    render_state req;
    // Both functions are requested, but no capability that uses them is enabled.
    req.mask = kStateAlphaFunc | kStateBlendFunc;
    req.alpha_func = 4;
    req.alpha_ref = 0.5f;
    req.blend_src = 4;
    req.blend_dst = 5;
    render_state eff;
    gl_recorder rec;
    dc.set_render_state(req, eff);
    EXPECT_EQ(rec.count("glAlphaFunc"), 0u);
    EXPECT_EQ(rec.count("glBlendFunc"), 0u);
    // The cache must keep 7, the value GL really has. If it took the unsent 4, enabling the alpha
    // test later would find no difference and GL would never get the new function.
    EXPECT_EQ(dc.current_state.alpha_func, 7);

    req.enable_bits = kCapAlphaTest;
    dc.set_render_state(req, eff);
    auto alpha = rec.calls_of("glAlphaFunc");
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].args[0], GL_GREATER);
    EXPECT_EQ(alpha[0].args[1], 0.5);
    EXPECT_EQ(rec.count("glBlendFunc"), 0u);
    GLint func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);
}

TEST_F(RenderState, NanLineWidthIsAlwaysSent)
{
    draw_context dc(&resources, kOrigin, false);
    render_state req;
    req.mask = kStateLineWidth;
    // NaN compares unequal even to itself, so the cached width never matches the request and the
    // call is repeated each time.
    req.line_width = std::numeric_limits<float>::quiet_NaN();
    render_state eff;
    gl_recorder rec;
    dc.set_render_state(req, eff);
    dc.set_render_state(req, eff);
    EXPECT_EQ(rec.count("glLineWidth"), 2u);
}

TEST_F(RenderState, ColorMaterialOffResendsCachedMaterial)
{
    draw_context dc(&resources, kOrigin, false);
    render_state with;
    with.enable_bits = kCapColorMaterial;
    render_state eff;
    dc.set_render_state(with, eff);
    // Colour tracking overwrites GL's ambient and diffuse; the cache keeps the material.
    glColor4f(0, 1, 0, 1);
    gl_recorder rec;
    render_state without;
    // Leaving out kCapColorMaterial turns tracking off. The cached ambient and diffuse must then
    // be sent again, since comparing against the cache alone would show no difference while GL
    // holds the tracked colour.
    dc.set_render_state(without, eff);
    auto sent = rec.calls_of("glMaterialfv");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].args[0], GL_FRONT_AND_BACK);
    EXPECT_EQ(sent[0].args[1], GL_AMBIENT);
    EXPECT_EQ(sent[1].args[1], GL_DIFFUSE);
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // Green tracking would have left 0 in red and 1 in green; 0.8 in both shows that the cached
    // material is back.
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.8f);
}

TEST_F(RenderState, MaterialPairsSendOnlyTheFacesThatDiffer)
{
    material_state eff;
    const GLfloat other[4] = {0.1f, 0.1f, 0.1f, 1};
    // Set before the context is built, so that the captured back diffuse differs from the front.
    glMaterialfv(GL_BACK, GL_DIFFUSE, other);
    draw_context fresh(&resources, kOrigin, false);
    material_state req;
    req.mask = kMaterialDiffuseFront | kMaterialDiffuseBack;
    const float v[4] = {0.5f, 0.5f, 0.5f, 1};
    std::memcpy(req.diffuse_front, v, sizeof v);
    std::memcpy(req.diffuse_back, v, sizeof v);
    // The cache holds back 0.1 and front 0.8: both differ, one call for both faces.
    gl_recorder rec;
    EXPECT_EQ(fresh.set_material(req, eff), req.serial);
    EXPECT_EQ(fresh.applied_material, req.serial);
    auto sent = rec.calls_of("glMaterialfv");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], GL_FRONT_AND_BACK);
    EXPECT_EQ(sent[0].args[1], GL_DIFFUSE);

    // Equal values that differ from the cache in the front only go to GL_FRONT alone.
    const float front_only[4] = {0.5f, 0.5f, 0.5f, 1};
    // The cache is edited directly, without touching GL, to set up a front that differs in one
    // component and a back that already matches the request.
    std::memcpy(fresh.current_material.diffuse_front, v, sizeof v);
    fresh.current_material.diffuse_front[0] = 0.9f;
    std::memcpy(fresh.current_material.diffuse_back, front_only, sizeof front_only);
    rec.clear();
    // The request has the same serial as in the call before, yet it is sent: the values decide
    // what is skipped, not the id.
    fresh.set_material(req, eff);
    sent = rec.calls_of("glMaterialfv");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], GL_FRONT);

    // Nothing differs: nothing is sent, the colour included.
    rec.clear();
    fresh.set_material(req, eff);
    EXPECT_TRUE(rec.calls.empty());

    // Different faces: each face that differs gets its own call; shininess goes by glMaterialf.
    req.mask |= kMaterialShininessBack | kMaterialColor;
    // The front request still equals the cache at 0.5, so only the back, now 0.25 in red, needs a
    // call.
    req.diffuse_back[0] = 0.25f;
    req.shininess_back = 8;
    req.color[1] = 0.5f;
    rec.clear();
    fresh.set_material(req, eff);
    sent = rec.calls_of("glMaterialfv");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], GL_BACK);
    auto shininess = rec.calls_of("glMaterialf");
    ASSERT_EQ(shininess.size(), 1u);
    EXPECT_EQ(shininess[0].args[0], GL_BACK);
    EXPECT_EQ(shininess[0].args[2], 8.0);
    EXPECT_EQ(rec.count("glColor4fv"), 1u);
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(color[1], 0.5f);
}

TEST_F(RenderState, PolygonStipples)
{
    // The tiles repeat 4 times across and down.
    const uint8_t *seven = polygon_stipple_pattern(7);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(seven[i], 0xAA);
    const uint8_t *two = polygon_stipple_pattern(2);
    EXPECT_EQ(two[0], 0x11);
    EXPECT_EQ(two[3], 0x11);
    // A stipple is 32 rows of 4 bytes, so index 4 begins the second row. Index 32 begins row 8,
    // where the 8-row tile starts over.
    EXPECT_EQ(two[4], 0x22);
    EXPECT_EQ(two[32], 0x11);
    // Indices with no pattern of their own, such as 42 and 255, fall back to pattern 40, the solid
    // one. Index 41 is the opposite: all bits clear, so nothing is drawn.
    EXPECT_EQ(polygon_stipple_pattern(42), polygon_stipple_pattern(40));
    EXPECT_EQ(polygon_stipple_pattern(255), polygon_stipple_pattern(40));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(polygon_stipple_pattern(41)[i], 0);

    draw_context dc(&resources, kOrigin, false);
    render_state req;
    req.enable_bits = kCapPolygonStipple;
    // With culling and the depth test off, neither the quad's winding nor old depth values can
    // remove pixels that the stipple lets through.
    req.disable_bits = kCapCullFace | kCapDepthTest;
    req.mask = kStatePolygonStipple;
    req.polygon_stipple = 7;
    render_state eff;
    gl_recorder rec;
    dc.set_render_state(req, eff);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    scene_test::image img = win().read();
    save(img);
    // 0xAA: the leftmost pixel of each byte is drawn, so even columns are white and odd black.
    for (int y : {0, 17, 60, 119})
        for (int x : {0, 1, 2, 3, 80, 81, 158, 159})
            EXPECT_TRUE(img.near(x, y, x % 2 == 0 ? scene_test::rgba{255, 255, 255, 255} : scene_test::rgba{0, 0, 0, 255}, 2))
                << x << "," << y;

    // An index of 255 draws the solid pattern.
    rec.clear();
    req.polygon_stipple = 255;
    dc.set_render_state(req, eff);
    auto sent = rec.calls_of("glPolygonStipple");
    ASSERT_EQ(sent.size(), 1u);
    // Recorded arguments are doubles, so the pattern's address is converted to a number the same
    // way before the comparison.
    EXPECT_EQ(sent[0].args[0], static_cast<double>(reinterpret_cast<uintptr_t>(polygon_stipple_pattern(40))));
}

TEST(RenderStateRecords, UnlitStatesAndTheDepthGuard)
{
    ORVA::intrusive_ptr<render_state> target;
    // With true the state is for opaque drawing: blending off and depth writes on. The function
    // fills the empty pointer with a record whose only reference is target's.
    make_unlit_state(target, true);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->get_ref_count(), 1);
    EXPECT_EQ(target->enable_bits, kCapDepthTest);
    EXPECT_EQ(target->disable_bits, kCapLighting | kCapBlend);
    EXPECT_EQ(target->mask, kStateDepthFunc | kStateDepthMask);
    EXPECT_EQ(target->depth_func, 3);
    EXPECT_EQ(target->depth_mask, 1);
    const uint32_t first = target->serial;

    // With false, blending is on and depth writes are off, while the depth test stays on. The
    // target ends up with a new serial, so it is not taken for the record made before.
    make_unlit_state(target, false);
    EXPECT_NE(target->serial, first);
    EXPECT_EQ(target->enable_bits, kCapDepthTest | kCapBlend);
    EXPECT_EQ(target->disable_bits, kCapLighting);
    EXPECT_EQ(target->mask, kStateDepthFunc | kStateDepthMask | kStateBlendFunc);
    EXPECT_EQ(target->blend_src, 4);
    EXPECT_EQ(target->blend_dst, 5);
    EXPECT_EQ(target->depth_mask, 0);

    render_state shared;
    // The guard copies the four fields along with the record's address, so it has to be built
    // before the override changes them.
    draw_context::depth_override_guard guard{&shared, shared.mask, shared.enable_bits, shared.disable_bits,
                                             shared.depth_func};
    shared.mask |= kStateDepthFunc;
    shared.depth_func = 7;
    shared.disable_bits |= kCapDepthTest;
    // Despite its name, this puts back the mask, the capability bits and the depth function saved
    // in the guard; the fresh record had 0, 0 and 1.
    draw_context::restore_color(guard);
    EXPECT_EQ(shared.mask, 0u);
    EXPECT_EQ(shared.disable_bits, 0u);
    EXPECT_EQ(shared.depth_func, 1);

    // The uncounted tag fixes the count at -1, the same mark that the default state held inside
    // view_resources carries.
    material_state defaults(uncounted);
    defaults.set_defaults();
    EXPECT_EQ(defaults.get_ref_count(), -1);
    EXPECT_EQ(defaults.mask, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(defaults.diffuse_back[2], 0.8f);
    EXPECT_EQ(defaults.emission_front[3], 1.0f);
    view_resources resources;
    // These are the same words that applying an empty record produced: together they cover all 16
    // bits with no overlap.
    EXPECT_EQ(resources.default_state.enable_bits, 0x000Cu);
    EXPECT_EQ(resources.default_state.disable_bits, 0xFFF3u);
    EXPECT_EQ(resources.default_state.get_ref_count(), -1);
}

} // namespace render_state_tests
