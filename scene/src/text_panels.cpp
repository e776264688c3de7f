// The view's text panels: the guides with their Japanese line breaking, the location panels over
// value sources, the scale bar, the data acknowledgements, the frame-rate counter, the status texts
// and the wide-map panel that places the fifth pane.
#include <orva/scene/glpanel.h>

#include <orva/scene/draw_context.h>
#include <orva/scene/glfont.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include "glview_impl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ORVA
{
namespace
{
using detail::row_font;

// Points at the first of four consecutive floats in the view's palette. The index is not checked.
const float *view_color(const detail::panel_draw_info &info, int index)
{
    return info.colors->colors[index];
}

// Characters that may not begin a line, and those that may not end one (ascending).
constexpr wchar_t kLineStart[] = {0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
                                  0x2019, 0x201D, 0x226B, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F,
                                  0x3011, 0x3015, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1E,
                                  0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF9E, 0xFF9F};
constexpr wchar_t kLineEnd[] = {0x0028, 0x005B, 0x007B, 0x2018, 0x201C, 0x226A, 0x3008, 0x300A, 0x300C,
                                0x300E, 0x3010, 0x3014, 0xFF08, 0xFF1C, 0xFF3B, 0xFF40, 0xFF5B, 0xFF62};
// Checks only the number of entries. A new character must also go in at its sorted place, since
// the lookups are binary searches.
static_assert(std::size(kLineStart) == 35 && std::size(kLineEnd) == 18);
} // namespace

namespace detail
{
bool guide_line_start_forbidden(wchar_t c) noexcept
{
    return std::binary_search(std::begin(kLineStart), std::end(kLineStart), c);
}

bool guide_line_end_forbidden(wchar_t c) noexcept
{
    return std::binary_search(std::begin(kLineEnd), std::end(kLineEnd), c);
}

namespace
{
// A character of a script that spaces its words (Latin, Greek, Cyrillic, digits and their
// punctuation); Japanese and Chinese text may break between any two characters.
bool in_word(wchar_t c) noexcept
{
    // The limit lies just below the CJK blocks of Unicode, so kana, ideographs and full-width
    // forms fall outside it. Western brackets and quotes count as part of a word.
    return c != L' ' && c != L'\n' && c < 0x2E80;
}
} // namespace

// Breaks the text in one greedy pass. start is the first character not yet copied to o and line is
// the width from there up to i; each break copies the finished line and adds H. With M = 100 and
// 25 ideographs 10 wide, lines of 10, 10 and 5 result, so the height is 3 * H + 16.
guide_layout layout_guide_text(const wchar_t *text, size_t n, int M, int min_width, int H,
                               const std::function<int(wchar_t)> &char_width)
{
    guide_layout out;
    std::wstring o;
    o.reserve(n + n / 8 + 1);
    int32_t width = 0, height = 0;
    size_t start = 0;
    int32_t line = 0;
    const auto append = [&](size_t from, size_t to) { o.append(text + from, text + to); };
    // Ends the line before character i, which opens the next line with width w. If c is itself a
    // newline it is skipped, because the newline just written already stands for it.
    const auto break_before = [&](size_t i, wchar_t c, int32_t w)
    {
        append(start, i);
        o.push_back(L'\n');
        width = std::max(width, line);
        height += H;
        if (c == L'\n')
        {
            start = i + 1;
            line = 0;
        }
        else
        {
            start = i;
            line = w;
        }
    };
    for (size_t i = 0; i < n; ++i)
    {
        wchar_t c = text[i];
        if (c == L'\n')
        {
            // The newline is copied along with its line, so an empty line still adds its height.
            append(start, i + 1);
            width = std::max(width, line);
            height += H;
            start = i + 1;
            line = 0;
            continue;
        }
        int32_t w = char_width(c);
        if (line + w <= M)
        {
            line += w;
            continue;
        }
        if (guide_line_start_forbidden(c))
        {
            line += w;
            ++i;
            if (i < n && guide_line_start_forbidden(text[i]))
            {
                line += char_width(text[i]);
                ++i;
            }
            // The text ended with the hanging characters; the code after the loop copies this last
            // line.
            if (i >= n)
                break;
            c = text[i];
            // A newline has no width of its own and is not measured.
            w = c == L'\n' ? 0 : char_width(c);
            break_before(i, c, w);
        }
        else if (i > start + 4 && guide_line_end_forbidden(text[i - 1]))
        {
            size_t k = i - 1;
            int32_t s = char_width(text[k]);
            // k stops at i - 3 at the latest. With M = 100, characters 10 wide and one bracket at
            // index 9, the first line keeps 9 characters (width 90) and the next starts with width
            // 20, the bracket plus c.
            while (k + 3 > i && guide_line_end_forbidden(text[k - 1]))
            {
                --k;
                s += char_width(text[k]);
            }
            append(start, k);
            o.push_back(L'\n');
            width = std::max(width, line - s);
            height += H;
            start = k;
            line = s + w;
        }
        else if (c == L' ')
        {
            // The space that does not fit is the break itself; the next line starts after it.
            append(start, i);
            o.push_back(L'\n');
            width = std::max(width, line);
            height += H;
            start = i + 1;
            line = 0;
        }
        else if (i > start && in_word(c) && in_word(text[i - 1]))
        {
            // Words of spaced scripts move on whole: the line breaks at its last space, and only a
            // word longer than the line is broken between its characters.
            size_t after_space = i;
            while (after_space > start && text[after_space - 1] != L' ')
                --after_space;
            if (after_space > start)
            {
                // The part of the word already counted in line moves to the next one, and the
                // space before it is dropped. For "hello worlds" with M = 100 and 10 per
                // character, the overflow comes at index 10: moved is 40, the first line is 100 -
                // 40 - 10 = 50 wide and the next begins at 50.
                int32_t moved = 0;
                for (size_t k = after_space; k < i; ++k)
                    moved += char_width(text[k]);
                append(start, after_space - 1);
                o.push_back(L'\n');
                width = std::max(width, line - moved - char_width(L' '));
                height += H;
                start = after_space;
                line = moved + w;
            }
            else
                break_before(i, c, w);
        }
        else
            break_before(i, c, w);
    }
    // Copies the last line. Text that ends in a newline leaves line at 0, so no empty row is added
    // below it.
    if (line != 0)
    {
        if (start < n)
            append(start, n);
        width = std::max(width, line);
        height += H;
    }
    out.wrapped = CStringW(o.c_str(), int(o.size()));
    // The 16 is a margin of 8 on each side, which guide_panel::draw relies on when it places the
    // text.
    out.width = std::max(width, int32_t(min_width)) + 16;
    out.height = height + 16;
    return out;
}

// Fits the guides with ids 0 and 1 to the window; an id that is absent or of another type is
// skipped. A client width of 400 gives a maximum of 370 and a minimum of 277, while 1000 gives 400
// and 300, the values attach() starts with.
void resize_guide_panels(glpanel_set &panels, int client_width)
{
    const int a = std::clamp(client_width - 30, 200, 400);
    const int minimum = std::max(3 * a / 4, 200);
    for (int id = 0; id < 2; ++id)
        if (auto *guide = dynamic_cast<guide_panel *>(panels.find(id)))
            guide->set_widths(minimum, a);
}
} // namespace detail

// --- guides ---

void guide_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 2);
    min_width = 300;
    max_width = 400;
    resources = &r;
}

