// The paged list control.
#include <orva/ui/paged_list.h>

#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <vector>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

namespace
{
// Keeps the items as a bare count plus one 64-bit value and paints a page of them by asking the
// parent for the cells as it goes. set_items starts on page 0 with nothing selected, the page
// moves shift a span of per_page rows over the count, and draw_control turns page and row into an
// absolute item index for the parent. Clicks go through row_at, which uses the same row_span as
// the painter, so the row hit is the row drawn. Changes to items, page or colours end in refresh
// to get repainted.
COLORREF per_channel(COLORREF c, int (*f)(int))
{
    return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}
// Adds two colours channel by channel and divides by divisor: 2 gives the average, 4 half of it.
// Channels 200 and 100 give 150 and 75.
COLORREF mean(COLORREF a, COLORREF b, int divisor)
{
    return RGB((GetRValue(a) + GetRValue(b)) / divisor, (GetGValue(a) + GetGValue(b)) / divisor,
               (GetBValue(a) + GetBValue(b)) / divisor);
}
COLORREF sys_colour(int index)
{
    return platform::ui::table().sys_color(index);
}
} // namespace

struct CORVAPagedListCtrl::impl
{
    struct column
    {
        CStringW title;
        // A relative share of the client width; the weights need not add up to 1 or 100.
        double weight;
        // Mutable because draw_control, a const method, stores the pixel width it last used.
        mutable int width;
    };
    std::vector<column> columns;
    int label_height = 16;
    // Stays at least 1, since set_item_count_per_page ignores zero and negative counts; the page
    // count and row_span divide by it.
    int per_page = 1;
    int item_count = 0;
    int page_count = 0;
    int page = 0;
    // An absolute item index across the pages, or -1 for none. Turning a page leaves it as it is.
    int selected = -1;
    int64_t user_data = 0;
    COLORREF background, header_text, header_end, header_start, grid, item_text, selected_text;
    // A borrowed handle that is not deleted here; null leaves the context's own font in use.
    platform::HFONT font = nullptr;
    bool custom_draw = false;
    CORVAPagedListCtrl *owner = nullptr;
};

CORVAPagedListCtrl::CORVAPagedListCtrl(CORVAMemDC *shared_dc) : CORVAControlBase(shared_dc), m(new impl)
{
    // These colours are read once, so a later change of the system colours does not reach them;
    // the highlight colour is looked up at each paint instead.
    m->background = sys_colour(platform::COLOR_WINDOW);
    m->header_text = sys_colour(platform::COLOR_WINDOWTEXT);
    m->header_end = sys_colour(platform::COLOR_BTNFACE);
    m->header_start = sys_colour(platform::COLOR_BTNFACE);
    m->grid = sys_colour(platform::COLOR_BTNSHADOW);
    m->item_text = sys_colour(platform::COLOR_WINDOWTEXT);
    m->selected_text = sys_colour(platform::COLOR_HIGHLIGHTTEXT);
    m->owner = this;
    register_class();
}

CORVAPagedListCtrl::~CORVAPagedListCtrl() = default;

void CORVAPagedListCtrl::init_control()
{
    ModifyStyle(0, platform::WS_BORDER);
}

void CORVAPagedListCtrl::appned_column(const wchar_t *title, double weight)
{
    m->columns.push_back(impl::column{CStringW(title), weight, 0});
    refresh();
}

// Clears first, so a zero count leaves an empty list without pages; user_data then keeps its
// earlier value.
void CORVAPagedListCtrl::set_items(unsigned count, int64_t user_data)
{
    clear_items();
    if (count == 0)
        return;
    m->item_count = static_cast<int>(std::min<unsigned>(count, 0x7FFFFFFF));
    // Rounds up so that a partly filled last page counts: 10 items at 4 per page give (10 + 3) / 4
    // = 3 pages.
    m->page_count = (m->item_count + m->per_page - 1) / m->per_page;
    m->page = 0;
    m->user_data = user_data;
    refresh();
}

void CORVAPagedListCtrl::clear_items()
{
    m->item_count = m->page_count = m->page = 0;
    m->selected = -1;
    refresh();
}

