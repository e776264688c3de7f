// The printed map page: the view rendered off-screen into a bitmap and stretched into the map
// area, with header and footer lines, overlay and per-pane texts, frames, scale bars, compasses
// and the data credits drawn at the printer's resolution.
#include <orva/geodata/dataset.h>
#include <orva/number_format.h>
#include <orva/scene/shape_styles.h>
#include <orva/scene/status_text.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/syslog.h>
#include <orva/ui/app.h>
#include <orva/ui/print.h>
#include <orva/ui/view_resources.h>

#include <platform/last_error.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace ORVA
{
namespace
{
// Message ids passed to view_resource_mgr().getString. The text found goes to the print DC through
// SetErrorMessage, next to a syslog line that carries the platform error code.
constexpr unsigned kCreatePrintBitmapFailed = 251;
constexpr unsigned kRenderToBitmapFailed = 252;
constexpr unsigned kStretchDIBitsFailed = 253;

// Bits of m_flags. Two pairs exclude each other: kInlineScale switches kScale off in the
// constructor, and kAllCompasses is tested before kCompass in Print. kPanelText and kHeaderFooter
// draw the same six texts, m_panel_texts, in different places.
constexpr int kCredits = 0x01, kScale = 0x02, kPanelText = 0x04, kCompass = 0x08, kHeaderFooter = 0x10,
              kInlineScale = 0x20, kAllCompasses = 0x40;
// These bits belong to the view's own options flags, not to m_flags, so the two sets must not be
// mixed. They are read only when the caller passes negative flags.
constexpr uint32_t kShowScalePanel = 0x4000, kShowCompassPanel = 0x100;

using platform::ui::COLORREF;
using platform::ui::RGB;

// The six text slots form two rows of three: 0 to 2 at the top, 3 to 5 at the bottom. Together
// with alignment() this gives a slot its place, so slot 5 is bottom right.
bool is_top(int slot) noexcept
{
    return slot < 3;
}
// -1 left, 0 centred, 1 right.
int alignment(int slot) noexcept
{
    return slot % 3 - 1;
}

int byte_of(float value) noexcept
{
    // Written as a negated comparison so that a NaN also ends here as 0 and does not reach the
    // integer cast below.
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<int>(value * 255 + 0.5f);
}

// The alpha part is dropped, because a COLORREF has no room for it. Callers that need transparency
// read c.a themselves.
COLORREF colorref_of(const color_4<float> &c) noexcept
{
    return RGB(byte_of(c.r), byte_of(c.g), byte_of(c.b));
}

int width_of(const rect2i &r) noexcept
{
    return r.right - r.left;
}
int height_of(const rect2i &r) noexcept
{
    return r.bottom - r.top;
}
// Inverted rectangles count as empty too, so a pane or text that was clipped away needs no special
// value.
bool is_empty(const rect2i &r) noexcept
{
    return r.right <= r.left || r.bottom <= r.top;
}

// One interval clipped to another; wholly outside becomes empty.
void clip_interval(int &a, int &b, int lo, int hi) noexcept
{
    // Touching intervals count as outside. 10..20 clipped to 30..40 becomes 30..30, which has no
    // width and still lies on the clip range, while 10..35 becomes 30..35.
    if (b <= lo || a >= hi)
    {
        a = b = lo;
        return;
    }
    a = std::max(a, lo);
    b = std::min(b, hi);
}

// A text of lines separated by line feeds: the widest line by the sum of the line heights.
CSize multiline_extent(CDC &dc, const CStringW &text)
{
    CSize total(0, 0);
    int start = 0;
    const int n = text.GetLength();
    // The test is <= so that an empty last line is visited too: "a\n" has length 2 and gives
    // pieces of length 1 and 0. The loop ends because the last piece sets start to n + 1.
    while (start <= n)
    {
        int end = text.Find(L'\n', start);
        if (end < 0)
            end = n;
        const CSize size = dc.GetTextExtent(text.GetString() + start, end - start);
        total.cx = std::max(total.cx, size.cx);
        total.cy += size.cy;
        start = end + 1;
    }
    return total;
}

void multiline_out(CDC &dc, int x, int y, const CStringW &text)
{
    int start = 0;
    const int n = text.GetLength();
    // Walks the lines exactly as multiline_extent does and advances by the same heights. The two
    // must stay in step, or backs and alignment computed from the extent would no longer fit the
    // drawn text.
    while (start <= n)
    {
        int end = text.Find(L'\n', start);
        if (end < 0)
            end = n;
        const CSize size = dc.GetTextExtent(text.GetString() + start, end - start);
        dc.ExtTextOut(x, y, 0, nullptr, text.GetString() + start, static_cast<unsigned>(end - start));
        y += size.cy;
        start = end + 1;
    }
}

// The text with its outline: eight one-pixel copies in the outline colour when it is opaque, a
// half-transparent halo blended over the page when it is partly transparent, none when clear.
void outlined_text(CDC &dc, int x, int y, const CSize &size, const CStringW &text,
                   const color_4<float> &outline)
{
    // The outline's alpha only chooses between the three cases. Every value from 1 to 254 gives
    // the same halo, whose strength is the fixed 128 further down.
    const int a = byte_of(outline.a);
    const COLORREF outline_color = colorref_of(outline);
    if (a == 255)
    {
        // The text colour set by the caller is kept and put back, because the final multiline_out
        // draws the text itself in whatever colour the DC holds.
        const COLORREF previous = dc.SetTextColor(outline_color);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    multiline_out(dc, x + dx, y + dy, text);
        dc.SetTextColor(previous);
    }
    else if (a > 0)
    {
        // The off-screen area is one pixel larger on each side, since the copies are shifted by -1
        // to 1. A copy drawn at 1 + dx here lands at x + dx on the page, because the blend starts
        // at x - 1. If the area cannot be created, the text is still drawn, without a halo.
        CORVAAlphaDC halo;
        if (halo.create(CSize(size.cx + 2, size.cy + 2)))
        {
            const COLORREF key = RGB(1, 0, 0);
            halo.FillSolidRect(0, 0, size.cx + 2, size.cy + 2, key);
            // The halo must use the font the text was measured with, so it borrows the one
            // selected in dc. It is deselected again before the halo DC goes out of scope.
            CFont *font = halo.SelectObject(dc.GetCurrentFont());
            halo.SetTextColor(outline_color);
            halo.SetBkMode(platform::ui::TRANSPARENT);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        multiline_out(halo, 1 + dx, 1 + dy, text);
            halo.SelectObject(font);
            halo.fill_alpha(128, key);
            // A constant alpha of 255 leaves the per-pixel alpha of the halo as the only thing
            // that decides how much of the page shows through.
            platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 255, platform::ui::AC_SRC_ALPHA};
            dc.AlphaBlend(x - 1, y - 1, size.cx + 2, size.cy + 2, &halo, 0, 0, size.cx + 2, size.cy + 2,
                          blend);
        }
    }
    multiline_out(dc, x, y, text);
}

// The font of an overlay or per-pane text: sans-serif of the font type's size and boldness.
bool text_font(const CORVAPrintLayout &layout, CFont &font, int32_t type)
{
    // A font type of size 0 means there is no text to draw: the function returns false without
    // creating a font, and callers skip the slot.
    const double size = get_shape_font_size(type);
    return size != 0 && layout.CreatePointFont(font, size, true, get_shape_font_bold(type));
}
} // namespace