// Wraps the text and sets the panel's size; true means a new layout was made. The source is kept
// unwrapped so that set_widths() can lay it out again.
bool guide_panel::layout_text(const wchar_t *text, uint32_t length)
{
    if (!font || max_width == 0)
        return false;
    if (text == nullptr || length == 0)
    {
        source_text.Empty();
        return false;
    }
    // set_widths() passes the panel's own buffer back in. Comparing pointers detects that and
    // avoids assigning the string from itself. With state 0 such a call returns before the layout,
    // so only the new limits are stored.
    const bool own = text == source_text.GetString();
    if (own && state == 0 && int(length) == source_text.GetLength())
        return false;
    if (!own)
        source_text = CStringW(text, int(length));
    wrapped_text.Empty();
    width = height = 0;
    glfont_impl &f = *font;
    const detail::guide_layout l = detail::layout_guide_text(
        source_text.GetString(), size_t(source_text.GetLength()), max_width, min_width, f.line_height(),
        [&f](wchar_t c) { return f.get_char_width(c); });
    wrapped_text = l.wrapped;
    width = l.width;
    height = l.height;
    return true;
}

void guide_panel::set_widths(int32_t minimum, int32_t maximum)
{
    // Unchanged limits return early, because a layout measures every character again.
    if (minimum == min_width && maximum == max_width)
        return;
    min_width = minimum;
    max_width = maximum;
    layout_text(source_text.GetString(), uint32_t(source_text.GetLength()));
}

