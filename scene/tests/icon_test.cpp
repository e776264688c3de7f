// Icons on a headless view: point highlights, rectangle icons, frames, scales, captions and their
// code-page conversion, the change protocol, heights above the terrain and the hit box. (Their
// drawing is checked in shape_render_test.cpp.)
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/icon_impl.h"
#include "shapes/marker_impl.h"

#include <orva/frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace icon_tests
{
using namespace ORVA;

namespace
{
// The tests set values through the public handle and read them back from the object behind it, so
// they see stored state that the interface does not return, such as the bound view or the bounds.
class Icons : public scene_test::shape_view_fixture
{
protected:
    // The cast is unchecked and the result is dereferenced, so the handle must already hold an
    // object; tests assert create() or a non-null impl() first.
    static gls_icon_impl &impl(const gls_icon &i) { return *static_cast<gls_icon_impl *>(i.impl()); }
    // The caption is kept as raw storage holding wide characters. The length comes from the
    // caption itself, so the comparison does not depend on a terminator.
    static std::wstring caption(const gls_icon &i)
    {
        const gls_icon_impl &s = impl(i);
        return std::wstring(reinterpret_cast<const wchar_t *>(s.caption.text.data()), s.caption.length());
    }
};

// A function that returns a value cannot use ASSERT_TRUE, so a failed allocation is reported here
// and the picture is still returned. The pixels are not filled in, as the callers depend on the
// dimensions alone.
image_buffer picture(int w, int h)
{
    image_buffer p;
    EXPECT_TRUE(p.create32({w, h}));
    return p;
}
} // namespace

TEST_F(Icons, PointHighlightsAreSquaresOfHalfTheSizeTwice)
{
    const latlon at(0.3, 0.5);
    const color_4<unsigned char> colour{10, 20, 30, 200};
    // Halving is done in whole numbers, which drops the odd pixel: 7 gives 3 and a side of 6, 8
    // gives 4 and a side of 8. Sizes 0 and 1 both halve to 0; the highlight must still be created,
    // with a zero side and an offset of its own.
    const struct
    {
        int size;
        float ox, oy, side;
    } cases[] = {{7, 0.0f, -0.5f, 6}, {8, 0.0f, -0.5f, 8}, {0, 1.5f, -1.0f, 0}, {1, 1.5f, -1.0f, 0}};
    for (const auto &c : cases)
    {
        gls_icon h = detail::make_point_highlight(as_view(), at, c.size, colour);
        ASSERT_NE(h.impl(), nullptr) << c.size;
        const gls_icon_impl &s = impl(h);
        EXPECT_FLOAT_EQ(s.relative_offset.x, c.ox) << c.size;
        EXPECT_FLOAT_EQ(s.relative_offset.y, c.oy) << c.size;
        // The picture is a single pixel, so the scale is the side of the square in pixels.
        EXPECT_EQ(s.scale_x, c.side) << c.size;
        EXPECT_EQ(s.scale_y, c.side) << c.size;
        EXPECT_TRUE(s.on_ground);
        EXPECT_EQ(s.view.get(), view.get());
        // The bounds shrink to the point itself: a south edge and an east edge taken from the same
        // place.
        EXPECT_EQ(s.bounds.south, at.latitude);
        EXPECT_EQ(s.bounds.east, at.longitude);
        // One pixel, blue, green, red, alpha.
        ASSERT_EQ(s.picture.bi()->biWidth, 1);
        ASSERT_EQ(s.picture.bi()->biHeight, 1);
        const unsigned char *px = s.picture.pixels();
        EXPECT_EQ(px[0], 30);
        EXPECT_EQ(px[1], 20);
        EXPECT_EQ(px[2], 10);
        EXPECT_EQ(px[3], 200);
    }
}

TEST_F(Icons, MarkerHighlightsTakeTheNominalSizeAndTheIndex)
{
    const color_4<unsigned char> colour{255, 0, 0, 255};
    gls_point p;
    // Without create() there is nothing to highlight, and the result is an icon with no object
    // behind it.
    EXPECT_EQ(p.create_highlight(colour, 0).impl(), nullptr);
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.set_point(as_view(), latlon(0.3, 0.5)));
    ASSERT_TRUE(p.set_marker_type(point_marker_square, 13)); // the 16-pixel class
    // A single point has no list to index, so an index as far out as 99 must not stop the
    // highlight.
    gls_icon h = p.create_highlight(colour, 99);
    ASSERT_NE(h.impl(), nullptr);
    // Size 13 taken literally would give 2 x 6 = 12; a side of 16 shows that the size class is
    // used.
    EXPECT_EQ(impl(h).scale_x, 16);
    EXPECT_EQ(impl(h).position.longitude, 0.5);
    // The static form takes the place and size directly and needs no point object.
    EXPECT_EQ(gls_point::create_highlight(as_view(), latlon(0.1, 0.2), 7, colour, 0).impl() != nullptr, true);

    const latlon two[2] = {{0.1, 0.2}, {0.3, 0.4}};
    gls_points list;
    EXPECT_EQ(list.create_highlight(0, colour, 0).impl(), nullptr);
    ASSERT_TRUE(list.create());
    ASSERT_TRUE(list.set_points(as_view(), two, 2));
    gls_icon second = list.create_highlight(1, colour, 0);
    ASSERT_NE(second.impl(), nullptr);
    EXPECT_EQ(impl(second).position.latitude, 0.3);
    // No marker type was set on this list, so 8 comes from the state it has after creation.
    EXPECT_EQ(impl(second).scale_x, 8);
    // With two points the valid indices are 0 and 1; the first one past the end yields an empty
    // icon, not a highlight of the last point.
    EXPECT_EQ(list.create_highlight(2, colour, 0).impl(), nullptr);

    gls_colored_points coloured;
    ASSERT_TRUE(coloured.create());
    latloncolor e{};
    // Assigning through the base reference fills in the position and leaves the zeroed colour part
    // alone.
    static_cast<latlon &>(e) = two[0];
    ASSERT_TRUE(coloured.add(as_view(), e));
    EXPECT_NE(coloured.create_highlight(0, colour, 0).impl(), nullptr);
    EXPECT_EQ(coloured.create_highlight(1, colour, 0).impl(), nullptr);
}

