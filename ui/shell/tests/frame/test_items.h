// A hosted toolbar control for the tests: records what it was given and makes a plain child window.
#pragma once

#include <orva/ui/toolbars.h>

namespace ORVA::shell_tests
{
class CTestCmdItem : public CORVACustomCmdItem
{
    DECLARE_DYNCREATE(CTestCmdItem)
public:
    void InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes) override;
    SIZE ItemSize(const CSize &size) override { return {40, size.cy}; }
    bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) override;
    void Enable(bool enable) override { enabled = enable; }
    void SetRect(const CRect &rect) override { placed = rect; }
    CStringW name;
    CStringW width;
    CWnd window;
    CRect placed;
    bool enabled = true;
};
} // namespace ORVA::shell_tests
