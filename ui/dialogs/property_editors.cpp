// The in-place editors as the values drive them, and the link opener of link values.
#include <orva/format.h>
#include <orva/frame.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>

#include <platform/link_opener.h>
#include <platform/os_path.h>
#include <platform/ui/dc.h>

#include <cstdio>
#include <cwchar>

namespace ORVA
{
namespace
{
using platform::ui::CDC;
using platform::ui::COLORREF;
using platform::ui::RGB;

// Each caller supplies its own substitute, so the editors can still be painted in distinct colours
// without a window table.
COLORREF editor_sys_color(int index, COLORREF fallback)
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        return table->sys_color(index);
    return fallback;
}

// Shell-execute answers: above 32 success; 2 no such file, 5 refused, 31 nothing to open it with.
platform::HINSTANCE shell_result(intptr_t code)
{
    return reinterpret_cast<platform::HINSTANCE>(code);
}

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit, in either case of letter.
int hex_digit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The local path of a file address ("file:///a/b", "file://localhost/a/b", "file:/a/b"), with
// %-escapes decoded as UTF-8 bytes; empty when the address names another host or is malformed.
std::string file_address_path(const wchar_t *address)
{
    // The caller has already matched "file:", so skipping five characters is valid.
    std::wstring rest(address + 5);
    if (rest.rfind(L"//", 0) == 0)
    {
        rest.erase(0, 2);
        const size_t slash = rest.find(L'/');
        if (slash == std::wstring::npos)
            return {};
        const std::wstring host = rest.substr(0, slash);
        if (!host.empty() && host != L"localhost")
            return {};
        rest.erase(0, slash);
    }
    std::string utf8;
    if (!platform::to_os_name(rest, utf8))
        return {};
    std::string path;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] == '%')
        {
            // An escape needs two more characters. In "%41" at the very end, i + 2 is still inside
            // the text; in "%4" it is not.
            if (i + 2 >= utf8.size())
                return {};
            const int high = hex_digit(static_cast<wchar_t>(utf8[i + 1]));
            const int low = hex_digit(static_cast<wchar_t>(utf8[i + 2]));
            // Besides wrong digits this refuses %00, since a zero byte would end the name early
            // wherever it is used as a C string.
            if (high < 0 || low < 0 || (high == 0 && low == 0))
                return {};
            // Each escape yields one byte, not one character: %41 gives 4 * 16 + 1 = 65, an "A",
            // and a letter outside ASCII arrives as several escapes whose bytes join up again.
            path.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
        else
            path.push_back(utf8[i]);
    }
    // Relative paths are refused, so "file:a/b" gives an empty result.
    return path.empty() || path[0] != '/' ? std::string() : path;
}

platform::HINSTANCE run_opener(const std::string &argument)
{
    // A started opener is reported as 42, which is simply a code above 32; a failed start becomes
    // 31. What the opener does after starting is not known here.
    return shell_result(platform::spawn_detached("xdg-open", {argument}) == 0 ? 42 : 31);
}
} // namespace