void guide_panel::draw(detail::panel_draw_info &info)
{
    info.draw_background();
    if (!font)
        return;
    // y counts upwards from the bottom of the panel, so this places the first line just below the
    // top margin.
    info.draw_text(font.get(), wrapped_text.GetString(), size_t(wrapped_text.GetLength()), 8,
                   height - 8 - font->line_height(), view_color(info, 2), true);
}

// --- location ---

void location_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 1);
    resources = &r;
}

void location_panel::set_font(const intrusive_ptr<glfont_impl> &f, detail::view_resources *r)
{
    font = f;
    resources = r;
}

// The size is cached by the total number of rows, and the texts are measured again only when that
// total changes. draw() uses the width and value_column left here.
size2i location_panel::get_size()
{
    int32_t rows = 0;
    for (const glpanel_value *s : *sources)
        rows += s->value_count();
    if (rows == cached_rows)
        return {width, height};
    if (rows == 0 || !font)
    {
        width = height = value_column = 0;
    }
    else
    {
        const int32_t fh = font->height();
        int32_t c = 0, v = 0, h = 4;
        for (const glpanel_value *s : *sources)
        {
            c = std::max(c, s->caption_extent(font).width);
            const int32_t n = s->value_count();
            for (int32_t r = 0; r < n; ++r)
            {
                if (s->is_caption(unsigned(r)))
                {
                    // The row steps, fh + 5 for a caption and fh + 2 for a value, must match those
                    // in draw(). With fh = 12, one caption and two values give h = 4 + 17 + 14 +
                    // 14 = 49 and a height of 57.
                    h += fh + 5;
                    continue;
                }
                h += fh + 2;
                const size2i e = s->value_extent(font, unsigned(r));
                if (e.width > 0 && e.height > 0)
                {
                    const size2i x = s->extra_value_extent(font, unsigned(r));
                    // Extra text follows its value on the same row, so both widths count towards
                    // the column. A row with an empty value still takes its height.
                    v = std::max(v, x.width >= 1 && x.height >= 1 ? e.width + x.width : e.width);
                }
            }
        }
        // With c = 50 and v = 80 the panel is 162 wide and values start at 74, so the widest ends
        // at 154, 8 short of the right edge.
        width = std::max(v + c + 32, 160);
        height = h + 8;
        value_column = c + 24;
    }
    cached_rows = rows;
    return {width, height};
}

void location_panel::draw(detail::panel_draw_info &info)
{
    if (!font)
        return;
    info.draw_background();
    const int32_t fh = font->height();
    const int32_t W = width;
    // Rows run from the top downwards. For the height of 57 with fh = 12, y goes 35, 18, 4.
    int32_t y = (info.panel_rect.y2 - info.panel_rect.y1) - fh - 10;
    const float *caption_color = view_color(info, 4);
    const float *row_color = view_color(info, 2);
    CStringW text, extra;
    glfont_impl *f = font.get();
    for (const glpanel_value *s : *sources)
    {
        const int32_t n = s->value_count();
        for (int32_t r = 0; r < n; ++r)
        {
            // A row without a caption text is skipped without moving y, so it leaves no gap.
            if (!s->caption(unsigned(r), text))
                continue;
            if (s->is_caption(unsigned(r)))
            {
                info.draw_box_pair(4, float(y), float(W - 8), float(fh + 4), 3, 4);
                info.draw_text(f, text.GetString(), size_t(text.GetLength()), 8, y - 1, caption_color, true);
                y -= fh + 5;
                continue;
            }
            info.draw_text(f, text.GetString(), size_t(text.GetLength()), 8, y, row_color, true);
            if (s->value(unsigned(r), text))
            {
                const int32_t t = f->get_extent(text).width;
                const int32_t m = s->value_extent(font, unsigned(r)).width;
                // Aligns the value to the right within the width its source reports. With
                // value_column 74, m = 80 and t = 50 it starts at 104 and ends at 154, where the
                // extra text begins. A text wider than m starts at the column itself.
                const int32_t x = value_column + std::max(0, m - t);
                info.draw_text(f, text.GetString(), size_t(text.GetLength()), x, y, row_color, true);
                if (s->extra_value(unsigned(r), extra))
                    info.draw_text(f, extra.GetString(), size_t(extra.GetLength()), x + t, y, row_color,
                                   true);
            }
            else
                info.draw_text(f, L"-", 1, value_column + 20, y, row_color, true);
            y -= fh + 2;
        }
    }
}

