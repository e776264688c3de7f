// The device context's state, lines, shapes, paths, clipping and bitmap transfers on Cairo,
// without antialiasing and on GDI's pixel grid.
#include "dc_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::ui
{
// Reads m_hDC of a const CDC, which lets the free functions below reach the context of another
// CDC, such as the source of a transfer.
struct dc_access
{
    static dc_object *of(const CDC &dc) noexcept { return dc.m_hDC; }
};

namespace
{
dc_object *dc_of(const CDC *dc) noexcept { return dc != nullptr ? dc_access::of(*dc) : nullptr; }

// Answers null for a null handle and for an object of another kind. Callers therefore test one
// result instead of checking the kind themselves, and the static_cast is reached only when the
// kind tag matches.
template <class Object> Object *dc_handle_as(HGDIOBJ handle, gdi_kind kind) noexcept
{
    return handle != nullptr && handle->kind == kind ? static_cast<Object *>(handle) : nullptr;
}

// Surface rectangle of a picture rectangle.
RECT dc_surface_rect(const bitmap_object &b, RECT r) noexcept
{
    // Picture rows count from the top, while a bottom-up bitmap keeps its last picture row first.
    // With height 100, a rectangle from top 10 to bottom 30 becomes surface rows 70 to 90. Top and
    // bottom trade places in the formula so that the result still has top below bottom in value.
    if (b.bottom_up)
        return RECT{r.left, b.height - r.bottom, r.right, b.height - r.top};
    return r;
}

// A COLORREF keeps red in its low byte and a Cairo pixel keeps blue there, so the outer channels
// change places: RGB(0x12, 0x34, 0x56) becomes 0x123456. The alpha byte stays zero, and callers
// that write to an ARGB32 surface have to add it.
inline uint32_t dc_rgb_word(COLORREF c) noexcept
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
// The inverse of dc_rgb_word; whatever the top byte of the pixel holds is dropped.
inline COLORREF dc_colorref(uint32_t word) noexcept
{
    return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

// The 8 by 8 ink of the hatch styles, aligned to the brush origin.
bool dc_hatch_ink(int hatch, int x, int y) noexcept
{
    // x and y are tile coordinates from 0 to 7 with y pointing down. So x == y falls from top left
    // to bottom right, and x + y == 7 rises from bottom left to top right; both meet themselves
    // again when the tile repeats.
    switch (hatch)
    {
    case HS_HORIZONTAL:
        return y == 0;
    case HS_VERTICAL:
        return x == 0;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 0 || y == 0;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return false;
    }
}

// Mixes pen p into destination d by a binary raster operation (its truth table over pen and
// destination bits).
inline uint32_t dc_rop2(int mode, uint32_t p, uint32_t d) noexcept
{
    // The modes count from 1 and the mode less one is the truth table. Bit 0 stands for pen 0 and
    // destination 0, bit 1 for destination alone, bit 2 for pen alone, bit 3 for both. R2_COPYPEN
    // is 13, so the table is 12, bits 2 and 3, and the result is p. R2_XORPEN is 7, so the table
    // is 6, bits 1 and 2, the exclusive or.
    const unsigned table = static_cast<unsigned>(mode - 1) & 15u;
    uint32_t r = 0;
    if (table & 1u)
        r |= ~p & ~d;
    if (table & 2u)
        r |= ~p & d;
    if (table & 4u)
        r |= p & ~d;
    if (table & 8u)
        r |= p & d;
    // The complements above set the top byte too; the mask removes it so that the caller can put
    // the destination's own top byte back.
    return r & 0xFFFFFF;
}

// The same for ternary operations over pattern, source and destination (bits 16-23 of rop).
inline uint32_t dc_rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) noexcept
{
    // Entry i of the table is the result for pattern bit i & 4, source bit i & 2 and destination
    // bit i & 1. SRCCOPY carries 0xCC, entries 2, 3, 6 and 7, exactly those with the source bit
    // set, so the result is s. DSTINVERT carries 0x55, the entries with the destination bit clear,
    // so the result is ~d.
    const unsigned table = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (table & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

bool dc_rop_uses_source(DWORD rop) noexcept
{
    // The operation depends on the source if some entry changes when only the source bit changes.
    // Shifting by 2 lays entries 2, 3, 6 and 7 over 0, 1, 4 and 5, which 0x33 picks out. For
    // SRCCOPY, 0xCC, that compares 0x33 with 0; for DSTINVERT, 0x55, it compares 0x11 with 0x11,
    // so no source is needed.
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
bool dc_rop_uses_pattern(DWORD rop) noexcept
{
    // The same test for the pattern bit: entries 4 to 7 against entries 0 to 3. PATCOPY, 0xF0,
    // compares 15 with 0 and needs the brush; SRCCOPY, 0xCC, compares 12 with 12 and does not.
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}
} // namespace

// --- Objects of the context -----------------------------------------------------------------------

dc_object::dc_object()
{
    // A new context draws on a 1 by 1 bitmap of its own, so a.bitmap and cr are set from the start
    // and the drawing code need not test them. Detach takes the handle out of the local CBitmap,
    // which would otherwise delete it at the end of the constructor.
    CBitmap one;
    one.CreateCompatibleBitmap(nullptr, 1, 1);
    own_bitmap = static_cast<bitmap_object *>(one.Detach());
    a.pen = static_cast<pen_object *>(stock_object(BLACK_PEN));
    a.brush = static_cast<brush_object *>(stock_object(WHITE_BRUSH));
    a.font = default_font();
    set_bitmap(own_bitmap);
}

dc_object::~dc_object()
{
    destroy_print_state(print);
    if (wrapper != nullptr)
    {
        // The wrapper is cleared before it is deleted, so that its destructor, which calls
        // DeleteDC, finds no context and does not come back to this one.
        wrapper->m_hDC = nullptr;
        delete wrapper;
    }
    // The saved records hold their own objects and clips, so a context deleted between SaveDC and
    // RestoreDC has to let them go here. This must come before own_bitmap is released, as
    // release_attributes compares against it.
    for (dc_attributes &s : saved)
        release_attributes(s);
    release_attributes(a);
    if (cr != nullptr)
        cairo_destroy(cr);
    if (path != nullptr)
        cairo_path_destroy(path);
    // own_bitmap is left out of the holds and releases in the other methods, so this is the one
    // place where the context gives it up.
    gdi_release(own_bitmap);
}

// Makes the bitmap the target of the context and builds a new cr for it. The Cairo settings that
// must hold for drawing on this context, no antialiasing and mitred joins, are set here because a
// new cairo_t starts with the defaults.
void dc_object::set_bitmap(bitmap_object *bitmap)
{
    if (cr != nullptr)
        cairo_destroy(cr);
    // The new bitmap is held before the old one is released, so an object that is passed in while
    // already selected cannot lose its last reference in between.
    if (bitmap != own_bitmap)
        gdi_hold(bitmap);
    if (a.bitmap != nullptr && a.bitmap != own_bitmap)
        gdi_release(a.bitmap);
    a.bitmap = bitmap;
    cr = cairo_create(bitmap->surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // An ended path is kept in the surface coordinates of the old bitmap and an open one lived in
    // the old cr. Neither carries over, so selecting another bitmap ends a path bracket.
    if (path != nullptr)
    {
        cairo_path_destroy(path);
        path = nullptr;
    }
    in_path = false;
}

// Takes ownership of the region passed in; null means that nothing is clipped. The old clip is
// destroyed first, so a caller must not pass the region that is already set or one built as a view
// of it.
void dc_object::set_clip(cairo_region_t *clip)
{
    if (a.clip != nullptr)
        cairo_region_destroy(a.clip);
    a.clip = clip;
}

// Overwrites the current attributes without releasing them, so a must not own anything when this
// is called. Pen, brush, font and bitmap are shared by reference count. The clip is copied,
// because the clipping methods change a region in place and would otherwise alter both contexts.
void dc_object::copy_attributes_hold(const dc_attributes &from)
{
    a = from;
    gdi_hold(a.pen);
    gdi_hold(a.brush);
    gdi_hold(a.font);
    if (a.bitmap != own_bitmap)
        gdi_hold(a.bitmap);
    if (a.clip != nullptr)
        a.clip = cairo_region_copy(a.clip);
}

void dc_object::release_attributes(dc_attributes &attributes) noexcept
{
    gdi_release(attributes.pen);
    gdi_release(attributes.brush);
    gdi_release(attributes.font);
    if (attributes.bitmap != own_bitmap)
        gdi_release(attributes.bitmap);
    if (attributes.clip != nullptr)
        cairo_region_destroy(attributes.clip);
    // Resetting the record leaves no pointer to an object whose hold is gone. The bitmap is null
    // after this as well, so a caller that goes on using the context must put one back, as
    // RestoreDC does.
    attributes = dc_attributes{};
}

// Maps picture coordinates, with y down from the top row, to surface coordinates. The bitmap
// supplies it, since the two differ for a bottom-up one.
cairo_matrix_t device_matrix(const dc_object &dc) noexcept { return dc.a.bitmap->surface_matrix(); }

// Maps logical coordinates to surface coordinates in three steps: the world transform, the shift
// by the origins, then the bitmap's own matrix.
cairo_matrix_t logical_matrix(const dc_object &dc) noexcept
{
    cairo_matrix_t world, shift, step, total;
    const XFORM &x = dc.a.world;
    // A world transform set earlier stays stored when the graphics mode goes back to compatible;
    // it is merely left out here until the mode is advanced again.
    if (dc.a.graphics_mode == GM_ADVANCED)
        cairo_matrix_init(&world, x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    else
        cairo_matrix_init_identity(&world);
    cairo_matrix_init_translate(&shift, dc.a.viewport_org.x - dc.a.window_org.x, dc.a.viewport_org.y - dc.a.window_org.y);
    const cairo_matrix_t device = device_matrix(dc);
    // cairo_matrix_multiply applies its second argument first and its third argument after it, so
    // the order of these two calls is the order of the mapping. Swapping them would scale the
    // origins by the world transform or shift on the wrong side of a flip.
    cairo_matrix_multiply(&step, &world, &shift);
    cairo_matrix_multiply(&total, &step, &device);
    return total;
}

// Adds the context's clip region to the clip of cr. The rectangles of the region become one path,
// and cairo_clip uses up that path along with anything already in cr; callers with a path to keep
// must save it first, as dc_paint does.
void apply_clip(const dc_object &dc, cairo_t *cr)
{
    if (dc.a.clip == nullptr)
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    const int n = cairo_region_num_rectangles(dc.a.clip);
    for (int i = 0; i < n; ++i)
    {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(dc.a.clip, i, &r);
        // The region is in picture coordinates and the matrix is the identity here, so the flip
        // for a bottom-up bitmap is done on the rectangle itself.
        const RECT s = dc_surface_rect(*dc.a.bitmap, RECT{r.x, r.y, r.x + r.width, r.y + r.height});
        cairo_rectangle(cr, s.left, s.top, s.right - s.left, s.bottom - s.top);
    }
    cairo_restore(cr);
    // The clip outlives the restore of the matrix; a region of no rectangle clips everything.
    if (n == 0)
        cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
}

void set_source_color(cairo_t *cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Opens one drawing operation on the context, either on its own cr or on a cover surface of the
// same size. The bitmap is prepared before anything is drawn, and the destructor's cairo_restore
// undoes matrix, clip, source and operator, so what a drawing sets on cr does not leak into the
// next one.
dc_paint::dc_paint(dc_object &context, cairo_t *target) : dc(context), cr(target)
{
    dc.a.bitmap->prepare();
    ++dc.a.bitmap->drawings;
    cairo_save(cr);
    // The path of a path bracket lives in cr across operations; the clip is built on a path
    // of its own.
    cairo_path_t *kept = dc.in_path ? cairo_copy_path(cr) : nullptr;
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    apply_clip(dc, cr);
    if (kept != nullptr)
    {
        cairo_append_path(cr, kept);
        cairo_path_destroy(kept);
    }
    // Drawing starts in picture coordinates; a drawing that works in logical ones calls
    // use_logical itself.
    use_device();
}

// Cairo does not keep the current path in its saved state. A path left in cr therefore outlives
// the restore, which is what lets a path bracket gather points over many operations.
dc_paint::~dc_paint() { cairo_restore(cr); }

void dc_paint::use_device() noexcept
{
    const cairo_matrix_t m = device_matrix(dc);
    cairo_set_matrix(cr, &m);
}

// A matrix change does not move points already in the path, as Cairo fixes them when they are
// added. It changes the points that follow, the line width at the time of a stroke, and where a
// pattern set afterwards lies.
void dc_paint::use_logical() noexcept
{
    const cairo_matrix_t m = logical_matrix(dc);
    cairo_set_matrix(cr, &m);
}

// Tells a DIB which part of its surface is about to change. The rectangle is given in the current
// coordinates of cr, so it must be called while the matrix that built the extents is still in
// force.
void dc_paint::mark(double x1, double y1, double x2, double y2)
{
    if (!dc.a.bitmap->is_dib())
        return;
    // All four corners are mapped, since under a rotation the smallest and largest values may come
    // from any of them. A flip also swaps top and bottom, which the minimum and maximum put right.
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (int i = 0; i < 4; ++i)
    {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        l = std::min(l, xs[i]);
        r = std::max(r, xs[i]);
        t = std::min(t, ys[i]);
        b = std::max(b, ys[i]);
    }
    double cl, ct, cr2, cb;
    // Cairo reports clip extents in user coordinates, so they are read under the identity matrix
    // to compare with the mapped corners.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cl, &ct, &cr2, &cb);
    cairo_restore(cr);
    l = std::max(l, cl);
    t = std::max(t, ct);
    r = std::min(r, cr2);
    b = std::min(b, cb);
    // A drawing that lies wholly outside the clip changes nothing and is not reported.
    if (r <= l || b <= t)
        return;
    // The values are bounded before the casts because converting a double beyond the range of
    // int32_t is undefined. Floor and ceil widen the box to whole pixels, so 2.3 to 5.1 is
    // reported as 2 to 6.
    const double limit = 40000;
    dc.a.bitmap->mark(RECT{static_cast<int32_t>(std::floor(std::max(l, -limit))),
                           static_cast<int32_t>(std::floor(std::max(t, -limit))),
                           static_cast<int32_t>(std::ceil(std::min(r, limit))),
                           static_cast<int32_t>(std::ceil(std::min(b, limit)))});
}

// Must run before the fill or clip that uses up the path, since the extents are taken from the
// path still in cr.
void dc_paint::mark_fill()
{
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    mark(x1, y1, x2, y2);
}

// The extents depend on the line width, caps and joins in force, so this is called after those are
// set and before the stroke uses up the path.
void dc_paint::mark_stroke()
{
    double x1, y1, x2, y2;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    // Non-antialiased strokes may touch the pixel beyond a fractional edge.
    mark(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
}

// Runs a drawing callback under the current mix mode. R2_COPYPEN goes straight to the context's
// cr; other modes draw on a separate cover that is mixed into the bitmap afterwards. Inside a path
// bracket the callback just adds to the path, so it goes to dc.cr whatever the mode and even under
// R2_NOP.
void dc_draw(dc_object &dc, void (*draw)(dc_paint &, void *), void *context)
{
    if (dc.a.rop2 == R2_NOP && !dc.in_path)
        return;
    if (dc.a.rop2 == R2_COPYPEN || dc.in_path)
    {
        dc_paint p(dc, dc.cr);
        draw(p, context);
        return;
    }
    // Other mixes: the coverage of the drawing in its own colours, then mixed pixel by pixel.
    bitmap_object &b = *dc.a.bitmap;
    // A new ARGB32 surface is fully transparent, so a pixel with alpha afterwards is one that the
    // drawing touched, and its colour is the pen operand of the mix. The gaps of a hatch brush in
    // transparent mode have no alpha and leave the destination alone.
    cairo_surface_t *cover = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
    cairo_t *cc = cairo_create(cover);
    cairo_set_antialias(cc, CAIRO_ANTIALIAS_NONE);
    {
        // The inner block ends the dc_paint, and with it the cairo_restore on cc, before cc is
        // destroyed.
        dc_paint p(dc, cc);
        draw(p, context);
    }
    cairo_destroy(cc);
    // Cairo may keep pending work away from the pixel memory. Both surfaces are flushed before
    // their bytes are read or written, and the changed one is marked dirty after the loop.
    cairo_surface_flush(cover);
    cairo_surface_flush(b.surface);
    const uint8_t *cd = cairo_image_surface_get_data(cover);
    const int cs = cairo_image_surface_get_stride(cover);
    uint8_t *td = cairo_image_surface_get_data(b.surface);
    const int ts = cairo_image_surface_get_stride(b.surface);
    // The box starts inside out, so the first touched pixel sets all four sides.
    RECT box{b.width, b.height, 0, 0};
    for (int y = 0; y < b.height; ++y)
    {
        const auto *in = reinterpret_cast<const uint32_t *>(cd + static_cast<size_t>(y) * cs);
        auto *out = reinterpret_cast<uint32_t *>(td + static_cast<size_t>(y) * ts);
        for (int x = 0; x < b.width; ++x)
            if ((in[x] >> 24) >= 128)
            {
                // The top byte of the destination is kept, as the mix is defined for the three
                // colour channels alone.
                out[x] = (out[x] & 0xFF000000u) | dc_rop2(dc.a.rop2, in[x] & 0xFFFFFF, out[x]);
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    }
    cairo_surface_mark_dirty(b.surface);
    cairo_surface_destroy(cover);
    b.mark(box);
}

// Builds the pattern of a brush in picture coordinates; the caller owns the result. Null means
// that there is nothing to paint, either because there is no brush or because it is the null
// brush.
cairo_pattern_t *brush_pattern(const dc_attributes &a, const brush_object *brush)
{
    if (brush == nullptr || brush->style == BS_NULL)
        return nullptr;
    if (brush->style == BS_SOLID)
        return cairo_pattern_create_rgb(GetRValue(brush->color) / 255.0, GetGValue(brush->color) / 255.0,
                                        GetBValue(brush->color) / 255.0);
    cairo_surface_t *tile = nullptr;
    if (brush->style == BS_HATCHED)
    {
        tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        uint8_t *data = cairo_image_surface_get_data(tile);
        const int stride = cairo_image_surface_get_stride(tile);
        const uint32_t ink = 0xFF000000u | dc_rgb_word(brush->color);
        // The gaps of a hatch take the background colour in opaque mode and stay transparent
        // otherwise. The tile is built anew on each call, so a change of background colour or mode
        // shows in the next fill.
        const uint32_t gap = a.bk_mode == OPAQUE ? 0xFF000000u | dc_rgb_word(a.bk_color) : 0u;
        for (int y = 0; y < 8; ++y)
        {
            auto *row = reinterpret_cast<uint32_t *>(data + y * stride);
            for (int x = 0; x < 8; ++x)
                row[x] = dc_hatch_ink(brush->hatch, x, y) ? ink : gap;
        }
        cairo_surface_mark_dirty(tile);
    }
    else
        tile = cairo_surface_reference(brush->pattern);
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Picture coordinates to tile coordinates: the tile starts at the brush origin.
    cairo_matrix_t m;
    // A pattern matrix maps from the drawing to the tile, hence the minus signs: with a brush
    // origin of x = 3, picture column 3 reads tile column 0 and column 11 reads it again.
    cairo_matrix_init_translate(&m, -a.brush_org.x, -a.brush_org.y);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

// Answers false and sets no source when the brush paints nothing. Otherwise the matrix of cr is
// left at picture coordinates, and a caller working in logical ones has to set its own again.
bool set_brush_source(dc_paint &p, const brush_object *brush)
{
    cairo_pattern_t *pattern = brush_pattern(p.dc.a, brush);
    if (pattern == nullptr)
        return false;
    // Cairo ties a pattern to the matrix in force when the source is set. Setting it in picture
    // coordinates keeps the pixels of a hatch or pattern brush unscaled and fixed to the brush
    // origin under any world transform.
    p.use_device();
    cairo_set_source(p.cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

namespace
{
// Indexed by pen style, from PS_SOLID at 0 to PS_DASHDOTDOT at 4. The entries alternate between
// drawn and blank lengths, and dc_dash_count tells how many of them belong to the style.
const double dc_dash[5][6] = {{0}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
const int dc_dash_count[5] = {0, 2, 2, 4, 6};

// Whether the pen draws 1-pixel lines on the pixel grid: cosmetic ones, and geometric ones of
// width 1 while no world transform can widen them.
bool dc_thin_pen(const dc_object &dc, const pen_object *pen) noexcept
{
    // In compatible graphics mode a geometric pen of width 1 counts as thin, since logical units
    // and pixels have the same size there.
    return pen != nullptr && pen->width <= 1 && (!pen->geometric || dc.a.graphics_mode != GM_ADVANCED);
}

// Strokes cr's path (built in logical coordinates) with the selected pen.
void dc_stroke_path(dc_paint &p)
{
    const pen_object *pen = p.dc.a.pen;
    cairo_t *cr = p.cr;
    if (pen == nullptr || pen->style == PS_NULL)
    {
        // The null pen still uses up the path, as a stroke would; otherwise the outline would
        // remain in cr and join the next drawing.
        cairo_new_path(cr);
        return;
    }
    // Cosmetic widths are pixels whatever the transform; geometric ones are logical units.
    const double width = std::max(pen->width, 1);
    // The path is already fixed, so the change of matrix affects just the pen's width and dashes.
    if (!pen->geometric)
        p.use_device();
    cairo_set_line_width(cr, width);
    // A thin line ends flat because dc_thin_segment has placed its ends exactly. A round or square
    // cap would bring back the last pixel that it leaves out.
    if (dc_thin_pen(p.dc, pen))
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    else
        cairo_set_line_cap(cr, pen->end_cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                               : pen->end_cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, pen->join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                            : pen->join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                         : (width <= 1 ? CAIRO_LINE_JOIN_MITER
                                                                       : CAIRO_LINE_JOIN_ROUND));
    std::vector<double> dashes;
    if (pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT)
    {
        // Dashes of a geometric pen grow with its width: PS_DASH at width 3 draws 54 units and
        // leaves 18 blank. The user dashes below are taken as the pen holds them.
        const double scale = pen->geometric ? width : 1.0;
        for (int i = 0; i < dc_dash_count[pen->style]; ++i)
            dashes.push_back(dc_dash[pen->style][i] * scale);
    }
    else if (pen->style == PS_ALTERNATE)
        dashes = {1, 1};
    else if (pen->style == PS_USERSTYLE)
        dashes = pen->user_dashes;
    const bool dashed = !dashes.empty();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (dashed && p.dc.a.bk_mode == OPAQUE)
    {
        // The gaps of a styled line show the background colour.
        cairo_set_matrix(cr, &m);
        set_source_color(cr, p.dc.a.bk_color);
        cairo_set_dash(cr, nullptr, 0, 0);
        // The whole line is first drawn solid in the background colour and keeps its path; the
        // dashes in the pen's colour then go over it, so the blanks are what remains visible of
        // the first stroke.
        cairo_stroke_preserve(cr);
    }
    cairo_set_matrix(cr, &m);
    // Marked before the dashes are set, while the path is still there.
    p.mark_stroke();
    set_source_color(cr, pen->color);
    if (dashed)
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Fills cr's path (built in logical coordinates) with the selected brush and keeps the path.
void dc_fill_path_preserve(dc_paint &p)
{
    // The path is taken out and put back under the same matrix m, so its points land where they
    // were, whatever matrix set_brush_source leaves behind. It is put back even when there is no
    // brush to fill with, because callers go on to stroke it.
    cairo_path_t *path = cairo_copy_path(p.cr);
    cairo_matrix_t m;
    cairo_get_matrix(p.cr, &m);
    cairo_new_path(p.cr);
    const bool filled = set_brush_source(p, p.dc.a.brush);
    cairo_set_matrix(p.cr, &m);
    cairo_append_path(p.cr, path);
    cairo_path_destroy(path);
    if (!filled)
        return;
    // The fill mode matters where outlines overlap or cross: WINDING also fills parts that are
    // enclosed twice in the same direction, and the alternate mode leaves them open.
    cairo_set_fill_rule(p.cr, p.dc.a.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    p.mark_fill();
    cairo_fill_preserve(p.cr);
}

// One thin segment that covers its first pixel and leaves out its last: moved back by half a
// pixel along its larger axis.
void dc_thin_segment(cairo_t *cr, POINT a, POINT b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Dividing by the longer axis gives a step of one pixel along that axis. From (2, 5) to (6, 5)
    // the shift is half a pixel in x, so the line runs from x 2.0 to 6.0 at y 5.5 and covers
    // columns 2 to 5. Drawn the other way, from 6 to 2, it runs from 7.0 to 3.0 and covers 6 to 3.
    const double span = std::max(std::abs(dx), std::abs(dy));
    // A segment without length has no direction and covers no pixel; returning here also avoids
    // the division by zero.
    if (span == 0)
        return;
    const double ux = dx / span * 0.5, uy = dy / span * 0.5;
    cairo_move_to(cr, a.x + 0.5 - ux, a.y + 0.5 - uy);
    cairo_line_to(cr, b.x + 0.5 - ux, b.y + 0.5 - uy);
}

// The lines of a polyline as cr's path. Thin pens draw each segment on its own so that every
// segment leaves out its last pixel, as the first pixel of the next one follows.
void dc_polyline_path(dc_paint &p, const POINT *points, int count, bool closed)
{
    // Inside a path bracket the points are recorded exactly and joined, because the pen is chosen
    // when the path is stroked and the path may also be filled or used as a clip.
    const bool thin = dc_thin_pen(p.dc, p.dc.a.pen) && !p.dc.in_path;
    if (thin)
    {
        // Thin segments are placed in device pixels after the logical transform of their ends.
        cairo_matrix_t m = logical_matrix(p.dc);
        const cairo_matrix_t dev = device_matrix(p.dc);
        cairo_matrix_t dev_inv = dev;
        cairo_matrix_invert(&dev_inv);
        cairo_matrix_t to_picture;
        // logical_matrix ends with the bitmap's own matrix; multiplying by its inverse takes that
        // step off again and leaves logical to picture coordinates. The points can then be rounded
        // to picture pixels and drawn under use_device, which applies the bitmap's matrix once.
        cairo_matrix_multiply(&to_picture, &m, &dev_inv);
        auto map = [&](POINT q) {
            double x = q.x, y = q.y;
            cairo_matrix_transform_point(&to_picture, &x, &y);
            return POINT{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
        };
        p.use_device();
        for (int i = 0; i + 1 < count; ++i)
            dc_thin_segment(p.cr, map(points[i]), map(points[i + 1]));
        // With two points the closing segment would just run back over the first one, so it is
        // drawn from three points on.
        if (closed && count > 2)
            dc_thin_segment(p.cr, map(points[count - 1]), map(points[0]));
        return;
    }
    // A wide pen needs real joins between its segments, so the lines form one connected figure
    // here. Half a unit moves the points from pixel corners to pixel centres. The matrix is left
    // at logical coordinates, where the thin branch leaves it at picture ones.
    p.use_logical();
    const double offset = p.dc.in_path ? 0.0 : 0.5;
    cairo_move_to(p.cr, points[0].x + offset, points[0].y + offset);
    for (int i = 1; i < count; ++i)
        cairo_line_to(p.cr, points[i].x + offset, points[i].y + offset);
    if (closed)
        cairo_close_path(p.cr);
}
} // namespace

// --- CDC: life ------------------------------------------------------------------------------------

CDC::~CDC() { DeleteDC(); }

// The context passed in is not consulted. The new one starts on its own 1 by 1 bitmap, so a caller
// selects a bitmap before drawing anything larger. Fails if this CDC already has a context.
bool CDC::CreateCompatibleDC(CDC *)
{
    if (m_hDC != nullptr)
        return false;
    m_hDC = new dc_object;
    m_hDC->owner = this;
    return true;
}

bool CDC::CreateWindowDC(HWND window)
{
    // The picture is looked up first, so that a window without one leaves this CDC as it was.
    // Drawing then goes directly into the window's bitmap, which the context holds but does not
    // own.
    CBitmap *picture = window_picture(window);
    if (picture == nullptr || !CreateCompatibleDC(nullptr))
        return false;
    SelectObject(picture);
    return true;
}

// Finds a CDC for a bare handle. A CDC that has attached or created the context comes first;
// failing that, one wrapper is made on demand, kept in the context and deleted with it. Callers
// get the same pointer on repeated calls and must not delete it.
CDC *CDC::FromHandle(HDC dc)
{
    if (dc == nullptr)
        return nullptr;
    if (dc->owner != nullptr)
        return dc->owner;
    if (dc->wrapper == nullptr)
    {
        dc->wrapper = new CDC;
        dc->wrapper->m_hDC = dc;
    }
    return dc->wrapper;
}

bool CDC::Attach(HDC dc) noexcept
{
    if (m_hDC != nullptr || dc == nullptr)
        return false;
    m_hDC = dc;
    // The first CDC to attach becomes the owner that FromHandle answers. A second one can use the
    // handle but does not replace it, and the wrapper is never recorded as owner, since the
    // context deletes the wrapper itself.
    if (dc->owner == nullptr && dc->wrapper != this)
        dc->owner = this;
    return true;
}

HDC CDC::Detach() noexcept
{
    HDC dc = m_hDC;
    if (dc != nullptr && dc->owner == this)
        dc->owner = nullptr;
    m_hDC = nullptr;
    return dc;
}

// The CDC lets go of the handle before the context is deleted, so that m_hDC is null by the time
// the context's destructor runs and a second call does nothing.
bool CDC::DeleteDC() noexcept
{
    HDC dc = Detach();
    if (dc == nullptr)
        return false;
    // The permanent owner of FromHandle only forgets the context; its owner deletes it.
    if (dc->wrapper == this)
        return true;
    delete dc;
    return true;
}

// --- CDC: objects ---------------------------------------------------------------------------------

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    dc_object *dc = m_hDC;
    if (dc == nullptr || object == nullptr)
        return nullptr;
    HGDIOBJ previous = nullptr;
    switch (object->kind)
    {
    case gdi_kind::pen:
        previous = dc->a.pen;
        // The new object is held before the previous one is released below. If both are the same
        // object, the count goes up and down again and never reaches zero.
        gdi_hold(object);
        dc->a.pen = static_cast<pen_object *>(object);
        break;
    case gdi_kind::brush:
        previous = dc->a.brush;
        gdi_hold(object);
        dc->a.brush = static_cast<brush_object *>(object);
        break;
    case gdi_kind::font:
        previous = dc->a.font;
        gdi_hold(object);
        dc->a.font = static_cast<font_object *>(object);
        break;
    case gdi_kind::bitmap:
    {
        previous = dc->a.bitmap;
        // Selecting the same bitmap again must not reach set_bitmap, which would drop an open or
        // ended path along with cr.
        if (object == previous)
            return previous;
        // Worked out before set_bitmap, because that call gives up the context's hold and may
        // delete the object. The context's own bitmap cannot die this way, and its handle may be
        // given out so that a caller can select it back later.
        const bool dies = previous != dc->own_bitmap && previous->owner == nullptr &&
                          previous->references.load(std::memory_order_acquire) == 1;
        dc->set_bitmap(static_cast<bitmap_object *>(object));
        return dies ? nullptr : previous;
    }
    // A region is not kept as a selected object: its contents are copied into the clip, and the
    // caller may delete it at once. The result is the region type cast to a handle, not a pointer
    // that may be dereferenced.
    case gdi_kind::region: {
        CRgn *owner = CRgn::FromHandle(object);
        int type = RGN_ERROR;
        if (owner != nullptr)
            type = SelectClipRgn(owner);
        else
        {
            dc->set_clip(cairo_region_copy(static_cast<region_object *>(object)->region));
            type = region_type(dc->a.clip);
        }
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(type));
    }
    }
    // The previous object's hold by this context goes; it lives on while its owner keeps it. One
    // whose owner went while it was selected dies here, and no handle to it is given out.
    const bool dies = !previous->stock && previous->owner == nullptr &&
                      previous->references.load(std::memory_order_acquire) == 1;
    gdi_release(previous);
    return dies ? nullptr : previous;
}

CPen *CDC::SelectObject(CPen *pen) { return CPen::FromHandle(SelectObject(pen != nullptr ? pen->m_hObject : nullptr)); }
CBrush *CDC::SelectObject(CBrush *brush)
{
    return CBrush::FromHandle(SelectObject(brush != nullptr ? brush->m_hObject : nullptr));
}
CFont *CDC::SelectObject(CFont *font)
{
    return CFont::FromHandle(SelectObject(font != nullptr ? font->m_hObject : nullptr));
}
CBitmap *CDC::SelectObject(CBitmap *bitmap)
{
    return CBitmap::FromHandle(SelectObject(bitmap != nullptr ? bitmap->m_hObject : nullptr));
}
CGdiObject *CDC::SelectObject(CGdiObject *object)
{
    // Regions take a separate way, because SelectObject answers a region type for them, which
    // FromHandle would take for a real object.
    if (object != nullptr && object->m_hObject != nullptr && object->m_hObject->kind == gdi_kind::region)
    {
        SelectClipRgn(static_cast<CRgn *>(object));
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(object != nullptr ? object->m_hObject : nullptr));
}
CGdiObject *CDC::SelectStockObject(int index)
{
    gdi_object *stock = stock_object(index);
    return stock != nullptr ? CGdiObject::FromHandle(SelectObject(stock)) : nullptr;
}
CPen *CDC::GetCurrentPen() const noexcept { return m_hDC != nullptr ? CPen::FromHandle(m_hDC->a.pen) : nullptr; }
CBrush *CDC::GetCurrentBrush() const noexcept
{
    return m_hDC != nullptr ? CBrush::FromHandle(m_hDC->a.brush) : nullptr;
}
CFont *CDC::GetCurrentFont() const noexcept { return m_hDC != nullptr ? CFont::FromHandle(m_hDC->a.font) : nullptr; }
CBitmap *CDC::GetCurrentBitmap() const noexcept
{
    return m_hDC != nullptr ? CBitmap::FromHandle(m_hDC->a.bitmap) : nullptr;
}

// --- CDC: attributes ------------------------------------------------------------------------------

#define ORVA_DC_SETTER(type, name, field)                                                                              \
    type CDC::Set##name(type value) noexcept                                                                           \
    {                                                                                                                  \
        if (m_hDC == nullptr)                                                                                          \
            return type{};                                                                                             \
        type old = m_hDC->a.field;                                                                                     \
        m_hDC->a.field = value;                                                                                        \
        return old;                                                                                                    \
    }
// The setters store the value as given, without a range check, and answer the value they replace,
// or zero without a context. The new value takes effect with the next drawing, since the drawing
// code reads the attributes afresh for each operation.
ORVA_DC_SETTER(COLORREF, TextColor, text_color)
ORVA_DC_SETTER(COLORREF, BkColor, bk_color)
ORVA_DC_SETTER(int, BkMode, bk_mode)
ORVA_DC_SETTER(int, ROP2, rop2)
ORVA_DC_SETTER(UINT, TextAlign, text_align)
ORVA_DC_SETTER(int, PolyFillMode, fill_mode)
ORVA_DC_SETTER(int, StretchBltMode, stretch_mode)
ORVA_DC_SETTER(int, GraphicsMode, graphics_mode)
#undef ORVA_DC_SETTER

COLORREF CDC::GetTextColor() const noexcept { return m_hDC != nullptr ? m_hDC->a.text_color : 0; }
COLORREF CDC::GetBkColor() const noexcept { return m_hDC != nullptr ? m_hDC->a.bk_color : 0; }
int CDC::GetBkMode() const noexcept { return m_hDC != nullptr ? m_hDC->a.bk_mode : 0; }
int CDC::GetROP2() const noexcept { return m_hDC != nullptr ? m_hDC->a.rop2 : 0; }
UINT CDC::GetTextAlign() const noexcept { return m_hDC != nullptr ? m_hDC->a.text_align : 0; }
int CDC::GetGraphicsMode() const noexcept { return m_hDC != nullptr ? m_hDC->a.graphics_mode : 0; }

namespace
{
// The origin setters answer the origin they replace.
CPoint replace_origin(POINT &origin, int x, int y) noexcept
{
    const CPoint old = origin;
    origin = POINT{x, y};
    return old;
}
} // namespace

// The brush origin is in picture coordinates and does not move with the viewport or window origin.
// To keep a pattern aligned to a scrolled content, it has to be set along with them.
CPoint CDC::SetBrushOrg(int x, int y) noexcept
{
    return m_hDC != nullptr ? replace_origin(m_hDC->a.brush_org, x, y) : CPoint();
}
CPoint CDC::GetBrushOrg() const noexcept { return m_hDC != nullptr ? CPoint(m_hDC->a.brush_org) : CPoint(); }

int CDC::GetDeviceCaps(int index) const noexcept
{
    // A printing context answers from its printer. Otherwise the values describe the selected
    // bitmap, so a memory context with no bitmap selected answers 1 for HORZRES and VERTRES.
    if (m_hDC != nullptr && m_hDC->print != nullptr)
        return printer_device_caps(*m_hDC->print, index);
    switch (index)
    {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case HORZRES:
        return m_hDC != nullptr ? m_hDC->a.bitmap->width : 0;
    case VERTRES:
        return m_hDC != nullptr ? m_hDC->a.bitmap->height : 0;
    default:
        return 0;
    }
}

CPoint CDC::SetViewportOrg(int x, int y) noexcept
{
    return m_hDC != nullptr ? replace_origin(m_hDC->a.viewport_org, x, y) : CPoint();
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) noexcept
{
    const CPoint old = GetViewportOrg();
    SetViewportOrg(old.x + dx, old.y + dy);
    return old;
}
CPoint CDC::GetViewportOrg() const noexcept { return m_hDC != nullptr ? CPoint(m_hDC->a.viewport_org) : CPoint(); }
CPoint CDC::SetWindowOrg(int x, int y) noexcept
{
    return m_hDC != nullptr ? replace_origin(m_hDC->a.window_org, x, y) : CPoint();
}
CPoint CDC::GetWindowOrg() const noexcept { return m_hDC != nullptr ? CPoint(m_hDC->a.window_org) : CPoint(); }

bool CDC::SetWorldTransform(const XFORM *xform) noexcept
{
    // A world transform can be set in advanced mode alone; SetGraphicsMode(GM_ADVANCED) must come
    // first.
    if (m_hDC == nullptr || xform == nullptr || m_hDC->a.graphics_mode != GM_ADVANCED)
        return false;
    m_hDC->a.world = *xform;
    return true;
}
bool CDC::GetWorldTransform(XFORM *xform) const noexcept
{
    if (m_hDC == nullptr || xform == nullptr)
        return false;
    *xform = m_hDC->a.world;
    return true;
}
bool CDC::ModifyWorldTransform(const XFORM *xform, int mode) noexcept
{
    if (m_hDC == nullptr || m_hDC->a.graphics_mode != GM_ADVANCED)
        return false;
    // The identity needs no xform, so it is handled before the null test.
    if (mode == MWT_IDENTITY)
    {
        m_hDC->a.world = XFORM{1, 0, 0, 1, 0, 0};
        return true;
    }
    if (xform == nullptr || (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY))
        return false;
    const XFORM &w = m_hDC->a.world;
    // The product a times b applies a first. With a world that doubles and an xform that moves by
    // 10, MWT_LEFTMULTIPLY moves first and gives eDx = 10 * 2 = 20; MWT_RIGHTMULTIPLY doubles
    // first and gives eDx = 10.
    const XFORM &a = mode == MWT_LEFTMULTIPLY ? *xform : w;
    const XFORM &b = mode == MWT_LEFTMULTIPLY ? w : *xform;
    // w, a or b refers to the world being replaced. The new XFORM is complete before it is
    // assigned, so no element is computed from one already changed.
    m_hDC->a.world = XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,
                           a.eM11 * b.eM12 + a.eM12 * b.eM22,
                           a.eM21 * b.eM11 + a.eM22 * b.eM21,
                           a.eM21 * b.eM12 + a.eM22 * b.eM22,
                           a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx,
                           a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
    return true;
}

// Pushes a copy of the attributes with holds of its own, and answers the level, counted from 1,
// that RestoreDC takes. Paths are not part of the record.
int CDC::SaveDC()
{
    if (m_hDC == nullptr)
        return 0;
    dc_attributes copy = m_hDC->a;
    gdi_hold(copy.pen);
    gdi_hold(copy.brush);
    gdi_hold(copy.font);
    if (copy.bitmap != m_hDC->own_bitmap)
        gdi_hold(copy.bitmap);
    // The clip needs a real copy, as IntersectClipRect, ExcludeClipRect and SelectClipRgn change
    // the current region in place and would otherwise change the saved one too.
    if (copy.clip != nullptr)
        copy.clip = cairo_region_copy(copy.clip);
    m_hDC->saved.push_back(copy);
    return static_cast<int>(m_hDC->saved.size());
}

// Goes back to a saved level and drops that level and those above it. A positive number is the
// level itself; a negative one counts back from the latest.
bool CDC::RestoreDC(int saved)
{
    if (m_hDC == nullptr)
        return false;
    dc_object &dc = *m_hDC;
    const int count = static_cast<int>(dc.saved.size());
    // With three levels saved, -1 means level 3 and -3 means level 1. Zero gives target 0 and is
    // refused by the range test below.
    const int target = saved < 0 ? count + saved + 1 : saved;
    if (target < 1 || target > count)
        return false;
    while (static_cast<int>(dc.saved.size()) > target)
    {
        dc.release_attributes(dc.saved.back());
        dc.saved.pop_back();
    }
    dc_attributes restored = dc.saved.back();
    dc.saved.pop_back();
    // The record holds its objects; the current ones are let go, the bitmap through set_bitmap.
    bitmap_object *current = dc.a.bitmap;
    // Putting own_bitmap in the current bitmap's place makes release_attributes leave the bitmap
    // alone. The current one is still the target of cr and may be the last reference, so it is
    // exchanged through set_bitmap afterwards.
    dc.a.bitmap = dc.own_bitmap;
    dc.release_attributes(dc.a);
    dc.a = restored;
    dc.a.bitmap = current;
    // If the bitmap did not change, cr stays as it is, and with it an open or ended path.
    if (restored.bitmap != current)
        dc.set_bitmap(restored.bitmap);
    // The record came with a hold on its bitmap. set_bitmap has taken another, or the current hold
    // stays in place, so one too many remains and goes here.
    if (restored.bitmap != dc.own_bitmap)
        gdi_release(restored.bitmap);
    return true;
}

// --- CDC: clipping --------------------------------------------------------------------------------

int CDC::SelectClipRgn(CRgn *region) { return SelectClipRgn(region, RGN_COPY); }

// Combines a region with the clip and answers the type of the result. A null region with RGN_COPY
// removes the clip; with other modes it is an error and leaves the clip unchanged.
int CDC::SelectClipRgn(CRgn *region, int mode)
{
    if (m_hDC == nullptr)
        return RGN_ERROR;
    auto *r = region != nullptr ? dc_handle_as<region_object>(region->m_hObject, gdi_kind::region) : nullptr;
    if (r == nullptr)
    {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        m_hDC->set_clip(nullptr);
        return SIMPLEREGION;
    }
    // Works on a copy, so the caller's region is neither moved by the origin nor tied to the clip.
    cairo_region_t *given = cairo_region_copy(r->region);
    // Regions are given in device coordinates less the viewport origin.
    cairo_region_translate(given, m_hDC->a.viewport_org.x, m_hDC->a.viewport_org.y);
    if (mode == RGN_COPY || m_hDC->a.clip == nullptr)
    {
        if (mode != RGN_COPY && mode != RGN_AND && mode != RGN_OR)
        {
            // Combining with "no clip" means combining with the whole bitmap.
            const cairo_rectangle_int_t all{0, 0, m_hDC->a.bitmap->width, m_hDC->a.bitmap->height};
            cairo_region_t *whole = cairo_region_create_rectangle(&all);
            if (mode == RGN_XOR)
                cairo_region_xor(whole, given);
            else
                cairo_region_subtract(whole, given);
            cairo_region_destroy(given);
            given = whole;
        }
        else if (mode == RGN_OR && m_hDC->a.clip == nullptr)
        {
            cairo_region_destroy(given);
            return SIMPLEREGION;
        }
        // set_clip takes given over; it must not be destroyed on this way out.
        m_hDC->set_clip(given);
        return region_type(given);
    }
    // From here on the context's own region is changed in place, and given is just an operand that
    // is destroyed at the end.
    cairo_region_t *clip = m_hDC->a.clip;
    switch (mode)
    {
    case RGN_AND:
        cairo_region_intersect(clip, given);
        break;
    case RGN_OR:
        cairo_region_union(clip, given);
        break;
    case RGN_XOR:
        cairo_region_xor(clip, given);
        break;
    case RGN_DIFF:
        cairo_region_subtract(clip, given);
        break;
    default:
        cairo_region_destroy(given);
        return RGN_ERROR;
    }
    cairo_region_destroy(given);
    return region_type(clip);
}

namespace
{
// Turns "no clip" into a real region of the bitmap's size, because an intersection or subtraction
// needs something to work on. The region belongs to the context and must not be destroyed by the
// caller.
cairo_region_t *dc_clip_or_all(dc_object &dc)
{
    if (dc.a.clip == nullptr)
    {
        const cairo_rectangle_int_t all{0, 0, dc.a.bitmap->width, dc.a.bitmap->height};
        dc.set_clip(cairo_region_create_rectangle(&all));
    }
    return dc.a.clip;
}
// Moves a logical box to picture coordinates by the origins; the world transform is not applied.
// The corners may come in either order: left 10 and right 4 with a shift of 5 give x = 9 and width
// 6.
cairo_rectangle_int_t dc_device_box(const dc_object &dc, int left, int top, int right, int bottom)
{
    const int dx = dc.a.viewport_org.x - dc.a.window_org.x, dy = dc.a.viewport_org.y - dc.a.window_org.y;
    const int l = std::min(left, right) + dx, t = std::min(top, bottom) + dy;
    return cairo_rectangle_int_t{l, t, std::abs(right - left), std::abs(bottom - top)};
}
} // namespace

// Shrinks the clip and never widens it; to make it larger again, a caller restores a saved state
// or sets the clip anew.
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (m_hDC == nullptr)
        return RGN_ERROR;
    cairo_region_t *clip = dc_clip_or_all(*m_hDC);
    const cairo_rectangle_int_t box = dc_device_box(*m_hDC, left, top, right, bottom);
    cairo_region_intersect_rectangle(clip, &box);
    return region_type(clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (m_hDC == nullptr)
        return RGN_ERROR;
    cairo_region_t *clip = dc_clip_or_all(*m_hDC);
    const cairo_rectangle_int_t box = dc_device_box(*m_hDC, left, top, right, bottom);
    cairo_region_subtract_rectangle(clip, &box);
    return region_type(clip);
}

int CDC::GetClipBox(LPRECT rect) const
{
    if (m_hDC == nullptr || rect == nullptr)
        return RGN_ERROR;
    const dc_object &dc = *m_hDC;
    const int dx = dc.a.viewport_org.x - dc.a.window_org.x, dy = dc.a.viewport_org.y - dc.a.window_org.y;
    // Starts as the whole bitmap and is the answer when there is no clip. Otherwise the clip is
    // cut to the bitmap first, as a region set with SelectClipRgn may reach beyond it.
    cairo_rectangle_int_t e{0, 0, dc.a.bitmap->width, dc.a.bitmap->height};
    int type = SIMPLEREGION;
    if (dc.a.clip != nullptr)
    {
        cairo_region_t *visible = cairo_region_copy(dc.a.clip);
        cairo_region_intersect_rectangle(visible, &e);
        cairo_region_get_extents(visible, &e);
        type = region_type(visible);
        cairo_region_destroy(visible);
    }
    *rect = RECT{e.x - dx, e.y - dy, e.x + e.width - dx, e.y + e.height - dy};
    return type;
}

bool CDC::PtVisible(int x, int y) const
{
    if (m_hDC == nullptr)
        return false;
    const dc_object &dc = *m_hDC;
    // The test is made in picture coordinates against the bitmap first. GetPixel relies on this: a
    // point that passes lies within the pixel memory.
    const int px = x + dc.a.viewport_org.x - dc.a.window_org.x, py = y + dc.a.viewport_org.y - dc.a.window_org.y;
    if (px < 0 || py < 0 || px >= dc.a.bitmap->width || py >= dc.a.bitmap->height)
        return false;
    return dc.a.clip == nullptr || cairo_region_contains_point(dc.a.clip, px, py);
}

// --- CDC: lines and shapes ------------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y) noexcept
{
    if (m_hDC == nullptr)
        return {};
    const CPoint old = m_hDC->a.position;
    m_hDC->a.position = POINT{x, y};
    // In a path bracket the move starts a new figure in cr at once, so that the next LineTo
    // continues from here.
    if (m_hDC->in_path)
    {
        dc_paint p(*m_hDC, m_hDC->cr);
        p.use_logical();
        cairo_move_to(m_hDC->cr, x, y);
    }
    return old;
}

CPoint CDC::GetCurrentPosition() const noexcept { return m_hDC != nullptr ? CPoint(m_hDC->a.position) : CPoint(); }

bool CDC::LineTo(int x, int y)
{
    if (m_hDC == nullptr)
        return false;
    const POINT points[2] = {m_hDC->a.position, POINT{x, y}};
    m_hDC->a.position = points[1];
    if (m_hDC->in_path)
    {
        dc_paint p(*m_hDC, m_hDC->cr);
        p.use_logical();
        // When the bracket has no point yet, the line starts at the position kept in the
        // attributes, which may come from a MoveTo made before BeginPath.
        if (!cairo_has_current_point(p.cr))
            cairo_move_to(p.cr, points[0].x, points[0].y);
        cairo_line_to(p.cr, x, y);
        return true;
    }
    // Polyline does not touch the current position, which was updated above. The path case cannot
    // use it, because Polyline starts with a move and would break the figure into separate pieces.
    return Polyline(points, 2);
}

bool CDC::Polyline(const POINT *points, int count)
{
    if (m_hDC == nullptr || points == nullptr || count < 2)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        // The same callback serves both cases: inside a path bracket it stops after adding the
        // lines, otherwise it strokes them.
        dc_polyline_path(p, points, count, false);
        if (!p.dc.in_path)
            dc_stroke_path(p);
    });
    return true;
}

bool CDC::PolyPolyline(const POINT *points, const DWORD *counts, int polylines)
{
    if (points == nullptr || counts == nullptr)
        return false;
    for (int i = 0; i < polylines; ++i)
    {
        // A polyline with fewer than two points is refused by Polyline and skipped, but its points
        // are still stepped over, so those that follow are read from the right place.
        Polyline(points, static_cast<int>(counts[i]));
        points += counts[i];
    }
    return true;
}

bool CDC::Polygon(const POINT *points, int count)
{
    const int counts[1] = {count};
    return PolyPolygon(points, counts, 1);
}

// Puts all polygons into one path and fills it once, so the fill mode also decides about areas
// where separate polygons overlap. Drawing them one by one would paint such areas twice and lose
// the holes of the alternate mode.
bool CDC::PolyPolygon(const POINT *points, const int *counts, int polygons)
{
    if (m_hDC == nullptr || points == nullptr || counts == nullptr || polygons <= 0)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        // The fill covers the pixels whose centres lie inside the outline through the vertices'
        // pixel centres; the pen is drawn over it.
        p.use_logical();
        const double offset = p.dc.in_path ? 0.0 : 0.5;
        const POINT *q = points;
        for (int i = 0; i < polygons; ++i)
        {
            if (counts[i] >= 2)
            {
                cairo_move_to(p.cr, q[0].x + offset, q[0].y + offset);
                for (int k = 1; k < counts[i]; ++k)
                    cairo_line_to(p.cr, q[k].x + offset, q[k].y + offset);
                cairo_close_path(p.cr);
            }
            // Polygons of one point or none are not drawn, but their points are passed over; a
            // negative count moves nothing.
            q += std::max(counts[i], 0);
        }
        if (p.dc.in_path)
            return;
        dc_fill_path_preserve(p);
        // The fill outline is continuous, while thin pens need segments placed pixel by pixel. So
        // the path is dropped and built again for them; wider pens stroke the outline that the
        // fill has kept.
        if (dc_thin_pen(p.dc, p.dc.a.pen))
        {
            cairo_new_path(p.cr);
            const POINT *r = points;
            for (int i = 0; i < polygons; ++i)
            {
                if (counts[i] >= 2)
                    dc_polyline_path(p, r, counts[i], true);
                r += std::max(counts[i], 0);
            }
        }
        dc_stroke_path(p);
    });
    return true;
}

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (m_hDC == nullptr)
        return false;
    // The corners may come in any order; the width and height tests below rely on left and top
    // being the smaller values.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    dc_draw(*m_hDC, [&](dc_paint &p) {
        p.use_logical();
        if (p.dc.in_path)
        {
            // A path takes the exact outline, without the pixel corrections that follow, which
            // depend on the pen.
            cairo_rectangle(p.cr, left, top, right - left, bottom - top);
            return;
        }
        const pen_object *pen = p.dc.a.pen;
        const bool no_pen = pen == nullptr || pen->style == PS_NULL;
        // Without a pen the fill leaves out the last column and row, as GDI does.
        const int cut = no_pen ? 1 : 0;
        // With a pen, the fill covers the whole box and the pen then paints over its border
        // pixels. From 0 to 10 that fills columns 0 to 9, or 0 to 8 without a pen.
        cairo_rectangle(p.cr, left, top, std::max(0, right - left - cut), std::max(0, bottom - top - cut));
        dc_fill_path_preserve(p);
        cairo_new_path(p.cr);
        if (no_pen || right - left < 1 || bottom - top < 1)
            return;
        if (pen->style == PS_INSIDEFRAME && pen->width > 1)
        {
            // The centre line moves in by half the width, so the outer edge of the pen falls on
            // the box: width 4 moves it by 2. The maximum keeps a pen thicker than the box from
            // giving a negative size.
            const double inset = pen->width / 2.0;
            cairo_rectangle(p.cr, left + inset, top + inset, std::max(0.0, right - left - 2 * inset),
                            std::max(0.0, bottom - top - 2 * inset));
        }
        else if (dc_thin_pen(p.dc, pen))
        {
            // Right and bottom are exclusive, so the border runs through the last pixels inside:
            // the box (0, 0, 4, 3) has its corners at columns 0 and 3 and rows 0 and 2.
            const POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
            // In a box of one pixel the four corners coincide, and thin segments without length
            // draw nothing. Boxes one pixel wide or high are therefore filled in the pen's colour.
            if (right - left == 1 || bottom - top == 1)
            {
                cairo_rectangle(p.cr, left, top, right - left, bottom - top);
                set_source_color(p.cr, pen->color);
                p.mark_fill();
                cairo_fill(p.cr);
                return;
            }
            dc_polyline_path(p, corners, 4, true);
        }
        else
            cairo_rectangle(p.cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
        dc_stroke_path(p);
    });
    return true;
}

namespace
{
// Adds an ellipse as a scaled unit circle. The matrix is restored before the caller strokes, so
// the pen keeps an even width instead of being stretched with the circle.
void dc_ellipse_path(cairo_t *cr, double l, double t, double r, double b)
{
    cairo_save(cr);
    cairo_translate(cr, (l + r) / 2, (t + b) / 2);
    // A flat ellipse still gets a size of 0.5: a scale of zero would give a matrix that cannot be
    // inverted and put cr into an error state.
    cairo_scale(cr, std::max(r - l, 0.5) / 2, std::max(b - t, 0.5) / 2);
    // Without the new sub path, cairo_arc would draw a line from the current point to the start of
    // the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void dc_round_rect_path(cairo_t *cr, double l, double t, double r, double b, double rx, double ry)
{
    // The corner radii are held to half of the box, so opposite corners meet at most in the
    // middle. For a box 10 wide, a radius of 8 becomes 5 and the straight part of that side
    // vanishes.
    rx = std::min(rx, (r - l) / 2);
    ry = std::min(ry, (b - t) / 2);
    if (rx <= 0 || ry <= 0)
    {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + G_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right, a quarter turn each. cairo_arc joins each start
    // to the point before it with a line, which draws the straight sides; the last side comes from
    // closing the path.
    corner(r - rx, t + ry, -G_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, G_PI / 2);
    corner(l + rx, t + ry, G_PI);
    cairo_close_path(cr);
}

// Angle of a radial point of an arc, in the y-down picture (counter-clockwise as seen).
double dc_arc_angle(double cx, double cy, double x, double y) { return std::atan2(y - cy, x - cx); }
} // namespace

bool CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (m_hDC == nullptr)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        p.use_logical();
        if (p.dc.in_path)
        {
            dc_ellipse_path(p.cr, left, top, right, bottom);
            return;
        }
        // Half a unit in from each side leads the outline through the centres of the outermost
        // pixels, and the pen is then centred on them. Inside a path bracket the exact box is
        // recorded instead.
        dc_ellipse_path(p.cr, left + 0.5, top + 0.5, right - 0.5, bottom - 0.5);
        dc_fill_path_preserve(p);
        dc_stroke_path(p);
    });
    return true;
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    if (m_hDC == nullptr)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        p.use_logical();
        const double o = p.dc.in_path ? 0.0 : 0.5;
        // width and height are the full size of the corner ellipse, so a value of 20 gives a
        // radius of 10.
        dc_round_rect_path(p.cr, left + o, top + o, right - o, bottom - o, width / 2.0, height / 2.0);
        if (p.dc.in_path)
            return;
        dc_fill_path_preserve(p);
        dc_stroke_path(p);
    });
    return true;
}

namespace
{
// Arcs run counter-clockwise (as seen, y down) from the radial through (x1, y1) to the one
// through (x2, y2).
void dc_arc_path(cairo_t *cr, double l, double t, double r, double b, int x1, int y1, int x2, int y2, bool pie)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double rx = std::max(r - l, 0.5) / 2, ry = std::max(b - t, 0.5) / 2;
    // The radial points are divided by the radii, so that the angles belong to the unit circle
    // that is drawn. For an ellipse 200 by 100 around (100, 50), the point (200, 100) becomes (1,
    // 1) and gives 45 degrees; the plain offset (100, 50) would give about 27.
    const double a1 = dc_arc_angle(0, 0, (x1 - cx) / rx, (y1 - cy) / ry);
    double a2 = dc_arc_angle(0, 0, (x2 - cx) / rx, (y2 - cy) / ry);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (pie)
        cairo_move_to(cr, 0, 0);
    else
        cairo_new_sub_path(cr);
    // Counter-clockwise on screen is decreasing angle with y pointing down.
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (pie)
        cairo_close_path(cr);
    cairo_restore(cr);
}
} // namespace

bool CDC::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    if (m_hDC == nullptr)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        p.use_logical();
        const double o = p.dc.in_path ? 0.0 : 0.5;
        // An arc is an open line, so it is stroked and never filled, unlike Pie.
        dc_arc_path(p.cr, left + o, top + o, right - o, bottom - o, x1, y1, x2, y2, false);
        if (!p.dc.in_path)
            dc_stroke_path(p);
    });
    return true;
}

bool CDC::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    if (m_hDC == nullptr)
        return false;
    dc_draw(*m_hDC, [&](dc_paint &p) {
        p.use_logical();
        const double o = p.dc.in_path ? 0.0 : 0.5;
        dc_arc_path(p.cr, left + o, top + o, right - o, bottom - o, x1, y1, x2, y2, true);
        if (p.dc.in_path)
            return;
        dc_fill_path_preserve(p);
        dc_stroke_path(p);
    });
    return true;
}

