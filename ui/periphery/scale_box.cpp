// The scale box.
#include <orva/ui/scale_box.h>

#include <orva/number_format.h>

#include <platform/utf.h>

namespace ORVA
{
// Fills the drop-down list with round scales, keeping the number beside its formatted text.
IMPLEMENT_DYNCREATE(CORVAScaleCmdItem, CORVACustomCmdItem)

CORVAScaleCtrl::CORVAScaleCtrl() : CORVAToolComboBoxCtrl(9, 0x10100000)
{
    SetLabelText(L"1:");
}

void CORVAScaleCtrl::InitComboBoxItems()
{
    for (int decade = 1000; decade < 100000000; decade *= 10)
        for (const int multiplier : {1, 2, 5})
        {
            // Decade 10,000,000 is the last one, so the largest entry is 50,000,000.
            const int value = decade * multiplier;
            char buffer[32];
            const std::wstring text = platform::from_utf8(format_comma(value, buffer, sizeof buffer));
            const LRESULT index =
                m_combo.SendMessage(platform::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // Item data goes to the index the list returned; a negative index means the text was
            // not added.
            if (index >= 0)
                m_combo.SendMessage(platform::CB_SETITEMDATA, static_cast<WPARAM>(index), value);
        }
}
} // namespace ORVA
