// Bezier curves, the terrain-following strip builder, the line segment sets and the draped colour
// mesh: their data, their per-tile geometry and headless renders looking down on one tile.
#include "shape_render_fixture.h"
#include "shapes/bezier_impl.h"
#include "shapes/linesegs_impl.h"
#include "shapes/strip_builder.h"

#include <orva/scene/gls_mesh2d.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace line_shapes_tests
{
using namespace ORVA;
using scene_test::group;
using scene_test::image;
using scene_test::rgba;

namespace
{
using scene_test::H;
using scene_test::kClear;
using scene_test::kTile;
using scene_test::W;

// The cubic Bezier point in Bernstein form, for each coordinate.
latlon bernstein(const latlon *p, double t)
{
    // The weights are the Bernstein polynomials of degree three and sum to 1 for every t. At t =
    // 0.5 they are 1/8, 3/8, 3/8 and 1/8. This closed form shares no code with the sampler it is
    // compared against.
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].latitude + b * p[1].latitude + c * p[2].latitude + d * p[3].latitude,
            a * p[0].longitude + b * p[1].longitude + c * p[2].longitude + d * p[3].longitude};
}

// Two cubic segments share the point at index 3: indices 0 to 3 are the first and 3 to 6 the
// second. Tests that need one segment pass only the first four points.
const latlon kControl[7] = {{0.3002, 0.5002}, {0.3018, 0.5006}, {0.3004, 0.5012}, {0.3016, 0.5018},
                            {0.3012, 0.5019}, {0.3006, 0.5016}, {0.3003, 0.5010}};

// Adds two ways to reach the built geometry: frame() goes through the whole pass sequence and
// gives pixels, while entries_of() builds one list for the tile and gives the buffers. Both work
// on the fixture's tile and view, so shapes bound earlier in a test are part of the result.
class LineShapes : public scene_test::shape_render_fixture
{
protected:
    // Every list through the passes of one pane frame on the tile.
    image frame()
    {
        begin_frame();
        detail::time_budget budget{0, 0, 0};
        detail::shape_pass_frame f;
        f.lists = view->shape_lists;
        f.tiles = {&tile};
        f.context = dc.get();
        f.budget = &budget;
        detail::run_shape_passes(f);
        return scene_test::read_framebuffer(W, H);
    }
    // The list's cached entries of the tile, built now.
    std::vector<detail::overlay_entry> &entries_of(int list, int order)
    {
        // The returned reference points into the tile's slot. A later build for the same order, a
        // frame or a new tile can replace its contents, so read what is needed before doing any of
        // these.
        begin_frame();
        detail::time_budget budget{0, 0, 0};
        detail::build_tile_overlays(tile, 0, view->shape_lists[list], order, *dc, budget);
        return tile.slots[order].entries;
    }
};

const latlon_line_t *curve_of(const gls_bezier &b)
{
    // The cast is unchecked: it holds because the implementation behind a gls_bezier is a
    // gls_bezier_impl. The pointer is into that object, so it shows later edits and must not
    // outlive the curve.
    return &static_cast<const gls_bezier_impl *>(b.impl())->points;
}

bool same(const latlon &a, const latlon &b)
{
    // Exact comparison on purpose: it is used for points that must be copied through unchanged,
    // where even a rounding difference is a failure.
    return a.latitude == b.latitude && a.longitude == b.longitude;
}
} // namespace

// --- Bezier curves ---

TEST(BezierSampling, SegmentsSamplesAndEnds)
{
    latlon_line_t out;
    // t runs 0.1, 0.2, ... by adding 0.1 while below 1: ten values.
    std::vector<double> ts;
    // The accumulated rounding matters. The tenth value comes out just below 1 and passes the loop
    // test, so counting to nine or computing i * 0.1 would not reproduce the sampler's points.
    for (double t = 0.1; t < 1; t += 0.1)
        ts.push_back(t);
    ASSERT_EQ(ts.size(), 10u);
    EXPECT_EQ(ts.back(), 0.9999999999999999);

    // One segment gives 12 points: its first control point, the ten sampled values of t and its
    // last control point. The tenth sample lies almost on the end point, yet both are stored.
    detail::sample_bezier(kControl, 4, out);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_TRUE(same(out[0], kControl[0]));
    EXPECT_TRUE(same(out[11], kControl[3]));
    // Sample i sits at out[i + 1] because out[0] holds the start point.
    for (size_t i = 0; i < 10; ++i)
    {
        const latlon b = bernstein(kControl, ts[i]);
        EXPECT_NEAR(out[i + 1].latitude, b.latitude, 1e-15) << i;
        EXPECT_NEAR(out[i + 1].longitude, b.longitude, 1e-15) << i;
    }
    // At t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_NEAR(out[5].latitude,
                (kControl[0].latitude + 3 * kControl[1].latitude + 3 * kControl[2].latitude + kControl[3].latitude) / 8,
                1e-15);
    EXPECT_NEAR(out[5].longitude,
                (kControl[0].longitude + 3 * kControl[1].longitude + 3 * kControl[2].longitude +
                 kControl[3].longitude) / 8,
                1e-15);

    // Only complete segments count: the first takes four points and each further one three more.
    // So 5 and 6 points give the same 12 samples as 4, and 7 give 12 + 11 = 23, the shared point
    // being stored once. The same vector is reused, so each call must also replace what the
    // previous one left, down to empty for 0 and 3 points.
    const struct
    {
        size_t controls, points;
    } sizes[] = {{0, 0}, {3, 0}, {4, 12}, {5, 12}, {6, 12}, {7, 23}};
    for (const auto &c : sizes)
    {
        detail::sample_bezier(kControl, c.controls, out);
        EXPECT_EQ(out.size(), c.points) << c.controls;
    }
    // The second segment starts at P3, right after the first one's last sample.
    detail::sample_bezier(kControl, 7, out);
    EXPECT_TRUE(same(out[11], kControl[3]));
    EXPECT_TRUE(same(out[22], kControl[6]));
}

