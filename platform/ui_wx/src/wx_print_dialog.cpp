// GTK's print dialog and print jobs behind the core's print dialog service.
#include <platform/last_error.h>
#include <platform/ui_wx/wx_backend.h>
#include <platform/ui_wx/wx_print_dialog.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

namespace platform::ui_wx
{
namespace
{
GtkWidget *g_open_dialog = nullptr;

const char *gtk_paper_name(short paper) noexcept
{
    switch (paper)
    {
    case ui::DMPAPER_LETTER:
        return GTK_PAPER_NAME_LETTER;
    case ui::DMPAPER_A3:
        return GTK_PAPER_NAME_A3;
    case ui::DMPAPER_A5:
        return GTK_PAPER_NAME_A5;
    default:
        return GTK_PAPER_NAME_A4;
    }
}

// The paper of the settings as GTK names it; any size but the four known ones is a paper of its
// own, so that the dialog shows the size the page is laid out on.
GtkPaperSize *gtk_paper_of(const ui::print_settings &settings)
{
    if (settings.paper_size == ui::DMPAPER_USER && settings.paper_width_mm > 0 &&
        settings.paper_height_mm > 0)
        return gtk_paper_size_new_custom("custom", "Custom", settings.paper_width_mm,
                                         settings.paper_height_mm, GTK_UNIT_MM);
    return gtk_paper_size_new(gtk_paper_name(settings.paper_size));
}

// The paper GTK chose, into the settings: one of the four known sizes by its code, any other by
// its size, so that a page of any paper is laid out on that paper and not on A4.
void take_paper(GtkPaperSize *size, ui::print_settings &settings)
{
    const char *name = size != nullptr ? gtk_paper_size_get_name(size) : nullptr;
    settings.paper_width_mm = 0;
    settings.paper_height_mm = 0;
    for (const short known : {ui::DMPAPER_LETTER, ui::DMPAPER_A3, ui::DMPAPER_A4, ui::DMPAPER_A5})
        if (name != nullptr && std::strcmp(name, gtk_paper_name(known)) == 0)
        {
            settings.paper_size = known;
            return;
        }
    if (size == nullptr || gtk_paper_size_get_width(size, GTK_UNIT_MM) <= 0 ||
        gtk_paper_size_get_height(size, GTK_UNIT_MM) <= 0)
    {
        settings.paper_size = ui::DMPAPER_A4;
        return;
    }
    settings.paper_size = ui::DMPAPER_USER;
    settings.paper_width_mm = gtk_paper_size_get_width(size, GTK_UNIT_MM);
    settings.paper_height_mm = gtk_paper_size_get_height(size, GTK_UNIT_MM);
}

// Whether the settings ask for the paper of a page setup GTK chose before.
bool same_paper(GtkPageSetup *page, const ui::print_settings &settings)
{
    ui::print_settings chosen;
    take_paper(gtk_page_setup_get_paper_size(page), chosen);
    if (chosen.paper_size != settings.paper_size)
        return false;
    return chosen.paper_size != ui::DMPAPER_USER ||
           (std::fabs(chosen.paper_width_mm - settings.paper_width_mm) < 0.5 &&
            std::fabs(chosen.paper_height_mm - settings.paper_height_mm) < 0.5);
}

// The widget of the dialog's template with the builder name, or null.
GtkWidget *find_named(GtkWidget *widget, const char *name)
{
    if (GTK_IS_BUILDABLE(widget))
    {
        const char *own = gtk_buildable_get_name(GTK_BUILDABLE(widget));
        if (own != nullptr && std::strcmp(own, name) == 0)
            return widget;
    }
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget *found = nullptr;
    for (GList *c = children; c != nullptr && found == nullptr; c = c->next)
        found = find_named(static_cast<GtkWidget *>(c->data), name);
    g_list_free(children);
    return found;
}

// PD_NOPAGENUMS takes the page range away and PD_NOSELECTION the selection; with both the whole
// range section goes, as all pages are all there is to print.
void apply_range_flags(GtkWidget *dialog, unsigned long flags)
{
    const bool no_pages = (flags & ui::PD_NOPAGENUMS) != 0;
    if (no_pages)
        for (const char *name : {"page_range_radio", "page_range_entry"})
            if (GtkWidget *w = find_named(dialog, name))
                gtk_widget_hide(w);
    if (no_pages && (flags & ui::PD_NOSELECTION) != 0)
        if (GtkWidget *table = find_named(dialog, "range_table"))
            if (GtkWidget *section = gtk_widget_get_parent(table))
                gtk_widget_hide(section);
}

// The printer of a name (a reference the caller drops), or the default one for an empty name.
GtkPrinter *find_printer(const std::string &name)
{
    struct search
    {
        const std::string &name;
        GtkPrinter *found;
    } s{name, nullptr};
    gtk_enumerate_printers(
        [](GtkPrinter *printer, gpointer data) -> gboolean
        {
            auto *s = static_cast<search *>(data);
            const bool match = s->name.empty() ? gtk_printer_is_default(printer) != FALSE
                                               : s->name == gtk_printer_get_name(printer);
            if (!match || gtk_printer_is_virtual(printer))
                return FALSE;
            s->found = GTK_PRINTER(g_object_ref(printer));
            return TRUE;
        },
        &s, nullptr, TRUE);
    return s.found;
}
} // namespace

// What the last dialog of the run chose: its print settings (the printer, the file and its kind
// among them) and its page setup, and the name of the printer that prints to a file.
struct wx_print_dialog::kept
{
    GtkPrintSettings *settings = nullptr;
    GtkPageSetup *page = nullptr;
    std::string file_printer;

