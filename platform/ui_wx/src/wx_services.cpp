// The native choosers (file, folder, colour) and the system clipboard through the toolkit.
#include "wx_internal.h"

#include <platform/os_path.h>
#include <platform/ui/dc_types.h>
#include <platform/utf.h>

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <cstring>

namespace platform::ui_wx
{
namespace
{
constexpr unsigned wx_cf_unicodetext = 13;

// The controls a file dialog run adds, made by the toolkit's customize hook; what the user picks
// goes back to the run at once, as the platform's dialog events do.
class wx_file_hook final : public wxFileDialogCustomizeHook
{
public:
    explicit wx_file_hook(ui::file_dialog_run &run) : run(run) {}
    void AddCustomControls(wxFileDialogCustomize &customize) override
    {
        for (ui::file_dialog_control &c : run.controls)
        {
            switch (c.type)
            {
            case ui::file_dialog_control::kind::group:
                // The toolkit has no groups: the group's label heads its controls.
                if (!c.label.empty())
                    customize.AddStaticText(wx_text(c.label));
                break;
            case ui::file_dialog_control::kind::combo_box:
            {
                if (!c.label.empty())
                    customize.AddStaticText(wx_text(c.label));
                wxArrayString items;
                int selected = wxNOT_FOUND;
                for (size_t i = 0; i < c.items.size(); ++i)
                {
                    items.Add(wx_text(c.items[i].second));
                    if (c.items[i].first == c.selected)
                        selected = static_cast<int>(i);
                }
                wxFileDialogChoice *choice =
                    customize.AddChoice(items.size(), items.empty() ? nullptr : &items[0]);
                if (selected != wxNOT_FOUND)
                    choice->SetSelection(selected);
                const unsigned id = c.id;
                choice->Bind(wxEVT_CHOICE,
                             [this, id](wxCommandEvent &e)
                             {
                                 for (ui::file_dialog_control &mine : run.controls)
                                     if (mine.id == id && e.GetSelection() >= 0 &&
                                         static_cast<size_t>(e.GetSelection()) < mine.items.size())
                                     {
                                         mine.selected =
                                             mine.items[static_cast<size_t>(e.GetSelection())].first;
                                         if (run.combo_changed)
                                             run.combo_changed(id, mine.selected);
                                     }
                             });
                break;
            }
            case ui::file_dialog_control::kind::push_button:
            {
                wxFileDialogButton *button = customize.AddButton(wx_text(c.label));
                const unsigned id = c.id;
                button->Bind(wxEVT_BUTTON,
                             [this, id](wxCommandEvent &)
                             {
                                 if (run.button_pressed)
                                     run.button_pressed(id);
                             });
                break;
            }
            }
        }
    }

private:
    ui::file_dialog_run &run;
};

// "Description|patterns|..." from the run's filters; patterns keep their ';'.
wxString wx_wildcard(const std::vector<ui::file_filter> &filters)
{
    wxString out;
    for (const ui::file_filter &f : filters)
    {
        if (!out.empty())
            out += "|";
        out += wx_text(f.description) + "|" + wx_text(f.patterns);
    }
    return out.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : out;
}

// A path of the system as the toolkit names the file: the system's paths keep '\' as a separator
// (a folder read back from the settings has it), which GTK would take as part of a name and so
// open the chooser in the working folder. A path with no Linux name (a drive letter) is none.
wxString wx_os_path(const std::wstring &path)
{
    std::string name;
    return !path.empty() && platform::to_os_name(path, name) ? wxString::FromUTF8(name) : wxString();
}

// The chooser's title: the caller's, or the toolkit's own words for opening and saving in the
// user's language, as the platform's choosers are titled when the caller gives none.
wxString wx_chooser_title(const std::wstring &title, bool save)
{
    if (!title.empty())
        return wx_text(title);
    return wxString::FromUTF8(wx_without_mnemonic(g_dgettext("gtk30", save ? "Save _As" : "_Open")));
}

// The name part of a proposed file name; a folder it carries replaces `folder`.
wxString wx_split_proposed(const wxString &proposed, wxString &folder)
{
    const wxFileName name(proposed);
    if (name.GetPath().empty())
        return proposed;
    folder = name.GetPath();
    return name.GetFullName();
}

// The chooser's buttons labelled as the toolkit labels its own, in the user's language (the
// wxWidgets labels come from a catalogue of its own, which the system does not ship).
void wx_toolkit_button_labels(wxWindow &dialog, const char *accept)
{
    GtkWidget *native = dialog.GetHandle();
    if (native == nullptr || !GTK_IS_DIALOG(native))
        return;
    const std::pair<int, const char *> labels[] = {{GTK_RESPONSE_ACCEPT, accept}, {GTK_RESPONSE_CANCEL, "_Cancel"}};
    for (const auto &[response, label] : labels)
        if (GtkWidget *button = gtk_dialog_get_widget_for_response(GTK_DIALOG(native), response);
            button != nullptr && GTK_IS_BUTTON(button))
        {
            gtk_button_set_label(GTK_BUTTON(button), g_dgettext("gtk30", label));
            gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
        }
}

class wx_dialogs final : public ui::common_dialog_service
{
public:
    explicit wx_dialogs(wx_backend::state &s) : s(s) {}

