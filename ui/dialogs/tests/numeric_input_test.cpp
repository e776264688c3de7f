// The numeric input dialog over scripted modal runs: the ready-made descriptions (initial texts,
// filters, ranges), OK enabled only while every field passes, the rows repeated for further
// fields with their ids and window order, and the live preview after the delayed update.
#include "dialog_picture.h"
#include "scripted_dialog_fixture.h"

#include <orva/ui/chooser_dialogs.h>

#include <platform/ui/controls.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using Dialog = CORVANumericInputDialog;

// Helpers that address a field by its index, so a test need not know the control ids behind the
// rows. Each test sets a script, calls DoModal, which runs the script inside the modal loop, and
// checks the captured results afterwards.
class NumericInputTest : public exchange_test::ScriptedDialogTest
{
protected:
    // Hides the fixture's type, which takes a control id, and maps the field index through EditId
    // first. The typed text takes the place of the old one: "10" typed after "11" leaves "10".
    void type(HWND dlg, unsigned field, const wchar_t *typed) { ScriptedDialogTest::type(dlg, Dialog::EditId(field), typed); }
    bool ok_enabled(HWND dlg) { return enabled(dlg, platform::IDOK); }
    // A control's rectangle in the dialog's client area.
    RECT client_rect(HWND dlg, unsigned id)
    {
        // Stays all zero when the dialog has no control of that id, so a caller has to rule out
        // zeros before it trusts a comparison of two rectangles.
        RECT r{};
        CWnd *d = CWnd::FromHandle(dlg);
        if (CWnd *c = d->GetDlgItem(static_cast<int>(id)))
        {
            // The rectangle comes in screen coordinates; taking it into the dialog's client area
            // lets positions from two separate runs be compared wherever each dialog stood.
            c->GetWindowRect(&r);
            d->ScreenToClient(&r);
        }
        return r;
    }
};

TEST_F(NumericInputTest, AnIntegerRangeEnablesOkOnlyInside)
{
    // Starts at 5 with a range of 1 to 10. Typing 11 and then 10 probes both sides of the upper
    // bound, which itself is allowed.
    CInputIntInfo info(5, 1, 10);
    info.m_caption = L"Count";
    info.m_items[0].label = L"Items:";
    info.m_items[0].unit = L"pcs";
    Dialog dialog(info);
    std::wstring initial, caption, label, unit;
    // Both start as the opposite of what is expected, so a script that never ran fails the test.
    bool after11 = true, after10 = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                initial = text(dlg, Dialog::kEditId);
                                caption = table.get_window_text(dlg);
                                label = text(dlg, Dialog::kLabelId);
                                unit = text(dlg, Dialog::kUnitId);
                                type(dlg, 0, L"11");
                                after11 = ok_enabled(dlg);
                                type(dlg, 0, L"10");
                                after10 = ok_enabled(dlg);
                                click(dlg, static_cast<unsigned>(platform::IDOK));
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(initial, L"5");
    EXPECT_EQ(caption, L"Count");
    EXPECT_EQ(label, L"Items:");
    EXPECT_EQ(unit, L"pcs");
    EXPECT_FALSE(after11);
    EXPECT_TRUE(after10);
    int value = 0;
    // The values are read after the modal run has ended: the dialog object keeps the accepted
    // texts although its window is closed.
    EXPECT_TRUE(dialog.GetInt(0, value));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(dialog.GetValue(0), L"10");
    // Out of range or of the wrong type: false and the output left alone.
    unsigned other = 77;
    // The info describes one field, so index 1 has no value to convert. The 77 would show if the
    // output were written anyway.
    EXPECT_FALSE(dialog.GetUInt(1, other));
    EXPECT_EQ(other, 77u);
    EXPECT_EQ(dialog.GetValue(3), L"");
}

