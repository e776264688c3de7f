// The view resources on a headless context: the standard records read back through a draw
// context, the colour and level tables, the fonts at a resolution, the pane alpha, the style
// states, the fog program drawn, and the release of the off-screen set.
#include "gl_test_kit.h"
#include "packaged_fonts.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>
#include <orva/xbuffer.h>

#include "gl_api.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace view_resources_tests
{
using namespace ORVA::detail;
using ORVA::intrusive_ptr;
using scene_test::rgba;

namespace
{
// Tests that draw or read GL state use this fixture: each one starts with the base's context and
// with the extension entry points loaded on it.
class ViewResources : public scene_test::gl_test
{
protected:
    // The suite's set-up runs before the first test's SetUp, so the font choice is in force before
    // set_up() or build_fonts() loads a face.
    static void SetUpTestSuite() { scene_test::use_packaged_fonts(); }
    void SetUp() override
    {
        // The base goes first: load_gl_extensions asks the context what it offers, so one has to
        // be current by then.
        gl_test::SetUp();
        // The support log is shared, so its output is switched off just around the loading and on
        // again afterwards, whatever it was before.
        support_log().set_disable_output(true);
        load_gl_extensions(0);
        support_log().set_disable_output(false);
    }
};

// Set-up loads the fonts: the packaged faces only, as everywhere in these tests.
class ViewResourcesStates : public ::testing::Test
{
protected:
    // The base here is plain testing::Test, not gl_test: these tests run set_up() without opening
    // a window and check the fields of the records rather than GL.
    static void SetUpTestSuite() { scene_test::use_packaged_fonts(); }
};

const ORVA::point_3<double> kOrigin{0, 0, 0};

// glGetIntegerv writes as many values as the name has, up to four for the names used here, so the
// buffer has room for four and the first is returned. A name with several values of interest, such
// as GL_POLYGON_MODE, is read directly in the test.
GLint get_int(GLenum name)
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(name, v);
    return v[0];
}

float get_float(GLenum name)
{
    GLfloat v[4] = {0, 0, 0, 0};
    glGetFloatv(name, v);
    return v[0];
}

// The record's serial id, whichever kind it is.
uint32_t serial_of(view_resources &r, int n)
{
    // Materials and states share one index range, and the lookup of the wrong kind gives null, so
    // a null material means a state. An index outside the range gives null for both and would be
    // dereferenced below; callers keep n within 0 to kStandardRecords - 1.
    if (material_state *m = r.standard_material(n))
        return m->serial;
    return r.standard_state(n)->serial;
}

// Picks the kind as serial_of does, with the same limit on n. A count of -1 marks a record that
// reference counting leaves alone, as fits members that live inside view_resources.
int32_t count_of(view_resources &r, int n)
{
    if (material_state *m = r.standard_material(n))
        return m->get_ref_count();
    return r.standard_state(n)->get_ref_count();
}
} // namespace

