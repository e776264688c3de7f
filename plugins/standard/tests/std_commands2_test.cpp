// The standard plug-in's dataset category menus and the commands that hand work to the host's
// tools (printing, the time item, the buildings switch, the scrolling tool, undo and redo),
// routed through its message map over a recording 3-D view and the application's dataset
// manager with a few named categories.
#include "recording_view3d.h"

#include <orva/geodata/dataset_manager.h>
#include <orva/geodata/handler.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/app.h>
#include <orva/ui/datetime_ctrl.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/make_movie.h>
#include <orva/ui/menu.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/print.h>

#include <orva/frame.h>

#include <platform/gdi_records.h>
#include <platform/link_opener.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ORVA
{
namespace
{
namespace fs = std::filesystem;
// The value boxes' notification code.
constexpr unsigned kStdValueNotify = static_cast<unsigned>(-1000);

std::string std_test_output()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    const fs::path path = dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::temp_directory_path();
    fs::create_directories(path);
    return path.string();
}

std::string std_test_tool(const std::string &command)
{
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The application with its dataset manager: imagery "aerial" and "relief", vector layers "roads"
// and "housingMap" after each dataset's default category 0. The library's and the plug-in's
// English texts.
class std_commands2_environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
        app = std::make_unique<CORVAApp>();
        auto *datasets = new dataset_mgr_impl(nullptr);
        app->dataset_mgr() = intrusive_ptr<dataset_manager_interface>(datasets);
        ASSERT_TRUE(datasets->initialize());
        for (const wchar_t *name : {L"aerial", L"relief"})
            datasets->texture_dataset()->add_category(name);
        for (const wchar_t *name : {L"roads", L"housingMap"})
            datasets->vector_dataset()->add_category(name);
    }
    void TearDown() override
    {
        if (app && app->dataset_mgr())
            app->dataset_mgr()->terminate();
        app.reset();
    }
    std::unique_ptr<CORVAApp> app;
};
const ::testing::Environment *const g_std_commands2_environment =
    ::testing::AddGlobalTestEnvironment(new std_commands2_environment);

// The recording view with the pane state the commands set: texture categories, vector layers
// and their variants per pane, and an off-screen render in one colour.
class std_dataset_view : public ui_test::recording_view3d
{
public:
    int texture[5] = {0, 0, 0, 0, 0};
    uint16_t layers[5] = {}, variants[5] = {};
    int index(int pane) const
    {
        const int p = resolve_pane(pane);
        return p < 0 ? 0 : p;
    }
    int get_pane_texture_category(int pane) override { return texture[index(pane)]; }
    bool set_pane_texture_category(int category, int pane) override
    {
        recording_view3d::set_pane_texture_category(category, pane);
        return texture[index(pane)] = category, true;
    }
    bool set_pane_vector_layer(int bit, bool on, int pane) override
    {
        recording_view3d::set_pane_vector_layer(bit, on, pane);
        note_cursor("layer");
        layers[index(pane)] =
            static_cast<uint16_t>(on ? layers[index(pane)] | 1u << bit : layers[index(pane)] & ~(1u << bit));
        return true;
    }
    bool get_pane_vector_layer(int bit, int pane) override { return (layers[index(pane)] >> bit & 1) != 0; }
    uint16_t get_pane_vector_layers(int pane) override { return layers[index(pane)]; }
    bool set_pane_vector_variant(int bit, bool on, int pane) override
    {
        recording_view3d::set_pane_vector_variant(bit, on, pane);
        variants[index(pane)] = static_cast<uint16_t>(on ? variants[index(pane)] | 1u << bit
                                                         : variants[index(pane)] & ~(1u << bit));
        return true;
    }
    // The variant counts only where its layer is shown.
    bool get_pane_vector_variant(int bit, int pane) override
    {
        return ((layers[index(pane)] & variants[index(pane)]) >> bit & 1) != 0;
    }
    bool render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out,
                          const systime *view_time, const systime *frame_time, int pane) override
    {
        recording_view3d::render_offscreen(device_context, size, dpi, out, view_time, frame_time, pane);
        note_cursor("render");
        // As the renderer does: the context is the pixels of the page bitmap (blue, green, red).
        const auto *target = static_cast<const platform::bitmap_context *>(device_context);
        if (target == nullptr || target->pixels == nullptr || target->stride < 4 * size.width)
            return false;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                std::uint8_t *p = target->pixels + static_cast<std::ptrdiff_t>(y) * target->stride + 4 * x;
                p[0] = 70;
                p[1] = 120;
                p[2] = 40;
                p[3] = 255;
            }
        if (out != nullptr)
        {
            *out = offscreen_result{};
            out->count = 1;
            out->entries[0].pane = 0;
            out->entries[0].rect = {0, 0, size.width, size.height};
        }
        return true;
    }
    // The cursor of the window table while the view was asked to purge, to set the exaggeration,
    // to show a vector layer and to render.
    std::vector<std::string> waits;
    void note_cursor(const char *what)
    {
        platform::ui::window_table *t = platform::ui::window_table::current();
        waits.push_back(std::string(what) +
                        (t != nullptr && t->cursor() == platform::IDC_WAIT ? " wait" : " plain"));
    }
    void purge_all() override
    {
        recording_view3d::purge_all();
        note_cursor("purge");
    }
    bool set_zscale(unsigned zscale, int pane) override
    {
        note_cursor("zscale");
        return recording_view3d::set_zscale(zscale, pane);
    }
    std::optional<view_time> time;
    bool get_view_time(view_time *out) override
    {
        if (!time)
            return false;
        *out = *time;
        return true;
    }
};

