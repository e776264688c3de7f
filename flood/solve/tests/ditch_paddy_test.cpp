// Ditches and paddy fields on a real engine: the ditch's densified line, sections, terminal units,
// drains, digest and log records; the canal each paddy cell drains to, the plane's paddy
// callbacks, the drainages' rivers and the paddy parts of the log. The calls that no getter shows
// are recorded (ditch_paddy_recorder.cpp).
#include "sim_river_test_util.h"

#include <pvx/area_conditions.h>
#include <pvx/diffusional_river.h>
#include <pvx/sim_diffusional_river.h>
#include <pvx/sim_ditch.h>

#include <orva/geometry/ellipsoid.h>

#include <cmath>

namespace
{
using namespace pvx_test;

// Fixture for the tests below: AddDitch puts a ditch into the project, RegisterDitch turns it into
// a simulated river of the context, and the tests compare that river and the recorded engine calls
// with values worked out from the same line.
class Ditches : public RiverBed
{
protected:
    // A ditch of the project through the plane points (x, y) with the altitudes.
    CPvxDitch &AddDitch(int32_t id, const std::vector<std::array<double, 3>> &line, double interval = 1.0)
    {
        auto owned = std::make_unique<CPvxDitch>(&project);
        // Taken before the pointer is moved into the manager. The move hands over ownership only,
        // so the ditch keeps its address and the returned reference stays valid while the manager
        // holds it.
        CPvxDitch &d = *owned;
        d.m_name.value = (L"ditch" + std::to_wstring(id)).c_str();
        d.m_riverId.value = id;
        d.m_maxTransverseInterval.value = interval;
        d.m_roughness.value = 0.02;
        d.m_width.value = 2;
        d.m_height.value = 1;
        d.m_diameter.value = 1.5;
        for (const auto &p : line)
            d.m_line.points.push_back(ORVA::latlonalt(At(p[0], p[1]), p[2]));
        project.Folder().FindManager<CPvxDitchMgr>()->Children().push_back(std::move(owned));
        return d;
    }

    // Returns nullptr when Register refuses the ditch, and also when the newest river is not a
    // CPvxSimDitch. The context owns the result, so callers must not delete it.
    CPvxSimDitch *RegisterDitch(CPvxDitch &ditch)
    {
        if (!ditch.Register(*context))
            return nullptr;
        // Relies on Register appending its river at the end of the list.
        return dynamic_cast<CPvxSimDitch *>(context->rivers.back().get());
    }

    PvxPlanePoint Plane(const ORVA::latlon &p) const { return context->projection->ToPlane(p); }

