// Chart fonts made per dpi, multi-line text blocks that may be rotated, and the line tracer.
#include <orva/desktop_utils.h>
#include <orva/ui/graph_ctrl.h>

#include <cmath>
#include <cwchar>

namespace ORVA
{
namespace
{
constexpr double kDegreesToRadians = 0.017453292519943295;

// Rotates points about the origin by an escapement given in tenths of a degree, so 450 means 45
// degrees. The sine and cosine are computed once for all the points of a block.
struct rotation
{
    double cos_t, sin_t;
    explicit rotation(int escapement)
        : cos_t(std::cos(escapement / 10.0 * kDegreesToRadians)),
          sin_t(std::sin(escapement / 10.0 * kDegreesToRadians))
    {
    }
    double x(double px, double py) const { return px * cos_t - py * sin_t; }
    double y(double px, double py) const { return px * sin_t + py * cos_t; }
    // The conversion to pixels truncates toward zero, so both 0.9 and -0.9 become 0.
    POINT at(double px, double py) const { return POINT{static_cast<int>(x(px, py)), static_cast<int>(y(px, py))}; }
};
} // namespace

graph_font::graph_font(int escapement) : face(ORVAGetUIFontFaceName()), escapement(escapement)
{
    made.face = ORVAGetUIFontFaceName();
}

// Makes the GDI font only when the wanted properties or the dpi differ from those in made, and
// returns the dpi used. The font must not be selected in a device context at that moment, since a
// rebuild deletes it; callers select it afterwards and put the old one back.
int graph_font::realize(const graph_draw_context *context)
{
    const int dpi = context->dpi;
    if (font.GetSafeHandle() != nullptr && made.size == size && made.escapement == escapement &&
        made.bold == bold && made.dpi == dpi && made.face.CompareNoCase(face) == 0)
        return dpi;
    font.DeleteObject();
    platform::LOGFONTW log{};
    // size is in tenths of a point, and 72 points make an inch: size 90 at 96 dpi gives -12, at
    // 144 dpi -18. A negative height asks GDI for the character height instead of the cell height.
    log.lfHeight = -static_cast<int32_t>(size / 10.0 * dpi / 72.0);
    log.lfEscapement = escapement;
    log.lfWeight = bold ? 700 : 400;
    log.lfCharSet = ORVAGetUIFontCharSet();
    // lfFaceName holds 32 characters and wcsncpy adds no terminator when the name fills the count,
    // so the last one is set by hand.
    std::wcsncpy(log.lfFaceName, face, 31);
    log.lfFaceName[31] = L'\0';
    font.CreateFontIndirect(&log);
    ++m_fonts_made;
    // made is recorded even if the font could not be created; the null handle then makes the next
    // call try again.
    made.size = size;
    made.face = face;
    made.escapement = escapement;
    made.bold = bold;
    made.dpi = dpi;
    return dpi;
}

// Each newline ends a line, and text after the last newline forms one more. "a\n\nb" gives three
// lines with an empty one in the middle, "a\n" gives one, and empty or null text gives none.
int split_text_lines(const wchar_t *text, std::vector<CStringW> &lines)
{
    lines.clear();
    if (text == nullptr)
        return 0;
    const wchar_t *start = text;
    for (const wchar_t *p = text; *p != L'\0'; ++p)
        if (*p == L'\n')
        {
            lines.emplace_back(start, static_cast<int>(p - start));
            start = p + 1;
        }
    if (*start != L'\0')
        lines.emplace_back(start);
    return static_cast<int>(lines.size());
}

// Needs a context with a device context. block may be null when only the size is wanted; the size
// is both stored in out and returned.
SIZE measure_text_block(SIZE &out, const graph_draw_context *context, graph_font &font, const wchar_t *text,
                        text_block *block)
{
    platform::ui::CDC &dc = *context->dc;
    font.realize(context);
    const platform::ui::HGDIOBJ previous = dc.SelectObject(font.font.GetSafeHandle());

    std::vector<CStringW> texts;
    split_text_lines(text, texts);
    std::vector<SIZE> sizes(texts.size());
    int W = 0, H = 0;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        dc.GetTextExtentPoint32(texts[i], texts[i].GetLength(), &sizes[i]);
        W = std::max<int>(W, sizes[i].cx);
        H += sizes[i].cy;
    }

    // The size is that of the upright box around the four rotated corners. For a block of 100 by
    // 20 at escapement 900 the corners span 20 across and 100 down, so out is 20 by 100.
    const rotation rot(font.escapement);
    const double xs[4] = {rot.x(0, H), rot.x(W, H), 0.0, rot.x(W, 0)};
    const double ys[4] = {rot.y(0, H), rot.y(W, H), 0.0, rot.y(W, 0)};
    double min_x = xs[0], max_x = xs[0], min_y = ys[0], max_y = ys[0];
    for (int i = 1; i < 4; ++i)
    {
        min_x = std::min(min_x, xs[i]);
        max_x = std::max(max_x, xs[i]);
        min_y = std::min(min_y, ys[i]);
        max_y = std::max(max_y, ys[i]);
    }
    out = SIZE{static_cast<int32_t>(max_x - min_x), static_cast<int32_t>(max_y - min_y)};

    if (block != nullptr)
    {
        block->a = rot.at(0, H);
        block->b = rot.at(W, H);
        block->c = POINT{0, 0};
        block->d = rot.at(W, 0);
        block->size = out;
        block->origin_offset = rot.at(-(W / 2), H / 2);
        block->lines.clear();
        int G = 0;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const int w = sizes[i].cx, h = sizes[i].cy;
            const int along = font.escapement > 450 ? w - W : (W - w) / 2;
            block->lines.push_back({texts[i], sizes[i], rot.at(along, G)});
            G += font.escapement > 450 ? -h : h;
        }
    }
    dc.SelectObject(previous);
    return out;
}

void draw_funcs::move_to(const graph_draw_context *context, int x, int y) { context->dc->MoveTo(x, y); }

void draw_funcs::line_to(const graph_draw_context *context, int x, int y) { context->dc->LineTo(x, y); }
} // namespace ORVA
