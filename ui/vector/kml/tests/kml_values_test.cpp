// The KML value codecs: readers of booleans, angles, colours, words, item-icon states and
// coordinates, and the texts the writers produce.
#include <orva/ui/kml/kml_objects.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ORVA;
using namespace ORVA::KML;

namespace
{
// Radians in one degree. The readers store angles in radians and the writers turn them back, so
// expected values are degrees times this: 139.5 becomes about 2.4347.
constexpr double kDegree = 0.017453292519943295;

// The first child element's text of a parent written by a writer.
std::wstring written(const xml::element_ptr &parent, const wchar_t *name)
{
    const xml::node_ptr node = parent->selectSingleNode((std::wstring(L"*[name()='") + name + L"']").c_str());
    return node ? std::wstring(Object::text(node).string().GetString()) : std::wstring(L"<none>");
}

// Each TEST_F gets a new object, so it starts with an empty parent. The member order matters: doc
// must exist before parent is created from it.
struct KmlWriters : ::testing::Test
{
    xml::document_ptr doc = platform::xml::create_document();
    xml::element_ptr parent = doc->createElement(L"p");
};
} // namespace

TEST(KmlReaders, ScalarsAnglesAndColours)
{
    bool b = false;
    // The same variable is reused on purpose: a result that differs from the previous one shows
    // that the reader really stored it.
    EXPECT_TRUE(Object::parse_boolean(b, L"1"));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Object::parse_boolean(b, L"-3"));
    EXPECT_TRUE(b);
    // xsd:boolean's words as well as numbers.
    EXPECT_TRUE(Object::parse_boolean(b, L"false"));
    EXPECT_FALSE(b);
    EXPECT_TRUE(Object::parse_boolean(b, L" true "));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Object::parse_boolean(b, L"0"));
    EXPECT_FALSE(b);
    // The word is not refused: the call returns true and the value is false. Success therefore
    // does not tell a caller that the text was a proper boolean; of the texts tried here only null
    // is refused.
    EXPECT_TRUE(Object::parse_boolean(b, L"True"));
    EXPECT_FALSE(b) << "the words are case-sensitive";
    EXPECT_FALSE(Object::parse_boolean(b, nullptr));

    struct angle_row
    {
        bool (*reader)(angle_2<double> &, const wchar_t *);
        const wchar_t *text;
        bool accepted;
        double degrees;
    } rows[] = {
        {&Object::parse_angle90, L"-90", true, -90},      {&Object::parse_angle90, L"90", true, 90},
        {&Object::parse_angle90, L"90.000001", false, 0}, {&Object::parse_anglepos90, L"-0.5", false, 0},
        {&Object::parse_anglepos90, L"45", true, 45},     {&Object::parse_angle360, L"-360", true, -360},
        {&Object::parse_angle180, L"180.5", false, 0},    {&Object::parse_angle180, L"nan", false, 0},
    };
    for (const angle_row &row : rows)
    {
        // 7.0 is a value no row expects, so a refused text that still wrote to the angle would
        // show. An accepted "-90" must give -90 * kDegree, about -1.5708.
        angle_2<double> angle{7.0};
        EXPECT_EQ(row.reader(angle, row.text), row.accepted) << std::wstring(row.text).size();
        EXPECT_DOUBLE_EQ(angle.value, row.accepted ? row.degrees * kDegree : 7.0);
    }

    kml_color colour{1, 2, 3, 4};
    ASSERT_TRUE(Object::parse_color(colour, L"ff0000ff"));
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 0);
    EXPECT_EQ(colour.b, 0);
    EXPECT_EQ(colour.a, 255);
    // The digits run alpha, blue, green, red, the reverse of the structure's order: "80112233" is
    // a 0x80, b 0x11, g 0x22, r 0x33. Four different bytes make a swapped pair visible, which
    // "ff0000ff" would not do for blue and green.
    ASSERT_TRUE(Object::parse_color(colour, L"80112233"));
    EXPECT_EQ(colour.r, 0x33);
    EXPECT_EQ(colour.g, 0x22);
    EXPECT_EQ(colour.b, 0x11);
    EXPECT_EQ(colour.a, 0x80);
    EXPECT_FALSE(Object::parse_color(colour, L"zz"));
    // The refused "zz" must leave the earlier colour as it was.
    EXPECT_EQ(colour.r, 0x33);
}

