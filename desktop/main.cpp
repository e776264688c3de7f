// rivoradesk: the desktop program users start. Its one application object runs the shell's
// start-up (rivora_app.h); this file adds the static objects and the native backend.
#include "native_services.h"
#include "rivora_app.h"

#include <orva/resource_mgr.h>

#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>
#include <platform/ui_wx/wx_menu_bar.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
// The program raises no numbered message of its own: its text table is empty.
constexpr ORVA::resource_id_name_pair kNoTexts[] = {{0, nullptr}};
constexpr ORVA::resource_initialize_data kProgramTexts = {kNoTexts, 1, 0, nullptr, 0, nullptr, 0};

// Constructed in this order and destroyed in the reverse one.
ORVA::resource_mgr g_program_resources(L"Rivora.res.xml", kProgramTexts);
rivora::CRivoraApp g_application;
} // namespace

int main(int argc, char **argv)
{
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::fprintf(stderr, "rivoradesk: no X display: set DISPLAY to the display to start on\n");
        return 1;
    }
    // The user's language and conventions from the environment, so that the toolkit's dialogs
    // speak it; numbers stay written with a full stop, as the program reads and writes them.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    std::unique_ptr<platform::ui_wx::wx_backend> backend = platform::ui_wx::wx_backend::start();
    if (backend == nullptr)
    {
        std::fprintf(stderr, "rivoradesk: the X display \"%s\" (DISPLAY) does not answer\n", display);
        return 1;
    }
    // Every seam of the core, the shell and the plug-ins gets its native implementation here.
    std::optional<rivora::native_services> services(std::in_place, *backend, table);
    // The frame's menu, built from the menu configuration, becomes the window's native menu bar.
    std::unique_ptr<platform::ui_wx::wx_menu_bar> menu_bar;
    rivora::set_start_parts({{},
                             {},
                             [&](ORVA::CORVAFrameWnd &frame)
                             {
                                 menu_bar = std::make_unique<platform::ui_wx::wx_menu_bar>(*backend, table);
                                 if (!menu_bar->attach(frame.GetSafeHwnd()))
                                     menu_bar.reset();
                             }});
    const int code = rivora::run_program(g_application, argc, argv);
    menu_bar.reset();
    services.reset();
    return code;
}
