// The compound shape: its items and their normalisation, the per-tile build of lines, polygons,
// texts and icons read back from the built buffers, the draw callback, picking and highlights.
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/compound_impl.h"
#include "shapes/polygon_impl.h"

#include <orva/geometry/transverse_mercator.h>
#include <orva/scene/visibility_object.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace compound_tests
{
using namespace ORVA;
using scene_test::group;

namespace
{
namespace cf = compound_flags;

// The recording view, with the two anchor hit tests and the active pane answered by the test.
class compound_view : public scene_test::recording_view
{
public:
    using recording_view::recording_view;

    // Logs the call, stores its arguments and then asks the test's callback for the answer. With
    // no callback set the answer is false, so a test that sets none gets no hits.
    bool hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, double factor, const platform::RECT &rect,
                         const platform::POINT &offset, int pane) override
    {
        // The log entry carries a range, so the anchor goes in twice, as a range of zero size.
        calls.push_back({"hit_absolute", nullptr, {anchor.latitude, anchor.longitude, anchor.latitude, anchor.longitude}});
        // This has to come before the callback runs: the pin test's callback works out its box
        // from last.rect and last.offset while the call is still in progress.
        last = {factor, anchor.altitude, rect, offset, pane};
        return anchor_hit ? anchor_hit(p, anchor) : false;
    }
    // The same as the absolute test, but under another name in the log and with the height as an
    // argument of its own. The height is joined to the anchor here, so one callback signature
    // serves both tests.
    bool hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height, double factor,
                                    const platform::RECT &rect, const platform::POINT &offset, int pane) override
    {
        calls.push_back({"hit_terrain", nullptr, {anchor.latitude, anchor.longitude, anchor.latitude, anchor.longitude}});
        last = {factor, height, rect, offset, pane};
        return anchor_hit ? anchor_hit(p, latlonalt(anchor, height)) : false;
    }
    int get_active_pane() override { return active_pane; }

    // The arguments of the latest hit test alone. Each call overwrites them, so after a pick over
    // several icons they describe the last icon that reached the view.
    struct hit_call
    {
        double factor;
        // The anchor's own altitude after an absolute test, the separate height argument after a
        // terrain test.
        double height;
        platform::RECT rect;
        platform::POINT offset;
        int pane;
    } last{};
    std::function<bool(const platform::POINT &, const latlonalt &)> anchor_hit;
    // Starts at -1, for which the pick test expects no hit even when the callback says yes. Tests
    // that want hits set it to 0 first.
    int active_pane = -1;
};

// Radians, in the order south, west, north, east. The tile is 0.01 wide and high, about 64 km from
// south to north, so the coordinates from 0.301 to 0.309 and 0.501 to 0.509 used below lie well
// inside it.
const latlon_range kTile{0.3, 0.5, 0.31, 0.51};

// Gives each test a small recording view, a draw context on that view's resources and one created
// but still empty shape. The shape is not bound to the view here; a test does that with finish(),
// and until then the shape has no view to tell about changes.
class Compound : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(160, 120);
        view = intrusive_ptr<compound_view>(new compound_view(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        // Drops whatever initialisation put in the log, so a test can expect an empty log or an
        // exact list of names from its own calls.
        view->calls.clear();
        // The context keeps a pointer to the view's resources, so it is made after the view is
        // initialised and must go before the view does.
        dc = std::make_unique<detail::draw_context>(&view->resources, point_3<double>{0, 0, 0}, false);
        ASSERT_TRUE(shape.create());
    }
    // Takes things down in the reverse order of use: the shape lets go first, then the context
    // that points into the view's resources, and the view after both.
    void TearDown() override
    {
        shape.detach();
        dc.reset();
        // TearDown also runs after a fatal failure in SetUp, so the view may not be there.
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }

    // An unchecked downcast that relies on SetUp having created the shape. It hands out a mutable
    // reference even from a const fixture, and tests read the item tables through it.
    gls_compound_impl &impl() const { return *static_cast<gls_compound_impl *>(shape.impl()); }
    intrusive_ptr<view3d> as_view() const { return view; }

    // What the compound builds for the tile: the fill and line buffers (null when absent) and the
    // late compound primitive.
    struct built
    {
        // This and the pointers below are borrowed from the entries of the slot further down, so
        // they are good only as long as this object and its entries live.
        detail::line_buffer *fills = nullptr;
        detail::line_buffer *lines = nullptr;
        detail::compound_primitive_impl *labels = nullptr;
        // The buffers in the order the shape wrote them, however many there are.
        std::vector<detail::line_buffer *> buffers;
        // Holds the primitives that the raw pointers above refer to.
        detail::tile_overlay_slot slot;
    };
    // Runs the shape's tile build directly, past the view's shape list and its revision, and sorts
    // the results by what they are. The pointers in the result are set here but not cleared first,
    // so pass a fresh object for each build.
    void build(detail::draped_tile &tile, built &out)
    {
        detail::tile_overlay_context c;
        detail::fill_tile_context(c, tile, *dc, &out.slot);
        shape.impl()->build_tile_overlay(c);
        std::vector<detail::line_buffer *> buffers;
        for (const auto &e : out.slot.entries)
        {
            EXPECT_EQ(e.phase, 0);
            // The cast is unchecked: entries in the main list are taken to be line buffers, for
            // fills as well as for lines.
            buffers.push_back(static_cast<detail::line_buffer *>(e.primitive.get()));
        }
        // The fill buffer comes before the line buffer; a lone buffer is taken for the line buffer,
        // and a test that builds only fills reads it as buffers[0].
        out.buffers = buffers;
        if (buffers.size() == 2)
        {
            out.fills = buffers[0];
            out.lines = buffers[1];
        }
        else if (buffers.size() == 1)
            out.lines = buffers[0];
        // Texts and icons share one late primitive. When the tile gets neither, there is no late
        // entry and labels stays null, which the east edge test relies on.
        if (!out.slot.late_entries.empty())
            out.labels = static_cast<detail::compound_primitive_impl *>(out.slot.late_entries[0].get());
    }

    intrusive_ptr<compound_view> view;
    std::unique_ptr<detail::draw_context> dc;
    // Declared after the view and the context, so it is destroyed before them.
    gls_compound shape;
};

// An opaque red line of width 2 with an opaque green wall fill. The ident is just an address used
// as the item's key, and nothing here reads through it. Everything not set below is zero from the
// value initialisation, so closing, extrusion, outline, wall filling and simplification are off
// until a test turns them on.
__gls_compound_line_style line_style(const void *ident, int mode = 1)
{
    __gls_compound_line_style s{};
    s.line = {0, 2, {255, 0, 0, 255}};
    s.fill = {0, 0, {0, 255, 0, 255}};
    s.altitude_mode = mode;
    s.ident = ident;
    s.visible = true;
    // Mode 2 leaves the great-circle flag off, whatever the length, so tests can count the
    // vertices they gave. The mode table further down checks this.
    s.great_circle = 2;
    return s;
}

// An outlined and filled polygon. At least one of the two must stay on, since an item with neither
// is refused by add_polygon.
__gls_compound_fill_style fill_style(const void *ident, int mode = 1)
{
    __gls_compound_fill_style s{};
    s.line = {0, 1, {255, 255, 255, 255}};
    // Alpha 128 makes the fill a blended one.
    s.fill = {0, 0, {0, 0, 255, 128}};
    s.altitude_mode = mode;
    s.ident = ident;
    s.visible = true;
    s.outline = true;
    s.filled = true;
    return s;
}

// White text in font 2, with halo and frame fully transparent through an alpha of 0. Tests that
// look at the render states set the frame, halo and depth mode themselves.
__gls_compound_text_style text_style(const void *ident, int mode = 1)
{
    __gls_compound_text_style s{};
    s.line = {0, 1, {255, 255, 255, 255}};
    s.altitude_mode = mode;
    s.color = {255, 255, 255, 255};
    s.halo_color = {0, 0, 0, 0};
    s.frame_color = {0, 0, 0, 0};
    s.font = 2;
    s.ident = ident;
    s.visible = true;
    return s;
}

__gls_compound_icon_style icon_style(const void *ident, int mode = 1)
{
    __gls_compound_icon_style s{};
    s.line = {0, 1, {255, 255, 255, 255}};
    s.altitude_mode = mode;
    s.color = {255, 255, 255, 255};
    // Both scales need a value other than zero: the pick test shows that an icon with a zero
    // horizontal scale is not hit.
    s.scale_x = s.scale_y = 1;
    s.ident = ident;
    s.visible = true;
    s.hittable = true;
    return s;
}

// A 4 x 4 picture.
image_buffer small_picture()
{
    // The width of 4 comes back in the pick test as the right side of the rectangle given to the
    // view.
    image_buffer img;
    EXPECT_TRUE(img.create32({4, 4}));
    return img;
}

// The ring is passed on as written and is not closed by repeating the first point; tests repeat it
// only where they check the cleaning of rings.
latlon_line_t ring_of(std::initializer_list<latlon> points)
{
    return latlon_line_t(points.begin(), points.end());
}

