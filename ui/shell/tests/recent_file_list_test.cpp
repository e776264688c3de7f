// The recent project list: moving to the front with its maximum, the kernel's path equality,
// loading and saving under a section of a configuration document, and the menu items.
#include "project_fixture.h"

#include <orva/ui/menu.h>
#include <orva/ui/recent_file_list.h>
#include <orva/xml_configuration.h>

#include <platform/ui/window_table.h>

namespace ORVA::project_test
{
namespace
{
// Exercises the list through a fixture that gives it four command ids from 41000 on, a scratch
// folder and a configuration to load from and save to. A test that stores entries calls
// open_settings() first, then passes the same settings object to Save and Load, so entries travel
// through the document in memory. The menu tests set the range again and read the items back by
// position.
constexpr unsigned kFirst = 41000;

// Copies the paths out in list order, so that one comparison checks content, order and length
// together.
std::vector<std::wstring> entries(const CORVARecentFileList &list)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list.Get(i).c_str());
    return out;
}

class RecentFileList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        load_view_texts();
        // The range sets both the first command id and the maximum of four entries; a list without
        // one stays empty, as the first test shows with its second list.
        list.SetRange(kFirst, 4);
    }
    bool open_settings(const std::string &text)
    {
        folder.write("settings.xml", text);
        return settings.loadDocument(folder.file("settings.xml"), nullptr, false, false, L"configuration");
    }
    // Declared before the settings, so the folder is destroyed after the configuration that was
    // loaded from it.
    scratch_folder folder;
    xml::CConfiguration settings;
    CORVARecentFileList list;
};

TEST_F(RecentFileList, AddingMovesToTheFrontWithinTheMaximum)
{
    // Added in reverse, because the last path added stands first.
    for (const wchar_t *p : {L"D", L"C", L"B", L"A"})
        list.Add(pathname(p));
    EXPECT_EQ(entries(list), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
    // C is at index 2 and moves to the front; A and B shift down by one, D keeps its place and the
    // size stays 4.
    list.Add(pathname(L"C"));
    EXPECT_EQ(entries(list), (std::vector<std::wstring>{L"C", L"A", L"B", L"D"}));
    // E is new and would be the fifth entry, so D drops off the end.
    list.Add(pathname(L"E"));
    EXPECT_EQ(entries(list), (std::vector<std::wstring>{L"E", L"C", L"A", L"B"}));
    // Saving clears the modified flag, which lets the next Add show whether it sets the flag
    // again.
    ASSERT_TRUE(open_settings("<configuration/>"));
    ASSERT_TRUE(list.Save(settings, L"recentProjects"));
    EXPECT_FALSE(list.is_modified());
    list.Add(pathname(L"E"));
    EXPECT_EQ(entries(list), (std::vector<std::wstring>{L"E", L"C", L"A", L"B"}));
    EXPECT_FALSE(list.is_modified()) << "the first entry again changes nothing";

    // The kernel's path equality: letter case and either separator.
    list.Add(pathname(L"a/b.prj"));
    EXPECT_EQ(list.Exists(pathname(L"A\\B.PRJ")), 0u);
    // The list is a/b.prj, E, C, A at this point, B having dropped off. The other spelling counts
    // as the entry already in front.
    list.Add(pathname(L"A\\B.PRJ"));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.Exists(pathname(L"nowhere")), static_cast<size_t>(-1));
    // Removal by path follows the same equality, so "e" takes out E and three entries remain.
    // Index 9 is then out of range: Remove answers false and Get gives an empty path.
    EXPECT_TRUE(list.Remove(pathname(L"e")));
    EXPECT_FALSE(list.Remove(9));
    EXPECT_EQ(list.Get(9), pathname());

    // An uninitialised list takes nothing.
    CORVARecentFileList none;
    EXPECT_FALSE(none);
    none.Add(pathname(L"x"));
    EXPECT_EQ(none.size(), 0u);
    // The settings do hold a saved section here, so the refusal comes from the missing range and
    // not from the document.
    EXPECT_FALSE(none.Load(settings, L"recentProjects"));
    EXPECT_FALSE(none.Save(settings, L"recentProjects"));
}

