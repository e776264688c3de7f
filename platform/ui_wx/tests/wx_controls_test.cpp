// Standard controls as native widgets bound to the core's models: each widget at the core's
// rectangle, the user's changes in the widget reaching the model with the platform's
// notifications once, and changes made by code shown in the widget without a second one.
#include "wx_test_support.h"

#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/utf.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>

#include <gtk/gtk.h>

namespace wx_controls_tests
{
using namespace platform;
using namespace platform::ui;
using wx_test::backend;

enum : int
{
    id_label = 100,
    id_edit,
    id_check,
    id_group,
    id_radio1,
    id_radio2,
    id_ok,
    id_list,
    id_combo,
    id_progress,
    id_spin,
    id_scroll,
    id_report,
    id_tree,
    id_tab
};

// A grey panel of a class of its own holding one control of each kind, with a log of the
// notifications it gets.
class WxControls : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        ASSERT_TRUE(register_class(
            L"OrvaWxPanel",
            [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
            {
                if (id == WM_COMMAND)
                    ++commands[{static_cast<int>(wp & 0xFFFF), static_cast<unsigned>(wp >> 16)}];
                if (id == WM_HSCROLL || id == WM_VSCROLL)
                    scrolls.push_back({table->id(reinterpret_cast<HWND>(lp)),
                                       static_cast<unsigned>(wp & 0xFFFF),
                                       static_cast<int>(static_cast<int16_t>(wp >> 16))});
                if (id == WM_NOTIFY)
                {
                    const auto *header = reinterpret_cast<const NMHDR *>(lp);
                    ++notes[{static_cast<int>(header->idFrom), header->code}];
                    if (answer_notify)
                        return answer_notify(*const_cast<NMHDR *>(header));
                }
                if (id == WM_PAINT)
                {
                    CDC dc;
                    dc.CreateWindowDC(w);
                    RECT r{};
                    table->client_rect(w, r);
                    dc.FillSolidRect(0, 0, r.right, r.bottom, RGB(236, 236, 236));
                    GdiFlush();
                    table->validate(w);
                    return 0;
                }
                return table->def_window_proc(w, id, wp, lp);
            }));
        panel = make_window(L"OrvaWxPanel", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                            RECT{20, 20, 440, 460});
        ASSERT_NE(panel, nullptr);

        add(STATIC_CLASS, L"Name:", 0, {10, 12, 80, 30}, id_label);
        add(EDIT_CLASS, L"", WS_TABSTOP | WS_BORDER, {90, 10, 250, 34}, id_edit);
        add(BUTTON_CLASS, L"Enabled", BS_AUTOCHECKBOX | WS_TABSTOP, {10, 44, 150, 64}, id_check);
        add(BUTTON_CLASS, L"Choice", BS_GROUPBOX, {10, 74, 250, 150}, id_group);
        add(BUTTON_CLASS, L"First", BS_AUTORADIOBUTTON | WS_GROUP, {20, 94, 120, 114}, id_radio1);
        add(BUTTON_CLASS, L"Second", BS_AUTORADIOBUTTON, {20, 120, 120, 140}, id_radio2);
        add(BUTTON_CLASS, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {260, 10, 340, 38}, id_ok);
        const HWND list = add(LISTBOX_CLASS, L"", LBS_NOTIFY | WS_BORDER, {260, 44, 410, 150}, id_list);
        for (const wchar_t *item : {L"alpha", L"beta", L"gamma"})
            table->send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        const HWND combo = add(COMBOBOX_CLASS, L"", CBS_DROPDOWNLIST, {10, 160, 150, 300}, id_combo);
        for (const wchar_t *item : {L"metres", L"feet", L"miles"})
            table->send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        table->send(combo, CB_SETCURSEL, 0, 0);
        const HWND progress = add(PROGRESS_CLASS, L"", 0, {160, 162, 410, 180}, id_progress);
        table->send(progress, PBM_SETPOS, 50, 0);
        const HWND spin = add(UPDOWN_CLASS, L"", 0, {160, 188, 180, 214}, id_spin);
        table->send(spin, UDM_SETRANGE32, 0, 10);
        table->send(spin, UDM_SETPOS32, 0, 4);
        const HWND scroll = add(SCROLLBAR_CLASS, L"", 0, {190, 190, 410, 206}, id_scroll);
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMax = 99;
        info.nPage = 10;
        info.nPos = 30;
        table->set_scroll_info(scroll, SB_CTL, info);
        const HWND report =
            add(LISTVIEW_CLASS, L"", LVS_REPORT | LVS_SINGLESEL | WS_BORDER, {10, 220, 250, 330}, id_report);
        const wchar_t *headers[] = {L"Layer", L"Rows"};
        for (int c = 0; c < 2; ++c)
        {
            LVCOLUMNW column;
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = c == 0 ? 140 : 80;
            column.pszText = const_cast<wchar_t *>(headers[c]);
            table->send(report, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        const wchar_t *rows[][2] = {{L"Rivers", L"12"}, {L"Roads", L"340"}, {L"Towns", L"7"}};
        for (int i = 0; i < 3; ++i)
        {
            LVITEMW item;
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<wchar_t *>(rows[i][0]);
            table->send(report, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t *>(rows[i][1]);
            table->send(report, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        const HWND tree =
            add(TREEVIEW_CLASS, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER,
                {260, 220, 410, 330}, id_tree);
        root_item = insert(tree, TVI_ROOT, L"World");
        child_items[0] = insert(tree, root_item, L"Europe");
        child_items[1] = insert(tree, root_item, L"Asia");
        table->send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root_item));
        const HWND tab = add(TABCONTROL_CLASS, L"", 0, {10, 338, 250, 430}, id_tab);
        for (const wchar_t *text : {L"General", L"Display"})
        {
            TCITEMW item;
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t *>(text);
            table->send(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
        }
        ASSERT_TRUE(run_until([this] { return backend()->has_peer(table->child_by_id(panel, id_tab)); }));
        settle(300);
        commands.clear();
        notes.clear();
    }
    HWND add(const wchar_t *cls, const wchar_t *text, uint32_t style, RECT rect, int id)
    {
        window_params params;
        params.class_name = cls;
        params.text = text;
        params.style = style | WS_CHILD | WS_VISIBLE;
        params.rect = rect;
        params.parent = panel;
        params.id = id;
        return table->create_window(params);
    }
    HTREEITEM insert(HWND tree, HTREEITEM parent, const wchar_t *text)
    {
        TVINSERTSTRUCTW insert;
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t *>(text);
        return reinterpret_cast<HTREEITEM>(
            table->send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    HWND control(int id) const { return table->child_by_id(panel, id); }
    template <class W> W *widget(int id) const
    {
        return dynamic_cast<W *>(static_cast<wxWindow *>(backend()->native_widget(control(id))));
    }
    int command(int id, unsigned code) const
    {
        const auto it = commands.find({id, code});
        return it == commands.end() ? 0 : it->second;
    }
    int note(int id, unsigned code) const
    {
        const auto it = notes.find({id, code});
        return it == notes.end() ? 0 : it->second;
    }

    HWND panel = nullptr;
    HTREEITEM root_item = nullptr;
    HTREEITEM child_items[2] = {};
    std::map<std::pair<int, unsigned>, int> commands;
    std::map<std::pair<int, unsigned>, int> notes;
    std::function<LRESULT(NMHDR &)> answer_notify;
    struct scroll
    {
        int id;
        unsigned code;
        int position;
        bool operator==(const scroll &) const = default;
    };
    std::vector<scroll> scrolls;
};

// GTK's least size of a widget (what it asks for at the least).
wxSize native_least(wxWindow *w)
{
    gint width = 0, height = 0;
    gtk_widget_get_preferred_width(w->GetHandle(), &width, nullptr);
    gtk_widget_get_preferred_height(w->GetHandle(), &height, nullptr);
    return wxSize(width, height);
}

// Every widget is whole: it fills the core's rectangle, which the core grew to the native least
// sizes of the widgets whose parts GTK would cut (a spin's two arrows, a notebook's tab labels).
TEST_F(WxControls, EachWidgetSitsAtTheCoresRectangleAndShowsTheModel)
{
    for (int id = id_label; id <= id_tab; ++id)
    {
        auto *w = static_cast<wxWindow *>(backend()->native_widget(control(id)));
        ASSERT_NE(w, nullptr) << id;
        const RECT r = table->window_rect(control(id));
        EXPECT_EQ(w->GetPosition(), wxPoint(r.left, r.top)) << id;
        const wxSize core(r.right - r.left, r.bottom - r.top), shown = w->GetSize();
        // A combo box's rectangle holds its dropped list, and a tab control's its pages: the
        // native combo box is one row high, the notebook its tab strip.
        if (id == id_combo || id == id_tab)
        {
            EXPECT_EQ(shown.x, core.x) << id;
            EXPECT_LE(shown.y, core.y) << id;
        }
        else
            EXPECT_EQ(shown, core) << id;
    }
    // Both arrows of the spin and the whole tab labels are on show; the tab control's display
    // area, where its pages go, starts below the labels.
    auto *spin = widget<wxWindow>(id_spin);
    const wxSize arrows = native_least(spin);
    EXPECT_GE(spin->GetSize().x, arrows.x);
    EXPECT_GE(spin->GetSize().y, arrows.y);
    auto *book = widget<wxNotebook>(id_tab);
    GtkWidget *notebook = book->GetHandle();
    GtkWidget *label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 1));
    ASSERT_NE(label, nullptr);
    GtkAllocation tab{}, whole{};
    gtk_widget_get_allocation(label, &tab);
    gtk_widget_get_allocation(notebook, &whole);
    gint label_height = 0;
    gtk_widget_get_preferred_height(label, &label_height, nullptr);
    EXPECT_GE(tab.height, label_height);
    EXPECT_LE(tab.y + tab.height, whole.y + book->GetSize().y);
    RECT pages{};
    table->client_rect(control(id_tab), pages);
    table->send(control(id_tab), TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&pages));
    EXPECT_GE(pages.top, book->GetSize().y);
    EXPECT_EQ(widget<wxListBox>(id_list)->GetCount(), 3u);
    EXPECT_EQ(widget<wxChoice>(id_combo)->GetStringSelection(), "metres");
    EXPECT_EQ(widget<wxGauge>(id_progress)->GetValue(), 50);
    EXPECT_EQ(widget<wxListCtrl>(id_report)->GetItemText(1, 1), "340");
    EXPECT_EQ(widget<wxNotebook>(id_tab)->GetPageText(1), "Display");
    EXPECT_TRUE(widget<wxTreeCtrl>(id_tree)->IsExpanded(widget<wxTreeCtrl>(id_tree)->GetFirstVisibleItem()));

    const RECT r = table->window_rect(panel);
    const wx_test::x_picture shot =
        wx_test::read_window(display(), backend()->native_window(panel), r.right - r.left, r.bottom - r.top);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "WxControls.EachWidgetSitsAtTheCoresRectangleAndShowsTheModel"));
    // The panel's own picture between the widgets, and the widgets drawn over it.
    EXPECT_EQ(shot.at(5, 5), 0xECECECu);
    EXPECT_NE(shot.at(170, 22), 0xECECECu);
}

std::string wx_text_of(const std::wstring &text)
{
    return std::string(wxString(text).utf8_str());
}

// The tree as "text(child,child)" from the model and from the widget, depth first.
std::wstring model_shape(const treeview_model &model, const std::vector<HTREEITEM> &level)
{
    std::wstring out;
    for (HTREEITEM h : level)
    {
        const auto *n = model.find(h);
        out += n->text;
        if (!n->children.empty())
            out += L"(" + model_shape(model, n->children) + L")";
        out += L",";
    }
    return out;
}

std::wstring widget_shape(wxTreeCtrl &tree, const wxTreeItemId &under)
{
    std::wstring out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId id = tree.GetFirstChild(under, cookie); id.IsOk(); id = tree.GetNextChild(under, cookie))
    {
        out += tree.GetItemText(id).ToStdWstring();
        if (tree.GetChildrenCount(id, false) > 0)
            out += L"(" + widget_shape(tree, id) + L")";
        out += L",";
    }
    return out;
}

