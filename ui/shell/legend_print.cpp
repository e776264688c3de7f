// Printing the legends of the multi-legend control: the print context with its fonts and
// spacing, the legend font size of the process, and the blocks packed into columns at the right
// edge of the page.
#include <orva/ui/multi_legend.h>
#include <orva/ui/print.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/property_item.h>
#include <orva/ui/view_resources.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// Pairs a size in tenths of a point with its label. SetFontSize accepts just the keys listed here,
// and the entry with the null text ends its scan, so that entry must stay last.
constexpr ORVAPropertyTextLabel kLegendFontSizes[] = {{80, L"8"},   {90, L"9"},   {100, L"10"}, {105, L"10.5"},
                                                      {110, L"11"}, {120, L"12"}, {140, L"14"}, {160, L"16"},
                                                      {180, L"18"}, {200, L"20"}, {0, nullptr}};

// Adding 0.5 before the cast rounds a positive length to the nearest pixel: 2 mm at 600 dpi is
// 47.24, which gives 47.
int legend_mm_to_px(double mm, int dpi) noexcept
{
    return static_cast<int>(mm * dpi / 25.4 + 0.5);
}
} // namespace

// ---- print context ---------------------------------------------------------------------------

CORVAMultiLegendPrintContext::CORVAMultiLegendPrintContext(const CORVAPrintLayout &print_layout)
    : layout(&print_layout), column_gap(legend_mm_to_px(2, print_layout.dpi_x)),
      block_gap(legend_mm_to_px(2, print_layout.dpi_y)), margin_x(legend_mm_to_px(1, print_layout.dpi_x)),
      margin_y(legend_mm_to_px(0.5, print_layout.dpi_y))
{
    // A point is 1/72 inch, so 10.5 points at 600 dpi make 88 pixels. The size is read once here;
    // a later SetFontSize does not change a context that already exists.
    const int height = static_cast<int>(print_layout.dpi_y * g_fontSize / 72 + 0.5);
    print_layout.CreatePixelFont(caption_font, height, true, false, 0);
    print_layout.CreatePixelFont(item_font, height, false, false, 0);
}

double CORVAMultiLegendPrintContext::FontSize() noexcept
{
    return g_fontSize;
}

void CORVAMultiLegendPrintContext::SetFontSize(double points)
{
    // The cast drops what lies beyond the tenths: 10.59 gives key 105 and is kept as 10.5. A size
    // without a row, such as 13 (key 130), ends at the fallback below.
    const int key = static_cast<int>(points * 10);
    for (const ORVAPropertyTextLabel *entry = kLegendFontSizes; entry->text != nullptr; ++entry)
        if (entry->value == key)
        {
            g_fontSize = key / 10.0;
            return;
        }
    g_fontSize = 10.5;
}

const ORVAPropertyLabelTable *CORVAMultiLegendPrintContext::FontSizeLabels()
{
    // The table and the rows it points to are static, so callers may keep the returned pointer.
    static const ORVAPropertyLabelTable table{2, &view_resource_mgr(), kLegendFontSizes};
    return &table;
}

// Needs dc to be set, which CalcPrintSize and Print do before they measure. The font selected
// before is put back, so a caller's own selection outlives the call.
CSize CORVAMultiLegendPrintContext::GetTextExtent(CFont &font, const wchar_t *text, int length) const
{
    CFont *previous = dc->SelectObject(&font);
    const CSize size = dc->GetTextExtent(text, length);
    dc->SelectObject(previous);
    return size;
}

// Alignment 1 centres the text, 2 sets it to the right edge, and any other value to the left.
// Vertically the text is centred in the rectangle.
void CORVAMultiLegendPrintContext::DrawTextW(CFont &font, const wchar_t *text, int length, const CRect &rect,
                                            int alignment) const
{
    CFont *previous = dc->SelectObject(&font);
    const CSize size = dc->GetTextExtent(text, length);
    int x = rect.left;
    if (alignment == 1)
        x = (rect.left + rect.right - size.cx) / 2;
    else if (alignment == 2)
        x = rect.right - size.cx;
    const int y = (rect.top + rect.bottom - size.cy) / 2;
    const bool too_wide = size.cx > rect.Width();
    const bool too_high = size.cy > rect.Height();
    if (!too_wide && !too_high)
        dc->ExtTextOut(x, y, 0, nullptr, text, static_cast<unsigned>(std::max(length, 0)));
    else
    {
        // Squeezed into the rectangle rather than clipped, so a long label stays readable whole.
        platform::ui::XFORM squeeze{};
        // Each axis has its own scale: a text 300 wide in a rectangle of 200 gets eM11 of about
        // 0.67, and if its height fits, eM22 stays 1.
        squeeze.eM11 = too_wide && size.cx > 0 ? static_cast<float>(rect.Width()) / size.cx : 1.0f;
        squeeze.eM22 = too_high && size.cy > 0 ? static_cast<float>(rect.Height()) / size.cy : 1.0f;
        // The transform carries the position as well, which is why the text is then drawn at 0, 0;
        // drawn at x, y, its position would be scaled too.
        squeeze.eDx = static_cast<float>(too_wide ? rect.left : x);
        squeeze.eDy = static_cast<float>(too_high ? rect.top : y);
        // GDI takes a world transform only in advanced mode, and refuses to go back to compatible
        // mode until the transform is the identity again. Hence the order: mode, transform, text,
        // identity, mode.
        const int mode = dc->SetGraphicsMode(platform::ui::GM_ADVANCED);
        dc->SetWorldTransform(&squeeze);
        dc->ExtTextOut(0, 0, 0, nullptr, text, static_cast<unsigned>(std::max(length, 0)));
        const platform::ui::XFORM identity{1, 0, 0, 1, 0, 0};
        dc->SetWorldTransform(&identity);
        dc->SetGraphicsMode(mode == 0 ? platform::ui::GM_COMPATIBLE : mode);
    }
    dc->SelectObject(previous);
}

