// The standard plug-in as the module manager loads it from the program folder: its entry point,
// its command table with the ranges of unnamed rows, its images and its resource keys.
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/dialog_template.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/view_resources.h>
#include <orva/xml_configuration.h>
#include <orva/xml_document.h>
#include <platform/binary_resources.h>
#include <platform/ui/dialog_template.h>

#include <gtest/gtest.h>

#include <orva_test_paths.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// Reaches the protected tables of a module through the base class.
struct std_test_peek : CORVAModule
{
    static const ORVACommandNameDef *commands(CORVAModule *m)
    {
        // Naming the protected method through this derived struct satisfies the access rule, while
        // the pointer's type still belongs to CORVAModule and so fits a module of any class. The
        // call stays virtual, so it returns the plug-in's own table. No std_test_peek object is
        // ever made.
        return (m->*&std_test_peek::GetCommandNameDef)();
    }
    static CommandImageDef *images(CORVAModule *m) { return (m->*&std_test_peek::GetCommandImageDef)(); }
};

// A module with three commands, registered before the plug-in.
class std_test_first : public CORVAModule
{
public:
    explicit std_test_first(CORVAModuleMgr &mgr) : CORVAModule(L"first", mgr, nullptr) {}
    resource_mgr *get_resource_mgr() override { return nullptr; }

protected:
    const ORVACommandNameDef *GetCommandNameDef() override { return m_table; }

private:
    // The table below points at these numbers, and the manager writes the ids it assigns into
    // them. With three rows ahead of it the plug-in starts at 40003, not at 40000, which shows
    // that its ids really come from the manager.
    unsigned m_ids[3] = {};
    ORVACommandNameDef m_table[4] = {{&m_ids[0], L"a", nullptr},
                                     {&m_ids[1], L"b", nullptr},
                                     {&m_ids[2], L"c", nullptr},
                                     {nullptr, nullptr, nullptr}};
};

// Loads the plug-in from its program folder into a fresh manager for each test. The constants from
// 40003 upwards in the tests rest on the order in SetUp.
class StdPluginTest : public ::testing::Test
{
protected:
    CORVAModuleMgr mgr;
    CORVAModule *std_module = nullptr;

    void SetUp() override
    {
        // The order matters: the folder must be known before a module can be loaded from it, and
        // the small module must be added before the plug-in, or the ids the tests expect would
        // shift by three.
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        mgr.add_module(new std_test_first(mgr));
        std_module = mgr.load_module(L"std");
        ASSERT_NE(std_module, nullptr);
        mgr.post_load_modules();
    }
    // Returns 0 for a name the plug-in doesn't have. Ids in these tests start at 40000, so 0 can't
    // be mistaken for a command.
    unsigned id(const wchar_t *name) const
    {
        const ORVACommandInfo *info = mgr.FindCommandInfo(std_module, name);
        return info != nullptr ? info->id : 0;
    }
};

// Loading the same library twice gives two module objects with one resource manager between them,
// so texts set up through one are there for the other.
TEST_F(StdPluginTest, EntryPointMakesModulesThatShareOneResourceTable)
{
    EXPECT_EQ(std_module->name(), L"Std");
    CORVAModule *second = mgr.load_module(L"std");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, std_module);
    EXPECT_EQ(second->get_resource_mgr(), std_module->get_resource_mgr());
    // The library's resources are registered under its own handle: the toolbar strip and flags.
    const platform::HINSTANCE handle = std_module->GetDefaultImageData().instance;
    ASSERT_NE(handle, nullptr);
    // A resource key is either a number or a name. The bitmap type is given by its number with a
    // null name, the PNG type by its name with the number 0.
    const platform::resource_key bitmap{nullptr, 2}, png{L"PNG", 0};
    for (const auto &[type, res] :
         {std::pair{bitmap, uint16_t{100}}, {png, uint16_t{162}}, {png, uint16_t{163}}})
    {
        const unsigned char *bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(platform::find_binary_resource(handle, type, {nullptr, res}, &bytes, &size)) << res;
        EXPECT_GT(size, 0u);
    }
}