    int run_file_dialog(ui::file_dialog_run &run) override
    {
        long style = run.save ? wxFD_SAVE : wxFD_OPEN;
        if (run.save && (run.flags & OFN_OVERWRITEPROMPT) != 0)
            style |= wxFD_OVERWRITE_PROMPT;
        if (!run.save && (run.flags & OFN_FILEMUSTEXIST) != 0)
            style |= wxFD_FILE_MUST_EXIST;
        if (!run.save && (run.flags & OFN_ALLOWMULTISELECT) != 0)
            style |= wxFD_MULTIPLE;
        // A proposed name may carry its folder (a second save proposes the first one's path): as
        // in the platform's own dialog, the folder is where the dialog opens and the name alone
        // goes into the name field, which takes no path.
        wxString folder = wx_os_path(run.initial_folder);
        const wxString proposed = wx_split_proposed(wx_os_path(run.file_name), folder);
        wxFileDialog dialog(s.owner_widget(run.owner), wx_chooser_title(run.title, run.save), folder, proposed,
                            wx_wildcard(run.filters), style);
        if (run.filter_index >= 1 && static_cast<size_t>(run.filter_index) <= run.filters.size())
            dialog.SetFilterIndex(run.filter_index - 1);
        wx_toolkit_button_labels(dialog, run.save ? "_Save" : "_Open");
        wx_file_hook hook(run);
        if (!run.controls.empty())
            dialog.SetCustomizeHook(hook);
        for (;;)
        {
            const int answer =
                s.run_chooser(&dialog, GTK_RESPONSE_ACCEPT, [&dialog] { return dialog.ShowModal(); });
            if (answer != wxID_OK)
            {
                run.result = IDCANCEL;
                run.files.clear();
                run.current_folder = wx_wide(dialog.GetDirectory());
                return run.result;
            }
            wxArrayString paths;
            if ((style & wxFD_MULTIPLE) != 0)
                dialog.GetPaths(paths);
            else
                paths.Add(dialog.GetPath());
            run.files.clear();
            for (const wxString &path : paths)
            {
                wxFileName name(path);
                if (run.save && !name.HasExt() && !run.default_extension.empty())
                    name.SetExt(wx_text(run.default_extension));
                run.files.push_back(wx_wide(name.GetFullPath()));
            }
            // A chooser of several files has no one name: the first stands for them.
            if ((style & wxFD_MULTIPLE) != 0)
            {
                wxArrayString names;
                dialog.GetFilenames(names);
                run.file_name = names.empty() ? std::wstring() : wx_wide(names[0]);
            }
            else
                run.file_name = wx_wide(dialog.GetFilename());
            run.current_folder = wx_wide(dialog.GetDirectory());
            run.filter_index = dialog.GetFilterIndex() + 1;
            // A name the caller refuses keeps the dialog open: it comes again with that name.
            if (run.file_name_ok && !run.file_name_ok(run))
            {
                // It comes again in the refused file's own folder, which need not be the one the
                // chooser showed (a path typed into the name field).
                wxString again =
                    run.files.empty() ? dialog.GetDirectory() : wxFileName(wx_text(run.files.front())).GetPath();
                const wxString name = wx_split_proposed(wx_text(run.file_name), again);
                if (again != dialog.GetDirectory())
                    dialog.SetDirectory(again);
                dialog.SetFilename(name);
                continue;
            }
            run.result = IDOK;
            return run.result;
        }
    }

