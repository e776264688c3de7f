// The native menu bar of a core window over wxMenuBar.
#include <platform/ui/menus.h>
#include <platform/ui_wx/wx_menu_bar.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <set>

namespace platform::ui_wx
{
struct wx_menu_bar::state
{
    wx_backend &backend;
    ui::window_table &table;
    HWND window = nullptr;
    wxFrame *frame = nullptr;
    wxMenuBar *bar = nullptr;
    // The core menu behind each native one, and the position of each top menu.
    std::map<wxMenu *, HMENU> menus;
    std::map<wxMenu *, int> top_index;
    // The toolkit takes item ids below 0x7FFF only, the core's commands go from 40000: each item
    // gets a native id of its own, mapped both ways.
    std::map<int, unsigned> core_ids;
    std::map<unsigned, int> native_ids;
    int next_id = 10000;
    bool in_loop = false;
    // Top menus brought up to the core while their bar item was selected, before GTK sized and
    // showed them; their opening asks no second time.
    std::set<wxMenu *> prepared;

    int native_id(unsigned core_id)
    {
        const auto found = native_ids.find(core_id);
        if (found != native_ids.end())
            return found->second;
        const int id = next_id < 0x7FFE ? next_id++ : wxID_ANY;
        if (id != wxID_ANY)
        {
            native_ids[core_id] = id;
            core_ids[id] = core_id;
        }
        return id;
    }

    state(wx_backend &b, ui::window_table &t) : backend(b), table(t) {}

    static std::wstring item_text(HMENU menu, int position)
    {
        wchar_t text[512] = L"";
        ui::GetMenuStringW(menu, static_cast<unsigned>(position), text, 512, MF_BYPOSITION);
        return text;
    }

    // What an item of the core menu asks of its native item.
    struct wanted
    {
        wxItemKind kind = wxITEM_NORMAL;
        HMENU sub = nullptr;
        int id = wxID_ANY;
        unsigned flags = 0;
    };

    wanted wanted_at(HMENU menu, int position, const wxMenuItem *have)
    {
        wanted w;
        w.flags = ui::GetMenuState(menu, static_cast<unsigned>(position), MF_BYPOSITION);
        w.sub = ui::GetSubMenu(menu, position);
        if (w.sub != nullptr)
            return w;
        if ((w.flags & MF_SEPARATOR) != 0)
        {
            w.kind = wxITEM_SEPARATOR;
            return w;
        }
        w.id = native_id(ui::GetMenuItemID(menu, position));
        // The toolkit fixes an item's kind when it is made: a check mark that comes later needs a
        // checkable item, and a toggle that was checked once stays checkable (an empty mark when
        // off), so that switching it does not remake the item every time.
        const bool checked = (w.flags & MF_CHECKED) != 0;
        const bool same = have != nullptr && have->GetId() == w.id && !have->IsSubMenu();
        if (checked)
            w.kind = (w.flags & MFT_RADIOCHECK) != 0 ? wxITEM_RADIO : wxITEM_CHECK;
        else if (same && have->GetKind() == wxITEM_CHECK)
            w.kind = wxITEM_CHECK;
        return w;
    }

    bool matches(const wxMenuItem *have, const wanted &w) const
    {
        if (have == nullptr)
            return false;
        if (w.sub != nullptr)
        {
            const auto found = have->IsSubMenu() ? menus.find(have->GetSubMenu()) : menus.end();
            return found != menus.end() && found->second == w.sub;
        }
        if (w.kind == wxITEM_SEPARATOR)
            return have->IsSeparator();
        return !have->IsSubMenu() && !have->IsSeparator() && have->GetId() == w.id &&
               have->GetKind() == w.kind;
    }

    // Forgets the native menu and its sub-menus, which the toolkit is about to delete.
    void forget(wxMenu *native)
    {
        for (wxMenuItem *item : native->GetMenuItems())
            if (item->IsSubMenu())
                forget(item->GetSubMenu());
        menus.erase(native);
    }

    wxMenuItem *make_item(wxMenu *native, size_t position, HMENU menu, int core_position, const wanted &w)
    {
        if (w.sub != nullptr)
        {
            auto *sub = new wxMenu;
            menus[sub] = w.sub;
            sync(sub, w.sub);
            return native->Insert(position, wxID_ANY, wxString(item_text(menu, core_position)), sub);
        }
        if (w.kind == wxITEM_SEPARATOR)
            return native->InsertSeparator(position);
        return native->Insert(position, w.id, wxString(item_text(menu, core_position)), wxString(), w.kind);
    }

