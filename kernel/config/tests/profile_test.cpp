// INI texts in memory and the INI file functions with the kernel's text forms.
#include <orva/profile.h>

#include <platform/codepage.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>

using namespace ORVA;

namespace
{
// Holds the bare characters without a closing zero, so load has to go by the buffer's size.
xbuffer wide(const std::wstring &text)
{
    xbuffer buffer;
    buffer.append(text.data(), text.size() * sizeof(wchar_t));
    return buffer;
}
} // namespace

TEST(Profile, RepeatedHeadersMergeAndKeysIgnoreCase)
{
    profile p;
    // Traced: "top" comes before the first header and is dropped, the line with ';' is a comment,
    // and [a] continues [A]. That leaves x, y, y, z and "[x", five entries in one section.
    p.load(wide(L"top=ignored\n[A]\r\n  x = 1 \r\n; y=comment\n[a]\ny=\"two\"\ny=three\n[]\nz=4\n[x\n"));
    ASSERT_EQ(std::distance(p.section_begin(), p.section_end()), 1);
    const profile::section_data *s = p.find_section(L"a");
    ASSERT_NE(s, nullptr);
    // The first spelling of a merged header is the one kept.
    EXPECT_STREQ(s->name, L"A");
    ASSERT_EQ(s->entries.size(), 5u);
    EXPECT_STREQ(s->entries[0].first, L"x");
    EXPECT_STREQ(s->entries[0].second, L"1");
    // The quotes around the value are gone. Both entries for y stay in the list, and a lookup by
    // key takes the later one.
    EXPECT_STREQ(s->entries[1].second, L"two");
    EXPECT_STREQ(s->entries[4].first, L"[x"); // no closing bracket: an entry
    EXPECT_EQ(p.get_int(L"a", L"X", 0), 1);
    EXPECT_STREQ(p.get_string(s, L"Y", L"-"), L"three"); // the last of a repeated key
    EXPECT_EQ(p.get_int(L"A", L"z", 0), 4);              // an empty header keeps the section
    EXPECT_STREQ(p.get_string(L"A", L"top", L"-"), L"-");
    // The cast states which kind of null pointer is meant, a section name. A null name gives the
    // default.
    EXPECT_EQ(p.get_int(static_cast<const wchar_t *>(nullptr), L"x", 9), 9);
}

