// The shape base on a headless view: handles, the change protocol, binding, draw order, the style
// copy of highlights and the animation timer; and the shape styles and font table.
#include "counting_shape.h"
#include "recording_view.h"

#include <orva/scene/shape_styles.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace shape_base_tests
{
using namespace ORVA;
using scene_test::counting_shape;

namespace
{
// Drives shape handles on a view that records its calls, so a test can compare what a setter
// returned with what the view was told. A handle shares a counted implementation, which binding
// through set_bounds links into one of the view's lists; its list_byte is the index of that list.
// A list's revision tells cached overlays to rebuild, while a redraw only asks for a new frame.
// The tests clear the recorded calls before a step they measure. The ShapeStyles tests need no
// view and check plain conversions and tables.
class ShapeBase : public scene_test::shape_view_fixture
{
protected:
    detail::shape_list<glshape_impl> &list(int i) { return view->shape_lists[i]; }
};

const latlon_range kBox{0.1, 0.2, 0.3, 0.4};
} // namespace

TEST_F(ShapeBase, CreateBindAndMoveKeepOneImplementation)
{
    // Before create the handle has no implementation: the mask reads -1 and setters and detach
    // return false.
    counting_shape s;
    EXPECT_EQ(s.pane_mask(), -1);
    EXPECT_FALSE(s.set_visible(true));
    EXPECT_FALSE(s.detach());
    ASSERT_TRUE(s.create(true, 1));
    glshape_impl *impl = s.impl();
    // The default mask -17 has every bit set except bit 4, so a new shape is left out of pane 4.
    EXPECT_EQ(s.pane_mask(), -17);
    EXPECT_EQ(impl->level_min, 0u);
    EXPECT_EQ(impl->level_max, 0xFFFFFFFFu);
    ASSERT_TRUE(s.set_bounds(as_view(), kBox));
    EXPECT_TRUE(list(9).holds(impl));
    EXPECT_EQ(list(9).count, 1u);
    const uint32_t revision = list(9).revision;

    // A second create keeps the implementation, its data and its list.
    EXPECT_TRUE(s.create(false, 0));
    // The arguments (false, 0) would mean list 0, but they are ignored once an implementation
    // exists; the shape stays in list 9 with its bounds.
    EXPECT_EQ(s.impl(), impl);
    EXPECT_EQ(impl->bounds, kBox);
    EXPECT_EQ(list(9).revision, revision);

    // Moves onto itself or between holders of one implementation change nothing.
    counting_shape &same = s;
    s = std::move(same);
    EXPECT_EQ(s.impl(), impl);
    counting_shape copy = s;
    // Both handles hold the same implementation, so this move leaves s filled and the count at 2.
    // Emptying s here would break the checks below.
    copy = std::move(s);
    EXPECT_EQ(s.impl(), impl);
    EXPECT_EQ(impl->reference_count.load(), 2);
    // Move construction, unlike the assignment above, takes the reference: copy becomes empty and
    // the count stays at 2, now for s and moved.
    counting_shape moved(std::move(copy));
    EXPECT_EQ(copy.impl(), nullptr);
    EXPECT_EQ(impl->reference_count.load(), 2);

    // The last handle unlinks the shape and redraws.
    view->calls.clear();
    // Detaching gives up one of two references. Since s still holds the shape, it stays linked and
    // no redraw is asked for.
    EXPECT_TRUE(moved.detach());
    EXPECT_EQ(list(9).count, 1u);
    EXPECT_EQ(view->count("redraw"), 0u);
    s = counting_shape();
    EXPECT_EQ(list(9).count, 0u);
    EXPECT_EQ(view->count("redraw"), 1u);
}

TEST_F(ShapeBase, FlagByteChoosesTheList)
{
    // The list is the draw order plus 8 for a cached shape, and an order outside 0..2 counts as 0:
    // (true, 2) gives 10, (false, 7) gives 0 and (true, -1) gives 8.
    struct
    {
        bool cached;
        int order;
        int list;
    } cases[] = {{true, 1, 9}, {false, 7, 0}, {false, 2, 2}, {true, -1, 8}, {true, 2, 10}, {false, 1, 1}};
    for (const auto &c : cases)
    {
        counting_shape s;
        ASSERT_TRUE(s.create(c.cached, c.order));
        ASSERT_TRUE(s.set_bounds(as_view(), kBox));
        EXPECT_EQ(s.impl()->list_byte, c.list);
        EXPECT_TRUE(list(c.list).holds(s.impl())) << c.list;
    }
    counting_shape solid;
    // The byte goes in directly, which reaches list 12; cached with an order of 0..2 ends at 10.
    ASSERT_TRUE(solid.create_with_byte(8 + 4));
    ASSERT_TRUE(solid.set_bounds(as_view(), kBox));
    EXPECT_TRUE(list(12).holds(solid.impl()));
}

TEST_F(ShapeBase, ChangeProtocol)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each setter on a bound shape, cached or not: what the view sees and whether the revision moved.
    struct step
    {
        const char *what;
        bool (*apply)(counting_shape &);
        bool changes;
    };
    // The steps run in sequence on one shape, so each starts from the state the previous ones
    // left; reordering them changes which ones count as a change. The first of them compare with
    // the defaults: visible, white, levels 0 to 0xFFFFFFFF, floating ratio 1 and mask -17. A NaN
    // never equals itself, so setting the same NaN colour twice is a change both times.
    const step steps[] = {
        {"visible unchanged", [](counting_shape &s) { return s.set_visible(true); }, false},
        {"visible", [](counting_shape &s) { return s.set_visible(false); }, true},
        {"colour unchanged",
         [](counting_shape &s) {
             return s.set_color({1, 1, 1, 1});
         },
         false},
        {"colour",
         [](counting_shape &s) {
             return s.set_color({1, 0, 0, 1});
         },
         true},
        {"colour NaN",
         [](counting_shape &s) {
             return s.set_color({1, 0, 0, std::numeric_limits<float>::quiet_NaN()});
         },
         true},
        {"colour NaN again",
         [](counting_shape &s) {
             return s.set_color({1, 0, 0, std::numeric_limits<float>::quiet_NaN()});
         },
         true},
        {"level unchanged", [](counting_shape &s) { return s.set_level(0, 0xFFFFFFFFu); }, false},
        {"level", [](counting_shape &s) { return s.set_level(0, 5); }, true},
        {"floating unchanged", [](counting_shape &s) { return s.set_floating_ratio(1.0); }, false},
        {"floating", [](counting_shape &s) { return s.set_floating_ratio(0.5); }, true},
        {"alpha", [](counting_shape &s) { return s.set_alpha(0.25f); }, true},
        {"alpha unchanged", [](counting_shape &s) { return s.set_alpha(0.25f); }, false},
        {"pane mask unchanged", [](counting_shape &s) { return s.set_pane_mask(-17); }, false},
        {"pane mask", [](counting_shape &s) { return s.set_pane_mask(1); }, true},
    };
    (void)nan;
    for (bool cached : {true, false})
    {
        counting_shape s;
        ASSERT_TRUE(s.create(cached, 0));
        ASSERT_TRUE(s.set_bounds(as_view(), kBox));
        auto &l = list(cached ? 8 : 0);
        for (const step &st : steps)
        {
            view->calls.clear();
            const uint32_t revision = l.revision;
            EXPECT_TRUE(st.apply(s)) << st.what;
            // A setter that changes nothing still returns true but tells the view nothing. A
            // change to a cached shape reports shape_changed before the redraw and moves the
            // revision by one; an uncached shape is drawn anew each frame and needs only the
            // redraw.
            const char *expected = !st.changes ? "" : cached ? "shape_changed redraw" : "redraw";
            EXPECT_EQ(view->names(), expected) << st.what << (cached ? " cached" : " uncached");
            EXPECT_EQ(l.revision, revision + (cached && st.changes ? 1 : 0)) << st.what;
        }
        color_4<float> c{};
        EXPECT_TRUE(s.get_color(c));
        // Red comes from the colour steps and 0.25 from the alpha step, which replaced the NaN
        // alpha without touching the other channels.
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.a, 0.25f);
    }
}

