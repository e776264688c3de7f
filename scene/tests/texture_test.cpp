// Textures from bitmaps, cells and raw pixels, the sampler flags, effect and mask textures with
// their resources, the framebuffer object and the 16-bit bitmap header, on the headless context
// (pixel probes and read-backs) and through the recording table.
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include <orva/scene/gl_context.h>
#include <orva/scene/texture.h>
#include <orva/scene/view_resources.h>

#include <orva/bmp_io.h>
#include <orva/pathname.h>
#include <orva/syslog.h>

#include <platform/binary_resources.h>
#include <platform/string_resources.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace texture_tests
{
using namespace ORVA::detail;
using ORVA::image_buffer;
using ORVA::intrusive_ptr;
using scene_test::gl_recorder;
using scene_test::rgba;

namespace
{
ORVA::pathname path_of(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

// A bitmap of the size and byte count whose pixel (x, y from the bottom) has the bytes of fill.
template <class Fill> image_buffer make_bitmap(int width, int height, int bytes, Fill fill)
{
    image_buffer image;
    EXPECT_TRUE(image.create(ORVA::size2i{width, height}, bytes));
    const uint32_t stride = image.scanline_bytes();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(image.pixels() + y * stride + x * bytes, x, y);
    return image;
}

// Draws the bound texture over the whole window, replacing the colour.
void draw_textured_quad()
{
    glViewport(0, 0, 160, 120);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

GLint bound_texture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

class Texture : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
    }
    view_resources resources;
};
} // namespace

TEST_F(Texture, SamplerFlagsSetTheTabledParameters)
{
    struct row
    {
        uint32_t flags;
        GLint min, mag, wrap_s, wrap_t;
    };
    const row rows[] = {
        {0x0004, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT},
        {0x1104, GL_LINEAR, GL_LINEAR, GL_CLAMP, GL_CLAMP},
        {0x2204, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {0x1215, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP},
        {0x0003, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT},
    };
    for (const row &r : rows)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Values no row sets, so that an unset parameter shows.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        apply_sampler_flags(r.flags);
        GLint v[4] = {};
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v[3]);
        EXPECT_EQ(v[0], r.min) << std::hex << r.flags;
        EXPECT_EQ(v[1], r.mag) << std::hex << r.flags;
        EXPECT_EQ(v[2], r.wrap_s) << std::hex << r.flags;
        EXPECT_EQ(v[3], r.wrap_t) << std::hex << r.flags;
        glDeleteTextures(1, &name);
    }
    gl_recorder recorder;
    apply_sampler_flags(0xFFFF);
    EXPECT_EQ(recorder.count("glTexParameteri"), 0u);
    apply_sampler_flags(0x3326);
    EXPECT_EQ(recorder.count("glTexParameteri"), 0u) << "every field beyond its table";
}

