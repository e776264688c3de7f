// The standard plug-in's settings pages, headless: the display page's rows over the view's options
// (the bits it keeps, the values it refuses, the rows it disables, the language note), the folder
// page that keeps the sheet open on a folder that fails, and the layer pages of the module's
// branch. The pages' grids and lists are written as pictures.
#include "control_test_support.h"
#include "dialog_picture.h"
#include "exchange_fixture.h"
#include "recording_view3d.h"
#include "scratch_folder.h"

#include "std_config_pages.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/path_conf.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dms_input.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/print.h>
#include <orva/ui/ui_manager.h>

#include <platform/os_path.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ORVA::control_tests
{
namespace
{
using exchange_test::box_recorder;

// Stands in for the plug-in's module: it has the plug-in's own resource table, so the pages find
// their real texts and templates without a library being loaded.
class page_host_module : public CORVAModule
{
public:
    explicit page_host_module(CORVAModuleMgr &mgr) : CORVAModule(L"pages", mgr, nullptr) {}
    resource_mgr *get_resource_mgr() override { return &std_resource_mgr(); }
};

// Gives each test a module manager with its window side, a host module, an active view that
// records, and the plug-in's settings. The language list and language code belong to CPathConf,
// not to the fixture, so the constructor saves them and the destructor puts them back; a test may
// change both freely. The raw pointers ui and module are handed to mgr and not deleted here. As
// mgr is declared first, it outlives the settings built on the module.
class StdPages : public ControlTest
{
protected:
    StdPages()
    {
        EXPECT_TRUE(exchange_test::load_english_texts());
        ui = new CORVAUIManagerImpl(mgr);
        mgr.add_ui_manager(ui, ui);
        module = new page_host_module(mgr);
        mgr.add_module(module);
        // The tests and filled_item() dereference view->options, so it must hold a value before
        // the view becomes the active one. Starting from default options also keeps the bits a
        // test doesn't set predictable.
        view->options = view_options{};
        mgr.set_active_view(nullptr, view);
        settings = std::make_unique<StdSettings>(module);
        // Both values must be taken before the body of a test runs, since several tests replace
        // the list or the code and the destructor has no other source for the old ones.
        saved_languages = CPathConf::UILanguageList();
        saved_code = CPathConf::GetUILanguageCode();
        table.set_work_area(RECT{0, 0, 1920, 1080});
    }
    ~StdPages() override
    {
        CPathConf::UILanguageList() = saved_languages;
        CPathConf::SetUILanguageCode(saved_code.GetString());
        CWnd::DeleteTempMap();
    }
    // The settings pointer can't be copied, so the context works on the fixture's own one, and
    // what a page writes there is visible to the test.
    StdPageContext context() { return StdPageContext{*module, settings, std_resource_mgr()}; }
    // An item filled from the view's options as the page fills it.
    intrusive_ptr<CDisplayPropertyItemImpl> filled_item()
    {
        // Each call makes a new item. A test that changes the view's options afterwards calls this
        // again to get rows that show the change; the wide pane's preferences come from the UI
        // manager, not from the view.
        intrusive_ptr<CDisplayPropertyItemImpl> item(new CDisplayPropertyItemImpl(std_resource_mgr(), nullptr, nullptr));
        item->Fill(*view->options, settings.get(), ui->wide_pane_prefs());
        return item;
    }

    CORVAModuleMgr mgr;
    CORVAUIManagerImpl *ui = nullptr;
    page_host_module *module = nullptr;
    intrusive_ptr<ui_test::recording_view3d> view{new ui_test::recording_view3d};
    std::unique_ptr<StdSettings> settings;
    std::vector<CStringW> saved_languages;
    CStringW saved_code;
};

// The page manages 15 bits of the flags word, one for each of the 14 switches below and one for
// the compass. Together they are 0x107D433E; the complement 0xEF82BCC1 belongs to others and must
// survive an apply. A row added to the page changes both masks.
TEST_F(StdPages, ApplyingKeepsTheBitsThePageDoesNotManage)
{
    const struct
    {
        uint32_t before;
        bool all_on;
        int compass;
        uint32_t after;
    } cases[] = {
        // Everything set in the view, every row off: only the unmanaged bits stay.
        {0xFFFFFFFFu, false, -1, 0xEF82BCC1u},
        // Nothing set, every row on: exactly the managed bits, the compass among them.
        {0x00000000u, true, 2, 0x107D433Eu},
        // A mixture: the unmanaged bits of the view and the rows' bits.
        {0x04008000u | 0x40u, true, -1, 0x04008000u | 0x40u | (0x107D433Eu & ~0x100u)},
    };
    // The third case traced: the view starts with 0x04008040, none of it managed. All switches on
    // with the compass hidden gives 0x107D423E, which is the managed mask without 0x100. The two
    // joined are 0x147DC27E.
    for (const auto &c : cases)
    {
        view->options->flags = c.before;
        // A style other than the one a row writes shows whether Write touched it: with compass 2
        // the result must be 2, with -1 this 1 must still be there.
        view->options->compass_style = 1;
        intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();
        for (CORVAPropertyBool *row :
             {&item->showCelestialGrid, &item->showStars, &item->showSol, &item->showConstellations,
              &item->showConstellationNames, &item->showAtmosphere, &item->showSunsetEffect, &item->showClouds,
              &item->showUndergroundGrid, &item->showLocationPanel, &item->showOperationPanel, &item->showScalePanel,
              &item->showClockPanel, &item->showAnimation})
            **row = c.all_on;
        *item->showCompassPanel = c.compass;
        // Write changes an existing options value in place, so the target starts as a copy of the
        // view's options. From an empty value the unmanaged bits would be missing and the test
        // would say nothing about keeping them.
        view_options written = *view->options;
        WidePanePrefs prefs = ui->wide_pane_prefs();
        item->Write(written, settings.get(), prefs);
        EXPECT_EQ(written.flags, c.after) << std::hex << c.before;
        EXPECT_EQ(written.compass_style, c.compass >= 0 ? c.compass : 1) << std::hex << c.before;
    }
}

// Follows the values in both directions, with the conversions between: angles are radians in the
// view and degrees in the rows, the legend font size is in points outside and in tenths of a point
// in its row, and switches map to words that aren't plain booleans.
TEST_F(StdPages, RowsReadTheViewAndWriteItBack)
{
    view_options &o = *view->options;
    o.flags = 0x100 | 0x10 | 0x4;
    o.compass_style = 2;
    o.link_mode = 0;
    o.drag_switches = 0x2 | 0x1;
    o.light_mode = 2;
    o.light_angle_1 = 0.5;
    o.light_angle_2 = -0.25;
    o.cloud_parameter = 700;
    o.wall_color[0] = 10, o.wall_color[1] = 20, o.wall_color[2] = 30;
    settings->ui_language = L"";
    // The running language is ENG and the stored setting is empty, so the row has to fall back to
    // the code set here. The row offers the two listed languages and, last, an entry with an empty
    // value, which makes three.
    CPathConf::UILanguageList() = {L"JPN", L"ENG"};
    CPathConf::SetUILanguageCode(L"ENG");
    // The legend font size is held by the print context class, not by the view's options, so it is
    // set and read back through static calls. 10.5 points appear in the row as 105, and the 140
    // entered later comes back as 14.0.
    CORVAMultiLegendPrintContext::SetFontSize(10.5);
    intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();

    EXPECT_EQ(*item->showCompassPanel, 2) << "the compass type while the compass is shown";
    EXPECT_TRUE(*item->showAtmosphere);
    EXPECT_FALSE(*item->showStars);
    EXPECT_FALSE(*item->syncMode);
    EXPECT_TRUE(*item->mouseUpDownMode);
    EXPECT_EQ(*item->lightSetting, 2);
    // 0.5 radians times 180/pi is 28.6478..., so light_angle_1 is the yaw row. The pitch row goes
    // to light_angle_2, where 90 degrees become pi/2.
    EXPECT_NEAR(*item->lightYaw, 28.64788975654116, 1e-12);
    EXPECT_EQ(*item->cloudSettingQuantity, 700u);
    EXPECT_EQ(item->bowelColor->a, 255) << "the bowl colour is shown opaque";
    EXPECT_EQ(*item->legendFontSize, 105);
    EXPECT_EQ(*item->uiLanguage, L"ENG") << "an empty setting shows the running language";
    ASSERT_EQ(item->languages.size(), 3u);
    EXPECT_EQ(item->languages[0].label, L"Japanese");
    EXPECT_TRUE(item->languages[2].value.IsEmpty());

    *item->syncMode = true;
    *item->mouseUpDownMode = false;
    *item->lightPitch = 90.0;
    *item->legendFontSize = 140;
    view_options written = o;
    WidePanePrefs prefs;
    item->Write(written, settings.get(), prefs);
    // Turning the switch on writes 30, not 1, into link_mode, whereas a stored 0 reads as off.
    // Code that compares the word with 1 would miss the switched-on state.
    EXPECT_EQ(written.link_mode, 30);
    EXPECT_EQ(written.drag_switches, 0) << "the other bits of the panning word are not kept";
    EXPECT_NEAR(written.light_angle_2, 1.5707963267948966, 1e-15);
    // The yaw row wasn't edited, yet it went to degrees and back. The tight tolerance demands that
    // an apply without an edit doesn't make the angle drift.
    EXPECT_NEAR(written.light_angle_1, 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(CORVAMultiLegendPrintContext::FontSize(), 14.0);
    EXPECT_EQ(written.wall_color[2], 30);
    EXPECT_EQ(prefs.line_style.width, ui->wide_pane_prefs().line_style.width);
}

// The compass row joins two stored values: the bit 0x100 says whether it is shown, compass_style
// says which type. -1 in the row stands for hidden and has no place in compass_style, so Write
// leaves the type for the next time the compass is shown.
TEST_F(StdPages, HidingTheCompassClearsItsBitAndKeepsItsType)
{
    view->options->flags = 0x100;
    view->options->compass_style = 2;
    intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();
    *item->showCompassPanel = -1;
    view_options written = *view->options;
    WidePanePrefs prefs;
    item->Write(written, settings.get(), prefs);
    EXPECT_EQ(written.flags & 0x100u, 0u);
    EXPECT_EQ(written.compass_style, 2);

    // The view still holds style 2, because Write went to a copy. The row must therefore take its
    // -1 from the cleared bit alone.
    view->options->flags = 0;
    item = filled_item();
    EXPECT_EQ(*item->showCompassPanel, -1) << "a hidden compass shows labelHide";
}

// A refused value is named to the user with the range the row takes.
TEST_F(StdPages, OutOfRangeValuesAreRefused)
{
    intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();
    // The table takes values on both sides of the limits: 1000 passes and 1001 doesn't, -360
    // passes and -361 doesn't. The limits themselves belong to the range, and an empty text counts
    // as no number and gets the same message. The last case shows that a switch passes without a
    // range.
    const struct
    {
        CORVAPropertyValue *row;
        const wchar_t *text;
        const wchar_t *message; // null: taken
    } cases[] = {{&item->cloudSettingQuantity, L"1000", nullptr},
                 {&item->cloudSettingQuantity, L"1001", L"Enter a number from 0 to 1000."},
                 {&item->cloudSettingQuantity, L"", L"Enter a number from 0 to 1000."},
                 {&item->buildingInvisibleLevel, L"15", nullptr},
                 {&item->buildingInvisibleLevel, L"16", L"Enter a number from 0 to 15."},
                 {&item->buildingVisibleLevel, L"16", L"Enter a number from 0 to 15."},
                 {&item->buildingHeight, L"10", nullptr},
                 {&item->buildingHeight, L"11", L"Enter a number from 0 to 10."},
                 {&item->lightYaw, L"-360", nullptr},
                 {&item->lightYaw, L"360.5", L"Enter a number from -360 to 360."},
                 {&item->lightPitch, L"-361", L"Enter a number from -360 to 360."},
                 {&item->showStars, L"True", nullptr}};
    for (const auto &c : cases)
    {
        // Message boxes are recorded instead of shown. A recorder made inside the loop starts each
        // case with an empty list, so the count below belongs to this case.
        box_recorder boxes;
        // The exchange carries the typed text next to the row it is meant for, so the validator
        // can judge the text before it becomes the row's value.
        CORVAPropertyExchangeEdit px(c.row, nullptr, c.text);
        EXPECT_EQ(item->OnPropValidate(px), c.message == nullptr) << platform::to_utf8(c.text);
        // A failing count has to end the test here, since the next check reads the first recorded
        // box and there may be none.
        ASSERT_EQ(box_recorder::boxes().size(), c.message != nullptr ? 1u : 0u) << platform::to_utf8(c.text);
        if (c.message != nullptr)
            EXPECT_EQ(box_recorder::boxes()[0].text, c.message);
    }
}

// Some rows can be edited only while another row is on: the sunset effect needs the atmosphere,
// and the cloud amount needs both the clouds and their detail switch. These answers follow the
// item's current values, before any apply. The clock row depends on flags2 of the view instead.
TEST_F(StdPages, DependentRowsFollowTheirSwitches)
{
    // These two bits start the item with the atmosphere and the clouds on, so the dependent rows
    // are enabled at first and the later refusals come from the switches turned off in the test.
    view->options->flags = 0x10 | 0x10000;
    view->options->flags2 = 0;
    intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();
    // The item is captured by reference, so after item is filled again further down, the same
    // function asks the new item and not the one it replaced.
    auto enabled = [&](CORVAPropertyValue &row)
    {
        CORVAPropertyExchange px(&row);
        return item->OnPropIsEnabled(px);
    };
    EXPECT_TRUE(enabled(item->showSunsetEffect));
    EXPECT_TRUE(enabled(item->cloudSettingQuantity));
    EXPECT_FALSE(enabled(item->showClockPanel)) << "the clock needs the view's enable bit 1";
    *item->showAtmosphere = false;
    EXPECT_FALSE(enabled(item->showSunsetEffect));
    *item->showClouds = false;
    // The rows in the braces have different types, and a braced list in a loop needs one element
    // type; the casts give them their common base.
    for (CORVAPropertyValue *row : {static_cast<CORVAPropertyValue *>(&item->cloudSettingShowLarge),
                                    static_cast<CORVAPropertyValue *>(&item->cloudSettingShowDetail),
                                    static_cast<CORVAPropertyValue *>(&item->cloudSettingQuantity)})
        EXPECT_FALSE(enabled(*row));
    *item->showClouds = true;
    *item->cloudSettingShowDetail = false;
    EXPECT_TRUE(enabled(item->cloudSettingShowLarge));
    EXPECT_FALSE(enabled(item->cloudSettingQuantity));
    view->options->flags2 = 1;
    // The enable bit is a property of the view and not a row, so the test fills a new item after
    // changing it.
    item = filled_item();
    EXPECT_TRUE(enabled(item->showClockPanel));

    // The language row is there only while the program offers languages.
    CPathConf::UILanguageList().clear();
    // One exchange serves both questions. The answer changes from hidden to visible with the list
    // alone, without a new fill, so the item looks at the list when it is asked.
    CORVAPropertyExchange language(&item->uiLanguage);
    EXPECT_FALSE(item->OnPropIsVisible(language));
    CPathConf::UILanguageList() = {L"ENG"};
    EXPECT_TRUE(item->OnPropIsVisible(language));
}

// A note appears when the choice differs from the language the row showed and from the running
// one. With JPN stored and ENG running, choosing JPN changes nothing and choosing ENG needs no
// restart, while FRA gives one box. With nothing stored the row shows ENG, so JPN gives one box.
TEST_F(StdPages, OnlyAnotherLanguageThanShownAndRunningIsNoted)
{
    CPathConf::UILanguageList() = {L"JPN", L"ENG", L"FRA"};
    CPathConf::SetUILanguageCode(L"ENG");
    const struct
    {
        const wchar_t *stored, *chosen;
        size_t boxes;
    } cases[] = {{L"JPN", L"JPN", 0}, {L"JPN", L"ENG", 0}, {L"JPN", L"FRA", 1}, {L"", L"ENG", 0}, {L"", L"JPN", 1}};
    for (const auto &c : cases)
    {
        box_recorder boxes;
        settings->ui_language = c.stored;
        intrusive_ptr<CDisplayPropertyItemImpl> item = filled_item();
        *item->uiLanguage = c.chosen;
        view_options written = *view->options;
        WidePanePrefs prefs;
        item->Write(written, settings.get(), prefs);
        ASSERT_EQ(box_recorder::boxes().size(), c.boxes) << platform::to_utf8(c.chosen);
        if (c.boxes != 0)
        {
            EXPECT_EQ(box_recorder::boxes()[0].text,
                      L"The new language takes effect when the program is started again.");
            EXPECT_EQ(box_recorder::boxes()[0].type, 0x40u);
        }
        // The choice is stored whether or not a note was shown. That is also what silences the
        // second apply: after FRA was stored, applying FRA again is no change and the count stays
        // at 1.
        EXPECT_EQ(settings->ui_language, c.chosen);
        // A second apply of the same choice says nothing more.
        item->Write(written, settings.get(), prefs);
        EXPECT_EQ(box_recorder::boxes().size(), c.boxes);
    }
}

// The sheet's modal loop with the user's steps; each step runs on a pass of the loop.
class StdSheet : public StdPages
{
protected:
    // DoModal returns only when the sheet is closed, so the steps must be in place before it is
    // called and one of them has to send the OK or Cancel that gives the expected result. The
    // steps reach the sheet through m_sheet, which is valid only during the call. The script is
    // emptied afterwards so that a second run doesn't repeat it. An ASSERT within a step leaves
    // that step, not the whole test.
    void run_sheet(std::vector<std::function<void(HWND)>> steps, intptr_t expected)
    {
        CORVAPropertySheet sheet(host.get(), mgr);
        m_sheet = &sheet;
        table.set_modal_script(std::move(steps));
        EXPECT_EQ(sheet.DoModal(), expected);
        table.set_modal_script({});
        m_sheet = nullptr;
    }
    CORVAPropertySheet *m_sheet = nullptr;
    // The branch under test, added by the host module as the standard module adds it.
    std::unique_ptr<StdDisplayPropertyPage> display;
    std::unique_ptr<StdFolderPropertyPage> folder;
    std::vector<std::unique_ptr<StdLayerPropertyPage>> layer_pages;
};

// Lets a test decide at run time what the module adds to the sheet's tree. Without a function it
// adds nothing and returns an empty tree item.
class branch_module : public page_host_module
{
public:
    using page_host_module::page_host_module;
    std::function<CTreeItem(CORVAPropertySheet *, const CTreeItem &)> add;
    CTreeItem OnAddConfigPages(CORVAPropertySheet *sheet, const CTreeItem &parent) override
    {
        return add ? add(sheet, parent) : CTreeItem();
    }
};

// Builds the plug-in's whole settings branch on a second module: the display page, the folder page
// and one page per layer of a list the test writes. The function in the branch captures the
// fixture, so it uses the current pages and layers each time a sheet asks for its pages.
class StdBranch : public StdSheet
{
protected:
    StdBranch()
    {
        branch = new branch_module(mgr);
        mgr.add_module(branch);
        display = std::make_unique<StdDisplayPropertyPage>(context());
        folder = std::make_unique<StdFolderPropertyPage>(context());
        branch->add = [this](CORVAPropertySheet *sheet, const CTreeItem &parent)
        {
            return StdAddConfigPages(sheet, parent, StdPageContext{*branch, settings, std_resource_mgr()}, *display,
                                     *folder, layer_pages, layers.get());
        };
    }
    // The pages are members of the base class and would be destroyed after this class's members,
    // among them the layer manager that the layer pages were given as a plain pointer. Releasing
    // the pages here, first, keeps that pointer valid for as long as they exist.
    ~StdBranch() override
    {
        layer_pages.clear();
        display.reset();
        folder.reset();
    }
    // A layer list of n layers of one row each, in the scratch folder.
    void load_layers(int n)
    {
        const std::string root = scratch.path() + "/";
        std::ofstream list(root + "layers.ini");
        list << "[layers]\n";
        for (int i = 0; i < n; ++i)
        {
            const std::string name = std::string(1, char('A' + i));
            list << name << "=" << name << ".txt\n";
            std::ofstream(root + name + ".txt") << "1,0,1,0,1,1,0,0,1,0,0,row " << name << "\n";
        }
        // The list is still partly in the stream's buffer until it is closed, and the manager
        // reads it from the disk. The row files need no such step, because their temporary streams
        // close at the end of the statement.
        list.close();
        ASSERT_TRUE(layers->load({}, pathname(platform::from_os_name(root + "layers.ini").c_str())));
    }
    // The tree's texts in order, the nesting shown by leading dots.
    std::vector<std::wstring> tree_texts(CTreeCtrl &tree)
    {
        std::vector<std::wstring> out;
        // Siblings are taken by the loop and children by the recursion, so a node comes before its
        // children. A root has depth 0 and no dot, and a layer at depth 2 is written as "..A".
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int depth)
        {
            for (; node != nullptr; node = tree.GetNextSiblingItem(node))
            {
                out.push_back(std::wstring(size_t(depth), L'.') + tree.GetItemText(node).GetString());
                walk(tree.GetChildItem(node), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return out;
    }
    // Searches depth first and returns the first node with exactly this text, or null if the tree
    // has none. With two equal texts the upper one wins.
    HTREEITEM find(CTreeCtrl &tree, const wchar_t *text)
    {
        std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM node) -> HTREEITEM
        {
            for (; node != nullptr; node = tree.GetNextSiblingItem(node))
            {
                if (tree.GetItemText(node) == text)
                    return node;
                if (HTREEITEM below = walk(tree.GetChildItem(node)))
                    return below;
            }
            return nullptr;
        };
        return walk(tree.GetRootItem());
    }

    branch_module *branch = nullptr;
    platform_test::scratch_folder scratch;
    // scratch is declared before this member, because its folder path is needed here while the
    // members are being built.
    intrusive_ptr<layer_manager_impl> layers{
        new layer_manager_impl(pathname(platform::from_os_name(scratch.path() + "/").c_str()))};
};

// The branch is built afresh for each opening of the sheet. The second opening must show the added
// layer and keep the page list in step with the layers, with four pages and not the three old ones
// plus four new ones.
TEST_F(StdBranch, EveryLayerGetsAPageAndALaterOpeningSeesANewLayer)
{
    load_layers(3);
    std::vector<std::wstring> seen;
    run_sheet({[&](HWND)
               {
                   // The tree exists only while the sheet is open, so its texts are copied out
                   // here and compared after the loop has ended.
                   seen = tree_texts(m_sheet->tree());
                   CTreeCtrl &tree = m_sheet->tree();
                   HTREEITEM layer_b = find(tree, L"B");
                   ASSERT_NE(layer_b, nullptr);
                   tree.SelectItem(layer_b);
                   ASSERT_EQ(m_sheet->current_page(), layer_pages[1].get());
                   EXPECT_EQ(static_cast<CListCtrl &>(layer_pages[1]->list()).GetItemCount(), 1) << "one row per defined entry";
                   paint_all();
                   save_png(layer_pages[1]->list().m_hWnd, "layer");
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
               }},
              platform::IDCANCEL);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Environment", L".Display", L".Folders", L".Layer", L"..A",
                                                L"..B", L"..C"}));
    ASSERT_EQ(layer_pages.size(), 3u);
    EXPECT_EQ(layer_pages[2]->index(), 2u);

    // The manager reads the new list between the two openings. The tree then has eight nodes: the
    // root, Display, Folders, Layer and the four layers A to D.
    load_layers(4);
    run_sheet({[&](HWND)
               {
                   seen = tree_texts(m_sheet->tree());
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
               }},
              platform::IDCANCEL);
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.back(), L"..D");
    EXPECT_EQ(layer_pages.size(), 4u);
}

