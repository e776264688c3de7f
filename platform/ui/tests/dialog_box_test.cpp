// The text form of dialog templates and the core's dialogs made from their bytes: the texts'
// fields and their errors, nested modal loops with their scripts.
#include "dlg_text.h"

#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/ui/dialog_box.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui
{
namespace
{
// One text goes through the whole chain: the text parser fills a dialog_template, the writer turns
// that into bytes, and the byte parser must give back an equal template. A field that only the
// text parser knows would pass the checks in the middle and fail at the end.
TEST(DialogText, AllFieldsOfTheTextReachTheTemplate)
{
    const std::string text = "# a comment line\n"
                             "DIALOG 2005   # and one at the end\n"
                             "STYLE WS_POPUP | DS_MODALFRAME|0x100\n"
                             "EXSTYLE WS_EX_CONTROLPARENT\n"
                             "HELPID 77\n"
                             "RECT -1 2 300 200\n"
                             "CAPTION \"Co\\\"ord\\\\ \xE5\xBA\xA7\xE6\xA8\x99 # not a comment\"\n"
                             "MENU #12\n"
                             "CLASS \"ORVAPanel\"\n"
                             "FONT 10 700 1 128 \"MS UI Gothic\"\n"
                             "CONTROL Static 3040 WS_CHILD|WS_VISIBLE|SS_ICON 7 7 21 20 #101\n"
                             "CONTROL SysListView32 3035 0x50010001 7 30 200 100 \"\" EXSTYLE WS_EX_CLIENTEDGE HELPID 5\n"
                             "CONTROL #0x85 3029 0x50210003 7 140 80 60 \"\"\n"
                             "END\n";
    dialog_template t;
    unsigned id = 0;
    std::string error;
    ASSERT_TRUE(dlgc::parse_dlg_text(text, t, id, error)) << error;
    EXPECT_EQ(id, 2005u);
    EXPECT_TRUE(t.extended);
    // The STYLE line mixes names with a hex number, with and without spaces round the bars. It
    // does not name DS_SETFONT: that bit comes with the FONT line, since in a template it says
    // that font fields follow the title.
    EXPECT_EQ(t.style, WS_POPUP | DS_MODALFRAME | 0x100 | DS_SETFONT);
    EXPECT_EQ(t.ex_style, WS_EX_CONTROLPARENT);
    EXPECT_EQ(t.help_id, 77u);
    EXPECT_EQ(t.x, -1);
    EXPECT_EQ(t.cy, 200);
    EXPECT_EQ(t.title, u"Co\"ord\\ \u5EA7\u6A19 # not a comment");
    // A # before a number makes an ordinal and a quoted text makes a name, so MENU #12 and CLASS
    // "ORVAPanel" end in different forms of name_or_ordinal.
    EXPECT_EQ(t.menu, name_or_ordinal::of(uint16_t{12}));
    EXPECT_EQ(t.window_class, name_or_ordinal::of(u"ORVAPanel"));
    EXPECT_EQ(t.point_size, 10);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.italic, 1);
    EXPECT_EQ(t.charset, 128);
    EXPECT_EQ(t.face, u"MS UI Gothic");
    // An ASSERT, because the lines below index the items and must not run with fewer than three.
    ASSERT_EQ(t.items.size(), 3u);
    // The class word Static is stored as its predefined ordinal, while SysListView32 stays a name.
    // The third control gives its ordinal directly, in hex, and must come out as the combo box.
    EXPECT_EQ(t.items[0].window_class, name_or_ordinal::of(kStaticOrdinal));
    EXPECT_EQ(t.items[0].title, name_or_ordinal::of(uint16_t{101}));
    EXPECT_EQ(t.items[0].style, WS_CHILD | WS_VISIBLE | SS_ICON);
    EXPECT_EQ(t.items[1].window_class, name_or_ordinal::of(u"SysListView32"));
    EXPECT_EQ(t.items[1].ex_style, WS_EX_CLIENTEDGE);
    EXPECT_EQ(t.items[1].help_id, 5u);
    // An empty title is an empty name and not an ordinal, which keeps it apart from the #101 of
    // the first control.
    EXPECT_EQ(t.items[1].title, name_or_ordinal::of(u""));
    EXPECT_EQ(t.items[2].window_class, name_or_ordinal::of(kComboBoxOrdinal));
    EXPECT_EQ(t.items[2].id, 3029u);

    // The bytes read back as the same fields.
    const std::vector<unsigned char> bytes = write_dialog_template(t);
    dialog_template back;
    ASSERT_TRUE(parse_dialog_template(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, t);
}

TEST(DialogText, ErrorsNameTheLineAndWhatIsWrong)
{
    const std::string head = "DIALOG 2000\nRECT 0 0 10 10\n";
    struct
    {
        std::string text;
        const char *error;
    } cases[] = {
        {"", "line 0: the file must start with DIALOG <id>"},
        {"RECT 0 0 1 1\n", "line 1: the file must start with DIALOG <id>"},
        {"DIALOG 0\n", "line 1: dialog id 0 is out of range"},
        {"DIALOG 70000\n", "line 1: dialog id 70000 is out of range"},
        {"DIALOG 2000\nEND\n", "line 2: the dialog has no RECT"},
        {head, "line 2: the dialog has no END"},
        {head + "RECT 0 0 40000 1\nEND\n", "line 3: cx 40000 is out of range"},
        {head + "STYLE WS_POPUP | WS_NOSUCH\nEND\n", "line 3: unknown style name WS_NOSUCH"},
        {head + "CAPTION \"open\nEND\n", "line 3: a string has no closing quote"},
        {head + "CAPTION \"a\\qb\"\nEND\n", "line 3: unknown escape \\q"},
        {head + "CAPTION Title\nEND\n", "line 3: caption must be a \"text\""},
        {head + "CAPTION \"\xC3\"\nEND\n", "line 3: text is not UTF-8"},
        {head + "CONTROL Button 1 0 0 0 10\nEND\n", "line 3: missing cy"},
        {head + "CONTROL Button 1 0 0 0 10 10 OK\nEND\n", "line 3: control title must be a \"text\" or an #ordinal"},
        {head + "CONTROL Button 1 0 0 0 10 10 \"OK\" BOLD\nEND\n", "line 3: unknown control option \"BOLD\""},
        {head + "CONTROL Button x1 0 0 0 10 10 \"OK\"\nEND\n", "line 3: control id \"x1\" is not a number"},
        {head + "CAPTION \"a\" \"b\"\nEND\n", "line 3: unexpected \"b\" at the end of the line"},
        {head + "SIZE 1 2\nEND\n", "line 3: unknown keyword SIZE"},
        {head + "END\nRECT 0 0 1 1\n", "line 4: text after END"},
        {head + "DIALOG 2001\nEND\n", "line 3: a second DIALOG: one dialog per file"},
    };
    for (const auto &c : cases)
    {
        dialog_template t;
        unsigned id = 0;
        std::string error;
        EXPECT_FALSE(dlgc::parse_dlg_text(c.text, t, id, error)) << c.text;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too. The text is printed on failure, as the cases have no names.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A dialog of an OK button and the controls given, as template bytes.
std::vector<unsigned char> dialog_bytes(std::vector<dialog_item_template> items = {})
{
    dialog_template t;
    // WS_VISIBLE is left out: the dialog appears only when its modal loop runs idle, which
    // run_dialog asks for with show_on_idle.
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 50;
    dialog_item_template ok;
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    ok.id = IDOK;
    ok.cx = 40;
    ok.cy = 14;
    ok.window_class = name_or_ordinal::of(kButtonOrdinal);
    ok.title = name_or_ordinal::of(u"OK");
    // The OK button goes in before the controls given, so that each dialog made here can be ended
    // by a click on IDOK.
    t.items.push_back(ok);
    t.items.insert(t.items.end(), items.begin(), items.end());
    return write_dialog_template(t);
}

// Runs the dialog modally over its owner (disabled meanwhile) and destroys it; the dialog procedure
// ends the loop with the id of the command.
int run_dialog(window_table &table, const std::vector<unsigned char> &bytes, HWND owner)
{
    dialog_creation how;
    how.parent = owner;
    how.procedure = [&table](HWND window, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT
    {
        if (message == WM_COMMAND)
        {
            // The low word of wparam is the id of the control, so a click on OK makes
            // run_modal_loop return IDOK. The window is still alive after this call; run_dialog
            // destroys it once the loop has returned.
            table.end_modal_loop(window, LOWORD(wparam));
            return 0;
        }
        return table.default_handling(window, message, wparam, lparam);
    };
    HWND dialog = create_dialog_indirect(table, bytes.data(), bytes.size(), how);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns an int.
    EXPECT_NE(dialog, nullptr);
    if (owner != nullptr)
        table.enable_window(owner, false);
    modal_loop_hooks hooks;
    hooks.show_on_idle = true;
    const int result = table.run_modal_loop(dialog, hooks);
    // The owner is enabled before the dialog is destroyed, the usual order on Windows: with the
    // owner still disabled, activation could not go back to it when the dialog disappears.
    if (owner != nullptr)
        table.enable_window(owner, true);
    table.destroy_window(dialog);
    return result;
}

// A dialog from bytes whose script opens a nested one; the outer owner is disabled while each runs.
TEST(DialogBoxes, ModalLoopsNestWithTheirOwnScripts)
{
    window_table table;
    const std::vector<unsigned char> bytes = dialog_bytes();
    auto run = [&](HWND owner) { return run_dialog(table, bytes, owner); };

    std::vector<std::string> steps;
    int inner_result = 0;
    // A step runs inside the loop of the dialog it is handed. The path is: run(nullptr) starts the
    // outer loop, its step calls run(outer), the inner step clicks OK, the inner loop returns
    // IDOK, and only then does the outer step click its own OK.
    table.set_modal_script({[&](HWND outer)
                            {
                                steps.push_back("outer");
                                EXPECT_TRUE(table.is_visible(outer));
                                // The inner script has to be set before run(outer), which does not
                                // return until its loop has ended. Setting it while the outer step
                                // is still running must not disturb that step.
                                table.set_modal_script({[&](HWND inner)
                                                        {
                                                            steps.push_back("inner");
                                                            // run_dialog has disabled the outer dialog as owner
                                                            // of the inner one, yet its loop is still on the
                                                            // call stack, so in_modal_loop holds for it.
                                                            EXPECT_FALSE(table.is_enabled(outer));
                                                            EXPECT_TRUE(table.in_modal_loop(outer));
                                                            table.send(table.child_by_id(inner, IDOK), BM_CLICK);
                                                        }});
                                inner_result = run(outer);
                                EXPECT_TRUE(table.is_enabled(outer));
                                table.send(table.child_by_id(outer, IDOK), BM_CLICK);
                            }});
    EXPECT_EQ(run(nullptr), IDOK);
    EXPECT_EQ(inner_result, IDOK);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_FALSE(table.modal_script_pending());

    // A script that leaves its dialog open sends IDCANCEL; without a script the loop would wait.
    table.set_modal_script({[](HWND) {}});
    EXPECT_EQ(run(nullptr), IDCANCEL);
    // Both runs above ended differently, by OK and by cancel, and neither may leave a dialog or a
    // button in the table.
    EXPECT_EQ(table.window_count(), 0u);
}

// Every window of a dialog that a display shows has a picture of its client size; the pictures go
// with their windows, so that a program opening and closing dialogs all day holds no more pictures
// than its windows, and with the table that held them, whose handles the next table takes again.
TEST(DialogBoxes, TheWindowsPicturesGoWithTheWindows)
{
    dialog_item_template edit;
    edit.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    edit.id = 3000;
    edit.y = 16;
    edit.cx = 60;
    edit.cy = 12;
    edit.window_class = name_or_ordinal::of(kEditOrdinal);
    // The list copies the edit control, so it shares its style and size. It starts at 30, below
    // the edit control's end at 16 + 12 = 28.
    dialog_item_template list = edit;
    list.id = 3001;
    list.y = 30;
    list.window_class = name_or_ordinal::of(kListBoxOrdinal);
    const std::vector<unsigned char> bytes = dialog_bytes({edit, list});
    // The count covers the pictures of all tables, so the checks compare with the number at the
    // start and not with zero.
    const size_t before = window_picture_count();
    size_t open_pictures = 0;
    {
        window_table table;
        for (int i = 0; i < 10000; ++i)
        {
            // A script is used up by the dialog it answers, so each round sets a new one.
            table.set_modal_script({[&](HWND dialog)
                                    {
                                        // As a display asks for every window it shows.
                                        ASSERT_NE(window_picture(dialog), nullptr);
                                        // An ASSERT that fails in here leaves only the lambda. The
                                        // OK button is then not clicked, the dialog ends with
                                        // IDCANCEL, and the check of run_dialog's result stops the
                                        // test.
                                        for (HWND child : table.children(dialog))
                                            ASSERT_NE(window_picture(child), nullptr);
                                        // Counted before the click, while the four windows exist;
                                        // after run_dialog they are gone and so are their
                                        // pictures.
                                        open_pictures = window_picture_count();
                                        table.send(table.child_by_id(dialog, IDOK), BM_CLICK);
                                    }});
            ASSERT_EQ(run_dialog(table, bytes, nullptr), IDOK) << i;
            ASSERT_EQ(open_pictures, before + 4) << "the dialog and its three controls, round " << i;
        }
        EXPECT_EQ(window_picture_count(), before) << "after 10,000 dialogs";
        // A window that a table still holds at its end goes with the table.
        window_params params;
        params.class_name = DIALOG_CLASS;
        params.style = WS_VISIBLE | WS_POPUP;
        params.rect = RECT{0, 0, 50, 20};
        // This window is deliberately not destroyed: the end of the block ends the table, and the
        // last check expects the picture to go with it.
        HWND left = table.create_window(params);
        ASSERT_NE(window_picture(left), nullptr);
        EXPECT_EQ(window_picture_count(), before + 1);
    }
    EXPECT_EQ(window_picture_count(), before);
}

TEST(DialogBoxes, BytesThatAreNoTemplateOrNameNoClassMakeNoWindow)
{
    window_table table;
    // Twelve bytes are fewer than the 18 of a plain dialog template header, so the parser has to
    // refuse them by their length.
    const unsigned char junk[12] = {1, 2, 3};
    EXPECT_EQ(create_dialog_indirect(table, junk, sizeof junk, {}), nullptr);
    dialog_template t;
    t.style = WS_POPUP;
    dialog_item_template odd;
    odd.window_class = name_or_ordinal::of(u"NoSuchClass");
    t.items.push_back(odd);
    std::vector<unsigned char> bytes = write_dialog_template(t);
    EXPECT_EQ(create_dialog_indirect(table, bytes.data(), bytes.size(), {}), nullptr);
    // The failed creation must also leave no dialog behind without its control, so the table is
    // still empty.
    EXPECT_EQ(table.window_count(), 0u);
    // DS_NOFAILCREATE leaves the control out and keeps the dialog.
    t.style |= DS_NOFAILCREATE;
    bytes = write_dialog_template(t);
    HWND dialog = create_dialog_indirect(table, bytes.data(), bytes.size(), {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(table.children(dialog).empty());
    // Halves round away from zero: 7 * 3 / 2 is 10.5 and gives 11, and -10.5 gives -11. A divisor
    // of zero gives -1 instead of a fault.
    EXPECT_EQ(mul_div(7, 3, 2), 11);
    EXPECT_EQ(mul_div(-7, 3, 2), -11);
    EXPECT_EQ(mul_div(5, 1, 0), -1);
}
} // namespace
} // namespace platform::ui
