/*
 * Checks how the text of an XML element or attribute is turned into typed values. Texts are placed
 * in a one-element document or parsed from markup, wrapped in a textNodeValue and read through its
 * getters. The first test formats values and reads them back; the next ones probe the limits of
 * booleans, numbers and comma-separated lists, partly against the platform's scanner. The rest
 * covers absent text, attributes, comparison, times and font lists. Output variables are often
 * preset, because whether a refused text leaves them alone is part of what is tested.
 */
#include "installed_font.h"
#include "xml_test_util.h"

#include <orva/number_format.h>
#include <orva/xml_value.h>

#include <platform/text_format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;

using xml_test::kDegree;
constexpr double kRadian = 57.29577951308232;    // 180 / pi

// An element holding the text (none for a null text), kept with its document.
struct holder
{
    // A null text leaves the element without a child, whereas an empty text still asks for a text
    // node, so both kinds of emptiness can be built.
    explicit holder(const wchar_t *text)
    {
        doc = createDocument(nullptr);
        element = doc->createElement(L"v");
        doc->appendChild(element);
        if (text != nullptr)
            element->appendChild(doc->createTextNode(text));
    }
    document_ptr doc;
    element_ptr element;
};

std::wstring written(const wchar_t *format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    // Formatting goes through the platform's own function because the rows use its size prefixes:
    // %I64d for 64-bit, %Iu for size_t, and %ld with 32-bit values.
    const int n = platform::vformat_text(buffer, 256, format, args);
    va_end(args);
    // An empty result counts as a failure too, and the text with its terminator has to fit in 256
    // characters.
    EXPECT_GT(n, 0) << format;
    return buffer;
}