    // Length on the GRS80 ellipsoid. It differs slightly from the plane length, so expected
    // stations along a ditch must come from here and not from the plane coordinates.
    static double Geodetic(const ORVA::latlon &a, const ORVA::latlon &b)
    {
        return ORVA::CSpheroid::GRS80().GeodeticDistance(a, b);
    }
};

TEST_F(Ditches, LineIsDensifiedAlongItsSlopeAndOnlyItsOwnPointsAreLinePoints)
{
    // A segment just under 10 m falling 1 m, then one just under 3 m.
    CPvxDitch &ditch = AddDitch(5, {{0, 0, 5}, {9.999, 0, 4}, {9.999, 2.999, 3.9}});
    CPvxSimDitch *sim = RegisterDitch(ditch);
    ASSERT_NE(sim, nullptr);
    const ORVA::latlonalt_line_t &line = ditch.m_line.points;
    const double d01 = Geodetic(line[0], line[1]);
    const double d12 = Geodetic(line[1], line[2]);
    // The point counts below hold only if the first length rounds up to 10 intervals of 1 m and
    // the second to 3, which is why the coordinates stop just short of 10 and 3. This premise is
    // checked first.
    ASSERT_TRUE(d01 > 9 && d01 <= 10 && d12 > 2 && d12 <= 3) << d01 << " " << d12;
    // Start point, nine intermediate points, middle point, two intermediate points and end point
    // make 14, so the line's own points sit at indices 0, 10 and 13.
    ASSERT_EQ(sim->points.size(), 1u + 9 + 1 + 2 + 1);
    EXPECT_EQ(SkRiver_GetCellNum(sim->engineRiver), 14);
    EXPECT_EQ(sim->points[0], line[0]);
    EXPECT_EQ(sim->points[10], line[1]);
    EXPECT_EQ(sim->points[13], line[2]);
    // Intermediate point j at d / 10 x j along the unit vector of the plane positions and altitudes.
    const PvxPlanePoint p0 = Plane(line[0]);
    const PvxPlanePoint p1 = Plane(line[1]);
    // Length in space of the first segment; the 1.0 is the square of its fall from 5 to 4.
    const double t = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y) + 1.0);
    for (int j = 1; j <= 9; ++j)
    {
        // The step is a tenth of the geodetic length, but it is laid off along the sloping
        // direction. For j = 5, a is about 5 and t about 10.049, so the altitude is about 4.502
        // and not the midpoint's 4.5.
        const double a = d01 / 10 * j;
        const PvxPlanePoint p = Plane(sim->points[size_t(j)]);
        EXPECT_NEAR(p.x, p0.x + a * (p1.x - p0.x) / t, 1e-6) << j;
        EXPECT_NEAR(p.y, p0.y + a * (p1.y - p0.y) / t, 1e-6) << j;
        EXPECT_NEAR(sim->points[size_t(j)].altitude, 5 - a / t, 1e-9) << j;
    }
    // Stations start at 0 on the first point and grow more negative along the line. Three calls
    // are expected although the river has 14 cells.
    std::vector<EngineCall> lg;
    for (const auto &[k, s] : std::vector<std::pair<size_t, double>>{{0, 0}, {1, -d01}, {2, -d01 - d12}})
        lg.push_back({"SkRiver_AddLg", {s, Plane(line[k]).x, Plane(line[k]).y}});
    EXPECT_EQ(RecordedEngineCalls("SkRiver_AddLg"), lg);
    // The engine river gets -1, not the ditch's own id of 5.
    EXPECT_EQ(RecordedEngineCalls("SkRiver_SetRiverId"),
              (std::vector<EngineCall>{{"SkRiver_SetRiverId", {-1}}}));

    // Without an interval only the line's points.
    ClearEngineCalls();
    CPvxSimDitch *plain = RegisterDitch(AddDitch(6, {{0, 0, 5}, {9.999, 0, 4}, {9.999, 2.999, 3.9}}, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->points.size(), 3u);
    EXPECT_EQ(SkRiver_GetCellNum(plain->engineRiver), 3);
}

// Sections go from the last point (cell 0) down to point 0, rectangles with the cross-section
// parameter, circles for every shape type but 0.
TEST_F(Ditches, SectionsRunFromTheUpstreamEndWithTheDitchsShape)
{
    const std::vector<std::array<double, 3>> line{{0, 0, 5}, {40, 0, 4.5}, {80, 0, 4}};
    for (const int32_t shape : {0, 1, 2})
    {
        CPvxDitch &ditch = AddDitch(5, line, 0);
        ditch.m_shapeType.value = shape;
        // Each pass adds another ditch to the same project and context, so the calls of the
        // earlier passes have to be dropped before this registration.
        ClearEngineCalls();
        CPvxSimDitch *sim = RegisterDitch(ditch);
        ASSERT_NE(sim, nullptr);
        const double c1 = Geodetic(ditch.m_line.points[0], ditch.m_line.points[1]);
        const double c2 = c1 + Geodetic(ditch.m_line.points[1], ditch.m_line.points[2]);
        // Listed in cell order, last point first: about -80, -40 and 0, paired with the altitudes
        // 4, 4.5 and 5 in z.
        const double s[3] = {-c2, -c1, 0};
        const float z[3] = {4.0f, 4.5f, 5.0f};
        // For a rectangle the altitude is the top edge: width 2 and height 1 give corners at x =
        // -1 and 1 with the bed at z - 1. The 8 counts single floats, that is four x, z pairs. For
        // a circle the altitude is passed unchanged as the invert, followed by the diameter.
        std::vector<EngineCall> expected;
        for (int k = 0; k < 3; ++k)
            if (shape == 0)
                expected.push_back(
                    {"SkRiver_AddTr", {s[k], 0.02f, 8, 0.1f, -1, z[k], -1, z[k] - 1, 1, z[k] - 1, 1, z[k]}});
            else
                expected.push_back({"SkRiver_AddTrCircle", {s[k], 0.02f, z[k], 1.5f}});
        EXPECT_EQ(RecordedEngineCalls(shape == 0 ? "SkRiver_AddTr" : "SkRiver_AddTrCircle"), expected)
            << shape;
        // The engine's own cell stations must agree with those passed in the calls, which shows
        // that no cell was added or reordered.
        const double *ogs = SkRiver_GetOgs(sim->engineRiver);
        ASSERT_EQ(SkRiver_GetCellNum(sim->engineRiver), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ogs[k], s[k], 1e-9) << k;
    }
}

