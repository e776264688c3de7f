// The native implementation of every seam that the core, the shell and the plug-ins ask at run
// time, installed by the program in one place. The libraries keep their headless answers (the
// console's message box, cancelled dialogs, dismissed popup menus, toolbar items that show
// nothing) for the tests and batch runs; rivoradesk replaces each of them here, on the backend
// that serves its window table:
//
//   message box          platform::ui::set_message_box_service   GTK message dialog (backend)
//   print dialog         platform::ui::set_print_dialog_service  GTK print dialog (wx_print_dialog)
//   common dialogs       platform::ui::set_common_dialog_service GTK choosers (backend install)
//   clipboard            platform::set_clipboard_provider        system clipboard (backend install)
//   popup menus          platform::ui::set_popup_menu_answer     native popup at the point (backend)
//   icons                platform::set_icon_factory              the core's icons, shown by the backend
//   zone tooltip         CORVACoordinateSystemDialog::SetToolTipFactory  the shell's rich tooltip
//   toolbar controls     set_ratio_ctrl_factory, set_datetime_ctrl_factory,
//                        set_animation_slider_factory            the ratio bar, date-time box, slider
//
// Everything installed is taken back, in reverse order, when the object goes.
#pragma once

#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <memory>

namespace rivora
{
class native_services
{
public:
    native_services(platform::ui_wx::wx_backend &backend, platform::ui::window_table &table);
    ~native_services();
    native_services(const native_services &) = delete;
    native_services &operator=(const native_services &) = delete;

    struct state;

private:
    std::unique_ptr<state> m;
};
} // namespace rivora