TEST_F(ShapeBase, RevisionRestartsAtOne)
{
    counting_shape s;
    ASSERT_TRUE(s.create(true, 0));
    ASSERT_TRUE(s.set_bounds(as_view(), kBox));
    // One more change would wrap the counter to 0; the list skips that value and goes on at 1.
    list(8).revision = 0xFFFFFFFFu;
    EXPECT_TRUE(s.set_visible(false));
    EXPECT_EQ(list(8).revision, 1u);
}

TEST_F(ShapeBase, BindingAgainRelinksAndRebuilds)
{
    counting_shape s;
    ASSERT_TRUE(s.create(true, 0));
    ASSERT_TRUE(s.set_bounds(as_view(), kBox));
    // Binding to the same view makes the list rebuild; a shape the view dropped is linked again.
    view->calls.clear();
    ASSERT_TRUE(s.set_bounds(as_view(), kBox));
    EXPECT_EQ(view->names(), "shape_changed redraw");
    // The view drops the shape on its own here, so the bind below has to link it again although it
    // names the same view as before.
    view->detach_shape(s.impl());
    ASSERT_TRUE(s.set_bounds(as_view(), kBox));
    EXPECT_TRUE(list(8).holds(s.impl()));
    // Unbinding unlinks.
    ASSERT_TRUE(s.set_bounds(nullptr, kBox));
    EXPECT_FALSE(list(8).holds(s.impl()));
    EXPECT_EQ(s.impl()->view.get(), nullptr);
}

