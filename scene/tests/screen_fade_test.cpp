// The screen fade drawn by the frame loop (timed fades, their notifications, dimming) and the
// effect parameter table.
#include "view_frame_fixture.h"

#include "effect_parameter.h"

namespace screen_fade_tests
{
using namespace ORVA;

namespace
{
// Measures fades by the brightness they leave on a white frame: a black cover of alpha a turns 255
// into 255 * (1 - a). Most tests call start_white first, ask the view for a fade or a dim, move
// the host's clock by hand and paint. The frame loop takes the fade forward, so state,
// notification and animation bit are read after a paint. The clamp test works on a bare fade
// record, and the last test only uses the view's parameter table.
class FadeTest : public scene_test::frame_fixture
{
protected:
    void start_white()
    {
        start(160, 120);
        view->options().flags &= ~0x4000000u; // no centre mark
        set_background(1, 1, 1);
        notify = host->create_window(10, 10);
    }
    // The red channel in the middle of a painted frame.
    int painted_level() { return paint().at(80, 60).r; }

    platform::HWND notify = nullptr;
};
} // namespace

TEST_F(FadeTest, StartClampsTheTargetAlpha)
{
    // The target alpha is limited to 0..1, and start returns the same value it stores: 1.7 gives
    // 1, -0.2 gives 0.
    const struct
    {
        float given;
        float stored;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto &c : cases)
    {
        detail::screen_fade fade;
        EXPECT_EQ(fade.start(4, nullptr, 3, c.given), c.stored) << c.given;
        EXPECT_EQ(fade.alpha, c.stored);
        EXPECT_EQ(fade.state, 4);
    }
}

TEST_F(FadeTest, FadeOutToHalfEndsHeldWithoutNotification)
{
    start_white();
    view->start_fade_out(notify, 12, 0.5f);
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(view->fade.state, 2);
    EXPECT_EQ(view->animation_mask & 2u, 2u) << "a running fade keeps the frames coming";
    host->advance(750);
    // Half of the 1500 ms run reaches half of the target alpha, 0.25, so the level is 255 * 0.75 =
    // 191.
    EXPECT_NEAR(painted_level(), 191, 3);
    host->advance(750);
    const scene_test::image held = paint();
    scene_test::save_test_image(held);
    EXPECT_NEAR(held.at(80, 60).r, 128, 3);
    EXPECT_EQ(view->fade.state, 2);
    // The held fade keeps state 2 and its cover but gives up its animation bit, so a still picture
    // no longer asks for frames.
    EXPECT_EQ(view->animation_mask & 2u, 0u);
    host->advance(5000);
    EXPECT_NEAR(painted_level(), 128, 3);
    EXPECT_TRUE(host->commands().empty());
}

TEST_F(FadeTest, FadeOutToBlackNotifiesAndSwitchesOff)
{
    start_white();
    view->start_fade_out(notify, 12, 1.0f);
    paint();
    host->advance(1500);
    EXPECT_LE(painted_level(), 2);
    EXPECT_EQ(view->fade.state, 0);
    ASSERT_EQ(host->commands().size(), 1u);
    EXPECT_EQ(host->commands()[0].notify, notify);
    EXPECT_EQ(host->commands()[0].id, 12u);
    EXPECT_EQ(view->fade.notify, nullptr);
    // The frame that ends the fade is still black; the fade is off after it, so the next paint
    // shows the bare white background.
    EXPECT_GE(painted_level(), 253);
}

TEST_F(FadeTest, SecondRequestNotifiesTheFirstRequesterAtOnce)
{
    start_white();
    const platform::HWND second = host->create_window(10, 10);
    view->start_fade_out(notify, 5, 1.0f);
    view->start_fade_in(second, 6, 1.0f);
    ASSERT_EQ(host->commands().size(), 1u);
    EXPECT_EQ(host->commands()[0].notify, notify);
    EXPECT_EQ(host->commands()[0].id, 5u);
    // A requester window that is gone is skipped.
    host->destroy_window(second);
    // This replaces the fade-in of the destroyed window, whose id 6 is not posted: the count stays
    // at 1.
    view->start_fade_out(notify, 7, 1.0f);
    EXPECT_EQ(host->commands().size(), 1u);
}

TEST_F(FadeTest, FadeInIsHalfWayAfter750Milliseconds)
{
    start_white();
    view->start_fade_in(notify, 8, 1.0f);
    EXPECT_LE(painted_level(), 2);
    host->advance(750);
    const scene_test::image half = paint();
    scene_test::save_test_image(half);
    EXPECT_NEAR(half.at(80, 60).r, 128, 3);
    // A pixel near the corner fades like the middle one, so the cover reaches past the centre.
    EXPECT_NEAR(half.at(2, 2).g, 128, 3);
    host->advance(750);
    EXPECT_GE(painted_level(), 253);
    EXPECT_EQ(view->fade.state, 0);
    ASSERT_EQ(host->commands().size(), 1u);
    EXPECT_EQ(host->commands()[0].id, 8u);
}

TEST_F(FadeTest, DimDrawsOneMinusItsValue)
{
    start_white();
    const struct
    {
        double dim;
        int level;
    } cases[] = {{1.0, 255}, {0.25, 64}, {0.0, 0}};
    for (const auto &c : cases)
    {
        view->set_screen_dim(c.dim);
        // The cover's alpha is 1 - dim: for 0.25 it is 0.75, which leaves 255 * 0.25, about 64.
        EXPECT_NEAR(painted_level(), c.level, 3) << c.dim;
        EXPECT_EQ(view->animation_mask & 2u, 0u);
    }
    view->clear_screen_dim();
    EXPECT_EQ(view->fade.state, 0);
    EXPECT_EQ(view->fade.dim, 1.0);
    EXPECT_GE(painted_level(), 253);
}

TEST_F(FadeTest, EffectParametersReadZeroUntilSet)
{
    start(160, 120);
    const intrusive_ptr<gleffect_parameter> &table = view->get_effect_parameter();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get("height_scale"), 0.0);
    table->set("height_scale", 38);
    table->set("refr_b", 0.6);
    EXPECT_EQ(table->get("height_scale"), 38.0);
    table->set("height_scale", 40);
    EXPECT_EQ(table->get("height_scale"), 40.0);
    EXPECT_EQ(table->get("refr_b"), 0.6);
    EXPECT_EQ(table->get("Height_scale"), 0.0) << "names compare as they are written";
    // A null name is accepted and reads as zero, like a name that was never set.
    EXPECT_EQ(table->get(nullptr), 0.0);
}

} // namespace screen_fade_tests
