// The pane dialog's creation from its template.
#include <orva/ui/pane_dialog.h>

#include <orva/ui/dialog.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
namespace
{
// The pane's client: the dialog from the template, which hands its initialisation, commands and
// notifications to the pane.
class pane_client : public CDialog
{
public:
    explicit pane_client(CORVAPaneDialog &pane) : m_pane(pane) {}
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        return m_pane.SendMessage(platform::WM_INITDIALOG) != 0;
    }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_COMMAND || message == platform::WM_NOTIFY)
            return m_pane.SendMessage(message, wparam, lparam);
        if ((message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONUP ||
             message == platform::WM_MOUSEMOVE || message == platform::WM_SETCURSOR) &&
            m_pane.OnClientMouse(message, wparam, lparam))
            return message == platform::WM_SETCURSOR ? 1 : 0;
        if (message == platform::WM_PAINT)
        {
            // The dialog face under the controls, as a dialog's own class paints it.
            CPaintDC dc(this);
            CRect area;
            GetClientRect(&area);
            dc.FillSolidRect(&area, platform::ui::table().sys_color(platform::COLOR_BTNFACE));
            return 0;
        }
        return CDialog::WindowProc(message, wparam, lparam);
    }
    // Enter and Escape of the pane close nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    CORVAPaneDialog &m_pane;
};

bool focus_within(const CWnd &pane)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return false;
    for (HWND w = table->get_focus(); w != nullptr; w = table->parent(w))
        if (w == pane.m_hWnd)
            return true;
    return false;
}
} // namespace

// ---- the pane ----

int CORVAPaneDialog::Create(const resource_mgr &res, const wchar_t *title, unsigned template_id, bool has_gripper,
                            uint32_t style, uint32_t style2, uint32_t /*tabbed_style*/, uint32_t /*control_bar_style*/)
{
    m_template_id = template_id;
    bool created = false;
    {
        CORVAOccManager substitution(&res, template_id);
        const unsigned pane_id = m_module.mgr().new_pane_id();
        CORVAFrameWnd *frame = m_module.mgr().frame();
        // The frame's default floating size until the client's template gives the real one.
        if (CDockablePane::Create(title, frame, CRect(0, 0, 200, 200), has_gripper, pane_id, style | style2))
        {
            auto client = std::make_shared<pane_client>(*this);
            if (client->Create(template_id, this))
            {
                m_client = std::move(client);
                created = true;
            }
            else
                DestroyWindow();
        }
    }
    if (!created)
        return 0;
    // Docked, the pane is as large as its template says, as a dialog is.
    CRect made;
    m_client->GetWindowRect(&made);
    fit_default_size(made.Size());
    CRect area;
    GetClientRect(&area);
    m_client->MoveWindow(area);
    m_client->ShowWindow(platform::SW_SHOW);
    register_with_frame();
    return 1;
}

void CORVAPaneDialog::MoveLayout(const CSize &size)
{
    if (const CORVALayoutMgr::LayoutInfo *info = GetLayoutInfo(); info != nullptr && m_client)
        m_layout.MoveLayout(*m_client, *info, size);
}

LRESULT CORVAPaneDialog::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_INITDIALOG:
        if (m_client)
            return 1;
        // The client asks while it is being made: it is not yet m_client.
        if (CWnd *child = GetWindow(platform::GW_CHILD))
            m_layout.OnInitDialog(*child);
        return OnInitDialog() ? 1 : 0;
    case platform::WM_WINDOWPOSCHANGED:
        if (m_client && m_client->m_hWnd != nullptr)
        {
            CRect area;
            GetClientRect(&area);
            m_client->MoveWindow(area);
            if (const CORVALayoutMgr::LayoutInfo *info = GetLayoutInfo())
                m_layout.OnSize(*m_client, *info);
        }
        break;
    case platform::WM_IDLEUPDATECMDUI:
        // Told once when it becomes the active pane.
        ORVAUpdateActivePane(this, focus_within(*this));
        return 0;
    default:
        break;
    }
    return CDockablePane::WindowProc(message, wparam, lparam);
}
} // namespace ORVA
