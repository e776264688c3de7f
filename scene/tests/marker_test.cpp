// Point markers on a headless view: size classes, the type range, the change protocol, positions,
// bounds and lists, and empty handles. (Their drawing is checked in shape_render_test.cpp.)
#include "recording_view.h"
#include "shapes/marker_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace marker_tests
{
using namespace ORVA;

namespace
{
// Both coordinates of a cleared marker or anchor. The tests compare it with EXPECT_EQ, so it must
// be the very double the shapes store; a literal with fewer digits would fail.
constexpr double k2Pi = 6.283185307179586;

// Counts calls by name in the log of the fixture's own view. The log only grows, so a test empties
// view->calls just before the step it measures; a second view keeps its own log, which these
// counts do not see.
class Markers : public scene_test::shape_view_fixture
{
protected:
    size_t redraws() const
    {
        // count_if returns a signed difference; the cast lets the result be compared with 0u and
        // 1u without mixing signs.
        return size_t(std::count_if(view->calls.begin(), view->calls.end(),
                                    [](const auto &c) { return c.name == "redraw"; }));
    }
    size_t shape_changes() const
    {
        return size_t(std::count_if(view->calls.begin(), view->calls.end(),
                                    [](const auto &c) { return c.name == "shape_changed"; }));
    }
};

// Exact comparison is enough here, because the expected bounds are input coordinates picked as
// smallest and largest, with no arithmetic in between. A NaN on either side makes the ranges
// differ.
bool same_range(const latlon_range &a, const latlon_range &b)
{
    return a.south == b.south && a.west == b.west && a.north == b.north && a.east == b.east;
}
} // namespace

TEST_F(Markers, SizesBecomeClassesAndTypesOutsideTheSetAreRefused)
{
    gls_point m;
    point_marker_type type;
    int size = 0;
    // Before create() the handle holds no shape, so the setter and the getter both refuse, even
    // for a valid type and size.
    EXPECT_FALSE(m.set_marker_type(point_marker_plus, 8));
    EXPECT_FALSE(m.get_marker_type(type, size));
    ASSERT_TRUE(m.create());
    ASSERT_TRUE(m.set_point(as_view(), latlon(0.3, 0.5)));
    // A request is rounded up to the next class of 8, 10, 12, 16, 20 and 24. Thus 13 is past 12
    // and becomes 16, and 21 becomes 24. Anything below 8, negative sizes included, gets 8, and
    // anything above 24 stays at 24.
    const struct
    {
        int requested;
        int nominal;
    } sizes[] = {{-3, 8}, {0, 8}, {8, 8}, {9, 10}, {12, 12}, {13, 16}, {20, 20}, {21, 24}, {100, 24}};
    for (const auto &s : sizes)
    {
        ASSERT_TRUE(m.set_marker_type(point_marker_diamond, s.requested)) << s.requested;
        ASSERT_TRUE(m.get_marker_type(type, size));
        EXPECT_EQ(type, point_marker_diamond);
        EXPECT_EQ(size, s.nominal) << s.requested;
    }
    // A known pair for the refused calls below. They ask for size 20, so a setter that stored the
    // size before checking the type would show up as 20 instead of 12.
    ASSERT_TRUE(m.set_marker_type(point_marker_circle, 12));
    for (int bad : {11, -1, 0x7FFFFFFF})
    {
        view->calls.clear();
        EXPECT_FALSE(m.set_marker_type(point_marker_type(bad), 20)) << bad;
        ASSERT_TRUE(m.get_marker_type(type, size));
        EXPECT_EQ(type, point_marker_circle);
        EXPECT_EQ(size, 12);
        EXPECT_EQ(redraws(), 0u);
    }
    // 9 and then 10 are one class: no change, no redraw.
    ASSERT_TRUE(m.set_marker_type(point_marker_circle, 9));
    // The step from class 12 to class 10 just above is a real change, so what it logged must go
    // before the next call is measured.
    view->calls.clear();
    EXPECT_TRUE(m.set_marker_type(point_marker_circle, 10));
    EXPECT_EQ(redraws(), 0u);
    // The size stays in its class and only the type differs, which is enough for exactly one
    // redraw.
    EXPECT_TRUE(m.set_marker_type(point_marker_square, 10));
    EXPECT_EQ(redraws(), 1u);
    // Never cached: a change only redraws.
    EXPECT_EQ(shape_changes(), 0u);

    // set_style takes any type: 11 is stored (and draws nothing).
    shape_marker_style style;
    style.fill = {1, 0, 0, 1};
    style.outline = {0, 0, 1, 0.5f};
    style.type = 11;
    // 17 is just past class 16 and reads back as 20: set_style rounds the size as set_marker_type
    // does, although it leaves the type unchecked.
    style.size = 17;
    EXPECT_TRUE(m.set_style(style));
    shape_marker_style back;
    ASSERT_TRUE(m.get_style(back));
    EXPECT_EQ(back.type, 11);
    EXPECT_EQ(back.size, 20);
    // Fill is red and outline is half-transparent blue, so swapped colours would show in these
    // components. All the values are exact in binary, which is why plain equality works.
    EXPECT_EQ(back.fill.r, 1.0f);
    EXPECT_EQ(back.fill.g, 0.0f);
    EXPECT_EQ(back.outline.b, 1.0f);
    EXPECT_EQ(back.outline.a, 0.5f);
    // The base colour is the fill.
    color_4<float> base{};
    ASSERT_TRUE(m.get_color(base));
    EXPECT_EQ(base.r, 1.0f);
    EXPECT_EQ(base.b, 0.0f);
}

TEST_F(Markers, ColourPairsFollowTheChangeProtocol)
{
    gls_points m;
    ASSERT_TRUE(m.create());
    color_4<float> fill{}, outline{};
    ASSERT_TRUE(m.get_color(fill, outline));
    // A new marker: white fill, no outline.
    EXPECT_EQ(fill.r + fill.g + fill.b + fill.a, 4.0f);
    EXPECT_EQ(outline.a, 0.0f);
    const latlon p(0.3, 0.5);
    // Placing the marker binds it to the view, so later redraws reach the log; what the placing
    // itself logged is then cleared.
    ASSERT_TRUE(m.set_points(as_view(), &p, 1));
    view->calls.clear();
    // Setting the pair it already has succeeds but causes no redraw. The true result therefore
    // means accepted, not changed.
    EXPECT_TRUE(m.set_color({1, 1, 1, 1}, {0, 0, 0, 0}));
    EXPECT_EQ(redraws(), 0u);
    // One differing component out of eight, the outline's alpha, is enough to count as a change.
    EXPECT_TRUE(m.set_color({1, 1, 1, 1}, {0, 0, 0, 1}));
    EXPECT_EQ(redraws(), 1u);
    ASSERT_TRUE(m.get_color(fill, outline));
    EXPECT_EQ(outline.a, 1.0f);
    // Alpha changes the fill only.
    EXPECT_TRUE(m.set_alpha(0.25f));
    ASSERT_TRUE(m.get_color(fill, outline));
    EXPECT_EQ(fill.a, 0.25f);
    EXPECT_EQ(outline.a, 1.0f);

    // The coloured list's base colour is its outline.
    gls_colored_points c;
    ASSERT_TRUE(c.create());
    shape_marker_style style;
    style.fill = {1, 0, 0, 1};
    style.outline = {0, 1, 0, 1};
    style.type = point_marker_plus;
    style.size = 16;
    ASSERT_TRUE(c.set_style(style));
    shape_marker_style back;
    ASSERT_TRUE(c.get_style(back));
    // The red fill is not kept: the list keeps the outline as its one base colour, and get_style
    // reports that green as both fill and outline. get_frame_color below gives the same green.
    EXPECT_EQ(back.fill.r, 0.0f);
    EXPECT_EQ(back.fill.g, 1.0f);
    EXPECT_EQ(back.outline.g, 1.0f);
    EXPECT_EQ(back.type, point_marker_plus);
    EXPECT_EQ(back.size, 16);
    color_4<float> frame{};
    ASSERT_TRUE(c.get_frame_color(frame));
    EXPECT_EQ(frame.g, 1.0f);
    EXPECT_EQ(frame.r, 0.0f);
}

TEST_F(Markers, PointsBindMoveAndClear)
{
    gls_point m;
    // An empty handle answers with a zero position, while clear() reports failure.
    EXPECT_EQ(m.get_point().latitude, 0.0);
    EXPECT_FALSE(m.clear());
    ASSERT_TRUE(m.create(gls_render_order_last));
    // Unbound until placed; order 2 without the cached bit is list 2.
    EXPECT_EQ(view->shape_lists[2].count, 0u);
    const latlon p(0.31, 0.52);
    ASSERT_TRUE(m.set_point(as_view(), p));
    EXPECT_EQ(view->shape_lists[2].count, 1u);
    // A single marker's bounds are a range without extent: south equals north and west equals
    // east.
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(p, p)));
    view->calls.clear();
    // Placing it again on the same view at the same point is accepted without a redraw.
    EXPECT_TRUE(m.set_point(as_view(), p));
    EXPECT_EQ(redraws(), 0u);

    // Another view takes the marker from the first.
    platform::HWND other_window = host->create_window(160, 120);
    // The second view shares the fixture's handlers and datasets but needs a window of its own.
    intrusive_ptr<scene_test::recording_view> other(new scene_test::recording_view(handlers));
    ASSERT_TRUE(other->initialize(other_window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
    // The point is unchanged, so only the view differs. The marker must leave the first list as it
    // enters the second, or both views would hold it; the counts go from 1 and 0 to 0 and 1.
    EXPECT_TRUE(m.set_point(other, p));
    EXPECT_EQ(view->shape_lists[2].count, 0u);
    EXPECT_EQ(other->shape_lists[2].count, 1u);
    EXPECT_EQ(m.impl()->view.get(), other.get());

    // Clearing keeps the binding and puts the marker at (2 pi, 2 pi), which no tile holds.
    other->calls.clear();
    EXPECT_TRUE(m.clear());
    EXPECT_EQ(m.get_point().latitude, k2Pi);
    EXPECT_EQ(m.get_point().longitude, k2Pi);
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(k2Pi, k2Pi, k2Pi, k2Pi)));
    EXPECT_EQ(other->shape_lists[2].count, 1u);
    // Clearing must reach the view the marker is now bound to; which call it makes is left open
    // here.
    EXPECT_FALSE(other->calls.empty());
    // m is declared before the second view's pointer and outlives it, so the marker is taken off
    // that view before the view shuts down.
    EXPECT_TRUE(m.detach());
    other->shutdown();
}