// Every form the writers produce reads back to the value written, through the row's getter.
TEST(XmlValueForms, WrittenFormsReadBack)
{
    // The bytes all differ, so a swapped or misplaced one would show in the comparison.
    GUID guid{0x0123abcd, 0x4567, 0x89ef, {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // 36 characters and the terminator.
    wchar_t guid_text[37];
    FormatGuid(guid_text, 37, guid);
    // Positions are held in radians but written in degrees, so the rows below multiply by kRadian
    // when writing and expect the getter to convert back.
    const latlon position(35.5 * kDegree, 139.75 * kDegree);
    const latlonalt place(-33.25 * kDegree, -70.5 * kDegree, 512.25);
    // A leap day just before midnight with milliseconds, so that a lost field or a shifted day
    // changes the value.
    const systime when(2024, 2, 29, 23, 59, 58, 123, 0);
    wchar_t when_text[256];
    ASSERT_TRUE(when.format(systime::from_represent_string(L"YYYY/MM/DD hh:mm:ss.SSS"), when_text, 256, 0));

    // Each row pairs a written text with a check through the matching getter. The check starts
    // from a value other than the expected one, so a getter that reports success without storing
    // anything fails.
    const struct
    {
        const char *row;
        std::wstring text;
        std::function<bool(const textNodeValue &)> reads_back;
    } rows[] = {
        {"bool", L"true",
         [](const textNodeValue &v)
         {
             bool b = false;
             return v.getBool(b) && b;
         }},
        {"bool false", L"false",
         [](const textNodeValue &v)
         {
             // Starts from true, because a preset of false would hide a missing write.
             bool b = true;
             return v.getBool(b) && !b;
         }},
        {"char", written(L"%d", -128),
         [](const textNodeValue &v)
         {
             char c = 0;
             // Needs plain char to be signed.
             return v.getChar(c) && c == -128;
         }},
        {"signed char", written(L"%d", 127),
         [](const textNodeValue &v)
         {
             signed char c = 0;
             return v.getSChar(c) && c == 127;
         }},
        {"unsigned char", written(L"%u", 255u),
         [](const textNodeValue &v)
         {
             unsigned char c = 0;
             return v.getUChar(c) && c == 255;
         }},
        {"short", written(L"%d", -32768),
         [](const textNodeValue &v)
         {
             short s = 0;
             return v.getShort(s) && s == -32768;
         }},
        {"unsigned short", written(L"%u", 65535u),
         [](const textNodeValue &v)
         {
             unsigned short s = 0;
             return v.getUShort(s) && s == 65535;
         }},
        {"int", written(L"%d", INT32_MIN),
         [](const textNodeValue &v)
         {
             int32_t i = 0;
             return v.getInt(i) && i == INT32_MIN;
         }},
        {"unsigned int", written(L"%u", UINT32_MAX),
         [](const textNodeValue &v)
         {
             uint32_t i = 0;
             return v.getUInt(i) && i == UINT32_MAX;
         }},
        {"long", written(L"%ld", int32_t(-7)),
         [](const textNodeValue &v)
         {
             int32_t i = 0;
             return v.getLong(i) && i == -7;
         }},
        {"unsigned long", written(L"%lu", uint32_t(4000000000u)),
         [](const textNodeValue &v)
         {
             uint32_t i = 0;
             return v.getULong(i) && i == 4000000000u;
         }},
        {"int64", written(L"%I64d", INT64_MIN),
         [](const textNodeValue &v)
         {
             int64_t i = 0;
             return v.getInt64(i) && i == INT64_MIN;
         }},
        {"uint64", written(L"%I64u", UINT64_MAX),
         [](const textNodeValue &v)
         {
             uint64_t i = 0;
             return v.getUInt64(i) && i == UINT64_MAX;
         }},
        {"size_t", written(L"%Iu", SIZE_MAX),
         [](const textNodeValue &v)
         {
             size_t i = 0;
             return v.getSizeT(i) && i == SIZE_MAX;
         }},
        {"float", written(L"%.*g", 6, double(0.1f)),
         [](const textNodeValue &v)
         {
             float f = 0;
             // Six digits do not identify every float, but 0.1f prints as 0.1 and that text reads
             // back to the same float. The values in these rows are short decimals for this
             // reason.
             return v.getFloat(f) && f == 0.1f;
         }},
        {"float small", written(L"%.*g", 6, double(-2.5e-7f)),
         [](const textNodeValue &v)
         {
             float f = 0;
             return v.getFloat(f) && f == -2.5e-7f;
         }},
        {"double", written(L"%.*g", 15, 0.1),
         [](const textNodeValue &v)
         {
             double d = 0;
             return v.getDouble(d) && d == 0.1;
         }},
        {"double large", written(L"%.*g", 15, -1.23456789012345e300),
         [](const textNodeValue &v)
         {
             double d = 0;
             // The number has exactly 15 significant digits, as many as the format writes, so
             // nothing is lost.
             return v.getDouble(d) && d == -1.23456789012345e300;
         }},
        {"colour word", written(L"%u,%u,%u", 17u, 34u, 51u),
         [](const textNodeValue &v)
         {
             // The top byte is preset to show that it gets cleared. Red is the lowest byte:
             // 17,34,51 is 0x11, 0x22, 0x33 and becomes 0x00332211.
             COLORREF c = 0xFF000000u;
             return v.getColor(c) && c == 0x00332211u;
         }},
        {"color_3 bytes", written(L"%u,%u,%u", 1u, 2u, 255u),
         [](const textNodeValue &v)
         {
             color_3<unsigned char> c{};
             return v.getColor3ub(c) && c.r == 1 && c.g == 2 && c.b == 255;
         }},
        {"color_4 bytes", written(L"%u,%u,%u,%u", 1u, 2u, 3u, 4u),
         [](const textNodeValue &v)
         {
             color_4<unsigned char> c{};
             return v.getColor4ub(c) && c.r == 1 && c.g == 2 && c.b == 3 && c.a == 4;
         }},
        {"color_4 as RGB", written(L"%u,%u,%u", 9u, 8u, 7u),
         [](const textNodeValue &v)
         {
             // The RGB getter reads three numbers and must leave the alpha of 200 as it was.
             color_4<unsigned char> c{0, 0, 0, 200};
             return v.getColor4RGB(c) && c.r == 9 && c.g == 8 && c.b == 7 && c.a == 200;
         }},
        {"color_3 floats", written(L"%.*g,%.*g,%.*g", 6, 0.5, 6, double(0.3f), 6, 1.0),
         [](const textNodeValue &v)
         {
             color_3<float> c{};
             return v.getColor3f(c) && c.r == 0.5f && c.g == 0.3f && c.b == 1.0f;
         }},
        {"color_4 floats", written(L"%.*g,%.*g,%.*g,%.*g", 6, 0.0, 6, 0.25, 6, double(0.7f), 6, 1.0),
         [](const textNodeValue &v)
         {
             color_4<float> c{};
             return v.getColor4f(c) && c.r == 0 && c.g == 0.25f && c.b == 0.7f && c.a == 1;
         }},
        {"line style", written(L"%u,%u,%u,%u,%u,%u", 2u, 3u, 10u, 20u, 30u, 255u),
         [](const textNodeValue &v)
         {
             shape_line_style s{};
             // Style and width are within their limits here, so they come back unchanged; larger
             // values are cut, as a later test shows.
             return v.getLineStyle(s) && s.style == 2 && s.width == 3 && s.colour.r == 10 &&
                    s.colour.g == 20 && s.colour.b == 30 && s.colour.a == 255;
         }},
        {"fill style", written(L"%u,%u,%u,%u,%u,%u", 2u, 41u, 1u, 2u, 3u, 4u),
         [](const textNodeValue &v)
         {
             shape_fill_style s{};
             // 41 is the highest pattern that is not cut down.
             return v.getFillStyle(s) && s.kind == 2 && s.pattern == 41 && s.colour.a == 4;
         }},
        {"latlon", written(L"%.*g,%.*g", 15, position.latitude * kRadian, 15, position.longitude * kRadian),
         [position](const textNodeValue &v)
         {
             latlon p(0, 0);
             // Exact equality is intended: degrees printed with 15 digits must convert back to the
             // identical radians.
             return v.getLatLon(p) && p == position;
         }},
        {"latlonalt",
         written(L"%.*g,%.*g,%.*g", 15, place.latitude * kRadian, 15, place.longitude * kRadian, 15,
                 place.altitude),
         [place](const textNodeValue &v)
         {
             latlonalt p;
             return v.getLatLonAlt(p) && p == place;
         }},
        {"angle", written(L"%.*g", 15, (-12.5 * kDegree) * kRadian),
         [](const textNodeValue &v)
         {
             angle_2<double> a{};
             // This getter converts degrees to radians, while the degree getter in the next row
             // keeps the number as written.
             return v.getAngle2d(a) && a.value == -12.5 * kDegree;
         }},
        {"degrees", written(L"%.*g", 15, 359.125),
         [](const textNodeValue &v)
         {
             degree_2<double> a{};
             return v.getDegree2d(a) && a.value == 359.125;
         }},
        {"coordinate system", written(L"%d,%u", 4, 54u),
         [](const textNodeValue &v)
         {
             CoordinateSystem c;
             return v.getCoordinateSystem(c) && c.type == 4 && c.zone == 54;
         }},
        {"geographic system", written(L"%d,%u", 1, 0u),
         [](const textNodeValue &v)
         {
             CoordinateSystem c;
             // Zone 0 is accepted for type 1, though types 2 and up are tested with zones that
             // start at 1.
             return v.getCoordinateSystem(c) && c.type == 1 && c.zone == 0;
         }},
        {"point", written(L"%ld,%ld", int32_t(-3), int32_t(INT32_MAX)),
         [](const textNodeValue &v)
         {
             POINT p{};
             return v.getPoint(p) && p.x == -3 && p.y == INT32_MAX;
         }},
        {"size", written(L"%ld,%ld", int32_t(640), int32_t(480)),
         [](const textNodeValue &v)
         {
             SIZE s{};
             return v.getSize(s) && s.cx == 640 && s.cy == 480;
         }},
        {"point_2", written(L"%.*g,%.*g", 15, -1234.5678, 15, 1e-9),
         [](const textNodeValue &v)
         {
             point_2<double> p{};
             return v.getPoint2d(p) && p.x == -1234.5678 && p.y == 1e-9;
         }},
        {"guid", guid_text,
         [guid](const textNodeValue &v)
         {
             GUID g{};
             return v.getGuid(g) && g == guid;
         }},
        {"time", when_text,
         [when](const textNodeValue &v)
         {
             systime t;
             return v.getSysTime(t, 0, 0, 0) && t == when;
         }},
        {"path", L"data\\dem\\tile.bin",
         [](const textNodeValue &v)
         {
             pathname p;
             // Backslashes stay as they are; the address row below shows that getUrl keeps forward
             // slashes.
             return v.getPathName(p) && p.string() == L"data\\dem\\tile.bin";
         }},
        {"address", L"https://example.org/a/b?c=d",
         [](const textNodeValue &v)
         {
             pathname p;
             return v.getUrl(p) && p.string() == L"https://example.org/a/b?c=d";
         }},
        {"string", L"any text", [](const textNodeValue &v) { return v == L"any text"; }},
    };
    for (const auto &r : rows)
    {
        SCOPED_TRACE(r.row);
        holder h(r.text.c_str());
        const textNodeValue value{node_ptr(h.element)};
        // The message narrows each character, which is enough because the texts of these rows are
        // ASCII.
        EXPECT_TRUE(r.reads_back(value)) << std::string(r.text.begin(), r.text.end());
    }
    // Pins the exact text as well, since a round trip alone would also pass with noise digits
    // after 35.5.
    EXPECT_EQ(written(L"%.*g,%.*g", 15, position.latitude * kRadian, 15, position.longitude * kRadian),
              L"35.5,139.75");
}

TEST(XmlValueForms, BooleansAndIntegers)
{
    // Only true, false, 1 and 0 are accepted, in either case and with blanks around them. Longer
    // texts that merely begin with one of these, such as 10 or true1, are refused.
    const struct
    {
        const wchar_t *text;
        bool ok;
        bool value;
    } booleans[] = {
        {L" TRUE ", true, true}, {L"False", true, false},  {L"1", true, true},    {L"\t0\n", true, false},
        {L"yes", false, false},  {L"2", false, false},     {L"10", false, false}, {L"t", false, false},
        {L"", false, false},     {L"true1", false, false},
    };
    for (const auto &c : booleans)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        holder h(c.text);
        const textNodeValue value{node_ptr(h.element)};
        // The preset is the opposite of the value column, so both outcomes are visible: for " TRUE
        // " it starts false and must become true, for "yes" it starts true and must stay so.
        bool b = !c.value;
        EXPECT_EQ(value.getBool(b), c.ok);
        EXPECT_EQ(b, c.ok ? c.value : !c.value);
        // The argument is the fallback for a text that cannot be read; a readable false still
        // gives false.
        EXPECT_EQ(value.toBool(true), c.ok ? c.value : true);
    }

    // Rows that expect a refusal return true if the getter succeeds or the preset 5 has changed. A
    // false from them therefore proves both that the text was refused and that the output was left
    // alone.
    const struct
    {
        const wchar_t *text;
        std::function<bool(const textNodeValue &)> reads;
        bool ok;
    } numbers[] = {
        {L" 12 ",
         [](const textNodeValue &v)
         {
             int32_t i = 0;
             return v.getInt(i) && i == 12;
         },
         true},
        {L"0x10",
         [](const textNodeValue &v)
         {
             // Without a base argument the text is decimal, so the x ends the number and the rest
             // makes it invalid.
             int32_t i = 5;
             return v.getInt(i) || i != 5;
         },
         false},
        {L"12abc",
         [](const textNodeValue &v)
         {
             int32_t i = 5;
             return v.getInt(i) || i != 5;
         },
         false},
        {L"2147483648",
         [](const textNodeValue &v)
         {
             // One more than the largest 32-bit signed value; it is refused and not wrapped to a
             // negative number.
             int32_t i = 5;
             return v.getInt(i) || i != 5;
         },
         false},
        {L"ff",
         [](const textNodeValue &v)
         {
             int32_t i = 0;
             // The second argument is the base, and no prefix is needed: ff is 15 * 16 + 15 = 255.
             return v.getInt(i, 16) && i == 255;
         },
         true},
        {L"-1",
         [](const textNodeValue &v)
         {
             // A minus sign is refused for unsigned types here, where the list getters would wrap
             // it; a plus sign is fine.
             uint32_t i = 5;
             return v.getUInt(i) || i != 5;
         },
         false},
        {L"+7",
         [](const textNodeValue &v)
         {
             uint32_t i = 0;
             return v.getUInt(i) && i == 7;
         },
         true},
        {L"256",
         [](const textNodeValue &v)
         {
             // One past the largest byte. The single-value getter checks the range, whereas the
             // colour lists keep the low byte.
             unsigned char c = 5;
             return v.getUChar(c) || c != 5;
         },
         false},
        {L"-129",
         [](const textNodeValue &v)
         {
             signed char c = 5;
             return v.getSChar(c) || c != 5;
         },
         false},
        {L"32768",
         [](const textNodeValue &v)
         {
             short s = 5;
             return v.getShort(s) || s != 5;
         },
         false},
        {L"1e39",
         [](const textNodeValue &v)
         {
             // Beyond the float range, which ends near 3.4e38. The next row reads the same text as
             // a double, where it fits.
             float f = 5;
             return v.getFloat(f) || f != 5;
         },
         false},
        {L"1e39",
         [](const textNodeValue &v)
         {
             double d = 0;
             return v.getDouble(d) && d == 1e39;
         },
         true},
        {L"\u3000"
         L"1",
         [](const textNodeValue &v)
         {
             // U+3000, the ideographic space, is not skipped as a leading blank.
             double d = 5;
             return v.getDouble(d) || d != 5;
         },
         false},
    };
    for (const auto &c : numbers)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        holder h(c.text);
        EXPECT_EQ(c.reads(textNodeValue(node_ptr(h.element))), c.ok);
    }
}

