// The tree pane: its tree made with the pane, filling it, and the activation notice.
#include <orva/ui/tree_pane.h>
#include <orva/ui/ui_config.h>

namespace ORVA
{
// Hosts a tree control as the whole client area of a dockable pane and sends the pane a WM_NOTIFY
// when it is activated. Create stores the control id before the window is made, because OnCreate
// gives that id to the tree and OnPaneActivate puts it in the notice.
bool CORVATreePane_Base::Create(const wchar_t *caption, const CRect &rect, int tree_id, uint32_t style,
                                uint32_t extra_style, bool has_gripper, uint32_t tabbed_style, uint32_t pane_style)
{
    m_tree_id = tree_id;
    return CORVADockablePane::Create(caption, rect, style | extra_style, 0, has_gripper, tabbed_style, pane_style);
}

bool CORVATreePane_Base::OnCreate()
{
    if (!m_tree.Create(m_tree_style, CRect(0, 0, 0, 0), this, static_cast<unsigned>(m_tree_id)))
        return false;
    m_tree.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0);
    m_tree.SendMessage(platform::TVM_SETEXTENDEDSTYLE, platform::TVS_EX_DOUBLEBUFFER, platform::TVS_EX_DOUBLEBUFFER);
    m_tree.SetFont(static_cast<platform::HFONT>(uiConfig().ui_font().GetSafeHandle()), false);
    return true;
}

void CORVATreePane_Base::OnSize(const CSize &size)
{
    // Sizing does nothing while the tree has no window.
    if (m_tree.IsWindow())
        m_tree.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
}

void CORVATreePane_Base::SetImageList(CImageList *normal, CImageList *state, int open_folder, int closed_folder)
{
    // A null list leaves the tree's present one in place; the folder images are set either way.
    if (normal != nullptr)
        m_tree.CTreeCtrl::SetImageList(normal, 0);
    if (state != nullptr)
        m_tree.CTreeCtrl::SetImageList(state, 2);
    m_tree.SetFolderImage(open_folder, closed_folder);
}

void CORVATreePane_Base::OnPaneActivate()
{
    if (!IsWindow())
        return;
    platform::ui::NMHDR header;
    header.hwndFrom = m_tree.GetSafeHwnd();
    header.idFrom = static_cast<UINT_PTR>(m_tree_id);
    header.code = ORVA_TVN_PANEACTIVATE;
    // SendMessage returns after the notice is handled, so the header can live on the stack; a
    // posted message would outlive it.
    SendMessage(platform::WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}
} // namespace ORVA
