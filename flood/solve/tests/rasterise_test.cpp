// Rasterising over hand-worked cases (one table per routine family) and invariants over random
// polylines. The identity projection makes plane coordinates the position's own numbers.
#include "plane_test_util.h"

#include <pvx/rasterise.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using pvx_test::IdentityProjection;
using pvx_test::line_of;

namespace
{
const IdentityProjection kPlane;

// Being a call, it puts the braced list in parentheses, so the commas in it do not split the
// arguments of EXPECT_EQ.
CPvxCellList cells_of(std::initializer_list<CPvxCell> cells)
{
    return CPvxCellList(cells);
}

// Points are written as x, y and a height. The position takes latitude first, hence y before x.
ORVA::latlonalt_line_t fill_line(std::initializer_list<std::pair<PvxPlanePoint, double>> points)
{
    ORVA::latlonalt_line_t line;
    for (const auto &[p, height] : points)
        line.push_back(ORVA::latlonalt(p.y, p.x, height));
    return line;
}

// Strictly ascending by column, then row, which rules out duplicates as well as disorder. An empty
// list passes. PolygonToCells lists row by row and would fail here, so the check is not used on
// its results.
bool ordered_once(const CPvxCellList &cells)
{
    for (size_t k = 1; k < cells.size(); ++k)
        if (!(cells[k - 1] < cells[k]))
            return false;
    return true;
}
} // namespace

