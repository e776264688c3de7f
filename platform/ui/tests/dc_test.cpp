// The drawing context's pixels on small surfaces: brushes and pens on GDI's grid, text through
// Pango, transfers, clipping, paths and transforms, bitmaps over memory. Every picture is also
// written as PNG for a person to look at.
#include <platform/binary_resources.h>
#include <platform/font_faces.h>
#include <platform/headless_host.h>
#include <platform/ui/dc.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace dc_tests
{
using namespace platform::ui;

std::string png_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

// A white 160 x 120 picture in a 32-bit top-down bitmap whose memory the test reads.
class Canvas : public ::testing::Test
{
protected:
    static constexpr int W = 160, H = 120;
    CDC dc;
    CBitmap bitmap;
    uint32_t *bits = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dib_layout layout;
        layout.width = W;
        layout.height = H;
        layout.bottom_up = false;
        void *memory = nullptr;
        ASSERT_TRUE(bitmap.CreateDIB(layout, nullptr, &memory));
        bits = static_cast<uint32_t *>(memory);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
    }
    void TearDown() override
    {
        GdiFlush();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Opaque for the picture file; the memory keeps GDI's zero alpha.
        std::vector<uint32_t> opaque(bits, bits + W * H);
        for (uint32_t &p : opaque)
            p |= 0xFF000000u;
        cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(opaque.data()),
                                                                 CAIRO_FORMAT_ARGB32, W, H, W * 4);
        const std::string path = png_folder() + "/" + info->test_suite_name() + "." + info->name() + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    // 0x00RRGGBB of a pixel after pending drawing landed.
    uint32_t at(int x, int y)
    {
        GdiFlush();
        return bits[y * W + x] & 0xFFFFFF;
    }
    bool ink(int x, int y) { return at(x, y) != 0xFFFFFF; }
    int ink_count(int left, int top, int right, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += ink(x, y) ? 1 : 0;
        return n;
    }
};

TEST_F(Canvas, HatchBrushesRepeatEveryEightPixelsFromTheBrushOrigin)
{
    struct Case
    {
        int hatch;
        bool (*ink)(int x, int y);
    };
    const Case cases[] = {
        {HS_HORIZONTAL, [](int, int y) { return y == 0; }},
        {HS_VERTICAL, [](int x, int) { return x == 0; }},
        {HS_FDIAGONAL, [](int x, int y) { return x == y; }},
        {HS_BDIAGONAL, [](int x, int y) { return x + y == 7; }},
        {HS_CROSS, [](int x, int y) { return x == 0 || y == 0; }},
        {HS_DIAGCROSS, [](int x, int y) { return x == y || x + y == 7; }},
    };
    // Six cells of 48 x 40 in two rows; the cross also with the origin moved.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 255));
    for (int i = 0; i < 6; ++i)
    {
        CBrush brush(cases[i].hatch, RGB(200, 0, 0));
        const CRect cell(4 + (i % 3) * 52, 4 + (i / 3) * 44, 4 + (i % 3) * 52 + 48, 4 + (i / 3) * 44 + 40);
        dc.FillRect(&cell, &brush);
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                ASSERT_EQ(at(x, y) == 0xC80000, cases[i].ink(x % 8, y % 8))
                    << "hatch " << cases[i].hatch << " at " << x << "," << y;
    }
    CBrush cross(HS_CROSS, RGB(0, 0, 160));
    dc.SetBrushOrg(3, 2);
    dc.SetBkMode(TRANSPARENT);
    const CRect strip(0, 96, W, H);
    dc.FillRect(&strip, &cross);
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(at(x, y) == 0x0000A0, (x - 3) % 8 == 0 || (y - 2) % 8 == 0) << x << "," << y;
}

