// The off-screen drawing surfaces of the user interface: a memory context like the screen that
// owns a bitmap of a size, the same as a window's grow-only back buffer, and a context over a
// 32-bit bottom-up bitmap whose pixels the program edits directly, to make drawings
// semi-transparent (premultiplied alpha) and to shrink them with box filtering.
//
// Pixels of the alpha context: one 32-bit word each, blue in bits 0-7, green 8-15, red 16-23,
// alpha 24-31; the first row in memory is the bottom row of the picture; no padding. Drawing
// through the context writes colours and leaves the alpha byte 0.
#pragma once

#include <platform/ui/dc.h>
#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
using platform::HWND;
using platform::ui::BYTE;
using platform::ui::CBitmap;
using platform::ui::CDC;
using platform::ui::COLORREF;
using platform::ui::CRect;
using platform::ui::CSize;
using platform::ui::HGDIOBJ;
using platform::ui::RECT;

class CORVAScreenDC : public CDC
{
public:
    CORVAScreenDC() noexcept = default;
    ~CORVAScreenDC() override;

    // Releases what the object holds, then a memory context with a bitmap like the screen's of
    // the size, each side at least 1. False when the context or the bitmap cannot be made (a
    // made context stays; destroy frees it), the size then 0 by 0.
    bool create(const CSize &size);
    // Safe at any time.
    void destroy();
    const CSize &size() const noexcept { return m_size; }
    int width() const noexcept { return m_size.cx; }
    int height() const noexcept { return m_size.cy; }

protected:
    CBitmap m_bitmap;
    HGDIOBJ m_old_object = nullptr;
    CSize m_size;
};

class CORVAMemDC : public CORVAScreenDC
{
public:
    CORVAMemDC() noexcept = default;

    // Nothing changes (and the window is not recorded) when the bitmap is at least as wide and
    // as high as asked; otherwise the window is recorded and the bitmap made at exactly the size.
    bool create(HWND window, const CSize &size);
    void set_last_draw_wnd(HWND window) noexcept { m_last_draw_wnd = window; }
    HWND get_last_draw_wnd() const noexcept { return m_last_draw_wnd; }

private:
    using CORVAScreenDC::create;
    HWND m_last_draw_wnd = nullptr;
};

class CORVAAlphaDC : public CORVAScreenDC
{
public:
    CORVAAlphaDC() noexcept = default;

    bool create(const CSize &size);
    void destroy();
    uint32_t *bits() const noexcept { return m_bits; }

    // Premultiplying: each colour channel times alpha / 255.0, truncated; the alpha byte becomes
    // alpha. Pending drawing is flushed first. The rectangle is in picture coordinates (top-down,
    // right and bottom outside). Pixels of the key (a COLORREF, red low) keep their colour with
    // alpha 0.
    void fill_alpha(BYTE alpha);
    void fill_alpha(BYTE alpha, const RECT &rect);
    void fill_alpha(BYTE alpha, COLORREF key);
    // False without pixel memory or for an empty clipped rectangle.
    bool fill_alpha(BYTE alpha, COLORREF key, const RECT &rect);
    // Reduces this picture into the destination by a whole factor with box filtering: pixels of
    // the key (in the pixel layout, red in bits 16-23) count as transparent black, the others
    // add their colours and alpha. False unless both have pixels and the sizes divide exactly by
    // one common factor.
    bool shrink(CORVAAlphaDC &destination, BYTE alpha, uint32_t key) const;
    // The rectangle made semi-transparent by the keyed rectangle form and blended onto the
    // target at the same place with the constant alpha.
    void blt(CDC &target, const CRect &rect, COLORREF key, BYTE alpha, BYTE constant_alpha);

private:
    using CORVAScreenDC::create;
    void premultiply(BYTE alpha, bool keyed, uint32_t key, int left, int top, int right, int bottom);
    uint32_t *m_bits = nullptr;
};
} // namespace ORVA