// One controller step that can be undone but not redone.
struct std_undo_step : controller
{
    int undos = 0;
    bool CanUndo() const override { return true; }
    bool CanRedo() const override { return false; }
    bool OnUndo() override { return ++undos, true; }
};

// A map tool waiting in its one step.
struct std_waiting_tool : handler
{
    std_undo_step *step = nullptr;
    void handler_main() override
    {
        std_undo_step own;
        step = &own;
        start(own);
        step = nullptr;
    }
};

class StdCommands2Test : public ::testing::Test
{
protected:
    platform::ui::window_table table;
    CORVAModuleMgr mgr;
    CORVAModule *module = nullptr;
    intrusive_ptr<std_dataset_view> view{new std_dataset_view};

    void SetUp() override
    {
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        // The command texts of the plug-in's resources, now that its table is loaded.
        ASSERT_TRUE(module->get_resource_mgr()->initialize(nullptr));
        mgr.UpdateCommandText(module, module->get_resource_mgr());
        mgr.post_load_modules();
        view->options = view_options{};
        view->set_pane_rect(0, {0, 0, 160, 120});
        view->set_pane_rect(4, {0, 0, 80, 80});
        mgr.set_active_view(nullptr, view);
        ASSERT_TRUE(module->OnCreate());
    }
    unsigned id(const wchar_t *name) const { return mgr.FindCommandInfo(module, name)->id; }
    bool run(unsigned command) { return module->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr); }
    bool run(const wchar_t *name) { return run(id(name)); }
    CCmdUI::state update(unsigned command)
    {
        CCmdUI ui;
        ui.m_nID = command;
        ui.DoUpdate(module, true);
        return ui.m_state;
    }
    CCmdUI::state update(const wchar_t *name) { return update(id(name)); }
    // A popup with the placeholders of the four dataset ranges, as the menu resources give them.
    std::vector<std::pair<std::wstring, unsigned>> open_dataset_popup()
    {
        CMenu menu;
        EXPECT_TRUE(menu.CreatePopupMenu());
        for (const wchar_t *name : {L"viewTexture", L"viewVector", L"wideMapTexture", L"wideMapVector"})
            menu.AppendMenu(platform::MF_STRING, id(name), L"placeholder");
        module->OnInitMenuPopup(&menu, 0, false);
        std::vector<std::pair<std::wstring, unsigned>> items;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        {
            CStringW text;
            menu.GetMenuString(static_cast<unsigned>(i), text, platform::MF_BYPOSITION);
            items.emplace_back(text.GetString(), menu.GetMenuItemID(i));
        }
        return items;
    }
};

