// The context's cell helpers on a real engine plane of 50 m cells, whose plane coordinates are
// the positions' own numbers (x the longitude, y the latitude): what they draw, which faces they
// close and which engine calls they make, in order.
#include "engine_call_recorder.h"
#include "simulation_test_util.h"

#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

namespace
{
using namespace pvx_test;

using Segment = std::tuple<double, double, double, double>;

// The lines of the first drawing set in the colour, as plane segments.
std::vector<Segment> LinesOf(CPvxSimulation &s, int32_t colour)
{
    // The lines come back in the order they were drawn, so tests comparing the whole vector also
    // check the drawing order.
    std::vector<Segment> out;
    for (const CPvxDrawLine &line : s.drawList->Set(CPvxDrawList::kFirstSet).lines)
        if (line.colour == colour)
            out.emplace_back(line.first.longitude, line.first.latitude, line.second.longitude, line.second.latitude);
    return out;
}

// The (i, j) of the recorded calls of the functions, each as "name i j" with the first extra
// argument kept when asked.
std::vector<std::string> CellCalls(std::initializer_list<const char *> names, bool withFaces = false)
{
    // The outer loop runs over the recorded calls, not the names, so calls of different functions
    // stay interleaved as they were made. The names must be of functions recorded with at least
    // two arguments, since args[0] and args[1] are read without a size check.
    std::vector<std::string> out;
    for (const EngineCall &call : RecordedEngineCalls())
        for (const char *name : names)
            if (call.name == name)
            {
                // The text starts after the first underscore: "SkPlane_ActivateCellU" with
                // arguments 2 and 0 becomes "ActivateCellU 2 0".
                std::string text = call.name.substr(call.name.find('_') + 1) + " " +
                                   std::to_string(int(call.args[0])) + " " + std::to_string(int(call.args[1]));
                // The recorded arguments are i, j, the level, the mask and one more number, so the
                // mask is args[3].
                if (withFaces && call.name == "SkPlane_AddBCondFixedWaterLevel")
                    text += " mask " + std::to_string(int(call.args[3]));
                out.push_back(text);
            }
    return out;
}

// Fixture for a fresh context per test. The settings are declared before the context, so they are
// destroyed after it.
class CellHelpers : public ::testing::Test
{
protected:
    // Besides the framework's call before each test, the tests that loop over cases call this
    // themselves, to get an empty draw list and boundary indexes that start at 0 again. The calls
    // are cleared last, so whatever making the context records does not count.
    void SetUp() override
    {
        context = MakeIdentityContext(settings);
        ClearEngineCalls();
    }

    CPvxSimulation &s() { return *context; }