// The table holds 187 rows, 123 with a name and 64 without. The ranges below account for all 64:
// four of them have 15 unnamed rows and one has 4. A row inserted in the table moves the ids of
// all rows after it.
TEST_F(StdPluginTest, EveryRowTakesAnIdAndUnnamedRowsExtendTheRangeBeforeThem)
{
    EXPECT_EQ(id(L"exitApp"), 40003u);
    int rows = 0, named = 0;
    for (const ORVACommandNameDef *row = std_test_peek::commands(std_module); row->id != nullptr;
         ++row, ++rows)
    {
        // Ids run without a gap in table order, so the last row has 40003 + 186 = 40189 and 40190
        // belongs to no command. Unnamed rows take an id like the others; their name is an empty
        // string, not a null pointer.
        EXPECT_EQ(*row->id, 40003u + rows);
        named += row->name[0] != 0 ? 1 : 0;
    }
    EXPECT_EQ(rows, 187);
    EXPECT_EQ(named, 123);
    EXPECT_EQ(mgr.FindCommandInfo(40003 + 187), nullptr);
    EXPECT_EQ(mgr.FindCommandInfo(40003 + 186)->name, L"onlineMap8");

    // Each range: the named row, then its unnamed block, then the next named row.
    const struct
    {
        const wchar_t *first, *next;
        unsigned size;
    } ranges[] = {{L"viewTexture", L"viewVector", 16},          {L"viewVector", L"viewDEMnone", 16},
                  {L"wideMapTexture", L"wideMapVector", 16},    {L"wideMapVector", L"splitHorizontally", 16},
                  {L"effectTransportRide1", L"movieOutput", 5}, {L"exitApp", L"about", 1}};
    for (const auto &range : ranges)
    {
        // The distance between two neighbouring named rows is the size of the range. viewTexture
        // has size 16, so the offsets 1 to 15 must be unnamed and offset 16 is viewVector. exitApp
        // has size 1 and nothing to walk through.
        EXPECT_EQ(id(range.next) - id(range.first), range.size) << range.first;
        for (unsigned k = 1; k < range.size; ++k)
            EXPECT_EQ(mgr.FindCommandInfo(id(range.first) + k)->name, L"") << range.first;
    }
    EXPECT_EQ(mgr.FindCommandInfo(id(L"scale"))->text, L"CORVAScaleCmdItem");
    EXPECT_EQ(mgr.FindCommandInfo(id(L"globalTime"))->text, L"CORVADateTimeCmdItem");
    EXPECT_EQ(mgr.FindCommandInfo(id(L"lighting.sun"))->name, L"lighting.sun");
}

