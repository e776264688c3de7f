// The item list: typed columns drawn as samples and edited in place.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/item_list.h>
#include <orva/ui/list_columns.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/style_panels.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/visual_manager.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
using platform::ui::RGB;

// Shared empty styles, value-initialised and alive for the whole run, so a reference to one of
// them never dangles.
const shape_line_style CORVAItemListAccessor::m_emptyLineStyle{};
const shape_fill_style CORVAItemListAccessor::m_emptyFillStyle{};

namespace
{
// Both a null pointer and one with all bits set count as "no item", so item_of() hands its callers
// either a usable pointer or nullptr.
bool no_item(const void *item) noexcept
{
    return item == nullptr || reinterpret_cast<uintptr_t>(item) == ~uintptr_t(0);
}

// May return null; each caller here tests it and falls back to plain behaviour, such as the base
// class translation or a fixed arrow width.
platform::ui::window_table *list_table()
{
    return platform::ui::window_table::current();
}

// Drawing off while the rows are rebuilt, on again with a full invalidation however it ends.
class redraw_off
{
public:
    explicit redraw_off(CWnd &window) : m_window(window) { m_window.SendMessage(platform::WM_SETREDRAW, 0); }
    ~redraw_off()
    {
        m_window.SendMessage(platform::WM_SETREDRAW, 1);
        m_window.Invalidate(true);
    }
    // Copying is barred because the first copy to die would switch drawing on again while the rows
    // are still being rebuilt.
    redraw_off(const redraw_off &) = delete;
    redraw_off &operator=(const redraw_off &) = delete;

private:
    CWnd &m_window;
};
} // namespace

// --- In-place edit ----------------------------------------------------------------------------

bool CORVAItemListEditCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_CHAR: {
        const auto c = static_cast<wchar_t>(wparam);
        // Escape cancels, while Tab and Return commit. None of them ends the edit directly: moving
        // the focus to the list raises WM_KILLFOCUS, which calls end_edit().
        if (c == platform::VK_ESCAPE || c == L'\t' || c == L'\r')
        {
            // The flag has to be set before the focus moves, because end_edit() runs inside
            // SetFocus() and reads it there.
            if (c == platform::VK_ESCAPE)
                m_canceled = true;
            // This call can destroy the window and delete this object through PostNcDestroy(), so
            // the lines after it use only the parameters and no members.
            if (CWnd *list = GetParent())
                list->SetFocus();
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    }
    case platform::WM_KILLFOCUS: {
        const auto next = reinterpret_cast<HWND>(wparam);
        // Focus going to the edit's own spin arrows is not the end of the edit; without this test
        // the first press on an arrow would close it.
        if (next != nullptr && m_spin.m_hWnd != nullptr && next == m_spin.m_hWnd)
            break;
        // The base class is not called after this, since end_edit() destroys the window and the
        // object is deleted with it.
        end_edit();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    default:
        break;
    }
    return CORVAEditCtrl::OnWndMsg(message, wparam, lparam, result);
}

bool CORVAItemListEditCtrl::PreTranslateMessage(MSG *message)
{
    platform::ui::window_table *table = list_table();
    if (message == nullptr || table == nullptr || message->hwnd != m_hWnd || message->message != platform::WM_KEYDOWN)
        return CORVAEditCtrl::PreTranslateMessage(message);
    const auto key = static_cast<int>(message->wParam);
    // Return, Escape, Delete and any key pressed while Control is down are translated and
    // dispatched to the edit at once. Returning true keeps them from the usual pre-translation,
    // where a dialog or an accelerator table could take them first. A negative key state means the
    // key is down.
    if (key == platform::VK_RETURN || key == platform::VK_ESCAPE || key == platform::VK_DELETE ||
        table->get_key_state(platform::VK_CONTROL) < 0)
    {
        table->translate_message(*message);
        table->dispatch(*message);
        return true;
    }
    return CORVAEditCtrl::PreTranslateMessage(message);
}

void CORVAItemListEditCtrl::end_edit()
{
    // Destroying a focused window sends it WM_KILLFOCUS, which calls this method again. The flag
    // makes the second entry return, so the text is reported once and the window destroyed once.
    if (m_ended)
        return;
    m_ended = true;
    CStringW text;
    GetWindowText(text);
    // The permanent handle map gives back the real C++ object of the parent, which the cast then
    // checks. With any other kind of parent the edit just closes and its text is dropped.
    auto *list = dynamic_cast<CORVAItemListCtrl *>(CWnd::FromHandlePermanent(GetParent() ? GetParent()->m_hWnd : nullptr));
    // A null text tells the list that the edit was cancelled; an empty string is a real value and
    // is applied. The pointer belongs to the local string, so the list must finish with it before
    // returning.
    if (list != nullptr)
        list->edit_ended(m_row, m_column, m_canceled ? nullptr : text.GetString());
    if (m_spin.m_hWnd != nullptr)
        m_spin.DestroyWindow();
    // This must stay the last statement: PostNcDestroy() deletes the object during the call.
    DestroyWindow();
}

// The edit owns itself. It is created with new in BeginEditLabel() and freed here once its window
// is gone, so holders of the pointer destroy the window and do not delete the object.
void CORVAItemListEditCtrl::PostNcDestroy()
{
    delete this;
}

