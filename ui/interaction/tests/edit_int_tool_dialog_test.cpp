// The integer tool dialog, driven by script: texts set into its fields, Enter, focus losses and
// clicks on its up-down controls; and its picture.
#include <orva/ui/edit_int_tool_dialog.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include "../../dialogs/tests/dialog_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ORVA;

namespace
{
// Makes the dialog under test from template 1950 and keeps a log of its change notifications.
// Creation runs OnInitDialog, which links each up-down control to its field before the base class
// loads the values.
class counting_dialog : public CORVAEditIntToolDialog
{
public:
    counting_dialog(EditInfo *records, int count) : CORVAEditIntToolDialog(1950, records, count, L"Grid") {}
    bool CreatePaneDialog(CWnd *parent) override { return Create(1950, parent); }
    // Reads the value back instead of taking it from the caller, so an entry such as {0, 42} also
    // shows that the new value was stored before the notification.
    void NotifyChanged(int index) override { changes.push_back({index, GetValue(index)}); }
    // The core's up-down controls take no automatic buddy from the template: the deriving dialog
    // links them before the values are loaded.
    bool OnInitDialog() override
    {
        // Fields have the odd ids and their up-down controls the even id that follows: i = 2 gives
        // 1005 and 1006. These must match the ids the fixture puts in its records. A pair with a
        // control absent is skipped.
        for (int i = 0; i < 3; ++i)
            if (CWnd *spin = GetDlgItem(1002 + 2 * i); CWnd *edit = GetDlgItem(1001 + 2 * i))
                spin->SendMessage(platform::UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->m_hWnd));
        return CORVAEditIntToolDialog::OnInitDialog();
    }
    using CORVAEditIntToolDialog::getIndex;

    struct change
    {
        int index, value;
        // Lets the tests compare the whole log with an expected vector.
        bool operator==(const change &) const = default;
    };
    std::vector<change> changes;
};

// Holds a dialog of three fields under a popup host window. The dialog works on the fixture's own
// records, which is why the tests can reach the controls through records[i].edit and
// records[i].spin.
class EditIntToolDialog : public ::testing::Test
{
protected:
    EditIntToolDialog()
    {
        host = std::make_unique<CWnd>();
        host->CreateEx(0, nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, RECT{100, 100, 500, 400},
                       nullptr, 0);
        // The ranges differ on purpose: 1 to 100 has no sign and excludes 0, -50 to 50 needs a
        // sign and includes 0, and 0 to 50000 goes beyond a signed 16-bit number.
        records[0].edit_id = 1001, records[0].spin_id = 1002;
        records[0].minimum = 1, records[0].maximum = 100, records[0].value = 5;
        records[1].edit_id = 1003, records[1].spin_id = 1004;
        records[1].minimum = -50, records[1].maximum = 50, records[1].value = -7;
        records[2].edit_id = 1005, records[2].spin_id = 1006;
        records[2].minimum = 0, records[2].maximum = 50000, records[2].value = 40000;
        dialog = std::make_unique<counting_dialog>(records, 3);
        EXPECT_TRUE(dialog->CreatePaneDialog(host.get()));
        dialog->ShowWindow(platform::SW_SHOW);
    }
    ~EditIntToolDialog() override
    {
        // The child window goes before its host, and the temporary window wrappers are dropped
        // last, while the window table still exists.
        dialog->DestroyWindow();
        dialog.reset();
        host.reset();
        CWnd::DeleteTempMap();
    }

    std::wstring text(int index) const
    {
        CString t;
        records[index].edit.GetWindowText(t);
        return t.GetString();
    }
    // Types the text into the field, which has the focus, and presses Enter.
    void enter(int index, const wchar_t *typed)
    {
        records[index].edit.SetFocus();
        records[index].edit.SetWindowText(typed);
        // Enter reaches a dialog as the IDOK command, so sending that command stands for the key
        // press.
        dialog->SendMessage(platform::WM_COMMAND, platform::IDOK, 0);
    }
    void focus_loss(int index)
    {
        // Builds the notification an edit control sends its parent: id in the low word, code in
        // the high word, window handle in the last parameter. The focus itself does not move.
        dialog->SendMessage(platform::WM_COMMAND,
                            platform::MAKEWPARAM(static_cast<uint16_t>(records[index].edit_id), platform::EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(records[index].edit.m_hWnd));
    }
    // The user presses the up arrow of the up-down control.
    void spin_up(int index)
    {
        auto *model = table.model_as<platform::ui::updown_model>(records[index].spin.m_hWnd);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(model, nullptr);
        model->spin(table, 1);
    }

    // Declared first, so that it is constructed before the windows and destroyed after them.
    platform::ui::window_table table;
    std::unique_ptr<CWnd> host;
    CORVAEditIntToolDialog::EditInfo records[3];
    std::unique_ptr<counting_dialog> dialog;
};
} // namespace

