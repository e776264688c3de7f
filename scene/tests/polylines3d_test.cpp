// The 3-D polylines, polygons and quad strips, and the chunked variant: what they accept and
// store, their items' styles and phases, and the distance fade, drawn headless from 20 km above.
#include "shapes3d_fixture.h"

#include "objects/polylines3d_impl.h"

#include <orva/scene/gls_polylines3d.h>

#include <list>
#include <vector>

namespace polylines3d_tests
{
using namespace ORVA;
using scene_test::H;
using scene_test::image;
using scene_test::rgba;
using scene_test::W;

namespace
{
const rgba kClear{20, 40, 60, 255};

__gls_compound_fill_style fill(const void *ident, color_4<unsigned char> c, int kind = 0, int pattern = 0)
{
    __gls_compound_fill_style s{};
    s.fill = {kind, pattern, c};
    s.ident = ident;
    s.visible = true;
    return s;
}
__gls_compound_line_style line(const void *ident, color_4<unsigned char> c, int style = 0)
{
    __gls_compound_line_style s{};
    s.line = {style, 3, c};
    s.ident = ident;
    s.visible = true;
    return s;
}

class Polylines3d : public scene_test::shapes3d_fixture
{
protected:
    void SetUp() override
    {
        shapes3d_fixture::SetUp();
        ASSERT_TRUE(shape.create());
    }
    void TearDown() override
    {
        shape.detach();
        huge.detach();
        shapes3d_fixture::TearDown();
    }
    gls_polylines3d_impl &impl() const { return *static_cast<gls_polylines3d_impl *>(shape.impl()); }
    // A square ring of half-size s metres around (e, n), anticlockwise or not, at 10 m.
    std::vector<point_3<double>> ring(double e, double n, double s, bool clockwise = false) const
    {
        std::vector<point_3<double>> r{at(e - s, n - s, 10), at(e + s, n - s, 10), at(e + s, n + s, 10),
                                       at(e - s, n + s, 10)};
        if (clockwise)
            std::reverse(r.begin(), r.end());
        return r;
    }
    rgba probe(const image &img, double e, double n) const
    {
        const auto [x, y] = pixel(e, n);
        return img.at(x, y);
    }