TEST(Profile, TypedGetters)
{
    profile p;
    p.load(wide(L"[s]\nk=\nc=300,0,0\nc2=1,2\nc3= 1 , 2 , 3\nr=1, 2,3 ,4\nsz1=640 x 480\nsz2=640,480\n"
                L"b1=Yes\nb2=1\nb3=FALSE\nd=2.5e1\nn=-12abc\n=empty\nbig=99999999999\nsmall=-99999999999\n"));
    // A key with an empty value exists as a string, but the number getters treat it as missing and
    // give their default.
    EXPECT_STREQ(p.get_string(L"s", L"k", L"-"), L"");
    EXPECT_EQ(p.get_int(L"s", L"k", 7), 7);
    // Reading stops at the first character that does not belong to the number, so "-12abc" gives
    // -12.
    EXPECT_EQ(p.get_int(L"s", L"n", 7), -12);
    // Values beyond the range of int end at its limits and do not wrap around.
    EXPECT_EQ(p.get_int(L"s", L"big", 7), INT_MAX);
    EXPECT_EQ(p.get_int(L"s", L"small", 7), INT_MIN);
    EXPECT_DOUBLE_EQ(p.get_double(L"s", L"d", 0), 25.0);
    EXPECT_DOUBLE_EQ(p.get_double(L"s", L"k", 1.5), 1.5);
    // Each part is cut to a byte, so 300 becomes 300 - 256 = 44, in the lowest byte of the colour.
    EXPECT_EQ(p.get_color(L"s", L"c", 5), 44u);
    // Two parts are not a colour, so the whole default is returned.
    EXPECT_EQ(p.get_color(L"s", L"c2", 5), 5u);
    EXPECT_EQ(p.get_color(L"s", L"c3", 5), 1u + 2 * 256 + 3 * 65536);
    rect2i r = p.get_rect(L"s", L"r", rect2i{});
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    // Three numbers are too few for a rectangle. None of them is used; the default comes back
    // whole.
    EXPECT_EQ(p.get_rect(L"s", L"c", rect2i{9, 9, 9, 9}).left, 9);
    for (const wchar_t *key : {L"sz1", L"sz2"})
    {
        size2i s = p.get_size(L"s", key, size2i{});
        EXPECT_EQ(s.width, 640) << key;
        EXPECT_EQ(s.height, 480) << key;
    }
    bool found = false;
    // For b1 and b3 the default is the opposite of the stored value, so the result cannot come
    // from it.
    EXPECT_TRUE(p.get_bool(L"s", L"b1", false, &found));
    EXPECT_TRUE(found);
    // "1" is not a truth value for this getter: the result true is the default, as found shows.
    EXPECT_TRUE(p.get_bool(L"s", L"b2", true, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(p.get_bool(L"s", L"b3", true, &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(p.get_bool(L"s", L"missing", false, &found));
    EXPECT_FALSE(found);
}

TEST(Profile, CopiesOwnTheirSectionsAndTheCallersTextStays)
{
    const std::wstring source = L"[s]\nk = v\n";
    xbuffer text = wide(source);
    profile copy;
    {
        profile p;
        p.load(text);
        copy = p;
        // The copy was taken before the move. Both p and moved are gone after the block, so
        // whatever the copy still answers must be its own.
        profile moved(std::move(p));
        EXPECT_STREQ(moved.get_string(L"s", L"k", L"-"), L"v");
    }
    // load may not mark ends of keys or values inside the buffer it was given.
    EXPECT_EQ(std::memcmp(text.data(), source.data(), source.size() * sizeof(wchar_t)), 0);
    EXPECT_NE(copy.find_section(L"S"), nullptr);
    // The same address both ways: the lookup leads into the copy's own sections.
    EXPECT_EQ(&*copy.section_begin(), copy.find_section(L"s"));
    EXPECT_STREQ(copy.get_string(L"s", L"k", L"-"), L"v");
    profile empty;
    empty.load(xbuffer());
    EXPECT_EQ(empty.section_begin(), empty.section_end());
}

class LocalProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        // Set before each test, so that none depends on the code page in force before.
        ASSERT_TRUE(platform::set_ansi_code_page(932));
    }
    platform_test::scratch_folder scratch;
    const wchar_t *file = L"t.ini";
};

TEST_F(LocalProfile, TextFormsRoundTrip)
{
    ASSERT_NE(WriteLocalProfileInt(file, L"s", L"i", -1), 0);
    // Written as the signed "-1" and read as an unsigned 32-bit number with the same bits.
    EXPECT_EQ(GetLocalProfileInt(file, L"s", L"i", 0), 0xFFFFFFFFu);
    ASSERT_NE(WriteLocalProfileInt64(file, L"s", L"i64", -1234567890123LL), 0);
    EXPECT_EQ(GetLocalProfileInt64(file, L"s", L"i64", 0), -1234567890123LL);
    EXPECT_EQ(GetLocalProfileInt64(file, L"s", L"none", 5), 5);
    ASSERT_NE(WriteLocalProfileBool(file, L"s", L"b", true), 0);
    EXPECT_TRUE(GetLocalProfileBool(file, L"s", L"b", false));
    EXPECT_TRUE(GetLocalProfileBool(file, L"s", L"none", true));
    ASSERT_NE(WriteLocalProfileDouble(file, L"s", L"d", 0.1), 0);
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"d", nullptr), L"0.1");
    EXPECT_DOUBLE_EQ(GetLocalProfileDouble(file, L"s", L"d", 0), 0.1);
    ASSERT_NE(WriteLocalProfileDouble(file, L"s", L"d2", L"%.3f", 2.0), 0);
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"d2", nullptr), L"2.000");
    ASSERT_NE(WriteLocalProfileFloat(file, L"s", L"f", 1.0f / 3), 0);
    // A float is written with six significant digits, so 1/3 does not read back exactly; the
    // default form for a double gives "0.1" above.
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"f", nullptr), L"0.333333");
    EXPECT_FLOAT_EQ(GetLocalProfileFloat(file, L"s", L"none", 2.5f), 2.5f);
    // The low byte is red: 0x12030201 gives 1, 2 and 3, and the top byte 0x12 is not written.
    ASSERT_NE(WriteLocalProfileColor(file, L"s", L"c", COLORREF(0x12030201)), 0);
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"c", nullptr), L"1,2,3");
    EXPECT_EQ(GetLocalProfileColor(file, L"s", L"c", COLORREF(0)), 0x030201u);
    // The entry has three parts, so alpha stays at the 77 of the default.
    color_4<unsigned char> c4 = GetLocalProfileColor(file, L"s", L"c", color_4<unsigned char>{9, 9, 9, 77});
    EXPECT_EQ(c4.b, 3);
    EXPECT_EQ(c4.a, 77);
    ASSERT_NE(WriteLocalProfileColor(file, L"s", L"c4", color_4<unsigned char>{4, 5, 6, 7}), 0);
    c4 = GetLocalProfileColor(file, L"s", L"c4", color_4<unsigned char>{});
    EXPECT_EQ(c4.a, 7);
    // The other way round, a target without alpha leaves the fourth part unused.
    color_3<unsigned char> c3 = GetLocalProfileColor(file, L"s", L"c4", color_3<unsigned char>{});
    EXPECT_EQ(c3.g, 5);
    // A single number is no colour, so the default comes back.
    EXPECT_EQ(GetLocalProfileColor(file, L"s", L"d", color_3<unsigned char>{8, 8, 8}).r, 8);
    ASSERT_NE(WriteLocalProfilePathName(file, L"s", L"p", pathname(L"a/b\\c")), 0);
    EXPECT_STREQ(GetLocalProfilePathName(file, L"s", L"p", pathname()).c_str(), L"a\\b\\c");
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"missing", nullptr), L"");
}

