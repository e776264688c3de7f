// The typed puts and gets of the node and attribute carriers: every case runs on both carriers of
// its kind, and every writer form is read back by the matching reader.
#include "installed_font.h"
#include "xml_test_util.h"

#include <orva/xml_node_io.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;

constexpr double kPi = 3.141592653589793;
using xml_test::kDegree;
// NaN is unequal to itself, which is what the condition cases below need it for.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An element "r" as root of a new document.
struct root_holder
{
    // Each holder has its own document, so what one case writes under "v" cannot be seen by the
    // next.
    root_holder()
    {
        doc = createDocument(nullptr);
        element = doc->createElement(L"r");
        // createElement only makes the element; it becomes part of the tree here.
        appendRootElement(doc, element);
    }
    document_ptr doc;
    element_ptr element;
};

// What a writer wrote under "v": the attribute's value, or the text of the one child "v"; "<none>"
// when nothing is there.
std::wstring written_attribute(const element_ptr &element)
{
    // Gives a null pointer for a missing attribute and an empty text for an empty one, so the two
    // stay apart. The result is copied while this object still lives.
    const textNodeValue value(element->attributes(), L"v");
    const wchar_t *text = value;
    return text ? text : L"<none>";
}

std::wstring written_child(const element_ptr &element)
{
    const node_list_ptr found = element->selectNodes(L"v");
    if (safeGetLength(found) == 0)
        return L"<none>";
    // A writer that added a second "v" is reported here, though only the first one's text is
    // returned.
    EXPECT_EQ(safeGetLength(found), 1);
    const std::optional<std::wstring> text =
        found->item(0)->firstChild() ? found->item(0)->firstChild()->nodeValue() : std::wstring();
    return text.value_or(L"<none>");
}

// The two writers with how to see what they wrote, and the two readers with how to give them a
// text under "v" (null: no value at all).
struct attribute_io
{
    using writer = CXmlAttributeWriter;
    using reader = CXmlAttributeReader;
    static writer make_writer(root_holder &h) { return writer(h.doc, node_ptr(h.element)); }
    static std::wstring seen(const root_holder &h) { return written_attribute(h.element); }
    // A null text adds nothing and opens the reader on the element as it is. The round trips use
    // this to read what a writer has just left there.
    static reader make_reader(root_holder &h, const wchar_t *text)
    {
        if (text != nullptr)
            h.element->attributes()->setNamedItem(createAttribute(h.doc, L"v", text));
        return reader(node_ptr(h.element));
    }
};

struct node_io
{
    using writer = CXmlNodeWriter;
    using reader = CXmlNodeReader;
    static writer make_writer(root_holder &h) { return writer(h.doc, h.element); }
    static std::wstring seen(const root_holder &h) { return written_child(h.element); }
    static reader make_reader(root_holder &h, const wchar_t *text)
    {
        // An empty text still creates the child with a text node, so "no value" and "empty value"
        // are different inputs here too.
        if (text != nullptr)
        {
            const element_ptr child = h.doc->createElement(L"v");
            child->appendChild(h.doc->createTextNode(text));
            h.element->appendChild(child);
        }
        return reader(node_ptr(h.element));
    }
};

// Has no state of its own; it exists so that each test body is compiled and run once per carrier.
template <class IO> class XmlCommonIo : public ::testing::Test
{
};
using Carriers = ::testing::Types<attribute_io, node_io>;
TYPED_TEST_SUITE(XmlCommonIo, Carriers);

// --- writer ----------------------------------------------------------------------------------------

template <class W> struct put_case
{
    // what goes into the trace of a failing case. put gets the writer and returns the node it
    // wrote, so one table serves for all types of value.
    const char *what;
    std::function<node_ptr(const W &)> put;
    const wchar_t *text; // null: nothing written, null returned
};