    gls_polylines3d shape;
    gls_huge_polylines3d huge;
};
} // namespace

TEST_F(Polylines3d, WhatIsAcceptedAndStored)
{
    static const int a = 0;
    const color_4<unsigned char> red{255, 0, 0, 255};
    const std::vector<point_3<double>> one{at(0, 0)};
    EXPECT_FALSE(shape.add_polyline(one, red));
    EXPECT_FALSE(shape.add_polyline(std::vector<point_3<double>>{at(0, 0), at(1, 0)},
                                    std::vector<color_4<unsigned char>>{red}, false));

    // The origin is the first point added; reversed polylines run last to first.
    ASSERT_TRUE(shape.add_polyline(std::vector<point_3<double>>{at(0, 0), at(100, 0), at(200, 0)},
                                   std::vector<color_4<unsigned char>>{red, red, red}, true));
    EXPECT_TRUE(impl().origin_set);
    EXPECT_EQ(impl().origin.x, at(0, 0).x);
    const auto *w = reinterpret_cast<const uint32_t *>(impl().buffer.index_store.cdata());
    EXPECT_EQ(w[0], uint32_t(detail::mode_line_strip));
    EXPECT_EQ(w[1], 3u);
    EXPECT_EQ((std::vector<uint32_t>(w + 4, w + 7)), (std::vector<uint32_t>{2, 1, 0}));

    // A refused item polyline still leaves its record.
    EXPECT_FALSE(shape.add_polyline(one, line(&a, red)));
    EXPECT_EQ(impl().items.count(&a), 1u);

    // Rings: trailing repeats of the first point are dropped.
    static const int b = 0, c = 0, d = 0;
    const struct
    {
        std::vector<point_3<double>> points;
        const void *key;
        bool accepted;
    } rings[] = {
        {{at(0, 0), at(1000, 0), at(0, 1000), at(0, 0)}, &b, true},
        {{at(0, 0), at(1000, 0), at(0, 0)}, &c, false},
        {{at(0, 0), at(1000, 0), at(0, 1000), at(0, 0), at(0, 0)}, &d, true},
    };
    for (const auto &r : rings)
        EXPECT_EQ(shape.add_polygon(r.points, fill(r.key, {0, 0, 255, 255})), r.accepted) << r.points.size();
    EXPECT_FALSE(shape.add_quad_strip(std::vector<point_3<double>>{at(0, 0), at(1, 0), at(2, 0)},
                                      fill(&a, {0, 0, 0, 255})));

    // Geographic rings compare latitude, longitude and altitude.
    const latlonalt_line_t closed = [&] {
        latlonalt_line_t l;
        for (const latlonalt &p : {geo(0, 0, 5), geo(1000, 0, 5), geo(0, 1000, 5), geo(0, 0, 5)})
            l.push_back(p);
        return l;
    }();
    EXPECT_TRUE(shape.add_polygon(closed, fill(&b, {0, 0, 255, 255})));

    // Styles by key: unknown keys are refused; widths and fills are normalised.
    EXPECT_FALSE(shape.set_linestyle(&one, {0, 1, red}));
    ASSERT_TRUE(shape.set_linestyle(&a, {0, 0, red}));
    EXPECT_EQ(int32_t(impl().items[&a].line.width), -1);
    ASSERT_TRUE(shape.set_linestyle(&a, {0, 35, red}));
    EXPECT_EQ(impl().items[&a].line.width, 20u);
    ASSERT_TRUE(shape.set_fillstyle(&b, {2, 40, {1, 2, 3, 4}}));
    EXPECT_EQ(impl().items[&b].fill.kind, 0);
    ASSERT_TRUE(shape.set_fillstyle(&b, {2, 41, {1, 2, 3, 4}}));
    EXPECT_EQ(impl().items[&b].fill.kind, 1);
    EXPECT_EQ(impl().items[&b].fill.colour.a, 0);
    ASSERT_TRUE(shape.set_default_linestyle({0, 35, red}));
    EXPECT_EQ(impl().default_line.width, 20u);

    // Fog parameters: an invalid set is zeroed.
    EXPECT_FALSE(shape.set_fog_parameters({100, 1000, 0.5f, 0.5f}));
    EXPECT_EQ(impl().fog_parameters.max_distance, 0);
    EXPECT_FALSE(shape.set_fog_parameters({100, 1000, 0.2f, 1.5f}));
    EXPECT_TRUE(shape.set_fog_parameters({100, 1000, 0.2f, 1.0f}));

    // finish on an empty shape: true, not bound.
    gls_polylines3d empty;
    ASSERT_TRUE(empty.create());
    EXPECT_TRUE(empty.finish(as_view()));
    EXPECT_FALSE(empty.impl()->view);
    ASSERT_TRUE(shape.clear());
    EXPECT_TRUE(impl().items.empty());
    EXPECT_TRUE(impl().origin_set) << "the origin stays";
}

TEST_F(Polylines3d, PolygonsHolesAndFillStyles)
{
    static const int a = 0, b = 0;
    // A square with a hole given in the same orientation, and under one key a second square.
    const std::list<std::vector<point_3<double>>> holes{ring(-2500, 0, 700)};
    ASSERT_TRUE(shape.add_polygon(ring(-2500, 0, 2000), holes, fill(&a, {255, 0, 0, 255})));
    ASSERT_TRUE(shape.add_polygon(ring(2500, 0, 2000, true), fill(&a, {0, 0, 255, 255})));
    ASSERT_TRUE(shape.finish(as_view()));
    image img = draw(1, 4, kClear);
    save(img);
    EXPECT_TRUE(img.near(pixel(-2500, 1500).first, pixel(-2500, 1500).second, rgba{0, 0, 255, 255}, 4))
        << "both polygons in the second style";
    EXPECT_TRUE(img.near(pixel(2500, 0).first, pixel(2500, 0).second, rgba{0, 0, 255, 255}, 4));
    EXPECT_TRUE(img.near(pixel(-2500, 0).first, pixel(-2500, 0).second, kClear, 4)) << "the hole";

    // set_fillstyle changes both; pattern 40 is solid, 41 no fill.
    ASSERT_TRUE(shape.set_fillstyle(&a, {2, 40, {0, 255, 0, 255}}));
    img = draw(1, 4, kClear);
    EXPECT_TRUE(img.near(pixel(-2500, 1500).first, pixel(-2500, 1500).second, rgba{0, 255, 0, 255}, 4));
    EXPECT_TRUE(img.near(pixel(2500, 0).first, pixel(2500, 0).second, rgba{0, 255, 0, 255}, 4));
    ASSERT_TRUE(shape.set_fillstyle(&a, {2, 41, {0, 255, 0, 255}}));
    EXPECT_EQ(draw(0, 4, kClear).count(kClear, 2), W * H);

    // A hidden item is not drawn; a quad strip fills its quads.
    ASSERT_TRUE(shape.add_quad_strip(std::vector<point_3<double>>{at(-1000, 3000, 10), at(-1000, 2000, 10),
                                                                  at(1000, 3000, 10), at(1000, 2000, 10),
                                                                  at(2000, 2000, 10)},
                                     fill(&b, {255, 255, 0, 255})));
    EXPECT_EQ(static_cast<gls_polylines3d_impl *>(shape.impl())->buffer.word_count() > 0, true);
    img = draw(1, 4, kClear);
    EXPECT_TRUE(img.near(pixel(0, 2500).first, pixel(0, 2500).second, rgba{255, 255, 0, 255}, 4));
    ASSERT_TRUE(shape.set_item_visible(&b, false));
    img = draw(1, 4, kClear);
    EXPECT_TRUE(img.near(pixel(0, 2500).first, pixel(0, 2500).second, kClear, 4));
}

TEST_F(Polylines3d, ItemPhasesAndPlainGroupsAmongItems)
{
    static const int a = 0;
    const std::vector<point_3<double>> across{at(-5000, 0, 10), at(5000, 0, 10)};
    const struct
    {
        int style;
        uint8_t alpha;
        int pass;
        bool drawn;
    } rows[] = {{0, 255, 1, true}, {0, 255, 2, false}, {5, 255, 1, false}, {0, 0, 0, false},
                {0, 200, 1, false}, {0, 200, 2, true}, {0, 200, 0, true}};
    for (const auto &row : rows)
    {
        ASSERT_TRUE(shape.clear());
        ASSERT_TRUE(shape.add_polyline(across, line(&a, {255, 0, 0, row.alpha}, row.style)));
        ASSERT_TRUE(shape.finish(as_view()));
        const image img = draw(row.pass);
        EXPECT_EQ(img.at(W / 2, H / 2).r > 100, row.drawn)
            << row.style << " " << int(row.alpha) << " " << row.pass;
    }

    // A plain polyline next to an item is drawn in the default style (green), not its vertex colours.
    ASSERT_TRUE(shape.set_default_linestyle({0, 3, {0, 255, 0, 255}}));
    ASSERT_TRUE(shape.add_polyline(std::vector<point_3<double>>{at(0, -5000, 10), at(0, 5000, 10)},
                                   color_4<unsigned char>{0, 0, 255, 255}));
    const image img = draw(0);
    save(img);
    EXPECT_TRUE(img.near(pixel(0, 3000).first, pixel(0, 3000).second, rgba{0, 255, 0, 255}, 8));
}

TEST_F(Polylines3d, DistanceFadeOfPlainLines)
{
    if (!view->resources.fog_program)
        view->resources.create_fog_shader();
    ASSERT_TRUE(view->resources.fog_program);
    // A white line across the view with a vertex at the centre of the probed pixel, the eye 550 m
    // above that vertex.
    ASSERT_TRUE(shape.set_default_linestyle({0, 5, {255, 255, 255, 255}}));
    ASSERT_TRUE(shape.add_polyline(std::vector<point_3<double>>{at(-3000, 50), at(50, 50), at(3000, 50)},
                                   color_4<unsigned char>{255, 255, 255, 255}));
    ASSERT_TRUE(shape.finish(as_view()));
    camera.eye = at(50, 50, 550);
    ASSERT_TRUE(shape.set_fog_parameters({100, 1000, 0.2f, 1.0f}));
    EXPECT_EQ(draw(0).at(W / 2, H / 2).r, 255) << "no fade until it is enabled";
    ASSERT_TRUE(shape.enable_fog(true));
    // Smooth shading carries the faded alphas along the segments.
    ASSERT_TRUE(shape.set_smooth_shading(true));
    image img = draw(0);
    save(img);
    EXPECT_NEAR(img.at(W / 2, H / 2).r, 153, 2) << "60 % of the alpha at 550 m";
    EXPECT_LT(img.at(pixel(2900, 50).first, H / 2).r, 80) << "farther along the line, fainter";
    // Invalid parameters turn the fade off.
    EXPECT_FALSE(shape.set_fog_parameters({100, 1000, 0.5f, 0.5f}));
    EXPECT_EQ(draw(0).at(W / 2, H / 2).r, 255);
}

TEST_F(Polylines3d, HugeVariantPlansChunks)
{
    ASSERT_TRUE(huge.create());
    auto &h = *static_cast<gls_huge_polylines3d_impl *>(huge.impl());
    const std::vector<point_3<double>> one{at(0, 0)};
    const std::vector<color_4<unsigned char>> one_colour{{255, 0, 0, 255}};
    EXPECT_FALSE(huge.add_polyline(one, one_colour, false)) << "nothing planned: past the last chunk";
    ASSERT_TRUE(huge.reserve(1));
    EXPECT_TRUE(h.chunks.empty()) << "fewer than 2 points plan nothing";
    // A polyline of 16777216 vertices fills the first chunk's plan; the next one starts another.
    ASSERT_TRUE(huge.reserve(16777216));
    ASSERT_TRUE(huge.reserve(2));
    ASSERT_EQ(h.chunks.size(), 2u);
    EXPECT_EQ(h.chunks[0].planned_vertices, 16777216u);
    EXPECT_EQ(h.chunks[1].planned_vertices, 2u);
    huge.clear();

    // Two chunks of two polylines each (the first chunk passes the limit with its second line).
    ASSERT_TRUE(huge.reserve(16777215));
    ASSERT_TRUE(huge.reserve(3));
    ASSERT_TRUE(huge.reserve(2));
    ASSERT_EQ(h.chunks.size(), 2u);
    // Small plans for the test: what is planned decides where the cursor moves.
    h.chunks[0].planned_vertices = 5;
    h.chunks[1].planned_vertices = 2;
    ASSERT_TRUE(huge.finish_reserve());
    EXPECT_TRUE(huge.add_polyline(one, one_colour, false)) << "one point: true, nothing stored";
    const std::vector<point_3<double>> across{at(-5000, 50, 10), at(50, 50, 10), at(5000, 50, 10)};
    const std::vector<color_4<unsigned char>> red(3, {255, 0, 0, 255});
    ASSERT_TRUE(huge.add_polyline(across, red, false));
    ASSERT_TRUE(huge.add_polyline(across, red, true));
    EXPECT_EQ(h.cursor, 1u);
    ASSERT_TRUE(huge.add_polyline(std::vector<point_3<double>>(across.begin(), across.begin() + 2),
                                  std::vector<color_4<unsigned char>>(2, {255, 0, 0, 255}), false));
    EXPECT_FALSE(huge.add_polyline(across, red, false)) << "past the last chunk";
    ASSERT_TRUE(huge.finish(as_view()));
    EXPECT_EQ(h.chunks[1].buffer->origin.x, h.origin.x);
    image img = draw(0);
    save(img);
    EXPECT_GT(img.at(W / 2, H / 2).r, 200);
    {
        scene_test::gl_recorder rec;
        draw(0);
        EXPECT_EQ(rec.count("glDrawElements"), 3u);
    }
}

} // namespace polylines3d_tests
