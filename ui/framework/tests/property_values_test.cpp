// Geometric, compound and settings-path values: their texts, element forms and limits, and an
// item holding one value of every class saved, checked by xmllint, loaded back and written as CSV.
#include "exchange_fixture.h"
#include "scratch_folder.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/ui/profile_data.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/os_path.h>
#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace property_values_tests
{
using namespace ORVA;

// The text is copied into a std::wstring before buf goes out of scope, so the returned pointer
// need not outlive the call. A null text becomes an empty string, so the tests cannot tell the two
// apart.
std::wstring raw(const CORVAPropertyValue &value, uint32_t style = 0)
{
    CStringW buf;
    const wchar_t *t = value.GetTextRaw(style, 0, buf);
    return t != nullptr ? t : L"";
}
std::wstring shown(const CORVAPropertyValue &value, uint32_t style = 0)
{
    CStringW buf;
    const wchar_t *t = value.GetText(style, 0, buf);
    return t != nullptr ? t : L"";
}
// Binary mode keeps the bytes as written, which lets two saved files be compared exactly. A file
// that cannot be opened gives an empty string, not an error.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The library's English texts, for the hemisphere prefixes and the cell summaries.
class PropertyValueForms : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { exchange_test::load_english_texts(); }
};

// Radians in one degree. The angle_2 and latlon_range values take radians, so expectations stated
// in degrees are multiplied by this first.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST_F(PropertyValueForms, GeometryTexts)
{
    // Half a degree is 30 minutes. The degree class puts three digits of milliseconds straight
    // after the seconds mark, while the angle class below stops at whole seconds.
    CORVAPropertyLatLonDegree degree(degree_2<double>{-35.5});
    EXPECT_EQ(shown(degree), L"-35\u00B030\u203200\u2033000");
    *degree = degree_2<double>{0.0000001};
    // 0.0000001 degree is 0.00036 second, less than half a millisecond, so every part of the text
    // comes out as zero.
    EXPECT_EQ(shown(degree), L"0\u00B000\u203200\u2033000");
    *degree = degree_2<double>{DBL_MAX};
    // A magnitude too large to split into degrees and minutes gives no text in either form.
    EXPECT_EQ(shown(degree), L"");
    EXPECT_EQ(raw(degree), L"");
    CORVAPropertyLatLonAngle angle(angle_2<double>{0.5 / 3600.0 * kDegree});
    EXPECT_EQ(shown(angle), L"0\u00B000\u203200\u2033") << "seconds are cut after the rounding to milliseconds";
    *angle = angle_2<double>{-(10.0 + 59.9999 / 60.0) * kDegree};
    // 59.9999 minutes are 59 minutes and 59.994 seconds. Cutting the milliseconds leaves 59
    // seconds, where rounding to the nearest second would have carried over to 11 degrees.
    EXPECT_EQ(shown(angle), L"-10\u00B059\u203259\u2033");

    // The bounds go in as south, west, north, east. The style picks the bound to show: 1 is south,
    // 2 west, 3 north and 4 east. Style 0 picks none and gives an empty text.
    CORVAPropertyLatLonRange box(latlon_range(-10.25 * kDegree, 130 * kDegree, 35.5 * kDegree, 140 * kDegree));
    EXPECT_EQ(shown(box, 1), L"S10\u00B015\u203200\u2033000");
    EXPECT_EQ(shown(box, 2), L"E130\u00B000\u203200\u2033000");
    EXPECT_EQ(shown(box, 3), L"N35\u00B030\u203200\u2033000");
    EXPECT_EQ(shown(box, 0), L"");
    // Three ranges that enclose no area: equal latitudes, equal longitudes, and a south bound of
    // 0.3 above a north bound of 0.1. Each must show nothing for all four bounds, even though the
    // single numbers are valid.
    for (const latlon_range &flat : {latlon_range(0.1, 0.2, 0.1, 0.3), latlon_range(0.1, 0.2, 0.3, 0.2),
                                     latlon_range(0.3, 0.2, 0.1, 0.4)})
    {
        *box = flat;
        for (uint32_t row = 1; row <= 4; ++row)
            EXPECT_EQ(shown(box, row), L"") << row;
    }

    // One call of SetTextRaw with the raw text expected afterwards. The value is only pointed to
    // and several rows share one object, so state carries over from row to row and the order of
    // the table matters.
    struct parse_case
    {
        CORVAPropertyValue *value;
        const wchar_t *text;
        bool accepted;
        const wchar_t *raw;
    };
    CORVAPropertyLatLon ll(latlon(5, 6));
    CORVAPropertyLatLonAlt lla;
    CORVAPropertyPoint2d point;
    CORVAPropertySize2i size;
    CORVAPropertyRowColDimension dims(CRowColDimension{4, 5});
    CORVAPropertyLatLonPosition position;
    CORVAPropertyAngle plain_angle(angle_2<double>{1});
    CORVAPropertyDegree plain_degree(degree_2<double>{2});
    // A refused text has two outcomes, depending on the class. The coordinate pair and triple,
    // point, size and dimension values fall back to zeros, while position, angle and degree keep
    // what they held: position still reads 7 0.25 after three refusals because an earlier row set
    // it. Trailing text differs too, since "1 2 xyz" is accepted for a coordinate pair but "7
    // 0.25x" is refused for a position. 4294967296 is 2^32, one more than a 32-bit unsigned number
    // can hold.
    const parse_case cases[] = {
        {&ll, L"1 2 xyz", true, L"1 2"},
        {&ll, L"1", false, L"0 0"},
        {&ll, L"  0.25\t-3e-2 ", true, L"0.25 -0.03"},
        {&lla, L"1 2 3", true, L"1 2 3"},
        {&lla, L"1 2", false, L"0 0 0"},
        {&point, L"1.5 x", false, L"0 0"},
        {&point, L"1.5 2.5", true, L"1.5 2.5"},
        {&size, L"-3 4", true, L"-3 4"},
        {&size, L"3 99999999999", false, L"0 0"},
        {&dims, L"3 0", false, L"0 0"},
        {&dims, L"3 7", true, L"3 7"},
        {&position, L" 7  0.25 ", true, L"7 0.25"},
        {&position, L"7 0.25x", false, L"7 0.25"},
        {&position, L"7", false, L"7 0.25"},
        {&position, L"4294967296 0", false, L"7 0.25"},
        {&plain_angle, L"1x", false, L"1"},
        {&plain_angle, L"0.5", true, L"0.5"},
        {&plain_degree, L"", false, L"2"},
        {&degree, L"12.5", true, L"12.5"},
    };
    // The raw text is checked after refusals as well as successes, because what a failed parse
    // leaves behind is part of the contract.
    for (const parse_case &c : cases)
    {
        EXPECT_EQ(c.value->SetTextRaw(0, 0, c.text), c.accepted) << c.text;
        EXPECT_EQ(raw(*c.value), c.raw) << c.text;
    }
    CORVAPropertyLatLonPosition unset;
    // A default position does not start at zero: its first number prints as 2^64 - 1, the largest
    // unsigned 64-bit value.
    EXPECT_EQ(raw(unset), L"18446744073709551615 0");
}

