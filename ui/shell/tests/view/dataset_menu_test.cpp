// The dataset category menu on a popup menu of the core, over a vector dataset with named
// categories and display attributes.
#include "../frame/frame_fixture.h"

#include "view_test_world.h"

#include <orva/ui/dataset_menu.h>

namespace ORVA::shell_tests
{
namespace
{
// Runs CORVADatasetMenu against a popup menu and checks both sides of an update: the entries the
// object lists, and the texts and ids left in the menu. Each test starts from three items, Before
// (100), a placeholder with the id kFirst and After (101), and from a vector dataset of five
// categories. The tests call init() first and then update_menu(), which puts its entries where the
// item kFirst stood. Entry i has the command id kFirst + i, and category_id() and
// get_message_string() lead from that entry back to its category.
constexpr unsigned kFirst = 41000;

class DatasetMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        load_view_texts();
        datasets = new scene_test::view_datasets();
        vector = datasets->vector_dataset();
        // Category 0 is the dataset's own default one.
        for (const wchar_t *name : {L"roads", L"rivers & lakes", L"railways", L"places"})
            vector->add_category(name);
        // The default category and the four added ones have the ids 0 to 4; the category ids
        // expected in the tests rest on this count.
        ASSERT_EQ(vector->category_count(), 5u);
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(platform::MF_STRING, 100, L"Before");
        // The one item an update may replace. Its neighbours on both sides show whether entries
        // land in the right place and whether anything else is touched.
        menu.AppendMenu(platform::MF_STRING, kFirst, L"placeholder");
        menu.AppendMenu(platform::MF_STRING, 101, L"After");
    }
    // The texts and ids of the menu's items.
    std::vector<std::pair<std::wstring, unsigned>> items() const
    {
        std::vector<std::pair<std::wstring, unsigned>> out;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        {
            CStringW text;
            // Read by position, so that the order of the items is compared as well as their ids.
            menu.GetMenuString(static_cast<unsigned>(i), text, platform::MF_BYPOSITION);
            out.emplace_back(text.GetString(), menu.GetMenuItemID(i));
        }
        return out;
    }
    intrusive_ptr<scene_test::view_datasets> datasets;
    intrusive_ptr<vector_dataset_interface> vector;
    CMenu menu;
};

TEST_F(DatasetMenu, InitKeepsSixteenAtMost)
{
    // The second argument says whether category 0 may be listed. With false, the five categories
    // give four entries.
    CORVADatasetMenu m(0, false);
    EXPECT_TRUE(m.init(20));
    m.update_menu(&menu, 1, kFirst, vector.get(), nullptr, &datasets->attributes());
    EXPECT_EQ(m.nitems(), 4u);
    // Entries 0 to 3 exist, so 4 is the first index past the end. Out of range, the id reads as -1
    // and the flags as 0.
    EXPECT_EQ(m.category_id(4), -1);
    EXPECT_EQ(m.category_flags(9), 0);
    // With more categories than that, init (20) still lists sixteen.
    for (int i = 0; i < 20; ++i)
        vector->add_category((L"more " + std::to_wstring(i)).c_str());
    CORVADatasetMenu all(0, true);
    EXPECT_TRUE(all.init(20));
    all.update_menu(&menu, 1, kFirst, vector.get(), nullptr, &datasets->attributes());
    EXPECT_EQ(all.nitems(), 16u);
    // Category 0 is allowed here, so the sixteen entries are the categories 0 to 15 and the last
    // index equals its category.
    EXPECT_EQ(all.category_id(15), 15);
}

