// The popup property panel: placement against the work area, the outside click that ends it
// and still reaches the window under it, and its plain menu-coloured face.
#include <orva/ui/property_panel.h>

#include <orva/ui/property_grid_site.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

namespace ORVA
{
// The popup base of dialogs (that of windows is made with the control base).
template class CORVASyncActiveWnd<CORVADialog>;

namespace
{
platform::ui::window_table *panel_table() noexcept
{
    // May be null, so every caller tests the result before using it.
    return platform::ui::window_table::current();
}

// The panel's class: the dialog class's copy with a drop shadow asked for (kept as a class style
// only; the compositor draws any shadow).
void register_panel_class()
{
    // Repeated calls do nothing once the name is found. Copying the dialog class keeps its other
    // settings, so the panel differs from a plain dialog only in name and style bits.
    platform::ui::window_table *t = panel_table();
    if (t == nullptr || t->find_class(CORVAPropertyPanel::class_name) != nullptr)
        return;
    const platform::ui::window_class *dialog = t->find_class(platform::ui::DIALOG_CLASS);
    if (dialog == nullptr)
        return;
    platform::ui::window_class cls = *dialog;
    cls.name = CORVAPropertyPanel::class_name;
    cls.style |= platform::CS_DROPSHADOW | platform::CS_GLOBALCLASS;
    t->register_class(cls);
}
} // namespace

CORVAPropertyPanel::CORVAPropertyPanel(const POINT &pt, CWnd *parent)
    : CORVASyncActiveWnd<CORVADialog>(), m_pos(pt.x, pt.y), m_by_point(true)
{
    m_pParentWnd = parent;
    init_dpi(parent);
}

// With beside 0 the panel opens below rc, otherwise to the right of it. OnInitDialog compares rc
// with the work area, so it must be in screen coordinates.
CORVAPropertyPanel::CORVAPropertyPanel(const RECT &rc, int beside, CWnd *parent)
    : CORVASyncActiveWnd<CORVADialog>(), m_anchor(rc), m_beside(beside)
{
    m_pParentWnd = parent;
    init_dpi(parent);
}

void CORVAPropertyPanel::init_dpi(CWnd *parent)
{
    m_dpi = GetDPI(parent != nullptr ? parent->m_hWnd : nullptr);
}

const std::vector<unsigned char> &CORVAPropertyPanel::panel_template()
{
    // Built on the first call and kept for the rest of the run, so the pointer handed to
    // InitModalIndirect stays valid while the dialog is up. The 200 by 100 size is provisional:
    // OnInitDialog sets the real one.
    static const std::vector<unsigned char> bytes = [] {
        platform::ui::dialog_template t;
        t.extended = false;
        t.style = platform::WS_POPUP | platform::WS_BORDER | platform::DS_SETFONT;
        t.cx = 200;
        t.cy = 100;
        t.window_class = platform::ui::name_or_ordinal::of(u"CORVAPropertyPanel");
        t.point_size = 9;
        t.face = u"MS UI Gothic";
        return platform::ui::write_dialog_template(t);
    }();
    return bytes;
}

intptr_t CORVAPropertyPanel::DoModal()
{
    // The template names this class, so it must be registered before the dialog is created.
    register_panel_class();
    const std::vector<unsigned char> &bytes = panel_template();
    if (!InitModalIndirect(bytes.data(), bytes.size(), m_pParentWnd))
        return -1;
    return CDialog::DoModal();
}

platform::ui::COLORREF CORVAPropertyPanel::GetBackColor() const
{
    return detail::property_sys_color(platform::COLOR_MENU);
}

// True when the last outside click missed rc and the panel was not cancelled through OnCancel. rc
// is in screen coordinates, like m_last_point. The right and bottom edges count as outside: with
// rc from x 100 to 200, a click at x 200 gives true.
bool CORVAPropertyPanel::is_prop_lost_focus(const CRect &rc) const
{
    return !m_cancelled && !rc.PtInRect(m_last_point);
}

void CORVAPropertyPanel::lbuttondown_end(unsigned, CPoint)
{
    // Ends the dialog without going through OnCancel, so m_cancelled stays unset and
    // is_prop_lost_focus can tell an outside click from a cancel.
    EndDialog(platform::IDCANCEL);
}

bool CORVAPropertyPanel::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // Runs before calc_win_size, so what it sets up is in place when the size is asked for.
    on_initdialog();
    const CSize size = calc_win_size();
    RECT work{0, 0, 0, 0};
    if (panel_table() != nullptr)
        work = panel_table()->work_area();
    CPoint at;
    if (m_by_point)
    {
        at = m_pos;
        // Only the bottom edge is checked here. With a work area ending at 1000 and a height of
        // 200, y 850 becomes 800.
        if (at.y + size.cy >= work.bottom)
            at.y = work.bottom - size.cy;
    }
    else if (m_beside == 0)
    {
        at.y = m_anchor.bottom;
        // A panel wider than the anchor lines up with its right edge and grows to the left: for an
        // anchor from 100 to 300, width 250 gives x 50, while width 150 keeps x 100.
        at.x = std::min(m_anchor.left, m_anchor.right - size.cx);
        if (at.y + size.cy >= work.bottom)
            at.y = m_anchor.top - size.cy;
    }
    else
    {
        // The panel overlaps the anchor by 2 pixels on whichever side it opens. Near the bottom it
        // aligns with the anchor's bottom edge instead of its top.
        at.x = m_anchor.right - 2;
        at.y = m_anchor.top;
        if (at.y + size.cy >= work.bottom)
            at.y = m_anchor.bottom - size.cy;
        if (at.x + size.cx >= work.right)
            at.x = m_anchor.left - size.cx + 2;
    }
    SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, platform::SWP_NOZORDER);
    // Capture brings clicks outside the panel to OnWndMsg, which could not end it on them
    // otherwise.
    SetCapture();
    return true;
}

