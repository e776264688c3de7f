// Coloured 3-D points, coloured triangle sets and the flat ground arrow: what they build per
// terrain tile, their change protocol, and the ground arrow drawn on the headless context looking
// straight down at a flat tile (100 m a pixel).
#include "shape_render_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/gls_point3d.h>
#include "objects/triangles3d_impl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace point_sets_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
// The same opaque red in two types: this one is compared with pixels read back from an image,
// while kRedBytes is what the sets are given as a point colour. Change them together, or the
// drawing test searches for a colour that was never put down.
const rgba kRed{255, 0, 0, 255};
const color_4<unsigned char> kRedBytes{255, 0, 0, 255};

// The tests look at a shape in two ways. build() runs the overlay builder into a slot of its own,
// so one shape's entries for one tile can be inspected without a frame; draw(), from the base,
// gives an image in which pixels are searched.
class PointSets : public scene_test::shape_render_fixture
{
protected:
    // The tile's kept buffers name the view's preset records: they go before the view does.
    void TearDown() override
    {
        for (auto &slot : tile.slots)
            slot.clear();
        shape_render_fixture::TearDown();
    }
    // What the shape builds for the tile.
    std::vector<detail::overlay_entry> build(glshape_impl &shape, detail::draped_tile &t)
    {
        // A slot on the stack keeps this build apart from the slots the tile itself holds. The
        // entries are copied out on return, so the caller can read them after the slot has gone.
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context c;
        detail::fill_tile_context(c, t, *dc, &slot);
        shape.build_tile_overlay(c);
        return slot.entries;
    }
    static detail::base_primitive_buffer_impl &buffer_of(const detail::overlay_entry &e)
    {
        // The cast is unchecked: it holds just for entries whose primitive is a vertex and index
        // buffer. The reference lives no longer than the entry's primitive, so the entries must be
        // kept in a variable while it is used.
        return static_cast<detail::base_primitive_buffer_impl &>(*e.primitive);
    }
};

TEST_F(PointSets, PointsBelongToTheTileWhoseHalfOpenRangeHoldsThemAndLieOnTheSphere)
{
    // A sloped tile: the terrain is far from 0, the points still lie on the sphere plus altitude.
    tile = scene_test::make_tile(12, scene_test::kTile, [](int i, int j) { return 300.0 + 40 * i + 25 * j; });
    // Four points probe the tile's edges: the south-west corner belongs to it, a point on the
    // north edge and one on the east edge do not, and the last lies well inside. Two of the four
    // are therefore expected in the build.
    gls_point3d points;
    ASSERT_TRUE(points.create());
    const latlon_range &r = scene_test::kTile;
    EXPECT_TRUE(points.reserve(4));
    EXPECT_TRUE(points.add_point({r.south, r.west, 0}, kRedBytes));
    EXPECT_TRUE(points.add_point({r.north, 0.501, 0}, kRedBytes)); // the northern neighbour's
    EXPECT_TRUE(points.add_point({0.301, r.east, 0}, kRedBytes));  // the eastern neighbour's
    EXPECT_TRUE(points.add_point({0.301, 0.501, 250}, {1, 2, 3, 4}));
    EXPECT_TRUE(points.finish(as_view()));
    // The bounds span the whole set, not one tile's share: south and west come from the first
    // point, north from the second and east from the third.
    EXPECT_EQ(points.impl()->bounds, latlon_range(r.south, r.west, r.north, r.east));

    const auto entries = build(*points.impl(), tile);
    ASSERT_EQ(entries.size(), 1u);
    // Blended without depth, the points are drawn after the terrain, never before it.
    EXPECT_EQ(entries[0].phase, 2);
    auto &b = buffer_of(entries[0]);
    ASSERT_EQ(b.vertex_count(), 2u);
    const auto groups = scene_test::groups_of(b);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].mode, detail::mode_points);
    // Indices count the vertices kept for this tile, not the points of the set: the point added
    // fourth is vertex 1 here.
    EXPECT_EQ(groups[0].indices, (std::vector<uint32_t>{0, 1}));
    // A vertex takes 16 bytes, 12 of position followed by 4 of colour. The altitudes come out as 0
    // and 250 although the terrain heights start at 300, so no ground height was added.
    const latlonalt first = scene_test::vertex_at(b, 0, 16), second = scene_test::vertex_at(b, 1, 16);
    EXPECT_NEAR(first.altitude, 0, 0.5);
    EXPECT_NEAR(second.altitude, 250, 0.5);
    // Skips vertex 0 (16 bytes) and the position of vertex 1 (12 bytes) to reach its colour at
    // byte 28. The four different values 1, 2, 3, 4 would show a swapped channel, which a grey or
    // a plain red could hide.
    const uint8_t *colour = reinterpret_cast<const uint8_t *>(b.vertex_store.data()) + 16 + 12;
    EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2], colour[3]}), (std::vector<int>{1, 2, 3, 4}));

    // The neighbour to the north builds the point on the shared edge.
    auto north = scene_test::make_tile(12, {r.north, r.west, r.north + 0.002, r.east});
    // This tile's south is the first one's north. With ranges closed at the south and open at the
    // north, the point at longitude 0.501 on that edge falls to exactly one of the two and is not
    // drawn twice.
    const auto there = build(*points.impl(), north);
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(buffer_of(there[0]).vertex_count(), 1u);
}