// --- scale ---

void scale_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 0);
    resources = &r;
}

size2i scale_panel::get_size()
{
    return {300, font ? 3 * font->height() : 0};
}

// Picks a step of one digit times a power of ten whose tick is near 15 mm. For s = 1000, g is
// 15000, reduced to 1.5 with n = 4; d becomes 2, the unit m, the step 20 and the tick 20 mm. An
// unusable scale returns false and keeps the previous step.
bool scale_panel::update_scale(double s)
{
    // A non-finite scale (an empty pane or a degenerate camera) would never leave the decade loop.
    if (!(s > 0) || !std::isfinite(s))
        return false;
    if (s == last_scale)
        return true;
    last_scale = s;
    // The lower bound of 1 makes 1 mm the smallest step, so for very small s the ticks grow longer
    // than 15 mm.
    double g = std::max(1.0, 15.0 * s);
    int n = 0;
    while (g >= 10)
    {
        g /= 10;
        ++n;
    }
    int d = int(std::trunc(g + 0.5));
    // Rounding can reach 10, which is carried into the exponent. For s = 65, g is 975, reduced to
    // 9.75 and rounded to 10, so the step becomes 1 m instead of 10 in the cm range.
    if (d == 10)
    {
        d = 1;
        ++n;
    }
    double factor;
    // n leaves this chain as the power of ten within the chosen unit: n = 4 means tens of metres,
    // so 1 remains.
    if (n == 0)
        unit = L"mm", factor = 1;
    else if (n <= 2)
        unit = L"cm", factor = 10, n -= 1;
    else if (n <= 5)
        unit = L"m", factor = 1000, n -= 3;
    else
        unit = L"km", factor = 1000000, n -= 6;
    int32_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    step = d * p;
    tick_mm = step * factor / s;
    return true;
}

// Counts the ticks that fit between margins of 15 on both sides, including the one at zero. A tick
// of 20 mm gives t = 75.6 and 270 / 75.6 = 3.57, so four labels. It needs a prior successful
// update_scale().
int scale_panel::label_count() const
{
    const float t = float(tick_mm) * 3.7795277f;
    return std::min(int(std::trunc(float(300 - 30) / t)) + 1, 8);
}

