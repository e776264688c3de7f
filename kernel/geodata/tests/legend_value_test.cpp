// Legend values and the legend XML: the active index, copies and sharing, the elements of a value
// and a pattern, item reading with its limits, and legend files.
#include "files_test_util.h"
#include "legend_test_util.h"
#include "scratch_folder.h"
#include "xml_fixture.h"

#include <orva/geodata/legend_value.h>
#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace ORVA;
using legend_test::color;
using legend_test::fallback;
using legend_test::red;
using legend_test::rgba;
using legend_test::W;
using pattern_ptr = CLegendValue::pattern_ptr;

// The alpha of 200 differs from red's 255 on purpose of the arithmetic: a blend of the two colours
// then shows in the alpha channel as well as in red and green.
constexpr color green{0, 255, 0, 200};

using geodata_test::attr;
using geodata_test::parse;

// Builds a pattern whose entries are plain values in red with an empty label, so tests that care
// about structure need not spell out styles. The returned pointer holds the only reference, which
// the reference count checks below rely on.
pattern_ptr make(const wchar_t *name, ORVALegendValueType type, std::initializer_list<const wchar_t *> values)
{
    pattern_ptr p(new CLegendPatternImpl);
    p->set_name(name);
    p->set_value_type(type);
    for (const wchar_t *v : values)
        p->append(v, L"", red, lvc_value);
    return p;
}

// The blanks around the name are there to be trimmed: it reads back as "depth". The numbers read
// as lt_line for style 1, lvt_int32 for valueType 5 and lb_less_equal for boundary 2.
const char *const pattern_attributes =
    R"(name=" depth " style="1" valueType="5" unit="m" fieldName="code" boundary="2" interpolation="true")";

// Composes one item element with all five attributes; the defaults give a red line and a red fill
// that read without any clamping. The arguments go in unescaped, so they must already be valid
// inside a quoted XML attribute.
std::string item(const std::string &value, const std::string &line = "0,1,255,0,0,255",
                 const std::string &fill = "0,40,255,0,0,255", const std::string &value_class = "0")
{
    return R"(<item value=")" + value + R"(" displayText=" label " lineStyle=")" + line + R"(" fillStyle=")" +
           fill + R"(" valueClass=")" + value_class + R"("/>)";
}

// A pattern read from a "legendPattern" element with the standard attributes and the body.
pattern_ptr read_pattern(const std::string &body, bool expect = true,
                         const std::string &attributes = pattern_attributes)
{
    // The attributes are a parameter of their own so that a test can leave one out or spoil it
    // while the body stays the same.
    const xml::document_ptr doc = parse("<legendPattern " + attributes + ">" + body + "</legendPattern>");
    pattern_ptr p(new CLegendPatternImpl);
    // A mismatch is recorded without stopping, and the pattern is returned even when the load was
    // meant to fail, so that callers can look at what a failed load left in it.
    EXPECT_EQ(p->load(doc->documentElement()), expect) << body;
    return p;
}

