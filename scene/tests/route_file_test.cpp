// The route file on synthetic bytes and files: reading, altitude smoothing, the offset lines, the
// sections and track lines, the arch outline, the ground boxes' cut, and the track pass.
#include "dem_tile_writer.h"
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "objects/transport/route_file.h"
#include "objects/transport/transport_effect.h"

#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/pathname.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/texture.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace route_file_tests
{
namespace
{
using namespace ORVA;
using namespace ORVA::detail;

// Pi / 180. Latitudes and longitudes here are in radians, so the 35th parallel is written 35 *
// kDeg.
constexpr double kDeg = 0.017453292519943295;

// The bytes of records: id, count, then the points.
struct route_bytes
{
    // Records follow one another with no header or separator, so a wrong count in one shifts or
    // ends the reading of all that come after it.
    std::string bytes;
    // count: the point count written, the number of points when negative.
    route_bytes &record(int32_t id, const std::vector<latlonalt> &points, int64_t count = -1)
    {
        put(id);
        // The casts fix the field at four bytes, where a bare size_t could write eight. The 64-bit
        // parameter lets a test pass 0xFFFFFFFF as a positive count; in 32 signed bits it would
        // turn into -1 and select the real number of points.
        put(count < 0 ? static_cast<uint32_t>(points.size()) : static_cast<uint32_t>(count));
        for (const latlonalt &p : points)
        {
            put(p.latitude);
            put(p.longitude);
            put(p.altitude);
        }
        // Returning the object lets calls be chained on a temporary. Keep the result by value, as
        // the chained reference dies with that temporary.
        return *this;
    }
    // Appends the raw bytes in the machine's own byte order. The argument's type alone sets the
    // width written, and it has to be a plain value without pointers or padding.
    template <class T> void put(T v) { bytes.append(reinterpret_cast<const char *>(&v), sizeof v); }
    std::vector<route_record> parse() const
    {
        std::vector<route_record> r;
        parse_route_records(bytes.data(), bytes.size(), r);
        return r;
    }
};

// n points eastward from (lat, lon) every step radians, at the altitudes.
std::vector<latlonalt> east(double lat, double lon, double step, const std::vector<double> &altitudes)
{
    std::vector<latlonalt> out;
    for (size_t i = 0; i < altitudes.size(); ++i)
        out.push_back(latlonalt(lat, lon + static_cast<double>(i) * step, altitudes[i]));
    return out;
}

// Collects the heights in one vector so that a test can compare a whole record exactly, its length
// included.
std::vector<double> altitudes_of(const route_record &r)
{
    std::vector<double> out;
    for (const latlonalt &p : r.points)
        out.push_back(p.altitude);
    return out;
}

// Straight-line distance in metres, not along the ground. Both points must be in the same frame,
// either both local to one origin or both earth-centred.
double distance(const point_3<double> &a, const point_3<double> &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(RouteFile, ReadingTable)
{
    // Ten times the 1e-6 tolerance for equal spots, so that neighbouring points made with this
    // step are kept apart.
    const double step = 1e-5;
    // Same spot within 1e-6: the second point is dropped.
    const std::vector<latlonalt> twice = {{0.6, 2.4, 5}, {0.6 + 5e-7, 2.4 + 5e-7, 6}, {0.6, 2.4 + step, 7}};
    auto r = route_bytes().record(190, twice).parse();
    ASSERT_EQ(r.size(), 1u);
    // The dropped point differed by 1 m in altitude, so the test for the same spot goes by
    // latitude and longitude and ignores height. Points 0 and 2 remain, with altitudes 5 and 7.
    EXPECT_EQ(r[0].points.size(), 2u);
    EXPECT_EQ(r[0].first_altitude, 5);
    EXPECT_EQ(r[0].last_altitude, 7);
    EXPECT_EQ(r[0].highest_altitude, 7);
    EXPECT_EQ(r[0].lowest_altitude, 5);

    // Cut inside the second record: its whole points stay, reading ends.
    route_bytes cut;
    cut.record(189, east(0.6, 2.4, step, {1, 2})).record(190, east(0.6, 2.5, step, {3, 4, 5}));
    // Ten bytes is less than one point, so the cut falls within the third point of the second
    // record and leaves two whole ones, altitudes 3 and 4.
    cut.bytes.resize(cut.bytes.size() - 10);
    r = cut.parse();
    ASSERT_EQ(r.size(), 2u);
    // The index is the record's place in the stream from 0, while the id is the number stored in
    // its head.
    EXPECT_EQ(r[1].index, 1);
    EXPECT_EQ(r[1].id, 190);
    EXPECT_EQ(altitudes_of(r[1]), (std::vector<double>{3, 4}));

    // A count of 0xFFFFFFFF before two points: what is there, and no reservation beyond it.
    route_bytes huge;
    huge.record(7, east(0.6, 2.4, step, {1, 2}), 0xFFFFFFFFu);
    r = huge.parse();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].points.size(), 2u);
    // The reader has to limit its reservation by the bytes that remain. Reserving the stated count
    // would ask for room for about four billion points.
    EXPECT_LE(r[0].points.capacity(), 2u);

    // A NaN ends the reading; the points before it stay.
    route_bytes bad;
    bad.record(189, {{0.6, 2.4, 1}, {0.6, 2.4 + step, std::numeric_limits<double>::quiet_NaN()}});
    // A sound record after the NaN shows that reading stops for good and does not resume at the
    // next record: one record is expected, not two.
    bad.record(189, east(0.6, 2.5, step, {1, 2}));
    r = bad.parse();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].points.size(), 1u);

    // From a file, and none from a missing one.
    const std::string path = scene_test::output_dir() + "/route_file_test.bin";
    {
        // The enclosing block closes the stream, which flushes it, before the file is opened again
        // for reading below.
        std::ofstream f(path, std::ios::binary);
        const route_bytes two = route_bytes().record(191, east(0.6, 2.4, step, {1, 2, 3})).record(189, twice);
        f.write(two.bytes.data(), static_cast<std::streamsize>(two.bytes.size()));
    }
    std::vector<route_record> from_file;
    ASSERT_TRUE(read_route_file(pathname(std::wstring(path.begin(), path.end()).c_str()), from_file));
    EXPECT_EQ(from_file.size(), 2u);
    std::vector<route_record> none;
    EXPECT_FALSE(read_route_file(pathname(L"/nonexistent/tokaido2.bin"), none));
    EXPECT_TRUE(none.empty());
}