// Twice the signed area of the triangles of a group in the latitude/longitude plane.
double area_of(const detail::line_buffer &b, const group &g)
{
    // Each triangle adds half the absolute value of its cross product, in square radians: a right
    // triangle with sides of 0.001 adds 5e-7. Since the winding drops out, triangles cannot cancel
    // each other, and overlapping ones count twice, so a sum that matches the expected area also
    // speaks against overlaps.
    double a = 0;
    const auto pos = [&](uint32_t k) { return scene_test::vertex_at(b, k, sizeof(detail::vertex_f)); };
    const auto tri = [&](uint32_t i, uint32_t j, uint32_t k) {
        const latlonalt p = pos(i), q = pos(j), r = pos(k);
        a += std::fabs((q.longitude - p.longitude) * (r.latitude - p.latitude) -
                       (r.longitude - p.longitude) * (q.latitude - p.latitude)) / 2;
    };
    // A strip makes a triangle from each index and the two after it, a fan from its first index
    // and each neighbouring pair. Groups of any other mode, such as lines, add nothing. The bounds
    // add to the index rather than subtract from the size, so an empty or very short group does
    // not wrap around.
    if (g.mode == detail::mode_triangles)
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
            tri(g.indices[i], g.indices[i + 1], g.indices[i + 2]);
    else if (g.mode == detail::mode_triangle_strip)
        for (size_t i = 0; i + 2 < g.indices.size(); ++i)
            tri(g.indices[i], g.indices[i + 1], g.indices[i + 2]);
    else if (g.mode == detail::mode_triangle_fan)
        for (size_t i = 1; i + 1 < g.indices.size(); ++i)
            tri(g.indices[0], g.indices[i], g.indices[i + 1]);
    return a;
}
} // namespace

// --- items ---

TEST_F(Compound, CreateClearAndTheLineRecords)
{
    // Only the address matters, as the key of the items below.
    const int a = 0;
    EXPECT_TRUE(shape.create(gls_render_order_last)); // a second create changes nothing
    // The list number stays the same after the second create, although that one asks for another
    // render order. The removal test looks up the same number in the view's shape lists.
    EXPECT_EQ(shape.impl()->list_byte, 8);
    EXPECT_TRUE(shape.clear());
    // The shape has not been through finish(), so clearing it has no view to notify.
    EXPECT_TRUE(view->calls.empty());

    const latlon one[1] = {{0.301, 0.501}};
    // A line needs two points, but they may be equal: the next add takes the same point twice, so
    // lines are not cleaned of duplicates the way polygon rings are.
    EXPECT_FALSE(shape.add_polyline(one, 1, line_style(&a)));
    const latlon same[2] = {{0.301, 0.501}, {0.301, 0.501}};
    EXPECT_TRUE(shape.add_polyline(same, 2, line_style(&a)));

    // Zero becomes -1, the size is limited to 20 with the sign kept, and smaller values pass
    // unchanged: 30 is stored as 20, -30 as -20, and 7 and -3 stay as they are.
    const struct
    {
        int32_t width;
        int32_t stored;
    } widths[] = {{0, -1}, {30, 20}, {-30, -20}, {7, 7}, {-3, -3}};
    for (const auto &w : widths)
    {
        auto s = line_style(&a);
        // The field is unsigned, so a negative width goes in wrapped around (-30 as 4294967266)
        // and is turned back into a signed number for the comparison below.
        s.line.width = uint32_t(w.width);
        ASSERT_TRUE(shape.add_polyline(same, 2, s));
        // All items here share one key, and a new item goes behind those with an equal key, so the
        // last entry is the one just added.
        EXPECT_EQ(int32_t(std::prev(impl().lines.end())->second.line_unit.line.width), w.stored) << w.width;
    }
    // Kind 2 with pattern 41 turns into kind 1 and loses its colour, while pattern 40 turns into
    // plain kind 0 and keeps it. Pattern 9 is stored as given. Kind 1 drops both pattern and
    // colour, and kind 0 drops just the pattern. Of the colour, the red channel stands for the
    // rest.
    const struct
    {
        shape_fill_style given, stored;
    } fills[] = {{{2, 41, {255, 0, 0, 255}}, {1, 0, {0, 0, 0, 0}}},
                 {{2, 40, {255, 0, 0, 255}}, {0, 0, {255, 0, 0, 255}}},
                 {{2, 9, {255, 0, 0, 255}}, {2, 9, {255, 0, 0, 255}}},
                 {{1, 7, {255, 0, 0, 255}}, {1, 0, {0, 0, 0, 0}}},
                 {{0, 7, {255, 0, 0, 255}}, {0, 0, {255, 0, 0, 255}}}};
    for (const auto &f : fills)
    {
        auto s = line_style(&a);
        s.fill = f.given;
        ASSERT_TRUE(shape.add_polyline(same, 2, s));
        const shape_fill_style &got = std::prev(impl().lines.end())->second.wall_unit.fill;
        EXPECT_EQ(got.kind, f.stored.kind);
        EXPECT_EQ(got.pattern, f.stored.pattern);
        EXPECT_EQ(got.colour.r, f.stored.colour.r);
    }
    // Mode 1 walls drape, mode 3 ones stand in space; extrude only counts in modes 2 and 3.
    auto s = line_style(&a, 1);
    s.extrude = true;
    ASSERT_TRUE(shape.add_polyline(same, 2, s));
    EXPECT_EQ(std::prev(impl().lines.end())->second.wall_unit.kind, detail::compound_draw_unit::kFillDraped);
    EXPECT_EQ(std::prev(impl().lines.end())->second.flags & cf::kExtrude, 0u);
    s.altitude_mode = 3;
    ASSERT_TRUE(shape.add_polyline(same, 2, s));
    EXPECT_EQ(std::prev(impl().lines.end())->second.wall_unit.kind, detail::compound_draw_unit::kFillInSpace);
    EXPECT_NE(std::prev(impl().lines.end())->second.flags & cf::kExtrude, 0u);
}

TEST_F(Compound, GreatCircleFlagAndItsBounds)
{
    const int a = 0;
    // A hundredth of a radian on the equator is about 64 km. That is long enough for mode 0 to set
    // the flag by itself, whereas the line half as long further down is not flagged; the limit of
    // mode 0 lies between the two.
    const latlon line[2] = {{0, 0}, {0, 0.01}};
    const struct
    {
        int8_t mode;
        bool flag;
    } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto &c : cases)
    {
        auto s = line_style(&a);
        s.great_circle = c.mode;
        ASSERT_TRUE(shape.add_polyline(line, 2, s));
        EXPECT_EQ((std::prev(impl().lines.end())->second.flags & cf::kGreatCircle) != 0, c.flag) << int(c.mode);
    }
    // A short line is not flagged by mode 0; a long east-west arc at 45 degrees bulges north.
    auto s = line_style(&a);
    s.great_circle = 0;
    const latlon short_line[2] = {{0, 0}, {0, 0.005}};
    ASSERT_TRUE(shape.add_polyline(short_line, 2, s));
    EXPECT_EQ(std::prev(impl().lines.end())->second.flags & cf::kGreatCircle, 0u);
    const latlon arc[2] = {{0.785, 0}, {0.785, 1.5}};
    ASSERT_TRUE(shape.add_polyline(arc, 2, s));
    // Both ends lie at 0.785, so a north bound above 0.9 can only come from the arc between them.
    // Halfway along, the tangent of the latitude is tan(0.785) / cos(0.75), about 1.366, which
    // puts the top near 0.94.
    EXPECT_GT(std::prev(impl().lines.end())->second.bounds.north, 0.9);
}

TEST_F(Compound, PolygonRingsAreCleanedTurnedAndSorted)
{
    // Items are keyed by address, and the elements of one array have rising addresses. That makes
    // idents[0] the first entry of the table, which begin() below depends on.
    static const int idents[4] = {};
    const latlon A(0.301, 0.501), B(0.301, 0.503), C(0.303, 0.502);
    // (a, b, b, c, a) keeps (a, b, c); (a, b, a) collapses.
    ASSERT_TRUE(shape.add_polygon(ring_of({A, B, B, C, A}), fill_style(&idents[0])));
    const auto &kept = impl().polygons.begin()->second.outer;
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_FALSE(shape.add_polygon(ring_of({A, B, A}), fill_style(&idents[1])));
    auto neither = fill_style(&idents[1]);
    // With neither outline nor fill there would be nothing to draw, and the add is refused. The
    // count below confirms that the two refused polygons left nothing behind.
    neither.outline = neither.filled = false;
    EXPECT_FALSE(shape.add_polygon(ring_of({A, B, C}), neither));
    EXPECT_EQ(shape.polygon_count(), 1u);

    // The item of idents[0] runs clockwise (orientation -1) or was reversed; the other way round
    // is stored reversed and sorts after it.
    const latlon_line_t given = ring_of({A, B, C});
    latlonalt_line_t as_alt;
    for (const latlon &p : given)
        as_alt.emplace_back(p, 0.0);
    // The expected flag is worked out from the ring itself instead of being written down. The two
    // rings have the same corners in opposite order, so exactly one of them has to be stored
    // reversed.
    const bool first_reversed = as_alt.orientation() == 1;
    ASSERT_TRUE(shape.add_polygon(ring_of({A, C, B}), fill_style(&idents[2])));
    const compound_polygon_item &second = impl().polygons.find(uintptr_t(&idents[2]))->second;
    EXPECT_NE((second.flags & cf::kReversed) != 0, first_reversed);
    // Whichever way a ring was given, its stored form has no positive orientation.
    for (const auto &[k, item] : impl().polygons)
        EXPECT_LE(item.outer.orientation(), 0);

    // Modes 0 and 1 keep no altitudes.
    const latlonalt high[3] = {{A, 100}, {B, 100}, {C, 100}};
    ASSERT_TRUE(shape.add_polygon(high, 3, fill_style(&idents[3], 1)));
    for (const latlonalt &p : impl().polygons.find(uintptr_t(&idents[3]))->second.outer)
        EXPECT_EQ(p.altitude, 0);

    // With false as second argument the draw order is simply that of the table, by key. With true,
    // further down, it is sorted, and the reversed items come last.
    ASSERT_TRUE(shape.finish(as_view(), false));
    std::vector<const compound_polygon_item *> by_address;
    for (const auto &[k, item] : impl().polygons)
        by_address.push_back(&item);
    EXPECT_EQ(std::vector<const compound_polygon_item *>(impl().polygon_order.begin(), impl().polygon_order.end()),
              by_address);
    ASSERT_TRUE(shape.finish(as_view(), true));
    const compound_polygon_item *last = impl().polygon_order.back();
    EXPECT_NE(last->flags & cf::kReversed, 0u);
}