// Constructing view_resources is enough for this test: serials, kinds and counts are settled
// before set_up(), and no fixture or context is needed.
TEST(ViewResourcesRecords, StandardRecordsHaveSerialIdsInMemoryOrderAndAreNeverCounted)
{
    view_resources r;
    const int materials[] = {0, 10, 11, 12, 13, 14, 26, 28, 29, 30, 47, 48};
    int kinds = 0;
    for (int n = 0; n < view_resources::kStandardRecords; ++n)
    {
        const bool is_material = r.standard_material(n) != nullptr;
        // Unequal booleans mean exactly one of the two lookups succeeds, so no index is both a
        // material and a state, and none is neither.
        EXPECT_NE(is_material, r.standard_state(n) != nullptr) << n;
        kinds += is_material ? 1 : 0;
        // Serials are compared with record 0's and not with fixed numbers, so the test does not
        // depend on where the numbering starts. Record 7, for example, has to be serial_of(0) + 7.
        EXPECT_EQ(serial_of(r, n), serial_of(r, 0) + static_cast<uint32_t>(n)) << n;
        EXPECT_EQ(count_of(r, n), -1) << n;
    }
    // The count and the list are checked together: twelve materials in all and each listed index
    // being one leave no room for a material outside the list.
    EXPECT_EQ(kinds, static_cast<int>(std::size(materials)));
    for (int n : materials)
        EXPECT_NE(r.standard_material(n), nullptr) << n;
    // Index 53 is the last record, so 54 and -1 probe just past both ends of the range; the
    // lookups answer null there instead of reading outside it.
    EXPECT_EQ(r.standard_state(54), nullptr);
    EXPECT_EQ(r.standard_material(-1), nullptr);
    // The defaults come after the standard records.
    EXPECT_EQ(r.default_material.serial, serial_of(r, 53) + 1);
    // The default material takes the serial after record 53 and the default state the one after
    // that, so inserting a record shifts both along with everything behind it.
    EXPECT_EQ(r.default_state.serial, serial_of(r, 53) + 2);
    EXPECT_EQ(r.standard_state(5), &r.panel_text_state);
    EXPECT_EQ(r.standard_state(41), &r.overlay_text_state);
    EXPECT_EQ(r.standard_material(26), &r.bowl_material);
    EXPECT_EQ(r.standard_state(27), &r.bowl_state);
}

// These values come from the constructor alone; set_up() is not called, so a change here means a
// changed initialiser.
TEST(ViewResourcesRecords, ColourAndLevelTablesHoldTheirConstructionValues)
{
    view_resources r;
    EXPECT_EQ(r.landuse_colors.table17[0], 0u);
    EXPECT_EQ(r.landuse_colors.table17[4], 0xC0A4C0FFu);
    EXPECT_EQ(r.landuse_colors.table17[16], 0xC0FF0000u);
    EXPECT_EQ(r.landuse_colors.table25[1], 0xC00000FFu);
    EXPECT_EQ(r.landuse_colors.table25[24], 0xC0FFFFFFu);
    // The two tables have 17 and 25 entries, 42 in all, of four bytes each: 168 bytes. The
    // assertion stops the build if a member or padding is added.
    static_assert(sizeof(ORVA::landuse_palette) == 42 * 4);
    // Seventeen distances, falling from the farthest to 0. Comparing the whole vector checks its
    // length and order as well as the values.
    const std::vector<int32_t> levels = {10000000, 6000000, 3000000, 1000000, 500000, 300000, 160000, 90000, 50000,
                                         30000,    10000,   4000,    2000,    1000,    500,    300,    0};
    EXPECT_EQ(r.level_distances, levels);
    EXPECT_EQ(r.elevation_no_class_color, 0x80FFFFFFu);
    EXPECT_EQ(r.options.flags, 0x04008000u);
    EXPECT_EQ(r.options.wall_color[0], 23);
    EXPECT_EQ(r.options.link_mode, 30);
    // The program and the textures are GL objects, so construction leaves them empty;
    // create_fog_shader() and textures.create() make them later.
    EXPECT_EQ(r.fog_program, nullptr);
    EXPECT_EQ(r.textures.size(), 0u);
    // No depth classes before set-up.
    EXPECT_EQ(r.depth_class_colors[0], 0u);
}