TEST(RouteFile, AltitudeSmoothing)
{
    const double step = 1e-5;
    std::vector<double> grade;
    // Ends at 10 and 20, and between them a zigzag of 100, 200, 0, 100 and so on, which is far
    // from any even slope.
    for (int i = 0; i < 11; ++i)
        grade.push_back(i == 0 ? 10 : i == 10 ? 20 : 100.0 * (i % 3));
    auto r = route_bytes()
                 .record(189, east(0.6, 2.4, step, {0, 0}))
                 .record(190, east(0.6, 2.41, step, {0, 10, 0}))
                 .record(189, east(0.6, 2.42, step, {0, 0}))
                 .record(191, east(0.6, 2.43, step, grade))
                 .record(189, east(0.6, 2.44, step, {5}))
                 .parse();
    // Records are smoothed together and not one by one, because the treatment of a record's ends
    // depends on whether it has neighbours. Records 1 and 3 have one on both sides, so their ends
    // keep the heights read.
    smooth_route_altitudes(r);
    EXPECT_EQ(altitudes_of(r[1]), (std::vector<double>{0, 15, 0})) << "control points (0, 0), (1, 15), (2, 0)";
    std::vector<double> expected;
    // The zigzag leaves no trace: the heights rise evenly from the first to the last, 10 to 20 in
    // ten steps of 1 m.
    for (int i = 0; i <= 10; ++i)
        expected.push_back(10 + i);
    const std::vector<double> got = altitudes_of(r[3]);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    EXPECT_EQ(r[3].first_altitude, 10) << "the ends as read stay for the neighbours";
    EXPECT_EQ(altitudes_of(r[4]), (std::vector<double>{5})) << "one point: kept as it is";

    // The first record has no neighbour before it: its own start 10 m up; a hump through that
    // line becomes a control point 5 m above itself, and the points after it follow the line on.
    auto alone = route_bytes().record(189, east(0.6, 2.4, step, {0, 0, 50, 0, 0})).parse();
    smooth_route_altitudes(alone);
    // Both ends lack a neighbour and rise from 0 to 10. The hump of 50 becomes 55, and the points
    // halfway to it get (10 + 55) / 2 = 32.5.
    EXPECT_EQ(altitudes_of(alone[0]), (std::vector<double>{10, 32.5, 55, 32.5, 10}));
}

