// The map scale field of the toolbar: "1:" and an editable list of round scale denominators, and
// the toolbar command item that hosts it (created by the toolbars from its run-time class).
#pragma once

#include <orva/ui/tool_value_boxes.h>

namespace ORVA
{
// 9 digits, numbers only, with thousands separators.
class CORVAScaleCtrl : public CORVAToolComboBoxCtrl
{
public:
    CORVAScaleCtrl();
    // 1, 2 and 5 times 1,000 to 10,000,000: the 15 scales, each with its value as item data.
    void InitComboBoxItems() override;
};

class CORVAScaleCmdItem : public CORVAToolComboBoxCmdItemT<CORVAScaleCtrl>
{
    DECLARE_DYNCREATE(CORVAScaleCmdItem)
};
} // namespace ORVA
