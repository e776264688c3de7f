// The view options and their side effects, the view time with its override, the guide, status,
// location and clock panels' texts, the landmark file, the land-use palette, the elevation legend
// under its lock, the sun position and the packed images.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "standin_trace.h"
#include "view_test_world.h"

#include <orva/geodata/legend_value.h>
#include <orva/scene/status_text.h>
#include <orva/xbuffer.h>

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

namespace view_options_tests
{
using namespace ORVA;

namespace
{
// Fixture with a 320 by 240 window but no view: some tests need a view that was constructed and
// never initialised, so each test calls make() or start() itself.
class OptionsTest : public scene_test::view_fixture
{
protected:
    void SetUp() override { open(320, 240); }
    // The view is shut down and its reference dropped before close() takes the window away. The
    // null check covers a test that ended without a view.
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // A ready view with an empty stand-in trace.
    void start()
    {
        make();
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        // Uses up the paint that initialising asks for, so the first redrawn() of a test answers
        // for the test's own calls.
        host->run();
        // Cleared after the run, or the calls of the first frames would stay in the trace.
        detail::standin_clear();
    }
    void make() { view = intrusive_ptr<glview_impl>(new glview_impl(handlers)); }
    // Answers for the whole time since the last run. It also runs the host, so a second call with
    // nothing in between gives false. The pending paint must be read first, because the run
    // handles it.
    bool redrawn()
    {
        const bool pending = host->paint_pending(window);
        host->run();
        return pending;
    }
    static bool traced(const std::string &call)
    {
        const std::vector<std::string> calls = detail::standin_calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // A marker tile in every pane's level maps, so that a clear of the tile caches shows (the
    // root tiles come back when the levels are prepared again); the frames' purges keep it.
    void mark_tiles()
    {
        // The latest time a systime can hold makes the marker look newer than any limit a purge
        // passes.
        marker->last_use = systime(std::numeric_limits<int64_t>::max());
        for (view_pane &p : view->panes)
        {
            // Level 0 must exist to take the marker, and a view that is not initialised may have
            // no levels. A larger count is kept as it is.
            p.level_maps.resize(std::max<size_t>(p.level_maps.size(), 1));
            // The key includes the pane's selection, and marked_panes() looks it up with the
            // selection of that moment, so a changed selection would also read as a lost marker.
            p.level_maps[0][detail::tile_key{p.selection, 9999, 9999}] = marker;
        }
    }
    // Counts the panes that still hold the marker: 5 means that no pane was cleared, 0 that all
    // were. The empty() test comes first because a clear may drop the levels themselves.
    int marked_panes() const
    {
        int n = 0;
        for (const view_pane &p : view->panes)
            n += !p.level_maps.empty() && p.level_maps[0].count(detail::tile_key{p.selection, 9999, 9999}) != 0;
        return n;
    }
    // Gives -1 when the panel does not exist, which no panel state used here can be mistaken for.
    // State 0 is shown and at rest, 2 sliding in, 3 sliding out.
    int state_of(int id) const
    {
        const glpanel *p = view->panels.find(id);
        return p != nullptr ? p->state : -1;
    }
    // A panel counts as shown from the moment it starts to slide in and as hidden from the moment
    // it starts to slide out, so tests need not wait for the slide to finish.
    bool shown(int id) const
    {
        const glpanel *p = view->panels.find(id);
        return p != nullptr && (p->state == 0 || p->state == 2);
    }

    intrusive_ptr<glview_impl> view;
    // One tile shared by all panes. This reference keeps it alive when the caches let go of it, so
    // mark_tiles() can put it back.
    intrusive_ptr<terrain_tile> marker{new terrain_tile};
};
} // namespace

TEST_F(OptionsTest, NewViewRecord)
{
    // No initialise here: the record has to be complete from construction alone.
    make();
    const view_options &o = *view->get_view_options();
    // Bits 15 and 26. Bit 15 is the one that MirrorBitsAndCameraFlagWord ties to the drag mode in
    // the camera flag word, so dragging starts with that mode on.
    EXPECT_EQ(o.flags, 0x04008000u);
    EXPECT_EQ(o.flags2, 0u);
    EXPECT_EQ(o.light_mode, 0);
    EXPECT_EQ(o.compass_style, 0);
    EXPECT_EQ(o.building_level_a, 12);
    EXPECT_EQ(o.building_level_b, 13);
    EXPECT_EQ(o.min_building_height, 15);
    EXPECT_EQ(o.cloud_layer_1, 1);
    EXPECT_EQ(o.cloud_layer_2, 1);
    EXPECT_EQ(o.cloud_parameter, 500);
    EXPECT_EQ(o.wall_color[0], 23);
    EXPECT_EQ(o.wall_color[1], 10);
    EXPECT_EQ(o.wall_color[2], 0);
    EXPECT_EQ(o.cutaway_distance, 10000.0);
    EXPECT_EQ(o.second_distance, 500.0);
    EXPECT_EQ(o.wall_alpha_factor, 0.8f);
    EXPECT_EQ(o.wall_alpha_enabled, 1);
    const uint8_t mark[4] = {255, 0, 0, 64};
    EXPECT_EQ(std::memcmp(o.center_mark_color, mark, 4), 0);
    // The angles are in radians: -45 and 30 degrees.
    EXPECT_DOUBLE_EQ(o.light_angle_1, -std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(o.light_angle_2, std::numbers::pi / 6);
    EXPECT_EQ(o.link_mode, 30);
    EXPECT_EQ(o.drag_switches, 0);
}

TEST_F(OptionsTest, WireframeStatesAndBowlMaterial)
{
    start();
    view_options o = *view->get_view_options();
    // Bit 11 turns wireframe on. The wall colour changes in the same call, so one set has to carry
    // both effects.
    o.flags |= 0x800;
    o.wall_color[0] = 255;
    o.wall_color[1] = 51;
    o.wall_color[2] = 0;
    ASSERT_TRUE(view->set_view_options(o));
    for (int n = 1; n <= 4; ++n)
    {
        const detail::render_state *s = view->resources.standard_state(n);
        // Both bits, 0x40 and 0x80, must be set; comparing the masked value with 0xC0 fails if
        // just one of them is.
        EXPECT_EQ(s->mask & 0xC0u, 0xC0u) << n;
        // The polygon modes read 1 while bit 11 is set; the second half of the test expects 2 on
        // both faces once it is cleared.
        EXPECT_EQ(s->polygon_mode_front, 1) << n;
        EXPECT_EQ(s->polygon_mode_back, 1) << n;
    }
    const detail::material_state &bowl = view->resources.bowl_material;
    EXPECT_NE(bowl.mask & detail::kMaterialColor, 0u);
    // The wall colour's bytes arrive as fractions of 255: 255 gives 1, 51 gives 51/255 = 0.2 and 0
    // stays 0. The record's three bytes hold no alpha, and the material gets 1.
    EXPECT_FLOAT_EQ(bowl.color[0], 1.0f);
    EXPECT_FLOAT_EQ(bowl.color[1], 0.2f);
    EXPECT_FLOAT_EQ(bowl.color[2], 0.0f);
    EXPECT_FLOAT_EQ(bowl.color[3], 1.0f);

    o.flags &= ~0x800u;
    ASSERT_TRUE(view->set_view_options(o));
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_EQ(view->resources.standard_state(n)->polygon_mode_front, 2) << n;
        EXPECT_EQ(view->resources.standard_state(n)->polygon_mode_back, 2) << n;
    }
}

TEST_F(OptionsTest, WhatARebuildNeeds)
{
    start();
    mark_tiles();
    // The same record is carried through the test, so each call differs from the one before in a
    // single field and a lost marker can be put down to that field.
    view_options o = *view->get_view_options();

    // Bit 12 only switches the frame-rate panel.
    o.flags |= 0x1000;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(state_of(7), 2); // sliding in
    EXPECT_TRUE(shown(7));
    // Switching a panel asks for a paint but leaves the tile caches alone: all five markers are
    // still there.
    EXPECT_EQ(marked_panes(), 5);
    EXPECT_TRUE(redrawn());
    o.flags &= ~0x1000u;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(state_of(7), 3); // sliding out
    EXPECT_FALSE(shown(7));
    EXPECT_EQ(marked_panes(), 5);

    // A building level, the light mode and bit 23 each rebuild every pane.
    o.building_level_a = 14;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(marked_panes(), 0);
    // The change above removed the markers. Without new ones the next check for 0 would pass
    // whatever the call did.
    mark_tiles();
    o.light_mode = 3;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(marked_panes(), 0);
    mark_tiles();
    o.flags |= 0x800000;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(marked_panes(), 0);
}

TEST_F(OptionsTest, NotReadyStoresAndSwitchesPanelsOnly)
{
    make();
    // The view has not prepared its levels, so the markers go into levels that mark_tiles() adds
    // itself.
    mark_tiles();
    view_options o = *view->get_view_options();
    o.building_level_a = 3;
    o.flags |= 0x4000;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(view->get_view_options()->building_level_a, 3);
    EXPECT_EQ(view->get_view_options()->flags & 0x4000, 0x4000u);
    EXPECT_EQ(state_of(3), -1); // the panels are made by initialise
    // The building level went from 12 to 3, a change that empties every pane of a ready view. Here
    // the value is stored and the caches are left as they are.
    EXPECT_EQ(marked_panes(), 5);
}

TEST_F(OptionsTest, PanelSwitches)
{
    start();
    struct row
    {
        int panel;
        uint32_t flags;
        uint32_t flags2;
    };
    // Each row gives a panel and the bits that show it. A nonzero second word means that both
    // words are needed: 0x100000 alone shows panel 4, while panel 17 also wants 0x40 in flags2.
    const row rows[] = {{3, 0x4000, 0},   {4, 0x100000, 0}, {17, 0x100000, 0x40}, {2, 0x100, 0},
                        {6, 0x200000, 0}, {7, 0x1000, 0},   {8, 0x400000, 0x1},   {18, 0x2000000, 0}};
    for (const row &r : rows)
    {
        view_options o = *view->get_view_options();
        // Every row starts from the flags of a new view, so no bit of the row before can keep a
        // panel up.
        o.flags = 0x04008000u | r.flags;
        o.flags2 = r.flags2;
        ASSERT_TRUE(view->set_view_options(o));
        EXPECT_TRUE(shown(r.panel)) << r.panel;
        if (r.flags2 != 0)
        {
            // Either word alone leaves it hidden.
            o.flags2 = 0;
            ASSERT_TRUE(view->set_view_options(o));
            EXPECT_FALSE(shown(r.panel)) << r.panel;
            o.flags = 0x04008000u;
            o.flags2 = r.flags2;
            ASSERT_TRUE(view->set_view_options(o));
            EXPECT_FALSE(shown(r.panel)) << r.panel;
        }
        o.flags = 0x04008000u;
        o.flags2 = 0;
        ASSERT_TRUE(view->set_view_options(o));
        // Sliding out already counts as hidden, so the loop can go on without running any frames.
        EXPECT_FALSE(shown(r.panel)) << r.panel;
    }
}

TEST_F(OptionsTest, MirrorBitsAndCameraFlagWord)
{
    start();
    view_options o = *view->get_view_options();
    o.flags |= 0x80;
    ASSERT_TRUE(view->set_view_options(o)); // the mirrors now match
    uint32_t before[5];
    // The counts are taken after the call that brought the mirrors into step, so the checks below
    // see just the changes that follow.
    for (int i = 0; i < 5; ++i)
        before[i] = view->panes[i].binding_revision;

    ASSERT_TRUE(view->set_view_options(o)); // nothing changed
    o.flags ^= 0x80 | 0x400;                // both bits at once: one bump
    ASSERT_TRUE(view->set_view_options(o));
    o.flags ^= 0x400;
    ASSERT_TRUE(view->set_view_options(o));
    for (int i = 0; i < 5; ++i)
    {
        // The unchanged set adds nothing. The next one clears 0x80 and sets 0x400 together for one
        // bump, and clearing 0x400 gives the second, so the count rises by 2 and both mirror bytes
        // end at 0.
        EXPECT_EQ(view->panes[i].binding_revision, before[i] + 2) << i;
        EXPECT_EQ(view->panes[i].mirror_bytes[0], 0);
        EXPECT_EQ(view->panes[i].mirror_bytes[1], 0);
    }

    // The word lies outside the view and outlives this test, so its value is saved here and put
    // back at the end.
    unsigned &word = camera_flag_word();
    const unsigned saved = word;
    // 0x1234 stands for other bits in the word, which both switches must leave alone. The
    // drag-mode bit starts set so that its removal can be seen.
    word = 0x1234 | camera_grab_drag_mode;
    o.flags &= ~0x8000u;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(word, 0x1234u);
    o.flags |= 0x8000u;
    ASSERT_TRUE(view->set_view_options(o));
    EXPECT_EQ(word, 0x1234u | camera_grab_drag_mode);
    word = saved;
}

TEST_F(OptionsTest, ViewTimeOverride)
{
    start();
    // These serve as owners by address alone; their values are not used.
    int a = 0, b = 0;
    const systime t(int64_t(1234567890000));
    view_time vt;
    ASSERT_TRUE(view->begin_time_override(t, &a));
    EXPECT_TRUE(redrawn());
    // While one owner holds the time, another can neither take it over nor end it. The reads below
    // show that the refused calls left the time and the owner unchanged.
    EXPECT_FALSE(view->begin_time_override(systime(int64_t(5)), &b));
    EXPECT_FALSE(view->end_time_override(&b));
    ASSERT_TRUE(view->get_view_time(&vt));
    EXPECT_EQ(int64_t(vt.time), int64_t(t));
    EXPECT_EQ(vt.owner, &a);
    EXPECT_EQ(vt.follows_clock, 0u);

    // The same time again: held, nothing to redraw.
    ASSERT_TRUE(view->begin_time_override(t, &a));
    EXPECT_FALSE(redrawn());

    // Read before the override ends. The view takes its new time from the clock during that call,
    // so the time can be equal to this or later, but not earlier.
    const int64_t now = int64_t(systime::current_time());
    ASSERT_TRUE(view->end_time_override(&a));
    EXPECT_TRUE(redrawn());
    ASSERT_TRUE(view->get_view_time(&vt));
    EXPECT_EQ(vt.owner, nullptr);
    EXPECT_EQ(vt.follows_clock, 1u);
    EXPECT_GE(int64_t(vt.time), now);

    // Ending without an override still takes the time from the clock.
    view->view_time_value = systime(int64_t(1));
    ASSERT_TRUE(view->end_time_override(&b));
    // Taking the time from the clock here asks for no paint, unlike the end of a real override
    // above.
    EXPECT_FALSE(redrawn());
    ASSERT_TRUE(view->get_view_time(&vt));
    EXPECT_GE(int64_t(vt.time), now);
    EXPECT_EQ(vt.follows_clock, 1u);
}

TEST_F(OptionsTest, GuideTexts)
{
    make();
    // A view that is not initialised has no panels to put a guide text in, so it refuses.
    EXPECT_FALSE(view->set_guide_text(0, L"not ready"));
    // Drops the view that was never initialised; start() makes a new one.
    view = nullptr;
    start();
    EXPECT_FALSE(view->set_guide_text_n(2, L"line two", 8));
    EXPECT_FALSE(view->hide_guide_text(2));
    EXPECT_FALSE(view->set_guide_text(-1, L"no line"));

    ASSERT_TRUE(view->set_guide_text(0, L"Drag to pan"));
    EXPECT_EQ(state_of(0), 2); // sliding in
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(redrawn());
    auto *guide = dynamic_cast<guide_panel *>(view->panels.find(0));
    // The cast gives null both for a missing panel and for one of another type, so this one check
    // covers both.
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(std::wstring(guide->source_text.GetString()), L"Drag to pan");

    // The length cuts the text: 2 characters of "Drag" leave "Dr".
    ASSERT_TRUE(view->set_guide_text_n(0, L"Drag", 2));
    EXPECT_EQ(std::wstring(guide->source_text.GetString()), L"Dr");
    // An empty text hides the line just as hide_guide_text() does, and a null text is accepted and
    // leaves its line hidden too.
    ASSERT_TRUE(view->set_guide_text(0, L""));
    EXPECT_EQ(state_of(0), 3); // sliding out
    EXPECT_FALSE(shown(0));
    ASSERT_TRUE(view->set_guide_text(1, nullptr));
    EXPECT_FALSE(shown(1));
    ASSERT_TRUE(view->set_guide_text(1, L"x"));
    ASSERT_TRUE(view->hide_guide_text(1));
    EXPECT_FALSE(shown(1));
}

TEST_F(OptionsTest, StatusTexts)
{
    start();
    status_text_info info;
    // Position 6 is out of range. The setters return nothing, so the refusal shows in the failing
    // reads and in the absence of a paint.
    view->show_status_text(L"nowhere", 6);
    view->set_status_font(2, 6);
    EXPECT_FALSE(view->get_status_text(6, &info));
    EXPECT_FALSE(view->get_status_text(-1, &info));
    EXPECT_FALSE(redrawn());

    // The font is chosen before the position has a text and must still be in force when the text
    // is shown.
    view->set_status_font(3, 4);
    view->show_status_text(L"Loading", 4);
    // Position 4 is drawn by panel 13.
    EXPECT_EQ(state_of(13), 2); // sliding in
    EXPECT_TRUE(redrawn());
    ASSERT_TRUE(view->get_status_text(4, &info));
    EXPECT_EQ(info.position, 4);
    EXPECT_EQ(info.font_index, 3);
    EXPECT_EQ(std::wstring(info.text.GetString()), L"Loading");
    // The record's shown is stricter than the shown() helper: it stays 0 during the slide and
    // becomes 1 at state 0.
    EXPECT_EQ(info.shown, 0); // sliding in
    // Until colours are set for a position, its record takes them from the view's table: the first
    // from row 1, the second from row 2 with its alpha forced to 0, the third's alpha from row 2.
    const float *one = view->colors.colors[1];
    const float *two = view->colors.colors[2];
    EXPECT_EQ(info.colors[0].g, one[1]);
    EXPECT_EQ(info.colors[0].a, one[3]);
    EXPECT_EQ(info.colors[1].r, two[0]);
    EXPECT_EQ(info.colors[1].a, 0.0f);
    EXPECT_EQ(info.colors[2].a, two[3]);
    auto *panel = dynamic_cast<status_panel *>(view->panels.find(13));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->font, view->resources.fonts[3].horizontal.sets[0]);
    panel->state = 0; // the slide finished
    ASSERT_TRUE(view->get_status_text(4, &info));
    EXPECT_EQ(info.shown, 1);