// The document is handed back through doc so that the caller holds it while using the returned
// element. Each call replaces the document, so elements from an earlier call should not be used
// afterwards.
xml::element_ptr parse_element(xml::document_ptr &doc, const char *text)
{
    doc = xml::createDocument(nullptr);
    EXPECT_TRUE(doc->load(text, std::strlen(text))) << text;
    return doc->documentElement();
}

TEST_F(PropertyValueForms, LinesLoadTheirCoordsOrNothing)
{
    xml::document_ptr doc;
    CORVAPropertyLatLonAltLine line;
    xml::element_ptr item = parse_element(doc, "<i><l><coord>1 2</coord><coord>3 4 5</coord></l></i>");
    ASSERT_TRUE(line.Load(item, item->attributes(), L"l", 0, 0));
    // The size is asserted rather than expected, since the next checks index into the vector.
    ASSERT_EQ((*line).size(), 2u);
    EXPECT_EQ((*line)[0].altitude, 0.0) << "two numbers give altitude 0";
    EXPECT_EQ((*line)[1].altitude, 5.0);
    item = parse_element(doc, "<i><l><coord>1 2</coord><coord>3 4 5 6</coord></l></i>");
    // The line still holds two vertices from the load before. The failure must clear it, not keep
    // the old vertices or the good first one.
    EXPECT_FALSE(line.Load(item, item->attributes(), L"l", 0, 0));
    EXPECT_TRUE((*line).empty()) << "a vertex with four numbers fails the line";
    item = parse_element(doc, "<i><l><coord>1 2</coord></l></i>");
    EXPECT_FALSE(line.Load(item, item->attributes(), L"l", 2, 0)) << "style & 3 = 2 asks for two vertices";
    // The same single vertex meets a minimum of one. This load also leaves the line filled for the
    // display text check at the end of the test.
    EXPECT_TRUE(line.Load(item, item->attributes(), L"l", 1, 0));

    CORVAPropertyLatLonLine flat;
    item = parse_element(doc, "<i><l><coord>1 2 3</coord></l></i>");
    // A line without altitudes takes exactly two numbers per vertex, so a third one fails it
    // instead of being ignored.
    EXPECT_FALSE(flat.Load(item, item->attributes(), L"l", 0, 0));
    CORVAPropertyGlsLatLonAltLine solid;
    item = parse_element(doc, "<i><l><coord>1 2 3 4</coord><coord>1 2 3</coord></l></i>");
    EXPECT_FALSE(solid.Load(item, item->attributes(), L"l", 0, 0));
    CStringW buf;
    // The solid line's second vertex lacks its fourth number, so the failed load leaves nothing to
    // display. The altitude line holds one vertex and shows a fixed resource string in place of
    // its coordinates.
    EXPECT_EQ(std::wstring(solid.GetDisplayText(0, 0, buf)), L"");
    EXPECT_EQ(std::wstring(line.GetDisplayText(0, 0, buf)),
              std::wstring(view_resource_mgr().getString(133).GetString()));
}