namespace
{
// Fills a logical rectangle with a source the setter puts on cr (in device space).
template <class Source> void dc_fill_box(dc_object &dc, const RECT &r, Source &&source)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    dc_paint p(dc, dc.cr);
    // The source is set before the switch to logical coordinates, because a brush pattern has to
    // be tied to picture coordinates. A false result means that there is nothing to paint.
    if (!source(p))
        return;
    p.use_logical();
    cairo_rectangle(p.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    p.mark_fill();
    cairo_fill(p.cr);
}
} // namespace

void CDC::FillRect(LPCRECT rect, CBrush *brush)
{
    if (m_hDC == nullptr || rect == nullptr || brush == nullptr)
        return;
    // A CBrush without a brush handle gives null here, and set_brush_source then leaves the target
    // untouched.
    auto *b = dc_handle_as<brush_object>(brush->m_hObject, gdi_kind::brush);
    dc_fill_box(*m_hDC, *rect, [&](dc_paint &p) { return set_brush_source(p, b); });
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    if (m_hDC == nullptr || rect == nullptr)
        return;
    // As MFC does it: the background colour becomes the colour.
    m_hDC->a.bk_color = color;
    dc_fill_box(*m_hDC, *rect, [&](dc_paint &p) {
        set_source_color(p.cr, color);
        return true;
    });
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    CRect r(x, y, x + cx, y + cy);
    // A negative width or height counts back from x or y; Draw3dRect depends on this for its right
    // and bottom edges.
    r.NormalizeRect();
    FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush *brush)
{
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    const RECT &r = *rect;
    // The frame lies inside the rectangle and is one unit thick. The sides share the corner
    // pixels, which does not show because the same brush paints them alike.
    const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                           {r.left, r.bottom - 1, r.right, r.bottom},
                           {r.left, r.top, r.left + 1, r.bottom},
                           {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT &s : sides)
        FillRect(&s, brush);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF top_left, COLORREF bottom_right)
{
    if (rect != nullptr)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, top_left, bottom_right);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right)
{
    // As MFC: top and left in the first colour, bottom and right in the second.
    FillSolidRect(x, y, cx - 1, 1, top_left);
    FillSolidRect(x, y, 1, cy - 1, top_left);
    FillSolidRect(x + cx, y, -1, cy, bottom_right);
    FillSolidRect(x, y + cy, cx, -1, bottom_right);
}