TEST(XmlValueForms, ScannedFormsAndTheirLimits)
{
    auto value = [](const wchar_t *text) { return holder(text); };
    {
        holder h = value(L"300,0,0");
        color_3<unsigned char> c{};
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getColor3ub(c));
        // List members are not range-checked: the low byte of 300 is 300 - 256 = 44.
        EXPECT_EQ(c.r, 44);
    }
    {
        holder h = value(L"-1,0,0");
        COLORREF c = 0;
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getColor(c));
        // -1 is read as an unsigned number with all bits set; its low byte 255 becomes red, the
        // lowest byte of the colour.
        EXPECT_EQ(c, 0xFFu);
    }
    // Blanks may stand on both sides of a comma, and text after the last needed number is ignored.
    for (const wchar_t *text : {L"1,2,3", L"1 , 2 , 3", L" 1,\t2 ,3 trailing"})
    {
        holder h = value(text);
        color_4<unsigned char> c{0, 0, 0, 9};
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getColor4RGB(c));
        EXPECT_EQ(c.r, 1);
        EXPECT_EQ(c.g, 2);
        EXPECT_EQ(c.b, 3);
        EXPECT_EQ(c.a, 9);
    }
    {
        holder h = value(L"1,2");
        // With too few numbers nothing is stored, not even the 1 and 2 that could be read; the
        // presets prove it.
        color_4<unsigned char> c{5, 6, 7, 8};
        EXPECT_FALSE(textNodeValue(node_ptr(h.element)).getColor4RGB(c));
        EXPECT_FALSE(textNodeValue(node_ptr(h.element)).getColor4ub(c));
        EXPECT_EQ(c.r, 5);
        EXPECT_EQ(c.a, 8);
    }
    {
        holder h = value(L"1,2,3,4");
        color_4<unsigned char> c{};
        // A fourth number is simply left over for the three-number getter.
        EXPECT_TRUE(textNodeValue(node_ptr(h.element)).getColor4RGB(c));
        EXPECT_EQ(c.b, 3);
    }

    // Style is held within 0 to 5 and width is cut to 10, while alpha keeps its low byte. So 9,20
    // becomes 5,10, a style of -3 becomes 0, and an alpha of 256 becomes 0.
    const struct
    {
        const wchar_t *text;
        int32_t kind;
        uint32_t width;
        unsigned char alpha;
    } lines[] = {
        {L"9,20,0,0,0,255", 5, 10, 255}, {L"-3,4,0,0,0,255", 0, 4, 255}, {L"1,10,0,0,0,256", 1, 10, 0}};
    for (const auto &c : lines)
    {
        holder h = value(c.text);
        shape_line_style s{};
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getLineStyle(s));
        EXPECT_EQ(s.style, c.kind);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.colour.a, c.alpha);
    }
    // Kind is held within 0 to 2 and pattern within 0 to 41: 1,50 gives pattern 41, and 3,-2 gives
    // kind 2 with pattern 0.
    const struct
    {
        const wchar_t *text;
        int32_t kind;
        int32_t pattern;
    } fills[] = {{L"1,50,0,0,0,0", 1, 41}, {L"3,-2,0,0,0,0", 2, 0}, {L"-1,7,0,0,0,0", 0, 7}};
    for (const auto &c : fills)
    {
        holder h = value(c.text);
        shape_fill_style s{};
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getFillStyle(s));
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.pattern, c.pattern);
    }
    {
        holder h = value(L"1,2,3,4,5");
        shape_line_style s{3, 4, {}};
        // Five of the six numbers are not enough, and the style keeps its preset 3.
        EXPECT_FALSE(textNodeValue(node_ptr(h.element)).getLineStyle(s));
        EXPECT_EQ(s.style, 3);
    }

    {
        holder h = value(L"35.5,139.75");
        latlon p(0, 0);
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getLatLon(p));
        // The text is in degrees, latitude first, and the stored values are radians.
        EXPECT_EQ(p.latitude, 35.5 * kDegree);
        EXPECT_EQ(p.longitude, 139.75 * kDegree);
    }

    // The rows sit at the edges of the zone ranges. Type 2 takes zone 1 but neither 0 nor 20, type
    // 3 takes 19, type 4 refuses 61 and type 5 takes 60. Types -1 and 6 are unknown, type 0 takes
    // a zone of 99, and a type without a zone is refused.
    const struct
    {
        const wchar_t *text;
        bool ok;
    } systems[] = {{L"2,0", false}, {L"4,61", false}, {L"6,1", false}, {L"-1,0", false}, {L"2,20", false},
                   {L"0,99", true}, {L"3,19", true},  {L"5,60", true}, {L"2,1", true},   {L"4", false}};
    for (const auto &c : systems)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        holder h = value(c.text);
        // Starts from a type other than 0 so that the reset on refusal can be seen.
        CoordinateSystem s(CoordinateSystemGeogGrs, 7);
        EXPECT_EQ(textNodeValue(node_ptr(h.element)).getCoordinateSystem(s), c.ok);
        if (!c.ok)
        {
            // Unlike the getters above, this one changes its output on refusal: the type goes to 0
            // while the zone keeps its old value.
            EXPECT_EQ(s.type, 0);
            EXPECT_EQ(s.zone, 7u);
        }
    }
    {
        holder h = value(L"0,99");
        CoordinateSystem s;
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getCoordinateSystem(s));
        // For type 0 the zone is stored as written, without a limit.
        EXPECT_EQ(s.zone, 99u);
    }

    // Braces, a blank at either end and a last group one digit short are each refused: the text
    // has to be exactly the plain 36-character form.
    for (const wchar_t *text :
         {L"{0123abcd-4567-89ef-fedc-ba9876543210}", L" 0123abcd-4567-89ef-fedc-ba9876543210",
          L"0123abcd-4567-89ef-fedc-ba9876543210 ", L"0123abcd-4567-89ef-fedc-ba987654321"})
    {
        holder h = value(text);
        GUID g{};
        EXPECT_FALSE(textNodeValue(node_ptr(h.element)).getGuid(g));
    }
    {
        // Upper-case digits are accepted, and the last byte checks that the reading reached the
        // end.
        holder h = value(L"0123ABCD-4567-89EF-FEDC-BA9876543210");
        GUID g{};
        ASSERT_TRUE(textNodeValue(node_ptr(h.element)).getGuid(g));
        EXPECT_EQ(g.Data1, 0x0123abcdu);
        EXPECT_EQ(g.Data4[7], 0x10);
    }
}

