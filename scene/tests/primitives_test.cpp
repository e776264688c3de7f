// Text, picture, mark and structural primitives on a headless context: pixel probes of what they
// draw, the recording table for what they send, and the marker bitmaps and their painter.
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "packaged_fonts.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view_resources.h>

#include <platform/mono_canvas.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace primitives_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::gl_recorder;
using scene_test::rgba;

namespace
{
constexpr rgba kWhite{255, 255, 255, 255};
constexpr rgba kBlack{0, 0, 0, 255};
constexpr rgba kBlue{0, 0, 255, 255};

// World x and y are window pixels (y up), z in -10 .. 10 with larger z nearer the viewer.
class Primitives : public scene_test::gl_test
{
protected:
    static void SetUpTestSuite() { scene_test::use_packaged_fonts(); }
    void SetUp() override
    {
        gl_test::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 160, 0, 120, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        // The camera of the pane: window y downwards, bottom edge 120.
        camera.window_rect[0] = 0;
        camera.window_rect[1] = 0;
        camera.window_rect[2] = 160;
        camera.window_rect[3] = 120;
        camera.world_to_window = matrix4::identity();
        camera.world_to_window.m[5] = -1;
        camera.world_to_window.m[7] = 119;
        camera.frame_pose.radius = 6370000.0 + 1000;
        camera.frame_pose.tilt = 0.5;
        camera.frustum.count = 0;
    }

    // A blue quad over the window at depth z, written into the depth buffer.
    static void occluder(double z)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColor4f(0, 0, 1, 1);
        glBegin(GL_QUADS);
        glVertex3d(0, 0, z);
        glVertex3d(160, 0, z);
        glVertex3d(160, 120, z);
        glVertex3d(0, 120, z);
        glEnd();
        glColor4f(1, 1, 1, 1);
    }

    intrusive_ptr<glfont_impl> load_font()
    {
        intrusive_ptr<glfont_impl> font(new glfont_impl, true);
        EXPECT_TRUE(font->load(L"Lucida Sans Unicode", 16, 0, 700, false, false));
        return font;
    }

    int count_of(const scene_test::image &img, rgba c) const { return img.count(c, 8); }

    view_resources resources;
    camera_state camera;
};

// A 32-bit BMP of w x h pixels of one colour (blue, green, red, alpha in memory).
image_buffer picture(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    image_buffer img;
    EXPECT_TRUE(img.create32(size2i{w, h}));
    unsigned char *p = img.pixels();
    for (int i = 0; i < w * h; ++i)
    {
        p[4 * i] = b;
        p[4 * i + 1] = g;
        p[4 * i + 2] = r;
        p[4 * i + 3] = 255;
    }
    return img;
}

// A primitive that records its draws in a shared log.
class logging_primitive : public primitive_impl
{
public:
    logging_primitive(std::vector<int> &log, int id) : m_log(log), m_id(id) {}
    void draw(draw_context &) override { m_log.push_back(m_id); }
    void intersect(intersection_context &) override { m_log.push_back(100 + m_id); }
    void intersect_vertices(vertex_pick_record &) override { m_log.push_back(200 + m_id); }

private:
    std::vector<int> &m_log;
    int m_id;
};

// An owner that hides its primitives in every pane but the null one.
class pane_owner : public primitive_owner
{
public:
    bool hidden_in(const view_pane *pane) const noexcept override { return pane != nullptr; }
    void owner_add_reference() noexcept override { ++references; }
    void owner_release() noexcept override { --references; }
    int references = 0;
};
} // namespace

TEST_F(Primitives, TextWithoutCharactersOrFontMakesNoCall)
{
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    static_text_primitive text;
    text.font = load_font();
    text.anchor = point_3<double>{20, 60, 0};
    {
        gl_recorder rec;
        text.draw(c);
        static_fixed_text_primitive<16> fixed;
        fixed.font = text.font;
        fixed.draw(c);
        static_const_text_primitive no_font;
        no_font.chars = L"abc";
        no_font.count = 3;
        no_font.draw(c);
        EXPECT_TRUE(rec.calls.empty()) << rec.calls.front().name;
    }
    // Hidden by its owner: nothing either.
    pane_owner owner;
    text.set_text(L"Ab", 2);
    text.owner = intrusive_ptr<primitive_owner>(&owner, true);
    EXPECT_EQ(owner.references, 1);
    c.pane = reinterpret_cast<view_pane *>(&owner);
    {
        gl_recorder rec;
        text.draw(c);
        EXPECT_TRUE(rec.calls.empty());
    }
    c.pane = nullptr;
    text.draw(c);
    const scene_test::image img = win().read();
    save(img);
    EXPECT_GT(count_of(img, kWhite), 20);
    text.clear();
    EXPECT_EQ(owner.references, 0);
    EXPECT_EQ(text.font, nullptr);
    EXPECT_EQ(text.length(), 2u) << "clear keeps the text";
}

