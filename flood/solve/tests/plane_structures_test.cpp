// The plane structures, pumps and the sewerage on a real engine plane: the faces an embankment
// closes and the water it holds back, breaches and swamps by their tables and windows, columns,
// fills as ground or walls, the engine calls of tunnels, culverts, pumps and the sewerage, and the
// sinks the sewerage leaves to the rest of the plane.
#include "plane_conditions_test_util.h"
#include "project_test_util.h"

#include <pvx/plane_structures.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pvx_test;

namespace
{
// A valid embankment with one valid breach between the positions on the breach's side.
struct EmbankWithBreach
{
    // The breach comes from the embankment's own CreateChild but is not handed back to it:
    // ownership goes to owned, while breach keeps a typed pointer to the same object. A test must
    // therefore register the embankment and the breach separately.
    EmbankWithBreach(CPvxProject *project, const ORVA::latlon_line_t &line, ORVA::latlon_position pos0,
                     ORVA::latlon_position pos1, bool left = true)
        : embank(project)
    {
        embank.m_pts.points = line;
        auto child = embank.CreateChild();
        // The cast is unchecked and relies on an embankment's CreateChild returning a
        // CPvxEmbankBreak.
        breach = static_cast<CPvxEmbankBreak *>(child.get());
        breach->m_pos0.value = pos0;
        breach->m_pos1.value = pos1;
        breach->m_isLeft.value = left;
        owned = std::move(child);
    }

    CPvxEmbank embank;
    // Points into owned and stays valid after the std::move, because moving a unique_ptr does not
    // move the object it owns.
    CPvxEmbankBreak *breach = nullptr;
    // Declared after embank and so destroyed before it: the breach is gone before the embankment
    // that created it.
    std::unique_ptr<CPvxCondition> owned;
};

// Counts the faces whose flag reads 0 over the half-open ranges i0..i1-1 and j0..j1-1. The getter
// picks the direction, SkPlane_GetValidU for x-faces and SkPlane_GetValidV for y-faces.
size_t CountClosed(PlaneBox &box, const uint8_t *(*getter)(SkPlaneHandle), int32_t i0, int32_t j0, int32_t i1,
                   int32_t j1)
{
    size_t closed = 0;
    for (int32_t j = j0; j < j1; ++j)
        for (int32_t i = i0; i < i1; ++i)
            closed += box.At(getter, i, j, uint8_t(1)) == 0 ? 1 : 0;
    return closed;
}
} // namespace