    ~kept()
    {
        if (settings != nullptr)
            g_object_unref(settings);
        if (page != nullptr)
            g_object_unref(page);
    }
};

wx_print_dialog::wx_print_dialog(wx_backend *backend)
    : m_backend(backend), m_kept(std::make_unique<kept>()), m_previous(ui::set_print_dialog_service(this))
{
}

wx_print_dialog::~wx_print_dialog()
{
    ui::set_print_dialog_service(m_previous);
}

void *wx_print_dialog::open_dialog() noexcept
{
    return g_open_dialog;
}

int wx_print_dialog::run(ui::print_settings &settings, unsigned long flags, HWND owner)
{
    GtkWidget *widget = gtk_print_unix_dialog_new(nullptr, nullptr);
    GtkPrintUnixDialog *dialog = GTK_PRINT_UNIX_DIALOG(widget);
    // The system prints one page: no page ranges, selection or copies to choose.
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_GENERATE_PDF |
                                                  GTK_PRINT_CAPABILITY_GENERATE_PS));
    gtk_print_unix_dialog_set_support_selection(dialog, FALSE);
    gtk_print_unix_dialog_set_has_selection(dialog, FALSE);
    // The paper and orientation are the user's to choose in the dialog's Page Setup tab; without
    // this GTK shows them there greyed.
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    apply_range_flags(widget, flags);

    // The paper the last dialog chose when the settings still ask for it (GTK's own paper, with
    // its name and margins), else the settings' paper.
    GtkPageSetup *setup = nullptr;
    if (m_kept->page != nullptr && same_paper(m_kept->page, settings))
        setup = gtk_page_setup_copy(m_kept->page);
    else
    {
        setup = gtk_page_setup_new();
        GtkPaperSize *paper = gtk_paper_of(settings);
        gtk_page_setup_set_paper_size(setup, paper);
        gtk_paper_size_free(paper);
    }
    gtk_page_setup_set_orientation(setup, settings.orientation == ui::DMORIENT_LANDSCAPE
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_print_unix_dialog_set_page_setup(dialog, setup);

    // The dialog opens where the last one was left, on the printer of the settings: a file the
    // settings print to selects the printer that prints to files, with that file, so that its
    // Print button is ready at once.
    GtkPrintSettings *print =
        m_kept->settings != nullptr ? gtk_print_settings_copy(m_kept->settings) : gtk_print_settings_new();
    gtk_print_settings_set_resolution(print, settings.dpi);
    if (!settings.printer.empty())
        gtk_print_settings_set_printer(print, to_utf8(settings.printer).c_str());
    else if (!settings.output_file.empty())
    {
        gtk_print_settings_set_printer(print, !m_kept->file_printer.empty()
                                                  ? m_kept->file_printer.c_str()
                                                  : g_dgettext("gtk30", "Print to File"));
        gchar *uri = g_filename_to_uri(to_utf8(settings.output_file).c_str(), nullptr, nullptr);
        if (uri != nullptr)
            gtk_print_settings_set(print, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
        gtk_print_settings_set(print, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT,
                               settings.postscript ? "ps" : "pdf");
    }
    gtk_print_unix_dialog_set_settings(dialog, print);

    g_open_dialog = widget;
    const auto show = [widget] { return gtk_dialog_run(GTK_DIALOG(widget)); };
    const int response = m_backend != nullptr ? m_backend->run_toolkit_dialog(owner, widget, show) : show();
    g_open_dialog = nullptr;
    int answer = IDCANCEL;
    if (response == GTK_RESPONSE_OK)
    {
        GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        GtkPrintSettings *chosen = gtk_print_unix_dialog_get_settings(dialog);
        GtkPageSetup *page = gtk_print_unix_dialog_get_page_setup(dialog);
        take_paper(gtk_page_setup_get_paper_size(page), settings);
        const GtkPageOrientation orientation = gtk_page_setup_get_orientation(page);
        settings.orientation = orientation == GTK_PAGE_ORIENTATION_LANDSCAPE ||
                                       orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE
                                   ? ui::DMORIENT_LANDSCAPE
                                   : ui::DMORIENT_PORTRAIT;
        const int dpi = gtk_print_settings_get_resolution(chosen);
        if (dpi > 0)
            settings.dpi = dpi;
        if (printer != nullptr && gtk_printer_is_virtual(printer))
        {
            // Print to file: the file and its kind.
            settings.printer.clear();
            const char *uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI);
            gchar *file = uri != nullptr ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
            settings.output_file = file != nullptr ? from_utf8(file) : std::wstring();
            g_free(file);
            const char *format = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
            settings.postscript = format != nullptr && std::strcmp(format, "ps") == 0;
            answer = settings.output_file.empty() ? IDCANCEL : IDOK;
            m_kept->file_printer = gtk_printer_get_name(printer);
        }
        else if (printer != nullptr)
        {
            settings.printer = from_utf8(gtk_printer_get_name(printer));
            answer = IDOK;
        }
        // A dialog that printed is where the next one opens.
        if (answer == IDOK)
        {
            if (m_kept->settings != nullptr)
                g_object_unref(m_kept->settings);
            m_kept->settings = chosen;
            chosen = nullptr;
            if (m_kept->page != nullptr)
                g_object_unref(m_kept->page);
            m_kept->page = gtk_page_setup_copy(page);
        }
        if (chosen != nullptr)
            g_object_unref(chosen);
    }
    gtk_widget_destroy(widget);
    g_object_unref(print);
    g_object_unref(setup);
    return answer;
}