TEST_F(Canvas, PensCoverGdiPixels)
{
    // A 3-pixel solid pen covers exactly three rows of a horizontal line, centred on it.
    CPen wide(PS_SOLID, 3, RGB(0, 0, 0));
    CPen *old = dc.SelectObject(&wide);
    dc.MoveTo(20, 20);
    dc.LineTo(140, 20);
    for (int x : {30, 80, 130})
    {
        EXPECT_FALSE(ink(x, 18));
        EXPECT_TRUE(ink(x, 19) && ink(x, 20) && ink(x, 21)) << x;
        EXPECT_FALSE(ink(x, 22));
    }
    // A thin pen draws its first pixel and leaves out the last.
    CPen thin(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&thin);
    dc.MoveTo(20, 40);
    dc.LineTo(140, 40);
    EXPECT_EQ(ink_count(0, 39, W, 42), 120);
    EXPECT_TRUE(ink(20, 40));
    EXPECT_TRUE(ink(139, 40));
    EXPECT_FALSE(ink(140, 40));
    dc.MoveTo(10, 50);
    dc.LineTo(10, 60);
    EXPECT_EQ(ink_count(10, 45, 11, 65), 10);
    // A geometric pen of width 1 with flat ends, as map line styles make them, on the same grid.
    const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    CPen geometric;
    ASSERT_TRUE(geometric.CreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_SOLID, 1, &solid));
    dc.SelectObject(&geometric);
    dc.MoveTo(20, 45);
    dc.LineTo(140, 45);
    EXPECT_EQ(ink_count(0, 44, W, 47), 120);
    EXPECT_TRUE(ink(20, 45) && !ink(140, 45));
    dc.SelectObject(&thin);

    // The dash patterns of the styled pens, with the gaps in the background colour when opaque.
    struct Style
    {
        int style;
        std::vector<int> runs;
    };
    const Style styles[] = {{PS_DASH, {18, 6}}, {PS_DOT, {3, 3}}, {PS_DASHDOT, {9, 6, 3, 6}},
                            {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}}};
    int y = 70;
    for (const Style &s : styles)
    {
        CPen pen(s.style, 1, RGB(0, 0, 0));
        dc.SelectObject(&pen);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(0, 200, 0));
        dc.MoveTo(0, y);
        dc.LineTo(W, y);
        // The first two periods, run by run.
        int x = 0;
        for (int period = 0; period < 2; ++period)
            for (size_t r = 0; r < s.runs.size(); ++r)
                for (int k = 0; k < s.runs[r]; ++k, ++x)
                    ASSERT_EQ(at(x, y), r % 2 == 0 ? 0x000000u : 0x00C800u) << "style " << s.style << " x " << x;
        y += 8;
    }
    dc.SelectObject(old);

    // Mix modes: XOR twice gives the picture back; R2_NOTMERGEPEN of grey on white is black.
    dc.SelectObject(&thin);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(0, 110);
    dc.LineTo(W, 110);
    EXPECT_EQ(at(50, 110), 0xFFFFFFu);
    CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
    dc.SelectObject(&grey);
    dc.SetROP2(R2_NOTMERGEPEN);
    dc.MoveTo(0, 114);
    dc.LineTo(W, 114);
    EXPECT_EQ(at(50, 114), 0x000000u);
    dc.SetROP2(R2_COPYPEN);
    dc.SelectObject(old);
}

TEST_F(Canvas, ShapesFillInsideTheirOutline)
{
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(RGB(255, 0, 0));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Rectangle(10, 10, 30, 20);
    // The outline on the outermost pixels, right and bottom edges outside.
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(29, 19), 0u);
    EXPECT_TRUE(!ink(30, 15) && !ink(20, 20));
    EXPECT_EQ(at(11, 11), 0xFF0000u);
    EXPECT_EQ(at(28, 18), 0xFF0000u);
    dc.Ellipse(40, 10, 80, 50);
    EXPECT_EQ(at(60, 30), 0xFF0000u);
    EXPECT_FALSE(ink(41, 11));
    const POINT triangle[3] = {{90, 50}, {130, 50}, {110, 10}};
    dc.Polygon(triangle, 3);
    EXPECT_EQ(at(110, 40), 0xFF0000u);
    EXPECT_FALSE(ink(92, 12));

    // A world transform scales the drawing; a filled path draws what the bracket collected.
    dc.SetGraphicsMode(GM_ADVANCED);
    const XFORM twice{2, 0, 0, 2, 10, 60};
    ASSERT_TRUE(dc.SetWorldTransform(&twice));
    dc.SelectStockObject(NULL_PEN);
    dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
    EXPECT_EQ(at(10, 60), 0x0000FFu);
    EXPECT_EQ(at(29, 79), 0x0000FFu);
    EXPECT_FALSE(ink(30, 80));
    dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
    ASSERT_TRUE(dc.BeginPath());
    dc.MoveTo(60, 60);
    dc.LineTo(100, 60);
    dc.LineTo(80, 100);
    dc.CloseFigure();
    ASSERT_TRUE(dc.EndPath());
    ASSERT_TRUE(dc.FillPath());
    EXPECT_EQ(at(80, 70), 0xFF0000u);
    EXPECT_FALSE(ink(62, 90));
}

