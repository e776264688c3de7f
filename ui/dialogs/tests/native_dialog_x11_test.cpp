// The dialog base on the native backend, under Xvfb: a dialog made from the test's template with
// its texts from the test's resource XML runs modally in the core's loop while the native loop
// brings the user's input in. Its widgets sit at the core's rectangles; a native edit change
// reaches the model with one EN_CHANGE, a text set by code shows without a second one, and a
// click on OK ends the modal loop with IDOK. Skipped when no display answers.
#include "wx_test_support.h"

#include <orva/ui/dialog.h>

#include <platform/ui/controls.h>

#include "dialog_module_fixture.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr unsigned kDialogId = 0x7CF;
constexpr int kLabel = 3023, kZone = 3016, kCheck = 3017, kUnits = 3018, kLayers = 3019;

// The dialog fills its list and report when it opens.
class LayerDialog : public CORVADialog
{
public:
    LayerDialog() : CORVADialog(kDialogId, nullptr) {}
    bool OnInitDialog() override
    {
        window_table &t = platform::ui::table();
        const HWND units = GetDlgItemHandle(kUnits);
        for (const wchar_t *unit : {L"metres", L"feet"})
            t.send(units, platform::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        t.send(units, platform::CB_SETCURSEL, 0, 0);
        const HWND layers = GetDlgItemHandle(kLayers);
        platform::ui::LVCOLUMNW column;
        column.mask = platform::LVCF_TEXT | platform::LVCF_WIDTH;
        column.cx = 200;
        column.pszText = const_cast<wchar_t *>(L"Layer");
        t.send(layers, platform::LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        int row = 0;
        for (const wchar_t *name : {L"Rivers", L"Roads"})
        {
            platform::ui::LVITEMW item;
            item.mask = platform::LVIF_TEXT;
            item.iItem = row++;
            item.pszText = const_cast<wchar_t *>(name);
            t.send(layers, platform::LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        return CORVADialog::OnInitDialog();
    }
};

class NativeDialog : public dialog_test::DialogModuleTest
{
protected:
    void SetUp() override
    {
        DialogModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        table = std::make_unique<window_table>(window_table::clock_kind::system_clock);
        backend()->install(*table);
        // A window whose timer plays the user's part while the dialog's modal loop runs.
        platform::ui::window_class cls;
        cls.name = L"OrvaNativeDialogUser";
        cls.procedure = [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
        {
            if (id == platform::WM_TIMER && !steps.empty() && steps.front()())
                steps.erase(steps.begin());
            if (id == platform::WM_PAINT)
                table->validate(w);
            return id == platform::WM_TIMER ? 0 : table->def_window_proc(w, id, wp, lp);
        };
        ASSERT_TRUE(table->register_class(cls));
        platform::ui::window_params params;
        params.class_name = L"OrvaNativeDialogUser";
        params.rect = RECT{0, 0, 10, 10};
        user_window = table->create_window(params);
        ASSERT_NE(user_window, nullptr);
        table->set_timer(user_window, 1, 20);
    }
    void TearDown() override
    {
        if (table != nullptr)
        {
            table->destroy_window(user_window);
            backend()->uninstall();
            table.reset();
        }
        DialogModuleTest::TearDown();
    }
    HWND control(HWND dialog, int id) const { return table->child_by_id(dialog, id); }
    wxWindow *widget(HWND dialog, int id) const
    {
        return static_cast<wxWindow *>(backend()->native_widget(control(dialog, id)));
    }

    std::unique_ptr<window_table> table;
    HWND user_window = nullptr;
    // What the user does, a step per tick of the timer: each answers true when it is done.
    std::vector<std::function<bool()>> steps;
};

TEST_F(NativeDialog, WidgetsFollowTheModelsAndOkEndsTheModalLoop)
{
    const auto res = module(R"(<dialog id="testDialog" caption="Layer settings">)"
                            R"(<control id="3023" caption="Zone:"/><control id="3017" caption="Show labels"/>)"
                            R"(</dialog>)");
    LayerDialog dialog;
    HWND shown = nullptr;
    int changes = 0;
    // The dialog's notifications, seen before its own handling.
    auto count_changes = [&](HWND w)
    {
        table->set_procedure(w,
                             [&, w](HWND h, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
                             {
                                 if (id == platform::WM_COMMAND && (wp & 0xFFFF) == kZone && (wp >> 16) == platform::EN_CHANGE)
                                     ++changes;
                                 (void)w;
                                 return table->default_handling(h, id, wp, lp);
                             });
    };
    steps.push_back(
        [&]
        {
            // The dialog is on screen with every widget's peer.
            for (HWND top : table->top_level_windows())
                if (table->class_name(top) == platform::ui::DIALOG_CLASS && table->is_visible(top))
                    shown = top;
            if (shown == nullptr || !backend()->has_peer(control(shown, kLayers)))
                return false;
            count_changes(shown);
            return true;
        });
    int settle_ticks = 0;
    steps.push_back([&] { return ++settle_ticks >= 10; });
    steps.push_back(
        [&]
        {
            EXPECT_EQ(table->stored_text(shown), L"Layer settings");
            EXPECT_EQ(static_cast<wxWindow *>(backend()->native_widget(shown))->GetParent()->GetLabel(),
                      "Layer settings");
            EXPECT_EQ(widget(shown, kCheck)->GetLabel(), "Show labels");
            for (int id : {kLabel, kZone, kCheck, kUnits, kLayers, int{platform::IDOK}, int{platform::IDCANCEL}})
            {
                SCOPED_TRACE(id);
                wxWindow *w = widget(shown, id);
                EXPECT_NE(w, nullptr);
                if (w == nullptr)
                    continue;
                const RECT r = table->window_rect(control(shown, id));
                EXPECT_EQ(w->GetPosition(), wxPoint(r.left, r.top));
                // The combo box's rectangle holds its dropped list; the native one is a row.
                EXPECT_EQ(w->GetSize().x, r.right - r.left);
                if (id != kUnits)
                {
                    EXPECT_EQ(w->GetSize().y, r.bottom - r.top);
                }
            }
            const RECT d = table->window_rect(shown);
            const wx_test::x_picture shot = wx_test::read_window(
                static_cast<Display *>(backend()->native_display()), backend()->native_window(shown),
                d.right - d.left, d.bottom - d.top);
            EXPECT_TRUE(wx_test::write_png(shot, "NativeDialog.WidgetsFollowTheModelsAndOkEndsTheModalLoop"));

            // The user's text: the model has it, with one EN_CHANGE.
            static_cast<wxTextCtrl *>(widget(shown, kZone))->SetValue("12");
            EXPECT_EQ(table->stored_text(control(shown, kZone)), L"12");
            EXPECT_EQ(changes, 1);
            // The program's text: the model's own EN_CHANGE, none from the widget taking it.
            changes = 0;
            table->set_window_text(control(shown, kZone), L"25");
            return true;
        });
    steps.push_back(
        [&]
        {
            EXPECT_EQ(static_cast<wxTextCtrl *>(widget(shown, kZone))->GetValue(), "25");
            EXPECT_EQ(changes, 1);
            // Tab in the native edit is the core's dialog key: the core moves the focus to the next
            // tab stop, and the native focus follows.
            EXPECT_EQ(table->get_focus(), control(shown, kZone));
            wxUIActionSimulator user;
            wxWindow *zone = widget(shown, kZone);
            EXPECT_TRUE(user.MouseMove(zone->GetScreenPosition() + wxPoint(5, 5)));
            EXPECT_TRUE(user.Char(WXK_TAB));
            return true;
        });
    int tab_ticks = 0;
    steps.push_back(
        [&]
        {
            if (table->get_focus() != control(shown, kCheck) && ++tab_ticks < 50)
                return false;
            EXPECT_EQ(table->get_focus(), control(shown, kCheck));
            EXPECT_EQ(wxWindow::FindFocus(), widget(shown, kCheck));
            // A click on OK, as the user makes it.
            wxUIActionSimulator user;
            wxWindow *ok = widget(shown, platform::IDOK);
            const wxPoint at = ok->GetScreenPosition() + wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2);
            EXPECT_TRUE(user.MouseMove(at));
            EXPECT_TRUE(user.MouseClick());
            return true;
        });
    // Nothing more to do; a dialog still open after this many ticks failed the click.
    int waited = 0;
    steps.push_back(
        [&]
        {
            if (++waited > 150 && shown != nullptr && table->exists(shown))
            {
                ADD_FAILURE() << "OK did not end the dialog";
                table->end_modal_loop(shown, -2);
            }
            return false;
        });
    EXPECT_EQ(dialog.DoModal(res.get()), platform::IDOK);
}
} // namespace
} // namespace ORVA
