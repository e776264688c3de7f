// The configurable toolbars: buttons drawn by the core, hosted controls as child windows, rows
// along the top and bottom of the frame, and the command items of the controls of other parts.
#include <orva/ui/control_base.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/toolbars.h>

#include <orva/ui/shell_draw.h>

#include <platform/ui/menus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace ORVA
{
// Builds toolbars from lists of command items, places them in rows and turns mouse input on them
// into WM_COMMAND for the frame. CORVACustomToolBarMgr::Create makes a bar's window and fills it
// with buttons, LayoutBars works out the docking rectangles, and the bar's WM_SIZE then places the
// buttons. On idle the bar passes each command through a CToolCmdUI, which finds its button again
// by bar and index and changes its style. Button and image sizes are shared by the bars, and
// buttons refer to images by index in one common registry. The control factories must be set
// before the command items that use them are constructed.
IMPLEMENT_DYNCREATE(CMFCToolBarButton, CObject)
IMPLEMENT_DYNAMIC(CORVACustomCmdItem, CObject)

using platform::ui::RGB;
using shell_draw::system_color;

namespace
{
// One pair of sizes for every bar: a call to SetSizes affects bars that already exist, from their
// next layout or paint on.
CSize g_button_size{23, 22};
CSize g_image_size{16, 15};

constexpr int kBorder = 2;
constexpr int kGripper = 7;
constexpr int kSeparatorWidth = 6;
constexpr int kArrowWidth = 12;
} // namespace

// --- Images ----------------------------------------------------------------------------------

CORVAToolBarImages &CORVAToolBarImages::instance()
{
    // Never destroyed: modules forget their image lists here when they go, and a module held by
    // a static application object goes after every function's statics are gone.
    static CORVAToolBarImages *const images = new CORVAToolBarImages;
    return *images;
}

// An existing command keeps its slot and gets a new list and index, so the image numbers that
// buttons hold stay valid. The list pointer is borrowed; its owner must call forget before
// destroying the list.
void CORVAToolBarImages::set_image(unsigned command, CImageList *list, int index)
{
    for (entry &e : m_entries)
        if (e.command == command)
        {
            e.list = list;
            e.index = index;
            return;
        }
    m_entries.push_back({command, list, index});
}

// The result is a position in m_entries, not the index inside the image list; it is what Draw and
// a button's m_iImage expect. -1 means that the command has no image.
int CORVAToolBarImages::GetCmdImage(unsigned command) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].command == command)
            return static_cast<int>(i);
    return -1;
}

// Returns false without drawing for a number out of range or an entry whose list has been
// forgotten, so buttons may keep their number after a module has gone.
bool CORVAToolBarImages::Draw(CDC *dc, int image, POINT point, bool disabled) const
{
    if (dc == nullptr || image < 0 || static_cast<size_t>(image) >= m_entries.size())
        return false;
    const entry &e = m_entries[static_cast<size_t>(image)];
    if (e.list == nullptr)
        return false;
    return e.list->Draw(dc, e.index, point,
                        disabled ? platform::ui::ILD_BLEND50 : platform::ui::ILD_TRANSPARENT);
}

// Clears the pointer but keeps the entry: erasing it would shift the later entries, and buttons
// would show the images of other commands.
void CORVAToolBarImages::forget(const CImageList *list)
{
    for (entry &e : m_entries)
        if (e.list == list)
            e.list = nullptr;
}

// Image numbers handed out earlier lose their meaning here. Buttons that stay alive need a new
// number from GetCmdImage once entries are added again.
void CORVAToolBarImages::clear()
{
    m_entries.clear();
}

// --- Buttons ---------------------------------------------------------------------------------

CMFCToolBarButton::CMFCToolBarButton(unsigned id, int image, const wchar_t *text)
    : m_nID(id), m_iImage(image), m_strText(text != nullptr ? text : L"")
{
}

CMFCToolBarButton::~CMFCToolBarButton() = default;

// With a default size of 23 by 22 and a text 50 wide, the text part is 58. A button with an image
// becomes 23 + 58 = 81 wide, one without an image max(58, 23) = 58.
CSize CMFCToolBarButton::OnCalculateSize(CDC * /*dc*/, const CSize &default_size, bool /*horizontal*/)
{
    if (IsSeparator())
        return {kSeparatorWidth, default_size.cy};
    CSize size = default_size;
    if (m_bText && !m_strText.IsEmpty())
    {
        const int text = shell_draw::ui_text_width(m_strText) + 8;
        size.cx = m_iImage >= 0 && m_bImage ? size.cx + text : std::max<int>(text, size.cx);
    }
    return size;
}

void CMFCToolBarButton::OnChangeParentWnd(CWnd *parent)
{
    m_parent = parent;
}

// m_rect is stored before the two calls because the overrides of OnMove and OnSize read it to
// place their child windows. OnMove runs even if nothing changed, OnSize only for a new width or
// height.
void CMFCToolBarButton::SetRect(const CRect &rect)
{
    const bool sized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
    m_rect = rect;
    OnMove();
    if (sized)
        OnSize(rect.Width());
}

