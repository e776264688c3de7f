// Editing property values in the grid: the base drawing and button, in-place text editing,
// selectors of choice values, the date-time picker, and the path, folder and link values. Every
// committed change runs validate, before_apply, the change, after_edit on the grid's site.
#include <orva/format.h>
#include <orva/frame.h>
#include <orva/message_texts.h>
#include <orva/number_format.h>
#include <orva/text_scan.h>
#include <orva/ui/browse.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/os_path.h>
#include <platform/ui/dc.h>
#include <platform/ui/path_compact.h>

#include <cfloat>
#include <climits>
#include <cwchar>

namespace ORVA
{
namespace
{
using platform::ui::CDC;
using platform::ui::COLORREF;
using platform::ui::LOGFONTW;
using platform::ui::RGB;
using platform::ui::UINT;

// Marks the current item's rectangle for repaint, and does nothing when the site has no window.
// InvalidateRect queues the paint instead of drawing at once, so OnDeactivate can call this before
// the new value is stored and the paint still shows the result.
void invalidate_text_area(IORVAPropertyGridSite &grid)
{
    CWnd *window = grid.window();
    if (window == nullptr)
        return;
    const CRect area = grid.get_item_rect();
    window->InvalidateRect(&area);
}

// A point of the grid's client area in the editor's client area.
LPARAM point_in(IORVAPropertyGridSite &grid, CWnd &editor, CPoint point)
{
    // Grid and editor have different client origins, so the point goes through screen coordinates;
    // both calls rewrite it in place.
    if (CWnd *window = grid.window())
        window->ClientToScreen(&point);
    editor.ScreenToClient(&point);
    // The casts keep the low 16 bits of each coordinate, which preserves negative ones: x = -3 is
    // packed as 0xFFFD, and a receiver that reads it as a signed 16-bit number gets -3 again.
    return platform::MAKELPARAM(static_cast<uint16_t>(point.x), static_cast<uint16_t>(point.y));
}

// Moves whichever editor is open, of any kind; with none open the call has no effect. The flags
// leave activation and stacking order alone, so a resize of the grid does not move the focus
// through this call.
void move_editor(IORVAPropertyGridSite &grid, const CRect &area)
{
    if (CWnd *editor = grid.get_item_param())
        editor->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                             platform::SWP_NOACTIVATE | platform::SWP_NOZORDER);
}

// The item param holds the open editor as a plain CWnd. The dynamic_cast gives null both when
// nothing is open and when the open editor is of another kind, so callers need a single test
// before they use it.
template <class Editor> Editor *active_editor(IORVAPropertyGridSite &grid)
{
    return dynamic_cast<Editor *>(grid.get_item_param());
}
} // namespace

// --- base ----------------------------------------------------------------------------------------

namespace detail
{
// Colours come from the current window table. Without one, grey text is RGB(109, 109, 109) and
// every other index, the link colour included, is black.
COLORREF property_sys_color(int index)
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        return table->sys_color(index);
    return index == platform::COLOR_GRAYTEXT ? RGB(109, 109, 109) : RGB(0, 0, 0);
}

// Draws one line of text over the whole cell. ETO_OPAQUE fills rect with the current background
// colour, so no separate erase is needed, and ETO_CLIPPED keeps long text inside the cell. A null
// text is drawn as an empty one, which still clears the cell.
void draw_value_text(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, const wchar_t *text)
{
    if (text == nullptr)
        text = L"";
    // The text colour is set here for disabled items alone. Otherwise the caller's colour stays in
    // force, which is how a link keeps its own colour; on a disabled link this grey replaces it.
    if ((style & ORVA_PROP_DISABLED) != 0)
        dc.SetTextColor(property_sys_color(platform::COLOR_GRAYTEXT));
    // Centres the line vertically: a cell from 20 to 40 with text 14 high gives (20 + 40 - 14) / 2
    // = 23.
    const int y = (rect.top + rect.bottom - grid.text_height()) / 2;
    dc.ExtTextOut(rect.left + 1, y, platform::ui::ETO_CLIPPED | platform::ui::ETO_OPAQUE, &rect, text,
                  static_cast<UINT>(std::wcslen(text)), nullptr);
}
} // namespace detail

void CORVAPropertyValue::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                  int64_t data, bool) const
{
    // The returned text may point into buf, so buf has to live until the drawing is done.
    CStringW buf;
    // Gives GetDisplayText the device context and cell, which a path needs to measure and shorten
    // itself to the width available.
    const EllipsisInfo ellipsis{&dc, rect};
    detail::draw_value_text(grid, dc, rect, style, GetDisplayText(style, data, buf, &ellipsis));
}

