// Column set-up from the resource file and the colour cells of lists.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/list_columns.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/window_utils.h>

#include <orva/resource_mgr.h>
#include <orva/syslog.h>

#include <platform/ui/window_table.h>

#include <climits>
#include <cwctype>

namespace ORVA
{
namespace
{
// Text made up of white space alone comes back empty, because the first loop then runs a up to b.
CStringW columns_trimmed(const std::wstring &part)
{
    size_t a = 0, b = part.size();
    while (a < b && std::iswspace(part[a]))
        ++a;
    while (b > a && std::iswspace(part[b - 1]))
        --b;
    return CStringW(part.substr(a, b - a).c_str());
}

// Cuts at the separator until limit parts are reached; the last part takes the rest, separators
// included. "a,b,c,d" with limit 3 gives "a", "b" and "c,d". There is at least one part, even for
// empty text, so callers may read parts[0] unchecked.
std::vector<std::wstring> columns_split(const std::wstring &text, wchar_t separator, size_t limit)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (parts.size() + 1 < limit)
    {
        const size_t at = text.find(separator, start);
        if (at == std::wstring::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A decimal width in 64-bit arithmetic: false for no digits, other characters or an overflow.
bool read_width(const CStringW &text, int64_t &width)
{
    const wchar_t *p = text.GetString();
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    // Catches both empty text and a sign with nothing after it.
    if (*p == L'\0')
        return false;
    int64_t value = 0;
    for (; *p != L'\0'; ++p)
    {
        if (*p < L'0' || *p > L'9')
            return false;
        // The bound leaves room for the multiplication and the largest digit: a value that passes
        // gives at most INT64_MAX after value * 10 + 9.
        if (value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (*p - L'0');
    }
    // Written on success alone, so a failed read leaves the caller's number untouched. Negative
    // numbers are accepted here and turned down by parse_columns_text().
    width = negative ? -value : value;
    return true;
}

// Case does not matter, and an unknown or empty word means left.
int alignment_of(const CStringW &text)
{
    CStringW lower = text;
    lower.MakeLower();
    if (lower == L"center")
        return platform::LVCFMT_CENTER;
    if (lower == L"right")
        return platform::LVCFMT_RIGHT;
    return platform::LVCFMT_LEFT;
}

void log_read_failure(const std::wstring &message)
{
    ORVASysLog(syslog_error, L"Load list template failed: %ls\n", message.c_str());
}

// The "columns" attribute of the node; false when the node or the attribute is missing.
bool columns_attribute(const xml::node_ptr &node, CStringW &text)
{
    if (!node)
        return false;
    const std::optional<CStringW> value = xml::getAttributeText(node->attributes(), L"columns");
    if (!value)
        return false;
    text = *value;
    return true;
}
} // namespace

CInitColumnsHelper::CInitColumnsHelper(HWND control, bool reserve_scroll_bar, int minimum_width)
    : m_control(control), m_minimum_width(minimum_width), m_reserve_scroll_bar(reserve_scroll_bar)
{
}

// Looks for the control under its own dialog first and then under the defaults, so a dialog entry
// overrides the shared one. A dialog without a key goes straight to the defaults. On false, text
// is unchanged; a DOM error is logged and also ends as false, so the caller falls back to equal
// widths.
bool CInitColumnsHelper::read_columns_text(const resource_mgr &res, unsigned dialog_id, unsigned control_id,
                                           CStringW &text)
{
    const wchar_t *control_key = res.getControlName(control_id);
    if (control_key == nullptr || !res.document())
        return false;
    const wchar_t *dialog_key = res.getDialogName(dialog_id);
    const CStringW &root = res.rootNodeName();
    try
    {
        CStringW path;
        if (dialog_key != nullptr)
        {
            path.Format(L"/%ls/dialogs/dialog[@id='%ls']/control[@id='%ls']", root.GetString(), dialog_key,
                        control_key);
            // A control node that exists but lacks the attribute does not stop the search; the
            // defaults are still tried.
            if (columns_attribute(res.document()->selectSingleNode(path.GetString()), text))
                return true;
        }
        path.Format(L"/%ls/dialogs/defaults/control[@id='%ls']", root.GetString(), control_key);
        return columns_attribute(res.document()->selectSingleNode(path.GetString()), text);
    }
    catch (const platform::xml::dom_error &error)
    {
        log_read_failure(error.message);
        return false;
    }
}

// Reads specs such as "Name,80*,right;Size,60": title, width and alignment, split by commas, with
// a semicolon between columns. The columns must already hold their fallback widths, since a
// missing or unreadable width leaves the present one. Surplus specs are ignored, and columns
// without a spec stay as they are.
void CInitColumnsHelper::parse_columns_text(const wchar_t *text, std::vector<column_description> &columns, int dpi,
                                            int total)
{
    if (text == nullptr)
        return;
    const std::vector<std::wstring> specs = columns_split(text, L';', SIZE_MAX);
    for (size_t i = 0; i < specs.size() && i < columns.size(); ++i)
    {
        const std::vector<std::wstring> parts = columns_split(specs[i], L',', 3);
        column_description &c = columns[i];
        // The title is taken even when it is blank, unlike the width and the alignment, which may
        // be left out.
        c.title = columns_trimmed(parts[0]);
        if (parts.size() > 1)
        {
            CStringW width = columns_trimmed(parts[1]);
            // A trailing asterisk marks the column as stretching; the number before it is its base
            // width and may be missing, as in "*", in which case the fallback width is the base.
            if (!width.IsEmpty() && width[width.GetLength() - 1] == L'*')
            {
                c.stretch = true;
                width = columns_trimmed(std::wstring(width.Left(width.GetLength() - 1).GetString()));
            }
            int64_t value = 0;
            // The limit keeps value * dpi + 48 inside 64 bits, and the max avoids a division by
            // zero.
            if (read_width(width, value) && value > 0 && value <= (INT64_MAX - 48) / std::max(dpi, 1))
            {
                // Widths are written for 96 dpi and rounded to the nearest pixel: 75 at 120 dpi
                // gives (9000 + 48) / 96 = 94. A result too large for an int is dropped and the
                // fallback stays.
                const int64_t scaled = (value * dpi + 48) / 96;
                if (scaled <= INT_MAX)
                    c.width = static_cast<int>(scaled);
            }
        }
        if (parts.size() > 2)
            c.alignment = alignment_of(columns_trimmed(parts[2]));
    }
    // This pass sums the final widths in 64 bits, since several large columns together could
    // exceed an int.
    int64_t used = 0;
    int stretching = 0;
    for (const column_description &c : columns)
    {
        used += c.width;
        stretching += c.stretch ? 1 : 0;
    }
    // The space left over can be zero or negative when the columns already fill the control;
    // nothing is shrunk then, and the stretching columns keep their base width.
    int64_t free = total - used;
    if (stretching == 0 || free < 1)
        return;
    for (column_description &c : columns)
    {
        if (!c.stretch)
            continue;
        // Dividing what remains by the columns still waiting spreads the rounding, and the last
        // one takes all that is left. With 100 free and three columns the shares are 33, 33 and
        // 34.
        const int64_t share = stretching == 1 ? free : free / stretching;
        c.width += static_cast<int>(share);
        free -= share;
        --stretching;
    }
}

// Sets the fallback widths, lays the column text over them and hands the result to apply(), which
// the derived helper supplies. The order matters: parsing changes just what the text mentions.
// False means a count below one or a negative first column, and nothing has been touched by then.
// Missing column text is no failure; the columns then appear untitled at equal widths.
bool CInitColumnsHelper::run(const resource_mgr *res, unsigned dialog_id, const wchar_t *text, int count, int first)
{
    if (count < 1 || first < 0)
        return false;
    m_dpi = GetDPI(m_control);
    const int minimum = std::max(0, (m_minimum_width * m_dpi + 48) / 96);
    CRect client(0, 0, 0, 0);
    if (CWnd *window = CWnd::FromHandle(m_control))
        window->GetClientRect(&client);
    int total = client.Width();
    if (m_reserve_scroll_bar)
    {
        const platform::ui::window_table *table = platform::ui::window_table::current();
        // Keeps room for a vertical scroll bar, so that its later appearance does not force a
        // horizontal one; 16 pixels serve when there is no window table to ask.
        total -= table != nullptr ? table->sys_metric(platform::SM_CXHTHUMB) : 16;
    }
    total = std::max(total, 0);

    m_columns.assign(static_cast<size_t>(count), column_description{});
    for (int i = 0; i < count; ++i)
    {
        // The last column takes the remainder of the division: a total of 100 over three columns
        // gives 33, 33 and 34. Raising widths to the minimum afterwards may make the sum exceed
        // the total.
        const int width = i + 1 < count ? total / count : total - (total / count) * (count - 1);
        m_columns[static_cast<size_t>(i)].width = std::max(width, minimum);
    }
    // Declared outside the block because text may point into its buffer until parse_columns_text()
    // has finished.
    CStringW read;
    if (res != nullptr)
    {
        CWnd *window = CWnd::FromHandle(m_control);
        const unsigned id = window != nullptr ? static_cast<unsigned>(window->GetDlgCtrlID()) : 0;
        // With a resource manager given, the caller's text is not used, even if nothing is found
        // in the resources.
        if (read_columns_text(*res, dialog_id, id, read))
            text = read.GetString();
        else
            text = nullptr;
    }
    parse_columns_text(text, m_columns, m_dpi, total);
    apply(first);
    return true;
}

// The window handle is read here, so the list control must have been created before the helper is
// built.
CInitListColumnsHelper::CInitListColumnsHelper(CListCtrl &list, bool reserve_scroll_bar, int minimum_width)
    : CInitColumnsHelper(list.m_hWnd, reserve_scroll_bar, minimum_width), m_list(list)
{
}

// Columns are inserted and not replaced, so running it twice on one list adds a second set.
void CInitListColumnsHelper::apply(int first)
{
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        const column_description &c = m_columns[i];
        const int index = first + static_cast<int>(i);
        platform::ui::LVCOLUMNW column;
        column.mask = platform::LVCF_FMT | platform::LVCF_TEXT | platform::LVCF_WIDTH | platform::LVCF_SUBITEM;
        column.fmt = c.alignment;
        column.cx = c.width;
        // The cast is needed because the structure is shared with messages that write into the
        // buffer; an insertion just reads the text.
        column.pszText = const_cast<wchar_t *>(c.title.GetString());
        column.iSubItem = index;
        m_list.SendMessage(platform::LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }
}

CInitMatrixColumnsHelper::CInitMatrixColumnsHelper(IORVAMatrixColumnSink &matrix, bool reserve_scroll_bar,
                                                   int minimum_width)
    : CInitColumnsHelper(matrix.column_window(), reserve_scroll_bar, minimum_width), m_matrix(matrix)
{
}

// Unlike the list version, this one changes columns that already exist and adds none.
void CInitMatrixColumnsHelper::apply(int first)
{
    static constexpr int kMatrixAlignment[] = {2, 4, 3}; // left, right, center
    const int available = m_matrix.column_count();
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        const int index = first + static_cast<int>(i);
        // Columns beyond those the matrix has are skipped, so a count that is too large does no
        // harm.
        if (index >= available)
            continue;
        const column_description &c = m_columns[i];
        m_matrix.set_column_header_text(index, c.title.GetString());
        m_matrix.set_column_width(index, c.width);
        // The list view format serves as the index, so center, 2, becomes 3 for the matrix. The
        // clamp keeps an odd format inside the table.
        m_matrix.set_column_alignment(index, kMatrixAlignment[std::clamp(c.alignment, 0, 2)]);
    }
}

bool InitListColumns(const resource_mgr &res, unsigned dialog_id, CListCtrl &list, int count, bool reserve_scroll_bar,
                     int minimum_width, int first)
{
    CInitListColumnsHelper helper(list, reserve_scroll_bar, minimum_width);
    return helper.run(&res, dialog_id, nullptr, count, first);
}

bool InitListColumns(CListCtrl &list, const wchar_t *text, int count, bool reserve_scroll_bar, int minimum_width,
                     int first)
{
    CInitListColumnsHelper helper(list, reserve_scroll_bar, minimum_width);
    return helper.run(nullptr, 0, text, count, first);
}

bool InitMatrixColumns(const resource_mgr &res, unsigned dialog_id, IORVAMatrixColumnSink &matrix, int count,
                       bool reserve_scroll_bar, int minimum_width, int first)
{
    CInitMatrixColumnsHelper helper(matrix, reserve_scroll_bar, minimum_width);
    return helper.run(&res, dialog_id, nullptr, count, first);
}

bool InitMatrixColumns(IORVAMatrixColumnSink &matrix, const wchar_t *text, int count, bool reserve_scroll_bar,
                       int minimum_width, int first)
{
    CInitMatrixColumnsHelper helper(matrix, reserve_scroll_bar, minimum_width);
    return helper.run(nullptr, 0, text, count, first);
}

// --- Colour cells -----------------------------------------------------------------------------

namespace
{
CRect sub_item_label(CListCtrl &list, int item, int sub_item)
{
    // The message takes its input through the rectangle it fills: the wanted part goes in left and
    // the sub-item in top.
    RECT r{static_cast<int32_t>(platform::LVIR_LABEL), sub_item, 0, 0};
    list.SendMessage(platform::LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return CRect(r);
}
} // namespace

// Paints the whole cell itself: the row background, a bordered swatch and a 9 pixel drop-down
// button at its right. The alpha of the colour is not shown. A pressed_item of -1 matches no row,
// so all buttons appear raised.
void DrawListCtrlColorPicker(const platform::ui::NMLVCUSTOMDRAW *draw, CListCtrl &list,
                             const color_4<unsigned char> &colour, int pressed_item)
{
    const int item = static_cast<int>(draw->nmcd.dwItemSpec);
    CDC *dc = CDC::FromHandle(draw->nmcd.hdc);
    CRect r = sub_item_label(list, item, draw->iSubItem);
    const bool selected = (list.GetItemState(item, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0;
    const bool focused = platform::ui::window_table::current() != nullptr &&
                         platform::ui::window_table::current()->get_focus() == list.m_hWnd;
    const auto sys = [](int index) { return detail::property_sys_color(index); };
    dc->FillSolidRect(&r, selected ? (focused ? sys(platform::COLOR_HIGHLIGHT) : sys(platform::COLOR_BTNFACE))
                                   : sys(platform::COLOR_WINDOW));
    r.DeflateRect(4, 2);
    CRect swatch = r, button = r;
    swatch.right -= 9;
    button.left = r.right - 9;
    // The frame is the shadow colour left visible around the smaller colour fill.
    dc->FillSolidRect(&swatch, sys(platform::COLOR_BTNSHADOW));
    swatch.DeflateRect(1, 1);
    dc->FillSolidRect(&swatch, platform::ui::RGB(colour.r, colour.g, colour.b));
    dc->FillSolidRect(&button, sys(platform::COLOR_WINDOW));
    const COLORREF light = sys(platform::COLOR_BTNHIGHLIGHT), shadow = sys(platform::COLOR_BTNSHADOW);
    if (item == pressed_item)
        dc->Draw3dRect(&button, shadow, light);
    else
        dc->Draw3dRect(&button, light, shadow);
    const int middle = (button.top + button.bottom) / 2;
    const COLORREF ink = sys(platform::COLOR_BTNTEXT);
    // Three lines of 5, 3 and 1 pixels, all centred on left + 4, form the arrow in the middle of
    // the button.
    dc->FillSolidRect(button.left + 2, middle - 1, 5, 1, ink);
    dc->FillSolidRect(button.left + 3, middle, 3, 1, ink);
    dc->FillSolidRect(button.left + 4, middle + 1, 1, 1, ink);
}

// Runs the colour popup for a click on the button that DrawListCtrlColorPicker() draws. The result
// is true when the colour was changed; a click elsewhere, a cancelled popup or the same colour
// gives false and leaves it alone.
bool OnClickedListCtrlColorPicker(const platform::ui::NMITEMACTIVATE *click, CListCtrl &list,
                                  color_4<unsigned char> &colour, int *pressed_item, bool alpha_editable)
{
    const CRect cell = sub_item_label(list, click->iItem, click->iSubItem);
    // 13 is the 9 pixel button plus the 4 pixels the drawing leaves at the right. In a cell ending
    // at 200, clicks from 187 to 199 count.
    if (click->ptAction.x < cell.right - 13 || !cell.PtInRect(CPoint(click->ptAction.x, click->ptAction.y)))
        return false;
    const auto redraw = [&] {
        RECT r = cell;
        list.InvalidateRect(&r, false);
        // Paints at once, so that the pressed button is visible before the modal popup opens.
        list.UpdateWindow();
    };
    if (pressed_item != nullptr)
    {
        *pressed_item = click->iItem;
        redraw();
    }
    POINT corner{cell.left, cell.bottom};
    list.ClientToScreen(&corner);
    CORVAColorPickerDialog dialog(corner, &list);
    dialog.color = colour;
    if (alpha_editable)
        dialog.add_alpha_slider();
    else
        dialog.color.a = 255;
    bool changed = false;
    if (dialog.DoModal() == platform::IDOK)
    {
        color_4<unsigned char> chosen = dialog.color;
        // Without alpha editing the chosen colour is stored opaque, whatever the dialog returns.
        if (!alpha_editable)
            chosen.a = 255;
        if (!same_color4(chosen, colour))
        {
            colour = chosen;
            changed = true;
        }
    }
    if (pressed_item != nullptr)
        *pressed_item = -1;
    // Runs after a cancelled popup too, since the button has to come up again.
    redraw();
    list.SetFocus();
    return changed;
}
} // namespace ORVA
