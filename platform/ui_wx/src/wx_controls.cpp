// Native widgets of the standard controls, bound to the core's control models. The model is the
// truth: a widget shows what its model holds (pushed without raising the widget's events again),
// and what the user does in a widget goes to the model first, which then sends the notifications
// as the platform's controls send them.
#include "wx_internal.h"

#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/vk_keys.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/nativewin.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/scrolbar.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::ui_wx
{
bool wx_forward_dialog_key(wx_backend::state &s, HWND window, int raw_key, bool down)
{
    const int vk = virtual_key_of(raw_key);
    if (s.table == nullptr)
        return false;
    // The dialog manager reads Shift and Ctrl from the key states (Shift+Tab goes back), so a
    // native control keeps them current; the keys themselves stay the widget's.
    if (vk == VK_SHIFT || vk == VK_CONTROL)
        s.table->set_key_state(vk, down);
    if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE)
        return false;
    s.table->set_key_state(vk, down);
    s.post(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk),
           down ? 1 : static_cast<LPARAM>(0xC0000001));
    return true;
}

namespace
{
using ui::window_table;

// The up-down widgets: GTK spin buttons whose entry is hidden, with the theme's paddings off
// (they are for touch), so the two arrows take little room.
constexpr const char *kUpdownName = "orva-updown";

// On the widget itself, above the toolkit's own rules for its spin buttons.
void wx_compact_updown(GtkWidget *spin)
{
    static GtkCssProvider *css = nullptr;
    if (css == nullptr)
    {
        css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "spinbutton, spinbutton button, spinbutton entry {"
                                        " min-width: 0; min-height: 0; padding: 0; margin: 0; }"
                                        " spinbutton { color: transparent; font-size: 1px; border-width: 0; }"
                                        " spinbutton button { -gtk-icon-transform: scale(0.6); }",
                                        -1, nullptr);
    }
    gtk_widget_set_name(spin, kUpdownName);
    gtk_style_context_add_provider(gtk_widget_get_style_context(spin), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_USER);
}

// A spin button with its entry hidden and the compact style.
GtkWidget *wx_new_updown()
{
    GtkWidget *spin = gtk_spin_button_new_with_range(0, 100, 1);
    wx_compact_updown(spin);
    gtk_entry_set_width_chars(GTK_ENTRY(spin), 0);
    return spin;
}

// The preferred size of a widget made for measuring only: shown (GTK measures hidden widgets as
// empty) but in no window, then let go.
SIZE wx_measured(GtkWidget *widget)
{
    g_object_ref_sink(widget);
    gtk_widget_show_all(widget);
    gint width = 0, height = 0;
    gtk_widget_get_preferred_width(widget, &width, nullptr);
    gtk_widget_get_preferred_height(widget, &height, nullptr);
    gtk_widget_destroy(widget);
    g_object_unref(widget);
    return SIZE{width, height};
}

// A notebook's tab strip with a tab label in the font, over a page that asks for no room.
SIZE wx_tab_strip(const wxFont &font)
{
    GtkWidget *book = gtk_notebook_new();
    GtkWidget *label = gtk_label_new("Ag");
    if (font.IsOk() && font.GetNativeFontInfo() != nullptr)
    {
        PangoAttrList *attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
        gtk_label_set_attributes(GTK_LABEL(label), attributes);
        pango_attr_list_unref(attributes);
    }
    gtk_notebook_append_page(GTK_NOTEBOOK(book), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), label);
    return SIZE{0, wx_measured(book).cy};
}

// Rules over the theme's for every widget of the screen that they name.
void add_screen_css(const char *rules)
{
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rules, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// What every bound widget shares: focus as the core's, and the dialog keys as the core's keys.
class wx_bound : public wx_binder
{
public:
    wx_bound(wx_backend::state &s, HWND window) : s(s), window(window) {}

protected:
    window_table &table() const { return *s.table; }
    bool user() const { return s.pushing == 0 && s.table != nullptr && s.table->exists(window); }
    // Runs a change of the widget's own under the guard.
    template <class F> void quietly(F &&f)
    {
        ++s.pushing;
        f();
        --s.pushing;
    }
    void bind_common(wxWindow *w, bool keys = true)
    {
        widget = w;
        w->Bind(wxEVT_SET_FOCUS,
                [this](wxFocusEvent &e)
                {
                    e.Skip();
                    if (s.pushing == 0)
                        s.focus_in(window);
                });
        w->Bind(wxEVT_KILL_FOCUS,
                [this](wxFocusEvent &e)
                {
                    e.Skip();
                    s.focus_out(window, e.GetWindow());
                });
        if (!keys)
            return;
        w->Bind(wxEVT_KEY_DOWN,
                [this](wxKeyEvent &e)
                {
                    if (!user() ||
                        !wx_forward_dialog_key(s, window, static_cast<int>(e.GetRawKeyCode()), true))
                        e.Skip();
                });
        w->Bind(wxEVT_KEY_UP,
                [this](wxKeyEvent &e)
                {
                    if (!user() ||
                        !wx_forward_dialog_key(s, window, static_cast<int>(e.GetRawKeyCode()), false))
                        e.Skip();
                });
    }
    void push_label()
    {
        const wxString label = wx_text(table().stored_text(window));
        if (widget->GetLabel() != label)
            widget->SetLabel(label);
    }

    wx_backend::state &s;
    HWND window;
};

// Push buttons, check boxes, radio buttons and the group box.
class wx_button_binder final : public wx_bound
{
public:
    wx_button_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window);
        kind = style & BS_TYPEMASK;
        const wxString label = wx_text(table().stored_text(window));
        if (kind == BS_GROUPBOX)
            bind_common(new wxStaticBox(parent, wxID_ANY, label, at.GetPosition(), at.GetSize()), false);
        else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE)
        {
            const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
            auto *box = new wxCheckBox(parent, wxID_ANY, label, at.GetPosition(), at.GetSize(),
                                       three ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
            box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent &) { clicked(); });
            bind_common(box);
        }
        else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        {
            // The native groups are the core's: a group runs from a window with WS_GROUP, of any
            // class, to the next one, so group boxes and edits between radio buttons do not split
            // it. A GTK group always has one button on; its first member is a hidden button that
            // is on while the model checks none. The model keeps the checks.
            if (starts_group(window))
            {
                none = new wxRadioButton(parent, wxID_ANY, wxString(), at.GetPosition(), wxDefaultSize, wxRB_GROUP);
                none->SetName(kNoChoice);
                none->Hide();
            }
            auto *radio = new wxRadioButton(parent, wxID_ANY, label, at.GetPosition(), at.GetSize());
            if (!none)
                none = group_none(radio);
            radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent &) { clicked(); });
            bind_common(radio);
        }
        else
        {
            auto *button = new wxButton(parent, wxID_ANY, label, at.GetPosition(), at.GetSize());
            // The platform's buttons draw their caption in any width the template gives them (a
            // "..." button is 12 dialog units wide); the theme's side padding would leave such a
            // button no room for its caption at all.
            if (GtkWidget *native = button->GetHandle())
            {
                gtk_widget_set_name(native, "orva-push");
                narrow_pushes();
            }
            button->Bind(wxEVT_BUTTON, [this](wxCommandEvent &) { clicked(); });
            bind_common(button);
        }
    }
    void push() override
    {
        push_label();
        auto *model = table().model_as<ui::button_model>(window);
        if (model == nullptr)
            return;
        if (auto *box = dynamic_cast<wxCheckBox *>(widget))
        {
            const wxCheckBoxState state = model->check() == BST_CHECKED         ? wxCHK_CHECKED
                                          : model->check() == BST_INDETERMINATE ? wxCHK_UNDETERMINED
                                                                                : wxCHK_UNCHECKED;
            if (box->Get3StateValue() != state)
                box->Set3StateValue(state);
        }
        else if (auto *radio = dynamic_cast<wxRadioButton *>(widget))
        {
            const bool on = model->check() == BST_CHECKED;
            if (on && !radio->GetValue())
                radio->SetValue(true);
            // GTK turns a button off only by turning another of its group on.
            else if (!on && radio->GetValue() && none)
                none->SetValue(true);
        }
        else if (auto *button = dynamic_cast<wxButton *>(widget))
        {
            const bool is_default = (table().style(window) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            // Only a top-level window has a default button: a button on a popup window, or on
            // one not yet placed in its dialog, cannot be one.
            // (dynamic_cast, not wxDynamicCast: the macro casts down before it checks.)
            if (is_default && !default_set &&
                dynamic_cast<wxTopLevelWindow *>(wxGetTopLevelParent(button)) != nullptr)
            {
                button->SetDefault();
                default_set = true;
            }
        }
    }

    ~wx_button_binder() override
    {
        if (owns_none && none)
            none->Destroy();
    }

private:
    static constexpr const char *kNoChoice = "orva-no-choice";

    static void narrow_pushes()
    {
        static bool added = false;
        if (added)
            return;
        added = true;
        add_screen_css("#orva-push { min-width: 0; padding-left: 2px; padding-right: 2px; }");
    }

    bool is_radio(HWND w) const
    {
        const unsigned kind = table().style(w) & BS_TYPEMASK;
        return table().class_name(w) == ui::BUTTON_CLASS && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
    }
    // Whether no radio button before this one is in its group: the group begins at the nearest
    // window up to this one that has WS_GROUP (or at the first sibling).
    bool starts_group(HWND button)
    {
        if ((table().style(button) & WS_GROUP) != 0)
            return owns_none = true;
        const std::vector<HWND> siblings = table().children(table().parent(button));
        auto at = std::find(siblings.begin(), siblings.end(), button);
        while (at != siblings.end() && at != siblings.begin())
        {
            --at;
            if (is_radio(*at))
                return false;
            if ((table().style(*at) & WS_GROUP) != 0)
                break;
        }
        return owns_none = true;
    }
    // The hidden member of the native group the button joined.
    static wxRadioButton *group_none(wxRadioButton *radio)
    {
        GtkWidget *native = radio->GetHandle();
        if (native == nullptr || !GTK_IS_RADIO_BUTTON(native))
            return nullptr;
        for (GSList *member = gtk_radio_button_get_group(GTK_RADIO_BUTTON(native)); member != nullptr;
             member = member->next)
            for (wxWindow *sibling : radio->GetParent()->GetChildren())
                if (sibling->GetHandle() == member->data && sibling->GetName() == kNoChoice)
                    return static_cast<wxRadioButton *>(sibling);
        return nullptr;
    }
    void clicked()
    {
        if (!user())
            return;
        if (auto *model = table().model_as<ui::button_model>(window))
            model->click(table());
        // A box the model did not change (not automatic) shows the model's state again.
        quietly([this] { push(); });
    }
    unsigned kind = 0;
    bool default_set = false;
    // Weak: the parent's end takes it with the other children.
    wxWeakRef<wxRadioButton> none;
    bool owns_none = false;
};