// The expected faces come from LineToSegmentFaces, called with the box's projection and cell size.
// The test thus shows that the engine flags and the drawn lines agree with that list; it does not
// check the list itself against hand-made numbers.
TEST(PlaneStructures, EmbankmentClosesTheSegmentFacesAndDrawsEach)
{
    PlaneBox box(kBoxCellSize, 0, 0, 12, 12);
    CPvxEmbank embank(&box.project);
    // An L: up along x = 35, then right along y = 85.
    embank.m_pts.points = line_of({{35, 15}, {35, 85}, {95, 85}});
    ASSERT_TRUE(embank.Register(*box.context));

    std::vector<CPvxSegmentFaces> expected;
    LineToSegmentFaces(*box.context->projection, kBoxCellSize, kBoxCellSize, embank.m_pts.points, expected);
    // Three points make two segments. The faces stay grouped by segment because the drawing order
    // below depends on it.
    ASSERT_EQ(expected.size(), 2u);
    size_t faces = 0;
    for (const CPvxSegmentFaces &segment : expected)
    {
        for (const CPvxNode &face : segment.xFaces)
            EXPECT_EQ(box.At(SkPlane_GetValidU, face.n, face.m, uint8_t(1)), 0) << face.n << "," << face.m;
        for (const CPvxNode &face : segment.yFaces)
            EXPECT_EQ(box.At(SkPlane_GetValidV, face.n, face.m, uint8_t(1)), 0) << face.n << "," << face.m;
        faces += segment.xFaces.size() + segment.yFaces.size();
    }
    // Keeps the comparison of totals below from passing on an empty or nearly empty list. The
    // count starts at i = 1 for x-faces and at j = 1 for y-faces, which leaves out the west and
    // south edges of the box.
    ASSERT_GT(faces, 10u);
    // No other face inside the box is closed.
    EXPECT_EQ(CountClosed(box, SkPlane_GetValidU, 1, 0, 12, 12) + CountClosed(box, SkPlane_GetValidV, 0, 1, 12, 12),
              faces);

    // One line per face in the closed-face colour: the x-face on the west edge of its cell, the
    // y-face on the south edge, in segment order, x-faces first.
    const CPvxDrawSet &drawn = box.Drawn();
    // An assertion rather than an expectation, because k indexes drawn.lines once per expected
    // face and would run past the end of a shorter list.
    ASSERT_EQ(drawn.lines.size(), faces);
    // Runs on across both segments without a reset, so a line drawn out of order fails even when
    // the set of lines is right.
    size_t k = 0;
    for (const CPvxSegmentFaces &segment : expected)
    {
        for (const CPvxNode &face : segment.xFaces)
        {
            const CPvxDrawLine &line = drawn.lines[k++];
            EXPECT_EQ(line.colour, int32_t(0x80008000u));
            // n counts columns and m rows, while latlon takes the latitude (y) first. With cells
            // of 10 m, the x-face n = 3, m = 2 runs from (x 30, y 20) to (x 30, y 30).
            EXPECT_EQ(line.first, ORVA::latlon(face.m * kBoxCellSize, face.n * kBoxCellSize));
            EXPECT_EQ(line.second, ORVA::latlon((face.m + 1) * kBoxCellSize, face.n * kBoxCellSize));
        }
        for (const CPvxNode &face : segment.yFaces)
        {
            const CPvxDrawLine &line = drawn.lines[k++];
            // The y-face with the same n = 3, m = 2 starts at the same corner but runs east, from
            // (x 30, y 20) to (x 40, y 20).
            EXPECT_EQ(line.first, ORVA::latlon(face.m * kBoxCellSize, face.n * kBoxCellSize));
            EXPECT_EQ(line.second, ORVA::latlon(face.m * kBoxCellSize, (face.n + 1) * kBoxCellSize));
        }
    }
}

// The wall stands at x = 50, on the faces between columns 4 and 5, and reaches from y = -5 to 45,
// beyond both ends of the 40 m high box, so water cannot get round it.
TEST(PlaneStructures, StraightEmbankmentKeepsTheOtherSideDry)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 4);
    CPvxEmbank embank(&box.project);
    embank.m_pts.points = line_of({{50, -5}, {50, 45}});
    ASSERT_TRUE(embank.Register(*box.context));
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 5; ++i)
            SkPlane_SetDepth(box.context->plane, i, j, 1.0f);
    const double before = box.Volume();
    // No condition is passed to the run: once Register has closed the faces, they hold the water
    // back without any work in the steps.
    box.Run({}, 0, 120);
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 5; i < 10; ++i)
            EXPECT_EQ(box.Depth(i, j), 0.0f) << i << "," << j;
    // Twenty cells of 100 m2 at 1 m hold 2000 m3, so the tolerance is 0.02 m3. This check catches
    // water lost at the wall, which the dry cells alone would not show.
    EXPECT_NEAR(box.Volume(), before, before * 1e-5);
}

TEST(PlaneStructures, BreachOrdersItsPositions)
{
    PlaneBox box(kBoxCellSize, 0, 0, 12, 12);
    const auto line = line_of({{5, 55}, {115, 55}});
    EmbankWithBreach forward(&box.project, line, {0, 0.2}, {0, 0.7});
    EmbankWithBreach backward(&box.project, line, {0, 0.7}, {0, 0.2});
    ASSERT_TRUE(forward.embank.Register(*box.context));
    ASSERT_TRUE(backward.embank.Register(*box.context));
    // Breaches register through their embankment only when it holds them; here by hand.
    ASSERT_TRUE(forward.breach->Register(*box.context));
    ASSERT_TRUE(backward.breach->Register(*box.context));
    // Without this, two breaches that found no cells would compare equal. The comparison after it
    // covers the order of the cells as well as their set.
    EXPECT_FALSE(forward.breach->Cells().empty());
    EXPECT_EQ(forward.breach->Cells(), backward.breach->Cells());
}