// OK applies the pages in turn and stops at one that refuses. Index 7 doesn't exist in a list of
// two layers, so that page can't apply, whereas the page for B before it already has.
TEST_F(StdBranch, ALayerThatRefusesItsRowsKeepsTheSheetOpen)
{
    load_layers(2);
    // A page of a layer the manager no longer has, beside one of a layer it has.
    StdLayerPropertyPage gone(context(), layers.get(), 7, L"Gone"), kept(context(), layers.get(), 1, L"B");
    // Replaces the fixture's branch by one with these two pages, B first, since the order decides
    // which is applied before the refusal. The function refers to local pages, so no sheet may be
    // opened after this test's body has ended.
    branch->add = [&](CORVAPropertySheet *sheet, const CTreeItem &parent)
    {
        const CTreeItem root = sheet->AddRoot(L"Layers", parent);
        sheet->AddPage(&kept, L"B", root);
        sheet->AddPage(&gone, L"Gone", root);
        return root;
    };
    bool open_after_ok = false, still_modified = false;
    std::vector<layer_entry> before;
    run_sheet({[&](HWND)
               {
                   CTreeCtrl &tree = m_sheet->tree();
                   tree.SelectItem(find(tree, L"B"));
                   // The entry is changed directly, past the page's list, so the page has to be
                   // marked as modified by hand.
                   kept.entries()[1].scale_min = 25;
                   kept.SetModified(true);
                   tree.SelectItem(find(tree, L"Gone"));
                   gone.SetModified(true);
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDOK);
                   // The state is read between the refused OK and the Cancel, since after the
                   // Cancel the sheet is closed. The Cancel doesn't take back what page B had
                   // applied.
                   open_after_ok = m_sheet->IsWindow();
                   still_modified = gone.IsModified();
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
               }},
              platform::IDCANCEL);
    EXPECT_TRUE(open_after_ok);
    EXPECT_TRUE(still_modified);
    ASSERT_TRUE(layers->get_layer_data(1, before));
    EXPECT_EQ(before[1].scale_min, 25) << "the page before it was applied";
}