// The tree widget takes the model's inserts (at their places), removals (a folder with its
// items), renames and sorts as they come, also many in one pass; passes with nothing changed
// read nothing of the tree (its callback texts are not asked again).
TEST_F(WxControls, TheTreeWidgetFollowsTheModelsChangesAndIdlePassesReadNothing)
{
    const HWND tree = control(id_tree);
    auto *model = table->model_as<treeview_model>(tree);
    auto *native = widget<wxTreeCtrl>(id_tree);
    auto insert_at = [&](HTREEITEM parent, HTREEITEM after, const wchar_t *text)
    {
        TVINSERTSTRUCTW in;
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<wchar_t *>(text);
        return reinterpret_cast<HTREEITEM>(table->send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    };
    auto same = [&] { return model_shape(*model, model->roots()) == widget_shape(*native, native->GetRootItem()); };

    // In one pass: an item first and one between, a folder of marks added and removed again, a
    // rename and a removal.
    HTREEITEM africa = insert_at(root_item, TVI_FIRST, L"Africa");
    insert_at(root_item, child_items[0], L"Oceania");
    HTREEITEM marks = insert_at(root_item, TVI_LAST, L"Marks");
    for (int i = 0; i < 50; ++i)
        insert_at(marks, TVI_LAST, L"mark");
    insert_at(africa, TVI_LAST, L"Nile");
    table->send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(marks));
    TVITEMW rename;
    rename.mask = TVIF_TEXT;
    rename.hItem = child_items[1];
    rename.pszText = const_cast<wchar_t *>(L"Asia Minor");
    table->send(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&rename));
    table->send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child_items[0]));
    table->send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(africa));
    ASSERT_TRUE(run_until(same)) << widget_shape(*native, native->GetRootItem());
    EXPECT_EQ(widget_shape(*native, native->GetRootItem()), L"World(Africa(Nile,),Oceania,Asia Minor,),");
    EXPECT_EQ(native->GetCount(), 5u);

    // Sorted, and one more inserted after it in the same pass.
    table->send(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(root_item));
    insert_at(root_item, TVI_FIRST, L"Zealandia");
    ASSERT_TRUE(run_until(same)) << widget_shape(*native, native->GetRootItem());
    EXPECT_EQ(widget_shape(*native, native->GetRootItem()), L"World(Zealandia,Africa(Nile,),Asia Minor,Oceania,),");

    // An item whose text its parent gives: asked when it is shown, not on idle passes after.
    TVINSERTSTRUCTW in;
    in.hParent = root_item;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = LPSTR_TEXTCALLBACKW;
    table->send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in));
    ASSERT_TRUE(run_until([&] { return note(id_tree, TVN_GETDISPINFOW) > 0; }));
    settle(100);
    const int asked = note(id_tree, TVN_GETDISPINFOW);
    settle(500);
    EXPECT_EQ(note(id_tree, TVN_GETDISPINFOW), asked) << "idle passes read the tree again";

    // All gone at once.
    table->send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    ASSERT_TRUE(run_until([&] { return native->GetCount() == 0; }));
}