// Loads an embankment with one breach from its element, so that the breach is its child.
std::unique_ptr<CPvxEmbankMgr> LoadEmbanks(CPvxProject &project, const std::string &xml)
{
    // The manager gets a pointer to the project, so the callers declare the box that owns the
    // project first and it outlives the manager.
    auto manager = std::make_unique<CPvxEmbankMgr>(&project);
    const auto document = parse(xml);
    manager->Load(CPvxXmlIo(document, document->documentElement(), false));
    return manager;
}

// The flowRate attribute starts with its row count, followed by pairs of seconds and m3/s: "5 20 3
// 40 3 ..." is five rows, the first two being 3 m3/s at 20 s and at 40 s. The window times are in
// milliseconds.
TEST(PlaneStructures, BreachPoursItsTableWithinItsWindowOnly)
{
    PlaneBox box(kBoxCellSize, 0, 0, 12, 12);
    // Nothing before 20 s; 3 m3/s to 40 s; a negative stretch pours nothing; then 1 m3/s, the last
    // row's value, until the breach closes at 100 s.
    const auto manager = LoadEmbanks(box.project, R"(<embanks><embank name="e" valid="True">
        <pts><coord>55 5</coord><coord>55 115</coord></pts>
        <embankBreak name="b" appearTime="0" disappearTime="100000" flowRate="5 20 3 40 3 41 -2 60 -2 61 1"
            valid="True" isLeft="True" pos0="0 0.2" pos1="0 0.6"/></embank></embanks>)");
    ASSERT_TRUE(manager->Register(*box.context));
    CPvxConditionList conditions;
    manager->CollectValid(conditions);
    // CollectValid lists the embankment first and its breach after it. The pointers belong to the
    // manager, and the size is asserted before the unchecked cast of the second entry.
    ASSERT_EQ(conditions.size(), 2u);
    const auto *breach = static_cast<CPvxEmbankBreak *>(conditions[1]);
    ASSERT_FALSE(breach->Cells().empty());

    box.Run(conditions, 0, 20);
    EXPECT_EQ(box.Volume(), 0.0);
    // Each run goes on from the water the last one left. Steps of 1 s start at 20 to 40 s, which
    // makes 21 steps of 3 m3 and 63 m3 in all; the step starting at 41 s already reads -2.
    box.Run(conditions, 20, 41);
    EXPECT_NEAR(box.Volume(), 63, 1e-3);
    box.Run(conditions, 41, 61);
    EXPECT_NEAR(box.Volume(), 63, 1e-3);
    // The steps starting at 61 to 99 s add 39 times 1 m3, which brings 63 to 102 m3. The step at
    // 100 s falls outside the window, although the table would still give 1 m3/s.
    box.Run(conditions, 61, 100);
    EXPECT_NEAR(box.Volume(), 102, 1e-3);
    box.Run(conditions, 100, 160);
    EXPECT_NEAR(box.Volume(), 102, 1e-3);
}

TEST(PlaneStructures, BreachVolumeIsTheIntegralOfItsPositiveDischarge)
{
    PlaneBox box(kBoxCellSize, 0, 0, 12, 12);
    // Up from 0 to 4 m3/s over 100 s, then down to -4 at 200 s: the positive part is 200 + 100 m3.
    const auto manager = LoadEmbanks(box.project, R"(<embanks><embank name="e" valid="True">
        <pts><coord>55 5</coord><coord>55 115</coord></pts>
        <embankBreak name="b" appearTime="0" disappearTime="200000" flowRate="3 0 0 100 4 200 -4"
            valid="True" isLeft="False" pos0="0 0.1" pos1="0 0.9"/></embank></embanks>)");
    ASSERT_TRUE(manager->Register(*box.context));
    CPvxConditionList conditions;
    manager->CollectValid(conditions);
    // In steps of 1 s the rising ramp gives 0.04 * (0 + ... + 99) = 198 m3. The falling one
    // crosses zero at 150 s and gives 50 * 4 - 0.08 * (0 + ... + 49) = 102 m3. The run goes on
    // past the end of the window at 200 s, where nothing more may be added.
    box.Run(conditions, 0, 260);
    // The steps take the value at their start: the rising and the falling ramp err by the same
    // amount in opposite directions.
    EXPECT_NEAR(box.Volume(), 300, 0.05);
}