TEST_F(Compound, VerticalRingsAndTopAltitudesSort)
{
    static const int idents[3] = {};
    const latlon A(0.301, 0.501), B(0.301, 0.503), C(0.303, 0.502);
    // A wall: the three first points stand in one vertical plane.
    const latlonalt wall[4] = {{A, 0}, {B, 0}, {B, 50}, {A, 50}};
    ASSERT_TRUE(shape.add_polygon(wall, 4, fill_style(&idents[0], 3)));
    EXPECT_NE(impl().polygons.begin()->second.flags & cf::kVerticalFace, 0u);
    // Seen from above the wall has no area, so there is no winding to turn, and the reversed flag
    // stays off.
    EXPECT_EQ(impl().polygons.begin()->second.flags & cf::kReversed, 0u);
    // Both rings run A, C, B and therefore fall into the same sort class, which leaves the
    // altitude to decide. The top altitude is that of the highest corner: 30 for the first ring
    // and 90 for the second.
    const latlonalt low[3] = {{A, 10}, {C, 30}, {B, 20}}, high[3] = {{A, 90}, {C, 70}, {B, 80}};
    ASSERT_TRUE(shape.add_polygon(low, 3, fill_style(&idents[1], 3)));
    ASSERT_TRUE(shape.add_polygon(high, 3, fill_style(&idents[2], 3)));
    EXPECT_EQ(impl().polygons.find(uintptr_t(&idents[2]))->second.top_altitude, 90);
    ASSERT_TRUE(shape.finish(as_view(), true));
    // Classes ascending (plain, vertical, reversed); within one the higher comes first.
    const auto &order = impl().polygon_order;
    ASSERT_EQ(order.size(), 3u);
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(order[i - 1]->flags & cf::kSortClass, order[i]->flags & cf::kSortClass);
    // Looks an item up by its top altitude. The result is a position in the draw order, so
    // comparing two results tells which item is drawn first.
    const auto at = [&](double top) {
        return std::find_if(order.begin(), order.end(), [top](auto *p) { return p->top_altitude == top; });
    };
    EXPECT_LT(at(90), at(30));
}

TEST_F(Compound, VisibilityStylesAndTheirViewCalls)
{
    // Separate objects, so each has an address of its own. No item is ever added for b or unknown,
    // and they stand for keys the shape does not know.
    static const int a = 0, b = 0, unknown = 0;
    const latlon line[3] = {{0.302, 0.502}, {0.303, 0.503}, {0.304, 0.502}};
    auto hidden = line_style(&a);
    hidden.visible = false;
    ASSERT_TRUE(shape.add_polyline(line, 3, hidden));
    ASSERT_TRUE(shape.add_text({{0.305, 0.505}, 0}, L"label", text_style(&a)));
    // The first line is hidden but the first text is visible.
    EXPECT_TRUE(shape.get_first_item_visible(&a));
    // A key without items counts as not visible.
    EXPECT_FALSE(shape.get_first_item_visible(&b));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    // A line hidden at build time gets no geometry in the tile, and its draw unit records that.
    // Making it visible later is therefore not a matter of a flag alone.
    EXPECT_EQ(impl().lines.begin()->second.line_unit.shown, detail::compound_draw_unit::kHiddenAtBuild);

    // Showing an item hidden at the build needs a rebuild; hiding and showing a built one does not.
    view->calls.clear();
    ASSERT_TRUE(shape.set_item_visible(&a, true));
    EXPECT_EQ(view->names(), "shape_changed redraw");
    // After this second build the line has geometry, so from here on hiding and showing it only
    // changes what the draw callback reads, and a redraw is enough.
    built again;
    build(tile, again);
    view->calls.clear();
    ASSERT_TRUE(shape.set_item_visible(&a, false));
    ASSERT_TRUE(shape.set_item_visible(&a, true));
    EXPECT_EQ(view->names(), "redraw redraw");
    // The key also has a text, whose visibility is carried by its own primitive and has to follow
    // the item.
    EXPECT_TRUE(impl().texts.begin()->second.primitive->visible);

    view->calls.clear();
    EXPECT_FALSE(shape.set_linestyle(&unknown, {0, 3, {0, 255, 0, 255}}));
    EXPECT_TRUE(view->calls.empty());
    // The draw callback reads the style from the unit when it draws, so a new line style needs a
    // redraw but no new tile build.
    EXPECT_TRUE(shape.set_linestyle(&a, {0, 3, {0, 255, 0, 255}}));
    EXPECT_EQ(view->names(), "redraw");
    // Without polygons a new polygon floating ratio tells the view nothing.
    view->calls.clear();
    EXPECT_TRUE(shape.set_polygon_floating_ratio(0.5));
    EXPECT_TRUE(view->calls.empty());
    EXPECT_FALSE(shape.set_fillstyle(&unknown, {0, 0, {0, 0, 0, 255}}));
}

TEST_F(Compound, RemovedItemsMakeTheTilesRebuild)
{
    static const int a = 0, b = 0;
    ASSERT_TRUE(shape.add_polygon(ring_of({{0.301, 0.501}, {0.301, 0.505}, {0.305, 0.503}}), fill_style(&a)));
    ASSERT_TRUE(shape.add_polygon(ring_of({{0.302, 0.502}, {0.302, 0.506}, {0.306, 0.504}}), fill_style(&b)));
    ASSERT_TRUE(shape.finish(as_view(), true));
    // List 8 is the one the fixture's shape belongs to. Its revision tells the tiles that their
    // entries are out of date.
    const uint32_t revision = view->shape_lists[8].revision;
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    detail::time_budget budget{0, 0, 0};
    // This goes through the view's shape list instead of the fixture's build(), because replacing
    // old entries depends on the list and its revision.
    detail::build_tile_overlays(tile, 0, view->shape_lists[8], 0, *dc, budget);
    ASSERT_FALSE(tile.slots[0].entries.empty());
    view->calls.clear();
    // A removal must reach the tiles: the groups in their buffers hold the addresses of draw units
    // inside the items, and the unit of a removed item is gone.
    EXPECT_TRUE(shape.remove_polygon(&a));
    EXPECT_EQ(view->names(), "shape_changed");
    EXPECT_EQ(view->shape_lists[8].revision, revision + 1);
    // The next frame's build replaces the tile's entries: every group left reads a live item.
    detail::build_tile_overlays(tile, 0, view->shape_lists[8], 0, *dc, budget);
    // Follows the tag of each group to its unit. A group left over from the removed polygon would
    // point to an item that no longer exists.
    for (const auto &e : tile.slots[0].entries)
        for (const group &g : scene_test::groups_of(*static_cast<detail::line_buffer *>(e.primitive.get())))
            EXPECT_EQ(reinterpret_cast<const detail::compound_draw_unit *>(g.tag)->ident, &b);
    EXPECT_EQ(impl().polygon_order.size(), 1u);
    // The first removal took the only polygon of this key, so a second one finds nothing and
    // reports false.
    EXPECT_FALSE(shape.remove_polygon(&a));
    EXPECT_TRUE(shape.exists(&b));
    EXPECT_FALSE(shape.exists(&a));
}

// --- lines per tile ---

TEST_F(Compound, ClampedLinesInsideTheTileAndAcrossItsWestEdge)
{
    static const int open = 0, closed = 0;
    const latlon inside[3] = {{0.302, 0.502}, {0.304, 0.506}, {0.306, 0.503}};
    ASSERT_TRUE(shape.add_polyline(inside, 3, line_style(&open)));
    auto c = line_style(&closed);
    c.closed = true;
    ASSERT_TRUE(shape.add_polyline(inside, 3, c));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.lines, nullptr);
    EXPECT_EQ(out.fills, nullptr);
    const auto groups = scene_test::groups_of(*out.lines);
    // The order of the groups follows the addresses of the two keys, which are not fixed, so the
    // groups are collected by key before they are checked.
    std::map<uintptr_t, std::vector<group>> by_ident;
    for (const group &g : groups)
        by_ident[uintptr_t(reinterpret_cast<const detail::compound_draw_unit *>(g.tag)->ident)].push_back(g);
    ASSERT_EQ(by_ident[uintptr_t(&open)].size(), 1u);
    const group &g = by_ident[uintptr_t(&open)][0];
    EXPECT_EQ(g.mode, detail::mode_line_strip);
    EXPECT_EQ(g.indices.size(), 3u);
    const group &h = by_ident[uintptr_t(&closed)].at(0);
    // Closing the line adds an index and not another vertex: three points give four indices, the
    // last equal to the first.
    ASSERT_EQ(h.indices.size(), 4u);
    EXPECT_EQ(h.indices.front(), h.indices.back());
    // The first vertex lies on the (flat) terrain plus the lift: float scale x floating ratio.
    const latlonalt v = scene_test::vertex_at(*out.lines, g.indices[0], sizeof(detail::vertex_f));
    EXPECT_NEAR(v.latitude, 0.302, 1e-7);
    // The expected lift leaves out the floating ratio, so it holds for a shape whose ratio is 1,
    // and the ground must be at height 0.
    EXPECT_NEAR(v.altitude, (kTile.east - kTile.west) * detail::kFloatScalePerRadian, 0.01);
}

