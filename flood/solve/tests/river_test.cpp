// River conditions: the "river" element and its transverse lines in the project file, the
// resolution of river connections after loading, the bank width, the point at a distance value
// and the range.
#include "project_test_util.h"
#include "river_test_util.h"

#include <pvx/project.h>
#include <pvx/river.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using pvx_test::attribute;
using pvx_test::degrees;
using pvx_test::element_io;
using pvx_test::meridian;
using pvx_test::parse;
using pvx_test::profile_point;
using pvx_test::section;
using pvx_test::utf8;
namespace xml = ORVA::xml;

namespace
{
// The attribute names of the element, in file order.
std::vector<std::string> attribute_names(const xml::element_ptr &element)
{
    // Reads the names by index from the attribute map, so a comparison with an expected vector
    // catches a missing, an extra and a moved attribute alike.
    std::vector<std::string> names;
    const auto map = element->attributes();
    for (int32_t i = 0; i < map->length(); ++i)
        names.push_back(utf8(map->item(i)->nodeName().c_str()));
    return names;
}

// The river saved into a document of its own; returns its element.
xml::element_ptr save_river(CPvxRiver &river)
{
    // The last argument of CPvxXmlIo is true for saving and false for loading, as in load_river.
    // The river writes its own element below the root and returns it.
    const xml::document_ptr doc = parse("<rivers/>");
    return river.Save(CPvxXmlIo(doc, doc->documentElement(), true));
}

void load_river(CPvxRiver &river, const std::string &element)
{
    river.Load(element_io(element, false));
}

// The text is pasted in unescaped, so callers must pass well-formed transverseLine elements.
std::string sections(const std::string &lines)
{
    return "<river name='R'><transverseLines>" + lines + "</transverseLines></river>";
}

// The blanks around the comma are part of the test: the loader has to read this as x = 1.5 and y =
// -2.
const char kPoint[] = "<point type='1' roughness='0.04'>1.5 , -2</point>";

// --- the "river" element ------------------------------------------------------------------------

TEST(PvxsolveRiver, SavedAttributesFollowTheRiverOrder)
{
    // A null project is enough here, as saving and loading one river do not need its neighbours;
    // only the connection tests build a project.
    CPvxFallingRiver river(nullptr);
    const xml::element_ptr element = save_river(river);
    const std::vector<std::string> expected = {"name",
                                               "riverId",
                                               "viewItems",
                                               "inflow",
                                               "downstreamToeWaterLevel",
                                               "slope",
                                               "isCriticalFlow",
                                               "closeDownstreamToe",
                                               "enableConnectionToDrain",
                                               "valid",
                                               "centerLineStyle",
                                               "leftLineStyle",
                                               "rightLineStyle",
                                               "transverseLineStyle",
                                               "maxTransverseInterval",
                                               "depthValidMin",
                                               "areaValidMin",
                                               "flowGraphMin",
                                               "flowGraphMax",
                                               "upperRiverId",
                                               "upperRiverDistance",
                                               "confluenceIsLeft",
                                               "upperRiverIsLeft",
                                               "mainstreamRiverId",
                                               "mainstreamRiverDistance",
                                               "distributaryIsLeft",
                                               "mainstreamRiverIsLeft",
                                               "distributaryRatio",
                                               "distributaryLimit",
                                               "steadyFlowAlpha",
                                               "steadyFlowBeta"};
    // Compares the whole list at once, so a new attribute must also be entered above at its place
    // in the file.
    EXPECT_EQ(attribute_names(element), expected);

    // The defaults, with the unset optional values as empty texts.
    const std::vector<std::pair<const wchar_t *, const char *>> texts = {{L"riverId", "-1"},
                                                                         {L"viewItems", "127"},
                                                                         {L"slope", ""},
                                                                         {L"isCriticalFlow", "True"},
                                                                         {L"closeDownstreamToe", "False"},
                                                                         {L"enableConnectionToDrain", "True"},
                                                                         {L"maxTransverseInterval", "200"},
                                                                         {L"depthValidMin", "0.01"},
                                                                         {L"areaValidMin", "0.003"},
                                                                         {L"flowGraphMin", ""},
                                                                         {L"flowGraphMax", ""},
                                                                         {L"upperRiverId", "-1"},
                                                                         {L"mainstreamRiverId", "-1"},
                                                                         {L"distributaryLimit", ""},
                                                                         {L"steadyFlowAlpha", "1"},
                                                                         {L"steadyFlowBeta", "1"}};
    for (const auto &[name, text] : texts)
        EXPECT_EQ(attribute(element, name), text) << utf8(name);

    // The lines and the (empty) list of sections are child elements in that order.
    std::vector<std::string> children;
    // Walks the direct children only. The three line elements are expected even though this river
    // has no points, so an empty line is still written.
    for (xml::node_ptr node = element->firstChild(); node; node = node->nextSibling())
        children.push_back(utf8(node->nodeName().c_str()));
    EXPECT_EQ(children, (std::vector<std::string>{"centerLine", "leftLine", "rightLine", "transverseLines"}));
}

TEST(PvxsolveRiver, TransverseLinesAreWrittenInTheKernelForms)
{
    CPvxFallingRiver river(nullptr);
    CPvxTransverseLineInfo info;
    info.id = L"No. 7";
    info.distance = 1234.5;
    info.left = degrees(35.5, 139.25);
    info.right = degrees(-35.125, 139.75);
    info.hqCoefA = 2.5;
    info.hqUpperLimitQ = 300;
    // The value 1000001 has seven digits, which six-digit formatting would shorten to 1e+06. A
    // float holds it exactly, being below 16777216, so the text can be checked digit for digit.
    info.HQTable = {{1.5f, 20}, {2, 1000001}};
    info.useHQTable = true;
    info.invDesignedGradient = 800;
    // The smart pointer takes over the new object, and the river's list below shares it by
    // reference count. The profile is not part of the info and is set on the line itself.
    CPvxTransverseLinePtr line(new CPvxTransverseLine(info));
    line->m_profile = {profile_point(-1.25, 10.5, 1, 0.035f), profile_point(3, 2)};
    river.m_transverseLines.value = {line};

    const xml::element_ptr element = save_river(river);
    const xml::element_ptr saved(xml::selectNode(element, L"transverseLines/transverseLine"));
    ASSERT_TRUE(static_cast<bool>(saved));
    // The unset hqCoefB, hqLimitQ and dischargeCoefTheta are left out altogether, unlike the unset
    // values of the river element, which are saved as empty texts. The untouched
    // dischargeCoefAlpha does appear, because its default is 1 and not NaN.
    EXPECT_EQ(attribute_names(saved),
              (std::vector<std::string>{"id", "distance", "left", "right", "interpolated", "hqCoefA",
                                        "hqUpperLimitQ", "useHQTable", "HQTable", "dischargeCoefAlpha",
                                        "invDesignedGradient"}));
    EXPECT_EQ(attribute(saved, L"distance"), "1234.5");
    // Positions are held in radians but written as latitude,longitude in degrees, without a blank
    // after the comma.
    EXPECT_EQ(attribute(saved, L"left"), "35.5,139.25");
    EXPECT_EQ(attribute(saved, L"right"), "-35.125,139.75");
    // Transverse lines write lower-case true and false, while the river element writes True and
    // False.
    EXPECT_EQ(attribute(saved, L"interpolated"), "false");
    EXPECT_EQ(attribute(saved, L"useHQTable"), "true");
    // The leading blank is expected: each number is written with a blank before it, as x then y of
    // each pair.
    EXPECT_EQ(attribute(saved, L"HQTable"), " 1.5 20 2 1000001");
    EXPECT_EQ(attribute(saved, L"dischargeCoefAlpha"), "1");

    const xml::node_list_ptr points = xml::selectNodes(saved, L"point");
    // A fatal check, because the lines below take the first point out of the list.
    ASSERT_EQ(xml::safeGetLength(points), 2);
    const xml::element_ptr first(points->item(0));
    EXPECT_EQ(utf8(xml::textNodeValue(xml::node_ptr(first))), "-1.25,10.5");
    EXPECT_EQ(attribute(first, L"type"), "1");
    // Roughness is a float and must be written in its short form; widened to double it would read
    // about 0.0350000001.
    EXPECT_EQ(attribute(first, L"roughness"), "0.035");

    // Loaded again, the unset values stay unset and the set ones come back.
    CPvxFallingRiver again(nullptr);
    // The document passed here is an unrelated one, so the load has to work from the element
    // alone.
    again.Load(CPvxXmlIo(parse("<x/>"), element, false));
    ASSERT_EQ(again.m_transverseLines.value.size(), 1u);
    // A reference into the list of the second river, valid only while that river keeps the line.
    const CPvxTransverseLineInfo &back = again.m_transverseLines.value[0]->m_info;
    EXPECT_EQ(utf8(back.id.GetString()), "No. 7");
    EXPECT_EQ(back.distance, 1234.5);
    // The angle went from radians to degrees text and back, so the last bits may differ. Near 0.62
    // neighbouring doubles lie about 1.1e-16 apart, which leaves room for a few rounding steps.
    EXPECT_NEAR(back.left.latitude, info.left.latitude, 1e-15);
    EXPECT_NEAR(back.right.longitude, info.right.longitude, 1e-15);
    EXPECT_EQ(back.hqCoefA, 2.5);
    // NaN marks an unset coefficient. It compares unequal even to itself, so EXPECT_EQ could not
    // test for it.
    EXPECT_TRUE(std::isnan(back.hqCoefB));
    EXPECT_TRUE(std::isnan(back.hqLimitQ));
    EXPECT_EQ(back.hqUpperLimitQ, 300);
    EXPECT_TRUE(std::isnan(back.dischargeCoefTheta));
    EXPECT_EQ(back.invDesignedGradient, 800);
    ASSERT_EQ(back.HQTable.size(), 2u);
    EXPECT_EQ(back.HQTable[0].x, 1.5f);
    EXPECT_EQ(back.HQTable[1].y, 1000001.0f);
    EXPECT_TRUE(back.useHQTable);
    const CPvxProfile &profile = again.m_transverseLines.value[0]->m_profile;
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_EQ(profile[0].x, -1.25);
    EXPECT_EQ(profile[0].roughness, 0.035f);
    // The second point was built with the helper's default type 0, which has to be written and
    // read like any other, since a point that lacks an attribute costs the whole line.
    EXPECT_EQ(profile[1].type, 0);
}

TEST(PvxsolveRiver, IncompleteTransverseLinesAreSkipped)
{
    // Of the six lines only a and e survive. A fault drops the line it occurs in, and reading goes
    // on with the next; line c is lost although its first point is good.
    CPvxFallingRiver river(nullptr);
    load_river(river, sections(
                          // Read, with the trimmed id.
                          "<transverseLine id=' a ' distance='100' left='35 , 139' right='35,139.02'>" +
                          std::string(kPoint) + "</transverseLine>" +
                          // No "left".
                          "<transverseLine id='b' distance='200' right='35,139'/>" +
                          // A point without "roughness".
                          "<transverseLine id='c' distance='300' left='35,139' right='35,139.02'>" + kPoint +
                          "<point type='0'>2,3</point></transverseLine>" +
                          // A distance that is no number, then no id.
                          "<transverseLine id='d' distance='far' left='35,139' right='35,139.02'/>" +
                          "<transverseLine distance='500' left='35,139' right='35,139.02'/>" +
                          // Read, without points.
                          "<transverseLine id='e' distance='600' left='35,139' right='35,139.02'/>"));
    const CPvxTransverseLineList &lines = river.m_transverseLines.value;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(utf8(lines[0]->m_info.id.GetString()), "a");
    // The text was '35 , 139', so blanks around the comma are allowed in positions as well as in
    // points.
    EXPECT_NEAR(lines[0]->m_info.left.latitude, degrees(35, 139).latitude, 1e-15);
    ASSERT_EQ(lines[0]->m_profile.size(), 1u);
    EXPECT_EQ(lines[0]->m_profile[0].x, 1.5);
    EXPECT_EQ(lines[0]->m_profile[0].y, -2);
    EXPECT_EQ(lines[0]->m_profile[0].type, 1);
    EXPECT_EQ(utf8(lines[1]->m_info.id.GetString()), "e");
    // A line without points is kept with an empty profile, so code that uses a profile must cope
    // with having no points.
    EXPECT_TRUE(lines[1]->m_profile.empty());
    // Only the river's list holds each line.
    EXPECT_EQ(lines[0]->get_ref_count(), 1);
}

TEST(PvxsolveRiver, OptionalTransverseLineValuesAndTheStageTable)
{
    // The attributes are pasted into an otherwise complete line; the other fields are what loading
    // must give, with pairs as the number of table entries.
    struct Case
    {
        const char *attributes;
        bool interpolated;
        size_t pairs;
        bool useHQTable;
    };
    // For interpolated, '1' counts as true and 'yes' as false; useHQTable also takes 'TRUE'. The
    // numbers are read in pairs, so '1 2 3 4' gives 2 entries. An odd count, a word or an infinite
    // value drops the whole table, not just the bad pair, and useHQTable then ends as false
    // although the text says true. With '0' the table is kept but not used.
    const Case cases[] = {
        {"", false, 0, false},
        {"interpolated='1' useHQTable='TRUE' HQTable=' 1 2 3 4 '", true, 2, true},
        {"interpolated='yes' useHQTable='true' HQTable='1 2'", false, 1, false},
        {"useHQTable='true' HQTable='1 2 3'", false, 0, false},
        {"useHQTable='true' HQTable='1 2 3 x'", false, 0, false},
        {"useHQTable='true' HQTable='1 2 inf 4'", false, 0, false},
        {"useHQTable='0' HQTable='1 2 3 4'", false, 2, false},
    };
    for (const Case &c : cases)
    {
        // A fresh river for each case, so that no line of an earlier case is counted.
        CPvxFallingRiver river(nullptr);
        load_river(river,
                   sections(std::string("<transverseLine id='a' distance='1' left='35,139' right='35,139' ") +
                            c.attributes + "/>"));
        ASSERT_EQ(river.m_transverseLines.value.size(), 1u) << c.attributes;
        const CPvxTransverseLineInfo &info = river.m_transverseLines.value[0]->m_info;
        EXPECT_EQ(info.interpolated, c.interpolated) << c.attributes;
        EXPECT_EQ(info.HQTable.size(), c.pairs) << c.attributes;
        EXPECT_EQ(info.useHQTable, c.useHQTable) << c.attributes;
        // Neither attribute is given in these cases: the coefficient stays NaN, whereas alpha gets
        // its default of 1.
        EXPECT_TRUE(std::isnan(info.hqCoefA)) << c.attributes;
        EXPECT_EQ(info.dischargeCoefAlpha, 1.0) << c.attributes;
    }
}

TEST(PvxsolveRiver, RiverAttributesLoad)
{
    CPvxFallingRiver river(nullptr);
    load_river(river,
               "<river name='Main' riverId='4' viewItems='3' slope='0.001' isCriticalFlow='False' "
               "closeDownstreamToe='True' valid='False' maxTransverseInterval='50' depthValidMin='0.02' "
               "upperRiverId='9' upperRiverDistance='120.5' mainstreamRiverIsLeft='True' "
               "distributaryRatio='2 0 0 100 50' distributaryLimit='' steadyFlowBeta='0.5' "
               "appearTime='5' onewayRtoP='True' prConnExpressionOfRiverLine='1'>"
               "<centerLine><coord>0.61 2.43</coord><coord>0.612 2.431</coord></centerLine></river>");
    EXPECT_EQ(utf8(river.m_name.value.GetString()), "Main");
    EXPECT_EQ(river.m_riverId.value, 4);
    EXPECT_EQ(river.m_viewItems.value, 3u);
    // The set flag tells a value that was given from one that is absent. An empty text counts as
    // absent, which the check of distributaryLimit below shows.
    EXPECT_TRUE(river.m_slope.set);
    EXPECT_EQ(river.m_slope.value, 0.001);
    EXPECT_FALSE(river.m_isCriticalFlow.value);
    EXPECT_TRUE(river.m_closeDownstreamToe.value);
    EXPECT_FALSE(river.IsValid());
    EXPECT_EQ(river.m_maxTransverseInterval.value, 50);
    // Compared with a float literal, because 0.02f and the double 0.02 are different numbers.
    EXPECT_EQ(river.m_depthValidMin.value, 0.02f);
    EXPECT_EQ(river.m_upperRiverId.value, 9);
    EXPECT_EQ(river.m_upperRiverDistance.value, 120.5);
    EXPECT_TRUE(river.m_mainstreamRiverIsLeft.value);
    // The text '2 0 0 100 50' holds five numbers but gives 2 entries: the leading 2 is the count,
    // and the pairs 0 0 and 100 50 follow.
    EXPECT_EQ(river.m_distributaryRatio.value.size(), 2u);
    EXPECT_FALSE(river.m_distributaryLimit.set);
    EXPECT_EQ(river.m_steadyFlowBeta.value, 0.5f);
    // Each coord element gives one point of the line.
    EXPECT_EQ(river.m_centerLine.points.size(), 2u);
    // A river element carries none of these.
    EXPECT_EQ(river.m_appearTime.value, 0);
    // The element above sets these to 5, True and 1, so finding the defaults shows that the
    // attributes were passed over. They are also absent from the list of saved names.
    EXPECT_FALSE(river.m_onewayRtoP.value);
    EXPECT_EQ(river.m_prConnExpressionOfRiverLine.value, 0);
}

// --- connections --------------------------------------------------------------------------------

// A river of another kind that takes a connection from any river, or from none.
class OtherRiver : public CPvxRiver
{
public:
    // The first base argument is this kind's own name; the project is handed on as it is for the
    // falling rivers.
    OtherRiver(CPvxProject *project, bool accepts) : CPvxRiver(L"otherRiver", project), m_accepts(accepts) {}
    // The river that is named by an id is asked, with the naming river as the argument. The answer
    // here ignores that argument, so a test can fix it in advance.
    bool AcceptsConnectionFrom(const CPvxBaseRiver &) const override { return m_accepts; }

private:
    bool m_accepts;
};

// Builds rivers directly in the managers of an empty project, so that a test controls ids,
// validity and order without a project file. Connections exist only after resolve().
class PvxsolveRiverConnections : public ::testing::Test
{
protected:
    // The result of FindManager is dereferenced unchecked, so M must be a manager type that the
    // project's folder holds.
    template <class M> M &manager() { return *project.Folder().FindManager<M>(); }