// The steps build on each other: flags are settled first, then the texts they call for are
// gathered, then the layout reserves room for them and fixes the bitmap size. One of the Create
// functions has to succeed before Print, which reads the bitmap and the render result they leave
// behind.
CORVAPrintMapBitmap::CORVAPrintMapBitmap(CORVAPrintDC &print_dc, intrusive_ptr<view3d> &view,
                                         const CORVAPrintMapLayout &layout, int flags,
                                         const view3d_status_panel_info *texts, std::size_t count,
                                         int max_dpi)
    : m_print_dc(print_dc), m_view(view), m_layout(layout), m_flags(flags)
{
    for (int slot = 0; slot < 6; ++slot)
        m_panel_texts[slot].slot = slot;
    m_bitmap_dpi = std::max(m_layout.dpi_x, m_layout.dpi_y);
    // Negative flags ask for the view's own settings. With -1 every bit is set, and the scale and
    // compass bits are then cleared unless the view shows those panels. Without a view or options
    // both count as hidden.
    if (m_flags < 0)
    {
        const view_options *options = m_view ? m_view->get_view_options() : nullptr;
        const uint32_t shown = options != nullptr ? options->flags : 0;
        if ((shown & kShowScalePanel) == 0)
            m_flags &= ~(kScale | kInlineScale);
        if ((shown & kShowCompassPanel) == 0)
            m_flags &= ~(kCompass | kAllCompasses);
    }
    // A scale inside each pane replaces the single scale strip below the map, so the strip must
    // not reserve space or be drawn as well.
    if ((m_flags & kInlineScale) != 0)
        m_flags &= ~kScale;
    if ((m_flags & (kPanelText | kHeaderFooter)) != 0)
        InitPanelInfo(texts, count);
    m_draw_time = systime::current_time();
    PreCalcLayout(max_dpi);
}

// Fills the slots in two layers: the view's current status texts first, then the caller's texts
// over them. A caller's entry replaces the whole slot, colours and font included, and if two
// entries name one slot the later one wins.
void CORVAPrintMapBitmap::InitPanelInfo(const view3d_status_panel_info *texts, std::size_t count)
{
    for (int slot = 0; slot < 6; ++slot)
    {
        view3d_status_panel_info &info = m_panel_texts[slot];
        info = view3d_status_panel_info();
        info.slot = slot;
        status_text_info status;
        if (m_view && m_view->get_status_text(slot, &status))
        {
            info.font = status.font_index;
            info.text = status.text;
            info.back_color = status.colors[0];
            info.outline_color = status.colors[1];
            info.text_color = status.colors[2];
            info.visible = !info.text.IsEmpty();
        }
    }
    for (std::size_t i = 0; texts != nullptr && i < count; ++i)
    {
        // The slot number comes from the caller and is used as an array index, so entries outside
        // 0 to 5 are skipped.
        if (texts[i].slot < 0 || texts[i].slot >= 6)
            continue;
        view3d_status_panel_info &info = m_panel_texts[texts[i].slot];
        info = texts[i];
        // The caller's visible flag is kept unless the text is empty. An invisible entry therefore
        // hides the view's text for that slot.
        if (info.text.IsEmpty())
            info.visible = false;
    }
}

void CORVAPrintMapBitmap::PreCalcLayout(int max_dpi)
{
    // Header and footer go first because they shrink print_rect, from which the map area is then
    // copied.
    if ((m_flags & kHeaderFooter) != 0)
        CalcLayoutHeaderFooter(m_print_dc);
    m_layout.map_rect = m_layout.print_rect;
    // Holds back a strip for the credits. How much they really need is known only after rendering,
    // when CalcLayoutAcknowledgement measures them.
    if ((m_flags & kCredits) != 0)
        m_layout.map_rect.bottom -= m_layout.pt2px(24);
    m_bitmap_size = {width_of(m_layout.map_rect), height_of(m_layout.map_rect)};
    // A limit of 0 or less would never be reached; the printer's resolution stands then.
    while (max_dpi > 0 && m_bitmap_dpi >= max_dpi && m_bitmap_dpi > 1)
    {
        // Resolution and size are halved together, so the bitmap still covers the same area of
        // paper. The result ends below the limit, not on it: with a limit of 300, 1200 goes to
        // 600, 300 and then 150. Odd sizes lose a pixel, and the crop in PrintMap evens out the
        // changed proportions.
        m_bitmap_dpi /= 2;
        m_bitmap_size.width /= 2;
        m_bitmap_size.height /= 2;
    }
}

// Measures the visible texts, gives each band the height of its tallest text, takes the bands off
// print_rect and finally separates texts that would collide. The widths left in
// header_footer_rects are what PrintHeaderFooter fits its fonts to.
void CORVAPrintMapBitmap::CalcLayoutHeaderFooter(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    int header = 0, footer = 0;
    for (int slot = 0; slot < 6; ++slot)
    {
        // A slot that is skipped below keeps zero width, which CalcHorizontalLayout and the
        // collision step both take as absent.
        l.header_footer_rects[slot] = {0, 0, 0, 0};
        const view3d_status_panel_info &info = m_panel_texts[slot];
        CFont font;
        if (!info.visible || !text_font(l, font, info.font))
            continue;
        CFont *previous = dc.SelectObject(&font);
        const CSize size = dc.GetTextExtent(info.text.GetString(), info.text.GetLength());
        dc.SelectObject(previous);
        l.header_footer_rects[slot] = {0, 0, size.cx, size.cy};
        (is_top(slot) ? header : footer) =
            std::max(is_top(slot) ? header : footer, static_cast<int>(size.cy));
    }
    if (footer > 0 && l.print_rect.bottom == l.page_size.height)
        l.print_rect.bottom = l.page_rect.bottom;
    for (int slot = 0; slot < 6; ++slot)
    {
        rect2i &r = l.header_footer_rects[slot];
        // Up to here r.bottom holds the text's height, so it must be read before the rectangle
        // gets its real position. Header texts stand on the lower edge of their band: with print
        // top 100, band 40 and height 30 the text spans 110 to 140.
        const int h = r.bottom;
        if (is_top(slot))
        {
            r.top = l.print_rect.top + header - h;
            r.bottom = l.print_rect.top + header;
        }
        else
        {
            r.top = l.print_rect.bottom - footer;
            r.bottom = l.print_rect.bottom;
        }
    }
    // Only now may the bands be taken off, because the rectangles above were placed against the
    // old edges.
    l.print_rect.top += header;
    l.print_rect.bottom -= footer;
    for (int slot = 0; slot < 6; ++slot)
        CalcHorizontalLayout(l.header_footer_rects[slot], alignment(slot));

    // Texts of one band that meet share the free span in proportion to their widths.
    const int g = l.xmm2px(1);
    // The centred slots 1 and 4 come first and are settled against both neighbours. The later
    // entries then compare left with right, since centred partners are skipped. A pair met a
    // second time is already apart and passes the gap test.
    static constexpr int order[6] = {1, 4, 0, 2, 3, 5};
    for (const int s : order)
        for (int o = 0; o < 6; ++o)
        {
            if (o == s || is_top(o) != is_top(s) || alignment(o) == 0)
                continue;
            const int ia = std::min(s, o), ib = std::max(s, o);
            rect2i &a = l.header_footer_rects[ia];
            rect2i &b = l.header_footer_rects[ib];
            if (width_of(a) == 0 || width_of(b) == 0 || a.right + g <= b.left - g)
                continue;
            const bool a_centred = alignment(ia) == 0, b_centred = alignment(ib) == 0;
            // A centred text is anchored at its middle and only the half facing the neighbour
            // takes part. Left text 0..600, centred text 400..800 and g = 10 give c = 0, e = 600
            // and f = 600 + 200 = 800. The left text then ends at 450 - 10 = 440 and the centred
            // one starts at 600 - 150 + 10 = 460.
            const int c = a_centred ? a.left + width_of(a) / 2 : a.left;
            const int e = b_centred && !a_centred ? b.right - width_of(b) / 2 : b.right;
            const int f = (a.right - c) + (e - b.left);
            // f is the divisor below, so a pair with nothing to share is left alone.
            if (f <= 0)
                continue;
            // Both new edges are computed before either is stored, because each formula reads the
            // old rectangles.
            const int a_right = c + (a.right - c) * (e - c) / f - g;
            const int b_left = e - (e - b.left) * (e - c) / f + g;
            a.right = a_right;
            b.left = b_left;
        }
}