void CDC::InvertRect(LPCRECT rect)
{
    if (rect != nullptr)
        PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// As the pixels are inverted and not painted, a second call with the same rectangle removes the
// frame again. The pattern follows the parity of x + y and not the corner of the rectangle, so it
// is the same pixels both times.
void CDC::DrawFocusRect(LPCRECT rect)
{
    if (m_hDC == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // Every other pixel of the frame inverted.
    const RECT r = *rect;
    for (int x = r.left; x < r.right; ++x)
        for (int y : {r.top, r.bottom - 1})
            if (((x + y) & 1) == 0)
                PatBlt(x, y, 1, 1, DSTINVERT);
    // The first and last rows were done by the loop above. Visiting the corners again would invert
    // them back.
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x : {r.left, r.right - 1})
            if (((x + y) & 1) == 0)
                PatBlt(x, y, 1, 1, DSTINVERT);
}

bool CDC::FillRgn(CRgn *region, CBrush *brush)
{
    auto *r = region != nullptr ? dc_handle_as<region_object>(region->m_hObject, gdi_kind::region) : nullptr;
    if (m_hDC == nullptr || r == nullptr || brush == nullptr)
        return false;
    // Fills the region rectangle by rectangle. FillRect applies the origins, so the region is
    // taken in logical coordinates here, unlike in SelectClipRgn.
    const int n = cairo_region_num_rectangles(r->region);
    for (int i = 0; i < n; ++i)
    {
        cairo_rectangle_int_t e;
        cairo_region_get_rectangle(r->region, i, &e);
        const RECT box{e.x, e.y, e.x + e.width, e.y + e.height};
        FillRect(&box, brush);
    }
    return true;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (m_hDC == nullptr)
        return CLR_INVALID;
    const RECT r{x, y, x + 1, y + 1};
    dc_fill_box(*m_hDC, r, [&](dc_paint &p) {
        set_source_color(p.cr, color);
        return true;
    });
    // Answers the colour asked for, even if the pixel was clipped away or lies outside the bitmap.
    return color;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // PtVisible bounds the point to the bitmap, which the address computed below needs.
    if (m_hDC == nullptr || !PtVisible(x, y))
        return CLR_INVALID;
    const dc_object &dc = *m_hDC;
    bitmap_object &b = *dc.a.bitmap;
    // Brings the surface up to date before its bytes are read: prepare for the bitmap, the flush
    // for pending Cairo drawing.
    b.prepare();
    cairo_surface_flush(b.surface);
    const int px = x + dc.a.viewport_org.x - dc.a.window_org.x;
    int py = y + dc.a.viewport_org.y - dc.a.window_org.y;
    // In a bottom-up bitmap of height 100, picture row 10 is stored as surface row 89.
    if (b.bottom_up)
        py = b.height - 1 - py;
    const uint8_t *row = cairo_image_surface_get_data(b.surface) +
                         static_cast<size_t>(py) * cairo_image_surface_get_stride(b.surface);
    uint32_t word;
    std::memcpy(&word, row + 4 * px, 4);
    return dc_colorref(word);
}

// --- CDC: paths -----------------------------------------------------------------------------------

bool CDC::BeginPath()
{
    // A new bracket drops the path of the last one.
    if (!AbortPath())
        return false;
    m_hDC->in_path = true;
    return true;
}

bool CDC::EndPath()
{
    if (m_hDC == nullptr || !m_hDC->in_path)
        return false;
    cairo_save(m_hDC->cr);
    // Under the identity matrix the path is copied in surface coordinates. Changes to the origins
    // or the world transform between EndPath and the drawing therefore do not move it.
    cairo_identity_matrix(m_hDC->cr);
    m_hDC->path = cairo_copy_path(m_hDC->cr);
    cairo_restore(m_hDC->cr);
    // The path now belongs to the context. cr is emptied, so that the next drawing does not add to
    // the old outline.
    cairo_new_path(m_hDC->cr);
    m_hDC->in_path = false;
    return true;
}

bool CDC::AbortPath()
{
    if (m_hDC == nullptr)
        return false;
    cairo_new_path(m_hDC->cr);
    if (m_hDC->path != nullptr)
        cairo_path_destroy(m_hDC->path);
    m_hDC->path = nullptr;
    m_hDC->in_path = false;
    return true;
}

bool CDC::CloseFigure()
{
    if (m_hDC == nullptr || !m_hDC->in_path)
        return false;
    // The matrix plays no part in closing a figure, so this works on cr directly without a
    // dc_paint.
    cairo_close_path(m_hDC->cr);
    return true;
}

namespace
{
// Draws the ended path of a context: filled, stroked or both; the path is used up.
bool dc_draw_ended_path(dc_object &dc, bool fill, bool stroke)
{
    if (dc.path == nullptr)
        return false;
    cairo_path_t *path = dc.path;
    // The path is taken out of the context before the drawing, so it is used up even if the mix
    // mode is R2_NOP and nothing is drawn.
    dc.path = nullptr;
    dc_draw(dc, [&](dc_paint &p) {
        cairo_save(p.cr);
        // EndPath stored surface coordinates, so the path goes back in under the identity. The
        // logical matrix set afterwards affects just the width and dashes of a geometric pen.
        cairo_identity_matrix(p.cr);
        cairo_append_path(p.cr, path);
        cairo_restore(p.cr);
        p.use_logical();
        if (fill)
            dc_fill_path_preserve(p);
        if (stroke)
            dc_stroke_path(p);
        // A fill alone keeps its path, and a cairo_restore does not remove it, so the path is
        // cleared here before the next operation.
        cairo_new_path(p.cr);
    });
    cairo_path_destroy(path);
    return true;
}
} // namespace

bool CDC::FillPath() { return m_hDC != nullptr && dc_draw_ended_path(*m_hDC, true, false); }
bool CDC::StrokePath() { return m_hDC != nullptr && dc_draw_ended_path(*m_hDC, false, true); }
bool CDC::StrokeAndFillPath() { return m_hDC != nullptr && dc_draw_ended_path(*m_hDC, true, true); }

// Turns the ended path into a region and hands it to SelectClipRgn. Cairo fills the path into a
// mask of the bitmap's size, and the covered runs of each row become rectangles of the region. The
// path is used up whatever the outcome of the combination.
bool CDC::SelectClipPath(int mode)
{
    if (m_hDC == nullptr || m_hDC->path == nullptr)
        return false;
    bitmap_object &b = *m_hDC->a.bitmap;
    // The path's pixels as a region, in picture coordinates.
    CRgn region;
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height);
    cairo_t *cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_matrix_t inv = b.surface_matrix();
    cairo_matrix_invert(&inv);
    cairo_append_path(cr, m_hDC->path);
    cairo_set_matrix(cr, &inv);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    cairo_path_destroy(m_hDC->path);
    m_hDC->path = nullptr;
    cairo_region_t *shape = cairo_region_create();
    const uint8_t *data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < b.height; ++y)
    {
        const uint8_t *row = data + static_cast<size_t>(y) * stride;
        // The mask has the row order of the surface, while clip regions are kept in picture
        // coordinates from the top.
        const int py = b.bottom_up ? b.height - 1 - y : y;
        for (int x = 0; x < b.width;)
        {
            if (row[x] < 128)
            {
                ++x;
                continue;
            }
            // A run of covered pixels becomes one rectangle, which is much cheaper than a union
            // per pixel: columns 3 to 7 give a span at x = 3 of width 5.
            int end = x;
            while (end < b.width && row[end] >= 128)
                ++end;
            const cairo_rectangle_int_t span{x, py, end - x, 1};
            cairo_region_union_rectangle(shape, &span);
            x = end;
        }
    }
    cairo_surface_destroy(mask);
    // SelectClipRgn adds the viewport origin to the region it is given, so it is taken off here to
    // leave the shape where it was drawn.
    cairo_region_translate(shape, -m_hDC->a.viewport_org.x, -m_hDC->a.viewport_org.y);
    // An empty region is created to get a region object, whose contents are then exchanged for the
    // shape. The local CRgn owns the shape from then on.
    region.CreateRectRgn(0, 0, 0, 0);
    auto *r = static_cast<region_object *>(region.m_hObject);
    cairo_region_destroy(r->region);
    r->region = shape;
    return SelectClipRgn(&region, mode) != RGN_ERROR;
}

