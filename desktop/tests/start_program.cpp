// The desktop's start-up headless, in an installation of its own (the test copies this program
// into bin/ beside e2e64.plg): CRivoraApp runs through the framework's entry with a recording
// splash window and a recording frame, and every step prints a "name=value" line in order.
#include "rivora_app.h"

#include <orva/ui/frame_wnd.h>

#include <platform/ui/dc.h>
#include <platform/ui/menus.h>
#include <platform/ui/window_table.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <cstdio>
#include <string>

namespace
{
// The test looks lines up by how they begin, so the name has to come first with nothing before it.
void start_line(const char *name, const std::string &value)
{
    std::printf("%s=%s\n", name, value.c_str());
    // Output to a pipe is block-buffered, so without the flush finished steps could be lost if the
    // process died, or appear out of order with lines written by other means.
    std::fflush(stdout);
}

// A null window or one without a handle counts as "0", so this can be asked before the frame
// exists and after it is gone.
std::string visible(ORVA::CWnd *window)
{
    return window != nullptr && window->GetSafeHwnd() != nullptr && window->IsWindowVisible() ? "1" : "0";
}

// What the frame took from the program's resources, before it is shown: its menu's first popup
// and item, its icons, and its size against the work area's.
std::string frame_resources(ORVA::CORVAFrameWnd &frame)
{
    platform::ui::window_table &table = *platform::ui::window_table::current();
    const platform::HWND window = frame.GetSafeHwnd();
    std::string menu = "none";
    // A missing bar and a bar without items both leave "none", which is what an empty menuBar in
    // the menu configuration gives.
    if (const platform::HMENU bar = table.menu(window); bar != nullptr && platform::ui::GetMenuItemCount(bar) > 0)
    {
        wchar_t popup[64] = L"", item[64] = L"";
        platform::ui::GetMenuStringW(bar, 0, popup, 64, platform::MF_BYPOSITION);
        const platform::HMENU sub = platform::ui::GetSubMenu(bar, 0);
        if (sub != nullptr)
            platform::ui::GetMenuStringW(sub, 0, item, 64, platform::MF_BYPOSITION);
        // The test expects ヘルプ(&H)>バージョン情報(&A)...#57664 here. A first entry without a popup gives
        // its text, then ">#0".
        menu = platform::to_utf8(popup) + ">" + platform::to_utf8(item) + "#" +
               std::to_string(sub != nullptr ? platform::ui::GetMenuItemID(sub, 0) : 0);
    }
    std::string icons;
    // Small before big, so the usual result reads "16x16,32x32".
    for (bool big : {false, true})
    {
        const platform::ui::CSize size = platform::ui::icon_size(table.window_icon(window, big));
        icons += (big ? "," : "") + std::to_string(size.cx) + "x" + std::to_string(size.cy);
    }
    const platform::RECT r = table.window_rect(window), work = table.work_area();
    ORVA::CStringW idle;
    frame.GetMessageString(ORVA::AFX_IDS_IDLEMESSAGE, idle);
    // Eight ints of at most 11 characters and 18 of fixed text make 106, so nothing is cut off.
    // The test reads the numbers back with the same pattern.
    char place[160];
    std::snprintf(place, sizeof place, "|rect=%d,%d,%d,%d|work=%d,%d,%d,%d", static_cast<int>(r.left),
                  static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom),
                  static_cast<int>(work.left), static_cast<int>(work.top), static_cast<int>(work.right),
                  static_cast<int>(work.bottom));
    return "menu=" + menu + "|icons=" + icons + place + "|idle=" + platform::to_utf8(idle.GetString());
}

// Set in main before the program runs; the splash and the frame use it without a null check.
rivora::CRivoraApp *g_app = nullptr;
bool g_splash_alive = false;

class recording_splash final : public rivora::start_splash
{
public:
    recording_splash()
    {
        g_splash_alive = true;
        start_line("splash", "shown");
    }
    ~recording_splash() override
    {
        g_splash_alive = false;
        // "self" would mean that the application still sends its notes to an object being
        // destroyed; the test expects "none", and a frame that is not yet visible.
        start_line("splash", std::string("destroyed|target=") +
                                 (g_app->notify_handler() == this ? "self" : "none") +
                                 "|frame_visible=" + visible(g_app->GetMainWnd()));
    }
    void notify(const wchar_t *text1, const wchar_t * /*text2*/, bool /*collect*/) override
    {
        start_line("note", platform::to_utf8(text1 != nullptr ? text1 : L""));
    }
    void set_foreground(ORVA::HWND window) override
    {
        const ORVA::CWnd *main = g_app->GetMainWnd();
        start_line("foreground", main != nullptr && window == main->GetSafeHwnd() ? "frame" : "other");
    }
};

class recording_frame final : public ORVA::CORVAFrameWnd
{
public:
    using CORVAFrameWnd::CORVAFrameWnd;

    bool LoadFrame(unsigned id, uint32_t style, ORVA::CWnd *parent, void *context) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "%u|0x%X|main=%d", id, static_cast<unsigned>(style),
                      g_app->GetMainWnd() == this ? 1 : 0);
        // Printed before the base class creates the window, so it precedes the module's OnCreate
        // line; main=1 shows that the application already holds this frame as its main window.
        start_line("LoadFrame", text);
        const bool loaded = CORVAFrameWnd::LoadFrame(id, style, parent, context);
        start_line("loaded", std::string(loaded ? "1" : "0") + "|visible=" + visible(this));
        if (loaded)
            start_line("resources", frame_resources(*this));
        // Taken by the message loop once the start has finished: the frame closes, the loop ends.
        if (loaded)
            PostMessage(platform::WM_CLOSE);
        return loaded;
    }
    ORVA::LRESULT WindowProc(unsigned message, ORVA::WPARAM wparam, ORVA::LPARAM lparam) override
    {
        // WM_SHOWWINDOW also comes when a window is hidden, with a zero wparam; that must not
        // count as shown.
        if (message == platform::WM_SHOWWINDOW && wparam != 0)
            start_line("shown", std::string("splash_alive=") + (g_splash_alive ? "1" : "0"));
        // Visibility and title are read before the base class handles the message, since closing
        // destroys the window.
        if (message == platform::WM_CLOSE)
        {
            ORVA::CStringW title;
            GetWindowText(title);
            start_line("closing", "visible=" + visible(this) +
                                      "|show=" + std::to_string(g_app->show_command()) +
                                      "|title=" + platform::to_utf8(title.GetString()));
        }
        return CORVAFrameWnd::WindowProc(message, wparam, lparam);
    }

protected:
    void PostNcDestroy() override
    {
        start_line("frame", "deleted");
        // The frame owns itself, so it must come from new, and nothing may touch it after this.
        // The test expects this line after a refused start too.
        delete this;
    }
};
} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it.
    platform::ui::window_table table;
    rivora::CRivoraApp app;
    g_app = &app;
    rivora::set_start_parts({[] { return std::make_unique<recording_splash>(); },
                             [](ORVA::CORVAModuleMgr &mgr) -> ORVA::CORVAFrameWnd *
                             { return new recording_frame(mgr); },
                             {}});
    const int code = rivora::run_program(app, argc, argv);
    // Printed while the application still exists; the test expects the module's deletion only
    // after this line, and a process status equal to this code, 1 for a failed start.
    start_line("exit", std::to_string(code));
    return code;
}