class wx_edit_binder final : public wx_bound
{
public:
    wx_edit_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window);
        long flags = wxBORDER_SUNKEN;
        if ((style & ES_MULTILINE) != 0)
            flags |= wxTE_MULTILINE;
        if ((style & ES_PASSWORD) != 0)
            flags |= wxTE_PASSWORD;
        if ((style & ES_READONLY) != 0)
            flags |= wxTE_READONLY;
        if ((style & ES_RIGHT) != 0)
            flags |= wxTE_RIGHT;
        else if ((style & ES_CENTER) != 0)
            flags |= wxTE_CENTRE;
        auto *text = new wxTextCtrl(parent, wxID_ANY, wx_text(table().stored_text(window)), at.GetPosition(),
                                    at.GetSize(), flags);
        text->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { typed(); });
        // Typed characters go through the core's window first, so the procedures on it (a
        // filtering edit) take or refuse each one; the model's text then shows in the widget.
        text->Bind(wxEVT_CHAR, [this](wxKeyEvent &e) { character(e); });
        bind_common(text);
        // Up and Down in a one-line field are the core's (arrows beside it step its number);
        // GTK would move the focus with them.
        if ((style & ES_MULTILINE) == 0)
            text->Bind(wxEVT_KEY_DOWN,
                       [this](wxKeyEvent &e)
                       {
                           const int vk = virtual_key_of(static_cast<unsigned long>(e.GetRawKeyCode()));
                           if (!user() || (vk != VK_UP && vk != VK_DOWN))
                           {
                               e.Skip();
                               return;
                           }
                           table().send(this->window, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
                           quietly([this] { push(); });
                       });
    }
    void push() override
    {
        auto *text = static_cast<wxTextCtrl *>(widget);
        const wxString value = wx_text(table().stored_text(window));
        // The non-event setter: a text set by code is no edit of the user's.
        if (text->GetValue() != value)
            text->ChangeValue(value);
        // A selection the program made (an editor that opens with its text selected) shows; the
        // user's own selection in the widget stays until the program makes another.
        if (const auto selection = model_selection(); selection != model_selected)
        {
            model_selected = selection;
            text->SetSelection(static_cast<long>(selection.first), static_cast<long>(selection.second));
        }
        const bool read_only = (table().style(window) & ES_READONLY) != 0;
        if (text->IsEditable() == read_only)
            text->SetEditable(!read_only);
        const bool digits =
            table().input_context(window) == nullptr || (table().style(window) & ES_NUMBER) != 0;
        if (digits != digits_shown)
        {
            digits_shown = digits;
            purpose(digits ? GTK_INPUT_PURPOSE_DIGITS : GTK_INPUT_PURPOSE_FREE_FORM);
        }
    }

private:
    void character(wxKeyEvent &e)
    {
        const wxChar c = e.GetUnicodeKey();
        if (!user() || c == WXK_NONE || c < 32 || c == 127 || e.ControlDown() || e.AltDown())
        {
            e.Skip();
            return;
        }
        auto *text = static_cast<wxTextCtrl *>(widget);
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        // GTK takes the selected text out before the character comes: what it took, the run
        // missing at the caret from the model's text, is the selection the character replaces.
        const std::wstring shown = wx_wide(text->GetValue());
        const std::wstring &kept = table().stored_text(window);
        if (from == to && shown.size() < kept.size() && static_cast<size_t>(from) <= shown.size())
        {
            const size_t at = static_cast<size_t>(from);
            const size_t taken = kept.size() - shown.size();
            if (kept.compare(0, at, shown, 0, at) == 0 &&
                kept.compare(at + taken, std::wstring::npos, shown, at) == 0)
                to = static_cast<long>(at + taken);
        }
        table().send(window, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
        table().send(window, WM_CHAR, static_cast<WPARAM>(c), 1);
        quietly([this] { push(); });
        // The caret goes where the model put it, once GTK is done with the character: it puts
        // its own caret at the place of the text it took out, which would undo a selection the
        // model kept (a refused character leaves the selected value selected).
        model_selected = model_selection();
        const long start = static_cast<long>(model_selected.first), end = static_cast<long>(model_selected.second);
        text->SetSelection(start, end);
        text->CallAfter([text, start, end] { text->SetSelection(start, end); });
    }
    std::pair<uint32_t, uint32_t> model_selection()
    {
        uint32_t start = 0, end = 0;
        table().send(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    void typed()
    {
        if (!user())
            return;
        auto *text = static_cast<wxTextCtrl *>(widget);
        const std::wstring value = wx_wide(text->GetValue());
        if (value == table().stored_text(window))
            return;
        // The whole text replaced as the user's edit: the model applies its limit and case, and
        // sends EN_UPDATE and EN_CHANGE once.
        table().send(window, EM_SETSEL, 0, static_cast<LPARAM>(-1));
        table().send(window, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(value.c_str()));
        // The widget keeps its caret: the model's caret after the replacement is no choice of
        // the program's.
        model_selected = model_selection();
        quietly([this] { push(); });
    }
    // What GTK's input method offers for the entry: digits where the core's input context is
    // detached (or the edit takes numbers only), free text otherwise.
    void purpose(GtkInputPurpose wanted)
    {
        GtkWidget *w = widget->GetHandle();
        if (w != nullptr && GTK_IS_ENTRY(w))
            gtk_entry_set_input_purpose(GTK_ENTRY(w), wanted);
        else if (GtkWidget *view =
                     w != nullptr && GTK_IS_SCROLLED_WINDOW(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
                 view != nullptr && GTK_IS_TEXT_VIEW(view))
            gtk_text_view_set_input_purpose(GTK_TEXT_VIEW(view), wanted);
    }
    bool digits_shown = false;
    // The model's selection as last shown or taken from the widget.
    std::pair<uint32_t, uint32_t> model_selected{UINT32_MAX, UINT32_MAX};
};

class wx_static_binder final : public wx_bound
{
public:
    wx_static_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window) & SS_TYPEMASK;
        long flags = wxST_NO_AUTORESIZE;
        if (style == SS_CENTER)
            flags |= wxALIGN_CENTRE_HORIZONTAL;
        else if (style == SS_RIGHT)
            flags |= wxALIGN_RIGHT;
        bind_common(new wxStaticText(parent, wxID_ANY, wx_text(table().stored_text(window)), at.GetPosition(),
                                     at.GetSize(), flags),
                    false);
    }
    void push() override { push_label(); }
};

// The texts of a list and the widget's copy of them.
bool wx_same_items(const ui::string_list &list, const std::vector<std::wstring> &shown)
{
    if (list.items.size() != shown.size())
        return false;
    for (size_t i = 0; i < shown.size(); ++i)
        if (list.items[i].text != shown[i])
            return false;
    return true;
}

wxArrayString wx_items_of(const ui::string_list &list, std::vector<std::wstring> &shown)
{
    wxArrayString items;
    shown.clear();
    for (const auto &item : list.items)
    {
        items.Add(wx_text(item.text));
        shown.push_back(item.text);
    }
    return items;
}

class wx_listbox_binder final : public wx_bound
{
public:
    wx_listbox_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window);
        long flags = wxLB_SINGLE;
        if ((style & LBS_EXTENDEDSEL) != 0)
            flags = wxLB_EXTENDED;
        else if ((style & LBS_MULTIPLESEL) != 0)
            flags = wxLB_MULTIPLE;
        auto *list = new wxListBox(parent, wxID_ANY, at.GetPosition(), at.GetSize(), 0, nullptr, flags);
        list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent &e) { picked(e.GetSelection(), false); });
        list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent &e) { picked(e.GetSelection(), true); });
        bind_common(list);
    }
    void push() override
    {
        auto *model = table().model_as<ui::listbox_model>(window);
        if (model == nullptr)
            return;
        auto *list = static_cast<wxListBox *>(widget);
        if (!wx_same_items(model->list(), shown))
            list->Set(wx_items_of(model->list(), shown));
        if (list->HasMultipleSelection())
        {
            for (size_t i = 0; i < shown.size(); ++i)
                if (list->IsSelected(static_cast<int>(i)) != model->list().items[i].selected)
                    list->SetSelection(static_cast<int>(i), model->list().items[i].selected);
        }
        else if (list->GetSelection() != model->current())
            list->SetSelection(model->current());
    }

