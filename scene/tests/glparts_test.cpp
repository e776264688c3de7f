// Models written by the model writer: loading and its checks, placement against the local frame,
// the alpha rules, drawing on the headless context, picking and the textures of two contexts.
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "model_fixture.h"
#include "objects/model_writer.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/glparts.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace glparts_tests
{
namespace
{
using namespace ORVA;
using namespace ORVA::detail;
namespace mw = ORVA::model_writer;
using scene_test::cube;
using scene_test::red_cube;
using scene_test::red_part;
using scene_test::rgba;

// Radians per degree. latlonalt takes its angles in radians, while the headings and the stored
// rotation_angle are in degrees, so a latitude of 90 is passed as 90 * kDeg, about 1.5708.
constexpr double kDeg = 0.017453292519943295;
const rgba kRed{255, 0, 0, 255};
const rgba kBlue{0, 0, 255, 255};
const rgba kBlack{0, 0, 0, 255};

// A 2 x 2 picture of one colour, as an encoded bitmap.
xbuffer picture(uint8_t r, uint8_t g, uint8_t b)
{
    image_buffer image;
    // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
    // function that returns a buffer.
    EXPECT_TRUE(image.create24(size2i{2, 2}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            // Rows are stepped by scanline_bytes() and not by the 6 bytes that two pixels take, so
            // padding at the end of a row cannot shift the second one.
            unsigned char *p = image.pixels() + y * image.scanline_bytes() + 3 * x;
            // The bytes of a pixel run blue, green, red.
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return image.buffer();
}

// Copies the bytes out, as a cast pointer would break the aliasing rules and might be misaligned.
// Nothing is range checked: at + sizeof(T) must lie within the buffer.
template <class T> T field(const xbuffer &b, size_t at)
{
    T v;
    std::memcpy(&v, b.cdata() + at, sizeof v);
    return v;
}
// Writes in place, so the tests first give the buffer bytes of its own through resize. Callers
// spell out uint32_t because a plain literal or a size_t would otherwise pick the number of bytes
// written.
template <class T> void set_field(xbuffer &b, size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof v);
}

// The rotation of a placed model read back from its placed corners: the box from (0, 0, 0) to
// (1, 1, 1) has its x, y and z edges at corners 3, 1 and 4.
struct frame
{
    vector_3<double> x, y, z;
    point_3<double> origin;
};
// Works for a model whose box is the unit cube: the edges are plain corner differences and come
// out with length 1 because the box has side 1. For another box they would carry its size as well
// as the rotation.
frame placed_frame(const glparts &m)
{
    point_3<double> c[8];
    EXPECT_TRUE(m.get_bounds(c, sizeof c));
    const auto edge = [&c](int k) { return vector_3<double>{c[k].x - c[0].x, c[k].y - c[0].y, c[k].z - c[0].z}; };
    return {edge(3), edge(1), edge(4), c[0]};
}

void expect_near(const vector_3<double> &a, const vector_3<double> &b, double tolerance, const char *what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The smallest model with a known box: two vertices of three floats, at (0, 0, 0) and (1, 1, 1),
// drawn as points. It has no part table and no images.
xbuffer unit_box_model()
{
    mw::model m;
    mw::block b{0, 2, {0, 0, 0, 1, 1, 1}, {{mode_points, 0, {0, 1}}}};
    m.blocks.push_back(b);
    return mw::write(m);
}

// Puts a model, the eye and the GL matrices at one known place, so that the tests can predict
// pixels and distances. The contexts point to resources and camera; m_contexts is declared after
// them and is therefore destroyed first.
class Models : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
        // Ortho view of 4 x 3 m (40 pixels a metre) looking down on the place at latitude 0,
        // longitude 0 from 10 m above it: screen right is east, up is north.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 4 m over 160 pixels and 3 m over 120 give the same 40 pixels a metre both ways, and the
        // place itself falls on pixel (80, 60).
        glOrtho(-2, 2, -1.5, 1.5, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The matrix has its eye at the origin and holds the turn alone; the real position goes to
        // draw_context as eye. Screen right is direction x up: (-1, 0, 0) x (0, 0, 1) = (0, 1, 0),
        // which is east at longitude 0.
        gluLookAt(0, 0, 0, -1, 0, 0, 0, 0, 1);
        clear(0, 0, 0);
        camera.frustum.count = 1;
        // Everything below 10 m above the place is in front of the eye.
        camera.frustum.planes[0] = plane(-1, 0, 0, earth_radius + 10);
    }
    // Depth is reset along with colour because a test draws several times into the same window,
    // and depths left from one draw could hide the next.
    void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Makes a new context per call, so applied material and state do not carry over from an
    // earlier draw. The reference stays valid until the test ends: growing the vector moves the
    // pointers, not the contexts.
    draw_context &context(bool offscreen = false)
    {
        m_contexts.push_back(std::make_unique<draw_context>(&resources, eye, offscreen));
        m_contexts.back()->camera = &camera;
        return *m_contexts.back();
    }
    // A context keeps its nearest hit, so a new ray needs a new one. The directions used here have
    // length 1, which lets the tests read nearest in metres.
    std::unique_ptr<intersection_context> pick(const point_3<double> &from, const vector_3<double> &direction)
    {
        return std::make_unique<intersection_context>(from, direction, &resources.default_state,
                                                      point_3<double>{0, 0, 0}, 1e-9);
    }
    // The load has to come first, since a place set on an unloaded model is ignored. At latitude
    // 0, longitude 0 and altitude 0 the model's origin lands at (earth_radius, 0, 0), 10 m below
    // the eye.
    glparts placed(const xbuffer &data)
    {
        glparts m;
        EXPECT_TRUE(m.load(data));
        m.set_place(latlonalt(0, 0, 0), {0, 0, 0}, {0});
        return m;
    }

    const point_3<double> eye{earth_radius + 10, 0, 0};
    view_resources resources;
    camera_state camera;

private:
    std::vector<std::unique_ptr<draw_context>> m_contexts;
};
} // namespace

TEST_F(Models, LoadBoundsAndSignature)
{
    mw::model m;
    m.blocks.push_back(mw::block{0, 2, {-1, 2, -3, 4, 5, 6}, {}});
    m.blocks.push_back(mw::block{6, 1, {100, 100, 100}, {}}); // unknown layout: left out
    m.blocks.push_back(mw::block{2, 0, {}, {}});               // no vertices: left out
    m.blocks.push_back(mw::block{1, 1, {7, -8, 0, 1, 1, 1, 1}, {}});
    glparts model;
    point_3<double> c[8];
    model.set_place(latlonalt(0.5, 0.5, 0), {1, 2, 3}, {4});
    latlonalt place;
    vector_3<double> offset;
    degree_2<double> heading;
    ASSERT_TRUE(model.get_place(place, offset, heading));
    EXPECT_EQ(place.altitude, 0) << "set_place before loading is ignored";
    ASSERT_TRUE(model.load(mw::write(m)));
    EXPECT_TRUE(model.is_loaded());
    EXPECT_FALSE(model.is_load_failed());
    ASSERT_TRUE(model.get_original_bounds(c, sizeof c));
    // The box joins the two known blocks: x from -1 to 7, y from -8 to 5, z from -3 to 6. Had the
    // layout 6 block been counted, the upper limits would be 100. Corners 0 to 3 go round the
    // lower face and 4 to 7 repeat them at the upper z.
    const point_3<double> expected[8] = {{-1, -8, -3}, {-1, 5, -3}, {7, 5, -3}, {7, -8, -3},
                                         {-1, -8, 6},  {-1, 5, 6},  {7, 5, 6},  {7, -8, 6}};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(c[k].x, expected[k].x) << "corner " << k;
        EXPECT_EQ(c[k].y, expected[k].y) << "corner " << k;
        EXPECT_EQ(c[k].z, expected[k].z) << "corner " << k;
    }
    // The size must match exactly: 8 corners of 3 doubles take 192 bytes, and one byte less or
    // more is refused.
    for (size_t size : {191u, 193u})
    {
        EXPECT_FALSE(model.get_bounds(c, size));
        EXPECT_FALSE(model.get_original_bounds(c, size));
    }
    EXPECT_TRUE(model.get_bounds(c, 192));
    EXPECT_EQ(model.impl()->position.x, 0) << "a model stays at the origin until it is placed";

    // Bytes 0x50 0x44 are the value 0x4450: not a model.
    xbuffer swapped = mw::write(m);
    // The model writer starts a file with 0x44 0x50. This buffer comes from a fresh write, so the
    // swap leaves the loaded model's data alone.
    std::swap(swapped[0], swapped[1]);
    EXPECT_FALSE(model.load(swapped));
    EXPECT_TRUE(model.is_load_failed());
    EXPECT_TRUE(model.is_loaded()) << "the earlier model stays";
    EXPECT_TRUE(model.set_load_failed(false));
    EXPECT_FALSE(model.is_load_failed());

    glparts empty;
    // Goes through a temporary copy, so construction and assignment both run, and the shared model
    // has to outlive the temporary.
    empty = glparts(model);
    EXPECT_EQ(empty.impl(), model.impl()) << "copies share the model";
}

TEST_F(Models, PlacementFollowsTheLocalFrame)
{
    glparts m;
    ASSERT_TRUE(m.load(unit_box_model()));
    // At latitude 90, longitude 0, south is (1, 0, 0), east is (0, 1, 0) and up is (0, 0, 1). The
    // model's axes already lie along the world's, hence the angle 0.
    m.set_place(latlonalt(90 * kDeg, 0, 0), {0, 0, 0}, {0});
    EXPECT_NEAR(m.impl()->rotation_angle, 0, 1e-12) << "the north pole, heading 0: no rotation";

    std::mt19937 rng(15110);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180, 180), head(-360, 360);
    struct place_case
    {
        double lat, lon, heading;
    };
    std::vector<place_case> places = {{0, 0, 0}, {35.7, 139.7, 0}, {-33.9, -151.2, 0}, {-90, 0, 0}, {-90, 0, 30}};
    // Even rounds use heading 0, so 20 of the 40 random places also pass through the south, east
    // and up formulas below; the odd ones test the stored axis and angle under a random heading.
    for (int i = 0; i < 40; ++i)
        places.push_back({lat(rng), lon(rng), i % 2 == 0 ? 0.0 : head(rng)});
    for (const place_case &p : places)
    {
        const latlonalt where(p.lat * kDeg, p.lon * kDeg, 123.0);
        const vector_3<double> shift{1, -2, 3};
        m.set_place(where, shift, {p.heading});
        vector_3<double> up;
        bl2g(where, up);
        const double r = earth_radius + 123.0;
        // The shift is added along the world axes and is not turned with the model: 1 on x and 3
        // on z at any of these places. The tolerance is 1e-6 because doubles near 6.4 million are
        // about 1e-9 apart, too coarse for the 1e-12 used on the rotation.
        EXPECT_NEAR(placed_frame(m).origin.x, up.x * r + 1, 1e-6);
        EXPECT_NEAR(placed_frame(m).origin.z, up.z * r + 3, 1e-6);
        // At the centre of the earth the placed corners are the rotated ones, unrounded.
        m.set_place(latlonalt(where, -earth_radius), {0, 0, 0}, {p.heading});
        const frame f = placed_frame(m);
        // The formulas hold for heading 0 alone, and the poles are left out. For latitude 0,
        // longitude 0 they give +x = (0, 0, -1), +y = (0, 1, 0) and +z = (1, 0, 0).
        if (p.heading == 0 && std::fabs(p.lat) < 90)
        {
            const double sl = std::sin(where.latitude), cl = std::cos(where.latitude);
            const double so = std::sin(where.longitude), co = std::cos(where.longitude);
            expect_near(f.z, up, 1e-12, "+z is up");
            expect_near(f.x, {sl * co, sl * so, -cl}, 1e-12, "+x is south");
            expect_near(f.y, {-so, co, 0}, 1e-12, "+y is east");
        }
        // The stored axis and angle give the same rotation.
        matrix4 rebuilt;
        matrix4::rotation(rebuilt, m.impl()->rotation_axis, m.impl()->rotation_angle * kDeg);
        const vector_3<double> columns[3] = {f.x, f.y, f.z};
        for (int c = 0; c < 3; ++c)
        {
            // The matrix is stored row by row, so column c sits at m[c], m[4 + c] and m[8 + c].
            // That column is where the rotation takes the model's axis c.
            const vector_3<double> col{rebuilt.m[c], rebuilt.m[4 + c], rebuilt.m[8 + c]};
            expect_near(col, columns[c], 1e-12, "axis and angle");
        }
    }
}

