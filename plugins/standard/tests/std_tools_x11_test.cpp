// The position jump dialog on its DMS tab under an X server through the native backend: shown,
// photographed as PNG and ended by a real click on OK. Skipped when no display answers.
#include "native_dialog_run.h"

#include "std_latlon_jump.h"
#include "std_module.h"

#include "dialog_sketch.h"
#include "exchange_fixture.h"

#include <orva/ui/winapp.h>

#include <platform/string_resources.h>

// Runs a modal dialog from inside its own message loop: the test hands the window table a script,
// DoModal calls it with the dialog's handle, and the script moves, paints, photographs and clicks
// before DoModal returns. The backend has to be installed in the table before the dialog opens,
// and is uninstalled at the end. The painting helper walks the window tree, and the pixel counter
// decides when the picture holds digits.
platform::HINSTANCE std_module_handle() noexcept
{
    return platform::module_of(reinterpret_cast<const void *>(&std_module_handle));
}

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

// Radians per degree: 35.681 degrees becomes about 0.62275.
constexpr double kX11Deg = 0.017453292519943295;

// Draws the sketch of a window and of its child dialogs, then lets the self-painting controls
// paint over theirs.
void std_paint(window_table &table, platform::HWND dialog)
{
    dialog_test::paint_dialog_sketch(table, dialog);
    // Parents are drawn before their children, so a child's picture ends on top. A hidden child is
    // skipped with its whole subtree.
    for (platform::HWND child : table.children(dialog))
    {
        if (!table.is_visible(child))
            continue;
        if (table.class_name(child) == platform::ui::DIALOG_CLASS)
            std_paint(table, child);
        else if (table.class_name(child) == L"ORVADmsInputCtrl")
        {
            table.invalidate(child);
            table.update_window(child);
        }
    }
}

// Both rectangles are in screen coordinates, and r's corner is the picture's pixel (0,0): an area
// starting 30 pixels right of r.left is read from column 30. Right and bottom are exclusive.
int dark_pixels(const wx_test::x_picture &shot, const platform::RECT &r, const platform::RECT &area)
{
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            const uint32_t p = shot.at(x - r.left, y - r.top);
            // All three channels must be below 80, so 0x4F4F4F counts and 0x505050 does not.
            dark += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80 ? 1 : 0;
        }
    return dark;
}

TEST(StdToolsX11, TheJumpDialogShowsItsDmsTabAndARealClickOnOkTakesThePosition)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    ASSERT_TRUE(std_resource_mgr());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CLatLonJumpDialog dialog;
    dialog.position = latlon(35.681 * kX11Deg, 139.767 * kX11Deg);
    // A failed ASSERT in the script leaves only the lambda, not the test; this flag tells the
    // outer body whether a picture was taken.
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                // SWP_NOSIZE makes the two zero sizes ignored. The move comes
                                // before the rectangles are read, as they are screen positions.
                                CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 100, 80, 0, 0,
                                                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                ASSERT_EQ(dialog.shown(), &dialog.dms_page());
                                std_paint(table, dlg);
                                // The latitude input shows its digits.
                                const platform::RECT r = table.window_rect(dlg);
                                const platform::RECT input =
                                    table.screen_rect(table.child_by_id(dialog.dms_page().m_hWnd, 3179));
                                const wx_test::x_picture shot = dialog_test::shot_when_shown(
                                    table, dlg, [&](const wx_test::x_picture &p) { return dark_pixels(p, r, input) > 20; });
                                shown = !shot.pixels.empty();
                                ASSERT_TRUE(shown);
                                EXPECT_TRUE(wx_test::write_png(shot, "StdLatLonJumpX11.Dms"));
                                EXPECT_GT(dark_pixels(shot, r, input), 20);
                                dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDOK), dlg);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(shown);
    // Positions are in radians: 1e-6 is about 0.2 seconds of arc.
    EXPECT_NEAR(dialog.position.latitude, 35.681 * kX11Deg, 1e-6);
    EXPECT_NEAR(dialog.position.longitude, 139.767 * kX11Deg, 1e-6);
    backend()->uninstall();
}

} // namespace
} // namespace ORVA