// The base reacts to no mouse, key or cursor event. Its handlers answer false, while the overrides
// below answer true once they have dealt with an event, so a value that overrides none of them is
// display only.
void CORVAPropertyValue::OnActivate(IORVAPropertyGridSite &) {}
void CORVAPropertyValue::OnDeactivate(IORVAPropertyGridSite &, bool) {}
bool CORVAPropertyValue::OnLButtonDown(IORVAPropertyGridSite &, unsigned, CPoint, bool)
{
    return false;
}
bool CORVAPropertyValue::OnLButtonUp(IORVAPropertyGridSite &, unsigned, CPoint)
{
    return false;
}
bool CORVAPropertyValue::OnMouseMove(IORVAPropertyGridSite &, unsigned, CPoint)
{
    return false;
}
bool CORVAPropertyValue::OnKeyDown(IORVAPropertyGridSite &, unsigned, unsigned, unsigned)
{
    return false;
}
bool CORVAPropertyValue::OnChar(IORVAPropertyGridSite &, unsigned, unsigned, unsigned)
{
    return false;
}
bool CORVAPropertyValue::OnSetCursor(IORVAPropertyGridSite &, CWnd *, unsigned, unsigned)
{
    return false;
}
bool CORVAPropertyValue::IsDescendants(IORVAPropertyGridSite &, CWnd *) const
{
    return false;
}
// The long form drops its style and data and forwards to the short one. The values below override
// the short form, so both entry points end in the same code.
void CORVAPropertyValue::OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t, int64_t)
{
    OnButtonClicked(grid);
}
void CORVAPropertyValue::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    ButtonClicked(grid, false);
}
void CORVAPropertyValue::OnSize(IORVAPropertyGridSite &) {}

// Passes the press to the site with an exchange that names this value and nothing else. With
// redraw set, the cell is repainted afterwards, because the site's handler may have changed the
// value.
void CORVAPropertyValue::ButtonClicked(IORVAPropertyGridSite &grid, bool redraw)
{
    CORVAPropertyExchange px(this);
    grid.button_clicked(px);
    if (redraw)
        invalidate_text_area(grid);
}

// --- edited values -------------------------------------------------------------------------------

void CORVAPropertyEditValue::OnBeginEdit(CORVAPropertyEditCtrl &) {}

// Opens the text edit for the current item and returns true when this call opened it. An editor
// that is already open, of whatever kind, is left alone and the answer is false.
bool CORVAPropertyEditValue::begin_edit(IORVAPropertyGridSite &grid)
{
    if (grid.get_item_param() != nullptr)
        return false;
    CORVAPropertyEditCtrl *edit = grid.create_edit(*this, grid.get_item_edit_rect());
    if (edit == nullptr)
        return false;
    // Registered before OnBeginEdit and before_edit run, so code reached from them already finds
    // the editor through get_item_param.
    grid.set_item_param(edit);
    OnBeginEdit(*edit);
    CORVAPropertyExchangeEdit opening(this, edit, nullptr);
    grid.before_edit(opening);
    // The text is fetched after before_edit, so a value that the site adjusts in that call is what
    // the user sees.
    CStringW buf;
    edit->SetWindowText(GetText(grid.get_item_style(), grid.get_item_data(), buf));
    // Also when a click opened it: what is typed first replaces the value, which the user sees
    // selected, rather than going in beside it.
    edit->SetSel(0, -1);
    return true;
}

// Closes the edit and, unless cancelled, commits its text. The order is: unregister, compare, run
// the hooks, release the editor, and then report a refused number.
void CORVAPropertyEditValue::OnDeactivate(IORVAPropertyGridSite &grid, bool cancel)
{
    auto *edit = active_editor<CORVAPropertyEditCtrl>(grid);
    if (edit == nullptr)
        return;
    // Cleared before anything else can run. If a hook or the loss of focus calls OnDeactivate
    // again, the nested call finds no editor and returns, so the text is not committed twice.
    grid.set_item_param(nullptr);
    bool refused = false;
    if (!cancel)
    {
        CStringW typed;
        edit->GetWindowText(typed);
        CStringW buf;
        // The typed text is compared with what the value shows now. Opening an edit and leaving it
        // untouched therefore runs no hook and sends nothing back through a text conversion.
        const wchar_t *shown = GetText(grid.get_item_style(), grid.get_item_data(), buf);
        if (std::wcscmp(typed.GetString(), shown != nullptr ? shown : L"") != 0)
        {
            invalidate_text_area(grid);
            // The exchange points into typed, which must outlive it. The editor argument is null
            // here, unlike in the opening exchange of begin_edit.
            CORVAPropertyExchangeEdit px(this, nullptr, typed.GetString());
            if (grid.validate(px))
            {
                grid.before_apply(px);
                // A refused text leaves the member; the item still hears of the edit.
                refused = !SetTextRaw(0, 0, typed.GetString());
                grid.after_edit(px);
            }
        }
    }
    // From here on edit is not used again; the message below needs the caption and the range texts
    // alone.
    grid.release_editor(edit);
    // Said once the editor is out of the way: the message's own loop must find no edit open.
    CStringW least, most;
    // A kind without a range keeps the base GetRange, which answers false, so its refusals pass
    // without a message.
    if (refused && GetRange(least, most))
        ORVAPropertyRangeMessage(grid.get_item_caption().GetString(), least.GetString(), most.GetString());
}