private:
    void picked(int index, bool twice)
    {
        if (!user() || index < 0)
            return;
        auto *model = table().model_as<ui::listbox_model>(window);
        auto *list = static_cast<wxListBox *>(widget);
        if (model == nullptr)
            return;
        if (list->HasMultipleSelection())
        {
            // The widget's selection, item by item, then one LBN_SELCHANGE.
            for (size_t i = 0; i < shown.size(); ++i)
                table().send(window, LB_SETSEL, list->IsSelected(static_cast<int>(i)) ? 1 : 0,
                             static_cast<LPARAM>(i));
            if ((table().style(window) & LBS_NOTIFY) != 0)
                ui::send_command_notification(window, LBN_SELCHANGE);
        }
        else
            model->pick(table(), index, twice);
        quietly([this] { push(); });
    }
    std::vector<std::wstring> shown;
};

// Drop-down lists become choices, combo boxes with an edit become native combo boxes whose text is
// the edit child's.
class wx_combobox_binder final : public wx_bound
{
public:
    wx_combobox_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t kind = table().style(window) & 3;
        // The core's rectangle of a combo box holds the dropped list; the native one is one row.
        const wxSize size(at.width, -1);
        if (kind == CBS_DROPDOWNLIST)
        {
            auto *choice = new wxChoice(parent, wxID_ANY, at.GetPosition(), size);
            choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent &e) { picked(e.GetSelection()); });
            bind_common(choice);
        }
        else
        {
            auto *combo = new wxComboBox(parent, wxID_ANY, wxEmptyString, at.GetPosition(), size);
            combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent &e) { picked(e.GetSelection()); });
            combo->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { typed(); });
            bind_common(combo);
        }
    }
    wxSize fitted(const wxSize &core) const override
    {
        int height = widget->GetBestSize().y;
        // The platform's combo box is as tall as its text: one in a row lower than the theme's
        // least height (a value box on a toolbar) is drawn compact to the room its parent has,
        // not cut off by it.
        RECT room{};
        const HWND parent = table().parent(window);
        const int top = table().window_rect(window).top;
        if (parent != nullptr && table().client_rect(parent, room) && top + height > room.bottom && top < room.bottom)
        {
            if (GtkWidget *native = widget->GetHandle(); native != nullptr && !compact)
            {
                compact = true;
                gtk_widget_set_name(native, "orva-compact-combo");
                static bool added = false;
                if (!added)
                    add_screen_css("#orva-compact-combo, #orva-compact-combo entry, #orva-compact-combo button {"
                                   " min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                   " #orva-compact-combo entry, #orva-compact-combo button {"
                                   " min-width: 0; padding-left: 2px; padding-right: 2px; }");
                added = true;
            }
            if (compact)
                height = room.bottom - top;
        }
        return wxSize(core.x, height);
    }
    bool owns_children() const override { return true; }
    void push() override
    {
        auto *model = table().model_as<ui::combobox_model>(window);
        if (model == nullptr)
            return;
        auto *items = dynamic_cast<wxItemContainer *>(widget);
        if (!wx_same_items(model->list(), shown))
        {
            items->Clear();
            items->Append(wx_items_of(model->list(), shown));
        }
        // GTK's combo box is a choice too: the editable kind is asked for first, or its text (set
        // by the program, as a toolbar value box sets the view's value) would never show.
        // A drop-down list has no edit: its text is its selection.
        auto *combo = dynamic_cast<wxComboBox *>(widget);
        if (combo != nullptr && model->edit() != nullptr)
        {
            const wxString text = wx_text(table().stored_text(model->edit()));
            if (combo->GetValue() != text)
                combo->ChangeValue(text);
        }
        else if (auto *choice = combo != nullptr ? combo : dynamic_cast<wxChoice *>(widget))
        {
            if (choice->GetSelection() != model->current())
                choice->SetSelection(model->current());
        }
    }

private:
    void picked(int index)
    {
        if (!user() || index < 0)
            return;
        if (auto *model = table().model_as<ui::combobox_model>(window))
            model->pick(table(), index);
        quietly([this] { push(); });
    }
    void typed()
    {
        auto *model = table().model_as<ui::combobox_model>(window);
        if (!user() || model == nullptr || model->edit() == nullptr)
            return;
        const std::wstring value = wx_wide(static_cast<wxComboBox *>(widget)->GetValue());
        if (value == table().stored_text(model->edit()))
            return;
        // The edit child takes the user's text; the combo box turns its EN_CHANGE into
        // CBN_EDITCHANGE.
        table().send(model->edit(), EM_SETSEL, 0, static_cast<LPARAM>(-1));
        table().send(model->edit(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(value.c_str()));
        quietly([this] { push(); });
    }
    std::vector<std::wstring> shown;
    mutable bool compact = false;
};

class wx_progress_binder final : public wx_bound
{
public:
    wx_progress_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const long flags = (table().style(window) & PBS_VERTICAL) != 0 ? wxGA_VERTICAL : wxGA_HORIZONTAL;
        bind_common(new wxGauge(parent, wxID_ANY, 100, at.GetPosition(), at.GetSize(), flags | wxGA_SMOOTH),
                    false);
    }
    void push() override
    {
        auto *model = table().model_as<ui::progress_model>(window);
        if (model == nullptr)
            return;
        auto *gauge = static_cast<wxGauge *>(widget);
        if (model->marquee())
        {
            gauge->Pulse();
            return;
        }
        const int range = std::max(model->high() - model->low(), 1);
        if (gauge->GetRange() != range)
            gauge->SetRange(range);
        const int value = std::clamp(model->position() - model->low(), 0, range);
        if (gauge->GetValue() != value)
            gauge->SetValue(value);
    }
};

