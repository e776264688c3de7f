// The standard plug-in in the main frame, headless: its three legends in the multi-legend pane
// (which legends the panes' land-use and colour modes list on the idle pass, the items the
// legends get, the user's edits going back into the view), its toolbar with the value items that
// show the active pane's scale, exaggeration and transparency, and pictures of both.
#include "view_fixture.h"

#include <orva/geodata/landuse_data.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/make_movie.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/toolbar_buttons.h>
#include <platform/ui/menus.h>
#include <orva/ui/scale_box.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/ui_manager.h>

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace ORVA::shell_tests
{
namespace
{
// The land-use modes and texture categories of panes 0 to 3, and the view's colour table.
class legend_view : public ui_test::recording_view3d
{
public:
    int landuse[4] = {0, 0, 0, 0};
    int texture[4] = {-1, -1, -1, -1};
    landuse_palette palette{};
    float alpha = 0.25f;
    float get_pane_alpha(int pane) override
    {
        recording_view3d::get_pane_alpha(pane);
        return alpha;
    }
    int get_pane_landuse_level(int pane) override
    {
        recording_view3d::get_pane_landuse_level(pane);
        const int p = resolve_pane(pane);
        return p >= 0 && p < 4 ? landuse[p] : 0;
    }
    int get_pane_texture_category(int pane) override
    {
        recording_view3d::get_pane_texture_category(pane);
        const int p = resolve_pane(pane);
        return p >= 0 && p < 4 ? texture[p] : -1;
    }
    const landuse_palette *get_landuse_palette() override
    {
        recording_view3d::get_landuse_palette();
        return &palette;
    }
    bool set_landuse_palette(const landuse_palette &p) override
    {
        recording_view3d::set_landuse_palette(p);
        palette = p;
        return true;
    }
};

// The UI manager with every legend it is asked to add or remove written down.
class logging_ui_manager : public CORVAUIManagerImpl
{
public:
    using CORVAUIManagerImpl::CORVAUIManagerImpl;
    std::vector<std::wstring> log;
    bool add_legend(CORVALegendConnectorSinkImpl *sink, bool show, bool flag1, bool flag2) override
    {
        log.push_back(L"add " + std::wstring(sink->connector()->name().GetString()));
        return CORVAUIManagerImpl::add_legend(sink, show, flag1, flag2);
    }
    bool remove_legend(CORVALegendConnectorSinkImpl *sink, bool hide) override
    {
        log.push_back(L"remove " + std::wstring(sink->connector()->name().GetString()));
        return CORVAUIManagerImpl::remove_legend(sink, hide);
    }
};

class StdFrameTest : public ViewFrameTest
{
protected:
    void SetUp() override
    {
        ViewFrameTest::SetUp();
        view = new legend_view();
        view->default_answer = true;
        view->set_pane_rect(0, platform::RECT{0, 0, 400, 300});
        view->options = view_options{};
        // Red rises with the class, green falls; blue tells the tables apart.
        for (int i = 0; i < 17; ++i)
            view->palette.table17[i] = 0xC0000000u | 0x400000u | static_cast<uint32_t>(255 - 15 * i) << 8 |
                                       static_cast<uint32_t>(15 * i);
        for (int i = 0; i < 25; ++i)
            view->palette.table25[i] = 0xC0000000u | 0xE00000u | static_cast<uint32_t>(255 - 10 * i) << 8 |
                                       static_cast<uint32_t>(10 * i);
        recorded = intrusive_ptr<ui_test::recording_view3d>(view.get());
        view_factory().next = recorded;
        ui = new logging_ui_manager(mgr);
        mgr.add_ui_manager(ui, ui);
        ui->OnLoadModule();
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        std_module = mgr.load_module(L"std");
        ASSERT_NE(std_module, nullptr);
        // The kernel's class labels and the plug-in's titles, in English.
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
        mgr.post_load_modules();
    }
    void TearDown() override
    {
        ViewFrameTest::TearDown();
        view = nullptr;
    }
    // The legends listed in the pane, by name, top down.
    std::vector<std::wstring> listed() const
    {
        std::vector<std::wstring> names;
        for (const auto &item : ui->multi_legend_pane().LegendCtrl().items())
            for (const auto &connector : item.connectors)
                names.emplace_back(connector->name().GetString());
        return names;
    }
    intrusive_ptr<CORVALegendConnectorImpl> connector_of(const wchar_t *name) const
    {
        for (const auto &item : ui->multi_legend_pane().LegendCtrl().items())
            for (const auto &connector : item.connectors)
                if (connector->name() == name)
                    return connector;
        return {};
    }
    static CLegendPatternImpl &pattern_of(const intrusive_ptr<CORVALegendConnectorImpl> &connector)
    {
        return *(**connector->legend_value()).patterns().front();
    }
    // The renderer paints the host; a plain colour stands in for it.
    void paint_host()
    {
        platform::ui::CDC dc;
        CRect client;
        host->GetClientRect(&client);
        ASSERT_TRUE(dc.CreateWindowDC(host->m_hWnd));
        dc.FillSolidRect(&client, platform::ui::RGB(54, 92, 128));
        platform::ui::GdiFlush();
    }
    // Two idle passes: the plug-in lists its legends, then the UI manager shows or hides the pane.
    void idle_twice()
    {
        idle();
        idle();
        pump();
    }

    intrusive_ptr<legend_view> view;
    logging_ui_manager *ui = nullptr;
    CORVAModule *std_module = nullptr;
};

TEST_F(StdFrameTest, TheIdlePassListsTheLegendsThePanesShow)
{
    view->landuse[0] = 12;
    ASSERT_TRUE(open_view());
    idle_twice();
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Land use"});
    EXPECT_TRUE(ui->multi_legend_pane().IsVisible());

    // To GLCC: the GLCC legend comes first, then the land-use one goes, on the next idle pass.
    ui->log.clear();
    view->landuse[0] = 5;
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Land use"});
    idle();
    EXPECT_EQ(ui->log, (std::vector<std::wstring>{L"add Land cover (GLCC)", L"remove Land use"}));
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Land cover (GLCC)"});
    idle();
    EXPECT_EQ(ui->log.size(), 2u) << "nothing changed, nothing done";

    // Two panes with 9 and 5 list both; hiding the second pane takes its legend away.
    view->layout = 2;
    view->landuse[0] = 9;
    view->set_pane_rect(1, platform::RECT{200, 0, 400, 300});
    view->landuse[1] = 5;
    idle();
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Land cover (GLCC)", L"Land use"}));
    view->pane_rects[1].reset();
    idle();
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Land use"});

    // Elevation colours: listed only while a visible pane shows no texture category.
    view->options->flags |= 0x800000;
    view->texture[0] = 3;
    idle();
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Land use"});
    view->texture[0] = -1;
    idle();
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Land use", L"Elevation"}));
    // Nothing left to show: the pane goes at the UI manager's next idle pass.
    view->landuse[0] = 0;
    view->options->flags &= ~0x800000u;
    idle_twice();
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(ui->multi_legend_pane().IsVisible());
}

TEST_F(StdFrameTest, TheLegendsHoldTheClassesAndTheElevationSteps)
{
    view->landuse[0] = 12;
    view->set_pane_rect(1, platform::RECT{200, 0, 400, 300});
    view->landuse[1] = 5;
    ASSERT_TRUE(open_view());
    view->options->flags |= 0x800000;
    idle_twice();
    ASSERT_EQ(listed().size(), 3u);

    // A class without a label has no item: land-use class 0, and any GLCC class without a text.
    const CLegendPatternImpl &landuse = pattern_of(connector_of(L"Land use"));
    EXPECT_EQ(landuse.size(), 16u);
    EXPECT_EQ(landuse.get_fieldname(), L"code");
    EXPECT_EQ(landuse.get_value_type(), lvt_uint8);
    CStringW text;
    ASSERT_TRUE(landuse.get_value(0, text, false));
    EXPECT_EQ(text, L"1");
    ASSERT_TRUE(landuse.get_display_text(0, text));
    EXPECT_EQ(text, landuse_data::get_landuse_label(1));
    CLegendPatternImpl::color_type colour{};
    ASSERT_TRUE(landuse.get_color(15, colour));
    EXPECT_EQ(colour.r, 15 * 16);
    EXPECT_EQ(colour.g, 255 - 15 * 16);
    EXPECT_EQ(colour.a, 0xC0);
    size_t labelled = 0;
    for (int i = 0; i < 25; ++i)
        labelled += landuse_data::get_glcc_label(i).IsEmpty() ? 0 : 1;
    EXPECT_EQ(pattern_of(connector_of(L"Land cover (GLCC)")).size(), labelled);
    EXPECT_GT(labelled, 0u);

    // The elevation legend: 17 steps with both ends open, handed to the view at creation.
    const CLegendPatternImpl &elevation = pattern_of(connector_of(L"Elevation"));
    ASSERT_EQ(elevation.size(), 17u);
    EXPECT_EQ(elevation.get_value_class(0), lvc_minimum);
    EXPECT_EQ(elevation.get_value_class(16), lvc_maximum);
    for (size_t i = 1; i < 16; ++i)
        EXPECT_EQ(elevation.get_value_class(i), lvc_value) << i;
    EXPECT_EQ(elevation.get_unit(), L"m");
    EXPECT_EQ(elevation.get_boundary(), lb_less_equal);
    EXPECT_TRUE(elevation.get_interpolation());
    ASSERT_TRUE(elevation.get_value(8, text, false));
    EXPECT_EQ(text, L"0");
    ASSERT_TRUE(elevation.get_color(8, colour));
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{143, 250, 80, 255}));
    EXPECT_EQ(view->count("set_elevation_legend"), 1u);

    ui->multi_legend_pane().RedrawLegendCtrl();
    // The entries unfold after a delay, in steps of the control's timer.
    table.advance(3000);
    pump();
    paint_host();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "StdLegends.Frame"));
    EXPECT_TRUE(write_window_png(table, ui->multi_legend_pane().m_hWnd, "StdLegends.Pane"));
}