// Turns a braced list into the pointer and count that row_text takes. An empty list gives a count
// of zero.
std::wstring saved_row(std::initializer_list<float> values)
{
    const std::vector<float> v(values);
    return CORVAPropertyFloatArray2::row_text(v.data(), static_cast<uint32_t>(v.size())).GetString();
}

TEST_F(PropertyValueForms, FloatArrayRowsAreRunLengthTexts)
{
    // A positive count is followed by one value to repeat, a negative count by that many literal
    // values. Here four fives become "4 5", then 1 and 2 become "-2 1 2", and the four closing
    // zeros are dropped because loading fills the rest of a row with zeros. It takes three equal
    // values to make a run.
    EXPECT_EQ(saved_row({5, 5, 5, 5, 1, 2, 0, 0, 0, 0}), L"4 5 -2 1 2");
    EXPECT_EQ(saved_row({1, 1, 1}), L"3 1");
    EXPECT_EQ(saved_row({7, 7}), L"-2 7 7");
    EXPECT_EQ(saved_row({3, 0, 0}), L"-3 3 0 0") << "two trailing zeros stay literals";
    EXPECT_EQ(saved_row({0, 0, 0}), L"");
    EXPECT_EQ(saved_row({}), L"");
    // NaN does not compare equal to itself, so three of them never form a run and are written as
    // literals.
    EXPECT_EQ(saved_row({NAN, NAN, NAN}), L"-3 nan nan nan");

    // With nrows and ncols present, rows are read as run lengths: a fractional or zero count, a
    // run past the last column, too few literals or a surplus row fails the load. A comment ends
    // the reading of rows and leaves the rest zero, while an unknown element is skipped. Without
    // sizes, or with nrows 0, rows are plain numbers: the first row sets the column count, so "4"
    // is padded to 4 0 0 and "5 6 7 8" is cut to 5 6 7.
    const struct
    {
        const char *element;
        bool loaded;
        uint32_t rows, cols;
        std::vector<float> values;
    } cases[] = {
        {"<a nrows='1' ncols='10'><row>4 5 -2 1 2</row></a>", true, 1, 10, {5, 5, 5, 5, 1, 2, 0, 0, 0, 0}},
        {"<a nrows='2' ncols='3'><row/><row>3 1</row></a>", true, 2, 3, {0, 0, 0, 1, 1, 1}},
        {"<a nrows='2' ncols='2'><row>-2 1 2</row><!-- stop --><row>2 9</row></a>", true, 2, 2, {1, 2, 0, 0}},
        {"<a nrows='1' ncols='2'><junk/><row>2 3</row></a>", true, 1, 2, {3, 3}},
        {"<a nrows='1' ncols='2'><row>1.5 3</row></a>", false, 1, 2, {}},
        {"<a nrows='1' ncols='2'><row>0 3</row></a>", false, 1, 2, {}},
        {"<a nrows='1' ncols='2'><row>3 1</row></a>", false, 1, 2, {}},
        {"<a nrows='1' ncols='2'><row>-3 1 2 3</row></a>", false, 1, 2, {}},
        {"<a nrows='1' ncols='4'><row>-3 1 2</row></a>", false, 1, 4, {}},
        {"<a nrows='1' ncols='4'><row>2</row></a>", false, 1, 4, {}},
        {"<a nrows='1' ncols='2'><row>2 1</row><row>2 1</row></a>", false, 1, 2, {}},
        {"<a nrows='100000' ncols='100000'><row>1 1</row></a>", false, 0, 0, {}},
        {"<a><row>1 2 3</row><row>4</row><row>5 6 7 8</row></a>", true, 3, 3, {1, 2, 3, 4, 0, 0, 5, 6, 7}},
        {"<a nrows='0' ncols='2'><row>1 2</row></a>", true, 1, 2, {1, 2}},
        {"<a><row>x</row></a>", false, 0, 0, {}},
    };
    for (const auto &c : cases)
    {
        xml::document_ptr doc;
        const std::string text = std::string("<i>") + c.element + "</i>";
        xml::element_ptr item = parse_element(doc, text.c_str());
        CORVAPropertyFloatArray2 array;
        EXPECT_EQ(array.Load(item, item->attributes(), L"a", 0, 0), c.loaded) << c.element;
        // For a load that fails only the result is checked; the sizes and values listed in those
        // rows are not compared.
        if (!c.loaded)
            continue;
        EXPECT_EQ((*array).rows, c.rows) << c.element;
        EXPECT_EQ((*array).cols, c.cols) << c.element;
        EXPECT_EQ((*array).elements, c.values) << c.element;
    }

    // A row holding only blanks reads no number and fails; the parser keeps such text only
    // where it is built in memory.
    xml::document_ptr doc = xml::createDocument(nullptr);
    xml::element_ptr item = doc->createElement(L"i");
    xml::appendRootElement(doc, item);
    xml::element_ptr a = doc->createElement(L"a");
    item->appendChild(a);
    a->attributes()->setNamedItem(xml::createAttribute(doc, L"nrows", L"1"));
    a->attributes()->setNamedItem(xml::createAttribute(doc, L"ncols", L"2"));
    a->appendChild(xml::createTextElement(doc, L"row", L"   "));
    CORVAPropertyFloatArray2 blank;
    // An empty row element loads as zeros in the table above, so this failure comes from the
    // blanks themselves.
    EXPECT_FALSE(blank.Load(item, item->attributes(), L"a", 0, 0));
    CORVAPropertyFloatArray2 none;
    EXPECT_FALSE(none.Load(item, item->attributes(), L"missing", 0, 0));
}