TEST(LegendValue, ActiveIndexAndRemoval)
{
    // Index 0 on an empty value points at nothing, so the active pattern is null although the
    // index looks valid.
    CLegendValue v;
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(v.has_borders());
    EXPECT_EQ(v.get_active(), 0u);
    EXPECT_FALSE(v.active_pattern());

    const pattern_ptr a = make(L"a", lvt_int32, {L"1"}), b = make(L"b", lvt_int32, {L"2"}),
                      c = make(L"c", lvt_int32, {L"3"});
    v.patterns() = {a, b, c};
    v.set_active(2);
    EXPECT_EQ(v.active_pattern(), c);
    // The setter does not bring the index into range. With three patterns, 7 is simply kept and
    // the lookup of the active pattern answers null.
    v.set_active(7);
    EXPECT_FALSE(v.active_pattern());

    // The active pattern last: the index follows the new last one.
    v.set_active(2);
    // The list shrinks from {a, b, c} to {a, b}, which leaves index 2 one past the end; it drops
    // to 1, the position of b.
    v.remove(c);
    EXPECT_EQ(v.get_active(), 1u);
    // A pattern before the active one: the index stays and so points at the next pattern.
    v.patterns().push_back(c);
    // The list is {a, b, c} with b active at 1. Taking a out gives {b, c}, and the unchanged index
    // 1 now means c, so the active pattern changes although it was not the one removed. This call
    // also covers the raw pointer form.
    v.remove(a.get());
    EXPECT_EQ(v.get_active(), 1u);
    EXPECT_EQ(v.active_pattern(), c);
    // The pattern a has already left the list, so removing it again must leave both remaining
    // patterns alone.
    v.remove(a);
    EXPECT_EQ(v.patterns().size(), 2u);
    // Removing down to nothing must end at index 0 and not wrap below it.
    v.remove(b);
    v.remove(c);
    EXPECT_EQ(v.get_active(), 0u);
    EXPECT_TRUE(v.empty());

    v.patterns() = {a};
    v.set_active(4);
    v.set_borders(false);
    // Clearing resets the index from 4 to 0 but leaves the border flag as it was set. It also
    // gives up the reference to a, so the local pointer is the only holder left and the count is
    // 1.
    v.clear();
    EXPECT_EQ(v.get_active(), 0u);
    EXPECT_FALSE(v.has_borders());
    EXPECT_EQ(a->get_ref_count(), 1);
}

TEST(LegendValue, LookupsGoThroughTheActivePattern)
{
    CLegendValue v;
    shape_line_style line{};
    shape_fill_style fill{};
    // With no pattern at all, a colour lookup hands back the caller's fallback and a style lookup
    // answers false.
    EXPECT_EQ(rgba(v.get_color(5.0, fallback)), rgba(fallback));
    EXPECT_FALSE(v.get_line_style(5.0, line));

    const pattern_ptr p = make(L"p", lvt_double, {});
    // Two stops, 0 in red and 10 in green, make 5 the exact middle. The second one is appended
    // with a line style only.
    p->append(L"0", L"", red, lvc_value);
    p->append(L"10", L"", shape_line_style{3, 4, green}, lvc_value);
    p->set_interpolation(true);
    v.patterns().push_back(p);
    // Halfway between 255,0,0,255 and 0,255,0,200 lies 127.5,127.5,0,227.5, and the fractions are
    // dropped.
    EXPECT_EQ(rgba(v.get_color(5.0, fallback)), "127,127,0,227");
    // Styles are never interpolated.
    ASSERT_TRUE(v.get_line_fill_style(5.0, line, fill));
    // The value 5 takes the styles of the entry at 10 as they stand: line style 3, and a fill in
    // the line's green because no fill was given.
    EXPECT_EQ(line.style, 3);
    EXPECT_EQ(rgba(fill.colour), rgba(green));
    EXPECT_TRUE(v.get_line_style(5.0, line));
    // The last entry is 10, so 50 lies beyond the range and matches nothing.
    EXPECT_FALSE(v.get_line_style(50.0, line));
    // The integer 5 does not match in a pattern of doubles, although 5.0 just did: the type of the
    // argument has to fit the value type of the pattern.
    EXPECT_EQ(rgba(v.get_color(5, fallback)), rgba(fallback));

    // One pattern means index 0 is the only good one. With index 1 the lookups behave as they do
    // on an empty value, even though a matching pattern is in the list.
    v.set_active(1);
    EXPECT_EQ(rgba(v.get_color(5.0, fallback)), rgba(fallback));
    EXPECT_FALSE(v.get_line_fill_style(5.0, line, fill));

    CLegendValue codes;
    // The counterpart of the integer case above: an unsigned char does fit lvt_uint8. With
    // lb_equal the lookup needs the very value 3.
    codes.patterns().push_back(make(L"codes", lvt_uint8, {L"3"}));
    codes.patterns()[0]->set_boundary(lb_equal);
    EXPECT_EQ(rgba(codes.get_color(static_cast<unsigned char>(3), fallback)), rgba(red));
}