bool CORVAPropertyEditValue::OnLButtonDown(IORVAPropertyGridSite &grid, unsigned, CPoint, bool)
{
    return begin_edit(grid);
}

// Tab and F2 open the edit. The key counts as handled even when begin_edit opened nothing, for
// instance because an editor was already there.
bool CORVAPropertyEditValue::OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned, unsigned)
{
    if (key != static_cast<unsigned>(platform::VK_TAB) && key != static_cast<unsigned>(platform::VK_F2))
        return false;
    begin_edit(grid);
    return true;
}

// The edit follows the item's edit rectangle, the one it was created with; selectors and date-time
// pickers use the whole item rectangle instead.
void CORVAPropertyEditValue::OnSize(IORVAPropertyGridSite &grid)
{
    move_editor(grid, grid.get_item_edit_rect());
}

bool CORVAPropertyEditValue::GetRange(CStringW &, CStringW &) const
{
    return false;
}

void ORVAPropertyRangeMessage(const wchar_t *caption, const wchar_t *least, const wchar_t *most)
{
    // Text 297 "realRangeGELE": "Enter a number from {0} to {1}.", after the row's caption.
    const wchar_t *args[] = {least, most};
    // The caption gets its own line, and a null or empty one adds no blank line. For a row "Width"
    // holding an unsigned number the result is "Width", a line break, and "Enter a number from 0
    // to 4294967295."
    CStringW text = caption != nullptr && *caption != 0 ? CStringW(caption) + L"\n" : CStringW();
    text += FormatString(view_resource_mgr().getString(297).GetString(), args, 2);
    ORVAMessageBox(text.GetString(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

namespace
{
// Both limits share one type T, and format must match it, because Format takes variable arguments:
// %d for int, %u for unsigned, a %g form for double. The answer is always true, so callers can
// return it directly.
template <class T> bool range_of(CStringW &least, CStringW &most, T low, T high, const wchar_t *format)
{
    least.Format(format, low);
    most.Format(format, high);
    return true;
}
} // namespace

bool CORVAPropertyInt::GetRange(CStringW &least, CStringW &most) const
{
    // Gives -2147483648 and 2147483647 for a 32-bit int.
    return range_of(least, most, INT_MIN, INT_MAX, L"%d");
}

bool CORVAPropertyUint::GetRange(CStringW &least, CStringW &most) const
{
    // The u suffix is needed: a plain 0 is an int while UINT_MAX is unsigned, and T could not be
    // deduced from two different types.
    return range_of(least, most, 0u, UINT_MAX, L"%u");
}

bool CORVAPropertyFloat::GetRange(CStringW &least, CStringW &most) const
{
    // FLT_MAX is widened to double to match the format; six significant digits print it as
    // 3.40282e+38.
    return range_of(least, most, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX), L"%.6g");
}

bool CORVAPropertyDouble::GetRange(CStringW &least, CStringW &most) const
{
    // Fifteen significant digits print the upper limit as 1.79769313486232e+308.
    return range_of(least, most, -DBL_MAX, DBL_MAX, L"%.15g");
}

// Number mode 0x10000000, signs 0x00010000, point and exponent 0x00060000.
void CORVAPropertyInt::OnBeginEdit(CORVAPropertyEditCtrl &edit)
{
    // Number mode plus the sign bit. Ten is the digit count of 2147483647, the longest int.
    edit.SetFlags(0x10010000);
    edit.SetDigitLength(10, 0);
}

void CORVAPropertyUint::OnBeginEdit(CORVAPropertyEditCtrl &edit)
{
    // The sign bit is left out, so the flags differ from those of the signed kind by 0x00010000.
    // 4294967295 has ten digits as well.
    edit.SetFlags(0x10000000);
    edit.SetDigitLength(10, 0);
}

void CORVAPropertyFloat::OnBeginEdit(CORVAPropertyEditCtrl &edit)
{
    // All three groups of bits together: 0x10000000 + 0x00010000 + 0x00060000 = 0x10070000. The
    // double kind below uses the same flags with larger digit lengths.
    edit.SetFlags(0x10070000);
    edit.SetDigitLength(10, 3);
}

void CORVAPropertyDouble::OnBeginEdit(CORVAPropertyEditCtrl &edit)
{
    edit.SetFlags(0x10070000);
    edit.SetDigitLength(16, 5);
}

void CORVAPropertyString::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    // Commits what is being typed and closes the edit first, so the site's button handler works on
    // the current value and no stale edit can later overwrite what it sets.
    OnDeactivate(grid, false);
    ButtonClicked(grid, true);
}

// --- paths and folders ---------------------------------------------------------------------------

const wchar_t *CORVAPropertyPathname::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    // The pointer leads into m_value and is good until the path changes; the buffer argument is
    // not needed.
    return m_value.c_str();
}