TEST_F(NumericInputTest, TheDescriptionsCheckTheirKindAndRange)
{
    // Made without arguments, these accept the whole range of their type, so the rows below can
    // test the very ends: 2147483647 passes and 2147483648, one more, does not.
    const CInputIntInfo any;
    const CInputUIntInfo unsigned_any;
    const CInputDoubleInfo real_any;
    // Value 1, range 0 to 100, two decimals. Both bounds matter below: 100 passes, 100.01 is just
    // above and -0.5 is below.
    const CInputDoubleInfo positive(1, 0, 100, 2);
    struct row
    {
        const CInputInfoAdapter *info;
        const wchar_t *text;
        bool valid;
    } rows[] = {
        {&any, L"-2147483648", true}, {&any, L"2147483647", true}, {&any, L"2147483648", false},
        {&any, L"1.5", false},        {&any, L"", false},          {&any, L"12a", false},
        {&unsigned_any, L"-1", false}, {&unsigned_any, L"4294967295", true},
        {&real_any, L"-1e300", true}, {&real_any, L"x", false},
        {&positive, L"100", true},    {&positive, L"100.01", false}, {&positive, L"-0.5", false},
    };
    // Checks one field at a time and not as the final exchange. The text goes into the failure
    // message because the rows share this one line.
    for (const row &r : rows)
        EXPECT_EQ(r.info->OnValidate(0, CStringW(r.text), false), r.valid) << CStringW(r.text).GetString();

    // The adapter's own check: the kind, and no negative reals when unsigned.
    CInputInfoAdapter table_info(2);
    // Only the second field is changed. The first keeps its defaults, whole and signed, which is
    // why "-3" passes in both sets and "-2.5" alone decides the refusal.
    table_info.m_items[1].isInteger = false;
    table_info.m_items[1].isSigned = false;
    const CStringW good[] = {L"-3", L"2.5"};
    const CStringW bad[] = {L"-3", L"-2.5"};
    EXPECT_TRUE(table_info.OnValidate(good, 2, true));
    EXPECT_FALSE(table_info.OnValidate(bad, 2, true));
    // A set of no values is valid, and with a count of 0 the null array must not be read.
    EXPECT_TRUE(table_info.OnValidate(nullptr, 0, true));
}

