// The main frame on the native backend under Xvfb: a frame with the menu configuration's menu bar
// as a native menu bar, two toolbars and a docked pane opens; the native menus carry the texts of
// the configuration and the states of the update pass; a screenshot of the root window shows them.
// Skipped when no display answers.
#include "wx_test_support.h"

#include "frame_fixture.h"

#include <orva/bmp_io.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/save_project_dialog.h>

#include <orva/ui/about_box.h>
#include <orva/ui/control_base.h>
#include <orva/ui/edit_int_tool_dialog.h>
#include <orva/ui/tool_pane.h>
#include <orva/ui/toolbar_buttons.h>
#include <orva/ui/tree_pane.h>
#include <orva/ui/view_resources.h>

#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <platform/ui/controls.h>
#include <platform/ui_wx/wx_menu_bar.h>

#include <wx/toplevel.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ORVA::shell_tests
{
namespace
{
using wx_test::backend;

class docked_pane : public CORVADockablePane
{
public:
    explicit docked_pane(CORVAModule &module) : CORVADockablePane(module) {}
    ~docked_pane() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_PAINT)
        {
            platform::ui::CDC dc;
            CRect client;
            GetClientRect(&client);
            if (dc.CreateWindowDC(m_hWnd))
            {
                dc.FillSolidRect(&client, platform::ui::RGB(255, 255, 255));
                platform::ui::GdiFlush();
            }
            ValidateRect(nullptr);
            return 0;
        }
        return CORVADockablePane::WindowProc(message, wparam, lparam);
    }
};

// A layer tree: its items' words are the states, and a click asks the pane.
class layer_states : public IORVATreeCtrl_ItemHandler
{
public:
    int GetTreeItemState(const CORVATreeItem &item) override
    {
        const auto at = words.find(item.TreeItem());
        return at != words.end() ? at->second : 0;
    }
    bool SetTreeItemState(const CORVATreeItem &, bool current, bool) override { return current; }
    int PreventPropagationMode(const CORVATreeItem &) override { return 0; }
    std::map<HTREEITEM, int> words;
};

class layer_pane : public CORVATreePane_Base
{
public:
    layer_pane(CORVAModule &module, CORVATreeCtrl &tree) : CORVATreePane_Base(module, tree) {}
    ~layer_pane() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }
    std::vector<NMORVATREECHECK> checks;
    // The item selected when each double click was told.
    std::vector<HTREEITEM> double_clicks;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_NOTIFY &&
            reinterpret_cast<const platform::ui::NMHDR *>(lparam)->code == ORVA_TVN_CHECKCHANGED)
        {
            checks.push_back(*reinterpret_cast<const NMORVATREECHECK *>(lparam));
            return 0;
        }
        if (message == platform::WM_NOTIFY &&
            reinterpret_cast<const platform::ui::NMHDR *>(lparam)->code == platform::NM_DBLCLK)
            double_clicks.push_back(tree().GetSelectedItem().TreeItem());
        return CORVATreePane_Base::WindowProc(message, wparam, lparam);
    }
};

bool write_root_png(Display *display, int width, int height, const std::string &name)
{
    const wx_test::x_picture shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
    if (shot.pixels.empty())
        return false;
    bmp_io image;
    if (!image.create_rgb(width, height))
        return false;
    for (int y = 0; y < height; ++y)
    {
        unsigned char *row = image.bits() + static_cast<size_t>(height - 1 - y) * image.scanline_bytes();
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = shot.at(x, y);
            row[3 * x] = static_cast<unsigned char>(p & 0xFF);
            row[3 * x + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>((p >> 16) & 0xFF);
        }
    }
    return image.save_png(CStringW(wx_test::png_path(name).c_str()).GetString());
}

