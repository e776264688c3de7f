// The off-screen drawing contexts: sizes, the back buffer's growth, premultiplying, shrinking
// and blending on the alpha context's own memory.
#include <orva/ui/drawing_contexts.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace drawing_contexts_tests
{
using namespace ORVA;
using platform::ui::RGB;

HWND fake_window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

TEST(DrawingContexts, SizesBelowOneBecomeOne)
{
    struct Case
    {
        CSize asked, made;
    } const cases[] = {{{0, 0}, {1, 1}}, {{-4, -7}, {1, 1}}, {{-4, 6}, {1, 6}}, {{5, 0}, {5, 1}}};
    for (const Case &c : cases)
    {
        CORVAScreenDC screen;
        ASSERT_TRUE(screen.create(c.asked));
        EXPECT_EQ(screen.size(), c.made);
        EXPECT_EQ(screen.GetDeviceCaps(platform::ui::HORZRES), c.made.cx);
        CORVAAlphaDC alpha;
        ASSERT_TRUE(alpha.create(c.asked));
        EXPECT_EQ(alpha.size(), c.made);
        EXPECT_NE(alpha.bits(), nullptr);
        alpha.destroy();
        EXPECT_EQ(alpha.size(), CSize(0, 0));
        EXPECT_EQ(alpha.bits(), nullptr);
        EXPECT_EQ(alpha.GetSafeHdc(), nullptr);
    }
    // Beyond what can be drawn, nothing is made.
    CORVAAlphaDC huge;
    EXPECT_FALSE(huge.create(CSize(40000, 10)));
    EXPECT_EQ(huge.bits(), nullptr);
    EXPECT_EQ(huge.size(), CSize(0, 0));
}

TEST(DrawingContexts, MemoryContextGrowsOnlyWhenItMust)
{
    CORVAMemDC dc;
    ASSERT_TRUE(dc.create(fake_window(1), CSize(100, 50)));
    EXPECT_EQ(dc.get_last_draw_wnd(), fake_window(1));
    // Smaller: kept, and the window is not recorded.
    ASSERT_TRUE(dc.create(fake_window(2), CSize(80, 40)));
    EXPECT_EQ(dc.size(), CSize(100, 50));
    EXPECT_EQ(dc.get_last_draw_wnd(), fake_window(1));
    // Wider but lower: made again at exactly that size.
    ASSERT_TRUE(dc.create(fake_window(3), CSize(120, 30)));
    EXPECT_EQ(dc.size(), CSize(120, 30));
    EXPECT_EQ(dc.get_last_draw_wnd(), fake_window(3));
}

class AlphaPixels : public ::testing::Test
{
protected:
    CORVAAlphaDC dc;
    void SetUp() override { ASSERT_TRUE(dc.create(CSize(10, 10))); }
    uint32_t &memory(int x, int memory_row) { return dc.bits()[memory_row * 10 + x]; }
    void fill(uint32_t word)
    {
        for (int i = 0; i < 100; ++i)
            dc.bits()[i] = word;
    }
};

TEST_F(AlphaPixels, PremultiplyingTruncatesTheDoubleFactor)
{
    struct Case
    {
        uint8_t alpha;
        uint32_t pixel, result;
    } const cases[] = {
        {128, 0x00FF0164, 0x80800032}, // 255 -> 128, 1 -> 0, 100 -> 50
        {147, 0x00555555, 0x93303030}, // 85 x 147 / 255.0 is just under 49
        {255, 0x00123456, 0xFF123456},
        {0, 0xFFABCDEF, 0x00000000},
    };
    for (const Case &c : cases)
    {
        fill(c.pixel);
        dc.fill_alpha(c.alpha);
        EXPECT_EQ(memory(3, 4), c.result) << int(c.alpha);
        EXPECT_EQ(memory(9, 9), c.result);
    }
}

TEST_F(AlphaPixels, KeyAndRectangleFormsTouchOnlyTheirPixels)
{
    // The key is a COLORREF: silver keeps its colour with alpha 0, the rest is premultiplied.
    fill(0x00C0C0C0);
    memory(5, 5) = 0x00FF0000;
    dc.fill_alpha(200, RGB(192, 192, 192));
    EXPECT_EQ(memory(0, 0), 0x00C0C0C0u);
    EXPECT_EQ(memory(5, 5), 0xC8C80000u);

    // Columns 2-4 of picture rows 0-2: the last three rows in memory.
    fill(0x00FFFFFF);
    dc.fill_alpha(255, RECT{2, 0, 5, 3});
    for (int row = 0; row < 10; ++row)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(memory(x, row) >> 24, (row >= 7 && x >= 2 && x <= 4) ? 0xFFu : 0u) << x << "," << row;

    // The keyed rectangle form says whether it had pixels to touch.
    EXPECT_TRUE(dc.fill_alpha(255, RGB(1, 0, 0), RECT{-5, -5, 1, 1}));
    EXPECT_FALSE(dc.fill_alpha(255, RGB(1, 0, 0), RECT{10, 0, 20, 5}));
    EXPECT_FALSE(dc.fill_alpha(255, RGB(1, 0, 0), RECT{4, 4, 4, 8}));
    CORVAAlphaDC empty;
    EXPECT_FALSE(empty.fill_alpha(255, RGB(1, 0, 0), RECT{0, 0, 5, 5}));
}

TEST_F(AlphaPixels, DrawingThroughTheContextLeavesAlphaZero)
{
    fill(0xFFFFFFFF);
    platform::ui::CPen pen(platform::ui::PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(3, 0);
    platform::ui::GdiFlush();
    // Picture row 0 is the last memory row.
    EXPECT_EQ(memory(1, 9), 0x000000FFu);
    EXPECT_EQ(memory(8, 2), 0xFFFFFFFFu);
}

TEST(AlphaShrink, WholeFactorsOnly)
{
    CORVAAlphaDC big, small, odd, tall;
    ASSERT_TRUE(big.create(CSize(64, 64)));
    ASSERT_TRUE(small.create(CSize(16, 16)));
    ASSERT_TRUE(odd.create(CSize(65, 65)));
    ASSERT_TRUE(tall.create(CSize(16, 20)));
    const uint32_t key = 0x000001; // red 0, green 0, blue 1 in the pixel layout
    for (int i = 0; i < 64 * 64; ++i)
        big.bits()[i] = key;
    // One 4 x 4 block (memory rows 4-7, columns 8-11) white except a quarter of key pixels.
    for (int y = 4; y < 8; ++y)
        for (int x = 8; x < 12; ++x)
            big.bits()[y * 64 + x] = (x < 10 && y < 6) ? key : 0x00FFFFFF;
    EXPECT_TRUE(big.shrink(small, 255, key));
    EXPECT_EQ(small.bits()[1 * 16 + 2], 0xBFBFBFBFu); // 12 of 16: 255 x 12 / 16 = 191
    EXPECT_EQ(small.bits()[0], 0u);
    EXPECT_FALSE(big.shrink(tall, 255, key));
    EXPECT_FALSE(odd.shrink(small, 255, key));

    // Three key pixels and one white in a 2 x 2 block.
    CORVAAlphaDC two, one;
    ASSERT_TRUE(two.create(CSize(2, 2)));
    ASSERT_TRUE(one.create(CSize(1, 1)));
    two.bits()[0] = two.bits()[1] = two.bits()[2] = key;
    two.bits()[3] = 0x00FFFFFF;
    ASSERT_TRUE(two.shrink(one, 255, key));
    EXPECT_EQ(one.bits()[0], 0x3F3F3F3Fu);
    CORVAAlphaDC none;
    EXPECT_FALSE(two.shrink(none, 255, key));
}

TEST(AlphaBlt, BlendsTheKeyedRectangleAtItsPlace)
{
    CORVAScreenDC target;
    ASSERT_TRUE(target.create(CSize(20, 20)));
    target.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    CORVAAlphaDC layer;
    ASSERT_TRUE(layer.create(CSize(10, 10)));
    layer.FillSolidRect(0, 0, 10, 10, RGB(1, 0, 0)); // the key
    layer.FillSolidRect(2, 2, 4, 4, RGB(255, 0, 0));
    // Outside the bitmap: nothing is drawn and the pixels stay as they were.
    layer.blt(target, CRect(12, 12, 30, 30), RGB(1, 0, 0), 128, 255);
    EXPECT_EQ(layer.bits()[5 * 10 + 3] >> 24, 0u);
    EXPECT_EQ(target.GetPixel(3, 3), RGB(255, 255, 255));
    // Half alpha red over white; key pixels add their colour with alpha 0.
    layer.blt(target, CRect(0, 0, 10, 10), RGB(1, 0, 0), 128, 255);
    EXPECT_EQ(target.GetPixel(3, 3), RGB(255, 127, 127));
    EXPECT_EQ(target.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(target.GetPixel(15, 15), RGB(255, 255, 255));
}
} // namespace drawing_contexts_tests