TYPED_TEST(XmlCommonIo, WriterForms)
{
    using W = typename TypeParam::writer;
    // Style, fill, GUID and time are built once and captured by copy in the cases that write them.
    shape_line_style line;
    line.style = 2;
    line.width = 3;
    line.colour = {10, 20, 30, 255};
    shape_fill_style fill;
    fill.kind = 2;
    fill.pattern = 41;
    fill.colour = {1, 2, 3, 4};
    const GUID guid{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // The last second of a leap day, so that the case with a time zone has to carry over into
    // March.
    const systime when(2024, 2, 29, 23, 59, 58, 123, 0);
    const dtfmt form = systime::from_represent_string(L"YYYY/MM/DD hh:mm:ss.SSS");

    // The integers are at the ends of their ranges, and the char types are written as numbers, not
    // as characters. 0.1f gives "0.1", but the same value widened to double shows its error within
    // 15 digits. Angles are held in radians and written in degrees, pi / 4 as 45. In the colour
    // word 0xFF332211 the low byte is red, 0x11 = 17, then 34 and 51; the top byte is not written.
    // A null string is written as an empty one.
    const std::vector<put_case<W>> cases = {
        {"char", [](const W &w) { return w.putChar(L"v", static_cast<char>(0xFF)); }, L"-1"},
        {"signed char", [](const W &w) { return w.putSChar(L"v", -128); }, L"-128"},
        {"unsigned char", [](const W &w) { return w.putUChar(L"v", 0xFF); }, L"255"},
        {"short", [](const W &w) { return w.putShort(L"v", -1); }, L"-1"},
        {"unsigned short", [](const W &w) { return w.putUShort(L"v", 0xFFFF); }, L"65535"},
        {"int", [](const W &w) { return w.putInt(L"v", INT32_MIN); }, L"-2147483648"},
        {"unsigned int", [](const W &w) { return w.putUInt(L"v", UINT32_MAX); }, L"4294967295"},
        {"long", [](const W &w) { return w.putLong(L"v", -7); }, L"-7"},
        {"unsigned long", [](const W &w) { return w.putULong(L"v", UINT32_MAX); }, L"4294967295"},
        {"int64", [](const W &w) { return w.putInt64(L"v", INT64_MIN); }, L"-9223372036854775808"},
        {"uint64", [](const W &w) { return w.putUInt64(L"v", UINT64_MAX); }, L"18446744073709551615"},
        {"size_t", [](const W &w) { return w.putSizeT(L"v", SIZE_MAX); }, L"18446744073709551615"},
        {"float", [](const W &w) { return w.putFloat(L"v", 0.1f); }, L"0.1"},
        {"double of the float", [](const W &w) { return w.putDouble(L"v", static_cast<double>(0.1f)); },
         L"0.100000001490116"},
        {"bool", [](const W &w) { return w.putBool(L"v", false); }, L"false"},
        {"latlon", [](const W &w) { return w.putLatLon(L"v", latlon(kPi / 4, kPi / 2)); }, L"45,90"},
        {"latlonalt", [](const W &w) { return w.putLatLonAlt(L"v", latlonalt(kPi / 4, -kPi / 2, 12.5)); },
         L"45,-90,12.5"},
        {"angle", [](const W &w) { return w.putAngle2d(L"v", angle_2<double>{kPi}); }, L"180"},
        {"degree", [](const W &w) { return w.putDegree2d(L"v", degree_2<double>{180}); }, L"180"},
        {"point_2",
         [](const W &w) {
             // Small numbers are written with an exponent, so the readers have to accept "1e-09".
             return w.putPoint2d(L"v", point_2<double>{-1.5, 1e-9});
         },
         L"-1.5,1e-09"},
        {"point",
         [](const W &w) {
             return w.putPoint(L"v", POINT{-3, 4});
         },
         L"-3,4"},
        {"size",
         [](const W &w) {
             return w.putSize(L"v", SIZE{640, 480});
         },
         L"640,480"},
        {"colour word", [](const W &w) { return w.putColor(L"v", 0xFF332211u); }, L"17,34,51"},
        {"color_3ub",
         [](const W &w) {
             return w.putColor3ub(L"v", color_3<unsigned char>{1, 2, 255});
         },
         L"1,2,255"},
        {"color_4ub",
         [](const W &w) {
             return w.putColor4ub(L"v", color_4<unsigned char>{1, 2, 3, 4});
         },
         L"1,2,3,4"},
        {"color_4 as RGB",
         [](const W &w) {
             // The alpha of 4 is left out of the text, unlike in the case before.
             return w.putColor4RGB(L"v", color_4<unsigned char>{1, 2, 3, 4});
         },
         L"1,2,3"},
        {"color_3f",
         [](const W &w) {
             // The parts are written as they are, from 0 to 1, and not scaled to bytes.
             return w.putColor3f(L"v", color_3<float>{0.1f, 0.5f, 1});
         },
         L"0.1,0.5,1"},
        {"color_4f",
         [](const W &w) {
             return w.putColor4f(L"v", color_4<float>{0, 0.25f, 0.5f, 1});
         },
         L"0,0.25,0.5,1"},
        {"line style", [line](const W &w) { return w.putLineStyle(L"v", line); }, L"2,3,10,20,30,255"},
        {"fill style", [fill](const W &w) { return w.putFillStyle(L"v", fill); }, L"2,41,1,2,3,4"},
        {"guid", [guid](const W &w) { return w.putGuid(L"v", guid); },
         L"0123abcd-4567-89ef-fedc-ba9876543210"},
        {"string", [](const W &w) { return w.putString(L"v", L" a<b "); }, L" a<b "},
        {"null string", [](const W &w) { return w.putString(L"v", nullptr); }, L""},
        {"path as held", [](const W &w) { return w.putPathName(L"v", pathname(L"data/a\\b")); },
         L"data/a\\b"},
        {"url", [](const W &w) { return w.putUrl(L"v", pathname(L"http://x/y")); }, L"http://x/y"},
        {"time", [when, form](const W &w) { return w.putSysTime(L"v", when, milliseconds(0), form); },
         L"2024/02/29 23:59:58.123"},
        {"time in the process zone",
         [when, form](const W &w)
         {
             // The zone is state of the whole process, so it is put back before the case returns;
             // the cases after this one would otherwise write shifted times. Local time is the
             // stored time minus the zone: 23:59:58 on 29 February minus -9 hours is 08:59:58 on 1
             // March.
             const milliseconds saved = systime::g_timezone;
             systime::g_timezone = hours(-9);
             node_ptr node = w.putSysTime(L"v", when, form);
             systime::g_timezone = saved;
             return node;
         },
         L"2024/03/01 08:59:58.123"},
        {"time in an unknown form", [when](const W &w) { return w.putSysTime(L"v", when, 9999); }, L""},
        {"non-empty string", [](const W &w) { return w.putNonEmptyString(L"v", L"x"); }, L"x"},
        {"empty string", [](const W &w) { return w.putNonEmptyString(L"v", L""); }, nullptr},
        {"null as non-empty string", [](const W &w) { return w.putNonEmptyString(L"v", nullptr); }, nullptr},
        {"non-empty path", [](const W &w) { return w.putNonEmptyPathName(L"v", pathname(L"a")); }, L"a"},
        {"empty path", [](const W &w) { return w.putNonEmptyPathName(L"v", pathname()); }, nullptr},
    };
    for (const put_case<W> &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new document for each case, since the node writer would add one more "v" to a used
        // one.
        root_holder h;
        const W writer = TypeParam::make_writer(h);
        const node_ptr node = c.put(writer);
        EXPECT_EQ(TypeParam::seen(h), c.text ? c.text : L"<none>");
        // The returned node is null exactly when nothing was written. An empty text counts as
        // written and does return a node.
        EXPECT_EQ(static_cast<bool>(node), c.text != nullptr);
    }
}

TYPED_TEST(XmlCommonIo, ConditionsCompareBeforeWriting)
{
    using W = typename TypeParam::writer;
    // These two differ in alpha only, which putColor4RGB does not write.
    const color_4<unsigned char> opaque{1, 2, 3, 255};
    const color_4<unsigned char> clear{1, 2, 3, 0};
    const GUID a{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    GUID b = a;
    // Only the last byte differs, so a comparison that stops short would take the two for equal.
    b.Data4[7] = 12;
    shape_line_style line;
    line.colour = {1, 2, 3, 4};
    shape_line_style other_alpha = line;
    other_alpha.colour.a = 5;

    // The IfNot forms write when the value differs from the given one, the If forms when it equals
    // it. Numbers compare as floating point does: NaN differs from NaN, and -0 equals 0 though it
    // is written as "-0". Colours compare in full, so two values that would give the same text can
    // still differ, by alpha or by the top byte. Null equals only null: against an empty text it
    // differs and is written as an empty text.
    const std::vector<put_case<W>> cases = {
        {"NaN differs from NaN", [](const W &w) { return w.putDoubleIfNot(L"v", kNaN, kNaN); }, L"nan"},
        {"NaN is not NaN", [](const W &w) { return w.putDoubleIf(L"v", kNaN, kNaN); }, nullptr},
        {"-0 is the default 0", [](const W &w) { return w.putDoubleIfNot(L"v", -0.0, 0.0); }, nullptr},
        {"-0 equals 0", [](const W &w) { return w.putDoubleIf(L"v", -0.0, 0.0); }, L"-0"},
        {"float NaN", [](const W &w) { return w.putFloatIf(L"v", NAN, NAN); }, nullptr},
        {"latlon -0", [](const W &w) { return w.putLatLonIfNot(L"v", latlon(-0.0, 0), latlon(0, 0)); },
         nullptr},
        {"angle NaN", [](const W &w) { return w.putAngle2dIfNot(L"v", {kNaN}, {kNaN}); }, L"nan"},
        {"color_4 RGB, alpha differs", [&](const W &w) { return w.putColor4RGBIfNot(L"v", clear, opaque); },
         L"1,2,3"},
        {"color_4 RGB, alpha differs, If", [&](const W &w) { return w.putColor4RGBIf(L"v", clear, opaque); },
         nullptr},
        {"colour word, top byte differs",
         [](const W &w) { return w.putColorIfNot(L"v", 0xFF332211u, 0x00332211u); }, L"17,34,51"},
        {"colour word equal", [](const W &w) { return w.putColorIf(L"v", 0x00030201u, 0x00030201u); },
         L"1,2,3"},
        {"line style, alpha differs",
         [&](const W &w) { return w.putLineStyleIfNot(L"v", line, other_alpha); }, L"0,0,1,2,3,4"},
        {"guid, last byte differs", [&](const W &w) { return w.putGuidIfNot(L"v", a, b); },
         L"00000001-0002-0003-0405-060708090a0b"},
        {"guid equal", [&](const W &w) { return w.putGuidIfNot(L"v", a, a); }, nullptr},
        {"int equal", [](const W &w) { return w.putIntIf(L"v", 3, 3); }, L"3"},
        {"int differs", [](const W &w) { return w.putIntIf(L"v", 3, 4); }, nullptr},
        {"bool default", [](const W &w) { return w.putBoolIfNot(L"v", true, true); }, nullptr},
        {"null and null", [](const W &w) { return w.putStringIfNot(L"v", nullptr, nullptr); }, nullptr},
        {"null and x", [](const W &w) { return w.putStringIfNot(L"v", nullptr, L"x"); }, L""},
        {"null and empty", [](const W &w) { return w.putStringIfNot(L"v", nullptr, L""); }, L""},
        {"null is null", [](const W &w) { return w.putStringIf(L"v", nullptr, nullptr); }, L""},
        {"case counts", [](const W &w) { return w.putStringIfNot(L"v", L"a", L"A"); }, L"a"},
        {"prefix is not equal", [](const W &w) { return w.putStringIfNot(L"v", L"ab", L"a"); }, L"ab"},
        {"same text", [](const W &w) { return w.putStringIfNot(L"v", L"ab", L"ab"); }, nullptr},
    };
    for (const put_case<W> &c : cases)
    {
        SCOPED_TRACE(c.what);
        root_holder h;
        const node_ptr node = c.put(TypeParam::make_writer(h));
        std::wstring seen = TypeParam::seen(h);
        // The sign printed for a NaN is not what is tested, so both spellings are accepted.
        if (seen == L"-nan")
            seen = L"nan";
        EXPECT_EQ(seen, c.text ? c.text : L"<none>");
        EXPECT_EQ(static_cast<bool>(node), c.text != nullptr);

        // A failing condition touches nothing: on a writer whose every write would raise it returns
        // null quietly.
        if (c.text == nullptr)
        {
            document_ptr no_document;
            const W broken(no_document, node_ptr());
            // This is also the proof that the comparison comes before any use of the document or
            // the node.
            EXPECT_EQ(c.put(broken), nullptr);
        }
    }
}

TEST(XmlCommonWriter, OneAttributePerNameAndOneElementPerWrite)
{
    root_holder h;
    const CXmlAttributeWriter attributes(h.doc, node_ptr(h.element));
    attributes.putInt(L"a", 1);
    // The second put under the same name replaces the value. The node it returns is the one now in
    // the element, not a detached one.
    const node_ptr second = attributes.putInt(L"a", 2);
    EXPECT_EQ(h.element->attributes()->length(), 1);
    EXPECT_EQ(second->nodeValue(), L"2");
    EXPECT_EQ(second, h.element->attributes()->getNamedItem(L"a"));

    root_holder n;
    const CXmlNodeWriter nodes(n.doc, n.element);
    const node_ptr first = nodes.putInt(L"a", 1);
    // The node writer adds a new element each time and leaves the earlier one alone, so a repeated
    // put makes a list in writing order.
    nodes.putInt(L"a", 2);
    const node_list_ptr children = n.element->selectNodes(L"a");
    ASSERT_EQ(safeGetLength(children), 2);
    EXPECT_EQ(first, children->item(0));
    EXPECT_EQ(textNodeValue(children->item(0)), L"1");
    EXPECT_EQ(textNodeValue(children->item(1)), L"2");

    // Without a name the text goes to the writer's own element.
    root_holder own;
    // With a null name no child element is made; the element's only child is then the text itself.
    EXPECT_TRUE(CXmlNodeWriter(own.doc, own.element).putInt(nullptr, 5));
    EXPECT_EQ(textNodeValue(node_ptr(own.element)), L"5");
    EXPECT_EQ(own.element->attributes()->length(), 0);
    EXPECT_EQ(safeGetLength(own.element->childNodes()), 1);
}

// --- reader ----------------------------------------------------------------------------------------

template <class R> struct get_case
{
    const wchar_t *text; // null: no value
    // Returns the value as text, so that getters of all types fit into one table.
    std::function<std::wstring(const R &)> get;
    std::wstring result;
};

// Comparing bytes works without an operator== and treats a NaN as unchanged, while it still tells
// -0 from 0. Padding bytes count too, so the two values must be copies of one another or have
// none. Other types are compared with their own ==.
template <class V> bool same_value(const V &a, const V &b)
{
    if constexpr (std::is_trivially_copyable_v<V>)
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    else
        return a == b;
}

// The value read as text, "fail" when the get failed with the target as it was, "touched" when it
// failed and changed the target.
template <class V> std::wstring outcome(bool ok, const V &value, const V &before, const std::wstring &read)
{
    if (ok)
        return read;
    // No case expects "touched", so a getter that fails but has already changed its target is
    // always reported.
    return same_value(value, before) ? L"fail" : L"touched";
}

template <class R, class V, class Get, class Show>
std::function<std::wstring(const R &)> reading(V initial, Get get, Show show)
{
    // Captures by copy, because the function is stored in the table and called long after the
    // arguments are gone. Each call starts from the initial value again.
    return [=](const R &r)
    {
        V value = initial;
        const bool ok = get(r, value);
        // show runs only for a successful get, so a failed one is never formatted.
        return outcome(ok, value, initial, ok ? show(value) : std::wstring());
    };
}

std::wstring number(double v)
{
    // Seventeen significant digits tell any two doubles apart, so comparing these texts compares
    // the values exactly.
    wchar_t text[64];
    std::swprintf(text, 64, L"%.17g", v);
    return text;
}

TYPED_TEST(XmlCommonIo, ReaderForms)
{
    using R = typename TypeParam::reader;
    // to_wstring turns an unsigned char into an int first, so 255 is shown as a number.
    const auto integer = [](auto v) { return std::to_wstring(v); };
    const auto get_int = reading<R>(
        int32_t(-5), [](const R &r, int32_t &v) { return r.getInt(L"v", v); }, integer);
    // The range of the target is checked: "300" and "-1" fail. The parts of a colour are cut to a
    // byte instead, so that "300,0,0" gives 44.
    const auto get_uchar = reading<R>(
        (unsigned char)(7), [](const R &r, unsigned char &v) { return r.getUChar(L"v", v); }, integer);
    const auto get_bool = reading<R>(
        false, [](const R &r, bool &v) { return r.getBool(L"v", v); },
        [](bool v) { return std::wstring(v ? L"true" : L"false"); });
    // Shown in radians as held, while the texts in the table are in degrees. A third number, the
    // altitude, is accepted and not used.
    const auto get_latlon = reading<R>(
        latlon(1, 2), [](const R &r, latlon &v) { return r.getLatLon(L"v", v); },
        [](const latlon &v) { return number(v.latitude) + L"," + number(v.longitude); });
    const auto get_angle = reading<R>(
        angle_2<double>{-1}, [](const R &r, angle_2<double> &v) { return r.getAngle2d(L"v", v); },
        [](angle_2<double> v) { return number(v.value); });
    const auto get_degree = reading<R>(
        degree_2<double>{-1}, [](const R &r, degree_2<double> &v) { return r.getDegree2d(L"v", v); },
        [](degree_2<double> v) { return number(v.value); });
    // Values out of range are moved to the nearest limit and do not fail: "9,20" gives style 5 and
    // width 10, "-1" gives style 0.
    const auto get_line = reading<R>(
        shape_line_style{}, [](const R &r, shape_line_style &v) { return r.getLineStyle(L"v", v); },
        [](const shape_line_style &v) { return std::to_wstring(v.style) + L"," + std::to_wstring(v.width); });
    // Limited in the same way: "3,50" gives kind 2 and pattern 41, and "-1,-1" gives 0 and 0.
    const auto get_fill = reading<R>(
        shape_fill_style{}, [](const R &r, shape_fill_style &v) { return r.getFillStyle(L"v", v); },
        [](const shape_fill_style &v)
        { return std::to_wstring(v.kind) + L"," + std::to_wstring(v.pattern); });
    const auto show_colour = [](const auto &v)
    {
        std::wstring text = std::to_wstring(v.r) + L"," + std::to_wstring(v.g) + L"," + std::to_wstring(v.b);
        // The part is compiled only for colours that have an alpha, so one function shows both
        // kinds.
        if constexpr (requires { v.a; })
            text += L"," + std::to_wstring(v.a);
        return text;
    };
    const auto get_color3 = reading<R>(
        color_3<unsigned char>{},
        [](const R &r, color_3<unsigned char> &v) { return r.getColor3ub(L"v", v); }, show_colour);
    // The text has no alpha, so the 128 set here must still be there after a successful read.
    const auto get_color4rgb = reading<R>(
        color_4<unsigned char>{9, 9, 9, 128},
        [](const R &r, color_4<unsigned char> &v) { return r.getColor4RGB(L"v", v); }, show_colour);
    const auto get_colour_word = reading<R>(
        COLORREF(0xFFFFFFFF), [](const R &r, COLORREF &v) { return r.getColor(L"v", v); },
        [](COLORREF v) { return std::to_wstring(v); });
    // The path reader trims the text and turns '/' into '\'; the URL reader below trims only. An
    // empty text reads as an empty path, while a missing value fails and keeps the target.
    const auto get_path = reading<R>(
        pathname(L"kept"), [](const R &r, pathname &v) { return r.getPathName(L"v", v); },
        [](const pathname &v) { return std::wstring(v.c_str()); });
    const auto get_url = reading<R>(
        pathname(L"kept"), [](const R &r, pathname &v) { return r.getUrl(L"v", v); },
        [](const pathname &v) { return std::wstring(v.c_str()); });
    // There is no target to watch here. An empty text counts as no value, a single blank counts as
    // one.
    const auto has_value = [](const R &r) { return std::wstring(r.hasValue(L"v") ? L"yes" : L"no"); };
    const milliseconds jst = hours(-9);
    // mask and required go to the getter as they are. In the table, a text with only a time fails
    // where the date is required; with both at 0 even a missing value succeeds and gives time 0.
    const auto get_time = [jst](int mask, int required)
    {
        // The start value 77 differs from the 0 expected in the last case, so that 0 must have
        // been written by the getter.
        return reading<R>(
            systime(77), [=](const R &r, systime &v) { return r.getSysTime(L"v", v, jst, mask, required); },
            [](const systime &v) { return std::to_wstring(v.value()); });
    };
    // Midnight in the zone of -9 hours, since a time of day that the text lacks counts as zero.
    const std::wstring may_6th_jst = std::to_wstring(systime(2024, 5, 6, jst).value());

    // A number must fill the whole text apart from blanks around it, so "42abc", "4 2" and "0x10"
    // fail, and 2147483648 is one more than an int32_t can hold. Truth values are "true" and
    // "false" in any case, or a digit such as 1; "yes", "2" and "truth" fail. A colour with too
    // few parts fails as a whole and leaves the target alone.
    const std::vector<get_case<R>> cases = {
        {L" 42 ", get_int, L"42"},
        {L"-2147483648", get_int, L"-2147483648"},
        {L"42abc", get_int, L"fail"},
        {L"4 2", get_int, L"fail"},
        {L"", get_int, L"fail"},
        {nullptr, get_int, L"fail"},
        {L"2147483648", get_int, L"fail"},
        {L"0x10", get_int, L"fail"},
        {L"300", get_uchar, L"fail"},
        {L"-1", get_uchar, L"fail"},
        {L"255", get_uchar, L"255"},
        {L"300,0,0", get_color3, L"44,0,0"},
        {L"TRUE", get_bool, L"true"},
        {L" 1 ", get_bool, L"true"},
        {L"False", get_bool, L"false"},
        {L"yes", get_bool, L"fail"},
        {L"2", get_bool, L"fail"},
        {L"truth", get_bool, L"fail"},
        {L"35.5,139.5", get_latlon, number(35.5 * kDegree) + L"," + number(139.5 * kDegree)},
        {L"35.5 , 139.5 , 10", get_latlon, number(35.5 * kDegree) + L"," + number(139.5 * kDegree)},
        {L"35.5", get_latlon, L"fail"},
        {L"180", get_angle, number(kPi)},
        {L"180", get_degree, L"180"},
        {L"180deg", get_angle, L"fail"},
        {L"9,20,1,2,3,4", get_line, L"5,10"},
        {L"-1,5,0,0,0,255", get_line, L"0,5"},
        {L"3,50,0,0,0,0", get_fill, L"2,41"},
        {L"-1,-1,0,0,0,0", get_fill, L"0,0"},
        {L"1,2,3", get_color4rgb, L"1,2,3,128"},
        {L"1,2", get_color4rgb, L"fail"},
        {L"17,34,51", get_colour_word, std::to_wstring(0x332211u)},
        {L"", has_value, L"no"},
        {nullptr, has_value, L"no"},
        {L" ", has_value, L"yes"},
        {L"  data/tiles/  ", get_path, L"data\\tiles\\"},
        {L"  data/tiles/  ", get_url, L"data/tiles/"},
        {L"", get_path, L""},
        {nullptr, get_path, L"fail"},
        {L" 2024/05/06 ", get_time(0x38, 0x38), may_6th_jst},
        {L"12:30", get_time(0x38, 0x38), L"fail"},
        {nullptr, get_time(0x38, 0x38), L"fail"},
        {nullptr, get_time(0, 0), L"0"},
    };
    for (const get_case<R> &c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : L"(no value)");
        root_holder h;
        const R reader = TypeParam::make_reader(h, c.text);
        EXPECT_EQ(c.get(reader), c.result);
    }

    // The two decimal figures the radian values must match.
    EXPECT_DOUBLE_EQ(35.5 * kDegree, 0.619591884457987);
    EXPECT_DOUBLE_EQ(139.5 * kDegree, 2.4347343065320897);

    // The first installed face of a list.
    const std::wstring face = font_test::installed_family();
    // Skipping ends only this last part; the cases above have already been checked.
    if (face.empty())
        GTEST_SKIP() << "no font family is installed";
    root_holder h;
    // The first name is not installed and has to be passed over. The blank after the semicolon is
    // not part of the second name.
    const std::wstring list = L"No Such Face; " + face;
    const R reader = TypeParam::make_reader(h, list.c_str());
    CStringW found(L"kept");
    ASSERT_TRUE(reader.getFontFace(L"v", found));
    EXPECT_EQ(std::wstring(found.GetString()), face);
}

TEST(XmlCommonReader, NodeReaderNamesArePathsFromItsNode)
{
    const document_ptr doc = xml_test::parse("<r>7<a><b>1</b></a><a><b>2</b></a><c><d>3</d></c></r>");
    const CXmlNodeReader reader(node_ptr(doc->documentElement()));
    int32_t value = -1;
    // A null name reads the text of the reader's own node, here the 7 before the first child
    // element.
    ASSERT_TRUE(reader.getInt(nullptr, value));
    EXPECT_EQ(value, 7);
    // Two elements match this path; the first in document order is taken.
    ASSERT_TRUE(reader.getInt(L"a/b", value));
    EXPECT_EQ(value, 1);
    // Positions in a path count from 1.
    ASSERT_TRUE(reader.getInt(L"a[2]/b", value));
    EXPECT_EQ(value, 2);
    // An element whose first child is an element has no text.
    EXPECT_FALSE(reader.getInt(L"c", value));
    EXPECT_FALSE(reader.hasValue(L"c"));
    EXPECT_EQ(value, 2);

    // An invalid path is logged and reads nothing.
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    EXPECT_FALSE(reader.getInt(L"a[", value));
    EXPECT_EQ(value, 2);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("queryNode: a[: "), std::string::npos) << lines[0];
}