// Up-down controls: a GTK spin button of the backend's own, its entry hidden and its arrows side
// by side (stacked, they would be taller than a field's row), as small as the theme lets them be.
// The core grows the control to the widget's least size, so both arrows are on show. The model
// moves the position; the widget only shows it.
class wx_updown_binder final : public wx_bound
{
public:
    wx_updown_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        GtkWidget *spin = wx_new_updown();
        gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(spin), (table().style(window) & UDS_WRAP) != 0);
        // The platform's up-down takes no focus of its own.
        gtk_widget_set_can_focus(spin, FALSE);
        gtk_widget_show(spin);
        auto *native = new wxNativeWindow(parent, wxID_ANY, spin);
        native->SetSize(at);
        g_signal_connect(spin, "value-changed",
                         G_CALLBACK(+[](GtkSpinButton *, gpointer self)
                                    { static_cast<wx_updown_binder *>(self)->changed(); }),
                         this);
        bind_common(native, false);
    }
    wxSize fitted(const wxSize &core) const override
    {
        const SIZE least = wx_least_size(ui::UPDOWN_CLASS, nullptr);
        return wxSize(std::max<int>(core.x, least.cx), std::max<int>(core.y, least.cy));
    }
    void push() override
    {
        auto *model = table().model_as<ui::updown_model>(window);
        if (model == nullptr)
            return;
        GtkSpinButton *spin = GTK_SPIN_BUTTON(widget->GetHandle());
        const int lo = std::min(model->low(), model->high()), hi = std::max(model->low(), model->high());
        double shown_lo = 0, shown_hi = 0;
        gtk_spin_button_get_range(spin, &shown_lo, &shown_hi);
        quietly(
            [&]
            {
                if (shown_lo != lo || shown_hi != hi)
                    gtk_spin_button_set_range(spin, lo, hi);
                if (gtk_spin_button_get_value_as_int(spin) != model->position())
                    gtk_spin_button_set_value(spin, model->position());
            });
    }

private:
    // A press of an arrow moved the widget's value: the "+" arrow is the model's up, the "-" its
    // down (a wrapping widget that went round counts the way it was pressed).
    void changed()
    {
        auto *model = table().model_as<ui::updown_model>(window);
        if (!user() || model == nullptr)
            return;
        GtkSpinButton *spin = GTK_SPIN_BUTTON(widget->GetHandle());
        const int now = gtk_spin_button_get_value_as_int(spin), was = model->position();
        const int lo = std::min(model->low(), model->high()), hi = std::max(model->low(), model->high());
        int arrow = now > was ? +1 : now < was ? -1 : 0;
        if (gtk_spin_button_get_wrap(spin) && lo != hi && ((was == hi && now == lo) || (was == lo && now == hi)))
            arrow = -arrow;
        if (arrow != 0)
            model->spin(table(), arrow);
        push();
    }
};

class wx_scrollbar_binder final : public wx_bound
{
public:
    wx_scrollbar_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const long flags = (table().style(window) & SBS_VERT) != 0 ? wxSB_VERTICAL : wxSB_HORIZONTAL;
        auto *bar = new wxScrollBar(parent, wxID_ANY, at.GetPosition(), at.GetSize(), flags);
        bar->Bind(wxEVT_SCROLL_LINEUP, [this](wxScrollEvent &) { scrolled(SB_LINEUP); });
        bar->Bind(wxEVT_SCROLL_LINEDOWN, [this](wxScrollEvent &) { scrolled(SB_LINEDOWN); });
        bar->Bind(wxEVT_SCROLL_PAGEUP, [this](wxScrollEvent &) { scrolled(SB_PAGEUP); });
        bar->Bind(wxEVT_SCROLL_PAGEDOWN, [this](wxScrollEvent &) { scrolled(SB_PAGEDOWN); });
        bar->Bind(wxEVT_SCROLL_TOP, [this](wxScrollEvent &) { scrolled(SB_TOP); });
        bar->Bind(wxEVT_SCROLL_BOTTOM, [this](wxScrollEvent &) { scrolled(SB_BOTTOM); });
        bar->Bind(wxEVT_SCROLL_THUMBTRACK,
                  [this](wxScrollEvent &e) { scrolled(SB_THUMBTRACK, e.GetPosition()); });
        bar->Bind(wxEVT_SCROLL_THUMBRELEASE,
                  [this](wxScrollEvent &e) { scrolled(SB_THUMBPOSITION, e.GetPosition()); });
        bar->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent &) { scrolled(SB_ENDSCROLL); });
        bind_common(bar);
    }
    void push() override
    {
        auto *model = table().model_as<ui::scrollbar_model>(window);
        if (model == nullptr)
            return;
        const ui::SCROLLINFO &info = model->info();
        auto *bar = static_cast<wxScrollBar *>(widget);
        const int range = std::max(info.nMax - info.nMin + 1, 1);
        const int page = std::max(static_cast<int>(info.nPage), 1);
        const int position = info.nPos - info.nMin;
        if (bar->GetRange() != range || bar->GetPageSize() != page || bar->GetThumbPosition() != position)
            bar->SetScrollbar(position, page, range, page);
    }

private:
    void scrolled(unsigned code, int thumb = 0)
    {
        if (!user())
            return;
        auto *model = table().model_as<ui::scrollbar_model>(window);
        if (model == nullptr)
            return;
        // The parent moves the position, as with the platform's scroll bars.
        model->scroll(table(), code, thumb + model->info().nMin);
        quietly([this] { push(); });
    }
};

// Report and list views. With owner data the list is virtual and asks the model (and so the
// parent) for the texts it shows.
class wx_list_view final : public wxListCtrl
{
public:
    wx_list_view(wxWindow *parent, const wxRect &at, long flags, wx_backend::state &s, HWND window)
        : wxListCtrl(parent, wxID_ANY, at.GetPosition(), at.GetSize(), flags), s(s), window(window)
    {
    }
    wxString OnGetItemText(long item, long column) const override
    {
        auto *model = s.table != nullptr ? s.table->model_as<ui::listview_model>(window) : nullptr;
        return model != nullptr
                   ? wx_text(model->text(*s.table, static_cast<int>(item), static_cast<int>(column)))
                   : wxString();
    }
    bool OnGetItemIsChecked(long item) const override
    {
        auto *model = s.table != nullptr ? s.table->model_as<ui::listview_model>(window) : nullptr;
        return model != nullptr && ui::state_image_index(model->state(static_cast<int>(item))) == 2;
    }
    int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }
    int OnGetItemColumnImage(long item, long column) const override
    {
        const auto at = cell_images.find({item, column});
        return at != cell_images.end() ? at->second : -1;
    }

    // The pictures of the cells the parent draws itself, by row and column, in `pictures`.
    std::map<std::pair<long, long>, int> cell_images;
    std::unique_ptr<wxImageList> pictures;

private:
    wx_backend::state &s;
    HWND window;
};

