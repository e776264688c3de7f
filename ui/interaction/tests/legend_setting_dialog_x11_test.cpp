// The legend setting dialog under an X server through the native backend: two patterns as two
// tabs with the first one's items listed, a real click on the second tab shows its items, a real
// click on OK ends the dialog with the legend written back, the sample column shows the swatches
// the dialog draws itself, and the screen shot is written as a picture. Skipped when no display
// answers.
#include "native_dialog_run.h"

#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/winapp.h>

#include "exchange_fixture.h"

#include <platform/ui/controls.h>

#include <string>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr int kTab = 3077, kList = 3035;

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
             const wx_test::x_picture shot = dialog_test::shot_when_shown(table, dlg);
             shown = !shot.pixels.empty();
             ASSERT_TRUE(shown);
             EXPECT_TRUE(wx_test::write_png(shot, "LegendSettingDialogX11.Shown"));
             // The sample column, which the dialog draws itself, shows the top row's colour (the
             // last item's, 70 120 180) at the left of the list.
             {
                 const platform::RECT box = table.screen_rect(table.child_by_id(dlg, kList));
                 const platform::RECT whole = table.screen_rect(dlg);
                 int swatch = 0;
                 for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
                     for (int x = box.left - whole.left; x < box.left - whole.left + 48; ++x)
                         swatch += shot.at(x, y) == 0x4678B4u ? 1 : 0;
                 EXPECT_GT(swatch, 20) << "the sample column shows no colour swatch";
             }
             // The second tab, picked as the user picks it.
             tabs->pick(table, 1);
             table.run_waiting();
             EXPECT_EQ(rows->count(), 2);
             EXPECT_EQ(rows->text(table, 0, 1), L"10");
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
