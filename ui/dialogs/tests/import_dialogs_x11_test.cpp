// The LP data import dialog and the coordinate-system dialog its "..." opens, under an X server
// through the native backend, driven by real clicks: every native list shows its longest item and
// every button its caption in the room the template gives it, and the coordinate system's six
// choices are one native group, shown unchecked until the user picks one; on UTM zone 54 its zone
// field shows "54" whole beside its arrows. Screen shots of both as they open.
// Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/import_dialogs.h>

#include "x11_dialog_support.h"

#include <x11_screen.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>
#include <screen_shots.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using x11_dialog_test::backend;
using x11_dialog_test::run_until;
using x11_dialog_test::write_screen_shot;

// Control ids of the import dialog: the coordinate-system line, its "..." button and the first of
// six field boxes, whose ids follow one another up to 3034.
constexpr unsigned kCoordinateSystem = 3021, kChooseSystem = 3022, kFirstField = 3029;
// The radio buttons of the coordinate-system dialog, in the order of their ids.
constexpr unsigned kRadios[] = {3010, 3011, 3012, 3013, 3014, 3015};

// Goes from the window handle through the backend's wxWindow to the GTK widget. A window without a
// native widget gives null, which the callers test for.
GtkWidget *native(HWND window)
{
    auto *widget = static_cast<wxWindow *>(backend()->native_widget(window));
    return widget != nullptr ? widget->GetHandle() : nullptr;
}

// Why a widget does not show whole in its allocation (empty when it does): a list needs its
// longest item's natural width, a button its caption label's.
std::string cut_off(HWND window)
{
    // The measures are taken from GTK and not from the window table, as the table knows the room a
    // control was given but not what its widget needs.
    GtkWidget *w = native(window);
    if (w == nullptr)
        return "no widget";
    const int allocated = gtk_widget_get_allocated_width(w);
    if (GTK_IS_COMBO_BOX(w))
    {
        // The natural width is compared, not the least one: a list may be squeezed to its least
        // width and would then cut its items.
        int least = 0, natural = 0;
        gtk_widget_get_preferred_width(w, &least, &natural);
        // The text carries both numbers, such as "list 80 < 96", so a failed comparison with ""
        // shows how much room is missing.
        return natural <= allocated ? std::string()
                                    : "list " + std::to_string(allocated) + " < " + std::to_string(natural);
    }
    // Radio buttons are GTK buttons too, so their captions are measured by this branch as well.
    if (GTK_IS_BUTTON(w))
    {
        GtkWidget *label = gtk_bin_get_child(GTK_BIN(w));
        // A button whose child is not a plain label has no caption to measure and counts as whole.
        if (label == nullptr || !GTK_IS_LABEL(label))
            return {};
        int least = 0, natural = 0;
        gtk_widget_get_preferred_width(label, &least, &natural);
        // The label's own width is used, not the button's, since the button also spends room on
        // its border and, for a radio button, on the mark.
        const int shown = gtk_widget_get_allocated_width(label);
        return natural <= shown ? std::string()
                                : "caption " + std::to_string(shown) + " < " + std::to_string(natural);
    }
    // Other kinds of widgets are not measured and count as whole.
    return {};
}

