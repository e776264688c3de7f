// Native widgets of the standard controls, bound to the core's control models. The model is the
// truth: a widget shows what its model holds (pushed without raising the widget's events again),
// and what the user does in a widget goes to the model first, which then sends the notifications
// as the platform's controls send them.
#include "wx_internal.h"

#include <platform/ui/controls.h>
#include <platform/vk_keys.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform::ui_wx
{
bool wx_forward_dialog_key(wx_backend::state &s, HWND window, int raw_key, bool down)
{
    const int vk = virtual_key_of(raw_key);
    if (s.table == nullptr || (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE))
        return false;
    s.table->set_key_state(vk, down);
    s.post(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk),
           down ? 1 : static_cast<LPARAM>(0xC0000001));
    return true;
}

namespace
{
using ui::window_table;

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
            // The native groups are the core's (from a WS_GROUP radio button, or one after another
            // kind of window, to the next); the model keeps the checks.
            auto *radio = new wxRadioButton(parent, wxID_ANY, label, at.GetPosition(), at.GetSize(),
                                            starts_group(window) ? wxRB_GROUP : 0);
            radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent &) { clicked(); });
            bind_common(radio);
        }
        else
        {
            auto *button = new wxButton(parent, wxID_ANY, label, at.GetPosition(), at.GetSize());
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
            if (radio->GetValue() != (model->check() == BST_CHECKED))
                radio->SetValue(model->check() == BST_CHECKED);
        }
        else if (auto *button = dynamic_cast<wxButton *>(widget))
        {
            const bool is_default = (table().style(window) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            // Only a top-level window has a default button: a button on a popup window, or on
            // one not yet placed in its dialog, cannot be one.
            if (is_default && !default_set &&
                wxDynamicCast(wxGetTopLevelParent(button), wxTopLevelWindow) != nullptr)
            {
                button->SetDefault();
                default_set = true;
            }
        }
    }

private:
    bool starts_group(HWND button) const
    {
        if ((table().style(button) & WS_GROUP) != 0)
            return true;
        const std::vector<HWND> siblings = table().children(table().parent(button));
        const auto at = std::find(siblings.begin(), siblings.end(), button);
        if (at == siblings.begin() || at == siblings.end())
            return true;
        const HWND before = *(at - 1);
        const unsigned kind = table().style(before) & BS_TYPEMASK;
        return table().class_name(before) != ui::BUTTON_CLASS ||
               (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON);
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
    }
    void push() override
    {
        auto *text = static_cast<wxTextCtrl *>(widget);
        const wxString value = wx_text(table().stored_text(window));
        // The non-event setter: a text set by code is no edit of the user's.
        if (text->GetValue() != value)
            text->ChangeValue(value);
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
        // The caret goes where the model put it.
        uint32_t start = 0, end = 0;
        table().send(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        text->SetSelection(static_cast<long>(start), static_cast<long>(end));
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
            // A box the core made narrower than GTK's own (a toolbar's value box of a few digits)
            // would leave its field no room for the text, which it keeps but never shows: such
            // a box draws its field and arrow without the theme's padding.
            if (at.width < combo->GetBestSize().x)
            {
                compact_narrow_combos();
                gtk_widget_set_name(static_cast<GtkWidget *>(combo->GetHandle()), "orva-narrow-combo");
                combo->InvalidateBestSize();
            }
            combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent &e) { picked(e.GetSelection()); });
            combo->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { typed(); });
            bind_common(combo);
        }
    }
    wxSize fitted(const wxSize &core) const override { return wxSize(core.x, widget->GetBestSize().y); }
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
    static void compact_narrow_combos()
    {
        static bool added = false;
        if (added)
            return;
        added = true;
        GtkCssProvider *css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "#orva-narrow-combo entry, #orva-narrow-combo button {"
                                        " min-width: 0; min-height: 0; padding: 1px 2px; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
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

class wx_updown_binder final : public wx_bound
{
public:
    wx_updown_binder(wx_backend::state &s, HWND window, wxWindow *parent, const wxRect &at)
        : wx_bound(s, window)
    {
        const long flags = (table().style(window) & UDS_HORZ) != 0 ? wxSP_HORIZONTAL : wxSP_VERTICAL;
        auto *spin = new wxSpinButton(parent, wxID_ANY, at.GetPosition(), at.GetSize(), flags);
        // The arrows stacked as the platform's up-down has them, where GTK puts them side by side,
        // and as small as the core's rectangle: the theme's least sizes are for touch.
        if (GtkWidget *native = spin->GetHandle())
        {
            if (flags == wxSP_VERTICAL && GTK_IS_ORIENTABLE(native))
                gtk_orientable_set_orientation(GTK_ORIENTABLE(native), GTK_ORIENTATION_VERTICAL);
            gtk_widget_set_name(native, "orva-updown");
            compact_updowns();
        }
        spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent &e) { spun(e, +1); });
        spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent &e) { spun(e, -1); });
        bind_common(spin);
    }
    wxSize fitted(const wxSize &core) const override
    {
        const wxSize least = widget->GetBestSize();
        return wxSize(std::max(core.x, least.x), std::max(core.y, least.y));
    }
    void push() override
    {
        auto *model = table().model_as<ui::updown_model>(window);
        if (model == nullptr)
            return;
        auto *spin = static_cast<wxSpinButton *>(widget);
        const int lo = std::min(model->low(), model->high()), hi = std::max(model->low(), model->high());
        if (spin->GetMin() != lo || spin->GetMax() != hi)
            spin->SetRange(lo, hi);
        if (spin->GetValue() != model->position())
            spin->SetValue(model->position());
    }