TEST_F(PointSets, PointsAddedAfterFinishShowAfterTheNextRebuildAndTheDestructorInvalidatesTheBounds)
{
    // The points are built as a phase 2 entry, so the frames of this test are drawn in that pass.
    pass = 2;
    gls_point3d points;
    ASSERT_TRUE(points.create());
    const latlon a{0.3005, 0.5005}, b{0.3015, 0.5015};
    ASSERT_TRUE(points.add_point({a, 0}, kRedBytes));
    ASSERT_TRUE(points.finish(as_view()));
    image img = draw();
    const auto [ax, ay] = pixel(a);
    const auto [bx, by] = pixel(b);
    EXPECT_TRUE(img.near(ax, ay, kRed, 60)) << save(img, "first");
    // The point joins the set here, but the tile goes on showing what it built earlier; the second
    // finish is what makes the next frame rebuild. Point a must still be there afterwards, since
    // the rebuild takes in the whole set.
    ASSERT_TRUE(points.add_point({b, 0}, kRedBytes));
    img = draw();
    EXPECT_FALSE(img.near(bx, by, kRed, 60)) << save(img, "before");
    ASSERT_TRUE(points.finish(as_view()));
    img = draw();
    EXPECT_TRUE(img.near(bx, by, kRed, 60)) << save(img, "after");
    EXPECT_TRUE(img.near(ax, ay, kRed, 60));

    // Emptying the log makes the front entry below the first call caused by detach. The bounds are
    // copied beforehand, because the range has to be compared once the handle has let go of its
    // object.
    view->calls.clear();
    const latlon_range bounds = points.impl()->bounds;
    points.detach();
    ASSERT_GE(view->count("invalidate_draped_range"), 1u);
    EXPECT_EQ(view->calls.front().name, "invalidate_draped_range");
    EXPECT_EQ(view->calls.front().range, bounds);

    // clear on a bound set: the change protocol with empty bounds.
    gls_point3d other;
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.add_point({a, 0}, kRedBytes));
    ASSERT_TRUE(other.finish(as_view()));
    view->calls.clear();
    // The order of the two calls matters: the view hears of the change before it is asked to
    // redraw. The bounds fall back to zero and the tile gets no entry at all, rather than one with
    // an empty buffer.
    EXPECT_TRUE(other.clear());
    EXPECT_EQ(view->names(), "shape_changed redraw");
    EXPECT_EQ(other.impl()->bounds, latlon_range(0, 0, 0, 0));
    EXPECT_TRUE(build(*other.impl(), tile).empty());
    // Without create the handle has no object to work on, and the calls report this by returning
    // false.
    gls_point3d empty;
    EXPECT_FALSE(empty.add_point({a, 0}, kRedBytes));
    EXPECT_FALSE(empty.finish(as_view()));
}

