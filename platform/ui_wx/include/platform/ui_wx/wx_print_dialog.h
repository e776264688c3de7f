// The print dialog of the native backend: GTK's print dialog chooses the printer or a file (PDF or
// PostScript), the paper and orientation and the resolution; a finished PostScript document goes
// to the chosen printer as a GTK print job. The flags PD_NOPAGENUMS and PD_NOSELECTION take the page
// range and the selection out of the dialog; copies are not offered,
// as the printouts of the system are one page each. PD_HIDEPRINTTOFILE and PD_DISABLEPRINTTOFILE
// are about the check box that sends a printer's own output to a file; GTK's dialog has no such
// box, and its "Print to File" is a printer of its own that writes a PDF or PostScript document,
// which stays offered: on a machine without a printer it is the only way to print.
//
// The paper and orientation are chosen in the dialog's own Page Setup tab. What was chosen last
// (the printer, "Print to File" with its file and kind, the paper) is where the next dialog of the
// run opens, so that a second print is one click on Print.
#pragma once

#include <platform/ui/printer.h>

#include <memory>

namespace platform::ui_wx
{
class wx_backend;

class wx_print_dialog final : public ui::print_dialog_service
{
public:
    // Installs itself as the core's print dialog while it lives (the previous one comes back).
    // With a backend the dialog runs as its choosers do: over its owner's frame, with the core's
    // windows painted while it is open; without one GTK's loop alone holds it.
    explicit wx_print_dialog(wx_backend *backend = nullptr);
    ~wx_print_dialog() override;
    wx_print_dialog(const wx_print_dialog &) = delete;
    wx_print_dialog &operator=(const wx_print_dialog &) = delete;

    int run(ui::print_settings &settings, unsigned long flags, HWND owner) override;
    bool default_printer(std::wstring &name) override;
    bool send_to_printer(const std::wstring &printer, const std::wstring &title, const unsigned char *data,
                         std::size_t length) override;

    // The GTK dialog now open (a GtkWidget *; for tests), null when none is.
    static void *open_dialog() noexcept;

private:
    struct kept;
    wx_backend *m_backend;
    std::unique_ptr<kept> m_kept;
    ui::print_dialog_service *m_previous;
};
} // namespace platform::ui_wx