// Checks the configured records first as data and then as the GL state they produce. The draws of
// state below run on one context in a fixed order, and several checks rely on what the state
// before them left behind.
TEST_F(ViewResources, SetUpConfiguresTheRecordsAsTabled)
{
    view_resources r;
    r.set_up();
    const uint32_t classes[5] = {0x80FF0000u, 0x80FFFF00u, 0x8000FF00u, 0x8000FFFFu, 0x800000FFu};
    // Compares all five colours, 20 bytes, at once. The values differ from the zero that the
    // constructor leaves.
    EXPECT_EQ(0, std::memcmp(r.depth_class_colors, classes, sizeof classes));
    EXPECT_EQ(r.grid_color_zero[0], 153);
    EXPECT_EQ(r.grid_color_zero[3], 128);
    EXPECT_EQ(r.grid_color[2], 178);
    EXPECT_EQ(r.screen_dpi, 96);
    for (int t = 0; t < view_resources::kFontRows; ++t)
    {
        // Slot 0 of a pair belongs to the window and slot 1 to the off-screen set. set_up() fills
        // the window's, so slot 1 has to stay empty for every row.
        EXPECT_NE(r.fonts[t].horizontal.sets[0], nullptr) << t;
        EXPECT_NE(r.fonts[t].vertical.sets[0], nullptr) << t;
        EXPECT_EQ(r.fonts[t].horizontal.sets[1], nullptr) << t;
        // Only the six rows of weight 0 have the alternative load.
        const bool plain = t < 3 || t % 2 == 0;
        // With plain as computed, rows 0, 1, 2, 4, 6 and 8 have the alternative and the other odd
        // rows do not. The comparison also fails when a row has one it should lack.
        EXPECT_EQ(r.alt_fonts[t].horizontal.sets[0] != nullptr, plain) << t;
    }
    // An assertion rather than an expectation, since the lines below dereference the font.
    ASSERT_NE(r.fonts[0].horizontal.sets[0], nullptr);
    EXPECT_NE(r.fonts[0].horizontal.sets[0]->hfont(), nullptr) << "MS UI Gothic maps to a packaged face";
    EXPECT_TRUE(r.fonts[0].vertical.sets[0]->is_vert());
    // The weight and the fat flag are separate things: row 3 has a weight, yet its face is not
    // fat, while the alternative of row 0, whose weight is 0, is.
    EXPECT_TRUE(r.fonts[3].horizontal.sets[0]->is_fat() == false);
    EXPECT_TRUE(r.alt_fonts[0].horizontal.sets[0]->is_fat());
    EXPECT_TRUE(r.panel_fonts[3].sets[0]->is_vert());
    for (int i = 0; i < view_resources::kMarkerSizes; ++i)
        ASSERT_NE(r.marker(i), nullptr) << i;
    // At 96 dpi the marker sizes run from 8 pixels at index 0 to 24 at index 5.
    EXPECT_EQ(r.marker(0)->width(), 8);
    EXPECT_EQ(r.marker(5)->height(), 24);

    draw_context c(&r, kOrigin, false);
    // These two records live on the stack, so they are made uncounted: a reference going away must
    // not try to delete them. The same pair is passed to each call below.
    render_state effective{uncounted};
    material_state effective_material{uncounted};

    // 5: blending, depth always, polygon modes line, no depth writes, line smoothing.
    c.set_render_state(r.panel_text_state, effective);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling comes from the default state";
    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_FALSE);
    GLint modes[2] = {0, 0};
    // GL_POLYGON_MODE returns two values, front and back, which is why get_int is not used; the
    // front one is checked.
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

    // 15: lighting, smooth shading, depth always; depth writes back on from the default.
    c.set_render_state(r.state_15, effective);
    // State 15 names neither the polygon mode nor the depth mask. Both were changed by state 5
    // just before, so finding GL_FILL and GL_TRUE shows that unnamed fields fall back to the
    // default state and do not linger.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_TRUE);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);

    // 25: line width 3, line smoothing, depth always.
    c.set_render_state(r.state_25, effective);
    // Width 3 and line smoothing also set up the next check: state 46 has to bring the width back
    // to 1 and turn smoothing off.
    EXPECT_FLOAT_EQ(get_float(GL_LINE_WIDTH), 3.0f);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_ALWAYS);

    // 46: blending and depth always; no line smoothing from the default.
    c.set_render_state(r.state_46, effective);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FLOAT_EQ(get_float(GL_LINE_WIDTH), 1.0f);

    // 33: polygon offset 1, 1, depth less, point size 3.
    c.set_render_state(r.state_33, effective);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FLOAT_EQ(get_float(GL_POLYGON_OFFSET_FACTOR), 1.0f);
    // GL_LESS is also GL's own initial value, but state 46 left GL_ALWAYS behind, so the check
    // does prove that the function was set.
    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FLOAT_EQ(get_float(GL_POINT_SIZE), 3.0f);
    // The default state enables culling, as the check after state 5 shows, so a disabled cull face
    // here means that a record can override an enabled default.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    // 11: the active border ring's material.
    c.set_material(*r.standard_material(11), effective_material);
    GLfloat diffuse[4] = {0, 0, 0, 0};
    // The colour is read back from GL and not from the record, so this covers the whole way
    // through set_material; index 2 is blue and 3 is alpha.
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[2], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.7f);
    // 26: the bowl's colour from the wall colour.
    EXPECT_FLOAT_EQ(r.bowl_material.color[0], 23 / 255.0f);
    EXPECT_FLOAT_EQ(r.bowl_material.color[3], 1.0f);
    EXPECT_EQ(r.bowl_material.mask, kMaterialColor);
    // Record 47 has no field configured after set_up(): it is a scratch record that
    // make_line_state fills on demand.
    EXPECT_EQ(r.material_47.mask, 0u);
}

