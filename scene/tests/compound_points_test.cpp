// Compound point sets: items under their idents (order, styles, visibility, locations, bounds),
// labels and their conversion from the ANSI code page, the automatic label offset, the hit test
// and the highlights on a headless view; then drawn on a flat tile seen from above (marker and
// label in place, label under the marker, size classes, halo, resolution), and the heights they
// stand at over a terrain tile.
#include "gl_recorder.h"
#include "shape_render_fixture.h"

#include "objects/compound_points.h"
#include "shapes/draping_passes.h"
#include "shapes/marker_impl.h"

#include <orva/scene/draw_context.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace compound_points_tests
{
using namespace ORVA;
using scene_test::box_of;
using scene_test::image;
using scene_test::pixel_box;
using scene_test::rgba;

namespace
{
constexpr int32_t kAuto = 0x7FFFFFFF;

__gls_compound_point_style style_of(const void *ident, point_marker_type type = point_marker_square, int size = 12)
{
    __gls_compound_point_style s;
    s.ident = ident;
    s.fill_color = {255, 0, 0, 255};
    s.outline_color = {0, 0, 0, 0};
    s.marker_type = type;
    s.size = size;
    s.text_color = {255, 255, 0, 255};
    s.back_color = {0, 0, 0, 0};
    s.font = 2;
    s.visible = true;
    return s;
}

gls_compound_points_impl &impl_of(const gls_compound_points &p)
{
    return *static_cast<gls_compound_points_impl *>(p.impl());
}

bool same_range(const latlon_range &a, const latlon_range &b)
{
    return a.south == b.south && a.west == b.west && a.north == b.north && a.east == b.east;
}

class CompoundPoints : public scene_test::shape_view_fixture
{
protected:
    // Keys whose addresses ascend with their index.
    char keys[4] = {};
};
} // namespace

TEST_F(CompoundPoints, EmptyHandleAndRenderOrders)
{
    gls_compound_points p;
    const __gls_compound_point_style s = style_of(keys);
    __gls_compound_point_style out = s;
    latlon where;
    point2i offset;
    EXPECT_FALSE(p.add(latlon(0.3, 0.5), s));
    EXPECT_FALSE(p.finish(as_view()));
    EXPECT_FALSE(p.clear());
    EXPECT_FALSE(p.exists(keys));
    EXPECT_EQ(p.count(), 0u);
    EXPECT_FALSE(p.set_location(keys, where));
    EXPECT_FALSE(p.get_location(keys, where));
    EXPECT_FALSE(p.set_style(s));
    EXPECT_FALSE(p.get_style(out));
    EXPECT_FALSE(p.set_item_visible(keys, false));
    EXPECT_FALSE(p.set_text(keys, L"a"));
    EXPECT_EQ(p.get_text(keys), nullptr);
    EXPECT_FALSE(p.set_text_offset(keys, {1, 2}));
    EXPECT_FALSE(p.clear_text_offset(keys));
    EXPECT_FALSE(p.get_text_offset(keys, offset));
    EXPECT_EQ(p.hittest(gls_hittest_info{{0, 0}, {0, 0}, 0, 0}), -1);
    EXPECT_EQ(p.create_highlight(keys, {255, 0, 0, 255}, 0).impl(), nullptr);
    EXPECT_EQ(p.create_highlight(0u, {255, 0, 0, 255}, 0).impl(), nullptr);

    // The flag byte is the render order, 1 or 2 kept, else 0: never cached, never 3-D.
    const struct
    {
        int order;
        uint8_t flags;
    } orders[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto &o : orders)
    {
        gls_compound_points q;
        ASSERT_TRUE(q.create(glsRenderOrder(o.order)));
        EXPECT_EQ(q.impl()->list_byte, o.flags) << o.order;
        // A second create keeps the implementation.
        glshape_impl *first = q.impl();
        EXPECT_TRUE(q.create(gls_render_order_last));
        EXPECT_EQ(q.impl(), first);
    }
}

TEST_F(CompoundPoints, ItemsUnderTheirIdentsStylesAndLocations)
{
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    const latlon a(0.30, 0.50), b(0.31, 0.52), c(0.29, 0.49);
    // Types outside 0 to 10 (as unsigned) are refused and add nothing.
    EXPECT_FALSE(p.add(a, style_of(&keys[1], point_marker_type(11))));
    EXPECT_FALSE(p.add(a, style_of(&keys[1], point_marker_type(-1))));
    EXPECT_EQ(p.count(), 0u);
    ASSERT_TRUE(p.add(a, style_of(&keys[2], point_marker_diamond)));
    ASSERT_TRUE(p.add(b, style_of(&keys[1], point_marker_square, 13)));
    ASSERT_TRUE(p.add(c, style_of(&keys[2], point_marker_circle)));
    EXPECT_EQ(p.count(), 3u);
    EXPECT_TRUE(p.exists(&keys[2]));
    EXPECT_FALSE(p.exists(&keys[0]));
    // Adding neither binds nor redraws, and the bounds wait for finish.
    EXPECT_EQ(impl_of(p).view.get(), nullptr);
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range{0, 0, 0, 0}));
    ASSERT_TRUE(p.finish(as_view()));
    EXPECT_EQ(view->shape_lists[0].count, 1u);
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range(0.29, 0.49, 0.31, 0.52)));

    // Iteration: ascending ident, then insertion order.
    std::vector<const void *> idents;
    std::vector<int32_t> types;
    for (const auto &e : impl_of(p).items)
    {
        idents.push_back(e.second.ident);
        types.push_back(e.second.style.marker_type);
    }
    EXPECT_EQ(idents, (std::vector<const void *>{&keys[1], &keys[2], &keys[2]}));
    EXPECT_EQ(types, (std::vector<int32_t>{point_marker_square, point_marker_diamond, point_marker_circle}));

    // Size 13 draws in the 16-pixel class; the style keeps the size asked for.
    __gls_compound_point_style out = style_of(&keys[1]);
    ASSERT_TRUE(p.get_style(out));
    EXPECT_EQ(out.size, 13);
    EXPECT_EQ(impl_of(p).items.find(&keys[1])->second.size_class, 3u);
    // The first item of an ident answers.
    out.ident = &keys[2];
    ASSERT_TRUE(p.get_style(out));
    EXPECT_EQ(out.marker_type, point_marker_diamond);
    latlon where;
    ASSERT_TRUE(p.get_location(&keys[2], where));
    EXPECT_EQ(where.latitude, a.latitude);
    EXPECT_FALSE(p.get_location(&keys[0], where));

    // set_style: type 11 and unknown idents refused; type 10 changes both items of the ident.
    view->calls.clear();
    EXPECT_FALSE(p.set_style(style_of(&keys[2], point_marker_type(11))));
    EXPECT_FALSE(p.set_style(style_of(&keys[0])));
    EXPECT_EQ(view->count("redraw"), 0u);
    __gls_compound_point_style restyle = style_of(&keys[2], point_marker_diamond, 21);
    restyle.fill_color = {0, 255, 0, 255};
    ASSERT_TRUE(p.set_style(restyle));
    EXPECT_EQ(view->count("redraw"), 1u);
    for (auto [it, end] = impl_of(p).items.equal_range(&keys[2]); it != end; ++it)
    {
        EXPECT_EQ(it->second.style.marker_type, point_marker_diamond);
        EXPECT_EQ(it->second.style.fill_color.g, 255);
        EXPECT_EQ(it->second.size_class, 5u);
    }

    // Moving an ident moves all of its items and the bounds; an equal place does not redraw.
    view->calls.clear();
    EXPECT_FALSE(p.set_location(&keys[0], a));
    ASSERT_TRUE(p.set_location(&keys[2], latlon(0.33, 0.51)));
    EXPECT_EQ(view->count("redraw"), 1u);
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range(0.31, 0.51, 0.33, 0.52)));
    ASSERT_TRUE(p.set_location(&keys[2], latlon(0.33, 0.51)));
    EXPECT_EQ(view->count("redraw"), 1u);
    // Items added after finish wait for the next bounds update.
    ASSERT_TRUE(p.add(latlonalt(0.1, 0.1, 50), style_of(&keys[3])));
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range(0.31, 0.51, 0.33, 0.52)));
    EXPECT_TRUE(impl_of(p).items.find(&keys[3])->second.has_altitude);
    EXPECT_EQ(impl_of(p).items.find(&keys[3])->second.altitude, 50.0);
    EXPECT_FALSE(impl_of(p).items.find(&keys[1])->second.has_altitude);

    // Visibility: an unknown ident is no error.
    view->calls.clear();
    EXPECT_TRUE(p.set_item_visible(&keys[0], false));
    EXPECT_TRUE(p.set_item_visible(&keys[2], false));
    EXPECT_EQ(view->count("redraw"), 2u);
    out.ident = &keys[2];
    ASSERT_TRUE(p.get_style(out));
    EXPECT_FALSE(out.visible);

    // Clear keeps the binding.
    ASSERT_TRUE(p.clear());
    EXPECT_EQ(p.count(), 0u);
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range{0, 0, 0, 0}));
    EXPECT_EQ(view->shape_lists[0].count, 1u);
    ASSERT_TRUE(p.finish(as_view()));
    EXPECT_TRUE(same_range(impl_of(p).bounds, latlon_range{0, 0, 0, 0}));
}

