// The kernel's raster image: a device-independent bitmap held as the complete byte image of a
// BMP file (file header, info header, palette, pixel rows) in one copy-on-write xbuffer, and its
// loading from encoded BMP, icon, JPEG, PNG, GIF and TIFF data recognised by the first bytes.
//
// Rows are stored bottom-up. The type field "BM" means blue-green-red samples, "MB" red-green-
// blue (load_rgb_order). Loading reports failure by false with the thread's last error:
// ERROR_BAD_FORMAT for unrecognised, refused or damaged data, ERROR_OUTOFMEMORY when memory ran
// out; a file that cannot be read keeps the error of that step.
#pragma once

#include <orva/geometry/values.h>
#include <orva/xbuffer.h>

#include <platform/icons.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
class pathname;
class binary_resource;

#pragma pack(push, 1)
struct BITMAPFILEHEADER
{
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BITMAPINFOHEADER
{
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct RGBQUAD
{
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);

// The type field values as the 16-bit little-endian number at offset 0.
inline constexpr uint16_t kBitmapTypeBGR = 0x4D42; // "BM"
inline constexpr uint16_t kBitmapTypeRGB = 0x424D; // "MB"

// Load flags, a bit set passed last to every load.
inline constexpr int load_gray8 = 1;        // grey sources give 8-bit images with the grey ramp
inline constexpr int load_no_alpha = 2;     // no alpha channel in the result
inline constexpr int load_texture_size = 4; // refuse sizes that fail is_texture_size
inline constexpr int load_rgb_order = 8;    // keep red-green-blue order where the decoder can ("MB")
// Palette PNG images give 8-bit images of their indices with the palette as the colour table (the
// entries beyond the palette black), as an 8-bit bitmap holds them, in place of 24-bit colour.
inline constexpr int load_palette_indices = 16;

class image_buffer
{
public:
    // The encoded bytes a decoder reads. When the bytes are a buffer's, buffer shares its block
    // and bytes is its first data byte; for raw bytes and resources buffer is empty.
    struct encoded_view
    {
        const unsigned char *bytes = nullptr;
        uint64_t size = 0;
        xbuffer buffer;
    };

    image_buffer() noexcept = default;
    image_buffer(const image_buffer &) noexcept = default;
    image_buffer(image_buffer &&) noexcept = default;
    image_buffer &operator=(const image_buffer &) noexcept = default;
    image_buffer &operator=(image_buffer &&) noexcept = default;
    ~image_buffer() = default;

    // The headers and pixels of an empty image are not to be used. The non-const forms make the
    // block private first.
    const BITMAPFILEHEADER *bf() const noexcept { return reinterpret_cast<const BITMAPFILEHEADER *>(m_data.cdata()); }
    BITMAPFILEHEADER *bf() { return reinterpret_cast<BITMAPFILEHEADER *>(m_data.data()); }
    const BITMAPINFOHEADER *bi() const noexcept
    {
        return reinterpret_cast<const BITMAPINFOHEADER *>(m_data.cdata() + sizeof(BITMAPFILEHEADER));
    }
    BITMAPINFOHEADER *bi() { return reinterpret_cast<BITMAPINFOHEADER *>(m_data.data() + sizeof(BITMAPFILEHEADER)); }
    const unsigned char *pixels() const noexcept
    {
        return reinterpret_cast<const unsigned char *>(m_data.cdata()) + bf()->bfOffBits;
    }
    unsigned char *pixels();
    // The row stride: (bits x width + 7) / 8 rounded up to a multiple of 4.
    uint32_t scanline_bytes() const noexcept;

    // The block, shared with every copy of this image.
    const xbuffer &buffer() const noexcept { return m_data; }
    bool empty() const noexcept { return m_data.empty(); }

    // A new image of the size with 1 to 4 bytes per pixel, headers written, the 8-bit grey ramp
    // for 1 byte, pixels not cleared. False (image unchanged) for a negative size, another byte
    // count, a block the buffer cannot hold, or when memory ran out.
    bool create(size2i size, int bytes_per_pixel);
    bool create8(size2i size) { return create(size, 1); }
    bool create16(size2i size) { return create(size, 2); }
    bool create24(size2i size) { return create(size, 3); }
    bool create32(size2i size) { return create(size, 4); }

    // Both powers of two, or both 2 + a power of two (3, 6, 10, 18, ...).
    static bool is_texture_size(uint32_t width, uint32_t height) noexcept;

    // Decoding: the bytes are not copied; a target size matters to icons only.
    bool load(const void *bytes, uint64_t count, int flags);
    bool load(const void *bytes, uint64_t count, size2i size, int flags);
    bool load(const xbuffer &buffer, int flags);
    bool load(const xbuffer &buffer, size2i size, int flags);
    bool load(const pathname &path, int flags);
    bool load(const pathname &path, size2i size, int flags);
    bool load(const binary_resource &resource, int flags);
    bool load(const binary_resource &resource, size2i size, int flags);
    bool load(HMODULE module, const char *name, const char *type, int flags);
    bool load(HMODULE module, const char *name, const char *type, size2i size, int flags);
    bool load(HMODULE module, unsigned id, const char *type, int flags);
    bool load(HMODULE module, unsigned id, const char *type, size2i size, int flags);
    bool load(HMODULE module, const wchar_t *name, const wchar_t *type, int flags);
    bool load(HMODULE module, const wchar_t *name, const wchar_t *type, size2i size, int flags);
    bool load(HMODULE module, unsigned id, const wchar_t *type, int flags);
    bool load(HMODULE module, unsigned id, const wchar_t *type, size2i size, int flags);

    // Recognises the format of the view and runs its decoder into target; false with the
    // thread's last error set. size may be null.
    static bool decode(image_buffer &target, const encoded_view &view, const size2i *size, int flags);

    // --- Transforms ---------------------------------------------------------------------------
    // New images; this one is not changed. A new image begins with this image's headers and
    // palette (the bytes before the pixels), in which only the width and the height change; its
    // rows have the stride of the new width. Images of 8, 16, 24 and 32 bits are resampled
    // bilinearly, every byte of a pixel as a channel of its own. Failures give the empty image;
    // a result too large for a buffer raises the out-of-memory exception (ORVA::no_memory).

    // The whole image scaled to the size.
    image_buffer resize_image(uint32_t width, uint32_t height) const;
    // The rectangle with its top-left corner at x, y (from the picture's top-left) scaled to the
    // new size; pixels next to the rectangle blend into its edges.
    image_buffer resize_image(int x, int y, uint32_t width, uint32_t height, uint32_t new_width,
                              uint32_t new_height) const;
    // The rectangle (from the picture's top-left) cut out unscaled, clipped to the image; one
    // starting at or beyond the right or bottom edge gives a width or height of 0 (headers only).
    image_buffer trim(int x, int y, uint32_t width, uint32_t height) const;
    // Rotated about the centre (a positive angle turns counter-clockwise) onto a canvas that
    // holds the whole picture; uncovered pixels are zero bytes, so the colour is not used. A
    // non-finite angle gives the empty image.
    image_buffer rotate(angle_2<double> angle, color_4<unsigned char> color) const;
    // An icon of the size through the icon factory of platform/icons.h (scaled when the size
    // differs, with an opaque mask unless the image has 32 bits); null on every failure.
    platform::HICON create_icon(uint32_t size) const { return create_icon(size, size); }
    platform::HICON create_icon(uint32_t width, uint32_t height) const;

private:
    friend struct image_codec;
    xbuffer m_data;
};
} // namespace ORVA