class NativeFrame : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_test_configuration(menu_config, settings, "x11-menu.xml", frame_menu_config(), "x11-settings.xml");
    }
    void TearDown() override
    {
        // The frame goes first: the menu bar must cope with a peer that went with its window.
        app.m_pMainWnd = nullptr;
        frame.reset();
        menu_bar.reset();
        native_test::TearDown();
    }
    // The frame with the test's module, its docked pane and its toolbars, shown with a peer.
    void open_frame(test_module *x, CORVADockablePane &pane)
    {
        open_frame(x,
                   [&]
                   {
                       ASSERT_TRUE(pane.Create(L"Layers", CRect(0, 0, 220, 300),
                                               platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT, 0, true,
                                               0, 0));
                   });
    }
    // The same with the pane made by the module's creation step.
    void open_frame(test_module *x, std::function<void()> make_pane)
    {
        x->on_create = std::move(make_pane);
        x->on_post_create0 = [&] { frame->load_toolbars(); };
        ASSERT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
        app.m_pMainWnd = frame.get();
        frame->ShowWindow(platform::SW_SHOW);
        ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
    }
    // A timer of a window of the test plays the user's part while the chooser's modal loop runs:
    // once the chooser is on the screen, each tick hands it to the step with the ticks counted.
    // The chooser's result.
    intptr_t run_chooser(const std::function<void(HWND, int)> &step)
    {
        HWND dialog = nullptr;
        int ticks = 0;
        EXPECT_TRUE(register_class(
            L"OrvaChooserUser",
            [&](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
            {
                if (id != platform::WM_TIMER)
                    return table->def_window_proc(w, id, wp, lp);
                for (HWND top : table->top_level_windows())
                    if (table->class_name(top) == platform::ui::DIALOG_CLASS && table->is_visible(top))
                        dialog = top;
                if (dialog != nullptr && backend()->has_peer(dialog) && ++ticks >= 15)
                    step(dialog, ticks);
                return 0;
            }));
        const HWND user = make_window(L"OrvaChooserUser", 0, RECT{0, 0, 10, 10});
        EXPECT_NE(user, nullptr);
        table->set_timer(user, 1, 20);
        CORVAToolBarDialog chooser(mgr, frame.get());
        const intptr_t result = chooser.DoModal();
        table->destroy_window(user);
        return result;
    }
    test_module *add_x()
    {
        auto *x = new test_module(L"x", mgr, x_commands(), x_resources());
        mgr.add_module(x);
        x->OnLoadModule();
        return x;
    }

    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
    std::unique_ptr<platform::ui_wx::wx_menu_bar> menu_bar;
};

TEST_F(NativeFrame, OpensWithTheNativeMenuBarToolbarsAndADockedPane)
{
    test_module *x = add_x();
    docked_pane layers(*x);
    x->handled_command = x->id(L"open");
    x->inhibited = x->id(L"save");
    open_frame(x, layers);
    EXPECT_EQ(frame->toolbars().toolbars().size(), 2u);
    EXPECT_TRUE(layers.IsDocked());

    menu_bar = std::make_unique<platform::ui_wx::wx_menu_bar>(*backend(), *table);
    ASSERT_TRUE(menu_bar->attach(frame->m_hWnd));
    EXPECT_EQ(menu_bar->labels(), (std::vector<std::wstring>{L"&File", L"&View"}));
    // Opening the File menu runs the update pass: the inhibited command is greyed natively.
    calls().clear();
    ASSERT_TRUE(menu_bar->simulate_open(0));
    EXPECT_FALSE(menu_bar->item_enabled(x->id(L"save")));
    EXPECT_TRUE(menu_bar->item_enabled(x->id(L"open")));
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(calls().front(), L"view live off");
    EXPECT_EQ(calls().back(), L"view live on");
    run_until([] { return false; }, 500);
    auto *display = static_cast<Display *>(backend()->native_display());
    EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.Root"));
}