TEST_F(CompoundPoints, LabelsTheirConversionAndOffsets)
{
    ASSERT_TRUE(platform::set_ansi_code_page(932));
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.add(latlon(0.3, 0.5), style_of(&keys[1])));
    ASSERT_TRUE(p.add(latlon(0.3, 0.6), style_of(&keys[1])));
    ASSERT_TRUE(p.add(latlon(0.3, 0.7), style_of(&keys[2])));
    ASSERT_TRUE(p.finish(as_view()));
    const auto text_of = [&](const void *ident) {
        const CStringW *t = p.get_text(ident);
        return t != nullptr ? std::wstring(t->GetString(), size_t(t->GetLength())) : std::wstring(L"(none)");
    };
    // Every item of the ident takes the text; the others keep theirs.
    view->calls.clear();
    ASSERT_TRUE(p.set_text(&keys[1], L"Osaka"));
    EXPECT_EQ(view->count("redraw"), 1u);
    for (auto [it, end] = impl_of(p).items.equal_range(&keys[1]); it != end; ++it)
        EXPECT_EQ(std::wstring(it->second.text.GetString()), L"Osaka");
    EXPECT_EQ(text_of(&keys[2]), L"");
    EXPECT_EQ(text_of(&keys[0]), L"(none)");
    EXPECT_FALSE(p.set_text(&keys[0], L"x"));

    // The narrow forms convert from CP932; the length forms take that many characters.
    const struct
    {
        const char *what;
        bool (*set)(gls_compound_points &, const void *);
        std::wstring text;
    } narrow[] = {
        {"terminated", [](gls_compound_points &q, const void *k) { return q.set_text(k, "\x93\x8C\x8B\x9E"); },
         L"\u6771\u4eac"},
        {"length", [](gls_compound_points &q, const void *k) { return q.set_text(k, "\x93\x8C\x8B\x9E-x", 5u); },
         L"\u6771\u4eac-"},
        {"offset, length",
         [](gls_compound_points &q, const void *k) { return q.set_text(k, point2i{3, 4}, "Kobe!", 4u); }, L"Kobe"},
        {"wide length", [](gls_compound_points &q, const void *k) { return q.set_text(k, L"Nara-shi", 4u); },
         L"Nara"},
        {"half a character", [](gls_compound_points &q, const void *k) { return q.set_text(k, "A\x93", 2u); },
         L"A\ufffd"},
        {"null", [](gls_compound_points &q, const void *k) { return q.set_text(k, static_cast<const char *>(nullptr)); },
         L""},
        {"length 0", [](gls_compound_points &q, const void *k) { return q.set_text(k, L"Kyoto", 0u); }, L""},
    };
    for (const auto &n : narrow)
    {
        ASSERT_TRUE(p.set_text(&keys[1], L"old"));
        EXPECT_TRUE(n.set(p, &keys[1])) << n.what;
        EXPECT_EQ(text_of(&keys[1]), n.text) << n.what;
    }

    // Offsets: automatic for the forms without one, as given otherwise, for every item.
    point2i offset{0, 0};
    ASSERT_TRUE(p.set_text(&keys[1], point2i{-5, 7}, L"A"));
    for (auto [it, end] = impl_of(p).items.equal_range(&keys[1]); it != end; ++it)
        EXPECT_EQ(it->second.offset.y, 7);
    ASSERT_TRUE(p.get_text_offset(&keys[1], offset));
    EXPECT_EQ(offset.x, -5);
    ASSERT_TRUE(p.set_text(&keys[1], "B"));
    ASSERT_TRUE(p.get_text_offset(&keys[1], offset));
    EXPECT_EQ(offset.x, kAuto);
    EXPECT_EQ(offset.y, kAuto);
    ASSERT_TRUE(p.set_text_offset(&keys[1], {2, 0x7FFFFFFF}));
    ASSERT_TRUE(p.get_text_offset(&keys[1], offset));
    EXPECT_EQ(offset.x, 2);
    EXPECT_EQ(offset.y, kAuto);
    ASSERT_TRUE(p.clear_text_offset(&keys[1]));
    ASSERT_TRUE(p.get_text_offset(&keys[1], offset));
    EXPECT_EQ(offset.x, kAuto);
    EXPECT_FALSE(p.set_text_offset(&keys[0], {0, 0}));
    EXPECT_FALSE(p.get_text_offset(&keys[0], offset));
}

