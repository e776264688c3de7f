// The DIB section over a BMP file image in memory, and the alpha image drawing onto it.
#include <orva/ui/dib_section.h>

#include <orva/binary_resource.h>
#include <orva/color_conversion.h>

#include <platform/string_resources.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ORVA
{
namespace
{
constexpr uint32_t dib_file_header_bytes = 14;
constexpr uint32_t dib_info_header_bytes = 40;
constexpr uint32_t dib_bi_rgb = 0;
// The largest block an xbuffer holds, less the headers.
constexpr int64_t dib_largest_block = 0x7FFFFFDE - 64;
} // namespace

CORVADIBSection::CORVADIBSection() noexcept { std::memset(&m_bi, 0, sizeof m_bi); }

uint32_t CORVADIBSection::stride() const noexcept
{
    // Bits are rounded up to bytes and bytes to a multiple of 4, as rows of a DIB require. At 24
    // bits a width of 5 takes 120 bits, 15 bytes, and so 16; at 1 bit a width of 33 takes 5 bytes,
    // and so 8. The 64-bit arithmetic keeps bits times width from overflowing.
    const int64_t s = ((static_cast<int64_t>(m_bi.bmiHeader.biBitCount) * m_bi.bmiHeader.biWidth + 7) / 8 + 3) &
                      ~int64_t{3};
    return static_cast<uint32_t>(s);
}

// Describes the section's own pixels without copying them, so the target is usable only until the
// next create or DeleteObject. Without pixels the default-constructed target is returned.
platform::bitmap_context CORVADIBSection::render_target(int dpi) const noexcept
{
    platform::bitmap_context target;
    if (m_bits == nullptr)
        return target;
    target.width = m_bi.bmiHeader.biWidth;
    target.height = m_bi.bmiHeader.biHeight;
    target.stride = static_cast<int32_t>(stride());
    target.bottom_up = true;
    target.pixels = static_cast<uint8_t *>(m_bits);
    target.dpi = dpi;
    return target;
}

bool CORVADIBSection::create1(const CSize &size, const RGBQUAD colours[2])
{
    // The two colours go in before create, which resets the header but leaves bmiColors alone and
    // hands them to the bitmap through dib_layout_of.
    m_bi.bmiColors[0] = colours[0];
    m_bi.bmiColors[1] = colours[1];
    return create(1, size);
}

bool CORVADIBSection::DeleteObject() noexcept
{
    // The pointer goes first, since clearing m_pixels may free the block. If a context still holds
    // the bitmap, the block lives on through the bitmap's own share.
    m_bits = nullptr;
    m_pixels.clear();
    return CBitmap::DeleteObject();
}

uint32_t CORVADIBSection::pixel_offset() const noexcept
{
    // File header and information header make 54 bytes; a 1-bit image adds its two palette entries
    // of 4 bytes each and starts at 62.
    return dib_file_header_bytes + dib_info_header_bytes + (m_bi.bmiHeader.biBitCount == 1 ? 8u : 0u);
}

bool CORVADIBSection::create(int bits_per_pixel, const CSize &size)
{
    // The old bitmap is dropped before the new size is checked, so a failed create leaves an empty
    // section and not the previous picture. The header then already describes the refused size;
    // whether there are pixels is told by m_bits alone.
    DeleteObject();
    BITMAPINFOHEADER &h = m_bi.bmiHeader;
    h = BITMAPINFOHEADER{};
    h.biSize = dib_info_header_bytes;
    h.biWidth = size.cx;
    h.biHeight = size.cy;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits_per_pixel);
    h.biCompression = dib_bi_rgb;
    // Sizes are checked in 64 bits before anything is allocated; the drawing layer refuses
    // sides above what Cairo draws.
    if (size.cx <= 0 || size.cy <= 0 || size.cx > 32767 || size.cy > 32767)
        return false;
    // The limit covers the headers as well as the rows, because save later builds the complete
    // file in a single xbuffer.
    const int64_t image = static_cast<int64_t>(stride()) * size.cy;
    if (image + pixel_offset() > dib_largest_block)
        return false;
    // The rows in a block of their own, whose bytes are aligned for Cairo's 32-bit words (the
    // rows of a file image begin 54 bytes in); a context may keep the bitmap after this section
    // went, so the bitmap shares the block. Only const access follows, so the shared block is
    // never copied away from the pixels.
    xbuffer pixels;
    void *bits = pixels.resize(static_cast<size_t>(image), 1);
    auto keeper = std::make_shared<const xbuffer>(pixels);
    if (!CreateDIB(dib_layout_of(m_bi), bits, nullptr, std::move(keeper)))
        return false;
    // The members are set only once the bitmap exists. The swap exchanges blocks and not bytes, so
    // bits still points at the rows now owned by m_pixels.
    m_pixels.swap(pixels);
    m_bits = bits;
    return true;
}