TEST_F(Icons, RectanglesFramesAndScales)
{
    gls_icon i;
    EXPECT_FALSE(i.set_scale(1, 1));
    EXPECT_FALSE(i.set_rect_image(as_view(), latlon(0, 0), rect2i{-5, -5, 5, 5}, {1, 2, 3, 4}));
    EXPECT_EQ(i.create_highlight({1, 2, 3, 4}, 2).impl(), nullptr);
    ASSERT_TRUE(i.create(true));
    // A picture-less icon makes no frame.
    EXPECT_EQ(i.create_highlight({1, 2, 3, 4}, 2).impl(), nullptr);
    ASSERT_TRUE(i.set_rect_image(as_view(), latlon(0.3, 0.5), rect2i{-5, -5, 5, 5}, {1, 2, 3, 4}));
    point_2<float> o{0, 0};
    ASSERT_TRUE(i.get_relative_offset(o));
    // Both offsets in this test follow one pattern: x is (left - 1) / width + 0.5 and y is (top +
    // 1) / height. Here that is -6 / 10 + 0.5 = -0.1 and -4 / 10 = -0.4.
    EXPECT_FLOAT_EQ(o.x, -0.1f);
    EXPECT_FLOAT_EQ(o.y, -0.4f);
    EXPECT_EQ(impl(i).scale_x, 10);
    EXPECT_EQ(impl(i).scale_y, 10);

    // A zero scale is stored (and hides the icon); a negative one is refused and changes nothing.
    EXPECT_TRUE(i.set_scale(0, 1));
    EXPECT_EQ(impl(i).scale_x, 0);
    EXPECT_FALSE(i.set_scale(-1, 1));
    // The x of 1 is valid by itself, yet x must stay 0 below: both values have to be accepted
    // before either is stored.
    EXPECT_FALSE(i.set_scale(1, -1));
    EXPECT_EQ(impl(i).scale_x, 0);
    EXPECT_EQ(impl(i).scale_y, 1);

    // The frame of a 32 x 32 picture at scale 1: the box (-16, 0)-(16, 32) grown by 2, placed as
    // the rectangle left -18, top -2, 36 x 36.
    ASSERT_TRUE(i.set_image(as_view(), latlon(0.3, 0.5), picture(32, 32)));
    // Scale and offset are set again because the steps above left a zero x scale and a shifted
    // offset, and the expected frame assumes neither.
    ASSERT_TRUE(i.set_scale(1, 1));
    ASSERT_TRUE(i.set_relative_offset({0, 0}));
    // The 2 is added on each side, so 32 + 2 x 2 gives the side of 36.
    gls_icon frame = i.create_highlight({9, 9, 9, 255}, 2);
    ASSERT_NE(frame.impl(), nullptr);
    const gls_icon_impl &f = impl(frame);
    // The framed icon was created with true, but its frame does not take that over.
    EXPECT_FALSE(f.on_ground);
    EXPECT_EQ(f.view.get(), view.get());
    EXPECT_EQ(f.scale_x, 36);
    EXPECT_EQ(f.scale_y, 36);
    EXPECT_FLOAT_EQ(f.relative_offset.x, -19.0f / 36 + 0.5f);
    EXPECT_FLOAT_EQ(f.relative_offset.y, -1.0f / 36);
}

