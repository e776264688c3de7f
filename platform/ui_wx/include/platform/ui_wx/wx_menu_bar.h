// The native menu bar of a core window: a wxMenuBar built from the core menu that the window
// carries (window_table::menu), with the same ids and "&" as access keys. Opening a menu sends the
// window WM_ENTERMENULOOP and WM_INITMENUPOPUP, after which the native menu is brought up to the
// core menu (items added and removed, texts, check marks, enable states); choosing an item posts
// WM_COMMAND with its id; closing the menus sends WM_EXITMENULOOP. While the window is disabled (a
// modal dialog runs) its menus offer nothing. No toolkit type appears here.
#pragma once

#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::ui_wx
{
class wx_menu_bar final
{
public:
    wx_menu_bar(wx_backend &backend, ui::window_table &table);
    ~wx_menu_bar();
    wx_menu_bar(const wx_menu_bar &) = delete;
    wx_menu_bar &operator=(const wx_menu_bar &) = delete;

    // Builds the native bar of the window's current menu on its top-level peer; false without a
    // peer or without a menu. A second call rebuilds it (after the core menu changed).
    bool attach(HWND window);
    // Takes the native bar off the peer again (nothing to take when the peer went with its
    // window). A peer made again, after the window was hidden, needs attach again.
    void detach();

    // The labels of the native bar's menus, with their access-key marks (for tests).
    std::vector<std::wstring> labels() const;
    // Opens the native menu at the index as the toolkit does when the user opens it: the update
    // pass runs and its states reach the native items (for tests, which cannot hold a menu open).
    bool simulate_open(int index);
    // The enabled state of the native item with the id; false when there is none.
    bool item_enabled(unsigned id) const;
    // Whether the native item with the id shows its check mark; false when there is none.
    bool item_checked(unsigned id) const;
    // The labels of the native items of the bar's menu at the index, in order, a separator as
    // "-" (for tests).
    std::vector<std::wstring> item_labels(int index) const;

    struct state;

private:
    std::unique_ptr<state> m;
};
} // namespace platform::ui_wx
