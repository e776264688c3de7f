// The view object: the factory and a new view, initialise on a headless window with its progress,
// support log, timers, panes and effects, its failures, shutdown and the window's destruction.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "standin_trace.h"
#include "view_test_world.h"

#include <orva/scene/gl_context.h>

#include <platform/gl_surface.h>
#include <platform/headless_host.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace view_tests
{
using namespace ORVA;
using scene_test::progress_recorder;
using scene_test::view_datasets;

namespace
{
std::string read_support_log()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the empty fallback.
    const char *data = std::getenv("XDG_DATA_HOME");
    std::ifstream in(std::string(data != nullptr ? data : "") + "/Kestrow/Rivora/log/opengl-support.log",
                     std::ios::binary);
    std::stringstream s;
    // A missing file leaves the stream without content and the result empty, so a search in it
    // fails as an ordinary expectation.
    s << in.rdbuf();
    return s.str();
}

// Opening with trunc empties the file, and the temporary closes it at once. Tests that count or
// search log entries call this first, since the file outlives a single test.
void empty_support_log()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    std::ofstream(std::string(data != nullptr ? data : "") + "/Kestrow/Rivora/log/opengl-support.log",
                  std::ios::binary | std::ios::trunc);
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A view that records the messages its window procedure sees and can be told to throw.
class recording_view : public glview_impl
{
public:
    using glview_impl::glview_impl;
    platform::LRESULT window_procedure(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam) override
    {
        // Recorded before the throw and before the base sees it, so a message that throws or
        // destroys the window is still in the list.
        messages.push_back({message, wparam});
        if (message == throw_on)
            throw std::runtime_error("thrown by the window procedure");
        return glview_impl::window_procedure(message, wparam, lparam);
    }
    struct seen
    {
        unsigned message;
        platform::WPARAM wparam;
    };
    std::vector<seen> messages;
    // Zero is WM_NULL, which these tests do not send, so it serves as the value for throwing on
    // nothing.
    unsigned throw_on = 0;

    size_t count(unsigned message, platform::WPARAM wparam) const
    {
        size_t n = 0;
        // The comparison adds 0 or 1. Both values have to match, which tells one timer from
        // another and one probe from the next.
        for (const seen &m : messages)
            n += m.message == message && m.wparam == wparam;
        return n;
    }
};

// The first of the private message numbers, so neither the system nor a standard control gives it
// a meaning.
constexpr unsigned kProbeMessage = 0x0400; // WM_USER

// Opens a window of 640 by 480 and takes the view down before it. The tests reach the
// implementation's members through recording_view.
class ViewTest : public scene_test::view_fixture
{
protected:
    void SetUp() override { open(640, 480); }
    // The view is shut down and released while its window still exists, then the window is closed.
    // A test may have shut the view down already, since a second shutdown is allowed, or have
    // dropped it, which the check covers.
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // A new view of the recording kind.
    void make_view()
    {
        view = intrusive_ptr<recording_view>(new recording_view(handlers));
    }
    // Makes a view just when there is none, so a test can call make_view() first and change
    // options before initialising, or initialise the same view twice.
    bool init(view3d_progress *progress = nullptr, bool *failed = nullptr)
    {
        if (!view)
            make_view();
        return view->initialize(window, datasets, nullptr, view3d_colors(), progress, failed);
    }

    intrusive_ptr<recording_view> view;
};

// Comparing the bit patterns demands the exact float, without the tolerance of a floating-point
// comparison.
uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}
} // namespace