// Web and mail addresses go straight to the desktop's opener. File addresses are first reduced to
// a local path, checked, and confirmed by the user. Any other scheme gets 31.
platform::HINSTANCE ORVAOpenLink(CWnd *, const wchar_t *address)
{
    if (address == nullptr)
        return shell_result(2);
    if (std::wcsncmp(address, L"http:", 5) == 0 || std::wcsncmp(address, L"https:", 6) == 0 ||
        std::wcsncmp(address, L"mailto:", 7) == 0)
    {
        std::string utf8;
        if (!platform::to_os_name(address, utf8))
            return shell_result(2);
        return run_opener(utf8);
    }
    if (std::wcsncmp(address, L"file:", 5) != 0)
        return shell_result(31);
    const std::string path = file_address_path(address);
    if (path.empty())
        return shell_result(2);
    // A missing file and a refused one get different codes, so the caller can word its message
    // accordingly; every result other than ok and missing counts as refused.
    switch (platform::check_openable_file(path))
    {
    case platform::open_file_check::ok:
        break;
    case platform::open_file_check::missing:
        return shell_result(2);
    default:
        return shell_result(5);
    }
    // Text 376 "openLinkedFile" names the file in {0}.
    const std::wstring shown = platform::from_os_name(path);
    const wchar_t *args[] = {shown.c_str()};
    const CStringW question = FormatString(view_resource_mgr().getString(376).GetString(), args, 1);
    // Declining is the user's decision and not an error, so it returns a success code and the
    // caller stays quiet.
    if (ORVAMessageBox(question.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return shell_result(42);
    // The opener receives the decoded path, the same one that was checked and shown, and not the
    // original address.
    return run_opener(path);
}

// --- edit ----------------------------------------------------------------------------------------

CORVAPropertyEditCtrl::~CORVAPropertyEditCtrl()
{
    // Destroyed here and not left to a base class: while this destructor runs, virtual calls still
    // reach this class's message handler.
    if (IsWindow())
        DestroyWindow();
}

bool CORVAPropertyEditCtrl::Create(const RECT &rect, CWnd *parent, unsigned id)
{
    if (!CORVAEditCtrl::Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL, rect, parent,
                       id))
        return false;
    // Uses the grid's font, so the text does not change its look when the edit opens. The focus is
    // taken last, once the edit is ready for keys.
    if (parent != nullptr)
        SetFont(parent->GetFontHandle(), false);
    SetFocus();
    return true;
}

// The keys every in-place editor hands on: true when the key was the grid's.
static bool editor_key(IORVAPropertyGridSite *grid, CORVAPropertyValue *value, unsigned key, LPARAM lparam)
{
    if (grid == nullptr || value == nullptr)
        return false;
    // Tab and Enter commit, Escape cancels. The Page and arrow keys go to the grid window with
    // their original lparam, and the editor counts them as used even when there is no window to
    // receive them.
    switch (key)
    {
    case platform::VK_TAB:
    case platform::VK_RETURN:
        value->OnDeactivate(*grid, false);
        return true;
    case platform::VK_ESCAPE:
        value->OnDeactivate(*grid, true);
        return true;
    case platform::VK_PRIOR:
    case platform::VK_NEXT:
    case platform::VK_UP:
    case platform::VK_DOWN:
        if (CWnd *window = grid->window(); window != nullptr && window->IsWindow())
            window->PostMessage(platform::WM_KEYDOWN, key, lparam);
        return true;
    default:
        return false;
    }
}

bool CORVAPropertyEditCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    // Dialog navigation asks here which keys the control wants. Tab, Enter and Escape must arrive
    // as key messages, or editor_key would not see them.
    case platform::WM_GETDLGCODE:
        if (result != nullptr)
            *result = 0x87;
        return true;
    case platform::WM_KEYDOWN:
        // After a true answer no member is touched: the key may have run OnDeactivate, which hands
        // this edit back to the grid for release.
        if (editor_key(m_grid, m_value, static_cast<unsigned>(wparam), lparam))
        {
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    case platform::WM_CHAR:
        // The keys that end the edit make no character of their own.
        if (wparam == '\t' || wparam == '\r' || wparam == 0x1B)
        {
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    // The base class handles the message first, because kill_focus may end the edit. wparam names
    // the window gaining the focus. A hidden edit does not report the loss.
    case platform::WM_KILLFOCUS:
    {
        CORVAEditCtrl::OnWndMsg(message, wparam, lparam, result);
        if (m_grid != nullptr && IsWindowVisible())
            m_grid->kill_focus(CWnd::FromHandle(reinterpret_cast<HWND>(wparam)));
        return true;
    }
    default:
        break;
    }
    return CORVAEditCtrl::OnWndMsg(message, wparam, lparam, result);
}

// --- selector ------------------------------------------------------------------------------------

namespace
{
constexpr const wchar_t *kSelectorClass = L"ORVAPropertyComboBox";
} // namespace

CORVAPropertyComboBox::~CORVAPropertyComboBox()
{
    // WM_DESTROY, sent from here, still reaches this class's handler, which closes an open list
    // and lets go of the grid.
    if (IsWindow())
        DestroyWindow();
}

bool CORVAPropertyComboBox::Create(const RECT &rect, CWnd *parent, unsigned id)
{
    ORVARegisterWndClass(kSelectorClass, nullptr, static_cast<platform::HCURSOR>(nullptr),
                         platform::CS_HREDRAW | platform::CS_VREDRAW);
    if (!CWnd::Create(kSelectorClass, L"", platform::WS_CHILD | platform::WS_VISIBLE, rect, parent, id))
        return false;
    if (parent != nullptr)
        SetFont(parent->GetFontHandle(), false);
    SetFocus();
    return true;
}

// Copies the text, with null stored as empty, and returns the new row's index. Resetting m_extent
// to -1 makes calc_extent measure again before the list opens.
int CORVAPropertyComboBox::AddString(const wchar_t *text, int64_t data)
{
    m_items.emplace_back(CStringW(text != nullptr ? text : L""), data);
    m_extent = -1;
    return static_cast<int>(m_items.size()) - 1;
}

// An index outside the rows leaves the selection unchanged. The value is not told of the new row;
// that happens in the handler of message 0x8002.
bool CORVAPropertyComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_current = index;
    if (IsWindow())
        Invalidate();
    return true;
}

// Returns 0 for a bad index. As 0 is also valid row data, for example for the false row of a bool,
// callers check GetCurSel() first.
int64_t CORVAPropertyComboBox::GetItemData(int index) const noexcept
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].second : 0;
}

const CStringW &CORVAPropertyComboBox::GetText(int index) const
{
    // The function returns a reference, so the empty answer has to be an object that outlives the
    // call.
    static const CStringW none;
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].first : none;
}

bool CORVAPropertyComboBox::IsDescendants(CWnd *window) const
{
    // Compares window handles, so any CWnd object that stands for the list's window is recognised.
    return window != nullptr && m_list.IsWindow() && window->m_hWnd == m_list.m_hWnd;
}

// Draws one row for both the selector and its list, which passes its own device context. The
// opaque fill uses the background colour set by the caller, and that is how the highlighted row
// gets its bar.
void CORVAPropertyComboBox::DrawItem(CDC &dc, int index, const CRect &rect, int x_offset)
{
    if (index < 0 || index >= GetCount())
        return;
    const CStringW &text = m_items[static_cast<size_t>(index)].first;
    const int height = m_grid != nullptr ? m_grid->text_height() : m_item_height;
    dc.ExtTextOut(rect.left + x_offset, (rect.top + rect.bottom - height) / 2,
                  platform::ui::ETO_CLIPPED | platform::ui::ETO_OPAQUE, &rect, text.GetString(),
                  static_cast<unsigned>(text.GetLength()), nullptr);
}

// Measures the widest text and the row height once; -1 in m_extent means not measured. AddString
// and a new font bring it back to -1.
void CORVAPropertyComboBox::calc_extent()
{
    if (m_extent != -1)
        return;
    CClientDC dc(this);
    // The font has to be selected before measuring, or the widths would belong to the device
    // context's default font.
    if (m_font != nullptr)
        dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(m_font));
    m_extent = 0;
    for (const auto &entry : m_items)
        m_extent =
            std::max<int>(m_extent, dc.GetTextExtent(entry.first.GetString(), entry.first.GetLength()).cx);
    // The height of a blank serves for all rows. It is at least 1, because the list divides by the
    // row height to find the row under the mouse.
    m_item_height = std::max<int>(1, dc.GetTextExtent(L" ", 1).cy);
}

// Drops the list with at most 10 rows in view; hot is the row highlighted at first, or -1 for
// none. A list that is already open stays as it is.
void CORVAPropertyComboBox::open_list(int hot)
{
    if (m_list.IsWindow())
        return;
    calc_extent();
    // The list is a popup window, so it is placed in screen coordinates.
    CRect screen;
    GetClientRect(&screen);
    ClientToScreen(&screen);
    m_list.Create(screen, hot, GetCount(), 10, m_extent, m_item_height, this);
}

