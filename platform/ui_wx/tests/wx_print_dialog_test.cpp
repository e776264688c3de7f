// GTK's print dialog behind the core's print dialog service: it opens on the settings given, a
// screenshot is taken while it is up, and a cancel answers IDCANCEL and writes nothing.
#include "wx_test_support.h"

#include <platform/ui_wx/wx_print_dialog.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <functional>
#include <string>

namespace wx_print_tests
{
using namespace platform;

class WxPrintDialog : public wx_test::native_test
{
};

// Whether a label with the text is shown in the dialog (its own and its parents' visibility).
bool label_shown(GtkWidget *widget, const char *text)
{
    if (GTK_IS_LABEL(widget) && std::string(gtk_label_get_text(GTK_LABEL(widget))) == text)
        return gtk_widget_is_visible(widget) != FALSE;
    if (!GTK_IS_CONTAINER(widget))
        return false;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    bool shown = false;
    for (GList *c = children; c != nullptr && !shown; c = c->next)
        shown = label_shown(static_cast<GtkWidget *>(c->data), text);
    g_list_free(children);
    return shown;
}

// The flags decide what of the page range the user sees: the system's own printouts (one page,
// no selection) show no range at all.
TEST_F(WxPrintDialog, ItsFlagsTakeAwayThePageRange)
{
    platform::ui_wx::wx_print_dialog dialog;
    const struct
    {
        unsigned long flags;
        bool pages;
        bool range;
    } cases[] = {{0, true, true},
                 {ui::PD_NOPAGENUMS, false, true},
                 {ui::PD_NOPAGENUMS | ui::PD_NOSELECTION, false, false},
                 {ui::PD_HIDEPRINTTOFILE | ui::PD_NOPAGENUMS | ui::PD_NOSELECTION, false, false}};
    for (const auto &c : cases)
    {
        struct seen
        {
            int waited = 0;
            bool pages = false, range = false, looked = false;
        } s;
        g_timeout_add(
            20,
            [](gpointer data) -> gboolean
            {
                auto *s = static_cast<seen *>(data);
                auto *open = static_cast<GtkWidget *>(platform::ui_wx::wx_print_dialog::open_dialog());
                if (open == nullptr || !gtk_widget_get_mapped(open) || ++s->waited < 5)
                    return s->waited < 400 ? TRUE : FALSE;
                s->pages = label_shown(open, "Pages:");
                s->range = label_shown(open, "Range");
                s->looked = true;
                gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_CANCEL);
                return FALSE;
            },
            &s);
        ui::print_settings settings;
        EXPECT_EQ(dialog.run(settings, c.flags, nullptr), IDCANCEL);
        ASSERT_TRUE(s.looked) << c.flags;
        EXPECT_EQ(s.pages, c.pages) << c.flags;
        EXPECT_EQ(s.range, c.range) << c.flags;
    }
}