TEST(PlaneStructures, BreachOfAnInvalidEmbankmentRunsButPoursNothing)
{
    PlaneBox box(kBoxCellSize, 0, 0, 12, 12);
    const auto manager = LoadEmbanks(box.project, R"(<embanks><embank name="e" valid="False">
        <pts><coord>55 5</coord><coord>55 115</coord></pts>
        <embankBreak name="b" flowRate="1 0 5" valid="True" pos0="0 0.1" pos1="0 0.9"/></embank></embanks>)");
    ASSERT_TRUE(manager->Register(*box.context));
    CPvxConditionList conditions;
    manager->CollectValid(conditions);
    // The invalid embankment is left out of the list but its valid breach is not, so the breach is
    // now the first entry. The cast is a checked one here to prove which of the two it is.
    ASSERT_EQ(conditions.size(), 1u);
    const auto *breach = dynamic_cast<CPvxEmbankBreak *>(conditions[0]);
    ASSERT_NE(breach, nullptr);
    box.Run(conditions, 0, 30);
    EXPECT_TRUE(breach->IsActive());
    // The empty cell list is what stops the water: the breach is active and its table gives 5 m3/s
    // from 0 s, which over 30 s would otherwise pour 150 m3.
    EXPECT_TRUE(breach->Cells().empty());
    EXPECT_EQ(box.Volume(), 0.0);
}