TEST_F(Models, MalformedDataFailsTheLoad)
{
    mw::model good;
    good.blocks.push_back(cube(1, 0, 0));
    good.images.push_back(picture(0, 255, 0));
    good.parts.push_back(red_part());
    const xbuffer valid = mw::write(good);
    // The offsets are read from the file itself, so the cases keep working if the writer places
    // its tables elsewhere. Header words 8 and 12 lead to the image and part tables and word 20 to
    // the first block, whose word 12 leads to its group stream.
    const uint32_t images = field<uint32_t>(valid, 8);
    const uint32_t parts = field<uint32_t>(valid, 12);
    const uint32_t block = field<uint32_t>(valid, 20);
    const uint32_t stream = field<uint32_t>(valid, block + 12);
    const uint32_t size = static_cast<uint32_t>(valid.size());
    // Each case spoils one field of a valid file, so a refusal points to one check. Some values
    // sit just past a limit: the cube has 24 vertices, so index 24 is the first bad one, and 36
    // indices, so 37 overruns the stream. Others probe overflow: 0x40000000 offsets of 4 bytes
    // make 2^32, which wraps to 0 in 32 bits.
    struct
    {
        const char *name;
        std::function<void(xbuffer &)> change;
    } cases[] = {
        {"header cut short", [](xbuffer &b) { b.resize(19, 1); }},
        {"block offsets past the end", [](xbuffer &b) { set_field<uint32_t>(b, 16, 0x40000000); }},
        {"image table past the end", [size](xbuffer &b) { set_field<uint32_t>(b, 8, size - 3); }},
        {"image count too large", [images](xbuffer &b) { set_field<uint32_t>(b, images, 0x20000000); }},
        {"image bytes past the end", [images, size](xbuffer &b) { set_field<uint32_t>(b, images + 8, size); }},
        {"part table past the end", [](xbuffer &b) { set_field<uint32_t>(b, 12, 0xFFFFFFF0u); }},
        {"part count too large", [parts](xbuffer &b) { set_field<uint32_t>(b, parts, 2); }},
        {"block header past the end", [size](xbuffer &b) { set_field<uint32_t>(b, 20, size - 12); }},
        {"block offset not a multiple of 4", [block](xbuffer &b) { set_field<uint32_t>(b, 20, block + 2); }},
        {"vertices past the end", [block](xbuffer &b) { set_field<uint32_t>(b, block + 4, 0x10000000); }},
        {"group stream past the end", [block](xbuffer &b) { set_field<uint32_t>(b, block + 8, 0x3FFFFFFF); }},
        {"stream offset past the end", [block, size](xbuffer &b) { set_field<uint32_t>(b, block + 12, size); }},
        {"group header cut by the stream length", [block](xbuffer &b) { set_field<uint32_t>(b, block + 8, 2); }},
        {"index count beyond the stream", [stream](xbuffer &b) { set_field<uint32_t>(b, stream + 4, 37); }},
        {"index not below the vertex count", [stream](xbuffer &b) { set_field<uint32_t>(b, stream + 12, 24); }},
        {"mode code 10", [stream](xbuffer &b) { set_field<uint32_t>(b, stream, 10); }},
    };
    glparts model;
    // This file has one part and no images, while the spoiled ones come from a file with an image.
    // A refused load that had already stored something would show in the image count or the data
    // size.
    ASSERT_TRUE(model.load(red_cube()));
    const size_t data_size = model.impl()->data.size();
    for (const auto &c : cases)
    {
        xbuffer bad = valid;
        bad.resize(bad.size(), 1); // a private copy
        c.change(bad);
        // Cleared before each case, as the flag left by the previous one would otherwise satisfy
        // the check below.
        model.set_load_failed(false);
        EXPECT_FALSE(model.load(bad)) << c.name;
        EXPECT_TRUE(model.is_load_failed()) << c.name;
        EXPECT_TRUE(model.is_loaded()) << c.name;
        EXPECT_EQ(model.impl()->data.size(), data_size) << c.name;
        EXPECT_EQ(model.impl()->image_count, 0u) << c.name;
        EXPECT_EQ(model.impl()->parts.size(), 1u) << c.name;
    }
    // Layout codes above 5 are left out, not refused; part and image indices beyond their tables
    // mean none.
    xbuffer odd = valid;
    odd.resize(odd.size(), 1);
    // Part index 7 and image index 5 both lie past tables of one entry. The load accepts them,
    // unlike a vertex index out of range.
    set_field<uint32_t>(odd, stream + 8, 7);
    set_field<uint32_t>(odd, parts + 4, 5);
    EXPECT_TRUE(model.load(odd));
    // The file's one block now has an unknown layout, so the load succeeds with an empty block
    // list.
    set_field<uint32_t>(odd, block, 6);
    EXPECT_TRUE(model.load(odd));
    EXPECT_TRUE(model.impl()->blocks.empty());
}