// Asks GTK for the state, so it tells what the user sees. A missing widget reads as off, which is
// why the tests wait for the widgets first.
bool natively_on(HWND radio)
{
    GtkWidget *w = native(radio);
    return w != nullptr && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

// Moves the real pointer to the middle of the control and clicks there. The click comes back later
// as an X event, so callers follow it with run_until on the effect they expect.
void click(HWND control)
{
    const RECT at = window_table::current()->screen_rect(control);
    wxUIActionSimulator user;
    // The click lands wherever the pointer is, so the move must come first. A control from 100 to
    // 180 is hit at 140.
    user.MouseMove((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    user.MouseClick();
}

// Until the dialog and the controls have their widgets, and a little longer for GTK's layout.
void wait_for_peers(window_table &table, HWND dialog, const std::vector<unsigned> &ids)
{
    // The dialog is asked first, then its children; one missing widget is enough to keep waiting.
    run_until(table, [&] {
        if (!backend()->has_peer(dialog))
            return false;
        for (unsigned id : ids)
            if (!backend()->has_peer(table.child_by_id(dialog, id)))
                return false;
        return true;
    });
    // A widget exists before GTK has given it its size. Widths read without these extra rounds
    // could be those from before the layout.
    for (int i = 0; i < 40; ++i)
        backend()->pump(5);
}

TEST(ImportDialogsX11, TheWidgetsShowWholeAndTheSystemsChoicesAreOneGroup)
{
    // This must come before anything uses the backend, as the lines below call through the pointer
    // without a test.
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    // Real X events and GTK's layout take real time, so the table runs on the system clock.
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);

    CORVAImportLPDataDialog dialog;
    dialog.m_filename = L"/srv/survey/points.txt";
    // No coordinate system yet; the dialog's line then reads "Undefined", which the script later
    // waits to see change.
    dialog.m_cs.type = -1;
    dialog.m_columnCount = 10;
    dialog.m_previewRows = {{L"1", L"-35000.0", L"-12000.0", L"12.5"}};
    std::wstring chosen;
    std::vector<std::string> radios_at_start, radios_after_click;
    // These start with the opposite of what is expected, so a script that never ran cannot pass
    // the checks.
    bool ok_at_start = true, ok_after_click = false;
    // Gives one entry for each radio button, such as "3013 on", so the whole group is compared at
    // once and a second checked button would show.
    const auto radio_states = [&](HWND cs)
    {
        std::vector<std::string> states;
        for (unsigned id : kRadios)
            states.push_back(std::to_string(id) + (natively_on(table.child_by_id(cs, id)) ? " on" : " off"));
        return states;
    };
    // The script runs inside DoModal, once the dialog is open. It collects values in the variables
    // above, and most of them are checked after the dialog has closed.
    table.set_modal_script({[&](HWND lp)
                            {
                                // Puts the dialog at a known place and keeps its size and
                                // stacking, so the sizes measured later are those it opened with.
                                table.set_window_pos(lp, nullptr, 200, 20, 0, 0,
                                                     platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                std::vector<unsigned> ids = {kChooseSystem, platform::IDOK, platform::IDCANCEL};
                                for (unsigned i = 0; i < 6; ++i)
                                    ids.push_back(kFirstField + i);
                                wait_for_peers(table, lp, ids);
                                // The picture is taken before the first click, so it shows the
                                // dialog as it opens.
                                write_screen_shot(table, lp, "ImportDialogsX11.LpData");
                                for (unsigned id : ids)
                                    EXPECT_EQ(cut_off(table.child_by_id(lp, id)), "") << "control " << id;

                                // The nested script has to be set before "..." is clicked, because
                                // the coordinate-system dialog takes it when its own modal run
                                // starts.
                                table.set_modal_script({[&](HWND cs)
                                                        {
                                                            table.set_window_pos(cs, nullptr, 300, 60, 0, 0,
                                                                                 platform::SWP_NOSIZE |
                                                                                     platform::SWP_NOZORDER);
                                                            const std::vector<unsigned> own(std::begin(kRadios),
                                                                                            std::end(kRadios));
                                                            // Without the widgets the states below would read as
                                                            // off for the wrong reason.
                                                            wait_for_peers(table, cs, own);
                                                            write_screen_shot(table, cs, "ImportDialogsX11.System");
                                                            radios_at_start = radio_states(cs);
                                                            // Beside the six radio buttons these are 3020 and
                                                            // the OK and Cancel buttons, whose ids are 1 and 2.
                                                            for (unsigned id : {3010u, 3011u, 3012u, 3013u, 3014u,
                                                                                3015u, 3020u, 1u, 2u})
                                                                EXPECT_EQ(cut_off(table.child_by_id(cs, id)), "")
                                                                    << "control " << id;
                                                            const HWND ok = table.child_by_id(cs, platform::IDOK);
                                                            ok_at_start = table.is_enabled(ok);
                                                            // The plane zones on the Japanese datum.
                                                            click(table.child_by_id(cs, 3013));
                                                            // OK becoming enabled shows that the click has
                                                            // arrived; the radio states are read after that.
                                                            run_until(table, [&] { return table.is_enabled(ok); });
                                                            radios_after_click = radio_states(cs);
                                                            ok_after_click = table.is_enabled(ok);
                                                            click(ok);
                                                            // The script must not return while the click on OK
                                                            // is still under way, so it waits for the dialog's
                                                            // loop to end.
                                                            run_until(table, [&] { return !table.in_modal_loop(cs); });
                                                        }});
                                click(table.child_by_id(lp, kChooseSystem));
                                // The whole nested run happens within this wait, hence the longer
                                // limit.
                                run_until(table, [&] { return !table.modal_script_pending(); }, 20000);
                                // The nested script being taken does not mean that its dialog has
                                // closed. The changed line shows that the import dialog has the
                                // answer.
                                run_until(table, [&] {
                                    return table.get_window_text(table.child_by_id(lp, kCoordinateSystem)) !=
                                           L"Undefined";
                                });
                                chosen = table.get_window_text(table.child_by_id(lp, kCoordinateSystem));
                                click(table.child_by_id(lp, platform::IDCANCEL));
                                run_until(table, [&] { return !table.in_modal_loop(lp); });
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // No choice is shown before the user makes one, and then only the one made.
    EXPECT_EQ(radios_at_start, (std::vector<std::string>{"3010 off", "3011 off", "3012 off", "3013 off",
                                                          "3014 off", "3015 off"}));
    EXPECT_FALSE(ok_at_start);
    EXPECT_EQ(radios_after_click, (std::vector<std::string>{"3010 off", "3011 off", "3012 off", "3013 on",
                                                             "3014 off", "3015 off"}));
    EXPECT_TRUE(ok_after_click);
    // The import dialog was cancelled, yet the system is kept: it is stored when the inner dialog
    // closes with OK. The type matches the radio's place, 3013 - 3010 = 3.
    EXPECT_EQ(dialog.m_cs.type, 3);
    // run_until also returns when its time is up, so the text is checked once more here.
    EXPECT_NE(chosen, L"Undefined");
    // The table is local to the test, so the backend has to let go of it before the test ends.
    backend()->uninstall();
}
// A file on UTM zone 54: the zone field shows both digits of "54" whole, in the field's room
// left of its arrows; the arrows sit beside the field (UDS_ALIGNRIGHT), not over its digits.
TEST(ImportDialogsX11, TheUtmZoneFieldShowsItsNumberWholeBesideItsArrows)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    constexpr unsigned kUtmZone = 3018, kUtmArrows = 3019;
    CORVACoordinateSystemDialog dialog;
    // The system is handed over before DoModal, so the dialog opens with zone 54 in the field.
    dialog.init(CoordinateSystem(CoordinateSystemProjUtmN, 54));
    std::wstring text;
    RECT field{}, arrows{};
    // -1 stands for no dark column found and 0 for a width that was not measured; both are caught
    // by the checks at the end.
    int ink_left = -1, ink_right = -1, digits_width = 0;
    table.set_modal_script({[&](HWND cs)
                            {
                                table.set_window_pos(cs, nullptr, 300, 60, 0, 0,
                                                     platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                wait_for_peers(table, cs, {kUtmZone, kUtmArrows});
                                const HWND zone = table.child_by_id(cs, kUtmZone);
                                text = table.get_window_text(zone);
                                // The width the two digits take in the field's font.
                                GtkWidget *entry = native(zone);
                                // If the field's widget is not an entry, the width stays 0 and the
                                // test fails after the dialog has closed.
                                if (entry != nullptr && GTK_IS_ENTRY(entry))
                                {
                                    PangoRectangle ink{}, logical{};
                                    pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(entry)), &ink,
                                                                   &logical);
                                    // The ink width counts the pixels the glyphs cover. The
                                    // logical width includes the space around them and could not
                                    // be compared with dark columns.
                                    digits_width = ink.width;
                                }
                                // The dark columns of the digits on the screen, where the field is
                                // once the window manager has placed the dialog; read again until
                                // the field is drawn.
                                const auto in_dialog = [&](unsigned id)
                                {
                                    // Both rectangles are in screen coordinates, and their
                                    // difference gives the place inside the dialog, which is how
                                    // the picture is indexed. A dialog at 300 with a field at 420
                                    // gives 120, wherever the window manager has put the dialog.
                                    const RECT d = table.screen_rect(cs), c = table.screen_rect(table.child_by_id(cs, id));
                                    return RECT{c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
                                };
                                field = in_dialog(kUtmZone);
                                arrows = in_dialog(kUtmArrows);
                                const auto ink_columns = [&](const orva_test::x_picture &p)
                                {
                                    // The function runs on one picture after another, so the
                                    // result of the last one must be cleared first.
                                    ink_left = ink_right = -1;
                                    // The margins of two columns and three rows keep the field's
                                    // frame from being taken for digits.
                                    for (int x = field.left + 2; x < field.right - 2; ++x)
                                        for (int y = field.top + 3; y < field.bottom - 3; ++y)
                                            if ((p.at(x, y) & 0xFF) < 0xC0 && (p.at(x, y) >> 16) < 0xC0)
                                            {
                                                // Columns are visited from left to right, so the
                                                // first dark one stays as the left edge and the
                                                // latest becomes the right edge.
                                                ink_left = ink_left < 0 ? x : ink_left;
                                                ink_right = x;
                                                // One dark pixel is enough for a column, so the rest
                                                // of its rows are skipped.
                                                break;
                                            }
                                    // Both edge columns count, hence the + 1, and one missing
                                    // column is allowed. With digits 15 wide, columns 40 to 53
                                    // give 14 and pass; a single "5" would be too narrow.
                                    return ink_left >= 0 && ink_right - ink_left + 1 >= digits_width - 1;
                                };
                                const RECT r = table.window_rect(cs);
                                // Reads the dialog's window again until ink_columns accepts the
                                // picture. Between tries run_until with a condition that is never
                                // true serves as a short wait in which events are handled and the
                                // field can be drawn.
                                const orva_test::x_picture shot = orva_test::read_core_window_when(
                                    static_cast<Display *>(backend()->native_display()), table, cs,
                                    r.right - r.left, r.bottom - r.top, ink_columns,
                                    [&] { run_until(table, [] { return false; }, 20); }, 20000);
                                EXPECT_TRUE(orva_test::write_png_file(
                                    shot, orva_test::shot_path("ImportDialogsX11.UtmZone54")));
                                // Measured once more on the picture that was returned and saved,
                                // so the edges checked below belong to that picture.
                                ink_columns(shot);
                                click(table.child_by_id(cs, platform::IDCANCEL));
                                run_until(table, [&] { return !table.in_modal_loop(cs); });
                            }});
    dialog.DoModal();
    EXPECT_EQ(text, L"54");
    // With a width of 0 the later check on the ink would pass for almost anything, so the test
    // stops here.
    ASSERT_GT(digits_width, 0);
    EXPECT_LE(field.right, arrows.left) << "the arrows beside the field";
    ASSERT_GE(ink_left, 0) << "no digits on the screen";
    EXPECT_GE(ink_right - ink_left + 1, digits_width - 1) << "both digits shown, " << digits_width << " pixels wide";
    // ink_right is the last dark column itself, so it has to be strictly less than the first
    // column of the arrows.
    EXPECT_LT(ink_right, arrows.left) << "the digits left of the arrows";
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