// Covers both ways to build fonts: create_font for a single pair and build_fonts for the whole
// table, each with a resolution, a set index and -1 as the request to release.
TEST_F(ViewResources, FontsTakeTheirHeightFromTheResolution)
{
    // lfHeight = dpi x height / 96: 120 dpi makes -12 of size 10, 144 dpi -15.
    const auto same_metrics = [](const intrusive_ptr<ORVA::glfont_impl> &font, int32_t height) {
        // A font does not report the height it was asked for, so a reference is loaded with the
        // expected height and the resulting metrics are compared. Height and maximum width are
        // both used to tell neighbouring sizes apart.
        ORVA::glfont_impl reference;
        EXPECT_TRUE(reference.load(L"MS UI Gothic", height, 128, 0, false, false));
        return font->height() == reference.height() && font->max_width() == reference.max_width();
    };
    font_slot_pair pair;
    // 120 x -10 / 96 is -12.5, which is cut to -12. The check against -13 below rules out rounding
    // away from zero.
    ASSERT_TRUE(create_font(pair, 120, 0, L"MS UI Gothic", -10, 128, 0, false));
    EXPECT_TRUE(same_metrics(pair.sets[0], -12));
    EXPECT_FALSE(same_metrics(pair.sets[0], -13));
    EXPECT_EQ(pair.sets[1], nullptr);
    // A resolution of -1 empties the slot and still counts as success, so callers cannot take a
    // true result as proof that a font is there.
    EXPECT_TRUE(create_font(pair, -1, 0, L"MS UI Gothic", -10, 128, 0, false));
    EXPECT_EQ(pair.sets[0], nullptr);

    view_resources r;
    // Set 1 is built on its own at 144 dpi; the window's slot 0 has to stay empty, since each set
    // keeps its own resolution.
    r.build_fonts(144, 1);
    ASSERT_NE(r.fonts[0].horizontal.sets[1], nullptr);
    EXPECT_EQ(r.fonts[0].horizontal.sets[0], nullptr);
    EXPECT_TRUE(same_metrics(r.fonts[0].horizontal.sets[1], -15));
    // The panel fonts start from a smaller height: 144 x -8 / 96 is -12.
    EXPECT_TRUE(same_metrics(r.panel_fonts[0].sets[1], -12));
    r.build_fonts(-1, 1);
    EXPECT_EQ(r.fonts[0].horizontal.sets[1], nullptr);
    EXPECT_EQ(r.panel_fonts[2].sets[1], nullptr);
}