unsigned CORVAPagedListCtrl::get_page_count() const
{
    return static_cast<unsigned>(m->page_count);
}
unsigned CORVAPagedListCtrl::get_page() const
{
    return static_cast<unsigned>(m->page);
}
// With nothing selected the -1 comes out as the largest unsigned value, so a caller has to test
// for that before using the index.
unsigned CORVAPagedListCtrl::get_selected_index() const
{
    return static_cast<unsigned>(m->selected);
}
int64_t CORVAPagedListCtrl::get_user_data() const
{
    return m->user_data;
}
int CORVAPagedListCtrl::get_label_height() const
{
    return m->label_height;
}

// False as well when the selected item is on another page: at 4 per page, item 5 is visible on
// page 1, which holds items 4 to 7.
bool CORVAPagedListCtrl::is_visible_selected() const
{
    return m->selected >= 0 && m->page * m->per_page <= m->selected && m->selected < (m->page + 1) * m->per_page;
}

void CORVAPagedListCtrl::set_label_height(int height)
{
    if (height == m->label_height)
        return;
    m->label_height = height;
    refresh();
}

void CORVAPagedListCtrl::set_item_count_per_page(int count)
{
    if (count <= 0 || count == m->per_page)
        return;
    m->per_page = count;
    refresh();
}

void CORVAPagedListCtrl::set_colors(COLORREF background, COLORREF header_text, COLORREF header_end,
                                    COLORREF header_start, COLORREF grid, COLORREF item_text, COLORREF selected_text)
{
    m->background = background;
    m->header_text = header_text;
    m->header_end = header_end;
    m->header_start = header_start;
    m->grid = grid;
    m->item_text = item_text;
    m->selected_text = selected_text;
    refresh();
}

void CORVAPagedListCtrl::enable_custom_draw(bool on)
{
    m->custom_draw = on;
    refresh();
}

bool CORVAPagedListCtrl::can_move_prev_page() const
{
    return m->page > 0;
}
// Comparing page + 1 makes an empty list, with 0 pages, answer false.
bool CORVAPagedListCtrl::can_move_next_page() const
{
    return m->page + 1 < m->page_count;
}
void CORVAPagedListCtrl::move_prev_page()
{
    if (!can_move_prev_page())
        return;
    --m->page;
    refresh();
}
void CORVAPagedListCtrl::move_next_page()
{
    if (!can_move_next_page())
        return;
    ++m->page;
    refresh();
}

// Derives the header height from the font, replacing one set through set_label_height: a text
// height of 16 gives 22 (22.4 cut down).
void CORVAPagedListCtrl::on_setfont(platform::HFONT font)
{
    CClientDC dc(this);
    platform::ui::CGdiObject *old =
        font != nullptr ? dc.SelectObject(platform::ui::CGdiObject::FromHandle(static_cast<platform::ui::HGDIOBJ>(font)))
                        : nullptr;
    const CSize extent = dc.GetTextExtent(std::wstring_view(L"\u3042" L"1"));
    if (old != nullptr)
        dc.SelectObject(old);
    m->label_height = static_cast<int>(1.4 * extent.cy);
    m->font = font;
}

// ---- geometry ----

void CORVAPagedListCtrl::column_span(int column, int client_width, int &left, int &width) const
{
    // A weight sum of zero gives columns of no width instead of a division by zero.
    double sum = 0;
    for (const auto &c : m->columns)
        sum += c.weight;
    double x = 0;
    for (int k = 0; k < column; ++k)
        x += sum > 0 ? m->columns[size_t(k)].weight / sum * client_width : 0;
    const double span = sum > 0 ? m->columns[size_t(column)].weight / sum * client_width : 0;
    // Both edges are rounded and the width is their difference, so neighbouring columns meet
    // without a gap. Three equal weights in 100 pixels start at 0, 33 and 67, with widths 33, 34
    // and 33.
    left = static_cast<int>(x + 0.5);
    width = static_cast<int>(x + span + 0.5) - left;
}