    const CPvxCalcSettings settings;
    std::unique_ptr<CPvxSimulation> context;
};

TEST_F(CellHelpers, CellOutlineDrawsTheEdgesNoTwoCellsShare)
{
    // Cell (2, 3) spans x 100 to 150 and y 150 to 200. Its two horizontal edges come first, the
    // lower one before the upper, then its left and right edges.
    s().DrawCellOutline({{2, 3}}, 0x11223344);
    EXPECT_EQ(LinesOf(s(), 0x11223344), (std::vector<Segment>{{100, 150, 150, 150},
                                                               {100, 200, 150, 200},
                                                               {100, 150, 100, 200},
                                                               {150, 150, 150, 200}}));
    s().drawList->ClearAll();
    // The right-hand cell is listed first, yet the lines come out by position, so the order of the
    // list does not matter. The edge at x = 150 belongs to both cells and is missing from the
    // result.
    s().DrawCellOutline({{3, 3}, {2, 3}}, 7);
    EXPECT_EQ(LinesOf(s(), 7), (std::vector<Segment>{{100, 150, 150, 150},
                                                     {100, 200, 150, 200},
                                                     {150, 150, 200, 150},
                                                     {150, 200, 200, 200},
                                                     {100, 150, 100, 200},
                                                     {200, 150, 200, 200}}));
    s().drawList->ClearAll();
    // Two stacked cells have 8 edges and share the one at y = 200, which drops out of both: 8 - 2
    // = 6 lines.
    s().DrawCellOutline({{2, 3}, {2, 4}}, 7);
    EXPECT_EQ(LinesOf(s(), 7).size(), 6u);
    EXPECT_TRUE(RecordedEngineCalls().empty());
}

// The outline of any list, in the order of the edges' keys: the edges counted an odd number of
// times over the cells' four edges, horizontal ones (i, then j) before vertical ones.
TEST_F(CellHelpers, CellOutlineIsTheOddlyCountedEdgesOfAnyList)
{
    // Works out the expected outline by plain counting. An edge between two listed cells is
    // counted twice and vanishes; a cell listed twice cancels itself, and one listed three times
    // acts as if listed once.
    const auto counted = [](const CPvxCellList &cells)
    {
        std::map<std::pair<int32_t, int32_t>, int> horizontal, vertical;
        for (const CPvxCell &cell : cells)
        {
            // A horizontal key (i, j) is the edge from i to i + 1 at y = 50 j, so a cell's upper
            // edge has the key of the cell above it. A vertical key is the edge from j to j + 1 at
            // x = 50 i, so the right edge has the key of the cell to the right.
            ++horizontal[{cell.i, cell.j}];
            ++horizontal[{cell.i, cell.j + 1}];
            ++vertical[{cell.i, cell.j}];
            ++vertical[{cell.i + 1, cell.j}];
        }
        // The maps iterate by key, i before j, which gives the order the drawn lines must have.
        // Unordered maps would break the comparison.
        std::vector<Segment> out;
        for (const auto &[key, count] : horizontal)
            if (count % 2 != 0)
                out.emplace_back(key.first * 50.0, key.second * 50.0, (key.first + 1) * 50.0,
                                 key.second * 50.0);
        for (const auto &[key, count] : vertical)
            if (count % 2 != 0)
                out.emplace_back(key.first * 50.0, key.second * 50.0, key.first * 50.0,
                                 (key.second + 1) * 50.0);
        return out;
    };
    // A ring of 5 x 5 cells round a hole, listed column by column.
    CPvxCellList ring;
    // 25 cells less the one at (0, 12) leave 24. The outline has 20 outer edges and the 4 round
    // the hole, and the negative columns check that i below zero works.
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = 10; j <= 14; ++j)
            if (i != 0 || j != 12)
                ring.push_back({i, j});
    // A patch of 60 x 40 cells with holes, in a scrambled order and with some cells twice or
    // three times over.
    CPvxCellList patch;
    for (int32_t n = 0; n < 2400; ++n)
    {
        // 977 and 2400 have no common factor, so k takes each value from 0 to 2399 exactly once,
        // in a scattered order. The largest product is about 2.3 million and fits an int32_t.
        const int32_t k = (n * 977) % 2400;
        // Columns run from -30 to 29 and rows from 3 to 42; k = 151, for example, gives cell (1,
        // 5).
        const CPvxCell cell{k % 60 - 30, k / 60 + 3};
        // Leaves the holes: cell (1, 5) gives 7 + 15 = 22, a multiple of 11, and is skipped.
        if ((cell.i * 7 + cell.j * 3) % 11 == 0)
            continue;
        patch.push_back(cell);
        // A multiple of 13 is listed twice, so its cell cancels out of the outline. A multiple of
        // 17 gets two more copies, three in total, and still counts. A multiple of both, such as 0
        // or 221, is there four times and cancels again.
        if (k % 13 == 0)
            patch.push_back(cell);
        if (k % 17 == 0)
            patch.insert(patch.end(), 2, cell);
    }
    // The cell listed twice must draw nothing. Among the cells far apart, (40000, 7) appears twice
    // and cancels, which leaves its neighbour (40001, 7) with all four edges.
    const std::vector<std::pair<const char *, CPvxCellList>> cases = {
        {"one cell", {{0, 0}}},
        {"one cell twice", {{4, 4}, {4, 4}}},
        {"a ring round a hole", ring},
        {"a scrambled patch with repeats", patch},
        // Too sparse for a grid over their box.
        {"cells far apart", {{-40000, 5}, {40000, 7}, {40001, 7}, {0, -30000}, {40000, 7}, {12, 30000}}},
        {"a long diagonal", [] {
             // No two cells of this diagonal share an edge, so all 12000 edges are drawn. Their
             // box is 3000 by 5999, about 18 million cells, for 3000 listed ones.
             CPvxCellList line;
             for (int32_t n = 0; n < 3000; ++n)
                 line.push_back({n, 2 * n});
             return line;
         }()},
    };
    for (const auto &[name, cells] : cases)
    {
        // Lines pile up in the draw list from call to call, so it is emptied before each case.
        s().drawList->ClearAll();
        s().DrawCellOutline(cells, 9);
        EXPECT_EQ(LinesOf(s(), 9), counted(cells)) << name;
    }
}

