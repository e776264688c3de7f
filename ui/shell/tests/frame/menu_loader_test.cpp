// Menus and toolbar item lists from a menu configuration and a module's resource file: which
// entries appear, where separators go, captions from their five sources, access keys, and the
// shared menu handles of toolbar drop-downs.
#include "shell_fixture.h"
#include "test_items.h"

#include <orva/ui/menu_loader.h>
#include <orva/ui/toolbars.h>

#include <platform/ui/menus.h>

namespace ORVA::shell_tests
{
namespace
{

// One configuration feeds the menu, caption and toolbar tests, so a change to an entry here moves
// the expected results of several of them. It holds separators at the start, doubled and at the
// end, a popup whose one command is unknown, items with a missing or unregistered module, a module
// and command spelled with other case and spaces, and popups nested six deep. MenuLoaderTest loads
// it along with a second document that stands behind it for captions, and registers module x,
// whose commands the items name.
const char *kMenuConfig =
    "<configuration>"
    "<menuCaptions><string id='file'>File</string><string id='both'>From the configuration</string>"
    "</menuCaptions>"
    "<toolBarCaptions><string id='main'>Main of the configuration</string></toolBarCaptions>"
    "<menuBar>"
    "<separator/>"
    "<popup id='file' mnemonic='f'>"
    "<separator strong='true'/><separator/>"
    "<item module='x' command='open' mnemonic='*o'/>"
    "<item module='X' command=' save ' mnemonic='a'/>"
    "<separator/><separator/>"
    "<item module='x' command='print'/>"
    "<item module='x' command='zscale'/>"
    "<separator/>"
    "</popup>"
    "<separator/>"
    "<popup caption='Gone'><item module='x' command='unknown'/><separator/></popup>"
    "<separator/>"
    "<popup id='view' module='x'>"
    "<item command='grid'/><item module='nobody' command='grid'/><item module='x' command='grid' mnemonic='l'/>"
    "<separator strong='true'/>"
    "</popup>"
    "<popup caption='L1'><popup caption='L2'><popup caption='L3'><popup caption='L4'><popup caption='L5'>"
    "<item module='x' command='deep'/>"
    "<popup caption='L6'><item module='x' command='exit'/></popup>"
    "</popup></popup></popup></popup></popup>"
    "<item module='x' command='exit'/>"
    "<separator/>"
    "</menuBar>"
    "<popupMenus><popup id=\"it's\"><item module='x' command='save'/></popup></popupMenus>"
    "<toolBars><toolBar id='main' module='x'>"
    "<separator space='40'/>"
    "<item module='x' command='open'/>"
    "<separator space='-5'/>"
    "<item module='x' command='save' menuId='nowhere'/>"
    "<separator space='abc'/>"
    "<item module='x' command='print' menuId='drop'/>"
    "<item module='x' command='noimage'/>"
    "<item module='x' command='missing'/>"
    "<separator space='8'/>"
    "<item module='x' command='probe' width='1280:400'/>"
    "<separator strong='true' space='3'/>"
    "<separator/>"
    "</toolBar></toolBars>"
    "<hidden><popup id='drop'><item module='x' command='grid'/></popup></hidden>"
    "</configuration>";

class MenuLoaderTest : public ::testing::Test
{
protected:
    // The documents come first, then the module is added to the manager, and only then does
    // OnLoadModule run. The ASSERTs leave SetUp early, so x stays null when a document fails to
    // load.
    void SetUp() override
    {
        ASSERT_TRUE(load(config, "Rivora-menu.xml", kMenuConfig, L"configuration"));
        // The id "both" is defined here and in the menu configuration, so a caption of "Global
        // loses" would show that the two were asked in the wrong order. The id "global" is defined
        // only here.
        ASSERT_TRUE(load(global, "global.res.xml",
                         "<configuration><menuCaptions><string id='global'>From global</string>"
                         "<string id='both'>Global loses</string></menuCaptions></configuration>",
                         L"configuration"));
        x = new test_module(L"x", mgr, x_commands(), x_resources());
        mgr.add_module(x);
        x->OnLoadModule();
    }
    CORVAModuleMgr mgr;
    test_module *x = nullptr;
    xml::CConfiguration config;
    xml::CConfiguration global;
};

std::wstring text(const CStringW &value)
{
    return value.GetString();
}

TEST_F(MenuLoaderTest, MenuBarKeepsEntriesThatExistAndSeparatorsOnlyBetweenThem)
{
    xml::CConfigMenuLoader loader(mgr, config, global, nullptr);
    CMenu menu;
    ASSERT_TRUE(loader.LoadMenuBar(menu, L"menuBar"));
    CStringW expected;
    // In the dump ">" opens a popup, "-" is a separator, two spaces stand for one level, and items
    // begin with their command id. The popup "Gone" vanishes because nothing in it resolves, and
    // the separators on both its sides merge into one. Of the three grid items only the last has a
    // module of its own that exists; the module of the popup is not inherited. L6 is left out
    // although its command exists, so five levels are the limit.
    expected.Format(L"> &File\n"
                    L"  %u Open(&o)...\n"
                    L"  %u S&ave\n"
                    L"  -\n"
                    L"  %u print\n"
                    L"-\n"
                    L"> View of x\n"
                    L"  %u Grid && &Lines\n"
                    L"  -\n"
                    L"> L1\n"
                    L"  > L2\n"
                    L"    > L3\n"
                    L"      > L4\n"
                    L"        > L5\n"
                    L"          %u Deep\n"
                    L"%u Exit\n",
                    x->id(L"open"), x->id(L"save"), x->id(L"print"), x->id(L"grid"), x->id(L"deep"),
                    x->id(L"exit"));
    EXPECT_EQ(text(dump_menu(menu)), text(expected));
    // The final text, access key included, is the command's dynamic caption.
    EXPECT_EQ(text(mgr.FindCommandInfo(x->id(L"open"))->dynamic_caption), L"Open(&o)...");
    // An item without a mnemonic also gets its dynamic caption, here with no access key in it.
    EXPECT_EQ(text(mgr.FindCommandInfo(x->id(L"print"))->dynamic_caption), L"print");
    menu.DestroyMenu();

    // A bar that is not in the configuration makes the call fail before a menu is created, so
    // there is no handle to destroy.
    CMenu none;
    EXPECT_FALSE(loader.LoadMenuBar(none, L"noSuchBar"));
    EXPECT_EQ(none.GetSafeHmenu(), nullptr);
}

TEST_F(MenuLoaderTest, PopupMenusByIdWithTheIdEscaped)
{
    xml::CConfigMenuLoader loader(mgr, config, global, x);
    CMenu menu;
    // The id contains the quote character that XPath uses around strings, so it finds its popup
    // only if the loader escapes it.
    ASSERT_TRUE(loader.LoadPopupMenu(menu, L"popupMenus", L"it's"));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), x->id(L"save"));
    menu.DestroyMenu();
    // Put between single quotes unescaped, this id would turn the condition into one that is true
    // for every popup. Taken as plain text it matches none, and the load fails.
    EXPECT_FALSE(loader.LoadPopupMenu(menu, L"popupMenus", L"x' or '1'='1"));
}

