// The flex grid's table without a window: ranges, pooled formats and ruled lines, merges, resizing
// and the shared matrix of copied containers.
#include <orva/desktop_utils.h>
#include <orva/ui/flex_grid.h>

#include <gtest/gtest.h>

namespace ORVA::flex_tests
{
namespace
{
using rgb = color_3<unsigned char>;

TEST(FlexGridRangeTest, ContainmentCountsAndIntersection)
{
    // The corners are stored as given. Until normalized() reorders them, even the range's own
    // corner (5, 4) falls outside, because no row is both >= 5 and <= 2. The cell count ignores
    // the direction: rows 2 to 5 times columns 1 to 4 is 4 * 4 = 16.
    const ORVAFlexGridRange reversed(5, 4, 2, 1);
    EXPECT_FALSE(reversed.contains(ORVAFlexGridPos{3, 2}));
    EXPECT_FALSE(reversed.contains(ORVAFlexGridPos{5, 4}));
    EXPECT_EQ(reversed.cells(), 16);
    EXPECT_EQ(reversed.normalized(), ORVAFlexGridRange(2, 1, 5, 4));
    EXPECT_TRUE(reversed.normalized().contains(ORVAFlexGridPos{3, 2}));

    // Width and height are distances between the edge indices, so a single cell has 0 for both
    // while cells() is 1.
    const ORVAFlexGridRange single(2, 3);
    EXPECT_EQ(single.cells(), 1);
    EXPECT_EQ(single.width(), 0);
    EXPECT_EQ(single.height(), 0);

    // Intersection takes the larger start and the smaller end on each axis. Ranges that don't meet
    // therefore give a reversed result, (3, 3, 1, 1) below, which contains no position; there is
    // no separate empty value.
    const ORVAFlexGridRange a(0, 0, 4, 4), b(2, 3, 6, 8);
    EXPECT_EQ(a & b, ORVAFlexGridRange(2, 3, 4, 4));
    EXPECT_EQ(ORVAFlexGridRange(0, 0, 1, 1) & ORVAFlexGridRange(3, 3, 4, 4), ORVAFlexGridRange(3, 3, 1, 1));
    EXPECT_TRUE(a.contains(ORVAFlexGridRange(1, 1, 2, 2)));
    EXPECT_FALSE(a.contains(b));
    EXPECT_EQ(ORVAFlexGridSelection{}, (ORVAFlexGridSelection{{0, 0}, ORVAFlexGridRange()}));
}

class FlexGridContainerTest : public ::testing::Test
{
protected:
    FlexGridContainerTest() { grid.resize(6, 6); }
    // Returns the raw pointer so that tests can compare identity, which shows whether two
    // positions share one cell object.
    CORVAFlexGridCell *at(int r, int c) const { return grid.cell_at(r, c); }
    CORVAFlexGridContainer grid;
};

TEST_F(FlexGridContainerTest, WritingOneCellLeavesTheOthersOnTheSharedDefault)
{
    // An unwritten position points at the one shared default cell, so a write has to put a new
    // cell there first.
    EXPECT_EQ(at(1, 1), grid.default_cell().get());
    EXPECT_TRUE(grid.set_string({1, 1}, L"one"));
    // The result reports whether the text changed, not whether the call was valid.
    EXPECT_FALSE(grid.set_string({1, 1}, L"one"));
    EXPECT_NE(at(1, 1), grid.default_cell().get());
    EXPECT_EQ(at(1, 1)->get_string(), L"one");
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            if (r != 1 || c != 1)
            {
                // Writing into the shared default by mistake would show up here as "one" in the
                // other 35 positions.
                EXPECT_EQ(at(r, c), grid.default_cell().get());
                EXPECT_EQ(at(r, c)->get_string(), L"");
            }
    // A new cell starts with the shared defaults.
    EXPECT_EQ(at(1, 1)->format().get(), grid.default_format().get());
    EXPECT_EQ(at(1, 1)->lines().get(), grid.default_lines().get());
    EXPECT_EQ(at(1, 1)->image(), -1);
    EXPECT_EQ(grid.default_format()->align, 9);
}

TEST_F(FlexGridContainerTest, SettingTheCurrentColourIsFalseButRenewsTheCell)
{
    const rgb current = grid.default_format()->back_color;
    // False means only that the colour was already the same. The position still gets its own cell,
    // so the result can't be used to tell whether cell pointers obtained earlier are current.
    EXPECT_FALSE(grid.set_back_color({2, 3}, current));
    EXPECT_NE(at(2, 3), grid.default_cell().get());
    // The default format is not counted in the pool.
    EXPECT_EQ(grid.format_pool_size(), 0u);
}

TEST_F(FlexGridContainerTest, EqualFormatsArePooledAndLeaveThePoolWithTheirLastCell)
{
    const rgb red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_TRUE(grid.set_back_color({0, 0}, red));
    EXPECT_TRUE(grid.set_back_color({0, 1}, red));
    EXPECT_EQ(at(0, 0)->format().get(), at(0, 1)->format().get());
    EXPECT_EQ(grid.format_pool_size(), 1u);
    const CORVAFlexGridCellFormat *shared = at(0, 0)->format().get();

    // Recolouring one cell must not edit the format it shares. (0, 0) moves to a blue entry while
    // (0, 1) keeps the red one, hence two entries.
    EXPECT_TRUE(grid.set_back_color({0, 0}, blue));
    EXPECT_EQ(grid.format_pool_size(), 2u);
    EXPECT_EQ(at(0, 1)->format().get(), shared);

    // This was the last holder of red, so that entry goes, and the existing blue one is reused
    // instead of a second being added.
    EXPECT_TRUE(grid.set_back_color({0, 1}, blue));
    EXPECT_EQ(grid.format_pool_size(), 1u);
    EXPECT_EQ(at(0, 0)->format().get(), at(0, 1)->format().get());
    EXPECT_EQ(at(0, 0)->format()->back_color.b, 255);
}

TEST_F(FlexGridContainerTest, FaceNamesDifferingInCaseArePooledAsOne)
{
    EXPECT_TRUE(grid.set_font({0, 0}, shape_font_style(L"DejaVu Sans", 0x5078)));
    EXPECT_TRUE(grid.set_font({1, 0}, shape_font_style(L"DEJAVU SANS", 0x5078)));
    EXPECT_EQ(at(0, 0)->format().get(), at(1, 0)->format().get());
    EXPECT_EQ(grid.format_pool_size(), 1u);
    // The check for a change ignores case just as the pool lookup does.
    EXPECT_FALSE(grid.set_font({0, 0}, shape_font_style(L"dejavu sans", 0x5078)));
}

TEST_F(FlexGridContainerTest, RuledLinesArePooledByTheirMask)
{
    EXPECT_TRUE(grid.set_lines({0, 0}, 5));
    EXPECT_TRUE(grid.set_lines({3, 3}, 5));
    EXPECT_FALSE(grid.set_lines({3, 3}, 5));
    EXPECT_EQ(at(0, 0)->lines().get(), at(3, 3)->lines().get());
    EXPECT_EQ(grid.lines_pool_size(), 1u);
    // Mask 0 is pooled like other masks. Between these two calls the pool holds both 0 and 5.
    EXPECT_TRUE(grid.set_lines({0, 0}, 0));
    EXPECT_TRUE(grid.set_lines({3, 3}, 0));
    // Back at mask 0 both share one pooled object; the one with mask 5 has left the pool.
    EXPECT_EQ(grid.lines_pool_size(), 1u);
    EXPECT_EQ(at(0, 0)->lines().get(), at(3, 3)->lines().get());
    EXPECT_EQ(at(0, 0)->lines()->lines, 0);
}

TEST(FlexGridFontTest, StyleWordsBecomeFonts)
{
    struct row
    {
        // The low bits hold the size in tenths of a point and the bits from 12 up the weight in
        // hundreds. In the last row 120 is 12 pt, or 12 * 96 / 72 = 16 pixels, and 7 becomes 700.
        // The expected heights hold at 96 dpi only.
        uint32_t style;
        int height, weight, italic, underline, escapement;
    } const rows[] = {
        {0, 0, 0, 0, 0, 0},                                        // the system's default size
        {shape_font_style::kDefaultStyle, 12, 400, 0, 0, 0},        // 9 pt at 96 dpi
        {120 | 7u << 12 | 1u << 17 | 900u << 18 | 1u << 31, 16, 700, 1, 1, 90},
    };
    for (const row &r : rows)
    {
        const shape_font_style style(ORVAGetUIFontFaceName(), r.style);
        CFont font;
        // Fatal on failure, since the checks below would otherwise read a font that doesn't exist.
        ASSERT_TRUE(style.create_font(font, nullptr));
        platform::LOGFONTW log{};
        ASSERT_TRUE(font.GetLogFont(&log));
        EXPECT_EQ(log.lfHeight, r.height) << r.style;
        EXPECT_EQ(log.lfWeight, r.weight) << r.style;
        EXPECT_EQ(log.lfItalic, r.italic) << r.style;
        EXPECT_EQ(log.lfUnderline, r.underline) << r.style;
        EXPECT_EQ(log.lfEscapement, r.escapement) << r.style;
        EXPECT_EQ(std::wstring(log.lfFaceName), std::wstring(ORVAGetUIFontFaceName()));
    }
}

TEST_F(FlexGridContainerTest, MergesRefuseOverlapsAndReleaseWholeBlocks)
{
    EXPECT_TRUE(grid.union_cells(ORVAFlexGridRange(1, 1, 2, 3)));
    EXPECT_TRUE(at(2, 3)->is_unioned());
    EXPECT_EQ(at(2, 3)->union_info()->range, ORVAFlexGridRange(1, 1, 2, 3));
    // Overlapping the block: nothing changes, not even the free cells of the range.
    EXPECT_FALSE(grid.union_cells(ORVAFlexGridRange(2, 3, 4, 4)));
    // (4, 4) was free but part of the refused range, so overlap has to be ruled out before the
    // first cell is written.
    EXPECT_EQ(at(4, 4), grid.default_cell().get());
    EXPECT_FALSE(at(3, 3)->is_unioned());
    // A reversed range merges nothing.
    EXPECT_TRUE(grid.union_cells(ORVAFlexGridRange(5, 5, 4, 4)));
    EXPECT_EQ(at(4, 4), grid.default_cell().get());

    // Releasing reports false when the range touches no merged cell.
    EXPECT_FALSE(grid.release_union_cells(ORVAFlexGridRange(0, 0)));
    // One cell of the block is enough: (2, 2) releases all six cells of (1, 1) to (2, 3).
    EXPECT_TRUE(grid.release_union_cells(ORVAFlexGridRange(2, 2)));
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_FALSE(at(r, c)->is_unioned()) << r << "," << c;
}

TEST_F(FlexGridContainerTest, ClampAndResize)
{
    ORVAFlexGridPos p{9, -4};
    grid.clamp(p);
    EXPECT_EQ(p, (ORVAFlexGridPos{5, 0}));

    // Text, a pooled format, a row height and a merge are set first, so that anything surviving
    // the clear shows up below.
    grid.set_string({0, 0}, L"gone");
    grid.set_back_color({1, 1}, rgb{1, 2, 3});
    grid.cells()->row_header(0)->set_height(30.0f);
    grid.union_cells(ORVAFlexGridRange(2, 2, 3, 3));
    grid.clear();
    grid.resize(4, 3);
    EXPECT_EQ(grid.format_pool_size(), 0u);
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(grid.cells()->row_header(r)->height(), scalar_point(13.5f));
        // Row 0 was set to 30 points and must be back at the default. Pixels follow at 96 dpi:
        // 13.5 * 96 / 72 = 18, and 54 points of column width give 72.
        EXPECT_EQ(grid.row_pixels(r), 18);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(r, c), grid.default_cell().get());
    }
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(grid.cells()->col_header(c)->width(), scalar_point(54.0f));
        EXPECT_EQ(grid.col_pixels(c), 72);
    }

    grid.clear();
    grid.resize(0, 3);
    ORVAFlexGridPos q{2, 2};
    grid.clamp(q);
    // With no rows there is no valid index, so the row becomes -1 instead of 0, and callers must
    // check for it before using the position. The columns are clamped independently, so 2 stays.
    EXPECT_EQ(q.row, -1);
    EXPECT_EQ(q.col, 2);
}