TEST(LegendValue, CopiesShareOrCopyThePatterns)
{
    CLegendValue source;
    source.patterns() = {make(L"t", lvt_string, {L"x", L"y"}), make(L"n", lvt_float, {L"0.1234567"})};
    source.set_active(1);
    source.set_borders(false);

    // The copy constructor copies pointers, not patterns. Each pattern is then held by two lists,
    // hence the count of 2, and a change through one value would show in the other.
    const CLegendValue shared = source;
    EXPECT_EQ(shared.patterns()[0], source.patterns()[0]);
    EXPECT_EQ(source.patterns()[0]->get_ref_count(), 2);

    CLegendValue copy;
    // The target starts with a pattern of its own to prove that copy_to replaces the list: the
    // size afterwards is 2, not 3.
    copy.patterns().push_back(make(L"old", lvt_int32, {L"1"}));
    source.copy_to(copy);
    ASSERT_EQ(copy.patterns().size(), 2u);
    EXPECT_NE(copy.patterns()[0], source.patterns()[0]);
    EXPECT_EQ(copy.get_active(), 1u);
    EXPECT_FALSE(copy.has_borders());
    // The pointers differ but the contents are equal. Passing false asks for the strict
    // comparison, which includes the interpolation flag.
    EXPECT_TRUE(copy.patterns()[0]->equals(*source.patterns()[0], false));
    // Changing the copy and then finding "x" still in the source, and "changed" not there, shows
    // that the entries were cloned too and not just the pattern objects around them.
    copy.patterns()[0]->modify_value(0, L"changed", lvc_value);
    EXPECT_TRUE(source.patterns()[0]->is_exists(L"x", lvc_value));
    EXPECT_FALSE(source.patterns()[0]->is_exists(L"changed", lvc_value));

    // A value copied onto itself keeps its patterns, as new ones.
    CLegendValue self = source;
    // Here source and target are the same object, so the clones have to exist before the old list
    // is dropped; emptying the target first would leave nothing to copy. The value began by
    // sharing source's patterns, so a differing pointer proves they were replaced.
    self.copy_to(self);
    ASSERT_EQ(self.patterns().size(), 2u);
    EXPECT_NE(self.patterns()[0], source.patterns()[0]);

    CLegendValue other;
    other.set_active(9);
    // All three parts change sides: the patterns, the index and the border flag. The 9 moves over
    // unchanged although no pattern is there to match it.
    other.swap(copy);
    EXPECT_EQ(other.patterns().size(), 2u);
    EXPECT_EQ(other.get_active(), 1u);
    EXPECT_FALSE(other.has_borders());
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.get_active(), 9u);
    EXPECT_TRUE(copy.has_borders());
}

TEST(LegendValue, EqualsComparesThePatternsOnly)
{
    CLegendValue a, b;
    a.patterns() = {make(L"p", lvt_int32, {L"1", L"2"})};
    a.copy_to(b);
    // Index and borders now differ from those of a, and the values must still count as equal.
    b.set_active(3);
    b.set_borders(false);
    EXPECT_TRUE(a.equals(b, false));
    // Since copy_to made separate patterns, this touches b alone. The strict comparison sees the
    // flag, while passing true leaves it out.
    b.patterns()[0]->set_interpolation(true);
    EXPECT_FALSE(a.equals(b, false));
    EXPECT_TRUE(a.equals(b, true));
    // A differing number of patterns makes the values unequal even in the lenient comparison.
    b.patterns().push_back(make(L"q", lvt_int32, {}));
    EXPECT_FALSE(a.equals(b, true));
}