TEST_F(EditIntToolDialog, TheTemplateIsLoadedIntoFieldsWithTheirRangesAndValues)
{
    EXPECT_FALSE(dialog->AllowClose());
    EXPECT_EQ(text(0), L"5") << "the up-down control writes its buddy";
    EXPECT_EQ(text(1), L"-7");
    EXPECT_EQ(text(2), L"40000");
    // Either id of a pair finds its record: 1001 is the field of record 0 and 1004 the up-down
    // control of record 1. An unknown id gives -1.
    EXPECT_EQ(dialog->getIndex(1001), 0);
    EXPECT_EQ(dialog->getIndex(1004), 1);
    EXPECT_EQ(dialog->getIndex(1000), -1);
    // A sign only where the minimum is negative; digits for the widest bound.
    EXPECT_EQ(records[0].edit.GetFlags() & CORVAEditCtrl::kSign, 0);
    EXPECT_EQ(records[1].edit.GetFlags() & CORVAEditCtrl::kSign, CORVAEditCtrl::kSign);
    EXPECT_EQ(records[0].edit.GetFilterKind(), CORVAEditCtrl(CORVAEditCtrl::kNumberKind).GetFilterKind());
    // 100 takes three digits and 50000 five; for -50 to 50 the sign is not counted, which leaves
    // two.
    EXPECT_EQ(records[0].edit.GetDigits(), 3);
    EXPECT_EQ(records[2].edit.GetDigits(), 5);
    EXPECT_EQ(records[1].edit.GetDigits(), 2);
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, dialog->m_hWnd, "EditIntToolDialog").empty());
}

TEST_F(EditIntToolDialog, EnterCommitsAValueInRangeAndAFocusLossRestoresOneOutside)
{
    enter(0, L"250");
    EXPECT_EQ(text(0), L"250") << "Enter leaves a text out of range as typed";
    EXPECT_TRUE(dialog->changes.empty());
    focus_loss(0);
    EXPECT_EQ(text(0), L"5");
    EXPECT_EQ(dialog->GetValue(0), 5);

    enter(0, L"42");
    EXPECT_EQ(dialog->changes, (std::vector<counting_dialog::change>{{0, 42}}));
    int start = -1, end = -1;
    // Both variables start at -1, so the 0 and 2 below must have been written by the message; 2 is
    // the length of "42".
    records[0].edit.SendMessage(platform::EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2) << "the text is selected";
    enter(0, L"42");
    EXPECT_EQ(dialog->changes.size(), 1u) << "the same value again";

    for (const wchar_t *bad : {L"", L"abc"})
    {
        // Field 1 matters most here: 0 lies within -50 to 50, so a bad text read as 0 would be
        // accepted and would add a change. Field 0 would refuse 0 anyway.
        for (int index : {0, 1})
        {
            enter(index, bad);
            focus_loss(index);
        }
    }
    EXPECT_EQ(dialog->changes.size(), 1u) << "empty and letters are out of every range";
    EXPECT_EQ(text(1), L"-7");
    enter(1, L"-12");
    EXPECT_EQ(dialog->GetValue(1), -12);

    // SetValue stores without a range check or a notification.
    dialog->SetValue(0, 1000);
    EXPECT_EQ(dialog->GetValue(0), 1000);
    // The two entries are 42 and -12; storing 1000, outside 1 to 100, added none.
    EXPECT_EQ(dialog->changes.size(), 2u);
}

TEST_F(EditIntToolDialog, TheUpDownControlStepsPastSixteenBits)
{
    // 40000 is already above 32767, the largest signed 16-bit number, so the step to 40001 fails
    // if the position is cut to 16 bits anywhere on the way.
    spin_up(2);
    EXPECT_EQ(dialog->GetValue(2), 40001);
    EXPECT_EQ(dialog->changes, (std::vector<counting_dialog::change>{{2, 40001}}));
    EXPECT_EQ(text(2), L"40001");
    // The range is narrowed first and the value then set to its new upper bound without a
    // notification, so the single change counted below is still the one from field 2.
    dialog->SetRange(0, 1, 3);
    dialog->SetValue(0, 3);
    spin_up(0);
    EXPECT_EQ(dialog->GetValue(0), 3) << "held at the maximum";
    EXPECT_EQ(dialog->changes.size(), 1u);
}