// A view that was made but not initialised has to answer every query here with a defined value,
// since callers can hold it before it has a window.
TEST(ViewInterface, NewViewAnswersItsEmptyValues)
{
    handler_manager handlers;
    intrusive_ptr<view3d> v = create_glview(handlers);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->get_ref_count(), 1);
    EXPECT_FALSE(v->is_ready());
    EXPECT_EQ(v->get_active_pane(), 0);
    EXPECT_FALSE(v->redraw());
    // The array starts with 7 so that the -1 in each place proves the call wrote all four, even
    // though it reports no panes.
    int panes[4] = {7, 7, 7, 7};
    EXPECT_EQ(v->get_layout_panes(panes), 0);
    for (int p : panes)
        EXPECT_EQ(p, -1);
    // Runs from below the special negative ids to one past the last pane, so valid and invalid
    // panes give the same -1 before initialisation.
    for (int pane = -3; pane <= 5; ++pane)
        EXPECT_EQ(v->get_zscale(pane), -1) << pane;
    EXPECT_EQ(v->get_handler_manager(), &handlers);
    // Indices 0 to 4 map to the same ids. 5 is the first outside, and a negative id that does not
    // name a single pane has no index either.
    EXPECT_EQ(view3d::pane_id_from_index(5), -1);
    EXPECT_EQ(view3d::pane_id_from_index(4), 4);
    EXPECT_EQ(view3d::pane_index_from_id(view3d_pane_id(-2)), -1);
    EXPECT_EQ(view3d::pane_index_from_id(view3d_pane_3), 3);
    EXPECT_EQ(view3d::ZSCALE_MAX, 100);
    EXPECT_EQ(view3d::ZSCALE_MIN, 0);
}

TEST(ViewInterface, DefaultColoursAndMembers)
{
    const view3d_colors c;
    // The patterns are IEEE single floats: 0x3F000000 is 0.5, 0x3F333333 is 0.7, 0x3F70A3D7 is
    // 0.94, 0x3E99999A is 0.3 and 0x3F800000 is 1.
    const uint32_t expected[5][4] = {{0, 0, 0, 0},
                                     {0, 0x3F000000, 0x3F000000, 0x3F333333},
                                     {0x3F70A3D7, 0x3F800000, 0x3F800000, 0x3F800000},
                                     {0, 0x3E99999A, 0x3E99999A, 0x3F333333},
                                     {0x3F70A3D7, 0x3F70A3D7, 0x3F800000, 0x3F800000}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bits(c.colors[i][k]), expected[i][k]) << i << "," << k;

    handler_manager handlers;
    // Built directly and not through create_glview, because the members checked below are not part
    // of the view3d interface.
    intrusive_ptr<glview_impl> v(new glview_impl(handlers));
    EXPECT_EQ(v->fade.state, 3);
    EXPECT_EQ(v->fade.alpha, 1.0f);
    EXPECT_EQ(v->fade.dim, 1.0);
    EXPECT_EQ(v->target_kind, 0);
    EXPECT_TRUE(v->live);
    EXPECT_TRUE(v->present);
    EXPECT_EQ(v->repeat_command, -1);
    EXPECT_EQ(v->capture_pane, -1);
    EXPECT_EQ(v->logo_texture, -1);
    EXPECT_EQ(v->follows_clock, 1u);
    EXPECT_EQ(int64_t(v->drawn_view_time), int64_t(v->view_time_value));
    // The counter runs in nanoseconds, so differences are divided by this value to give seconds.
    EXPECT_EQ(v->counter_frequency, 1000000000);
    for (const view_pane &p : v->panes)
    {
        EXPECT_EQ(p.selection.texture_category, 0);
        EXPECT_EQ(p.selection.elevation_category, 0);
        EXPECT_EQ(p.selection.layer_bits, 0);
        EXPECT_EQ(p.selection.variant_bits, 0);
        EXPECT_EQ(p.selection.road_category, -1);
        EXPECT_EQ(p.selection.landuse_level, 0);
        EXPECT_EQ(p.selection.height_scale, 1);
        EXPECT_EQ(p.mirror_bytes[0], 1);
        EXPECT_EQ(p.mirror_bytes[1], 0);
        EXPECT_EQ(p.alpha, 1.0f);
        // Each pane's camera points into the pane itself. A plain copy of a pane would keep
        // pointing at the source's camera_state.
        EXPECT_EQ(p.camera, &p.camera_state);
    }
    // The effects' textures are records of the library's pictures.
    EXPECT_EQ(v->clouds->textures[0].resource_id, 100);
    EXPECT_EQ(v->clouds->textures[2].resource_id, 107);
    EXPECT_EQ(v->clouds->textures[1].sampler_flags, 0x2204);
    EXPECT_EQ(v->transport->textures[0].resource_id, 103);
    EXPECT_EQ(v->transport->textures[2].sampler_flags, 4);
    EXPECT_TRUE(v->get_transport_mgr());
    EXPECT_TRUE(v->get_weather());
    // The effect parameters do not exist yet; they are there once the view is initialised.
    EXPECT_FALSE(v->get_effect_parameter());
}