TEST(LegendXml, ValueElementRoundTrip)
{
    // The root already has a child, so the load further down also has to step over an element of
    // another name to reach the legend.
    xml::document_ptr doc = parse("<root><keep/></root>");
    CLegendValue v;
    v.patterns() = {make(L"first", lvt_int32, {L"1", L"2"}), make(L"second", lvt_string, {L"a"})};
    // Index 5 is out of range for two patterns. It is written as it stands, and only the load
    // brings it into range, to 1.
    v.set_active(5);
    v.set_borders(false);
    ASSERT_TRUE(v.save(doc, doc->documentElement(), L"legend"));

    const xml::node_ptr element = doc->documentElement()->selectSingleNode(L"legend");
    ASSERT_TRUE(element);
    EXPECT_EQ(attr(element, L"active"), L"5");
    EXPECT_EQ(attr(element, L"hasBorders"), L"false");
    EXPECT_EQ(xml::safeGetLength(element->selectNodes(L"legendPattern")), 2);

    CLegendValue back;
    ASSERT_TRUE(back.load(doc->documentElement(), L"legend"));
    EXPECT_EQ(back.get_active(), 1u);
    EXPECT_FALSE(back.has_borders());
    // This comparison covers the patterns only, which is why the index and the borders are checked
    // separately above.
    EXPECT_TRUE(back.equals(v, false));

    // No element of that name: false and nothing changes.
    EXPECT_FALSE(back.load(doc->documentElement(), L"other"));
    EXPECT_EQ(back.patterns().size(), 2u);
    // A null parent is an error and throws, in contrast to a missing element, which is an ordinary
    // false.
    EXPECT_THROW(back.load(nullptr, L"legend"), xml::dom_error);
}

TEST(LegendXml, ValueElementReading)
{
    const std::string good = std::string("<legendPattern ") + pattern_attributes + "/>";
    // Lacks only the interpolation attribute, which is enough to make the pattern fail to load.
    const std::string no_interpolation =
        R"(<legendPattern name="x" style="0" valueType="5" unit="" fieldName="" boundary="1"/>)";

    // Without "active" the index stays, brought into range.
    CLegendValue v;
    v.set_active(3);
    // Two good patterns limit the index to 1, so the 3 set beforehand becomes 1. The "0" also
    // shows that the border flag accepts digits as well as words.
    xml::document_ptr doc = parse("<r><legend hasBorders=\"0\">" + good + good + "</legend></r>");
    ASSERT_TRUE(v.load(doc->documentElement(), L"legend"));
    EXPECT_EQ(v.get_active(), 1u);
    EXPECT_FALSE(v.has_borders());

    // A pattern that does not read is dropped and the next one is still read; other elements
    // are skipped; a text node ends the patterns.
    doc = parse("<r><legend active=\"x\" hasBorders=\"maybe\">" + no_interpolation + "<other/>" + good +
                "text" + good + "</legend></r>");
    // Neither "x" nor "maybe" can be read, so index and borders keep what they had: the 0 set
    // here, and the false left by the previous load. Of the three patterns the first is dropped
    // and the last lies behind the text, which leaves one.
    v.set_active(0);
    ASSERT_TRUE(v.load(doc->documentElement(), L"legend"));
    ASSERT_EQ(v.patterns().size(), 1u);
    EXPECT_EQ(W(v.patterns()[0]->get_name()), L"depth");
    EXPECT_EQ(v.get_active(), 0u);
    EXPECT_FALSE(v.has_borders());

    doc = parse("<r><legend active=\"4\">" + no_interpolation + "</legend></r>");
    // The load succeeds although its only pattern was dropped, because the legend element itself
    // was found. It also replaces the earlier list, and an empty list forces the index from 4 to
    // 0.
    ASSERT_TRUE(v.load(doc->documentElement(), L"legend"));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.get_active(), 0u);

    // The element must be among the leading element children.
    doc = parse("<r><!-- note --><legend/></r>");
    // A comment ahead of the legend is enough to end the search, unlike an element of another
    // name.
    EXPECT_FALSE(v.load(doc->documentElement(), L"legend"));
}