TEST_F(StdPluginTest, CommandImagesFollowTheRegisteredIds)
{
    // This is a copy of the table as it is before the create event. The checks through image_of go
    // on reading the copy, even after the plug-in has changed its own table.
    std::vector<std::pair<unsigned, int>> rows;
    // A negative image number ends this table, unlike the command table, which ends with a null id
    // pointer.
    for (const CORVAModule::CommandImageDef *row = std_test_peek::images(std_module); row->image >= 0; ++row)
    {
        EXPECT_EQ(row->toolbar_image, -1);
        rows.emplace_back(row->command, row->image);
    }
    ASSERT_EQ(rows.size(), 64u);
    EXPECT_EQ(rows.front(), std::make_pair(id(L"showLatLonLine"), 9));
    EXPECT_EQ(rows.back(), std::make_pair(id(L"refresh"), 53));
    // Looks a command up in the copied rows and returns the first match, or -1 if the command has
    // no image.
    const auto image_of = [&rows](unsigned command)
    {
        for (const auto &[c, image] : rows)
            if (c == command)
                return image;
        return -1;
    };
    // The image value packs two numbers, the lower 16 bits and the part above them: here 23 below
    // and 3 above, which makes 196631. A change to either half shows up in this comparison.
    EXPECT_EQ(image_of(id(L"kmlNewFolder")), 23 + 3 * 65536);
    EXPECT_EQ(image_of(id(L"addFavorite")), 41 + 4 * 65536);
    EXPECT_EQ(image_of(id(L"showHelp9")), 12);
    EXPECT_EQ(image_of(id(L"onlineMap8")), 46);
    EXPECT_EQ(image_of(id(L"lighting.unuse")), 42);
    // The files opened from the toolbar, in positions the object tree's icons leave free.
    EXPECT_EQ(image_of(id(L"kmlLoad")), 29);
    EXPECT_EQ(image_of(id(L"shpLoad")), 30);
    EXPECT_EQ(image_of(id(L"lpDataLoad")), 31);

    // Without an online map list every online map row drops out at the create event.
    ASSERT_TRUE(std_module->OnCreate());
    // The copy still has the online map row, so the zero counted next comes from the plug-in's own
    // table having lost it and not from a row that was missing all along.
    EXPECT_EQ(image_of(id(L"onlineMap1")), 46);
    unsigned online_rows = 0;
    // The table is fetched again, because the create event has changed it. The online maps are
    // found by their id range, from onlineMap1 to onlineMap8.
    for (const CORVAModule::CommandImageDef *row = std_test_peek::images(std_module); row->image >= 0; ++row)
        online_rows += row->command >= id(L"onlineMap1") && row->command <= id(L"onlineMap8") ? 1 : 0;
    EXPECT_EQ(online_rows, 0u);
    EXPECT_TRUE(std_module->OnPostCreate(1));

    const CORVAModule::CDefaultImageData data = std_module->GetDefaultImageData();
    EXPECT_EQ(data.bitmap, 100);
    // The checks after this one read the entries 0 and 50, so a wrong count must stop the test
    // first. Each entry pairs a target position with a source position, such as 41 for target 3.
    ASSERT_EQ(data.count, 51);
    EXPECT_EQ(data.entries[0].target, 3);
    EXPECT_EQ(data.entries[0].source, 41);
    EXPECT_EQ(data.entries[50].target, 53);
    EXPECT_EQ(data.entries[50].source, 137);
}

// The keys of the plug-in's table and the ids of each text the resource files give.
std::set<std::wstring> std_test_file_keys(const char *lang)
{
    // A file that can't be opened leaves the text empty and so gives an empty set, which the
    // caller's count of 140 then reports.
    std::ifstream in(std::string(ORVA_STD_LANG_SOURCE) + "/" + lang + "/std.res.xml");
    std::stringstream text;
    text << in.rdbuf();
    // The texts come first; the caption sections of the menus follow the commands.
    const std::string whole = text.str();
    // If the marker is absent, find gives npos and the whole text is searched, so captions further
    // down would be counted too.
    const std::string body = whole.substr(0, whole.find("<commands>"));
    std::set<std::wstring> keys;
    // The pattern asks for at least one character between the tags, so a key with an empty text
    // isn't found. Since a set also drops repeated ids, a count of 140 means 140 different keys
    // that all have a text.
    const std::regex string_id("<string id=\"([A-Za-z0-9]+)\">[^<]+</string>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), string_id); it != std::sregex_iterator();
         ++it)
    {
        const std::string key = (*it)[1];
        // Widening byte by byte is enough, because the pattern admits only ASCII letters and
        // digits in an id.
        keys.insert(std::wstring(key.begin(), key.end()));
    }
    return keys;
}

