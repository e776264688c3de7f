// Glyph fonts on the packaged DejaVu and Noto CJK faces, through a fontconfig file of the test's
// own that names only those font folders.
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "glfont_shared.h"
#include "packaged_fonts.h"

#include <orva/scene/glfont.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace glfont_tests
{
using ORVA::glfont_impl;
using ORVA::point2i;
using ORVA::point_3;
using ORVA::rect2i;
using scene_test::rgba;

namespace
{
// Bit (col, row) of a glyph record, row 0 the bottom row.
bool record_bit(const glfont_impl &font, const ORVA::glyph_data &g, int col, int row)
{
    return (g.bits[static_cast<size_t>(row) * font.width_bytes() + col / 8] & (0x80 >> (col % 8))) != 0;
}

struct box
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// The bounding box of the white pixels.
box ink_box(const scene_test::image &img)
{
    box ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.near(x, y, rgba{255, 255, 255, 255}, 2))
                ink.add(x, y);
    return ink;
}

class glfont_test : public scene_test::gl_test
{
protected:
    static void SetUpTestSuite() { scene_test::use_packaged_fonts(); }
    void SetUp() override
    {
        gl_test::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 160, 0, 120, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }
    // The glyph's record, through the font's index (the font must have rendered it).
    static const ORVA::glyph_data &record(glfont_impl &font, wchar_t c)
    {
        // Measuring renders the glyph without drawing.
        font.get_char_width(c);
        return *reinterpret_cast<const ORVA::glyph_data *>(font.glyph_store().data() +
                                                             font.glyph_index_entry(static_cast<size_t>(c)));
    }
};
} // namespace

TEST(glfont, a_font_that_is_not_loaded_measures_nothing_and_draws_nothing)
{
    glfont_impl empty;
    const wchar_t *text = L"ab\ncd";
    EXPECT_EQ(empty.get_extent(text).width, 0);
    EXPECT_EQ(empty.get_extent(text).height, 0);
    const rect2i b = empty.get_bounds(text);
    EXPECT_EQ(b.left | b.top | b.right | b.bottom, 0);
    EXPECT_EQ(empty.get_char_width(L'a'), 0);
    EXPECT_FALSE(empty.draw(point_3<double>{0, 0, 0}, point2i{0, 0}, nullptr, text));
}

TEST_F(glfont_test, sizes_extents_and_bounds_follow_the_metrics)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", 12, 0, 0, false, false));
    ASSERT_NE(font.hfont(), nullptr);
    EXPECT_NE(font.hfont()->file().find("DejaVuSans"), std::string::npos) << font.hfont()->file();
    const auto &tm = font.hfont()->metrics();
    EXPECT_EQ(font.height(), tm.tmHeight);
    EXPECT_EQ(font.max_width(), tm.tmMaxCharWidth + 2);
    EXPECT_EQ(font.width_bytes(), ((font.max_width() + 7) / 8 + 3) & ~3);
    EXPECT_EQ(font.width_bytes() % 4, 0);
    EXPECT_EQ(font.line_height(), font.height() * 14 / 10);
    // A positive height asks for the cell height.
    EXPECT_NEAR(font.height(), 12, 1);

    const ORVA::size2i two = font.get_extent(L"ab\ncde");
    EXPECT_EQ(two.height, font.height() + font.line_height() - 1);
    const int widest = font.get_char_width(L'c') + font.get_char_width(L'd') + font.get_char_width(L'e');
    EXPECT_EQ(two.width, std::max(widest, font.get_char_width(L'a') + font.get_char_width(L'b')));
    const rect2i b = font.get_bounds(L"ab\ncde");
    EXPECT_EQ(b.top, -(font.line_height() - 1));
    EXPECT_EQ(b.bottom, font.height());
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, two.width);
    if (font.height() == 12)
    {
        EXPECT_EQ(two.height, 27);
        EXPECT_EQ(b.top, -15);
    }
    const ORVA::size2i empty = font.get_extent(L"");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, font.height());
    EXPECT_EQ(font.get_extent(static_cast<const wchar_t *>(nullptr)).height, font.height());
    EXPECT_FALSE(font.draw(point_3<double>{0, 0, 0}, point2i{0, 0}, nullptr, static_cast<const wchar_t *>(nullptr)));

    glfont_impl vert;
    ASSERT_TRUE(vert.load(L"@MS UI Gothic", -8, 128, 0, false, false));
    EXPECT_TRUE(vert.is_vert());
    EXPECT_NE(vert.hfont()->file().find("NotoSansCJK"), std::string::npos) << vert.hfont()->file();
    EXPECT_EQ(vert.max_width(), vert.hfont()->metrics().tmHeight);
    EXPECT_EQ(vert.height(), vert.hfont()->metrics().tmMaxCharWidth + 2);
    EXPECT_EQ(vert.line_height(), vert.height());
    const ORVA::size2i ve = vert.get_extent(L"");
    EXPECT_EQ(ve.width, vert.max_width());
    EXPECT_EQ(ve.height, 0);
    const ORVA::size2i v2 = vert.get_extent(L"\x3042\x3044\n\x3046");
    EXPECT_EQ(v2.width, vert.max_width() + vert.line_height() - 1);
    EXPECT_EQ(v2.height, 2 * vert.get_char_width(L'\x3042'));
}

