#include <orva/frame.h>
#include <orva/license_data.h>
#include <orva/xbuffer.h>
#include <orva/xml_configuration.h>

#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using namespace ORVA;

// The list of added notices lives for the whole process, so one test walks it in order.
TEST(LicenseData, BuiltInNoticesThenAddedOnes)
{
    LicenseData notice;
    for (size_t i = 0; i < 9; ++i)
    {
        notice.brief = L"stale";
        notice.text = L"stale";
        EXPECT_TRUE(GetLicenseData(i, notice)) << i;
        // Every built-in notice has its brief line, except libgeotiff, which is not linked.
        EXPECT_EQ(notice.brief.IsEmpty(), i == 5) << i;
        EXPECT_EQ(notice.text.IsEmpty(), i != 4 && i != 6 && i != 8) << i;
    }
    ASSERT_TRUE(GetLicenseData(8, notice));
    EXPECT_NE(notice.brief.Find(L"zlib"), -1);
    ASSERT_GT(notice.text.GetLength(), 1);
    EXPECT_EQ(notice.text[0], 0xFEFF);
    EXPECT_NE(notice.text.Find(L"Permission is granted to anyone to use this software"), -1);
    ASSERT_TRUE(GetLicenseData(4, notice));
    EXPECT_NE(notice.text.Find(L"Sam Leffler"), -1);
    ASSERT_TRUE(GetLicenseData(6, notice));
    EXPECT_NE(notice.text.Find(L"Info-ZIP"), -1);

    EXPECT_FALSE(GetLicenseData(9, notice));
    EXPECT_TRUE(notice.brief.IsEmpty());
    AddLicenseData(LicenseData{CStringW(), CStringW(L"a text without a brief line")});
    EXPECT_FALSE(GetLicenseData(9, notice));
    AddLicenseData(LicenseData{CStringW(L"Added"), CStringW()});
    ASSERT_TRUE(GetLicenseData(9, notice));
    EXPECT_STREQ(notice.brief, L"Added");
    EXPECT_TRUE(notice.text.IsEmpty());

    // Three elements, one of them with neither attribute nor text: two are added.
    const char document[] = "<settings><licenses>"
                            "<license brief=\"  Library A \">\n  Text of A\n</license>"
                            "<license/>"
                            "<license>Only a text</license>"
                            "</licenses></settings>";
    xbuffer bytes;
    bytes.append(document, std::strlen(document));
    xml::CConfiguration configuration;
    ASSERT_TRUE(configuration.loadDocument(bytes, nullptr, L"settings"));
    EXPECT_TRUE(AddLicenseData(configuration));
    ASSERT_TRUE(GetLicenseData(10, notice));
    EXPECT_STREQ(notice.brief, L"Library A");
    EXPECT_STREQ(notice.text, L"Text of A");
    ASSERT_TRUE(GetLicenseData(11, notice));
    EXPECT_TRUE(notice.brief.IsEmpty());
    EXPECT_STREQ(notice.text, L"Only a text");
    EXPECT_FALSE(GetLicenseData(12, notice));

    EXPECT_FALSE(AddLicenseData(xml::CConfiguration()));
    EXPECT_FALSE(GetLicenseData(12, notice));
}

TEST(LicenseData, LoadsFromAModulesStringTable)
{
    static int test_module;
    const std::wstring long_brief(1500, L'b');
    const platform::string_resource table[] = {{7001, long_brief.c_str()}, {7002, L""}};
    platform::add_string_resources(&test_module, table, 2);

    LicenseData notice{CStringW(L"old"), CStringW(L"kept")};
    EXPECT_FALSE(LoadLicenseData(&test_module, notice, 7002, 0, L"TEXT"));
    EXPECT_FALSE(LoadLicenseData(&test_module, notice, 7003, 0, L"TEXT"));
    EXPECT_STREQ(notice.brief, L"old");
    EXPECT_TRUE(LoadLicenseData(&test_module, notice, 7001, 99, L"TEXT"));
    EXPECT_EQ(notice.brief.GetLength(), 1023);
    EXPECT_STREQ(notice.text, L"kept"); // the module has no such resource
    platform::remove_string_resources(&test_module);
}
} // namespace
