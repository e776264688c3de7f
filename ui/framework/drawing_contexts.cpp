// The off-screen drawing contexts: memory contexts with their own bitmaps, and the alpha
// context's pixel operations, which work on the bitmap's memory after one flush.
#include <orva/ui/drawing_contexts.h>

#include <algorithm>

namespace ORVA
{
CORVAScreenDC::~CORVAScreenDC() { destroy(); }

// Any earlier surface is released first, so the method can be called again to change the size.
// m_size is set only after the bitmap is selected; after a failure it stays empty, as destroy()
// left it.
bool CORVAScreenDC::create(const CSize &size)
{
    destroy();
    // A request for 0 x 0 becomes a 1 x 1 bitmap, and negative sizes are raised to 1 as well.
    const CSize clamped(std::max(size.cx, 1), std::max(size.cy, 1));
    if (!CreateCompatibleDC(nullptr))
        return false;
    if (!m_bitmap.CreateCompatibleBitmap(this, clamped.cx, clamped.cy))
        return false;
    // The object that the DC held before is kept, because destroy() has to put it back before the
    // bitmap can go.
    m_old_object = SelectObject(m_bitmap.GetSafeHandle());
    m_size = clamped;
    return true;
}

void CORVAScreenDC::destroy()
{
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // first, then the bitmap is deleted, then the DC.
    if (m_old_object != nullptr && GetSafeHdc() != nullptr)
        SelectObject(m_old_object);
    m_old_object = nullptr;
    m_bitmap.DeleteObject();
    DeleteDC();
    m_size = CSize();
}

// An existing surface is reused when it covers the request in both directions, and its old pixels
// stay in it. A 100 x 50 surface serves a request for 80 x 40, but 80 x 60 builds a new one of
// exactly that size.
bool CORVAMemDC::create(HWND window, const CSize &size)
{
    if (GetSafeHdc() != nullptr && m_size.cx >= size.cx && m_size.cy >= size.cy)
        return true;
    m_last_draw_wnd = window;
    return CORVAScreenDC::create(size);
}

// Instead of a device bitmap, this builds a 32-bit DIB whose memory is directly reachable through
// m_bits, one uint32_t per pixel with no padding between rows.
bool CORVAAlphaDC::create(const CSize &size)
{
    destroy();
    if (!CreateCompatibleDC(nullptr))
        return false;
    platform::ui::dib_layout layout;
    layout.width = std::max(size.cx, 1);
    layout.height = std::max(size.cy, 1);
    layout.bits_per_pixel = 32;
    layout.bottom_up = true;
    void *memory = nullptr;
    if (!m_bitmap.CreateDIB(layout, nullptr, &memory))
        return false;
    m_bits = static_cast<uint32_t *>(memory);
    m_size = CSize(layout.width, layout.height);
    m_old_object = SelectObject(m_bitmap.GetSafeHandle());
    return true;
}

void CORVAAlphaDC::destroy()
{
    CORVAScreenDC::destroy();
    // The pixel memory went with the bitmap, so the pointer must not outlive it. A null m_bits is
    // also what makes fill_alpha() and shrink() return early.
    m_bits = nullptr;
}

// Writes through m_bits without checking the range: callers must clip the rectangle to the bitmap
// and flush GDI first. Right and bottom are exclusive. The result replaces the source pixels, so a
// second run scales them again: with alpha 128, a channel of 200 becomes 100, then 50.
void CORVAAlphaDC::premultiply(BYTE alpha, bool keyed, uint32_t key, int left, int top, int right, int bottom)
{
    // The factor in double precision, each product truncated: one table per call.
    const double factor = alpha / 255.0;
    uint8_t scaled[256];
    for (int c = 0; c < 256; ++c)
        scaled[c] = static_cast<uint8_t>(c * factor);
    const uint32_t a = static_cast<uint32_t>(alpha) << 24;
    const int h = m_size.cy;
    for (int y = top; y < bottom; ++y)
    {
        // Picture row y is memory row height - 1 - y.
        uint32_t *row = m_bits + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(m_size.cx);
        for (int x = left; x < right; ++x)
        {
            // The top byte is ignored when comparing with the key. With alpha 128, the pixel
            // 0x00C86400 becomes 0x80643200, while a key pixel keeps its colour and gets a top
            // byte of 0.
            const uint32_t p = row[x];
            const uint32_t colour = p & 0xFFFFFFu;
            if (keyed && colour == key)
                row[x] = colour;
            else
                row[x] = a | (static_cast<uint32_t>(scaled[(p >> 16) & 0xFF]) << 16) |
                         (static_cast<uint32_t>(scaled[(p >> 8) & 0xFF]) << 8) | scaled[p & 0xFF];
        }
    }
}

namespace
{
uint32_t alpha_dc_key(COLORREF key) noexcept
{
    // A COLORREF holds red in its lowest byte, the DIB pixel holds blue there, so the outer bytes
    // swap: 0x00332211 becomes 0x00112233.
    return (static_cast<uint32_t>(key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
}
} // namespace

void CORVAAlphaDC::fill_alpha(BYTE alpha)
{
    if (m_bits == nullptr)
        return;
    // GDI may still hold batched drawing calls; without the flush they could land on the pixels
    // after they have been scaled.
    platform::ui::GdiFlush();
    premultiply(alpha, false, 0, 0, 0, m_size.cx, m_size.cy);
}

void CORVAAlphaDC::fill_alpha(BYTE alpha, const RECT &rect)
{
    if (m_bits == nullptr)
        return;
    platform::ui::GdiFlush();
    // The rectangle is cut to the bitmap; one that lies outside or is inverted ends with l >= r or
    // t >= b and changes nothing.
    const int l = std::max(0, rect.left), r = std::min(m_size.cx, rect.right);
    const int t = std::max(0, rect.top), b = std::min(m_size.cy, rect.bottom);
    if (l < r && t < b)
        premultiply(alpha, false, 0, l, t, r, b);
}

void CORVAAlphaDC::fill_alpha(BYTE alpha, COLORREF key)
{
    if (m_bits == nullptr)
        return;
    platform::ui::GdiFlush();
    premultiply(alpha, true, alpha_dc_key(key), 0, 0, m_size.cx, m_size.cy);
}

// The result tells blt() whether any pixels were left after clipping and so whether there is
// something to blend.
bool CORVAAlphaDC::fill_alpha(BYTE alpha, COLORREF key, const RECT &rect)
{
    if (m_bits == nullptr)
        return false;
    platform::ui::GdiFlush();
    const int l = std::max(0, rect.left), r = std::min(m_size.cx, rect.right);
    const int t = std::max(0, rect.top), b = std::min(m_size.cy, rect.bottom);
    if (l >= r || t >= b)
        return false;
    premultiply(alpha, true, alpha_dc_key(key), l, t, r, b);
    return true;
}

// Averages each f x f block of this bitmap into one destination pixel. Both sides must shrink by
// the same whole factor: 64 x 32 into 32 x 16 works with f = 2, 64 x 32 into 32 x 32 is refused.
// The key is already in pixel order here, not a COLORREF.
bool CORVAAlphaDC::shrink(CORVAAlphaDC &destination, BYTE alpha, uint32_t key) const
{
    if (m_bits == nullptr || destination.m_bits == nullptr)
        return false;
    const int dw = destination.m_size.cx, dh = destination.m_size.cy;
    if (m_size.cx % dw != 0 || m_size.cy % dh != 0)
        return false;
    const int f = m_size.cx / dw;
    if (m_size.cy / dh != f)
        return false;
    if (dh == 0)
        return true;
    platform::ui::GdiFlush();
    key &= 0xFFFFFFu;
    // Sums are divided by the whole block, key pixels included, so edges fade out. With f = 2,
    // alpha 255, three key pixels and one of red 200, the result has red 50 and alpha 63.
    const uint32_t area = static_cast<uint32_t>(f) * static_cast<uint32_t>(f);
    const size_t sw = static_cast<size_t>(m_size.cx);
    for (int i = 0; i < dh; ++i)
    {
        uint32_t *out = destination.m_bits + static_cast<size_t>(i) * static_cast<size_t>(dw);
        for (int j = 0; j < dw; ++j)
        {
            uint32_t sb = 0, sg = 0, sr = 0, sa = 0;
            for (int v = 0; v < f; ++v)
            {
                // Both bitmaps are stored bottom-up, so memory rows correspond directly and no
                // flip is needed.
                const uint32_t *in = m_bits + static_cast<size_t>(i * f + v) * sw + static_cast<size_t>(j) * f;
                for (int u = 0; u < f; ++u)
                {
                    const uint32_t p = in[u];
                    if ((p & 0xFFFFFFu) == key)
                        continue;
                    sb += p & 0xFF;
                    sg += (p >> 8) & 0xFF;
                    sr += (p >> 16) & 0xFF;
                    sa += alpha;
                }
            }
            out[j] = ((sa / area) << 24) | ((sr / area) << 16) | ((sg / area) << 8) | (sb / area);
        }
    }
    return true;
}

// One rectangle serves as source and target position alike. The blend is prepared in this
// context's own pixels, so they must be drawn afresh before the same area is blended again.
void CORVAAlphaDC::blt(CDC &target, const CRect &rect, COLORREF key, BYTE alpha, BYTE constant_alpha)
{
    const CRect clipped(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_size.cx),
                        std::min(rect.bottom, m_size.cy));
    if (!fill_alpha(alpha, key, clipped))
        return;
    // AC_SRC_ALPHA expects colours already multiplied by their alpha, which fill_alpha() has just
    // done; constant_alpha then fades the whole picture further.
    const platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, constant_alpha, platform::ui::AC_SRC_ALPHA};
    target.AlphaBlend(clipped.left, clipped.top, clipped.Width(), clipped.Height(), this, clipped.left, clipped.top,
                      clipped.Width(), clipped.Height(), blend);
}
} // namespace ORVA