TEST_F(Primitives, FrameAndHalo)
{
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    static_fixed_text_primitive<16> text;
    text.font = load_font();
    text.set_text(L"Hi", 2);
    text.anchor = point_3<double>{40, 50, 0};
    const auto frames = [&](color_4<unsigned char> frame, const wchar_t *chars) {
        text.frame_color = frame;
        text.set_text(chars, std::wcslen(chars));
        gl_recorder rec;
        text.draw(c);
        // A frame is one zoomed pixel.
        return rec.count("glPixelZoom");
    };
    EXPECT_EQ(frames({255, 0, 0, 0}, L"Hi"), 0u) << "alpha 0: no frame";
    EXPECT_EQ(frames({255, 0, 0, 255}, L"\n"), 0u) << "an empty ink box: no frame";
    EXPECT_GT(frames({255, 0, 0, 255}, L"Hi"), 0u);

    // The frames wrote depth at the text's depth.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    text.frame_color = {0, 0, 0, 0};
    // As the overlay texts draw: the text over its halo at the same depth.
    text.state = intrusive_ptr<render_state>(new render_state, true);
    text.state->mask = kStateDepthFunc;
    text.state->depth_func = 7;
    text.halo_font = intrusive_ptr<glfont_impl>(new glfont_impl, true);
    ASSERT_TRUE(text.halo_font->load(L"Lucida Sans Unicode", 16, 0, 700, false, true));
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(text.halo_color, green, sizeof green);
    text.draw(c);
    EXPECT_EQ(c.applied_material, 0u) << "the halo's colour invalidates the material";
    EXPECT_FLOAT_EQ(c.current_material.color[1], 1.0f) << "the colour before the halo is back";
    const scene_test::image img = win().read();
    save(img);
    EXPECT_GT(count_of(img, rgba{0, 255, 0, 255}), 10) << "the fat halo shows around the text";
    EXPECT_GT(count_of(img, kWhite), 10);
}

TEST_F(Primitives, DepthOverrideFollowsTheTilt)
{
    occluder(1);
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    c.camera = &camera;
    static_text_primitive text;
    text.font = load_font();
    text.set_text(L"WW", 2);
    text.anchor = point_3<double>{30, 50, 0};
    text.depth_override = true;
    text.state = intrusive_ptr<render_state>(new render_state, true);
    text.state->mask = kStateDepthFunc;
    text.state->depth_func = 1;
    text.state->disable_bits = kCapDepthTest;
    const render_state before = *text.state;

    camera.frame_pose.tilt = 0.5; // below 60 degrees: GL_LEQUAL, hidden behind the quad
    text.draw(c);
    scene_test::image img = win().read();
    save(img, "_horizon");
    EXPECT_EQ(count_of(img, kWhite), 0);
    EXPECT_EQ(text.state->mask, before.mask);
    EXPECT_EQ(text.state->disable_bits, before.disable_bits);
    EXPECT_EQ(text.state->depth_func, 1);
    EXPECT_EQ(c.applied_state, 0u) << "GL holds the overridden record";

    camera.frame_pose.tilt = 1.5707963267948966; // straight down: GL_ALWAYS
    text.draw(c);
    img = win().read();
    save(img, "_down");
    EXPECT_GT(count_of(img, kWhite), 20);
    EXPECT_EQ(text.state->enable_bits, before.enable_bits);

    // A draw left by an exception puts the record back too.
    gl_recorder rec;
    rec.table.glBitmap = [](GLsizei, GLsizei, GLfloat, GLfloat, GLfloat, GLfloat, const GLubyte *) {
        throw std::runtime_error("bitmap");
    };
    EXPECT_THROW(text.draw(c), std::runtime_error);
    EXPECT_EQ(text.state->mask, before.mask);
    EXPECT_EQ(text.state->depth_func, 1);
    EXPECT_EQ(text.state->disable_bits, before.disable_bits);
}