TEST_F(StdCommands2Test, DatasetRangesListTheCategoriesAndSwitchThem)
{
    const unsigned texture = id(L"viewTexture"), vector = id(L"viewVector");
    const unsigned wide_texture = id(L"wideMapTexture"), wide_vector = id(L"wideMapVector");
    // Each range: its caption standing for "none", then the categories after the default one.
    using items = std::vector<std::pair<std::wstring, unsigned>>;
    EXPECT_EQ(open_dataset_popup(), (items{{L"Texture", texture},
                                           {L"aerial", texture + 1},
                                           {L"relief", texture + 2},
                                           {L"Vector", vector},
                                           {L"roads", vector + 1},
                                           {L"housingMap", vector + 2},
                                           {L"Texture", wide_texture},
                                           {L"aerial", wide_texture + 1},
                                           {L"relief", wide_texture + 2},
                                           {L"Vector", wide_vector},
                                           {L"roads", wide_vector + 1},
                                           {L"housingMap", wide_vector + 2}}));

    // A texture category is set, and choosing it again goes back to category 0.
    ASSERT_TRUE(run(texture + 2));
    EXPECT_EQ(view->texture[0], 2);
    EXPECT_EQ(update(texture + 2).check, 1);
    EXPECT_EQ(update(texture + 1).check, 0);
    ASSERT_TRUE(run(texture + 2));
    EXPECT_EQ(view->texture[0], 0);
    // The leading entry shows no texture category, which lets elevation colours be chosen.
    ASSERT_TRUE(run(texture));
    EXPECT_EQ(view->texture[0], -1);
    EXPECT_EQ(update(texture).check, 1);
    EXPECT_TRUE(update(L"viewElevationColor").enabled);
    // The wide map's range works on pane 4 only.
    ASSERT_TRUE(run(wide_texture + 1));
    EXPECT_EQ(view->texture[4], 1);
    EXPECT_EQ(view->texture[0], -1);

    // Vector layers toggle; the leading entry is checked while no layer is shown.
    EXPECT_EQ(update(vector).check, 1);
    ASSERT_TRUE(run(vector + 1));
    EXPECT_EQ(view->layers[0], 1u << 1);
    EXPECT_EQ(update(vector + 1).check, 1);
    EXPECT_EQ(update(vector).check, 0);
    ASSERT_TRUE(run(vector + 1));
    EXPECT_EQ(update(vector + 1).check, 0);
    ASSERT_TRUE(run(wide_vector + 2));
    EXPECT_NE(view->layers[4] & 1u << 2, 0u);

    // Status texts: the range's extra guidance with the category's name, none for the placeholder.
    CStringW text;
    ASSERT_TRUE(module->GetMessageString(texture + 1, text));
    EXPECT_EQ(text, L"Shows the imagery aerial in the active pane");
    ASSERT_TRUE(module->GetMessageString(wide_vector + 2, text));
    EXPECT_EQ(text, L"Shows or hides the map layer housingMap in the wide map");
    text = L"kept";
    EXPECT_FALSE(module->GetMessageString(texture, text));
    EXPECT_FALSE(module->GetMessageString(id(L"showCompass"), text));
    EXPECT_EQ(text, L"kept");
}

