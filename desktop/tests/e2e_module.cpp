// The test plug-in of the desktop's start-up tests (e2e64.plg): one module "e2e" that writes the
// shell's calls to standard output as "module=<call>" lines, in the order they come. With
// E2E_REFUSE_COMMAND_LINE set it rejects the command line, which fails the frame's loading. Over
// the command socket it takes e2e("ping") and e2e("close"), which closes the main frame; it has
// one command, "e2eAbout", for the menu bar, and writes one value into its module settings.
// e2e("seams") writes, for every seam the program installs at start-up, a "seam=<setter>|native"
// or "seam=<setter>|default" line: what the running program has installed. e2e("editline") starts
// the library's vertex editor, whose every edit is one undo step of the running tool, on a magenta
// line of two points across the middle of the view, so that a screen test can move a vertex with
// the pointer and take it back with the shell's Undo.
#include <orva/frame.h>
#include <orva/resource_mgr.h>
#include <orva/ui/app.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/edit_polyline_controller.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/module.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/view.h>
#include <orva/ui/wnd.h>

#include <orva/scene/view3d.h>

#include <platform/clipboard.h>
#include <platform/icons.h>
#include <platform/ui/common_dialogs.h>
#include <platform/ui/menus.h>
#include <platform/ui/message_box.h>
#include <platform/ui/printer.h>
#include <platform/win32_codes.h>

#include <platform/utf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void e2e_line(const std::string &call)
{
    std::printf("module=%s\n", call.c_str());
    std::fflush(stdout);
}

// A seam asked through its setter, which gives back what was installed; it is put back at once.
template <class Setter, class Value> Value installed(Setter set, Value empty)
{
    Value current = set(empty);
    Value again = set(current);
    (void)again;
    return current;
}

void e2e_seam(const char *setter, bool native)
{
    e2e_line(std::string("seam|") + setter + (native ? "|native" : "|default"));
}

void e2e_seams()
{
    namespace pui = platform::ui;
    e2e_seam("set_message_box_service", pui::get_message_box_service() != nullptr);
    e2e_seam("set_print_dialog_service", pui::get_print_dialog_service() != nullptr);
    e2e_seam("set_common_dialog_service", pui::get_common_dialog_service() != nullptr);
    e2e_seam("set_popup_menu_answer",
             static_cast<bool>(installed(pui::set_popup_menu_answer, pui::popup_menu_answer())));
    e2e_seam("set_clipboard_provider", platform::get_clipboard_provider() != nullptr);
    e2e_seam("set_icon_factory", installed(platform::set_icon_factory, platform::icon_factory()) != nullptr);
    e2e_seam("set_ratio_ctrl_factory",
             static_cast<bool>(installed(ORVA::set_ratio_ctrl_factory, ORVA::ratio_ctrl_factory())));
    e2e_seam("set_datetime_ctrl_factory",
             static_cast<bool>(installed(ORVA::set_datetime_ctrl_factory, ORVA::datetime_ctrl_factory())));
    e2e_seam("set_animation_slider_factory", static_cast<bool>(installed(ORVA::set_animation_slider_factory,
                                                                         ORVA::animation_slider_factory())));
    e2e_seam("SetToolTipFactory", installed(&ORVA::CORVACoordinateSystemDialog::SetToolTipFactory,
                                            ORVA::CORVACoordinateSystemDialog::tooltip_factory()) != nullptr);
    // The map view's renderer is the real one unless a test replaced it.
    e2e_seam("set_glview_factory", installed(ORVA::set_glview_factory, ORVA::glview_factory()) == nullptr);
    // The balloon is the system's own window unless a test replaced it: null gives back the
    // system's, so the second swap names it.
    {
        const ORVA::KML::Kml::balloon_factory current = ORVA::KML::Kml::set_balloon_factory(nullptr);
        const ORVA::KML::Kml::balloon_factory system = ORVA::KML::Kml::set_balloon_factory(current);
        e2e_seam("set_balloon_factory", current == system);
    }
    // The kernel's boxes go through the application (and so to the system's box), not to the
    // console: null gives back the console's handler.
    {
        const ORVA::message_box_handler current = ORVA::set_message_box_handler(nullptr);
        const ORVA::message_box_handler console = ORVA::set_message_box_handler(current);
        e2e_seam("set_message_box_handler", current != console);
    }
}

