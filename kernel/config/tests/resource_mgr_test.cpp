// The modules' tables of localised texts, their registry, and the kernel's own table with its
// resource files in both languages.
#include <orva_test_paths.h>
#include <orva/format.h>
#include <orva/kernel_strings.h>
#include <orva/message_texts.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include "xml_test_util.h"

#include <platform/os_path.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace ORVA;

namespace
{
// Goes by the stored length and not by a closing zero, and gives a type that the test macros can
// compare and print.
std::wstring text(const CStringW &s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Builds the layout that the tables query, /resources/strings/string[@id='...'].
std::string resource_file(const std::string &strings)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><strings>" + strings +
           "</strings></resources>\n";
}

// The source tree's language folder of the code, ending in '\'.
pathname data_lang_folder(const char *code)
{
    return pathname(platform::from_os_name(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + code + "/").c_str());
}

// Every test starts with the registry's tables released and ends so.
class ResourceStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_TRUE(log.ok());
        // The registry outlives a single test and the kernel's table stays in it, so a load left
        // over from an earlier test has to be released first.
        resource_mgr::cleanup_instances();
        root = pathname(platform::from_os_name(scratch.path() + "/").c_str());
        ASSERT_EQ(system(("mkdir " + scratch.path() + "/conf " + scratch.path() + "/lang").c_str()), 0);
        // Sets static folders: the tests put a file into lang to have it found first, or into conf
        // to use the fallback.
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", root + L"lang"));
    }
    void TearDown() override { resource_mgr::cleanup_instances(); }

    // The kernel's own file in the configuration folder, so that a walk over the registry gets
    // past the kernel's table.
    void provide_kernel_file() const
    {
        files_test::write_file(scratch.path() + "/conf/orvacore.res.xml",
                               files_test::read_file(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/orvacore.res.xml"));
    }

    platform_test::scratch_folder scratch;
    // Collects the log lines that the tests search for the expected complaints.
    xml_test::captured_log log;
    pathname root;
};

// Each row is a case of its own: id 2 appears twice, id 4 has no key, 5 equals the number of ids,
// 0xFFFFFFFF and 6 lie further outside, and "Hello" differs from "hello" in case only. The last
// row closes the table.
constexpr resource_id_name_pair kPairs[] = {
    {0, L"hello"},
    {1, L"blank"},
    {2, L"missing"},
    {3, L"notFound"},
    {4, nullptr},
    {5, L"outOfTable"},
    {0xFFFFFFFFu, L"negative"},
    {2, L"it's"},
    {6, L"Hello"},
    {0, nullptr},
};
// Id 100 appears twice on purpose; the later name is the one expected.
constexpr resource_id_name_pair kDialogs[] = {
    {100, L"first"}, {101, L"other"}, {100, L"second"}, {0, nullptr}};
constexpr resource_id_name_pair kControls[] = {{7, L"button"}, {0, nullptr}};
// The row counts 10, 4 and 2 include the closing row. The 5 is the number of ids, so valid ones
// run from 0 to 4.
constexpr resource_initialize_data kData = {kPairs, 10, 5, kDialogs, 4, kControls, 2};

TEST_F(ResourceStrings, TextsAreTrimmedAndFallBackToTheirKeys)
{
    // "missing" and "it's" have no text in this file and "blank" has only white space; these three
    // must fall back to their keys.
    files_test::write_file(scratch.path() + "/lang/test.res.xml",
                           resource_file("<string id='hello'>  Hello \t\n</string>"
                                         "<string id='blank'> \n </string>"
                                         "<string id='notFound'>File {0} not found</string>"
                                         "<string id='Hello'>wrong case</string>"));
    resource_mgr mgr(L"test.res.xml", kData);
    // Until it is loaded the table answers with empty texts and not with keys. Dialog names are
    // withheld too, although they come from the constant table and need no file.
    EXPECT_FALSE(mgr);
    for (uint32_t id = 0; id < 6; ++id)
        EXPECT_EQ(text(mgr.getString(id)), L"") << id;
    EXPECT_EQ(mgr.getDialogName(100), nullptr);

    ASSERT_TRUE(mgr.initialize(nullptr));
    EXPECT_TRUE(mgr);
    EXPECT_EQ(text(mgr.getString(0u)), L"Hello");
    // The text is empty once trimmed, and an empty text counts as missing, so the key takes its
    // place.
    EXPECT_EQ(text(mgr.getString(1u)), L"blank");
    // The key with an apostrophe breaks the query; its text is its key (it shares id 2 with
    // "missing", which came first in the table and also stood as its key).
    EXPECT_EQ(text(mgr.getString(2u)), L"it's");
    // This row has no name, so there is neither a text to look for nor a key to fall back on.
    EXPECT_EQ(text(mgr.getString(4u)), L"");
    EXPECT_EQ(text(mgr.getString(5u)), L"") << "an id equal to the number of ids";
    EXPECT_EQ(text(mgr.getString(L"hello")), L"Hello");
    EXPECT_EQ(text(mgr.getString(L"HELLO")), L"") << "keys compare exactly";
    EXPECT_EQ(text(mgr.getString(L"nothing")), L"");
    EXPECT_EQ(text(mgr.formatString(3, L"a.txt")), L"File a.txt not found");
    // A placeholder without an argument becomes nothing, which leaves the two spaces around it.
    EXPECT_EQ(text(mgr.formatString(3)), L"File  not found");
    // The formatted text is appended to the target, and the result is the whole of it. An argument
    // without a placeholder is ignored.
    CStringW target(L"> ");
    EXPECT_EQ(text(mgr.appendFormatString(target, 3, L"b.txt", L"unused")), L"> File b.txt not found");
    EXPECT_EQ(text(target), L"> File b.txt not found");
    EXPECT_STREQ(mgr.getDialogName(100), L"second");
    EXPECT_STREQ(mgr.getDialogName(101), L"other");
    EXPECT_STREQ(mgr.getControlName(7), L"button");
    EXPECT_EQ(mgr.getControlName(100), nullptr);

    // Taken before the release and the failed reload below, so only the load and the lookups above
    // can have written these lines.
    const std::vector<std::string> lines = log.lines();
    // Finds the text anywhere in a line, so whatever the log puts in front of it does not matter.
    auto logged = [&lines](const std::string &start)
    {
        for (const std::string &line : lines)
            if (line.find(start) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("resource_mgr: invalid resource id: test.res.xml: 5"));
    // The id 0xFFFFFFFF is logged as a signed number.
    EXPECT_TRUE(logged("resource_mgr: invalid resource id: test.res.xml: -1"));
    // The apostrophe in the key ends the quoted text of the query early, which makes the query
    // invalid.
    EXPECT_TRUE(logged("queryNode: /resources/strings/string[@id='it's']"));

    // Released, the texts stay; a failed reload keeps them too, and the record names the file.
    mgr.cleanup();
    EXPECT_FALSE(mgr);
    EXPECT_EQ(text(mgr.getString(0u)), L"Hello");
    ASSERT_EQ(remove((scratch.path() + "/lang/test.res.xml").c_str()), 0);
    xml::LoadErrorInfo info;
    EXPECT_FALSE(mgr.initialize(&info));
    // The file is now in neither folder, and the lookup then answers with conf; that is the path
    // the record gets.
    EXPECT_EQ(text(info.url), text(CStringW((root + L"conf\\test.res.xml").c_str())));
    EXPECT_EQ(text(mgr.getString(0u)), L"Hello");
}

TEST_F(ResourceStrings, TablesLoadInRegistrationOrderAndAFailureStopsTheWalk)
{
    provide_kernel_file();
    // This table could be loaded from the start, so its staying empty after the first walk is due
    // to the failure before it.
    files_test::write_file(scratch.path() + "/conf/third.res.xml",
                           resource_file("<string id='hello'>3</string>"));
    // Constructing a table registers it, so the order of these two declarations is the order of
    // the walk.
    resource_mgr second(L"second.res.xml", kData);
    resource_mgr third(L"third.res.xml", kData);

    xml::LoadErrorInfo info;
    EXPECT_FALSE(resource_mgr::initialize_instances(&info));
    EXPECT_TRUE(kernel_strings_loaded()) << "the kernel's table is the oldest";
    EXPECT_FALSE(second);
    EXPECT_FALSE(third) << "the walk ends at the first failure";
    EXPECT_EQ(text(info.url), text(CStringW((root + L"conf\\second.res.xml").c_str())));

    files_test::write_file(scratch.path() + "/lang/second.res.xml",
                           resource_file("<string id='hello'>2</string>"));
    // Repeating the walk after a failure is allowed, also with the kernel's table already loaded
    // from the first one.
    EXPECT_TRUE(resource_mgr::initialize_instances(&info));
    EXPECT_TRUE(second);
    EXPECT_TRUE(third);
    EXPECT_EQ(text(second.getString(0u)), L"2");
    EXPECT_EQ(text(third.getString(0u)), L"3");

    // Releases every registered table. The texts already read stay available, as the last line
    // shows.
    resource_mgr::cleanup_instances();
    EXPECT_FALSE(second);
    EXPECT_FALSE(kernel_strings_loaded());
    EXPECT_EQ(text(third.getString(0u)), L"3");
}

TEST(KernelResourceTable, HasSeventySevenDistinctIdsAndKeys)
{
    const resource_initialize_data &table = kernel_resource_table();
    ASSERT_EQ(table.string_id_count, 77);
    ASSERT_EQ(table.string_count, 78);
    EXPECT_EQ(table.strings[77].name, nullptr);
    std::set<uint32_t> ids;
    std::set<std::wstring> names;
    for (int i = 0; i < 77; ++i)
    {
        ASSERT_NE(table.strings[i].name, nullptr) << i;
        ids.insert(table.strings[i].id);
        names.insert(table.strings[i].name);
    }
    EXPECT_EQ(ids.size(), 77u);
    // With 77 different unsigned ids and 76 as the greatest, the ids are 0 to 76 without a gap.
    EXPECT_EQ(*ids.rbegin(), 76u);
    EXPECT_EQ(names.size(), 77u);
    EXPECT_EQ(table.dialog_count + table.control_count, 0);
    // Using an id as an index works only while each row stands at the position of its id; these
    // samples check that. The two sums also need the numbered ids to follow one another:
    // kstr_landuse01 + 15 must be landuse16.
    EXPECT_STREQ(table.strings[kstr_win32Error].name, L"win32Error");
    EXPECT_STREQ(table.strings[kstr_seErrOOMR].name, L"seErrOOMR");
    EXPECT_STREQ(table.strings[kstr_pointerUnspecified].name, L"pointerUnspecified");
    EXPECT_STREQ(table.strings[kstr_landuse01 + 15].name, L"landuse16");
    EXPECT_STREQ(table.strings[kstr_glcc00 + 24].name, L"glcc24");
}

TEST_F(ResourceStrings, EveryKernelKeyHasATextInBothLanguages)
{
    const resource_initialize_data &table = kernel_resource_table();
    for (const char *code : {"ENG", "JPN"})
    {
        SCOPED_TRACE(code);
        // The tables are released before the folder changes, so that the walk loads them again
        // from the new language.
        resource_mgr::cleanup_instances();
        // conf has no kernel file in this test, so the texts can come only from the language's own
        // folder.
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", data_lang_folder(code)));
        ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
        ASSERT_TRUE(kernel_strings_loaded());
        for (int i = 0; i < 77; ++i)
        {
            const std::wstring value = text(kernel_string(table.strings[i].id));
            EXPECT_FALSE(value.empty()) << i;
            // A missing or blank text is replaced by its key, so a text equal to the key reveals
            // the gap.
            EXPECT_NE(value, table.strings[i].name) << "missing or blank: " << i;
            if (std::string(code) == "JPN")
            {
                bool japanese = false;
                // One character from U+3000 upwards is enough, as kana and kanji lie there. A
                // Japanese text may still contain Latin letters and placeholders.
                for (wchar_t c : value)
                    japanese = japanese || c >= 0x3000;
                EXPECT_TRUE(japanese) << i;
            }
        }
    }
}

TEST_F(ResourceStrings, KernelMessagesUseTheLoadedTexts)
{
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", data_lang_folder("ENG")));
    // Without a loaded table the message has a fixed English form. An earlier test may have left
    // texts in the kernel's table, but a released table is not used for it.
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), L"Unknown Windows error: 12345") << "not loaded yet";
    ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));

    const std::wstring win32 = text(kernel_string(kstr_win32Error));
    // The comparison below would also hold for a text without a placeholder, in which the code
    // would be lost.
    ASSERT_NE(win32.find(L"{0}"), std::wstring::npos);
    const wchar_t *code[] = {L"12345"};
    EXPECT_EQ(text(ORVAGetWin32ErrorMessage(12345, 0)), text(FormatString(win32.c_str(), code, 1)));
    EXPECT_NE(text(ORVAGetWin32ErrorMessage(12345, 0)).find(L"12345"), std::wstring::npos);

    xml::LoadErrorInfo info;
    info.setInfo(L"C:\\a.xml", L"broken");
    const wchar_t *load_args[] = {L"C:\\a.xml", L"broken"};
    EXPECT_EQ(text(info.getMessage()), text(FormatString(kernel_string(kstr_loadXmlError), load_args, 2)));
    // Giving the position switches the message from the form for loading to the one for parsing,
    // which takes line and column as a third and fourth argument.
    info.line = 3;
    info.linepos = 7;
    const wchar_t *parse_args[] = {L"C:\\a.xml", L"broken", L"3", L"7"};
    const std::wstring parse = text(info.getMessage());
    EXPECT_EQ(parse, text(FormatString(kernel_string(kstr_parseXmlError), parse_args, 4)));
    EXPECT_NE(parse.find(L"7"), std::wstring::npos);

    // Without an exception record the message is the one for lack of memory.
    EXPECT_EQ(text(ORVASEErrorMessage(nullptr)), text(kernel_string(kstr_seErrOOMR)));
    // Spells the text out, since the comparison above would also pass if both sides were empty.
    EXPECT_EQ(text(ORVASEErrorMessage(nullptr)), L"The system is out of memory or resources.");
}
} // namespace