void CMFCToolBarButton::OnDraw(CDC *dc, const CRect &rect, bool /*horizontal*/, bool highlight)
{
    const bool disabled = (m_nStyle & TBBS_DISABLED) != 0;
    if (IsSeparator())
    {
        // Two lines, one dark and one white, look like a groove. In a separator from 0 to 6 they
        // stand at x = 2 and x = 3.
        const int x = (rect.left + rect.right) / 2 - 1;
        dc->FillSolidRect(x, rect.top + 2, 1, rect.Height() - 4, system_color(platform::COLOR_BTNSHADOW));
        dc->FillSolidRect(x + 1, rect.top + 2, 1, rect.Height() - 4, RGB(255, 255, 255));
        return;
    }
    // The checked or pressed face takes precedence over the hover frame, and a disabled button
    // gets no hover frame.
    if ((m_nStyle & (TBBS_CHECKED | TBBS_PRESSED)) != 0)
    {
        dc->FillSolidRect(&rect, RGB(204, 228, 247));
        dc->Draw3dRect(&rect, system_color(platform::COLOR_HIGHLIGHT),
                       system_color(platform::COLOR_HIGHLIGHT));
    }
    else if (highlight && !disabled)
        dc->Draw3dRect(&rect, system_color(platform::COLOR_BTNSHADOW),
                       system_color(platform::COLOR_BTNSHADOW));
    int text_left = rect.left + 4;
    if (m_bImage && m_iImage >= 0)
    {
        // The image is centred in a cell of the standard button width, not in the whole rectangle,
        // which leaves the rest for the text. With 23 by 22 buttons and 16 by 15 images the offset
        // is 3 both ways.
        const POINT at{rect.left + (g_button_size.cx - g_image_size.cx) / 2,
                       rect.top + (rect.Height() - g_image_size.cy) / 2};
        CORVAToolBarImages::instance().Draw(dc, m_iImage, at, disabled);
        text_left = rect.left + g_button_size.cx;
    }
    // A button without an image shows its caption even when m_bText is off, as it would otherwise
    // be blank.
    if ((m_bText || m_iImage < 0) && !m_strText.IsEmpty())
    {
        CRect text_rect(text_left, rect.top, rect.right - 2, rect.bottom);
        dc->SetBkMode(platform::ui::TRANSPARENT);
        dc->SetTextColor(disabled ? system_color(platform::COLOR_GRAYTEXT) : RGB(0, 0, 0));
        std::wstring shown(m_strText.GetString());
        // The access-key marks are not shown on a button.
        shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
        dc->DrawText(std::wstring_view(shown), &text_rect,
                     platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
    }
}

CMFCToolBarMenuButton::CMFCToolBarMenuButton(unsigned id, CORVAMenu menu, int image, const wchar_t *text)
    : CMFCToolBarButton(id, image, text), m_menu(std::move(menu))
{
}

// Adds the arrow's strip to the plain button's size; OnDraw takes the same width off again, so the
// two must change together.
CSize CMFCToolBarMenuButton::OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal)
{
    CSize size = CMFCToolBarButton::OnCalculateSize(dc, default_size, horizontal);
    size.cx += kArrowWidth;
    return size;
}

void CMFCToolBarMenuButton::OnDraw(CDC *dc, const CRect &rect, bool horizontal, bool highlight)
{
    CRect face = rect;
    // The base class draws only the part left of the arrow, so the checked or hover frame doesn't
    // surround the arrow.
    face.right -= kArrowWidth;
    CMFCToolBarButton::OnDraw(dc, face, horizontal, highlight);
    const int cx = rect.right - kArrowWidth / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    const platform::ui::COLORREF ink =
        (m_nStyle & TBBS_DISABLED) != 0 ? system_color(platform::COLOR_GRAYTEXT) : RGB(0, 0, 0);
    // Three rows of 5, 3 and 1 pixels form a triangle that points down. With rect.right = 100, cx
    // is 94 and the rows start at 92, 93 and 94.
    for (int row = 0; row < 3; ++row)
        dc->FillSolidRect(cx - 2 + row, cy - 1 + row, 5 - 2 * row, 1, ink);
}

// Id 0 keeps HitTest and OnUpdateCmdUI away from it, so it takes up its width without acting as a
// command.
CSeparatorButton::CSeparatorButton(int width) : CMFCToolBarButton(0, -1), m_width(width) {}

CSize CSeparatorButton::OnCalculateSize(CDC * /*dc*/, const CSize &default_size, bool /*horizontal*/)
{
    return {m_width, default_size.cy};
}

CORVACustomToolBarButton::CORVACustomToolBarButton(unsigned id, CORVACustomCmdItem *control)
    : CMFCToolBarButton(id, -1), m_control(control)
{
}

// The button owns its control from construction on. Whoever passes one in must give up its own
// pointer, as CORVACustomToolBarMgr::Create does.
CORVACustomToolBarButton::~CORVACustomToolBarButton()
{
    delete m_control;
}

CSize CORVACustomToolBarButton::OnCalculateSize(CDC * /*dc*/, const CSize &default_size, bool /*horizontal*/)
{
    return m_control != nullptr ? CSize(m_control->ItemSize(default_size)) : default_size;
}

// The control's window can only be created once there is a parent. On insertion m_rect is usually
// still empty; the real position arrives later through AdjustLayout and SetRect.
void CORVACustomToolBarButton::OnChangeParentWnd(CWnd *parent)
{
    CMFCToolBarButton::OnChangeParentWnd(parent);
    if (m_control != nullptr && parent != nullptr)
    {
        m_control->CreateItem(m_rect, parent, m_nID);
        m_control->SetRect(m_rect);
    }
}

void CORVACustomToolBarButton::OnMove()
{
    if (m_control != nullptr)
        m_control->SetRect(m_rect);
}

void CORVACustomToolBarButton::OnSize(int /*size*/)
{
    if (m_control != nullptr)
        m_control->SetRect(m_rect);
}

void CORVACustomToolBarButton::SetStyle(unsigned style)
{
    // The exclusive or leaves the bits that differ, so the control hears of a change once and not
    // on each idle update. Going from style 0 to TBBS_DISABLED calls Enable(false) and leaves the
    // check alone.
    const unsigned changed = style ^ m_nStyle;
    if (m_control != nullptr)
    {
        if ((changed & TBBS_DISABLED) != 0)
            m_control->Enable((style & TBBS_DISABLED) == 0);
        if ((changed & TBBS_CHECKED) != 0)
            m_control->SetCheck((style & TBBS_CHECKED) != 0);
    }
    m_nStyle = style;
}

