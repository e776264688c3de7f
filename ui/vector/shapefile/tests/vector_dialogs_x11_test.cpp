// The attribute table's grid of a shapefile set under an X server through the native backend: the
// grid shows every object with its fields, the screen shot is written as a picture, and a real
// click on the close button ends it. Skipped when no display answers.
#include "wx_test_support.h"

#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/winapp.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "http_test_server.h"
#include "shapefile_writer.h"

#include <wx/uiaction.h>

#include <chrono>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

// Writes a set of two points with a three-field table, loads it and opens the attribute table on a
// real display. The work on the open dialog sits in a modal script handed over before dBASEDialog:
// it checks the grid, waits for the native window, takes the picture and clicks. Two flags carry
// the outcome back to the test body, which checks them once the dialog call has returned.
TEST(VectorDialogsX11, AttributeTableShowsAndARealClickClosesIt)
{
    // Comes before anything that uses the backend, which is dereferenced without a further check
    // below.
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    http_test::temp_dir folder;
    const std::string base = folder.path() + "/gauges";
    // The 1 puts the point type into the file headers too; build would otherwise write its default
    // of 3.
    const shp_test::file_set set = shp_test::build({{1, {}, {{135, 35, 0}}}, {1, {}, {{135.5, 35.5, 0}}}}, 1);
    shp_test::write(base + ".shp", set.shp);
    shp_test::write(base + ".shx", set.shx);
    // Wide enough for the button row: a narrower grid shrinks the dialog below its buttons.
    shp_test::write(base + ".dbf",
                    shp_test::dbf({{"GAUGE", 'C', 40}, {"LEVEL", 'N', 6}, {"REMARKS", 'C', 60}},
                                  {{"Upper weir on the Kamo river", "  2.35", "read every hour since 1998"},
                                   {"Mill bridge", "11.8", "automatic, telemetered to the office"}}));
    SHP::Shape shape;
    // Widens the path byte by byte, which is right only for an ASCII folder name.
    ASSERT_TRUE(shape.load(pathname(std::wstring(base.begin(), base.end()).append(L".shp").c_str()), nullptr));

    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    // Both start false, so a script that never runs, or leaves early, fails the checks at the end.
    bool shown = false, closed = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(
                                    nullptr, 320, 120, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                auto *matrix = dynamic_cast<CORVAMatrixCtrl *>(CWnd::FromHandlePermanent(
                                    table.child_by_id(dlg, static_cast<int>(CORVAGenericMatrixInputDialog::kMatrixId))));
                                // A failed ASSERT in here leaves only the lambda, not the test.
                                ASSERT_NE(matrix, nullptr);
                                EXPECT_STREQ(matrix->get_text(2, 1), L"Mill bridge");
                                // The cell was stored as "  2.35", filling its six characters; the
                                // grid shows it without the leading blanks.
                                EXPECT_STREQ(matrix->get_text(1, 2), L"2.35");
                                dialog_test::paint_dialog_sketch(table, dlg);
                                // The matrix paints its own picture over its sketch.
                                matrix->Invalidate();
                                matrix->UpdateWindow();
                                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                // Ends as soon as the native window exists, or after three
                                // seconds, so that a missing window fails the test instead of
                                // hanging it.
                                while (std::chrono::steady_clock::now() < end && backend()->native_window(dlg) == 0)
                                    backend()->pump(5);
                                // A window that exists need not be painted yet; these further
                                // rounds let pending events through before the picture is taken.
                                for (int i = 0; i < 40; ++i)
                                    backend()->pump(5);
                                shown = backend()->native_window(dlg) != 0;
                                ASSERT_TRUE(shown);
                                const platform::RECT r = table.window_rect(dlg);
                                const wx_test::x_picture shot = wx_test::read_window(
                                    static_cast<Display *>(backend()->native_display()), backend()->native_window(dlg),
                                    r.right - r.left, r.bottom - r.top);
                                ASSERT_FALSE(shot.pixels.empty());
                                EXPECT_TRUE(wx_test::write_png(shot, "VectorDialogsX11.AttributeTable"));

                                const platform::RECT close = table.screen_rect(table.child_by_id(dlg, platform::IDCANCEL));
                                wxUIActionSimulator user;
                                // The simulator moves the real pointer, so it needs screen
                                // coordinates. The middle of the button is used: edges at 400 and
                                // 480 give 440.
                                user.MouseMove((close.left + close.right) / 2, (close.top + close.bottom) / 2);
                                user.MouseClick();
                                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                // The click arrives as an event, so the dialog can end only while
                                // events are pumped and waiting work is run. The time limit keeps
                                // a lost click from blocking.
                                while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dlg))
                                {
                                    backend()->pump(5);
                                    table.run_waiting();
                                }
                                closed = !table.in_modal_loop(dlg);
                            }});
    shape.dBASEDialog();
    // EXPECT rather than ASSERT, so that a failure still reaches the uninstall below.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