// --- CDC: bitmap transfers ------------------------------------------------------------------------

namespace
{
// The source picture of a context as a pattern for cr (in cr's picture space, with the
// destination rectangle (x, y, w, h) showing the source rectangle (xs, ys, ws, hs)).
cairo_pattern_t *dc_source_pattern(dc_object &source, cairo_surface_t *surface, int x, int y, int w, int h, int xs,
                                   int ys, int ws, int hs, int stretch_mode)
{
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(surface);
    const int sx = xs + source.a.viewport_org.x - source.a.window_org.x;
    const int sy = ys + source.a.viewport_org.y - source.a.window_org.y;
    // Each of these calls puts its step in front of those before it, so a point passes through
    // them from the last to the first. With x = 100, w = 50, xs = 10 and ws = 100, picture column
    // 125 becomes 25, then 50, then 60 in the source. A negative w or h mirrors the picture.
    cairo_matrix_t m = source.a.bitmap->surface_matrix();
    cairo_matrix_translate(&m, sx, sy);
    cairo_matrix_scale(&m, static_cast<double>(ws) / w, static_cast<double>(hs) / h);
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern, &m);
    // Stretching picks pixels, as GDI's stretch modes but the halftone one do; halftone smooths.
    const bool smooth = (ws != w || hs != h) && stretch_mode == HALFTONE;
    cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return pattern;
}