// The report widget takes the model's row inserts, removals and edits; a list whose parent draws
// its cells has only the rows in view drawn, once, and the rows that come into view drawn when
// the user scrolls.
TEST_F(WxControls, TheReportWidgetFollowsRowChangesAndOnlyTheRowsInViewAreDrawn)
{
    const HWND report = control(id_report);
    auto *rows = widget<wxListCtrl>(id_report);
    auto insert = [&](int at, const wchar_t *text)
    {
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = at;
        item.pszText = const_cast<wchar_t *>(text);
        table->send(report, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    };
    insert(0, L"Lakes");
    table->send(report, LVM_DELETEITEM, 2);
    LVITEMW cell;
    cell.iSubItem = 1;
    cell.pszText = const_cast<wchar_t *>(L"99");
    table->send(report, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&cell));
    insert(3, L"Wells");
    auto shown = [&]
    {
        std::wstring out;
        for (int i = 0; i < rows->GetItemCount(); ++i)
            out += (rows->GetItemText(i, 0) + L"/" + rows->GetItemText(i, 1) + L";").ToStdWstring();
        return out;
    };
    const std::wstring wanted = L"Lakes/;Rivers/99;Towns/7;Wells/;";
    ASSERT_TRUE(run_until([&] { return shown() == wanted; })) << wx_text_of(shown());

    // 100,000 rows of owner data whose first column the parent draws.
    window_params params;
    params.class_name = LISTVIEW_CLASS;
    params.style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA;
    params.rect = RECT{260, 340, 410, 450};
    params.parent = panel;
    params.id = 200;
    const HWND swatches = table->create_window(params);
    for (int c = 0; c < 2; ++c)
    {
        LVCOLUMNW column;
        column.mask = LVCF_WIDTH;
        column.cx = 60;
        table->send(swatches, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    table->send(swatches, LVM_SETITEMCOUNT, 100000);
    std::vector<int> drawn;
    answer_notify = [&](NMHDR &header) -> LRESULT
    {
        if (header.idFrom != 200 || header.code != NM_CUSTOMDRAW)
            return 0;
        auto &draw = reinterpret_cast<NMLVCUSTOMDRAW &>(header);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        if (draw.iSubItem != 0)
            return CDRF_DODEFAULT;
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        drawn.push_back(row);
        CDC *dc = CDC::FromHandle(reinterpret_cast<HDC>(draw.nmcd.hdc));
        dc->FillSolidRect(&draw.nmcd.rc, RGB(row % 256, 0, 255));
        return CDRF_SKIPDEFAULT;
    };
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(swatches) && !drawn.empty(); }));
    settle(300);
    auto *list = static_cast<wxListCtrl *>(backend()->native_widget(swatches));
    const int page = list->GetCountPerPage();
    ASSERT_GT(page, 0);
    EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), page + 1);
    EXPECT_LE(drawn.size(), static_cast<size_t>(4 * (page + 2))) << "drawn again and again";
    drawn.clear();
    settle(500);
    EXPECT_TRUE(drawn.empty()) << drawn.size() << " cells drawn while nothing changed";

    // The user scrolls: the rows that came into view are drawn, those above are not.
    list->EnsureVisible(5000);
    ASSERT_TRUE(run_until([&] { return !drawn.empty(); }));
    settle(200);
    const long top = list->GetTopItem();
    EXPECT_GT(top, 4000);
    EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), top);
    EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), top + page + 1);
    answer_notify = nullptr;
}