TEST_F(ViewResourcesStates, PaneAlphaSwitchesTheTerrainStatesToBlending)
{
    view_resources r;
    r.set_up();
    // 0.999 shows that anything under 1 blends. NaN compares false with every number, so a test
    // written as alpha < 1 would treat it as opaque; it has to land on the blending side. It comes
    // last because the check after the loop reads the alpha it left.
    for (double alpha : {0.999, std::numeric_limits<double>::quiet_NaN()})
    {
        r.apply_pane_alpha(alpha);
        for (render_state *s : {&r.state_1, &r.state_2, &r.state_3, &r.state_4})
        {
            EXPECT_TRUE(s->enable_bits & kCapBlend) << alpha;
            // The enable and disable bits of one capability exclude each other, so switching
            // blending on has to clear its disable bit as well as set the enable bit.
            EXPECT_FALSE(s->disable_bits & kCapBlend) << alpha;
            EXPECT_EQ(s->depth_mask, 0) << alpha;
            // The mask bit marks depth_mask as a field the state sets itself; the 0 in it would
            // otherwise give way to the default, which writes depth.
            EXPECT_TRUE(s->mask & kStateDepthMask);
        }
    }
    // The alpha reaches the material as it came, without clamping, even when it is NaN.
    EXPECT_TRUE(std::isnan(r.terrain_material.diffuse_back[3]));
    r.apply_pane_alpha(0.5);
    // Just the alpha component follows the pane: the 0.6 stays, while the fourth value of each
    // colour becomes 0.5.
    EXPECT_FLOAT_EQ(r.terrain_material.ambient_front[0], 0.6f);
    EXPECT_FLOAT_EQ(r.terrain_material.ambient_front[3], 0.5f);
    EXPECT_FLOAT_EQ(r.terrain_material.diffuse_back[3], 0.5f);
    EXPECT_FLOAT_EQ(r.terrain_material.color[3], 0.5f);
    EXPECT_EQ(r.terrain_material.mask & 0x1Fu, 0x1Fu);
    // Going back to 1 has to undo all that the loop above did, since the records keep their
    // changes between calls.
    r.apply_pane_alpha(1.0);
    for (render_state *s : {&r.state_1, &r.state_2, &r.state_3, &r.state_4})
    {
        EXPECT_TRUE(s->disable_bits & kCapBlend);
        EXPECT_FALSE(s->enable_bits & kCapBlend);
        EXPECT_EQ(s->depth_mask, 1);
    }
    // The rest of the terrain states is untouched.
    EXPECT_TRUE(r.state_2.enable_bits & kCapLighting);
    EXPECT_TRUE(r.state_4.enable_bits & kCapColorMaterial);
}

