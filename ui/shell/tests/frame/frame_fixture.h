// A main frame on a headless window table with recording modules, the menu configuration of the
// tests, a recording view host, and pictures of whole window trees written as PNG files.
#pragma once

#include "shell_fixture.h"

#include <orva/bmp_io.h>
#include <orva/path_conf.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/winapp.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include "orva_test_paths.h"

#include <cstdlib>
#include <memory>

namespace ORVA::shell_tests
{
using platform::ui::window_table;

// Records the commands offered to it and paints itself like a map.
class recording_view : public CORVAViewHost
{
public:
    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override
    {
        if (code == CN_COMMAND && info == nullptr && id >= kFirstCommandId)
            calls().push_back(L"view command " + std::to_wstring(id));
        if (id == handled && handled != 0)
            return true;
        return CORVAViewHost::OnCmdMsg(id, code, extra, info);
    }
    void set_live_rendering(bool on) override { calls().push_back(on ? L"view live on" : L"view live off"); }
    // The view the host reports (a stand-in address, never used as a view).
    view3d *view() const noexcept override { return shown_view; }
    view3d *shown_view = nullptr;
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_PAINT)
        {
            platform::ui::CDC dc;
            CRect client;
            GetClientRect(&client);
            if (dc.CreateWindowDC(m_hWnd))
            {
                dc.FillSolidRect(&client, platform::ui::RGB(54, 92, 128));
                platform::ui::GdiFlush();
            }
            ValidateRect(nullptr);
            return 0;
        }
        return CORVAViewHost::WindowProc(message, wparam, lparam);
    }
    unsigned handled = 0;
};