TEST_F(StdCommands2Test, BuildingsFollowTheHousingLayer)
{
    // Category 2 of the vector dataset is "housingMap".
    EXPECT_FALSE(update(L"showBuildings").enabled);
    view->layers[0] = 1u << 2;
    CCmdUI::state state = update(L"showBuildings");
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.check, 0);
    ASSERT_TRUE(run(L"showBuildings"));
    EXPECT_EQ(view->texts({"set_pane_vector_variant"}),
              std::vector<std::string>{"set_pane_vector_variant(2, true, -2)"});
    EXPECT_EQ(update(L"showBuildings").check, 1);
    ASSERT_TRUE(run(L"showBuildings"));
    EXPECT_EQ(update(L"showBuildings").check, 0);
}

TEST_F(StdCommands2Test, ScrollModeEndsTheToolAndUndoReachesItsStep)
{
    CORVAHandlerMgr handlers;
    platform::ui::window_class view_class;
    view_class.name = L"StdCommands2View";
    table.register_class(view_class);
    platform::ui::window_params params;
    params.class_name = L"StdCommands2View";
    params.style = platform::WS_VISIBLE | platform::WS_POPUP;
    params.rect = platform::RECT{0, 0, 160, 120};
    const HWND window =
        table.create_window(params,
                            [&](HWND w, unsigned message, WPARAM wparam, LPARAM lparam)
                            {
                                bool handled = false;
                                const LRESULT result = handlers.wndproc(message, wparam, lparam, handled);
                                return handled ? result : table.default_handling(w, message, wparam, lparam);
                            });
    handlers.initialize(window, view);
    mgr.initialize(nullptr, &handlers);

    // No tool: plain scrolling is checked, nothing to undo.
    EXPECT_EQ(update(L"scrollMode").check, 1);
    EXPECT_FALSE(update(L"undo").enabled);
    EXPECT_FALSE(update(L"redo").enabled);

    auto *tool = new std_waiting_tool;
    ASSERT_TRUE(handlers.start(tool));
    table.run_waiting();
    ASSERT_NE(tool->step, nullptr);
    const CCmdUI::state scroll = update(L"scrollMode");
    EXPECT_EQ(scroll.check, 0);
    EXPECT_TRUE(scroll.enabled);
    EXPECT_TRUE(update(L"undo").enabled);
    EXPECT_FALSE(update(L"redo").enabled);
    ASSERT_TRUE(run(L"undo"));
    EXPECT_EQ(tool->step->undos, 1);

    ASSERT_TRUE(run(L"scrollMode"));
    EXPECT_EQ(handlers.active_handler(), nullptr);
    EXPECT_EQ(update(L"scrollMode").check, 1);
    EXPECT_FALSE(update(L"undo").enabled);
    mgr.cleanup();
    handlers.terminate();
    table.destroy_window(window);
}

TEST_F(StdCommands2Test, TheTimeItemOverridesTheViewTime)
{
    const int changed = static_cast<int>((static_cast<unsigned>(CORVADateTimeCtrl::kChanged) & 0xFFFF) |
                                         (platform::WM_NOTIFY << 16));
    NMORVADATETIME change{};
    change.time = systime(2026, 7, 1, 9, 30, 0, 0).value();
    LRESULT result = 7;
    AFX_NOTIFY notify{&result, &change.hdr};
    ASSERT_TRUE(module->OnCmdMsg(id(L"globalTime"), changed, &notify, nullptr));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(view->count("begin_time_override"), 1u);
    // An item without a time ends the override.
    change.flag = true;
    ASSERT_TRUE(module->OnCmdMsg(id(L"globalTime"), changed, &notify, nullptr));
    EXPECT_EQ(view->count("end_time_override"), 1u);
    EXPECT_EQ(view->count("begin_time_override"), 1u);

    // The items are off while another component holds the view's time.
    int other = 0;
    view->time = view_time{systime(int64_t(0)), &other, 0};
    EXPECT_FALSE(update(L"globalTime").enabled);
    EXPECT_FALSE(update(L"setCurrentTime").enabled);
    view->time = view_time{systime(int64_t(0)), nullptr, 0};
    EXPECT_TRUE(update(L"globalTime").enabled);
}