// --- Command updates of buttons ----------------------------------------------------------------

namespace
{
// Gives null if the update isn't for a toolbar or the index is out of range; set_button_style then
// does nothing.
CMFCToolBarButton *updated_button(const CCmdUI &ui)
{
    auto *bar = dynamic_cast<CORVAToolBar *>(ui.m_pOther);
    return bar != nullptr ? bar->GetButton(static_cast<int>(ui.m_nIndex)) : nullptr;
}

void set_button_style(const CCmdUI &ui, unsigned remove, unsigned add)
{
    CMFCToolBarButton *button = updated_button(ui);
    if (button == nullptr)
        return;
    const unsigned style = (button->GetStyle() & ~remove) | add;
    // Updates run again on each idle pass. Without this comparison every pass would invalidate the
    // buttons and the bar would keep repainting.
    if (style != button->GetStyle())
    {
        button->SetStyle(style);
        if (ui.m_pOther->m_hWnd != nullptr)
            ui.m_pOther->InvalidateRect(&button->Rect(), true);
    }
}
} // namespace

void CToolCmdUI::Enable(bool on)
{
    // The answer is kept in m_state as well as in the button's style, so it can be read back even
    // when there is no button behind the update.
    m_state.enable_set = true;
    m_state.enabled = on;
    // As in MFC, this flag tells DoUpdate that a handler has decided on the state, so that the
    // command isn't disabled for lack of one.
    m_bEnableChanged = true;
    set_button_style(*this, TBBS_DISABLED, on ? 0 : TBBS_DISABLED);
}

void CToolCmdUI::SetCheck(int check)
{
    m_state.check_set = true;
    m_state.check = check;
    // A button has no third look: any non-zero value, such as 2 for indeterminate, shows as
    // checked, while m_state.check keeps the exact value.
    set_button_style(*this, TBBS_CHECKED, check != 0 ? TBBS_CHECKED : 0);
}

// --- The toolbar window ----------------------------------------------------------------------

CORVAToolBar::CORVAToolBar(CORVAModuleMgr &mgr, uint32_t alignment, bool new_row)
    : m_new_row(new_row), m_alignment(alignment), m_mgr(&mgr)
{
}

// The window has to go here and not in a base destructor: messages sent during its destruction
// still reach this class's WindowProc, with m_buttons intact.
CORVAToolBar::~CORVAToolBar()
{
    // The hosted controls' windows go with the bar's window; the buttons then delete the controls.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CORVAToolBar::SetSizes(CSize button, CSize image)
{
    g_button_size = button;
    g_image_size = image;
}

CSize CORVAToolBar::GetButtonSize()
{
    return g_button_size;
}

CSize CORVAToolBar::GetImageSize()
{
    return g_image_size;
}

// Buttons may be inserted before or after this call. Those already present get their parent here,
// later ones in InsertButton, so hosted controls are created either way.
bool CORVAToolBar::CreateEx(CORVAFrameWnd *frame, uint32_t /*style*/, unsigned id)
{
    m_frame = frame;
    // The bar stays hidden until the row layout docks it.
    if (!CWnd::CreateEx(0, nullptr, L"",
                        platform::WS_CHILD | platform::WS_CLIPCHILDREN | platform::WS_CLIPSIBLINGS,
                        CRect(0, 0, 0, 0), frame, id))
        return false;
    for (auto &button : m_buttons)
        button->OnChangeParentWnd(this);
    return true;
}

// Takes ownership of the button. A negative index or one past the end appends, and the position
// actually used is returned; -1 means that the button was null.
int CORVAToolBar::InsertButton(CMFCToolBarButton *button, int index)
{
    if (button == nullptr)
        return -1;
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_buttons.insert(m_buttons.begin() + index, std::unique_ptr<CMFCToolBarButton>(button));
    if (m_hWnd != nullptr)
        button->OnChangeParentWnd(this);
    return index;
}

int CORVAToolBar::InsertSeparator(int index)
{
    auto *separator = new CMFCToolBarButton(0, -1);
    separator->m_nStyle = TBBS_SEPARATOR;
    return InsertButton(separator, index);
}

CMFCToolBarButton *CORVAToolBar::GetButton(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].get() : nullptr;
}

// Finds the first match if a command is on the bar more than once. Separators and gaps have id 0,
// so a search for 0 finds the first of those.
int CORVAToolBar::CommandToIndex(unsigned id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)]->m_nID == id)
            return i;
    return -1;
}

// Needs no window, so LayoutBars can measure bars before placing them. Three plain buttons of 23
// by 22 give 9 + 69 + 2 = 80 wide and 22 + 4 = 26 high.
CSize CORVAToolBar::CalcFixedLayout(bool /*stretch*/, bool horizontal)
{
    int width = kBorder + kGripper;
    int height = g_button_size.cy;
    for (auto &button : m_buttons)
    {
        const CSize size = button->OnCalculateSize(nullptr, g_button_size, horizontal);
        width += size.cx;
        height = std::max<int>(height, size.cy);
    }
    return {width + kBorder, height + 2 * kBorder};
}

// Must add up the same widths as CalcFixedLayout, or the last buttons would not fit the bar.
// SetRect also moves the windows of hosted controls.
void CORVAToolBar::AdjustLayout()
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    int x = kBorder + kGripper;
    for (auto &button : m_buttons)
    {
        const CSize size = button->OnCalculateSize(nullptr, g_button_size, true);
        // Centres each button vertically but not above the border: in a bar 40 high a button of 22
        // starts at 9, in one 26 high at 2. Without a window the height is 0 and the border
        // decides.
        const int top = std::max(kBorder, (client.Height() - size.cy) / 2);
        button->SetRect(CRect(x, top, x + size.cx, top + size.cy));
        x += size.cx;
    }
}