TEST_F(WxControls, EditChangesGoToTheModelOnceAndCodeChangesComeBackQuietly)
{
    auto *edit = widget<wxTextCtrl>(id_edit);
    edit->SetValue("12");
    settle(50);
    EXPECT_EQ(table->get_window_text(control(id_edit)), L"12");
    EXPECT_EQ(command(id_edit, EN_CHANGE), 1);

    // Set by code: the model's own EN_CHANGE and none from the widget taking the text.
    commands.clear();
    table->set_window_text(control(id_edit), L"34.5");
    settle(50);
    EXPECT_EQ(edit->GetValue(), "34.5");
    EXPECT_EQ(command(id_edit, EN_CHANGE), 1);

    // A detached input context: GTK's input method offers digits.
    GtkWidget *entry = edit->GetHandle();
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    EXPECT_EQ(gtk_entry_get_input_purpose(GTK_ENTRY(entry)), GTK_INPUT_PURPOSE_FREE_FORM);
    table->associate_input_context(control(id_edit), nullptr);
    settle(50);
    EXPECT_EQ(gtk_entry_get_input_purpose(GTK_ENTRY(entry)), GTK_INPUT_PURPOSE_DIGITS);

    // The model's limit holds against the widget.
    table->send(control(id_edit), EM_LIMITTEXT, 3, 0);
    edit->SetValue("98765");
    settle(50);
    EXPECT_EQ(table->get_window_text(control(id_edit)), L"987");
    EXPECT_EQ(edit->GetValue(), "987");
}