TEST_F(CellHelpers, ClosedFacesAreInvalidDrawnAndCollectedBothWays)
{
    // A U face is the cell's edge at its lower x and a V face the one at its lower y. The middle
    // call passes no collector: its face must still be closed and drawn, but not collected.
    CPvxSegmentCollector collector;
    s().CloseFaceU({4, 5}, &collector);
    s().CloseFaceV({7, 5}, nullptr);
    s().CloseFaceV({4, 5}, &collector);
    UnitView view;
    ASSERT_TRUE(FindUnit(s().plane, 4, 5, view));
    EXPECT_EQ(view.validU[view.element], 0);
    EXPECT_EQ(view.validV[view.element], 0);
    // The neighbour's flags are checked too, so that closing a face of one cell cannot spill over
    // to the next.
    EXPECT_NE(view.validU[view.element + 1], 0) << "the next cell's x face stays open";
    EXPECT_NE(view.validV[view.element + 32], 0);
    ASSERT_TRUE(FindUnit(s().plane, 7, 5, view));
    EXPECT_EQ(view.validV[view.element], 0);
    // Closing the V face of (7, 5) must leave the U face of the same cell alone.
    EXPECT_NE(view.validU[view.element], 0);

    // All three faces are drawn, in call order. The second is the lower edge of (7, 5), from x =
    // 350 to 400 at y = 250.
    EXPECT_EQ(LinesOf(s(), CPvxSimulation::colourClosedFace),
              (std::vector<Segment>{{200, 250, 200, 300}, {350, 250, 400, 250}, {200, 250, 250, 250}}));
    // Each collected face is held once per direction, so two faces give four segments. They are
    // read in the collector's key order, not in call order.
    std::vector<Segment> collected;
    for (const auto &[key, segment] : collector.segments)
        collected.emplace_back(segment.start.x, segment.start.y, segment.end.x, segment.end.y);
    EXPECT_EQ(collected, (std::vector<Segment>{{200, 250, 200, 300},
                                               {200, 250, 250, 250},
                                               {200, 300, 200, 250},
                                               {250, 250, 200, 250}}));
}

TEST_F(CellHelpers, TunnelWidthUpToTheMeshSize)
{
    // The mesh size is the largest width accepted: 50 passes here, and the next float above it is
    // refused below.
    s().meshSizeX = 50;
    const ORVA::latlon_line_t line = line_of({{25, 25}, {60, 40}, {125, 25}});
    EXPECT_EQ(s().AddTunnel(line, 50.0f, 2.0f, 3), 0);
    // The engine gets only the two ends of the line; the middle point (60, 40) does not show in
    // the call. The equation mode 3 is then set for the indexes 0 and 1, and AddTunnel returns 0.
    EXPECT_EQ(RecordedEngineCalls(), (std::vector<EngineCall>{{"SkPlane_AddBCondTunnel", {25, 25, 125, 25, 50, 2}},
                                                              {"SkPlane_SetBCondTunnelEquationMode", {0, 3}},
                                                              {"SkPlane_SetBCondTunnelEquationMode", {1, 3}}}));
    ClearEngineCalls();
    // Each row breaks one condition: a width just over the mesh size, heights and widths that are
    // zero, negative or NaN, and lines of fewer than two points. NaN makes ordinary comparisons
    // false, so a test such as width <= 0 alone would let it through.
    const struct
    {
        ORVA::latlon_line_t line;
        float width, height;
    } refused[] = {
        {line, std::nextafter(50.0f, 100.0f), 2},
        {line, 10, 0},
        {line, 10, -1},
        {line, 0, 2},
        {line, NAN, 2},
        {line, 10, NAN},
        {line_of({{25, 25}}), 10, 2},
        {{}, 10, 2},
    };
    for (const auto &c : refused)
        EXPECT_EQ(s().AddTunnel(c.line, c.width, c.height, 1), -1) << c.width << " " << c.height;
    // The bad input is turned down before the engine is reached; the -1 does not come from a
    // failed engine call.
    EXPECT_TRUE(RecordedEngineCalls().empty());

    // Both ends in one cell: the engine refuses, and no mode is set.
    EXPECT_EQ(s().AddTunnel(line_of({{5, 5}, {45, 45}}), 10, 2, 1), -1);
    // Unlike the rows above, this line does reach the engine, since both ends lie in cell (0, 0)
    // and it is the engine that says no. The call is recorded although it fails.
    EXPECT_EQ(CountEngineCalls("SkPlane_AddBCondTunnel"), 1u);
    EXPECT_EQ(CountEngineCalls("SkPlane_SetBCondTunnelEquationMode"), 0u);
}

