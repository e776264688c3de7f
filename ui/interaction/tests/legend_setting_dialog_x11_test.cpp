// The legend setting dialog under an X server through the native backend: two patterns as two
// tabs with the first one's items listed, a real pointer click on the second tab's header shows
// its items with every control still on show above the tab page, real clicks on New and Add open
// their dialogs, a real click on OK ends the dialog with the legend written back, the sample
// column shows the swatches the dialog draws itself, and the screen shots before and after the
// switch are written as pictures. Skipped when no display answers.
#include "native_dialog_run.h"

#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/winapp.h>

#include "exchange_fixture.h"

#include <platform/ui/controls.h>

#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr int kTab = 3077, kList = 3035, kNew = 3052, kExport = 3043, kAdd = 3048;

// Runs the core and the native events for up to ms milliseconds, or until done answers true.
template <class F> void settle(window_table &table, int ms, F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && !done())
    {
        backend()->pump(5);
        table.run_waiting();
    }
}

// Where the second tab's header is on the screen: the notebook's own hit test along its strip.
wxPoint second_tab_on_screen()
{
    for (wxWindow *top : wxTopLevelWindows)
    {
        std::vector<wxWindow *> open{top};
        while (!open.empty())
        {
            wxWindow *w = open.back();
            open.pop_back();
            if (auto *book = dynamic_cast<wxNotebook *>(w); book != nullptr && book->GetPageCount() > 1)
            {
                for (int y = 2; y < 40; y += 2)
                    for (int x = 2; x < book->GetSize().x; x += 2)
                        if (book->HitTest(wxPoint(x, y)) == 1)
                            return book->ClientToScreen(wxPoint(x + 8, y + 2));
            }
            for (wxWindow *child : w->GetChildren())
                open.push_back(child);
        }
    }
    return wxDefaultPosition;
}

// How many colours the shot shows inside a control's screen rectangle: a covered control is one
// flat colour.
size_t distinct_colours(const wx_test::x_picture &shot, const platform::RECT &box,
                        const platform::RECT &whole)
{
    std::set<uint32_t> seen;
    for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
        for (int x = box.left - whole.left; x < box.right - whole.left; ++x)
            seen.insert(shot.at(x, y));
    return seen.size();
}

intrusive_ptr<CLegendPatternImpl> x11_pattern(const wchar_t *name, int count)
{
    intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl());
    pattern->set_name(name);
    pattern->set_type(lt_color);
    pattern->set_value_type(lvt_int32);
    pattern->set_boundary(lb_less);
    pattern->set_fieldname(L"depth");
    pattern->set_unit(L"m");
    for (int i = 0; i < count; ++i)
    {
        const std::wstring value = std::to_wstring(i * 10);
        pattern->append(value.c_str(), L"",
                        color_4<unsigned char>{static_cast<unsigned char>(250 - 60 * i), 120,
                                               static_cast<unsigned char>(60 * i), 255},
                        lvc_value);
    }
    return pattern;
}