bool CORVAPropertyComboBox::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // Cases that break return this answer at the end, while cases that return have used the base
    // class or set the result themselves.
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_PAINT:
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, editor_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255)));
        // Draws the button, pressed while the list is open, and narrows client, so the text drawn
        // below stays clear of it. Without a grid, 96 dpi is assumed.
        DoPaint(dc, client, m_list.IsWindow(), m_grid != nullptr ? m_grid->dpi() : 96);
        if (m_current >= 0 && !client.IsRectEmpty())
        {
            if (m_font != nullptr)
                dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(m_font));
            dc.SetTextColor(editor_sys_color(platform::COLOR_WINDOWTEXT, RGB(0, 0, 0)));
            dc.SetBkColor(editor_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255)));
            DrawItem(dc, m_current, client, 1);
        }
        break;
    }
    // WM_PAINT fills the whole client area, so erasing beforehand would only cause flicker.
    case platform::WM_ERASEBKGND:
        answer = 1;
        break;
    case platform::WM_GETDLGCODE:
        answer = 0x87;
        break;
    // A new font changes the widths, so the stored measurement is dropped. A nonzero lparam asks
    // for a redraw.
    case platform::WM_SETFONT:
        m_font = reinterpret_cast<platform::HFONT>(wparam);
        m_extent = -1;
        if (lparam != 0)
            Invalidate();
        break;
    case platform::WM_GETFONT:
        answer = reinterpret_cast<LRESULT>(m_font);
        break;
    case platform::WM_LBUTTONDOWN:
        SetFocus();
        // A click opens the list with no row highlighted, whereas F4 starts from the current row.
        open_list(-1);
        break;
    case platform::WM_KEYDOWN:
    {
        const auto key = static_cast<unsigned>(wparam);
        switch (key)
        {
        case platform::VK_TAB:
        case platform::VK_RETURN:
        case platform::VK_ESCAPE:
            // Ended by a choice or by losing the focus, not by these keys.
            break;
        // With the list closed, these keys belong to the grid. An open list has the focus and
        // handles them itself.
        case platform::VK_PRIOR:
        case platform::VK_NEXT:
        case platform::VK_END:
        case platform::VK_HOME:
        case platform::VK_UP:
        case platform::VK_DOWN:
            if (m_grid != nullptr && m_grid->window() != nullptr)
                m_grid->window()->PostMessage(platform::WM_KEYDOWN, key, lparam);
            break;
        case platform::VK_F4:
            open_list(m_current);
            break;
        default:
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        }
        break;
    }
    // Sent by the list's choose with the picked row in wparam. The row is selected first, because
    // OnComboCloseup reads the current selection to learn what to commit.
    case 0x8002:
        if (static_cast<int>(wparam) >= 0 && static_cast<int>(wparam) < GetCount())
            SetCurSel(static_cast<int>(wparam));
        if (m_value != nullptr && m_grid != nullptr)
            m_value->OnComboCloseup(*m_grid);
        break;
    // Posted when the list is destroyed. By the time it arrives the focus has settled; if it did
    // not return to the selector, the grid is told that the editor lost it.
    case 0x8001:
        if (m_grid != nullptr && CWnd::GetFocus() != this)
            m_grid->kill_focus(CWnd::GetFocus());
        break;
    case platform::WM_KILLFOCUS:
    {
        CWnd *next = CWnd::FromHandle(reinterpret_cast<HWND>(wparam));
        if (next == this)
            break;
        CWnd::OnWndMsg(message, wparam, lparam, result);
        // Focus moving to the selector's own list is part of choosing, so the edit goes on. Any
        // other window ends it.
        if (m_list.IsWindow() && next != nullptr && next->m_hWnd == m_list.m_hWnd)
            return true;
        if (m_list.IsWindow())
            m_list.DestroyWindow();
        // m_grid is cleared before the grid is told. Closing the list above has posted 0x8001, and
        // WM_DESTROY may follow; both then find no grid and do not report the loss again.
        if (IORVAPropertyGridSite *grid = m_grid)
        {
            m_grid = nullptr;
            grid->window()->Invalidate();
            grid->kill_focus(next);
        }
        return true;
    }
    // Takes the list down with the selector, and then redraws the grid if its window still exists.
    case platform::WM_DESTROY:
        if (m_list.IsWindow())
            m_list.DestroyWindow();
        if (IORVAPropertyGridSite *grid = m_grid)
        {
            m_grid = nullptr;
            if (grid->window() != nullptr && grid->window()->IsWindow())
                grid->window()->Invalidate();
        }
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    default:
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

// --- selector's list -----------------------------------------------------------------------------

namespace
{
constexpr const wchar_t *kSelectorListClass = L"ORVAPropertyComboBoxList";
constexpr int kScrollBarWidth = 17;
} // namespace