TEST(CompoundPointLabels, AutomaticOffsetCentresAndLiftsByTheMarkerSize)
{
    gls_compound_points_impl::point_item item;
    item.size_class = 2; // 12 pixels
    const size2i extent{41, 14};
    const struct
    {
        point2i stored;
        int32_t dpi;
        point2i drawn;
    } rows[] = {
        {{kAuto, kAuto}, 96, {-20, 12}},
        {{kAuto, kAuto}, 144, {-20, 18}},
        {{kAuto, 3}, 144, {-20, 3}},
        {{-7, kAuto}, 96, {-7, 12}},
        {{-7, 5}, 96, {-7, 5}},
    };
    for (const auto &r : rows)
    {
        item.offset = r.stored;
        const point2i o = gls_compound_points_impl::label_offset(item, extent, r.dpi);
        EXPECT_EQ(o.x, r.drawn.x) << r.stored.x << "," << r.stored.y << " at " << r.dpi;
        EXPECT_EQ(o.y, r.drawn.y) << r.stored.x << "," << r.stored.y << " at " << r.dpi;
    }
    item.size_class = 5; // 24 pixels, at 120 dpi 30
    item.offset = {kAuto, kAuto};
    EXPECT_EQ(gls_compound_points_impl::label_offset(item, {0, 0}, 120).y, 30);
}

