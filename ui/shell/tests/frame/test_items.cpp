/*
 * Copies a command's name and its width attribute, empty when the attribute is absent, into public
 * fields, and creates the child window whose success CreateItem returns.
 */
#include "test_items.h"

#include <orva/ui/module_mgr.h>

namespace ORVA::shell_tests
{
IMPLEMENT_DYNCREATE(CTestCmdItem, CORVACustomCmdItem)

void CTestCmdItem::InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes)
{
    name = command->name;
    width = xml::getAttributeText(attributes, L"width").value_or(CStringW());
}

bool CTestCmdItem::CreateItem(const CRect &rect, CWnd *parent, unsigned id)
{
    return window.CreateEx(0, nullptr, L"probe", platform::WS_CHILD | platform::WS_VISIBLE, rect, parent, id);
}
} // namespace ORVA::shell_tests