TEST_F(StdBranch, TheDisplayPageAppliesToTheViewAndTheWidePane)
{
    // 0x80000000 is one of the bits the page doesn't manage and must outlast the apply; 0x10 is
    // the atmosphere, which the step turns off.
    view->options->flags = 0x80000000u | 0x10 | 0x20;
    bool sunset_disabled = false;
    run_sheet({[&](HWND)
               {
                   CTreeCtrl &tree = m_sheet->tree();
                   tree.SelectItem(find(tree, L"Display"));
                   ASSERT_EQ(m_sheet->current_page(), display.get());
                   ASSERT_TRUE(display->item());
                   paint_all();
                   save_png(display->grid().m_hWnd, "grid");
                   // Turning the atmosphere off through the grid's hooks greys the sunset row.
                   CORVAPropertyExchange px(&display->item()->showAtmosphere);
                   *display->item()->showAtmosphere = false;
                   // The value was set past the grid, so the grid's hook for a finished edit is
                   // called as well. It is this call that marks the page as modified.
                   display->grid().after_edit(px);
                   EXPECT_TRUE(display->IsModified());
                   CORVAPropertyExchange sunset(&display->item()->showSunsetEffect);
                   sunset_disabled = !display->item()->OnPropIsEnabled(sunset);
                   *display->item()->wideViewPointColor = shape_colour{1, 2, 3, 4};
                   paint_all();
                   save_png(display->grid().m_hWnd, "atmosphere_off");
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDOK);
               }},
              platform::IDOK);
    EXPECT_TRUE(sunset_disabled);
    EXPECT_EQ(view->options->flags & 0x10u, 0u);
    EXPECT_NE(view->options->flags & 0x80000000u, 0u) << "an unmanaged bit stays";
    // The colour set in the row was 1, 2, 3, 4, so its blue part arrives as 3. It goes to the UI
    // manager's wide pane preferences, apart from the view's options.
    EXPECT_EQ(ui->wide_pane_prefs().first_marker_colour.b, 3);
}