// Accepts every text, so an edited path is never refused here. Null stores an empty path.
bool CORVAPropertyPathname::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    m_value = text != nullptr ? text : L"";
    return true;
}

const wchar_t *CORVAPropertyPathname::GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                                     const EllipsisInfo *ellipsis) const
{
    // The raw text may lie in buf. It is copied into linux_form before buf is assigned below, so
    // source and target never overlap.
    const wchar_t *raw = GetText(style, data, buf);
    if (raw == nullptr)
        return raw;
    // Shown as the user writes paths on this system; the value keeps its own form.
    std::wstring linux_form(raw);
    platform::show_linux_separators(linux_form);
    const wchar_t *text = linux_form.c_str();
    // Without a device context nothing can be measured, so the full path is returned, already in
    // display form.
    if (ellipsis == nullptr || ellipsis->dc == nullptr)
    {
        buf = text;
        return buf.GetString();
    }
    const CDC &dc = *ellipsis->dc;
    // One pixel less than the cell, since draw_value_text starts the text one pixel in from the
    // left edge.
    const int width = ellipsis->rect.Width() - 1;
    const platform::ui::text_width_function width_of = [&dc](std::wstring_view t)
    { return static_cast<int>(dc.GetTextExtent(t).cx); };
    std::wstring shown;
    wchar_t compacted[260];
    const size_t length = std::wcslen(text);
    // The fixed array takes up to 259 characters plus the terminator. Longer paths go through
    // compact_path, which works on strings without that limit.
    if (length < std::size(compacted))
    {
        std::wmemcpy(compacted, text, length + 1);
        // The width parameter is unsigned. A cell narrower than one pixel would turn a negative
        // width into a huge one, so it is raised to 0.
        platform::ui::PathCompactPathW(width_of, compacted, static_cast<unsigned>(width < 0 ? 0 : width));
        shown = compacted;
    }
    else
        shown = platform::ui::compact_path(width_of, text, width);
    // A file name that alone is wider than the cell keeps its start.
    if (width_of(shown) > width)
        shown = platform::ui::fit_text_ellipsis(dc, shown, width, platform::ui::DT_END_ELLIPSIS);
    // shown is local, so the result moves into the caller's buffer before its pointer is returned.
    buf = shown.c_str();
    return buf.GetString();
}

void CORVAPropertyPathname::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    // A path still being typed is committed first, so the dialog opens on it and not on the older
    // value.
    OnDeactivate(grid, false);
    pathname chosen;
    // Without a handler the standard file dialog asks for the path; with one, BrowsePath does, and
    // false from it ends the action with nothing changed.
    if (m_handler == nullptr)
    {
        // The folder must exist but the file need not, as OFN_FILEMUSTEXIST is not among the
        // flags. OFN_NOCHANGEDIR keeps the process's working directory as it was.
        CORVAFileDialog dialog(0, nullptr, m_value.c_str(), nullptr,
                               platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR | platform::OFN_PATHMUSTEXIST |
                                   platform::OFN_ENABLESIZING | platform::OFN_EXPLORER,
                               nullptr);
        if (dialog.DoModal() != platform::IDOK)
            return;
        chosen = dialog.GetPathName();
    }
    else if (!m_handler->BrowsePath(*this, chosen))
        return;
    // Choosing the same path again is no change, so the site hears nothing.
    if (chosen == m_value)
        return;
    // The exchange points into chosen while m_value still holds the old path, so validate can
    // compare the two. The new path is stored only after before_apply.
    CORVAPropertyExchangeEdit px(this, nullptr, chosen.c_str());
    if (!grid.validate(px))
        return;
    grid.before_apply(px);
    m_value = chosen;
    grid.after_edit(px);
    invalidate_text_area(grid);
}

void CORVAPropertyFolder::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    OnDeactivate(grid, false);
    const pathname chosen = ORVABrowseFolder(grid.window(), m_value, nullptr, nullptr, false);
    // An empty answer keeps the current folder.
    if (chosen.empty())
        return;
    // Stored as chosen, without the hooks.
    m_value = chosen;
    invalidate_text_area(grid);
}

// --- links ---------------------------------------------------------------------------------------

const wchar_t *CORVAPropertyClickableString::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    return m_value.GetString();
}

bool CORVAPropertyClickableString::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    m_value = text != nullptr ? text : L"";
    return true;
}