bool CORVAPropertyComboBoxList::Create(const CRect &selector_screen, int selected, int count, int max_rows,
                                       int text_width, int item_height, CORVAPropertyComboBox *selector)
{
    m_selector = selector;
    m_count = std::max(0, count);
    m_item_height = std::max(1, item_height);
    // The visible rows: 25 entries with max_rows 10 give a page of 10 and a scroll bar, 3 entries
    // give a page of 3 without one. It is at least 1, so even an empty list has a height.
    m_page = std::max(1, std::min(max_rows, m_count));
    m_top = 0;
    m_hot = selected >= 0 && selected < m_count ? selected : -1;
    uint32_t style = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_BORDER;
    if (m_page < m_count)
        style |= platform::WS_VSCROLL;
    // For a selector 120 wide and text 150 wide with a scroll bar, this gives 150 + 4 + 2 + 17 =
    // 173. The 4 matches the offset at which WM_PAINT draws the row text.
    const int width = std::max(selector_screen.Width(), text_width) + 4 + 2 +
                      ((style & platform::WS_VSCROLL) != 0 ? kScrollBarWidth : 0);
    const int height = m_item_height * m_page + 2;
    RECT work{0, 0, 0, 0};
    if (platform::ui::window_table *t = platform::ui::window_table::current())
        work = t->work_area();
    int top = selector_screen.bottom;
    // Opens upwards only when the list does not fit below and does fit above. With a work area
    // from 0 to 1000, a selector from 880 to 900 and a height of 162, the bottom would be 1062, so
    // the top becomes 718.
    if (top + height > work.bottom && selector_screen.top - height >= work.top)
        top = selector_screen.top - height;
    const int left = selector_screen.left - 5;
    ORVARegisterWndClass(kSelectorListClass, static_cast<platform::ui::HBRUSH>(nullptr),
                         static_cast<const wchar_t *>(nullptr),
                         platform::CS_DROPSHADOW | platform::CS_HREDRAW | platform::CS_VREDRAW);
    if (!CreateEx(0, kSelectorListClass, L"", style, CRect(left, top, left + width, top + height), selector,
                  0))
        return false;
    // Set after creation, so a WM_ACTIVATE that arrives while the window is being created does not
    // close it again.
    m_created = true;
    // Repaints the selector, whose button is drawn pressed now that the list exists.
    selector->Invalidate();
    ensure_visible(m_hot);
    SetFocus();
    return true;
}

// Scrolls by the least amount that brings the row into view. With m_top 0 and a page of 10, row 12
// gives a new top of 12 - 10 + 1 = 3.
void CORVAPropertyComboBoxList::ensure_visible(int index)
{
    if (index < 0)
        return;
    if (index < m_top)
        update_top_index(index);
    else if (index >= m_top + m_page)
        update_top_index(index - m_page + 1);
}

void CORVAPropertyComboBoxList::update_top_index(int index)
{
    // The clamp lets callers pass any position: with 25 rows and a page of 10 the top stays
    // between 0 and 15. If all rows fit, the only top is 0.
    index = std::clamp(index, 0, std::max(0, m_count - m_page));
    if (index == m_top)
        return;
    m_top = index;
    if (IsWindow())
        Invalidate();
}

// Moves the highlight, where -1 means none. Indexes past the end become the last row, so the key
// handlers can overshoot; in an empty list the last row is -1 and nothing is highlighted.
void CORVAPropertyComboBoxList::update_hot_index(int index)
{
    if (index < 0)
        index = -1;
    if (index > m_count - 1)
        index = m_count - 1;
    if (index == m_hot)
        return;
    m_hot = index;
    if (IsWindow())
        Invalidate();
    ensure_visible(index);
}

// Ends the list with the given row, or with no choice for -1.
void CORVAPropertyComboBoxList::choose(int index)
{
    CORVAPropertyComboBox *selector = m_selector;
    // Sent, not posted: the selector has taken the row and the value has seen it before the list
    // goes away.
    if (index >= 0 && index < m_count && selector != nullptr)
        selector->SendMessage(0x8002, static_cast<WPARAM>(index));
    // The focus returns before the list is destroyed, so the 0x8001 posted from WM_DESTROY finds
    // it on the selector and editing continues. Both windows are tested again, as the commit may
    // already have closed them.
    if (selector != nullptr && selector->IsWindow())
        selector->SetFocus();
    if (IsWindow())
        DestroyWindow();
}

bool CORVAPropertyComboBoxList::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    LRESULT answer = 0;
    // Decoded for every message, though only the mouse cases use it.
    const CPoint point(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
    switch (message)
    {
    case platform::WM_PAINT:
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        const COLORREF window = editor_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255));
        dc.FillSolidRect(&client, window);
        if (m_selector != nullptr && m_selector->font() != nullptr)
            dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(m_selector->font()));
        // Draws the rows in view, from m_top for one page, each at its distance from the top row.
        for (int row = m_top; row < std::min(m_count, m_top + m_page); ++row)
        {
            const CRect cell(0, (row - m_top) * m_item_height, client.right,
                             (row - m_top + 1) * m_item_height);
            // The colours are set before DrawItem, which fills the cell with the background
            // colour; an ordinary row uses the window colour already painted below it.
            const bool hot = row == m_hot;
            dc.SetTextColor(hot ? editor_sys_color(platform::COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255))
                                : editor_sys_color(platform::COLOR_WINDOWTEXT, RGB(0, 0, 0)));
            dc.SetBkColor(hot ? editor_sys_color(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215)) : window);
            if (m_selector != nullptr)
                m_selector->DrawItem(dc, row, cell, 4);
        }
        // The list's own edge: a native popup has no border of its own, and without one the rows
        // read as text lying over the grid's next rows.
        dc.Draw3dRect(&client, editor_sys_color(platform::COLOR_WINDOWFRAME, RGB(100, 100, 100)),
                      editor_sys_color(platform::COLOR_WINDOWFRAME, RGB(100, 100, 100)));
        break;
    }
    case platform::WM_ERASEBKGND:
        answer = 1;
        break;
    case platform::WM_MOUSEMOVE:
    {
        CRect client;
        GetClientRect(&client);
        // With rows 16 high and m_top 3, y = 40 gives row 3 + 2 = 5. Division rounds towards zero,
        // so a point just above the list would also give the top row; the PtInRect test rules that
        // out.
        const int row = m_top + point.y / m_item_height;
        update_hot_index(client.PtInRect(point) && row < m_count ? row : -1);
        break;
    }
    case platform::WM_LBUTTONDOWN:
    {
        CRect client;
        GetClientRect(&client);
        const int row = m_top + point.y / m_item_height;
        // The choice is made on the press, without waiting for the release. A press outside the
        // rows does nothing.
        if (client.PtInRect(point) && row < m_count)
            choose(row);
        break;
    }
    case platform::WM_KEYDOWN:
        switch (static_cast<unsigned>(wparam))
        {
        case platform::VK_UP:
            // Stops at the first row, and does nothing when no row is highlighted. Down, by
            // contrast, goes from -1 to row 0.
            if (m_hot > 0)
                update_hot_index(m_hot - 1);
            break;
        case platform::VK_DOWN:
            update_hot_index(m_hot + 1);
            break;
        case platform::VK_PRIOR:
            if (m_hot > 0)
                update_hot_index(std::max(0, m_hot - m_page));
            break;
        case platform::VK_NEXT:
            update_hot_index(m_hot + m_page);
            break;
        case platform::VK_HOME:
            update_hot_index(0);
            break;
        case platform::VK_END:
            update_hot_index(m_count - 1);
            break;
        // Takes the highlighted row; with none highlighted, m_hot is -1 and the list closes
        // without a choice, as with Escape.
        case platform::VK_TAB:
        case platform::VK_RETURN:
        case platform::VK_F4:
            choose(m_hot);
            break;
        case platform::VK_ESCAPE:
            choose(-1);
            break;
        default:
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        }
        break;
    case platform::WM_VSCROLL:
        // No case checks the limits, since update_top_index clamps. SB_BOTTOM passes m_count and
        // ends at the last full page.
        switch (platform::LOWORD(wparam))
        {
        case platform::SB_LINEUP:
            update_top_index(m_top - 1);
            break;
        case platform::SB_LINEDOWN:
            update_top_index(m_top + 1);
            break;
        case platform::SB_PAGEUP:
            update_top_index(m_top - m_page);
            break;
        case platform::SB_PAGEDOWN:
            update_top_index(m_top + m_page);
            break;
        // The thumb position comes in the high word of wparam, so it is limited to 16 bits.
        case platform::SB_THUMBTRACK:
            update_top_index(static_cast<int16_t>(platform::HIWORD(wparam)));
            break;
        case platform::SB_TOP:
            update_top_index(0);
            break;
        case platform::SB_BOTTOM:
            update_top_index(m_count);
            break;
        default:
            break;
        }
        break;
    // Closes the list when another window becomes active. WM_CLOSE is posted so that the change of
    // activation can finish first. m_created keeps this quiet during creation and destruction.
    case platform::WM_ACTIVATE:
        if (platform::LOWORD(wparam) == platform::WA_INACTIVE && m_created)
            PostMessage(platform::WM_CLOSE);
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_DESTROY:
        m_created = false;
        // Repaints the selector so its button is no longer pressed, and posts 0x8001 so that the
        // selector checks the focus after the destruction is complete.
        if (m_selector != nullptr && m_selector->IsWindow())
        {
            m_selector->Invalidate();
            m_selector->PostMessage(0x8001);
        }
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    default:
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

