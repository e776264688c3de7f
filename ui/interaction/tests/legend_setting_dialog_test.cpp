// The legend setting dialog and its pattern and item dialogs run by script on the headless core:
// tabs and labels, the enabling rules, pattern names, the item list with its drawn samples,
// changing and deleting patterns, OK against Cancel, ".legend" files, and the value checks of the
// item dialog; pictures of the three dialogs as PNG.
#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "png_canvas.h"
#include "scratch_folder.h"

#include <orva/ui/legend_connector.h>
#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/winapp.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/controls.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace legend_setting_dialog_tests
{
using namespace ORVA;
using exchange_test::box_recorder;
using platform::HWND;
using platform::ui::scripted_dialogs;
using platform::ui::window_table;
using pattern_ptr = intrusive_ptr<CLegendPatternImpl>;
using field_list = std::vector<CORVALegendSettingDialog::field_name>;

// Ids by which item() finds the controls of the setting dialog. They have to equal the ids in the
// dialog's own layout; the two groups below serve its labels and the pattern and item dialogs.
constexpr int kTab = 3077, kList = 3035, kNew = 3052, kCopy = 3079, kEdit = 3051, kDelete = 3050,
              kImport = 3045, kExport = 3043, kItemNew = 3048, kItemEdit = 3047, kItemDelete = 3046;
constexpr int kLblStyle = 3067, kLblUnit = 3068, kLblBoundary = 3063, kLblField = 3064,
              kLblInterpolation = 3066;
constexpr int kEdtName = 3058, kCmbStyle = 3056, kCmbBoundary = 3053, kCmbField = 3054,
              kCmbInterpolation = 3055;
constexpr int kEdtValue = 3060, kEdtLegend = 3057, kRdoMax = 3069, kRdoValue = 3071;

// Builds a pattern whose item i has the value's digits as its value, "class N" as its text and 60
// * i as its red part, so a drawn sample can be traced to its item: item 2 is (120, 90, 200). Red
// fits a byte up to item 4; item 5 would wrap from 300 to 44. Values go in as given, so a list
// meant as ranges is passed in rising order.
pattern_ptr make_pattern(const wchar_t *name, ORVALegendBoundary boundary, std::vector<int> values,
                         ORVALegendType type = lt_color, ORVALegendValueType value_type = lvt_int32)
{
    pattern_ptr pattern(new CLegendPatternImpl());
    pattern->set_name(name);
    pattern->set_type(type);
    pattern->set_value_type(value_type);
    pattern->set_boundary(boundary);
    pattern->set_fieldname(L"depth");
    pattern->set_unit(L"m");
    for (size_t i = 0; i < values.size(); ++i)
    {
        const std::wstring value = std::to_wstring(values[i]);
        const unsigned char c = static_cast<unsigned char>(60 * i);
        pattern->append(value.c_str(), (L"class " + value).c_str(), color_4<unsigned char>{c, 90, 200, 255},
                        lvc_value);
    }
    return pattern;
}

// The active index is stored unchecked here, which lets a test hand the dialog an index past the
// last pattern.
CLegendValue legend(std::vector<pattern_ptr> patterns, size_t active = 0)
{
    CLegendValue value;
    value.patterns() = std::move(patterns);
    value.set_active(active);
    return value;
}

// A file that cannot be opened gives an empty string, so a comparison with expected content fails
// and needs no check of its own.
std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Widens byte by byte, which is right for ASCII paths; a UTF-8 path would come out as one
// character for each byte.
std::wstring wide(const std::string &narrow)
{
    return std::wstring(narrow.begin(), narrow.end());
}

// Runs real dialogs without a screen. A test stores a script with table.set_modal_script, queues
// answers for message boxes and file choosers, and calls DoModal; the script then gets the
// dialog's handle and works it through the helpers below, which send the messages a user's actions
// would cause.
class LegendSettingDialogTest : public ::testing::Test
{
protected:
    // The tests compare labels and messages as literal English strings, so they cannot go on
    // without these texts.
    void SetUp() override { ASSERT_TRUE(exchange_test::load_english_texts()); }
    // Drops the temporary CWnd wrappers made for window handles while the window table, a member
    // of the fixture, still exists.
    void TearDown() override { CWnd::DeleteTempMap(); }

    HWND item(HWND dlg, int id) const { return table.child_by_id(dlg, id); }
    // send returns after the button's handler has finished, including any dialog that handler
    // opened. The script for the inner dialog, the answer to a message box or the chosen file must
    // therefore be set before the click.
    void click(HWND dlg, int id) { table.send(item(dlg, id), platform::BM_CLICK, 0, 0); }
    bool enabled(HWND dlg, int id) const { return table.is_enabled(item(dlg, id)); }
    std::wstring text(HWND dlg, int id) { return table.get_window_text(item(dlg, id)); }
    // The model is dereferenced without a check, so these two accessors are for dialogs that have
    // the control; the pattern and item dialogs are reached by item() alone.
    platform::ui::tab_model &tabs(HWND dlg)
    {
        return *table.model_as<platform::ui::tab_model>(item(dlg, kTab));
    }
    platform::ui::listview_model &rows(HWND dlg)
    {
        return *table.model_as<platform::ui::listview_model>(item(dlg, kList));
    }
    std::wstring cell(HWND dlg, int row, int column) { return rows(dlg).text(table, row, column); }
    int selected_row(HWND dlg)
    {
        // The search starts after the given index, so -1 makes row 0 the first candidate. The
        // result is -1 when no row is selected.
        return static_cast<int>(table.send(item(dlg, kList), platform::LVM_GETNEXTITEM,
                                           static_cast<WPARAM>(-1), platform::LVNI_SELECTED));
    }
    void select_row(HWND dlg, int row) { rows(dlg).click(table, row); }
    void pick_combo(HWND dlg, int id, int index)
    {
        // Setting the selection by message does not notify the parent, as it would when a user
        // picks an entry. The WM_COMMAND that follows supplies this, with the notification code in
        // the high word and the control id in the low word; without it the dialog's rules would
        // not run.
        table.send(item(dlg, id), platform::CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        table.send(dlg, platform::WM_COMMAND,
                   static_cast<WPARAM>((platform::CBN_SELCHANGE << 16) | static_cast<unsigned>(id)),
                   reinterpret_cast<LPARAM>(item(dlg, id)));
    }
    std::vector<std::wstring> combo_texts(HWND dlg, int id)
    {
        std::vector<std::wstring> texts;
        const HWND box = item(dlg, id);
        const int count = static_cast<int>(table.send(box, platform::CB_GETCOUNT));
        for (int i = 0; i < count; ++i)
        {
            // CB_GETLBTEXT copies the text without knowing the buffer's size, so entries must stay
            // below 128 characters with their terminating zero.
            wchar_t buffer[128] = {};
            table.send(box, platform::CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            texts.emplace_back(buffer);
        }
        return texts;
    }
    // Sends real character messages, so the edit control's filter sees each one, while
    // set_window_text puts the whole text in past the filter. Each character is handled before the
    // next is posted.
    void type(HWND edit, const std::wstring &chars)
    {
        for (const wchar_t c : chars)
        {
            table.post(edit, platform::WM_CHAR, static_cast<WPARAM>(c), 0);
            table.run_waiting();
        }
    }
    // The column-0 cell of a row, drawn by the dialog into the canvas with the list's client
    // origin at (x, y).
    void draw_cell(HWND dlg, ui_test::png_canvas &canvas, int row, int x, int y)
    {
        // The cell's rectangle is in the list's client coordinates. Moving the viewport origin to
        // (x, y) puts it at the right place in the picture without changing the rectangle itself.
        canvas.dc.SetViewportOrg(x, y);
        platform::ui::NMLVCUSTOMDRAW draw;
        draw.nmcd.hdr.hwndFrom = item(dlg, kList);
        draw.nmcd.hdr.idFrom = kList;
        draw.nmcd.hdr.code = platform::NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM;
        draw.nmcd.hdc = canvas.dc.GetSafeHdc();
        draw.nmcd.dwItemSpec = static_cast<uintptr_t>(row);
        draw.iSubItem = 0;
        // LVM_GETITEMRECT reads the wanted part of the row from the left field and then overwrites
        // the structure with the result, so left has to be set before each call.
        RECT cell{platform::LVIR_LABEL, 0, 0, 0};
        table.send(item(dlg, kList), platform::LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
        draw.nmcd.rc = cell;
        const LRESULT answer = table.send(dlg, platform::WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&draw));
        // This answer says that the dialog has painted the cell itself. The check does not end the
        // method when it fails, so the origin is put back in either case.
        EXPECT_EQ(answer, platform::CDRF_SKIPDEFAULT);
        canvas.dc.SetViewportOrg(0, 0);
    }
    // The dialog's sketch with the list's header, rows and drawn samples, written as a PNG.
    void save_picture(HWND dlg, const std::string &suffix)
    {
        const platform::RECT outer = table.window_rect(dlg);
        const int caption = 20;
        // The picture is 20 pixels higher than the dialog to make room for the caption strip.
        // Everything taken from a window rectangle therefore moves down by the same amount.
        ui_test::png_canvas canvas(outer.right - outer.left, outer.bottom - outer.top + caption);
        canvas.dc.FillSolidRect(0, 0, outer.right - outer.left, caption, platform::ui::RGB(0x2B, 0x57, 0x9A));
        canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dlg)));
        canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
        canvas.dc.SetTextColor(platform::ui::RGB(255, 255, 255));
        canvas.dc.TextOut(6, 3, table.stored_text(dlg));
        canvas.dc.FillSolidRect(0, caption, outer.right - outer.left, outer.bottom - outer.top,
                                table.sys_color(platform::COLOR_BTNFACE));
        // The tab control is left out here because its sketch would cover the controls on its
        // page; it is drawn afterwards as tabs and a frame.
        for (HWND control : table.children(dlg))
            if (table.is_visible(control) && table.class_name(control) != platform::ui::TABCONTROL_CLASS)
            {
                platform::RECT r = table.window_rect(control);
                r.top += caption;
                r.bottom += caption;
                // The low four bits of a button's style hold its kind, so they are masked out
                // before the comparison.
                if (table.class_name(control) == platform::ui::BUTTON_CLASS &&
                    (table.style(control) & 0xF) == platform::BS_GROUPBOX)
                {
                    // A group box: its frame with the title on the top edge.
                    canvas.dc.Draw3dRect(r.left, r.top + 6, r.right - r.left, r.bottom - r.top - 6,
                                         platform::ui::RGB(0xA0, 0xA0, 0xA0),
                                         platform::ui::RGB(0xA0, 0xA0, 0xA0));
                    canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(control)));
                    // An opaque text background interrupts the frame line behind the title. The
                    // mode goes back to transparent before the next control, whose text would
                    // otherwise stand on a grey box.
                    canvas.dc.SetBkMode(platform::ui::OPAQUE);
                    canvas.dc.SetBkColor(table.sys_color(platform::COLOR_BTNFACE));
                    canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
                    canvas.dc.TextOut(r.left + 8, r.top, table.get_window_text(control).c_str());
                    canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
                    continue;
                }
                dialog_test::draw_control_sketch(canvas.dc, table, control, r);
            }
        if (const HWND tab = item(dlg, kTab))
        {
            // The tab control as its row of tabs above a framed page.
            const platform::RECT r = table.window_rect(tab);
            const int height = platform::ui::tab_model::tab_height;
            canvas.dc.Draw3dRect(r.left, r.top + caption + height, r.right - r.left,
                                 r.bottom - r.top - height, platform::ui::RGB(0xFF, 0xFF, 0xFF),
                                 platform::ui::RGB(0x80, 0x80, 0x80));
            int left = r.left;
            const auto &pages = tabs(dlg);
            canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
            for (size_t i = 0; i < pages.tabs().size(); ++i)
            {
                const int width = platform::ui::tab_model::tab_width;
                const bool current = static_cast<int>(i) == pages.current();
                // The current tab starts 2 pixels higher and is 2 pixels taller than the others,
                // so the lower edges of all tabs line up with the page.
                const int top = r.top + caption + (current ? 0 : 2);
                canvas.dc.FillSolidRect(left, top, width, height - (current ? 0 : 2),
                                        current ? platform::ui::RGB(0xFF, 0xFF, 0xFF)
                                                : table.sys_color(platform::COLOR_BTNFACE));
                canvas.dc.Draw3dRect(left, top, width, height - (current ? 0 : 2),
                                     platform::ui::RGB(0xA0, 0xA0, 0xA0),
                                     platform::ui::RGB(0x80, 0x80, 0x80));
                canvas.dc.TextOut(left + 6, top + 4, pages.tabs()[i].text.c_str());
                left += width;
            }
        }
        if (table.is_visible(item(dlg, kList)))
        {
            const platform::RECT r = table.window_rect(item(dlg, kList));
            const int x = r.left, y = r.top + caption;
            canvas.dc.FillSolidRect(x, y, r.right - r.left, r.bottom - r.top,
                                    platform::ui::RGB(255, 255, 255));
            canvas.dc.SetTextColor(platform::ui::RGB(0, 0, 0));
            platform::ui::listview_model &list = rows(dlg);
            int left = x;
            for (const auto &column : list.columns())
            {
                canvas.dc.Draw3dRect(left, y, column.width, platform::ui::listview_model::header_height,
                                     platform::ui::RGB(0xE0, 0xE0, 0xE0),
                                     platform::ui::RGB(0x80, 0x80, 0x80));
                canvas.dc.TextOut(left + 4, y + 5, column.text.c_str());
                left += column.width;
            }
            // The selection colour is laid down before the row's texts and sample, which would
            // otherwise be covered by it.
            const int selected = selected_row(dlg);
            for (int row = 0; row < list.count(); ++row)
            {
                const int top = y + platform::ui::listview_model::header_height +
                                row * platform::ui::listview_model::row_height;
                if (row == selected)
                    canvas.dc.FillSolidRect(x, top, r.right - r.left,
                                            platform::ui::listview_model::row_height,
                                            platform::ui::RGB(0xCC, 0xE8, 0xFF));
                // Column 0 holds the drawn sample, so the texts begin one column further right.
                // draw_cell fills the gap and receives the list's origin without the header
                // height, since the cell rectangle already contains it.
                int at = x + list.columns()[0].width;
                for (int column = 1; column < static_cast<int>(list.columns().size()); ++column)
                {
                    canvas.dc.TextOut(at + 4, top + 2, list.text(table, row, column).c_str());
                    at += list.columns()[static_cast<size_t>(column)].width;
                }
                draw_cell(dlg, canvas, row, x, y);
            }
            canvas.dc.Draw3dRect(x, y, r.right - r.left, r.bottom - r.top,
                                 platform::ui::RGB(0x80, 0x80, 0x80), platform::ui::RGB(0xE0, 0xE0, 0xE0));
        }
        canvas.write(suffix);
    }

    // Declared first, so it is built before the application object, the box recorder and the file
    // choosers, and is destroyed after them.
    window_table table;
    CWinApp app{L"Rivora"};
    // Answers the message boxes from a queue in the order in which they appear, and keeps type and
    // text of each for the tests.
    box_recorder boxes;
    scripted_dialogs choosers;
};