// Runs the builders of line and fill states on plain records, without drawing. They reuse shared
// records, so the order of the rows matters as much as their values.
TEST_F(ViewResourcesStates, LineStateClampsTheWidthAndPicksTheStipple)
{
    view_resources r;
    r.set_up();
    struct row
    {
        int32_t style;
        int32_t width;
        uint8_t alpha;
        bool force;
        float expected_width;
        uint16_t pattern;
        bool blend;
    };
    // Widths are clamped to 1 to 100, so 250 gives 100 and 0 and -2 give 1. Styles outside 0 to 4,
    // here 5 and -1, get the solid pattern. Blending follows from an alpha below 255 or from
    // force, as in the opaque row of style 3.
    const row rows[] = {
        {0, 0, 255, false, 1, 0xFFFF, false},  {1, 250, 255, false, 100, 0xEEEE, false},
        {2, 3, 128, false, 3, 0xAAAA, true},   {3, 5, 255, true, 5, 0xEB5A, true},
        {4, 1, 255, false, 1, 0xEAEA, false},  {5, 2, 255, false, 2, 0xFFFF, false},
        {-1, 2, 255, false, 2, 0xFFFF, false}, {0, -2, 255, false, 1, 0xFFFF, false},
    };
    for (const row &t : rows)
    {
        material_state *m = nullptr;
        render_state *s = nullptr;
        const ORVA::shape_line_style line{t.style, t.width, {10, 20, 30, t.alpha}};
        // The last argument asks for smoothing, so just the row of style 2 gets it; the rows after
        // it check that the bit is cleared again.
        ASSERT_TRUE(make_line_state(r, line, m, s, t.force, t.style == 2));
        // Each call hands back the same two records of r, overwritten. A caller has to use the
        // result before it asks for the next line, and no bit of an earlier row may survive: the
        // row of style 4 follows two blended ones and must not blend.
        ASSERT_EQ(m, &r.material_47);
        ASSERT_EQ(s, &r.state_51);
        EXPECT_FLOAT_EQ(s->line_width, t.expected_width) << t.style;
        // The factor stretches each pattern bit over that many pixels, so dashes grow with the
        // line: at width 5 one bit covers 5 pixels.
        EXPECT_EQ(s->line_stipple_factor, static_cast<int16_t>(t.expected_width)) << t.style;
        EXPECT_EQ(s->line_stipple_pattern, t.pattern) << t.style;
        // Stippling is on for solid lines too; the pattern 0xFFFF draws every pixel.
        EXPECT_TRUE(s->enable_bits & kCapLineStipple);
        EXPECT_EQ((s->enable_bits & kCapBlend) != 0, t.blend) << t.style;
        EXPECT_EQ(s->depth_mask, t.blend ? 0 : 1) << t.style;
        EXPECT_EQ((s->enable_bits & kCapLineSmooth) != 0, t.style == 2) << t.style;
        // Comparing with the full value requires all three bits; a plain truth test would pass
        // with one of them.
        EXPECT_EQ(s->mask & 0x2030u, 0x2030u);
        EXPECT_FLOAT_EQ(m->color[1], 20 / 255.0f);
        EXPECT_FLOAT_EQ(m->color[3], t.alpha / 255.0f);
    }

    // Fills: a patterned fill stipples, an opaque one writes depth, an override forces it.
    material_state *m = nullptr;
    render_state *s = nullptr;
    // Alpha 128 makes this fill translucent, so it must not write depth, whereas the opaque fill
    // below does.
    make_surface_color_state(r, ORVA::shape_fill_style{2, 7, {0, 0, 0, 128}}, m, s);
    EXPECT_EQ(s, &r.state_50);
    EXPECT_TRUE(s->enable_bits & kCapPolygonStipple);
    EXPECT_EQ(s->polygon_stipple, 7);
    EXPECT_EQ(s->depth_mask, 0);
    make_surface_color_state(r, ORVA::shape_fill_style{2, 42, {0, 0, 0, 255}}, m, s);
    // Pattern 42 gives no stipple, and the capability is disabled explicitly so that the previous
    // fill's stipple does not stay on.
    EXPECT_TRUE(s->disable_bits & kCapPolygonStipple);
    EXPECT_EQ(s->depth_mask, 1);
    material_state own_material;
    render_state own_state;
    // Unlike the two calls above, this one fills records owned by the caller, and the returned
    // pointers refer to them, so they have to outlive m and s.
    make_fill_state(own_material, own_state, ORVA::shape_fill_style{0, 0, {1, 2, 3, 255}}, 2, m, s);
    EXPECT_EQ(s, &own_state);
    EXPECT_EQ(s->depth_mask, 0) << "override 2 turns depth writes off";
    make_fill_state(own_material, own_state, ORVA::shape_fill_style{0, 0, {1, 2, 3, 4}}, 1, m, s);
    // Override 1 turns depth writes on although alpha 4 still blends: the override changes the
    // depth mask and leaves the blending decision alone.
    EXPECT_EQ(s->depth_mask, 1);
    EXPECT_TRUE(s->enable_bits & kCapBlend);
}