// --- both ----------------------------------------------------------------------------------------

template <class IO> struct round_trip
{
    using W = typename IO::writer;
    using R = typename IO::reader;

    // Writes the value with put into a fresh element, reads it back with get into a target that
    // starts as blank, and compares with equal.
    template <class V, class Put, class Get, class Equal>
    static void check(const char *what, const V &value, const V &blank, Put put, Get get, Equal equal)
    {
        SCOPED_TRACE(what);
        root_holder h;
        // The writer reports a failed write with a null node, which ends the check here.
        ASSERT_TRUE(put(IO::make_writer(h), value));
        // The null text adds no value, so the reader sees exactly what the writer left.
        const R reader = IO::make_reader(h, nullptr);
        V read = blank;
        ASSERT_TRUE(get(reader, read)) << "text: " << std::string(IO::seen(h).begin(), IO::seen(h).end());
        EXPECT_TRUE(equal(read, value));
    }
    // For types that can be compared by bytes. The target starts as V{}, so the value under test
    // has to differ from that; a getter that does nothing would otherwise pass.
    template <class V, class Put, class Get>
    static void check(const char *what, const V &value, Put put, Get get)
    {
        check(what, value, V{}, put, get, [](const V &a, const V &b) { return same_value(a, b); });
    }
};

// The name is joined to put and get and also labels the trace. T, W and R must be declared where
// the macro is used. A value with commas inside braces needs parentheses around it, or the
// preprocessor would split it into several arguments.
#define ORVA_ROUND_TRIP(Name, value)                                                                         \
    T::check(                                                                                                \
        #Name, value, [](const W &w, const auto &v) { return w.put##Name(L"v", v); },                        \
        [](const R &r, auto &v) { return r.get##Name(L"v", v); })

TYPED_TEST(XmlCommonIo, EveryWrittenValueReadsBackEqual)
{
    using T = round_trip<TypeParam>;
    using W = typename T::W;
    using R = typename T::R;
    // true and not false, because the target starts as false.
    ORVA_ROUND_TRIP(Bool, true);
    ORVA_ROUND_TRIP(Char, static_cast<char>(-100));
    ORVA_ROUND_TRIP(SChar, static_cast<signed char>(-128));
    ORVA_ROUND_TRIP(UChar, static_cast<unsigned char>(200));
    ORVA_ROUND_TRIP(Short, static_cast<short>(-32768));
    ORVA_ROUND_TRIP(UShort, static_cast<unsigned short>(65535));
    ORVA_ROUND_TRIP(Int, INT32_MIN);
    ORVA_ROUND_TRIP(UInt, UINT32_MAX);
    ORVA_ROUND_TRIP(Long, INT32_MAX);
    ORVA_ROUND_TRIP(ULong, 123456789u);
    ORVA_ROUND_TRIP(Int64, INT64_MIN);
    ORVA_ROUND_TRIP(UInt64, UINT64_MAX);
    ORVA_ROUND_TRIP(SizeT, SIZE_MAX);
    ORVA_ROUND_TRIP(Float, 0.1f);
    // Has 15 significant digits, as many as the writer keeps; with more digits the value would not
    // come back bit for bit.
    ORVA_ROUND_TRIP(Double, -1234.56789012345);
    ORVA_ROUND_TRIP(Degree2d, degree_2<double>{-179.25});
    // Goes from radians to degrees and back and is still compared by its bytes, so a rounding
    // difference in either conversion fails here.
    ORVA_ROUND_TRIP(Angle2d, angle_2<double>{-33.25 * kDegree});
    ORVA_ROUND_TRIP(Point2d, (point_2<double>{-1234.5678, 1e-9}));
    ORVA_ROUND_TRIP(Point, (POINT{-3, INT32_MAX}));
    ORVA_ROUND_TRIP(Size, (SIZE{640, 480}));
    ORVA_ROUND_TRIP(LatLon, latlon(35.5 * kDegree, 139.75 * kDegree));
    ORVA_ROUND_TRIP(LatLonAlt, latlonalt(-33.25 * kDegree, -70.5 * kDegree, 512.25));
    // The top byte is 0 because the text does not carry it and the read value has none.
    ORVA_ROUND_TRIP(Color, COLORREF(0x00C08040));
    ORVA_ROUND_TRIP(Color3ub, (color_3<unsigned char>{0, 128, 255}));
    ORVA_ROUND_TRIP(Color4ub, (color_4<unsigned char>{1, 2, 3, 4}));
    // Alpha is 0 like that of the blank target: it is not written, and the reader leaves the
    // target's own in place.
    ORVA_ROUND_TRIP(Color4RGB, (color_4<unsigned char>{5, 6, 7, 0}));
    // 0.333333f has six significant digits, which the short float form keeps; 1.0f / 3 would lose
    // some.
    ORVA_ROUND_TRIP(Color3f, (color_3<float>{0.1f, 0.333333f, 1}));
    ORVA_ROUND_TRIP(Color4f, (color_4<float>{0, 0.25f, 0.7f, 1}));
    // Style and width, like the kind and pattern on the next line, lie within the readers' limits;
    // a value beyond them would come back changed.
    ORVA_ROUND_TRIP(LineStyle, (shape_line_style{4, 10, {1, 2, 3, 4}}));
    ORVA_ROUND_TRIP(FillStyle, (shape_fill_style{2, 41, {5, 6, 7, 8}}));
    ORVA_ROUND_TRIP(Guid,
                    (GUID{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}}));

    // Compares the stored text itself, so that a changed separator counts as a difference.
    const auto same_path = [](const pathname &a, const pathname &b) { return a.string() == b.string(); };
    // Written with backslashes because the path reader turns '/' into '\'; a path with slashes
    // would come back different.
    T::check(
        "path", pathname(L"data\\dem\\tile.bin"), pathname(),
        [](const W &w, const pathname &v) { return w.putPathName(L"v", v); },
        [](const R &r, pathname &v) { return r.getPathName(L"v", v); }, same_path);
    // The URL must keep its slashes, which is why it has its own pair of functions.
    T::check(
        "url", pathname(L"https://example.org/a/b?c=1"), pathname(),
        [](const W &w, const pathname &v) { return w.putUrl(L"v", v); },
        [](const R &r, pathname &v) { return r.getUrl(L"v", v); }, same_path);

    const dtfmt form = systime::from_represent_string(L"YYYY/MM/DD hh:mm:ss.SSS");
    // Writing and reading must use the same offset, otherwise the time comes back shifted by the
    // difference.
    const milliseconds bias = hours(-9);
    // The time has milliseconds and the form writes them, so nothing is lost on the way. The
    // target starts at 5, which cannot be taken for the result.
    T::check(
        "time", systime(2024, 2, 29, 23, 59, 58, 123, bias), systime(5),
        [&](const W &w, const systime &v) { return w.putSysTime(L"v", v, bias, form); },
        [&](const R &r, systime &v) { return r.getSysTime(L"v", v, bias, 0x3F8, 0x3F8); },
        [](const systime &a, const systime &b) { return a.value() == b.value(); });

    // Text as a string: written as it stands and read back through the text value.
    root_holder h;
    // Markup characters, quotes and the blanks at both ends must survive, as the string writer
    // neither trims nor leaves escapes in the value.
    TypeParam::make_writer(h).putString(L"v", L" a & <b> \"c\" ");
    EXPECT_EQ(TypeParam::seen(h), L" a & <b> \"c\" ");
}

#undef ORVA_ROUND_TRIP
} // namespace