TEST_F(Markers, ListsKeepTheirBounds)
{
    gls_points m;
    EXPECT_TRUE(m.get_points().empty());
    // Without create() there is no list to add to or reserve in, so both calls fail and
    // get_points() is empty.
    EXPECT_FALSE(m.add(as_view(), latlon(0, 0)));
    EXPECT_FALSE(m.reserve(4));
    ASSERT_TRUE(m.create());
    // Chosen so that the bounds need more than one point: b gives the south 0.28 and the east
    // 0.55, c gives the north 0.33 and the west 0.50, and a lies inside.
    const latlon a(0.30, 0.52), b(0.28, 0.55), c(0.33, 0.50);
    ASSERT_TRUE(m.add(as_view(), a));
    // The first point replaces the empty range. Were it merged with the zeros of an empty list,
    // south and west would be 0.
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(a, a)));
    ASSERT_TRUE(m.add(as_view(), b));
    ASSERT_TRUE(m.add(as_view(), c));
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(0.28, 0.50, 0.33, 0.55)));
    ASSERT_EQ(m.get_points().size(), 3u);
    EXPECT_EQ(m.get_points()[1].longitude, 0.55);
    // The view's list counts shapes, not points: three added points are still one entry.
    EXPECT_EQ(view->shape_lists[0].count, 1u);
    ASSERT_TRUE(m.clear());
    EXPECT_TRUE(m.get_points().empty());
    // A cleared list falls back to a range of zeros, unlike the single marker, which goes to 2 pi.
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(0, 0, 0, 0)));
    const latlon list[2] = {b, c};
    ASSERT_TRUE(m.set_points(as_view(), list, 2));
    // b and c alone span the same range as all three points did, and the zeros left by clear() are
    // not merged in.
    EXPECT_TRUE(same_range(m.impl()->bounds, latlon_range(0.28, 0.50, 0.33, 0.55)));
    // A null array with a count of 2 is refused.
    EXPECT_FALSE(m.set_points(as_view(), nullptr, 2));

    gls_colored_points k;
    EXPECT_EQ(k.count(), 0u);
    ASSERT_TRUE(k.create());
    latloncolor e{};
    e.latitude = 0.2;
    e.longitude = 0.4;
    e.colour = 0xFF0000FFu;
    ASSERT_TRUE(k.add(as_view(), e));
    // Reserving after an add must keep the element: it makes room for 10 but leaves the count at
    // 1.
    ASSERT_TRUE(k.reserve(10));
    EXPECT_EQ(k.count(), 1u);
    EXPECT_TRUE(same_range(k.impl()->bounds, latlon_range(0.2, 0.4, 0.2, 0.4)));
    ASSERT_TRUE(k.clear());
    EXPECT_EQ(k.count(), 0u);

    gls_window_points w;
    ASSERT_TRUE(w.create());
    const point2i offsets[2] = {{0, 10}, {-5, 0}};
    ASSERT_TRUE(w.set_points(as_view(), a, offsets, 2));
    // The bounds cover the anchor alone; the offsets do not widen them.
    EXPECT_TRUE(same_range(w.impl()->bounds, latlon_range(a, a)));
    // impl() gives the base type. The downcast holds because w is a gls_window_points.
    EXPECT_EQ(static_cast<gls_window_points_impl *>(w.impl())->offsets.size(), 2u);
    ASSERT_TRUE(w.clear());
    EXPECT_TRUE(static_cast<gls_window_points_impl *>(w.impl())->offsets.empty());
    // Clearing drops the offsets and also sends the anchor to 2 pi, as with a single marker.
    EXPECT_EQ(static_cast<gls_window_points_impl *>(w.impl())->anchor.latitude, k2Pi);
}