// The line and fill styles and the colours read each text as the scanner reads "%u , %u , ...":
// the plain texts the system writes and those only the C library's rules decide.
TEST(XmlValueForms, UnsignedListsReadAsTheScannerReadsThem)
{
    // No expected results are listed, because the scanner decides them. The texts cover leading
    // zeros, trailing text, missing numbers, other separators, signs, values beyond 32 bits, a
    // full-width digit and several characters that may or may not count as blanks.
    for (const wchar_t *text :
         {L"0,1,2,3,4,255", L" 1 ,\t2,3 , 4,5,6 and more", L"0001,02,3,4,5,6", L"1,2,3,4,5,6,7", L"1,2,3,4,5,6x",
          L"1,2,3,4,5", L"1,2,3,4,5,", L"", L"   ", L"1;2;3;4;5;6", L"1 2,3,4,5,6", L"1,,2,3,4,5", L"a,1,2,3,4,5",
          L"+1,2,3,4,5,6", L"1,-2,3,4,5,6", L"4294967295,1,1,1,1,1", L"99999999999,1,1,1,1,1",
          L"123456789,1234567890,1,1,1,1", L"\uFF11,2,3,4,5,6", L"1,\u30002,3,4,5,6", L"1\u3000,2,3,4,5,6",
          L"\u001F1,2,3,4,5,6", L"1,2\u00A0,3,4,5,6"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        holder h(text);
        const textNodeValue value{node_ptr(h.element)};
        uint32_t v[6] = {};
        // scan_text returns how many numbers it stored, so 6 means the whole list was read. A
        // blank in the format matches a run of blanks or none at all.
        const bool six = platform::scan_text(text, L"%u , %u , %u , %u , %u , %u", &v[0], &v[1], &v[2], &v[3],
                                             &v[4], &v[5]) == 6;
        shape_line_style line{};
        // Agreement is required on refusal too, so a getter that is more lenient than the scanner
        // fails here.
        ASSERT_EQ(value.getLineStyle(line), six);
        shape_fill_style fill{};
        ASSERT_EQ(value.getFillStyle(fill), six);
        if (six)
        {
            // The number is taken as signed before it is limited, so 4294967295 counts as -1 and
            // gives style 0.
            EXPECT_EQ(line.style, std::clamp(static_cast<int32_t>(v[0]), 0, 5));
            // Width is limited as an unsigned number. For 1,-2,3,4,5,6 the second number is
            // 4294967294, so the width is 10, while the fill pattern from the same number is taken
            // as -2 and becomes 0.
            EXPECT_EQ(line.width, std::min(v[1], 10u));
            EXPECT_EQ(fill.pattern, std::clamp(static_cast<int32_t>(v[1]), 0, 41));
            EXPECT_EQ(line.colour.r, v[2] & 0xFF);
            EXPECT_EQ(fill.colour.a, v[5] & 0xFF);
        }
        // The same text is scanned again with a shorter format, since a list too short for the
        // styles, such as 1,2,3,4,5, still holds a colour.
        const bool three = platform::scan_text(text, L"%u , %u , %u", &v[0], &v[1], &v[2]) == 3;
        COLORREF colour = 0;
        ASSERT_EQ(value.getColor(colour), three);
        if (three)
        {
            // Only the low byte of each number counts, and red goes lowest: 1,2,3 gives
            // 0x00030201.
            EXPECT_EQ(colour, (v[0] & 0xFF) | (v[1] & 0xFF) << 8 | (v[2] & 0xFF) << 16);
        }
        const bool four = platform::scan_text(text, L"%u , %u , %u , %u", &v[0], &v[1], &v[2], &v[3]) == 4;
        color_4<unsigned char> c{};
        ASSERT_EQ(value.getColor4ub(c), four);
        if (four)
        {
            EXPECT_EQ(c.a, v[3] & 0xFF);
        }
    }
}

TEST(XmlValueText, NodesWithoutTextAndTheirFirstChild)
{
    // The children cover an element without content, one whose first child is a comment, one whose
    // first child is an element, and a path with blanks around it.
    document_ptr doc = xml_test::parse("<r><empty/><commented><!-- note --><x>1</x></commented>"
                                       "<nested><x>1</x></nested><path>  data/dem/tile.bin </path></r>");
    auto at = [&doc](const wchar_t *xpath) { return doc->selectSingleNode(xpath); };

    const textNodeValue empty(at(L"/r/empty"));
    // An element without children gives a null text, not an empty one.
    EXPECT_EQ(static_cast<const wchar_t *>(empty), nullptr);
    int32_t i = 3;
    double d = 3;
    bool b = false;
    pathname p(L"kept");
    color_3<unsigned char> c{1, 1, 1};
    // Each getter has to return false for the next one to be called, so passing means that all six
    // were tried.
    EXPECT_FALSE(empty.getInt(i) || empty.getDouble(d) || empty.getBool(b) || empty.getPathName(p) ||
                 empty.getUrl(p) || empty.getColor3ub(c));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(p.string(), L"kept");
    EXPECT_EQ(empty.trimmedString(), L"");
    EXPECT_TRUE(empty.toBool(true));
    size_t length = 9;
    // trim reports absent text as null with length 0, whereas trimmedString turns it into an empty
    // string.
    EXPECT_EQ(empty.trim(length), nullptr);
    EXPECT_EQ(length, 0u);
    // For comparison, absent text equals an empty string, although the pointer is null.
    EXPECT_EQ(empty.compare(L""), 0);
    systime t(12345);
    // With 0 as the last argument a missing text is accepted and the time becomes 0, replacing
    // 12345. With 0x38 there, as in the second call, it is refused.
    EXPECT_TRUE(empty.getSysTime(t, 0x38, 0));
    EXPECT_EQ(t.value(), 0);
    EXPECT_FALSE(empty.getSysTime(t, 0x38, 0x38));

    // The value comes from the first child alone, and a comment counts: its text is returned with
    // its blanks, and the x element after it is ignored.
    EXPECT_EQ(textNodeValue(at(L"/r/commented")), L" note ");
    // When the first child is an element there is no text; the 1 inside x is not gathered.
    EXPECT_EQ(static_cast<const wchar_t *>(textNodeValue(at(L"/r/nested"))), nullptr);
    EXPECT_EQ(static_cast<const wchar_t *>(textNodeValue(node_ptr())), nullptr);

    const textNodeValue path(at(L"/r/path"));
    // Both getters drop the blanks around the text, but getPathName turns slashes into backslashes
    // and getUrl keeps them.
    ASSERT_TRUE(path.getPathName(p));
    EXPECT_EQ(p.string(), L"data\\dem\\tile.bin");
    ASSERT_TRUE(path.getUrl(p));
    EXPECT_EQ(p.string(), L"data/dem/tile.bin");
    const wchar_t *first = path.trim(length);
    // trim gives a start and a count, so the string is built from both and not read up to a
    // terminator.
    EXPECT_EQ(std::wstring(first, length), L"data/dem/tile.bin");
    EXPECT_EQ(path.trimmedString(), L"data/dem/tile.bin");

    // An attribute's value, an absent attribute, no map.
    document_ptr attributes = xml_test::parse("<r a=' 5 ' e=''/>");
    named_node_map_ptr map = attributes->documentElement()->attributes();
    EXPECT_EQ(textNodeValue(map, L"a"), L" 5 ");
    EXPECT_EQ(textNodeValue(map, L"e"), L"");
    // An attribute that is present but empty gives an empty text, while an absent one gives null;
    // callers can tell them apart.
    EXPECT_NE(static_cast<const wchar_t *>(textNodeValue(map, L"e")), nullptr);
    EXPECT_EQ(static_cast<const wchar_t *>(textNodeValue(map, L"x")), nullptr);
    EXPECT_EQ(static_cast<const wchar_t *>(textNodeValue(named_node_map_ptr(), L"a")), nullptr);
    textNodeValue reused(map, L"a");
    // A failed init also clears the earlier value, so the old " 5 " cannot be mistaken for the new
    // result.
    EXPECT_FALSE(reused.init(map, L"missing"));
    EXPECT_EQ(static_cast<const wchar_t *>(reused), nullptr);
}

TEST(XmlValueText, ComparisonsAndTimes)
{
    // U+FF41 is the full-width small a, which tests comparison and case folding outside ASCII.
    holder h(L"Ab\uff41");
    const textNodeValue value{node_ptr(h.element)};
    EXPECT_EQ(value.compare(L"Ab\uff41"), 0);
    // A text that continues past the other one is greater; the results are exactly 1, 0 or -1.
    EXPECT_EQ(value.compare(L"Ab"), 1);
    EXPECT_EQ(value.compare(L"Ac"), -1);
    // A null argument sorts before a text that has characters.
    EXPECT_EQ(value.compare(nullptr), 1);
    // In code-unit order a character beyond U+FFFF (a surrogate pair) sorts before U+FF41.
    EXPECT_EQ(value.compare(L"Ab\U0001F600"), 1);
    // Case folding covers the full-width letters too: U+FF21 matches U+FF41.
    EXPECT_EQ(value.icompare(L"aB\uff21"), 0);
    EXPECT_NE(value.icompare(L"aC"), 0);
    EXPECT_TRUE(value == L"Ab\uff41");
    EXPECT_TRUE(value != L"ab\uff41");

    holder date(L" 2024/05/06 ");
    holder clock(L"12:30");
    const milliseconds jst = hours(-9);
    systime t;
    // The blanks around the date are accepted.
    ASSERT_TRUE(textNodeValue(node_ptr(date.element)).getSysTime(t, jst, 0x38, 0x38));
    EXPECT_EQ(t.value(), systime(2024, 5, 6, jst).value());
    systime kept(77);
    // A text with only a clock time does not meet the 0x38 passed here, and the preset 77 is kept.
    EXPECT_FALSE(textNodeValue(node_ptr(clock.element)).getSysTime(kept, jst, 0x38, 0x38));
    EXPECT_EQ(kept.value(), 77);
    ASSERT_TRUE(textNodeValue(node_ptr(clock.element)).getSysTime(kept, jst, 0xC0, 0xC0));
    // 12:30 is 750 minutes, or 45,000,000 milliseconds. The offset passed in leaves no trace in a
    // time without a date.
    EXPECT_EQ(kept.value(), (12 * 60 + 30) * 60000LL);
}

TEST(XmlValueText, FontFacesAreTheFirstInstalledOfTheList)
{
    // The list is separated by semicolons and has a blank entry in the middle, which must not
    // count as a match.
    holder missing(L"NoSuchFont; ;Another Missing Face");
    CStringW face(L"kept");
    EXPECT_FALSE(textNodeValue(node_ptr(missing.element)).getFontFace(face));
    EXPECT_EQ(face, L"kept");

    const std::wstring name = font_test::installed_family();
    // The part above needs no installed font and has already run, so only the positive case is
    // skipped.
    if (name.empty())
        GTEST_SKIP() << "no font family is installed";
    // The installed family follows an empty entry and an unknown one and has blanks around it, so
    // the search must pass over entries and trim names before it finds the match.
    holder list((L" ;NoSuchFont; " + name + L" ;Other").c_str());
    ASSERT_TRUE(textNodeValue(node_ptr(list.element)).getFontFace(face));
    EXPECT_EQ(face, name.c_str());
}
} // namespace