TEST_F(StdFrameTest, EditsGoBackIntoTheView)
{
    view->landuse[0] = 12;
    ASSERT_TRUE(open_view());
    view->options->flags |= 0x800000;
    idle_twice();
    const intrusive_ptr<CORVALegendConnectorImpl> landuse = connector_of(L"Land use");
    ASSERT_TRUE(landuse);
    const landuse_palette before = view->palette;

    // Class 5 is the fifth item (class 0 has none).
    ASSERT_TRUE(pattern_of(landuse).modify_color(4, CLegendPatternImpl::color_type{10, 20, 30, 255}));
    view->clear_calls();
    landuse->notify_change_active();
    EXPECT_EQ(view->count("set_landuse_palette"), 1u);
    EXPECT_EQ(view->palette.table17[5], 0xFF1E140Au);
    for (int i = 0; i < 17; ++i)
    {
        if (i == 5)
            continue;
        EXPECT_EQ(view->palette.table17[i], before.table17[i]) << i;
    }
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(view->palette.table25[i], before.table25[i]) << i;
    // The same legend again changes nothing, so the table is not handed over again.
    landuse->notify_change_active();
    EXPECT_EQ(view->count("set_landuse_palette"), 1u);

    // The setting dialog offers the class code, the elevation legend the elevation, colours only.
    CORVALegendSettingDialog dialog(*landuse->legend_value());
    ASSERT_TRUE(landuse->notify()->OnInitLegendSetting(*landuse->legend_value(), dialog));
    ASSERT_EQ(dialog.field_names().size(), 1u);
    EXPECT_EQ(dialog.field_names()[0].name, L"code");
    EXPECT_EQ(dialog.field_names()[0].type, lvt_uint8);
    EXPECT_EQ(dialog.get_pattern_type(), 1u);
    const intrusive_ptr<CORVALegendConnectorImpl> elevation = connector_of(L"Elevation");
    ASSERT_TRUE(elevation);
    ASSERT_TRUE(elevation->notify()->OnInitLegendSetting(*elevation->legend_value(), dialog));
    EXPECT_EQ(dialog.field_names()[0].name, L"elevation");
    EXPECT_EQ(dialog.field_names()[0].type, lvt_double);

    // An edited elevation legend becomes the view's colouring.
    view->clear_calls();
    elevation->notify()->OnLegendSettingChanged(*elevation->legend_value());
    EXPECT_EQ(view->count("set_elevation_legend"), 1u);
    EXPECT_EQ(view->count("set_landuse_palette"), 0u);

    // The elevation legend alone, for the picture.
    view->landuse[0] = 0;
    idle_twice();
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"Elevation"});
    table.advance(3000);
    pump();
    EXPECT_TRUE(write_window_png(table, ui->multi_legend_pane().m_hWnd, "StdLegends.Elevation"));
}
TEST_F(StdFrameTest, TheToolbarItemsShowTheActivePane)
{
    ASSERT_TRUE(load(menu_config, "std-frame-menu.xml",
                     "<configuration><toolBars><toolBar caption='Map'>"
                     "<item module='Std' command='print'/><item module='Std' command='showLatLonLine'/>"
                     "<item module='Std' command='showCompass'/><item module='Std' command='gripScroll'/>"
                     "<item module='Std' command='dragScroll'/><item module='Std' command='splitQuads'/>"
                     "<item module='Std' command='measureDistance'/><item module='Std' command='lightingMode'/>"
                     "<item module='Std' command='refresh'/><separator/>"
                     "<item module='Std' command='scale'/><item module='Std' command='zScale'/>"
                     "<item module='Std' command='surfaceAlpha'/>"
                     "</toolBar></toolBars></configuration>",
                     L"configuration"));
    // A pane 300 pixels high seen at 1 : 25000 with a 60 degree field of view.
    camera_location camera;
    camera.pose.fov = 60;
    camera.pose.radius = 6370000 + 300 * 0.00013229166666666665 * 25000 / std::tan(3.141592653589793 / 6);
    view->camera[0] = camera;
    view->zscale[0] = 30;
    ASSERT_TRUE(open_view());
    idle_twice();
    const auto item = [this](const wchar_t *name) {
        return CORVACustomCmdItemEnumerator(frame->toolbars(), mgr.FindCommandInfo(std_module, name)->id).GetNext();
    };
    auto *scale = dynamic_cast<CORVAScaleCmdItem *>(item(L"scale"));
    auto *zscale = dynamic_cast<CORVAZScaleCmdItem *>(item(L"zScale"));
    auto *ratio = dynamic_cast<CORVARatioCmdItem *>(item(L"surfaceAlpha"));
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(zscale, nullptr);
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(scale->box().GetValue(), 25000);
    EXPECT_EQ(zscale->box().GetValue(), 30);
    EXPECT_FLOAT_EQ(ratio->ratio(), 0.75f);
    // The plug-in's image list: the strip's three pictures and the host's 51 copied over them.
    EXPECT_GE(std_module->default_image_list().GetImageCount(), 54);

    view->alpha = 0.5f;
    camera.pose.radius = 6370000 + 300 * 0.00013229166666666665 * 5000 / std::tan(3.141592653589793 / 6);
    view->camera[0] = camera;
    idle();
    EXPECT_EQ(scale->box().GetValue(), 5000);
    EXPECT_FLOAT_EQ(ratio->ratio(), 0.5f);

    paint_host();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "StdFrame.Toolbar"));
}
TEST_F(StdFrameTest, PopupMenusOfTheWideMapAndTheTimeItem)
{
    ASSERT_TRUE(open_view());
    std::vector<std::vector<unsigned>> shown;
    std::vector<std::wstring> texts;
    platform::ui::set_popup_menu_answer([&](platform::HMENU menu, POINT, HWND) -> unsigned {
        std::vector<unsigned> ids;
        for (int i = 0; i < platform::ui::GetMenuItemCount(menu); ++i)
        {
            ids.push_back(platform::ui::GetMenuItemID(menu, i));
            wchar_t text[64] = {};
            platform::ui::GetMenuStringW(menu, static_cast<unsigned>(i), text, 64, platform::MF_BYPOSITION);
            texts.emplace_back(text);
        }
        shown.push_back(ids);
        return 0;
    });
    const auto id = [this](const wchar_t *name) { return mgr.FindCommandInfo(std_module, name)->id; };
    // Over a split pane the menu is another module's; over the wide map it is the dataset menu.
    EXPECT_FALSE(std_module->OnViewContextMenu(0, CPoint(10, 10)));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(std_module->OnViewContextMenu(4, CPoint(10, 10)));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<unsigned>{id(L"wideMapTexture"), id(L"wideMapVector")}));

    // A right click on the time item offers the current time.
    LRESULT result = 7;
    platform::ui::NMHDR header{};
    AFX_NOTIFY notify{&result, &header};
    const int rclick = static_cast<int>((platform::NM_RCLICK & 0xFFFF) | (platform::WM_NOTIFY << 16));
    ASSERT_TRUE(std_module->OnCmdMsg(id(L"globalTime"), rclick, &notify, nullptr));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], std::vector<unsigned>{id(L"setCurrentTime")});
    EXPECT_EQ(texts.back(), L"Set the current time");
    platform::ui::set_popup_menu_answer(nullptr);
}