// The native menus follow the core's menu each time one opens: a check mark that comes after the
// bar was built, entries a module inserts and removes (as the recent-project list does), and texts.
TEST_F(NativeFrame, NativeMenusFollowChecksEntriesAndTextsOfTheCoreMenu)
{
    test_module *x = add_x();
    docked_pane layers(*x);
    open_frame(x, layers);
    menu_bar = std::make_unique<platform::ui_wx::wx_menu_bar>(*backend(), *table);
    ASSERT_TRUE(menu_bar->attach(frame->m_hWnd));
    const unsigned grid = x->id(L"grid");

    x->toggles[grid] = false;
    ASSERT_TRUE(menu_bar->simulate_open(1));
    EXPECT_TRUE(menu_bar->item_enabled(grid));
    EXPECT_FALSE(menu_bar->item_checked(grid));
    x->toggles[grid] = true;
    ASSERT_TRUE(menu_bar->simulate_open(1));
    EXPECT_TRUE(menu_bar->item_checked(grid));
    x->toggles[grid] = false;
    ASSERT_TRUE(menu_bar->simulate_open(1));
    EXPECT_FALSE(menu_bar->item_checked(grid));

    // Three entries after the separator, then only one with a new text, then none.
    std::vector<std::wstring> entries = {L"&1 First", L"&2 Second", L"&3 Third"};
    const unsigned first_entry = 45000;
    x->on_init_menu = [&](CMenu *menu)
    {
        if (menu->GetMenuItemID(0) != x->id(L"open"))
            return;
        for (unsigned id = first_entry; id < first_entry + 3; ++id)
            menu->DeleteMenu(id, platform::MF_BYCOMMAND);
        for (size_t i = 0; i < entries.size(); ++i)
            menu->InsertMenu(static_cast<unsigned>(3 + i), platform::MF_BYPOSITION | platform::MF_STRING,
                             first_entry + i, entries[i].c_str());
    };
    const std::vector<std::wstring> before = menu_bar->item_labels(0);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_TRUE(menu_bar->simulate_open(0));
    std::vector<std::wstring> expected = before;
    expected.insert(expected.begin() + 3, entries.begin(), entries.end());
    EXPECT_EQ(menu_bar->item_labels(0), expected);
    entries = {L"&1 Renamed"};
    ASSERT_TRUE(menu_bar->simulate_open(0));
    expected = before;
    expected.insert(expected.begin() + 3, L"&1 Renamed");
    EXPECT_EQ(menu_bar->item_labels(0), expected);
    entries.clear();
    ASSERT_TRUE(menu_bar->simulate_open(0));
    EXPECT_EQ(menu_bar->item_labels(0), before);

    // While a modal dialog has disabled the frame, its menus offer nothing.
    x->toggles[grid] = true;
    frame->EnableWindow(false);
    ASSERT_TRUE(menu_bar->simulate_open(1));
    EXPECT_FALSE(menu_bar->item_enabled(grid));
    frame->EnableWindow(true);
    ASSERT_TRUE(menu_bar->simulate_open(1));
    EXPECT_TRUE(menu_bar->item_enabled(grid));
    EXPECT_TRUE(menu_bar->item_checked(grid));
}

