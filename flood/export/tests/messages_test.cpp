// The texts of pvxexport's messages in both languages.
#include "pvx_test_util.h"

#include <pvx/pvxexport_messages.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Walks the message table once for each of the two languages named at the bottom and checks that
// ids and keys match one to one and that the texts are filled in. The test loads its language
// itself; TearDown loads English again, so the next test does not start in Japanese.
class PvxexportTexts : public ::testing::TestWithParam<const char *>
{
protected:
    void TearDown() override { pvx_test::load_language("ENG"); }
};

TEST_P(PvxexportTexts, EveryKeyHasItsOwnTextAndUsagesNameTheProgram)
{
    pvx_test::load_language(GetParam());
    const CPvxMessageTable &table = PvxexportMessages();
    const ORVA::resource_initialize_data &data = PvxexportMessageTableData();
    // One flag per id: a set flag met again in the loop is a duplicate, and a flag still clear
    // after it is an id without an entry.
    std::vector<bool> named(kPvxexportMessageCount, false);
    for (int i = 0; i < data.string_count; ++i)
    {
        const ORVA::resource_id_name_pair &pair = data.strings[i];
        if (pair.name == nullptr)
            continue;
        // An assertion, not an expectation, because the id indexes the vector on the next line.
        ASSERT_LT(pair.id, kPvxexportMessageCount);
        EXPECT_FALSE(named[pair.id]) << pair.id;
        named[pair.id] = true;
        const ORVA::CStringW text = table.formatString(pair.id);
        EXPECT_FALSE(text.IsEmpty()) << pvx_test::utf8(pair.name);
        EXPECT_NE(text, pair.name) << pvx_test::utf8(pair.name);
    }
    for (uint32_t id = 0; id < kPvxexportMessageCount; ++id)
        EXPECT_TRUE(named[id]) << id;
    // Pins five ids to their keys: inserting or reordering entries shifts the numbers and fails
    // here.
    for (const auto &[id, key] : {std::pair{0u, "outOfMemory"},
                                  {13u, "unknownOption"},
                                  {30u, "invalidWindowMessageFormat"},
                                  {34u, "createThreadFailed"},
                                  {78u, "invalidFloodWaterDurationThreshold"}})
        EXPECT_EQ(pvx_test::utf8(table.getString(pvx_test::wide(key).c_str())),
                  pvx_test::utf8(table.getString(id)))
            << key;
    // Relies on the usage ids being consecutive from mainUsage to mccUsage.
    for (uint32_t usage = pvxexport_msg::mainUsage; usage <= pvxexport_msg::mccUsage; ++usage)
        EXPECT_NE(pvx_test::utf8(table.formatString(usage, L"prog-name")).find("prog-name"),
                  std::string::npos)
            << usage;
    const std::string txt = pvx_test::utf8(table.formatString(pvxexport_msg::txtUsage, L"p"));
    for (const char *option : {"-o", "-v", "-$", "-#"})
        EXPECT_NE(txt.find(option), std::string::npos) << option;
}

INSTANTIATE_TEST_SUITE_P(Languages, PvxexportTexts, ::testing::Values("ENG", "JPN"));
} // namespace