// Paints the drop button at the right end of rect and narrows rect to what is left for text.
// Closed cells use it through CORVAPropertyComboValue::DrawItem, the open selector in WM_PAINT, so
// both look the same.
void CORVAPropertyComboBox::DoPaint(CDC &dc, CRect &rect, bool pressed, int dpi)
{
    // Kept and restored at the end because FillSolidRect changes the background colour, which the
    // caller's opaque text drawing uses afterwards.
    const COLORREF background = dc.GetBkColor();
    const COLORREF face = editor_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    const COLORREF light = editor_sys_color(platform::COLOR_BTNHIGHLIGHT, RGB(255, 255, 255));
    const COLORREF shadow = editor_sys_color(platform::COLOR_BTNSHADOW, RGB(160, 160, 160));
    const COLORREF dark = editor_sys_color(platform::COLOR_3DDKSHADOW, RGB(105, 105, 105));
    // Adding 48 before dividing by 96 rounds to the nearest pixel: 13 units stay 13 at 96 dpi and
    // become 20 at 144 dpi, from 19.5.
    const int width = (13 * dpi + 48) / 96;
    CRect button(rect.right - width, rect.top, rect.right, rect.bottom);
    dc.Draw3dRect(&button, face, face);
    button.DeflateRect(1, 1);
    if (pressed)
        dc.Draw3dRect(&button, shadow, face);
    else
        dc.Draw3dRect(&button, light, shadow);
    button.DeflateRect(1, 1);
    dc.FillSolidRect(&button, face);
    const int n = (2 * dpi + 48) / 96;
    const int shift = pressed ? 1 : 0;
    const int cx = (button.left + button.right) / 2 + shift;
    const int cy = (button.top + button.bottom) / 2 + shift;
    // Draws the arrow as horizontal bars. At 96 dpi n is 2, so the bars are 5, 3 and 1 pixels wide
    // at cy - 1, cy and cy + 1, a triangle pointing down. A pressed button shifts it one pixel
    // right and down.
    for (int k = n; k >= 0; --k)
        dc.FillSolidRect(cx - k, cy + (dpi + 48) / 96 - k, 2 * k + 1, 1, dark);
    // One unit more than the button's width leaves a gap between text and button. In a cell
    // narrower than that the text area shrinks to nothing and does not turn inside out.
    const int narrowed = rect.right - (14 * dpi + 48) / 96;
    rect.right = narrowed > rect.left ? narrowed : rect.left;
    dc.SetBkColor(background);
}

// --- date-time picker ----------------------------------------------------------------------------

namespace
{
// 24 * 60 * 60 * 1000 milliseconds.
constexpr int64_t kDayMs = 86400000;

// Copies the picker's fields one by one into the date type that systime works with. The day of the
// week has no part in it; picker_time_of is the way back.
dt fields_of(const platform::ui::SYSTEMTIME &st)
{
    dt f;
    f.year = static_cast<int16_t>(st.wYear);
    f.month = static_cast<int16_t>(st.wMonth);
    f.day = static_cast<int16_t>(st.wDay);
    f.hour = static_cast<int16_t>(st.wHour);
    f.minute = static_cast<int16_t>(st.wMinute);
    f.second = static_cast<int16_t>(st.wSecond);
    f.millisecond = static_cast<int16_t>(st.wMilliseconds);
    return f;
}

platform::ui::SYSTEMTIME picker_time_of(const dt &f)
{
    platform::ui::SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(f.year);
    st.wMonth = static_cast<uint16_t>(f.month);
    st.wDay = static_cast<uint16_t>(f.day);
    st.wHour = static_cast<uint16_t>(f.hour);
    st.wMinute = static_cast<uint16_t>(f.minute);
    st.wSecond = static_cast<uint16_t>(f.second);
    st.wMilliseconds = static_cast<uint16_t>(f.millisecond);
    return st;
}

// In these two formats the value is a length of time in milliseconds and not a moment, so its
// hours can exceed 23 and no time zone applies.
bool is_duration(int format)
{
    return format == 5 || format == 6;
}
// These two show the same pictures as formats 3 and 4, but their values carry no date, so set_time
// and get_time treat them differently.
bool is_time_of_day(int format)
{
    return format == 9 || format == 10;
}
} // namespace