    int run_folder_dialog(ui::folder_dialog_run &run) override
    {
        wxDirDialog dialog(s.owner_widget(run.owner), wx_text(run.title), wx_os_path(run.initial_folder),
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        // The toolkit's folder dialog takes no added controls: the run's push buttons go into
        // the GTK chooser's extra area, and a press hands the handler what the chooser shows.
        folder_presses presses{&run, {}};
        wx_toolkit_button_labels(dialog, "_Open");
        GtkWidget *native = dialog.GetHandle();
        if (native != nullptr && GTK_IS_FILE_CHOOSER(native) && !run.controls.empty())
        {
            GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            presses.ids.reserve(run.controls.size());
            for (const ui::file_dialog_control &c : run.controls)
            {
                if (c.type != ui::file_dialog_control::kind::push_button)
                    continue;
                presses.ids.push_back({&presses, c.id});
                const std::string label = wx_text(c.label).utf8_string();
                GtkWidget *button = gtk_button_new_with_label(label.c_str());
                g_signal_connect(button, "clicked", G_CALLBACK(&folder_presses::clicked),
                                 &presses.ids.back());
                gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
            }
            gtk_widget_show_all(box);
            gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(native), box);
        }
        const int answer =
            s.run_chooser(&dialog, GTK_RESPONSE_ACCEPT, [&dialog] { return dialog.ShowModal(); });
        run.result = answer == wxID_OK ? IDOK : IDCANCEL;
        if (run.result == IDOK)
            run.folder = wx_wide(dialog.GetPath());
        return run.result;
    }

    int run_colour_dialog(ui::colour_dialog_run &run) override
    {
        auto colour_of = [](COLORREF c)
        { return wxColour(ui::GetRValue(c), ui::GetGValue(c), ui::GetBValue(c)); };
        auto colorref_of = [](const wxColour &c) { return ui::RGB(c.Red(), c.Green(), c.Blue()); };
        wxColourData data;
        data.SetChooseFull((run.flags & CC_FULLOPEN) != 0);
        data.SetColour(colour_of(run.initial));
        for (int i = 0; i < 16; ++i)
            data.SetCustomColour(i, colour_of(run.custom[i]));
        wxColourDialog dialog(s.owner_widget(run.owner), &data);
        const int answer = s.run_chooser(&dialog, GTK_RESPONSE_OK, [&dialog] { return dialog.ShowModal(); });
        run.result = answer == wxID_OK ? IDOK : IDCANCEL;
        if (run.result != IDOK)
            return run.result;
        // The custom colours change only when the user confirms the dialog.
        const wxColourData &chosen = dialog.GetColourData();
        run.colour = colorref_of(chosen.GetColour());
        for (int i = 0; i < 16; ++i)
            if (chosen.GetCustomColour(i).IsOk())
                run.custom[i] = colorref_of(chosen.GetCustomColour(i));
        return run.result;
    }

    bool close_dialog(bool ok) override { return s.close_chooser(ok); }

private:
    // The buttons of a folder run and the one pressed: the handler sees the chooser's state.
    struct folder_presses
    {
        struct one
        {
            folder_presses *all;
            unsigned id;
        };
        ui::folder_dialog_run *run;
        std::vector<one> ids;