// The plug-in refers to its texts by number, so the order of the table is what binds a number to
// its text. The test picks keys from both ends and the middle, where a shifted row would show the
// wrong text.
TEST_F(StdPluginTest, ResourceKeysRunInOrderAndEachHasAText)
{
    resource_mgr *res = std_module->get_resource_mgr();
    ASSERT_NE(res, nullptr);
    ASSERT_TRUE(
        CPathConf::InitLangSpecificConfigPath(pathname(CStringW(ORVA_STD_LANG_SOURCE "/ENG")), pathname()));
    // The language folder has to be set before this call, which is what makes the texts available
    // to the lookups below.
    ASSERT_TRUE(res->initialize(nullptr));
    // 140 string keys with ids 0 to 139 in table order; the end marker 140 has no text.
    EXPECT_EQ(res->getString(0u), L"Measure distance");
    EXPECT_EQ(res->getString(18u), L"The help file {0} could not be opened.");
    EXPECT_EQ(res->getString(137u), L"The new language takes effect when the program is started again.");
    EXPECT_EQ(res->getString(138u),
              L"In {0}, {1} characters that a KML document cannot hold were replaced by spaces.");
    EXPECT_NE(res->getString(139u).Find(L"is no place on the earth"), -1);
    EXPECT_EQ(res->getString(140u), L"");
    // The dialog keys 3000 to 3015 without 3003.
    for (uint32_t dialog = 3000; dialog <= 3015; ++dialog)
        EXPECT_EQ(res->getDialogName(dialog) != nullptr, dialog != 3003) << dialog;
    EXPECT_STREQ(res->getDialogName(3008), L"latlonJumpDialog");
    EXPECT_STREQ(res->getControlName(3190), L"edtLevel3");
    EXPECT_EQ(res->getControlName(3082), nullptr);
    for (const char *lang : {"ENG", "JPN"})
        EXPECT_EQ(std_test_file_keys(lang).size(), 140u) << lang;
}
// Each template is loaded from the plug-in's own resources, given the texts of the resource
// manager and then parsed back, so the test sees what a dialog would be made from. The texts must
// be initialised before the first load.
TEST_F(StdPluginTest, TheDialogTemplatesLieWithThePluginAndTakeItsTexts)
{
    resource_mgr *res = std_module->get_resource_mgr();
    ASSERT_TRUE(
        CPathConf::InitLangSpecificConfigPath(pathname(CStringW(ORVA_STD_LANG_SOURCE "/ENG")), pathname()));
    ASSERT_TRUE(res->initialize(nullptr));
    const platform::HINSTANCE own = std_module->resource_handle();
    // A control each template must hold, as the plug-in's dialogs bind them.
    const struct
    {
        unsigned dialog, control;
        const wchar_t *caption;
    } templates[] = {{3000, 3034, L"Add to favourites"}, {3001, 3001, L"Favourites"},
                     {3002, 3125, L"Edit favourites"},    {3004, 3001, nullptr},
                     {3005, 3087, L"Mark attributes"},    {3006, 3001, L"Choose an icon"},
                     {3007, 3077, L"Import marks"},       {3008, 3125, L"Jump to position"},
                     {3009, 3144, nullptr},               {3010, 3154, nullptr},
                     {3011, 3155, nullptr},               {3012, 3038, L"Search address"},
                     {3013, 3180, nullptr},               {3014, 3185, nullptr},
                     {3015, 3187, nullptr}};
    // A template without a caption in the table is checked for its control alone. One missing
    // control is reported and the loop goes on, but a template that can't be loaded or parsed ends
    // the test.
    for (const auto &t : templates)
    {
        CORVADialogTemplate copy;
        ASSERT_TRUE(copy.Load(*res, own, t.dialog)) << t.dialog;
        platform::ui::dialog_template parsed;
        ASSERT_TRUE(platform::ui::parse_dialog_template(copy.Data(), copy.Size(), parsed)) << t.dialog;
        bool found = false;
        for (const auto &control : parsed.items)
            found = found || control.id == t.control;
        EXPECT_TRUE(found) << t.dialog << " has no control " << t.control;
        if (t.caption != nullptr)
            EXPECT_EQ(std::wstring(parsed.title.begin(), parsed.title.end()), t.caption) << t.dialog;
    }
    // The framework's search finds them only while the plug-in's resources are current.
    const platform::resource_key name{nullptr, 3004}, type{nullptr, 5};
    {
        // Each of these objects makes a module's resources current for as long as its scope lasts.
        // The inner braces end the plug-in's turn, so the check after them sees the view module
        // current again.
        const scoped_resource_module other(view_module_handle());
        EXPECT_NE(AfxFindResourceHandle(name, type), own);
        {
            const scoped_resource_module plugin(own);
            EXPECT_EQ(AfxFindResourceHandle(name, type), own);
        }
        EXPECT_EQ(AfxGetResourceHandle(), view_module_handle()) << "the other module is current again";
    }
}
// The shipped configuration as the staged program reads it: the plug-in list of Rivora.xml, the menu
// bar, toolbars and drop-down menus of Rivora-menu.xml and the plug-in's own popup menus.
std::string std_test_narrow(const CStringW &text)
{
    std::string narrow;
    for (const wchar_t c : std::wstring_view(text.GetString()))
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// A failed load is reported with the path and the reader's message, but the document is returned
// all the same: an ASSERT can't be used in a function that returns a value. The path is widened
// byte by byte, which suits ASCII paths.
xml::CConfiguration std_test_document(const std::string &path, const wchar_t *root)
{
    xml::CConfiguration document;
    xml::LoadErrorInfo info;
    EXPECT_TRUE(document.loadDocument(pathname(std::wstring(path.begin(), path.end()).c_str()), &info, false,
                                      false, root))
        << path << ": " << std_test_narrow(info.getMessage());
    return document;
}

// Returns one value per matching node in document order. A node without the attribute contributes
// an empty string and isn't skipped, so the result is as long as the node list.
std::vector<CStringW> std_test_attributes(const xml::CConfiguration &document, const wchar_t *xpath,
                                          const wchar_t *attribute)
{
    std::vector<CStringW> values;
    const xml::node_list_ptr nodes = document.queryNodes(xpath);
    for (int32_t i = 0; i < xml::safeGetLength(nodes); ++i)
    {
        CStringW value = xml::getAttributeText(nodes->item(i)->attributes(), attribute).value_or(CStringW());
        value.Trim();
        values.push_back(value);
    }
    return values;
}

// Compares the plug-in's command table with the shipped menus in both directions: a name in a menu
// must be a command of the plug-in, and a named command must be held by some menu, toolbar or
// popup menu. On the way it checks the captions in both languages and the access keys.
TEST_F(StdPluginTest, TheShippedConfigurationReachesEveryCommand)
{
    const std::string stage = orva_test::build_path("ORVA_STAGE_DIR");
    const xml::CConfiguration settings = std_test_document(stage + "/conf/Rivora.xml", L"configuration");
    std::vector<CStringW> plugins;
    settings.getStrings(L"plugins", L"plugin", plugins, true);
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0], L"std");
    // Nothing names a file the build does not stage.
    EXPECT_TRUE(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER "/std64.plg")).exists());

    const xml::CConfiguration menus = std_test_document(stage + "/conf/Rivora-menu.xml", L"configuration");
    EXPECT_GE(xml::safeGetLength(menus.queryNodes(L"/configuration/menuBar/popup")), 5);
    EXPECT_GE(xml::safeGetLength(menus.queryNodes(L"/configuration/toolBars/toolBar")), 1);

    // Both collections grow over all documents and are judged at the end, so one run works from
    // the sum of the menu configuration and the popup menus of the two languages.
    std::set<std::wstring> reached;
    std::vector<std::wstring> unknown;
    // Collects the commands under one path. An unknown name is noted for the report and the walk
    // goes on, so that one wrong entry doesn't hide the others.
    const auto reach = [&](const xml::CConfiguration &document, const wchar_t *xpath)
    {
        for (const CStringW &name : std_test_attributes(document, xpath, L"command"))
        {
            if (id(name) == 0)
                unknown.emplace_back(name.GetString());
            reached.insert(name.GetString());
        }
    };
    reach(menus, L"/configuration/menuBar//item");
    reach(menus, L"/configuration/toolBars/toolBar/item");
    reach(menus, L"/configuration/popupMenus/popup//item");
    for (const char *lang : {"ENG", "JPN"})
    {
        const xml::CConfiguration res =
            std_test_document(std::string(ORVA_STD_LANG_SOURCE) + "/" + lang + "/std.res.xml", L"resources");
        reach(res, L"/resources/popupMenus/popup//item");

        // Every popup of the menu bar and every toolbar has its caption in both languages.
        for (const auto &[xpath, section] : {std::pair{L"/configuration/menuBar//popup", L"menuCaptions"},
                                             {L"/configuration/toolBars/toolBar", L"toolBarCaptions"}})
            for (const CStringW &caption_id : std_test_attributes(menus, xpath, L"id"))
            {
                // The id is placed between single quotes in the query, so it must not contain one
                // itself.
                CStringW query;
                query.Format(L"/resources/%s/string[@id='%s']", section, caption_id.GetString());
                EXPECT_NE(res.queryNode(query), nullptr)
                    << lang << " has no caption " << std_test_narrow(caption_id);
            }
        // The access keys come from the menu configuration; a caption's own "&" would show.
        for (const CStringW &caption : std_test_attributes(res, L"/resources/commands/command", L"caption"))
            EXPECT_EQ(caption.Find(L'&'), -1) << lang << ": " << std_test_narrow(caption);
    }
    // Within a menu the access keys differ, so that a key chooses its entry at once.
    for (const wchar_t *xpath : {L"/configuration/menuBar", L"/configuration/menuBar//popup"})
    {
        const xml::node_list_ptr menus_of = menus.queryNodes(xpath);
        for (int32_t i = 0; i < xml::safeGetLength(menus_of); ++i)
        {
            std::set<std::wstring> keys;
            // Looks at direct children only. A nested popup takes part in its parent's set with
            // its own key, and its entries get a set of their own when the second path reaches it,
            // so the same letter may be used again one level down.
            for (xml::node_ptr child = menus_of->item(i)->firstChild(); child; child = child->nextSibling())
            {
                if (child->nodeName() != L"item" && child->nodeName() != L"popup")
                    continue;
                CStringW key = xml::getAttributeText(child->attributes(), L"mnemonic").value_or(CStringW());
                // Access keys don't distinguish case, so "f" and "F" have to count as the same
                // key.
                key.MakeUpper();
                if (!key.IsEmpty())
                    EXPECT_TRUE(keys.insert(key.GetString()).second)
                        << "access key " << std_test_narrow(key) << " twice in one menu";
            }
        }
    }
    // The message is built only if the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(unknown.empty()) << "not a command of the plug-in: "
                                 << std_test_narrow(unknown.front().c_str());

    // The favourites are listed in place of favoriteItem when its menu opens.
    std::vector<std::wstring> missing;
    // Goes through the table up to its null id for the other direction. Unnamed rows are passed
    // over, since they belong to the named row before them and no menu can refer to them.
    for (const ORVACommandNameDef *row = std_test_peek::commands(std_module); row->id != nullptr; ++row)
    {
        const std::wstring name = row->name;
        // The numbered favourites, whose names begin with favoriteItem and go on, count as held as
        // soon as favoriteItem itself is in a menu. favoriteItem has to be found in a menu like
        // any other command.
        const bool built =
            name.starts_with(L"favoriteItem") && name != L"favoriteItem" && reached.count(L"favoriteItem");
        if (!name.empty() && !built && !reached.count(name))
            missing.push_back(name);
    }
    for (const std::wstring &name : missing)
        ADD_FAILURE() << "no menu, toolbar or popup menu holds " << std_test_narrow(name.c_str());
}
} // namespace
} // namespace ORVA