TEST_F(CellHelpers, SourcesWallsAndGroundLevels)
{
    // With no cells there is nothing to share the discharge among, and no call is made.
    s().AddCellsQa({}, 3.0f);
    EXPECT_TRUE(RecordedEngineCalls().empty());
    // The total of 2 is split by list entries, not by distinct cells: four entries get 0.5 each.
    // Cell (1, 2) is listed twice and so receives 1 in total.
    s().AddCellsQa({{1, 2}, {3, 4}, {5, 6}, {1, 2}}, 2.0f);
    EXPECT_EQ(RecordedEngineCalls(), (std::vector<EngineCall>{{"SkPlane_AddQaVar", {1, 2, 0.5}},
                                                              {"SkPlane_AddQaVar", {3, 4, 0.5}},
                                                              {"SkPlane_AddQaVar", {5, 6, 0.5}},
                                                              {"SkPlane_AddQaVar", {1, 2, 0.5}}}));
    ClearEngineCalls();
    // One point makes no wall. Two points give one call with the count, then x, y and level for
    // each point; latlon takes the latitude first, so (10, 20) arrives as 20, 10.
    s().AddWalls({{ORVA::latlon(10, 20), 1.5}});
    EXPECT_TRUE(RecordedEngineCalls().empty());
    s().AddWalls({{ORVA::latlon(10, 20), 1.5}, {ORVA::latlon(10, 220), 2.5}});
    EXPECT_EQ(RecordedEngineCalls(),
              (std::vector<EngineCall>{{"SkPlane_AddBCondWall", {2, 20, 10, 1.5, 220, 10, 2.5}}}));
    ClearEngineCalls();
    s().SetGroundLevels({{2, 3, 4.25}, {3, 3, -1.5}});
    EXPECT_EQ(RecordedEngineCalls(), (std::vector<EngineCall>{{"SkPlane_SetGroundLevel", {2, 3, 4.25}},
                                                              {"SkPlane_SetGroundLevel", {3, 3, -1.5}}}));
    // Cells (2, 3) and (3, 3) touch along one edge, so their outline has 8 - 2 = 6 lines.
    EXPECT_EQ(LinesOf(s(), CPvxSimulation::colourClosedFace).size(), 6u);
    UnitView view;
    ASSERT_TRUE(FindUnit(s().plane, 3, 3, view));
    // -1.5 has an exact float value, so the level can be compared without a tolerance.
    EXPECT_EQ(view.glev[view.element], -1.5f);
}

// --- Water-depth line ------------------------------------------------------------------------------