// One integer, one string and one floating point field. The order matters: a new pattern takes the
// first, depth, and the combo box tests pick the string field by index 1.
const field_list kFields = {{lvt_int32, L"depth"}, {lvt_string, L"name"}, {lvt_double, L"speed"}};

TEST_F(LegendSettingDialogTest, OpensOneTabPerPatternWithTheActiveOneSelectedAndItsLabels)
{
    // Each row changes one condition of the interpolation label. It shows the setting for a colour
    // pattern with a boundary other than equal and a value type other than string; with a line or
    // fill style, an equal boundary or a string type it reads "Unknown". The last row casts
    // numbers that none of the named values covers, to reach the fallback of the style and
    // boundary labels.
    struct label_case
    {
        ORVALegendType type;
        ORVALegendBoundary boundary;
        bool interpolation;
        ORVALegendValueType value_type;
        const wchar_t *style, *boundary_text, *interpolation_text;
    } const cases[] = {
        {lt_color, lb_less, true, lvt_int32, L"Colour", L"Less than", L"Interpolate"},
        {lt_color, lb_less_equal, false, lvt_int32, L"Colour", L"Less than or equal", L"Do not interpolate"},
        {lt_color, lb_equal, true, lvt_int32, L"Colour", L"Equal", L"Unknown"},
        {lt_color, lb_less, true, lvt_string, L"Colour", L"Less than", L"Unknown"},
        {lt_line, lb_less, true, lvt_int32, L"Line", L"Less than", L"Unknown"},
        {lt_fill, lb_less, true, lvt_int32, L"Fill", L"Less than", L"Unknown"},
        {static_cast<ORVALegendType>(5), static_cast<ORVALegendBoundary>(7), true, lvt_int32, L"Unknown",
         L"Unknown", L"Unknown"},
    };
    for (const label_case &c : cases)
    {
        pattern_ptr a = make_pattern(L"A", lb_equal, {1}), b = make_pattern(L"B", c.boundary, {0, 10});
        b->set_type(c.type);
        b->set_interpolation(c.interpolation);
        b->set_value_type(c.value_type);
        // Three patterns with index 1 active, so the tested one is neither first nor last; a
        // dialog that ignored the active index would show the labels of A.
        CORVAPropertyLegendValue value(legend({a, b, make_pattern(L"C", lb_equal, {})}, 1));
        CORVALegendSettingDialog dialog(value, kFields, 7);
        // The script runs inside DoModal, which is why it may hold references to the loop's
        // variables. An assertion that fails in it ends the script, not the test.
        table.set_modal_script({[&](HWND dlg)
                                {
                                    ASSERT_EQ(tabs(dlg).tabs().size(), 3u);
                                    EXPECT_EQ(tabs(dlg).tabs()[0].text, L"A");
                                    EXPECT_EQ(tabs(dlg).tabs()[2].text, L"C");
                                    EXPECT_EQ(tabs(dlg).current(), 1);
                                    // Each tab carries its pattern of the working copy, not the edited
                                    // value's.
                                    EXPECT_EQ(
                                        tabs(dlg).tabs()[1].data,
                                        reinterpret_cast<LPARAM>(dialog.working_copy().patterns()[1].get()));
                                    // The dialog edits copies. Were this the same object, each
                                    // change would reach the caller's value at once and Cancel
                                    // would have nothing to discard.
                                    EXPECT_NE(dialog.working_copy().patterns()[1].get(), b.get());
                                    EXPECT_EQ(text(dlg, kLblStyle), c.style);
                                    EXPECT_EQ(text(dlg, kLblBoundary), c.boundary_text);
                                    EXPECT_EQ(text(dlg, kLblInterpolation), c.interpolation_text);
                                    EXPECT_EQ(text(dlg, kLblUnit), L"m");
                                    EXPECT_EQ(text(dlg, kLblField), L"depth");
                                    click(dlg, platform::IDCANCEL);
                                }});
        EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    }
    // An active index past the patterns: the first tab.
    CORVAPropertyLegendValue value(
        legend({make_pattern(L"A", lb_equal, {}), make_pattern(L"B", lb_equal, {})}, 9));
    // Built without field names, so the picture shows the dialog with its editing buttons
    // disabled.
    CORVALegendSettingDialog dialog(value);
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_EQ(tabs(dlg).current(), 0);
                                save_picture(dlg, "TwoPatterns");
                            }});
    dialog.DoModal();
    // No pattern: every label says unknown.
    CORVAPropertyLegendValue empty;
    CORVALegendSettingDialog none(empty, kFields, 7);
    table.set_modal_script(
        {[&](HWND dlg)
         {
             for (const int id : {kLblStyle, kLblUnit, kLblBoundary, kLblField, kLblInterpolation})
                 EXPECT_EQ(text(dlg, id), L"Unknown") << id;
         }});
    none.DoModal();
}