TEST(LegendXml, PatternAttributes)
{
    // The name and the display text are written with blanks around them and read back without.
    const pattern_ptr p = read_pattern(item("5"));
    EXPECT_EQ(W(p->get_name()), L"depth");
    EXPECT_EQ(p->get_type(), lt_line);
    EXPECT_EQ(p->get_value_type(), lvt_int32);
    EXPECT_EQ(W(p->get_unit()), L"m");
    EXPECT_EQ(W(p->get_fieldname()), L"code");
    EXPECT_EQ(p->get_boundary(), lb_less_equal);
    EXPECT_TRUE(p->get_interpolation());
    ASSERT_EQ(p->size(), 1u);
    CStringW text;
    p->get_display_text(0, text);
    EXPECT_EQ(W(text), L"label");

    // Attributes read before the first bad one keep their values; no item is read.
    const pattern_ptr partial =
        read_pattern(item("5"), false, R"(name="kept" style="2" valueType="10" unit="cm" boundary="0")");
    // The attribute text has no fieldName and no interpolation, so the load answers false, yet
    // what it had taken over by then stays in the pattern. A caller must not take a failed load to
    // mean an unchanged object.
    EXPECT_EQ(W(partial->get_name()), L"kept");
    EXPECT_EQ(partial->get_type(), lt_fill);
    EXPECT_EQ(partial->get_value_type(), lvt_double);
    EXPECT_EQ(W(partial->get_unit()), L"cm");
    EXPECT_EQ(partial->get_boundary(), lb_less);
    EXPECT_TRUE(partial->empty());
    // Present but unreadable is as bad as missing: first a style that is not a number, then an
    // interpolation that is not a boolean.
    read_pattern("", false,
                 R"(name="x" style="one" valueType="5" unit="" fieldName="" boundary="1" interpolation="0")");
    read_pattern("", false,
                 R"(name="x" style="1" valueType="5" unit="" fieldName="" boundary="1" interpolation="yes")");
    EXPECT_THROW(CLegendPatternImpl().load(xml::element_ptr()), xml::dom_error);
}