bool CORVADIBSection::save(const wchar_t *path) const
{
    if (GetSafeHandle() == nullptr || m_bits == nullptr || path == nullptr)
        return false;
    // Finishes drawing calls that are still batched, so that the rows read below contain
    // everything drawn so far.
    platform::ui::GdiFlush();
    // The whole file in memory, then one replacing write.
    const uint32_t offset = pixel_offset();
    BITMAPFILEHEADER fh{};
    fh.bfType = kBitmapTypeBGR;
    // A 1-bit picture of 33 by 2 has rows of 8 bytes, so the size is 62 + 16 = 78.
    fh.bfSize = static_cast<uint32_t>(offset + m_pixels.size());
    fh.bfOffBits = offset;
    xbuffer file;
    file.reserve(offset + m_pixels.size(), 1);
    file.append(&fh, sizeof fh);
    file.append(&m_bi.bmiHeader, sizeof m_bi.bmiHeader);
    // The palette has to stand between header and rows exactly when pixel_offset counted it; both
    // test for 1 bit, and bfOffBits would point to the wrong place if they differed.
    if (m_bi.bmiHeader.biBitCount == 1)
        file.append(m_bi.bmiColors, 8);
    file.append(m_pixels.cdata(), m_pixels.size());
    return file.save(path);
}

// --- Drawing from bitmap information --------------------------------------------------------------

platform::ui::dib_layout dib_layout_of(const BITMAPINFO &info) noexcept
{
    // The sign of biHeight is split off into bottom_up: -20 becomes a height of 20 with the top
    // row first. Both palette entries are read at every bit depth, so info must have room for two
    // colours.
    platform::ui::dib_layout layout;
    layout.width = info.bmiHeader.biWidth;
    layout.height = std::abs(info.bmiHeader.biHeight);
    layout.bottom_up = info.bmiHeader.biHeight > 0;
    layout.bits_per_pixel = info.bmiHeader.biBitCount;
    for (int i = 0; i < 2; ++i)
    {
        layout.palette[i][0] = info.bmiColors[i].rgbBlue;
        layout.palette[i][1] = info.bmiColors[i].rgbGreen;
        layout.palette[i][2] = info.bmiColors[i].rgbRed;
    }
    return layout;
}

int StretchDIBits(platform::ui::HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  const void *bits, const BITMAPINFO *info, unsigned usage, uint32_t rop)
{
    // The layout has no place for palette indices or compressed rows, so such calls are turned
    // down with 0, the count of lines drawn. SetDIBitsToDevice applies the same test.
    if (info == nullptr || usage != platform::ui::DIB_RGB_COLORS || info->bmiHeader.biCompression != dib_bi_rgb)
        return 0;
    return platform::ui::StretchDIBits(dc, x, y, width, height, xs, ys, ws, hs, bits, dib_layout_of(*info), rop);
}

int SetDIBitsToDevice(platform::ui::HDC dc, int x, int y, uint32_t width, uint32_t height, int xs, int ys,
                      unsigned start_scan, unsigned lines, const void *bits, const BITMAPINFO *info, unsigned usage)
{
    if (info == nullptr || usage != platform::ui::DIB_RGB_COLORS || info->bmiHeader.biCompression != dib_bi_rgb)
        return 0;
    return platform::ui::SetDIBitsToDevice(dc, x, y, width, height, xs, ys, start_scan, lines, bits,
                                           dib_layout_of(*info));
}

// --- Alpha image drawing --------------------------------------------------------------------------

bool CORVAImageDraw::LoadImageW(unsigned id, const wchar_t *type, bool compressed)
{
    // The variable's address serves only to find the module that contains this code; its value is
    // not used.
    static const char this_library = 0;
    return LoadImageW(platform::module_of(&this_library), id, type, compressed);
}

bool CORVAImageDraw::LoadImageW(HMODULE module, unsigned id, const wchar_t *type, bool compressed)
{
    binary_resource resource(module, static_cast<int>(id), type);
    if (!resource)
        return false;
    if (compressed)
    {
        xbuffer bytes;
        // The resource is inflated into a buffer first and then decoded from there; failure of
        // either step ends the load.
        if (!bytes.inflate(resource.data(), static_cast<size_t>(resource.size())) || !m_image.load(bytes, 0))
            return false;
    }
    else if (!m_image.load(resource.data(), resource.size(), 0))
        return false;
    // Decoding alone is not enough: an image without 32 bits per pixel reports failure, and
    // ConvColor and Draw then refuse it too.
    return usable();
}

bool CORVAImageDraw::usable() const noexcept { return !m_image.empty() && m_image.bi()->biBitCount == 32; }