TEST_F(CellHelpers, FixedLevelLineTakesTheCellsOnItsLeft)
{
    // The squares cover cells 1 to 3 both ways. Counter-clockwise, the left is the inside: 9 cells
    // less the middle one give 8 boundaries, as a corner cell with two faces counts once.
    // Clockwise, the 12 cells outside have one face each. Either way 4 sides of 3 cells make 12
    // faces. Boundaries are ordered by i, then j, not along the line.
    const struct
    {
        const char *name;
        ORVA::latlon_line_t line;
        std::vector<std::string> boundaries;
        size_t faces;
    } cases[] = {
        {"counter-clockwise square",
         line_of({{50, 50}, {200, 50}, {200, 200}, {50, 200}, {50, 50}}),
         {"AddBCondFixedWaterLevel 1 1", "AddBCondFixedWaterLevel 1 2", "AddBCondFixedWaterLevel 1 3",
          "AddBCondFixedWaterLevel 2 1", "AddBCondFixedWaterLevel 2 3", "AddBCondFixedWaterLevel 3 1",
          "AddBCondFixedWaterLevel 3 2", "AddBCondFixedWaterLevel 3 3"},
         12},
        {"clockwise square",
         line_of({{50, 50}, {50, 200}, {200, 200}, {200, 50}, {50, 50}}),
         {"AddBCondFixedWaterLevel 0 1", "AddBCondFixedWaterLevel 0 2", "AddBCondFixedWaterLevel 0 3",
          "AddBCondFixedWaterLevel 1 0", "AddBCondFixedWaterLevel 1 4", "AddBCondFixedWaterLevel 2 0",
          "AddBCondFixedWaterLevel 2 4", "AddBCondFixedWaterLevel 3 0", "AddBCondFixedWaterLevel 3 4",
          "AddBCondFixedWaterLevel 4 1", "AddBCondFixedWaterLevel 4 2", "AddBCondFixedWaterLevel 4 3"},
         12},
        // An exact half on the start node rounds toward the next point.
        {"tie going right", line_of({{75, 50}, {150, 50}}),
         {"AddBCondFixedWaterLevel 1 1", "AddBCondFixedWaterLevel 2 1"}, 2},
        {"tie going left", line_of({{75, 50}, {0, 50}}),
         {"AddBCondFixedWaterLevel 0 0", "AddBCondFixedWaterLevel 1 0"}, 2},
        {"tie going up", line_of({{50, 75}, {50, 150}}),
         {"AddBCondFixedWaterLevel 0 1", "AddBCondFixedWaterLevel 0 2"}, 2},
        {"one point", line_of({{50, 50}}), {}, 0},
    };
    // In the tie rows 75 lies at 1.5 cells. Going right, the faces run from node 1 to node 3 and
    // take cells 1 and 2; going left, from node 2 to node 0 and take cells 1 and 0. The
    // half-covered cell is part of the result both ways.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<int32_t> indexes;
        CPvxSegmentCollector collector;
        s().AddFixedLevelLine(c.line, 2.5, indexes, &collector);
        EXPECT_EQ(CellCalls({"SkPlane_AddBCondFixedWaterLevel"}), c.boundaries);
        // The indexes are those of the engine's boundaries, which count up from 0 in a fresh
        // context.
        std::vector<int32_t> numbers(c.boundaries.size());
        std::iota(numbers.begin(), numbers.end(), 0);
        EXPECT_EQ(indexes, numbers);
        for (const EngineCall &call : RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel"))
            EXPECT_EQ(std::vector<double>(call.args.begin() + 2, call.args.end()), (std::vector<double>{2.5, 1, 0}));
        // A boundary cell is drawn as four sides and two diagonals, hence six lines.
        EXPECT_EQ(LinesOf(s(), CPvxSimulation::colourFixedLevel).size(), 6 * c.boundaries.size());
        EXPECT_EQ(LinesOf(s(), CPvxSimulation::colourClosedFace).size(), c.faces);
        // Each closed face takes one engine call, whether it is a U or a V face, and gives the
        // collector two segments, one per direction.
        EXPECT_EQ(CountEngineCalls("SkPlane_ActivateCellU") + CountEngineCalls("SkPlane_ActivateCellV"), c.faces);
        EXPECT_EQ(collector.segments.size(), 2 * c.faces);
    }
    // The faces of the counter-clockwise square are walls; the boundary's rectangle has diagonals.
    SetUp();
    std::vector<int32_t> indexes;
    s().AddFixedLevelLine(line_of({{50, 50}, {200, 50}, {200, 200}, {50, 200}, {50, 50}}), 1.0, indexes, nullptr);
    UnitView view;
    ASSERT_TRUE(FindUnit(s().plane, 1, 1, view));
    EXPECT_EQ(view.validV[view.element], 0);
    EXPECT_EQ(view.validU[view.element], 0);
    EXPECT_NE(view.validU[view.element + 1], 0) << "faces inside the square stay open";
    // The square's right side at x = 200 is stored as the U face of cell (4, 2), which lies
    // outside the square, because a face belongs to the cell on its higher side.
    ASSERT_TRUE(FindUnit(s().plane, 4, 2, view));
    EXPECT_EQ(view.validU[view.element], 0);
    const std::vector<Segment> rects = LinesOf(s(), CPvxSimulation::colourFixedLevel);
    ASSERT_GE(rects.size(), 6u);
    // The first rectangle is cell (1, 1): its sides in a loop from the lower left corner, then the
    // two diagonals.
    EXPECT_EQ(std::vector<Segment>(rects.begin(), rects.begin() + 6), (std::vector<Segment>{{50, 50, 100, 50},
                                           {100, 50, 100, 100},
                                           {100, 100, 50, 100},
                                           {50, 100, 50, 50},
                                           {50, 50, 100, 100},
                                           {100, 50, 50, 100}}));
}