TEST_F(Compound, CrossingTheWestEdgeTwiceGivesTwoStripsWithoutClipEdges)
{
    static const int a = 0;
    // In, out through the west edge, in again.
    const latlonalt line[4] = {{{0.302, 0.503}, 50}, {{0.303, 0.498}, 50}, {{0.305, 0.498}, 50}, {{0.306, 0.503}, 50}};
    auto s = line_style(&a, 2);
    s.extrude = true;
    s.outline = true;
    s.filled = true;
    ASSERT_TRUE(shape.add_polyline(line, 4, s));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.lines, nullptr);
    int strips = 0, walls = 0;
    std::vector<latlonalt> edge_tops;
    for (const group &g : scene_test::groups_of(*out.lines))
    {
        if (g.mode == detail::mode_line_strip)
        {
            ++strips;
            // Two indices a strip: one of the line's own ends and the cut on the west edge.
            EXPECT_EQ(g.indices.size(), 2u);
        }
        if (g.mode == detail::mode_triangle_strip)
            ++walls;
        // Vertical edges come as pairs of indices with the upper end first, so stepping by two
        // collects the tops.
        if (g.mode == detail::mode_lines)
            for (size_t i = 0; i < g.indices.size(); i += 2)
                edge_tops.push_back(scene_test::vertex_at(*out.lines, g.indices[i], sizeof(detail::vertex_f)));
    }
    EXPECT_EQ(strips, 2);
    EXPECT_EQ(walls, 2);
    // Vertical edges only at the line's own first and last points, none on the west edge.
    ASSERT_EQ(edge_tops.size(), 2u);
    for (const latlonalt &p : edge_tops)
        EXPECT_NEAR(p.longitude, 0.503, 1e-7);
}

TEST_F(Compound, NorthEdgePointsAreInsideForTheWholeLineTestOnly)
{
    static const int a = 0;
    // Every point in the closed range, one on the north edge: drawn whole, as one strip.
    const latlon line[3] = {{0.302, 0.502}, {0.31, 0.504}, {0.302, 0.506}};
    // All three points pass the closed range test, so the line is taken whole and not sent through
    // clipping.
    ASSERT_TRUE(shape.add_polyline(line, 3, line_style(&a)));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.lines, nullptr);
    const auto groups = scene_test::groups_of(*out.lines);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].indices.size(), 3u);
    // A point beyond the tile makes the clip stages run: the north edge is outside there, so the
    // line ends at the edge on both sides of it.
    ASSERT_TRUE(shape.clear());
    // The last point, at 0.52, lies past the east edge at 0.51. One such point is enough to fail
    // the whole-line test for the entire line.
    const latlon beyond[4] = {{0.302, 0.502}, {0.31, 0.504}, {0.302, 0.506}, {0.302, 0.52}};
    ASSERT_TRUE(shape.add_polyline(beyond, 4, line_style(&a)));
    ASSERT_TRUE(shape.finish(as_view(), false));
    built clipped;
    build(tile, clipped);
    ASSERT_NE(clipped.lines, nullptr);
    // The first three points are those of the whole line above, which gave a single strip. Here
    // the point on the north edge splits them.
    EXPECT_EQ(scene_test::groups_of(*clipped.lines).size(), 2u);
}

TEST_F(Compound, SimplificationOnlyFromHigherThanFiftyKilometres)
{
    static const int a = 0;
    latlon_line_t wiggle;
    // A zigzag of 41 points whose swing of 1e-7 radians is well under a metre on the ground.
    // Dropping points from it changes hardly anything, so simplification has something to remove
    // once it runs.
    for (int i = 0; i <= 40; ++i)
        wiggle.emplace_back(0.305 + (i % 2) * 1e-7, 0.501 + i * 0.0002);
    auto s = line_style(&a);
    s.simplify = true;
    ASSERT_TRUE(shape.add_polyline(wiggle, s));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    detail::camera_state camera;
    // The context outlives this local camera, so the pointer is set back to null at the end of the
    // test.
    dc->camera = &camera;
    // Places the eye over the middle of the tile at the given altitude in metres, builds afresh
    // and returns the number of indices in the first line group, or 0 when there is no line
    // buffer.
    const auto indices_at = [&](double altitude) {
        const latlon c = kTile.center();
        camera.eye = detail::sphere_point(c, altitude);
        built out;
        build(tile, out);
        return out.lines != nullptr ? scene_test::groups_of(*out.lines).at(0).indices.size() : size_t(0);
    };
    // Below the limit all 41 points come through, even though the item asks for simplification.
    EXPECT_EQ(indices_at(40000), 41u);
    EXPECT_LT(indices_at(60000), 41u);
    dc->camera = nullptr;
}

TEST_F(Compound, ShortGreatCircleLinesAndOneLinePerPixelOnLowLevels)
{
    static const int a = 0, b = 0;
    // An angle of about 7.85e-7 radians on a sphere with a radius of 6370 km.
    const double five_metres = 5 / 6370000.0;
    const latlon first[2] = {{0.305, 0.505}, {0.305, 0.505 + five_metres}};
    const latlon second[2] = {{0.305 + five_metres, 0.505}, {0.305 + five_metres, 0.505 + five_metres}};
    auto s = line_style(&a);
    // Mode 1 sets the great-circle flag even on lines this short, which mode 0 would leave alone.
    s.great_circle = 1;
    ASSERT_TRUE(shape.add_polyline(first, 2, s));
    s.ident = &b;
    ASSERT_TRUE(shape.add_polyline(second, 2, s));
    ASSERT_TRUE(shape.finish(as_view(), false));
    // A window projection of a kilometre a pixel puts both lines on one pixel.
    detail::camera_state camera;
    // Scales x, y and z by a thousandth and leaves the last diagonal element at 1, so there is no
    // perspective. The two lines lie 5 m apart, which comes to 0.005 of a pixel.
    camera.world_to_window = detail::matrix4::identity();
    for (int i : {0, 5, 10})
        camera.world_to_window.m[i] = 1e-3;
    dc->camera = &camera;
    // Builds a tile of the given level over the same range and lists the index count of each line
    // group. The list is empty when nothing was built.
    const auto pieces = [&](uint32_t level) {
        detail::draped_tile tile = scene_test::make_tile(level, kTile);
        built out;
        build(tile, out);
        std::vector<size_t> sizes;
        if (out.lines)
            for (const group &g : scene_test::groups_of(*out.lines))
                sizes.push_back(g.indices.size());
        return sizes;
    };
    // At level 12 both lines are written with their two points each. At level 8 the second would
    // land on a pixel that is already taken, and it is left out.
    EXPECT_EQ(pieces(12), (std::vector<size_t>{2, 2}));
    EXPECT_EQ(pieces(8), (std::vector<size_t>{2}));
    dc->camera = nullptr;
}