// --- Header -----------------------------------------------------------------------------------

bool CItemListHeaderCtrl::SubclassHeader(CORVAItemListCtrl *list)
{
    // The list pointer is stored even when the header is already attached, so a repeated call only
    // renews the pointer and returns true. A null list, or a list without a header window, gives
    // false unless the header was attached before.
    m_list = list;
    if (m_hWnd != nullptr || list == nullptr)
        return m_hWnd != nullptr;
    const auto header = reinterpret_cast<HWND>(list->SendMessage(platform::LVM_GETHEADER));
    return header != nullptr && SubclassWindow(header);
}

bool CItemListHeaderCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // A press on the header may start a column resize or another action that moves the cells, so
    // an open edit is committed before the header handles it.
    if (message == platform::WM_LBUTTONDOWN && m_list != nullptr)
        m_list->close_edit();
    return CWnd::OnWndMsg(message, wparam, lparam, result);
}

// --- The list ---------------------------------------------------------------------------------

CORVAItemListCtrl::CORVAItemListCtrl(CORVAItemListAccessor *accessor, IORVAItemListCtrlEvent *sink)
    : m_accessor(accessor), m_sink(sink)
{
}

CORVAItemListCtrl::~CORVAItemListCtrl()
{
    // Only the window is destroyed here; the edit object frees itself in PostNcDestroy().
    if (m_edit != nullptr && m_edit->m_hWnd != nullptr)
        m_edit->DestroyWindow();
    // The header object is a member of this list, so its window must stop sending messages to it
    // before the member is destroyed.
    if (m_header.m_hWnd != nullptr)
        m_header.UnsubclassWindow();
}

void CORVAItemListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    SetExtendedStyle(GetExtendedStyle() | platform::LVS_EX_DOUBLEBUFFER);
    // Multiple selection has to be possible because ApplyEdit() writes to all the selected rows,
    // and owner drawing is what brings the cells to DrawItem().
    ModifyStyle(platform::LVS_SINGLESEL, platform::LVS_OWNERDRAWFIXED);
    m_dpi = GetDPI(m_hWnd);
    // Scales 12 units from 96 dpi; adding 48, half of 96, rounds to the nearest whole pixel. At 96
    // dpi this gives 12, and at 120 dpi (1440 + 48) / 96 gives 15.
    m_check_size = (m_dpi * 12 + 48) / 96;
    if (m_bold_font.m_hObject == nullptr)
    {
        platform::LOGFONTW face{};
        platform::ui::CFont *font = platform::ui::CFont::FromHandle(static_cast<platform::ui::HGDIOBJ>(GetFontHandle()));
        // The bold font is the list's own font with only its weight changed, so bold names match
        // the other cells in face and size. The system menu font stands in when the list's font
        // can't be read.
        if (font == nullptr || !font->GetLogFont(&face))
            face = ORVAGetSysConf().menu_logfont;
        face.lfWeight = 700;
        m_bold_font.CreateFontIndirect(&face);
    }
    m_header.SubclassHeader(this);
}

bool CORVAItemListCtrl::setup(resource_mgr *res, unsigned dialog_id, const wchar_t *text)
{
    redraw_off quiet(*this);
    const int count = m_accessor->GetColumnCount();
    // A non-null resource manager selects the dialog resource as the source of the columns;
    // otherwise the text is used. The rows are inserted even if this fails, and the caller learns
    // of the failure from the return value.
    const bool ok = res != nullptr ? InitListColumns(*res, dialog_id, *this, count, true, 32, 0)
                                   : InitListColumns(*this, text, count, true, 32, 0);
    InsertItems();
    return ok;
}

bool CORVAItemListCtrl::InitItems(resource_mgr &res, unsigned dialog_id)
{
    return setup(&res, dialog_id, nullptr);
}

bool CORVAItemListCtrl::InitItems(const wchar_t *columns_text)
{
    return setup(nullptr, 0, columns_text);
}

void CORVAItemListCtrl::InsertItems()
{
    DeleteAllItems();
    int row = 0;
    // Null items are skipped without leaving a gap, so a row number is not always the accessor's
    // index. With four items of which index 1 is null, rows 0, 1 and 2 hold items 0, 2 and 3. Code
    // that needs the item must go through item_of().
    for (int i = 0, n = m_accessor->GetItemCount(); i < n; ++i)
        if (ItemPtr *item = m_accessor->GetItemPtr(i))
        {
            const int at = InsertItem(row, L"");
            // The row keeps the bare pointer and does not own the item. The item must stay alive
            // until the rows are rebuilt, because drawing and editing read it back from here.
            SetItemData(at, reinterpret_cast<uintptr_t>(item));
            ++row;
        }
}

int CORVAItemListCtrl::CountSelectedItems() const
{
    return static_cast<int>(GetSelectedCount());
}

