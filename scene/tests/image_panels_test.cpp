// The picture panels on a headless view: the generated pictures and the hit mask, the navigation
// control's looks, repeats, free rotation and orientation buttons, the wheel slider, the clock and
// the compass. Messages go through the host; ticks through the view's animation timer.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "view_test_world.h"

#include "assets/navigation_layout.h"

#include <orva/bmp_io.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/image_panels.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace image_panels_tests
{
using namespace ORVA;
namespace nav = ORVA::navigation_layout;

namespace
{
constexpr double kPi = std::numbers::pi;

// A generated picture's bitmap headers and pixel rows.
struct bitmap
{
    BITMAPINFOHEADER info{};
    // Everything from the header's data offset to the end of the file, in stored order: the bottom
    // row comes first.
    std::vector<unsigned char> rows;
};

// Fetches the picture the way a texture does, by resource id, and splits the file into header and
// rows. It returns false, leaving the output untouched, when loading fails or the data is shorter
// than the two headers. The headers are copied out with memcpy because the raw bytes carry no
// alignment promise.
bool read_picture(int id, bitmap &out)
{
    glEffect::texture t;
    t.resource_id = id;
    t.kind = 1;
    xbuffer data;
    if (!t.load_data(data) || data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPFILEHEADER file;
    std::memcpy(&file, data.cdata(), sizeof file);
    std::memcpy(&out.info, data.cdata() + sizeof file, sizeof out.info);
    out.rows.assign(data.cdata() + file.bfOffBits, data.cdata() + data.size());
    return true;
}

enum class look
{
    normal,
    hover,
    pressed,
    other
};

// The three looks are blue, yellow and red.
look look_of(scene_test::rgba c)
{
    // Each test leaves a margin between the looks. Yellow and red are told apart by green, above
    // 100 or below 70, and values between fall through to other. White symbol pixels and the black
    // background also end there, so a sample that misses the button's colour cannot pass for a
    // look.
    if (c.b > 120 && c.b > c.r + 60)
        return look::normal;
    if (c.r > 120 && c.g > 100 && c.b < 80)
        return look::hover;
    if (c.r > 120 && c.g < 70 && c.b < 70)
        return look::pressed;
    return look::other;
}
} // namespace

TEST(PanelPictures, SizesDepthsAndTheHitMaskFollowTheLayout)
{
    struct row
    {
        std::vector<int> ids;
        int size;
        int bits;
    };
    const row rows[] = {
        {{100, 102, 103, 106, 107, 108, 109, 110, 111, 112, 114, 115, 116, 117}, 256, 32},
        {{104, 113}, 128, 32},
        {{101}, 256, 8},
    };
    for (const row &r : rows)
        for (int id : r.ids)
        {
            bitmap b;
            ASSERT_TRUE(read_picture(id, b)) << id;
            EXPECT_EQ(b.info.biWidth, r.size) << id;
            EXPECT_EQ(b.info.biHeight, r.size) << id;
            EXPECT_EQ(b.info.biBitCount, r.bits) << id;
        }

    // Picture 101 is the 8-bit one; its pixels are button ids and not colours.
    bitmap b;
    ASSERT_TRUE(read_picture(101, b));
    ORVA::mask_texture mask;
    xbuffer alpha;
    mask.build_mask(b.rows.data(), alpha, b.info);
    ASSERT_EQ(mask.ids.size(), 256u * 256u);
    int counts[16] = {};
    for (uint8_t v : mask.ids)
    {
        // This must be a fatal check: the value indexes the 16 counters on the next line.
        ASSERT_LE(v, 15);
        ++counts[v];
    }
    // Id 0 is left out of the minimum because it stands for no button.
    for (int id = 1; id <= 15; ++id)
        EXPECT_GE(counts[id], 100) << id;
    EXPECT_EQ(uint8_t(alpha.cdata()[0]), 0);

    // Every shape's centre answers its id; 15 only with the extra button (no view: never).
    operation_panel p;
    // The panel has no view here, so its mask and rectangle are filled in by hand. The rectangle
    // is 160 x 160, placed away from the origin so that a lookup that forgot to subtract its
    // corner would fail.
    p.mask.ids = mask.ids;
    p.mask.width = mask.width;
    p.mask.height = mask.height;
    p.hit_rect = {300, 200, 460, 360};
    for (const nav::button_shape &s : nav::kButtons)
        EXPECT_EQ(p.hit(300 + int(s.centre_x()), 200 + int(s.centre_y())), s.id == 15 ? 0 : s.id) << s.id;
    // The rectangle includes its left edge and excludes its right one: x from 300 to 459 is
    // inside, 299 and 460 are not.
    EXPECT_EQ(p.hit(299, 260), 0);
    EXPECT_EQ(p.hit(460, 260), 0);
    // A mask smaller than the control has no buttons.
    p.mask.width = 100;
    EXPECT_EQ(p.hit(300 + 60, 200 + 60), 0);
}

// Each button's picture carries a symbol: light pixels well inside its shape, clear of the outline,
// in every look; its centre pixel keeps the look's colour.
TEST(PanelPictures, EveryNavigationButtonCarriesASymbol)
{
    struct picture_look
    {
        int buttons; // all but 15
        int extra;   // 15 alone
        look expected;
    };
    // One entry for each look: the picture with buttons 1 to 14, the one with button 15 alone, and
    // the colour both must show.
    for (const picture_look &pl : {picture_look{102, 115, look::normal}, picture_look{103, 116, look::hover},
                                   picture_look{100, 117, look::pressed}})
    {
        bitmap all, extra;
        ASSERT_TRUE(read_picture(pl.buttons, all));
        ASSERT_TRUE(read_picture(pl.extra, extra));
        // The control's frame of both pictures over a grey ground, to look at.
        scene_test::image shown;
        shown.width = shown.height = nav::kFrame;
        shown.pixels.resize(size_t(nav::kFrame) * nav::kFrame * 4);
        for (int y = 0; y < nav::kFrame; ++y)
            for (int x = 0; x < nav::kFrame; ++x)
            {
                // Rows are stored from the bottom in the image and in both bitmaps, but the
                // bitmaps are 256 rows high. For y = 0 at the top, the target is row kFrame - 1
                // and the source is row 255.
                uint8_t *o = &shown.pixels[(size_t(nav::kFrame - 1 - y) * nav::kFrame + size_t(x)) * 4];
                const unsigned char *p = &all.rows[(size_t(255 - y) * 256 + size_t(x)) * 4];
                const unsigned char *q = &extra.rows[(size_t(255 - y) * 256 + size_t(x)) * 4];
                // The extra button covers the others wherever its picture is not fully
                // transparent.
                const unsigned char *top = q[3] != 0 ? q : p;
                // The index 2 - c turns blue, green, red into red, green, blue. The blend gives
                // the picture's colour at alpha 255 and the grey 128 at alpha 0.
                for (int c = 0; c < 3; ++c)
                    o[c] = uint8_t((top[2 - c] * top[3] + 128 * (255 - top[3])) / 255);
                o[3] = 255;
            }
        scene_test::save_test_image(shown, ("_" + std::to_string(pl.buttons)).c_str());
        for (const nav::button_shape &s : nav::kButtons)
        {
            const bitmap &b = s.id == 15 ? extra : all;
            // The frame's pixel (x, y from the top) in the bitmap's bottom-up rows of BGRA.
            const auto at = [&b](int x, int y) {
                const unsigned char *p = &b.rows[(size_t(255 - y) * 256 + size_t(x)) * 4];
                return scene_test::rgba{p[2], p[1], p[0], p[3]};
            };
            // The shape 2.5 pixels in from its outline.
            nav::button_shape inner = s;
            // A circle shrinks about its centre by its radius alone. The other shapes move in by
            // 2.5 on each side, so width and height lose 5, and the corner radius stops at 0: a
            // radius of 2 becomes 0 and not -0.5.
            if (s.kind == nav::shape_kind::circle)
                inner.r -= 2.5;
            else
                inner = {s.id, s.kind, s.x + 2.5, s.y + 2.5, s.w - 5, s.h - 5, std::max(0.0, s.r - 2.5)};
            int light = 0;
            for (int y = 0; y < nav::kFrame; ++y)
                for (int x = 0; x < nav::kFrame; ++x)
                    if (inner.contains(x + 0.5, y + 0.5))
                    {
                        const scene_test::rgba c = at(x, y);
                        // The darkest channel must exceed 200, which no look colour can reach:
                        // blue needs red at least 60 below blue, yellow needs blue under 80, and
                        // red needs green and blue under 70.
                        light += std::min({c.r, c.g, c.b}) > 200 ? 1 : 0;
                    }
            EXPECT_GE(light, 10) << "button " << s.id << " of picture " << pl.buttons;
            const int cx = int(s.centre_x()), cy = int(s.centre_y());
            // The middle 3 x 3 pixels must be free of the symbol because the view tests below
            // sample a button's centre to tell its look.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    EXPECT_EQ(look_of(at(cx + dx, cy + dy)), pl.expected)
                        << "button " << s.id << " of picture " << pl.buttons << " at " << dx << ", " << dy;
        }
    }
}

TEST(PanelFade, OpacityByDistance)
{
    struct row
    {
        double d;
        bool pressing;
        float alpha;
    };
    // The pairs at 300 show the effect of a held button, 0.6 against 0.1. Up close, holding gives
    // no more than the usual 0.9, and far out the opacity stays at 0.1 and does not reach zero.
    const row rows[] = {{0, false, 0.9f},   {159, true, 0.9f}, {240, false, 0.4f},
                        {300, false, 0.1f}, {300, true, 0.6f}, {1000, false, 0.1f}};
    for (const row &r : rows)
        EXPECT_NEAR(detail::panel_fade(r.d, r.pressing), r.alpha, 1e-6) << r.d << " " << r.pressing;
}

TEST(ClockPanel, HandAnglesAndOperations)
{
    double s = 0, m = 0, h = 0;
    // Angles are in degrees, counted anticlockwise from three o'clock, so 90 points up. At
    // 03:00:00 the hour hand has turned 10800 / 120 = 90 degrees from the top and lies at 0.
    clock_panel::hand_angles(3 * 3600, s, m, h);
    EXPECT_DOUBLE_EQ(s, 90);
    EXPECT_DOUBLE_EQ(m, 90);
    EXPECT_DOUBLE_EQ(h, 0);
    // At 10:10:15 the second hand is at 90 - 15 x 6 = 0. The minute hand uses the 615 seconds
    // since the hour and gives 28.5. The hour hand uses all 36615 seconds and gives -215.125, so
    // angles are not wrapped into one turn.
    clock_panel::hand_angles(10 * 3600 + 10 * 60 + 15, s, m, h);
    EXPECT_DOUBLE_EQ(s, 0);
    EXPECT_DOUBLE_EQ(m, 90 - 615 / 10.0);
    EXPECT_DOUBLE_EQ(h, 90 - 36615 / 120.0);

    clock_panel c;
    // The flags start at 3; adding 4 makes 7, and passing 0 afterwards takes nothing away.
    c.set_clock_flags(4);
    c.set_clock_flags(0);
    EXPECT_EQ(c.row_flags, 7u) << "flags are only added";
    c.set_clock_value(0, systime(int64_t(5)));
    EXPECT_TRUE(c.follow_current_time) << "row 0 is text only";
    // A value in row 1 stops the clock: it no longer follows the current time and shows the given
    // one.
    c.set_clock_value(1, systime(int64_t(9)));
    EXPECT_FALSE(c.follow_current_time);
    EXPECT_EQ(int64_t(c.displayed_time), 9);
    // There are two rows, 0 and 1. An index on either side of them is ignored by all three
    // setters, which the unchanged 5 and 9 below confirm.
    for (int index : {-1, 2, 100})
    {
        c.set_clock_value(index, systime(int64_t(1)));
        c.clear_clock_value(index);
        c.set_clock_caption(index, L"x");
    }
    EXPECT_EQ(int64_t(c.times[0]), 5);
    EXPECT_EQ(int64_t(c.times[1]), 9);
    // Clearing row 1 zeroes its value and lets the clock run again, while row 0 keeps its own.
    c.clear_clock_value(1);
    EXPECT_TRUE(c.follow_current_time);
    EXPECT_EQ(int64_t(c.times[1]), 0);
    EXPECT_EQ(int64_t(c.times[0]), 5);
}

// --- on a view ---

class ImagePanels : public scene_test::view_fixture
{
protected:
    // The window must be open before the view is initialised on it. Running the host afterwards
    // handles what initialisation has queued, so each test starts from a settled view.
    void SetUp() override
    {
        open(640, 480);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        host->run();
    }
    void TearDown() override
    {
        // If opening the window fails fatally, the view may not exist. Otherwise it is shut down
        // and released before the window it draws in is closed.
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // The id must belong to a panel of type P. The function returns a reference, so the check
    // cannot be fatal; it names the id that did not match.
    template <class P> P &panel(int id)
    {
        auto *p = dynamic_cast<P *>(view->panels.find(id));
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
    void show(int id) { view->panels.show(id, false); }
    // One panel pass over a black window, read back (rows from the bottom).
    scene_test::image pass()
    {
        // The projection maps one unit to one pixel with the origin at the lower left, which is
        // why entry boxes and image rows count from the bottom. The tests make a pass before they
        // read a panel's hit_rect or entry box or aim the mouse by it.
        const int w = view->client_rect.right, h = view->client_rect.bottom;
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        detail::draw_context c(&view->resources, point_3<double>{0, 0, 0}, false);
        view->panels.draw(*view, c, view->colors, view->client_rect);
        return scene_test::read_framebuffer(w, h);
    }
    void save(const scene_test::image &img, const std::string &suffix = "")
    {
        // The name is built from the running suite and test, so a test that saves several pictures
        // needs a different suffix for each or the later one replaces the earlier.
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." +
                                      info->name() + suffix + ".png");
    }
    // The pixel at client point (x, y).
    scene_test::rgba at(const scene_test::image &img, int x, int y) const
    {
        // Client points count rows from the top and the image from the bottom: in a client area
        // 480 high, y = 0 reads row 479.
        return img.at(x, view->client_rect.bottom - 1 - y);
    }
    // The client point of a layout point of the navigation control.
    platform::POINT nav_point(double x, double y)
    {
        // The panel's rectangle is in client coordinates, so layout points are simply added to its
        // upper left corner.
        const detail::panel_box &r = panel<operation_panel>(4).hit_rect;
        return {r.x1 + int(x), r.y1 + int(y)};
    }
    platform::POINT centre_of(int id)
    {
        // Relies on the layout listing its buttons in id order, starting with 1.
        const nav::button_shape &s = nav::kButtons[id - 1];
        return nav_point(s.centre_x(), s.centre_y());
    }
    static platform::LPARAM lparam(platform::POINT p)
    {
        // The mask keeps a negative x inside the low word; without it the sign bits would
        // overwrite y. The drags to 300 pixels left of the control can need this.
        return platform::LPARAM((p.y << 16) | (p.x & 0xFFFF));
    }
    // A mouse message at a client point, with the host's mouse position there.
    void mouse(unsigned message, platform::POINT p)
    {
        // The position goes out twice: in client coordinates with the message, and in screen
        // coordinates as the host's message position. The latter is set before sending, because a
        // handler may ask for it while the message is being processed.
        platform::POINT screen = p;
        host->client_to_screen(window, screen);
        host->set_message_pos(screen);
        // The 1 is the left-button flag of a press. Moves carry 0 even between a press and its
        // release.
        host->send(window, message, message == platform::WM_LBUTTONDOWN ? 1 : 0, lparam(p));
    }
    // Calls the timer handler directly with the id of the animation timer, so repeats are counted
    // in ticks and not in elapsed time.
    void tick() { view->on_timer(-256); }
    // Returns a reference, so tests can also put a pose back.
    detail::camera_state &cam() { return view->panes[view->active_pane].cam(); }

    intrusive_ptr<glview_impl> view;
};

TEST_F(ImagePanels, NavigationLooksFollowTheMouse)
{
    show(4);
    pass();
    operation_panel &p = panel<operation_panel>(4);
    ASSERT_EQ(p.hit_rect.x2 - p.hit_rect.x1, 160);
    EXPECT_FLOAT_EQ(p.alpha, 0.1f);

    // Over the control the arrow cursor is set (the message is handled there).
    {
        platform::POINT screen = centre_of(3);
        host->client_to_screen(window, screen);
        host->set_message_pos(screen);
        // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused
        // it in the high word.
        host->send(window, platform::WM_SETCURSOR, platform::WPARAM(window),
                   platform::LPARAM(1 | (platform::WM_MOUSEMOVE << 16))); // HTCLIENT
        EXPECT_EQ(host->cursor(), 32512);
    }
    mouse(platform::WM_MOUSEMOVE, centre_of(3));
    EXPECT_EQ(p.hot_button, 3);
    EXPECT_EQ(p.look, 1);
    scene_test::image img = pass();
    save(img, "_hover");
    // The picture is captured by reference, so after each new pass the same lambda reads the new
    // frame.
    const auto look_at = [&](int id, int dx = 0, int dy = 0)
    {
        const platform::POINT c = centre_of(id);
        return look_of(at(img, c.x + dx, c.y + dy));
    };
    EXPECT_EQ(look_at(3), look::hover);
    EXPECT_EQ(look_at(3, 6, 0), look::hover);
    EXPECT_EQ(look_at(5), look::normal);
    EXPECT_EQ(look_at(9), look::normal);
    EXPECT_EQ(look_at(14), look::pressed) << "the latched look while not in the alternate mode";
    EXPECT_EQ(look_at(15), look::other) << "no extra button without option bit 0x40";

    mouse(platform::WM_LBUTTONDOWN, centre_of(3));
    img = pass();
    save(img, "_pressed");
    EXPECT_EQ(look_at(3), look::pressed);
    EXPECT_EQ(look_at(2), look::normal);
    mouse(platform::WM_LBUTTONUP, centre_of(3));

    // Button 14 toggles the alternate mode, which shows 14 in its normal look.
    mouse(platform::WM_LBUTTONDOWN, centre_of(14));
    mouse(platform::WM_LBUTTONUP, centre_of(14));
    EXPECT_TRUE(p.alternate_mode);
    // The mouse leaves button 14 first, so that its look is read while another button is under the
    // mouse.
    mouse(platform::WM_MOUSEMOVE, centre_of(5));
    img = pass();
    EXPECT_EQ(look_at(14), look::normal);

    // With the extra button: its pictures are drawn and its pixels hit; its look is latched by
    // the camera kind it toggles (pressed while the kind is 2).
    view->options().flags2 |= 0x40;
    mouse(platform::WM_MOUSEMOVE, centre_of(15));
    EXPECT_EQ(p.hot_button, 15);
    img = pass();
    // Button 15 is under the mouse and still blue: its look reports the camera kind and does not
    // change on hovering.
    EXPECT_EQ(look_at(15), look::normal);
    EXPECT_EQ(look_at(5), look::normal);
    mouse(platform::WM_LBUTTONDOWN, centre_of(15));
    mouse(platform::WM_LBUTTONUP, centre_of(15));
    EXPECT_EQ(view->get_camera_kind(-2), 2);
    mouse(platform::WM_MOUSEMOVE, centre_of(5));
    img = pass();
    save(img, "_extra");
    EXPECT_EQ(look_at(15), look::pressed);
    EXPECT_EQ(look_at(5), look::hover);

    // Far from the control it fades, less while a button is held.
    const platform::POINT centre = nav_point(80, 80);
    // 300 pixels from the centre, these are the two rows of PanelFade at that distance: 0.1 with
    // no button held and 0.6 after a press on a button that is dragged away.
    mouse(platform::WM_MOUSEMOVE, {centre.x - 300, centre.y});
    EXPECT_NEAR(p.alpha, 0.1f, 1e-6);
    mouse(platform::WM_MOUSEMOVE, centre_of(6));
    mouse(platform::WM_LBUTTONDOWN, centre_of(6));
    mouse(platform::WM_MOUSEMOVE, {centre.x - 300, centre.y});
    EXPECT_NEAR(p.alpha, 0.6f, 1e-6);
    mouse(platform::WM_LBUTTONUP, {centre.x - 300, centre.y});
}

TEST_F(ImagePanels, HeldButtonsRepeatOnTheAnimationTick)
{
    show(4);
    pass();
    operation_panel &p = panel<operation_panel>(4);
    // Starting from an empty mask, a bit that appears or disappears below is the panel's doing.
    view->animation_mask = 0;
    const double fov = cam().pose.fov;

    // The press claims its mask bit, starts the timer and captures the mouse, but takes no step:
    // two ticks later the field of view has changed by exactly 2.
    mouse(platform::WM_LBUTTONDOWN, centre_of(6));
    EXPECT_EQ(view->animation_mask & 0x100, 0x100u);
    EXPECT_NE(host->timer_period(window, -256), 0u);
    EXPECT_EQ(host->get_capture(), window);
    tick();
    tick();
    EXPECT_NEAR(cam().pose.fov, fov - 2, 1e-9) << "camera step 9 on every tick";
    // Off the button the repetition stops without a release; back on it resumes.
    mouse(platform::WM_MOUSEMOVE, centre_of(8));
    // Capture still brings the move to the panel, which now finds another button than the pressed
    // one and drops the hot button without ending the press.
    EXPECT_EQ(p.hot_button, 0);
    tick();
    EXPECT_NEAR(cam().pose.fov, fov - 2, 1e-9);
    mouse(platform::WM_MOUSEMOVE, centre_of(6));
    tick();
    EXPECT_NEAR(cam().pose.fov, fov - 3, 1e-9);
    // A release off the button performs nothing and ends the repeat.
    mouse(platform::WM_LBUTTONUP, centre_of(8));
    EXPECT_NEAR(cam().pose.fov, fov - 3, 1e-9);
    EXPECT_EQ(view->animation_mask & 0x100, 0u);
    EXPECT_EQ(host->timer_period(window, -256), 0u);
    EXPECT_FALSE(p.pressing);

    // Another bit keeps the timer running past the release.
    view->animation_mask = 0x2;
    mouse(platform::WM_LBUTTONDOWN, centre_of(8));
    mouse(platform::WM_LBUTTONUP, centre_of(8));
    // The release clears its own bit and leaves 0x2 alone. Press and release without a tick in
    // between make a single step, from -3 back to -2.
    EXPECT_EQ(view->animation_mask, 0x2u);
    EXPECT_NEAR(cam().pose.fov, fov - 2, 1e-9) << "released on it: one step 8";
    view->animation_mask = 0;
}

TEST_F(ImagePanels, FreeRotationFollowsTheOffsetFromTheCentre)
{
    show(4);
    pass();
    operation_panel &p = panel<operation_panel>(4);
    mouse(platform::WM_LBUTTONDOWN, centre_of(12));
    const platform::POINT centre = nav_point(80, 80);
    // Held off the button it keeps rotating by the cursor's offset.
    const platform::POINT far{centre.x + 100, centre.y - 40};
    mouse(platform::WM_MOUSEMOVE, far);
    // Unlike the repeating buttons, this one stays hot when the cursor leaves it, because the
    // distance to the centre is its input.
    EXPECT_EQ(p.hot_button, 12);
    const camera_pose before = cam().pose;
    tick();
    const camera_pose moved = cam().pose;
    EXPECT_NE(moved.position.longitude, before.position.longitude);
    // Rewinding the camera and making the expected move directly gives a reference computed by the
    // same code. The cursor is 100 pixels right of the centre and 40 above it, so the steps are 6
    // and 2.4, with up counted as positive.
    cam().pose = before;
    const double step[2] = {100 * 0.06, 40 * 0.06};
    view->camera_move_by(step, 0, 0);
    EXPECT_DOUBLE_EQ(cam().pose.position.latitude, moved.position.latitude);
    EXPECT_DOUBLE_EQ(cam().pose.position.longitude, moved.position.longitude);
    // Within 15 pixels of the centre nothing moves.
    const camera_pose still = cam().pose;
    // An offset of 8 by 8 is about 11.3 pixels from the centre, within the dead zone.
    mouse(platform::WM_MOUSEMOVE, {centre.x + 8, centre.y + 8});
    tick();
    EXPECT_DOUBLE_EQ(cam().pose.position.latitude, still.position.latitude);
    EXPECT_DOUBLE_EQ(cam().pose.position.longitude, still.position.longitude);
    mouse(platform::WM_LBUTTONUP, {centre.x + 8, centre.y + 8});
}

TEST_F(ImagePanels, OrientationButtonsRotateTheEyeAboutTheTarget)
{
    show(4);
    view->options().flags |= 0x200; // animated moves
    // A pose turned and tilted away from the defaults, so that each button has something to undo.
    camera_place place;
    place.latitude = 0.6;
    place.longitude = 2.4;
    place.angle_1 = 1.0;
    place.angle_2 = 0.5;
    place.distance = 3000;
    ASSERT_TRUE(view->set_camera_pose(place, false, false, 0));
    host->run();
    pass();

    // An independent axis-angle rotation (the matrix form of a rotation about a unit axis).
    const auto rotate = [](const point_3<double> &p, vector_3<double> a, double angle)
    {
        // The axis is normalised here, so callers may pass a vector of any length except zero.
        // Positive angles follow the right-hand rule: turning x about z by 90 degrees gives y.
        const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        a = {a.x / n, a.y / n, a.z / n};
        const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        const double m[3][3] = {{t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y},
                                {t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x},
                                {t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c}};
        return point_3<double>{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                               m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                               m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    };
    const auto eye_of = [](const camera_pose &q)
    {
        // The position becomes a direction from the earth's centre; multiplied by the radius it is
        // the eye in the same space as the target.
        vector_3<double> u;
        bl2g(q.position, u);
        return point_3<double>{u.x * q.radius, u.y * q.radius, u.z * q.radius};
    };
    struct row
    {
        int id;
        bool heading, tilt, fov;
    };
    // Each row tells which values the button resets: heading, tilt, field of view. Button 13
    // resets all three and the others one each.
    const row rows[] = {
        {1, true, false, false}, {4, false, true, false}, {13, true, true, true}, {7, false, false, true}};
    camera_location initial;
    ASSERT_TRUE(view->get_camera_location(&initial, -2));
    // 45 differs from the 60 a reset gives, so the reset can be told from an untouched value.
    initial.pose.fov = 45;
    for (const row &r : rows)
    {
        // Every button starts from the same pose, with a field of view of 45 degrees.
        cam().camera().move_to(cam(), initial.pose, false, false, 0, false);
        // The previous row's button left an animation on its way; it has to end here or it would
        // carry the camera off the common pose.
        cam().stop_animation();
        host->run();
        pass();
        camera_location l;
        ASSERT_TRUE(view->get_camera_location(&l, -2));
        // With a heading near zero the heading reset would pass without turning anything.
        ASSERT_GT(std::fabs(l.pose.heading), 0.1) << r.id;
        point_3<double> c = eye_of(l.pose);
        // Undoing the heading turns the eye about the line from the earth's centre through the
        // target, which leaves the distance to the target unchanged.
        if (r.heading)
            c = rotate(c, vector_3<double>{l.target.x, l.target.y, l.target.z}, -l.pose.heading);
        if (r.tilt)
        {
            // The tilt turns the offset from target to eye about an axis perpendicular to both
            // that offset and the up vector. It comes after the heading because the axis depends
            // on the turned offset. A tilt of pi / 2 gives angle 0, so an eye that is already
            // there stays.
            const vector_3<double> o{c.x - l.target.x, c.y - l.target.y, c.z - l.target.z};
            const vector_3<double> axis{l.up.y * o.z - l.up.z * o.y, l.up.z * o.x - l.up.x * o.z,
                                        l.up.x * o.y - l.up.y * o.x};
            const point_3<double> q = rotate(point_3<double>{o.x, o.y, o.z}, axis, l.pose.tilt - kPi / 2);
            c = {l.target.x + q.x, l.target.y + q.y, l.target.z + q.z};
        }
        mouse(platform::WM_LBUTTONDOWN, centre_of(r.id));
        mouse(platform::WM_LBUTTONUP, centre_of(r.id));
        const detail::camera_state &s = cam();
        EXPECT_EQ(s.animation_type, 4) << r.id;
        EXPECT_EQ(s.animation_duration, 1000u) << r.id;
        // No tick has run since the click, so the result is read from the pose the animation is
        // heading for and not from the current one.
        const camera_pose &t = s.target_pose;
        const point_3<double> e = eye_of(t);
        EXPECT_NEAR(std::hypot(e.x - c.x, e.y - c.y, e.z - c.z), 0, 1e-3) << r.id;
        const double heading = r.heading ? 0.0 : l.pose.heading;
        // The remainder compares angles modulo a full turn, so a heading just below 2 pi counts as
        // close to 0. Values the button does not reset are compared with the starting pose.
        EXPECT_NEAR(std::remainder(t.heading - heading, 2 * kPi), 0, 1e-9) << r.id;
        EXPECT_NEAR(t.tilt, r.tilt ? kPi / 2 : l.pose.tilt, 1e-9) << r.id;
        EXPECT_NEAR(t.fov, r.fov ? 60 : l.pose.fov, 1e-9) << r.id;
    }
}

TEST_F(ImagePanels, WheelKnobMovesTheCameraWithTheSquareOfItsDrag)
{
    show(17);
    pass();
    wheel_slider_panel &w = panel<wheel_slider_panel>(17);
    const detail::panel_box r = w.hit_rect;
    ASSERT_EQ(r.x2 - r.x1, 32);
    ASSERT_EQ(r.y2 - r.y1, 160);
    const int cx = (r.x1 + r.x2) / 2;
    // Only a press on the knob's rest place starts a drag.
    for (const platform::POINT p :
         {platform::POINT{r.x1 + 4, r.y1 + 80}, platform::POINT{r.x2 - 5, r.y1 + 80},
          platform::POINT{cx, r.y1 + 72}, platform::POINT{cx, r.y1 + 87}})
    {
        // Each point misses the knob on one side: x at 4 and 27 of the 32 pixels, y at 72 and 87
        // of the 160. The press at (16, 80) in the loop below does start a drag.
        mouse(platform::WM_LBUTTONDOWN, p);
        EXPECT_FALSE(w.dragging) << p.x << " " << p.y;
        mouse(platform::WM_LBUTTONUP, p);
    }
    struct row
    {
        int dy; // drag from the rest place
        float knob;
        int direction; // 1 backwards, 2 forwards
    };
    // A drag of 26 pixels gives 0.5. At that rate 80 pixels would give about 1.54, but the knob
    // stops at 1, and at -1 the other way.
    const row rows[] = {{-80, -1, 1}, {26, 0.5f, 2}, {80, 1, 2}};
    for (const row &d : rows)
    {
        mouse(platform::WM_LBUTTONDOWN, {cx, r.y1 + 80});
        ASSERT_TRUE(w.dragging);
        mouse(platform::WM_MOUSEMOVE, {cx, r.y1 + 80 + d.dy});
        EXPECT_FLOAT_EQ(w.knob, d.knob) << d.dy;
        const camera_pose before = cam().pose;
        tick();
        const camera_pose moved = cam().pose;
        // The same move made directly with amount k x k x 5.
        cam().pose = before;
        // Squaring loses the sign, so the direction is passed separately. A knob at 0.5 moves by
        // 0.25 x 5 = 1.25 and one at either end by 5.
        cam().camera().move_forward(cam(), d.direction, double(d.knob) * d.knob * 5);
        EXPECT_NEAR(moved.radius, cam().pose.radius, 1e-6) << d.dy;
        EXPECT_DOUBLE_EQ(moved.position.latitude, cam().pose.position.latitude) << d.dy;
        // Makes sure the camera moved at all; otherwise the comparison above could hold between
        // two moves that did nothing.
        EXPECT_NE(moved.radius, before.radius) << d.dy;
        EXPECT_EQ(moved.radius < before.radius, d.direction == 2) << "forwards comes closer";
        mouse(platform::WM_LBUTTONUP, {cx, r.y1 + 80 + d.dy});
        EXPECT_FALSE(w.dragging);
        // The release must also end the repetition, or later ticks would keep moving the camera.
        EXPECT_EQ(view->animation_mask & 0x100, 0u);
    }
    save(pass());
}

TEST_F(ImagePanels, ClockSizeHandsAndRows)
{
    show(8);
    clock_panel &c = panel<clock_panel>(8);
    const int fh = c.font->height();
    EXPECT_EQ(c.get_size().width, 160);
    // The face takes 160 pixels and the rows below it depend on the font. With a font height of 10
    // this is 160 + 2 x 15 + 2 x 12 = 214, and the row added by flag 4 brings it to 229.
    EXPECT_EQ(c.get_size().height, 160 + 2 * (fh + 5) + 2 * (fh + 2));
    view->set_clock_flags(4);
    EXPECT_EQ(c.get_size().height, 160 + 3 * (fh + 5) + 2 * (fh + 2));

    // 03:00:00 local: the hour hand points right, minute and second hands up; stopped there.
    const systime three(2024, 5, 6, 3, 0, 0, 0);
    view->set_clock_value(1, three);
    // Row 0 is set after row 1 on purpose: the displayed time must still be the three o'clock of
    // row 1.
    view->set_clock_value(0, systime(2024, 5, 6, 12, 34, 56, 0));
    scene_test::image img = pass();
    save(img);
    EXPECT_EQ(int64_t(c.displayed_time), int64_t(three));
    const detail::glpanel_entry &e = *view->panels.entry(8);
    // The rows lie below the face, so its centre is 80 pixels above their top, counted from the
    // bottom of the window.
    const int face_x = e.x1 + 80, face_y = e.y1 + c.rows_height + 80; // GL rows from the bottom
    const auto dark = [](scene_test::rgba p) { return p.r + p.g + p.b < 200 && p.a > 0; };
    int right = 0, left = 0, up = 0;
    // Eighteen samples are taken along each direction. To the left, where no hand points, none may
    // be dark. The upward ones start 50 pixels out and not 20, farther from the centre than those
    // for the hour hand.
    for (int d = 20; d < 38; ++d)
    {
        right += dark(img.at(face_x + d, face_y));
        left += dark(img.at(face_x - d, face_y));
        up += dark(img.at(face_x, face_y + d + 30));
    }
    EXPECT_GT(right, 12) << "the hour hand at three o'clock";
    EXPECT_EQ(left, 0);
    EXPECT_GT(up, 8) << "the minute hand at twelve";
    // Row 0's date text lies in the lower value box: bright text pixels there.
    int text = 0;
    for (int y = e.y1; y < e.y1 + c.rows_height; ++y)
        for (int x = e.x1; x < e.x2; ++x)
            text += img.at(x, y).r > 200 && img.at(x, y).g > 200;
    EXPECT_GT(text, 20);
    view->clear_clock();
    EXPECT_TRUE(c.follow_current_time);
}

TEST_F(ImagePanels, CompassTurnsAgainstTheHeading)
{
    show(2);
    host->run();
    // The red north mark of the rose: its mean position about the rose's centre, with the
    // camera looking straight down at the heading.
    const auto north_angle = [&](double heading_degrees)
    {
        // The heading is written into the frame's pose, from which the pass turns the rose; the
        // camera's own pose stays as it was.
        camera_pose pose = cam().frame_pose;
        pose.tilt = kPi / 2;
        pose.heading = heading_degrees * kPi / 180;
        cam().frame_pose = pose;
        const scene_test::image img = pass();
        const detail::glpanel_entry &e = *view->panels.entry(2);
        // The centre lies 48 pixels in from the lower left corner of the panel's box.
        const double cx = e.x1 + 48, cy = e.y1 + 48;
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = e.y1; y < e.y2; ++y)
            for (int x = e.x1; x < e.x2; ++x)
            {
                const scene_test::rgba p = img.at(x, y);
                // Sums the offsets of the red pixels' centres from the middle of the rose. Rows
                // count upwards, so atan2 gives an anticlockwise angle with 90 at the top.
                if (p.r > 150 && p.g < 60 && p.b < 60)
                    sx += x + 0.5 - cx, sy += y + 0.5 - cy, ++n;
            }
        // Without enough red pixels the mean direction means nothing; with none, atan2 would see
        // two zeros and still return an angle.
        EXPECT_GT(n, 10);
        return std::atan2(sy, sx) * 180 / kPi;
    };
    for (int style : {0, 1})
    {
        view->options().compass_style = uint16_t(style);
        // Tested at two headings because the first could also pass with a rose that does not turn:
        // heading 0 puts north at 90, heading 30 at 60.
        EXPECT_NEAR(north_angle(0), 90, 3) << style;
        EXPECT_NEAR(north_angle(30), 60, 3) << "heading +30 turns the rose by -30, style " << style;
    }
    // Style 2: the lit needle with its red north half.
    view->options().compass_style = 2;
    // Its two lit north faces differ in brightness, so only the upper half is checked.
    const double needle = north_angle(0);
    EXPECT_NEAR(needle, 90, 30);
    save(pass());
}

} // namespace image_panels_tests