// The loop holds no expectation of its own: a read outside the buffer shows as a crash or as a
// report of the address sanitizer. Files that still load are placed and picked, which takes the
// changed data beyond the loader.
TEST_F(Models, RandomMutationsNeverReadOutside)
{
    mw::model good;
    good.blocks.push_back(cube(1, 0, 0));
    // Layout 1 takes 7 floats a vertex, so 3 vertices need 21. The fan adds a second layout and a
    // second mode to what can be mutated.
    good.blocks.push_back(mw::block{1, 3, std::vector<float>(21, 0.5f), {{mode_triangle_fan, 0, {0, 1, 2}}}});
    good.images.push_back(picture(0, 255, 0));
    good.parts.push_back(red_part());
    const xbuffer valid = mw::write(good);
    std::mt19937 rng(87);
    int loaded = 0;
    for (int i = 0; i < 10000; ++i)
    {
        xbuffer b = valid;
        b.resize(b.size(), 1);
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k)
            b[rng() % b.size()] = static_cast<char>(rng());
        // About one buffer in eight is also cut to a random length, which can be 0.
        if (rng() % 8 == 0)
            b.resize(rng() % b.size(), 1);
        glparts m;
        if (!m.load(b))
            continue;
        ++loaded;
        m.set_place(latlonalt(0, 0, 0), {0, 0, 0}, {0});
        auto c = pick(eye, {-1, 0, 0});
        m.hittest(*c);
    }
    // If nearly every mutation were refused, the loop would test the loader's first checks and
    // little else.
    EXPECT_GT(loaded, 100) << "the mutations must reach past the checks";
}

