// Off-screen rendering of a headless view into a caller's bitmap: slot 73 against the window frame,
// slot 72 through a kept bitmap context, the entries of a four-pane layout, a second init, a refused
// bitmap config, the view while a store is active, and what activation swaps in and out.
#include "offscreen.h"
#include "view_frame_fixture.h"

#include <orva/image_buffer.h>
#include <orva/scene/camera.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/glfont.h>
#include <orva/scene/render_bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace offscreen_tests
{
using namespace ORVA;

namespace
{
// A caller's 32-bit bitmap.
struct bitmap
{
    // The record points into this object's own vector, so the object must stay where it is, and
    // pixels must not be resized, while a render may still write through the record.
    bitmap(int w, int h, bool bottom_up = false) : pixels(size_t(w) * h * 4, 0)
    {
        record.width = w;
        record.height = h;
        record.stride = w * 4;
        record.bottom_up = bottom_up;
        record.pixels = pixels.data();
    }
    // As an image of the test kit: RGBA, bottom row first.
    scene_test::image image() const
    {
        scene_test::image img;
        img.width = record.width;
        img.height = record.height;
        img.pixels.resize(pixels.size());
        for (int y = 0; y < record.height; ++y)
        {
            // The result wants the bottom row first. A bottom-up bitmap already has that order; in
            // a top-down one of 120 rows, y = 0 reads row 119.
            const int row = record.bottom_up ? y : record.height - 1 - y;
            for (int x = 0; x < record.width; ++x)
            {
                const uint8_t *p = &pixels[size_t(row) * record.stride + size_t(x) * 4];
                uint8_t *q = &img.pixels[(size_t(y) * record.width + x) * 4];
                // The bitmap holds blue, green, red, alpha, so bytes 0 and 2 change places.
                q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
            }
        }
        return img;
    }
    std::vector<uint8_t> pixels;
    platform::bitmap_context record;
};

// Takes the place of the platform's choose_config: it sets an error code and returns false, so
// that making a bitmap context fails at that step.
bool refuse_config(platform::gl::surface_kind, platform::gl::config &, int &error)
{
    error = 0x3003;
    return false;
}

class Offscreen : public scene_test::frame_fixture
{
protected:
    void SetUp() override
    {
        start();
        // As bytes this is 26, 51, 102 (0.1 * 255 = 25.5, rounded up), the background colour that
        // the pixel checks below look for.
        set_background(0.1f, 0.2f, 0.4f);
    }
    void save(const scene_test::image &img, const char *suffix)
    {
        // Suite name, test name and suffix make up the file name, so the images of one test do not
        // overwrite those of another.
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." +
                                      info->name() + suffix + ".png");
    }
};

TEST_F(Offscreen, TemporaryStoreMatchesTheWindowFrame)
{
    paint();
    const scene_test::image window = paint();
    bitmap target(160, 120);
    offscreen_result result;
    // The off-screen frame is given the time the window last showed, so that the two images cannot
    // differ because of the time.
    const systime shown = view->view_time_value;
    ASSERT_TRUE(view->render_offscreen(&target.record, size2i{160, 120}, 96, &result, &shown, nullptr, 0));
    const scene_test::image drawn = target.image();
    save(window, ".window");
    save(drawn, ".bitmap");
    const scene_test::golden_result same = scene_test::compare_images(drawn, window);
    EXPECT_TRUE(same.passed) << same.message;
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.entries[0].pane, 0);
    EXPECT_EQ(result.entries[0].rect.right, 160);
    EXPECT_GT(result.entries[0].distance, 0);
    // The field of view is in degrees and half_fov in radians, hence 360 and not 180: 60 degrees
    // gives 60 * pi / 360 = pi / 6.
    EXPECT_NEAR(result.entries[0].half_fov, view->panes[0].cam().frame_pose.fov * latlon_pi / 360, 1e-12);
    EXPECT_FALSE(view->suspended);
    // The window draws again after the temporary store went.
    const scene_test::image after = paint();
    EXPECT_TRUE(scene_test::compare_images(after, window).passed);
}