// Disabled buttons are found too, so that they still show their tip and prompt; WM_LBUTTONDOWN
// rejects them itself.
int CORVAToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        const CMFCToolBarButton &button = *m_buttons[static_cast<size_t>(i)];
        if (button.Rect().PtInRect(point) && !button.IsSeparator() && button.m_nID != 0)
            return i;
    }
    return -1;
}

void CORVAToolBar::hover(int index, CPoint point)
{
    // Mouse moves arrive in quick succession; going on only when the button changes keeps the
    // prompt from being sent again and the tip from being restarted on each move.
    if (index == m_hover)
        return;
    m_hover = index;
    CWnd *frame = m_frame != nullptr ? static_cast<CWnd *>(m_frame) : GetParent();
    const CMFCToolBarButton *button = index >= 0 ? m_buttons[static_cast<size_t>(index)].get() : nullptr;
    // The command's prompt while the pointer is over its button, the idle text after.
    if (frame != nullptr)
        frame->SendMessage(platform::WM_SETMESSAGESTRING,
                           button != nullptr ? button->m_nID : AFX_IDS_IDLEMESSAGE);
    if (button == nullptr)
    {
        if (m_tip != nullptr && m_hWnd != nullptr)
            m_tip->hide();
        return;
    }
    platform::ui::TRACKMOUSEEVENT leave;
    // Windows reports leaving the window once per request, so it is asked for again at each new
    // button. Without WM_MOUSELEAVE the tip and prompt would stay after the pointer has left the
    // bar.
    leave.dwFlags = platform::TME_LEAVE;
    leave.hwndTrack = m_hWnd;
    TrackMouseEvent(&leave);
    CStringW text;
    OnUserToolTip(const_cast<CMFCToolBarButton *>(button), text);
    // The caption's access-key marks are not shown ("&&" is one "&").
    CStringW shown;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == L'&')
        {
            if (i + 1 < text.GetLength() && text[i + 1] == L'&')
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    // Moving from a button with a caption to one without must take the old tip away, as nothing
    // would replace it.
    if (shown.IsEmpty())
    {
        if (m_tip != nullptr)
            m_tip->hide();
        return;
    }
    // The tip window is made for the first button that has a text. If that fails the pointer is
    // cleared, so a later hover tries again and the mouse handlers see no tip.
    if (m_tip == nullptr)
    {
        m_tip = std::make_unique<CORVAToolTipCtrl>();
        if (!m_tip->create(this))
        {
            m_tip.reset();
            return;
        }
        m_tip->set_delay_show_interval(500);
    }
    CORVAToolTipCtrl::tooltip_info info;
    // The key counts from 1, so the first button's key differs from zero.
    info.key = index + 1;
    info.title = shown;
    info.tool_rect = button->Rect();
    // The tip follows the pointer horizontally but stays 4 pixels below the button, so it doesn't
    // cover the button.
    m_tip->set_order_position(CPoint(point.x, button->Rect().bottom + 4), CORVAToolTipCtrl::tt_bottom_right);
    m_tip->set_tooltip_info(info, true);
}

// Ids below kFirstCommandId and commands the module manager doesn't know leave the text empty, for
// which hover shows no tip. A command without a caption falls back on its name.
bool CORVAToolBar::OnUserToolTip(CMFCToolBarButton *button, CStringW &text) const
{
    text.Empty();
    if (button != nullptr && button->m_nID >= kFirstCommandId && m_mgr != nullptr)
        if (const ORVACommandInfo *info = m_mgr->FindCommandInfo(button->m_nID))
            text = info->caption.IsEmpty() ? info->name : info->caption;
    return true;
}

void CORVAToolBar::OnUpdateCmdUI(CCmdTarget *target, bool disable_if_no_handler)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        const CMFCToolBarButton &button = *m_buttons[static_cast<size_t>(i)];
        if (button.IsSeparator() || button.m_nID == 0)
            continue;
        CToolCmdUI ui;
        ui.m_nID = button.m_nID;
        // The index and the bar are the way back to the button: updated_button uses them for the
        // style, and the manager's UpdateToolBarImage and GetCustomCmdItem for a handler that
        // wants the button itself.
        ui.m_nIndex = static_cast<unsigned>(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, disable_if_no_handler);
    }
}

void CORVAToolBar::paint(CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    CORVAVisualManager::GetInstance()->OnFillBarBackground(&dc, this, client, CRect());
    // The gripper: a dotted column at the left.
    for (int y = client.top + 4; y < client.bottom - 4; y += 3)
        dc.FillSolidRect(kBorder + 2, y, 2, 2, system_color(platform::COLOR_BTNSHADOW));
    for (int i = 0; i < GetCount(); ++i)
    {
        CMFCToolBarButton &button = *m_buttons[static_cast<size_t>(i)];
        // The highlight goes to the button held down by the mouse, not to the one under the
        // pointer, so hovering needs no repaint.
        button.OnDraw(&dc, button.Rect(), true, i == m_pressed);
    }
}

