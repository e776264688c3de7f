// The toolbar chooser by script (which panes and toolbars it lists, Cancel changes nothing, OK
// applies the check boxes), the label button and the keys of a toolbar combo edit.
#include "frame_fixture.h"

#include <orva/ui/toolbar_buttons.h>

#include <platform/ui/controls.h>

namespace ORVA::shell_tests
{
namespace
{
// A dockable pane whose answer to the chooser, listed or not, is fixed at construction.
class listed_pane : public CORVADockablePane
{
public:
    listed_pane(CORVAModule &module, bool in_dialog) : CORVADockablePane(module), m_in_dialog(in_dialog) {}
    // The window goes here, while this class's overrides are still in effect. The fixture keeps
    // its panes beyond TearDown, so the window may already be gone by now, hence the test of the
    // handle.
    ~listed_pane() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }
    bool ShowInToolBarDialog() const override { return m_in_dialog; }

private:
    bool m_in_dialog;
};

class ToolbarChooserTest : public FrameTest
{
protected:
    // Turns the chooser's rows into text such as "Layers [x]", so a single comparison covers
    // names, order and check marks.
    std::vector<std::wstring> listed(HWND dialog)
    {
        std::vector<std::wstring> names;
        CListCtrl *list = static_cast<CListCtrl *>(CWnd::FromHandle(table_child(dialog)));
        for (int i = 0; i < list->GetItemCount(); ++i)
        {
            // The state image index sits in bits 12 to 15, where 1 is an empty check box and 2 a
            // ticked one: 0x2000 >> 12 gives 2.
            const bool checked = (list->GetItemState(i, platform::LVIS_STATEIMAGEMASK) >> 12) == 2;
            names.push_back(std::wstring(list->GetItemText(i, 0).GetString()) + (checked ? L" [x]" : L" [ ]"));
        }
        return names;
    }
    // Finds the list by its control id among the dialog's children. Callers use the result
    // unchecked, so they must pass an open chooser dialog.
    HWND table_child(HWND dialog)
    {
        for (HWND child : table.children(dialog))
            if (table.id(child) == static_cast<int>(CORVAToolBarDialog::kListId))
                return child;
        return nullptr;
    }
    void uncheck(HWND dialog, int item)
    {
        CListCtrl *list = static_cast<CListCtrl *>(CWnd::FromHandle(table_child(dialog)));
        // Image index 1 shifted into place, 0x1000, clears the tick; the mask leaves the item's
        // other state bits alone.
        list->SetItemState(item, 1u << 12, platform::LVIS_STATEIMAGEMASK);
    }
    void press(HWND dialog, int id) { table.send(dialog, platform::WM_COMMAND, static_cast<WPARAM>(id), 0); }

    test_module *module = nullptr;
    std::unique_ptr<listed_pane> tree, hidden_from_dialog, untitled;