void CORVAPrintMapBitmap::CalcHorizontalLayout(rect2i &rect, int align) const
{
    const int w = width_of(rect);
    if (w <= 0)
        return;
    const rect2i &p = m_layout.print_rect;
    // The right edge is derived from the unclamped left edge, and both are then held inside the
    // print area. A text wider than that area ends up with exactly its full width, whichever way
    // it is aligned.
    int left = align < 0 ? p.left : align > 0 ? p.right - w : (p.left + p.right - w) / 2;
    rect.right = std::min(left + w, p.right);
    rect.left = std::max(left, p.left);
}

// Draws each text inside the rectangle CalcLayoutHeaderFooter left for it. The font is created
// anew against that width, because a collision may have narrowed the slot since the text was
// measured.
void CORVAPrintMapBitmap::PrintHeaderFooter(CDC &dc)
{
    const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    for (int slot = 0; slot < 6; ++slot)
    {
        const view3d_status_panel_info &info = m_panel_texts[slot];
        const double size = get_shape_font_size(info.font);
        if (!info.visible || size == 0)
            continue;
        const rect2i &r = m_layout.header_footer_rects[slot];
        CFont font;
        if (!m_layout.CreatePointFitFont(dc, font, size, info.text, width_of(r), true,
                                         get_shape_font_bold(info.font)))
            continue;
        CFont *previous = dc.SelectObject(&font);
        // Measured again with the fitted font, whose text need not fill the slot. The alignment is
        // then applied within the slot's own rectangle.
        const CSize extent = dc.GetTextExtent(info.text.GetString(), info.text.GetLength());
        const int align = alignment(slot);
        const int x = align < 0   ? r.left
                      : align > 0 ? r.right - extent.cx
                                  : (r.right - extent.cx + r.left) / 2;
        dc.ExtTextOut(x, r.top, 0, nullptr, info.text.GetString(),
                      static_cast<unsigned>(info.text.GetLength()));
        dc.SelectObject(previous);
    }
    dc.SetBkMode(mode);
}

// Runs from Print and not from the constructor, because the credits depend on the overlay masks
// and the scale on the camera values that rendering returns.
void CORVAPrintMapBitmap::CalcLayout(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    if ((m_flags & kCredits) != 0)
        CalcLayoutAcknowledgement(dc);
    if ((m_flags & kScale) != 0)
        CalcLayoutScale(dc);
    if ((m_flags & kCredits) != 0 && (m_flags & kScale) != 0)
    {
        const rect2i &a = l.acknowledgement_rect;
        rect2i &s = l.scale_rect;
        // The strict comparisons let rectangles touch without counting as overlapping. On a real
        // overlap the scale strip moves up to stand on the credits and the map is shortened to end
        // above it. The bitmap's size is already fixed by then, so PrintMap crops it to the new
        // shape.
        if (s.left < a.right && a.left < s.right && s.top < a.bottom && a.top < s.bottom)
        {
            const int h = height_of(s);
            s.bottom = a.top;
            s.top = s.bottom - h;
            l.map_rect.bottom = s.top;
        }
    }
    // Every text rectangle starts with no width or height at the map's corner. Slots that are not
    // measured later stay empty and are ignored by the compass and the per-pane texts.
    for (rect2i &r : l.panel_text_rects)
        r = {l.map_rect.left + l.xmm2px(1), l.map_rect.top, l.map_rect.left + l.xmm2px(1), l.map_rect.top};
}

void CORVAPrintMapBitmap::CalcLayoutAcknowledgement(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    // The measuring pass starts from a box of no height at the map's lower edge, and the credits
    // grow downwards from there.
    l.acknowledgement_rect = {l.map_rect.left, l.map_rect.bottom, l.map_rect.right, l.map_rect.bottom};
    rect2i out{};
    PrintAcknowledgement(dc, &out);
    l.acknowledgement_rect = out;
    if (out.bottom > l.print_rect.bottom)
    {
        // Credits that run off the print area are moved up as a block, ending one millimetre above
        // its edge. With bottom 1030, print bottom 1000 and 10 pixels to the millimetre, dy is 40
        // and the new bottom 990.
        const int dy = out.bottom + l.ymm2px(1) - l.print_rect.bottom;
        l.acknowledgement_rect.top -= dy;
        l.acknowledgement_rect.bottom -= dy;
    }
}