TEST_F(Ditches, LineOfOnePointFailsTheRegistrationSilently)
{
    // RegisterDitch gives nullptr for a refusal and for a river of the wrong type alike; the empty
    // river list checked below shows that it was a refusal.
    EXPECT_EQ(RegisterDitch(AddDitch(5, {{0, 0, 5}})), nullptr);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(context->rivers.empty());
}

// Terminal cells lie beyond each end along the axis the line arrives on; the face flag tells
// which of the end cell's centre lines the end point is farther from.
TEST_F(Ditches, PlaneConnectorGetsTerminalUnitsAtUnfedAndClosedEnds)
{
    // Keeps the default inflow and downstream toe, and gets a unit at both ends. Upstream is the
    // last point, (300, 130), because cell 0 lies there.
    CPvxDitch &both = AddDitch(1, {{110, 120, 5}, {300, 130, 4}}, 0);
    CPvxDitch &dry = AddDitch(2, {{410, 100, 5}, {420, 300, 4}}, 0);
    // An inflow table that holds only zeros counts as no inflow, so the upstream end still gets
    // its unit. The open downstream toe gets none.
    dry.m_inflow.value = {{0, 0}, {3600, 0}};
    dry.m_closeDownstreamToe.value = false;
    dry.m_shapeType.value = 1;
    CPvxDitch &fed = AddDitch(3, {{610, 100, 5}, {820, 110, 4}}, 0);
    // One value other than zero makes the upstream end fed. With the toe open as well, this ditch
    // gets no terminal unit.
    fed.m_inflow.value = {{0, 1}};
    fed.m_closeDownstreamToe.value = false;
    fed.m_shapeType.value = 2;
    for (CPvxDitch *d : {&both, &dry, &fed})
        ASSERT_NE(RegisterDitch(*d), nullptr);
    // Lines drawn and calls recorded during the registrations are dropped, so the checks below see
    // what Connect does.
    context->drawList->ClearAll();
    ClearEngineCalls();
    ASSERT_TRUE(Connect());

    // The end (300, 130) lies in cell (6, 2), 25 from the centre in x and 5 in y, so the unit is
    // one column on at (7, 2) with face 0. The end (420, 300) lies in cell (8, 6), 5 off in x and
    // 25 in y, so the unit is one row on at (8, 7) with face 1. The first value is 1 for the
    // upstream end and 0 for the downstream end.
    EXPECT_EQ(RecordedEngineCalls("SkPRConn_SetEnableTerminalUnit"),
              (std::vector<EngineCall>{{"SkPRConn_SetEnableTerminalUnit", {1, 7, 2, 0}},
                                       {"SkPRConn_SetEnableTerminalUnit", {0, 1, 2, 0}},
                                       {"SkPRConn_SetEnableTerminalUnit", {1, 8, 7, 1}}}));
    // One call per bank in the whole of Connect, although three ditches are connected.
    EXPECT_EQ(RecordedEngineCalls("SkPRConn_SetEnableLateralUnits"),
              (std::vector<EngineCall>{{"SkPRConn_SetEnableLateralUnits", {0, 0}},
                                       {"SkPRConn_SetEnableLateralUnits", {1, 0}}}));
    // The connector's own set-up turns the river width on; the ditch turns it off again.
    std::vector<EngineCall> widths;
    for (int k = 0; k < 3; ++k)
        widths.insert(widths.end(),
                      {{"SkPRConn_SetEnableRiverWidth", {1}}, {"SkPRConn_SetEnableRiverWidth", {0}}});
    EXPECT_EQ(RecordedEngineCalls("SkPRConn_SetEnableRiverWidth"), widths);

    // Each end cell drawn as a black outline shifted by a tenth of a cell, the terminal face in red.
    struct Line
    {
        double x0, y0, x1, y1;
        int32_t colour;
    };
    // Corners run round the cell from its low corner: cell (6, 2) starts at (305, 105) and reaches
    // (355, 155). The direction of each side matters, because the comparison below does not accept
    // swapped ends.
    const auto rect = [](int32_t b, int32_t c)
    {
        const double x0 = b * 50 + 5, y0 = c * 50 + 5, x1 = x0 + 50, y1 = y0 + 50;
        const int32_t black = int32_t(0xFF000000u);
        return std::vector<Line>{{x0, y0, x1, y0, black},
                                 {x1, y0, x1, y1, black},
                                 {x1, y1, x0, y1, black},
                                 {x0, y1, x0, y0, black}};
    };
    const int32_t red = int32_t(0xFF0000FFu);
    std::vector<Line> expected;
    // The red line lies on the low side of the terminal cell, with the same shift of 5: column 7
    // begins at x = 350 and is drawn at 355, column 1 at 55, and row 7 at y = 355.
    for (const auto &[cell, face] :
         std::vector<std::pair<std::pair<int, int>, Line>>{{{6, 2}, {355, 105, 355, 155, red}},
                                                           {{2, 2}, {55, 105, 55, 155, red}},
                                                           {{8, 6}, {405, 355, 455, 355, red}}})
    {
        const std::vector<Line> outline = rect(cell.first, cell.second);
        expected.insert(expected.end(), outline.begin(), outline.end());
        expected.push_back(face);
    }
    // The connector draws lines of its own as it is configured: the ditch's come in order among them.
    size_t matched = 0;
    for (const CPvxDrawLine &line : context->drawList->Set(CPvxDrawList::kFirstSet).lines)
    {
        // Stops once all 15 lines (three cells of four sides and a face) are found; going on would
        // index past the end of expected.
        if (matched == expected.size())
            break;
        const Line &e = expected[matched];
        const PvxPlanePoint p = Plane(line.first);
        const PvxPlanePoint q = Plane(line.second);
        if (line.colour == e.colour && std::fabs(p.x - e.x0) < 1e-6 && std::fabs(p.y - e.y0) < 1e-6 &&
            std::fabs(q.x - e.x1) < 1e-6 && std::fabs(q.y - e.y1) < 1e-6)
            ++matched;
    }
    EXPECT_EQ(matched, expected.size());
}