// Fills the window's set 0 and the off-screen set 1 side by side, releases, and checks that just
// set 1 went. current_set decides which one create, find and marker work on.
TEST_F(ViewResources, TextureTableAndTheReleaseOfTheOffscreenSet)
{
    view_resources r;
    EXPECT_EQ(r.textures.find(0), nullptr);
    // Each call appends one entry and returns its index, so the table holds two entries before any
    // texture exists.
    const int64_t a = r.textures.next_slot();
    const int64_t b = r.textures.next_slot();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(r.textures.find(2), nullptr) << "an index equal to the table size";
    ASSERT_NE(r.textures.create(a, 4, 4, kSamplerLinearClamp), nullptr);
    r.build_markers(96, 0);
    // From here textures.create() and marker() act on set 1. Builders that take a set index, such
    // as build_markers, do not depend on this.
    r.current_set = 1;
    r.build_fonts(96, 1);
    r.build_markers(192, 1);
    ASSERT_NE(r.marker(0), nullptr);
    // 8 x 192 / 96 is 16; the window's marker of 8 would show that the wrong set was read.
    EXPECT_EQ(r.marker(0)->width(), 16) << "the current set's markers, at its resolution";
    ASSERT_NE(r.textures.create(b, 4, 4, kSamplerLinearClamp), nullptr);
    EXPECT_EQ(r.textures.find(a), nullptr) << "set 1 of entry a is empty";

    // Called while set 1 is current, so the lookups that follow see the emptied set.
    r.release_gl_objects();
    EXPECT_EQ(r.textures.find(b), nullptr);
    EXPECT_EQ(r.fonts[9].vertical.sets[1], nullptr);
    EXPECT_EQ(r.alt_fonts[0].horizontal.sets[1], nullptr);
    EXPECT_EQ(r.panel_fonts[1].sets[1], nullptr);
    for (int i = 0; i < view_resources::kMarkerSizes; ++i)
    {
        // Both sets are read directly, because marker() would show just the current one.
        EXPECT_EQ(r.marker_sets[1][i], nullptr) << i;
        EXPECT_NE(r.marker_sets[0][i], nullptr) << i << ": the window's markers stay";
    }
    r.current_set = 0;
    EXPECT_NE(r.textures.find(a), nullptr) << "the window's set stays";
    EXPECT_EQ(r.marker(0)->width(), 8);
}

namespace
{
// Adds a draw whose pixels show the fog alpha directly, so the tests can compare colours with the
// formula.
class FogProgram : public ViewResources
{
protected:
    // A white quad over the left half at depth z_left and over the right half at z_right, with
    // the fog program's uniforms set.
    void draw(GLhandleARB program, float z_left, float z_right)
    {
        gl_api &g = gl();
        // Uniforms are set on the program in use, so it has to be bound before the calls below.
        g.glUseProgramObjectARB(program);
        // With identity matrices a vertex at depth z lies about 100 + z from this position. The
        // large offset keeps the x and y of a pixel from mattering: half a unit sideways adds
        // about 0.001.
        g.glUniform4fARB(g.glGetUniformLocationARB(program, "viewPosition"), 0, 0, -100, 1);
        g.glUniform1fARB(g.glGetUniformLocationARB(program, "minDistance"), 99);
        g.glUniform1fARB(g.glGetUniformLocationARB(program, "maxDistance"), 101);
        g.glUniform1fARB(g.glGetUniformLocationARB(program, "maxAlpha"), 1);
        g.glUniform1fARB(g.glGetUniformLocationARB(program, "minAlpha"), 0);
        // Vertices are then clip coordinates, and depths from -1 to 1 are visible, which spans
        // exactly the distances 99 to 101 of the fog range.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Depth test and culling are turned off so that both quads are drawn whatever an earlier
        // state left enabled.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // White blended over the cleared black leaves 255 x alpha in each colour channel.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z_left);
        glVertex3f(0, -1, z_left);
        glVertex3f(0, 1, z_left);
        glVertex3f(-1, 1, z_left);
        glVertex3f(0, -1, z_right);
        glVertex3f(1, -1, z_right);
        glVertex3f(1, 1, z_right);
        glVertex3f(0, 1, z_right);
        glEnd();
        // Back to the fixed pipeline, so that no program stays in use when the test builds another
        // one.
        g.glUseProgramObjectARB(0);
    }
};
} // namespace