TEST_F(Primitives, ImagesBehindASurfaceAreHiddenByTheStencilProbe)
{
    occluder(1);
    static_image_primitive image;
    image.picture = picture(10, 10, 255, 255, 255);
    image.position = point_3<double>{50, 60, 0};
    const auto shown = [&](bool with_camera, bool no_test) {
        glClear(GL_STENCIL_BUFFER_BIT);
        draw_context c(&resources, point_3<double>{0, 0, 0}, false);
        c.camera = with_camera ? &camera : nullptr;
        image.no_occlusion_test = no_test;
        // Drawn apart from the quad's colour so each case shows on its own.
        glClear(GL_COLOR_BUFFER_BIT);
        image.draw(c);
        const scene_test::image img = win().read();
        return count_of(img, kWhite);
    };
    EXPECT_EQ(shown(true, false), 0) << "behind the quad";
    EXPECT_EQ(shown(false, false), 100) << "no camera, no probe";
    // Without the probe the picture keeps the depth test while the view looks towards the
    // horizon, and draws over everything when it looks down.
    EXPECT_EQ(shown(true, true), 0) << "no occlusion test, horizon view";
    camera.frame_pose.tilt = 1.5;
    EXPECT_EQ(shown(true, true), 100) << "no occlusion test, looking down";
    EXPECT_EQ(shown(true, false), 100) << "looking down the probe passes always";
    camera.frame_pose.tilt = 0.5;
    image.always_shown = true;
    EXPECT_EQ(shown(true, false), 100);
    image.always_shown = false;
    image.position.z = 2; // in front of the quad
    EXPECT_EQ(shown(true, false), 100);
    save(win().read());
}

TEST_F(Primitives, ImageOffsetsZoomAndChannels)
{
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    static_image_primitive image;
    image.picture = picture(7, 4, 200, 100, 50);
    image.position = point_3<double>{80, 60, 0};
    image.offset_x = FLT_MAX;
    image.zoom_x = 2;
    image.zoom_y = 3;
    image.channel_scale[0] = 51;
    {
        gl_recorder rec;
        image.draw(c);
        const auto moves = rec.calls_of("glBitmap");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args[4], -6.0) << "-(7 / 2) x zoom x";
        EXPECT_EQ(moves[0].args[5], 0.0);
        EXPECT_EQ(rec.count("glDrawPixels"), 1u);
        EXPECT_EQ(rec.count("glPixelTransferf"), 2u) << "the red scale, then back to 1";
    }
    const scene_test::image img = win().read();
    save(img);
    // 14 x 12 pixels from x = 74, red scaled to 40.
    EXPECT_TRUE(img.near(75, 61, rgba{40, 100, 50, 255}, 3)) << int(img.at(75, 61).r);
    EXPECT_TRUE(img.near(87, 71, rgba{40, 100, 50, 255}, 3));
    EXPECT_TRUE(is_clear(img, 73, 61, kBlack));
    EXPECT_TRUE(is_clear(img, 88, 61, kBlack));
    EXPECT_TRUE(is_clear(img, 80, 72, kBlack));
    GLfloat scale = 0;
    glGetFloatv(GL_RED_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f);

    // Pictures that are not what they say are skipped.
    gl_recorder rec;
    static_image_primitive bad;
    bad.picture = picture(4, 4, 1, 2, 3);
    bad.picture.bi()->biHeight = 1 << 20;
    bad.draw(c);
    bad.picture = picture(4, 4, 1, 2, 3);
    bad.picture.bf()->bfOffBits = 0xFFFFFFF0u;
    bad.draw(c);
    bad.picture = picture(4, 4, 1, 2, 3);
    bad.picture.bi()->biBitCount = 4;
    bad.draw(c);
    bad.picture = picture(4, 4, 1, 2, 3);
    bad.picture.bf()->bfType = 0x1234;
    bad.draw(c);
    EXPECT_EQ(rec.count("glDrawPixels"), 0u);
}