// The prefix decides, and case matters: "http:" counts as a link, "HTTP:" does not. A value that
// is not a link falls back to plain drawing and ignores cursor and click.
bool CORVAPropertyClickableString::IsClickable() const
{
    const wchar_t *text = m_value.GetString();
    return std::wcsncmp(text, L"http:", 5) == 0 || std::wcsncmp(text, L"https:", 6) == 0 ||
           std::wcsncmp(text, L"file:", 5) == 0;
}

void CORVAPropertyClickableString::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect,
                                            uint32_t style, int64_t data, bool focused) const
{
    if (!IsClickable())
    {
        CORVAPropertyValue::DrawItem(grid, dc, rect, style, data, focused);
        return;
    }
    // Starts from the font now selected, so the link differs from its neighbours by the underline
    // alone. If there is none, the zeroed description still yields a font.
    LOGFONTW face{};
    if (platform::ui::CFont *current = dc.GetCurrentFont())
        current->GetLogFont(&face);
    face.lfUnderline = 1;
    platform::ui::CFont underlined;
    underlined.CreateFontIndirect(&face);
    platform::ui::CFont *previous = dc.SelectObject(&underlined);
    dc.SetTextColor(detail::property_sys_color(platform::COLOR_HOTLIGHT));
    CORVAPropertyValue::DrawItem(grid, dc, rect, style, data, focused);
    // The old font goes back before underlined is destroyed at the end of the scope; a font must
    // not be deleted while it is selected.
    dc.SelectObject(previous);
}

bool CORVAPropertyClickableString::OnSetCursor(IORVAPropertyGridSite &, CWnd *, unsigned hit_test, unsigned)
{
    // The hand appears over the client area alone, so borders and scroll bars keep their own
    // cursors.
    if (hit_test != static_cast<unsigned>(platform::HTCLIENT) || !IsClickable())
        return false;
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->set_cursor(platform::IDC_HAND);
    return true;
}

bool CORVAPropertyClickableString::OnLButtonDown(IORVAPropertyGridSite &grid, unsigned, CPoint, bool)
{
    if (!IsClickable())
        return false;
    const platform::HINSTANCE result = ORVAOpenLink(grid.window(), m_value.GetString());
    // Follows the shell-execute convention, where 32 and below are errors. When the user declines
    // to open a file, ORVAOpenLink returns 42, so no error appears for that.
    if (reinterpret_cast<intptr_t>(result) <= 32)
    {
        CStringW text;
        text.Format(L"%s\n%s", m_value.GetString(), ORVASEErrorMessage(result).GetString());
        ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
    }
    // A failed opening has been reported, so the click counts as handled either way.
    return true;
}

// --- choice values -------------------------------------------------------------------------------

void CORVAPropertyComboValue::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                       int64_t data, bool focused) const
{
    // DoPaint draws the drop button and narrows text_area by reference. At 96 dpi a cell ending at
    // x = 200 gets its button from 187 and text up to 186.
    CRect text_area = rect;
    if (focused && (style & ORVA_PROP_DISABLED) == 0)
        CORVAPropertyComboBox::DoPaint(dc, text_area, false, grid.dpi());
    CORVAPropertyValue::DrawItem(grid, dc, text_area, style, data, focused);
}

// Unlike the text edit's begin_edit, this returns a selector that is already open, so a repeated
// click or F4 reaches it. Null means that another kind of editor is open or that none could be
// created.
CORVAPropertyComboBox *CORVAPropertyComboValue::begin_edit(IORVAPropertyGridSite &grid)
{
    if (CWnd *open = grid.get_item_param())
        return dynamic_cast<CORVAPropertyComboBox *>(open);
    CORVAPropertyComboBox *selector = grid.create_selector(*this, grid.get_item_rect());
    if (selector == nullptr)
        return nullptr;
    grid.set_item_param(selector);
    // With apply false, do_exchange calls before_edit and fills the rows. The selector is already
    // registered by then.
    do_exchange(grid, false, *selector, 0);
    return selector;
}

bool CORVAPropertyComboValue::OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point,
                                            bool activated)
{
    // When activated is set, the click is consumed without opening the selector.
    if (activated)
        return true;
    CORVAPropertyComboBox *selector = begin_edit(grid);
    if (selector == nullptr)
        return false;
    // The click is posted on to the new selector, which handles it after this handler has returned
    // and then drops its list, so one click both opens the editor and shows the choices.
    selector->PostMessage(platform::WM_LBUTTONDOWN, flags, point_in(grid, *selector, point));
    return true;
}

bool CORVAPropertyComboValue::OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned repeat,
                                        unsigned flags)
{
    if (key != static_cast<unsigned>(platform::VK_F4))
        return false;
    CORVAPropertyComboBox *selector = begin_edit(grid);
    if (selector == nullptr)
        return false;
    // Rebuilds the lParam of the key message, with the repeat count in the low word and the flags
    // above it: repeat 1 and flags 0x3E give 0x003E0001.
    selector->PostMessage(platform::WM_KEYDOWN, key, static_cast<LPARAM>((repeat & 0xFFFFu) | (flags << 16)));
    return true;
}