TEST(LegendSettingDialogX11, TwoPatternsShowAsTabsAndARealClickOnOkWritesTheLegendBack)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CLegendValue legend;
    legend.patterns() = {x11_pattern(L"Depth", 4), x11_pattern(L"Speed", 2)};
    CORVAPropertyLegendValue value(legend);
    CORVALegendSettingDialog dialog(value);
    dialog.set_field_name(lvt_int32, L"depth");
    bool shown = false;
    table.set_modal_script(
        {[&](platform::HWND dlg)
         {
             ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 120, 60, 0, 0,
                                                         platform::SWP_NOSIZE | platform::SWP_NOZORDER);
             auto *tabs = table.model_as<platform::ui::tab_model>(table.child_by_id(dlg, kTab));
             auto *rows = table.model_as<platform::ui::listview_model>(table.child_by_id(dlg, kList));
             ASSERT_NE(tabs, nullptr);
             ASSERT_NE(rows, nullptr);
             EXPECT_EQ(tabs->tabs().size(), 2u);
             EXPECT_EQ(rows->count(), 4);
             // The sample column, which the dialog draws itself, shows the top row's colour (the
             // last item's, 70 120 180) at the left of the list.
             const auto swatch = [&](const wx_test::x_picture &p)
             {
                 const platform::RECT box = table.screen_rect(table.child_by_id(dlg, kList));
                 const platform::RECT whole = table.screen_rect(dlg);
                 int n = 0;
                 for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
                     for (int x = box.left - whole.left; x < box.left - whole.left + 48; ++x)
                         n += p.at(x, y) == 0x4678B4u ? 1 : 0;
                 return n;
             };
             const wx_test::x_picture shot =
                 dialog_test::shot_when_shown(table, dlg, [&](const wx_test::x_picture &p) { return swatch(p) > 20; });
             shown = !shot.pixels.empty();
             ASSERT_TRUE(shown);
             EXPECT_TRUE(wx_test::write_png(shot, "LegendSettingDialogX11.Shown"));
             EXPECT_GT(swatch(shot), 20) << "the sample column shows no colour swatch";
             // The second tab, clicked with the pointer where its header is drawn.
             const wxPoint second = second_tab_on_screen();
             ASSERT_NE(second, wxDefaultPosition) << "no header of a second tab on the screen";
             {
                 wxUIActionSimulator user;
                 user.MouseMove(second);
                 user.MouseClick();
             }
             settle(table, 400, [&] { return tabs->current() == 1; });
             EXPECT_EQ(tabs->current(), 1);
             EXPECT_EQ(rows->count(), 2);
             EXPECT_EQ(rows->text(table, 0, 1), L"10");
             // After the switch every control still shows over the tab page: the list with its
             // swatches, the labels and the buttons.
             const platform::RECT whole = table.screen_rect(dlg);
             const auto shows_all = [&](const wx_test::x_picture &p)
             {
                 for (int id : {kList, kNew, kExport, kAdd})
                     if (distinct_colours(p, table.screen_rect(table.child_by_id(dlg, id)), whole) <= 2)
                         return false;
                 return true;
             };
             const wx_test::x_picture after = dialog_test::shot_when_shown(table, dlg, shows_all);
             ASSERT_FALSE(after.pixels.empty());
             EXPECT_TRUE(wx_test::write_png(after, "LegendSettingDialogX11.SecondTab"));
             EXPECT_GT(distinct_colours(after, table.screen_rect(table.child_by_id(dlg, kList)), whole), 2)
                 << "the list is covered after the tab change";
             for (int id : {kNew, kExport, kAdd})
                 EXPECT_GT(distinct_colours(after, table.screen_rect(table.child_by_id(dlg, id)), whole), 2)
                     << "control " << id << " is covered after the tab change";
             // New and Add open their dialogs, which are cancelled with their own Cancel button.
             for (int id : {kNew, kAdd})
             {
                 bool opened = false;
                 table.set_modal_script({[&](platform::HWND inner)
                                         {
                                             opened = true;
                                             dialog_test::shot_when_shown(table, inner, dialog_test::painted);
                                             dialog_test::click_until_closed(
                                                 table, table.child_by_id(inner, platform::IDCANCEL), inner);
                                         }});
                 const platform::RECT at = table.screen_rect(table.child_by_id(dlg, id));
                 {
                     wxUIActionSimulator user;
                     user.MouseMove((at.left + at.right) / 2, (at.top + at.bottom) / 2);
                     user.MouseClick();
                 }
                 settle(table, 2000, [&] { return opened; });
                 EXPECT_TRUE(opened) << "button " << id << " opens its dialog";
             }
             dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDOK), dlg);
         }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(shown);
    ASSERT_EQ(value->patterns().size(), 2u);
    // The value holds the dialog's copy, equal to what it was.
    EXPECT_TRUE(value->equals(legend, false));
    EXPECT_NE(value->patterns()[0].get(), legend.patterns()[0].get());
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