TEST_F(Models, RedCubeDrawsAndTranslucencyMixes)
{
    glparts m = placed(red_cube());
    {
        // The inner scope ends the recording before the window is read back.
        scene_test::gl_recorder recorder;
        m.draw(context());
        EXPECT_EQ(recorder.count("glDrawElements"), 1u);
    }
    scene_test::image img = win().read();
    save(img, "_opaque");
    EXPECT_TRUE(img.near(80, 60, kRed, 2));
    EXPECT_TRUE(is_clear(img, 80 + 25, 60, kBlack)) << "east of the cube";
    EXPECT_TRUE(is_clear(img, 80, 60 - 25, kBlack)) << "south of the cube";
    // The 1 m cube covers 40 x 40 = 1600 pixels. The margin of 81 allows one more row and column,
    // as 41 x 41 = 1681.
    EXPECT_NEAR(img.count(kRed, 2), 40 * 40, 2 * 40 + 1);

    clear(0, 0, 1);
    m.set_alpha(0.5f);
    m.draw(context());
    img = win().read();
    save(img, "_translucent");
    // Half of red over half of blue: 0.5 x 255 = 127.5 in both channels, read as 128 within the
    // tolerance.
    EXPECT_TRUE(img.near(80, 60, rgba{128, 0, 128, 255}, 2));
    EXPECT_TRUE(is_clear(img, 80 + 25, 60, kBlue));

    // Scaled by 2 it covers four times the pixels; its placed box stays.
    clear(0, 0, 0);
    m.set_alpha(1);
    m.set_scale(2, 2, 2);
    point_3<double> before[8], after[8];
    ASSERT_TRUE(m.get_bounds(before, sizeof before));
    m.draw(context());
    ASSERT_TRUE(m.get_bounds(after, sizeof after));
    img = win().read();
    save(img, "_scaled");
    EXPECT_NEAR(img.count(kRed, 2), 80 * 80, 4 * 80 + 1);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);

    // Behind the frustum's plane: nothing reaches GL.
    camera.frustum.planes[0] = plane(1, 0, 0, -(earth_radius + 5));
    // The context is made before the recorder, so GL calls from its construction could not be
    // mistaken for drawing.
    draw_context &c = context();
    scene_test::gl_recorder recorder;
    m.draw(c);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Models, AlphaRules)
{
    mw::model data;
    data.blocks.push_back(cube(1, 0, 0));
    data.parts.push_back(red_part());
    mw::part additive = red_part();
    // Four different values, so a mixed-up channel shows; the alpha of 0.8 tells the part's own
    // alpha from the model's.
    const float diffuse[4] = {0.5f, 0.25f, 1.0f, 0.8f};
    std::memcpy(additive.diffuse, diffuse, sizeof diffuse);
    additive.flags |= 0x2;
    additive.blend_source = 1;
    additive.blend_destination = 1;
    data.parts.push_back(additive);
    glparts m = placed(mw::write(data));
    const glparts_impl::part_state &plain = m.impl()->parts[0];
    const glparts_impl::part_state &extra = m.impl()->parts[1];

    // The order of the three draws matters: opaque, translucent, opaque again. The last checks are
    // about what the translucent draw leaves behind in the parts.
    m.draw(context());
    EXPECT_EQ(extra.state->blend_src, 1) << "additive while opaque";
    EXPECT_EQ(extra.state->blend_dst, 1);
    EXPECT_TRUE(extra.state->enable_bits & kCapBlend);
    EXPECT_FALSE(plain.state->enable_bits & kCapBlend);

    m.set_alpha(0.5f);
    draw_context &c = context();
    m.draw(c);
    // After a translucent draw the context has no material or state noted as applied.
    EXPECT_EQ(c.applied_material, 0u);
    EXPECT_EQ(c.applied_state, 0u);
    EXPECT_FLOAT_EQ(extra.material->ambient_front[3], 0.5f);
    // The part's alpha is multiplied by the model's: 0.8 x 0.5 = 0.4. Ambient and specular end at
    // the model's 0.5.
    EXPECT_FLOAT_EQ(extra.material->diffuse_front[3], 0.4f);
    EXPECT_FLOAT_EQ(extra.material->specular_front[3], 0.5f);
    for (const auto *p : {&plain, &extra})
    {
        EXPECT_TRUE(p->state->enable_bits & kCapBlend);
        EXPECT_EQ(p->state->depth_mask, 0);
        // Codes 4 and 5 replace the additive part's own 1 and 1 while the model is translucent.
        EXPECT_EQ(p->state->blend_src, 4);
        EXPECT_EQ(p->state->blend_dst, 5);
    }

    m.set_alpha(1);
    m.draw(context());
    // 0.8 x 0.5 = 0.4 for red and 0.8 x 1.0 = 0.8 for blue. The alpha is not scaled that way: 0.8
    // x 0.8 would be 0.64, yet it stays 0.8.
    EXPECT_FLOAT_EQ(extra.material->ambient_front[0], 0.4f) << "0.8 x the diffuse colour";
    EXPECT_FLOAT_EQ(extra.material->ambient_front[2], 0.8f);
    EXPECT_FLOAT_EQ(extra.material->ambient_front[3], 0.8f);
    EXPECT_FLOAT_EQ(extra.material->color[0], 1.0f) << "the entry colour";
    EXPECT_FLOAT_EQ(extra.material->color[1], 0.0f);
    EXPECT_EQ(extra.state->blend_src, 4) << "the codes of the translucent draw stay";
    EXPECT_EQ(extra.state->blend_dst, 5);
    EXPECT_TRUE(extra.state->enable_bits & kCapBlend);
    EXPECT_FALSE(plain.state->enable_bits & kCapBlend);
    EXPECT_EQ(plain.state->depth_mask, 1);
}