TEST_F(Canvas, ClipRegionsLimitDrawing)
{
    CRgn round;
    ASSERT_TRUE(round.CreateEllipticRgn(20, 20, 100, 100));
    EXPECT_TRUE(round.PtInRegion(60, 60));
    EXPECT_FALSE(round.PtInRegion(21, 21));
    dc.SelectClipRgn(&round);
    dc.ExcludeClipRect(50, 50, 70, 70);
    dc.FillSolidRect(0, 0, W, H, RGB(0, 128, 0));
    EXPECT_EQ(at(40, 60), 0x008000u);
    EXPECT_FALSE(ink(60, 60));
    EXPECT_FALSE(ink(22, 22));
    EXPECT_FALSE(ink(120, 60));
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(20, 20, 100, 100));
    // Saved state brings the clip back; removing it opens the whole picture.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(0, 0, 30, 30);
    dc.RestoreDC(saved);
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    dc.SelectClipRgn(nullptr);
    dc.FillSolidRect(110, 10, 40, 40, RGB(0, 0, 200));
    EXPECT_EQ(at(130, 30), 0x0000C8u);
}

TEST_F(Canvas, TransfersCopyBlendAndGradient)
{
    // A source with a red square on black.
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&dc, 20, 20);
    source.SelectObject(&picture);
    source.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    source.FillSolidRect(5, 5, 10, 10, RGB(255, 0, 0));
    ASSERT_TRUE(dc.BitBlt(10, 10, 20, 20, &source, 0, 0, SRCCOPY));
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(15, 15), 0xFF0000u);
    EXPECT_EQ(at(24, 24), 0xFF0000u);
    EXPECT_EQ(at(25, 25), 0u);
    EXPECT_FALSE(ink(30, 30));
    // SRCAND keeps the destination where the source is white and blackens it elsewhere.
    ASSERT_TRUE(dc.BitBlt(40, 10, 20, 20, &source, 0, 0, SRCAND));
    EXPECT_EQ(at(45, 12), 0u);
    EXPECT_EQ(at(50, 20), 0xFF0000u);

    // Premultiplied alpha with a constant alpha: red at alpha 128 over white.
    CDC alpha;
    alpha.CreateCompatibleDC(&dc);
    CBitmap layer;
    dib_layout l;
    l.width = 10;
    l.height = 10;
    void *memory = nullptr;
    ASSERT_TRUE(layer.CreateDIB(l, nullptr, &memory));
    alpha.SelectObject(&layer);
    auto *px = static_cast<uint32_t *>(memory);
    for (int i = 0; i < 100; ++i)
        px[i] = 0x80800000u; // alpha 128, red 128 (premultiplied from 255)
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(dc.AlphaBlend(70, 10, 10, 10, &alpha, 0, 0, 10, 10, blend));
    const uint32_t blended = at(75, 15);
    EXPECT_EQ(blended >> 16, 255u);
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 127, 1);
    blend.SourceConstantAlpha = 0;
    dc.AlphaBlend(90, 10, 10, 10, &alpha, 0, 0, 10, 10, blend);
    EXPECT_FALSE(ink(95, 15));

    // A horizontal gradient from black to blue.
    TRIVERTEX v[2] = {{10, 50, 0, 0, 0, 0}, {138, 70, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(at(10, 60), 0u);
    EXPECT_NEAR(static_cast<int>(at(137, 60)), 255, 2);
    EXPECT_NEAR(static_cast<int>(at(74, 60)), 128, 3);
    EXPECT_FALSE(ink(138, 60));
}

TEST_F(Canvas, ImageListsDrawByIndexWithTheirMask)
{
    // A strip of two 8 x 8 images: green and blue, each with a magenta key centre.
    CDC strip_dc;
    strip_dc.CreateCompatibleDC(&dc);
    CBitmap strip;
    strip.CreateCompatibleBitmap(&dc, 16, 8);
    CBitmap *old = strip_dc.SelectObject(&strip);
    strip_dc.FillSolidRect(0, 0, 8, 8, RGB(0, 160, 0));
    strip_dc.FillSolidRect(8, 0, 8, 8, RGB(0, 0, 160));
    strip_dc.FillSolidRect(2, 2, 4, 4, RGB(255, 0, 255));
    strip_dc.FillSolidRect(10, 2, 4, 4, RGB(255, 0, 255));
    strip_dc.SelectObject(old);
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR24 | ILC_MASK, 2, 2));
    EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    ASSERT_TRUE(list.Draw(&dc, 1, POINT{20, 20}, ILD_NORMAL));
    EXPECT_FALSE(list.Draw(&dc, 2, POINT{40, 20}, ILD_NORMAL));
    EXPECT_EQ(at(20, 20), 0x0000A0u);
    EXPECT_EQ(at(27, 27), 0x0000A0u);
    EXPECT_FALSE(ink(23, 23));
    EXPECT_FALSE(ink(28, 20));
}