TEST(KmlReaders, EnumerationWordsAreWholeAndCaseSensitive)
{
    int32_t mode = -1;
    EXPECT_TRUE(Object::parse_altitude_mode(mode, L"absolute"));
    EXPECT_EQ(mode, altitudeMode_absolute);
    // One trailing blank is enough to refuse the word, unlike the boolean reader, which accepts
    // blanks around "true". The check two lines on shows that refusals keep the old mode.
    EXPECT_FALSE(Object::parse_altitude_mode(mode, L"absolute "));
    EXPECT_FALSE(Object::parse_altitude_mode(mode, L"Absolute"));
    EXPECT_EQ(mode, altitudeMode_absolute);
    EXPECT_TRUE(Object::parse_list_item_type(mode, L"radioFolder"));
    EXPECT_EQ(mode, listItemType_radioFolder);
    EXPECT_TRUE(Object::parse_units(mode, L"insetPixels"));
    EXPECT_EQ(mode, units_insetPixels);
    // A number such as 7 still yields a usable word instead of null.
    EXPECT_STREQ(Object::unitsEnum_string(7), L"fraction");

    // Each row's words are combined as bits: closed and error give 6, fetching0 and fetching2 give
    // 40. Blanks may repeat or be tabs, an unknown word adds nothing ("open unknown" stays 1), and
    // empty text succeeds with 0.
    const struct
    {
        const wchar_t *text;
        int32_t bits;
    } states[] = {
        {L"closed  error", 6}, {L"open", 1}, {L"open unknown", 1}, {L"", 0}, {L"fetching0\tfetching2", 40}};
    for (const auto &row : states)
    {
        // Starts at 99 to show that the reader replaces the old bits and does not add to them; the
        // empty text must bring it down to 0.
        int32_t bits = 99;
        EXPECT_TRUE(Object::parse_item_icon_mode(bits, row.text));
        EXPECT_EQ(bits, row.bits) << std::wstring(row.text).size();
    }
    int32_t bits = 5;
    EXPECT_FALSE(Object::parse_item_icon_mode(bits, nullptr));
    EXPECT_EQ(bits, 5);
}

TEST(KmlReaders, Coordinates)
{
    latlonalt_line_t line;
    // The text has longitude first, then latitude. A missing altitude reads as 0.
    ASSERT_TRUE(Object::parse_coordinates(line, L"139.5,35.5"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_DOUBLE_EQ(line[0].longitude, 139.5 * kDegree);
    EXPECT_DOUBLE_EQ(line[0].latitude, 35.5 * kDegree);
    EXPECT_EQ(line[0].altitude, 0);

    line.clear();
    EXPECT_FALSE(Object::parse_coordinates(line, L"139.5 35.5"));
    EXPECT_TRUE(line.empty());
    // The stray character spoils the whole text: not even the well-formed first position is kept,
    // in contrast to the 4-tuple further down.
    EXPECT_FALSE(Object::parse_coordinates(line, L"139.5,35.5 140,36\u00e9"));
    EXPECT_TRUE(line.empty());

    // Longitude wraps into the usual range, 181 becoming -179, and blanks and line ends around the
    // text are skipped. The comparison is approximate because wrapping may round.
    ASSERT_TRUE(Object::parse_coordinates(line, L"  181,10,5\n"));
    EXPECT_NEAR(line[0].longitude, -179 * kDegree, 1e-12);
    EXPECT_EQ(line[0].altitude, 5);

    // A 4-tuple fails at its fourth number; what came before stays.
    line.clear();
    EXPECT_FALSE(Object::parse_coordinates(line, L"1,2,3 4,5,6,7"));
    // Both 1,2,3 and 4,5,6 are in the line although the call returned false, so a caller that
    // wants nothing from a bad text has to clear the line itself.
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].altitude, 6);
    // Positions are appended to what the line holds.
    EXPECT_TRUE(Object::parse_coordinates(line, L"8,9"));
    EXPECT_EQ(line.size(), 3u);
    EXPECT_FALSE(Object::parse_coordinates(line, nullptr));
}