TEST(ViewInterface, AnchorOfPanesZeroToThreeBeforeReady)
{
    handler_manager handlers;
    intrusive_ptr<glview_impl> v(new glview_impl(handlers));
    // Pane 4 gets a value of its own, so that the calls with -3 can be seen to leave it alone.
    v->panes[4].anchor = point_3<double>{1, 2, 3};
    const latlonalt p(0.5, 1.0, 7000000.0);
    EXPECT_FALSE(v->set_pane_anchor(p, 0)); // not ready
    // The id -3 stands for panes 0 to 3 together and works before the view is ready, whereas the
    // single pane 0 was just refused.
    EXPECT_TRUE(v->set_pane_anchor(p, -3));
    vector_3<double> unit;
    // bl2g gives the direction as a unit vector, and the anchor is that vector times 7000000. The
    // third value of p therefore acts as the distance from the centre.
    bl2g(p, unit);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(v->panes[i].anchor.x, unit.x * 7000000.0);
        EXPECT_DOUBLE_EQ(v->panes[i].anchor.y, unit.y * 7000000.0);
        EXPECT_DOUBLE_EQ(v->panes[i].anchor.z, unit.z * 7000000.0);
    }
    EXPECT_EQ(v->panes[4].anchor.x, 1);
    EXPECT_EQ(v->panes[4].anchor.z, 3);
    // Another negative id is refused, ready or not; -3 is the one accepted here.
    EXPECT_FALSE(v->set_pane_anchor(p, -1));
    EXPECT_TRUE(v->clear_pane_anchor(-3));
    EXPECT_EQ(v->panes[2].anchor.y, 0);
    EXPECT_EQ(v->panes[4].anchor.y, 2);
}

// The guard saves the flags, applies its change and puts the saved value back when it leaves
// scope. The third argument selects the bits to change and the second gives their values.
TEST(ViewInterface, SaveViewShowFlagsForcesAndRestores)
{
    handler_manager handlers;
    intrusive_ptr<view3d> v = create_glview(handlers);
    const uint32_t start = v->get_view_options()->flags;
    EXPECT_EQ(start, 0x04008000u);
    {
        // An empty selection changes nothing, even with every value bit set.
        CSaveViewShowFlags keep(v, 0xFFFFFFFFu, 0);
        EXPECT_EQ(v->get_view_options()->flags, start);
    }
    EXPECT_EQ(v->get_view_options()->flags, start);
    {
        // 0x04008000 becomes 0x04008040 here, and the second guard clears its bit to give
        // 0x00008040. The guards go in reverse order, first back to 0x04008040 and then to the
        // start; in the other order the 0x40 would remain.
        CSaveViewShowFlags grid(v, 0x40, 0x40);
        EXPECT_EQ(v->get_view_options()->flags, start | 0x40);
        CSaveViewShowFlags no_mark(v, 0, 0x04000000);
        EXPECT_EQ(v->get_view_options()->flags, (start | 0x40) & ~0x04000000u);
    }
    EXPECT_EQ(v->get_view_options()->flags, start);
    intrusive_ptr<view3d> none;
    CSaveViewShowFlags nothing(none, 1, 1); // a null view is left alone
}