TEST_F(ShapeBase, DrawOrderStaysInOneListOfOneView)
{
    counting_shape a, b, other_order, unbound;
    for (counting_shape *s : {&a, &b})
    {
        ASSERT_TRUE(s->create(false, 0));
        ASSERT_TRUE(s->set_bounds(as_view(), kBox));
    }
    ASSERT_TRUE(other_order.create(false, 1));
    ASSERT_TRUE(other_order.set_bounds(as_view(), kBox));
    ASSERT_TRUE(unbound.create(false, 0));
    auto &l = list(0);
    const uint32_t revision = l.revision;
    view->calls.clear();
    // Neither call can move anything: other_order sits in list 1 and unbound in no list. Both
    // still return true, and the list keeps its revision; only an empty handle returns false.
    EXPECT_TRUE(a.modify_draw_order(other_order));
    EXPECT_TRUE(a.modify_draw_order(unbound));
    EXPECT_EQ(l.revision, revision);
    EXPECT_EQ(view->count("redraw"), 0u);
    EXPECT_FALSE(counting_shape().modify_draw_order(a));

    // b was linked last and is drawn last; moving it before a makes it drawn first.
    EXPECT_EQ(l.first, b.impl());
    EXPECT_TRUE(b.modify_draw_order(a));
    // Reordering moves the revision even in the uncached list 0, where the property setters leave
    // it alone.
    EXPECT_EQ(l.revision, revision + 1);
    EXPECT_EQ(view->count("redraw"), 1u);
    EXPECT_TRUE(a.modify_draw_order_bottom());
    EXPECT_EQ(view->count("redraw"), 2u);
    // The shape is already at the bottom, so the second call succeeds without another redraw.
    EXPECT_TRUE(a.modify_draw_order_bottom());
    EXPECT_EQ(view->count("redraw"), 2u);
}

TEST_F(ShapeBase, CopyStyleGivesTheHighlightTheShapesProperties)
{
    counting_shape source, target;
    ASSERT_TRUE(source.create(false, 0));
    ASSERT_TRUE(target.create(true, 2));
    glshape_impl &s = *source.impl();
    s.level_min = 3;
    s.level_max = 7;
    s.floating_ratio = 2.5;
    s.pane_mask = 6;
    s.visible = false;
    s.bounds = kBox;
    // Unbound: the properties, no view and no redraw.
    s.copy_style_to(*target.impl(), {255, 0, 51, 102});
    glshape_impl &t = *target.impl();
    EXPECT_EQ(t.color[0], 1.0f);
    EXPECT_EQ(t.color[2], float(51 / 255.0));
    EXPECT_EQ(t.color[3], float(102 / 255.0));
    EXPECT_EQ(t.bounds, kBox);
    EXPECT_EQ(t.level_min, 3u);
    EXPECT_EQ(t.level_max, 7u);
    EXPECT_EQ(t.floating_ratio, 2.5);
    EXPECT_EQ(t.pane_mask, 6);
    EXPECT_FALSE(t.visible);
    // The target keeps its own list, 8 + 2 for cached and order 2, although the source has list
    // byte 0.
    EXPECT_EQ(t.list_byte, 10);
    EXPECT_EQ(t.view.get(), nullptr);
    // Bound: the target joins the same view, in its own list.
    ASSERT_TRUE(source.set_bounds(as_view(), kBox));
    view->calls.clear();
    s.copy_style_to(t, {0, 0, 0, 255});
    EXPECT_TRUE(list(10).holds(&t));
    // Several properties are copied and the target is linked, yet the view gets a single redraw
    // request.
    EXPECT_EQ(view->count("redraw"), 1u);
}

TEST_F(ShapeBase, AnimationTimerRunsWhileOneShapeRuns)
{
    detail::animation_timer a, b;
    a.view = as_view();
    b.view = as_view();
    // The count so far is the baseline, so that timers set earlier don't disturb the check.
    const size_t sets = host->timer_set_count(detail::kShapeAnimationTimer);
    a.set_running(true);
    b.set_running(true);
    // Starting a running record again must not count twice: with a count of 3, the two stops below
    // would leave the timer on.
    a.set_running(true);
    EXPECT_EQ(host->timer_period(window, detail::kShapeAnimationTimer), 200u);
    EXPECT_EQ(host->timer_set_count(detail::kShapeAnimationTimer), sets + 1);
    EXPECT_EQ(view->animated_shapes, 2u);
    // One shape still runs, so the period stays at 200; a period of 0 after the last stop means
    // that no timer is set.
    a.set_running(false);
    EXPECT_EQ(host->timer_period(window, detail::kShapeAnimationTimer), 200u);
    b.set_running(false);
    EXPECT_EQ(host->timer_period(window, detail::kShapeAnimationTimer), 0u);
    EXPECT_EQ(view->animated_shapes, 0u);
    // A record without a view does nothing.
    detail::animation_timer none;
    none.set_running(true);
    EXPECT_FALSE(none.running);
}

