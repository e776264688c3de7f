// Fonts and text of the device context through Pango: the font request mapped to a Pango font
// description through the face table, text metrics and extents in whole pixels, text output at
// GDI's reference points and the formatted text of DrawText.
#include "dc_internal.h"

#include <platform/font_faces.h>
#include <platform/utf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace platform::ui
{
namespace
{
// Used when the request leaves lfHeight at 0, which asks for a default size.
constexpr int dc_default_font_pixels = 12;

// Built once, on the first call, and shared from then on; callers borrow the pointer and must
// neither change nor destroy it. The measuring contexts and the drawing layouts take the same
// options, so a measured width agrees with the drawn one.
cairo_font_options_t *dc_text_options()
{
    // Grey antialiasing and advances in whole pixels, as GDI measures them.
    static cairo_font_options_t *options = [] {
        cairo_font_options_t *o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        return o;
    }();
    return options;
}

// Condensed or widened text (a character width asked for) is drawn through a horizontal scale,
// under which whole-pixel advances would not scale with the glyphs: its advances are not rounded.
cairo_font_options_t *dc_scaled_text_options()
{
    static cairo_font_options_t *options = [] {
        // Starting from a copy keeps the grey antialiasing; the hinting settings below are the
        // difference between the two sets.
        cairo_font_options_t *o = cairo_font_options_copy(dc_text_options());
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        return o;
    }();
    return options;
}

// A Pango context of this thread for measuring, with the options of drawing (of scaled text).
PangoContext *dc_measure_context(bool scaled = false)
{
    // Owns one context and drops its reference when the thread ends. The context borrows from
    // Pango's default font map, which belongs to the calling thread, so a context must not be
    // handed to another thread.
    struct holder
    {
        PangoContext *context = nullptr;
        explicit holder(const cairo_font_options_t *options)
        {
            context = pango_font_map_create_context(pango_cairo_font_map_get_default());
            pango_cairo_context_set_font_options(context, options);
            // Matches the 96 dpi set on drawing layouts in make_text_layout; if the two differed,
            // sizes given in points would measure and draw differently.
            pango_cairo_context_set_resolution(context, 96);
        }
        ~holder() { g_object_unref(context); }
    };
    if (scaled)
    {
        // Kept apart from the unscaled holder below because a thread_local runs its constructor
        // once for each thread: one shared holder would stay with the options of whichever call
        // came first.
        thread_local holder h(dc_scaled_text_options());
        return h.context;
    }
    thread_local holder h(dc_text_options());
    return h.context;
}

void dc_set_font_pixels(PangoFontDescription *d, double pixels)
{
    // An absolute size is in device units, so the context's resolution does not scale it as it
    // would a size in points. The floor of one pixel keeps a tiny request from becoming a zero
    // size.
    pango_font_description_set_absolute_size(d, std::max(pixels, 1.0) * PANGO_SCALE);
}

// The attributes carry no start or end index, so each covers the whole text. Underline and
// strikeout are layout attributes because a Pango font description has no place for them.
void dc_layout_attributes(PangoLayout *layout, const font_object *font)
{
    PangoAttrList *list = pango_attr_list_new();
    if (font->log.lfUnderline)
        pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->log.lfStrikeOut)
        pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    // The Han characters shared by Chinese and Japanese have different shapes; the language tag
    // steers Pango to the Japanese ones.
    if (font->log.lfCharSet == SHIFTJIS_CHARSET)
        pango_attr_list_insert(list, pango_attr_language_new(pango_language_from_string("ja")));
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list, so the one from pango_attr_list_new is given
    // up here.
    pango_attr_list_unref(list);
}

// The context's font, measured the first time it draws or measures text.
const font_object *dc_font(const dc_object &dc)
{
    font_object *font = dc.a.font != nullptr ? dc.a.font : default_font();
    // Returns at once for a font already measured, so it costs little on each call. Code that
    // needs ascent, descent or x_scale should get its font through here, since those fields are
    // filled in by measuring.
    measure_font(*font);
    return font;
}

// Pango units are 1024 to the pixel. Rounding up keeps a cell from cutting off its glyphs: 12800
// units are 12.5 pixels and give 13.
int dc_pixels_ceil(int units) { return static_cast<int>(std::ceil(units / static_cast<double>(PANGO_SCALE))); }
} // namespace

