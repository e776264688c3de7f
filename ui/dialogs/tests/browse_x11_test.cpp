// The UTM zone under an X server through the native backend: the dialog on screen is written as a
// picture, the user clicks into the zone field and types on the keyboard (the filter keeps the
// digits and beeps at the letter), and a real click on OK gives the zone. Skipped when no display
// answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/browse.h>

#include <platform/ui/dc.h>

#include "dialog_sketch.h"
#include "x11_dialog_support.h"

#include <wx/uiaction.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using x11_dialog_test::backend;
using x11_dialog_test::run_until;
using x11_dialog_test::write_screen_shot;

TEST(BrowseX11, TheUtmZoneIsTypedOnTheKeyboardAndTakenByARealClick)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);

    std::wstring typed;
    size_t beeps = 0;
    bool digits_only = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Away from the corner where the other x11 tests open their windows.
                                table.set_window_pos(dlg, nullptr, 320, 240, 0, 0,
                                                     platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                const HWND field = table.child_by_id(dlg, CORVANumericInputDialog::kEditId);
                                // Painted before the peers are made, so their first pictures show it. A child
                                // peer is never asked for its X window, which would make it a native window
                                // of its own that GTK leaves undrawn.
                                dialog_test::paint_dialog_sketch(table, dlg);
                                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                while (std::chrono::steady_clock::now() < end &&
                                       (backend()->native_window(dlg) == 0 || !backend()->has_peer(field)))
                                    backend()->pump(5);
                                for (int i = 0; i < 40; ++i)
                                    backend()->pump(5);
                                ASSERT_TRUE(backend()->has_peer(field));
                                digits_only = backend()->digits_only(field);
                                write_screen_shot(table, dlg, "BrowseX11.UtmZone");

                                // The user clicks into the field and types.
                                const RECT f = table.screen_rect(field);
                                wxUIActionSimulator user;
                                user.MouseMove((f.left + f.right) / 2, (f.top + f.bottom) / 2);
                                user.MouseClick();
                                run_until(table, [&] { return table.get_focus() == field; });
                                const size_t before = table.beeps().size();
                                user.Text("4a2");
                                run_until(table, [&] { return table.get_window_text(field).size() >= 2; });
                                typed = table.get_window_text(field);
                                beeps = table.beeps().size() - before;

                                const RECT ok = table.screen_rect(table.child_by_id(dlg, platform::IDOK));
                                user.MouseMove((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
                                user.MouseClick();
                                run_until(table, [&] { return !table.in_modal_loop(dlg); });
                            }});
    EXPECT_EQ(GetUtmZone(0, nullptr), 42u);
    EXPECT_EQ(typed, L"42");
    EXPECT_EQ(beeps, 1u);
    EXPECT_TRUE(digits_only);
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