TEST_F(LegendSettingDialogTest, EnablingFollowsPatternCountFieldNamesAndOperationBits)
{
    // The first row is the normal state with every right given. Then follow the limit of ten
    // patterns, missing field names, no pattern, and two rows with complementary rights taken
    // away: the first removes New, Delete and Export, the second Copy, Edit, Import and adding
    // items. Together they show that each button listens to its own bit.
    struct enabling_case
    {
        int patterns;
        bool fields;
        long operation;
        bool new_, copy, edit, del, import, exp, add;
    } const cases[] = {
        {2, true, 0x137F, true, true, true, true, true, true, true},
        {10, true, 0x137F, false, false, true, true, false, true, true},
        {2, false, 0x137F, false, false, false, false, false, false, false},
        {0, true, 0x137F, true, false, false, false, true, false, false},
        {2, true, 0x137F & ~(0x001 | 0x008 | 0x200), false, true, true, false, true, false, true},
        {2, true, 0x137F & ~(0x002 | 0x004 | 0x100 | 0x010), true, false, false, true, false, true, false},
    };
    for (const enabling_case &c : cases)
    {
        std::vector<pattern_ptr> patterns;
        for (int i = 0; i < c.patterns; ++i)
            patterns.push_back(make_pattern(std::to_wstring(i).c_str(), lb_equal, {1, 2}));
        CORVAPropertyLegendValue value(legend(patterns));
        CORVALegendSettingDialog dialog(value);
        // Field names arrive after construction but before DoModal, since the state of the buttons
        // is read as soon as the dialog opens. Without them everything is disabled, the list
        // included.
        if (c.fields)
            dialog.set_field_names(kFields);
        dialog.set_operation(c.operation);
        table.set_modal_script({[&](HWND dlg)
                                {
                                    SCOPED_TRACE(testing::Message() << c.patterns << " " << c.fields << " "
                                                                    << std::hex << c.operation);
                                    EXPECT_EQ(enabled(dlg, kNew), c.new_);
                                    EXPECT_EQ(enabled(dlg, kCopy), c.copy);
                                    EXPECT_EQ(enabled(dlg, kEdit), c.edit);
                                    EXPECT_EQ(enabled(dlg, kDelete), c.del);
                                    EXPECT_EQ(enabled(dlg, kImport), c.import);
                                    EXPECT_EQ(enabled(dlg, kExport), c.exp);
                                    EXPECT_EQ(enabled(dlg, kItemNew), c.add);
                                    EXPECT_EQ(enabled(dlg, kList), c.fields && c.patterns > 0);
                                    // No row is selected yet: edit and delete wait for one.
                                    EXPECT_FALSE(enabled(dlg, kItemEdit));
                                    EXPECT_FALSE(enabled(dlg, kItemDelete));
                                    // At ten patterns New, Copy and Import are disabled. The
                                    // handlers are called directly because a click on a disabled
                                    // button would not prove that they check the limit themselves.
                                    if (c.patterns == 10)
                                    {
                                        // The handlers do nothing either; deleting one brings the buttons
                                        // back.
                                        dialog.OnBnClickedPatternCopy();
                                        dialog.OnBnClickedPatternNew();
                                        dialog.OnBnClickedImport();
                                        EXPECT_EQ(dialog.working_copy().patterns().size(), 10u);
                                        // Import gives up before it asks for a file, so no chooser
                                        // has been run.
                                        EXPECT_TRUE(choosers.file_runs().empty());
                                        // The answer is queued first, because the confirmation
                                        // appears inside the click. One deletion brings the count
                                        // to 9, below the limit, and the three buttons return
                                        // without the dialog being reopened.
                                        boxes.answer({platform::IDYES});
                                        click(dlg, kDelete);
                                        EXPECT_EQ(dialog.working_copy().patterns().size(), 9u);
                                        EXPECT_TRUE(enabled(dlg, kNew));
                                        EXPECT_TRUE(enabled(dlg, kCopy));
                                        EXPECT_TRUE(enabled(dlg, kImport));
                                    }
                                    // Both bits of 0x60 are needed to edit and delete items. The
                                    // rows above that have fields and patterns keep them, so there
                                    // the buttons wait for nothing but a selected row.
                                    if (c.fields && c.patterns > 0 && (c.operation & 0x60) == 0x60)
                                    {
                                        select_row(dlg, 0);
                                        EXPECT_TRUE(enabled(dlg, kItemEdit));
                                        EXPECT_TRUE(enabled(dlg, kItemDelete));
                                    }
                                    click(dlg, platform::IDCANCEL);
                                }});
        dialog.DoModal();
    }
}