TEST(PlaneStructures, ColumnSetsItsDepthAtItsAppearTime)
{
    PlaneBox box(kBoxCellSize, 0, 0, 6, 6);
    CPvxColumn column(&box.project);
    column.m_pts.points = line_of({{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    column.m_height.value = 0.75f;
    column.m_appearTime.value = Ms(30);
    ASSERT_TRUE(column.Register(*box.context));
    CPvxCellList cells;
    PolygonToCells(column.m_pts.points, *box.context->projection, kBoxCellSize, kBoxCellSize, cells);
    // The square covers the whole 6 by 6 box. With every cell at the same depth nothing flows
    // between them, so the depth set by the column can still be read unchanged after the step.
    ASSERT_EQ(cells.size(), 36u);

    box.Run({&column}, 0, 30);
    EXPECT_EQ(box.Volume(), 0.0);
    // A single step, the one starting at 30 s; the run before it ended with the step starting at
    // 29 s and had to leave the plane dry.
    box.Run({&column}, 30, 31);
    for (const CPvxCell &cell : cells)
        EXPECT_NEAR(box.Depth(cell.i, cell.j), 0.75f, 1e-6) << cell.i << "," << cell.j;
}

TEST(PlaneStructures, SwampDrawsWaterByItsTableUntilItCloses)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    box.Fill(1.0f);
    const double full = box.Volume();
    CPvxSwamp swamp(&box.project);
    swamp.m_pts.points = line_of({{5, 45}, {95, 45}});
    swamp.m_flowRate.value = Table({{0, -0.5f}, {100, -0.5f}});
    swamp.m_disappearTime.value = Ms(40);
    ASSERT_TRUE(swamp.Register(*box.context));

    // Exactly one step, so that the log holds one SkPlane_AddQaVar call per cell.
    box.Run({&swamp}, 0, 1);
    const size_t n = swamp.Cells().size();
    // The line runs through row 4 from x = 5 to x = 95 and so meets ten cells. The table's -0.5
    // m3/s is the total for the swamp, which leaves -0.05 m3/s for each cell.
    ASSERT_EQ(n, 10u);
    const auto calls = RecordedEngineCalls("SkPlane_AddQaVar");
    ASSERT_EQ(calls.size(), n);
    for (const EngineCall &call : calls)
        EXPECT_FLOAT_EQ(float(call.args[2]), -0.5f / float(n));

    box.Run({&swamp}, 1, 40);
    // 0.5 m3/s over the 40 s since the start, including the first step above, takes 20 m3 of the
    // 10000 m3 in the box. The next run must take nothing more.
    EXPECT_NEAR(box.Volume(), full - 0.5 * 40, 0.05);
    box.Run({&swamp}, 40, 80);
    EXPECT_NEAR(box.Volume(), full - 0.5 * 40, 0.05);
}

TEST(PlaneStructures, FillRaisesTheGroundOrStandsAsAWall)
{
    // The fill runs along y = 45 from x = 5 to x = 95 at level 2.5. Only its lower width differs
    // between the cases, and that width decides what Register makes of it.
    const auto fillOf = [](CPvxProject *project, double lowerWidth) {
        auto fill = std::make_unique<CPvxFill>(project);
        fill->m_line.points = {{45, 5, 2.5, 0}, {45, 95, 2.5, 0}};
        fill->m_lowerWidth.value = lowerWidth;
        return fill;
    };
    {
        SCOPED_TRACE("ground");
        PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
        // Exactly 1.5 cells, the smallest width that still raises the ground. The wall case takes
        // the next smaller double, so the two together pin the bound to the last bit.
        const auto fill = fillOf(&box.project, 1.5 * kBoxCellSize);
        ASSERT_TRUE(fill->Register(*box.context));
        std::vector<CPvxFillEntry> cells;
        ORVA::latlonalt_line_t points;
        points.push_back(ORVA::latlonalt(45, 5, 2.5));
        points.push_back(ORVA::latlonalt(45, 95, 2.5));
        FillToCells(*box.context->projection, kBoxCellSize, kBoxCellSize, points, 1.5 * kBoxCellSize, cells);
        ASSERT_FALSE(cells.empty());
        for (const CPvxFillEntry &entry : cells)
            EXPECT_FLOAT_EQ(box.Glev(entry.cell.i, entry.cell.j), float(entry.level));
        EXPECT_EQ(CountEngineCalls("SkPlane_AddBCondWall"), 0u);
        ASSERT_FALSE(box.Drawn().lines.empty());
    }
    {
        SCOPED_TRACE("wall");
        PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
        const auto fill = fillOf(&box.project, std::nextafter(1.5 * kBoxCellSize, 0.0));
        ASSERT_TRUE(fill->Register(*box.context));
        // The arguments are the number of points, then x, y and level for each; the position's
        // latitude 45 therefore comes second.
        EXPECT_EQ(RecordedEngineCalls("SkPlane_AddBCondWall"),
                  (std::vector<EngineCall>{{"SkPlane_AddBCondWall", {2, 5, 45, 2.5, 95, 45, 2.5}}}));
        EXPECT_EQ(CountEngineCalls("SkPlane_SetGroundLevel"), 0u);
        // Column 4 crosses the fill's line in row 4, so a raised ground would show in this column.
        for (int32_t j = 0; j < 10; ++j)
            EXPECT_EQ(box.Glev(4, j), 0.0f);
    }
    {
        // Wider than the bound: refused before a cell is made (its corner triangles alone would
        // take all the memory there is).
        SCOPED_TRACE("too wide");
        PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
        auto fill = fillOf(&box.project, 1e6 * kBoxCellSize);
        // A third point gives the line a bend, which a fill along two points does not have.
        fill->m_line.points.push_back({95, 95, 2.5, 0});
        EXPECT_FALSE(fill->Register(*box.context));
        EXPECT_EQ(CountEngineCalls("SkPlane_SetGroundLevel"), 0u);
        EXPECT_EQ(CountEngineCalls("SkPlane_AddBCondWall"), 0u);
    }
}

// Each case registers one structure in a fresh box and compares the recorded engine calls with the
// row of the table. Register returns true even for the tunnel that is too wide; it is just not
// handed to the engine.
TEST(PlaneStructures, TunnelsAndCulvertsChooseTheirEquationModes)
{
    struct Case
    {
        const char *what;
        bool culvert;
        // The culvert's own mode, where 1 is the rectangular and 2 the circular siphon and another
        // value, such as 7 here, gives a plain culvert. It is not used for a tunnel.
        int mode;
        float width, height, diameter;
        // The opening handed to the engine and the mode; no tunnel when mode is 0.
        float engineWidth, engineHeight;
        // The mode expected in the engine: 1 for a tunnel, 2 for a plain culvert, 5 for a
        // rectangular siphon and 4 for a circular one.
        int equationMode;
        // The siphon's circular flag and diameter; no siphon call when circular is -1.
        int circular;
        float siphonDiameter;
    };
    // The side of the square with the area of a circle of diameter 2, about 1.772. The recorded
    // arguments are compared exactly, so the rounding to float has to happen here too.
    const float rootPi = float(std::sqrt(double(4.0f) * 0.7853981633974483));
    const Case cases[] = {
        {"tunnel", false, 0, 3, 2, 0, 3, 2, 1, -1, 0},
        {"tunnel wider than a cell", false, 0, 11, 2, 0, 0, 0, 0, -1, 0},
        {"plain culvert of an unknown mode", true, 7, 3, 2, 0, 3, 2, 2, -1, 0},
        {"rectangular siphon", true, 1, 3, 2, 0, 3, 2, 5, 0, 0},
        {"circular siphon", true, 2, 0, 0, 2, rootPi, rootPi, 4, 1, 2},
        {"circular siphon wider than a cell", true, 2, 0, 0, 20, 10, float(double(400.0f) * 0.7853981633974483 / 10),
         4, 1, 20},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
        std::unique_ptr<CPvxTunnelBase> structure;
        if (c.culvert)
        {
            // The fields that only a culvert has must be set before the move into the base
            // pointer; width and height, common to both kinds, follow after it.
            auto culvert = std::make_unique<CPvxCulvert>(&box.project);
            culvert->m_mode.value = c.mode;
            culvert->m_diameter.value = c.diameter;
            culvert->m_length.value = 40;
            culvert->m_roughness.value = 0.02f;
            culvert->m_lossCoef.value = 0.5f;
            structure = std::move(culvert);
        }
        else
            structure = std::make_unique<CPvxTunnel>(&box.project);
        structure->m_width.value = c.width;
        structure->m_height.value = c.height;
        // The middle point does not reach the engine: the expected call holds just the two ends,
        // (15, 15) and (85, 85).
        structure->m_pts.points = line_of({{15, 15}, {50, 50}, {85, 85}});
        ASSERT_TRUE(structure->Register(*box.context));

        const auto tunnels = RecordedEngineCalls("SkPlane_AddBCondTunnel");
        if (c.equationMode == 0)
        {
            // Looks at the whole log, not only at the tunnel calls, so a stray mode or siphon call
            // fails too.
            EXPECT_TRUE(RecordedEngineCalls().empty());
            continue;
        }
        ASSERT_EQ(tunnels.size(), 1u);
        EXPECT_EQ(tunnels[0].args, (std::vector<double>{15, 15, 85, 85, c.engineWidth, c.engineHeight}));
        const auto modes = RecordedEngineCalls("SkPlane_SetBCondTunnelEquationMode");
        // The mode is set twice, with first argument 0 and then 1, whereas the siphon parameters
        // are expected once, with 0.
        ASSERT_EQ(modes.size(), 2u);
        EXPECT_EQ(modes[0].args, (std::vector<double>{0, double(c.equationMode)}));
        EXPECT_EQ(modes[1].args, (std::vector<double>{1, double(c.equationMode)}));
        const auto siphons = RecordedEngineCalls("SkPlane_SetBCondTunnelParameterForSiphon");
        if (c.circular < 0)
            EXPECT_TRUE(siphons.empty());
        else
            EXPECT_EQ(siphons, (std::vector<EngineCall>{{"SkPlane_SetBCondTunnelParameterForSiphon",
                                                         {0, 40, double(c.circular), c.siphonDiameter, 0.02f,
                                                          0.5f}}}));
    }
}

// Diameter 2 has the area pi, and a square of side 1.772 fits into the cell. Diameter 20 has the
// area 100 pi, whose square would be 17.7 wide, so the width stops at the cell's 10 and the height
// grows to 31.4 to keep the area.
TEST(PlaneStructures, CircularOpeningKeepsTheArea)
{
    float w = 0, h = 0;
    CPvxCulvert::CircularOpening(2, kBoxCellSize, kBoxCellSize, w, h);
    EXPECT_EQ(w, float(std::sqrt(std::numbers::pi)));
    EXPECT_EQ(h, float(std::sqrt(std::numbers::pi)));
    CPvxCulvert::CircularOpening(20, kBoxCellSize, kBoxCellSize, w, h);
    EXPECT_EQ(w, 10.0f);
    EXPECT_EQ(h, float(10 * std::numbers::pi));
}

// A table with an odd number of rows gets its last row once more, one second later: three rows
// ending at 120 s become four ending at 121 s, with the same discharge. A table of two rows goes
// through as it is.
TEST(PlaneStructures, PumpHandsTheEngineAnEvenTableAndKeepsItsOwn)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    CPvxPump pump(&box.project);
    // Gates are given as latitude, longitude but handed over as x, y, so {15, 25} appears as 25,
    // 15 in the call.
    pump.m_sluiceGate.value = {15, 25};
    pump.m_overflowGate.value = {75, 85};
    pump.m_discharge.value = Table({{0, 1}, {60, 2}, {120, 0.5f}});
    ASSERT_TRUE(pump.Register(*box.context));
    EXPECT_EQ(RecordedEngineCalls("SkPlane_AddBCondPumpTs"),
              (std::vector<EngineCall>{{"SkPlane_AddBCondPumpTs", {25, 15, 85, 75, 4, 0, 1, 60, 2, 120, 0.5, 121, 0.5}}}));
    // The added row goes into the engine's copy only; if it were stored in the pump, its own table
    // would have changed by being registered.
    EXPECT_EQ(pump.m_discharge.value.size(), 3u);

    // The log keeps growing until it is cleared, and the comparisons below are against the
    // complete list of pump calls.
    ClearEngineCalls();
    pump.m_discharge.value = Table({{0, 1}, {60, 2}});
    ASSERT_TRUE(pump.Register(*box.context));
    EXPECT_EQ(RecordedEngineCalls("SkPlane_AddBCondPumpTs"),
              (std::vector<EngineCall>{{"SkPlane_AddBCondPumpTs", {25, 15, 85, 75, 2, 0, 1, 60, 2}}}));

    ClearEngineCalls();
    pump.m_discharge.value.clear();
    // A pump without a table is no error: Register succeeds and leaves the engine alone.
    ASSERT_TRUE(pump.Register(*box.context));
    EXPECT_EQ(CountEngineCalls("SkPlane_AddBCondPumpTs"), 0u);
}

TEST(PlaneStructures, PumpMovesWaterFromItsSluiceGateToItsOverflowGate)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    // The two cells do not touch, so the pump alone can carry water from one to the other.
    box.OnlyCells({{1, 1}, {6, 6}});
    SkPlane_SetDepth(box.context->plane, 1, 1, 1.0f);
    SkPlane_SetDepth(box.context->plane, 6, 6, 1.0f);
    CPvxPump pump(&box.project);
    pump.m_sluiceGate.value = {15, 15};
    pump.m_overflowGate.value = {65, 65};
    pump.m_discharge.value = Table({{0, 0.1f}, {1000, 0.1f}});
    ASSERT_TRUE(pump.Register(*box.context));
    box.Run({}, 0, 100);
    // 10 m3 over a cell of 100 m2.
    EXPECT_NEAR(box.Depth(1, 1), 0.9f, 1e-4);
    EXPECT_NEAR(box.Depth(6, 6), 1.1f, 1e-4);
}