void CORVAPropertyPanel::OnCancel()
{
    m_cancelled = true;
    CORVADialog::OnCancel();
}

bool CORVAPropertyPanel::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto flags = static_cast<unsigned>(wparam);
    // The signed macros matter: under capture, a point left of or above the panel has negative
    // coordinates.
    const CPoint point(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_LBUTTONDOWN: {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point))
        {
            on_lbuttondown(flags, point);
            break;
        }
        POINT screen{point.x, point.y};
        ClientToScreen(&screen);
        // Stored before the dialog is ended, so is_prop_lost_focus has the point once DoModal
        // returns.
        m_last_point = CPoint(screen.x, screen.y);
        lbuttondown_end(flags, point);
        // The click also takes effect where it was made: the window under the point gets it in
        // its own client coordinates once the panel has ended (no input is synthesised).
        if (platform::ui::window_table *t = panel_table())
        {
            // Capture is given up and the panel hidden before the hit test, so that the panel is
            // out of the way of the window below.
            if (t->get_capture() == m_hWnd)
                t->release_capture();
            ShowWindow(platform::SW_HIDE);
            if (HWND target = t->hit_window(screen); target != nullptr && target != m_hWnd)
            {
                POINT local = screen;
                t->screen_to_client(target, local);
                const LPARAM at = platform::MAKELPARAM(local.x, local.y);
                t->post(target, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
                // A state of zero or more means the button is already up again. The target is then
                // sent the release too, or it would wait for one that went elsewhere.
                if (t->get_key_state(platform::VK_LBUTTON) >= 0)
                    t->post(target, platform::WM_LBUTTONUP, 0, at);
            }
        }
        break;
    }
    case platform::WM_LBUTTONUP:
        on_lbuttonup(flags, point);
        break;
    case platform::WM_MOUSEMOVE:
        on_mousemove(flags, point);
        break;
    case platform::WM_ACTIVATE:
        on_activate(platform::LOWORD(wparam), CWnd::FromHandle(reinterpret_cast<HWND>(lparam)),
                    platform::HIWORD(wparam) == 1);
        // Capture may have gone to another window meanwhile, so it is taken again on activation,
        // but not while the panel is disabled.
        if (platform::LOWORD(wparam) != platform::WA_INACTIVE && IsWindowEnabled())
            SetCapture();
        CORVADialog::OnWndMsg(message, wparam, lparam, result);
        FixSysShadow();
        return true;
    case platform::WM_ENTERIDLE:
        CORVADialog::OnWndMsg(message, wparam, lparam, result);
        FixSysShadow();
        return true;
    case platform::WM_ERASEBKGND:
        // Reports the background as erased. WM_PAINT fills the whole client area itself, which
        // avoids a flicker between the two.
        answer = 1;
        break;
    case platform::WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetBackColor());
        platform::ui::CFont *previous = dc.SelectObject(&uiConfig().ui_font());
        on_paint(dc);
        // The shared font is taken out again before the paint DC goes away.
        if (previous != nullptr)
            dc.SelectObject(previous);
        break;
    }
    default:
        return CORVASyncActiveWnd<CORVADialog>::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