TEST_F(CompoundPoints, HitTestCountsHiddenItemsAndUsesTheMarkerBox)
{
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    const latlon a(0.30, 0.50), b(0.31, 0.51), c(0.32, 0.52);
    ASSERT_TRUE(p.add(a, style_of(&keys[1], point_marker_square, 8)));
    ASSERT_TRUE(p.add(b, style_of(&keys[2], point_marker_square, 13)));
    ASSERT_TRUE(p.add(c, style_of(&keys[2], point_marker_square, 13)));
    const gls_hittest_info info{{40, 50}, {0, 0}, 0, 1};
    EXPECT_EQ(p.hittest(info), -1) << "not bound";
    ASSERT_TRUE(p.finish(as_view()));

    // The view answers for the item at c only, and records the boxes it was asked about.
    std::vector<latlon> asked;
    std::vector<platform::RECT> boxes;
    view->hit = [&](const platform::POINT &pt, const latlon &anchor, const platform::RECT &rect, int pane) {
        EXPECT_EQ(pt.x, 40);
        EXPECT_EQ(pt.y, 50);
        EXPECT_EQ(pane, 1);
        asked.push_back(anchor);
        boxes.push_back(rect);
        return anchor.latitude == c.latitude;
    };
    EXPECT_EQ(p.hittest(info), 2);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(boxes[0].left, -4);
    EXPECT_EQ(boxes[0].bottom, 4);
    EXPECT_EQ(boxes[1].left, -8) << "size 13 is the 16-pixel class";
    EXPECT_EQ(boxes[1].top, -8);
    EXPECT_EQ(boxes[1].right, 8);
    EXPECT_EQ(view->last_hit_offset.x, 0);
    EXPECT_EQ(view->last_hit_offset.y, 0);

    // A hidden item is not asked about but keeps its place in the count.
    asked.clear();
    ASSERT_TRUE(p.set_item_visible(&keys[1], false));
    EXPECT_EQ(p.hittest(info), 2);
    EXPECT_EQ(asked.size(), 2u);
    view->hit = [](const platform::POINT &, const latlon &, const platform::RECT &, int) { return false; };
    EXPECT_EQ(p.hittest(info), -1);
    ASSERT_TRUE(p.clear());
    EXPECT_EQ(p.hittest(info), -1);
}