TEST(PvxRasterise, CellsOfLinesAndPolygons)
{
    // One list serves all the calls, so each expectation also shows that the routine replaces what
    // the previous call left.
    CPvxCellList cells;
    // A horizontal segment inside one row: its start column to its end column.
    PolylineToCells(kPlane, 1, 1, line_of({{0.5, 2.5}, {4.2, 2.5}}), cells);
    EXPECT_EQ(cells, cells_of({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    // There and back: each cell once.
    PolylineToCells(kPlane, 1, 1, line_of({{0.5, 0.5}, {2.5, 0.5}, {0.5, 0.7}}), cells);
    // The way back runs at y = 0.7, still in row 0.
    EXPECT_EQ(cells, cells_of({{0, 0}, {1, 0}, {2, 0}}));
    // Negative coordinates floor.
    PolylineToCells(kPlane, 10, 10, line_of({{-15, -0.5}, {-1, -0.5}}), cells);
    // -15 / 10 = -1.5 gives column -2 and -0.5 / 10 gives row -1. Truncation would give -1 and 0.
    EXPECT_EQ(cells, cells_of({{-2, -1}, {-1, -1}}));
    // One point makes no segment, so there is nothing to walk.
    PolylineToCells(kPlane, 1, 1, line_of({{0.5, 0.5}}), cells);
    EXPECT_TRUE(cells.empty());

    // A triangle smaller than a cell gives the middle cell of its box; the halving truncates.
    CPvxCellBox box{};
    PolygonToCells(line_of({{10.2, 10.2}, {10.4, 10.2}, {10.3, 10.4}}), kPlane, 1, 1, cells, &box);
    EXPECT_EQ(cells, cells_of({{10, 10}}));
    PolygonToCells(line_of({{-3.9, -0.9}, {-0.2, -0.9}, {-2, -0.8}}), kPlane, 1, 1, cells, &box);
    // The box spans columns -4..-1, and (-4 + -1) / 2 truncates to -2 where a floor would give -3.
    EXPECT_EQ(cells, cells_of({{-2, -1}}));
    EXPECT_EQ(box.i0, -4);
    EXPECT_EQ(box.i1, -1);
    EXPECT_EQ(box.j0, -1);
    EXPECT_EQ(box.j1, -1);

    // Rows outer, columns inner.
    PolygonToCells(line_of({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), kPlane, 1, 1, cells);
    EXPECT_EQ(cells, cells_of({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Two points enclose no area.
    PolygonToCells(line_of({{0, 0}, {2, 0}}), kPlane, 1, 1, cells);
    EXPECT_TRUE(cells.empty());

    // Only the cells of the set are tested, so 0, 0 and 1, 0 are missing from the result although
    // the square covers them. Cells -1, 0 and 2, 1 lie outside it.
    PolygonCellsOfSet(line_of({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), {{-1, 0}, {0, 1}, {1, 1}, {2, 1}}, kPlane, 1, 1,
                      cells);
    EXPECT_EQ(cells, cells_of({{0, 1}, {1, 1}}));

    // The edges at the low x and low y count as inside and the opposite ones as outside, so a
    // point on the common edge of two adjoining squares belongs to just one of them.
    const PvxPlaneLine square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::pair<PvxPlanePoint, bool> points[] = {{{5, 0}, true},   {{5, 10}, false}, {{0, 5}, true},
                                                     {{10, 5}, false}, {{5, 5}, true},   {{-1, 5}, false}};
    for (const auto &[point, inside] : points)
        EXPECT_EQ(PointInPolygon(square, point), inside) << point.x << " " << point.y;
    EXPECT_FALSE(PointInPolygon({{0, 0}, {10, 0}}, {5, 0}));
}

TEST(PvxRasterise, ChainsWalkersFacesAndBreaches)
{
    // The diagonal chain takes the corner cell halfway between its neighbours.
    CPvxCellEntryList chain;
    // Each step of a chain crosses one cell side, so a diagonal through cell corners needs an
    // extra cell at each corner: three cells on the diagonal and two between them make five.
    SegmentToCells({0.5, 0.5}, {2.5, 2.5}, 1, 1, chain);
    ASSERT_EQ(chain.size(), 5u);
    const CPvxCell expected[] = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}};
    // The three diagonal cells stand at 0, 1/3 and 2/3, where each one's share of the segment
    // starts. The cell between the first two gets the mean, (0 + 1/3) / 2 = 1/6.
    const double positions[] = {0, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3};
    for (size_t k = 0; k < chain.size(); ++k)
    {
        EXPECT_EQ(chain[k].cell, expected[k]) << k;
        EXPECT_NEAR(chain[k].position, positions[k], 1e-15) << k;
    }

    // The flags settle only ties, x first and then y: true takes the lower node, so 2.5 becomes 2,
    // and false the upper, so 3.5 becomes 4.
    EXPECT_EQ(CPvxCellLine::RoundToNode({2.5, 3.5}, true, false), (CPvxNode{2, 4}));
    // Lower means towards minus infinity, so -3.5 becomes -4. 2.4 is no tie and its flag has no
    // effect.
    EXPECT_EQ(CPvxCellLine::RoundToNode({2.4, -3.5}, false, true), (CPvxNode{2, -4}));

    std::vector<CPvxSegmentFaces> faces;
    // Eastward: left is north.
    LineToSegmentFaces(kPlane, 1, 1, line_of({{0, 0}, {3, 0}}), faces);
    ASSERT_EQ(faces.size(), 1u);
    // A line along x crosses no x faces. The y face i, j is the lower side of cell i, j, so the
    // cell north of it has the same indices and the one to the south has row j - 1.
    EXPECT_EQ(faces[0].yFaces, (std::vector<CPvxNode>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(faces[0].xFaces.empty());
    ASSERT_EQ(faces[0].leftCells.size(), 3u);
    EXPECT_EQ(faces[0].leftCells[2].cell, (CPvxCell{2, 0}));
    // Positions are fractions of the segment at which a cell begins: the third of three cells
    // begins at 2/3.
    EXPECT_NEAR(faces[0].leftCells[2].position, 2.0 / 3, 1e-15);
    EXPECT_EQ(faces[0].rightCells[0].cell, (CPvxCell{0, -1}));
    // Northward: left is west.
    LineToSegmentFaces(kPlane, 10, 10, line_of({{0, 0}, {0, 30}}), faces);
    EXPECT_EQ(faces[0].xFaces, (std::vector<CPvxNode>{{0, 0}, {0, 1}, {0, 2}}));
    // The line runs along x = 0, so the cells to its west are in column -1.
    EXPECT_EQ(faces[0].leftCells[1].cell, (CPvxCell{-1, 1}));
    EXPECT_EQ(faces[0].rightCells[1].cell, (CPvxCell{0, 1}));

    // There and back: the faces stay, the side cells go.
    LineToSegmentFaces(kPlane, 1, 1, line_of({{0, 0}, {3, 0}, {0, 0}}), faces);
    // Both segments pass the same three faces, and each keeps its own list of them.
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].yFaces.size(), 3u);
    EXPECT_EQ(faces[1].yFaces.size(), 3u);
    for (const CPvxSegmentFaces &f : faces)
        EXPECT_TRUE(f.leftCells.empty() && f.rightCells.empty());
    LineToSegmentFaces(kPlane, 1, 1, line_of({{0, 0}}), faces);
    EXPECT_TRUE(faces.empty());

    // Breaches on a line of four cells (left positions 0, 0.25, 0.5, 0.75).
    LineToSegmentFaces(kPlane, 1, 1, line_of({{0, 0}, {4, 0}}), faces);
    // A start and an end on the line, each as the index of a segment and a fraction of it, with
    // the left cells expected between them.
    struct Breach
    {
        ORVA::latlon_position start;
        ORVA::latlon_position end;
        CPvxCellList cells;
    };
    // A breach of no length at 0.3 still opens the cell that contains it, the one from 0.25 to
    // 0.5, but at the very start of the line it opens none. From 0.3 to 0.6 it opens cells 1 and
    // 2. A segment index past the end or an end before the start gives an empty list.
    const Breach breaches[] = {
        {{0, 0}, {0, 0}, {}},
        {{0, 0.3}, {0, 0.3}, {{1, 0}}},
        {{0, 0.3}, {0, 0.6}, {{1, 0}, {2, 0}}},
        {{0, 0}, {0, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{1, 0}, {1, 0.5}, {}},
        {{0, 0.6}, {0, 0.3}, {}},
    };
    for (const Breach &b : breaches)
    {
        CPvxCellList cells;
        BreachCells(faces, b.start, b.end, true, cells);
        EXPECT_EQ(cells, b.cells) << b.start.fraction << " " << b.end.fraction;
    }
    // Across segments: the end of the first, all of the middle one, the start of the last.
    LineToSegmentFaces(kPlane, 1, 1, line_of({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), faces);
    CPvxCellList cells;
    BreachCells(faces, {0, 0.5}, {2, 0.5}, true, cells);
    // Cell 1, 1 lies left of both the middle and the last segment and is listed once. Cell 0, 0
    // ends where the breach starts, at 0.5, and is left out.
    EXPECT_EQ(cells, cells_of({{1, 0}, {1, 1}}));
    BreachCells(faces, {0, 0.5}, {2, 0.6}, false, cells);
    // False picks the right-hand side. The result is sorted over all segments, so 1, 2 from the
    // last one comes before 2, 0 from the middle one.
    EXPECT_EQ(cells, cells_of({{1, -1}, {1, 2}, {2, 0}, {2, 1}}));
}

TEST(PvxRasterise, FillBandsAndCorners)
{
    std::vector<CPvxFillEntry> fill;
    // Moved by half a cell to y = 5: rows 4..6 for a width of 3 dy, rows 4..5 for dy.
    const ORVA::latlonalt_line_t along_x = fill_line({{{0, 4.5}, 1}, {{4, 4.5}, 5}});
    FillToCells(kPlane, 1, 1, along_x, 3, fill);
    // Five columns of three rows, listed column by column.
    ASSERT_EQ(fill.size(), 15u);
    EXPECT_EQ(fill.front().cell, (CPvxCell{0, 4}));
    EXPECT_EQ(fill.back().cell, (CPvxCell{4, 6}));
    EXPECT_EQ(fill.front().level, 1);
    // Index 7 is the middle row of column 2. Halfway along the segment the height is 1 + (5 - 1) *
    // 2 / 4 = 3.
    EXPECT_EQ(fill[3 * 2 + 1].level, 3);
    FillToCells(kPlane, 1, 1, along_x, 1, fill);
    ASSERT_EQ(fill.size(), 10u);
    EXPECT_EQ(fill[0].cell, (CPvxCell{0, 4}));
    EXPECT_EQ(fill[1].cell, (CPvxCell{0, 5}));

    // East then north with a width of 6 (e = 3): three cells outside the bend at the corner's height.
    FillToCells(kPlane, 1, 1, fill_line({{{0, 0}, 1}, {{10, 0}, 2}, {{10, 10}, 3}}), 6, fill);
    std::map<CPvxCell, double> levels;
    // A repeated cell would not enter the map, so the comparison of the sizes below proves that
    // the fill lists each cell once.
    for (const CPvxFillEntry &e : fill)
        levels.emplace(e.cell, e.level);
    EXPECT_EQ(levels.size(), fill.size());
    // These cells lie beyond the ends of both bands, outside the bend. Without a corner fill a gap
    // would stay open there.
    for (const CPvxCell &c : {CPvxCell{11, -1}, CPvxCell{11, -2}, CPvxCell{12, -1}})
    {
        ASSERT_EQ(levels.count(c), 1u) << c.i << " " << c.j;
        EXPECT_EQ(levels[c], 2);
    }
    // The cell farther out on the diagonal stays free, so the corner is not filled out to a full
    // square.
    EXPECT_EQ(levels.count(CPvxCell{12, -2}), 0u);
    // The first level set wins: the corner cell keeps the first segment's.
    EXPECT_EQ(levels[(CPvxCell{10, 0})], 2);

    // Two equal points give a segment without length or direction, so no band can be laid along
    // it.
    FillToCells(kPlane, 1, 1, fill_line({{{0, 0}, 1}, {{0, 0}, 2}}), 3, fill);
    EXPECT_TRUE(fill.empty());
}

TEST(PvxRasterise, SizesAndPointsThatAreNotFiniteGiveNothing)
{
    const ORVA::latlon_line_t square = line_of({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    const ORVA::latlon_line_t far = line_of({{0, 0}, {INFINITY, 5}});
    // Each size is tried as the cell size in x or in y and then as the width of the fill.
    for (const double size : {0.0, -1.0, double(NAN), double(INFINITY)})
    {
        // The list starts with a cell in it, so the test notices a routine that returns early
        // without clearing its output.
        CPvxCellList cells{{9, 9}};
        PolylineToCells(kPlane, size, 1, square, cells);
        EXPECT_TRUE(cells.empty()) << size;
        PolygonToCells(square, kPlane, 1, size, cells);
        EXPECT_TRUE(cells.empty()) << size;
        std::vector<CPvxSegmentFaces> faces;
        LineToSegmentFaces(kPlane, size, 1, square, faces);
        EXPECT_TRUE(faces.empty()) << size;
        std::vector<CPvxFillEntry> fill;
        FillToCells(kPlane, 1, size, fill_line({{{0, 0}, 1}, {{5, 0}, 1}}), 2, fill);
        EXPECT_TRUE(fill.empty()) << size;
        // For the width, 0 is replaced by -1, so a width of exactly 0 is not covered here.
        FillToCells(kPlane, 1, 1, fill_line({{{0, 0}, 1}, {{5, 0}, 1}}), size == 0 ? -1 : size, fill);
        EXPECT_TRUE(fill.empty()) << size;
    }
    CPvxCellList cells;
    PolylineToCells(kPlane, 1, 1, far, cells);
    EXPECT_TRUE(cells.empty());
    std::vector<CPvxSegmentFaces> faces;
    LineToSegmentFaces(kPlane, 1, 1, far, faces);
    EXPECT_TRUE(faces.empty());
    // A single infinite corner empties the result of the whole polygon.
    PolygonToCells(line_of({{0, 0}, {INFINITY, 0}, {5, 5}}), kPlane, 1, 1, cells);
    EXPECT_TRUE(cells.empty());
    std::vector<CPvxFillEntry> fill;
    FillToCells(kPlane, 1, 1, fill_line({{{0, 0}, 1}, {{INFINITY, 0}, 1}}), 2, fill);
    EXPECT_TRUE(fill.empty());
    // A band as wide as the bound fills; one cell wider fills nothing.
    const ORVA::latlonalt_line_t bend = fill_line({{{0, 0}, 1}, {{3, 0}, 1}, {{3, 3}, 1}});
    // With cells of size 1 the width equals the number of cells across, so half a cell to either
    // side of the limit tells the two outcomes apart.
    FillToCells(kPlane, 1, 1, bend, kPvxMaxFillCellsAcross - 0.5, fill);
    // A rough lower bound that shows a real fill. The exact count is not checked.
    EXPECT_GT(fill.size(), size_t(kPvxMaxFillCellsAcross * kPvxMaxFillCellsAcross / 8));
    FillToCells(kPlane, 1, 1, bend, kPvxMaxFillCellsAcross + 0.5, fill);
    EXPECT_TRUE(fill.empty());
}

TEST(PvxRasterise, InvariantsOverRandomPolylines)
{
    // The fixed seed makes a failure repeatable with the same standard library. The generator's
    // sequence is standardised, but that of the distribution is not.
    std::mt19937 random(56);
    std::uniform_real_distribution<double> coordinate(-40, 40);
    for (int round = 0; round < 200; ++round)
    {
        ORVA::latlon_line_t line;
        ORVA::latlonalt_line_t heights;
        // Gives 2 to 6 points, so both single segments and lines with bends occur.
        const int count = 2 + round % 5;
        for (int k = 0; k < count; ++k)
        {
            // Drawn into named values first, because the order in which two arguments of one call
            // are evaluated is not fixed.
            const double x = coordinate(random);
            const double y = coordinate(random);
            line.push_back(ORVA::latlon(y, x));
            heights.push_back(ORVA::latlonalt(y, x, k));
        }
        CPvxCellList cells;
        PolylineToCells(kPlane, 1, 1, line, cells);
        EXPECT_TRUE(ordered_once(cells));

        CPvxCellEntryList chain;
        // Longitude is x and latitude is y. Only the line's first segment is walked here.
        SegmentToCells({line[0].longitude, line[0].latitude}, {line[1].longitude, line[1].latitude}, 1, 1, chain);
        // The sum of the column and row steps is 1 for cells that share a side. A diagonal jump
        // would give 2 and a repeated cell 0.
        for (size_t k = 1; k < chain.size(); ++k)
            ASSERT_EQ(std::abs(chain[k].cell.i - chain[k - 1].cell.i) + std::abs(chain[k].cell.j - chain[k - 1].cell.j),
                      1)
                << round << " " << k;

        std::vector<CPvxFillEntry> fill;
        FillToCells(kPlane, 1, 1, heights, 4, fill);
        CPvxCellList fill_cells;
        for (const CPvxFillEntry &e : fill)
            fill_cells.push_back(e.cell);
        EXPECT_TRUE(ordered_once(fill_cells));

        std::vector<CPvxSegmentFaces> faces;
        LineToSegmentFaces(kPlane, 1, 1, line, faces);
        // A line of count points has count - 1 segments, so count - 2 is the last index. With two
        // points the breach runs from 0.2 to 0.7 of the only segment. The side alternates from
        // round to round.
        BreachCells(faces, {0, 0.2}, {uint64_t(count - 2), 0.7}, round % 2 == 0, cells);
        EXPECT_TRUE(ordered_once(cells));
    }

    // A square of n x n cells with its corners on nodes has 4n faces, either way round.
    for (int n = 1; n <= 12; ++n)
    {
        // Multiples of the cell size of 10 put the corners exactly on nodes. The origins run from
        // -330 to 440 in x and from 100 down to -230 in y, so negative coordinates are covered
        // too.
        const double x0 = (n * 7 - 40) * 10.0;
        const double y0 = (13 - n * 3) * 10.0;
        for (const bool ccw : {true, false})
        {
            // The first point is repeated at the end, because the routine works on a line and does
            // not close it.
            const ORVA::latlon_line_t square =
                ccw ? line_of({{x0, y0}, {x0 + n * 10, y0}, {x0 + n * 10, y0 + n * 10}, {x0, y0 + n * 10}, {x0, y0}})
                    : line_of({{x0, y0}, {x0, y0 + n * 10}, {x0 + n * 10, y0 + n * 10}, {x0 + n * 10, y0}, {x0, y0}});
            std::vector<CPvxSegmentFaces> faces;
            LineToSegmentFaces(kPlane, 10, 10, square, faces);
            size_t total = 0;
            size_t sides = 0;
            for (const CPvxSegmentFaces &f : faces)
            {
                total += f.xFaces.size() + f.yFaces.size();
                sides += f.leftCells.size();
            }
            // A face lost or doubled at a corner would change the sum.
            EXPECT_EQ(total, size_t(4 * n)) << n;
            // The left cells are inside the square when it runs counter-clockwise and outside it
            // otherwise. They are counted per face and not per cell: for n = 1 the single inner
            // cell counts four times.
            EXPECT_EQ(sides, size_t(4 * n)) << n;
        }
    }
}
