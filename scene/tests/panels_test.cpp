// The panel framework and the text panels: adding, show and hide with their slides on the host's
// clock, layout and stacking, input and tick lists, painting with pixel probes, the guides' line
// breaking, the location, scale, acknowledgement, frame-rate, status and wide-map panels, and the
// view's own panel table.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "packaged_fonts.h"
#include "view_test_world.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/glpanel.h>
#include <orva/scene/status_text.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace panels_tests
{
using namespace ORVA;

namespace
{
// A panel that records what the set does with it: its size, draws and state changes.
struct test_panel : glpanel
{
    // Does nothing, since these panels take no font or other resource from the view. That also
    // lets the PanelSet tests run without a view.
    void attach(glview_impl &, detail::view_resources &) override {}
    size2i get_size() override { return size; }
    void draw(detail::panel_draw_info &info) override
    {
        ++draws;
        // Copies the whole info so that a test can check the rectangles after the pass. The
        // context it points to lives on the stack of pass(), so read that one inside draw and not
        // through this copy.
        last = info;
    }
    bool wants_input() override { return input; }
    bool wants_ticks() override { return ticks; }
    // Keeps the transitions in order as pairs of old and new state. The numbers are 0 shown, 1
    // hidden, 2 sliding in and 3 sliding out, so a full show with a slide gives {1, 2} and then
    // {2, 0}.
    void on_state_change(int o, int n) override { changes.emplace_back(o, n); }

    size2i size{100, 40};
    bool input = false, ticks = false;
    int draws = 0;
    detail::panel_draw_info last;
    std::vector<std::pair<int, int>> changes;
};

using changes_t = std::vector<std::pair<int, int>>;

// Drives a bare panel set with no window. Time moves when a test calls set_time, and states
// advance when it calls layout_entry, so the slide positions can be computed exactly.
class PanelSet : public ::testing::Test
{
protected:
    // Adds a panel and returns a reference that stays valid after the local pointer is gone,
    // because the set then holds its own. The panel's input and ticks are still false when add
    // asks for them; a test that needs them true must build its panel by hand.
    test_panel &make(int id, int level, int anchor, int slide, int stack)
    {
        auto *p = new test_panel;
        intrusive_ptr<glpanel> keep(p);
        EXPECT_TRUE(set.add(id, keep, level, anchor, slide, stack));
        return *p;
    }
    // The set hands out its entries as const. The tests cast that away to write sizes and start
    // times directly.
    detail::glpanel_entry &entry(int id) { return const_cast<detail::glpanel_entry &>(*set.entry(id)); }

    platform::headless_host host; // the clock of the set
    glpanel_set set;
};

TEST_F(PanelSet, AddRejectsPairedFlagsAndDuplicatesAndSetsTheOwner)
{
    // Anchor and slide are bit masks: 1 left, 2 right, 4 top, 8 bottom. Left with right (3) or top
    // with bottom (12) contradict each other, and 15 holds both pairs. In the last row 5 is top
    // left and 9 is bottom left, which is accepted since neither holds a pair.
    struct row
    {
        int anchor, slide;
        bool added;
    } rows[] = {{3, 0, false}, {12, 0, false}, {0, 3, false}, {0, 12, false}, {15, 0, false}, {5, 9, true}};
    int id = 0;
    for (const row &r : rows)
    {
        // The local pointer keeps a refused panel alive, so its owner can still be read. The owner
        // is set even when add returns false.
        auto *p = new test_panel;
        intrusive_ptr<glpanel> keep(p);
        EXPECT_EQ(set.add(id, keep, 1, r.anchor, r.slide, 0), r.added) << r.anchor << " " << r.slide;
        EXPECT_EQ(p->owner, &set);
        EXPECT_EQ(set.find(id) != nullptr, r.added);
        ++id;
    }
    // Id 5 was taken by the last row of the table, so this add fails for its id alone; its flags
    // are valid.
    auto *again = new test_panel;
    intrusive_ptr<glpanel> keep(again);
    EXPECT_FALSE(set.add(5, keep, 0, 1, 1, 0));
    EXPECT_EQ(again->owner, &set);
    // The panels so far were added at level 1, which makes them window panels. Level 0 would count
    // them as pane panels.
    EXPECT_EQ(set.pane_panel_count, 0u);

    // Anchor 0: list 0, centred and flush with the top edge.
    make(10, 1, 0, 0, 0);
    ASSERT_EQ(set.window_lists[0].size(), 1u);
    EXPECT_EQ(set.window_lists[0][0], set.entry(10));
    detail::panel_box r{0, 0, 640, 480};
    // Centred across 640 pixels, a width of 100 starts at (640 - 100) / 2 = 270. Heights count
    // upwards, so flush with the top edge means 480 - 40 = 440, without the margin of 8 that an
    // anchored edge gets.
    entry(10).width = 100;
    entry(10).height = 40;
    ASSERT_TRUE(set.layout_entry(entry(10), r));
    EXPECT_EQ(entry(10).x1, 270);
    EXPECT_EQ(entry(10).y1, 440);

    // Pairs of anchor mask and list index. The indices run clockwise from the left edge: 0 left, 1
    // top left, 2 top, 3 top right, 4 right, 5 bottom right, 6 bottom, 7 bottom left. A mask
    // without a place of its own, such as 0 or 7, falls back to list 0.
    const int flags[][2] = {{1, 0}, {5, 1}, {4, 2}, {6, 3}, {2, 4}, {10, 5}, {8, 6}, {9, 7}, {0, 0}, {7, 0}};
    for (const auto &f : flags)
        EXPECT_EQ(detail::anchor_index(f[0]), f[1]) << f[0];
}

TEST_F(PanelSet, ShowAndHideFollowTheirTable)
{
    test_panel &p = make(1, 1, 5, 4, 0);
    host.set_time(1000);
    // Unknown ids are refused by both calls, and so is hiding a panel that is already hidden. The
    // return value thus tells whether the panel is, or is about to be, in the state asked for from
    // a different one.
    EXPECT_FALSE(set.show(9, true));
    EXPECT_FALSE(set.hide(9));
    EXPECT_FALSE(set.hide(1)) << "hidden already";

    // Without animation: two notifications, ending shown; a second show changes nothing.
    EXPECT_TRUE(set.show(1, false));
    EXPECT_EQ(p.state, 0);
    // Even without a slide the panel passes through state 2, so code that reacts to the start of
    // showing in on_state_change runs in both cases.
    EXPECT_EQ(p.changes, (changes_t{{1, 2}, {2, 0}}));
    EXPECT_FALSE(set.show(1, true));
    EXPECT_EQ(p.changes.size(), 2u);

    // Hiding starts a slide; hiding again keeps it; showing reverses it.
    p.changes.clear();
    EXPECT_TRUE(set.hide(1));
    // The slide starts at the current time. The second hide must leave this start alone, or
    // repeated calls would keep the panel from ever going away.
    EXPECT_EQ(entry(1).fade_start, 1000u);
    EXPECT_TRUE(set.hide(1));
    host.set_time(1030);
    EXPECT_TRUE(set.show(1, true));
    // A slide lasts 200 ms, and reversing it mirrors the time already spent. After 30 ms of hiding
    // the panel is 170 ms into showing, so the start becomes 1030 - 170 = 860.
    EXPECT_EQ(entry(1).fade_start, 2 * 1030u - 1000u - 200u);
    EXPECT_TRUE(set.show(1, true)) << "showing already: timing kept";
    EXPECT_EQ(entry(1).fade_start, 860u);
    // The repeated hide and the repeated show in between must not notify again, so two calls out
    // of four leave a trace.
    EXPECT_EQ(p.changes, (changes_t{{0, 3}, {3, 2}}));
    // A show without animation during a slide ends it at once.
    EXPECT_TRUE(set.show(1, false));
    EXPECT_EQ(p.state, 0);

    // The clock's wrap does not break a slide: differences are signed.
    host.set_time(0xFFFFFFF0u);
    // The panel rests at state 0 here, so this starts a new slide 16 ms before the 32-bit clock
    // wraps. With 90 ms after the wrap that makes 106 ms, less than 200, and the panel must still
    // be sliding out.
    set.hide(1);
    host.set_time(0x100000000ull + 90); // 106 ms later, past the wrap
    detail::panel_box r{0, 0, 640, 480};
    entry(1).width = 100;
    entry(1).height = 40;
    EXPECT_TRUE(set.layout_entry(entry(1), r));
    EXPECT_EQ(p.state, 3);
}

TEST_F(PanelSet, ReversalContinuesFromTheSamePlace)
{
    test_panel &p = make(1, 1, 1, 1, 2); // left, sliding from the left, no stacking
    entry(1).width = 100;
    entry(1).height = 40;
    // Returns the left edge at time t, or -1000 when layout_entry reports nothing to show.
    // layout_entry also ends a slide whose time is up, so these calls change the panel's state and
    // their order matters. A fresh rectangle for each call keeps one layout from moving the next.
    const auto x_at = [&](uint32_t t)
    {
        host.set_time(t);
        detail::panel_box r{0, 0, 640, 480};
        return set.layout_entry(entry(1), r) ? entry(1).x1 : -1000;
    };
    host.set_time(1000);
    set.show(1, true);
    EXPECT_EQ(x_at(1000), -1000) << "nothing visible yet";
    // After 50 of 200 ms a quarter of the 100 pixels is in, so 75 are still outside: the resting
    // place 8 less 75.
    EXPECT_EQ(x_at(1050), 8 - 75);
    // Hiding at 1050 sets the start to 2 * 1050 - 1000 - 200 = 900. The slide-out is then 150 ms
    // old and has 75 pixels outside, the same place as before, so the panel does not jump. At 1075
    // it is 87.5, cut to 87, and at 1100 the 200 ms are over.
    set.hide(1);
    EXPECT_EQ(x_at(1050), 8 - 75);
    EXPECT_EQ(x_at(1075), 8 - 87);
    EXPECT_EQ(p.state, 3);
    EXPECT_EQ(x_at(1100), -1000);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.changes, (changes_t{{1, 2}, {2, 3}, {3, 1}}));
}

TEST_F(PanelSet, LayoutOffsetsSlidesAndStacking)
{
    // Stack 0 takes the panel's space off the free rectangle vertically and 1 horizontally, while
    // 3 leaves the rectangle alone. At 100 ms a slide is half done, so the offset is 50 pixels
    // sideways or 20 up or down. For anchor 10 with slide 8, y1 goes from 8 to 8 - 20 = -12 and
    // the free space then begins at -12 + 40 = 28: neighbours follow a sliding panel.
    struct row
    {
        int anchor, slide, stack;
        int x1, y1;          // at rest
        int sx, sy;          // 100 ms into the slide-in
        detail::panel_box r; // the free rectangle after the slid panel
    } rows[] = {
        // Flush with the top edge, stacking vertically: the space below is used up to the top.
        {1, 1, 0, 8, 440, -42, 440, {0, 480, 640, 480}}, {10, 8, 0, 532, 8, 532, -12, {0, 28, 640, 480}},
        {5, 4, 1, 8, 432, 8, 452, {108, 0, 640, 480}},   {6, 2, 1, 532, 432, 582, 432, {0, 0, 582, 480}},
        {8, 0, 0, 270, 8, 270, 8, {0, 48, 640, 480}},    {4, 4, 3, 270, 432, 270, 452, {0, 0, 640, 480}},
    };
    int id = 0;
    for (const row &w : rows)
    {
        make(id, 1, w.anchor, w.slide, w.stack);
        detail::glpanel_entry &e = entry(id);
        e.width = 100;
        e.height = 40;
        detail::panel_box r{0, 0, 640, 480};
        // The states are written directly, without show, so that both positions of a row can be
        // tested with no notification and no slide of its own.
        e.panel->state = 0;
        ASSERT_TRUE(set.layout_entry(e, r));
        EXPECT_EQ(e.x1, w.x1) << id;
        EXPECT_EQ(e.y1, w.y1) << id;
        EXPECT_EQ(e.x2 - e.x1, 100);
        e.panel->state = 2;
        e.fade_start = 1000;
        host.set_time(1100);
        // The first layout has already taken its space from the rectangle, so it must be whole
        // again before the second one.
        r = {0, 0, 640, 480};
        ASSERT_TRUE(set.layout_entry(e, r));
        EXPECT_EQ(e.x1, w.sx) << id;
        EXPECT_EQ(e.y1, w.sy) << id;
        EXPECT_EQ(r.x1, w.r.x1) << id;
        EXPECT_EQ(r.y1, w.r.y1) << id;
        EXPECT_EQ(r.x2, w.r.x2) << id;
        EXPECT_EQ(r.y2, w.r.y2) << id;
        ++id;
    }
}

TEST_F(PanelSet, InputAndTickListsInOrderOfAddition)
{
    test_panel &a = make(5, 1, 1, 0, 0);
    // Because add reads wants_input once, a panel must know its answer before it is added; setting
    // it later leaves it out of the list.
    a.input = true; // asked once, by add: too late now
    auto *b = new test_panel;
    b->input = b->ticks = true;
    ASSERT_TRUE(set.add(3, intrusive_ptr<glpanel>(b), 0, 2, 0, 0));
    auto *c = new test_panel;
    c->ticks = true;
    ASSERT_TRUE(set.add(1, intrusive_ptr<glpanel>(c), 0, 2, 0, 0));
    // The ids are added in the order 3, 1, so lists sorted by id would fail here. Panel 5 is at
    // level 1 and does not count among the pane panels. Anchor 2 maps to list 4.
    EXPECT_EQ(set.input_panels, (std::vector<glpanel *>{b}));
    EXPECT_EQ(set.tick_panels, (std::vector<glpanel *>{b, c}));
    EXPECT_EQ(set.pane_panel_count, 2u);
    EXPECT_EQ(set.pane_lists[4], (std::vector<detail::glpanel_entry *>{&entry(3), &entry(1)}));
}

TEST(PanelValue, AngleTexts)
{
    // The sign is dropped and the last group is thousandths of a second: 0.5 radians is 28.64789
    // degrees, which leaves 38.87339 minutes and then 52.403 seconds. The fourth row is 0.6
    // thousandths and gives 001, so the text is rounded and not cut. Not-a-number reads as zero.
    const struct
    {
        double radians;
        const wchar_t *text;
    } rows[] = {{-0.5, L"28\u00B038\u203252\u2033403"},
                {0, L"0\u00B000\u203200\u2033000"},
                {std::numbers::pi, L"180\u00B000\u203200\u2033000"},
                {1.0 / 3600000 * std::numbers::pi / 180 * 0.6, L"0\u00B000\u203200\u2033001"},
                {std::nan(""), L"0\u00B000\u203200\u2033000"}};
    for (const auto &r : rows)
    {
        CStringW out;
        glpanel_value::angle2str(out, angle_2<double>{r.radians});
        EXPECT_EQ(std::wstring(out.GetString()), r.text) << r.radians;
    }
    // This text has three digits for the degrees, so it is as wide as an angle such as 180 needs.
    EXPECT_EQ(std::wstring(glpanel_value::max_angle_str()), L"000\u00B000\u203200\u2033000");
    CStringW f;
    glpanel_value::format(f, L"%d-%ls", 42, L"x");
    EXPECT_EQ(std::wstring(f.GetString()), L"42-x");
}

// --- guide line breaking with fixed widths ---

detail::guide_layout layout14(const std::wstring &text, int max_width = 400, int min_width = 300)
{
    // Lines are 20 high and each character is 14 wide, which makes the breaks countable: 28
    // characters take 392 of the default 400 pixels, and a 29th would need 406.
    return detail::layout_guide_text(text.c_str(), text.size(), max_width, min_width, 20,
                                     [](wchar_t) { return 14; });
}

TEST(GuideLayout, BreaksWithTheLineRules)
{
    const std::wstring a28(28, L'a');
    // The expected sizes include a border of 16 in both directions. The width is that of the
    // longest line, at least 300: two hanging marks give 30 * 14 = 420 although the limit is 400,
    // and "ab" alone gives 300. The space at which a line breaks is dropped, so four words of five
    // with three spaces between them count 23 characters, or 322.
    const struct
    {
        std::wstring text;
        std::wstring wrapped;
        int width, height;
    } rows[] = {
        // 30 plain characters: 28 fit in 400 pixels.
        {std::wstring(30, L'a'), a28 + L"\n" + L"aa", 392 + 16, 2 * 20 + 16},
        // A closing mark that would begin a line hangs, with one more; a third begins the line.
        {a28 + L"\u3002\u300Dx", a28 + L"\u3002\u300D\nx", 420 + 16, 56},
        {a28 + L"\u3002\u300D\u3002x", a28 + L"\u3002\u300D\n\u3002x", 420 + 16, 56},
        // An opening bracket at the end of a long line moves on with the overflowing character.
        {std::wstring(27, L'a') + L"\u300Cb", std::wstring(27, L'a') + L"\n\u300Cb", 378 + 16, 56},
        // Up to three brackets move.
        {std::wstring(24, L'a') + L"\u300C\u300C\u300C\u300Cb",
         std::wstring(24, L'a') + L"\u300C\n\u300C\u300C\u300Cb", 350 + 16, 56},
        // Words move on whole: the line breaks at its last space; a space that does not fit is
        // the break; a word longer than the line breaks between characters.
        {L"aaaaa aaaaa aaaaa aaaaa aaaaa", L"aaaaa aaaaa aaaaa aaaaa\naaaaa", 322 + 16, 56},
        {a28 + L" bb", a28 + L"\nbb", 392 + 16, 56},
        {L"aa " + std::wstring(30, L'b'), L"aa\n" + std::wstring(28, L'b') + L"\nbb", 392 + 16, 3 * 20 + 16},
        {L"exactly the same place as exactly", L"exactly the same place as\nexactly", 350 + 16, 56},
        // Japanese between spaced words still breaks where it overflows.
        {L"aa " + std::wstring(27, L'\u3042'), L"aa " + std::wstring(25, L'\u3042') + L"\n\u3042\u3042",
         392 + 16, 56},
        // Line feeds: a final one adds no line, an empty line counts.
        {L"ab\n", L"ab\n", 300 + 16, 20 + 16},
        {L"A\n\nB", L"A\n\nB", 300 + 16, 3 * 20 + 16},
    };
    for (const auto &r : rows)
    {
        const detail::guide_layout l = layout14(r.text);
        EXPECT_EQ(std::wstring(l.wrapped.GetString()), r.wrapped) << r.wrapped.size();
        EXPECT_EQ(l.width, r.width) << r.wrapped.size();
        EXPECT_EQ(l.height, r.height) << r.wrapped.size();
    }
    // On a line of four or fewer characters the bracket stays.
    const detail::guide_layout narrow = layout14(L"aaa\u300Cbb", 56, 0);
    EXPECT_EQ(std::wstring(narrow.wrapped.GetString()), L"aaa\u300C\nbb");
}

TEST(GuideLayout, TablesAreTheJapaneseRules)
{
    // Samples of both widths: ASCII marks, full-width marks and a half-width sound mark, which
    // belongs to the character before it.
    for (wchar_t c : {L'!', L')', L'\u3002', L'\u300D', L'\uFF9F', L'\u2019'})
        EXPECT_TRUE(detail::guide_line_start_forbidden(c)) << int(c);
    for (wchar_t c : {L'(', L'\u300C', L'\uFF62', L'\u201C'})
        EXPECT_TRUE(detail::guide_line_end_forbidden(c)) << int(c);
    // An opening bracket may begin a line and a closing mark may end one, so the two tables must
    // not be mixed up. The space is not in the first table, as the line breaking treats it as a
    // break of its own.
    for (wchar_t c : {L'a', L'\u300C', L' '})
        EXPECT_FALSE(detail::guide_line_start_forbidden(c)) << int(c);
    for (wchar_t c : {L'a', L'\u3002', L')'})
        EXPECT_FALSE(detail::guide_line_end_forbidden(c)) << int(c);
}

TEST(ScalePanel, UnitsStepsAndTicks)
{
    // The tick distance on screen is the step divided by the scale: 400 m at 1:25000 is 0.016 m,
    // or 16 mm, and 50 cm at 1:30 is 16.67 mm. The unit changes with the scale so that the step
    // stays a whole number. At 20 mm there is room for four labels, at the smaller distances here
    // for five.
    const struct
    {
        double s;
        const wchar_t *unit;
        int step;
        double tick_mm;
        int labels;
    } rows[] = {{25000, L"m", 400, 16, 5}, {1, L"cm", 2, 20, 4},    {0.64, L"cm", 1, 15.625, 5},
                {2e6, L"km", 30, 15, 5},   {0.05, L"mm", 1, 20, 4}, {30, L"cm", 50, 16.666666666666668, 5}};
    for (const auto &r : rows)
    {
        scale_panel p;
        ASSERT_TRUE(p.update_scale(r.s)) << r.s;
        EXPECT_EQ(std::wstring(p.unit), r.unit) << r.s;
        EXPECT_EQ(p.step, r.step) << r.s;
        EXPECT_NEAR(p.tick_mm, r.tick_mm, 1e-9) << r.s;
        EXPECT_EQ(p.label_count(), r.labels) << r.s;
    }
    scale_panel p;
    // A scale that is zero, negative or not finite gives no usable step and is refused, which the
    // panel relies on to draw nothing.
    for (double s : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_FALSE(p.update_scale(s)) << s;
}

// --- panels on a view ---

class ViewPanels : public scene_test::view_fixture
{
protected:
    // Call this first in a test: it opens the window and creates the view. The final run handles
    // what initialization has queued, so a test starts with no paint pending from it.
    void start(int width = 640, int height = 480)
    {
        open(width, height);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        host->run();
    }
    void TearDown() override
    {
        // The view is shut down and released before the window is closed, since it draws into that
        // window. A test that stopped before creating the view leaves a null pointer here.
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // Looks a panel up by id and checks that it has the expected type, so a changed panel table
    // shows up as a failed check with the id.
    template <class P> P &panel(int id)
    {
        auto *p = dynamic_cast<P *>(view->panels.find(id));
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
    // Turns a list of entries back into ids, because entries are compared by address. It searches
    // ids 0 to 18, the view's own panels; a test panel such as 40 would be left out of the result.
    std::vector<int> ids(const std::vector<detail::glpanel_entry *> &list)
    {
        std::vector<int> out;
        for (detail::glpanel_entry *e : list)
            for (int id = 0; id <= 18; ++id)
                if (view->panels.entry(id) == e)
                    out.push_back(id);
        return out;
    }
    // One panel pass over a black window, read back.
    scene_test::image pass(bool *sliding = nullptr)
    {
        const int w = view->client_rect.right, h = view->client_rect.bottom;
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with y counting up from the bottom, the same system as the panel
        // boxes. glReadPixels also starts at the bottom row, so a test can use an entry's x1 and
        // y1 directly as image coordinates.
        glOrtho(0, w, 0, h, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        detail::draw_context c(&view->resources, point_3<double>{0, 0, 0}, false);
        // The result tells whether a panel is still sliding and another frame is needed. The call
        // also lays the panels out and advances their states, so a test that checks a state after
        // a time step must run a pass first.
        const bool s = view->panels.draw(*view, c, view->colors, view->client_rect);
        if (sliding != nullptr)
            *sliding = s;
        scene_test::image img;
        img.width = w;
        img.height = h;
        img.pixels.resize(size_t(w) * h * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        return img;
    }
    // Writes the image under the name of the running test, for looking at. A second image from one
    // test needs a suffix, or it replaces the first.
    void save(const scene_test::image &img, const std::string &suffix = "")
    {
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." +
                                      info->name() + suffix + ".png");
    }
    // The sum of the three channels, from 0 to 765. The tests take values above 500 or 600 as
    // white text or lines over the darker background.
    static int brightness(scene_test::rgba c) { return c.r + c.g + c.b; }

    intrusive_ptr<glview_impl> view;
};

TEST_F(ViewPanels, TheTableFillsTheListsInOrderOfAddition)
{
    start();
    const glpanel_set &s = view->panels;
    // The lists below hold 13 window panels and 6 pane panels, together 19. Within a list the
    // order decides who is nearer to the edge, so a new panel must be added at the right place in
    // the table and not just at its end.
    EXPECT_EQ(s.size(), 19u);
    EXPECT_EQ(ids(s.pane_lists[5]), (std::vector<int>{3, 17, 4, 16}));
    EXPECT_EQ(ids(s.pane_lists[1]), (std::vector<int>{2}));
    EXPECT_EQ(ids(s.pane_lists[7]), (std::vector<int>{15}));
    EXPECT_EQ(ids(s.window_lists[7]), (std::vector<int>{0, 5, 12}));
    EXPECT_EQ(ids(s.window_lists[3]), (std::vector<int>{1, 11, 6, 8, 18}));
    EXPECT_EQ(ids(s.window_lists[1]), (std::vector<int>{9, 7}));
    EXPECT_EQ(ids(s.window_lists[2]), (std::vector<int>{10}));
    EXPECT_EQ(ids(s.window_lists[6]), (std::vector<int>{13}));
    EXPECT_EQ(ids(s.window_lists[5]), (std::vector<int>{14}));
    EXPECT_EQ(s.pane_panel_count, 6u);
    EXPECT_EQ(s.input_panels, (std::vector<glpanel *>{s.find(17), s.find(4)}));
    EXPECT_EQ(s.tick_panels, (std::vector<glpanel *>{s.find(17), s.find(4)}));
    EXPECT_EQ(s.entry(18)->stack, 1);
    EXPECT_EQ(s.entry(0)->slide_x, 1);
    EXPECT_EQ(s.entry(0)->slide_y, 1);
    // Attached: the guides have their font and widths.
    EXPECT_EQ(panel<guide_panel>(0).max_width, 400);
    EXPECT_EQ(panel<guide_panel>(1).min_width, 300);
    EXPECT_EQ(panel<guide_panel>(0).font, view->resources.fonts[2].horizontal.sets[0]);
}

TEST_F(ViewPanels, BackgroundBoxBlendsColourOneAndOutlinesInColourTwo)
{
    start();
    host->set_time(5000);
    auto *p = new test_panel;
    ASSERT_TRUE(view->panels.add(40, intrusive_ptr<glpanel>(p), 1, 9, 0, 0));
    // Set after add on purpose: the set asks for the size when it draws, which the window
    // rectangle of height 100 at the end confirms.
    p->size = {200, 100};
    view->panels.show(40, false);
    // A panel that paints its background and a centred text.
    struct painter : test_panel
    {
        void draw(detail::panel_draw_info &info) override
        {
            // The base still counts the draw and keeps the rectangles, which are read from q->last
            // below.
            test_panel::draw(info);
            info.draw_background();
            // The background must leave no material or state noted as applied, so that whatever is
            // drawn next sets up its own.
            EXPECT_EQ(info.context->applied_material, 0u);
            EXPECT_EQ(info.context->applied_state, 0u);
            const float red[4] = {1, 0, 0, 1};
            info.draw_text_centered(info.view->resources.fonts[1].horizontal.sets[0].get(), L"MMMM", 4, 0,
                                    200, 50, red);
        }
    };
    auto *q = new painter;
    q->size = {200, 100};
    ASSERT_TRUE(view->panels.add(41, intrusive_ptr<glpanel>(q), 1, 6, 0, 0));
    view->panels.show(41, false);
    const scene_test::image img = pass();
    save(img);
    // Colour 1 is (0, 0.5, 0.5, 0.7): alpha 0.7 x 0.75 over black inside. The box is lit: light 0
    // lies behind its normal, so only its ambient 0.6 and the global ambient 0.2 reach it.
    const int inside = int(std::lround(0.8 * 0.5 * 0.7 * 0.75 * 255));
    const detail::panel_box &r = q->last.panel_rect;
    EXPECT_EQ(r.x1, 640 - 8 - 200);
    EXPECT_EQ(r.y1, 480 - 8 - 100);
    const scene_test::rgba fill = img.at(r.x1 + 20, r.y1 + 80);
    EXPECT_TRUE(img.near(r.x1 + 20, r.y1 + 80, {0, uint8_t(inside), uint8_t(inside), 255}, 3))
        << int(fill.r) << " " << int(fill.g) << " " << int(fill.b);
    // The outline: colour 2 (0.94, 1, 1) with alpha 0.7 x 0.45, lit by light 0 at 0.6.
    int outline = 0;
    // A line on a pixel edge may fall on either side of it, so the brightest of three columns
    // counts. Ten rows at both ends are skipped to stay off the corners. The wide tolerance allows
    // for a line spread over two columns.
    for (int y = r.y1 + 10; y < r.y2 - 10; ++y)
        for (int x = r.x1 - 1; x <= r.x1 + 1; ++x)
            outline = std::max(outline, int(img.at(x, y).r));
    EXPECT_NEAR(outline, 0.94 * 0.7 * 0.45 * 255, 40);
    EXPECT_GT(outline, 20);
    // The text lies in the centred box of the lower half, red over the fill.
    int red_inside = 0, red_outside = 0;
    for (int y = r.y1; y < r.y2; ++y)
        for (int x = r.x1; x < r.x2; ++x)
        {
            const scene_test::rgba c = img.at(x, y);
            if (c.r > 150 && c.g < 120)
                (y < r.y1 + 50 && x > r.x1 + 50 && x < r.x2 - 50 ? red_inside : red_outside) += 1;
        }
    EXPECT_GT(red_inside, 30);
    EXPECT_EQ(red_outside, 0);
    EXPECT_EQ(p->last.panel_rect.x1, 8);
    EXPECT_EQ(p->last.panel_rect.y1, 8);
    // The same box in window coordinates, where y counts down: the panel covers 8 to 108 from the
    // bottom, which is 480 - 108 = 372 to 472 from the top.
    EXPECT_EQ(p->last.panel_window_rect.y1, 480 - 108);
    EXPECT_EQ(p->last.panel_window_rect.y2, 480 - 8);
}

TEST_F(ViewPanels, SlidesKeepFramesComingAndEmptyPanelsNeverAdvance)
{
    start();
    host->set_time(5000);
    auto *p = new test_panel;
    ASSERT_TRUE(view->panels.add(40, intrusive_ptr<glpanel>(p), 1, 1, 1, 0));
    view->panels.show(40, true);
    bool sliding = false;
    host->set_time(5100);
    pass(&sliding);
    EXPECT_TRUE(sliding);
    EXPECT_EQ(p->draws, 1);
    // An empty panel is skipped altogether, even though its 200 ms are over at 5400. It still
    // counts as sliding, so frames keep coming, and once it has a size again the next pass ends
    // the slide at the same clock time.
    p->size = {0, 40};
    host->set_time(5400);
    pass(&sliding);
    EXPECT_TRUE(sliding);
    EXPECT_EQ(p->state, 2) << "no layout, no advance";
    EXPECT_EQ(p->draws, 1);
    p->size = {100, 40};
    pass(&sliding);
    EXPECT_FALSE(sliding);
    EXPECT_EQ(p->state, 0);
}

TEST_F(ViewPanels, PanePanelsContinueWhereTheWindowPanelsStopped)
{
    start();
    host->set_time(5000);
    // The bottom-left window panels: the guide, the acknowledgements (nothing drawn) and status 3.
    ASSERT_TRUE(view->set_guide_text(0, L"Guide"));
    view->show_status_text(L"Status", 3);
    // Ends the slides at once, since sliding panels would shift the ones stacked on them. Status
    // position 3 is panel 12, as position 0 is panel 9.
    view->panels.show(0, false);
    view->panels.show(12, false);
    view->panels.show(15, false);
    struct one_row : glpanel_value
    {
        int32_t value_count() const override { return 1; }
        bool caption(unsigned, CStringW &t) const override
        {
            t = L"Lat";
            return true;
        }
        bool value(unsigned, CStringW &) const override { return false; }
        size2i caption_extent(const intrusive_ptr<glfont_impl> &f) const override
        {
            return f->get_extent(L"Lat");
        }
        size2i value_extent(const intrusive_ptr<glfont_impl> &, unsigned) const override { return {50, 10}; }
    } source;
    view->add_panel_value(true, &source);
    const scene_test::image img = pass();
    save(img);
    const detail::glpanel_entry &guide = *view->panels.entry(0), &status = *view->panels.entry(12),
                                &values = *view->panels.entry(15);
    EXPECT_EQ(guide.y1, 8);
    // Bottom left is list 7 for both kinds of panel. The pane panel 15 is laid out in the space
    // the window panels have left, so it starts 8 pixels above the last of them and does not cover
    // it.
    EXPECT_EQ(status.y1, guide.y2 + 8);
    EXPECT_EQ(values.y1, status.y2 + 8);
    EXPECT_EQ(values.x1, 8);
    // The value panel shows "-" for its refused value, at the value column + 20.
    const location_panel &lp = panel<location_panel>(15);
    EXPECT_GE(lp.width, 160);
    int lit = 0;
    for (int y = values.y1; y < values.y2; ++y)
        for (int x = values.x1 + lp.value_column + 18; x < values.x1 + lp.value_column + 32; ++x)
            lit += brightness(img.at(x, y)) > 500;
    EXPECT_GT(lit, 0);
}

TEST_F(ViewPanels, GuidesWrapWithTheFontAndFollowResizes)
{
    start();
    guide_panel &g = panel<guide_panel>(0);
    ASSERT_TRUE(view->set_guide_text(0, L"Drag the globe to pan it."));
    glfont_impl &f = *g.font;
    // Adds up the font's own character widths, so the expected size holds for whatever font is
    // loaded. The text fits on one line, which makes the height one line and the border.
    int advance = 0;
    for (wchar_t c : std::wstring(L"Drag the globe to pan it."))
        advance += f.get_char_width(c);
    ASSERT_GT(advance, 0);
    EXPECT_EQ(g.width, std::max(advance, 300) + 16);
    EXPECT_EQ(g.height, f.line_height() + 16);
    const int before = g.height;
    ASSERT_TRUE(view->set_guide_text(0, L""));
    EXPECT_EQ(g.height, before) << "an empty text hides and keeps the size";
    // The panel slides out instead of vanishing, and needs its old text and size until then.
    EXPECT_EQ(g.state, 3);

    // The rows agree with a maximum of the client width less 30, kept within 200 to 400, and a
    // minimum of three quarters of that, but at least 200. For 330 this gives 300 and 225; for 230
    // it gives 200, and the 150 is raised to 200.
    const struct
    {
        int client, min_width, max_width;
    } rows[] = {{430, 300, 400}, {330, 225, 300}, {230, 200, 200}, {1000, 300, 400}};
    for (const auto &r : rows)
    {
        detail::resize_guide_panels(view->panels, r.client);
        EXPECT_EQ(g.min_width, r.min_width) << r.client;
        EXPECT_EQ(g.max_width, r.max_width) << r.client;
    }

    // A shown panel keeps its wrapping on resize; a sliding one wraps again.
    const std::wstring long_text(60, L'm');
    // The last row left the maximum at 400, so this text is wrapped for 400 pixels. The copy below
    // is compared with the result after each resize.
    ASSERT_TRUE(view->set_guide_text(0, long_text.c_str()));
    view->panels.show(0, false);
    const CStringW kept = g.wrapped_text;
    detail::resize_guide_panels(view->panels, 230);
    EXPECT_EQ(std::wstring(g.wrapped_text.GetString()), std::wstring(kept.GetString()));
    // Leaves state 0, after which a resize may wrap the text again. At 330 the maximum is 300, so
    // the lines become shorter than in the kept text.
    view->panels.hide(0);
    detail::resize_guide_panels(view->panels, 330);
    EXPECT_NE(std::wstring(g.wrapped_text.GetString()), std::wstring(kept.GetString()));
    EXPECT_EQ(g.max_width, 300);

    // Before attach a text is refused.
    guide_panel fresh;
    EXPECT_FALSE(fresh.layout_text(L"x", 1));
}

TEST_F(ViewPanels, LocationSizeFollowsTheRowCount)
{
    start();
    struct rows : glpanel_value
    {
        int32_t n = 6;
        int value_width = 60;
        int32_t value_count() const override { return n; }
        bool caption(unsigned r, CStringW &t) const override
        {
            t = r == 0 ? L"Cursor" : L"Row";
            return true;
        }
        bool value(unsigned, CStringW &t) const override
        {
            t = L"12.5";
            return true;
        }
        size2i caption_extent(const intrusive_ptr<glfont_impl> &) const override { return {40, 12}; }
        size2i value_extent(const intrusive_ptr<glfont_impl> &, unsigned) const override
        {
            return {value_width, 12};
        }
        bool is_caption(unsigned r) const override { return r == 0; }
    } a;
    location_panel &p = panel<location_panel>(6);
    EXPECT_EQ(p.get_size().width, 0) << "no sources";
    EXPECT_EQ(p.get_size().height, 0);
    view->add_location_value(&a);
    const int fh = p.font->height();
    // One caption row of font height + 5, five plain rows of font height + 2, and 4 and 8 around
    // them. The width would be 40 + 60 + 32 = 132, which is raised to 160.
    EXPECT_EQ(p.get_size().height, 4 + (fh + 5) + 5 * (fh + 2) + 8);
    EXPECT_EQ(p.get_size().width, 160) << "at least 160";
    EXPECT_EQ(p.value_column, 64);
    a.value_width = 200;
    EXPECT_EQ(p.get_size().width, 160) << "same row count, same size";
    // The size is measured again when the row count differs from the last one. Each change of the
    // extents is therefore paired with a new count, 6, 5 and then 4; with the same count the old
    // width would come back.
    a.n = 5;
    EXPECT_EQ(p.get_size().width, 200 + 40 + 32);
    a.value_width = 0;
    a.n = 4;
    EXPECT_EQ(p.get_size().width, 160) << "a zero-width extent does not widen";

    // Drawn: the caption bar spans the panel, the values stand right-aligned in their column.
    a.value_width = 60;
    view->panels.show(6, false);
    const scene_test::image img = pass();
    save(img);
    const detail::glpanel_entry &e = *view->panels.entry(6);
    EXPECT_EQ(e.x2, 640 - 8);
    EXPECT_EQ(e.y2, 480 - 8);
    int value_pixels = 0, left_of_column = 0;
    // Steps down from the top edge past the caption bar to the plain rows. The probes start 8
    // pixels in to miss the outline, and the value column separates the row's caption on the left
    // from its value.
    const int first_row_top = e.y2 - 10 - fh - (fh + 5);
    for (int y = first_row_top - fh - 2; y < first_row_top + fh; ++y)
        for (int x = e.x1 + 8; x < e.x2; ++x)
            if (brightness(img.at(x, y)) > 500)
                (x >= e.x1 + p.value_column ? value_pixels : left_of_column) += 1;
    EXPECT_GT(value_pixels, 10);
    EXPECT_GT(left_of_column, 10) << "the caption of the row";
}

TEST_F(ViewPanels, ScaleAcknowledgementFrameRateAndStatus)
{
    start();
    host->set_time(5000);
    // The scale bar of a scale of 25000: five labels, 0m to 1600m.
    scale_panel &scale = panel<scale_panel>(3);
    // The panel asks for its scale through this function when it is drawn, which is why the unit
    // and step are checked after the pass.
    scale.scale_source = [] { return 25000.0; };
    view->panels.show(3, false);
    FPS_panel &fps = panel<FPS_panel>(7);
    // With no frames counted the text shows zero and nothing is divided by the count. Later 123
    // over 2 gives 61.50. The size comes from a fixed wide text, so the panel does not change its
    // width with the number.
    EXPECT_EQ(std::wstring(fps.text().GetString()), L"  0.00 FPS");
    const size2i e = fps.font->get_extent(L"9999.99 FPS");
    EXPECT_EQ(fps.get_size().width, e.width + 4);
    EXPECT_EQ(fps.get_size().height, e.height + 4);
    view->fps_sum = 123.0;
    view->fps_count = 2;
    EXPECT_EQ(std::wstring(fps.text().GetString()), L" 61.50 FPS");
    view->panels.show(7, false);

    acknowledgement_panel &ack = panel<acknowledgement_panel>(5);
    view->overlay_masks[0] = view->overlay_masks[1] = 0;
    EXPECT_EQ(ack.get_size().width, 0);
    EXPECT_EQ(ack.get_size().height, 0);
    view->attributions[0][0] = {L"Data A", {80, 14}};
    view->attributions[0][3] = {L"Data B", {60, 12}};
    // Bits 0 and 3 select the entries 0 and 3 filled above. The width is the larger of the two,
    // 80. An entry takes its height and 2 more, with 3 between entries: 16 + 3 + 14 = 33. The bit
    // in the second mask then adds just the gap, making 36.
    view->overlay_masks[0] = 0x9;
    EXPECT_EQ(ack.get_size().width, 80);
    EXPECT_EQ(ack.get_size().height, 14 + 2 + 3 + 12 + 2);
    view->overlay_masks[1] = 0x1; // an entry without text still spaces
    EXPECT_EQ(ack.get_size().height, 14 + 2 + 3 + 12 + 2 + 3);

    status_panel &st = panel<status_panel>(9);
    EXPECT_EQ(st.get_size().width, 128);
    view->show_status_text(L"Loading", 0);
    view->panels.show(9, false);
    const scene_test::image img = pass();
    save(img);

    EXPECT_EQ(std::wstring(scale.unit), L"m");
    EXPECT_EQ(scale.step, 400);
    const detail::glpanel_entry &se = *view->panels.entry(3);
    EXPECT_EQ(se.x2, 640 - 8);
    // Five ticks of 60.47 pixels from x = 15.
    const int y0 = int((float(se.height - scale.font->height()) * 0.5f - 5)) + se.y1;
    for (int i = 0; i < 5; ++i)
    {
        const int x = se.x1 + int(15 + i * 60.47f);
        int lit = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = 2; dy <= 4; ++dy)
                lit += brightness(img.at(x + dx, y0 + dy)) > 600;
        EXPECT_GT(lit, 0) << "tick " << i;
    }
    // Nothing between two ticks above the base lines.
    int between = 0;
    for (int dy = 2; dy <= 4; ++dy)
        between += brightness(img.at(se.x1 + int(15 + 0.5f * 60.47f), y0 + dy)) > 600;
    EXPECT_EQ(between, 0);

    // A degenerate scale draws nothing, not even the background.
    scale.scale_source = [] { return INFINITY; };
    const scene_test::image none = pass();
    EXPECT_EQ(brightness(none.at(se.x2 - 5, se.y1 + 5)), 0);
    EXPECT_GT(brightness(img.at(se.x2 - 5, se.y1 + 5)), 0);

    // A status position outside 0 to 5 changes nothing; the shown flag waits for the slide.
    status_text_info info;
    view->show_status_text(L"Other", 7);
    // Hiding and showing at the same clock time leaves a reversed slide that is already 200 ms
    // old. No pass runs before the query, so the panel is still in state 2 and not reported as
    // shown, while the new text is there at once.
    view->hide_status_text(0);
    view->show_status_text(L"Again", 0);
    ASSERT_TRUE(view->get_status_text(0, &info));
    EXPECT_EQ(info.shown, 0);
    EXPECT_EQ(std::wstring(info.text.GetString()), L"Again");
}

TEST_F(ViewPanels, WideMapPlacesTheFifthPane)
{
    start();
    host->set_time(5000);
    wide_map_panel &w = panel<wide_map_panel>(18);
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 300);
    view_pane &inset = view->panes[4];
    // Clears the flags and lets pending paints finish, so that the bits and the paint request
    // checked next can come from nothing but the show.
    inset.flags = 0;
    host->run();
    view->panels.show(18, true);
    // Starting to show sets bits 1 and 4 of the fifth pane and asks for a paint, before the slide
    // has moved at all.
    EXPECT_EQ(inset.flags & 5u, 5u);
    EXPECT_TRUE(host->paint_pending(window));
    host->run();
    host->set_time(5300);
    pass();
    EXPECT_EQ(w.state, 0);
    // The pane's viewport lies 3 pixels inside the panel, so a pass that places the panel
    // elsewhere asks for a new paint. A pass that finds it in the same place must not, or the view
    // would repaint without end.
    EXPECT_TRUE(host->paint_pending(window)) << "the viewport moved";
    host->run();
    const detail::glpanel_entry &e = *view->panels.entry(18);
    EXPECT_EQ(inset.viewport.left, e.x1 + 3);
    EXPECT_EQ(inset.viewport.top, e.y1 + 3);
    pass();
    EXPECT_FALSE(host->paint_pending(window)) << "same place";

    view->panels.hide(18);
    // Bit 1 must stay until the panel reaches state 1, so that it keeps its pane during the
    // slide-out. That needs a pass after the 200 ms have gone by, here at 5500 for a hide at 5300.
    EXPECT_EQ(inset.flags & 1u, 1u) << "still sliding out";
    host->set_time(5500);
    pass();
    EXPECT_EQ(w.state, 1);
    EXPECT_EQ(inset.flags & 1u, 0u);

    // Changes the client size without resizing the real window. The panel's size is worked out
    // again by apply_layout, and 1200 by 800 gives a quarter in each direction, 300 by 200.
    view->client_rect = platform::RECT{0, 0, 1200, 800};
    ASSERT_TRUE(view->apply_layout(0));
    EXPECT_EQ(w.width, 300);
    EXPECT_EQ(w.height, 200);
}
} // namespace

} // namespace panels_tests