TEST_F(Compound, TheDrawCallbackReadsTheUnitAtDrawTime)
{
    glLOD region;
    ASSERT_TRUE(region.create());
    // A unit on its own, outside any shape or tile: the callback needs nothing but the address in
    // the record and the context.
    detail::compound_draw_unit unit;
    unit.kind = detail::compound_draw_unit::kLine;
    unit.line = {0, 2, {255, 0, 0, 255}};
    // Sets the pass and calls the callback with the address of the unit as the group's tag. The
    // unit is read during the call, so each change made to it below takes effect at once, with no
    // build in between.
    const auto draws = [&](int pass) {
        dc->pass = pass;
        detail::group_hook_record r{0, reinterpret_cast<uint64_t>(&unit), nullptr, nullptr, dc.get()};
        return gls_compound_impl::draw_group(r);
    };
    // The entries of a braced list are evaluated from left to right, so the passes run as 0, 1, 2,
    // and the context is left at pass 2 afterwards.
    const auto phases = [&] { return std::vector<bool>{draws(0), draws(1), draws(2)}; };
    EXPECT_EQ(phases(), (std::vector<bool>{true, true, false})); // opaque: phases 0 and 1
    unit.line.colour.a = 128;
    EXPECT_EQ(phases(), (std::vector<bool>{true, false, true})); // blended: phases 0 and 2
    unit.line.colour.a = 255;
    // The blend mark moves an opaque line to the blended pass just as a translucent colour does.
    unit.blend = 1;
    EXPECT_EQ(phases(), (std::vector<bool>{true, false, true}));
    // At alpha 0 there is nothing to see, and no pass draws the line, although the blend mark is
    // still set.
    unit.line.colour.a = 0;
    EXPECT_EQ(phases(), (std::vector<bool>{false, false, false}));
    // A full opaque colour does not help here: line style 5 is not drawn in any pass.
    unit.line = {5, 2, {255, 0, 0, 255}};
    EXPECT_EQ(phases(), (std::vector<bool>{false, false, false}));
    // The style is put right first, so that the hidden mark alone explains the refusal.
    unit.line.style = 0;
    unit.shown = detail::compound_draw_unit::kHiddenAtBuild;
    EXPECT_EQ(phases(), (std::vector<bool>{false, false, false}));
    unit.shown = 1;
    // A region off in the pane being drawn.
    unit.lod = region;
    // Without bits the region is off in pane 0 and the unit is not drawn there. With the value 1
    // set below, the same unit is drawn again.
    region.impl()->pane_bits = 0;
    view_pane *pane = &view->panes[0];
    dc->pane = pane;
    EXPECT_FALSE(draws(0));
    region.impl()->pane_bits = 1;
    EXPECT_TRUE(draws(0));
    // The checks that follow run without a pane. The region stays attached to the unit.
    dc->pane = nullptr;
    // Fills: no fill style, and the draped kind writes no depth.
    unit.kind = detail::compound_draw_unit::kFillDraped;
    // Fill kind 1 is what the shape stores for a fill that draws nothing, and its colour does not
    // matter.
    unit.fill = {1, 0, {0, 0, 255, 255}};
    EXPECT_FALSE(draws(0));
    unit.fill = {0, 0, {0, 0, 255, 255}};
    // A fill in space keeps the line's phases; a draped one, even opaque, is never drawn in the
    // opaque pass, which runs before the terrain.
    unit.blend = 0;
    EXPECT_EQ(phases(), (std::vector<bool>{true, false, true}));
    unit.kind = detail::compound_draw_unit::kFillInSpace;
    EXPECT_EQ(phases(), (std::vector<bool>{true, true, false}));
    unit.fill.colour.a = 128;
    EXPECT_EQ(phases(), (std::vector<bool>{true, false, true}));
    unit.fill.colour.a = 255;
    unit.kind = detail::compound_draw_unit::kFillDraped;
    // The record is made by hand because its state is looked at after the call. The pass is still
    // 2 from the last phases() call, a pass in which a draped fill is drawn; in pass 1 the
    // callback would answer false.
    detail::group_hook_record r{0, reinterpret_cast<uint64_t>(&unit), nullptr, nullptr, dc.get()};
    ASSERT_TRUE(gls_compound_impl::draw_group(r));
    // The callback picks the render state and hands it back through the record.
    EXPECT_EQ(r.state, &view->resources.state_52);
    EXPECT_EQ(dc->applied_state, 0u);
    // A kind the callback does not know is not drawn.
    unit.kind = 7;
    EXPECT_FALSE(draws(0));
}

// --- polygons per tile ---

TEST_F(Compound, TouchingBoundsBuildLinesButNoPolygons)
{
    static const int a = 0, b = 0;
    // A triangle west of the tile with one side on the tile's west edge: its box only touches the
    // tile, while the side lies inside the tile's closed range and so gives line geometry.
    const latlon_line_t ring = ring_of({{0.302, 0.5}, {0.304, 0.5}, {0.303, 0.498}});
    ASSERT_TRUE(shape.add_polygon(ring, fill_style(&a)));
    ASSERT_TRUE(shape.add_polyline(ring, line_style(&b)));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    // For a polygon, touching the tile is not enough: its box has to overlap the tile, or neither
    // fill nor outline is built. The line goes by the closed range and keeps the side on the edge.
    EXPECT_EQ(out.fills, nullptr);
    ASSERT_NE(out.lines, nullptr);
    for (const group &g : scene_test::groups_of(*out.lines))
        EXPECT_EQ(reinterpret_cast<const detail::compound_draw_unit *>(g.tag)->ident, &b);
}

TEST_F(Compound, OutlinesOfAPolygonWithAHole)
{
    static const int a = 0;
    const latlon_line_t outer = ring_of({{0.301, 0.501}, {0.301, 0.509}, {0.309, 0.509}, {0.309, 0.501}});
    const std::list<latlon_line_t> holes{ring_of({{0.304, 0.504}, {0.304, 0.506}, {0.306, 0.506}, {0.306, 0.504}})};
    auto s = fill_style(&a);
    // Without the fill only outlines are left, and the outer ring and the hole each get a strip of
    // their own.
    s.filled = false;
    ASSERT_TRUE(shape.add_polygon(outer, holes, s));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.lines, nullptr);
    const auto groups = scene_test::groups_of(*out.lines);
    ASSERT_EQ(groups.size(), 2u);
    for (const group &g : groups)
    {
        EXPECT_EQ(g.mode, detail::mode_line_strip);
        ASSERT_EQ(g.indices.size(), 5u); // four corners, closed
        EXPECT_EQ(g.indices.front(), g.indices.back());
    }
}

TEST_F(Compound, FillsOfOneIdentAndStyleShareAGroup)
{
    static const int a = 0, b = 0;
    // Two separate triangles (the second given as a hole, outside the first) make the tessellator
    // write lone triangles, which join the open group; one convex ring would come out as a fan.
    const auto pair_at = [](double lat, double lon) {
        return std::pair{ring_of({{lat, lon}, {lat, lon + 0.001}, {lat + 0.001, lon}}),
                         std::list<latlon_line_t>{ring_of({{lat, lon + 0.002}, {lat, lon + 0.003}, {lat + 0.001, lon + 0.002}})}};
    };
    auto red = fill_style(&a, 3), blue = fill_style(&a, 3);
    red.outline = blue.outline = false;
    red.fill.colour = {255, 0, 0, 255};
    blue.fill.colour = {0, 0, 255, 255};
    const auto add = [&](double lat, double lon, const __gls_compound_fill_style &style) {
        const auto [outer, holes] = pair_at(lat, lon);
        ASSERT_TRUE(shape.add_polygon(outer, holes, style));
    };
    // The two reds at the start share a group. Blue ends that group, and the red after it opens a
    // new one instead of going back to the first, which gives three groups for this key.
    add(0.301, 0.501, red);
    add(0.303, 0.501, red);
    add(0.305, 0.501, blue);
    add(0.307, 0.501, red);
    auto other = red;
    other.ident = &b;
    add(0.301, 0.505, other);
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_EQ(out.buffers.size(), 1u);
    // The red channel tells the two fills apart: 255 for red and 0 for blue.
    std::vector<std::pair<const void *, uint8_t>> owners;
    for (const group &g : scene_test::groups_of(*out.buffers[0]))
    {
        ASSERT_EQ(g.mode, detail::mode_triangles);
        const auto *u = reinterpret_cast<const detail::compound_draw_unit *>(g.tag);
        owners.emplace_back(u->ident, u->fill.colour.r);
    }
    // Items of one ident keep their insertion order (red, red | blue | red); idents go by address,
    // and another ident starts a group of its own.
    const std::vector<std::pair<const void *, uint8_t>> of_a = {{&a, 255}, {&a, 0}, {&a, 255}};
    std::vector<std::pair<const void *, uint8_t>> expected = of_a;
    // The addresses of the two statics may come in either order, so the expected list is put
    // together from their comparison.
    if (uintptr_t(&b) < uintptr_t(&a))
        expected.insert(expected.begin(), {&b, 255});
    else
        expected.push_back({&b, 255});
    EXPECT_EQ(owners, expected);
}

TEST_F(Compound, FillAreasAreOuterMinusHoleInEveryMode)
{
    const latlon_line_t outer = ring_of({{0.301, 0.501}, {0.301, 0.509}, {0.309, 0.509}, {0.309, 0.501}});
    const std::list<latlon_line_t> holes{ring_of({{0.303, 0.503}, {0.303, 0.507}, {0.307, 0.507}, {0.307, 0.503}})};
    // 6.4e-5 less 1.6e-5, or 4.8e-5 square radians. A hole that was filled by mistake would give
    // 6.4e-5, far outside the tolerance.
    const double expected = 0.008 * 0.008 - 0.004 * 0.004;
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    for (int mode : {0, 1, 3})
    {
        static const int a = 0;
        ASSERT_TRUE(shape.clear());
        auto s = fill_style(&a, mode);
        s.outline = false;
        ASSERT_TRUE(shape.add_polygon(outer, holes, s));
        ASSERT_TRUE(shape.finish(as_view(), false));
        built out;
        build(tile, out);
        ASSERT_EQ(out.buffers.size(), 1u) << mode;
        detail::line_buffer *b = out.buffers[0];
        double area = 0;
        // Adds up whatever mix of fans, strips and triangles the tessellator wrote, so the test
        // does not depend on how the ring was cut.
        for (const group &g : scene_test::groups_of(*b))
            area += area_of(*b, g);
        EXPECT_NEAR(area, expected, expected * 1e-5) << mode;
    }
}