TEST_F(LineShapes, BezierSettersAndHighlight)
{
    // Without create() the setter fails, while the getters still answer with the defaults, width 1
    // and a solid pattern.
    gls_bezier empty;
    EXPECT_FALSE(empty.set_width(3));
    EXPECT_EQ(empty.get_width(), 1);
    EXPECT_EQ(empty.get_stipple(), 0xFFFF);

    // Three points are too few for a segment. The call still succeeds and asks for a redraw, but
    // leaves an empty curve with zero bounds.
    gls_bezier b;
    ASSERT_TRUE(b.create(false));
    ASSERT_TRUE(b.set_control_points(as_view(), kControl, 3));
    EXPECT_TRUE(curve_of(b)->empty());
    EXPECT_EQ(b.impl()->bounds, latlon_range(0, 0, 0, 0));
    EXPECT_EQ(view->names(), "redraw");

    // The magnitude is limited to 20 and the sign is kept, so 25 becomes 20 and -30 becomes -20.
    // Zero is stored as -1.
    const struct
    {
        int given, stored;
    } widths[] = {{0, -1}, {25, 20}, {-30, -20}, {7, 7}, {-3, -3}};
    for (const auto &w : widths)
    {
        EXPECT_TRUE(b.set_width(w.given));
        EXPECT_EQ(b.get_width(), w.stored) << w.given;
    }
    // Style 2 gives the alternating pattern; the other values tried here, 5 and 7 included, give a
    // solid line.
    const struct
    {
        int32_t style;
        unsigned short pattern;
    } styles[] = {{2, 0xAAAA}, {7, 0xFFFF}, {5, 0xFFFF}, {0, 0xFFFF}};
    for (const auto &s : styles)
    {
        ASSERT_TRUE(b.set_linestyle({s.style, 4, {255, 0, 51, 102}}));
        EXPECT_EQ(b.get_stipple(), s.pattern) << s.style;
    }
    // The line style carries a width of its own, which has replaced the -3 left by the loop above.
    // Its colour bytes are stored as fractions of 255: 51 gives 0.2 and 102 gives 0.4.
    EXPECT_EQ(b.get_width(), 4);
    EXPECT_FLOAT_EQ(b.impl()->color[2], 0.2f);
    EXPECT_FLOAT_EQ(b.impl()->color[3], 0.4f);

    ASSERT_TRUE(b.set_control_points(as_view(), latlon_line_t(kControl, kControl + 4)));
    // 19 is chosen so that the highlight's extra 3 goes past 20: the result is 22, which shows
    // that the limit of set_width is not applied to a highlight. The highlight also takes its
    // cached flag from the argument, since b itself was created uncached.
    ASSERT_TRUE(b.set_width(19));
    gls_bezier h = b.create_highlight({0, 255, 0, 255}, 3, true);
    ASSERT_NE(h.impl(), nullptr);
    EXPECT_EQ(h.get_width(), 22);
    EXPECT_EQ(h.get_stipple(), 0xFFFF);
    EXPECT_TRUE(h.impl()->cached());
    EXPECT_EQ(curve_of(h)->size(), 12u);
    EXPECT_FLOAT_EQ(h.impl()->color[1], 1.0f);

    // The pick: near the curve's points, not beside them.
    const latlon on = (*curve_of(b))[5];
    EXPECT_TRUE(b.hittest({{0, 0}, on, 1e-5, 0}));
    EXPECT_FALSE(b.hittest({{0, 0}, {on.latitude + 5e-4, on.longitude}, 1e-5, 0}));
    EXPECT_TRUE(b.clear());
    EXPECT_TRUE(curve_of(b)->empty());
}

TEST_F(LineShapes, BezierDrawsInTheTranslucentPassOnly)
{
    const rgba red{255, 0, 0, 255};
    for (const bool cached : {false, true})
    {
        SCOPED_TRACE(cached);
        gls_bezier b;
        ASSERT_TRUE(b.create(cached));
        ASSERT_TRUE(b.set_floating_ratio(0));
        ASSERT_TRUE(b.set_linestyle({0, 3, {255, 0, 0, 255}}));
        ASSERT_TRUE(b.set_control_points(as_view(), kControl, 4));
        // draw() renders the pass held in this member, so it has to be set before each call.
        pass = 1;
        // The opaque pass: nothing, neither drawn at once nor from the kept entries.
        image img = draw();
        EXPECT_EQ(img.count(red, 40), 0);
        pass = 2;
        img = draw();
        save(img, cached ? ".cached" : ".uncached");
        EXPECT_GT(img.count(red, 40), 30);
        // The curve passes its middle sample.
        const auto [x, y] = pixel((*curve_of(b))[5]);
        // A line can be rasterised one pixel beside the projected point, so the neighbours to one
        // side in x and in y are accepted as well.
        EXPECT_TRUE(img.near(x, y, red, 60) || img.near(x + 1, y, red, 60) || img.near(x, y + 1, red, 60));
        if (cached)
        {
            // A curve's entries carry phase 2 although its colour is fully opaque. That is why the
            // opaque pass above left no red.
            const auto &entries = entries_of(8, 0);
            ASSERT_FALSE(entries.empty());
            for (const auto &e : entries)
                EXPECT_EQ(e.phase, 2);
        }
        // Take this curve out before the next round, whose first check expects an image without
        // any red.
        b.detach();
    }
}

// --- the strip builder ---