    const color_4<float> a{0.1f, 0.2f, 0.3f, 0.4f}, b{0.5f, 0.6f, 0.7f, 0.8f}, c{0.9f, 1.0f, 0.0f, 0.5f};
    view->set_status_colors(a, b, c, 4);
    ASSERT_TRUE(view->get_status_text(4, &info));
    EXPECT_EQ(info.colors[0].b, 0.3f);
    // The colours given are used with their own alpha, so the second is no longer transparent
    // until clear_status_colors() brings the table's colours back.
    EXPECT_EQ(info.colors[1].a, 0.8f);
    EXPECT_EQ(info.colors[2].r, 0.9f);
    view->clear_status_colors(4);
    ASSERT_TRUE(view->get_status_text(4, &info));
    EXPECT_EQ(info.colors[1].a, 0.0f);

    view->hide_status_text(4);
    EXPECT_EQ(state_of(13), 3); // sliding out
    ASSERT_TRUE(view->get_status_text(4, &info));
    EXPECT_EQ(info.shown, 0);

    // A font index outside the ten rows changes nothing.
    view->set_status_font(10, 4);
    view->set_status_font(-1, 4);
    EXPECT_EQ(panel->font_style, 3);
    // The last redrawn() was at the first showing, so this covers the colour changes and the hide
    // as well: none of them may leave a paint pending.
    EXPECT_FALSE(redrawn());
}

TEST_F(OptionsTest, LocationValueAndClockPanels)
{
    start();
    auto *location = dynamic_cast<location_panel *>(view->panels.find(6));
    ASSERT_NE(location, nullptr);

    // Slot 93: only a shown panel whose counter moved redraws.
    view->count_location_change();
    view->refresh_location_panel();
    EXPECT_FALSE(redrawn()); // hidden
    location->state = 0;
    // The refresh while the panel was hidden did not take the change, so it is still new now that
    // the panel is shown. An animating camera differs: there the change is taken and lost.
    view->refresh_location_panel();
    EXPECT_TRUE(redrawn());
    view->refresh_location_panel();
    EXPECT_FALSE(redrawn()); // seen already
    view->count_location_change();
    // The mask keeps this bit at 4 shifted by the pane's index: 4 for pane 0, 32 for pane 3.
    view->animation_mask |= 4u << view->active_pane; // the active camera animates
    view->refresh_location_panel();
    EXPECT_FALSE(redrawn());
    view->animation_mask = 0;
    view->refresh_location_panel();
    EXPECT_FALSE(redrawn()); // the change was taken while animating

    // The second argument picks the font row's vertical set.
    view->set_location_font(5, true);
    EXPECT_EQ(location->font, view->resources.fonts[5].vertical.sets[0]);
    EXPECT_EQ(location->resources, &view->resources);
    // Row 12 does not exist, so the panel keeps the vertical set of row 5.
    view->set_location_font(12, false);
    EXPECT_EQ(location->font, view->resources.fonts[5].vertical.sets[0]);
    // Panel 16 is the one reached with false as the first argument; it gets the horizontal set of
    // font row 1.
    view->set_panel_font(false, 1, false);
    auto *second = dynamic_cast<location_panel *>(view->panels.find(16));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->font, view->resources.fonts[1].horizontal.sets[0]);
    view->show_value_panel(true);
    EXPECT_TRUE(shown(15));
    view->hide_value_panel(true);
    EXPECT_FALSE(shown(15));

