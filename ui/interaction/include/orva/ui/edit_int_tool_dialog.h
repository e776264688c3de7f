// A small tool pane dialog that edits integer values, each with an edit field and an up-down
// control, within a range per value. A deriving module supplies the dialog template and the array
// of value descriptions and overrides NotifyChanged to act on every value the user commits.
// The dialog cannot be closed, so its tool pane opens it when the pane is made.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/tool_pane.h>

#include <cstdint>

namespace ORVA
{
class CORVAEditIntToolDialog : public CORVAToolPaneDialog
{
public:
    struct EditInfo
    {
        CORVAEditCtrl edit;
        CSpinButtonCtrl spin;
        uint32_t edit_id = 0;
        uint32_t spin_id = 0;
        int minimum = 0;
        int maximum = 0;
        int value = 0;
    };

    CORVAEditIntToolDialog(unsigned template_id, EditInfo *records, int count, const CString &caption = CString());

    // The range of the spin control and the digits the field takes; the window must exist.
    void SetRange(int index, int minimum, int maximum);
    // Stores the value as it is (no range check, no notification) and moves the spin control.
    void SetValue(int index, int value);
    int GetValue(int index) const;

    bool AllowClose() const override { return false; }
    void CancelEdit(int control_id) override;
    // Commits the field's text; restore puts the stored value back when the text is out of range.
    void EndEdit(int control_id, bool restore) override;
    // After the user changed the value of the record; read it with GetValue.
    virtual void NotifyChanged(int index);

protected:
    void DoDataExchange(CDataExchange *dx) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    void OnVScroll(unsigned code, unsigned position, CWnd *scroll_bar);

    // The record of an edit or spin id; -1 for none.
    int getIndex(unsigned id) const;

private:
    void updateSpin(int index);
    void changeValue(int index, int value);
    void set_digits(int index);

    EditInfo *m_records;
    int m_count;
};
} // namespace ORVA