    // R comes first so that it can be named while M and A are deduced; the extra arguments go to
    // the constructor of R after the project.
    template <class R = CPvxFallingRiver, class M, class... A>
    R *add(M &target, int32_t id, bool valid, A... args)
    {
        auto river = std::make_unique<R>(&project, args...);
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. The
        // manager owns the river from then on, and the pointer is good while the river stays in
        // its list.
        R *raw = river.get();
        raw->m_riverId.value = id;
        raw->m_valid.value = valid;
        // Appending makes the order of the add calls the search order within one manager.
        target.Children().push_back(std::move(river));
        return raw;
    }
    CPvxFallingRiver *falling(int32_t id, bool valid = true)
    {
        return add(manager<CPvxFallingRiverMgr>(), id, valid);
    }

    void resolve()
    {
        // Each manager resolves its own rivers but is given the full list, since an id may name a
        // river of another manager. Call this again after changing an id or a valid flag.
        for (CPvxBaseRiverMgr *m : project.RiverManagers())
            m->ResolveConnections(project.RiverManagers());
    }

    // Declared before the project, which takes its address: members are built in this order and
    // destroyed in reverse, so the settings outlive the project.
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
};

TEST_F(PvxsolveRiverConnections, TheFirstRiverOfAnIdDecidesEvenWhenInvalid)
{
    CPvxFallingRiver *a = falling(1);
    a->m_upperRiverId.value = 5;
    a->m_mainstreamRiverId.value = 6;
    // This invalid river is found first for id 5. The valid one added next has the same id but
    // must not step in for it.
    CPvxFallingRiver *invalid = falling(5, false);
    falling(5);
    CPvxFallingRiver *mainstream = falling(6);
    falling(6);
    resolve();
    EXPECT_EQ(a->UpperRiver(), nullptr);
    EXPECT_FALSE(a->HasUpperRiver());
    // Two valid rivers have id 6, and the earlier one is taken.
    EXPECT_EQ(a->MainstreamRiver(), mainstream);

    // Only the flag changes. The stored connection follows after another resolve(), and it goes to
    // the first river of id 5, not to the one that was valid all along.
    invalid->m_valid.value = true;
    resolve();
    EXPECT_EQ(a->UpperRiver(), invalid);
    EXPECT_TRUE(a->HasUpperRiver());
}

TEST_F(PvxsolveRiverConnections, ManagersAreSearchedInListOrder)
{
    // The ditches come after the diffusional rivers, whatever the order of adding.
    CPvxFallingRiver *a = falling(1);
    a->m_upperRiverId.value = 7;
    CPvxFallingRiver *late = add(manager<CPvxDitchMgr>(), 7, true);
    // Added after the ditch but found before it. Its refusal ends the search: the ditch with the
    // same id 7 is not tried, so no connection results.
    OtherRiver *refusing = add<OtherRiver>(manager<CPvxDiffusionalRiverMgr>(), 7, true, false);
    resolve();
    EXPECT_EQ(a->UpperRiver(), nullptr);

    // With the refusing river renumbered, id 7 is found only among the ditches, and the falling
    // river held there accepts.
    refusing->m_riverId.value = 8;
    resolve();
    EXPECT_EQ(a->UpperRiver(), late);
}

TEST_F(PvxsolveRiverConnections, OwnUnknownAndForeignIdsGiveNoConnection)
{
    CPvxFallingRiver *own = falling(1);
    // A river that names its own id must not become its own upper river, even though the id exists
    // and the river is valid.
    own->m_upperRiverId.value = 1;
    // No river here has the id 99.
    own->m_mainstreamRiverId.value = 99;
    // A river of another kind naming a falling river: the falling river refuses it.
    OtherRiver *other = add<OtherRiver>(manager<CPvxDiffusionalRiverMgr>(), 2, true, true);
    other->m_upperRiverId.value = 1;
    resolve();
    EXPECT_EQ(own->UpperRiver(), nullptr);
    EXPECT_EQ(own->MainstreamRiver(), nullptr);
    // Being built with accepts = true does not help this river, because the question goes to the
    // falling river that it names.
    EXPECT_EQ(other->UpperRiver(), nullptr);
}

TEST_F(PvxsolveRiverConnections, LoadingAProjectResolvesTheConnections)
{
    // No resolve() is called here. The tributary names id 1 before that river has been read, so
    // connections can be settled only once all rivers are loaded.
    ASSERT_TRUE(
        project.Load(parse("<pluvix><conditions><rivers>"
                           "<river name='tributary' riverId='2' upperRiverId='1' mainstreamRiverId='3'/>"
                           "<river name='main' riverId='1'/>"
                           "</rivers></conditions></pluvix>")));
    const CPvxConditions &rivers = manager<CPvxFallingRiverMgr>().Children();
    ASSERT_EQ(rivers.size(), 2u);
    // The children are held as conditions, so the cast is needed to reach the connections. It is
    // unchecked and relies on this manager having loaded falling rivers.
    const auto *tributary = static_cast<CPvxFallingRiver *>(rivers[0]);
    EXPECT_EQ(tributary->UpperRiver(), rivers[1]);
    // The file has no river with id 3, and the load still succeeds.
    EXPECT_EQ(tributary->MainstreamRiver(), nullptr);
}

// --- geometry -----------------------------------------------------------------------------------

CPvxTransverseLinePtr line_of(const CPvxProfile &profile)
{
    // The distance and the position are fillers; the width cases differ only in their profiles.
    CPvxTransverseLinePtr line = section(0, 35);
    line->m_profile = profile;
    return line;
}

TEST(PvxsolveRiver, WidthOfTheLastSection)
{
    // Point type 1 is the left bank and type 2 the right bank. The width here is 9 - 1.5 = 7.5;
    // the outer point at x = 0 does not count.
    const CPvxTransverseLinePtr banks =
        line_of({profile_point(0, 5), profile_point(1.5, 2, 1), profile_point(5, 0), profile_point(9, 2, 2)});
    struct Case
    {
        const char *what;
        CPvxTransverseLineList lines;
        double width;
    };
    // Only the last section matters: with a bank missing there the result is 0, although the
    // section before it would give 7.5. The first point of each bank type counts, so the crossed
    // case is 2 - 6 = -4 and not 8 - 6, and the sign is kept. In the last case 6 - 1 = 5, not 6 -
    // 3.
    const Case cases[] = {
        {"no section", {}, 0},
        {"banks", {banks}, 7.5},
        {"last without a right bank", {banks, line_of({profile_point(0, 5, 1), profile_point(4, 0)})}, 0},
        {"last without a left bank", {banks, line_of({profile_point(0, 5), profile_point(4, 0, 2)})}, 0},
        {"right bank left of the left bank",
         {line_of(
             {profile_point(2, 5, 2), profile_point(3, 0), profile_point(6, 4, 1), profile_point(8, 4, 2)})},
         -4},
        {"first bank points",
         {line_of({profile_point(1, 5, 1), profile_point(3, 0, 1), profile_point(6, 4, 2)})},
         5},
    };
    for (const Case &c : cases)
    {
        CPvxFallingRiver river(nullptr);
        river.m_transverseLines.value = c.lines;
        // Exact comparison works because these x values and their differences are exact in binary.
        EXPECT_EQ(river.GetWidth(), c.width) << c.what;
    }
}

TEST(PvxsolveRiver, PointAtADistance)
{
    CPvxSimulation simulation(1, degrees(35, 139));
    CPvxFallingRiver river(nullptr);
    // The section runs from 138.99 to 139.03 along latitude 35.03 and so crosses both bank lines.
    // Neither line has a point at that latitude; the results must come from the crossings.
    river.m_transverseLines.value = {section(1000, 35.03)};
    river.m_leftLine.points = meridian(139.00, {35.0, 35.1});
    river.m_rightLine.points = meridian(139.02, {35.0, 35.1});
    // A failed ASSERT_TRUE returns only from the lambda, so the checks after a call still run.
    const auto expect_at = [&](double latitude, double longitude)
    {
        ORVA::latlon point;
        ASSERT_TRUE(river.GetPointAtDistance(simulation, 1000, point));
        // The tolerance is in radians; 1e-12 is a few micrometres on the ground.
        EXPECT_NEAR(point.latitude, degrees(latitude, 0).latitude, 1e-12);
        EXPECT_NEAR(point.longitude, degrees(0, longitude).longitude, 1e-12);
    };

    // Without a centre line, the middle of the two bank points.
    expect_at(35.03, 139.01);
    // With one bank line only, its point.
    river.m_rightLine.points.clear();
    expect_at(35.03, 139.00);
    // The centre line when it has points.
    river.m_centerLine.points = meridian(139.015, {35.0, 35.1});
    // The left line still has its points, so this also shows that the centre line goes before the
    // banks.
    expect_at(35.03, 139.015);

    ORVA::latlon point;
    // The lines and the section stay as they were; only the projection is replaced, so the failure
    // below comes from that.
    simulation.projection = std::make_unique<Projection::CUtm>();
    EXPECT_FALSE(river.GetPointAtDistance(simulation, 1000, point));
    CPvxFallingRiver empty(nullptr);
    // A new simulation is used because the projection of the first has been replaced. The failure
    // is then due to the river, which has neither sections nor lines.
    EXPECT_FALSE(empty.GetPointAtDistance(CPvxSimulation(1, degrees(35, 139)), 1000, point));
}

TEST(PvxsolveRiver, RangeIsTheUnionOfTheThreeLines)
{
    CPvxFallingRiver river(nullptr);
    // A river without points has an invalid range, not one at zero, so callers must test
    // is_valid() before using the bounds.
    EXPECT_FALSE(river.GetRange().is_valid());
    river.m_centerLine.points = meridian(139.01, {35.0, 35.1});
    river.m_leftLine.points = meridian(139.00, {34.9, 35.05});
    river.m_rightLine.points = meridian(139.02, {35.02, 35.2});
    // The range is renewed in AfterLoad, so it has to be called after points are changed by hand.
    river.AfterLoad();
    const ORVA::latlon_range range = river.GetRange();
    // The bounds come from different lines: south 34.9 and west 139.00 from the left line, north
    // 35.2 and east 139.02 from the right one.
    EXPECT_DOUBLE_EQ(range.south, degrees(34.9, 0).latitude);
    EXPECT_DOUBLE_EQ(range.north, degrees(35.2, 0).latitude);
    EXPECT_DOUBLE_EQ(range.west, degrees(0, 139.00).longitude);
    EXPECT_DOUBLE_EQ(range.east, degrees(0, 139.02).longitude);

    // An empty line takes no part.
    river.m_leftLine.points.clear();
    // The range is built anew, not widened: south moves up from 34.9 to 35.0 and west from 139.00
    // to 139.01, both now set by the centre line.
    river.AfterLoad();
    EXPECT_DOUBLE_EQ(river.GetRange().south, degrees(35.0, 0).latitude);
    EXPECT_DOUBLE_EQ(river.GetRange().west, degrees(0, 139.01).longitude);
}

// Without two sections there is no engine river to build.
TEST(PvxsolveRiver, AFallingRiverWithoutSectionsDoesNotRegister)
{
    CPvxSimulation simulation(1, degrees(35, 139));
    CPvxFallingRiver river(nullptr);
    // Register reports this by returning false, so a caller must look at the result before relying
    // on an engine river.
    EXPECT_FALSE(river.Register(simulation));
}
} // namespace
