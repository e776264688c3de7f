// A bitmap with directly addressable bottom-up pixels of 1, 16, 24 or 32 bits that can be
// written as a BMP file, and a 32-bit image with alpha from the library's resources that tints
// its grey pixels and blends onto a 24-bit bitmap, stretched by repeating its middle row and
// column.
//
// Saving builds the whole BMP file in memory (file header, info header, the two colours of a 1-bit
// bitmap, the rows) and writes it through a temporary file that replaces the target only when
// every byte was written.
#pragma once

#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/xbuffer.h>

#include <platform/gdi_records.h>

namespace ORVA
{
struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// Bitmap information to the drawing layer's row layout: bottom-up for a positive height, the
// first two colours as the palette of 1 bit per pixel.
platform::ui::dib_layout dib_layout_of(const BITMAPINFO &info) noexcept;
// The GDI forms that take bitmap information; usage DIB_RGB_COLORS only.
int StretchDIBits(platform::ui::HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  const void *bits, const BITMAPINFO *info, unsigned usage, uint32_t rop);
int SetDIBitsToDevice(platform::ui::HDC dc, int x, int y, uint32_t width, uint32_t height, int xs, int ys,
                      unsigned start_scan, unsigned lines, const void *bits, const BITMAPINFO *info, unsigned usage);

class CORVADIBSection : public CBitmap
{
public:
    CORVADIBSection() noexcept;

    bool create1(const CSize &size, const RGBQUAD colours[2]);
    bool create16(const CSize &size) { return create(16, size); }
    bool create24(const CSize &size) { return create(24, size); }
    bool create32(const CSize &size) { return create(32, size); }
    // Clears the pixel pointer, then deletes the bitmap.
    bool DeleteObject() noexcept;

    void *bits() const noexcept { return m_bits; }
    const BITMAPINFO &bi() const noexcept { return m_bi; }
    const BITMAPINFOHEADER &bih() const noexcept { return m_bi.bmiHeader; }
    CSize size() const noexcept { return CSize(m_bi.bmiHeader.biWidth, m_bi.bmiHeader.biHeight); }
    // Bytes per row: ((bits x width + 7) / 8 + 3) & ~3.
    uint32_t stride() const noexcept;
    // The pixels as a target the renderer draws into (bottom-up rows); no pixels without a
    // bitmap.
    platform::bitmap_context render_target(int dpi) const noexcept;

    // Writes the BMP file after pending drawing landed; false without a bitmap or when the file
    // cannot be written, the previous file then unchanged.
    bool save(const wchar_t *path) const;

private:
    bool create(int bits_per_pixel, const CSize &size);
    uint32_t pixel_offset() const noexcept;

    BITMAPINFO m_bi;
    void *m_bits = nullptr;
    xbuffer m_pixels;
};

class CORVAImageDraw
{
public:
    CORVAImageDraw() noexcept = default;
    CORVAImageDraw(const CORVAImageDraw &) = default;
    CORVAImageDraw(CORVAImageDraw &&) noexcept = default;
    CORVAImageDraw &operator=(const CORVAImageDraw &) = default;
    CORVAImageDraw &operator=(CORVAImageDraw &&) noexcept = default;

    // The resource of the number and type of this library (gzip-compressed when compressed),
    // decoded; true only for a 32-bit image. The second form reads another module's resource.
    bool LoadImageW(unsigned id, const wchar_t *type, bool compressed);
    bool LoadImageW(HMODULE module, unsigned id, const wchar_t *type, bool compressed);
    // Tints the grey pixels of the area (rows counted from the top) with the colour's hue and
    // saturation, at the lightness of the colour times the grey level.
    void ConvColor(const color_3<unsigned char> &colour, const CRect &area);
    // Blends the source rectangle at (source x, source y) onto the 24-bit destination at (x, y)
    // with the opacity; source pixels of blue 0 are skipped. False without pixels on either side.
    bool Draw(CORVADIBSection &destination, int x, int y, int width, int height, int source_x, int source_y,
              float opacity) const;
    // The source drawn onto the target keeping its corners and repeating its middle column and row.
    void DrawStretch(CORVADIBSection &destination, const CRect &source, const CRect &target, float opacity) const;
    void DrawStretchColumn(CORVADIBSection &destination, const CRect &source, const CRect &target, int source_x,
                           int target_x, int width, int cap_height, float opacity) const;

    const image_buffer &image() const noexcept { return m_image; }

private:
    bool usable() const noexcept;
    image_buffer m_image;
};
} // namespace ORVA