namespace
{
// Holds a strip builder with everything it points to. The builder keeps plain pointers to the
// buffer and the surface owned by the other members, so the parts belong together and a copy of
// the builder must not outlive them.
struct strip_fixture
{
    // The heights rise by a different step in each direction, so a sample taken at the wrong grid
    // crossing also shows up as a wrong altitude.
    detail::draped_tile tile = scene_test::make_tile(12, kTile, [](int i, int j) { return 40.0 * i + 25.0 * j; });
    intrusive_ptr<detail::line_buffer> buffer;
    detail::draped_strip_builder builder;

    // The builder and the buffer must have the same origin: vertices are stored as floats relative
    // to it, and reading them back adds the buffer's origin again. The lift of 2 is the value the
    // tests pass to the surface when they compute expected heights.
    explicit strip_fixture(bool height_mode)
    {
        detail::line_buffer::create(buffer);
        builder.buffer = buffer.get();
        builder.origin = detail::sphere_point(kTile.center(), 0);
        buffer->origin = builder.origin;
        builder.surface = tile.surface;
        builder.lift = 2;
        builder.height_mode = height_mode;
    }
    std::vector<group> groups() const { return scene_test::groups_of(*buffer); }
    // 12 is the vertex stride in bytes: three float coordinates and no colour.
    latlonalt vertex(uint32_t k) const { return scene_test::vertex_at(*buffer, k, 12); }
};
} // namespace

TEST(StripBuilder, SharedVerticesAndShortPieces)
{
    strip_fixture s(false);
    const latlon a(0.3005, 0.5005), b(0.3012, 0.5011), c(0.3016, 0.5004);
    // A single point makes no line, so neither a vertex nor a group appears.
    s.builder.add_polyline(&a, 1, nullptr);
    EXPECT_EQ(s.buffer->vertex_count(), 0u);
    EXPECT_TRUE(s.groups().empty());

    // Two equal points still make a strip, with the one stored vertex indexed twice. A strip needs
    // two indices, so the piece is kept even though it has no length.
    const latlon same_twice[2] = {a, a};
    s.builder.add_polyline(same_twice, 2, nullptr);
    ASSERT_EQ(s.buffer->vertex_count(), 1u);
    ASSERT_EQ(s.groups().size(), 1u);
    EXPECT_EQ(s.groups()[0].indices, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(s.groups()[0].mode, uint32_t(detail::mode_line_strip));

    // Two pieces meeting at b: b is stored once, and a again reuses vertex 0.
    const latlon first[2] = {a, b}, second[2] = {b, c};
    // Only the address of this object is used: it is passed as the item and must come back as the
    // group's tag.
    static const int item = 0;
    s.builder.add_polyline(first, 2, &item);
    s.builder.add_polyline(second, 2, &item);
    const std::vector<group> g = s.groups();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].tag, uint64_t(reinterpret_cast<uintptr_t>(&item)));
    // Index 0 was stored by the degenerate strip above, so vertices are shared across separate
    // calls on one builder and not just within a piece.
    EXPECT_EQ(g[1].indices.front(), 0u);
    EXPECT_EQ(g[1].indices.back(), g[2].indices.front());
    // Collecting the indices of all groups in a set shows that no stored vertex is left unused.
    // The builder's lookup must likewise hold one entry for each vertex.
    std::set<uint32_t> used;
    for (const group &x : g)
        used.insert(x.indices.begin(), x.indices.end());
    EXPECT_EQ(used.size(), s.buffer->vertex_count()) << "every vertex stored once";
    EXPECT_EQ(s.builder.vertex_index.size(), s.buffer->vertex_count());
}

TEST(StripBuilder, ThreePointLineFollowsTheSamplesInBothHeightModes)
{
    const latlon line[3] = {{0.3003, 0.5004}, {0.3011, 0.5013}, {0.3017, 0.5006}};
    // The height mode selects which surface functions the strip must agree with: height_at and
    // sample_line_fast when set, drape_height and sample_line otherwise. The expected points are
    // therefore computed with the matching pair.
    for (const bool mode : {false, true})
    {
        SCOPED_TRACE(mode);
        strip_fixture s(mode);
        s.builder.add_polyline(line, 3, nullptr);
        const std::vector<group> g = s.groups();
        ASSERT_EQ(g.size(), 1u);
        // The expected run: the first point, then every sample of both segments, without repeats.
        std::vector<latlonalt> expected{latlonalt(line[0], mode ? s.tile.surface->height_at(line[0], 2)
                                                                : detail::drape_height(*s.tile.surface, line[0], 2))};
        // The second segment begins where the first ended, so a sample equal to the last expected
        // point is dropped. The comparison is exact because these are still doubles from the same
        // surface.
        for (int k = 1; k < 3; ++k)
        {
            latlonalt_line_t samples;
            if (mode)
                s.tile.surface->sample_line_fast(&line[k - 1], &line[k], samples, 2);
            else
                s.tile.surface->sample_line(&line[k - 1], &line[k], samples, 2);
            for (const latlonalt &p : samples)
                if (!(p.latitude == expected.back().latitude && p.longitude == expected.back().longitude &&
                      p.altitude == expected.back().altitude))
                    expected.push_back(p);
        }
        ASSERT_GT(expected.size(), 6u) << "the segments cross grid lines";
        // Walk the strip along the samples: each sample is the strip's current vertex or, where
        // two samples fall on one float vertex, the same one again.
        const auto close = [&](uint32_t index, const latlonalt &e) {
            // The stored vertex went through float coordinates, so it is compared with small
            // tolerances.
            const latlonalt v = s.vertex(index);
            return std::fabs(v.latitude - e.latitude) < 1e-9 && std::fabs(v.longitude - e.longitude) < 1e-9 &&
                   std::fabs(v.altitude - e.altitude) < 0.01;
        };
        const std::vector<uint32_t> &strip = g[0].indices;
        // j is the place in the strip and i the place in the samples. j moves on by one only when
        // a sample no longer fits the current vertex. If the second and third of four samples fall
        // on one vertex, j runs 0, 1, 1, 2.
        size_t j = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            if (close(strip[j], expected[i]))
                continue;
            ASSERT_LT(j + 1, strip.size()) << i;
            ++j;
            EXPECT_NE(strip[j], strip[j - 1]) << "no index twice in a row";
            EXPECT_TRUE(close(strip[j], expected[i])) << i;
        }
        // The walk must end on the strip's last index; otherwise the strip holds vertices that no
        // sample accounts for.
        EXPECT_EQ(j + 1, strip.size());
    }
}