// Picture rectangle of a logical one in a context (no world transform for transfers).
RECT dc_picture_rect(const dc_object &dc, int x, int y, int w, int h)
{
    const int dx = dc.a.viewport_org.x - dc.a.window_org.x, dy = dc.a.viewport_org.y - dc.a.window_org.y;
    RECT r{x + dx, y + dy, x + dx + w, y + dy + h};
    // A negative width or height means a box to the left of or above the start point: x = 10 with
    // w = -4 gives 6 to 10.
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

// Paints the source already set on cr into a picture rectangle. The rectangle is applied as a
// clip, which keeps operators such as SOURCE and a constant alpha within it. That clip lasts until
// the dc_paint ends, so a second rectangle needs a new dc_paint.
void dc_paint_rect(dc_paint &p, const RECT &r, double alpha = 1.0)
{
    p.use_device();
    cairo_rectangle(p.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Comes before the clip, which uses up the path that the extents are taken from.
    p.mark_fill();
    cairo_clip(p.cr);
    if (alpha >= 1.0)
        cairo_paint(p.cr);
    else
        cairo_paint_with_alpha(p.cr, alpha);
}

// Ternary raster operations pixel by pixel, for the codes Cairo has no operator for.
bool dc_rop_blt(dc_object &dc, const RECT &r, dc_object *source, int xs, int ys, int ws, int hs, DWORD rop)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return true;
    // Pattern and source as plain surfaces of the rectangle, in picture space.
    auto layer = [&](cairo_pattern_t *pattern) {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t *cr = cairo_create(s);
        cairo_translate(cr, -r.left, -r.top);
        if (pattern != nullptr)
        {
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            cairo_pattern_destroy(pattern);
        }
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return s;
    };
    // Tested before a surface is created, so there is nothing to free on this return.
    if (dc_rop_uses_source(rop) && source == nullptr)
        return false;
    cairo_surface_t *pattern_layer = dc_rop_uses_pattern(rop) ? layer(brush_pattern(dc.a, dc.a.brush)) : nullptr;
    cairo_surface_t *source_layer = nullptr;
    if (dc_rop_uses_source(rop))
    {
        source->a.bitmap->prepare();
        cairo_surface_flush(source->a.bitmap->surface);
        source_layer = layer(dc_source_pattern(*source, source->a.bitmap->surface, r.left, r.top, w, h, xs, ys, ws, hs,
                                                dc.a.stretch_mode));
    }
    bitmap_object &b = *dc.a.bitmap;
    // The clip region's coverage in surface rows.
    cairo_surface_t *cover = cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height);
    {
        cairo_t *cr = cairo_create(cover);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        {
            dc_paint p(dc, cr);
            // Paints all that the clip lets through with the default opaque source, so covered
            // pixels get 255 and clipped ones stay 0. Drawing through dc_paint gives this loop the
            // same clip as the other operations.
            cairo_paint(cr);
        }
        cairo_destroy(cr);
    }
    cairo_surface_flush(cover);
    // The destination is prepared and flushed after the layers and the cover are done, directly
    // before its memory is written.
    b.prepare();
    cairo_surface_flush(b.surface);
    uint8_t *td = cairo_image_surface_get_data(b.surface);
    const int ts = cairo_image_surface_get_stride(b.surface);
    auto word_at = [](cairo_surface_t *s, int x, int y) {
        // A layer is missing only when the operation does not depend on that operand, so the zero
        // it stands for cannot change the result.
        if (s == nullptr)
            return 0u;
        const uint8_t *row =
            cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    };
    const uint8_t *cd = cairo_image_surface_get_data(cover);
    const int cs = cairo_image_surface_get_stride(cover);
    for (int j = 0; j < h; ++j)
    {
        // The rectangle may reach beyond the bitmap on any side; rows and columns outside it are
        // skipped before their address is formed.
        const int py = r.top + j;
        if (py < 0 || py >= b.height)
            continue;
        const int sy = b.bottom_up ? b.height - 1 - py : py;
        auto *out = reinterpret_cast<uint32_t *>(td + static_cast<size_t>(sy) * ts);
        for (int i = 0; i < w; ++i)
        {
            const int px = r.left + i;
            if (px < 0 || px >= b.width || cd[static_cast<size_t>(sy) * cs + px] < 128)
                continue;
            // The destination pixel is operand and result at once, and its top byte is kept.
            out[px] = (out[px] & 0xFF000000u) |
                      dc_rop3(rop, word_at(pattern_layer, i, j), word_at(source_layer, i, j), out[px]);
        }
    }
    cairo_surface_mark_dirty(b.surface);
    b.mark(dc_surface_rect(b, r));
    cairo_surface_destroy(cover);
    if (pattern_layer != nullptr)
        cairo_surface_destroy(pattern_layer);
    if (source_layer != nullptr)
        cairo_surface_destroy(source_layer);
    return true;
}
} // namespace