TEST_F(Ditches, RectangularDitchesCollectDrainsAlongTheirLine)
{
    // Drain points are collected during registration, so the flag has to be set before
    // RegisterDitch.
    context->watershedDelineation = true;
    CPvxDitch &rectangular = AddDitch(1, {{10, 110, 5}, {210, 110, 4}}, 0);
    CPvxDitch &circular = AddDitch(2, {{10, 410, 5}, {210, 410, 4}}, 0);
    circular.m_shapeType.value = 1;
    CPvxDitch &unconnected = AddDitch(3, {{10, 610, 5}, {210, 610, 4}}, 0);
    unconnected.m_enableConnectionToDrain.value = false;
    CPvxSimDitch *sim = RegisterDitch(rectangular);
    ASSERT_NE(sim, nullptr);
    const double length = Geodetic(rectangular.m_line.points[0], rectangular.m_line.points[1]);
    ASSERT_EQ(sim->drainPoints.size(), 5u);
    // The line from x = 10 to 210 crosses columns 0 to 4 of row 2, hence centres at x = 25 to 225
    // and y = 125. The distances are even shares of the length, about 40 apart, while the centres
    // are 50 apart.
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(sim->drainPoints[k].distance, k / 5.0 * length, 1e-9) << k;
        EXPECT_DOUBLE_EQ(sim->drainPoints[k].x, (k + 0.5) * 50) << k;
        EXPECT_DOUBLE_EQ(sim->drainPoints[k].y, 125) << k;
        EXPECT_EQ(sim->drainPoints[k].drainIndex, -1);
    }
    ASSERT_NE(RegisterDitch(circular), nullptr);
    EXPECT_TRUE(context->rivers.back()->drainPoints.empty());
    ASSERT_NE(RegisterDitch(unconnected), nullptr);
    EXPECT_TRUE(context->rivers.back()->drainPoints.empty());
    // The last ditch is rectangular and connected like the first, so the missing flag alone keeps
    // its list empty.
    context->watershedDelineation = false;
    ASSERT_NE(RegisterDitch(AddDitch(4, {{10, 810, 5}, {210, 810, 4}}, 0)), nullptr);
    EXPECT_TRUE(context->rivers.back()->drainPoints.empty());
}