// One icon image as an icon resource holds it: 4 x 4 at 24 bits (green, the top-left pixel
// masked out) or 32 bits (blue at half alpha).
std::vector<unsigned char> icon_bytes(int bits)
{
    std::vector<unsigned char> b(40, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 4);
    put32(8, 8); // colour and mask rows
    b[12] = 1;
    b[14] = static_cast<unsigned char>(bits);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            if (bits == 24)
                b.insert(b.end(), {0, 200, 0});
            else
                b.insert(b.end(), {255, 0, 0, 128}); // straight alpha
    // Mask rows are bottom-up: the last row is the picture's top.
    for (int row = 0; row < 4; ++row)
        b.insert(b.end(), {static_cast<unsigned char>(row == 3 ? 0x80 : 0), 0, 0, 0});
    return b;
}

// A group of two images (4 x 4 green at 24 bits as id 1, "8 x 8" blue at 32 bits as id 2) picks
// the image of the size asked for, else the smallest larger one, else the largest.
TEST(IconGroups, TheBestImageIsPickedAndBrokenDirectoriesGiveNone)
{
    const std::vector<unsigned char> green = icon_bytes(24), blue = icon_bytes(32);
    const auto module = reinterpret_cast<platform::HMODULE>(uintptr_t{0x7e570000});
    const platform::binary_resource_entry images[] = {{{nullptr, 3}, {nullptr, 1}, green.data(), green.size()},
                                            {{nullptr, 3}, {nullptr, 2}, blue.data(), blue.size()}};
    platform::add_binary_resources(module, images, 2);
    std::vector<unsigned char> group = {0, 0, 1, 0, 2, 0};
    auto entry = [&](int side, int bits, uint16_t id) {
        group.insert(group.end(), {static_cast<unsigned char>(side), static_cast<unsigned char>(side), 0, 0, 1, 0,
                                   static_cast<unsigned char>(bits), 0, 0, 0, 0, 0, static_cast<unsigned char>(id), 0});
    };
    entry(4, 24, 1);
    entry(8, 32, 2);
    struct ask
    {
        int side;
        uint32_t colour; // of the picked image, straight ARGB
    };
    for (const ask &a : {ask{4, 0xFF00C800u}, ask{8, 0x800000FFu}, ask{6, 0x800000FFu}, ask{2, 0xFF00C800u},
                         ask{16, 0x800000FFu}})
    {
        SCOPED_TRACE(a.side);
        HICON icon = load_group_icon(module, group.data(), group.size(), a.side, a.side);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon_size(icon), CSize(a.side, a.side));
        std::vector<uint32_t> argb;
        CSize size;
        ASSERT_TRUE(icon_pixels(icon, argb, size));
        ASSERT_EQ(argb.size(), static_cast<size_t>(a.side * a.side));
        const uint32_t middle = argb[static_cast<size_t>(a.side / 2 * a.side + a.side / 2)];
        EXPECT_NEAR(static_cast<int>(middle >> 24), static_cast<int>(a.colour >> 24), 2);
        EXPECT_NEAR(static_cast<int>((middle >> 8) & 0xFF), static_cast<int>((a.colour >> 8) & 0xFF), 2);
        EXPECT_NEAR(static_cast<int>(middle & 0xFF), static_cast<int>(a.colour & 0xFF), 2);
        DestroyIcon(icon);
    }
    // A count beyond the bytes, another type, an image the module lacks, a cut directory.
    std::vector<unsigned char> broken = group;
    broken[4] = 3;
    EXPECT_EQ(load_group_icon(module, broken.data(), broken.size(), 4, 4), nullptr);
    broken = group;
    broken[2] = 2;
    EXPECT_EQ(load_group_icon(module, broken.data(), broken.size(), 4, 4), nullptr);
    broken = group;
    broken[6 + 12] = 9;
    EXPECT_EQ(load_group_icon(module, broken.data(), broken.size(), 4, 4), nullptr);
    EXPECT_EQ(load_group_icon(module, group.data(), 5, 4, 4), nullptr);
    platform::remove_binary_resources(module);
    std::vector<uint32_t> none;
    CSize no_size;
    EXPECT_FALSE(icon_pixels(nullptr, none, no_size));
}