// Runs when a row has been picked in the list. It commits at once and leaves the selector open; no
// row selected means nothing to commit.
void CORVAPropertyComboValue::OnComboCloseup(IORVAPropertyGridSite &grid)
{
    CORVAPropertyComboBox *selector = active_editor<CORVAPropertyComboBox>(grid);
    if (selector != nullptr && selector->GetCurSel() >= 0)
        do_exchange(grid, true, *selector, selector->GetItemData(selector->GetCurSel()));
}

void CORVAPropertyComboValue::OnDeactivate(IORVAPropertyGridSite &grid, bool cancel)
{
    CORVAPropertyComboBox *selector = active_editor<CORVAPropertyComboBox>(grid);
    if (selector == nullptr)
        return;
    // Unregistered first, so a nested call finds no selector. The selector itself is still needed
    // for the exchange and is released last.
    grid.set_item_param(nullptr);
    // If OnComboCloseup has already stored this choice, do_exchange finds the value unchanged and
    // answers false, so before_apply and after_edit do not run a second time.
    if (!cancel && selector->GetCurSel() >= 0 &&
        do_exchange(grid, true, *selector, selector->GetItemData(selector->GetCurSel())))
        invalidate_text_area(grid);
    grid.release_editor(selector);
}

bool CORVAPropertyComboValue::IsDescendants(IORVAPropertyGridSite &grid, CWnd *window) const
{
    const CORVAPropertyComboBox *selector = active_editor<CORVAPropertyComboBox>(grid);
    // The selector's popup list is a window of its own, so the selector is asked whether the given
    // window is that list.
    return selector != nullptr && selector->IsDescendants(window);
}

void CORVAPropertyComboValue::OnSize(IORVAPropertyGridSite &grid)
{
    move_editor(grid, grid.get_item_rect());
}

void CORVAPropertyBool::fill_selector(IORVAPropertyGridSite &grid, CORVAPropertyComboBox &selector,
                                      int64_t data, const bool *selected)
{
    // AddString copies its text, so buf can serve both labels.
    CStringW buf;
    selector.AddString(label_of(true, data, buf), 1);
    selector.AddString(label_of(false, data, buf), 0);
    // Row 0 is true and row 1 is false, in the order added above, while the row data are 1 and 0.
    // A null pointer leaves no row selected.
    if (selected != nullptr)
        selector.SetCurSel(*selected ? 0 : 1);
    (void)grid;
}

// One method serves both directions. With apply false it announces the edit, fills the selector
// and answers false; with apply true it commits data and answers true only if the value changed.
bool CORVAPropertyBool::do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                                    int64_t data)
{
    CORVAPropertyExchangeCombo px(this, &selector, apply ? data : 0);
    if (!apply)
    {
        grid.before_edit(px);
        fill_selector(grid, selector, grid.get_item_data(), &m_value);
        return false;
    }
    // Validation runs even for an unchanged choice; before_apply and after_edit do not.
    if (!grid.validate(px) || (data != 0) == m_value)
        return false;
    grid.before_apply(px);
    m_value = data != 0;
    grid.after_edit(px);
    return true;
}

bool CORVAPropertyNullableBool::do_exchange(IORVAPropertyGridSite &grid, bool apply,
                                            CORVAPropertyComboBox &selector, int64_t data)
{
    CORVAPropertyExchangeCombo px(this, &selector, apply ? data : 0);
    if (!apply)
    {
        grid.before_edit(px);
        const bool current = value();
        // Without a value no row is preselected, so the selector does not suggest false where
        // nothing is set.
        fill_selector(grid, selector, grid.get_item_data(), m_has_value ? &current : nullptr);
        return false;
    }
    // Going from no value to false is a change: m_has_value is tested first, so the comparison
    // with value() does not hide it.
    if (!grid.validate(px) || (m_has_value && value() == (data != 0)))
        return false;
    grid.before_apply(px);
    set_value(data != 0);
    grid.after_edit(px);
    return true;
}