TEST_F(PropertyValueForms, PointsAndQuantities)
{
    CORVAPropertyPoints2f points;
    // The first number is the count of points to read. 2 stops after two pairs and ignores the
    // rest, -1 reads pairs to the end of the text, and -2 is accepted but yields no points.
    EXPECT_TRUE(points.SetTextRaw(0, 0, L"2 1 2 3 4 5 6"));
    EXPECT_EQ(raw(points), L"2 1 2 3 4");
    EXPECT_TRUE(points.SetTextRaw(0, 0, L"-1 1 2 3 4 5 6"));
    EXPECT_EQ(raw(points), L"3 1 2 3 4 5 6");
    EXPECT_TRUE(points.SetTextRaw(0, 0, L"-2 1 2"));
    EXPECT_EQ(raw(points), L"0");
    EXPECT_TRUE(points.SetTextRaw(0, 0, L"3 1 2 3 x"));
    EXPECT_EQ(raw(points), L"1 1 2") << "points before a bad one are kept";
    EXPECT_FALSE(points.SetTextRaw(0, 0, L""));
    EXPECT_FALSE(points.SetTextRaw(0, 0, L" x 1 2"));
    // The refused texts also removed the point kept from the parse before them.
    EXPECT_EQ(raw(points), L"0");
    CStringW buf;
    // The points are empty here and still show their resource string, unlike an empty line, which
    // displays nothing.
    EXPECT_EQ(std::wstring(points.GetDisplayText(0, 0, buf)),
              std::wstring(view_resource_mgr().getString(131).GetString()));

    // Get interpolates linearly between neighbouring points, so x = 5 gives 50. Past the last
    // point it holds the last y, as 25 gives 100, but before the first point it finds nothing.
    CORVAPropertyQuantities curve(std::vector<point_2<float>>{{0, 0}, {10, 100}});
    const struct
    {
        float x;
        bool found;
        float y;
    } at[] = {{5, true, 50}, {10, true, 100}, {25, true, 100}, {0, true, 0}, {-0.5f, false, 0}};
    for (const auto &c : at)
    {
        float y = -1;
        EXPECT_EQ(curve.Get(c.x, y), c.found) << c.x;
        if (c.found)
            EXPECT_FLOAT_EQ(y, c.y) << c.x;
    }
    // Two points share x = 2. On the way there the first one counts: halfway from 1 to 3 is 2,
    // whereas using the second would give 4.
    CORVAPropertyQuantities step(std::vector<point_2<float>>{{0, 1}, {2, 3}, {2, 7}});
    float y = 0;
    EXPECT_TRUE(step.Get(1, y));
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FALSE(CORVAPropertyQuantities().Get(1, y));
}