// The library's English texts (the z-scale label, the toolbar dialog), loaded once.
inline void load_view_texts()
{
    static const bool loaded = [] {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

// The library's texts, a test's menu configuration and empty settings, loaded under the file names.
inline void load_test_configuration(xml::CConfiguration &menu_config, xml::CConfiguration &settings,
                                    const std::string &menu_file, const std::string &menu,
                                    const std::string &settings_file)
{
    load_view_texts();
    ASSERT_TRUE(load(menu_config, menu_file, menu, L"configuration"));
    ASSERT_TRUE(load(settings, settings_file, "<configuration><settings/></configuration>", L"configuration"));
}

inline std::string png_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::filesystem::path path = dir != nullptr && *dir != '\0' ? dir : ::testing::TempDir();
    std::filesystem::create_directories(path);
    return path.string();
}

// Rows of 0x00RRGGBB pixels, top down, written as PNG into the test output folder.
inline bool write_pixels_png(const uint32_t *pixels, int width, int height, const std::string &name)
{
    bmp_io image;
    if (!image.create_rgb(width, height))
        return false;
    for (int y = 0; y < height; ++y)
    {
        unsigned char *row = image.bits() + static_cast<size_t>(height - 1 - y) * image.scanline_bytes();
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<unsigned char>(p & 0xFF);
            row[3 * x + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>((p >> 16) & 0xFF);
        }
    }
    const std::string path = png_folder() + "/" + name + ".png";
    return image.save_png(CStringW(path.c_str()).GetString());
}

// A context drawing into a top-down picture of its own.
struct picture_target
{
    platform::ui::CDC dc;
    platform::ui::CBitmap bitmap;
    void *memory = nullptr;
    bool make(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = width;
        layout.height = height;
        layout.bottom_up = false;
        if (!bitmap.CreateDIB(layout, nullptr, &memory))
            return false;
        dc.SelectObject(&bitmap);
        return true;
    }
    const uint32_t *pixels() const { return static_cast<const uint32_t *>(memory); }
};

// Paints the window and its visible descendants into one picture and writes it as PNG.
inline bool write_window_png(window_table &table, HWND root, const std::string &name)
{
    RECT client{};
    table.client_rect(root, client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0)
        return false;
    picture_target picture;
    if (!picture.make(width, height))
        return false;
    platform::ui::CDC &target = picture.dc;
    POINT origin{0, 0};
    table.client_to_screen(root, origin);
    const std::function<void(HWND)> draw = [&](HWND window) {
        if ((table.style(window) & platform::WS_VISIBLE) == 0)
            return;
        table.update_window(window);
        RECT area{};
        table.client_rect(window, area);
        POINT at{0, 0};
        table.client_to_screen(window, at);
        platform::ui::CDC source;
        if (area.right > 0 && area.bottom > 0 && source.CreateWindowDC(window))
            target.BitBlt(at.x - origin.x, at.y - origin.y, area.right, area.bottom, &source, 0, 0,
                          platform::ui::SRCCOPY);
        std::vector<HWND> children = table.children(window);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            draw(*it);
    };
    draw(root);
    platform::ui::GdiFlush();
    return write_pixels_png(picture.pixels(), width, height, name);
}

// Makes `frame` (set before it loads, as the modules' creation steps may reach it) on the
// tests' configurations with a recording view host, loads it as frame 100 and titles it
// "Rivora"; false when it does not load. The caller makes it the main window and shows it.
inline bool load_test_frame(std::unique_ptr<CORVAFrameWnd> &frame, CORVAModuleMgr &mgr,
                            const xml::CConfiguration &menu_config, const xml::CConfiguration &global,
                            const xml::CConfiguration &settings)
{
    frame = std::make_unique<CORVAFrameWnd>(mgr);
    frame_environment env;
    env.menu_config = &menu_config;
    env.global_resources = &global;
    env.default_config = &settings;
    frame->set_environment(std::move(env));
    frame->set_view_host_factory([] { return std::make_unique<recording_view>(); });
    if (!frame->LoadFrame(100, platform::WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        return false;
    frame->SetWindowTitle(L"Rivora");
    return true;
}

inline const char *frame_menu_config()
{
    return "<configuration>"
           "<menuCaptions><string id='file'>File</string></menuCaptions>"
           "<menuBar>"
           "<popup id='file' mnemonic='f'><item module='x' command='open'/><item module='x' command='save'/>"
           "<separator/><item module='x' command='exit' mnemonic='x'/></popup>"
           "<popup caption='View' mnemonic='v'><item module='x' command='grid'/></popup>"
           "</menuBar>"
           "<toolBars>"
           "<toolBar caption='Standard'><item module='x' command='open'/><item module='x' command='save'/>"
           "<separator/><item module='x' command='print'/></toolBar>"
           "<toolBar caption='View'><item module='x' command='grid'/><separator space='8'/>"
           "<item module='x' command='zscale'/></toolBar>"
           "</toolBars>"
           "</configuration>";
}

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame's default place is then 1024 x 768 at (171, 128).
        table.set_work_area(platform::RECT{0, 0, 1366, 1024});
        calls().clear();
        load_view_texts();
        ASSERT_TRUE(load(menu_config, "frame-menu.xml", frame_menu_config(), L"configuration"));
        ASSERT_TRUE(load(settings, "frame-settings.xml", "<configuration><settings/></configuration>",
                         L"configuration"));
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame.reset();
    }
    test_module *add(const wchar_t *name, std::vector<command_spec> commands = {},
                     const std::string &resources = "<resources/>")
    {
        auto *module = new test_module(name, mgr, std::move(commands), resources);
        mgr.add_module(module);
        module->OnLoadModule();
        return module;
    }
    // The frame on the manager with the test's settings, loaded; the main window when it loads.
    bool open(std::vector<CStringW> arguments = {}, bool ignore_command_line = false)
    {
        const int shown = show_command;
        frame = std::make_unique<CORVAFrameWnd>(mgr);
        frame_environment env;
        env.menu_config = &menu_config;
        env.global_resources = &global;
        env.default_config = &settings;
        env.arguments = std::move(arguments);
        env.ignore_command_line = ignore_command_line;
        env.show_command = shown;
        frame->set_environment(std::move(env));
        if (host_factory)
            frame->set_view_host_factory(host_factory);
        else
            frame->set_view_host_factory([this] {
                auto host = std::make_unique<recording_view>();
                view = host.get();
                return host;
            });
        const bool loaded = frame->LoadFrame(100, platform::WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
        if (loaded)
        {
            app.m_pMainWnd = frame.get();
            frame->ShowWindow(platform::SW_SHOW);
        }
        return loaded;
    }
    void idle() { table.on_idle(0); }
    int show_command = platform::SW_SHOWNORMAL;
    void pump()
    {
        table.run_waiting();
    }

    window_table table;
    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config;
    xml::CConfiguration global;
    xml::CConfiguration settings;
    std::unique_ptr<CORVAFrameWnd> frame;
    recording_view *view = nullptr;
    // Another view host for the frame to make (empty: the recording one).
    CORVAFrameWnd::view_host_factory host_factory;
};
} // namespace ORVA::shell_tests