TEST(ViewInterface, WaterTextureSizesFollowTheWorkArea)
{
    // The host with its metrics has to exist before the view, whose constructor works out the
    // texture size from them.
    platform::headless_host host;
    host.set_work_area(platform::RECT{0, 0, 1920, 1040});
    host.set_metric(platform::system_metric::frame_width, 4);
    host.set_metric(platform::system_metric::frame_height, 4);
    host.set_metric(platform::system_metric::caption_height, 23);
    host.set_metric(platform::system_metric::menu_height, 20);
    handler_manager handlers;
    intrusive_ptr<glview_impl> v(new glview_impl(handlers));
    // The width lies between 1024 and 2047 and gives 2048. The full height of 1040 would give 2048
    // as well, so 1024 shows that window decorations are taken off first: 1040 - 23 for the
    // caption alone is already 1017.
    EXPECT_EQ(v->water->data->texture_width, 2048);
    EXPECT_EQ(v->water->data->texture_height, 1024);

    struct row
    {
        int32_t in, out;
    };
    // The result is strictly greater than the input, so an exact power moves up to the next one:
    // 1023 gives 1024, but 1024 gives 2048. Zero and negative inputs give 1.
    for (const row r : {row{0, 1}, row{-5, 1}, row{1, 2}, row{2, 4}, row{1016, 1024}, row{1023, 1024}, row{1024, 2048}})
        EXPECT_EQ(power_of_two_above(r.in), r.out) << r.in;
}

// The water effect runs only with working framebuffer objects (option bit 0x8, which lets the
// probe run) and its own option; otherwise it is never initialised.
TEST_F(ViewTest, WaterNeedsFramebuffersAndItsOption)
{
    // The three cases are both bits, the framebuffer bit alone and the water option alone; just
    // the first enables the effect.
    const struct
    {
        uint32_t flags, flags2;
        bool enabled;
    } cases[] = {{0x8, 0x8, true}, {0x8, 0, false}, {0, 0x8, false}};
    for (const auto &c : cases)
    {
        make_view();
        // Replaces bit 0x8 and keeps the other flags. This has to come before init(), which
        // decides about the probe and the effects.
        view->options().flags = (view->options().flags & ~0x8u) | c.flags;
        view->options().flags2 = c.flags2;
        ASSERT_TRUE(init());
        EXPECT_EQ(view->is_effect_enabled(0, 0), c.enabled) << c.flags << " " << c.flags2;
        EXPECT_EQ(view->water->data->water_program != nullptr, c.enabled);
        if (c.enabled)
        {
            EXPECT_DOUBLE_EQ(view->get_effect_parameter()->get("height_scale"), 38);
        }
        // The next case binds a new view to the same window, so this one has to let go of it
        // first.
        view->shutdown();
        view = nullptr;
    }
}