void scale_panel::draw(detail::panel_draw_info &info)
{
    // The -1 stays when there is neither a source nor an active pane from 0 to 4; update_scale()
    // rejects it and nothing is drawn.
    double s = -1;
    if (scale_source)
        s = scale_source();
    else if (info.view != nullptr && info.view->active_pane >= 0 && info.view->active_pane <= 4)
        s = info.view->panes[info.view->active_pane].view_scale();
    if (!update_scale(s) || !font)
        return;
    info.draw_background();
    const int32_t H = info.panel_rect.y2 - info.panel_rect.y1, fh = font->height();
    const float t = float(tick_mm) * 3.7795277f;
    const int k = label_count();
    const float y0 = float(H - fh) * 0.5f - 5;
    const auto xi = [t](int i) { return float(i) * t + 15; };

    // The capacities follow from the limit of 8 in label_count(): 2 * 8 + 2 = 18 vertices, 16 + 2
    // + 2 = 20 indices and one group. Raising that limit means raising these too.
    static_fixed_primitive_buffer_vnf<18, 20, 1> lines;
    lines.origin = info.context->origin;
    detail::vertex_nf *v = lines.add_vertices(uint32_t(2 * k + 2));
    for (int i = 0; i < k; ++i)
    {
        v[2 * i] = {{xi(i), y0, 0}, {0, 0, 1}};
        v[2 * i + 1] = {{xi(i), y0 + 5, 0}, {0, 0, 1}};
    }
    v[2 * k] = {{15, y0 + 1, 0}, {0, 0, 1}};
    v[2 * k + 1] = {{xi(k - 1), y0 + 1, 0}, {0, 0, 1}};
    lines.begin_group(detail::mode_lines, 0);
    lines.append_sequential_indices(0, uint32_t(2 * k));
    // Joins the lower ends of the first and last tick; the two extra vertices draw a second line
    // one unit higher. With k = 4 the ticks use vertices 0 to 7, this line joins 0 and 6, and the
    // other uses 8 and 9.
    const uint32_t base_line[2] = {0, uint32_t(2 * (k - 1))};
    lines.append_indices(base_line, 2);
    lines.append_sequential_indices(uint32_t(2 * k), 2);
    detail::material_state material{detail::uncounted};
    material.mask = detail::kMaterialColor;
    std::copy(view_color(info, 2), view_color(info, 2) + 4, material.color);
    lines.material = &material;
    lines.state = &resources->overlay_text_state;
    lines.draw(*info.context);
    // material is declared after lines and so destroyed first. Clearing the pointers keeps lines
    // from referring to it by then.
    lines.material = nullptr;
    lines.state = nullptr;

    CStringW label;
    for (int i = 0; i < k; ++i)
    {
        label.Format(L"%d%s", i * step, unit);
        const int32_t tw = font->get_extent(label).width;
        // Each label is centred on its tick and sits just above it, as the ticks end at y0 + 5.
        info.draw_text(font.get(), label.GetString(), size_t(label.GetLength()),
                       int(xi(i) - float(tw) * 0.5f), int(y0 + 6), view_color(info, 2), true);
    }
    info.context->applied_material = 0;
    info.context->applied_state = 0;
}

// --- acknowledgements ---

void acknowledgement_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 1);
    resources = &r;
}

// Calls f(gap, entry) for every set bit of group 0 and then group 1, from bit 0 upwards; gap is
// true for every bit after the first.
template <class F>
static void walk_attributions(const uint32_t *masks, const detail::attribution *entries, F f)
{
    bool first = true;
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 32; ++i)
            if ((masks[g] & (1u << i)) != 0)
            {
                // masks must hold two words and entries 64 elements. With masks {5, 1}, f sees
                // entries 0, 2 and 32, with gap false, true and true.
                f(!first, entries[g * 32 + i]);
                first = false;
            }
}

size2i acknowledgement_panel::get_size()
{
    int32_t w = 0, h = 0;
    walk_attributions(masks, entries,
                      [&](bool gap, const detail::attribution &a)
                      {
                          // The gap is added before the test for an empty text, so a set bit
                          // without text still takes 3 units. draw() keeps the same order.
                          h += gap ? 3 : 0;
                          if (a.text.IsEmpty())
                              return;
                          w = std::max(w, a.extent.width);
                          h += a.extent.height + 2;
                      });
    return {w, h};
}

void acknowledgement_panel::draw(detail::panel_draw_info &info)
{
    if (!font)
        return;
    static constexpr float kGrey[4] = {0.8f, 0.8f, 0.8f, 1};
    const int32_t fh = font->height();
    int32_t y = 3;
    walk_attributions(masks, entries,
                      [&](bool gap, const detail::attribution &a)
                      {
                          y += gap ? 3 : 0;
                          if (a.text.IsEmpty())
                              return;
                          // Entries stack upwards, the first set bit lowest. y moves to the top of
                          // the entry and the text starts one font height below it, so an entry of
                          // several lines gets its full extent.
                          y += a.extent.height;
                          info.draw_text(font.get(), a.text.GetString(), size_t(a.text.GetLength()), 0,
                                         y - fh, kGrey, false);
                      });
}

// --- frame rate ---

void FPS_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, 3);
    resources = &r;
}

size2i FPS_panel::get_size()
{
    if (!font)
        return {0, 0};
    // Measured from a fixed sample, so the panel does not change size as the rate changes.
    const size2i e = font->get_extent(L"9999.99 FPS");
    return {e.width + 4, e.height + 4};
}

CStringW FPS_panel::text() const
{
    CStringW t;
    // Shows the mean of the collected samples, or 0.00 while there are none. A sum of 180 over 3
    // samples gives 60.00, padded to six characters.
    t.Format(L"%6.2f FPS", *source.count != 0 ? *source.sum / *source.count : 0.0);
    return t;
}