TEST_F(CompoundPoints, HighlightsAreSquaresOfTheNominalSize)
{
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    const latlon a(0.30, 0.50), b(0.31, 0.51);
    ASSERT_TRUE(p.add(b, style_of(&keys[2], point_marker_square, 17)));
    ASSERT_TRUE(p.add(a, style_of(&keys[1], point_marker_square, 10)));
    ASSERT_TRUE(p.finish(as_view()));
    const color_4<unsigned char> colour{0, 255, 255, 255};
    // By ident and by iteration index (keys[1] comes first) alike.
    const gls_icon by_ident = p.create_highlight(&keys[2], colour, 7);
    const gls_icon by_index = p.create_highlight(1u, colour, 0);
    const gls_icon expected = detail::make_point_highlight(as_view(), b, 20, colour);
    for (const gls_icon *icon : {&by_ident, &by_index})
    {
        ASSERT_NE(icon->impl(), nullptr);
        EXPECT_TRUE(same_range(icon->impl()->bounds, latlon_range(b, b)));
        EXPECT_EQ(icon->impl()->view.get(), view.get());
        point_2<float> o, e;
        ASSERT_TRUE(icon->get_relative_offset(o));
        ASSERT_TRUE(expected.get_relative_offset(e));
        EXPECT_EQ(o.x, e.x);
        EXPECT_EQ(o.y, e.y);
    }
    const gls_icon first = p.create_highlight(0u, colour, 0);
    ASSERT_NE(first.impl(), nullptr);
    EXPECT_TRUE(same_range(first.impl()->bounds, latlon_range(a, a)));
    EXPECT_EQ(p.create_highlight(2u, colour, 0).impl(), nullptr);
    EXPECT_EQ(p.create_highlight(&keys[0], colour, 0).impl(), nullptr);
}

// --- drawing ---

namespace
{
using scene_test::H;
using scene_test::kClear;
using scene_test::W;

const rgba kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255};
// The middle of a pixel near the tile centre.
const latlon kPoint(0.301 + 50 / 6370000.0, 0.501 + 50 / (6370000.0 * std::cos(0.301)));

class CompoundPointsRender : public scene_test::shape_render_fixture
{
protected:
    glfont_impl *font(font_type type) const { return view->resources.fonts[type].horizontal.sets[0].get(); }
    char keys[4] = {};
};
} // namespace

