// A map view for the tool tests: a window of the user-interface core whose procedure hands every
// message to the handler manager first, as the renderer does, the recording 3-D view as the
// module's active view, and a handler manager of the test's type bound to both.
#pragma once

#include <orva/ui/handler_mgr.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>

#include <platform/ui/window_table.h>

#include "recording_view3d.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tool_test
{
using namespace ORVA;

class test_module : public CORVAModule
{
public:
    explicit test_module(CORVAModuleMgr &mgr) : CORVAModule(L"tools", mgr, nullptr) {}
};

template <class Manager> class view_fixture : public ::testing::Test
{
protected:
    view_fixture()
    {
        platform::ui::window_class view_class;
        view_class.name = L"ORVAViewTest";
        table.register_class(view_class);
        platform::ui::window_params params;
        params.class_name = L"ORVAViewTest";
        params.style = platform::WS_VISIBLE | platform::WS_POPUP;
        params.rect = platform::RECT{0, 0, 640, 480};
        window = table.create_window(params, [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) {
            if (message == platform::WM_SETCURSOR)
                setcursor.push_back({wparam, lparam});
            if (message == platform::WM_SETFOCUS)
                focused = true;
            bool handled = false;
            const LRESULT result = mgr.wndproc(message, wparam, lparam, handled);
            return handled ? result : table.default_handling(w, message, wparam, lparam);
        });
        EXPECT_NE(window, nullptr);
        view->set_pane_rect(0, platform::RECT{0, 0, 640, 480});
        modules.set_active_view(nullptr, view);
        mgr.initialize(window, view);
    }
    ~view_fixture() override
    {
        mgr.terminate();
        table.destroy_window(window);
        modules.set_active_view(nullptr, nullptr);
    }

    LRESULT send(unsigned message, WPARAM wparam = 0, LPARAM lparam = 0)
    {
        return table.send(window, message, wparam, lparam);
    }
    void key(unsigned vk) { send(platform::WM_KEYDOWN, vk, 1); }
    void deliver_posted() { table.run_waiting(); }
    std::optional<std::wstring> panel(int line) const { return view->guide_text(line); }

    struct setcursor_call
    {
        WPARAM wparam;
        LPARAM lparam;
    };

    platform::ui::window_table table;
    CORVAModuleMgr modules;
    test_module module{modules};
    intrusive_ptr<ui_test::recording_view3d> view{new ui_test::recording_view3d};
    Manager mgr;
    HWND window = nullptr;
    std::vector<setcursor_call> setcursor;
    bool focused = false;
};
} // namespace tool_test
