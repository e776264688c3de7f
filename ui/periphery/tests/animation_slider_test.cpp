// The animation slider on a host window: clicks, drags and limits through its messages, and its
// picture probed in the bands and written as PNG.
#include <orva/ui/animation_slider.h>
#include <orva/ui/color_controls.h>
#include <orva/xbuffer.h>

#include <platform/binary_resources.h>

#include "control_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ORVA;
using namespace ORVA::control_tests;
using platform::ui::RGB;

namespace
{
// A client of 200 x 20 at 96 dpi: margins 12, inner width w = 172, x of a position
// 14 + (int)(172 p / max + 0.5); the bar from y 6 to 13, the bands at y 8 (3 high), the stripe at y 9.
class AnimationSlider : public ControlTest
{
protected:
    // A test that needs another client size calls make() again, which replaces this slider.
    void SetUp() override { make(200, 20); }
    void make(int width, int height)
    {
        // The assignment destroys an earlier slider before the new one is created, so a test can
        // call make() repeatedly and id 7 belongs to one slider at a time.
        slider = std::make_unique<CORVAAnimationSlider>();
        slider->EnableDrawBackgroundSelf(true);
        ASSERT_TRUE(slider->Create(CRect(10, 10, 10 + width, 10 + height), host.get(), 7));
        // last() copies sizeof(notify_info) bytes out of a logged record, so the record size has
        // to be set before the first notification arrives.
        log().record_size = sizeof(CORVAAnimationSlider::notify_info);
        log().notifies.clear();
    }
    HWND hwnd() const { return slider->GetSafeHwnd(); }
    void click(int x, int y = 10)
    {
        send_mouse(hwnd(), platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
        send_mouse(hwnd(), platform::WM_LBUTTONUP, x, y);
    }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. With
    // nothing logged it fails the test and returns a zeroed record instead of reading from an
    // empty list.
    CORVAAnimationSlider::notify_info last() const
    {
        CORVAAnimationSlider::notify_info info{};
        EXPECT_FALSE(log().notifies.empty());
        if (!log().notifies.empty())
        {
            EXPECT_EQ(log().notifies.back().code, CORVAAnimationSlider::kPosChanged);
            std::memcpy(&info, log().notifies.back().record.data(), sizeof info);
        }
        return info;
    }

    std::unique_ptr<CORVAAnimationSlider> slider;
};
} // namespace

TEST_F(AnimationSlider, ClicksSetThePositionUpToTheLimit)
{
    slider->SetMax(100);
    slider->SetLimit(40);
    // x 199 lies past the bar's end at 14 + 172 = 186, so the position asked for is above 40. The
    // click stores the limit and reports it as the reason.
    click(199);
    EXPECT_EQ(slider->GetPos(), 40u);
    EXPECT_EQ(last().reason, CORVAAnimationSlider::kReasonLimit);
    EXPECT_EQ(last().position, 40u);
    EXPECT_EQ(last().hdr.idFrom, 7u);

    // x 40: c = 26, 26 / 172 x 100 + 0.5 gives 15.
    click(40);
    EXPECT_EQ(slider->GetPos(), 15u);
    EXPECT_EQ(last().reason, CORVAAnimationSlider::kReasonTrack);
}

TEST_F(AnimationSlider, DraggingStopsAtTheLimit)
{
    slider->SetMax(100);
    slider->SetLimit(40);
    // Position 0: the thumb spans x 5 to 24 around x 14.
    send_mouse(hwnd(), platform::WM_LBUTTONDOWN, 14, 10, platform::MK_LBUTTON);
    // A press on the thumb starts tracking without a notification; the first one comes with the
    // move.
    EXPECT_TRUE(slider->is_tracking());
    EXPECT_TRUE(log().notifies.empty());
    move_mouse(hwnd(), 199, 10, platform::MK_LBUTTON);
    EXPECT_EQ(slider->GetPos(), 40u);
    // Unlike a click past the limit, a drag held at 40 still reports kReasonTrack.
    EXPECT_EQ(last().reason, CORVAAnimationSlider::kReasonTrack);
    send_mouse(hwnd(), platform::WM_LBUTTONUP, 199, 10);
    EXPECT_FALSE(slider->is_tracking());
    EXPECT_EQ(table.get_capture(), nullptr);
}

TEST_F(AnimationSlider, MaximumAndLimitKeepTheirOrder)
{
    slider->SetMax(100);
    slider->SetLimit(80);
    slider->SetPos(60);
    // Lowering the maximum pulls the limit along from 80 to 50 but leaves the position at 60, so
    // GetPos() can exceed GetLimit() until the next SetPos().
    slider->SetMax(50);
    EXPECT_EQ(slider->GetLimit(), 50u);
    EXPECT_EQ(slider->GetPos(), 60u) << "kept until it is next set";
    slider->SetPos(70);
    EXPECT_EQ(slider->GetPos(), 50u);
    slider->SetLimit(90);
    EXPECT_EQ(slider->GetLimit(), 50u);

    // Without a window the values change and nothing paints.
    CORVAAnimationSlider loose;
    loose.SetMax(10);
    // SetLimit() holds the limit to the maximum, as with 90 and 50 above, so the maximum is set
    // first.
    loose.SetLimit(5);
    loose.SetPos(7);
    EXPECT_EQ(loose.GetPos(), 5u);
}

TEST_F(AnimationSlider, BandsShowPositionAndLimit)
{
    // Without the sprite neither groove nor thumb is drawn, and the probes below would fail for
    // that reason alone.
    ASSERT_TRUE(slider->sprite_loaded());
    slider->SetMax(100);
    slider->SetLimit(80);
    slider->SetPos(30);
    paint_all();
    save_png(hwnd());
    // The position's x: 14 + 52 = 66, the thumb from 57 to 76; the limit band 138 wide to 152.
    EXPECT_EQ(pixel(hwnd(), 30, 8), RGB(127, 201, 250));
    EXPECT_EQ(pixel(hwnd(), 30, 9), RGB(1, 76, 182));
    // x 100 is right of the thumb's end at 76 and short of the limit's 152, so only the limit band
    // shows there; x 160 is past both bands.
    EXPECT_EQ(pixel(hwnd(), 100, 8), RGB(150, 150, 150));
    EXPECT_EQ(pixel(hwnd(), 100, 9), RGB(168, 168, 168));
    EXPECT_EQ(pixel(hwnd(), 160, 8), get_iconbar_color()) << "the groove is hollow";
    EXPECT_NE(pixel(hwnd(), 66, 8), RGB(127, 201, 250)) << "the thumb covers the bands";
    EXPECT_NE(pixel(hwnd(), 160, 6), get_iconbar_color()) << "the groove's outline";
    EXPECT_EQ(pixel(hwnd(), 100, 2), get_iconbar_color());
}

// SetUp() sets no maximum, so the mapping 172 p / max has no value, and bands and thumb are left
// out.
TEST_F(AnimationSlider, MaximumZeroDrawsBackgroundAndGrooveOnly)
{
    paint_all();
    save_png(hwnd());
    EXPECT_EQ(pixel(hwnd(), 30, 8), get_iconbar_color());
    EXPECT_NE(pixel(hwnd(), 30, 6), get_iconbar_color()) << "the groove";
    // At position 0 the thumb would cover x 5 to 24. Equal pixels at x 14 and x 30 in one row show
    // that it is absent, without naming the groove's colour.
    EXPECT_EQ(pixel(hwnd(), 14, 10), pixel(hwnd(), 30, 10)) << "no thumb";
    click(150);
    EXPECT_EQ(slider->GetPos(), 0u);
}

TEST_F(AnimationSlider, NarrowClientMapsEveryClickToZero)
{
    // 12 + 12 + 4 + 24 = 52 wide: w = 24.
    make(52, 20);
    slider->SetMax(100);
    // The limit equals the maximum, so a 0 below cannot come from the limit. By the usual formula
    // x 30 would give 16 / 24 x 100 + 0.5, that is 67.
    slider->SetLimit(100);
    click(50);
    EXPECT_EQ(slider->GetPos(), 0u);
    click(30);
    EXPECT_EQ(slider->GetPos(), 0u);
}

TEST_F(AnimationSlider, DamagedSpriteDrawsTheBandsWithoutGrooveOrThumb)
{
    // The resource entry holds only a pointer to these bytes, so they must outlive its
    // registration.
    static const unsigned char garbage[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 5};
    const auto module = reinterpret_cast<platform::HMODULE>(static_cast<uintptr_t>(0x5A5B0000));
    const platform::binary_resource_entry entry{{L"GZ", 0}, {nullptr, 2014}, garbage, sizeof garbage};
    platform::add_binary_resources(module, &entry, 1);
    // A failed reload also drops the sprite loaded before: the probes below find neither groove
    // nor thumb.
    EXPECT_FALSE(slider->reload_sprite(module));
    platform::remove_binary_resources(module);
    slider->SetMax(100);
    slider->SetLimit(80);
    slider->SetPos(30);
    paint_all();
    save_png(hwnd());
    EXPECT_EQ(pixel(hwnd(), 30, 8), RGB(127, 201, 250));
    // x 70 lies right of the position's 66 but inside the 57 to 76 that the thumb would cover.
    EXPECT_EQ(pixel(hwnd(), 70, 8), RGB(150, 150, 150)) << "no thumb over the limit band";
    EXPECT_EQ(pixel(hwnd(), 160, 6), get_iconbar_color()) << "no groove";
}

TEST_F(AnimationSlider, TinyClientPaintsInsideItsBuffer)
{
    // The inner width is the client's less 28, here -18 and for the second slider 2, so the
    // geometry must be cut to the buffer.
    make(10, 5);
    slider->SetMax(10);
    slider->SetLimit(10);
    slider->SetPos(5);
    paint_all();
    EXPECT_EQ(pixel(hwnd(), 0, 0), get_iconbar_color());
    make(30, 8);
    slider->SetMax(10);
    slider->SetLimit(10);
    slider->SetPos(10);
    paint_all();
    // The default y of 10 would miss a client 8 high. The position falls from 10 to 0 because so
    // narrow a client maps clicks to 0.
    click(29, 4);
    EXPECT_EQ(slider->GetPos(), 0u);
}
