// The probe plug-in of the standard plug-in's screen test (stdprobe64.plg), loaded after "std":
// over the command socket stdprobe("<command>") posts that command of the module "Std" to the main
// frame, and when the settings sheet asks the modules for their pages it writes the sheet's tree
// as the modules before it made it, one "tree=<indent><text>" line per item, to standard output.
// stdprobe("camera") writes where the active view looks, "camera=<latitude> <longitude>" in degrees;
// stdprobe("scale") writes the map scale the active pane shows, "scale=<denominator>", as the
// scale item reckons it.
// stdprobe("controls") writes the controls of the active window, one "control=<id> <left> <top>
// <right> <bottom> <text>" line each in screen coordinates, then "controls-end"; stdprobe("panes")
// writes the controls of the dialogs the frame's shown panes hold as such lines, then "panes-end".
// stdprobe("focus") writes the text of the window that has the keyboard focus, "focus=<text>".
// stdprobe("pane") writes the active pane's rectangle on the screen, "pane=<left> <top> <right>
// <bottom>".
// stdprobe("tool") writes whether a tool runs in the frame, "tool=1" or "tool=0": a command posted
// by an earlier stdprobe has been carried out once its tool runs.
#include "std_scale.h"

#include <orva/scene/view3d.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/property_pages.h>
#include <orva/ui/view.h>
#include <orva/ui/winapp.h>
#include <orva/ui/wnd.h>

#include <platform/ui/window_table.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{
class std_probe_module : public ORVA::CORVAModule
{
public:
    explicit std_probe_module(ORVA::CORVAModuleMgr &mgr) : CORVAModule(L"stdprobe", mgr, nullptr) {}

    bool OnDdeExecute(const ORVA::CStringW &name, const std::vector<ORVA::CStringW> &args) override
    {
        if (name != L"stdprobe" || args.size() != 1)
            return false;
        if (args[0] == L"camera")
            return print_camera();
        if (args[0] == L"scale")
            return print_scale();
        if (args[0] == L"controls")
            return print_controls();
        if (args[0] == L"panes")
            return print_panes();
        if (args[0] == L"focus")
            return print_focus();
        if (args[0] == L"tool")
            return print_tool();
        if (args[0] == L"pane")
            return print_pane();
        ORVA::CORVAModule *standard = mgr().find_module(L"Std");
        const ORVA::ORVACommandInfo *command =
            standard != nullptr ? mgr().FindCommandInfo(standard, args[0].GetString()) : nullptr;
        ORVA::CWnd *main = ORVA::AfxGetMainWnd();
        if (command == nullptr || main == nullptr)
            return false;
        // Posted: the sheet's modal loop must not run inside the socket's answer.
        main->PostMessage(platform::WM_COMMAND, command->id, 0);
        return true;
    }