// Draped fills (mode 0) and clamped ones (mode 1, laid on the ground the same way) lie on the drawn
// terrain plus their lift at every vertex: on a tilted plane, and on folded ground where a
// polygon's edges run across cells whose heights the straight line between its vertices misses.
TEST_F(Compound, DrapedFillsLieOnTheTerrainPlusTheirLift)
{
    static const int a = 0;
    struct ground
    {
        const char *name;
        // Height in metres of the terrain sample at column i, counted to the east, and row j,
        // counted to the north.
        double (*height)(int, int);
    };
    // Heights rise by 10 m a sample to the east and 5 m a sample to the north; or jump by tens of
    // metres from sample to sample.
    const ground grounds[] = {{"plane", [](int i, int j) { return 100.0 + 10.0 * i + 5.0 * j; }},
                              {"folds", [](int i, int j) { return 100.0 + 20.0 * ((7 * i + 13 * j) % 5); }}};
    const auto check = [&](const ground &g, int mode)
    {
        // A new tile for each check, because the last part of the check switches its surface to
        // flat.
        detail::draped_tile tile = scene_test::make_tile(12, kTile, g.height);
        ASSERT_TRUE(shape.clear());
        auto s = fill_style(&a, mode);
        s.outline = false;
        ASSERT_TRUE(shape.add_polygon(ring_of({{0.3012, 0.5013}, {0.3015, 0.5087}, {0.3081, 0.5044}}), s));
        ASSERT_TRUE(shape.finish(as_view(), false));
        built out;
        build(tile, out);
        // With the outline off the fill buffer is the only one, and build() files a lone buffer
        // under lines.
        ASSERT_NE(out.lines, nullptr);
        detail::tile_overlay_context c;
        detail::tile_overlay_slot slot;
        // This context and its slot are not used for a build. They are here to read the float
        // scale that the tile gives to the shape.
        detail::fill_tile_context(c, tile, *dc, &slot);
        // Nine tenths of the float scale, a little below the full lift that the clamped line test
        // expects, so fills lie just under lines on the same ground.
        const double D = 0.9 * c.float_scale * impl().floating_ratio;
        const uint32_t n = out.lines->vertex_count();
        // A triangle left with its three corners would pass the height check at those corners and
        // still cut through the folds. More vertices show that it was split along the terrain.
        ASSERT_GT(n, 3u);
        for (uint32_t k = 0; k < n; ++k)
        {
            const latlonalt v = scene_test::vertex_at(*out.lines, k, sizeof(detail::vertex_f));
            ASSERT_NEAR(v.altitude, detail::surface_height(*tile.surface, v, 0) + D, 0.01) << k;
        }
        // On a flat pane every vertex lies at D.
        tile.surface->mode = 2;
        built flat;
        build(tile, flat);
        for (uint32_t k = 0; k < flat.lines->vertex_count(); ++k)
            EXPECT_NEAR(scene_test::vertex_at(*flat.lines, k, sizeof(detail::vertex_f)).altitude, D, 0.01);
    };
    for (const ground &g : grounds)
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(std::string(g.name) + " mode " + std::to_string(mode));
            check(g, mode);
        }
}

TEST_F(Compound, ExtrudedPolygonHasOutlineEdgesAndWall)
{
    static const int a = 0;
    const latlonalt ring[4] = {{{0.302, 0.502}, 100}, {{0.302, 0.506}, 100}, {{0.306, 0.506}, 100}, {{0.306, 0.502}, 100}};
    auto s = fill_style(&a, 2);
    s.extrude = true;
    s.fill.colour.a = 255;
    ASSERT_TRUE(shape.add_polygon(ring, 4, s));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.lines, nullptr);
    ASSERT_NE(out.fills, nullptr);
    // Counts the groups by mode, since outline, corner edges and wall all go into the line buffer.
    std::map<uint32_t, int> modes;
    size_t edges = 0, wall = 0;
    for (const group &g : scene_test::groups_of(*out.lines))
    {
        ++modes[g.mode];
        if (g.mode == detail::mode_lines)
            edges = g.indices.size() / 2;
        if (g.mode == detail::mode_triangle_strip)
        {
            wall = g.indices.size();
            // The wall strip alternates between top and bottom, so index 1 is the lower point of
            // the first pair. It reaches down to the ground, which is at 0 in this tile.
            const latlonalt bottom = scene_test::vertex_at(*out.lines, g.indices[1], sizeof(detail::vertex_f));
            EXPECT_NEAR(bottom.altitude, 0, 0.01);
        }
    }
    EXPECT_EQ(modes[detail::mode_line_strip], 1);
    EXPECT_EQ(edges, 4u); // one at each corner
    EXPECT_EQ(wall, 10u); // four pairs and the first pair again
}

// --- texts, icons and picks ---

TEST_F(Compound, TextRecordsFontsStatesAndOffsets)
{
    static const int a = 0;
    auto s = text_style(&a);
    // Font 12 is not accepted as it stands and is stored as font 2.
    s.font = 12;
    ASSERT_TRUE(shape.add_text({{latlon_pi_2, 0.505}, 0}, L"pole", s));
    // The pole itself would not fall into a tile, so the latitude is held back by 1e-10 radians,
    // less than a millimetre on the ground.
    EXPECT_EQ(impl().texts.begin()->second.location.latitude, 1.5707963266948965);
    EXPECT_EQ(impl().texts.begin()->second.font, 2);
    // A null text and a count of zero are refused, and no item is added.
    EXPECT_FALSE(shape.add_text({{0.305, 0.505}, 0}, static_cast<const wchar_t *>(nullptr), s));
    EXPECT_FALSE(shape.add_text({{0.305, 0.505}, 0}, L"x", 0u, s));
    ASSERT_TRUE(shape.clear());

    // Opaque, translucent, alternate depth; a bold type draws no halo.
    const struct
    {
        color_4<unsigned char> frame;
        uint8_t depth_mode;
        font_type font;
        color_4<unsigned char> halo;
    } cases[] = {{{0, 0, 0, 255}, 0, 2, {0, 0, 0, 255}}, {{0, 0, 0, 128}, 0, 2, {0, 0, 0, 255}},
                 {{0, 0, 0, 255}, 1, 3, {0, 0, 0, 255}}, {{0, 0, 0, 128}, 1, 3, {0, 0, 0, 255}}};
    int k = 0;
    static int idents[4];
    for (const auto &c : cases)
    {
        auto t = text_style(&idents[k++]);
        t.frame_color = c.frame;
        t.depth_mode = c.depth_mode;
        t.font = c.font;
        t.halo_color = c.halo;
        ASSERT_TRUE(shape.add_text({{0.305, 0.505}, 0}, L"Ag", t));
    }
    auto centred = text_style(&a);
    centred.halign = 1;
    centred.valign = 3;
    ASSERT_TRUE(shape.add_text({{0.305, 0.505}, 0}, point2i{4, -6}, L"Ag", centred));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile tile = scene_test::make_tile(12, kTile);
    built out;
    build(tile, out);
    ASSERT_NE(out.labels, nullptr);
    // The four cases and the centred text; the pole text went with the clear.
    ASSERT_EQ(out.labels->children.size(), 5u);
    const detail::view_resources &r = view->resources;
    std::map<uintptr_t, const detail::text_primitive_impl *> by_ident;
    for (const auto &[key, item] : impl().texts)
        by_ident[key] = item.primitive.get();
    EXPECT_EQ(by_ident[uintptr_t(&idents[0])]->state.get(), &r.overlay_text_state);
    EXPECT_EQ(by_ident[uintptr_t(&idents[1])]->state.get(), &r.state_42);
    EXPECT_EQ(by_ident[uintptr_t(&idents[2])]->state.get(), &r.state_43);
    EXPECT_EQ(by_ident[uintptr_t(&idents[3])]->state.get(), &r.state_44);
    EXPECT_EQ(by_ident[uintptr_t(&idents[2])]->halo_font, nullptr);
    const detail::text_primitive_impl &c = *by_ident[uintptr_t(&a)];
    ASSERT_TRUE(c.font);
    const rect2i ink = c.font->get_bounds(L"Ag", 2);
    // Centring places the middle of the ink on the anchor and replaces the given x offset of 4,
    // which does not show up in the result.
    EXPECT_EQ(c.pixel_offset.x, -((ink.left + ink.right) / 2));
    const double k96 = r.current_dpi == 96 ? 1.0 : r.current_dpi / 96.0;
    // The y offset is kept and scaled with the display's resolution. Half is added before cutting
    // towards zero, so at 96 dpi -6 becomes -5.5 and then -5, and at 144 dpi -9 becomes -8.
    EXPECT_EQ(c.pixel_offset.y, int32_t(std::trunc(-6 * k96 + 0.5)));
}

TEST_F(Compound, IconsOnTheEastEdgeBelongToTheNextTile)
{
    static const int a = 0;
    // The west edge belongs to a tile and the east edge does not. An icon on a shared edge is
    // therefore drawn once, by the eastern neighbour.
    ASSERT_TRUE(shape.add_icon({{0.305, kTile.east}, 0}, {0, 0}, small_picture(), icon_style(&a)));
    // An icon without a picture is refused.
    EXPECT_FALSE(shape.add_icon({{0.305, 0.505}, 0}, {0, 0}, image_buffer(), icon_style(&a)));
    ASSERT_TRUE(shape.finish(as_view(), false));
    detail::draped_tile here = scene_test::make_tile(12, kTile);
    detail::draped_tile next = scene_test::make_tile(12, {kTile.south, kTile.east, kTile.north, kTile.east + 0.01});
    built a_out, b_out;
    build(here, a_out);
    build(next, b_out);
    EXPECT_EQ(a_out.labels, nullptr);
    ASSERT_NE(b_out.labels, nullptr);
    EXPECT_EQ(b_out.labels->children.size(), 1u);
}