// With out set, the credits are only measured and their common rectangle is returned; with a null
// pointer they are drawn into acknowledgement_rect. Both passes run the same loop, so the drawn
// lines fall where they were measured.
void CORVAPrintMapBitmap::PrintAcknowledgement(CDC &dc, rect2i *out)
{
    const CORVAPrintMapLayout &l = m_layout;
    const rect2i &box = l.acknowledgement_rect;
    int y = box.top;
    // Starts as an empty rectangle at the right edge, which the credits widen to the left. Its top
    // stays at y, above the first gap, so the drawing pass adds the same gap again and meets the
    // same rows. Without any credit it stays empty.
    if (out != nullptr)
        *out = {l.map_rect.right, y, l.map_rect.right, y};
    CORVAApp *app = ORVAGetApp();
    if (app == nullptr || !app->dataset_mgr())
        return;
    CFont font;
    if (!l.CreatePointFont(font, 6, false, false))
        return;
    CFont *previous = dc.SelectObject(&font);
    const int gap = l.ymm2px(0.5);
    // The order matters: position k also selects the overlay mask, so entry 0 must stay paired
    // with overlay_masks[0] and entry 1 with overlay_masks[1].
    static constexpr data_type datasets[2] = {2, 3};
    for (int k = 0; k < 2; ++k)
    {
        const intrusive_ptr<dataset_interface> dataset = app->dataset_mgr()->get_dataset(datasets[k]);
        if (!dataset)
            continue;
        const uint32_t mask = m_render_info.overlay_masks[k];
        for (int i = 0; i < 32; ++i)
        {
            // Bit i of the mask stands for category i, so a mask of 0x5 prints the credits of
            // categories 0 and 2.
            if ((mask & (1u << i)) == 0)
                continue;
            const wchar_t *text = dataset->acknowledgement(static_cast<category_id>(i));
            if (text == nullptr || text[0] == 0)
                continue;
            // DT_CALCRECT makes DrawText extend the rectangle to the text's height without drawing
            // anything, so this call is right for both passes.
            RECT r{box.left, y + gap, box.right, y + gap};
            dc.DrawText(text, -1, &r,
                        platform::ui::DT_CALCRECT | platform::ui::DT_WORDBREAK | platform::ui::DT_NOPREFIX);
            // A credit on one line is as wide as its text (the drawing layer keeps the given
            // width for word-broken text), so it sits at the right edge.
            const CSize one_line = dc.GetTextExtent(text, static_cast<int>(std::wcslen(text)));
            if (r.bottom - r.top <= one_line.cy)
                r.right = std::min(static_cast<int>(r.right), static_cast<int>(r.left + one_line.cx));
            // The width is taken before the right edge is overwritten, then the rectangle is
            // pushed against the box's right side: width 300 in a box ending at 2000 starts at
            // 1700.
            const int w = r.right - r.left;
            r.right = box.right;
            r.left = box.right - w;
            if (out != nullptr)
            {
                out->left = std::min(out->left, static_cast<int>(r.left));
                out->top = std::min(out->top, static_cast<int>(r.top));
                out->right = std::max(out->right, static_cast<int>(r.right));
                out->bottom = std::max(out->bottom, static_cast<int>(r.bottom));
            }
            else
                dc.DrawText(text, -1, &r, platform::ui::DT_WORDBREAK | platform::ui::DT_NOPREFIX);
            y = r.bottom;
        }
    }
    dc.SelectObject(previous);
}

void CORVAPrintMapBitmap::CalcLayoutScale(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    // The strip lies directly below the map, eight millimetres high, so it takes nothing from the
    // map unless CalcLayout finds it overlapping the credits.
    const rect2i rect{l.map_rect.left + l.xmm2px(3), l.map_rect.bottom, l.map_rect.right,
                      l.map_rect.bottom + l.ymm2px(8)};
    rect2i used{};
    if (!PrintScale(dc, m_render_info.active, rect, &used))
    {
        // Without a usable scale the flag is cleared for good, so that neither the overlap check
        // in CalcLayout nor Print treats the empty rectangle as a scale.
        m_flags &= ~kScale;
        l.scale_rect = {0, 0, 0, 0};
        return;
    }
    // The measured width ends at the last tick, but the last label is centred on that tick and
    // reaches beyond it. The extra room keeps it inside the rectangle that later serves as the
    // clip region.
    used.right = std::min(used.right + l.xmm2px(5), l.map_rect.right);
    l.scale_rect = used;
}

// Returns N of the ratio 1:N, or 0 when no scale can be given. An index of 4 or more is refused,
// which also covers a negative pane number converted to unsigned.
unsigned CORVAPrintMapBitmap::CalcScale(unsigned pane_index) const
{
    if (pane_index >= 4 || m_bitmap_size.height <= 0 || m_bitmap_dpi <= 0)
        return 0;
    const offscreen_entry &e = m_render_info.entries[pane_index];
    if (!(e.distance > 0) || !(e.half_fov > 0))
        return 0;
    // Ground height seen divided by paper height, both in millimetres. A half angle with tangent
    // 0.5 at distance 1000 sees 1000 units, or 1000000 after the factor 1000. A bitmap 2000 pixels
    // high at 254 dpi prints 200 mm, which gives 1:5000.
    const double printed_mm = m_bitmap_size.height * 25.4 / m_bitmap_dpi;
    return static_cast<unsigned>(
        static_cast<int>(std::tan(e.half_fov) * 2 * e.distance * 1000 / printed_mm + 0.5));
}