TEST(FlexGridOwnershipTest, CopiesShareTheMatrixAndTheLastOneDeletesIt)
{
    // Run under the address sanitizer: a second delete of the matrix would be reported.
    auto *matrix = new flex_matrix_dense();
    // The container takes over the matrix, so the test must not delete it itself.
    auto original = std::make_unique<CORVAFlexGridContainer>(nullptr, matrix);
    original->resize(3, 3);
    original->set_string({1, 1}, L"kept");
    {
        CORVAFlexGridContainer copy(*original);
        EXPECT_EQ(copy.cells(), matrix);
        EXPECT_EQ(copy.default_cell().get(), original->default_cell().get());
        CORVAFlexGridContainer assigned;
        assigned = copy;
        // Self-assignment must keep this container's share. Losing one would let the matrix be
        // deleted while the original still uses it.
        assigned = assigned;
        EXPECT_EQ(assigned.cells(), matrix);
    }
    EXPECT_EQ(original->cell_at(1, 1)->get_string(), L"kept");
    // The container that first received the matrix goes before its copy, so ownership has to lie
    // with the last holder, not the first.
    CORVAFlexGridContainer survivor(*original);
    original.reset();
    EXPECT_EQ(survivor.cell_at(1, 1)->get_string(), L"kept");
}
} // namespace
} // namespace ORVA::flex_tests
