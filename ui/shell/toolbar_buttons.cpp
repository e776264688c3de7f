// Toolbar labels, toolbar combo boxes whose edit reports its keys as commands, and the toolbar
// chooser.
#include <orva/ui/frame_wnd.h>
#include <orva/ui/toolbar_buttons.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
// Supplies three toolbar parts: a label, a combo box button whose edit posts Enter, Escape and
// loss of focus as WM_COMMAND, and a dialog that shows or hides panes. The combo box button makes
// its child windows when it first gets a parent and moves them with its rectangle. Its edit finds
// the combo box through the button and posts to the combo box's owner or parent. The dialog keeps
// pane pointers as item data in its list and applies the check marks on OK.
IMPLEMENT_DYNCREATE(CORVAToolbarLabelButton, CMFCToolBarButton)
IMPLEMENT_DYNCREATE(CORVAToolBarComboBoxButton, CMFCToolBarButton)

namespace
{
// The sign bit of a key state means the key is held, hence the test for a negative value. Without
// a current window table the key counts as up.
bool key_down(int key)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    return table != nullptr && table->get_key_state(key) < 0;
}
} // namespace

// --- Label -------------------------------------------------------------------------------------

CORVAToolbarLabelButton::CORVAToolbarLabelButton(unsigned id, const wchar_t *text) : CMFCToolBarButton(id, -1, text)
{
    m_bText = true;
    m_bImage = false;
}

void CORVAToolbarLabelButton::OnDraw(CDC *dc, const CRect &rect, bool horizontal, bool /*highlight*/)
{
    // The label always looks enabled, whatever the state of its command.
    const unsigned style = m_nStyle;
    m_nStyle &= ~TBBS_DISABLED;
    // The destructor puts the style back even if the drawing throws. CToolCmdUI::Enable works on
    // the button's style, so a lost disabled bit would look like a change at the next update.
    struct restore
    {
        unsigned &field;
        unsigned value;
        ~restore() { field = value; }
    } put_back{m_nStyle, style};
    CMFCToolBarButton::OnDraw(dc, rect, horizontal, false);
}

// --- Combo box ---------------------------------------------------------------------------------

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(unsigned id, int image, uint32_t style, int width)
    : CMFCToolBarButton(id, image), m_combo_style(style), m_width(width)
{
}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton()
{
    // The edit goes first, while the combo box it reports through still exists. A window may
    // already have gone with its parent, so each handle is tested.
    if (m_edit && m_edit->m_hWnd != nullptr)
        m_edit->DestroyWindow();
    if (m_combo && m_combo->m_hWnd != nullptr)
        m_combo->DestroyWindow();
}

CSize CMFCToolBarComboBoxButton::OnCalculateSize(CDC * /*dc*/, const CSize &default_size, bool /*horizontal*/)
{
    return {m_width, default_size.cy};
}

// Creates the child windows once, at the first non-null parent. If the combo box can't be created,
// m_combo is cleared again and a later call retries.
void CMFCToolBarComboBoxButton::OnChangeParentWnd(CWnd *parent)
{
    CMFCToolBarButton::OnChangeParentWnd(parent);
    if (parent == nullptr || m_combo)
        return;
    // An editable combo box is built from two windows: a plain drop-down list and a separate edit
    // laid over it, so that CreateEdit can choose the edit's class.
    const bool editable = (m_combo_style & 3) == platform::CBS_DROPDOWN;
    m_combo = std::make_unique<CComboBox>();
    const uint32_t style = (m_combo_style & ~3u) | platform::CBS_DROPDOWNLIST | platform::WS_CHILD |
                           platform::WS_VISIBLE | platform::WS_VSCROLL;
    if (!m_combo->Create(style, CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + 200), parent, m_nID))
    {
        m_combo.reset();
        return;
    }
    if (editable)
    {
        CRect field = m_rect;
        field.DeflateRect(2, 2);
        // Leaves the drop-down arrow uncovered. A button 100 wide gets an edit of 100 - 4 - 18 =
        // 78, the same width as OnMove's Width() - 22.
        field.right -= 18;
        m_edit.reset(CreateEdit(parent, field, platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL));
    }
}

void CMFCToolBarComboBoxButton::OnMove()
{
    if (m_combo && m_combo->m_hWnd != nullptr)
        m_combo->MoveWindow(m_rect.left, m_rect.top, m_rect.Width(), 200, true);
    if (m_edit && m_edit->m_hWnd != nullptr)
        m_edit->MoveWindow(m_rect.left + 2, m_rect.top + 2, std::max<int>(1, m_rect.Width() - 22),
                           std::max<int>(1, m_rect.Height() - 4), true);
}

// The caller owns the edit returned; on failure it is deleted here and null comes back.
CEdit *CMFCToolBarComboBoxButton::CreateEdit(CWnd *parent, const CRect &rect, uint32_t style)
{
    auto edit = std::make_unique<CMFCToolBarComboBoxEdit>(*this);
    if (!edit->Create(style, rect, parent, m_nID))
        return nullptr;
    return edit.release();
}