CORVAPropertyDateTimeCtrl::~CORVAPropertyDateTimeCtrl()
{
    if (IsWindow())
        DestroyWindow();
}

bool CORVAPropertyDateTimeCtrl::Create(const RECT &rect, CWnd *parent, unsigned id, int format)
{
    m_format = format;
    // For a length of time, 0 differs from the digit count of any number, so the first
    // update_digits sets the width of the hour field.
    m_hour_digits = is_duration(format) ? 0 : -1;
    CRect area(rect);
    area.left -= 2;
    area.top -= 2;
    if (!CDateTimeCtrl::Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::DTS_UPDOWN, area, parent,
                               id))
        return false;
    SetFormat(get_fmt_string(format));
    if (parent != nullptr)
        SetFont(parent->GetFontHandle(), false);
    // The removed edge takes effect only when the frame is recalculated, which SWP_FRAMECHANGED
    // asks for.
    ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0, platform::SWP_FRAMECHANGED);
    SetFocus();
    return true;
}

// The position in the table is the format number, so its order must agree with the cases of
// get_text and format_systime. X marks the hour field, whose text and width OnChildNotify
// supplies. Numbers outside 0 to 10 get hours and minutes.
const wchar_t *CORVAPropertyDateTimeCtrl::get_fmt_string(int format)
{
    static const wchar_t *const formats[] = {L"yyy/MM/dd HH:mm:ss",
                                             L"yyy/MM/dd HH:mm",
                                             L"yyy/MM/dd",
                                             L"HH:mm:ss",
                                             L"HH:mm",
                                             L"X:mm",
                                             L"X:mm:ss",
                                             L"yyy",
                                             L"yyy/MM",
                                             L"HH:mm:ss",
                                             L"HH:mm"};
    return format >= 0 && format <= 10 ? formats[format] : L"HH:mm";
}