TEST(StripBuilder, ANonFiniteVertexEndsThePiece)
{
    strip_fixture s(false);
    s.builder.surface = nullptr; // heights = the lift: the NaN reaches the vertex as it is
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const latlon line[3] = {{0.3003, 0.5004}, {nan, 0.5013}, {0.3017, 0.5006}};
    s.builder.add_polyline(line, 3, nullptr);
    // The piece stops at the bad point. Only its first vertex was stored, and it is repeated to
    // complete the strip, giving {0, 0}. The finite third point is not picked up again.
    ASSERT_EQ(s.groups().size(), 1u);
    EXPECT_EQ(s.groups()[0].indices, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(s.buffer->vertex_count(), 1u);
    // With the bad point first there is no vertex to start from, so no group is added, although
    // the second point is finite.
    const latlon starts_bad[2] = {line[1], line[2]};
    s.builder.add_polyline(starts_bad, 2, nullptr);
    EXPECT_EQ(s.groups().size(), 1u);
}

// --- line segment sets ---

namespace
{
// The positions are chosen for the bounds tests. The segment from kC to kD lies strictly inside
// the box of kA and kB, while kE to kF supplies the northern limit 0.3017 and the western limit
// 0.5002 of all three.
const latlon kA(0.3003, 0.5003), kB(0.3008, 0.5009), kC(0.3004, 0.5005), kD(0.3006, 0.5006),
    kE(0.3017, 0.5002), kF(0.3012, 0.5008);

latloncolor colored(const latlon &p, uint32_t word)
{
    // The word holds alpha in its top byte, then blue, green and red in the lowest. So 0xFF0000FF
    // is opaque red and 0xFFFF0000 opaque blue.
    latloncolor c;
    c.latitude = p.latitude;
    c.longitude = p.longitude;
    c.colour = word;
    return c;
}
} // namespace

TEST_F(LineShapes, SegmentRemovalAndBounds)
{
    gls_linesegs s;
    ASSERT_TRUE(s.create(false));
    ASSERT_TRUE(s.add(as_view(), kA, kB));
    ASSERT_TRUE(s.add(as_view(), kC, kD)); // inside the others' box
    ASSERT_TRUE(s.add(as_view(), kE, kF)); // holds the north and west edges
    // Bounds list south, west, north and east. The copy is needed because the removals below
    // change the original.
    const latlon_range all = s.impl()->bounds;
    EXPECT_EQ(all, latlon_range(0.3003, 0.5002, 0.3017, 0.5009));

    view->calls.clear();
    // Removing an absent segment still returns true; the unchanged count and the empty call list
    // are what tell that nothing happened.
    EXPECT_TRUE(s.remove(as_view(), {0.31, 0.51}, kA));
    EXPECT_EQ(view->names(), "") << "nothing removed: no redraw and no binding";
    EXPECT_EQ(s.count(), 3u);

    // The steps run in order, each on the set the previous one left. The first two name the end
    // points in reverse, so a segment is found whichever end comes first. After the second step
    // only kA to kB remains, and the bounds are exactly its box.
    const struct
    {
        latlon a, b;
        latlon_range after;
    } steps[] = {
        {kD, kC, all},                                           // reversed, inner: bounds stay
        {kF, kE, latlon_range(0.3003, 0.5003, 0.3008, 0.5009)}, // on the edge: shrink to the rest
        {kA, kB, latlon_range(0, 0, 0, 0)},                      // the last one
    };
    for (const auto &st : steps)
    {
        view->calls.clear();
        EXPECT_TRUE(s.remove(as_view(), st.a, st.b));
        EXPECT_EQ(s.impl()->bounds, st.after);
        EXPECT_EQ(view->names(), "redraw");
    }
    EXPECT_EQ(s.count(), 0u);

    // The bulk members make no view call.
    view->calls.clear();
    gls_linesegs bulk;
    ASSERT_TRUE(bulk.create(true));
    // allocate() counts its segments at once, all with both ends at zero, yet the bounds stay at
    // zero until something is set.
    ASSERT_TRUE(bulk.allocate(3));
    EXPECT_EQ(bulk.count(), 3u);
    EXPECT_EQ(bulk.impl()->bounds, latlon_range(0, 0, 0, 0));
    const auto &segments = static_cast<gls_linesegs_impl *>(bulk.impl())->segments;
    for (const auto &seg : segments)
        EXPECT_TRUE(same(seg.first, {0, 0}) && same(seg.second, {0, 0}));
    // With three segments the valid indices are 0 to 2, so 3 is refused.
    EXPECT_FALSE(bulk.set_lineseg(3, kA, kB));
    ASSERT_TRUE(bulk.set_lineseg(0, kA, kB));
    const latlon_range wide = bulk.impl()->bounds;
    ASSERT_TRUE(bulk.set_lineseg(0, kC, kD));
    EXPECT_EQ(bulk.impl()->bounds, wide) << "a shorter replacement keeps the bounds";
    ASSERT_TRUE(bulk.add_ext(kE, kF));
    EXPECT_TRUE(view->calls.empty());
    // Bulk edits reach the view only here. The calls are not cleared afterwards, so the list
    // checked at the end starts with this redraw, followed by the shape_changed and redraw that
    // clear() makes on the now bound set.
    ASSERT_TRUE(bulk.flush(as_view()));
    EXPECT_EQ(view->names(), "redraw");
    EXPECT_TRUE(bulk.clear());
    EXPECT_EQ(bulk.count(), 0u);
    EXPECT_EQ(view->names(), "redraw shape_changed redraw");
}

TEST_F(LineShapes, QuickEditsInvalidateOnlyTheSegmentsBox)
{
    gls_linesegs s;
    ASSERT_TRUE(s.create(true));
    // Unbound: the quick add binds like add.
    ASSERT_TRUE(s.addq(as_view(), kA, kB));
    EXPECT_EQ(view->names(), "redraw");
    EXPECT_TRUE(view->shape_lists[8].holds(s.impl()));

    // A far tile with a segment of its own.
    const latlon_range far_range{0.31, 0.51, 0.312, 0.512};
    detail::draped_tile far_tile = scene_test::make_tile(12, far_range);
    ASSERT_TRUE(s.add(as_view(), {0.3105, 0.5105}, {0.3115, 0.5112}));
    // Builds one tile's entries and returns the first primitive, or null when there is none.
    // Comparing these pointers before and after an edit tells whether the tile was rebuilt.
    const auto build = [&](detail::draped_tile &t) {
        begin_frame();
        detail::time_budget budget{0, 0, 0};
        detail::build_tile_overlays(t, 0, view->shape_lists[8], 0, *dc, budget);
        return t.slots[0].entries.empty() ? nullptr : t.slots[0].entries[0].primitive.get();
    };
    const auto vertices = [](const detail::primitive_impl *p) {
        return static_cast<const detail::base_primitive_buffer_impl *>(p)->vertex_count();
    };
    detail::primitive_impl *near_before = build(tile), *far_before = build(far_tile);
    ASSERT_NE(near_before, nullptr);
    ASSERT_NE(far_before, nullptr);
    // Read the count now: clearing the near tile's slot below can free the primitive behind
    // near_before.
    const uint32_t near_vertices = vertices(near_before);
    const uint32_t revision = view->shape_lists[8].revision;

    // Once the set is bound and cached, addq() reports just the new segment's box, here the
    // corners spanned by kE and kF. The list's revision stays put, since raising it would make
    // every tile's entries outdated.
    view->calls.clear();
    ASSERT_TRUE(s.addq(as_view(), kE, kF));
    EXPECT_EQ(view->names(), "invalidate_draped_range redraw");
    const latlon_range box = view->calls[0].range;
    EXPECT_EQ(box, latlon_range(0.3012, 0.5002, 0.3017, 0.5008));
    EXPECT_EQ(view->shape_lists[8].revision, revision) << "no shape_changed";
    // The pane empties the slots of the tiles the box meets (with its margin); the others stay.
    for (detail::draped_tile *t : {&tile, &far_tile})
    {
        const latlon_range r = detail::tile_range(*t->surface);
        const double margin = 0.05 * std::min(r.north - r.south, r.east - r.west);
        if (r.intersects_close(box, margin))
        {
            t->slots[0].revision = 0;
            t->slots[0].clear();
        }
    }
    detail::primitive_impl *near_after = build(tile), *far_after = build(far_tile);
    EXPECT_EQ(far_after, far_before) << "the far tile was not rebuilt";
    ASSERT_NE(near_after, nullptr);
    EXPECT_GT(vertices(near_after), near_vertices) << "the near tile holds the new segment";

    view->calls.clear();
    EXPECT_TRUE(s.removeq(as_view(), kC, kD));
    EXPECT_TRUE(view->calls.empty()) << "an absent segment: nothing";
    EXPECT_TRUE(s.removeq(as_view(), kF, kE));
    EXPECT_EQ(view->names(), "invalidate_draped_range redraw");
    // What remains is kA to kB and the segment on the far tile.
    EXPECT_EQ(s.count(), 2u);
}

TEST_F(LineShapes, SegmentLineStatesAndPhases)
{
    detail::tile_overlay_context c;
    c.pixel_scale = 2;
    // A plain set blends when its alpha is below 1 or when smoothing is on. A coloured set blends
    // only with smoothing: the fourth case has alpha 0.5 and still expects no blending.
    const struct
    {
        bool coloured;
        float alpha;
        bool smooth;
        bool blend;
    } cases[] = {
        {false, 0.5f, false, true}, {false, 1.0f, false, false}, {false, 1.0f, true, true},
        {true, 0.5f, false, false}, {true, 1.0f, true, true},
    };
    for (const auto &k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.coloured << " " << k.alpha << " " << k.smooth);
        // Fresh state objects for each case, so bits set by an earlier case can't satisfy the
        // checks.
        detail::render_state state(detail::uncounted);
        detail::material_state material(detail::uncounted);
        if (k.coloured)
        {
            gls_colored_linesegs_impl s(0);
            s.line_smooth = k.smooth;
            s.set_alpha(k.alpha);
            s.width = -3;
            s.setup_line_state(state, material, c);
        }
        else
        {
            gls_linesegs_impl s(0);
            s.line_smooth = k.smooth;
            s.color[3] = k.alpha;
            s.width = -3;
            s.setup_line_state(state, material, c);
        }
        // Blending must be switched on or off explicitly, hence the look at both masks. Depth
        // writes go the opposite way: off while blending, on otherwise.
        EXPECT_EQ((state.enable_bits & detail::kCapBlend) != 0, k.blend);
        EXPECT_EQ((state.disable_bits & detail::kCapBlend) != 0, !k.blend);
        EXPECT_EQ(state.depth_mask, k.blend ? 0 : 1);
        EXPECT_EQ((state.enable_bits & detail::kCapLineSmooth) != 0, k.smooth);
        // The sign of the width is dropped and the pixel scale applied: |-3| * 2 = 6, used for
        // both the line width and the stipple factor.
        EXPECT_EQ(state.line_width, 6.0f);
        EXPECT_EQ(state.line_stipple_factor, 6);
        EXPECT_EQ(state.depth_func, 3);
    }

    // Drawn in the pass of the alpha: the opaque set in pass 1, the translucent one in pass 2.
    const rgba green{0, 255, 0, 255};
    gls_linesegs s;
    ASSERT_TRUE(s.create(false));
    ASSERT_TRUE(s.set_floating_ratio(0));
    ASSERT_TRUE(s.set_linestyle({0, 3, {0, 255, 0, 255}}));
    ASSERT_TRUE(s.add(as_view(), kA, kB));
    pass = 1;
    EXPECT_GT(draw().count(green, 30), 10);
    pass = 2;
    EXPECT_EQ(draw().count(green, 30), 0);
    // Changing only the alpha moves the bound set from the opaque to the translucent pass; it
    // isn't added again.
    ASSERT_TRUE(s.set_alpha(0.5f));
    pass = 1;
    EXPECT_EQ(draw().count(green, 200), 0);
    pass = 2;
    // Half of the line's 255 green gives about 127 of the expected 147; the rest is half of the
    // background's green.
    EXPECT_GT(draw().count({10, 147, 30, 255}, 12), 10) << "half green over the clear colour";
    s.detach();

    // The cached entries carry the same phases.
    for (const float alpha : {1.0f, 0.5f})
    {
        gls_linesegs cached;
        ASSERT_TRUE(cached.create(true));
        ASSERT_TRUE(cached.set_alpha(alpha));
        ASSERT_TRUE(cached.add(as_view(), kA, kB));
        const auto &entries = entries_of(8, 0);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].phase, alpha == 1.0f ? 1 : 2);
    }
    // Both end colours are fully opaque, yet the entry has phase 2: unlike a plain set, a coloured
    // one does not move to phase 1 at full alpha.
    gls_colored_linesegs coloured;
    ASSERT_TRUE(coloured.create(true));
    ASSERT_TRUE(coloured.add(as_view(), colored(kA, 0xFF0000FF), colored(kB, 0xFFFF0000)));
    const auto &entries = entries_of(8, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].phase, 2);
}