TEST_F(CompoundPointsRender, MarkerAtThePointWithItsLabelCentredAbove)
{
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.add(kPoint, style_of(&keys[1], point_marker_square, 12)));
    const wchar_t *text = L"Sendai";
    ASSERT_TRUE(p.set_text(&keys[1], text));
    ASSERT_TRUE(p.finish(as_view()));
    const auto [px, py] = pixel(kPoint);
    glfont_impl *f = font(2);
    ASSERT_NE(f, nullptr);
    const size2i extent = f->get_extent(text);
    const rect2i cell = f->get_bounds(text);

    const struct
    {
        int32_t dpi;
        int lift;
    } rows[] = {{96, 12}, {144, 18}};
    for (const auto &r : rows)
    {
        dpi = r.dpi;
        const image img = draw();
        save(img, r.dpi == 96 ? "" : ".144dpi");
        // The marker: its fill centred on the point's pixel.
        const pixel_box marker = box_of(img, kRed, 8);
        ASSERT_GT(marker.count, 0) << r.dpi;
        EXPECT_LE(std::abs((marker.x0 + marker.x1) / 2 - px), 1);
        EXPECT_LE(std::abs((marker.y0 + marker.y1) / 2 - py), 1);
        // The label: its cell starts half the text's width left of the point and the lift above
        // it, and holds the ink.
        const pixel_box ink = box_of(img, kYellow, 60);
        ASSERT_GT(ink.count, 0) << r.dpi;
        const int x = px - extent.width / 2, y = py + r.lift;
        EXPECT_NEAR(ink.x0, x + std::min(cell.left, cell.right), 1) << r.dpi;
        EXPECT_LE(ink.x1, x + std::max(cell.left, cell.right)) << r.dpi;
        EXPECT_GE(ink.y0, y + std::min(cell.top, cell.bottom)) << r.dpi;
        EXPECT_LE(ink.y1, y + std::max(cell.top, cell.bottom) - 1) << r.dpi;
        EXPECT_GT(ink.y0, marker.y1) << "above the marker";
    }
}

TEST_F(CompoundPointsRender, LabelUnderTheMarkerMeasuredInTypeTwoWithItsHalo)
{
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    ASSERT_TRUE(p.add(kPoint, style_of(&keys[1], point_marker_square, 16)));
    ASSERT_TRUE(p.finish(as_view()));
    const image alone = draw();
    const pixel_box marker = box_of(alone, kRed, 8);
    ASSERT_GT(marker.count, 0);

    // A label across the marker: the marker covers it.
    ASSERT_TRUE(p.set_text(&keys[1], point2i{-12, -6}, L"MMMMMM"));
    image img = draw();
    save(img);
    const pixel_box ink = box_of(img, kYellow, 60);
    ASSERT_GT(ink.count, 0);
    EXPECT_LT(ink.x0, marker.x0);
    EXPECT_GT(ink.x1, marker.x1);
    const pixel_box over = box_of(img, kRed, 8);
    EXPECT_EQ(over.count, marker.count) << "the label is drawn first";
    EXPECT_EQ(over.x0, marker.x0);
    EXPECT_EQ(over.y0, marker.y0);
    EXPECT_EQ(box_of(img, kBlack, 40).count, 0) << "no back colour, no halo";

    // Its own type draws, type 2 measures: an automatic x centres by the type-2 width.
    __gls_compound_point_style s = style_of(&keys[1], point_marker_square, 16);
    s.font = 6;
    s.back_color = {0, 0, 0, 255};
    ASSERT_TRUE(p.set_style(s));
    const wchar_t *text = L"Naha";
    ASSERT_TRUE(p.set_text(&keys[1], text));
    img = draw();
    save(img, ".type6");
    const auto [px, py] = pixel(kPoint);
    glfont_impl *big = font(6);
    ASSERT_NE(big, nullptr);
    const rect2i cell = big->get_bounds(text);
    const int x = px - font(2)->get_extent(text).width / 2;
    const pixel_box big_ink = box_of(img, kYellow, 60);
    ASSERT_GT(big_ink.count, 0);
    // (The larger face's side bearing is wider; centring by its own width would start 10 pixels left.)
    EXPECT_GE(big_ink.x0, x + std::min(cell.left, cell.right));
    EXPECT_LE(big_ink.x0, x + std::min(cell.left, cell.right) + 3);
    EXPECT_LT(px - big->get_extent(text).width / 2, x - 6);
    EXPECT_GT(big_ink.height(), 14) << "the 24-pixel face";
    EXPECT_GE(big_ink.y0, py + 16 + std::min(cell.top, cell.bottom));
    // The back colour draws the fat glyphs around the text.
    const pixel_box halo = box_of(img, kBlack, 40);
    EXPECT_GT(halo.count, 0);
    EXPECT_LE(halo.x0, big_ink.x0);
    EXPECT_GE(halo.x1, big_ink.x1);
}