TEST(LegendXml, ItemReading)
{
    // The line and fill texts of an item with the numbers expected from them. The four numbers are
    // not looked at when read is false.
    struct style_case
    {
        std::string line, fill;
        int32_t style, width, kind, pattern;
        bool read;
    };
    // Both texts hold six numbers: style and width, or kind and pattern, then red, green, blue,
    // alpha. Out of range numbers are clamped, not refused: style 9 becomes 5, width 50 becomes
    // 10, kind 7 becomes 2, pattern 50 becomes 41, and negative ones become 0. Blanks and trailing
    // text are tolerated, but five numbers are too few.
    const style_case cases[] = {
        {"1,2,3,4,5,6", "1,2,3,4,5,6", 1, 2, 1, 2, true},
        {"0,50,0,0,0,255", "0,40,0,0,0,255", 0, 10, 0, 40, true},
        {"9,1,0,0,0,255", "7,50,0,0,0,255", 5, 1, 2, 41, true},
        {"-3,1,0,0,0,255", "-1,-2,0,0,0,255", 0, 1, 0, 0, true},
        {" 2 , 3 ,4,5,6,7 trailing", "0,1,2,3,4,5", 2, 3, 0, 1, true},
        {"0,1,2,3,4", "0,40,0,0,0,255", 0, 0, 0, 0, false},
        {"0,1,0,0,0,255", "0,40,0,0,0", 0, 0, 0, 0, false},
    };
    for (const style_case &c : cases)
    {
        const pattern_ptr p = read_pattern(item("5", c.line, c.fill));
        // One bad style text, line or fill, drops the whole item, while the load of the pattern
        // itself still succeeds. The assertion also protects the reads at index 0 below.
        ASSERT_EQ(p->size(), c.read ? 1u : 0u) << c.line << " / " << c.fill;
        if (!c.read)
            continue;
        shape_line_style line{};
        shape_fill_style fill{};
        p->get_line_style(0, line);
        p->get_fill_style(0, fill);
        EXPECT_EQ(line.style, c.style) << c.line;
        EXPECT_EQ(line.width, static_cast<uint32_t>(c.width)) << c.line;
        EXPECT_EQ(fill.kind, c.kind) << c.fill;
        EXPECT_EQ(fill.pattern, c.pattern) << c.fill;
    }
    // Colour channels wrap to a byte where styles are clamped: 256 becomes 0 and 257 becomes 1.
    // The two texts carry different colours to show that get_color answers the fill's, not the
    // line's.
    const pattern_ptr colours = read_pattern(item("5", "0,1,256,257,2,3", "0,1,9,8,7,6"));
    shape_line_style line{};
    color fill{};
    colours->get_line_style(0, line);
    colours->get_color(0, fill);
    EXPECT_EQ(rgba(line.colour), "0,1,2,3");
    EXPECT_EQ(rgba(fill), "9,8,7,6");

    // Classes other than -1 and 1 read as values; open ends carry no value.
    const pattern_ptr classes = read_pattern(item("7", "0,1,0,0,0,255", "0,40,0,0,0,255", "2") +
                                             item("", "0,1,0,0,0,255", "0,40,0,0,0,255", "1") +
                                             item("ignored", "0,1,0,0,0,255", "0,40,0,0,0,255", "-1"));
    ASSERT_EQ(classes->size(), 3u);
    EXPECT_EQ(classes->get_value_class(0), lvc_minimum);
    EXPECT_EQ(classes->get_value_class(1), lvc_value);
    EXPECT_EQ(classes->get_value_class(2), lvc_maximum);

    // Skipped: a value that does not parse, a missing attribute; the items stay sorted.
    const pattern_ptr skipped =
        read_pattern(item("x") + R"(<item value="3" displayText="" lineStyle="0,1,0,0,0,255"
        fillStyle="0,40,0,0,0,255"/>)" +
                     item(" 9 ") + item("2") + "<other/>" + item("4"));
    // Five items are given and 9, 2 and 4 survive, " 9 " after trimming. The order 2, 4, 9 is by
    // value and not by position in the XML.
    ASSERT_EQ(skipped->size(), 3u);
    CStringW text;
    skipped->get_value(0, text, false);
    EXPECT_EQ(W(text), L"2");
    skipped->get_value(2, text, false);
    EXPECT_EQ(W(text), L"9");

    // Comments and processing instructions before, between and after the items are passed over;
    // text still ends the items.
    const pattern_ptr remarks = read_pattern("<!-- made by hand -->" + item("3") + "<?editor keep?>" +
                                             item("1") + "<!-- end -->" + item("2") + "<!-- after -->");
    ASSERT_EQ(remarks->size(), 3u);
    remarks->get_value(0, text, false);
    EXPECT_EQ(W(text), L"1");
    // The second item lies behind the text and is not read, so one remains.
    EXPECT_EQ(read_pattern(item("1") + "text" + item("2"))->size(), 1u);

    // A value that is not a number has no place among the others: "nan" is skipped in any spelling,
    // infinities are kept.
    const std::string doubles =
        std::string(pattern_attributes).replace(std::string(pattern_attributes).find("\"5\""), 3, "\"10\"");
    const pattern_ptr numbers = read_pattern(
        item("nan") + item("2.5") + item("-NaN") + item("inf") + item("nan(1)") + item("1"), true, doubles);
    // Six items less three spellings of "nan" leave 1, 2.5 and inf, with infinity sorted last.
    ASSERT_EQ(numbers->size(), 3u);
    numbers->get_value(0, text, false);
    EXPECT_EQ(W(text), L"1");
    numbers->get_value(2, text, false);
    EXPECT_EQ(W(text), L"inf");
}

