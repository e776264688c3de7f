// The legend pane: the multi-legend control filling a dockable pane of the main frame.
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

namespace ORVA
{
namespace
{
// The tab and docking styles the frame's panes take.
constexpr uint32_t kLegendPaneRegularTabs = 0x20;
constexpr uint32_t kLegendPaneDockingStyle = 0x0F;
} // namespace

CORVAMultiLegendPane::CORVAMultiLegendPane(CORVAModule &module) : CORVADockablePane(module), m_legend(&module) {}

CORVAMultiLegendPane::~CORVAMultiLegendPane()
{
    // The control's window goes here, while the m_legend object that handles its messages still
    // exists.
    if (m_legend.IsWindow())
        m_legend.DestroyWindow();
}

bool CORVAMultiLegendPane::Create(uint32_t style, uint32_t more_style)
{
    const CStringW caption = view_resource_mgr().getString(246u);
    // 96 stays in force, leaving the size unscaled, when there is no frame window or no device
    // context.
    int dpi = 96;
    if (CWnd *frame = module().mgr().frame_window())
    {
        CClientDC dc(frame);
        if (dc.GetSafeHdc() != nullptr)
            dpi = dc.GetDeviceCaps(platform::ui::LOGPIXELSY);
    }
    // Adding 48, half of 96, rounds to the nearest pixel: at 120 dpi the size is 250 by 500. The
    // base keeps the width or the height of it as the default docked size, depending on the edge.
    const CRect rect(0, 0, (dpi * 200 + 48) / 96, (dpi * 400 + 48) / 96);
    return CORVADockablePane::Create(caption.GetString(), rect, style, more_style, true, kLegendPaneRegularTabs,
                                     kLegendPaneDockingStyle);
}

// Runs inside WM_CREATE, where false makes the base answer -1 and the pane's creation fail. The
// control starts empty and gets its size from OnSize.
bool CORVAMultiLegendPane::OnCreate()
{
    return m_legend.create(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN | platform::WS_BORDER,
                           CRect(0, 0, 0, 0), this, kLegendCtrlId);
}

void CORVAMultiLegendPane::OnSize(const CSize &size)
{
    // A size message can come before OnCreate has made the control.
    if (m_legend.IsWindow())
        m_legend.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
}

void CORVAMultiLegendPane::AddLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector, bool show,
                                     bool immediately)
{
    // The connector is tied to the control only once the legend has accepted it.
    if (m_legend.add_legend(connector, show, immediately))
        connector->set_control(&m_legend);
}

void CORVAMultiLegendPane::RemoveLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector)
{
    if (!connector)
        return;
    m_legend.remove_legend(connector);
    connector->reset_control();
}

bool CORVAMultiLegendPane::ShowLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector, bool show)
{
    return m_legend.show_legend(connector, show);
}

void CORVAMultiLegendPane::RedrawLegendCtrl()
{
    if (m_legend.IsWindow())
        m_legend.refresh();
}
} // namespace ORVA