    void open_frame()
    {
        module = add(L"x", x_commands(), x_resources());
        tree = std::make_unique<listed_pane>(*module, true);
        hidden_from_dialog = std::make_unique<listed_pane>(*module, false);
        untitled = std::make_unique<listed_pane>(*module, true);
        // The panes are created in the module's hook while the frame opens, and the toolbars are
        // loaded in the later one. An ASSERT failing in here ends the lambda, not the test.
        module->on_create = [this] {
            const uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT;
            ASSERT_TRUE(tree->Create(L"Layers", CRect(0, 0, 200, 200), style, 0, true, 0, 0));
            ASSERT_TRUE(hidden_from_dialog->Create(L"Secret", CRect(0, 0, 200, 200), style, 0, true, 0, 0));
            ASSERT_TRUE(untitled->Create(L"", CRect(0, 0, 200, 200), style, 0, true, 0, 0));
        };
        module->on_post_create0 = [this] { frame->load_toolbars(); };
        ASSERT_TRUE(open());
        // A toolbar without a caption is not listed either.
        frame->toolbars().toolbars().back()->SetWindowText(L"");
    }
};

TEST_F(ToolbarChooserTest, ListsTitledPanesAndToolbarsAndCancelChangesNothing)
{
    open_frame();
    CORVAToolBar *standard = frame->toolbars().toolbars().front();
    std::vector<std::wstring> seen;
    std::wstring caption;
    // The script has to be set before DoModal, which runs it against the open dialog. It reads the
    // rows before it unticks one, so seen holds the initial state.
    table.set_modal_script({[&](HWND dialog) {
        caption = table.stored_text(dialog);
        seen = listed(dialog);
        write_window_png(table, dialog, "ToolbarChooserTest.Dialog");
        uncheck(dialog, 1);
        press(dialog, platform::IDCANCEL);
    }});
    CORVAToolBarDialog dialog(mgr, frame.get());
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // Two rows remain: "Secret" declines to be listed, and the pane and the toolbar with empty
    // captions are left out. Panes come before toolbars.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Layers [x]", L"Standard [x]"}));
    // The caption comes from the library's English texts.
    EXPECT_EQ(caption, L"Toolbars");
    // Row 1, this toolbar, was unticked before Cancel, so its staying visible shows that the
    // change was dropped.
    EXPECT_TRUE(standard->IsVisible());
}

TEST_F(ToolbarChooserTest, OkShowsAndHidesByTheCheckBoxes)
{
    open_frame();
    CORVAToolBar *standard = frame->toolbars().toolbars().front();
    table.set_modal_script({[&](HWND dialog) {
        // Row 0 is the "Layers" pane and row 1 the "Standard" toolbar, in the order the previous
        // test establishes.
        uncheck(dialog, 0);
        uncheck(dialog, 1);
        press(dialog, platform::IDOK);
    }});
    CORVAToolBarDialog dialog(mgr, frame.get());
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_FALSE(standard->IsVisible());
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_FALSE(standard->IsWindowVisible());
    // The block of the hidden pane shows its other panes.
    ASSERT_NE(tree->container(), nullptr);
    EXPECT_EQ(tree->container()->active(), hidden_from_dialog.get());
}

// Records the commands its combo posts.
class command_sink : public CWnd
{
public:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        // The sender's handle in lparam singles out the combo's own commands; the notification
        // code is the high word of wparam. Messages still go on to the base class.
        if (message == platform::WM_COMMAND && lparam == combo)
            codes.push_back(platform::HIWORD(wparam));
        return CWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<unsigned> codes;
    LPARAM combo = 0;
};

TEST(ToolbarComboEdit, EnterAndEscapeBecomeCommandsButNotWithCtrl)
{
    window_table table;
    command_sink sink;
    ASSERT_TRUE(sink.CreateEx(0, nullptr, L"sink", platform::WS_POPUP | platform::WS_VISIBLE, CRect(0, 0, 300, 40),
                              nullptr, 0));
    CORVAToolBarComboBoxButton button(40123, -1);
    button.SetRect(CRect(0, 0, 150, 22));
    // Changing the parent is what creates the combo and its edit, so the handle can be recorded
    // for the sink only after this call.
    button.OnChangeParentWnd(&sink);
    ASSERT_NE(button.GetEditCtrl(), nullptr);
    sink.combo = reinterpret_cast<LPARAM>(button.GetComboBox()->m_hWnd);
    button.GetEditCtrl()->SetFocus();
    // Draining the queue after each key makes its command arrive before the next step changes the
    // control key or the focus.
    const auto press = [&](int key) {
        table.post_key_down(key);
        table.run_waiting();
    };
    press(platform::VK_RETURN);
    table.set_key_state(platform::VK_CONTROL, true);
    press(platform::VK_RETURN);
    table.set_key_state(platform::VK_CONTROL, false);
    press(platform::VK_ESCAPE);
    sink.SetFocus();
    table.run_waiting();
    // Four actions with the keyboard and one focus change give three codes, because Enter with
    // Ctrl held adds none.
    EXPECT_EQ(sink.codes, (std::vector<unsigned>{kComboEditEnter, kComboEditEscape, kComboEditKillFocus}));
}

TEST(ToolbarLabelButton, DrawsEnabledWhateverItsState)
{
    CORVAToolbarLabelButton label(7, L"Time:");
    label.SetStyle(TBBS_DISABLED);
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    platform::ui::CBitmap bitmap;
    platform::ui::dib_layout layout;
    layout.width = 60;
    layout.height = 22;
    void *memory = nullptr;
    ASSERT_TRUE(bitmap.CreateDIB(layout, nullptr, &memory));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 60, 22, platform::ui::RGB(255, 255, 255));
    label.OnDraw(&dc, CRect(0, 0, 60, 22), true, false);
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly.
    platform::ui::GdiFlush();
    EXPECT_EQ(label.GetStyle(), TBBS_DISABLED);
    // Some of the text is black, as an enabled label's.
    const auto *pixels = static_cast<const uint32_t *>(memory);
    int dark = 0;
    // The top byte is masked off as it holds no colour. Black counts and a mid grey such as
    // 0x808080 does not, so greyed text would not pass. Rows of 60 four-byte pixels need no
    // padding, which allows one flat loop.
    for (int i = 0; i < 60 * 22; ++i)
        dark += (pixels[i] & 0xFFFFFF) < 0x404040 ? 1 : 0;
    EXPECT_GT(dark, 5);
    EXPECT_TRUE(label.m_bText);
    EXPECT_EQ(label.m_iImage, -1);
}
} // namespace
} // namespace ORVA::shell_tests
