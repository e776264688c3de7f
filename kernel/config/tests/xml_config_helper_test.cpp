/*
 * Checks how CConfigHelper moves values between variables and a CConfiguration. The tests share a
 * fixture with two documents, user and defaults, and build their own helpers over them for reading
 * or writing. A read tries the user document, then the defaults, then the caller's default, and
 * its answer tells whether a document supplied the value. A write changes the user document and
 * answers true.
 */
#include "config_test_util.h"

#include <orva/xml_config_helper.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;
using config_test::load_text;
using config_test::stored;

class ConfigExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values set up the edge cases: 300 exceeds a colour byte, 12ab is no integer, and
        // dateonly has no hour or minute.
        load_text(user, "<configuration><s>"
                        "<color>300,20,10</color><n>12ab</n><m>7</m><rgb>10,20,30</rgb>"
                        "<date>2024-03-05 10:20</date><dateonly>2024-03-05</dateonly>"
                        "</s></configuration>");
        load_text(defaults, "<configuration><s><n>42</n><only>9</only><rgb>1,2,3</rgb></s></configuration>");
    }

    CConfiguration user;
    CConfiguration defaults;
};

TEST_F(ConfigExchange, ReadsTheDocumentThenTheDefaultsThenTheDefault)
{
    const CConfigHelper io(user, &defaults, false);
    EXPECT_FALSE(io.isWrite());
    EXPECT_EQ(io.defaultConf(), &defaults);

    COLORREF colour = 0;
    EXPECT_TRUE(io.ioColor(L"s", L"color", colour, 0u));
    // 300 is kept modulo 256, so red is 300 - 256 = 44 in the lowest byte; green and blue follow
    // in the next two bytes.
    EXPECT_EQ(colour, 44u + 20u * 256 + 10u * 65536);

    int32_t n = 0;
    EXPECT_TRUE(io.ioInt(L"s", L"n", n, 5)); // '12ab' counts as missing: the defaults' entry
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(io.ioInt(L"s", L"only", n, 5));
    EXPECT_EQ(n, 9);
    // False still changes the variable: n goes from 9 to the default 5.
    EXPECT_FALSE(io.ioInt(L"s", L"none", n, 5));
    EXPECT_EQ(n, 5);
    n = 77;
    EXPECT_FALSE(io.ioInt(L"s", L"none", n)); // three arguments: the variable is the default
    EXPECT_EQ(n, 77);

    color_4<unsigned char> rgba{0, 0, 0, 0};
    EXPECT_TRUE(io.ioColor4RGB(L"s", L"rgb", rgba, {9, 9, 9, 99}));
    // The entry carries three numbers, so alpha comes from the default, 99.
    EXPECT_EQ((std::array<int, 4>{rgba.r, rgba.g, rgba.b, rgba.a}), (std::array<int, 4>{10, 20, 30, 99}));

    EXPECT_TRUE(io.selectNode(L"s", L"only"));
    EXPECT_TRUE(io.selectNode(L"s"));
    EXPECT_FALSE(io.selectNode(L"s", L"none"));

    // Without the defaults the entry that does not convert gives the default.
    const CConfigHelper alone(user, false);
    EXPECT_FALSE(alone.ioInt(L"s", L"n", n, 5));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(alone.selectNode(L"s", L"only"));
}

TEST_F(ConfigExchange, UnloadedDefaultsCountAsNone)
{
    const CConfiguration unloaded;
    const CConfigHelper io(user, &unloaded, false);
    EXPECT_EQ(io.defaultConf(), nullptr);
    uint32_t v = 3;
    // Entry n holds 12ab and there are no defaults to turn to, so v keeps its own value, 3.
    EXPECT_FALSE(io.ioUInt(L"s", L"n", v));
    EXPECT_EQ(v, 3u);
    EXPECT_TRUE(io.ioUInt(L"s", L"m", v));
    EXPECT_EQ(v, 7u);
}

TEST_F(ConfigExchange, TimesNeedEveryRequestedField)
{
    const CConfigHelper io(user, false);
    // Form 0 and a date-only form: find the field bits through the form the parser recognises.
    systime date;
    // A form that was recognised is not negative, so the test can obtain both forms without fixed
    // numbers.
    const dtfmt date_form = date.parse(L"2024-03-05", milliseconds(0));
    const dtfmt minute_form = date.parse(L"2024-03-05 10:20", milliseconds(0));
    ASSERT_GE(date_form, 0);
    ASSERT_GE(minute_form, 0);
    ASSERT_NE(date_form, minute_form);

    systime t(1);
    EXPECT_TRUE(io.ioSysTime(L"s", L"date", t, systime(1), milliseconds(0), date_form)); // more fields are fine
    EXPECT_EQ(t, systime(2024, 3, 5, 10, 20, 0, 0, milliseconds(0)));
    // The text has no time of day, so it fails a form that asks for one, and t gets the default.
    EXPECT_FALSE(io.ioSysTime(L"s", L"dateonly", t, systime(1), milliseconds(0), minute_form));
    EXPECT_EQ(t, systime(1));
    EXPECT_TRUE(io.ioSysTime(L"s", L"dateonly", t, systime(1), milliseconds(0), 48)); // any form
    EXPECT_EQ(t, systime(2024, 3, 5, milliseconds(0)));
    t = systime(5);
    EXPECT_FALSE(io.ioSysTime(L"s", L"none", t, 48));
    EXPECT_EQ(t, systime(5));
}

TEST_F(ConfigExchange, WritingAlwaysAnswersTrue)
{
    const CConfigHelper io(user, &defaults, true);
    int32_t n = -4;
    EXPECT_TRUE(io.ioInt(L"s", L"n", n));
    EXPECT_EQ(stored(user, L"s", L"n"), L"-4");
    color_4<unsigned char> rgba{1, 2, 3, 4};
    EXPECT_TRUE(io.ioColor4RGB(L"s", L"rgb", rgba));
    // Alpha 4 is left out of the stored text.
    EXPECT_EQ(stored(user, L"s", L"rgb"), L"1,2,3");
    pathname p(L"a/b");
    EXPECT_TRUE(io.ioPathName(L"s", L"p", p));
    EXPECT_EQ(stored(user, L"s", L"p"), L"a/b");
    EXPECT_EQ(stored(defaults, L"s", L"p"), L"(none)");

    // Even when the document cannot store the value.
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    // 1bad is no element name, so nothing can be stored; the one log line is the sole sign of it.
    EXPECT_TRUE(io.ioInt(L"s", L"1bad", n));
    EXPECT_EQ(log.lines().size(), 1u);
    CConfiguration none;
    double d = 1.5;
    EXPECT_TRUE(CConfigHelper(none, true).ioDouble(L"s", L"d", d));
}
} // namespace
