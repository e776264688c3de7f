// Laying the river onto the plane: bank lines with their units, the cells between the banks,
// face paths, overflow sections and the bound of the closing fill.
#include "prconn_fixture.h"

#include "../../tests/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace prconn::test
{
namespace
{

struct UnitRow
{
    int riverCell;
    float length;
    int planeI;
    int planeJ;
    bool operator==(const UnitRow &) const = default;
};

std::vector<UnitRow> Rows(Model &m, bool right)
{
    std::vector<UnitRow> rows;
    for (SkPRConnUnitHandle u : m.Units())
    {
        if (SkPRConnUnit_GetIsRight(u) == right)
            rows.push_back({SkPRConnUnit_GetRiverI(u), SkPRConnUnit_GetLength(u), SkPRConnUnit_GetPlaneI(u),
                            SkPRConnUnit_GetPlaneJ(u)});
    }
    return rows;
}

// The units of a bank worked by hand: the bank line has a point at every cell (x = 3 + 10k) and a
// midpoint between cells, reaches 20 m beyond both ends, and crosses a grid line at every x = 10i.
// Each segment of the line inside one plane cell makes one unit on the cell outside the bank; a
// crossing belongs to the river cell of the following vertex downstream.
std::vector<UnitRow> RightBankByHand()
{
    std::vector<UnitRow> rows = {{0, 5.0f, 0, 2}, {0, 2.0f, 0, 2}};
    for (int c = 1; c <= 8; ++c)
    {
        rows.push_back({c, 3.0f, c, 2});
        rows.push_back({c, 5.0f, c, 2});
        rows.push_back({c, 2.0f, c, 2});
    }
    rows.push_back({9, 3.0f, 9, 2});
    return rows;
}

// The left bank is walked upstream: its first run ends in the cell of x = 90..100 and each later
// run starts with the two metres that still belong to the downstream river cell.
std::vector<UnitRow> LeftBankByHand()
{
    std::vector<UnitRow> rows = {{9, 3.0f, 9, 7}};
    for (int c = 9; c >= 2; --c)
    {
        rows.push_back({c, 2.0f, c - 1, 7});
        rows.push_back({c - 1, 5.0f, c - 1, 7});
        rows.push_back({c - 1, 3.0f, c - 1, 7});
    }
    rows.push_back({1, 2.0f, 0, 7});
    rows.push_back({0, 5.0f, 0, 7});
    return rows;
}

TEST(PRConnLayout, BankLinesPutRightUnitsSouthAndLeftUnitsNorthInLineOrder)
{
    Model m;
    m.BuildRiver();
    m.Connect();

    EXPECT_EQ(Rows(m, true), RightBankByHand());
    EXPECT_EQ(Rows(m, false), LeftBankByHand());
    // Right-bank units first, then left-bank units.
    const std::vector<SkPRConnUnitHandle> units = m.Units();
    ASSERT_EQ(units.size(), 54u);
    for (std::size_t k = 0; k < units.size(); ++k)
        EXPECT_EQ(SkPRConnUnit_GetIsRight(units[k]), k < 27) << k;
    // Each bank's units cover the river from its first to its last cell.
    double right = 0.0;
    double left = 0.0;
    for (SkPRConnUnitHandle u : units)
        (SkPRConnUnit_GetIsRight(u) ? right : left) += SkPRConnUnit_GetLength(u);
    EXPECT_DOUBLE_EQ(right, 90.0);
    EXPECT_DOUBLE_EQ(left, 90.0);
    // Crest levels of the sections and the plane's ground.
    EXPECT_EQ(SkPRConnUnit_GetRiverGlev(units[0]), 0.0f);
    EXPECT_EQ(SkPRConnUnit_GetLeveelev(units[0]), kCrest);
    EXPECT_EQ(SkPRConnUnit_GetPlaneGlev(units[0]), 1.0f);
}

TEST(PRConnLayout, CellsBetweenTheBanksLeaveThePlaneAndAllOthersStay)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    for (int j = m.ground.jMin; j <= m.ground.jMax; ++j)
    {
        for (int i = m.ground.iMin; i <= m.ground.iMax; ++i)
        {
            const bool river = i >= 0 && i <= 9 && j >= 3 && j <= 6;
            EXPECT_EQ(m.Plane().GetCellValid(i, j), river ? 0 : 1) << i << ", " << j;
        }
    }
}

TEST(PRConnLayout, AUnitShorterThanOneCentimetreIsMadeDisabled)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    const MapPoint bank{5.0, 38.0};
    const MapPoint corner{40.0, 20.0};
    for (const auto &[length, enabled] : {std::pair{0.005f, 0}, std::pair{0.01f, 1}, std::pair{3.0f, 1}})
    {
        const CPRConnUnit unit(0, &m.River(), 4, true, 40.0, &m.Plane(), 4, 2, length, 0, -1, bank, corner);
        EXPECT_EQ(unit.enabled, enabled) << length;
        EXPECT_EQ(unit.width, length);
    }
}