TEST_F(RecentFileList, LoadKeepsTheFirstEntriesAndAnEmptiedListWritesNothing)
{
    // Six stored entries meet a maximum of four: the first four are kept in document order, and
    // their slashes come back as backslashes.
    ASSERT_TRUE(open_settings("<configuration><recentProjects>"
                              "<fileName>/p/1.prj</fileName><fileName>/p/2.prj</fileName>"
                              "<fileName>/p/3.prj</fileName><fileName>/p/4.prj</fileName>"
                              "<fileName>/p/5.prj</fileName><fileName>/p/6.prj</fileName>"
                              "</recentProjects></configuration>"));
    ASSERT_TRUE(list.Load(settings, L"recentProjects"));
    EXPECT_EQ(entries(list), (std::vector<std::wstring>{L"\\p\\1.prj", L"\\p\\2.prj", L"\\p\\3.prj", L"\\p\\4.prj"}));
    EXPECT_FALSE(list.is_modified());

    while (list.size() > 0)
        list.Remove(size_t{0});
    // Save succeeds on the emptied list but leaves the six stored entries alone, which is why a
    // fresh list can load four of them again.
    ASSERT_TRUE(list.Save(settings, L"recentProjects"));
    CORVARecentFileList again;
    again.SetRange(kFirst, 4);
    ASSERT_TRUE(again.Load(settings, L"recentProjects"));
    EXPECT_EQ(again.size(), 4u) << "the old entries come back";

    // A modified list replaces the stored entries, most recent first.
    again.Add(pathname(L"/q/new.prj"));
    // The list is now new.prj, 1, 2, 3, entry 4 having been pushed out. These four replace all six
    // stored elements.
    ASSERT_TRUE(again.Save(settings, L"recentProjects"));
    EXPECT_TRUE(settings.is_modified());
    const xml::node_list_ptr stored = settings.selectNodes(L"recentProjects", L"fileName");
    ASSERT_EQ(stored->length(), 4);
    EXPECT_EQ(std::wstring(xml::textNodeValue(stored->item(0)).trimmedString().GetString()), L"/q/new.prj") << "the path as added";
}

// The system puts a project's path together with its own separators; the menu shows it as Linux
// writes it, and choosing the entry gives the path as kept.
TEST_F(RecentFileList, MenuItemsShowPathsAsLinuxWritesThem)
{
    platform::ui::window_table table;
    list.SetRange(kFirst, 4);
    list.Add(pathname(L"/tmp/projects\\Valley\\Valley.prj"));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The mixed separators are evened out in the item's text alone; the stored path stays
    // untouched, as the last check shows.
    list.UpdateMenu(&menu, 0);
    CStringW text;
    menu.GetMenuString(0, text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(L"&1 /tmp/projects/Valley/Valley.prj"));
    EXPECT_STREQ(list.Get(0).c_str(), L"/tmp/projects\\Valley\\Valley.prj");
}

TEST_F(RecentFileList, MenuItemsAreNumberedWithTheirAmpersandsDoubled)
{
    platform::ui::window_table table;
    list.SetRange(kFirst, 12);
    // Counting down puts path 1 in front, so path n ends up at index n - 1.
    for (int i = 12; i >= 1; --i)
    {
        CStringW path;
        path.Format(L"/maps/R&D %d.prj", i);
        list.Add(pathname(path.GetString()));
    }
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.InsertMenu(0, platform::MF_BYPOSITION | platform::MF_STRING, 100, L"&Open");
    menu.InsertMenu(1, platform::MF_BYPOSITION | platform::MF_STRING, 101, L"E&xit");
    list.UpdateMenu(&menu, 1);
    // The twelve entries go in before Exit at position 1, giving 1 + 12 + 1 = 14 items. Without
    // replacement the second call would leave 26.
    list.UpdateMenu(&menu, 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 14) << "a second update replaces the items";
    CStringW text;
    // Position n holds entry n, as Open takes position 0. Entries 1 and 10 get the access keys 1
    // and 0, entry 11 has none, and the ampersand of the path is doubled so that it shows as a
    // character.
    menu.GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(L"&1 /maps/R&&D 1.prj"));
    menu.GetMenuString(10, text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(L"1&0 /maps/R&&D 10.prj"));
    menu.GetMenuString(11, text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(L"11 /maps/R&&D 11.prj"));
    // Command ids follow the list index: the twelfth entry has 41000 + 11, and Exit has moved on
    // to position 13 with its own id.
    EXPECT_EQ(menu.GetMenuItemID(12), kFirst + 11);
    EXPECT_EQ(menu.GetMenuItemID(13), 101u);

    CORVARecentFileList empty;
    empty.SetRange(kFirst, 4);
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    // An empty list with a range still fills its place with one greyed item, which takes the first
    // id of the range.
    empty.UpdateMenu(&other, 0);
    ASSERT_EQ(other.GetMenuItemCount(), 1);
    other.GetMenuString(0, text, platform::MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(L"(No recent projects)"));
    EXPECT_NE(other.GetMenuState(0, platform::MF_BYPOSITION) & platform::MF_GRAYED, 0u);
    EXPECT_EQ(other.GetMenuItemID(0), kFirst);
}
} // namespace
} // namespace ORVA::project_test