TEST_F(glfont_test, the_glyph_index_grows_to_the_character_and_odd_values_draw_as_the_replacement)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"MS UI Gothic", -12, 128, 0, false, false));
    EXPECT_TRUE(font.draw(point_3<double>{10, 10, 0}, point2i{0, 0}, nullptr, L"\x3042", 1));
    ASSERT_EQ(font.glyph_index_size(), 0x3043u);
    size_t rendered = 0;
    for (size_t c = 0; c < 0x3043; ++c)
        rendered += font.glyph_index_entry(c) != -1;
    EXPECT_EQ(rendered, 1u);
    EXPECT_NE(font.glyph_index_entry(0x3042), -1);

    const wchar_t odd[] = {static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0xFFFFFFFFu),
                           static_cast<wchar_t>(0xD800)};
    EXPECT_TRUE(font.draw(point_3<double>{10, 10, 0}, point2i{0, 0}, nullptr, odd, 3));
    EXPECT_LE(font.glyph_index_size(), 0x10000u);
    EXPECT_NE(font.glyph_index_entry(0xFFFD), -1);
    EXPECT_EQ(font.glyph_index_entry(0xD800), -1);
    EXPECT_EQ(font.get_char_width(static_cast<wchar_t>(0xFFFFFFFFu)), font.get_char_width(L'\xFFFD'));
    // Drawing the values again renders nothing new.
    const size_t store = font.glyph_store().size();
    font.draw(point_3<double>{10, 10, 0}, point2i{0, 0}, nullptr, odd, 3);
    EXPECT_EQ(font.glyph_store().size(), store);
    EXPECT_EQ(store % (4 + static_cast<size_t>(font.height() + 2) * font.width_bytes()), 0u);
}

TEST_F(glfont_test, draw_puts_ink_where_the_record_says)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -16, 0, 700, false, false));
    const ORVA::glyph_data &g = record(font, L'R');
    font.draw(point_3<double>{40, 50, 0}, point2i{3, -2}, nullptr, L"R", 1);
    const scene_test::image img = win().read();
    save(img);
    // Bit (col, row) lands at (x + offset.x - 1 + col, y + offset.y + 1 + row).
    int ink = 0;
    for (int row = 0; row < font.height() + 2; ++row)
        for (int col = 0; col < font.max_width(); ++col)
        {
            const bool bit = record_bit(font, g, col, row);
            ink += bit;
            EXPECT_EQ(img.near(42 + col, 49 + row, rgba{255, 255, 255, 255}, 2), bit) << col << "," << row;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(img.count(rgba{255, 255, 255, 255}, 2), ink);
}

TEST_F(glfont_test, a_text_starting_left_of_the_clip_still_draws_its_visible_part)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -16, 0, 0, false, false));
    const rect2i clip{0, 0, 160, 120};
    const int width = font.get_extent(L"WWWW").width;
    // Without the clip the raster position of x -10 is invalid and nothing is drawn.
    font.draw(point_3<double>{-10, 60, 0}, point2i{0, 0}, nullptr, L"WWWW");
    EXPECT_EQ(win().read().count(rgba{255, 255, 255, 255}, 2), 0);
    font.draw(point_3<double>{-10, 60, 0}, point2i{0, 0}, &clip, L"WWWW");
    const scene_test::image img = win().read();
    save(img);
    const box ink = ink_box(img);
    EXPECT_EQ(ink.x0, 0);
    EXPECT_LE(ink.x1, width - 10);
    EXPECT_GT(ink.x1, width - 20);
    EXPECT_GE(ink.y0, 60);
}