TEST(RouteFile, OffsetLinesAndSections)
{
    const double step = 20.0 / earth_radius; // 20 m along the equator
    // A parallel shrinks with the cosine of its latitude, so the longitude step grows by 1 /
    // cos(35 degrees) to stay 20 m on the ground.
    const double at35 = 20.0 / (earth_radius * std::cos(35 * kDeg));
    auto r = route_bytes()
                 .record(189, east(0, 0.1, step, {0, 0, 0, 0}))
                 .record(190, east(35 * kDeg, 0.2, at35, {3, 3, 3}))
                 .record(7, east(35 * kDeg, 0.3, at35, {3, 3}))
                 .record(189, east(0, 0.4, step, {1}))
                 .parse();
    // Fills the lines, origin and range read below, and must run before build_sections. The fourth
    // record has a single point and so no direction to offset from; the loop stops before it.
    prepare_route_records(r);
    for (size_t k = 0; k < 3; ++k)
    {
        const route_record &rec = r[k];
        for (size_t i = 0; i < rec.points.size(); ++i)
        {
            EXPECT_NEAR(distance(rec.side_line_left[i], rec.centre_line[i]), 5.75, 1e-3) << k << " " << i;
            EXPECT_NEAR(distance(rec.side_line_right[i], rec.centre_line[i]), 5.75, 1e-3) << k << " " << i;
            EXPECT_NEAR(distance(rec.track_line_left[i], rec.centre_line[i]), 2.25, 1e-3) << k << " " << i;
            EXPECT_NEAR(distance(rec.track_line_right[i], rec.centre_line[i]), 2.25, 1e-3) << k << " " << i;
            // Eastward, side -1 is the right of the direction of travel: south.
            EXPECT_LT(rec.side_line_left[i].z, rec.centre_line[i].z);
        }
        EXPECT_EQ(rec.centre_line[0].x, 0) << "local to the first point";
        // The range has to cover the side lines and not just the centre points. 5.7 m is a little
        // under the true offset of 5.75 m, which leaves room for rounding; dividing by the radius
        // turns it into radians.
        EXPECT_LE(rec.range.south, rec.points[0].latitude - 5.7 / earth_radius);
        EXPECT_GE(rec.range.north, rec.points[0].latitude + 5.7 / earth_radius);
    }

    train_route route;
    // A leftover point that build_sections has to clear. If it stayed, the count below would be 10
    // instead of 9 and all points would be shifted by one.
    route.track_line1.push_back({1, 2, 3});
    route.build_sections(r);
    ASSERT_EQ(route.sections.size(), 3u) << "a one-point record makes no section";
    // The kind follows from the record's id: 189 gives 0, 190 gives 1 and 7 gives 2.
    EXPECT_EQ(route.sections[0]->kind, 0);
    EXPECT_EQ(route.sections[1]->kind, 1);
    EXPECT_EQ(route.sections[2]->kind, 2);
    ASSERT_EQ(route.track_line1.size(), 4u + 3u + 2u);
    ASSERT_EQ(route.track_line2.size(), 4u + 3u + 2u);
    // Runs on across the three records, because the route joins their track lines end to end in
    // record order. The joined points are earth-centred, hence the origin added back to each local
    // point.
    size_t n = 0;
    for (size_t k = 0; k < 3; ++k)
        for (const point_3<double> &p : r[k].track_line_right)
        {
            const point_3<double> &q = route.track_line1[n++];
            EXPECT_EQ(q.x, r[k].origin.x + p.x);
            EXPECT_EQ(q.z, r[k].origin.z + p.z);
        }

    // Wall heights along the up direction: -3 to 1.8 m on open track, -3 to 9 m when covered.
    for (size_t k : {0u, 1u})
    {
        track_section &s = *route.sections[k];
        // Up is the direction from the earth's centre through the first side point. The local
        // point needs the origin added first, or the vector would not start at the centre.
        const vector_3<double> up = vector_3<double>{s.origin.x + s.side_line_left[0].x,
                                                     s.origin.y + s.side_line_left[0].y,
                                                     s.origin.z + s.side_line_left[0].z}
                                        .normalized();
        // Height of a wall vertex over the first side point: the difference of two local
        // positions, projected on the up direction.
        const auto height = [&](int i) {
            const double *p = s.side.vertices()[i].position;
            return (p[0] - s.side_line_left[0].x) * up.x + (p[1] - s.side_line_left[0].y) * up.y +
                   (p[2] - s.side_line_left[0].z) * up.z;
        };
        EXPECT_NEAR(height(0), -3, 1e-6);
        // Vertex 0 is at the foot of the wall and vertex 3 at its top, so the wall is 4.8 m high
        // on open track and 12 m when covered.
        EXPECT_NEAR(height(3), k == 0 ? 1.8 : 9, 1e-6);
        // Three points make two segments, and covered track has one ground box for each. Open
        // track has none, and no end mesh either.
        EXPECT_EQ(s.ground_boxes.size(), k == 0 ? 0u : 2u);
        EXPECT_EQ(s.end.vertex_count(), k == 0 ? 0u : 2u * (2 + 4 + 3 + 4 + 5 + 1));
    }
}

