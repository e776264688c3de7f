// The system's message box as a GTK message dialog and the core's popup menus as native popups at
// the pointer, both run as the choosers are: the toolkit's modal loop holds them while the core's
// timers and posted messages still go out.
#include "wx_internal.h"

#include <platform/ui/menus.h>
#include <platform/utf.h>

#include <wx/app.h>
#include <wx/menu.h>

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::ui_wx
{
namespace
{
class wx_message_box final : public ui::message_box_service
{
public:
    explicit wx_message_box(wx_backend::state &s) : s(s) {}

    int show(HWND owner, const std::wstring &text, const std::wstring &caption, unsigned type) override
    {
        wxWindow *parent = s.owner_widget(owner);
        GtkWidget *parent_widget = parent != nullptr ? parent->GetHandle() : nullptr;
        GtkWindow *parent_window =
            parent_widget != nullptr && GTK_IS_WINDOW(parent_widget) ? GTK_WINDOW(parent_widget) : nullptr;
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        switch (type & 0xF0u)
        {
        case MB_ICONERROR:
            kind = GTK_MESSAGE_ERROR;
            break;
        case MB_ICONQUESTION:
            kind = GTK_MESSAGE_QUESTION;
            break;
        case MB_ICONWARNING:
            kind = GTK_MESSAGE_WARNING;
            break;
        case MB_ICONINFORMATION:
            kind = GTK_MESSAGE_INFO;
            break;
        default:
            break;
        }
        GtkWidget *dialog = gtk_message_dialog_new(
            parent_window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            kind, GTK_BUTTONS_NONE, "%s", to_utf8(text).c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), to_utf8(caption).c_str());
        // A box of its own (none of the program's windows is active, as while the splash is
        // up) must not open behind the program's topmost windows: it stays above them.
        gtk_window_set_position(GTK_WINDOW(dialog),
                                parent_window != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
        if (parent_window == nullptr)
            gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        // The icon of the type, from the desktop's icon theme.
        const char *icon = kind == GTK_MESSAGE_ERROR      ? "dialog-error"
                           : kind == GTK_MESSAGE_QUESTION ? "dialog-question"
                           : kind == GTK_MESSAGE_WARNING  ? "dialog-warning"
                           : kind == GTK_MESSAGE_INFO     ? "dialog-information"
                                                          : nullptr;
        if (icon != nullptr)
        {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GtkWidget *image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
            gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
            gtk_widget_show(image);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
        // The buttons of the type in the system's order, each answering with its ID and labelled
        // as the toolkit labels its own (in the user's language); the answer of the window's
        // close is the box's Cancel, or its only button.
        const std::vector<std::pair<const char *, int>> buttons = buttons_of(type & MB_TYPEMASK);
        std::string labels;
        for (const auto &[label, id] : buttons)
        {
            const char *shown = g_dgettext("gtk30", label);
            gtk_dialog_add_button(GTK_DIALOG(dialog), shown, id);
            labels += wx_without_mnemonic(shown) + "   ";
        }
        // Ctrl+C copies the box's caption, text and buttons, as the system's message box does.
        const std::string rule = "---------------------------\n";
        copied copy{rule + to_utf8(caption) + "\n" + rule + to_utf8(text) + "\n" + rule + labels + "\n" + rule};
        g_signal_connect(dialog, "key-press-event", G_CALLBACK(&copied::key), &copy);
        const size_t default_index = ((type >> 8) & 0xFu) < buttons.size() ? (type >> 8) & 0xFu : 0;
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[default_index].second);
        if (GtkWidget *focus =
                gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), buttons[default_index].second))
            gtk_widget_grab_focus(focus);
        const int response =
            s.run_chooser(nullptr, 0, [dialog] { return gtk_dialog_run(GTK_DIALOG(dialog)); });
        gtk_widget_destroy(dialog);
        if (response > 0)
            return response;
        for (const auto &[label, id] : buttons)
            if (id == IDCANCEL)
                return IDCANCEL;
        return buttons.size() == 1 ? buttons.front().second : IDCANCEL;
    }

private:
    struct copied
    {
        std::string text;
        static gboolean key(GtkWidget *, GdkEventKey *event, gpointer data)
        {
            if ((event->state & GDK_CONTROL_MASK) == 0 ||
                (event->keyval != GDK_KEY_c && event->keyval != GDK_KEY_C))
                return FALSE;
            const std::string &text = static_cast<copied *>(data)->text;
            gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                                   static_cast<gint>(text.size()));
            return TRUE;
        }
    };

    static std::vector<std::pair<const char *, int>> buttons_of(unsigned buttons)
    {
        switch (buttons)
        {
        case MB_OKCANCEL:
            return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
        case MB_YESNO:
            return {{"_Yes", IDYES}, {"_No", IDNO}};
        case MB_RETRYCANCEL:
            return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
        case MB_CANCELTRYCONTINUE:
            return {{"_Cancel", IDCANCEL}, {"_Try Again", IDTRYAGAIN}, {"C_ontinue", IDCONTINUE}};
        default:
            return {{"_OK", IDOK}};
        }
    }

    wx_backend::state &s;
};

// The native popup of a core menu: the same texts, states and sub-menus; each item's native id
// is its position in the list of core ids.
struct popup_builder
{
    std::vector<unsigned> core_ids;

