// The standard plug-in's map tools under test: the plug-in loaded by a module manager that has a
// handler manager, a map view window of the user-interface core whose procedure hands every
// message to that manager, the recording 3-D view with flat ground as the active view, the
// application object (database and datasets) for the process, and the plug-in's English texts.
#pragma once

#include "recording_view3d.h"

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/app.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/module_mgr.h>

#include <platform/ui/window_table.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <memory>
#include <optional>
#include <string>

namespace std_tool_test
{
using namespace ORVA;

// One application object for the process: the commands reach the database and the datasets
// through it.
inline CORVAApp &application()
{
    static CORVAApp *app = new CORVAApp();
    return *app;
}

// The recording view that keeps the last camera move with its arguments.
class std_tool_view : public ui_test::recording_view3d
{
public:
    struct move
    {
        camera_pose pose;
        bool animate = false;
        bool direct = false;
        int duration_ms = 0;
        int pane = 0;
        bool reset_kind = false;
    };
    std::optional<move> moved;
    bool set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane,
                             bool reset_kind) override
    {
        moved = move{pose, animate, direct, duration_ms, pane, reset_kind};
        return true;
    }
};

class StdToolTest : public ::testing::Test
{
protected:
    // Window point (x, y) lies at latitude lat0 - y * scale, longitude lon0 + x * scale.
    StdToolTest()
    {
        application();
        platform::ui::window_class view_class;
        view_class.name = L"StdToolView";
        table.register_class(view_class);
        platform::ui::window_params params;
        params.class_name = L"StdToolView";
        params.style = platform::WS_VISIBLE | platform::WS_POPUP;
        params.rect = platform::RECT{0, 0, 640, 480};
        window = table.create_window(params, [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) {
            bool handled = false;
            const LRESULT result = tools.wndproc(message, wparam, lparam, handled);
            return handled ? result : table.default_handling(w, message, wparam, lparam);
        });
        view->set_pane_rect(0, platform::RECT{0, 0, 640, 480});
        view->ground.enabled = true;
        view->ground.origin = latlonalt(0.5, 1.0, 0);
        view->ground.radians_per_pixel = 1e-5;
        modules.initialize(nullptr, &tools);
        modules.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = modules.load_module(L"std");
        modules.post_load_modules();
        modules.set_active_view(nullptr, view);
        tools.initialize(window, view);
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        resource_mgr::initialize_instances(nullptr);
    }
    ~StdToolTest() override
    {
        // The tools' code lives in the plug-in: they end before it goes.
        tools.terminate();
        modules.set_active_view(nullptr, nullptr);
        table.destroy_window(window);
    }
    void SetUp() override { ASSERT_NE(module, nullptr); }

    unsigned id(const wchar_t *name) const { return modules.FindCommandInfo(module, name)->id; }
    bool run(const wchar_t *name) { return module->OnCmdMsg(id(name), CN_COMMAND, nullptr, nullptr); }
    CCmdUI::state update(const wchar_t *name)
    {
        CCmdUI ui;
        ui.m_nID = id(name);
        ui.DoUpdate(module, true);
        return ui.m_state;
    }
    std::wstring text(unsigned string_id) const
    {
        return module->get_resource_mgr()->getString(string_id).GetString();
    }
    // The running tool's guidance and information texts (empty without one).
    std::wstring guidance() const
    {
        return tools.active_handler() ? tools.active_handler()->guidance_text().GetString() : L"";
    }
    std::wstring information() const
    {
        return tools.active_handler() ? tools.active_handler()->information_text().GetString() : L"";
    }

    LRESULT send(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0)
    {
        return table.send(window, message, wparam, lparam);
    }
    void mouse(unsigned message, int x, int y, unsigned flags = 0)
    {
        send(message, flags, platform::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    }
    void click(int x, int y)
    {
        mouse(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
        mouse(platform::WM_LBUTTONUP, x, y);
    }
    void right_click(int x, int y) { mouse(platform::WM_RBUTTONDOWN, x, y, platform::MK_RBUTTON); }
    void key(unsigned vk) { send(platform::WM_KEYDOWN, vk, 1); }

    platform::ui::window_table table;
    intrusive_ptr<std_tool_view> view{new std_tool_view};
    CORVAHandlerMgr tools;
    CORVAModuleMgr modules;
    CORVAModule *module = nullptr;
    HWND window = nullptr;
};
} // namespace std_tool_test
