// The generic graph pane: its creation from its own or a derived pane's template, the delayed
// start, the custom button's layout, the split bars the user drags between controls, and printing
// the chart on one page through the print dialog.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/app.h>
#include <orva/ui/cursors.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/generic_graph_pane.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/print.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// The table ends at the kLayoutEnd entry instead of carrying a count, so new rows go before that
// entry.
const CORVALayoutMgr::LayoutData kGenericGraphLayout[] = {
    {3119, 15}, {3121, 10}, {3123, 10}, {3122, 14}, {2, 10}, {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVALayoutMgr::LayoutInfo kGenericGraphLayoutInfo = {kGenericGraphLayout, nullptr};

// The pane's window: a child with a gripper, docked at the bottom with a top border.
constexpr uint32_t kPaneStyle = 0x56000040;
constexpr uint32_t kPaneBarStyle = 0x8200;
constexpr uint32_t kPaneTabs = 0x20;
constexpr uint32_t kPaneDocking = 15;
constexpr unsigned long kPrintFlags = 0x10000C;
// Pixels on each side of a split's x that still count as a hit. With a split at 200, positions 195
// to 205 take hold of it.
constexpr int kSplitReach = 5;

// Each half goes through int16_t to keep its sign. While the mouse is captured it can be left of
// or above the client, and a low word of 0xFFF6 has to read as -10, not 65526.
POINT lparam_point(LPARAM lparam)
{
    return POINT{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}
} // namespace

// ---- The chart and the item ----

void CORVAGenericGraphCtrl::OnChangeScrollPos(gobject_axis &axis)
{
    // A chart that belongs to no pane drops its notifications here; the other three handlers do
    // the same.
    if (m_pane != nullptr)
        m_pane->OnChangeScrollPos(axis);
}

void CORVAGenericGraphCtrl::OnClick(unsigned flags, CPoint point)
{
    if (m_pane != nullptr)
        m_pane->OnGraphClicked(flags, point);
}

void CORVAGenericGraphCtrl::OnDisplayToolTip(graph_tooltip_info &info)
{
    if (m_pane != nullptr)
        m_pane->OnDisplayToolTip(info);
}

void CORVAGenericGraphCtrl::OnSelectedChanged(gobject_graph &graph)
{
    if (m_pane != nullptr)
        m_pane->OnSelectedChanged(graph);
}

// ---- The pane ----

CORVAGenericGraphPane::CORVAGenericGraphPane(CORVAModule &module, const intrusive_ptr<CORVAPropertyItemImpl> &item)
    : CORVAPaneDialog(module, true), m_graph(this), m_item(item)
{
    // The cast gives null both for an empty item and for one of another class, so such panes work
    // without the link back.
    if (auto *own = dynamic_cast<CORVAGenericGraphPropertyImpl *>(m_item.get()))
        own->set_pane(this);
}

CORVAGenericGraphPane::~CORVAGenericGraphPane()
{
    // The link is cleared only while it still points here. If another pane has taken over the same
    // item since, its link has to survive this destructor.
    if (auto *own = dynamic_cast<CORVAGenericGraphPropertyImpl *>(m_item.get()); own != nullptr && own->pane() == this)
        own->set_pane(nullptr);
}

void CORVAGenericGraphPane::SetTemplate(platform::HINSTANCE module, int template_id, const ControlIds &ids,
                                        const resource_mgr *res)
{
    // Nothing is loaded yet. Create reads the template values and OnInitDialog the control ids, so
    // this call has to come before Create.
    m_custom_instance = module;
    m_custom_template = template_id;
    m_ids = ids;
    m_custom_res = res;
}

void CORVAGenericGraphPane::AddVerticalSplit(unsigned left_id, unsigned right_id, int left_min, int right_min)
{
    // The position and offsets stay open here because the controls need not exist yet; InitSplits
    // measures them later.
    vertical_split_info split;
    split.left_id = left_id;
    split.right_id = right_id;
    split.left_min = left_min;
    split.right_min = right_min;
    m_splits.push_back(split);
}

bool CORVAGenericGraphPane::Create(const wchar_t *caption)
{
    // All three values are needed; if one is missing the pane falls back to its own template.
    if (m_custom_instance != nullptr && m_custom_template != -1 && m_custom_res != nullptr)
    {
        // The derived pane's template is looked up in its own module first.
        scoped_resource_module own(m_custom_instance);
        return CORVAPaneDialog::Create(*m_custom_res, caption, static_cast<unsigned>(m_custom_template), true,
                                       kPaneStyle, kPaneBarStyle, kPaneTabs, kPaneDocking) != 0;
    }
    // Clearing an incomplete set matters beyond this call: OnInitDialog takes a template of -1 as
    // the sign that the pane's own template is in use.
    m_custom_instance = nullptr;
    m_custom_template = -1;
    m_custom_res = nullptr;
    return CORVAPaneDialog::Create(view_resource_mgr(), caption, kTemplateId, true, kPaneStyle, kPaneBarStyle,
                                   kPaneTabs, kPaneDocking) != 0;
}

bool CORVAGenericGraphPane::Create(const wchar_t *caption, CImageList *, int)
{
    // The dialog pane has no icon slot of its own yet: the icon is left to the frame's default.
    return Create(caption);
}

const CORVALayoutMgr::LayoutInfo *CORVAGenericGraphPane::GetLayoutInfo() const
{
    return &kGenericGraphLayoutInfo;
}

CWnd *CORVAGenericGraphPane::client_dialog() const
{
    // While the template is being made the dialog is already the pane's child but not yet its client.
    if (client() != nullptr && client()->m_hWnd != nullptr)
        return client();
    return GetWindow(platform::GW_CHILD);
}

// Gives the rectangle in the dialog's client coordinates, the same ones mouse messages use, so the
// two compare directly. For id 0, a missing dialog or a missing control it answers false and
// leaves rect as it was.
bool CORVAGenericGraphPane::control_rect(unsigned id, CRect &rect) const
{
    CWnd *dialog = client_dialog();
    CWnd *control = id != 0 && dialog != nullptr ? dialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (control == nullptr || control->m_hWnd == nullptr)
        return false;
    RECT r{};
    control->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    rect = r;
    return true;
}

bool CORVAGenericGraphPane::OnInitDialog()
{
    CWnd *dialog = client_dialog();
    if (dialog == nullptr)
        return false;
    if (auto *own = dynamic_cast<CORVAGenericGraphPropertyImpl *>(m_item.get()))
        own->set_pane(this);
    // The template's controls; a template that lacks one it names leaves the rest unbound.
    CDataExchange dx(dialog, false);
    try
    {
        DoDataExchange(&dx);
    }
    catch (CException *e)
    {
        e->Delete();
    }
    // The id alone is not enough: the exchange may have stopped before this control was bound, so
    // its window is tested too.
    if (m_ids.property != 0 && m_property_ctrl.m_hWnd != nullptr)
    {
        m_property_ctrl.set_margin(2, 4, 0, 2);
        if (m_item)
            m_property_ctrl.SetProperty(m_item);
    }
    // Only the pane's own template gets its button resized; a derived pane's template keeps the
    // button as designed.
    if (m_custom_template == -1)
        LayoutCustomButton();
    // Posted, not called, so the splits are measured and the item's OnInit runs from the message
    // loop after this function has returned.
    PostMessage(kDelayedInit, 0, 0);
    return true;
}

void CORVAGenericGraphPane::DoDataExchange(CDataExchange *dx)
{
    CORVAPaneDialog::DoDataExchange(dx);
    // The chart's id is the only one not tested for 0, so every template has to name a chart.
    // Binding it first keeps it bound when a later control turns out to be missing.
    DDX_Control(dx, static_cast<int>(m_ids.graph), m_graph);
    if (m_ids.property != 0)
        DDX_Control(dx, static_cast<int>(m_ids.property), m_property_ctrl);
    if (m_ids.print != 0)
        DDX_Control(dx, static_cast<int>(m_ids.print), m_print_button);
    if (m_ids.custom != 0)
        DDX_Control(dx, static_cast<int>(m_ids.custom), m_custom_button);
}

void CORVAGenericGraphPane::OnUpdateCmdUI(CCmdTarget *target, bool)
{
    if (CWnd *dialog = client_dialog())
        dialog->UpdateDialogControls(target, false);
}

void CORVAGenericGraphPane::LayoutCustomButton()
{
    // The button may have no window, either because its id is 0 or because the exchange stopped
    // early.
    if (m_custom_button.m_hWnd == nullptr)
        return;
    const CStringW caption = CustomButtonCaption();
    if (caption.IsEmpty())
    {
        m_custom_button.ShowWindow(platform::SW_HIDE);
        return;
    }
    CRect button, print, list;
    control_rect(m_ids.custom, button);
    const bool has_print = control_rect(m_ids.print, print);
    const bool has_list = control_rect(m_ids.property, list);
    int width = 0;
    {
        CWnd *dialog = client_dialog();
        CClientDC dc(dialog);
        // The text is measured in the dialog's font, since the DC's default font would give
        // another width. The previous font goes back in before the DC is released.
        const platform::ui::HGDIOBJ previous = dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(dialog->GetFontHandle()));
        width = dc.GetTextExtent(caption.GetString(), caption.GetLength()).cx;
        dc.SelectObject(previous);
    }
    // The right edge stays and only the left one moves, with 12 pixels added to the caption. For a
    // button from 300 to 380 and a caption of 90, left becomes 380 - 102 = 278; a print button 110
    // wide moves it on to 270.
    int left = std::min<int>(button.left, button.right - (width + 12));
    if (has_print)
        left = std::min<int>(left, button.right - print.Width());
    // This limit comes last and therefore wins: with the list starting at 275, the 270 above
    // becomes 275, even if the caption then has less room.
    if (has_list)
        left = std::max<int>(left, list.left);
    m_custom_button.SetWindowPos(nullptr, left, button.top, button.right - left, button.Height(),
                                 platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    m_custom_button.SetWindowText(caption.GetString());
    m_custom_button.ShowWindow(platform::SW_SHOW);
}

void CORVAGenericGraphPane::InitSplits()
{
    // Runs at the delayed start and again after each change of the pane's window position, as the
    // stored x values are only good for the layout they were measured in.
    for (auto it = m_splits.begin(); it != m_splits.end();)
    {
        CRect left, right;
        if (!control_rect(it->left_id, left) || !control_rect(it->right_id, right))
        {
            // A split that lacks one of its controls is removed for good. erase returns the next
            // element, so the iterator must not be advanced as well.
            it = m_splits.erase(it);
            continue;
        }
        // The split lies midway in the gap, and the offsets keep the gap exact despite integer
        // division. Edges at 200 and 207 give x = 203 with offsets -3 and 4.
        it->x = (right.left + left.right) / 2;
        it->left_offset = left.right - it->x;
        it->right_offset = right.left - it->x;
        ++it;
    }
}

// Answers an index into m_splits, or -1 for no hit. Where two splits are both in reach, the one
// added first wins.
int CORVAGenericGraphPane::HitSplit(int x) const
{
    for (size_t i = 0; i < m_splits.size(); ++i)
        if (std::abs(m_splits[i].x - x) <= kSplitReach)
            return static_cast<int>(i);
    return -1;
}

bool CORVAGenericGraphPane::OnClientMouse(unsigned message, WPARAM, LPARAM lparam)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    CWnd *dialog = client_dialog();
    if (dialog == nullptr)
        return false;
    switch (message)
    {
    case platform::WM_LBUTTONDOWN:
    {
        // A press during a drag starts no second one; m_dragging is the index of the split being
        // moved and negative when there is none.
        const int hit = m_dragging < 0 ? HitSplit(lparam_point(lparam).x) : -1;
        if (hit < 0)
            return false;
        m_dragging = hit;
        // With the capture, moves and the button's release still arrive when the mouse leaves the
        // dialog.
        dialog->SetCapture();
        return true;
    }
    case platform::WM_MOUSEMOVE:
    {
        if (m_dragging < 0)
            return false;
        vertical_split_info &split = m_splits[static_cast<size_t>(m_dragging)];
        CRect left, right;
        if (!control_rect(split.left_id, left) || !control_rect(split.right_id, right))
            return true;
        const int x = lparam_point(lparam).x;
        // Each control keeps its smallest width.
        if (x < left.left + split.left_min || x > right.right - split.right_min)
            return true;
        // Positions beyond a limit never get here: they are ignored, not clamped, so the controls
        // stay where the last accepted move put them.
        split.x = x;
        // With offsets -3 and 4, an x of 250 ends the left control at 247 and starts the right one
        // at 254, the same gap of 7 as before.
        left.right = x + split.left_offset;
        right.left = x + split.right_offset;
        // GetDlgItem needs no test here, because control_rect has just found both controls.
        dialog->GetDlgItem(static_cast<int>(split.left_id))->MoveWindow(left, true);
        dialog->GetDlgItem(static_cast<int>(split.right_id))->MoveWindow(right, true);
        return true;
    }
    case platform::WM_LBUTTONUP:
        if (m_dragging < 0)
            return false;
        // The drag ends even without a window table, which is needed only to give the capture
        // back.
        m_dragging = -1;
        if (table != nullptr)
            table->release_capture();
        return true;
    case platform::WM_SETCURSOR:
    {
        if (table == nullptr)
            return false;
        // This message carries no mouse position in its parameters, so the cursor's screen
        // position is read and converted before the hit test.
        POINT at = table->cursor_pos();
        dialog->ScreenToClient(&at);
        if (HitSplit(at.x) >= 0)
            platform::ui::set_module_cursor(LoadSplitHorz());
        else
            table->set_cursor(platform::IDC_ARROW);
        return true;
    }
    default:
        return false;
    }
}

LRESULT CORVAGenericGraphPane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == kDelayedInit)
    {
        InitSplits();
        if (auto *own = dynamic_cast<CORVAGenericGraphPropertyImpl *>(m_item.get()))
            own->OnInit();
        return 0;
    }
    if (message == platform::WM_COMMAND)
    {
        const unsigned id = static_cast<unsigned>(wparam & 0xFFFF);
        // An id of 0 means the template has no such button; without the first test a command with
        // id 0 would match it.
        if (m_ids.custom != 0 && id == m_ids.custom)
        {
            OnCustomButton();
            return 0;
        }
        if (m_ids.print != 0 && id == m_ids.print)
        {
            Print();
            return 0;
        }
    }
    // The base class goes first, so that InitSplits measures the controls after whatever the base
    // does with the new position.
    const LRESULT result = CORVAPaneDialog::WindowProc(message, wparam, lparam);
    if (message == platform::WM_WINDOWPOSCHANGED)
        InitSplits();
    else if (message == platform::WM_IDLEUPDATECMDUI)
        OnUpdateCmdUI(this, true);
    return result;
}