TEST_F(LineShapes, ColouredSegmentsBlendAlongTheDominantCoordinate)
{
    // Over a terrain with heights, so that the segment has samples between its ends.
    tile = scene_test::make_tile(12, kTile, [](int i, int j) { return 10.0 * i + 3.0 * j; });
    // Red at alpha 200 runs to blue at alpha 64. The latitudes differ by 0.0012 and the longitudes
    // by 0.0008, which makes latitude the dominant coordinate.
    const latloncolor start = colored(kA, 0xC80000FF), end = colored({0.3015, 0.5011}, 0x40FF0000);
    gls_colored_linesegs s;
    ASSERT_TRUE(s.create(true));
    ASSERT_TRUE(s.set_floating_ratio(0));
    ASSERT_TRUE(s.set_alpha(0.5f));
    ASSERT_TRUE(s.add(as_view(), start, end));
    const auto &entries = entries_of(8, 0);
    ASSERT_EQ(entries.size(), 1u);
    const auto &buffer = static_cast<const detail::base_primitive_buffer_impl &>(*entries[0].primitive);
    const std::vector<group> g = scene_test::groups_of(buffer);
    ASSERT_EQ(g.size(), 1u);
    // The strip runs through the terrain samples of the segment, each coloured by its place along
    // the dominant coordinate (latitude here; t is 1 at the start).
    latlonalt_line_t samples;
    tile.surface->sample_line(&start, &end, samples, 0);
    ASSERT_GT(samples.size(), 4u);
    // The expected vertices: position and colour bytes of each sample, a sample falling on the
    // previous vertex (two grid crossings at one float position) giving no new index.
    std::vector<std::array<uint8_t, 16>> expected;
    const point_3<double> origin = buffer.origin;
    // Put the start in front of the samples. Should they already begin with it, the comparison
    // with the previous vertex below drops the repeat.
    samples.insert(samples.begin(), latlonalt(start, detail::drape_height(*tile.surface, start, 0)));
    for (const latlonalt &p : samples)
    {
        // Halfway, at t = 0.5, red and blue are both 127.5 and are cut to 127, while alpha is 132
        // before the set's own 0.5 is applied. Bytes are truncated, not rounded, so changing the
        // order or precision of the alpha arithmetic can shift a value by one.
        const double t = (p.latitude - end.latitude) / (start.latitude - end.latitude);
        const double alpha = 0x40 + (0xC8 - 0x40) * t;
        const point_3<double> q = detail::sphere_point(p, p.altitude);
        // Subtract the origin in double and narrow afterwards, or the bytes would not match the
        // stored floats.
        const float xyz[3] = {float(q.x - origin.x), float(q.y - origin.y), float(q.z - origin.z)};
        const uint8_t rgba_bytes[4] = {uint8_t(0x00 + (0xFF - 0x00) * t), 0, uint8_t(0xFF + (0x00 - 0xFF) * t),
                                       uint8_t(float(alpha) / 255.0f * 0.5f * 255.0f)};
        std::array<uint8_t, 16> v;
        std::memcpy(v.data(), xyz, 12);
        std::memcpy(v.data() + 12, rgba_bytes, 4);
        if (expected.empty() || expected.back() != v)
            expected.push_back(v);
    }
    ASSERT_EQ(g[0].indices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        std::array<uint8_t, 16> v;
        // Each vertex takes 16 bytes, twelve of position and four of colour, and is reached
        // through the strip's index because equal vertices are shared.
        std::memcpy(v.data(), buffer.vertex_store.data() + g[0].indices[i] * 16, 16);
        // Colours are compared as ints so that a failure prints numbers.
        EXPECT_EQ(std::vector<int>(v.begin() + 12, v.end()), std::vector<int>(expected[i].begin() + 12, expected[i].end()))
            << i;
        EXPECT_TRUE(std::equal(v.begin(), v.begin() + 12, expected[i].begin())) << i;
    }
    // Equal ends: one vertex and a group of it twice.
    ASSERT_TRUE(s.clear());
    ASSERT_TRUE(s.add(as_view(), start, colored(kA, 0xFF00FF00)));
    // This rebuild can free the primitive that buffer refers to, so only the new entry is used
    // from here on. The two ends have different colours, yet a single vertex is expected.
    const auto &one = entries_of(8, 0);
    ASSERT_EQ(one.size(), 1u);
    const auto &b1 = static_cast<const detail::base_primitive_buffer_impl &>(*one[0].primitive);
    EXPECT_EQ(b1.vertex_count(), 1u);
    EXPECT_EQ(scene_test::groups_of(b1)[0].indices, (std::vector<uint32_t>{0, 0}));
}