TEST_F(Canvas, IconsDrawWithTheirMaskOrAlpha)
{
    const std::vector<unsigned char> masked = icon_bytes(24);
    HICON icon = create_icon(masked.data(), static_cast<uint32_t>(masked.size()), 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon_size(icon), CSize(4, 4));
    ASSERT_TRUE(dc.DrawIcon(30, 30, icon));
    EXPECT_EQ(at(30, 30), 0xFFFFFFu);
    EXPECT_EQ(at(31, 30), 0x00C800u);
    EXPECT_EQ(at(33, 33), 0x00C800u);
    EXPECT_FALSE(ink(34, 34));
    DestroyIcon(icon);
    const std::vector<unsigned char> alpha = icon_bytes(32);
    install_icon_factory();
    icon = platform::create_icon_from_resource(alpha.data(), static_cast<uint32_t>(alpha.size()), 8, 8);
    platform::set_icon_factory(nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon_size(icon), CSize(8, 8));
    dc.DrawIcon(POINT{40, 30}, icon);
    EXPECT_NEAR(static_cast<int>(at(43, 33) & 0xFF), 255, 1);          // blue stays
    EXPECT_NEAR(static_cast<int>((at(43, 33) >> 16) & 0xFF), 127, 2);  // red halved
    DestroyIcon(icon);
    // Bytes that are no icon image.
    EXPECT_EQ(create_icon(masked.data(), 60, 0, 0), nullptr);
    std::vector<unsigned char> huge = masked;
    huge[5] = 0x40; // 16388 pixels wide
    EXPECT_EQ(create_icon(huge.data(), static_cast<uint32_t>(huge.size()), 0, 0), nullptr);
}