TEST_F(ViewTest, InitialiseReportsProgressAndBringsUpPanesAndEffects)
{
    // Without this, reports from earlier tests would add to the count of driver reports below.
    empty_support_log();
    // An attribution of the second overlay dataset (1-based index 3).
    const intrusive_ptr<vector_dataset_interface> vector = datasets->vector_dataset();
    // The category and its text are added before init(), which collects the attributions from the
    // datasets.
    const category_id roads = vector->add_category(L"roads");
    ASSERT_GE(roads, 0);
    ASSERT_LT(roads, 32);
    ASSERT_TRUE(vector->set_acknowledgement(roads, L"Road data"));
    progress_recorder progress;
    // Starts with the wrong value, so that the false afterwards shows that initialise wrote it.
    bool failed = true;
    ASSERT_TRUE(init(&progress, &failed));
    EXPECT_EQ(view->attributions[1][roads].text, L"Road data");
    EXPECT_GT(view->attributions[1][roads].extent.width, 0);
    EXPECT_TRUE(view->attributions[1][roads + 1].text.IsEmpty());
    EXPECT_TRUE(view->attributions[0][0].text.IsEmpty());
    EXPECT_FALSE(failed);
    EXPECT_TRUE(view->is_ready());

    // Progress: the title first, the five details, then an empty title and detail; always 0.
    ASSERT_EQ(progress.calls.size(), 7u);
    EXPECT_TRUE(progress.calls[0].has_title);
    EXPECT_EQ(progress.calls[0].title, L"initializing graphics...");
    EXPECT_EQ(progress.calls[0].detail, L"");
    const wchar_t *details[] = {L"opengl", L"opengl extension", L"loading layers", L"panes", L"effects"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(progress.calls[i + 1].has_title);
        EXPECT_EQ(progress.calls[i + 1].detail, details[i]);
    }
    EXPECT_TRUE(progress.calls[6].has_title && progress.calls[6].has_detail);
    EXPECT_EQ(progress.calls[6].title, L"");
    EXPECT_EQ(progress.calls[6].detail, L"");
    for (const auto &c : progress.calls)
        EXPECT_EQ(c.value, 0);

    // The support log: the opening line, the pixel format and one driver report (no probe with
    // bit 3 clear, which disables framebuffer objects); its output is off afterwards.
    const std::string log = read_support_log();
    EXPECT_NE(log.find("ORVA Support investigation of OpenGL"), std::string::npos);
    EXPECT_NE(log.find("Selected PixelFormat: ("), std::string::npos);
    EXPECT_EQ(count_of(log, "GL_VENDOR = "), 1u);
    EXPECT_NE(log.find("GL_EXT_framebuffer_object disabled"), std::string::npos);
    EXPECT_FALSE(detail::capabilities().has_framebuffer_object);
    EXPECT_TRUE(detail::support_log().get_disable_output());
    EXPECT_EQ(view->get_view_options()->flags & 0x8, 0u);

    // The panes: pane 0 visible and active over the client area, the others hidden.
    EXPECT_EQ(view->panes[0].flags, 7u);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(view->panes[i].flags, 0u) << i;
    platform::RECT r{};
    ASSERT_TRUE(view->get_pane_rect(&r, 0));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_EQ(view->get_active_pane(), 0);
    EXPECT_EQ(view->tiles.level_count(), 15u);
    EXPECT_TRUE(view->get_effect_parameter());
    EXPECT_FALSE(view->is_effect_enabled(0, 0));
    EXPECT_TRUE(view->is_effect_enabled(0, 1)); // 8 stencil bits
    EXPECT_FALSE(view->is_effect_enabled(1, 1));
    // The cloud tree over the whole globe.
    EXPECT_EQ(view->clouds->root.level, 3);
    EXPECT_EQ(view->clouds->root.root, 1);
    EXPECT_EQ(view->clouds->root.children.size(), 32u);

    // The picture panels of the table are attached: they hold the view and their pictures.
    EXPECT_EQ(view->panels.size(), 19u);
    // The cast checks the type behind each panel number; a wrong type gives null, just as a
    // missing panel would, and the assertion stops before any is used.
    auto *compass = dynamic_cast<compass_panel *>(view->panels.find(2));
    auto *navigation = dynamic_cast<operation_panel *>(view->panels.find(4));
    auto *clock = dynamic_cast<clock_panel *>(view->panels.find(8));
    auto *wheel = dynamic_cast<wheel_slider_panel *>(view->panels.find(17));
    ASSERT_TRUE(compass != nullptr && navigation != nullptr && clock != nullptr && wheel != nullptr);
    EXPECT_EQ(compass->view, view.get());
    EXPECT_EQ(navigation->view, view.get());
    // These two panels also point back at the set that holds them, which is a member of the view.
    EXPECT_EQ(navigation->set, &view->panels);
    EXPECT_EQ(wheel->set, &view->panels);
    EXPECT_EQ(clock->textures[0].resource_id, 112);
    // The clock does not load a font of its own: it refers to the window's copy of row 1, so
    // rebuilding that font has to reach the panel too.
    EXPECT_EQ(clock->font, view->resources.fonts[1].horizontal.sets[0]);

    // The one-second clock timer.
    const size_t before = view->count(platform::WM_TIMER, platform::WPARAM(intptr_t(-255)));
    // 999 ms must not fire and one more must, exactly once. run() delivers what the clock has made
    // due.
    host->advance(999);
    host->run();
    EXPECT_EQ(view->count(platform::WM_TIMER, platform::WPARAM(intptr_t(-255))), before);
    host->advance(1);
    host->run();
    EXPECT_EQ(view->count(platform::WM_TIMER, platform::WPARAM(intptr_t(-255))), before + 1);
}