TEST_F(LegendSettingDialogTest, NewAndCopiedPatternsGetFreeNamesAndTypedNamesStay)
{
    CORVAPropertyLegendValue value(legend({make_pattern(L"A(2)", lb_equal, {1})}));
    CORVALegendSettingDialog dialog(value, kFields, 7);
    // Opens the pattern dialog through New and confirms it. The proposed name is read before the
    // typed one replaces it; a null pointer skips either step. The script is stored ahead of the
    // click, since the inner dialog opens and closes within it.
    const auto new_pattern = [&](HWND dlg, const wchar_t *typed, std::wstring *proposal)
    {
        table.set_modal_script({[&, typed, proposal](HWND pattern_dlg)
                                {
                                    if (proposal != nullptr)
                                        *proposal = text(pattern_dlg, kEdtName);
                                    if (typed != nullptr)
                                        table.set_window_text(item(pattern_dlg, kEdtName), typed);
                                    click(pattern_dlg, platform::IDOK);
                                }});
        click(dlg, kNew);
    };
    table.set_modal_script({[&](HWND dlg)
                            {
                                std::wstring proposal;
                                new_pattern(dlg, nullptr, &proposal);
                                EXPECT_EQ(proposal, L"Default");
                                // The second proposal is "Default(2)": the pattern without a
                                // number counts as the first, so there is no "(1)".
                                new_pattern(dlg, nullptr, &proposal);
                                EXPECT_EQ(proposal, L"Default(2)");
                                // The typed name is taken as it is, also when another pattern has it.
                                new_pattern(dlg, L"A(2)", nullptr);
                                // One pattern at the start and three new ones. A new pattern goes
                                // to the end and is selected, hence index 3.
                                ASSERT_EQ(tabs(dlg).tabs().size(), 4u);
                                EXPECT_EQ(tabs(dlg).current(), 3);
                                EXPECT_EQ(tabs(dlg).tabs()[3].text, L"A(2)");
                                const pattern_ptr made = dialog.get_selected_pattern();
                                ASSERT_TRUE(made);
                                EXPECT_EQ(made->get_type(), lt_color);
                                EXPECT_EQ(made->get_boundary(), lb_equal);
                                EXPECT_EQ(made->get_fieldname(), L"depth");
                                EXPECT_EQ(made->get_value_type(), lvt_int32);
                                EXPECT_TRUE(made->get_interpolation());
                                // Copying the first "A(2)": "A(3)", a full copy.
                                tabs(dlg).pick(table, 0);
                                click(dlg, kCopy);
                                EXPECT_EQ(tabs(dlg).tabs().back().text, L"A(3)");
                                EXPECT_EQ(dialog.get_selected_pattern()->size(), 1u);
                                click(dlg, platform::IDCANCEL);
                            }});
    dialog.DoModal();

    // A copy raises the number in the closing brackets until the name is free: "A(1)" gives
    // "A(2)", which exists, and so "A(3)". Empty brackets count as 0. Text in the brackets, a
    // blank in them, no name before them, or 2147483647, the largest 32-bit integer, which cannot
    // be raised, makes "(2)" follow the whole name.
    struct copy_case
    {
        const wchar_t *name;
        const wchar_t *copy;
    } const copies[] = {{L"A(2)", L"A(3)"},      {L"A()", L"A(1)"},
                        {L"A(x)", L"A(x)(2)"},   {L"A(2147483647)", L"A(2147483647)(2)"},
                        {L"()", L"()(2)"},       {L"B", L"B(2)"},
                        {L"A(2 )", L"A(2 )(2)"}, {L"A(1)", L"A(3)"}};
    // "A(2)" exists beside "A(1)", so its copy skips to 3.
    CORVAPropertyLegendValue names(legend({make_pattern(L"A(2)", lb_equal, {})}));
    CORVALegendSettingDialog namer(names);
    // copy_name looks at the patterns of the open dialog, so it is called from the script. The
    // names asked about need not be in the dialog themselves.
    table.set_modal_script({[&](HWND)
                            {
                                for (const copy_case &c : copies)
                                    EXPECT_EQ(namer.copy_name(c.name), c.copy) << c.name;
                            }});
    namer.DoModal();
}