TEST_F(Primitives, MarksDrawFilledAndOutlineBitmapsInTheirColours)
{
    intrusive_ptr<marker_bitmap_cache> cache(new marker_bitmap_cache, true);
    ASSERT_TRUE(cache->set_size(16, 16));
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    static_mark_image_primitive mark;
    mark.markers = cache;
    mark.marker_type = 8; // circle; the outline adds an inner circle
    mark.position = point_3<double>{50, 60, 0};
    // As the view's marks draw: depth always, so the outline lies over the fill.
    mark.state = intrusive_ptr<render_state>(new render_state, true);
    mark.state->mask = kStateDepthFunc;
    mark.state->depth_func = 7;
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    std::memcpy(mark.fill_color, red, sizeof red);
    std::memcpy(mark.outline_color, blue, sizeof blue);
    mark.draw(c);
    EXPECT_EQ(c.applied_material, 0u);
    const scene_test::image img = win().read();
    save(img);
    EXPECT_GT(count_of(img, rgba{255, 0, 0, 255}), 20);
    EXPECT_GT(count_of(img, kBlue), 20);
    // The inner circle of the outline, a quarter in, on the red fill.
    EXPECT_TRUE(img.near(46, 60, kBlue, 8));
    EXPECT_TRUE(img.near(50, 60, rgba{255, 0, 0, 255}, 8));
    // Centred on the point: ink within the 16 x 16 box around it.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (!is_clear(img, x, y, kBlack))
            {
                EXPECT_GE(x, 42);
                EXPECT_LT(x, 58);
                EXPECT_GE(y, 52);
                EXPECT_LT(y, 68);
            }

    gl_recorder rec;
    EXPECT_FALSE(cache->draw(point_3<double>{0, 0, 0}, point2i{0, 0}, 22));
    EXPECT_FALSE(cache->draw(point_3<double>{0, 0, 0}, point2i{0, 0}, -1));
    mark.marker_type = 11;
    mark.draw(c);
    EXPECT_EQ(rec.count("glBitmap"), 0u);
}

TEST(MarkerCache, TwentyTwoBitmapsPerSizeWithTheirShapes)
{
    for (int size : {8, 9, 12, 24})
    {
        marker_bitmap_cache cache;
        ASSERT_TRUE(cache.set_size(size, size));
        EXPECT_EQ(cache.row_bytes(), ((((size + 1) & ~1) + 7) / 8 + 3) & ~3);
        EXPECT_EQ(cache.get(22), nullptr);
        for (int index = 0; index < marker_bitmap_cache::kBitmapCount; ++index)
        {
            const unsigned char *bits = cache.get(index);
            ASSERT_NE(bits, nullptr) << index;
            const auto ink = [&](int x, int row) {
                return (bits[row * cache.row_bytes() + x / 8] & (0x80 >> (x % 8))) != 0;
            };
            int count = 0;
            for (int row = 0; row < size; ++row)
                for (int x = 0; x < cache.row_bytes() * 8; ++x)
                    if (ink(x, row))
                    {
                        ++count;
                        EXPECT_LT(x, size) << "size " << size << " index " << index;
                    }
            EXPECT_GT(count, 0) << "size " << size << " index " << index;
        }
        // The same bitmap again is the stored one.
        EXPECT_EQ(cache.get(3), cache.get(3));
    }

    // Types 3 and 5 are types 2 and 4 upside down; the square and circle are symmetric.
    marker_bitmap_cache cache;
    ASSERT_TRUE(cache.set_size(12, 12));
    const int rb = cache.row_bytes();
    const auto row_of = [&](int index, int row) {
        const unsigned char *b = cache.get(index);
        return std::vector<unsigned char>(b + row * rb, b + (row + 1) * rb);
    };
    for (int pair : {2, 4})
        for (int variant : {0, 1})
            for (int row = 0; row < 12; ++row)
                EXPECT_EQ(row_of(2 * pair + variant, row), row_of(2 * (pair + 1) + variant, 11 - row))
                    << "type " << pair << " variant " << variant << " row " << row;
    // The apex of the triangle is at the top: its top filled row (image row 1, stored row 10; the
    // fill's strips start at row 1) is the narrowest.
    const auto width_of = [&](int index, int row) {
        int n = 0;
        for (unsigned char byte : row_of(index, row))
            for (int bit = 0; bit < 8; ++bit)
                n += (byte >> bit) & 1;
        return n;
    };
    EXPECT_LT(width_of(4, 10), width_of(4, 1));
    EXPECT_GT(width_of(6, 10), width_of(6, 1)) << "type 3 points down";
    // The circle fills the box (0, 0) to (10, 10): stored row i is canvas row 11 - i.
    for (int index : {12, 16})
        for (int y = 0; y <= 10; ++y)
            EXPECT_EQ(width_of(index, 11 - y), width_of(index, 11 - (10 - y))) << index << " row " << y;

    // A new size empties the cache.
    ASSERT_TRUE(cache.set_size(20, 10));
    EXPECT_EQ(cache.width(), 20);
    EXPECT_NE(cache.get(0), nullptr);
    EXPECT_FALSE(cache.set_size(0, 5));
    EXPECT_EQ(cache.get(0), nullptr);
}

