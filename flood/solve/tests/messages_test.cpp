// The texts of pvxsolve's messages in both languages.
#include "solve_test_util.h"

#include <pvx/pvxsolve_app.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class PvxsolveTexts : public ::testing::TestWithParam<const char *>
{
protected:
    // The loaded language outlives a test, so the JPN run must put English back or later tests in
    // the same process would read Japanese texts.
    void TearDown() override { pvx_test::load_messages("ENG"); }
};

TEST_P(PvxsolveTexts, EveryIdentifierHasItsOwnTextAndUsageListsEveryOption)
{
    pvx_test::load_messages(GetParam());
    const CPvxMessageTable &table = PvxsolveMessages();
    ASSERT_TRUE(table);
    const ORVA::resource_initialize_data &data = PvxsolveMessageTableData();
    std::vector<bool> named(kPvxsolveMessageCount, false);
    for (int i = 0; i < data.string_count; ++i)
    {
        const ORVA::resource_id_name_pair &pair = data.strings[i];
        if (pair.name == nullptr)
            continue;
        // The identifier indexes `named` on the next line, so one out of range has to end the test
        // here.
        ASSERT_LT(pair.id, kPvxsolveMessageCount);
        named[pair.id] = true;
        // A key without a text in the file would stand as the key itself.
        const ORVA::CStringW text = table.formatString(pair.id);
        EXPECT_FALSE(text.IsEmpty()) << pvx_test::utf8(pair.name);
        EXPECT_NE(text, pair.name) << pvx_test::utf8(pair.name);
    }
    // Identifiers 49 to 52 must have no name in the table, and all the others, 48 and 53 included,
    // must have one.
    for (uint32_t id = 0; id < kPvxsolveMessageCount; ++id)
        EXPECT_EQ(named[id], id < 49 || id > 52) << id;
    // Ties five numbers to their keys: the text found by key must equal the text found by number,
    // so identifiers shifted by an insertion show up here even when each still has a text.
    for (const auto &[id, key] : {std::pair{21u, "outOfMemory"}, {43u, "isNotSpecified"}, {55u, "usage"},
                                  {87u, "noRailfallScenarios"}, {93u, "meshCoordinateMismatch"}})
        EXPECT_EQ(pvx_test::utf8(table.getString(pvx_test::wide(key).c_str())), pvx_test::utf8(table.getString(id)))
            << key;

    const std::string usage = pvx_test::utf8(table.formatString(pvxsolve_msg::usage, L"prog-name"));
    EXPECT_NE(usage.find("prog-name"), std::string::npos);
    // The option table has no count; an entry with a null name ends it.
    for (const ORVA::CGetOptions::Option *option = CPvxsolveApp::LongOptions(); option->name != nullptr; ++option)
        EXPECT_NE(usage.find("--" + pvx_test::utf8(option->name)), std::string::npos) << pvx_test::utf8(option->name);
    // The two leading spaces tie the match to an indented entry, not to a mention inside a
    // sentence.
    for (const char *letter : {"-c,", "-d,", "-v,", "-h,", "-l ", "-L ", "-o ", "-O ", "-I,", "-t,", "-m,", "-r,"})
        EXPECT_NE(usage.find(std::string("  ") + letter), std::string::npos) << letter;
}

INSTANTIATE_TEST_SUITE_P(Languages, PvxsolveTexts, ::testing::Values("ENG", "JPN"));
} // namespace