TEST_F(Compound, PicksFindHittableIconsOnce)
{
    // One key for each reason to be found or passed over: hittable icons, an icon with hits turned
    // off, one of zero width, a key that has texts alone and a key without items.
    static const int a = 0, b = 0, c = 0, texts_only = 0, nothing = 0;
    ASSERT_TRUE(shape.add_icon({{0.305, 0.505}, 0}, {2, 3}, small_picture(), icon_style(&a)));
    // A second icon with the same key. Both are hit, but the result is a set of keys and holds
    // this one once.
    ASSERT_TRUE(shape.add_icon({{0.305, 0.506}, 0}, {0, 0}, small_picture(), icon_style(&a)));
    auto not_hittable = icon_style(&b);
    not_hittable.hittable = false;
    ASSERT_TRUE(shape.add_icon({{0.305, 0.505}, 0}, {0, 0}, small_picture(), not_hittable));
    auto flat = icon_style(&c, 3);
    flat.scale_x = 0;
    ASSERT_TRUE(shape.add_icon({{0.305, 0.505}, 0}, {0, 0}, small_picture(), flat));
    ASSERT_TRUE(shape.add_text({{0.305, 0.505}, 0}, L"t", text_style(&texts_only)));
    gls_compound::ident_set found;
    gls_hittest_info info{{10, 10}, {0.305, 0.505}, 0, -2};
    EXPECT_FALSE(shape.hittest(info, found)); // not bound yet
    ASSERT_TRUE(shape.finish(as_view(), false));
    // From here the view says yes to everything, so whatever is missing from the result was left
    // out by the shape itself.
    view->anchor_hit = [](const platform::POINT &, const latlonalt &) { return true; };
    // Without an active pane there is no hit. The pick's own pane value of -2 is accepted as soon
    // as pane 0 is active.
    view->active_pane = -1;
    EXPECT_FALSE(shape.hittest(info, found));
    view->active_pane = 0;
    EXPECT_TRUE(shape.hittest(info, found));
    EXPECT_EQ(found, (gls_compound::ident_set{&a}));
    // The factor handed to the view is one more than the floating ratio.
    EXPECT_EQ(view->last.factor, impl().floating_ratio + 1);
    EXPECT_EQ(view->last.rect.right, 4);
    // A pick meant for pane 5 while pane 0 is active finds nothing, and it also empties the set
    // that still held the earlier result.
    info.pane = 5;
    EXPECT_FALSE(shape.hittest(info, found));
    EXPECT_TRUE(found.empty());

    view->calls.clear();
    // The key exists but has no icon, so nothing changes and the view is not told.
    EXPECT_FALSE(shape.set_icon_color(&texts_only, {1, 2, 3, 255}));
    EXPECT_TRUE(view->calls.empty());
    EXPECT_FALSE(shape.move_point_location(&nothing, {{0.3, 0.5}, 0}, gls_altitude_clamp));
    EXPECT_TRUE(view->calls.empty());
    // Moving to the pole stops short of it, so the item still lies in a tile.
    EXPECT_TRUE(shape.move_point_location(&texts_only, {{latlon_pi_2, 0.5}, 0}, gls_altitude_absolute));
    EXPECT_EQ(impl().texts.begin()->second.location.latitude, 1.5707963266948965);
    EXPECT_EQ(impl().texts.begin()->second.flags & cf::kModeMask, 3u);
    EXPECT_EQ(view->names(), "invalidate_draped_range invalidate_draped_range redraw");
}

// A pin as a placemark draws it: the picture's hot spot (13, 1) at the anchor, which the view puts
// at window point (100, 100). The view answers with its anchored rectangle (a pixel left of and
// above the anchor), so the picture covers columns 87 to 118 and rows 70 to 101 at scale 1, and
// the pin's tip, the pixel at the anchor, and its head are hit; pixels beside the picture are not.
TEST_F(Compound, APinIsHitOnItsHeadAndItsTip)
{
    static const int pin = 0;
    view->anchor_hit = [this](const platform::POINT &p, const latlonalt &)
    {
        const platform::RECT &r = view->last.rect;
        // The offset and the rectangle count upwards while window rows count downwards, so the
        // vertical values are subtracted, and the rectangle's bottom gives the upper row. One
        // pixel is taken off in both directions for the rectangle's place left of and above the
        // anchor.
        const double x = view->last.offset.x - 1 + 100.0, y = 100.0 - (view->last.offset.y + 1);
        return x + r.left <= p.x && p.x <= x + r.right && y - r.bottom <= p.y && p.y <= y - r.top;
    };
    view->active_pane = 0;
    struct probe
    {
        const char *what;
        int x, y;
        bool hit;
    };
    // The first four points are the tip, the head and two opposite corners of the box, and the
    // last four lie two or three pixels outside, one on each side.
    const probe probes[] = {{"tip", 100, 100, true},          {"head", 103, 75, true},
                            {"top left", 87, 70, true},       {"bottom right", 118, 101, true},
                            {"left of it", 85, 90, false},    {"right of it", 120, 90, false},
                            {"above it", 100, 68, false},     {"below the tip", 100, 103, false}};
    // The same box from a 32-pixel picture at scale 1 and a 64-pixel one at scale 0.5.
    for (const int side : {32, 64})
    {
        SCOPED_TRACE(side);
        // A shape of its own for each picture, so that the pin of the other size cannot answer.
        gls_compound pins;
        ASSERT_TRUE(pins.create());
        image_buffer picture;
        ASSERT_TRUE(picture.create32({side, side}));
        auto style = icon_style(&pin);
        style.scale_x = style.scale_y = 32.0f / float(side);
        const int hot = side / 32;
        // The offset is given in pixels of the picture and shrinks with it: for the 64-pixel
        // picture it is (-26, -2), which at scale 0.5 is again (-13, -1).
        ASSERT_TRUE(pins.add_icon({{0.305, 0.505}, 0}, {-13 * hot, -1 * hot}, picture, style));
        ASSERT_TRUE(pins.finish(as_view(), false));
        for (const probe &pr : probes)
        {
            gls_compound::ident_set found;
            const gls_hittest_info info{{pr.x, pr.y}, {0.305, 0.505}, 0, 0};
            EXPECT_EQ(pins.hittest(info, found), pr.hit) << pr.what;
        }
    }
}

TEST_F(Compound, HighlightsOfTheFirstItem)
{
    static const int a = 0;
    const latlon_line_t outer = ring_of({{0.301, 0.501}, {0.301, 0.509}, {0.309, 0.509}, {0.309, 0.501}});
    const std::list<latlon_line_t> holes{ring_of({{0.304, 0.504}, {0.304, 0.506}, {0.306, 0.506}})};
    ASSERT_TRUE(shape.add_polygon(outer, holes, fill_style(&a)));
    ASSERT_TRUE(shape.add_polyline(outer, line_style(&a)));
    // Highlights are made for the view the shape is bound to, so before finish() the result is an
    // empty handle.
    EXPECT_FALSE(shape.create_highlight_polygon(&a, {255, 255, 0, 255}, 2).impl()); // not bound
    ASSERT_TRUE(shape.finish(as_view(), false));
    gls_polygon h = shape.create_highlight_polygon(&a, {255, 255, 0, 255}, 2);
    ASSERT_NE(h.impl(), nullptr);
    gls_polyline l = shape.create_highlight_polyline(&a, {255, 255, 0, 255}, 2);
    ASSERT_NE(l.impl(), nullptr);
    // The polygon's highlight is an outline of the outer ring alone.
    EXPECT_EQ(static_cast<const gls_polygon_impl *>(h.impl())->points.size(), 4u);
    // The highlights are separate shapes and are let go before the fixture shuts the view down.
    h.detach();
    l.detach();
    size2i extent{0, 0};
    EXPECT_TRUE(shape.get_text_extent(extent, L"Ag", 2, false));
    EXPECT_GT(extent.width, 0);
    // Measuring text refuses a font number it does not accept, unlike add_text, which stores font
    // 2 in its place.
    EXPECT_FALSE(shape.get_text_extent(extent, L"Ag", 10, false));
}

// --- point symbols ---

namespace
{
// The symbol's points measured back in the transverse Mercator plane centred on its position.
std::vector<point_2<double>> in_plane(const latlon &origin, const latlonalt_line_t &points)
{
    // The plane has its origin at the symbol's position, so the results are metres to the east (x)
    // and to the north (y) of the symbol's centre.
    const CTmJGD plane(origin);
    std::vector<point_2<double>> xy;
    for (const auto &p : points)
        xy.push_back(plane.bl2xy(latlon{p.latitude, p.longitude}));
    return xy;
}

// Looks for a corner anywhere in the list, to within a thousandth of a millimetre, so the tests do
// not depend on where a ring starts or which way it runs.
bool has_point(const std::vector<point_2<double>> &xy, double x, double y)
{
    return std::any_of(xy.begin(), xy.end(),
                       [&](const point_2<double> &p) { return std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6; });
}
} // namespace