LRESULT CORVAToolBar::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_PAINT:
        shell_draw::paint_window(*this, [this](CDC &dc) { paint(dc); });
        return 0;
    case platform::WM_ERASEBKGND:
        // Claims the background as erased: paint fills the whole client area itself, and erasing
        // first would flicker.
        return 1;
    case platform::WM_SIZE:
        AdjustLayout();
        Invalidate();
        break;
    case platform::WM_IDLEUPDATECMDUI:
        // Hidden bars are skipped; their buttons catch up at the first idle update after the bar
        // is shown.
        if (IsWindowVisible())
            OnUpdateCmdUI(m_frame != nullptr ? static_cast<CCmdTarget *>(m_frame) : GetParent(), true);
        return 0;
    case platform::WM_NOTIFY:
    {
        // A value box on the bar offers its value to its parent, the bar; the command belongs to
        // the frame (and the modules behind it), which answers whether it takes the value.
        CWnd *target = m_frame != nullptr ? static_cast<CWnd *>(m_frame) : GetParent();
        if (target != nullptr && lparam != 0)
            return target->SendMessage(message, wparam, lparam);
        break;
    }
    case platform::WM_MOUSEACTIVATE:
    {
        // A click on the bar's own buttons leaves the keyboard focus where it is, so that the
        // running tool keeps its keys (Ctrl+Z, Escape); a value box on the bar takes it.
        const platform::ui::window_table &table = platform::ui::table();
        if (table.window_from_point(table.cursor_pos()) == m_hWnd)
            return platform::MA_NOACTIVATE;
        break;
    }
    case platform::WM_LBUTTONDOWN:
    {
        // A press ends the tip, shown or about to show: a drop-down opened now would have it
        // over its first entry, where nothing moves the pointer off the button to take it away.
        if (m_tip != nullptr)
            m_tip->hide();
        // The casts to short keep the sign of each coordinate: a low word of 0xFFFE is -2, not
        // 65534.
        const CPoint point(static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF));
        m_pressed = HitTest(point);
        // A disabled button doesn't take the press, so the release that follows finds m_pressed at
        // -1 and sends no command.
        if (m_pressed >= 0 && (m_buttons[static_cast<size_t>(m_pressed)]->GetStyle() & TBBS_DISABLED) != 0)
            m_pressed = -1;
        if (m_pressed >= 0)
        {
            CMFCToolBarButton &button = *m_buttons[static_cast<size_t>(m_pressed)];
            if (auto *menu_button = dynamic_cast<CMFCToolBarMenuButton *>(&button);
                menu_button != nullptr && menu_button->menu() != nullptr)
            {
                // The drop-down opens at the button's lower left corner; its choice comes to the frame.
                POINT corner{button.Rect().left, button.Rect().bottom};
                ClientToScreen(&corner);
                // Cleared before the menu opens, because the menu has its own message loop and may
                // take the button release. Otherwise the button would still count as pressed after
                // the menu closes.
                m_pressed = -1;
                platform::ui::TrackPopupMenu(menu_button->menu(), 0, corner.x, corner.y,
                                             m_frame != nullptr ? m_frame->m_hWnd : GetParent()->m_hWnd);
                return 0;
            }
            InvalidateRect(&button.Rect(), true);
        }
        return 0;
    }
    case platform::WM_MOUSEMOVE:
    {
        const CPoint point(static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF));
        hover(HitTest(point), point);
        break;
    }
    case platform::WM_MOUSELEAVE:
        hover(-1, CPoint());
        break;
    case platform::WM_LBUTTONUP:
    {
        const CPoint point(static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF));
        // The press is cleared before the command is sent: the handler may open a dialog or cause
        // a repaint, and the button must not look held down meanwhile.
        const int pressed = m_pressed;
        m_pressed = -1;
        if (pressed >= 0)
        {
            InvalidateRect(&m_buttons[static_cast<size_t>(pressed)]->Rect(), true);
            // The command goes out only if the release is over the button that was pressed, so the
            // user can cancel by moving away first.
            if (HitTest(point) == pressed)
            {
                CWnd *target = m_frame != nullptr ? static_cast<CWnd *>(m_frame) : GetParent();
                target->SendMessage(platform::WM_COMMAND, m_buttons[static_cast<size_t>(pressed)]->m_nID, 0);
            }
        }
        return 0;
    }
    default:
        break;
    }
    return CPane::WindowProc(message, wparam, lparam);
}

// --- The toolbar manager -----------------------------------------------------------------------

CORVACustomToolBarMgr::~CORVACustomToolBarMgr()
{
    // Bars without the flag belong to someone else. The manager holds bare pointers, so such a bar
    // must not be used through it after its owner has deleted it.
    for (CORVAToolBar *bar : m_toolbars)
        if (bar->m_delete_with_manager)
            delete bar;
}

bool CORVACustomToolBarMgr::Create(CORVAFrameWnd &frame, CORVAModuleMgr &mgr, const wchar_t *caption,
                                   std::vector<CORVACustomToolBarItem> &items, uint32_t alignment,
                                   bool new_row)
{
    auto *bar = new CORVAToolBar(mgr, alignment, new_row);
    // The other overload can fail only before it touches the items, so the bar is deleted here
    // while the hosted controls still belong to the caller's items.
    if (!Create(frame, mgr, bar, caption, items))
    {
        delete bar;
        return false;
    }
    return true;
}

// On failure the bar stays with the caller; on success it joins m_toolbars. Its docking rectangle
// isn't set here, so LayoutBars has to run afterwards.
bool CORVACustomToolBarMgr::Create(CORVAFrameWnd &frame, CORVAModuleMgr & /*mgr*/, CORVAToolBar *bar,
                                   const wchar_t *caption, std::vector<CORVACustomToolBarItem> &items)
{
    if (bar == nullptr || !bar->CreateEx(&frame, 0x50402834, AFX_IDW_TOOLBAR))
        return false;
    const int dpi = frame.dpi();
    // Scales the 96 dpi button size: at 144 dpi 144 * 23 / 96 gives 34 and 144 * 22 / 96 gives 33.
    // The image size stays at 16 by 15.
    CORVAToolBar::SetSizes(CSize(dpi * 23 / 96, dpi * 22 / 96), CSize(16, 15));
    bar->SetWindowText(caption != nullptr ? caption : L"");
    for (CORVACustomToolBarItem &item : items)
    {
        // An item without a command is a space: a positive width makes a gap of that size,
        // anything else the drawn separator.
        if (item.command == nullptr)
        {
            if (item.width > 0)
                bar->InsertButton(new CSeparatorButton(item.width));
            else
                bar->InsertSeparator(-1);
            continue;
        }
        if (item.control != nullptr)
        {
            bar->InsertButton(new CORVACustomToolBarButton(item.command->id, item.control));
            // The button now owns the control. Clearing the item's pointer keeps the item from
            // deleting or reusing it.
            item.control = nullptr;
            continue;
        }
        const CStringW &text = item.command->caption.IsEmpty() ? item.command->name : item.command->caption;
        const int image = CORVAToolBarImages::instance().GetCmdImage(item.command->id);
        if (item.menu.hMenu() != nullptr)
            bar->InsertButton(new CMFCToolBarMenuButton(item.command->id, item.menu, image, text));
        else
            bar->InsertButton(new CMFCToolBarButton(item.command->id, image, text));
    }
    bar->m_docked = true;
    bar->ShowWindow(platform::SW_SHOWNA);
    m_toolbars.push_back(bar);
    return true;
}