void CORVAItemListCtrl::ClearSelectedItems(int keep)
{
    // The search resumes after row i, so clearing that row does not disturb the walk. Passing a
    // negative keep clears the whole selection, as no row number matches it.
    for (int i = GetNextItem(-1, platform::LVNI_SELECTED); i >= 0; i = GetNextItem(i, platform::LVNI_SELECTED))
        if (i != keep)
            SetItemState(i, 0, platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
}

CORVAItemListCtrl::ItemPtr *CORVAItemListCtrl::item_of(int row) const
{
    auto *item = reinterpret_cast<ItemPtr *>(GetItemData(row));
    return no_item(item) ? nullptr : item;
}

int CORVAItemListCtrl::column_width(int column) const
{
    return static_cast<int>(SendMessage(platform::LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

int CORVAItemListCtrl::column_format(int column) const
{
    platform::ui::LVCOLUMNW c;
    c.mask = platform::LVCF_FMT;
    SendMessage(platform::LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    // The low two bits hold the justification: 0 left, 1 right, 2 centre. Masking off the other
    // flags also keeps the result within the four entries of the alignment tables it indexes.
    return c.fmt & 3;
}

CRect CORVAItemListCtrl::style_cell_rect(const CRect &cell) const
{
    // At 96 dpi the inset is 5 and the half height 6, so a cell of (0, 0, 100, 20) gives (5, 4,
    // 95, 16). A column of 10 pixels or less leaves an empty rectangle, which the drawing code
    // tests for before painting.
    const int inset = (m_dpi * 5 + 48) / 96, half = (m_dpi * 6 + 48) / 96;
    const int middle = (cell.top + cell.bottom) / 2;
    return CRect(cell.left + inset, middle - half, cell.right - inset, middle + half);
}

// --- Drawing ----------------------------------------------------------------------------------

void CORVAItemListCtrl::draw_cell(CDC &dc, ItemPtr *item, int row, int column, const CRect &cell, bool selected)
{
    // Each column type has its own branch, and the values come from the accessor at every paint,
    // so nothing is cached in the list. The caller has already clipped to the cell and restores
    // the device context afterwards.
    ORVASysConf &sys = ORVAGetSysConf();
    const CStringW none = view_resource_mgr().getString(60u);
    // Used in place of a sample when a style has nothing to show. The text colour is put back so
    // that the selection colour set by DrawItem() still holds.
    const auto centred_none = [&](const CRect &r) {
        CRect t = r;
        const COLORREF old = dc.SetTextColor(detail::property_sys_color(platform::COLOR_BTNTEXT));
        dc.DrawText(none.GetString(), none.GetLength(), &t,
                    platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                        platform::ui::DT_NOPREFIX);
        dc.SetTextColor(old);
    };
    const auto framed_white = [&](const CRect &r) {
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        platform::ui::CBrush frame(sys.shadow);
        dc.FrameRect(&r, &frame);
    };
    switch (m_accessor->GetColumnType(column))
    {
    case item_column_text: {
        const wchar_t *text = m_accessor->GetText(item, column);
        const int inset = 6;
        // The 6 pixel margin on both sides matches the header titles, so text and title line up. A
        // column of 12 pixels or less has no room left and draws nothing.
        CRect r(cell.left + inset, cell.top, cell.right - inset, cell.bottom);
        if (r.IsRectEmpty())
            break;
        static constexpr platform::ui::UINT kAlign[] = {platform::ui::DT_LEFT, platform::ui::DT_RIGHT,
                                                        platform::ui::DT_CENTER, platform::ui::DT_LEFT};
        dc.DrawText(text != nullptr ? text : L"", -1, &r,
                    kAlign[column_format(column)] | platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER |
                        platform::ui::DT_NOPREFIX | platform::ui::DT_END_ELLIPSIS);
        break;
    }
    case item_column_line_style: {
        const CRect r = style_cell_rect(cell);
        if (r.IsRectEmpty())
            break;
        const shape_line_style &line = m_accessor->GetLineStyle(item, column);
        // Style 5 has no line to sample and shows the centred text instead. The fill, colour and
        // marker branches do the same for fill kind 1 and marker type 11.
        if (line.style == 5)
        {
            centred_none(r);
            break;
        }
        framed_white(r);
        draw_linestyle_sample(&dc, r, line.style, line.width, style_rgb(line.colour), false);
        break;
    }
    case item_column_fill_style: {
        const CRect r = style_cell_rect(cell);
        if (r.IsRectEmpty())
            break;
        const shape_fill_style &fill = m_accessor->GetFillStyle(item, column);
        if (fill.kind == 1)
        {
            centred_none(r);
            break;
        }
        framed_white(r);
        draw_fillstyle_sample(&dc, r, fill, style_rgb(fill.colour), false);
        break;
    }
    case item_column_color: {
        const CRect r = style_cell_rect(cell);
        if (r.IsRectEmpty())
            break;
        const shape_fill_style &fill = m_accessor->GetFillStyle(item, column);
        if (fill.kind == 1)
        {
            centred_none(r);
            break;
        }
        dc.FillSolidRect(&r, style_rgb(fill.colour));
        platform::ui::CBrush frame(sys.shadow);
        dc.FrameRect(&r, &frame);
        break;
    }
    case item_column_font: {
        const font_type font = m_accessor->GetFont(item, column);
        const wchar_t *name = get_shape_font_name(font);
        CRect r(cell.left + 6, cell.top, cell.right - 6, cell.bottom);
        if (name == nullptr || r.IsRectEmpty())
            break;
        // The old font stays null when the regular one is used, which is also the sign below that
        // nothing needs to be selected back. m_bold_font must not remain selected in the device
        // context after the cell is drawn.
        platform::ui::CFont *old = get_shape_font_bold(font) ? dc.SelectObject(&m_bold_font) : nullptr;
        dc.DrawText(name, -1, &r,
                    platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX |
                        platform::ui::DT_END_ELLIPSIS);
        if (old != nullptr)
            dc.SelectObject(old);
        break;
    }
    case item_column_check: {
        CRect r = cell;
        // The 3 pixels taken off the right shift the box centre, and OnLButtonDown() repeats the
        // same sum for its hit test. Change both together, or clicks will no longer match the
        // drawn box.
        r.right -= 3;
        const int side = m_check_size + 2;
        const CPoint c = r.CenterPoint();
        const CRect box(c.x - side / 2, c.y - side / 2, c.x - side / 2 + side, c.y - side / 2 + side);
        CORVAVisualManager::GetInstance()->OnDrawCheckBox(&dc, box, false, false, true,
                                                          m_accessor->GetCheck(item, column));
        break;
    }
    case item_column_marker: {
        CRect r = cell;
        r.DeflateRect(1, 1);
        const point_marker_type type = m_accessor->GetMarkerType(item, column);
        if (static_cast<int>(type) == 11)
        {
            centred_none(r);
            break;
        }
        const int size = std::min(r.Height() / 2, 6);
        const CPoint c = r.CenterPoint();
        // In a cell too narrow or too low the centre is pushed right or down, so the marker's left
        // and top stay visible and the clip cuts the far side. With the left edge at 1, a centre
        // of 4 and size 6, it is drawn at x = 7.
        const POINT at{std::max(c.x, r.left + size), std::max(c.y, r.top + size)};
        const CORVAMarkerRenderer marker(type, size, shape_line_style{0, 1, {0, 0, 0, 255}},
                                         shape_fill_style{0, 0, {255, 255, 255, 255}}, 1);
        marker.Draw(&dc, at);
        break;
    }
    default:
        break;
    }
    (void)row;
    (void)selected;
}

void CORVAItemListCtrl::DrawItem(platform::ui::DRAWITEMSTRUCT *di)
{
    CDC &dc = *CDC::FromHandle(static_cast<platform::ui::HDC>(di->hDC));
    const int row = static_cast<int>(di->itemID);
    // The selection is read from the control, not from the structure's state field, which paint()
    // does not fill in.
    const bool selected = (GetItemState(row, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0;
    ORVASysConf &sys = ORVAGetSysConf();
    const COLORREF back = selected ? detail::property_sys_color(platform::COLOR_HIGHLIGHT) : sys.window;
    const COLORREF fore = selected ? detail::property_sys_color(platform::COLOR_HIGHLIGHTTEXT) : sys.text;
    const CRect whole(di->rcItem);
    dc.FillSolidRect(&whole, back);
    const COLORREF old_text = dc.SetTextColor(fore);
    const int old_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    ItemPtr *item = item_of(row);
    int left = whole.left;
    for (int column = 0, n = m_accessor->GetColumnCount(); column < n; ++column)
    {
        const int width = column_width(column);
        // Hidden columns take no space, so they are skipped before the left edge advances.
        if (width <= 0)
            continue;
        const CRect cell(left, whole.top, left + width, whole.bottom);
        left += width;
        // The cell under the open edit is left plain white, so that its old text does not show
        // around the edit, which is smaller than the cell.
        if (m_edit != nullptr && m_edit->row() == row && m_edit->column() == column)
        {
            dc.FillSolidRect(&cell, RGB(255, 255, 255));
            continue;
        }
        // Each cell gets its own saved state because IntersectClipRect() can only shrink the clip.
        // Without the restore, the second cell would be clipped to the first and nothing would
        // appear in it.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&cell);
        if (item != nullptr)
            draw_cell(dc, item, row, column, cell, selected);
        dc.RestoreDC(saved);
    }
    dc.SetBkMode(old_mode);
    dc.SetTextColor(old_text);
}

void CORVAItemListCtrl::paint_header(CDC &dc, const CRect &client)
{
    if ((GetStyle() & platform::LVS_NOCOLUMNHEADER) != 0)
        return;
    const int height = platform::ui::listview_model::header_height;
    const COLORREF face = detail::property_sys_color(platform::COLOR_BTNFACE);
    const COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    dc.FillSolidRect(client.left, client.top, client.Width(), height, face);
    const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    const COLORREF text = dc.SetTextColor(detail::property_sys_color(platform::COLOR_BTNTEXT));
    int left = 0;
    for (int column = 0, n = m_accessor->GetColumnCount(); column < n; ++column)
    {
        wchar_t title[128] = {};
        platform::ui::LVCOLUMNW c;
        c.mask = platform::LVCF_TEXT | platform::LVCF_WIDTH | platform::LVCF_FMT;
        c.pszText = title;
        c.cchTextMax = 128;
        // A failed lookup means the control has fewer columns than the accessor reports, so the
        // header ends there.
        if (SendMessage(platform::LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)) == 0)
            break;
        CRect r(left + 6, client.top, left + c.cx - 6, client.top + height);
        static constexpr platform::ui::UINT kAlign[] = {platform::ui::DT_LEFT, platform::ui::DT_RIGHT,
                                                        platform::ui::DT_CENTER, platform::ui::DT_LEFT};
        if (!r.IsRectEmpty())
            dc.DrawText(title, -1, &r,
                        kAlign[c.fmt & 3] | platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER |
                            platform::ui::DT_NOPREFIX | platform::ui::DT_END_ELLIPSIS);
        left += c.cx;
        // The divider takes the last pixel of the column. For a column from 0 to 100 the title
        // lies between 6 and 94 and the divider at x = 99.
        dc.FillSolidRect(left - 1, client.top + 4, 1, height - 8, shadow);
    }
    dc.FillSolidRect(client.left, client.top + height - 1, client.Width(), 1, shadow);
    dc.SetTextColor(text);
    dc.SetBkMode(mode);
}

void CORVAItemListCtrl::paint()
{
    // Constructing the paint context also validates the window; without it the system would keep
    // sending WM_PAINT.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The whole client area is filled here because WM_ERASEBKGND is answered without erasing
    // anything.
    dc.FillSolidRect(&client, ORVAGetSysConf().window);
    if (platform::ui::CFont *font = platform::ui::CFont::FromHandle(static_cast<platform::ui::HGDIOBJ>(GetFontHandle())))
        dc.SelectObject(font);
    // Rows scrolled up lie under the header, which stays at the top.
    const int rows_top = (GetStyle() & platform::LVS_NOCOLUMNHEADER) != 0
                             ? static_cast<int>(client.top)
                             : static_cast<int>(client.top) + platform::ui::listview_model::header_height;
    const int first = static_cast<int>(SendMessage(platform::LVM_GETTOPINDEX));
    for (int row = std::max(first, 0), n = GetItemCount(); row < n; ++row)
    {
        RECT r{};
        // Rows wholly behind the header are skipped, while one that is partly covered is drawn and
        // then overpainted by the header. Since rows only go downwards, the first one below the
        // client area ends the loop.
        if (!GetItemRect(row, &r, platform::LVIR_BOUNDS) || r.bottom <= rows_top)
            continue;
        if (r.top >= client.bottom)
            break;
        r.left = 0;
        // The row is widened to the client edge so that the selection colour runs past the last
        // column.
        r.right = std::max(r.right, static_cast<int32_t>(client.right));
        platform::ui::DRAWITEMSTRUCT di;
        di.CtlType = platform::ODT_LISTVIEW;
        di.CtlID = static_cast<unsigned>(GetDlgCtrlID());
        di.itemID = static_cast<unsigned>(row);
        di.itemAction = platform::ODA_DRAWENTIRE;
        di.hwndItem = m_hWnd;
        di.hDC = dc.m_hDC;
        di.rcItem = r;
        di.itemData = GetItemData(row);
        DrawItem(&di);
    }
    paint_header(dc, client);
}

// --- Mouse ------------------------------------------------------------------------------------

bool CORVAItemListCtrl::cell_at(CPoint point, int &row, int &column, CRect &cell) const
{
    platform::ui::LVHITTESTINFO hit;
    hit.pt = POINT{point.x, point.y};
    SendMessage(platform::LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem < 0 || hit.iSubItem < 0)
        return false;
    row = hit.iItem;
    column = hit.iSubItem;
    // The message takes its input in the rectangle itself: left holds the kind of bounds wanted
    // and top the column.
    RECT r{static_cast<int32_t>(platform::LVIR_BOUNDS), column, 0, 0};
    if (SendMessage(platform::LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) == 0)
        return false;
    cell = CRect(r);
    // For column 0 the control returns the bounds of the whole row, so the right edge is worked
    // out again from the column's width.
    cell.right = cell.left + column_width(column);
    return true;
}

void CORVAItemListCtrl::close_edit()
{
    // end_edit() reports back through edit_ended(), which clears m_edit on the way. The assignment
    // below covers an edit whose window is already gone.
    if (m_edit != nullptr && m_edit->m_hWnd != nullptr)
        m_edit->end_edit();
    m_edit = nullptr;
}

void CORVAItemListCtrl::OnLButtonDown(unsigned flags, CPoint point)
{
    // The open edit must end before the selection can change. Its text goes to the selected rows
    // through ApplyEdit(), so letting the click move the selection first would write it to the
    // wrong ones.
    close_edit();
    const platform::ui::window_table *table = list_table();
    const bool modifier = (flags & (platform::MK_SHIFT | platform::MK_CONTROL)) != 0 ||
                          (table != nullptr && const_cast<platform::ui::window_table *>(table)->get_key_state(
                                                   platform::VK_CONTROL) < 0);
    int row = -1, column = -1;
    CRect cell;
    if (modifier || !cell_at(point, row, column, cell))
    {
        Default();
        return;
    }
    const bool selected = (GetItemState(row, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0;
    const ORVAItemListColumnType type = m_accessor->GetColumnType(column);
    // A cell opens for editing only if its row was selected already. Default() is not called in
    // that case, since it could reduce a multiple selection to one row and the edit would no
    // longer reach the others.
    if (selected)
    {
        if (!m_accessor->IsEditable(column) ||
            (!m_accessor->IsMultipleEditable(column) && CountSelectedItems() > 1))
        {
            Default();
            return;
        }
    }
    else
    {
        Default();
        // A click on an unselected row normally just selects it. An editable check column goes on,
        // so that a single click both selects the row and toggles the box.
        if (type != item_column_check || !m_accessor->IsEditable(column))
            return;
        if ((GetItemState(row, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) == 0)
        {
            SetItemState(row, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                         platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
            return;
        }
    }
    switch (type)
    {
    case item_column_text:
        BeginEditLabel(row, column, cell, point);
        break;
    case item_column_line_style:
        OnClickLineStyle(row, column, cell);
        break;
    case item_column_fill_style:
        OnClickFillStyle(row, column, cell);
        break;
    case item_column_color:
        OnClickColor(row, column, cell);
        break;
    case item_column_font:
        OnClickFont(row, column, cell);
        break;
    case item_column_marker:
        OnClickMarker(row, column, cell);
        break;
    case item_column_check: {
        // Only the horizontal distance counts, so the full height of the row is active. For a cell
        // from 100 to 160 the centre is (260 - 3) / 2 = 128, and a check size of 12 accepts x from
        // 122 to 134.
        const int centre = (cell.left + cell.right - 3) / 2;
        if (std::abs(point.x - centre) <= m_check_size / 2)
            OnClickCheckBox(row, column);
        break;
    }
    default:
        break;
    }
}

// --- Editing ----------------------------------------------------------------------------------

template <class Setter> void CORVAItemListCtrl::ApplyEdit(Setter setter)
{
    bool changed = false;
    for (int i = GetNextItem(-1, platform::LVNI_SELECTED); i >= 0; i = GetNextItem(i, platform::LVNI_SELECTED))
        if (ItemPtr *item = item_of(i))
            changed = setter(item) || changed;
    Invalidate(false);
    if (changed && m_sink != nullptr)
        m_sink->OnItemsChanged(static_cast<unsigned>(GetDlgCtrlID()), true);
}

void CORVAItemListCtrl::BeginEditLabel(int row, int column, const CRect &cell, CPoint click)
{
    SendMessage(platform::LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
    const CValueRange<int> range = m_accessor->GetSpinRange(column);
    const bool spin = !range.empty();
    const platform::ui::window_table *table = list_table();
    const int scroll_width = table != nullptr ? table->sys_metric(platform::SM_CXVSCROLL) : 16;
    // The spin arrows are as wide as a scroll bar, and the edit needs at least 10 pixels beside
    // them.
    const int minimum = spin ? 10 + scroll_width : 10;
    const int width = std::max(column_width(column), minimum);
    CRect client;
    GetClientRect(&client);
    int left = cell.left;
    if (left < 0)
    {
        SendMessage(platform::LVM_SCROLL, static_cast<WPARAM>(left), 0);
        left = 0;
    }
    else if (left + width > client.right)
    {
        // Scrolls just far enough to show the right edge: with left 250, width 100 and a client
        // 300 wide, by is 50 and left becomes 200. A column wider than the client is aligned at
        // its left edge instead, so that the start of the text is visible.
        const int by = width > client.Width() ? left : left + width - client.Width();
        SendMessage(platform::LVM_SCROLL, static_cast<WPARAM>(by), 0);
        left -= by;
    }
    platform::ui::TEXTMETRICW tm{};
    {
        CClientDC measure(this);
        if (platform::ui::CFont *font = platform::ui::CFont::FromHandle(static_cast<platform::ui::HGDIOBJ>(GetFontHandle())))
            measure.SelectObject(font);
        measure.GetTextMetrics(&tm);
    }
    const int height = tm.tmHeight > 0 ? tm.tmHeight : cell.Height();
    // Centres the edit on the text height: a cell 20 high with its top at 40 and text 16 high puts
    // the edit at 42.
    const int top = cell.top + (cell.Height() - height) / 2;
    uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | platform::ES_AUTOHSCROLL;
    const int format = column_format(column);
    if (format == platform::LVCFMT_RIGHT)
        style |= platform::ES_RIGHT;
    else if (format == platform::LVCFMT_CENTER)
        style |= platform::ES_CENTER;
    int x0 = left + 5, x1 = std::min(left + width - 5, static_cast<int>(client.right));
    // A very narrow column still gets a usable edit that overlaps its neighbour. With a width of
    // 12 and no arrows, x1 - x0 is 2, so x1 becomes x0 + 10 unless the client edge cuts it short.
    if (x1 - x0 < minimum)
        x1 = std::min(x0 + minimum, static_cast<int>(client.right));
    auto *edit = new CORVAItemListEditCtrl(row, column);
    if (!edit->Create(style, CRect(x0, top, x1, top + height), this, CORVAItemListEditCtrl::kEditId))
    {
        delete edit;
        return;
    }
    edit->SetFont(GetFontHandle(), false);
    if (spin)
    {
        const CRect spin_rect(x1 - scroll_width, top - 2, x1, top + height + 1);
        // The list is the parent of the arrows, so their scroll messages arrive in the list's
        // OnWndMsg(), which has to tell them from real scrolling.
        edit->spin().Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::UDS_ARROWKEYS |
                                platform::UDS_SETBUDDYINT | platform::UDS_NOTHOUSANDS,
                            spin_rect, this, CORVAItemListEditCtrl::kSpinId);
        edit->spin().SendMessage(platform::UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->m_hWnd), 0);
        edit->spin().SetRange32(range.minimum, range.maximum);
        // The arrows may have grown to the native widget's size: the edit ends where they begin.
        CRect arrows;
        edit->spin().GetWindowRect(&arrows);
        ScreenToClient(&arrows);
        edit->MoveWindow(x0, top, std::max<int>(arrows.left - x0, 1), height, false);
    }
    m_accessor->SetupEditCtrl(*edit, column);
    const wchar_t *text = m_accessor->GetText(item_of(row), column);
    edit->SetWindowText(text != nullptr ? text : L"");
    // Set before the focus moves, so that DrawItem() and the message handlers already know about
    // the edit when SetFocus() causes further messages.
    m_edit = edit;
    RECT under = cell;
    InvalidateRect(&under, false);
    edit->SetFocus();
    POINT local{click.x, click.y};
    ClientToScreen(&local);
    edit->ScreenToClient(&local);
    // The press that opened the edit went to the list, so it is replayed in the edit's own
    // coordinates to put the caret where the user clicked.
    edit->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MAKELPARAM(local.x, local.y));
    edit->SendMessage(platform::WM_LBUTTONUP, 0, platform::MAKELPARAM(local.x, local.y));
}

void CORVAItemListCtrl::edit_ended(int row, int column, const wchar_t *text)
{
    platform::ui::NMLVDISPINFOW info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = platform::LVN_ENDLABELEDITW;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = const_cast<wchar_t *>(text);
    LRESULT ignored = 0;
    // The notification comes back to the list as its parent would reflect it.
    OnChildNotify(platform::WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info), &ignored);
}

void CORVAItemListCtrl::ApplyEditText(int row, int column, const wchar_t *text)
{
    ItemPtr *edited = row >= 0 && row < GetItemCount() ? item_of(row) : nullptr;
    // A null text is a cancelled edit. The row is checked against the current count because the
    // notification carries just a number.
    if (edited == nullptr || text == nullptr)
        return;
    const wchar_t *current = m_accessor->GetText(edited, column);
    if (current == nullptr || std::wcscmp(current, text) == 0)
        return;
    const CStringW copy(text);
    const bool multiple = m_accessor->IsMultipleEditable(column);
    ApplyEdit([&](ItemPtr *item) {
        // Where a column takes one row at a time, the walk over the selection still visits all the
        // rows, but only the edited item is written.
        if (!multiple && item != edited)
            return false;
        return m_accessor->SetText(item, column, copy.GetString());
    });
}

void CORVAItemListCtrl::OnClickLineStyle(int row, int column, const CRect &cell)
{
    const shape_line_style before = m_accessor->GetLineStyle(item_of(row), column);
    const uint32_t mode = m_accessor->GetStylePickerMode(column);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(&at);
    CORVALineStylePanel panel(at, this);
    panel.style = before;
    // Bit 2 of the mode offers the null line and bit 1 the alpha control.
    if ((mode & 2) != 0)
        panel.add_null_line();
    panel.enable_alpha((mode & 1) != 0);
    panel.DoModal();
    // The result of DoModal() is not used: a panel that leaves its style unchanged counts as no
    // choice. The comparison is with the clicked row alone, so picking that row's own style leaves
    // differing rows as they are.
    if (same_line_style(panel.style, before))
        return;
    const shape_line_style chosen = panel.style;
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetLineStyle(item, column, chosen); });
}

void CORVAItemListCtrl::OnClickFillStyle(int row, int column, const CRect &cell)
{
    const shape_fill_style before = m_accessor->GetFillStyle(item_of(row), column);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(&at);
    CORVAFillStylePanel panel(at, this);
    panel.style = before;
    panel.DoModal();
    if (same_fill_style(panel.style, before))
        return;
    const shape_fill_style chosen = panel.style;
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetFillStyle(item, column, chosen); });
}

void CORVAItemListCtrl::OnClickColor(int row, int column, const CRect &cell)
{
    const shape_fill_style before = m_accessor->GetFillStyle(item_of(row), column);
    const uint32_t mode = m_accessor->GetStylePickerMode(column);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(&at);
    CORVAColorPickerDialog popup(at, this);
    popup.color = before.colour;
    if ((mode & 8) != 0)
    {
        popup.add_no_select_button();
        popup.no_select = before.kind == 1;
    }
    if ((mode & 4) != 0)
        popup.add_alpha_slider();
    if (popup.DoModal() != platform::IDOK)
        return;
    // The clicked row's fill is the base, so the fields that the popup does not touch also go to
    // the other selected rows.
    shape_fill_style chosen = before;
    chosen.colour = popup.color;
    if (popup.no_select)
        chosen.kind = 1;
    else
    {
        chosen.kind = 0;
        // Choosing a colour resets the kind and pattern, so a fill that had another kind changes
        // even if the colour stays the same.
        chosen.pattern = 40;
    }
    if (chosen.kind == before.kind && same_color4(chosen.colour, before.colour))
        return;
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetFillStyle(item, column, chosen); });
}

void CORVAItemListCtrl::OnClickFont(int row, int column, const CRect &cell)
{
    const font_type before = m_accessor->GetFont(item_of(row), column);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(&at);
    CORVAFontStylePanel panel(at, this);
    panel.selected = before;
    if (panel.DoModal() != platform::IDOK || panel.selected == before)
        return;
    const font_type chosen = panel.selected;
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetFont(item, column, chosen); });
}