class wx_listview_binder final : public wx_bound
{
public:
    wx_listview_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window);
        owner_data = (style & LVS_OWNERDATA) != 0;
        list_mode = (style & LVS_TYPEMASK) != LVS_REPORT;
        long flags = list_mode ? wxLC_LIST : wxLC_REPORT;
        if ((style & LVS_SINGLESEL) != 0)
            flags |= wxLC_SINGLE_SEL;
        if ((style & LVS_NOCOLUMNHEADER) != 0)
            flags |= wxLC_NO_HEADER;
        if (owner_data)
            flags |= wxLC_VIRTUAL;
        auto *list = new wx_list_view(parent, at, flags | wxBORDER_SUNKEN, s, window);
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent &e) { selected(e.GetIndex()); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED,
                   [this](wxListEvent &e)
                   {
                       // The model keeps its selection: the widget shows it again.
                       if (!user())
                           return;
                       mark(e.GetIndex());
                       quietly([this] { push(); });
                   });
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                   [this](wxListEvent &e)
                   {
                       if (auto *model =
                               user() ? table().model_as<ui::listview_model>(this->window) : nullptr)
                           model->click(table(), static_cast<int>(e.GetIndex()), true);
                   });
        list->Bind(wxEVT_LIST_COL_CLICK,
                   [this](wxListEvent &e)
                   {
                       if (auto *model =
                               user() ? table().model_as<ui::listview_model>(this->window) : nullptr)
                           model->click_column(table(), e.GetColumn());
                   });
        auto checked = [this](wxListEvent &e)
        {
            if (!user())
                return;
            mark(e.GetIndex());
            if (auto *model = table().model_as<ui::listview_model>(this->window))
                model->toggle_check(table(), static_cast<int>(e.GetIndex()));
            quietly([this] { push(); });
        };
        list->Bind(wxEVT_LIST_ITEM_CHECKED, checked);
        list->Bind(wxEVT_LIST_ITEM_UNCHECKED, checked);
        bind_common(list);
    }
    void push() override
    {
        auto *model = table().model_as<ui::listview_model>(window);
        if (model == nullptr)
            return;
        auto *list = static_cast<wx_list_view *>(widget);
        const bool checks = (model->extended_style() & LVS_EX_CHECKBOXES) != 0;
        bool whole = !built;
        // GTK's list draws check boxes in its report view only: a list with check boxes is shown
        // as one column of rows without a header, so the user sees and toggles them. Another
        // view takes the widget's rows with it.
        if (list_mode && checks != list->InReportView())
        {
            list->SetSingleStyle(checks ? wxLC_REPORT : wxLC_LIST);
            list->SetSingleStyle(wxLC_NO_HEADER, checks);
            whole = true;
        }
        if (checks != list->HasCheckBoxes())
            list->EnableCheckBoxes(checks);
        push_columns(*model, *list);
        std::vector<ui::listview_model::change> changes;
        if (!model->take_changes(changes))
            whole = true;
        using kind = ui::listview_model::change::kind;
        for (const auto &c : changes)
            whole = whole || c.what == kind::reset;
        const int count = model->count();
        if (whole)
            rebuild(*model, *list, count);
        else
        {
            // The rows inserted, removed and edited, in the order the model changed them; the
            // rows they leave to be shown are marked and shown at the end.
            bool moved_rows = false;
            for (const auto &c : changes)
            {
                const size_t at = static_cast<size_t>(std::max(c.index, 0));
                switch (c.what)
                {
                case kind::inserted:
                    if (!owner_data)
                        list->InsertItem(c.index, wxString());
                    dirty.insert(dirty.begin() + static_cast<ptrdiff_t>(std::min(at, dirty.size())), 1);
                    dirty_from = std::min(dirty_from, at);
                    dirty_to = std::max(dirty_to, at) + 1;
                    moved_rows = true;
                    break;
                case kind::removed:
                    if (!owner_data && c.index < list->GetItemCount())
                        list->DeleteItem(c.index);
                    if (at < dirty.size())
                        dirty.erase(dirty.begin() + static_cast<ptrdiff_t>(at));
                    moved_rows = true;
                    break;
                case kind::edited:
                    mark(c.index);
                    break;
                case kind::reset:
                    break;
                }
            }
            if (owner_data && list->GetItemCount() != count)
                list->SetItemCount(count);
            if (owner_data && moved_rows)
                list->Refresh(false);
            show_marked(*model, *list, count);
        }
        push_custom_cells(*model, *list, count);
    }
    // The widget's rows follow the user's scrolling; a list whose parent draws cells draws those
    // of the rows that came into view.
    bool moved() const override
    {
        if (!cells_drawn)
            return false;
        const auto *list = static_cast<const wx_list_view *>(widget);
        return list->GetTopItem() != cells_top || list->GetCountPerPage() != cells_per_page;
    }