bool CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (m_hDC == nullptr)
        return false;
    const RECT r = dc_picture_rect(*m_hDC, x, y, width, height);
    // The common codes go through Cairo, which is faster than the loop in dc_rop_blt. With the
    // null brush PATCOPY paints nothing and still succeeds.
    if (rop == PATCOPY)
    {
        dc_paint p(*m_hDC, m_hDC->cr);
        if (set_brush_source(p, m_hDC->a.brush))
            dc_paint_rect(p, r);
        return true;
    }
    if (rop == BLACKNESS || rop == WHITENESS)
    {
        dc_paint p(*m_hDC, m_hDC->cr);
        set_source_color(p.cr, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        dc_paint_rect(p, r);
        return true;
    }
    // Without a source context, an operation that needs one makes dc_rop_blt answer false.
    return dc_rop_blt(*m_hDC, r, nullptr, 0, 0, 0, 0, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs, DWORD rop)
{
    dc_object *dst = m_hDC, *src = dc_of(source);
    if (dst == nullptr || width == 0 || height == 0)
        return false;
    // An operation without a source operand ignores the source arguments, so a null source or an
    // empty source size is accepted for it.
    if (!dc_rop_uses_source(rop))
        return PatBlt(x, y, width, height, rop);
    if (src == nullptr || ws == 0 || hs == 0)
        return false;
    const RECT r = dc_picture_rect(*dst, x, y, width, height);
    if (rop != SRCCOPY)
        return dc_rop_blt(*dst, r, src, xs, ys, ws, hs, rop);
    src->a.bitmap->prepare();
    cairo_surface_flush(src->a.bitmap->surface);
    // A copy within one surface goes through a snapshot of the source part.
    cairo_surface_t *surface = src->a.bitmap->surface;
    // Compares the surfaces and not the contexts, since two contexts may share a bitmap. Without
    // the snapshot, an overlapping copy such as a scroll could read pixels that it has already
    // written.
    const bool same = surface == dst->a.bitmap->surface;
    if (same)
    {
        cairo_surface_t *copy = cairo_surface_create_similar_image(surface, CAIRO_FORMAT_RGB24,
                                                                   src->a.bitmap->width, src->a.bitmap->height);
        cairo_t *cc = cairo_create(copy);
        cairo_set_source_surface(cc, surface, 0, 0);
        cairo_paint(cc);
        cairo_destroy(cc);
        surface = copy;
    }
    {
        dc_paint p(*dst, dst->cr);
        p.use_device();
        // The signed width and height go to the pattern, with the start point that belongs to
        // them, while r has been put in order. That is how a negative size mirrors the copy within
        // the same rectangle.
        cairo_pattern_t *pat = dc_source_pattern(*src, surface, x + dst->a.viewport_org.x - dst->a.window_org.x,
                                                 y + dst->a.viewport_org.y - dst->a.window_org.y, width, height, xs,
                                                 ys, ws, hs, dst->a.stretch_mode);
        cairo_set_source(p.cr, pat);
        cairo_pattern_destroy(pat);
        // SOURCE replaces the destination, so the source's alpha plays no part in a plain copy.
        cairo_set_operator(p.cr, CAIRO_OPERATOR_SOURCE);
        dc_paint_rect(p, r);
    }
    if (same)
        cairo_surface_destroy(surface);
    return true;
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, DWORD rop)
{
    // Equal sizes on both sides make the scale 1, so dc_source_pattern picks pixels even when the
    // stretch mode is HALFTONE.
    return StretchBlt(x, y, width, height, source, xs, ys, width, height, rop);
}

// Blends the source over the destination. Unlike StretchBlt it refuses negative sizes, and
// AC_SRC_OVER is the one operation it takes.
bool CDC::AlphaBlend(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs,
                     BLENDFUNCTION blend)
{
    dc_object *dst = m_hDC, *src = dc_of(source);
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || ws <= 0 || hs <= 0 ||
        blend.BlendOp != AC_SRC_OVER)
        return false;
    bitmap_object &sb = *src->a.bitmap;
    sb.prepare();
    cairo_surface_flush(sb.surface);
    // Per-pixel alpha is read from a 32-bit bitmap's own memory, as premultiplied colours.
    cairo_surface_t *surface = (blend.AlphaFormat & AC_SRC_ALPHA) != 0 && sb.alpha_view != nullptr ? sb.alpha_view
                                                                                                   : sb.surface;
    // A vector target (a print page) may still hold a snapshot of this view from an earlier
    // blend: flushing hands the snapshot its own copy before the view is marked changed.
    cairo_surface_flush(surface);
    cairo_surface_mark_dirty(surface);
    const RECT r = dc_picture_rect(*dst, x, y, width, height);
    dc_paint p(*dst, dst->cr);
    cairo_pattern_t *pat =
        dc_source_pattern(*src, surface, r.left, r.top, width, height, xs, ys, ws, hs, dst->a.stretch_mode);
    cairo_set_source(p.cr, pat);
    cairo_pattern_destroy(pat);
    cairo_set_operator(p.cr, CAIRO_OPERATOR_OVER);
    // The constant alpha multiplies the alpha of each pixel: 255 paints the source as it is, 128
    // gives about half of it, and 0 leaves the destination unchanged.
    dc_paint_rect(p, r, blend.SourceConstantAlpha / 255.0);
    return true;
}