void FPS_panel::draw(detail::panel_draw_info &info)
{
    if (!font)
        return;
    info.draw_background();
    const CStringW t = text();
    const size2i e = font->get_extent(t);
    const int32_t W = info.panel_rect.x2 - info.panel_rect.x1, H = info.panel_rect.y2 - info.panel_rect.y1;
    // The right edge of the text stays 2 units inside the panel, so the unit does not shift when
    // the number gains a digit.
    info.draw_text(font.get(), t.GetString(), size_t(t.GetLength()), W - e.width - 2, (H - e.height) / 2 - 2,
                   view_color(info, 2), false);
}

// --- status ---

void status_panel::attach(glview_impl &, detail::view_resources &r)
{
    font = row_font(r, font_style);
    resources = &r;
}

// An index outside the font rows is refused and changes nothing. An accepted one is remembered in
// font_style, so a later attach() picks the same font.
bool status_panel::set_font_style(int index, detail::view_resources &r)
{
    if (index < 0 || index >= detail::view_resources::kFontRows)
        return false;
    font_style = index;
    font = row_font(r, index);
    resources = &r;
    return true;
}

size2i status_panel::get_size()
{
    if (!font)
        return {0, 0};
    const size2i e = font->get_extent(text);
    // The minimum width of 128 keeps short or empty texts from shrinking the panel further.
    return {std::max(e.width + 4, 128), e.height + 4};
}

void status_panel::draw(detail::panel_draw_info &info)
{
    const int32_t W = info.panel_rect.x2 - info.panel_rect.x1, H = info.panel_rect.y2 - info.panel_rect.y1;
    // The box is drawn before the font is checked, so it appears even when no text can be.
    if (own_colors)
    {
        const float fill[4] = {fill_color.r, fill_color.g, fill_color.b, fill_color.a};
        const float outline[4] = {outline_color.r, outline_color.g, outline_color.b, outline_color.a};
        info.draw_box(0, 0, float(W), float(H), fill, outline);
    }
    else
        info.draw_box_pair(0, 0, float(W), float(H), 1, 2);
    if (!font)
        return;
    const float own_text[4] = {text_color.r, text_color.g, text_color.b, text_color.a};
    const int32_t tw = font->get_extent(text).width;
    // Centred across the panel, with the first line at the top edge.
    info.draw_text(font.get(), text.GetString(), size_t(text.GetLength()), (W - tw) / 2,
                   H - font->line_height(), own_colors ? own_text : view_color(info, 2), false);
}

// --- wide map ---

void wide_map_panel::attach(glview_impl &v, detail::view_resources &)
{
    view = &v;
    width = 400;
    height = 300;
}

// Draws nothing itself: it moves the pane's viewport to the rectangle the panel occupies in the
// window.
void wide_map_panel::draw(detail::panel_draw_info &info)
{
    if (pane == nullptr || view == nullptr)
        return;
    // This has to be a copy, because set_viewport_rect() works on the pane whose viewport is
    // compared below.
    const platform::RECT before = pane->viewport;
    const detail::panel_box &r = info.panel_window_rect;
    pane->set_viewport_rect(platform::RECT{r.x1, r.y1, r.x2, r.y2}, view->client_rect);
    const platform::RECT &after = pane->viewport;
    // Another redraw is requested only when the rectangle has changed. Doing so on every draw
    // would keep the view redrawing without end.
    if (before.left != after.left || before.top != after.top || before.right != after.right ||
        before.bottom != after.bottom)
        view->invalidate();
}

// Only transitions into or out of state 1 matter; others return without a redraw.
void wide_map_panel::on_state_change(int old_state, int new_state)
{
    if (pane == nullptr)
        return;
    if (old_state == 1)
    {
        // Leaving state 1 sets bits 0 and 2 together, but only if bit 0 was clear. Entering it
        // clears bit 0 alone, so flags of 5 become 4, and leaving again restores 5.
        if ((pane->flags & 1u) == 0)
            pane->flags |= 5u;
    }
    else if (new_state != 1)
        return;
    if (new_state == 1)
        pane->flags &= ~1u;
    if (view != nullptr)
        view->invalidate();
}
} // namespace ORVA