// Typed text replaces the selection, whether the program selected it (as a dialog does when Tab
// reaches a field) or the user did with Shift+Home.
TEST_F(WxControls, TypingOverASelectionReplacesIt)
{
    const HWND edit = control(id_edit);
    table->set_window_text(edit, L"130.00000000");
    table->set_focus(edit);
    table->send(edit, EM_SETSEL, 0, -1);
    settle(100);
    wxUIActionSimulator user;
    ASSERT_TRUE(user.Text("24"));
    settle(100);
    EXPECT_EQ(table->get_window_text(edit), L"24");
    uint32_t start = 0, end = 0;
    table->send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);

    table->set_window_text(edit, L"130.00000000");
    settle(50);
    ASSERT_TRUE(user.Char(WXK_END));
    ASSERT_TRUE(user.Char(WXK_HOME, wxMOD_SHIFT));
    ASSERT_TRUE(user.Text("-35.6"));
    settle(100);
    EXPECT_EQ(table->get_window_text(edit), L"-35.6");
    EXPECT_EQ(widget<wxTextCtrl>(id_edit)->GetValue(), "-35.6");
}

// The focus given to an editable combo box goes on to its edit, which is part of the native
// widget: the widget takes the focus, and the keys typed at once go into the edit.
TEST_F(WxControls, KeysTypedAtOnceGoIntoAFocusedEditableComboBox)
{
    const HWND combo = add(COMBOBOX_CLASS, L"", CBS_DROPDOWN | WS_TABSTOP, {300, 338, 410, 400}, 500);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(combo); }));
    const HWND edit = table->model_as<combobox_model>(combo)->edit();
    ASSERT_NE(edit, nullptr);
    table->set_focus(combo);
    EXPECT_EQ(table->get_focus(), edit);
    auto *native = static_cast<wxWindow *>(backend()->native_widget(combo));
    ASSERT_TRUE(run_until([&] { return wxWindow::FindFocus() == native; }));
    wxUIActionSimulator user;
    ASSERT_TRUE(user.Text("2500"));
    ASSERT_TRUE(run_until([&] { return table->get_window_text(edit) == L"2500"; }))
        << platform::to_utf8(table->get_window_text(edit));
    EXPECT_EQ(table->get_focus(), edit);
}

