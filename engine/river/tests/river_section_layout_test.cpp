// Sections laid out along a river: order, plan points and interpolated sections.
#include "river/river_section_layout.h"
#include "section_fixtures.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace RiverOne::test
{
namespace
{

// Levee points at x = -5 and x = 5 about the centre line.
const std::vector<float> kChannel = {-5, 3, 0, 0, 5, 3};

// The layout is handed the three lines while they are still empty, yet it reads points appended to
// them later and writes points back, so it works on the fixture's own lines and not on copies.
class Layout : public testing::Test
{
protected:
    CChainageLine m_centre;
    CChainageLine m_first;
    CChainageLine m_second;
    // Declared after the lines because members are initialised in declaration order.
    CRiverSectionLayout m_layout{m_centre, m_first, m_second};

    // The section is moved into the layout, so it can't be used here afterwards. Positions may
    // come in any order, since ArrangeSections sorts them.
    void AddAt(double s)
    {
        auto section = Polyline(kChannel, 0.1f);
        section->SetPosition(s);
        m_layout.Add(std::move(section));
    }
    void EastwardCentreLine()
    {
        // Chainage s lies at x = 1000 + s, so the expected x follows directly from a section's
        // position.
        m_centre.Append(0.0, 1000.0, 2000.0);
        m_centre.Append(100.0, 1100.0, 2000.0);
    }
    std::vector<double> Positions() const
    {
        std::vector<double> s;
        for (std::size_t i = 0; i < m_layout.Count(); ++i)
        {
            s.push_back(m_layout.At(i).GetPosition());
        }
        return s;
    }
};

TEST_F(Layout, SectionsComeOutSortedAndBuilt)
{
    EastwardCentreLine();
    for (double s : {90.0, 30.0, 60.0, 10.0})
    {
        AddAt(s);
    }
    m_layout.ArrangeSections();
    EXPECT_EQ(Positions(), (std::vector<double>{10.0, 30.0, 60.0, 90.0}));
    for (std::size_t i = 0; i < m_layout.Count(); ++i)
    {
        EXPECT_TRUE(m_layout.At(i).IsBuilt());
    }
}

TEST_F(Layout, BankPointsFromTheCentreLine)
{
    EastwardCentreLine();
    AddAt(60.0);
    AddAt(20.0);
    m_layout.ArrangeSections();
    // Sorting puts the section at 20 first, so index 1 is the one at 60 although it was added
    // first.
    const CRiverTraverse &s = m_layout.At(1);
    EXPECT_EQ(s.GetLeftOffset(), -5.0);
    EXPECT_EQ(s.GetRightOffset(), 5.0);
    EXPECT_DOUBLE_EQ(s.GetCentrePoint().x, 1060.0);
    EXPECT_DOUBLE_EQ(s.GetCentrePoint().y, 2000.0);
    // Looking east, right is south.
    EXPECT_DOUBLE_EQ(s.GetRightBankPoint().x, 1060.0);
    EXPECT_DOUBLE_EQ(s.GetRightBankPoint().y, 1995.0);
    EXPECT_DOUBLE_EQ(s.GetLeftBankPoint().x, 1060.0);
    EXPECT_DOUBLE_EQ(s.GetLeftBankPoint().y, 2005.0);
    // The side lines hold the bank points and the midpoint between the sections.
    ASSERT_EQ(m_first.Points().size(), 3u);
    // The sections at 20 and 60 give the midpoint (20 + 60) / 2 = 40. The first line follows the
    // right bank, the second the left.
    EXPECT_EQ(m_first.Points()[1].key, 40.0);
    EXPECT_DOUBLE_EQ(m_first.Points()[1].y, 1995.0);
    ASSERT_EQ(m_second.Points().size(), 3u);
    EXPECT_DOUBLE_EQ(m_second.Points()[2].y, 2005.0);
}

TEST_F(Layout, ShortCentreSegmentGivesNoOffset)
{
    m_centre.Append(0.0, 5.0, 5.0);
    // The segment is only 1e-7 long, too short to give a direction, so both bank points stay on
    // the centre point. With a direction they would lie at y = 0 and y = 10.
    m_centre.Append(10.0, 5.0 + 1e-7, 5.0);
    AddAt(5.0);
    m_layout.ArrangeSections();
    const CRiverTraverse &s = m_layout.At(0);
    EXPECT_NEAR(s.GetRightBankPoint().y, 5.0, 1e-9);
    EXPECT_NEAR(s.GetLeftBankPoint().y, 5.0, 1e-9);
}

TEST_F(Layout, CentreLineFromBothSideLines)
{
    // With the centre line left empty the layout works the other way round and derives it from the
    // side lines.
    m_first.Append(0.0, 0.0, -5.0);
    m_first.Append(100.0, 100.0, -5.0);
    m_second.Append(0.0, 0.0, 7.0);
    m_second.Append(50.0, 50.0, 9.0);
    m_second.Append(100.0, 100.0, 7.0);
    AddAt(25.0);
    AddAt(75.0);
    m_layout.ArrangeSections();
    // Point by point the mean of the two lines.
    ASSERT_FALSE(m_centre.Points().empty());
    for (const ChainagePoint &p : m_centre.Points())
    {
        const MapPoint a = m_first.Interpolate(p.key);
        const MapPoint b = m_second.Interpolate(p.key);
        EXPECT_DOUBLE_EQ(p.x, (a.x + b.x) / 2.0) << p.key;
        EXPECT_DOUBLE_EQ(p.y, (a.y + b.y) / 2.0) << p.key;
    }
    // The first line has points at 0 and 100 only, but the centre line also takes the second
    // line's key 50, where y is (-5 + 9) / 2 = 2.
    ASSERT_EQ(m_centre.Points().size(), 3u);
    EXPECT_EQ(m_centre.Points()[1].key, 50.0);
    EXPECT_DOUBLE_EQ(m_centre.Points()[1].y, 2.0);
    const CRiverTraverse &s = m_layout.At(0);
    // At chainage 25 the second line is halfway from 7 to 9, so 8, and its mean with -5 is 1.5.
    EXPECT_DOUBLE_EQ(s.GetCentrePoint().y, 1.5);
    EXPECT_DOUBLE_EQ(s.GetRightBankPoint().y, -5.0);
    EXPECT_DOUBLE_EQ(s.GetLeftBankPoint().y, 8.0);
}

struct SubdivideCase
{
    double dxMax;
    std::vector<double> given;
    std::vector<double> expected;
};

TEST_F(Layout, Subdivision)
{
    // A gap is split into the fewest equal parts no longer than dxMax: 25 m at a limit of 10 gives
    // three parts of 25 / 3, 20 m gives two, and a gap of exactly 10 stays whole.
    const SubdivideCase cases[] = {
        {10.0, {0.0, 25.0}, {0.0, 25.0 / 3.0, 50.0 / 3.0, 25.0}},
        {10.0, {0.0, 20.0}, {0.0, 10.0, 20.0}},
        {10.0, {0.0, 10.0, 19.0}, {0.0, 10.0, 19.0}},
        {FLT_MAX, {0.0, 25.0, 5000.0}, {0.0, 25.0, 5000.0}},
        {10.0, {45.0, 0.0, 25.0}, {0.0, 25.0 / 3.0, 50.0 / 3.0, 25.0, 35.0, 45.0}},
    };
    for (const SubdivideCase &c : cases)
    {
        SCOPED_TRACE(c.given.size());
        // Arranging adds points to the side lines, so each case starts with empty lines of its
        // own.
        CChainageLine centre;
        CChainageLine first;
        CChainageLine second;
        centre.Append(0.0, 0.0, 0.0);
        centre.Append(100.0, 100.0, 0.0);
        CRiverSectionLayout layout(centre, first, second);
        for (double s : c.given)
        {
            auto section = Polyline(kChannel, 0.1f);
            section->SetPosition(s);
            layout.Add(std::move(section));
        }
        layout.ArrangeSections();
        layout.SubdivideSections(c.dxMax);
        ASSERT_EQ(layout.Count(), c.expected.size());
        for (std::size_t i = 0; i < layout.Count(); ++i)
        {
            const CRiverTraverse &s = layout.At(i);
            EXPECT_NEAR(s.GetPosition(), c.expected[i], 1e-9);
            EXPECT_TRUE(s.IsBuilt());
            // Placed from the centre line, 5 m to each side.
            EXPECT_NEAR(s.GetCentrePoint().x, c.expected[i], 1e-9);
            EXPECT_NEAR(s.GetRightBankPoint().y, -5.0, 1e-9);
            EXPECT_NEAR(s.GetLeftBankPoint().y, 5.0, 1e-9);
        }
    }
}

TEST_F(Layout, InterpolatedSectionsCarryNoPoints)
{
    EastwardCentreLine();
    AddAt(0.0);
    AddAt(30.0);
    m_layout.ArrangeSections();
    m_layout.SubdivideSections(10.0);
    ASSERT_EQ(m_layout.Count(), 4u);
    // The 30 m gap is split in three, so indices 1 and 2 are interpolated. The static_cast is
    // unchecked and holds only while the layout makes these sections of this type.
    const auto &middle = static_cast<const CRiverTraverseArbitrary &>(m_layout.At(1));
    EXPECT_TRUE(middle.IsInterpolated());
    EXPECT_EQ(middle.GetPoints(), nullptr);
    EXPECT_NE(middle.GetTable(), nullptr);
    EXPECT_NEAR(middle.GetRightBankPoint().y, 1995.0, 1e-9);
}

} // namespace
} // namespace RiverOne::test