TEST(RouteFile, ArchOutline)
{
    const point_3<double> p{0, 0, 0}, q{11.5, 0, 0};
    // The outline starts at Q's foot, goes up, over the arch and down to P's foot. With these
    // inputs a[0] is (11.1, 0, 0), a[1] is (11.1, 0, 3.5), a[10] is (0.4, 0, 3.5) and a[11] is
    // (0.4, 0, 0).
    const std::array<point_3<double>, 12> a = arch_outline(p, q, {0, 0, 1});
    EXPECT_NEAR(distance(a[0], q), 0.4, 1e-12);
    EXPECT_NEAR(distance(a[11], p), 0.4, 1e-12);
    EXPECT_NEAR(distance(a[0], a[1]), 3.5, 1e-12) << "the sides";
    EXPECT_NEAR(distance(a[11], a[10]), 3.5, 1e-12);
    EXPECT_NEAR(distance(a[1], a[10]), 11.5 - 0.8, 1e-12) << "the opening";
    EXPECT_EQ(distance(a[1], a[2]), 0) << "angle 0 repeats the top of Q's side";
    // Half of the 10.7 m opening, 5.35 m, which puts the apex at 3.5 + 5.35 = 8.85 m, just under
    // the covered wall's top at 9 m.
    const double r = (11.5 - 0.8) / 2;
    EXPECT_NEAR(a[6].z, 3.5 + r, 1e-12) << "the apex at a quarter turn";
    EXPECT_NEAR(a[6].x, 11.5 / 2, 1e-12);
    for (int k = 2; k < 10; ++k)
        EXPECT_NEAR(std::hypot(a[k].x - 11.5 / 2, a[k].z - 3.5), r, 1e-12) << k;
}

TEST(RouteFile, GroundBoxCutKeepsTheFootprint)
{
    const double step = 50.0 / earth_radius;
    auto r = route_bytes().record(7, east(0, 0, step, {0, 0})).parse();
    prepare_route_records(r);
    track_section s(r[0]);
    // This section is constructed directly and not by build_sections, so its meshes and ground
    // boxes are requested here.
    s.build_meshes();
    ASSERT_EQ(s.ground_boxes.size(), 1u);
    const ground_box &box = s.ground_boxes[0];
    // The box's centre is inside every plane.
    point_3<double> centre{0, 0, 0};
    // The mean of the eight corners, which lies inside any convex box and so fixes the sign the
    // planes must have.
    for (const point_3<double> &c : box.corners)
        centre = {centre.x + c.x / 8, centre.y + c.y / 8, centre.z + c.z / 8};
    for (const auto &pl : box.planes)
        EXPECT_GT(pl[0] * centre.x + pl[1] * centre.y + pl[2] * centre.z + pl[3], 1) << "inside is positive";

    // A flat grid 1 m above the bed, far wider than the box, cut by its planes.
    const double level = s.side_line_left[0].x + 1;
    std::vector<box_triangle> triangles;
    for (int i = -10; i < 10; ++i)
        for (int j = -10; j < 10; ++j)
        {
            // The grid runs from -67 to 73 m in y and from -69 to 71 m in z, round a box of 50 m
            // by 11.5 m. The shifts of 3 and 1 keep grid lines off the box's edges.
            const auto at = [&](int a, int b) { return point_3<double>{level, 7.0 * a + 3, 7.0 * b + 1}; };
            triangles.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, 0});
            triangles.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}, 0});
        }
    // Replaces the list in place with the parts inside the box. Their areas add up to the
    // footprint only if the pieces neither overlap nor leave gaps, which is what the sum below
    // tests.
    clip_triangles_to_box(box, triangles);
    double area = 0;
    for (const box_triangle &t : triangles)
    {
        // Area in the grid's plane (y, z).
        area += 0.5 * std::fabs((t.v[1].y - t.v[0].y) * (t.v[2].z - t.v[0].z) -
                                (t.v[2].y - t.v[0].y) * (t.v[1].z - t.v[0].z));
        // Cutting may add vertices only along the edges of the flat triangles, so the height must
        // not change.
        for (const point_3<double> &p : t.v)
            EXPECT_NEAR(p.x, level, 1e-9);
    }
    // Every plane keeps what lies at least 1e-4 m inside it.
    const double length = distance(box.corners[0], box.corners[1]);
    const double width = distance(box.corners[0], box.corners[3]);
    // Two opposite planes take 1e-4 m each, hence 2e-4 off both sides. Over 11.5 m that is a share
    // of about 1.7e-5, more than the tolerance of 1e-6, so it cannot be left out.
    EXPECT_NEAR(area / ((length - 2e-4) * (width - 2e-4)), 1.0, 1e-6);
    EXPECT_NEAR(length, 50, 1e-3);
    EXPECT_NEAR(width, 11.5, 1e-3);
}