TEST_F(Models, TexturedPartAndTheTexturesOfTwoContexts)
{
    mw::model data;
    data.blocks.push_back(cube(1, 0, 0));
    mw::part white;
    const float one[4] = {1, 1, 1, 1};
    // Full white emission gives a white surface without a light, so the texture's green reaches
    // the window undimmed.
    std::memcpy(white.emission, one, sizeof one);
    white.image = 0;
    data.parts.push_back(white);
    data.images.push_back(picture(0, 255, 0));
    glparts m = placed(mw::write(data));
    m.draw(context());
    const scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(80, 60, rgba{0, 255, 0, 255}, 2)) << "the texel colour";
    const glparts_impl::texture_image &t = m.impl()->images[0];
    ASSERT_NE(t.textures[0], nullptr);
    EXPECT_EQ(t.textures[1], nullptr);

    // An off-screen bitmap context of its own makes the second texture; the view's release of
    // that context's objects walks every model.
    gl_device bitmap{nullptr, 64, 64, nullptr};
    gl_context offscreen;
    ASSERT_TRUE(choose_pixel_format(offscreen, bitmap, true));
    ASSERT_TRUE(create_context(offscreen, bitmap));
    ASSERT_TRUE(make_current(offscreen));
    // current_set picks the texture slot that a draw fills and a release empties: 0 for the
    // window, 1 for the off-screen context. It has to change together with the current GL context,
    // since texture names belong to a context.
    resources.current_set = 1;
    m.draw(context(true));
    EXPECT_NE(t.textures[1], nullptr);
    EXPECT_NE(t.textures[1], t.textures[0]);
    bool listed = false;
    // Walks the linked list of models that the release goes through; a model absent from it would
    // keep its texture.
    for (glparts_impl *p = glparts_impl::first(); p != nullptr; p = p->next())
        listed = listed || p == m.impl();
    EXPECT_TRUE(listed);
    // Runs while the off-screen context is still current, because GL deletes textures in the
    // current context.
    resources.release_gl_objects();
    EXPECT_EQ(t.textures[1], nullptr);
    EXPECT_NE(t.textures[0], nullptr) << "the window's texture stays";
    resources.current_set = 0;
    offscreen.release();
    release_device(bitmap);
    // The window's context is made current again for the GL work that follows, after the
    // off-screen context and then its device are released.
    ASSERT_TRUE(make_current(win().context()));
}