TEST(LegendXml, PatternRoundTrips)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());

    // The three patterns divide the risks among them: an open end and markup characters in the
    // unit, text outside ASCII in values and labels, and single characters that need escaping.
    const pattern_ptr integers = make(L"codes", lvt_uint8, {L"3", L"200"});
    integers->append(L"", L"open", shape_line_style{4, 7, green}, shape_fill_style{2, 12, red}, lvc_maximum);
    integers->set_unit(L"<&\">");
    integers->set_fieldname(L"code");
    integers->set_type(lt_fill);
    const pattern_ptr texts = make(L"names", lvt_string, {L"r\u00f6d", L"a & b"});
    texts->set_boundary(lb_equal);
    texts->modify_display_text(0, L"\u8d64");
    const pattern_ptr chars = make(L"letters", lvt_char, {L"<", L"\u3042"});
    chars->set_interpolation(true);

    int n = 0;
    for (const pattern_ptr &p : {integers, texts, chars})
    {
        const std::string file = scratch.path() + "/p" + std::to_string(n++) + ".legend";
        const xml::document_ptr doc = xml::createDocument(L"UTF-8");
        // Saving only creates the element within the document; it has to be put in as the root
        // before the file is written.
        xml::appendRootElement(doc, p->save(doc));
        xml::saveDocument(doc, pathname(files_test::wide(file).c_str()));
        // An independent parser must accept the file too, otherwise writer and reader could agree
        // on the same mistake. This needs xmllint to be installed; a nonzero result also fails the
        // test.
        EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0) << file;

        CLegendPatternImpl back;
        ASSERT_TRUE(back.load(pathname(files_test::wide(file).c_str()))) << file;
        EXPECT_TRUE(back.equals(*p, false)) << file;
    }

    // Open ends write an empty value; the classes are numbers.
    const xml::document_ptr doc = xml::createDocument(L"UTF-8");
    const xml::element_ptr element = integers->save(doc);
    EXPECT_EQ(attr(element, L"valueType"), L"2");
    EXPECT_EQ(attr(element, L"style"), L"2");
    EXPECT_EQ(attr(element, L"interpolation"), L"false");
    // XPath counts from 1, so this is the last of three entries: the open maximum sorts behind 3
    // and 200.
    const xml::node_ptr open = element->selectSingleNode(L"item[3]");
    ASSERT_TRUE(open);
    EXPECT_EQ(attr(open, L"value"), L"");
    EXPECT_EQ(attr(open, L"valueClass"), L"1");
    // The order on writing is the one the reader expects: style and width, or kind and pattern,
    // then the colour with its alpha.
    EXPECT_EQ(attr(open, L"lineStyle"), L"4,7,0,255,0,200");
    EXPECT_EQ(attr(open, L"fillStyle"), L"2,12,255,0,0,255");
}

