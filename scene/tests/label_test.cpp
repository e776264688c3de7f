// Text labels on a headless view: font types and alignments as stored, the automatic size, the
// anchor offset of each alignment, texts and their conversion, extents, hit boxes and highlights.
// (Their drawing is checked in shape_render_test.cpp.)
#include "recording_view.h"
#include "shapes/icon_impl.h"
#include "shapes/label_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace label_tests
{
using namespace ORVA;

namespace
{
// Gives the tests a headless view that records the calls made to it, and a way into the label's
// implementation, so stored state can be compared with what the public getters return.
class Labels : public scene_test::shape_view_fixture
{
protected:
    // The downcast is unchecked, so use it only on a label whose create has succeeded.
    static gls_text_impl &impl(const gls_text &t) { return *static_cast<gls_text_impl *>(t.impl()); }
    // Measures with the view's own horizontal font, set 0, so expected sizes need no fixed pixel
    // numbers. The type is used directly as an index and must be a stored one, never -1; the
    // pointer is only borrowed from the set.
    glfont_impl *font(font_type type) const { return view->resources.fonts[type].horizontal.sets[0].get(); }
};
} // namespace

TEST_F(Labels, FontTypesAndAlignmentsAreStoredWithTheirSubstitutes)
{
    gls_text t;
    font_type type = -1;
    bool bold = true;
    EXPECT_FALSE(t.set_font_type(4, false));
    EXPECT_FALSE(t.get_font_type(type, bold));
    ASSERT_TRUE(t.create());
    ASSERT_TRUE(t.get_font_type(type, bold));
    EXPECT_EQ(type, 2);
    EXPECT_FALSE(bold);
    // Binding the label to the view is what lets the redraws below be counted there.
    ASSERT_TRUE(t.set_text(as_view(), latlon(0.3, 0.5), L"label"));
    view->calls.clear();
    const struct
    {
        font_type requested;
        bool bold;
        font_type stored;
        // Redraws follow the stored pair, not the requested one: 12 with bold is stored as 2 with
        // bold, so asking for 2 with bold next changes nothing and counts 0.
        size_t redraws;
    } types[] = {{12, true, 2, 1}, {2, true, 2, 0}, {-1, false, 2, 1}, {9, false, 9, 1}, {9, false, 9, 0}};
    for (const auto &c : types)
    {
        // Emptied for each row, so the count belongs to that one call.
        view->calls.clear();
        ASSERT_TRUE(t.set_font_type(c.requested, c.bold));
        ASSERT_TRUE(t.get_font_type(type, bold));
        EXPECT_EQ(type, c.stored) << c.requested;
        EXPECT_EQ(bold, c.bold) << c.requested;
        EXPECT_EQ(view->count("redraw"), c.redraws) << c.requested;
    }
    EXPECT_EQ(view->count("shape_changed"), 0u); // never cached

    gls_text_halign h;
    gls_text_valign v;
    ASSERT_TRUE(t.get_align(h, v));
    EXPECT_EQ(h, gls_text_halign_left);
    EXPECT_EQ(v, gls_text_valign_bottom);
    // 3 is outside both alignments; the stored substitutes, 0 and 2, equal the defaults read
    // above.
    ASSERT_TRUE(t.set_align(gls_text_halign(3), gls_text_valign(3)));
    ASSERT_TRUE(t.get_align(h, v));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(t.set_align(gls_text_halign_right, gls_text_valign_middle));
    ASSERT_TRUE(t.get_align(h, v));
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 1);

    ASSERT_TRUE(t.set_auto_size(true));
    EXPECT_TRUE(t.is_auto_size());
}