void CORVAItemListCtrl::OnClickMarker(int row, int column, const CRect &cell)
{
    const point_marker_type before = m_accessor->GetMarkerType(item_of(row), column);
    const int width = (50 * m_dpi + 48) / 96;
    // Centres the panel, 50 units wide at 96 dpi, under the cell: with a cell 100 wide it starts
    // 25 pixels in. A narrower cell uses its left edge.
    POINT at{cell.Width() > width ? cell.left + (cell.Width() - width) / 2 : cell.left, cell.bottom};
    ClientToScreen(&at);
    CORVAMarkerStylePanel panel(at, m_accessor->GetAcceptableMarkers(column), this);
    panel.selected = before;
    if (panel.DoModal() != platform::IDOK || panel.selected == before)
        return;
    const point_marker_type chosen = panel.selected;
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetMarkerType(item, column, chosen); });
}

void CORVAItemListCtrl::OnClickCheckBox(int row, int column)
{
    // The new value is the opposite of the clicked row's and is given to all the selected rows. A
    // mixed selection therefore becomes uniform instead of each box flipping.
    const bool value = !m_accessor->GetCheck(item_of(row), column);
    ApplyEdit([&](ItemPtr *item) { return m_accessor->SetCheck(item, column, value); });
}

// --- Messages ---------------------------------------------------------------------------------