TEST(LegendXml, LegendFiles)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // Writes the text into the scratch folder and returns its path in the form that load takes.
    const auto write = [&](const std::string &name, const std::string &text)
    {
        files_test::write_file(scratch.path() + "/" + name, text);
        return pathname(files_test::wide(scratch.path() + "/" + name).c_str());
    };
    CLegendPatternImpl p;
    EXPECT_TRUE(p.load(write("good.legend", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<legendPattern " +
                                                std::string(pattern_attributes) + ">" + item("4") +
                                                "</legendPattern>")));
    EXPECT_EQ(p.size(), 1u);

    CLegendPatternImpl other;
    // The attributes are all good here; the name of the root element alone makes the load fail.
    EXPECT_FALSE(other.load(write("root.legend", "<legend " + std::string(pattern_attributes) + "/>")));
    EXPECT_FALSE(
        other.load(write("style.legend", R"(<legendPattern name="x" valueType="5" unit="" fieldName=""
        boundary="1" interpolation="0"/>)")));
    // Malformed XML and a missing file both come back as false, so a caller of the file form needs
    // no handler for these two.
    EXPECT_FALSE(other.load(write("broken.legend", "<legendPattern")));
    EXPECT_FALSE(other.load(pathname(files_test::wide(scratch.path() + "/missing.legend").c_str())));
}

// A legend file is read as a stream; the pattern, the count of item elements and the answer are
// those of the file's document loaded whole and its root read: comments, processing
// instructions, white space (kept under xml:space), texts, CDATA and entity references among the
// items, other elements, namespaces, long runs of white space across the reader's blocks,
// encodings, and files that break anywhere.
TEST(LegendXml, FilesReadAsStreamsAsTheirDocumentsRead)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string attributes = pattern_attributes, a = item("1"), b = item("2.5"), c = item("-3");
    const std::string open = "<legendPattern " + attributes + ">", close = "</legendPattern>";
    // Long enough to test white space that does not arrive in one piece.
    const std::string blanks(700, ' '), lines(1500, '\n');
    // No expected results are listed, because the whole-document load supplies them at run time. A
    // new case therefore needs just its text.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made --><?pi x?>" + open + "\n<!-- a -->" + a +
            "\n  <?pi?>" + b + "\n" + c + close + "<!-- after -->",
        open + a + "text" + b + close,
        open + a + blanks + "x" + b + close,
        open + a + lines + b + blanks + c + close,
        "<legendPattern xml:space=\"preserve\" " + attributes + ">" + a + " " + b + close,
        "<legendPattern xml:space=\"preserve\" " + attributes + ">" + a + b + close,
        open + a + "<![CDATA[ ]]>" + b + close,
        "<!DOCTYPE legendPattern [<!ENTITY e \"entity\">]>" + open + a + "&e;" + b + close,
        "<!DOCTYPE legendPattern [<!ENTITY e \"entity\">]>" + open +
            R"(<item value="4" displayText="&e; &#x41;&amp;" lineStyle="0,1,0,0,0,255" fillStyle="0,40,0,0,0,255" valueClass="0"/>)" +
            close,
        open + a + "<other value=\"7\"/><item><inner/>" + b.substr(0, b.size() - 2) + "></item>" + c + close,
        "<legendPattern xmlns=\"urn:l\" xmlns:p=\"urn:p\" " + attributes + ">" + a +
            R"(<p:item value="5" displayText="" lineStyle="0,1,0,0,0,255" fillStyle="0,40,0,0,0,255" valueClass="0"/>)" +
            R"(<item p:value="6" value="7" displayText="" lineStyle="0,1,0,0,0,255" fillStyle="0,40,0,0,0,255" valueClass="0"/>)" +
            close,
        "<x:legendPattern xmlns:x=\"urn:x\" " + attributes + ">" + a + "</x:legendPattern>",
        "<legend " + attributes + ">" + a + "</legend>",
        open + a + item("nothing") + item("1", "0,1") + b + close,
        R"(<legendPattern name="n" style="1" valueType="5" unit="m" boundary="2" interpolation="1">)" + a + close,
        open + a + b,
        open + a + R"(<item value="1" value="2"/>)" + b + close,
        open + a + close + "<second/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + open + a + close,
        "",
        "not a document",
    };
    int n = 0;
    for (const std::string &text : documents)
    {
        SCOPED_TRACE(text.substr(0, 160));
        const xml::document_ptr doc = xml::createDocument(nullptr);
        CLegendPatternImpl whole;
        size_t whole_items = 0;
        bool whole_read = false;
        // Loading from an element leaves the root's name to the caller, so it is compared here.
        // The comparison uses the full node name, prefix included, so "x:legendPattern" counts as
        // a different root and the expected answer is false.
        if (doc->load(text.data(), text.size()) && doc->documentElement() &&
            doc->documentElement()->nodeName() == L"legendPattern")
        {
            whole_read = whole.load(doc->documentElement());
            whole_items = CLegendPatternImpl::item_elements(doc->documentElement());
        }
        const std::string file = scratch.path() + "/f" + std::to_string(n++) + ".legend";
        files_test::write_file(file, text);
        CLegendPatternImpl streamed;
        size_t streamed_items = 0;
        EXPECT_EQ(streamed.load(pathname(files_test::wide(file).c_str()), &streamed_items), whole_read);
        // These comparisons hold for failed loads too. Where the text does not parse at all, whole
        // is still as constructed, so the stream must not leave behind items it had read before
        // the break.
        EXPECT_EQ(streamed.size(), whole.size());
        EXPECT_TRUE(streamed.equals(whole, false));
        EXPECT_EQ(streamed.get_name(), whole.get_name());
        EXPECT_EQ(streamed.get_unit(), whole.get_unit());
        // The count of item elements is compared only after a successful read; for a failed one no
        // value is required.
        if (whole_read)
        {
            EXPECT_EQ(streamed_items, whole_items);
        }
    }
}
} // namespace
