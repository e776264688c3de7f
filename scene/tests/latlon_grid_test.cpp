// The latitude/longitude grid of a tile: which lines a tile draws, their vertices and colours, the
// rebuild on a changed spacing, and the degree labels with their horizon and clip-plane tests.
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/latlon_grid.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace latlon_grid_tests
{
using namespace ORVA;

namespace
{
constexpr double kDeg = 0.017453292519943295;

// Takes the edges in degrees and in the order south, west, north, east, and hands them on in
// radians, the unit of every range and anchor given to the grid.
latlon_range degrees(double south, double west, double north, double east)
{
    return {south * kDeg, west * kDeg, north * kDeg, east * kDeg};
}

// A label primitive that records what it would draw.
struct recording_label : static_text_primitive
{
    struct entry
    {
        std::wstring text;
        latlon at;
    };
    // Only the direction of the anchor is kept: dividing z by the anchor's own length gives the
    // latitude whatever radius the label was placed at. The position recorded is in radians.
    void draw(detail::draw_context &) override
    {
        // The string is built with an explicit length, so the check does not depend on a
        // terminator in the label's buffer.
        const std::wstring t(reinterpret_cast<const wchar_t *>(text.data()), length());
        const double r = std::sqrt(anchor.x * anchor.x + anchor.y * anchor.y + anchor.z * anchor.z);
        drawn.push_back({t, latlon(std::asin(anchor.z / r), std::atan2(anchor.y, anchor.x))});
    }
    std::vector<std::wstring> texts() const
    {
        std::vector<std::wstring> out;
        for (const entry &e : drawn)
            out.push_back(e.text);
        return out;
    }
    std::vector<entry> drawn;
};

// The two colours differ in green, 153 against 0, so the tests below can tell a grid line from the
// equator by color[1] alone.
const uint8_t kGrid[4] = {153, 153, 178, 128}, kEquator[4] = {153, 0, 0, 128};

class Grid : public scene_test::shape_view_fixture
{
protected:
    detail::grid_style style{kGrid, kEquator, nullptr};
    // Kept between the draws of one test. It remembers the spacing it was built for, which is why
    // a test that moves on to another tile has to reset lat_spacing.
    detail::tile_grid grid;
    static_clip_plane clip;
    recording_label label;
    detail::camera_state camera;

    // The eye above a position at radius r; no clipping planes.
    void eye_over(const latlon &p, double r)
    {
        vector_3<double> u;
        bl2g(p, u);
        camera.eye = {u.x * r, u.y * r, u.z * r};
        // With a count of 0 no plane can hide a label. The context keeps a pointer to the
        // fixture's camera, so a test may change the planes later and the next draw sees them.
        camera.frustum.count = 0;
        dc->camera = &camera;
    }
};
} // namespace

TEST_F(Grid, ATileDrawsTheLinesOfItsRangeButNotOfItsNorthAndEastEdges)
{
    // In the first case the multiples of 5 from 0 to 10 are 0, 5 and 10; 10 is the north edge and
    // is left to the next tile. In the whole-globe case the meridians -180 and 0 remain, as 180 is
    // the east edge. The last range holds no multiple of 1, so it must give no groups.
    const struct
    {
        double south, west, north, east;
        int a, b;
        std::vector<double> parallels, meridians;
    } cases[] = {
        {0, 10, 10, 20, 5, 5, {0, 5}, {10, 15}},
        {80, 0, 90, 10, 5, 10, {80, 85}, {0}},
        {-90, 0, -80, 10, 5, 10, {-85}, {0}}, // no line at the south pole
        {-90, -180, 90, 180, 90, 180, {0}, {-180, 0}},
        {1.5, 1.5, 1.7, 1.7, 1, 1, {}, {}},
    };
    for (const auto &c : cases)
    {
        detail::tile_grid g;
        const latlon_range r = degrees(c.south, c.west, c.north, c.east);
        detail::latlon_grid::build(g, r, style, c.a, c.b);
        const auto groups = scene_test::groups_of(g.geometry);
        ASSERT_EQ(groups.size(), c.parallels.size() + c.meridians.size()) << c.south << " " << c.west;
        EXPECT_EQ(g.geometry.vertex_count(), 6 * groups.size());
        const auto *v = reinterpret_cast<const detail::vertex_c4ubf *>(g.geometry.vertex_store.data());
        const point_3<double> o = g.geometry.origin;
        // Vertices are stored relative to the buffer's origin, so the origin is added before the
        // conversion. The result is in degrees, to compare directly with the table.
        const auto position = [&](uint32_t k)
        {
            const double x = o.x + v[k].position[0], y = o.y + v[k].position[1], z = o.z + v[k].position[2];
            const double rr = std::sqrt(x * x + y * y + z * z);
            return latlon(std::asin(z / rr) / kDeg, std::atan2(y, x) / kDeg);
        };
        // Groups come in a fixed order, the parallels from south to north and then the meridians
        // from west to east, so the index alone tells which line is expected.
        for (size_t i = 0; i < groups.size(); ++i)
        {
            ASSERT_EQ(groups[i].indices.size(), 6u);
            EXPECT_EQ(groups[i].mode, uint32_t(detail::mode_line_strip));
            const latlon first = position(groups[i].indices[0]), last = position(groups[i].indices[5]);
            if (i < c.parallels.size())
            {
                const double h = c.parallels[i];
                EXPECT_NEAR(first.latitude, h, 1e-4);
                EXPECT_NEAR(last.latitude, h, 1e-4);
                EXPECT_NEAR(first.longitude, c.west, 1e-4);
                // The equator has a colour of its own, while meridian 0 is checked below to have
                // the plain grid colour.
                const uint8_t *want = h == 0 ? kEquator : kGrid;
                EXPECT_EQ(v[groups[i].indices[2]].color[1], want[1]) << h;
            }
            else
            {
                const double m = c.meridians[i - c.parallels.size()];
                // (Vertex 0 may be a pole, where the longitude is lost.)
                EXPECT_NEAR(position(groups[i].indices[2]).longitude, m, 1e-4);
                EXPECT_NEAR(first.latitude, c.south, 1e-4);
                EXPECT_NEAR(last.latitude, c.north, 1e-4);
                EXPECT_EQ(v[groups[i].indices[0]].color[1], kGrid[1]);
            }
        }
    }
}

TEST_F(Grid, OnlyAChangedSpacingRebuilds)
{
    const latlon_range r = degrees(0, 10, 10, 20);
    // A spacing of -1 means not built yet; it matches no real spacing, so the first draw has to
    // build.
    EXPECT_EQ(grid.lat_spacing, -1);
    detail::latlon_grid::draw(grid, r, 0, *dc, style, clip, label, nullptr, 5, 5);
    EXPECT_EQ(grid.lat_spacing, 5);
    // Parallels 0 and 5 and meridians 10 and 15 make four lines of six vertices.
    EXPECT_EQ(grid.geometry.vertex_count(), 24u);
    grid.first_lat = 999; // a mark a rebuild would overwrite
    detail::latlon_grid::draw(grid, r, 0, *dc, style, clip, label, nullptr, 5, 5);
    EXPECT_EQ(grid.first_lat, 999);
    // A change of the longitude spacing alone is enough to rebuild. Meridian 15 is no multiple of
    // 10 and drops out, which leaves three lines, or 18 vertices.
    detail::latlon_grid::draw(grid, r, 0, *dc, style, clip, label, nullptr, 5, 10);
    EXPECT_EQ(grid.first_lat, 0);
    EXPECT_EQ(grid.lon_spacing, 10);
    EXPECT_EQ(grid.geometry.vertex_count(), 18u);
    EXPECT_TRUE(clip.child == nullptr);
}

TEST_F(Grid, DegreeLabelsAlongTheAnchorLines)
{
    const latlon anchor(2 * kDeg, -137 * kDeg);
    eye_over(anchor, 2 * 6370000.0);
    // Meridian labels come first, placed at the anchor's latitude, then parallel labels at the
    // anchor's longitude. The edges 130W and 25N have no line in this tile and so no label.
    detail::latlon_grid::draw(grid, degrees(-5, -140, 25, -130), 0, *dc, style, clip, label, &anchor, 5, 5);
    const std::vector<std::wstring> want = {L"140W", L"135W", L"5S", L"0", L"5N", L"10N", L"15N", L"20N"};
    EXPECT_EQ(label.texts(), want);
    ASSERT_EQ(label.drawn.size(), want.size());
    EXPECT_NEAR(label.drawn[1].at.latitude, anchor.latitude, 1e-9);
    EXPECT_NEAR(label.drawn[1].at.longitude, -135 * kDeg, 1e-9);
    EXPECT_NEAR(label.drawn[3].at.longitude, anchor.longitude, 1e-9);

    // 180 and 0 stand alone; east longitudes carry E.
    label.drawn.clear();
    grid.lat_spacing = -1; // a new tile
    const latlon west_anchor(1 * kDeg, -175 * kDeg);
    eye_over(west_anchor, 2 * 6370000.0);
    detail::latlon_grid::draw(grid, degrees(0, -180, 10, -170), 0, *dc, style, clip, label, &west_anchor, 10, 10);
    EXPECT_EQ(label.texts(), (std::vector<std::wstring>{L"180", L"0"}));
    label.drawn.clear();
    // The spacing stays 10 by 10 from the draw before, and an equal spacing counts as built, so
    // the reset is what makes the new range take effect.
    grid.lat_spacing = -1; // a new tile
    const latlon east_anchor(1 * kDeg, 5 * kDeg);
    eye_over(east_anchor, 2 * 6370000.0);
    detail::latlon_grid::draw(grid, degrees(0, 0, 10, 20), 0, *dc, style, clip, label, &east_anchor, 10, 10);
    // The first 0 is the meridian and the last one the equator.
    EXPECT_EQ(label.texts(), (std::vector<std::wstring>{L"0", L"10E", L"0"}));
}

TEST_F(Grid, LabelsBehindTheHorizonOutsideAPlaneOrInPaneFourAreNotDrawn)
{
    // The eye over (0, 0) at twice the radius sees 60 degrees around; meridians 80 and 90 are
    // behind the horizon, the parallel labels at longitude 85 too.
    const latlon anchor(1 * kDeg, 85 * kDeg);
    eye_over(latlon(0, 0), 2 * 6370000.0);
    detail::latlon_grid::draw(grid, degrees(0, 80, 10, 100), 0, *dc, style, clip, label, &anchor, 10, 10);
    EXPECT_TRUE(label.drawn.empty());

    // Seen from above, a clipping plane x >= 6000000 (value x - 6000000) removes the labels east of
    // about 19.6 degrees.
    label.drawn.clear();
    grid.lat_spacing = -1; // a new tile
    const latlon near_anchor(1 * kDeg, 15 * kDeg);
    eye_over(latlon(0, 15 * kDeg), 2 * 6370000.0);
    detail::latlon_grid::draw(grid, degrees(0, 10, 10, 30), 0, *dc, style, clip, label, &near_anchor, 10, 10);
    EXPECT_EQ(label.texts(), (std::vector<std::wstring>{L"10E", L"20E", L"0"}));
    label.drawn.clear();
    // With a radius of 6370000, x is about 6272000 at 10 degrees east and 5985000 at 20, so only
    // 20E falls below 6000000. The equator's label at 15 degrees has x of about 6153000 and stays.
    camera.frustum.planes[0] = detail::plane(1, 0, 0, -6000000);
    camera.frustum.count = 1;
    detail::latlon_grid::draw(grid, degrees(0, 10, 10, 30), 0, *dc, style, clip, label, &near_anchor, 10, 10);
    EXPECT_EQ(label.texts(), (std::vector<std::wstring>{L"10E", L"0"}));

    // Pane 4 has no labels.
    label.drawn.clear();
    // The plane is taken away again so that the pane number is the only reason left for an empty
    // result.
    camera.frustum.count = 0;
    detail::latlon_grid::draw(grid, degrees(0, 10, 10, 30), 4, *dc, style, clip, label, &near_anchor, 10, 10);
    EXPECT_TRUE(label.drawn.empty());
}

TEST(GridLabels, FormattingStopsAtThirtyTwoCharacters)
{
    wchar_t text[32];
    // The result counts the characters without a terminator, so 135W gives 4.
    EXPECT_EQ(detail::format_label(text, L"%.0f%c", 135.0, L'W'), 4);
    EXPECT_EQ(std::wstring(text, 4), L"135W");
    // 1e40 without decimals has 41 digits, more than the 32 characters of the buffer; the result
    // is then -1 and not a shortened length.
    EXPECT_EQ(detail::format_label(text, L"%.0f", 1e40), -1);
    EXPECT_EQ(text[0], L'1'); // what fitted is kept
    EXPECT_EQ(detail::format_label(text, nullptr), -1);
}

} // namespace latlon_grid_tests