TEST(PRConnLayout, AFacePathClosesItsFacesWithOneUnitOnEachSide)
{
    Model m;
    m.BuildRiver();
    // As the calculation program does for a narrow channel laid on faces; the river width that
    // was set first is turned off again.
    m.Connect(1, [](SkPRConnHandle c) { SkPRConn_SetExpressionOfRiverLine(c, 1); });

    // The centre line at y = 53 passes the cells of row 5 straight through; the smaller part of
    // each cell lies to the south, so the path follows the faces between rows 4 and 5. Cell 0,
    // which holds the line's first point, keeps its faces; the path ends with the cell beyond the
    // last point.
    const std::vector<SkPRConnUnitHandle> units = m.Units();
    ASSERT_EQ(units.size(), 18u);
    for (int k = 0; k < 9; ++k)
    {
        const int face = k + 1;
        EXPECT_TRUE(SkPRConnUnit_GetIsRight(units[k]));
        EXPECT_EQ(SkPRConnUnit_GetPlaneI(units[k]), face);
        EXPECT_EQ(SkPRConnUnit_GetPlaneJ(units[k]), 4);
        // Left units in reverse path order.
        SkPRConnUnitHandle left = units[17 - k];
        EXPECT_FALSE(SkPRConnUnit_GetIsRight(left));
        EXPECT_EQ(SkPRConnUnit_GetPlaneI(left), face);
        EXPECT_EQ(SkPRConnUnit_GetPlaneJ(left), 5);
        EXPECT_EQ(SkPRConnUnit_GetLength(left), SkPRConnUnit_GetLength(units[k]));
        EXPECT_EQ(m.UnitOf(units[k]).id, k);
        EXPECT_EQ(m.UnitOf(left).id, 17 - k);
    }
    // The units follow the line without gaps: 10 m per cell after the first one.
    EXPECT_NEAR(SkPRConnUnit_GetLength(units[1]), 10.0f, 1e-5f);
    for (int i = 0; i <= 10; ++i)
    {
        const PlaneTwo::CellRef c = m.PlaneCell(i, 5);
        EXPECT_EQ(c.unit->validV[c.k], i >= 1 && i <= 9 ? 0 : 1) << i;
        EXPECT_EQ(c.unit->validS[c.k], 1) << i;
    }
    // River width off: the ends stay open and no cell leaves the plane; left laterals off: the
    // left bank line at y = 68 closes nothing.
    EXPECT_FALSE(m.Conn().UsesRiverWidth());
    EXPECT_FALSE(m.Conn().LeftLaterals());
    for (int i = 0; i <= 10; ++i)
    {
        EXPECT_TRUE(m.PlaneValid(i, 4));
        const PlaneTwo::CellRef north = m.PlaneCell(i, 7);
        EXPECT_EQ(north.unit->validV[north.k], 1);
    }
}

// Unit of the right or left bank that begins at s (the units' starts are worked in the layout
// test above).
CPRConnUnit &UnitAt(Model &m, bool right, double s)
{
    for (SkPRConnUnitHandle u : m.Units())
    {
        CPRConnUnit &unit = m.UnitOf(u);
        if ((unit.isRight != 0) == right && unit.s == s)
            return unit;
    }
    ADD_FAILURE() << "no unit at " << s;
    return m.UnitOf(m.Units().front());
}

struct SectionCase
{
    const char *name;
    uint8_t side;
    double s1;
    double s2;
    int reverse;
    // Width, width select and enabled flag expected of the units beginning at these distances.
    std::vector<std::tuple<double, float, uint8_t, uint8_t>> expected;
};

class PRConnOverflowSection : public testing::TestWithParam<SectionCase>
{
};

TEST_P(PRConnOverflowSection, NarrowsTheUnitsItCovers)
{
    const SectionCase &c = GetParam();
    Model m;
    m.BuildRiver();
    SkRiver_SetEnableOverflowSection(m.river, c.s1, c.s2, c.side, 0);
    SkRiver_SetEnableReverseOverflow(m.river, c.reverse);
    m.Connect();
    for (const auto &[s, width, select, enabled] : c.expected)
    {
        const CPRConnUnit &unit = UnitAt(m, c.side == 1, s);
        EXPECT_NEAR(unit.width, width, 1e-5f) << s;
        EXPECT_EQ(unit.widthSelect, select) << s;
        EXPECT_EQ(unit.enabled, enabled) << s;
    }
}