bool CDC::TransparentBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs,
                         UINT transparent)
{
    dc_object *dst = m_hDC, *src = dc_of(source);
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || ws <= 0 || hs <= 0)
        return false;
    bitmap_object &sb = *src->a.bitmap;
    sb.prepare();
    cairo_surface_flush(sb.surface);
    // The source with the key colour made transparent.
    cairo_surface_t *keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sb.width, sb.height);
    const uint8_t *in = cairo_image_surface_get_data(sb.surface);
    const int is = cairo_image_surface_get_stride(sb.surface);
    uint8_t *out = cairo_image_surface_get_data(keyed);
    const int os = cairo_image_surface_get_stride(keyed);
    const uint32_t key = dc_rgb_word(transparent);
    for (int j = 0; j < sb.height; ++j)
    {
        const auto *a = reinterpret_cast<const uint32_t *>(in + static_cast<size_t>(j) * is);
        auto *o = reinterpret_cast<uint32_t *>(out + static_cast<size_t>(j) * os);
        // Only the three colour channels are compared, as the top byte of a source pixel may hold
        // anything. A match becomes fully transparent and the rest fully opaque.
        for (int i = 0; i < sb.width; ++i)
            o[i] = (a[i] & 0xFFFFFF) == key ? 0u : (0xFF000000u | (a[i] & 0xFFFFFF));
    }
    cairo_surface_mark_dirty(keyed);
    const RECT r = dc_picture_rect(*dst, x, y, width, height);
    {
        dc_paint p(*dst, dst->cr);
        cairo_pattern_t *pat =
            dc_source_pattern(*src, keyed, r.left, r.top, width, height, xs, ys, ws, hs, dst->a.stretch_mode);
        // Set whatever the stretch mode is: smoothing would mix keyed pixels with their neighbours
        // and leave half-transparent fringes along the edges.
        cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        cairo_set_source(p.cr, pat);
        cairo_pattern_destroy(pat);
        // The default operator OVER leaves the destination as it is wherever the keyed surface is
        // transparent.
        dc_paint_rect(p, r);
    }
    cairo_surface_destroy(keyed);
    return true;
}