    // The clock operations reach panel 8 and redraw.
    auto *clock = dynamic_cast<clock_panel *>(view->panels.find(8));
    ASSERT_NE(clock, nullptr);
    view->set_clock_flags(4);
    // 4 was passed and 7 is stored: the two lowest bits are set as well.
    EXPECT_EQ(clock->row_flags, 7u);
    view->set_clock_value(1, systime(int64_t(42)));
    EXPECT_EQ(int64_t(clock->times[1]), 42);
    // A time given from outside stops the clock from following the current time.
    EXPECT_FALSE(clock->follow_current_time);
    view->set_clock_caption(2, L"JST");
    EXPECT_EQ(std::wstring(clock->captions[2].GetString()), L"JST");
    view->set_clock_value(0, systime(int64_t(7)));
    view->clear_clock_value(0);
    EXPECT_EQ(int64_t(clock->times[0]), 0);
    // Clearing one value sets it to 0 but does not start the clock again; that is left to
    // clear_clock() below.
    EXPECT_FALSE(clock->follow_current_time);
    view->clear_clock();
    EXPECT_TRUE(clock->follow_current_time);
    EXPECT_EQ(int64_t(clock->times[1]), 0);
    EXPECT_TRUE(clock->captions[2].IsEmpty());
    EXPECT_TRUE(redrawn());
}