// Measures when out is given and draws when it is null, using the same arithmetic so the two
// agree. It returns false, with out untouched and nothing drawn, when the pane has no scale.
bool CORVAPrintMapBitmap::PrintScale(CDC &dc, unsigned pane_index, const rect2i &rect, rect2i *out)
{
    const CORVAPrintMapLayout &l = m_layout;
    const unsigned n = CalcScale(pane_index);
    if (n == 0)
        return false;
    wchar_t digits[32];
    CStringW ratio = L"1:";
    ratio += format_comma(n, digits, std::size(digits));

    const COLORREF text_color = dc.SetTextColor(RGB(0, 0, 0));
    const COLORREF back_color = dc.SetBkColor(RGB(255, 255, 255));
    const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    const bool drawing = out == nullptr;
    if (drawing)
    {
        dc.SaveDC();
        dc.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    CFont ratio_font;
    l.CreatePointFont(ratio_font, 12, true, false);
    CFont *previous = dc.SelectObject(&ratio_font);
    const CSize ratio_size = dc.GetTextExtent(ratio.GetString(), ratio.GetLength());
    if (drawing)
        dc.ExtTextOut(rect.left, (rect.top + rect.bottom - ratio_size.cy) / 2, 0, nullptr, ratio.GetString(),
                      static_cast<unsigned>(ratio.GetLength()));

    // The step: the ground length of one centimetre of paper rounded to one significant digit.
    double length = std::max(1.0, static_cast<double>(n) * 10);
    int power = 0;
    while (length >= 10)
    {
        length /= 10;
        ++power;
    }
    int digit = static_cast<int>(length + 0.5);
    // Rounding can lift 9.5 and above to 10, which is no longer one digit. At 1:9600 the length
    // 9.6 becomes 1 with power 5, so the step is 100m.
    if (digit == 10)
        digit = 1, ++power;
    const wchar_t *unit = L"mm";
    double factor = 1;
    // Each branch lowers power by the zeros the unit already contains, leaving the number of zeros
    // to append: 300 mm has power 2 and becomes 30cm.
    if (power == 0)
        ;
    else if (power <= 2)
        unit = L"cm", factor = 10, power -= 1;
    else if (power <= 5)
        unit = L"m", factor = 1000, power -= 3;
    else
        unit = L"km", factor = 1000000, power -= 6;
    int value = digit;
    for (int i = 0; i < power; ++i)
        value *= 10;
    const int step = static_cast<int>(l.dpi_x * (value * factor / n) / 25.4 + 0.5);

    const int x0 = rect.left + l.xmm2px(5) + ratio_size.cx;
    const int bar = static_cast<int>(l.dpi_y / 25.4 + 0.5) * 3 / 4;
    // At low resolutions the integer division gives 0, for example 4 / 10 at 96 dpi, and the ticks
    // would vanish without the minimum of one pixel.
    const int tick = std::max(1, static_cast<int>(l.dpi_x / 25.4 + 0.5) / 10);
    if (!drawing)
        *out = {rect.left, rect.top, x0 + 4 * step + tick, rect.bottom};
    else
    {
        const int m = (rect.top + rect.bottom) / 2;
        CFont label_font;
        l.CreatePointFont(label_font, 7, true, false);
        dc.SelectObject(&label_font);
        for (int k = 0; k <= 4; ++k)
        {
            CStringW label;
            label.Format(L"%d%s", k * value, unit);
            const CSize size = dc.GetTextExtent(label.GetString(), label.GetLength());
            dc.ExtTextOut(x0 + k * step - size.cx / 2, m - size.cy, 0, nullptr, label.GetString(),
                          static_cast<unsigned>(label.GetLength()));
            dc.FillSolidRect(x0 + k * step, m, tick, bar, RGB(0, 0, 0));
        }
        dc.FillSolidRect(x0, m + bar, 4 * step + tick, bar, RGB(0, 0, 0));
        // label_font ends with this block, so it must be deselected before it is destroyed.
        dc.SelectObject(&ratio_font);
    }
    dc.SelectObject(previous);
    if (drawing)
        dc.RestoreDC(-1);
    dc.SetBkMode(mode);
    dc.SetBkColor(back_color);
    dc.SetTextColor(text_color);
    return true;
}

// Measures first, because the white box has to be as wide as the scale, then paints the box over
// the map and draws the scale on top. The eight millimetres used here are the same that
// MeasurePanelTexts and PrintPerPaneText keep free at the bottom.
void CORVAPrintMapBitmap::PrintInlineScale(CDC &dc, unsigned pane_index)
{
    const CORVAPrintMapLayout &l = m_layout;
    const rect2i &pane = l.pane_rects[pane_index];
    rect2i rect{pane.left + l.xmm2px(3), pane.bottom - l.ymm2px(8), pane.right, pane.bottom};
    rect2i used{};
    if (!PrintScale(dc, pane_index, rect, &used))
        return;
    rect.right = used.right + l.xmm2px(5);
    const int left = rect.left - l.xmm2px(1), top = rect.top + l.ymm2px(1);
    dc.FillSolidRect(left, top, width_of(rect) + l.xmm2px(1), (rect.bottom - l.xmm2px(2)) - top,
                     RGB(255, 255, 255));
    PrintScale(dc, pane_index, rect, nullptr);
}

namespace
{
// Where an overlay text of a slot starts inside the map, and the rectangle its back covers.
point2i panel_text_origin(const CORVAPrintMapLayout &l, int slot, CSize size, int lowest)
{
    // Bottom texts are placed up from lowest instead of the map's edge, which lets the caller keep
    // the strip of the inline scale clear.
    const int y = is_top(slot) ? l.map_rect.top + l.xmm2px(1) : lowest - l.xmm2px(1) - size.cy;
    const int align = alignment(slot);
    const int x = align < 0   ? l.map_rect.left + l.xmm2px(2)
                  : align > 0 ? l.map_rect.right - l.xmm2px(2) - size.cx
                              : (l.map_rect.left + l.map_rect.right) / 2 - size.cx / 2;
    return {x, y};
}

rect2i panel_text_rect(const CORVAPrintMapLayout &l, point2i at, CSize size)
{
    // PrintPanelText takes these same margins off again to find where the text starts, so a change
    // here has to be made there too.
    const int mm = l.xmm2px(1), half = l.xmm2px(0.5);
    return {at.x - mm, at.y - half, at.x + mm + size.cx, at.y + size.cy + half};
}

// The compass's needle radius and letter height, in device pixels.
int compass_radius(const CORVAPrintMapLayout &l)
{
    return l.xmm2px(10);
}
int compass_letter(const CORVAPrintMapLayout &l)
{
    return l.pt2px(14);
}
} // namespace

point2i CORVAPrintMapBitmap::CompassPosition(unsigned pane_index) const
{
    const CORVAPrintMapLayout &l = m_layout;
    point2i p{l.pane_rects[pane_index].left + l.xmm2px(1), l.pane_rects[pane_index].top};
    // The square the needles and the turning "N" can reach: the compass moves below every top
    // text it would touch, not only below one that holds its corner (a text starts a little
    // below the pane's top, so the corner alone never meets it).
    const int reach = 2 * (compass_radius(l) + compass_letter(l));
    // Repeated until nothing moves, because stepping below one text can bring the compass against
    // another that was already checked. Each move strictly increases p.y, as the last condition
    // demands, so the loop ends. Bottom texts are not considered.
    for (bool moved = true; moved;)
    {
        moved = false;
        const int left = p.x + l.xmm2px(2), top = p.y + l.ymm2px(2);
        for (int slot = 0; slot < 6; ++slot)
        {
            const rect2i &r = l.panel_text_rects[slot];
            if (is_top(slot) && r.left < r.right && r.top < r.bottom && left < r.right &&
                r.left < left + reach && top < r.bottom && r.top < top + reach && p.y < r.bottom)
            {
                p.y = r.bottom;
                moved = true;
            }
        }
    }
    return p;
}

void CORVAPrintMapBitmap::PrintCompass(CDC &dc, unsigned pane_index)
{
    const CORVAPrintMapLayout &l = m_layout;
    const int r = compass_radius(l);
    const int t = compass_letter(l);
    const int w = static_cast<int>(l.dpi_y * 0.25 / 72 + 0.5);
    const point2i at = CompassPosition(pane_index);
    // The centre lies two millimetres plus r + t from the corner, so the whole figure fills the
    // square that CompassPosition tested. The two functions must keep the same offsets.
    const int cx = at.x + l.xmm2px(2) + r + t;
    const int cy = at.y + l.ymm2px(2) + r + t;
    dc.SaveDC();
    const rect2i &map = l.map_rect;
    dc.IntersectClipRect(map.left, map.top, map.right, map.bottom);
    // The compass turns against the view's heading, in radians. Angles here start from straight
    // down the page, because y grows downwards. The needles look the same every quarter turn, so
    // only the letter shows which end is north.
    const double alpha = -m_render_info.entries[pane_index].heading;

    platform::ui::CPen grey;
    grey.CreatePen(platform::ui::PS_SOLID, w, RGB(128, 128, 128));
    platform::ui::CBrush black, white;
    black.CreateSolidBrush(RGB(0, 0, 0));
    white.CreateSolidBrush(RGB(255, 255, 255));
    dc.SelectObject(&grey);
    // One needle is two triangles sharing the line from centre to tip, one black and one white,
    // which gives the folded look. For length 100 at angle 0 the tip is 100 below the centre and
    // the side corners lie at (-20, 20) and (20, 20).
    const auto point = [&](int length, double theta)
    {
        const platform::ui::POINT centre{cx, cy};
        const platform::ui::POINT tip{cx + static_cast<int>(length * std::sin(theta)),
                                      cy + static_cast<int>(length * std::cos(theta))};
        const int q = length / 5;
        const platform::ui::POINT side1{cx + static_cast<int>(q * (std::sin(theta) - std::cos(theta))),
                                        cy + static_cast<int>(q * (std::cos(theta) + std::sin(theta)))};
        const platform::ui::POINT side2{cx + static_cast<int>(q * (std::cos(theta) + std::sin(theta))),
                                        cy + static_cast<int>(q * (std::cos(theta) - std::sin(theta)))};
        const platform::ui::POINT first[3] = {centre, tip, side1};
        const platform::ui::POINT second[3] = {centre, tip, side2};
        dc.SelectObject(&black);
        dc.Polygon(first, 3);
        dc.SelectObject(&white);
        dc.Polygon(second, 3);
    };
    // The shorter diagonal needles are drawn first so that the four main ones cover their inner
    // parts.
    for (int i = 0; i < 4; ++i)
        point(r * 17 / 20, alpha + M_PI / 4 + i * M_PI / 2);
    for (int i = 0; i < 4; ++i)
        point(r, alpha + i * M_PI / 2);

    platform::ui::LOGFONTW log{};
    log.lfHeight = t;
    log.lfWeight = 900;
    log.lfItalic = 1;
    log.lfCharSet = platform::ui::DEFAULT_CHARSET;
    // GDI wants tenths of a degree. The remainder keeps the sign in C++, so a negative angle is
    // shifted into range: -450 becomes 3150. Escapement and orientation are set alike, so the
    // letter itself turns along with its baseline.
    int escapement = static_cast<int>(alpha * 180 / M_PI * 10 + 0.5) % 3600;
    if (escapement < 0)
        escapement += 3600;
    log.lfEscapement = log.lfOrientation = escapement;
    std::wcscpy(log.lfFaceName, L"Times New Roman");
    CFont letter;
    if (letter.CreateFontIndirect(&log))
    {
        dc.SelectObject(&letter);
        const CSize size = dc.GetTextExtent(L"N", 1);
        // Finds the letter's top left corner in the turned frame: half its width to the side, and
        // its height plus the needle length outwards. At angle 0 this is simply x = cx - size.cx /
        // 2 and y = cy - size.cy - r.
        const double a = -(size.cy + r), b = -(size.cx / 2);
        const int x = cx + static_cast<int>(a * std::sin(alpha) + b * std::cos(alpha));
        const int y = cy + static_cast<int>(a * std::cos(alpha) - b * std::sin(alpha));
        dc.SelectObject(&black);
        // The mode must be transparent while the path is recorded, otherwise the character's
        // background box would become part of the outline. The finished path is edged with the
        // grey pen and filled with the black brush.
        const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
        dc.BeginPath();
        dc.ExtTextOut(x, y, 0, nullptr, L"N", 1);
        dc.EndPath();
        dc.StrokeAndFillPath();
        dc.SetBkMode(mode);
    }
    // Also deselects the local pens, brushes and the font, which are destroyed only when the
    // function returns.
    dc.RestoreDC(-1);
}

// Cuts the bitmap to the map area's proportions, works out where each pane lands on the page, then
// stretches the image and frames the panes. The pane_rects it leaves are needed by the compasses,
// inline scales and per-pane texts.
bool CORVAPrintMapBitmap::PrintMap(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    const int W = m_dib.size().cx, H = m_dib.size().cy;
    const int mw = width_of(l.map_rect), mh = height_of(l.map_rect);
    crop c{0, 0, W, H};
    if (W <= 0 || H <= 0 || mw <= 0 || mh <= 0)
        return false;
    // Compares the two proportions without dividing, in 64 bits because products of page-sized
    // pixel counts can pass the int range. A 1000 by 800 bitmap for a 2000 by 1200 map is too
    // tall: h is 600 and rows 100 to 700 are kept.
    if (static_cast<int64_t>(H) * mw > static_cast<int64_t>(W) * mh)
    {
        const int h = static_cast<int>(static_cast<int64_t>(W) * mh / mw);
        c.top = (H - h) / 2;
        c.bottom = c.top + h;
    }
    else
    {
        const int w = static_cast<int>(static_cast<int64_t>(H) * mw / mh);
        c.left = (W - w) / 2;
        c.right = c.left + w;
    }
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    if (cw <= 0 || ch <= 0)
        return false;
    for (unsigned i = 0; i < 4; ++i)
    {
        rect2i &out = l.pane_rects[i];
        out = {0, 0, 0, 0};
        // Panes beyond the rendered count keep an empty rectangle, and a negative count is taken
        // as none.
        if (i >= static_cast<unsigned>(std::max(0, m_render_info.count)))
            continue;
        const platform::RECT &src = m_render_info.entries[i].rect;
        int x1 = src.left, x2 = src.right, y1 = src.top, y2 = src.bottom;
        // Entry rectangles are in bitmap pixels. They are cut to the visible part first and then
        // scaled to the page, so a pane wholly outside the crop becomes empty and gets no frame.
        clip_interval(x1, x2, c.left, c.right);
        clip_interval(y1, y2, c.top, c.bottom);
        out.left = l.map_rect.left + static_cast<int>(static_cast<int64_t>(x1 - c.left) * mw / cw);
        out.right = l.map_rect.left + static_cast<int>(static_cast<int64_t>(x2 - c.left) * mw / cw);
        out.top = l.map_rect.top + static_cast<int>(static_cast<int64_t>(y1 - c.top) * mh / ch);
        out.bottom = l.map_rect.top + static_cast<int>(static_cast<int64_t>(y2 - c.top) * mh / ch);
    }
    // The backs are blended into the bitmap's own pixels, so this has to happen after the pane
    // rectangles are known and before the bitmap is stretched onto the page.
    if ((m_flags & kPanelText) != 0 && !platform::ui::is_printer_dc(dc.GetSafeHdc()))
        PrintPanelBack(dc, c);
    // Rows of the bottom-up bitmap count from its bottom.
    const int lines =
        StretchDIBits(dc.GetSafeHdc(), l.map_rect.left, l.map_rect.top, mw, mh, c.left, H - c.bottom, cw, ch,
                      m_dib.bits(), &m_dib.bi(), platform::ui::DIB_RGB_COLORS, platform::ui::SRCCOPY);
    if (lines == 0)
    {
        ORVASysLog(syslog_error, "PrintBitmap: StretchDIBits failed: %d\n",
                   static_cast<int>(platform::get_last_error()));
        m_print_dc.SetErrorMessage(view_resource_mgr().getString(kStretchDIBitsFailed));
        return false;
    }
    platform::ui::CPen frame;
    // Three quarters of a point at the device's resolution, which is 6 pixels at 600 dpi. The null
    // brush selected next keeps Rectangle from painting over the map.
    frame.CreatePen(platform::ui::PS_SOLID, static_cast<int>(l.dpi_y * 0.75 / 72 + 0.5), RGB(0, 0, 0));
    platform::ui::CPen *old_pen = dc.SelectObject(&frame);
    platform::ui::CGdiObject *old_brush = dc.SelectStockObject(platform::ui::NULL_BRUSH);
    for (const rect2i &r : l.pane_rects)
        if (!is_empty(r))
            dc.Rectangle(r.left, r.top, r.right, r.bottom);
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
    return true;
}

// Takes a rectangle in page coordinates, maps it back to bitmap pixels by reversing the scaling in
// PrintMap, and blends the colour over what was rendered there. An alpha of 0 changes nothing.
void CORVAPrintMapBitmap::FillPanelBack(const rect2i &page, const crop &c, int r, int g, int b, int a)
{
    if (a == 0 || m_dib.bits() == nullptr)
        return;
    const rect2i &map = m_layout.map_rect;
    const int mw = width_of(map), mh = height_of(map);
    if (mw <= 0 || mh <= 0)
        return;
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    int x1 = static_cast<int>(static_cast<int64_t>(page.left - map.left) * cw / mw) + c.left;
    int x2 = static_cast<int>(static_cast<int64_t>(page.right - map.left) * cw / mw) + c.left;
    int y1 = static_cast<int>(static_cast<int64_t>(page.top - map.top) * ch / mh) + c.top;
    int y2 = static_cast<int>(static_cast<int64_t>(page.bottom - map.top) * ch / mh) + c.top;
    clip_interval(x1, x2, c.left, c.right);
    clip_interval(y1, y2, c.top, c.bottom);
    // GDI may still hold batched drawing for this bitmap, which must be finished before its memory
    // is read and written directly.
    platform::ui::GdiFlush();
    const int H = m_dib.size().cy;
    auto *bits = static_cast<uint8_t *>(m_dib.bits());
    const uint32_t stride = m_dib.stride();
    // Weighted mean in 0..255: colour 200 over pixel 100 with a = 128 gives (25600 + 12700) / 255
    // = 150.
    const auto blend = [a](int colour, int pixel)
    { return std::min(255, (colour * a + pixel * (255 - a)) / 255); };
    for (int y = y1; y < y2; ++y)
    {
        // The rows are stored bottom-up, so the top line y = 0 is the last row in memory. Within a
        // pixel the bytes run blue, green, red, and the fourth is left as it is.
        uint8_t *row = bits + static_cast<size_t>(H - 1 - y) * stride;
        for (int x = x1; x < x2; ++x)
        {
            uint8_t *p = row + static_cast<size_t>(x) * 4;
            p[0] = static_cast<uint8_t>(blend(b, p[0]));
            p[1] = static_cast<uint8_t>(blend(g, p[1]));
            p[2] = static_cast<uint8_t>(blend(r, p[2]));
        }
    }
}

// Stores the back rectangle of each visible text. CompassPosition and PrintPerPaneText rely on
// these to keep clear of the overlay texts, so this must run before them.
void CORVAPrintMapBitmap::MeasurePanelTexts(CDC &dc)
{
    CORVAPrintMapLayout &l = m_layout;
    const int lowest = l.map_rect.bottom - ((m_flags & kInlineScale) != 0 ? l.ymm2px(8) : 0);
    for (int slot = 0; slot < 6; ++slot)
    {
        const view3d_status_panel_info &info = m_panel_texts[slot];
        CFont font;
        if (!info.visible || !text_font(l, font, info.font))
            continue;
        CFont *previous = dc.SelectObject(&font);
        const CSize size = multiline_extent(dc, info.text);
        l.panel_text_rects[slot] = panel_text_rect(l, panel_text_origin(l, slot, size, lowest), size);
        dc.SelectObject(previous);
    }
}

void CORVAPrintMapBitmap::PrintPanelBack(CDC &dc, const crop &c)
{
    // The order counts: PrintPanelText measures the overlay rectangles that PrintPerPaneText then
    // steers around.
    PrintPanelText(dc, &c);
    PrintPerPaneText(dc, &c);
}

// With a crop it only fills the backs into the bitmap; with a null pointer it draws the texts on
// the page. The rectangles are measured afresh in both cases.
void CORVAPrintMapBitmap::PrintPanelText(CDC &dc, const crop *c)
{
    CORVAPrintMapLayout &l = m_layout;
    const bool drawing = c == nullptr;
    MeasurePanelTexts(dc);
    if (drawing)
    {
        dc.SaveDC();
        dc.IntersectClipRect(l.map_rect.left, l.map_rect.top, l.map_rect.right, l.map_rect.bottom);
    }
    const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    const int mm = l.xmm2px(1), half = l.xmm2px(0.5);
    for (int slot = 0; slot < 6; ++slot)
    {
        const view3d_status_panel_info &info = m_panel_texts[slot];
        CFont font;
        if (!info.visible || !text_font(l, font, info.font))
            continue;
        const rect2i &back = l.panel_text_rects[slot];
        if (!drawing)
        {
            FillPanelBack(back, *c, byte_of(info.back_color.r), byte_of(info.back_color.g),
                          byte_of(info.back_color.b), byte_of(info.back_color.a));
            continue;
        }
        CFont *previous = dc.SelectObject(&font);
        const COLORREF color = dc.SetTextColor(colorref_of(info.text_color));
        const int x = back.left + mm, y = back.top + half;
        // Removing the margins from both sides of the back gives exactly the measured text size,
        // which the halo needs for its off-screen area.
        outlined_text(dc, x, y, CSize(back.right - mm - x, back.bottom - half - y), info.text,
                      info.outline_color);
        dc.SetTextColor(color);
        dc.SelectObject(previous);
    }
    dc.SetBkMode(mode);
    if (drawing)
        dc.RestoreDC(-1);
}

// Like PrintPanelText, fills backs when given a crop and draws otherwise. Each text is placed in
// the part of its pane that the overlay texts and the inline scale leave free.
void CORVAPrintMapBitmap::PrintPerPaneText(CDC &dc, const crop *c)
{
    const CORVAPrintMapLayout &l = m_layout;
    const bool drawing = c == nullptr;
    const int count = std::clamp(m_render_info.count, 0, 4);
    for (int i = 0; i < count; ++i)
    {
        const rect2i &pane = l.pane_rects[i];
        for (const CORVAPrintMapText &text : m_per_pane_texts)
        {
            // Texts are matched by the pane number stored in the entry, not by the position i,
            // since the two can differ.
            if (text.pane != m_render_info.entries[i].pane || text.text.IsEmpty())
                continue;
            int free_top = pane.top;
            int free_bottom = pane.bottom - ((m_flags & kInlineScale) != 0 ? l.ymm2px(8) : 0);
            for (int slot = 0; slot < 6; ++slot)
            {
                const rect2i &r = l.panel_text_rects[slot];
                if (is_empty(r) || r.right <= pane.left || r.left >= pane.right || r.bottom <= free_top ||
                    r.top >= free_bottom)
                    continue;
                // Top texts push the free band down and bottom texts push it up. In a pane from 0
                // to 1000, a top text ending at 120 and a bottom text starting at 900 leave 120 to
                // 900. If nothing is left the text is dropped.
                if (is_top(slot))
                    free_top = std::max(free_top, static_cast<int>(r.bottom));
                else
                    free_bottom = std::min(free_bottom, static_cast<int>(r.top));
            }
            CFont font;
            if (free_top >= free_bottom || !text_font(l, font, text.font))
                continue;
            const int mode = dc.SetBkMode(platform::ui::TRANSPARENT);
            dc.SaveDC();
            dc.IntersectClipRect(pane.left, pane.top, pane.right, pane.bottom);
            CFont *previous = dc.SelectObject(&font);
            const COLORREF color = dc.SetTextColor(colorref_of(text.text_color));
            const CSize size = multiline_extent(dc, text.text);
            // The sign of an offset picks the edge and its amount is then added in pixels. An
            // offset_y of 5 starts 5 pixels below the upper margin, -5 ends 5 pixels above the
            // lower one, and 0 centres the text in the free band.
            int y = text.offset_y > 0   ? free_top + l.ymm2px(1)
                    : text.offset_y < 0 ? free_bottom - l.ymm2px(1) - size.cy
                                        : (free_top - size.cy + free_bottom) / 2;
            y += text.offset_y;
            int x = text.offset_x > 0   ? pane.left + l.xmm2px(2)
                    : text.offset_x < 0 ? pane.right - l.xmm2px(2) - size.cx
                                        : (pane.right - size.cx + pane.left) / 2;
            x += text.offset_x;
            if (!drawing)
            {
                const int mm = l.xmm2px(1), half = l.xmm2px(0.5);
                rect2i back{x - mm, y - half, x + mm + size.cx, y + size.cy + half};
                clip_interval(back.left, back.right, pane.left, pane.right);
                // Vertically the back is cut to the free band and not just to the pane, so it does
                // not tint the area behind an overlay text.
                clip_interval(back.top, back.bottom, free_top, free_bottom);
                FillPanelBack(back, *c, byte_of(text.back_color.r), byte_of(text.back_color.g),
                              byte_of(text.back_color.b), byte_of(text.back_color.a));
            }
            else
                outlined_text(dc, x, y, size, text.text, text.outline_color);
            dc.SetTextColor(color);
            dc.SelectObject(previous);
            dc.RestoreDC(-1);
            dc.SetBkMode(mode);
        }
    }
}

// Needs a finished Create. The layout is completed first, then the map is drawn, and everything
// after that goes on top of it. A failed map still lets the credits, scales and texts through, but
// the result is false.
bool CORVAPrintMapBitmap::Print(CDC &dc)
{
    CalcLayout(dc);
    const bool printed = PrintMap(dc);
    const unsigned count = static_cast<unsigned>(std::clamp(m_render_info.count, 0, 4));
    if (printed)
    {
        // The compass keeps clear of the overlay texts, whose rectangles a printer's page has not
        // measured yet (their backs are filled into the bitmap only on screen-like devices).
        if ((m_flags & kPanelText) != 0)
            MeasurePanelTexts(dc);
        // Compasses are placed by the pane rectangles, so they are drawn only after PrintMap has
        // succeeded. A single compass also needs the active pane to be among those rendered;
        // converted to unsigned, a negative one fails that test.
        if ((m_flags & kAllCompasses) != 0)
            for (unsigned i = 0; i < count; ++i)
                PrintCompass(dc, i);
        else if ((m_flags & kCompass) != 0 && static_cast<unsigned>(m_render_info.active) < count)
            PrintCompass(dc, static_cast<unsigned>(m_render_info.active));
    }
    if ((m_flags & kCredits) != 0)
        PrintAcknowledgement(dc, nullptr);
    if ((m_flags & kInlineScale) != 0)
        for (unsigned i = 0; i < count; ++i)
            PrintInlineScale(dc, i);
    else if ((m_flags & kScale) != 0)
        PrintScale(dc, m_render_info.active, m_layout.scale_rect, nullptr);
    if ((m_flags & kHeaderFooter) != 0)
        PrintHeaderFooter(dc);
    if ((m_flags & kPanelText) != 0)
        PrintPanelText(dc, nullptr);
    PrintPerPaneText(dc, nullptr);
    return printed;
}

bool CORVAPrintMapBitmap::MakeBitmap()
{
    // A bitmap that already has the right size is kept, so repeated rendering through a device
    // context does not allocate again.
    if (m_dib.m_hObject != nullptr && m_dib.size().cx == m_bitmap_size.width &&
        m_dib.size().cy == m_bitmap_size.height)
        return true;
    m_dib.DeleteObject();
    if (m_bitmap_size.width > 0 && m_bitmap_size.height > 0 &&
        m_dib.create32(CSize(m_bitmap_size.width, m_bitmap_size.height)))
        return true;
    ORVASysLog(syslog_error, "PrintBitmap: createBitmap(%d, %d): %d\n", m_bitmap_size.width,
               m_bitmap_size.height, static_cast<int>(platform::get_last_error()));
    m_print_dc.SetErrorMessage(view_resource_mgr().getString(kCreatePrintBitmapFailed));
    return false;
}

bool CORVAPrintMapBitmap::FinishRender(bool rendered)
{
    // Completes pending GDI work before the caller goes on to use the bitmap's pixels, whether or
    // not rendering succeeded.
    platform::ui::GdiFlush();
    if (!rendered)
    {
        ORVASysLog(syslog_error, "PrintBitmap: renderToBitmap failed: %d\n",
                   static_cast<int>(platform::get_last_error()));
        m_print_dc.SetErrorMessage(view_resource_mgr().getString(kRenderToBitmapFailed));
    }
    return rendered;
}

bool CORVAPrintMapBitmap::Create(int pane, const systime *time)
{
    // Dropping the old bitmap first makes MakeBitmap allocate a new one on this path, even when
    // the size has not changed.
    m_dib.DeleteObject();
    if (!MakeBitmap())
        return false;
    // The renderer draws into pixels it is handed, not into a device context: it gets the
    // bitmap's own rows (bottom-up, 32 bits), which the page then draws.
    platform::bitmap_context target = m_dib.render_target(m_bitmap_dpi);
    // Cleared before rendering so that a failed attempt does not leave the panes and overlay masks
    // of an earlier one for Print to use.
    m_render_info = offscreen_result();
    const bool rendered = m_view && target.pixels != nullptr &&
                          m_view->render_offscreen(&target, m_bitmap_size, m_bitmap_dpi, &m_render_info,
                                                   &m_draw_time, time, pane);
    return FinishRender(rendered);
}

bool CORVAPrintMapBitmap::Create(CDC &dc, render_bitmap_context &context, int pane, const systime *time)
{
    if (!MakeBitmap())
        return false;
    // The bitmap is selected only while the view renders. It must be released afterwards, because
    // GDI does not delete a bitmap that is still selected into a device context.
    CBitmap *previous = dc.SelectObject(&m_dib);
    m_render_info = offscreen_result();
    const bool rendered =
        m_view && m_view->render_to(m_bitmap_size, context.store(), &m_render_info, &m_draw_time, time, pane);
    dc.SelectObject(previous);
    return FinishRender(rendered);
}
} // namespace ORVA