TEST_F(LocalProfile, LongValuesAreCutAndListingsGrow)
{
    ASSERT_NE(WriteLocalProfileString(file, L"s", L"long", std::wstring(5000, L'x').c_str()), 0);
    // Of 5000 characters, 4095 come back.
    EXPECT_EQ(GetLocalProfileString(file, L"s", L"long", nullptr).GetLength(), 4095);
    std::wstring expected_keys;
    // The names with their closing zeros add up to 10 * 5 + 90 * 6 + 200 * 7 = 1990 characters,
    // and the listing has to hold them all.
    for (int i = 0; i < 300; ++i)
    {
        std::wstring key = L"key" + std::to_wstring(i);
        ASSERT_NE(WriteLocalProfileInt(file, L"many", key.c_str(), i), 0);
        expected_keys += key + L'\0';
    }
    CStringW keys = GetLocalProfileKeyNames(file, L"many");
    // The listing holds a zero after each name, so it must be compared by length; a plain string
    // comparison would end after "key0".
    EXPECT_EQ(std::wstring(keys.GetString(), size_t(keys.GetLength())), expected_keys);
    CStringW lines = GetLocalProfileSection(file, L"MANY");
    // Thirteen characters reach just to the end of "key1=1". The section is found in spite of the
    // different case.
    EXPECT_EQ(std::wstring(lines.GetString(), 13), std::wstring(L"key0=0\0key1=1\0", 13));
    CStringW sections = GetLocalProfileSectionNames(file);
    EXPECT_EQ(std::wstring(sections.GetString(), size_t(sections.GetLength())), std::wstring(L"s\0many\0", 7));
    ASSERT_NE(DeleteLocalProfileEntry(file, L"s", L"long"), 0);
    EXPECT_STREQ(GetLocalProfileString(file, L"s", L"long", L"gone"), L"gone");
    ASSERT_NE(DeleteLocalProfileSection(file, L"many"), 0);
    sections = GetLocalProfileSectionNames(file);
    // Section s lost its only long value, but its other state is an empty section, and that is
    // still listed.
    EXPECT_EQ(std::wstring(sections.GetString(), size_t(sections.GetLength())), std::wstring(L"s\0", 2));
}