// Both edges are computed before the frame is asked to lay itself out, since the overload below
// only stores rectangles and moves no window.
void CORVACustomToolBarMgr::LayoutBars(CORVAFrameWnd &frame, int width)
{
    LayoutBars(frame, width, kToolBarAlignTop);
    LayoutBars(frame, width, kToolBarAlignBottom);
    frame.RecalcLayout();
}

// Places the bars of one edge from left to right, in the order they were added. The rectangles
// start at (0, 0) for either edge, so they are relative to that edge's block of rows and not to
// the frame.
void CORVACustomToolBarMgr::LayoutBars(CORVAFrameWnd & /*frame*/, int width, uint32_t alignment)
{
    std::vector<CORVAToolBar *> bars;
    for (CORVAToolBar *bar : m_toolbars)
        if (bar->alignment() == alignment)
        {
            bar->m_docked = false;
            bars.push_back(bar);
        }
    const int limit = width;
    CORVAToolBar *previous = nullptr;
    CORVAToolBar *row_first = nullptr;
    for (CORVAToolBar *bar : bars)
    {
        const CSize size = bar->CalcFixedLayout(false, true);
        CRect rect;
        if (previous == nullptr)
        {
            rect = CRect(0, 0, size.cx, size.cy);
            row_first = bar;
        }
        else if (bar->new_row() || previous->m_dock_rect.right + size.cx >= limit)
        {
            // The new row starts at the lower edge of the previous row's first bar, which is why
            // row_first is kept beside previous.
            rect = CRect(0, row_first->m_dock_rect.bottom, size.cx, row_first->m_dock_rect.bottom + size.cy);
            row_first = bar;
        }
        else
            rect = CRect(previous->m_dock_rect.right, previous->m_dock_rect.top,
                         previous->m_dock_rect.right + size.cx, previous->m_dock_rect.top + size.cy);
        bar->m_dock_rect = rect;
        bar->m_docked = true;
        previous = bar;
    }
}

// Rows grow downwards from 0, so the largest bottom edge is the height of the whole block. Without
// a visible docked bar on that edge the result is 0.
int CORVACustomToolBarMgr::rows_height(uint32_t alignment) const
{
    int height = 0;
    for (const CORVAToolBar *bar : m_toolbars)
        if (bar->alignment() == alignment && bar->m_docked && bar->IsVisible())
            height = std::max<int>(height, bar->m_dock_rect.bottom);
    return height;
}

// Compares pointers, so an update for a menu, or for a bar that this manager doesn't hold, gives
// null.
CORVAToolBar *CORVACustomToolBarMgr::find_bar(const CCmdUI *ui) const
{
    if (ui == nullptr || ui->m_pOther == nullptr)
        return nullptr;
    for (CORVAToolBar *bar : m_toolbars)
        if (bar == ui->m_pOther)
            return bar;
    return nullptr;
}

// True means that the button was found, even if its image was already the right one. A command
// without an image gives -1, which takes the image off the button.
bool CORVACustomToolBarMgr::UpdateToolBarImage(CCmdUI *ui, int image_command_id)
{
    CORVAToolBar *bar = find_bar(ui);
    CMFCToolBarButton *button = bar != nullptr ? bar->GetButton(static_cast<int>(ui->m_nIndex)) : nullptr;
    if (button == nullptr)
        return false;
    const int image = CORVAToolBarImages::instance().GetCmdImage(static_cast<unsigned>(image_command_id));
    if (image != button->m_iImage)
    {
        button->m_iImage = image;
        bar->InvalidateRect(&button->Rect(), true);
        // Repaints at once instead of waiting for the next WM_PAINT, so the new image shows even
        // if the caller stays busy.
        bar->UpdateWindow();
    }
    return true;
}

// Lets an update handler reach the control behind its command. An ordinary button gives null, so
// callers must test the result. The button keeps ownership.
CORVACustomCmdItem *CORVACustomToolBarMgr::GetCustomCmdItem(CCmdUI *ui) const
{
    CORVAToolBar *bar = find_bar(ui);
    CMFCToolBarButton *button = bar != nullptr ? bar->GetButton(static_cast<int>(ui->m_nIndex)) : nullptr;
    auto *custom = dynamic_cast<CORVACustomToolBarButton *>(button);
    return custom != nullptr ? custom->GetCustomCmdItem() : nullptr;
}

// Walks the bars for hosted controls of one command, which may sit on several bars. It keeps an
// iterator into the manager's list and a button count, so neither bars nor buttons may be added
// while it is in use.
CORVACustomCmdItemEnumerator::CORVACustomCmdItemEnumerator(const CORVACustomToolBarMgr &mgr,
                                                           unsigned command_id)
    : m_mgr(mgr), m_position(mgr.toolbars().begin()), m_command(command_id)
{
    if (m_position != m_mgr.toolbars().end())
    {
        m_bar = *m_position;
        m_count = m_bar->GetCount();
    }
}