// A cursor resource is the hot spot before one icon image: the picture comes back in straight
// alpha, rows top down, with the hot spot kept inside it.
TEST(CursorResources, HotSpotAndStraightPixels)
{
    struct sample
    {
        int bits;
        unsigned char hot[4];
        int hot_x, hot_y;
        uint32_t top_left, bottom_right;
    };
    const sample table[] = {
        {24, {1, 0, 2, 0}, 1, 2, 0x00000000u, 0xFF00C800u},    // masked corner, opaque green
        {32, {0xFF, 0xFF, 9, 0}, 3, 3, 0x800000FFu, 0x800000FFu} // blue at half alpha, far hot spot
    };
    for (const sample &t : table)
    {
        std::vector<unsigned char> bytes(t.hot, t.hot + 4);
        const std::vector<unsigned char> image = icon_bytes(t.bits);
        bytes.insert(bytes.end(), image.begin(), image.end());
        cursor_picture picture;
        ASSERT_TRUE(decode_cursor(bytes.data(), bytes.size(), picture)) << t.bits;
        EXPECT_EQ(picture.width, 4);
        EXPECT_EQ(picture.height, 4);
        EXPECT_EQ(picture.hot_x, t.hot_x);
        EXPECT_EQ(picture.hot_y, t.hot_y);
        EXPECT_EQ(picture.pixels[0], t.top_left) << t.bits;
        EXPECT_NEAR(static_cast<double>(picture.pixels[15] & 0xFF), t.bottom_right & 0xFF, 1) << t.bits;
        EXPECT_EQ(picture.pixels[15] >> 24, t.bottom_right >> 24) << t.bits;
    }
    cursor_picture none;
    EXPECT_FALSE(decode_cursor(nullptr, 0, none));
    const std::vector<unsigned char> short_one{1, 0, 1};
    EXPECT_FALSE(decode_cursor(short_one.data(), short_one.size(), none));
}