TEST(PointShape, PaintsWithTheCanvasToolsAndSkipsUnknownTypes)
{
    platform::mono_canvas dc;
    ASSERT_TRUE(dc.create(16, 16, platform::mono_canvas::format::rgb24));
    dc.set_background(0x0000FF); // red
    dc.set_pen(platform::mono_canvas::pen_style::solid, 0x00FF00);
    dc.set_brush(platform::mono_canvas::brush_style::solid, 0xFF0000);
    glDrawPointShape(dc, 11, true, platform::SIZE{16, 16});
    glDrawPointShape(dc, -1, true, platform::SIZE{16, 16});
    int painted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            painted += dc.pixel(x, y) != 0 ? 1 : 0;
    EXPECT_EQ(painted, 0);
    // The filled square is a solid rectangle of the background colour from (2, 2) to (14, 14).
    glDrawPointShape(dc, 0, true, platform::SIZE{16, 16});
    EXPECT_EQ(dc.pixel(2, 2), 0x0000FFu);
    EXPECT_EQ(dc.pixel(14, 14), 0x0000FFu);
    EXPECT_EQ(dc.pixel(15, 15), 0u);
    EXPECT_EQ(dc.pixel(1, 8), 0u);
    // The filled circle uses the pen and the brush.
    ASSERT_TRUE(dc.create(16, 16, platform::mono_canvas::format::rgb24));
    dc.set_pen(platform::mono_canvas::pen_style::solid, 0x00FF00);
    dc.set_brush(platform::mono_canvas::brush_style::solid, 0xFF0000);
    glDrawPointShape(dc, 6, true, platform::SIZE{16, 16});
    EXPECT_EQ(dc.pixel(7, 7), 0xFF0000u);
    EXPECT_EQ(dc.pixel(7, 0), 0x00FF00u);
    EXPECT_EQ(dc.pixel(0, 0), 0u);
}

TEST_F(Primitives, StructuralPrimitivesDrawTheirChildrenInOrder)
{
    std::vector<int> log;
    draw_context c(&resources, point_3<double>{0, 0, 0}, false);
    static_compound_primitive compound;
    for (int id : {1, 2, 3})
        compound.children.push_back(intrusive_ptr<primitive_impl>(new logging_primitive(log, id), true));
    static_translate_primitive translate;
    translate.child = intrusive_ptr<primitive_impl>(new logging_primitive(log, 4), true);
    static_rotate_primitive rotate;
    rotate.child = intrusive_ptr<primitive_impl>(new logging_primitive(log, 5), true);
    static_clip_plane clip;
    clip.child = intrusive_ptr<primitive_impl>(new logging_primitive(log, 6), true);
    compound.children.push_back(intrusive_ptr<primitive_impl>(&translate, true));
    compound.children.push_back(intrusive_ptr<primitive_impl>(&rotate, true));
    compound.children.push_back(intrusive_ptr<primitive_impl>(&clip, true));
    {
        gl_recorder rec;
        compound.draw(c);
        EXPECT_EQ(rec.count("glPushMatrix"), 2u);
        EXPECT_EQ(rec.count("glPopMatrix"), 2u);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    log.clear();
    vertex_pick_record record{};
    compound.intersect_vertices(record);
    EXPECT_EQ(log, (std::vector<int>{201, 202, 203, 206}));
    compound.children.clear();
    static_clip_plane empty;
    gl_recorder rec;
    empty.draw(c);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Primitives, TranslateAndClipPlanesAreInWorldCoordinates)
{
    // A white square drawn by a translate primitive, cut by the plane x >= 1050 (world).
    class square : public primitive_impl
    {
    public:
        void draw(draw_context &) override
        {
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            glVertex3d(0, 0, 0);
            glVertex3d(40, 0, 0);
            glVertex3d(40, 40, 0);
            glVertex3d(0, 40, 0);
            glEnd();
        }
        void intersect(intersection_context &) override {}
        void intersect_vertices(vertex_pick_record &) override {}
    };
    glDisable(GL_DEPTH_TEST);
    for (double origin_x : {1000.0, 980.0})
    {
        glClear(GL_COLOR_BUFFER_BIT);
        draw_context c(&resources, point_3<double>{origin_x, 0, 0}, false);
        // The translate primitive first, so that it outlives the clip plane that holds it.
        static_translate_primitive move;
        move.position = point_3<double>{1030, 40, 0};
        move.child = intrusive_ptr<primitive_impl>(new square, true);
        static_clip_plane clip;
        clip.planes[2][0] = 2; // 2x - 2100 >= 0
        clip.planes[2][3] = -2100;
        clip.plane_flags = 1u << 2;
        clip.child = intrusive_ptr<primitive_impl>(&move, true);
        clip.draw(c);
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE2));
        const scene_test::image img = win().read();
        save(img, origin_x == 1000.0 ? "_1000" : "_980");
        // The square covers world x 1030 .. 1070, drawn at x - origin; the cut is at world 1050.
        const int cut = static_cast<int>(1050 - origin_x);
        const int right = static_cast<int>(1070 - origin_x);
        EXPECT_TRUE(is_clear(img, cut - 2, 60, kBlack)) << origin_x;
        EXPECT_TRUE(img.near(cut + 2, 60, kWhite, 2)) << origin_x;
        EXPECT_TRUE(img.near(right - 2, 60, kWhite, 2)) << origin_x;
        EXPECT_TRUE(is_clear(img, right + 2, 60, kBlack)) << origin_x;
    }
}