TEST_F(LineShapes, ColouredAddOnABoundCachedSetShowsAtOnce)
{
    gls_colored_linesegs s;
    ASSERT_TRUE(s.create(true));
    ASSERT_TRUE(s.set_floating_ratio(0));
    ASSERT_TRUE(s.set_width(3));
    ASSERT_TRUE(s.add(as_view(), colored(kA, 0xFF0000FF), colored(kB, 0xFF0000FF)));
    const rgba red{255, 0, 0, 255};
    // This frame must come before the second add: it fills the tile's entries with the red segment
    // alone, so the blue one can appear later only if those entries are rebuilt.
    image img = frame();
    EXPECT_GT(img.count(red, 30), 5);
    EXPECT_EQ(img.count({0, 0, 255, 255}, 30), 0);
    view->calls.clear();
    ASSERT_TRUE(s.add(as_view(), colored(kE, 0xFFFF0000), colored(kF, 0xFFFF0000)));
    EXPECT_EQ(view->names(), "shape_changed redraw");
    img = frame();
    save(img);
    EXPECT_GT(img.count({0, 0, 255, 255}, 30), 5) << "the new segment is drawn in the next frame";
    EXPECT_GT(img.count(red, 30), 5);
}

// --- the draped colour mesh ---

namespace
{
struct mesh_grid
{
    std::vector<gls_mesh2d_cell> cells;
    int32_t rows, columns;
    // The view points into cells without owning them, so the grid must stay alive and cells must
    // not grow while the view is in use. Cells are stored row by row: cell (i, j) is at i *
    // columns + j.
    array_2<gls_mesh2d_cell> view() { return {cells.data(), rows, columns}; }
};

// A rows x columns grid over the box, row 0 at the south, colours from the table in turn.
mesh_grid grid_of(int32_t rows, int32_t columns, const latlon_range &box, std::vector<color_4<unsigned char>> colours)
{
    // The divisor is at least 1, so a single row or column lands on the south or west edge instead
    // of dividing by zero. The colour table must not be empty, because the index is taken modulo
    // its size. A 2 x 2 grid with four colours gets the first at the south-west, then south-east,
    // north-west and north-east.
    mesh_grid g{{}, rows, columns};
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            g.cells.push_back({{box.south + (box.north - box.south) * i / std::max(rows - 1, 1),
                                box.west + (box.east - box.west) * j / std::max(columns - 1, 1)},
                               colours[size_t(i * columns + j) % colours.size()]});
    return g;
}

const latlon_range kMeshBox{0.3005, 0.5005, 0.3012, 0.5014};
} // namespace

