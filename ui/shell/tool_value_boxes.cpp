// Toolbar value boxes: parsing, offering to the parent, committing, keys, layout and painting.
#include <orva/number_format.h>
#include <orva/text_scan.h>
#include <orva/ui/tool_value_boxes.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/winapp.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>

namespace ORVA
{
IMPLEMENT_DYNCREATE(CORVAZScaleCmdItem, CORVACustomCmdItem)

using shell_draw::system_color;

namespace
{
// Both kinds of box give their inner control this id, and WM_COMMAND is matched against it.
constexpr unsigned kInnerId = 1;
constexpr uint32_t kComboStyle = 0x50200042;
// The height given to the combo box window, which includes its dropped-down list.
constexpr int kListHeight = 200;
const wchar_t *const kComboClass = L"ORVAToolComboBoxCTRL";
const wchar_t *const kEditClass = L"ORVAToolEditCTRL";

platform::ui::HBRUSH window_brush()
{
    // A window class may name a system colour in place of a brush, as the colour index plus one.
    // No brush object is created, so there is none to free.
    return reinterpret_cast<platform::ui::HBRUSH>(static_cast<uintptr_t>(platform::COLOR_WINDOW + 1));
}

// The focus goes to the main window of the thread's application (none without one).
void focus_frame()
{
    if (CWnd *main = AfxGetMainWnd(); main != nullptr && main->m_hWnd != nullptr)
        main->SetFocus();
}

// Measures in the UI font on a memory DC, so no window is needed. The height is at least one line
// of the font, which gives an empty label a usable height too. Null counts as empty text, and
// without a DC the size is 0 x 0.
CSize text_size(const wchar_t *text)
{
    platform::ui::CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return {};
    shell_draw::select_ui_font(dc);
    platform::ui::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const CSize size = dc.GetTextExtent(std::wstring_view(text != nullptr ? text : L""));
    return {size.cx, std::max<int>(size.cy, metrics.tmHeight)};
}

// Places the label 4 pixels from the left and the control 8 pixels past the label's width, and
// returns the total width with a margin of 4. For a label 40 wide, a sample 35 wide and a room of
// 32, the control runs from 48 to 107 and the result is 111. The control is thus sample + room - 8
// wide, here 59.
int extent_of(const CStringW &label, const CStringW &sample, int room, value_box_extent &extent)
{
    const CSize l = text_size(label);
    const CSize s = text_size(sample);
    extent.label = CRect(4, 0, l.cx + 4, l.cy);
    extent.control = CRect(l.cx + 8, 0, l.cx + s.cx + room, s.cy);
    return extent.control.right + 4;
}

// The caption left of the inner control over the bar background, double-buffered.
void paint_box(CWnd &box, const CStringW &label, bool enabled)
{
    shell_draw::paint_window(box, [&](platform::ui::CDC &dc) {
        CRect client;
        box.GetClientRect(&client);
        platform::ui::CDC memory;
        platform::ui::CBitmap bitmap;
        // The bitmap is at least 1 x 1, so an empty client area still asks for a valid size.
        if (!memory.CreateCompatibleDC(&dc) ||
            !bitmap.CreateCompatibleBitmap(&dc, std::max<int>(1, client.Width()), std::max<int>(1, client.Height())))
            return;
        platform::ui::CBitmap *old = memory.SelectObject(&bitmap);
        CORVAVisualManager::GetInstance()->OnFillBarBackground(&memory, box.GetParent(), client, CRect());
        shell_draw::select_ui_font(memory);
        memory.SetBkMode(platform::ui::TRANSPARENT);
        memory.SetTextColor(enabled ? platform::ui::RGB(0, 0, 0) : system_color(platform::COLOR_GRAYTEXT));
        CRect text(4, 0, client.right, client.bottom);
        memory.DrawText(std::wstring_view(label.GetString()), &text,
                        platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, platform::ui::SRCCOPY);
        // The old bitmap has to go back before the locals are destroyed, because a bitmap must not
        // be deleted while it is selected into a DC.
        memory.SelectObject(old);
    });
}

// The box and its inner control are compared separately, so either one that is out of step is
// corrected. The box is repainted only after a change, since the label's colour depends on the
// state.
void enable_pair(CWnd &box, CWnd &inner, bool enable)
{
    if (box.m_hWnd == nullptr)
        return;
    bool changed = false;
    if (box.IsWindowEnabled() != enable)
    {
        box.EnableWindow(enable);
        changed = true;
    }
    if (inner.m_hWnd != nullptr && inner.IsWindowEnabled() != enable)
    {
        inner.EnableWindow(enable);
        changed = true;
    }
    if (changed)
        box.Invalidate(true);
}

// Sends the offer to the parent; accepted when it answers 0 (or there is no parent).
template <class Record, class Value> bool notify_parent(CWnd &box, Value value)
{
    CWnd *parent = box.GetParent();
    if (parent == nullptr)
        return true;
    // The record lives on the stack, which is enough because SendMessage returns only after the
    // parent has handled it; the parent must not keep the pointer.
    Record record{};
    record.hdr.hwndFrom = box.m_hWnd;
    record.hdr.idFrom = static_cast<platform::UINT_PTR>(box.GetDlgCtrlID());
    record.hdr.code = kValueBoxNotify;
    record.value = value;
    // Zero accepts. The default handling of WM_NOTIFY answers 0 too, so a parent that ignores the
    // offer accepts the value.
    return parent->SendMessage(platform::WM_NOTIFY, static_cast<WPARAM>(box.GetDlgCtrlID()),
                               reinterpret_cast<LPARAM>(&record)) == 0;
}

// The key of a WM_KEYDOWN for the window: VK_RETURN or VK_ESCAPE, else 0.
unsigned dialog_key(const MSG &message, HWND window)
{
    if (message.message != platform::WM_KEYDOWN || window == nullptr || message.hwnd != window)
        return 0;
    return message.wParam == platform::VK_RETURN || message.wParam == platform::VK_ESCAPE
               ? static_cast<unsigned>(message.wParam)
               : 0;
}

HWND combo_edit(const CComboBox &combo)
{
    // Looks up the edit part by its child id. The result is null when there is no combo box or no
    // such child, and callers have to allow for that.
    return combo.m_hWnd != nullptr ? combo.GetDlgItemHandle(1001) : nullptr;
}
} // namespace

// --- Combo box ---------------------------------------------------------------------------------

CORVAToolComboBoxCtrl::CORVAToolComboBoxCtrl(int digits, uint32_t style) : m_digits(digits), m_style(style)
{
    // The window class has to exist before Create can use its name.
    shell_draw::ensure_window_class(kComboClass, kORVAControlClassStyle, window_brush());
}

CORVAToolComboBoxCtrl::~CORVAToolComboBoxCtrl()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool CORVAToolComboBoxCtrl::Create(const RECT &rect, CWnd *parent, unsigned id)
{
    return CreateEx(0, kComboClass, L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN, rect,
                    parent, id);
}

// Sets the value from the program's side, without asking the parent. Before the window exists the
// value is just stored, and WM_CREATE shows it. Repeating the committed value returns early, which
// leaves text that the user is still typing untouched.
void CORVAToolComboBoxCtrl::SetValue(int32_t value)
{
    if (value == kNone || value == m_value)
        return;
    m_value = value;
    if (m_hWnd != nullptr)
        SetComboBoxText(m_value);
}

int CORVAToolComboBoxCtrl::CalcExtent()
{
    value_box_extent extent;
    return CalcExtent(extent);
}

// The width comes from a sample of zeros with one to spare. With separators, 7 digits need (7 - 1)
// / 3 = 2 commas, so the sample has 10 zeros; 3 digits need none and give 4. A percent sign is
// added when the style shows one.
int CORVAToolComboBoxCtrl::CalcExtent(value_box_extent &extent)
{
    const int separators = (m_style & kValueBoxSeparators) != 0 ? (std::max(m_digits, 1) - 1) / 3 : 0;
    CStringW sample;
    for (int i = 0; i < m_digits + separators + 1; ++i)
        sample += L'0';
    if ((m_style & kValueBoxPercent) != 0)
        sample += L'%';
    return extent_of(m_label, sample, 32, extent);
}

void CORVAToolComboBoxCtrl::Enable(bool enable)
{
    enable_pair(*this, m_combo, enable);
}

void CORVAToolComboBoxCtrl::SetComboBoxText(int32_t value)
{
    CStringW text;
    if ((m_style & kValueBoxSeparators) != 0)
    {
        wchar_t buffer[32];
        text = format_comma(static_cast<int>(value), buffer, 32);
    }
    else
        text.Format(L"%d", value);
    if ((m_style & kValueBoxPercent) != 0)
        text += L'%';
    if (m_combo.m_hWnd != nullptr)
        m_combo.SetWindowText(text);
}

// Reverses SetComboBoxText: one percent sign at the end and all commas are dropped, so "1,250%"
// gives 1250. The percent sign is accepted whatever the style. Negative numbers and text that
// parse_number refuses give false, and value is then left alone.
bool CORVAToolComboBoxCtrl::ParseComboBoxText(int32_t &value) const
{
    if (m_combo.m_hWnd == nullptr)
        return false;
    wchar_t buffer[257] = L"";
    m_combo.GetWindowText(buffer, 257);
    std::wstring text(buffer);
    if (!text.empty() && text.back() == L'%')
        text.pop_back();
    text.erase(std::remove(text.begin(), text.end(), L','), text.end());
    int32_t parsed = 0;
    if (!parse_number(text.c_str(), parsed) || parsed < 0)
        return false;
    value = parsed;
    return true;
}

bool CORVAToolComboBoxCtrl::NotifyParent(int32_t value)
{
    return notify_parent<NMVALUEBOX_INT>(*this, value);
}

// Without a committed value the text is left as it is.
void CORVAToolComboBoxCtrl::show_committed()
{
    if (m_value != kNone)
        SetComboBoxText(m_value);
}

// Offers the value and commits it only if the parent accepts; until then m_value keeps the old
// one. The text is rewritten in both cases, so a refusal brings back the old value and an accepted
// "007" is shown as 7.
void CORVAToolComboBoxCtrl::OnValueChanged(int32_t value)
{
    if (NotifyParent(value))
        m_value = value;
    show_committed();
}

// Prefers the number stored with the selected item. If nothing is selected, or the item carries
// kNone, the typed text is parsed instead, unless no_parse forbids it. When no value comes out,
// the committed one is shown again.
void CORVAToolComboBoxCtrl::SelChange(bool no_parse)
{
    const int selection = m_combo.m_hWnd != nullptr ? m_combo.GetCurSel() : -1;
    int32_t candidate = kNone;
    if (selection >= 0)
        candidate = static_cast<int32_t>(m_combo.GetItemData(selection));
    if (candidate == kNone && !no_parse && !ParseComboBoxText(candidate))
        candidate = kNone;
    if (candidate != kNone)
        OnValueChanged(candidate);
    else
        show_committed();
}

// Valid text is offered to the parent, and cancel restores the committed value without parsing.
// focus says whether the focus should go back to the main window afterwards; with text that does
// not parse it stays in the box.
void CORVAToolComboBoxCtrl::EndEdit(bool focus, bool cancel)
{
    int32_t value = 0;
    if (!cancel && ParseComboBoxText(value))
    {
        OnValueChanged(value);
        if (focus)
            focus_frame();
    }
    else if (!cancel)
    {
        // With the focus kept, the text stays for correction.
        if (!focus)
            show_committed();
    }
    else
    {
        show_committed();
        if (focus)
            focus_frame();
    }
}

bool CORVAToolComboBoxCtrl::PreTranslateMessage(MSG *message)
{
    // While the list is dropped down, Enter and Escape are left to the combo box, which uses them
    // to close it.
    if (message != nullptr && !m_combo.GetDroppedState())
    {
        // The key comes to the edit part, or, on a backend whose combo box is one native widget
        // with its edit inside, to the combo box itself.
        unsigned key = dialog_key(*message, combo_edit(m_combo));
        if (key == 0)
            key = dialog_key(*message, m_combo.m_hWnd);
        switch (key)
        {
        case platform::VK_RETURN:
        {
            int32_t value = 0;
            // Enter on invalid text is swallowed, and both the text and the focus stay.
            if (!ParseComboBoxText(value))
                return true;
            OnValueChanged(value);
            focus_frame();
            return true;
        }
        case platform::VK_ESCAPE:
            show_committed();
            focus_frame();
            return true;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(message);
}

// Centres the combo box vertically and fits its field to the height of the bar. With a client
// height of 24 and a text height of 16, the field is min(18, 16) = 16 high and starts at 4. Both
// item heights are set before the move: index -1 is the field itself, index 0 the list entries.
void CORVAToolComboBoxCtrl::place_combo()
{
    if (m_combo.m_hWnd == nullptr)
        return;
    value_box_extent extent;
    CalcExtent(extent);
    CRect client;
    GetClientRect(&client);
    const int field = std::min<int>(client.Height() - 6, extent.control.Height());
    m_combo.SendMessage(platform::CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    m_combo.SendMessage(platform::CB_SETITEMHEIGHT, 0, extent.control.Height());
    CRect combo_rect;
    m_combo.GetWindowRect(&combo_rect);
    const int height = std::max<int>(field, 1);
    const int top = (client.Height() - height) / 2;
    m_combo.MoveWindow(extent.control.left, top, extent.control.Width(), kListHeight, true);
    if (HWND edit = combo_edit(m_combo))
    {
        CWnd *part = CWnd::FromHandle(edit);
        CRect edit_rect;
        part->GetWindowRect(&edit_rect);
        m_combo.ScreenToClient(&edit_rect);
        // The edit part keeps its place and width and is shortened to end one pixel above the
        // bottom of the field: for a field of 16 and an edit starting at 3 it becomes 12 high.
        part->MoveWindow(edit_rect.left, edit_rect.top, edit_rect.Width(), std::max<int>(1, height - 1 - edit_rect.top),
                         true);
    }
}

LRESULT CORVAToolComboBoxCtrl::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
    {
        if (CWnd::WindowProc(message, wparam, lparam) == -1)
            return -1;
        value_box_extent extent;
        CalcExtent(extent);
        if (!m_combo.Create(kComboStyle, extent.control, this, kInnerId))
            return -1;
        m_combo.SetFont(shell_draw::ui_font_handle());
        place_combo();
        // Called here and not from the constructor, so that the list of a derived class is the one
        // filled in. The combo box must already exist; the value follows once the items are there.
        InitComboBoxItems();
        if (m_value != kNone)
            SetComboBoxText(m_value);
        return 0;
    }
    case platform::WM_SIZE:
        CWnd::WindowProc(message, wparam, lparam);
        place_combo();
        return 0;
    case platform::WM_ERASEBKGND:
        // Nothing is erased, because paint_box covers the whole client area from its bitmap;
        // erasing first would flicker.
        return 1;
    case platform::WM_PAINT:
        paint_box(*this, m_label, m_combo.m_hWnd != nullptr && m_combo.IsWindowEnabled());
        return 0;
    case platform::WM_COMMAND:
        if (platform::LOWORD(wparam) == kInnerId)
        {
            // A finished selection is offered to the parent, and a cancelled one puts the
            // committed text back. Other notifications from the combo box go to the base class.
            if (platform::HIWORD(wparam) == platform::CBN_SELENDOK)
            {
                SelChange(false);
                return 0;
            }
            if (platform::HIWORD(wparam) == platform::CBN_SELENDCANCEL)
            {
                show_committed();
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

// --- Edit box ----------------------------------------------------------------------------------

CORVAToolEditCtrl::CORVAToolEditCtrl(int digits, int decimals, uint32_t style)
    : m_digits(digits), m_decimals(decimals), m_style(style)
{
    shell_draw::ensure_window_class(kEditClass, kORVAControlClassStyle, window_brush());
}

// The window is destroyed here, while the members and handlers of this class still exist.
CORVAToolEditCtrl::~CORVAToolEditCtrl()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool CORVAToolEditCtrl::Create(const RECT &rect, CWnd *parent, unsigned id)
{
    return CreateEx(0, kEditClass, L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN, rect,
                    parent, id);
}

// Works like the setter of the combo box: the parent is not asked, and kNone or an unchanged value
// is ignored. The doubles are compared exactly.
void CORVAToolEditCtrl::SetValue(double value)
{
    if (value == kNone || value == m_value)
        return;
    m_value = value;
    if (m_hWnd != nullptr)
        SetEditText(m_value);
}

int CORVAToolEditCtrl::CalcExtent()
{
    value_box_extent extent;
    return CalcExtent(extent);
}

// The sample has two zeros more than m_digits, and m_decimals does not widen it. With a room of 8
// the control comes out exactly as wide as the sample: 35 for a sample of 35.
int CORVAToolEditCtrl::CalcExtent(value_box_extent &extent)
{
    CStringW sample;
    for (int i = 0; i < m_digits + 2; ++i)
        sample += L'0';
    return extent_of(m_label, sample, 8, extent);
}

void CORVAToolEditCtrl::Enable(bool enable)
{
    enable_pair(*this, m_edit, enable);
}

void CORVAToolEditCtrl::SetEditText(double value)
{
    CStringW text;
    // Rounding affects the text only: with two decimals 2.5 is shown as 2.50, and m_value is not
    // touched.
    text.Format(L"%.*f", m_decimals, value);
    if (m_edit.m_hWnd != nullptr)
        m_edit.SetWindowText(text);
}

// Commas are dropped before parsing, so "1,250.5" gives 1250.5. Negative numbers are accepted
// here, unlike in the combo box, and a percent sign gets no special treatment.
bool CORVAToolEditCtrl::ParseEditText(double &value) const
{
    if (m_edit.m_hWnd == nullptr)
        return false;
    wchar_t buffer[1025] = L"";
    m_edit.GetWindowText(buffer, 1025);
    std::wstring text(buffer);
    text.erase(std::remove(text.begin(), text.end(), L','), text.end());
    return parse_number(text.c_str(), value);
}

bool CORVAToolEditCtrl::NotifyParent(double value)
{
    return notify_parent<NMVALUEBOX_DOUBLE>(*this, value);
}

void CORVAToolEditCtrl::show_committed()
{
    if (m_value != kNone)
        SetEditText(m_value);
}

// As in the combo box, a refused value is replaced by the committed one, and an accepted one is
// reformatted to m_decimals places.
void CORVAToolEditCtrl::OnValueChanged(double value)
{
    if (NotifyParent(value))
        m_value = value;
    show_committed();
}

// The three outcomes are those of the combo box: commit, keep or restore invalid text depending on
// focus, or cancel.
void CORVAToolEditCtrl::EndEdit(bool focus, bool cancel)
{
    double value = 0;
    if (!cancel && ParseEditText(value))
    {
        OnValueChanged(value);
        if (focus)
            focus_frame();
    }
    else if (!cancel)
    {
        if (!focus)
            show_committed();
    }
    else
    {
        show_committed();
        if (focus)
            focus_frame();
    }
}

bool CORVAToolEditCtrl::PreTranslateMessage(MSG *message)
{
    if (message != nullptr)
    {
        switch (dialog_key(*message, m_edit.m_hWnd))
        {
        case platform::VK_RETURN:
        {
            double value = 0;
            if (!ParseEditText(value))
                return true;
            OnValueChanged(value);
            focus_frame();
            return true;
        }
        case platform::VK_ESCAPE:
            // The committed text has to be back before the focus moves, because losing the focus
            // parses and offers whatever the edit then shows.
            show_committed();
            focus_frame();
            return true;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(message);
}

void CORVAToolEditCtrl::place_edit()
{
    if (m_edit.m_hWnd == nullptr)
        return;
    value_box_extent extent;
    CalcExtent(extent);
    CRect client;
    GetClientRect(&client);
    const int height = extent.control.Height();
    // The edit keeps the height of its text and is centred in the box: in a client height of 24 an
    // edit of 16 starts at 4.
    m_edit.MoveWindow(extent.control.left, (client.Height() - height) / 2, extent.control.Width(), height, true);
}

LRESULT CORVAToolEditCtrl::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
    {
        if (CWnd::WindowProc(message, wparam, lparam) == -1)
            return -1;
        value_box_extent extent;
        CalcExtent(extent);
        if (!m_edit.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL, extent.control, this,
                           kInnerId))
            return -1;
        m_edit.SetFont(shell_draw::ui_font_handle());
        place_edit();
        // A value set before the window existed is shown now that the edit is there.
        if (m_value != kNone)
            SetEditText(m_value);
        return 0;
    }
    case platform::WM_SIZE:
        CWnd::WindowProc(message, wparam, lparam);
        place_edit();
        return 0;
    case platform::WM_ERASEBKGND:
        return 1;
    case platform::WM_PAINT:
        paint_box(*this, m_label, m_edit.m_hWnd != nullptr && m_edit.IsWindowEnabled());
        return 0;
    case platform::WM_COMMAND:
        // Leaving the edit commits its text, so a value typed without Enter is not lost. Text that
        // does not parse is replaced by the committed value.
        if (platform::LOWORD(wparam) == kInnerId && platform::HIWORD(wparam) == platform::EN_KILLFOCUS)
        {
            double value = 0;
            if (ParseEditText(value))
                OnValueChanged(value);
            else
                show_committed();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

// --- Z scale -----------------------------------------------------------------------------------

CORVAZScaleCtrl::CORVAZScaleCtrl() : CORVAToolComboBoxCtrl(3, 0x10100000)
{
    m_label = view_resource_mgr().getString(351);
}

// Runs while the box handles WM_CREATE, through the call in the base class. The three digits
// passed to the base constructor are enough for the largest entry, 100.
void CORVAZScaleCtrl::InitComboBoxItems()
{
    for (const int value : {0, 1, 2, 3, 4, 5, 10, 20, 30, 50, 100})
    {
        CStringW text;
        text.Format(L"%d", value);
        const int index = m_combo.AddString(text);
        // SelChange reads the number from the item data, not from the text. An item added without
        // it would report 0, whatever its text says.
        m_combo.SetItemData(index, static_cast<uintptr_t>(value));
    }
}
} // namespace ORVA