TEST_F(Ditches, DigestAddsTheSectionAndEveryPointsAltitude)
{
    const std::vector<std::array<double, 3>> line{{0, 0, 5}, {9.999, 0, 4}};
    // Registers a fresh ditch for each call and returns the number of bytes digested with the
    // digest itself, so that size and content can be compared separately.
    const auto digest = [&](int32_t shape, double altitude, double width, double diameter)
    {
        CPvxDitch &ditch = AddDitch(1, line);
        ditch.m_shapeType.value = shape;
        ditch.m_line.points[1].altitude = altitude;
        ditch.m_width.value = width;
        ditch.m_diameter.value = diameter;
        CPvxSimDitch *sim = RegisterDitch(ditch);
        EXPECT_NE(sim, nullptr);
        ORVA::MD5_CTX md5;
        ORVA::MD5Init(&md5);
        const size_t bytes = sim->AddToDigest(md5);
        unsigned char out[16];
        ORVA::MD5Final(out, &md5);
        // The explicit length keeps zero bytes in the digest, where a plain C string would end at
        // the first one.
        return std::make_pair(bytes, std::string(reinterpret_cast<const char *>(out), 16));
    };
    // The segment of just under 10 m at the default interval of 1 gives both ends and nine points
    // between them.
    const size_t points = 11;
    const auto rectangular = digest(0, 4, 2, 1.5);
    // With 11 points this is 4 + 264 + 24 + 88 = 380 bytes; the circular section is 8 bytes
    // shorter, 372 in all.
    EXPECT_EQ(rectangular.first, 4 + 24 * points + 24 + 8 * points);
    const auto circular = digest(1, 4, 2, 1.5);
    EXPECT_EQ(circular.first, 4 + 24 * points + 16 + 8 * points);
    // The horizontal length does not depend on altitude, so the number of points stays the same
    // and the changed altitudes alone make the difference.
    EXPECT_NE(digest(0, 4.5, 2, 1.5).second, rectangular.second);
    EXPECT_NE(digest(0, 4, 3, 1.5).second, rectangular.second);
    // A dimension that the shape does not use must leave the digest alone: the diameter for a
    // rectangle, and the width for a circle in the next check.
    EXPECT_EQ(digest(0, 4, 2, 2.5).second, rectangular.second);
    EXPECT_EQ(digest(1, 4, 3, 1.5).second, circular.second);
}

TEST_F(Ditches, LogHasTheCellTableThenTheConnectorUnitsAndOneRiverBlock)
{
    CPvxDitch &ditch = AddDitch(9, {{110, 120, 5}, {300, 130, 4}}, 50);
    ditch.m_shapeType.value = 2;
    CPvxSimDitch *sim = RegisterDitch(ditch);
    ASSERT_NE(sim, nullptr);
    // Connect has to come before the log is written, since the second section holds the units of
    // the plane connector.
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    // The sections are read back from the log's files, so buffered data must be flushed first.
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    const std::vector<Section> sections = ReadSections(log.base);
    ASSERT_EQ(sections.size(), 2u);
    const int32_t cells = SkRiver_GetCellNum(sim->engineRiver);
    ASSERT_EQ(size_t(cells), sim->points.size());
    const std::string &table = sections[0].body;
    EXPECT_EQ(sections[0].type, 4);
    // A head of 12 bytes, then 52 per cell: four doubles, a 32-bit shape type and two more
    // doubles. Five cells would take 272 bytes.
    ASSERT_EQ(table.size(), 52 * size_t(cells) + 12);
    EXPECT_EQ(I32At(table, 0), 9);
    EXPECT_EQ(I32At(table, 4), cells);
    EXPECT_EQ(I32At(table, 8), 0);
    for (int32_t k = 0; k < cells; ++k)
    {
        const size_t at = 12 + 52 * size_t(k);
        // The table follows cell order, which is the reverse of the point order: with five points,
        // row 0 holds points[4].
        const ORVA::latlonalt &point = sim->points[sim->points.size() - 1 - size_t(k)];
        EXPECT_EQ(F64At(table, at), SkRiver_GetOgs(sim->engineRiver)[k]);
        EXPECT_EQ(F64At(table, at + 8), point.latitude);
        EXPECT_EQ(F64At(table, at + 16), point.longitude);
        EXPECT_EQ(F64At(table, at + 24), point.altitude);
        EXPECT_EQ(I32At(table, at + 32), 2);
        EXPECT_EQ(F64At(table, at + 36), 1.5);
        // A circle uses only the first of the two dimension fields; the ditch's width and height
        // do not appear.
        EXPECT_EQ(F64At(table, at + 44), 0.0);
    }
    EXPECT_EQ(sections[1].type, 9);
    EXPECT_EQ(I32At(sections[1].body, 0), 9);
    QrvsRecordHeader header;
    sim->CountLogItems(header);
    EXPECT_EQ(header.riverBlocks, 1u);
    EXPECT_EQ(header.planeRiverUnits, uint32_t(SkPRConn_GetUnitNum(sim->planeConnector)));
}