private:
    static void compact_updowns()
    {
        static bool added = false;
        if (added)
            return;
        added = true;
        GtkCssProvider *css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            css,
            "#orva-updown, #orva-updown button, #orva-updown entry {"
            " min-width: 0; min-height: 0; padding: 0; margin: 0; }"
            " #orva-updown { color: transparent; font-size: 1px; border-width: 0; }"
            " #orva-updown button { -gtk-icon-transform: scale(0.6); }",
            -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    void spun(wxSpinEvent &e, int arrow)
    {
        // The model moves the position (or its parent refuses); the widget only shows it.
        e.Veto();
        if (!user())
            return;
        if (auto *model = table().model_as<ui::updown_model>(window))
            model->spin(table(), arrow);
        quietly([this] { push(); });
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
        long flags = (style & LVS_TYPEMASK) == LVS_REPORT ? wxLC_REPORT : wxLC_LIST;
        if ((style & LVS_SINGLESEL) != 0)
            flags |= wxLC_SINGLE_SEL;
        if ((style & LVS_NOCOLUMNHEADER) != 0)
            flags |= wxLC_NO_HEADER;
        if (owner_data)
            flags |= wxLC_VIRTUAL;
        auto *list = new wx_list_view(parent, at, flags | wxBORDER_SUNKEN, s, window);
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent &e) { selected(e.GetIndex()); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED,
                   [this](wxListEvent &)
                   {
                       // The model keeps its selection: the widget shows it again.
                       if (user())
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
        if (checks != list->HasCheckBoxes())
            list->EnableCheckBoxes(checks);
        push_columns(*model, *list);
        const int count = model->count();
        if (owner_data)
        {
            if (list->GetItemCount() != count)
                list->SetItemCount(count);
            list->Refresh(false);
        }
        else
        {
            while (list->GetItemCount() > count)
                list->DeleteItem(list->GetItemCount() - 1);
            const int columns = std::max<int>(static_cast<int>(model->columns().size()), 1);
            rows.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                if (i >= list->GetItemCount())
                    list->InsertItem(i, wxString());
                auto &shown = rows[static_cast<size_t>(i)];
                shown.resize(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c)
                {
                    const std::wstring text = model->text(table(), i, c);
                    if (shown[static_cast<size_t>(c)] != text || list->GetItemText(i, c) != wx_text(text))
                    {
                        shown[static_cast<size_t>(c)] = text;
                        list->SetItem(i, c, wx_text(text));
                    }
                }
                if (checks && list->IsItemChecked(i) != (ui::state_image_index(model->state(i)) == 2))
                    list->CheckItem(i, ui::state_image_index(model->state(i)) == 2);
            }
        }
        push_custom_cells(*model, *list, count);
        // A single-selection widget holds one selected row: the model's first.
        const bool single = list->HasFlag(wxLC_SINGLE_SEL);
        bool one_selected = false;
        for (int i = 0; i < count; ++i)
        {
            unsigned state = model->state(i);
            if (single && (state & LVIS_SELECTED) != 0)
            {
                if (one_selected)
                    state &= ~LVIS_SELECTED;
                one_selected = true;
            }
            const long want = ((state & LVIS_SELECTED) != 0 ? wxLIST_STATE_SELECTED : 0) |
                              ((state & LVIS_FOCUSED) != 0 && !single ? wxLIST_STATE_FOCUSED : 0);
            // A single-selection widget's focused row is its selected one: only selection goes.
            const long mask = single ? wxLIST_STATE_SELECTED : wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            if ((list->GetItemState(i, mask) & mask) != want)
                list->SetItemState(i, want, mask);
        }
    }

private:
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
    // CDRF_SKIPDEFAULT): the parent draws each into a picture of the cell, in the cell's own
    // coordinates of the core's list, and the widget shows that picture as the cell's image.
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
        if (list.InReportView() && count > 0 && (custom_draw(draw) & CDRF_NOTIFYITEMDRAW) != 0)
        {
            const int columns = static_cast<int>(model.columns().size());
            for (int i = 0; i < count; ++i)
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
        list.cell_images.clear();
        if (drawn.empty())
        {
            if (list.pictures)
            {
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
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < static_cast<int>(model.columns().size()); ++c)
                {
                    const auto at = list.cell_images.find({i, c});
                    list.SetItemColumnImage(i, c, at != list.cell_images.end() ? at->second : -1);
                }
        list.Refresh(false);
    }

    void push_columns(ui::listview_model &model, wxListCtrl &list)
    {
        if (!list.InReportView())
            return;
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
        if (auto *model = table().model_as<ui::listview_model>(window))
        {
            table().set_key_state(VK_CONTROL, wxGetKeyState(WXK_CONTROL));
            model->click(table(), static_cast<int>(index));
        }
        quietly([this] { push(); });
    }
    bool owner_data = false;
    std::vector<std::vector<std::wstring>> rows;
    // What the custom-drawn cells showed at the last push: positions, sizes and pixels.
    std::vector<uint32_t> cells_shown;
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
        bind_common(tree);
    }
    void push() override
    {
        auto *model = table().model_as<ui::treeview_model>(window);
        if (model == nullptr)
            return;
        auto *tree = static_cast<wxTreeCtrl *>(widget);
        std::vector<std::pair<HTREEITEM, HTREEITEM>> structure;
        collect(*model, model->roots(), structure);
        if (structure != shape || !tree->GetRootItem().IsOk())
        {
            // Another set of items: built again under the hidden root.
            tree->DeleteAllItems();
            items.clear();
            const wxTreeItemId root = tree->AddRoot(wxString());
            for (HTREEITEM r : model->roots())
                add(*model, *tree, root, r);
            shape = std::move(structure);
        }
        for (const auto &[handle, id] : items)
        {
            const auto *n = model->find(handle);
            if (n == nullptr)
                continue;
            ui::TVITEMW item{};
            wchar_t buffer[260] = {};
            item.mask = TVIF_TEXT | TVIF_HANDLE;
            item.hItem = handle;
            item.pszText = buffer;
            item.cchTextMax = 260;
            table().send(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            const wxString text(buffer);
            if (tree->GetItemText(id) != text)
                tree->SetItemText(id, text);
            const int check = static_cast<int>(ui::state_image_index(n->state));
            // State image 0 shows no box.
            const int wanted = check >= 1 && check <= 6 ? check - 1 : wxTREE_ITEMSTATE_NONE;
            if (tree->GetStateImageList() != nullptr && tree->GetItemState(id) != wanted)
                tree->SetItemState(id, wanted);
            // Each of these redraws its line, changed or not: set only what changed, or every
            // pass of the loop would draw the tree again.
            const bool has_children = !n->children.empty() || n->children_flag != 0;
            if (tree->ItemHasChildren(id) != has_children)
                tree->SetItemHasChildren(id, has_children);
            const bool expanded = (n->state & TVIS_EXPANDED) != 0;
            if (tree->ItemHasChildren(id) && tree->IsExpanded(id) != expanded)
            {
                if (expanded)
                    tree->Expand(id);
                else
                    tree->Collapse(id);
            }
            if (tree->IsBold(id) != ((n->state & TVIS_BOLD) != 0))
                tree->SetItemBold(id, (n->state & TVIS_BOLD) != 0);
        }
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
    static void collect(const ui::treeview_model &model, const std::vector<HTREEITEM> &level,
                        std::vector<std::pair<HTREEITEM, HTREEITEM>> &out)
    {
        for (HTREEITEM h : level)
            if (const auto *n = model.find(h))
            {
                out.emplace_back(h, n->parent);
                collect(model, n->children, out);
            }
    }
    void add(const ui::treeview_model &model, wxTreeCtrl &tree, const wxTreeItemId &under, HTREEITEM handle)
    {
        const auto *n = model.find(handle);
        if (n == nullptr)
            return;
        const wxTreeItemId id = tree.AppendItem(under, wx_text(n->text), -1, -1, new wx_tree_item(handle));
        items[handle] = id;
        for (HTREEITEM child : n->children)
            add(model, tree, id, child);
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
    std::map<HTREEITEM, wxTreeItemId> items;
    std::vector<std::pair<HTREEITEM, HTREEITEM>> shape;
};

// Tab controls: the notebook's headers. Its pages are empty: the core's pages are windows of
// their own, placed by the core.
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
    // only as tall as its tab strip and the controls below it stay on show. Its pages are windows
    // that ask for no size, so the strip is all the notebook asks for; cut below that, GTK would
    // be left with a page area of negative height and complain at every layout.
    wxSize fitted(const wxSize &core) const override
    {
        gint strip = 0;
        gtk_widget_get_preferred_height(static_cast<GtkWidget *>(widget->GetHandle()), &strip, nullptr);
        return wxSize(core.x, strip > 0 ? std::min(core.y, static_cast<int>(strip)) : core.y);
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
                // A page never takes the focus (the notebook gives it to a page it switches to):
                // it stays with the tab strip, from which Tab goes on to the core's controls.
                auto *page = new wxWindow(book, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
                page->SetCanFocus(false);
                gtk_widget_set_size_request(static_cast<GtkWidget *>(page->GetHandle()), 0, 0);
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
