// The in-process screen tests of the main frame over the renderer: the desktop's application
// with the staged sample dataset, its built-in UI manager, and the frame with a map view host
// shown through the native backend. Skipped when no display answers.
#pragma once

#include "wx_test_support.h"

#include "frame_fixture.h"

#include <orva/geodata/world.h>
#include <orva/ui/app.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view.h>

namespace ORVA::shell_tests
{
class native_frame_test : public wx_test::native_test
{
protected:
    // The menu configuration of the test under the file name, and empty settings.
    void load_configuration(const char *menu_file, const char *menu, const char *settings_file)
    {
        load_test_configuration(menu_config, settings, menu_file, menu, settings_file);
    }
    void TearDown() override
    {
        if (frame)
        {
            app.m_pMainWnd = nullptr;
            frame.reset();
        }
        if (app.dataset_mgr())
            app.dataset_mgr()->terminate();
        app.dataset_mgr() = nullptr;
        native_test::TearDown();
    }

    // The staged data folder of the samples (the globe's tiles and the valley) loaded, and the
    // built-in UI manager added; the manager.
    CORVAUIManagerImpl *load_staged_dataset()
    {
        ORVA::world world;
        EXPECT_TRUE(world.initialize());
        const std::string ini = orva_test::build_path("ORVA_STAGE_DIR") + "/data/dataset.ini";
        app.dataset_mgr() = world.load_dataset(pathname(std::wstring(ini.begin(), ini.end()).c_str()), nullptr);
        if (!app.dataset_mgr())
            return nullptr;
        CORVAModuleMgr &mgr = app.module_mgr();
        auto *ui = new CORVAUIManagerImpl(mgr);
        mgr.add_ui_manager(ui, ui);
        ui->OnLoadModule();
        return ui;
    }

    // The frame made with a map view host, shown, and on the screen; the host.
    CORVAView *show_frame()
    {
        frame = std::make_unique<CORVAFrameWnd>(app.module_mgr());
        frame_environment env;
        env.menu_config = &menu_config;
        env.global_resources = &global;
        env.default_config = &settings;
        env.ignore_command_line = true;
        frame->set_environment(std::move(env));
        CORVAView *host = nullptr;
        frame->set_view_host_factory([&host] {
            auto made = std::make_unique<CORVAView>();
            host = made.get();
            return made;
        });
        if (!frame->LoadFrame(100, platform::WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
            return nullptr;
        app.m_pMainWnd = frame.get();
        frame->SetWindowTitle(L"Rivora");
        frame->ShowWindow(platform::SW_SHOW);
        if (!run_until([&] { return wx_test::backend()->has_peer(frame->m_hWnd); }))
            return nullptr;
        return host;
    }

    CORVAApp app;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
};
} // namespace ORVA::shell_tests