TEST_F(WxControls, ButtonsListsAndViewsNotifyTheUsersChoicesOnly)
{
    // A click on the check box: the model checks it and sends BN_CLICKED once.
    wxUIActionSimulator user;
    auto *check = widget<wxCheckBox>(id_check);
    const wxPoint at = check->GetScreenPosition() + wxPoint(8, check->GetSize().y / 2);
    ASSERT_TRUE(user.MouseMove(at));
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([&] { return command(id_check, BN_CLICKED) == 1; }));
    EXPECT_EQ(table->send(control(id_check), BM_GETCHECK), BST_CHECKED);
    EXPECT_TRUE(check->GetValue());
    // Unchecked by code: the box follows, nothing is clicked.
    table->send(control(id_check), BM_SETCHECK, BST_UNCHECKED);
    settle(50);
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(command(id_check, BN_CLICKED), 1);

    // The drop-down list: the user's pick changes the model's selection with CBN_SELCHANGE.
    auto *choice = widget<wxChoice>(id_combo);
    choice->SetSelection(2);
    wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
    picked.SetInt(2);
    picked.SetEventObject(choice);
    choice->ProcessWindowEvent(picked);
    EXPECT_EQ(table->send(control(id_combo), CB_GETCURSEL), 2);
    EXPECT_EQ(command(id_combo, CBN_SELCHANGE), 1);
    table->send(control(id_combo), CB_SETCURSEL, 1);
    settle(50);
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(command(id_combo, CBN_SELCHANGE), 1);

    // The report list: a row selected in the widget is selected in the model, LVN_ITEMCHANGED
    // goes out; selected by code, the widget follows without the user's NM_CLICK.
    auto *report = widget<wxListCtrl>(id_report);
    report->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    settle(50);
    EXPECT_NE(table->send(control(id_report), LVM_GETITEMSTATE, 2, LVIS_SELECTED) & LVIS_SELECTED, 0);
    EXPECT_GE(note(id_report, LVN_ITEMCHANGED), 1);
    EXPECT_EQ(note(id_report, NM_CLICK), 1);
    LVITEMW state;
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    table->send(control(id_report), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    settle(50);
    EXPECT_EQ(report->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(note(id_report, NM_CLICK), 1);

    // The tree: the user's selection is the model's, announced once; the code's comes back quietly.
    auto *tree = widget<wxTreeCtrl>(id_tree);
    wxTreeItemIdValue cookie;
    const wxTreeItemId europe = tree->GetFirstChild(tree->GetFirstVisibleItem(), cookie);
    notes.clear();
    tree->SelectItem(europe);
    settle(50);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(table->send(control(id_tree), TVM_GETNEXTITEM, TVGN_CARET, 0)),
              child_items[0]);
    EXPECT_EQ(note(id_tree, TVN_SELCHANGEDW), 1);
    table->send(control(id_tree), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child_items[1]));
    settle(50);
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Asia");
    EXPECT_EQ(note(id_tree, TVN_SELCHANGEDW), 2);

    // The tab headers: the user's change asks the model, which switches and tells.
    auto *tabs = widget<wxNotebook>(id_tab);
    tabs->SetSelection(1);
    settle(50);
    EXPECT_EQ(table->send(control(id_tab), TCM_GETCURSEL), 1);
    EXPECT_EQ(note(id_tab, TCN_SELCHANGE), 1);
    EXPECT_EQ(tabs->GetSelection(), 1);
    table->send(control(id_tab), TCM_SETCURSEL, 0);
    settle(50);
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(note(id_tab, TCN_SELCHANGE), 1);
}
TEST_F(WxControls, SpinsAndScrollsAskTheModelWhichTellsTheParent)
{
    // A click on the "+" arrow (GTK's right half): the model moves from 4 to 5 after UDN_DELTAPOS
    // and tells the parent; the widget shows the model's position. "-" goes back down.
    auto *spin = widget<wxWindow>(id_spin);
    GtkSpinButton *native = GTK_SPIN_BUTTON(spin->GetHandle());
    const wxRect at = spin->GetScreenRect();
    wxUIActionSimulator user;
    ASSERT_TRUE(user.MouseMove(at.GetRight() - at.GetWidth() / 4, at.GetTop() + at.GetHeight() / 2));
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([&] { return table->send(control(id_spin), UDM_GETPOS32, 0, 0) == 5; }));
    EXPECT_EQ(note(id_spin, UDN_DELTAPOS), 1);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back(), (scroll{id_spin, SB_THUMBPOSITION, 5}));
    EXPECT_EQ(gtk_spin_button_get_value_as_int(native), 5);
    ASSERT_TRUE(user.MouseMove(at.GetLeft() + at.GetWidth() / 4, at.GetTop() + at.GetHeight() / 2));
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([&] { return table->send(control(id_spin), UDM_GETPOS32, 0, 0) == 4; }));
    EXPECT_EQ(gtk_spin_button_get_value_as_int(native), 4);
    // Set by code: the widget follows, and no arrow was pressed.
    table->send(control(id_spin), UDM_SETPOS32, 0, 10);
    settle(50);
    EXPECT_EQ(gtk_spin_button_get_value_as_int(native), 10);
    EXPECT_EQ(note(id_spin, UDN_DELTAPOS), 2);

    // A line down on the scroll bar goes to the parent, which moves the position; the widget follows.
    scrolls.clear();
    auto *bar = widget<wxScrollBar>(id_scroll);
    wxScrollEvent down(wxEVT_SCROLL_LINEDOWN, bar->GetId(), 31, wxHORIZONTAL);
    down.SetEventObject(bar);
    bar->ProcessWindowEvent(down);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], (scroll{id_scroll, SB_LINEDOWN, 0}));
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = 41;
    table->set_scroll_info(control(id_scroll), SB_CTL, info);
    settle(50);
    EXPECT_EQ(bar->GetThumbPosition(), 41);
    EXPECT_EQ(scrolls.size(), 1u);
}

