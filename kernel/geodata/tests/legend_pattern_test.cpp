// Legend patterns: parsing of item values, item order, lookups over every argument type, colour
// interpolation and derived display texts.
#include "kernel_strings_fixture.h"
#include "legend_test_util.h"
#include "scratch_folder.h"

#include <orva/geodata/legend_pattern.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace
{
using namespace ORVA;
using legend_test::color;
using legend_test::fallback;
using legend_test::red;
using legend_test::rgba;
using legend_test::W;

// Default handed to get_value_index, which gives it back when nothing matches. It must stay
// outside the indexes the lookups here can find, which run from 0 to 3.
constexpr size_t none = 99;
constexpr color black{0, 0, 0, 255};
constexpr color white{255, 255, 255, 255};
// The alpha of 128 makes a lookup that drops or resets alpha fail, since rgba prints all four
// components.
constexpr color blue{0, 0, 255, 128};

// Passing false asks for the stored value, so an open end gives an empty text and no kernel
// strings need to be loaded.
std::wstring value_text(const CLegendPatternImpl &p, size_t index)
{
    CStringW text;
    EXPECT_TRUE(p.get_value(index, text, false));
    return W(text);
}

// A pattern of the type and boundary whose items are the texts in order, every item coloured c
// unless colours are given.
intrusive_ptr<CLegendPatternImpl> make(ORVALegendValueType type, ORVALegendBoundary boundary,
                                       std::initializer_list<const wchar_t *> values, color c = red)
{
    intrusive_ptr<CLegendPatternImpl> p(new CLegendPatternImpl);
    // The type has to be set before the first append: append parses each text by it, and a later
    // change of type resets the values of items already there.
    p->set_value_type(type);
    p->set_boundary(boundary);
    for (const wchar_t *v : values)
    {
        // "min" and "max" act as keywords for the open ends, so a text pattern built here cannot
        // hold either word as a value.
        const bool min = std::wstring(v) == L"min", max = std::wstring(v) == L"max";
        // append returns the index of the item in the sorted list, or -1 converted to size_t when
        // the text does not parse. The index is not checked further, as callers may pass the texts
        // unsorted.
        EXPECT_NE(p->append(min || max ? L"" : v, L"", c, min ? lvc_minimum : (max ? lvc_maximum : lvc_value)),
                  static_cast<size_t>(-1))
            << v;
    }
    return p;
}

// One argument type: an equal match with every lookup, a range match, and a miss for an argument
// of another type.
template <class T, class Other>
void expect_lookups(ORVALegendValueType type, const wchar_t *low, const wchar_t *high, T at_high, T between,
                    Other wrong, bool ranges)
{
    // Twelve calls share these checks, so the type in the trace tells which of them failed.
    SCOPED_TRACE(testing::Message() << "value type " << type);
    CLegendPatternImpl p;
    p.set_value_type(type);
    p.set_boundary(lb_equal);
    // The style numbers 2, 3 and 7 only have to come back unchanged. Line and fill share one
    // colour, so the colour check does not depend on which of the two supplies it.
    const shape_line_style line{2, 3, blue};
    const shape_fill_style fill{2, 7, blue};
    ASSERT_EQ(p.append(high, L"high", line, fill, lvc_value), 0u);
    // The lower value is appended second and still gets index 0, which pushes the high item to
    // index 1. The lookups below rely on that.
    ASSERT_EQ(p.append(low, L"low", red, lvc_value), 0u);

    EXPECT_EQ(p.get_value_index(at_high, none), 1u);
    EXPECT_EQ(rgba(p.get_value_color(at_high, fallback)), rgba(blue));
    // Both styles start zeroed, so the 2 and 7 checked below can only come from the call.
    shape_line_style l{};
    shape_fill_style f{};
    ASSERT_TRUE(p.get_value_line_fill_style(at_high, l, f));
    EXPECT_EQ(l.style, 2);
    EXPECT_EQ(f.pattern, 7);
    EXPECT_TRUE(p.get_value_line_style(at_high, l));
    EXPECT_EQ(W(p.get_value_display_text(at_high)), L"high");

    // Under lb_equal a value between two items belongs to neither: the index and colour lookups
    // return the caller's default, the style lookup returns false and the text is empty.
    EXPECT_EQ(p.get_value_index(between, none), none);
    EXPECT_EQ(rgba(p.get_value_color(between, fallback)), rgba(fallback));
    EXPECT_FALSE(p.get_value_line_style(between, l));
    EXPECT_EQ(W(p.get_value_display_text(between)), L"");
    EXPECT_EQ(p.get_value_index(wrong, none), none);

    // With lb_less the two items form the class from low up to, but not including, high, and the
    // class is reported by its upper item, index 1. Text patterns have no ranges and still find
    // nothing.
    p.set_boundary(lb_less);
    EXPECT_EQ(p.get_value_index(between, none), ranges ? 1u : none);
}

TEST(LegendPattern, LookupsOfEveryArgumentType)
{
    // T is spelled out because the C++ type of the argument has to agree with the pattern's value
    // type; a bare 100 would be an int and miss an lvt_int8 pattern.
    expect_lookups<signed char>(lvt_int8, L"-100", L"100", 100, 0, 0, true);
    expect_lookups<unsigned char>(lvt_uint8, L"10", L"200", 200, 100, 0, true);
    expect_lookups<short>(lvt_int16, L"-30000", L"30000", 30000, 0, 0, true);
    expect_lookups<unsigned short>(lvt_uint16, L"1", L"60000", 60000, 5, 0, true);
    expect_lookups<int>(lvt_int32, L"-2000000000", L"2000000000", 2000000000, 0, 0u, true);
    expect_lookups<unsigned int>(lvt_uint32, L"1", L"4000000000", 4000000000u, 5u, 0, true);
    expect_lookups<long long>(lvt_int64, L"-9000000000000000000", L"9000000000000000000", 9000000000000000000LL, 0,
                              0, true);
    expect_lookups<unsigned long long>(lvt_uint64, L"1", L"18000000000000000000", 18000000000000000000ULL, 5, 0,
                                       true);
    // The wrong argument 2.5 is a double equal to the high limit, so its miss comes from the type
    // and not from the value.
    expect_lookups<float>(lvt_float, L"0.5", L"2.5", 2.5f, 1.0f, 2.5, true);
    expect_lookups<double>(lvt_double, L"0.25", L"1e300", 1e300, 1.0, 1.0f, true);
    expect_lookups<const wchar_t *>(lvt_string, L"apple", L"pear", L"pear", L"fig", 0, false);
    // A character pattern takes no 16-bit integer of the same code.
    expect_lookups<Char_t>(lvt_char, L"a", L"z", Char_t(L'z'), Char_t(L'm'), static_cast<unsigned short>(L'z'), true);
}

TEST(LegendPattern, ClassLimits)
{
    struct probe
    {
        double v;
        size_t found;
    };
    // Without open ends the first item only opens the first class.
    const auto less = make(lvt_double, lb_less, {L"10", L"20", L"30"});
    // The lower limit belongs to a class and the upper one does not: 10 falls in 10 to 20 and
    // gives index 1, while 30 lies past the last class.
    for (const probe &c : {probe{5, none}, {10, 1}, {15, 1}, {29.9, 2}, {30, none}})
        EXPECT_EQ(less->get_value_index(c.v, none), c.found) << c.v;
    // Three limits without open ends enclose two classes, so the legend shows one entry fewer than
    // there are items.
    EXPECT_EQ(less->legend_count(), 2u);
    // The text is filled beforehand to show that a refused call leaves the caller's string as it
    // was.
    CStringW text(L"untouched");
    EXPECT_FALSE(less->get_formatted_display_text(0, text));
    EXPECT_EQ(W(text), L"untouched");

    const auto less_equal = make(lvt_double, lb_less_equal, {L"10", L"20", L"30"});
    // Here the upper limit belongs to the class and the lower does not, so the results at the
    // limits turn round: 10 finds nothing, 20 stays in class 1 and 30 in class 2.
    for (const probe &c : {probe{10, none}, {10.5, 1}, {20, 1}, {30, 2}, {30.5, none}})
        EXPECT_EQ(less_equal->get_value_index(c.v, none), c.found) << c.v;

    const auto open = make(lvt_double, lb_less, {L"max", L"20", L"min", L"10"});
    // Sorting gives min, 10, 20, max. 5 is below 10 and gives index 1, 10 is not less than itself
    // and moves on to index 2, and 25 passes 20 and ends at the maximum item, index 3.
    for (const probe &c : {probe{5, 1}, {10, 2}, {25, 3}})
        EXPECT_EQ(open->get_value_index(c.v, none), c.found) << c.v;

    // NaN is less than nothing, so only a maximum item stops the walk.
    const double nan = std::nan("");
    EXPECT_EQ(open->get_value_index(nan, none), 3u);
    open->set_boundary(lb_less_equal);
    EXPECT_EQ(open->get_value_index(nan, none), 3u);
    // An equal match needs a value, so the maximum item that caught NaN above does not catch it
    // here.
    open->set_boundary(lb_equal);
    EXPECT_EQ(open->get_value_index(nan, none), none);
    // A boundary value of 3 matches no item, even though 15 would give index 2 under lb_less.
    open->set_boundary(static_cast<ORVALegendBoundary>(3));
    EXPECT_EQ(open->get_value_index(15.0, none), none);

    // The argument equals the first item exactly, yet a text pattern answers only under lb_equal.
    EXPECT_EQ(make(lvt_string, lb_less, {L"a", L"b"})->get_value_index(L"a", none), none);
    // The double 7.0 is not converted to find the int32 item 7.
    EXPECT_EQ(make(lvt_int32, lb_equal, {L"7"})->get_value_index(7.0, none), none);
}

TEST(LegendPattern, InterpolatedColours)
{
    auto p = make(lvt_double, lb_less, {});
    p->append(L"0", L"", black, lvc_value);
    p->append(L"100", L"", white, lvc_value);
    p->set_interpolation(true);
    // 50 lies half-way from 0 to 100, and half of 255 is 127.5, which is cut to 127 and not
    // rounded to 128.
    EXPECT_EQ(rgba(p->get_value_color(50.0, fallback)), "127,127,127,255");
    EXPECT_EQ(rgba(p->get_value_color(0.0, fallback)), rgba(black));
    // 100 is outside the class under lb_less, so the upper colour is approached but never
    // returned; the caller gets the fallback.
    EXPECT_EQ(rgba(p->get_value_color(100.0, fallback)), rgba(fallback));

    // Minimum item: ratio 0 next to it; value items: ratio 1 at the upper limit.
    auto q = make(lvt_double, lb_equal, {});
    q->append(L"", L"", red, lvc_minimum);
    q->append(L"5", L"", black, lvc_value);
    q->append(L"10", L"", white, lvc_value);
    q->set_interpolation(true);
    // 5 matches the black item, but the ratio 0 takes the colour entirely from the minimum item
    // before it, hence red.
    EXPECT_EQ(rgba(q->get_value_color(5.0, fallback)), rgba(red));
    // The item before is 5, so the ratio is (10 - 5) / (10 - 5) = 1 and the colour is that of the
    // matched item.
    EXPECT_EQ(rgba(q->get_value_color(10.0, fallback)), rgba(white));
    // Without interpolation the matched item's own colour is returned, so 5 changes from red to
    // black.
    q->set_interpolation(false);
    EXPECT_EQ(rgba(q->get_value_color(5.0, fallback)), rgba(black));
    EXPECT_EQ(rgba(q->get_value_color(10.0, fallback)), rgba(white));

    // Limits whose difference leaves the signed range of their type still mix half-way.
    auto narrow = make(lvt_int8, lb_less, {});
    narrow->append(L"-100", L"", black, lvc_value);
    narrow->append(L"100", L"", white, lvc_value);
    narrow->set_interpolation(true);
    // The limits are 200 apart, more than the 127 a signed char holds, so the difference has to be
    // formed in a wider type: 100 / 200 = 0.5.
    EXPECT_EQ(rgba(narrow->get_value_color(static_cast<signed char>(0), fallback)), "127,127,127,255");
    auto wide = make(lvt_int32, lb_less, {});
    wide->append(L"-2000000000", L"", black, lvc_value);
    wide->append(L"2000000000", L"", white, lvc_value);
    wide->set_interpolation(true);
    // The span of 4000000000 exceeds the largest int32, 2147483647; the expected mix is again
    // 2000000000 / 4000000000 = 0.5.
    EXPECT_EQ(rgba(wide->get_value_color(0, fallback)), "127,127,127,255");

    // Text items are half-way from a value item and take nothing from a minimum item.
    auto text = make(lvt_string, lb_equal, {});
    text->append(L"", L"", red, lvc_minimum);
    text->append(L"a", L"", black, lvc_value);
    text->append(L"b", L"", white, lvc_value);
    text->set_interpolation(true);
    EXPECT_EQ(rgba(text->get_value_color(L"a", fallback)), rgba(red));
    EXPECT_EQ(rgba(text->get_value_color(L"b", fallback)), "127,127,127,255");

    // An infinite limit gives no finite ratio; the colour stays between the two items.
    auto inf = make(lvt_double, lb_less_equal, {});
    inf->append(L"0", L"", black, lvc_value);
    inf->append(L"inf", L"", white, lvc_value);
    inf->set_interpolation(true);
    // The ratio would be infinity divided by infinity, which is NaN. The expected result is the
    // lower item's colour, not a conversion of NaN to a colour component.
    EXPECT_EQ(rgba(inf->get_value_color(HUGE_VAL, fallback)), rgba(black));
}

TEST(LegendPattern, RatioOfTheClasses)
{
    CLegendPatternImpl p;
    // The items are built on their own and never enter the list of p; they only refer to it for
    // the value type.
    CLegendPatternImpl::value_item value(&p), minimum(&p), maximum(&p);
    minimum.set_value(L"", lvc_minimum);
    maximum.set_value(L"", lvc_maximum);
    // The arguments are the lower and the upper item of a class. 1.0 means the upper item's colour
    // alone, 0.0 the lower item's alone, and between two open ends the mix is even.
    EXPECT_EQ(CLegendPatternImpl::calc_ratio(value, maximum), 1.0);
    EXPECT_EQ(CLegendPatternImpl::calc_ratio(minimum, maximum), 0.5);
    EXPECT_EQ(CLegendPatternImpl::calc_ratio(minimum, value), 0.0);
}

struct parse_case
{
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    ORVALegendValueType type;
    const wchar_t *text;
    bool accepted;
};

class LegendValueParsing : public testing::TestWithParam<parse_case>
{
};

TEST_P(LegendValueParsing, AppendTakesOnlyWholeValuesInRange)
{
    const parse_case &c = GetParam();
    CLegendPatternImpl p;
    p.set_value_type(c.type);
    // A refused text must leave no half-made item behind, which is why the size is checked along
    // with the result.
    const size_t result = p.append(c.text, L"", red, lvc_value);
    if (c.accepted)
    {
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(p.size(), 1u);
    }
    else
    {
        EXPECT_EQ(result, static_cast<size_t>(-1));
        EXPECT_TRUE(p.empty());
    }
}

// Numbers may have blanks around them and a leading plus, but the ideographic space does not count
// as a blank. A minus is refused for unsigned types: the standard conversion functions would wrap
// " -1" to 18446744073709551615. "nan" is refused for float, though a double pattern takes it. The
// emoji is one or two wchar_t depending on the platform and must fail both ways. lvt_none and
// unknown types accept any text.
const parse_case parse_cases[] = {
    {"uint8_300", lvt_uint8, L"300", false},
    {"uint8_spaces", lvt_uint8, L" 12 ", true},
    {"uint8_plus", lvt_uint8, L"+7", true},
    {"uint8_minus", lvt_uint8, L"-1", false},
    {"uint8_tail", lvt_uint8, L"12a", false},
    {"uint8_empty", lvt_uint8, L"", false},
    {"int8_low", lvt_int8, L"-128", true},
    {"int8_below", lvt_int8, L"-129", false},
    {"int16_above", lvt_int16, L"32768", false},
    {"uint16_top", lvt_uint16, L"65535", true},
    {"int32_above", lvt_int32, L"2147483648", false},
    {"int32_low", lvt_int32, L"-2147483648", true},
    {"uint32_above", lvt_uint32, L"4294967296", false},
    {"uint32_minus", lvt_uint32, L"-5", false},
    {"int64_above", lvt_int64, L"9223372036854775808", false},
    {"uint64_top", lvt_uint64, L"18446744073709551615", true},
    {"uint64_minus", lvt_uint64, L" -1", false},
    {"float_huge", lvt_float, L"1e39", false},
    {"float_nan", lvt_float, L"nan", false},
    {"float_tab", lvt_float, L"\t2.5\n", true},
    {"double_huge", lvt_double, L"1e400", false},
    {"double_inf", lvt_double, L"-inf", true},
    {"double_ideographic_space", lvt_double, L"\u30001", false},
    {"char_two", lvt_char, L"ab", false},
    {"char_empty", lvt_char, L"", false},
    {"char_kana", lvt_char, L"\u3042", true},
    {"char_beyond_16_bits", lvt_char, L"\U0001F600", false},
    {"text_empty", lvt_string, L"", true},
    {"none_anything", lvt_none, L"anything", true},
    {"unknown_type", static_cast<ORVALegendValueType>(40), L"x", true},
};

// The generator puts the case name in place of the running number, so a failure reads
// LegendValueParsing.AppendTakesOnlyWholeValuesInRange/uint8_300.
INSTANTIATE_TEST_SUITE_P(Cases, LegendValueParsing, testing::ValuesIn(parse_cases),
                         [](const testing::TestParamInfo<parse_case> &info) { return info.param.name; });

TEST(LegendPattern, ValueTexts)
{
    struct text_case
    {
        ORVALegendValueType type;
        const wchar_t *in;
        const wchar_t *out;
    };
    // Values are printed afresh from what was parsed, not kept as typed: "+200" loses its sign, a
    // float gets six significant digits and a double fifteen. The largest finite float and double
    // print as an empty text, and lvt_none has no value to print. Texts keep their blanks.
    const text_case cases[] = {
        {lvt_int8, L"-5", L"-5"},
        {lvt_uint8, L"+200", L"200"},
        {lvt_int64, L"-9000000000000000000", L"-9000000000000000000"},
        {lvt_uint64, L"18446744073709551615", L"18446744073709551615"},
        {lvt_float, L"0.1234567", L"0.123457"},
        {lvt_double, L"0.1234567890123456789", L"0.123456789012346"},
        {lvt_double, L"1.7976931348623157e308", L""},
        {lvt_float, L"3.4028234663852886e38", L""},
        {lvt_string, L"  padded ", L"  padded "},
        {lvt_char, L"\u3042", L"\u3042"},
        {lvt_none, L"7", L""},
    };
    for (const text_case &c : cases)
    {
        CLegendPatternImpl p;
        p.set_value_type(c.type);
        ASSERT_EQ(p.append(c.in, L"", red, lvc_value), 0u) << W(CStringW(c.in));
        CStringW text;
        ASSERT_TRUE(p.get_value(0, text, false));
        EXPECT_EQ(W(text), c.out) << c.type;
    }
}

TEST(LegendPattern, OrderOfItems)
{
    // Whatever the order of appending, the list becomes min, -5, 10, 20, max.
    const auto p = make(lvt_int32, lb_less, {L"max", L"20", L"min", L"-5", L"10"});
    ASSERT_EQ(p->size(), 5u);
    EXPECT_EQ(p->get_value_class(0), lvc_minimum);
    EXPECT_EQ(p->get_value_class(4), lvc_maximum);
    // Index 5 is past the end and gives lvc_value, so this result alone does not prove that an
    // item exists.
    EXPECT_EQ(p->get_value_class(5), lvc_value);
    CStringW text;
    const wchar_t *const values[] = {L"-5", L"10", L"20"};
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(value_text(*p, i), values[i - 1]);

    // Open ends carry no value, so all minimum items are one value; duplicates are the caller's
    // test.
    EXPECT_TRUE(p->is_exists(L"ignored", lvc_minimum));
    // The text is parsed before it is compared, so the blanks around 10 make no difference.
    EXPECT_TRUE(p->is_exists(L" 10 ", lvc_value));
    EXPECT_FALSE(p->is_exists(L"11", lvc_value));
    // append does not refuse a second minimum item; the list grows to six.
    EXPECT_EQ(p->append(L"", L"again", red, lvc_minimum), 0u);
    EXPECT_EQ(p->size(), 6u);

    // Texts by character code, a prefix first; unsigned 8-bit values as bytes.
    const auto texts = make(lvt_string, lb_equal, {L"b", L"\u00e9", L"ab", L"a", L""});
    const wchar_t *const order[] = {L"", L"a", L"ab", L"b", L"\u00e9"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(value_text(*texts, i), order[i]);
    // Taken as a signed byte, 200 would be -56 and come before 100.
    const auto bytes = make(lvt_uint8, lb_equal, {L"200", L"100"});
    bytes->get_value(0, text, false);
    EXPECT_EQ(W(text), L"100");
}

TEST(LegendPattern, ModifyingItems)
{
    const auto p = make(lvt_int32, lb_less, {L"10", L"20", L"30"});
    // Changing 10 to 25 sorts the list again to 20, 25, 30, and the new index 1 is returned.
    // Indexes held from before the call may no longer fit.
    EXPECT_EQ(p->modify_value(0, L"25", lvc_value), 1u);
    CStringW text;
    p->get_value(1, text, false);
    EXPECT_EQ(W(text), L"25");
    // Item 0 is now 20. As a maximum item it moves behind 25 and 30 to index 2.
    EXPECT_EQ(p->modify_value(0, L"", lvc_maximum), 2u);
    // Index 3 is past the end: nothing is added or changed, and the result equals the size.
    EXPECT_EQ(p->modify_value(3, L"1", lvc_value), 3u);
    // A text that does not parse leaves zero.
    EXPECT_EQ(p->modify_value(1, L"x", lvc_value), 0u);
    p->get_value(0, text, false);
    EXPECT_EQ(W(text), L"0");

    // The item is looked for by its printed value, which a float may not keep.
    const auto f = make(lvt_float, lb_less, {L"1", L"2"});
    // The stored value prints as 0.123457, which reads back as a different float. The search finds
    // no equal item and returns the size, 2, although the value was changed.
    EXPECT_EQ(f->modify_value(0, L"0.1234567", lvc_value), 2u);

    EXPECT_TRUE(p->modify_color(0, blue));
    color c{};
    ASSERT_TRUE(p->get_color(0, c));
    EXPECT_EQ(rgba(c), rgba(blue));
    shape_line_style line{};
    ASSERT_TRUE(p->get_line_style(0, line));
    // modify_color sets the colour of the line and, as the check after the next style change
    // shows, of the fill too.
    EXPECT_EQ(rgba(line.colour), rgba(blue));
    EXPECT_FALSE(p->modify_color(3, blue));

    EXPECT_TRUE(p->modify_line_style(0, shape_line_style{4, 9, white}));
    shape_fill_style fill{};
    ASSERT_TRUE(p->get_fill_style(0, fill));
    // The new white line style must not reach the fill, which keeps the blue set before. The width
    // check below tests the opposite direction.
    EXPECT_EQ(rgba(fill.colour), rgba(blue));
    EXPECT_TRUE(p->modify_fill_style(0, shape_fill_style{2, 41, black}));
    p->get_line_style(0, line);
    EXPECT_EQ(line.width, 9u);
    EXPECT_FALSE(p->modify_display_text(3, L"x"));
    EXPECT_TRUE(p->modify_display_text(0, L"zero"));
    EXPECT_TRUE(p->get_display_text(0, text));
    EXPECT_EQ(W(text), L"zero");
    EXPECT_FALSE(p->get_display_text(3, text));

    // Removing an index past the end does nothing.
    p->remove(7);
    EXPECT_EQ(p->size(), 3u);
    p->remove(0);
    EXPECT_EQ(p->size(), 2u);
    p->clear();
    EXPECT_TRUE(p->empty());
}

TEST(LegendPattern, ChangingTheValueType)
{
    const auto p = make(lvt_string, lb_equal, {L"a", L"b"});
    // Setting the type the pattern already has must not reset the values.
    p->set_value_type(lvt_string);
    CStringW text;
    p->get_value(1, text, false);
    EXPECT_EQ(W(text), L"b");

    p->modify_display_text(0, L"kept");
    // A real change of type keeps the items and their display texts, but every value becomes zero;
    // "a" and "b" are not parsed as numbers.
    p->set_value_type(lvt_int32);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(p->get_value_class(i), lvc_value);
        p->get_value(i, text, false);
        EXPECT_EQ(W(text), L"0");
    }
    p->get_display_text(0, text);
    EXPECT_EQ(W(text), L"kept");

    const auto q = make(lvt_double, lb_less, {L"min", L"5"});
    // Even between two floating-point types the open end is lost: the minimum item turns into a
    // plain value item.
    q->set_value_type(lvt_float);
    EXPECT_EQ(q->get_value_class(0), lvc_value);
}

TEST(LegendPattern, EqualsAndCopies)
{
    const auto a = make(lvt_float, lb_less, {L"min", L"0.1234567", L"2"});
    a->set_name(L"depth");
    a->set_unit(L"m");
    a->set_fieldname(L"code");
    CLegendPatternImpl b;
    // The copy takes values over as printed text, so 0.1234567 arrives as 0.123457 and the two
    // patterns differ.
    a->copy_to(b);
    EXPECT_TRUE(b.equals(b, false));
    // Floats keep only their printed digits.
    EXPECT_FALSE(a->equals(b, false));
    EXPECT_TRUE(b.is_exists(L"0.123457", lvc_value));

    const auto c = make(lvt_int32, lb_less, {L"1", L"2"});
    CLegendPatternImpl d;
    c->copy_to(d);
    EXPECT_TRUE(c->equals(d, false));
    d.set_interpolation(true);
    EXPECT_FALSE(c->equals(d, false));
    // Passing true leaves the interpolation flag out of the comparison. Display texts still count,
    // as the change below shows.
    EXPECT_TRUE(c->equals(d, true));
    d.modify_display_text(1, L"x");
    EXPECT_FALSE(c->equals(d, true));

    // A destination holding text items is emptied under its own type first.
    const auto texts = make(lvt_string, lb_equal, {L"one", L"two"});
    c->copy_to(*texts);
    EXPECT_TRUE(c->equals(*texts, false));
    // Copying a pattern onto itself must not empty it, though a copy normally clears its
    // destination first.
    texts->copy_to(*texts);
    EXPECT_EQ(texts->size(), 2u);
}

TEST(LegendPattern, TextValuesBelongToTheirItem)
{
    // Every way a text value is reset; the sanitizer pass sees a leak or a double free.
    CLegendPatternImpl source;
    source.set_value_type(lvt_string);
    // The mixed order makes items go in at the front, in the middle and at the end, with one
    // duplicate, so text values are moved about as the list is sorted.
    for (const wchar_t *t : {L"x", L"a", L"m", L"b", L"a"})
        source.append(t, L"", red, lvc_value);
    // The list a, a, b, m, x becomes a, b, m, x, zz, and the removal below then takes out b. One
    // "a" is left for the checks that follow.
    source.modify_value(0, L"zz", lvc_value);
    source.remove(1);
    EXPECT_TRUE(source.is_exists(L"zz", lvc_value));
    // Texts are compared whole, so the trailing blank counts, unlike the blanks around a number.
    EXPECT_FALSE(source.is_exists(L"a ", lvc_value));
    {
        // The copy dies at the end of the block while the source lives on. If both shared a text
        // buffer, the change would show in the source or the buffer would be freed twice.
        CLegendPatternImpl copy;
        source.copy_to(copy);
        copy.modify_value(0, L"changed", lvc_value);
        EXPECT_TRUE(source.is_exists(L"a", lvc_value));
        EXPECT_FALSE(source.is_exists(L"changed", lvc_value));
    }
    CLegendPatternImpl::value_item loose(&source);
    // The size counts wchar_t with the terminator, so 3 is just enough for "hi".
    wchar_t *buffer = loose.allocate(3);
    ASSERT_NE(buffer, nullptr);
    buffer[0] = L'h', buffer[1] = L'i', buffer[2] = 0;
    EXPECT_EQ(W(loose.get_value()), L"hi");
    loose.clear_value();
    CLegendPatternImpl numbers;
    numbers.set_value_type(lvt_double);
    // Only text items own a buffer; an item of a numeric pattern gets a null pointer.
    EXPECT_EQ(CLegendPatternImpl::value_item(&numbers).allocate(4), nullptr);

    // Leaving lvt_string has to release the texts, and coming back must not treat what the items
    // then hold as old text pointers.
    source.set_value_type(lvt_char);
    source.set_value_type(lvt_string);
    source.append(L"again", L"", red, lvc_value);
    source.clear();
    source.append(L"left for the destructor", L"", red, lvc_value);
}

TEST(LegendPattern, NotANumberItemsKeepTheListIntact)
{
    // NaN limits leave no consistent order; sorting must still stay within the list.
    CLegendPatternImpl p;
    p.set_value_type(lvt_double);
    // The list gets 22 NaN items mixed with 42 falling numbers from 63 down to 1, so almost every
    // insertion has to reorder.
    for (int i = 0; i < 64; ++i)
        p.append(i % 3 == 0 ? L"nan" : std::to_wstring(64 - i).c_str(), L"", red, lvc_value);
    EXPECT_EQ(p.size(), 64u);
    // NaN equals nothing, not even itself.
    const size_t found = p.append(L"nan", L"", red, lvc_value);
    // The item was added, so the size is now 65, but the search for an equal value finds none and
    // returns that size instead of an index.
    EXPECT_EQ(found, p.size());
}

class LegendTexts : public testing::Test
{
protected:
    // Only the names of the open ends need loaded strings, hence a fixture for this one test. A
    // failed load skips the test body.
    void SetUp() override { ASSERT_TRUE(terrain_test::load_english_kernel_strings(m_scratch.path())); }
    // This runs before the members are destroyed, so the strings are released while the scratch
    // folder still exists.
    void TearDown() override { terrain_test::release_kernel_strings(); }

private:
    platform_test::scratch_folder m_scratch;
};

TEST_F(LegendTexts, OpenEndsAndDerivedDisplayTexts)
{
    const auto p = make(lvt_double, lb_less, {L"min", L"10", L"20", L"max"});
    p->set_unit(L"m");
    CStringW text;
    // With true an open end gives its name from the loaded strings, with false an empty text.
    // Value items print their value under true as well.
    ASSERT_TRUE(p->get_value(0, text, true));
    EXPECT_EQ(W(text), L"Minimum");
    p->get_value(3, text, true);
    EXPECT_EQ(W(text), L"Maximum");
    p->get_value(0, text, false);
    EXPECT_EQ(W(text), L"");
    p->get_value(1, text, true);
    EXPECT_EQ(W(text), L"10");
    EXPECT_FALSE(p->get_value(4, text, true));

    // Each text joins the item before with the item itself. An open end leaves its side blank and
    // without the unit, so item 1 gives " - 10m" and item 3 gives "20m - ".
    const wchar_t *const derived[] = {L" - 10m", L"10m - 20m", L"20m - "};
    for (size_t i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(p->get_formatted_display_text(i, text));
        EXPECT_EQ(W(text), derived[i - 1]);
    }
    // A display text set on the item takes the place of the derived one, without limits or unit.
    p->modify_display_text(2, L"shallow");
    p->get_formatted_display_text(2, text);
    EXPECT_EQ(W(text), L"shallow");
    EXPECT_FALSE(p->get_formatted_display_text(4, text));

    // The largest finite double prints as nothing, leaving the unit alone.
    const auto top = make(lvt_double, lb_equal, {L"1.7976931348623157e308", L"5"});
    top->set_unit(L"m");
    top->get_formatted_display_text(1, text);
    EXPECT_EQ(W(text), L"m");
    // Under lb_equal an item stands for a single value, so the derived text is the value and the
    // unit with no range.
    top->get_formatted_display_text(0, text);
    EXPECT_EQ(W(text), L"5m");
}
} // namespace