CORVACustomCmdItem *CORVACustomCmdItemEnumerator::GetNext()
{
    while (m_bar != nullptr)
    {
        // m_index keeps its place between calls, so the search resumes after the last control
        // returned.
        while (++m_index < m_count)
        {
            auto *button = dynamic_cast<CORVACustomToolBarButton *>(m_bar->GetButton(m_index));
            if (button != nullptr && button->m_nID == m_command)
                return button->GetCustomCmdItem();
        }
        if (++m_position == m_mgr.toolbars().end())
        {
            // A null bar marks the end, so further calls return null without touching the iterator
            // again.
            m_bar = nullptr;
            break;
        }
        m_bar = *m_position;
        m_count = m_bar->GetCount();
        m_index = -1;
    }
    return nullptr;
}

// --- The command items of the controls of other parts ------------------------------------------

namespace
{
// An item constructed while its factory is empty has no control: its methods then do nothing, and
// CreateItem returns false.
ratio_ctrl_factory g_ratio_factory;
datetime_ctrl_factory g_datetime_factory;
animation_slider_factory g_slider_factory;

// Layout may run before the control has a window, or after its creation failed; the move is
// skipped then.
void move_control(CWnd *window, const CRect &rect)
{
    if (window != nullptr && window->m_hWnd != nullptr)
        window->MoveWindow(rect, true);
}
} // namespace

ratio_ctrl_factory set_ratio_ctrl_factory(ratio_ctrl_factory factory)
{
    // After the swap the parameter holds the previous factory, which is returned so that the
    // caller can put it back. Existing items keep the control they have.
    std::swap(g_ratio_factory, factory);
    return factory;
}
datetime_ctrl_factory set_datetime_ctrl_factory(datetime_ctrl_factory factory)
{
    std::swap(g_datetime_factory, factory);
    return factory;
}
animation_slider_factory set_animation_slider_factory(animation_slider_factory factory)
{
    std::swap(g_slider_factory, factory);
    return factory;
}

IMPLEMENT_DYNCREATE(CORVARatioCmdItem, CORVACustomCmdItem)
IMPLEMENT_DYNCREATE(CORVADateTimeCmdItem, CORVACustomCmdItem)
IMPLEMENT_DYNCREATE(CORVAAnimationSliderCmdItem, CORVACustomCmdItem)

CORVARatioCmdItem::CORVARatioCmdItem()
{
    // The control object exists from here on, but its window only after CreateItem. ItemSize needs
    // the object earlier, to measure the caption.
    if (g_ratio_factory)
        m_ctrl = g_ratio_factory();
}
CORVARatioCmdItem::~CORVARatioCmdItem() = default;

void CORVARatioCmdItem::InitItem(const ORVACommandInfo *command,
                                 const xml::named_node_map_ptr & /*attributes*/)
{
    // Has to run before ItemSize and CreateItem, as both use the caption stored here.
    if (command != nullptr)
        m_caption = command->caption;
}

SIZE CORVARatioCmdItem::ItemSize(const CSize &default_size)
{
    // Without a control the width is 0, so the item takes no room on the bar.
    return {m_ctrl ? m_ctrl->CalcWidth(m_caption) : 0, default_size.cy};
}

bool CORVARatioCmdItem::CreateItem(const CRect &rect, CWnd *parent, unsigned id)
{
    if (!m_ctrl || !m_ctrl->Create(rect, parent, id))
        return false;
    m_ctrl->SetCaption(m_caption);
    m_ctrl->window()->Invalidate(true);
    return true;
}

void CORVARatioCmdItem::Enable(bool enable)
{
    if (m_ctrl && m_ctrl->window()->m_hWnd != nullptr)
    {
        m_ctrl->window()->EnableWindow(enable);
        m_ctrl->window()->Invalidate(false);
    }
}

void CORVARatioCmdItem::SetRect(const CRect &rect)
{
    if (m_ctrl)
        move_control(m_ctrl->window(), rect);
}

void CORVARatioCmdItem::SetRatio(float ratio)
{
    // Written as a negated comparison so that NaN lands here too: NaN and -0.5 both become 0,
    // while 1.7 becomes 1 below.
    if (!(ratio > 0.0F))
        ratio = 0.0F;
    else if (ratio > 1.0F)
        ratio = 1.0F;
    // Callers may report progress as often as they like; a value that is equal after clamping
    // causes no repaint.
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    // Counts the changes let through, even when there is no control to repaint.
    ++m_repaints;
    if (m_ctrl)
    {
        m_ctrl->SetRatio(ratio);
        if (m_ctrl->window()->m_hWnd != nullptr)
            m_ctrl->window()->Invalidate(false);
    }
}

CORVADateTimeCmdItem::CORVADateTimeCmdItem()
{
    if (g_datetime_factory)
        m_ctrl = g_datetime_factory();
}
CORVADateTimeCmdItem::~CORVADateTimeCmdItem() = default;

void CORVADateTimeCmdItem::InitItem(const ORVACommandInfo *command,
                                    const xml::named_node_map_ptr & /*attributes*/)
{
    if (command != nullptr)
        m_caption = command->caption;
}

SIZE CORVADateTimeCmdItem::ItemSize(const CSize &default_size)
{
    return {m_ctrl ? m_ctrl->calc_width(m_caption, true) : 0, default_size.cy};
}

bool CORVADateTimeCmdItem::CreateItem(const CRect &rect, CWnd *parent, unsigned id)
{
    if (!m_ctrl || !m_ctrl->Create(rect, parent, id))
        return false;
    // The caption label is optional: a control without one is still created successfully.
    if (CWnd *label = m_ctrl->caption_label())
        label->SetWindowText(m_caption);
    return true;
}

void CORVADateTimeCmdItem::Enable(bool enable)
{
    if (!m_ctrl)
        return;
    // The label and the control are enabled separately, each only if its window exists, so one can
    // change without the other.
    if (CWnd *label = m_ctrl->caption_label(); label != nullptr && label->m_hWnd != nullptr)
        label->EnableWindow(enable);
    if (m_ctrl->window()->m_hWnd != nullptr)
    {
        m_ctrl->window()->EnableWindow(enable);
        m_ctrl->window()->Invalidate(false);
    }
}