TEST_F(CompoundPointsRender, SizeClassesTypesAndVisibility)
{
    // Size 13 draws exactly what a 16-pixel point marker draws.
    gls_point reference;
    ASSERT_TRUE(reference.create());
    ASSERT_TRUE(reference.set_marker_type(point_marker_circle, 16));
    ASSERT_TRUE(reference.set_color({1, 0, 0, 1}, {1, 1, 1, 1}));
    ASSERT_TRUE(reference.set_point(as_view(), kPoint));
    const image expected = draw();
    ASSERT_TRUE(reference.detach());

    gls_compound_points p;
    ASSERT_TRUE(p.create());
    __gls_compound_point_style s = style_of(&keys[1], point_marker_circle, 13);
    s.outline_color = {255, 255, 255, 255};
    ASSERT_TRUE(p.add(kPoint, s));
    ASSERT_TRUE(p.finish(as_view()));
    image img = draw();
    save(img);
    EXPECT_GT(box_of(img, kWhite, 8).count, 0);
    EXPECT_EQ(img.pixels, expected.pixels);

    // Type 10 draws; a hidden item draws nothing, label included.
    s.marker_type = point_marker_diamond;
    ASSERT_TRUE(p.set_style(s));
    ASSERT_TRUE(p.set_text(&keys[1], L"Hidden"));
    img = draw();
    EXPECT_GT(box_of(img, kRed, 8).count, 0);
    EXPECT_GT(box_of(img, kYellow, 60).count, 0);
    ASSERT_TRUE(p.set_item_visible(&keys[1], false));
    EXPECT_EQ(box_of(draw(), kClear, 2).count, W * H);
    // An item outside the tile is another tile's.
    ASSERT_TRUE(p.set_item_visible(&keys[1], true));
    ASSERT_TRUE(p.set_location(&keys[1], latlon(0.31, 0.501)));
    EXPECT_EQ(box_of(draw(), kClear, 2).count, W * H);
}

TEST_F(CompoundPointsRender, ItemsStandOnTheTerrainOrAtTheirAltitude)
{
    // A mode-0 tile 50 m high, lifted 10 m (float scale 10, floating ratio 1).
    tile = scene_test::make_tile(12, scene_test::kTile, [](int, int) { return 50.0; });
    tile.surface->mode = 0;
    gls_compound_points p;
    ASSERT_TRUE(p.create());
    const latlon ground(0.3012, 0.5011);
    ASSERT_TRUE(p.add(latlonalt(kPoint.latitude, kPoint.longitude, 100), style_of(&keys[1])));
    ASSERT_TRUE(p.add(ground, style_of(&keys[2])));
    ASSERT_TRUE(p.set_text(&keys[1], L"Up"));
    ASSERT_TRUE(p.finish(as_view()));

    begin_frame();
    detail::tile_overlay_context c;
    c.context = dc.get();
    c.surface = tile.surface;
    c.range = scene_test::kTile;
    c.float_scale = 10;
    std::vector<scene_test::gl_call> positions;
    {
        scene_test::gl_recorder recorder;
        impl_of(p).draw(c);
        positions = recorder.calls_of("glRasterPos3d");
    }
    // The label, the marker's fill, then the other marker's fill (no outlines).
    ASSERT_EQ(positions.size(), 3u);
    const auto at = [&](const latlon &q, double h) {
        const point_3<double> w = detail::sphere_point(q, h);
        return std::vector<double>{w.x - dc->origin.x, w.y - dc->origin.y, w.z - dc->origin.z};
    };
    const struct
    {
        size_t call;
        latlon where;
        double height;
    } rows[] = {{0, kPoint, 110}, {1, kPoint, 110}, {2, ground, 60}};
    for (const auto &r : rows)
    {
        const std::vector<double> e = at(r.where, r.height);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(positions[r.call].args[k], e[k], 1e-6) << "call " << r.call << " axis " << k;
    }

    // Over a surface without heights the item without altitude stands at the lift alone.
    tile.surface->mode = 2;
    {
        scene_test::gl_recorder recorder;
        impl_of(p).draw(c);
        positions = recorder.calls_of("glRasterPos3d");
    }
    ASSERT_EQ(positions.size(), 3u);
    const std::vector<double> e = at(ground, 10);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(positions[2].args[k], e[k], 1e-6) << k;
}

} // namespace compound_points_tests