TEST_F(ViewTest, FramebufferProbeRunsWhenTheOptionAllowsIt)
{
    empty_support_log();
    // The log object is shared and a completed initialise leaves its output off, so it is switched
    // on here in case an earlier test ran one.
    detail::support_log().set_disable_output(false);
    make_view();
    // The options are copied, changed and set as a whole, which keeps the other defaults.
    view_options o = *view->get_view_options();
    o.flags |= 0x8;
    view->set_view_options(o);
    ASSERT_TRUE(init());
    const std::string log = read_support_log();
    // The probe's report, then the view's own.
    EXPECT_EQ(count_of(log, "GL_VENDOR = "), 2u);
    EXPECT_EQ(log.find("GL_EXT_framebuffer_object disabled"), std::string::npos);
    EXPECT_TRUE(detail::capabilities().has_framebuffer_object);
    // The bit survives because the probe succeeded; with framebuffer objects it is not cleared.
    EXPECT_NE(view->get_view_options()->flags & 0x8, 0u);
}

TEST_F(ViewTest, FailuresLeaveTheWindowAlone)
{
    make_view();
    bool failed = true;
    // A false return and the failed flag say different things: refused arguments return false and
    // clear the flag, while a failed preload sets it.
    EXPECT_FALSE(view->initialize(window, nullptr, nullptr, view3d_colors(), nullptr, &failed));
    EXPECT_FALSE(failed);
    // A handle that belongs to no window.
    EXPECT_FALSE(view->initialize(reinterpret_cast<platform::HWND>(0x77), datasets, nullptr, view3d_colors(),
                                  nullptr, &failed));
    // The probe goes to the real window, where it would be recorded if either attempt had
    // installed the view's procedure.
    host->send(window, kProbeMessage, 0, 0);
    EXPECT_TRUE(view->messages.empty()); // the view's procedure was never installed
    EXPECT_EQ(view->window, nullptr);

    // The same view object is used, so the refused attempts must have left it fit for a normal
    // start.
    ASSERT_TRUE(init());
    EXPECT_FALSE(init()); // a second initialise on the bound window
    host->send(window, kProbeMessage, 1, 0);
    // A second installation would chain the procedure to itself and record the message twice.
    EXPECT_EQ(view->count(kProbeMessage, 1), 1u); // installed once only
}