TEST_F(glfont_test, a_fat_font_is_one_pixel_wider_each_way)
{
    glfont_impl plain;
    glfont_impl fat;
    ASSERT_TRUE(plain.load(L"Lucida Sans Unicode", -14, 0, 0, false, false));
    ASSERT_TRUE(fat.load(L"Lucida Sans Unicode", -14, 0, 0, false, true));
    EXPECT_TRUE(fat.is_fat());
    for (wchar_t c : {L'O', L'x', L'I'})
    {
        box a, b;
        const ORVA::glyph_data &gp = record(plain, c);
        const ORVA::glyph_data &gf = record(fat, c);
        for (int row = 0; row < plain.height() + 2; ++row)
            for (int col = 0; col < plain.max_width(); ++col)
            {
                if (record_bit(plain, gp, col, row))
                    a.add(col, row);
                if (record_bit(fat, gf, col, row))
                    b.add(col, row);
            }
        EXPECT_EQ(b.x0, a.x0 - 1) << static_cast<char>(c);
        EXPECT_EQ(b.x1, a.x1 + 1) << static_cast<char>(c);
        EXPECT_EQ(b.y0, a.y0 - 1) << static_cast<char>(c);
        EXPECT_EQ(b.y1, a.y1 + 1) << static_cast<char>(c);
    }
}

TEST_F(glfont_test, a_larger_font_replaces_the_shared_buffer_and_a_smaller_one_keeps_it)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -60, 0, 0, false, false));
    const auto large = ORVA::detail::shared_glyph_buffer();
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -10, 0, 0, false, false));
    const auto kept = ORVA::detail::shared_glyph_buffer();
    EXPECT_EQ(kept.bits, large.bits);
    EXPECT_EQ(kept.rows, large.rows);
    // Taller than the buffer is now, whatever fonts the tests before this one have loaded into it.
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -(large.rows + 30), 0, 0, false, false));
    const auto larger = ORVA::detail::shared_glyph_buffer();
    EXPECT_GT(larger.rows, large.rows);
    EXPECT_GE(larger.row_bytes, font.width_bytes());
    EXPECT_GE(larger.rows, font.height() + 2);
}

// Two fonts alive at once: a vertical face swaps width and height, so it can need more rows of the
// shared buffer while needing fewer bytes a row. The buffer must then keep the wide font's rows.
TEST_F(glfont_test, the_shared_buffer_grows_in_each_dimension_on_its_own)
{
    glfont_impl wide;
    ASSERT_TRUE(wide.load(L"Lucida Sans Unicode", -36, 0, 0, false, false));
    glfont_impl tall;
    ASSERT_TRUE(tall.load(L"@MS UI Gothic", -24, 128, 0, false, false));
    const auto buffer = ORVA::detail::shared_glyph_buffer();
    for (const glfont_impl *f : {&wide, &tall})
    {
        EXPECT_GE(buffer.row_bytes, f->width_bytes());
        EXPECT_GE(buffer.rows, f->height() + 2);
    }
    // The wide font renders from that buffer (under the address sanitizer a short row is a read
    // past its end) and still draws ink.
    wide.draw(point_3<double>{2, 40, 0}, point2i{0, 0}, nullptr, L"MMMM");
    const box ink = ink_box(win().read());
    EXPECT_GT(ink.x1, ink.x0);
}

TEST_F(glfont_test, the_relative_offset_centres_a_text_on_a_point)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"Lucida Sans Unicode", -16, 0, 0, false, false));
    const wchar_t *text = L"HIH";
    const point2i offset = font.calc_relative_offset(text);
    font.draw(point_3<double>{80, 60, 0}, offset, nullptr, text);
    const scene_test::image img = win().read();
    save(img);
    const box ink = ink_box(img);
    EXPECT_NEAR((ink.x0 + ink.x1 + 1) / 2.0, 80, 1.0);
    // The cell (rows 1 to height of the records) is centred within the start move's pixel.
    const double cell_centre = 60 + offset.y + 1 + 1 + font.height() / 2.0;
    EXPECT_NEAR(cell_centre, 60, 2.0);
}

TEST_F(glfont_test, a_vertical_face_lays_the_line_downwards)
{
    glfont_impl font;
    ASSERT_TRUE(font.load(L"@MS UI Gothic", -16, 128, 0, false, false));
    const wchar_t *text = L"\x3042" L"A";
    // The first character's cell reaches height rows above the start; the text runs down from its top.
    const int top = 110;
    const double start = top - 2 - font.height();
    font.draw(point_3<double>{60, start, 0}, point2i{0, 0}, nullptr, text);
    const scene_test::image img = win().read();
    save(img);
    const box ink = ink_box(img);
    // Columns run downwards from the start: the ink lies below it and spans two characters.
    EXPECT_LE(ink.y1, top);
    EXPECT_LT(ink.y0, top - font.get_char_width(L'\x3042'));
    EXPECT_GT(ink.y0, top - 2 * font.get_char_width(L'\x3042') - 2) << font.height();
    EXPECT_GE(ink.x0, 59);
    EXPECT_LE(ink.x1, 60 + font.max_width() + 1);
}

} // namespace glfont_tests