TEST_F(OptionsTest, LandmarksPaletteAndSun)
{
    start();
    // Slot 79 makes both lists afresh and reads the file into them: list 0 into the late list.
    const std::string text_path = scene_test::output_dir() + "/OptionsTest_landmarks.txt";
    {
        std::FILE *f = std::fopen(text_path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The second field decides the list: tower.gmo with 0 is expected in landmarks[1],
        // hall.gmo with 2 in landmarks[0].
        std::fputs("tower.gmo, 0, 1, 35,0,0,0, 139,0,0,0, 0, 0\nhall.gmo, 2, 2, 35,0,0,0, 139,0,0,0, 0, 0\n", f);
        // Closed before loading, since the text may still sit in the stream's buffer until then.
        std::fclose(f);
    }
    // Two entries that must disappear: if the file were added to the existing list, its size would
    // be 3 and not 1.
    view->landmarks[0].entries.push_back(landmark{});
    view->landmarks[0].entries.push_back(landmark{});
    landmark_file file;
    file.model_folder = pathname(L"/data/models");
    file.landmark_path = pathname(std::wstring(text_path.begin(), text_path.end()).c_str());
    file.show_hidden = 1;
    ASSERT_TRUE(view->load_landmarks(file));
    ASSERT_EQ(view->landmarks[0].size(), 1u);
    ASSERT_EQ(view->landmarks[1].size(), 1u);
    EXPECT_EQ(view->landmarks[0].entries.front().name, L"hall.gmo");
    EXPECT_EQ(view->landmarks[1].entries.front().name, L"tower.gmo");
    const landmark_file *stored = view->get_landmark_file();
    EXPECT_EQ(std::wstring(stored->model_folder.c_str()), L"/data/models");
    EXPECT_EQ(std::wstring(stored->landmark_path.c_str()), file.landmark_path.c_str());
    EXPECT_EQ(stored->show_hidden, 1);

    // The same palette changes nothing; another clears the panes and the land-use cache.
    detail::standin_clear();
    mark_tiles();
    landuse_palette palette = *view->get_landuse_palette();
    ASSERT_TRUE(view->set_landuse_palette(palette));
    EXPECT_EQ(marked_panes(), 5);
    // The cache needs a level 0 before a tile can be put into it.
    view->tiles.set_level_count(1);
    auto landuse_cached = [&] { return !view->tiles.landuse_cache[0].empty(); };
    view->tiles.landuse_cache[0][{0, 1, 0, 0}] = intrusive_ptr<landuse_tile>(new landuse_tile);
    EXPECT_TRUE(landuse_cached());
    // Shows that setting the same palette asked for no paint, and leaves nothing pending, so the
    // next redrawn() belongs to the changed palette.
    EXPECT_FALSE(redrawn());
    // XOR with 0xFF changes the byte whatever it held before.
    palette.table25[24] ^= 0xFF;
    ASSERT_TRUE(view->set_landuse_palette(palette));
    EXPECT_EQ(marked_panes(), 0);
    EXPECT_FALSE(landuse_cached());
    EXPECT_EQ(view->get_landuse_palette()->table25[24], palette.table25[24]);
    EXPECT_TRUE(redrawn());

    // A change of vector datasets redraws the view.
    view->objects_created({}, vobj_id{});
    EXPECT_TRUE(redrawn());

    view->sky->sun_position = point_3<double>{1.5e11, -2.0e10, 3.0e9};
    point_3<double> sun{0, 0, 0};
    ASSERT_TRUE(view->get_sun_position(&sun));
    EXPECT_EQ(sun.x, 1.5e11);
    EXPECT_EQ(sun.y, -2.0e10);
    EXPECT_EQ(sun.z, 3.0e9);
}

TEST_F(OptionsTest, LegendSwapsUnderTheLockWhileReadersRead)
{
    start();
    mark_tiles();
    // The two legends differ in both fields: borders with active 1, no borders with active 2. Any
    // other pair seen by the reader is a mix of both.
    CLegendValue with, without;
    with.set_borders(true);
    with.set_active(1);
    without.set_borders(false);
    without.set_active(2);

    // Set before the reader starts, because the view's first legend might match neither pair and
    // would count as torn.
    ASSERT_TRUE(view->set_elevation_legend(with));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                // The false takes the lock for reading. Both fields are read under one hold; with
                // a lock for each, a swap could come between them and look like a torn legend.
                oneapi::tbb::spin_rw_mutex::scoped_lock lock(view->resources.elevation_lock, false);
                const CLegendValue &l = view->resources.elevation_legend;
                const bool borders = l.has_borders();
                const size_t active = l.get_active();
                if (!((borders && active == 1) || (!borders && active == 2)))
                    ++torn;
                ++reads;
            }
        });
    view->tiles.set_level_count(1);
    view->tiles.elevation_cache[0][{0, 0, 1, 0, 0}] = intrusive_ptr<surface_elevation>(new surface_elevation);
    // Even passes set the legend without borders, odd ones the one with them, so every pass is a
    // real change and the last, 199, leaves borders on and active at 1.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(view->set_elevation_legend(i % 2 != 0 ? with : without));
    // The thread may start late. Waiting for 100 reads makes sure that a torn count of 0 rests on
    // reads that took place.
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    // After the join no other thread uses the legend, so the checks below read it without the
    // lock.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // The last one set.
    EXPECT_TRUE(view->resources.elevation_legend.has_borders());
    EXPECT_EQ(view->resources.elevation_legend.get_active(), 1u);
    EXPECT_TRUE(view->tiles.elevation_cache[0].empty());
    EXPECT_EQ(marked_panes(), 0);
    EXPECT_TRUE(redrawn());
}