TEST_F(WxControls, ChildrenOfAControlLiveInTheCanvasAboveItAtTheirPlace)
{
    // A page made a child of the tab control: the notebook holds no free children, so the page
    // sits in the panel's canvas, moved by the tab control's position, and follows its moves.
    window_params params;
    params.class_name = L"OrvaWxPanel";
    params.style = WS_CHILD | WS_VISIBLE;
    params.rect = RECT{4, 6, 64, 26};
    params.parent = control(id_tab);
    const HWND page = table->create_window(params);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(page); }));
    auto *w = static_cast<wxWindow *>(backend()->native_widget(page));
    EXPECT_EQ(w->GetParent(), backend()->native_widget(panel));
    EXPECT_EQ(w->GetPosition(), wxPoint(14, 344));
    table->move_window(control(id_tab), RECT{20, 338, 260, 430});
    settle(50);
    EXPECT_EQ(w->GetPosition(), wxPoint(24, 344));
    // The combo box's edit is part of its widget: no peer of its own.
    const HWND combo = add(COMBOBOX_CLASS, L"", CBS_DROPDOWN, {300, 338, 410, 400}, 500);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(combo); }));
    settle(50);
    const HWND edit = table->model_as<combobox_model>(combo)->edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(backend()->has_peer(edit));
    // Text the program sets shows in the widget, as a toolbar value box shows the view's value.
    table->send(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"79,202,557"));
    settle(50);
    auto *native_combo = dynamic_cast<wxComboBox *>(static_cast<wxWindow *>(backend()->native_widget(combo)));
    ASSERT_NE(native_combo, nullptr);
    EXPECT_EQ(native_combo->GetValue(), "79,202,557");
}

