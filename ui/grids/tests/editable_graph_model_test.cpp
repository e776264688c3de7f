// The editable graph's model: bounds, labels, extra graph steps, the conversions against
// hand-computed pixels, fit and aspect fit with size changes, zoom limits; then the point-list
// utilities and the segment routines against hand-derived values.
#include "editable_graph_test_support.h"

#include <cmath>

namespace ORVA::egraph_tests
{
namespace
{
using Ctrl = CORVAEditableGraphCtrl;

// The origin and the scale are read before the two fits and compared after them, so a fit that
// moved the view on an empty list would show. Zero bounds have no extent to divide the plot by, so
// both fits have to return early.
TEST_F(EditableGraphTest, AnEmptyListHasZeroBoundsAndFitsNothingWithoutAskingTheOwner)
{
    make();
    editable_graph_points empty;
    set(empty, false);
    const point_2<double> origin = graph->origin();
    const vector_2<double> scale = graph->scale();
    const rect_2<double> b = graph->get_bounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.bottom, 0);
    EXPECT_EQ(b.top, 0);
    graph->fit();
    graph->aspect_fit();
    // set() clears the owner's call list but not this counter, so zero covers the painting in
    // make() and set() and the bounds query as well as the two fits.
    EXPECT_EQ(owner.ext_bounds_asked, 0);
    EXPECT_EQ(owner.count("scale"), 0);
    EXPECT_FALSE(graph->fitted());
    EXPECT_EQ(graph->origin().x, origin.x);
    EXPECT_EQ(graph->scale().y, scale.y);
    // With no list at all the accessors give the shared empty list.
    graph->clear_edit_data();
    EXPECT_TRUE(graph->points().empty());
    // The addresses are compared, because two separate empty lists would also pass a comparison of
    // contents.
    EXPECT_EQ(&graph->points(), &graph->original_points());
}

// A range of zero is widened by half a unit on each side, separately for each axis. The single
// point (3, 7) gives x 2.5 to 3.5 and y 6.5 to 7.5, while three points at y = 5 keep their x range
// of 1 to 9 and get y 4.5 to 5.5.
TEST_F(EditableGraphTest, FlatDataGetsBoundsOneUnitWideOrHigh)
{
    make();
    struct
    {
        editable_graph_points list;
        // The initialisers run left, bottom, right, top, so {1, 4.5, 9, 5.5} is x 1 to 9 and y 4.5
        // to 5.5.
        rect_2<double> expected;
    } cases[] = {
        {make_points({{3, 7}}), {2.5, 6.5, 3.5, 7.5}},
        {make_points({{1, 5}, {4, 5}, {9, 5}}), {1, 4.5, 9, 5.5}},
        {make_points({{2, 1}, {2, 8}}), {1.5, 1, 2.5, 8}},
    };
    for (auto &c : cases)
    {
        set(c.list, true);
        const rect_2<double> b = graph->get_bounds();
        EXPECT_DOUBLE_EQ(b.left, c.expected.left);
        EXPECT_DOUBLE_EQ(b.bottom, c.expected.bottom);
        EXPECT_DOUBLE_EQ(b.right, c.expected.right);
        EXPECT_DOUBLE_EQ(b.top, c.expected.top);
        // With data in the list the fit asks the owner for extra bounds, which it does not do for
        // an empty list.
        EXPECT_GE(owner.ext_bounds_asked, 1);
        EXPECT_TRUE(graph->fitted());
        // The fit divides the plot size by the data range, so a range left at zero would turn up
        // here as an infinite or undefined scale.
        EXPECT_TRUE(std::isfinite(graph->scale().x) && graph->scale().x > 0);
        EXPECT_TRUE(std::isfinite(graph->scale().y) && graph->scale().y > 0);
    }
}

// Init() trims the unit first and then decides on the parentheses, so a unit of blanks counts as
// none: "Roughness" with three blanks shows no "()" and stores an empty unit. The name itself is
// kept as given.
TEST(EditableGraphLabel, TheUnitIsTrimmedAndParenthesisedWithoutABlank)
{
    const struct
    {
        const wchar_t *name, *unit, *display, *stored_unit;
    } cases[] = {{L"Distance", L" m ", L"Distance(m)", L"m"},
                 {L"Elevation", L"", L"Elevation", L""},
                 {L"Roughness", L"   ", L"Roughness", L""}};
    for (const auto &c : cases)
    {
        ORVAEditableGraphAxisLabel label;
        label.Init(c.name, c.unit);
        EXPECT_STREQ(label.display.GetString(), c.display);
        EXPECT_STREQ(label.unit.GetString(), c.stored_unit);
        EXPECT_STREQ(label.name.GetString(), c.name);
    }
}

// Each input point but the last gives two vertices, itself and its y carried to the next x, so n
// points give 2n - 2. (0, 1) becomes (0, 1) and (2, 1), (2, 3) becomes (2, 3) and (5, 3), and the
// last y of 4 appears nowhere.
TEST(EditableGraphExtData, StepsDropTheLastPointAndLinesKeepThemAll)
{
    const std::vector<point_2<double>> input{{0, 1}, {2, 3}, {5, 4}};
    CORVAEditableGraphExtGraphData step;
    step.display_type = ext_graph_step;
    step.set_points(input);
    const std::vector<std::pair<double, double>> expected{{0, 1}, {2, 1}, {2, 3}, {5, 3}};
    ASSERT_EQ(step.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(step.points[i].x, expected[i].first) << i;
        EXPECT_EQ(step.points[i].y, expected[i].second) << i;
    }
    // One point has no next x to run to, so nothing is left. The call also replaces the four
    // vertices of the call before it instead of adding to them.
    step.set_points({{1, 1}});
    EXPECT_TRUE(step.points.empty());
    // The display type stays at its default here, and set_points() then takes the points
    // unchanged.
    CORVAEditableGraphExtGraphData line;
    line.set_points(input);
    EXPECT_EQ(line.points.size(), 3u);
}

// The scale and base scale multiply to 3 pixels per x unit and 4.5 per y unit. For x = 14.1 the
// pixel is 50 - 30 + 42.3 = 62.3, which goes up to 63; for x = -10.1 it is -10.3, which goes down
// to -11. Plain truncation or rounding to nearest would fail on both.
TEST_F(EditableGraphTest, ConversionsRoundAwayFromZeroAndAZeroScaleDividesByOne)
{
    make();
    graph->m_origin = {10, 20};
    graph->m_scale = {2, 3};
    graph->m_base_scale = 1.5;
    ORVAEGraphDrawContext ctx;
    // The plot rectangle is set by hand, so the expected pixels do not depend on margins or fonts.
    ctx.graph_rect = CRect(50, 10, 350, 260);
    // x pixel = 50 - 2 * 1.5 * 10 + 2 * 1.5 * x; y pixel = 260 + 4.5 * 20 - 4.5 * y.
    EXPECT_EQ(graph->g2p_x(ctx, 14), 62);
    EXPECT_EQ(graph->g2p_x(ctx, 14.1), 63);
    EXPECT_EQ(graph->g2p_x(ctx, -10), -10);
    EXPECT_EQ(graph->g2p_x(ctx, -10.1), -11);
    EXPECT_EQ(graph->g2p_y(ctx, 22), 251);
    EXPECT_DOUBLE_EQ(graph->p2g_x(ctx, 62), 14);
    EXPECT_DOUBLE_EQ(graph->p2g_y(ctx, 251), 22);
    // Pixel y grows downwards and data y upwards: the lower pixel edge 251 gives the data bottom
    // 22, and the upper edge 206, 45 pixels higher, gives 22 + 45 / 4.5 = 32.
    const rect_2<double> r = graph->p2g(ctx, CRect(62, 251 - 45, 62 + 30, 251));
    EXPECT_DOUBLE_EQ(r.left, 14);
    EXPECT_DOUBLE_EQ(r.bottom, 22);
    EXPECT_DOUBLE_EQ(r.right, 24);
    EXPECT_DOUBLE_EQ(r.top, 32);
    // With a zero scale the origin's term is multiplied away too, so what remains is the plain
    // pixel distance from the plot's edge: 70 - 50 = 20 and 260 - 200 = 60. The right axis behaves
    // alike, 260 - 250 = 10, with its origin of 5 having no effect.
    graph->m_scale = {0, 0};
    EXPECT_DOUBLE_EQ(graph->p2g_x(ctx, 70), 20);
    EXPECT_DOUBLE_EQ(graph->p2g_y(ctx, 200), 60);
    graph->m_right_scale = 0;
    graph->m_right_origin = 5;
    EXPECT_DOUBLE_EQ(graph->p2g_y_right(ctx, 250), 10);
    // Metres at 1 : 1000 on a 96-dpi screen, and back.
    const double s = Ctrl::calc_reduced_scale(96, 400, 1000);
    // At 1 : 1000 a metre is drawn one millimetre long, and an inch of 96 pixels has 25.4
    // millimetres.
    EXPECT_NEAR(s, 96 / 25.4, 1e-9);
    EXPECT_EQ(static_cast<int>(Ctrl::reduced_scale(96, s, 400)), 1000);
}

// A fitted view computes its scale anew when the window changes size. A wheel zoom or an aspect
// fit ends that state, after which a size change leaves the scale as it was.
TEST_F(EditableGraphTest, AFittedViewFollowsSizeChangesAndAZoomedOneDoesNot)
{
    make();
    auto list = make_points({{0, 0}, {100, 10}, {200, 5}});
    set(list, true);
    ASSERT_TRUE(graph->fitted());
    // The expected fit adds 5 percent of the range on both sides, 10 for x and 0.5 for y, and
    // spreads it over the plot width less one pixel. For x the divisor is 200 + 20 = 220.
    const auto filled_scale_x = [this](int width)
    { return (width - graph->margin_right() - graph->margin_left() - 1) / (200 + 2 * 10.0); };
    graph->MoveWindow(0, 0, 300, 250, true);
    paint_all();
    EXPECT_DOUBLE_EQ(graph->scale().x, filled_scale_x(300));
    EXPECT_DOUBLE_EQ(graph->scale().y,
                     (250 - graph->margin_top() - graph->margin_bottom() - 1) / (10 + 2 * 0.5));

    // A wheel zoom ends the fitted state.
    CPoint at = graph->graph_center();
    graph->ClientToScreen(&at);
    graph->on_mouse_wheel(0, 120, at);
    EXPECT_FALSE(graph->fitted());
    // One wheel step of 120 multiplies the base scale by the square root of two, so two steps
    // double it.
    EXPECT_NEAR(graph->base_scale(), std::sqrt(2.0), 1e-12);
    const double zoomed = graph->scale().x;
    graph->MoveWindow(0, 0, 380, 280, true);
    EXPECT_EQ(graph->scale().x, zoomed);

    // After aspect_fit() the view does not count as fitted, even straight after fit(). Otherwise
    // the next size change would fit each axis by itself and break the equal scales.
    graph->fit();
    graph->aspect_fit();
    EXPECT_FALSE(graph->fitted());
    EXPECT_EQ(graph->scale().x, graph->scale().y);
    const double aspect = graph->scale().x;
    graph->MoveWindow(0, 0, 330, 240, true);
    EXPECT_EQ(graph->scale().x, aspect);
}

TEST_F(EditableGraphTest, ZoomKeepsTheDataUnderThePixelAndIgnoresFactorsOutOfRange)
{
    make();
    auto list = make_points({{0, 0}, {100, 10}, {200, 5}});
    set(list, true);
    // The context supplies the plot rectangle while the conversions read the current scale and
    // origin from the graph, so one context serves before and after the zoom.
    ORVAEGraphDrawContext ctx(*graph);
    const CPoint at(150, 120);
    const point_2<double> before = graph->p2g(ctx, at);
    graph->rescale(at, 2.0);
    EXPECT_EQ(owner.last_scale, 2.0);
    const point_2<double> after = graph->p2g(ctx, at);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // A factor outside the limits is dropped, not clamped to the nearest limit: the base scale
    // stays at 2.0 and the owner hears nothing. The calls are cleared first because the valid zoom
    // has already recorded one.
    for (double z : {0.005, 150.0})
    {
        owner.calls.clear();
        graph->rescale(at, z);
        EXPECT_EQ(graph->base_scale(), 2.0) << z;
        EXPECT_EQ(owner.count("scale"), 0) << z;
    }
    // With the y axis fixed a zoom changes x only.
    graph->set_y_axis_fixed_scale(true);
    // Both reference pixels are read after the axis is fixed and before the zoom, so a difference
    // can come from rescale() alone.
    const int y_pixel = graph->g2p_y(ctx, 7);
    const int x_pixel = graph->g2p_x(ctx, 170);
    graph->rescale(at, 4.0);
    EXPECT_EQ(graph->g2p_y(ctx, 7), y_pixel);
    EXPECT_NE(graph->g2p_x(ctx, 170), x_pixel);
}

// set_scale() takes the proportion of the two axes, not pixels per unit: {2, 1} makes x twice as
// large as y, whatever size the plot allows. It also puts the base scale at 1.
TEST_F(EditableGraphTest, SetScaleGivesTheRatioOfTheFactors)
{
    make();
    auto list = make_points({{0, 0}, {100, 10}});
    set(list, true);
    graph->set_scale({2, 1});
    EXPECT_NEAR(graph->scale().x / graph->scale().y, 2.0, 1e-12);
    EXPECT_EQ(graph->base_scale(), 1.0);
    graph->set_scale({1, 3});
    EXPECT_NEAR(graph->scale().y / graph->scale().x, 3.0, 1e-12);
    // The data stays centred: the middle of the extended range at the middle of the plot.
    ORVAEGraphDrawContext ctx(*graph);
    // The x range 0 to 100 is extended evenly, so its middle remains 50. Halving whole pixel edges
    // can miss the exact middle by half a pixel, hence a tolerance of one pixel in data units.
    EXPECT_NEAR(graph->p2g_x(ctx, (ctx.graph_rect.left + ctx.graph_rect.right) / 2), 50,
                1.0 / graph->scale().x);
}

// ---- point-list utilities ----

editable_graph_points flagged(std::initializer_list<bool> flags)
{
    editable_graph_points list;
    // The points get x = 0, 1, 2 and so on, so they differ in position as well as in flag.
    double x = 0;
    for (bool f : flags)
    {
        list.emplace_back(new CORVAEditableGraphPointImpl(point_2<double>{x++, 0}));
        list.back()->set_work_flag(f);
    }
    return list;
}

TEST(EditableGraphPoints, UtilitiesAgainstHandComputedValues)
{
    // The set flags have to form one unbroken run. A gap fails, and so does a list with no flag
    // set, while a single flagged point passes.
    EXPECT_TRUE(Ctrl::check_consecutive_flags(flagged({false, true, true, false})));
    EXPECT_FALSE(Ctrl::check_consecutive_flags(flagged({true, false, true})));
    EXPECT_FALSE(Ctrl::check_consecutive_flags(flagged({false, false, false})));
    EXPECT_TRUE(Ctrl::check_consecutive_flags(flagged({true})));

    // The first pair whose x range contains the value decides. At x = 10 that is (0, 1) to (10,
    // 2), giving 2 although a point (10, 3) follows. A zero-width pair found first fails the call
    // instead of being skipped. Outside the list the end's y is used without extrapolation, and x
    // = 15 gives 2 + 5 / 10 * 2 = 3.
    const struct
    {
        editable_graph_points list;
        double x;
        bool ok;
        double y;
    } get_y_cases[] = {
        {make_points({{0, 1}, {10, 2}, {10, 3}, {20, 4}}), 10, true, 2}, // the first containing pair
        {make_points({{0, 1}, {0, 2}, {10, 3}}), 0, false, 0},           // a zero-width pair first
        {make_points({{0, 1}, {10, 2}, {20, 4}}), -5, true, 1},          // left of the first
        {make_points({{0, 1}, {10, 2}, {20, 4}}), 25, true, 4},          // right of the last
        {make_points({{0, 1}, {10, 2}, {20, 4}}), 15, true, 3},
        {make_points({{0, 0}, {4, 8}}), 1, true, 2},
        {editable_graph_points(), 0, false, 0},
    };
    for (const auto &c : get_y_cases)
    {
        // The start value matches none of the expected results, so a call that reports success
        // without writing y is noticed.
        double y = -99;
        EXPECT_EQ(Ctrl::get_y(c.list, c.x, y), c.ok) << c.x;
        if (c.ok)
            EXPECT_DOUBLE_EQ(y, c.y) << c.x;
    }

    // normalize() works in place and maps each axis to 0 to 1: x = 4 becomes (4 - 2) / (10 - 2) =
    // 0.25. The y range is zero here, and those values become 0 rather than a division by zero.
    auto flat = make_points({{2, 5}, {4, 5}, {10, 5}});
    Ctrl::normalize(flat);
    const auto n = positions(flat);
    EXPECT_EQ(n[0].x, 0);
    EXPECT_EQ(n[1].x, 0.25);
    EXPECT_EQ(n[2].x, 1);
    for (const auto &p : n)
        EXPECT_EQ(p.y, 0);

    // Here the list is shifted so that its first point is the origin, without scaling: (5, 1) less
    // (3, 4) is (2, -3).
    auto moved = make_points({{3, 4}, {5, 1}});
    Ctrl::normalize_position(moved);
    EXPECT_EQ(positions(moved)[1].x, 2);
    EXPECT_EQ(positions(moved)[1].y, -3);

    // The x values must strictly increase, so two equal ones fail. One point passes and an empty
    // list does not.
    EXPECT_TRUE(Ctrl::is_x_monotonically(make_points({{0, 0}, {1, 5}, {3, 2}})));
    EXPECT_FALSE(Ctrl::is_x_monotonically(make_points({{0, 0}, {1, 5}, {1, 2}})));
    EXPECT_TRUE(Ctrl::is_x_monotonically(make_points({{7, 0}})));
    EXPECT_FALSE(Ctrl::is_x_monotonically(editable_graph_points()));

    // The values are added to what the set already holds: 99 stays, and the repeated 1 is stored
    // once.
    std::set<double> xs{99};
    Ctrl::enum_unique_x(make_points({{1, 0}, {2, 0}, {1, 5}}), xs);
    EXPECT_EQ(xs, (std::set<double>{1, 2, 99}));
}

// Points are matched by their share of the list's length, 0 at the start and 1 at the end, and a
// point is produced for each share that occurs in either list. The list a is 10 long with its bend
// at 0.5, so merging it with itself gives that bend twice but the two ends once.
TEST(EditableGraphPoints, MergeBlendsAtCommonLengthParameters)
{
    const auto a = make_points({{0, 0}, {3, 4}, {6, 0}});
    std::vector<point_2<double>> out;
    ASSERT_TRUE(Ctrl::merge(a, a, 0.3, out));
    const std::vector<std::pair<double, double>> twice{{0, 0}, {3, 4}, {3, 4}, {6, 0}};
    ASSERT_EQ(out.size(), twice.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_NEAR(out[i].x, twice[i].first, 1e-12) << i;
        EXPECT_NEAR(out[i].y, twice[i].second, 1e-12) << i;
    }
    // A straight line against a bent one of the same ends: at t = 0.5 the line is at (3, 0),
    // halfway blended with the bend (3, 4) gives (3, 2).
    const auto line = make_points({{0, 0}, {6, 0}});
    // The output is replaced, not extended: the four points of the first merge are gone. The line
    // adds no inner share of its own, so the result has the two ends and one point at 0.5.
    ASSERT_TRUE(Ctrl::merge(line, a, 0.5, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1].x, 3, 1e-12);
    EXPECT_NEAR(out[1].y, 2, 1e-12);
    EXPECT_NEAR(out[2].x, 6, 1e-12);
    // An empty list gives the other one; both empty give nothing.
    ASSERT_TRUE(Ctrl::merge(editable_graph_points(), line, 0.5, out));
    EXPECT_EQ(out.size(), 2u);
    // Having nothing to merge still counts as success, and the two points of the previous result
    // are removed.
    ASSERT_TRUE(Ctrl::merge(editable_graph_points(), editable_graph_points(), 0.5, out));
    EXPECT_TRUE(out.empty());

    // Points along a length: 3-4-5 triangles.
    const std::vector<point_2<double>> path{{0, 0}, {3, 4}, {6, 0}};
    // The path is 5 + 5 long, so a quarter is 2.5, half of the first leg. Ratios beyond the range
    // are held at the ends: 2 gives the last point and -1 the first.
    const point_2<double> quarter = Ctrl::point_at_length_ratio(path, 0.25);
    EXPECT_NEAR(quarter.x, 1.5, 1e-12);
    EXPECT_NEAR(quarter.y, 2, 1e-12);
    const point_2<double> end = Ctrl::point_at_length_ratio(path, 2);
    EXPECT_EQ(end.x, 6);
    const point_2<double> start = Ctrl::point_at_length_ratio(path, -1);
    EXPECT_EQ(start.x, 0);
}

TEST(EditableGraphSegments, ClippingDistanceAndUnitVector)
{
    const rect_2<double> box{0, 0, 10, 10};
    const struct
    {
        // A segment is stored in a rectangle type: left and bottom are its start, right and top
        // its end. It keeps its direction, so left may be greater than right, as in the case that
        // leaves through the left side.
        rect_2<double> segment;
        bool ok;
        // The corner case lies on x + y = 2, which meets the box at (0, 2) and (2, 0). A segment
        // that merely touches the left side with its start and leads outwards counts as outside.
        rect_2<double> clipped;
    } clip_cases[] = {
        {{-5, 2, -1, 8}, false, {}},            // wholly left
        {{-5, 5, 15, 5}, true, {0, 5, 10, 5}},  // crossing left to right
        {{5, -10, 5, 20}, true, {5, 0, 5, 10}}, // crossing bottom to top
        {{2, 2, 8, 8}, true, {2, 2, 8, 8}},     // inside
        {{-2, 4, 4, -2}, true, {0, 2, 2, 0}},   // cutting a corner
        {{0, 5, -5, 5}, false, {}},             // on the left side, going out
        {{12, -1, 14, 20}, false, {}},          // wholly right
    };
    for (const auto &c : clip_cases)
    {
        // clip_segment() shortens its argument in place, so each case works on a copy and the
        // message can still print the original segment.
        rect_2<double> s = c.segment;
        EXPECT_EQ(Ctrl::clip_segment(s, box), c.ok) << c.segment.left << "," << c.segment.bottom;
        if (c.ok)
        {
            EXPECT_NEAR(s.left, c.clipped.left, 1e-12);
            EXPECT_NEAR(s.bottom, c.clipped.bottom, 1e-12);
            EXPECT_NEAR(s.right, c.clipped.right, 1e-12);
            EXPECT_NEAR(s.top, c.clipped.top, 1e-12);
        }
    }
    const struct
    {
        rect_2<double> segment;
        point_2<double> p;
        // The nearest point is held within the segment. From (-3, 4) it is the start, giving a
        // 3-4-5 triangle, where the endless line would give 4. A segment of zero length is treated
        // as a point.
        double distance;
    } distance_cases[] = {
        {{0, 0, 10, 0}, {5, 3}, 3},             // over the middle: the perpendicular
        {{0, 0, 10, 0}, {-3, 4}, 5},            // before the start: to the start
        {{0, 0, 10, 0}, {13, 4}, 5},            // past the end: to the end
        {{0, 0, 4, 4}, {0, 4}, std::sqrt(8.0)}, // diagonal
        {{2, 2, 2, 2}, {5, 6}, 5},              // a point
        {{0, 0, 10, 0}, {10, 2}, 2},            // over the end
    };
    for (const auto &c : distance_cases)
        EXPECT_NEAR(Ctrl::segment_distance(c.segment, c.p), c.distance, 1e-12) << c.p.x << "," << c.p.y;

    const vector_2<double> u = Ctrl::normalize_vector({3, -4});
    EXPECT_DOUBLE_EQ(u.x, 0.6);
    EXPECT_DOUBLE_EQ(u.y, -0.8);
    // A vector of length zero comes back as zero instead of being divided by its length.
    const vector_2<double> zero = Ctrl::normalize_vector({0, 0});
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
}
} // namespace
} // namespace ORVA::egraph_tests