    wxMenu *build(HMENU menu)
    {
        auto *native = new wxMenu;
        const int count = ui::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
        {
            wchar_t text[512] = L"";
            ui::GetMenuStringW(menu, static_cast<unsigned>(i), text, 512, MF_BYPOSITION);
            const unsigned flags = ui::GetMenuState(menu, static_cast<unsigned>(i), MF_BYPOSITION);
            if (HMENU sub = ui::GetSubMenu(menu, i))
            {
                native->AppendSubMenu(build(sub), wxString(text))
                    ->Enable((flags & (MF_GRAYED | MF_DISABLED)) == 0);
                continue;
            }
            if ((flags & MF_SEPARATOR) != 0)
            {
                native->AppendSeparator();
                continue;
            }
            const int id = wxID_HIGHEST + 1 + static_cast<int>(core_ids.size());
            core_ids.push_back(ui::GetMenuItemID(menu, i));
            const bool checked = (flags & MF_CHECKED) != 0;
            const wxItemKind kind = !checked                        ? wxITEM_NORMAL
                                    : (flags & MFT_RADIOCHECK) != 0 ? wxITEM_RADIO
                                                                    : wxITEM_CHECK;
            wxMenuItem *item = native->Append(id, wxString(text), wxString(), kind);
            if (kind != wxITEM_NORMAL)
                item->Check(true);
            item->Enable((flags & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        return native;
    }
};

// The click that opened a popup ends in a release that the popup receives: GTK leaves a menu up
// through a release that comes within half a second of the menu's activation, as the end of the
// click that opened it, and takes a later one as the end of a press, drag and release (choosing
// the item under the pointer, or closing the menu over none). The toolkit's popup takes the time
// of the event it is shown from as that activation; the core opens its menus from its own message
// loop, after the press was handled, so the menu went up with no time at all and the release of
// an ordinary click (held a tenth of a second, or given late by a busy machine) closed it at once.
// The time of the press is the display's last user time, which the toolkit set from that press.
struct opening_click
{
    guint32 pressed = 0;
    bool known = false;
    bool released = false;

    opening_click()
    {
        GdkDisplay *display = gdk_display_get_default();
        if (display != nullptr && GDK_IS_X11_DISPLAY(display))
        {
            pressed = gdk_x11_display_get_user_time(display);
            known = pressed != GDK_CURRENT_TIME;
        }
    }
    // Only the first release can end the opening click, as in GTK's own handling.
    static gboolean on_release(GtkWidget *, GdkEventButton *event, gpointer data)
    {
        auto *click = static_cast<opening_click *>(data);
        const bool first = !click->released;
        click->released = true;
        const guint32 held = event->time - click->pressed;
        return first && click->known && held <= k_quick_release_ms ? TRUE : FALSE;
    }
    // GTK's limit between a click and a press, drag and release.
    static constexpr guint32 k_quick_release_ms = 500;
};
} // namespace

bool wx_backend::key_toggled(int virtual_key)
{
    // The keyboard's lock indicators, as the X server keeps them.
    const char *name = virtual_key == VK_CAPITAL   ? "Caps Lock"
                       : virtual_key == VK_NUMLOCK ? "Num Lock"
                       : virtual_key == VK_SCROLL  ? "Scroll Lock"
                                                   : nullptr;
    auto *display = static_cast<Display *>(native_display());
    if (name == nullptr || display == nullptr)
        return false;
    Bool on = False;
    return XkbGetNamedIndicator(display, XInternAtom(display, name, False), nullptr, &on, nullptr, nullptr) &&
           on;
}

std::string wx_without_mnemonic(const std::string &label)
{
    std::string out;
    for (size_t i = 0; i < label.size(); ++i)
    {
        if (label[i] == '(' && i + 3 < label.size() && label[i + 1] == '_' && label[i + 3] == ')')
        {
            i += 3;
            continue;
        }
        if (label[i] != '_')
            out += label[i];
    }
    return out;
}

std::unique_ptr<ui::message_box_service> wx_backend::make_message_box()
{
    return std::make_unique<wx_message_box>(*m);
}

ui::popup_menu_answer wx_backend::make_popup_menu_answer()
{
    state *s = m.get();
    return [s](HMENU menu, POINT screen, HWND owner) -> unsigned
    {
        wxWindow *top = s->owner_widget(owner);
        if (top == nullptr)
            return 0;
        popup_builder builder;
        std::unique_ptr<wxMenu> native(builder.build(menu));
        unsigned chosen = 0;
        native->Bind(wxEVT_MENU,
                     [&](wxCommandEvent &e)
                     {
                         const int index = e.GetId() - wxID_HIGHEST - 1;
                         if (index >= 0 && static_cast<size_t>(index) < builder.core_ids.size())
                             chosen = builder.core_ids[static_cast<size_t>(index)];
                     });
        // The item under the cursor is told to the owner, whose status bar shows its prompt.
        native->Bind(
            wxEVT_MENU_HIGHLIGHT,
            [&](wxMenuEvent &e)
            {
                const int index = e.GetMenuId() - wxID_HIGHEST - 1;
                if (index >= 0 && static_cast<size_t>(index) < builder.core_ids.size() &&
                    s->table != nullptr && s->table->exists(owner))
                    s->table->send(
                        owner, WM_MENUSELECT,
                        MAKEWPARAM(static_cast<uint16_t>(builder.core_ids[static_cast<size_t>(index)]), 0),
                        reinterpret_cast<LPARAM>(menu));
            });
        const wxPoint at = top->ScreenToClient(wxPoint(screen.x, screen.y));
        opening_click click;
        const gulong on_release = g_signal_connect(native->m_menu, "button-release-event",
                                                   G_CALLBACK(opening_click::on_release), &click);
        s->run_chooser(nullptr, 0, [&] { return top->PopupMenu(native.get(), at) ? 1 : 0; });
        g_signal_handler_disconnect(native->m_menu, on_release);
        // The choice arrives as a queued toolkit event once the popup has closed.
        if (wxTheApp != nullptr)
            wxTheApp->ProcessPendingEvents();
        return chosen;
    };
}
} // namespace platform::ui_wx