TEST_F(Icons, CaptionsBindOnlyWithAPictureAndRefuseBytesThatDoNotConvert)
{
    gls_icon i;
    EXPECT_FALSE(i.set_text(as_view(), L"x"));
    ASSERT_TRUE(i.create(false));
    // Before a picture: stored, not bound, no redraw.
    ASSERT_TRUE(i.set_text(as_view(), L"Tokyo"));
    EXPECT_EQ(caption(i), L"Tokyo");
    EXPECT_EQ(impl(i).view.get(), nullptr);
    EXPECT_EQ(view->count("redraw"), 0u);
    ASSERT_TRUE(i.set_image(as_view(), latlon(0.3, 0.5), picture(4, 4)));
    EXPECT_EQ(impl(i).view.get(), view.get());
    EXPECT_EQ(caption(i), L"Tokyo");

    // Narrow texts are in the ANSI code page (CP932 here); a length counts bytes.
    ASSERT_EQ(get_ansi_code_page(), 932u);
    // Four bytes make two double-byte characters, so the caption must hold two wide characters and
    // not four.
    ASSERT_TRUE(i.set_text(as_view(), "\x93\x8c\x8b\x9e"));
    EXPECT_EQ(caption(i), L"\u6771\u4eac");
    ASSERT_TRUE(i.set_text(as_view(), "abcdef", 3));
    EXPECT_EQ(caption(i), L"abc");
    // For wide text the length counts characters, so 4 keeps the first word.
    ASSERT_TRUE(i.set_text(as_view(), L"wide text", 4));
    EXPECT_EQ(caption(i), L"wide");
    // A lead byte with no trail byte does not convert: refused, the caption kept.
    EXPECT_FALSE(i.set_text(as_view(), "ab\x82"));
    EXPECT_EQ(caption(i), L"wide");
    // Null texts empty the caption.
    ASSERT_TRUE(i.set_text(as_view(), static_cast<const char *>(nullptr)));
    EXPECT_EQ(caption(i), L"");
    ASSERT_TRUE(i.set_text(as_view(), L"x"));
    // A length given with a null text must not lead to a read of five characters.
    ASSERT_TRUE(i.set_text(as_view(), static_cast<const wchar_t *>(nullptr), 5));
    EXPECT_EQ(caption(i), L"");

    // The back colour follows the change protocol on all four components.
    view->calls.clear();
    // Setting the value that is already stored counts as no change and asks for no redraw.
    ASSERT_TRUE(i.set_back_color({0, 0, 0, 0}));
    EXPECT_EQ(view->count("redraw"), 0u);
    // Text and back colour each ask for a redraw of their own, hence two. The back colour differs
    // from the stored one in alpha alone, so alpha must take part in the comparison.
    ASSERT_TRUE(i.set_color({1, 0, 0, 1}, {0, 0, 0, 0.5f}));
    EXPECT_EQ(view->count("redraw"), 2u);
    EXPECT_EQ(view->count("shape_changed"), 0u); // never cached
    color_4<float> text{}, back{};
    ASSERT_TRUE(i.get_text_color(text));
    ASSERT_TRUE(i.get_back_color(back));
    EXPECT_EQ(text.g, 0);
    EXPECT_EQ(back.a, 0.5f);

    // Cleared: no picture, no caption, still bound.
    ASSERT_TRUE(i.set_text(as_view(), L"again"));
    ASSERT_TRUE(i.clear());
    EXPECT_TRUE(impl(i).picture.empty());
    EXPECT_EQ(caption(i), L"");
    EXPECT_EQ(impl(i).view.get(), view.get());
}