TEST_F(Markers, HitTestsAskTheViewWithHalfTheNominalSize)
{
    // A stand-in projection: window x = longitude x 10000, y = latitude x 10000.
    std::vector<platform::RECT> boxes;
    // Notes the box before testing the pane, so even a miss leaves a record of what the marker
    // asked for. Both edges of the box count as inside.
    view->hit = [&](const platform::POINT &p, const latlon &anchor, const platform::RECT &r, int pane)
    {
        boxes.push_back(r);
        // Rounded rather than cut off, since 0.0103 x 10000 may come out just under 103 in
        // floating point.
        const int x = int(std::lround(anchor.longitude * 10000)),
                  y = int(std::lround(anchor.latitude * 10000));
        return pane == 1 && p.x >= x + r.left && p.x <= x + r.right && p.y >= y + r.top &&
               p.y <= y + r.bottom;
    };
    // Latitude comes first, so a lands on window point (100, 100) and b on (100, 103), three
    // pixels apart in y.
    const latlon a(0.0100, 0.0100), b(0.0103, 0.0100);
    const latlon both[2] = {a, b};
    gls_hittest_info info{{100, 102}, {0, 0}, 0, 1};

    gls_points m;
    EXPECT_EQ(m.hittest(info), -1);
    ASSERT_TRUE(m.create());
    ASSERT_TRUE(m.reserve(2));
    EXPECT_EQ(m.hittest(info), -1); // unbound
    ASSERT_TRUE(m.set_points(as_view(), both, 2));
    // At the default size 8 the box is 4 pixels each way: a covers y 96 to 104 and b 99 to 107,
    // both x 96 to 104. (100, 102) lies in both and the lower index wins; (100, 106) is only in b;
    // (104, 96) is a corner of a; x = 105 is one pixel too far. The last case is a's hit on the
    // wrong pane.
    const struct
    {
        int x, y, pane, expected;
    } cases[] = {{100, 102, 1, 0},  {100, 106, 1, 1},  {104, 96, 1, 0},
                 {105, 100, 1, -1}, {200, 200, 1, -1}, {100, 102, 0, -1}};
    for (const auto &c : cases)
    {
        info.window_point = {c.x, c.y};
        info.pane = c.pane;
        EXPECT_EQ(m.hittest(info), c.expected) << c.x << " " << c.y;
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().left, -4);
    EXPECT_EQ(boxes.back().bottom, 4);
    // The largest class: +-12 pixels.
    ASSERT_TRUE(m.set_marker_type(point_marker_circle, 24));
    // 11 pixels right of both anchors: outside the earlier box of 4, inside the box of 12, and
    // again index 0 wins.
    info.window_point = {111, 100};
    info.pane = 1;
    EXPECT_EQ(m.hittest(info), 0);
    EXPECT_EQ(boxes.back().right, 12);
    EXPECT_EQ(boxes.back().top, -12);

    gls_colored_points k;
    ASSERT_TRUE(k.create());
    latloncolor e[2]{};
    // Assigns only the position part of the element; the colour keeps the zero from the
    // initialiser.
    static_cast<latlon &>(e[0]) = a;
    static_cast<latlon &>(e[1]) = b;
    ASSERT_TRUE(k.set_points(as_view(), e, 2));
    info.window_point = {100, 106};
    EXPECT_EQ(k.hittest(info), 1);

    // A single marker; cleared, it is not hit and the view is not asked.
    gls_point p;
    EXPECT_FALSE(p.hittest(info));
    ASSERT_TRUE(p.create());
    EXPECT_FALSE(p.hittest(info));
    ASSERT_TRUE(p.set_point(as_view(), b));
    EXPECT_TRUE(p.hittest(info));
    view->hit = [&](const platform::POINT &q, const latlon &, const platform::RECT &r, int)
    {
        // What the view does with (2 pi, 2 pi): it takes it for (0, 0).
        return q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom;
    };
    // The new callback would report a hit at (0, 0), so the false result below must come from the
    // marker's own check for the cleared state.
    info.window_point = {0, 0};
    ASSERT_TRUE(p.clear());
    view->calls.clear();
    EXPECT_FALSE(p.hittest(info));
    EXPECT_TRUE(
        std::none_of(view->calls.begin(), view->calls.end(), [](const auto &c) { return c.name == "hit"; }));
}