// The vertex editor on a line from two fifths to three fifths of the active pane's width, at half
// its height; it ends when the user ends it (Enter, Escape).
class e2e_line_tool : public ORVA::CORVAHandler
{
public:
    explicit e2e_line_tool(ORVA::CORVAModule &module) : CORVAHandler(module) {}

protected:
    void handler_main() override
    {
        using Tool = ORVA::CORVAEditPolyLineController;
        const ORVA::intrusive_ptr<ORVA::view3d> &view = active_view3d();
        platform::RECT pane{};
        if (!view || !view->get_pane_rect(&pane, -2))
            return;
        ORVA::latlon_line_t line;
        const int width = pane.right - pane.left;
        for (const int x : {pane.left + width * 2 / 5, pane.left + width * 3 / 5})
        {
            ORVA::latlonalt ground;
            if (!view->window_to_latlonalt(platform::POINT{x, (pane.top + pane.bottom) / 2}, &ground, -2))
                return;
            line.push_back(ground);
        }
        Tool::UndoableLatLonDataInfo store(line, 0, 0);
        const ORVA::color_4<float> magenta{1.0f, 0.0f, 1.0f, 1.0f};
        Tool::Info info(module(), Tool::EditVertices, &store, ORVA::shape_line_style{0, 3, {255, 0, 255, 255}},
                        magenta, magenta, false, 1.0);
        Tool tool(info);
        e2e_line("editline|started");
        e2e_line(start(tool) ? "editline|ended" : "editline|cancelled");
    }
};

const ORVA::resource_id_name_pair kE2eNoIds[] = {{0, nullptr}};
const ORVA::resource_initialize_data kE2eTexts = {kE2eNoIds, 1, 1, kE2eNoIds, 1, kE2eNoIds, 1};
// The module's texts, "e2e.res.xml" of the language folder (the command's caption).
ORVA::resource_mgr g_e2e_resources(L"e2e.res.xml", kE2eTexts);

unsigned g_e2e_about = 0;
const ORVA::ORVACommandNameDef kE2eCommands[] = {{&g_e2e_about, L"e2eAbout", nullptr},
                                                 {nullptr, nullptr, nullptr}};

class e2e_module : public ORVA::CORVAModule
{
public:
    explicit e2e_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"e2e", mgr, nullptr) {}
    // Modules go last to first: the UI manager, the first module, is still there.
    ~e2e_module() override
    {
        e2e_line(std::string("deleted|uimgr=") + (mgr().find_module(L"uimgr") ? "alive" : "gone"));
    }

    void OnLoadModule() override
    {
        e2e_line("OnLoadModule");
        CORVAModule::OnLoadModule();
    }
    const ORVA::ORVACommandNameDef *GetCommandNameDef() override { return kE2eCommands; }
    ORVA::resource_mgr *get_resource_mgr() override { return &g_e2e_resources; }
    bool OnDdeExecute(const ORVA::CStringW &name, const std::vector<ORVA::CStringW> &args) override
    {
        if (name != L"e2e" || args.size() != 1)
            return false;
        e2e_line("OnDdeExecute|" + platform::to_utf8(args[0].GetString()));
        if (args[0] == L"seams")
        {
            e2e_seams();
            return true;
        }
        if (args[0] == L"editline")
        {
            ORVA::CORVAHandlerMgr *tools = handler_mgr();
            if (tools == nullptr)
                return false;
            tools->start(new e2e_line_tool(*this));
            return true;
        }
        if (args[0] == L"close")
        {
            ORVA::CWnd *frame = ORVA::AfxGetMainWnd();
            if (frame == nullptr)
                return false;
            frame->PostMessage(platform::WM_CLOSE);
        }
        return args[0] == L"ping" || args[0] == L"close";
    }
    bool OnCreate() override
    {
        e2e_line("OnCreate");
        moduleConfig().putString(L"e2e", L"written", L"by the test module");
        return CORVAModule::OnCreate();
    }
    bool ProcessCommandLine(std::vector<ORVA::CStringW> & /*args*/) override
    {
        const bool refuse = std::getenv("E2E_REFUSE_COMMAND_LINE") != nullptr;
        e2e_line(refuse ? "ProcessCommandLine|refused" : "ProcessCommandLine");
        return !refuse;
    }
    void OnPreDestroy() override { e2e_line("OnPreDestroy"); }
    bool OnDestroy() override
    {
        e2e_line("OnDestroy");
        return CORVAModule::OnDestroy();
    }
    void OnExitInstance() override
    {
        e2e_line("OnExitInstance");
        CORVAModule::OnExitInstance();
    }
    int DoMessageBox(const wchar_t *text, unsigned /*type*/, unsigned /*help*/, bool &handled) override
    {
        e2e_line("DoMessageBox|" + platform::to_utf8(text != nullptr ? text : L""));
        handled = true;
        return 1;
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) ORVA::CORVAModule *ORVAInitModule(ORVA::CORVAModuleMgr *mgr)
{
    return new e2e_module(*mgr);
}
