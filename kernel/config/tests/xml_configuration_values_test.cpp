/*
 * Checks the typed getters and putters of CConfiguration against a small XML document held in
 * memory. The fixture loads one section, "s", full of awkward texts. Reads return either the
 * converted value or the caller's default and tell which through a found flag. Writes are compared
 * as raw text through stored(), so the tests fix the exact written form as well as the parsing.
 * Some written entries are then read back to show what survives the trip.
 */
#include "config_test_util.h"

#include <orva/xml_configuration.h>

#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;
using config_test::load_text;
using config_test::stored;

// Each test gets a new fixture object, so entries written by one test are not visible to another.
class TypedEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        load_text(conf, "<configuration><s>"
                        "<bad>12abc</bad><padded> 12 </padded><empty/>"
                        "<upper> TRUE </upper><yes>yes</yes>"
                        "<rgb>10,20,30</rgb><big>300,20,10</big>"
                        "<fonts>NoSuchFontFace1;  NoSuchFontFace2 </fonts>"
                        "<zone1>1,0</zone1><zone2>2,0</zone2>"
                        "<path> x/y\\z </path><url> http://h/a/b </url>"
                        "<date>2024-03-05</date>"
                        "</s></configuration>");
    }

    CConfiguration conf;
};

TEST_F(TypedEntries, GettersFallBackToTheDefaultUnlessTheWholeTextConverts)
{
    // Starts as true so that the first refused read proves the getter clears the flag rather than
    // leaving it alone.
    bool found = true;
    // "12abc" begins with a number, but the leftover letters refuse it. Blanks around " 12 " are
    // ignored, and an empty element counts as not found.
    EXPECT_EQ(conf.getInt(L"s", L"bad", &found, 5), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(conf.getInt(L"s", L"padded", &found, 5), 12);
    EXPECT_TRUE(found);
    EXPECT_EQ(conf.getInt(L"s", L"empty", &found, 5), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(conf.getLong(L"s", L"padded", 0), 12);
    EXPECT_EQ(conf.getUChar(L"s", L"padded", 0), 12);

    // Case and surrounding blanks do not matter for "true". "yes" is no boolean word, so the
    // result follows the default: false here, true in the overload without a flag.
    EXPECT_TRUE(conf.getBool(L"s", L"upper", &found, false));
    EXPECT_TRUE(found);
    EXPECT_FALSE(conf.getBool(L"s", L"yes", &found, false));
    EXPECT_FALSE(found);
    EXPECT_TRUE(conf.getBool(L"s", L"yes", true));

    // Three numbers are enough for this getter; the alpha of 200 comes from the default even
    // though found is true.
    const color_4<unsigned char> c = conf.getColor4RGB(L"s", L"rgb", &found, {1, 2, 3, 200});
    EXPECT_TRUE(found);
    EXPECT_EQ((std::array<int, 4>{c.r, c.g, c.b, c.a}), (std::array<int, 4>{10, 20, 30, 200}));
    const color_4<unsigned char> d = conf.getColor4ub(L"s", L"rgb", &found, {1, 2, 3, 200});
    EXPECT_FALSE(found); // four numbers needed
    EXPECT_EQ((std::array<int, 4>{d.r, d.g, d.b, d.a}), (std::array<int, 4>{1, 2, 3, 200}));
    // Here 300 is not refused: it keeps its low byte, 300 - 256 = 44. Red sits in the lowest byte,
    // green in the next and blue above it.
    EXPECT_EQ(conf.getColor(L"s", L"big", 0u), 44u | (20u << 8) | (10u << 16));

    // The list is separated by semicolons and its faces are expected to be absent from the
    // machine, so the default wins. A null default gives an empty string.
    EXPECT_EQ(conf.getFontFace(L"s", L"fonts", &found, L"Fallback"), CStringW(L"Fallback"));
    EXPECT_FALSE(found);
    EXPECT_EQ(conf.getFontFace(L"s", L"fonts", nullptr), CStringW());

    const CoordinateSystem cs = conf.getCoordinateSystem(L"s", L"zone1", &found, CoordinateSystem());
    EXPECT_TRUE(found);
    EXPECT_EQ(cs.type, 1);
    EXPECT_EQ(cs.zone, 0u);
    // Zone 54 differs from the 0 in the text "2,0", so the result shows that the fallback was
    // returned and not a half-parsed value.
    const CoordinateSystem fallback(CoordinateSystemProjUtmN, 54);
    EXPECT_EQ(conf.getCoordinateSystem(L"s", L"zone2", &found, fallback).zone, 54u);
    EXPECT_FALSE(found);

    // Without a document every getter gives its default.
    EXPECT_EQ(CConfiguration().getDouble(L"s", L"padded", &found, 2.5), 2.5);
    EXPECT_FALSE(found);
}

TEST_F(TypedEntries, PathsAndAddresses)
{
    bool found = false;
    // Even a default comes back with backslashes, because that is how pathname presents its text.
    EXPECT_EQ(std::wstring(conf.getPathName(L"s", L"missing", &found, pathname(L"a/b/c")).c_str()), L"a\\b\\c");
    EXPECT_FALSE(found);
    EXPECT_EQ(std::wstring(conf.getPathName(L"s", L"path", &found, pathname(L"d")).c_str()), L"x\\y\\z");
    EXPECT_TRUE(found);
    // Addresses keep their forward slashes, including a default that was built as a pathname.
    EXPECT_EQ(std::wstring(conf.getUrl(L"s", L"url", &found, pathname(L"d")).c_str()), L"http://h/a/b");
    EXPECT_TRUE(found);
    EXPECT_EQ(std::wstring(conf.getUrl(L"s", L"missing", &found, pathname(L"a/b")).c_str()), L"a/b");
    EXPECT_FALSE(found);
    // The stored text has forward slashes, unlike the backslashes that c_str() shows for a
    // pathname.
    ASSERT_TRUE(conf.putPathName(L"s", L"out", pathname(L"p/q")));
    EXPECT_EQ(stored(conf, L"s", L"out"), L"p/q");
}

TEST_F(TypedEntries, StringResourceDefaults)
{
    static const platform::string_resource texts[] = {{61001, L"from the table"}};
    const platform::HINSTANCE module = platform::module_of(&texts);
    platform::add_string_resources(module, texts, 1);
    // The number 61001 travels in the pointer itself and points to no text, so the getters have to
    // recognise it as a resource id before reading any characters.
    const auto *id = reinterpret_cast<const wchar_t *>(static_cast<uintptr_t>(61001));
    EXPECT_EQ(conf.getString(L"s", L"missing", id), CStringW(L"from the table"));
    EXPECT_EQ(conf.getFontFace(L"s", L"fonts", id), CStringW(L"from the table"));
    // The checks above do not return on failure, so this is reached and id 61001 does not leak
    // into later tests.
    platform::remove_string_resources(module);
}

TEST_F(TypedEntries, WrittenForms)
{
    // Lambdas without captures convert to plain function pointers, which lets one table drive
    // putters of different types. Some rows lose data on purpose: colour 0xFF030201 drops its top
    // byte and gives "1,2,3", and a type 1 coordinate system drops zone 9 and gives "1,0". Angles
    // go in as radians and are written as degrees.
    struct
    {
        const wchar_t *entry;
        bool (*put)(CConfiguration &, const wchar_t *);
        const wchar_t *text;
    } const cases[] = {
        {L"b", [](CConfiguration &c, const wchar_t *e) { return c.putBool(L"w", e, true); }, L"true"},
        {L"ch", [](CConfiguration &c, const wchar_t *e) { return c.putChar(L"w", e, static_cast<char>(-5)); }, L"-5"},
        {L"uc", [](CConfiguration &c, const wchar_t *e) { return c.putUChar(L"w", e, 250); }, L"250"},
        {L"us", [](CConfiguration &c, const wchar_t *e) { return c.putUShort(L"w", e, 65535); }, L"65535"},
        {L"ul", [](CConfiguration &c, const wchar_t *e) { return c.putULong(L"w", e, 4294967295u); }, L"4294967295"},
        {L"i64", [](CConfiguration &c, const wchar_t *e) { return c.putInt64(L"w", e, INT64_MIN); },
         L"-9223372036854775808"},
        {L"d", [](CConfiguration &c, const wchar_t *e) { return c.putDouble(L"w", e, 0.1); }, L"0.1"},
        {L"f", [](CConfiguration &c, const wchar_t *e) { return c.putFloat(L"w", e, 1.0f); }, L"1"},
        {L"f3", [](CConfiguration &c, const wchar_t *e) { return c.putFloat(L"w", e, 0.1f); }, L"0.1"},
        {L"col", [](CConfiguration &c, const wchar_t *e) { return c.putColor(L"w", e, 0xFF030201u); }, L"1,2,3"},
        {L"rgb", [](CConfiguration &c, const wchar_t *e) { return c.putColor4RGB(L"w", e, {1, 2, 3, 4}); },
         L"1,2,3"},
        {L"rgba", [](CConfiguration &c, const wchar_t *e) { return c.putColor4ub(L"w", e, {1, 2, 3, 4}); },
         L"1,2,3,4"},
        {L"cf", [](CConfiguration &c, const wchar_t *e) { return c.putColor3f(L"w", e, {0.5f, 1.0f, 0.25f}); },
         L"0.5,1,0.25"},
        {L"line", [](CConfiguration &c, const wchar_t *e) { return c.putLineStyle(L"w", e, {2, 3, {4, 5, 6, 7}}); },
         L"2,3,4,5,6,7"},
        {L"ll", [](CConfiguration &c, const wchar_t *e)
         { return c.putLatLon(L"w", e, latlon(35.5 * M_PI / 180, 139.75 * M_PI / 180)); }, L"35.5,139.75"},
        {L"cs1", [](CConfiguration &c, const wchar_t *e)
         { return c.putCoordinateSystem(L"w", e, CoordinateSystem(CoordinateSystemGeogBsl, 9)); }, L"1,0"},
        {L"cs4", [](CConfiguration &c, const wchar_t *e)
         { return c.putCoordinateSystem(L"w", e, CoordinateSystem(CoordinateSystemProjUtmN, 54)); }, L"4,54"},
        {L"pt", [](CConfiguration &c, const wchar_t *e) { return c.putSize(L"w", e, SIZE{-3, 4}); }, L"-3,4"},
        {L"guid", [](CConfiguration &c, const wchar_t *e)
         {
             // The leading zero of 0x0123ABCD must be kept, and the text has lower-case digits and
             // no braces.
             const GUID g{0x0123ABCDu, 0x4567, 0x89EF, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
             return c.putGuid(L"w", e, g);
         },
         L"0123abcd-4567-89ef-a0b1-c2d3e4f50617"},
        {L"t48", [](CConfiguration &c, const wchar_t *e) { return c.putSysTime(L"w", e, systime(0), 48); }, L""},
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(c.put(conf, c.entry)) << c.entry;
        EXPECT_EQ(stored(conf, L"w", c.entry), c.text) << c.entry;
    }
    bool found = true;
    // systime(0) was written as an empty text, which reads as not found, so the default comes
    // back.
    EXPECT_EQ(conf.getSysTime(L"w", L"t48", 0, 0, &found, systime(7)), systime(7));
    EXPECT_FALSE(found);
    const CoordinateSystem cs = conf.getCoordinateSystem(L"w", L"cs1", CoordinateSystem());
    EXPECT_EQ(cs.type, 1);
    EXPECT_EQ(cs.zone, 0u);
    EXPECT_TRUE(conf.getBool(L"w", L"b", false));

    // The same value again leaves the flag; another value sets it.
    conf.modify(false);
    // The return value tells success, not change: it is true even when nothing was altered.
    EXPECT_TRUE(conf.putDouble(L"w", L"d", 0.1));
    EXPECT_FALSE(conf.is_modified());
    EXPECT_TRUE(conf.putDouble(L"w", L"d", 0.2));
    EXPECT_TRUE(conf.is_modified());

    // With no document there is nowhere to write, so the put reports false.
    EXPECT_FALSE(CConfiguration().putInt(L"w", L"i", 1));
}

TEST_F(TypedEntries, TimesRoundTripAndAreFilteredByTheirFields)
{
    // 2024-03-05 00:00 in the zone of bias 0.
    const systime day(2024, 3, 5, milliseconds(0));
    bool found = false;
    // The default systime(1) is far from the expected day, so equality shows that the text was
    // really converted.
    EXPECT_EQ(conf.getSysTime(L"s", L"date", milliseconds(0), 0x38, 0x38, &found, systime(1)), day);
    EXPECT_TRUE(found);
    // Asking for an hour field that the text lacks refuses it.
    EXPECT_EQ(conf.getSysTime(L"s", L"date", milliseconds(0), 0x40, 0x40, &found, systime(1)), systime(1));
    EXPECT_FALSE(found);
    // A bias of one hour: the text is local time, one hour ahead of the stored value's zone.
    const systime shifted = conf.getSysTime(L"s", L"date", milliseconds(-3600000), 0, 0, systime(1));
    // Local midnight on 5 March is 23:00 on 4 March in the zone of bias 0, hence a positive
    // difference of 3600000 ms.
    EXPECT_EQ(static_cast<int64_t>(day - shifted), 3600000);
}
} // namespace