// ---- the control's printing ------------------------------------------------------------------

CSize CORVAMultiLegendCtrl::CalcPrintSize(CORVAMultiLegendPrintContext &context, const legend_item &item) const
{
    const CORVALegendConnectorImpl *first = first_connector(item);
    if (first == nullptr)
        return CSize(0, 0);
    // The context's fonts have heights reckoned from the page's resolution, so measuring with them
    // on a tiny screen DC gives sizes in page pixels and leaves the page alone.
    CORVAScreenDC screen;
    screen.create(CSize(1, 1));
    context.dc = &screen;
    CSize size = context.GetTextExtent(context.caption_font, GetCaption(*first));
    const CORVAPropertyLegendValue *value = first->legend_value();
    const CLegendValue::pattern_ptr pattern = value != nullptr ? (*value)->active_pattern() : nullptr;
    if (pattern && !pattern->empty())
    {
        size.cy += context.margin_y;
        CFont *previous = screen.SelectObject(&context.item_font);
        const int n = static_cast<int>(pattern->size());
        const int c = static_cast<int>(pattern->legend_count());
        // Takes the topmost items, highest index first: with 5 items and a legend count of 3 it
        // measures items 4, 3 and 2. The second condition stops the loop when the count exceeds
        // the number of items.
        for (int k = 0; k < c && n - 1 - k >= 0; ++k)
        {
            const CSize extent = value->GetExtent(context, *pattern, static_cast<size_t>(n - 1 - k));
            size.cx = std::max(size.cx, extent.cx);
            size.cy += extent.cy;
        }
        screen.SelectObject(previous);
    }
    size.cx += 2 * context.margin_x;
    size.cy += 2 * context.margin_y;
    // The screen DC dies with this call, so the context must not keep its address.
    context.dc = nullptr;
    return size;
}

void CORVAMultiLegendCtrl::Print(CDC &dc, CORVAMultiLegendPrintContext &context, const LegendItemInfo &info) const
{
    const CORVALegendConnectorImpl *first = first_connector(*info.item);
    const int x0 = info.rect.left, y0 = info.rect.top;
    const int w = info.rect.right - info.rect.left;
    const int h = info.rect.bottom - info.rect.top;
    // An item without a connector measures 0 by 0 in CalcPrintSize and so leaves here with nothing
    // drawn, before the DC's state is saved.
    if (first == nullptr || w <= 0 || h <= 0)
        return;
    // The block is drawn on the page itself, clipped to its place, so that the printed document
    // keeps its texts as text (sharp at any zoom, found by a search) rather than as a picture.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(x0, y0, x0 + w, y0 + h);
    context.dc = &dc;
    dc.SetTextColor(platform::ui::RGB(0, 0, 0));
    dc.SetBkColor(platform::ui::RGB(255, 255, 255));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.FillSolidRect(x0, y0, w, h, platform::ui::RGB(255, 255, 255));

    const CStringW caption = GetCaption(*first);
    // The caption's rectangle is exactly as high as its text, so DrawTextW can squeeze a caption
    // only in width, as happens when a block is wider than its column.
    const int caption_height = context.GetTextExtent(context.caption_font, caption).cy;
    context.DrawTextW(context.caption_font, caption,
                      CRect(x0 + context.margin_x, y0, x0 + w - context.margin_x, y0 + caption_height), 0);
    const CORVAPropertyLegendValue *value = first->legend_value();
    const CLegendValue::pattern_ptr pattern = value != nullptr ? (*value)->active_pattern() : nullptr;
    if (pattern && !pattern->empty())
        value->Print(context,
                     CRect(x0 + context.margin_x, y0 + caption_height + context.margin_y, x0 + w - context.margin_x,
                           y0 + h - context.margin_y),
                     *pattern);

    // A line of 0.75 points, which is 6 pixels at 600 dpi.
    const int pen_width = static_cast<int>(context.layout->dpi_y * 0.75 / 72 + 0.5);
    platform::ui::CPen pen(platform::ui::PS_SOLID, pen_width, platform::ui::RGB(0, 0, 0));
    platform::ui::CPen *old_pen = dc.SelectObject(&pen);
    // The values are already on the page; with a filling brush, Rectangle would paint over them.
    platform::ui::CGdiObject *old_brush = dc.SelectStockObject(platform::ui::NULL_BRUSH);
    // The frame starts below the caption, which therefore stands outside it. GDI centres the pen
    // on the rectangle's edge, so the frame is drawn in by one pen width to keep the whole line
    // inside the clip.
    CRect frame(x0, y0 + caption_height + context.margin_y / 2, x0 + w, y0 + h);
    frame.DeflateRect(pen_width, pen_width);
    dc.Rectangle(&frame);
    // The pen is a local object and must be out of the DC before it is destroyed. RestoreDC then
    // takes back the clip and the text settings.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    dc.RestoreDC(saved);
    context.dc = nullptr;
}