TEST_F(LegendSettingDialogTest, ItemListShowsTheHighestItemOnTopAndDrawsSamples)
{
    CORVAPropertyLegendValue value(legend(
        {make_pattern(L"Depth", lb_less, {0, 10, 20}), make_pattern(L"Other", lb_equal, {1, 2, 3, 4})}));
    CORVALegendSettingDialog dialog(value, kFields, 7);
    table.set_modal_script(
        {[&](HWND dlg)
         {
             // Rows run against the items: with three items, row 0 is item 2 and row 2 is item 0.
             // Every row number below has to be turned round to find its item.
             ASSERT_EQ(rows(dlg).count(), 3);
             EXPECT_EQ(cell(dlg, 0, 1), L"20");
             EXPECT_EQ(cell(dlg, 2, 1), L"0");
             EXPECT_NE(cell(dlg, 0, 2), L"");
             // With the boundary "less than", three values make two classes. The lowest value
             // shows its number but has no text and, further down, no sample.
             EXPECT_EQ(cell(dlg, 2, 2), L"");
             // Column widths: the value column at least 56, the text column the rest after 50.
             RECT client{};
             table.client_rect(item(dlg, kList), client);
             const auto &columns = rows(dlg).columns();
             ASSERT_EQ(columns.size(), 3u);
             EXPECT_EQ(columns[1].width, 56);
             EXPECT_GE(columns[2].width, client.right - 50 - 56);

             // Column 0: a swatch framed in black for rows with a class, nothing for the bottom row.
             ui_test::png_canvas canvas(300, 200);
             for (int row = 0; row < 3; ++row)
                 draw_cell(dlg, canvas, row, 0, 0);
             RECT top{platform::LVIR_LABEL, 0, 0, 0}, bottom{platform::LVIR_LABEL, 0, 0, 0};
             table.send(item(dlg, kList), platform::LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&top));
             table.send(item(dlg, kList), platform::LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&bottom));
             const int mid_top = (top.top + top.bottom) / 2, mid_bottom = (bottom.top + bottom.bottom) / 2;
             // Item 2 has 60 * 2 = 120 as its red part, and 120, 90, 200 are 0x78, 0x5A, 0xC8. The
             // point lies in the middle of the cell, away from the frame.
             EXPECT_EQ(canvas.at((top.left + top.right) / 2, mid_top), 0x785AC8u); // item 2: 120, 90, 200
             // The cell shrinks by 2 and the swatch drawing keeps its own 2-pixel margin.
             EXPECT_EQ(canvas.at(top.left + 4, mid_top), 0u);        // the black frame
             EXPECT_EQ(canvas.at(top.left + 1, mid_top), 0xFFFFFFu); // the window colour
             // The number of white pixels equals the area of the cell, so not a single pixel of a
             // swatch or frame was drawn there.
             EXPECT_EQ(canvas.count(bottom.left, bottom.top, bottom.right, bottom.bottom, 0xFFFFFFu),
                       (bottom.right - bottom.left) * (bottom.bottom - bottom.top));
             (void)mid_bottom;

             // Adding 5 selects the middle row.
             table.set_modal_script({[&](HWND item_dlg)
                                     {
                                         table.set_window_text(item(item_dlg, kEdtValue), L"5");
                                         table.set_window_text(item(item_dlg, kEdtLegend), L"five");
                                         click(item_dlg, platform::IDOK);
                                     }});
             click(dlg, kItemNew);
             ASSERT_EQ(rows(dlg).count(), 4);
             // The pattern sorts 5 between 0 and 10, which makes it item 1 of four and, counted
             // from the top, row 2.
             EXPECT_EQ(selected_row(dlg), 2);
             EXPECT_EQ(cell(dlg, 2, 1), L"5");
             pattern_ptr depth = dialog.get_selected_pattern();
             color_4<unsigned char> colour{};
             depth->get_color(1, colour);
             // make_pattern gives its items an alpha of 255, so 128 shows that this colour was set
             // while the item was being added.
             EXPECT_EQ(colour.a, 128);
             save_picture(dlg, "Items");

             // Deleting asks; no keeps the item, yes selects the row at the same place.
             select_row(dlg, 1);
             boxes.answer({platform::IDNO, platform::IDYES});
             click(dlg, kItemDelete);
             EXPECT_EQ(rows(dlg).count(), 4);
             click(dlg, kItemDelete);
             ASSERT_EQ(boxes.boxes().size(), 2u);
             EXPECT_EQ(boxes.boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
             EXPECT_EQ(rows(dlg).count(), 3);
             EXPECT_EQ(selected_row(dlg), 1);
             EXPECT_EQ(cell(dlg, 1, 1), L"5");

             // The remembered row of each tab comes back.
             tabs(dlg).pick(table, 1);
             EXPECT_EQ(rows(dlg).count(), 4);
             EXPECT_EQ(selected_row(dlg), -1);
             select_row(dlg, 3);
             tabs(dlg).pick(table, 0);
             EXPECT_EQ(selected_row(dlg), 1);
             tabs(dlg).pick(table, 1);
             EXPECT_EQ(selected_row(dlg), 3);
             click(dlg, platform::IDCANCEL);
         }});
    dialog.DoModal();
}