private:
    // A row the widget must show afresh (a change of the model's, or one the user made in the
    // widget that the model may have refused).
    void mark(long index)
    {
        if (index < 0 || static_cast<size_t>(index) >= dirty.size())
            return;
        const size_t at = static_cast<size_t>(index);
        dirty[at] = 1;
        dirty_from = std::min(dirty_from, at);
        dirty_to = std::max(dirty_to, at + 1);
    }
    // Every row again: the first push, a change of all rows, or more changes than the model kept.
    void rebuild(ui::listview_model &model, wx_list_view &list, int count)
    {
        built = true;
        if (owner_data)
        {
            if (list.GetItemCount() != count)
                list.SetItemCount(count);
            list.Refresh(false);
        }
        else
        {
            list.DeleteAllItems();
            for (int i = 0; i < count; ++i)
                list.InsertItem(i, wxString());
        }
        dirty.assign(static_cast<size_t>(count), 1);
        dirty_from = 0;
        dirty_to = dirty.size();
        show_marked(model, list, count);
    }
    void show_marked(ui::listview_model &model, wx_list_view &list, int count)
    {
        dirty.resize(static_cast<size_t>(std::max(count, 0)), 0);
        const size_t end = std::min(dirty_to, dirty.size());
        const long top = list.GetTopItem();
        const long bottom = top + list.GetCountPerPage() + 1;
        for (size_t i = dirty_from; i < end; ++i)
        {
            if (dirty[i] == 0)
                continue;
            dirty[i] = 0;
            show_row(model, list, static_cast<int>(i));
            if (owner_data && static_cast<long>(i) >= top && static_cast<long>(i) <= bottom)
                list.RefreshItem(static_cast<long>(i));
        }
        dirty_from = dirty.size();
        dirty_to = 0;
    }
    // A row's texts (not for owner data: the widget asks for those as it draws), check box and
    // selection as the model has them.
    void show_row(ui::listview_model &model, wx_list_view &list, int i)
    {
        if (!owner_data)
        {
            const int columns = std::max<int>(static_cast<int>(model.columns().size()), 1);
            for (int c = 0; c < columns; ++c)
            {
                const wxString text = wx_text(model.text(table(), i, c));
                if (list.GetItemText(i, c) != text)
                    list.SetItem(i, c, text);
            }
            const bool checks = (model.extended_style() & LVS_EX_CHECKBOXES) != 0;
            if (checks && list.IsItemChecked(i) != (ui::state_image_index(model.state(i)) == 2))
                list.CheckItem(i, ui::state_image_index(model.state(i)) == 2);
        }
        const unsigned state = model.state(i);
        // A single-selection widget's focused row is its selected one: only selection goes.
        const bool single = list.HasFlag(wxLC_SINGLE_SEL);
        const long want = ((state & LVIS_SELECTED) != 0 ? wxLIST_STATE_SELECTED : 0) |
                          ((state & LVIS_FOCUSED) != 0 && !single ? wxLIST_STATE_FOCUSED : 0);
        const long mask = single ? wxLIST_STATE_SELECTED : wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        if ((list.GetItemState(i, mask) & mask) != want)
            list.SetItemState(i, want, mask);
    }

    LRESULT custom_draw(ui::NMLVCUSTOMDRAW &draw)
    {
        draw.nmcd.hdr.hwndFrom = window;
        draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(table().id(window));
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        const HWND parent = table().parent(window);
        return parent != nullptr
                   ? table().send(parent, WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw))
                   : CDRF_DODEFAULT;
    }

    // The cells whose parent draws them itself (custom drawing that answers a sub-item with
    // CDRF_SKIPDEFAULT): the parent draws each cell of the rows in view into a picture of the
    // cell, in the cell's own coordinates of the core's list, and the widget shows that picture
    // as the cell's image. Rows out of view are not drawn; the push comes again when the rows in
    // view change or the list does.
    void push_custom_cells(ui::listview_model &model, wx_list_view &list, int count)
    {
        struct cell
        {
            long row, column;
            int width, height;
            std::vector<uint32_t> pixels;
        };
        std::vector<cell> drawn;
        ui::NMLVCUSTOMDRAW draw;
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        cells_drawn = list.InReportView() && count > 0 && (custom_draw(draw) & CDRF_NOTIFYITEMDRAW) != 0;
        cells_top = list.GetTopItem();
        cells_per_page = list.GetCountPerPage();
        if (cells_drawn)
        {
            const int columns = static_cast<int>(model.columns().size());
            const long first = std::max<long>(cells_top, 0);
            const long last = std::min<long>(first + std::max(cells_per_page, 1) + 1, count);
            for (long i = first; i < last; ++i)
            {
                ui::NMLVCUSTOMDRAW item;
                item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                item.nmcd.dwItemSpec = static_cast<uintptr_t>(i);
                if ((custom_draw(item) & CDRF_NOTIFYSUBITEMDRAW) == 0)
                    continue;
                for (int c = 0; c < columns; ++c)
                {
                    RECT r{c == 0 ? LVIR_LABEL : LVIR_BOUNDS, c, 0, 0};
                    if (table().send(window, c == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT,
                                     static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == 0)
                        continue;
                    const int w = r.right - r.left, h = r.bottom - r.top;
                    if (w <= 0 || h <= 0 || w > 4096 || h > 1024)
                        continue;
                    ui::dib_layout layout;
                    layout.width = w;
                    layout.height = h;
                    layout.bottom_up = false;
                    ui::CBitmap picture;
                    void *bits = nullptr;
                    ui::CDC dc;
                    if (!picture.CreateDIB(layout, nullptr, &bits) || bits == nullptr ||
                        !dc.CreateCompatibleDC(nullptr))
                        continue;
                    ui::CBitmap *old = dc.SelectObject(&picture);
                    dc.FillSolidRect(0, 0, w, h, table().sys_color(COLOR_WINDOW));
                    dc.SetViewportOrg(-r.left, -r.top);
                    ui::NMLVCUSTOMDRAW sub;
                    sub.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    sub.nmcd.dwItemSpec = static_cast<uintptr_t>(i);
                    sub.nmcd.hdc = dc.GetSafeHdc();
                    sub.nmcd.rc = r;
                    sub.iSubItem = c;
                    const bool own = custom_draw(sub) == CDRF_SKIPDEFAULT;
                    ui::GdiFlush();
                    dc.SelectObject(old);
                    if (!own)
                        continue;
                    const auto *rows = static_cast<const uint32_t *>(bits);
                    drawn.push_back(
                        {i, c, w, h, std::vector<uint32_t>(rows, rows + static_cast<size_t>(w) * h)});
                }
            }
        }
        // The widget is touched only when a picture changed: a new image list makes it lay out and
        // paint its rows again.
        std::vector<uint32_t> signature;
        for (const cell &c : drawn)
        {
            signature.insert(signature.end(),
                             {static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.column),
                              static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height)});
            signature.insert(signature.end(), c.pixels.begin(), c.pixels.end());
        }
        if (signature == cells_shown && (drawn.empty() || list.pictures))
            return;
        cells_shown = std::move(signature);
        // The rows that showed a picture before and show none now lose it.
        std::vector<std::pair<long, long>> before;
        for (const auto &[at, index] : list.cell_images)
            before.push_back(at);
        list.cell_images.clear();
        if (drawn.empty())
        {
            if (list.pictures)
            {
                if (!owner_data)
                    for (const auto &[row, column] : before)
                        if (row < list.GetItemCount())
                            list.SetItemColumnImage(row, column, -1);
                list.SetImageList(nullptr, wxIMAGE_LIST_SMALL);
                list.pictures.reset();
                list.Refresh(false);
            }
            return;
        }
        // One size for every picture: the largest cell, the rest on the window colour.
        int width = 0, height = 0;
        for (const cell &c : drawn)
        {
            width = std::max(width, c.width);
            height = std::max(height, c.height);
        }
        auto pictures = std::make_unique<wxImageList>(width, height, false, static_cast<int>(drawn.size()));
        const uint32_t back = table().sys_color(COLOR_WINDOW);
        for (const cell &c : drawn)
        {
            wxImage image(width, height);
            image.SetRGB(wxRect(0, 0, width, height), back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const uint32_t v = c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.width) +
                                                static_cast<size_t>(x)];
                    image.SetRGB(x, y, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                }
            list.cell_images[{c.row, c.column}] = pictures->Add(wxBitmap(image));
        }
        list.SetImageList(pictures.get(), wxIMAGE_LIST_SMALL);
        list.pictures = std::move(pictures);
        if (!owner_data)
        {
            for (const auto &[row, column] : before)
                if (list.cell_images.count({row, column}) == 0 && row < list.GetItemCount())
                    list.SetItemColumnImage(row, column, -1);
            for (const auto &[at, index] : list.cell_images)
                list.SetItemColumnImage(at.first, at.second, index);
        }
        list.Refresh(false);
    }

    void push_columns(ui::listview_model &model, wxListCtrl &list)
    {
        if (!list.InReportView())
            return;
        if (list_mode)
        {
            // The list's one column, as wide as the widget.
            const int width = std::max(list.GetClientSize().x, 1);
            if (list.GetColumnCount() == 0)
                list.InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, width);
            else if (list.GetColumnWidth(0) != width)
                list.SetColumnWidth(0, width);
            return;
        }
        const auto &columns = model.columns();
        while (list.GetColumnCount() > static_cast<int>(columns.size()))
            list.DeleteColumn(list.GetColumnCount() - 1);
        for (size_t i = 0; i < columns.size(); ++i)
        {
            const auto &c = columns[i];
            const wxListColumnFormat format = (c.format & 3) == LVCFMT_RIGHT    ? wxLIST_FORMAT_RIGHT
                                              : (c.format & 3) == LVCFMT_CENTER ? wxLIST_FORMAT_CENTRE
                                                                                : wxLIST_FORMAT_LEFT;
            const int at = static_cast<int>(i);
            if (at >= list.GetColumnCount())
            {
                list.InsertColumn(at, wx_text(c.text), format, c.width);
                continue;
            }
            wxListItem shown;
            shown.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
            list.GetColumn(at, shown);
            if (shown.GetText() != wx_text(c.text) || shown.GetWidth() != c.width ||
                shown.GetAlign() != format)
            {
                wxListItem item;
                item.SetText(wx_text(c.text));
                item.SetWidth(c.width);
                item.SetAlign(format);
                list.SetColumn(at, item);
            }
        }
    }
    void selected(long index)
    {
        if (!user() || index < 0)
            return;
        mark(index);
        if (auto *model = table().model_as<ui::listview_model>(window))
        {
            table().set_key_state(VK_CONTROL, wxGetKeyState(WXK_CONTROL));
            model->click(table(), static_cast<int>(index));
        }
        quietly([this] { push(); });
    }
    bool owner_data = false;
    // The core's list is not a report (LVS_LIST and the icon views).
    bool list_mode = false;
    // The widget has the model's rows (after the first push).
    bool built = false;
    // One mark a row of the widget's: the rows to show afresh, between dirty_from and dirty_to.
    std::vector<uint8_t> dirty;
    size_t dirty_from = 0, dirty_to = 0;
    // What the custom-drawn cells showed at the last push: positions, sizes and pixels; and the
    // rows in view they were drawn for.
    std::vector<uint32_t> cells_shown;
    bool cells_drawn = false;
    long cells_top = -1;
    int cells_per_page = -1;
};

// Tree views: the core's roots under a hidden native root; each native item carries its handle.
class wx_tree_item final : public wxTreeItemData
{
public:
    explicit wx_tree_item(HTREEITEM handle) : handle(handle) {}
    HTREEITEM handle;
};

class wx_treeview_binder final : public wx_bound
{
public:
    wx_treeview_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const uint32_t style = table().style(window);
        long flags = wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN;
        flags |= (style & TVS_HASBUTTONS) != 0 ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
        if ((style & TVS_HASLINES) == 0)
            flags |= wxTR_NO_LINES;
        if ((style & TVS_LINESATROOT) != 0)
            flags |= wxTR_LINES_AT_ROOT;
        auto *tree = new wxTreeCtrl(parent, wxID_ANY, at.GetPosition(), at.GetSize(), flags);
        if ((style & TVS_CHECKBOXES) != 0)
            tree->AssignStateImageList(check_images(tree));
        tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent &e) { selected(e.GetItem()); });
        tree->Bind(wxEVT_TREE_STATE_IMAGE_CLICK, [this](wxTreeEvent &e) { toggled(e.GetItem()); });
        tree->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent &e) { expanding(e, TVE_EXPAND); });
        tree->Bind(wxEVT_TREE_ITEM_COLLAPSING, [this](wxTreeEvent &e) { expanding(e, TVE_COLLAPSE); });
        tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent &e) { right_clicked(e); });
        tree->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent &e) { double_clicked(e); });
        bind_common(tree);
    }
    void push() override
    {
        auto *model = table().model_as<ui::treeview_model>(window);
        if (model == nullptr)
            return;
        auto *tree = static_cast<wxTreeCtrl *>(widget);
        std::vector<ui::treeview_model::change> changes;
        // The model's changes since the last push, applied as they were made; the whole tree only
        // the first time, or when more changes came than the model keeps.
        if (!model->take_changes(changes) || !tree->GetRootItem().IsOk())
            rebuild(*model, *tree);
        else
            apply(*model, *tree, changes);
        for (HTREEITEM handle : edited)
            show_item(*model, *tree, handle);
        edited.clear();
        const HTREEITEM selection = model->selection();
        const auto at = items.find(selection);
        if (at != items.end() && tree->GetSelection() != at->second)
            tree->SelectItem(at->second);
        else if (at == items.end() && tree->GetSelection().IsOk())
            tree->UnselectAll();
    }