// A frame whose client area the core puts at the top of the screen (as a maximised one is) keeps
// its menu bar on the screen, with or without a window manager, and the core learns where the
// client went.
TEST_F(NativeFrame, AFrameAtTheTopOfTheScreenKeepsItsMenuBarOnIt)
{
    test_module *x = add_x();
    docked_pane layers(*x);
    open_frame(x, layers);
    menu_bar = std::make_unique<platform::ui_wx::wx_menu_bar>(*backend(), *table);
    ASSERT_TRUE(menu_bar->attach(frame->m_hWnd));
    frame->SetWindowPos(nullptr, 0, 0, 700, 500, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    settle(500);
    auto *client = static_cast<wxWindow *>(backend()->native_widget(frame->m_hWnd));
    ASSERT_NE(client, nullptr);
    const wxTopLevelWindow *top = wxDynamicCast(wxGetTopLevelParent(client), wxTopLevelWindow);
    ASSERT_NE(top, nullptr);
    EXPECT_GE(top->GetScreenPosition().y, 0);
    EXPECT_GE(top->GetScreenPosition().x, 0);
    CRect placed;
    frame->GetWindowRect(&placed);
    // Below the bar (a window manager adds its title too).
    EXPECT_GE(placed.top, client->GetScreenPosition().y - 8);
    EXPECT_GT(placed.top, 0);
}

// The dialog's client area as the screen shows it, kept as a PNG.
void shoot_dialog(platform::ui::window_table &table, HWND dialog, const std::string &name)
{
    RECT area{};
    table.client_rect(dialog, area);
    auto *display = static_cast<Display *>(backend()->native_display());
    EXPECT_TRUE(wx_test::write_png(
        wx_test::read_window(display, backend()->native_window(dialog), area.right, area.bottom), name));
}

TEST_F(NativeFrame, TheToolbarChooserShowsThePanesAndToolbarsAndCancelChangesNothing)
{
    test_module *x = add_x();
    docked_pane layers(*x);
    open_frame(x, layers);
    bool shot = false;
    EXPECT_EQ(run_chooser(
                  [&](HWND dialog, int)
                  {
                      if (shot)
                          return;
                      shot = true;
                      shoot_dialog(*table, dialog, "NativeFrame.ToolbarChooser");
                      const HWND list = table->child_by_id(dialog, static_cast<int>(CORVAToolBarDialog::kListId));
                      EXPECT_EQ(table->send(list, platform::LVM_GETITEMCOUNT), 3);
                      // The user unchecks the first toolbar, then cancels.
                      CListCtrl *control = static_cast<CListCtrl *>(CWnd::FromHandle(list));
                      control->SetItemState(1, 1u << 12, platform::LVIS_STATEIMAGEMASK);
                      table->send(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
                  }),
              platform::IDCANCEL);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(frame->toolbars().toolbars().front()->IsVisible());
}

// The user's pointer through the XTest extension, as xdotool sends it: the events wait in the X
// server's queue until the loop that runs takes them.
void click_at(const wxPoint &at)
{
    std::system(("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                 " click 1 >/dev/null 2>&1")
                    .c_str());
}

// The chooser's list shows its check boxes: the user unchecks the pane with a click on its box and
// presses OK with the pointer, and the pane goes.
TEST_F(NativeFrame, AClickOnAPanesBoxInTheToolbarChooserHidesThePane)
{
    test_module *x = add_x();
    docked_pane layers(*x);
    open_frame(x, layers);
    ASSERT_TRUE(layers.IsVisible());
    int step = 0;
    const intptr_t result = run_chooser(
        [&](HWND dialog, int ticks)
        {
            const HWND list = table->child_by_id(dialog, static_cast<int>(CORVAToolBarDialog::kListId));
            auto *native = dynamic_cast<wxListCtrl *>(static_cast<wxWindow *>(backend()->native_widget(list)));
            const auto checked = [&](int row)
            { return (table->send(list, platform::LVM_GETITEMSTATE, row, platform::LVIS_STATEIMAGEMASK) >> 12) == 2; };
            if (step == 0 && native != nullptr)
            {
                // The box at the start of the first row, the pane's.
                EXPECT_TRUE(native->HasCheckBoxes());
                EXPECT_EQ(native->GetItemText(0), "Layers");
                wxRect row;
                EXPECT_TRUE(native->GetItemRect(0, row));
                const wxSize box = wxRendererNative::Get().GetCheckBoxSize(native);
                click_at(native->ClientToScreen(wxPoint(row.x + 6 + box.x / 2, row.y + row.height / 2)));
                step = 1;
            }
            else if (step == 1 && !checked(0))
            {
                shoot_dialog(*table, dialog, "NativeFrame.ToolbarChooserUnchecked");
                EXPECT_TRUE(checked(1));
                if (auto *ok = static_cast<wxWindow *>(
                        backend()->native_widget(table->child_by_id(dialog, platform::IDOK))))
                    click_at(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
                step = 2;
            }
            // Nothing happened for long: the chooser goes, and the checks below tell.
            else if (ticks > 400)
                table->send(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
        });
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(step, 2);
    EXPECT_FALSE(layers.IsVisible());
    EXPECT_TRUE(frame->toolbars().toolbars().front()->IsVisible());
}

TEST_F(NativeFrame, TheCheckTreeShowsMixedAndRadioStatesAndAClickAsksItsParent)
{
    test_module *x = add_x();
    layer_states states;
    CORVATreeCtrl tree(&states);
    layer_pane pane(*x, tree);
    open_frame(x,
               [&]
               {
                   ASSERT_TRUE(pane.Create(L"Layers", CRect(0, 0, 220, 300), 4321,
                                           platform::WS_CHILD | platform::WS_VISIBLE, CBRS_LEFT, true, 0, 0));
               });

    const CORVATreeItem root = tree.GetRootItem();
    const CORVATreeItem layers = root.InsertItem(L"Layers", nullptr);
    const CORVATreeItem rivers = layers.InsertItem(L"Rivers", nullptr);
    const CORVATreeItem roads = layers.InsertItem(L"Roads", nullptr);
    const CORVATreeItem base = root.InsertItem(L"Base map", nullptr);
    const CORVATreeItem relief = base.InsertItem(L"Relief", nullptr);
    const CORVATreeItem aerial = base.InsertItem(L"Aerial", nullptr);
    const CORVATreeItem notes = root.InsertItem(L"Notes", nullptr);
    states.words = {{layers, 2}, {rivers, 2}, {roads, 1}, {base, 1}, {relief, 5}, {aerial, 6}, {notes, 0}};
    ASSERT_TRUE(tree.UpdateState(root));
    tree.Expand(layers.TreeItem(), platform::TVE_EXPAND);
    tree.Expand(base.TreeItem(), platform::TVE_EXPAND);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(tree.m_hWnd); }));
    settle(300);

    auto *native = static_cast<wxTreeCtrl *>(backend()->native_widget(tree.m_hWnd));
    ASSERT_NE(native, nullptr);
    std::map<std::wstring, wxTreeItemId> ids;
    std::function<void(const wxTreeItemId &)> walk = [&](const wxTreeItemId &at)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = native->GetFirstChild(at, cookie); c.IsOk();
             c = native->GetNextChild(at, cookie))
        {
            ids[native->GetItemText(c).ToStdWstring()] = c;
            walk(c);
        }
    };
    walk(native->GetRootItem());
    ASSERT_EQ(ids.size(), 7u);
    // The native places of the state images: mixed box 2, checked radio 4, no box for none.
    EXPECT_EQ(native->GetItemState(ids[L"Layers"]), 2);
    EXPECT_EQ(native->GetItemState(ids[L"Roads"]), 0);
    EXPECT_EQ(native->GetItemState(ids[L"Base map"]), 1);
    EXPECT_EQ(native->GetItemState(ids[L"Aerial"]), 4);
    EXPECT_EQ(native->GetItemState(ids[L"Relief"]), 3);
    EXPECT_EQ(native->GetItemState(ids[L"Notes"]), wxTREE_ITEMSTATE_NONE);

    // The user clicks the box of Roads: the pane is asked, the tree changes nothing by itself.
    wxTreeEvent click(wxEVT_TREE_STATE_IMAGE_CLICK, native, ids[L"Roads"]);
    native->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(pane.checks.size(), 1u);
    EXPECT_EQ(pane.checks[0].item, roads.TreeItem());
    EXPECT_EQ(pane.checks[0].current, 0);
    EXPECT_TRUE(pane.checks[0].check);
    EXPECT_EQ(tree.GetSelectedItem(), roads);
    settle(300);
    auto *display = static_cast<Display *>(backend()->native_display());
    EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.CheckTree"));

    // A double click on the label of Notes, as the pointer gives it: the pane hears of it
    // (NM_DBLCLK, where an object's tree looks at the object) with Notes selected.
    wxRect label;
    ASSERT_TRUE(native->GetBoundingRect(ids[L"Notes"], label, true));
    const wxPoint at = native->ClientToScreen(label.GetPosition() + label.GetSize() / 2);
    std::system(("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                 " click --repeat 2 --delay 80 1 >/dev/null 2>&1")
                    .c_str());
    EXPECT_TRUE(run_until([&] { return !pane.double_clicks.empty(); }));
    settle(300);
    EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.CheckTreeDoubleClicked"));
    ASSERT_EQ(pane.double_clicks.size(), 1u);
    EXPECT_EQ(pane.double_clicks[0], notes.TreeItem());
    EXPECT_EQ(tree.GetSelectedItem(), notes);

    // On a branch it also folds the branch, once: the widget shows the model's state.
    ASSERT_TRUE(native->GetBoundingRect(ids[L"Base map"], label, true));
    const wxPoint branch = native->ClientToScreen(label.GetPosition() + label.GetSize() / 2);
    std::system(("xdotool mousemove " + std::to_string(branch.x) + " " + std::to_string(branch.y) +
                 " click --repeat 2 --delay 80 1 >/dev/null 2>&1")
                    .c_str());
    EXPECT_TRUE(run_until([&] { return pane.double_clicks.size() == 2; }));
    settle(300);
    ASSERT_EQ(pane.double_clicks.size(), 2u);
    EXPECT_EQ(pane.double_clicks[1], base.TreeItem());
    EXPECT_EQ(tree.GetItemState(base.TreeItem(), platform::TVIS_EXPANDED) & platform::TVIS_EXPANDED, 0u);
    EXPECT_FALSE(native->IsExpanded(ids[L"Base map"]));
}
// A tool dialog of the test's templates.
class native_tool_dialog : public CORVAToolPaneDialog
{
public:
    native_tool_dialog(unsigned id, const wchar_t *caption) : CORVAToolPaneDialog(id, caption), m_id(id) {}
    bool CreatePaneDialog(CWnd *parent) override { return Create(m_id, parent); }

private:
    unsigned m_id;
};

class native_tool_pane final : public CORVAToolPane
{
public:
    using CORVAToolPane::CORVAToolPane;
    PaneLayoutInfo LayoutInfo() const override { return 0; }
};

TEST_F(NativeFrame, AToolPaneShowsItsCaptionsAndARichTooltipFloatsOverTheFrame)
{
    test_module *x = add_x();
    native_tool_pane pane(*x);
    native_tool_dialog depth(1901, L"Depth and velocity"), width(1902, L"Widths");
    pane.AddDialog(&depth);
    pane.AddDialog(&width);
    open_frame(x,
               [&]
               {
                   ASSERT_TRUE(pane.Create(L"Tools", CRect(0, 0, 260, 300),
                                           platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT, 0, true, 0,
                                           0));
               });
    depth.Show(false);
    width.Minimize();
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(depth.m_hWnd) && depth.IsWindowVisible(); }));
    EXPECT_FALSE(width.IsWindowVisible());

    CORVAToolTipCtrl tip;
    ASSERT_TRUE(tip.create(frame.get()));
    tip.set_delay_show_interval(0);
    tip.set_grid_lines(true);
    CORVAToolTipCtrl::tooltip_info info;
    info.append_field(L"Depth", L"1.25", L"m");
    info.append_field(L"Velocity", L"0.80", L"m/s");
    tip.set_order_position(CPoint(600, 300), CORVAToolTipCtrl::tt_bottom_right);
    tip.set_tooltip_info(info, true);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(tip.m_hWnd); }));
    settle(400);

    auto *display = static_cast<Display *>(backend()->native_display());
    // The inner window's picture: the open dialog's caption in the highlight colour, the
    // minimised one's below the dialog in the inactive colour.
    CORVAToolPaneImpl &impl = pane.impl();
    RECT client{};
    table->client_rect(impl.m_hWnd, client);
    const platform::ui::COLORREF highlight = table->sys_color(platform::COLOR_HIGHLIGHT);
    const uint32_t expected = (platform::ui::GetRValue(highlight) << 16) |
                              (platform::ui::GetGValue(highlight) << 8) | platform::ui::GetBValue(highlight);
    // From the screen where the window is, until it shows the caption: the canvas's own X window,
    // once asked for, is no longer repainted by the toolkit.
    const wx_test::x_picture inner = orva_test::read_core_window_when(
        display, *table, impl.m_hWnd, client.right, client.bottom,
        [&](const wx_test::x_picture &p) { return p.at(120, 3) == expected; }, [&] { settle(20); });
    ASSERT_FALSE(inner.pixels.empty());
    EXPECT_EQ(inner.at(120, 3), expected);
    EXPECT_TRUE(wx_test::write_png(inner, "NativeFrame.ToolPane"));
    EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.ToolPaneAndTooltip"));
    tip.hide();
    EXPECT_FALSE(tip.is_visible());
}