    // Brings the native menu up to the core menu: items the core added or removed, changed kinds,
    // texts, check and enable states, and the same for every sub-menu.
    void sync(wxMenu *native, HMENU menu)
    {
        const int count = std::max(ui::GetMenuItemCount(menu), 0);
        for (int i = 0; i < count; ++i)
        {
            const auto position = static_cast<size_t>(i);
            wxMenuItem *have =
                position < native->GetMenuItemCount() ? native->FindItemByPosition(position) : nullptr;
            const wanted w = wanted_at(menu, i, have);
            if (!matches(have, w))
            {
                if (have != nullptr)
                {
                    if (have->IsSubMenu())
                        forget(have->GetSubMenu());
                    native->Destroy(have);
                }
                have = make_item(native, position, menu, i, w);
                if (have == nullptr)
                    continue;
            }
            else if (w.sub != nullptr)
                sync(have->GetSubMenu(), w.sub);
            if (w.kind == wxITEM_SEPARATOR)
                continue;
            const wxString text(item_text(menu, i));
            if (have->GetItemLabel() != text)
                have->SetItemLabel(text);
            const bool enabled = (w.flags & (MF_GRAYED | MF_DISABLED)) == 0;
            if (have->IsEnabled() != enabled)
                have->Enable(enabled);
            if (have->IsCheckable() && have->IsChecked() != ((w.flags & MF_CHECKED) != 0))
                have->Check((w.flags & MF_CHECKED) != 0);
        }
        while (native->GetMenuItemCount() > static_cast<size_t>(count))
        {
            wxMenuItem *last = native->FindItemByPosition(native->GetMenuItemCount() - 1);
            if (last->IsSubMenu())
                forget(last->GetSubMenu());
            native->Destroy(last);
        }
    }

    wxMenu *build(HMENU menu)
    {
        auto *native = new wxMenu;
        menus[native] = menu;
        sync(native, menu);
        return native;
    }

    void open(wxMenu *native)
    {
        const auto found = menus.find(native);
        if (found == menus.end() || !table.exists(window))
            return;
        // A modal dialog disables its owner: the frame's menus take no command until it ends.
        if (!table.is_enabled(window))
        {
            for (wxMenuItem *item : native->GetMenuItems())
                if (!item->IsSeparator())
                    item->Enable(false);
            return;
        }
        if (!in_loop)
        {
            in_loop = true;
            // A click on the menu bar activates its frame, as on the platform: a popup of the
            // frame that was active (a balloon) learns it lost the activation. (Only then: the
            // frame's own activation state is the window manager's to tell.)
            const HWND root = table.root(window);
            bool popup_active = false;
            for (HWND up = table.active_window(); up != nullptr && up != root && !popup_active;
                 up = table.owner(up))
                popup_active = table.owner(up) != nullptr && table.root(table.owner(up)) == root;
            if (popup_active)
                table.set_active_window(window);
            table.send(window, WM_ENTERMENULOOP, 0, 0);
        }
        const auto top = top_index.find(native);
        const LPARAM index = top != top_index.end() ? top->second : 0;
        const HMENU menu = found->second;
        table.send(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), index);
        // The update pass may have destroyed the window or rebuilt the menu bar.
        if (menus.count(native) != 0 && ui::IsMenu(menu))
            sync(native, menu);
    }

    // GTK shows a menu before it sizes, places and maps its popup: the core's update pass runs
    // then, so the menu opens with the core's entries at their size. (Run when the toolkit says
    // the menu opened, after it was mapped, a menu that gained entries opened cut off with
    // scroll arrows, one that lost some with an empty band.)
    static void on_show(GtkWidget *shown, gpointer data)
    {
        auto *self = static_cast<state *>(data);
        for (const auto &[native, index] : self->top_index)
            if (native->m_menu == shown && self->prepared.count(native) == 0)
            {
                self->open(native);
                self->prepared.insert(native);
                return;
            }
    }