const wchar_t *CORVAPropertyDateTimeCtrl::get_text(systime time, int format, CStringW &text)
{
    if (is_duration(format))
    {
        const int64_t count = time;
        // 93784000 ms gives 26 hours, 1563 - 1560 = 3 minutes and 93784 - 93780 = 4 seconds, shown
        // as "26:03:04" in format 6 and "26:03" in format 5.
        const int64_t hours = count / 3600000;
        const int minutes = static_cast<int>(count / 60000 - hours * 60);
        if (format == 5)
            text.Format(L"%I64d:%02d", hours, minutes);
        else
            text.Format(L"%I64d:%02d:%02d", hours, minutes,
                        static_cast<int>(count / 1000 - (count / 60000) * 60));
        return text.GetString();
    }
    const dt f = time.localtime();
    switch (format)
    {
    case 0:
        text.Format(L"%04d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
        break;
    case 1:
        text.Format(L"%04d/%02d/%02d %02d:%02d", f.year, f.month, f.day, f.hour, f.minute);
        break;
    case 2:
        text.Format(L"%04d/%02d/%02d", f.year, f.month, f.day);
        break;
    case 3:
    case 9:
        text.Format(L"%02d:%02d:%02d", f.hour, f.minute, f.second);
        break;
    case 7:
        text.Format(L"%04d", f.year);
        break;
    case 8:
        text.Format(L"%04d/%02d", f.year, f.month);
        break;
    // Serves formats 4 and 10, and any unknown number, in line with get_fmt_string.
    default:
        text.Format(L"%02d:%02d", f.hour, f.minute);
        break;
    }
    return text.GetString();
}

void CORVAPropertyDateTimeCtrl::set_time(systime time)
{
    dt shown;
    if (is_duration(m_format))
    {
        // The control holds dates only, so a length of time is shown as that distance from
        // duration_base, and hours beyond a day move the date on. UTC is used so that no zone
        // offset enters the hours.
        shown = systime(duration_base + static_cast<int64_t>(time)).universal_time();
        // The hour field gets its width before the time is set.
        update_digits(static_cast<int64_t>(time) / 3600000);
    }
    else if (is_time_of_day(m_format))
    {
        const int64_t bias = systime::g_timezone;
        // The time within the local day. The second modulo lifts negative results: -3600000
        // becomes 82800000, which is 23:00.
        const int64_t of_day = ((static_cast<int64_t>(time) - bias) % kDayMs + kDayMs) % kDayMs;
        // The bias is added back because localtime takes it off again. With a bias of -3600000, a
        // value of 0 gives of_day 3600000 and shows 01:00; get_time turns that into 3600000 -
        // 3600000 = 0.
        shown = systime(duration_base + of_day + bias).localtime();
    }
    else
        shown = time.localtime();
    const platform::ui::SYSTEMTIME st = picker_time_of(shown);
    SetTime(&st);
}

// The reverse of set_time, with the same three cases: the distance from duration_base, that
// distance plus the bias, or the fields read as local time.
bool CORVAPropertyDateTimeCtrl::get_time(systime &time) const
{
    platform::ui::SYSTEMTIME st;
    GetTime(&st);
    const dt f = fields_of(st);
    if (is_duration(m_format))
        time = systime(static_cast<int64_t>(systime(f, milliseconds(0))) - duration_base);
    else if (is_time_of_day(m_format))
        time = systime(static_cast<int64_t>(systime(f, milliseconds(0))) - duration_base +
                       static_cast<int64_t>(systime::g_timezone));
    else
        time = systime(f);
    return true;
}

// Splits the distance from duration_base into whole hours and a rest. The rest may be left out by
// passing null.
int64_t CORVAPropertyDateTimeCtrl::to_hours(const platform::ui::SYSTEMTIME &fields, int64_t *remainder)
{
    const int64_t since = static_cast<int64_t>(systime(fields_of(fields), milliseconds(0))) - duration_base;
    // Rounds down for negative distances too, so the rest stays between 0 and 3599999: -1 ms gives
    // hour -1 and rest 3599999.
    const int64_t hours = since >= 0 ? since / 3600000 : -((-since + 3599999) / 3600000);
    if (remainder != nullptr)
        *remainder = since - hours * 3600000;
    return hours;
}

// Undoes to_hours: the hours and rest it returned give the same fields back.
void CORVAPropertyDateTimeCtrl::to_system_time(platform::ui::SYSTEMTIME &fields, int64_t hours,
                                               int64_t milliseconds)
{
    fields = picker_time_of(systime(duration_base + hours * 3600000 + milliseconds).universal_time());
}

// Acts only when the number of digits changes, as from 9 to 10 hours, so ordinary steps do not set
// the format again.
void CORVAPropertyDateTimeCtrl::update_digits(int64_t hours)
{
    CStringW digits;
    digits.Format(L"%I64d", hours);
    if (digits.GetLength() != m_hour_digits)
    {
        m_hour_digits = digits.GetLength();
        // The callback field is measured again for its new width.
        if (IsWindow())
            SetFormat(get_fmt_string(m_format));
    }
}

// Applies one key to the hour count in fields and returns true when it was used. Minutes and
// seconds travel along in rest unchanged. The caller must pass fields on to the control.
bool CORVAPropertyDateTimeCtrl::step_hours(int key, platform::ui::SYSTEMTIME &fields)
{
    if (!is_duration(m_format))
        return false;
    int64_t rest = 0;
    int64_t hours = to_hours(fields, &rest);
    // Digits typed into the hour count replace it, Backspace takes the last digit back; the typed
    // count is held to the maximum. Any other key starts the typing afresh.
    const bool digit = (key >= '0' && key <= '9') || (key >= 0x60 && key <= 0x69);
    if (digit || key == platform::VK_BACK)
    {
        CStringW max_digits;
        max_digits.Format(L"%d", m_max_hours);
        if (key == platform::VK_BACK)
        {
            // With nothing typed yet, Backspace works on the hours shown: 125 becomes 12, then 1,
            // and then an empty text that counts as 0.
            if (m_typed_hours.IsEmpty())
                m_typed_hours.Format(L"%I64d", hours);
            m_typed_hours.Truncate(m_typed_hours.GetLength() - 1);
        }
        else
        {
            // Once as many digits are typed as the maximum has, the next digit starts a new
            // number. With a maximum of 999, typing 1, 2, 3, 4 gives 1, 12, 123 and then 4.
            if (m_typed_hours.GetLength() >= max_digits.GetLength())
                m_typed_hours.Empty();
            // Both key ranges accepted above map to the characters 0 to 9.
            m_typed_hours += static_cast<wchar_t>(L'0' + (key >= 0x60 ? key - 0x60 : key - '0'));
        }
        hours = m_typed_hours.IsEmpty() ? 0 : std::wcstoll(m_typed_hours.GetString(), nullptr, 10);
        // With a maximum of 500, typing 751 shows 500.
        if (hours > m_max_hours)
        {
            // What is typed on goes on from what the field shows.
            hours = m_max_hours;
            m_typed_hours.Format(L"%I64d", hours);
        }
        to_system_time(fields, hours, rest);
        update_digits(hours);
        return true;
    }
    m_typed_hours.Empty();
    switch (key)
    {
    case platform::VK_UP:
    case platform::VK_ADD:
        // Single steps stop at the maximum and at 0 without wrapping round, and still count as
        // used.
        if (hours < m_max_hours)
            ++hours;
        break;
    case platform::VK_DOWN:
    case platform::VK_SUBTRACT:
        if (hours > 0)
            --hours;
        break;
    case platform::VK_HOME:
        hours = 0;
        break;
    case platform::VK_END:
        hours = m_max_hours;
        break;
    default:
        // Any other key leaves the fields as they are, though the typed digits have already been
        // forgotten.
        return false;
    }
    to_system_time(fields, hours, rest);
    update_digits(hours);
    return true;
}

// Applies the same key rules directly to the picker: reads its time, steps the hours and writes it
// back only when the key was used.
bool CORVAPropertyDateTimeCtrl::hour_key(unsigned key)
{
    platform::ui::SYSTEMTIME st;
    GetTime(&st);
    if (!step_hours(static_cast<int>(key), st))
        return false;
    SetTime(&st);
    return true;
}

platform::ui::SIZE CORVAPropertyDateTimeCtrl::hour_field_size()
{
    static constexpr wchar_t zeros[] = L"00000000000";
    // Zeros stand in for the real digits, so the width depends on the digit count alone. The clamp
    // turns the -1 of the other formats into 0 and stays within the length of the text.
    const int count = std::clamp(m_hour_digits, 0, static_cast<int>(std::size(zeros)) - 1);
    CClientDC dc(this);
    // Measured in the control's own font, or the field would be sized for another one.
    if (platform::HFONT font = GetFontHandle())
        dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(font));
    const CSize extent = dc.GetTextExtent(zeros, count);
    return platform::ui::SIZE{extent.cx, extent.cy};
}