TEST_F(Models, PickingTheCube)
{
    mw::model data;
    data.blocks.push_back(cube(1, 0, 0));
    // There is one part, so index 3 lies past the table. The hit still reports the group's own
    // number, which the hit_index check relies on.
    data.blocks[0].groups[0].part = 3;
    data.blocks.push_back(cube(1, 3, 0, mode_lines)); // a cube of lines 3 m higher up
    data.parts.push_back(red_part());
    glparts m = placed(mw::write(data));
    m.set_id(4711);
    m.set_scale(2, 2, 2);

    auto c = pick(eye, {-1, 0, 0});
    // A hit copies kind into hit_kind, so 7 marks a hit, while the rays below that miss leave it
    // at 0.
    c->kind = 7;
    const double before = c->nearest;
    ASSERT_TRUE(m.hittest(*c));
    EXPECT_EQ(c->hit_kind, 7);
    // The scene core's culled face test keeps the faces turned away from the ray's origin, so the
    // hit is the bottom face; either face of the unscaled cube lies 9.5 to 10.5 m from the eye.
    EXPECT_GE(c->nearest, 9.5 - 1e-9);
    EXPECT_LE(c->nearest, 10.5 + 1e-9);
    // The id comes back as a pointer-sized number in hit_object; it is not an address to follow.
    EXPECT_EQ(c->hit_object, reinterpret_cast<void *>(uintptr_t{4711}));
    EXPECT_EQ(c->hit_index, 3u) << "the group's part index";
    EXPECT_EQ(c->ray_origin.x, eye.x) << "the ray is put back";
    EXPECT_LT(c->nearest, before);

    // 0.7 m east the ray passes the cube's unscaled box, though the drawn cube is wider.
    auto side = pick({eye.x, 0.7, 0}, {-1, 0, 0});
    m.hittest(*side);
    EXPECT_EQ(side->hit_kind, 0);
    // Lines are never hit: from between the two cubes looking up through the line cube.
    auto up = pick({earth_radius + 2, 0, 0}, {1, 0, 0});
    m.hittest(*up);
    EXPECT_EQ(up->hit_kind, 0);
}