TEST_F(PropertyValueForms, TypedStringListsReadOnlyTheirItems)
{
    xml::document_ptr doc;
    xml::element_ptr item =
        parse_element(doc, "<i><list><value type='a'>one</value><other>x</other><value>two</value></list></i>");
    CORVAPropertyTypedStringList list;
    // Each pair holds the element's text first and its type attribute second. A missing type reads
    // as an empty string, and children with another name are skipped.
    ASSERT_TRUE(list.Load(item, item->attributes(), L"list", 0, 0));
    ASSERT_EQ((*list).size(), 2u);
    EXPECT_EQ(std::wstring((*list)[0].first.GetString()), L"one");
    EXPECT_EQ(std::wstring((*list)[0].second.GetString()), L"a");
    EXPECT_EQ(std::wstring((*list)[1].second.GetString()), L"");
    item = parse_element(doc, "<i><!-- first --><list><value>one</value></list></i>");
    EXPECT_FALSE(list.Load(item, item->attributes(), L"list", 0, 0)) << "a comment ends the walk";
    // When the list is not reached, the two items from the earlier load stay, unlike a failed
    // line, which is emptied.
    EXPECT_EQ((*list).size(), 2u);
}

// An item with one value of every class built here.
class every_value_item : public CORVAPropertyItemImpl
{
public:
    const wchar_t *TagName() const override { return L"everyValue"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        // Built on the first call and returned unchanged afterwards, with map.entries marking it
        // as done. Until then the map looks unbuilt, so the constructor of this class must not ask
        // for the map, or the call would recurse.
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        // This instance only lends its address and members while entries are added. It is
        // destroyed on return, so nothing kept in the static map may point into it.
        every_value_item p;
        const resource_mgr *r = &view_resource_mgr();
        // The order of these calls is the order of the CSV records, which the save test reads by
        // index. A property added in the middle shifts those indexes and changes the expected
        // record count.
        _AddGroupMapEntry(&p, entries, 1, r);
        _AddPropertyMapEntry(&p, entries, p.m_name, L"name", 2, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.link, L"link", 3, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.path, L"path", 4, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.folder, L"folder", 5, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.when, L"when", 6, 2, 0, r);
        _AddPropertyMapEntry(&p, entries, p.ll, L"ll", 7, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.lla, L"lla", 8, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.box, L"box", 9, 3, 0, r);
        _AddPropertyMapEntry(&p, entries, p.angle, L"angle", 10, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.degree, L"degree", 11, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.plain_angle, L"plainAngle", 12, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.plain_degree, L"plainDegree", 13, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.point, L"point", 14, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.size, L"size", 15, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.dims, L"dims", 16, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.position, L"position", 17, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.line, L"line", 18, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.alt_line, L"altLine", 19, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.solid_line, L"solidLine", 20, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.grid, L"grid", 21, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.strings, L"strings", 22, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.points, L"points", 23, 0, 0, r);
        _AddPropertyMapEntry(&p, entries, p.curve, L"curve", 24, ORVA_PROP_NOCSV, 0, r);
        _AddPropertyMapEntry(&p, entries, p.view, L"view", 25, 0, 0, r);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }

    CORVAPropertyClickableString link{L"https://example.org/?a=1&b=2"};
    // The comma makes the CSV writer protect the field, and the ampersands in the link above do
    // the same for XML escaping.
    CORVAPropertyPathname path{pathname(L"/data/levels, 2024.csv")};
    CORVAPropertyFolder folder{pathname(L"/data")};
    CORVAPropertyDateTime when{systime(2024, 5, 6)};
    CORVAPropertyLatLon ll{latlon(0.6, 2.4)};
    CORVAPropertyLatLonAlt lla{latlonalt(0.6, 2.4, 12.5)};
    CORVAPropertyLatLonRange box{latlon_range(0.5, 2.3, 0.7, 2.5)};
    CORVAPropertyLatLonAngle angle{angle_2<double>{1.0 / 3.0}};
    CORVAPropertyLatLonDegree degree{degree_2<double>{35.5}};
    CORVAPropertyAngle plain_angle{angle_2<double>{0.25}};
    CORVAPropertyDegree plain_degree{degree_2<double>{-12.125}};
    CORVAPropertyPoint2d point{point_2<double>{1.0 / 7.0, 2}};
    CORVAPropertySize2i size{size2i{640, 480}};
    CORVAPropertyRowColDimension dims{CRowColDimension{3, 4}};
    CORVAPropertyLatLonPosition position{latlon_position(7, 0.25)};
    CORVAPropertyLatLonLine line{latlon_line_t{latlon(0.1, 0.2), latlon(0.3, 1.0 / 3.0)}};
    CORVAPropertyLatLonAltLine alt_line{latlonalt_line_t{latlonalt(0.1, 0.2, 3)}};
    CORVAPropertyGlsLatLonAltLine solid_line{std::vector<gls_latlon_alt>{{0.1, 0.2, 3, 1}}};
    // Two rows of ten. The first is the same run-length example as in the row tests, so its saved
    // text is known.
    CORVAPropertyFloatArray2 grid{property_array_2<float>{{5, 5, 5, 5, 1, 2, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 10}};
    // The second argument names the item elements, so this list saves entry elements. A fresh item
    // is built with the same name and can therefore read them back.
    CORVAPropertyTypedStringList strings{{{L"one", L"a"}, {L"two & three", L""}}, L"entry"};
    CORVAPropertyPoints2f points{std::vector<point_2<float>>{{1, 2}, {3.5f, 1.0f / 3.0f}}};
    CORVAPropertyQuantities curve{std::vector<point_2<float>>{{0, 0}, {10, 100}}};
    CORVAPropertyViewParameters view;
};

TEST_F(PropertyValueForms, EveryValueSavesLoadsAndWritesCsv)
{
    platform_test::scratch_folder scratch;
    every_value_item item;
    item.Rename(L"all");
    // Must come before the first save: fractions such as 1/3 lose digits in their text, and the
    // loaded grid is later compared for equality with this item's grid.
    item.Canonicalize();
    // Both saves go through the same steps, with a new document and root each time, so the two
    // files can differ only where the items do.
    const auto save = [](every_value_item &source, const std::string &path)
    {
        xml::document_ptr doc = xml::createDocument(L"UTF-8");
        xml::element_ptr root = doc->createElement(L"items");
        xml::appendRootElement(doc, root);
        source.Save(doc, root);
        doc->save(platform::from_os_name(path).c_str());
        return read_all(path);
    };
    const std::string first = save(item, scratch.path() + "/every.xml");
    // A second opinion on well-formedness from outside the library. It needs xmllint on the path;
    // a missing tool also gives a nonzero result and fails the check.
    EXPECT_EQ(system(("xmllint --noout " + scratch.path() + "/every.xml").c_str()), 0);
    EXPECT_NE(first.find("<grid nrows=\"2\" ncols=\"10\">"), std::string::npos) << first;
    EXPECT_NE(first.find("<row>4 5 -2 1 2</row>"), std::string::npos);
    EXPECT_NE(first.find("<entry type=\"a\">one</entry>"), std::string::npos);
    EXPECT_NE(first.find("<coord>0.1 0.2 3 1</coord>"), std::string::npos);
    EXPECT_NE(first.find("<view paneStyle=\"0\"/>"), std::string::npos) << "the saved view's element";
    EXPECT_NE(first.find("points=\"2 1 2 3.5 0.333333\""), std::string::npos);
    EXPECT_NE(first.find("when=\"" + std::to_string(static_cast<int64_t>(systime(2024, 5, 6))) + "\""),
              std::string::npos);

    xml::document_ptr doc = xml::createDocument(nullptr);
    ASSERT_TRUE(doc->load(platform::from_os_name(scratch.path() + "/every.xml").c_str()));
    // A fresh item starts with the same initial values as the saved one, so a member that Load
    // skipped could still match. Changing the coordinates, grid, points and strings first shows
    // that they really come from the file.
    every_value_item fresh;
    *fresh.ll = latlon(0, 0);
    (*fresh.grid) = property_array_2<float>();
    (*fresh.points).clear();
    (*fresh.strings).clear();
    xml::element_ptr saved(xml::queryNode(doc->documentElement(), L"everyValue"));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(fresh.Load(saved));
    const std::string second = save(fresh, scratch.path() + "/again.xml");
    EXPECT_EQ(second, first) << "a fresh item loaded from the file equals the canonicalised original";
    EXPECT_EQ(*fresh.grid, *item.grid);
    EXPECT_EQ((*fresh.line).size(), 2u);

    const std::string csv = scratch.path() + "/every.csv";
    {
        // The inner scope ends the writer before the file is opened for reading.
        csv_file_writer w;
        ASSERT_TRUE(w.open(0, platform::from_os_name(csv).c_str()));
        EXPECT_TRUE(item.SaveCSV(w));
        EXPECT_TRUE(w.close());
    }
    csv_file_reader r;
    ASSERT_TRUE(r.open(0, platform::from_os_name(csv).c_str()));
    std::vector<std::vector<std::wstring>> records;
    std::vector<CStringW> fields;
    while (r.get_fields(fields))
    {
        records.emplace_back();
        // The fields vector is reused for each record, so the texts are copied out before the next
        // read.
        for (const CStringW &f : fields)
            records.back().emplace_back(f.GetString());
    }
    ASSERT_EQ(records.size(), 23u) << "every value but the group and the no-CSV curve";
    EXPECT_EQ(records[2][1], L"/data/levels, 2024.csv");
    EXPECT_EQ(records[4][1], L"2024/05/06");
    // 0.7 radian is about 40.10705 degrees, which is 40 degrees, 6 minutes and 25.364 seconds.
    EXPECT_EQ(records[7][1], L"N40\u00B006\u203225\u2033364") << "the box's style 3 shows the north bound";
    // Points take one field per number, without the leading count of their raw text. The first
    // field is compared with itself, so only the numbers are checked.
    EXPECT_EQ(records[21], (std::vector<std::wstring>{records[21][0], L"1", L"2", L"3.5", L"0.333333"}));
}

// Counts the boxes raised through count_box, which answers No to each. Tests set it back to zero
// before a step whose boxes they count.
int g_boxes = 0;
int count_box(const wchar_t *, unsigned)
{
    ++g_boxes;
    return platform::IDNO;
}

TEST_F(PropertyValueForms, SettingsPathsVerifyBrowseAndApply)
{
    platform_test::scratch_folder scratch;
    message_box_handler previous = set_message_box_handler(count_box);
    g_boxes = 0;
    // The setting that folder edits. Apply writes into this object, so it has to outlive folder.
    pathname missing_folder(platform::from_os_name(scratch.path() + "/not/there").c_str());
    CORVAFolderData folder(49, view_resource_mgr(), missing_folder);
    EXPECT_TRUE(folder.Verify()) << "an unedited setting passes";
    EXPECT_EQ(g_boxes, 0);
    folder.SetValue(pathname(platform::from_os_name("  " + scratch.path() + "/other  ").c_str()));
    // Blanks around the path are trimmed when the value is set.
    EXPECT_EQ(std::wstring(folder.Value().c_str()), platform::from_os_name(scratch.path() + "/other"));
    EXPECT_FALSE(folder.Verify()) << "an edited folder is offered for creation, and No refuses it";
    EXPECT_GE(g_boxes, 1);
    folder.SetValue(pathname(L""));
    g_boxes = 0;
    EXPECT_FALSE(folder.Verify());
    EXPECT_EQ(g_boxes, 1);

    pathname empty_file;
    CORVAPathData file(56, view_resource_mgr(), empty_file, L"CSV (*.csv)|*.csv|All (*.*)|*.*||");
    EXPECT_TRUE(file.Verify()) << "an empty value of an empty setting is unchanged";
    file.SetValue(pathname(L"/no/such/file.csv"));
    g_boxes = 0;
    EXPECT_FALSE(file.Verify());
    EXPECT_EQ(g_boxes, 1);
    pathname set_file(L"/etc/hostname");
    CORVAPathData emptied(56, view_resource_mgr(), set_file, L"");
    emptied.SetValue(pathname(L""));
    EXPECT_FALSE(emptied.Verify()) << "string 56";
    // InitValue takes the setting back into the edited value, so the Apply that follows leaves the
    // path as it was.
    emptied.InitValue();
    emptied.Apply();
    EXPECT_EQ(std::wstring(set_file.c_str()), L"/etc/hostname");

    platform::ui::scripted_dialogs dialogs;
    platform::ui::common_dialog_service *previous_dialogs = platform::ui::set_common_dialog_service(&dialogs);
    dialogs.push(platform::ui::scripted_dialogs::folder_script{false, L""});
    EXPECT_FALSE(folder.Browse(nullptr));
    dialogs.push(platform::ui::scripted_dialogs::file_script{{}, true});
    EXPECT_FALSE(file.Browse(nullptr));
    EXPECT_EQ(std::wstring(file.Value().c_str()), L"/no/such/file.csv") << "a cancelled browse keeps the value";
    // Only file dialogs are counted here; the folder dialog run before is not among them. The
    // filter text splits into pairs of label and pattern, giving two filters.
    ASSERT_EQ(dialogs.file_runs().size(), 1u);
    ASSERT_EQ(dialogs.file_runs()[0].filters.size(), 2u);
    EXPECT_EQ(dialogs.file_runs()[0].filters[0].patterns, L"*.csv");
    dialogs.push(platform::ui::scripted_dialogs::folder_script{true, L"/chosen"});
    EXPECT_TRUE(folder.Browse(nullptr));
    // Browse changes only the edited value. The setting itself follows with Apply.
    EXPECT_EQ(std::wstring(folder.Value().c_str()), L"/chosen");
    folder.Apply();
    EXPECT_EQ(std::wstring(missing_folder.c_str()), L"/chosen");
    // The scripted service is a local object, so the earlier one is put back before it is
    // destroyed.
    platform::ui::set_common_dialog_service(previous_dialogs);
    set_message_box_handler(previous);
}
} // namespace property_values_tests