TEST(RouteFile, DistanceToPolyline)
{
    const std::vector<point_3<double>> line = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    // One point forms no segment, and the answer is then 0 wherever the other point lies.
    EXPECT_EQ(distance_to_polyline({{1, 1, 1}}, {5, 5, 5}), 0);
    // The nearest spot is (5, 0, 0) on the first segment, at sqrt(9 + 16) = 5; the second segment
    // is farther, at sqrt(25 + 16), about 6.4.
    EXPECT_NEAR(distance_to_polyline(line, {5, 3, 4}), 5, 1e-12);
    // The foot must be held to the segment's end. On the endless line the distance would be 4 here
    // and 3 in the next case, instead of 5.
    EXPECT_NEAR(distance_to_polyline(line, {-3, 0, 4}), 5, 1e-12) << "beyond the first end";
    EXPECT_NEAR(distance_to_polyline(line, {13, 14, 0}), 5, 1e-12) << "beyond the last end";
}

// Draws a straight east-west track through latitude 0, longitude 0 into a small image seen from
// above. SetUp prepares the view and an open-track route; parameters() then binds an eye position
// to a fresh draw context, and has to be called before each draw from a new eye.
class TrackPass : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        // Comes first, since the GL calls after it need a current context.
        gl_test::SetUp();
        load_gl_extensions(0);
        // Looking down from 50 m above latitude 0, longitude 0: 4 pixels a metre, east to the
        // right and north up.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-20, 20, -15, 15, 1, 5000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The eye stays at the origin and looks along -x. The drawing code has to place its
        // geometry relative to the context's eye, as earth-centred positions would lie far beyond
        // the 5000 m depth range.
        gluLookAt(0, 0, 0, -1, 0, 0, 0, 0, 1);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int k = 0; k < 3; ++k)
            textures[k].resource_id = 103 + k;
        const double step = 40.0 / earth_radius;
        // Points 40 m west, at the centre and 40 m east. The view reaches 20 m to either side, so
        // the track crosses the whole image.
        records = route_bytes().record(189, east(0, -step, step, {0, 0, 0})).parse();
        prepare_route_records(records);
        route.build_sections(records);
        camera.frustum.count = 1;
        // Positive means inside: -x + radius + 50 is above zero for whatever lies lower than 50 m,
        // so this plane culls nothing of the track.
        camera.frustum.planes[0] = plane(-1, 0, 0, earth_radius + 50);
    }
    transport_draw_parameters parameters(const point_3<double> &eye)
    {
        camera.eye = eye;
        // Replaces the context of the previous call, so parameters returned earlier hold a
        // dangling context pointer and must not be used again.
        m_context = std::make_unique<draw_context>(&resources, eye, false);
        m_context->camera = &camera;
        transport_draw_parameters p;
        p.context = m_context.get();
        p.states[0] = new render_state;
        p.states[0]->mask = kStateShadeModel;
        p.states[0]->shade_model = 1;
        p.states[0]->disable_bits = kCapLighting;
        for (int k = 0; k < 3; ++k)
            p.textures[k] = &textures[k];
        return p;
    }

    view_resources resources;
    camera_state camera;
    glEffect::texture textures[3];
    std::vector<route_record> records;
    train_route route;

private:
    // Declared last and therefore destroyed first, while the resources and camera it points to
    // still exist.
    std::unique_ptr<draw_context> m_context;
};
} // namespace