TEST_F(CellHelpers, FixedLevelLineBackAlongItsFacesClosesThemOnly)
{
    // On the way out the cells above the line are on its left, on the way back those below.
    // Neither side keeps a boundary, so the index list stays empty.
    std::vector<int32_t> indexes;
    s().AddFixedLevelLine(line_of({{50, 50}, {150, 50}, {50, 50}}), 1.0, indexes, nullptr);
    EXPECT_TRUE(indexes.empty());
    // Each face is passed twice and closed twice. The calls are grouped by face, not in the order
    // of travel, which would give 1, 2, 2, 1.
    EXPECT_EQ(CellCalls({"SkPlane_AddBCondFixedWaterLevel", "SkPlane_ActivateCellV", "SkPlane_ActivateCellU"}),
              (std::vector<std::string>{"ActivateCellV 1 1", "ActivateCellV 1 1", "ActivateCellV 2 1",
                                        "ActivateCellV 2 1"}));
    UnitView view;
    ASSERT_TRUE(FindUnit(s().plane, 2, 1, view));
    EXPECT_EQ(view.validV[view.element], 0);
    EXPECT_EQ(view.validV[view.element - 1], 0);
}

// --- Storm-surge boundary ----------------------------------------------------------------------------

// Cells 0..5 x 0..5: sea (no ground data, -99999) where i <= 2 and j <= 3, land elsewhere.
TEST_F(CellHelpers, SurgeBoundaryOnTheSeaCellsOfTheCoast)
{
    // The boundary cells close their faces toward open sea and the outside, but not toward each
    // other or toward land. Cell (2, 0) closes its lower and left faces; (2, 3) closes none, as
    // its neighbours (2, 2) and (1, 3) are boundary cells too.
    const std::vector<std::string> closed = {"ActivateCellV 2 0", "ActivateCellU 2 0", "ActivateCellU 2 1",
                                             "ActivateCellU 2 2", "ActivateCellV 0 3", "ActivateCellU 0 3",
                                             "ActivateCellV 1 3"};
    // The outline of the 6 x 6 cells has 24 faces: the lower and upper one of each column, then
    // the left and right sides.
    std::vector<std::string> outline;
    for (int i = 0; i < 6; ++i)
        outline.insert(outline.end(), {"ActivateCellV " + std::to_string(i) + " 0",
                                       "ActivateCellV " + std::to_string(i) + " 6"});
    for (int i : {0, 6})
        for (int j = 0; j < 6; ++j)
            outline.push_back("ActivateCellU " + std::to_string(i) + " " + std::to_string(j));
    const std::vector<std::string> sea = {"2 0", "2 1", "2 2", "0 3", "1 3", "2 3"};
    // With a cell list, the land cells next to the sea cells become boundaries too, in the same
    // row order. Land to the right of a sea cell has mask 2, land above it mask 4. Cell (3, 4)
    // touches the sea only at a corner and is not among them.
    const std::vector<std::string> withLand = {"2 0 mask 1", "3 0 mask 2", "2 1 mask 1", "3 1 mask 2",
                                               "2 2 mask 1", "3 2 mask 2", "0 3 mask 1", "1 3 mask 1",
                                               "2 3 mask 1", "3 3 mask 2", "0 4 mask 4", "1 4 mask 4",
                                               "2 4 mask 4"};
    for (bool withCells : {false, true})
        for (bool closeOutline : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "cells " << withCells << " outline " << closeOutline);
            SetUp();
            // The six-by-six terrain covers exactly the area inside the line used below.
            s().planeLayers[pvx_layer::terrain].push_back(
                MakeGrid(0, 0, 6, 6, [](int32_t i, int32_t j) { return i <= 2 && j <= 3 ? -99999 : 10; }));
            std::vector<int32_t> indexes;
            CPvxCellList cells;
            CPvxSegmentCollector collector;
            EXPECT_TRUE(s().ActivateFacesAlongLine(line_of({{0, 0}, {300, 0}, {300, 300}, {0, 300}}), false, false,
                                                   closeOutline, 1.25f, &indexes, withCells ? &cells : nullptr,
                                                   &collector));
            // The outline's faces are closed before any boundary is added, so they head the
            // expected list.
            std::vector<std::string> expected = closeOutline ? outline : std::vector<std::string>{};
            // Boundaries in row order, each followed by the faces it closes.
            const std::vector<std::string> boundaries = withCells ? withLand : [&] {
                std::vector<std::string> b;
                for (const std::string &cell : sea)
                    b.push_back(cell + " mask 1");
                return b;
            }();
            std::vector<std::string> calls =
                CellCalls({"SkPlane_AddBCondFixedWaterLevel", "SkPlane_ActivateCellU", "SkPlane_ActivateCellV"}, true);
            // The calls are split by prefix into levels and faces, so each order can be checked
            // alone. The faces are the same with and without land cells: those close none of their
            // own.
            std::vector<std::string> faces, levels;
            for (const std::string &call : calls)
                (call.rfind("AddBCond", 0) == 0 ? levels : faces).push_back(call);
            for (const std::string &face : closed)
                expected.push_back(face);
            EXPECT_EQ(faces, expected);
            std::vector<std::string> expectedLevels;
            for (const std::string &b : boundaries)
                expectedLevels.push_back("AddBCondFixedWaterLevel " + b);
            EXPECT_EQ(levels, expectedLevels);
            // The faces of a boundary are closed right after it: (2, 0) closes two faces.
            EXPECT_EQ(calls[(closeOutline ? 24 : 0) + 1], "ActivateCellV 2 0");

            std::vector<int32_t> numbers(boundaries.size());
            std::iota(numbers.begin(), numbers.end(), 0);
            EXPECT_EQ(indexes, numbers);
            if (withCells)
            {
                // The list runs parallel to the indexes: entry 1 is the land cell right after (2,
                // 0), and entry 12 is the last boundary.
                ASSERT_EQ(cells.size(), boundaries.size());
                EXPECT_EQ(cells[1], (CPvxCell{3, 0}));
                EXPECT_EQ(cells[12], (CPvxCell{2, 4}));
            }
            // Only the sea cells are drawn, each a rectangle with diagonals.
            const std::vector<Segment> rects = LinesOf(s(), CPvxSimulation::colourFixedLevel);
            ASSERT_EQ(rects.size(), 6 * sea.size());
            EXPECT_EQ(rects[0], (Segment{100, 0, 150, 0}));
            EXPECT_EQ(rects[18], (Segment{0, 150, 50, 150}));
            // The drawing holds the outline too, 24 + 7 = 31 lines when it is closed, while the
            // collector gets 2 x 7 = 14 segments either way.
            EXPECT_EQ(LinesOf(s(), CPvxSimulation::colourClosedFace).size(), expected.size());
            EXPECT_EQ(collector.segments.size(), 2 * closed.size()) << "the outline is not collected";
        }
}
} // namespace