TEST_F(LineShapes, MeshQuadrilateralTakesItsFirstCornersColour)
{
    const std::vector<color_4<unsigned char>> colours{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                                      {255, 255, 0, 255}};
    gls_mesh2d m;
    ASSERT_TRUE(m.create());
    EXPECT_EQ(m.impl()->list_byte, 8);
    mesh_grid g = grid_of(2, 2, kMeshBox, colours);
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    EXPECT_EQ(view->names(), "redraw");
    EXPECT_EQ(m.impl()->bounds, kMeshBox);
    image img = frame();
    save(img);
    const auto [x0, y0] = pixel({kMeshBox.south, kMeshBox.west});
    const auto [x1, y1] = pixel({kMeshBox.north, kMeshBox.east});
    const rgba red{255, 0, 0, 255};
    // The centre and three points two pixels inside the corners must be exactly red. With colours
    // blended between the corners, those near the other corners would differ.
    for (const auto &[x, y] : {std::pair{(x0 + x1) / 2, (y0 + y1) / 2}, std::pair{x0 + 2, y0 + 2},
                               std::pair{x1 - 2, y1 - 2}, std::pair{x0 + 2, y1 - 2}})
        EXPECT_TRUE(img.near(x, y, red, 0)) << x << "," << y;
    EXPECT_TRUE(img.near(x0 - 3, y0 - 3, kClear, 0));
    for (const rgba other : {rgba{0, 255, 0, 255}, rgba{0, 0, 255, 255}, rgba{255, 255, 0, 255}})
        EXPECT_EQ(img.count(other, 10), 0);

    // A transparent first corner hides the quadrilateral whatever the others are.
    g.cells[0].colour = {255, 0, 0, 0};
    view->calls.clear();
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    EXPECT_EQ(view->names(), "shape_changed redraw") << "every set_data rebuilds the tiles";
    img = frame();
    EXPECT_EQ(img.count(red, 10), 0);
    // Every pixel has the clear colour, so the hidden quadrilateral leaves no trace at all.
    EXPECT_EQ(img.count(kClear, 0), W * H);

    // One row binds and draws nothing; an empty grid empties the mesh, stays bound, and fails.
    mesh_grid row = grid_of(1, 3, kMeshBox, colours);
    ASSERT_TRUE(m.set_data(as_view(), row.view()));
    EXPECT_TRUE(entries_of(8, 0).empty());
    // Give the mesh its full grid again, so that the failing calls below have bounds to reset.
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    view->calls.clear();
    // A grid without cells and one with a size but no data both count as empty. Each call fails
    // but still reports the change, which is why the pair of view calls appears twice.
    EXPECT_FALSE(m.set_data(as_view(), array_2<gls_mesh2d_cell>()));
    EXPECT_FALSE(m.set_data(as_view(), array_2<gls_mesh2d_cell>(nullptr, 2, 2)));
    EXPECT_EQ(view->names(), "shape_changed redraw shape_changed redraw");
    EXPECT_TRUE(view->shape_lists[8].holds(m.impl()));
    EXPECT_EQ(m.impl()->bounds, latlon_range(0, 0, 0, 0));
    EXPECT_TRUE(entries_of(8, 0).empty());
}