bool CORVAItemListCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_PAINT:
        paint();
        break;
    case platform::WM_ERASEBKGND:
        // A result of 1 claims the background is erased, which avoids a flash before paint() fills
        // it.
        if (result != nullptr)
            *result = 1;
        return true;
    case platform::WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<unsigned>(wparam),
                      CPoint(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam)));
        break;
    // The release of the press that opened an edit comes here too (the native pointer grab keeps
    // it where the press was): it leaves the edit open. A press elsewhere closes it.
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MOUSEWHEEL:
        close_edit();
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_VSCROLL:
    case platform::WM_HSCROLL:
        // Messages from the edit's own arrows stop here; taken as list scrolling they would close
        // the edit at each step. The test for a nonzero lparam keeps the list's own scroll bar,
        // which sends zero, from matching an edit that has no arrows.
        if (m_edit != nullptr && lparam != 0 && reinterpret_cast<HWND>(lparam) == m_edit->spin().m_hWnd)
        {
            if (result != nullptr)
                *result = 0;
            return true;
        }
        close_edit();
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    case platform::WM_TIMER:
        if (wparam == kSelectionTimer)
        {
            // Window timers repeat, so this one is stopped before the sink is told, which leaves
            // one report for each burst of changes.
            KillTimer(kSelectionTimer);
            if (m_sink != nullptr)
                m_sink->OnSelectionChanged(static_cast<unsigned>(GetDlgCtrlID()));
            break;
        }
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    default:
        return CListCtrl::OnWndMsg(message, wparam, lparam, result);
    }
    if (result != nullptr)
        *result = 0;
    return true;
}