// --- Paddy fields ------------------------------------------------------------------------------------------

// Dams over columns 0..29 and rows 0..19 of the 50 m plane (x 0..1500, y 0..1000); canal A along
// y = 275 and canal B along y = 375, both from x = 200 to 600.
class PaddyFields : public Ditches
{
protected:
    // The canals lie on the centre lines of rows 5 and 7, so cells alongside them have distances
    // in whole steps of 50.
    void SetUp() override
    {
        Ditches::SetUp();
        dam.m_id.value = 31;
        dam.m_initialWaterDepth.value = 0.1f;
        dam.m_maxWaterDepth.value = 0.3f;
        other.m_id.value = 32;
        a.m_id.value = 41;
        b.m_id.value = 42;
        a.m_pts.points = {At(200, 275), At(600, 275)};
        b.m_pts.points = {At(200, 375), At(600, 375)};
    }

    void AddDams()
    {
        CPvxPaddyRegistry &paddy = context->paddy;
        // The ratio differs along both axes, so a shifted block shows up in the callback test;
        // cell (9, 4) has 0.13. The second dam covers the same cells with a constant 1.
        paddy.dams.push_back({&dam,
                              MakeGrid(0, 0, 30, 20, [](int32_t i, int32_t j) { return (i + j) / 100.0; }),
                              SkPlane_AddPaddyDam(context->plane)});
        paddy.dams.push_back({&other, MakeGrid(0, 0, 30, 20, [](int32_t, int32_t) { return 1.0; }),
                              SkPlane_AddPaddyDam(context->plane)});
        for (const CPvxPaddyDamEntry &entry : paddy.dams)
            entry.Configure();
    }
    void AddCanals()
    {
        // The index is the list's size before the entry is appended, so A gets 0 and B gets 1.
        // CanalAt and the canal arrays report these numbers.
        for (CPvxPaddyFieldDrainageCanal *canal : {&a, &b})
            context->paddy.drainages.push_back({canal, SkPlane_AddPaddyDamDrainage(context->plane),
                                                int32_t(context->paddy.drainages.size())});
    }

    // The canal index of the cell whose centre is (x, y); -1 for none.
    int32_t CanalAt(double x, double y) const
    {
        // The division is floored, not truncated: y = -25 must give row -1, whereas a cast alone
        // would give row 0, which lies inside the dams.
        const CPvxCanalCell cell =
            context->paddy.CanalOf(int32_t(std::floor(x / 50)), int32_t(std::floor(y / 50)));
        return cell.entry != nullptr ? cell.entry->index : -1;
    }

    // The registry entries store the addresses of these members, so they must stay in place for
    // the whole test.
    CPvxPaddyFieldDam dam{&project};
    CPvxPaddyFieldDam other{&project};
    CPvxPaddyFieldDrainageCanal a{&project};
    CPvxPaddyFieldDrainageCanal b{&project};
};

TEST_F(PaddyFields, EachCellWithinReachDrainsToTheNearestCanal)
{
    AddDams();
    AddCanals();
    // A third canal on A's line is as near as A everywhere: A, met first, keeps the cells.
    CPvxPaddyFieldDrainageCanal twin{&project};
    twin.m_pts.points = a.m_pts.points;
    context->paddy.drainages.push_back({&twin, SkPlane_AddPaddyDamDrainage(context->plane), 2});
    // Runs after the dams and the canals are in the registry, because the assignment covers the
    // dams' cells and chooses among the canals present.
    context->paddy.AssignCanals();
    // The reach is 500 with the limit itself left out. All points but the last lie inside the
    // dams, so for the other two -1 cases it is the distance that decides.
    const struct
    {
        double x, y;
        int32_t canal;
    } cases[] = {
        {425, 275, 0},   // on A
        {425, 375, 1},   // on B
        {425, 225, 0},   // 50 from A, 150 from B
        {425, 725, 1},   // 350 from B, 450 from A
        {425, 825, 1},   // 450 from B
        {425, 875, -1},  // 500 from B: on the band's far edge, which is outside
        {825, 275, 0},   // past the segments' ends, in A's disc
        {1075, 275, 0},  // 475 from A's end
        {1125, 275, -1}, // 525 from the end: beyond the disc though on A's line
        {425, -25, -1},  // near A, but in no dam
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanalAt(c.x, c.y), c.canal) << c.x << ", " << c.y;
    // Cell (8, 4) has its centre at (425, 225), 50 from canal A at y = 275.
    EXPECT_NEAR(context->paddy.CanalOf(8, 4).distance, 50, 1e-6);
}