bool CDC::GradientFill(const TRIVERTEX *v, uint32_t vertex_count, const void *mesh, uint32_t mesh_count, UINT mode)
{
    if (m_hDC == nullptr || v == nullptr || mesh == nullptr)
        return false;
    // Vertex colours have 16 bits per channel with the value in the high byte, so 0xFF00 gives 1.0
    // and 0x8000 gives 128 / 255.
    auto channel = [](uint16_t c) { return (c >> 8) / 255.0; };
    dc_paint p(*m_hDC, m_hDC->cr);
    // Set once before the patterns: the gradient coordinates are logical, like those of the
    // rectangles and triangles, and follow the same transform.
    p.use_logical();
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V)
    {
        const auto *rects = static_cast<const GRADIENT_RECT *>(mesh);
        for (uint32_t i = 0; i < mesh_count; ++i)
        {
            // The indices come from the caller's mesh and are checked before the vertices are
            // read. On a bad one the method stops, and the shapes before it stay drawn.
            if (rects[i].UpperLeft >= vertex_count || rects[i].LowerRight >= vertex_count)
                return false;
            const TRIVERTEX &a = v[rects[i].UpperLeft], &b = v[rects[i].LowerRight];
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            // Colour stops on the first and last pixel centres.
            cairo_pattern_t *g = horizontal ? cairo_pattern_create_linear(a.x + 0.5, 0, b.x - 0.5, 0)
                                            : cairo_pattern_create_linear(0, a.y + 0.5, 0, b.y - 0.5);
            cairo_pattern_add_color_stop_rgb(g, 0, channel(a.Red), channel(a.Green), channel(a.Blue));
            cairo_pattern_add_color_stop_rgb(g, 1, channel(b.Red), channel(b.Green), channel(b.Blue));
            cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
            cairo_set_source(p.cr, g);
            cairo_pattern_destroy(g);
            cairo_rectangle(p.cr, std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
            p.mark_fill();
            cairo_fill(p.cr);
        }
        return true;
    }
    if (mode != GRADIENT_FILL_TRIANGLE)
        return false;
    const auto *tris = static_cast<const GRADIENT_TRIANGLE *>(mesh);
    for (uint32_t i = 0; i < mesh_count; ++i)
    {
        const uint32_t ids[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
        if (ids[0] >= vertex_count || ids[1] >= vertex_count || ids[2] >= vertex_count)
            return false;
        // A mesh patch blends the three corner colours across the triangle. Two lines are given,
        // and ending the patch closes it with the third.
        cairo_pattern_t *g = cairo_pattern_create_mesh();
        cairo_mesh_pattern_begin_patch(g);
        cairo_mesh_pattern_move_to(g, v[ids[0]].x, v[ids[0]].y);
        cairo_mesh_pattern_line_to(g, v[ids[1]].x, v[ids[1]].y);
        cairo_mesh_pattern_line_to(g, v[ids[2]].x, v[ids[2]].y);
        for (unsigned k = 0; k < 3; ++k)
            cairo_mesh_pattern_set_corner_color_rgb(g, k, channel(v[ids[k]].Red), channel(v[ids[k]].Green),
                                                    channel(v[ids[k]].Blue));
        cairo_mesh_pattern_end_patch(g);
        cairo_set_source(p.cr, g);
        cairo_pattern_destroy(g);
        // The path repeats the triangle, which limits the painting to it and gives mark_fill its
        // extents.
        cairo_move_to(p.cr, v[ids[0]].x, v[ids[0]].y);
        cairo_line_to(p.cr, v[ids[1]].x, v[ids[1]].y);
        cairo_line_to(p.cr, v[ids[2]].x, v[ids[2]].y);
        cairo_close_path(p.cr);
        p.mark_fill();
        cairo_fill(p.cr);
    }
    return true;
}
} // namespace platform::ui

namespace platform::ui
{
// Wraps the caller's pixels in a temporary bitmap and context and leaves the work to StretchBlt,
// so scaling, clipping and raster operations behave as there. Answers the number of source rows,
// or 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void *bits,
                  const dib_layout &layout, DWORD rop)
{
    CDC *target = CDC::FromHandle(dc);
    if (target == nullptr || bits == nullptr)
        return 0;
    // The caller's memory is only read: a bitmap over it (over a copy when its 32-bit rows are not
    // aligned, as in a file image), selected into a context of its own.
    std::vector<uint32_t> aligned;
    // The size limits are tested before the product is formed, so the allocation stays bounded and
    // a negative size cannot turn into a huge one.
    if (layout.bits_per_pixel == 32 && reinterpret_cast<uintptr_t>(bits) % 4 != 0 && layout.width > 0 &&
        layout.height > 0 && layout.width <= 32767 && layout.height <= 32767)
    {
        // Declared before the bitmap that points into it, so it is destroyed after the bitmap and
        // the reading context.
        aligned.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
        std::memcpy(aligned.data(), bits, aligned.size() * 4);
        bits = aligned.data();
    }
    CBitmap source;
    if (!source.CreateDIB(layout, const_cast<void *>(bits)))
        return 0;
    CDC reader;
    reader.CreateCompatibleDC(nullptr);
    reader.SelectObject(&source);
    // ys counts from the bottom row of a bottom-up DIB, while StretchBlt counts from the top of
    // the picture. With height 100, ys = 0 and hs = 30, the rows wanted start at 70.
    const int top = layout.bottom_up ? layout.height - ys - hs : ys;
    return target->StretchBlt(x, y, width, height, &reader, xs, top, ws, hs, rop) ? std::abs(hs) : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT start_scan, UINT lines,
                      const void *bits, const dib_layout &layout)
{
    // Bands that start beyond the first scan line are not drawn, and the answer of 0 tells the
    // caller so.
    if (start_scan != 0 || lines == 0)
        return 0;
    // No more rows are taken than the caller has supplied. Source and destination have the same
    // size, so nothing is scaled.
    const int h = static_cast<int>(std::min<DWORD>(height, lines));
    const int w = static_cast<int>(width);
    return StretchDIBits(dc, x, y, w, h, xs, ys, w, h, bits, layout, SRCCOPY);
}
} // namespace platform::ui