    void close()
    {
        prepared.clear();
        if (!in_loop)
            return;
        in_loop = false;
        if (table.exists(window))
        {
            // No item under the pointer any more: the status bar goes back to its idle text.
            table.send(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            table.send(window, WM_EXITMENULOOP, 0, 0);
        }
    }

    void on_open(wxMenuEvent &event)
    {
        if (prepared.erase(event.GetMenu()) == 0)
            open(event.GetMenu());
        event.Skip();
    }
    void on_close(wxMenuEvent &event)
    {
        // Closing a sub-menu leaves the loop open; the bar's last menu ends it.
        if (event.GetMenu() == nullptr || top_index.count(event.GetMenu()) != 0)
            close();
        event.Skip();
    }
    void on_choice(wxCommandEvent &event)
    {
        const auto id = core_ids.find(event.GetId());
        if (id != core_ids.end() && table.exists(window) && table.is_enabled(window))
            table.post(window, WM_COMMAND, static_cast<WPARAM>(id->second & 0xFFFF), 0);
    }

    // The item under the pointer is told to the window, whose status bar shows its prompt.
    void on_highlight(wxMenuEvent &event)
    {
        const auto id = core_ids.find(event.GetMenuId());
        if (table.exists(window))
            table.send(window, WM_MENUSELECT,
                       id != core_ids.end() ? MAKEWPARAM(static_cast<uint16_t>(id->second), 0)
                                            : MAKEWPARAM(0, MF_POPUP),
                       0);
    }

    void unbind()
    {
        if (frame == nullptr)
            return;
        if (frame->GetMenuBar() == bar)
            for (const auto &[native, index] : top_index)
                if (native->m_menu != nullptr)
                    g_signal_handlers_disconnect_by_data(native->m_menu, this);
        frame->Unbind(wxEVT_MENU_OPEN, &state::on_open, this);
        frame->Unbind(wxEVT_MENU_CLOSE, &state::on_close, this);
        frame->Unbind(wxEVT_MENU, &state::on_choice, this);
        frame->Unbind(wxEVT_MENU_HIGHLIGHT, &state::on_highlight, this);
    }
};

wx_menu_bar::wx_menu_bar(wx_backend &backend, ui::window_table &table)
    : m(std::make_unique<state>(backend, table))
{
}

wx_menu_bar::~wx_menu_bar()
{
    detach();
}

bool wx_menu_bar::attach(HWND window)
{
    detach();
    const HMENU menu = m->table.menu(window);
    auto *client = static_cast<wxWindow *>(m->backend.native_widget(window));
    if (menu == nullptr || client == nullptr)
        return false;
    auto *frame = dynamic_cast<wxFrame *>(wxGetTopLevelParent(client));
    if (frame == nullptr)
        return false;
    m->window = window;
    m->frame = frame;
    m->bar = new wxMenuBar;
    const int count = ui::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = ui::GetSubMenu(menu, i))
        {
            wxMenu *native = m->build(sub);
            m->top_index[native] = i;
            m->bar->Append(native, wxString(state::item_text(menu, i)));
        }
    // The bar sits above the client area, as a caption does: the client keeps the core's size.
    const wxSize client_size = frame->GetClientSize();
    frame->SetMenuBar(m->bar);
    frame->SetClientSize(client_size);
    m->backend.decoration_changed(window);
    frame->Bind(wxEVT_MENU_OPEN, &state::on_open, m.get());
    frame->Bind(wxEVT_MENU_CLOSE, &state::on_close, m.get());
    frame->Bind(wxEVT_MENU, &state::on_choice, m.get());
    frame->Bind(wxEVT_MENU_HIGHLIGHT, &state::on_highlight, m.get());
    for (const auto &[native, index] : m->top_index)
        if (native->m_menu != nullptr)
            g_signal_connect(native->m_menu, "show", G_CALLBACK(&state::on_show), m.get());
    return true;
}

void wx_menu_bar::detach()
{
    if (m->frame == nullptr)
        return;
    // The peer may have gone with its window, and its menu bar and handlers with it.
    auto *client =
        m->table.exists(m->window) ? static_cast<wxWindow *>(m->backend.native_widget(m->window)) : nullptr;
    if (client != nullptr && wxGetTopLevelParent(client) == m->frame)
    {
        m->unbind();
        if (m->frame->GetMenuBar() == m->bar)
        {
            const wxSize client_size = m->frame->GetClientSize();
            m->frame->SetMenuBar(nullptr);
            delete m->bar;
            m->frame->SetClientSize(client_size);
            m->backend.decoration_changed(m->window);
        }
    }
    m->frame = nullptr;
    m->bar = nullptr;
    m->menus.clear();
    m->top_index.clear();
    m->core_ids.clear();
    m->native_ids.clear();
    m->next_id = 10000;
    m->in_loop = false;
    m->prepared.clear();
}

std::vector<std::wstring> wx_menu_bar::labels() const
{
    std::vector<std::wstring> out;
    if (m->bar == nullptr)
        return out;
    for (size_t i = 0; i < m->bar->GetMenuCount(); ++i)
        out.push_back(m->bar->GetMenuLabel(i).ToStdWstring());
    return out;
}

bool wx_menu_bar::simulate_open(int index)
{
    if (m->bar == nullptr || index < 0 || static_cast<size_t>(index) >= m->bar->GetMenuCount())
        return false;
    m->open(m->bar->GetMenu(static_cast<size_t>(index)));
    m->close();
    return true;
}

bool wx_menu_bar::item_enabled(unsigned id) const
{
    if (m->bar == nullptr)
        return false;
    const auto native = m->native_ids.find(id);
    wxMenuItem *item = native != m->native_ids.end() ? m->bar->FindItem(native->second) : nullptr;
    return item != nullptr && item->IsEnabled();
}
} // namespace platform::ui_wx

namespace platform::ui_wx
{
bool wx_menu_bar::item_checked(unsigned id) const
{
    if (m->bar == nullptr)
        return false;
    const auto native = m->native_ids.find(id);
    wxMenuItem *item = native != m->native_ids.end() ? m->bar->FindItem(native->second) : nullptr;
    return item != nullptr && item->IsCheckable() && item->IsChecked();
}

std::vector<std::wstring> wx_menu_bar::item_labels(int index) const
{
    std::vector<std::wstring> out;
    if (m->bar == nullptr || index < 0 || static_cast<size_t>(index) >= m->bar->GetMenuCount())
        return out;
    for (const wxMenuItem *item : m->bar->GetMenu(static_cast<size_t>(index))->GetMenuItems())
        out.push_back(item->IsSeparator() ? std::wstring(L"-") : item->GetItemLabel().ToStdWstring());
    return out;
}
} // namespace platform::ui_wx