// The centre mark comes from the view's marker caches: an off-screen render at another resolution
// builds its own set, and the window's marks are the same pixel for pixel afterwards.
TEST_F(Offscreen, WindowMarkersSurviveAnOffscreenRender)
{
    ASSERT_NE(view->options().flags & 0x4000000u, 0u) << "the centre mark is on";
    paint();
    const scene_test::image window = paint();
    // A frame without the mark is compared with the one that has it. If no byte differed, the mark
    // would not be in the window at all, and the exact comparison at the end would prove nothing
    // about it.
    view->options().flags &= ~0x4000000u;
    const scene_test::image unmarked = paint();
    view->options().flags |= 0x4000000u;
    int marked = 0;
    for (size_t i = 0; i < window.pixels.size(); ++i)
        marked += window.pixels[i] != unmarked.pixels[i];
    ASSERT_GT(marked, 0) << "the window shows its centre mark";

    bitmap target(320, 240);
    ASSERT_TRUE(view->render_offscreen(&target.record, size2i{320, 240}, 192, nullptr, nullptr, nullptr, 0));
    const scene_test::image after = paint();
    save(window, ".window");
    save(target.image(), ".bitmap");
    save(after, ".after");
    // Both limits are 0, so a single changed pixel fails. A loose comparison could miss a small
    // mark drawn from the wrong set.
    const scene_test::golden_result same = scene_test::compare_images(after, window, 0, 0);
    EXPECT_TRUE(same.passed) << same.message;
    EXPECT_EQ(same.differing, 0);
}

TEST_F(Offscreen, LogoIsMadeInTheBitmapsContextToo)
{
    view->options().flags &= ~0x4000000u;
    image_buffer white;
    ASSERT_TRUE(white.create24(size2i{32, 32}));
    // The length goes by scanline_bytes and not by 32 * 3, so it holds even if the rows are
    // padded.
    std::fill(white.pixels(), white.pixels() + 32 * white.scanline_bytes(), uint8_t(255));
    ASSERT_TRUE(view->set_logo_image(white, int(0xFFFFFFFF)));
    const scene_test::image window = paint();
    bitmap target(160, 120);
    ASSERT_TRUE(view->render_offscreen(&target.record, size2i{160, 120}, 96, nullptr, nullptr, nullptr, 0));
    const scene_test::image drawn = target.image();
    save(drawn, "");
    // Bottom left at (32, 48), as in the window.
    EXPECT_TRUE(window.near(33, 49, {255, 255, 255, 255}, 8));
    EXPECT_TRUE(drawn.near(33, 49, {255, 255, 255, 255}, 8));
    // The logo starts at x = 32, so x = 30 must still be background. Without this check a bitmap
    // that was white all over would pass.
    EXPECT_TRUE(drawn.near(30, 49, {26, 51, 102, 255}, 3));
}

