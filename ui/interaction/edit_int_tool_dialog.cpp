// The integer tool dialog.
#include <orva/ui/edit_int_tool_dialog.h>

#include <orva/number_format.h>
#include <orva/text_scan.h>
#include <orva/ui/data_exchange.h>

#include <algorithm>

namespace ORVA
{
CORVAEditIntToolDialog::CORVAEditIntToolDialog(unsigned template_id, EditInfo *records, int count,
                                               const CString &caption)
    : CORVAToolPaneDialog(template_id, caption), m_records(records), m_count(count)
{
}

int CORVAEditIntToolDialog::getIndex(unsigned id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_records[i].edit_id == id || m_records[i].spin_id == id)
            return i;
    return -1;
}

void CORVAEditIntToolDialog::set_digits(int index)
{
    const EditInfo &r = m_records[index];
    const int digits = std::max(calc_digits10(r.minimum), calc_digits10(r.maximum)) - 1;
    m_records[index].edit.SetDigitLength(std::max(digits, 0), 0);
}

void CORVAEditIntToolDialog::SetRange(int index, int minimum, int maximum)
{
    EditInfo &r = m_records[index];
    r.minimum = minimum;
    r.maximum = maximum;
    r.spin.SetRange32(minimum, maximum);
    set_digits(index);
}

void CORVAEditIntToolDialog::SetValue(int index, int value)
{
    EditInfo &r = m_records[index];
    r.value = value;
    // The whole 32-bit value: a range beyond 16 bits would wrap a low word.
    if (r.spin.m_hWnd != nullptr)
        r.spin.SetPos32(value);
}

int CORVAEditIntToolDialog::GetValue(int index) const
{
    return m_records[index].value;
}

void CORVAEditIntToolDialog::NotifyChanged(int) {}

void CORVAEditIntToolDialog::DoDataExchange(CDataExchange *dx)
{
    CORVAToolPaneDialog::DoDataExchange(dx);
    for (int i = 0; i < m_count; ++i)
    {
        EditInfo &r = m_records[i];
        DDX_Control(dx, static_cast<int>(r.edit_id), r.edit);
        DDX_Control(dx, static_cast<int>(r.spin_id), r.spin);
        if (dx->m_bSaveAndValidate)
            continue;
        r.spin.SetRange32(r.minimum, r.maximum);
        r.edit.SetFlags(CORVAEditCtrl::kNumberKind | (r.minimum < 0 ? CORVAEditCtrl::kSign : 0));
        set_digits(i);
        r.spin.SetPos32(r.value);
    }
}

void CORVAEditIntToolDialog::updateSpin(int index)
{
    EditInfo &r = m_records[index];
    r.spin.SetPos32(r.value);
    r.edit.SetSel(0, -1, true);
    r.edit.SendMessage(platform::EM_SCROLLCARET);
}

void CORVAEditIntToolDialog::changeValue(int index, int value)
{
    EditInfo &r = m_records[index];
    value = std::clamp(value, r.minimum, r.maximum);
    if (value == r.value)
        return;
    r.value = value;
    NotifyChanged(index);
}

void CORVAEditIntToolDialog::CancelEdit(int control_id)
{
    const int index = control_id < 0 ? -1 : getIndex(static_cast<unsigned>(control_id));
    if (index >= 0)
        updateSpin(index);
}

void CORVAEditIntToolDialog::EndEdit(int control_id, bool restore)
{
    const int index = control_id < 0 ? -1 : getIndex(static_cast<unsigned>(control_id));
    if (index < 0)
        return;
    EditInfo &r = m_records[index];
    wchar_t text[64] = {};
    if (CWnd *field = GetDlgItem(static_cast<int>(r.edit_id)))
        field->GetWindowText(text, 64);
    int number = 0;
    if (text[0] != 0 && parse_number(text, number, 10) && number >= r.minimum && number <= r.maximum)
    {
        if (number != r.value)
        {
            r.value = number;
            NotifyChanged(index);
        }
        updateSpin(index);
        return;
    }
    if (restore)
        CancelEdit(control_id);
}

void CORVAEditIntToolDialog::OnVScroll(unsigned code, unsigned, CWnd *scroll_bar)
{
    if (scroll_bar == nullptr || code >= platform::SB_ENDSCROLL)
        return;
    const int index = getIndex(static_cast<unsigned>(scroll_bar->GetDlgCtrlID()));
    if (index < 0)
        return;
    changeValue(index, m_records[index].spin.GetPos32());
}

bool CORVAEditIntToolDialog::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_VSCROLL)
    {
        OnVScroll(platform::LOWORD(wparam), platform::HIWORD(wparam), CWnd::FromHandle(reinterpret_cast<HWND>(lparam)));
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (message == platform::WM_COMMAND && platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
    {
        // From any control id; the records decide which are theirs.
        OnEnKillFocusEdit(platform::LOWORD(wparam));
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAToolPaneDialog::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