TEST_F(PaddyFields, CallbacksFlagTheDamsOfABlockAndFillItsArrays)
{
    AddDams();
    AddCanals();
    context->paddy.AssignCanals();
    // Block origins from x0 / 50 and y0 / 50 rounded half to even.
    const struct
    {
        double column, row;
        uint8_t flag;
    } cases[] = {{-32, 0, 0}, {-31, 0, 1}, {29, 0, 1}, {30, 0, 0}, {29.5, 0, 0}, {28.5, 0, 1},
                 {0, -32, 0}, {0, -31, 1}, {0, 19, 1}, {0, 20, 0}, {0, 19.5, 0}, {0, 18.5, 1}};
    for (const auto &c : cases)
    {
        uint8_t flags[8];
        // The filler 9 shows that the callback writes all eight slots, including the six that have
        // no dam.
        std::fill(flags, flags + 8, uint8_t(9));
        ASSERT_TRUE(PvxPaddyDamExists(context.get(), c.column * 50, c.row * 50, flags));
        EXPECT_EQ(std::vector<uint8_t>(flags, flags + 8),
                  (std::vector<uint8_t>{c.flag, c.flag, 0, 0, 0, 0, 0, 0}))
            << c.column << ", " << c.row;
    }

    std::array<std::array<float, 1024>, 8> ratios{};
    std::array<float *, 8> pointers{};
    // Only the first dam gets an array. The second dam covers the block too, but its pointer stays
    // null and the call must still succeed.
    pointers[0] = ratios[0].data();
    std::array<int32_t, 1024> canals{};
    SkPlanePaddyDamDataTable table{pointers.data(), canals.data()};
    ASSERT_TRUE(PvxPaddyDamData(context.get(), -16 * 50, -16 * 50, &table));
    for (const auto &[row, column] :
         std::vector<std::pair<int, int>>{{0, 0}, {15, 31}, {16, 16}, {20, 25}, {31, 31}})
    {
        // The block starts at cell (-16, -16) and its arrays are stored row by row, so row 20,
        // column 25 is cell (9, 4). Row 15 is still one row below the dams and must read 0.
        const int32_t i = column - 16, j = row - 16;
        EXPECT_FLOAT_EQ(ratios[0][size_t(row * 32 + column)], i >= 0 && j >= 0 ? (i + j) / 100.0f : 0.0f)
            << row << " " << column;
        EXPECT_EQ(canals[size_t(row * 32 + column)], CanalAt((i + 0.5) * 50, (j + 0.5) * 50))
            << row << " " << column;
    }
    // Row 16 + 5 (y = 275) holds A's cells, row 16 + 7 B's; no map block at all far away.
    EXPECT_EQ(canals[size_t((16 + 5) * 32 + 16 + 8)], 0);
    EXPECT_EQ(canals[size_t((16 + 7) * 32 + 16 + 8)], 1);
    // The filler 7 shows that the callback really writes -1 into each cell, even where it has no
    // canals to report.
    std::fill(canals.begin(), canals.end(), 7);
    ASSERT_TRUE(PvxPaddyDamData(context.get(), 5000, 5000, &table));
    std::array<int32_t, 1024> none;
    none.fill(-1);
    EXPECT_EQ(canals, none);
}