TEST_F(LegendSettingDialogTest, ChangingAndDeletingPatternsAndOkAgainstCancel)
{
    // Const and copied into a fresh value for each round, so both rounds begin alike and the
    // cancelled one has an untouched original to be compared with.
    const CLegendValue original =
        legend({make_pattern(L"A", lb_less, {0, 10}), make_pattern(L"B", lb_equal, {1}),
                make_pattern(L"C", lb_equal, {2})});
    for (const bool ok : {false, true})
    {
        CORVAPropertyLegendValue value;
        original.copy_to(*value);
        CORVALegendSettingDialog dialog(value, kFields, 7);
        table.set_modal_script(
            {[&](HWND dlg)
             {
                 // Same type: the items stay; the tab follows the new name.
                 table.set_modal_script({[&](HWND pattern_dlg)
                                         {
                                             table.set_window_text(item(pattern_dlg, kEdtName), L"Renamed");
                                             click(pattern_dlg, platform::IDOK);
                                         }});
                 click(dlg, kEdit);
                 EXPECT_EQ(tabs(dlg).tabs()[0].text, L"Renamed");
                 EXPECT_EQ(rows(dlg).count(), 2);
                 EXPECT_EQ(cell(dlg, 0, 1), L"10");
                 // In editing mode only the fields of the pattern's type are offered.
                 table.set_modal_script({[&](HWND pattern_dlg)
                                         {
                                             EXPECT_EQ(combo_texts(pattern_dlg, kCmbField),
                                                       std::vector<std::wstring>{L"depth"});
                                             click(pattern_dlg, platform::IDOK);
                                         }});
                 click(dlg, kEdit);
                 // Delete: no keeps it; yes on the last tab selects the one before.
                 tabs(dlg).pick(table, 2);
                 // Three answers for the three clicks on Delete below, used up in this order: the
                 // first keeps C, the second deletes C and the third deletes the renamed first
                 // pattern.
                 boxes.answer({platform::IDNO, platform::IDYES, platform::IDYES});
                 click(dlg, kDelete);
                 EXPECT_EQ(tabs(dlg).tabs().size(), 3u);
                 click(dlg, kDelete);
                 ASSERT_EQ(tabs(dlg).tabs().size(), 2u);
                 // Tab 2 was the last, so the selection has no successor and falls back to index
                 // 1, pattern B.
                 EXPECT_EQ(tabs(dlg).current(), 1);
                 EXPECT_EQ(dialog.get_selected_pattern()->get_name(), L"B");
                 // A middle tab: the next one.
                 tabs(dlg).pick(table, 0);
                 click(dlg, kDelete);
                 ASSERT_EQ(tabs(dlg).tabs().size(), 1u);
                 EXPECT_EQ(dialog.get_selected_pattern()->get_name(), L"B");
                 EXPECT_EQ(boxes.boxes()[0].text, L"Do you want to delete the pattern C?");
                 click(dlg, ok ? platform::IDOK : platform::IDCANCEL);
             }});
        EXPECT_EQ(dialog.DoModal(), ok ? platform::IDOK : platform::IDCANCEL);
        // After OK just B is left in the edited value. After Cancel the renaming and both
        // deletions, all made in the working copy, must have left no trace.
        if (ok)
        {
            ASSERT_EQ(value->patterns().size(), 1u);
            EXPECT_EQ(value->patterns()[0]->get_name(), L"B");
        }
        else
            EXPECT_TRUE(value->equals(original, false));
    }
}

TEST_F(LegendSettingDialogTest, ExportedPatternsImportEqualAndBadFilesChangeNothing)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string target = scratch.path() + "/depth.legend";
    // The name mixes Latin and Japanese letters, so the comparison after the import also shows
    // that the file keeps text beyond ASCII.
    pattern_ptr fill = make_pattern(L"Tiefe \u6df1\u3055", lb_less_equal, {0, 5, 10}, lt_fill);
    CORVAPropertyLegendValue value(legend({fill}));
    CORVALegendSettingDialog dialog(value, kFields, 7);
    // Queues one path as the chooser's next answer. Each call serves one later click on Export or
    // Import.
    const auto choose = [&](const std::string &path)
    {
        scripted_dialogs::file_attempt attempt;
        attempt.chosen = {wide(path)};
        choosers.push(scripted_dialogs::file_script{{attempt}, false});
    };
    {
        // Each stream is a temporary that is closed at the end of its statement, so the files are
        // complete before the dialog reads them. They cover a wrong root element, broken XML and a
        // value type that does not exist.
        std::ofstream(scratch.path() + "/other.legend") << "<?xml version=\"1.0\"?><legend name=\"x\"/>";
        std::ofstream(scratch.path() + "/broken.legend") << "<legendPattern";
        std::ofstream(scratch.path() + "/type.legend")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><legendPattern name=\"x\" style=\"0\" "
               "valueType=\"99\" "
               "unit=\"\" fieldName=\"f\" boundary=\"0\" interpolation=\"false\"/>";
        // An item value that does not read as the pattern's type.
        std::ofstream(scratch.path() + "/value.legend")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><legendPattern name=\"x\" style=\"0\" "
               "valueType=\"2\" "
               "unit=\"\" fieldName=\"f\" boundary=\"0\" interpolation=\"false\"><item value=\"300\" "
               "displayText=\"\" lineStyle=\"0,1,0,0,0,255\" fillStyle=\"0,0,0,0,0,255\" valueClass=\"0\"/>"
               "</legendPattern>";
    }
    table.set_modal_script(
        {[&](HWND dlg)
         {
             // Export and import use the same file. The imported pattern is added behind the
             // exported one and keeps its name, unlike a copy made with the Copy button, which
             // would be numbered.
             choose(target);
             click(dlg, kExport);
             ASSERT_EQ(choosers.file_runs().size(), 1u);
             EXPECT_EQ(choosers.file_runs()[0].flags, 0x80080Eu);
             EXPECT_TRUE(choosers.file_runs()[0].save);
             EXPECT_TRUE(boxes.boxes().empty());
             choose(target);
             click(dlg, kImport);
             ASSERT_EQ(choosers.file_runs().size(), 2u);
             EXPECT_EQ(choosers.file_runs()[1].flags, 0x80180Cu);
             ASSERT_EQ(dialog.working_copy().patterns().size(), 2u);
             EXPECT_TRUE(
                 dialog.working_copy().patterns()[1]->equals(*dialog.working_copy().patterns()[0], false));
             EXPECT_EQ(tabs(dlg).tabs()[1].text, L"Tiefe \u6df1\u3055");
             // Wrong root, not well formed, missing, an unknown value type: the message, nothing
             // added; an item whose value the type cannot hold: a message saying so.
             for (const char *bad :
                  {"/other.legend", "/broken.legend", "/missing.legend", "/type.legend", "/value.legend"})
             {
                 choose(scratch.path() + bad);
                 click(dlg, kImport);
             }
             ASSERT_EQ(boxes.boxes().size(), 5u);
             for (size_t i = 0; i < 4; ++i)
                 EXPECT_EQ(boxes.boxes()[i].text, L"The format is not valid.");
             EXPECT_EQ(boxes.boxes()[4].text, L"1 of the 1 items of the legend file \"" + wide(scratch.path()) +
                                                  L"/value.legend\" have a value that its value type cannot "
                                                  L"hold; nothing was imported.");
             for (const auto &box : boxes.boxes())
                 EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
             EXPECT_EQ(dialog.working_copy().patterns().size(), 2u);
             // Into a folder that does not exist: the message, no file.
             choose(scratch.path() + "/no/such/folder/x.legend");
             click(dlg, kExport);
             ASSERT_EQ(boxes.boxes().size(), 6u);
             EXPECT_EQ(boxes.boxes()[5].text.rfind(L"The legend could not be exported.", 0), 0u);
             click(dlg, platform::IDCANCEL);
         }});
    dialog.DoModal();
    // Read after the failed export to the other path, so this also shows that the good file was
    // left alone.
    const std::string saved = read_bytes(target);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
    EXPECT_NE(saved.find("<legendPattern"), std::string::npos);

    // An export over an existing file that fails leaves the file as it was.
    CStringW message;
    const std::string locked_dir = scratch.path() + "/locked";
    std::filesystem::create_directory(locked_dir);
    // Written while the folder still allows it, for the next step takes away the right to write.
    std::ofstream(locked_dir + "/kept.legend") << "old";
    // Without write permission no file can be created or renamed in the folder, though the file
    // itself could still be overwritten in place. An export that did so would succeed and fail
    // both checks below.
    std::filesystem::permissions(locked_dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not held back by permission bits, so the export would succeed and the check would
    // mean nothing.
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(CORVALegendSettingDialog::export_pattern(
            *fill, wide(locked_dir + "/kept.legend").c_str(), message));
        EXPECT_EQ(read_bytes(locked_dir + "/kept.legend"), "old");
    }
    // Full rights are given back so that the scratch folder and its content can be removed.
    std::filesystem::permissions(locked_dir, std::filesystem::perms::owner_all);
}