TEST_F(Compound, PointSymbolsAddPolygonAndLineItems)
{
    static const int a = 0;
    const latlon at{0.6, 2.4};
    const shape_line_style line{0, 2, {255, 0, 0, 255}};
    const shape_fill_style fill{0, 0, {0, 0, 255, 255}};
    // The markers run from 0 to 10, and a type on either side of that range adds nothing. Type 8,
    // for example, gives one polygon and one line, and type 9 two lines without a polygon.
    const struct
    {
        int type;
        size_t polygons, lines;
    } counts[] = {{-1, 0, 0}, {11, 0, 0}, {0, 1, 0}, {1, 0, 2}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0},
                  {6, 1, 0},  {7, 1, 2},  {8, 1, 1}, {9, 0, 2}, {10, 1, 0}};
    for (const auto &c : counts)
    {
        glDrawPointShape(shape, point_marker_type(c.type), &a, at, 100, angle_2<double>{0.3}, line, fill);
        EXPECT_EQ(impl().polygons.size(), c.polygons) << c.type;
        EXPECT_EQ(impl().lines.size(), c.lines) << c.type;
        // The parts of a symbol are clamped to the ground, whichever marker they belong to.
        for (const auto &[k, item] : impl().polygons)
            EXPECT_EQ(item.flags & cf::kModeMask, 1u) << c.type;
        for (const auto &[k, item] : impl().lines)
            EXPECT_EQ(item.flags & cf::kModeMask, 1u) << c.type;
        // Clears the key for the next type, so that its counts start from zero. The return values
        // are not checked because many types have only one of the two kinds.
        shape.remove_polygon(&a);
        shape.remove_polyline(&a);
        EXPECT_TRUE(impl().polygons.empty() && impl().lines.empty()) << c.type;
    }
}

TEST_F(Compound, PointSymbolCornersLieOnTheGroundAtTheirSize)
{
    static const int a = 0;
    const latlon at{0.6, 2.4};
    const shape_line_style line{0, 1, {255, 0, 0, 255}};
    // The size is the full side of the square in metres, so 100 puts the corners 50 m from the
    // centre in each direction.
    glDrawPointShape(shape, point_marker_square, &a, at, 100, angle_2<double>{0}, line, {0, 0, {0, 0, 255, 255}});
    auto xy = in_plane(at, impl().polygons.begin()->second.outer);
    for (const double x : {-50.0, 50.0})
        for (const double y : {-50.0, 50.0})
            EXPECT_TRUE(has_point(xy, x, y)) << x << " " << y;
    shape.remove_polygon(&a);

    glDrawPointShape(shape, point_marker_square, &a, at, 100, angle_2<double>{latlon_pi / 4}, line,
                     {0, 0, {0, 0, 255, 255}});
    xy = in_plane(at, impl().polygons.begin()->second.outer);
    // Half the diagonal, about 70.7 m: an eighth of a turn brings the corners onto the axes.
    const double d = 50 * std::sqrt(2.0);
    EXPECT_TRUE(has_point(xy, 0, d));
    EXPECT_TRUE(has_point(xy, d, 0));
    EXPECT_TRUE(has_point(xy, 0, -d));
    EXPECT_TRUE(has_point(xy, -d, 0));
    shape.remove_polygon(&a);

    // The downward triangle is the upward one turned half a turn: its tip points south.
    glDrawPointShape(shape, point_marker_triangle_down, &a, at, 100, angle_2<double>{0}, line, {0, 0, {0, 0, 255, 255}});
    xy = in_plane(at, impl().polygons.begin()->second.outer);
    EXPECT_TRUE(has_point(xy, 0, -50));
    EXPECT_TRUE(has_point(xy, 50, 50));
    EXPECT_TRUE(has_point(xy, -50, 50));
    shape.remove_polygon(&a);

    // Circles ignore the rotation; the double circle's inner ring is closed on its first point.
    for (const auto type : {point_marker_circle, point_marker_double_circle})
    {
        glDrawPointShape(shape, type, &a, at, 100, angle_2<double>{0}, line, {0, 0, {0, 0, 255, 255}});
        // The same circle with another rotation is added under the same key. Both stay in the
        // table, and their points must agree exactly, not just nearly.
        glDrawPointShape(shape, type, &a, at, 100, angle_2<double>{1.1}, line, {0, 0, {0, 0, 255, 255}});
        ASSERT_EQ(impl().polygons.size(), 2u);
        const auto &first = impl().polygons.begin()->second.outer;
        const auto &second = std::next(impl().polygons.begin())->second.outer;
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i)
        {
            EXPECT_EQ(first[i].latitude, second[i].latitude);
            EXPECT_EQ(first[i].longitude, second[i].longitude);
        }
        if (type == point_marker_double_circle)
        {
            // One inner ring from each of the two calls.
            ASSERT_EQ(impl().lines.size(), 2u);
            const auto &inner = impl().lines.begin()->second.points;
            // 32 points around the circle and the first one again. A polyline is not closed by
            // itself the way a polygon ring is, so the repeated point closes it.
            ASSERT_EQ(inner.size(), 33u);
            EXPECT_EQ(inner.front().latitude, inner.back().latitude);
            EXPECT_EQ(inner.front().longitude, inner.back().longitude);
            // The inner ring is half the outer one: its east point lies 25 m east.
            EXPECT_NEAR(in_plane(at, inner)[0].x, 25, 0.01);
        }
        shape.remove_polygon(&a);
        shape.remove_polyline(&a);
    }

    // A fill that is "no fill" leaves the outline only.
    glDrawPointShape(shape, point_marker_square, &a, at, 100, angle_2<double>{0}, line, {2, 41, {0, 0, 255, 255}});
    const auto &square = impl().polygons.begin()->second;
    EXPECT_EQ(square.fill_unit.fill.kind, 1);
    EXPECT_EQ(square.fill_unit.fill.colour.b, 0);
    EXPECT_EQ(square.outline_unit.line.colour.r, 255);
}

// --- visibility objects ---

namespace
{
// A stand-alone visibility state that counts how often it is read and set, which shows how many
// calls the wrapper makes.
class counted_visibility : public IVisibilityObject
{
public:
    bool GetVisibilityObjectState() const override
    {
        ++gets;
        return state;
    }
    void SetVisibilityObjectState(bool s) override
    {
        ++sets;
        state = s;
    }
    bool state = true;
    // Mutable because the getter that counts is const.
    mutable int gets = 0;
    int sets = 0;
};
} // namespace

TEST_F(Compound, VisibilityObjectsOverShapesItemsAndDelegates)
{
    static const int a = 0, b = 0;
    const latlon line[2] = {{0.302, 0.502}, {0.303, 0.503}};
    ASSERT_TRUE(shape.add_polyline(line, 2, line_style(&a)));
    ASSERT_TRUE(shape.add_text({{0.305, 0.505}, 0}, L"label", text_style(&a)));
    ASSERT_TRUE(shape.add_polyline(line, 2, line_style(&b)));
    ASSERT_TRUE(shape.finish(as_view(), false));

    // A compound that was never created has nothing to show or hide: it reads as not visible, and
    // setting it has no effect and does no harm.
    glsVisibilityObject nothing(gls_compound{});
    EXPECT_FALSE(nothing.GetVisibilityObjectState());
    nothing.SetVisibilityObjectState(true);
    EXPECT_FALSE(nothing.GetVisibilityObjectState());
    EXPECT_FALSE(glsVisibilityObject().GetVisibilityObjectState());

    // The whole shape: setting the state it has tells the view nothing.
    glsVisibilityObject whole(shape);
    EXPECT_TRUE(whole.GetVisibilityObjectState());
    view->calls.clear();
    whole.SetVisibilityObjectState(true);
    EXPECT_TRUE(view->calls.empty());
    {
        // Keeps the present state, sets the new one and puts the old one back when the scope ends.
        glsSaveVisible hide(whole, false);
        EXPECT_FALSE(shape.impl()->visible);
        EXPECT_FALSE(view->calls.empty());
        {
            // Making a copy changes nothing; it restores the same saved state when it ends.
            glsSaveVisible copy(hide);
            EXPECT_FALSE(shape.impl()->visible);
        }
        // The end of the copy has already restored the shape while the first guard is still alive.
        EXPECT_TRUE(shape.impl()->visible);
        // A change made by hand inside the scope does not last: the guard restores the state it
        // saved at its start and not the one it finds at its end.
        whole.SetVisibilityObjectState(false);
    }
    EXPECT_TRUE(shape.impl()->visible);
    whole.SetVisibilityObjectState(false);
    {
        // The shape was hidden before the guard saw it, so hidden is also what comes back at the
        // end.
        glsSaveVisible hide(whole, false);
    }
    EXPECT_FALSE(shape.impl()->visible);
    // Shows the whole shape again, so that the checks by key below start from a visible shape.
    whole.SetVisibilityObjectState(true);

    // The items of one key: every table, and no other key.
    glsVisibilityObject items(shape, &a);
    EXPECT_TRUE(items.GetVisibilityObjectState());
    {
        glsSaveVisible hide(shape, &a, false);
        EXPECT_FALSE(items.GetVisibilityObjectState());
        // The key has a line and a text, and both follow. No tile has been built in this test, so
        // the text's primitive exists without one.
        EXPECT_FALSE(impl().texts.begin()->second.primitive->visible);
        EXPECT_TRUE(shape.get_first_item_visible(&b));
        EXPECT_TRUE(shape.impl()->visible);
    }
    EXPECT_TRUE(items.GetVisibilityObjectState());
    EXPECT_TRUE(impl().texts.begin()->second.primitive->visible);

    // A delegate answers alone.
    counted_visibility other;
    // With a delegate the object passes reads and writes on to it and leaves the shape alone.
    glsVisibilityObject forward(&other);
    {
        glsSaveVisible hide(forward, false);
        EXPECT_FALSE(other.state);
        EXPECT_TRUE(shape.impl()->visible);
    }
    EXPECT_TRUE(other.state);
    // One set to hide and one to restore. The single read is the guard saving the old state; the
    // checks above look at the field and do not count.
    EXPECT_EQ(other.sets, 2);
    EXPECT_EQ(other.gets, 1);
}

} // namespace compound_tests