    static void print_control(platform::ui::window_table &table, platform::HWND control)
    {
        const platform::RECT r = table.screen_rect(control);
        std::printf("control=%d %d %d %d %d %s\n", table.id(control), static_cast<int>(r.left),
                    static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom),
                    platform::to_utf8(table.get_window_text(control)).c_str());
    }

    static bool print_controls()
    {
        platform::ui::window_table *table = platform::ui::window_table::current();
        const platform::HWND active = table != nullptr ? table->active_window() : nullptr;
        if (active == nullptr)
            return false;
        for (const platform::HWND control : table->children(active))
            print_control(*table, control);
        std::printf("controls-end\n");
        std::fflush(stdout);
        return true;
    }

    static bool print_panes()
    {
        platform::ui::window_table *table = platform::ui::window_table::current();
        auto *frame = dynamic_cast<ORVA::CORVAFrameWnd *>(ORVA::AfxGetMainWnd());
        if (table == nullptr || frame == nullptr)
            return false;
        for (ORVA::IORVAPane *pane : frame->GetPanes())
        {
            ORVA::CDockablePane *window = pane->GetPane();
            if (window == nullptr || window->m_hWnd == nullptr || !table->is_visible(window->m_hWnd))
                continue;
            for (const platform::HWND client : table->children(window->m_hWnd))
                for (const platform::HWND control : table->children(client))
                    print_control(*table, control);
        }
        std::printf("panes-end\n");
        std::fflush(stdout);
        return true;
    }

    static bool print_focus()
    {
        ORVA::CWnd *focus = ORVA::CWnd::GetFocus();
        ORVA::CStringW text;
        if (focus != nullptr)
            focus->GetWindowText(text);
        std::printf("focus=%s\n", platform::to_utf8(text.GetString()).c_str());
        std::fflush(stdout);
        return true;
    }

    static bool print_tool()
    {
        auto *frame = dynamic_cast<ORVA::CORVAFrameWnd *>(ORVA::AfxGetMainWnd());
        ORVA::CORVAHandlerMgr *tools = frame != nullptr ? frame->handler_mgr() : nullptr;
        std::printf("tool=%d\n", tools != nullptr && tools->active_handler() != nullptr ? 1 : 0);
        std::fflush(stdout);
        return true;
    }

    static bool print_pane()
    {
        auto *frame = dynamic_cast<ORVA::CORVAFrameWnd *>(ORVA::AfxGetMainWnd());
        ORVA::CORVAView *host = frame != nullptr ? frame->active_view() : nullptr;
        ORVA::view3d *view = frame != nullptr ? frame->active_view3d() : nullptr;
        platform::ui::window_table *table = platform::ui::window_table::current();
        platform::RECT pane{};
        if (host == nullptr || view == nullptr || table == nullptr || host->m_hWnd == nullptr ||
            !view->get_pane_rect(&pane, -2))
            return false;
        const platform::RECT window = table->screen_rect(host->m_hWnd);
        std::printf("pane=%d %d %d %d\n", static_cast<int>(window.left + pane.left),
                    static_cast<int>(window.top + pane.top), static_cast<int>(window.left + pane.right),
                    static_cast<int>(window.top + pane.bottom));
        std::fflush(stdout);
        return true;
    }

    static bool print_camera()
    {
        auto *frame = dynamic_cast<ORVA::CORVAFrameWnd *>(ORVA::AfxGetMainWnd());
        ORVA::view3d *view = frame != nullptr ? frame->active_view3d() : nullptr;
        ORVA::camera_location camera;
        if (view == nullptr || !view->get_camera_location(&camera, -2))
            return false;
        constexpr double kDegrees = 57.29577951308232;
        std::printf("camera=%.4f %.4f\n", camera.pose.position.latitude * kDegrees,
                    camera.pose.position.longitude * kDegrees);
        std::fflush(stdout);
        return true;
    }

    static bool print_scale()
    {
        auto *frame = dynamic_cast<ORVA::CORVAFrameWnd *>(ORVA::AfxGetMainWnd());
        ORVA::view3d *view = frame != nullptr ? frame->active_view3d() : nullptr;
        ORVA::camera_location camera;
        camera.pose.fov = 60;
        platform::RECT rect{};
        if (view == nullptr || !view->get_camera_location(&camera, -2) || !view->get_pane_rect(&rect, -2))
            return false;
        std::printf("scale=%d\n", StdScaleOf(rect.bottom - rect.top, camera.pose.fov, camera.pose.radius));
        std::fflush(stdout);
        return true;
    }

    ORVA::CTreeItem OnAddConfigPages(ORVA::CORVAPropertySheet *sheet, const ORVA::CTreeItem &) override
    {
        ORVA::CTreeCtrl &tree = sheet->tree();
        using node_t = decltype(tree.GetRootItem());
        const std::function<void(node_t, int)> walk = [&](node_t node, int depth)
        {
            for (; node != nullptr; node = tree.GetNextSiblingItem(node))
            {
                std::printf("tree=%s%s\n", std::string(static_cast<size_t>(depth), '.').c_str(),
                            platform::to_utf8(tree.GetItemText(node).GetString()).c_str());
                walk(tree.GetChildItem(node), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        std::fflush(stdout);
        return {};
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) ORVA::CORVAModule *ORVAInitModule(ORVA::CORVAModuleMgr *mgr)
{
    return mgr != nullptr ? new std_probe_module(*mgr) : nullptr;
}