// A literal ampersand is doubled first, so "A&B" with "b" becomes "A&&&B": two for the visible
// sign and one for the key. The first matching letter is marked whatever its case, as in "b&Aa". A
// letter that is not in the caption is added in parentheses, before a trailing "...". A leading
// "*" forces that form even when the letter occurs, as in "Open(&o)...", but a lone "*" is itself
// the key.
TEST(InitMnemonic, MarksTheAccessKey)
{
    const struct
    {
        const wchar_t *caption, *mnemonic, *expected;
    } cases[] = {
        {L"Save", L"a", L"S&ave"},          {L"A&B", L"b", L"A&&&B"},        {L"Open...", L"*o", L"Open(&o)..."},
        {L"Print", L"x", L"Print(&x)"},     {L"Exit", L"", L"Exit"},         {L"a&b", L"", L"a&&b"},
        {L"bAa", L"a", L"b&Aa"},            {L"Load...", L"z", L"Load(&z)..."}, {L"Star", L"*", L"Star(&*)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(xml::CConfigMenuLoader::InitMnemonic(c.caption, c.mnemonic)), c.expected)
            << text(CStringW(c.caption)) << " / " << text(CStringW(c.mnemonic));
}

TEST_F(MenuLoaderTest, CaptionsComeFromFiveSourcesInOrder)
{
    xml::CConfiguration attributes_doc;
    // The elements go down the order of sources: the caption attribute (trimmed), the module's
    // resources, the menu configuration, the global document, and last the id itself. Each later
    // element lacks what the earlier source needs; "view" without a module, for example, falls
    // through to its bare id. An element with no attributes gives an empty caption.
    ASSERT_TRUE(load(attributes_doc, "captions.xml",
                     "<c>"
                     "<e caption=' Given ' id='file' module='x'/>"
                     "<e id='view' module='x'/>"
                     "<e id='view'/>"
                     "<e id='both' module='x'/>"
                     "<e id='global' module='nobody'/>"
                     "<e id='plain'/>"
                     "<e/>"
                     "</c>",
                     nullptr));
    const wchar_t *expected[] = {L"Given", L"View of x", L"view", L"From the configuration", L"From global",
                                 L"plain", L""};
    xml::CConfigMenuLoader loader(mgr, config, global, nullptr);
    const xml::node_list_ptr nodes = attributes_doc.queryNodes(L"/c/e");
    // This has to be fatal, because the loop below dereferences every one of the seven nodes.
    ASSERT_EQ(xml::safeGetLength(nodes), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(text(loader.LoadCaption(nodes->item(i)->attributes(), L"menuCaptions")), expected[i]) << i;
    // The configuration also has a caption for "main", but the toolbar names module x, whose own
    // resource comes first.
    EXPECT_EQ(text(loader.LoadCaption(config.queryNode(L"/configuration/toolBars/toolBar")->attributes(),
                                      L"toolBarCaptions")),
              L"Main of x");
}

TEST_F(MenuLoaderTest, ToolBarListsKeepImagesAndControlsWithTheirSeparators)
{
    xml::CConfigMenuLoader loader(mgr, config, global, nullptr);
    std::vector<CORVACustomToolBarItem> items;
    ASSERT_TRUE(loader.LoadToolBar(config.queryNode(L"/configuration/toolBars/toolBar"), items));
    // open, (-5 gives 0), save, (abc gives 0), print, (8), probe, strong 3; the leading 40 and the
    // trailing weak separator are dropped; noimage and the unregistered control class are dropped.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].command->id, x->id(L"open"));
    // A separator is an entry with a null command, and its width is the space in the
    // configuration.
    EXPECT_EQ(items[1].command, nullptr);
    EXPECT_EQ(items[1].width, 0);
    EXPECT_EQ(items[2].command->id, x->id(L"save"));
    EXPECT_EQ(items[2].menu.hMenu(), nullptr); // "nowhere" names no popup: a plain button
    EXPECT_EQ(items[3].width, 0);
    EXPECT_EQ(items[4].command->id, x->id(L"print"));
    // The popup "drop" stands under the hidden element, outside the menu bar and the popup menus,
    // and menuId still finds it.
    ASSERT_NE(items[4].menu.hMenu(), nullptr);
    EXPECT_EQ(platform::ui::GetMenuItemID(items[4].menu.hMenu(), 0), x->id(L"grid"));
    EXPECT_EQ(items[5].width, 8);
    // For a control the loader hands out an object through a raw pointer. The width attribute
    // reaches it as unparsed text, so "1280:400" is for the control to interpret.
    auto *probe = dynamic_cast<CTestCmdItem *>(items[6].control);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(text(probe->name), L"probe");
    EXPECT_EQ(text(probe->width), L"1280:400");
    // A strong separator stays even as the last entry, while the weak one after it is dropped.
    EXPECT_EQ(items[7].command, nullptr);
    EXPECT_EQ(items[7].width, 3);
    // The list does not free its controls, so the test deletes the one it received.
    delete items[6].control;

    // "space" 40 is clamped to 32 when it stands between items.
    xml::CConfiguration wide;
    ASSERT_TRUE(load(wide, "wide.xml",
                     "<configuration><toolBar><item module='x' command='open'/><separator space='40'/>"
                     "<item module='x' command='save'/></toolBar></configuration>",
                     L"configuration"));
    std::vector<CORVACustomToolBarItem> wide_items;
    // The separator needs a document of its own because the 40 in the main configuration leads its
    // toolbar and is dropped before its width could be seen.
    ASSERT_TRUE(loader.LoadToolBar(wide.selectNode(L"toolBar"), wide_items));
    ASSERT_EQ(wide_items.size(), 3u);
    EXPECT_EQ(wide_items[1].width, 32);
    EXPECT_FALSE(loader.LoadToolBar(nullptr, wide_items));
}

// The three objects get the handle in different ways: by construction, by assignment of the raw
// handle, and by copy. The raw assignment must find the owner already in the map; a second owner
// would destroy the same menu twice.
TEST(CORVAMenu, HandlesShareOneOwnerAndTheMenuGoesWithTheLast)
{
    const platform::HMENU handle = platform::ui::CreatePopupMenu();
    {
        CORVAMenu first(handle);
        CORVAMenu second;
        second = handle;
        CORVAMenu third = first;
        EXPECT_EQ(menu_handle_map().count(handle), 1u);
        EXPECT_EQ(second.hMenu(), handle);
        // Letting go of one of three holders must leave the menu alive for the other two. It is
        // destroyed, and its map entry removed, when the block ends.
        first = nullptr;
        EXPECT_TRUE(platform::ui::IsMenu(handle));
    }
    EXPECT_FALSE(platform::ui::IsMenu(handle));
    EXPECT_EQ(menu_handle_map().count(handle), 0u);
}
} // namespace
} // namespace ORVA::shell_tests