bool CORVAItemListCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != platform::WM_NOTIFY)
        return CListCtrl::OnChildNotify(message, wparam, lparam, result);
    const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
    if (header->code == platform::LVN_ENDLABELEDITW)
    {
        const auto *info = reinterpret_cast<const platform::ui::NMLVDISPINFOW *>(lparam);
        // Cleared before the text is applied, so that a sink or a repaint triggered by the change
        // finds no open edit and does not end it again.
        m_edit = nullptr;
        if (info->item.pszText != nullptr)
            ApplyEditText(info->item.iItem, info->item.iSubItem, info->item.pszText);
        Invalidate(false);
        return true;
    }
    if (header->code == platform::LVN_ITEMCHANGED)
    {
        const auto *change = reinterpret_cast<const platform::ui::NMLISTVIEW *>(lparam);
        if (m_sink != nullptr && (change->uChanged & platform::LVIF_STATE) != 0 &&
            ((change->uNewState ^ change->uOldState) & platform::LVIS_SELECTED) != 0)
        {
            // Restarting the 200 ms timer merges a run of changes: selecting 50 rows with Shift
            // sends many notifications, but OnSelectionChanged() is called once, after they stop.
            KillTimer(kSelectionTimer);
            SetTimer(kSelectionTimer, 200);
        }
        return false;
    }
    return CListCtrl::OnChildNotify(message, wparam, lparam, result);
}
} // namespace ORVA