TEST_F(PointSets, TrianglesAreEmittedInEveryTileTheyReachWithSharedPointsStoredOnce)
{
    gls_triangles3d set;
    ASSERT_TRUE(set.create());
    // Without points: zero bounds, and still bound.
    ASSERT_TRUE(set.finish(as_view()));
    EXPECT_EQ(set.impl()->bounds, latlon_range(0, 0, 0, 0));
    EXPECT_EQ(set.impl()->view.get(), view.get());
    EXPECT_TRUE(build(*set.impl(), tile).empty());

    const latlon_range &r = scene_test::kTile;
    // The neighbour sharing the east edge. Both valid triangles cross that edge, so each tile must
    // produce both.
    auto east = scene_test::make_tile(12, {r.south, r.east, r.north, r.east + 0.002});
    EXPECT_TRUE(set.reserve_points(5));
    EXPECT_TRUE(set.reserve_indices(3));
    // 0 in this tile, 1 and 2 in the eastern one; 3 in this tile.
    ASSERT_TRUE(set.add_point({0.3010, 0.5015, 10}, kRedBytes));
    ASSERT_TRUE(set.add_point({0.3012, 0.5025, 10}, kRedBytes));
    ASSERT_TRUE(set.add_point({0.3008, 0.5025, 10}, kRedBytes));
    ASSERT_TRUE(set.add_point({0.3005, 0.5010, 10}, kRedBytes));
    ASSERT_TRUE(set.add_index(0, 1, 2));
    ASSERT_TRUE(set.add_index(0, 2, 3));
    // An index the points do not reach: left out.
    ASSERT_TRUE(set.add_index(0, 3, 4));
    ASSERT_TRUE(set.finish(as_view()));

    // Two triangles need six indices but just four vertices, because points 0 and 2 are shared.
    // The third triangle was accepted by add_index, yet its index 4 is past the last point, 3, and
    // nothing of it reaches the buffer.
    const auto here = build(*set.impl(), tile);
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].phase, 2);
    auto &b = buffer_of(here[0]);
    EXPECT_EQ(b.vertex_count(), 4u);
    const auto groups = scene_test::groups_of(b);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].mode, detail::mode_triangles);
    EXPECT_EQ(groups[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_NEAR(scene_test::vertex_at(b, 1, 16).altitude, 10, 0.5);

    const auto there = build(*set.impl(), east);
    ASSERT_EQ(there.size(), 1u);
    // The eastern tile repeats the same whole triangles with the same numbering: membership is
    // decided per triangle, and the triangles are not cut at the tile's edge.
    EXPECT_EQ(scene_test::groups_of(buffer_of(there[0]))[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    view->calls.clear();
    EXPECT_TRUE(set.clear());
    EXPECT_EQ(view->names(), "shape_changed redraw");
}

TEST_F(PointSets, GroundArrowDirectionTypesAndSettersThatDoNotRedraw)
{
    gls_arrow2d arrow;
    ASSERT_TRUE(arrow.create());
    const latlon at = scene_test::kTile.center();
    // The direction is stored at unit length: (3, 4) has length 5 and becomes (0.6, 0.8). A zero
    // direction cannot be divided by its length, so it stays zero and set_arrow still succeeds.
    struct
    {
        vector_2<double> given;
        vector_2<double> stored;
    } cases[] = {{{3, 4}, {0.6, 0.8}}, {{0, 0}, {0, 0}}, {{-2, 0}, {-1, 0}}};
    for (const auto &k : cases)
    {
        ASSERT_TRUE(arrow.set_arrow(as_view(), at, k.given, 0.0005));
        auto *p = static_cast<gls_arrow2d_impl *>(arrow.impl());
        EXPECT_EQ(p->direction.x, k.stored.x);
        EXPECT_EQ(p->direction.y, k.stored.y);
        EXPECT_EQ(p->length, 0.0005);
        // The bounds are the bare position, south-west and north-east corner alike; neither the
        // direction nor the length widens them.
        EXPECT_EQ(p->bounds, latlon_range(at, at));
    }
    // set_arrow has already made its calls to the view, so the log is emptied before counting. The
    // type and fixed-size setters leave the redraw to the caller, whereas clear asks for one
    // itself.
    view->calls.clear();
    EXPECT_TRUE(arrow.set_type(gls_arrow2d::arrow_to_position));
    EXPECT_TRUE(arrow.enable_fixed(50));
    EXPECT_TRUE(arrow.disable_fixed());
    EXPECT_EQ(view->count("redraw"), 0u);
    EXPECT_TRUE(arrow.clear());
    EXPECT_EQ(view->count("redraw"), 1u);
    gls_arrow2d none;
    EXPECT_FALSE(none.set_type(gls_arrow2d::arrow_to_position));
    EXPECT_FALSE(none.clear());
}

TEST_F(PointSets, GroundArrowOfEitherTypeLiesEastOfThePositionWithItsHeadAtTheTip)
{
    const latlon at = scene_test::kTile.center();
    const double length = 0.0005; // about 32 pixels
    const auto [x0, y0] = pixel(at);
    // The far end lies length radians of longitude east of the position, so x0 and x1 are the
    // columns the two ends must reach for either type.
    const auto [x1, y1] = pixel({at.latitude, at.longitude + length});
    struct
    {
        gls_arrow2d::arrow_type type;
        // Where the head's base (the widest column) lies, as a fraction from the western end.
        double widest;
    } cases[] = {{gls_arrow2d::arrow_from_position, 0.25}, {gls_arrow2d::arrow_to_position, 0.75}};
    for (const auto &k : cases)
    {
        gls_arrow2d arrow;
        ASSERT_TRUE(arrow.create());
        ASSERT_TRUE(arrow.set_color({1, 0, 0, 0.8f}));
        ASSERT_TRUE(arrow.set_type(k.type));
        ASSERT_TRUE(arrow.set_arrow(as_view(), at, {1, 0}, length));
        const image img = draw();
        // The blended colour: red of alpha 0.8 gives 0.8 * 255 = 204, and the little green and
        // blue are what the blend leaves of the background.
        const rgba drawn{204, 8, 12, 255};
        const scene_test::pixel_box box = scene_test::box_of(img, drawn, 40);
        ASSERT_GT(box.count, 0) << save(img, "type");
        EXPECT_NEAR(box.x0, x0, 2) << save(img, "type");
        EXPECT_NEAR(box.x1, x1, 2) << save(img, "type");
        // Counting the matching pixels one column at a time gives the arrow's thickness along its
        // length. The comparison is strict, so of equally thick columns the westernmost wins.
        int widest = -1, most = 0;
        for (int x = box.x0; x <= box.x1; ++x)
            if (const int n = scene_test::box_of(img, drawn, 40, x, x + 1).count; n > most)
            {
                most = n;
                widest = x;
            }
        // With about 30 columns between the ends, the head's base is looked for near column 8 for
        // a fraction of 0.25 and near column 23 for 0.75.
        EXPECT_NEAR(widest, x0 + k.widest * (x1 - x0), 2) << save(img, "type");
        // The head's base is half the length across (in latitude, which the length is not
        // corrected for), the shaft a sixth of that.
        EXPECT_NEAR(most, 0.5 * length * detail::kSphereRadius / scene_test::kMetresPerPixel, 2);
        // The arrow is symmetric about its axis, so the middle row of its box must be the row of
        // the position.
        EXPECT_NEAR((y0 + y1) / 2.0, (box.y0 + box.y1) / 2.0, 1.5);
    }
}

TEST_F(PointSets, FixedGroundArrowKeepsItsLengthOnScreenAtTwoZoomLevels)
{
    // A fixed arrow needs a pane to work out its size on screen, so viewport, field of view and
    // eye are filled in here. They must describe the same scale as the GL matrices set by hand in
    // the loop.
    view_pane &pane = view->panes[0];
    pane.viewport = {0, 0, scene_test::W, scene_test::H};
    pane.cam().frame_pose.fov = 45;
    const latlon at = scene_test::kTile.center();
    gls_arrow2d arrow;
    ASSERT_TRUE(arrow.create());
    ASSERT_TRUE(arrow.set_arrow(as_view(), at, {1, 0}, 0.0005));
    ASSERT_TRUE(arrow.enable_fixed(40));
    int lengths[2] = {0, 0};
    const double scales[2] = {100, 250};
    for (int z = 0; z < 2; ++z)
    {
        // An orthographic view of the metres per pixel a camera at this height would show.
        const double mpp = scales[z];
        // Half the field of view is 22.5 degrees, written as 45 * pi / 360. A camera at this
        // height sees 2 * height * tan(22.5) = mpp * H metres from top to bottom, which is mpp
        // metres for each of the H pixels.
        const double height = mpp * scene_test::H / (2 * std::tan(45 * M_PI / 360));
        pane.cam().eye = {centre.x + up.x * height, centre.y + up.y * height, centre.z + up.z * height};
        begin_frame();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-scene_test::W / 2.0 * mpp, scene_test::W / 2.0 * mpp, -scene_test::H / 2.0 * mpp,
                scene_test::H / 2.0 * mpp, 1000, 4e6);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The drawing is relative to the centre, so the look-at aims at the origin while the
        // pane's eye above is absolute. The distance of 2e5 just has to fall between the near and
        // far planes; in an orthographic view it does not change the scale.
        gluLookAt(up.x * 2e5, up.y * 2e5, up.z * 2e5, 0, 0, 0, north.x, north.y, north.z);
        // The pane is lent to the draw context for this one call and taken back afterwards, so
        // later drawing does not go on using it.
        dc->pane = &pane;
        dc->pass = 1;
        detail::time_budget budget{0, 0, 0};
        detail::draw_tile_shapes(tile, 0, view->shape_lists[0], *dc, budget);
        dc->pane = nullptr;
        const image img = scene_test::read_framebuffer(scene_test::W, scene_test::H);
        const scene_test::pixel_box box = scene_test::box_of(img, {255, 255, 255, 255}, 40);
        ASSERT_GT(box.count, 0) << save(img, z == 0 ? "near" : "far");
        lengths[z] = box.width();
    }
    // An arrow of fixed ground length would shrink 2.5 times from 100 to 250 metres a pixel,
    // roughly from 30 columns to 12. The lower limit below keeps two nearly invisible arrows from
    // passing as equal.
    EXPECT_NEAR(lengths[0], lengths[1], 1);
    EXPECT_GT(lengths[0], 5);
}
} // namespace

} // namespace point_sets_tests