TEST(ShapeStyles, StipplesAndTheirStyles)
{
    // Styles outside 0..4 fall back to the solid pattern 0xFFFF, so it stands for several styles.
    const struct
    {
        int32_t style;
        uint16_t pattern;
    } stipples[] = {{0, 0xFFFF}, {1, 0xEEEE}, {2, 0xAAAA}, {3, 0xEB5A},
                    {4, 0xEAEA}, {5, 0xFFFF}, {6, 0xFFFF}, {-1, 0xFFFF}};
    for (const auto &c : stipples)
    {
        EXPECT_EQ(line_stipple(line_styles(c.style)), c.pattern) << c.style;
        shape_line_style s;
        s.style = c.style;
        EXPECT_EQ(line_stipple(s), c.pattern) << c.style;
        // Only 0..4 survive the way back. 0xFFFF returns 0, so 5, 6 and -1 can't be recovered from
        // their pattern; an unknown pattern gives 0 too.
        if (c.style >= 0 && c.style <= 4)
        {
            EXPECT_EQ(line_stipple_style(c.pattern), c.style);
        }
    }
    EXPECT_EQ(line_stipple_style(0x1234), 0);
}

TEST(ShapeStyles, FontTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The nearest size wins, then the weight picks the entry. 12.0 lies 1.5 from both 10.5 and
    // 13.5 and gets type 2, as 10.5 does; 100 ends at type 8. A NaN has no nearest size and gives
    // 10, one past the last entry.
    const struct
    {
        double points;
        bool bold;
        int type;
    } nearest[] = {{10.5, false, 2}, {10.5, true, 3},  {7.5, true, 0},  {11.25, false, 2}, {12.0, false, 2},
                   {100, false, 8},  {nan, false, 10}, {nan, true, 10}, {9, true, 1},      {27, true, 9}};
    for (const auto &c : nearest)
        EXPECT_EQ(get_shape_font_type(c.points, c.bold), c.type) << c.points << " " << c.bold;
    // Types outside the table, on either side, read as an empty name, size 0 and not bold instead
    // of indexing past it.
    EXPECT_STREQ(get_shape_font_name(font_type(10)), L"");
    EXPECT_STREQ(get_shape_font_name(font_type(-1)), L"");
    EXPECT_STREQ(get_shape_font_name(font_type(5)), L"13.5pt");
    EXPECT_EQ(get_shape_font_size(font_type(3)), 10.5);
    EXPECT_EQ(get_shape_font_size(font_type(-3)), 0.0);
    EXPECT_EQ(get_shape_font_pixel_height(font_type(8)), 36);
    EXPECT_TRUE(get_shape_font_bold(font_type(9)));
    EXPECT_FALSE(get_shape_font_bold(font_type(8)));
    EXPECT_FALSE(get_shape_font_bold(font_type(12)));
}

TEST(ShapeStyles, AssignLineStyle)
{
    // The magnitude is limited to 20 and the sign is kept, so -25 becomes -20. Zero is stored as
    // -1, and so is INT_MIN, whose magnitude doesn't fit in an int.
    const struct
    {
        int32_t width;
        int32_t stored;
    } widths[] = {{0, -1}, {25, 20}, {-25, -20}, {INT_MIN, -1}, {7, 7}, {-3, -3}};
    for (const auto &c : widths)
    {
        // A fresh record for each case makes the assignment a change, which the true result
        // reports.
        detail::shape_line_record r;
        shape_line_style s{1, c.width, {10, 20, 30, 255}};
        EXPECT_TRUE(detail::assign_line_style(s, r));
        EXPECT_EQ(r.width, c.stored) << c.width;
        EXPECT_EQ(r.style, 1);
        EXPECT_EQ(r.colour.g, 20);
    }
    // Invisible lines: alpha 0 or style 5 are stored as style 5 with colour 0, once.
    for (const shape_line_style &s :
         {shape_line_style{1, 3, {9, 9, 9, 0}}, shape_line_style{5, 3, {9, 9, 9, 9}}})
    {
        detail::shape_line_record r;
        EXPECT_TRUE(detail::assign_line_style(s, r));
        EXPECT_EQ(r.style, 5);
        EXPECT_EQ(r.colour.r, 0);
        EXPECT_EQ(r.colour.a, 0);
        // The comparison uses the stored form, not the given one: the style still says 1 or has a
        // colour, but it reduces to what the record already holds, so nothing has changed.
        EXPECT_FALSE(detail::assign_line_style(s, r));
    }
}

} // namespace shape_base_tests
