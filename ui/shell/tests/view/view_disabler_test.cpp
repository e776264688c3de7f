// The view busy overlay over a frame whose view paints a test picture: the snapshot, the fade
// steps counted on the headless timer, the kept alpha bytes, and the Stack Blur itself against
// its tent kernel.
#include "view_fixture.h"

#include <orva/ui/view_disabler.h>

#include <cmath>

namespace ORVA::shell_tests
{
namespace
{
// The overlay with the radius seen at each fade step.
class counted_overlay : public CORVAViewDisablerWnd
{
public:
    std::vector<int> steps;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_TIMER && wparam == kTimerId)
            steps.push_back(radius());
        return CORVAViewDisablerWnd::WindowProc(message, wparam, lparam);
    }
};

class ViewDisablerTest : public ViewFrameTest
{
protected:
    void SetUp() override
    {
        ViewFrameTest::SetUp();
        // Stripes and a gradient, with an alpha byte of its own in every pixel.
        recorded->painter = [this](const ui_test::recording_view3d::render_request &r) {
            auto *target = static_cast<platform::bitmap_context *>(r.device_context);
            for (int y = 0; y < target->height; ++y)
                for (int x = 0; x < target->width; ++x)
                {
                    uint8_t *p = target->pixels + static_cast<ptrdiff_t>(y) * target->stride + x * 4;
                    const bool stripe = (x / 8) % 2 == 0;
                    p[0] = stripe ? 230 : 20;
                    p[1] = static_cast<uint8_t>(x * 4);
                    p[2] = static_cast<uint8_t>(y * 5);
                    p[3] = static_cast<uint8_t>((x * 7 + y) & 0xFF);
                }
            ++painted;
            return true;
        };
        ASSERT_TRUE(open_view());
        covered.CreateEx(0, nullptr, L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 74, 58), frame.get(), 77);
    }
    void TearDown() override
    {
        if (covered.m_hWnd != nullptr)
            covered.DestroyWindow();
        ViewFrameTest::TearDown();
    }
    bool alpha_kept(const CORVADIBSection &shown, const CORVADIBSection &snapshot) const
    {
        const auto *a = static_cast<const uint8_t *>(shown.bits());
        const auto *b = static_cast<const uint8_t *>(snapshot.bits());
        for (size_t i = 3; i < 64u * 48u * 4u; i += 4)
            if (a[i] != b[i])
                return false;
        return true;
    }
    bool same_pixels(const CORVADIBSection &a, const CORVADIBSection &b) const
    {
        return std::memcmp(a.bits(), b.bits(), 64u * 48u * 4u) == 0;
    }
    CWnd covered;
    int painted = 0;
};

TEST_F(ViewDisablerTest, SnapshotComesFromTheMainViewWhateverTheParent)
{
    counted_overlay overlay;
    ASSERT_TRUE(overlay.Create(&covered));
    EXPECT_EQ(overlay.GetDlgCtrlID(), 1000);
    EXPECT_FALSE(overlay.IsWindowVisible());
    EXPECT_EQ(overlay.size(), CSize(64, 48));
    ASSERT_EQ(recorded->renders.size(), 1u);
    EXPECT_EQ(recorded->renders[0].pane, -3);
    EXPECT_EQ(recorded->renders[0].dpi, 96);
    EXPECT_EQ(recorded->renders[0].size.width, 64);
    EXPECT_EQ(recorded->renders[0].size.height, 48);
    EXPECT_TRUE(same_pixels(overlay.shown(), overlay.snapshot()));
    // Resizing the covered window later leaves the pictures as they were.
    covered.MoveWindow(CRect(0, 0, 200, 100), true);
    EXPECT_EQ(overlay.snapshot().size(), CSize(64, 48));
}