void CORVAMultiLegendCtrl::print(CDC &dc, CORVAPrintLayout &layout, const connector_list &connectors,
                                 rect2i *reserved, int column_width_mm) const
{
    CORVAMultiLegendPrintContext context(layout);
    std::vector<LegendItemInfo> blocks;
    for (const legend_item &item : m_items)
    {
        // One connector that is in the given list and not removed is enough to print the whole
        // item.
        const bool wanted = std::any_of(item.connectors.begin(), item.connectors.end(), [&](const connector_ptr &c) {
            return !is_removed(c.get()) && std::find(connectors.begin(), connectors.end(), c) != connectors.end();
        });
        if (!wanted)
            continue;
        LegendItemInfo info;
        info.item = &item;
        info.size = CalcPrintSize(context, item);
        info.rect = rect2i{0, 0, info.size.cx, info.size.cy};
        blocks.push_back(info);
    }
    // With a reserved rectangle the work goes on even without blocks, since the rectangle must
    // still be placed and the print area narrowed.
    if (blocks.empty() && reserved == nullptr)
        return;
    // Highest blocks first, then widest, so that the low ones later fill the gaps left in the
    // columns. Equal sizes keep the order of m_items.
    std::stable_sort(blocks.begin(), blocks.end(), [](const LegendItemInfo &a, const LegendItemInfo &b) {
        if (a.size.cy != b.size.cy)
            return a.size.cy > b.size.cy;
        return a.size.cx > b.size.cx;
    });

    // A given column width serves as both limits, so each column gets just that width; otherwise
    // columns range from 40 to 50 mm.
    const int min_width = legend_mm_to_px(column_width_mm > 0 ? column_width_mm : 40, layout.dpi_x);
    const int max_width = legend_mm_to_px(column_width_mm > 0 ? column_width_mm : 50, layout.dpi_x);
    const rect2i page = layout.print_rect;
    struct column
    {
        int width;
        // The y position down to which the column is taken; limit is the y position it may not
        // pass.
        int fill;
        int limit;
        std::vector<size_t> blocks;
    };
    std::vector<column> columns;
    if (reserved != nullptr)
    {
        const int h = std::min(reserved->bottom - reserved->top, page.bottom - page.top);
        const int width = std::clamp(reserved->right - reserved->left, min_width, max_width);
        // The reserved rectangle takes the bottom right corner of the page, so the first column
        // ends a gap above it and blocks stack over it.
        columns.push_back(column{width, page.top, page.bottom - h - context.block_gap, {}});
        *reserved = rect2i{page.right - width, page.bottom - h, page.right, page.bottom};
    }
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const int width = std::clamp(static_cast<int>(blocks[i].size.cx), min_width, max_width);
        const int height = blocks[i].size.cy;
        bool placed = false;
        // First fit. On a page from 0 to 1000 with a gap of 10, blocks of 600 and 500 open two
        // columns, and one of 300 goes back to the first, as 600 + 300 + 10 is within 1000.
        for (column &col : columns)
            if (col.fill + height + context.block_gap <= col.limit)
            {
                col.blocks.push_back(i);
                col.fill += height + context.block_gap;
                col.width = std::max(col.width, width);
                placed = true;
                break;
            }
        // A block that fits nowhere opens its own column without a check against the page height;
        // one higher than the page has its rectangle cut at the bottom edge below.
        if (!placed)
            columns.push_back(column{width, page.top + height, page.bottom, {i}});
    }
    int x = page.right;
    for (const column &col : columns)
    {
        const int left = x - col.width;
        int y = page.top;
        for (const size_t i : col.blocks)
        {
            if (y != page.top)
                y += context.block_gap;
            blocks[i].rect = rect2i{left, y, x, std::min(y + static_cast<int>(blocks[i].size.cy), page.bottom)};
            y += blocks[i].size.cy;
        }
        x = left - context.column_gap;
    }
    // What is printed afterwards gets the width left of the columns and their last gap.
    layout.print_rect.right = x;
    for (const LegendItemInfo &info : blocks)
        Print(dc, context, info);
}
} // namespace ORVA