font_object::~font_object()
{
    if (description != nullptr)
        pango_font_description_free(description);
}

// Fills in the pixel metrics and also leaves font.description at its final size, which later
// layouts use as it stands. A layout made from a font that has not been through here would have no
// size set by this code.
void measure_font(font_object &font)
{
    if (font.measured)
        return;
    PangoContext *context = dc_measure_context();
    // Sets the size on the font's own description before reading the metrics, so the last call
    // made decides the size the font is drawn at.
    auto metrics_at = [&](double pixels, int &ascent, int &descent, int &average) {
        dc_set_font_pixels(font.description, pixels);
        PangoFontMetrics *m = pango_context_get_metrics(context, font.description, nullptr);
        ascent = dc_pixels_ceil(pango_font_metrics_get_ascent(m));
        descent = dc_pixels_ceil(pango_font_metrics_get_descent(m));
        average = dc_pixels_ceil(pango_font_metrics_get_approximate_char_width(m));
        pango_font_metrics_unref(m);
    };
    const int32_t h = font.log.lfHeight;
    // A negative height is the em size itself: -16 gives 16 pixels. A positive one is used as a
    // first guess and corrected below.
    double pixels = h < 0 ? -static_cast<double>(h) : h == 0 ? dc_default_font_pixels : h;
    int ascent = 0, descent = 0, average = 0;
    metrics_at(pixels, ascent, descent, average);
    if (h > 0 && ascent + descent > 0)
    {
        // A positive height is the cell: ascent and descent together.
        pixels = pixels * h / (ascent + descent);
        metrics_at(pixels, ascent, descent, average);
    }
    font.ascent = ascent;
    font.descent = descent;
    font.average_width = font.log.lfWidth > 0 ? font.log.lfWidth : average;
    // A requested width becomes a horizontal stretch relative to the natural average: a width of 5
    // for a font averaging 10 gives 0.5. Without a requested width, or with an average of 0, the
    // scale stays exactly 1.0, which other code compares against to choose the unscaled path.
    font.x_scale = font.log.lfWidth > 0 && average > 0 ? static_cast<double>(font.log.lfWidth) / average : 1.0;
    PangoLayout *wide = pango_layout_new(context);
    pango_layout_set_font_description(wide, font.description);
    pango_layout_set_text(wide, "W", -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(wide, nullptr, &logical);
    g_object_unref(wide);
    // W stands in for the widest character. Its width is stretched by x_scale, so that must be set
    // first, and the result is never below the average width.
    font.max_width = std::max(static_cast<int>(std::lround(logical.width * font.x_scale)), font.average_width);
    font.measured = true;
}

// Fails when this object already holds a font, so an existing one has to be released before
// another is created. The stored log keeps the face name as requested, with any leading @, so
// GetLogFont gives back the caller's name and not the family chosen for Pango.
bool CFont::CreateFontIndirect(const LOGFONTW *request)
{
    if (m_hObject != nullptr || request == nullptr)
        return false;
    auto *font = new font_object;
    font->log = *request;
    // The caller's name may fill all 32 characters without a terminator; ending it here protects
    // later readers of the log.
    font->log.lfFaceName[31] = L'\0';
    std::wstring_view name(font->log.lfFaceName, wcsnlen(font->log.lfFaceName, 32));
    // Vertical faces are drawn as their horizontal face.
    if (!name.empty() && name.front() == L'@')
        name.remove_prefix(1);
    const char *alias = aliased_family(name);
    // An alias from the face table wins, then Sans for an empty name, and otherwise the requested
    // name itself, leaving Pango to find a substitute if it is not installed.
    const std::string family = alias != nullptr ? std::string(alias) : name.empty() ? std::string("Sans") : to_utf8(name);
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, family.c_str());
    // FW_DONTCARE is 0 and would otherwise be clamped to 100, the thinnest weight, instead of a
    // normal one.
    const int weight = request->lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(request->lfWeight, 100, 1000);
    pango_font_description_set_weight(font->description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font->description, request->lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Measured when a context first uses it: measuring starts Pango's font map, and with it
    // fontconfig's reading of every installed font, which a program that makes fonts at load
    // (the view library's interface fonts) and never draws text should not pay for.
    return Attach(font);
}

bool CFont::CreatePointFont(int point_size_tenths, const wchar_t *face, CDC *dc)
{
    LOGFONTW lf{};
    const int dpi = dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to pixels: 720 tenths make an inch, so 90 (9 points) at 96 dpi gives 90 *
    // 96 / 720 = 12. The minus sign asks for an em size instead of a cell height.
    lf.lfHeight = -static_cast<int32_t>(std::lround(point_size_tenths * dpi / 720.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face != nullptr)
        std::wcsncpy(lf.lfFaceName, face, 31);
    return CreateFontIndirect(&lf);
}

bool CFont::GetLogFont(LOGFONTW *font) const noexcept
{
    // The kind is checked before the cast below, as the handle is held through a type shared by
    // other GDI objects.
    if (m_hObject == nullptr || m_hObject->kind != gdi_kind::font || font == nullptr)
        return false;
    *font = static_cast<const font_object *>(m_hObject)->log;
    return true;
}

// Lays out text for drawing on cr, or for measuring when cr is null. The font must have been
// measured, since x_scale picks the options and the description must have its size. The caller
// owns the returned layout and releases it with g_object_unref.
PangoLayout *make_text_layout(cairo_t *cr, const font_object *font, std::string_view utf8)
{
    PangoLayout *layout = nullptr;
    if (cr != nullptr)
    {
        layout = pango_cairo_create_layout(cr);
        PangoContext *context = pango_layout_get_context(layout);
        pango_cairo_context_set_font_options(context, font->x_scale != 1.0 ? dc_scaled_text_options() : dc_text_options());
        pango_cairo_context_set_resolution(context, 96);
        // Tells the layout that its context was changed behind its back, so nothing computed under
        // the earlier options is kept.
        pango_layout_context_changed(layout);
    }
    else
        layout = pango_layout_new(dc_measure_context(font->x_scale != 1.0));
    pango_layout_set_font_description(layout, font->description);
    dc_layout_attributes(layout, font);
    // The length in bytes is passed because a string_view need not end in a zero. Pango copies the
    // text, so the caller's buffer may go away afterwards.
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

namespace
{
// Width in logical units after the font's horizontal stretch. The stretched width is rounded up,
// so a logical width of 81 at a scale of 0.5 gives 41, not 40.
int dc_text_width(const font_object *font, std::wstring_view text)
{
    if (text.empty())
        return 0;
    const std::string utf8 = to_utf8(text);
    PangoLayout *layout = make_text_layout(nullptr, font, utf8);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return font->x_scale == 1.0 ? logical.width : static_cast<int>(std::ceil(logical.width * font->x_scale));
}

int dc_line_height(const font_object *font) { return font->ascent + font->descent; }

// Draws one line of text with its cell's top-left corner at (x, y) in logical coordinates, the
// underlined character (an index into text, -1 for none) marked; in a path bracket it adds the
// outlines to the path.
void dc_show_line(dc_object &dc, int x, int y, std::wstring_view text, int underline = -1, bool opaque_cell = true)
{
    const font_object *font = dc_font(dc);
    const std::string utf8 = to_utf8(text);
    dc_draw(dc, [&](dc_paint &p) {
        p.use_logical();
        cairo_t *cr = p.cr;
        // Cairo applies the most recent transform to the points first, so glyphs are stretched
        // along their own baseline, then rotated, then moved to (x, y). In another order a rotated
        // narrow font would be skewed or misplaced.
        cairo_translate(cr, x, y);
        if (font->log.lfEscapement != 0)
            cairo_rotate(cr, -font->log.lfEscapement / 10.0 * G_PI / 180.0);
        if (font->x_scale != 1.0)
            cairo_scale(cr, font->x_scale, 1.0);
        PangoLayout *layout = make_text_layout(cr, font, utf8);
        const XFORM &world = dc.a.world;
        const bool world_scales = dc.a.graphics_mode == GM_ADVANCED && (world.eM11 != 1.0f || world.eM22 != 1.0f ||
                                                                         world.eM12 != 0.0f || world.eM21 != 0.0f);
        if (font->x_scale != 1.0 || world_scales)
        {
            // Laid out as the unscaled font measures it; the scale (of the font's width or of
            // the world transform) then narrows glyphs and advances alike.
            PangoContext *context = pango_layout_get_context(layout);
            if (world_scales)
                pango_cairo_context_set_font_options(context, dc_scaled_text_options());
            // pango_cairo_create_layout copies the transform of cr into the context. Clearing it
            // makes Pango choose fonts and advances as if there were no scale, and leaves the
            // scaling to cairo when the glyphs are drawn.
            pango_context_set_matrix(context, nullptr);
            pango_layout_context_changed(layout);
        }
        if (underline >= 0 && underline < static_cast<int>(text.size()))
        {
            // Pango's indexes are bytes of UTF-8 while underline counts wide characters, so the
            // prefix is converted to find its length. In "éa" with underline 1, the range is bytes
            // 2 to 3.
            const int start = static_cast<int>(to_utf8(text.substr(0, static_cast<size_t>(underline))).size());
            const int end = start + static_cast<int>(to_utf8(text.substr(static_cast<size_t>(underline), 1)).size());
            // The copy keeps the whole-text underline, strikeout and language already set by
            // make_text_layout; setting a fresh list would replace them.
            PangoAttrList *list = pango_attr_list_copy(pango_layout_get_attributes(layout));
            if (list == nullptr)
                list = pango_attr_list_new();
            PangoAttribute *u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            u->start_index = static_cast<unsigned>(start);
            u->end_index = static_cast<unsigned>(end);
            pango_attr_list_insert(list, u);
            pango_layout_set_attributes(layout, list);
            pango_attr_list_unref(list);
        }
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // The first baseline goes where the selected font puts it, whatever the fallback faces.
        const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
        // Pango puts the top of the line at the current point, and a taller fallback face pushes
        // the baseline down. With a font ascent of 12 and a layout baseline at 14, the shift is
        // -2, which brings the text back onto the font's own baseline.
        const double shift = font->ascent - baseline;
        if (opaque_cell && dc.a.bk_mode == OPAQUE && !dc.in_path)
        {
            set_source_color(cr, dc.a.bk_color);
            // The cell has the selected font's line height, not the layout's, so lines with
            // fallback glyphs get backgrounds of equal height. It is filled before the text so the
            // glyphs lie on top.
            cairo_rectangle(cr, 0, 0, logical.width, dc_line_height(font));
            p.mark_fill();
            cairo_fill(cr);
        }
        cairo_move_to(cr, 0, shift);
        if (dc.in_path)
            pango_cairo_layout_path(cr, layout);
        else
        {
            set_source_color(cr, dc.a.text_color);
            // The ink box is relative to the layout's origin, so it moves by the same shift as the
            // text; one extra unit on each side leaves room for soft glyph edges.
            p.mark(ink.x - 1, ink.y + shift - 1, ink.x + ink.width + 1, ink.y + shift + ink.height + 1);
            pango_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);
    });
}
} // namespace

bool CDC::GetTextMetrics(TEXTMETRICW *m) const
{
    if (m_hDC == nullptr || m == nullptr)
        return false;
    const font_object *font = dc_font(*m_hDC);
    std::memset(m, 0, sizeof *m);
    m->tmAscent = font->ascent;
    m->tmDescent = font->descent;
    m->tmHeight = font->ascent + font->descent;
    const int32_t h = font->log.lfHeight;
    // The part of the cell beyond the requested em size: a height of 15 for lfHeight -12 gives 3.
    m->tmInternalLeading = h < 0 ? std::max(0, m->tmHeight + h) : 0;
    m->tmAveCharWidth = font->average_width;
    m->tmMaxCharWidth = font->max_width;
    m->tmWeight = font->log.lfWeight == 0 ? FW_NORMAL : font->log.lfWeight;
    m->tmItalic = font->log.lfItalic;
    m->tmUnderlined = font->log.lfUnderline;
    m->tmStruckOut = font->log.lfStrikeOut;
    m->tmCharSet = font->log.lfCharSet;
    m->tmDigitizedAspectX = m->tmDigitizedAspectY = 96;
    m->tmFirstChar = L' ';
    m->tmLastChar = 0xFFFC;
    m->tmDefaultChar = L'?';
    m->tmBreakChar = L' ';
    return true;
}

// An empty text has no width but still the height of a line, so callers can take the line height
// from it.
CSize CDC::GetTextExtent(std::wstring_view text) const
{
    if (m_hDC == nullptr)
        return {};
    const font_object *font = dc_font(*m_hDC);
    return CSize(dc_text_width(font, text), dc_line_height(font));
}

CSize CDC::GetTextExtent(const wchar_t *text, int count) const
{
    if (text == nullptr || count <= 0)
        return GetTextExtent(std::wstring_view());
    return GetTextExtent(std::wstring_view(text, static_cast<size_t>(count)));
}

bool CDC::GetTextExtentPoint32(const wchar_t *text, int count, SIZE *size) const
{
    // A null text is accepted with a count of 0, and then measures as empty.
    if (m_hDC == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0))
        return false;
    *size = GetTextExtent(text, count);
    return true;
}

namespace
{
// The top-left corner of a text's cell for the text alignment of the context.
POINT dc_aligned_origin(const dc_object &dc, int x, int y, int width)
{
    const font_object *font = dc_font(dc);
    const UINT align = dc.a.text_align;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The full masks
    // must therefore be compared first, or centred text would be treated as right-aligned and
    // baseline text as bottom-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= font->ascent;
    else if (align & TA_BOTTOM)
        y -= dc_line_height(font);
    return POINT{x, y};
}
} // namespace

bool CDC::TextOut(int x, int y, const wchar_t *text, int count)
{
    // A negative count is treated as 0 and draws nothing; it does not ask for the length to be
    // found, as it does in DrawText.
    return ExtTextOut(x, y, 0, nullptr, text, count < 0 ? 0u : static_cast<UINT>(count));
}

bool CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const wchar_t *text, UINT count, const int *)
{
    if (m_hDC == nullptr || (text == nullptr && count > 0))
        return false;
    dc_object &dc = *m_hDC;
    // Done before the check for an empty text, so a call with a count of 0 still fills the
    // rectangle, a common GDI way to paint a plain area.
    if ((options & ETO_OPAQUE) != 0 && rect != nullptr)
    {
        const COLORREF bk = dc.a.bk_color;
        const RECT r = *rect;
        if (r.right > r.left && r.bottom > r.top)
            dc_draw(dc, [&](dc_paint &p) {
                p.use_logical();
                set_source_color(p.cr, bk);
                cairo_rectangle(p.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
                p.mark_fill();
                cairo_fill(p.cr);
            });
    }
    if (count == 0)
        return true;
    const std::wstring_view line(text, count);
    const int width = dc_text_width(dc_font(dc), line);
    const bool update = (dc.a.text_align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the current position replaces the x and y passed in.
    if (update)
    {
        x = dc.a.position.x;
        y = dc.a.position.y;
    }
    const POINT origin = dc_aligned_origin(dc, x, y, width);
    const bool clipped = (options & ETO_CLIPPED) != 0 && rect != nullptr;
    int saved = 0;
    if (clipped)
    {
        saved = SaveDC();
        IntersectClipRect(rect);
    }
    // When the rectangle has just been filled, the line's own background cell is left out, so the
    // background does not spread beyond that rectangle.
    dc_show_line(dc, origin.x, origin.y, line, -1, (options & ETO_OPAQUE) == 0 || rect == nullptr);
    if (clipped)
        RestoreDC(saved);
    if (update)
        dc.a.position.x = x + width;
    return true;
}

// --- DrawText -------------------------------------------------------------------------------------

std::wstring fit_text_ellipsis(const CDC &dc, std::wstring_view text, int width, UINT format)
{
    if (dc.m_hDC == nullptr)
        return std::wstring(text);
    const font_object *font = dc_font(*dc.m_hDC);
    auto fits = [&](std::wstring_view s) { return dc_text_width(font, s) <= width; };
    if (fits(text))
        return std::wstring(text);
    const std::wstring dots = L"...";
    // The longest prefix of s that fits before the tail.
    auto longest = [&](std::wstring_view s, std::wstring_view tail) {
        size_t lo = 0, hi = s.size();
        while (lo < hi)
        {
            // Rounding up lets lo = mid make progress: with lo 3 and hi 4, rounding down would try
            // 3 again for ever. A result of 0 means that no tried prefix fitted with its tail, not
            // that the tail alone fits.
            const size_t mid = (lo + hi + 1) / 2;
            std::wstring trial(s.substr(0, mid));
            trial += tail;
            if (fits(trial))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    auto end_ellipsis = [&](std::wstring_view s) {
        // Too narrow even for three dots: as many dots as fit are returned, possibly none.
        if (!fits(dots))
            return dots.substr(0, longest(dots, L""));
        std::wstring out(s.substr(0, longest(s, dots)));
        return out + dots;
    };
    if (format & DT_PATH_ELLIPSIS)
    {
        // Keeps the last path component whole and trims what comes before it: "src/lib/file.txt"
        // has the tail ".../file.txt" and may become "src/.../file.txt". If that tail is itself
        // too wide, it is cut at its end.
        const size_t sep = text.find_last_of(L"\\/");
        if (sep != std::wstring_view::npos && sep > 0)
        {
            const std::wstring tail = dots + std::wstring(text.substr(sep));
            if (fits(tail))
            {
                const std::wstring_view head = text.substr(0, sep);
                return std::wstring(head.substr(0, longest(head, tail))) + tail;
            }
            return end_ellipsis(tail);
        }
    }
    if (format & DT_WORD_ELLIPSIS)
    {
        const size_t keep = longest(text, dots);
        // One character past the kept prefix is searched too, so a word that ends exactly there is
        // kept. For "open file now", keeping 9 characters gives "open file...", and keeping 7
        // drops the cut word and gives "open...".
        const size_t space = text.substr(0, keep + 1).find_last_of(L' ');
        if (space != std::wstring_view::npos && space > 0)
        {
            std::wstring_view head = text.substr(0, space);
            while (!head.empty() && head.back() == L' ')
                head.remove_suffix(1);
            return std::wstring(head) + dots;
        }
    }
    return end_ellipsis(text);
}

namespace
{
struct dc_text_line
{
    std::wstring text;
    // Index into text of the character to underline, or -1 for none.
    int underline = -1;
};

// Removes the mnemonic prefixes: "&&" shows one ampersand, "&x" an underlined x.
std::wstring dc_strip_prefix(std::wstring_view text, int &underline)
{
    std::wstring out;
    underline = -1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'&' && i + 1 < text.size())
        {
            ++i;
            // The index is taken before the character is appended, so it refers to the stripped
            // text: "E&xit" gives "Exit" and 1. With several mnemonics the last one wins, and a
            // lone ampersand at the very end is dropped.
            if (text[i] != L'&')
                underline = static_cast<int>(out.size());
        }
        else if (text[i] == L'&')
            continue;
        out += text[i];
    }
    return out;
}

std::wstring dc_expand_tabs(std::wstring_view text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c == L'\t')
            out.append(8 - out.size() % 8, L' ');
        else
            out += c;
    return out;
}

// Break opportunities: after spaces, and around full-width characters.
bool dc_can_break_before(std::wstring_view text, size_t i)
{
    if (i == 0 || i >= text.size())
        return false;
    return text[i - 1] == L' ' || is_full_width(static_cast<char32_t>(text[i])) ||
           is_full_width(static_cast<char32_t>(text[i - 1]));
}

// Splits a paragraph into lines no wider than width; a word wider than the line is split.
std::vector<std::wstring> dc_wrap(const font_object *font, std::wstring_view text, int width)
{
    std::vector<std::wstring> lines;
    while (!text.empty())
    {
        if (dc_text_width(font, text) <= width)
        {
            lines.emplace_back(text);
            break;
        }
        // The longest prefix that fits, then back to the last break opportunity in it.
        size_t lo = 1, hi = text.size();
        while (lo < hi)
        {
            const size_t mid = (lo + hi + 1) / 2;
            if (dc_text_width(font, text.substr(0, mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        size_t cut = lo;
        // Spaces at the end of a line may hang beyond it.
        while (cut < text.size() && text[cut] == L' ')
            ++cut;
        if (cut < text.size() && !dc_can_break_before(text, cut))
        {
            // Steps back to the nearest break. If "ab c" is the longest fit of "ab cd", cut is 4
            // and moves back to 3, giving "ab" and then "cd". When b reaches 0 the word has no
            // break in it and is split where the width ends.
            size_t b = cut;
            while (b > 0 && !dc_can_break_before(text, b))
                --b;
            if (b > 0)
                cut = b;
        }
        std::wstring_view line = text.substr(0, cut);
        while (!line.empty() && line.back() == L' ')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == L' ')
            text.remove_prefix(1);
    }
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// Splits the text into lines and shortens them, then either reports the size (DT_CALCRECT) or
// draws. Both uses share the same lines, so a rectangle calculated first matches what is drawn
// later with the same format. Returns the height, or 0 without a context or rectangle.
int dc_draw_text(CDC &cdc, std::wstring_view text, LPRECT rect, UINT format, std::wstring *shown)
{
    dc_object *dc = cdc.m_hDC;
    if (dc == nullptr || rect == nullptr)
        return 0;
    const font_object *font = dc_font(*dc);
    std::wstring source(text);
    if (format & DT_EXPANDTABS)
        source = dc_expand_tabs(source);
    const int width = rect->right - rect->left;
    const int line_height = dc_line_height(font);
    const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);

    // Paragraphs, then lines.
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE)
    {
        std::wstring one;
        for (wchar_t c : source)
            if (c != L'\r' && c != L'\n')
                one += c;
        paragraphs.push_back(one);
    }
    else
    {
        std::wstring current;
        for (size_t i = 0; i < source.size(); ++i)
        {
            if (source[i] == L'\r' || source[i] == L'\n')
            {
                paragraphs.push_back(current);
                current.clear();
                // A carriage return and line feed together count as one break: "a\r\nb" has two
                // paragraphs, while "a\n\nb" has three with an empty one between.
                if (source[i] == L'\r' && i + 1 < source.size() && source[i + 1] == L'\n')
                    ++i;
            }
            else
                current += source[i];
        }
        paragraphs.push_back(current);
    }
    std::vector<dc_text_line> lines;
    for (const std::wstring &paragraph : paragraphs)
    {
        // Prefixes are taken out before measuring, so that widths are those of the shown text.
        int underline = -1;
        const std::wstring plain =
            (format & DT_NOPREFIX) ? paragraph : dc_strip_prefix(paragraph, underline);
        // A rectangle with no width cannot guide wrapping; without this check each character would
        // get a line of its own.
        const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0;
        std::vector<std::wstring> pieces = wrap ? dc_wrap(font, plain, width) : std::vector<std::wstring>{plain};
        int offset = 0;
        for (std::wstring &piece : pieces)
        {
            dc_text_line line;
            line.text = std::move(piece);
            if (underline >= offset && underline < offset + static_cast<int>(line.text.size()))
                line.underline = underline - offset;
            offset += static_cast<int>(line.text.size());
            if (ellipsis != 0 && dc_text_width(font, line.text) > width)
            {
                line.text = fit_text_ellipsis(cdc, line.text, width, format);
                // The marked character may have been cut away or moved by the shortening, so no
                // mark is kept.
                line.underline = -1;
            }
            if ((format & DT_HIDEPREFIX) != 0)
                line.underline = -1;
            lines.push_back(std::move(line));
        }
    }
    // Wrapped text taller than the rectangle ends in an ellipsis on the last line that fits.
    if ((format & DT_END_ELLIPSIS) != 0 && (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0 &&
        line_height > 0 && width > 0)
    {
        // At least one line is kept even in a rectangle lower than a line; a height of 50 with
        // lines of 16 keeps 3.
        const size_t fitting = static_cast<size_t>(std::max(1, (rect->bottom - rect->top) / line_height));
        if (lines.size() > fitting)
        {
            std::wstring rest;
            for (size_t i = fitting - 1; i < lines.size(); ++i)
                rest += lines[i].text;
            lines.resize(fitting);
            // The added dots show that text is missing even where the joined remainder would fit
            // the width by itself.
            lines.back().text = fit_text_ellipsis(cdc, rest + L"...", width, DT_END_ELLIPSIS);
            lines.back().underline = -1;
        }
    }
    // The caller's string is changed only when DT_MODIFYSTRING comes with an ellipsis flag. It
    // then receives the displayed lines, with prefixes removed and joined by line feeds, whether
    // or not a line was shortened.
    if (shown != nullptr && (format & DT_MODIFYSTRING) != 0 && ellipsis != 0 && !lines.empty())
    {
        std::wstring all;
        for (size_t i = 0; i < lines.size(); ++i)
            all += (i > 0 ? L"\n" : L"") + lines[i].text;
        *shown = all;
    }

    const int total = line_height * static_cast<int>(lines.size());
    int top = rect->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - line_height) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - line_height;
    }
    if (format & DT_CALCRECT)
    {
        int widest = 0;
        for (const dc_text_line &line : lines)
            widest = std::max(widest, dc_text_width(font, line.text));
        // Wrapped text keeps the caller's width, unless a line is wider than it; other text makes
        // the rectangle fit its widest line, which may narrow it.
        if (!(format & DT_WORDBREAK) || widest > width || (format & DT_SINGLELINE))
            rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int saved = 0;
    if (!(format & DT_NOCLIP))
    {
        // Saved so that the clip to the rectangle ends with this call; the matching RestoreDC
        // below runs under the same condition.
        saved = cdc.SaveDC();
        cdc.IntersectClipRect(rect);
    }
    const UINT align = dc->a.text_align;
    dc->a.text_align = 0;
    int y = top;
    for (const dc_text_line &line : lines)
    {
        const int w = dc_text_width(font, line.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        if (!line.text.empty())
            dc_show_line(*dc, x, y, line.text, line.underline);
        y += line_height;
    }
    dc->a.text_align = align;
    if (!(format & DT_NOCLIP))
        cdc.RestoreDC(saved);
    // For a single line placed in the middle or at the bottom, the result runs from the
    // rectangle's top to the text's lower edge: a height of 30 with a line of 16 puts it 7 down
    // and returns 23.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + total : total;
}
} // namespace

int CDC::DrawText(const wchar_t *text, int count, LPRECT rect, UINT format)
{
    if (text == nullptr)
        return 0;
    // A negative count means the text ends at its terminating zero.
    const size_t n = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
    return dc_draw_text(*this, std::wstring_view(text, n), rect, format, nullptr);
}

int CDC::DrawText(std::wstring_view text, LPRECT rect, UINT format)
{
    return dc_draw_text(*this, text, rect, format, nullptr);
}

int CDC::DrawText(std::wstring &text, LPRECT rect, UINT format)
{
    // The view is of a temporary copy that lives until the call ends, so assigning the shown text
    // to the caller's string cannot disturb the input.
    return dc_draw_text(*this, std::wstring(text), rect, format, &text);
}
} // namespace platform::ui