TEST_F(KmlWriters, WritersGiveKmlTexts)
{
    Object::append_color(doc, parent, kml_color{0xff, 0x00, 0x00, 0xff}, L"c1");
    Object::append_color(doc, parent, kml_color{0xAB, 0xCD, 0xEF, 0x12}, L"c2");
    Object::append_double(doc, parent, L"d", 0.1);
    // Doubles are written with enough digits for 1/3 but without rounding noise, so 0.1 stays
    // "0.1".
    Object::append_double(doc, parent, L"third", 1.0 / 3.0);
    Object::append_boolean(doc, parent, L"b", true);
    Object::append_integer(doc, parent, L"i", -42);
    Object::append_text(doc, parent, L"empty", L"");
    Object::append_altitude_mode(doc, parent, 3);
    Object::append_list_item_type(doc, parent, listItemType_checkHideChildren);
    Object::append_item_icon_mode(doc, parent, 0);
    Object::append_item_icon_mode(doc, parent, 40);
    EXPECT_EQ(written(parent, L"c1"), L"ff0000ff");
    EXPECT_EQ(written(parent, L"c2"), L"12efcdab");
    EXPECT_EQ(written(parent, L"d"), L"0.1");
    EXPECT_EQ(written(parent, L"third"), L"0.3333333333333333");
    EXPECT_EQ(written(parent, L"b"), L"1");
    EXPECT_EQ(written(parent, L"i"), L"-42");
    // Empty text writes no element at all, and neither does altitude mode 3 in the next check.
    EXPECT_EQ(written(parent, L"empty"), L"<none>");
    EXPECT_EQ(written(parent, L"altitudeMode"), L"<none>");
    EXPECT_EQ(written(parent, L"listItemType"), L"checkHideChildren");
    // Two calls were made but only one element exists: state 0 writes nothing, and 40 becomes its
    // two words in a single element.
    EXPECT_EQ(parent->selectNodes(L"state")->length(), 1);
    EXPECT_EQ(written(parent, L"state"), L"fetching0 fetching2");
}

TEST_F(KmlWriters, CoordinatesCloseRingsAndWriteSinglePoints)
{
    // The ring is left open, its last position differing from its first, so closing it has to add
    // a line. latlonalt takes latitude first, while the written text starts with longitude.
    latlonalt_line_t ring;
    ring.push_back(latlonalt(35.5 * kDegree, 139.5 * kDegree, 10));
    ring.push_back(latlonalt(36 * kDegree, 140 * kDegree, 0));
    ring.push_back(latlonalt(36 * kDegree, 139 * kDegree, 0));
    const struct
    {
        bool close, single;
        int lines;
    } rows[] = {{true, false, 4}, {false, false, 3}, {false, true, 1}};
    // Closing repeats the first position, giving 4 lines for 3 positions; single writes just the
    // first one. Lines are separated and not ended by '\n', hence the count plus one.
    for (const auto &row : rows)
    {
        const xml::element_ptr p = doc->createElement(L"p");
        Object::append_coordinates(doc, p, ring, row.close, row.single);
        const std::wstring text = written(p, L"coordinates");
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n') + 1, row.lines) << row.close << row.single;
        EXPECT_EQ(text.substr(0, text.find(L'\n')), L"139.5,35.5,10");
    }
    const xml::element_ptr p = doc->createElement(L"p");
    // With no first position to repeat, closing an empty ring must not produce an element.
    Object::append_coordinates(doc, p, latlonalt_line_t(), true, false);
    EXPECT_EQ(written(p, L"coordinates"), L"<none>");
}

TEST(KmlGeometryDispatch, KnownTagsOnly)
{
    // Deriving from Object lets the test call parse_geometry and create_attribute as members.
    struct probe : Object
    {
        const wchar_t *TagName() const override { return L"probe"; }
        intrusive_ptr<Geometry> make(const wchar_t *name)
        {
            const xml::document_ptr doc = platform::xml::create_document();
            const xml::element_ptr e = doc->createElement(name);
            // The id shows that the geometry returned has also read its element's attributes.
            e->attributes()->setNamedItem(create_attribute(doc, L"id", L"g1"));
            return parse_geometry(e, CStringW(name));
        }
    };
    intrusive_ptr<probe> p(new probe);
    const struct
    {
        const wchar_t *name;
        int type;
    } rows[] = {
        {L"Point", 0}, {L"LineString", 1}, {L"Polygon", 2}, {L"LinearRing", 3}, {L"MultiGeometry", 4}};
    for (const auto &row : rows)
    {
        const intrusive_ptr<Geometry> g = p->make(row.name);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->type(), row.type);
        EXPECT_STREQ(g->TagName(), row.name);
        EXPECT_EQ(std::wstring(g->id.GetString()), L"g1");
    }
    // Tag names are case-sensitive; an unknown one gives a null pointer.
    EXPECT_FALSE(p->make(L"point"));
}