TEST_F(WxPrintDialog, OpensOnTheSettingsAndACancelWritesNothing)
{
    platform::ui_wx::wx_print_dialog dialog;
    ASSERT_EQ(ui::get_print_dialog_service(), &dialog);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("orva_wx_print_" + std::to_string(::getpid()) + ".pdf");
    std::filesystem::remove(file);
    ui::print_settings settings;
    settings.output_file = file.wstring();
    settings.orientation = ui::DMORIENT_LANDSCAPE;

    struct closer
    {
        int waited = 0;
        bool shot = false;
        bool closed = false;
        Display *display = nullptr;
    } c;
    c.display = display();
    // The dialog runs GTK's own loop: a GLib timer looks at it once it is mapped, then cancels it.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean
        {
            auto *c = static_cast<closer *>(data);
            auto *open = static_cast<GtkWidget *>(platform::ui_wx::wx_print_dialog::open_dialog());
            if (open == nullptr || !gtk_widget_get_mapped(open) || ++c->waited < 20)
                return c->waited < 400 ? TRUE : FALSE;
            const wx_test::x_picture shot = wx_test::read_window(c->display, DefaultRootWindow(c->display), 1024, 768);
            c->shot = wx_test::write_png(shot, "WxPrintDialog.Open");
            gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_CANCEL);
            c->closed = true;
            return FALSE;
        },
        &c);
    EXPECT_EQ(dialog.run(settings, ui::PD_HIDEPRINTTOFILE | ui::PD_NOPAGENUMS | ui::PD_NOSELECTION, nullptr),
              IDCANCEL);
    EXPECT_TRUE(c.closed);
    EXPECT_TRUE(c.shot);
    EXPECT_EQ(platform::ui_wx::wx_print_dialog::open_dialog(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(settings.output_file, file.wstring()) << "a cancel changes nothing";
}

// What a run's timer does once the dialog shows its selected printer: looks, then answers.
struct answer_when_ready
{
    std::function<int(GtkPrintUnixDialog *)> act;
    int waited = 0;
    bool acted = false;
    static gboolean tick(gpointer data)
    {
        auto *a = static_cast<answer_when_ready *>(data);
        auto *open = static_cast<GtkWidget *>(platform::ui_wx::wx_print_dialog::open_dialog());
        ++a->waited;
        if (open == nullptr || !gtk_widget_get_mapped(open) ||
            gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(open)) == nullptr)
        {
            // No printer selected after 8 s: the dialog is cancelled, so that the run ends.
            if (a->waited < 400)
                return TRUE;
            if (open != nullptr)
                gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_CANCEL);
            return FALSE;
        }
        a->acted = true;
        gtk_dialog_response(GTK_DIALOG(open), a->act(GTK_PRINT_UNIX_DIALOG(open)));
        return FALSE;
    }
};

// A paper of no code of its own comes back by its size; the next dialog opens on the printer
// that printed to the file and on GTK's own paper.
TEST_F(WxPrintDialog, TheNextDialogOpensOnThePrinterAndPaperChosen)
{
    platform::ui_wx::wx_print_dialog dialog;
    ui::print_settings settings;
    settings.output_file =
        (std::filesystem::temp_directory_path() / ("orva_wx_print_" + std::to_string(::getpid()) + ".pdf")).wstring();
    answer_when_ready first{[](GtkPrintUnixDialog *open)
                            {
                                // The user picks US Legal upright in the Page Setup tab.
                                GtkPageSetup *page = gtk_page_setup_new();
                                GtkPaperSize *legal = gtk_paper_size_new(GTK_PAPER_NAME_LEGAL);
                                gtk_page_setup_set_paper_size(page, legal);
                                gtk_page_setup_set_orientation(page, GTK_PAGE_ORIENTATION_PORTRAIT);
                                gtk_print_unix_dialog_set_page_setup(open, page);
                                gtk_paper_size_free(legal);
                                g_object_unref(page);
                                return static_cast<int>(GTK_RESPONSE_OK);
                            }};
    g_timeout_add(20, &answer_when_ready::tick, &first);
    ASSERT_EQ(dialog.run(settings, ui::PD_NOPAGENUMS | ui::PD_NOSELECTION, nullptr), IDOK);
    ASSERT_TRUE(first.acted);
    EXPECT_EQ(settings.paper_size, ui::DMPAPER_USER);
    EXPECT_NEAR(settings.paper_width_mm, 215.9, 0.1);
    EXPECT_NEAR(settings.paper_height_mm, 355.6, 0.1);
    EXPECT_EQ(settings.orientation, ui::DMORIENT_PORTRAIT);
    EXPECT_TRUE(settings.printer.empty());

    std::string printer, paper;
    answer_when_ready second{[&](GtkPrintUnixDialog *open)
                             {
                                 printer = gtk_printer_get_name(gtk_print_unix_dialog_get_selected_printer(open));
                                 paper = gtk_paper_size_get_name(
                                     gtk_page_setup_get_paper_size(gtk_print_unix_dialog_get_page_setup(open)));
                                 return static_cast<int>(GTK_RESPONSE_CANCEL);
                             }};
    g_timeout_add(20, &answer_when_ready::tick, &second);
    EXPECT_EQ(dialog.run(settings, ui::PD_NOPAGENUMS | ui::PD_NOSELECTION, nullptr), IDCANCEL);
    ASSERT_TRUE(second.acted);
    EXPECT_EQ(printer, g_dgettext("gtk30", "Print to File"));
    EXPECT_EQ(paper, GTK_PAPER_NAME_LEGAL);
}
} // namespace wx_print_tests