TEST_F(TrackPass, NearSectionDrawsTexturedFarOrCulledNothing)
{
    const scene_test::rgba kClear{255, 0, 255, 255};
    const transport_draw_parameters near = parameters({earth_radius + 50, 0, 0});
    route.draw_sections(near);
    const scene_test::image img = win().read();
    save(img);
    // (80, 60) is the middle of the 160 x 120 image. The track's half width of 5.75 m covers 23
    // pixels, whereas row 5 lies 55 pixels from the middle, which is 13.75 m.
    EXPECT_FALSE(img.near(80, 60, kClear, 10)) << "the bed under the eye";
    EXPECT_TRUE(img.near(80, 5, kClear, 2)) << "13.75 m south of the line";
    EXPECT_NE(textures[0].slot, -1) << "the bed's texture was made";
    const track_section &s = *route.sections[0];
    EXPECT_EQ(s.bed.state, nullptr) << "the state is taken off again";
    EXPECT_EQ(s.bed.texture, nullptr);

    // In each case a single cause can stop the drawing. The first keeps the line inside the plane,
    // so distance alone decides. The second keeps the eye 40 m away, but the line at 10 m gives 10
    // - 20 = -10 and is outside.
    struct
    {
        const char *name;
        point_3<double> eye;
        plane cull;
    } nothing[] = {
        // The lone record lies 10 m up (its ends raised for want of neighbours).
        {"1,001 m above the line", {earth_radius + 1011, 0, 0}, plane(-1, 0, 0, earth_radius + 5000)},
        {"behind a frustum plane", {earth_radius + 50, 0, 0}, plane(1, 0, 0, -(earth_radius + 20))},
    };
    for (const auto &c : nothing)
    {
        camera.frustum.planes[0] = c.cull;
        const transport_draw_parameters p = parameters(c.eye);
        // Created after parameters() and anew for each case, so it counts the calls of this one
        // draw.
        scene_test::gl_recorder recorder;
        route.draw_sections(p);
        EXPECT_EQ(recorder.count("glDrawElements"), 0u) << c.name;
    }
}

TEST_F(TrackPass, GroundPassOfCoveredTrackOnly)
{
    // A tile of 17 x 17 samples around the line, its ground 12 m up: inside the covered track's
    // boxes, which stand on the line at 10 m (its ends raised for want of neighbours).
    dem_test::dem_layout layout;
    layout.width = layout.height = 17;
    // About 640 m to each side, with 16 cells across, so a cell is some 80 m wide. The 11.5 m wide
    // boxes are much smaller than the ground triangles, which therefore have to be cut.
    layout.south = -1e-4;
    layout.north = 1e-4;
    layout.west = -1e-4;
    layout.east = 1e-4;
    // Encodes 12 m in the tile's own base and step. The lambda refers to layout, which must
    // outlive it, and reads both values at the time of the call.
    layout.raw = [&layout](int, int) { return static_cast<uint32_t>(layout.base + 12 * layout.steps); };
    dem_data dem(datum_id(), nullptr, nullptr);
    ASSERT_TRUE(dem.load(dem_test::write_dem(layout)));
    const ground_tile tile{dem, layout.south, layout.north, layout.west, layout.east, 17, 17};

    const double step = 40.0 / earth_radius;
    // The same line as the open route of SetUp, with id 7 in place of 189, so that the kind of
    // track is the one difference between the two passes.
    auto covered = route_bytes().record(7, east(0, -step, step, {0, 0, 0})).parse();
    prepare_route_records(covered);
    train_route tunnel;
    tunnel.build_sections(covered);
    const transport_draw_parameters p = parameters({earth_radius + 50, 0, 0});
    for (train_route *r : {&route, &tunnel})
    {
        scene_test::gl_recorder recorder;
        r->draw_ground(tile, *p.context);
        const auto draws = recorder.calls_of("glDrawElements");
        if (r == &route)
        {
            EXPECT_TRUE(draws.empty()) << "open track has no ground pass";
            continue;
        }
        // The three points give two boxes, yet their triangles go out in a single call.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0], GL_TRIANGLES);
        EXPECT_GT(draws[0].args[1], 0);
        // Argument 1 of glDrawElements is the index count; for GL_TRIANGLES a multiple of 3 means
        // whole triangles.
        EXPECT_EQ(static_cast<int>(draws[0].args[1]) % 3, 0);
    }
}

} // namespace route_file_tests