void CORVADateTimeCmdItem::SetRect(const CRect &rect)
{
    if (m_ctrl)
        move_control(m_ctrl->window(), rect);
}

void CORVADateTimeCmdItem::SetTime(const systime &time)
{
    if (m_ctrl)
        m_ctrl->set_datetime(time);
}

CORVAAnimationSliderCmdItem::CORVAAnimationSliderCmdItem()
{
    if (g_slider_factory)
        m_slider = g_slider_factory();
}
CORVAAnimationSliderCmdItem::~CORVAAnimationSliderCmdItem() = default;

// Reads words of the form "screen:slider", with widths in 96 dpi units, and takes the slider width
// of the smallest screen limit that holds the screen. For "1280:400 1920:600 800" a screen of 1600
// at 96 dpi gives 600, and one of 2560 gives 800. If nothing fits, the width is 700.
int CORVAAnimationSliderCmdItem::choose_width(const wchar_t *attribute, int screen_width, int dpi)
{
    if (dpi <= 0)
        dpi = 96;
    std::vector<std::pair<unsigned long long, unsigned long long>> pairs;
    const auto number = [](const std::wstring &word, unsigned long long &value)
    {
        // Accepts digits only, since wcstoull by itself would also take signs and leading spaces.
        // A word that fails here is skipped and the rest of the attribute still counts.
        if (word.empty() ||
            !std::all_of(word.begin(), word.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return false;
        // Caps large numbers so that the later casts to long long keep their value.
        value = std::min<unsigned long long>(std::wcstoull(word.c_str(), nullptr, 10), UINT_MAX);
        return true;
    };
    std::wstring text(attribute != nullptr ? attribute : L"");
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && std::iswspace(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !std::iswspace(text[end]))
            ++end;
        const std::wstring word = text.substr(at, end - at);
        at = end;
        unsigned long long screen = 0, slider = 0;
        const size_t colon = word.find(L':');
        if (colon == std::wstring::npos)
        {
            // A number without a screen limit gets the largest possible one, so after sorting it
            // comes last and serves as the fallback for wide screens.
            if (number(word, slider))
                pairs.emplace_back(UINT_MAX, slider);
        }
        else if (number(word.substr(0, colon), screen) && number(word.substr(colon + 1), slider))
            pairs.emplace_back(screen, slider);
    }
    // The loop below takes the first limit that fits, so the order must be ascending. Stable
    // sorting lets the earlier word win among equal limits: "800:300 800:500" gives 300.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Brings the screen to the attribute's units: 1920 pixels at 144 dpi count as 1280.
    const long long screen96 = static_cast<long long>(screen_width) * 96 / dpi;
    long long width = 700;
    for (const auto &pair : pairs)
        if (static_cast<long long>(pair.first) >= screen96)
        {
            // The bounds of 64 and 1024 apply before scaling, so on a high-dpi screen the result
            // can exceed 1024 pixels.
            width = std::clamp<long long>(static_cast<long long>(pair.second), 64, 1024);
            break;
        }
    // Scales back to screen pixels; adding half the divisor rounds to the nearest. A width of 65
    // at 144 dpi is 97.5 and becomes 98.
    return static_cast<int>((dpi * width + 48) / 96);
}

void CORVAAnimationSliderCmdItem::InitItem(const ORVACommandInfo * /*command*/,
                                           const xml::named_node_map_ptr &attributes)
{
    // The screen width and dpi are read once, here, so a later change of display leaves m_width as
    // it is. Without the attribute the default width applies.
    const std::optional<CStringW> width = xml::getAttributeText(attributes, L"width");
    m_width = choose_width(width ? width->GetString() : L"", shell_draw::system_metric(platform::SM_CXSCREEN),
                           shell_draw::screen_dpi());
}

SIZE CORVAAnimationSliderCmdItem::ItemSize(const CSize &default_size)
{
    // m_width is already in screen pixels and must not be scaled again.
    return {m_width, default_size.cy};
}

bool CORVAAnimationSliderCmdItem::CreateItem(const CRect &rect, CWnd *parent, unsigned id)
{
    return m_slider &&
           m_slider->window()->CreateEx(0, L"ORVAAnimationSlider", L"",
                                        platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN,
                                        rect, parent, id);
}

void CORVAAnimationSliderCmdItem::Enable(bool enable)
{
    if (m_slider && m_slider->window()->m_hWnd != nullptr)
        m_slider->window()->EnableWindow(enable);
}

void CORVAAnimationSliderCmdItem::SetRect(const CRect &rect)
{
    if (m_slider)
        move_control(m_slider->window(), rect);
}

void CORVAAnimationSliderCmdItem::SetLimitRange(long limit, long maximum)
{
    // The maximum is fixed first because std::clamp needs its lower bound not to exceed the upper.
    // A limit of 50 with a maximum of 20 becomes 20, and a maximum of -5 makes both 0.
    m_maximum = std::max(0L, maximum);
    m_limit = std::clamp(limit, 0L, m_maximum);
    if (m_slider)
    {
        m_slider->SetMaximum(m_maximum);
        m_slider->SetLimit(m_limit);
    }
}

void CORVAAnimationSliderCmdItem::SetPos(long pos)
{
    // The position is held to the current limit, not the maximum, so a new range has to be set
    // before a position inside it. With a limit of 20, position 35 becomes 20.
    if (m_slider)
        m_slider->SetPos(std::clamp(pos, 0L, m_limit));
}

void CORVAAnimationSliderCmdItem::Activate()
{
    // Empties the range first, so the slider starts at 0 and stays there until SetLimitRange gives
    // it a real range.
    SetLimitRange(0, 0);
    SetPos(0);
    Enable(true);
}
} // namespace ORVA