TEST_F(StdCommands2Test, LongStepsRunUnderTheWaitCursor)
{
    view->waits.clear();
    ASSERT_TRUE(run(L"refresh"));
    open_dataset_popup();
    ASSERT_TRUE(run(id(L"viewVector") + 1));
    const int code = static_cast<int>((kStdValueNotify & 0xFFFF) | (platform::WM_NOTIFY << 16));
    struct
    {
        platform::ui::NMHDR hdr;
        int32_t value;
    } level{{}, 40};
    LRESULT result = 7;
    AFX_NOTIFY notify{&result, &level.hdr};
    ASSERT_TRUE(module->OnCmdMsg(id(L"zScale"), code, &notify, nullptr));
    // The vector toggle hides every other layer first, each under the wait cursor.
    ASSERT_FALSE(view->waits.empty());
    for (const std::string &wait : view->waits)
        EXPECT_NE(wait.find(" wait"), std::string::npos) << wait;
    EXPECT_EQ(view->waits.front(), "purge wait");
    EXPECT_EQ(view->waits.back(), "zscale wait");
    EXPECT_NE(table.cursor(), platform::IDC_WAIT) << "put back afterwards";
}

std::vector<std::wstring> g_std_boxes;

TEST_F(StdCommands2Test, AHelpFileTheOpenerCannotOpenIsReported)
{
    const fs::path file =
        fs::temp_directory_path() / ("std_commands2_help_" + std::to_string(::getpid()) + ".xml");
    {
        std::FILE *out = std::fopen(file.string().c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("<settings><settings><helpFileName1>https://example.org/help</helpFileName1></settings></"
                   "settings>",
                   out);
        std::fclose(out);
    }
    CORVAApp *app = ORVAGetApp();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->DefaultConfig().loadDocument(pathname(CStringW(file.wstring().c_str())), nullptr, false,
                                                  false, L"settings"));
    fs::remove(file);
    ASSERT_TRUE(module->OnCreate());
    EXPECT_TRUE(update(L"showHelp1").enabled);
    EXPECT_FALSE(update(L"showHelp2").enabled);

    g_std_boxes.clear();
    const message_box_handler previous_box = set_message_box_handler(
        [](const wchar_t *text, unsigned)
        {
            g_std_boxes.emplace_back(text);
            return 1;
        });
    const platform::spawn_function previous_spawn =
        platform::set_spawn_function([](const std::string &, const std::vector<std::string> &) { return 2; });
    ASSERT_TRUE(run(L"showHelp1"));
    platform::set_spawn_function(previous_spawn);
    set_message_box_handler(previous_box);
    EXPECT_EQ(g_std_boxes,
              std::vector<std::wstring>{L"The help file https://example.org/help could not be opened."});
    app->DefaultConfig() = xml::CConfiguration();
}

std::vector<std::vector<std::string>> g_std_opened;