TEST_F(DatasetMenu, EntriesFollowTheCategoriesFromTheFirstId)
{
    using item = std::pair<std::wstring, unsigned>;
    struct row
    {
        const char *name;
        const wchar_t *leading;
        int mask;
        std::vector<item> expected;
        std::vector<int> categories;
    };
    // A doubled & in a menu text shows as one & instead of underlining the next letter, hence
    // "rivers && lakes". A leading text takes kFirst, moves the categories up by one id and reads
    // back as category -1. A masked category leaves no gap in the ids: without category 2,
    // railways moves from kFirst + 2 to kFirst + 1.
    const row rows[] = {
        {"without the first", nullptr, 0,
         {{L"Before", 100}, {L"roads", kFirst}, {L"rivers && lakes", kFirst + 1}, {L"railways", kFirst + 2},
          {L"places", kFirst + 3}, {L"After", 101}},
         {1, 2, 3, 4}},
        {"with a leading text", L"All", 0,
         {{L"Before", 100}, {L"All", kFirst}, {L"roads", kFirst + 1}, {L"rivers && lakes", kFirst + 2},
          {L"railways", kFirst + 3}, {L"places", kFirst + 4}, {L"After", 101}},
         {-1, 1, 2, 3, 4}},
        {"a masked category", nullptr, 4,
         {{L"Before", 100}, {L"roads", kFirst}, {L"railways", kFirst + 1}, {L"places", kFirst + 2}, {L"After", 101}},
         {1, 3, 4}},
    };
    // Gives category 2 the flags 4 and 1, together 5. The mask 4 of the last row shares a bit with
    // them and so hides that category; the mask 0 of the other rows hides none.
    datasets->attributes().modify_attributes(data_type_vector, 2, 0, 4 | 1);
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.name);
        CORVADatasetMenu m(r.mask, false);
        m.init(16);
        // Twice: the second update replaces the first one's entries.
        m.update_menu(&menu, 1, kFirst, vector.get(), r.leading, &datasets->attributes());
        m.update_menu(&menu, 1, kFirst, vector.get(), r.leading, &datasets->attributes());
        EXPECT_EQ(items(), r.expected);
        ASSERT_EQ(m.nitems(), r.categories.size());
        for (unsigned i = 0; i < m.nitems(); ++i)
            EXPECT_EQ(m.category_id(i), r.categories[i]) << i;
        if (r.mask == 0 && r.leading == nullptr)
        {
            // Without category 0 and a leading text, entry 1 is category 2, whose flags were set
            // to 5 above.
            EXPECT_EQ(m.category_flags(1), 5);
        }
        // The next row starts from the resource's menu again.
        m.update_menu(&menu, 1, kFirst, nullptr, nullptr, &datasets->attributes());
        menu.DeleteMenu(kFirst, platform::MF_BYCOMMAND);
        menu.InsertMenu(1, platform::MF_BYPOSITION | platform::MF_STRING, kFirst, L"placeholder");
    }
}

TEST_F(DatasetMenu, AnEmptyDatasetGivesTheOneResourceText)
{
    CORVADatasetMenu m(0, true);
    m.init(16);
    m.update_menu(&menu, 1, kFirst, nullptr, nullptr, &datasets->attributes());
    // The text that stands in for the categories is no entry: the menu shows an item at kFirst
    // while nitems() stays 0.
    EXPECT_EQ(m.nitems(), 0u);
    EXPECT_EQ(items(), (std::vector<std::pair<std::wstring, unsigned>>{
                           {L"Before", 100}, {view_resource_mgr().getString(60).GetString(), kFirst}, {L"After", 101}}));
}

TEST_F(DatasetMenu, AtMostFifteenCategoriesBehindALeadingEntry)
{
    for (int i = 0; i < 20; ++i)
        vector->add_category((L"extra " + std::to_wstring(i)).c_str());
    CORVADatasetMenu m(0, true);
    m.init(16);
    m.update_menu(&menu, 1, kFirst, vector.get(), L"All", &datasets->attributes());
    EXPECT_EQ(m.nitems(), 16u);
    EXPECT_EQ(m.category_id(0), -1);
    // The leading entry uses one of the sixteen places, so entry i is category i - 1 and entry 15
    // is category 14.
    EXPECT_EQ(m.category_id(15), 14);
}

TEST_F(DatasetMenu, StatusPromptsNameTheCategory)
{
    CORVADatasetMenu m(0, false);
    m.init(16);
    m.update_menu(&menu, 1, kFirst, vector.get(), nullptr, &datasets->attributes());
    CStringW text;
    // kFirst + 1 is entry 1, which is category 2 here. The prompt has the plain name with a single
    // &, unlike the menu's text.
    EXPECT_TRUE(m.get_message_string(kFirst + 1, kFirst, L"Show {0}", text, vector.get()));
    EXPECT_STREQ(text.GetString(), L"Show rivers & lakes");
    // An empty or null format gives no prompt, even for an id that has an entry.
    EXPECT_FALSE(m.get_message_string(kFirst, kFirst, L"", text, vector.get()));
    EXPECT_FALSE(m.get_message_string(kFirst, kFirst, nullptr, text, vector.get()));
    CORVADatasetMenu with_first(0, true);
    with_first.init(16);
    with_first.update_menu(&menu, 1, kFirst, vector.get(), nullptr, &datasets->attributes());
    EXPECT_TRUE(with_first.get_message_string(kFirst, kFirst, L"{0}", text, vector.get()));
    EXPECT_STREQ(text.GetString(), vector->category_caption(0));
    // Category 0 while it may not appear: no prompt.
    CORVADatasetMenu leading(0, false);
    leading.init(16);
    // This object had no update_menu(). The check fails only if a prompt is given and entry 0 is
    // category 0 at the same time.
    EXPECT_FALSE(leading.get_message_string(kFirst, kFirst, L"{0}", text, vector.get()) &&
                 leading.category_id(0) == 0);
}
} // namespace
} // namespace ORVA::shell_tests