namespace
{
// A marker image as rows of '#' and '.', the top row (as shown on the screen) first.
std::vector<std::string> picture(detail::marker_bitmap_cache &cache, int index)
{
    // Without an image the result has no rows, which then fails the comparison with the expected
    // picture.
    const unsigned char *bits = cache.get(index);
    std::vector<std::string> rows;
    if (bits == nullptr)
        return rows;
    const int s = cache.height();
    for (int r = 0; r < s; ++r)
    {
        std::string row;
        const unsigned char *line = bits + size_t(s - 1 - r) * size_t(cache.row_bytes());
        for (int x = 0; x < cache.width(); ++x)
            row += (line[x / 8] & (0x80 >> (x % 8))) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::string shown(const std::vector<std::string> &rows)
{
    // The leading line break starts the picture on a line of its own in a failure message, so its
    // columns line up.
    std::string s = "\n";
    for (const std::string &r : rows)
        s += r + "\n";
    return s;
}
} // namespace

// The images whose pixels the marker table fixes, bit for bit.
TEST(MarkerImages, TablePicturesBitForBit)
{
    // In the pairs listed, the even index is the fill and the odd one after it the matching
    // outline.
    const struct
    {
        int size;
        int index;
        std::vector<std::string> rows;
    } cases[] = {
        {8,
         0,
         {"........", "........", "..#####.", "..#####.", "..#####.", "..#####.", "..#####.", "........"}},
        {8,
         1,
         {"........", ".#######", ".#.....#", ".#.....#", ".#.....#", ".#.....#", ".#.....#", ".#######"}},
        // Triangle: strips of two rows from row 1; the outline's apex pair, sides and bottom row.
        {8,
         4,
         {"........", "...##...", "...##...", "..####..", "..####..", ".######.", ".######.", "........"}},
        {8,
         5,
         {"...##...", "..#..#..", "..#..#..", ".#....#.", ".#....#.", "#......#", "#......#", "########"}},
        // Trapezoid at 8: no strip, the single row 3; outline row 2, the sides and the row below.
        {8,
         8,
         {"........", "........", "........", ".######.", "........", "........", "........", "........"}},
        {8,
         9,
         {"........", "........", ".######.", "#......#", "########", "........", "........", "........"}},
        {10,
         8,
         {"..........", "..........", "..........", ".########.", ".########.", "##########", "..........",
          "..........", "..........", ".........."}},
        {10,
         9,
         {"..........", "..........", ".########.", "#........#", "#........#", "..........", "##########",
          "..........", "..........", ".........."}},
        // Plus: one-pixel bars and their contour with three-pixel caps.
        {8,
         18,
         {"........", "...#....", "...#....", ".#####..", "...#....", "...#....", "........", "........"}},
        {8,
         19,
         {"..###...", "..#.#...", "###.###.", "#.....#.", "###.###.", "..#.#...", "..###...", "........"}},
    };
    for (const auto &c : cases)
    {
        // A new cache for each case, so no picture made at another size can be left in it.
        detail::marker_bitmap_cache cache;
        ASSERT_TRUE(cache.set_size(c.size, c.size));
        EXPECT_EQ(shown(picture(cache, c.index)), shown(c.rows)) << "size " << c.size << " index " << c.index;
    }
}

// At every class of the window set at 96 dpi: images 6, 7, 10, 11 are 4, 5, 8, 9 upside down; the
// circles, which Cairo draws a little differently from GDI, are checked by shape.
TEST(MarkerImages, MirroredPairsAndCircles)
{
    for (int size : detail::kMarkerNominal)
    {
        detail::marker_bitmap_cache cache;
        ASSERT_TRUE(cache.set_size(size, size));
        for (int index : {4, 5, 8, 9})
        {
            // Reversing the order of the rows flips the picture top to bottom and leaves each row
            // as it is.
            std::vector<std::string> up = picture(cache, index);
            std::reverse(up.begin(), up.end());
            EXPECT_EQ(shown(picture(cache, index + 2)), shown(up)) << "size " << size << " index " << index;
        }
        // The circle: inside the box (0, 0)-(s - 1, s - 1), whose pixels run 0 to s - 2, symmetric,
        // the outline apart from the fill and closing it in. The double circle adds to that outline.
        const std::vector<std::string> fill = picture(cache, 12), outline = picture(cache, 13);
        const std::vector<std::string> fill8 = picture(cache, 16), outline8 = picture(cache, 17);
        ASSERT_EQ(fill.size(), size_t(size));
        EXPECT_EQ(shown(fill8), shown(fill)) << size;
        // Pixels outside the image count as empty, so the neighbour and mirror lookups below need
        // no range checks of their own.
        const auto at = [&](const std::vector<std::string> &img, int x, int y)
        { return x >= 0 && y >= 0 && x < size && y < size && img[y][x] == '#'; };
        int fills = 0, outlines = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const bool f = at(fill, x, y), o = at(outline, x, y);
                fills += f;
                outlines += o;
                EXPECT_FALSE(f && o) << size << " at " << x << "," << y;
                if (o)
                {
                    EXPECT_TRUE(at(outline8, x, y)) << size << " at " << x << "," << y;
                }
                if (x == size - 1 || y == size - 1)
                {
                    // The last column and row must be empty and have no mirror partner: at size 8,
                    // x = 7 would pair with -1. The rest pairs x with 6 - x, so 0 goes with 6 and
                    // 3 with itself.
                    EXPECT_FALSE(f || o) << size << " at " << x << "," << y;
                    continue;
                }
                EXPECT_EQ(f, at(fill, size - 2 - x, y)) << size << " at " << x << "," << y;
                EXPECT_EQ(f, at(fill, x, size - 2 - y)) << size << " at " << x << "," << y;
                EXPECT_EQ(o, at(outline, size - 2 - x, y)) << size << " at " << x << "," << y;
                EXPECT_EQ(o, at(outline, x, size - 2 - y)) << size << " at " << x << "," << y;
                if (!f)
                    continue;
                // Each fill pixel must have fill or outline on all four sides; an empty neighbour
                // would be a gap between the disc and its ring.
                for (const auto &[dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                {
                    EXPECT_TRUE(at(fill, x + dx, y + dy) || at(outline, x + dx, y + dy))
                        << size << " at " << x << "," << y;
                }
            }
        // Two blank images would pass every check in the loop, so both must hold some pixels.
        EXPECT_GT(fills, 0) << size;
        EXPECT_GT(outlines, 0) << size;
        // The inner circle of the double circle lies on the fill.
        int inner = 0;
        // Fill and outer ring were shown to share no pixel, so any overlap counted here belongs to
        // the second ring.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                inner += at(outline8, x, y) && at(fill, x, y);
        EXPECT_GT(inner, 0) << size;
    }
}

TEST_F(Markers, AtOneHundredTwentyDpiTheImagesGrowButTheHitBoxDoesNot)
{
    view->resources.build_markers(120, 0);
    ASSERT_TRUE(view->resources.marker(0));
    // The images scale by 120 / 96 = 1.25: the first class grows from 8 to 10 and the sixth from
    // 24 to 30.
    EXPECT_EQ(view->resources.marker(0)->width(), 10);
    EXPECT_EQ(view->resources.marker(5)->width(), 30);
    std::vector<platform::RECT> boxes;
    view->hit = [&](const platform::POINT &, const latlon &, const platform::RECT &r, int)
    {
        boxes.push_back(r);
        return true;
    };
    gls_point m;
    ASSERT_TRUE(m.create());
    ASSERT_TRUE(m.set_point(as_view(), latlon(0.3, 0.5)));
    EXPECT_TRUE(m.hittest(gls_hittest_info{{0, 0}, {0, 0}, 0, 1}));
    ASSERT_EQ(boxes.size(), 1u);
    // Half of the nominal 8, not half of the 10 pixels now drawn.
    EXPECT_EQ(boxes[0].left, -4);
    EXPECT_EQ(boxes[0].right, 4);
    EXPECT_EQ(boxes[0].top, -4);
    EXPECT_EQ(boxes[0].bottom, 4);
    view->resources.build_markers(96, 0);
}

} // namespace marker_tests