TEST_F(FogProgram, FadesWithDistance)
{
    // The ARB entry points used by draw exist only with this capability, so the test stops here
    // without it.
    ASSERT_TRUE(capabilities().has_shader_objects);
    view_resources r;
    r.create_fog_shader();
    ASSERT_NE(r.fog_program, nullptr);
    ASSERT_NE(r.fog_program->handle, 0u);
    // Distances 99.5 and 100.5 from the viewer: alpha 1 - (1 - 0) x 0.25 and x 0.75.
    draw(r.fog_program->handle, -0.5f, 0.5f);
    const scene_test::image img = win().read();
    save(img);
    // The samples lie well inside the left and right halves. 0.75 x 255 is 191 and 0.25 x 255 is
    // 64, with a tolerance of 4 for rounding.
    EXPECT_TRUE(img.near(40, 60, rgba{191, 191, 191, 255}, 4)) << int(img.at(40, 60).r);
    EXPECT_TRUE(img.near(120, 60, rgba{64, 64, 64, 255}, 4)) << int(img.at(120, 60).r);
    // Beyond the range at both ends: full and no alpha.
    r.create_fog_shader();
    // The second build replaces the program, so the handle is read again from fog_program and not
    // kept from the first draw.
    ASSERT_NE(r.fog_program, nullptr);
    // Depths of 0.99 stay within the clip volume. The distances are 99.01 and 100.99, giving
    // alphas of 0.995 and 0.005, or about 254 and 1, which the tolerance of 6 accepts.
    draw(r.fog_program->handle, -0.99f, 0.99f);
    const scene_test::image clamped = win().read();
    save(clamped, "_clamped");
    EXPECT_TRUE(clamped.near(40, 60, rgba{252, 252, 252, 255}, 6)) << int(clamped.at(40, 60).r);
    EXPECT_TRUE(clamped.near(120, 60, rgba{3, 3, 3, 255}, 6)) << int(clamped.at(120, 60).r);
}

TEST_F(FogProgram, ABrokenSourceLeavesNoProgram)
{
    ASSERT_TRUE(capabilities().has_shader_objects);
    view_resources r;
    r.create_fog_shader();
    // A working program comes first, so that the null after the failed build means it was dropped
    // and not that none ever existed.
    ASSERT_NE(r.fog_program, nullptr);
    // The statement lacks its semicolon, so the text inflates correctly and fails in the compiler.
    const char broken[] = "void main() { gl_Position = ftransform() }\n";
    ORVA::xbuffer source;
    // The terminating zero is left out, so the compressed source holds the text alone.
    source.append(broken, sizeof broken - 1);
    ORVA::xbuffer gz;
    ASSERT_TRUE(source.deflate(gz));
    EXPECT_NO_THROW(r.create_fog_shader(gz.data(), gz.size()));
    EXPECT_EQ(r.fog_program, nullptr);
    // Bytes that do not inflate build nothing and keep nothing.
    r.create_fog_shader();
    ASSERT_NE(r.fog_program, nullptr);
    // Plain text is not compressed data, so this fails at the inflating step, before the earlier
    // program is given up. The two failures thus end differently: a source that does not compile
    // clears fog_program, one that does not inflate keeps it.
    EXPECT_NO_THROW(r.create_fog_shader(broken, sizeof broken));
    EXPECT_NE(r.fog_program, nullptr) << "a source that does not inflate changes nothing";
}

} // namespace view_resources_tests