// A combo box in a row lower than the theme's least height, as the scale box on a toolbar: the
// native box is drawn compact inside its parent, its text not cut off by the parent's bottom.
TEST_F(WxControls, AComboBoxInALowRowIsDrawnWholeInsideIt)
{
    window_params params;
    params.class_name = L"OrvaWxPanel";
    params.style = WS_CHILD | WS_VISIBLE;
    params.rect = RECT{300, 300, 420, 322};
    params.parent = panel;
    const HWND row = table->create_window(params);
    params.class_name = COMBOBOX_CLASS;
    params.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN;
    params.rect = RECT{4, 3, 110, 203};
    params.parent = row;
    const HWND combo = table->create_window(params);
    table->send(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"100,000"));
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(combo); }));
    settle(300);
    auto *native = static_cast<wxWindow *>(backend()->native_widget(combo));
    ASSERT_NE(native, nullptr);
    GtkWidget *box = native->GetHandle();
    const int allocated = gtk_widget_get_allocated_height(box);
    EXPECT_LE(3 + allocated, 22) << "the box stands out of its row";
    int least = 0, natural = 0;
    gtk_widget_get_preferred_height(box, &least, &natural);
    EXPECT_LE(least, allocated) << "the box is drawn smaller than it can be";
    table->destroy_window(row);
}

TEST_F(WxControls, FontsGivenToControlsGoThroughTheFaceTableAtPixelHeight)
{
    LOGFONTW request{};
    request.lfHeight = -16;
    request.lfWeight = FW_BOLD;
    std::wcscpy(request.lfFaceName, L"MS UI Gothic");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&request));
    table->send(control(id_label), WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), 1);
    settle(50);
    const wxFont shown = widget<wxWindow>(id_label)->GetFont();
    EXPECT_EQ(shown.GetFaceName(), "Noto Sans CJK JP");
    // The character height in pixels, as the core's drawing context asks Pango for it: 16 pixels
    // at 96 per inch are 12 points.
    EXPECT_NEAR(shown.GetFractionalPointSize(), 12.0, 0.01);
    EXPECT_EQ(shown.GetWeight(), wxFONTWEIGHT_BOLD);
    table->send(control(id_label), WM_SETFONT, 0, 1);
    settle(50);
}
} // namespace wx_controls_tests