// Divides the height below the header by per_page, even on a page with fewer items. For a client
// of 200, a header of 20 and 7 rows, r is 25.71: the first rows span 20 to 46 and 46 to 71, bottom
// being exclusive.
void CORVAPagedListCtrl::row_span(int row, int client_height, int &top, int &bottom) const
{
    const double r = double(client_height - m->label_height) / m->per_page;
    top = static_cast<int>(m->label_height + row * r + 0.5);
    bottom = static_cast<int>(m->label_height + (row + 1) * r + 0.5);
}

// Gives the absolute item index, or -1 over the header and over the empty part of a short last
// page.
int CORVAPagedListCtrl::row_at(const CPoint &point) const
{
    const CSize size = client_size();
    const int first = m->page * m->per_page;
    // For 10 items at 4 per page, page 2 has min(4, 10 - 8) = 2 rows.
    const int rows = std::min(m->per_page, m->item_count - first);
    for (int j = 0; j < rows; ++j)
    {
        int top = 0, bottom = 0;
        row_span(j, size.cy, top, bottom);
        if (point.y >= top && point.y < bottom && point.x >= 0 && point.x < size.cx)
            return first + j;
    }
    return -1;
}

// ---- painting ----

void CORVAPagedListCtrl::draw_control(CORVAMemDC &dc) const
{
    const CSize size = client_size();
    const int W = size.cx, H = size.cy, L = m->label_height;
    dc.FillSolidRect(0, 0, W, H, m->background);
    platform::ui::CGdiObject *old_font =
        m->font != nullptr
            ? dc.SelectObject(platform::ui::CGdiObject::FromHandle(static_cast<platform::ui::HGDIOBJ>(m->font)))
            : nullptr;
    dc.SetBkMode(platform::ui::TRANSPARENT);

    // The header's gradient in at most 32 bands.
    if (L > 0)
    {
        const int n = std::min(L, 32);
        const double e = L <= 32 ? 1.0 : L / 32.0;
        for (int i = 0; i < n; ++i)
        {
            const int y = static_cast<int>(i * e);
            // Band 0 has the start colour and band n / 2 an even mix; the last band stops one nth
            // short of the end colour.
            const COLORREF c = RGB(((n - i) * GetRValue(m->header_start) + i * GetRValue(m->header_end)) / n,
                                   ((n - i) * GetGValue(m->header_start) + i * GetGValue(m->header_end)) / n,
                                   ((n - i) * GetBValue(m->header_start) + i * GetBValue(m->header_end)) / n);
            // Bands are painted up to 8 pixels deep and the next one covers the excess; L - y
            // keeps them inside the header.
            dc.FillSolidRect(0, y, W, std::min(L - y, 8), c);
        }
    }
    // Edge colours from the header's end colour, halfway to white and halfway to black: a channel
    // of 100 gives 177 and 50.
    const COLORREF light = per_channel(m->header_end, [](int c) { return (c + 255) / 2; });
    const COLORREF dark = per_channel(m->header_end, [](int c) { return c / 2; });
    const COLORREF shadow_text = per_channel(m->header_start, [](int c) { return c / 2; });
    for (size_t k = 0; k < m->columns.size(); ++k)
    {
        int left = 0, width = 0;
        column_span(static_cast<int>(k), W, left, width);
        m->columns[k].width = width;
        double sum = 0;
        for (const auto &c : m->columns)
            sum += c.weight;
        const int cell_width = static_cast<int>((sum > 0 ? m->columns[k].weight / sum * W : 0) + 0.5);
        dc.Draw3dRect(left, 0, cell_width, L, light, dark);
        // DT_CALCRECT draws nothing and resizes this rectangle to the text; its height is needed
        // because DT_CENTER centres horizontally only.
        CRect measure(left, 0, left + width, L);
        const CStringW &title = m->columns[k].title;
        dc.DrawText(title.GetString(), title.GetLength(), &measure, platform::ui::DT_CENTER | platform::ui::DT_CALCRECT);
        const int y = (L - measure.Height()) / 2;
        // The shadow lies one pixel right and down and is drawn first, so the title covers it.
        CRect shadow(left + 1, y + 1, left + width + 1, L + 1);
        dc.SetTextColor(shadow_text);
        dc.DrawText(title.GetString(), title.GetLength(), &shadow, platform::ui::DT_CENTER);
        CRect place(left, y, left + width, L);
        dc.SetTextColor(m->header_text);
        dc.DrawText(title.GetString(), title.GetLength(), &place, platform::ui::DT_CENTER);
    }

    const int first = m->page * m->per_page;
    const int rows = std::max(0, std::min(m->per_page, m->item_count - first));
    auto *self = const_cast<CORVAPagedListCtrl *>(this);
    for (int j = 0; j < rows; ++j)
    {
        const int item = first + j;
        int top = 0, bottom = 0;
        row_span(j, H, top, bottom);
        const bool selected = item == m->selected;
        if (selected)
            dc.FillSolidRect(0, top, W, bottom - top, mean(sys_colour(platform::COLOR_HIGHLIGHT), m->background, 2));
        dc.SetTextColor(selected ? m->selected_text : m->item_text);
        for (size_t k = 0; k < m->columns.size(); ++k)
        {
            int left = 0, width = 0;
            column_span(static_cast<int>(k), W, left, width);
            const CRect cell(left, top, left + width, bottom);
            if (m->custom_draw)
            {
                // The parent paints straight into dc within rect, and its return value is not
                // used.
                custom_draw_request request{};
                request.dc = &dc;
                request.rect = cell;
                request.item = item;
                request.column = static_cast<int>(k);
                request.page = m->page;
                request.page_count = m->page_count;
                request.user_data = m->user_data;
                self->notify_parent(kCustomDraw, &request.hdr);
            }
            else
            {
                // The request lives on the stack and is read right after the call, so the parent
                // has to set text before it returns. A zero answer leaves the cell without text.
                cell_text_request request{};
                request.item = item;
                request.column = static_cast<int>(k);
                request.page = m->page;
                request.page_count = m->page_count;
                request.user_data = m->user_data;
                if (self->notify_parent(kCellText, &request.hdr) != 0)
                {
                    CRect measure = cell;
                    dc.DrawText(request.text.GetString(), request.text.GetLength(), &measure,
                                platform::ui::DT_CALCRECT | platform::ui::DT_END_ELLIPSIS);
                    CRect text(cell.left + 4, cell.top + (cell.Height() - measure.Height()) / 2, cell.right - 4,
                               cell.bottom - 4);
                    dc.DrawText(request.text.GetString(), request.text.GetLength(), &text,
                                platform::ui::DT_END_ELLIPSIS);
                }
            }
            // Grid lines follow the cell's content, so the parent's own drawing cannot cover them.
            dc.FillSolidRect(cell.left, cell.bottom - 1, cell.Width() + 1, 1, m->grid);
            dc.FillSolidRect(cell.right - 1, cell.top, 1, cell.Height(), m->grid);
        }
        if (selected)
        {
            // Dividing by 4 makes the frame darker than the row's fill. It comes after the cells
            // so that the grid does not cut through it.
            const COLORREF frame = mean(m->background, sys_colour(platform::COLOR_HIGHLIGHT), 4);
            platform::ui::CBrush brush(frame);
            const CRect outer(0, top, W, bottom + 1), inner(1, top + 1, W - 1, bottom);
            dc.FrameRect(&outer, &brush);
            dc.FrameRect(&inner, &brush);
        }
    }
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}

// ---- mouse ----

bool CORVAPagedListCtrl::on_click(const CPoint &point, int code)
{
    const int item = row_at(point);
    if (item >= 0)
    {
        // Set before the parent is told, so get_selected_index already gives this item inside the
        // parent's handler.
        m->selected = item;
        refresh();
        row_notify info{};
        info.item = item;
        notify_parent(code, &info.hdr);
    }
    // The click counts as handled even when no row was hit; the old selection then stays.
    return true;
}

bool CORVAPagedListCtrl::on_lbutton_down(unsigned, const CPoint &point)
{
    return on_click(point, kRowClick);
}

bool CORVAPagedListCtrl::on_lbutton_dblclk(unsigned, const CPoint &point)
{
    return on_click(point, kRowDblClick);
}
} // namespace ORVA