TEST_F(NumericInputTest, EditFiltersAndInitialTextsFollowTheKind)
{
    const CInputIntInfo integer(-4);
    const CInputUIntInfo whole(7);
    // The last argument is the precision. With 0 the value keeps its short form, "0.5"; with 3, as
    // in the next info, 2 is written out as "2.000".
    const CInputDoubleInfo general(0.5, 1, 0, 0);
    const CInputDoubleInfo fixed(2, 1, 0, 3);
    EXPECT_EQ(integer.GetEditFlags(0), 0x10010000);
    EXPECT_EQ(whole.GetEditFlags(0), 0x10000000);
    EXPECT_EQ(general.GetEditFlags(0), 0x10010000);
    EXPECT_EQ(fixed.GetEditFlags(0), 0x10070000);
    // The cast is there because the infos are const and InitialValue is called on a non-const
    // object.
    EXPECT_EQ(const_cast<CInputIntInfo &>(integer).InitialValue(0), L"-4");
    EXPECT_EQ(const_cast<CInputDoubleInfo &>(general).InitialValue(0), L"0.5");
    EXPECT_EQ(const_cast<CInputDoubleInfo &>(fixed).InitialValue(0), L"2.000");
    CInputInfoAdapter own(1);
    // Flags set on the item itself are returned unchanged, in place of those worked out from its
    // kind.
    own.m_items[0].editFlags = 0x3;
    EXPECT_EQ(own.GetEditFlags(0), 0x3);

    // The edits take those filters: no minus sign for the unsigned field, no point for a real of
    // precision 0; the typed "-1" is refused as text too.
    CInputUIntInfo info(7);
    Dialog dialog(info);
    std::wstring after_minus;
    table.set_modal_script({[&](HWND dlg)
                            {
                                type(dlg, 0, L"-");
                                // The refused character must leave the initial "7" untouched, so
                                // the old text may not be cleared before the filter has decided.
                                after_minus = text(dlg, Dialog::kEditId);
                                click(dlg, static_cast<unsigned>(platform::IDCANCEL));
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(after_minus, L"7");
    // The edit objects belong to the dialog object and not to its window, so their filter can
    // still be asked after the run.
    EXPECT_EQ(dialog.GetEditCtrl(0)->GetFilterKind(), CORVAEditCtrl::kFilterNumber);
    EXPECT_FALSE(dialog.GetEditCtrl(0)->IsAcceptedText(L"-1"));

    CInputDoubleInfo real(0.5);
    Dialog real_dialog(real);
    // This dialog and the next are never run: the filter has to be in place once the constructor
    // returns.
    EXPECT_FALSE(real_dialog.GetEditCtrl(0)->IsAcceptedChar(L'.'));
    CInputDoubleInfo three(2, 1, 0, 3);
    Dialog three_dialog(three);
    EXPECT_TRUE(three_dialog.GetEditCtrl(0)->IsAcceptedChar(L'.'));
    EXPECT_EQ(three_dialog.GetEditCtrl(0)->GetFractionDigits(), 3);
}

// Counts the live previews.
class PreviewInfo final : public CInputInfoAdapter
{
public:
    // Labels count from 1 and values from 0, so the third field reads "Offset 3:" with the value
    // "2". A mixed-up row shows in either text.
    explicit PreviewInfo(unsigned count) : CInputInfoAdapter(count)
    {
        m_caption = L"Offsets";
        for (unsigned i = 0; i < count; ++i)
        {
            m_items[i].label.Format(L"Offset %u:", i + 1);
            m_items[i].unit = L"m";
            m_items[i].value.Format(L"%u", i);
        }
    }
    // The dialog calls this on the caller's own info object, so a script can read the count while
    // the dialog is still open.
    void OnValueChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(NumericInputTest, FurtherFieldsAreRowsBelowInWindowOrder)
{
    // Measured on a dialog of one field first; the three-field dialog is then judged against these
    // numbers and not against fixed pixel sizes.
    int one_field = 0, pitch = 0;
    {
        PreviewInfo info(1);
        Dialog dialog(info);
        table.set_modal_script({[&](HWND dlg)
                                {
                                    one_field = height(dlg);
                                    // The bottom of the first edit, measured from the top of the
                                    // client area, is the height one row takes up, and so the step
                                    // between rows.
                                    pitch = client_rect(dlg, Dialog::kEditId).bottom;
                                    click(dlg, static_cast<unsigned>(platform::IDCANCEL));
                                }});
        dialog.DoModal();
    }
    PreviewInfo info(3);
    Dialog dialog(info);
    int three_fields = 0;
    std::vector<unsigned> order;
    RECT edit0{}, edit2{}, label2{}, ok{};
    std::wstring label_text, unit_text, value_text;
    bool preview_visible = true;
    table.set_modal_script({[&](HWND dlg)
                            {
                                three_fields = height(dlg);
                                // The children come in window order, which is the order Tab
                                // follows.
                                for (HWND child : table.children(dlg))
                                    order.push_back(static_cast<unsigned>(table.id(child)));
                                edit0 = client_rect(dlg, Dialog::kEditId);
                                // The third row has the ids 3120 for its label, 3121 for its edit
                                // and 3122 for its unit; the second row has 3117 to 3119 in the
                                // same order.
                                edit2 = client_rect(dlg, 3121);
                                label2 = client_rect(dlg, 3120);
                                ok = client_rect(dlg, platform::IDOK);
                                label_text = text(dlg, 3120);
                                unit_text = text(dlg, 3122);
                                value_text = text(dlg, 3121);
                                preview_visible = table.is_visible(item(dlg, Dialog::kPreviewId));
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg,
                                                                                 "NumericInputTest.ThreeFields")
                                                 .empty());
                                click(dlg, static_cast<unsigned>(platform::IDCANCEL));
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // With a pitch of 0 the comparisons below would also hold for rows lying on top of each other.
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(Dialog::EditId(2), 3121u);
    // Two further fields make the dialog taller by exactly two rows.
    EXPECT_EQ(three_fields - one_field, 2 * pitch);
    EXPECT_EQ(edit2.top - edit0.top, 2 * pitch);
    EXPECT_EQ(edit2.left, edit0.left);
    EXPECT_EQ(edit2.right - edit2.left, edit0.right - edit0.left);
    // The label may touch the edit below it but not overlap it: its bottom is at most the edit's
    // top.
    EXPECT_LT(label2.bottom, edit2.top + 1);
    // The OK button has to move down with the added rows.
    EXPECT_GE(ok.top, edit2.bottom);
    EXPECT_EQ(label_text, L"Offset 3:");
    EXPECT_EQ(unit_text, L"m");
    EXPECT_EQ(value_text, L"2");
    // The info never turns the preview on, so its check box stays hidden.
    EXPECT_FALSE(preview_visible);
    // Tab walks the rows: each row's label, edit and unit follow the row above.
    const std::vector<unsigned> rows = {3113, 3060, 3076, 3117, 3118, 3119, 3120, 3121, 3122};
    // Has to stop the test when it fails, as the range built next would otherwise run past the end
    // of the list. Controls after the nine of the rows are not compared.
    ASSERT_GE(order.size(), rows.size());
    EXPECT_EQ(std::vector<unsigned>(order.begin(), order.begin() + static_cast<long>(rows.size())), rows);
}

TEST_F(NumericInputTest, ThePreviewFollowsEveryValidChangeOnce)
{
    PreviewInfo info(2);
    // The first switch shows the check box, the second has it checked from the start.
    info.m_enablePreview = true;
    info.m_initialPreview = true;
    Dialog dialog(info);
    // No count can be -1, so a reading that was never taken is told apart from zero updates.
    int at_start = -1, after_valid = -1, after_invalid = -1, after_unchecked = -1;
    bool checked = false, visible = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                // Lets the delayed update run before the first reading; otherwise
                                // it could be counted with the change typed later.
                                table.run_waiting();
                                at_start = info.changes;
                                checked = table.send(item(dlg, Dialog::kPreviewId), platform::BM_GETCHECK, 0, 0) ==
                                          platform::BST_CHECKED;
                                visible = table.is_visible(item(dlg, Dialog::kPreviewId));
                                type(dlg, 1, L"42");
                                // Read straight after typing, so the update has to have run by the
                                // time type returns.
                                after_valid = info.changes;
                                type(dlg, 0, L"x1");
                                after_invalid = info.changes;
                                // The click clears the check box, and the waiting messages are
                                // handled before the next text is typed.
                                click(dlg, Dialog::kPreviewId);
                                table.run_waiting();
                                type(dlg, 0, L"3");
                                after_unchecked = info.changes;
                                EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg,
                                                                                 "NumericInputTest.Preview")
                                                 .empty());
                                click(dlg, static_cast<unsigned>(platform::IDOK));
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(visible);
    // The start's own update, and the delayed one that loading the texts asked for; then each
    // valid change once ("x" is refused by the filter, so "1" is a valid change too); unchecked,
    // nothing more.
    EXPECT_EQ(at_start, 2);
    // From 2 at the start, "42" adds one and the "1" left of "x1" adds another; the "3" typed with
    // the box cleared leaves it at 4.
    EXPECT_EQ(after_valid, 3);
    EXPECT_EQ(after_invalid, 4);
    EXPECT_EQ(after_unchecked, 4);
    int a = 0, b = 0;
    EXPECT_TRUE(dialog.GetInt(0, a));
    EXPECT_TRUE(dialog.GetInt(1, b));
    // Clearing the preview stops only the notifications: the "3" typed afterwards is still the
    // value the dialog returns.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 42);
}

TEST_F(NumericInputTest, AFinalRefusalKeepsTheDialogOpen)
{
    // The check of the whole set refuses only the final exchange: OK stays enabled while typing
    // but pressing it keeps the dialog open.
    class FinalOnly final : public CInputInfoAdapter
    {
    public:
        FinalOnly() : CInputInfoAdapter(1) { m_items[0].value = L"1"; }
        // Overriding one overload hides the base's others of the same name, so the using
        // declaration below brings back the check of a single field.
        bool OnValidate(const CStringW *values, unsigned count, bool final) const override
        {
            // While typing, final is false and everything passes. On OK, "1" as the only value
            // fails all three parts and is refused, while "2" passes by the second.
            return !final || values[0] != L"1" || count != 1;
        }
        using CInputInfoAdapter::OnValidate;
    } info;
    Dialog dialog(info);
    bool still_open = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                click(dlg, static_cast<unsigned>(platform::IDOK));
                                // Taken between the two clicks: the first OK must have left the
                                // modal loop running, so that the second can end it with "2".
                                still_open = table.in_modal_loop(dlg);
                                type(dlg, 0, L"2");
                                click(dlg, static_cast<unsigned>(platform::IDOK));
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(dialog.GetValue(0), L"2");
    // The refusal is silent: neither OK brought up a box.
    EXPECT_TRUE(boxes.boxes().empty());
}
} // namespace
} // namespace ORVA