TEST_F(Canvas, EndEllipsisEndsInDotsWithinTheBox)
{
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Lucida Sans Unicode");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const std::wstring text = L"The quick brown fox jumps over the lazy dog";
    CRect box(10, 10, 100, 30);
    ASSERT_GT(dc.GetTextExtent(text).cx, box.Width());

    const std::wstring shown = fit_text_ellipsis(dc, text, box.Width(), DT_END_ELLIPSIS);
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    EXPECT_EQ(text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
    EXPECT_LE(dc.GetTextExtent(shown).cx, box.Width());
    // One more character would not have fitted.
    EXPECT_GT(dc.GetTextExtent(text.substr(0, shown.size() - 2) + L"...").cx, box.Width());

    // Drawn unclipped, the ink still stays inside the box; DT_MODIFYSTRING hands back the text.
    std::wstring modified = text;
    dc.DrawText(modified, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_MODIFYSTRING);
    EXPECT_EQ(modified, shown);
    EXPECT_GT(ink_count(box.left, box.top, box.right, box.bottom), 40);
    EXPECT_EQ(ink_count(box.right, 0, W, 40), 0);

    // The path form keeps the file name; word breaking stacks lines of the font's height.
    const std::wstring path = L"C:\\Program Files\\Orva\\settings\\profile.ini";
    const std::wstring compact = fit_text_ellipsis(dc, path, 120, DT_PATH_ELLIPSIS);
    EXPECT_NE(compact.find(L"...\\profile.ini"), std::wstring::npos) << std::string(compact.begin(), compact.end());
    EXPECT_EQ(compact.substr(0, 3), L"C:\\");
    CRect para(10, 40, 110, 115);
    TEXTMETRICW tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    CRect measured = para;
    const int height = dc.DrawText(text, &measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_GE(height / tm.tmHeight, 3);
    EXPECT_LE(measured.Width(), para.Width());
    EXPECT_EQ(dc.DrawText(text, &para, DT_WORDBREAK | DT_CENTER), height);
    EXPECT_EQ(ink_count(para.right, 40, W, 115), 0);
    EXPECT_GT(ink_count(para.left, para.top + tm.tmHeight * 2, para.right, para.top + tm.tmHeight * 3), 20);
    // Single line and centred vertically: the returned height includes the offset.
    CRect line(120, 40, 160, 80);
    EXPECT_EQ(dc.DrawText(L"&Ok", -1, &line, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(line.Width(), dc.GetTextExtent(L"Ok").cx);
}

TEST_F(Canvas, JapaneseInTheUiFaceDrawsInk)
{
    ASSERT_STREQ(platform::aliased_family(L"MS UI Gothic"), "Noto Sans CJK JP");
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcscpy(lf.lfFaceName, L"MS UI Gothic");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    const std::wstring text = L"日本語の表示";
    // Full-width characters: one em each.
    const CSize extent = dc.GetTextExtent(text);
    EXPECT_NEAR(extent.cx, 6 * 16, 3);
    ASSERT_TRUE(dc.TextOut(10, 20, text));
    const int drawn = ink_count(10, 20, 10 + extent.cx, 20 + extent.cy);
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(ink_count(0, 0, W, 18), 0);
    // Grey antialiasing: edge pixels between ink and paper.
    int grey = 0;
    for (int y = 20; y < 20 + extent.cy; ++y)
        for (int x = 10; x < 10 + extent.cx; ++x)
        {
            const uint32_t c = at(x, y) & 0xFF;
            grey += c > 0x20 && c < 0xE0 ? 1 : 0;
        }
    EXPECT_GT(grey, 20);
    // Opaque text fills its cell with the background colour.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 0));
    dc.TextOut(10, 60, text);
    EXPECT_EQ(at(10, 60), 0xFFFF00u);
    EXPECT_EQ(at(10 + extent.cx - 1, 60 + extent.cy - 1), 0xFFFF00u);
    EXPECT_FALSE(ink(10 + extent.cx + 1, 60));
}

// Bitmaps over memory: rows bottom-up land where callers address them, each depth through its
// own format once flushed, and a 32-bit one has its alpha bytes cleared where drawing went.
TEST(DibDrawing, DrawingLandsInTheMemoryOfEveryDepth)
{
    for (int bpp : {1, 16, 24, 32})
    {
        SCOPED_TRACE(bpp);
        dib_layout layout;
        layout.width = 10;
        layout.height = 4;
        layout.bits_per_pixel = bpp;
        const int stride = ((bpp * 10 + 7) / 8 + 3) & ~3;
        std::vector<uint8_t> memory(static_cast<size_t>(stride) * 4, 0xFF);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(layout, memory.data()));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        // The program's own white stays; a black rectangle over picture rows 0-1, columns 2-4.
        dc.FillSolidRect(2, 0, 3, 2, RGB(0, 0, 0));
        GdiFlush();
        auto black = [&](int x, int memory_row) {
            const uint8_t *row = memory.data() + static_cast<size_t>(memory_row) * stride;
            switch (bpp)
            {
            case 1:
                return ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
            case 16:
                return row[2 * x] == 0 && row[2 * x + 1] == 0;
            case 24:
                return row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0;
            default:
                return row[4 * x] == 0 && row[4 * x + 1] == 0 && row[4 * x + 2] == 0;
            }
        };
        for (int memory_row = 0; memory_row < 4; ++memory_row)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(black(x, memory_row), memory_row >= 2 && x >= 2 && x <= 4) << x << "," << memory_row;
        if (bpp == 32)
        {
            EXPECT_EQ(memory[static_cast<size_t>(3) * stride + 4 * 3 + 3], 0);
            EXPECT_EQ(memory[static_cast<size_t>(3) * stride + 4 * 8 + 3], 0xFF); // not drawn
        }
        EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(3, 2), RGB(255, 255, 255));
    }
}

TEST(DibDrawing, EachThreadFlushesItsOwnDrawing)
{
    dib_layout layout;
    layout.width = 4;
    layout.height = 4;
    std::vector<uint32_t> memory(16, 0xFFFFFFFFu);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDIB(layout, memory.data()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 0));
    std::thread([] { GdiFlush(); }).join();
    EXPECT_EQ(memory[0] >> 24, 0xFFu); // another thread's flush leaves this thread's drawing
    GdiFlush();
    EXPECT_EQ(memory[0], 0u);
    // Drawing of a thread that ends without a flush lands when it ends.
    std::fill(memory.begin(), memory.end(), 0xFFFFFFFFu);
    std::thread([&] {
        CDC other;
        other.CreateCompatibleDC(nullptr);
        other.SelectObject(&bitmap);
        other.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 0));
        other.SelectObject(static_cast<HGDIOBJ>(nullptr));
    }).join();
    EXPECT_EQ(memory[12], 0u); // picture row 0 is the last memory row
    EXPECT_EQ(memory[0], 0xFFFFFFFFu);
}