TEST_F(Icons, FloatingIconsStandAboveTheTerrain)
{
    const latlon_range range{0.3, 0.5, 0.302, 0.502};
    const latlon at = range.center();
    // Flat at 100 m; a surface in mode 2 carries no heights.
    detail::draped_tile t = scene_test::make_tile(12, range, [](int, int) { return 100.0; });
    detail::tile_overlay_context c;
    c.surface = t.surface;
    c.range = range;
    gls_icon ground, floating;
    ASSERT_TRUE(ground.create(true));
    ASSERT_TRUE(floating.create(false));
    ASSERT_TRUE(ground.set_position(as_view(), at));
    ASSERT_TRUE(floating.set_position(as_view(), at));
    // The tile's east-west extent in radians; the expected float scale is proportional to it.
    const double span = range.east - range.west;
    // The expected height is the terrain height, plus 5 x float scale + 10 for a floating icon.
    // Mode 3 supplies the terrain's 100, the other modes count as 0, and with a zero float scale
    // just the 10 remains.
    const struct
    {
        int mode;
        double float_scale, on_ground, above;
    } cases[] = {{3, span * detail::kFloatScalePerRadian, 100, 100 + 5 * span * detail::kFloatScalePerRadian + 10},
                 {2, span * detail::kFloatScalePerRadian, 0, 5 * span * detail::kFloatScalePerRadian + 10},
                 {5, 0, 0, 10}};
    for (const auto &k : cases)
    {
        // The context refers to the same surface as the tile, so a mode set through the tile is
        // seen by icon_height.
        t.surface->mode = k.mode;
        c.float_scale = k.float_scale;
        EXPECT_NEAR(detail::icon_height(impl(ground), c), k.on_ground, 0.01) << k.mode;
        EXPECT_NEAR(detail::icon_height(impl(floating), c), k.above, 0.01) << k.mode;
    }
}

TEST_F(Icons, HitBoxIsThePictureAtItsScaleMovedByTheOffset)
{
    std::vector<platform::RECT> boxes;
    // The hook accepts whatever it is asked and records the box, so a refused hit test that adds
    // no box was turned down before the view was consulted.
    view->hit = [&](const platform::POINT &, const latlon &, const platform::RECT &r, int)
    {
        boxes.push_back(r);
        return true;
    };
    gls_hittest_info info{{100, 100}, {0, 0}, 0, 1};
    gls_icon i;
    EXPECT_FALSE(i.hittest(info));
    ASSERT_TRUE(i.create(true));
    EXPECT_FALSE(i.hittest(info)); // no picture, no view
    i.impl()->view = nullptr;
    // The picture is put in place directly because set_image would also bind the view, and this
    // case needs a picture without one.
    impl(i).picture = picture(32, 16);
    EXPECT_FALSE(i.hittest(info)); // unbound
    ASSERT_TRUE(i.set_image(as_view(), latlon(0.3, 0.5), picture(32, 16)));
    ASSERT_TRUE(i.set_scale(1.5f, 2));
    ASSERT_TRUE(i.set_relative_offset({3, -1.5f}));
    EXPECT_TRUE(i.hittest(info));
    ASSERT_EQ(boxes.size(), 1u);
    // The box is 32 x 1.5 = 48 wide, centred on the position, and 16 x 2 = 32 high, starting at
    // it. The relative offset is not part of the box; it reaches the view separately, multiplied
    // by the scale.
    EXPECT_EQ(boxes[0].left, -24);
    EXPECT_EQ(boxes[0].top, 0);
    EXPECT_EQ(boxes[0].right, 24);
    EXPECT_EQ(boxes[0].bottom, 32);
    EXPECT_EQ(view->last_hit_offset.x, 5); // 4.5 + 0.5
    EXPECT_EQ(view->last_hit_offset.y, -2); // -3 + 0.5, towards zero
    // One zero scale component is enough to hide the icon: the hit test fails and no second box is
    // recorded.
    ASSERT_TRUE(i.set_scale(0, 2));
    EXPECT_FALSE(i.hittest(info));
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace icon_tests