// Right-bank units begin at s = 0, 5, 7, 10, 15, 17, ... (lengths 5, 2, 3, 5, 2, 3, ...); left-
// bank units at s = 0, 5, 7, 10, 15, 17, ... with lengths 5, 2, 3, 5, 2, 3, ... as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, PRConnOverflowSection,
    testing::Values(
        SectionCase{"InsideOneUnit", 1, 1.0, 2.0, 0, {{0.0, 4.0f, 3, 1}, {5.0, 2.0f, 0, 1}}},
        SectionCase{"AcrossThreeUnits", 1, 6.0, 16.0, 0,
                    {{5.0, 1.0f, 3, 1}, {7.0, 0.0f, 3, 0}, {10.0, 0.0f, 3, 0}, {15.0, 1.0f, 3, 1}, {17.0, 3.0f, 0, 1}}},
        SectionCase{"LeftBankIdsFallWithDistance", 0, 6.0, 16.0, 0,
                    {{5.0, 1.0f, 3, 1}, {7.0, 0.0f, 3, 0}, {10.0, 0.0f, 3, 0}, {15.0, 1.0f, 3, 1}, {17.0, 3.0f, 0, 1}}},
        SectionCase{"NarrowedBelowATenthIsDisabled", 1, 10.0, 14.95, 0, {{10.0, 0.0f, 3, 0}}},
        SectionCase{"WithReverseOverflowItStaysEnabled", 1, 10.0, 14.95, 1, {{10.0, 0.0f, 2, 1}}},
        // A section beyond every unit narrows nothing.
        SectionCase{"MissingEveryUnit", 1, 200.0, 210.0, 0, {{87.0, 3.0f, 3, 1}}}),
    [](const testing::TestParamInfo<SectionCase> &info) { return std::string(info.param.name); });

class PRConnOutline : public testing::Test
{
protected:
    void SetUp() override
    {
        engine_test::LogCapture::Start();
    }
    void TearDown() override { engine_test::LogCapture::Stop(); }
};

TEST_F(PRConnOutline, AClosedOutlineLogsNothing)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    EXPECT_TRUE(engine_test::LogCapture::Logged().empty());
}

TEST_F(PRConnOutline, AnOpenEndRemovesNothingOutsideTheBoxOfItsCrossings)
{
    Model m;
    m.BuildRiver();
    SkRiver_SetRiverId(m.river, 7);
    // A terminal cell at the back leaves that end open: the fill between the banks would run out
    // of the river's last cell into the plane.
    m.Connect(1, [](SkPRConnHandle c) { SkPRConn_SetEnableTerminalUnit(c, 0, 10, 5, 1); });

    for (int j = m.ground.jMin; j <= m.ground.jMax; ++j)
    {
        for (int i = m.ground.iMin; i <= m.ground.iMax; ++i)
        {
            // The box of the crossing records: the bank rows 3 and 6 from the first cell to the last.
            const bool river = i >= 0 && i <= 9 && j >= 3 && j <= 6;
            EXPECT_EQ(m.Plane().GetCellValid(i, j), river ? 0 : 1) << i << ", " << j;
        }
    }
    const std::vector<engine_test::LoggedLine> log = engine_test::LogCapture::Logged();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, 5);
    EXPECT_EQ(log[0].text, "Plane-river connector, riverId=7: the river's outline is not closed; cells are removed only "
                           "within i=0..9, j=3..6\n");
}

struct DrawCapture
{
    std::vector<int> lineColours;
    std::vector<int> pointColours;
};
DrawCapture g_draw;

void CapturePoint(void *, double, double, int colour)
{
    g_draw.pointColours.push_back(colour);
}
void CaptureLine(void *, double, double, double, double, int colour)
{
    g_draw.lineColours.push_back(colour);
}

TEST(PRConnDrawing, UnitsAreDrawnInTheirBankAndStateColours)
{
    SkDrawHandlerTable table{};
    table.point = CapturePoint;
    table.line = CaptureLine;
    SkCtrl_SetDrawHandlers(&table);
    g_draw = {};
    {
        Model m;
        m.BuildRiver();
        // Narrowed units of the right bank are drawn in the idle colour.
        SkRiver_SetEnableOverflowSection(m.river, 1.0, 2.0, 1, 0);
        m.Connect();
    }
    SkCtrl_SetDrawHandlers(nullptr);
    auto count = [](int colour)
    {
        int n = 0;
        for (int c : g_draw.lineColours)
            n += c == colour ? 1 : 0;
        return n;
    };
    // Four rectangle sides and one line to the bank point per unit.
    EXPECT_EQ(count(0xC08080), 5);
    EXPECT_EQ(count(0xC08000), 26 * 5);
    EXPECT_EQ(count(0xC04000), 27 * 5);
    EXPECT_FALSE(g_draw.pointColours.empty());
}

} // namespace
} // namespace prconn::test