TEST(Matrix4Rotation, AxesAndTheGeneralCase)
{
    matrix4 m;
    matrix4::rotation(m, vector_3<double>{0, 0, 0}, 0.7);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    for (double t : {0.3, -1.2, 2.5})
    {
        matrix4 a, b, c;
        matrix4::rotation(a, vector_3<double>{0, 0, -1}, t);
        matrix4::rotation(b, vector_3<double>{0, 0, 1}, -t);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], 1e-15) << i;
        // A tilted axis through the general formula agrees with the axis case it leans towards,
        // and turns a vector perpendicular to the axis by t.
        matrix4::rotation(c, vector_3<double>{0, 0, 1e-300 + 1}, t);
        const point_3<double> p = c.transform(point_3<double>{1, 0, 0});
        EXPECT_NEAR(p.x, std::cos(t), 1e-12);
        EXPECT_NEAR(p.y, std::sin(t), 1e-12);
        matrix4 g;
        matrix4::rotation(g, vector_3<double>{1, 1, 1}, t);
        const point_3<double> axis = g.transform(point_3<double>{2, 2, 2});
        EXPECT_NEAR(axis.x, 2, 1e-12);
        EXPECT_NEAR(axis.z, 2, 1e-12);
        const point_3<double> q = g.transform(point_3<double>{1, -1, 0});
        const double cosine = (q.x * 1 + q.y * -1) / 2;
        EXPECT_NEAR(cosine, std::cos(t), 1e-12);
    }
    // Rotating x towards y about z by 90 degrees; about -x by 90 degrees takes y to -z.
    matrix4::rotation(m, vector_3<double>{0, 0, 5}, 1.5707963267948966);
    const point_3<double> p = m.transform(point_3<double>{1, 0, 0});
    EXPECT_NEAR(p.y, 1, 1e-15);
    matrix4::rotation(m, vector_3<double>{-2, 0, 0}, 1.5707963267948966);
    const point_3<double> q = m.transform(point_3<double>{0, 1, 0});
    EXPECT_NEAR(q.z, -1, 1e-15);
}

TEST(FormatText128, FitsOrFails)
{
    wchar_t buffer[128];
    EXPECT_EQ(format_text128(buffer, L"%d m", 250), 5);
    EXPECT_STREQ(buffer, L"250 m");
    EXPECT_EQ(format_text128(buffer, L"%s", std::wstring(127, L'a').c_str()), 127);
    EXPECT_EQ(format_text128(buffer, L"%s", std::wstring(128, L'a').c_str()), -1);
    EXPECT_EQ(format_text128(buffer, L"%n", nullptr), -1);
}

} // namespace primitives_tests