// Tints the grey pixels in the area and leaves coloured ones alone. Each grey keeps its share of
// the colour's lightness: with a lightness of 120, grey 255 gets 120 and grey 128 gets 60. Pixels
// tinted once are usually no longer grey, so another call with a different colour does not
// recolour them.
void CORVAImageDraw::ConvColor(const color_3<unsigned char> &colour, const CRect &area)
{
    if (!usable())
        return;
    int hue = 0, lightness = 0, saturation = 0;
    RGB2HLS(platform::ui::RGB(colour.r, colour.g, colour.b), hue, lightness, saturation);
    const int width = m_image.bi()->biWidth, height = std::abs(m_image.bi()->biHeight);
    const uint32_t stride = m_image.scanline_bytes();
    unsigned char *pixels = m_image.pixels();
    for (int y = std::max<int32_t>(area.top, 0); y < area.bottom && y < height; ++y)
    {
        // Rows lie in memory from the bottom up while area counts from the top: at a height of 10,
        // row 0 is the tenth in memory.
        unsigned char *row = pixels + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = std::max<int32_t>(area.left, 0); x < area.right && x < width; ++x)
        {
            unsigned char *p = row + 4 * x;
            if (p[0] != p[1] || p[1] != p[2])
                continue;
            const COLORREF tinted = HLS2RGB(hue, lightness * p[0] / 255, saturation);
            // Bytes are stored blue, green, red; the fourth, alpha, is left as it is.
            p[0] = platform::ui::GetBValue(tinted);
            p[1] = platform::ui::GetGValue(tinted);
            p[2] = platform::ui::GetRValue(tinted);
        }
    }
}

// Blends a part of the image at its original size onto the section, skipping pixels that fall
// outside either picture, so callers may pass positions beyond the edges. The destination is
// addressed with three bytes per pixel, the layout of a 24-bit section.
bool CORVAImageDraw::Draw(CORVADIBSection &destination, int x, int y, int width, int height, int source_x,
                          int source_y, float opacity) const
{
    if (!usable() || destination.bits() == nullptr)
        return false;
    // Nothing to draw counts as success; DrawStretchColumn passes a height of 0 when the source is
    // a single row high.
    if (height <= 0)
        return true;
    // Batched drawing has to reach the pixels before they are read and changed directly.
    platform::ui::GdiFlush();
    const int dw = destination.bih().biWidth, dh = destination.bih().biHeight;
    const uint32_t dstride = destination.stride();
    auto *dbits = static_cast<unsigned char *>(destination.bits());
    const int sw = m_image.bi()->biWidth, sh = std::abs(m_image.bi()->biHeight);
    const uint32_t sstride = m_image.scanline_bytes();
    const unsigned char *sbits = m_image.pixels();
    for (int k = 0; k < height; ++k)
    {
        const int dy = y + k, sy = source_y + k;
        // Rows outside either picture are not touched: at or below the last row, above the top.
        if (dy >= dh || dy < 0 || sy < 0 || sy >= sh)
            continue;
        unsigned char *drow = dbits + static_cast<size_t>(dh - 1 - dy) * dstride;
        const unsigned char *srow = sbits + static_cast<size_t>(sh - 1 - sy) * sstride;
        for (int j = 0; j < width; ++j)
        {
            const int dx = x + j, sx = source_x + j;
            if (dx < 0 || dx >= dw || sx < 0 || sx >= sw)
                continue;
            const unsigned char *s = srow + 4 * sx;
            if (s[0] == 0)
                continue;
            // The weight is the pixel's alpha scaled by opacity: alpha 255 at 0.5 gives 127. A
            // source value of 100 over 200 then becomes (100 * 127 + 200 * 128) / 255 = 150.
            const unsigned t = static_cast<unsigned char>(static_cast<int>(s[3] * opacity));
            unsigned char *d = drow + 3 * dx;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>((s[c] * t + d[c] * (255 - t)) / 255);
        }
    }
    return true;
}

// Draws one vertical strip: the top h rows, then source row s.top + h repeated for each row in
// between, then the bottom h rows. With h = 4 and a target of 15 rows, rows 0 to 3 are the top, 4
// to 10 the repeated row and 11 to 14 the bottom.
void CORVAImageDraw::DrawStretchColumn(CORVADIBSection &destination, const CRect &s, const CRect &d, int source_x,
                                       int target_x, int width, int h, float opacity) const
{
    Draw(destination, target_x, d.top, width, h, source_x, s.top, opacity);
    for (int y = d.top + h; y <= d.bottom - h - 1; ++y)
        Draw(destination, target_x, y, width, 1, source_x, s.top + h, opacity);
    Draw(destination, target_x, d.bottom - h, width, h, source_x, s.bottom - h, opacity);
}

// Enlarges a picture without distorting its corners: the two outer parts are copied, and a single
// middle column and row are repeated to fill the gap. A source 9 wide on a target 20 wide gives c
// = 4: columns 0 to 3 from the left, 4 to 15 repeated, 16 to 19 from the right.
void CORVAImageDraw::DrawStretch(CORVADIBSection &destination, const CRect &s, const CRect &d, float opacity) const
{
    // The height can only grow: a target lower than the source is left undrawn, because top and
    // bottom parts would overlap.
    if (d.Width() <= 0 || d.Height() < s.Height())
        return;
    // The width may shrink, in which case the outer parts are cut: a target 6 wide takes 3 columns
    // from each side of the source and repeats none.
    const int c = std::min(d.Width(), s.Width()) / 2;
    const int h = s.Height() / 2;
    DrawStretchColumn(destination, s, d, s.left, d.left, c, h, opacity);
    for (int x = d.left + c; x <= d.right - c - 1; ++x)
        DrawStretchColumn(destination, s, d, s.left + c, x, 1, h, opacity);
    DrawStretchColumn(destination, s, d, s.right - c, d.right - c, c, h, opacity);
}
} // namespace ORVA