bool wx_print_dialog::default_printer(std::wstring &name)
{
    GtkPrinter *printer = find_printer(std::string());
    if (printer == nullptr)
        return false;
    name = from_utf8(gtk_printer_get_name(printer));
    g_object_unref(printer);
    return true;
}

bool wx_print_dialog::send_to_printer(const std::wstring &printer_name, const std::wstring &title,
                                      const unsigned char *data, std::size_t length)
{
    GtkPrinter *printer = find_printer(to_utf8(printer_name));
    if (printer == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return false;
    }
    // The document goes to the spool through a file of its own, removed once the job is sent.
    gchar *path = nullptr;
    const int fd = g_file_open_tmp("orva-print-XXXXXX.ps", &path, nullptr);
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < length;)
    {
        const ssize_t n = ::write(fd, data + done, length - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    if (fd >= 0)
        ::close(fd);
    bool sent = false;
    if (written)
    {
        GtkPrintSettings *settings = gtk_print_settings_new();
        GtkPageSetup *setup = gtk_page_setup_new();
        GtkPrintJob *job = gtk_print_job_new(to_utf8(title).c_str(), printer, settings, setup);
        if (gtk_print_job_set_source_file(job, path, nullptr))
        {
            struct done_state
            {
                bool finished = false;
                bool ok = false;
            } state;
            gtk_print_job_send(
                job,
                [](GtkPrintJob *, gpointer data, const GError *error)
                {
                    auto *s = static_cast<done_state *>(data);
                    s->ok = error == nullptr;
                    s->finished = true;
                },
                &state, nullptr);
            while (!state.finished)
                g_main_context_iteration(nullptr, TRUE);
            sent = state.ok;
        }
        g_object_unref(job);
        g_object_unref(setup);
        g_object_unref(settings);
    }
    if (path != nullptr)
    {
        ::unlink(path);
        g_free(path);
    }
    g_object_unref(printer);
    if (!sent)
        set_last_error(ERROR_WRITE_FAULT);
    return sent;
}
} // namespace platform::ui_wx