// Files of other programs: a comment and a processing instruction among ten items import all ten;
// the same items with values out of range for the type (all refused) say so and add nothing.
TEST_F(LegendSettingDialogTest, RemarksAmongTheItemsCountAsTheReaderReadsAndRefusedItemsAreNamed)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // Writes a pattern of ten unsigned 8-bit items counting up from first_value, with the remark
    // ahead of the items and a processing instruction after the fifth. The root then has twelve
    // child nodes, so a reader that counted nodes and not items would report 12.
    const auto file = [&](const char *name, int first_value, const char *remark)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<legendPattern name=\"Ten\" style=\"0\" "
                           "valueType=\"2\" unit=\"m\" fieldName=\"depth\" boundary=\"0\" "
                           "interpolation=\"false\">";
        text += remark;
        for (int i = 0; i < 10; ++i)
        {
            text += "<item value=\"" + std::to_string(first_value + i) +
                    "\" displayText=\"\" lineStyle=\"0,1,0,0,0,255\" fillStyle=\"0,0,0,0,0,255\" valueClass=\"0\"/>";
            if (i == 4)
                text += "<?producer step?>";
        }
        text += "</legendPattern>\n";
        std::ofstream(scratch.path() + "/" + name) << text;
        return scratch.path() + "/" + name;
    };
    const std::string ten = file("ten.legend", 1, "<!-- written by another program -->");
    // 300 to 309 all exceed 255, while 1 to 10 in the other file all fit. Apart from the wording
    // of the remark, the values are the whole difference between the two.
    const std::string refused = file("refused.legend", 300, "<!-- out of range for unsigned 8-bit -->");
    CORVAPropertyLegendValue value(legend({make_pattern(L"A", lb_equal, {1, 2}, lt_color)}));
    CORVALegendSettingDialog dialog(value, kFields, 7);
    table.set_modal_script(
        {[&](HWND dlg)
         {
             // The good file comes first. Two patterns at the end therefore mean that the second
             // import added nothing and also took nothing away.
             for (const std::string &path : {ten, refused})
             {
                 scripted_dialogs::file_attempt attempt;
                 attempt.chosen = {wide(path)};
                 choosers.push(scripted_dialogs::file_script{{attempt}, false});
                 click(dlg, kImport);
             }
             ASSERT_EQ(dialog.working_copy().patterns().size(), 2u) << "the refused file adds no tab";
             EXPECT_EQ(dialog.working_copy().patterns()[1]->size(), 10u);
             EXPECT_EQ(tabs(dlg).tabs().size(), 2u);
             ASSERT_EQ(boxes.boxes().size(), 1u);
             EXPECT_EQ(boxes.boxes()[0].text, L"10 of the 10 items of the legend file \"" + wide(refused) +
                                                  L"\" have a value that its value type cannot hold; nothing "
                                                  L"was imported.");
             click(dlg, platform::IDCANCEL);
         }});
    dialog.DoModal();
}

TEST_F(LegendSettingDialogTest, PatternDialogOffersAllowedStylesAndTheRulesOfStringFields)
{
    field_list fields = kFields;
    // The dialog gets a pointer to the list, so fields has to live longer than both dialogs of
    // this test.
    CORVALegendPatternEditDialog dialog(&fields);
    dialog.m_name = L"P";
    dialog.m_fieldName = L"depth";
    dialog.m_valueType = lvt_int32;
    dialog.m_interpolation = false;
    // A mask of allowed styles: 1 leaves colour as the single entry, while 7 allows all three.
    dialog.m_patternType = 1;
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_EQ(combo_texts(dlg, kCmbStyle), std::vector<std::wstring>{L"Colour"});
                                EXPECT_EQ(combo_texts(dlg, kCmbBoundary).size(), 3u);
                                EXPECT_EQ(combo_texts(dlg, kCmbField).size(), 3u);
                                // Equal boundary: interpolation is disabled and shows its first entry.
                                EXPECT_FALSE(enabled(dlg, kCmbInterpolation));
                                // Names take at most 18 characters.
                                EXPECT_EQ(table.send(item(dlg, kEdtName), platform::EM_GETLIMITTEXT), 18);
                                // Index 1 is a boundary other than equal, so interpolation has a
                                // meaning and its box is enabled. It shows entry 1, the "no" that
                                // m_interpolation set before the dialog opened.
                                pick_combo(dlg, kCmbBoundary, 1);
                                EXPECT_TRUE(enabled(dlg, kCmbInterpolation));
                                EXPECT_EQ(table.send(item(dlg, kCmbInterpolation), platform::CB_GETCURSEL),
                                          1);
                                // A string field falls back to the equal boundary and disables interpolation.
                                pick_combo(dlg, kCmbField, 1);
                                EXPECT_EQ(table.send(item(dlg, kCmbBoundary), platform::CB_GETCURSEL), 0);
                                EXPECT_FALSE(enabled(dlg, kCmbInterpolation));
                                save_picture(dlg, "Pattern");
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_fieldName, L"name");
    EXPECT_EQ(dialog.m_valueType, lvt_string);
    EXPECT_EQ(dialog.m_boundary, lb_equal);
    // It went in as false. The disabled box shows its first entry, which stands for true, and OK
    // takes over what the box shows.
    EXPECT_TRUE(dialog.m_interpolation);

    // Editing a string pattern: the equal boundary only; all styles shown by mask 7 but a
    // line pattern hides the interpolation box.
    CORVALegendPatternEditDialog editing(&fields);
    editing.m_editing = true;
    editing.m_valueType = lvt_string;
    editing.m_fieldName = L"name";
    editing.m_style = lt_line;
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_EQ(combo_texts(dlg, kCmbStyle).size(), 3u);
                                EXPECT_EQ(table.send(item(dlg, kCmbStyle), platform::CB_GETCURSEL), 1);
                                EXPECT_EQ(combo_texts(dlg, kCmbBoundary).size(), 1u);
                                EXPECT_EQ(combo_texts(dlg, kCmbField), std::vector<std::wstring>{L"name"});
                                EXPECT_FALSE(table.is_visible(item(dlg, kCmbInterpolation)));
                                // Back to colour: the box is hidden for the line style but not
                                // removed, and appears again as soon as the style allows
                                // interpolation.
                                pick_combo(dlg, kCmbStyle, 0);
                                EXPECT_TRUE(table.is_visible(item(dlg, kCmbInterpolation)));
                                click(dlg, platform::IDCANCEL);
                            }});
    editing.DoModal();
}