namespace
{
// The two forms of the callback notifications differ only in their character type.
template <class Char> void write_hours(Char *out, size_t size, int64_t hours)
{
    // The number is written as plain characters and then widened one by one, which suits both
    // character types. A count too long for the target is cut, leaving room for the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(hours));
    size_t i = 0;
    for (; digits[i] != '\0' && i + 1 < size; ++i)
        out[i] = static_cast<Char>(digits[i]);
    out[i] = Char(0);
}

// A picker value is kept only when it is a real date of the years 100 to 9999.
bool picker_fields_valid(const platform::ui::SYSTEMTIME &f)
{
    if (f.wYear < 100 || f.wYear > 9999 || f.wMonth < 1 || f.wMonth > 12 || f.wDay < 1 || f.wHour > 23 ||
        f.wMinute > 59 || f.wSecond > 59)
        return false;
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not. The added day applies to
    // February alone.
    const bool leap = (f.wYear % 4 == 0 && f.wYear % 100 != 0) || f.wYear % 400 == 0;
    return f.wDay <= days[f.wMonth - 1] + (f.wMonth == 2 && leap ? 1 : 0);
}
} // namespace

// Answers the notifications by which the date control asks about its X field. They matter for
// lengths of time only; everything else goes to the base class.
bool CORVAPropertyDateTimeCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != platform::WM_NOTIFY || lparam == 0 || !is_duration(m_format))
        return CDateTimeCtrl::OnChildNotify(message, wparam, lparam, result);
    auto *header = reinterpret_cast<NMHDR *>(lparam);
    // One generic lambda serves the wide and the narrow structure. The text goes into the
    // structure's own array, so pszDisplay stays valid after this call returns.
    const auto answer_format = [this](auto *ask)
    {
        write_hours(ask->szDisplay, std::size(ask->szDisplay), to_hours(ask->st));
        ask->pszDisplay = ask->szDisplay;
    };
    switch (header->code)
    {
    case platform::DTN_FORMATW:
        answer_format(reinterpret_cast<platform::ui::NMDATETIMEFORMATW *>(lparam));
        break;
    case platform::DTN_FORMATA:
        answer_format(reinterpret_cast<platform::ui::NMDATETIMEFORMATA *>(lparam));
        break;
    // The control asks how wide the field can get; the answer follows the digit count kept by
    // update_digits.
    case platform::DTN_FORMATQUERYW:
        reinterpret_cast<platform::ui::NMDATETIMEFORMATQUERYW *>(lparam)->szMax = hour_field_size();
        break;
    case platform::DTN_FORMATQUERYA:
        reinterpret_cast<platform::ui::NMDATETIMEFORMATQUERYA *>(lparam)->szMax = hour_field_size();
        break;
    // step_hours changes the time inside the notification, from which the control takes the new
    // value. Keys it does not use leave that time alone.
    case platform::DTN_WMKEYDOWNW:
        step_hours(reinterpret_cast<platform::ui::NMDATETIMEWMKEYDOWNW *>(lparam)->nVirtKey,
                   reinterpret_cast<platform::ui::NMDATETIMEWMKEYDOWNW *>(lparam)->st);
        break;
    case platform::DTN_WMKEYDOWNA:
        step_hours(reinterpret_cast<platform::ui::NMDATETIMEWMKEYDOWNA *>(lparam)->nVirtKey,
                   reinterpret_cast<platform::ui::NMDATETIMEWMKEYDOWNA *>(lparam)->st);
        break;
    default:
        return CDateTimeCtrl::OnChildNotify(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = 0;
    return true;
}

// Handles the spin buttons for lengths of time, since the control cannot step the X field by
// itself.
bool CORVAPropertyDateTimeCtrl::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lparam);
    if (header == nullptr || header->code != platform::UDN_DELTAPOS || !is_duration(m_format))
        return CDateTimeCtrl::OnNotify(wparam, lparam, result);
    // The control is allowed to react first, and comparing the time before and after shows which
    // field the spin acted on.
    platform::ui::SYSTEMTIME before;
    GetTime(&before);
    const LRESULT answer = Default();
    platform::ui::SYSTEMTIME after;
    GetTime(&after);
    if (result != nullptr)
        *result = answer;
    // A changed minute or second means that the control has stepped one of its own fields, so
    // there is nothing left to do.
    if (after.wMinute != before.wMinute || after.wSecond != before.wSecond)
        return true;
    const auto *spin = reinterpret_cast<const platform::ui::NMUPDOWN *>(lparam);
    int64_t rest = 0;
    // Counts from the time before the control reacted, so its own effect on the hours is replaced.
    // From 26:03 a delta of 1 gives 27:03, and with a maximum of 26 the hours stay at 26.
    const int64_t hours = std::clamp<int64_t>(to_hours(before, &rest) + spin->iDelta, 0, m_max_hours);
    platform::ui::SYSTEMTIME next;
    to_system_time(next, hours, rest);
    update_digits(hours);
    // A date outside the accepted range is not set, so the picker keeps the time it has.
    if (picker_fields_valid(next))
        SetTime(&next);
    return true;
}

bool CORVAPropertyDateTimeCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    // As in the other editors, Tab, Enter and Escape have to arrive here as key messages.
    case platform::WM_GETDLGCODE:
        if (result != nullptr)
            *result = 0x87;
        return true;
    case platform::WM_KEYDOWN:
    {
        const auto key = static_cast<unsigned>(wparam);
        // Arrow and Page keys are not passed to the grid as the text edit does, because the picker
        // needs them to move between its fields and step them.
        if (key == platform::VK_TAB || key == platform::VK_RETURN || key == platform::VK_ESCAPE)
        {
            // Escape cancels, the other two commit. No member is used after this call, as the grid
            // may have released the picker.
            if (m_grid != nullptr && m_value != nullptr)
                m_value->OnDeactivate(*m_grid, key == platform::VK_ESCAPE);
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    }
    // Losing the focus commits directly through the value. If a key has already ended the edit,
    // the item param is empty and this second OnDeactivate does nothing.
    case platform::WM_KILLFOCUS:
        CDateTimeCtrl::OnWndMsg(message, wparam, lparam, result);
        if (m_grid != nullptr && m_value != nullptr && IsWindowVisible())
            m_value->OnDeactivate(*m_grid, false);
        return true;
    default:
        break;
    }
    return CDateTimeCtrl::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