private:
    static wxImageList *check_images(wxWindow *on)
    {
        // The state images 1 to 6 of the model at places 0 to 5, drawn by the native renderer:
        // check box unchecked, checked, mixed, then radio button off, on, mixed.
        auto *images = new wxImageList(16, 16, true, 6);
        const int states[] = {0, wxCONTROL_CHECKED, wxCONTROL_UNDETERMINED};
        for (int radio = 0; radio < 2; ++radio)
            for (const int state : states)
            {
                wxBitmap picture(16, 16);
                wxMemoryDC dc(picture);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                if (radio != 0)
                    wxRendererNative::Get().DrawRadioBitmap(on, dc, wxRect(0, 0, 16, 16), state);
                else
                    wxRendererNative::Get().DrawCheckBox(on, dc, wxRect(0, 0, 16, 16), state);
                dc.SelectObject(wxNullBitmap);
                images->Add(picture);
            }
        return images;
    }
    // Every item again under the hidden root.
    void rebuild(const ui::treeview_model &model, wxTreeCtrl &tree)
    {
        tree.DeleteAllItems();
        items.clear();
        edited.clear();
        const wxTreeItemId root = tree.AddRoot(wxString());
        for (HTREEITEM r : model.roots())
            add(model, tree, root, r);
    }
    // The model's changes in their order: each insert at its place among the siblings, each
    // removal, the children of a sorted item again in their new order; the items they touch are
    // shown afresh after.
    void apply(const ui::treeview_model &model, wxTreeCtrl &tree, const std::vector<ui::treeview_model::change> &changes)
    {
        using kind = ui::treeview_model::change::kind;
        // An item whose parent goes in the same changes goes with the parent's native item, which
        // takes its children at once.
        std::unordered_set<HTREEITEM> going;
        for (const auto &c : changes)
            if (c.what == kind::removed)
                going.insert(c.item);
        const wxTreeItemId root = tree.GetRootItem();
        for (const auto &c : changes)
        {
            switch (c.what)
            {
            case kind::inserted: {
                // Already there: put back with its sorted siblings after it was made.
                if (items.count(c.item) != 0)
                    break;
                const auto parent = c.parent != nullptr ? items.find(c.parent) : items.end();
                if (c.parent != nullptr && parent == items.end())
                    break;
                const wxTreeItemId under = c.parent != nullptr ? parent->second : root;
                const size_t count = tree.GetChildrenCount(under, false);
                const auto *n = model.find(c.item);
                items[c.item] = tree.InsertItem(under, std::min(c.position, count),
                                                n != nullptr ? wx_text(n->text) : wxString(), -1, -1,
                                                new wx_tree_item(c.item));
                edited.insert(c.item);
                if (c.parent != nullptr)
                    edited.insert(c.parent);
                break;
            }
            case kind::removed: {
                const auto at = items.find(c.item);
                if (at == items.end())
                    break;
                const bool with_parent = c.parent != nullptr && going.count(c.parent) != 0;
                if (!with_parent)
                    tree.Delete(at->second);
                items.erase(at);
                edited.erase(c.item);
                if (c.parent != nullptr && !with_parent)
                    edited.insert(c.parent);
                break;
            }
            case kind::edited:
                if (items.count(c.item) != 0)
                    edited.insert(c.item);
                break;
            case kind::reordered: {
                const auto parent = c.item != nullptr ? items.find(c.item) : items.end();
                if (c.item != nullptr && parent == items.end())
                    break;
                const wxTreeItemId under = c.item != nullptr ? parent->second : root;
                wxTreeItemIdValue cookie;
                for (wxTreeItemId child = tree.GetFirstChild(under, cookie); child.IsOk();
                     child = tree.GetNextChild(under, cookie))
                    forget(tree, child);
                tree.DeleteChildren(under);
                const auto *n = c.item != nullptr ? model.find(c.item) : nullptr;
                for (HTREEITEM child : n != nullptr ? n->children : model.roots())
                    add(model, tree, under, child);
                break;
            }
            }
        }
    }
    // The handles of a native item and its children leave the map (their items are deleted).
    void forget(wxTreeCtrl &tree, const wxTreeItemId &id)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(id, cookie); child.IsOk(); child = tree.GetNextChild(id, cookie))
            forget(tree, child);
        if (HTREEITEM h = handle_of(id))
        {
            items.erase(h);
            edited.erase(h);
        }
    }
    void add(const ui::treeview_model &model, wxTreeCtrl &tree, const wxTreeItemId &under, HTREEITEM handle)
    {
        const auto *n = model.find(handle);
        if (n == nullptr)
            return;
        const wxTreeItemId id = tree.AppendItem(under, wx_text(n->text), -1, -1, new wx_tree_item(handle));
        items[handle] = id;
        edited.insert(handle);
        for (HTREEITEM child : n->children)
            add(model, tree, id, child);
    }
    // An item's text (asked of its window, for text callbacks), check box, children, expansion
    // and boldness as the model has them.
    void show_item(const ui::treeview_model &model, wxTreeCtrl &tree, HTREEITEM handle)
    {
        const auto *n = model.find(handle);
        const auto at = items.find(handle);
        if (n == nullptr || at == items.end())
            return;
        const wxTreeItemId id = at->second;
        ui::TVITEMW item{};
        wchar_t buffer[260] = {};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = handle;
        item.pszText = buffer;
        item.cchTextMax = 260;
        table().send(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        const wxString text(buffer);
        if (tree.GetItemText(id) != text)
            tree.SetItemText(id, text);
        const int check = static_cast<int>(ui::state_image_index(n->state));
        // State image 0 shows no box.
        const int wanted = check >= 1 && check <= 6 ? check - 1 : wxTREE_ITEMSTATE_NONE;
        if (tree.GetStateImageList() != nullptr && tree.GetItemState(id) != wanted)
            tree.SetItemState(id, wanted);
        // Each of these redraws its line, changed or not: set only what changed.
        const bool has_children = !n->children.empty() || n->children_flag != 0;
        if (tree.ItemHasChildren(id) != has_children)
            tree.SetItemHasChildren(id, has_children);
        const bool expanded = (n->state & TVIS_EXPANDED) != 0;
        if (tree.ItemHasChildren(id) && tree.IsExpanded(id) != expanded)
        {
            if (expanded)
                tree.Expand(id);
            else
                tree.Collapse(id);
        }
        if (tree.IsBold(id) != ((n->state & TVIS_BOLD) != 0))
            tree.SetItemBold(id, (n->state & TVIS_BOLD) != 0);
    }
    HTREEITEM handle_of(const wxTreeItemId &id) const
    {
        auto *data = id.IsOk()
                         ? dynamic_cast<wx_tree_item *>(static_cast<wxTreeCtrl *>(widget)->GetItemData(id))
                         : nullptr;
        return data != nullptr ? data->handle : nullptr;
    }
    void selected(const wxTreeItemId &id)
    {
        if (!user())
            return;
        if (auto *model = table().model_as<ui::treeview_model>(window))
            if (HTREEITEM h = handle_of(id))
                model->select_by_user(table(), h);
        quietly([this] { push(); });
    }
    void toggled(const wxTreeItemId &id)
    {
        if (!user())
            return;
        // The click goes to the window at its state icon, so a control built on the tree that
        // decides its check states itself sees it as the user's click.
        if (HTREEITEM h = handle_of(id))
        {
            RECT row{};
            std::memcpy(&row, &h, sizeof h);
            if (table().send(window, TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) != 0)
                for (int x = row.left; x < row.right; x += 2)
                {
                    ui::TVHITTESTINFO hit;
                    hit.pt = POINT{x, (row.top + row.bottom) / 2};
                    table().send(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
                    if (hit.hItem == h && hit.flags == TVHT_ONITEMSTATEICON)
                    {
                        const LPARAM at = static_cast<LPARAM>((static_cast<uint32_t>(hit.pt.y) << 16) |
                                                              (static_cast<uint32_t>(hit.pt.x) & 0xFFFF));
                        table().send(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
                        table().send(window, WM_LBUTTONUP, 0, at);
                        break;
                    }
                }
        }
        quietly([this] { push(); });
    }
    // The press goes to the window on the item's row in the model, whose rows need not be as
    // high as the widget's: the tree tells its parent (NM_RCLICK), which asks where the pointer
    // was to find the item and open a menu there. That place is the pointer's, brought into the
    // model's row and label, and the table takes it as the pointer's (the widget's motion is the
    // toolkit's own and tells the table nothing).
    void right_clicked(wxTreeEvent &e)
    {
        POINT at{};
        if (!user() || !pointer_on_label(e.GetItem(), e.GetPoint(), at))
            return;
        s.post(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        s.post(window, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // A double click on an item goes to the window on the item's label as the right click does:
    // the tree tells its parent (NM_DBLCLK), which acts on the selected item (an object's tree
    // looks at the object). The toolkit's own answer, toggling the item, is left to the model.
    void double_clicked(wxMouseEvent &e)
    {
        auto *tree = static_cast<wxTreeCtrl *>(widget);
        int flags = 0;
        const wxTreeItemId id = tree->HitTest(e.GetPosition(), flags);
        POINT at{};
        if (!user() || (flags & wxTREE_HITTEST_ONITEM) == 0 || !pointer_on_label(id, e.GetPosition(), at))
        {
            e.Skip();
            return;
        }
        s.post(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        s.post(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // The pointer's place brought into the model's row and label of the item, and made the
    // table's pointer there (the widget's motion is the toolkit's own and tells the table
    // nothing); false for an item the model does not show.
    bool pointer_on_label(const wxTreeItemId &id, const wxPoint &pointer, POINT &at)
    {
        const HTREEITEM h = handle_of(id);
        RECT label{};
        std::memcpy(&label, &h, sizeof h);
        if (h == nullptr || table().send(window, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)) == 0 ||
            label.right <= label.left || label.bottom <= label.top)
            return false;
        at = POINT{std::clamp<int32_t>(pointer.x, label.left, label.right - 1),
                   std::clamp<int32_t>(pointer.y, label.top, label.bottom - 1)};
        POINT screen = at;
        if (!table().client_to_screen(window, screen))
            return false;
        table().set_cursor_pos(screen);
        return true;
    }
    void expanding(wxTreeEvent &e, unsigned code)
    {
        if (!user())
            return;
        // The model expands (its parent may refuse); the widget follows the model.
        e.Veto();
        if (HTREEITEM h = handle_of(e.GetItem()))
            table().send(window, TVM_EXPAND, code, reinterpret_cast<LPARAM>(h));
        // The push runs after the toolkit's handling, which a veto from inside it would undo.
        widget->CallAfter([this] { quietly([this] { push(); }); });
    }
    std::unordered_map<HTREEITEM, wxTreeItemId> items;
    // The items to show afresh at the end of the push.
    std::unordered_set<HTREEITEM> edited;
};

// Tab controls: the notebook's headers. Its pages are empty: the core's pages are windows of
// their own, placed by the core below the tab strip.
class wx_tab_binder final : public wx_bound
{
public:
    wx_tab_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at) : wx_bound(s, window)
    {
        auto *book = new wxNotebook(parent, wxID_ANY, at.GetPosition(), at.GetSize());
        book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING,
                   [this](wxBookCtrlEvent &e)
                   {
                       if (!user())
                           return;
                       e.Veto();
                       if (auto *model = table().model_as<ui::tab_model>(this->window))
                           model->pick(table(), e.GetSelection());
                       widget->CallAfter([this] { quietly([this] { push(); }); });
                   });
        bind_common(book);
    }
    // The core's page controls are the dialog's own children, above the tab control as a Win32
    // tab control has them. GTK draws the notebook after them (it was made last) and its page
    // area, or a page window, would cover them all once a switch redraws it; so the notebook is
    // only as tall as its tab strip (its pages are empty windows that ask for no room) and the
    // controls below it stay on show. The strip is the one the core's display area starts below
    // (the tab control's least size).
    wxSize fitted(const wxSize &core) const override
    {
        const int strip = wx_least_size(ui::TABCONTROL_CLASS, table().stored_font(window)).cy;
        return wxSize(core.x, strip > 0 ? std::min(core.y, strip) : core.y);
    }
    void push() override
    {
        auto *model = table().model_as<ui::tab_model>(window);
        if (model == nullptr)
            return;
        auto *book = static_cast<wxNotebook *>(widget);
        const auto &tabs = model->tabs();
        while (book->GetPageCount() > tabs.size())
            book->DeletePage(book->GetPageCount() - 1);
        for (size_t i = 0; i < tabs.size(); ++i)
        {
            if (i >= book->GetPageCount())
            {
                // An empty page that asks for no room and takes no focus: Tab on the strip is the
                // core's.
                auto *page = new wxWindow(book, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
                page->DisableFocusFromKeyboard();
                if (GtkWidget *native = page->GetHandle())
                    gtk_widget_set_can_focus(native, FALSE);
                book->AddPage(page, wx_text(tabs[i].text), false);
            }
            else if (book->GetPageText(i) != wx_text(tabs[i].text))
                book->SetPageText(i, wx_text(tabs[i].text));
        }
        if (model->current() >= 0 && book->GetSelection() != model->current())
            book->ChangeSelection(static_cast<size_t>(model->current()));
        const RECT placed = table().window_rect(window);
        const wxSize wanted = fitted(wxSize(book->GetSize().x, placed.bottom - placed.top));
        if (wanted != book->GetSize())
            book->SetSize(wanted);
    }
};
} // namespace

SIZE wx_least_size(const std::wstring &class_name, HFONT font)
{
    const auto is = [&class_name](const wchar_t *cls)
    {
        const std::wstring_view other(cls);
        return class_name.size() == other.size() &&
               std::equal(class_name.begin(), class_name.end(), other.begin(),
                          [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
    };
    if (gdk_screen_get_default() == nullptr)
        return SIZE{0, 0};
    // Measured once a kind and font.
    static std::map<std::string, SIZE> measured;
    if (is(ui::UPDOWN_CLASS))
    {
        const auto at = measured.find("updown");
        if (at != measured.end())
            return at->second;
        return measured["updown"] = wx_measured(wx_new_updown());
    }
    if (is(ui::TABCONTROL_CLASS))
    {
        const wxFont native = font != nullptr ? wx_font_of(font) : wxNullFont;
        const std::string key =
            "tab " + (native.IsOk() ? std::string(native.GetNativeFontInfoDesc().utf8_str()) : std::string());
        const auto at = measured.find(key);
        if (at != measured.end())
            return at->second;
        return measured[key] = wx_tab_strip(native);
    }
    return SIZE{0, 0};
}

std::unique_ptr<wx_binder> wx_make_binder(wx_backend::state &s, HWND window, wxWindow *parent,
                                          const wxRect &at)
{
    ui::window_table &t = *s.table;
    const std::wstring name = t.class_name(window);
    const uint32_t style = t.style(window);
    auto is = [&name](const wchar_t *cls)
    {
        const std::wstring_view other(cls);
        return name.size() == other.size() &&
               std::equal(name.begin(), name.end(), other.begin(),
                          [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
    };
    std::unique_ptr<wx_binder> made;
    if (t.paints_itself(window))
        return made;
    ++s.pushing;
    if (is(ui::BUTTON_CLASS) && (style & BS_TYPEMASK) != BS_OWNERDRAW)
        made = std::make_unique<wx_button_binder>(s, window, parent, at);
    else if (is(ui::EDIT_CLASS))
        made = std::make_unique<wx_edit_binder>(s, window, parent, at);
    else if (is(ui::STATIC_CLASS) && (style & SS_TYPEMASK) <= SS_RIGHT)
        made = std::make_unique<wx_static_binder>(s, window, parent, at);
    else if (is(ui::LISTBOX_CLASS) && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0)
        made = std::make_unique<wx_listbox_binder>(s, window, parent, at);
    else if (is(ui::COMBOBOX_CLASS) && (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0)
        made = std::make_unique<wx_combobox_binder>(s, window, parent, at);
    else if (is(ui::PROGRESS_CLASS))
        made = std::make_unique<wx_progress_binder>(s, window, parent, at);
    else if (is(ui::UPDOWN_CLASS))
        made = std::make_unique<wx_updown_binder>(s, window, parent, at);
    else if (is(ui::SCROLLBAR_CLASS))
        made = std::make_unique<wx_scrollbar_binder>(s, window, parent, at);
    else if (is(ui::LISTVIEW_CLASS) && (style & LVS_OWNERDRAWFIXED) == 0)
        made = std::make_unique<wx_listview_binder>(s, window, parent, at);
    else if (is(ui::TREEVIEW_CLASS))
        made = std::make_unique<wx_treeview_binder>(s, window, parent, at);
    else if (is(ui::TABCONTROL_CLASS))
        made = std::make_unique<wx_tab_binder>(s, window, parent, at);
    --s.pushing;
    return made;
}
} // namespace platform::ui_wx