TEST_F(StdCommands2Test, AZeroHeightPaneOpensTheMapAtItsLowestLevel)
{
    const fs::path file =
        fs::temp_directory_path() / ("std_commands2_maps_" + std::to_string(::getpid()) + ".xml");
    {
        std::FILE *out = std::fopen(file.string().c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("<resources><onlineMaps><map url='https://maps.example/%z/%Z/%b/%l' caption='Test map' "
                   "minLevel='3' type='red'/></onlineMaps></resources>",
                   out);
        std::fclose(out);
    }
    CORVAApp *app = ORVAGetApp();
    ASSERT_TRUE(app->globalRes().loadDocument(pathname(CStringW(file.wstring().c_str())), nullptr, false,
                                              false, L"resources"));
    fs::remove(file);
    ASSERT_TRUE(module->OnCreate());
    EXPECT_TRUE(update(L"onlineMap1").enabled);
    EXPECT_FALSE(update(L"onlineMap2").enabled);

    // Looking into the sky from a pane without height: the camera's target, zoom -1 raised to 3.
    view->set_pane_rect(0, {0, 0, 160, 0});
    camera_location camera;
    camera.pose.fov = 60;
    camera.target = {6370000, 0, 0};
    view->camera[0] = camera;
    g_std_opened.clear();
    const platform::spawn_function previous = platform::set_spawn_function(
        [](const std::string &program, const std::vector<std::string> &arguments)
        {
            std::vector<std::string> call{program};
            call.insert(call.end(), arguments.begin(), arguments.end());
            g_std_opened.push_back(call);
            return 0;
        });
    ASSERT_TRUE(run(L"onlineMap1"));
    platform::set_spawn_function(previous);
    ASSERT_EQ(g_std_opened.size(), 1u);
    EXPECT_EQ(g_std_opened[0],
              (std::vector<std::string>{"xdg-open", "https://maps.example/3/4/0.000000/0.000000"}));
    // The onlineMap button now means the map last used.
    EXPECT_TRUE(update(L"onlineMap").enabled);
    app->globalRes() = xml::CConfiguration();
}

// A print dialog that prints to a PDF file and has no default printer.
struct std_pdf_printer final : print_dialog_service
{
    fs::path file;
    print_settings seen;
    int runs = 0;
    int run(print_settings &settings, unsigned long, platform::HWND) override
    {
        ++runs;
        seen = settings;
        settings.printer.clear();
        settings.output_file = file.wstring();
        settings.dpi = 150;
        return platform::IDOK;
    }
    bool default_printer(std::wstring &name) override
    {
        name.clear();
        return false;
    }
    bool send_to_printer(const std::wstring &, const std::wstring &, const unsigned char *,
                         std::size_t) override
    {
        return false;
    }
};

TEST_F(StdCommands2Test, PrintWritesTheActivePaneOnLandscapeA4)
{
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils are not installed";
    const print_settings saved = application_print_settings();
    application_print_settings() = print_settings{};
    std_pdf_printer printer;
    printer.file = fs::temp_directory_path() / ("orva_std_print_" + std::to_string(::getpid()) + ".pdf");
    print_dialog_service *previous = set_print_dialog_service(&printer);
    ASSERT_TRUE(run(L"print"));
    set_print_dialog_service(previous);
    application_print_settings() = saved;

    EXPECT_EQ(printer.runs, 1);
    EXPECT_EQ(printer.seen.paper_size, DMPAPER_A4);
    EXPECT_EQ(printer.seen.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(view->count("render_offscreen"), 1u);
    EXPECT_EQ(view->waits, std::vector<std::string>{"render wait"});
    ASSERT_TRUE(fs::exists(printer.file));
    const std::string info = std_test_tool("pdfinfo '" + printer.file.string() + "'");
    double width = 0, height = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, 842, 0.5);
    EXPECT_NEAR(height, 595, 0.5);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    std_test_tool("pdftoppm -png -r 40 -singlefile '" + printer.file.string() + "' '" + std_test_output() +
                  "/StdCommands.printed'");
    fs::remove(printer.file);

    // A cancelled dialog prints nothing.
    struct cancel final : print_dialog_service
    {
        int run(print_settings &, unsigned long, platform::HWND) override { return platform::IDCANCEL; }
        bool default_printer(std::wstring &) override { return false; }
        bool send_to_printer(const std::wstring &, const std::wstring &, const unsigned char *,
                             std::size_t) override
        {
            return false;
        }
    } cancelled;
    previous = set_print_dialog_service(&cancelled);
    view->clear_calls();
    ASSERT_TRUE(run(L"print"));
    set_print_dialog_service(previous);
    EXPECT_EQ(view->count("render_offscreen"), 0u);
}
// The movie command's export, without the map view's overlay and with black frames of the
// recording view: the file type chosen in the dialog (or the suffix typed) picks the writer, and
// the file is what ffprobe says it is, with the frames asked for.
struct std_movie_host final : CORVAMovieHost
{
    explicit std_movie_host(intrusive_ptr<view3d> v) : view(std::move(v)), previous(SetCurrent(this)) {}
    ~std_movie_host() override { SetCurrent(previous); }
    intrusive_ptr<view3d> MainView() override { return view; }
    bool InitRenderer(render_bitmap_context &, platform::bitmap_context *, int,
                      const intrusive_ptr<view3d> &) override
    {
        return true;
    }
    bool CreateViewDisabler() override { return true; }
    void BlurInViewDisabler() override {}
    void DestroyViewDisabler() override {}
    intrusive_ptr<view3d> view;
    CORVAMovieHost *previous;
};

TEST_F(StdCommands2Test, TheMoviesTypeIsTheOneChosen)
{
    if (std_test_tool("command -v ffprobe").empty())
        GTEST_SKIP() << "ffprobe is needed to read the movie back";
    view->painter = [](const ui_test::recording_view3d::render_request &) { return true; };
    std_movie_host host(view);
    const fs::path folder = fs::temp_directory_path() / ("orva_std_movie_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const struct
    {
        const wchar_t *typed; // the name row, as typed
        int chosen;           // the type row chosen afterwards, or -1
        const char *written;
        const char *format;
        const char *codec;
    } cases[] = {{L"Rivora", CORVAMakeMovie::FileTypeMPEG4, "Rivora.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264"},
                 {L"Rivora.mp4", CORVAMakeMovie::FileTypeWMV, "Rivora.wmv", "asf", "wmv2"},
                 {L"typed.mp4", -1, "typed.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264"},
                 {L"typed.wmv", -1, "typed.wmv", "asf", "wmv2"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.written);
        table.set_modal_script(
            {[&](HWND dlg)
             {
                 auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
                 ASSERT_NE(dialog, nullptr);
                 CMakeMoviePropertyItemImpl &item = *dialog->m_item;
                 // Two seconds of 360 x 270 at 30 frames a second.
                 *item.m_folder = pathname((folder.wstring() + L"/").c_str());
                 *item.m_outputTotalTime = systime(int64_t{2000});
                 *item.m_size = CORVAMakeMovie::MovieSize360x270;
                 *item.m_fileName = c.typed;
                 CORVAPropertyExchangeEdit typed(&item.m_fileName, nullptr, nullptr);
                 item.OnPropAfterEdit(typed);
                 if (c.chosen >= 0)
                 {
                     *item.m_fileType = c.chosen;
                     CORVAPropertySIExchangeCombo chosen(&item.m_fileType, nullptr, c.chosen);
                     item.OnPropAfterEdit(chosen);
                 }
                 table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
             }});
        ASSERT_TRUE(run(L"movieOutput"));
        table.set_modal_script({});
        const std::string file = (folder / c.written).string();
        ASSERT_TRUE(fs::exists(file));
        auto probe = [&](const char *entries)
        {
            std::string out =
                std_test_tool("ffprobe -v error -count_frames -select_streams v:0 -show_entries " +
                              std::string(entries) + " -of default=nw=1:nk=1 '" + file + "'");
            while (!out.empty() && out.back() == '\n')
                out.pop_back();
            return out;
        };
        EXPECT_EQ(probe("format=format_name"), c.format);
        EXPECT_EQ(probe("stream=codec_name"), c.codec);
        // The frames at 0, 33, 66, 100, ... 2000 ms: 61 of them over 2 s. (The container's own
        // duration differs: ASF starts its video after a short offset and rounds its silent sound
        // up.)
        EXPECT_EQ(probe("stream=nb_read_frames"), "61");
        const std::string times = probe("frame=best_effort_timestamp_time");
        const double first = std::atof(times.c_str());
        const double last = std::atof(times.c_str() + times.rfind('\n') + 1);
        EXPECT_NEAR(last - first, 2.0, 0.01) << times;
        fs::remove(file);
    }
    fs::remove_all(folder);
}
} // namespace
} // namespace ORVA