// The integer tool dialog of the map tools' test template in a tool pane of the native frame.
class native_int_dialog : public CORVAEditIntToolDialog
{
public:
    explicit native_int_dialog(EditInfo *records) : CORVAEditIntToolDialog(1950, records, 3, L"Grid") {}
    bool CreatePaneDialog(CWnd *parent) override { return Create(1950, parent); }
    bool OnInitDialog() override
    {
        for (int i = 0; i < 3; ++i)
            if (CWnd *spin = GetDlgItem(1002 + 2 * i); CWnd *edit = GetDlgItem(1001 + 2 * i))
                spin->SendMessage(platform::UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->m_hWnd));
        return CORVAEditIntToolDialog::OnInitDialog();
    }
    void NotifyChanged(int index) override { changed.push_back(GetValue(index)); }
    std::vector<int> changed;
};

TEST_F(NativeFrame, TheIntegerToolDialogCommitsATypedValueAndStepsItsSpin)
{
    test_module *x = add_x();
    native_tool_pane pane(*x);
    CORVAEditIntToolDialog::EditInfo records[3];
    const int ranges[3][3] = {{1, 100, 5}, {-50, 50, -7}, {0, 50000, 40000}};
    for (int i = 0; i < 3; ++i)
    {
        records[i].edit_id = 1001 + 2 * i;
        records[i].spin_id = 1002 + 2 * i;
        records[i].minimum = ranges[i][0], records[i].maximum = ranges[i][1], records[i].value = ranges[i][2];
    }
    native_int_dialog dialog(records);
    pane.AddDialog(&dialog);
    open_frame(x,
               [&]
               {
                   ASSERT_TRUE(pane.Create(L"Tools", CRect(0, 0, 260, 300),
                                           platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT, 0, true, 0,
                                           0));
               });
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(dialog.m_hWnd) && dialog.IsWindowVisible(); }))
        << "a dialog that cannot be closed opens with its pane";
    records[0].edit.SetFocus();
    records[0].edit.SetWindowText(L"42");
    dialog.SendMessage(platform::WM_COMMAND, platform::IDOK, 0);
    EXPECT_EQ(dialog.GetValue(0), 42);
    auto *spin = table->model_as<platform::ui::updown_model>(records[2].spin.m_hWnd);
    ASSERT_NE(spin, nullptr);
    spin->spin(*table, 1);
    EXPECT_EQ(dialog.GetValue(2), 40001);
    EXPECT_EQ(dialog.changed, (std::vector<int>{42, 40001}));
    settle(300);
    auto *display = static_cast<Display *>(backend()->native_display());
    EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.IntegerToolDialog"));
}