TEST_F(Models, DirectionFormTurnsTheDefineVectors)
{
    glparts m;
    ASSERT_TRUE(m.load(unit_box_model()));
    m.set_place(latlonalt(0, 0, 0), {0, 0, 0}, {0});
    const vector_3<double> axis = m.impl()->rotation_axis;
    const double angle = m.impl()->rotation_angle;
    // Names the two model directions that the draw below turns onto its two world directions, here
    // model +x and +z.
    m.set_define_vectors({1, 0, 0}, {0, 0, 1});
    const point_3<double> at{earth_radius, 0, 0};
    // Model +x along world +y and model +z along world +x.
    m.draw(context(), at, {0, 1, 0}, {1, 0, 0});
    const frame f = placed_frame(m);
    expect_near(f.x, {0, 1, 0}, 1e-12, "define vector 1");
    expect_near(f.z, {1, 0, 0}, 1e-12, "define vector 2");
    // Follows from the other two: z x x = (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    expect_near(f.y, {0, 0, 1}, 1e-12, "the third axis");
    EXPECT_EQ(f.origin.x, at.x);
    // This form of draw changes the placed corners but leaves the axis and angle stored by
    // set_place as they were.
    EXPECT_EQ(m.impl()->rotation_angle, angle);
    EXPECT_EQ(m.impl()->rotation_axis.x, axis.x);
}

} // namespace glparts_tests