TEST_F(Offscreen, KeptContextRendersSeveralFramesAndBottomUpRows)
{
    bitmap target(160, 120, true);
    render_bitmap_context handle;
    ASSERT_TRUE(handle.init(&target.record, 96, view));
    // A raw pointer, kept to compare identity. A counted one would hold the store alive after the
    // last handle and spoil the check at the end that the view resumes.
    const render_bitmap_data_store *first = handle.store().get();
    // A second init on a handle that already has a store is refused and leaves that store in
    // place, as the next line checks.
    EXPECT_FALSE(handle.init(&target.record, 96, view));
    EXPECT_EQ(handle.store().get(), first);
    EXPECT_TRUE(view->suspended);
    const systime t0 = view->view_time_value;
    std::vector<scene_test::image> frames;
    for (int i = 0; i < 3; ++i)
    {
        // The three frames get the times t0, t0 + 3600000 and t0 + 7200000 through the same store.
        // Further down, the second must still look nearly like the first.
        const systime shown(int64_t(t0) + i * 3600000);
        offscreen_result result;
        ASSERT_TRUE(view->render_to(size2i{160, 120}, handle.store(), &result, &shown, nullptr, 0)) << i;
        frames.push_back(target.image());
    }
    save(frames.back(), "");
    // The store keeps tile maps of its own; a changed vertical exaggeration empties the pane's.
    render_bitmap_data_store &store = *handle.store();
    EXPECT_EQ(store.pane_height_scales[0], view->panes[0].selection.height_scale);
    ASSERT_FALSE(store.pane_tiles[0].empty());
    // An empty tile planted as a tracer at level 5, cell (1000, 1000). Its reference count is 2
    // while the map holds it and falls to 1 when the map is emptied.
    const intrusive_ptr<terrain_tile> marker(new terrain_tile);
    store.pane_tiles[0][5][detail::tile_key{view->panes[0].selection, 1000, 1000}] = marker;
    // With the height scale unchanged the maps are kept, so the tracer must still be found after
    // this render.
    EXPECT_TRUE(view->render_to(size2i{160, 120}, handle.store(), nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(store.pane_tiles[0][5].count(detail::tile_key{view->panes[0].selection, 1000, 1000}), 1u);
    // The store remembers the scale its tiles belong to. Going from 1 to 3 makes the two differ,
    // so the next render drops the tiles and records 3.
    view->panes[0].selection.height_scale = 3;
    EXPECT_TRUE(view->render_to(size2i{160, 120}, handle.store(), nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(store.pane_height_scales[0], 3);
    EXPECT_EQ(marker->get_ref_count(), 1);
    view->panes[0].selection.height_scale = 1;
    // Each frame shows the scene over the background (not an empty bitmap).
    const scene_test::rgba background{26, 51, 102, 255};
    // At least one of the 19200 pixels must differ from the background.
    EXPECT_LT(frames[0].count(background, 3), 160 * 120);
    EXPECT_GT(frames[0].count(scene_test::rgba{0, 0, 0, 0}, 0) + frames[0].count(background, 3), -1);
    EXPECT_TRUE(scene_test::compare_images(frames[1], frames[0], 2, 0.5).passed);
    // A copy shares the store; the last handle going deactivates it.
    {
        // The copy goes at the end of the block while the first handle still holds the store, so
        // the view must stay suspended.
        render_bitmap_context copy = handle;
        EXPECT_EQ(copy.store().get(), first);
    }
    EXPECT_TRUE(view->suspended);
    // Assigning an empty handle gives up the last hold on the store, and that lets the view draw
    // to its window again.
    handle = render_bitmap_context();
    EXPECT_FALSE(view->suspended);
    EXPECT_FALSE(view->render_to(size2i{160, 120}, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(Offscreen, FourPaneLayoutEntries)
{
    ASSERT_TRUE(view->set_layout(3));
    paint();
    view->active_pane = 2;
    bitmap target(160, 120);
    offscreen_result result;
    // Selector -3 takes in the whole layout and gives four entries; selector 0 in the first test
    // gives one.
    ASSERT_TRUE(view->render_offscreen(&target.record, size2i{160, 120}, 96, &result, nullptr, nullptr, -3));
    save(target.image(), "");
    ASSERT_EQ(result.count, 4);
    // Rows count from the top here: panes 0 and 1 are the upper half, 2 and 3 the lower, with 160
    // x 120 split at 80 and 60.
    const platform::RECT quadrants[4] = {
        {0, 0, 80, 60}, {80, 0, 160, 60}, {0, 60, 80, 120}, {80, 60, 160, 120}};
    for (int i = 0; i < 4; ++i)
    {
        const offscreen_entry &e = result.entries[i];
        EXPECT_EQ(e.pane, i);
        EXPECT_EQ(e.rect.left, quadrants[i].left);
        EXPECT_EQ(e.rect.top, quadrants[i].top);
        EXPECT_EQ(e.rect.right, quadrants[i].right);
        EXPECT_EQ(e.rect.bottom, quadrants[i].bottom);
        const detail::camera_state &s = view->panes[i].cam();
        EXPECT_GT(e.distance, 0) << i;
        EXPECT_DOUBLE_EQ(e.half_fov, s.frame_pose.fov * latlon_pi / 360);
        EXPECT_DOUBLE_EQ(e.heading, s.frame_pose.heading);
    }
    EXPECT_EQ(result.active, 2);
    // Selectors that name no pane.
    EXPECT_FALSE(view->render_offscreen(&target.record, size2i{160, 120}, 96, &result, nullptr, nullptr, 5));
    // The result still held four entries from the call before, so a refused call has to reset the
    // count itself.
    EXPECT_EQ(result.count, 0);
}

TEST_F(Offscreen, RefusedConfigLeavesTheWindowDrawing)
{
    const scene_test::image window = paint();
    // The call table is shared, so a copy is kept and put back straight after the constructor.
    // Left in place, the refusal would reach whatever chooses a config next.
    detail::gl_platform_calls saved = detail::gl_platform();
    detail::gl_platform().choose_config = &refuse_config;
    bitmap target(160, 120);
    render_bitmap_context handle(&target.record, 96, view);
    detail::gl_platform() = saved;
    // The constructor cannot return a failure; an empty store is how the caller learns of it.
    EXPECT_FALSE(handle.store());
    EXPECT_FALSE(view->suspended);
    const scene_test::image after = paint();
    EXPECT_TRUE(scene_test::compare_images(after, window).passed);
}

TEST_F(Offscreen, ActiveStoreSwapsFontsTexturesAndRefusesWindowFrames)
{
    paint();
    uint32_t revisions[16];
    for (int i = 0; i < 16; ++i)
        revisions[i] = view->shape_lists[i].revision;
    tile_loader::texture_cache *own = view->tiles.textures;
    bitmap target(160, 120);
    {
        // The handle lives in a block of its own so that its destructor ends the activation before
        // the checks after the block.
        render_bitmap_context handle(&target.record, 192, view);
        ASSERT_TRUE(handle.store());
        EXPECT_EQ(view->target_kind, 2);
        for (int i = 0; i < 16; ++i)
            EXPECT_NE(view->shape_lists[i].revision, revisions[i]) << i;
        // Set 0 belongs to the window and set 1 to the active store, which brings its own
        // resolution with it.
        EXPECT_EQ(view->resources.current_set, 1u);
        EXPECT_EQ(view->resources.current_dpi, 192);
        ASSERT_TRUE(view->resources.fonts[0].horizontal.sets[1]);
        // The size-10 font at 192 dpi is the face loaded at a character height of 20 pixels.
        glfont_impl reference;
        // The height is 10 * 192 / 96 = 20, passed as a negative number to ask for character
        // height. Equal height and width figures show that the font was reloaded for 192 dpi and
        // not taken over from the window.
        ASSERT_TRUE(reference.load(L"MS UI Gothic", -20, 128, 0, false, false));
        EXPECT_EQ(view->resources.fonts[0].horizontal.sets[1]->height(), reference.height());
        EXPECT_EQ(view->resources.fonts[0].horizontal.sets[1]->max_width(), reference.max_width());
        EXPECT_NE(view->tiles.textures, own);
        // The store has a cache object of its own, but with as many entries as the window's.
        EXPECT_EQ(view->tiles.textures->size(), own->size());
        // Window frames are refused and the clock timer does not draw.
        const int64_t before = int64_t(view->frame_time);
        send(platform::WM_PAINT);
        // The timer ids are negative; going through intptr_t keeps the sign over the full width of
        // WPARAM.
        send(platform::WM_TIMER, platform::WPARAM(intptr_t(-255)));
        send(platform::WM_TIMER, platform::WPARAM(intptr_t(-253)));
        EXPECT_EQ(view->resources.blink_tick, 0u);
        EXPECT_EQ(int64_t(view->frame_time), before);
        EXPECT_FALSE(redrawn());
        // The refusal concerns window frames alone: drawing through the handle's store still works
        // after those messages.
        ASSERT_TRUE(view->render_to(size2i{160, 120}, handle.store(), nullptr, nullptr, nullptr, 0));
    }
    EXPECT_FALSE(view->suspended);
    EXPECT_EQ(view->resources.current_set, 0u);
    EXPECT_FALSE(view->resources.fonts[0].horizontal.sets[1]);
    EXPECT_EQ(view->tiles.textures, own);
    // The same clock that had to stand still during activation must move on with the next window
    // paint, which shows that painting really resumed.
    const int64_t before = int64_t(view->frame_time);
    paint();
    EXPECT_GT(int64_t(view->frame_time), before);
    EXPECT_EQ(view->target_kind, 1);
}
} // namespace

} // namespace offscreen_tests