// Finds the row that stands for m_value. The position in the table serves as the row number,
// because do_exchange adds rows in table order. With values 10, 20 and 40 in a kind 1 table,
// m_value 20 selects row 1.
void CORVAPropertySelectableInt::select_current(CORVAPropertyComboBox &selector, int64_t data) const
{
    const ORVAPropertyLabelTable *table = get_labels(data);
    if (table == nullptr || table->entries == nullptr)
        return;
    int index = -1;
    // In a kind 0 table the value itself is the row number. Kinds 1 and 2 are searched, up to a
    // text_id of -1 and a null text; the first match wins.
    if (table->kind == 0)
        index = m_value;
    else if (table->kind == 1)
    {
        int i = 0;
        for (const auto *p = static_cast<const ORVAPropertyIdLabel *>(table->entries); p->text_id != -1; ++p, ++i)
            if (p->value == m_value)
            {
                index = i;
                break;
            }
    }
    else if (table->kind == 2)
    {
        int i = 0;
        for (const auto *p = static_cast<const ORVAPropertyTextLabel *>(table->entries); p->text; ++p, ++i)
            if (p->value == m_value)
            {
                index = i;
                break;
            }
    }
    // A limit may have cut the rows short, so a table position without a row is ignored and the
    // selection stays as it was.
    if (index >= 0 && index < selector.GetCount())
        selector.SetCurSel(index);
}

bool CORVAPropertySelectableInt::do_exchange(IORVAPropertyGridSite &grid, bool apply,
                                             CORVAPropertyComboBox &selector, int64_t data)
{
    CORVAPropertySIExchangeCombo px(this, &selector, apply ? data : 0);
    if (!apply)
    {
        grid.before_edit(px);
        const ORVAPropertyLabelTable *table = get_labels(grid.get_item_data());
        if (table == nullptr || table->entries == nullptr)
            return false;
        // A negative limit means all rows and 0 means none. room() is checked before each
        // addition, so the count stops exactly at the limit.
        const int limit = GetLimitCount();
        auto room = [&selector, limit] { return limit < 0 || selector.GetCount() < limit; };
        // Kinds 0 and 1 hold text numbers and need the resources to turn them into text; without
        // resources no row is added. Kind 2 carries its texts itself.
        if (table->kind == 0 && table->resources != nullptr)
        {
            int i = 0;
            for (const int *ids = static_cast<const int *>(table->entries); ids[i] != -1 && room(); ++i)
                selector.AddString(table->resources->getString(static_cast<uint32_t>(ids[i])).GetString(), i);
        }
        else if (table->kind == 1 && table->resources != nullptr)
        {
            for (const auto *p = static_cast<const ORVAPropertyIdLabel *>(table->entries); p->text_id != -1 && room();
                 ++p)
                selector.AddString(table->resources->getString(static_cast<uint32_t>(p->text_id)).GetString(),
                                   p->value);
        }
        else if (table->kind == 2)
        {
            for (const auto *p = static_cast<const ORVAPropertyTextLabel *>(table->entries); p->text && room(); ++p)
                selector.AddString(p->text, p->value);
        }
        select_current(selector, grid.get_item_data());
        return false;
    }
    if (!grid.validate(px))
    {
        // A refused choice is replaced by the row of the stored value. When that value has a row,
        // the selector shows it again, and a later OnDeactivate does not offer the refused one
        // once more.
        select_current(selector, grid.get_item_data());
        return false;
    }
    if (static_cast<int>(data) == m_value)
        return false;
    grid.before_apply(px);
    m_value = static_cast<int>(data);
    grid.after_edit(px);
    return true;
}

bool CORVAPropertyList::do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                                    int64_t data)
{
    CORVAPropertyExchangeCombo px(this, &selector, apply ? data : 0);
    if (!apply)
    {
        grid.before_edit(px);
        int chosen = -1;
        // An item without a label shows its value. The row data is the item's address, so the
        // items must stay in place while the selector is open. Of several items with the current
        // value, the last is preselected.
        auto add = [&](const CORVAPropertyListItem &item)
        {
            const int index = selector.AddString(
                item.label.IsEmpty() ? item.value.GetString() : item.label.GetString(), reinterpret_cast<int64_t>(&item));
            if (item.value == m_value)
                chosen = index;
        };
        // The value's own items come first. With none, the table from get_labels is used, which
        // ends at the first item with an empty value.
        if (m_items != nullptr && !m_items->empty())
            for (const CORVAPropertyListItem &item : *m_items)
                add(item);
        else
            for (const CORVAPropertyListItem *p = get_labels(grid.get_item_style(), grid.get_item_data());
                 !p->value.IsEmpty(); ++p)
                add(*p);
        if (chosen >= 0)
            selector.SetCurSel(chosen);
        return false;
    }
    // Turns the row data back into the item that the fill stored. Row data of 0 gives null and
    // commits nothing.
    const auto *item = reinterpret_cast<const CORVAPropertyListItem *>(data);
    if (!grid.validate(px) || item == nullptr || item->value == m_value)
        return false;
    grid.before_apply(px);
    m_value = item->value;
    grid.after_edit(px);
    return true;
}

// --- date-times ----------------------------------------------------------------------------------

const wchar_t *CORVAPropertyDateTime::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // The raw form is the plain count of milliseconds in decimal, the form OnDeactivate writes
    // when it hands a picked time to SetTextRaw.
    buf.Format(L"%I64d", static_cast<int64_t>(m_value));
    return buf.GetString();
}

