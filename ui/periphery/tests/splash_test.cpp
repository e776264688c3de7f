// The splash renderer composed off-screen, and the splash window on the user-interface core with
// a clock that the splash thread steps by one millisecond each time it reads it.
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/splash.h>
#include <orva/ui/view_resources.h>
#include <orva/xbuffer.h>

#include <platform/binary_resources.h>
#include <platform/ui/window_table.h>

#include "png_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace ORVA;
using platform::ui::RGB;

namespace
{
// Tests the splash renderer by its pixels and the splash window by its texts and timing. The
// renderer tests build pictures in memory, hand them over through a small module class or
// registered resources, and compare exact channel values in the bitmap. The window test installs
// its own clock before the splash starts, because the splash thread reads it, and puts the earlier
// one back at the end. Two of the tests also save a PNG for a person to look at.
constexpr int W = 480, H = 360;

uint32_t pixel_rgb(COLORREF c)
{
    // A COLORREF keeps red in its low byte while the bitmap keeps blue there, so the channels
    // trade places: RGB(240, 0, 16), stored as 0x1000F0, becomes 0xF00010.
    return (uint32_t(platform::ui::GetRValue(c)) << 16) | (uint32_t(platform::ui::GetGValue(c)) << 8) |
           platform::ui::GetBValue(c);
}

// The picture's pixel at (x, y) from the top, 0x00RRGGBB.
uint32_t at(CORVAAlphaDC &dc, int x, int y)
{
    // GDI may hold drawing calls back in a batch, so they are flushed before the memory is read
    // directly.
    platform::ui::GdiFlush();
    // Rows are stored bottom-up: y = 0 of a picture 80 high is memory row 79. The mask drops the
    // alpha byte, so comparisons made through this function concern colour only.
    return dc.bits()[size_t(dc.height() - 1 - y) * dc.width() + x] & 0xFFFFFF;
}

// A module that hands out a picture made by the test.
class picture_module : public CORVAModule
{
public:
    picture_module(const wchar_t *name, CORVAModuleMgr &mgr, image_buffer picture)
        : CORVAModule(name, mgr, nullptr), m_picture(std::move(picture))
    {
    }
    bool get_splash_image(image_buffer &image) override
    {
        // The picture is assigned even when it is empty; the false result is what marks a module
        // as having none.
        image = m_picture;
        return !m_picture.empty();
    }

private:
    image_buffer m_picture;
};

image_buffer solid(int width, int height, int bytes_per_pixel, unsigned char value)
{
    image_buffer image;
    EXPECT_TRUE(image.create(size2i{width, height}, bytes_per_pixel));
    // The fill goes by scanline_bytes and not by width times depth, so padding at the end of a row
    // is covered too. Each byte gets the same value, which makes a 24-bit picture grey and gives a
    // 32-bit one that value as alpha as well.
    std::memset(image.pixels(), value, image.scanline_bytes() * height);
    return image;
}

// A module handle of the test's own with resources it registers.
struct fake_resources
{
    platform::HMODULE module = reinterpret_cast<platform::HMODULE>(static_cast<uintptr_t>(0x5A5A0000));
    xbuffer packed;
    platform::binary_resource_entry entry{};
    explicit fake_resources(const xbuffer &file)
    {
        // entry.bytes points into packed, so packed is filled first and is a member, living as
        // long as the registration.
        EXPECT_TRUE(file.deflate(packed));
        entry.type = platform::resource_key{L"GZ", 0};
        entry.name = platform::resource_key{nullptr, 107};
        entry.bytes = reinterpret_cast<const unsigned char *>(packed.cdata());
        entry.size = packed.size();
        platform::add_binary_resources(module, &entry, 1);
    }
    ~fake_resources() { platform::remove_binary_resources(module); }
};

xbuffer bmp_file(int width, int height, int bits)
{
    image_buffer image = solid(width, height, bits / 8, 200);
    xbuffer copy;
    // The result needs bytes of its own, because image is destroyed on return.
    copy.deep_copy(image.buffer());
    return copy;
}

class SplashImage : public ::testing::Test
{
protected:
    // Declared before the module manager, so the table exists first and is destroyed last.
    platform::ui::window_table table;
    CORVAModuleMgr modules;
};
} // namespace

