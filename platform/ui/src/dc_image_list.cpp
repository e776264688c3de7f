// Image lists: equal-sized images cut from bitmap strips, kept with their transparency as
// premultiplied Cairo images and drawn by index.
#include "dc_internal.h"

#include <algorithm>
#include <cstring>

namespace platform::ui
{
// Turns strips of pictures into separately owned Cairo surfaces and paints them by position.
// Create makes this record, the other methods work on it through m_images, and DeleteImageList or
// the destructor frees it. While m_images is null, calls fail or return a neutral value such as 0
// or CLR_NONE. Add does the costly work once, settling transparency per pixel, so that Draw only
// has to composite. Images are known by their place in the list, so removing one renumbers those
// after it.
struct CImageList::images
{
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    // Owns one reference to each surface; all are ARGB32 and cx by cy, which lets Copy move whole
    // rows.
    std::vector<cairo_surface_t *> list;

    ~images()
    {
        for (cairo_surface_t *s : list)
            cairo_surface_destroy(s);
    }
};

namespace
{
// The colour word (0x00RRGGBB) of a bitmap's picture pixel.
uint32_t dc_list_pixel(bitmap_object &b, int x, int y)
{
    // Bottom-up memory keeps the lowest picture row first: with a height of 10, picture row 0 is
    // surface row 9.
    const int sy = b.bottom_up ? b.height - 1 - y : y;
    const uint8_t *row =
        cairo_image_surface_get_data(b.surface) + static_cast<size_t>(sy) * cairo_image_surface_get_stride(b.surface);
    // The top byte of an RGB24 word is undefined in Cairo, so callers mask the result with
    // 0xFFFFFF.
    uint32_t w;
    std::memcpy(&w, row + 4 * x, 4);
    return w;
}

// Gives null for a missing bitmap or a handle of another kind. Otherwise prepare() loads a stale
// shadow and the flush completes Cairo's drawing, so that the pixel data can then be read
// directly.
bitmap_object *dc_list_bitmap(CBitmap *bitmap)
{
    if (bitmap == nullptr || bitmap->m_hObject == nullptr || bitmap->m_hObject->kind != gdi_kind::bitmap)
        return nullptr;
    auto *b = static_cast<bitmap_object *>(bitmap->m_hObject);
    b->prepare();
    cairo_surface_flush(b->surface);
    return b;
}
} // namespace

CImageList::~CImageList() { delete m_images; }

bool CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    // An existing list is refused, not replaced; DeleteImageList has to come first. The upper
    // bound is the largest side Cairo accepts for an image surface.
    if (m_images != nullptr || cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767)
        return false;
    m_images = new images;
    m_images->cx = cx;
    m_images->cy = cy;
    m_images->flags = flags;
    return true;
}

bool CImageList::DeleteImageList()
{
    const bool had = m_images != nullptr;
    delete m_images;
    // Cleared so that Create can be called again and the destructor does not free the record
    // twice.
    m_images = nullptr;
    return had;
}