// Drives one step by hand to see its calls in order: one sink for each cell of the line, then the
// switch that turns the sinks on. The differing altitudes of the two points have no influence on
// the sinks.
TEST(PlaneStructures, SewerageSinksEveryCellOfItsLine)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    CPvxSewerage sewer(&box.project);
    sewer.m_line.points.push_back(ORVA::latlonalt(45, 5, 12));
    sewer.m_line.points.push_back(ORVA::latlonalt(45, 55, 30));
    sewer.m_flowRate.value = Table({{0, 36}});
    ASSERT_TRUE(sewer.Register(*box.context));
    ASSERT_FALSE(box.Drawn().lines.empty());
    for (const CPvxDrawLine &line : box.Drawn().lines)
        EXPECT_EQ(line.colour, int32_t(0x80000080u));
    sewer.Activate(*box.context);
    // Drops the calls of Register and Activate, since the whole log is compared below.
    ClearEngineCalls();
    sewer.BeforeStep(*box.context);
    sewer.Update(*box.context, 0);
    std::vector<EngineCall> expected;
    for (const CPvxCell &cell : sewer.Cells())
        expected.push_back({"SkPlane_AddQmEnv", {double(cell.i), double(cell.j), -36.0f / 3600000.0f}});
    expected.push_back({"SkPlane_EnableQaEnvMinus", {1}});
    EXPECT_EQ(sewer.Cells().size(), 6u);
    EXPECT_EQ(RecordedEngineCalls(), expected);
    // Ties the unit down to a plain number: 36 mm/h is 0.036 m in 3600 s, or 1e-5 m/s.
    EXPECT_FLOAT_EQ(float(expected[0].args[2]), -1e-5f);
}