TEST_F(Labels, AutoSizeStepsDownOnceForEachOddLevelAboveTheTile)
{
    // Each step takes two off the type, stopping at 0. Type 9 on level 6 passes the odd levels 9
    // and 7, giving 9 - 4 = 5; type 8 on level 4 passes 9, 7 and 5, giving 8 - 6 = 2.
    const struct
    {
        font_type type;
        bool auto_size;
        uint32_t level;
        font_type drawn;
    } cases[] = {{9, true, 9, 9}, {9, true, 8, 7}, {9, true, 7, 7}, {9, true, 6, 5}, {9, true, 0, 0},
                 {8, true, 4, 2}, {4, true, 8, 2}, {1, true, 0, 0}, {9, false, 0, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(detail::label_draw_type(c.type, c.auto_size, c.level), c.drawn)
            << c.type << " on level " << c.level;
}

TEST_F(Labels, AnchorOffsetsOfTheAlignments)
{
    // Bounds with odd sums, so the halves show their rounding towards zero.
    const rect2i b{-1, -15, 40, 2};
    const point2i o{3, 4};
    // Otherwise the chosen edge or middle is subtracted from the offset. Centred, (-1 + 40) / 2 is
    // 19, so x is 3 - 19 = -16; in the middle, (-15 + 2) / 2 is -6, so y is 4 + 6 = 10. Bold alone
    // turns the first row's 3, 4 into 4, 19.
    const struct
    {
        int h, v;
        bool bold;
        int x, y;
    } cases[] = {
        {0, 2, false, 3, 4}, // the offset itself, without the bounds
        {0, 2, true, 4, 19},  {0, 0, false, 4, 2}, {1, 1, false, 3 - 19, 4 + 6},
        {2, 0, false, -37, 2}, {2, 2, false, -37, 19}, {1, 2, true, -16, 19},
    };
    for (const auto &c : cases)
    {
        const point2i a = detail::label_anchor_offset(o, b, c.h, c.v, c.bold);
        EXPECT_EQ(a.x, c.x) << c.h << " " << c.v << " " << c.bold;
        EXPECT_EQ(a.y, c.y) << c.h << " " << c.v << " " << c.bold;
    }
}

TEST_F(Labels, TextsExtentsHitBoxesAndHighlights)
{
    gls_text t;
    size2i extent{0, 0};
    EXPECT_FALSE(t.get_extent(extent));
    ASSERT_TRUE(t.create());
    EXPECT_FALSE(t.get_extent(extent)); // never bound
    gls_hittest_info info{{10, 10}, {0, 0}, 0, 1};
    EXPECT_FALSE(t.hittest(info));
    // Without a bound text the highlight comes back as an icon with no implementation.
    EXPECT_EQ(t.create_highlight({1, 2, 3, 4}, 2).impl(), nullptr);

    const latlon at(0.3, 0.5);
    ASSERT_TRUE(t.set_text(as_view(), at, point2i{5, -2}, "Osaka"));
    EXPECT_EQ(impl(t).text, L"Osaka");
    EXPECT_EQ(impl(t).offset.x, 5);
    // The bounds shrink to the anchor itself, so south and north are both its latitude.
    EXPECT_EQ(impl(t).bounds.south, 0.3);
    EXPECT_EQ(impl(t).bounds.north, 0.3);
    ASSERT_TRUE(t.get_extent(extent));
    const size2i expected = font(2)->get_extent(L"Osaka");
    EXPECT_EQ(extent.width, expected.width);
    EXPECT_EQ(extent.height, expected.height);
    ASSERT_GT(extent.width, 0);

    // Narrow texts are in the ANSI code page; bytes that do not convert are refused.
    ASSERT_TRUE(t.set_text(as_view(), at, "\x91\xe5", 2));
    // The two bytes form one double-byte character. Below, \x82 is a lead byte with nothing after
    // it, and the refused call leaves the earlier text in place.
    EXPECT_EQ(impl(t).text, L"\u5927");
    EXPECT_FALSE(t.set_text(as_view(), at, "x\x82"));
    EXPECT_EQ(impl(t).text, L"\u5927");
    // The overload without an offset has reset the earlier 5, -2.
    EXPECT_EQ(impl(t).offset.x, 0);

    // The hit box is the text's bounds at the anchor offset.
    ASSERT_TRUE(t.set_text(as_view(), at, point2i{5, -2}, L"Osaka"));
    ASSERT_TRUE(t.set_align(gls_text_halign_center, gls_text_valign_top));
    std::vector<platform::RECT> boxes;
    // Stands in for the view's hit check: it keeps the box it is given and reports a hit, which
    // hittest must pass on.
    view->hit = [&](const platform::POINT &, const latlon &, const platform::RECT &r, int)
    {
        boxes.push_back(r);
        return true;
    };
    EXPECT_TRUE(t.hittest(info));
    const rect2i b = font(2)->get_bounds(L"Osaka");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].left, b.left);
    EXPECT_EQ(boxes[0].right, b.right);
    EXPECT_EQ(boxes[0].bottom, b.bottom);
    // Box and offset arrive separately: the box stays unshifted, while the offset carries the
    // centre and top alignment.
    EXPECT_EQ(view->last_hit_offset.x, 5 - (b.left + b.right) / 2);
    EXPECT_EQ(view->last_hit_offset.y, -2 - b.bottom);

    // The highlight: a rectangle icon over the bounds grown by the margin.
    gls_icon h = t.create_highlight({9, 9, 9, 255}, 3);
    ASSERT_NE(h.impl(), nullptr);
    const auto &hi = *static_cast<gls_icon_impl *>(h.impl());
    // The margin of 3 counts on both sides, hence 6.
    EXPECT_EQ(hi.scale_x, float(b.right - b.left + 6));
    EXPECT_EQ(hi.scale_y, float(b.bottom - b.top + 6));
    EXPECT_FALSE(hi.on_ground);
    EXPECT_EQ(hi.view.get(), view.get());

    // A null text stores an empty text and stays bound; clear empties it and redraws.
    ASSERT_TRUE(t.set_text(as_view(), at, static_cast<const wchar_t *>(nullptr)));
    EXPECT_TRUE(impl(t).text.empty());
    EXPECT_EQ(impl(t).view.get(), view.get());
    // Gives clear a text to remove; the calls are emptied after it so that only clear's own redraw
    // is counted.
    ASSERT_TRUE(t.set_text(as_view(), at, L"x"));
    view->calls.clear();
    ASSERT_TRUE(t.clear());
    EXPECT_TRUE(impl(t).text.empty());
    EXPECT_EQ(view->count("redraw"), 1u);
}

} // namespace label_tests