TEST_F(OptionsTest, PackedImages)
{
    // The pictures are available from a view that was never initialised.
    make();
    // Kinds 0 to 6 are the pictures 103, 101, 102, 100, 116, 115 and 117.
    const int sizes[7] = {256, 256, 256, 256, 256, 256, 256};
    for (int kind = 0; kind < 7; ++kind)
    {
        xbuffer out;
        ASSERT_TRUE(view->get_resource_image(kind, out)) << kind;
        // A BMP file has a 14-byte header, then the size, width and height of the info header at
        // bytes 14, 18 and 22, so 26 bytes reach to the end of the height.
        ASSERT_GE(out.size(), 26u) << kind;
        const auto *b = reinterpret_cast<const unsigned char *>(out.data());
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        int32_t width = 0, height = 0;
        // Copied because byte 18 need not be aligned for a 32-bit read.
        std::memcpy(&width, b + 18, 4);
        std::memcpy(&height, b + 22, 4);
        EXPECT_EQ(width, sizes[kind]) << kind;
        // A BMP's height is negative when its rows run from the top down, so the magnitude is
        // compared.
        EXPECT_EQ(std::abs(height), sizes[kind]) << kind;
    }
    xbuffer out;
    // The buffer starts with old content to show that a refused kind empties it and does not just
    // leave it alone. 7 and -1 lie on either side of the valid kinds.
    out.append("left over", 9);
    EXPECT_FALSE(view->get_resource_image(7, out));
    EXPECT_EQ(out.size(), 0u);
    out.append("left over", 9);
    EXPECT_FALSE(view->get_resource_image(-1, out));
    EXPECT_EQ(out.size(), 0u);
}

} // namespace view_options_tests