TEST_F(ViewTest, RefusedSurfaceLogsGetDC)
{
    empty_support_log();
    // The host refuses the surface, so initialisation stops at its GL step, before anything is
    // loaded; the flag stays false for that reason.
    host->refuse_gl_surfaces(true);
    bool failed = true;
    EXPECT_FALSE(init(nullptr, &failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(view->is_ready());
    EXPECT_NE(read_support_log().find(" Error: GetDC: 12299"), std::string::npos) << read_support_log();
}

TEST_F(ViewTest, MissingRootMetadataFailsThePreload)
{
    empty_support_log();
    // Replaces the fixture's datasets before init() hands them over; the argument leaves out the
    // root metadata that the preload needs.
    datasets = new view_datasets(false);
    bool failed = false;
    EXPECT_FALSE(init(nullptr, &failed));
    // The one failure among these tests that sets the flag: the graphics came up, but the data did
    // not load.
    EXPECT_TRUE(failed);
    EXPECT_NE(read_support_log().find(" Error: Preload surfaces failed"), std::string::npos);
}

TEST_F(ViewTest, ShutdownTwice)
{
    // The counts are taken beforehand and compared with later, so objects held elsewhere in the
    // process do not matter.
    const int surfaces = platform::gl::live_surfaces();
    const int contexts = platform::gl::live_contexts();
    ASSERT_TRUE(init());
    EXPECT_GT(platform::gl::live_contexts(), contexts);
    EXPECT_TRUE(view->shutdown());
    EXPECT_FALSE(view->is_ready());
    EXPECT_EQ(platform::gl::live_surfaces(), surfaces);
    EXPECT_EQ(platform::gl::live_contexts(), contexts);
    EXPECT_EQ(view->gl.hglrc, nullptr);
    // The second call finds nothing to release and still reports success, which TearDown relies on
    // when it calls shutdown() once more.
    EXPECT_TRUE(view->shutdown());
    // No timer is left, and the window's own procedure is back.
    host->advance(5000);
    host->run();
    const size_t seen = view->messages.size();
    host->send(window, kProbeMessage, 0, 0);
    // The total is compared and not the probe's count: no message of any kind may reach the view
    // now.
    EXPECT_EQ(view->messages.size(), seen);
}

TEST_F(ViewTest, DestroyedWindowReleasesTheView)
{
    const int contexts = platform::gl::live_contexts();
    const int surfaces = platform::gl::live_surfaces();
    ASSERT_TRUE(init());
    EXPECT_EQ(view->get_ref_count(), 2); // the test and the window binding
    // The window goes first here, without shutdown(), so the view has to unbind itself while
    // handling the destruction.
    ASSERT_TRUE(host->destroy_window(window));
    EXPECT_FALSE(view->is_ready());
    EXPECT_EQ(view->window, nullptr);
    // The binding has given its reference back and the test holds the last one.
    EXPECT_EQ(view->get_ref_count(), 1);
    EXPECT_EQ(datasets->terminations, 1); // the shapes' release stops the loaders
    // Clears the trace so that it holds what the release of the view records and nothing from the
    // initialisation.
    detail::standin_clear();
    // Drops the last reference, which destroys the view here, inside the test; TearDown then finds
    // none.
    view = nullptr;
    const std::vector<std::string> calls = detail::standin_calls();
    // Checked before the last two entries are indexed. The derived part is destroyed before its
    // base, so the order of the two is fixed.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "view.destroyed");
    EXPECT_EQ(calls.back(), "view.base_destroyed");
    // The context outlived the window's destruction and went with the view.
    EXPECT_EQ(platform::gl::live_contexts(), contexts);
    EXPECT_EQ(platform::gl::live_surfaces(), surfaces);
}

TEST_F(ViewTest, ExceptionInTheWindowProcedureGivesZero)
{
    ASSERT_TRUE(init());
    view->throw_on = kProbeMessage;
    // The exception is caught where the window system calls into the view and turned into the
    // result 0; it must not pass through the host's dispatch.
    EXPECT_EQ(host->send(window, kProbeMessage, 0, 0), 0);
    // The pointer to the message being handled is reset on the way out by exception too; otherwise
    // it would refer to a message that no longer exists.
    EXPECT_EQ(view->current_message, nullptr);
    view->throw_on = 0;
    // A different number from the one that threw, to show that the view goes on receiving messages
    // after the exception.
    host->send(window, kProbeMessage + 1, 0, 0);
    EXPECT_EQ(view->count(kProbeMessage + 1, 0), 1u);
    EXPECT_TRUE(view->is_ready());
}

} // namespace view_tests