// Returns the index of the first image added, or -1 if there is no list, no bitmap or a strip
// narrower than one image.
int CImageList::Add(CBitmap *bitmap, CBitmap *mask)
{
    bitmap_object *b = dc_list_bitmap(bitmap);
    if (m_images == nullptr || b == nullptr)
        return -1;
    // The mask is read only in a list made with ILC_MASK; otherwise it is ignored without an
    // error.
    bitmap_object *m = (m_images->flags & ILC_MASK) ? dc_list_bitmap(mask) : nullptr;
    const int first = static_cast<int>(m_images->list.size());
    // Whole images only: a strip 50 wide with cx 16 gives 3 images, and its last 2 columns are
    // left out.
    const int count = b->width / m_images->cx;
    // The 0xFE leaves bit 0, the ILC_MASK flag, out of the comparison, so a masked 32-bit list
    // still takes alpha. Only a 32-bit DIB has alpha bytes to take.
    const bool with_alpha = (m_images->flags & 0xFE) == ILC_COLOR32 && b->dib_bits == 32;
    for (int i = 0; i < count; ++i)
    {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_images->cx, m_images->cy);
        uint8_t *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < m_images->cy; ++y)
        {
            auto *out = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < m_images->cx; ++x)
            {
                const int px = i * m_images->cx + x;
                // A strip lower than the image leaves the remaining rows fully transparent.
                if (y >= b->height)
                {
                    out[x] = 0;
                    continue;
                }
                uint32_t colour = dc_list_pixel(*b, px, y) & 0xFFFFFF;
                unsigned alpha = 255;
                if (with_alpha)
                {
                    const int sy = b->bottom_up ? b->height - 1 - y : y;
                    // The alpha is read from the DIB memory itself, because the surface over it is
                    // RGB24 and has no alpha. The row flip is therefore repeated here.
                    alpha = b->memory[static_cast<size_t>(sy) * b->stride + 4 * px + 3];
                }
                // Any mask colour but black makes the pixel transparent. Pixels beyond the edge of
                // a smaller mask keep their alpha.
                if (m != nullptr && px < m->width && y < m->height && (dc_list_pixel(*m, px, y) & 0xFFFFFF) != 0)
                    alpha = 0;
                // ARGB32 needs colours already multiplied by alpha. The division rounds down: 200
                // at alpha 128 gives 25600 / 255 = 100, while alpha 255 leaves the colour
                // unchanged.
                auto pre = [&](unsigned c) { return c * alpha / 255; };
                out[x] = (alpha << 24) | (pre((colour >> 16) & 0xFF) << 16) | (pre((colour >> 8) & 0xFF) << 8) |
                         pre(colour & 0xFF);
            }
        }
        cairo_surface_mark_dirty(s);
        m_images->list.push_back(s);
    }
    return count > 0 ? first : -1;
}

int CImageList::Add(CBitmap *bitmap, COLORREF mask_color)
{
    // Cuts the images without a mask first; the colour key is then applied to the new surfaces
    // alone, from first to the end of the list.
    const int first = Add(bitmap, static_cast<CBitmap *>(nullptr));
    // CLR_NONE must leave here, since its low three bytes would otherwise act as a white key.
    if (first < 0 || mask_color == CLR_NONE || (m_images->flags & ILC_MASK) == 0)
        return first;
    // A COLORREF has red in its low byte, a pixel word has blue there, so the bytes are swapped:
    // RGB(255, 0, 128) becomes 0xFF0080. Only opaque pixels are compared below, as the others hold
    // premultiplied colours.
    const uint32_t key = (static_cast<uint32_t>(GetRValue(mask_color)) << 16) |
                         (static_cast<uint32_t>(GetGValue(mask_color)) << 8) | GetBValue(mask_color);
    for (size_t i = static_cast<size_t>(first); i < m_images->list.size(); ++i)
    {
        cairo_surface_t *s = m_images->list[i];
        uint8_t *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < m_images->cy; ++y)
        {
            auto *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < m_images->cx; ++x)
                if ((row[x] >> 24) == 255 && (row[x] & 0xFFFFFF) == key)
                    row[x] = 0;
        }
        cairo_surface_mark_dirty(s);
    }
    return first;
}

bool CImageList::Remove(int index)
{
    if (m_images == nullptr)
        return false;
    // The index -1 empties the list but keeps its size, flags and background, so Add works
    // straight afterwards.
    if (index == -1)
    {
        for (cairo_surface_t *s : m_images->list)
            cairo_surface_destroy(s);
        m_images->list.clear();
        return true;
    }
    if (index < 0 || index >= static_cast<int>(m_images->list.size()))
        return false;
    cairo_surface_destroy(m_images->list[static_cast<size_t>(index)]);
    m_images->list.erase(m_images->list.begin() + index);
    return true;
}

int CImageList::GetImageCount() const noexcept
{
    return m_images != nullptr ? static_cast<int>(m_images->list.size()) : 0;
}