bool CORVAGenericGraphPane::Print()
{
    // Before any printer was chosen the chart goes on landscape A4.
    print_settings &settings = application_print_settings();
    // settings is a reference to the application's settings, so a paper chosen here also holds for
    // later printing.
    if (settings.printer.empty() && settings.output_file.empty())
    {
        auto *app = dynamic_cast<CORVAAppBase *>(AfxGetApp());
        if (app == nullptr || !app->SetPrinterMode(DMPAPER_A4, DMORIENT_LANDSCAPE))
        {
            // No default printer to take the mode: the settings every dialog starts from get it.
            settings.paper_size = DMPAPER_A4;
            settings.orientation = DMORIENT_LANDSCAPE;
        }
    }
    // The print dialog and the printing window are this library's.
    scoped_resource_module library(view_module_handle());
    CORVAPrintDialog dialog(0, kPrintFlags, GetSafeHwnd());
    // The chart's title on paper is the pane's caption.
    GetWindowText(dialog.document_title);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // Only the job and the progress window get the untitled name; the chart is drawn with the
    // title as entered, even an empty one.
    const CStringW name = dialog.document_title.IsEmpty() ? CORVAPrintDC::GetUntitledString() : dialog.document_title;
    platform::ui::HDC printer = dialog.GetPrinterDC();
    if (printer == nullptr)
        return false;
    CORVAPrintDC job(printer, true);
    CORVAPrintingDialog printing;
    printing.title = name;
    CWnd *main = AfxGetMainWnd();
    printing.Create(job.dc(), main);
    // A failed start has no document to end. Once it has started, each path ends it: EndDoc(true)
    // after a page failure, EndDoc(false) after a finished page.
    bool ok = job.StartDocW(name.GetString());
    if (ok && !job.StartPage())
    {
        job.EndDoc(true);
        ok = false;
    }
    if (ok)
    {
        CDC &dc = job.dc();
        // The printable area in device pixels: the offset is taken off twice, for both edges. A
        // width of 7000 with an offset of 100 leaves 6800.
        const CSize size(dc.GetDeviceCaps(platform::ui::PHYSICALWIDTH) - 2 * dc.GetDeviceCaps(platform::ui::PHYSICALOFFSETX),
                         dc.GetDeviceCaps(platform::ui::PHYSICALHEIGHT) -
                             2 * dc.GetDeviceCaps(platform::ui::PHYSICALOFFSETY));
        m_graph.DrawDC(dc, dc.GetDeviceCaps(platform::ui::LOGPIXELSX), size, dialog.document_title.GetString(), 200,
                       false, nullptr);
        m_graph.Refresh();
        if (!job.EndPage())
        {
            job.EndDoc(true);
            ok = false;
        }
        else
            ok = job.EndDoc(false);
    }
    // Failures after Create only clear ok and do not return early, so the progress window is taken
    // down on each of those paths.
    if (printing.m_hWnd != nullptr)
        printing.DestroyWindow();
    return ok;
}

void CORVAGenericGraphPane::PostNcDestroy()
{
    // The pane owns itself and has to be allocated with new. The base call comes first because no
    // member may be touched after the delete.
    CORVAPaneDialog::PostNcDestroy();
    delete this;
}
} // namespace ORVA