TEST(PlaneStructures, SewerageDrainsWithinItsTableAndWindowOnly)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    box.Fill(1.0f);
    const double full = box.Volume();
    CPvxSewerage sewer(&box.project);
    sewer.m_line.points.push_back(ORVA::latlonalt(45, 5, 0));
    sewer.m_line.points.push_back(ORVA::latlonalt(45, 95, 0));
    // 360 mm/h from 600 s: 1e-4 m/s, 0.01 m3/s per cell of 100 m2.
    sewer.m_flowRate.value = Table({{600, 360}, {700, 360}});
    sewer.m_disappearTime.value = Ms(1000);
    box.Run({&sewer}, 0, 600);
    EXPECT_NEAR(box.Volume(), full, 1e-3);
    // The table's last row is at 700 s, but its value holds until the window ends at 1000 s: ten
    // cells at 0.01 m3/s for 400 s take 40 m3.
    box.Run({&sewer}, 600, 1000);
    const size_t n = 10;
    EXPECT_NEAR(box.Volume(), full - 0.01 * n * 400, 0.05);
    box.Run({&sewer}, 1000, 1100);
    EXPECT_NEAR(box.Volume(), full - 0.01 * n * 400, 0.05);

    ClearEngineCalls();
    // Same line as before but no flow table, so the missing calls can only be due to the table.
    // The switch for the sinks must not be touched either.
    CPvxSewerage empty(&box.project);
    empty.m_line.points = sewer.m_line.points;
    box.Run({&empty}, 1100, 1200);
    EXPECT_EQ(CountEngineCalls("SkPlane_AddQmEnv"), 0u);
    EXPECT_EQ(CountEngineCalls("SkPlane_EnableQaEnvMinus"), 0u);
}