TEST_F(StdFrameTest, ConfigToolBarOpensTheToolbarChooser)
{
    ASSERT_TRUE(open_view());
    bool chooser = false;
    table.set_modal_script({[&](HWND dlg) {
        chooser = dynamic_cast<CORVAToolBarDialog *>(CWnd::FromHandlePermanent(dlg)) != nullptr;
        table.send(dlg, platform::WM_COMMAND, static_cast<WPARAM>(platform::IDCANCEL), 0);
    }});
    const ORVACommandInfo *command = mgr.FindCommandInfo(std_module, L"configToolBar");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(std_module->OnCmdMsg(command->id, CN_COMMAND, nullptr, nullptr));
    table.set_modal_script({});
    EXPECT_TRUE(chooser);
    // Bound with an update that sets nothing: enabled, no mark.
    CCmdUI ui;
    ui.m_nID = command->id;
    ui.DoUpdate(std_module, true);
    EXPECT_TRUE(ui.m_state.enabled);
    EXPECT_FALSE(ui.m_state.check_set);
}

TEST_F(StdFrameTest, MovieOutputOpensTheSettingsOverTheMainView)
{
    ASSERT_TRUE(open_view());
    std::wstring caption;
    size_t rows = 0;
    table.set_modal_script({[&](HWND dlg) {
        auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
        ASSERT_NE(dialog, nullptr);
        caption = table.stored_text(dlg);
        rows = dialog->m_item->m_entries.size();
        EXPECT_TRUE(write_window_png(table, dlg, "StdFrame.MovieSettings"));
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    const ORVACommandInfo *movie = mgr.FindCommandInfo(std_module, L"movieOutput");
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(std_module->OnCmdMsg(movie->id, CN_COMMAND, nullptr, nullptr));
    table.set_modal_script({});
    EXPECT_FALSE(caption.empty());
    // The plug-in's sampler adds no option rows of its own: the dialog's rows end with an entry
    // that closes the map, nothing after the file type.
    EXPECT_GT(rows, 0u);
}
} // namespace
} // namespace ORVA::shell_tests
