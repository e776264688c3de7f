// The project's attribute kinds in both directions, the coordinate lists and the padding of pair
// tables.
#include "project_test_util.h"

#include <pvx/xml_io.h>

#include <orva/xml_value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using ORVA::CStringW;
using ORVA::latlon_position;
using pvx_test::attribute;
using pvx_test::element_io;
using pvx_test::utf8;
namespace xml = ORVA::xml;

namespace
{
// Fallback for the integer kinds. Calls on fundamental types inside the templates below find only
// overloads declared before them, so the bool, float and double versions must stay above the pair
// and optional ones. Otherwise a bool would print as 1 and a double with six fixed decimals.
template <class T> std::string show(const T &value)
{
    return std::to_string(value);
}
std::string show(bool value)
{
    return value ? "true" : "false";
}
// Nine significant digits tell any two different floats apart, so equal texts mean equal values. A
// value such as 0.383f then shows its rounding, which is why the tables build that expected text
// with show as well.
std::string show(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}
// Seventeen significant digits do for double what nine do for float.
std::string show(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
// The quotes make an empty string visible as '' and keep leading and trailing blanks in sight.
std::string show(const CStringW &value)
{
    return "'" + utf8(value) + "'";
}
template <class T> std::string show(const ORVA::point_2<T> &value)
{
    return "(" + show(value.x) + ", " + show(value.y) + ")";
}
// The index that means no position is printed by name, so an expected text can't confuse it with
// an ordinary large index.
std::string show(const latlon_position &value)
{
    return "(" + (value.index == latlon_position::npos ? std::string("npos") : show(value.index)) + ", " +
           show(value.fraction) + ")";
}
// Rows follow each other without a separator: two rows give [(0, 1.5)(3600, 2)], and an empty
// table gives [].
std::string show(const CPvxPairTable &table)
{
    std::string text = "[";
    for (const auto &row : table)
        text += show(row);
    return text + "]";
}
// Shows the value even when the flag is off, so that a case also pins what an unset attribute
// leaves behind, as in "unset 0".
template <class T> std::string show(const CPvxOptAttr<T> &attr)
{
    return (attr.set ? "set " : "unset ") + show(attr.value);
}

// Reads attribute "a" into a member that starts with the initial value and shows the result.
template <class Member, class Io> std::function<std::string(const CPvxXmlIo &)> reader(Member initial, Io io)
{
    // The captured start value is const here and is copied on each call, so one reader can run
    // repeatedly without seeing an earlier result.
    return [initial, io](const CPvxXmlIo &x) {
        Member member = initial;
        (x.*io)(x.Attributes(), member);
        // Members with a set flag are shown with it, the others by value alone. The branch has to
        // be resolved at compile time, because show has no form that accepts a plain attribute.
        if constexpr (requires { member.set; })
            return show(member);
        else
            return show(member.value);
    };
}

// One row of the reading table. The std::function hides the member's type, which lets bools,
// pairs, strings and tables share one array.
struct ReadCase
{
    const char *name;
    const char *text; // null: no attribute
    std::function<std::string(const CPvxXmlIo &)> read;
    std::string expected;
};

// The name "a" must match the attribute that the reading test puts into its element and the one
// the writing test looks up.
template <class T> CPvxAttr<T> a(T value)
{
    return {L"a", value};
}
template <class T> CPvxOptAttr<T> o(T value, bool set)
{
    return {L"a", value, set};
}
// Takes an initializer list so that rows can be written in braces in the case tables; table({}) is
// a table without rows.
CPvxAttr<CPvxPairTable> table(std::initializer_list<ORVA::point_2<float>> rows)
{
    return {L"a", CPvxPairTable(rows)};
}

using X = CPvxXmlIo;

// The kinds differ in how they treat bad text. Single plain values keep what they had: "12abc"
// leaves 7. Pairs and line positions fall to zeros, but keep their value when the attribute is
// missing. Optionals become unset with a zero value when it is missing or blank, while the
// malformed "abc" leaves the old 5 and marks it set.
TEST(PvxsolveXmlIo, ReadsEveryKindByItsRules)
{
    // A table's first number is its row count, but rows end where the numbers do: "2 1 2" claims
    // two rows and gives one. A count of 1000000000 with nothing after it gives an empty table.
    // For line positions 18446744073709551615, the largest 64-bit value, is the index for no
    // position; one more no longer fits and gives (0, 0).
    const ReadCase cases[] = {
        {"bool capitals", "TRUE", reader(a(false), &X::IoBool), "true"},
        {"bool mixed case", "fAlSe", reader(a(true), &X::IoBool), "false"},
        {"bool one keeps default", "1", reader(a(false), &X::IoBool), "false"},
        {"bool yes keeps default", "yes", reader(a(false), &X::IoBool), "false"},
        {"bool padded keeps default", " true", reader(a(false), &X::IoBool), "false"},
        {"bool missing", nullptr, reader(a(true), &X::IoBool), "true"},
        {"int", "-42", reader(a(int32_t(7)), &X::IoInt), "-42"},
        {"int with letters keeps", "12abc", reader(a(int32_t(7)), &X::IoInt), "7"},
        {"int out of range keeps", "2147483648", reader(a(int32_t(7)), &X::IoInt), "7"},
        {"unsigned negative keeps", "-1", reader(a(uint32_t(5)), &X::IoUInt), "5"},
        {"unsigned largest", "4294967295", reader(a(uint32_t(5)), &X::IoUInt), "4294967295"},
        {"int64", "464269071599999", reader(a(int64_t(0)), &X::IoInt64), "464269071599999"},
        {"int64 malformed keeps", "1e3", reader(a(int64_t(3)), &X::IoInt64), "3"},
        {"float", "0.383", reader(a(0.0f), &X::IoFloat), show(0.383f)},
        {"double", "0.1", reader(a(0.0), &X::IoDouble), show(0.1)},
        {"double empty keeps", "", reader(a(2.5), &X::IoDouble), show(2.5)},
        {"double pair one number", "1.5", reader(a(ORVA::point_2<double>{7, 7}), &X::IoDoublePair), "(0, 0)"},
        {"double pair", "1.5 -2", reader(a(ORVA::point_2<double>{7, 7}), &X::IoDoublePair), "(1.5, -2)"},
        {"double pair missing", nullptr, reader(a(ORVA::point_2<double>{7, 7}), &X::IoDoublePair), "(7, 7)"},
        {"unsigned pair three numbers", "1 2 3", reader(a(ORVA::point_2<uint32_t>{7, 7}), &X::IoUIntPair),
         "(0, 0)"},
        {"unsigned pair", "1 2", reader(a(ORVA::point_2<uint32_t>{7, 7}), &X::IoUIntPair), "(1, 2)"},
        {"int pair", "-3 4", reader(a(ORVA::point_2<int32_t>{7, 7}), &X::IoIntPair), "(-3, 4)"},
        {"string empty", "", reader(a(CStringW(L"x")), &X::IoString), "''"},
        {"string kept as stored", " a b ", reader(a(CStringW(L"x")), &X::IoString), "' a b '"},
        {"string missing", nullptr, reader(a(CStringW(L"x")), &X::IoString), "'x'"},
        {"optional int64 blank", " ", reader(o(int64_t(5), true), &X::IoOptionalInt64), "unset 0"},
        {"optional int64", " 12 ", reader(o(int64_t(5), false), &X::IoOptionalInt64), "set 12"},
        {"optional int64 malformed", "abc", reader(o(int64_t(5), false), &X::IoOptionalInt64), "set 5"},
        {"optional int64 missing", nullptr, reader(o(int64_t(5), true), &X::IoOptionalInt64), "unset 0"},
        {"optional unsigned empty", "", reader(o(uint32_t(5), true), &X::IoOptionalUInt), "unset 0"},
        {"optional unsigned", "54", reader(o(uint32_t(5), false), &X::IoOptionalUInt), "set 54"},
        {"optional float", "2.5", reader(o(0.0f, false), &X::IoOptionalFloat), "set 2.5"},
        {"optional float missing", nullptr, reader(o(10.0f, true), &X::IoOptionalFloat), "unset 0"},
        {"optional double empty", "", reader(o(1.0, true), &X::IoOptionalDouble), "unset 0"},
        {"optional bool", "TRUE", reader(o(false, false), &X::IoOptionalBool), "set true"},
        {"optional bool other text", "maybe", reader(o(false, false), &X::IoOptionalBool), "set false"},
        {"optional bool empty", "", reader(o(true, true), &X::IoOptionalBool), "unset false"},
        {"line position", "12 0.5", reader(a(latlon_position(3, 0.25)), &X::IoLinePosition), "(12, 0.5)"},
        {"line position trailing letter", "12 0.5x", reader(a(latlon_position(3, 0.25)), &X::IoLinePosition),
         "(0, 0)"},
        {"line position no position", "18446744073709551615 0",
         reader(a(latlon_position(3, 0.25)), &X::IoLinePosition), "(npos, 0)"},
        {"line position beyond 64 bits", "18446744073709551616 0",
         reader(a(latlon_position(3, 0.25)), &X::IoLinePosition), "(0, 0)"},
        {"line position negative", "-1 0", reader(a(latlon_position(3, 0.25)), &X::IoLinePosition), "(0, 0)"},
        {"line position three tokens", "1 2 3", reader(a(latlon_position(3, 0.25)), &X::IoLinePosition),
         "(0, 0)"},
        {"line position missing", nullptr, reader(a(latlon_position(3, 0.25)), &X::IoLinePosition),
         "(3, 0.25)"},
        {"table", "2 0 1.5 3600 2", reader(table({{9, 9}}), &X::IoTable), "[(0, 1.5)(3600, 2)]"},
        {"table count 0", "0", reader(table({{9, 9}}), &X::IoTable), "[]"},
        {"table without number", "", reader(table({{9, 9}}), &X::IoTable), "[]"},
        {"table short of rows", "2 1 2", reader(table({{9, 9}}), &X::IoTable), "[(1, 2)]"},
        {"table huge count", "99999999999999999999 1 2", reader(table({{9, 9}}), &X::IoTable), "[]"},
        {"table count without rows", "1000000000", reader(table({{9, 9}}), &X::IoTable), "[]"},
        {"table missing", nullptr, reader(table({{9, 9}}), &X::IoTable), "[(9, 9)]"},
    };
    for (const ReadCase &c : cases)
    {
        // A null text leaves the attribute out, which is a different case from "", an attribute
        // present but empty. The text goes into the markup unescaped, so a case must not contain a
        // double quote, an ampersand or a less-than sign.
        const std::string xml_text = c.text ? std::string("<e a=\"") + c.text + "\"/>" : std::string("<e/>");
        EXPECT_EQ(c.read(element_io(xml_text, false)), c.expected) << c.name;
    }
}

// One row of the writing table. An expected empty string means the attribute exists without text,
// which is not the same as no attribute.
struct WriteCase
{
    const char *name;
    std::function<void(const CPvxXmlIo &, const CPvxXmlIo::map_t &)> write;
    std::optional<std::string> expected; // none: no attribute
};

// The same Io methods serve both directions and take the member by non-const reference, so the
// lambda must be mutable to pass its captured copy.
template <class Member, class Io> std::function<void(const CPvxXmlIo &, const CPvxXmlIo::map_t &)> writer(Member m,
                                                                                                        Io io)
{
    return [m, io](const CPvxXmlIo &x, const CPvxXmlIo::map_t &map) mutable { (x.*io)(map, m); };
}

// Unset optionals are written as an empty attribute, except the 64-bit integer, which writes none.
// Doubles get 15 significant digits, so a third ends after fifteen threes. Floats get more than
// six digits where they need them: 12345678 is written in full and not as 1.23457e+07.
TEST(PvxsolveXmlIo, WritesEveryKindInItsTextForm)
{
    const WriteCase cases[] = {
        {"bool true", writer(a(true), &X::IoBool), "True"},
        {"bool false", writer(a(false), &X::IoBool), "False"},
        {"int", writer(a(int32_t(-5)), &X::IoInt), "-5"},
        {"unsigned", writer(a(uint32_t(4294967295u)), &X::IoUInt), "4294967295"},
        {"int64", writer(a(int64_t(464269071599999)), &X::IoInt64), "464269071599999"},
        {"double", writer(a(0.1), &X::IoDouble), "0.1"},
        {"double 15 digits", writer(a(1.0 / 3), &X::IoDouble), "0.333333333333333"},
        {"float", writer(a(0.383f), &X::IoFloat), "0.383"},
        {"float 0.1", writer(a(0.1f), &X::IoFloat), "0.1"},
        {"float seven digits", writer(a(1000001.0f), &X::IoFloat), "1000001"},
        {"float eight digits", writer(a(12345678.0f), &X::IoFloat), "12345678"},
        {"float large", writer(a(1e20f), &X::IoFloat), "1e+20"},
        {"double pair", writer(a(ORVA::point_2<double>{1.5, -2}), &X::IoDoublePair), "1.5 -2"},
        {"unsigned pair", writer(a(ORVA::point_2<uint32_t>{1, 2}), &X::IoUIntPair), "1 2"},
        {"int pair", writer(a(ORVA::point_2<int32_t>{-3, 4}), &X::IoIntPair), "-3 4"},
        {"optional int64 unset", writer(o(int64_t(-1), false), &X::IoOptionalInt64), std::nullopt},
        {"optional int64 set", writer(o(int64_t(-1), true), &X::IoOptionalInt64), "-1"},
        {"optional unsigned unset", writer(o(uint32_t(3), false), &X::IoOptionalUInt), ""},
        {"optional unsigned set", writer(o(uint32_t(3), true), &X::IoOptionalUInt), "3"},
        {"optional float unset", writer(o(10.0f, false), &X::IoOptionalFloat), ""},
        {"optional float set", writer(o(0.001f, true), &X::IoOptionalFloat), "0.001"},
        {"optional double unset", writer(o(1.0, false), &X::IoOptionalDouble), ""},
        {"optional double set", writer(o(0.1, true), &X::IoOptionalDouble), "0.1"},
        {"optional bool unset", writer(o(true, false), &X::IoOptionalBool), ""},
        {"optional bool set", writer(o(false, true), &X::IoOptionalBool), "False"},
        {"line position", writer(a(latlon_position(12, 0.5)), &X::IoLinePosition), "12 0.5"},
        {"no line position", writer(a(latlon_position()), &X::IoLinePosition), "18446744073709551615 0"},
        {"table", writer(table({{0, 1.5f}, {3600, 2}}), &X::IoTable), "2 0 1.5 3600 2"},
        {"empty table", writer(table({}), &X::IoTable), "0"},
        {"table of long floats", writer(table({{1000001, 1234.567f}}), &X::IoTable), "1 1000001 1234.567"},
        {"string", writer(a(CStringW(L"a < b & \"c\"")), &X::IoString), "a < b & \"c\""},
    };
    for (const WriteCase &c : cases)
    {
        // Each case gets a new element. They all write the attribute "a", so on a shared element
        // the text of an earlier case could hide that a later one wrote nothing.
        const CPvxXmlIo io = element_io("<e/>", true);
        c.write(io, io.Attributes());
        EXPECT_EQ(attribute(io.Element(), L"a"), c.expected) << c.name;
    }
}

// What is written reads back as it was: unset optionals stay unset, no position stays no
// position, and floats that need more than six digits keep every bit.
TEST(PvxsolveXmlIo, WrittenValuesReadBackUnchanged)
{
    const CPvxXmlIo save = element_io("<e/>", true);
    // Taken while the element has no attributes and used for both saving and loading. The test
    // relies on the map being live, that is, on it showing attributes added after it was fetched.
    const auto map = save.Attributes();
    CPvxOptAttr<uint32_t> u{L"u", 0, false};
    CPvxOptAttr<float> f{L"f", 0, false};
    CPvxOptAttr<double> d{L"d", 0, false};
    CPvxOptAttr<bool> b{L"b", false, false};
    CPvxOptAttr<int64_t> i{L"i", 0, false};
    CPvxAttr<latlon_position> none{L"p", latlon_position()};
    // These floats need seven or eight digits: with six, 1000001 would come back as 1000000 and
    // 16777215 as 16777200.
    CPvxAttr<CPvxPairTable> rows{L"t", CPvxPairTable{{1000001, 1234.567f}, {0.1f, 16777215}}};
    CPvxAttr<float> volume{L"v", 12345678};
    CPvxAttr<double> pi{L"pi", M_PI};
    save.IoOptionalUInt(map, u);
    save.IoOptionalFloat(map, f);
    save.IoOptionalDouble(map, d);
    save.IoOptionalBool(map, b);
    save.IoOptionalInt64(map, i);
    save.IoLinePosition(map, none);
    save.IoTable(map, rows);
    save.IoFloat(map, volume);
    save.IoDouble(map, pi);

    // A second reader on the same element with the direction turned round. The values pass through
    // the document in memory; no markup is written out and parsed between the two halves.
    const CPvxXmlIo load(save.Document(), save.Element(), false);
    // The targets start as the opposite of what was saved, set and non-zero, so a load that did
    // nothing would fail the checks below.
    CPvxOptAttr<uint32_t> u2{L"u", 9, true};
    CPvxOptAttr<float> f2{L"f", 9, true};
    CPvxOptAttr<double> d2{L"d", 9, true};
    CPvxOptAttr<bool> b2{L"b", true, true};
    CPvxOptAttr<int64_t> i2{L"i", 9, true};
    CPvxAttr<latlon_position> none2{L"p", latlon_position(1, 1)};
    CPvxAttr<CPvxPairTable> rows2{L"t", {}};
    CPvxAttr<float> volume2{L"v", 0};
    CPvxAttr<double> pi2{L"pi", 0};
    load.IoOptionalUInt(map, u2);
    load.IoOptionalFloat(map, f2);
    load.IoOptionalDouble(map, d2);
    load.IoOptionalBool(map, b2);
    load.IoOptionalInt64(map, i2);
    load.IoLinePosition(map, none2);
    load.IoTable(map, rows2);
    load.IoFloat(map, volume2);
    load.IoDouble(map, pi2);
    // Covers both forms of unset: four of these attributes are present but empty, and the 64-bit
    // integer has none at all.
    EXPECT_FALSE(u2.set || f2.set || d2.set || b2.set || i2.set);
    EXPECT_FALSE(none2.value.isValid());
    // Comparing the shown texts is exact for floats, since show prints nine digits.
    EXPECT_EQ(show(rows2.value), show(rows.value));
    EXPECT_EQ(volume2.value, 12345678.0f);
    EXPECT_EQ(attribute(save.Element(), L"v"), "12345678");
    // 15 digits, as every double of the file.
    EXPECT_EQ(attribute(save.Element(), L"pi"), "3.14159265358979");
    // The text cuts pi off about 3.2e-15 below its value, so exact equality can't be expected, but
    // the difference stays inside this tolerance.
    EXPECT_NEAR(pi2.value, M_PI, 1e-14);
}

// The padding rows are appended after the sorted ones, so the finished table is not in ascending
// order. The comparison covers that order too.
TEST(PvxsolveXmlIo, PadEndsFramesTheTable)
{
    // In the first case the rows are sorted to 10 and 20, then (21, 7) repeats the last value one
    // step on, and (0, 0), (9, 0) and (-1, 0) follow. The third case starts at 0 and gets only (6,
    // 2) and (-1, 0). Its two rows at 0 both stay, ordered by their second number.
    const struct
    {
        CPvxPairTable table;
        std::string expected;
    } cases[] = {
        {{{20, 7}, {10, 5}}, "[(10, 5)(20, 7)(21, 7)(0, 0)(9, 0)(-1, 0)]"},
        {{}, "[(0, 0)(-1, 0)]"},
        {{{0, 3}, {5, 2}, {0, 1}}, "[(0, 1)(0, 3)(5, 2)(6, 2)(-1, 0)]"},
    };
    // Copied by value because PadEnds changes the table in place and the cases are const.
    for (auto c : cases)
    {
        c.table.PadEnds();
        EXPECT_EQ(show(c.table), c.expected);
    }
}

// --- coordinate lists ---------------------------------------------------------------------------

std::string coords(std::initializer_list<const char *> texts, const char *name = "pts")
{
    // Builds the list element inside the root, as in <e><pts><coord>0.5 2.4</coord></pts></e>.
    // Passing another name gives a document whose points belong to a different list.
    std::string body = std::string("<e><") + name + ">";
    for (const char *t : texts)
        body += std::string("<coord>") + t + "</coord>";
    return body + "</" + name + "></e>";
}

// A list is read whole or not at all: one coord with too few or too many numbers discards the good
// ones as well, and a single good point is not enough.
TEST(PvxsolveXmlIo, CoordinateListsNeedTwoGoodPoints)
{
    const struct
    {
        const char *name;
        std::string xml;
        size_t points;
    } latlon_cases[] = {
        {"one coord", coords({"0.5 2.4"}), 0},
        {"two coords", coords({"0.5 2.4", " 0.6\t2.5 "}), 2},
        {"a ring keeps its closing point", coords({"0.5 2.4", "0.6 2.5", "0.6 2.4", "0.5 2.4"}), 4},
        {"a bad last coord", coords({"0.5 2.4", "0.5 2.5", "0.6 2.5", "0.7"}), 0},
        {"three numbers", coords({"0.5 2.4", "0.5 2.5 1"}), 0},
        {"no list", "<e/>", 0},
        {"another list's points", coords({"0.5 2.4", "0.6 2.5"}, "line"), 0},
    };
    for (const auto &c : latlon_cases)
    {
        // The list starts with one point, so an expected size of 0 also proves that reading clears
        // old content. That holds even when the list element is missing, unlike plain attributes,
        // which then keep their value.
        CPvxCoordList<ORVA::latlon_line_t> list{L"pts", {ORVA::latlon(1, 1)}};
        element_io(c.xml, false).ReadLatLonList(list);
        EXPECT_EQ(list.points.size(), c.points) << c.name;
    }

    // The altitude may be left out and is then 0, so coords with two and three numbers can be
    // mixed in one list.
    CPvxCoordList<ORVA::latlonalt_line_t> alt{L"line", {}};
    element_io(coords({"0.5 2.4", "0.6 2.5 12.5"}, "line"), false).ReadLatLonAltList(alt);
    ASSERT_EQ(alt.points.size(), 2u);
    EXPECT_EQ(alt.points[0], ORVA::latlonalt(0.5, 2.4, 0));
    EXPECT_EQ(alt.points[1], ORVA::latlonalt(0.6, 2.5, 12.5));
    // Reuses the list that now holds two points, to show that a failed read empties it and doesn't
    // leave the earlier result.
    element_io(coords({"0.5 2.4", "0.6"}, "line"), false).ReadLatLonAltList(alt);
    EXPECT_TRUE(alt.points.empty());

    // Here all four numbers are required; a coord with three empties the list, with no default as
    // for the altitude.
    CPvxCoordList<CPvxLatLonPairLine> four{L"line", {}};
    element_io(coords({"0.5 2.4 3 4", "0.6 2.5 5 6"}, "line"), false).ReadLatLonPairList(four);
    ASSERT_EQ(four.points.size(), 2u);
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(four.points[1], (CPvxLatLonPair{0.6, 2.5, 5, 6}));
    element_io(coords({"0.5 2.4 3 4", "0.6 2.5 5"}, "line"), false).ReadLatLonPairList(four);
    EXPECT_TRUE(four.points.empty());
}

TEST(PvxsolveXmlIo, CoordinateListsWriteOneCoordPerPoint)
{
    const CPvxXmlIo io = element_io("<e/>", true);
    // The second point has more digits than are written, which shows the 15-digit rounding in the
    // text checked below.
    CPvxCoordList<ORVA::latlon_line_t> pts{L"pts", {ORVA::latlon(0.61, 2.43), ORVA::latlon(M_PI / 5, -1.0 / 3)}};
    CPvxCoordList<ORVA::latlonalt_line_t> empty{L"line", {}};
    CPvxCoordList<CPvxLatLonPairLine> fill{L"fill", {{0.5, 2.4, 3.25, -1}}};
    io.IoLatLonList(pts);
    io.IoLatLonAltList(empty);
    io.IoLatLonPairList(fill);
    const xml::node_list_ptr written = xml::selectNodes(io.Element(), L"pts/coord");
    ASSERT_EQ(xml::safeGetLength(written), 2);
    EXPECT_EQ(utf8(ORVA::xml::textNodeValue(written->item(0))), "0.61 2.43");
    EXPECT_EQ(utf8(ORVA::xml::textNodeValue(written->item(1))), "0.628318530717959 -0.333333333333333");
    // An empty list still writes its own element, only without children.
    EXPECT_TRUE(xml::selectNode(io.Element(), L"line"));
    EXPECT_EQ(xml::safeGetLength(xml::selectNodes(io.Element(), L"line/*")), 0);
    EXPECT_EQ(utf8(ORVA::xml::textNodeValue(xml::selectNode(io.Element(), L"fill/coord"))), "0.5 2.4 3.25 -1");

    CPvxCoordList<ORVA::latlon_line_t> back{L"pts", {}};
    CPvxXmlIo(io.Document(), io.Element(), false).ReadLatLonList(back);
    ASSERT_EQ(back.points.size(), 2u);
    // Exact equality works for this point because its short decimals are written in full. The
    // second point was rounded on writing, so only its presence is checked, through the size.
    EXPECT_EQ(back.points[0], ORVA::latlon(0.61, 2.43));
}
} // namespace