TEST_F(LineShapes, MeshBoundsFromTheBorderAndTrimmingAtTheTile)
{
    const std::vector<color_4<unsigned char>> colours{{0, 200, 0, 255}};
    gls_mesh2d m;
    ASSERT_TRUE(m.create());
    // Reaching over the tile's east edge: the quadrilaterals are trimmed to the tile.
    mesh_grid g = grid_of(3, 3, {0.3005, 0.5012, 0.3012, 0.5030}, colours);
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    const latlon_range before = m.impl()->bounds;
    // Cell 4 is the centre of the 3 x 3 grid. Moving it far outside leaves the bounds alone, since
    // they come from the border cells only; a caller can't rely on them to enclose inner points.
    g.cells[4].position = {0.3100, 0.5100}; // the inner point, far away
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    EXPECT_EQ(m.impl()->bounds, before);
    g.cells[4].position = {0.30085, 0.5021};
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    const auto &entries = entries_of(8, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].phase, 2);
    const auto &buffer = static_cast<const detail::base_primitive_buffer_impl &>(*entries[0].primitive);
    ASSERT_GT(buffer.vertex_count(), 0u);
    // No vertex may lie beyond the tile's eastern edge or west of the grid. The 1e-9 allows for
    // the float storage.
    for (uint32_t k = 0; k < buffer.vertex_count(); ++k)
    {
        const latlonalt p = scene_test::vertex_at(buffer, k, 16);
        EXPECT_LE(p.longitude, kTile.east + 1e-9) << k;
        EXPECT_GE(p.longitude, 0.5012 - 1e-9) << k;
    }
    for (const group &x : scene_test::groups_of(buffer))
        EXPECT_EQ(x.mode, uint32_t(detail::mode_triangles));
    const image img = frame();
    // Two pixels inside the eastern edge must still be filled, so the trimming cuts at the edge
    // and not short of it.
    const auto [xe, ye] = pixel({0.3008, kTile.east});
    EXPECT_TRUE(img.near(xe - 2, ye, {0, 200, 0, 255}, 0));
}

TEST_F(LineShapes, MeshFollowsATiltedTerrainAndDrawsInEveryOrder)
{
    tile = scene_test::make_tile(12, kTile, [](int i, int j) { return 30.0 * i - 12.0 * j + 100; });
    const std::vector<color_4<unsigned char>> colours{{200, 0, 200, 255}};
    gls_mesh2d m;
    ASSERT_TRUE(m.create());
    ASSERT_TRUE(m.set_floating_ratio(1.5));
    mesh_grid g = grid_of(3, 4, kMeshBox, colours);
    ASSERT_TRUE(m.set_data(as_view(), g.view()));
    const auto &entries = entries_of(8, 0);
    ASSERT_EQ(entries.size(), 1u);
    const auto &buffer = static_cast<const detail::base_primitive_buffer_impl &>(*entries[0].primitive);
    // The expected lift follows the tile's width in longitude: 0.9 times this scale times the
    // mesh's floating ratio of 1.5.
    const double float_scale = (kTile.east - kTile.west) * detail::kFloatScalePerRadian;
    // The 3 x 4 grid has 12 points of its own. More vertices mean that the quadrilaterals were
    // also split along the terrain, which lets the mesh follow the slope.
    ASSERT_GT(buffer.vertex_count(), 12u);
    for (uint32_t k = 0; k < buffer.vertex_count(); ++k)
    {
        const latlonalt p = scene_test::vertex_at(buffer, k, 16);
        EXPECT_NEAR(p.altitude, detail::surface_height(*tile.surface, p, 0.9 * float_scale * 1.5), 0.01) << k;
    }

    // Render order 2 lives in list 10 and shows in the frame.
    tile.surface->mode = 2;
    gls_mesh2d last;
    ASSERT_TRUE(last.create(gls_render_order_last));
    EXPECT_EQ(last.impl()->list_byte, 10);
    // Both meshes use the same grid and colour, so the first must go; otherwise it could produce
    // the expected pixel in place of the second.
    m.detach();
    ASSERT_TRUE(last.set_data(as_view(), g.view()));
    const image img = frame();
    save(img);
    const auto [x, y] = pixel(kMeshBox.center());
    EXPECT_TRUE(img.near(x, y, {200, 0, 200, 255}, 0));
}

} // namespace line_shapes_tests
