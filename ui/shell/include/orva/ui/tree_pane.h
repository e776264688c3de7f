// The dockable pane that hosts one check tree, filling its client area.
#pragma once

#include <orva/ui/check_tree.h>
#include <orva/ui/panes.h>

namespace ORVA
{
class CORVATreePane_Base : public CORVADockablePane
{
public:
    // WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
    // TVS_SHOWSELALWAYS | TVS_CHECKBOXES
    static constexpr uint32_t kDefaultTreeStyle = 0x50800127u;

    CORVATreePane_Base(CORVAModule &module, CORVATreeCtrl &tree) : CORVADockablePane(module), m_tree(tree) {}

    explicit operator bool() const { return m_tree.IsWindow(); }
    CORVATreeCtrl &tree() const noexcept { return m_tree; }
    int tree_id() const noexcept { return m_tree_id; }
    uint32_t tree_style() const noexcept { return m_tree_style; }
    void set_tree_style(uint32_t style) noexcept { m_tree_style = style; }

    bool Create(const wchar_t *caption, const CRect &rect, int tree_id, uint32_t style, uint32_t extra_style,
                bool has_gripper, uint32_t tabbed_style, uint32_t pane_style);
    bool OnCreate() override;
    void OnSize(const CSize &size) override;
    void SetImageList(CImageList *normal, CImageList *state, int open_folder, int closed_folder);
    // Tells derived panes (code 1001 to the pane's own window) so that they can focus the tree.
    void OnPaneActivate() override;

protected:
    uint32_t m_tree_style = kDefaultTreeStyle;
    CORVATreeCtrl &m_tree;
    int m_tree_id = -1;
};
} // namespace ORVA