TEST(PlaneStructures, SewerageLeavesTheOtherSinksOfThePlaneOn)
{
    PlaneBox box(kBoxCellSize, 0, 0, 10, 10);
    // A cell beyond the terrain grid drains through its ground sink; the run switches the sinks
    // on when the ground holds one.
    box.OnlyCells({{1, 1}, {2, 2}, {3, 2}, {4, 2}});
    box.Sink({1, 1}, -1e-4f);
    SkPlane_EnableQaEnvMinus(box.context->plane, true);
    SkPlane_SetDepth(box.context->plane, 1, 1, 1.0f);
    CPvxSewerage sewer(&box.project);
    sewer.m_line.points.push_back(ORVA::latlonalt(25, 25, 0));
    sewer.m_line.points.push_back(ORVA::latlonalt(25, 45, 0));
    sewer.m_flowRate.value = Table({{200, 36}});
    sewer.m_disappearTime.value = Ms(300);
    box.Run({&sewer}, 0, 100);
    // Waiting for its first row.
    EXPECT_NEAR(box.Depth(1, 1), 1.0f - 1e-4f * 100, 1e-4);
    // Covers the rest of the wait, the window from 200 to 300 s and the 100 s after it. Had the
    // sewerage switched the sinks off when it ended, the depth would stay near 0.97 instead of
    // reaching 0.96.
    box.Run({&sewer}, 100, 400);
    // And after it ended.
    EXPECT_NEAR(box.Depth(1, 1), 1.0f - 1e-4f * 400, 1e-4);
}