bool CImageList::Copy(int index, const CImageList &source, int source_index)
{
    // Copy replaces an existing image, never appends one, and both lists must have the same image
    // size.
    if (m_images == nullptr || source.m_images == nullptr || index < 0 || source_index < 0 ||
        index >= static_cast<int>(m_images->list.size()) ||
        source_index >= static_cast<int>(source.m_images->list.size()) || source.m_images->cx != m_images->cx ||
        source.m_images->cy != m_images->cy)
        return false;
    cairo_surface_t *from = source.m_images->list[static_cast<size_t>(source_index)];
    cairo_surface_t *to = m_images->list[static_cast<size_t>(index)];
    // The same surface needs no work, and memcpy must not be given overlapping rows.
    if (from == to)
        return true;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const int from_stride = cairo_image_surface_get_stride(from);
    const int to_stride = cairo_image_surface_get_stride(to);
    const uint8_t *src = cairo_image_surface_get_data(from);
    uint8_t *dst = cairo_image_surface_get_data(to);
    for (int y = 0; y < m_images->cy; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * to_stride, src + static_cast<size_t>(y) * from_stride,
                    static_cast<size_t>(m_images->cx) * 4);
    cairo_surface_mark_dirty(to);
    return true;
}

bool CImageList::SetImageCount(int count)
{
    if (m_images == nullptr || count < 0)
        return false;
    // Removing from the end keeps the indexes of the images that stay.
    while (static_cast<int>(m_images->list.size()) > count)
        Remove(static_cast<int>(m_images->list.size()) - 1);
    // New image surfaces start zeroed in Cairo, so the added places are fully transparent until
    // Copy fills them.
    while (static_cast<int>(m_images->list.size()) < count)
        m_images->list.push_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_images->cx, m_images->cy));
    return true;
}

CSize CImageList::GetImageSize() const noexcept
{
    return m_images != nullptr ? CSize(m_images->cx, m_images->cy) : CSize();
}

COLORREF CImageList::SetBkColor(COLORREF color) noexcept
{
    // CLR_NONE comes back both for a missing list and for a list without a background.
    if (m_images == nullptr)
        return CLR_NONE;
    const COLORREF old = m_images->background;
    m_images->background = color;
    return old;
}

COLORREF CImageList::GetBkColor() const noexcept { return m_images != nullptr ? m_images->background : CLR_NONE; }

bool CImageList::Draw(CDC *dc, int index, POINT p, UINT style)
{
    if (m_images == nullptr || dc == nullptr || dc->m_hDC == nullptr || index < 0 ||
        index >= static_cast<int>(m_images->list.size()))
        return false;
    cairo_surface_t *image = m_images->list[static_cast<size_t>(index)];
    const int cx = m_images->cx, cy = m_images->cy;
    const COLORREF background = m_images->background;
    dc_paint paint(*dc->m_hDC, dc->m_hDC->cr);
    paint.use_logical();
    cairo_t *cr = paint.cr;
    cairo_rectangle(cr, p.x, p.y, cx, cy);
    // Marked before cairo_clip, which consumes the current path.
    paint.mark_fill();
    cairo_clip(cr);
    // A background colour of the list fills the transparent parts unless drawn transparent.
    if (background != CLR_NONE && (style & ILD_TRANSPARENT) == 0)
    {
        set_source_color(cr, background);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, image, p.x, p.y);
    // Nearest filtering keeps hard pixels when the logical transform scales the image.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // The blend flags weigh the image against what lies below: ILD_BLEND25 keeps 75% of the image.
    // ILD_BLEND50 wins if both are set.
    if (style & ILD_BLEND50)
        cairo_paint_with_alpha(cr, 0.5);
    else if (style & ILD_BLEND25)
        cairo_paint_with_alpha(cr, 0.75);
    else
        cairo_paint(cr);
    return true;
}
} // namespace platform::ui