CEdit *CORVAToolBarComboBoxButton::CreateEdit(CWnd *parent, const CRect &rect, uint32_t style)
{
    auto edit = std::make_unique<CORVAToolBarComboBoxEdit>(*this);
    if (!edit->Create(style, rect, parent, m_nID))
        return nullptr;
    return edit.release();
}

// Posts rather than sends, so the target handles the command after the edit has finished with the
// current message. True means the message was queued, not that anyone handled it.
bool CORVAToolBarComboBoxEdit::NotifyCommand(unsigned code)
{
    CComboBox *combo = m_combo.GetComboBox();
    if (combo == nullptr || combo->m_hWnd == nullptr)
        return false;
    CWnd *target = combo->GetOwner();
    if (target == nullptr)
        target = combo->GetParent();
    if (target == nullptr)
        return false;
    return target->PostMessage(platform::WM_COMMAND, platform::MAKEWPARAM(m_combo.m_nID, code),
                               reinterpret_cast<LPARAM>(combo->m_hWnd));
}

// The base class sees each message first, and its answer stands unless a command was posted. Enter
// with Alt or Ctrl held, or with the list open, isn't reported.
bool CORVAToolBarComboBoxEdit::PreTranslateMessage(MSG *message)
{
    const bool base = CMFCToolBarComboBoxEdit::PreTranslateMessage(message);
    if (message == nullptr || message->message != platform::WM_KEYDOWN || message->hwnd != m_hWnd)
        return base;
    if (message->wParam == platform::VK_RETURN)
    {
        CComboBox *combo = m_combo.GetComboBox();
        const bool list_open = combo != nullptr && combo->m_hWnd != nullptr && combo->GetDroppedState();
        if (!key_down(platform::VK_MENU) && !key_down(platform::VK_CONTROL) && !list_open &&
            NotifyCommand(kComboEditEnter))
            return true;
    }
    else if (message->wParam == platform::VK_ESCAPE && NotifyCommand(kComboEditEscape))
        return true;
    return base;
}

LRESULT CORVAToolBarComboBoxEdit::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CMFCToolBarComboBoxEdit::WindowProc(message, wparam, lparam);
    if (message == platform::WM_KILLFOCUS)
        NotifyCommand(kComboEditKillFocus);
    return result;
}

// --- Toolbar chooser -----------------------------------------------------------------------------

CORVAToolBarDialog::CORVAToolBarDialog(CORVAModuleMgr &mgr, CWnd *parent)
    : CORVADialog(kTemplateId, parent), m_mgr(mgr)
{
}

intptr_t CORVAToolBarDialog::DoModal()
{
    return DoModalWithViewResources();
}

void CORVAToolBarDialog::insert(CPane *pane)
{
    if (pane == nullptr || pane->m_hWnd == nullptr)
        return;
    CStringW text;
    pane->GetWindowText(text);
    if (text.IsEmpty())
        return;
    // Panes without a window or a title were dropped above, so each row has a pane pointer and a
    // text to show.
    const int index = m_list.InsertItem(m_list.GetItemCount(), text);
    if (index < 0)
        return;
    m_list.SetItemData(index, reinterpret_cast<uintptr_t>(pane));
    // Bits 12 and up hold the state image number: 1 is unchecked, 2 is checked, so a visible pane
    // gets 2 << 12 = 0x2000.
    m_list.SetItemState(index, (pane->IsVisible() ? 2u : 1u) << 12, platform::LVIS_STATEIMAGEMASK);
}

void CORVAToolBarDialog::DoDataExchange(bool save)
{
    // Attaches the list on the first call; later calls find the handle set and skip this.
    if (m_list.m_hWnd == nullptr)
        m_list.SubclassDlgItem(kListId, this);
    if (!save || m_list.m_hWnd == nullptr)
        return;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
    {
        auto *pane = reinterpret_cast<CPane *>(m_list.GetItemData(i));
        if (pane == nullptr)
            continue;
        const bool checked = (m_list.GetItemState(i, platform::LVIS_STATEIMAGEMASK) >> 12) == 2;
        // Panes whose check mark already matches their visibility are left alone.
        if (checked != pane->IsVisible())
            pane->ShowPane(checked, false, false);
    }
}

bool CORVAToolBarDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    DoDataExchange(false);
    if (m_list.m_hWnd == nullptr)
        return true;
    // Set before the rows go in, because insert writes the state image that the check boxes
    // display.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | platform::LVS_EX_CHECKBOXES);
    if (CORVAFrameWnd *frame = m_mgr.frame())
    {
        for (IORVAPane *pane : frame->GetPanes())
            if (pane->ShowInToolBarDialog())
                insert(pane->GetPane());
        for (CORVAToolBar *bar : frame->toolbars().toolbars())
            insert(bar);
    }
    return true;
}

void CORVAToolBarDialog::OnOK()
{
    // The check marks are read from the list window, so this must run before the base class closes
    // the dialog.
    DoDataExchange(true);
    CORVADialog::OnOK();
}
} // namespace ORVA