        static std::wstring wide_of(gchar *text)
        {
            std::wstring out = text != nullptr ? wx_wide(wxString::FromUTF8(text)) : std::wstring();
            g_free(text);
            return out;
        }
        static void clicked(GtkWidget *button, gpointer data)
        {
            const one *pressed = static_cast<const one *>(data);
            ui::folder_dialog_run &run = *pressed->all->run;
            GtkWidget *top = gtk_widget_get_toplevel(button);
            if (top != nullptr && GTK_IS_FILE_CHOOSER(top))
            {
                run.selection = wide_of(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(top)));
                run.current_folder = wide_of(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(top)));
            }
            // The folder chooser has no name field of its own.
            run.typed_name.clear();
            if (run.button_pressed)
                run.button_pressed(pressed->id);
        }
    };

    wx_backend::state &s;
};

wxDataFormat wx_format_of(const std::wstring &name)
{
    if (name == L"PNG")
        return wxDataFormat(wxString("image/png"));
    return wxDataFormat(wx_text(name));
}
} // namespace

std::unique_ptr<ui::common_dialog_service> wx_make_dialogs(wx_backend::state &s)
{
    return std::make_unique<wx_dialogs>(s);
}

bool wx_clipboard::open(HWND)
{
    if (m_open)
        return false;
    m_open = true;
    m_emptied = false;
    m_put.clear();
    m_read.clear();
    return true;
}

void wx_clipboard::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_emptied && m_put.empty())
        return;
    if (!wxTheClipboard->Open())
        return;
    if (m_put.empty())
        wxTheClipboard->Clear();
    else
    {
        auto *all = new wxDataObjectComposite();
        for (const auto &[format, bytes] : m_put)
        {
            if (format == wx_cf_unicodetext)
            {
                std::u16string text(bytes.size() / 2, u'\0');
                std::memcpy(text.data(), bytes.data(), text.size() * 2);
                text = text.substr(0, text.find(u'\0'));
                all->Add(new wxTextDataObject(wx_text(platform::from_utf16(text))));
                continue;
            }
            for (const auto &[name, id] : m_names)
                if (id == format)
                {
                    auto *custom = new wxCustomDataObject(wx_format_of(name));
                    custom->SetData(bytes.size(), bytes.data());
                    all->Add(custom);
                }
        }
        wxTheClipboard->SetData(all);
    }
    wxTheClipboard->Close();
    m_put.clear();
    m_read.clear();
}

bool wx_clipboard::empty()
{
    if (!m_open)
        return false;
    m_emptied = true;
    m_put.clear();
    return true;
}

bool wx_clipboard::set_data(unsigned format, const void *bytes, size_t size)
{
    if (!m_open || (bytes == nullptr && size != 0))
        return false;
    const auto *b = static_cast<const unsigned char *>(bytes);
    m_put[format].assign(b, b + size);
    return true;
}

bool wx_clipboard::get_data(unsigned format, const void **bytes, size_t *size)
{
    if (!m_open || bytes == nullptr || size == nullptr)
        return false;
    *bytes = nullptr;
    *size = 0;
    std::vector<unsigned char> got;
    if (!wxTheClipboard->Open())
        return false;
    bool found = false;
    if (format == wx_cf_unicodetext)
    {
        wxTextDataObject text;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(text))
        {
            std::u16string wide = platform::to_utf16(wx_wide(text.GetText()));
            wide.push_back(u'\0');
            got.resize(wide.size() * 2);
            std::memcpy(got.data(), wide.data(), got.size());
            found = true;
        }
    }
    else
        for (const auto &[name, id] : m_names)
            if (id == format)
            {
                wxCustomDataObject custom(wx_format_of(name));
                if (wxTheClipboard->IsSupported(custom.GetFormat()) && wxTheClipboard->GetData(custom))
                {
                    const auto *p = static_cast<const unsigned char *>(custom.GetData());
                    got.assign(p, p + custom.GetSize());
                    found = true;
                }
            }
    wxTheClipboard->Close();
    if (!found)
        return false;
    std::vector<unsigned char> &kept = m_read[format];
    kept = std::move(got);
    *bytes = kept.data();
    *size = kept.size();
    return true;
}

unsigned wx_clipboard::register_format(const wchar_t *name)
{
    if (name == nullptr || *name == L'\0')
        return 0;
    const auto [at, added] = m_names.emplace(name, 0xC000u + static_cast<unsigned>(m_names.size()));
    return at->second;
}
} // namespace platform::ui_wx