TEST_F(SplashImage, GlowTextMixesEachPassPerChannel)
{
    CORVAAlphaDC dc;
    ASSERT_TRUE(dc.create(CSize(200, 80)));
    dc.FillSolidRect(0, 0, 200, 80, RGB(0, 0, 0));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    platform::ui::CFont font;
    platform::LOGFONTW lf{};
    lf.lfHeight = 40;
    std::wcscpy(lf.lfFaceName, L"DejaVu Sans");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    const COLORREF text = RGB(240, 240, 240), glow = RGB(2, 61, 128);
    // A full block: its vertical edges lie on pixel borders.
    CORVASplashImage::DrawGlowText(dc, 150, 20, L"\u2588", text, glow);
    // L = (g + 255) / 2 per channel: (128, 158, 191).
    auto mixed = [](int k) {
        // A pass mixes the light tint L with the glow colour g, and a larger k lies nearer to g.
        // For k = 4 the red channel is (128 + 4 * 2) / 5 = 27, with the fraction cut off.
        const int L[3] = {128, 158, 191}, g[3] = {2, 61, 128};
        return uint32_t((L[0] + k * g[0]) / (k + 1)) << 16 | uint32_t((L[1] + k * g[1]) / (k + 1)) << 8 |
               uint32_t((L[2] + k * g[2]) / (k + 1));
    };
    const int mid = 40;
    // The two scans walk inward along the middle row to the first and last lit column. The bounds
    // are tested before the pixel is read, so an empty picture ends with left = 200 and right = -1
    // and fails the assertion below instead of reading outside the row.
    int left = 0, right = 199;
    while (left < 200 && at(dc, left, mid) == 0)
        ++left;
    while (right >= 0 && at(dc, right, mid) == 0)
        --right;
    ASSERT_LT(left, right);
    EXPECT_EQ(right, 149 + 2) << "right-aligned at x = 150, the last pass two pixels right";
    // The glyph's outer edge columns are partly covered; the next ones in show each pass.
    EXPECT_EQ(at(dc, left + 1, mid), mixed(4)) << "(-2, 0)";
    EXPECT_EQ(at(dc, right - 1, mid), mixed(6)) << "(+2, 0) drawn over the diagonals";
    EXPECT_EQ(at(dc, (left + right) / 2, mid), pixel_rgb(text));
    periphery_test::save_png("SplashGlowText", dc.bits(), 200, 80, true);

    // The whole picture is that of the passes drawn by hand in the written order and colours.
    CORVAAlphaDC reference;
    ASSERT_TRUE(reference.create(CSize(200, 80)));
    reference.FillSolidRect(0, 0, 200, 80, RGB(0, 0, 0));
    reference.SetBkMode(platform::ui::TRANSPARENT);
    reference.SelectObject(&font);
    // DrawGlowText is given the right edge but TextOut the left one, so the text's width is
    // subtracted to reach the same origin.
    const int x0 = 150 - reference.GetTextExtent(L"\u2588", 1).cx;
    const struct
    {
        // dx and dy shift the text for one pass and k is its weight in mixed. The order of the
        // rows counts, because a later pass covers the earlier ones: (2, 0) with k = 6 hides the k
        // = 3 diagonals near the right edge.
        int dx, dy, k;
    } passes[] = {{-1, -1, 3}, {1, -1, 3}, {-1, 1, 3}, {1, 1, 3}, {-2, 0, 4}, {0, -1, 5}, {2, 0, 6}, {0, 1, 7}};
    for (const auto &p : passes)
    {
        const uint32_t c = mixed(p.k);
        // c is 0x00RRGGBB, the reverse of a COLORREF's byte order, so it is taken apart and put
        // together again.
        reference.SetTextColor(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        reference.TextOut(x0 + p.dx, 20 + p.dy, L"\u2588", 1);
    }
    reference.SetTextColor(text);
    reference.TextOut(x0, 20, L"\u2588", 1);
    // Mismatches are counted and checked once, so a shifted glyph gives one failure and not
    // thousands.
    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            differing += at(dc, x, y) != at(reference, x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SplashImage, ModulePictureFadesInFromItsRightEdge)
{
    CORVASplashImage image;
    ASSERT_TRUE(image.Create(nullptr, CSize(W, H), platform::main_module()));
    ASSERT_FALSE(image.has_background_bits());
    CORVASplashImage::module_image record;
    record.has_image = true;
    record.image = std::make_unique<image_buffer>(solid(4, 1, 4, 255));
    struct
    {
        // The opacity of column j is t = fade / 128 - 1 + j / 4, held between 0 and 1. At fade 0
        // it runs from -1 to -0.25, so nothing shows; at 255 the second column already reaches
        // 1.24 and is cut to 1.
        int fade;
        uint32_t columns[4];
    } cases[] = {
        {0, {0, 0, 0, 0}},
        // t = j / 4: alpha 255 x t truncated.
        {128, {0, 63, 127, 191}},
        // t = 255 / 128 - 1 + j / 4: 0.9921875 x 255 = 253.0 for the first column.
        {255, {253, 255, 255, 255}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.fade);
        // The blend changes the background itself, so each case has to start from black again.
        image.background().FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
        platform::ui::GdiFlush();
        record.fade = c.fade;
        image.BlendModuleImage(record);
        for (int j = 0; j < 4; ++j)
        {
            // Memory row 128 (bottom-up), column j + 3: white over black gives o in every channel.
            const uint32_t p = image.background().bits()[size_t(128) * W + j + 3];
            EXPECT_EQ(p & 0xFF, c.columns[j]) << "column " << j;
            EXPECT_EQ(p >> 24, 255u) << "the picture's alpha";
        }
        // The picture is 4 x 1 and covers columns 3 to 6 of row 128. The pixel after its right
        // edge and the one in the next row must stay black.
        EXPECT_EQ(image.background().bits()[size_t(128) * W + 7] & 0xFFFFFF, 0u);
        EXPECT_EQ(image.background().bits()[size_t(129) * W + 3] & 0xFFFFFF, 0u);
    }
}

TEST_F(SplashImage, PicturesOfOtherDepthsAndLatePicturesStartAtLevelZero)
{
    picture_module first(L"first", modules, solid(8, 8, 3, 180));
    picture_module none(L"none", modules, image_buffer());
    CORVASplashImage image;
    ASSERT_TRUE(image.Create(nullptr, CSize(W, H), platform::main_module()));
    image.CollectModuleImages({&first, &none});
    EXPECT_TRUE(image.IsFading());
    for (int i = 0; i < 10; ++i)
        image.AdvanceFade();
    picture_module late(L"late", modules, solid(6, 6, 1, 90));
    // The second collection meets a picture already ten steps into its fade. It must keep its
    // level, while the newcomer starts at 0.
    image.CollectModuleImages({&first, &none, &late});
    // A module without a picture is recorded too, with has_image false, hence three records for
    // two pictures.
    ASSERT_EQ(image.module_images().size(), 3u);
    EXPECT_EQ(image.module_images().at(&first).fade, 10);
    EXPECT_EQ(image.module_images().at(&late).fade, 0);
    EXPECT_FALSE(image.module_images().at(&none).has_image);
    EXPECT_EQ(image.module_images().at(&first).image->bi()->biBitCount, 32);

    // The 24-bit picture fades in opaque: 8 x 8 at row offset 128, x = 3.
    for (int i = 0; i < 300; ++i)
        image.AdvanceFade();
    EXPECT_FALSE(image.IsFading());
    image.background().FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
    platform::ui::GdiFlush();
    // The pixel check after this blend begins at x = 4. Column 3 is the picture's left edge, the
    // last to become opaque, and may fall just short of the full colour. The expected 0xB4 is the
    // fill value 180.
    image.BlendModuleImage(image.module_images().at(&first));
    for (int row = 128; row < 136; ++row)
        for (int x = 4; x < 11; ++x)
            EXPECT_EQ(image.background().bits()[size_t(row) * W + x], 0xFFB4B4B4u) << x << ", " << row;
}

TEST_F(SplashImage, BackgroundOfAnotherDepthStaysUnpaintedButTextsAreDrawn)
{
    const xbuffer file = bmp_file(W, H, 32);
    fake_resources resources(file);
    CORVASplashImage image;
    ASSERT_TRUE(image.Create(nullptr, CSize(W, H), resources.module));
    EXPECT_FALSE(image.has_background_bits());
    EXPECT_EQ(at(image.background(), 100, 200), 0u);
    // The notice is looked for in the bottom right corner, x from 280 to 473 and y from 320 to
    // 349. The floor of 50 lit pixels is loose, as the exact number depends on the font.
    int lit = 0;
    for (int y = H - 40; y < H - 10; ++y)
        for (int x = W - 200; x < W - 6; ++x)
            lit += at(image.background(), x, y) != 0;
    EXPECT_GT(lit, 50) << "the notice lines";

    // The same file in 24 bits paints.
    const xbuffer file24 = bmp_file(W, H, 24);
    // This resource has the same handle, type and name as the 32-bit one, which is still
    // registered, so the checks below hold only if the later one is found.
    fake_resources resources24(file24);
    resources24.module = reinterpret_cast<platform::HMODULE>(static_cast<uintptr_t>(0x5A5A0000));
    CORVASplashImage painted;
    ASSERT_TRUE(painted.Create(nullptr, CSize(W, H), resources24.module));
    EXPECT_TRUE(painted.has_background_bits());
    // The fill value 200 is 0xC8 in each channel.
    EXPECT_EQ(at(painted.background(), 100, 200), 0xC8C8C8u);
}

TEST_F(SplashImage, ComposedFrameForReview)
{
    // A picture of the size modules give, a gradient so the fade shows.
    image_buffer picture = solid(96, 64, 3, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
        {
            // Rows are addressed by scanline_bytes because they may be padded. Bytes run blue,
            // green, red; the largest values are 120 + 95 = 215 and 60 + 126 = 186, so none wraps.
            unsigned char *p = picture.pixels() + y * picture.scanline_bytes() + x * 3;
            p[0] = static_cast<unsigned char>(120 + x);
            p[1] = static_cast<unsigned char>(60 + y * 2);
            p[2] = 40;
        }
    picture_module module(L"pictured", modules, picture);
    CORVASplashImage image;
    ASSERT_TRUE(image.Create(nullptr, CSize(W, H)));
    EXPECT_TRUE(image.has_background_bits());
    image.set_status(L"Loading the world", L"terrain tiles 12 / 40");
    image.CollectModuleImages({&module});
    for (int i = 0; i < 200; ++i)
        image.AdvanceFade();
    // 200 steps stop short of a full fade: at the picture's left edge the opacity is 200 / 128 - 1
    // = 0.5625, so the saved frame shows the transition.
    image.Compose();
    // The status line in white at (32, H - 102).
    int white = 0;
    for (int y = H - 102; y < H - 90; ++y)
        for (int x = 32; x < 120; ++x)
            white += at(image.frame(), x, y) == 0xFFFFFF;
    EXPECT_GT(white, 5);
    EXPECT_TRUE(periphery_test::save_png("SplashFrame", image.frame().bits(), W, H, true));
}

namespace
{
// Steps one millisecond on every read from another thread than the test's.
class stepping_clock : public platform::tick_clock
{
public:
    uint32_t tick_count() override
    {
        // Reads by the test leave the time alone, so waits on the splash thread pass by reading
        // and their length does not depend on the machine.
        if (std::this_thread::get_id() == m_owner)
            return m_now.load();
        return ++m_now;
    }
    // Derived from the millisecond count without stepping it: 1000 becomes 1000000000.
    int64_t performance_counter() override { return int64_t(m_now.load()) * 1000000; }

private:
    // The owner is the thread that constructs the clock, so the object has to be made on the
    // test's thread.
    std::thread::id m_owner = std::this_thread::get_id();
    std::atomic<uint32_t> m_now{1000};
};
} // namespace

TEST_F(SplashImage, WindowShowsTextsAndClosesHalfASecondAfterTheRequest)
{
    stepping_clock clock;
    platform::tick_clock *previous = platform::set_tick_clock(&clock);
    platform::ui::window_class frame_class;
    frame_class.name = L"TestFrame";
    table.register_class(frame_class);
    platform::ui::window_params params;
    params.class_name = L"TestFrame";
    params.style = platform::WS_POPUP | platform::WS_VISIBLE;
    params.rect = platform::RECT{0, 0, 800, 600};
    HWND frame = table.create_window(params, nullptr);
    ASSERT_NE(frame, nullptr);
    {
        // The inner block ends the splash: its destructor has to see the window closed before it
        // returns, which the checks after the block rely on.
        CORVASplashWnd splash;
        HWND window = CORVASplashWnd::window();
        ASSERT_NE(window, nullptr);
        const platform::RECT r = table.window_rect(window);
        // The screen is 1920 wide, so a centred window of 480 starts at 720.
        EXPECT_EQ(r.left, (1920 - 480) / 2);
        EXPECT_EQ(r.right - r.left, 480);
        EXPECT_EQ(r.bottom - r.top, 360);
        EXPECT_EQ(table.send(window, platform::WM_MOUSEACTIVATE), 4) << "clicks neither activate nor arrive";

        splash.notify(L"Loading", L"step 1", false);
        // A null first text keeps the first line as it was and changes only the second.
        splash.notify(nullptr, L"step 2", false);
        CORVASplashWnd::with_image([](CORVASplashImage &image) {
            EXPECT_EQ(image.status1(), CStringW(L"Loading"));
            EXPECT_EQ(image.status2(), CStringW(L"step 2"));
        });
        // This frame is the window expected in the foreground once the splash has ended, forced
        // there exactly once.
        splash.set_foreground(frame);
        {
            // One splash at a time: a second object shows nothing and ends nothing.
            CORVASplashWnd second;
        }
        EXPECT_EQ(CORVASplashWnd::window(), window);
        table.run_waiting();
        platform::ui::CBitmap *picture = platform::ui::window_picture(window);
        ASSERT_NE(picture, nullptr);
    }
    EXPECT_EQ(CORVASplashWnd::window(), nullptr);
    // Equality can be asked for, and not a range, because only the splash thread's own reads move
    // the time.
    EXPECT_EQ(CORVASplashWnd::close_requested_at() - CORVASplashWnd::finish_requested_at(), 501u)
        << "no picture fades: timer 2's first tick starts the 500-ms wait";
    EXPECT_EQ(table.foreground_window(), frame);
    EXPECT_EQ(table.forced_foreground_count(), 1u);
    // Put back only after the splash is gone, since its thread reads the clock that lives in this
    // function.
    platform::set_tick_clock(previous);
    table.destroy_window(frame);
}