// A folder setting whose check the test decides.
class checked_folder : public CORVAFolderData
{
public:
    checked_folder(const resource_mgr &texts, pathname &path) : CORVAFolderData(13, texts, path) {}
    bool Verify() const override { return ok; }
    // The folder chooser's answer: the chosen folder, or none.
    bool Browse(CWnd *) override
    {
        // An empty path plays the cancelled chooser: the value is left alone and false tells the
        // caller that there is no edit.
        if (chosen.empty())
            return false;
        SetValue(chosen);
        return true;
    }
    bool ok = true;
    pathname chosen;
};

// Runs through two OKs in one sheet. The first meets a folder whose check fails, leaves the sheet
// open on the folder page and selects row 1. The second finds the check passing, and applies the
// edit that was still in the row.
TEST_F(StdBranch, AFolderThatFailsItsCheckKeepsTheSheetOpenOnItsRow)
{
    pathname icons(platform::from_os_name(scratch.path()).c_str());
    pathname other(platform::from_os_name(scratch.path() + "/other").c_str());
    checked_folder first(std_resource_mgr(), icons), second(std_resource_mgr(), other);
    ui->add_folder_setting(&first);
    ui->add_folder_setting(&second);
    ui->add_folder_setting(&first);
    ASSERT_EQ(ui->folder_settings().size(), 2u) << "a setting is listed once";
    int selected_row = -1;
    bool open_after_ok = false;
    run_sheet({[&](HWND)
               {
                   CTreeCtrl &tree = m_sheet->tree();
                   tree.SelectItem(find(tree, L"Folders"));
                   ASSERT_EQ(m_sheet->current_page(), folder.get());
                   ASSERT_EQ(folder->item()->values().size(), 2u);
                   EXPECT_EQ(folder->grid().header_caption(1), L"Folder");
                   // The row's button: nothing chosen changes nothing, a chosen folder is an edit.
                   CORVAPropertyProfileData &icons_row = *folder->item()->values()[0];
                   icons_row.OnButtonClicked(folder->grid());
                   EXPECT_FALSE(folder->IsModified());
                   first.chosen = pathname(platform::from_os_name(scratch.path() + "/chosen").c_str());
                   icons_row.OnButtonClicked(folder->grid());
                   EXPECT_TRUE(folder->IsModified());
                   CStringW shown;
                   EXPECT_EQ(CStringW(icons_row.GetTextRaw(0, 0, shown)), CStringW(first.chosen.c_str()));
                   first.chosen.clear();
                   const pathname moved(platform::from_os_name(scratch.path() + "/moved").c_str());
                   // Setting the text directly skips the grid's editing, so the exchange and
                   // after_edit below report the change as a finished edit would.
                   folder->item()->values()[1]->SetTextRaw(0, 0, moved.c_str());
                   CORVAPropertyExchange px(folder->item()->values()[1].get());
                   folder->grid().after_edit(px);
                   paint_all();
                   save_png(folder->grid().m_hWnd, "grid");
                   second.ok = false;
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDOK);
                   // Window, page and row are read here, before the second OK closes the sheet.
                   open_after_ok = m_sheet->IsWindow() && m_sheet->current_page() == folder.get();
                   selected_row = folder->grid().active().row;
                   second.ok = true;
                   m_sheet->SendMessage(platform::WM_COMMAND, platform::IDOK);
               }},
              platform::IDOK);
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(selected_row, 1) << "the row that failed is selected";
    EXPECT_EQ(CStringW(other.c_str()), CStringW(platform::from_os_name(scratch.path() + "/moved").c_str()))
        << "the second OK applied the edit";
    // The UI manager keeps pointers to these local settings and outlives them, so they are taken
    // out before the test body ends.
    ui->remove_folder_setting(&first);
    ui->remove_folder_setting(&second);
    EXPECT_TRUE(ui->folder_settings().empty());
}
// Every template of the plug-in as its dialog shows it, with the English texts of the resources.
TEST_F(StdPages, EachDialogTemplateOpensWithItsTexts)
{
    // The position inputs' class is registered with the first input made.
    CORVADmsInputCtrl registers_its_class;
    (void)registers_its_class;
    // Goes through the plug-in's 15 templates, 3000 to 3015 without 3003, for which there is no
    // dialog.
    for (unsigned id = 3000; id <= 3015; ++id)
    {
        if (id == 3003)
            continue;
        CORVADialog dialog(false);
        // A dialog that can't be made ends the test at once, because the steps after this one need
        // its window.
        ASSERT_TRUE(dialog.Create(id, &std_resource_mgr(), host.get())) << id;
        dialog.ShowWindow(platform::SW_SHOW);
        // Painting comes before the picture, so that the dialog has been drawn when it is written
        // out. The template's number is part of the picture's name and keeps the pictures apart.
        paint_all();
        EXPECT_FALSE(exchange_test::write_dialog_picture(table, dialog.m_hWnd, "StdPages.Template" + std::to_string(id))
                         .empty())
            << id;
        dialog.DestroyWindow();
    }
}

} // namespace
} // namespace ORVA::control_tests