bool CORVAPropertyDateTime::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    uint64_t count = 0;
    // Text that is not a number is refused and m_value stays as it is.
    if (!parse_number(text, count, 10))
        return false;
    m_value = systime(static_cast<int64_t>(count));
    return true;
}

const wchar_t *CORVAPropertyDateTime::GetText(uint32_t style, int64_t, CStringW &buf) const
{
    // The low style bits choose the format, which the picker's own formatter applies, so closed
    // cell and picker share one set of format numbers.
    return CORVAPropertyDateTimeCtrl::get_text(m_value, static_cast<int>(style & ORVA_PROP_FORMAT_MASK), buf);
}

// Clears the fields that the format does not show, so hidden leftovers from the picker do not
// count as a change. In format 2, a pick of 2024/05/17 13:45:10 becomes 2024/05/17 00:00:00;
// format 8 also sets the day to 1.
systime CORVAPropertyDateTime::format_systime(int format, systime time)
{
    dt f = time.localtime();
    f.millisecond = 0;
    switch (format)
    {
    case 1:
        f.second = 0;
        break;
    case 2:
        f.hour = f.minute = f.second = 0;
        break;
    case 7:
        f.month = f.day = 1;
        f.hour = f.minute = f.second = 0;
        break;
    case 8:
        f.day = 1;
        f.hour = f.minute = f.second = 0;
        break;
    case 9:
        f.year = 0;
        f.month = f.day = 1;
        break;
    case 10:
        f.year = 0;
        f.month = f.day = 1;
        f.second = 0;
        break;
    default:
        break;
    }
    return systime(f);
}

// Meant for the site's before_edit: the opening exchange carries the picker, whereas the one used
// for committing has none and gets false, as does an exchange of another kind.
bool CORVAPropertyDateTime::SetMaxHours(const CORVAPropertyExchange &px, int hours)
{
    const auto *exchange = dynamic_cast<const CORVAPropertyExchangeDateTime *>(&px);
    if (exchange == nullptr || exchange->m_picker == nullptr)
        return false;
    exchange->m_picker->SetMaxHours(hours);
    return true;
}

CORVAPropertyDateTimeCtrl *CORVAPropertyDateTime::begin_edit(IORVAPropertyGridSite &grid)
{
    if (grid.get_item_param() != nullptr)
        return nullptr;
    const int format = static_cast<int>(grid.get_item_style() & ORVA_PROP_FORMAT_MASK);
    CORVAPropertyDateTimeCtrl *picker = grid.create_date_time(*this, grid.get_item_rect(), format);
    if (picker == nullptr)
        return nullptr;
    grid.set_item_param(picker);
    CORVAPropertyExchangeDateTime opening(this, picker, nullptr);
    // Called before set_time, so an hour limit set through SetMaxHours is in place when the time
    // is loaded.
    grid.before_edit(opening);
    picker->set_time(m_value);
    return picker;
}

bool CORVAPropertyDateTime::OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool)
{
    if (grid.get_item_param() != nullptr)
        return false;
    CORVAPropertyDateTimeCtrl *picker = begin_edit(grid);
    if (picker == nullptr)
        return false;
    // Passes the opening click on to the picker, so the part of the time under the pointer can
    // react to it.
    picker->PostMessage(platform::WM_LBUTTONDOWN, flags, point_in(grid, *picker, point));
    return true;
}

bool CORVAPropertyDateTime::OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned, unsigned)
{
    if (key != static_cast<unsigned>(platform::VK_TAB))
        return false;
    return begin_edit(grid) != nullptr;
}

void CORVAPropertyDateTime::OnDeactivate(IORVAPropertyGridSite &grid, bool cancel)
{
    auto *picker = active_editor<CORVAPropertyDateTimeCtrl>(grid);
    if (picker == nullptr)
        return;
    grid.set_item_param(nullptr);
    if (!cancel)
    {
        systime picked;
        picker->get_time(picked);
        // Reduced to its format before the comparison, because the comparison decides whether the
        // hooks run.
        picked = format_systime(picker->format(), picked);
        if (picked != m_value)
        {
            invalidate_text_area(grid);
            // The exchange points at picked, which therefore has to outlive it.
            CORVAPropertyExchangeDateTime px(this, nullptr, &picked);
            if (grid.validate(px))
            {
                grid.before_apply(px);
                CStringW text;
                text.Format(L"%I64d", static_cast<int64_t>(picked));
                SetTextRaw(0, 0, text.GetString());
                grid.after_edit(px);
            }
        }
    }
    grid.release_editor(picker);
}

void CORVAPropertyDateTime::OnSize(IORVAPropertyGridSite &grid)
{
    move_editor(grid, grid.get_item_rect());
}
} // namespace ORVA