TEST_F(LegendSettingDialogTest, ItemDialogChecksValuesAgainstTypeRangeAndDuplicates)
{
    // The pattern holds 0, 10 and an open upper end. The two duplicate checks below need the 10
    // and the open end.
    pattern_ptr bytes = make_pattern(L"Bytes", lb_less, {0, 10}, lt_color, lvt_uint8);
    bytes->append(L"", L"top", color_4<unsigned char>{1, 2, 3, 255}, lvc_maximum);
    // Makes an item dialog for the pattern above. The caller sets what differs, such as the old
    // value class when an existing item is edited.
    const auto dialog_for = [&](bool editing, long operation)
    {
        auto dialog = std::make_unique<CORVALegendItemEditDialog>(operation);
        dialog->m_pattern = bytes;
        dialog->m_style = lt_color;
        dialog->m_valueType = lvt_uint8;
        dialog->m_editing = editing;
        return dialog;
    };
    // 300 for an unsigned 8-bit pattern: refused, the dialog stays with the focus in the value.
    auto dialog = dialog_for(false, 0x137F);
    table.set_modal_script({[&](HWND dlg)
                            {
                                const HWND value = item(dlg, kEdtValue);
                                // Neither an exponent nor a point can be typed.
                                type(value, L"3e.00");
                                EXPECT_EQ(table.get_window_text(value), L"300");
                                click(dlg, platform::IDOK);
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                                ASSERT_EQ(boxes.boxes().size(), 1u);
                                EXPECT_EQ(boxes.boxes()[0].text, L"The value is not valid.");
                                EXPECT_EQ(table.get_focus(), value);
                                // An existing value.
                                table.set_window_text(value, L"10");
                                click(dlg, platform::IDOK);
                                ASSERT_EQ(boxes.boxes().size(), 2u);
                                EXPECT_EQ(boxes.boxes()[1].text, L"The value already exists.");
                                // A second plus infinity; the value text turns grey while an open end is
                                // chosen.
                                const COLORREF window_text = dialog->m_textColor;
                                click(dlg, kRdoMax);
                                EXPECT_EQ(dialog->m_textColor, table.sys_color(platform::COLOR_GRAYTEXT));
                                EXPECT_NE(dialog->m_textColor, window_text);
                                click(dlg, platform::IDOK);
                                ASSERT_EQ(boxes.boxes().size(), 3u);
                                EXPECT_EQ(boxes.boxes()[2].text, L"The value already exists.");
                                save_picture(dlg, "Item");
                                // Going into the value box chooses the value again.
                                table.send(dlg, platform::WM_COMMAND,
                                           static_cast<WPARAM>((platform::EN_SETFOCUS << 16) | kEdtValue),
                                           reinterpret_cast<LPARAM>(value));
                                EXPECT_EQ(table.send(item(dlg, kRdoValue), platform::BM_GETCHECK),
                                          platform::BST_CHECKED);
                                EXPECT_EQ(dialog->m_textColor, window_text);
                                // 7 fits the type and is not in the pattern, so OK closes the
                                // dialog this time. The three boxes before it each left it open.
                                table.set_window_text(value, L"7");
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog->DoModal(), platform::IDOK);
    EXPECT_EQ(dialog->m_value, L"7");
    EXPECT_EQ(dialog->m_valueClass, lvc_value);
    EXPECT_EQ(dialog->m_color.a, 255);

    // Only the text of the existing plus-infinity item changes: accepted.
    auto top = dialog_for(true, 0x137F);
    top->m_radio = 0;
    // The pattern already contains a plus infinity, namely this item. The old class tells the
    // duplicate check that the item is being compared with itself.
    top->m_oldValueClass = lvc_maximum;
    top->m_legend = L"top";
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_EQ(table.get_focus(), item(dlg, kRdoMax));
                                table.set_window_text(item(dlg, kEdtLegend), L"highest");
                                click(dlg, platform::IDOK);
                            }});
    // The recorder still holds the three boxes from above. They are cleared so that the checks
    // from here on count new ones.
    boxes.boxes().clear();
    ASSERT_EQ(top->DoModal(), platform::IDOK);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(top->m_legend, L"highest");
    EXPECT_EQ(top->m_valueClass, lvc_maximum);

    // Without 0x1000 the value cannot be given, so adding fails.
    auto locked = dialog_for(false, 0x137F & ~0x1000);
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_FALSE(enabled(dlg, kEdtValue));
                                EXPECT_FALSE(enabled(dlg, kRdoMax));
                                click(dlg, platform::IDOK);
                                ASSERT_EQ(boxes.boxes().size(), 1u);
                                EXPECT_EQ(boxes.boxes()[0].text, L"No values are specified.");
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(locked->DoModal(), platform::IDCANCEL);

    // The limits are tried on both sides: int8 ends at 127, so -128 passes and 128 does not. An
    // unsigned type takes no minus sign, an integer no fraction and no trailing letter. 1e300 fits
    // a double but exceeds the range of a float, about 3.4e38. A string takes any of this, blanks
    // included.
    struct value_case
    {
        ORVALegendValueType type;
        const wchar_t *text;
        bool valid;
    } const values[] = {
        {lvt_int8, L"-128", true},    {lvt_int8, L"128", false},  {lvt_uint16, L"65535", true},
        {lvt_uint16, L"-1", false},   {lvt_int32, L"1.5", false}, {lvt_double, L"1e300", true},
        {lvt_float, L"1e300", false}, {lvt_string, L"x y", true}, {lvt_uint64, L"12a", false}};
    for (const value_case &c : values)
        EXPECT_EQ(CORVALegendItemEditDialog::is_valid_value(c.type, c.text), c.valid)
            << c.type << " " << c.text;
}

TEST_F(LegendSettingDialogTest, TheConnectorsOpenThisDialog)
{
    ASSERT_NE(get_legend_setting_dialog_function(), nullptr);
    CORVAPropertyLegendValue value(legend({make_pattern(L"A", lb_equal, {1})}));
    bool prepared = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_EQ(tabs(dlg).tabs().size(), 1u);
                                EXPECT_TRUE(enabled(dlg, kNew));
                                click(dlg, platform::IDOK);
                            }});
    // The callback runs before the dialog opens and is the caller's chance to prepare it. It sees
    // the defaults, all three styles and operation 0x137F, and adds the field name without which
    // New would be disabled.
    EXPECT_TRUE(get_legend_setting_dialog_function()(value,
                                                     [&](CORVALegendSettingDialog &dialog)
                                                     {
                                                         prepared = true;
                                                         EXPECT_EQ(dialog.operation(), 0x137F);
                                                         EXPECT_EQ(dialog.get_pattern_type(), 7u);
                                                         dialog.set_field_name(lvt_int32, L"depth");
                                                         return true;
                                                     }));
    EXPECT_TRUE(prepared);
    // A callback that returns false stops the call before any dialog appears, so no script is set
    // for one, and the function reports false.
    EXPECT_FALSE(
        get_legend_setting_dialog_function()(value, [](CORVALegendSettingDialog &) { return false; }));
}
} // namespace legend_setting_dialog_tests