TEST(DibDrawing, RefusesSizesCairoCannotDraw)
{
    CBitmap bitmap;
    dib_layout layout;
    // 32-bit rows from memory Cairo cannot address in words; drawn from a copy.
    std::vector<uint32_t> words(5, 0x00FF0000u);
    layout.width = 2;
    layout.height = 2;
    auto *odd = reinterpret_cast<unsigned char *>(words.data()) + 2;
    EXPECT_FALSE(bitmap.CreateDIB(layout, odd));
    std::memmove(odd, words.data(), 16);
    CDC dc;
    CBitmap target;
    dc.CreateCompatibleDC(nullptr);
    target.CreateCompatibleBitmap(&dc, 2, 2);
    dc.SelectObject(&target);
    EXPECT_EQ(StretchDIBits(dc.GetSafeHdc(), 0, 0, 2, 2, 0, 0, 2, 2, odd, layout, SRCCOPY), 2);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    layout.width = 32768;
    layout.height = 1;
    EXPECT_FALSE(bitmap.CreateDIB(layout, nullptr));
    layout.width = 0;
    EXPECT_FALSE(bitmap.CreateDIB(layout, nullptr));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(nullptr, 1, 40000));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}

TEST(GdiObjects, SelectionGivesBackThePreviousOwnerAndOutlivesDeletion)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap target;
    target.CreateCompatibleBitmap(&dc, 8, 8);
    CBitmap *first = dc.SelectObject(&target);
    EXPECT_EQ(first, nullptr); // the context's own 1 x 1 bitmap has no owner
    auto pen = std::make_unique<CPen>(PS_SOLID, 1, RGB(255, 0, 0));
    CPen *stock = dc.SelectObject(pen.get());
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), pen.get());
    // The owner goes while the pen is selected: the context still draws with it.
    pen.reset();
    dc.MoveTo(0, 3);
    dc.LineTo(8, 3);
    EXPECT_EQ(dc.GetPixel(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.SelectObject(stock), nullptr);
    dc.SelectObject(static_cast<HGDIOBJ>(nullptr));
    EXPECT_EQ(dc.GetCurrentBitmap(), &target);
}
} // namespace dc_tests

namespace dc_tests
{
TEST(WindowPictures, WindowContextsDrawIntoThePictureOfTheClientSize)
{
    platform::headless_host host;
    platform::window_host *previous = platform::set_window_host(&host);
    HWND window = host.create_window(40, 30);
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateWindowDC(window));
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 40);
        dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
        EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
    }
    // A display tells a changed picture by its version: drawing changes it, reading does not.
    const picture_version drawn = window_picture_version(window);
    EXPECT_NE(drawn.bitmap, nullptr);
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateWindowDC(window));
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
    }
    EXPECT_EQ(window_picture_version(window), drawn);
    host.resize(window, 60, 20);
    CBitmap *picture = window_picture(window);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetBitmapDimension(), CSize(60, 20));
    const picture_version resized = window_picture_version(window);
    EXPECT_NE(resized, drawn);
    CDC reader;
    ASSERT_TRUE(reader.CreateWindowDC(window));
    EXPECT_EQ(reader.GetPixel(5, 5), RGB(0, 0, 255)); // kept across the new size
    reader.SetPixel(2, 2, RGB(9, 9, 9));
    EXPECT_NE(window_picture_version(window), resized);
    // A context known only by its handle gets a permanent owner that does not delete it.
    HDC raw = reader.Detach();
    CDC *temporary = CDC::FromHandle(raw);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(CDC::FromHandle(raw), temporary);
    EXPECT_EQ(temporary->GetPixel(5, 5), RGB(0, 0, 255));
    reader.Attach(raw);
    EXPECT_EQ(CDC::FromHandle(raw), &reader);
    reader.DeleteDC();
    release_window_picture(window);
    EXPECT_EQ(window_picture_version(window), picture_version{});
    EXPECT_EQ(window_picture(nullptr), nullptr);
    platform::set_window_host(previous);
}
} // namespace dc_tests