TEST_F(PaddyFields, DrainagesJoinTheirDiffusionalRiverAndWriteTheirSections)
{
    auto river = std::make_unique<CPvxDiffusionalRiver>(&project);
    CPvxDiffusionalRiver &r = *river;
    r.m_riverId.value = 7;
    r.m_maxTransverseInterval.value = 0;
    for (double d : {0.0, 500.0, 1000.0})
        r.m_transverseLines.value.push_back(MakeSection(d, RectangularProfile(0), 2000));
    r.m_leftLine.points = {At(-10, 1980), At(1010, 1980)};
    r.m_rightLine.points = {At(-10, 2020), At(1010, 2020)};
    r.UpdateRange();
    project.Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children().push_back(std::move(river));
    ASSERT_TRUE(r.Register(*context));
    // River 8 registers successfully and yet ends up among the rivers not found below, whereas
    // river 7, a CPvxDiffusionalRiver, is joined.
    ASSERT_NE(Register(AddFlatRiver(8, {0, 500, 1000}, 3000)), nullptr);

    a.m_riverId.value = 7;
    a.m_distance.value = 400;
    b.m_riverId.value = 8;
    CPvxPaddyFieldDrainageCanal c{&project};
    c.m_id.value = 43;
    c.m_riverId.value = 9;
    AddDams();
    AddCanals();
    context->paddy.drainages.push_back({&c, SkPlane_AddPaddyDamDrainage(context->plane), 2});
    ClearEngineCalls();
    ASSERT_TRUE(context->Assemble());
    // Canal A's distance of 400 is the station -400 on river 7, the first river registered; the
    // engine turns it into a cell index.
    const double cell = SkRiver_SToI(context->rivers[0]->engineRiver, -400);
    EXPECT_EQ(RecordedEngineCalls("SkPlaneTwoPaddyDamDrainage_SetRiver"),
              (std::vector<EngineCall>{{"SkPlaneTwoPaddyDamDrainage_SetRiver", {7, cell}}}));
    EXPECT_EQ(CountEngineCalls("SkPdRConn_Create"), 1u);
    std::vector<std::string> warnings;
    for (const std::string &line : Lines())
        if (line.rfind("Warning: ", 0) == 0)
            warnings.push_back(line);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: " + message(pvxsolve_msg::riverNotFound, L"8"),
                                                  "Warning: " + message(pvxsolve_msg::riverNotFound, L"9")}));
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    std::vector<int32_t> ids;
    // Each canal writes a section with its id, including the two whose river was not found.
    for (const Section &section : ReadSections(log.base))
        if (section.type == 17)
        {
            EXPECT_EQ(section.body.size(), 4u);
            ids.push_back(I32At(section.body, 0));
        }
    EXPECT_EQ(ids, (std::vector<int32_t>{41, 42, 43}));
}

TEST_F(PaddyFields, RunWithoutDrainagesMakesNoConnector)
{
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkPdRConn_Create"), 0u);
}

// One plane unit over the dams: each frame has the drainages' volumes, then per dam its id, the
// unit count and the unit's depths.
TEST_F(PaddyFields, FramesCarryTheDrainedVolumesAndTheDepthsOfEachDam)
{
    // Paddy storage comes with the plane's rain, which a project with paddy fields has.
    SkPlane_EnablePrecip(context->plane, true);
    AddDams();
    AddCanals();
    ASSERT_TRUE(context->Assemble());
    // Activating cell (3, 3) makes the one plane unit that the frame is expected to carry; it must
    // happen before the results are written.
    SkPlane_ActivateCell(context->plane, 3, 3, true);
    ASSERT_TRUE(context->WriteResults(0, 0));
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kDataFile).Flush());
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    EXPECT_EQ(I32At(header, 80), 2);
    EXPECT_EQ(I32At(header, 84), 2);
    // Skips the blocks that precede the paddy data, whose count stands in the header, so that the
    // next read starts at the drained volumes.
    std::string body(size_t(I32At(header, 20)) * 15316, '\0');
    ASSERT_TRUE(body.empty() || reader.ReadData(body.data(), body.size()));
    // One 4-byte float for each of the two canals.
    uint8_t volumes[8];
    ASSERT_TRUE(reader.ReadData(volumes, sizeof volumes));
    EXPECT_EQ(pvx_bytes::GetF32(volumes), 0.0f);
    // The dams follow in registration order, and each block must be read in full for the next id
    // to line up.
    for (const int32_t id : {31, 32})
    {
        uint8_t head[8];
        ASSERT_TRUE(reader.ReadData(head, sizeof head));
        EXPECT_EQ(pvx_bytes::GetI32(head), id);
        ASSERT_EQ(pvx_bytes::GetI32(head + 4), 1);
        // Two 32-bit integers and 900 floats make 3608 bytes, so index 899 below is the last
        // depth.
        std::string unit(3608, '\0');
        ASSERT_TRUE(reader.ReadData(unit.data(), unit.size()));
        // The unit of cell (3, 3) starts at the plane's origin.
        EXPECT_EQ(I32At(unit, 0), 0);
        EXPECT_EQ(I32At(unit, 4), 0);
        for (const size_t k : {size_t(0), size_t(31), size_t(899)})
        {
            const float depth = F32At(unit, 8 + 4 * k);
            EXPECT_GE(depth, 0.0f);
            EXPECT_LE(depth, 0.3f);
        }
    }
}
} // namespace