TEST_F(ViewDisablerTest, BlurInAndOutStepThroughThePowersOfTwo)
{
    counted_overlay overlay;
    ASSERT_TRUE(overlay.Create(&covered));
    overlay.ShowWindow(platform::SW_SHOW);
    EXPECT_TRUE(write_window_png(table, covered.m_hWnd, "ViewDisablerTest.SharpSnapshot"));
    overlay.ShowWindow(platform::SW_HIDE);
    // Out on an overlay never shown: nothing happens.
    overlay.BlurOut();
    EXPECT_TRUE(overlay.steps.empty());
    EXPECT_EQ(overlay.radius(), 1);
    EXPECT_TRUE(same_pixels(overlay.shown(), overlay.snapshot()));

    overlay.BlurIn();
    EXPECT_EQ(overlay.steps, (std::vector<int>{1, 2, 4, 8, 16, 32, 64}));
    EXPECT_EQ(overlay.radius(), 64);
    EXPECT_TRUE(overlay.IsWindowVisible());
    EXPECT_FALSE(table.has_timer(overlay.m_hWnd, 1));
    EXPECT_FALSE(same_pixels(overlay.shown(), overlay.snapshot()));
    EXPECT_TRUE(alpha_kept(overlay.shown(), overlay.snapshot()));
    EXPECT_TRUE(write_window_png(table, covered.m_hWnd, "ViewDisablerTest.BlurredOverlay"));

    // A second BlurIn finds radius 64 and ends after one tick.
    overlay.steps.clear();
    overlay.BlurIn();
    EXPECT_EQ(overlay.steps, std::vector<int>{64});

    overlay.steps.clear();
    overlay.BlurOut();
    EXPECT_EQ(overlay.steps, (std::vector<int>{64, 32, 16, 8, 4, 2, 1}));
    EXPECT_EQ(overlay.radius(), 1);
    EXPECT_FALSE(overlay.IsWindowVisible());
    // The last picture shown is the one blurred with radius 2.
    CORVADIBSection expected;
    ASSERT_TRUE(expected.create32(CSize(64, 48)));
    CORVAViewDisablerWnd::Blur(expected, overlay.snapshot(), 2);
    EXPECT_TRUE(same_pixels(overlay.shown(), expected));
}

TEST(StackBlur, UniformPicturesStayUniformAndAlphaIsKept)
{
    const int w = 37, h = 23;
    std::vector<uint8_t> source(static_cast<size_t>(w * h * 4)), blurred(source.size());
    for (size_t i = 0; i < source.size(); i += 4)
    {
        source[i] = 10;
        source[i + 1] = 200;
        source[i + 2] = 255;
        source[i + 3] = static_cast<uint8_t>(i / 4);
    }
    for (int radius : {1, 2, 5, 16, 32, 64})
    {
        CORVAViewDisablerWnd::Blur(blurred.data(), source.data(), w, h, radius);
        EXPECT_EQ(blurred, source) << radius;
    }
}

TEST(StackBlur, AnImpulseSpreadsAsTheTentKernel)
{
    // One bright pixel in a single row: the horizontal pass spreads it with the weights
    // r + 1 - |d| over (r + 1)^2; the vertical pass of one row repeats the edge and keeps it.
    const int w = 41, r = 4;
    std::vector<uint8_t> source(static_cast<size_t>(w * 4), 0), blurred(source.size());
    source[20 * 4 + 2] = 255;
    CORVAViewDisablerWnd::Blur(blurred.data(), source.data(), w, 1, r);
    double total = 0;
    for (int x = 0; x < w; ++x)
    {
        const int d = std::abs(x - 20);
        const double weight = d <= r ? (r + 1.0 - d) / ((r + 1.0) * (r + 1.0)) : 0.0;
        EXPECT_NEAR(blurred[static_cast<size_t>(x * 4 + 2)], 255 * weight, 1.0) << x;
        EXPECT_EQ(blurred[static_cast<size_t>(x * 4)], 0) << x;
        total += blurred[static_cast<size_t>(x * 4 + 2)];
    }
    EXPECT_NEAR(total, 255.0, 9.0);
}
} // namespace
} // namespace ORVA::shell_tests