TEST_F(NativeFrame, TheAboutBoxShowsItsCreditsPanelAndCloseButton)
{
    CORVAAboutBox box;
    box.add_credit(L"Rivora desktop\nFlood simulation and maps", false);
    box.add_credit(L"Libraries\n\nwxWidgets, GTK, Cairo, Pango, libxml2, FFmpeg", true);
    {
        scoped_resource_module view(view_module_handle());
        ASSERT_TRUE(box.Create(IDD_ABOUT_BOX, &view_resource_mgr(), nullptr));
    }
    box.ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(box.m_hWnd); }));
    settle(400);
    const RECT close = table->window_rect(table->child_by_id(box.m_hWnd, platform::IDOK));
    EXPECT_EQ(close.left, 32);
    EXPECT_EQ(close.top, 320);
    auto *display = static_cast<Display *>(backend()->native_display());
    RECT client{};
    table->client_rect(box.m_hWnd, client);
    ASSERT_EQ(client.right, 480);
    ASSERT_EQ(client.bottom, 360);
    const wx_test::x_picture shot = orva_test::read_core_window_when(
        display, *table, box.m_hWnd, 480, 360,
        [](const wx_test::x_picture &p) { return p.at(40, 136) != p.at(20, 136); }, [&] { settle(20); });
    ASSERT_FALSE(shot.pixels.empty());
    // Outside the panel the splash picture, inside it the blend: they differ at the panel's edge.
    EXPECT_NE(shot.at(40, 136), shot.at(20, 136));
    EXPECT_TRUE(wx_test::write_png(shot, "NativeFrame.AboutBox"));
    box.DestroyWindow();
}
// The save-project dialog on screen: its 12-unit "..." button shows its caption, and the preview
// shows the project's path as Linux writes it, though the system puts it together with its own
// separators.
TEST_F(NativeFrame, TheSaveProjectDialogShowsItsBrowseCaptionAndThePathAsLinuxWritesIt)
{
    CORVASaveProjectDialog dialog;
    dialog.m_name = L"Valley";
    dialog.m_place = pathname(L"/tmp");
    int caption_shown = 0, caption_needed = 0;
    std::wstring preview;
    table->set_modal_script({[&](HWND dlg)
                             {
                                 const HWND browse = table->child_by_id(dlg, IDC_SAVE_PROJECT_BROWSE);
                                 run_until([&] { return backend()->has_peer(browse); });
                                 settle(300);
                                 auto *widget = static_cast<wxWindow *>(backend()->native_widget(browse));
                                 GtkWidget *label =
                                     widget != nullptr ? gtk_bin_get_child(GTK_BIN(widget->GetHandle())) : nullptr;
                                 if (label != nullptr)
                                 {
                                     caption_shown = gtk_widget_get_allocated_width(label);
                                     gtk_widget_get_preferred_width(label, nullptr, &caption_needed);
                                 }
                                 preview = table->get_window_text(table->child_by_id(dlg, IDC_SAVE_PROJECT_GUIDE));
                                 const RECT r = table->window_rect(dlg);
                                 EXPECT_TRUE(wx_test::write_png(
                                     wx_test::read_window(static_cast<Display *>(backend()->native_display()),
                                                          backend()->native_window(dlg), r.right - r.left,
                                                          r.bottom - r.top),
                                     "NativeFrame.SaveProject"));
                                 table->end_modal_loop(dlg, platform::IDCANCEL);
                             }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_GT(caption_needed, 0);
    EXPECT_GE(caption_shown, caption_needed) << "the \"...\" caption is cut off";
    EXPECT_NE(preview.find(L"/tmp/Valley"), std::wstring::npos) << std::string(preview.begin(), preview.end());
    EXPECT_EQ(preview.find(L'\\'), std::wstring::npos);
}

// A mapped override-redirect window of the display whose top left corner is at the point (the
// program's popups have no window manager frame); 0 when there is none.
Window popup_at(Display *display, int x, int y)
{
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable &&
            a.override_redirect && std::abs(a.x - x) <= 2 && std::abs(a.y - y) <= 2 && a.height > 10)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Typing the start of a folder's name in the save dialog's place field shows the folders that
// begin so in a list just below the field, and Escape takes the list away again.
TEST_F(NativeFrame, TheSaveProjectDialogsPlaceFieldShowsItsProposalsBelowIt)
{
    const std::string folder = "/tmp/orva_complete_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder + "/alpha1");
    std::filesystem::create_directories(folder + "/alpha2");
    CORVASaveProjectDialog dialog;
    dialog.m_name = L"Valley";
    dialog.m_place = pathname(L"/tmp");
    auto *display = static_cast<Display *>(backend()->native_display());
    Window shown = 0, after_escape = 1;
    std::wstring picked, native_text;
    table->set_modal_script({[&](HWND dlg)
                             {
                                 const HWND place = table->child_by_id(dlg, IDC_SAVE_PROJECT_PLACE);
                                 run_until([&] { return backend()->has_peer(place); });
                                 settle(300);
                                 auto *field = static_cast<wxWindow *>(backend()->native_widget(place));
                                 if (field == nullptr)
                                 {
                                     table->end_modal_loop(dlg, platform::IDCANCEL);
                                     return;
                                 }
                                 const wxRect r = field->GetScreenRect();
                                 click_at(r.GetPosition() + r.GetSize() / 2);
                                 settle(300);
                                 std::system(("xdotool key --clearmodifiers ctrl+a type --delay 40 '" + folder +
                                              "/al' >/dev/null 2>&1")
                                                 .c_str());
                                 run_until([&] { return (shown = popup_at(display, r.x, r.GetBottom() + 1)) != 0; });
                                 settle(300);
                                 EXPECT_TRUE(write_root_png(display, 1024, 768, "NativeFrame.SaveProjectProposals"));
                                 std::system("xdotool key Escape >/dev/null 2>&1");
                                 settle(500);
                                 after_escape = popup_at(display, r.x, r.GetBottom() + 1);
                                 // One more letter brings the list back; a click on its second row
                                 // takes that folder.
                                 std::system("xdotool type p >/dev/null 2>&1");
                                 Window again = 0;
                                 run_until([&] { return (again = popup_at(display, r.x, r.GetBottom() + 1)) != 0; });
                                 XWindowAttributes list{};
                                 if (again != 0 && XGetWindowAttributes(display, again, &list) != 0)
                                     click_at(wxPoint(list.x + 40, list.y + list.height * 3 / 4));
                                 run_until([&] { return popup_at(display, r.x, r.GetBottom() + 1) == 0; });
                                 settle(300);
                                 picked = table->get_window_text(place);
                                 native_text = field != nullptr ? static_cast<wxTextCtrl *>(field)->GetValue().ToStdWstring()
                                                                : std::wstring();
                                 table->end_modal_loop(dlg, platform::IDCANCEL);
                             }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    std::filesystem::remove_all(folder);
    EXPECT_NE(shown, 0u) << "no list of proposals below the field";
    EXPECT_EQ(after_escape, 0u) << "the list stayed after Escape";
    const std::wstring second = std::wstring(folder.begin(), folder.end()) + L"/alpha2";
    EXPECT_EQ(picked, second) << "the clicked proposal";
    EXPECT_EQ(native_text, second) << "the field shows it";
}

TEST_F(NativeFrame, FilesDroppedOnTheFrameReachTheModulesInOrder)
{
    test_module *x = add_x();
    auto *y = new test_module(L"y", mgr, {}, "<resources/>");
    mgr.add_module(y);
    y->OnLoadModule();
    docked_pane layers(*x);
    open_frame(x, layers);
    x->take_first_drop = true;
    auto *canvas = static_cast<wxWindow *>(backend()->native_widget(frame->m_hWnd));
    ASSERT_NE(canvas, nullptr);
    auto *target = dynamic_cast<wxFileDropTarget *>(canvas->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString names;
    names.Add(wxString(L"/srv/projects/A/A.tprj"));
    names.Add(wxString(L"/srv/notes.txt"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, names));
    ASSERT_EQ(x->dropped.size(), 2u);
    EXPECT_EQ(x->dropped[0], L"/srv/projects/A/A.tprj");
    ASSERT_EQ(y->dropped.size(), 1u) << "the file the first module took is not offered again";
    EXPECT_EQ(y->dropped[0], L"/srv/notes.txt");
}
} // namespace
} // namespace ORVA::shell_tests