TEST_F(Texture, BitmapsOfEachDepthDrawTheirColours)
{
    struct row
    {
        const char *name;
        int bytes;
        bool rgb_order;
        GLenum format;
        rgba expected;
    };
    // The pixel bytes are (10, 120, 230, 200) as far as the depth has them.
    const row rows[] = {
        {"8 bits", 1, false, GL_LUMINANCE, {10, 10, 10, 255}},
        {"16 bits", 2, false, GL_LUMINANCE_ALPHA, {10, 10, 10, 255}},
        {"24 bits BM", 3, false, GL_BGR_EXT, {230, 120, 10, 255}},
        {"24 bits MB", 3, true, GL_RGB, {10, 120, 230, 255}},
        {"32 bits BM", 4, false, GL_BGRA_EXT, {230, 120, 10, 255}},
        {"32 bits MB", 4, true, GL_RGBA, {10, 120, 230, 255}},
    };
    for (const row &r : rows)
    {
        image_buffer image = make_bitmap(4, 4, r.bytes, [&](unsigned char *p, int, int) {
            const unsigned char bytes[4] = {10, 120, 230, 200};
            std::memcpy(p, bytes, r.bytes);
        });
        if (r.rgb_order)
            image.bf()->bfType = ORVA::kBitmapTypeRGB;
        gl_recorder recorder;
        intrusive_ptr<gl_texture> texture = create_texture_from_bitmap(image, kSamplerLinearClamp);
        ASSERT_TRUE(texture) << r.name;
        const auto uploads = recorder.calls_of("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u) << r.name;
        EXPECT_EQ(uploads[0].args[2], 4) << r.name << ": 4 components";
        EXPECT_EQ(uploads[0].args[6], r.format) << r.name;
        EXPECT_EQ(bound_texture(), static_cast<GLint>(texture->name)) << r.name << ": left bound";
        const auto alignment = recorder.calls_of("glPixelStorei");
        ASSERT_EQ(alignment.size(), 1u);
        EXPECT_EQ(alignment[0].args[1], 4);

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_textured_quad();
        const scene_test::image img = win().read();
        if (r.bytes == 4 && !r.rgb_order)
            save(img);
        EXPECT_TRUE(img.near(80, 60, r.expected, 2))
            << r.name << ": " << int(img.at(80, 60).r) << "," << int(img.at(80, 60).g) << "," << int(img.at(80, 60).b);
    }
}

TEST_F(Texture, DecodedRedGreenBlueBitmap)
{
    // The PNG decoder marks a picture decoded in red-green-blue order "MB".
    ORVA::bmp_io source;
    ASSERT_TRUE(source.create_rgb(4, 4));
    for (int i = 0; i < source.size(); i += 3)
    {
        source.bits()[i] = 10;      // blue
        source.bits()[i + 1] = 120; // green
        source.bits()[i + 2] = 230; // red
    }
    const std::string path = scene_test::output_dir() + "/texture_test_rgb.png";
    ASSERT_TRUE(source.save_png(path_of(path)));
    image_buffer decoded;
    ASSERT_TRUE(decoded.load(path_of(path), ORVA::load_rgb_order));
    ASSERT_EQ(decoded.bf()->bfType, ORVA::kBitmapTypeRGB);
    gl_recorder recorder;
    intrusive_ptr<gl_texture> texture = create_texture_from_bitmap(decoded, 4);
    ASSERT_TRUE(texture);
    ASSERT_EQ(recorder.count("glTexImage2D"), 1u);
    EXPECT_EQ(recorder.calls_of("glTexImage2D")[0].args[6], GL_RGB);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_textured_quad();
    const scene_test::image img = win().read();
    const rgba p = img.at(80, 60);
    EXPECT_TRUE(img.near(80, 60, rgba{230, 120, 10, 255}, 2)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
}

TEST_F(Texture, BitmapsThatCannotBeTexturesGiveNull)
{
    image_buffer four_bits = make_bitmap(4, 4, 1, [](unsigned char *p, int, int) { *p = 0; });
    four_bits.bi()->biBitCount = 4;
    image_buffer headers_only;
    ASSERT_TRUE(headers_only.create24(ORVA::size2i{0, 0}));
    ASSERT_EQ(headers_only.buffer().size(), 54u);
    image_buffer short_rows = make_bitmap(4, 4, 3, [](unsigned char *p, int, int) { p[0] = p[1] = p[2] = 0; });
    short_rows.bi()->biHeight = 400;
    image_buffer bad_signature = make_bitmap(4, 4, 3, [](unsigned char *p, int, int) { p[0] = p[1] = p[2] = 0; });
    bad_signature.bf()->bfType = 0x1234;

    gl_recorder recorder;
    EXPECT_FALSE(create_texture_from_bitmap(four_bits, 4));
    EXPECT_FALSE(create_texture_from_bitmap(headers_only, 4));
    EXPECT_FALSE(create_texture_from_bitmap(short_rows, 4)) << "rows beyond the bytes";
    EXPECT_FALSE(create_texture_from_bitmap(bad_signature, 4));
    EXPECT_EQ(recorder.count("glGenTextures"), 0u) << "refused before any texture is made";
}

TEST_F(Texture, BorderByWidth)
{
    struct row
    {
        int width;
        int height;
        int border;
    };
    const row rows[] = {{258, 258, 1}, {2, 2, 0}, {4, 4, 0}, {6, 6, 1}, {3, 3, 1}, {256, 256, 0}};
    for (const row &r : rows)
    {
        EXPECT_EQ(texture_border(r.width), r.border) << r.width;
        image_buffer image = make_bitmap(r.width, r.height, 3, [](unsigned char *p, int, int) { p[0] = p[1] = p[2] = 7; });
        gl_recorder recorder;
        intrusive_ptr<gl_texture> texture = create_texture_from_bitmap(image, 4);
        const auto uploads = recorder.calls_of("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u) << r.width;
        EXPECT_EQ(uploads[0].args[3], r.width);
        EXPECT_EQ(uploads[0].args[5], r.border) << r.width;
    }
}

namespace
{
GLuint g_generated = 0;
void APIENTRY generate_and_note(GLsizei n, GLuint *names)
{
    ORVA::detail::real_gl().glGenTextures(n, names);
    g_generated = names[0];
}
// A refused upload: level -1 makes GL report GL_INVALID_VALUE.
void APIENTRY refused_upload(GLenum target, GLint, GLint internal, GLsizei width, GLsizei height, GLint border,
                             GLenum format, GLenum type, const void *pixels)
{
    ORVA::detail::real_gl().glTexImage2D(target, -1, internal, width, height, border, format, type, pixels);
}
} // namespace

TEST_F(Texture, RefusedUploadLeavesNothingBehind)
{
    image_buffer image = make_bitmap(4, 4, 4, [](unsigned char *p, int, int) { std::memset(p, 9, 4); });
    const unsigned char raw[16] = {};
    for (int variant = 0; variant < 2; ++variant)
    {
        gl_recorder recorder;
        recorder.table.glGenTextures = &generate_and_note;
        recorder.table.glTexImage2D = &refused_upload;
        g_generated = 0;
        intrusive_ptr<gl_texture> texture = variant == 0 ? create_texture_from_bitmap(image, 4)
                                                         : create_gl_texture(3, 8, 1, 4, 2, 2, raw);
        EXPECT_FALSE(texture) << variant;
        ASSERT_NE(g_generated, 0u);
        EXPECT_EQ(bound_texture(), 0) << variant;
        EXPECT_FALSE(glIsTexture(g_generated)) << variant << ": the name is deleted";
        EXPECT_EQ(recorder.count("glDeleteTextures"), 1u);
    }
}

TEST_F(Texture, RawTexturesTakeTheirTables)
{
    EXPECT_EQ(internal_format_of(0), 1u);
    EXPECT_EQ(internal_format_of(3), 4u);
    EXPECT_EQ(internal_format_of(5), static_cast<uint32_t>(GL_ALPHA8));
    EXPECT_EQ(internal_format_of(23), static_cast<uint32_t>(GL_R3_G3_B2));
    EXPECT_EQ(internal_format_of(36), static_cast<uint32_t>(GL_RGBA16));
    EXPECT_EQ(internal_format_of(37), 4u);
    EXPECT_EQ(pixel_format_of(6), static_cast<uint32_t>(GL_ALPHA));
    EXPECT_EQ(pixel_format_of(12), static_cast<uint32_t>(GL_BGRA_EXT));
    EXPECT_EQ(pixel_format_of(13), static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(pixel_type_of(1), static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(pixel_type_of(10), static_cast<uint32_t>(GL_DOUBLE));
    EXPECT_EQ(pixel_type_of(11), static_cast<uint32_t>(GL_UNSIGNED_BYTE));

    const unsigned char pixels[2 * 2 * 4] = {200, 40, 90, 255, 200, 40, 90, 255, 200, 40, 90, 255, 200, 40, 90, 255};
    intrusive_ptr<gl_texture> texture = create_gl_texture(3, 8, 1, 4, 2, 2, pixels);
    ASSERT_TRUE(texture);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_textured_quad();
    EXPECT_TRUE(win().read().near(80, 60, rgba{200, 40, 90, 255}, 2));
}

TEST_F(Texture, ReleaseDropsOneReference)
{
    const unsigned char pixels[16] = {};
    intrusive_ptr<gl_texture> kept = create_gl_texture(3, 8, 1, 4, 2, 2, pixels);
    ASSERT_TRUE(kept);
    intrusive_ptr<gl_texture> copy(kept);
    gl_texture *raw = copy.release();
    gl_texture::release(&raw);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(kept->get_ref_count(), 1);

    gl_texture *uncounted = new gl_texture;
    gl_texture *same = uncounted;
    gl_texture::release(&same);
    EXPECT_EQ(same, uncounted) << "a count of 0: nothing at all";
    delete uncounted;
    gl_texture::release(nullptr);

    const GLuint name = kept->name;
    ASSERT_TRUE(glIsTexture(name));
    raw = kept.release();
    gl_texture::release(&raw);
    EXPECT_FALSE(glIsTexture(name)) << "the last reference deletes the texture";
}

TEST_F(Texture, CellTexturesScaleOneCellToTheWhole)
{
    // 4 x 4 cells of 64 pixels, each its own colour by column and row from the top.
    auto cell_color = [](int column, int row) {
        return rgba{static_cast<uint8_t>(30 + 60 * column), static_cast<uint8_t>(30 + 60 * row), 90, 255};
    };
    image_buffer image = make_bitmap(256, 256, 3, [&](unsigned char *p, int x, int y) {
        const rgba c = cell_color(x / 64, (255 - y) / 64);
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    });
    struct row
    {
        texture_cell cell;
        rgba expected;
    };
    const row rows[] = {
        {{4, 1, 2}, cell_color(1, 2)},
        {{4, 3, 0}, cell_color(3, 0)},
        {{1, 0, 0}, cell_color(0, 0)},
        {{300, 0, 0}, cell_color(0, 0)},
        // Cells finer than a pixel take the pixel they lie in, to the image's far edges.
        {{512, 511, 0}, cell_color(3, 0)},
        {{1024, 300, 700}, cell_color(1, 2)},
        {{1024, 1023, 1023}, cell_color(3, 3)},
    };
    for (const row &r : rows)
    {
        gl_recorder recorder;
        intrusive_ptr<gl_texture> texture = create_texture_from_image(image, r.cell);
        ASSERT_TRUE(texture) << r.cell.divisions;
        const auto uploads = recorder.calls_of("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[3], 256) << "scaled to the bitmap's size";
        EXPECT_EQ(uploads[0].args[4], 256);
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_textured_quad();
        const scene_test::image img = win().read();
        if (r.cell.divisions == 4 && r.cell.column == 1)
            save(img);
        if (r.cell.divisions == 1)
        {
            // The whole bitmap, unscaled: window points show the cells under them.
            EXPECT_TRUE(img.near(60, 30, cell_color(1, 2), 3));
            EXPECT_TRUE(img.near(100, 90, cell_color(2, 0), 3));
            continue;
        }
        for (int y : {20, 60, 100})
            for (int x : {20, 80, 140})
                EXPECT_TRUE(img.near(x, y, r.expected, 3))
                    << r.cell.divisions << " at " << x << "," << y << ": " << int(img.at(x, y).r) << ","
                    << int(img.at(x, y).g);
    }
    EXPECT_FALSE(create_texture_from_image(image, texture_cell{0, 0, 0}));
    EXPECT_FALSE(create_texture_from_image(image, texture_cell{-2, 0, 0}));
}

TEST_F(Texture, TextureTableSlots)
{
    texture_cache &table = resources.textures;
    EXPECT_FALSE(table.find(0));
    EXPECT_EQ(table.next_slot(), 0);
    EXPECT_EQ(table.next_slot(), 1);
    EXPECT_FALSE(table.find(0)) << "a new entry is empty";
    EXPECT_FALSE(table.find(2)) << "the table size is outside";
    EXPECT_FALSE(table.find(-1));
    intrusive_ptr<gl_texture> made = table.create(1, 8, 8, 4);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->get_ref_count(), 2) << "the table's and the caller's";
    EXPECT_EQ(table.find(1).get(), made.get());
    resources.current_set = 1;
    EXPECT_FALSE(table.find(1)) << "set 1 is the off-screen context's";
    resources.current_set = 0;
    EXPECT_FALSE(table.create(2, 8, 8, 4));
    table.release_current();
    EXPECT_EQ(made->get_ref_count(), 1);
}

namespace
{
class counting_texture : public glEffect::texture
{
public:
    void prepare_image(ORVA::image_buffer &image) override
    {
        ++prepared;
        width = image.bi()->biWidth;
    }
    int prepared = 0;
    int width = 0;
};

// Makes the library's table hold, besides its own pictures, the resources a test needs: the
// table of a module is replaced as a whole, so the library's entries are copied into it.
class test_resources
{
public:
    test_resources()
    {
        const platform::HMODULE module = platform::module_of(reinterpret_cast<const void *>(&apply_sampler_flags));
        const struct
        {
            const wchar_t *type;
            int first;
            int last;
        } kinds[] = {{L"TEXTURE", 100, 107}, {L"GZ", 100, 117}};
        for (const auto &k : kinds)
            for (int id = k.first; id <= k.last; ++id)
            {
                const unsigned char *bytes = nullptr;
                size_t size = 0;
                if (platform::find_binary_resource(module, {k.type, 0}, {nullptr, static_cast<uint16_t>(id)}, &bytes,
                                                   &size))
                    m_entries.push_back({{k.type, 0}, {nullptr, static_cast<uint16_t>(id)}, bytes, size});
            }
        static const unsigned char kNotGzip[] = "not a gzip member";
        m_entries.push_back({{L"GZ", 0}, {nullptr, 900}, kNotGzip, sizeof kNotGzip});
        platform::add_binary_resources(module, m_entries.data(), m_entries.size());
    }
    size_t library_entries() const { return m_entries.size() - 1; }

private:
    std::vector<platform::binary_resource_entry> m_entries;
};
} // namespace

TEST_F(Texture, EffectTexturesLoadFromFileOrResource)
{
    static test_resources table;
    ASSERT_EQ(table.library_entries(), 25u) << "the library's 7 TEXTURE and 18 gzip pictures";

    // A missing file falls back to the resource.
    counting_texture jpeg;
    jpeg.resource_id = 103;
    jpeg.path = path_of("/nonexistent/picture.jpg");
    intrusive_ptr<gl_texture> first = jpeg.get(resources);
    ASSERT_TRUE(first);
    EXPECT_EQ(jpeg.prepared, 1);
    EXPECT_EQ(jpeg.width, 256);
    EXPECT_EQ(jpeg.slot, 0);
    intrusive_ptr<gl_texture> second = jpeg.get(resources);
    EXPECT_EQ(second.get(), first.get()) << "the table's texture";
    EXPECT_EQ(jpeg.prepared, 1) << "not decoded again";

    // The gzip pictures: 32 bits at 256 (the navigation pictures) or 128 (the roses), 8 bits for
    // ids 101 and 105.
    const struct
    {
        int id;
        int width;
        GLenum format;
    } gz_rows[] = {{100, 256, GL_BGRA_EXT}, {101, 256, GL_LUMINANCE}, {105, 64, GL_LUMINANCE}, {117, 256, GL_BGRA_EXT},
                   {113, 128, GL_BGRA_EXT}};
    for (const auto &r : gz_rows)
    {
        counting_texture gz;
        gz.resource_id = r.id;
        gz.kind = 1;
        gz.load_flags = ORVA::load_gray8;
        gl_recorder recorder;
        ASSERT_TRUE(gz.get(resources)) << r.id;
        EXPECT_EQ(gz.width, r.width) << r.id;
        const auto uploads = recorder.calls_of("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[6], r.format) << r.id;
    }

    // The cloud pictures are PNG with alpha: 32-bit blue-green-red-alpha textures.
    for (int id : {100, 106, 107})
    {
        counting_texture png;
        png.resource_id = id;
        gl_recorder recorder;
        ASSERT_TRUE(png.get(resources)) << id;
        EXPECT_EQ(png.width, 1024) << id;
        const auto uploads = recorder.calls_of("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[6], GLenum{GL_BGRA_EXT}) << id;
    }

    counting_texture broken;
    broken.resource_id = 900;
    broken.kind = 1;
    EXPECT_FALSE(broken.get(resources)) << "a resource that does not inflate";
    EXPECT_EQ(broken.slot, -1);
    counting_texture missing;
    missing.resource_id = 999;
    EXPECT_FALSE(missing.get(resources));
    EXPECT_EQ(missing.slot, -1);
    counting_texture other_kind;
    other_kind.resource_id = 100;
    other_kind.kind = 2;
    EXPECT_FALSE(other_kind.get(resources));

    // The table lost the texture: the next get makes it again in the same slot.
    resources.textures.release_current();
    first = nullptr;
    second = nullptr;
    ASSERT_TRUE(jpeg.get(resources));
    EXPECT_EQ(jpeg.prepared, 2);
    EXPECT_EQ(jpeg.slot, 0);
}

namespace
{
std::string scratch_folder()
{
    const std::string folder = scene_test::output_dir() + "/texture_test_files";
    std::filesystem::create_directories(folder);
    return folder;
}

// An 8-bit BMP file of the size whose pixel (x, y from the bottom) is value(x, y).
template <class Value> std::string write_8bit_bmp(const std::string &name, int width, int height, Value value)
{
    image_buffer image = make_bitmap(width, height, 1, [&](unsigned char *p, int x, int y) { *p = value(x, y); });
    const std::string path = scratch_folder() + "/" + name;
    EXPECT_TRUE(image.buffer().save_direct(path_of(path)));
    return path;
}
} // namespace

TEST_F(Texture, MaskTextureAlphaIsFourTimesThePixel)
{
    // Width 5 pads each row to 8 bytes.
    const std::string path = write_8bit_bmp("mask.bmp", 5, 4, [](int x, int y) { return uint8_t(10 * x + y); });
    glEffect::mask_texture mask;
    mask.use_mask = true;
    mask.path = path_of(path);
    mask.sampler_flags = 0x1115;
    gl_recorder recorder;
    intrusive_ptr<gl_texture> texture = mask.get(resources);
    ASSERT_TRUE(texture);
    const auto uploads = recorder.calls_of("glTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[2], GL_ALPHA8);
    EXPECT_EQ(uploads[0].args[6], GL_ALPHA);
    EXPECT_EQ(uploads[0].args[7], GL_UNSIGNED_BYTE);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_ALPHA8);
    unsigned char alpha[5 * 4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(alpha[y * 5 + x], std::min(255, 4 * (10 * x + y))) << x << "," << y;
    EXPECT_EQ(mask.get(resources).get(), texture.get());

    // Damaged pictures: rows beyond the bytes, a pixel offset beyond them, another depth.
    std::vector<std::string> damaged;
    {
        image_buffer image = make_bitmap(8, 8, 1, [](unsigned char *p, int, int) { *p = 1; });
        image.bi()->biHeight = 9;
        damaged.push_back(scratch_folder() + "/tall.bmp");
        image.buffer().save_direct(path_of(damaged.back()));
        image.bi()->biHeight = 8;
        image.bf()->bfOffBits = 0x7FFFFFF0u;
        damaged.push_back(scratch_folder() + "/offset.bmp");
        image.buffer().save_direct(path_of(damaged.back()));
        image_buffer rgb = make_bitmap(4, 4, 3, [](unsigned char *p, int, int) { p[0] = p[1] = p[2] = 1; });
        damaged.push_back(scratch_folder() + "/rgb.bmp");
        rgb.buffer().save_direct(path_of(damaged.back()));
        std::ofstream(scratch_folder() + "/short.bmp") << "BM12";
        damaged.push_back(scratch_folder() + "/short.bmp");
    }
    for (const std::string &file : damaged)
    {
        glEffect::mask_texture bad;
        bad.use_mask = true;
        bad.path = path_of(file);
        EXPECT_FALSE(bad.get(resources)) << file;
    }

    // Without use mask it is an ordinary effect texture: the 8-bit picture as luminance.
    glEffect::mask_texture plain;
    plain.path = path_of(path);
    plain.load_flags = ORVA::load_gray8;
    gl_recorder plain_recorder;
    ASSERT_TRUE(plain.get(resources));
    ASSERT_EQ(plain_recorder.count("glTexImage2D"), 1u);
    EXPECT_EQ(plain_recorder.calls_of("glTexImage2D")[0].args[6], GL_LUMINANCE);
}

TEST_F(Texture, FrameBufferClearsItsTexture)
{
    ASSERT_TRUE(capabilities().has_framebuffer_object);
    glEffect::texture color;
    int32_t size[2] = {16, 8};
    frame_buffer fb(&color, &size);
    ASSERT_TRUE(fb.create(resources));
    EXPECT_NE(fb.name, 0xFFFFFFFFu);
    EXPECT_EQ(color.slot, 0);
    intrusive_ptr<gl_texture> texture = resources.textures.find(color.slot);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->get_ref_count(), 2) << "the table keeps its own reference";

    gl_recorder recorder;
    EXPECT_FALSE(fb.create(resources)) << "made once";
    EXPECT_EQ(recorder.calls.size(), 0u) << "and nothing changed";

    fb.begin();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    EXPECT_EQ(fb.viewport[2], 160) << "the window's viewport was saved";
    glFlush();
    ORVA::detail::gl().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(fb.viewport[0], fb.viewport[1], fb.viewport[2], fb.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    std::vector<unsigned char> pixels(16 * 8 * 4);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_NEAR(pixels[i], 51, 1) << i;
        ASSERT_NEAR(pixels[i + 1], 77, 1) << i;
        ASSERT_NEAR(pixels[i + 2], 153, 1) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
    // The window itself was not cleared.
    glClearColor(0, 0, 0, 1);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    draw_textured_quad();
    const scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(80, 60, rgba{51, 77, 153, 255}, 2));
}

namespace
{
// A refused attachment: an attachment point that does not exist.
void APIENTRY refused_attachment(GLenum target, GLenum, GLenum textarget, GLuint texture, GLint level)
{
    ORVA::detail::real_gl().glFramebufferTexture2DEXT(target, GL_TEXTURE_2D, textarget, texture, level);
}

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST_F(Texture, FrameBufferStepFailureIsLogged)
{
    const std::string folder = scratch_folder() + "/log";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ORVA::ORVAGetSysLog().init_path(path_of(folder), ORVA::syslog::option_quiet, L"scene", L".log"));
    frame_buffer fb;
    gl_recorder recorder;
    recorder.table.glFramebufferTexture2DEXT = &refused_attachment;
    EXPECT_FALSE(fb.create(resources));
    EXPECT_EQ(recorder.count("glBindFramebufferEXT"), 2u) << "unbound after the failed attachment";
    const auto textures = recorder.calls_of("glTexImage2D");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].args[3], 512) << "the frame buffer's own size";
    const std::string log = read_text(folder + "/scene.log");
    EXPECT_NE(log.find("Error: glFramebufferTexture2DEXT: 1280\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("glGenFramebuffersEXT"), std::string::npos) << log;
}

TEST(BitmapFileHeader, WritesA128By128SixteenBitHeader)
{
    ORVA::xbuffer buffer;
    buffer.append("old", 3);
    char *bytes = bitmap_file_header(buffer);
    EXPECT_EQ(bytes, buffer.cdata());
    ASSERT_EQ(buffer.size(), 32822u);
    // The decoder takes the header (and gives the pixels at 24 bits).
    image_buffer decoded;
    ASSERT_TRUE(decoded.load(buffer, 0));
    EXPECT_EQ(decoded.bi()->biWidth, 128);
    EXPECT_EQ(decoded.bi()->biHeight, 128);
    ORVA::BITMAPFILEHEADER file;
    ORVA::BITMAPINFOHEADER info;
    std::memcpy(&file, bytes, sizeof file);
    std::memcpy(&info, bytes + sizeof file, sizeof info);
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfSize, 32822u);
    EXPECT_EQ(file.bfOffBits, 54u);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 16);
    EXPECT_EQ(info.biCompression, 0u);
    EXPECT_EQ(info.biSizeImage, 0u);
}

} // namespace texture_tests
